// The dowsing stick's 3D garden as the frame shows it: the built level 0 played through
// the harness on the hardware path, the shown frame read back once the game plays; the
// rail camera seen with the avatars placed over the play area, and a tree seen whole and
// faded.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "engine/3d/scene/zo_obj3d.h"
#include "framework/wg_camera.h"
#include "framework/wg_minigame.h"
#include "framework/wg_utils.h"
#include "game/core/character.h"
#include "game/core/coregame.h"
#include "game/core/transparentobject.h"
#include "game/minigames/dowsingstick/minigamedowsingstick.h"
#include "game/minigames/dowsingstick/tests/dowsing_run.h"
#include "platform/sdk/sdk_host.h"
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
        MiniGameDowsingStick *g = playingDowsing(frame, pressed);
        if (!g)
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
            MiniGameDowsingStick *g = playingDowsing(frame, pressed);
            if (!g)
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

namespace
{

// The share of the shown frame's pixels in the rows from top to bottom (fractions of the
// height) whose red and green lie strictly between those of two colours, at least margin
// from either: what a see-through face of the first colour leaves over the second.
int32_t shownBetweenPermille(float top, float bottom, const int32_t a[3], const int32_t b[3],
                             int32_t margin)
{
    const uint8_t *p = nullptr;
    int32_t w = 0, h = 0, pitch = 0, black = 0;
    if (!sdk_video_shownframe(&p, &w, &h, &pitch, &black) || black)
        return -1;
    auto inside = [margin](int32_t v, int32_t x, int32_t y) {
        return v >= std::min(x, y) + margin && v <= std::max(x, y) - margin;
    };
    int64_t pixels = 0, taken = 0;
    for (int32_t y = int32_t(float(h) * top); y < int32_t(float(h) * bottom); y++)
        for (int32_t x = 0; x < w; x++, pixels++) {
            const int32_t v = p[y * pitch + 2 * x] | p[y * pitch + 2 * x + 1] << 8;
            taken += inside((v >> 11) << 3, a[0], b[0]) && inside(((v >> 5) & 63) << 2, a[1], b[1]);
        }
    return pixels ? int32_t(taken * 1000 / pixels) : -1;
}

} // namespace

// Level 0's first fir (needles 40, 100, 60 over the lawn's 90, 150, 70), which the game
// draws blended by the face alpha so that it can fade: beside the avatar it shows its
// needles' colour at full alpha; with the avatar just behind it, it fades to its lowest
// alpha and the lawn shows through its needles.
TEST(DowsingScene, ATreeShowsItsColoursAndFadesWhileItHidesTheAvatar)
{
    const int32_t needles[3] = {40, 100, 60}, lawn[3] = {90, 150, 70};
    struct Stand {
        const char *where;
        float x, z; // fractions of the play area, as above
        float alpha = -1.0f;
        int32_t needles = -2, between = -2;
    };
    Stand stands[] = {{"beside the fir", 0.3f, 0.15f}, {"behind the fir", 0.2f, 0.2f}};
    zotest::GameRun run(zotest::childOptions(ZO_TEST_GAMEDISC, 7, 900));
    int32_t playing = 0, pressed = -100;
    size_t next = 0;
    run.onFrame = [&](int32_t frame) {
        MiniGameDowsingStick *g = playingDowsing(frame, pressed);
        if (!g)
            return;
        // every 30 frames: the frame of the last stand is read (the camera has followed
        // the avatar and a fade of 20 steps is over), and the avatar moves to the next
        if (++playing % 30 != 0)
            return;
        if (next > 0) {
            Stand &s = stands[next - 1];
            for (const VisibilityOccludingEntity *e : g->mOccludingEntities)
                if (std::string(zo_obj3d_getname(e->mObject)) == "tree_sapin_1")
                    s.alpha = e->mAlpha;
            // the rows of the fir's needles, between the horizon and the avatar's head
            s.needles =
                zotest::shownColourPermille(0.25f, 0.6f, needles[0], needles[1], needles[2], 12);
            s.between = shownBetweenPermille(0.25f, 0.6f, needles, lawn, 12);
        }
        if (next == std::size(stands)) {
            run.quit();
            return;
        }
        const Stand &st = stands[next++];
        const float x = g->mMinX + st.x * g->mExtentX, z = g->mMinZ + st.z * g->mExtentZ;
        zo_vector3d ground(x, 0.0f, z);
        ASSERT_TRUE(MiniGameDowsingStick::GroundAt(x, 0.0f, z, ground)) << st.where;
        g->mPlayers[0].character->mPosition = ground;
    };
    run.run();
    ASSERT_EQ(next, std::size(stands)) << "the game reached its play";
    const Stand &beside = stands[0], &behind = stands[1];
    EXPECT_EQ(beside.alpha, float(VisibilityOccludingEntity::MaxAlpha));
    // the needles cover a good part of the rows: without an opaque picture mapped on
    // them they drew nothing and the lawn showed there
    EXPECT_GT(beside.needles, 100) << "the fir beside the avatar shows its needles";
    EXPECT_EQ(behind.alpha, float(VisibilityOccludingEntity::MinAlpha));
    EXPECT_LT(behind.needles, 10) << "the faded fir no longer shows its needles' colour";
    EXPECT_GT(behind.between, 100) << "the faded fir still tints the lawn behind it";
}
