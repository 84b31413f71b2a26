// Hardware 3D drawing of the low driver: the pass set-up, the render-mode table and
// its state cache, wireframe, immediate faces read back from recorded lists, the
// texture table (sizes, limits, the four hardware formats, progress), screen
// capture, texture update and render to texture, and golden frames of every render
// mode family. ZO_UPDATE_GOLDEN=1 rewrites the golden frames in tests/data.
#include "platform/wii/tests/lowdriver_render3d_fixture.h"

#include "engine/media/zo_keyboard.h"
#include "engine/picture/zo_bitmapcoder.h"
#include "platform/sdk/vi.h"

namespace
{

using hw3d::colour;
using hw3d::listprimitive;
using hw3d::listvertex;
using hw3d::peek;

// Immediate operations recorded into a list instead of drawn.
template <typename F> std::vector<listprimitive> recorded(F draw)
{
    // The spare 32 bytes leave a full 4096 after the start has been rounded up, because a byte
    // vector promises no 32-byte alignment and GX display lists need it. A buffer ending in 0x08
    // moves up by 24 bytes.
    std::vector<uint8_t> buffer(4096 + 32);
    uint8_t *aligned =
        reinterpret_cast<uint8_t *>((uintptr_t(buffer.data()) + 31) & ~uintptr_t(31));
    GXBeginDisplayList(aligned, 4096);
    draw();
    // The size returned when the list closes is what bounds the parse, so stale bytes after the
    // last command are not read as primitives.
    const uint32_t size = GXEndDisplayList();
    return hw3d::parselist(aligned, size);
}

// Keeps the top 5, 6 and 5 bits of each channel and masks off bits 24 to 31, so an ARGB texel and
// a plain RGB pixel give the same result. For example 0xF82010 gives 31, 8 and 2, packed as
// 0xF902.
uint32_t rgb565of(uint32_t rgb)
{
    return (rgb >> 19 & 0x1F) << 11 | (rgb >> 10 & 0x3F) << 5 | (rgb >> 3 & 0x1F);
}

// The decoded texels of a record's texture.
std::vector<uint32_t> texels(const zo_tlowdrivertexture *r, GXTexFmt format)
{
    // Textures are square, so the one size in the record serves as both width and height. The
    // caller names the format, which has to match the record's kind or the texels decode as noise.
    std::vector<uint32_t> out(size_t(r->size) * r->size);
    sdk_gx_decodetexture(r->data, uint32_t(r->size), uint32_t(r->size), format, out.data());
    return out;
}

// The progress callback is a plain function without a context argument, so it reports through
// these variables. The counter has to be zeroed before each upload, while the other two hold what
// the last call saw.
int32_t progresssteps = 0;
bool keyboardduringupload = false;
void *heapduringupload = nullptr;
void countprogress(const char *message)
{
    EXPECT_STREQ("Uploading textures...", message);
    progresssteps++;
    // Sampled inside the callback because both conditions hold only while the upload runs. After
    // it returns, the test can check just that the keyboard has gone.
    keyboardduringupload = zo_keyboard_isinstalled() != 0;
    heapduringupload = zo_lowmem_getprimaryheap();
}

} // namespace

// Starts a pass with several clip windows and frame buffer heights, then spoils the depth and
// colour state and checks that the stop call puts it back.
TEST_F(Render3DTest, PassSetUpFollowsTheClipWindow)
{
    // Widths and heights are inclusive, so 10 to 329 is 320 wide. In the third row the scissor top
    // is 20 * 480 / 528 = 18 and its height 200 * 480 / 528 = 181, both rounded down.
    const struct {
        int32_t xmin, xmax, ymin, ymax, efbheight;
        uint32_t scissor[4];
    } cases[] = {
        {0, 639, 0, 527, 528, {0, 0, 640, 528}},
        {10, 329, 20, 219, 528, {10, 20, 320, 200}},
        // y scaled by EFB height / screen height in integers, x not
        {10, 329, 20, 219, 480, {10, 18, 320, 181}},
        {0, 639, 0, 527, 480, {0, 0, 640, 480}},
    };
    for (const auto &c : cases) {
        zo_eng3d_setclipping(c.xmin, c.xmax, c.ymin, c.ymax, 32767);
        state().rendermodeobj.efbheight = uint16_t(c.efbheight);
        // The three cached values are set to something other than -1, so the checks below pass
        // only if the start call really resets them.
        state().rendermode = 5;
        state().material = 77;
        state().cache3 = 3;
        EXPECT_EQ(0, zo_lowdriver_render3dstart());
        const sdk_gxpipeline &p = pipeline();
        EXPECT_EQ(-1, state().rendermode);
        EXPECT_EQ(-1, state().material);
        EXPECT_EQ(-1, state().cache3);
        for (int k = 0; k < 4; k++)
            EXPECT_EQ(c.scissor[k], p.scissor[k]) << "scissor " << k << " ymin " << c.ymin;
        // The viewport keeps the unscaled clip window even where the scissor is scaled. The third
        // row expects a viewport top of 20 and height of 200 beside a scissor of 18 and 181.
        EXPECT_FLOAT_EQ(float(c.xmin), p.viewport[0]);
        EXPECT_FLOAT_EQ(float(c.ymin), p.viewport[1]);
        EXPECT_FLOAT_EQ(float(c.xmax - c.xmin + 1), p.viewport[2]);
        EXPECT_FLOAT_EQ(float(c.ymax - c.ymin + 1), p.viewport[3]);
        EXPECT_FLOAT_EQ(0.0f, p.viewport[4]);
        EXPECT_FLOAT_EQ(1.0f, p.viewport[5]);
        EXPECT_EQ(GX_CULL_NONE, p.cull);
        EXPECT_EQ(GX_PERSPECTIVE, p.projectiontype);
        EXPECT_EQ(1, p.ztest);
        EXPECT_EQ(1, p.zupdate);
        EXPECT_EQ(1, p.zbefore);
        EXPECT_EQ(GX_LEQUAL, p.zfunction);
        EXPECT_EQ(1, p.numtevstages);
        EXPECT_EQ(1, p.numtexgens);
        EXPECT_EQ(1, p.numchans);
        EXPECT_EQ(0u, p.currentmtx);
    }
    // The height belongs to driver state shared with the rest of the test, so the full 528 lines
    // are put back after the last case.
    state().rendermodeobj.efbheight = 528;

    // stop: depth back on with update, compare before texturing, colour update on
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    // These settings are the reverse of what the stop call must leave behind, so a setting it
    // failed to touch would show up below.
    GXSetZCompLoc(GX_FALSE);
    GXSetColorUpdate(GX_FALSE);
    EXPECT_EQ(1, zo_lowdriver_render3dstop());
    EXPECT_EQ(1, pipeline().ztest);
    EXPECT_EQ(1, pipeline().zupdate);
    EXPECT_EQ(GX_LEQUAL, pipeline().zfunction);
    EXPECT_EQ(1, pipeline().zbefore);
    EXPECT_EQ(1, pipeline().colourupdate);
}

