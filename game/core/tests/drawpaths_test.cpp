// The game's frames on the graphics stand-in's two drawing paths: every mode (the main
// menu, the garden hub, each mini-game, the avatar chooser) played for its first
// frames with the stand-in's check on, which draws every span both with 256-bit
// vectors and pixel by pixel from the same bytes and compares them; and the same
// frames shown on the wide path and on the plain one, compared whole (small triangles
// drawn whole on the wide path take no spans, so only the shown frames compare them).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/sdk/gx_raster.h"
#include "tests/support/zo_testgame.h"
#include "tests/support/zo_testsupport.h"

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

zotest::GameOptions modeOptions(const modecase &m)
{
    zotest::GameOptions o;
    if (m.id == -2) {
        o.disc = ZO_TEST_GAMEDISC;
        o.frames = 40;
    } else {
        o = zotest::childOptions(ZO_TEST_GAMEDISC, m.id, 40, 0, m.gameplayMode);
    }
    return o;
}

TEST(DrawPaths, EveryModeDrawsTheSameBytesOnTheWideAndThePlainSpans)
{
    if (!sdk_gx_wideraster())
        GTEST_SKIP() << "the processor has no 256-bit integer vectors";
    for (const modecase &m : kModes) {
        SCOPED_TRACE(m.name);
        sdk_gx_setrastercheck(1);
        zotest::GameRun run(modeOptions(m));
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

TEST(DrawPathFrames, EveryModeShowsTheSameFramesOnTheWideAndThePlainPath)
{
    if (!sdk_gx_wideraster())
        GTEST_SKIP() << "the processor has no 256-bit integer vectors";
    for (const modecase &m : kModes) {
        SCOPED_TRACE(m.name);
        zotest::TempDir wide("zo_wideframes"), plain("zo_plainframes");
        for (int path = 0; path < 2; path++) {
            sdk_gx_setportableraster(path);
            zotest::GameOptions o = modeOptions(m);
            o.frameFolder = path ? plain.path() : wide.path();
            zotest::GameRun run(o);
            EXPECT_TRUE(run.run().quitByHarness);
        }
        sdk_gx_setportableraster(0);
        int32_t shown = 0;
        for (int32_t f = 0; f < 40; f++) {
            char name[32];
            snprintf(name, sizeof name, "frame_%06d.png", f);
            if (!zotest::fileExists(wide.file(name)))
                continue;
            shown++;
            ASSERT_TRUE(zotest::fileExists(plain.file(name))) << name;
            EXPECT_TRUE(zotest::readFile(wide.file(name)) == zotest::readFile(plain.file(name)))
                << name << " differs";
        }
        EXPECT_GT(shown, 20) << "frames shown";
    }
}

} // namespace
