// The HUD driven frame by frame at 17 ms: the start countdown and its "GO", the end
// pause with its restart and the press-A prompt, the bonus count, the score panels
// sliding open, the items, the game-time dial's pieces and flashing, the score popups
// and the score label's pulse.
#include "game/core/tests/game_fixture.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/classes/zo_sys.h"
#include "framework/wg_app.h"
#include "framework/wg_cursor.h"
#include "framework/wg_image.h"
#include "framework/wg_label.h"
#include "framework/wg_screen.h"
#include "framework/wg_sprite.h"
#include "framework/wg_subtitle.h"
#include "game/core/gameglobals.h"
#include "game/core/hudlabels.h"
#include "game/core/uimanager.h"
#include "platform/sdk/sdk_input.h"

namespace
{

// Runs the HUD on a forced clock, so each state is reached after a number of frames that can be
// worked out: 2 s take 118 frames of 17 ms. Most tests go through the start countdown with play,
// set off the end sequence with InitGameEnd, and then step until the HUD reports the state they
// want. Each step advances the timers before the HUD reads them. Clear takes the HUD's widgets off
// the screen, between rounds of a test and again in the teardown.
constexpr float kFrame = 0.017f; // s

// Keeps the low byte of each 16-bit character, which is enough for comparing since both sides are
// cut down the same way. A null text gives an empty string.
std::string textOf(const WEUnicodeTextPtr &text)
{
    std::string out;
    for (const unsigned short *p = text; p && *p; p++)
        out.push_back((char)*p);
    return out;
}

// A missing label reads as empty text, so a comparison fails with a message instead of crashing.
std::string textOf(WGLabel *label)
{
    return label ? textOf(label->GetText()) : std::string();
}

// Fetches the expected words by their id, so the tests hold no wording of a particular language.
std::string localised(const char *id)
{
    return textOf(WGSubTitle::getinstance()->GetUnicodeFromID(id));
}

class Hud : public GameTest
{
protected:
    std::unique_ptr<WGApp> app;
    WGScreen *screen = nullptr;
    UIManager *hud = nullptr;

