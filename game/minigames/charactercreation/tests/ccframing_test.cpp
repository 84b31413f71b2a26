// Snowman making and scarecrow crafting framed by the built disc's level files and
// scenes: the play view shows the figures large with every ground item in the frame and
// pickable where it is drawn; the example's panel holds the whole figure with its
// tallest hat, with no ground drawn over it; and the figures' idle animation keeps every
// part where the items placed on the anchors expect it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/3d/scene/zo_obj3d.h"
#include "framework/wg_camera.h"
#include "framework/wg_cursor.h"
#include "framework/wg_minigame.h"
#include "framework/wg_utils.h"
#include "game/core/entity.h"
#include "game/core/objectentity.h"
#include "game/minigames/charactercreation/charactercreationdatas.h"
#include "game/minigames/charactercreation/charactercreationgames.h"
#include "platform/sdk/sdk.h"
#include "platform/sdk/sdk_host.h"
#include "platform/sdk/sdk_input.h"
#include "tests/support/zo_testgame.h"

namespace
{

struct ViewCase {
    int32_t id;
    int32_t gameplayMode;
    const char *name;
};

const ViewCase kCases[] = {{4, 1, "snowman making"},
                           {4, 2, "snowman making, two"},
                           {9, 1, "scarecrow crafting"},
                           {9, 2, "scarecrow crafting, two"}};

zo_vector2d project(const zo_vector3d &p)
{
    return WGUtils::Convert3DPositionToScreenPosition(g_pMiniGame ? g_pMiniGame->mCamera : nullptr,
                                                      p);
}

// Screen units (256 across and down) to pixels of the shown frame.
struct Pixels {
    int32_t w = 0, h = 0;
    float x(float units) const { return units * float(w) / 256.0f; }
    float y(float units) const { return units * float(h) / 256.0f; }
};

Pixels shownSize()
{
    const uint8_t *p = nullptr;
    int32_t w = 0, h = 0, pitch = 0, black = 0;
    sdk_video_shownframe(&p, &w, &h, &pitch, &black);
    return {w, h};
}

// Runs the game up to the play view: A on the instructions' right leaf, then the pointer
// rests over the sky.
void playRemote(MiniGameCharacterCreation *g, int32_t frame, int32_t players)
{
    const bool screen = !g || g->mGameState == MiniGame::eStateScreen;
    const bool press = g && screen && frame % 40 >= 20 && frame % 40 < 22;
    for (int r = 0; r < players; r++)
        zotest::GameRun::setRemote(r, screen ? 203.5f : 250.0f, screen ? 225.0f : 20.0f,
                                   press ? uint32_t(SDK_REMOTE_A) : 0u);
}

} // namespace

TEST(CharacterCreationFraming, ThePlayViewShowsLargeFiguresAndEveryItemInTheFrame)
{
    for (const ViewCase &c : kCases) {
        SCOPED_TRACE(c.name);
        zotest::GameRun run(zotest::childOptions(ZO_TEST_GAMEDISC, c.id, 1300, 0, c.gameplayMode));
        int32_t playFor = 0, figures = 0, zones = 0;
        std::string report;
        run.onFrame = [&](int32_t frame) {
            auto *g = zotest::runningModeAs<MiniGameCharacterCreation>();
            playRemote(g, frame, c.gameplayMode);
            if (!g || g->mGameState != MiniGame::eStatePlay || ++playFor < 30)
                return;
            const Pixels px = shownSize();
            // each figure from its feet to its highest anchor (the top of the head, the
            // hat's place)
            for (int p = 0; p < c.gameplayMode; p++) {
                float top = 0.0f;
                for (const zo_vector3d &a : g->mData->GetAnchorPositionList())
                    top = std::min(top, a.y);
                const zo_vector3d b = g->mBuildPositions[p];
                const float tall = px.y(project(b).y - project(zo_vector3d(b.x, b.y + top, b.z)).y);
                figures++;
                if (tall < 200.0f || tall > 300.0f)
                    report += " figure" + std::to_string(p) + ":" + std::to_string(int(tall));
            }
            // every item lying on the ground or the bench, as its model is drawn
            for (const PickingZone &z : g->mPickingZones) {
                zo_tobj3d *o = g->mScene->GetObjectFromModel(z.modelName.getstrbuffer());
                ASSERT_NE(o, nullptr);
                float sx, sy, sz, x, y, zz;
                zo_obj3d_getsize(o, &sx, &sy, &sz);
                zo_obj3d_getpos(o, &x, &y, &zz);
                const zo_vector2d lo = project(zo_vector3d(x - sx, y - sy, zz));
                const zo_vector2d hi = project(zo_vector3d(x + sx, y + sy, zz));
                const float across = px.x(hi.x - lo.x);
                zones++;
                const std::string name = z.modelName.getstrbuffer();
                if (lo.x < 0.0f || lo.y < 0.0f || hi.x > 256.0f || hi.y > 256.0f)
                    report += " " + name + " out of the frame";
                if (across < 25.0f || across > 120.0f)
                    report += " " + name + ":" + std::to_string(int(across)) + "px";
                // the snowman's small face parts and buttons: 25 to 50 pixels
                const bool small = name.rfind("eyes", 0) == 0 || name.rfind("mouth", 0) == 0 ||
                                   name.rfind("button", 0) == 0;
                if (small && across > 50.0f)
                    report += " " + name + ":" + std::to_string(int(across)) + "px";
            }
            run.quit();
        };
        run.run();
        ASSERT_EQ(figures, c.gameplayMode) << "the play view came up";
        EXPECT_GT(zones, 0);
        EXPECT_EQ(report, "") << "figures outside 200 to 300 pixels tall, items outside the "
                                 "frame or outside 25 to 50 (small) or 120 pixels across";
    }
}

