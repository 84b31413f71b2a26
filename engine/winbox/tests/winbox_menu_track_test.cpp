// Menus on the screen: the bar and its pages, rolled-down lists tracked with scripted
// input (screen restored afterwards), loops that end when the input does, and a menu
// font without width.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/kernel/zo_driver.h"
#include "engine/media/zo_mouse.h"
#include "engine/winbox/tests/winbox_core_fixture.h"
#include "tests/support/zo_testinput.h"

namespace
{

// With the built-in fonts: a title slot of 7 x 8 pixels and 3 apart, rows of 12.
constexpr int32_t kSlot = 59;
constexpr int32_t kRow = 12;

class MenuTrackTest : public WinboxTest
{
protected:
    void SetUp() override
    {
        WinboxTest::SetUp();
        zo_mouse_resetclipping(); // the pointer may go anywhere on the screen
        ASSERT_EQ(zo_winbox_getfontsizex(ZO_WINBOX_FONTPROPORTIONAL), 8);
        ASSERT_EQ(zo_winbox_getfontsizey(ZO_WINBOX_FONTPROPORTIONAL), 12);
        m_menu = zo_winbox_createmenu();
        for (const char *title : {"File", "Edit", "View"})
            for (const char *item : {"One", "Two", "Three"})
                zo_winbox_addmenu(m_menu, title, item);
        ptr_twinbox->menufirstpage = 0;
        fill(0x1234);
    }
    void TearDown() override
    {
        zo_winbox_freemenu(m_menu);
        WinboxTest::TearDown();
    }
    // Puts the pointer at (x, y) with the left button in the given state.
    static void pointer(int32_t x, int32_t y, int32_t left)
    {
        zo_mouse_setposx(x);
        zo_mouse_setposy(y);
        zo_mouse_setleftbutton(left);
    }
    // A point inside row k of a list rolled down at (x, y).
    static int32_t rowx(int32_t x) { return x + 20; }
    static int32_t rowy(int32_t y, int32_t k) { return y + 10 + k * kRow + 5; }

