// The main menu played headless through the harness: the boot onto the start screen,
// the screens the remote leads to, the children it starts and takes back, and what it
// does with the save.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/kernel/zo_plugin.h"
#include "framework/wg_cursor.h"
#include "framework/wg_label.h"
#include "framework/wg_screen.h"
#include "framework/wg_widget.h"
#include "game/core/controllerstatus.h"
#include "game/core/coregame.h"
#include "game/core/gameglobals.h"
#include "game/core/profile.h"
#include "game/menu/charselect.h"
#include "game/menu/charselectmulti.h"
#include "game/menu/dizozemenu.h"
#include "game/menu/dizozemenuscreen.h"
#include "game/menu/dizozemenuscreencredits.h"
#include "game/menu/dizozemenuscreenmain.h"
#include "game/menu/mainmenulabel.h"
#include "tests/support/zo_testgame.h"
#include "tests/support/zo_testinput.h"

namespace
{

// The loop holds the game's update for its first frames after the boot (an error
// screen of the boot was closed): the game runs from this frame on.
const int32_t kGame = 12;

// The pointer position last sent for remote 0. setRemote takes position and buttons together, so
// hold() has to send the position again to change the buttons without moving the pointer.
float g_x = 128.0f, g_y = 128.0f;

zotest::GameOptions menuOptions(int32_t frames)
{
    // These outlive a test, so each run's options put the pointer back at the middle value instead
    // of where the last test left it.
    g_x = g_y = 128.0f;
    zotest::GameOptions o;
    o.disc = ZO_TEST_GAMEDISC;
    // The caller counts frames from kGame on: menuOptions(60) runs 72 frames, numbered 0 to 71.
    o.frames = kGame + frames;
    return o;
}

// Looks the menu up anew on each call and answers null when there is no core game or when its root
// game is not a DizozeMenu, as after a run has ended.
DizozeMenu *menu()
{
    CoreGame *core = CoreGame::Get();
    return core ? dynamic_cast<DizozeMenu *>(core->GetRootGame()) : nullptr;
}

// Remote 0: its pointer at screen units (x, y) and the buttons held, frame-exact; the
// cursor follows the pointer over a few frames.

void pointAtUnits(float x, float y)
{
    g_x = x;
    g_y = y;
    // Sends no buttons, so moving the pointer also lets go of whatever was held.
    zotest::GameRun::setRemote(0, x, y, 0);
}

void hold(uint32_t buttons)
{
    zotest::GameRun::setRemote(0, g_x, g_y, buttons);
}

// A press of A (or B) at frame `at`: held for two frames, then let go.
void press(int32_t frame, int32_t at, uint32_t button = SDK_REMOTE_A)
{
    // Called on every frame with the same `at`, this acts on two of them: with `at` 22 the button
    // goes down on frame 22 and up on frame 24. A run that ends before `at` + 2 never sees the
    // release, which is what the menu answers.
    if (frame == at)
        hold(button);
    if (frame == at + 2)
        hold(0);
}

// The lists hold one entry a frame, so the index found is a frame number. A screen that never
// appears gives the list's size, which is why callers assert that the result is below it before
// they use it.
size_t firstFrameOf(const std::vector<int32_t> &screens, int32_t id, size_t from = 0)
{
    for (size_t i = from; i < screens.size(); i++)
        if (screens[i] == id)
            return i;
    return screens.size();
}

bool containsText(const std::vector<std::string> &lines, const std::string &part)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string &l) { return l.find(part) != std::string::npos; });
}

