// Lines and boxes: storage state, write mask, depths, and coordinates that are
// degenerate, huge or not numbers.
#include "engine/picture/tests/bitmap_fixture.h"

#include "engine/picture/zo_bitmapdraw.h"

#include <cmath>
#include <limits>

class BitmapDrawTest : public BitmapTest
{
};

namespace
{

// Pixels of the 32-bit picture that differ from zero, as "x,y" texts.
std::vector<std::string> drawn(zo_tbitmap *p)
{
    std::vector<std::string> at;
    for (int32_t y = 0; y < p->sizey; y++)
        for (int32_t x = 0; x < p->sizex; x++)
            if (zo_bitmap_getrawpixel(p, x, y) != 0)
                at.push_back(std::to_string(x) + "," + std::to_string(y));
    return at;
}

} // namespace

TEST_F(BitmapDrawTest, LineOfOnePointAndTheUnreachedEnd)
{
    struct {
        float x1, y1, x2, y2;
        std::vector<std::string> at;
    } cases[] = {
        {2, 2, 2, 2, {"2,2"}},
        {0, 0, 1, 0, {"0,0"}},                      // two points on pixel 0, pixel 1 never
        {0, 4, 0, 0, {"0,0", "0,1", "0,2", "0,3"}}, // swapped: runs down from (0, 0)
        {1.9f, 0.9f, 1.9f, 0.9f, {"1,0"}},          // truncated toward zero
        {-0.5f, 0, -0.5f, 3, {}},                   // both x below 0
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2);
        zo_tbitmap *p = make(5, 5, 32, {});
        zo_bitmap_drawline(p, c.x1, c.y1, c.x2, c.y2, 255, 255, 255, 255, ZO_BITMAP_COPY, 256, 256,
                           256, 256);
        EXPECT_EQ(drawn(p), c.at);
        zo_bitmap_free(p);
    }
}

TEST_F(BitmapDrawTest, LinesWithHugeOrNonNumberCoordinates)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct {
        float x1, y1, x2, y2;
        std::vector<std::string> at;
    } cases[] = {
        // clipped from far away to the picture's row: pixels 0..6, the end never
        {-1e30f, 2, 1e30f, 2, {"0,2", "1,2", "2,2", "3,2", "4,2", "5,2", "6,2"}},
        {-inf, 2, inf, 2, {}},
        {nan, 0, 3, 3, {}},
        {0, 0, 3, nan, {}},
        {0, -inf, 0, 3, {}},
        {3e38f, -3e38f, -3e38f, 3e38f, {}}, // the clipping overflows to no number
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2);
        zo_tbitmap *p = make(8, 5, 32, {});
        zo_bitmap_drawline(p, c.x1, c.y1, c.x2, c.y2, 255, 255, 255, 255, ZO_BITMAP_COPY, 256, 256,
                           256, 256);
        EXPECT_EQ(drawn(p), c.at);
        zo_bitmap_free(p);
    }
}

TEST_F(BitmapDrawTest, BoxesWithExtremeSizesStayInside)
{
    const int32_t big = std::numeric_limits<int32_t>::max(),
                  low = std::numeric_limits<int32_t>::min();
    struct {
        int32_t x, y, w, h;
        int32_t count; // pixels drawn into the 6 x 4 picture
    } cases[] = {
        {0, 0, big, big, 24},     {low, low, big, big, 0}, {-1, -1, big, 2, 6},
        {big, big, low, low, 24}, {5, 3, low, low, 15},    {2, 1, 0, 3, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << " x " << c.h);
        zo_tbitmap *p = make(6, 4, 32, {});
        zo_bitmap_drawbox(p, c.x, c.y, c.w, c.h, 1, 1, 1, 1, ZO_BITMAP_COPY, 256, 256, 256, 256);
        EXPECT_EQ((int32_t)drawn(p).size(), c.count);
        zo_bitmap_free(p);
    }
}

