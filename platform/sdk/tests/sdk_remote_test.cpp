// The stand-in's remotes: the remote lines of the input script, the read and probe
// calls answering from them, and the idle remotes of a run without a script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdk/kpad.h"
#include "platform/sdk/sdk_input.h"
#include "platform/sdk/wpad.h"
#include "tests/support/zo_testinput.h"
#include "tests/support/zo_testplatform.h"

namespace
{

std::vector<int32_t> g_connects;
void noteconnect(int32_t channel, int32_t reason)
{
    g_connects.push_back(channel * 100 + reason);
}

class SdkRemote : public ::testing::Test
{
protected:
    zotest::TestPlatform platform;
    void SetUp() override
    {
        KPADInit();
        g_connects.clear();
    }
    KPADStatus read(int32_t channel, int32_t *n)
    {
        KPADStatus s[KPAD_MAX_READ_BUFS] = {};
        *n = KPADRead(channel, s, KPAD_MAX_READ_BUFS);
        return s[0];
    }
};

TEST_F(SdkRemote, WithoutAScriptEveryRemoteIsIdleWithANunchuk)
{
    for (int32_t c = 0; c < WPAD_MAX_CONTROLLERS; c++) {
        uint32_t type = 0;
        EXPECT_EQ(WPAD_ERR_NONE, WPADProbe(c, &type));
        EXPECT_EQ(uint32_t(WPAD_DEV_FREESTYLE), type);
        int32_t n = 0;
        KPADStatus s = read(c, &n);
        EXPECT_EQ(1, n);
        EXPECT_EQ(0u, s.hold);
        EXPECT_EQ(0.0f, s.pos.x);
    }
    EXPECT_EQ(WPAD_ERR_INVALID, WPADProbe(4, nullptr));
}

TEST_F(SdkRemote, ReadsDerivePressedAndReleasedAgainstThePreviousRead)
{
    ASSERT_EQ(0, sdk_input_parsescript("hold 2 A hold 2 up\nhold 2 B free 2 A\n", "t"));
    int32_t n = 0;
    sdk_input_poll(nullptr);
    KPADStatus s = read(2, &n);
    EXPECT_EQ(uint32_t(SDK_REMOTE_A | SDK_REMOTE_UP), s.hold);
    EXPECT_EQ(s.hold, s.trig);
    s = read(2, &n); // same state again: nothing new
    EXPECT_EQ(0u, s.trig);
    sdk_input_poll(nullptr);
    s = read(2, &n);
    EXPECT_EQ(uint32_t(SDK_REMOTE_B | SDK_REMOTE_UP), s.hold);
    EXPECT_EQ(uint32_t(SDK_REMOTE_B), s.trig);
    EXPECT_EQ(uint32_t(SDK_REMOTE_A), s.release);
    // the poll after the script's last one: back to idle, the buttons released
    sdk_input_poll(nullptr);
    s = read(2, &n);
    EXPECT_EQ(0u, s.hold);
    EXPECT_EQ(uint32_t(SDK_REMOTE_B | SDK_REMOTE_UP), s.release);
}

TEST_F(SdkRemote, ConnectionsProbeBatteryErrorAndPointerFollowTheScript)
{
    KPADSetConnectCallback(1, noteconnect);
    ASSERT_EQ(0, sdk_input_parsescript("disconnect 1\nconnect 1 core battery 1 1 point 1 -0.5 1\n"
                                       "error 1 -7\nwait 1\n",
                                       "t"));
    int32_t n = 0;
    uint32_t type = 0;
    sdk_input_poll(nullptr);
    read(1, &n);
    EXPECT_EQ(0, n);
    EXPECT_EQ(WPAD_ERR_NO_CONTROLLER, WPADProbe(1, &type));
    EXPECT_EQ(uint32_t(WPAD_DEV_NOT_FOUND), type);
    EXPECT_EQ(WPAD_ERR_NO_CONTROLLER, WPADGetInfo(1, nullptr));

    sdk_input_poll(nullptr);
    KPADStatus s = read(1, &n);
    EXPECT_EQ(1, n);
    EXPECT_EQ(WPAD_DEV_CORE, s.devtype);
    EXPECT_EQ(-0.5f, s.pos.x);
    EXPECT_EQ(1.0f, s.pos.y);
    WPADInfo info = {};
    EXPECT_EQ(WPAD_ERR_NONE, WPADGetInfo(1, &info));
    EXPECT_EQ(1, info.battery);
    EXPECT_EQ(1, info.lowbat);
    EXPECT_EQ(0, info.attach);
    EXPECT_EQ((std::vector<int32_t>{100 + WPAD_ERR_NO_CONTROLLER, 100 + WPAD_ERR_NONE}),
              g_connects);

    KPADDisableDPD(1); // pointer reading off: no position
    s = read(1, &n);
    EXPECT_EQ(0.0f, s.pos.x);
    EXPECT_EQ(0, sdk_kpad_isdpdenabled(1));

    sdk_input_poll(nullptr);
    EXPECT_EQ(-7, WPADProbe(1, &type));
}

TEST_F(SdkRemote, BadRemoteLinesRefuseTheWholeScript)
{
    // clang-format off
    const char *const bad[] = {
        "hold 4 A",
        "hold 0 X",
        "hold 0",
        "connect 0 wheel",
        "connect",
        "point 0 1.5 0",
        "point 0 nan 0",
        "point 0 0.5",
        "accel 0 9 0 0",
        "stick 0 0 -1.01",
        "battery 0 5",
        "error 0 3",
        "disconnect -1",
    };
    // clang-format on
    for (const char *line : bad) {
        std::string script = std::string("hold 0 A\n") + line + "\n";
        EXPECT_EQ(-1, sdk_input_parsescript(script.c_str(), "bad")) << line;
        EXPECT_EQ(0, sdk_input_pending()) << line;
    }
    EXPECT_EQ(-1, sdk_input_remotebutton(0, 0x20, 1)); // no such button bit
    EXPECT_EQ(-1, sdk_input_remotepointer(5, 0, 0));
    EXPECT_EQ(0, sdk_input_pending());
}

TEST_F(SdkRemote, WindowEntryPointSetsTheStateWithoutPolls)
{
    sdk_tremote r = sdk_input_idleremote();
    r.hold = SDK_REMOTE_HOME;
    r.nunchuk = 0;
    ASSERT_EQ(0, sdk_input_setremote(3, &r));
    EXPECT_EQ(-1, sdk_input_setremote(4, &r));
    EXPECT_EQ(-1, sdk_input_setremote(0, nullptr));
    int32_t n = 0;
    KPADStatus s = read(3, &n);
    EXPECT_EQ(uint32_t(SDK_REMOTE_HOME), s.trig);
    EXPECT_EQ(WPAD_DEV_CORE, s.devtype);
    EXPECT_EQ(0, sdk_input_pending());
    EXPECT_EQ(1, sdk_input_isclosed());
}

// A state that sets a button and another that lets it go, both before the read: the
// read sees one press, held for that read and released at the next; a remote that goes
// away between forgets it.
TEST_F(SdkRemote, StatesSetBetweenTwoReadsKeepTheirPresses)
{
    int32_t n = 0;
    sdk_tremote idle = sdk_input_idleremote(), held = idle;
    held.hold = SDK_REMOTE_A | SDK_REMOTE_B;
    ASSERT_EQ(0, sdk_input_setremote(1, &idle));
    read(1, &n);
    ASSERT_EQ(0, sdk_input_setremote(1, &held));
    ASSERT_EQ(0, sdk_input_setremote(1, &idle));
    KPADStatus s = read(1, &n);
    EXPECT_EQ(uint32_t(SDK_REMOTE_A | SDK_REMOTE_B), s.hold);
    EXPECT_EQ(uint32_t(SDK_REMOTE_A | SDK_REMOTE_B), s.trig);
    EXPECT_EQ(0u, s.release);
    s = read(1, &n); // taken by the read before
    EXPECT_EQ(0u, s.hold);
    EXPECT_EQ(0u, s.trig);
    EXPECT_EQ(uint32_t(SDK_REMOTE_A | SDK_REMOTE_B), s.release);

    // B stays held across two states: pressed once only
    sdk_tremote b = idle;
    b.hold = SDK_REMOTE_B;
    ASSERT_EQ(0, sdk_input_setremote(1, &b));
    ASSERT_EQ(0, sdk_input_setremote(1, &b));
    EXPECT_EQ(uint32_t(SDK_REMOTE_B), read(1, &n).trig);
    ASSERT_EQ(0, sdk_input_setremote(1, &b));
    EXPECT_EQ(0u, read(1, &n).trig);

    // pressed, then the remote is gone and back before the read: no press
    ASSERT_EQ(0, sdk_input_setremote(2, &idle));
    read(2, &n);
    sdk_tremote gone = idle;
    gone.connected = 0;
    ASSERT_EQ(0, sdk_input_setremote(2, &held));
    ASSERT_EQ(0, sdk_input_setremote(2, &gone));
    ASSERT_EQ(0, sdk_input_setremote(2, &idle));
    EXPECT_EQ(0u, read(2, &n).trig);
}

TEST_F(SdkRemote, HelpersQueueRemotePolls)
{
    zotest::inputRemotePress(0, SDK_REMOTE_A);
    EXPECT_EQ(2, sdk_input_pending());
    int32_t n = 0;
    sdk_input_poll(nullptr);
    EXPECT_EQ(uint32_t(SDK_REMOTE_A), read(0, &n).trig);
    sdk_input_poll(nullptr);
    EXPECT_EQ(uint32_t(SDK_REMOTE_A), read(0, &n).release);
    EXPECT_EQ(0, sdk_input_hostevents());
}

} // namespace