// Writes v with its highest byte first, over four bytes that must already exist: 2159 becomes 00
// 00 08 6F.
void putBE32(zotest::bytes &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

// A "GARD" payload of three records, names by slot ("?" an empty slot), medal 2 in
// mini-game 3 and avatar 4 for every named one.
zotest::bytes saveWithNames(const char *a, const char *b, const char *c)
{
    const char *names[3] = {a, b, c};
    // The zero fill also ends the label and name strings, which are copied below without a
    // terminator.
    zotest::bytes payload(ProfileManager::PayloadSize, 0);
    for (int slot = 0; slot < 3; slot++) {
        // Records lie back to back, so slot 2 starts at twice the record size.
        const size_t r = size_t(slot) * Profile::RecordSize;
        const std::string label = "SLOT" + std::to_string(slot);
        std::copy(label.begin(), label.end(), payload.begin() + long(r));
        std::string name = names[slot];
        std::copy(name.begin(), name.end(), payload.begin() + long(r + Profile::OffName));
        putBE32(payload, r + Profile::OffSizeMarker, Profile::RecordSize);
        putBE32(payload, r + Profile::OffSlot, uint32_t(slot));
        // Medals are four bytes apiece, so 3 * 4 reaches mini-game 3. The medal and avatar go into
        // a "?" slot's record as well, which lets a test see that the menu drops such a record: it
        // reads 0 there, not 2.
        putBE32(payload, r + Profile::OffMedals + 3 * 4, 2);
        putBE32(payload, r + Profile::OffAvatar, 4);
        // The unlock order is filled with 0, 1, 2 and so on, so no entry appears twice.
        for (int k = 0; k < Profile::NbUnlockOrder; k++)
            putBE32(payload, r + Profile::OffUnlockOrder + size_t(k) * 4, uint32_t(k));
    }
    return payload;
}

} // namespace

TEST(MenuPlay, TheBootShowsTheStartScreenWithoutPointerAndAReleaseOfALeadsToTheMain)
{
    pointAtUnits(128.0f, 128.0f);
    zotest::GameOptions o = menuOptions(60);
    int32_t cursorsAtStart = -1, cursorsAtMain = -1;
    zotest::GameRun run(o);
    run.onFrame = [&](int32_t frame) {
        // Sampled on frame 14, before A goes down on frame 22, and again on frame 52, long after
        // the release on frame 24. The starting -1 fits neither expected count, so a sample that
        // was not taken fails the test.
        if (frame == kGame + 2)
            cursorsAtStart = WGCursor::getinstance()->GetNbrCursors();
        press(frame, kGame + 10);
        if (frame == kGame + 40)
            cursorsAtMain = WGCursor::getinstance()->GetNbrCursors();
    };
    zotest::GameReport r = run.run();
    // The run must have lasted its full 72 frames and been stopped by the harness; otherwise the
    // last entries of the lists below would not describe the settled menu.
    ASSERT_TRUE(r.quitByHarness);
    ASSERT_EQ(r.frames, kGame + 60);
    EXPECT_EQ(r.menuScreens.front(), DizozeMenu::eScreenStart);
    EXPECT_EQ(r.deepest.front(), "DizozeMenu");
    EXPECT_EQ(cursorsAtStart, 0);
    const size_t main = firstFrameOf(r.menuScreens, DizozeMenu::eScreenMain);
    ASSERT_LT(main, r.menuScreens.size());
    EXPECT_GT(main, size_t(kGame + 10)) << "nothing before the press";
    EXPECT_EQ(r.menuScreens.back(), DizozeMenu::eScreenMain);
    EXPECT_EQ(cursorsAtMain, 1);
    EXPECT_EQ(r.sounds.front(), "MUS_MAINMENU");
}

