// Simple physics inside a running base: installed with the base, stepped once per
// frame for every actor that holds a record, records freed when the base stops.
#include "engine/base/tests/base_fixture.h"

#include "engine/base/zo_eventbox.h"
#include "engine/base/zo_physic.h"

class PhysicRunTest : public BaseRunTest
{
};

TEST_F(PhysicRunTest, TheRunningBaseStepsPhysicsEachFrame)
{
    zo_tbase *base = newbase();
    addactor(base, "faller", 0, 0, -150, 0);
    zo_teventbox *ground = zo_eventbox_new(); // its top face at y 0
    zo_eventbox_setsize(ground, 5000, 100, 5000);
    zo_eventbox_setfirstpos(ground, 0, 100, 0);
    zo_eventbox_setcollisionid(ground, 1);
    zo_base_inserteventbox(base, ground);
    zo_base_install(base);
    EXPECT_EQ(ptr_tglobalphysic->base, base);

    zo_tactor *faller = zo_base_getindexedactor(base, 0);
    zo_actor_setcolcylinderid(faller, 1);
    zo_tphysic *physic = zo_physic_new();
    zo_physic_setactor(physic, faller);

    frame(base); // finds the floor 150 below
    frame(base); // too far above it: the fall begins
    ASSERT_NE(physic->flags & ZO_PHYSIC_FALLING, 0);
    frame(base);
    frame(base);
    EXPECT_NEAR(faller->posy, -150.0f + 0.002f * 16 * 16, 1e-4f) << "one frame of 16 ms";
    for (int32_t k = 0; k < 30; k++)
        frame(base);
    EXPECT_EQ(physic->flags & ZO_PHYSIC_FALLING, 0);
    EXPECT_EQ(faller->posy, 0.0f);
    EXPECT_EQ(physic->fallheight, -150.0f);

    // a locked base runs no physics
    faller->posy = -50.0f;
    zo_base_lock(base);
    frame(base);
    EXPECT_EQ(faller->posy, -50.0f);
    zo_base_unlock(base);
    frame(base);
    EXPECT_EQ(faller->posy, 0.0f);
    // the stop frees the record with the actors' run-time state (leaks are checked)
}
