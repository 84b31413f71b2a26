// The gardening-hose puzzle played headless through the harness, level 0, on a 5 x 5
// map: start -> straight -> sprinkler -> corner -> finish along row 2, the straight
// and the corner each one click from their place. Each run plays the instructions,
// the countdown, the clicks and Complete with the remotes, then the water and the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/core/coregame.h"
#include "game/core/uimanager.h"
#include "game/minigames/gardeninghose/hosetile.h"
#include "game/minigames/gardeninghose/minigamedizozeinghose.h"
#include "game/minigames/gardeninghose/tests/hose_play.h"
#include "game/minigames/gardeninghose/tileplayground.h"
#include "platform/sdk/sdk_input.h"
#include "tests/support/zo_testgame.h"

namespace
{
using namespace hosetest;

TEST(HosePlay, SoloLevel0ScoresTheCircuitAndTheTimeLeft)
{
    zotest::GameRun run(hoseOptions(1));
    const EndState &end = play(run, 1, true);
    zotest::GameReport r = run.run();
    ASSERT_TRUE(end.reached) << "the water reached the end";
    EXPECT_EQ(end.result[0], MiniGameDizozeingHose::eResultFinished);
    EXPECT_GE(end.timeLeft[0], 3.0f);
    EXPECT_LT(end.timeLeft[0], 4.0f);
    // 3 x 10 + 50 + 100 + 20, then 2 x 30 tenths
    EXPECT_EQ(end.bonus[0], 60);
    EXPECT_EQ(end.score[0], 260);
    ASSERT_EQ(r.ends.size(), 1u);
    EXPECT_EQ(r.ends[0], std::make_pair(260, 0));
    for (const char *sound : {"MUS_MG_1", "S_MG_GA_TILE", "S_MG_GA_FLOW"})
        EXPECT_NE(std::find(r.sounds.begin(), r.sounds.end(), sound), r.sounds.end()) << sound;
    // 260 passes the level's 250: bronze recorded for mini-game 3 and saved
    ASSERT_EQ(r.saveAnswer, 1);
    EXPECT_EQ(r.slots[0].medals[3], 1);
    EXPECT_EQ(r.savedMedal(3), (zotest::bytes{0, 0, 0, 1}));
}

TEST(HosePlay, AClosedSideLosesEverything)
{
    zotest::GameRun run(hoseOptions(1));
    const EndState &end = play(run, 1, false);
    zotest::GameReport r = run.run();
    ASSERT_TRUE(end.reached);
    EXPECT_EQ(end.result[0], MiniGameDizozeingHose::eResultBlocked);
    // the straight and the sprinkler: 10 + 10 + 50 earned, then lost
    EXPECT_EQ(end.bonus[0], -70);
    EXPECT_EQ(end.score[0], 0);
    ASSERT_EQ(r.ends.size(), 1u);
    EXPECT_EQ(r.ends[0], std::make_pair(0, 0));
    ASSERT_EQ(r.saveAnswer, 1);
    EXPECT_EQ(r.slots[0].medals[3], 0) << "0 does not pass the level";
}

TEST(HosePlay, TwoPlayersFinishingInOneFrameAreBothFirst)
{
    zotest::GameRun run(hoseOptions(2));
    const EndState &end = play(run, 2, true);
    zotest::GameReport r = run.run();
    ASSERT_TRUE(end.reached);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(end.result[i], MiniGameDizozeingHose::eResultFinished) << i;
        EXPECT_EQ(end.score[i], 200 + end.bonus[i]) << i;
    }
    EXPECT_EQ(end.timeLeft[0], end.timeLeft[1]);
    ASSERT_EQ(r.ends.size(), 1u);
    EXPECT_EQ(r.ends[0], std::make_pair(end.score[0], 0)) << "player one's score, and 0";
}

} // namespace
