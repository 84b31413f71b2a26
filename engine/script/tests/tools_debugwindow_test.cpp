// The debugger's window on a headless toolkit: it opens on a break with the break's row
// highlighted, its buttons and its close answer the machine, Escape and an ended input
// close it, and its class choice and variable list go through the selector.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_screen.h"
#include "engine/script/zo_vub.h"
#include "engine/script/zo_vub_internal.h"
#include "engine/script/zo_vubtools.h"
#include "engine/winbox/zo_winbox.h"
#include "platform/wii/zo_lowdriver.h"
#include "tests/support/zo_testasm.h"
#include "tests/support/zo_testinput.h"
#include "tests/support/zo_testscreen.h"
#include "tests/support/zo_testwinbox.h"

namespace
{

// A frame as it was presented while the debugger's window was open, with what the
// window's resources looked like then.
struct Frame {
    std::vector<uint16_t> pixels;
    bool open = false;
    int32_t codex = 0, codey = 0, codew = 0; // code area on the screen
    int32_t vpos = 0, vmax = 0;              // the vertical scroller
};

std::vector<Frame> g_frames;
// Called at every presented frame with the open window (null when none), before the
// frame's input is polled: tests queue their clicks from here.
std::function<void(zo_twbwindow *, size_t)> g_onframe;

zo_twbressource *ressource(zo_twbwindow *window, const char *name)
{
    for (int32_t i = 0; window && i < window->nbressource; i++)
        if (std::strcmp(window->ressource[i].name, name) == 0)
            return &window->ressource[i];
    return nullptr;
}

// Moves the code area's vertical scroller, shown and aimed at, to instruction row.
void scrollcode(zo_twbwindow *window, int32_t row)
{
    zo_twbressource *v = ressource(window, "Vscroller_disassembly");
    *v->ptrlong = *v->ptrinertia = row;
}

int32_t flushhook()
{
    Frame f;
    const uint16_t *p = zo_screen_getbuffer();
    f.pixels.assign(p, p + zo_screen_getsizex() * zo_screen_getsizey());
    zo_twbwindow *window = zo_vubtools_getdebuggerwindow();
    if (window) {
        f.open = true;
        f.codex = zo_winbox_windowgetrealposxressource(window, "Disassembly");
        f.codey = zo_winbox_windowgetrealposyressource(window, "Disassembly");
        f.codew = zo_winbox_windowgetsizexressource(window, "Disassembly");
        if (zo_twbressource *v = ressource(window, "Vscroller_disassembly")) {
            f.vpos = *v->ptrlong;
            f.vmax = *v->ptrmax;
        }
    }
    g_frames.push_back(f);
    if (g_onframe)
        g_onframe(window, g_frames.size() - 1);
    // the real flush presents and polls the input
    return zo_lowdriver_screenflush2d();
}

// What the selector was asked and what it answers.
struct SelectCall {
    std::string title;
    std::vector<std::string> entries;
    int32_t flags = 0;
};
std::vector<SelectCall> g_selects;
std::function<int32_t(const SelectCall &)> g_selectanswer;

int32_t selecthook()
{
    SelectCall call;
    const char *title = (const char *)zo_plugin_callbackgetvoidparameter(0);
    call.title = title ? title : "";
    call.flags = zo_plugin_callbackgetintparameter(5);
    char text[512];
    for (int32_t i = 0; i < zo_winbox_getnbselect(); i++) {
        zo_winbox_getselect(i, nullptr, text, nullptr);
        call.entries.push_back(text);
    }
    g_selects.push_back(call);
    return g_selectanswer ? g_selectanswer(call) : -1;
}

class DebugWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_run.installed());
        g_frames.clear();
        g_onframe = nullptr;
        g_selects.clear();
        g_selectanswer = nullptr;
        m_flush = zo_plugin_callbackinsert("zo_driver_screenflush2dcb", (zo_tfunction)&flushhook);
        m_select = zo_plugin_callbackinsert("zo_winbox_selectcb", (zo_tfunction)&selecthook);
        zotest::fillScreen(0x1234);
        m_before = zotest::screenPixels();
    }
    void TearDown() override
    {
        zo_plugin_callbackdelete(m_flush);
        zo_plugin_callbackdelete(m_select);
        g_onframe = nullptr;
        g_selectanswer = nullptr;
        zo_sys_setdebugmode(0);
        ptr_tvubcontainer->breakmode = 0;
        ptr_tvubcontainer->callstacktop = 0;
        zo_vub_install(); // releases the test's classes while the engine's memory lives
    }

    // Rows of the code area (0 the top one) holding text of the colour: black exactly,
    // the highlight as the font shades it (strong red and green, no blue, unlike the
    // greys of the glyphs' edges and the white ground).
    static bool incolor(uint16_t pixel, uint16_t color)
    {
        if (color == 0)
            return pixel == 0;
        return (pixel & 0x1F) == 0 && (pixel >> 11) >= 16 && ((pixel >> 5) & 0x3F) >= 24;
    }
    static std::vector<int32_t> rowsincolor(const Frame &f, uint16_t color)
    {
        int32_t h = zo_winbox_getfontsizey(ZO_WINBOX_FONTMONOSPACED);
        int32_t sx = zo_screen_getsizex();
        std::vector<int32_t> rows;
        for (int32_t r = 0; r < 31; r++) {
            bool found = false;
            for (int32_t y = f.codey + 3 + r * h; y < f.codey + 3 + (r + 1) * h && !found; y++)
                for (int32_t x = f.codex; x < f.codex + f.codew && !found; x++)
                    found = incolor(f.pixels[(size_t)y * sx + x], color);
            if (found)
                rows.push_back(r);
        }
        return rows;
    }
    static bool sawconsole(const std::string &text, int32_t color)
    {
        char line[ZO_WINBOX_CONSOLNBCOLUMN + 1];
        int32_t c = 0;
        for (int32_t i = 0; i < ZO_WINBOX_CONSOLNBLINE; i++)
            if (zo_winbox_getconsolline(i, line, &c) == 0 && text == line && c == color)
                return true;
        return false;
    }
    // A class of `count` instructions "add $d1,1" closed by "end $d1".
    static zo_tvub *longclass(const char *name, int32_t count)
    {
        std::string listing = std::string("class ") + name + "\n";
        for (int32_t i = 0; i < count; i++)
            listing += "  add $d1,1\n";
        listing += "  end $d1\n";
        return zotest::assemble(listing);
    }

    zotest::WinboxRun m_run;
    zo_tplugincallback *m_flush = nullptr;
    zo_tplugincallback *m_select = nullptr;
    std::vector<uint16_t> m_before;
};

