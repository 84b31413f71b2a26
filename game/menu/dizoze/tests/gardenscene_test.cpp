// The garden hub's 3D world as the frame shows it: the built summer garden played
// through the harness on the hardware path, the shown frame read back.
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/wg_minigame.h"
#include "game/core/character.h"
#include "game/core/profile.h"
#include "game/menu/dizoze/minigamedizoze.h"
#include "platform/sdk/sdk_input.h"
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

// Beyond the ground's far edge the garden shows its sky, in either season: the top of the
// frame is sky blue (a world without a sky leaves it black).
TEST(GardenScene, TheSkyStandsBeyondTheGround)
{
    for (int season : {0, 1}) {
        SCOPED_TRACE(season);
        zotest::GameOptions o;
        o.disc = ZO_TEST_GAMEDISC;
        o.frames = 160;
        o.startChild = true;
        o.childId = -1;
        int32_t blue = -2;
        zotest::GameRun run(o);
        run.onFrame = [&](int32_t frame) {
            if (frame == 0)
                ProfileManager::getinstance()->GetCurrentProfile()->mSeason = season;
            if (frame == 150)
                blue = zotest::shownBluePermille(0.0f, 0.05f);
        };
        run.run();
        EXPECT_GT(blue, 800);
    }
}

// Walking in either season: the avatar stands on the ground (heights grow downwards, the
// ground lies at 0) while it walks and after, and the camera that follows it keeps the
// ground in view. A ground the walk does not collide with lets the avatar sink through it
// and the camera after it, below the world, where the frame shows nothing.
TEST(GardenScene, TheAvatarWalksOnTheGroundAndTheViewFollowsItThere)
{
    for (int season : {0, 1}) {
        SCOPED_TRACE(season);
        zotest::GameOptions o;
        o.disc = ZO_TEST_GAMEDISC;
        o.frames = 90;
        o.startChild = true;
        o.childId = -1;
        float below = -1e9f, above = -1e9f, walked = 0.0f, startX = 0.0f;
        int32_t lit = -2;
        zotest::GameRun run(o);
        run.onFrame = [&](int32_t frame) {
            Profile *p = ProfileManager::getinstance()->GetCurrentProfile();
            if (frame == 0) {
                p->mIntroPending = 0;
                p->mSeason = season;
            }
            zotest::GameRun::setRemote(0, 128.0f, 128.0f,
                                       frame >= 20 && frame < 60 ? SDK_REMOTE_RIGHT : 0);
            MiniGameDizoze *g = zotest::runningModeAs<MiniGameDizoze>();
            if (!g || !g->mAvatar || frame < 10)
                return;
            const zo_vector3d at = g->mAvatar->GetPosition();
            if (frame == 20)
                startX = at.x;
            if (frame == 60)
                walked = at.x - startX;
            below = std::max(below, at.y);
            above = std::max(above, -at.y);
            if (frame == 85)
                lit = zotest::shownLitPermille(0.3f, 0.65f);
        };
        run.run();
        EXPECT_GT(walked, 10.0f) << "the avatar walked to the right";
        EXPECT_LE(below, 0.0f) << "the avatar never went below the ground";
        EXPECT_LT(above, 100.0f) << "nor far above it";
        EXPECT_GT(lit, 500) << "the ground fills most of the middle of the view";
    }
}
