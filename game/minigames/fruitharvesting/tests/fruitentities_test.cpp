// Fruit harvesting's entities: the basket's catch table, the rim bounce, the fall and
// shake timing at 17 ms frames, the character's walk limits and animations, and the
// spawn manager's draws and respawn delays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/base/zo_base.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "game/core/dizozegame.h"
#include "game/core/tests/scene_probe.h"
#include "game/core/tests/world_fixture.h"
#include "game/minigames/fruitharvesting/fruitentities.h"

namespace
{

const float kFrame = 0.017f;

class FruitEntityTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        // the entities share the fixture's box model
        addDiscFile("config/Objects/apple_red.cfg", "Name(\"Boy\")\nModel(\"models/boy.mdl\")\n");
        writeWalker();
        addDiscFile("config/Characters/boy1_FH.cfg",
                    "Name(\"Walker\")\nModel(\"models/walker.mdl\")\n");
        zo_sys_random = 12345;
    }

    // The model "Walker": a box with the character's animations.
    void writeWalker() const
    {
        zo_tbase *maker = zo_base_new();
        zo_base_insertmodel(maker, "Walker");
        zo_tmodel *m = zo_base_getnamedmodel(maker, "Walker");
        zo_tscn3d *scene = zo_scn3d_new();
        zo_scn3d_insertmaterial3d(scene, zo_bitmap_create("walkerpic", 8, 8, 16), 1);
        zo_scn3d_createbox(scene, "body", 0, 0, 0, 10, 10, 10, 0, 0, 255, 255, 255, 255);
        m->skin = zo_skin_new();
        zo_skin_setscn3d(zo_base_getworld3d(maker), m->skin, scene);
        for (const char *name : {"Idle", "Run", "Runback", "Jump1", "Jump2", "Jump3"}) {
            zo_tscn3d *a = zo_scn3d_new();
            const int32_t i = zo_scn3d_insertobj3d(a, "body", 0, 0, 0);
            for (int32_t k = 0; k < 8; k++) {
                const zo_teng3dquatern q = {(float)k, 0, 0, 0, 0, 0, 1};
                zo_obj3d_insertquaternanim(&a->obj3d[i], k, &q);
            }
            zo_scn3d_updatenbmaxanim(a);
            zo_skin_insertanim(m->skin, a, name);
            zo_scn3d_free(a);
        }
        zo_model_save(m, "walker.made");
        zo_base_free(maker);
        driver.platform().addDiscFile("models/walker_wii.mdl",
                                      zotest::readFile(driver.platform().userFile("walker.made")));
    }

    FruitHarvestingFruit *makeFruit(zo_vector3d at, FruitHarvestingSpawn *spawn,
                                    FruitHarvestingFruit::FruitType kind, int yaw = 0)
    {
        FruitHarvestingFruit *f =
            FruitHarvestingFruit::Create("config/Objects/apple_red.cfg", nullptr, -1);
        entities.push_back(f);
        f->InitActor();
        f->Init(at, 0, 0, 0, spawn, kind, 1, 1);
        f->mAngles[1] = yaw;
        f->Update(); // the actor takes the angles
        return f;
    }

    // One 17 ms frame of the application's timers as seen by the fruit, then its update.
    static void frameOf(FruitHarvestingFruit *f)
    {
        for (WETimer *t : {&f->mFallingTimer, &f->mHoldingTimer, &f->mAnimatingTimer})
            if (t->mRunning) {
                t->mElapsed += kFrame;
                t->mTimeLeft -= kFrame;
            }
        f->Update();
    }
};

