// The toolkit's boxes: the request (hook, text console, no toolkit, headless end), the
// progress window's bar, percentage and console line, and the memory gauges.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "engine/script/zo_vub.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"
#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testdriver.h"
#include "tests/support/zo_testscreen.h"
#include "tests/support/zo_testscript.h"

namespace
{

// Tests the toolkit's boxes on an installed engine by what they leave behind: answers, console
// lines, memory blocks and screen pixels. Callbacks inserted by name, such as zo_winbox_requestcb,
// save their parameters in globals, and the test then compares these with what it passed. The
// callback below makes the driver report a text console, where boxes print instead of drawing.
// With no input queued, a box that would wait closes by itself, so the tests run unattended.
// Screen checks fill the screen first, copy it, and compare the copy after the box has gone.
int32_t consolemode()
{
    return 1;
}

// What a dialog hook received, and what it answers.
struct HookCall {
    int32_t count = 0;
    uintptr_t slot[4] = {};
    void *answer = nullptr;
};
HookCall g_hook;
// Reads four slots whatever the hooked function passes, so a test may check only the slots that
// function fills: three for the request, four for the progress call. The answer is cut to 32 bits,
// which suits small numbers but not pointers.
int32_t inthook()
{
    g_hook.count++;
    for (uint32_t i = 0; i < 4; i++)
        g_hook.slot[i] = (uintptr_t)zo_plugin_callbackgetvoidparameter(i);
    return (int32_t)(intptr_t)g_hook.answer;
}
// Lets inthook record the call, drops its shortened result and returns the whole pointer, for
// hooks whose caller expects an address.
void *voidhook()
{
    inthook();
    return g_hook.answer;
}

class BoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(zo_orvandel_install(0), 1);
        ASSERT_TRUE(zo_winbox_isinstalled());
        // The record is global and outlives the fixture, so counts from an earlier test would
        // otherwise carry over.
        g_hook = HookCall();
        zotest::captureConsole();
    }
    void TearDown() override
    {
        zo_orvandel_uninstall();
        zo_vub_install(); // the script registry outlives the engine's memory: empty it

        zo_sys_setdebugmode(0);
    }

    // Screen pixel at a content position of the window.
    static uint16_t content(zo_twbwindow *w, int32_t px, int32_t py)
    {
        // Content positions start below and to the right of the window's header sizes, so both the
        // window origin and the header are added. The buffer holds rows one after another, hence y
        // times the screen width plus x.
        int32_t x = w->x + w->headsizex + px, y = w->y + w->headsizey + py;
        return zo_screen_getbuffer()[y * zo_screen_getsizex() + x];
    }
    // Last console lines (the newest last).
    static std::vector<std::string> lastlines(int32_t n)
    {
        std::vector<std::string> lines;
        // With a ring of 500 lines, lastlines(3) reads 497, 498 and 499, so the result runs from
        // oldest to newest.
        for (int32_t i = ZO_WINBOX_CONSOLNBLINE - n; i < ZO_WINBOX_CONSOLNBLINE; i++) {
            char text[ZO_WINBOX_CONSOLNBCOLUMN + 1];
            int32_t color;
            zo_winbox_getconsolline(i, text, &color);
            lines.push_back(text);
        }
        return lines;
    }

    zotest::DriverRun m_run;
};

