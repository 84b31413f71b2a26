// Simple physics: the new record, floor snapping, falls on the gravity curve, damped
// velocities, contacts between actors, attachment to actors, and the script names.
#include "engine/base/tests/collision_fixture.h"

#include <cmath>

#include "engine/base/zo_actor_collision.h"
#include "engine/base/zo_automat.h"
#include "engine/base/zo_physic.h"
#include "engine/kernel/zo_sys.h"

using zotest::callFloat;
using zotest::callInt;
using zotest::callVoid;
using zotest::errorCount;

// Tests the physics step by calling zo_physic_manage by hand on one record at a time, so no
// running base is needed and a call stands for one frame of the forced length. The step tests
// place actors with body, give them records with attach, then read the results back from the actor
// and its record. Y grows downward: an actor at -50 stands 50 above the floor at 0. Records made
// by the tests are kept in the shared list, which TearDown frees, so a test that frees one itself
// must also take it out.
class PhysicTest : public CollisionTest
{
protected:
    std::vector<zo_tphysic *> records;

    void SetUp() override
    {
        CollisionTest::SetUp();
        zo_physic_install(base);
        floorat(0, 1);
        frame(20);
    }
    void TearDown() override
    {
        // Freeing an attached record clears the reference in its actor, so this has to run while
        // the actors still exist, before the base class tears down.
        for (zo_tphysic *p : records)
            zo_physic_free(p);
        zo_physic_install(nullptr);
        // The forced frame length is global and would otherwise carry over into the next test.
        zo_sys_forcetimer(0.0f);
        CollisionTest::TearDown();
    }

    static void frame(float ms) { zo_sys_forcetimer(ms); }

    // A displayed actor (radius 5) over the floor at 0 that its last 2D test found.
    // Actor cells move while actors are added: records are attached once all are in.
    int32_t body(v3 p, int32_t flag = ZO_MODEL_DYNAMICCOLCYLINDER)
    {
        // Returns an index, not a pointer, because adding another actor can move the cells.
        // Setting colposy by hand stands in for an earlier 2D test, so the first step already has
        // a floor height to compare with.
        const int32_t i = actor(model(flag, 20, 5), p, 1);
        at(i)->colposy = 0.0f;
        return i;
    }
    void attach(std::initializer_list<int32_t> actors)
    {
        for (int32_t i : actors) {
            zo_tphysic *r = zo_physic_new();
            records.push_back(r);
            zo_physic_setactor(r, at(i));
        }
    }
    // Looks the record up through the actor on each call, so it gives the record attached last, or
    // null when there is none.
    zo_tphysic *physic(int32_t i) { return (zo_tphysic *)at(i)->physic; }
};

TEST_F(PhysicTest, NewRecord)
{
    zo_tphysic *r = zo_physic_new();
    records.push_back(r);
    EXPECT_EQ(r->flags, ZO_PHYSIC_ACTIVE);
    EXPECT_EQ(r->radius, 10.0f);
    EXPECT_EQ(r->height, 40.0f);
    // Negative because up is negative: a floor up to 80 below the feet counts as a step down, not
    // as a fall.
    EXPECT_EQ(r->step, -80.0f);
    EXPECT_EQ(r->gravity, 0.002f);
    EXPECT_EQ(r->actor, nullptr);
    EXPECT_EQ(r->velocityx + r->speedx + r->forcex + r->fallspeed, 0.0f);
}

