// The particle facade's methods are the template setters: what they store is what the
// module's setters store.
#include "engine/classes/tests/classes_fixture.h"

#include <gtest/gtest.h>

#include "engine/classes/zo_base.h"
#include "engine/classes/zo_particle.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_sys.h"

namespace
{

// Checks the static zo_particle methods by reading the one shared template behind
// ptr_tparticleparam, then launches particles from it into a base's list. The setters build up
// state that stays between calls, and launch reads whatever they left. Both tests therefore reset
// the template before and after their work.
TEST(ParticleFacade, MethodsFillTheTemplateAsTheSetters)
{
    zo_tparticleparam *t = ptr_tparticleparam;
    *t = zo_tparticleparam();
    zo_particle::setflag(8, -3, 0.25f);
    zo_particle::setpos(1, 2, 3, 9);
    zo_particle::setang(4, 5, 6);
    zo_particle::setemitersize(7, 8, 9);
    zo_particle::setrotation(0.5f, 0.25f, 0.125f);
    zo_particle::setglobalcolor(10, 20, 30);
    zo_particle::setstartcolor(0, 250);
    zo_particle::setgravity(1.5f, 0.01f, 40.0f);
    EXPECT_EQ(t->flag, 8);
    // The life count of -3 passed above ends as 0, not as a negative count.
    EXPECT_EQ(t->lifecount, 0);
    EXPECT_EQ(t->maxspeed, 0.25f);
    EXPECT_EQ(t->posz, 3.0f);
    EXPECT_EQ(t->sector, 9);
    EXPECT_EQ(t->angy, 5.0f);
    EXPECT_EQ(t->emitz, 9.0f);
    EXPECT_EQ(t->rotz, 0.125f);
    EXPECT_EQ(t->globalgreen, 20);
    // A time of 0 makes the alpha fade complete at once, at 1. The colour's time of 250 starts at
    // 0 and advances by 1/250 = 0.004.
    EXPECT_EQ(t->alphafade, 1.0f);
    EXPECT_EQ(t->colorfade, 0.0f);
    EXPECT_EQ(t->colorfadestep, 0.004f);
    EXPECT_EQ(t->ground, 40.0f);
    zo_particle::setflag(0, 100, 0.0f);
    zo_particle::setcolor(0, 0, 0, 0, 100, 200, 300, 400);
    zo_particle::setscale(0, 50);
    // The steps spread each change over the life count of 100, so setflag has to come first: alpha
    // 100/100 = 1, blue 400/100 = 4, scale 50/100 = 0.5.
    EXPECT_EQ(t->alphastep, 1.0f);
    EXPECT_EQ(t->bluestep, 4.0f);
    EXPECT_EQ(t->scalestep, 0.5f);
    zo_particle::setvector(0, 0, 2);
    // The vector is stored with length 1, so (0, 0, 2) becomes (0, 0, 1).
    EXPECT_EQ(t->dirz, 1.0f);
    *t = zo_tparticleparam();
}

class ParticleLaunch : public ClassTest
{
};

TEST_F(ParticleLaunch, LaunchPutsTheTemplatesParticlesIntoTheWrappedBase)
{
    *ptr_tparticleparam = zo_tparticleparam();
    zo_base *b = zo_base::newbase();
    zo_particle::setflag(0, 500, 0.0f);
    zo_particle::setpos(1, 2, 3, -1);
    EXPECT_EQ(zo_particle::launch(b, 2), -1) << "a base without a particle list";
    zo_tbase *record = b->getbaseclass();
    record->particle = zo_particle_newlistdebug("test", 1);
    EXPECT_EQ(zo_particle::launch(b, 3), 0);
    // A negative count is refused and leaves the list as it was, with the three particles of the
    // launch before.
    EXPECT_EQ(zo_particle::launch(b, -1), -1);
    ASSERT_EQ(zo_xarray_getnbcell(record->particle), 3);
    const zo_tparticle *p = (const zo_tparticle *)zo_xarray_getcellfirst(record->particle, 0);
    EXPECT_EQ(p->lifecount, 500);
    EXPECT_EQ(p->posz, 3.0f);
    zo_xarray_freedebug(record->particle, "test", 1);
    // The list was freed by hand, so the pointer is cleared before the base is freed and no stale
    // list is left in it.
    record->particle = nullptr;
    b->free();
    *ptr_tparticleparam = zo_tparticleparam();
}

} // namespace
