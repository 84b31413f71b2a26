// The graphics stand-in's drawing: golden frames (gouraud triangle, the four texture
// formats, a line strip, the blend and alpha-test tiles), exact pixel values of the
// blend, alpha and depth table, display lists, culling, the menu's orthographic 2D
// path, scissor, the texture copy and the fill rule. ZO_UPDATE_GOLDEN=1 rewrites the
// golden frames in tests/data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "platform/sdk/gx.h"
#include "platform/sdk/mtx.h"
#include "platform/sdk/os.h"
#include "platform/sdk/sdk.h"
#include "platform/sdk/sdk_host.h"
#include "platform/sdk/tests/sdk_menugx.h"
#include "platform/sdk/vi.h"
#include "tests/support/zo_testplatform.h"

namespace
{

// The tests draw small scenes through the GX calls, read pixels and depths back with the peek
// calls, and hold them against values worked out here by separate arithmetic. GX state is global,
// so the fixture sets a cleared 640 x 528 frame and pixel-space coordinates before each of its
// tests, and a state set within a test stays in force for the draws after it. The encoders build
// texture bytes together with the colours they must show, while referencetexel reads arbitrary
// bytes by its own route, which gives the decoder two independent judges. Golden comparisons come
// last in their tests, after the exact checks, and pass through the display copy and a PNG file.
constexpr int W = 640, H = 528;

struct rgba {
    uint8_t r, g, b, a;
};

// Cuts the directory from the path the compiler gives for this source, so that path must hold a
// '/' and must still lead to the source tree from wherever the tests run.
std::string golden(const char *name)
{
    std::string here = __FILE__;
    return here.substr(0, here.find_last_of('/')) + "/data/" + name;
}

// Masks the alpha away, so comparing with 0 asks for black whatever alpha the frame holds. The
// casts wrap a negative coordinate to a large one, so callers pass x and y from 0 up.
uint32_t rgbat(int x, int y)
{
    uint32_t argb;
    GXPeekARGB(uint16_t(x), uint16_t(y), &argb);
    return argb & 0xFFFFFF;
}

// Packs without masking: a channel above 255 would spill into its neighbour. rgb(1, 2, 3) is
// 0x010203, the form rgbat returns.
uint32_t rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return r << 16 | g << 8 | b;
}

// Sends position, colour and texture coordinate in this order, 12 + 4 + 8 = 24 bytes, the vertex
// size the display-list tests count with. The texture coordinate goes out even for untextured
// drawing, because vertex format 0 as set up here expects one for each vertex.
void vertex(float x, float y, float z, rgba c, float s = 0.0f, float t = 0.0f)
{
    GXPosition3f32(x, y, z);
    GXColor4u8(c.r, c.g, c.b, c.a);
    GXTexCoord2f32(s, t);
}

// An axis-aligned quad in pixel space as a fan, texture 0..1 over it.
void quad(float x0, float y0, float x1, float y1, float z, rgba c)
{
    // The corners go round the rectangle, as a fan needs. With whole-number edges the pixel
    // centres lie half a pixel inside, so x from 10 to 50 fills columns 10 to 49, and a quad as
    // wide as its texture shows one texel per pixel.
    GXBegin(GX_TRIANGLEFAN, GX_VTXFMT0, 4);
    vertex(x0, y0, z, c, 0, 0);
    vertex(x1, y0, z, c, 1, 0);
    vertex(x1, y1, z, c, 1, 1);
    vertex(x0, y1, z, c, 0, 1);
    GXEnd();
}

// The stand-in with a PAL frame, drawing in pixel coordinates (y down; z 0 near,
// -1 far) with vertex format 0 sent directly, depth less-or-equal with update.
class SdkGx : public ::testing::Test
{
protected:
    // As the first member it is built before SetUp makes a GX call and is destroyed after the
    // frame buffer declared below it.
    zotest::TestPlatform platform;
    // Two bytes a pixel: the display copy writes RGB565 words here, low byte first.
    std::vector<uint8_t> fb = std::vector<uint8_t>(size_t(W) * H * 2);

    void SetUp() override
    {
        GXInit(nullptr, 0);
        VIConfigure(&GXPal528IntDf);
        GXSetDispCopySrc(0, 0, W, H);
        GXSetDispCopyDst(W, H);
        // The clear values must be set before the copy that follows, since that copy clears with
        // them. Depth 0xFFFFFF is the farthest value, so the first thing drawn on a pixel passes a
        // less-or-equal test.
        GXSetCopyClear(GXColor{0, 0, 0, 0}, 0xFFFFFF);
        // Made for its clear, not for its picture: it removes whatever the frame held before the
        // test.
        GXCopyDisp(fb.data(), GX_TRUE);
        sdk_gx_pixelspace();
    }

    void present()
    {
        // Copies without clearing, so a test can still peek at the frame after presenting it.
        GXCopyDisp(fb.data(), GX_FALSE);
        VISetNextFrameBuffer(fb.data());
        VIFlush();
    }

    // The shown frame against its golden PNG, decoded pixel for pixel.
    void expectgolden(const char *name)
    {
        present();
        std::string shown = platform.userFile(name);
        // A failed ASSERT returns from this helper, not from the test that called it, which then
        // goes on after the call.
        ASSERT_EQ(0, sdk_saveframe(shown.c_str()));
        // The variable counts as set whatever its value, even 0. The golden file is then
        // overwritten before it is read below, so the comparison passes against the frame just
        // drawn.
        if (std::getenv("ZO_UPDATE_GOLDEN"))
            zotest::writeFile(golden(name), zotest::readFile(shown));
        // In these arrays index 0 is the frame just shown and index 1 the golden one.
        uint32_t w[2], h[2];
        zotest::bytes pixels[2];
        std::string error;
        ASSERT_TRUE(zotest::readPng(shown, &w[0], &h[0], &pixels[0], &error)) << error;
        ASSERT_TRUE(zotest::readPng(golden(name), &w[1], &h[1], &pixels[1], &error))
            << golden(name) << ": " << error;
        // The sizes are compared on their own because equal pixel bytes do not prove equal shapes:
        // a 2 x 8 and a 4 x 4 picture can hold the same ones.
        EXPECT_EQ(w[1], w[0]);
        EXPECT_EQ(h[1], h[0]);
        EXPECT_TRUE(pixels[0] == pixels[1]) << "frame differs from " << golden(name);
    }

    // Every pixel of the frame, for comparing two ways of drawing.
    static std::vector<uint32_t> frame()
    {
        // Row by row from the top, so pixel (x, y) is at y * W + x; the tests that compare frames
        // index the result that way.
        std::vector<uint32_t> out;
        out.reserve(size_t(W) * H);
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++)
                out.push_back(rgbat(x, y));
        return out;
    }
};

// ---- textures: a generated picture and the test's own encoders ----

constexpr int T = 32;

// Gives the ARGB colour of texel (x, y), for x and y below 32. Both alpha kinds must occur so that
// encode5a3 goes through its two forms.
uint32_t picture(int x, int y)
{
    // Along a row one texel in three is opaque and the others take an alpha from their place: (3,
    // 0) gets 255, while (1, 0) gets 8.
    uint32_t a = (x + y) % 3 == 0 ? 255 : uint32_t((x * 8 + y) & 255);
    // The largest product is 31 * 8 = 248, so no channel overflows into the next one.
    return a << 24 | rgb(uint32_t(x * 8), uint32_t(y * 8), uint32_t((x ^ y) * 8));
}

