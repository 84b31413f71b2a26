// Windows: content pictures, placement, the saved background through display, moves,
// refresh and kill, and the bare window without header.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/kernel/zo_lowmem.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "engine/winbox/zo_winbox.h"
#include "tests/support/zo_testscreen.h"
#include "tests/support/zo_testwinbox.h"

namespace
{

// Runs each test on a toolkit installed by m_run and a screen filled with noise. Noise matters for
// the restore checks: on a plain background, pixels put back at the wrong place would look right.
// The screen size is asserted because the expected positions are worked out from 640 x 528.
class WinboxWindowCreateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_run.installed());
        ASSERT_EQ(zo_screen_getsizex(), 640);
        ASSERT_EQ(zo_screen_getsizey(), 528);
        fillscreen(7);
    }

    // The same seed gives the same picture, while another seed stands for a desktop that has been
    // redrawn.
    static void fillscreen(uint32_t seed)
    {
        zotest::bytes noise = zotest::pattern(size_t(zo_screen_getsize()), seed);
        std::memcpy(zo_screen_getbuffer(), noise.data(), noise.size());
    }
    // Reads the 16-bit screen directly and does no clipping, so x and y must lie on the screen.
    static uint16_t at(int32_t x, int32_t y)
    {
        return zo_screen_getbuffer()[y * zo_screen_getsizex() + x];
    }
    // Sizes are in units of two pixels. The picture is usually handed on to
    // zo_winbox_windowcreate, after which the tests no longer free it; one that is not handed on
    // must be freed by the test.
    static zo_tbitmap *content(int32_t w, int32_t h, zo_twinboxmenu *menu = nullptr)
    {
        return zo_winbox_windowcreatebitmap("content", w, h, menu, zo_winbox_getcolor1(),
                                            zo_winbox_getcolor2(), zo_winbox_getcolor3());
    }

    zotest::WinboxRun m_run;
};

} // namespace

// Across, (640 - 274) / 2 = 183: the 4-pixel side border is left out of the sum. Down, (528 - 54 -
// 16) / 2 = 229: the header's 16 rows do count.
TEST_F(WinboxWindowCreateTest, CentresOnContentAndHeaderOnly)
{
    zo_tbitmap *picture = content(136, 26);
    ASSERT_EQ(zo_bitmap_getsizex(picture), 274);
    ASSERT_EQ(zo_bitmap_getsizey(picture), 54);
    zo_twbwindow *window = zo_winbox_windowcreate("Centred", picture, nullptr, 0, -1, -1);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(zo_winbox_windowgetheadsizey(window), 16);
    EXPECT_EQ(zo_winbox_windowgetheadsizex(window), 4);
    EXPECT_EQ(zo_winbox_windowgetposx(window), 183);
    EXPECT_EQ(zo_winbox_windowgetposy(window), 229);
    zo_winbox_windowkill(window);

    // one of the two at -1 is a position, not a request to centre
    window = zo_winbox_windowcreate("Placed", content(136, 26), nullptr, 0, -1, 40);
    EXPECT_EQ(zo_winbox_windowgetposx(window), -1);
    EXPECT_EQ(zo_winbox_windowgetposy(window), 40);
    zo_winbox_windowkill(window);
}

// The window saves what lies behind it and kill puts that back, clipped to the screen. The two
// cases wholly outside must draw nothing at all, which the comparison with c.visible checks.
TEST_F(WinboxWindowCreateTest, KillRestoresTheScreenByteForByte)
{
    struct Case {
        int32_t x, y;
        bool visible;
    };
    const Case cases[] = {
        {-1, -1, true},    // centred
        {-60, 20, true},   // half off the left edge
        {600, 500, true},  // over the right and bottom edges
        {30, -10, true},   // over the top edge
        {-900, 40, false}, // wholly off screen
        {640, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << ", " << c.y);
        // Each x gives its own seed; a negative sum wraps to a large unsigned number, which is
        // well defined.
        fillscreen(uint32_t(100 + c.x));
        std::vector<uint16_t> before = zotest::screenPixels();
        zo_twbwindow *window =
            zo_winbox_windowcreate("Window", content(136, 26), nullptr, 0, c.x, c.y);
        ASSERT_NE(window, nullptr);
        zo_winbox_windowdisplay(window);
        EXPECT_EQ(zotest::screenPixels() != before, c.visible);
        // The saved background has to remain the one from before the first display. If the second
        // display saved the screen anew, kill would put the window's own pixels back.
        zo_winbox_windowdisplay(window); // a second display blends over the same pixels
        zo_winbox_windowkill(window);
        EXPECT_TRUE(zotest::screenPixels() == before);
    }
}

