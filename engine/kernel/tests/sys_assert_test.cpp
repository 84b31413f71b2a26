// Tests of the paths that reach the platform: the assertion report (console lines,
// message box, stop) and the fill and move that offer their work to the driver
// first. Driver hooks stand in for the platform and record what they receive.
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_dsp.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"

#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testdriver.h"
#include "tests/support/zo_testsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

// One shared log for the console capture and the hooks, so a single comparison checks both what
// reached the platform and in which order.
std::vector<std::string> g_events;
int32_t g_consolemode = 0;
int32_t g_platformanswer = 0;
// Raw copies of callback slots 0 to 2, taken while the hook runs; a later callback may overwrite
// the slots themselves.
uintptr_t g_slots[3];

int32_t onmessagebox()
{
    // The text arrives as an untyped pointer in slot 0 and is copied into the log at once, so the
    // log doesn't depend on the caller's buffer.
    g_events.push_back(std::string("box:") +
                       static_cast<const char *>(zo_plugin_callbackgetvoidparameter(0)));
    return 0;
}
int32_t onisconsolemode()
{
    return g_consolemode;
}
int32_t onexception()
{
    g_events.push_back("exception");
    return 0;
}
int32_t onexit()
{
    g_events.push_back("exit");
    return 0;
}
int32_t onblock()
{
    // Serves both the fill and the move hook. The answer decides what the engine does next:
    // nonzero means the work is done, 0 means it must do it itself.
    for (int i = 0; i < 3; i++)
        g_slots[i] = ptr_tplugin->parameter[i];
    g_events.push_back("platform");
    return g_platformanswer;
}

class SysPlatform : public ::testing::Test
{
protected:
    void SetUp() override
    {
        run.reset(new zotest::DriverRun());
        // The log and both answers are file-wide and outlive a test, so they are reset here;
        // otherwise one test's events would show up in the next.
        g_events.clear();
        g_consolemode = 0;
        g_platformanswer = 0;
        zotest::captureConsole(
            [](const std::string &line) { g_events.push_back("console:" + line); });
        hook("zo_driver_messageboxcb", onmessagebox);
        hook("zo_driver_isconsolemodecb", onisconsolemode);
        hook("zo_driver_exceptioncb", onexception);
        hook("zo_driver_exitcb", onexit);
    }
    void TearDown() override
    {
        zo_sys_setdebugmode(0);
        run.reset();
    }
    static void hook(const char *name, int32_t (*fn)())
    {
        // A fatal gtest check returns only from this helper, not from the test that called it, and
        // needs the void return type.
        ASSERT_NE(zo_plugin_callbackinsert(name, reinterpret_cast<zo_tfunction>(fn)), nullptr);
    }
    std::unique_ptr<zotest::DriverRun> run;
};

const std::vector<std::string> kReport = {
    "console:Assertion error",
    "console:---------------",
    "console:Message: index out of range",
    "console:File: zo_base.cpp, line 812",
};
// The box text joins the report's parts with spaces on one line and leaves out the dashes.
const std::string kBox = "Assertion error: Message: index out of range File: zo_base.cpp, line 812";

TEST_F(SysPlatform, AssertOutsideDebugModeOnlyPrints)
{
    zo_sys_setdebugmode(0);
    zo_sys_assert("index out of range", "zo_base.cpp", 812);
    EXPECT_EQ(g_events, kReport);
}

TEST_F(SysPlatform, AssertInConsoleModeShowsTheBoxAndGoesOn)
{
    zo_sys_setdebugmode(1);
    g_consolemode = 1;
    zo_sys_assert("index out of range", "zo_base.cpp", 812);
    std::vector<std::string> expect = kReport;
    expect.push_back("console:" + kBox); // every message box also leaves a console line
    expect.push_back("box:" + kBox);
    EXPECT_EQ(g_events, expect);
}

