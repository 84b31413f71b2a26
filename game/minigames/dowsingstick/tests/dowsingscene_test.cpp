// The dowsing stick's 3D garden as the frame shows it: the built level 0 played through
// the harness on the hardware path, the shown frame read back once the game plays; the
// rail camera seen with the avatars placed over the play area.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "framework/wg_camera.h"
#include "framework/wg_minigame.h"
#include "framework/wg_utils.h"
#include "game/core/character.h"
#include "game/core/coregame.h"
#include "game/minigames/dowsingstick/minigamedowsingstick.h"
#include "game/minigames/dowsingstick/tests/dowsing_run.h"
#include "platform/sdk/sdk_input.h"
#include "tests/support/zo_testgame.h"

namespace
{

} // namespace

TEST(DowsingScene, TheLitGardenReachesTheFrameBehindTheHud)
{
    zotest::GameRun run(zotest::childOptions(ZO_TEST_GAMEDISC, 7, 900));
    int32_t playing = 0, pressed = -100;
    int32_t ground = -2, middle = -2;
    run.onFrame = [&](int32_t frame) {
        MiniGameDowsingStick *g = dowsing();
        zotest::GameRun::setRemote(0, kLeafX, kLeafY, screenPresses(g, frame, pressed));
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

namespace
{

// Where the avatars stand, as fractions of the play area (0 its low x or z edge, 1 the
// high one; the fenced lawn reaches about -0.15 and 1.12 on both axes): player two
// takes part when its place is given.
struct Stand {
    const char *where;
    float x1, z1;
    float x2 = -1.0f, z2 = -1.0f;
};

} // namespace

TEST(DowsingScene, TheRailCameraShowsTheHorizonAndTheAvatarsOverThePlayArea)
{
    // clang-format off
    const Stand stands[] = {
        {"south-west corner", 0.0f, 0.0f}, {"south edge", 0.5f, 0.0f},
        {"south-east corner", 1.0f, 0.0f}, {"west edge", 0.0f, 0.5f},
        {"middle", 0.5f, 0.5f},             {"east edge", 1.0f, 0.5f},
        {"north-west corner", 0.0f, 1.0f}, {"north edge", 0.5f, 1.0f},
        {"north-east corner", 1.0f, 1.0f},
        {"south-west corner of the fence", -0.12f, -0.13f},
        {"north-east corner of the fence", 1.1f, 1.1f},
        {"two players apart on the south edge", 0.0f, 0.0f, 1.0f, 0.0f},
        {"two players, south and north", 0.5f, 0.0f, 0.5f, 1.0f},
        {"two players side by side on the south edge", 0.45f, 0.0f, 0.55f, 0.0f},
        {"two players at the fence, west and east", -0.12f, 0.5f, 1.1f, 0.5f},
        {"two players in the fence's south-west and north-east corners", -0.12f, -0.13f,
         1.1f, 1.1f},
        {"two players in the fence's south-east and north-west corners", 1.1f, -0.13f,
         -0.12f, 1.1f},
    };
    // clang-format on
    for (int32_t mode = 1; mode <= 2; mode++) {
        SCOPED_TRACE(mode == 1 ? "one player" : "two players");
        zotest::GameRun run(zotest::childOptions(ZO_TEST_GAMEDISC, 7, 2400, 0, mode));
        struct Seen {
            int32_t sky = -2, ground = -2;
            zo_vector2d avatar[2];
        };
        std::vector<Seen> seen;
        std::vector<const Stand *> asked;
        int32_t pressed = -100, playing = 0;
        size_t next = 0;
        run.onFrame = [&](int32_t frame) {
            MiniGameDowsingStick *g = dowsing();
            zotest::GameRun::setRemote(0, kLeafX, kLeafY, screenPresses(g, frame, pressed));
            if (!g || g->mState != MiniGameDowsingStick::eStatePlay)
                return;
            // every 6 frames: the frame of the last place is read, the avatars move to
            // the next one and the camera follows them in the frames between
            if (++playing % 6 != 0)
                return;
            const bool two = g->PlayerCount() == 2;
            if (playing > 6) {
                Seen s;
                s.sky = zotest::shownBluePermille(0.0f, 0.03f);
                s.ground = zotest::shownLitPermille(0.7f, 0.8f);
                const WGCamera *camera = g_pMiniGame ? g_pMiniGame->mCamera : nullptr;
                for (int32_t p = 0; p < (two ? 2 : 1); p++)
                    s.avatar[p] = WGUtils::Convert3DPositionToScreenPosition(
                        camera, g->mPlayers[p].character->GetPosition());
                seen.push_back(s);
            }
            while (next < std::size(stands) && (stands[next].x2 >= 0.0f) != two)
                next++;
            if (next == std::size(stands)) {
                run.quit();
                return;
            }
            const Stand &st = stands[next++];
            asked.push_back(&st);
            const float fx[2] = {st.x1, st.x2}, fz[2] = {st.z1, st.z2};
            for (int32_t p = 0; p < (two ? 2 : 1); p++) {
                const float x = g->mMinX + fx[p] * g->mExtentX;
                const float z = g->mMinZ + fz[p] * g->mExtentZ;
                zo_vector3d ground(x, 0.0f, z);
                ASSERT_TRUE(MiniGameDowsingStick::GroundAt(x, 0.0f, z, ground))
                    << "no lawn under " << st.where;
                g->mPlayers[p].character->mPosition = ground;
            }
        };
        run.run();
        ASSERT_FALSE(asked.empty()) << "the game reached its play";
        ASSERT_EQ(seen.size(), asked.size()) << "every place was looked at";
        for (size_t i = 0; i < seen.size(); i++) {
            SCOPED_TRACE(asked[i]->where);
            const Seen &s = seen[i];
            EXPECT_GT(s.sky, 800) << "no sky at the top of the view";
            EXPECT_GT(s.ground, 900) << "no lawn in the lower part of the view";
            for (int32_t p = 0; p < mode; p++) {
                // the avatar's feet stand inside the picture, above the row of the
                // stick icons and the spring counters (from 209 down)
                EXPECT_GT(s.avatar[p].x, 16.0f) << "player " << p + 1;
                EXPECT_LT(s.avatar[p].x, 240.0f) << "player " << p + 1;
                EXPECT_GT(s.avatar[p].y, 60.0f) << "player " << p + 1;
                EXPECT_LT(s.avatar[p].y, 200.0f) << "player " << p + 1;
            }
        }
    }
}
