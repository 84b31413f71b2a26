// Polling windows with scripted pointer input: the header buttons, the system menu,
// presses outside and inside the content, dragging, the menu strip, resources, and the
// end of input taken as a close.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_screen.h"
#include "engine/winbox/zo_winbox.h"
#include "tests/support/zo_testinput.h"
#include "tests/support/zo_testwinbox.h"

namespace
{

const int32_t k_x = 100, k_y = 80;   // window position
const int32_t k_cx = 104, k_cy = 96; // its content origin
const int32_t k_cw = 202, k_ch = 82; // content of 100 x 40 units

class WinboxWindowPollTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_run.installed());
        zotest::bytes noise = zotest::pattern(size_t(zo_screen_getsize()), 3);
        std::memcpy(zo_screen_getbuffer(), noise.data(), noise.size());
    }

    static zo_twbwindow *create(int32_t flag = 0, zo_twinboxmenu *menu = nullptr)
    {
        zo_tbitmap *picture = zo_winbox_windowcreatebitmap(
            "content", 100, menu ? 31 : 40, menu, zo_winbox_getcolor1(), zo_winbox_getcolor2(),
            zo_winbox_getcolor3());
        zo_twbwindow *window = zo_winbox_windowcreate("Poll", picture, menu, flag, k_x, k_y);
        zo_winbox_windowdisplay(window);
        return window;
    }
    // A click seen as a press even right after an earlier release: the button state
    // goes from released to up in a poll of its own first.
    static void click(int32_t x, int32_t y, int32_t button = zotest::InputLeft)
    {
        zotest::inputWait(1);
        zotest::inputClick(x, y, button);
    }
    // The button held at (x1, y1), moved to (x2, y2), released.
    static void drag(int32_t button, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
    {
        zotest::inputWait(1);
        sdk_input_move(x1, y1);
        sdk_input_button(button, 1);
        sdk_input_endpoll();
        sdk_input_move((x1 + x2) / 2, (y1 + y2) / 2);
        sdk_input_endpoll();
        sdk_input_move(x2, y2);
        sdk_input_endpoll();
        sdk_input_button(button, 0);
        sdk_input_endpoll();
    }

    // Frames of a tool's loop until one brings a left press; false when none does.
    static bool framesUntilPressed()
    {
        for (int32_t i = 0; i < 8; i++) {
            zo_mouse_displaydynamic();
            if (zo_mouse_getleftbutton() == 1)
                return true;
        }
        return false;
    }

    zotest::WinboxRun m_run;
};

} // namespace

TEST_F(WinboxWindowPollTest, CloseButtonClosesAndLeavesTheLeftButtonHeld)
{
    zo_twbwindow *window = create();
    zotest::closeWindow(window);
    int32_t px = -1, py = -1;
    EXPECT_EQ(zo_winbox_windowtest(window, &px, &py), -1);
    EXPECT_EQ(px, -1);
    EXPECT_EQ(py, -1);
    EXPECT_EQ(zo_mouse_getleftbutton(), 2);
    zo_winbox_windowkill(window);
}

TEST_F(WinboxWindowPollTest, PressesOutsideAndInsideTheContent)
{
    struct Case {
        int32_t flag;
        int32_t x, y;
        int32_t px, py;
    };
    const Case cases[] = {
        {0, 5, 5, -1, -1},             // elsewhere on the screen
        {0, k_cx + 7, k_cy + 9, 7, 9}, // in the content
        {0, k_cx + k_cw - 1, k_cy + k_ch - 1, k_cw - 1, k_ch - 1},
        {0, k_cx + k_cw, k_cy + 3, -1, -1}, // the right border
        {0, k_cx + 3, k_cy + k_ch, -1, -1}, // the bottom border
        // without a header, the header's place is outside the content, buttons included
        {zo_wbwindow_flagnoheader, k_x + 3, k_y + 3, -1, -1},
        {zo_wbwindow_flagnoheader, k_x + k_cw + 6, k_y + 3, -1, -1},
        {zo_wbwindow_flagnoheader, k_x + 60, k_y + 5, -1, -1},
        {zo_wbwindow_flagnoheader, k_cx, k_cy, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "flag " << c.flag << " at " << c.x << ", " << c.y);
        zo_twbwindow *window = create(c.flag);
        click(c.x, c.y);
        int32_t px = -5, py = -5;
        EXPECT_EQ(zo_winbox_windowtest(window, &px, &py), 0);
        EXPECT_EQ(px, c.px);
        EXPECT_EQ(py, c.py);
        EXPECT_EQ(zo_winbox_windowgetposx(window), k_x);
        EXPECT_EQ(zo_winbox_windowgetposy(window), k_y);
        // what is left of the script is its end: the next test is a close
        EXPECT_EQ(zo_winbox_windowtest(window, &px, &py), -1);
        zo_winbox_windowkill(window);
    }
}

