// Profiler: element table, exclusive nested timing on the virtual clock, the latch
// every 256 ms of frame time, display lines and lock counting.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_profile.h"
#include "engine/kernel/zo_sys.h"
#include "platform/sdk/os.h"
#include "platform/wii/zo_lowdriver.h"
#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testdriver.h"

namespace
{

// Frame time in milliseconds reported by the timer hook. Tests change it to decide when the
// profiler latches.
int32_t g_frametime = 16;

int32_t frametimehook()
{
    return g_frametime;
}

// Assertion reports reach the console as "Message: " lines.
std::vector<std::string> assertsprinted()
{
    // "Message: " has 9 characters, so the text of the report starts at offset 9.
    std::vector<std::string> asserts;
    for (const std::string &line : zotest::consoleLines())
        if (line.rfind("Message: ", 0) == 0)
            asserts.push_back(line.substr(9));
    return asserts;
}

// In console mode an assertion reports and returns instead of ending the program.
int32_t consolemodehook()
{
    return 1;
}

// Expected times go through the same conversion as the clock, which allows exact comparison
// instead of a tolerance.
int32_t ticks(int32_t ms)
{
    return (int32_t)OSMillisecondsToTicks(ms);
}

// The driver run is a member, so it starts before SetUp and ends after TearDown: the profiler is
// uninstalled while the driver still works.
class ProfileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The value is shared by all tests, so it is set again for each one.
        g_frametime = 16;
        zo_plugin_callbackinsert("zo_driver_gettimercb", (zo_tfunction)&frametimehook);
        zo_profile_install();
        zo_profile_enable();
        zo_profile_clear(); // element 0 starts its frame now
        // Drops the frame time added by the clear above, so a test's first latch comes after a
        // full 256 ms.
        ptr_tprofile->total = 0;
    }
    void TearDown() override { zo_profile_uninstall(); }

    // Gives access to the running value of the current frame; the public getter returns the
    // latched one.
    static zo_tprofileelement *element(int32_t i)
    {
        return (zo_tprofileelement *)zo_xarray_getcell(ptr_tprofile->element, i, 0);
    }
    // Runs end-of-frame steps until the next latch.
    static void latch()
    {
        // A single frame of 256 ms reaches the threshold whatever total has built up before.
        g_frametime = 256;
        zo_profile_clear();
        g_frametime = 16;
    }

    zotest::DriverRun m_run;
};

} // namespace

TEST_F(ProfileTest, InstallMakesTheBuiltinElementsDisabled)
{
    // The fixture has already enabled the profiler, so it is installed again to see the state
    // right after install.
    zo_profile_uninstall();
    zo_profile_install();
    EXPECT_EQ(zo_profile_isenabled(), 0);
    ASSERT_EQ(zo_profile_getnbelement(), 22);
    const struct {
        int32_t index;
        const char *name;
        int32_t type;
    } cases[] = {{0, "Fasttimer", 0},         {5, "Transform", 1}, {15, "Other", 1},
                 {17, "Vub instructions", 0}, {20, "Campos", 2},   {21, "Camang", 2}};
    for (const auto &c : cases) {
        EXPECT_STREQ(zo_profile_getelementname(c.index), c.name);
        EXPECT_EQ(zo_profile_getelementtype(c.index), c.type) << c.name;
    }
    // The built-in elements are 0 to 21, so 22 is the first index past the end.
    EXPECT_EQ(zo_profile_getelementname(22), nullptr);
    EXPECT_EQ(zo_profile_getelementtype(-1), 0);
    // The element is named "Render", so the lookup ignores case.
    EXPECT_EQ(zo_profile_getnamedelement("render"), 7);
    // An unknown name answers 0, which is also the index of "Fasttimer"; callers cannot tell the
    // two apart.
    EXPECT_EQ(zo_profile_getnamedelement("no such element"), 0);
}

TEST_F(ProfileTest, NestedTimingCountsOnlyInTheInnermostElement)
{
    zo_profile_beginelementtime(5);
    zo_lowdriver_sleep(2);
    // Starting an element inside another pauses the outer one until the inner ends: element 5 gets
    // 2 + 1 ms and element 6 gets 3.
    zo_profile_beginelementtime(6);
    zo_lowdriver_sleep(3);
    zo_profile_endelementtime(6);
    zo_lowdriver_sleep(1);
    zo_profile_endelementtime(5);
    EXPECT_EQ(element(6)->value, ticks(3));
    EXPECT_EQ(element(5)->value, ticks(3)); // 2 + 1, the nested 3 excluded
    zo_lowdriver_sleep(4);
    latch();
    EXPECT_EQ(zo_profile_getelementvalue(5), ticks(3));
    EXPECT_EQ(zo_profile_getelementvalue(6), ticks(3));
    // The frame lasted 2 + 3 + 1 + 4 = 10 ms. Elements 5 and 6 take 3 each, which leaves 4 for
    // element 15.
    EXPECT_EQ(zo_profile_getelementvalue(0), ticks(10));
    EXPECT_EQ(zo_profile_getelementvalue(15), ticks(4)); // the frame outside any element
    EXPECT_EQ(element(5)->value, 0);
}