// Texture words go high byte first, the opposite of the words in the display copy. Bits above the
// low 16 are dropped.
void put16be(std::vector<uint8_t> &out, uint32_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

// Widens 5 bits to 8 by repeating the top bits at the bottom, so that full intensity stays full:
// 31 gives 248 + 7 = 255, and 16 gives 128 + 4 = 132. The value must be below 32.
uint32_t ex5(uint32_t v)
{
    return v << 3 | v >> 2;
}

// One texture: its bytes in the tiled layout and the colour each texel must show.
struct texcase {
    GXTexFmt format;
    std::vector<uint8_t> data;
    // Indexed y * T + x, row by row, unlike the data, which runs tile by tile.
    std::vector<uint32_t> expected; // ARGB
};

texcase encode565()
{
    texcase c{GX_TF_RGB565, {}, std::vector<uint32_t>(T * T)};
    // The nesting of the loops is the memory layout: tiles left to right and then down, texels
    // likewise inside each 4 x 4 tile. Since put16be appends, another loop order would be another
    // layout. Texel (4, 0) opens the second tile and is therefore word 16, not word 4.
    for (int ty = 0; ty < T; ty += 4)
        for (int tx = 0; tx < T; tx += 4)
            for (int y = ty; y < ty + 4; y++)
                for (int x = tx; x < tx + 4; x++) {
                    uint32_t p = picture(x, y);
                    // Each shift keeps the top bits of a channel: red starts at bit 16, so its
                    // upper five bits start at 19; green starts at bit 8, so its upper six start
                    // at 10.
                    uint32_t r = (p >> 19) & 31, g = (p >> 10) & 63, b = (p >> 3) & 31;
                    put16be(c.data, r << 11 | g << 5 | b);
                    // Green has six bits and repeats its upper two: 63 gives 252 + 3 = 255. The
                    // format stores no alpha, so the texel must read as opaque.
                    c.expected[y * T + x] = 0xFF000000u | rgb(ex5(r), g << 2 | g >> 4, ex5(b));
                }
    return c;
}

texcase encode5a3()
{
    texcase c{GX_TF_RGB5A3, {}, std::vector<uint32_t>(T * T)};
    for (int ty = 0; ty < T; ty += 4)
        for (int tx = 0; tx < T; tx += 4)
            for (int y = ty; y < ty + 4; y++)
                for (int x = tx; x < tx + 4; x++) {
                    uint32_t p = picture(x, y), a = p >> 24;
                    uint32_t r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
                    // An opaque texel sets the top bit and has five bits a channel. Anything less
                    // opaque leaves that bit clear and pays for three alpha bits with channels of
                    // four.
                    if (a == 255) {
                        put16be(c.data, 0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
                        c.expected[y * T + x] =
                            0xFF000000u | rgb(ex5(r >> 3), ex5(g >> 3), ex5(b >> 3));
                    } else {
                        // Three alpha bits are repeated down the byte: alpha 200 becomes 6, which
                        // reads back as 192 + 24 + 3 = 219. Alpha 254 also takes this form,
                        // becomes 7 and reads back as 255.
                        uint32_t a3 = a >> 5;
                        put16be(c.data, a3 << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4);
                        // Multiplying by 17 copies four bits into both halves of the byte, so 15
                        // gives 255 and 12 gives 204.
                        c.expected[y * T + x] = ((a3 << 5 | a3 << 2 | a3 >> 1) << 24) |
                                                rgb((r >> 4) * 17, (g >> 4) * 17, (b >> 4) * 17);
                    }
                }
    return c;
}

texcase encodergba8()
{
    texcase c{GX_TF_RGBA8, {}, std::vector<uint32_t>(T * T)};
    for (int ty = 0; ty < T; ty += 4)
        for (int tx = 0; tx < T; tx += 4) {
            // A tile is 64 bytes in two halves: 16 alpha and red pairs, then 16 green and blue
            // pairs. They are gathered side by side and appended one after the other.
            uint8_t ar[32], gb[32];
            for (int i = 0; i < 16; i++) {
                uint32_t p = picture(tx + (i & 3), ty + (i >> 2));
                ar[2 * i] = uint8_t(p >> 24);
                ar[2 * i + 1] = uint8_t(p >> 16);
                gb[2 * i] = uint8_t(p >> 8);
                gb[2 * i + 1] = uint8_t(p);
                // All 32 bits are stored, so the texel must come back as the picture has it, with
                // no rounding.
                c.expected[(ty + (i >> 2)) * T + tx + (i & 3)] = p;
            }
            c.data.insert(c.data.end(), ar, ar + 32);
            c.data.insert(c.data.end(), gb, gb + 32);
        }
    return c;
}

// Compressed blocks: two end colours from the picture and a fixed index pattern;
// blocks alternate the four-colour and the three-colour-plus-transparent forms.
texcase encodecmpr()
{
    texcase c{GX_TF_CMPR, {}, std::vector<uint32_t>(T * T)};
    // Counts blocks over the whole texture. It varies the index pattern, and its lowest bit picks
    // the block's form; as each tile adds four, that bit equals b's, so the right-hand blocks of a
    // tile are the three-colour ones.
    int n = 0;
    for (int ty = 0; ty < T; ty += 8)
        for (int tx = 0; tx < T; tx += 8)
            for (int b = 0; b < 4; b++, n++) {
                // An 8 x 8 tile holds four 4 x 4 blocks in the order top left, top right, bottom
                // left, bottom right: b = 2 lies at column tx, row ty + 4.
                int bx = tx + (b & 1) * 4, by = ty + (b >> 1) * 4;
                // The end colours change from block to block, yet c0 stays the larger: it has all
                // the red bits and is at least 0xF800, while c1 reaches 0x71F at by = 28. The swap
                // below can therefore be relied on to turn the order round.
                uint32_t c0 = 0xF800 | uint32_t(bx) << 5 | uint32_t(by >> 1);
                uint32_t c1 = uint32_t(by) << 6 | 0x1F;
                if (n & 1)
                    std::swap(c0, c1); // c0 <= c1: three colours and transparent
                put16be(c.data, c0);
                put16be(c.data, c1);
                auto channels = [](uint32_t v, uint32_t out[3]) {
                    out[0] = ex5(v >> 11);
                    out[1] = ((v >> 5) & 63) << 2 | ((v >> 5) & 63) >> 4;
                    out[2] = ex5(v & 31);
                };
                // The palette is mixed from the widened 8-bit channels, not from the stored 5 and
                // 6 bits, and the divisions round down.
                uint32_t e0[3], e1[3], palette[4];
                channels(c0, e0);
                channels(c1, e1);
                palette[0] = 0xFF000000u | rgb(e0[0], e0[1], e0[2]);
                palette[1] = 0xFF000000u | rgb(e1[0], e1[1], e1[2]);
                // Block 0 has ends 0xF800 and 0x001F, pure red and pure blue, so its mixes are
                // (170, 0, 85) and (85, 0, 170). Block 1 is swapped to 0x001F and 0xF880 and gets
                // the single halfway colour (127, 8, 127).
                if (c0 > c1) {
                    palette[2] = 0xFF000000u | rgb((2 * e0[0] + e1[0]) / 3, (2 * e0[1] + e1[1]) / 3,
                                                   (2 * e0[2] + e1[2]) / 3);
                    palette[3] = 0xFF000000u | rgb((e0[0] + 2 * e1[0]) / 3, (e0[1] + 2 * e1[1]) / 3,
                                                   (e0[2] + 2 * e1[2]) / 3);
                } else {
                    palette[2] = 0xFF000000u |
                                 rgb((e0[0] + e1[0]) / 2, (e0[1] + e1[1]) / 2, (e0[2] + e1[2]) / 2);
                    // Transparent here means all four channels are 0, so drawn without blending
                    // the texel shows black.
                    palette[3] = 0;
                }
                for (int y = 0; y < 4; y++) {
                    uint32_t bits = 0;
                    for (int x = 0; x < 4; x++) {
                        // The leftmost texel sits in the top two bits of its row's byte. The first
                        // row of block 0 has indices 0, 1, 2, 3 and packs to 0x1B.
                        uint32_t index = uint32_t(x + 3 * y + n) & 3;
                        bits |= index << (6 - 2 * x);
                        c.expected[(by + y) * T + bx + x] = palette[index];
                    }
                    c.data.push_back(uint8_t(bits));
                }
            }
    return c;
}

// One texel of a tiled texture read the plain way, texel by texel: the tile that holds
// it, its place in the tile, its bits by the format's layout.
uint32_t referencetexel(const std::vector<uint8_t> &data, uint32_t w, uint32_t format, uint32_t x,
                        uint32_t y)
{
    // A CMPR tile covers 8 x 8 texels in the 32 bytes that the 16-bit formats use for 4 x 4; RGBA8
    // needs 64 bytes for its 4 x 4.
    uint32_t side = format == GX_TF_CMPR ? 8 : 4;
    uint32_t tilebytes = format == GX_TF_RGBA8 ? 64 : 32;
    // The tiles across are rounded up, because a partly used tile is still stored whole. At width
    // 13 a row has 4 tiles, so texel (5, 6) in a 4 x 4 format lies in tile 1 * 4 + 1 = 5.
    uint32_t tile = (y / side) * ((w + side - 1) / side) + x / side;
    const uint8_t *t = data.data() + size_t(tile) * tilebytes;
    uint32_t tx = x % side, ty = y % side;
    auto be = [](const uint8_t *p) { return uint32_t(p[0]) << 8 | p[1]; };
    auto argb = [](uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
        return a << 24 | r << 16 | g << 8 | b;
    };
    auto ex6 = [](uint32_t v) { return v << 2 | v >> 4; };
    switch (format) {
    case GX_TF_RGB565: {
        uint32_t v = be(t + 2 * (ty * 4 + tx));
        return argb(255, ex5(v >> 11), ex6((v >> 5) & 63), ex5(v & 31));
    }
    case GX_TF_RGB5A3: {
        uint32_t v = be(t + 2 * (ty * 4 + tx));
        if (v & 0x8000)
            return argb(255, ex5((v >> 10) & 31), ex5((v >> 5) & 31), ex5(v & 31));
        uint32_t a = (v >> 12) & 7;
        return argb(a << 5 | a << 2 | a >> 1, ((v >> 8) & 15) * 17, ((v >> 4) & 15) * 17,
                    (v & 15) * 17);
    }
    case GX_TF_RGBA8: {
        uint32_t i = ty * 4 + tx;
        // Green and blue lie 32 bytes after the alpha and red of the same texel.
        return argb(t[2 * i], t[2 * i + 1], t[32 + 2 * i], t[33 + 2 * i]);
    }
    // Takes a format not named above as CMPR, so callers must pass one of the four.
    default: {
        // Eight bytes a block: two end colours of two bytes each, then one byte of indices for
        // each of the four rows.
        const uint8_t *block = t + 8 * ((ty / 4) * 2 + tx / 4);
        uint32_t c0 = be(block), c1 = be(block + 2);
        uint32_t e[2][3] = {{ex5(c0 >> 11), ex6((c0 >> 5) & 63), ex5(c0 & 31)},
                            {ex5(c1 >> 11), ex6((c1 >> 5) & 63), ex5(c1 & 31)}};
        uint32_t index = (block[4 + ty % 4] >> (6 - 2 * (tx % 4))) & 3;
        if (index < 2)
            return argb(255, e[index][0], e[index][1], e[index][2]);
        uint32_t mix[3];
        // The comparison uses the colours as stored, and equal ends count as the three-colour
        // form, something random bytes can produce and encodecmpr does not.
        for (int k = 0; k < 3; k++)
            mix[k] = c0 > c1
                         ? (index == 2 ? (2 * e[0][k] + e[1][k]) / 3 : (e[0][k] + 2 * e[1][k]) / 3)
                         : (e[0][k] + e[1][k]) / 2;
        // For this index the mix just made is thrown away: the fourth entry of the three-colour
        // form is transparent black.
        if (c0 <= c1 && index == 3)
            return 0;
        return argb(255, mix[0], mix[1], mix[2]);
    }
    }
}

// The order matters: the modulation check in the textured-quad test takes entry 2 as the RGBA8
// case.
std::vector<texcase> texcases()
{
    return {encode565(), encode5a3(), encodergba8(), encodecmpr()};
}

} // namespace

// Random texel bits of every format, at sizes with and without partial tiles, decode
// as the plain texel-by-texel reading does, with the processor's wide vectors and with
// the portable code.
TEST(SdkGxDecode, EveryFormatMatchesTheTexelByTexelReading)
{
    zotest::TestPlatform platform;
    const uint32_t formats[] = {GX_TF_RGB565, GX_TF_RGB5A3, GX_TF_RGBA8, GX_TF_CMPR};
    const uint32_t sizes[][2] = {{4, 4}, {8, 8}, {13, 7}, {5, 9}, {64, 40}, {1, 1}, {33, 17}};
    // Asked before the loop, because afterwards the call answers for the setting in force and
    // reports 0 while the portable code is selected.
    const int32_t wide = sdk_gx_widedecode();
    if (!wide)
        std::printf("no wide vectors here: the portable decoding only\n");
    for (int32_t portable = 0; portable < 2; portable++) {
        if (!wide && !portable)
            continue;
        sdk_gx_setportabledecode(portable);
        EXPECT_EQ(sdk_gx_widedecode(), portable ? 0 : 1);
        SCOPED_TRACE(portable ? "portable" : "wide");
        // Seeded anew in each pass, so the wide and the portable code decode the same bytes.
        uint32_t seed = 12345;
        for (uint32_t format : formats)
            for (const auto &size : sizes) {
                uint32_t w = size[0], h = size[1];
                // The size covers whole tiles, so a 13 x 7 texture in a 4 x 4 tiled format has
                // room for 16 x 8 texels, and the padding is random too.
                std::vector<uint8_t> data(
                    GXGetTexBufferSize(uint16_t(w), uint16_t(h), format, 0, 0));
                for (uint8_t &b : data) {
                    seed = seed * 1103515245u + 12345u;
                    b = uint8_t(seed >> 16);
                }
                // The filler makes a texel the decoder never wrote stand out as a mismatch, where
                // zeros could pass for a transparent one.
                std::vector<uint32_t> decoded(size_t(w) * h, 0xDEADBEEFu);
                sdk_gx_decodetexture(data.data(), w, h, format, decoded.data());
                size_t wrong = 0;
                for (uint32_t y = 0; y < h; y++)
                    for (uint32_t x = 0; x < w; x++) {
                        uint32_t want = referencetexel(data, w, format, x, y);
                        // Each wrong texel is counted, but only the first three of a texture are
                        // printed: the increment runs whenever the colours differ, and its old
                        // value limits the messages.
                        if (decoded[size_t(y) * w + x] != want && wrong++ < 3)
                            ADD_FAILURE() << "format " << format << " " << w << "x" << h
                                          << " texel " << x << "," << y << ": " << std::hex
                                          << decoded[size_t(y) * w + x] << " instead of " << want;
                    }
                EXPECT_EQ(wrong, 0u) << "format " << format << " " << w << "x" << h;
            }
    }
    // The setting is global and would otherwise stay on the portable code for the tests that run
    // after this one.
    sdk_gx_setportabledecode(0);
}

TEST_F(SdkGx, GouraudTriangleMatchesGolden)
{
    GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
    vertex(320, 40, -0.5f, {255, 0, 0, 255});
    vertex(600, 480, -0.5f, {0, 255, 0, 255});
    vertex(40, 400, -0.5f, {0, 0, 255, 255});
    GXEnd();
    // each corner pixel holds (nearly) its vertex colour; the frame stays clear outside
    EXPECT_GE((rgbat(320, 42) >> 16) & 255, 240u);
    EXPECT_GE((rgbat(596, 478) >> 8) & 255, 240u);
    EXPECT_GE(rgbat(44, 400) & 255, 240u);
    EXPECT_EQ(0u, rgbat(10, 10));
    uint32_t z;
    // The three vertices share one depth, so the pixel chosen does not matter as long as it is
    // inside the triangle.
    GXPeekZ(320, 300, &z);
    EXPECT_EQ(0x800000u, z) << "z = -0.5 lies half way between near and far";
    expectgolden("gx_gouraud.png");
}

TEST_F(SdkGx, TexturedQuadsShowEveryFormatExactly)
{
    std::vector<texcase> cases = texcases();
    // Replace shows the texel alone, so the white vertex colour has no part in the pixels compared
    // below.
    GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
    for (size_t i = 0; i < cases.size(); i++) {
        texcase &c = cases[i];
        ASSERT_EQ(GXGetTexBufferSize(T, T, c.format, 0, 0), c.data.size()) << c.format;
        std::vector<uint32_t> decoded(T * T);
        // Decoding is checked by itself before drawing, so a fault in the decoder can be told from
        // one in the texture sampling.
        sdk_gx_decodetexture(c.data.data(), T, T, c.format, decoded.data());
        EXPECT_EQ(c.expected, decoded) << "decode of format " << c.format;

        GXTexObj object;
        GXInitTexObj(&object, c.data.data(), T, T, c.format, GX_REPEAT, GX_REPEAT, GX_FALSE);
        GXLoadTexObj(&object, GX_TEXMAP0);
        // Columns start 80 pixels apart, at 40, 120, 200 and 280, which leaves 16 pixels between
        // the double-size quads of 64.
        float x0 = 40.0f + float(i) * 80.0f, y0 = 40.0f;
        quad(x0, y0, x0 + T, y0 + T, -0.5f, {255, 255, 255, 255});
        // the same texture twice its size repeats nothing and doubles each texel
        quad(x0, 120, x0 + 2 * T, 120 + 2 * T, -0.5f, {255, 255, 255, 255});
        for (int y = 0; y < T; y++)
            for (int x = 0; x < T; x++) {
                // Alpha is masked off on both sides. With blending off, a texel of low alpha still
                // has to show its full colour.
                ASSERT_EQ(c.expected[y * T + x] & 0xFFFFFF, rgbat(int(x0) + x, 40 + y))
                    << "format " << c.format << " texel " << x << "," << y;
                // Looks at the second pixel of each pair. Its centre, 2x + 1.5 of 64, falls at x +
                // 0.75 of 32 texels, well inside texel x.
                ASSERT_EQ(c.expected[y * T + x] & 0xFFFFFF,
                          rgbat(int(x0) + 2 * x + 1, 120 + 2 * y + 1));
            }
    }
    // modulation by a vertex colour: (T x (C + 1)) >> 8
    GXTexObj object;
    GXInitTexObj(&object, cases[2].data.data(), T, T, GX_TF_RGBA8, GX_REPEAT, GX_REPEAT, 0);
    GXLoadTexObj(&object, GX_TEXMAP0);
    GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
    quad(40, 300, 40 + T, 300 + T, -0.5f, {127, 255, 0, 255});
    // Texel (7, 5) of the picture is (56, 40, 16) and lands on pixel (47, 305). Modulated by (127,
    // 255, 0) it gives 56 * 128 >> 8 = 28, 40 * 256 >> 8 = 40 and 16 * 1 >> 8 = 0.
    uint32_t p = cases[2].expected[5 * T + 7];
    EXPECT_EQ(rgb((((p >> 16) & 255) * 128) >> 8, (p >> 8) & 255, 0), rgbat(47, 305));
    expectgolden("gx_textures.png");
}

TEST_F(SdkGx, LineStripOutlineMatchesGolden)
{
    // Six points make five segments: the four sides, then the diagonal from the top left to the
    // bottom right corner. The half coordinates are pixel centres, so each side runs along a
    // single row or column.
    const float pts[][2] = {{100.5f, 100.5f}, {500.5f, 100.5f}, {500.5f, 400.5f},
                            {100.5f, 400.5f}, {100.5f, 100.5f}, {500.5f, 400.5f}};
    GXBegin(GX_LINESTRIP, GX_VTXFMT0, 6);
    for (auto &p : pts)
        vertex(p[0], p[1], -0.5f, {255, 255, 0, 255});
    GXEnd();
    // Both ends are included, so the corner pixels, where one segment ends and the next begins,
    // must be filled as well.
    for (int x = 100; x <= 500; x++) {
        ASSERT_EQ(rgb(255, 255, 0), rgbat(x, 100)) << x;
        ASSERT_EQ(rgb(255, 255, 0), rgbat(x, 400)) << x;
    }
    for (int y = 100; y <= 400; y++) {
        ASSERT_EQ(rgb(255, 255, 0), rgbat(100, y)) << y;
        ASSERT_EQ(rgb(255, 255, 0), rgbat(500, y)) << y;
    }
    // At column 101 the diagonal has only dropped to about row 101, so row 141 must still be
    // empty.
    EXPECT_EQ(0u, rgbat(101, 101 + 40)) << "inside the outline, off the diagonal";
    EXPECT_EQ(0u, rgbat(99, 250));
    expectgolden("gx_lines.png");
}

// Two quads overlap: the first (D) at depth -0.5 drawn plainly, the second (S) under
// the case's blend, alpha test and depth mode. The overlap shows the exact result.
struct blendcase {
    const char *name;
    GXBlendMode blend;
    GXBlendFactor source, destination;
    bool alphatest; // alpha >= 128 AND always, compare after texturing
    uint8_t alpha;  // the second quad's alpha
    float z;        // the second quad's depth
    GXCompare zcompare;
    uint8_t zupdate;
    uint32_t expected;      // RGB in the overlap
    uint32_t expecteddepth; // depth in the overlap
};

const rgba D = {200, 100, 50, 255};
// The alpha of 0 is a placeholder: drawblendcase puts the case's own alpha in its place.
const rgba S = {100, 150, 20, 0};
constexpr uint32_t ZD = 0x800000; // z = -0.5
constexpr uint32_t ZN = 0x400000; // z = -0.25 (nearer)

// Traced on red, where S is 100 and D is 200. Trans at alpha 128: 100 * 128 / 255 + 200 * 127 /
// 255 is about 149.8, shown as 150. Add: 300 stops at 255. Sub takes S from D, leaving 100, while
// green, 100 - 150, stops at 0. Mul adds S x D twice: 2 * 100 * 200 / 255 is about 156.9, shown as
// 156. The depth column is ZN only where the second quad passes its tests with a nearer z and
// depth update on.
const blendcase blendcases[] = {
    {"replace", GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, false, 255, -0.25f, GX_LEQUAL, 1,
     rgb(100, 150, 20), ZN},
    {"trans", GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, false, 128, -0.25f, GX_LEQUAL, 0,
     rgb(150, 125, 35), ZD},
    {"add", GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, false, 255, -0.25f, GX_LEQUAL, 0, rgb(255, 250, 70),
     ZD},
    {"sub", GX_BM_SUBTRACT, GX_BL_ONE, GX_BL_ZERO, false, 255, -0.25f, GX_LEQUAL, 0,
     rgb(100, 0, 30), ZD},
    {"mul", GX_BM_BLEND, GX_BL_DSTCLR, GX_BL_SRCCLR, false, 255, -0.25f, GX_LEQUAL, 0,
     rgb(156, 117, 7), ZD},
    {"alpha 127 fails", GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, true, 127, -0.25f, GX_LEQUAL, 1,
     rgb(200, 100, 50), ZD},
    {"alpha 128 passes", GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, true, 128, -0.25f, GX_LEQUAL, 1,
     rgb(100, 150, 20), ZN},
    {"equal depth, less-or-equal", GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, false, 255, -0.5f, GX_LEQUAL,
     1, rgb(100, 150, 20), ZD},
    {"equal depth, less", GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, false, 255, -0.5f, GX_LESS, 1,
     rgb(200, 100, 50), ZD},
    {"behind", GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, false, 255, -0.75f, GX_LEQUAL, 1,
     rgb(200, 100, 50), ZD},
    {"nearer, no depth update", GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, false, 255, -0.25f, GX_LEQUAL, 0,
     rgb(100, 150, 20), ZD},
    {"trans with alpha test passing", GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, true, 128,
     -0.25f, GX_LEQUAL, 1, rgb(150, 125, 35), ZN},
};

void drawblendcase(const blendcase &c, float x, float y)
{
    // Puts back the plain state first, because the case drawn before has left its own blend, alpha
    // test and depth mode behind.
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_SET);
    GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
    GXSetZCompLoc(GX_TRUE);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    quad(x, y, x + 40, y + 40, -0.5f, D);
    GXSetBlendMode(c.blend, c.source, c.destination, GX_LO_SET);
    if (c.alphatest) {
        GXSetAlphaCompare(GX_GEQUAL, 128, GX_AOP_AND, GX_ALWAYS, 0);
        // Moves the depth step behind the alpha test, so a pixel that fails on alpha leaves the
        // depth alone too. The case with alpha 127 checks this by expecting ZD.
        GXSetZCompLoc(GX_FALSE);
    }
    GXSetZMode(GX_TRUE, c.zcompare, c.zupdate);
    rgba s = S;
    s.a = c.alpha;
    // Shifted by 20 in both directions, so the quads share a 20 x 20 square and each also has an
    // area of its own.
    quad(x + 20, y + 20, x + 60, y + 60, c.z, s);
}