TEST(MenuPlay, ReleasingAOverTheCreditsLabelShowsTheCreditsAndBReturns)
{
    zotest::GameOptions o = menuOptions(160);
    bool overCredits = false;
    zotest::GameRun run(o);
    run.onFrame = [&](int32_t frame) {
        press(frame, kGame + 5); // start screen -> main
        if (frame == kGame + 20) {
            // The label exists only once the main screen is up, so its position is read here, 15
            // frames after the press that leads there, and not written down as a constant.
            DizozeMenuScreenMain *main =
                dynamic_cast<DizozeMenuScreenMain *>(menu()->GetCurrentScreen());
            // A failed ASSERT inside the lambda returns from the lambda alone: the run goes on and
            // the later steps still happen.
            ASSERT_NE(main, nullptr);
            WGLabel *credits = main->GetCreditsLabel();
            // Four units inside the label's top-left corner, so the pointer is within it and not
            // on its edge.
            pointAtUnits(credits->GetX() + 4.0f, credits->GetY() + 4.0f);
        }
        // Read on the frame A goes down but before the press is sent. The cursor has had 40 frames
        // to reach the label, so a false here means it missed, not that it was still on its way.
        if (frame == kGame + 60) {
            auto *main = dynamic_cast<DizozeMenuScreenMain *>(menu()->GetCurrentScreen());
            overCredits = main && main->GetCreditsLabel()->CheckCursorOnButton();
        }
        press(frame, kGame + 60);
        press(frame, kGame + 100, SDK_REMOTE_B);
    };
    zotest::GameReport r = run.run();
    EXPECT_TRUE(overCredits);
    const size_t credits = firstFrameOf(r.menuScreens, DizozeMenu::eScreenCredits);
    ASSERT_LT(credits, r.menuScreens.size()) << "no credits";
    // The credits have to come from the A of frame 72 and be there before the B of frame 112,
    // which then accounts for the return to the main screen.
    EXPECT_GT(credits, size_t(kGame + 60));
    EXPECT_LT(credits, size_t(kGame + 100));
    EXPECT_EQ(r.menuScreens.back(), DizozeMenu::eScreenMain);
    EXPECT_TRUE(std::find(r.sounds.begin(), r.sounds.end(), "S_MENU_CURSOR_OVER") !=
                r.sounds.end());
    EXPECT_TRUE(std::find(r.sounds.begin(), r.sounds.end(), "S_MENU_EMPTY_CLICK") != r.sounds.end())
        << "the label sounds when the pointer enters it";
}

TEST(MenuPlay, TwoRequestsInOneFrameShowTheLastOnceAndIdsOutsideTheTableNone)
{
    zotest::GameOptions o = menuOptions(30);
    int32_t madeBefore = -1, madeAfter = -1, idAfterBadRequest = -1;
    bool noScreen = false;
    zotest::GameRun run(o);
    run.onFrame = [&](int32_t frame) {
        DizozeMenu *m = menu();
        if (frame == kGame + 5) {
            // Read before the two requests, so the difference taken five frames later counts what
            // those two made: one screen, not two.
            madeBefore = m->GetScreensMade();
            m->ChangeScreen(DizozeMenu::eScreenCredits);
            m->ChangeScreen(DizozeMenu::eScreenMain);
        }
        if (frame == kGame + 10) {
            madeAfter = m->GetScreensMade();
            // An id outside the screen table. Two frames later the menu is expected to report id 0
            // and no current screen at all, rather than keep the main screen.
            m->ChangeScreen(12);
        }
        if (frame == kGame + 12) {
            idAfterBadRequest = m->GetCurrentScreenId();
            noScreen = m->GetCurrentScreen() == nullptr;
            // A valid request afterwards must still work: the last frame has to show the main
            // screen again.
            m->ChangeScreen(DizozeMenu::eScreenMain);
        }
    };
    zotest::GameReport r = run.run();
    EXPECT_EQ(madeAfter, madeBefore + 1);
    EXPECT_TRUE(std::find(r.menuScreens.begin(), r.menuScreens.end(), DizozeMenu::eScreenCredits) ==
                r.menuScreens.end());
    // The requests are made on frame 17 and the main screen has to be the one listed for frame 18,
    // so the change takes effect by the next frame.
    EXPECT_EQ(r.menuScreens[kGame + 6], DizozeMenu::eScreenMain);
    EXPECT_EQ(idAfterBadRequest, 0);
    EXPECT_TRUE(noScreen);
    EXPECT_EQ(r.menuScreens.back(), DizozeMenu::eScreenMain);
}

