// The particle facade's methods are the template setters: what they store is what the
// module's setters store.
#include <gtest/gtest.h>

#include "engine/classes/zo_particle.h"

namespace
{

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
    EXPECT_EQ(t->lifecount, 0);
    EXPECT_EQ(t->maxspeed, 0.25f);
    EXPECT_EQ(t->posz, 3.0f);
    EXPECT_EQ(t->sector, 9);
    EXPECT_EQ(t->angy, 5.0f);
    EXPECT_EQ(t->emitz, 9.0f);
    EXPECT_EQ(t->rotz, 0.125f);
    EXPECT_EQ(t->globalgreen, 20);
    EXPECT_EQ(t->alphafade, 1.0f);
    EXPECT_EQ(t->colorfade, 0.0f);
    EXPECT_EQ(t->colorfadestep, 0.004f);
    EXPECT_EQ(t->ground, 40.0f);
    zo_particle::setflag(0, 100, 0.0f);
    zo_particle::setcolor(0, 0, 0, 0, 100, 200, 300, 400);
    zo_particle::setscale(0, 50);
    EXPECT_EQ(t->alphastep, 1.0f);
    EXPECT_EQ(t->bluestep, 4.0f);
    EXPECT_EQ(t->scalestep, 0.5f);
    zo_particle::setvector(0, 0, 2);
    EXPECT_EQ(t->dirz, 1.0f);
    *t = zo_tparticleparam();
}

} // namespace