TEST_F(SdkGx, BlendAlphaAndDepthTable)
{
    int i = 0;
    for (const blendcase &c : blendcases) {
        // Six cases to a row, 100 pixels apart; a case is 60 pixels wide, so neighbours do not
        // touch. Case 7 starts at (120, 140).
        float x = float(20 + (i % 6) * 100), y = float(40 + (i / 6) * 100);
        drawblendcase(c, x, y);
        // The overlap covers offsets 20 to 39, so 30 is in its middle; 20 less, offset 10, is
        // covered by the first quad alone.
        int ox = int(x) + 30, oy = int(y) + 30;
        uint32_t z;
        GXPeekZ(uint16_t(ox), uint16_t(oy), &z);
        EXPECT_EQ(c.expected, rgbat(ox, oy)) << c.name;
        EXPECT_EQ(c.expecteddepth, z) << c.name;
        EXPECT_EQ(rgb(200, 100, 50), rgbat(ox - 20, oy - 20)) << c.name << ": first quad alone";
        i++;
    }
    expectgolden("gx_blends.png");
}

TEST_F(SdkGx, DisplayListReplaysAsDirectDrawing)
{
    auto draw = [] {
        GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
        vertex(50, 60, -0.5f, {255, 10, 20, 255});
        vertex(400, 90, -0.2f, {30, 255, 40, 255});
        vertex(120, 450, -0.8f, {50, 60, 255, 255});
        GXEnd();
        GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT0, 5);
        // The integer division moves x on after every second vertex while y alternates, giving the
        // zigzag a strip needs: (300, 200), (300, 350), (360, 200), (360, 350), (420, 200).
        for (int i = 0; i < 5; i++)
            vertex(300.0f + 60.0f * float(i / 2), 200.0f + 150.0f * float(i & 1), -0.3f,
                   {uint8_t(i * 50), 128, 200, 255});
        GXEnd();
    };
    draw();
    // Read before recording starts, as the frame is cleared later to make room for the replay.
    std::vector<uint32_t> direct = frame();

    alignas(32) uint8_t work[1024];
    GXBeginDisplayList(work, sizeof work);
    draw();
    uint32_t size = GXEndDisplayList();
    ASSERT_GT(size, 0u);
    EXPECT_EQ(0u, size % 32);
    // two command headers of 3 bytes and 8 vertices of 24 bytes, padded to 32
    EXPECT_EQ(224u, size);
    // The list is moved and its old memory overwritten, so the replay can only match if the bytes
    // stand alone, without pointers into the buffer they were recorded in. 2 * 3 + 8 * 24 is 198
    // bytes, padded to 224.
    std::vector<uint8_t> moved(work, work + size);
    memset(work, 0xEE, sizeof work);
    GXCopyDisp(fb.data(), GX_TRUE);
    // This pixel lies inside the directly drawn triangle, so after the clear it would show colour
    // again if recording had drawn.
    EXPECT_EQ(0u, rgbat(200, 200)) << "recording drew nothing";
    GXCallDisplayList(moved.data(), size);
    EXPECT_TRUE(frame() == direct);
}