TEST(FruitBasket, CatchTableInScreenUnits)
{
    // basket point (100, 100); a fruit of radius 5 whose bottom is 5 units above it sits
    // in the band
    struct Case {
        float fx, fy;
        float pushX, pushY;
        bool scored;
        const char *what;
    } cases[] = {
        {100.0f, 90.0f, 0.0f, 0.0f, true, "centre"},
        {93.0f, 90.0f, 0.0f, 0.0f, true, "bx - 7 is still caught"},
        {107.0f, 90.0f, 0.0f, 0.0f, true, "bx + 7 is still caught"},
        {91.0f, 90.0f, -0.5f, -0.5f, false, "bx - 9 bounces to the left"},
        {109.0f, 90.0f, 0.5f, -0.5f, false, "bx + 9 bounces to the right"},
        {88.0f, 90.0f, 0.0f, 0.0f, false, "bx - 12 is outside"},
        {112.0f, 90.0f, 0.0f, 0.0f, false, "bx + 12 is outside"},
        {100.0f, 85.0f, 0.0f, 0.0f, false, "bottom exactly at by - 10: above the band"},
        {100.0f, 95.0f, 0.0f, 0.0f, false, "bottom exactly at by: neither"},
        {100.0f, 96.0f, 1.0f, -0.5f, false, "bottom just past by: a side overlap"},
        {95.0f, 98.0f, -1.0f, -0.5f, false, "overlapping from the left"},
        {105.0f, 98.0f, 1.0f, -0.5f, false, "overlapping from the right"},
        {118.0f, 98.0f, 0.0f, 0.0f, false, "too far right to overlap"},
        {100.0f, 120.0f, 0.0f, 0.0f, false, "below the basket"},
    };
    for (const Case &c : cases) {
        bool scored = !c.scored;
        const zo_vector3d f = FruitHarvestingBasket::CollisionInScreenUnits(c.fx, c.fy, 100.0f,
                                                                            100.0f, 5.0f, &scored);
        EXPECT_EQ(f.x, c.pushX) << c.what;
        EXPECT_EQ(f.y, c.pushY) << c.what;
        EXPECT_EQ(f.z, 0.0f) << c.what;
        EXPECT_EQ(scored, c.scored) << c.what;
    }
}

TEST_F(FruitEntityTest, ARimBouncesOnceAlongTheFruitsOwnAxis)
{
    FruitHarvestingSpawn spawn(zo_vector3d(0, -100, 0), 1.0f, 2);
    FruitHarvestingFruit *regular = makeFruit({0, -100, 0}, &spawn, FruitHarvestingFruit::eRegular);
    EXPECT_EQ(regular->mSpeed.x, 2.0f);
    EXPECT_EQ(regular->GetRadius(), 5.0f);
    regular->mVelocity = zo_vector3d(0, 4, 0);
    regular->SetCollisionForce(zo_vector3d(0, 0, 3));
    EXPECT_FALSE(regular->mBounced) << "(0, 0, z) is no push";
    EXPECT_EQ(regular->mVelocity.y, 4.0f);
    regular->SetCollisionForce(zo_vector3d(-0.5f, -0.5f, 0));
    EXPECT_TRUE(regular->mBounced);
    EXPECT_NEAR(regular->mVelocity.x, -0.5f, 1e-5f);
    EXPECT_NEAR(regular->mVelocity.y, -2.0f, 1e-5f) << "back up at half the fall speed";
    EXPECT_NEAR(regular->mVelocity.z, 0.0f, 1e-5f);
    regular->SetCollisionForce(zo_vector3d(1, -0.5f, 0));
    EXPECT_NEAR(regular->mVelocity.x, -0.5f, 1e-5f) << "a second push is ignored";

    // turned a quarter, an infested fruit is pushed along z
    FruitHarvestingFruit *infested =
        makeFruit({0, -100, 0}, &spawn, FruitHarvestingFruit::eInfested, 2048);
    infested->mVelocity = zo_vector3d(0, 4, 0);
    infested->SetCollisionForce(zo_vector3d(0.5f, -0.5f, 0));
    EXPECT_NEAR(infested->mVelocity.x, 0.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(infested->mVelocity.z), 0.5f, 1e-5f);

    // a bounced fruit that is caught scores once and keeps falling
    regular->mState = FruitHarvestingFruit::eFalling;
    regular->TriggerFruitScored();
    EXPECT_TRUE(regular->mScoredAfterBounce);
    EXPECT_EQ(regular->mState, FruitHarvestingFruit::eFalling);
    EXPECT_FALSE(regular->IsMissed());
    // one never bounced is done at once, on the ground line
    infested->mBounced = false;
    infested->mState = FruitHarvestingFruit::eFalling;
    infested->TriggerFruitScored();
    EXPECT_TRUE(infested->IsMissed());
    EXPECT_EQ(infested->mPosition.y, 0.0f);
}

