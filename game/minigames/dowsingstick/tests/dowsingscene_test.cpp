// The dowsing stick's 3D garden as the frame shows it: the built level 0 played through
// the harness on the hardware path, the shown frame read back once the game plays.
#include <gtest/gtest.h>

#include "game/core/coregame.h"
#include "game/minigames/dowsingstick/minigamedowsingstick.h"
#include "platform/sdk/sdk_host.h"
#include "platform/sdk/sdk_input.h"
#include "tests/support/zo_testgame.h"

namespace
{

MiniGameDowsingStick *dowsing()
{
    CoreGame *core = CoreGame::Get();
    MiniGame *root = core ? core->GetRootGame() : nullptr;
    return root ? dynamic_cast<MiniGameDowsingStick *>(root->GetUltimateChild()) : nullptr;
}

// The Play and Continue leaf button of the in-game screens.
const float kLeafX = 203.5f, kLeafY = 225.0f;

// What the shown frame holds in a band of rows: its pixels and the lit ones (not black).
struct Band {
    int32_t pixels = 0, lit = 0;
};

Band readBand(float top, float bottom)
{
    Band b;
    const uint8_t *p = nullptr;
    int32_t w = 0, h = 0, pitch = 0, black = 0;
    if (!sdk_video_shownframe(&p, &w, &h, &pitch, &black) || black)
        return b;
    for (int32_t y = int32_t(h * top); y < int32_t(h * bottom); y++)
        for (int32_t x = 0; x < w; x++) {
            const uint16_t v = uint16_t(p[y * pitch + 2 * x] | p[y * pitch + 2 * x + 1] << 8);
            b.pixels++;
            b.lit += v != 0;
        }
    return b;
}

} // namespace

TEST(DowsingScene, TheLitGardenReachesTheFrameBehindTheHud)
{
    zotest::GameOptions o;
    o.disc = ZO_TEST_GAMEDISC;
    o.frames = 900;
    o.startChild = true;
    o.childId = 7;
    o.childLevel = 0;
    o.gameplayMode = 1;
    zotest::GameRun run(o);
    int32_t playing = 0, pressed = -100;
    Band ground, middle;
    run.onFrame = [&](int32_t frame) {
        MiniGameDowsingStick *g = dowsing();
        uint32_t held = 0;
        if (g && g->mState == MiniGameDowsingStick::eStateScreen) {
            // A for two frames every 40 on the screens
            if (frame - pressed >= 40)
                pressed = frame;
            held = frame - pressed < 2 ? SDK_REMOTE_A : 0;
        }
        zotest::GameRun::setRemote(0, kLeafX, kLeafY, held);
        if (!g || g->mState != MiniGameDowsingStick::eStatePlay)
            return;
        // the avatar and the camera settle for a few frames first
        if (++playing == 30) {
            // the lawn fills the lower part of the view, the HUD keeps to the corners
            ground = readBand(0.55f, 0.75f);
            middle = readBand(0.3f, 0.55f);
            run.quit();
        }
    };
    run.run();
    ASSERT_EQ(playing, 30) << "the game reached its play";
    ASSERT_GT(ground.pixels, 0) << "a frame was shown";
    // unlit faces draw black: the lawn's band is black but for a few HUD pixels
    EXPECT_GT(ground.lit, ground.pixels * 9 / 10);
    EXPECT_GT(middle.lit, middle.pixels * 9 / 10);
}