// The main screen and the two-player game screen clear the controller overlay's
// player-two check flag when they are made; other screens leave it. The overlay is
// switched off around each change so that only the menu touches the flag.
TEST(MenuPlay, TheMainAndTwoPlayerGameScreensClearThePlayerTwoCheckFlag)
{
    struct Case {
        int32_t screen;
        bool cleared;
    } cases[] = {
        {DizozeMenu::eScreenMultiGame, true},
        {DizozeMenu::eScreenCredits, false},
        {DizozeMenu::eScreenMain, true},
    };
    zotest::GameRun run(menuOptions(kGame + 20));
    // -1 marks a step that never ran; it matches neither flag value and no expected screen.
    int32_t flags[3] = {-1, -1, -1}, screens[3] = {-1, -1, -1};
    run.onFrame = [&](int32_t frame) {
        DizozeMenu *m = menu();
        ComplementaryControllerErrorManager *overlay =
            ComplementaryControllerErrorManager::getexistinginstance();
        if (!m || !overlay)
            return;
        for (int i = 0; i < 3; i++) {
            // Each case takes two steps two frames apart, and the next starts two frames later:
            // frames 15 and 17, then 19 and 21, then 23 and 25.
            const int32_t at = kGame + 3 + 4 * i;
            if (frame == at) {
                overlay->SetOn(false);
                // Raised before the change is asked for, so a flag found down two frames later was
                // cleared by the new screen.
                overlay->SetPlayerTwoNotConnected(true);
                m->ChangeScreen(cases[i].screen);
            } else if (frame == at + 2) {
                flags[i] = overlay->IsPlayerTwoNotConnected();
                screens[i] = m->GetCurrentScreenId();
                // Lowered before the overlay is switched back on, so that it does not act on a
                // flag this test raised.
                overlay->SetPlayerTwoNotConnected(false);
                overlay->SetOn(true);
            }
        }
    };
    run.run();
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(cases[i].screen);
        // Without this, a screen that never came up would pass the case that expects the flag to
        // be left alone.
        EXPECT_EQ(screens[i], cases[i].screen);
        EXPECT_EQ(flags[i], cases[i].cleared ? 0 : 1);
    }
}

// Player two's arrows on the two-player character screen step its avatar when the second
// remote points at them and presses A; the first remote's A over them does nothing.
TEST(MenuPlay, PlayerTwosArrowsAnswerTheSecondRemotesPointer)
{
    zotest::GameRun run(menuOptions(120));
    struct Arrow {
        const char *name;
        // Stays at 0 when the widget is not found, which the check on next.x after the run turns
        // into a failure.
        float x = 0, y = 0;
    } next{"NextCharacter2"}, previous{"PreviousCharacter2"};
    const float kAway[2] = {128.0f, 200.0f};
    std::vector<int> indices; // selector 2's index after each step
    bool underNext = false, underPrevious = false;
    run.onFrame = [&](int32_t frame) {
        DizozeMenu *m = menu();
        const int32_t t = frame - kGame;
        if (!m || t < 0)
            return;
        if (t == 0)
            m->ChangeScreen(DizozeMenu::eScreenMultiCharacter);
        // The screen and its widgets are looked up afresh on each frame and no pointer to them is
        // kept. Until the requested screen is there, the steps below are skipped.
        auto *screen = dynamic_cast<DizozeMenuScreenMultiCharacter *>(m->GetCurrentScreen());
        if (!screen || !screen->GetScreen())
            return;
        auto button = [&](const Arrow &a) { return screen->GetScreen()->GetWidgetByName(a.name); };
        auto point = [&](int32_t channel, const Arrow &a, uint32_t held) {
            zotest::GameRun::setRemote(channel, a.x, a.y, held);
        };
        if (t == 5) {
            for (Arrow *a : {&next, &previous})
                if (WGWidget *w = button(*a)) {
                    // The middle of the arrow, so that a small error in the cursor's position
                    // still leaves it on the button.
                    a->x = w->GetX() + w->GetWidth() / 2.0f;
                    a->y = w->GetY() + w->GetHeight() / 2.0f;
                }
            // the first remote over player two's next arrow, the second one away
            point(0, next, 0);
            zotest::GameRun::setRemote(1, kAway[0], kAway[1], 0);
        }
        const uint32_t A = SDK_REMOTE_A;
        // The first remote presses and lets go over player two's next arrow. The index is read at
        // t 40, eight frames after the release, and has to be the starting 2 still.
        if (t == 30)
            point(0, next, A);
        if (t == 32)
            point(0, next, 0);
        if (t == 40) {
            // Read before the second remote is moved onto the arrow, so this entry shows the
            // effect of the first remote alone.
            indices.push_back(screen->GetSelector(2)->GetCurrentIndex());
            point(1, next, 0);
        }
        // Checked one frame before the press, 24 frames after the pointer was moved. It tells a
        // press that missed the arrow from an arrow that did not answer.
        if (t == 64 && button(next))
            underNext = button(next)->IsUnderCursor(1) != 0;
        if (t == 65)
            point(1, next, A);
        if (t == 67)
            point(1, next, 0);
        if (t == 75) {
            // The next arrow was released at t 67, so the step to 3 is expected by now; only then
            // does the pointer go to the previous arrow.
            indices.push_back(screen->GetSelector(2)->GetCurrentIndex());
            point(1, previous, 0);
        }
        if (t == 99 && button(previous))
            underPrevious = button(previous)->IsUnderCursor(1) != 0;
        if (t == 100)
            point(1, previous, A);
        if (t == 102)
            point(1, previous, 0);
        if (t == 110)
            indices.push_back(screen->GetSelector(2)->GetCurrentIndex());
    };
    run.run();
    ASSERT_GT(next.x, 0.0f) << "the screen has player two's arrows";
    EXPECT_TRUE(underNext);
    EXPECT_TRUE(underPrevious);
    // player two starts at 2; the first remote's A leaves it, next shows 3, previous 2
    EXPECT_EQ(indices, (std::vector<int>{2, 3, 2}));
}