    void SetUp() override
    {
        GameTest::SetUp();
        app.reset(new WGApp(WGApp::WithoutStartUp()));
        // The forced step is given in milliseconds: 0.017 s becomes 17.
        zo_sys::forcetimer(kFrame * 1000.0f);
        screen = new WGScreen;
        WGScreenDesc desc;
        desc.name = "hud";
        screen->Create(&desc);
        screen->Display();
        hud = UIManager::getinstance();
    }
    // Clear runs while the screen still exists, since the HUD's widgets sit on it, and the widget
    // count is checked before either is deleted. The HUD is deleted here, ahead of the screen, so
    // the shared teardown has no UIManager left to delete.
    void TearDown() override
    {
        hud->Clear();
        EXPECT_EQ(screen->GetWidgetCount(), 0) << "Clear leaves no HUD widget behind";
        delete hud;
        delete screen;
        app.reset();
        // Takes the forced step away again, so that it does not carry over into another test.
        zo_sys::forcetimer(0.0f);
        GameTest::TearDown();
    }
    void init(MiniGameMode::Mode mode)
    {
        // The globals and the HUD are given the same mode, the globals first.
        GameGlobals::getinstance()->SetGameplayMode(mode);
        hud->Init(screen, mode, false, true);
    }
    // One frame: the input, the timers, the HUD, the screen's widgets.
    void step()
    {
        // The input and the timers come first, so the HUD works with this frame's buttons and
        // time, and the widgets are updated after the HUD has changed them.
        frame();
        app->UpdateTimers();
        hud->Update();
        screen->Update();
    }
    void steps(int n)
    {
        for (int i = 0; i < n; i++)
            step();
    }
    // Frames until the HUD is in state s; fails after limit frames.
    int runUntil(int state, int limit = 2000)
    {
        int n = 0;
        // The state is tested before stepping, so the result is 0 when the HUD is already there.
        // The default limit of 2000 frames is 34 s of game time.
        while (hud->GetState() != state && n < limit) {
            step();
            n++;
        }
        // A fatal assertion cannot be used in a function that returns a value, so a missed state
        // is recorded and the caller goes on.
        EXPECT_EQ(hud->GetState(), state) << "not reached in " << limit << " frames";
        return n;
    }
    // Past the start countdown, with the score labels shown.
    void play(MiniGameMode::Mode mode, float seconds = 60.0f)
    {
        init(mode);
        // The game length is set before the countdown runs, because the dial starts on the frame
        // the countdown ends.
        hud->Set(seconds);
        hud->SetItemVisible(UIManager::eScorePanels, true);
        runUntil(UIManager::eStatePlaying);
    }
    // Returns void because ASSERT_EQ needs it; the parser answers 0 when it accepts the text.
    static void script(const char *text) { ASSERT_EQ(sdk_input_parsescript(text, "test"), 0); }
};

TEST_F(Hud, StartCountdownReadsTwoOneGoThenTheDialStarts)
{
    init(MiniGameMode::eSinglePlayer);
    hud->Set(60.0f);
    WGLabel *label = hud->GetStartCountdownLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(textOf(label), "3");
    std::vector<std::string> seen;
    int frames = 0;
    // 400 frames are 6.8 s, more than twice the countdown, so the limit only matters when the
    // state never changes.
    while (hud->GetState() == UIManager::eStateCountdown && frames < 400) {
        step();
        frames++;
        // The step that ends the countdown also hides the label, so the checks below no longer
        // hold for that frame.
        if (hud->GetState() != UIManager::eStateCountdown)
            break;
        EXPECT_TRUE(label->IsVisible());
        // The text depends on the elapsed time: 0.5 s reads "2", 1.5 s reads "1" and 2.5 s reads
        // "GO".
        const float elapsed = hud->GetStartCountdownTimer()->GetTime();
        // the first frame starts the timer: 3 - 0 still reads 3
        const std::string want = elapsed == 0.0f  ? "3"
                                 : elapsed < 1.0f ? "2"
                                 : elapsed < 2.0f ? "1"
                                                  : localised("GO");
        EXPECT_EQ(textOf(label), want) << "at " << elapsed << " s";
        // Frames with an unchanged text are folded together, leaving just the order of the texts.
        if (seen.empty() || seen.back() != textOf(label))
            seen.push_back(textOf(label));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"3", "2", "1", localised("GO")}));
    // the frame the timer passes 3.0 s: label gone, dial running, game timer on
    const float end = hud->GetStartCountdownTimer()->GetTime();
    EXPECT_GE(end, 3.0f);
    // The timer may pass 3 s by less than one frame: 177 frames of 17 ms make 3.009 s.
    EXPECT_LT(end, 3.0f + kFrame);
    EXPECT_EQ(hud->GetState(), UIManager::eStatePlaying);
    EXPECT_FALSE(label->IsVisible());
    EXPECT_TRUE(hud->mGameTimerStarted);
    EXPECT_FALSE(hud->IsCountdownStarted());
    ASSERT_NE(hud->GetCountDown(), nullptr);
    EXPECT_TRUE(hud->GetCountDown()->mTimer.mRunning);
    step();
    // One frame after the start the game time is one frame, so nothing of the countdown or its
    // overshoot is counted in it.
    EXPECT_NEAR(hud->GetTime(), kFrame, 1e-4f);
}

TEST_F(Hud, HiddenStartLabelCountsWithoutShowing)
{
    init(MiniGameMode::eSinglePlayer);
    hud->SetItemVisible(UIManager::eStartCountdown, false);
    // The first frame only starts the timer, so 70 frames make 69 x 0.017 = 1.17 s, which lies in
    // the second that reads "1".
    steps(70);
    EXPECT_EQ(textOf(hud->GetStartCountdownLabel()), "1");
    EXPECT_FALSE(hud->GetStartCountdownLabel()->IsVisible());
}

