// The paint program's view on the headless screen: where and how the picture is drawn
// (offsets held inside the view, hidden channels, zoom, the coordinate box's side), the
// edit fields taken from the picture, and the scripted drags of the two view tools.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/files/zo_file.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"
#include "engine/picture/zo_screen.h"
#include "engine/winbox/zo_winbox.h"
#include "tests/support/zo_testinput.h"
#include "tests/support/zo_testscript.h"
#include "tests/support/zo_testwinbox.h"
#include "tools/desktop/tests/kolvane_support.h"
#include "tools/desktop/zo_kolvane.h"

namespace
{

struct Rgb {
    int32_t r, g, b;
};

// Reads one pixel back from the 16-bit screen. The tests draw red and blue in multiples of 8 and
// green in multiples of 4, so the values return unrounded and can be compared exactly.
Rgb screenat(int32_t x, int32_t y)
{
    Rgb c;
    zo_screen_getpixel(x, y, &c.r, &c.g, &c.b);
    return c;
}

class KolvaneViewTest : public ::testing::Test
{
protected:
    zotest::WinboxRun run;

    void SetUp() override
    {
        ASSERT_TRUE(run.installed());
        zo_kolvane_ginstall(nullptr);
        // The zeroed record gives a null picture, zoom 0 and both offsets 0. It must come before
        // the flags are set, since with no channel flag the picture would not show its colours.
        std::memset(ptr_tkolvane, 0, sizeof *ptr_tkolvane);
        ptr_tkolvane->flags = ZO_KOLVANE_CHANNELS;
        zo_mouse_setposx(0);
        zo_mouse_setposy(0);
    }
    void TearDown() override { kolvanetest::clearstate(); }
    // A picture of one colour.
    static zo_tbitmap *filled(int32_t w, int32_t h, int32_t a, int32_t r, int32_t g, int32_t b)
    {
        zo_tbitmap *p = zo_bitmap_create("view", w, h, 32);
        for (int32_t y = 0; y < h; y++)
            for (int32_t x = 0; x < w; x++)
                zo_bitmap_drawpixel(p, x, y, a, r, g, b, ZO_BITMAP_COPY, 255, 255, 255, 255);
        return p;
    }
};

} // namespace

TEST_F(KolvaneViewTest, ASmallPictureSitsAtTheTopLeftAndTheOffsetsReturnToZero)
{
    zo_tkolvane *k = ptr_tkolvane;
    k->bitmap = filled(4, 4, 255, 248, 0, 0);
    // Both offsets are non-zero on a picture smaller than the screen, so the zeros expected below
    // must come from the display call.
    k->viewx = 50;
    k->viewy = 7;
    const int32_t mask = zo_bitmap_getglobalflag();
    zo_bitmap_setglobalflag(1); // the view draws whatever mask the tools left
    zo_kolvane_display();
    EXPECT_EQ(zo_bitmap_getglobalflag(), 1) << "the mask is put back";
    zo_bitmap_setglobalflag(mask);
    EXPECT_EQ(k->viewx, 0);
    EXPECT_EQ(k->viewy, 0);
    EXPECT_EQ(screenat(0, 0).r, 248);
    EXPECT_EQ(screenat(3, 3).r, 248);
    EXPECT_EQ(screenat(4, 4).r, 0) << "cleared around the picture";

    // zoom 1 doubles every pixel; a large picture keeps an offset inside it
    k->zoom = 1;
    zo_kolvane_display();
    // At zoom 1 the 4 x 4 picture covers 8 x 8 screen pixels: 7,7 is its last one and 8,8 the
    // first cleared one.
    EXPECT_EQ(screenat(7, 7).r, 248);
    EXPECT_EQ(screenat(8, 8).r, 0);
    // The record holds a bare pointer, so the old picture is freed before a larger one takes its
    // place.
    zo_bitmap_free(k->bitmap);
    k->bitmap = filled(700, 600, 255, 0, 0, 248);
    k->zoom = 0;
    k->viewx = 1000;
    k->viewy = 30;
    zo_kolvane_display();
    // 1000 lies past the end and is pulled back until the picture's right edge meets the screen's.
    // The 30 stays because it is still within 600 minus the screen height.
    EXPECT_EQ(k->viewx, 700 - zo_screen_getsizex());
    EXPECT_EQ(k->viewy, 30);
}