// B overlaps A when it is first displayed, so B's saved background contains part of A. B therefore
// has to go first: killing A earlier would let B bring pieces of A back. The move takes B partly
// over the left edge, and its old place must be restored too.
TEST_F(WinboxWindowCreateTest, MovedWindowsAndReverseOrderRestoreTheScreen)
{
    std::vector<uint16_t> before = zotest::screenPixels();
    zo_twbwindow *a = zo_winbox_windowcreate("A", content(60, 30), nullptr, 0, 40, 40);
    zo_winbox_windowdisplay(a);
    zo_twbwindow *b = zo_winbox_windowcreate("B", content(60, 30), nullptr, 0, 90, 70);
    zo_winbox_windowdisplay(b);
    zo_winbox_windowsetpos(b, -30, 400);
    EXPECT_EQ(zo_winbox_windowgetposx(b), -30);
    EXPECT_EQ(zo_winbox_windowgetposy(b), 400);
    zo_winbox_windowdisplay(b);
    zo_winbox_windowkill(b);
    zo_winbox_windowkill(a);
    EXPECT_TRUE(zotest::screenPixels() == before);
}

// After the desktop is redrawn the saved background is out of date. The refresh has to come before
// the next display, while the screen holds only the new desktop; without it kill would put a
// rectangle of the old noise back.
TEST_F(WinboxWindowCreateTest, RefreshTakesWhatWasDrawnBehindTheWindow)
{
    zo_twbwindow *window = zo_winbox_windowcreate("W", content(40, 20), nullptr, 0, 100, 100);
    zo_winbox_windowdisplay(window);
    fillscreen(99); // the desktop behind is drawn anew
    std::vector<uint16_t> behind = zotest::screenPixels();
    zo_winbox_windowrefresh(window);
    zo_winbox_windowdisplay(window);
    EXPECT_FALSE(zotest::screenPixels() == behind);
    zo_winbox_windowkill(window);
    EXPECT_TRUE(zotest::screenPixels() == behind);
}

// A side of n units is 2 x n + 2 pixels, and a menu adds 18 rows: 5 units give 12, or 30 with the
// bar. A size that comes to 0 gives no picture, as with -1 wide (-2 + 2) or -10 high with a menu
// (-20 + 2 + 18). At -9 two rows remain, fewer than the bar needs.
TEST_F(WinboxWindowCreateTest, ContentPictureSizesInUnits)
{
    struct Case {
        int32_t w, h;
        bool menu;
        int32_t sizex, sizey;
    };
    const Case cases[] = {
        {10, 5, false, 22, 12},
        {10, 5, true, 22, 30},
        {136, 26, false, 274, 54},
        {0, 0, false, 2, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << (c.menu ? " menu" : ""));
        zo_twinboxmenu *menu = c.menu ? zo_winbox_createmenu() : nullptr;
        zo_tbitmap *picture = content(c.w, c.h, menu);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(zo_bitmap_getsizex(picture), c.sizex);
        EXPECT_EQ(zo_bitmap_getsizey(picture), c.sizey);
        EXPECT_EQ(zo_bitmap_getbitpixel(picture), 16);
        EXPECT_EQ(zo_bitmap_getcrunch(picture), 2);
        // No window took this picture over, so it is freed here.
        zo_bitmap_free(picture);
        zo_winbox_freemenu(menu);
    }
    EXPECT_EQ(content(-1, 4), nullptr);
    zo_twinboxmenu *menu = zo_winbox_createmenu();
    EXPECT_EQ(content(3, -10, menu), nullptr);
    // a menu picture shorter than its bar rows is edged without writing past its end
    zo_tbitmap *shortbar = content(3, -9, menu);
    ASSERT_NE(shortbar, nullptr);
    EXPECT_EQ(zo_bitmap_getsizey(shortbar), 2);
    zo_bitmap_free(shortbar);
    zo_winbox_freemenu(menu);
}