TEST_F(SysPlatform, AssertOutsideConsoleModeStopsTheProgram)
{
    // The console mode answer is still 0 from the set-up, which selects the stopping path. The
    // exit hook merely records and returns, so the test can go on to check the whole sequence.
    zo_sys_setdebugmode(2);
    zo_sys_assert("index out of range", "zo_base.cpp", 812);
    std::vector<std::string> expect = kReport;
    expect.push_back("console:" + kBox);
    expect.push_back("box:" + kBox);
    expect.push_back("console:Click to continue or exit program...");
    expect.push_back("exception");
    expect.push_back("exit");
    EXPECT_EQ(g_events, expect);
}

TEST_F(SysPlatform, AssertCutsLongTextsToTheLineSize)
{
    // A line holds 511 characters and "Message: " takes 9 of them, so 502 of the 700 letters
    // remain. A null file name prints as empty text and a negative line number as it is.
    const std::string message(700, 'm');
    zo_sys_assert(message.c_str(), nullptr, -3);
    ASSERT_EQ(g_events.size(), 4u);
    EXPECT_EQ(g_events[2], "console:Message: " + std::string(511 - 9, 'm'));
    EXPECT_EQ(g_events[3], "console:File: , line -3");
}

TEST_F(SysPlatform, FillAndMoveOfferTheWorkToThePlatformFirst)
{
    hook("zo_driver_dspfillcb", onblock);
    hook("zo_driver_dspmovecb", onblock);
    zotest::bytes buf(64, 0x11);

    g_platformanswer = 1; // the platform did it: nothing more happens here
    // The hook gets the fill value whole, as 0x1FF; it is not cut to a byte first.
    zo_dsp_fill(buf.data(), 0x1FF, 40);
    EXPECT_EQ(g_events, std::vector<std::string>{"platform"});
    EXPECT_EQ(g_slots[0], reinterpret_cast<uintptr_t>(buf.data()));
    EXPECT_EQ(static_cast<int32_t>(g_slots[1]), 0x1FF);
    EXPECT_EQ(static_cast<int32_t>(g_slots[2]), 40);
    EXPECT_EQ(buf, zotest::bytes(64, 0x11));
    zo_dsp_move(buf.data() + 32, buf.data(), 16);
    EXPECT_EQ(g_slots[0], reinterpret_cast<uintptr_t>(buf.data() + 32));
    EXPECT_EQ(g_slots[1], reinterpret_cast<uintptr_t>(buf.data()));
    EXPECT_EQ(static_cast<int32_t>(g_slots[2]), 16);
    EXPECT_EQ(buf, zotest::bytes(64, 0x11));

    g_platformanswer = 0; // declined: the engine does the work itself
    g_events.clear();
    // The engine's own fill uses just the low byte of the value, so 0x1FF stores 0xFF.
    zo_dsp_fill(buf.data(), 0x1FF, 40);
    zotest::bytes expect(64, 0x11);
    std::memset(expect.data(), 0xFF, 40);
    EXPECT_EQ(buf, expect);
    // Source comes first, then destination. Bytes 24 to 47 go to 40 to 63, so 56 to 63 must end as
    // 0x11. An ascending byte copy would already have overwritten byte 40 with 0xFF before copying
    // it to 56.
    zo_dsp_move(buf.data() + 24, buf.data() + 40, 24);
    std::memmove(expect.data() + 40, expect.data() + 24, 24); // overlapping, upwards
    EXPECT_EQ(buf, expect);
    // A declined call still asks the platform, once for the fill and once for the move.
    EXPECT_EQ(g_events, (std::vector<std::string>{"platform", "platform"}));

    g_events.clear();
    zo_dsp_fill64(buf.data(), 0, 8); // never asks the platform
    EXPECT_TRUE(g_events.empty());
}

TEST_F(SysPlatform, WithoutHooksTheLowDriverDeclinesAndTheEngineWorks)
{
    // This test adds no fill or move hook. The two patterns have different seeds, so a move that
    // did nothing would leave 0x42 bytes and fail.
    zotest::bytes buf = zotest::pattern(100, 3);
    zo_dsp_fill(buf.data(), 0x42, 100);
    EXPECT_EQ(buf, zotest::bytes(100, 0x42));
    const zotest::bytes src = zotest::pattern(100, 4);
    zo_dsp_move(src.data(), buf.data(), 100);
    EXPECT_EQ(buf, src);
}

} // namespace