TEST_F(KolvaneViewTest, EveryScreenPixelShowsThePicturePixelUnderItAtEachZoom)
{
    // each pixel its own colour, exact in the 16-bit screen
    auto colour = [](int32_t x, int32_t y) {
        return Rgb{(x * 8) & 0xF8, (y * 4) & 0xFC, ((x + y) * 8) & 0xF8};
    };
    struct Case {
        int32_t bits, zoom, viewx, viewy, flags;
    };
    // The offsets of the zoomed cases are no multiples of the block size, so the screen edge can
    // cut through a zoomed pixel. At zoom 2 a pixel is 4 wide, and 403 = 4 * 100 + 3 starts on the
    // last column of picture column 100.
    const Case cases[] = {
        {32, 1, 101, 37, ZO_KOLVANE_CHANNELS},
        {32, 2, 403, 215, ZO_KOLVANE_CHANNELS},
        {32, 3, 1234, 777, ZO_KOLVANE_RED | ZO_KOLVANE_BLUE},
        {24, 2, 250, 99, ZO_KOLVANE_CHANNELS},
        {24, 0, 0, 0, ZO_KOLVANE_GREEN | ZO_KOLVANE_BLUE},
    };
    const int32_t w = 400, h = 300;
    const int32_t sw = zo_screen_getsizex(), sh = zo_screen_getsizey();
    zo_tkolvane *k = ptr_tkolvane;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, zoom " << c.zoom);
        // On the first pass this is the null left by SetUp, later the picture of the case before.
        zo_bitmap_free(k->bitmap);
        k->bitmap = zo_bitmap_create("view", w, h, c.bits);
        for (int32_t y = 0; y < h; y++)
            for (int32_t x = 0; x < w; x++) {
                const Rgb p = colour(x, y);
                zo_bitmap_drawpixel(k->bitmap, x, y, 255, p.r, p.g, p.b, ZO_BITMAP_COPY, 255, 255,
                                    255, 255);
            }
        k->zoom = c.zoom;
        k->viewx = c.viewx;
        k->viewy = c.viewy;
        k->flags = c.flags;
        zo_kolvane_display();
        // The expected clamp: at most the zoomed size minus the screen, then at least 0, in that
        // order because the difference is negative for a picture smaller than the screen. With w
        // 400, zoom 1 and a screen 640 wide the limit is 800 - 640 = 160, so 101 stays. A mismatch
        // stops the test, as the samples below are computed from these offsets.
        ASSERT_EQ(k->viewx, std::max(0, std::min(c.viewx, (w << c.zoom) - sw)));
        ASSERT_EQ(k->viewy, std::max(0, std::min(c.viewy, (h << c.zoom) - sh)));
        int32_t wrong = 0;
        // The steps 7 and 5 are odd, so the samples drift through all positions inside blocks of
        // 2, 4 or 8 pixels and do not keep hitting the same corner.
        for (int32_t sy = 0; sy < sh; sy += 7)
            for (int32_t sx = 0; sx < sw; sx += 5) {
                // From screen to picture: add the offset, then divide by the block size. With
                // viewx 101 and zoom 1, screen column 5 shows picture column 106 >> 1 = 53.
                // Positions past the picture must be black.
                const int32_t px = (sx + k->viewx) >> c.zoom, py = (sy + k->viewy) >> c.zoom;
                Rgb want = px < w && py < h ? colour(px, py) : Rgb{0, 0, 0};
                if (!(c.flags & ZO_KOLVANE_RED))
                    want.r = 0;
                if (!(c.flags & ZO_KOLVANE_GREEN))
                    want.g = 0;
                if (!(c.flags & ZO_KOLVANE_BLUE))
                    want.b = 0;
                const Rgb got = screenat(sx, sy);
                // The count goes up for each wrong sample because it is evaluated after the
                // comparison, but just the first three are printed, so a broken view does not
                // flood the log.
                if ((got.r != want.r || got.g != want.g || got.b != want.b) && wrong++ < 3)
                    ADD_FAILURE() << "screen " << sx << "," << sy << ": " << got.r << " " << got.g
                                  << " " << got.b << ", want " << want.r << " " << want.g << " "
                                  << want.b;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(KolvaneViewTest, HiddenChannelsReadZeroAndAlphaAloneShowsGrey)
{
    struct Case {
        int32_t flags;
        Rgb expected;
    };
    // the pixel: alpha 128, red 200, green 96, blue 48 (exact in the 16-bit screen)
    const Case cases[] = {
        {ZO_KOLVANE_CHANNELS, {200, 96, 48}},
        {ZO_KOLVANE_ALPHA, {128, 128, 128}},
        {ZO_KOLVANE_ALPHA | ZO_KOLVANE_RED, {200, 0, 0}},
        {ZO_KOLVANE_GREEN | ZO_KOLVANE_BLUE, {0, 96, 48}},
    };
    zo_tkolvane *k = ptr_tkolvane;
    k->bitmap = filled(2, 2, 128, 200, 96, 48);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        k->flags = c.flags;
        zo_kolvane_display();
        const Rgb got = screenat(1, 1);
        EXPECT_EQ(got.r, c.expected.r);
        EXPECT_EQ(got.g, c.expected.g);
        EXPECT_EQ(got.b, c.expected.b);
    }
    int32_t a, r, g, b;
    // Read from the picture and not from the screen: hiding a channel must affect the drawing
    // alone.
    zo_bitmap_getpixel(k->bitmap, 1, 1, &a, &r, &g, &b);
    EXPECT_EQ(r, 200) << "the picture itself keeps its channels";
}

TEST_F(KolvaneViewTest, TheCoordinateBoxGoesToTheOtherHalfFromTheMouse)
{
    zo_tkolvane *k = ptr_tkolvane;
    const int32_t sw = zo_screen_getsizex(), sh = zo_screen_getsizey();
    // The picture fills the screen with one blue, so a pixel of another blue must belong to the
    // box.
    k->bitmap = filled(sw, sh, 255, 0, 0, 248);
    k->flags |= ZO_KOLVANE_COORDINATE;
    const int32_t fh = zo_winbox_getfontsizey(2);
    // With a height of 0 the count below would visit no row, and the checks for an empty band
    // would pass without looking.
    ASSERT_GT(fh, 0);
    // pixels of the band rows that are not the picture's blue
    auto covered = [&](int32_t y0) {
        int32_t n = 0;
        for (int32_t y = y0; y < y0 + fh; y++)
            for (int32_t x = 0; x < 8; x++)
                n += screenat(x, y).b != 248;
        return n;
    };
    zo_mouse_setposx(300);
    zo_mouse_setposy(sh - 10); // lower half: the box at the top
    zo_kolvane_display();
    EXPECT_GT(covered(0), 0);
    EXPECT_EQ(covered(sh - fh), 0);
    zo_mouse_setposy(10); // upper half: at the bottom
    zo_kolvane_display();
    EXPECT_EQ(covered(0), 0);
    EXPECT_GT(covered(sh - fh), 0);
}

TEST_F(KolvaneViewTest, TheWindowFieldsFollowThePictureAndTheDrawMode)
{
    zo_tkolvane *k = ptr_tkolvane;
    k->bitmap = filled(12, 5, 255, 0, 0, 0);
    zo_bitmap_setname(k->bitmap, "hedge");
    k->drawmode = 3;
    zo_kolvane_displaywindow();
    EXPECT_STREQ(k->nameedit, "hedge");
    EXPECT_EQ(k->sizex, 12);
    EXPECT_EQ(k->sizey, 5);
    EXPECT_EQ(k->bitperpixel, 32);
    EXPECT_STREQ(k->rendername, "gouradd");
    // The table below has modes 0 to 9, so 10 is the first value past its end.
    k->drawmode = 10; // outside the modes: the name stays
    zo_kolvane_displaywindow();
    EXPECT_STREQ(k->rendername, "gouradd");
    const char *names[] = {"flat",    "gour",       "flatadd",    "gouradd",   "flatsub",
                           "goursub", "flatbinary", "gourbinary", "flatalpha", "gouralpha"};
    for (int32_t m = 0; m < 10; m++)
        EXPECT_STREQ(zo_kolvane_getdrawmodename(m), names[m]);
    EXPECT_EQ(zo_kolvane_getdrawmodename(-1), nullptr);
}

namespace
{

// A drag with the left button from (x0, y) to (x1, y), then a right click that ends the
// tool.
void drag(int32_t x0, int32_t x1, int32_t y)
{
    // The end of a poll separates position, press, move and release, so the tool meets them one
    // after another and sees the start of the drag before its end. All of it is queued before the
    // tool is called.
    zotest::inputMove(x0, y);
    sdk_input_endpoll();
    sdk_input_button(zotest::InputLeft, 1);
    sdk_input_endpoll();
    sdk_input_move(x1, y);
    sdk_input_endpoll();
    sdk_input_button(zotest::InputLeft, 0);
    sdk_input_endpoll();
    zotest::inputClick(x1, y, zotest::InputRight);
}

// A 100 x 2 picture whose column x has red x.
zo_tbitmap *columns()
{
    zo_tbitmap *p = zo_bitmap_create("columns", 100, 2, 32);
    for (int32_t y = 0; y < 2; y++)
        for (int32_t x = 0; x < 100; x++)
            zo_bitmap_drawpixel(p, x, y, 255, x, 0, 0, ZO_BITMAP_COPY, 255, 255, 255, 255);
    return p;
}

// Reads row 1. The drags keep the same y, so the two equal rows are not moved against each other.
int32_t redat(zo_tbitmap *p, int32_t x)
{
    int32_t a, r, g, b;
    zo_bitmap_getpixel(p, x, 1, &a, &r, &g, &b);
    return r;
}

} // namespace

TEST_F(KolvaneViewTest, ShiftPictureWrapsTheColumnsAndCutsALongMove)
{
    struct Case {
        int32_t from, to;
        int32_t column0, column70; // red found there afterwards
    };
    // After a move of d, column c holds the old column (c - d) modulo 100. For +20, column 0 gets
    // -20, which wraps to 80, and column 70 gets 50. For the cut -99, column 70 gets 169, which
    // wraps to 69.
    const Case cases[] = {
        {300, 270, 30, 0},  // -30: column 30 to 0, column 0 to 70
        {400, 150, 99, 69}, // -250 is cut to -99: column 99 to 0
        {200, 220, 80, 50}, // +20
    };
    zo_tkolvane *k = ptr_tkolvane;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.to - c.from);
        zo_bitmap_free(k->bitmap);
        k->bitmap = columns();
        drag(c.from, c.to, 200);
        zo_kolvane_shiftpicture();
        EXPECT_EQ(redat(k->bitmap, 0), c.column0);
        EXPECT_EQ(redat(k->bitmap, 70), c.column70);
        // Stops here on null, because the next line reads a pixel through the pointer.
        ASSERT_NE(k->undobitmap, nullptr);
        EXPECT_EQ(redat(k->undobitmap, 0), 0) << "the undo step holds the picture before";
    }
}

