// The throw fights' view with the disc's own gameplay files and fighters, a second into
// play: every fighter is drawn in one piece (legs, body and head touch in the pose the
// animation gives), the opponents stand 60 to 120 pixels tall, the players' own figures
// stay below the opponents, and the hit boxes agree with what is drawn: the pointer ray
// through the middle of an opponent's screen rectangle crosses that opponent's box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/3d/scene/zo_obj3d.h"
#include "engine/classes/zo_screen.h"
#include "framework/wg_camera.h"
#include "framework/wg_minigame.h"
#include "framework/wg_utils.h"
#include "game/core/character.h"
#include "game/minigames/throwfight/aientity.h"
#include "game/minigames/throwfight/throwfightvariants.h"
#include "platform/sdk/sdk_input.h"
#include "tests/support/zo_testgame.h"

namespace
{

// The drawn vertical extent (y grows downward) of a model object in the current pose:
// its animated position plus the lowest and highest of its points.
struct Span {
    bool found = false;
    float top = 0.0f, bottom = 0.0f;
};

Span span(WGEntity *e, const char *name)
{
    Span s;
    zo_tobj3d *o = e ? e->GetObjectFromModel(name) : nullptr;
    if (!o || zo_obj3d_getnbpoint(o) <= 0)
        return s;
    float px, py, pz;
    zo_obj3d_getpos(o, &px, &py, &pz);
    s.found = true;
    s.top = 1e9f;
    s.bottom = -1e9f;
    for (int32_t i = 0; i < zo_obj3d_getnbpoint(o); i++) {
        float x, y, z;
        zo_obj3d_getpointsrc3d(o, i, &x, &y, &z);
        s.top = std::min(s.top, py + y);
        s.bottom = std::max(s.bottom, py + y);
    }
    return s;
}

struct Figure {
    std::string model;
    Span legs, body, head;
    float screenTop = 0.0f, screenFeet = 0.0f; // screen units
};

Figure measure(MiniGameThrowFight *g, WGEntity *e, int i, bool player)
{
    Figure f;
    f.model = e->mModelName.getstrbuffer();
    f.legs = span(e, "Root");
    f.body = span(e, g->GetModelSpineName(i, player));
    f.head = span(e, g->GetModelHeadName(i, player));
    const zo_vector3d at = e->GetPosition();
    f.screenTop = WGUtils::Convert3DPositionToScreenPosition(
                      g_pMiniGame->mCamera, zo_vector3d(at.x, at.y + f.head.top, at.z))
                      .y;
    f.screenFeet = WGUtils::Convert3DPositionToScreenPosition(g_pMiniGame->mCamera, at).y;
    return f;
}

struct View {
    bool measured = false;
    std::vector<Figure> players, opponents;
    std::vector<bool> rayHits;
    std::vector<std::string> rectangles;
};

View look(int32_t id, int32_t gameplayMode)
{
    View v;
    zotest::GameRun run(zotest::childOptions(ZO_TEST_GAMEDISC, id, 600, 0, gameplayMode));
    int played = 0;
    run.onFrame = [&](int32_t frame) {
        auto *g = zotest::runningModeAs<MiniGameThrowFight>();
        // A on the instructions' "Play" now and then until the fight is on
        const bool press = frame % 40 >= 20 && frame % 40 < 22 && g &&
                           g->mGameState != MiniGameThrowFight::eStatePlay;
        zotest::GameRun::setRemote(0, 203.5f, 225.0f, press ? uint32_t(SDK_REMOTE_A) : 0u);
        if (!g || g->mGameState != MiniGameThrowFight::eStatePlay || ++played < 60)
            return;
        for (int i = 0; i < g->PlayerCount(); i++)
            if (g->Player(i).mCharacter)
                v.players.push_back(measure(g, g->Player(i).mCharacter, i, true));
        for (int j = 0; j < g->mOpponentCount; j++) {
            AIEntity *o = g->mOpponents[j];
            if (!o)
                continue;
            v.opponents.push_back(measure(g, o, j, false));
            const zo_vector2d middle((o->mTopLeft.x + o->mBottomRight.x) / 2.0f,
                                     (o->mTopLeft.y + o->mBottomRight.y) / 2.0f);
            const zo_vector3d ray = WGUtils::CursorToWorldRayDirection(middle);
            v.rayHits.push_back(WGUtils::IntersectBox(g_pMiniGame->mCamera->mPosition, ray,
                                                      o->mBoxMax, o->mBoxMin));
            v.rectangles.push_back(
                std::to_string(o->mTopLeft.x) + "," + std::to_string(o->mTopLeft.y) + " .. " +
                std::to_string(o->mBottomRight.x) + "," + std::to_string(o->mBottomRight.y));
        }
        v.measured = true;
        run.quit();
    };
    run.run();
    return v;
}

void expectInOnePiece(const Figure &f)
{
    SCOPED_TRACE(f.model);
    ASSERT_TRUE(f.legs.found && f.body.found && f.head.found);
    // the body stands on the legs and the head sits on the body
    EXPECT_NEAR(f.body.bottom, f.legs.top, 0.5f);
    EXPECT_NEAR(f.head.bottom, f.body.top, 0.5f);
    EXPECT_LT(f.head.top, f.head.bottom);
}

struct ViewCase {
    const char *name;
    int32_t id;
    int32_t gameplayMode;
};

class ThrowFightView : public testing::TestWithParam<ViewCase>
{
};

} // namespace

TEST_P(ThrowFightView, FightersAreWholeSizedForTheScreenAndHitWhereDrawn)
{
    const View v = look(GetParam().id, GetParam().gameplayMode);
    ASSERT_TRUE(v.measured) << "the fight reached its play";
    ASSERT_EQ(v.players.size(), size_t(GetParam().gameplayMode));
    ASSERT_EQ(v.opponents.size(), 3u);
    const float pixels = float(zo_screen::getsizey()) / 256.0f;
    float highestOpponentFeet = 0.0f;
    for (size_t j = 0; j < v.opponents.size(); j++) {
        const Figure &o = v.opponents[j];
        SCOPED_TRACE("opponent " + std::to_string(j) + " " + v.rectangles[j]);
        expectInOnePiece(o);
        const float tall = (o.screenFeet - o.screenTop) * pixels;
        EXPECT_GE(tall, 60.0f);
        EXPECT_LE(tall, 120.0f);
        EXPECT_GT(o.screenTop, 0.0f) << "the head is on the screen";
        highestOpponentFeet = std::max(highestOpponentFeet, o.screenFeet);
        EXPECT_TRUE(v.rayHits[j]) << "the pointer on the rectangle aims at the box";
    }
    for (const Figure &p : v.players) {
        expectInOnePiece(p);
        EXPECT_GT(p.screenTop, highestOpponentFeet) << p.model << ": below the opponents";
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Disc, ThrowFightView, testing::Values(
    ViewCase{"Snowball", 6, 1},
    ViewCase{"WaterBomb", 5, 1},
    ViewCase{"SnowballTwoPlayers", 6, 2}),
    [](const testing::TestParamInfo<ViewCase> &info) { return std::string(info.param.name); });
// clang-format on
