// The game's entities: creation and class names, the character's speed, animation and
// walk sound, bounds, turning, keeping apart, walls and ground, the walk to a target,
// and the character made for a catalogue value.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/classes/zo_base.h"
#include "engine/media/zo_sound.h"
#include "framework/wg_soundmanager.h"
#include "game/core/character.h"
#include "game/core/coregame.h"
#include "game/core/dizozegame.h"
#include "game/core/entity.h"
#include "game/core/objectentity.h"
#include "game/core/tests/world_fixture.h"

namespace
{

const zo_vector3d k_none;
// Yaw has 8192 units to the turn: 0 faces k_north, 2048 faces k_east and 6144 faces west.
const zo_vector3d k_east(1, 0, 0);
const zo_vector3d k_north(0, 0, -1);

class CharacterTest : public WorldTest
{
protected:
    WGSoundManager *sounds = nullptr;

    void SetUp() override
    {
        // The base fixture comes first because it provides the driver and the disc that the lines
        // below fill.
        WorldTest::SetUp();
        zo_sound_init();
        // The walk sound is made here and written to the user folder, then its bytes are put on
        // the disc under the name that sounds.txt gives. Without a loaded sound the IsPlaying
        // checks would have nothing to look at.
        zo_tsound *s = zo_sound_create("t", 8000, 0, 8 * 2000);
        zo_sound_save(s, "made.snd");
        zo_sound_free(s);
        driver.platform().addDiscFile("sounds_wii/walk.snd",
                                      zotest::readFile(driver.platform().userFile("made.snd")));
        addDiscFile("sounds.txt", "NumSounds,1\nName0,S_CHAR_WALK\nVolume0,1.0\nFileCount0,1\n"
                                  "Filename0_0,walk.snd\n");
        sounds = WGSoundManager::getinstance();
        sounds->LoadSoundsFromFile("sounds.txt");
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the loaded sounds go before the sound system, and that before
        // the world.
        sounds->FreeSounds();
        zo_sound_reset();
        WorldTest::TearDown();
    }

    // A player's frame of walking as the garden hub asks for it.
    static void walk(Character *c, zo_vector3d direction, float accel = 1.0f,
                     float animFactor = 1.3f)
    {
        // The false and the empty vector mean that there is no other character to keep away from.
        // "wait" and "walk" are the animations that the tests read back.
        c->Move(direction, false, zo_vector3d(), "wait", "walk", animFactor, accel, true);
    }
    bool walkSound() { return sounds->IsPlaying(Character::WalkSound); }
};

} // namespace

TEST_F(CharacterTest, EachClassNamesItsActorAndTheNameIsResetAfterwards)
{
    addDiscFile("config/thing.cfg", "Name(\"Boy\")\nModel(\"models/boy.mdl\")\n");
    const struct {
        // The number at the end rises by one with each entity created, whatever its class, so the
        // order of the table matters.
        const char *actor;
        WGEntity *(*make)();
    } cases[] = {
        {"Boy_Character_0",
         [] { return (WGEntity *)Character::Create("config/thing.cfg", nullptr, -1); }},
        {"Boy_Entity_1",
         [] { return (WGEntity *)Entity::Create("config/thing.cfg", nullptr, -1); }},
        {"Boy_ModelEntity_2",
         [] { return (WGEntity *)ModelEntity::Create("config/thing.cfg", nullptr, -1); }},
        {"Boy_SkyBox_3",
         [] { return (WGEntity *)SkyBox::Create("config/thing.cfg", nullptr, -1); }},
        {"Boy_ObjectEntity_4",
         [] { return (WGEntity *)ObjectEntity::Create("config/thing.cfg", nullptr, -1); }},
    };
    for (const auto &c : cases) {
        WGEntity *e = c.make();
        ASSERT_NE(e, nullptr) << c.actor;
        entities.push_back(e);
        EXPECT_STREQ(e->GetActorName(), c.actor);
        // Each Create must clear the class name again, or the next entity could be named after the
        // previous class.
        EXPECT_EQ(WGEntity::m_pClassName, nullptr) << c.actor;
        EXPECT_EQ(zo_base_getnamedactor(game->GetBaseRecord(), c.actor) != nullptr, true);
    }
    // The casts rely on the order of the table: the ObjectEntity was pushed last and the Character
    // first.
    ObjectEntity *item = static_cast<ObjectEntity *>(entities.back());
    EXPECT_EQ(item->mType, 8);
    EXPECT_EQ(item->mState, ObjectEntity::eNotInUse);
    Character *character = static_cast<Character *>(entities.front());
    EXPECT_EQ(character->mBack.z, 0.0f) << "Create leaves the back vector at 0";
    character->InitActor();
    character->Init({1, 2, 3}, 0, 100, 0);
    // The back vector points opposite to the heading: at yaw 0 the character faces (0, 0, -1), so
    // its back is at z = 1.
    EXPECT_EQ(character->mBack.z, 1.0f);
    EXPECT_EQ(character->mSpeedFactor, 2.0f);
    EXPECT_EQ(character->mMaxX, 211200.0f);
    EXPECT_EQ(character->mMinZ, -220400.0f);
    zo_tactor *actor = character->GetActor();
    ASSERT_NE(actor, nullptr);
    character->Render(); // draws nothing, not even the shadow
    // Update passes the position given to Init on to the actor, which is read back below.
    character->Update();
    float x, y, z;
    zo_actor_getpos(actor, &x, &y, &z);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(z, 3.0f);
}