// The limit is the default step of 80: a gap of 50 is closed in one call, while a gap of 100
// starts a fall.
TEST_F(PhysicTest, SnapsOntoNearFloorAndFallsFromHigher)
{
    const int32_t near = body({0, -50, 0});
    const int32_t high = body({300, -100, 0});
    attach({near, high});
    zo_physic_manage(physic(near));
    EXPECT_EQ(at(near)->posy, 0.0f) << "within the step: put onto the floor";
    EXPECT_EQ(physic(near)->flags & ZO_PHYSIC_FALLING, 0);
    EXPECT_NEAR(at(near)->colposy, 0.0f, 1e-3f) << "the 2D test found the floor again";

    zo_physic_manage(physic(high));
    ASSERT_NE(physic(high)->flags & ZO_PHYSIC_FALLING, 0);
    EXPECT_EQ(at(high)->posy, -100.0f) << "the fall begins without moving";
    EXPECT_EQ(physic(high)->fallstart, -100.0f);

    // the curve runs one frame behind the clock: 0, 20, 40 ms give start, +0.8, +3.2
    for (float expected : {-100.0f, -99.2f, -96.8f}) {
        zo_physic_manage(physic(high));
        EXPECT_NEAR(at(high)->posy, expected, 1e-4f);
    }
    int32_t frames = 0;
    // The loop above used the curve points at 0, 20 and 40 ms, so this one starts at 60. At 220 ms
    // the drop is 0.002 x 220 x 220 = 96.8, still short of 100; at 240 ms it is 115.2, so the
    // actor lands on the tenth call. The cap of 100 keeps a fall that never lands from hanging the
    // test.
    while ((physic(high)->flags & ZO_PHYSIC_FALLING) && frames++ < 100)
        zo_physic_manage(physic(high));
    EXPECT_EQ(physic(high)->flags & ZO_PHYSIC_FALLING, 0) << "landed";
    EXPECT_EQ(at(high)->posy, 0.0f);
    EXPECT_EQ(physic(high)->fallheight, -100.0f);
    EXPECT_EQ(frames, 10) << "the curve passes the floor at its 240 ms point";
}

TEST_F(PhysicTest, DampedVelocities)
{
    frame(16);
    const int32_t i = body({0, 0, 0});
    const int32_t j = body({300, -200, 0});
    attach({i, j});
    physic(i)->velocityx = 1.0f;
    physic(i)->velocityz = 0.0005f;
    physic(i)->speedz = 0.25f;
    float v = 1.0f, covered = 0.0f;
    // Damping is applied once per millisecond, and each millisecond moves the actor by the
    // velocity already damped. Over 16 ms that leaves 0.8515 of the velocity and covers about
    // 14.71, not 16.
    for (int k = 0; k < 16; k++) {
        v = v * 99.0f / 100.0f;
        covered += v;
    }
    zo_physic_manage(physic(i));
    EXPECT_FLOAT_EQ(physic(i)->velocityx, v) << "1.0 x 0.99^16";
    EXPECT_NEAR(physic(i)->velocityx, 0.851458f, 1e-5f);
    EXPECT_EQ(physic(i)->velocityz, 0.0f) << "below 0.001 stops";
    EXPECT_NEAR(at(i)->posx, covered, 1e-4f);
    // Nearly all of this is speedz, 0.25 x 16 = 4; the small velocity accounts for at most 0.008.
    EXPECT_NEAR(at(i)->posz, 16 * 0.0005f * 0.99f + 0.25f * 16, 0.01f) << "speed x t";

    // a force pulls the ground velocity toward it
    physic(i)->velocityx = 0.0f;
    physic(i)->forcex = 1.0f;
    zo_physic_manage(physic(i));
    // From rest, the gap to the force shrinks by 1% per millisecond, so 16 ms bring the velocity
    // to about 0.1485.
    EXPECT_NEAR(physic(i)->velocityx, 1.0f - std::pow(0.99f, 16.0f), 1e-5f);

    // in the air: no force, slower damping, stops below 0.01, speed x t x t
    zo_physic_manage(physic(j)); // the fall begins
    // Chosen between the two limits: 0.005 would survive on the ground, where velocities stop
    // below 0.001, but not in the air.
    physic(j)->velocityx = 0.005f;
    physic(j)->speedz = 0.01f;
    const float z = at(j)->posz;
    zo_physic_manage(physic(j));
    EXPECT_EQ(physic(j)->velocityx, 0.0f);
    // In a fall the speed is multiplied by the square of the time: 0.01 x 16 x 16 = 2.56, where
    // the ground rule would give 0.16.
    EXPECT_NEAR(at(j)->posz - z, 0.01f * 256, 1e-3f);
}

