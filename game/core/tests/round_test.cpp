// A mini-game written from the game-mode base alone: an identity row, a set-up, a play
// step and its scoring. The base runs its round from the instructions to the score
// screen and the end event.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/we_input.h"
#include "framework/wg_input.h"
#include "game/core/coregame.h"
#include "game/core/dizozegame.h"
#include "game/core/gameglobals.h"
#include "game/core/minigame.h"
#include "game/core/minigameid.h"
#include "game/core/uimanager.h"
#include "platform/sdk/sdk_input.h"
#include "tests/support/zo_testgame.h"

namespace
{

const MiniGameIdentity kTapRow = {MiniGameId(20),
                                  "W_MG_MOLE",
                                  "WM_OBJECTIVE",
                                  "WM_OBJECTIVE_MP",
                                  "config/Interface/Instructions/WhackAMole.cfg",
                                  "",
                                  true,
                                  false};

// Three seconds of play; every press of A scores a point.
class TapGame : public MiniGame
{
public:
    explicit TapGame(int countdownStep = eCountdownStartAlone) : MiniGame(kTapRow, 0)
    {
        mCountdownStep = countdownStep;
    }
    void Load() override { LoadSpriteSets(""); }
    void Unload() override {}
    void InitLocalValues() override {}
    void Restart() override {}
    void Init() override
    {
        MiniGame::Init();
        hud()->Init(mMainScreen, MiniGameMode::eSinglePlayer, false, false);
        hud()->Set(3.0f);
        StartRound();
    }
    void Update() override { UpdateRound(); }
    void Render() override
    {
        MiniGame::Render();
        RenderHudAndScreen();
    }
    void Clear() override { ClearHudAndRelease(); }
    void UpdatePlay() override
    {
        hud()->Update();
        if (DizozeGame::GetControllerInput(0, WGInput::A, WEInputDevice::ButtonState::JustPressed))
            hud()->UpdateScoreSingle(++mTaps);
        if (hud()->GetTimeLeft() == 0.0f) {
            EndPlay();
            hud()->InitGameEnd(0, 0, false, 0.0f, 0.0f, false, false, 20000.0f);
        }
    }
    int RoundScore(int player) override { return player == 0 ? mTaps : 0; }

    int mTaps = 0;
};

TapGame *tapGame()
{
    CoreGame *core = CoreGame::Get();
    return core ? dynamic_cast<TapGame *>(core->mUltimateChild) : nullptr;
}

} // namespace

TEST(Round, AModeOfTheBaseAloneRunsItsRoundToTheScoreScreenAndEnds)
{
    zotest::GameOptions o = zotest::childOptions(ZO_TEST_GAMEDISC, 0, 1500);
    o.makeChild = [] { return new TapGame; };
    o.drawPixels = false;
    zotest::GameRun run(o);
    // the states the round passed through (state, screen kind), each once in a row
    std::vector<std::pair<int, int>> states;
    int taps = 0;
    run.onFrame = [&](int32_t frame) {
        uint32_t held = 0;
        float x = 203.5f, y = 225.0f; // the screens' lower-right button
        if (TapGame *g = tapGame()) {
            const std::pair<int, int> now(g->mGameState, g->mScreenKind);
            if (states.empty() || states.back() != now)
                states.push_back(now);
            taps = g->mTaps;
            if (g->mGameState == MiniGame::eStatePlay) {
                x = y = 128.0f;
                held = frame % 20 < 2 ? SDK_REMOTE_A : 0;
            } else if (g->mGameState != MiniGame::eStateCountdown) {
                held = frame >= 40 && frame % 40 < 2 ? SDK_REMOTE_A : 0;
            }
        }
        if (!run.report().ends.empty())
            run.quit();
        zotest::GameRun::setRemote(0, x, y, held);
    };
    zotest::GameReport r = run.run();
    using S = std::pair<int, int>;
    EXPECT_EQ(states, (std::vector<S>{{MiniGame::eStateScreen, MiniGame::eScreenInstructions},
                                      {MiniGame::eStateCountdown, MiniGame::eScreenInstructions},
                                      {MiniGame::eStatePlay, MiniGame::eScreenInstructions},
                                      {MiniGame::eStateEnd, MiniGame::eScreenInstructions},
                                      {MiniGame::eStateScreen, MiniGame::eScreenScore}}));
    EXPECT_GE(taps, 5) << "three seconds of a press every 20 frames";
    ASSERT_EQ(r.ends.size(), 1u) << "the score screen's continue ends the mode";
    EXPECT_EQ(r.ends[0], std::make_pair(taps, 0));
    EXPECT_TRUE(r.messages.empty()) << r.messages.front();
}

// The countdown steps differ in the frames that update the HUD's countdown: with play at
// once the frame that finds it over updates it too, so the HUD has gone on to play when
// the mode's play begins; otherwise the HUD's play waits for the mode's first play step.
TEST(Round, EachCountdownStepLeavesTheHudInItsStateWhenPlayBegins)
{
    struct Seen {
        int32_t started = -1, play = -1;
        int hudAtPlay = -1; // the HUD's state in the frame play begins
    };
    auto run = [](int step) {
        zotest::GameOptions o = zotest::childOptions(ZO_TEST_GAMEDISC, 0, 1500);
        o.makeChild = [step] { return new TapGame(step); };
        o.drawPixels = false;
        zotest::GameRun run(o);
        Seen seen;
        run.onFrame = [&](int32_t frame) {
            TapGame *g = tapGame();
            const bool screen = g && g->mGameState == MiniGame::eStateScreen;
            zotest::GameRun::setRemote(0, 203.5f, 225.0f,
                                       screen && frame >= 40 && frame % 40 < 2 ? SDK_REMOTE_A : 0);
            if (!g)
                return;
            UIManager *hud = UIManager::getinstance();
            if (seen.started < 0 && hud->IsCountdownStarted())
                seen.started = frame;
            if (seen.play < 0 && g->mGameState == MiniGame::eStatePlay) {
                seen.play = frame;
                seen.hudAtPlay = hud->GetState();
                run.quit();
            }
        };
        run.run();
        return seen;
    };
    const struct {
        int step;
        int hudAtPlay;
    } cases[] = {
        {MiniGame::eCountdownStartAlone, UIManager::eStateCountdown},
        {MiniGame::eCountdownStartAndUpdate, UIManager::eStateCountdown},
        {MiniGame::eCountdownPlayAtOnce, UIManager::eStatePlaying},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step);
        const Seen seen = run(c.step);
        ASSERT_GE(seen.started, 0);
        ASSERT_GT(seen.play, seen.started + 150) << "about three seconds of countdown";
        EXPECT_EQ(seen.hudAtPlay, c.hudAtPlay);
    }
}