// A child that ends itself from its update, and the ways the menu takes it back.
TEST(MenuPlay, AnEndedChildIsRemovedAfterTheFrameAndTheMenuComesBackOnTheRightScreen)
{
    struct Case {
        const char *what;
        // The mode alone decides between the first two cases: 1 brings back the main screen and 2
        // the two-player game screen. In the third, a completed game takes precedence over mode 1
        // and shows the credits.
        int gameplayMode;
        bool gameCompleted;
        int32_t screen;
    } cases[] = {
        {"one player", 1, false, DizozeMenu::eScreenMain},
        {"two players", 2, false, DizozeMenu::eScreenMultiGame},
        {"game completed", 1, true, DizozeMenu::eScreenCredits},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        zotest::GameOptions o = menuOptions(40);
        zotest::GameRun run(o);
        run.onFrame = [&](int32_t frame) {
            if (frame == kGame + 3) {
                // Set before the child starts, so the mode is in place however soon the child
                // ends.
                GameGlobals::getinstance()->SetGameplayMode(MiniGameMode::Mode(c.gameplayMode));
                // 42 comes back as the first value of the recorded end, and the last two arguments
                // as medal 2 in mini-game 1 of the saved profile.
                menu()->StartChildMode(zotest::newTestChildMode(5, 42, 1, 2));
            }
            if (frame == kGame + 6 && c.gameCompleted) {
                // Both flags are set for the completed case: the return from the hub and the final
                // scene still pending in the profile. The menu is expected to clear the second and
                // save it cleared.
                GameGlobals::getinstance()->mBackFromHub = 1;
                ProfileManager::getinstance()->GetCurrentProfile()->mFinalScenePending = 1;
            }
        };
        zotest::GameReport r = run.run();
        ASSERT_EQ(r.ends.size(), 1u);
        EXPECT_EQ(r.ends[0], (std::pair<int32_t, int32_t>(42, 0)));
        // The distance from the start of the list is the first frame on which the child was the
        // deepest mode. If it never ran, this is the list's size and the next check stops the
        // test.
        const size_t child = std::find(r.deepest.begin(), r.deepest.end(),
                                       "zotest::(anonymous namespace)::TestChildMode") -
                             r.deepest.begin();
        ASSERT_LT(child, r.deepest.size());
        EXPECT_EQ(r.deepest.back(), "DizozeMenu");
        EXPECT_EQ(r.menuScreens.back(), c.screen);
        // Searched from the child's first frame on, because the start screen is rightly there
        // before it.
        EXPECT_TRUE(std::find(r.menuScreens.begin() + long(child), r.menuScreens.end(),
                              DizozeMenu::eScreenStart) == r.menuScreens.end())
            << "the start screen is shown once a run";
        ASSERT_EQ(r.saveAnswer, 1);
        EXPECT_EQ(r.slots[0].medals[1], 2) << "the child's level was saved";
        // Expected set in the first two cases, although the test raises it only in the third, and
        // cleared in the third.
        EXPECT_EQ(r.slots[0].finalScenePending, !c.gameCompleted)
            << "cleared and saved by the menu when the game was completed";
        // The game's globals must not outlive the run, or the next case would start with this
        // one's gameplay mode and flags.
        EXPECT_EQ(GameGlobals::getexistinginstance(), nullptr);
    }
}

