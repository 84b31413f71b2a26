// Blend modes and single-pixel drawing: factor normalisation, the modes' table on a
// 32-bit pixel, the write mask, clamping, and the other target depths.
#include "bitmap_fixture.h"

namespace
{

using V = std::vector<int32_t>;

TEST_F(BitmapTest, FactorsAreNormalised)
{
    struct {
        int32_t in, want;
    } cases[] = {{-4, 0},    {0, 0},     {1, 1},     {192, 192},  {193, 194},
                 {200, 201}, {255, 256}, {256, 256}, {1000, 256}, {INT32_MIN, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(zo_bitmap_normalizefactor(c.in), c.want) << c.in;
    // the blend factor of the alpha modes gains 1 above 192
    EXPECT_EQ(zo_bitmap_getblendfactor(255, 256), 256);
    EXPECT_EQ(zo_bitmap_getblendfactor(200, 128), 100);
    EXPECT_EQ(zo_bitmap_getblendfactor(193, 256), 194);
    EXPECT_EQ(zo_bitmap_getblendfactor(192, 256), 192);
    EXPECT_EQ(zo_bitmap_getblendfactor(0, 256), 0);
}

struct BlendCase {
    int32_t mode;
    V want; // alpha, red, green, blue after drawing
};

// Colour (200, 50, 150, 250) with factors (128, 200, 255, 64) drawn over the 32-bit
// pixel (100, 100, 100, 100). Normalised factors (128, 201, 256, 64) scale the colour
// to (100, 39, 150, 62); the alpha modes' factor is 200 x 128 >> 8 = 100.
const BlendCase kBlend[] = {
    {0, {200, 50, 150, 250}},  // copy
    {1, {100, 39, 150, 62}},   // scaled, alpha scaled like the colour
    {2, {255, 150, 250, 255}}, // add, at most 255
    {3, {200, 139, 250, 162}}, // add scaled
    {4, {0, 50, 0, 0}},        // subtract, at least 0
    {5, {0, 61, 0, 38}},       // subtract scaled
    {6, {200, 50, 150, 250}},  // copy, the colour is opaque enough
    {7, {100, 39, 150, 62}},   // scaled, likewise
    {8, {100, 80, 119, 158}},  // red 100 + ((100 x -50) >> 8) = 100 - 20: floored
    {9, {200, 76, 119, 85}},   // the scaled colour blended; alpha Da + F
    {12, {200, 50, 150, 250}}, // unknown modes copy
    {-1, {200, 50, 150, 250}},
};

TEST_F(BitmapTest, BlendModesOnAThirtyTwoBitPixel)
{
    for (const BlendCase &c : kBlend) {
        SCOPED_TRACE(c.mode);
        zo_tbitmap *p = make(2, 2, 32, {});
        zo_bitmap_setrawpixel(p, 1, 1, 0x64646464);
        zo_bitmap_drawpixel(p, 1, 1, 200, 50, 150, 250, c.mode, 128, 200, 255, 64);
        EXPECT_EQ(color(p, 1, 1), c.want);
        EXPECT_EQ(color(p, 0, 1), (V{0, 0, 0, 0})) << "only the one pixel changes";
        zo_bitmap_free(p);
    }
}

TEST_F(BitmapTest, BlendModesOfTheSharedPrimitive)
{
    const int32_t d[4] = {100, 100, 100, 100}, c[4] = {200, 50, 150, 250};
    const int32_t f[4] = {128, 201, 256, 64};
    for (const BlendCase &k : kBlend) {
        int32_t out[4] = {-1, -1, -1, -1};
        EXPECT_EQ(zo_bitmap_blendpixel(d, c, k.mode, f, out), 0) << k.mode;
        EXPECT_EQ(V(out, out + 4), k.want) << k.mode;
    }
    // the alpha blend reaches the colour at F = 256 and keeps the target at F = 0
    const int32_t full[4] = {255, 7, 8, 9}, none[4] = {0, 7, 8, 9};
    const int32_t ones[4] = {256, 256, 256, 256};
    int32_t out[4];
    zo_bitmap_blendpixel(d, full, ZO_BITMAP_ALPHA, ones, out);
    EXPECT_EQ(V(out, out + 4), (V{255, 7, 8, 9}));
    zo_bitmap_blendpixel(d, none, ZO_BITMAP_ALPHA, ones, out);
    EXPECT_EQ(V(out, out + 4), (V{0, 100, 100, 100}));
}

TEST_F(BitmapTest, OpaqueModesSkipPixelsBelowHalfAlpha)
{
    for (int32_t mode : {6, 7}) {
        for (int32_t a : {127, 128}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " alpha " << a);
            zo_tbitmap *p = make(1, 1, 32, {1, 2, 3, 4});
            zo_bitmap_drawpixel(p, 0, 0, a, 10, 20, 30, mode, 256, 256, 256, 256);
            V want = a < 128 ? V{1, 2, 3, 4} : V{a, 10, 20, 30};
            EXPECT_EQ(color(p, 0, 0), want);
            zo_bitmap_free(p);
        }
    }
}

TEST_F(BitmapTest, WriteMaskKeepsClearedChannels)
{
    struct {
        int32_t mask;
        V want;
    } cases[] = {
        {5, {200, 20, 50, 40}}, // alpha and green
        {15, {200, 100, 50, 25}},
        {0, {10, 20, 30, 40}},
        {8, {10, 20, 30, 25}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        zo_bitmap_setglobalflag(c.mask);
        zo_tbitmap *p = make(1, 1, 32, {10, 20, 30, 40});
        zo_bitmap_drawpixel(p, 0, 0, 200, 100, 50, 25, 0, 256, 256, 256, 256);
        EXPECT_EQ(color(p, 0, 0), c.want);
        zo_bitmap_free(p);
    }
    zo_bitmap_setglobalflag(15);
}

TEST_F(BitmapTest, DrawPixelClampsTheColour)
{
    zo_tbitmap *p = make(1, 1, 32, {});
    zo_bitmap_drawpixel(p, 0, 0, 999, 300, -20, 128, 0, 256, 256, 256, 256);
    EXPECT_EQ(color(p, 0, 0), (V{255, 255, 0, 128}));
    zo_bitmap_free(p);
}

TEST_F(BitmapTest, DrawPixelAtOtherDepths)
{
    struct {
        const char *what;
        int32_t bits;
        bytes before;
        V colour;
        int32_t mode;
        bytes after;
    } cases[] = {
        // the 5-6-5 value expands to (255, 248, 252, 248); adding saturates every channel
        {"16-bit add", 16, {0xFF, 0xFF}, {0, 8, 4, 8}, 2, {0xFF, 0xFF}},
        {"16-bit copy drops low bits", 16, {0, 0}, {9, 0x0F, 0xFF, 0x17}, 0, {0xE2, 0x0F}},
        // 24-bit targets read alpha 255 and store none
        {"24-bit alpha blend", 24, {0, 0, 0}, {128, 200, 100, 50}, 8, {100, 50, 25}},
        {"24-bit subtract", 24, {50, 60, 70}, {255, 10, 100, 0}, 4, {40, 0, 70}},
        // 8-bit targets store the nearest entry of the default palette (alpha 0)
        {"8-bit copy", 8, {0}, {0, 255, 0, 0}, 0, {0xE0}},
        {"8-bit add", 8, {0x18}, {0, 255, 0, 0}, 2, {0xF8}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        zo_tbitmap *p = make(1, 1, c.bits, c.before);
        zo_bitmap_drawpixel(p, 0, 0, c.colour[0], c.colour[1], c.colour[2], c.colour[3], c.mode,
                            256, 256, 256, 256);
        EXPECT_EQ(pixels(p), c.after);
        zo_bitmap_free(p);
    }
}

TEST_F(BitmapTest, EightBitTargetsSearchWithTheResultsAlpha)
{
    zo_tbitmap *p = make(1, 1, 8, {0});
    // two reds: entry 3 opaque, entry 9 clear
    zo_bitmap_setpalette(p, 3, 255, 255, 0, 0);
    zo_bitmap_setpalette(p, 9, 0, 255, 0, 0);
    zo_bitmap_drawpixel(p, 0, 0, 255, 255, 0, 0, 0, 256, 256, 256, 256);
    EXPECT_EQ(pixels(p), (bytes{3}));
    zo_bitmap_drawpixel(p, 0, 0, 0, 255, 0, 0, 0, 256, 256, 256, 256);
    EXPECT_EQ(pixels(p), (bytes{9}));
    zo_bitmap_free(p);
}

TEST_F(BitmapTest, DrawingOutsideChangesNothingAndKeepsThePicturePacked)
{
    zo_tbitmap *p = gradient(4, 3, 24);
    ASSERT_EQ(zo_bitmap_crunch(p, 5), 0);
    bytes packed = pixels(p);
    const int32_t outside[][2] = {{4, 0}, {0, -1}, {-1, 0}, {0, 3}, {INT32_MIN, INT32_MAX}};
    for (const auto &xy : outside)
        zo_bitmap_drawpixel(p, xy[0], xy[1], 255, 255, 255, 255, 0, 256, 256, 256, 256);
    EXPECT_EQ(zo_bitmap_getcrunch(p), 5);
    EXPECT_EQ(pixels(p), packed);
    // inside, the picture is unpacked and stays raw
    zo_bitmap_drawpixel(p, 3, 2, 255, 1, 2, 3, 0, 256, 256, 256, 256);
    EXPECT_EQ(zo_bitmap_getcrunch(p), 0);
    EXPECT_EQ(color(p, 3, 2), (V{255, 1, 2, 3}));
    zo_bitmap_free(p);
}

} // namespace
