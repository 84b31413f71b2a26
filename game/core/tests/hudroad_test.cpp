// The HUD road played through the game program in-process (virtual clock, 17 ms
// frames, scripted remotes): a test mode opens its instructions, "Play" starts the
// countdown and the game time, the end sequence waits for A, the result screen's
// "Continue" ends the mode with its scores and the medal is saved; a two-player game
// with hidden scores opens both panels before its end pause; drawn with the built disc's
// fonts and sprites, that frame matches its golden picture (ZO_UPDATE_GOLDEN=1 rewrites
// it).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/wg_cursor.h"
#include "framework/wg_label.h"
#include "game/core/coregame.h"
#include "game/core/gameglobals.h"
#include "game/core/hudlabels.h"
#include "game/core/ingamescreen.h"
#include "game/core/minigame.h"
#include "game/core/uimanager.h"
#include "platform/sdk/sdk.h"
#include "tests/support/zo_testgame.h"
#include "tests/support/zo_testgoldenpng.h"
#include "tests/support/zo_testhud.h"

namespace
{

const char k_instructionFile[] = "config/Test/RoadInstructions.cfg";

// A mini-game of the HUD road only: instructions, a short game scoring 10 points per
// player every half second, the end sequence, the results, the end event.
class HudRoadMode : public MiniGame
{
public:
    enum Phase { eInstructions, ePlaying, eEnd, eResults, eDone };

    HudRoadMode(float seconds, bool hiddenScores, bool instructions = true)
        : MiniGame(1), mSeconds(seconds), mHidden(hiddenScores), mInstructions(instructions)
    {
    }
    void Load() override
    {
        LoadSpriteSets(WEString(""));
        LoadFonts(WEString("config/MiniGame/dizoze/Fonts.cfg"));
        LoadSounds(WEString("config/MiniGame/dizoze/Sounds.cfg"));
    }
    void Unload() override
    {
        ReleaseSounds();
        ReleaseFonts();
    }
    void InitLocalValues() override {}
    void Restart() override {}
    void Init() override
    {
        MiniGame::Init();
        mHud->Init(GetHud(), GameGlobals::getinstance()->GetGameplayMode(), false, true);
        mHud->Set(mSeconds);
        if (mInstructions)
            mInGameScreenManager->InitAndProcessInGameScreen(this, InGameScreen::eInstructions, 0,
                                                             0);
        else
            StartPlay();
    }
    void StartPlay()
    {
        mPhase = ePlaying;
        mHud->StartCountdown();
        if (mHidden)
            mHud->SetNoScoreDuringGamePlay(true);
        else
            mHud->SetItemFadeIn(UIManager::eScorePanels);
    }
    void Update() override
    {
        MiniGame::Update();
        switch (mPhase) {
        case eInstructions:
            mInGameScreenManager->Update();
            if (mInGameScreenManager->GetResponse() == InGameScreen::eGoOn) {
                mInGameScreenManager->KillCurrentScreenAndResetResponse();
                StartPlay();
            }
            break;
        case ePlaying:
            mHud->Update();
            if (mHud->GetState() != UIManager::eStatePlaying)
                break;
            if (++mFrames % 30 == 0) {
                mScore[0] += 10;
                mScore[1] += 20;
                mHud->UpdateScoreMulti(mScore[0], mScore[1]);
            }
            if (mHud->GetTimeLeft() <= 0.0f) {
                mHud->InitGameEnd(0, 0, false, 0.0f, 0.0f, false, false, 0.0f);
                mPhase = eEnd;
            }
            break;
        case eEnd:
            mHud->Update();
            if (mHud->mAPressed) {
                mPhase = eResults;
                mInGameScreenManager->InitAndProcessInGameScreen(this, InGameScreen::eScore,
                                                                 mScore[0], mScore[1]);
            }
            break;
        case eResults:
            mInGameScreenManager->Update();
            if (mInGameScreenManager->GetResponse() == InGameScreen::eGoOn) {
                mInGameScreenManager->KillCurrentScreenAndResetResponse();
                mPhase = eDone;
                SendEventMiniGameEnd(mScore[0], mScore[1]);
            }
            break;
        case eDone:
            break;
        }
    }
    void Render() override
    {
        if (mHud)
            mHud->Render();
        if (mInGameScreenManager)
            mInGameScreenManager->Render();
    }
    void Clear() override
    {
        if (mHud)
            mHud->Clear();
        MiniGame::Clear();
    }
    const char *GetIntructionCfgPath() override { return k_instructionFile; }
    const char *GetGameTitleId() override { return "SCR_IHELP_TITLE"; }
    const char *GetObjectiveId(bool) override { return "GL_SP_HELP1"; }
    int GetMiniGameId() override { return 3; }
    int IsLevelPassed() override { return 1; }

