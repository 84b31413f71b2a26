// The paint program's drawing tools, brushes and palette operations driven by a scripted
// pointer (the view at zoom 0 shows picture = screen) with their dialogs answered by the
// toolkit's hooks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/files/zo_file.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"
#include "engine/winbox/zo_winbox.h"
#include "tests/support/zo_testinput.h"
#include "tests/support/zo_testwinbox.h"
#include "tools/desktop/tests/kolvane_support.h"
#include "tools/desktop/zo_kolvane.h"

namespace
{

using kolvanetest::Argb;

// Answers are taken from the front, one per dialog. Once the list is empty the hook writes
// nothing, so the dialog keeps the value it was opened with.
std::vector<int32_t> g_modify;     // what the integer dialogs answer, in order
std::vector<std::string> g_titles; // titles of the integer and text dialogs
std::string g_text;                // what the text dialog answers

// Stands in for the integer dialog: parameter 0 is its title, parameter 1 the integer to answer.
// The title is recorded before the answer is looked up, so a dialog without a queued answer still
// shows up in g_titles.
int32_t modify()
{
    g_titles.push_back((const char *)zo_plugin_callbackgetvoidparameter(0));
    if (!g_modify.empty()) {
        zo_plugin_callbacksetintparameter(1, g_modify.front());
        g_modify.erase(g_modify.begin());
    }
    return 0;
}

std::string g_file; // what the file selector answers
// Unlike modify(), this hook and stringmodify() write an answer on every call. With the strings
// cleared by SetUp that answer is an empty string.
int32_t fileselect()
{
    std::strcpy((char *)zo_plugin_callbackgetvoidparameter(2), g_file.c_str());
    return 0;
}

int32_t stringmodify()
{
    g_titles.push_back((const char *)zo_plugin_callbackgetvoidparameter(0));
    std::strcpy((char *)zo_plugin_callbackgetvoidparameter(1), g_text.c_str());
    return 0;
}

const Argb kBlack = {255, 0, 0, 0};
const Argb kRed = {255, 255, 0, 0};

// Each test starts from a zeroed program state and queues its pointer and key input before it
// calls a tool, because the tool reads that queue while it runs. Results are then read from the
// fields of ptr_tkolvane, not from return values.
class KolvaneToolTest : public ::testing::Test
{
protected:
    // As a member of the fixture it is constructed before SetUp and destroyed after TearDown, so
    // the toolkit is there for the whole of both.
    zotest::WinboxRun run;

