// The graphics stand-in's spans: the wide form (256-bit vectors) against the plain one
// over every pipeline state, byte for byte in colour and depth, the check that draws
// both, and the raster rules both keep: pixel centres against edges snapped to 1/16
// pixel under the top-left fill rule, and shared edges of a mesh filled exactly once.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/sdk/gx.h"
#include "platform/sdk/gx_blit.h"
#include "platform/sdk/gx_raster.h"
#include "platform/sdk/gx_sprite.h"
#include "platform/sdk/mtx.h"
#include "platform/sdk/sdk.h"
#include "platform/sdk/vi.h"
#include "tests/support/zo_testplatform.h"

namespace
{

constexpr int W = 640, H = 528;

struct rgba {
    uint8_t r, g, b, a;
};

void vertex(float x, float y, float z, rgba c, float s, float t)
{
    GXPosition3f32(x, y, z);
    GXColor4u8(c.r, c.g, c.b, c.a);
    GXTexCoord2f32(s, t);
}

// The frame's colour and depth words.
struct snapshot {
    std::vector<uint32_t> argb, z;
};

snapshot frame()
{
    snapshot s;
    s.argb.resize(size_t(W) * H);
    s.z.resize(size_t(W) * H);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            GXPeekARGB(uint16_t(x), uint16_t(y), &s.argb[size_t(y) * W + x]);
            GXPeekZ(uint16_t(x), uint16_t(y), &s.z[size_t(y) * W + x]);
        }
    return s;
}

// One pipeline state of the comparison table.
struct rastercase {
    const char *name;
    GXTevMode tev;
    GXBlendMode blend;
    GXBlendFactor source, destination;
    uint8_t ztest;
    GXCompare zfunction;
    uint8_t zupdate, zbefore, colourupdate;
    GXCompare alpha0;
    uint8_t ref0;
    GXAlphaOp op;
    GXCompare alpha1;
    uint8_t ref1;
    GXTexWrapMode wrap;
    uint16_t texsize[2];
    bool perspective;
};

// clang-format off
const rastercase kCases[] = {
    // name,
    // tev, blend, source, destination, ztest, zfunction, zupdate, zbefore, colourupdate,
    // alpha0, ref0, op, alpha1, ref1, wrap, texsize, perspective
    {"colour",
     GX_PASSCLR, GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, 0, GX_ALWAYS, 0, 1, 1,
     GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0, GX_REPEAT, {32, 32}, false},
    {"colour depth less",
     GX_PASSCLR, GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, 1, GX_LESS, 1, 1, 1,
     GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0, GX_REPEAT, {32, 32}, true},
    {"modulate translucent",
     GX_MODULATE, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, 0, GX_ALWAYS, 0, 1, 1,
     GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0, GX_REPEAT, {32, 32}, false},
    {"modulate clamp alpha test",
     GX_MODULATE, GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, 1, GX_LEQUAL, 1, 0, 1,
     GX_GREATER, 100, GX_AOP_AND, GX_LESS, 250, GX_CLAMP, {32, 16}, false},
    {"modulate mirror perspective",
     GX_MODULATE, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, 1, GX_LEQUAL, 1, 1, 1,
     GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0, GX_MIRROR, {24, 20}, true},
    {"replace odd repeat additive",
     GX_REPLACE, GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, 1, GX_GREATER, 0, 1, 1,
     GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0, GX_REPEAT, {24, 20}, false},
    {"replace odd repeat perspective",
     GX_REPLACE, GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, 1, GX_LEQUAL, 1, 1, 1,
     GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0, GX_REPEAT, {24, 20}, true},
    {"replace multiply",
     GX_REPLACE, GX_BM_BLEND, GX_BL_DSTCLR, GX_BL_SRCCLR, 1, GX_GEQUAL, 1, 1, 1,
     GX_EQUAL, 255, GX_AOP_OR, GX_LEQUAL, 10, GX_REPEAT, {32, 32}, false},
    {"modulate subtract xor",
     GX_MODULATE, GX_BM_SUBTRACT, GX_BL_ONE, GX_BL_ONE, 1, GX_NEQUAL, 1, 0, 1,
     GX_GEQUAL, 64, GX_AOP_XOR, GX_LESS, 200, GX_REPEAT, {32, 32}, true},
    {"replace depth only",
     GX_REPLACE, GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, 1, GX_LEQUAL, 1, 0, 0,
     GX_NEQUAL, 0, GX_AOP_XNOR, GX_NEVER, 0, GX_REPEAT, {32, 32}, false},
    {"modulate other factors",
     GX_MODULATE, GX_BM_BLEND, GX_BL_INVSRCCLR, GX_BL_DSTALPHA, 1, GX_ALWAYS, 0, 1, 1,
     GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0, GX_REPEAT, {32, 32}, false},
    {"colour depth less-or-equal perspective",
     GX_PASSCLR, GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, 1, GX_LEQUAL, 1, 1, 1,
     GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0, GX_REPEAT, {32, 32}, true},
    {"modulate translucent, read-only depth less-or-equal",
     GX_MODULATE, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, 1, GX_LEQUAL, 0, 1, 1,
     GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0, GX_REPEAT, {32, 32}, false},
    {"replace additive alpha test, read-only depth less after the texture stage",
     GX_REPLACE, GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, 1, GX_LESS, 0, 0, 1,
     GX_GREATER, 60, GX_AOP_AND, GX_ALWAYS, 0, GX_CLAMP, {32, 16}, false},
    {"colour depth less-or-equal read only, after the texture stage",
     GX_PASSCLR, GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, 1, GX_LEQUAL, 0, 0, 1,
     GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0, GX_REPEAT, {32, 32}, false},
};
// clang-format on

// Whether the processor has AVX-512 F and BW, and VL when vl.
bool hasavx512(bool vl)
{
#if defined(__x86_64__)
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           (!vl || __builtin_cpu_supports("avx512vl"));
#else
    (void)vl;
    return false;
#endif
}

// A vector form's switch: the form is in use (on) exactly where the processor and the
// spans allow it (has), not once set turned off, and not with it back on but the plain
// path forced (left forced on return).
void expectswitch(bool has, int32_t (*on)(), void (*set)(int32_t))
{
    EXPECT_EQ(has ? 1 : 0, on());
    set(0);
    EXPECT_EQ(0, on());
    set(1);
    sdk_gx_setportableraster(1);
    EXPECT_EQ(0, on());
}

// A sprite's state in the quad and blit tables: the texture stage, blend, tint, alpha test
// and texture.
struct spritecase {
    const char *name;
    GXTevMode tev;
    GXBlendMode blend;
    GXBlendFactor source, destination;
    rgba tint;
    GXCompare alpha;
    GXTexWrapMode wrap;
    uint16_t size[2];
};

// The textured case of kCases with the given stage, blend, alpha test, wrap and texture size.
rastercase texturedcase(GXTevMode tev, GXBlendMode blend, GXBlendFactor source,
                        GXBlendFactor destination, GXCompare alpha, GXTexWrapMode wrap,
                        const uint16_t size[2])
{
    rastercase c = kCases[2];
    c.tev = tev;
    c.blend = blend;
    c.source = source;
    c.destination = destination;
    c.alpha0 = alpha;
    c.ref0 = 100;
    c.wrap = wrap;
    c.texsize[0] = size[0];
    c.texsize[1] = size[1];
    return c;
}

class SdkGxRaster : public ::testing::Test
{
protected:
    zotest::TestPlatform platform;
    std::vector<uint8_t> fb = std::vector<uint8_t>(size_t(W) * H * 2);
    std::vector<uint8_t> texture;
    GXTexObj object;

    void SetUp() override
    {
        GXInit(nullptr, 0);
        VIConfigure(&GXPal528IntDf);
        GXSetDispCopySrc(0, 0, W, H);
        GXSetDispCopyDst(W, H);
    }

    void TearDown() override
    {
        sdk_gx_setportableraster(0);
        sdk_gx_setrastercheck(0);
        sdk_gx_setsprites512(1);
        sdk_gx_setblits(1);
        sdk_gx_setraster512(1);
    }

    void clear(uint32_t depth)
    {
        GXSetCopyClear(GXColor{40, 80, 120, 255}, depth);
        GXCopyDisp(fb.data(), GX_TRUE);
        sdk_gx_pixelspace();
    }

    void setstate(const rastercase &c)
    {
        if (c.perspective) {
            Mtx44 p;
            C_MTXPerspective(p, 60.0f, float(W) / float(H), 1.0f, 100.0f);
            GXSetProjection(p, GX_PERSPECTIVE);
        }
        GXSetTevOp(GX_TEVSTAGE0, c.tev);
        GXSetBlendMode(c.blend, c.source, c.destination, GX_LO_SET);
        GXSetZMode(c.ztest, c.zfunction, c.zupdate);
        GXSetZCompLoc(c.zbefore);
        GXSetColorUpdate(c.colourupdate);
        GXSetAlphaCompare(c.alpha0, c.ref0, c.op, c.alpha1, c.ref1);
        // texels of every kind RGB5A3 holds: opaque and translucent, all alphas
        texture.resize(GXGetTexBufferSize(c.texsize[0], c.texsize[1], GX_TF_RGB5A3, 0, 0));
        std::mt19937 random(7);
        for (uint8_t &b : texture)
            b = uint8_t(random());
        GXInitTexObj(&object, texture.data(), c.texsize[0], c.texsize[1], GX_TF_RGB5A3, c.wrap,
                     c.wrap, GX_FALSE);
        GXLoadTexObj(&object, GX_TEXMAP0);
    }

    // Triangles of every size and slope at random, some reaching far off the frame,
    // with colours (or the one tint given) and texture coordinates beyond 0..1; under
    // perspective, in view between z = -2 and -40.
    static void scene(bool perspective, const rgba *tint = nullptr)
    {
        std::mt19937 random(11);
        auto uniform = [&](float a, float b) {
            return a + (b - a) * float(random() % 100000) / 100000.0f;
        };
        for (int i = 0; i < 60; i++) {
            float size = i % 10 == 0 ? 900.0f : i % 3 == 0 ? 40.0f : 250.0f;
            float cx = uniform(-50, W + 50), cy = uniform(-50, H + 50);
            GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
            for (int k = 0; k < 3; k++) {
                rgba c = {uint8_t(random()), uint8_t(random()), uint8_t(random()),
                          uint8_t(random())};
                if (tint)
                    c = *tint;
                float s = uniform(-2, 3), t = uniform(-2, 3);
                if (perspective) {
                    float z = -uniform(2, 40);
                    float x = (cx / W * 2 - 1 + uniform(-1, 1) * size / W) * -z * 0.6f;
                    float y = (cy / H * 2 - 1 + uniform(-1, 1) * size / H) * -z * 0.6f;
                    vertex(x, y, z, c, s, t);
                } else {
                    vertex(cx + uniform(-size, size), cy + uniform(-size, size), -uniform(0, 1), c,
                           s, t);
                }
            }
            GXEnd();
        }
    }

