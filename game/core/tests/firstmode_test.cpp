// Every game mode of the factory as the game's first mode: the hosting game's start
// builds the root's screens twice and then runs it; the mode must run and end cleanly
// (the sanitizers catch what a second build leaves dangling).
#include <gtest/gtest.h>

#include "tests/support/zo_testgame.h"

namespace
{

class FirstMode : public testing::TestWithParam<int32_t>
{
};

TEST_P(FirstMode, RunsAndEndsCleanly)
{
    zotest::GameOptions o;
    o.disc = ZO_TEST_GAMEDISC;
    o.firstMode = GetParam();
    o.frames = 40;
    zotest::GameRun run(o);
    zotest::GameReport r = run.run();
    EXPECT_EQ(r.frames, 40);
    EXPECT_TRUE(r.quitByHarness);
    ASSERT_FALSE(r.deepest.empty());
    EXPECT_FALSE(r.deepest.back().empty()) << "a mode runs in the last frame";
}

// the garden hub, the mini-games and the avatar chooser (the main menu is the default
// first mode of every other run)
INSTANTIATE_TEST_SUITE_P(Factory, FirstMode, testing::Values(-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11));

} // namespace
