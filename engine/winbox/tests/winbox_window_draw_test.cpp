// Drawing into a window's content: the clipping of boxes and picture blocks at the
// content's edges, printing at content positions, and the script forms.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <vector>

#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "engine/winbox/zo_winbox.h"
#include "tests/support/zo_testscreen.h"
#include "tests/support/zo_testscript.h"
#include "tests/support/zo_testwinbox.h"

namespace
{

const int32_t k_x = 50, k_y = 60; // window position; content origin (54, 76)
const int32_t k_cx = 54, k_cy = 76;
// Each side is twice the units plus 2: 2 x 20 + 2 = 42 and 2 x 10 + 2 = 22.
const int32_t k_cw = 42, k_ch = 22; // content of 20 x 10 units

// Each test draws into a freshly displayed window and compares the screen with the picture SetUp
// took of it. Displaying the window again brings that picture back, which is how one test runs
// several cases.
class WinboxWindowDrawTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_run.installed());
        m_window = zo_winbox_windowcreate(
            "Draw",
            zo_winbox_windowcreatebitmap("content", 20, 10, nullptr, zo_winbox_getcolor1(),
                                         zo_winbox_getcolor2(), zo_winbox_getcolor3()),
            nullptr, 0, k_x, k_y);
        ASSERT_NE(m_window, nullptr);
        // The expected positions below are written with the constants, so they hold only while the
        // header measures 4 by 16 pixels.
        ASSERT_EQ(k_cx, k_x + zo_winbox_windowgetheadsizex(m_window));
        ASSERT_EQ(k_cy, k_y + zo_winbox_windowgetheadsizey(m_window));
        zo_winbox_windowdisplay(m_window);
        // Taken after the display, so the window's own pixels do not count as changes.
        m_before = zotest::screenPixels();
    }
    void TearDown() override { zo_winbox_windowkill(m_window); }

    // Screen points that changed since SetUp, as content positions.
    std::vector<std::pair<int32_t, int32_t>> changed() const
    {
        // Points outside the content are kept, with negative or too large positions, so stray
        // painting shows up too. On a screen 640 wide, index 49977 is column 57, row 78, which
        // gives (3, 2). A pixel repainted in its old colour goes unnoticed.
        std::vector<std::pair<int32_t, int32_t>> out;
        std::vector<uint16_t> now = zotest::screenPixels();
        int32_t sw = zo_screen_getsizex();
        for (size_t i = 0; i < now.size(); i++)
            if (now[i] != m_before[i])
                out.emplace_back(int32_t(i % sw) - k_cx, int32_t(i / sw) - k_cy);
        return out;
    }

    zotest::WinboxRun m_run;
    zo_twbwindow *m_window = nullptr;
    std::vector<uint16_t> m_before;
};

} // namespace

TEST_F(WinboxWindowDrawTest, BoxIsClippedToTheContentLosingItsLastColumnAndRow)
{
    struct Case {
        int32_t px, py, w, h;
        int32_t x1, y1, x2, y2; // expected painted content area, exclusive ends
    };
    // Raising a negative start keeps the far edge: -3 + 6 = 3 and -2 + 5 = 3 leave a 3 x 3 box.
    // The 100 x 100 box ends at column 41 and row 21, exclusive, so 11 x 6 pixels remain.
    const Case cases[] = {
        {2, 3, 4, 5, 2, 3, 6, 8},
        {6, 8, -4, -5, 2, 3, 6, 8},                   // negative sizes are turned round
        {-3, -2, 6, 5, 0, 0, 3, 3},                   // a negative start is raised to 0
        {0, 0, k_cw, k_ch, 0, 0, k_cw - 1, k_ch - 1}, // the whole content less one
        {30, 15, 100, 100, 30, 15, k_cw - 1, k_ch - 1},
        {-10, 0, 5, 4, 0, 0, 0, 0},      // wholly left of the content: nothing
        {k_cw + 2, 0, 3, 3, 0, 0, 0, 0}, // wholly right of it: nothing
        {0, k_ch, 3, 3, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.px << ", " << c.py << " " << c.w << " x " << c.h);
        // Wipes the box of the previous case, which changed() would otherwise count again.
        zo_winbox_windowdisplay(m_window);
        zo_winbox_windowdrawbox(m_window, c.px, c.py, c.w, c.h, 255, 248, 0, 248, 0, 255, 255, 255,
                                255);
        auto points = changed();
        // The points are distinct, so the right count together with every point lying inside the
        // area proves the area is filled without gaps.
        size_t expected = size_t((c.x2 - c.x1) * (c.y2 - c.y1));
        EXPECT_EQ(points.size(), expected);
        for (auto &p : points) {
            EXPECT_TRUE(p.first >= c.x1 && p.first < c.x2 && p.second >= c.y1 && p.second < c.y2)
                << p.first << ", " << p.second;
            uint16_t v =
                zo_screen_getbuffer()[(k_cy + p.second) * zo_screen_getsizex() + k_cx + p.first];
            // Red 248, green 0, blue 248 in RGB565: 31 in the top five bits and 31 in the low
            // five.
            EXPECT_EQ(v, 0xF81F);
        }
    }
}

