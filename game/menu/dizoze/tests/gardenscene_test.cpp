// The garden hub's 3D world as the frame shows it: the built summer garden played
// through the harness on the hardware path, the shown frame read back.
#include <gtest/gtest.h>

#include "platform/sdk/sdk_host.h"
#include "tests/support/zo_testgame.h"

namespace
{

// The share of lit pixels (not black) in a band of rows of the shown frame, in 1/1000.
int32_t litPermille(float top, float bottom)
{
    const uint8_t *p = nullptr;
    int32_t w = 0, h = 0, pitch = 0, black = 0;
    if (!sdk_video_shownframe(&p, &w, &h, &pitch, &black) || black)
        return -1;
    int64_t pixels = 0, lit = 0;
    for (int32_t y = int32_t(h * top); y < int32_t(h * bottom); y++)
        for (int32_t x = 0; x < w; x++, pixels++)
            lit += (p[y * pitch + 2 * x] | p[y * pitch + 2 * x + 1]) != 0;
    return pixels ? int32_t(lit * 1000 / pixels) : -1;
}

} // namespace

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
            lit = litPermille(0.3f, 0.65f);
    };
    run.run();
    // the ground seen from above: one-sided with its faces turned down, it drew nothing
    EXPECT_GT(lit, 900);
}