// Walks the modes 1 to 25 and compares the pipeline with a table. Modes 7 to 11 expect the same
// state as 2 to 6, since flat and gouraud faces differ in their vertex colours and not in the
// pipeline.
TEST_F(Render3DTest, EveryRenderModeSetsItsRowOfPipelineState)
{
    zo_tmaterial3d *m = addmaterial(hw3d::picture16("t", 8, [](int, int) { return 0xF800u; }),
                                    ZO_MATERIAL3D_NOCOMPRESSION);
    upload();
    const auto NONE = GX_BM_NONE, BLEND = GX_BM_BLEND, SUB = GX_BM_SUBTRACT;
    const struct {
        int32_t mode;
        GXBlendMode blend;
        GXBlendFactor source, destination; // checked for the blend type only
        uint8_t zupdate;
        GXTevMode tev;
        // Marks the two modes, 17 and 24, that cut texels by an alpha test at 128 instead of
        // blending them. They still write depth, as the opaque modes do.
        bool binary;
    } cases[] = {
        {1, NONE, GX_BL_ONE, GX_BL_ZERO, 1, GX_PASSCLR, false},
        {2, NONE, GX_BL_ONE, GX_BL_ZERO, 1, GX_PASSCLR, false},
        {3, BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, 0, GX_PASSCLR, false},
        {4, BLEND, GX_BL_ONE, GX_BL_ONE, 0, GX_PASSCLR, false},
        {5, SUB, GX_BL_ONE, GX_BL_ONE, 0, GX_PASSCLR, false},
        {6, BLEND, GX_BL_DSTCLR, GX_BL_SRCCLR, 0, GX_PASSCLR, false},
        {7, NONE, GX_BL_ONE, GX_BL_ZERO, 1, GX_PASSCLR, false},
        {8, BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, 0, GX_PASSCLR, false},
        {9, BLEND, GX_BL_ONE, GX_BL_ONE, 0, GX_PASSCLR, false},
        {10, SUB, GX_BL_ONE, GX_BL_ONE, 0, GX_PASSCLR, false},
        {11, BLEND, GX_BL_DSTCLR, GX_BL_SRCCLR, 0, GX_PASSCLR, false},
        {12, NONE, GX_BL_ONE, GX_BL_ZERO, 1, GX_MODULATE, false},
        {13, BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, 0, GX_MODULATE, false},
        {14, BLEND, GX_BL_ONE, GX_BL_ONE, 0, GX_MODULATE, false},
        {15, SUB, GX_BL_ONE, GX_BL_ONE, 0, GX_MODULATE, false},
        {16, BLEND, GX_BL_DSTCLR, GX_BL_SRCCLR, 0, GX_MODULATE, false},
        {17, NONE, GX_BL_ONE, GX_BL_ZERO, 1, GX_MODULATE, true},
        {18, BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, 0, GX_MODULATE, false},
        {19, NONE, GX_BL_ONE, GX_BL_ZERO, 1, GX_MODULATE, false},
        {20, BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, 0, GX_MODULATE, false},
        {21, BLEND, GX_BL_ONE, GX_BL_ONE, 0, GX_MODULATE, false},
        {22, SUB, GX_BL_ONE, GX_BL_ONE, 0, GX_MODULATE, false},
        {23, BLEND, GX_BL_DSTCLR, GX_BL_SRCCLR, 0, GX_MODULATE, false},
        {24, NONE, GX_BL_ONE, GX_BL_ZERO, 1, GX_MODULATE, true},
        {25, BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, 0, GX_MODULATE, false},
    };
    for (const auto &c : cases) {
        // A fresh start empties the state cache, so each mode has to send its whole row and cannot
        // inherit a setting from the row before.
        zo_lowdriver_render3dstart();
        zo_lowdriver_render3dshader(m, 99, c.mode, 0);
        const sdk_gxpipeline &p = pipeline();
        EXPECT_EQ(c.mode, state().rendermode);
        EXPECT_EQ(99, state().alpha);
        EXPECT_EQ(c.blend, p.blend) << "mode " << c.mode;
        // The factors matter to the hardware only with GX_BM_BLEND. The ones listed for the other
        // types are fillers and are not compared.
        if (c.blend == GX_BM_BLEND) {
            EXPECT_EQ(c.source, p.blendsource) << "mode " << c.mode;
            EXPECT_EQ(c.destination, p.blenddestination) << "mode " << c.mode;
        }
        EXPECT_EQ(1, p.ztest);
        EXPECT_EQ(GX_LEQUAL, p.zfunction);
        EXPECT_EQ(c.zupdate, p.zupdate) << "mode " << c.mode;
        EXPECT_EQ(c.tev, p.tevmode) << "mode " << c.mode;
        EXPECT_EQ(c.binary ? GX_GEQUAL : GX_ALWAYS, p.alphacomp[0]) << "mode " << c.mode;
        EXPECT_EQ(c.binary ? 128 : 0, p.alpharef[0]) << "mode " << c.mode;
        // With GX_AOP_AND and a second comparison that passes everything, the first comparison
        // alone decides whether a pixel survives.
        EXPECT_EQ(GX_AOP_AND, p.alphaop);
        EXPECT_EQ(GX_ALWAYS, p.alphacomp[1]);
        // Binary modes compare depth after texturing. If depth were handled first, a texel thrown
        // away by the alpha test would already have written its depth and would hide what is drawn
        // behind the hole later.
        EXPECT_EQ(c.binary ? 0 : 1, p.zbefore) << "mode " << c.mode;
    }
}

