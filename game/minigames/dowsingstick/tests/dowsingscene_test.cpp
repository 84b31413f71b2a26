// The dowsing stick's 3D garden as the frame shows it: the built level 0 played through
// the harness on the hardware path, the shown frame read back once the game plays.
#include <gtest/gtest.h>

#include "game/core/coregame.h"
#include "game/minigames/dowsingstick/minigamedowsingstick.h"
#include "platform/sdk/sdk_input.h"
#include "tests/support/zo_testgame.h"

namespace
{

MiniGameDowsingStick *dowsing()
{
    return zotest::runningModeAs<MiniGameDowsingStick>();
}

// The Play and Continue leaf button of the in-game screens.
const float kLeafX = 203.5f, kLeafY = 225.0f;

} // namespace

TEST(DowsingScene, TheLitGardenReachesTheFrameBehindTheHud)
{
    zotest::GameRun run(zotest::childOptions(ZO_TEST_GAMEDISC, 7, 900));
    int32_t playing = 0, pressed = -100;
    int32_t ground = -2, middle = -2;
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
            ground = zotest::shownLitPermille(0.55f, 0.75f);
            middle = zotest::shownLitPermille(0.3f, 0.55f);
            run.quit();
        }
    };
    run.run();
    ASSERT_EQ(playing, 30) << "the game reached its play";
    ASSERT_GE(ground, 0) << "a frame was shown";
    // unlit faces draw black: the lawn's band is black but for a few HUD pixels
    EXPECT_GT(ground, 900);
    EXPECT_GT(middle, 900);
}
