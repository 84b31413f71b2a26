// The dowsing stick played headless through the harness on the built garden level 0.
// The solo game replays a remote script recorded once from the autopilot of
// dowsing_run.h (walk straight to the current spring, step aside when a trunk blocks
// the way, dig when near); the other runs drive the autopilot live.
//
// To record the script again, run the test build's tool from the source root (one
// command line):
//   build-test/tests/support/record/zo_recordscript dowsing
//     game/minigames/dowsingstick/tests/data/solo_level0.script
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "framework/wg_utils.h"
#include "game/core/character.h"
#include "game/core/coregame.h"
#include "game/core/uimanager.h"
#include "game/minigames/dowsingstick/minigamedowsingstick.h"
#include "game/minigames/dowsingstick/tests/dowsing_run.h"
#include "platform/sdk/sdk_input.h"
#include "tests/support/zo_testgame.h"

namespace
{

using namespace dowsingtest;

const std::string kScript = std::string(ZO_TEST_DOWSINGDATA) + "/solo_level0.script";

// What a run saw of the game.
struct Seen {
    std::vector<int32_t> tallyFrames; // frames at which the tally turned a spring into points
    std::vector<int32_t> tallyScores;
    float frozenLeft = -1.0f; // time left when the tally began
    int32_t score[2] = {0, 0};
    int32_t found[2] = {0, 0};
    int32_t bonus[2] = {-1, -1}; // the HUD's end bonuses when the end sequence began
    int32_t allFoundFrame = -1, endFrame = -1;
    // the game as the frame before the end sequence left it
    int32_t lastState = -1, stateBeforeEnd = -1;
    int32_t lastPhase = -1, phaseBeforeEnd = -1;
    bool lastAllFound = false, allFoundBeforeEnd = false;
    bool reachedEnd = false;
};

// Follows the game every frame and ends the run after the end event.
void watch(zotest::GameRun &run, Seen &seen, int32_t frame)
{
    MiniGameDowsingStick *g = dowsing();
    if (!run.report().ends.empty()) {
        run.quit();
        return;
    }
    if (!g)
        return;
    const bool tally = g->mGameState == MiniGameDowsingStick::eStatePlay &&
                       g->mPhase == MiniGameDowsingStick::ePhaseTally;
    if (tally && seen.frozenLeft < 0.0f)
        seen.frozenLeft = UIManager::getinstance()->GetTimeLeft();
    if ((tally || g->mGameState == MiniGameDowsingStick::eStateEnd) &&
        g->mPlayers[0].score != seen.score[0]) {
        seen.tallyFrames.push_back(frame);
        seen.tallyScores.push_back(g->mPlayers[0].score);
    }
    if (g->mAllFound && seen.allFoundFrame < 0)
        seen.allFoundFrame = frame;
    if (g->mGameState == MiniGameDowsingStick::eStateEnd && !seen.reachedEnd) {
        seen.reachedEnd = true;
        seen.endFrame = frame;
        seen.stateBeforeEnd = seen.lastState;
        seen.phaseBeforeEnd = seen.lastPhase;
        seen.allFoundBeforeEnd = seen.lastAllFound;
        for (int p = 0; p < 2; p++) {
            seen.found[p] = g->mPlayers[p].found;
            seen.bonus[p] = UIManager::getinstance()->mEndBonus[p];
        }
    }
    for (int p = 0; p < 2; p++)
        seen.score[p] = g->mPlayers[p].score;
    seen.lastState = g->mGameState;
    seen.lastPhase = g->mPhase;
    seen.lastAllFound = g->mAllFound;
}

// The recorded script: one line per frame change, "frame held" in hexadecimal.
std::vector<std::pair<int32_t, uint32_t>> readScript()
{
    std::vector<std::pair<int32_t, uint32_t>> steps;
    std::ifstream in(kScript);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream s(line);
        int32_t frame;
        uint32_t held;
        s >> frame >> std::hex >> held;
        steps.emplace_back(frame, held);
    }
    return steps;
}

// The tally's steps: the first two real ones, with the later total.
void expectSoloTally(const Seen &seen, const zotest::GameReport &r)
{
    ASSERT_TRUE(seen.reachedEnd);
    const std::vector<int32_t> &frames = seen.tallyFrames, &scores = seen.tallyScores;
    ASSERT_GE(scores.size(), 2u);
    EXPECT_EQ(scores[0], 100);
    EXPECT_EQ(scores[1], 200);
    // 0.5 s apart: 29 or 30 frames of 17 ms
    EXPECT_GE(frames[1] - frames[0], 29);
    EXPECT_LE(frames[1] - frames[0], 31);
    ASSERT_GT(seen.frozenLeft, 0.0f);
    const int bonus = WGUtils::Round(10.0f * seen.frozenLeft);
    EXPECT_GT(bonus, 0);
    EXPECT_EQ(seen.score[0], 200 + bonus);
    ASSERT_EQ(r.ends.size(), 1u);
    EXPECT_EQ(r.ends[0], std::make_pair(seen.score[0], 0));
    // passed (150 needed): bronze for mini-game 7, saved
    ASSERT_EQ(r.saveAnswer, 1);
    EXPECT_EQ(r.slots[0].medals[7], 1);
    EXPECT_EQ(r.savedMedal(7), (zotest::bytes{0, 0, 0, 1}));
}

} // namespace