// 0 mov / 1 breakpoint / 2 add / 3 end: the break comes before instruction 2
const char *const k_breaking = "class Brk\n"
                               "  mov $d1,4\n"
                               "  breakpoint\n"
                               "  add $d1,2\n"
                               "  end $d1\n";

TEST_F(DebugWindow, ABreakOpensTheWindowAndEscapeLetsTheRunGoOn)
{
    zo_tvub *c = zotest::assemble(k_breaking);
    ASSERT_NE(c, nullptr);
    zo_sys_setdebugmode(1);
    zotest::inputWait(1);
    zotest::inputTypeKey(27);
    zotest::inputWait(5); // input left over: Escape closed it, not the end of input

    ASSERT_EQ(zo_vub_execute(c, 0, 0, 0.0f, nullptr), 0);
    EXPECT_EQ(zo_vub_getvariabledresult(), 6) << "the run went on after the break";
    EXPECT_GT(zotest::inputPending(), 0);
    EXPECT_TRUE(sawconsole("Breakpoint detected, calling debugger.", 0xF800));

    ASSERT_FALSE(g_frames.empty());
    const Frame &f = g_frames[0];
    ASSERT_TRUE(f.open) << "the window was on the screen";
    EXPECT_NE(f.pixels, m_before);
    // the top row is instruction 2 - 15; instruction 2 is the 16th row, highlighted
    EXPECT_EQ(f.vpos, -13);
    EXPECT_EQ(rowsincolor(f, 0xC400), std::vector<int32_t>{15});
    // real instructions 0..3 sit in rows 13..16 in black, out-of-code rows too
    std::vector<int32_t> black = rowsincolor(f, 0);
    EXPECT_EQ(black.size(), 30u) << "every other row shows a line";
    EXPECT_EQ(zotest::screenPixels(), m_before) << "the window is gone, the screen restored";
    EXPECT_EQ(zo_vubtools_getdebuggerwindow(), nullptr);
}

