// Remote input of the low driver over the stand-in's scripted remotes: button states,
// sticks, the pointer and the mouse, pad errors with their delays, and the remote
// events of the input script.
#include "platform/wii/tests/lowdriver_fixture.h"

#include "engine/classes/zo_joystick.h"
#include "engine/classes/zo_mouse.h"
#include "engine/picture/zo_screen.h"
#include "platform/sdk/kpad.h"
#include "platform/sdk/sdk_host.h"
#include "platform/sdk/sdk_input.h"
#include "platform/sdk/wpad.h"

namespace
{

int g_errors;
int g_lasterror;
void counterror(int32_t code)
{
    g_errors++;
    g_lasterror = code;
}

class LowDriverRemote : public LowDriverTest
{
protected:
    void SetUp() override
    {
        start();
        // the engine screen of a 640 x 528 mode, for this test only
        savedmode = ptr_tscreenbase->currentmode;
        ptr_tscreenbase->currentmode.sizex = 640;
        ptr_tscreenbase->currentmode.sizey = 528;
        zo_mouse::resetclipping();
        g_errors = 0;
        g_lasterror = 0;
    }
    void TearDown() override
    {
        ptr_tscreenbase->currentmode = savedmode;
        LowDriverTest::TearDown();
    }
    zo_tscreenmode savedmode;
    // one flush's worth of remote reading, then the poll that follows it
    void frame()
    {
        zo_lowdriver::updatetimer();
        zo_lowdriver::readjoystick();
        zo_lowdriver::readmouse();
    }
    void script(const char *text) { ASSERT_EQ(0, sdk_input_parsescript(text, "test")); }
};

TEST_F(LowDriverRemote, ButtonAHeldThreeFramesGoesPressedHeldHeldReleasedUp)
{
    script("hold 0 A\nwait 2\nfree 0 A\nwait 3\n");
    frame(); // takes the poll that holds A
    std::vector<int32_t> states;
    for (int i = 0; i < 5; i++) {
        frame();
        states.push_back(zo_joystick::getbutton(0, 0));
    }
    EXPECT_EQ((std::vector<int32_t>{1, 2, 2, 3, 0}), states);
    EXPECT_EQ(0, zo_joystick::getbutton(1, 0)); // other remotes untouched
}

// A window's quick click sets A and lets it go before the driver reads the remote: the
// engine button still goes pressed, then released, so a release-driven menu sees it.
TEST_F(LowDriverRemote, APressLetGoBeforeTheReadIsPressedThenReleased)
{
    sdk_tremote idle = sdk_input_idleremote(), a = idle;
    a.hold = SDK_REMOTE_A;
    sdk_input_setremote(0, &idle);
    frame();
    sdk_input_setremote(0, &a);
    sdk_input_setremote(0, &idle);
    std::vector<int32_t> states;
    for (int i = 0; i < 3; i++) {
        frame();
        states.push_back(zo_joystick::getbutton(0, 0));
    }
    EXPECT_EQ((std::vector<int32_t>{1, 3, 0}), states);
}

TEST_F(LowDriverRemote, DpadSticksAndNunchukFillTheJoystick)
{
    script("hold 1 up hold 1 down hold 1 right hold 1 Z accel 1 0.5 1 -1 stick 1 1 0.5 "
           "nunaccel 1 0 0 2\nwait 1\n");
    frame();
    frame();
    EXPECT_EQ(-255, zo_joystick::getdeltay(1, 0)); // up tested first
    EXPECT_EQ(255, zo_joystick::getdeltax(1, 0));
    // acceleration change: x from y, y from x
    EXPECT_EQ(127, zo_joystick::getdeltax(1, 1));
    EXPECT_EQ(63, zo_joystick::getdeltay(1, 1));
    EXPECT_EQ(-127, zo_joystick::getdeltaz(1, 1));
    EXPECT_EQ(255, zo_joystick::getdeltax(1, 2));
    EXPECT_EQ(-127, zo_joystick::getdeltay(1, 2));
    EXPECT_EQ(255, zo_joystick::getdeltaz(1, 3));
    EXPECT_EQ(1, zo_joystick::getbutton(1, 8)); // Z
    frame();
    // the accelerations stay: no change, no deflection
    EXPECT_EQ(0, zo_joystick::getdeltaz(1, 3));
    EXPECT_EQ(0, zo_joystick::getdeltax(1, 1));
    EXPECT_EQ(2, zo_joystick::getbutton(1, 8));
}

TEST_F(LowDriverRemote, CoreRemoteLeavesNunchukSticksAtZero)
{
    script("connect 2 core stick 2 1 1\n");
    frame();
    frame();
    EXPECT_EQ(0, zo_joystick::getdeltax(2, 2));
    EXPECT_EQ(0, zo_joystick::getdeltay(2, 2));
    EXPECT_EQ(WPAD_DEV_NOT_FOUND, state().padstatus[2][0].devtype);
}

TEST_F(LowDriverRemote, PointerCentresBothAxesAndSmoothsSmallSteps)
{
    int32_t w = zo_screen_getsizex(), h = zo_screen_getsizey();
    sdk_tremote r = sdk_input_idleremote();
    sdk_input_setremote(0, &r);
    frame(); // idle remote: pointer at the centre, a jump of more than 63 pixels
    EXPECT_EQ(320, zo_mouse::getposx());
    EXPECT_EQ(264, zo_mouse::getposy());
    EXPECT_EQ(w / 2, zo_mouse::getposx());
    EXPECT_EQ(h / 2, zo_mouse::getposy());
    EXPECT_EQ(w / 2, state().pointerx[3]);
    EXPECT_EQ(h / 2, state().pointery[3]);
    // a step of 40 pixels right is smoothed to 10; then one of 100 goes all the way
    r.pointer[0] = (80.0f + 0.5f) / float(w);
    sdk_input_setremote(0, &r);
    frame();
    EXPECT_EQ(w / 2 + 10, zo_mouse::getposx());
    EXPECT_EQ(10, zo_mouse::getdeltax());
    EXPECT_EQ(h / 2, zo_mouse::getposy());
    EXPECT_EQ(w / 2 + 10, state().pointerx[0]);
    r.pointer[0] = (220.0f + 0.5f) / float(w);
    sdk_input_setremote(0, &r);
    frame();
    EXPECT_EQ(w / 2 + 110, zo_mouse::getposx());
    EXPECT_EQ(100, zo_mouse::getdeltax());
    // bottom-left corner: both axes reach their edge
    r.pointer[0] = -1;
    r.pointer[1] = 1;
    sdk_input_setremote(0, &r);
    frame();
    EXPECT_EQ(0, zo_mouse::getposx());
    EXPECT_EQ(h - 1, zo_mouse::getposy()); // clamped into the box by the mouse feed
}

TEST_F(LowDriverRemote, HostEventsKeepDrivingTheMouse)
{
    sdk_input_move(5, 7);
    sdk_input_endpoll();
    frame();
    frame();
    EXPECT_EQ(5, zo_mouse::getposx());
    EXPECT_EQ(7, zo_mouse::getposy());
    // nor does the mouse move from the remote without any remote event
    sdk_input_reset();
    frame();
    EXPECT_EQ(5, zo_mouse::getposx());
}

TEST_F(LowDriverRemote, LostRemoteReportsOnlyAfterTwoSeconds)
{
    state().playercount = 4;
    state().paderrorcallback = counterror;
    // 30 ms frames: 50 frames is 1.5 s, the 67th frame reaches 2 s
    script("disconnect 1\nwait 49\nconnect 1 nunchuk\nwait 2\ndisconnect 1\nwait 80\n");
    for (int i = 0; i < 52; i++)
        frame();
    EXPECT_EQ(0, g_errors);
    int reported = 0;
    // the callback brings the remote back, as a player would
    state().paderrorcallback = [](int32_t code) {
        counterror(code);
        sdk_tremote back = sdk_input_idleremote();
        sdk_input_setremote(1, &back);
    };
    for (int i = 0; i < 70 && reported == 0; i++) {
        frame();
        reported = g_errors;
    }
    EXPECT_EQ(1, reported);
    EXPECT_EQ(WPAD_ERR_NO_CONTROLLER, g_lasterror);
    EXPECT_EQ(1, sdk_input_getremote(1)->connected);
    EXPECT_EQ(0, state().connectionerrortime[1]); // back: the time starts again
}

TEST_F(LowDriverRemote, MissingNunchukReportedOnlyInsideTheWatchedCount)
{
    state().playercount = 4;
    state().watchedremotes = 1;
    state().paderrorcallback = [](int32_t code) {
        counterror(code);
        sdk_tremote back = sdk_input_idleremote();
        sdk_input_setremote(0, &back);
    };
    script("connect 0 core connect 1 core\nwait 100\n");
    for (int i = 0; i < 100 && g_errors == 0; i++)
        frame();
    EXPECT_EQ(1, g_errors);
    EXPECT_EQ(-16, g_lasterror);
    EXPECT_EQ(0, state().extmissingtime[1]); // remote 1 is outside the watched count
}

TEST_F(LowDriverRemote, HomeMenuHoldsErrorsBack)
{
    state().playercount = 4;
    state().paderrorcallback = counterror;
    state().homemenustate = 1;
    state().connectionerrortime[0] = 2000;
    sdk_tremote gone = sdk_input_idleremote();
    gone.connected = 0;
    sdk_input_setremote(0, &gone);
    EXPECT_EQ(0, zo_lowdriver_checkpaderror(0, state().padstatus[0]));
    EXPECT_EQ(0, g_errors);
    EXPECT_EQ(0, state().paderrorguard);
}

TEST_F(LowDriverRemote, ProbeErrorOverridesAndSimulatedErrorsApply)
{
    state().playercount = 4;
    state().paderrorcallback = counterror;
    struct row {
        int32_t simulated;
        int32_t forced;
        int32_t error;
    };
    // clang-format off
    const row rows[] = {
        {0, -7, -7},
        {7, 0, -4},
        {8, 0, -7},
    };
    // clang-format on
    for (const row &r : rows) {
        state().simulatederror = r.simulated;
        sdk_tremote s = sdk_input_idleremote();
        s.error = r.forced;
        sdk_input_setremote(0, &s);
        g_errors = 0;
        EXPECT_EQ(-1, zo_lowdriver_checkpaderror(0, state().padstatus[0])) << r.simulated;
        EXPECT_EQ(1, g_errors);
        EXPECT_EQ(r.error, g_lasterror);
        EXPECT_EQ(r.error, state().padstatus[0][0].wpaderr);
    }
}

TEST_F(LowDriverRemote, PlayerCountDisconnectsOnlyTheRemotesAboveIt)
{
    zo_lowdriver_extsetint(61, 2);
    EXPECT_EQ(0, sdk_wpad_disconnectcount(0));
    EXPECT_EQ(0, sdk_wpad_disconnectcount(1));
    EXPECT_EQ(1, sdk_wpad_disconnectcount(2));
    EXPECT_EQ(1, sdk_wpad_disconnectcount(3));
    EXPECT_EQ(0, sdk_input_getremote(2)->connected);
    EXPECT_EQ(1, sdk_input_getremote(1)->connected);
}

TEST_F(LowDriverRemote, ReadingStoppedLeavesTheJoystickAlone)
{
    script("hold 0 HOME\n");
    frame();
    frame();
    EXPECT_EQ(1, zo_joystick::getbutton(0, 6));
    zo_lowdriver_extsetint(60, 0); // reading stopped
    script("free 0 HOME\n");
    frame();
    frame();
    EXPECT_EQ(1, zo_joystick::getbutton(0, 6));
}

} // namespace