TEST(DowsingPlay, SoloReplayFindsBothSpringsThenTalliesAndAddsTheTimeBonus)
{
    const auto steps = readScript();
    ASSERT_FALSE(steps.empty()) << "no script at " << kScript;
    zotest::GameRun run(options(1, "60"));
    Seen seen;
    size_t next = 0;
    uint32_t held = 0;
    run.onFrame = [&](int32_t frame) {
        watch(run, seen, frame);
        while (next < steps.size() && steps[next].first <= frame)
            held = steps[next++].second;
        zotest::GameRun::setRemote(0, kLeafX, kLeafY, held);
    };
    zotest::GameReport r = run.run();
    EXPECT_EQ(seen.found[0], 0) << "every spring counted into points";
    expectSoloTally(seen, r);
}

TEST(DowsingPlay, SoloTimeRunningOutWithOneSpringFoundGivesItsPointsAndNoBonus)
{
    zotest::GameRun run(options(1, "6"));
    Pilot pilot;
    pilot.stopAfterFirst = true;
    Seen seen;
    run.onFrame = [&](int32_t frame) {
        watch(run, seen, frame);
        if (seen.reachedEnd)
            run.quit(); // the score is final once the end sequence begins
        zotest::GameRun::setRemote(0, kLeafX, kLeafY, pilot.buttons(dowsing(), 0, frame));
    };
    run.run();
    ASSERT_TRUE(seen.reachedEnd);
    EXPECT_EQ(seen.allFoundFrame, -1);
    EXPECT_EQ(seen.frozenLeft, 0.0f);
    EXPECT_EQ(seen.score[0], 100);
    EXPECT_EQ(seen.found[0], 0) << "the one spring found was counted";
    EXPECT_EQ(seen.bonus[0], 0) << "no time bonus";
}

// The avatars' animation callbacks run in the hosting game's entity update, before the
// mode's own: the frame whose callback finds the last spring is followed by the first
// frame of play that sees it, and that one ends the game.
TEST(DowsingPlay, TwoPlayersEndAtTheFirstFrameOfPlayAfterOneFindsBothSprings)
{
    zotest::GameRun run(options(2, "60"));
    Pilot pilots[2];
    Seen seen;
    run.onFrame = [&](int32_t frame) {
        watch(run, seen, frame);
        if (seen.reachedEnd)
            run.quit(); // the scores are final once the end sequence begins
        for (int p = 0; p < 2; p++)
            zotest::GameRun::setRemote(p, kLeafX, kLeafY, pilots[p].buttons(dowsing(), p, frame));
    };
    run.run();
    ASSERT_TRUE(seen.reachedEnd);
    ASSERT_GE(seen.allFoundFrame, 0);
    EXPECT_EQ(seen.endFrame, seen.allFoundFrame);
    EXPECT_EQ(seen.stateBeforeEnd, MiniGameDowsingStick::eStatePlay);
    EXPECT_EQ(seen.phaseBeforeEnd, MiniGameDowsingStick::ePhaseDowsing);
    EXPECT_FALSE(seen.allFoundBeforeEnd) << "no frame of play went by with every spring found";
    EXPECT_TRUE(seen.found[0] == 2 || seen.found[1] == 2);
    for (int p = 0; p < 2; p++)
        EXPECT_EQ(seen.score[p], 100 * seen.found[p]) << p;
    EXPECT_EQ(seen.bonus[0], 0);
    EXPECT_EQ(seen.bonus[1], 0);
}

TEST(DowsingPlay, TheAvatarWalkingToEveryEdgeStaysOnTheLawn)
{
    // long enough at walking speed to cross the whole lawn on every leg
    const struct {
        const char *toward;
        uint32_t button;
        int32_t frames;
    } legs[] = {
        {"south", SDK_REMOTE_DOWN, 500},
        {"north", SDK_REMOTE_UP, 900},
        {"west", SDK_REMOTE_LEFT, 800},
        {"east", SDK_REMOTE_RIGHT, 800},
    };
    zotest::GameRun run(zotest::childOptions(ZO_TEST_GAMEDISC, 7, 3600));
    std::vector<zo_vector3d> ends;
    int32_t pressed = -100, playing = 0;
    size_t leg = 0;
    run.onFrame = [&](int32_t frame) {
        MiniGameDowsingStick *g = dowsing();
        uint32_t held = screenPresses(g, frame, pressed);
        if (g && g->mGameState == MiniGameDowsingStick::eStatePlay && leg < std::size(legs)) {
            held = legs[leg].button;
            if (++playing == legs[leg].frames) {
                ends.push_back(g->mPlayers[0].character->GetPosition());
                playing = 0;
                if (++leg == std::size(legs))
                    run.quit();
            }
        }
        zotest::GameRun::setRemote(0, kLeafX, kLeafY, held);
    };
    run.run();
    ASSERT_EQ(ends.size(), std::size(legs)) << "every leg was walked";
    for (size_t i = 0; i < ends.size(); i++) {
        SCOPED_TRACE(legs[i].toward);
        const zo_vector3d &p = ends[i];
        // on the lawn (x -1100..1400, z -1300..1600, height 0), not fallen off its edge
        EXPECT_GT(p.x, -1100.0f);
        EXPECT_LT(p.x, 1400.0f);
        EXPECT_GT(p.z, -1300.0f);
        EXPECT_LT(p.z, 1600.0f);
        EXPECT_NEAR(p.y, 0.0f, 5.0f);
    }
    // each leg took the avatar to the far side: the edges are where it stopped
    EXPECT_LT(ends[0].z, -1100.0f);
    EXPECT_GT(ends[1].z, 1400.0f);
    EXPECT_LT(ends[2].x, -900.0f);
    EXPECT_GT(ends[3].x, 1200.0f);
}