TEST_F(DebugWindow, AnEndedInputClosesItAndTheRunGoesOn)
{
    zo_tvub *c = zotest::assemble(k_breaking);
    ASSERT_NE(c, nullptr);
    zo_sys_setdebugmode(1);
    ASSERT_EQ(zotest::inputPending(), 0);
    ASSERT_EQ(zo_vub_execute(c, 0, 0, 0.0f, nullptr), 0);
    EXPECT_EQ(zo_vub_getvariabledresult(), 6);
    EXPECT_TRUE(sawconsole("Breakpoint detected, calling debugger.", 0xF800));
    EXPECT_EQ(zotest::screenPixels(), m_before);
    EXPECT_EQ(zo_vubtools_getdebuggerwindow(), nullptr);

    // input that runs out while the window is open closes it as well
    zotest::inputWait(3);
    EXPECT_EQ(zo_vubtools_debugger(c, 2), -2);
    EXPECT_FALSE(g_frames.empty());
    EXPECT_EQ(zotest::inputPending(), 0);
    EXPECT_EQ(zotest::screenPixels(), m_before);
}

TEST_F(DebugWindow, ButtonsAndTheCloseButtonAnswerTheMachine)
{
    zo_tvub *c = zotest::assemble(k_breaking);
    ASSERT_NE(c, nullptr);
    const struct {
        const char *button; // null: the window's close button
        int32_t answer;
    } cases[] = {
        {"Trace into", 0}, {"Trace over", -1}, {"Terminate", -3}, {"Run", -2}, {nullptr, -2},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.button ? k.button : "close");
        g_frames.clear();
        bool clicked = false;
        g_onframe = [&](zo_twbwindow *window, size_t n) {
            if (n != 0 || !window)
                return;
            if (k.button)
                clicked = zotest::clickRessource(window, k.button);
            else {
                zotest::closeWindow(window);
                clicked = true;
            }
            zotest::inputWait(20); // input left over: the click answered, not the end
        };
        zotest::inputWait(1);
        EXPECT_EQ(zo_vubtools_debugger(c, 2), k.answer);
        EXPECT_TRUE(clicked);
        EXPECT_GT(zotest::inputPending(), 0);
        EXPECT_EQ(zotest::screenPixels(), m_before);
        while (zotest::inputPending() > 0)
            zo_driver_readinput();
    }

    // through the machine: "Terminate" ends the run before the instruction runs
    zo_sys_setdebugmode(1);
    g_frames.clear();
    g_onframe = [](zo_twbwindow *window, size_t n) {
        if (n == 0 && window) {
            zotest::clickRessource(window, "Terminate");
            zotest::inputWait(20);
        }
    };
    zotest::inputWait(1);
    ASSERT_EQ(zo_vub_execute(c, 0, 0, 0.0f, nullptr), 0);
    EXPECT_EQ(zo_vub_getvariableint(3), 4) << "$d1 (variable 3) kept what it held";
}

TEST_F(DebugWindow, TheVerticalScrollerReachesPastTheLastRealRowDrawn)
{
    zo_tvub *c = longclass("Long", 60);
    ASSERT_NE(c, nullptr);
    g_onframe = [](zo_twbwindow *window, size_t n) {
        if (!window)
            return;
        if (n == 0) {
            // the scroller moved down to instruction 10 at the top: rows show 10..40
            scrollcode(window, 10);
        }
        if (n < 2)
            zotest::inputWait(1);
    };
    zotest::inputWait(1);
    EXPECT_EQ(zo_vubtools_debugger(c, 3), -2);
    ASSERT_GE(g_frames.size(), 2u);
    EXPECT_EQ(g_frames[0].vpos, -12);
    EXPECT_EQ(g_frames[0].vmax, 31) << "rows up to 18 are real: 18 + 8 stays below 31";
    EXPECT_EQ(rowsincolor(g_frames[0], 0xC400), std::vector<int32_t>{15});
    EXPECT_EQ(g_frames[1].vpos, 10);
    EXPECT_EQ(g_frames[1].vmax, 48) << "real instruction 40 drawn";
    EXPECT_TRUE(rowsincolor(g_frames[1], 0xC400).empty()) << "the break scrolled out";

    // past the end the maximum stops growing: 60 adds and the end are 0..60
    g_frames.clear();
    g_onframe = [](zo_twbwindow *window, size_t n) {
        if (window && n == 0)
            scrollcode(window, 50);
        if (n < 2)
            zotest::inputWait(1);
    };
    zotest::inputWait(1);
    EXPECT_EQ(zo_vubtools_debugger(c, 3), -2);
    ASSERT_GE(g_frames.size(), 2u);
    EXPECT_EQ(g_frames[1].vmax, 68);
}