TEST_F(BitmapDrawTest, LinesAndBoxesLeaveAPackedPictureRawEvenWhenTheyMiss)
{
    for (int32_t which = 0; which < 2; which++) {
        zo_tbitmap *p = gradient(9, 7, 24);
        bytes before = pixels(p);
        ASSERT_EQ(zo_bitmap_crunch(p, 3), 0);
        ASSERT_EQ(p->crunch, 3);
        if (which == 0)
            zo_bitmap_drawline(p, -5, -5, -1, -1, 9, 9, 9, 9, ZO_BITMAP_COPY, 256, 256, 256, 256);
        else
            zo_bitmap_drawbox(p, 20, 0, 3, 3, 9, 9, 9, 9, ZO_BITMAP_COPY, 256, 256, 256, 256);
        EXPECT_EQ(p->crunch, 0);
        EXPECT_EQ(pixels(p), before);
        zo_bitmap_free(p);
    }
}

TEST_F(BitmapDrawTest, LinesAndBoxesIgnoreTheChannelWriteMask)
{
    zo_bitmap_setglobalflag(5);
    zo_tbitmap *p = make(2, 1, 32, {10, 20, 30, 40, 10, 20, 30, 40});
    zo_bitmap_drawbox(p, 0, 0, 1, 1, 200, 100, 50, 25, ZO_BITMAP_COPY, 256, 256, 256, 256);
    zo_bitmap_drawline(p, 1, 0, 1, 0, 200, 100, 50, 25, ZO_BITMAP_COPY, 256, 256, 256, 256);
    EXPECT_EQ(pixels(p), bytes({200, 100, 50, 25, 200, 100, 50, 25}));
    zo_bitmap_free(p);
}

TEST_F(BitmapDrawTest, SixteenAndEightBitTargets)
{
    // 16 bits: every channel of the expansion (255, 248, 252, 248) plus (8, 4, 8) is
    // limited at 255 before packing; over black, the colour's top bits alone
    zo_tbitmap *p = make(2, 1, 16, {0xFF, 0xFF, 0x00, 0x00});
    zo_bitmap_drawbox(p, 0, 0, 2, 1, 0, 8, 4, 8, ZO_BITMAP_ADD, 256, 256, 256, 256);
    EXPECT_EQ(pixels(p), bytes({0xFF, 0xFF, 0x21, 0x08}));
    zo_bitmap_free(p);

    // 8 bits: the old colour is the palette entry, the index written the nearest
    // entry, the lowest of equal ones; pixel 0 is hit twice (160, then 220 -> 218),
    // the end pixel 3 never
    p = make(4, 1, 8, {7, 7, 7, 7});
    zo_bitmap_setpalette(p, 7, 0, 100, 0, 0);
    zo_bitmap_setpalette(p, 40, 0, 160, 0, 0);
    zo_bitmap_setpalette(p, 41, 0, 160, 0, 0);
    zo_bitmap_drawline(p, 0, 0, 3, 0, 0, 60, 0, 0, ZO_BITMAP_ADD, 256, 256, 256, 256);
    EXPECT_EQ(pixels(p), bytes({192, 40, 40, 7}));
    zo_bitmap_free(p);
}

TEST_F(BitmapDrawTest, NullPicturesAndUnknownDepthsDrawNothing)
{
    zo_bitmap_drawline(nullptr, 0, 0, 5, 5, 1, 1, 1, 1, ZO_BITMAP_COPY, 256, 256, 256, 256);
    zo_bitmap_drawbox(nullptr, 0, 0, 5, 5, 1, 1, 1, 1, ZO_BITMAP_COPY, 256, 256, 256, 256);
    zo_tbitmap *p = make(4, 4, 32, {});
    p->bitpixel = 12; // a record no loader makes
    zo_bitmap_drawbox(p, 0, 0, 4, 4, 1, 1, 1, 1, ZO_BITMAP_COPY, 256, 256, 256, 256);
    zo_bitmap_drawline(p, 0, 0, 3, 3, 1, 1, 1, 1, ZO_BITMAP_COPY, 256, 256, 256, 256);
    p->bitpixel = 32;
    EXPECT_TRUE(drawn(p).empty());
    zo_bitmap_free(p);
}