TEST_F(FruitEntityTest, HoldShakeAndFallAt17msFrames)
{
    FruitHarvestingSpawn spawn(zo_vector3d(10, -10, 5), 1.0f, 1);
    FruitHarvestingFruit *f = makeFruit({10, -10, 5}, &spawn, FruitHarvestingFruit::eRegular);
    EXPECT_FALSE(f->SequenceActivated());
    f->StartSequence();
    EXPECT_EQ(f->mState, FruitHarvestingFruit::eHolding);
    // holding 1 s: 0.017 x 59 = 1.003 is the first time past it
    int frames = 0;
    while (f->mState == FruitHarvestingFruit::eHolding && frames < 200) {
        frameOf(f);
        frames++;
    }
    EXPECT_EQ(frames, 59);
    EXPECT_EQ(f->mState, FruitHarvestingFruit::eAnimating);
    // shaking stays within one unit of the rest position and ends on it
    std::set<std::pair<int, int>> shakes;
    while (f->mState == FruitHarvestingFruit::eAnimating && frames < 400) {
        frameOf(f);
        frames++;
        const zo_vector3d d(f->mPosition.x - 10, f->mPosition.y + 10, f->mPosition.z - 5);
        EXPECT_LE(std::fabs(d.x) + std::fabs(d.y) + std::fabs(d.z), 1.0f);
        shakes.insert({int(d.x), int(d.y)});
    }
    EXPECT_GT(shakes.size(), 2u) << "the shake moves the fruit about";
    ASSERT_EQ(f->mState, FruitHarvestingFruit::eFalling);
    EXPECT_EQ(f->mPosition.x, 10.0f);
    EXPECT_EQ(f->mPosition.y, -10.0f);

    // one fall step every second frame; after 10 steps y = -10 + 0.2 x 55 = 1
    int steps = 0;
    float lastY = f->mPosition.y;
    int fallFrames = 0;
    while (f->mState == FruitHarvestingFruit::eFalling && fallFrames < 100) {
        frameOf(f);
        fallFrames++;
        if (f->mState == FruitHarvestingFruit::eFalling && f->mPosition.y != lastY) {
            steps++;
            EXPECT_EQ(fallFrames % 2, 0) << "a step on frame " << fallFrames;
            lastY = f->mPosition.y;
        }
    }
    EXPECT_EQ(steps, 10);
    EXPECT_NEAR(lastY, 1.0f, 1e-4f) << "the tenth step passes the ground";
    EXPECT_EQ(fallFrames, 21) << "it lands on the frame after the tenth step";
    EXPECT_TRUE(f->IsMissed());
    EXPECT_EQ(f->mPosition.y, -f->GetRadius()) << "it rests on the ground";
}

// Whatever its speed, a fruit that passes the ground comes to rest on it, its centre one
// radius above (y grows downward), and stays there; one exactly at the ground still falls.
TEST_F(FruitEntityTest, ALandedFruitRestsOnTheGroundInsteadOfSinkingIntoIt)
{
    const struct {
        float y, speed;
        bool landsNow;
        const char *what;
    } cases[] = {
        {0.5f, 0.2f, true, "just past the ground"},
        {9.0f, 9.0f, true, "a fast fall's last step took it far under"},
        {0.0f, 4.0f, false, "exactly at the ground is not past it"},
    };
    FruitHarvestingSpawn spawn(zo_vector3d(3, -150, 7), 1.0f, 1);
    for (const auto &c : cases) {
        FruitHarvestingFruit *f = makeFruit({3, -150, 7}, &spawn, FruitHarvestingFruit::eRegular);
        f->mState = FruitHarvestingFruit::eFalling;
        f->mPosition = zo_vector3d(3, c.y, 7);
        f->mVelocity = zo_vector3d(0, c.speed, 0);
        f->mFallingTimer.mElapsed = 0.03f; // a step is due
        f->mFallingTimer.mRunning = 1;
        frameOf(f);
        EXPECT_EQ(f->IsMissed(), c.landsNow) << c.what;
        if (!c.landsNow) {
            EXPECT_GT(f->mPosition.y, c.y) << c.what << ": it took its step";
            frameOf(f);
            ASSERT_TRUE(f->IsMissed()) << c.what;
        }
        for (int i = 0; i < 5; i++)
            frameOf(f);
        EXPECT_EQ(f->mPosition.y, -5.0f) << c.what;
        EXPECT_EQ(f->mPosition.x, 3.0f) << c.what;
        EXPECT_EQ(f->mPosition.z, 7.0f) << c.what;
    }
}

