// The paint program's filters driven by a scripted pointer: the per-pixel rules on a
// whole picture (one pixel clicked twice), a dragged region in either direction, the
// reference colour of "Replace color", the channel mask and the one undo step.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_bitmap.h"
#include "tests/support/zo_testinput.h"
#include "tests/support/zo_testwinbox.h"
#include "tools/desktop/tests/kolvane_support.h"
#include "tools/desktop/zo_kolvane.h"

namespace
{

using kolvanetest::Argb;

// Each test queues its whole pointer script first and runs the filter afterwards, so a filter
// finds its clicks waiting and returns without anyone at the mouse. The state record is shared by
// the whole program, which is why it is emptied both before and after a test.
class KolvaneFilterTest : public ::testing::Test
{
protected:
    zotest::WinboxRun run;

    void SetUp() override
    {
        ASSERT_TRUE(run.installed());
        // Zeroing frees nothing, so this relies on the previous test's TearDown having released
        // its pictures.
        std::memset(ptr_tkolvane, 0, sizeof *ptr_tkolvane);
        // Tests that set no flags of their own depend on this mask: a channel left out of it keeps
        // its old value, as the "alpha unchecked" row shows.
        ptr_tkolvane->flags = ZO_KOLVANE_CHANNELS;
        ptr_tkolvane->drawmode = ZO_BITMAP_COPY;
    }
    void TearDown() override { kolvanetest::clearstate(); }
    // A w x h 32-bit picture of one colour as the program's picture.
    static void fill(int32_t w, int32_t h, Argb c)
    {
        // Tests call this several times in a row, so the picture of the previous round, possibly
        // swapped in by an undo, has to go before its pointer is overwritten.
        zo_bitmap_free(ptr_tkolvane->bitmap);
        zo_tbitmap *p = zo_bitmap_create("filter", w, h, 32);
        for (int32_t y = 0; y < h; y++)
            for (int32_t x = 0; x < w; x++)
                set(p, x, y, c);
        ptr_tkolvane->bitmap = p;
    }
    static void set(zo_tbitmap *p, int32_t x, int32_t y, Argb c)
    {
        zo_bitmap_drawpixel(p, x, y, c.a, c.r, c.g, c.b, ZO_BITMAP_COPY, 255, 255, 255, 255);
    }
    // Reads through the record and not through a saved pointer, so after an undo it sees the
    // picture that was swapped in.
    static Argb at(int32_t x, int32_t y)
    {
        Argb c;
        zo_bitmap_getpixel(ptr_tkolvane->bitmap, x, y, &c.a, &c.r, &c.g, &c.b);
        return c;
    }
    // Left clicks at the screen points (the view at zoom 0 shows picture = screen), then
    // the right click that ends the filter.
    static void clicks(std::initializer_list<std::pair<int32_t, int32_t>> points)
    {
        for (const auto &p : points)
            zotest::inputClick(p.first, p.second);
        zotest::inputClick(0, 0, zotest::InputRight);
    }
};

} // namespace

TEST_F(KolvaneFilterTest, EachFilterChangesTheWholePictureByItsRule)
{
    struct Case {
        const char *name;
        void (*filter)();
        Argb before, after;
        int32_t flags;
    };
    // Red gives 147 because sqrt(255 * 255 / 3) is 147.2, where a plain mean would give 85. The
    // alpha row does take the mean: (10 + 20 + 31) / 3 = 20. Adding the brush caps 200 + 100 at
    // 255 and leaves alpha at 40.
    const Case cases[] = {
        {"monochrome red",
         &zo_kolvane_filtermonochrome,
         {255, 255, 0, 0},
         {255, 147, 147, 147},
         ZO_KOLVANE_CHANNELS},
        {"monochrome black",
         &zo_kolvane_filtermonochrome,
         {90, 0, 0, 0},
         {90, 0, 0, 0},
         ZO_KOLVANE_CHANNELS},
        {"rgb to alpha",
         &zo_kolvane_filterrgbtoalpha,
         {255, 10, 20, 31},
         {20, 10, 20, 31},
         ZO_KOLVANE_CHANNELS},
        {"rgb to alpha, alpha unchecked",
         &zo_kolvane_filterrgbtoalpha,
         {255, 10, 20, 31},
         {255, 10, 20, 31},
         ZO_KOLVANE_RED | ZO_KOLVANE_GREEN | ZO_KOLVANE_BLUE},
        {"alpha to rgb",
         &zo_kolvane_filteralphatorgb,
         {77, 10, 20, 31},
         {77, 77, 77, 77},
         ZO_KOLVANE_CHANNELS},
        {"add color capped",
         &zo_kolvane_filteraddcolor,
         {40, 200, 20, 0},
         {40, 255, 120, 50},
         ZO_KOLVANE_CHANNELS},
        {"smooth one colour",
         &zo_kolvane_filtersmooth,
         {12, 34, 56, 78},
         {12, 34, 56, 78},
         ZO_KOLVANE_CHANNELS},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fill(6, 5, c.before);
        ptr_tkolvane->flags = c.flags;
        // The order is alpha, red, green, blue. Only "add color" has a result that depends on it,
        // and its alpha 9 must not show up there.
        const int32_t brush[4] = {9, 100, 100, 50};
        std::memcpy(ptr_tkolvane->brushcolor, brush, sizeof brush);
        // The write mask is global to the picture module, so a filter that left it narrowed would
        // also affect drawing done after it.
        const int32_t mask = zo_bitmap_getglobalflag();
        clicks({{2, 2}, {2, 2}});
        c.filter();
        EXPECT_EQ(zo_bitmap_getglobalflag(), mask) << "the write mask is put back";
        for (int32_t y = 0; y < 5; y++)
            for (int32_t x = 0; x < 6; x++)
                ASSERT_EQ(at(x, y), c.after) << x << "," << y;
        // A single call has to be enough: had the filter recorded a step for each pixel or row,
        // the first pixel would still show the filtered colour.
        zo_kolvane_undo();
        EXPECT_EQ(at(0, 0), c.before) << "one undo step before the filter";
    }
}