TEST_F(WinboxWindowPollTest, EndedInputIsAClose)
{
    zo_twbwindow *window = create();
    int32_t px = -1, py = -1;
    EXPECT_EQ(zo_winbox_windowtest(window, &px, &py), -1); // nothing queued at all
    zotest::inputMove(k_cx + 4, k_cy + 4);
    zotest::inputWait(5);
    EXPECT_EQ(zo_winbox_windowtest(window, &px, &py), -1); // moves but no press
    EXPECT_EQ(zotest::inputPending(), 0);
    // the middle button is not a press a window waits for
    click(k_cx + 4, k_cy + 4, zotest::InputMiddle);
    EXPECT_EQ(zo_winbox_windowtest(window, &px, &py), -1);
    EXPECT_EQ(px, -1);
    // a right press outside the content is ignored as well
    click(5, 5, zotest::InputRight);
    EXPECT_EQ(zo_winbox_windowtest(window, &px, &py), -1);
    zo_winbox_windowkill(window);
}

TEST_F(WinboxWindowPollTest, DynamicTestWithoutPressAnswersOutside)
{
    zo_twbwindow *window = create();
    int32_t px = 9, py = 9;
    EXPECT_EQ(zo_winbox_windowtestdynamic(window, &px, &py), 0);
    EXPECT_EQ(px, -1);
    EXPECT_EQ(py, -1);

    // a press seen in the frame is handled like the modal test's
    click(k_cx + 11, k_cy + 12);
    ASSERT_TRUE(framesUntilPressed());
    EXPECT_EQ(zo_winbox_windowtestdynamic(window, &px, &py), 0);
    EXPECT_EQ(px, 11);
    EXPECT_EQ(py, 12);

    zotest::closeWindow(window);
    ASSERT_TRUE(framesUntilPressed());
    EXPECT_EQ(zo_winbox_windowtestdynamic(window, &px, &py), -1);
    EXPECT_EQ(zo_mouse_getleftbutton(), 2);
    zo_winbox_windowkill(window);
}

TEST_F(WinboxWindowPollTest, DraggingMovesTheWindowAndItsBackground)
{
    struct Case {
        int32_t flag, button, x1, y1;
        int32_t dx, dy; // expected move for a pointer move of (30, 20)
    };
    const Case cases[] = {
        {0, zotest::InputRight, k_cx + 20, k_cy + 20, 30, 20},
        {zo_wbwindow_flagnoheader, zotest::InputRight, k_cx + 20, k_cy + 20, 30, 20},
        {zo_wbwindow_flaglockposy, zotest::InputRight, k_cx + 20, k_cy + 20, 30, 0},
        {zo_wbwindow_flaglockposx, zotest::InputLeft, k_x + 60, k_y + 6, 0, 20}, // header
    };
    std::vector<uint16_t> before(zo_screen_getbuffer(), zo_screen_getbuffer() + 640 * 528);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "flag " << c.flag);
        zo_twbwindow *window = create(c.flag);
        drag(c.button, c.x1, c.y1, c.x1 + 30, c.y1 + 20);
        int32_t px = 0, py = 0;
        EXPECT_EQ(zo_winbox_windowtest(window, &px, &py), 0);
        EXPECT_EQ(px, -2);
        EXPECT_EQ(py, -2);
        EXPECT_EQ(zo_winbox_windowgetposx(window), k_x + c.dx);
        EXPECT_EQ(zo_winbox_windowgetposy(window), k_y + c.dy);
        zo_winbox_windowkill(window);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), zo_screen_getbuffer()));
    }
}

TEST_F(WinboxWindowPollTest, SystemMenuCloseClosesTheWindow)
{
    zo_twbwindow *window = create();
    int32_t fw = zo_winbox_getfontsizex(ZO_WINBOX_FONTPROPORTIONAL);
    int32_t fh = zo_winbox_getfontsizey(ZO_WINBOX_FONTPROPORTIONAL);
    ASSERT_GT(fh, 0);
    int32_t mx = k_x + 4, my = k_y + 4;
    click(mx, my);
    // "Close" is the fifth row of the list rolled down at the pointer
    click(mx + 10 + fw, my + 10 + 4 * fh + fh / 2);
    int32_t px = -1, py = -1;
    EXPECT_EQ(zo_winbox_windowtest(window, &px, &py), -1);
    EXPECT_EQ(zo_mouse_getleftbutton(), 2);
    // the release after the click on "Close" is still queued: the close came from the
    // menu and not from the end of input
    EXPECT_EQ(zotest::inputPending(), 1);
    zo_winbox_windowkill(window);
}

TEST_F(WinboxWindowPollTest, SystemMenuWithoutChoiceWaitsAgain)
{
    zo_twbwindow *window = create();
    click(k_x + 4, k_y + 4);
    click(600, 500); // beside the list: no choice
    click(k_cx + 3, k_cy + 4);
    int32_t px = -1, py = -1;
    EXPECT_EQ(zo_winbox_windowtest(window, &px, &py), 0);
    EXPECT_EQ(px, 3);
    EXPECT_EQ(py, 4);
    zo_winbox_windowkill(window);
}