TEST_F(CharacterTest, HeldStickAcceleratesToTheMaximumAndReleaseSlowsToIdle)
{
    addFloor();
    // accelFactor 0.5: 0.15 + 0.05 is not below 0.2, so the maximum branch gives 0.5 x 0.2
    const struct {
        // The limit is tested with the full 0.05 whatever the factor: at 0.5, 0.125 + 0.05 = 0.175
        // is still below 0.2, so half a step is added and gives 0.15. At factor 1 both branches
        // meet at 0.2.
        float accel;
        float speeds[7];
    } cases[] = {
        {1.0f, {0.05f, 0.1f, 0.15f, 0.2f, 0.2f, 0.2f, 0.2f}},
        {0.5f, {0.025f, 0.05f, 0.075f, 0.1f, 0.125f, 0.15f, 0.1f}},
    };
    for (const auto &c : cases) {
        Character *boy = makeCharacter({0, 0, 0});
        for (int i = 0; i < 7; i++) {
            walk(boy, k_north, c.accel);
            EXPECT_NEAR(boy->mSpeed, c.speeds[i], 1e-6f) << "accel " << c.accel << " call " << i;
        }
        EXPECT_TRUE(boy->mWalking);
        EXPECT_EQ(anim(boy), "walk");
        EXPECT_TRUE(walkSound());
        // The animation runs at the speed factor 2 times the animation factor 1.3, so 2.6.
        EXPECT_EQ(boy->mTimeFactor, 2.0f * 1.3f);
    }
    // The first character is the one from the case with factor 1, moving at the full 0.2.
    Character *boy = static_cast<Character *>(entities.front());
    ASSERT_EQ(boy->mSpeed, 0.2f);
    const zo_vector3d stopped = boy->mPosition;
    int calls = 0;
    // The limit of 10 calls keeps the loop finite if the speed never reached 0. Sound and
    // animation go on while the character slows down, although it no longer moves.
    while (boy->mSpeed > 0.0f && calls < 10) {
        EXPECT_TRUE(walkSound()) << "still walking before call " << calls;
        EXPECT_EQ(anim(boy), "walk");
        walk(boy, k_none);
        calls++;
        EXPECT_EQ(boy->mPosition.x, stopped.x) << "no direction, no movement";
        EXPECT_EQ(boy->mPosition.z, stopped.z);
    }
    // 0.2 down by 0.05 a call in single precision leaves 7.45e-9 after the fourth call:
    // the fifth reaches 0
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(boy->mSpeed, 0.0f);
    EXPECT_FALSE(walkSound()) << "stopped on the call that reached 0";
    EXPECT_EQ(anim(boy), "wait");
    EXPECT_FALSE(boy->mWalking);
    EXPECT_EQ(boy->mTimeFactor, 1.0f);
}