// Counts GX calls to show that the mode and the material are cached separately: repeating both
// sends no state, and changing one sends only that one.
TEST_F(Render3DTest, RepeatedModeOrMaterialSendsNothing)
{
    zo_tmaterial3d *a = addmaterial(hw3d::picture16("a", 8, [](int, int) { return 0xF800u; }),
                                    ZO_MATERIAL3D_NOCOMPRESSION);
    zo_tmaterial3d *b = addmaterial(hw3d::picture16("b", 8, [](int, int) { return 0x07E0u; }),
                                    ZO_MATERIAL3D_NOCOMPRESSION);
    upload();
    a = &materials[0], b = &materials[1];
    zo_lowdriver_render3dstart();
    const auto calls = [] { return sdk_gx_trace()->calls; };

    face(a, 12, 255, {{10, 10}, {60, 10}, {60, 60}}, 300, {{255, 255, 255}});
    EXPECT_EQ(record(a)->data, pipeline().texture);
    // The baseline is taken after the first face, which had to send both the mode and the texture
    // because the start call had emptied the cache.
    const uint32_t before = calls();
    // Same mode and material, but another place and alpha. The alpha is kept in driver state and
    // travels with the vertices, so a new value needs no pipeline call.
    face(a, 12, 128, {{70, 10}, {120, 10}, {120, 60}}, 300, {{255, 255, 255}});
    EXPECT_EQ(before, calls()) << "the second face changed state: " << sdk_gx_trace()->last;
    EXPECT_EQ(128, state().alpha);

    zo_lowdriver_render3dshader(b, 255, 12, 0);
    EXPECT_EQ(before + 1, calls()) << "only the texture changes";
    EXPECT_EQ(record(b)->data, pipeline().texture);

    // mode 0 records itself only; modes above 25 change nothing
    zo_lowdriver_render3dshader(b, 255, 0, 0);
    EXPECT_EQ(0, state().rendermode);
    EXPECT_EQ(before + 1, calls());
    // 26 is the first value past the table and 200 is far beyond it. Both have to leave the
    // recorded mode at the 0 set just before.
    zo_lowdriver_render3dshader(b, 255, 26, 0);
    zo_lowdriver_render3dshader(b, 255, 200, 0);
    EXPECT_EQ(0, state().rendermode);
    EXPECT_EQ(before + 1, calls());
    // nothing reaches the FIFO in mode 0
    EXPECT_TRUE(recorded([&] {
                    face(b, 0, 255, {{1, 1}, {5, 1}, {5, 5}}, 300, {{1, 1, 1}});
                }).empty());
}

