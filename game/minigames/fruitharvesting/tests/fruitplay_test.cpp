// Fruit harvesting played headless through the harness, level 0: spawn points right
// above the baskets where the characters start, regular fruits only, so every fruit
// falls into a basket while the players stand still. Each run plays the instructions,
// the countdown, 20 s of play, the end prompt and the score screen with the remotes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/classes/zo_base.h"
#include "framework/wg_camera.h"
#include "framework/wg_minigame.h"
#include "framework/wg_utils.h"
#include "game/core/coregame.h"
#include "game/core/entity.h"
#include "game/core/tests/scene_probe.h"
#include "game/minigames/fruitharvesting/minigamefruitharvesting.h"
#include "game/minigames/fruitharvesting/tests/fruit_play.h"
#include "platform/sdk/sdk_input.h"
#include "tests/support/zo_testgame.h"

namespace
{
using namespace fruittest;

int hits(const zotest::GameReport &r)
{
    return int(std::count(r.sounds.begin(), r.sounds.end(), std::string("S_MG_FR_HIT")));
}

TEST(FruitHarvestingPlay, SoloLevel0CatchesEveryFruitAndRecordsBronze)
{
    zotest::GameReport reports[2];
    for (zotest::GameReport &r : reports) {
        zotest::GameRun run(fruitOptions(1));
        const EndState &end = play(run, 1);
        r = run.run();
        ASSERT_TRUE(end.reached) << "the 20 s of play ran out";
        ASSERT_EQ(r.ends.size(), 1u);
        EXPECT_GE(hits(r), 3);
        EXPECT_EQ(r.ends[0], std::make_pair(10 * hits(r), 0));
        EXPECT_EQ(end.score[0], r.ends[0].first);
        EXPECT_NE(std::find(r.sounds.begin(), r.sounds.end(), "MUS_MG_2"), r.sounds.end());
        // 30 or more passes the level: bronze recorded for mini-game 2 and saved
        ASSERT_EQ(r.saveAnswer, 1);
        EXPECT_EQ(r.slots[0].medals[2], 1);
        EXPECT_EQ(r.savedMedal(2), (zotest::bytes{0, 0, 0, 1}));
    }
    EXPECT_EQ(reports[0].ends, reports[1].ends) << "the same script and seed";
    EXPECT_EQ(reports[0].savePayload, reports[1].savePayload);
}

TEST(FruitHarvestingPlay, TwoPlayersEachCatchAtTheirOwnBasket)
{
    zotest::GameRun run(fruitOptions(2));
    const EndState &end = play(run, 2);
    zotest::GameReport r = run.run();
    ASSERT_TRUE(end.reached);
    EXPECT_GE(end.score[0], 20);
    EXPECT_GE(end.score[1], 20);
    EXPECT_EQ(end.score[0] + end.score[1], 10 * hits(r)) << "every catch scores once";
    ASSERT_EQ(r.ends.size(), 1u);
    EXPECT_EQ(r.ends[0], std::make_pair(end.score[0], 0)) << "player one's score, and 0";
}

// The bronze level of the disc played until the camera has come to its final place: the
// basket drawn there (the built model scaled by 0.3 at player one's basket point) shows
// its rim where the catch test bounces fruits off, 12 screen units either side of the
// basket point, level with it.
TEST(FruitHarvestingPlay, TheDrawnBasketRimIsTheRimOfTheCatchTest)
{
    const std::string name = "models/basket.scn";
    const zotest::bytes built = zotest::readFile(std::string(ZO_TEST_GAMEDISC) + "/" + name);
    ASSERT_FALSE(built.empty());
    zotest::GameRun run(zotest::childOptions(ZO_TEST_GAMEDISC, 2, 1500));
    static bool measured;
    static zo_vector3d cameraAt;
    static zotest::Extent rim;
    static zo_vector2d point, left, right;
    measured = false;
    rim = zotest::Extent();
    static int32_t lastPress;
    lastPress = 0;
    run.onFrame = [&run, &name](int32_t frame) {
        MiniGameFruitHarvesting *g = fruitGame();
        uint32_t held = 0;
        if (g && g->mGameState == MiniGameFruitHarvesting::eStateScreen) {
            if (frame >= lastPress + 40)
                lastPress = frame;
            held = lastPress > 0 && frame < lastPress + 2 ? SDK_REMOTE_A : 0;
        }
        zotest::GameRun::setRemote(0, 203.5f, 225.0f, held);
        // the camera travels from its first place to its last for a few seconds of play
        if (!g || g->mGameState != MiniGameFruitHarvesting::eStatePlay || !g_pMiniGame)
            return;
        const zo_vector3d at = g_pMiniGame->mCamera->mPosition, end = g->mCamFinalPosition;
        if (std::fabs(at.y - end.y) + std::fabs(at.z - end.z) > 0.5f)
            return;
        zo_tscn3d *scene = zo_scn3d_load(name.c_str());
        if (scene) {
            zotest::extentOf(scene, "basket", &rim);
            zo_scn3d_free(scene);
        }
        const WGCamera *camera = g_pMiniGame->mCamera;
        const zo_vector3d b = g->mBaskets[0]->mPosition;
        const float scale = 0.3f;
        cameraAt = camera->mPosition;
        point = WGUtils::Convert3DPositionToScreenPosition(camera, b);
        left = WGUtils::Convert3DPositionToScreenPosition(
            camera, b + zo_vector3d(rim.lo[0] * scale, rim.lo[1] * scale, 0));
        right = WGUtils::Convert3DPositionToScreenPosition(
            camera, b + zo_vector3d(rim.hi[0] * scale, rim.lo[1] * scale, 0));
        measured = true;
        run.quit();
    };
    run.run();
    ASSERT_TRUE(measured) << "the play never reached the camera's last place";
    // reference point (0, 7, 600) less CAM_POS_OFFSET_FINAL (0, 97, 400)
    EXPECT_NEAR(cameraAt.y, -90.0f, 0.5f);
    EXPECT_NEAR(cameraAt.z, 200.0f, 0.5f);
    ASSERT_LT(rim.lo[0], 0.0f) << "the basket model was read";
    EXPECT_NEAR(point.x - left.x, 12.0f, 1.0f);
    EXPECT_NEAR(right.x - point.x, 12.0f, 1.0f);
    EXPECT_NEAR(left.y, point.y, 0.5f) << "the rim is level with the basket point";
}

// The lowest y (growing downward) of a character's figure posed in world space, as the
// game draws it (its place, turn and scale), in one key of an animation; -1e9 when the
// figure has no point.
float posedFeet(MiniGameFruitsHarvestingCharacter *c, zo_tworld3d *world, int32_t anim, int32_t key)
{
    zo_tskin *skin = zo_model_getskin(c->GetModel());
    zo_tscn3d *scene = zo_skin_getscn3d(skin, 0);
    const uint32_t speed = zo_scn3d_getquaternspeed(scene);
    if (speed == 0)
        return -1e9f;
    const auto counter =
        (int32_t)((uint32_t)(zo_skin_getanimstart(skin, anim) + key) * 65536u / speed);
    int32_t ax, ay, az;
    zo_actor_getang(c->GetActor(), &ax, &ay, &az);
    zo_skin_process(skin, world, 0, ax, ay, az, zo_actor_getcustommatrix(c->GetActor()), nullptr,
                    c->mPosition.x, c->mPosition.y, c->mPosition.z, 1.0f, 0, -1, counter, 0, 0);
    float feet = -1e9f;
    for (int32_t i = 0; i < scene->nbobj3d; i++) {
        const zo_tobj3d &o = scene->obj3d[i];
        for (int32_t p = 0; o.pointdst && p < o.nbpoint && p < o.nbwork; p++)
            feet = std::max(feet, o.pointdst[p * 3 + 1]);
    }
    return feet;
}

// Every level of the disc as the game sets it up for two players: each gardener, posed in
// every key of the idle it plays at its place with its turn and scale, stands with its
// feet on the orchard's meadow, neither above the grass nor sunk into it (the idle's
// breath lifts and lowers the figure by less than a unit).
TEST(FruitHarvestingPlay, TheGardenersStandOnTheMeadow)
{
    const std::string name = "models/scene_fruitsharvesting.scn";
    ASSERT_FALSE(zotest::readFile(std::string(ZO_TEST_GAMEDISC) + "/" + name).empty());
    for (int32_t level = 0; level <= 3; level++) {
        SCOPED_TRACE("level " + std::to_string(level));
        zotest::GameRun run(zotest::childOptions(ZO_TEST_GAMEDISC, 2, 200, level, 2));
        static std::vector<float> feet;
        static float meadowTop, meadowBottom;
        feet.clear();
        meadowTop = 1e9f;
        meadowBottom = -1e9f;
        run.onFrame = [&run, &name](int32_t) {
            MiniGameFruitHarvesting *g = fruitGame();
            if (!g || g->mGameState != MiniGameFruitHarvesting::eStateScreen || !g->mSkyBox ||
                !g_pMiniGame)
                return;
            zo_tscn3d *scene = zo_scn3d_load(name.c_str());
            zotest::Extent meadow;
            if (scene && zotest::extentOf(scene, "meadow", &meadow)) {
                meadowTop = meadow.lo[1] + g->mSkyBox->mPosition.y;
                meadowBottom = meadow.hi[1] + g->mSkyBox->mPosition.y;
            }
            zo_scn3d_free(scene);
            zo_tworld3d *world = zo_base_getworld3d(g_pMiniGame->mBase->getbaseclass());
            for (MiniGameFruitsHarvestingCharacter *c : g->mCharacters) {
                if (!c || !c->GetModel())
                    continue;
                zo_tskin *skin = zo_model_getskin(c->GetModel());
                const int32_t idle = zo_skin_getnamedanim(skin, "Idle");
                for (int32_t key = 0; idle >= 0 && key < zo_skin_getanimsize(skin, idle); key++)
                    feet.push_back(posedFeet(c, world, idle, key));
            }
            run.quit();
        };
        run.run();
        ASSERT_LT(meadowTop, 1e8f) << "the orchard's meadow was read";
        EXPECT_NEAR(meadowTop, meadowBottom, 0.01f) << "the meadow lies flat";
        ASSERT_GE(feet.size(), 2u) << "both gardeners were posed";
        for (size_t i = 0; i < feet.size(); i++)
            EXPECT_NEAR(feet[i], meadowTop, 1.0f) << "pose " << i;
    }
}

} // namespace
