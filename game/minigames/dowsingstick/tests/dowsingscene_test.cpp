// The dowsing stick's 3D garden as the frame shows it: the built levels played through
// the harness on the hardware path, the shown frame read back once the game plays; the
// rail camera seen with the avatars placed over the play area, and a tree of each kind
// seen whole and faded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <tuple>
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

// How tall the rail camera shows the avatars, from their feet and the tops of their heads
// projected through the game's camera (the avatars are 84 to 94 units tall): alone or
// side by side, an avatar stands 60 to 120 pixels tall (of the frame's 528) anywhere on
// the lawn, its feet in the lower third of the picture and above the HUD's row of icons,
// so that the ground ahead of it shows. Two players far apart are framed together from
// farther away, up to the camera's farthest distance, where each stays at least 10
// pixels tall, its feet inside the picture.
TEST(DowsingScene, TheRailCameraShowsTheAvatarsTallEnoughToPlay)
{
    const struct {
        const char *where;
        int32_t mode;
        float x1, z1, x2, z2;
        float least, most; // pixels tall
    } cases[] = {
        {"alone, south edge", 1, 0.5f, 0.0f, -1.0f, -1.0f, 60.0f, 120.0f},
        {"alone, middle", 1, 0.5f, 0.5f, -1.0f, -1.0f, 60.0f, 120.0f},
        {"alone, north-east corner", 1, 1.0f, 1.0f, -1.0f, -1.0f, 60.0f, 120.0f},
        {"two, side by side", 2, 0.45f, 0.0f, 0.55f, 0.0f, 60.0f, 120.0f},
        {"two, west and east at the fence", 2, -0.12f, 0.5f, 1.1f, 0.5f, 10.0f, 40.0f},
        {"two, opposite corners of the fence", 2, -0.12f, -0.13f, 1.1f, 1.1f, 10.0f, 40.0f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        zotest::GameRun run(zotest::childOptions(ZO_TEST_GAMEDISC, 7, 900, 0, c.mode));
        float tall[2] = {-1.0f, -1.0f}, feet[2] = {-1.0f, -1.0f};
        int32_t pressed = -100, playing = 0;
        run.onFrame = [&](int32_t frame) {
            MiniGameDowsingStick *g = playingDowsing(frame, pressed);
            if (!g)
                return;
            const int32_t players = g->PlayerCount();
            const float fx[2] = {c.x1, c.x2}, fz[2] = {c.z1, c.z2};
            if (++playing == 2)
                for (int32_t p = 0; p < players; p++) {
                    const float x = g->mMinX + fx[p] * g->mExtentX;
                    const float z = g->mMinZ + fz[p] * g->mExtentZ;
                    zo_vector3d ground(x, 0.0f, z);
                    ASSERT_TRUE(MiniGameDowsingStick::GroundAt(x, 0.0f, z, ground));
                    g->mPlayers[p].character->mPosition = ground;
                }
            // the camera has followed by now
            if (playing == 8) {
                const WGCamera *camera = g_pMiniGame ? g_pMiniGame->mCamera : nullptr;
                const float toPixels = 528.0f / 256.0f;
                for (int32_t p = 0; p < players; p++) {
                    Character *a = g->mPlayers[p].character;
                    const bool big = std::strstr(a->GetModelPath(), "Jardin") != nullptr;
                    const float height = big ? 94.0f : 84.0f;
                    const zo_vector3d at = a->GetPosition();
                    const zo_vector2d low = WGUtils::Convert3DPositionToScreenPosition(camera, at);
                    const zo_vector2d high = WGUtils::Convert3DPositionToScreenPosition(
                        camera, at + zo_vector3d(0.0f, -height, 0.0f));
                    tall[p] = (low.y - high.y) * toPixels;
                    feet[p] = low.y;
                }
                run.quit();
            }
        };
        run.run();
        for (int32_t p = 0; p < c.mode; p++) {
            SCOPED_TRACE("player " + std::to_string(p + 1));
            EXPECT_GE(tall[p], c.least);
            EXPECT_LE(tall[p], c.most);
            // above the stick icons and the spring counters (from 209 down); framed close,
            // in the lower third
            EXPECT_GT(feet[p], c.least >= 60.0f ? 256.0f * 2.0f / 3.0f : 16.0f);
            EXPECT_LT(feet[p], 205.0f);
        }
    }
}

namespace
{

// One pixel of the shown frame, 8 bits a channel.
struct Rgb {
    int32_t r, g, b;
};

// The shown frame's pixels in the square of half-side `reach` pixels around the point
// (x, y) of the screen in render units (0..256 across and down); empty when no frame is
// shown.
std::vector<Rgb> shownAround(const zo_vector2d &at, int32_t reach)
{
    const uint8_t *p = nullptr;
    int32_t w = 0, h = 0, pitch = 0, black = 0;
    std::vector<Rgb> pixels;
    if (!sdk_video_shownframe(&p, &w, &h, &pitch, &black) || black)
        return pixels;
    const int32_t cx = int32_t(at.x * float(w) / 256.0f), cy = int32_t(at.y * float(h) / 256.0f);
    for (int32_t y = std::max(cy - reach, 0); y <= std::min(cy + reach, h - 1); y++)
        for (int32_t x = std::max(cx - reach, 0); x <= std::min(cx + reach, w - 1); x++) {
            const int32_t v = p[y * pitch + 2 * x] | p[y * pitch + 2 * x + 1] << 8;
            pixels.push_back({(v >> 11) << 3, ((v >> 5) & 63) << 2, (v & 31) << 3});
        }
    return pixels;
}

// What a window of a tree part shows: the share (1/1000) of its pixels in the colour
// family of the part's picture, the spread of brightness (r + g + b) among those pixels
// (a plain tinted face has almost none; a drawn picture's light and dark strokes give
// some), and how far its pixels lie from the lawn's colour on average (the sum of the
// three channels' differences).
struct PartSeen {
    int32_t picture = -1, spread = -1, fromLawn = -1;
};

using Family = bool (*)(const Rgb &);

PartSeen seePart(const std::vector<Rgb> &pixels, Family family, const Rgb &lawn)
{
    PartSeen s;
    if (pixels.empty())
        return s;
    int32_t in = 0, dark = 1 << 30, light = -1, fromLawn = 0;
    for (const Rgb &c : pixels) {
        if (family(c)) {
            in++;
            dark = std::min(dark, c.r + c.g + c.b);
            light = std::max(light, c.r + c.g + c.b);
        }
        fromLawn += std::abs(c.r - lawn.r) + std::abs(c.g - lawn.g) + std::abs(c.b - lawn.b);
    }
    const int32_t n = int32_t(pixels.size());
    s.picture = in * 1000 / n;
    s.spread = in ? light - dark : 0;
    s.fromLawn = fromLawn / n;
    return s;
}

// The colour families of the pictures: bark brown (red over green over blue), fir
// needles a green darker than the lawn's, maple leaves red.
bool bark(const Rgb &c)
{
    return c.r > c.g && c.g > c.b && c.r - c.b >= 25;
}
bool needles(const Rgb &c)
{
    return c.g > c.r + 25 && c.g > c.b && c.g < 120;
}
bool maple(const Rgb &c)
{
    return c.r > c.g + 40 && c.r > c.b + 40;
}

} // namespace

// A tree of each kind, which the game draws blended by the face alpha so that it can
// fade: beside the avatar it shows its pictures at full alpha, the trunk's bark and the
// crown's needles or leaves where the trunk and the crown stand in the frame, each with
// the light and dark strokes of its picture rather than one flat tint; with the avatar
// just behind it, it fades to its lowest alpha, the pictures' colours give way to the
// lawn's, and yet the tree still tints the lawn seen through it.
TEST(DowsingScene, ATreeShowsItsTrunkAndCrownPicturesAndFadesWhileItHidesTheAvatar)
{
    const Rgb lawn = {90, 150, 70};
    struct Case {
        const char *tree;
        int32_t level;
        Family crown;
        // heights over the tree's place inside its trunk (under the crown) and its crown
        float trunkHeight, crownHeight;
        // where the avatar stands, from the tree's place: beside it, then behind it as
        // the rail camera sees it (further along z)
        float besideX, besideZ, behindX, behindZ;
    };
    const Case cases[] = {
        {"tree_sapin_1", 0, needles, 50.0f, 150.0f, 250.0f, -50.0f, 45.0f, 60.0f},
        {"tree_japan_2", 1, maple, 120.0f, 260.0f, 300.0f, -60.0f, 45.0f, 200.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tree);
        struct Seen {
            float alpha = -1.0f;
            PartSeen trunk, crown;
        } seen[2];
        zotest::GameRun run(zotest::childOptions(ZO_TEST_GAMEDISC, 7, 900, c.level));
        int32_t playing = 0, pressed = -100;
        size_t next = 0;
        run.onFrame = [&](int32_t frame) {
            MiniGameDowsingStick *g = playingDowsing(frame, pressed);
            if (!g)
                return;
            const VisibilityOccludingEntity *tree = nullptr;
            for (const VisibilityOccludingEntity *e : g->mOccludingEntities)
                if (std::string(zo_obj3d_getname(e->mObject)) == c.tree)
                    tree = e;
            ASSERT_NE(tree, nullptr);
            zo_vector3d at; // the middle of the tree's box
            zo_obj3d_getpos(tree->mObject, &at.x, &at.y, &at.z);
            // every 30 frames: the frame of the last stand is read (the camera has
            // followed the avatar and a fade of 20 steps is over), and the avatar moves
            // to the next stand
            if (++playing % 30 != 0)
                return;
            if (next > 0) {
                Seen &s = seen[next - 1];
                s.alpha = tree->mAlpha;
                const WGCamera *camera = g_pMiniGame ? g_pMiniGame->mCamera : nullptr;
                // over the tree's place on the lawn (at height 0; heights grow downwards):
                // the trunk, then the crown
                const zo_vector3d trunk(at.x, -c.trunkHeight, at.z);
                const zo_vector3d crown(at.x, -c.crownHeight, at.z);
                s.trunk = seePart(
                    shownAround(WGUtils::Convert3DPositionToScreenPosition(camera, trunk), 4), bark,
                    lawn);
                s.crown = seePart(
                    shownAround(WGUtils::Convert3DPositionToScreenPosition(camera, crown), 6),
                    c.crown, lawn);
            }
            if (next == std::size(seen)) {
                run.quit();
                return;
            }
            const bool beside = next++ == 0;
            const float x = at.x + (beside ? c.besideX : c.behindX);
            const float z = at.z + (beside ? c.besideZ : c.behindZ);
            zo_vector3d ground(x, 0.0f, z);
            ASSERT_TRUE(MiniGameDowsingStick::GroundAt(x, 0.0f, z, ground));
            g->mPlayers[0].character->mPosition = ground;
        };
        run.run();
        ASSERT_EQ(next, std::size(seen)) << "the game reached its play";
        const Seen &beside = seen[0], &behind = seen[1];
        EXPECT_EQ(beside.alpha, float(VisibilityOccludingEntity::MaxAlpha));
        EXPECT_GT(beside.trunk.picture, 700) << "the trunk shows its bark";
        EXPECT_GT(beside.crown.picture, 600) << "the crown shows its needles or leaves";
        EXPECT_GE(beside.trunk.spread, 60) << "the bark's furrows and ridges";
        EXPECT_GE(beside.crown.spread, 60) << "the crown's light and dark strokes";
        EXPECT_EQ(behind.alpha, float(VisibilityOccludingEntity::MinAlpha));
        EXPECT_LT(behind.trunk.picture, 100) << "the faded trunk lets the lawn through";
        for (const auto &[part, shown, faded] : {std::tuple("trunk", beside.trunk, behind.trunk),
                                                 std::tuple("crown", beside.crown, behind.crown)}) {
            SCOPED_TRACE(part);
            EXPECT_LT(faded.fromLawn * 2, shown.fromLawn) << "the faded part nears the lawn";
            EXPECT_GT(faded.fromLawn, 12) << "yet it still tints the lawn";
        }
    }
}