TEST_F(KolvaneViewTest, ShiftViewMovesTheOffsetAgainstTheDrag)
{
    zo_tkolvane *k = ptr_tkolvane;
    // Larger than the screen by far, so the new offset is not clamped and shows the plain sum.
    k->bitmap = filled(2000, 2000, 255, 0, 0, 0);
    k->viewx = 100;
    drag(300, 260, 200);
    zo_kolvane_shiftview();
    // The drag is 260 - 300 = -40, and 100 - (-40) = 140: the picture follows the pointer.
    EXPECT_EQ(k->viewx, 140);
    EXPECT_EQ(k->viewy, 0);
}

namespace
{

std::string g_viewerfile; // what the viewer's file selector answers

// Answers the file selector by copying g_viewerfile into the buffer passed as callback parameter
// 2. The name must therefore be set before the viewer runs.
int32_t viewerselect()
{
    std::strcpy((char *)zo_plugin_callbackgetvoidparameter(2), g_viewerfile.c_str());
    return 0;
}

// A window of the viewer's size with its three buttons where the viewer has them, for
// the positions of scripted clicks (both are centred).
zo_twbwindow *viewerprobe()
{
    zo_twbwindow *w = zo_winbox_windowcreate(
        "Media viewer",
        zo_winbox_windowcreatebitmap("Media viewer", 204, 71, nullptr, zo_winbox_getcolor1(),
                                     zo_winbox_getcolor2(), zo_winbox_getcolor3()),
        nullptr, 0, -1, -1);
    zo_winbox_windowcreatebuttonressource(w, "Select", "Select", nullptr, 2, 37, 0, 0, 0);
    zo_winbox_windowcreatebuttonressource(w, "View", "View", nullptr, 2, 59, 0, 0, 0);
    zo_winbox_windowcreatebuttonressource(w, "Cancel", "Cancel", nullptr, 174, 59, 0, 0, 0);
    return w;
}

} // namespace