TEST_F(CharacterTest, StepIsTheNormalisedDirectionTimesSpeedFactorsAndFrameTime)
{
    addFloor();
    Character *boy = makeCharacter({0, 0, 0});
    // (3, 0, 4) is normalised: 0.6 and 0.8 of the step; speed 0.05 after one call
    boy->Move({3, 0, 4}, false, zo_vector3d(), "wait", "walk", 1.5f, 1.0f, true);
    // 0.05 x 1.5 x 16 = 1.2. The direction has length 5, so x gets 0.6 x 1.2 = 0.72 and z gets 0.8
    // x 1.2 = 0.96.
    const float length = 0.05f * 1.5f * 16.0f;
    EXPECT_NEAR(boy->mPosition.x, 0.6f * length, 1e-5f);
    EXPECT_NEAR(boy->mPosition.z, 0.8f * length, 1e-5f);
    EXPECT_NEAR(boy->mPosition.y, -2.0f, 2.5f) << "the ground sweep sets the height";
}

TEST_F(CharacterTest, BoundIsReachedButNotPassed)
{
    addFloor();
    // Written out factor by factor because the position is compared exactly below; the product is
    // 0.8.
    const float step = 1.0f * (0.025f * 2.0f) * 1.0f * 16.0f * 1.0f;
    const struct {
        float maxX;
        bool moves;
    } cases[] = {
        {step, true},
        {std::nextafter(step, 0.0f), false},
    };
    for (const auto &c : cases) {
        Character *boy = makeCharacter({0, 0, 0}, 2048);
        boy->SetMaxBound(-1000, c.maxX, -1000, 1000);
        walk(boy, k_east, 1.0f, 1.0f);
        EXPECT_EQ(boy->mPosition.x, c.moves ? step : 0.0f) << c.maxX;
        EXPECT_EQ(boy->mWalking, c.moves);
        EXPECT_EQ(walkSound(), c.moves);
        EXPECT_EQ(anim(boy), c.moves ? "walk" : "wait");
        // The sound is shared by both characters, so it has to be silent before the second case
        // expects no sound.
        sounds->StopSound(Character::WalkSound);
    }
}

TEST_F(CharacterTest, TurnsHalfWayTowardTheStickAndReversalGivesYaw6154)
{
    const struct {
        zo_vector3d direction;
        int yaw;
    } cases[] = {
        {{0, 0, -1}, 0},   // on the heading
        {{1, 0, 0}, 1024}, // a quarter turn away: half of it
        {{0, 0, 1}, 6154}, // exactly behind: the bisector vanishes
        {{-1, 0, 0}, 7168},
    };
    for (const auto &c : cases) {
        Character *boy = makeCharacter({0, -50, 0}, 0);
        walk(boy, c.direction);
        EXPECT_EQ(boy->mAngles[1], c.yaw) << c.direction.x << ", " << c.direction.z;
    }
    // held on, the heading settles on the stick
    Character *boy = makeCharacter({0, -50, 0}, 0);
    // Each call halves the angle that is left: 1024, 512, 256 and so on, under one unit after
    // about a dozen calls, so 20 are plenty.
    for (int i = 0; i < 20; i++)
        walk(boy, k_east);
    EXPECT_NEAR(boy->mAngles[1], 2048, 2);
    EXPECT_NEAR(boy->mBack.x, -1.0f, 1e-3f);
}

TEST_F(CharacterTest, TwoCharactersWalkingAtEachOtherStayApart)
{
    addFloor();
    Character *left = makeCharacter({0, 0, 0}, 2048);
    Character *right = makeCharacter({300, 0, 0}, 6144);
    float closest = 1e9f;
    for (int i = 0; i < 60; i++) {
        // each is given where the other stands now
        left->Move(k_east, true, right->mPosition, "wait", "walk", 1.3f, 1.0f, true);
        // The right one moves second and already sees the left one's new position.
        right->Move({-1, 0, 0}, true, left->mPosition, "wait", "walk", 1.3f, 1.0f, true);
        // The difference keeps its sign, so passing through each other would show up as a value
        // far below 100.
        const float dx = right->mPosition.x - left->mPosition.x;
        closest = std::fmin(closest, dx);
    }
    EXPECT_GE(closest, 100.0f);
    // One step is at most 0.2 x 1.3 x 16 = 4.16, and both walk, so the gap closes by up to 8.32 a
    // frame.
    EXPECT_LT(closest, 100.0f + 2 * 0.2f * 1.3f * 16.0f) << "they came as close as a step allows";
    EXPECT_GT(left->mPosition.x, 50.0f) << "they did walk";
}