TEST_F(Hud, EndPauseShowsFinishedForTwoSecondsThenPressAForEitherPlayer)
{
    for (int player : {0, 1}) {
        SCOPED_TRACE(player);
        play(MiniGameMode::eMultiPlayer);
        hud->InitGameEnd(0, 0, false, 0.0f, 0.0f, false, false, 0.0f);
        EXPECT_EQ(WGCursor::getinstance()->GetNbrCursors(), 0) << "the end switches cursors off";
        EXPECT_EQ(hud->GetState(), UIManager::eStateEndPause);
        EXPECT_TRUE(hud->GetFinishedLabel()->IsVisible());
        EXPECT_EQ(textOf(hud->GetFinishedLabel()), localised("FINISHED"));
        const int frames = runUntil(UIManager::eStateWaitA);
        // 2 / 0.017 is 117.6, so the pause ends on frame 118.
        EXPECT_EQ(frames, (int)std::ceil(2.0f / kFrame));
        EXPECT_FALSE(hud->GetFinishedLabel()->IsVisible());
        EXPECT_TRUE(hud->GetPressALabel()->IsVisible());
        EXPECT_EQ(textOf(hud->GetPressALabel()), localised("PRESSALB"));
        EXPECT_EQ(hud->GetPressALabel()->GetWidth(), 200.0f);
        EXPECT_EQ(hud->GetPressALabel()->GetMultiLine(), 1);
        // A few frames without input show that the flag is not set merely by reaching this state.
        steps(5);
        EXPECT_FALSE(hud->mAPressed) << "nothing pressed yet";
        // The player's number goes into the script, so the second round presses A for the second
        // player alone.
        const std::string press = "hold " + std::to_string(player) + " A\nwait 2\nfree " +
                                  std::to_string(player) + " A\nwait 2\n";
        script(press.c_str());
        steps(6);
        EXPECT_TRUE(hud->mAPressed);
        // Takes this round's widgets away, because the next pass calls Init again through play.
        hud->Clear();
    }
}

TEST_F(Hud, ScoreChangeDuringTheEndPauseRestartsIt)
{
    play(MiniGameMode::eSinglePlayer);
    hud->InitGameEnd(0, 0, false, 0.0f, 0.0f, false, false, 0.0f);
    // 88 x 0.017 is 1.496 s, so without a restart only 30 of the 118 frames would be left.
    steps(88); // 1.5 s of the pause
    hud->UpdateScoreSingle(30);
    EXPECT_EQ(hud->GetScore(0), 30);
    const int frames = runUntil(UIManager::eStateWaitA);
    // the whole 2 s again from the change
    EXPECT_EQ(frames, (int)std::ceil(2.0f / kFrame));
}

TEST_F(Hud, BonusCountsInStepsAndEndsOnTheFinalScore)
{
    struct Row {
        int bonus, step;
    };
    // Expected steps per bonus, with their sign: 45 and 40 count by 2, 19 counts by 1, while 5 and
    // -20 are done in a single step.
    const Row rows[] = {{45, 2}, {40, 2}, {5, 5}, {-45, -2}, {19, 1}, {-20, -20}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.bonus);
        play(MiniGameMode::eSinglePlayer);
        hud->UpdateScoreSingle(100);
        hud->InitGameEnd(r.bonus, 0, false, 0.0f, 0.0f, false, false, 0.0f);
        runUntil(UIManager::eStateBonusCount);
        EXPECT_EQ(hud->mAdjustStep[0], r.step);
        // The list starts with the score before the first tick, so it holds one entry more than
        // there are ticks.
        std::vector<int> scores{hud->GetScore(0)};
        int frames = 0;
        while (hud->GetState() == UIManager::eStateBonusCount && frames < 2000) {
            step();
            frames++;
            // Only changes are recorded, because a frame need not bring a tick.
            if (hud->GetScore(0) != scores.back())
                scores.push_back(hud->GetScore(0));
        }
        EXPECT_EQ(scores.back(), 100 + r.bonus) << "the last tick lands on the final score";
        // The last difference is left out, since it may be a smaller remainder: with a bonus of 45
        // and a step of 2 it is 1.
        for (size_t i = 1; i + 1 < scores.size(); i++)
            EXPECT_EQ(scores[i] - scores[i - 1], r.step) << "tick " << i;
        // whole steps until what is left is below one step
        const int ticks = std::abs(r.bonus) / std::abs(r.step);
        // A remainder costs one extra tick: 45 by 2 gives 22 whole steps and one of 1, so 23
        // changes; 40 by 2 gives exactly 20.
        EXPECT_EQ((int)scores.size() - 1, ticks + (std::abs(r.bonus) % std::abs(r.step) ? 1 : 0));
        EXPECT_EQ(hud->GetState(), UIManager::eStateAfterCount);
        EXPECT_EQ(runUntil(UIManager::eStateWaitA), (int)std::ceil(2.0f / kFrame));
        EXPECT_TRUE(hud->GetPressALabel()->IsVisible());
        hud->Clear();
    }
}