TEST_F(SdkGx, DisplayListOverflowAndCutLists)
{
    // The 16 bytes after the 64 offered to the list are guards: they keep 0xA5 unless the
    // recording runs past its room.
    uint8_t buffer[64 + 16];
    memset(buffer, 0xA5, sizeof buffer);
    GXBeginDisplayList(buffer, 64);
    quad(10, 10, 50, 50, -0.5f, {255, 255, 255, 255}); // 3 + 4 x 24 bytes: too many
    EXPECT_EQ(0u, GXEndDisplayList());
    for (int i = 64; i < int(sizeof buffer); i++)
        ASSERT_EQ(0xA5, buffer[i]) << "guard byte " << i;
    EXPECT_EQ(0u, rgbat(20, 20)) << "a list that overflowed draws nothing while recorded";

    // one triangle is 75 bytes, 96 with its padding: a 96-byte buffer holds it, an
    // 80-byte one does not, and nothing is written past either
    for (uint32_t room : {96u, 80u}) {
        // Sized for the larger room plus 16, so the guard area is 16 bytes with 96 offered and 32
        // with 80.
        uint8_t guarded[96 + 16];
        memset(guarded, 0xA5, sizeof guarded);
        GXBeginDisplayList(guarded, room);
        GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
        vertex(10, 10, -0.5f, {255, 0, 0, 255});
        vertex(100, 10, -0.5f, {255, 0, 0, 255});
        vertex(10, 100, -0.5f, {255, 0, 0, 255});
        GXEnd();
        // The 75 bytes themselves would fit into 80. It is the padded size that decides, and a
        // list that does not fit reports 0.
        EXPECT_EQ(room == 96 ? 96u : 0u, GXEndDisplayList()) << room;
        for (uint32_t i = room; i < sizeof guarded; i++)
            ASSERT_EQ(0xA5, guarded[i]) << room << ": byte " << i;
    }

    // two triangles; the list is cut inside the second
    alignas(32) uint8_t list[256];
    GXBeginDisplayList(list, sizeof list);
    GXBegin(GX_TRIANGLES, GX_VTXFMT0, 6);
    vertex(10, 10, -0.5f, {255, 0, 0, 255});
    vertex(100, 10, -0.5f, {255, 0, 0, 255});
    vertex(10, 100, -0.5f, {255, 0, 0, 255});
    vertex(300, 10, -0.5f, {0, 255, 0, 255});
    vertex(400, 10, -0.5f, {0, 255, 0, 255});
    vertex(300, 100, -0.5f, {0, 255, 0, 255});
    GXEnd();
    uint32_t size = GXEndDisplayList();
    ASSERT_EQ(160u, size);
    // Keeps the header, four whole vertices and 10 bytes of the fifth: 109 of the 147 bytes used.
    // The first triangle is complete and must be drawn, the second has one usable vertex.
    GXCallDisplayList(list, 3 + 4 * 24 + 10);
    EXPECT_EQ(rgb(255, 0, 0), rgbat(20, 20));
    EXPECT_EQ(0u, rgbat(310, 20)) << "the cut triangle is not drawn";

    // damaged bytes stop the replay without reading past the list
    std::vector<uint8_t> damaged(list, list + size);
    // Replaces the first command byte, so the replay must stop before it reaches the intact
    // vertices behind it.
    damaged[0] = 0x13;
    GXCopyDisp(fb.data(), GX_TRUE);
    GXCallDisplayList(damaged.data(), uint32_t(damaged.size()));
    EXPECT_EQ(0u, rgbat(20, 20));
    // A header takes 3 bytes, and here the list ends in the middle of its vertex count. There is
    // nothing to compare: the call only has to return without reading a third byte.
    std::vector<uint8_t> header = {uint8_t(GX_TRIANGLES), 0xFF};
    GXCallDisplayList(header.data(), uint32_t(header.size()));
}