TEST_F(CharacterTest, WallStopsTheCharacterAndTheGroundSetsItsHeight)
{
    addFloor();
    addBox({400, -100, 0}, {10, 100, 500}); // a wall across x = 390..410
    // Up is negative y: the character starts 40 above the floor at 0.
    Character *boy = makeCharacter({0, -40, 0}, 2048);
    walk(boy, k_none);
    EXPECT_NEAR(boy->mPosition.y, 0.0f, 2.5f) << "dropped onto the floor without walking";
    // At 4.16 a call, 200 calls would cover about 830 units, well past the wall, so it is the wall
    // that ends the walk.
    for (int i = 0; i < 200; i++)
        walk(boy, k_east);
    EXPECT_LT(boy->mPosition.x, 390.0f - 10.0f);
    EXPECT_GT(boy->mPosition.x, 390.0f - 10.0f - 50.0f - 2 * 0.2f * 1.3f * 16.0f)
        << "it stopped with the sweep's reach ahead of it";
    EXPECT_EQ(anim(boy), "wait");
    EXPECT_FALSE(walkSound());
}

TEST_F(CharacterTest, WalkToTargetWaitsWithinHalfAUnitAndOutranksThePlayer)
{
    addFloor();
    Character *boy = makeCharacter({0, 0, 0});
    walk(boy, k_none); // onto the ground
    // The distance is the square root of 0.09 + 0.09, about 0.42, inside the half unit. The target
    // takes the height that the first walk call left the character at.
    boy->mTarget = zo_vector3d(0.3f, boy->mPosition.y, 0.3f);
    boy->mMovingToTarget = true;
    const zo_vector3d before = boy->mPosition;
    boy->MoveToTarget();
    EXPECT_EQ(anim(boy), "wait");
    EXPECT_EQ(boy->mPosition.x, before.x);
    EXPECT_EQ(boy->mPosition.z, before.z);
    EXPECT_TRUE(boy->mMovingToTarget) << "the scene action clears it";

    boy->mTarget = zo_vector3d(200, boy->mPosition.y, 0);
    walk(boy, {-1, 0, 0}); // the player is ignored during a scripted walk
    EXPECT_EQ(boy->mSpeed, 0.0f);
    // Ends at 199 or after 200 calls, so a character that got stuck fails the check below instead
    // of hanging the test.
    for (int i = 0; i < 200 && boy->mPosition.x < 199.0f; i++)
        boy->MoveToTarget();
    EXPECT_NEAR(boy->mPosition.x, 200.0f, 0.01f) << "the last step is cut at the target";
    // One more call at the target is needed for the switch to waiting, as the call that arrives
    // was still a step.
    boy->MoveToTarget();
    EXPECT_FALSE(boy->mWalking);
    EXPECT_EQ(anim(boy), "wait");
}

TEST_F(CharacterTest, CatalogueValueMakesItsCharacterAndAMissingFileLeavesAHarmlessOne)
{
    Character *boy = DizozeGame::LoadCharacter(DizozeGame::eBoy);
    ASSERT_NE(boy, nullptr);
    entities.push_back(boy);
    EXPECT_STREQ(boy->GetActorName(), "Boy_Character_0");
    // Values outside the catalogue give null, whereas a known value whose file is absent, like the
    // dog below, still gives an object.
    EXPECT_EQ(DizozeGame::LoadCharacter(57), nullptr);
    EXPECT_EQ(DizozeGame::LoadCharacter(-1), nullptr);

    // the dog's file is not on this disc: no model, no actor
    Character *dog = DizozeGame::LoadCharacter(DizozeGame::eDog);
    ASSERT_NE(dog, nullptr);
    entities.push_back(dog);
    EXPECT_EQ(dog->GetModel(), nullptr);
    dog->InitActor();
    EXPECT_EQ(dog->GetActor(), nullptr);
    dog->Init({5, 0, 5}, 0, 0, 0);
    for (int i = 0; i < 3; i++) {
        walk(dog, k_east);
        dog->Update();
        dog->Render();
    }
    // Movement works on the character's own position, so it advances without a model or an actor.
    EXPECT_GT(dog->mPosition.x, 5.0f);
}
