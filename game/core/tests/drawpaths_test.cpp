// The game's frames on the graphics stand-in's two span forms: every mode (the main
// menu, the garden hub, each mini-game, the avatar chooser) played for its first
// frames with the stand-in's check on, which draws every span both with 256-bit
// vectors and pixel by pixel from the same bytes and compares them: the two forms
// give the same colour and depth everywhere the game draws.
#include <gtest/gtest.h>

#include <string>

#include "platform/sdk/gx_raster.h"
#include "tests/support/zo_testgame.h"

namespace
{

struct modecase {
    const char *name;
    int32_t id; // the factory's mode id; -2: the main menu, booted as the first mode
    int32_t gameplayMode;
};

const modecase kModes[] = {
    {"main menu", -2, 1},      {"garden hub", -1, 1},    {"butterflies", 0, 2},
    {"moles", 1, 2},           {"fruit", 2, 2},          {"hose", 3, 2},
    {"snowman", 4, 2},         {"water bombs", 5, 2},    {"snowballs", 6, 2},
    {"dowsing", 7, 2},         {"kitchen garden", 8, 2}, {"scarecrow", 9, 2},
    {"avatar chooser", 11, 1},
};

TEST(DrawPaths, EveryModeDrawsTheSameBytesOnTheWideAndThePlainSpans)
{
    if (!sdk_gx_wideraster())
        GTEST_SKIP() << "the processor has no 256-bit integer vectors";
    for (const modecase &m : kModes) {
        SCOPED_TRACE(m.name);
        zotest::GameOptions o;
        if (m.id == -2) {
            o.disc = ZO_TEST_GAMEDISC;
            o.frames = 40;
        } else {
            o = zotest::childOptions(ZO_TEST_GAMEDISC, m.id, 40, 0, m.gameplayMode);
        }
        sdk_gx_setrastercheck(1);
        zotest::GameRun run(o);
        zotest::GameReport r = run.run();
        const uint64_t checked = sdk_gx_rastercheckedpixels();
        const uint64_t mismatches = sdk_gx_rastermismatches();
        sdk_gx_setrastercheck(0);
        EXPECT_TRUE(r.quitByHarness);
        // at least a screenful of pixels went through both forms
        EXPECT_GT(checked, 640u * 528u) << "pixels checked " << checked;
        EXPECT_EQ(0u, mismatches) << "of " << checked << " pixels checked";
    }
}

} // namespace