// Three pure colours tell the edges apart: c3 runs along the top and left, c1 along the right and
// bottom. Each line stops one pixel short of the corner where the two colours would meet. With a
// menu the bar takes rows 0 to 17, and the content's own edge starts again at row 18.
TEST_F(WinboxWindowCreateTest, ContentPictureHasARaisedEdge)
{
    const int32_t c1 = 0x001F, c2 = 0x07E0, c3 = 0xF800;
    zo_tbitmap *plain = zo_winbox_windowcreatebitmap("plain", 10, 5, nullptr, c1, c2, c3);
    int32_t w = 22, h = 12;
    EXPECT_EQ(zo_bitmap_getrawpixel(plain, 0, 0), c3);
    EXPECT_EQ(zo_bitmap_getrawpixel(plain, w - 2, 0), c3);
    EXPECT_NE(zo_bitmap_getrawpixel(plain, w - 1, 0), c3); // corner keeps the background
    EXPECT_EQ(zo_bitmap_getrawpixel(plain, 0, h - 2), c3);
    EXPECT_EQ(zo_bitmap_getrawpixel(plain, w - 1, 1), c1);
    EXPECT_EQ(zo_bitmap_getrawpixel(plain, w - 1, h - 1), c1);
    EXPECT_EQ(zo_bitmap_getrawpixel(plain, 1, h - 1), c1);
    EXPECT_NE(zo_bitmap_getrawpixel(plain, 0, h - 1), c1);
    int32_t inside = zo_bitmap_getrawpixel(plain, 5, 5);
    EXPECT_NE(inside, c1);
    EXPECT_NE(inside, c3);
    zo_bitmap_free(plain);

    zo_twinboxmenu *menu = zo_winbox_createmenu();
    zo_tbitmap *barred = zo_winbox_windowcreatebitmap("barred", 10, 5, menu, c1, c2, c3);
    h = 30;
    // The bar closes with a c1 row at 16 and a c3 row at 17, the last of its 18 rows.
    EXPECT_EQ(zo_bitmap_getrawpixel(barred, 5, 16), c1); // under the bar
    EXPECT_EQ(zo_bitmap_getrawpixel(barred, 5, 17), c3);
    EXPECT_EQ(zo_bitmap_getrawpixel(barred, 0, 18), c3);
    EXPECT_EQ(zo_bitmap_getrawpixel(barred, w - 1, 18), c1);
    EXPECT_EQ(zo_bitmap_getrawpixel(barred, 5, h - 1), c1);
    // the bar picture covers the top rows whatever the edge put there
    int32_t a, r, g, b, ma, mr, mg, mb;
    zo_bitmap_getpixel(barred, 7, 3, &a, &r, &g, &b);
    zo_bitmap_getpixel(ptr_twinbox->mainmenu, 0, 3, &ma, &mr, &mg, &mb);
    // The content stores 5, 6 and 5 bits per colour, so the low bits of the bar's original colours
    // are lost and have to be masked off before comparing.
    EXPECT_EQ(r, mr & 0xF8);
    EXPECT_EQ(g, mg & 0xFC);
    EXPECT_EQ(b, mb & 0xF8);
    zo_bitmap_free(barred);
    zo_winbox_freemenu(menu);
}