// Packs 8-bit channels into 5, 6 and 5 bits by dropping the low bits: 255, 0, 0 becomes 0xF800 and
// full white 0xFFFF.
uint16_t to565(int32_t r, int32_t g, int32_t b)
{
    return (uint16_t)(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
// Expected screen colour of one pixel of the bar picture, converted to the screen's 16 bits so it
// can be compared directly. The alpha value is read but not used.
uint16_t barcolumn(int32_t column, int32_t row)
{
    int32_t a, r, g, b;
    zo_bitmap_getpixel(ptr_twinbox->progressbar, column, row, &a, &r, &g, &b);
    return to565(r, g, b);
}

} // namespace

// ---------------------------------------------------------------------------
// Request

TEST_F(BoxTest, RequestHookAnswersAndNothingIsDrawn)
{
    g_hook.answer = (void *)(intptr_t)7;
    zo_plugin_callbackinsert("zo_winbox_requestcb", (zo_tfunction)&inthook);
    zotest::fillScreen(0x1234);
    std::vector<uint16_t> before = zotest::screenPixels();
    const char *question = "Save the level?";
    EXPECT_EQ(zo_winbox_request(question, 40, 50), 7);
    EXPECT_EQ(g_hook.count, 1);
    EXPECT_EQ(g_hook.slot[0], (uintptr_t)question);
    // The slots hold pointer-sized values, so the integer arguments are cut back to 32 bits before
    // comparing.
    EXPECT_EQ((int32_t)g_hook.slot[1], 40);
    EXPECT_EQ((int32_t)g_hook.slot[2], 50);
    EXPECT_TRUE(zotest::screenPixels() == before) << "a hook replaces the box entirely";
    EXPECT_TRUE(zotest::consoleLines().empty());
}

TEST_F(BoxTest, RequestOnATextConsoleAnswersOk)
{
    zo_plugin_callbackinsert("zo_driver_isconsolemodecb", (zo_tfunction)&consolemode);
    zotest::fillScreen(0x1234);
    std::vector<uint16_t> before = zotest::screenPixels();
    EXPECT_EQ(zo_winbox_request("Overwrite?", -1, -1), 0);
    // Only the answer is printed here; the question itself appears on the console in the case
    // without the toolkit, which the next test covers.
    EXPECT_EQ(zotest::consoleLines(), std::vector<std::string>{"Ok."});
    EXPECT_TRUE(zotest::screenPixels() == before);
}

TEST_F(BoxTest, RequestWithoutToolkitAnswersOkInsteadOfWaiting)
{
    zo_winbox_uninstall();
    ASSERT_FALSE(zo_winbox_isinstalled());
    EXPECT_EQ(zo_winbox_request("Overwrite?", -1, -1), 0);
    EXPECT_EQ(zotest::consoleLines(), (std::vector<std::string>{"", "Overwrite?", "Ok."}));
}

TEST_F(BoxTest, RequestEndsAsCancelWhenTheInputIsUsedUp)
{
    // a headless run without input: the box shows, then takes the Cancel path
    zotest::fillScreen(0x1234);
    std::vector<uint16_t> before = zotest::screenPixels();
    EXPECT_EQ(zo_winbox_request("Quit?", -1, -1), -1);
    EXPECT_EQ(lastlines(3), (std::vector<std::string>{"", "Quit?", "Cancel."}));
    // The drawn excerpt starts eight lines before the end of the 500-line ring.
    EXPECT_EQ(ptr_twinbox->consolfirstline, 492) << "the excerpt was drawn";
    EXPECT_TRUE(zotest::screenPixels() == before)
        << "the window is gone and its background restored";
}

// ---------------------------------------------------------------------------
// Progress window

TEST_F(BoxTest, ProgressBarWidthAndPercentage)
{
    zo_twbwindow *w = zo_winbox_installprogress(-1, -1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(zo_winbox_windowgetposxressource(w, "Progress"), 24);

    // the window without a bar: what lies right of any bar
    zo_winbox_progress(w, "Loading", 0, 0);
    // Background reference, taken from row 33 alone and used for row 34 too, so both rows must
    // look the same where there is no bar. Index 0 is x 20.
    std::vector<uint16_t> empty;
    for (int32_t x = 20; x < 560; x++)
        empty.push_back(content(w, x, 33));

    struct Case {
        int32_t done;
        int32_t width; // bar pixels drawn from x 26
        const char *percent;
    };
    // The bar is two pixels wide per step, with the step held to 0..256: 64 gives 128 pixels and
    // 64 * 100 / 256 = 25%, while 300 is treated as 256. The small values after large ones also
    // check that a longer bar drawn earlier is wiped.
    const Case cases[] = {
        {128, 256, "50%"}, {-5, 0, "0%"}, {300, 512, "100%"}, {64, 128, "25%"}, {256, 512, "100%"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.done);
        zo_winbox_progress(w, "Loading", 0, c.done);
        // rows 33 and 34 lie above the percentage text (it starts at row 36)
        for (int32_t row = 33; row <= 34; row++)
            for (int32_t x = 20; x < 560; x++) {
                // The bar picture is used as three columns: column 0 is the left end, column 2 the
                // right end and column 1 is repeated between them. For 64 the right end falls at x
                // 26 + 128 - 1 = 153. A width of 0 makes the first condition true for every x, so
                // the row must be pure background. Row 33 maps to picture row 1, as the bar starts
                // at row 32.
                uint16_t expected;
                if (x < 26 || x >= 26 + c.width)
                    expected = empty[x - 20];
                else if (x == 26)
                    expected = barcolumn(0, row - 32);
                else if (x == 26 + c.width - 1)
                    expected = barcolumn(2, row - 32);
                else
                    expected = barcolumn(1, row - 32);
                // ASSERT stops at the first wrong pixel; EXPECT could report up to 1080 of them
                // for one case.
                ASSERT_EQ(content(w, x, row), expected) << "x " << x << " row " << row;
            }
        // the percentage: printing the expected text over it again changes nothing,
        // a different one does
        int32_t ox = w->x + w->headsizex + 256, oy = w->y + w->headsizey + 36;
        std::vector<uint16_t> shown = zotest::screenPixels();
        zo_winbox_printfont(c.percent, ox, oy, ZO_WINBOX_FONTPROPORTIONAL, zo_winbox_getcolor0());
        EXPECT_TRUE(zotest::screenPixels() == shown) << c.percent;
        zo_winbox_printfont("88%", ox, oy, ZO_WINBOX_FONTPROPORTIONAL, zo_winbox_getcolor0());
        EXPECT_FALSE(zotest::screenPixels() == shown);
    }
    EXPECT_EQ(ptr_twinbox->consolfirstline, 492);
    zo_winbox_uninstallprogress(w);
}

TEST_F(BoxTest, ProgressOnATextConsolePrintsItsLine)
{
    zo_plugin_callbackinsert("zo_driver_isconsolemodecb", (zo_tfunction)&consolemode);
    // On a text console the window may be null, since only a line is printed: 64 of 256 gives 25
    // per cent.
    zo_winbox_progress(nullptr, "Loading", 0, 64);
    zo_winbox_progress(nullptr, "Done", 0, 256);
    EXPECT_EQ(zotest::consoleLines(),
              (std::vector<std::string>{"25 per cent - Loading", "100 per cent - Done"}));
}

TEST_F(BoxTest, ProgressHooksTakeTheirValues)
{
    // Only the address of this variable matters. The hooks take over all three calls, so the false
    // window is passed around and compared but never used as a window.
    int marker;
    g_hook.answer = &marker;
    zo_plugin_callbackinsert("zo_winbox_installprogresscb", (zo_tfunction)&voidhook);
    zo_plugin_callbackinsert("zo_winbox_progresscb", (zo_tfunction)&inthook);
    zo_plugin_callbackinsert("zo_winbox_uninstallprogresscb", (zo_tfunction)&inthook);
    zotest::fillScreen(0x1234);
    std::vector<uint16_t> before = zotest::screenPixels();

    zo_twbwindow *w = zo_winbox_installprogress(12, 34);
    EXPECT_EQ((void *)w, (void *)&marker);
    EXPECT_EQ((int32_t)g_hook.slot[0], 12);
    EXPECT_EQ((int32_t)g_hook.slot[1], 34);
    const char *text = "Packing";
    zo_winbox_progress(w, text, 99, 128);
    EXPECT_EQ(g_hook.slot[0], (uintptr_t)&marker);
    EXPECT_EQ(g_hook.slot[1], (uintptr_t)text);
    EXPECT_EQ((int32_t)g_hook.slot[2], 99);
    EXPECT_EQ((int32_t)g_hook.slot[3], 128);
    // The progress call left the same address in this slot, so it is cleared to prove that the
    // uninstall hook fills it again.
    g_hook.slot[0] = 0;
    zo_winbox_uninstallprogress(w);
    EXPECT_EQ(g_hook.slot[0], (uintptr_t)&marker);
    // One call for each of the three hooks; voidhook counts as well because it goes through
    // inthook.
    EXPECT_EQ(g_hook.count, 3);
    EXPECT_TRUE(zotest::screenPixels() == before);
}

TEST_F(BoxTest, ProgressWithoutToolkitHasNoWindow)
{
    zo_winbox_uninstall();
    // Counted after the uninstall, so the blocks which that call releases do not disturb the
    // comparison.
    const int32_t blocks = zo_lowmem_getnbusedblock();
    EXPECT_EQ(zo_winbox_installprogress(-1, -1), nullptr);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), blocks) << "the refused window's picture is freed";

    // a refused window frees the picture and menu its caller gave up
    zo_twinboxmenu *menu = zo_winbox_createmenu();
    zo_winbox_addmenu(menu, "File", "Quit");
    zo_tbitmap *content = zo_winbox_windowcreatebitmap("gone", 10, 10, menu, 1, 2, 3);
    ASSERT_NE(content, nullptr);
    // The picture and the menu belong to the window call from here on, even when it returns null,
    // so the test must not free either of them.
    EXPECT_EQ(zo_winbox_windowcreate("gone", content, menu, 0, -1, -1), nullptr);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), blocks);
    zotest::fillScreen(0x1234);
    std::vector<uint16_t> before = zotest::screenPixels();
    // The native functions accept a null window and draw nothing, whereas the script versions
    // report it as an error.
    zo_winbox_progress(nullptr, "Loading", 0, 128);
    zo_winbox_uninstallprogress(nullptr);
    EXPECT_TRUE(zotest::screenPixels() == before);
}

