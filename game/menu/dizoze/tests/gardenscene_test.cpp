// The garden hub's 3D world as the frame shows it: the built summer garden played
// through the harness on the hardware path, the shown frame read back.
#include <gtest/gtest.h>

#include "tests/support/zo_testgame.h"

TEST(GardenScene, TheGroundFillsTheViewBetweenTheSkyAndThePanel)
{
    zotest::GameOptions o;
    o.disc = ZO_TEST_GAMEDISC;
    o.frames = 160;
    o.startChild = true;
    o.childId = -1;
    int32_t lit = -2;
    zotest::GameRun run(o);
    run.onFrame = [&](int32_t frame) {
        if (frame == 150)
            lit = zotest::shownLitPermille(0.3f, 0.65f);
    };
    run.run();
    // the ground seen from above: one-sided with its faces turned down, it drew nothing
    EXPECT_GT(lit, 900);
}