TEST_F(DebugWindow, RegistersAreListedWithTheirTypes)
{
    zo_tvub *c = zotest::assemble("class Regs\n"
                                  "dim Regs::count,int,7\n"
                                  "  end 0\n");
    ASSERT_NE(c, nullptr);
    // $d1, $f1 and $a1 are variables 3, 4 and 5
    ptr_tvubcontainer->variables[3].value = -42;
    float half = 1.5f;
    uint32_t bits;
    std::memcpy(&bits, &half, 4);
    ptr_tvubcontainer->variables[4].value = (intptr_t)bits;
    ptr_tvubcontainer->variables[5].value = (intptr_t)0x1234abcd;
    g_onframe = [](zo_twbwindow *window, size_t n) {
        if (window && n == 0) {
            zotest::clickRessource(window, "Registers");
            zotest::inputWait(20);
        }
    };
    zotest::inputWait(1);
    EXPECT_EQ(zo_vubtools_debugger(c, 0), -2) << "the list's answer is not used";
    ASSERT_EQ(g_selects.size(), 1u);
    const SelectCall &s = g_selects[0];
    EXPECT_EQ(s.title, "View registers");
    EXPECT_EQ(s.flags, 0) << "unsorted";
    ASSERT_EQ((int32_t)s.entries.size(), zo_vub_getnbvariable());
    ASSERT_GT(s.entries.size(), 384u);
    EXPECT_EQ(s.entries[3], "$d1=(int)-42");
    EXPECT_EQ(s.entries[4], "$f1=(float)1.50000");
    EXPECT_EQ(s.entries[5], "$a1=(longvoid)0x1234abcd");
    EXPECT_EQ(s.entries[383], "$a127=(longvoid)0x00000000");
    EXPECT_EQ(s.entries[384], "Regs::count=(int)7") << "the class's own after the registers";
    EXPECT_EQ(zo_winbox_getnbselect(), 0) << "no entries wait for a later selector";
}

// Clicks the menu strip's only title, then its item k (from 0), from the first frame.
void choosemenu(zo_twbwindow *window, int32_t k)
{
    int32_t cx = window->x + window->headsizex, cy = window->y + window->headsizey;
    zotest::inputWait(1);
    zotest::inputClick(cx + 15, cy + 5);
    zotest::inputWait(1);
    zotest::inputClick(cx + 25, cy + 16 + 10 + k * 12 + 4);
    zotest::inputWait(20); // input left over: the menu answered, not the end
}

TEST_F(DebugWindow, QuitAndChangeClassFromTheMenu)
{
    zo_tvub *c = zotest::assemble(k_breaking);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(longclass("Other", 10), nullptr);

    g_onframe = [](zo_twbwindow *window, size_t n) {
        if (window && n == 0)
            choosemenu(window, 2);
    };
    zotest::inputWait(1);
    EXPECT_EQ(zo_vubtools_debugger(c, 2), -2);
    EXPECT_GT(zotest::inputPending(), 0) << "\"Quit\" closed it";
    EXPECT_TRUE(g_selects.empty());
    while (zotest::inputPending() > 0)
        zo_driver_readinput();

    // "Change class": the loaded classes by name, sorted; another class shows no
    // highlighted row even at the break's number, the same class or no choice keep it
    const struct {
        const char *pick; // null: the selector closed without a choice
        bool highlighted;
    } cases[] = {{"Other", false}, {"Brk", true}, {nullptr, true}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.pick ? k.pick : "none");
        g_frames.clear();
        g_selects.clear();
        g_selectanswer = [&](const SelectCall &call) -> int32_t {
            for (size_t i = 0; k.pick && i < call.entries.size(); i++)
                if (call.entries[i] == k.pick)
                    return (int32_t)i;
            return -1;
        };
        g_onframe = [](zo_twbwindow *window, size_t n) {
            if (window && n == 0)
                choosemenu(window, 0);
        };
        zotest::inputWait(1);
        EXPECT_EQ(zo_vubtools_debugger(c, 2), -2);
        ASSERT_EQ(g_selects.size(), 1u);
        EXPECT_EQ(g_selects[0].title, "Select class");
        EXPECT_EQ(g_selects[0].flags, 1) << "sorted by name";
        EXPECT_EQ(g_selects[0].entries, (std::vector<std::string>{"Brk", "Other"}));
        ASSERT_TRUE(g_frames.back().open);
        EXPECT_EQ(g_frames.back().vpos, -13) << "the scroller stays";
        EXPECT_EQ(rowsincolor(g_frames.back(), 0xC400).size(), k.highlighted ? 1u : 0u);
        EXPECT_EQ(zotest::screenPixels(), m_before);
    }
}

} // namespace