TEST_F(Hud, TwoPlayerHiddenScoresOpenBothPanelsBeforeThePause)
{
    play(MiniGameMode::eMultiPlayer);
    hud->SetNoScoreDuringGamePlay(true);
    hud->UpdateScoreMulti(10, 20);
    EXPECT_EQ(hud->GetScore(0), 0) << "hidden score labels take no score";
    EXPECT_TRUE(hud->GetAvatarFace(0)->IsVisible());
    EXPECT_TRUE(hud->GetAvatarFace(1)->IsVisible());
    WGImage *right = hud->GetScorePanel(1);
    // Edge and width are noted before InitGameEnd, which sets the panel's width to 0.
    const float rightEdge = right->GetX() + right->GetWidth();
    const float fullWidth = right->GetWidth();
    hud->InitGameEnd(0, 0, false, 0.0f, 0.0f, false, false, 0.0f);
    EXPECT_EQ(hud->GetState(), UIManager::eStatePanning);
    EXPECT_EQ(right->GetWidth(), 0.0f);
    // the panel takes 1 - half a face over the panel's width to open
    const float d = 1.0f - hud->GetAvatarFace(1)->GetWidth() * 0.5f / fullWidth;
    // With a face half as wide as the panel this would be 1 - 0.5 x 0.5 = 0.75 s. It stays below 1
    // s for a face of any width.
    EXPECT_FLOAT_EQ(hud->mPanningTimers[1].mDuration, d);
    steps(20);
    const float t = hud->mPanningTimers[1].GetTime() / d;
    // The checks below need a panel that is still opening, so the test stops if it has already
    // finished.
    ASSERT_LT(t, 1.0f);
    // Width and opacity follow the same fraction: at t = 0.5 the panel has half its width and an
    // alpha of 128, and its right edge has not moved.
    EXPECT_NEAR(right->GetWidth(), t * fullWidth, 1e-3f);
    EXPECT_NEAR(right->GetX() + right->GetWidth(), rightEdge, 1e-3f) << "grows leftwards";
    EXPECT_EQ(right->GetColor().a, (int)std::lround(255.0f * t));
    EXPECT_EQ(hud->GetState(), UIManager::eStatePanning);
    runUntil(UIManager::eStateEndPause);
    EXPECT_TRUE(hud->mPanningFinished);
    EXPECT_TRUE(hud->mPanningDone[0] && hud->mPanningDone[1]);
    // Compared exactly, without a tolerance: the finished panel must have its full size again and
    // not a rounded last fraction.
    EXPECT_EQ(right->GetWidth(), fullWidth);
    EXPECT_EQ(right->GetX() + right->GetWidth(), rightEdge);
    EXPECT_TRUE(hud->GetScoreLabel(0)->GetVisible() && hud->GetScoreLabel(1)->GetVisible());
    EXPECT_FALSE(hud->GetAvatarFace(0)->IsVisible());
    EXPECT_TRUE(hud->GetFinishedLabel()->IsVisible());
}

TEST_F(Hud, HoldAfterPanningStopsBeforeThePause)
{
    play(MiniGameMode::eSinglePlayer);
    hud->SetNoScoreDuringGamePlay(true);
    // Set before the end begins, so that it is in force when the panning finishes.
    hud->mHoldAfterPanning = true;
    hud->InitGameEnd(0, 0, false, 0.0f, 0.0f, false, false, 0.0f);
    // 120 frames are about 2 s. The panning is done by then, yet the state must not move on to the
    // end pause.
    steps(120);
    EXPECT_TRUE(hud->mPanningFinished);
    EXPECT_EQ(hud->GetState(), UIManager::eStatePanning);
    EXPECT_FALSE(hud->GetFinishedLabel()->IsVisible());
}

TEST_F(Hud, ShowingOneEndLabelHidesTheOther)
{
    init(MiniGameMode::eSinglePlayer);
    hud->SetItemVisible(UIManager::eFinished, true);
    hud->SetItemVisible(UIManager::ePressA, true);
    EXPECT_FALSE(hud->GetFinishedLabel()->IsVisible());
    EXPECT_TRUE(hud->GetPressALabel()->IsVisible());
    // The pair is tried in the other order too, so the hiding is shown to work both ways.
    hud->SetItemVisible(UIManager::eFinished, true);
    EXPECT_TRUE(hud->GetFinishedLabel()->IsVisible());
    EXPECT_FALSE(hud->GetPressALabel()->IsVisible());
    hud->SetAllItemVisible(false);
    EXPECT_FALSE(hud->GetScorePanel(0)->IsVisible());
    EXPECT_FALSE(hud->GetCountDown()->mVisible);
}