// A headerless window still keeps its content at the header offsets, so the area is found with the
// same getters. The scan then requires that every changed pixel lies within the 42 x 22 content,
// which 20 x 10 units come to.
TEST_F(WinboxWindowCreateTest, HeaderlessWindowShowsOnlyItsContent)
{
    std::vector<uint16_t> before = zotest::screenPixels();
    zo_tbitmap *picture = content(20, 10);
    zo_twbwindow *bare =
        zo_winbox_windowcreate("Bare", picture, nullptr, zo_wbwindow_flagnoheader, 100, 100);
    zo_winbox_windowdisplay(bare);
    int32_t cx = 100 + zo_winbox_windowgetheadsizex(bare),
            cy = 100 + zo_winbox_windowgetheadsizey(bare);
    std::vector<uint16_t> after = zotest::screenPixels();
    int32_t sw = zo_screen_getsizex(), changed = 0, outside = 0;
    for (int32_t y = 0; y < zo_screen_getsizey(); y++)
        for (int32_t x = 0; x < sw; x++)
            if (after[y * sw + x] != before[y * sw + x]) {
                changed++;
                if (x < cx || x >= cx + 42 || y < cy || y >= cy + 22)
                    outside++;
            }
    EXPECT_GT(changed, 0);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(at(cx + 5, cy + 5), zo_bitmap_getrawpixel(picture, 5, 5));
    zo_winbox_windowkill(bare);

    zo_twbwindow *framed = zo_winbox_windowcreate("Framed", content(20, 10), nullptr, 0, 100, 100);
    zo_winbox_windowdisplay(framed);
    // The bare window has been killed by now, so the noise in before is again what lies behind the
    // framed one.
    EXPECT_NE(at(110, 100), before[100 * sw + 110]);         // header
    EXPECT_NE(at(100, cy + 5), before[(cy + 5) * sw + 100]); // left border
    zo_winbox_windowkill(framed);
}

// The window at (50, 60) has its content at (54, 76), past the 4-pixel border and the 16-row
// header. The content is 42 x 22 pixels, so (41, 21) is the last position inside.
TEST_F(WinboxWindowCreateTest, GetPixelReadsTheContentOnly)
{
    zo_twbwindow *window = zo_winbox_windowcreate("P", content(20, 10), nullptr, 0, 50, 60);
    zo_winbox_windowdisplay(window);
    int32_t cx = 54, cy = 76;
    struct Case {
        int32_t px, py;
        bool inside;
    };
    const Case cases[] = {{0, 0, true},   {41, 21, true}, {42, 0, false},
                          {0, 22, false}, {-1, 3, false}, {3, -1, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.px << ", " << c.py);
        // a red pixel on the screen there, so an inside read is told from the default
        zo_screen_drawpixel(cx + c.px, cy + c.py, 255, 248, 0, 0, 0, 255, 255, 255, 255);
        // Starting from -1 shows that the outputs are written even outside, where they become 0.
        // The red of 248 has its low three bits clear, so it comes back unchanged from a 16-bit
        // pixel.
        int32_t r = -1, g = -1, b = -1;
        zo_winbox_windowgetpixel(window, c.px, c.py, &r, &g, &b);
        EXPECT_EQ(r, c.inside ? 248 : 0);
        EXPECT_EQ(g, 0);
        EXPECT_EQ(b, 0);
    }
    zo_winbox_windowkill(window);
}

TEST_F(WinboxWindowCreateTest, NothingWithoutToolkitOrPicture)
{
    EXPECT_EQ(zo_winbox_windowcreate("none", nullptr, nullptr, 0, 0, 0), nullptr);
    // Counted before the picture is made, so an equal count afterwards proves that the failed
    // creation freed it.
    const int32_t blocks = zo_lowmem_getnbusedblock();
    zo_tbitmap *picture = content(4, 4);
    zo_tbitmap *logo = ptr_twinbox->logo;
    ptr_twinbox->logo = nullptr; // not installed
    EXPECT_EQ(zo_winbox_windowcreate("none", picture, nullptr, 0, 0, 0), nullptr);
    // Put back before the fixture takes the toolkit down; otherwise the only pointer to the logo
    // would be lost.
    ptr_twinbox->logo = logo;
    EXPECT_EQ(zo_lowmem_getnbusedblock(), blocks) << "the given-up picture was freed";
    // a null window is ignored where the operations allow it
    zo_winbox_windowrefresh(nullptr);
    zo_winbox_windowkill(nullptr);
    zo_winbox_windowsetpos(nullptr, 1, 1);
    EXPECT_EQ(zo_winbox_windowgetposx(nullptr), 0);
}