// ---------------------------------------------------------------------------
// System box

TEST_F(BoxTest, GaugeShowsTheFreePartAndIsEmptyWithoutATotal)
{
    struct Case {
        double used, total;
        int32_t width;
    };
    const Case cases[] = {
        {0, 100, 250}, {50, 100, 125}, {100, 100, 0}, {1, 3, 167}, // 250 - trunc(83.3)
        {0, 0, 0},     {5, 0, 0},      {5, -1, 0},                 // nothing to divide by
    };
    // The used part is truncated and then subtracted, so the rounding favours the free part: for 1
    // of 3, 250 - 83 = 167, while truncating the free part itself would give 166. A total of zero
    // or less gives an empty gauge instead of a division.
    for (const Case &c : cases)
        EXPECT_EQ(zo_winbox_gaugewidth(250, c.used, c.total), c.width)
            << c.used << " of " << c.total;
}

TEST_F(BoxTest, SystemBoxHookAndHeadlessEnd)
{
    zo_plugin_callbackinsert("zo_winbox_systemcb", (zo_tfunction)&inthook);
    zotest::fillScreen(0x1234);
    std::vector<uint16_t> before = zotest::screenPixels();
    zo_winbox_system();
    EXPECT_EQ(g_hook.count, 1);
    EXPECT_TRUE(zotest::screenPixels() == before);

    // without the hook and without input the box shows once and closes
    zo_plugin_callbackfree();
    // The unchanged screen after this call shows that the box restored its background on closing.
    zo_winbox_system();
    EXPECT_TRUE(zotest::screenPixels() == before);
}