// Records one triangle with the wireframe flag on to inspect its vertices, then draws it again to
// inspect the pixels.
TEST_F(Render3DTest, WireframeDrawsClosedOutlinesWithoutTextures)
{
    zo_tmaterial3d *m = addmaterial(hw3d::picture16("t", 8, [](int, int) { return 0xF800u; }),
                                    ZO_MATERIAL3D_NOCOMPRESSION);
    upload();
    m = &materials[0];
    // The flag sits in the global engine object, so it is cleared again at the end of the test.
    ptr_teng3d->flags |= ZO_ENG3D_WIREFRAME;
    zo_lowdriver_render3dstart();
    const auto prims = recorded([&] {
        face(m, 12, 77, {{100, 100}, {300, 100}, {200, 300}}, 264,
             {{10.9f, 20, 30}, {40, 50, 60}, {70, 80, 90}}, {{256, 512}, {0, 0}, {128, 0}});
    });
    EXPECT_EQ(1, state().rendermode) << "every mode is wire";
    EXPECT_EQ(nullptr, pipeline().texture) << "no texture in wireframe";
    ASSERT_EQ(1u, prims.size());
    // The low three bits of a GX draw command select the vertex format, so they are masked off to
    // leave the primitive type.
    EXPECT_EQ(GX_LINESTRIP, prims[0].command & 0xF8);
    ASSERT_EQ(4u, prims[0].vertices.size()) << "an outline of 3 is a strip of 4";
    const listvertex &first = prims[0].vertices[0], &last = prims[0].vertices[3];
    for (int k = 0; k < 3; k++)
        EXPECT_FLOAT_EQ(first.pos[k], last.pos[k]);
    // The red value 10.9 becomes 10, so the fraction is dropped and not rounded.
    EXPECT_EQ(10, first.colour[0]) << "colours truncated to bytes";
    EXPECT_EQ(77, first.colour[3]) << "the immediate alpha";
    EXPECT_EQ(0, memcmp(first.colour, last.colour, 4));
    // Texture coordinates come in with 256 meaning one full repeat, so 256 and 512 arrive as 1.0
    // and 2.0.
    EXPECT_FLOAT_EQ(1.0f, first.tex[0]);
    EXPECT_FLOAT_EQ(2.0f, first.tex[1]);
    // The closing vertex repeats the position and colour of the first but not its texture
    // coordinates, which are zero here. No texture is bound in wireframe, so this does not show.
    EXPECT_FLOAT_EQ(0.0f, last.tex[0]);
    EXPECT_FLOAT_EQ(0.0f, last.tex[1]);

    // drawn: the outline's pixels, and no fill inside
    face(m, 12, 255, {{100, 100}, {300, 100}, {200, 300}}, 264, {{255, 255, 255}});
    // The point (200, 100) lies on the top edge between the first two corners, while (200, 180) is
    // well inside the triangle and must stay black.
    EXPECT_EQ(0xFFFFFFu, peek(200, 100));
    EXPECT_EQ(0u, peek(200, 180)) << "inside the outline";
    ptr_teng3d->flags &= ~ZO_ENG3D_WIREFRAME;
}

// Unlike the wireframe outline, a filled face sends each vertex once: four corners give a fan of
// four, with no closing vertex.
TEST_F(Render3DTest, ImmediateFacesAreFansOfTheirVertices)
{
    zo_lowdriver_render3dstart();
    const auto prims = recorded([&] {
        face(nullptr, 7, 200, {{10, 10}, {50, 10}, {50, 50}, {10, 50}}, 300,
             {{255.99f, 0.5f, 128}, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}},
             {{0, 0}, {256, 0}, {256, 256}, {0, 256}});
    });
    ASSERT_EQ(1u, prims.size());
    EXPECT_EQ(GX_TRIANGLEFAN, prims[0].command & 0xF8);
    ASSERT_EQ(4u, prims[0].vertices.size());
    // Traces the first colour: 255.99 is cut to 255, 0.5 to 0, 128 stays, and the face alpha of
    // 200 becomes the fourth byte.
    const uint8_t c0[4] = {255, 0, 128, 200};
    EXPECT_EQ(0, memcmp(c0, prims[0].vertices[0].colour, 4));
    EXPECT_FLOAT_EQ(1.0f, prims[0].vertices[2].tex[0]);
    EXPECT_FLOAT_EQ(1.0f, prims[0].vertices[2].tex[1]);
    EXPECT_FLOAT_EQ(300.0f, prims[0].vertices[0].pos[2]);

    // drawn flat at the right place through the projection
    face(nullptr, 2, 255, {{100, 100}, {200, 100}, {200, 200}, {100, 200}}, 500, {{0, 255, 0}});
    EXPECT_EQ(0x00FF00u, peek(150, 150));
    // One pixel inside the corner must be filled, while the two probes below sit two pixels
    // outside the left and bottom edges. That gap leaves room for the edge rule of the rasteriser.
    EXPECT_EQ(0x00FF00u, peek(101, 101));
    EXPECT_EQ(0u, peek(98, 150));
    EXPECT_EQ(0u, peek(150, 202));
}