    float mSeconds;
    bool mHidden;
    bool mInstructions;
    Phase mPhase = eInstructions;
    int mFrames = 0;
    int mScore[2] = {0, 0};
};

HudRoadMode *running()
{
    CoreGame *core = CoreGame::Get();
    MiniGame *deepest =
        core && core->GetRootGame() ? core->GetRootGame()->GetUltimateChild() : nullptr;
    return dynamic_cast<HudRoadMode *>(deepest);
}

zotest::GameOptions roadOptions(int32_t gameplayMode, int32_t frames)
{
    zotest::GameOptions o;
    o.firstMode = 10; // the empty mode as the root
    o.gameplayMode = gameplayMode;
    o.frames = frames;
    o.discFiles[k_instructionFile] = "OBJECTIVE_ID_SINGLE(\"GL_SP_HELP1\")\n"
                                     "OBJECTIVE_SPRITE_SINGLE(\"OBJECTIVE\")\n"
                                     "INSTRUCTION_COUNT_SINGLE(\"1\")\n"
                                     "INSTRUCTION_0_SINGLE(\"GL_SP_HELP2\")\n"
                                     "OBJECTIVE_ID_MULTI(\"GL_SP_HELP1\")\n"
                                     "OBJECTIVE_SPRITE_MULTI(\"OBJECTIVE\")\n";
    return o;
}

TEST(HudRoad, PlayCountdownEndPromptAndContinueEndTheModeWithItsScores)
{
    // instructions, a 2 s game after the countdown, the end pause, A, then continue
    zotest::GameOptions o = roadOptions(1, 700);
    o.input = zotest::hud::instructionsPlay() + zotest::hud::countdown() + zotest::hud::play(2.0f) +
              zotest::hud::play(2.0f) + zotest::hud::pressA() + zotest::hud::scoreContinue();
    std::vector<int> phases;
    zotest::GameRun run(o);
    run.onFrame = [&](int32_t frame) {
        if (frame == 0)
            run.startWatched(CoreGame::Get()->GetRootGame(), new HudRoadMode(2.0f, false));
        HudRoadMode *mode = running();
        const int phase = mode ? mode->mPhase : -1;
        if (phases.empty() || phases.back() != phase)
            phases.push_back(phase);
    };
    zotest::GameReport r = run.run();
    EXPECT_EQ(phases, (std::vector<int>{-1, HudRoadMode::eInstructions, HudRoadMode::ePlaying,
                                        HudRoadMode::eEnd, HudRoadMode::eResults, -1}));
    ASSERT_EQ(r.ends.size(), 1u);
    EXPECT_GT(r.ends[0].first, 0);
    // a silver game passed: the medal is saved with the end event
    EXPECT_EQ(r.slots[0].medals[3], 2);
}

TEST(HudRoad, TwoPlayerHiddenScoresOpenBothPanelsBeforeTheEndPause)
{
    zotest::GameOptions o = roadOptions(2, 560);
    o.frameFolder = "/tmp/hudframes";
    o.input = zotest::hud::instructionsPlay();
    std::vector<int> states;
    bool paused = false, panelsOpen = false, labelsShown = false;
    int scoresAtPause[2] = {-1, -1};
    zotest::GameRun run(o);
    run.onFrame = [&](int32_t frame) {
        if (frame == 0)
            run.startWatched(CoreGame::Get()->GetRootGame(), new HudRoadMode(2.0f, true));
        HudRoadMode *mode = running();
        if (!mode || !mode->mHud || mode->mPhase < HudRoadMode::ePlaying)
            return;
        const int state = mode->mHud->GetState();
        if (states.empty() || states.back() != state)
            states.push_back(state);
        // half-way through the end pause
        if (state == UIManager::eStateEndPause && !paused &&
            mode->mHud->GetEndTimer().GetTime() >= 1.0f) {
            paused = true;
            scoresAtPause[0] = mode->mHud->GetScore(0);
            scoresAtPause[1] = mode->mHud->GetScore(1);
            panelsOpen = mode->mHud->mPanningFinished && mode->mHud->mPanningDone[0] &&
                         mode->mHud->mPanningDone[1];
            labelsShown = mode->mHud->GetScoreLabel(0)->GetVisible() &&
                          mode->mHud->GetScoreLabel(1)->GetVisible();
        }
    };
    zotest::GameReport r = run.run();
    // hidden scores: the panels slide open before the pause
    EXPECT_EQ(states, (std::vector<int>{UIManager::eStateCountdown, UIManager::eStatePlaying,
                                        UIManager::eStatePanning, UIManager::eStateEndPause,
                                        UIManager::eStateWaitA}));
    // scores reported while the labels were hidden are not taken
    EXPECT_EQ(scoresAtPause[0], 0);
    EXPECT_EQ(scoresAtPause[1], 0);
    ASSERT_TRUE(paused) << "the end pause was reached";
    EXPECT_TRUE(panelsOpen);
    EXPECT_TRUE(labelsShown);
    EXPECT_TRUE(r.ends.empty()) << "nobody pressed A";
}

TEST(HudRoad, TwoPlayerEndPauseWithBothPanelsOpenMatchesItsGolden)
{
    zotest::GameOptions o = roadOptions(2, 600);
    // the built disc's fonts and sprites, the fonts loaded into the world of the menu,
    // the root mode, as the game does
    o.disc = ZO_TEST_GAMEDISC;
    o.firstMode = -2;
    zotest::GameRun run(o);
    const std::string shown = run.flashFile("endpause_two.png");
    bool captured = false;
    run.onFrame = [&](int32_t frame) {
        if (frame == 0)
            run.startWatched(CoreGame::Get()->GetRootGame(), new HudRoadMode(2.0f, true, false));
        HudRoadMode *mode = running();
        if (captured || !mode || !mode->mHud)
            return;
        // half-way through the end pause; the frame just shown was drawn in this state
        if (mode->mHud->GetState() == UIManager::eStateEndPause &&
            mode->mHud->GetEndTimer().GetTime() >= 1.0f) {
            captured = true;
            EXPECT_TRUE(mode->mHud->mPanningDone[0] && mode->mHud->mPanningDone[1]);
            EXPECT_EQ(sdk_saveframe(shown.c_str()), 0);
            run.quit();
        }
    };
    run.run();
    ASSERT_TRUE(captured) << "the end pause was reached";
    zotest::expectGoldenPng(shown, std::string(ZO_TEST_GAMEDATA) + "/golden/hud_endpause_two.png");
}

} // namespace