    void SetUp() override
    {
        ASSERT_TRUE(run.installed());
        // Sets the picture, brush and undo pointers to null and the palette indices to 0 without
        // freeing anything. It has to come before the flags, mode and precision below, which it
        // would wipe out.
        std::memset(ptr_tkolvane, 0, sizeof *ptr_tkolvane);
        ptr_tkolvane->flags = ZO_KOLVANE_CHANNELS;
        ptr_tkolvane->drawmode = ZO_BITMAP_COPY;
        // The strict end of the fill tests: at 255 a pixel 160 away in red stops a fill, at 155 it
        // does not. A difference of 1 in two channels still counts as similar at 255.
        ptr_tkolvane->precision = 255;
        brushcolor(kRed);
        g_modify.clear();
        g_titles.clear();
        g_text.clear();
        g_file.clear();
        // The hooks are found by name. With these three in place a tool that opens a dialog gets
        // its answer at once and does not wait for a user.
        zo_plugin_callbackinsert("zo_winbox_modifycb", (zo_tfunction)&modify);
        zo_plugin_callbackinsert("zo_winbox_stringmodifycb", (zo_tfunction)&stringmodify);
        zo_plugin_callbackinsert("zo_winbox_fileselectcb", (zo_tfunction)&fileselect);
    }
    void TearDown() override { kolvanetest::clearstate(); }
    // The bitmap belongs to the caller. Tests either hand it to the program as picture or brush,
    // or free it themselves, as the rotation test does with its start picture.
    static zo_tbitmap *filled(int32_t w, int32_t h, Argb c, const char *name = "tools")
    {
        zo_tbitmap *p = zo_bitmap_create(name, w, h, 32);
        for (int32_t y = 0; y < h; y++)
            for (int32_t x = 0; x < w; x++)
                set(p, x, y, c);
        return p;
    }
    // A w x h 32-bit picture of one colour as the program's picture.
    static void fill(int32_t w, int32_t h, Argb c)
    {
        // Only the picture is replaced. Brush, undo picture, flags, draw mode and palette indices
        // stay as they are, so a loop over cases can call this again and keep its settings.
        // Pointers to the previous picture are no longer valid afterwards.
        zo_bitmap_free(ptr_tkolvane->bitmap);
        ptr_tkolvane->bitmap = filled(w, h, c);
    }
    static void set(zo_tbitmap *p, int32_t x, int32_t y, Argb c)
    {
        // Copy mode is passed here whatever ptr_tkolvane->drawmode holds, so pictures and walls
        // are prepared the same way when a test runs its tool in alpha mode.
        zo_bitmap_drawpixel(p, x, y, c.a, c.r, c.g, c.b, ZO_BITMAP_COPY, 255, 255, 255, 255);
    }
    static Argb at(zo_tbitmap *p, int32_t x, int32_t y)
    {
        Argb c;
        zo_bitmap_getpixel(p, x, y, &c.a, &c.r, &c.g, &c.b);
        return c;
    }
    // Reads the program's picture through the pointer it holds now, so it stays right after a
    // tool, an undo or a fill has put another bitmap there.
    static Argb at(int32_t x, int32_t y) { return at(ptr_tkolvane->bitmap, x, y); }
    static Argb entry(int32_t i)
    {
        Argb c;
        zo_bitmap_getpalette(ptr_tkolvane->bitmap, i, &c.a, &c.r, &c.g, &c.b);
        return c;
    }
    static void brushcolor(Argb c) { zo_kolvane_setbrushcolor(c.a, c.r, c.g, c.b); }
    // Left clicks at the screen points, then the right click that ends the tool.
    static void clicks(std::initializer_list<std::pair<int32_t, int32_t>> points)
    {
        // Nothing is drawn here: the clicks are only queued. Call this before the tool, with the
        // points in the order the tool asks for them.
        for (const auto &p : points)
            zotest::inputClick(p.first, p.second);
        zotest::inputClick(0, 0, zotest::InputRight);
    }
    // The pixels that differ from c.
    static int32_t changed(Argb c)
    {
        zo_tbitmap *p = ptr_tkolvane->bitmap;
        int32_t n = 0;
        for (int32_t y = 0; y < zo_bitmap_getsizey(p); y++)
            for (int32_t x = 0; x < zo_bitmap_getsizex(p); x++)
                n += at(x, y) != c;
        return n;
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Drawing tools

TEST_F(KolvaneToolTest, ABoxDraggedRightToLeftIncludesBothCornersAndIgnoresTheBrush)
{
    for (bool brush : {false, true}) {
        SCOPED_TRACE(brush ? "with a brush" : "without a brush");
        fill(12, 10, kBlack);
        // The brush is blue and the brush colour red, so a box that stamped the brush would leave
        // pixels that are not red.
        zo_kolvane_setbrush(brush ? filled(3, 3, {255, 0, 0, 255}) : nullptr);
        // The global write mask is shared by all bitmap drawing. The tool must leave it as it
        // found it, or later drawing would lose channels.
        const int32_t mask = zo_bitmap_getglobalflag();
        clicks({{8, 7}, {3, 2}});
        zo_kolvane_drawbox();
        EXPECT_EQ(zo_bitmap_getglobalflag(), mask);
        for (int32_t y = 0; y < 10; y++)
            for (int32_t x = 0; x < 12; x++) {
                // The drag goes from (8,7) back to (3,2), so the tool has to order the corners
                // itself. With both included the box is 6 by 6 pixels, and every pixel of the
                // picture is checked against it.
                const bool inside = x >= 3 && x <= 8 && y >= 2 && y <= 7;
                ASSERT_EQ(at(x, y), inside ? kRed : kBlack) << x << "," << y;
            }
        zo_kolvane_undo();
        EXPECT_EQ(changed(kBlack), 0) << "one undo step before the tool";
    }
}

TEST_F(KolvaneToolTest, ALineWritesOnlyTheCheckedChannels)
{
    struct Case {
        int32_t flags;
        Argb expected;
    };
    // Four different values, none of them equal to the new colour's value in the same channel, so
    // a channel written or skipped by mistake shows up in the comparison.
    const Argb before = {10, 20, 30, 40};
    const Case cases[] = {
        {ZO_KOLVANE_RED, {10, 200, 30, 40}},
        {ZO_KOLVANE_CHANNELS, {255, 200, 100, 50}},
        {ZO_KOLVANE_ALPHA | ZO_KOLVANE_BLUE, {255, 20, 30, 50}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        fill(16, 8, before);
        // A flag lets its channel through and the others keep their old value. Alpha and blue
        // together turn {10, 20, 30, 40} into {255, 20, 30, 50}.
        ptr_tkolvane->flags = c.flags;
        brushcolor({255, 200, 100, 50});
        // Only the start and a middle point of this line are checked. The end at x = 12 is left
        // out because a line stops one step short of it.
        clicks({{2, 4}, {12, 4}});
        zo_kolvane_drawline();
        EXPECT_EQ(at(2, 4), c.expected);
        EXPECT_EQ(at(8, 4), c.expected);
        EXPECT_EQ(at(8, 3), before) << "off the line";
    }
}

TEST_F(KolvaneToolTest, TheCurveRunsFromItsStartToTheEndChosenSecond)
{
    fill(40, 20, kBlack);
    // The control point comes last although it shapes the middle of the curve. Read in plain
    // order, (30,10) would be the bend and (16,2) the end.
    clicks({{2, 10}, {30, 10}, {16, 2}}); // start, end, control point
    zo_kolvane_drawcurve();
    // each end within a pixel: the samples are floats, and a line stops one step short
    // of its end
    auto near = [](int32_t cx, int32_t cy) {
        // Counts red pixels in the 3 x 3 square round a point, so one hit is enough and rounding
        // by a pixel in either direction is accepted.
        int32_t n = 0;
        for (int32_t y = cy - 1; y <= cy + 1; y++)
            for (int32_t x = cx - 1; x <= cx + 1; x++)
                n += at(x, y) == kRed;
        return n;
    };
    EXPECT_GT(near(2, 10), 0);
    EXPECT_GT(near(30, 10), 0) << "the last segment reaches the end";
    EXPECT_EQ(at(33, 10), kBlack) << "nothing beyond the end";
    // The ends lie on row 10 and the control point above them on row 2, so row 15 is on the side
    // the curve must not touch.
    EXPECT_EQ(at(16, 15), kBlack) << "the curve bends toward the control point";
}

TEST_F(KolvaneToolTest, CirclesAndEllipses)
{
    // a radius point on the centre: 32 zero-length segments, one point
    fill(12, 12, kBlack);
    clicks({{5, 5}, {5, 5}});
    zo_kolvane_drawcircle();
    EXPECT_EQ(changed(kBlack), 1);
    EXPECT_EQ(at(5, 5), kRed);

    // a circle of radius 6 passes through its four axis points and leaves the centre
    fill(20, 20, kBlack);
    // The second click sets the radius by its distance from the centre: 16 - 10 = 6. The top point
    // is then at y = 10 - 6 = 4 and the left one at x = 4.
    clicks({{10, 10}, {16, 10}});
    zo_kolvane_drawcircle();
    EXPECT_EQ(at(10, 10), kBlack);
    EXPECT_EQ(at(10, 4), kRed);
    EXPECT_EQ(at(4, 10), kRed);

    // an ellipse of radii 8 and 3
    fill(20, 20, kBlack);
    // The second click gives both radii at once, 18 - 10 = 8 across and 13 - 10 = 3 down. It is a
    // corner of the box round the ellipse, not a point on it. Row 4, reached by the circle above,
    // must stay black here.
    clicks({{10, 10}, {18, 13}});
    zo_kolvane_drawelipse();
    EXPECT_EQ(at(2, 10), kRed);
    EXPECT_EQ(at(10, 7), kRed);
    EXPECT_EQ(at(10, 4), kBlack);
}

TEST_F(KolvaneToolTest, FillsCoverWhatIsSimilarAlongTheirScans)
{
    struct Case {
        const char *name;
        void (*tool)();
        std::vector<std::pair<int32_t, int32_t>> walls; // dissimilar pixels
        // Walls differ from the ground by 200 - 40 = 160 in red. That is too much at precision 255
        // and accepted at 155, where the wall itself is painted over.
        int32_t precision;
        // Samples, not full lists: pixels that must be red after the tool and pixels that must
        // not.
        std::vector<std::pair<int32_t, int32_t>> filled, kept;
    };
    // The click is at (3,3) in each case. With a wall at (3,4) the plain fill covers rows 0 to 3
    // and nothing below. Pixel (0,4) stays although it has the ground colour and could be reached
    // round the wall, so this is a scan from the click and not a flood fill.
    const Case cases[] = {
        {"fill, one colour", &zo_kolvane_drawfill, {}, 255, {{0, 0}, {7, 7}, {3, 5}}, {}},
        {"fill, dissimilar below the click",
         &zo_kolvane_drawfill,
         {{3, 4}},
         255,
         {{0, 3}, {7, 3}, {0, 0}, {7, 1}},
         {{0, 4}, {3, 5}, {7, 7}}},
        {"fill, low precision takes all",
         &zo_kolvane_drawfill,
         {{3, 4}},
         155,
         {{3, 4}, {7, 7}},
         {}},
        {"fill h",
         &zo_kolvane_drawfillh,
         {{6, 3}},
         255,
         {{0, 3}, {5, 3}},
         {{6, 3}, {7, 3}, {3, 2}}},
        {"fill v",
         &zo_kolvane_drawfillv,
         {{3, 1}},
         255,
         {{3, 2}, {3, 7}},
         {{3, 1}, {3, 0}, {2, 3}}},
    };
    // copy mode on 32 bits runs on the raw pixels, alpha blending through the primitives
    for (const Case &c : cases)
        for (int32_t mode : {ZO_BITMAP_COPY, ZO_BITMAP_ALPHA}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(mode);
            ptr_tkolvane->drawmode = mode;
            // The tool paints over the picture, so each pair of case and mode needs a new one. The
            // walls are set again after it.
            fill(8, 8, {255, 40, 40, 40});
            for (const auto &w : c.walls)
                set(ptr_tkolvane->bitmap, w.first, w.second, {255, 200, 40, 40});
            ptr_tkolvane->precision = c.precision;
            clicks({{3, 3}});
            c.tool();
            for (const auto &p : c.filled)
                EXPECT_EQ(at(p.first, p.second), kRed) << p.first << "," << p.second;
            // Compared with red and not with a fixed colour, because a kept pixel may be ground or
            // wall.
            for (const auto &p : c.kept)
                EXPECT_NE(at(p.first, p.second), kRed) << p.first << "," << p.second;
        }
}

TEST_F(KolvaneToolTest, AWideRowFillStopsAtTheFirstDissimilarPixelEachWay)
{
    for (int32_t mode : {ZO_BITMAP_COPY, ZO_BITMAP_ALPHA}) {
        SCOPED_TRACE(mode);
        ptr_tkolvane->drawmode = mode;
        // The stops at x = 2 and x = 30 differ by 50 in one channel only, blue on the left and red
        // on the right, so the comparison has to look at more than one channel.
        fill(40, 3, {255, 40, 40, 40});
        set(ptr_tkolvane->bitmap, 2, 1, {255, 40, 40, 90});
        set(ptr_tkolvane->bitmap, 30, 1, {255, 90, 40, 40});
        set(ptr_tkolvane->bitmap, 25, 1, {255, 41, 41, 40}); // near enough: similar
        // From x = 20 the left scan ends at 3 and the right one at 29, just inside the two stops.
        // The right scan must pass x = 25, which is off by 1 in red and green.
        clicks({{20, 1}});
        zo_kolvane_drawfillh();
        for (int32_t x = 0; x < 40; x++)
            ASSERT_EQ(at(x, 1) == kRed, x >= 3 && x <= 29) << x;
        EXPECT_EQ(at(20, 0), (Argb{255, 40, 40, 40})) << "one row only";
    }
}

TEST_F(KolvaneToolTest, SmoothingAPictureOfAnotherDepthGoesThroughThePixels)
{
    zo_tbitmap *p = zo_bitmap_create("smooth", 5, 5, 24);
    set(p, 2, 2, {255, 255, 255, 255});
    zo_kolvane_setbitmap(p);
    // Both clicks fall on the same pixel, yet the centre of the picture is expected to change. An
    // area of no size therefore does not limit the filter to that pixel.
    clicks({{0, 0}, {0, 0}});
    zo_kolvane_filtersmooth();
    // The values fit a weight of 8/16 for the pixel itself and 1/16 for a diagonal neighbour, cut
    // to whole numbers: 255 * 8 / 16 gives 127 and 255 / 16 gives 15. The corner is two pixels
    // from the white one and gets nothing.
    EXPECT_EQ(at(2, 2), (Argb{255, 127, 127, 127}));
    EXPECT_EQ(at(1, 1), (Argb{255, 15, 15, 15}));
    EXPECT_EQ(at(0, 0), (Argb{255, 0, 0, 0}));
}

TEST_F(KolvaneToolTest, WithABrushLinesAndPointsStampIt)
{
    const Argb blue = {255, 0, 0, 255};
    fill(20, 12, kBlack);
    zo_kolvane_setbrush(filled(3, 3, blue));
    // The brush colour multiplies the stamped brush. The red left by SetUp would tint the blue
    // one, so it is set to white here.
    brushcolor({255, 255, 255, 255}); // factors at full: the brush as it is
    clicks({{2, 6}, {14, 6}});
    zo_kolvane_drawline();
    EXPECT_EQ(at(8, 5), blue) << "a row above the line: the brush's width";
    EXPECT_EQ(at(8, 7), blue);
    EXPECT_EQ(at(8, 9), kBlack);

    // a point press stamps the brush centred (halves rounded down)
    fill(20, 12, kBlack);
    zotest::inputClick(10, 5);
    zotest::inputClick(0, 0, zotest::InputRight);
    zo_kolvane_drawpoint();
    // Exactly the 3 x 3 stamp from (9,4) to (11,6). The count also shows that the closing right
    // click at (0,0) stamps nothing.
    EXPECT_EQ(changed(kBlack), 9);
    EXPECT_EQ(at(9, 4), blue);
    EXPECT_EQ(at(11, 6), blue);
}

// ---------------------------------------------------------------------------
// Brushes

TEST_F(KolvaneToolTest, DiscBrushesOfARadius)
{
    fill(4, 4, kBlack);
    // No answer is queued, so modify() leaves the dialog's own value. The brush is twice the
    // radius on each side, hence 2 x 2 here and 10 x 10 for radius 5 below.
    zo_kolvane_brushcreate(); // the dialog cancelled: radius 1
    ASSERT_NE(ptr_tkolvane->brush, nullptr);
    EXPECT_EQ(g_titles, std::vector<std::string>{"Brush radius"});
    EXPECT_EQ(zo_bitmap_getsizex(ptr_tkolvane->brush), 2);
    EXPECT_EQ(zo_bitmap_getsizey(ptr_tkolvane->brush), 2);
    EXPECT_STREQ(zo_bitmap_getname(ptr_tkolvane->brush), "Brush");

    g_modify = {5};
    zo_kolvane_brushcreate();
    // The pointer is fetched again after each creation, since every new brush takes the place of
    // the one before.
    zo_tbitmap *b = ptr_tkolvane->brush;
    EXPECT_EQ(zo_bitmap_getsizex(b), 10);
    EXPECT_EQ(at(b, 5, 5), kRed);
    EXPECT_EQ(at(b, 5, 1), kRed);
    EXPECT_EQ(at(b, 0, 0), (Argb{0, 0, 0, 0})) << "transparent black outside the disc";

    // soft: the centre carries the colour's alpha scaled by 255/256, the corners none
    brushcolor({200, 10, 20, 30});
    // Radius 4 gives an 8 x 8 brush with its centre at (4,4). Corner (7,7) is about 4.2 pixels
    // away, so even the nearer corner lies outside the disc.
    g_modify = {4};
    zo_kolvane_brushcreatesmooth();
    b = ptr_tkolvane->brush;
    EXPECT_EQ(at(b, 4, 4), (Argb{(200 * 255) >> 8, 10, 20, 30}));
    EXPECT_EQ(at(b, 0, 0).a, 0);
    EXPECT_EQ(at(b, 7, 7).a, 0);
    // Alpha falls off in a straight line from the centre to the rim. At two pixels v is 127, and
    // (200 * 127) >> 8 gives 99, against 199 at the centre.
    const int32_t v = (int32_t)(255.0 * (4 - 2.0) / 4); // two pixels from the centre
    EXPECT_EQ(at(b, 4, 2).a, (200 * v) >> 8);
}

TEST_F(KolvaneToolTest, RotationAndMirrorsRedrawTheBrush)
{
    fill(4, 4, kBlack);
    zo_tbitmap *start = filled(10, 4, {255, 1, 2, 3});
    // Every pixel gets its own colour from x and y, and the sides differ in length, so a wrong
    // turn or a swapped size cannot pass unnoticed.
    for (int32_t y = 0; y < 4; y++)
        for (int32_t x = 0; x < 10; x++)
            set(start, x, y, {255, x * 20, y * 50, 7});
    // Walks over the size of a only. Both bitmaps must have the same size for the answer to mean
    // that they are equal.
    auto same = [](zo_tbitmap *a, zo_tbitmap *b) {
        for (int32_t y = 0; y < zo_bitmap_getsizey(a); y++)
            for (int32_t x = 0; x < zo_bitmap_getsizex(a); x++)
                if (at(a, x, y) != at(b, x, y))
                    return false;
        return true;
    };
    // The program gets a copy because it replaces its brush, while start is needed untouched for
    // the comparisons and is freed at the end.
    zo_kolvane_setbrush(zo_bitmap_copy(start));
    zo_kolvane_brushrotate();
    zo_tbitmap *b = ptr_tkolvane->brush;
    EXPECT_EQ(zo_bitmap_getsizex(b), 4);
    EXPECT_EQ(zo_bitmap_getsizey(b), 10);
    EXPECT_STREQ(zo_bitmap_getname(b), "Brush");
    EXPECT_EQ(at(b, 3, 0), at(start, 0, 0)) << "the old top-left at the top right";
    // A quarter turn clockwise moves (x, y) to (3 - y, x), so the old bottom right (9,3) ends up
    // at (0,9).
    EXPECT_EQ(at(b, 0, 9), at(start, 9, 3));

    for (void (*mirror)() : {&zo_kolvane_brushmirrorh, &zo_kolvane_brushmirrorv}) {
        zo_kolvane_setbrush(zo_bitmap_copy(start));
        mirror();
        // Without this check a mirror that did nothing would also pass the test for two mirrors in
        // a row.
        EXPECT_FALSE(same(ptr_tkolvane->brush, start));
        mirror();
        EXPECT_TRUE(same(ptr_tkolvane->brush, start)) << "twice in mode 0: the brush back";
    }
    zo_kolvane_setbrush(zo_bitmap_copy(start));
    zo_kolvane_brushmirrorh();
    EXPECT_EQ(at(ptr_tkolvane->brush, 9, 0), at(start, 0, 0));

    // without a brush they do nothing
    zo_kolvane_setbrush(nullptr);
    zo_kolvane_brushrotate();
    zo_kolvane_brushmirrorh();
    zo_kolvane_brushmirrorv();
    zo_kolvane_brushsetsize();
    zo_kolvane_brushchangesize();
    EXPECT_EQ(ptr_tkolvane->brush, nullptr);
    EXPECT_TRUE(g_titles.empty()) << "no size dialog without a brush";
    zo_bitmap_free(start);
}

TEST_F(KolvaneToolTest, TextBrushesAndTheirUndoStep)
{
    fill(4, 4, kBlack);
    // This has to run before the small text: the undo pointer is still null from SetUp, and the
    // next call sets it.
    zo_kolvane_brushsettext(); // empty text
    ASSERT_NE(ptr_tkolvane->brush, nullptr);
    // An empty text still gives a bitmap one pixel wide, with the height of font 1.
    EXPECT_EQ(zo_bitmap_getsizex(ptr_tkolvane->brush), 1);
    EXPECT_EQ(zo_bitmap_getsizey(ptr_tkolvane->brush), zo_winbox_getfontsizey(1));
    EXPECT_EQ(ptr_tkolvane->undobitmap, nullptr) << "Set text records no undo step";

    g_text = "abc";
    zo_kolvane_brushsetsmalltext();
    EXPECT_NE(ptr_tkolvane->undobitmap, nullptr) << "Set small text records one";
    EXPECT_EQ(zo_bitmap_getsizex(ptr_tkolvane->brush), 3 * zo_winbox_getfontsizex(0));
    EXPECT_EQ(zo_bitmap_getsizey(ptr_tkolvane->brush), zo_winbox_getfontsizey(0));
    EXPECT_EQ(g_titles, (std::vector<std::string>{"Enter text", "Enter text"}));
}

TEST_F(KolvaneToolTest, CopyTakesARectangleAsBrushAndStampsIt)
{
    fill(20, 12, kBlack);
    set(ptr_tkolvane->bitmap, 2, 2, {255, 9, 9, 9});
    brushcolor({255, 255, 255, 255});
    // The corners (2,2) and (4,3) both belong to the rectangle, which makes the brush 3 x 2. The
    // marked pixel is its top left, so it shows where the stamp landed.
    clicks({{2, 2}, {4, 3}, {12, 8}}); // the rectangle, then one stamp
    zo_kolvane_brushcopy();
    zo_tbitmap *b = ptr_tkolvane->brush;
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(zo_bitmap_getname(b), "brush");
    EXPECT_EQ(zo_bitmap_getbitpixel(b), 32);
    EXPECT_EQ(zo_bitmap_getsizex(b), 3);
    EXPECT_EQ(zo_bitmap_getsizey(b), 2);
    EXPECT_EQ(at(11, 7), (Argb{255, 9, 9, 9})) << "centred: top-left at 12 - 1, 8 - 1";
    EXPECT_EQ(at(2, 2), (Argb{255, 9, 9, 9})) << "the source area is not cleared";
}

TEST_F(KolvaneToolTest, TheColourPickerFollowsTheDepth)
{
    // 8 bits: the pixel's index enters the history
    zo_tbitmap *p = zo_bitmap_create("eight", 4, 4, 8);
    zo_bitmap_setpalette(p, 9, 255, 90, 80, 70);
    zo_bitmap_setrawpixel(p, 1, 1, 9);
    ptr_tkolvane->bitmap = p;
    // Three different indices make the shift visible: picking 9 moves 4 from current to last and 3
    // from last to old.
    ptr_tkolvane->lastpalette = 3;
    ptr_tkolvane->currentpalette = 4;
    zo_kolvane_setbrush(filled(2, 2, kBlack));
    clicks({{1, 1}});
    zo_kolvane_brushgetpoint();
    EXPECT_EQ(ptr_tkolvane->currentpalette, 9);
    EXPECT_EQ(ptr_tkolvane->lastpalette, 4);
    EXPECT_EQ(ptr_tkolvane->oldpalette, 3);
    EXPECT_EQ(ptr_tkolvane->brush, nullptr) << "the brush is dropped";
    const int32_t *c = ptr_tkolvane->brushcolor;
    EXPECT_EQ((Argb{c[0], c[1], c[2], c[3]}), (Argb{255, 90, 80, 70}));

    // other depths: the colour goes into the current entry
    fill(4, 4, {255, 11, 22, 33});
    // With no index to pick, the history stays put and entry 6 itself is overwritten with the
    // picked colour.
    ptr_tkolvane->currentpalette = 6;
    clicks({{2, 2}});
    zo_kolvane_brushgetpoint();
    EXPECT_EQ(ptr_tkolvane->currentpalette, 6);
    EXPECT_EQ(entry(6), (Argb{255, 11, 22, 33}));
}

// ---------------------------------------------------------------------------
// Palette operations

TEST_F(KolvaneToolTest, DefaultAndMonochromePalettes)
{
    fill(2, 2, kBlack);
    zo_kolvane_colorsdefault();
    EXPECT_EQ(entry(0), (Argb{255, 0, 135, 0}));
    EXPECT_EQ(entry(255), (Argb{255, 255, 184, 255}));
    EXPECT_NE(ptr_tkolvane->undobitmap, nullptr);

    zo_bitmap_setpalette(ptr_tkolvane->bitmap, 1, 255, 255, 255, 255);
    // The odd alpha of 77 shows that only the colour channels are turned grey.
    zo_bitmap_setpalette(ptr_tkolvane->bitmap, 2, 77, 255, 0, 0);
    zo_bitmap_setpalette(ptr_tkolvane->bitmap, 3, 255, 0, 0, 0);
    zo_kolvane_colorsmonochrome();
    EXPECT_EQ(entry(1), (Argb{255, 255, 255, 255})) << "white saturates";
    EXPECT_EQ(entry(2), (Argb{77, 180, 180, 180}));
    EXPECT_EQ(entry(3), (Argb{255, 0, 0, 0}));
}

TEST_F(KolvaneToolTest, GradientsCopiesAndBlocksBetweenTheChosenEntries)
{
    fill(2, 2, kBlack);
    zo_tbitmap *p = ptr_tkolvane->bitmap;
    // Every entry has its own colour, so one written by mistake or copied from the wrong place is
    // noticed.
    for (int32_t i = 0; i < 256; i++)
        zo_bitmap_setpalette(p, i, 255, i, 255 - i, 0);
    auto palette = [] {
        std::vector<Argb> all;
        for (int32_t i = 0; i < 256; i++)
            all.push_back(entry(i));
        return all;
    };
    const std::vector<Argb> start = palette();
    zo_tkolvane *k = ptr_tkolvane;

    k->lastpalette = 10;
    k->currentpalette = 11;
    zo_kolvane_colorsgradient();
    EXPECT_EQ(palette(), start) << "neighbours: nothing between them";

    // from entry 20 down toward entry 10: 20 keeps its colour, 11 is one step from 10
    zo_bitmap_setpalette(p, 20, 255, 200, 0, 100);
    // Ten steps lie between the two entries: red loses 20, green gains 20 and blue loses 10 at
    // each. Five steps down, entry 15 is {100, 100, 50}, and entry 11 is {20, 180, 10}.
    zo_bitmap_setpalette(p, 10, 255, 0, 200, 0);
    k->lastpalette = 20;
    k->currentpalette = 10;
    zo_kolvane_colorsgradient();
    EXPECT_EQ(entry(20), (Argb{255, 200, 0, 100}));
    EXPECT_EQ(entry(15), (Argb{255, 100, 100, 50}));
    EXPECT_EQ(entry(11), (Argb{255, 20, 180, 10}));
    EXPECT_EQ(entry(10), (Argb{255, 0, 200, 0}));
    EXPECT_EQ(entry(21), start[21]);

    // a block of ten from 250: entries 250..255 written, none wraps round
    const std::vector<Argb> before = palette();
    // The source block runs from oldpalette to lastpalette, 0 to 9, and goes to currentpalette.
    // Only entries 0 to 5 fit between 250 and 255, and the last four are dropped.
    k->oldpalette = 0;
    k->lastpalette = 9;
    k->currentpalette = 250;
    zo_kolvane_colorscopyblock();
    for (int32_t i = 250; i < 256; i++)
        EXPECT_EQ(entry(i), before[i - 250]) << i;
    for (int32_t i = 0; i < 250; i++)
        ASSERT_EQ(entry(i), before[i]) << i;

    // a sorted palette stays as it is
    zo_kolvane_colorsdefault();
    zo_kolvane_colorsorganize();
    const std::vector<Argb> sorted = palette();
    for (int32_t i = 1; i < 256; i++) {
        // The sort key is the sum of the squares of all four channels, alpha included. At most it
        // is 4 * 255 * 255 = 260100, well within an int.
        auto key = [](const Argb &c) { return c.a * c.a + c.r * c.r + c.g * c.g + c.b * c.b; };
        ASSERT_LE(key(sorted[i - 1]), key(sorted[i])) << i;
    }
    // Sorting again must also leave entries with equal keys in their order, which the check of the
    // keys alone would not show.
    zo_kolvane_colorsorganize();
    EXPECT_EQ(palette(), sorted);
}

TEST_F(KolvaneToolTest, ChangePaletteMovesEightBitPixelsOffTheChangedEntry)
{
    for (bool change : {false, true}) {
        SCOPED_TRACE(change ? "Change palette" : "set only");
        zo_tbitmap *p = zo_bitmap_create("eight", 2, 2, 8);
        zo_bitmap_setpalette(p, 5, 255, 255, 0, 0);
        zo_bitmap_setpalette(p, 7, 255, 0, 0, 255);
        // The closest entry to the red that entry 5 loses. With the flag set the pixel moves to it
        // and stays nearly red. Without the flag it keeps index 5 and turns blue.
        zo_bitmap_setpalette(p, 9, 255, 250, 0, 0);
        zo_bitmap_setrawpixel(p, 0, 0, 5);
        zo_kolvane_setbitmap(p);
        ptr_tkolvane->flags = ZO_KOLVANE_CHANNELS | (change ? ZO_KOLVANE_CHANGEPALETTE : 0);
        // The copy goes from lastpalette to currentpalette, so the blue of entry 7 replaces the
        // red of entry 5.
        ptr_tkolvane->lastpalette = 7;
        ptr_tkolvane->currentpalette = 5;
        zo_kolvane_colorscopy();
        EXPECT_EQ(entry(5), (Argb{255, 0, 0, 255}));
        EXPECT_EQ(zo_bitmap_getrawpixel(p, 0, 0), change ? 9 : 5);
        EXPECT_EQ(at(0, 0), change ? (Argb{255, 250, 0, 0}) : (Argb{255, 0, 0, 255}));
    }
}

TEST_F(KolvaneToolTest, ImportTakesAFilesPaletteAndKeepsThePicturesFileName)
{
    zo_tbitmap *source = zo_bitmap_create("source", 2, 2, 8);
    zo_bitmap_setpalette(source, 17, 255, 1, 2, 3);
    ASSERT_EQ(zo_bitmap_save(source, "palette.kvx"), 0);
    zo_bitmap_free(source);
    g_file = "palette.kvx";
    fill(2, 2, kBlack);
    const Argb before = entry(17);
    // The import also goes through a file selector and loads a file, so a name set beforehand
    // shows whether that name leaks into the picture's own.
    std::strcpy(ptr_tkolvane->filename, "orchard.tga");
    zo_kolvane_colorsimport();
    EXPECT_EQ(entry(17), (Argb{255, 1, 2, 3}));
    EXPECT_STREQ(ptr_tkolvane->filename, "orchard.tga") << "a later Save writes the picture's file";
    zo_kolvane_undo();
    EXPECT_EQ(entry(17), before) << "one undo step before the import";
    zo_file_kill("palette.kvx");
}

TEST_F(KolvaneToolTest, AdjustPutBackByEscapeKeepsItsUndoStep)
{
    fill(2, 2, kBlack);
    for (int32_t i = 0; i < 256; i++)
        zo_bitmap_setpalette(ptr_tkolvane->bitmap, i, 255, 100, 100, 100);
    // The adjusted range is 3 to 5 with both ends included. All entries start with the same grey,
    // so any shift stands out against the rest.
    ptr_tkolvane->lastpalette = 3;
    ptr_tkolvane->currentpalette = 5;
    zotest::inputMove(10, 10);
    zotest::inputMove(60, 10);
    // 27 is Escape. It comes after the pointer has moved 50 pixels, so there is a shift to take
    // back.
    zotest::inputTypeKey(27);
    zotest::inputWait(2);
    zo_kolvane_colorsadjust();
    for (int32_t i = 0; i < 8; i++)
        EXPECT_EQ(entry(i), (Argb{255, 100, 100, 100})) << i;
    EXPECT_NE(ptr_tkolvane->undobitmap, nullptr);

    // a right click keeps the shift, the same for every entry of the range only
    zo_kolvane_undo();
    zotest::inputMove(10, 10);
    zotest::inputMove(40, 10);
    zotest::inputWait(2);
    // The right click is made where the pointer already is, so it ends the tool without adding to
    // the shift.
    zotest::inputClick(40, 10, zotest::InputRight);
    zo_kolvane_colorsadjust();
    const Argb shifted = entry(3);
    EXPECT_NE(shifted, (Argb{255, 100, 100, 100}));
    EXPECT_EQ(shifted.r, shifted.g);
    EXPECT_EQ(entry(4), shifted);
    EXPECT_EQ(entry(5), shifted);
    // Entries 2 and 6 are the direct neighbours of the range and would be the first to change if
    // it were one too wide.
    EXPECT_EQ(entry(2), (Argb{255, 100, 100, 100}));
    EXPECT_EQ(entry(6), (Argb{255, 100, 100, 100}));
}
