// The throw fights as they are drawn from the disc's own files, a second into play: each
// player's own figure (every point of its model in the pose of the moment, at its own
// size and at its frenzy size) stays clear of the player's frenzy gauge on the screen,
// and the snowball fight's snow walls show against the snow ground in the shown frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "framework/we_picture.h"
#include "framework/wg_camera.h"
#include "framework/wg_minigame.h"
#include "framework/wg_utils.h"
#include "game/core/character.h"
#include "game/core/entity.h"
#include "game/minigames/throwfight/minigamethrowfight.h"
#include "platform/sdk/sdk_host.h"
#include "platform/sdk/sdk_input.h"
#include "tests/support/zo_testgame.h"

namespace
{

// A screen rectangle in screen units (256 across and down).
struct Rect {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    void add(zo_vector2d p)
    {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    bool empty() const { return x1 < x0; }
    bool overlaps(const Rect &o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    std::string text() const
    {
        return std::to_string(x0) + "," + std::to_string(y0) + " .. " + std::to_string(x1) + "," +
               std::to_string(y1);
    }
};

// Where the points of the figure's model objects come on the screen, the figure grown by
// scale about its feet: each object's animated position and its points, turned by the
// figure's heading and placed at the figure's position.
Rect figureOnScreen(WGEntity *e, const char *const *objects, int count, float scale)
{
    Rect r;
    const zo_vector3d at = e->GetPosition();
    const float yaw = zo_eng3d_angtodeg(e->mAngles[1]) * float(M_PI) / 180.0f;
    const float c = std::cos(yaw), s = std::sin(yaw);
    for (int k = 0; k < count; k++) {
        zo_tobj3d *o = e->GetObjectFromModel(objects[k]);
        if (!o)
            continue;
        float px, py, pz;
        zo_obj3d_getpos(o, &px, &py, &pz);
        for (int32_t i = 0; i < zo_obj3d_getnbpoint(o); i++) {
            float x, y, z;
            zo_obj3d_getpointsrc3d(o, i, &x, &y, &z);
            x = (x + px) * scale;
            y = (y + py) * scale;
            z = (z + pz) * scale;
            const zo_vector3d w(at.x + x * c + z * s, at.y + y, at.z - x * s + z * c);
            r.add(WGUtils::Convert3DPositionToScreenPosition(g_pMiniGame->mCamera, w));
        }
    }
    return r;
}

// The frenzy gauge of a player: the pictures drawn for it, together.
Rect gaugeOnScreen(MiniGameThrowFight *g, int i)
{
    Rect r;
    for (WEPicture *p : {g->mNormalPanel[i], g->mNormalFill[i], g->mFrenzyPanel[i],
                         g->mFrenzyFill[i], g->mAmmoPicture[i], g->mBackPicture[i]}) {
        if (!p || p->GetWidth() <= 0.0f)
            continue;
        const zo_vector2d at = p->GetPosition();
        r.add(at);
        r.add(zo_vector2d(at.x + p->GetWidth(), at.y + 2.0f * p->GetHalfHeight() * p->GetScale()));
    }
    return r;
}

struct Rgb {
    int32_t r = 0, g = 0, b = 0;
};

// The pixel of the shown frame (RGB565) at a screen-unit point.
bool shownAt(zo_vector2d p, Rgb &out)
{
    const uint8_t *pixels = nullptr;
    int32_t w = 0, h = 0, pitch = 0, black = 0;
    if (!sdk_video_shownframe(&pixels, &w, &h, &pitch, &black) || black)
        return false;
    const int32_t x = int32_t(p.x * float(w) / 256.0f), y = int32_t(p.y * float(h) / 256.0f);
    if (x < 0 || y < 0 || x >= w || y >= h)
        return false;
    const int32_t v = pixels[y * pitch + 2 * x] | pixels[y * pitch + 2 * x + 1] << 8;
    out = {(v >> 11) << 3, ((v >> 5) & 63) << 2, (v & 31) << 3};
    return true;
}

int32_t apart(Rgb a, Rgb b)
{
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

struct Figure {
    std::string model;
    Rect own, frenzy, gauge;
};

struct Look {
    bool measured = false;
    std::vector<Figure> players;
    std::vector<Rgb> walls; // the middle of each opponent's snow wall, as shown
    std::vector<bool> wallsShown;
    Rgb ground;
    bool groundShown = false;
};

Look look(int32_t id, int32_t gameplayMode)
{
    Look v;
    zotest::GameRun run(zotest::childOptions(ZO_TEST_GAMEDISC, id, 600, 0, gameplayMode));
    int played = 0;
    run.onFrame = [&](int32_t frame) {
        auto *g = zotest::runningModeAs<MiniGameThrowFight>();
        const bool press = frame % 40 >= 20 && frame % 40 < 22 && g &&
                           g->mGameState != MiniGameThrowFight::eStatePlay;
        zotest::GameRun::setRemote(0, 203.5f, 225.0f, press ? uint32_t(SDK_REMOTE_A) : 0u);
        if (!g || g->mGameState != MiniGameThrowFight::eStatePlay || ++played < 60)
            return;
        for (int i = 0; i < g->PlayerCount(); i++) {
            Character *c = g->Player(i).mCharacter;
            if (!c)
                continue;
            const char *model = c->mModelName.getstrbuffer();
            const char *objects[] = {"Root", MiniGameThrowFight::GetSpineName(model),
                                     MiniGameThrowFight::GetHeadName(model),
                                     MiniGameThrowFight::GetPlayerDummyName(model)};
            Figure f;
            f.model = model;
            f.own = figureOnScreen(c, objects, 4, 1.0f);
            f.frenzy = figureOnScreen(c, objects, 4, g->mFrenzyCharacterScale);
            f.gauge = gaugeOnScreen(g, i);
            v.players.push_back(f);
        }
        // the middle of each opponent's wall, half way up what shows above the ground
        // (the walls are sunk by 20), on its front; the ground half way between the first
        // two walls
        for (int j = 0; j < g->mOpponentCount; j++) {
            Entity *wall = g->mOpponentShelters[j];
            if (!wall)
                continue;
            const zo_vector3d at = wall->GetPosition();
            Rgb c;
            v.wallsShown.push_back(shownAt(
                WGUtils::Convert3DPositionToScreenPosition(
                    g_pMiniGame->mCamera, zo_vector3d(at.x, (at.y - 60.0f) / 2.0f, at.z - 21.0f)),
                c));
            v.walls.push_back(c);
        }
        if (g->mOpponentCount >= 2 && g->mOpponentShelters[0] && g->mOpponentShelters[1]) {
            const zo_vector3d a = g->mOpponentShelters[0]->GetPosition();
            const zo_vector3d b = g->mOpponentShelters[1]->GetPosition();
            v.groundShown = shownAt(
                WGUtils::Convert3DPositionToScreenPosition(
                    g_pMiniGame->mCamera, zo_vector3d((a.x + b.x) / 2.0f, 0.0f, a.z - 21.0f)),
                v.ground);
        }
        v.measured = true;
        run.quit();
    };
    run.run();
    return v;
}

struct LookCase {
    const char *name;
    int32_t id;
    int32_t gameplayMode;
};

class ThrowFightLook : public testing::TestWithParam<LookCase>
{
};

} // namespace

TEST_P(ThrowFightLook, OwnFiguresStayClearOfTheirFrenzyGauges)
{
    const Look v = look(GetParam().id, GetParam().gameplayMode);
    ASSERT_TRUE(v.measured) << "the fight reached its play";
    ASSERT_EQ(v.players.size(), size_t(GetParam().gameplayMode));
    for (const Figure &f : v.players) {
        SCOPED_TRACE(f.model + " gauge " + f.gauge.text());
        ASSERT_FALSE(f.gauge.empty()) << "the gauge is placed";
        ASSERT_FALSE(f.own.empty()) << "the figure has points";
        // the figure is a real part of the picture, not a speck
        EXPECT_GT(f.own.y1 - f.own.y0, 30.0f) << f.own.text();
        EXPECT_FALSE(f.own.overlaps(f.gauge)) << "figure " << f.own.text();
        EXPECT_FALSE(f.frenzy.overlaps(f.gauge)) << "frenzy figure " << f.frenzy.text();
    }
}

TEST(ThrowFightLookWalls, SnowWallsShowAgainstTheSnowGround)
{
    const Look v = look(6, 1);
    ASSERT_TRUE(v.measured) << "the fight reached its play";
    ASSERT_TRUE(v.groundShown);
    ASSERT_EQ(v.walls.size(), 3u);
    for (size_t j = 0; j < v.walls.size(); j++) {
        SCOPED_TRACE("wall " + std::to_string(j));
        ASSERT_TRUE(v.wallsShown[j]);
        const Rgb w = v.walls[j], g = v.ground;
        EXPECT_GE(apart(w, g), 60) << "wall " << w.r << "," << w.g << "," << w.b << " ground "
                                   << g.r << "," << g.g << "," << g.b;
        // blue-grey snow in shade: darker than the ground, blue above red
        EXPECT_LT(w.r + w.g + w.b, g.r + g.g + g.b);
        EXPECT_GT(w.b, w.r);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Disc, ThrowFightLook, testing::Values(
    LookCase{"Snowball", 6, 1},
    LookCase{"WaterBomb", 5, 1},
    LookCase{"SnowballTwoPlayers", 6, 2},
    LookCase{"WaterBombTwoPlayers", 5, 2}),
    [](const testing::TestParamInfo<LookCase> &info) { return std::string(info.param.name); });
// clang-format on
