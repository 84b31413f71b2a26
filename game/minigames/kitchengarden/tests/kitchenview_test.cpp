// The kitchen garden's fixed camera with the disc's own settings and world: in play,
// every cell of the patch (where the vegetables grow) and both crates (where the bags
// are emptied) stand inside the view, below the HUD's top row, and each vegetable shows
// well on any cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/base/zo_base.h"
#include "engine/classes/zo_base.h"
#include "framework/wg_minigame.h"
#include "framework/wg_utils.h"
#include "game/core/entity.h"
#include "game/minigames/kitchengarden/minigamekitchendizoze.h"
#include "platform/sdk/sdk_input.h"
#include "tests/support/zo_testgame.h"

namespace
{

// A on the instructions' right leaf now and then answers them and starts play; answers
// the game from its tenth frame of play on (played counts them), else null.
MiniGameKitchenDizoze *tenthPlayFrame(int32_t frame, int32_t &played)
{
    auto *g = zotest::runningModeAs<MiniGameKitchenDizoze>();
    const bool press = frame % 40 >= 20 && frame % 40 < 22 && g &&
                       g->mGameState == MiniGameKitchenDizoze::eStateScreen;
    zotest::GameRun::setRemote(0, 203.5f, 225.0f, press ? uint32_t(SDK_REMOTE_A) : 0u);
    if (!g || g->mGameState != MiniGameKitchenDizoze::eStatePlay || ++played < 10)
        return nullptr;
    return g;
}

} // namespace

TEST(KitchenGardenView, EveryCellAndBothCratesAreInView)
{
    zotest::GameRun run(zotest::childOptions(ZO_TEST_GAMEDISC, 8, 900));
    zo_vector2d cells[KitchenPatch::kCellCount], crates[2];
    int32_t played = 0;
    run.onFrame = [&](int32_t frame) {
        MiniGameKitchenDizoze *g = tenthPlayFrame(frame, played);
        if (!g)
            return;
        const WGCamera *camera = g_pMiniGame->mCamera;
        for (int i = 0; i < KitchenPatch::kCellCount; i++)
            cells[i] = WGUtils::Convert3DPositionToScreenPosition(
                camera, g->mField.GetPatch().GetCell(i).position);
        for (int p = 0; p < 2; p++)
            crates[p] = WGUtils::Convert3DPositionToScreenPosition(camera, g->mCrates[p]);
        run.quit();
    };
    run.run();
    ASSERT_EQ(played, 10) << "the game reached its play";
    // the HUD's score panel and timer take the top rows
    const float top = 48.0f, bottom = 256.0f, left = 0.0f, right = 256.0f;
    auto inView = [&](const zo_vector2d &s, const std::string &what) {
        EXPECT_TRUE(s.x > left && s.x < right && s.y > top && s.y < bottom)
            << what << " at (" << s.x << ", " << s.y << ")";
    };
    for (int i = 0; i < KitchenPatch::kCellCount; i++)
        inView(cells[i], "cell " + std::to_string(i));
    for (int p = 0; p < 2; p++)
        inView(crates[p], "crate of player " + std::to_string(p + 1));
}

// The disc's vegetables as the fixed camera shows them in play: each kind, standing (the
// first key of its standing animation) on any cell of the patch, fits its cell and shows
// at least 16 pixels of a 640-pixel-wide frame (6.4 screen units) on its longer side, even
// on the cells furthest from the camera.
TEST(KitchenGardenView, EveryVegetableShowsWellOnEveryCell)
{
    zotest::GameRun run(zotest::childOptions(ZO_TEST_GAMEDISC, 8, 900));
    const char *const names[KitchenPatch::eTypeCount] = {"cabbage", "radish", "carrot"};
    float smallest[KitchenPatch::eTypeCount], widest[KitchenPatch::eTypeCount];
    for (int t = 0; t < KitchenPatch::eTypeCount; t++)
        smallest[t] = 1e9f, widest[t] = -1.0f;
    int32_t played = 0;
    run.onFrame = [&](int32_t frame) {
        MiniGameKitchenDizoze *g = tenthPlayFrame(frame, played);
        if (!g)
            return;
        const WGCamera *camera = g_pMiniGame->mCamera;
        zo_tworld3d *world = zo_base_getworld3d(g_pMiniGame->mBase->getbaseclass());
        for (int t = 0; t < KitchenPatch::eTypeCount; t++) {
            const std::vector<KitchenField::Vegetable *> &pool = g->mField.GetPool(t);
            if (pool.empty() || !pool[0]->entity || !pool[0]->entity->GetModel())
                continue;
            zo_tskin *skin = zo_model_getskin(pool[0]->entity->GetModel());
            zo_tscn3d *scene = zo_skin_getscn3d(skin, 0);
            const int32_t idle = zo_skin_getnamedanim(skin, "vegetable_idle");
            const uint32_t speed = zo_scn3d_getquaternspeed(scene);
            if (idle < 0 || speed == 0)
                continue;
            const auto counter =
                (int32_t)((uint32_t)zo_skin_getanimstart(skin, idle) * 65536u / speed);
            for (int i = 0; i < KitchenPatch::kCellCount; i++) {
                const zo_vector3d at = g->mField.GetPatch().GetCell(i).position;
                zo_skin_process(skin, world, 0, 0, 0, 0, nullptr, nullptr, at.x, at.y, at.z, 1.0f,
                                0, -1, counter, 0, 0);
                float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f}, xlo = 1e9f, xhi = -1e9f,
                      zlo = 1e9f, zhi = -1e9f;
                for (int32_t o = 0; o < scene->nbobj3d; o++) {
                    const zo_tobj3d &obj = scene->obj3d[o];
                    for (int32_t p = 0; obj.pointdst && p < obj.nbpoint && p < obj.nbwork; p++) {
                        const float *w = &obj.pointdst[p * 3];
                        const zo_vector2d s = WGUtils::Convert3DPositionToScreenPosition(
                            camera, zo_vector3d(w[0], w[1], w[2]));
                        lo[0] = std::min(lo[0], s.x), hi[0] = std::max(hi[0], s.x);
                        lo[1] = std::min(lo[1], s.y), hi[1] = std::max(hi[1], s.y);
                        xlo = std::min(xlo, w[0]), xhi = std::max(xhi, w[0]);
                        zlo = std::min(zlo, w[2]), zhi = std::max(zhi, w[2]);
                    }
                }
                smallest[t] = std::min(smallest[t], std::max(hi[0] - lo[0], hi[1] - lo[1]));
                widest[t] = std::max(widest[t], std::max(xhi - xlo, zhi - zlo));
            }
        }
        run.quit();
    };
    run.run();
    ASSERT_EQ(played, 10) << "the game reached its play";
    for (int t = 0; t < KitchenPatch::eTypeCount; t++) {
        SCOPED_TRACE(names[t]);
        ASSERT_GT(widest[t], 0.0f) << "the vegetable was posed";
        EXPECT_LT(widest[t], 115.0f) << "wider than its cell";
        EXPECT_GE(smallest[t], 6.4f) << "small on the screen";
    }
}