TEST_F(SdkGx, IndexedListReadsTheArrays)
{
    struct {
        float pos[4][3] = {{30, 30, -0.5f}, {230, 40, -0.5f}, {220, 200, -0.5f}, {40, 210, -0.5f}};
        uint8_t colour[4][4] = {
            {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
        float tex[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    } arrays;
    GXBegin(GX_TRIANGLEFAN, GX_VTXFMT0, 4);
    for (int i = 0; i < 4; i++)
        vertex(arrays.pos[i][0], arrays.pos[i][1], arrays.pos[i][2],
               {arrays.colour[i][0], arrays.colour[i][1], arrays.colour[i][2], 255},
               arrays.tex[i][0], arrays.tex[i][1]);
    GXEnd();
    std::vector<uint32_t> direct = frame();
    GXCopyDisp(fb.data(), GX_TRUE);

    // From here the vertices carry 16-bit indices in place of values, so the vertex helper no
    // longer matches the format for the rest of this test.
    GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
    GXSetVtxDesc(GX_VA_CLR0, GX_INDEX16);
    GXSetVtxDesc(GX_VA_TEX0, GX_INDEX16);
    alignas(32) uint8_t list[64];
    GXBeginDisplayList(list, sizeof list);
    GXBegin(GX_TRIANGLEFAN, GX_VTXFMT0, 4);
    for (uint16_t i = 0; i < 4; i++) {
        GXPosition1x16(i);
        GXColor1x16(i);
        GXTexCoord1x16(i);
    }
    GXEnd();
    // Three indices of 2 bytes for each of 4 vertices, plus the header, are 27 bytes, padded to
    // 32.
    ASSERT_EQ(32u, GXEndDisplayList());
    // The arrays are named after the recording, which shows that the list holds indices alone and
    // that the values are fetched on replay. The strides 12, 4 and 8 are the row sizes of the
    // three arrays.
    GXSetArray(GX_VA_POS, arrays.pos, 12);
    GXSetArray(GX_VA_CLR0, arrays.colour, 4);
    GXSetArray(GX_VA_TEX0, arrays.tex, 8);
    GXCallDisplayList(list, 32);
    EXPECT_TRUE(frame() == direct);
}

TEST_F(SdkGx, ClosedCubeWithFrontFacesCulledShowsItsOutside)
{
    Mtx44 p;
    C_MTXPerspective(p, 60.0f, float(W) / H, 1.0f, 100.0f);
    GXSetProjection(p, GX_PERSPECTIVE);
    // a unit cube turned towards the viewer, 4 units in front of it
    const float c = 0.8660254f, s = 0.5f;
    // A turn about the vertical axis and a tilt, 30 degrees each, followed by the shift of -4
    // along z. The bottom row, about (-0.433, 0.5, 0.75), decides which faces look towards the
    // eye.
    Mtx m = {{c, 0, s, 0}, {s * s, c, -s * c, 0}, {-s * c, s, c * c, -4}};
    GXLoadPosMtxImm(m, GX_PNMTX0);
    // faces wound counter-clockwise seen from outside
    static const float corner[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                       {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    static const int faces[6][4] = {{4, 5, 6, 7}, {1, 0, 3, 2}, {5, 1, 2, 6},
                                    {0, 4, 7, 3}, {7, 6, 2, 3}, {0, 1, 5, 4}};
    const rgba colours[6] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                             {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}};
    auto drawcube = [&](GXCullMode mode) {
        // Clears first, so colours from an earlier cull mode cannot count in this one.
        GXCopyDisp(fb.data(), GX_TRUE);
        GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE); // only culling decides what shows
        GXSetCullMode(mode);
        for (int f = 0; f < 6; f++) {
            GXBegin(GX_TRIANGLEFAN, GX_VTXFMT0, 4);
            for (int k = 0; k < 4; k++) {
                const float *v = corner[faces[f][k]];
                vertex(v[0], v[1], v[2], colours[f]);
            }
            GXEnd();
        }
        std::set<uint32_t> shown;
        // Black is the cleared background and no face is black, so the set ends up holding face
        // colours alone.
        for (uint32_t px : frame())
            if (px)
                shown.insert(px);
        return shown;
    };
    auto colourof = [&](int f) { return rgb(colours[f].r, colours[f].g, colours[f].b); };
    // a face is seen from outside when the eye (the origin) lies on its outer side:
    // with outward normal n turned by the matrix and the centre at n + (0, 0, -4),
    // that is (turned n).z > 1/4
    const float normals[6][3] = {{0, 0, 1},  {0, 0, -1}, {1, 0, 0},
                                 {-1, 0, 0}, {0, 1, 0},  {0, -1, 0}};
    std::set<uint32_t> outside, inside;
    for (int f = 0; f < 6; f++) {
        const float *n = normals[f];
        // The z of the turned normal: 0.75 for face 0, 0.433 for face 3 and 0.5 for face 4, while
        // the opposite faces get the negatives. So red, yellow and cyan are the outside.
        float z = m[2][0] * n[0] + m[2][1] * n[1] + m[2][2] * n[2];
        (z > 0.25f ? outside : inside).insert(colourof(f));
    }
    ASSERT_EQ(3u, outside.size());
    // The faces are counter-clockwise from outside, and culling the front leaves just those, so
    // clockwise is what counts as front here. A closed model wound this way needs GX_CULL_FRONT.
    EXPECT_EQ(outside, drawcube(GX_CULL_FRONT));
    EXPECT_EQ(inside, drawcube(GX_CULL_BACK));
    EXPECT_TRUE(drawcube(GX_CULL_ALL).empty());
    // Only more than three is asked for: with the depth test off, later faces paint over earlier
    // ones, and some colours may be hidden altogether.
    EXPECT_GT(drawcube(GX_CULL_NONE).size(), 3u) << "without culling the inside shows too";
}

TEST_F(SdkGx, MenuQuadUnderOrthographicProjectionCoversItsRectangle)
{
    sdk_test_menugraphics();
    // Vertex format 4, as the menu setup leaves it, takes two-component positions and no texture
    // coordinate, so the vertex helper cannot be used.
    GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT4, 4);
    const float corners[4][2] = {{-145, 114}, {145, 114}, {-145, -114}, {145, -114}};
    for (auto &c : corners) {
        GXPosition2f32(c[0], c[1]);
        GXColor4u8(10, 200, 30, 255);
    }
    GXEnd();
    // x: -145..145 of -290..290 is pixels 160..479; y: 114..-114 of 228..-228 is 132..395
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            // The far edges are exclusive: x = 145 maps to (145 + 290) / 580 * 640 = 480, and the
            // last filled column is 479.
            bool in = x >= 160 && x < 480 && y >= 132 && y < 396;
            ASSERT_EQ(in ? rgb(10, 200, 30) : 0u, rgbat(x, y)) << x << "," << y;
        }
}

TEST_F(SdkGx, ScissorAndViewportKeepOutsidePixels)
{
    // Scatters single pixels over the frame, some inside the scissor rectangle and some outside,
    // such as (200, 120) and (74, 102), so an outside pixel that is lost shows up against the
    // black.
    for (int y = 0; y < H; y += 3)
        GXPokeARGB(uint16_t((y * 7) % W), uint16_t(y), 0xFF123456u);
    std::vector<uint32_t> before = frame();
    // Takes a corner and a size, not two corners: columns 200 to 299 and rows 100 to 149.
    GXSetScissor(200, 100, 100, 50);
    quad(-100, -100, W + 100, H + 100, -0.5f, {255, 255, 255, 255});
    std::vector<uint32_t> after = frame();
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            bool in = x >= 200 && x < 300 && y >= 100 && y < 150;
            ASSERT_EQ(in ? 0xFFFFFFu : before[size_t(y) * W + x], after[size_t(y) * W + x])
                << x << "," << y;
        }
    // a viewport clips as well: the full-screen quad lands in its rectangle only
    GXCopyDisp(fb.data(), GX_TRUE);
    // Opens the scissor to the whole frame again, so that what is cut off below is cut off by the
    // viewport.
    GXSetScissor(0, 0, W, H);
    GXSetViewport(320, 264, 320, 264, 0, 1);
    // Scaled into the half-size viewport, the quad would start at 320 - 50 = 270 and 264 - 50 =
    // 214. The two black pixels checked next are therefore ones it would cover without clipping.
    quad(-100, -100, W + 100, H + 100, -0.5f, {255, 255, 255, 255});
    EXPECT_EQ(0u, rgbat(319, 300));
    EXPECT_EQ(0u, rgbat(400, 263));
    EXPECT_EQ(0xFFFFFFu, rgbat(320, 264));
    EXPECT_EQ(0xFFFFFFu, rgbat(639, 527));
}

TEST_F(SdkGx, SharedEdgesAreFilledOnceWithoutGaps)
{
    // a fan of triangles around a centre, added: a pixel drawn twice would show 2 x 60
    GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, GX_LO_SET);
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    GXBegin(GX_TRIANGLEFAN, GX_VTXFMT0, 10);
    // The centre is off the pixel grid, so the eight inner edges cut through pixels at uneven
    // places. The ring repeats its first point to close the fan: 1 + 9 vertices make 8 triangles.
    vertex(320.3f, 264.7f, -0.5f, {60, 60, 60, 255});
    for (int i = 0; i <= 8; i++) {
        const float ring[9][2] = {{100, 100}, {320, 50}, {560, 90}, {600, 264}, {540, 470},
                                  {320, 500}, {90, 460}, {30, 270}, {100, 100}};
        vertex(ring[i][0], ring[i][1], -0.5f, {60, 60, 60, 255});
    }
    GXEnd();
    uint32_t drawn = 0;
    for (uint32_t px : frame()) {
        ASSERT_TRUE(px == 0 || px == rgb(60, 60, 60)) << std::hex << px;
        drawn += px != 0;
    }
    EXPECT_GT(drawn, 150000u);
    // The column passes beside the centre, where the triangles meet, and stays inside the ring, so
    // a gap along the edges it crosses would show as black.
    for (int y = 120; y < 440; y++)
        ASSERT_EQ(rgb(60, 60, 60), rgbat(320, y)) << "gap at row " << y;
}