TEST_F(PhysicTest, HiddenOrInactiveActorsStay)
{
    // the hidden actor has no cylinder for the queries: only the contact test meets it
    const int32_t hidden = body({0, -50, 0}, 0);
    const int32_t idle = body({100, -50, 0});
    const int32_t neighbour = body({3, -50, 0});
    attach({hidden, idle, neighbour});
    at(hidden)->flags &= ~ZO_ACTOR_DISPLAY;
    physic(idle)->flags &= ~ZO_PHYSIC_ACTIVE;
    for (int32_t i : {hidden, idle}) {
        // In a 20 ms frame this speed would carry the actor 20 units, so an unchanged x shows that
        // the whole step was skipped, not just the snap to the floor 50 below.
        physic(i)->speedx = 1.0f;
        zo_physic_manage(physic(i));
        EXPECT_EQ(at(i)->posy, -50.0f) << i << " not moved";
        EXPECT_EQ(at(i)->posx, i == hidden ? 0.0f : 100.0f) << i;
    }
    // The two stand 3 apart with radii of 5, close enough for a push if the hidden actor took part
    // in contacts.
    zo_physic_manage(physic(neighbour));
    EXPECT_EQ(at(hidden)->posx, 0.0f) << "not pushed";
    EXPECT_EQ(at(hidden)->flags & ZO_ACTOR_FORCECOLLISION, 0u);
    EXPECT_EQ(at(neighbour)->posx, 3.0f);
    // A null record is accepted and ignored; the check is simply that the call returns.
    zo_physic_manage(nullptr);
}

// The radii add up to 10 and the centres are 6 apart, so the overlap of 4 is split into 2 for each
// actor. One step flags both, but an actor's flag is used up only by its own 2D test, so b keeps
// its flag until b is stepped.
TEST_F(PhysicTest, ContactsFlagBothActors)
{
    const int32_t a = body({0, 0, 0});
    const int32_t b = body({6, 0, 0});
    attach({a, b});
    zo_physic_manage(physic(a));
    EXPECT_NEAR(at(a)->posx, -2.0f, 1e-4f) << "pushed apart, equal masses";
    EXPECT_NEAR(at(b)->posx, 8.0f, 1e-4f);
    // a's own 2D test at the end of its step took its forced collision
    EXPECT_EQ(zo_actor_getlastcollision(at(a)), 1);
    EXPECT_NE(at(b)->flags & ZO_ACTOR_FORCECOLLISION, 0u);
    zo_physic_manage(physic(b));
    EXPECT_EQ(zo_actor_getlastcollision(at(b)), 1);
    EXPECT_EQ(at(b)->flags & ZO_ACTOR_FORCECOLLISION, 0u);
}

// Neither neighbour has a physics record, so the automat decides whether it takes part. Both
// overlap the moving actor by the same 4 units, which leaves the enabled flag as the only
// difference that matters.
TEST_F(PhysicTest, ContactsWithAutomatActors)
{
    const int32_t a = body({0, 0, 0});
    const int32_t walker = body({6, 0, 0});
    const int32_t sleeper = body({-6, 0, 0});
    attach({a});
    zo_tautomat *awake = zo_automat_new(), *asleep = zo_automat_new();
    at(walker)->automat = awake;
    at(sleeper)->automat = asleep;
    awake->flags |= ZO_AUTOMAT_ENABLED;
    asleep->flags &= ~ZO_AUTOMAT_ENABLED;
    zo_physic_manage(physic(a));
    EXPECT_NE(at(walker)->flags & ZO_ACTOR_FORCECOLLISION, 0u) << "an active automat";
    EXPECT_EQ(at(sleeper)->flags & ZO_ACTOR_FORCECOLLISION, 0u) << "a disabled one";
    EXPECT_EQ(at(sleeper)->posx, -6.0f);
    // The actors outlive both automats, so their references are cleared before the automats are
    // freed.
    at(walker)->automat = at(sleeper)->automat = nullptr;
    zo_automat_free(awake);
    zo_automat_free(asleep);
}