TEST_F(WinboxWindowPollTest, MenuStripChoiceGivesTitleAndItem)
{
    zo_twinboxmenu *menu = zo_winbox_createmenu();
    for (const char *title : {"File", "Edit", "View"})
        for (const char *item : {"One", "Two", "Three"})
            zo_winbox_addmenu(menu, title, item);
    zo_twbwindow *window = create(0, menu);
    int32_t w2 = zo_winbox_getfontsizex(ZO_WINBOX_FONTPROPORTIONAL);
    int32_t h2 = zo_winbox_getfontsizey(ZO_WINBOX_FONTPROPORTIONAL);
    int32_t sx = k_cx + 1 * (7 * w2 + 3) + 5; // slot of title 1
    click(sx + 10, k_cy + 5);
    click(sx + 20, k_cy + h2 + 4 + 10 + h2 + h2 / 2); // its item 2
    int32_t px = 0, py = 0;
    EXPECT_EQ(zo_winbox_windowtest(window, &px, &py), 258);
    EXPECT_EQ(px, -1);
    EXPECT_EQ(py, -1);
    zo_winbox_windowkill(window);
}

TEST_F(WinboxWindowPollTest, ClickedResourceIsActivatedOnce)
{
    zo_twbwindow *window = create();
    int32_t value = 5;
    zo_winbox_windowcreatecheckboxressource(window, "check", "Check", 2, 2, 4, 0, &value, 0);
    zo_winbox_windowcreatetextressource(window, "label", "Label", 20, 20, 0);
    zo_winbox_windowdisplay(window);

    ASSERT_TRUE(zotest::clickRessource(window, "check"));
    EXPECT_FALSE(zotest::clickRessource(window, "missing"));
    int32_t px = -1, py = -1;
    EXPECT_EQ(zo_winbox_windowtest(window, &px, &py), 0);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(zo_winbox_windowtestressource(window, "check"), 1);
    EXPECT_EQ(zo_winbox_windowtestressource(window, "check"), 0);

    // a press on another resource clears a flag nobody read
    zotest::clickRessource(window, "check");
    EXPECT_EQ(zo_winbox_windowtest(window, &px, &py), 0);
    EXPECT_EQ(value, 5);
    zotest::clickRessource(window, "label");
    EXPECT_EQ(zo_winbox_windowtest(window, &px, &py), 0);
    EXPECT_EQ(zo_winbox_windowtestressource(window, "check"), 0);
    EXPECT_EQ(zo_winbox_windowtestressource(window, "label"), 1);
    zo_winbox_windowkill(window);
}

TEST_F(WinboxWindowPollTest, NotInstalledAnswersClose)
{
    zo_twbwindow *window = create();
    click(k_cx + 3, k_cy + 3);
    zo_tbitmap *logo = ptr_twinbox->logo;
    ptr_twinbox->logo = nullptr;
    int32_t px = 7, py = 7;
    EXPECT_EQ(zo_winbox_windowtest(window, &px, &py), -1);
    EXPECT_EQ(zo_winbox_windowtestdynamic(window, &px, &py), -1);
    EXPECT_EQ(px, 7);
    EXPECT_EQ(py, 7);
    ptr_twinbox->logo = logo;
    zo_winbox_windowkill(window);
}

TEST_F(WinboxWindowPollTest, DynamicTestDragsAScrollerKnobWhileTheButtonIsHeld)
{
    zo_twbwindow *window = create();
    int32_t lo = 0, hi = 100, value = 7, inertia = 7;
    zo_winbox_windowcreatehscrollerressource(window, "scroll", "", 5, 10, &lo, &hi, 10, &value,
                                             &inertia, 0);
    int32_t x = k_cx + 10, y = k_cy + 20 + 10; // the scroller's left edge, mid-height
    zotest::inputWait(1);
    sdk_input_move(x + 58, y);
    sdk_input_button(zotest::InputLeft, 1);
    sdk_input_endpoll();
    sdk_input_move(x + 83, y);
    sdk_input_endpoll();
    sdk_input_move(x + 83, 3); // held but outside the content: no drag
    sdk_input_endpoll();

    int32_t px = 0, py = 0;
    ASSERT_TRUE(framesUntilPressed());
    EXPECT_EQ(zo_winbox_windowtestdynamic(window, &px, &py), 0);
    EXPECT_EQ(px, 68);
    EXPECT_EQ(inertia, 0); // the press puts the knob under the pointer
    zo_mouse_displaydynamic();
    ASSERT_EQ(zo_mouse_getleftbutton(), 2);
    EXPECT_EQ(zo_winbox_windowtestdynamic(window, &px, &py), 0);
    EXPECT_EQ(px, -1);
    EXPECT_EQ(py, -1);
    EXPECT_EQ(inertia, 50); // ((83 - 58) x 100) / 50
    zo_mouse_displaydynamic();
    EXPECT_EQ(zo_winbox_windowtestdynamic(window, &px, &py), 0);
    EXPECT_EQ(inertia, 50);
    EXPECT_EQ(value, 7); // the value follows through the display only
    zo_winbox_windowkill(window);
}