TEST_F(Hud, SixtySecondDialFillsPiecesAndFlashesInTheLastTenSeconds)
{
    play(MiniGameMode::eSinglePlayer, 60.0f);
    CountDown *dial = hud->GetCountDown();
    ASSERT_EQ(dial->GetPieceCount(), 45);
    // The angle step is cut to 182 before it is multiplied, so piece 44 stands at -8008, where
    // dividing last would give -8009.
    EXPECT_EQ(dial->GetPiece(1)->GetAngle(), -182) << "8192 / 45 in whole division";
    EXPECT_EQ(dial->GetPiece(44)->GetAngle(), -44 * 182);
    // after 2 s piece 0 is full and piece 1 half faded in
    while (hud->GetTime() < 2.0f)
        step();
    // The loop stops on the first frame at or past 2 s, so the expected alpha uses the real time.
    // Each piece covers 60 / 45 = 1.333 s; at 2.006 s piece 1 is 0.673 s into its span, which
    // gives 129.
    const float elapsed = hud->GetTime();
    EXPECT_EQ(dial->GetPiece(0)->GetAlpha(), 255);
    EXPECT_EQ(dial->mCurrentPiece, 1);
    EXPECT_EQ(dial->GetPiece(1)->GetAlpha(),
              (int)std::lround(255.0f * (elapsed - 60.0f / 45.0f) / (60.0f / 45.0f)));
    EXPECT_NEAR(dial->GetPiece(1)->GetAlpha(), 128, 4);
    EXPECT_FALSE(dial->GetPiece(2)->mVisible);

    // no flashing while 10 s or more are left; then toggles every 1/7 s
    while (hud->GetTimeLeft() >= 10.0f) {
        // Checked before each step, so the frame that goes below ten seconds leaves the loop and
        // is judged by the line after it.
        EXPECT_FALSE(dial->mBlinking);
        EXPECT_TRUE(dial->mBlinkOn);
        step();
    }
    EXPECT_TRUE(dial->mBlinking);
    std::vector<float> toggles;
    bool phase = dial->mBlinkOn;
    // 120 frames are 2.04 s. A toggle every 1/7 s falls on about every ninth frame, which makes
    // some 13 toggles, above the 10 asked for below.
    for (int i = 0; i < 120; i++) {
        step();
        if (dial->mBlinkOn != phase) {
            phase = dial->mBlinkOn;
            toggles.push_back(hud->GetTime());
        }
    }
    ASSERT_GE(toggles.size(), 10u);
    // A toggle can only be seen at a frame, so a gap may be longer than 1/7 s by up to one frame
    // but not shorter.
    for (size_t i = 1; i < toggles.size(); i++) {
        EXPECT_GT(toggles[i] - toggles[i - 1], 1.0f / 7.0f - 1e-4f);
        EXPECT_LE(toggles[i] - toggles[i - 1], 1.0f / 7.0f + kFrame + 1e-4f);
    }
    // a paused dial draws its pieces in either phase
    hud->FreezeTimer();
    // 20 frames are 0.34 s, more than two blink periods, so a phase that went on changing would be
    // met both on and off.
    for (int i = 0; i < 20; i++) {
        step();
        EXPECT_TRUE(dial->ArePiecesDrawn());
    }
}

TEST_F(Hud, DialStartTimeShowsTheFilledPieces)
{
    init(MiniGameMode::eSinglePlayer);
    // The dial is set up 2 s into 60 without playing: piece 0 is full, and piece 1 is 0.667 s into
    // its 1.333 s. The last argument, 7, comes back as a blink period of 1/7 s.
    hud->ForceCountdownTimerValues(60.0f, 2.0f, true, true, 7.0f);
    CountDown *dial = hud->GetCountDown();
    EXPECT_EQ(dial->mWarningTime, 2.5f);
    EXPECT_FLOAT_EQ(hud->GetTime(), 2.0f);
    EXPECT_EQ(dial->GetPiece(0)->GetAlpha(), 255);
    EXPECT_NEAR(dial->GetPiece(1)->GetAlpha(), 128, 1) << "half of its span";
    EXPECT_TRUE(dial->GetPiece(1)->mVisible);
    EXPECT_EQ(dial->GetPiece(2)->GetAlpha(), 0);
    EXPECT_FALSE(dial->GetPiece(2)->mVisible);
    // Blinking is on at once although 58 s are left, unlike the dial above, which waits for the
    // last ten seconds.
    EXPECT_TRUE(dial->mBlinking);
    EXPECT_FLOAT_EQ(dial->mBlinkPeriod, 1.0f / 7.0f);
    // the first toggle comes with the first update that time moves
    const bool before = dial->mBlinkOn;
    app->UpdateTimers();
    // Only the timers and the HUD's timer are updated here, not a whole frame, so the change of
    // phase comes from that one update.
    hud->UpdateTimer();
    EXPECT_NE(dial->mBlinkOn, before);
}