TEST_F(SdkGx, CopyTexSamplesTheScreenWithoutClearing)
{
    // Full and zero channels survive RGB565 unchanged, which lets the texels be compared with the
    // frame exactly.
    quad(0, 0, 320, 264, -0.5f, {255, 0, 0, 255});
    quad(320, 264, 640, 528, -0.5f, {0, 0, 255, 255});
    GXPokeARGB(0, 0, 0xFF00FF00u);
    std::vector<uint32_t> before = frame();
    alignas(32) std::vector<uint8_t> texture(GXGetTexBufferSize(64, 64, GX_TF_RGB565, 0, 0));
    GXSetTexCopySrc(0, 0, W, H);
    GXSetTexCopyDst(64, 64, GX_TF_RGB565, GX_FALSE);
    GXCopyTex(texture.data(), GX_FALSE);
    EXPECT_TRUE(frame() == before) << "the copy does not clear";
    std::vector<uint32_t> texels(64 * 64);
    sdk_gx_decodetexture(texture.data(), 64, 64, GX_TF_RGB565, texels.data());
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            // Each texel takes one pixel without averaging: texel (1, 1) comes from column 640 /
            // 64 = 10 and row 528 / 64 = 8. The multiplication has to come before the division, or
            // the 8.25 rows per texel would be cut to 8.
            uint32_t want = before[size_t(y * H / 64) * W + size_t(x * W / 64)];
            ASSERT_EQ(want, texels[size_t(y) * 64 + x] & 0xFFFFFF) << x << "," << y;
        }
    // the copied texture draws back what was copied
    GXTexObj object;
    GXInitTexObj(&object, texture.data(), 64, 64, GX_TF_RGB565, GX_REPEAT, GX_REPEAT, GX_FALSE);
    GXLoadTexObj(&object, GX_TEXMAP0);
    GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
    quad(400, 20, 464, 84, -0.25f, {255, 255, 255, 255});
    // Texel (0, 0) is the one green pixel poked at the frame's corner. Texel (10, 10) comes from
    // pixel (100, 82) in the red quad and texel (63, 63) from (630, 519) in the blue one.
    EXPECT_EQ(rgb(0, 255, 0), rgbat(400, 20));
    EXPECT_EQ(rgb(255, 0, 0), rgbat(410, 30));
    EXPECT_EQ(rgb(0, 0, 255), rgbat(463, 83));
}

TEST_F(SdkGx, PrimitiveTakesExactlyItsVertexCount)
{
    GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
    vertex(10, 10, -0.5f, {255, 0, 0, 255});
    vertex(100, 10, -0.5f, {255, 0, 0, 255});
    GXEnd(); // one short: nothing drawn
    EXPECT_EQ(0u, rgbat(20, 12));
    // A new begin must start from no vertices. If the two of the short primitive were kept, the
    // first three would be (10, 10), (100, 10), (10, 10), a triangle without area.
    GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
    vertex(10, 10, -0.5f, {255, 0, 0, 255});
    vertex(100, 10, -0.5f, {255, 0, 0, 255});
    vertex(10, 100, -0.5f, {255, 0, 0, 255});
    vertex(300, 300, -0.5f, {0, 255, 0, 255}); // past the count: ignored
    vertex(400, 300, -0.5f, {0, 255, 0, 255});
    vertex(300, 400, -0.5f, {0, 255, 0, 255});
    GXEnd();
    EXPECT_EQ(rgb(255, 0, 0), rgbat(20, 20));
    EXPECT_EQ(0u, rgbat(310, 310));
}

// With drawing switched off, primitives (direct and from a display list) leave the frame
// as the clears leave it while state calls and copies still act; switched on again, or
// after a reset, they draw.
TEST_F(SdkGx, PrimitivesLeaveTheFrameWhileDrawingIsOff)
{
    alignas(32) uint8_t work[256];
    // Recorded while drawing is on, so the replay further down shows that the switch acts when a
    // list is called, not when it is made.
    GXBeginDisplayList(work, sizeof work);
    quad(200, 200, 260, 260, -0.5f, {0, 255, 0, 255});
    const uint32_t size = GXEndDisplayList();
    ASSERT_GT(size, 0u);
    EXPECT_EQ(1, sdk_gx_rasterizes());
    sdk_gx_setrasterize(0);
    EXPECT_EQ(0, sdk_gx_rasterizes());
    // A clear colour of its own proves that the clear works with drawing off, as the frame has to
    // turn blue and not stay black.
    GXSetCopyClear(GXColor{0, 0, 90, 255}, 0xFFFFFF);
    GXCopyDisp(fb.data(), GX_TRUE);
    const sdk_gxtrace *trace = sdk_gx_trace();
    // The count is copied because the trace is live: the same pointer shows the new number after
    // the next state call.
    const uint32_t calls = trace->calls;
    GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, GX_LO_SET);
    EXPECT_EQ(calls + 1, trace->calls) << "state calls still act";
    // Puts blending back to plain; otherwise the red quad drawn later would be added to the blue
    // and the exact comparison would fail.
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_SET);
    quad(10, 10, 100, 100, -0.5f, {255, 0, 0, 255});
    GXCallDisplayList(work, size);
    EXPECT_EQ(rgb(0, 0, 90), rgbat(50, 50));
    EXPECT_EQ(rgb(0, 0, 90), rgbat(230, 230));
    sdk_gx_setrasterize(1);
    quad(10, 10, 100, 100, -0.5f, {255, 0, 0, 255});
    EXPECT_EQ(rgb(255, 0, 0), rgbat(50, 50));
    // Switched off once more so that the reset has something to undo.
    sdk_gx_setrasterize(0);
    sdk_gx_reset();
    EXPECT_EQ(1, sdk_gx_rasterizes()) << "a reset draws again";
}

TEST_F(SdkGx, TraceCountsStateChangesOnly)
{
    const sdk_gxtrace *trace = sdk_gx_trace();
    uint32_t n = trace->calls;
    quad(10, 10, 20, 20, -0.5f, {255, 255, 255, 255});
    GXCopyDisp(fb.data(), GX_FALSE);
    EXPECT_EQ(n, trace->calls) << "drawing and copying change no state";
    GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, GX_LO_SET);
    EXPECT_EQ(n + 1, trace->calls);
    EXPECT_STREQ("GXSetBlendMode", trace->last);
    EXPECT_EQ(GX_BM_BLEND, trace->state->blend);
    EXPECT_EQ(GX_BL_ONE, trace->state->blenddestination);
    // No texture has been loaded so far, so the state must hold null before the load below changes
    // it.
    EXPECT_EQ(nullptr, trace->state->texture);
    uint8_t texels[32] = {};
    GXTexObj object;
    GXInitTexObj(&object, texels, 4, 4, GX_TF_RGB565, GX_REPEAT, GX_REPEAT, GX_FALSE);
    GXLoadTexObj(&object, GX_TEXMAP0);
    EXPECT_EQ(texels, trace->state->texture);
    sdk_gx_reset();
    EXPECT_EQ(0u, sdk_gx_trace()->calls);
}

// Runs without the fixture, whose SetUp already clears the frame, in order to see the frame as it
// is before the first clear.
TEST(SdkGxFrame, ClearedFrameReadsTheClearValuesEverywhere)
{
    zotest::TestPlatform platform;
    GXInit(nullptr, 0);
    std::vector<uint8_t> fb(size_t(W) * H * 2);
    GXSetDispCopySrc(0, 0, W, H);
    GXSetDispCopyDst(W, H);
    // Poked before the copy: the copy must take the old picture first and clear afterwards, so the
    // white pixel appears in the buffer and is gone from the frame.
    GXPokeARGB(5, 7, 0xFFFFFFFFu);
    GXSetCopyClear(GXColor{0x20, 0x40, 0x80, 0x11}, 0x654321);
    GXCopyDisp(fb.data(), GX_TRUE);
    EXPECT_EQ(0xFF, fb[(7 * W + 5) * 2]);
    EXPECT_EQ(0, fb[(7 * W + 6) * 2]) << "the untouched frame is black before the clear";
    uint32_t argb, z;
    for (int y : {0, 7, 527})
        for (int x : {0, 5, 639}) {
            GXPeekARGB(uint16_t(x), uint16_t(y), &argb);
            GXPeekZ(uint16_t(x), uint16_t(y), &z);
            ASSERT_EQ(0x11204080u, argb);
            ASSERT_EQ(0x654321u, z);
        }
    // Writes black into a cleared row. Its left neighbour must keep the clear colour in the next
    // copy, so one poke may not stand for the whole row.
    GXPokeARGB(100, 7, 0xFF000000u);
    GXCopyDisp(fb.data(), GX_FALSE);
    // 4 << 11 | 16 << 5 | 16 gives 0x2210, read from the buffer low byte first.
    uint32_t clear565 = (0x20 >> 3) << 11 | (0x40 >> 2) << 5 | (0x80 >> 3);
    EXPECT_EQ(clear565, uint32_t(fb[(7 * W + 99) * 2] | fb[(7 * W + 99) * 2 + 1] << 8));
    EXPECT_EQ(0u, uint32_t(fb[(7 * W + 100) * 2] | fb[(7 * W + 100) * 2 + 1] << 8));
    EXPECT_EQ(clear565, uint32_t(fb[(300 * W + 1) * 2] | fb[(300 * W + 1) * 2 + 1] << 8));
}

TEST_F(SdkGx, PerspectiveTriangleThroughTheNearPlaneIsClipped)
{
    Mtx44 p;
    C_MTXPerspective(p, 90.0f, float(W) / H, 1.0f, 100.0f);
    GXSetProjection(p, GX_PERSPECTIVE);
    // a floor reaching from behind the eye to far ahead
    GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
    vertex(-5, -1, 5, {200, 200, 200, 255});
    vertex(5, -1, 5, {200, 200, 200, 255});
    vertex(0, -1, -50, {200, 200, 200, 255});
    GXEnd();
    // Row 500 looks down at a slope of 236.5 / 264, about 0.9, and meets the floor some 1.12 units
    // ahead, just beyond the near plane at 1. Two of the corners lie behind the eye, so the pixel
    // is filled only if the triangle is cut and not dropped.
    EXPECT_EQ(rgb(200, 200, 200), rgbat(320, 500)) << "just in front of the eye";
    EXPECT_EQ(0u, rgbat(320, 200)) << "above the horizon";
    uint32_t znear, zfar;
    // Row 520 sees the floor about 1 unit away and row 280 about 16, so the stored depth must grow
    // with the distance.
    GXPeekZ(320, 520, &znear);
    GXPeekZ(320, 280, &zfar);
    EXPECT_LT(znear, zfar);
    EXPECT_LE(zfar, 0xFFFFFFu);
}