TEST_F(KolvaneFilterTest, SmoothingSpreadsOneWhitePixelAndReadsThePictureBeforeThePass)
{
    fill(5, 5, {0, 0, 0, 0});
    set(ptr_tkolvane->bitmap, 2, 2, {255, 255, 255, 255});
    clicks({{0, 0}, {0, 0}});
    zo_kolvane_filtersmooth();
    // The centre weighs 8 of 16 and each of the eight neighbours 1, so the white pixel keeps 8 *
    // 255 >> 4 = 127 and gives 255 >> 4 = 15 to those around it. A pass in row order that read its
    // own output would give (15 + 255) >> 4 = 16 at (2,1).
    EXPECT_EQ(at(2, 2), (Argb{127, 127, 127, 127}));
    for (auto [x, y] : {std::pair{1, 1}, {2, 1}, {3, 3}, {1, 2}})
        EXPECT_EQ(at(x, y), (Argb{15, 15, 15, 15})) << x << "," << y;
    EXPECT_EQ(at(0, 0), (Argb{0, 0, 0, 0}));

    // a white corner reads itself for the three neighbours beyond the edge on its row,
    // column and diagonal: (8 + 3) x 255 >> 4
    fill(3, 3, {0, 0, 0, 0});
    set(ptr_tkolvane->bitmap, 0, 0, {255, 255, 255, 255});
    clicks({{1, 1}, {1, 1}});
    zo_kolvane_filtersmooth();
    EXPECT_EQ(at(0, 0).r, (11 * 255) >> 4);
}

TEST_F(KolvaneFilterTest, ADraggedRegionIncludesBothCornersInEitherDirection)
{
    for (bool backwards : {false, true}) {
        SCOPED_TRACE(backwards ? "bottom-right to top-left" : "top-left to bottom-right");
        fill(8, 8, {255, 10, 20, 30});
        if (backwards)
            clicks({{5, 6}, {2, 3}});
        else
            clicks({{2, 3}, {5, 6}});
        zo_kolvane_filteralphatorgb();
        for (int32_t y = 0; y < 8; y++)
            for (int32_t x = 0; x < 8; x++) {
                // Both clicked corners belong to the region, so columns 2 to 5 and rows 3 to 6
                // make 4 x 4 pixels whichever corner came first.
                const bool inside = x >= 2 && x <= 5 && y >= 3 && y <= 6;
                ASSERT_EQ(at(x, y).r, inside ? 255 : 10) << x << "," << y;
            }
    }
}

TEST_F(KolvaneFilterTest, ReplaceColorComparesWithoutAlphaAndWritesTheBrushAlpha)
{
    fill(4, 4, {255, 1, 2, 3});
    set(ptr_tkolvane->bitmap, 1, 1, {10, 1, 2, 3});  // same colour, other alpha
    set(ptr_tkolvane->bitmap, 3, 3, {255, 1, 2, 4}); // another colour
    // Alpha 66 occurs nowhere in the picture, so a pixel that kept its own alpha would be noticed.
    const int32_t brush[4] = {66, 200, 150, 100};
    std::memcpy(ptr_tkolvane->brushcolor, brush, sizeof brush);
    clicks({{0, 0}, {2, 2}, {2, 2}}); // reference, then the whole picture
    zo_kolvane_filterreplacecolor();
    EXPECT_EQ(at(0, 0), (Argb{66, 200, 150, 100}));
    EXPECT_EQ(at(1, 1), (Argb{66, 200, 150, 100}));
    EXPECT_EQ(at(3, 3), (Argb{255, 1, 2, 4})) << "a pixel of another colour is not written";
}

TEST_F(KolvaneFilterTest, ARightClickBeforeTheRegionChangesNothing)
{
    fill(4, 4, {255, 10, 20, 30});
    // This click sets only the first corner; the right click arrives before there is a second one.
    zotest::inputClick(1, 1);
    zotest::inputClick(1, 1, zotest::InputRight);
    zo_kolvane_filteralphatorgb();
    // Had the filter run, alpha 255 would have been copied into the three colours.
    EXPECT_EQ(at(1, 1), (Argb{255, 10, 20, 30}));
    EXPECT_EQ(zo_mouse_isinputclosed(), 0) << "the right click ended the filter, not the input";
}
