// Blits: source depths, paletted targets, a picture blitted into itself, storage
// states, invalid and extreme arguments, and the brush line's stamp count.
#include "engine/picture/tests/bitmap_fixture.h"

#include "engine/picture/zo_bitmapdraw.h"

#include <limits>
#include <set>

class BitmapBlitTest : public BitmapTest
{
};

TEST_F(BitmapBlitTest, BlitIntoPalettedTargetTakesTheLowestEntryOfAColour)
{
    // the same palette on both sides, holding one colour at 5 and at 9
    zo_tbitmap *src = make(3, 1, 8, {9, 5, 200});
    zo_tbitmap *dst = make(3, 1, 8, {0, 0, 0});
    for (zo_tbitmap *p : {src, dst}) {
        zo_bitmap_setpalette(p, 5, 255, 10, 20, 30);
        zo_bitmap_setpalette(p, 9, 255, 10, 20, 30);
    }
    zo_bitmap_drawbitmap(dst, 0, 0, src, ZO_BITMAP_COPY, 255, 255, 255, 255);
    EXPECT_EQ(pixels(dst), bytes({5, 5, 200}));
    zo_bitmap_free(dst);
    zo_bitmap_free(src);
}

TEST_F(BitmapBlitTest, BlitReadsEachSourceDepthAsItsColour)
{
    // one pixel of colour (a, 200, 100, 48) at every source depth, copied in mode 6:
    // 16- and 24-bit sources read with alpha 255, an 8-bit one with its entry's
    struct {
        int32_t depth;
        bytes pixel;
        bytes drawn; // the 32-bit target pixel afterwards
    } cases[] = {
        {16, {0x26, 0xCB}, {255, 200, 100, 48}}, // 5-6-5 of the colour
        {24, {200, 100, 48}, {255, 200, 100, 48}},
        {32, {128, 200, 100, 48}, {128, 200, 100, 48}},
        {32, {127, 200, 100, 48}, {1, 2, 3, 4}}, // below 128: skipped
        {8, {3}, {255, 200, 100, 48}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << " bits");
        zo_tbitmap *src = make(1, 1, c.depth, c.pixel);
        zo_bitmap_setpalette(src, 3, 255, 200, 100, 48);
        zo_tbitmap *dst = make(1, 1, 32, {1, 2, 3, 4});
        zo_bitmap_drawbitmapblock(dst, 0, 0, 0, 0, 1, 1, src, ZO_BITMAP_COPYOPAQUE, 255, 255, 255,
                                  255);
        EXPECT_EQ(pixels(dst), c.drawn);
        zo_bitmap_free(dst);
        zo_bitmap_free(src);
    }
}

TEST_F(BitmapBlitTest, BlockBlitAlphaBlendOfAnOpaqueSourceStopsShortOfIt)
{
    // weight 255, not 256: 120 + ((255 x 120) >> 8) = 239
    zo_tbitmap *src = make(1, 1, 24, {240, 240, 240});
    zo_tbitmap *dst = make(1, 1, 24, {120, 120, 120});
    zo_bitmap_drawbitmap(dst, 0, 0, src, ZO_BITMAP_ALPHA, 256, 256, 256, 256);
    EXPECT_EQ(pixels(dst), bytes({239, 239, 239}));
    zo_bitmap_free(dst);
    zo_bitmap_free(src);
}