// ---------------------------------------------------------------------------
// Script functions

TEST_F(BoxTest, ScriptFunctionsForwardAndRefuseANullWindow)
{
    zo_winbox_ginstall(nullptr);
    // Taken after the registration, so only the errors of the calls below are counted.
    int32_t errors = zotest::errorCount();
    zotest::callInt("zo_winbox_progress", {nullptr, "x", 0, 128});
    zotest::callInt("zo_winbox_uninstallprogress", {nullptr});
    EXPECT_EQ(zotest::errorCount(), errors + 2) << "a null window is reported";

    zo_plugin_callbackinsert("zo_driver_isconsolemodecb", (zo_tfunction)&consolemode);
    // Earlier output is dropped, so the comparison sees only what the request prints.
    zotest::consoleLines().clear();
    EXPECT_EQ(zotest::callInt("zo_winbox_request", {"Go?", -1, -1}), 0);
    EXPECT_EQ(zotest::consoleLines(), std::vector<std::string>{"Ok."});
    EXPECT_EQ(zotest::errorCount(), errors + 2);

    g_hook.answer = &g_hook;
    zo_plugin_callbackinsert("zo_winbox_installprogresscb", (zo_tfunction)&voidhook);
    // Compares the full pointer, so an address shortened to 32 bits on its way through the script
    // call would fail.
    EXPECT_EQ(zotest::callVoid("zo_winbox_installprogress", {5, 6}), (void *)&g_hook);
    EXPECT_EQ((int32_t)g_hook.slot[0], 5);
    EXPECT_EQ((int32_t)g_hook.slot[1], 6);
}