    snapshot draw(const rastercase &c, int32_t portable, const rgba *tint = nullptr)
    {
        clear(c.perspective ? 0xFFFFFF : 0xC00000);
        setstate(c);
        sdk_gx_setportableraster(portable);
        scene(c.perspective, tint);
        return frame();
    }
};

// How many words differ and whether any is not the clear value.
struct comparison {
    size_t differ = 0, drawn = 0;
};

comparison compare(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b, uint32_t clear)
{
    comparison c;
    for (size_t i = 0; i < a.size(); i++) {
        c.differ += a[i] != b[i];
        c.drawn += a[i] != clear;
    }
    return c;
}

TEST_F(SdkGxRaster, WideSpansGiveThePlainSpansBytesInEveryState)
{
    if (!sdk_gx_wideraster())
        GTEST_SKIP() << "the processor has no 256-bit integer vectors";
    for (const rastercase &c : kCases) {
        SCOPED_TRACE(c.name);
        snapshot plain = draw(c, 1);
        ASSERT_EQ(0, sdk_gx_wideraster());
        // with the AVX-512 forms where the processor has them, and without
        for (int32_t masked : {1, 0}) {
            SCOPED_TRACE(masked ? "AVX-512 forms" : "256-bit forms");
            sdk_gx_setraster512(masked);
            snapshot wide = draw(c, 0);
            ASSERT_EQ(1, sdk_gx_wideraster());
            comparison colour = compare(wide.argb, plain.argb, 0xFF285078u);
            comparison depth = compare(wide.z, plain.z, c.perspective ? 0xFFFFFFu : 0xC00000u);
            EXPECT_EQ(0u, colour.differ);
            EXPECT_EQ(0u, depth.differ);
            // the scene drew in every state: colour where it is written, depth where it is
            EXPECT_GT(c.colourupdate ? colour.drawn : depth.drawn, 20000u);
        }
    }
}

// Triangles of one tint: the texel modulated by constant channels, white among them
// (the texel as it is), through every blend the wide form draws, and the colour alone.
TEST_F(SdkGxRaster, WideSpansGiveThePlainSpansBytesUnderOneTint)
{
    if (!sdk_gx_wideraster())
        GTEST_SKIP() << "the processor has no 256-bit integer vectors";
    const rgba tints[] = {{255, 255, 255, 255},
                          {255, 255, 255, 0},
                          {200, 90, 30, 128},
                          {0, 255, 17, 254},
                          {255, 128, 255, 255}};
    // some under a depth test that writes nothing (passing where the scene's depth is
    // below the cleared one)
    struct blendcase {
        GXTevMode tev;
        GXBlendMode mode;
        GXBlendFactor source, destination;
        GXCompare readonlydepth;
    };
    const blendcase blends[] = {
        {GX_MODULATE, GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_ALWAYS},
        {GX_MODULATE, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_ALWAYS},
        {GX_MODULATE, GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, GX_ALWAYS},
        {GX_MODULATE, GX_BM_BLEND, GX_BL_DSTCLR, GX_BL_SRCCLR, GX_ALWAYS},
        {GX_MODULATE, GX_BM_SUBTRACT, GX_BL_ONE, GX_BL_ONE, GX_ALWAYS},
        {GX_PASSCLR, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_ALWAYS},
        {GX_MODULATE, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LEQUAL},
        {GX_MODULATE, GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LESS},
    };
    rastercase c = kCases[2];
    for (const blendcase &b : blends)
        for (const rgba &tint : tints) {
            SCOPED_TRACE("tev " + std::to_string(b.tev) + " blend " + std::to_string(b.mode) + " " +
                         std::to_string(b.source) + " " + std::to_string(b.destination) +
                         ", depth test " + std::to_string(b.readonlydepth) + ", tint alpha " +
                         std::to_string(tint.a));
            c.tev = b.tev;
            c.blend = b.mode;
            c.source = b.source;
            c.destination = b.destination;
            c.ztest = b.readonlydepth != GX_ALWAYS;
            c.zfunction = b.readonlydepth;
            c.zupdate = 0;
            snapshot plain = draw(c, 1, &tint);
            snapshot wide = draw(c, 0, &tint);
            comparison colour = compare(wide.argb, plain.argb, 0xFF285078u);
            EXPECT_EQ(0u, colour.differ);
            EXPECT_EQ(0u, compare(wide.z, plain.z, 0xC00000u).differ);
            // a translucent tint of alpha 0 leaves the frame as it was
            const bool unseen = b.source == GX_BL_SRCALPHA && tint.a == 0;
            if (unseen)
                EXPECT_EQ(0u, colour.drawn);
            else
                EXPECT_GT(colour.drawn, 20000u);
        }
}

TEST_F(SdkGxRaster, TheCheckDrawsBothFormsAndKeepsThePlainBytes)
{
    if (!sdk_gx_wideraster())
        GTEST_SKIP() << "the processor has no 256-bit integer vectors";
    const rastercase &c = kCases[4];
    snapshot plain = draw(c, 1);
    sdk_gx_setrastercheck(1);
    EXPECT_EQ(0u, sdk_gx_rastercheckedpixels());
    snapshot checked = draw(c, 0);
    EXPECT_GT(sdk_gx_rastercheckedpixels(), 100000u);
    EXPECT_EQ(0u, sdk_gx_rastermismatches());
    EXPECT_EQ(0u, compare(checked.argb, plain.argb, 0).differ);
    EXPECT_EQ(0u, compare(checked.z, plain.z, 0).differ);
    // turning it on again starts the counts afresh
    sdk_gx_setrastercheck(1);
    EXPECT_EQ(0u, sdk_gx_rastercheckedpixels());
}

// Rectangles whose sides fall at every sixteenth of a pixel, and just off them: a
// pixel is drawn when its centre lies inside, or on a left or top side, after each
// position is rounded to the nearest 1/16.
TEST_F(SdkGxRaster, PixelCentresAgainstSidesSnappedToSixteenths)
{
    for (int32_t portable : {1, 0}) {
        SCOPED_TRACE(portable ? "plain" : "wide");
        clear(0xFFFFFF);
        sdk_gx_setportableraster(portable);
        GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
        for (int k = 0; k < 16; k++)
            for (float off : {-0.49f, 0.0f, 0.49f}) {
                // column 10 + 20k .. and row 10 + 20k .., sides at +k/16 (+- just under
                // half a sixteenth, which rounds back onto k/16)
                float left = 10.0f + 20.0f * float(k) + (float(k) + off) / 16.0f;
                float right = left + 5.0f, top = 100.0f + 30.0f * (off + 1.0f);
                float bottom = top + (float(k) + off) / 16.0f + 3.0f;
                GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT0, 4);
                vertex(left, top, -0.5f, {255, 255, 255, 255}, 0, 0);
                vertex(right, top, -0.5f, {255, 255, 255, 255}, 0, 0);
                vertex(left, bottom, -0.5f, {255, 255, 255, 255}, 0, 0);
                vertex(right, bottom, -0.5f, {255, 255, 255, 255}, 0, 0);
                GXEnd();
                int x0 = 10 + 20 * k, y0 = int(top);
                for (int x = x0 - 1; x <= x0 + 6; x++)
                    for (int y = y0 - 1; y <= y0 + 5; y++) {
                        // the sides as the rasteriser holds them, in sixteenths
                        int64_t l = int64_t(std::floor(left * 16 + 0.5f));
                        int64_t r = int64_t(std::floor(right * 16 + 0.5f));
                        int64_t t = int64_t(std::floor(top * 16 + 0.5f));
                        int64_t b = int64_t(std::floor(bottom * 16 + 0.5f));
                        int64_t cx = x * 16 + 8, cy = y * 16 + 8;
                        bool inside = l <= cx && cx < r && t <= cy && cy < b;
                        uint32_t argb;
                        GXPeekARGB(uint16_t(x), uint16_t(y), &argb);
                        EXPECT_EQ(inside, argb == 0xFFFFFFFFu)
                            << "k " << k << " offset " << off << " pixel " << x << "," << y;
                    }
            }
    }
}

// A mesh of triangles over a grid of points moved off the pixel grid by sixteenths,
// added: every pixel inside is drawn by exactly one triangle, on both forms, with
// cells wide enough that rows are settled from the edges' crossings and small enough
// that they are settled pixel by pixel.
TEST_F(SdkGxRaster, SharedEdgesOfAJitteredMeshAreFilledOnce)
{
    struct meshcase {
        int32_t portable;
        float cell;
        uint32_t jitter; // sixteenths each way
    };
    for (const meshcase m : {meshcase{1, 40.0f, 96}, meshcase{0, 40.0f, 96}, meshcase{1, 9.0f, 24},
                             meshcase{0, 9.0f, 24}}) {
        const int32_t portable = m.portable;
        SCOPED_TRACE(std::string(portable ? "plain" : "wide") + ", cell " +
                     std::to_string(int(m.cell)));
        GXSetCopyClear(GXColor{0, 0, 0, 255}, 0xFFFFFF);
        GXCopyDisp(fb.data(), GX_TRUE);
        sdk_gx_pixelspace();
        sdk_gx_setportableraster(portable);
        GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, GX_LO_SET);
        GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
        const int N = 12;
        float px[N + 1][N + 1], py[N + 1][N + 1];
        std::mt19937 random(5);
        for (int i = 0; i <= N; i++)
            for (int j = 0; j <= N; j++) {
                bool border = i == 0 || j == 0 || i == N || j == N;
                const float spread = float(2 * m.jitter + 1), back = float(m.jitter) / 16.0f;
                px[i][j] = 40.0f + m.cell * float(i) +
                           (border ? 0.0f : float(random() % uint32_t(spread)) / 16.0f - back);
                py[i][j] = 20.0f + m.cell * float(j) +
                           (border ? 0.0f : float(random() % uint32_t(spread)) / 16.0f - back);
            }
        for (int i = 0; i < N; i++)
            for (int j = 0; j < N; j++) {
                // alternate diagonals, and both windings
                int d = (i + j) % 2;
                float ax = px[i][j], ay = py[i][j], bx = px[i + 1][j], by = py[i + 1][j];
                float cx = px[i + 1][j + 1], cy = py[i + 1][j + 1], ex = px[i][j + 1],
                      ey = py[i][j + 1];
                GXBegin(GX_TRIANGLES, GX_VTXFMT0, 6);
                if (d) {
                    vertex(ax, ay, -0.5f, {60, 60, 60, 255}, 0, 0);
                    vertex(bx, by, -0.5f, {60, 60, 60, 255}, 0, 0);
                    vertex(cx, cy, -0.5f, {60, 60, 60, 255}, 0, 0);
                    vertex(ax, ay, -0.5f, {60, 60, 60, 255}, 0, 0);
                    vertex(ex, ey, -0.5f, {60, 60, 60, 255}, 0, 0);
                    vertex(cx, cy, -0.5f, {60, 60, 60, 255}, 0, 0);
                } else {
                    vertex(bx, by, -0.5f, {60, 60, 60, 255}, 0, 0);
                    vertex(ex, ey, -0.5f, {60, 60, 60, 255}, 0, 0);
                    vertex(ax, ay, -0.5f, {60, 60, 60, 255}, 0, 0);
                    vertex(bx, by, -0.5f, {60, 60, 60, 255}, 0, 0);
                    vertex(cx, cy, -0.5f, {60, 60, 60, 255}, 0, 0);
                    vertex(ex, ey, -0.5f, {60, 60, 60, 255}, 0, 0);
                }
                GXEnd();
            }
        // the mesh covers exactly [40, 40 + 12 cell) x [20, 20 + 12 cell): pixel
        // centres inside
        const int side = int(m.cell) * N;
        for (int y = 10; y < 30 + side; y++)
            for (int x = 30; x < 50 + side; x++) {
                uint32_t argb;
                GXPeekARGB(uint16_t(x), uint16_t(y), &argb);
                bool inside = x >= 40 && x < 40 + side && y >= 20 && y < 20 + side;
                ASSERT_EQ(inside ? 0xFF3C3C3Cu : 0xFF000000u, argb) << "pixel " << x << "," << y;
            }
    }
}