TEST_F(SdkGx, TextureDataIsReadAgainAfterASyncPoint)
{
    std::vector<uint8_t> data(GXGetTexBufferSize(4, 4, GX_TF_RGB565, 0, 0));
    auto setcolour = [&](uint32_t v) {
        for (size_t i = 0; i < data.size(); i += 2) {
            data[i] = uint8_t(v >> 8);
            data[i + 1] = uint8_t(v);
        }
    };
    setcolour(0xF800);
    GXTexObj object;
    GXInitTexObj(&object, data.data(), 4, 4, GX_TF_RGB565, GX_REPEAT, GX_REPEAT, GX_FALSE);
    GXLoadTexObj(&object, GX_TEXMAP0);
    GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
    // Drawing before the bytes change makes sure that the red texels have been used, so a stale
    // copy would show in the second check.
    quad(0, 0, 40, 40, -0.5f, {255, 255, 255, 255});
    EXPECT_EQ(rgb(255, 0, 0), rgbat(10, 10));
    // new texels reach the drawing at a sync point, as after a cache invalidation
    setcolour(0x001F);
    GXInvalidateTexAll();
    quad(0, 0, 40, 40, -0.25f, {255, 255, 255, 255});
    EXPECT_EQ(rgb(0, 0, 255), rgbat(10, 10));
}