TEST_F(Render3DTest, UploadSizeFollowsTheTextureLimit)
{
    // The result is the smallest of the picture side, the option and the hardware limit of 1024,
    // so 2048 with a limit of 2048 gives 1024. Limits of 1 and 0 give no texture at all.
    const struct {
        int32_t side;
        const char *option;
        int32_t expected;
    } cases[] = {
        {2048, "2048", 1024}, {2048, "256", 256}, {2048, "1", 0}, {64, "1024", 64}, {64, "0", 0},
    };
    for (const auto &c : cases) {
        setoption("render_texturelimit", c.option);
        addmaterial(hw3d::picture16("big", c.side, [](int x, int y) { return uint32_t(x ^ y); }),
                    ZO_MATERIAL3D_NOCOMPRESSION);
        upload();
        zo_tlowdrivertexture *r = record(&materials[0]);
        // Even a material left without a texture gets a record, with size 0 and no data, so code
        // that follows the handle has to check the size.
        ASSERT_NE(nullptr, r) << "every material gets its record";
        EXPECT_EQ(c.expected, r->size) << c.side << " with limit " << c.option;
        if (c.expected) {
            EXPECT_EQ(10, r->kind) << "no alpha, no compression permission: RGB565";
        }
        EXPECT_EQ(c.expected != 0, r->data != nullptr);
        EXPECT_EQ(state().textures, r);
        EXPECT_EQ(1, state().nbmaterial);
        // Unloading drops the handles and the record list but leaves the materials, which are
        // freed separately so that the next case starts with a count of one again.
        unload();
        EXPECT_EQ(nullptr, zo_material3d_gethandle3d(&materials[0]));
        EXPECT_EQ(nullptr, state().textures);
        freematerials();
    }
}

// Uploads one material for each of the four formats and decodes the tiled data back, comparing it
// as exactly as each format allows.
TEST_F(Render3DTest, EachKindUploadsInItsHardwareFormat)
{
    auto argb = [](int x, int y) {
        return uint32_t(((x * 31 + y * 17) & 255) << 24 | (x * 16) << 16 | (y * 16) << 8 |
                        ((x ^ y) * 16));
    };
    // With x and y up to 15 the fields reach 30, 60 and 30, so each fits its 5 or 6 bits and
    // nothing spills into the next channel.
    auto rgb565 = [](int x, int y) { return uint32_t((x * 2) << 11 | (y * 4) << 5 | (x + y)); };
    addmaterial(hw3d::picture16("c565", 16, rgb565), ZO_MATERIAL3D_NOCOMPRESSION);
    addmaterial(hw3d::picture16("cdxt", 16, rgb565), 0);
    addmaterial(hw3d::picture32("c32", 16, argb), ZO_MATERIAL3D_NOCOMPRESSION);
    addmaterial(hw3d::picture32("c4444", 16, argb), ZO_MATERIAL3D_DYNAMIC);
    // the direct decode of the engine's own colour blocks of the same picture
    zo_tbitmap *blocks = zo_material3d_generatetexture(&materials[1], nullptr, 1, 16);
    ASSERT_NE(nullptr, blocks);
    zo_tbitmap *direct = zo_bitmap_create("direct", 16, 16, 24);
    ASSERT_EQ(0, zo_bitmap_convertfromzotc(direct, blocks->picture, 0));
    // The reference blocks have to be generated before this call, because the upload shrinks the
    // material's own picture from 16 to 8 a side.
    upload();

    const struct {
        int index, kind;
        GXTexFmt format;
    } kinds[] = {
        {0, 10, GX_TF_RGB565}, {1, 1, GX_TF_CMPR}, {2, 9, GX_TF_RGBA8}, {3, 11, GX_TF_RGB5A3}};
    for (const auto &k : kinds) {
        zo_tlowdrivertexture *r = record(&materials[k.index]);
        ASSERT_NE(nullptr, r);
        EXPECT_EQ(k.kind, r->kind);
        ASSERT_EQ(16, r->size);
        EXPECT_EQ(0u, uintptr_t(r->data) & 31) << "32-byte aligned";
        const std::vector<uint32_t> t = texels(r, k.format);
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++) {
                const uint32_t got = t[size_t(y) * 16 + x];
                const uint32_t r8 = got >> 16 & 255, g8 = got >> 8 & 255, b8 = got & 255;
                const uint32_t a8 = got >> 24;
                switch (k.kind) {
                case 10: {
                    // An exact match is possible here: widening a 5- or 6-bit channel to 8 bits
                    // keeps its original bits on top, so shifting down gives them back.
                    const uint32_t v = rgb565(x, y);
                    ASSERT_EQ(v, (r8 >> 3) << 11 | (g8 >> 2) << 5 | b8 >> 3) << x << "," << y;
                    break;
                }
                case 1: {
                    int32_t a, rr, gg, bb;
                    zo_bitmap_getpixel(direct, x, y, &a, &rr, &gg, &bb);
                    // the two decoders round the interpolated colours apart by
                    // at most one step of the 5- or 6-bit endpoints
                    ASSERT_NEAR(rr, int32_t(r8), 8) << x << "," << y;
                    ASSERT_NEAR(gg, int32_t(g8), 4) << x << "," << y;
                    ASSERT_NEAR(bb, int32_t(b8), 8) << x << "," << y;
                    break;
                }
                case 9:
                    // RGBA8 stores all four channels in full, so the texel must equal the source
                    // with no tolerance.
                    ASSERT_EQ(argb(x, y), got) << x << "," << y;
                    break;
                // A translucent RGB5A3 texel holds 3 bits of alpha and 4 of each colour, so only
                // those top bits are compared. An alpha of 0xB4 is checked as 5, and a red of 0x90
                // as 9.
                case 11: {
                    const uint32_t v = argb(x, y);
                    ASSERT_EQ((v >> 24) >> 5, a8 >> 5) << x << "," << y;
                    ASSERT_EQ((v >> 20 & 15), r8 >> 4) << x << "," << y;
                    ASSERT_EQ((v >> 12 & 15), g8 >> 4) << x << "," << y;
                    ASSERT_EQ((v >> 4 & 15), b8 >> 4) << x << "," << y;
                    break;
                }
                }
            }
        // flag 0x10 of the hardware install: the material's own picture shrinks
        EXPECT_EQ(8, zo_bitmap_getsizex(materials[k.index].bitmap));
    }
    EXPECT_EQ(16, zo_lowdriver_render3dgettexturesize(&materials[3])) << "dynamic";
    EXPECT_EQ(0, zo_lowdriver_render3dgettexturesize(&materials[0])) << "not dynamic";
    // Both reference bitmaps belong to the test and not to the material, so they are released
    // here.
    zo_bitmap_free(blocks);
    zo_bitmap_free(direct);
}