// Triangles of every shape, one to a 32-pixel cell, corners on sixteenths: slivers
// under a pixel wide, tall and narrow, flat and wide, small and whole-cell, in both
// windings. Each covers exactly the pixels whose centres a reference edge test with
// the top-left rule puts inside, on both forms, whether its rows are settled pixel by
// pixel (16 pixels across or fewer) or stepped from the edges.
TEST_F(SdkGxRaster, TrianglesOfEveryShapeCoverThePixelsTheirEdgesHold)
{
    struct corner {
        int64_t x, y; // sixteenths
    };
    // the rasteriser's edge function and fill rule, vertices turned clockwise on screen
    auto covers = [](corner a, corner b, corner c, int64_t px, int64_t py) {
        int64_t area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (area == 0)
            return false;
        if (area < 0)
            std::swap(b, c);
        const corner v[3] = {a, b, c};
        for (int k = 0; k < 3; k++) {
            const corner p = v[k], q = v[(k + 1) % 3];
            const int64_t dx = q.x - p.x, dy = q.y - p.y;
            const int64_t bias = (dy < 0 || (dy == 0 && dx > 0)) ? 0 : 1;
            if (dx * (py - p.y) - dy * (px - p.x) < bias)
                return false;
        }
        return true;
    };
    for (uint32_t seed : {3u, 4u, 5u, 6u}) {
        std::mt19937 random(seed);
        // the cells' triangles: spans in sixteenths across and down of each shape
        const int64_t shapes[][2] = {{10, 440},  {40, 440},  {200, 440}, {440, 30},
                                     {440, 200}, {250, 250}, {440, 440}, {30, 30}};
        std::vector<std::array<corner, 3>> triangles;
        for (int cy = 0; cy < H / 32; cy++)
            for (int cx = 0; cx < W / 32; cx++) {
                const int64_t *shape = shapes[random() % 8];
                std::array<corner, 3> t;
                for (corner &c : t) {
                    c.x = (cx * 32 + 2) * 16 + int64_t(random() % uint32_t(shape[0] + 1));
                    c.y = (cy * 32 + 2) * 16 + int64_t(random() % uint32_t(shape[1] + 1));
                }
                triangles.push_back(t);
            }
        for (int32_t portable : {1, 0}) {
            SCOPED_TRACE(std::string(portable ? "plain" : "wide") + ", seed " +
                         std::to_string(seed));
            GXSetCopyClear(GXColor{0, 0, 0, 255}, 0xFFFFFF);
            GXCopyDisp(fb.data(), GX_TRUE);
            sdk_gx_pixelspace();
            sdk_gx_setportableraster(portable);
            GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
            for (const auto &t : triangles) {
                GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
                for (const corner &c : t)
                    vertex(float(c.x) / 16.0f, float(c.y) / 16.0f, -0.5f, {255, 255, 255, 255}, 0,
                           0);
                GXEnd();
            }
            std::vector<uint8_t> expected(size_t(W) * H, 0);
            for (const auto &t : triangles) {
                const int64_t x0 = std::min({t[0].x, t[1].x, t[2].x}) / 16 - 1;
                const int64_t x1 = std::max({t[0].x, t[1].x, t[2].x}) / 16 + 1;
                const int64_t y0 = std::min({t[0].y, t[1].y, t[2].y}) / 16 - 1;
                const int64_t y1 = std::max({t[0].y, t[1].y, t[2].y}) / 16 + 1;
                for (int64_t y = y0; y <= y1; y++)
                    for (int64_t x = x0; x <= x1; x++)
                        if (covers(t[0], t[1], t[2], x * 16 + 8, y * 16 + 8))
                            expected[size_t(y) * W + size_t(x)] = 1;
            }
            const snapshot out = frame();
            size_t wrong = 0, inside = 0;
            for (size_t i = 0; i < expected.size(); i++) {
                inside += expected[i];
                wrong += (out.argb[i] == 0xFFFFFFFFu) != (expected[i] != 0);
            }
            EXPECT_EQ(0u, wrong);
            EXPECT_GT(inside, 4000u);
        }
    }
}