TEST_F(FruitEntityTest, AFruitKeptOnTheTreeHangsStillAfterItsShake)
{
    FruitHarvestingSpawn spawn(zo_vector3d(0, -50, 0), 1.0f, 1);
    FruitHarvestingFruit *f = makeFruit({0, -50, 0}, &spawn, FruitHarvestingFruit::eGolden);
    f->StartSequence();
    f->mStaysOnTree = true;
    for (int i = 0; i < 400; i++)
        frameOf(f);
    EXPECT_EQ(f->mState, FruitHarvestingFruit::eHolding);
    EXPECT_EQ(f->mPosition.y, -50.0f);
    // Init keeps the flag: only a new fruit starts without it
    f->Init({0, -50, 0}, 0, 0, 0, &spawn, FruitHarvestingFruit::eGolden, 1, 1);
    EXPECT_TRUE(f->mStaysOnTree);
}

TEST_F(FruitEntityTest, CharacterWalksWithinItsLimits)
{
    MiniGameFruitsHarvestingCharacter *c = DizozeGame::LoadFruitHarvestingCharacter(24);
    ASSERT_NE(c, nullptr);
    entities.push_back(c);
    EXPECT_EQ(DizozeGame::LoadFruitHarvestingCharacter(57), nullptr);
    EXPECT_EQ(DizozeGame::LoadFruitHarvestingCharacter(-1), nullptr);
    c->InitActor();
    struct Case {
        float x, input, speed;
        bool facesPlusX;
        float expectX;
        const char *anim;
    } cases[] = {
        {83.5f, 1.0f, 3.0f, true, 85.0f, "Run"},        {85.0f, 0.0f, 3.0f, true, 85.0f, "Idle"},
        {-84.0f, -1.0f, 3.0f, true, -85.0f, "Runback"}, {10.0f, -1.0f, 3.0f, false, 7.0f, "Run"},
        {10.0f, 1.0f, 3.0f, false, 13.0f, "Runback"},   {200.0f, 0.0f, 3.0f, false, 85.0f, "Idle"},
    };
    for (const Case &k : cases) {
        c->Init({k.x, -7, -150}, 0, 0, 0, k.speed, {}, {}, k.facesPlusX);
        EXPECT_EQ(c->mAngles[1], k.facesPlusX ? 2048 : 6144);
        c->Move(k.input);
        EXPECT_EQ(c->mPosition.x, k.expectX) << k.x << " " << k.input;
        EXPECT_EQ(c->mIntX, int(k.expectX));
        EXPECT_EQ(anim(c), k.anim) << k.x << " " << k.input;
    }
    c->Disable();
    EXPECT_EQ(anim(c), "Idle");
    // the jump chain
    MiniGameFruitsHarvestingCharacter::EndJump1AnimCallBack(c, nullptr, c);
    EXPECT_EQ(anim(c), "Jump2");
    MiniGameFruitsHarvestingCharacter::EndJump2AnimCallBack(c, nullptr, c);
    EXPECT_EQ(anim(c), "Jump3");
}