// The pointer held at the drawn centre of each item lying on the ground or the bench
// grabs that item, and let go over the sky puts it back.
TEST(CharacterCreationFraming, APickAtAnItemsDrawnCentreTakesThatItem)
{
    for (const ViewCase &c : {kCases[0], kCases[2]}) {
        SCOPED_TRACE(c.name);
        zotest::GameRun run(zotest::childOptions(ZO_TEST_GAMEDISC, c.id, 2000, 0, 1));
        int32_t playFor = 0, zone = 0, at = 9, tried = 0;
        std::string wrong;
        const ObjectEntity *grabbed = nullptr;
        zo_vector2d target(250.0f, 20.0f);
        uint32_t held = 0;
        run.onFrame = [&](int32_t frame) {
            auto *g = zotest::runningModeAs<MiniGameCharacterCreation>();
            if (!g || g->mGameState != MiniGame::eStatePlay) {
                playRemote(g, frame, 1);
                return;
            }
            zotest::GameRun::setRemote(0, target.x, target.y, held);
            if (++playFor < 10)
                return;
            if (zone >= int(g->mPickingZones.size())) {
                run.quit();
                return;
            }
            const PickingZone &z = g->mPickingZones[size_t(zone)];
            const int32_t step = playFor - at;
            if (step > 14 && step < 26 && !grabbed)
                grabbed = g->mCarried[0];
            if (step == 1) {
                zo_tobj3d *o = g->mScene->GetObjectFromModel(z.modelName.getstrbuffer());
                float x, y, zz;
                zo_obj3d_getpos(o, &x, &y, &zz);
                target = project(zo_vector3d(x, y, zz));
            } else if (step == 14) {
                held = SDK_REMOTE_A;
            } else if (step == 26) {
                tried++;
                const ObjectEntity *carried = grabbed;
                grabbed = nullptr;
                if (!carried ||
                    std::string(carried->mCategory.getstrbuffer()) != z.modelName.getstrbuffer())
                    wrong += std::string(" ") + z.modelName.getstrbuffer() + "->" +
                             (carried ? carried->mCategory.getstrbuffer() : "nothing");
                target = zo_vector2d(250.0f, 20.0f); // over the sky
            } else if (step == 28) {
                held = 0;
            } else if (step == 40) {
                zone++;
                at = playFor;
            }
        };
        run.run();
        EXPECT_GT(tried, 3) << "items tried";
        EXPECT_EQ(tried, zone) << "every item tried before the run ended";
        EXPECT_EQ(wrong, "") << "picks at an item's drawn centre that took another or none";
    }
}