// Decoded textures are kept by memory, format and size: frames that invalidate the
// texture cache and load the same unchanged textures decode each once, while new bytes
// (seen after a data-cache flush or a sync point) and the same memory read as another
// format are decoded again and drawn.
TEST_F(SdkGx, TexturesAreDecodedAgainOnlyWhenTheirBytesChange)
{
    // 6 x 6 texels: the tiles' padding is part of the texture's bytes
    const uint16_t S = 6;
    // Rounded up to four whole tiles, 128 bytes, although the 36 texels need just 72.
    std::vector<uint8_t> a(GXGetTexBufferSize(S, S, GX_TF_RGB565, 0, 0));
    std::vector<uint8_t> b(a.size());
    auto fill = [](std::vector<uint8_t> &data, uint32_t v) {
        for (size_t i = 0; i < data.size(); i += 2) {
            data[i] = uint8_t(v >> 8);
            data[i + 1] = uint8_t(v);
        }
    };
    fill(a, 0xF800); // red
    fill(b, 0x07E0); // green
    GXTexObj ta, tb;
    GXInitTexObj(&ta, a.data(), S, S, GX_TF_RGB565, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObj(&tb, b.data(), S, S, GX_TF_RGB565, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
    auto draw = [](const GXTexObj &t, float x) {
        GXLoadTexObj(&t, GX_TEXMAP0);
        // Twelve pixels for six texels, so each texel is 2 x 2 pixels and pixel 11 shows texel 5.
        quad(x, 0, x + 12, 12, -0.5f, {255, 255, 255, 255});
    };
    // The counter is not reset here, so the checks below use the difference from this value.
    const uint32_t before = sdk_gx_texturedecodes();
    // Loading a, b and then a again in each frame makes 15 loads, with an invalidation before
    // every three. A decoder that kept just the latest texture would count far more than two.
    for (int frame = 0; frame < 5; frame++) {
        GXInvalidateTexAll();
        draw(ta, 0);
        draw(tb, 20);
        draw(ta, 40);
        GXDrawDone();
    }
    EXPECT_EQ(2u, sdk_gx_texturedecodes() - before) << "two textures, each decoded once";
    EXPECT_EQ(rgb(255, 0, 0), rgbat(45, 5));
    EXPECT_EQ(rgb(0, 255, 0), rgbat(25, 5));

    // only the last texel's byte changes: the whole of the texture's bytes is compared
    // (texel 5,5 is in the last tile, 4 texels of 2 bytes a row: row 1, texel 1)
    const size_t last = size_t(3) * 32 + (1 * 4 + 1) * 2;
    a[last] = 0x00;
    a[last + 1] = 0x1F; // blue
    // Announces the new bytes; the load in the next draw then has to find the difference and
    // decode again.
    DCFlushRange(a.data(), uint32_t(a.size()));
    draw(ta, 0);
    EXPECT_EQ(rgb(0, 0, 255), rgbat(11, 11)) << "the changed texel";
    EXPECT_EQ(rgb(255, 0, 0), rgbat(1, 1));
    EXPECT_EQ(3u, sdk_gx_texturedecodes() - before);

    // new bytes under the loaded texture show after a sync point, without a new load
    fill(a, 0x7C00);
    GXInvalidateTexAll();
    // Draws without the draw helper, as that would load the texture again. As RGB565, 0x7C00 has
    // red 15 and green 32, which widen to 123 and 130.
    quad(60, 0, 72, 12, -0.5f, {255, 255, 255, 255});
    EXPECT_EQ(rgb(123, 130, 0), rgbat(65, 5));
    EXPECT_EQ(4u, sdk_gx_texturedecodes() - before);

    // the same memory as another format is another texture; both stay decoded
    GXTexObj asrgb5a3;
    GXInitTexObj(&asrgb5a3, a.data(), S, S, GX_TF_RGB5A3, GX_CLAMP, GX_CLAMP, GX_FALSE);
    draw(asrgb5a3, 80);
    EXPECT_EQ(rgb(204, 0, 0), rgbat(85, 5)) << "0x7C00 is opaque red 12/15 in RGB5A3";
    // Back to the first format: the count below stays at 5, so this draw used the texels decoded
    // earlier for RGB565.
    draw(ta, 100);
    EXPECT_EQ(rgb(123, 130, 0), rgbat(105, 5));
    EXPECT_EQ(5u, sdk_gx_texturedecodes() - before);
}

// The row forms write exactly the pixels the single pokes write, rows cleared or
// written before alike, and drop what lies outside the frame; the RGB565 form writes
// each word as opaque ARGB with the channels' low bits 0.
TEST_F(SdkGx, RowPokesWriteWhatSinglePokesWrite)
{
    struct rowcase {
        uint16_t x, y;
        uint32_t n;
    };
    // The runs cover a full row, one that sticks out on the right with 40 of its 100 pixels
    // inside, the last row, the row below it, a start beyond the right edge, an empty run, single
    // pixels at both edges and a second write into row 5.
    const rowcase cases[] = {{0, 0, 640},   {600, 5, 100}, {10, 527, 20}, {5, 528, 10},
                             {640, 3, 4},   {100, 200, 0}, {8, 200, 7},   {0, 300, 1},
                             {639, 301, 1}, {20, 5, 30}};
    std::vector<uint32_t> values(700), expanded(700);
    std::vector<uint8_t> words(1400);
    for (size_t i = 0; i < values.size(); i++) {
        values[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
        const uint32_t v = uint32_t(i * 40503u) & 0xFFFF;
        // Low byte first, as in the display copy and unlike the texture words.
        words[2 * i] = uint8_t(v);
        words[2 * i + 1] = uint8_t(v >> 8);
        // The low bits stay 0 where a texture would repeat the upper ones: red 31 becomes 248
        // here, but 255 through ex5.
        expanded[i] =
            0xFF000000u | ((v >> 8) & 0xF8) << 16 | ((v >> 3) & 0xFC) << 8 | ((v << 3) & 0xF8);
    }
    enum { SINGLE, ROW, SINGLE565, ROW565 };
    auto write = [&](int form) {
        GXSetCopyClear(GXColor{10, 20, 30, 0}, 0xFFFFFF);
        GXCopyDisp(fb.data(), GX_TRUE);
        // Sits just left of the run that starts at column 8 of the same row, so a row form that
        // writes too early would overwrite it.
        GXPokeARGB(7, 200, 0xFF123456u); // a row written before
        const std::vector<uint32_t> &v = form == SINGLE565 ? expanded : values;
        for (const rowcase &c : cases) {
            if (form == ROW) {
                sdk_gx_pokeargbrow(c.x, c.y, values.data(), c.n);
                continue;
            }
            if (form == ROW565) {
                sdk_gx_pokergb565row(c.x, c.y, words.data(), c.n);
                continue;
            }
            for (uint32_t i = 0; i < c.n; i++)
                if (c.x + i < 65536)
                    GXPokeARGB(uint16_t(c.x + i), c.y, v[i]);
        }
        return frame();
    };
    std::vector<uint32_t> single = write(SINGLE), rows = write(ROW);
    EXPECT_EQ(rgb(10, 20, 30), single[size_t(400) * W + 7]);
    // Column 639 is pixel 39 of the run from 600, the last one inside; the later run from 20 to 49
    // does not reach it.
    EXPECT_EQ(values[39] & 0xFFFFFF, single[size_t(5) * W + 639]);
    EXPECT_EQ(0x123456u, single[size_t(200) * W + 7]);
    // Counts the differing pixels and asserts once, so a broken row form gives one failure and not
    // hundreds of thousands.
    size_t differ = 0;
    for (size_t i = 0; i < single.size(); i++)
        differ += single[i] != rows[i];
    EXPECT_EQ(0u, differ);
    sdk_gx_pokeargbrow(0, 0, nullptr, 10); // no pixels: nothing happens
    single = write(SINGLE565);
    rows = write(ROW565);
    // word 1, 0x9E37: red 19 of 31, green 49 of 63, blue 23 of 31
    EXPECT_EQ(rgb(152, 196, 184), single[size_t(5) * W + 21]);
    EXPECT_EQ(rgb(152, 196, 184), rows[size_t(5) * W + 21]);
    differ = 0;
    for (size_t i = 0; i < single.size(); i++)
        differ += single[i] != rows[i];
    EXPECT_EQ(0u, differ);
    sdk_gx_pokergb565row(0, 0, nullptr, 10);
}

// Rows poked whole in RGB565 (the 2D screen's way) show as their words in the display
// copy, and as the same rows poked pixel by pixel wherever they are drawn on, poked
// again in part or whole, read back or copied from a shifted source.
TEST_F(SdkGx, WholeRGB565RowsShowAsTheirPixelsPokedOneByOne)
{
    std::vector<uint8_t> words(size_t(W) * H * 2);
    std::vector<uint32_t> expanded(size_t(W) * H);
    for (size_t i = 0; i < expanded.size(); i++) {
        const uint32_t v = uint32_t(i * 2654435761u >> 11) & 0xFFFF;
        words[2 * i] = uint8_t(v);
        words[2 * i + 1] = uint8_t(v >> 8);
        expanded[i] =
            0xFF000000u | ((v >> 8) & 0xF8) << 16 | ((v >> 3) & 0xFC) << 8 | ((v << 3) & 0xF8);
    }
    const std::vector<uint32_t> argbrow(W, 0xFF405060u);
    struct shown {
        std::vector<uint32_t> pixels;
        std::vector<uint8_t> copy, shifted;
    };
    auto draw = [&](bool rows) {
        // Set again on each call because the previous one ends with a shifted source and a smaller
        // copy.
        GXSetDispCopySrc(0, 0, W, H);
        GXSetDispCopyDst(W, H);
        GXSetCopyClear(GXColor{10, 20, 30, 0}, 0xFFFFFF);
        GXCopyDisp(fb.data(), GX_TRUE);
        for (int y = 0; y < H; y++) {
            if (rows) {
                sdk_gx_pokergb565row(0, uint16_t(y), &words[size_t(y) * W * 2], W);
                continue;
            }
            for (int x = 0; x < W; x++)
                GXPokeARGB(uint16_t(x), uint16_t(y), expanded[size_t(y) * W + x]);
        }
        // drawn over, poked over in part and whole, a row's words read back
        quad(10, 10, 50, 30, -0.5f, {200, 100, 50, 255});
        GXPokeARGB(5, 100, 0xFF010203u);
        sdk_gx_pokergb565row(100, 200, &words[0], 10);
        sdk_gx_pokeargbrow(0, 300, argbrow.data(), W);
        // A whole row of words partly overwritten in ARGB: columns 0 to 19 must take the new
        // colour and the rest must still show the words.
        sdk_gx_pokergb565row(0, 301, &words[0], W);
        sdk_gx_pokeargbrow(0, 301, argbrow.data(), 20);
        shown s;
        // The whole frame is peeked before the copies are made, so they also have to be right for
        // rows that have been read back.
        s.pixels = frame();
        GXCopyDisp(fb.data(), GX_FALSE);
        s.copy = fb;
        GXSetDispCopySrc(8, 4, W - 8, H - 4);
        GXSetDispCopyDst(W - 8, H - 4);
        // The smaller copy leaves the end of the buffer alone; zeroing it first keeps the earlier
        // copy from showing through there.
        std::fill(fb.begin(), fb.end(), 0);
        GXCopyDisp(fb.data(), GX_FALSE);
        s.shifted = fb;
        return s;
    };
    const shown single = draw(false), rows = draw(true);
    EXPECT_TRUE(single.pixels == rows.pixels);
    EXPECT_TRUE(single.copy == rows.copy);
    EXPECT_TRUE(single.shifted == rows.shifted);
    // a row nothing touched after its poke copies as its words
    EXPECT_EQ(0, memcmp(&rows.copy[size_t(400) * W * 2], &words[size_t(400) * W * 2], W * 2));
    EXPECT_EQ(rgb(200, 100, 50), rows.pixels[size_t(20) * W + 30]);
    EXPECT_EQ(0x010203u, rows.pixels[size_t(100) * W + 5]);
    EXPECT_EQ(expanded[3] & 0xFFFFFF, rows.pixels[size_t(200) * W + 103]);
    // Column 110 is the first after the ten pixels poked from 100 on, so it must still hold the
    // row's original word.
    EXPECT_EQ(expanded[size_t(200) * W + 110] & 0xFFFFFF, rows.pixels[size_t(200) * W + 110]);
    EXPECT_EQ(0x405060u, rows.pixels[size_t(301) * W + 19]);
    EXPECT_EQ(expanded[20] & 0xFFFFFF, rows.pixels[size_t(301) * W + 20]);
}

TEST_F(SdkGx, FieldJitterMovesTheViewportHalfALine)
{
    EXPECT_EQ(1u, VIGetNextField());
    VIWaitForRetrace();
    EXPECT_EQ(0u, VIGetNextField());
    // a quad from y = 10.25 to 20.25: pixel rows whose centres lie inside
    auto rows = [] {
        // Finds the first and last row with colour at column 5 among the top 40, or -1 and -1 if
        // there is none.
        int first = -1, last = -1;
        for (int y = 0; y < 40; y++)
            if (rgbat(5, y)) {
                if (first < 0)
                    first = y;
                last = y;
            }
        return std::make_pair(first, last);
    };
    GXSetViewportJitter(0, 0, W, H, 0, 1, 1);
    // The centres inside 10.25 to 20.25 are 10.5 to 19.5, hence rows 10 to 19; field 1 does not
    // move the picture.
    quad(0, 10.25f, 20, 20.25f, -0.5f, {255, 255, 255, 255});
    EXPECT_EQ(std::make_pair(10, 19), rows());
    GXCopyDisp(fb.data(), GX_TRUE);
    GXSetViewportJitter(0, 0, W, H, 0, 1, 0);
    quad(0, 10.25f, 20, 20.25f, -0.5f, {255, 255, 255, 255});
    EXPECT_EQ(std::make_pair(10, 19), rows()) << "y - 0.5: 9.75 to 19.75";
    GXCopyDisp(fb.data(), GX_TRUE);
    // At 10.25 both fields fill rows 10 to 19, so that quad cannot tell them apart. At 10.75 field
    // 0 still gives 10 to 19, while field 1 gives 11 to 20.
    quad(0, 10.75f, 20, 20.75f, -0.5f, {255, 255, 255, 255});
    EXPECT_EQ(std::make_pair(10, 19), rows()) << "10.25 to 20.25";
    GXCopyDisp(fb.data(), GX_TRUE);
    GXSetViewportJitter(0, 0, W, H, 0, 1, 1);
    quad(0, 10.75f, 20, 20.75f, -0.5f, {255, 255, 255, 255});
    EXPECT_EQ(std::make_pair(11, 20), rows());
    // depth scale and offset move every depth written
    GXSetZScaleOffset(0.5f, 0.25f);
    quad(100, 100, 110, 110, -0.5f, {255, 255, 255, 255});
    uint32_t z;
    GXPeekZ(105, 105, &z);
    EXPECT_EQ(0x800000u, z) << "0.5 x 0.5 + 0.25";
}

TEST_F(SdkGx, DamagedVerticesNeitherCrashNorDrawGarbage)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // a vertex with a value that is not a number, or at infinity, drops its
    // primitive; one very far outside is clipped to what can be seen
    struct {
        const char *name;
        float x, y, z, s;
        bool drawn;
    } cases[] = {{"nan x", nan, 100, -0.5f, 0, false},
                 {"infinite y", 100, inf, -0.5f, 0, false},
                 {"infinite z", 100, 100, -inf, 0, false},
                 {"far outside", -1e30f, 100, -0.5f, 0, true},
                 {"nan texture", 100, 100, -0.5f, nan, false}};
    // All bits set is white in RGB565, so modulation leaves the vertex colour unchanged and a
    // drawn case shows 0xFFFFFF.
    uint8_t texels[32];
    memset(texels, 0xFF, sizeof texels);
    GXTexObj object;
    GXInitTexObj(&object, texels, 4, 4, GX_TF_RGB565, GX_REPEAT, GX_REPEAT, GX_FALSE);
    GXLoadTexObj(&object, GX_TEXMAP0);
    GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
    for (const auto &c : cases) {
        GXCopyDisp(fb.data(), GX_TRUE);
        GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
        vertex(c.x, c.y, c.z, {255, 255, 255, 255}, c.s, c.s);
        vertex(300, 20, -0.5f, {255, 255, 255, 255});
        vertex(20, 300, -0.5f, {255, 255, 255, 255});
        GXEnd();
        // The same vertex also ends a line, so lines as well as triangles must drop it.
        GXBegin(GX_LINESTRIP, GX_VTXFMT0, 2);
        vertex(c.x, c.y, c.z, {255, 255, 255, 255}, c.s, c.s);
        vertex(300, 20, -0.5f, {255, 255, 255, 255});
        GXEnd();
        EXPECT_EQ(c.drawn ? 0xFFFFFFu : 0u, rgbat(100, 100)) << c.name;
    }
    // a damaged matrix leaves nothing on the frame either
    GXCopyDisp(fb.data(), GX_TRUE);
    // A single bad entry is enough: it enters the x of each transformed vertex, so the quad has no
    // usable corner.
    Mtx broken = {{nan, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    GXLoadPosMtxImm(broken, GX_PNMTX0);
    quad(10, 10, 100, 100, -0.5f, {255, 255, 255, 255});
    EXPECT_EQ(0u, rgbat(50, 50));
}

TEST_F(SdkGx, OversizedTextureDrawsUntextured)
{
    std::vector<uint8_t> data(GXGetTexBufferSize(4, 4, GX_TF_RGB565, 0, 0));
    GXTexObj object;
    // The object claims 2048 x 2048 texels over a buffer made for 4 x 4, so the size must be
    // refused before the texels are read.
    GXInitTexObj(&object, data.data(), 2048, 2048, GX_TF_RGB565, GX_REPEAT, GX_REPEAT, 0);
    GXLoadTexObj(&object, GX_TEXMAP0);
    GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
    quad(0, 0, 40, 40, -0.5f, {10, 20, 30, 255});
    // White under modulation keeps the colour: 255 * 11 >> 8 = 10, 255 * 21 >> 8 = 20 and 255 * 31
    // >> 8 = 30.
    EXPECT_EQ(rgb(10, 20, 30), rgbat(10, 10)) << "white texels: the vertex colour alone";
}