TEST(MenuPlay, ARestartFlagRestartsTheChildAndAWidgetCallbackStartsOneSafely)
{
    zotest::GameOptions o = menuOptions(90);
    zotest::GameRun run(o);
    // Kept for comparing addresses after the run, when the child has already been removed; neither
    // pointer may be followed by then.
    MiniGame *child = nullptr;
    MiniGame *afterRestart = nullptr;
    // Static, so the callback below can reach the menu without capturing anything.
    static DizozeMenu *s_menu;
    run.onFrame = [&](int32_t frame) {
        if (frame == kGame + 3) {
            // Raised before the child starts. The child then ends by itself, and the menu is
            // expected to start it again instead of removing it.
            GameGlobals::getinstance()->mMenuRestart = 1;
            child = zotest::newTestChildMode(4, 7);
            menu()->StartChildMode(child);
        }
        if (frame == kGame + 12)
            afterRestart = menu()->GetChild();
        // With the restart used up, an end now takes the child away. The menu has 21 frames to
        // come back before its main screen is looked up.
        if (frame == kGame + 14)
            menu()->GetChild()->SendEventMiniGameEnd(1, 0); // now removed
        if (frame == kGame + 35) {
            auto *main = dynamic_cast<DizozeMenuScreenMain *>(menu()->GetCurrentScreen());
            ASSERT_NE(main, nullptr);
            s_menu = menu();
            // the background: the widget under the pointer away from the labels
            WGWidget *background = main->GetScreen()->GetWidgetByName("MenuMain_bg");
            ASSERT_NE(background, nullptr);
            background->SetWidgetCallBack(
                [](WGWidget *, WGEventType type, WGInput::eButtons, void *) {
                    // The child is started on the release, while the menu's own widget is still
                    // inside its callback. If the menu destroyed its screen at once, the widget
                    // would return into freed memory; the search for "Sanitizer" in the console at
                    // the end looks for such a report.
                    if (type == WG_EVENT_RELEASE)
                        s_menu->StartChildMode(zotest::newTestChildMode(6, 9));
                    return 1;
                },
                nullptr);
            pointAtUnits(30.0f, 230.0f);
        }
        // A goes down on frame 72 and up on frame 74, which leaves the frames up to 101 for the
        // second child to run, end and be removed.
        press(frame, kGame + 60);
    };
    zotest::GameReport r = run.run();
    EXPECT_EQ(afterRestart, child) << "the same object restarted";
    // the test children's own ends (the one sent from outside is not theirs)
    ASSERT_EQ(r.ends.size(), 2u);
    EXPECT_EQ(r.ends[0], (std::pair<int32_t, int32_t>(7, 0)));
    EXPECT_EQ(r.ends[1], (std::pair<int32_t, int32_t>(9, 0))) << "started from the callback";
    EXPECT_EQ(r.deepest.back(), "DizozeMenu");
    EXPECT_FALSE(containsText(r.console, "Sanitizer"));
}