// With the memory cache on, the second upload tiles the cache's own pictures in
// place: the texels are those of the first upload, and the cache keeps its
// pictures untouched and alive through both uploads and unloads.
TEST_F(Render3DTest, UploadTilesTheMemoryCachePicturesInPlace)
{
    auto rgb565 = [](int x, int y) { return uint32_t((x * 2) << 11 | (y * 4) << 5 | (x + y)); };
    auto argb = [](int x, int y) {
        return uint32_t((x * 16) << 24 | (y * 16) << 16 | ((x ^ y) * 16) << 8 | (x + y));
    };
    zo_material3d_setcachedtexturememory(1);
    addmaterial(hw3d::picture16("m565", 16, rgb565), ZO_MATERIAL3D_NOCOMPRESSION);
    addmaterial(hw3d::picture32("m4444", 16, argb), ZO_MATERIAL3D_DYNAMIC);
    const struct {
        // The two kinds are different numberings: the first is the driver's, found in its record,
        // and the second is the engine's, used to look the picture up in the cache.
        int index, kind, enginekind;
        GXTexFmt format;
    } kinds[] = {{0, 10, ZO_MATERIAL3D_KIND565SWAP, GX_TF_RGB565},
                 {1, 11, ZO_MATERIAL3D_KIND4444SWAP, GX_TF_RGB5A3}};

    upload(); // fills the cache
    std::vector<uint32_t> first[2];
    for (const auto &k : kinds) {
        zo_tlowdrivertexture *r = record(&materials[k.index]);
        ASSERT_NE(nullptr, r);
        ASSERT_EQ(k.kind, r->kind);
        ASSERT_EQ(16, r->size);
        // The texels are copied out now, because the unload below takes the records away before
        // the second upload makes new ones.
        first[k.index] = texels(r, k.format);
    }
    unload();

    std::vector<uint8_t> kept[2];
    for (const auto &k : kinds) {
        zo_tbitmap *p = zo_material3d_peekcachedtexture(&materials[k.index], k.enginekind, 16);
        ASSERT_NE(nullptr, p) << "the first upload left the texture in the cache";
        // A copy of the bytes is kept, not the pointer, so that tiling which wrote into the cached
        // picture would be noticed at the end.
        kept[k.index].assign(p->picture, p->picture + p->size);
    }
    upload(); // lends the cached pictures
    for (const auto &k : kinds) {
        zo_tlowdrivertexture *r = record(&materials[k.index]);
        ASSERT_NE(nullptr, r);
        ASSERT_EQ(16, r->size);
        EXPECT_EQ(first[k.index], texels(r, k.format)) << "kind " << k.kind;
    }
    // Comparing the two uploads only shows that they agree, so the 565 texels are also checked
    // against the formula that made the picture.
    const std::vector<uint32_t> &t565 = first[0];
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) {
            const uint32_t got = t565[size_t(y) * 16 + x];
            ASSERT_EQ(rgb565(x, y),
                      (got >> 19 & 0x1F) << 11 | (got >> 10 & 0x3F) << 5 | (got >> 3 & 0x1F))
                << x << "," << y;
        }
    unload();
    for (const auto &k : kinds) {
        zo_tbitmap *p = zo_material3d_peekcachedtexture(&materials[k.index], k.enginekind, 16);
        ASSERT_NE(nullptr, p) << "the cache still holds its picture";
        EXPECT_EQ(kept[k.index], std::vector<uint8_t>(p->picture, p->picture + p->size));
    }
    EXPECT_EQ(nullptr, zo_material3d_peekcachedtexture(&materials[0], ZO_MATERIAL3D_KIND565SWAP, 8))
        << "a side the cache does not hold";
    // The cache setting is global engine state, so it is switched off for whatever runs next, and
    // the last check confirms that lookups then return nothing.
    zo_material3d_setcachedtexturememory(0);
    EXPECT_EQ(nullptr,
              zo_material3d_peekcachedtexture(&materials[0], ZO_MATERIAL3D_KIND565SWAP, 16))
        << "nothing lent with the memory cache off";
}

