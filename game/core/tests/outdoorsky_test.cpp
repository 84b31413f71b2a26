// The outdoor games seen in play with the disc's own scenes and worlds: above the ground
// stands the sky, so the top rows of the frame are sky blue (a scene without a sky leaves
// them black, the display copy's clear colour).
#include <gtest/gtest.h>

#include <string>

#include "platform/sdk/sdk_input.h"
#include "tests/support/zo_testgame.h"

namespace
{

struct OutdoorGame {
    const char *name;
    int32_t id; // the game mode made by the factory
};

class OutdoorSky : public testing::TestWithParam<OutdoorGame>
{
};

TEST_P(OutdoorSky, TheSkyStandsAboveTheGround)
{
    zotest::GameRun run(zotest::childOptions(ZO_TEST_GAMEDISC, GetParam().id, 420));
    int32_t blue = -2;
    run.onFrame = [&](int32_t frame) {
        // A on the instructions' right leaf now and then answers them and starts play
        const bool press = frame % 40 >= 20 && frame % 40 < 22 && frame < 300;
        zotest::GameRun::setRemote(0, 203.5f, 225.0f, press ? uint32_t(SDK_REMOTE_A) : 0u);
        if (frame == 400) {
            blue = zotest::shownBluePermille(0.0f, 0.015f);
            run.quit();
        }
    };
    run.run();
    EXPECT_GT(blue, 800) << "no sky at the top of the view";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Games, OutdoorSky, testing::Values(
    OutdoorGame{"WhackAMole", 1},
    OutdoorGame{"SnowmanMaking", 4},
    OutdoorGame{"WaterBombFight", 5},
    OutdoorGame{"SnowBallThrow", 6},
    OutdoorGame{"Dowsing", 7},
    OutdoorGame{"ScarecrowCrafting", 9}),
    [](const testing::TestParamInfo<OutdoorGame> &info) { return std::string(info.param.name); });
// clang-format on

} // namespace