// What the menu takes from the save it finds at boot, frame 0 being after its load.
TEST(MenuSave, TheMenuTakesNamedSlotsAloneAndClampsOutOfRangeFields)
{
    struct Case {
        const char *what;
        zotest::bytes save;
        bool used[3];
        const char *names[3];
        int32_t avatar1;
    } cases[] = {
        {"only slot 1 named",
         saveWithNames("?", "ANNA", "?"),
         {false, true, false},
         {"?", "ANNA", "?"},
         4},
        {"no slot named", saveWithNames("?", "?", "?"), {false, false, false}, {"?", "?", "?"}, 0},
        {"avatar out of range", {}, {true, true, false}, {"BO", "CY", "?"}, 15},
    };
    // Filled in after the table because it needs a patch: slot 1's avatar is overwritten with 40,
    // and the menu has to bring it down to 15 while keeping the slot's name and medal.
    cases[2].save = saveWithNames("BO", "CY", "?");
    putBE32(cases[2].save, Profile::RecordSize + Profile::OffAvatar, 40);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        zotest::GameOptions o = menuOptions(3);
        o.save = c.save;
        o.hasSave = true;
        bool used[3] = {};
        std::string names[3];
        int32_t avatar1 = -1, medal = -1;
        zotest::GameRun run(o);
        run.onFrame = [&](int32_t frame) {
            // One look, on the first frame the game runs, before anything has been pressed or
            // started that could change the profiles.
            if (frame != kGame)
                return;
            for (int i = 0; i < 3; i++) {
                used[i] = menu()->GetSlot(i).second;
                names[i] = ProfileManager::getinstance()->GetProfile(i)->mName;
            }
            avatar1 = ProfileManager::getinstance()->GetProfile(1)->mAvatar;
            medal = ProfileManager::getinstance()->GetProfile(1)->mMedals[3];
        };
        zotest::GameReport r = run.run();
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(used[i], c.used[i]) << i;
            EXPECT_EQ(names[i], c.names[i]) << i;
        }
        EXPECT_EQ(avatar1, c.avatar1);
        // In the case with no names, slot 1's record still holds medal 2 and avatar 4 in the save,
        // yet both must read 0: a slot without a name takes nothing from its record.
        EXPECT_EQ(medal, c.used[1] ? 2 : 0) << "the rest of the record kept";
        EXPECT_EQ(menu(), nullptr);
    }
}