// Screen-aligned sprites (two triangles each, one tint, no depth test), the pictures a
// 2D frame is made of: their texel steps exact or not, grown and shrunk up to five
// texels a pixel, flipped, at sub-pixel and sub-texel offsets, of every width up to 41
// pixels, reaching the frame's right edge and every texture edge, under each wrap and
// blend: drawn as blits, the 256-bit and the 512-bit form (where the processor has it)
// give the plain form's bytes; drawn as their triangles' pixels, the wide form gives the
// plain form's bytes whether its quads take the 512-bit pass or the rows of each
// triangle.
TEST_F(SdkGxRaster, WideSpritesGiveThePlainSpansBytes)
{
    if (!sdk_gx_wideraster())
        GTEST_SKIP() << "the processor has no 256-bit integer vectors";
    struct texturecase {
        GXTexWrapMode wrap;
        uint16_t size[2];
    };
    const texturecase textures[] = {{GX_REPEAT, {64, 32}}, {GX_REPEAT, {48, 20}},
                                    {GX_CLAMP, {64, 64}},  {GX_MIRROR, {32, 64}},
                                    {GX_REPEAT, {16, 16}}, {GX_REPEAT, {256, 64}}};
    struct blendcase {
        GXTevMode tev;
        GXBlendMode mode;
        GXBlendFactor source, destination;
        rgba tint;
        GXCompare alpha;
    };
    const blendcase blends[] = {
        {GX_MODULATE,
         GX_BM_BLEND,
         GX_BL_SRCALPHA,
         GX_BL_INVSRCALPHA,
         {255, 255, 255, 255},
         GX_ALWAYS},
        {GX_MODULATE,
         GX_BM_BLEND,
         GX_BL_SRCALPHA,
         GX_BL_INVSRCALPHA,
         {200, 90, 30, 128},
         GX_ALWAYS},
        {GX_MODULATE, GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, {255, 255, 255, 255}, GX_GREATER},
        {GX_REPLACE, GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, {10, 20, 30, 40}, GX_ALWAYS},
        {GX_MODULATE, GX_BM_BLEND, GX_BL_DSTCLR, GX_BL_SRCCLR, {0, 255, 17, 254}, GX_ALWAYS},
        {GX_REPLACE, GX_BM_SUBTRACT, GX_BL_ONE, GX_BL_ONE, {255, 255, 255, 255}, GX_ALWAYS},
    };
    // texels a pixel across and down (negative: the picture flipped)
    const float steps[] = {1.0f, 0.5f, 2.0f, 2.4615f, 3.0f, 0.37f, 5.0f, -1.0f, -2.4615f, 2.9999f};
    for (const texturecase &tex : textures)
        for (const blendcase &b : blends) {
            SCOPED_TRACE("wrap " + std::to_string(tex.wrap) + ", " + std::to_string(tex.size[0]) +
                         " x " + std::to_string(tex.size[1]) + ", tev " + std::to_string(b.tev) +
                         ", blend " + std::to_string(b.mode) + ", tint alpha " +
                         std::to_string(b.tint.a));
            rastercase c =
                texturedcase(b.tev, b.mode, b.source, b.destination, b.alpha, tex.wrap, tex.size);
            // as blits, then as triangles' pixels: the plain form, the wide form, the wide
            // form without the 512-bit pass
            const int32_t runs[6][3] = {{1, 1, 1}, {0, 1, 1}, {0, 0, 1},
                                        {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}; // portable, 512, blits
            snapshot out[6];
            uint64_t blits[6];
            for (int run = 0; run < 6; run++) {
                clear(0xC00000);
                setstate(c);
                GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
                sdk_gx_setportableraster(runs[run][0]);
                sdk_gx_setsprites512(runs[run][1]);
                sdk_gx_setblits(runs[run][2]);
                const uint64_t before = sdk_gx_blitsdrawn();
                std::mt19937 random(23);
                for (int i = 0; i < 400; i++) {
                    const float w = float(1 + i % 41) + float(random() % 16) / 16.0f;
                    const float h = float(1 + (i * 7) % 29) + float(random() % 16) / 16.0f;
                    // every fifth sprite reaches past the frame's right edge
                    const float x = i % 5 == 0
                                        ? float(W) - w * 0.5f
                                        : float(random() % (W - 48)) + float(random() % 16) / 16.0f;
                    const float y = float(random() % (H - 32)) + float(random() % 16) / 16.0f;
                    const float ds = steps[i % 10] * w / float(tex.size[0]);
                    const float dt = steps[(i / 10) % 10] * h / float(tex.size[1]);
                    // texture origins on texel corners, between them, on the edges and
                    // beyond them
                    const float s0 = float(int(random() % 9) - 2) / 4.0f +
                                     (i % 3 == 0 ? 0.0f : float(random() % 100) / 997.0f);
                    const float t0 = float(int(random() % 9) - 2) / 4.0f +
                                     (i % 4 == 0 ? 0.0f : float(random() % 100) / 991.0f);
                    GXBegin(GX_TRIANGLEFAN, GX_VTXFMT0, 4);
                    vertex(x, y, -0.5f, b.tint, s0, t0);
                    vertex(x + w, y, -0.5f, b.tint, s0 + ds, t0);
                    vertex(x + w, y + h, -0.5f, b.tint, s0 + ds, t0 + dt);
                    vertex(x, y + h, -0.5f, b.tint, s0, t0 + dt);
                    GXEnd();
                }
                blits[run] = sdk_gx_blitsdrawn() - before;
                out[run] = frame();
            }
            for (int from : {0, 3}) {
                SCOPED_TRACE(from ? "as triangles' pixels" : "as blits");
                EXPECT_EQ(from ? 0u : 400u, blits[from]);
                comparison colour = compare(out[from + 1].argb, out[from].argb, 0xFF285078u);
                EXPECT_EQ(0u, colour.differ);
                EXPECT_EQ(0u, compare(out[from + 2].argb, out[from].argb, 0).differ);
                EXPECT_GT(colour.drawn, 20000u);
            }
        }
}

// Triangles whose edge values pass 2^31 (a viewport eight times the frame's size)
// give the same bytes on both forms.
TEST_F(SdkGxRaster, WideSpansPastThirtyTwoBitEdgeValuesGiveThePlainSpansBytes)
{
    if (!sdk_gx_wideraster())
        GTEST_SKIP() << "the processor has no 256-bit integer vectors";
    for (const rastercase &c : {kCases[0], kCases[2]}) {
        SCOPED_TRACE(c.name);
        snapshot out[2];
        for (int32_t portable : {1, 0}) {
            clear(0xFFFFFF);
            setstate(c);
            sdk_gx_setportableraster(portable);
            GXSetViewport(-2000.0f, -2000.0f, 8.0f * W, 8.0f * H, 0.0f, 1.0f);
            GXBegin(GX_TRIANGLES, GX_VTXFMT0, 6);
            vertex(10, 10, -0.5f, {255, 20, 90, 200}, -1.5f, 0.25f);
            vertex(600, 30, -0.5f, {10, 240, 60, 120}, 2.5f, -0.75f);
            vertex(40, 500, -0.5f, {90, 90, 250, 255}, 0.5f, 3.0f);
            vertex(600, 500, -0.5f, {255, 255, 255, 255}, 0.0f, 0.0f);
            vertex(300, 260, -0.5f, {0, 0, 0, 0}, 1.0f, 1.0f);
            vertex(250, 270, -0.5f, {40, 80, 160, 255}, 0.0f, 1.0f);
            GXEnd();
            out[portable] = frame();
        }
        comparison colour = compare(out[0].argb, out[1].argb, 0xFF285078u);
        EXPECT_EQ(0u, colour.differ);
        EXPECT_GT(colour.drawn, 200000u);
    }
}

// Colour-only rows (a lit mesh's state: no texture, blend or alpha test) whose values
// reach the edges of the conversions: depths below 0, at and past 2^24 - 1, infinite and
// not a number; channels below 0, past 255, past the 32-bit range, at halves and not a
// number. Under no depth test, each test the wide rows fix at compile time and one they
// leave to the state, with and without the depth write, affine and under perspective,
// on rows inside the frame and ending at its right edge, over stored depths that include
// words past 24 bits: the wide span gives the plain span's colour and depth words.
TEST_F(SdkGxRaster, WideColourSpansAtTheConversionsEdgesGiveThePlainSpansBytes)
{
    if (!sdk_gx_wideraster())
        GTEST_SKIP() << "the processor has no 256-bit integer vectors";
    struct depthcase {
        bool ztest;
        GXCompare function;
        bool update;
    };
    const depthcase depths[] = {{false, GX_ALWAYS, false}, {true, GX_LESS, true},
                                {true, GX_LEQUAL, true},   {true, GX_LEQUAL, false},
                                {true, GX_LESS, false},    {true, GX_GREATER, true}};
    const float inf = INFINITY, nan = NAN;
    // each corner's depth, then each corner's red (green and blue take it shifted)
    const float zs[][3] = {{-5000.0f, 100.0f, 16777215.0f},
                           {16777214.0f, 16777215.0f, 2e7f},
                           {8388607.0f, 8388608.5f, 0.25f},
                           {nan, 10.0f, 20.0f},
                           {-inf, inf, 5.0f},
                           {3000.0f, 3000.0f, 3000.0f}};
    const float reds[][3] = {{-40.0f, 300.0f, 128.0f}, {1e10f, -1e10f, 255.4f},
                             {nan, 0.0f, 255.0f},      {254.5f, 0.49f, 255.5f},
                             {inf, 12.0f, -inf},       {77.0f, 77.0f, 77.0f}};
    const float ws[][3] = {{1.0f, 1.0f, 1.0f}, {1.0f / 3.0f, 1.0f / 7.0f, 1.0f / 20.0f}};
    struct rowcase {
        int32_t x0, x1;
    };
    const rowcase rows[] = {{3, 200}, {10, 12}, {600, 639}, {632, 639}, {629, 639}};
    std::mt19937 random(5);
    std::vector<uint32_t> colour(GX_MAX_EFB_WIDTH), depth(GX_MAX_EFB_WIDTH);
    size_t drawn = 0;
    for (const depthcase &d : depths)
        for (const auto &z : zs)
            for (const auto &red : reds)
                for (const auto &w : ws)
                    for (const rowcase &row : rows) {
                        SCOPED_TRACE("depth test " + std::to_string(d.function) + " write " +
                                     std::to_string(d.update) + ", depth " + std::to_string(z[0]) +
                                     ", red " + std::to_string(red[0]) + ", 1/w " +
                                     std::to_string(w[1]) + ", row from " + std::to_string(row.x0));
                        gxrasterstate st = {};
                        st.ztest = d.ztest;
                        st.zbefore = true;
                        st.zupdate = d.update;
                        st.colourupdate = true;
                        st.zfunction = d.function;
                        st.tevmode = GX_PASSCLR;
                        st.tev = GXTEV_COLOUR;
                        st.blend = GXBLEND_NONE;
                        gxcorner corner[3];
                        for (int k = 0; k < 3; k++) {
                            corner[k] = gxcorner{};
                            corner[k].z = z[k];
                            corner[k].iw = w[k];
                            corner[k].attr[0] = red[k] * w[k];
                            corner[k].attr[1] = red[(k + 1) % 3] * w[k];
                            corner[k].attr[2] = (red[(k + 2) % 3] - 3.0f) * w[k];
                            corner[k].attr[3] = 128.0f * w[k];
                        }
                        gxgradients g;
                        gx_setgradients(corner[0], corner[1], corner[2], 4096, &g);
                        g.step1 = 20;
                        g.step2 = -13;
                        for (uint32_t &c : colour)
                            c = uint32_t(random());
                        for (size_t i = 0; i < depth.size(); i++)
                            depth[i] = i % 17 == 0   ? 0x80000000u | uint32_t(random())
                                       : i % 23 == 0 ? 0xFFFFFFu
                                                     : uint32_t(random()) & 0xFFFFFFu;
                        std::vector<uint32_t> plaincolour = colour, plaindepth = depth;
                        gx_spanplain(st, g, plaincolour.data(),
                                     d.ztest ? plaindepth.data() : nullptr, row.x0, row.x1, 100,
                                     4000);
                        for (size_t i = 0; i < colour.size(); i++)
                            drawn += plaincolour[i] != colour[i];
                        // with the AVX-512 forms where the processor has them, and without
                        for (int32_t masked : {1, 0}) {
                            SCOPED_TRACE(masked ? "AVX-512 forms" : "256-bit forms");
                            sdk_gx_setraster512(masked);
                            std::vector<uint32_t> widecolour = colour, widedepth = depth;
                            ASSERT_TRUE(gx_spanwide(st, g, widecolour.data(),
                                                    d.ztest ? widedepth.data() : nullptr, row.x0,
                                                    row.x1, 100, 4000));
                            EXPECT_EQ(0u, compare(widecolour, plaincolour, 0).differ);
                            EXPECT_EQ(0u, compare(widedepth, plaindepth, 0).differ);
                        }
                    }
    // the rows drew: about half their pixels pass the depth tests
    EXPECT_GT(drawn, 40000u);
}

// Textured rows of one tint (a sprite's state) under a depth test that writes nothing,
// less and less-or-equal, at one depth and sloping, over stored depths at, just below
// and just above the rows' own: the wide span gives the plain span's words, so each test
// keeps exactly the pixels it passes where the depths are equal.
TEST_F(SdkGxRaster, WideSpriteRowsUnderAReadOnlyDepthTestGiveThePlainSpansBytes)
{
    if (!sdk_gx_wideraster())
        GTEST_SKIP() << "the processor has no 256-bit integer vectors";
    std::mt19937 random(9);
    std::vector<uint32_t> texels(32 * 32);
    for (uint32_t &t : texels)
        t = uint32_t(random());
    const uint32_t flat = 0x123456;
    size_t drawn = 0, total = 0;
    for (GXCompare function : {GX_LESS, GX_LEQUAL})
        for (gxtevkind tev : {GXTEV_MODULATE, GXTEV_TEXEL})
            for (gxblendkind blend : {GXBLEND_TRANS, GXBLEND_NONE})
                for (float slope : {0.0f, 3.0f})
                    for (int32_t x0 : {5, 620}) {
                        SCOPED_TRACE("depth test " + std::to_string(function) + ", stage " +
                                     std::to_string(tev) + ", blend " + std::to_string(blend) +
                                     ", slope " + std::to_string(slope) + ", from " +
                                     std::to_string(x0));
                        gxrasterstate st = {};
                        st.ztest = st.zbefore = st.colourupdate = true;
                        st.zfunction = function;
                        st.tevmode = tev == GXTEV_TEXEL ? GX_REPLACE : GX_MODULATE;
                        st.tev = tev;
                        st.blend = blend;
                        st.alphacomp[0] = st.alphacomp[1] = GX_ALWAYS;
                        st.texels = texels.data();
                        st.width = st.height = 32;
                        st.wraps = st.wrapt = GX_REPEAT;
                        st.maskx = st.masky = 31;
                        gxcorner corner[3];
                        for (int k = 0; k < 3; k++) {
                            corner[k] = gxcorner{};
                            corner[k].z = float(flat) + (k == 1 ? slope : 0.0f);
                            corner[k].iw = 1.0f;
                            const float tint[4] = {200.0f, 90.0f, 30.0f, 128.0f};
                            for (int i = 0; i < 4; i++)
                                corner[k].attr[i] = tint[i];
                            corner[k].attr[4] = 0.1f + 0.9f * float(k == 1);
                            corner[k].attr[5] = 0.3f + 0.5f * float(k == 2);
                        }
                        gxgradients g;
                        gx_setgradients(corner[0], corner[1], corner[2], 4096, &g);
                        g.step1 = 20;
                        g.step2 = -13;
                        std::vector<uint32_t> colour(GX_MAX_EFB_WIDTH), depth(GX_MAX_EFB_WIDTH);
                        for (uint32_t &c : colour)
                            c = uint32_t(random());
                        for (size_t i = 0; i < depth.size(); i++)
                            depth[i] = flat - 1 + uint32_t(random() % 3);
                        std::vector<uint32_t> plain = colour;
                        gx_spanplain(st, g, plain.data(), depth.data(), x0, GX_MAX_EFB_WIDTH - 1,
                                     100, 4000);
                        drawn += compare(plain, colour, 0).differ;
                        total += size_t(GX_MAX_EFB_WIDTH - x0);
                        ASSERT_TRUE(gx_spanwide(st, g, colour.data(), depth.data(), x0,
                                                GX_MAX_EFB_WIDTH - 1, 100, 4000));
                        EXPECT_EQ(0u, compare(colour, plain, 0).differ);
                    }
    // the tests passed some pixels and failed others
    EXPECT_GT(drawn, total / 4);
    EXPECT_LT(drawn, total * 3 / 4);
}

// A depth test that writes no depth, at one depth over the triangle, against rows
// still holding the cleared depth: the pixels are those drawn against the same depth
// written into every row, and the depth stays the cleared one.
TEST_F(SdkGxRaster, ReadOnlyDepthTestsOnClearedRowsDrawAsOnWrittenRows)
{
    const uint32_t cleared = 0x800000;
    for (int32_t portable : {1, 0}) {
        snapshot out[2];
        for (int written : {0, 1}) {
            SCOPED_TRACE(std::string(portable ? "plain" : "wide") +
                         (written ? ", rows written" : ", rows cleared"));
            clear(cleared);
            setstate(kCases[2]);
            sdk_gx_setportableraster(portable);
            GXSetZMode(GX_TRUE, GX_LEQUAL, GX_FALSE);
            if (written)
                for (int y = 0; y < H; y++)
                    GXPokeZ(0, uint16_t(y), cleared);
            // in front of the cleared depth (drawn) and behind it (not drawn)
            for (float z : {-0.25f, -0.75f}) {
                float left = z < -0.5f ? 300.0f : 40.0f;
                GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT0, 4);
                vertex(left, 50, z, {250, 200, 100, 180}, 0, 0);
                vertex(left + 200, 50, z, {250, 200, 100, 180}, 1.5f, 0);
                vertex(left, 400, z, {250, 200, 100, 180}, 0, 2);
                vertex(left + 200, 400, z, {250, 200, 100, 180}, 1.5f, 2);
                GXEnd();
            }
            out[written] = frame();
            comparison depth = compare(out[written].z, out[written].z, cleared);
            EXPECT_EQ(0u, depth.drawn);
            size_t front = 0, behind = 0;
            for (int y = 50; y < 400; y++)
                for (int x = 0; x < 200; x++) {
                    front += out[written].argb[size_t(y) * W + 40 + x] != 0xFF285078u;
                    behind += out[written].argb[size_t(y) * W + 300 + x] != 0xFF285078u;
                }
            EXPECT_GT(front, 50000u);
            EXPECT_EQ(0u, behind);
        }
        comparison colour = compare(out[0].argb, out[1].argb, 0xFF285078u);
        EXPECT_EQ(0u, colour.differ);
        EXPECT_GT(colour.drawn, 60000u);
    }
}

} // namespace

