// The model entry's wrapper: one per entry, released whenever the base's model table may
// move, and handed to the particle template as its entry.
#include "engine/classes/tests/classes_fixture.h"

#include "engine/classes/zo_model.h"
#include "engine/classes/zo_particle.h"
#include "engine/data/zo_array.h"
#include "engine/world/zo_base.h"

#include <gtest/gtest.h>

namespace
{

class ModelWrapper : public ClassTest
{
protected:
    zo_tbase base{};

    void TearDown() override
    {
        for (int32_t i = 0; i < base.nbmodel; i++)
            if (base.model[i].callback)
                base.model[i].callback(base.model[i].parent);
        zo_array_freedebug(&base.nbmodel, (void **)&base.model, "test", 1);
        *ptr_tparticleparam = zo_tparticleparam();
        ClassTest::TearDown();
    }
};

TEST_F(ModelWrapper, AnEntrysWrapperGoesWhenTheTableMayMove)
{
    zo_base_insertmodel(&base, "ant");
    zo_model *w = zo_model::getparentclass(zo_base_getnamedmodel(&base, "ant"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(zo_model::getparentclass(&base.model[0]), w) << "one wrapper per entry";
    EXPECT_EQ(w->setflagdynamiccollision(), &base.model[0]);
    EXPECT_EQ(zo_model_getflagdynamiccollision(&base.model[0]), 1);
    w->setdynamiclighttype(4);
    EXPECT_EQ(base.model[0].dynamiclighttype, 4);
    EXPECT_EQ(w->getskin(), nullptr);
    EXPECT_EQ(blocksTagged(zo_model::source), 1);

    zo_base_insertmodel(&base, "bee");
    EXPECT_EQ(blocksTagged(zo_model::source), 0) << "inserting released the wrapper";
    EXPECT_EQ(base.model[0].parent, nullptr);
    zo_model *again = zo_model::getparentclass(&base.model[0]);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getbaseclass(), &base.model[0]);
}

TEST_F(ModelWrapper, TheParticleTemplateTakesTheWrappersEntry)
{
    zo_base_insertmodel(&base, "leaf");
    zo_model *w = zo_model::getparentclass(&base.model[0]);
    zo_particle::setinstance(w, 3, 25, 1, 2, 64, 10);
    EXPECT_EQ(ptr_tparticleparam->model, &base.model[0]);
    EXPECT_EQ(ptr_tparticleparam->material, 3);
    zo_particle::setinstance(nullptr, 4, 12, 5, 6, 7, 8);
    EXPECT_EQ(ptr_tparticleparam->model, nullptr);
    EXPECT_EQ(ptr_tparticleparam->material, 4);
    EXPECT_EQ(ptr_tparticleparam->rendermode, 12);
    EXPECT_EQ(ptr_tparticleparam->mapu, 5.0f);
    EXPECT_EQ(ptr_tparticleparam->mapv, 6.0f);
    EXPECT_EQ(ptr_tparticleparam->mapspan, 7.0f);
    EXPECT_EQ(ptr_tparticleparam->size, 8.0f);
}

} // namespace
