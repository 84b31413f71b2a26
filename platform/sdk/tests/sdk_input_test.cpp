// Console events of the stand-in's input scripts: the reset and power buttons and the
// drive status, applied when their poll is taken.
#include <gtest/gtest.h>

#include <string>

#include "platform/sdk/dvd.h"
#include "platform/sdk/os.h"
#include "platform/sdk/sdk.h"
#include "platform/sdk/sdk_input.h"
#include "tests/support/zo_testplatform.h"

namespace
{

// The callbacks take no arguments, so they report through these file-wide counts. The test zeroes
// them itself before registering the callbacks.
int g_resets, g_powers;
void onreset()
{
    g_resets++;
}
void onpower()
{
    g_powers++;
}

} // namespace

TEST(SdkInputScript, ConsoleEventsActWhenTheirPollIsTaken)
{
    zotest::TestPlatform platform;
    g_resets = g_powers = 0;
    OSSetResetCallback(onreset);
    OSSetPowerCallback(onpower);
    // Each line of the script is one poll and a semicolon joins events within a poll, so these
    // four lines are used up by exactly four calls of sdk_input_poll.
    ASSERT_EQ(0, sdk_input_parsescript("drive nodisc 2\n"
                                       "reset\n"
                                       "power; drive 6 -1\n"
                                       "drive ready 0\n",
                                       "console"));
    EXPECT_EQ(DVD_STATE_END, DVDGetDriveStatus()) << "nothing before the poll";
    sdk_input_poll(nullptr);
    // The count of 2 is spent by reading: two calls see the status and the third is back at
    // DVD_STATE_END. An extra DVDGetDriveStatus here would shift the result.
    EXPECT_EQ(DVD_STATE_NO_DISK, DVDGetDriveStatus());
    EXPECT_EQ(DVD_STATE_NO_DISK, DVDGetDriveStatus());
    EXPECT_EQ(DVD_STATE_END, DVDGetDriveStatus()) << "for two drive polls";

    sdk_input_poll(nullptr);
    // The counts are read only after this yield, which gives the callback its turn to run.
    OSYieldThread();
    EXPECT_EQ(1, g_resets);
    EXPECT_EQ(0, g_powers);

    sdk_input_poll(nullptr);
    OSYieldThread();
    EXPECT_EQ(1, g_powers);
    // A count of -1 does not wear off with reading; the status stands until the next drive event.
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(DVD_STATE_WRONG_DISK, DVDGetDriveStatus()) << "until changed";
    sdk_input_poll(nullptr);
    EXPECT_EQ(DVD_STATE_END, DVDGetDriveStatus());
    EXPECT_EQ(1, sdk_input_isclosed());
}

TEST(SdkInputScript, BadConsoleEventsRefuseTheScript)
{
    zotest::TestPlatform platform;
    const char *const bad[] = {
        "drive",         "drive nodisc",   "drive lost 3", "drive 12 1", "drive -2 1",
        "drive retry x", "drive retry -2", "reset 3",      "power left",
    };
    testing::internal::CaptureStderr();
    for (const char *line : bad) {
        const std::string script = std::string("move 1 1\n") + line + "\n";
        EXPECT_EQ(-1, sdk_input_parsescript(script.c_str(), "bad")) << line;
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, errors.find("bad line 2: drive takes a status"));
    EXPECT_EQ(0, sdk_input_pending()) << "no poll of a refused script is queued";
}