namespace
{

// Small triangles (boxes of 1 to 18 pixels across, up to 40 down) strewn over the whole
// frame and past its sides, overlapping, some of one colour and, under perspective, some
// at one depth: the wide form draws those up to 16 pixels across whole, a vector holding
// two or four rows of the narrowest, and gives the plain form's colour and depth bytes.
struct smallcase {
    const char *name;
    uint8_t ztest;
    GXCompare zfunction;
    uint8_t zupdate, colourupdate;
    bool perspective;
    uint32_t cleardepth;
};

const smallcase kSmallCases[] = {
    {"no depth test", 0, GX_ALWAYS, 0, 1, false, 0xFFFFFF},
    {"depth less-or-equal", 1, GX_LEQUAL, 1, 1, false, 0xFFFFFF},
    {"depth less-or-equal, perspective", 1, GX_LEQUAL, 1, 1, true, 0xFFFFFF},
    {"depth greater, perspective", 1, GX_GREATER, 1, 1, true, 0x800000},
    {"depth not equal, read only", 1, GX_NEQUAL, 0, 1, false, 0x800000},
    {"depth equal, perspective", 1, GX_EQUAL, 1, 1, true, 0x800000},
    {"depth less, depth only", 1, GX_LESS, 1, 0, true, 0xFFFFFF},
    {"no depth test, perspective", 0, GX_ALWAYS, 0, 1, true, 0xFFFFFF},
    {"depth less, perspective", 1, GX_LESS, 1, 1, true, 0xFFFFFF},
    {"depth less-or-equal, read only, perspective", 1, GX_LEQUAL, 0, 1, true, 0xFFFFFF},
    {"no depth test, no colour", 0, GX_ALWAYS, 0, 0, false, 0xFFFFFF},
};

void smallscene(bool perspective, uint32_t seed)
{
    std::mt19937 random(seed);
    auto uniform = [&](float a, float b) {
        return a + (b - a) * float(random() % 100000) / 100000.0f;
    };
    for (int i = 0; i < 6000; i++) {
        const float across = uniform(0.2f, 18.0f), down = uniform(0.2f, i % 7 ? 12.0f : 40.0f);
        // the right and bottom sides of the frame take their share
        const float cx = i % 11 == 0 ? uniform(W - 20, W + 4) : uniform(-8, W + 8);
        const float cy = i % 13 == 0 ? uniform(H - 20, H + 4) : uniform(-8, H + 8);
        const bool onecolour = i % 4 == 0, onedepth = i % 5 == 0;
        const float z0 = -uniform(2, 40);
        rgba c = {uint8_t(random()), uint8_t(random()), uint8_t(random()), uint8_t(random())};
        GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
        for (int k = 0; k < 3; k++) {
            if (!onecolour)
                c = {uint8_t(random()), uint8_t(random()), uint8_t(random()), uint8_t(random())};
            const float sx = cx + uniform(0, across), sy = cy + uniform(0, down);
            if (perspective) {
                // near enough to the projection's own scale: the triangles stay small
                const float z = onedepth ? z0 : z0 * uniform(0.9f, 1.1f);
                vertex((sx / W * 2 - 1) * -z * 0.7f, (1 - sy / H * 2) * -z * 0.7f, z, c, 0, 0);
            } else {
                vertex(sx, sy, onedepth ? -0.5f : -uniform(0, 1), c, 0, 0);
            }
        }
        GXEnd();
    }
}

TEST_F(SdkGxRaster, SmallTrianglesDrawnWholeGiveThePlainSpansBytes)
{
    if (!sdk_gx_wideraster())
        GTEST_SKIP() << "the processor has no 256-bit integer vectors";
    // the plain path, then the wide one with the masked steps where the processor has them
    // and without
    struct form {
        int32_t portable, masked;
    };
    const form forms[] = {{1, 0}, {0, 1}, {0, 0}};
    for (const smallcase &c : kSmallCases) {
        SCOPED_TRACE(c.name);
        snapshot out[3];
        for (int f = 0; f < 3; f++) {
            clear(c.cleardepth);
            if (c.perspective) {
                Mtx44 p;
                C_MTXPerspective(p, 60.0f, float(W) / float(H), 1.0f, 100.0f);
                GXSetProjection(p, GX_PERSPECTIVE);
            }
            sdk_gx_setportableraster(forms[f].portable);
            sdk_gx_setraster512(forms[f].masked);
            // a first layer written whole, then the state's own over it: the same triangles
            // again (their depth tests meet equal depths) or others
            GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
            GXSetColorUpdate(GX_TRUE);
            smallscene(c.perspective, 23);
            GXSetZMode(c.ztest, c.zfunction, c.zupdate);
            GXSetColorUpdate(c.colourupdate);
            smallscene(c.perspective, c.zfunction == GX_EQUAL ? 23 : 29);
            out[f] = frame();
        }
        for (int f = 1; f < 3; f++) {
            SCOPED_TRACE(forms[f].masked ? "masked steps" : "256-bit steps");
            const comparison colour = compare(out[f].argb, out[0].argb, 0xFF285078u);
            const comparison depth = compare(out[f].z, out[0].z, c.cleardepth);
            EXPECT_EQ(0u, colour.differ);
            EXPECT_EQ(0u, depth.differ);
            EXPECT_GT(colour.drawn, 10000u);
            EXPECT_GT(depth.drawn, 10000u);
        }
    }
}

// The AVX-512 forms (small triangles' masked steps, colour rows in 512-bit vectors) draw
// where the processor has them, and not when they are turned off or the plain path is
// forced: the comparisons draw them wherever they can run.
TEST_F(SdkGxRaster, TheAvx512FormsAreTakenWhereTheProcessorHasThem)
{
    expectswitch(hasavx512(true) && sdk_gx_wideraster(), sdk_gx_raster512, sdk_gx_setraster512);
}

// A fan of four corners: sprites of every width up to 45 pixels (most not a whole number
// of steps of 8), at sixteenths of a pixel and on pixel centres (where the fill rule
// settles which triangle, or neither, takes a pixel), reaching past each side of the
// frame, their texture grown, shrunk, flipped and turned a quarter, corner 0 at each of
// the four corners and both windings; every fifth is not a rectangle (one corner moved
// a sixteenth, or sheared), and those must be drawn as triangles.
void quadscene(uint32_t seed, const rgba &tint, int32_t *rectangles)
{
    std::mt19937 random(seed);
    auto sixteenths = [&](int32_t whole) { return float(random() % uint32_t(whole * 16)) / 16.0f; };
    *rectangles = 0;
    for (int i = 0; i < 300; i++) {
        const float w = float(1 + i % 45) + (i % 7 == 0 ? 0.0f : sixteenths(1));
        const float h = float(1 + (i * 7) % 31) + (i % 5 == 0 ? 0.0f : sixteenths(1));
        float x = sixteenths(W - 40), y = sixteenths(H - 30);
        if (i % 9 == 0) // corners on pixel centres
            x = float(int(x)) + 0.5f, y = float(int(y)) + 0.5f;
        switch (i % 11) {
        case 1:
            x = -w * 0.5f;
            break;
        case 2:
            x = float(W) - w * 0.5f;
            break;
        case 3:
            y = -h * 0.5f;
            break;
        case 4:
            y = float(H) - h * 0.5f;
            break;
        default:
            break;
        }
        const float steps[] = {1.0f, 0.5f, 2.4615f, 3.0f, 0.37f, -1.0f, -2.4615f, 2.9999f};
        const float ds = steps[i % 8] * w / 64.0f, dt = steps[(i / 8) % 8] * h / 32.0f;
        const float s0 = float(int(random() % 9) - 2) / 4.0f + float(random() % 100) / 997.0f;
        const float t0 = float(int(random() % 9) - 2) / 4.0f + float(random() % 100) / 991.0f;
        // the corners clockwise on the screen from the top left, and their texture
        // corners, turned a quarter every other sprite
        float cx[4] = {x, x + w, x + w, x}, cy[4] = {y, y, y + h, y + h};
        float cs[4] = {s0, s0 + ds, s0 + ds, s0}, ct[4] = {t0, t0, t0 + dt, t0 + dt};
        if ((i / 2) % 2) {
            std::rotate(cs, cs + 1, cs + 4);
            std::rotate(ct, ct + 1, ct + 4);
        }
        const bool rectangle = i % 5 != 0;
        if (!rectangle) {
            if (i % 10 == 0)
                cx[2] += 1.0f / 16.0f;
            else
                cx[0] += 2.0f, cx[1] += 2.0f;
        }
        *rectangles += rectangle ? 1 : 0;
        const int first = int(random() % 4);
        const bool reversed = random() % 2 != 0;
        GXBegin(GX_TRIANGLEFAN, GX_VTXFMT0, 4);
        for (int k = 0; k < 4; k++) {
            const int c = (first + (reversed ? 4 - k : k)) % 4;
            vertex(cx[c], cy[c], -0.5f, tint, cs[c], ct[c]);
        }
        GXEnd();
    }
}

// Quads drawn whole as their triangles' pixels give the bytes of their two triangles drawn
// apart, on the plain and the wide path (with and without the 512-bit pass), in the sprites'
// states and others: each wrap (a power-of-two repeat, an odd-sized repeat, clamp, mirror, a
// texture narrower than a step's texels), tints and blends, alpha test, culling, a read-only
// depth test at the sprites' depth on a cleared frame (passing and failing) and on a frame with
// depth written, and a depth test that writes. With blits on, the rectangles that are blits
// follow the blit's rule (BlitsFollowTheirTexelRule): the three paths give the same bytes.
TEST_F(SdkGxRaster, QuadsDrawnWholeGiveTheirTrianglesBytes)
{
    struct quadcase : spritecase {
        GXCullMode cull;
        uint8_t ztest, zupdate;
        GXCompare zfunction;
        bool depthwritten; // the frame's depth written before the quads, not left pending
    };
    const rgba white = {255, 255, 255, 255}, tint = {200, 90, 30, 128};
    // clang-format off
    const quadcase cases[] = {
        {{"sprite", GX_MODULATE, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, white, GX_ALWAYS, GX_REPEAT, {64, 32}}, GX_CULL_NONE, 1, 0, GX_LEQUAL, false},
        {{"tinted sprite", GX_MODULATE, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, tint, GX_ALWAYS, GX_REPEAT, {48, 20}}, GX_CULL_NONE, 0, 0, GX_ALWAYS, false},
        {{"clamp alpha test", GX_MODULATE, GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, white, GX_GREATER, GX_CLAMP, {64, 64}}, GX_CULL_NONE, 0, 0, GX_ALWAYS, false},
        {{"mirror additive", GX_REPLACE, GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, tint, GX_ALWAYS, GX_MIRROR, {32, 64}}, GX_CULL_NONE, 0, 0, GX_ALWAYS, false},
        {{"narrow texture multiply", GX_MODULATE, GX_BM_BLEND, GX_BL_DSTCLR, GX_BL_SRCCLR, tint, GX_ALWAYS, GX_REPEAT, {16, 16}}, GX_CULL_NONE, 0, 0, GX_ALWAYS, false},
        {{"subtract culled back", GX_REPLACE, GX_BM_SUBTRACT, GX_BL_ONE, GX_BL_ONE, white, GX_ALWAYS, GX_REPEAT, {64, 32}}, GX_CULL_BACK, 0, 0, GX_ALWAYS, false},
        {{"culled front", GX_MODULATE, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, white, GX_ALWAYS, GX_REPEAT, {64, 32}}, GX_CULL_FRONT, 0, 0, GX_ALWAYS, false},
        {{"other factors", GX_MODULATE, GX_BM_BLEND, GX_BL_INVSRCCLR, GX_BL_DSTALPHA, tint, GX_ALWAYS, GX_REPEAT, {64, 32}}, GX_CULL_NONE, 0, 0, GX_ALWAYS, false},
        {{"read-only depth failing", GX_MODULATE, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, white, GX_ALWAYS, GX_REPEAT, {64, 32}}, GX_CULL_NONE, 1, 0, GX_GREATER, false},
        {{"read-only depth on written depth", GX_MODULATE, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, white, GX_ALWAYS, GX_REPEAT, {64, 32}}, GX_CULL_NONE, 1, 0, GX_LEQUAL, true},
        {{"depth written", GX_REPLACE, GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, white, GX_ALWAYS, GX_REPEAT, {64, 32}}, GX_CULL_NONE, 1, 1, GX_LESS, false},
        {{"wide texture", GX_MODULATE, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, white, GX_ALWAYS, GX_REPEAT, {256, 128}}, GX_CULL_NONE, 1, 0, GX_LEQUAL, false},
        {{"wide clamped texture tinted", GX_MODULATE, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, tint, GX_ALWAYS, GX_CLAMP, {128, 64}}, GX_CULL_NONE, 0, 0, GX_ALWAYS, false},
    };
    // clang-format on
    sdk_gx_setportableraster(0);
    const bool wide = sdk_gx_wideraster() != 0;
    for (const quadcase &q : cases) {
        SCOPED_TRACE(q.name);
        rastercase c =
            texturedcase(q.tev, q.blend, q.source, q.destination, q.alpha, q.wrap, q.size);
        // the triangles on the plain path, then the quads whole on the plain and the wide
        // path (with and without the 512-bit pass), then the triangles on the wide path;
        // then the quads with blits on the three paths
        const int32_t runs[8][4] = {{0, 1, 1, 0}, {1, 1, 1, 0}, {1, 0, 1, 0},
                                    {0, 0, 1, 0}, {1, 0, 0, 0}, {1, 1, 1, 1},
                                    {1, 0, 1, 1}, {1, 0, 0, 1}}; // quads, portable, 512, blits
        snapshot out[8];
        uint64_t whole[8], blits[8];
        int32_t rectangles = 0;
        for (int run = 0; run < 8; run++) {
            if (runs[run][1] == 0 && !wide)
                continue;
            clear(0xC00000);
            setstate(c);
            sdk_gx_setportableraster(runs[run][1]);
            sdk_gx_setquads(runs[run][0]);
            sdk_gx_setsprites512(runs[run][2]);
            sdk_gx_setblits(runs[run][3]);
            if (q.depthwritten) {
                // depth written over the middle of the frame, nearer than the quads on
                // its left half
                GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
                GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
                GXSetColorUpdate(GX_FALSE);
                GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
                vertex(0, 100, -0.2f, white, 0, 0);
                vertex(W, 100, -0.8f, white, 0, 0);
                vertex(0, 400, -0.2f, white, 0, 0);
                GXEnd();
                GXSetColorUpdate(GX_TRUE);
                GXSetTevOp(GX_TEVSTAGE0, q.tev);
            }
            GXSetZMode(q.ztest, q.zfunction, q.zupdate);
            GXSetCullMode(q.cull);
            const uint64_t before = sdk_gx_quadsdrawn(), blitsbefore = sdk_gx_blitsdrawn();
            quadscene(31, q.tint, &rectangles);
            whole[run] = sdk_gx_quadsdrawn() - before;
            blits[run] = sdk_gx_blitsdrawn() - blitsbefore;
            out[run] = frame();
        }
        sdk_gx_setquads(1);
        sdk_gx_setsprites512(1);
        sdk_gx_setblits(1);
        GXSetCullMode(GX_CULL_NONE);
        // only the rectangles (those in the frame) are drawn whole, only when asked; with
        // blits on, each of them is one (of one tint, turned a quarter or not) unless its
        // depth is written, the same quads on every path
        EXPECT_EQ(0u, whole[0]);
        EXPECT_GT(whole[1], uint64_t(rectangles) * 3 / 4);
        EXPECT_LE(whole[1], uint64_t(rectangles));
        EXPECT_EQ(0u, blits[1]);
        if (!(q.ztest && q.zupdate)) {
            EXPECT_EQ(whole[5], blits[5]);
        } else {
            EXPECT_EQ(0u, blits[5]);
        }
        for (int run = 1; run < 8; run++) {
            if (runs[run][1] == 0 && !wide)
                continue;
            SCOPED_TRACE(std::string("quads ") + (runs[run][0] ? "whole" : "as triangles") +
                         (runs[run][1] ? ", plain path" : ", wide path") +
                         (runs[run][2] ? "" : " without the 512-bit pass") +
                         (runs[run][3] ? ", blits" : ""));
            const int from = runs[run][3] ? 5 : 0;
            if (run == from)
                continue;
            EXPECT_EQ(blits[from], blits[run]);
            EXPECT_EQ(0u, compare(out[run].argb, out[from].argb, 0).differ);
            EXPECT_EQ(0u, compare(out[run].z, out[from].z, 0).differ);
        }
        const bool failing = std::string(q.name) == "read-only depth failing";
        for (int from : {0, 5}) {
            const comparison drawn = compare(out[from].argb, out[from].argb, 0xFF285078u);
            if (failing) {
                EXPECT_EQ(0u, drawn.drawn);
            } else {
                EXPECT_GT(drawn.drawn, 10000u);
            }
        }
    }
}

// The 512-bit pass draws the quads where the processor has it, and never when it is
// turned off, on the plain path or under the check (which compares the spans): so the
// comparisons above draw it wherever it can run.
TEST_F(SdkGxRaster, TheSpritePassIsTakenWhereTheProcessorHasIt)
{
    expectswitch(hasavx512(false) && sdk_gx_wideraster(), sdk_gx_sprites512, sdk_gx_setsprites512);
    sdk_gx_setportableraster(0);
    sdk_gx_setrastercheck(1);
    EXPECT_EQ(0, sdk_gx_sprites512());
}

// Under the stand-in's check, the rows of quads drawn whole are drawn both ways from the
// same bytes and compared: none differ.
TEST_F(SdkGxRaster, TheCheckComparesQuadsDrawnWhole)
{
    if (!sdk_gx_wideraster())
        GTEST_SKIP() << "the processor has no 256-bit integer vectors";
    rastercase c = kCases[2];
    c.texsize[0] = 64;
    clear(0xC00000);
    setstate(c);
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    sdk_gx_setrastercheck(1);
    const uint64_t before = sdk_gx_quadsdrawn(), blits = sdk_gx_blitsdrawn();
    int32_t rectangles = 0;
    quadscene(37, rgba{255, 255, 255, 255}, &rectangles);
    EXPECT_GT(sdk_gx_quadsdrawn() - before, 100u);
    EXPECT_GT(sdk_gx_blitsdrawn() - blits, 50u);
    EXPECT_GT(sdk_gx_rastercheckedpixels(), 20000u);
    EXPECT_EQ(0u, sdk_gx_rastermismatches());
}

// A sprite for the blit's model: its sides in sixteenths of a pixel and its texture
// coordinates at them in 1/1024 (exact in floats), s at the left and right sides, t at
// the top and bottom ones, or turned a quarter: s at the top and bottom, t at the left
// and right.
struct blitsprite {
    int32_t left, top, right, bottom;
    int32_t s[2], t[2];
    bool turned;
};

// The blit's rule worked out apart, in integers: the pixels whose centres lie inside
// (the left and top sides in), the texel column floor(s(x + 0.5) width) with s linear
// between the sides, wrapped; the texel row likewise (turned, the texel column from s
// down the rows, the texel row from t along them).
struct blitmodel {
    uint32_t width, height;
    GXTexWrapMode wrap;
    std::vector<uint32_t> texels;