// The link runs both ways, from record to actor and from actor to record, and each change must
// leave both ends agreeing. Otherwise freeing a replaced record could wipe out the actor's newer
// one.
TEST_F(PhysicTest, AttachmentFollowsTheLastRecord)
{
    const int32_t i = body({0, 0, 0});
    const int32_t j = body({50, 0, 0});
    attach({i});
    zo_tphysic *first = physic(i);
    zo_tphysic *second = zo_physic_new();
    records.push_back(second);

    // the actor takes the second record; the first lets go of the actor
    zo_physic_setactor(second, at(i));
    EXPECT_EQ(at(i)->physic, second);
    EXPECT_EQ(zo_physic_getactor(first), nullptr);
    // freeing the first leaves the actor's new record alone
    zo_physic_free(first);
    // The first record is at the front because attach stored it before the second was added; left
    // in the list, it would be freed again in TearDown.
    records.erase(records.begin());
    EXPECT_EQ(at(i)->physic, second);

    // moving the record to another actor clears the old one's reference
    zo_physic_setactor(second, at(j));
    EXPECT_EQ(at(i)->physic, nullptr);
    EXPECT_EQ(at(j)->physic, second);
    // a null actor detaches it
    zo_physic_setactor(second, nullptr);
    EXPECT_EQ(at(j)->physic, nullptr);
    EXPECT_EQ(zo_physic_getactor(second), nullptr);

    // freeing an attached record clears the actor's reference
    zo_physic_setactor(second, at(j));
    zo_physic_free(second);
    records.clear();
    EXPECT_EQ(at(j)->physic, nullptr);
}

TEST_F(PhysicTest, ScriptNames)
{
    const std::vector<std::string> names = registered(zo_physic_ginstall);
    ASSERT_EQ(names.size(), 13u);
    EXPECT_EQ(names.front(), "zo_physic_ginstall");
    EXPECT_EQ(names.back(), "zo_physic_setgravity");

    zo_tphysic *r = (zo_tphysic *)callVoid("zo_physic_new");
    ASSERT_NE(r, nullptr);
    // A record created through the script call is an ordinary one that the caller must free, so it
    // joins the list for TearDown.
    records.push_back(r);
    callInt("zo_physic_setgravity", {r, 0.005f});
    EXPECT_EQ(callFloat("zo_physic_getgravity", {r}), 0.005f);
    callInt("zo_physic_settype", {r, 3});
    EXPECT_EQ(callInt("zo_physic_gettype", {r}), 3);
    const int32_t i = body({0, 0, 0});
    callInt("zo_physic_setactor", {r, at(i)});
    EXPECT_EQ(callVoid("zo_physic_getactor", {r}), at(i));
    callInt("zo_physic_install", {base});
    EXPECT_EQ(ptr_tglobalphysic->base, base);

    // Counted just before the four null calls, so the final check covers them alone: each gives a
    // zero or null result and raises exactly one error in the total.
    const int32_t errors = errorCount();
    EXPECT_EQ(callFloat("zo_physic_getgravity", {nullptr}), 0.0f);
    EXPECT_EQ(callInt("zo_physic_gettype", {nullptr}), 0);
    EXPECT_EQ(callVoid("zo_physic_getactor", {nullptr}), nullptr);
    EXPECT_EQ(callInt("zo_physic_install", {nullptr}), 0);
    EXPECT_EQ(ptr_tglobalphysic->base, base) << "a null base is refused";
    EXPECT_EQ(errorCount(), errors + 4);
}