TEST_F(WinboxWindowDrawTest, BitmapBlockMovesANegativeStartWithoutTrimmingTheSource)
{
    // 8 x 4 source, each pixel its own red colour (the content has none)
    zo_tbitmap *source = zo_bitmap_create("source", 8, 4, 16);
    // The shift binds before the or, so the numbers 1 to 32 land in the green bits; the last pixel
    // is 0xF800 | 32 << 5 = 0xFC00.
    for (int32_t y = 0; y < 4; y++)
        for (int32_t x = 0; x < 8; x++)
            zo_bitmap_setrawpixel(source, x, y, 0xF800 | (y * 8 + x + 1) << 5);
    // True when content position (px, py) shows the source pixel (sx, sy).
    auto shows = [&](int32_t px, int32_t py, int32_t sx, int32_t sy) {
        return zo_screen_getbuffer()[(k_cy + py) * zo_screen_getsizex() + k_cx + px] ==
               uint16_t(0xF800 | (sy * 8 + sx + 1) << 5);
    };

    zo_winbox_windowdrawbitmap(m_window, -3, -1, source, 0);
    EXPECT_TRUE(shows(0, 0, 0, 0));
    EXPECT_TRUE(shows(7, 3, 7, 3));
    // All 8 x 4 pixels arrive, whereas a box with a negative start loses the part outside.
    EXPECT_EQ(changed().size(), 32u);

    // at the right edge the block is cut to what fits the content
    zo_winbox_windowdisplay(m_window);
    zo_winbox_windowdrawbitmap(m_window, k_cw - 3, 2, source, 0);
    EXPECT_TRUE(shows(k_cw - 3, 2, 0, 0));
    EXPECT_TRUE(shows(k_cw - 1, 5, 2, 3));
    // Columns 39 to 41 fit, 3 x 4 pixels; unlike a box, a picture reaches the content's last
    // column.
    EXPECT_EQ(changed().size(), 12u);

    // a block from inside the source
    zo_winbox_windowdisplay(m_window);
    // Source position (4, 1) and size 2 x 3 follow the target position, so the block's last pixel
    // is source (5, 3).
    zo_winbox_windowdrawbitmapblock(m_window, 10, 10, 4, 1, 2, 3, source, 0);
    EXPECT_TRUE(shows(10, 10, 4, 1));
    EXPECT_TRUE(shows(11, 12, 5, 3));
    EXPECT_EQ(changed().size(), 6u);

    zo_winbox_windowdisplay(m_window);
    zo_winbox_windowdrawbitmap(m_window, 0, 0, nullptr, 0);
    zo_winbox_windowdrawbitmap(nullptr, 0, 0, source, 0);
    EXPECT_TRUE(changed().empty());
    // Drawing does not take the picture over, so the test frees it.
    zo_bitmap_free(source);
}

TEST_F(WinboxWindowDrawTest, PrintGoesToTheContentPosition)
{
    zo_winbox_windowprint(m_window, "W", 5, 4, 1, 0xFFFF);
    auto points = changed();
    // Without this check the loop would pass on a print that drew nothing.
    ASSERT_FALSE(points.empty());
    for (auto &p : points) {
        EXPECT_GE(p.first, 5);
        EXPECT_LT(p.first, 5 + zo_winbox_getfontsizex(1));
        EXPECT_GE(p.second, 4);
        EXPECT_LT(p.second, 4 + zo_winbox_getfontsizey(1));
    }
    zo_winbox_windowdisplay(m_window);
    zo_winbox_windowprint(nullptr, "W", 5, 4, 1, 0xFFFF);
    EXPECT_TRUE(changed().empty());
}

TEST_F(WinboxWindowDrawTest, ScriptFormsReportANullWindow)
{
    zo_winbox_ginstall(nullptr); // into the callback registry, as plug-ins call them
    // Only the increase counts: one error for each name called with a null window.
    int32_t errors = zotest::errorCount();
    const char *const names[] = {"zo_winbox_windowdisplay",     "zo_winbox_windowrefresh",
                                 "zo_winbox_windowkill",        "zo_winbox_windowgetposx",
                                 "zo_winbox_windowgetuserposy", "zo_winbox_windowtest",
                                 "zo_winbox_windowtestdynamic"};
    for (const char *name : names)
        EXPECT_EQ(zotest::callInt(name, {nullptr}), 0) << name;
    EXPECT_EQ(zotest::errorCount(), errors + int32_t(std::size(names)));

    EXPECT_EQ(zotest::callInt("zo_winbox_windowgetuserposx", {m_window}), k_cx);
    EXPECT_EQ(zotest::callInt("zo_winbox_windowgetuserposy", {m_window}), k_cy);

    // 248 and 252 fit the 5 red and 6 green bits exactly, so they read back unchanged.
    zo_screen_drawpixel(k_cx + 3, k_cy + 2, 255, 248, 252, 0, 0, 255, 255, 255, 255);
    zotest::callInt("zo_winbox_windowgetpixel", {m_window, 3, 2, -1, -1, -1});
    // Slots count the arguments from 0, so the three -1 placeholders are slots 3 to 5.
    EXPECT_EQ(zotest::slotInt(3), 248);
    EXPECT_EQ(zotest::slotInt(4), 252);
    EXPECT_EQ(zotest::slotInt(5), 0);

    // the pixel form draws only inside the content
    zo_winbox_windowdisplay(m_window);
    zotest::callInt("zo_winbox_windowdrawpixel",
                    {m_window, 1, 1, 255, 248, 0, 0, 0, 255, 255, 255, 255});
    // Column 42 is the first one past the content, so only the earlier pixel at (1, 1) may show.
    zotest::callInt("zo_winbox_windowdrawpixel",
                    {m_window, k_cw, 1, 255, 248, 0, 0, 0, 255, 255, 255, 255});
    auto points = changed();
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0], std::make_pair(1, 1));
}