TEST_F(BitmapBlitTest, BlitOfAPictureIntoItselfReadsWhatItWrote)
{
    // rows left to right: each target pixel's source was written one step before
    zo_tbitmap *p = make(4, 1, 32, {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4});
    zo_bitmap_drawbitmapblock(p, 1, 0, 0, 0, 4, 1, p, ZO_BITMAP_COPY, 255, 255, 255, 255);
    EXPECT_EQ(pixels(p), bytes({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    // and to the left each source pixel is read before it is overwritten
    zo_tbitmap *q = make(4, 1, 32, {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4});
    zo_bitmap_drawbitmapblock(q, 0, 0, 1, 0, 4, 1, q, ZO_BITMAP_COPY, 255, 255, 255, 255);
    EXPECT_EQ(pixels(q), bytes({2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4}));
    zo_bitmap_free(q);
    zo_bitmap_free(p);
}

TEST_F(BitmapBlitTest, BlitsUnpackBothPicturesBeforeClipping)
{
    zo_tbitmap *src = gradient(5, 4, 32);
    zo_tbitmap *dst = gradient(6, 6, 16);
    const bytes before = pixels(dst);
    for (int32_t which = 0; which < 2; which++) {
        ASSERT_EQ(zo_bitmap_crunch(src, 3), 0);
        ASSERT_EQ(zo_bitmap_crunch(dst, 5), 0);
        if (which == 0)
            zo_bitmap_drawbitmapblock(dst, 100, 0, 0, 0, 5, 4, src, ZO_BITMAP_COPY, 255, 255, 255,
                                      255);
        else
            zo_bitmap_drawbitmapzoom(dst, 0, 100, 5, 4, 0, 0, 5, 4, src, ZO_BITMAP_COPY, 255, 255,
                                     255, 255);
        EXPECT_EQ(src->crunch, 0);
        EXPECT_EQ(dst->crunch, 0);
        EXPECT_EQ(pixels(dst), before);
    }
    zo_bitmap_free(dst);
    zo_bitmap_free(src);
}

TEST_F(BitmapBlitTest, BlitsRefuseMissingPicturesAndEmptyZooms)
{
    zo_tbitmap *src = gradient(4, 4, 32);
    zo_tbitmap *dst = make(4, 4, 32, {});
    zo_bitmap_drawbitmap(nullptr, 0, 0, src, ZO_BITMAP_COPY, 255, 255, 255, 255);
    zo_bitmap_drawbitmap(dst, 0, 0, nullptr, ZO_BITMAP_COPY, 255, 255, 255, 255);
    zo_bitmap_drawbitmapblock(dst, 0, 0, 0, 0, 4, 4, nullptr, ZO_BITMAP_COPY, 255, 255, 255, 255);
    zo_bitmap_drawbitmapzoom(nullptr, 0, 0, 4, 4, 0, 0, 4, 4, src, 0, 255, 255, 255, 255);
    zo_bitmap_drawbitmapzoom(dst, 0, 0, 4, 4, 0, 0, 4, 4, nullptr, 0, 255, 255, 255, 255);
    zo_bitmap_drawbitmapline(dst, 0, 0, 3, 3, nullptr, 0, 255, 255, 255, 255);
    zo_bitmap_drawbitmapline(nullptr, 0, 0, 3, 3, src, 0, 255, 255, 255, 255);
    const int32_t sizes[][4] = {
        {0, 4, 4, 4}, {4, 0, 4, 4}, {4, 4, 0, 4}, {4, 4, 4, -1}, {-4, 4, 4, 4}};
    for (const auto &s : sizes)
        zo_bitmap_drawbitmapzoom(dst, 0, 0, s[0], s[1], 0, 0, s[2], s[3], src, ZO_BITMAP_COPY, 255,
                                 255, 255, 255);
    EXPECT_EQ(pixels(dst), bytes(64, 0));
    zo_bitmap_free(dst);
    zo_bitmap_free(src);
}

// Whatever the arguments, a blit writes only inside the target and only colours of
// the source (here a single colour over zero).
TEST_F(BitmapBlitTest, BlitsWithExtremeArgumentsStayInsideBothPictures)
{
    const int32_t big = std::numeric_limits<int32_t>::max();
    const int32_t low = std::numeric_limits<int32_t>::min();
    const int32_t values[] = {low, low + 1, -1000000, -5, -1, 0, 1, 3, 7, 1000000, big - 1, big};
    zo_tbitmap *src = make(5, 4, 32, bytes(5 * 4 * 4, 0x5A));
    int32_t runs = 0;
    for (int32_t a : values)
        for (int32_t b : values) {
            zo_tbitmap *dst = make(7, 6, 32, {});
            zo_bitmap_drawbitmapblock(dst, a, b, b, a, a, b, src, ZO_BITMAP_COPY, 255, 255, 255,
                                      255);
            zo_bitmap_drawbitmapblock(dst, b, 1, a, 2, 6, b, src, ZO_BITMAP_COPY, 255, 255, 255,
                                      255);
            zo_bitmap_drawbitmapzoom(dst, a, b, b, a, a, b, b, a, src, ZO_BITMAP_COPY, 255, 255,
                                     255, 255);
            zo_bitmap_drawbitmapzoom(dst, a, 1, 9, b, 2, a, b, 3, src, ZO_BITMAP_COPY, 255, 255,
                                     255, 255);
            zo_bitmap_drawbitmapzoom(dst, 2, b, a, 5, b, 1, 4, a, src, ZO_BITMAP_COPY, 255, 255,
                                     255, 255);
            std::set<uint8_t> seen(dst->picture, dst->picture + dst->size);
            seen.erase(0);
            seen.erase(0x5A);
            EXPECT_TRUE(seen.empty()) << a << ", " << b;
            zo_bitmap_free(dst);
            runs++;
        }
    EXPECT_EQ(runs, 144);
    zo_bitmap_free(src);
}

TEST_F(BitmapBlitTest, ZoomClippedAtBothEndsKeepsTheTargetsEnd)
{
    // clipped at the target's right edge to 2 columns; the source's left edge then moves
    // the start right by 4 while the end stays: nothing is left to draw
    zo_tbitmap *src = make(4, 3, 32, bytes(4 * 3 * 4, 0x77));
    zo_tbitmap *dst = make(8, 3, 32, {});
    zo_bitmap_drawbitmapzoom(dst, 6, 0, 8, 3, -2, 0, 4, 3, src, ZO_BITMAP_COPY, 255, 255, 255, 255);
    EXPECT_EQ(pixels(dst), bytes(8 * 3 * 4, 0));
    // the same with rows: clipped at the bottom, then cut at the source's top edge
    zo_bitmap_drawbitmapzoom(dst, 0, 2, 4, 6, 0, -2, 4, 3, src, ZO_BITMAP_COPY, 255, 255, 255, 255);
    EXPECT_EQ(pixels(dst), bytes(8 * 3 * 4, 0));
    zo_bitmap_free(dst);
    zo_bitmap_free(src);
}

TEST_F(BitmapBlitTest, ZoomDownSamplesByTruncatedSteps)
{
    // 8 source columns to 3: sx = 10922, columns 0, 2 and 5
    zo_tbitmap *src = make(8, 1, 8, {0, 1, 2, 3, 4, 5, 6, 7});
    zo_tbitmap *dst = make(3, 1, 8, {});
    zo_bitmap_drawbitmapzoom(dst, 0, 0, 3, 1, 0, 0, 8, 1, src, ZO_BITMAP_COPY, 255, 255, 255, 255);
    EXPECT_EQ(pixels(dst), bytes({0, 2, 5}));
    zo_bitmap_free(dst);
    zo_bitmap_free(src);
}

TEST_F(BitmapBlitTest, BrushLineStampsAQuarterOfTheBrushApart)
{
    // a line of length 100: 100 / ((m >> 2) + 1) + 1 stamps, m the brush's smaller size;
    // in mode 2 with 1 on every channel each stamp adds its pixel count to the sum
    struct {
        int32_t sizex, sizey, stamps;
    } cases[] = {{8, 12, 34}, {2, 2, 101}, {12, 8, 34}, {1, 1, 101}, {16, 16, 21}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.sizex << " x " << c.sizey);
        zo_tbitmap *brush = make(c.sizex, c.sizey, 32, bytes((size_t)c.sizex * c.sizey * 4, 1));
        zo_tbitmap *dst = make(140, 40, 32, {});
        zo_bitmap_drawbitmapline(dst, 20, 20, 120, 20, brush, ZO_BITMAP_ADD, 256, 256, 256, 256);
        int64_t sum = 0;
        for (int32_t i = 0; i < dst->size; i += 4)
            sum += dst->picture[i + 1];
        EXPECT_EQ(sum, (int64_t)c.stamps * c.sizex * c.sizey);
        zo_bitmap_free(dst);
        zo_bitmap_free(brush);
    }
}

TEST_F(BitmapBlitTest, BrushLineThatMissesLeavesThePictureAlone)
{
    zo_tbitmap *brush = make(3, 3, 32, bytes(36, 9));
    zo_tbitmap *dst = gradient(6, 6, 24);
    const bytes before = pixels(dst);
    ASSERT_EQ(zo_bitmap_crunch(dst, 3), 0);
    zo_bitmap_drawbitmapline(dst, -4, 0, -1, 5, brush, ZO_BITMAP_COPY, 255, 255, 255, 255);
    EXPECT_EQ(dst->crunch, 3) << "the line itself does not unpack the target";
    ASSERT_EQ(zo_bitmap_crunch(dst, 0), 0);
    EXPECT_EQ(pixels(dst), before);
    zo_bitmap_free(dst);
    zo_bitmap_free(brush);
}