TEST_F(Render3DTest, UploadShowsAtMostTenProgressSteps)
{
    // Up to ten materials give one step each and larger counts are held to ten, so 12 and 30 both
    // expect 10.
    const struct {
        int32_t count, steps;
    } cases[] = {{30, 10}, {3, 3}, {12, 10}, {1, 1}};
    zo_sys_setprogressbar(nullptr, 0, countprogress);
    for (const auto &c : cases) {
        for (int32_t i = 0; i < c.count; i++)
            addmaterial(hw3d::picture16("p", 8, [](int, int) { return 1u; }),
                        ZO_MATERIAL3D_NOCOMPRESSION);
        // Zeroed after the materials are added, so only callbacks from this upload are counted.
        progresssteps = 0;
        upload();
        EXPECT_EQ(c.steps, progresssteps) << c.count << " materials";
        EXPECT_TRUE(keyboardduringupload) << "the engine keyboard is there for the upload";
        EXPECT_EQ(state().mem2heap, heapduringupload) << "the MEM2 engine heap is primary";
        EXPECT_FALSE(zo_keyboard_isinstalled()) << "and gone again";
        unload();
        freematerials();
    }
    // Takes the callback out again, since it would otherwise stay registered and go on counting
    // during later uploads.
    zo_sys_setprogressbar(nullptr, 0, nullptr);
}

TEST_F(Render3DTest, CaptureSamplesTheFrameInFixedPointSteps)
{
    // Red and green repeat every 256 pixels, so the blue channel carries the higher bits of x and
    // y. They are shifted up by at least 3 to survive the cut to 5 bits, which keeps a sample
    // taken 256 pixels off from looking right.
    for (int y = 0; y < hw3d::H; y++)
        for (int x = 0; x < hw3d::W; x++)
            GXPokeARGB(uint16_t(x), uint16_t(y),
                       0xFF000000u | uint32_t(x & 255) << 16 | uint32_t(y & 255) << 8 |
                           uint32_t((x >> 8) << 5 | (y >> 8) << 3));
    std::vector<uint8_t> out(320 * 264 * 2);
    zo_lowdriver_render3dscreencapture(out.data(), 320, 264);
    for (int y = 0; y < 264; y++)
        for (int x = 0; x < 320; x++) {
            // The capture writes 16-bit pixels low byte first, so they are put together from bytes
            // here. At 320 x 264 each step is exactly two frame pixels both ways.
            const uint32_t v =
                out[(size_t(y) * 320 + x) * 2] | uint32_t(out[(size_t(y) * 320 + x) * 2 + 1]) << 8;
            ASSERT_EQ(rgb565of(peek(2 * x, 2 * y)), v) << x << "," << y;
        }
    // a smaller capture of the same frame steps by 640 / 100 in 16.16
    std::vector<uint8_t> small(100 * 3 * 2);
    zo_lowdriver_render3dscreencapture(small.data(), 100, 3);
    const uint32_t v = small[2 * (200 + 99)] | uint32_t(small[2 * (200 + 99) + 1]) << 8;
    EXPECT_EQ(rgb565of(peek(int(99 * (640 * 65536LL / 100) >> 16), 352)), v);
}

