// The demonstration tour that ./scripts/run.sh plays headless (disc/demo/tour.txt), run
// as the program runs it: the whole script from the boot's first poll (no start-up
// presses of the harness), the built disc, an empty flash folder, the virtual clock with
// 17 ms frames, the 60 Hz format, seed 1, and the minute's frame limit ending the run.
// Each step the script means to reach is checked in order, so a change of the game that
// moves a button or a loading time breaks this test rather than the demonstration.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/core/character.h"
#include "game/core/coregame.h"
#include "game/core/ingamescreen.h"
#include "game/core/profile.h"
#include "game/menu/dizozemenu.h"
#include "game/minigames/garden/contextmenu.h"
#include "game/minigames/garden/minigamedizoze.h"
#include "game/minigames/gardeninghose/minigamedizozeinghose.h"
#include "platform/sdk/sdk.h"
#include "tests/support/zo_testgame.h"

namespace
{

const int32_t kMinute = 3600; // frames of the headless run of ./scripts/run.sh
const zo_vector3d kHoseMarker(500.0f, -10.0f, -900.0f);

std::string readTour()
{
    std::ifstream in(ZO_TEST_DEMOTOUR, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

float groundGap(const zo_vector3d &a, const zo_vector3d &b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

// The steps of the tour, in the order it reaches them.
enum Step {
    eStartScreen,
    eMainMenu,
    eProfileChoice,
    eNewProfile,
    eTutorial,
    eWalking,
    eHoseMenuOpen,
    eHoseInstructions,
    eHosePlaying,
    eHoseEnd,
    eHoseResult,
    eBackInGarden,
    eWalkedAway,
    eNbStep
};

const char *const kStepNames[eNbStep] = {
    "start screen", "main menu",    "profile choice",    "new profile", "tutorial",
    "walking",      "hose's menu",  "hose instructions", "hose play",   "hose end",
    "hose result",  "garden again", "walked away"};

} // namespace

TEST(DemoTour, TheMinuteCreatesAProfileWalksTheGardenAndPlaysTheHoseToItsResult)
{
    const std::string tour = readTour();
    ASSERT_FALSE(tour.empty()) << ZO_TEST_DEMOTOUR;
    zotest::GameOptions o;
    o.disc = ZO_TEST_GAMEDISC;
    o.bootInput = tour;
    o.startupPresses = false;
    o.frames = kMinute; // an upper bound: the frame limit counts the boot's frames too
    o.beforeBoot = []() { sdk_setframelimit(kMinute); };
    zotest::GameRun run(o);

    std::vector<int32_t> reached(eNbStep, -1); // frame of each step, -1 not reached
    int32_t hoseMenuId = -1;
    std::string order; // the steps in the order first reached
    auto mark = [&](Step step, int32_t frame) {
        if (reached[step] >= 0)
            return;
        reached[step] = frame;
        order += std::string(order.empty() ? "" : ", ") + kStepNames[step];
    };
    run.onFrame = [&](int32_t frame) {
        CoreGame *core = CoreGame::Get();
        MiniGame *deepest = zotest::runningMode();
        if (auto *menu = core ? dynamic_cast<DizozeMenu *>(core->GetRootGame()) : nullptr)
            if (deepest == menu) {
                const int screen = menu->GetCurrentScreenId();
                if (screen == DizozeMenu::eScreenStart)
                    mark(eStartScreen, frame);
                if (screen == DizozeMenu::eScreenMain && reached[eStartScreen] >= 0)
                    mark(eMainMenu, frame);
                if (screen == DizozeMenu::eScreenProfileChoose && reached[eMainMenu] >= 0)
                    mark(eProfileChoice, frame);
                if (screen == DizozeMenu::eScreenProfileNew && reached[eProfileChoice] >= 0)
                    mark(eNewProfile, frame);
            }
        if (auto *garden = dynamic_cast<MiniGameDizoze *>(deepest)) {
            if (garden->mState == MiniGameDizoze::eStateTutorial && reached[eNewProfile] >= 0)
                mark(eTutorial, frame);
            if (garden->mState == MiniGameDizoze::eStateGame && reached[eTutorial] >= 0)
                mark(eWalking, frame);
            if (reached[eWalking] >= 0 && garden->mGameMenu &&
                garden->mGameMenu->GetState() == ContextualMenu::eOpen && hoseMenuId < 0) {
                hoseMenuId = garden->mGameMenu->GetMiniGameId();
                mark(eHoseMenuOpen, frame);
            }
            if (reached[eHoseResult] >= 0)
                mark(eBackInGarden, frame);
            // out of the marker's reach, its menu closed again
            if (reached[eBackInGarden] >= 0 && garden->mAvatar && garden->mGameMenu &&
                garden->mGameMenu->GetState() == ContextualMenu::eClosed &&
                groundGap(garden->mAvatar->GetPosition(), kHoseMarker) > 250.0f)
                mark(eWalkedAway, frame);
        }
        if (auto *hose = dynamic_cast<MiniGameDizozeingHose *>(deepest)) {
            const InGameScreenManager *screens = hose->GetInGameScreenManager();
            const int type = screens ? screens->GetScreenType() : InGameScreen::eNone;
            if (type == InGameScreen::eInstructions && reached[eHoseMenuOpen] >= 0)
                mark(eHoseInstructions, frame);
            if (hose->mGameState == MiniGameDizozeingHose::eStatePlay &&
                reached[eHoseInstructions] >= 0)
                mark(eHosePlaying, frame);
            if (hose->mGameState == MiniGameDizozeingHose::eStateEnd && reached[eHosePlaying] >= 0)
                mark(eHoseEnd, frame);
            if (type == InGameScreen::eScore && reached[eHoseEnd] >= 0)
                mark(eHoseResult, frame);
        }
    };
    const zotest::GameReport r = run.run();

    EXPECT_FALSE(r.quitByHarness) << "the minute's frame limit ended the run";
    EXPECT_LT(r.frames, kMinute);
    for (int s = 0; s < eNbStep; s++)
        EXPECT_GE(reached[s], 0) << kStepNames[s] << " not reached; reached: " << order;
    EXPECT_EQ(hoseMenuId, 3) << "the marker reached is the gardening hose's";
    // the walk away starts well before the end: the minute's last frames show the garden
    EXPECT_LT(reached[eWalkedAway], r.frames - 60) << order;
    EXPECT_EQ(r.deepest.back(), "MiniGameDizoze");
    EXPECT_TRUE(r.messages.empty()) << r.messages.front();

    // the profile typed on the keyboard, with the intro seen in the garden
    ASSERT_EQ(r.saveAnswer, 1);
    EXPECT_TRUE(r.slotUsed[0]);
    EXPECT_EQ(r.slots[0].name, "Rose");
    EXPECT_EQ(r.slots[0].avatar, 2);
    ASSERT_GE(r.savePayload.size(), size_t(Profile::RecordSize));
    EXPECT_EQ(r.savePayload[Profile::OffIntroPending], 0);
}