    static int64_t floordiv(int64_t a, int64_t b)
    {
        return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
    }

    int64_t wrapped(int64_t i, int64_t n) const
    {
        if (wrap == GX_CLAMP)
            return std::min(std::max<int64_t>(i, 0), n - 1);
        const int64_t m = ((i % (2 * n)) + 2 * n) % (2 * n);
        if (wrap == GX_MIRROR)
            return m < n ? m : 2 * n - 1 - m;
        return m % n;
    }

    // the texel position at the centre p (sixteenths) between sides low and high
    int64_t position(int64_t p, int32_t low, int32_t high, const int32_t c[2], uint32_t size) const
    {
        const int64_t span = high - low;
        return wrapped(
            floordiv(int64_t(c[0]) * size * span + int64_t(c[1] - c[0]) * size * (p - low),
                     1024 * span),
            size);
    }

    static bool covers(const blitsprite &b, int32_t x, int32_t y)
    {
        const int64_t cx = int64_t(x) * 16 + 8, cy = int64_t(y) * 16 + 8;
        return b.left <= cx && cx < b.right && b.top <= cy && cy < b.bottom;
    }

    uint32_t texel(const blitsprite &b, int32_t x, int32_t y) const
    {
        const int64_t cx = int64_t(x) * 16 + 8, cy = int64_t(y) * 16 + 8;
        const int64_t i = b.turned ? position(cy, b.top, b.bottom, b.s, width)
                                   : position(cx, b.left, b.right, b.s, width);
        const int64_t j = b.turned ? position(cx, b.left, b.right, b.t, height)
                                   : position(cy, b.top, b.bottom, b.t, height);
        return texels[size_t(j) * width + size_t(i)];
    }
};

// One channel of the frame under the blend, as the spans define it.
int32_t blendchannel(GXBlendMode mode, GXBlendFactor source, int32_t s, int32_t d, int32_t a)
{
    int32_t v = s;
    if (mode == GX_BM_SUBTRACT)
        v = d - s;
    else if (mode == GX_BM_BLEND && source == GX_BL_SRCALPHA)
        v = d + ((a * (s - d)) >> 8);
    else if (mode == GX_BM_BLEND && source == GX_BL_ONE)
        v = s + d;
    else if (mode == GX_BM_BLEND && source == GX_BL_DSTCLR)
        v = (d * s) >> 7;
    else if (mode == GX_BM_BLEND) // the inverse source colour and the frame's alpha, 255
        v = (s * (255 - s) + d * 255 + 127) / 255;
    return std::min(std::max(v, 0), 255);
}

void drawblitsprite(const blitsprite &b, const rgba &tint, int first, bool reversed)
{
    // clockwise on the screen from the top left
    const int32_t cx[4] = {b.left, b.right, b.right, b.left};
    const int32_t cy[4] = {b.top, b.top, b.bottom, b.bottom};
    int32_t cs[4] = {b.s[0], b.s[1], b.s[1], b.s[0]};
    int32_t ct[4] = {b.t[0], b.t[0], b.t[1], b.t[1]};
    if (b.turned) {
        const int32_t s[4] = {b.s[0], b.s[0], b.s[1], b.s[1]};
        const int32_t t[4] = {b.t[0], b.t[1], b.t[1], b.t[0]};
        std::copy(s, s + 4, cs);
        std::copy(t, t + 4, ct);
    }
    GXBegin(GX_TRIANGLEFAN, GX_VTXFMT0, 4);
    for (int k = 0; k < 4; k++) {
        const int c = (first + (reversed ? 4 - k : k)) % 4;
        vertex(float(cx[c]) / 16.0f, float(cy[c]) / 16.0f, -0.5f, tint, float(cs[c]) / 1024.0f,
               float(ct[c]) / 1024.0f);
    }
    GXEnd();
}

// Sprites drawn as blits against the blit's rule worked out apart: 1:1 (on pixel
// centres and off them), grown and shrunk, mirrored across and down, texture corners
// beyond the texture under each wrap, clipped by each side of the frame, corner 0 at
// each corner in both windings, some turned a quarter; each blend, tints, the alpha
// test and a read-only depth test over rows of written depth; on each path.
TEST_F(SdkGxRaster, BlitsFollowTheirTexelRule)
{
    struct blitcase : spritecase {
        bool depth;
    };
    const rgba white = {255, 255, 255, 255}, tint = {200, 90, 30, 128};
    // clang-format off
    const blitcase cases[] = {
        {{"translucent repeat", GX_MODULATE, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, white, GX_ALWAYS, GX_REPEAT, {64, 32}}, false},
        {{"tinted odd repeat", GX_MODULATE, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, tint, GX_ALWAYS, GX_REPEAT, {48, 20}}, false},
        {{"clamp alpha test", GX_MODULATE, GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, white, GX_GREATER, GX_CLAMP, {16, 64}}, false},
        {{"mirror additive", GX_REPLACE, GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, tint, GX_ALWAYS, GX_MIRROR, {32, 16}}, false},
        {{"small texture multiply", GX_MODULATE, GX_BM_BLEND, GX_BL_DSTCLR, GX_BL_SRCCLR, tint, GX_ALWAYS, GX_REPEAT, {8, 8}}, false},
        {{"mirror subtract", GX_REPLACE, GX_BM_SUBTRACT, GX_BL_ONE, GX_BL_ONE, white, GX_ALWAYS, GX_MIRROR, {128, 32}}, false},
        {{"other factors", GX_REPLACE, GX_BM_BLEND, GX_BL_INVSRCCLR, GX_BL_DSTALPHA, white, GX_ALWAYS, GX_REPEAT, {64, 64}}, false},
        {{"read-only depth", GX_MODULATE, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, tint, GX_ALWAYS, GX_CLAMP, {64, 32}}, true},
    };
    // clang-format on
    // texels a pixel in 1/256: 1:1, grown and shrunk by whole steps and not, mirrored
    const int32_t ratios[] = {256, 512, 128, 630, 100, -256, -512, 256, 1000, 37};
    std::mt19937 random(41);
    struct placed {
        int32_t left, top, width, height, s0, t0;
    };
    std::vector<placed> places;
    for (int i = 0; i < 240; i++) {
        placed p;
        p.width = 16 * (1 + int32_t(random() % 40)) + (i % 3 ? 0 : int32_t(random() % 16));
        p.height = 16 * (1 + int32_t(random() % 30)) + (i % 4 ? 0 : int32_t(random() % 16));
        p.left = 16 * int32_t(random() % (W - 20)) + (i % 5 ? int32_t(random() % 16) : 0);
        p.top = 16 * int32_t(random() % (H - 20)) + (i % 6 ? int32_t(random() % 16) : 0);
        // every ninth to fourth past a side of the frame
        const int side = i % 9;
        if (side == 1)
            p.left = -p.width / 2;
        else if (side == 2)
            p.left = 16 * W - p.width / 2;
        else if (side == 3)
            p.top = -p.height / 2;
        else if (side == 4)
            p.top = 16 * H - p.height / 2;
        // texture corners on texel edges (for 1:1 sprites reading texel k at pixel k),
        // between them, and beyond the texture
        p.s0 = i % 2 ? int32_t(random() % 4096) - 2048 : 0;
        p.t0 = i % 3 ? int32_t(random() % 4096) - 2048 : 0;
        places.push_back(p);
    }
    for (const blitcase &q : cases) {
        SCOPED_TRACE(q.name);
        const rastercase c =
            texturedcase(q.tev, q.blend, q.source, q.destination, q.alpha, q.wrap, q.size);
        blitmodel model{q.size[0], q.size[1], q.wrap, {}};
        // each sprite's texture coordinates for its ratio of texels to pixels
        std::vector<blitsprite> sprites;
        for (size_t i = 0; i < places.size(); i++) {
            const placed &p = places[i];
            blitsprite b;
            b.left = p.left, b.top = p.top, b.right = p.left + p.width, b.bottom = p.top + p.height;
            b.s[0] = p.s0, b.t[0] = p.t0;
            b.turned = i % 7 == 3;
            // s over the width (turned: the height): ratio / 256 texels a pixel, width /
            // 16 pixels, 1024 / size
            const int64_t across = b.turned ? p.height : p.width;
            const int64_t down = b.turned ? p.width : p.height;
            b.s[1] = p.s0 + int32_t(int64_t(ratios[i % 10]) * across * 1024 /
                                    (256 * 16 * int64_t(model.width)));
            b.t[1] = p.t0 + int32_t(int64_t(ratios[(i / 10) % 10]) * down * 1024 /
                                    (256 * 16 * int64_t(model.height)));
            sprites.push_back(b);
        }
        // the model's frame: clear, depth 0 over rows 100..199 (failing the test), the
        // cleared depth written into rows 300..309 and half of row 400 (passing it)
        std::vector<uint32_t> expected(size_t(W) * H, 0xFF285078u);
        std::vector<uint8_t> passes(size_t(W) * H, 1);
        if (q.depth)
            for (int y = 100; y < 200; y++)
                for (int x = 0; x < W; x++)
                    passes[size_t(y) * W + size_t(x)] = 0;
        if (q.depth)
            for (int x = 0; x < W / 2; x++)
                passes[size_t(400) * W + size_t(x)] = 0;
        bool decoded = false;
        std::vector<snapshot> out;
        const int32_t runs[3][2] = {{1, 1}, {0, 1}, {0, 0}}; // portable, 512-bit
        for (const auto &run : runs) {
            if (run[0] == 0 && !sdk_gx_wideraster())
                continue;
            clear(0xFFFFFF);
            setstate(c);
            if (!decoded) {
                model.texels.resize(size_t(model.width) * model.height);
                sdk_gx_decodetexture(texture.data(), model.width, model.height, GX_TF_RGB5A3,
                                     model.texels.data());
                decoded = true;
            }
            if (q.depth) {
                for (int y = 100; y < 200; y++)
                    for (int x = 0; x < W; x++)
                        GXPokeZ(uint16_t(x), uint16_t(y), 0);
                for (int y = 300; y < 310; y++)
                    for (int x = 0; x < W; x++)
                        GXPokeZ(uint16_t(x), uint16_t(y), 0xFFFFFF);
                for (int x = 0; x < W; x++)
                    GXPokeZ(uint16_t(x), 400, x < W / 2 ? 0 : 0xFFFFFF);
            }
            GXSetZMode(q.depth, GX_LEQUAL, GX_FALSE);
            sdk_gx_setportableraster(run[0]);
            sdk_gx_setsprites512(run[1]);
            const uint64_t before = sdk_gx_blitsdrawn();
            for (size_t i = 0; i < sprites.size(); i++)
                drawblitsprite(sprites[i], q.tint, int(i % 4), (i / 4) % 2 != 0);
            EXPECT_EQ(sprites.size(), sdk_gx_blitsdrawn() - before);
            out.push_back(frame());
        }
        for (const blitsprite &b : sprites) {
            const int32_t x0 = std::max(0, b.left / 16 - 1), x1 = std::min(W, b.right / 16 + 1);
            const int32_t y0 = std::max(0, b.top / 16 - 1), y1 = std::min(H, b.bottom / 16 + 1);
            for (int32_t y = y0; y < y1; y++)
                for (int32_t x = x0; x < x1; x++) {
                    const size_t at = size_t(y) * W + size_t(x);
                    if (!blitmodel::covers(b, x, y) || !passes[at])
                        continue;
                    const uint32_t t = model.texel(b, x, y);
                    int32_t v[4] = {int32_t(t >> 16 & 255), int32_t(t >> 8 & 255), int32_t(t & 255),
                                    int32_t(t >> 24)};
                    const uint8_t channel[4] = {q.tint.r, q.tint.g, q.tint.b, q.tint.a};
                    if (q.tev == GX_MODULATE)
                        for (int k = 0; k < 4; k++)
                            v[k] = (v[k] * (channel[k] + 1)) >> 8;
                    if (q.alpha == GX_GREATER && !(v[3] > 100))
                        continue;
                    const uint32_t d = expected[at];
                    const int32_t dv[3] = {int32_t(d >> 16 & 255), int32_t(d >> 8 & 255),
                                           int32_t(d & 255)};
                    uint32_t word = 0xFF000000u;
                    for (int k = 0; k < 3; k++)
                        word |= uint32_t(blendchannel(q.blend, q.source, v[k], dv[k], v[3]))
                                << (16 - 8 * k);
                    expected[at] = word;
                }
        }
        const comparison drawn = compare(expected, expected, 0xFF285078u);
        EXPECT_GT(drawn.drawn, 30000u);
        for (size_t run = 0; run < out.size(); run++) {
            SCOPED_TRACE(run == 0 ? "plain" : run == 1 ? "wide" : "wide without the 512-bit pass");
            EXPECT_EQ(0u, compare(out[run].argb, expected, 0).differ);
        }
    }
}

// A picture drawn 1:1 from a texel edge copies its texels, texel k at its k-th pixel,
// wherever its corner falls between pixel centres, mirrored or not, on each path.
TEST_F(SdkGxRaster, OneToOneBlitsCopyTheirTexels)
{
    const uint16_t size[2] = {64, 32};
    const rastercase c =
        texturedcase(GX_REPLACE, GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_ALWAYS, GX_REPEAT, size);
    std::vector<uint32_t> texels(64 * 32);
    for (int32_t portable : {1, 0}) {
        SCOPED_TRACE(portable ? "plain" : "wide");
        clear(0xFFFFFF);
        setstate(c);
        sdk_gx_decodetexture(texture.data(), 64, 32, GX_TF_RGB5A3, texels.data());
        sdk_gx_setportableraster(portable);
        GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
        // corners 0 to 15 sixteenths past a pixel's corner; the texture's left half from
        // s 0, or its right half from s 1 mirrored
        for (int k = 0; k < 16; k++) {
            const bool mirrored = k % 2 != 0;
            const float x = 20.0f + 36.0f * float(k % 8) + float(k) / 16.0f;
            const float y = 20.0f + 40.0f * float(k / 8) + float(15 - k) / 16.0f;
            const float s0 = mirrored ? 1.0f : 0.0f, s1 = mirrored ? 0.5f : 0.5f;
            GXBegin(GX_TRIANGLEFAN, GX_VTXFMT0, 4);
            vertex(x, y, -0.5f, {255, 255, 255, 255}, s0, 0);
            vertex(x + 32, y, -0.5f, {255, 255, 255, 255}, s1, 0);
            vertex(x + 32, y + 32, -0.5f, {255, 255, 255, 255}, s1, 1);
            vertex(x, y + 32, -0.5f, {255, 255, 255, 255}, s0, 1);
            GXEnd();
            // the first pixel whose centre lies inside
            const int x0 = int(std::ceil(x - 0.5f)), y0 = int(std::ceil(y - 0.5f));
            size_t wrong = 0;
            for (int j = 0; j < 32; j++)
                for (int i = 0; i < 32; i++) {
                    uint32_t argb;
                    GXPeekARGB(uint16_t(x0 + i), uint16_t(y0 + j), &argb);
                    const uint32_t t = texels[size_t(j) * 64 + size_t(mirrored ? 63 - i : i)];
                    wrong += argb != (t | 0xFF000000u);
                }
            EXPECT_EQ(0u, wrong) << "sprite " << k;
        }
    }
}

// What is not a blit keeps the triangles' pixels: a rectangle whose texture is sheared
// (s along both sides), or whose corners differ in colour, or with its depth written. A
// picture mirrored or turned a quarter is a blit.
TEST_F(SdkGxRaster, OnlySpritesOfTheBlitsStatesAreBlits)
{
    clear(0xFFFFFF);
    setstate(texturedcase(GX_MODULATE, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_ALWAYS,
                          GX_REPEAT, kCases[2].texsize));
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    const rgba white = {255, 255, 255, 255}, grey = {200, 200, 200, 255};
    struct fan {
        float s[4], t[4];
        rgba c[4];
        bool blit;
    };
    // corners clockwise from the top left
    const fan fans[] = {
        {{0, 1, 1, 0}, {0, 0, 1, 1}, {white, white, white, white}, true},
        {{1, 0, 0, 1}, {1, 1, 0, 0}, {grey, grey, grey, grey}, true},
        {{0, 0, 1, 1}, {1, 0, 0, 1}, {white, white, white, white}, true},
        {{0, 1, 1.5f, 0.5f}, {0, 0, 1, 1}, {white, white, white, white}, false},
        {{0, 1, 1, 0}, {0, 0, 1, 1}, {white, grey, white, white}, false},
    };
    for (const fan &f : fans) {
        const uint64_t quads = sdk_gx_quadsdrawn(), blits = sdk_gx_blitsdrawn();
        const float x[4] = {100, 140, 140, 100}, y[4] = {50, 50, 90, 90};
        GXBegin(GX_TRIANGLEFAN, GX_VTXFMT0, 4);
        for (int k = 0; k < 4; k++)
            vertex(x[k], y[k], -0.5f, f.c[k], f.s[k], f.t[k]);
        GXEnd();
        EXPECT_EQ(1u, sdk_gx_quadsdrawn() - quads);
        EXPECT_EQ(f.blit ? 1u : 0u, sdk_gx_blitsdrawn() - blits);
    }
    const uint64_t blits = sdk_gx_blitsdrawn();
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    GXBegin(GX_TRIANGLEFAN, GX_VTXFMT0, 4);
    vertex(100, 50, -0.5f, white, 0, 0);
    vertex(140, 50, -0.5f, white, 1, 0);
    vertex(140, 90, -0.5f, white, 1, 1);
    vertex(100, 90, -0.5f, white, 0, 1);
    GXEnd();
    EXPECT_EQ(0u, sdk_gx_blitsdrawn() - blits);
}

} // namespace