// ---------------------------------------------------------------------------
// Screen mode selector

std::vector<std::string> g_modes;
// Collects the text of each pending entry in call order. The text may be null, as
// orvandel_pluginlist passes for a plug-in without a name, and a std::string must not be built
// from null, so it is stored as empty.
int32_t addselecthook()
{
    const char *text = (const char *)zo_plugin_callbackgetvoidparameter(1);
    g_modes.push_back(text ? text : "");
    return 0;
}
std::string g_title;
int32_t g_flags = -1;
// Stands in for the user by choosing the last mode. Slot 0 is the title and slot 5 the sixth
// argument, the flags. The answer is a valid index only when there is at least one mode, which the
// test asserts before the call.
int32_t selecthook()
{
    const char *title = (const char *)zo_plugin_callbackgetvoidparameter(0);
    g_title = title ? title : "";
    g_flags = zo_plugin_callbackgetintparameter(5);
    return zo_screen_getnbmode() - 1;
}

TEST_F(BoxTest, ScreenSelectorOffersEveryModeSorted)
{
    g_modes.clear();
    zo_plugin_callbackinsert("zo_winbox_addselectcb", (zo_tfunction)&addselecthook);
    zo_plugin_callbackinsert("zo_winbox_selectcb", (zo_tfunction)&selecthook);
    ASSERT_GT(zo_screen_getnbmode(), 0);
    // The index answered by the selector hook comes back unchanged as the chosen mode.
    EXPECT_EQ(zo_winbox_screenselect(-1, -1), zo_screen_getnbmode() - 1);
    EXPECT_EQ(g_title, "Select video mode");
    EXPECT_EQ(g_flags, 1);
    ASSERT_EQ((int32_t)g_modes.size(), zo_screen_getnbmode());
    // Builds the text expected for mode 0 in the form "width * height * bits driver", with single
    // spaces around the stars.
    std::string first = std::to_string(zo_screen_getmodesizex(0)) + " * " +
                        std::to_string(zo_screen_getmodesizey(0)) + " * " +
                        std::to_string(zo_screen_getmodebitpixel(0)) + " " +
                        zo_screen_getmodedrivername(0);
    EXPECT_EQ(g_modes[0], first);

    // without hooks and without input nothing is chosen
    zo_plugin_callbackfree();
    EXPECT_EQ(zo_winbox_screenselect(-1, -1), -1);
}