TEST_F(FruitEntityTest, SpawnManagerDrawsAndRespawns)
{
    FruitHarvestingSpawnManager m;
    EXPECT_EQ(m.DeactivateRandomActiveSpawn(), nullptr);
    m.AddSpawn({1, 0, 0}, 1.0f, 1);
    // one active point is always the one taken
    for (int i = 0; i < 20; i++) {
        FruitHarvestingSpawn *s = m.DeactivateRandomActiveSpawn();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetPosition().x, 1.0f);
        EXPECT_EQ(m.GetActiveCount(), 0);
        m.GiveBack(s);
        EXPECT_EQ(m.GetActiveCount(), 1);
    }
    // with three, the last active point is never drawn
    m.AddSpawn({2, 0, 0}, 1.0f, 1);
    m.AddSpawn({3, 0, 0}, 1.0f, 1);
    std::set<float> taken;
    for (int i = 0; i < 200; i++) {
        const std::vector<FruitHarvestingSpawn *> before = m.mActive;
        FruitHarvestingSpawn *s = m.DeactivateRandomActiveSpawn();
        ASSERT_NE(s, before.back());
        EXPECT_EQ(m.GetInactiveCount(), 1);
        taken.insert(s->GetPosition().x);
        m.GiveBack(s);
        m.mActive = before; // the same order for the next draw
    }
    EXPECT_EQ(taken, (std::set<float>{1.0f, 2.0f})) << "every point but the list's last";

    // a done fruit's point waits its respawn time, then is active again
    FruitHarvestingSpawn *s = m.DeactivateRandomActiveSpawn();
    const int active = m.GetActiveCount();
    m.ReactivateSpawn(s);
    m.Update();
    EXPECT_EQ(m.GetActiveCount(), active) << "the delay has not passed";
    s->mTimer.mElapsed = 1.0f;
    m.Update();
    EXPECT_EQ(m.GetActiveCount(), active) << "strictly past the respawn time";
    s->mTimer.mElapsed = 1.01f;
    m.Update();
    EXPECT_EQ(m.GetActiveCount(), active + 1);
    EXPECT_EQ(m.mActive.back(), s);
    m.ReactivateSpawn(nullptr);
}

} // namespace

using zotest::Colour;
using zotest::Extent;
using zotest::extentOf;

// Each built model of the game draws every face in a tone of one of its own colours, in
// a mode that takes no picture: none shows the engine's placeholder picture. The shapes
// are lit from above and the front: each of their colours shows in several tones, its
// faces turned up or toward the camera lighter than those turned down or away (an apple's
// top lighter than its bottom); the meadow and the sky keep one colour each.
TEST_F(FruitEntityTest, TheModelsDrawTheirOwnColoursAndNoPicture)
{
    const Colour stem = {100, 70, 40}, leaf = {70, 150, 45}, spot = {80, 55, 30};
    const Colour red = {200, 30, 30}, rotten = {90, 110, 40}, gold = {240, 200, 40};
    const Colour wicker = {200, 150, 80}, weave = {165, 115, 55}, rim = {130, 85, 40};
    const Colour grass = {80, 160, 60}, bark = {110, 80, 50}, leaves = {50, 130, 45},
                 lightLeaves = {80, 155, 55}, apple = {200, 35, 30}, sky = {150, 200, 245};
    const struct {
        const char *name;
        std::vector<Colour> colours, lit;
    } models[] = {
        {"models/basket.scn", {wicker, weave, rim}, {wicker, weave}},
        {"models/apple_red.scn", {red, stem, leaf}, {red}},
        {"models/apple_rotten.scn", {rotten, spot, stem, leaf}, {rotten}},
        {"models/apple_gold.scn", {gold, stem, leaf}, {gold}},
        {"models/scene_fruitsharvesting.scn",
         {grass, bark, leaves, lightLeaves, apple, sky},
         {bark, leaves, lightLeaves, apple}},
    };
    for (const auto &m : models) {
        const zotest::bytes built = zotest::readFile(std::string(ZO_TEST_GAMEDISC) + "/" + m.name);
        ASSERT_FALSE(built.empty()) << m.name;
        driver.platform().addDiscFile(m.name, built);
        zo_tscn3d *scene = zo_scn3d_load(m.name);
        ASSERT_NE(scene, nullptr) << m.name;
        std::set<Colour> colours;
        EXPECT_TRUE(zotest::drawnColours(scene, &colours)) << m.name << ": a face takes a picture";
        const zotest::Lighting lighting = zotest::lightingOf(scene, m.colours);
        zo_scn3d_free(scene);
        for (const Colour &c : m.colours)
            EXPECT_EQ(lighting.families.count(c), 1u)
                << m.name << ": no face in " << c[0] << "," << c[1] << "," << c[2];
        zotest::expectLitFromAbove(lighting, m.lit, m.name);
    }
    // the meadow and the sky in one colour each
    const char *orchard = "models/scene_fruitsharvesting.scn";
    zo_tscn3d *scene = zo_scn3d_load(orchard);
    ASSERT_NE(scene, nullptr);
    const zotest::Lighting lighting = zotest::lightingOf(scene, {grass, sky});
    zo_scn3d_free(scene);
    EXPECT_EQ(lighting.families.at(grass).tones, std::set<int32_t>{1000});
    EXPECT_EQ(lighting.families.at(sky).tones, std::set<int32_t>{1000});
}