TEST_F(ProfileTest, ValuesLatchOnceEvery256Milliseconds)
{
    int32_t changes = 0, shown = 0;
    // 48 frames of 16 ms are 768 ms, which is three latches of 256, at frames 16, 32 and 48.
    for (int32_t frame = 1; frame <= 48; frame++) {
        zo_profile_addelementcount(3, frame);
        zo_profile_setelementstring(20, "1,2,3");
        zo_profile_clear();
        if (zo_profile_getelementvalue(3) != shown) {
            shown = zo_profile_getelementvalue(3);
            changes++;
            EXPECT_EQ(frame % 16, 0) << frame;
            // The latch shows the count of the latching frame alone, not a sum over the 16 frames,
            // because the running values restart at every frame.
            EXPECT_EQ(zo_profile_getelementvalue(3), frame);
            EXPECT_STREQ(element(20)->displaytext, "1,2,3");
        }
        EXPECT_EQ(element(3)->value, 0);
        EXPECT_STREQ(element(20)->text, "");
    }
    EXPECT_EQ(changes, 3);
}

TEST_F(ProfileTest, UpdatesIgnoredWhenDisabledLockedNegativeOrOutOfRange)
{
    // A negative amount, an index past the end and a negative index are dropped without touching
    // element 3.
    zo_profile_addelementcount(3, -5);
    zo_profile_addelementcount(99, 5);
    zo_profile_setelementcount(-1, 5);
    EXPECT_EQ(element(3)->value, 0);
    zo_profile_lock();
    zo_profile_setelementcount(3, 7);
    zo_profile_unlock();
    EXPECT_EQ(element(3)->value, 0);
    zo_profile_disable();
    zo_profile_setelementcount(3, 7);
    EXPECT_EQ(element(3)->value, 0);
    zo_profile_enable();
    zo_profile_setelementcount(3, 7);
    // Adding 0 keeps the 7 just set.
    zo_profile_addelementcount(3, 0);
    EXPECT_EQ(element(3)->value, 7);
    // The new element follows the 22 built-in ones, at index 22, and its name is cut to 63
    // characters plus the terminator.
    zo_profile_insertelement("A name far longer than sixty-three characters, which is cut to fit",
                             0);
    EXPECT_EQ(strlen(zo_profile_getelementname(22)), 63u);
}

TEST_F(ProfileTest, DisplayLines)
{
    char line[512];
    // The latched values are written directly, so the lines can be checked without running any
    // timing.
    element(0)->displayvalue = 1000;
    element(7)->displayvalue = 200;
    element(3)->displayvalue = 42;
    strcpy(element(20)->displaytext, "10,20,30");
    zo_profile_generatedisplaystring(7, line);
    // The share is taken of element 0, the whole frame: 200 of 1000 is 20%.
    EXPECT_STREQ(line, "Render: 200 (20.00000%)");
    zo_profile_generatedisplaystring(3, line);
    EXPECT_STREQ(line, "Nb facefan: 42");
    zo_profile_generatedisplaystring(20, line);
    EXPECT_STREQ(line, "Campos: 10,20,30");
    // With a frame time of 0 there is nothing to divide by, and the line shows a plain 0%.
    element(0)->displayvalue = 0;
    zo_profile_generatedisplaystring(7, line);
    EXPECT_STREQ(line, "Render: 200 (0%)");
    zo_profile_generatedisplaystring(22, line);
    EXPECT_STREQ(line, "");
    zo_profile_disable();
    zo_profile_generatedisplaystring(7, line);
    EXPECT_STREQ(line, "");
}

// Three misuses in a row: each must be reported once and leave the profiler usable for the next.
TEST_F(ProfileTest, MisuseReportedInDebugModeAndRecovered)
{
    zotest::captureConsole();
    zo_plugin_callbackinsert("zo_driver_isconsolemodecb", (zo_tfunction)&consolemodehook);
    int32_t mode = zo_sys_getdebugmode();
    zo_sys_setdebugmode(1);
    zo_profile_unlock();
    // The unmatched unlock must not take the counter below 0, or a later lock would not hold.
    EXPECT_EQ(ptr_tprofile->lock, 0);
    zo_profile_endelementtime(12);
    zo_profile_beginelementtime(12);
    // Only this second start is an error; the first one on line-up with the failed end before it
    // is accepted.
    zo_profile_beginelementtime(12);
    zo_sys_setdebugmode(mode);
    const std::vector<std::string> asserts = assertsprinted();
    // Stops here if the number is wrong, since the lines below index into the list.
    ASSERT_EQ(asserts.size(), 3u);
    EXPECT_EQ(asserts[0], "zo_profile_unlock(): Error, profile not locked!");
    EXPECT_EQ(asserts[1], "zo_profile_endelementtime() error, element not started: 12");
    EXPECT_EQ(asserts[2],
              "zo_profile_beginelementtime() error (time profiling allready started) in element12");
}