    zo_twinboxmenu *m_menu = nullptr;
};

TEST_F(MenuTrackTest, RollMenuAnswersTheClickedRowAndRestoresTheScreen)
{
    zo_winbox_addmenu(m_menu, "View", zo_winbox_menuseparator);
    zo_winbox_addmenu(m_menu, "View", "Last");
    const std::vector<int32_t> before = area(0, 0, 640, 528);
    struct Case {
        int32_t x, y, button, item;
    };
    const Case cases[] = {
        {rowx(100), rowy(100, 1), zotest::InputLeft, 2},
        {rowx(100), rowy(100, 4), zotest::InputLeft, 5}, // the separator counts as a row
        {rowx(100), rowy(100, 3), zotest::InputLeft, 4}, // the separator itself
        {rowx(100), rowy(100, 1), zotest::InputRight, 0},
        {100 + 5, rowy(100, 1), zotest::InputLeft, 0},   // left of the items
        {rowx(100), rowy(100, 5), zotest::InputLeft, 0}, // below the last row
    };
    for (const Case &c : cases) {
        zotest::inputMove(300, 300);
        zotest::inputClick(c.x, c.y, c.button);
        EXPECT_EQ(zo_winbox_rollmenu(m_menu, 2 * 256, 100, 100), c.item) << c.x << "," << c.y;
        EXPECT_TRUE(area(0, 0, 640, 528) == before) << "screen restored";
        zotest::inputWait(0);
        while (zotest::inputPending() > 0)
            zo_mouse_displaydynamic();
    }
}

TEST_F(MenuTrackTest, RollMenuEndsWithoutChoiceWhenTheInputEnds)
{
    const std::vector<int32_t> before = area(0, 0, 640, 528);
    zotest::inputMove(rowx(50), rowy(50, 0)); // hovering only
    EXPECT_EQ(zo_winbox_rollmenu(m_menu, 0, 50, 50), 0);
    EXPECT_TRUE(area(0, 0, 640, 528) == before);
    EXPECT_EQ(zo_winbox_rollmenu(m_menu, 3 * 256, 50, 50), 0) << "no such title";
}

TEST_F(MenuTrackTest, ChildMenuRollsBesideItsParent)
{
    zo_winbox_addmenu(m_menu, "File", "Recent>");
    zo_twinboxmenu *child = zo_winbox_createmenu();
    for (const char *item : {"a.txt", "b.txt", "c.txt"})
        zo_winbox_addmenu(child, "Recent", item);
    const std::vector<int32_t> before = area(0, 0, 640, 528);
    // the pointer at y 40 rolls the child at ((0 + 2) x 59 + 17, 40 - 12)
    pointer(50, 40, 0);
    zotest::inputClick(rowx(135), rowy(28, 2));
    EXPECT_EQ(
        zo_winbox_rollchildmenu(m_menu, zo_winbox_getmenu(m_menu, "File", "Recent>"), child, 0), 3);
    EXPECT_TRUE(area(0, 0, 640, 528) == before);
    EXPECT_EQ(zo_winbox_rollchildmenu(m_menu, 0, child, 256), 0) << "no such child title";
    zo_winbox_freemenu(child);
}

TEST_F(MenuTrackTest, BarTitleChoiceGivesTheEntryCode)
{
    // title 1's slot spans x 76..132; its list opens at (76, 18)
    const int32_t sx = 1 * kSlot + 17;
    zotest::inputClick(sx + 10, 8);
    zo_driver_readinput(); // the press on the title
    ASSERT_EQ(zo_mouse_getleftbutton(), 1);
    zotest::inputWait(1); // the button rests up between the two clicks
    zotest::inputClick(rowx(sx), rowy(18, 1));
    EXPECT_EQ(zo_winbox_menudynamic(m_menu), 258);
    EXPECT_EQ(ptr_twinbox->menufirstpage, 0) << "one page only: back to page 0";
}

TEST_F(MenuTrackTest, BarTrackingEndsWhenTheInputEnds)
{
    pointer(17 + 2 * kSlot + 10, 8, 1); // over the third title, nothing queued
    EXPECT_EQ(zo_winbox_menudynamic(m_menu), -1);
    pointer(400, 8, 1); // beside the titles
    EXPECT_EQ(zo_winbox_menudynamic(m_menu), -1);
    EXPECT_EQ(zo_winbox_menu(m_menu), -1) << "the modal bar waits for no press that can come";
}

TEST_F(MenuTrackTest, ClickBelowTheBarTurnsThePage)
{
    // 11 titles fit on a 640-pixel bar: 23 titles make three pages
    for (int32_t t = 3; t < 23; t++)
        zo_winbox_addmenu(m_menu, ("T" + std::to_string(t)).c_str(), "x");
    pointer(100, 200, 0);
    EXPECT_EQ(zo_winbox_menudynamic(m_menu), -1);
    EXPECT_EQ(ptr_twinbox->menufirstpage, 0) << "no button down: nothing changes";
    EXPECT_EQ(ptr_twinbox->menunbtitle, 11);
    const int32_t pages[] = {1, 2, 0, 1};
    for (int32_t page : pages) {
        pointer(100, 200, 1);
        EXPECT_EQ(zo_winbox_menudynamic(m_menu), -1);
        EXPECT_EQ(ptr_twinbox->menufirstpage, page);
    }
}

TEST_F(MenuTrackTest, DrawBarShowsThePageTitles)
{
    zo_twinboxmenu *empty = zo_winbox_createmenu();
    zo_winbox_drawmenu(empty);
    const std::vector<int32_t> bare = area(0, 0, 640, 18);
    zo_winbox_freemenu(empty);
    fill(0x1234);
    zo_winbox_drawmenu(m_menu);
    EXPECT_EQ(ptr_twinbox->menunbtitle, 11);
    // the titles change the bar only inside their slots
    const std::vector<int32_t> drawn = area(0, 0, 640, 18);
    int32_t inslots = 0, outside = 0;
    for (int32_t y = 0; y < 18; y++)
        for (int32_t x = 0; x < 640; x++) {
            if (drawn[y * 640 + x] == bare[y * 640 + x])
                continue;
            (x >= 17 && x < 17 + 3 * kSlot ? inslots : outside)++;
        }
    EXPECT_GT(inslots, 0);
    EXPECT_EQ(outside, 0);
    // a page beyond the titles steps back one page
    ptr_twinbox->menufirstpage = 1;
    zo_winbox_drawmenu(m_menu);
    EXPECT_EQ(ptr_twinbox->menufirstpage, 0);
}

TEST_F(MenuTrackTest, MenuFontWithoutWidthDrawsNoTitles)
{
    zo_twinboxmenu *empty = zo_winbox_createmenu();
    zo_winbox_drawmenu(empty);
    const std::vector<int32_t> bare = area(0, 0, 640, 528);
    zo_winbox_freefont(); // the menu font has width 0 now
    ASSERT_EQ(zo_winbox_getfontsizex(ZO_WINBOX_FONTPROPORTIONAL), 0);
    fill(0x1234);
    zo_winbox_drawmenu(m_menu);
    EXPECT_EQ(ptr_twinbox->menunbtitle, 1) << "one title per page";
    EXPECT_TRUE(area(0, 0, 640, 528) == bare) << "the bar without titles";

    int32_t first = -1, last = -1;
    zo_winbox_menutitlerange(m_menu, 200, &first, &last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 1);
    fill(0x1234);
    const std::vector<int32_t> plain = area(0, 0, 640, 528);
    zo_winbox_drawmenutitles(m_menu, 100, 100, 200);
    EXPECT_TRUE(area(0, 0, 640, 528) == plain);

    pointer(100, 200, 1);
    EXPECT_EQ(zo_winbox_menudynamic(m_menu), -1);
    EXPECT_EQ(ptr_twinbox->menufirstpage, 1) << "pages of one title";
    zo_winbox_freemenu(empty);
}

} // namespace