namespace
{

// Fans, strips and lists of 3 to 21 vertices (the vertex stage's vectors take eight):
// corners strewn before, behind and beside the camera, past the far plane and the guard
// band, some not numbers or infinite, with texture coordinates that are not numbers on a
// few, under a turned and moved position matrix, a viewport with its own depth range
// and a depth scale. The wide stage gives the plain one's corners, so the frames match
// (the depth test always passes: each pixel shows the last triangle over it).
void vertexscene(uint32_t seed)
{
    std::mt19937 random(seed);
    auto uniform = [&](float a, float b) {
        return a + (b - a) * float(random() % 100000) / 100000.0f;
    };
    const float odd[] = {NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 0.0f};
    const GXPrimitive kinds[] = {GX_TRIANGLEFAN, GX_TRIANGLESTRIP, GX_TRIANGLES};
    for (int i = 0; i < 1500; i++) {
        const GXPrimitive kind = kinds[i % 3];
        const uint16_t n = uint16_t(3 + random() % 19);
        // some at the near plane, before the middle of the view (2 before the camera:
        // about (-4, 2.25, 8) before the matrix)
        const bool near = i % 7 == 0;
        const float cx = near ? uniform(-5, -3) : uniform(-60, 60);
        const float cy = near ? uniform(1.5f, 3) : uniform(-45, 45);
        const float cz = near ? uniform(7, 9) : uniform(-140, 30);
        const float size = near     ? uniform(0.2f, 1.0f)
                           : i % 25 ? uniform(0.5f, 6.0f)
                                    : uniform(20.0f, 200.0f);
        GXBegin(kind, GX_VTXFMT0, n);
        for (uint16_t k = 0; k < n; k++) {
            float p[3] = {cx + uniform(-size, size), cy + uniform(-size, size),
                          cz + uniform(-size, size)};
            if (random() % 97 == 0)
                p[random() % 3] = odd[random() % 6];
            const float s = random() % 89 == 0 ? NAN : uniform(-2, 2);
            const rgba c = {uint8_t(random()), uint8_t(random()), uint8_t(random()), 255};
            vertex(p[0], p[1], p[2], c, s, uniform(-2, 2));
        }
        GXEnd();
    }
}

TEST_F(SdkGxRaster, WideVertexStageGivesThePlainStagesFrames)
{
    if (!sdk_gx_wideraster())
        GTEST_SKIP() << "the processor has no 256-bit integer vectors";
    snapshot out[2];
    for (int32_t portable : {1, 0}) {
        clear(0xFFFFFF);
        Mtx44 p;
        C_MTXPerspective(p, 50.0f, float(W) / float(H), 2.0f, 120.0f);
        GXSetProjection(p, GX_PERSPECTIVE);
        // turned a little about y and moved
        const float turn = 0.3f;
        Mtx m = {{std::cos(turn), 0.0f, std::sin(turn), 1.5f},
                 {0.0f, 1.0f, 0.0f, -2.25f},
                 {-std::sin(turn), 0.0f, std::cos(turn), -10.0f}};
        GXLoadPosMtxImm(m, GX_PNMTX0);
        GXSetViewport(12.5f, 7.0f, W - 40.0f, H - 20.0f, 0.1f, 0.9f);
        GXSetZScaleOffset(0.75f, 0.125f);
        // every triangle's pixels over those before: a triangle lost or moved shows
        GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
        sdk_gx_setportableraster(portable);
        vertexscene(31);
        out[portable] = frame();
    }
    const comparison colour = compare(out[0].argb, out[1].argb, 0xFF285078u);
    const comparison depth = compare(out[0].z, out[1].z, 0xFFFFFFu);
    EXPECT_EQ(0u, colour.differ);
    EXPECT_EQ(0u, depth.differ);
    // the scene reaches much of the frame
    EXPECT_GT(colour.drawn, size_t(W) * H / 4);
    EXPECT_GT(depth.drawn, size_t(W) * H / 4);
}

} // namespace