// The example shown on its panel: the feet and the top of the tallest hat on either hat
// anchor project inside the panel.
TEST(CharacterCreationFraming, TheExamplePanelHoldsTheWholeFigureWithItsTallestHat)
{
    struct PanelCase {
        int32_t id;
        const char *name;
        float hat; // the tallest hat's height over its anchor
    } cases[] = {{4, "snowman making", 52.0f}, {9, "scarecrow crafting", 50.0f}};
    for (const PanelCase &c : cases) {
        SCOPED_TRACE(c.name);
        zotest::GameRun run(zotest::childOptions(ZO_TEST_GAMEDISC, c.id, 900, 0, 1));
        int32_t shownFor = 0;
        std::string outside;
        run.onFrame = [&](int32_t frame) {
            auto *g = zotest::runningModeAs<MiniGameCharacterCreation>();
            playRemote(g, frame, 1);
            if (!g || g->mStep != MiniGameCharacterCreation::eStepExample ||
                g->GetExample().GetState() != Example::eShown || ++shownFor < 5)
                return;
            const Example &e = g->GetExample();
            const zo_vector2d centre = e.mCentre;
            const float hw = e.mBackground.GetHalfWidth(), hh = e.mBackground.GetHalfHeight();
            ASSERT_GT(hh, 0.0f) << "the panel has its picture";
            auto inside = [&](const zo_vector2d &s) {
                return s.x > centre.x - hw && s.x < centre.x + hw && s.y > centre.y - hh &&
                       s.y < centre.y + hh;
            };
            const zo_vector3d f = e.mFigure->mPosition;
            if (!inside(project(f)))
                outside += " feet";
            const std::vector<WEString> names = g->mData->GetAnchorNameList();
            const std::vector<zo_vector3d> places = g->mData->GetAnchorPositionList();
            for (size_t i = 0; i < names.size(); i++) {
                const std::string n = names[i].getstrbuffer();
                if (n.find("hat") == std::string::npos)
                    continue;
                const zo_vector3d top(f.x + places[i].x, f.y + places[i].y - c.hat,
                                      f.z + places[i].z);
                if (!inside(project(top)))
                    outside += " hat on " + n;
            }
            run.quit();
        };
        run.run();
        ASSERT_GE(shownFor, 5) << "the example came up";
        EXPECT_EQ(outside, "") << "points of the figure outside its panel";
    }
}

// Items placed on a figure stay where the game put them, at the anchors' rest places:
// over the idle animation every part of the figure and every anchor keeps its place, so
// the items keep sitting on the parts under them.
TEST(CharacterCreationFraming, TheIdleFigureKeepsItsPartsUnderThePlacedItems)
{
    for (const ViewCase &c : {kCases[0], kCases[2]}) {
        SCOPED_TRACE(c.name);
        zotest::GameRun run(zotest::childOptions(ZO_TEST_GAMEDISC, c.id, 1400, 0, 1));
        int32_t playFor = 0, looked = 0;
        float moved = 0.0f;
        std::vector<zo_vector3d> first;
        run.onFrame = [&](int32_t frame) {
            auto *g = zotest::runningModeAs<MiniGameCharacterCreation>();
            playRemote(g, frame, 1);
            if (!g || g->mGameState != MiniGame::eStatePlay || ++playFor < 5)
                return;
            // the figure's parts and its anchors
            std::vector<std::string> names = {"body", "head", "bar"};
            for (const WEString &n : g->mData->GetAnchorNameList())
                names.push_back(n.getstrbuffer());
            std::vector<zo_vector3d> now;
            for (const std::string &n : names)
                if (zo_tobj3d *o = g->mFigures[0]->GetObjectFromModel(n.c_str())) {
                    zo_vector3d v;
                    zo_obj3d_getabspos(o, &v.x, &v.y, &v.z);
                    now.push_back(v);
                }
            if (first.empty())
                first = now;
            ASSERT_EQ(now.size(), first.size());
            for (size_t i = 0; i < now.size(); i++)
                moved =
                    std::max({moved, std::fabs(now[i].x - first[i].x),
                              std::fabs(now[i].y - first[i].y), std::fabs(now[i].z - first[i].z)});
            if (++looked == 90)
                run.quit();
        };
        run.run();
        ASSERT_EQ(looked, 90) << "the play view came up";
        EXPECT_LT(moved, 0.25f) << "largest move of a part of the idle figure";
    }
}
