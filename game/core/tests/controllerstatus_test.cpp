// The controller status overlay over the stand-in's scripted remotes: player one's
// battery probe, player two's status request and connection callback, the pause
// while player two's remote is missing and the way out with minus.
#include "game/core/tests/game_fixture.h"

#include <string>
#include <vector>

#include "framework/wg_cursor.h"
#include "framework/wg_image.h"
#include "framework/wg_input.h"
#include "framework/wg_label.h"
#include "framework/wg_sprite.h"
#include "framework/wg_utils.h"
#include "game/core/controllerstatus.h"
#include "game/core/gameglobals.h"
#include "platform/sdk/kpad.h"
#include "platform/sdk/sdk_input.h"
#include "platform/sdk/wpad.h"
#include "tests/support/zo_testinput.h"

namespace
{

using Overlay = ComplementaryControllerErrorManager;

// Puts the overlay through scripted changes of two remotes, 0 for player one and 1 for player two,
// and reads the outcome from its getters and static members. The overlay is created, loaded and
// switched on before a test body runs. From there a test queues a script and steps frames, so the
// numbers of frames in a script and in frames() have to be kept in step with each other.
class ControllerStatus : public GameTest
{
protected:
    Overlay *overlay = nullptr;

    void SetUp() override
    {
        GameTest::SetUp();
        WGInput::getinstance(); // the input layer's connection callbacks come first
        overlay = Overlay::getinstance();
        overlay->Load();
        overlay->SetOn(true);
    }
    // The parser answers 0 for a script it accepts. An ASSERT inside a helper returns from the
    // helper alone, so after a rejected script the test is marked failed but its remaining lines
    // still run.
    void script(const char *text) { ASSERT_EQ(sdk_input_parsescript(text, "test"), 0); }
    // Frames of the game: the stand-in and the input, then the overlay.
    void frames(int n)
    {
        // The input has to be brought up to date before the overlay looks at it. In the other
        // order the overlay would act on the previous frame's buttons and connections, and the
        // tests that count frames exactly would be one frame off.
        for (int i = 0; i < n; i++) {
            frame();
            overlay->Update();
        }
    }
};

TEST_F(ControllerStatus, LoadCreatesTheWidgetsWithTheirNames)
{
    EXPECT_TRUE(overlay->IsLoaded());
    ASSERT_NE(overlay->GetPlayerOneLowBatIcon(), nullptr);
    ASSERT_NE(overlay->GetPlayerTwoLowBatIcon(), nullptr);
    ASSERT_NE(overlay->GetNotConnectedIcon(), nullptr);
    ASSERT_NE(overlay->GetExitLabel(), nullptr);
    EXPECT_STREQ(overlay->GetPlayerOneLowBatIcon()->GetName(), "playerOneLowBat");
    EXPECT_STREQ(overlay->GetPlayerTwoLowBatIcon()->GetName(), "playerTwoLowBat");
    // the not-connected icon keeps player one's widget name
    EXPECT_STREQ(overlay->GetNotConnectedIcon()->GetName(), "playerOneLowBat");
    EXPECT_STREQ(overlay->GetPlayerOneLabel()->GetName(), "PlayerOneLabelIndicator");
    EXPECT_STREQ(overlay->GetPlayerTwoLabel()->GetName(), "PlayerTwoLabelIndicator");
    EXPECT_STREQ(overlay->GetExitLabel()->GetName(), "ExitingLabel");
    EXPECT_STREQ(overlay->GetExitLabel()->GetTextID(), "PL2_EXIT");
    EXPECT_EQ(overlay->GetExitLabel()->GetMultiLine(), 1);
    EXPECT_EQ(overlay->GetPlayerOneLabel()->GetMultiLine(), 0);
    // solo layout: player one's label hidden
    EXPECT_EQ(overlay->GetPlayerOneLabel()->IsVisible(), 0);
    // The label changes with the call itself; no frame is run in between.
    overlay->SetPlayerTwoNeeded(true);
    EXPECT_EQ(overlay->GetPlayerOneLabel()->IsVisible(), 1);
}

TEST_F(ControllerStatus, LayoutsPlaceThePlayersIconsAndLabels)
{
    // No sprite set is loaded: the icons have no size, so each top-left corner is the
    // point it is centred at.
    WGImage *one = overlay->GetPlayerOneLowBatIcon();
    // The cast to int drops any fraction, so these comparisons hold to whole units only. The label
    // checks further down compare floats instead.
    auto at = [](WGWidget *w) {
        return std::to_string((int)w->GetX()) + "," + std::to_string((int)w->GetY());
    };
    EXPECT_EQ(at(one), "128,24");
    // With two players the icons move from the middle at 128 to 64 and 192, each 64 units to its
    // side. Player two's battery icon and the not-connected icon share one place.
    overlay->SetPlayerTwoNeeded(true);
    EXPECT_EQ(at(one), "64,24");
    EXPECT_EQ(at(overlay->GetPlayerTwoLowBatIcon()), "192,24");
    EXPECT_EQ(at(overlay->GetNotConnectedIcon()), "192,24");
    // labels under their icons, centred on them
    WGLabel *label = overlay->GetPlayerOneLabel();
    EXPECT_FLOAT_EQ(label->GetY(), one->GetY() + one->GetHeight());
    // Centres are compared rather than left edges, because a label's width depends on its text: x
    // plus half the width must agree for label and icon.
    EXPECT_FLOAT_EQ(label->GetX() + label->GetWidth() / 2, one->GetX() + one->GetWidth() / 2);
    WGLabel *exit = overlay->GetExitLabel();
    EXPECT_FLOAT_EQ(exit->GetX() + exit->GetWidth() / 2, 128.0f);
    EXPECT_FLOAT_EQ(exit->GetY() + exit->GetHeight() / 2, 128.0f);
    overlay->SetPlayerTwoNeeded(false);
    EXPECT_EQ(at(one), "128,24");
}

TEST_F(ControllerStatus, PlayerTwoNoLongerNeededStopsAndDisconnectsItsRemote)
{
    overlay->SetPlayerTwoNeeded(true);
    script("wait 4\n");
    frames(2);
    ASSERT_TRUE(Overlay::mPlayerTwoConnected);
    // The motor is set running first, so that finding it stopped at the end proves the overlay
    // stopped it.
    WPADEnableMotor(1);
    WPADControlMotor(1, WPAD_MOTOR_RUMBLE);
    // The counter is compared with its value at this point, so disconnections made earlier do not
    // matter.
    const int32_t before = sdk_wpad_disconnectcount(1);
    overlay->SetPlayerTwoNeeded(true); // unchanged: nothing
    EXPECT_EQ(sdk_wpad_disconnectcount(1), before);
    overlay->SetPlayerTwoNeeded(false);
    EXPECT_EQ(sdk_wpad_disconnectcount(1), before + 1);
    EXPECT_EQ(sdk_wpad_motor(1), uint32_t(WPAD_MOTOR_STOP));
    EXPECT_FALSE(Overlay::mPlayerTwoNeeded);
}

// The rows run in order on one overlay, and the nunchuk rows depend on the row before them. Levels
// 0 and 1 count as low, 2 and above do not. The last row has level 0, which would be low on a core
// remote, yet the icon stays hidden because the core row before it left it so.
TEST_F(ControllerStatus, PlayerOneBatteryIsProbedEveryTenthFrameOnACoreRemote)
{
    struct Row {
        const char *line; // remote 0's state
        bool low;         // the icon shown after ten frames
    };
    const Row rows[] = {
        {"connect 0 core battery 0 1", true},
        {"connect 0 core battery 0 2", false},
        {"connect 0 core battery 0 0", true},
        {"connect 0 core battery 0 4", false},
        // a remote with an extension is not probed: the icon keeps its last state
        {"connect 0 core battery 0 1", true},
        {"connect 0 nunchuk battery 0 4", true},
        {"connect 0 nunchuk battery 0 1", true},
        {"connect 0 core battery 0 3", false},
        {"connect 0 nunchuk battery 0 0", false},
    };
    for (const Row &r : rows) {
        std::string text = std::string(r.line) + "\nwait 40\n";
        script(text.c_str());
        // Any twenty frames in a row hold two tenth frames, wherever the count stood when the row
        // began, so the rows need not start in step with the probe.
        frames(20); // two probes, both with the line's state
        EXPECT_EQ(overlay->IsPlayerOneLowBattery(), r.low) << r.line;
        // The rest of the 40 frame wait is used up here, so that the next row's script starts with
        // nothing of this one pending.
        while (zotest::inputPending() > 0)
            frames(1);
    }
}

TEST_F(ControllerStatus, PlayerOneIsProbedOnlyOnTheTenthFrameAndOnlyWhileOn)
{
    // The wait of 60 outlasts the 30 frames the test runs. The low level is therefore still in
    // force during the last twenty, and the cleared flag can only come from the overlay being off.
    script("connect 0 core battery 0 1\nwait 60\n");
    frames(9);
    EXPECT_FALSE(overlay->IsPlayerOneLowBattery()) << "nine frames probe nothing";
    frames(1);
    EXPECT_TRUE(overlay->IsPlayerOneLowBattery());

    overlay->ReInit(); // off, flags cleared
    EXPECT_FALSE(overlay->IsPlayerOneLowBattery());
    frames(20);
    EXPECT_FALSE(overlay->IsPlayerOneLowBattery()) << "an overlay that is off probes nothing";
}

TEST_F(ControllerStatus, PlayerTwoBatteryShowsAndHidesItsIndicator)
{
    script("battery 1 1\nwait 3\nbattery 1 2\nwait 3\n");
    // Two frames fall within the first wait of 3, while the level is 1. The four after them reach
    // past the change to level 2, which hides the indicator. Player two's answer arrives through
    // the status callback and does not wait for a tenth frame as player one's probe does.
    frames(2);
    EXPECT_TRUE(Overlay::mPlayerTwoConnected);
    EXPECT_TRUE(Overlay::mDisplayLowBatteryPlayerTwoIndicator);
    EXPECT_FALSE(Overlay::mPlayerTwoWaitingForCallback);
    frames(4);
    EXPECT_FALSE(Overlay::mDisplayLowBatteryPlayerTwoIndicator);
}

TEST_F(ControllerStatus, OneStatusRequestIsOutstandingAtATime)
{
    // While a request is outstanding no new one is made: its (stale) answer stays.
    script("battery 1 1\nwait 4\n");
    // Setting the flag by hand imitates a request whose answer has not come. Level 1 is low, so
    // the indicator would show within these three frames if another request were made. Once the
    // flag is cleared, a single frame is enough for both the request and its answer.
    Overlay::mPlayerTwoWaitingForCallback = true;
    frames(3);
    EXPECT_FALSE(Overlay::mDisplayLowBatteryPlayerTwoIndicator);
    Overlay::mPlayerTwoWaitingForCallback = false;
    frames(1);
    EXPECT_TRUE(Overlay::mDisplayLowBatteryPlayerTwoIndicator);
}

TEST_F(ControllerStatus, ASecondRemoteIsSentAwayInAOnePlayerGame)
{
    WPADEnableMotor(1);
    WPADControlMotor(1, WPAD_MOTOR_RUMBLE);
    ASSERT_EQ(sdk_wpad_motor(1), uint32_t(WPAD_MOTOR_RUMBLE));
    const int32_t before = sdk_wpad_disconnectcount(1);
    // The remote is taken away first so that its return counts as a new connection, which is what
    // the overlay reacts to. The script's own disconnect does not raise the counter: the
    // two-player half below runs the same script and the count stays where it was.
    script("disconnect 1\nwait 3\nconnect 1 core\nwait 5\n");
    frames(8);
    EXPECT_EQ(sdk_wpad_disconnectcount(1), before + 1);
    EXPECT_EQ(sdk_wpad_motor(1), uint32_t(WPAD_MOTOR_STOP));

    // in a two-player game it stays
    overlay->SetPlayerTwoNeeded(true);
    script("disconnect 1\nwait 3\nconnect 1 core\nwait 5\n");
    frames(8);
    EXPECT_EQ(sdk_wpad_disconnectcount(1), before + 1);
    EXPECT_TRUE(Overlay::mPlayerTwoConnected);
}

TEST_F(ControllerStatus, LosingRemoteOnePausesThenMinusGoesOnAlone)
{
    GameGlobals::getinstance()->SetGameplayMode(MiniGameMode::eMultiPlayer);
    overlay->SetPlayerTwoNeeded(true);
    overlay->SetExitOffered(true);
    WGCursor::getinstance()->SetNbrCursors(2);
    // Ten frames with the remote present and then ten without it. The pause is requested once for
    // the loss and not again in the frames that follow, hence a request count of 1. The cursors go
    // from 2 to 0 for as long as the remote is missing.
    script("wait 10\ndisconnect 1\nwait 20\n");
    frames(20);
    EXPECT_TRUE(overlay->IsPlayerTwoNotConnected());
    EXPECT_TRUE(Overlay::IsApplicationPaused());
    EXPECT_EQ(Overlay::GetPauseRequestCount(), 1);
    EXPECT_EQ(WGCursor::getinstance()->GetNbrCursors(), 0);

    // minus: single player, the quit request, resumed, solo layout
    script("disconnect 1 hold 0 minus\nwait 2\nfree 0 minus\nwait 4\n");
    bool released = false;
    // The loop is written out instead of calling frames() because the button has to be read
    // between the input and the overlay's update. The value is overwritten in each pass and the
    // loop ends with the quit request, so what remains is the state of minus in the very frame
    // that asked to quit: the release triggers it, not the press. The limit of 40 ends the loop if
    // no request comes.
    for (int i = 0; i < 40 && !overlay->IsQuitRequested(); i++) {
        frame();
        released = WGInput::getinstance()->GetButtonState(WGInput::Minus, 0) ==
                   WEInputDevice::ButtonState::JustReleased;
        EXPECT_FALSE(overlay->IsQuitRequested());
        overlay->Update();
    }
    EXPECT_TRUE(released) << "minus was never seen released";
    EXPECT_TRUE(overlay->IsQuitRequested());
    EXPECT_EQ(GameGlobals::getinstance()->GetGameplayMode(), MiniGameMode::eSinglePlayer);
    EXPECT_FALSE(Overlay::IsApplicationPaused());
    EXPECT_FALSE(Overlay::mPlayerTwoNeeded);
    EXPECT_FALSE(overlay->IsPlayerTwoNotConnected());
    EXPECT_EQ(overlay->GetPlayerOneLabel()->IsVisible(), 0);
}

TEST_F(ControllerStatus, RemoteOneComingBackResumesWithTwoCursors)
{
    overlay->SetPlayerTwoNeeded(true);
    overlay->SetExitOffered(true);
    // The remote is missing at frame 20 and back, from about frame 30, by frame 40. Pausing and
    // resuming each count as a request, which makes 2.
    script("wait 10\ndisconnect 1\nwait 20\nconnect 1 core\nwait 20\n");
    frames(20);
    ASSERT_TRUE(Overlay::IsApplicationPaused());
    frames(20);
    EXPECT_FALSE(Overlay::IsApplicationPaused());
    EXPECT_FALSE(overlay->IsPlayerTwoNotConnected());
    EXPECT_EQ(WGCursor::getinstance()->GetNbrCursors(), 2);
    EXPECT_EQ(Overlay::GetPauseRequestCount(), 2);
}

// The first row meets all the conditions and each other row breaks exactly one, so a row that
// quits wrongly names the condition that was ignored.
TEST_F(ControllerStatus, MinusLeavesOnlyWhenEveryConditionHolds)
{
    struct Row {
        const char *what;
        bool offered;
        bool remoteOneGone;
        MiniGameMode::Mode mode;
        bool quits;
    };
    const Row rows[] = {
        {"all conditions", true, true, MiniGameMode::eMultiPlayer, true},
        {"no exit offered", false, true, MiniGameMode::eMultiPlayer, false},
        {"player two connected", true, false, MiniGameMode::eMultiPlayer, false},
        {"already single player", true, true, MiniGameMode::eSinglePlayer, false},
    };
    for (const Row &r : rows) {
        // ReInit switches the overlay off, so it has to be switched on again for each row.
        overlay->ReInit();
        overlay->SetOn(true);
        // Setting the value it already has does nothing, and the row that quits leaves it false.
        // Going through false and then true gives each row the same change to two players. The
        // step to false also sends remote 1 away, so the row that wants player two present has to
        // connect it in its script.
        overlay->SetPlayerTwoNeeded(false);
        overlay->SetPlayerTwoNeeded(true);
        overlay->SetExitOffered(r.offered);
        GameGlobals::getinstance()->SetGameplayMode(r.mode);
        // The remote's state has 12 frames to settle before minus goes down. The waits add up to
        // 18, which the 20 frames below cover.
        std::string text = std::string(r.remoteOneGone ? "disconnect 1" : "connect 1 core") +
                           "\nwait 12\nhold 0 minus\nwait 2\nfree 0 minus\nwait 4\n";
        script(text.c_str());
        frames(20);
        EXPECT_EQ(overlay->IsQuitRequested(), r.quits) << r.what;
        // Single player is expected either because the quit switched to it or because the row
        // began in it.
        EXPECT_EQ(GameGlobals::getinstance()->GetGameplayMode() == MiniGameMode::eSinglePlayer,
                  r.quits || r.mode == MiniGameMode::eSinglePlayer)
            << r.what;
    }
}

TEST_F(ControllerStatus, BlinkRisesOverASecondAndFallsOverTheNext)
{
    // Alpha is 255 * t / 1000 on the way up, rounded to the nearest: 250 gives 63.75, so 64, and 4
    // gives 1.02, so 1. The way down mirrors it: 1250 is 750 short of 2000 and has the same 191 as
    // 750.
    const std::vector<std::pair<int, int>> rows = {{0, 0},      {250, 64},  {750, 191}, {1000, 255},
                                                   {1250, 191}, {1750, 64}, {2000, 0},  {4, 1}};
    for (const auto &r : rows)
        EXPECT_EQ(Overlay::BlinkAlpha(r.first), r.second) << r.first;
}

TEST_F(ControllerStatus, TheBlinkClockRunsAndWrapsWhileTheIconShows)
{
    script("connect 0 core battery 0 1\nwait 400\n");
    // The clock is read from the tenth frame on, when the first probe has found the low level and
    // the icon shows.
    frames(10);
    ASSERT_TRUE(overlay->IsPlayerOneLowBattery());
    int32_t last = overlay->GetPlayerOneFadeTime();
    bool advanced = false, wrapped = false;
    for (int i = 0; i < 300; i++) {
        frames(1);
        const int32_t now = overlay->GetPlayerOneFadeTime();
        ASSERT_GE(now, 0);
        ASSERT_LE(now, 2000);
        advanced = advanced || now > last;
        // The clock only moves back when it starts again, so a value below the last one marks a
        // wrap.
        wrapped = wrapped || now < last;
        // The icon's colour is compared with the clock as it stands after the update, so the alpha
        // must be set from the new time and not from the one before it.
        EXPECT_EQ(overlay->GetPlayerOneLowBatIcon()->GetColor().a, Overlay::BlinkAlpha(now));
        last = now;
    }
    EXPECT_TRUE(advanced);
    EXPECT_TRUE(wrapped) << "the clock never wrapped in 300 frames";
}

// With the built disc's shared sprite set loaded before the overlay, as the menus load it,
// the icons have their sprites' sizes and player two's label sits under its icon at the
// top right, clear of the row of the screens' titles that its icon's centre is on.
class ControllerStatusOnDisc : public GameTest
{
};

TEST_F(ControllerStatusOnDisc, TheIconsTakeTheirSpritesSizesAndPlayerTwosLabelSitsUnderItsIcon)
{
    const char *set = "config/SpriteSets/MenuCommon.cfg";
    // The built file is placed on the test platform's disc under the same path, so the sprite
    // manager loads it by its usual name.
    driver.platform().addDiscFile(set, zotest::readFile(std::string(ZO_TEST_GAMEDISC) + "/" + set));
    ASSERT_NE(WGSpriteSetManager::getinstance()->LoadSpriteSet((char *)set, nullptr), nullptr);
    WGInput::getinstance();
    Overlay *overlay = Overlay::getinstance();
    overlay->Load();
    overlay->SetOn(true);
    overlay->SetPlayerTwoNeeded(true);
    // Sizes above zero are checked first. With empty sprites the size comparisons below would be 0
    // against 0 and prove nothing.
    for (const char *sprite : {"LowBatIcon", "NotConnectedIcon"}) {
        WGSprite *s = WGSpriteSetManager::getinstance()->GetSprite((char *)sprite);
        ASSERT_NE(s, nullptr) << sprite;
        EXPECT_GT(s->GetWidth(), 0) << sprite;
        EXPECT_GT(s->GetHeight(), 0) << sprite;
    }
    WGImage *icon = overlay->GetPlayerTwoLowBatIcon();
    WGSprite *battery = WGSpriteSetManager::getinstance()->GetSprite((char *)"LowBatIcon");
    ASSERT_NE(battery, nullptr);
    // A sprite's size is in real pixels and a widget's in layout units, so it is converted before
    // the comparison.
    EXPECT_FLOAT_EQ(icon->GetWidth(), WGUtils::GetUnitSizeFromRealWidth(battery->GetWidth()));
    EXPECT_FLOAT_EQ(icon->GetHeight(), WGUtils::GetUnitSizeFromRealHeight(battery->GetHeight()));
    for (WGImage *i : {icon, overlay->GetNotConnectedIcon()}) {
        EXPECT_FLOAT_EQ(i->GetX() + i->GetWidth() / 2, 192.0f);
        EXPECT_FLOAT_EQ(i->GetY() + i->GetHeight() / 2, 24.0f);
    }
    WGLabel *label = overlay->GetPlayerTwoLabel();
    EXPECT_FLOAT_EQ(label->GetY(), icon->GetY() + icon->GetHeight());
    EXPECT_FLOAT_EQ(label->GetX() + label->GetWidth() / 2, 192.0f);
    // The icon is centred at 24 and the label begins at its lower edge, so a limit of 34 asks for
    // an icon at least 20 units high: 24 + 20 / 2 = 34.
    EXPECT_GE(label->GetY(), 34.0f) << "the label stands on the titles' row";
}

} // namespace
