// A window's menu strip: its titles drawn by the window display and a choice made
// with scripted clicks answered by the window test as title x 256 + item.
#include <gtest/gtest.h>

#include "engine/media/zo_mouse.h"
#include "engine/winbox/tests/winbox_core_fixture.h"
#include "tests/support/zo_testinput.h"

namespace
{

class MenuWindowTest : public WinboxTest
{
protected:
    void SetUp() override
    {
        WinboxTest::SetUp();
        zo_mouse_resetclipping();
        ptr_twinbox->menufirstpage = 0;
        zo_twinboxmenu *menu = zo_winbox_createmenu();
        for (const char *title : {"File", "Edit", "View"})
            for (const char *item : {"One", "Two", "Three"})
                zo_winbox_addmenu(menu, title, item);
        zo_tbitmap *content =
            zo_winbox_windowcreatebitmap("menu", 150, 50, menu, zo_winbox_getcolor1(),
                                         zo_winbox_getcolor2(), zo_winbox_getcolor3());
        m_window = zo_winbox_windowcreate("Menus", content, menu, 0, 100, 100);
        ASSERT_NE(m_window, nullptr);
    }
    void TearDown() override
    {
        zo_winbox_windowkill(m_window); // frees the menu too
        WinboxTest::TearDown();
    }
    int32_t cx() const { return m_window->x + m_window->headsizex; }
    int32_t cy() const { return m_window->y + m_window->headsizey; }

    zo_twbwindow *m_window = nullptr;
};

TEST_F(MenuWindowTest, SecondItemOfSecondTitleGives258)
{
    // title 1's slot starts at content x 59 + 5; its list opens 16 rows below the content top
    const int32_t sx = cx() + 59 + 5, listy = cy() + 16;
    zotest::inputClick(sx + 10, cy() + 5);
    zotest::inputWait(1);
    zotest::inputClick(sx + 20, listy + 10 + 12 + 4);
    int32_t px = 0, py = 0;
    EXPECT_EQ(zo_winbox_windowtest(m_window, &px, &py), 258);
    EXPECT_EQ(px, -1);
    EXPECT_EQ(py, -1);
}

TEST_F(MenuWindowTest, DisplayDrawsTheTitlesInTheirSlots)
{
    zo_twinboxmenu *menu = m_window->menu;
    m_window->menu = nullptr;
    zo_winbox_windowdisplay(m_window);
    const std::vector<int32_t> bare = area(cx(), cy(), m_window->sizex, 16);
    m_window->menu = menu;
    zo_winbox_windowdisplay(m_window);
    const std::vector<int32_t> drawn = area(cx(), cy(), m_window->sizex, 16);
    int32_t changed[4] = {0, 0, 0, 0}; // per slot of 59 pixels from content x 10, and beyond
    for (int32_t y = 0; y < 16; y++)
        for (int32_t x = 0; x < m_window->sizex; x++)
            if (drawn[y * m_window->sizex + x] != bare[y * m_window->sizex + x]) {
                int32_t slot = x < 10 ? 3 : (x - 10) / 59;
                changed[slot < 3 ? slot : 3]++;
            }
    EXPECT_GT(changed[0], 0);
    EXPECT_GT(changed[1], 0);
    EXPECT_GT(changed[2], 0);
    EXPECT_EQ(changed[3], 0) << "nothing outside the three slots";
}

} // namespace