// The built orchard, placed 6000 ahead as the game places it: the meadow lies flat at the
// ground from behind the camera to the far edge, the trunk stands on it, the crown sits
// on the trunk, and the sky stands up at the meadow's far edge, higher than the tree.
TEST_F(FruitEntityTest, TheOrchardStandsOnItsMeadowUnderTheSky)
{
    const char *name = "models/scene_fruitsharvesting.scn";
    const zotest::bytes built = zotest::readFile(std::string(ZO_TEST_GAMEDISC) + "/" + name);
    ASSERT_FALSE(built.empty());
    driver.platform().addDiscFile(name, built);
    zo_tscn3d *scene = zo_scn3d_load(name);
    ASSERT_NE(scene, nullptr);
    const float placed = 6000.0f, camera = -300.0f; // the camera's farthest start back
    Extent meadow, trunk, crown, sky;
    ASSERT_TRUE(extentOf(scene, "meadow", &meadow));
    ASSERT_TRUE(extentOf(scene, "trunk", &trunk));
    ASSERT_TRUE(extentOf(scene, "crown", &crown));
    ASSERT_TRUE(extentOf(scene, "sky", &sky));
    zo_scn3d_free(scene);

    EXPECT_NEAR(meadow.lo[1], 0.0f, 1.0f) << "the meadow lies at the ground";
    EXPECT_NEAR(meadow.hi[1], 0.0f, 1.0f) << "the meadow lies flat";
    EXPECT_LT(meadow.lo[2] + placed, camera) << "the meadow reaches behind the camera";
    EXPECT_NEAR(trunk.hi[1], 0.0f, 1.0f) << "the trunk stands on the meadow";
    EXPECT_LT(trunk.lo[1], trunk.hi[1] - 1000.0f) << "the trunk rises upward";
    EXPECT_LT(trunk.hi[2] - trunk.lo[2], 500.0f) << "the trunk does not lie along the depth";
    EXPECT_LT(crown.lo[1], trunk.lo[1]) << "the crown is above the trunk";
    EXPECT_GE(crown.hi[1], trunk.lo[1]) << "the crown sits on the trunk";
    EXPECT_LT(sky.hi[2] - sky.lo[2], 1.0f) << "the sky stands up";
    EXPECT_GE(sky.lo[2], meadow.hi[2] - 1.0f) << "the sky stands at the meadow's far edge";
    EXPECT_GE(sky.hi[1], 0.0f) << "the sky reaches down to the ground";
    EXPECT_LT(sky.lo[1], crown.lo[1]) << "the sky rises above the tree";
}

// The built basket: 110 across, 40 high (y grows downward) and 60 deep, open at the top,
// its rim at its origin (the point the catch test measures from).
TEST_F(FruitEntityTest, TheBasketStandsOpenUpward)
{
    const char *name = "models/basket.scn";
    const zotest::bytes built = zotest::readFile(std::string(ZO_TEST_GAMEDISC) + "/" + name);
    ASSERT_FALSE(built.empty());
    driver.platform().addDiscFile(name, built);
    zo_tscn3d *scene = zo_scn3d_load(name);
    ASSERT_NE(scene, nullptr);
    Extent basket;
    const bool found = extentOf(scene, "basket", &basket);
    zo_scn3d_free(scene);
    ASSERT_TRUE(found);
    EXPECT_NEAR(basket.hi[0] - basket.lo[0], 110.0f, 1.0f) << "across";
    EXPECT_NEAR(basket.hi[1] - basket.lo[1], 40.0f, 1.0f) << "high";
    EXPECT_NEAR(basket.hi[2] - basket.lo[2], 60.0f, 1.0f) << "deep";
    EXPECT_NEAR(basket.lo[1], 0.0f, 0.5f) << "the rim at the origin";
    EXPECT_NEAR(basket.lo[0] + basket.hi[0], 0.0f, 0.5f) << "centred across";
}