// A damaged save goes to the console's corrupted-save screen, which deletes it only
// once the player has answered (A held), and nothing of it is loaded.
TEST(MenuSave, ADamagedSaveTakesTheCorruptedSavePath)
{
    zotest::bytes shortSave = saveWithNames("ANNA", "?", "?");
    // One byte short of the full payload, with the bytes that remain all valid, so the length
    // alone gives it away.
    shortSave.pop_back();
    zotest::bytes wrongMarker = saveWithNames("ANNA", "?", "?");
    // The damage is in slot 1 while the test looks at slot 0, whose record is intact. Slot 0 must
    // come out empty all the same: one bad record rejects the whole save.
    putBE32(wrongMarker, Profile::RecordSize + Profile::OffSizeMarker, 2159);
    struct Case {
        const char *what;
        zotest::bytes save;
        const char *line;
    } cases[] = {
        {"6479 bytes", shortSave, "of 6479 bytes, 6480 expected"},
        {"marker 2159", wrongMarker, "not a profile record of its slot"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        zotest::GameOptions o = menuOptions(20);
        o.save = c.save;
        o.hasSave = true;
        // The boot stops at the corrupted-save screen until it is answered, so the answer is
        // scripted ahead: remote 0 holds A, waits, and lets go.
        o.bootInput = "hold 0 A\nwait 300\nfree 0 A\n";
        std::string name0;
        // Starts as true, so the false expected below can only have come from the menu; name0
        // likewise starts empty and not as "?".
        bool used0 = true;
        zotest::GameRun run(o);
        run.onFrame = [&](int32_t frame) {
            if (frame == kGame + 0) {
                name0 = ProfileManager::getinstance()->GetProfile(0)->mName;
                used0 = menu()->GetSlot(0).second;
            }
        };
        zotest::GameReport r = run.run();
        EXPECT_TRUE(containsText(r.console, c.line));
        EXPECT_EQ(name0, "?");
        EXPECT_FALSE(used0);
        EXPECT_EQ(r.saveAnswer, 0) << "deleted after the player's answer";
        EXPECT_TRUE(r.quitByHarness);
    }
}

// The platform failing to read the save: a message naming the menu's function, nothing
// loaded or deleted, and "GARD" untouched by a run that would have saved.
int32_t failload()
{
    // A negative answer stands for a failed read, as opposed to a save that was read and found
    // damaged.
    return -1;
}

TEST(MenuSave, AnUnreadableSaveIsNeitherDeletedNorRewritten)
{
    zotest::GameOptions o = menuOptions(30);
    o.save = saveWithNames("ANNA", "?", "?");
    o.hasSave = true;
    o.beforeBoot = [] {
        // Put in before the boot because the menu loads the save during it; by the first game
        // frame it would be too late.
        zo_plugin_callbackinsert("zo_driver_memorycardloadcb", (zo_tfunction)&failload);
    };
    zotest::GameRun run(o);
    zotest::bytes before;
    std::string name0;
    run.onFrame = [&](int32_t frame) {
        if (frame == kGame + 0) {
            // The file is copied before the child starts, so a write caused by the child's end
            // would show as a difference from this copy.
            before = zotest::readFile(run.flashFile("GARD.sav"));
            name0 = ProfileManager::getinstance()->GetProfile(0)->mName;
            menu()->StartChildMode(zotest::newTestChildMode(3, 5, 2, 3));
        }
    };
    zotest::GameReport r = run.run();
    // Two failed reads would both be empty and compare equal, so the first must have found the
    // file.
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(r.ends.size(), 1u) << "the child ended, which saves";
    EXPECT_EQ(name0, "?");
    EXPECT_TRUE(containsText(r.messages, "DizozeMenu::LoadProfilesFromMemoryCard"));
    EXPECT_EQ(zotest::readFile(run.flashFile("GARD.sav")), before) << "byte-identical";
}

// The harness's own road for later modes: a chosen mode started as the child of a test
// root, its end recorded and the child removed.
TEST(MenuHarness, AChosenModeRunsUnderATestRootAndItsEndIsRecorded)
{
    zotest::GameOptions o = menuOptions(30);
    o.startChild = true;
    // With this id the deepest mode turns out to be the menu, here as a child and not as the root
    // game.
    o.childId = -2;
    o.gameplayMode = 2;
    int32_t gameplay = 0;
    zotest::GameRun run(o);
    run.onFrame = [&](int32_t frame) {
        if (frame == kGame + 5) {
            gameplay = GameGlobals::getinstance()->GetGameplayMode();
            // The child is reached from the core game because menu() looks only at the root, which
            // is the test root in this run. The values 3 and 1 have to come back unchanged as the
            // recorded end.
            CoreGame::Get()->GetUltimateChild()->SendEventMiniGameEnd(3, 1);
        }
    };
    zotest::GameReport r = run.run();
    ASSERT_EQ(r.ends.size(), 1u);
    EXPECT_EQ(r.ends[0], (std::pair<int32_t, int32_t>(3, 1)));
    EXPECT_EQ(gameplay, 2);
    EXPECT_EQ(r.deepest[kGame + 1], "DizozeMenu");
    EXPECT_EQ(r.deepest.back(), "MiniGameEmpty") << "the test root is back";
    // One logic time for each of the 42 frames: removing the child must not cut the run short.
    EXPECT_EQ(r.logicMs.size(), size_t(kGame + 30));
    EXPECT_GT(r.meanRenderMs(), 0.0);
}
