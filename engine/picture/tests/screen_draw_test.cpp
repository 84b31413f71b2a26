// Drawing into the screen: pixels, boxes and lines with clipping and blend modes, and
// the block and zoomed blits of pictures of every depth.
#include <cmath>

#include "engine/picture/tests/screen_fixture.h"

namespace
{

// Calls the drawing functions on the fixture's screen and reads the 16-bit pixels back with raw
// and rgb, against values worked out by hand. Colours go in as alpha, red, green, blue, then the
// mode and the four factors in the same order. The tests expect 0 wherever they have not drawn, so
// each one relies on starting from a black screen. Pictures are built in memory, filled byte by
// byte, drawn, and released at the end of the test.
TEST_F(ScreenTest, DrawPixelClipsAndDrawsUnknownModesAsCopy)
{
    // One step outside the row on either side. Pixels (0, 0) and (639, 0) must stay black, so an
    // outside point is dropped and not moved to the nearest edge.
    zo_screen_drawpixel(-1, 0, 255, 255, 0, 0, 0, 256, 256, 256, 256);
    zo_screen_drawpixel(640, 0, 255, 255, 0, 0, 0, 256, 256, 256, 256);
    EXPECT_EQ(raw(0, 0), 0);
    EXPECT_EQ(raw(639, 0), 0);
    // 300 becomes 255 and -4 becomes 0 before packing, which gives 0xF81F.
    zo_screen_drawpixel(5, 5, 255, 300, -4, 255, 12, 256, 256, 256, 256);
    EXPECT_EQ(raw(5, 5), pack(255, 0, 255)) << "mode 12 copies, colours clamped";
}

TEST_F(ScreenTest, BlendModesOnOnePixel)
{
    // a is the alpha, f is passed as all four factors, dest is the pixel before the call and src
    // the colour drawn.
    struct Case {
        int32_t mode, a, f;
        int32_t dest[3], src[3], expect[3];
    };
    // destination and source channels are multiples of 8 (of 4 for green) so they survive packing
    const Case cases[] = {
        {1, 255, 128, {0, 0, 0}, {200, 100, 40}, {100, 50, 20}},
        {2, 255, 256, {200, 200, 200}, {80, 20, 8}, {255, 220, 208}},
        {4, 255, 256, {200, 200, 200}, {80, 220, 8}, {120, 0, 192}},
        {5, 255, 128, {200, 200, 200}, {80, 40, 16}, {160, 180, 192}},
        {6, 127, 256, {8, 8, 8}, {200, 200, 200}, {8, 8, 8}},
        {6, 128, 256, {8, 8, 8}, {200, 200, 200}, {200, 200, 200}},
        {8, 255, 256, {8, 8, 8}, {200, 100, 40}, {200, 100, 40}},
        {8, 0, 256, {8, 8, 8}, {200, 100, 40}, {8, 8, 8}},
        {8, 128, 255, {0, 0, 0}, {160, 80, 240}, {80, 40, 120}}, // 255 acts as 256: F = 128
    };
    // Mode 1 gives 200 x 128 >> 8 = 100, mode 2 stops at 255 for 200 + 80, and mode 4 stops at 0
    // for 200 - 220. In mode 8 full alpha must weigh 256: with 255, 8 + (255 x 192 >> 8) is 199,
    // which packs one step below 200.
    for (const Case &c : cases) {
        // The rows share one pixel, so the destination is set again each time; otherwise the
        // adding and subtracting modes would build on the row before.
        setraw(1, 1, pack(c.dest[0], c.dest[1], c.dest[2]));
        zo_screen_drawpixel(1, 1, c.a, c.src[0], c.src[1], c.src[2], c.mode, c.f, c.f, c.f, c.f);
        EXPECT_EQ(raw(1, 1), pack(c.expect[0], c.expect[1], c.expect[2])) << "mode " << c.mode;
    }
}

TEST_F(ScreenTest, BoxSwapsNegativeSizesAndClips)
{
    // The box runs from 10 - 5 to 10 with the end left out, so it fills 5 to 9 both ways.
    zo_screen_drawbox(10, 10, -5, -5, 255, 255, 255, 255, 0, 256, 256, 256, 256);
    EXPECT_EQ(raw(5, 5), 0xFFFF);
    EXPECT_EQ(raw(9, 9), 0xFFFF);
    EXPECT_EQ(raw(10, 9), 0);
    EXPECT_EQ(raw(4, 5), 0);
    // Only 10 columns and 8 rows of this box are on the screen; its last visible pixel is the
    // screen's corner.
    zo_screen_drawbox(630, 520, 50, 50, 255, 0, 255, 0, 0, 256, 256, 256, 256);
    EXPECT_EQ(raw(639, 527), pack(0, 255, 0));
    zo_screen_drawbox(0, 100, 10, 10, 127, 255, 0, 0, 6, 256, 256, 256, 256);
    EXPECT_EQ(raw(0, 100), 0) << "mode 6 with alpha 127 draws nothing";
    // Same place with alpha 128, the lowest that passes the threshold. The mode 6 box left it
    // black, so the red can only come from this call.
    zo_screen_drawbox(0, 100, 10, 10, 128, 255, 0, 0, 7, 256, 256, 256, 256);
    EXPECT_EQ(raw(0, 100), pack(255, 0, 0));
}

TEST_F(ScreenTest, LineHasNPlusOnePointsAndBlendsRepeatedPixels)
{
    // Ten steps give eleven points, yet only pixels 0 to 9 are filled: pixel 0 takes two of the
    // points and the end pixel 10 none.
    zo_screen_drawline(0, 0, 10, 0, 255, 255, 255, 255, 0, 256, 256, 256, 256);
    for (int32_t x = 0; x < 10; x++)
        EXPECT_EQ(raw(x, 0), 0xFFFF) << x;
    EXPECT_EQ(raw(10, 0), 0);
    // Adding makes the repeat visible, which a copy hides: pixel 0 gets 8 + 8 = 16, the others 8.
    zo_screen_drawline(0, 2, 10, 2, 255, 8, 8, 8, 2, 256, 256, 256, 256);
    EXPECT_EQ(rgb(0, 2), (std::vector<int32_t>{16, 16, 16})) << "pixel 0 is reached twice";
    EXPECT_EQ(rgb(5, 2), (std::vector<int32_t>{8, 8, 8}));
    EXPECT_EQ(raw(10, 2), 0);
    // clipped at the screen's edges: no write outside the buffer
    zo_screen_drawline(-100, -50, 1000, 900, 255, 255, 255, 255, 8, 256, 256, 256, 256);
    // No pixel is checked for a NaN end; the call just has to return.
    zo_screen_drawline(0, 0, NAN, 5, 255, 255, 255, 255, 0, 256, 256, 256, 256);
    // Alpha 127 is below the threshold of mode 7. The long clipped line crosses row 300 near x =
    // 305, so it does not disturb the pixel checked here.
    zo_screen_drawline(0, 300, 5, 300, 127, 255, 255, 255, 7, 256, 256, 256, 256);
    EXPECT_EQ(raw(0, 300), 0);
}

TEST_F(ScreenTest, BlockBlitClipsSourceAndScreenTogether)
{
    // Creation clears the pixels, so green and blue stay 0. The red values are multiples of 8 and
    // start at 8, so they survive packing and even column 0 differs from black.
    zo_tbitmap *p = zo_bitmap_create("p", 8, 4, 24);
    for (int32_t x = 0; x < 8; x++)
        p->picture[x * 3] = (uint8_t)(x * 16 + 8); // red grows along row 0
    // Source columns -3 to -1 do not exist. Screen columns 100 to 102 are skipped, not closed up,
    // and column 0 keeps its place at 103.
    zo_screen_drawbitmapblock(100, 10, -3, 0, 8, 1, p, 0, 256, 256, 256, 256);
    EXPECT_EQ(raw(102, 10), 0);
    EXPECT_EQ(rgb(103, 10)[0], 8) << "column 0 at x + 3";
    // Screen columns -3 to 4 stand for source columns 1 to 8. The screen cuts the first three and
    // the source the last, leaving 0 to 3 with source columns 4 to 7.
    zo_screen_drawbitmapblock(-3, 20, 1, 0, 8, 1, p, 0, 256, 256, 256, 256);
    EXPECT_EQ(rgb(0, 20)[0], 4 * 16 + 8) << "column srcx + 3 at screen column 0";
    EXPECT_EQ(raw(4, 20), 0) << "the source ends at column 7";
    zo_bitmap_free(p);
}

TEST_F(ScreenTest, BlitAlphaRulesByDepth)
{
    zo_tbitmap *p24 = zo_bitmap_create("p", 1, 1, 24);
    p24->picture[0] = 200, p24->picture[1] = 100, p24->picture[2] = 40;
    zo_screen_drawbitmap(0, 0, p24, 7, 256, 256, 256, 256);
    EXPECT_EQ(raw(0, 0), pack(200, 100, 40)) << "24 bits: every pixel is opaque";
    // The grey background would show through if the blend were less than full.
    setraw(1, 0, pack(8, 8, 8));
    zo_screen_drawbitmap(1, 0, p24, 8, 256, 256, 256, 256);
    EXPECT_EQ(raw(1, 0), pack(200, 100, 40)) << "24 bits: F = fa";

    zo_tbitmap *p32 = zo_bitmap_create("p", 1, 1, 32);
    // The bytes of a 32-bit pixel are alpha, red, green, blue.
    p32->picture[0] = 255, p32->picture[1] = 160, p32->picture[2] = 80, p32->picture[3] = 240;
    zo_screen_drawbitmap(2, 0, p32, 8, 128, 256, 256, 256);
    // F = 255 x 128 >> 8 = 127: 0 + 127 x 160 >> 8 = 79 -> packed 72
    EXPECT_EQ(rgb(2, 0)[0], 72);

    zo_tbitmap *p8 = zo_bitmap_create("p", 2, 1, 8);
    p8->picture[0] = 0xE0, p8->picture[1] = 0x18;
    // Alpha 200 makes entry 0xE0 visible; 0x18 keeps the default palette's alpha 0 and its pure
    // green.
    zo_bitmap_setpalette(p8, 0xE0, 200, 255, 0, 0);
    zo_screen_drawbitmap(3, 0, p8, 7, 256, 256, 256, 256);
    EXPECT_EQ(raw(3, 0), pack(248, 0, 0));
    EXPECT_EQ(raw(4, 0), 0) << "entry 0x18 has alpha 0";
    zo_screen_drawbitmap(5, 0, p8, 0, 256, 256, 256, 256);
    EXPECT_EQ(raw(6, 0), pack(0, 255, 0)) << "copy stores the 16-bit palette copy";

    zo_bitmap_crunch(p24, 5);
    // Without a picture that is really packed, the later check for state 0 would prove nothing.
    ASSERT_NE(zo_bitmap_getcrunch(p24), 0);
    zo_screen_drawbitmap(7, 0, p24, 0, 256, 256, 256, 256);
    EXPECT_EQ(zo_bitmap_getcrunch(p24), 0) << "drawing leaves the picture raw";
    EXPECT_EQ(raw(7, 0), pack(200, 100, 40));
    zo_bitmap_free(p24);
    zo_bitmap_free(p32);
    zo_bitmap_free(p8);
}

TEST_F(ScreenTest, ZoomUsesTruncatedStepsAndClipsToThePicture)
{
    zo_tbitmap *p = zo_bitmap_create("p", 100, 1, 24);
    // Red rises one 5-bit step per column and repeats after 32; the constant blue keeps every
    // drawn pixel different from black.
    for (int32_t x = 0; x < 100; x++)
        p->picture[x * 3] = (uint8_t)((x % 32) * 8), p->picture[x * 3 + 2] = 248;
    // The step is (100 << 12) / 300 = 1365, cut from 1365.33, so source column 1 appears at screen
    // column 4, not 3.
    zo_screen_drawbitmapzoom(0, 0, 300, 1, 0, 0, 100, 1, p, 0, 256, 256, 256, 256);
    EXPECT_EQ(rgb(3, 0), (std::vector<int32_t>{0, 0, 248}))
        << "sx = 1365: column 3 still shows source column 0";
    EXPECT_EQ(rgb(4, 0), (std::vector<int32_t>{8, 0, 248})) << "4 x 1365 >> 12 = 1";
    // 50 source columns past the edge shorten the screen width by 150
    zo_screen_drawbitmapzoom(0, 5, 300, 1, 50, 0, 100, 1, p, 0, 256, 256, 256, 256);
    EXPECT_NE(raw(149, 5), 0);
    EXPECT_EQ(raw(150, 5), 0);
    // These two only exercise the clipping, first at the left edge, then at the right and bottom
    // edges together.
    zo_screen_drawbitmapzoom(-20, 7, 300, 1, 0, 0, 100, 1, p, 0, 256, 256, 256, 256);
    zo_screen_drawbitmapzoom(600, 7, 300, 600, 0, 0, 100, 1, p, 0, 256, 256, 256, 256);
    zo_bitmap_free(p);
}

} // namespace