TEST_F(Render3DTest, DynamicTexturesTakeNewPixelsAndTheScreen)
{
    addmaterial(hw3d::picture16("dyn", 16, [](int, int) { return 0u; }), ZO_MATERIAL3D_DYNAMIC);
    addmaterial(hw3d::picture32("dyna", 16, [](int, int) { return 0x80FFFFFFu; }),
                ZO_MATERIAL3D_DYNAMIC);
    addmaterial(hw3d::picture16("fixed", 16, [](int, int) { return 0u; }),
                ZO_MATERIAL3D_NOCOMPRESSION);
    // The three materials cover a dynamic texture without alpha, a dynamic one with alpha, and a
    // fixed one that has to refuse updates.
    upload();
    zo_tmaterial3d *dyn = &materials[0], *dyna = &materials[1], *fixed = &materials[2];
    ASSERT_EQ(10, record(dyn)->kind);
    ASSERT_EQ(11, record(dyna)->kind);

    // 8 x 8 pixels, low byte first, sampled nearest to the 16-texel side
    std::vector<uint8_t> pixels(8 * 8 * 2);
    for (int i = 0; i < 64; i++) {
        // The largest value is 63 * 1021 + 7 = 64330, so nothing wraps and all 64 pixels differ. A
        // texel taken from the wrong pixel therefore cannot match by chance.
        const uint32_t v = uint32_t(i * 1021 + 7) & 0xFFFF;
        pixels[2 * i] = uint8_t(v), pixels[2 * i + 1] = uint8_t(v >> 8);
    }
    // Pretends that this texture is the one currently loaded. Unless the update clears that entry,
    // the next face with the same material would skip loading the new texels.
    state().material = reinterpret_cast<intptr_t>(dyn);
    EXPECT_EQ(1, zo_lowdriver_render3dupdatematerial(dyn, pixels.data(), 8, 8));
    EXPECT_EQ(-1, state().material) << "the next shader loads the texture again";
    std::vector<uint32_t> t = texels(record(dyn), GX_TF_RGB565);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) {
            const uint32_t got = t[size_t(y) * 16 + x];
            // Each source pixel covers 2 x 2 texels: texel (5, 3) reads pixel (2, 1), which is
            // index 10 and holds 10217.
            const uint32_t v = (uint32_t((y / 2) * 8 + x / 2) * 1021 + 7) & 0xFFFF;
            ASSERT_EQ(v, (got >> 19 & 31) << 11 | (got >> 10 & 63) << 5 | (got >> 3 & 31))
                << x << "," << y;
        }
    // The same bytes are now read as ARGB4444, because this texture has alpha.
    EXPECT_EQ(1, zo_lowdriver_render3dupdatematerial(dyna, pixels.data(), 8, 8));
    t = texels(record(dyna), GX_TF_RGB5A3);
    const uint32_t v0 = 7; // ARGB4444 0x0007
    EXPECT_EQ(0u, t[0] >> 29);
    EXPECT_EQ(v0 & 15, (t[0] & 255) >> 4);
    EXPECT_EQ(0, zo_lowdriver_render3dupdatematerial(fixed, pixels.data(), 8, 8));

    // render to texture: the whole screen into the 16 x 16 texture, no clear
    for (int y = 0; y < hw3d::H; y++)
        for (int x = 0; x < hw3d::W; x++)
            GXPokeARGB(uint16_t(x), uint16_t(y),
                       0xFF000000u | uint32_t(x / 40) << 20 | uint32_t(y / 33) << 12);
    // The frame was filled with blocks of 40 x 33 pixels, which is 640 / 16 by 528 / 16, so each
    // texel falls in a block of its own. The block numbers sit in the high four bits of red and
    // green and survive the 565 format.
    EXPECT_EQ(1, zo_lowdriver_render3dscreentomaterial(dyn));
    t = texels(record(dyn), GX_TF_RGB565);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++)
            ASSERT_EQ(rgb565of(peek(x * 40, y * 33)), rgb565of(t[size_t(y) * 16 + x]))
                << x << "," << y;
    // The last pixel belongs to block 15 both ways, hence 0xF0 in red and green. A copy that
    // cleared the frame would have wiped it.
    EXPECT_EQ(0xFF000000u | 0xF0u << 16 | 0xF0u << 8, 0xFF000000u | peek(639, 527))
        << "the frame is not cleared";
    EXPECT_EQ(0, zo_lowdriver_render3dscreentomaterial(fixed));
}

// Golden frames: each family of render modes as tiles over a gouraud background,
// the textured ones with a picture whose alpha is half clear (binary modes cut it).
TEST_F(Render3DTest, RenderModeFamiliesMatchTheirGoldenFrames)
{
    addmaterial(hw3d::picture32("tiles", 16,
                                [](int x, int y) {
                                    // Squares of 4 x 4 texels alternate between alpha 255 and 64,
                                    // on either side of the binary threshold of 128. Even scaled
                                    // by the face alpha of 160 the opaque squares stay above it.
                                    const uint32_t a = ((x / 4 + y / 4) & 1) ? 0xFF : 0x40;
                                    return a << 24 | uint32_t(x * 16) << 16 |
                                           uint32_t(255 - y * 16) << 8 | 0x80;
                                }),
                ZO_MATERIAL3D_NOCOMPRESSION);
    upload();
    zo_tmaterial3d *m = &materials[0];
    const struct {
        const char *name;
        std::vector<int32_t> modes;
    } families[] = {
        {"hw3d_wire.png", {1}},
        {"hw3d_flat.png", {2, 3, 4, 5, 6}},
        {"hw3d_gour.png", {7, 8, 9, 10, 11}},
        {"hw3d_map.png", {12, 13, 14, 15, 16, 17, 18}},
        {"hw3d_gourmap.png", {19, 20, 21, 22, 23, 24, 25}},
    };
    for (const auto &f : families) {
        // Starting the pass again for each family empties the state cache, so an image does not
        // depend on the family drawn before it.
        zo_lowdriver_render3dstart();
        // The background covers the whole screen at depth 1000, behind the tiles at 400. The tiles
        // pass the depth test, and the blending modes have varied colours to mix with.
        face(nullptr, 7, 255, {{0, 0}, {640, 0}, {640, 528}, {0, 528}}, 1000,
             {{200, 40, 40}, {40, 200, 40}, {40, 40, 200}, {160, 160, 160}});
        for (size_t i = 0; i < f.modes.size(); i++) {
            // Tiles are 76 wide and start 88 apart, leaving gaps of 12. The seventh, the most in a
            // family, runs from 548 to 624 and still fits the 640 pixels.
            const float x0 = 20.0f + float(i) * 88.0f, x1 = x0 + 76.0f;
            // The texture coordinates run to 512 and 2048, so the picture repeats twice across and
            // eight times down, which brings texture wrapping into the golden frames as well.
            face(m, f.modes[i], 160, {{x0, 60}, {x1, 60}, {x1, 460}, {x0, 460}}, 400,
                 {{250, 250, 250}, {250, 120, 20}, {20, 120, 250}, {128, 128, 128}},
                 {{0, 0}, {512, 0}, {512, 2048}, {0, 2048}});
        }
        zo_lowdriver_render3dstop();
        expectgolden(f.name);
    }
}