TEST_F(Hud, PopupsShowSignedPointsRiseFadeAndGo)
{
    play(MiniGameMode::eSinglePlayer);
    struct Row {
        int points;
        const char *text;
        bool green;
    };
    // Zero counts as not positive: it has no plus sign and is shown in red like a loss.
    const Row rows[] = {{5, "+5", true}, {0, "0", false}, {-3, "-3", false}};
    for (const Row &r : rows)
        hud->AddActionScoreLabel(zo_vector2d(100.0f, 120.0f), r.points);
    ASSERT_EQ(hud->GetActionScoreLabels().size(), 3u);
    size_t i = 0;
    for (SimpleActionScoreLabel *popup : hud->GetActionScoreLabels()) {
        // The popups are expected in the order they were added, so the row index moves along with
        // the list.
        const Row &r = rows[i++];
        WGLabel *label = popup->GetLabel();
        EXPECT_EQ(textOf(label), r.text);
        EXPECT_TRUE(label->IsVisible());
        EXPECT_EQ(label->GetColor().g, r.green ? 215 : 0);
        EXPECT_EQ(label->GetColor().r, r.green ? 0 : 215);
        // The popup is centred on the given x: a label 40 wide would start at 80.
        EXPECT_FLOAT_EQ(label->GetX(), 100.0f - label->GetWidth() * 0.5f);
        EXPECT_TRUE(label->IsTranslating());
    }
    // This label belongs to a popup, so it is read only during the first ten frames, before the
    // popups are gone.
    WGLabel *first = hud->GetActionScoreLabels().front()->GetLabel();
    steps(10);
    EXPECT_LT(first->GetY(), 120.0f) << "rising";
    EXPECT_GE(first->GetY(), 90.0f);
    EXPECT_LT(first->GetAlpha(), 255);
    // 51 steps of 5, each after more than 0.02 s: gone within two seconds
    steps(120);
    EXPECT_TRUE(hud->GetActionScoreLabels().empty());
    // panel, face, border, score, countdown, finished and press-A labels
    EXPECT_EQ(screen->GetWidgetCount(), 7) << "the popups' labels left the screen";
}

TEST_F(Hud, ScoreLabelPulsesRedOrGreenAndComesBack)
{
    play(MiniGameMode::eSinglePlayer);
    PlayerScoreLabel *label = hud->GetScoreLabel(0);
    // Copied before the pulse changes the label, to compare with once it is over.
    const Color normal = label->mNormalColor;
    hud->UpdateScoreSingle(-10);
    EXPECT_EQ(textOf(label->GetLabel()), "-10");
    EXPECT_EQ(label->mAnimState, PlayerScoreLabel::eGrowing);
    EXPECT_EQ(label->GetLabel()->GetColor().r, 215);
    float biggest = 0.0f;
    int frames = 0;
    while (label->mAnimState != PlayerScoreLabel::eIdle && frames < 1000) {
        step();
        frames++;
        // The largest width seen is kept, since the pulse has shrunk back by the time the loop
        // ends: from 20 up to 25 and down to 20.
        biggest = std::max(biggest, label->GetLabel()->GetCurrentCharSize().x);
    }
    EXPECT_EQ(label->mAnimState, PlayerScoreLabel::eIdle);
    EXPECT_FLOAT_EQ(biggest, 25.0f);
    EXPECT_FLOAT_EQ(label->GetLabel()->GetCurrentCharSize().x, 20.0f);
    EXPECT_EQ(label->GetLabel()->GetColor().r, normal.r);
    EXPECT_EQ(label->GetLabel()->GetColor().g, normal.g);
    // The same total again, so there is no difference to animate.
    hud->UpdateScoreSingle(-10);
    EXPECT_EQ(label->mAnimState, PlayerScoreLabel::eIdle) << "no change, no pulse";
    // The single-player mode has only player 0, so the 50 points for player 1 must leave that
    // score at 0.
    hud->UpdateScoreForPlayer(1, 50);
    EXPECT_EQ(hud->GetScore(1), 0) << "a player the mode does not have";
}

} // namespace