TEST_F(KolvaneViewTest, TheMediaViewerShowsAPictureFileOverTheScreen)
{
    zo_plugin_callbackinsert("zo_winbox_fileselectcb", (zo_tfunction)&viewerselect);
    zo_tbitmap *p = filled(8, 8, 255, 248, 0, 0);
    ASSERT_EQ(zo_bitmap_save(p, "viewer.kvx"), 0);
    zo_bitmap_free(p);

    // "View" with no file name does nothing
    zo_screen_clear();
    // The probe is gone before the viewer starts; what remains are the queued clicks at its
    // buttons' positions. Cancel is needed to end the viewer after the View that does nothing.
    zo_twbwindow *probe = viewerprobe();
    ASSERT_TRUE(zotest::clickRessource(probe, "View"));
    ASSERT_TRUE(zotest::clickRessource(probe, "Cancel"));
    zo_winbox_windowkill(probe);
    zo_kolvane_viewpict();
    EXPECT_EQ(screenat(0, 0).r, 0);

    // a picture file picked in the selector fills the screen until a mouse button
    g_viewerfile = "viewer.kvx";
    zo_screen_clear();
    probe = viewerprobe();
    ASSERT_TRUE(zotest::clickRessource(probe, "Select"));
    ASSERT_TRUE(zotest::clickRessource(probe, "View"));
    zotest::inputClick(1, 1); // the button the picture waits for
    ASSERT_TRUE(zotest::clickRessource(probe, "Cancel"));
    zo_winbox_windowkill(probe);
    // This second run goes through the script binding, while the first one called the function
    // directly.
    zotest::callInt("zo_kolvane_viewpict");
    const int32_t sw = zo_screen_getsizex(), sh = zo_screen_getsizey();
    // The corners lie outside the centred window, so they show what the viewer left on the screen
    // itself.
    EXPECT_EQ(screenat(0, 0).r, 248) << "outside the window the picture stays";
    EXPECT_EQ(screenat(sw - 1, sh - 1).r, 248) << "resampled to the whole screen";
    // Nothing is left over: the picture took its one click and Cancel was still there to close the
    // window.
    EXPECT_EQ(zotest::inputPending(), 0);
    zo_file_kill("viewer.kvx");
}
