// The model entry's wrapper: one per entry, released whenever the base's model table may
// move, and handed to the particle template as its entry.
#include "engine/classes/tests/classes_fixture.h"

#include "engine/3d/scene/zo_scn3d.h"
#include "engine/base/zo_base.h"
#include "engine/classes/zo_base.h"
#include "engine/classes/zo_model.h"
#include "engine/classes/zo_particle.h"
#include "engine/classes/zo_scn3d.h"
#include "engine/classes/zo_skin.h"
#include "engine/data/zo_array.h"

#include <gtest/gtest.h>

namespace
{

// Exercises wrappers bound to entries of a base's model table, either in the fixture's plain
// zo_tbase or in one owned by a zo_base object. Each test inserts or loads models, asks
// getparentclass or the base for the wrapper, acts through it and then reads the entry to see the
// effect. A wrapper is valid until the table may move, so after an insertion or a load it has to
// be looked up again. TearDown cleans up the plain base by hand; tests that make a zo_base release
// everything with its free().
class ModelWrapper : public ClassTest
{
protected:
    zo_tbase base{};

    void TearDown() override
    {
        // The entries hold the links to their wrappers, so the callbacks have to run before the
        // table's memory is released. A base that was left empty skips the loop.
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
    // The setter answers the entry itself, not the wrapper.
    EXPECT_EQ(w->setflagdynamiccollision(), &base.model[0]);
    EXPECT_EQ(zo_model_getflagdynamiccollision(&base.model[0]), 1);
    w->setdynamiclighttype(4);
    EXPECT_EQ(base.model[0].dynamiclighttype, 4);
    EXPECT_EQ(w->getskin(), nullptr);
    EXPECT_EQ(blocksTagged(zo_model::source), 1);

    zo_base_insertmodel(&base, "bee");
    EXPECT_EQ(blocksTagged(zo_model::source), 0) << "inserting released the wrapper";
    EXPECT_EQ(base.model[0].parent, nullptr);
    // The pointer w is dead from here on, although its entry is still at index 0. The lookup finds
    // no bound wrapper and makes a new one for the same entry.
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
    // A null wrapper stores a null model, so the entry left by the previous call does not linger,
    // and the other six values are still written.
    zo_particle::setinstance(nullptr, 4, 12, 5, 6, 7, 8);
    EXPECT_EQ(ptr_tparticleparam->model, nullptr);
    EXPECT_EQ(ptr_tparticleparam->material, 4);
    EXPECT_EQ(ptr_tparticleparam->rendermode, 12);
    EXPECT_EQ(ptr_tparticleparam->mapu, 5.0f);
    EXPECT_EQ(ptr_tparticleparam->mapv, 6.0f);
    EXPECT_EQ(ptr_tparticleparam->mapspan, 7.0f);
    EXPECT_EQ(ptr_tparticleparam->size, 8.0f);
}

TEST_F(ModelWrapper, LoadGivesTheBaseTheFilesEntryThroughTheLookup)
{
    zo_base *saver = zo_base::newbase();
    saver->insertmodel("frog");
    zo_tmodel *frog = zo_base_getnamedmodel(saver->getbaseclass(), "frog");
    zo_model_setmass(frog, 7);
    ASSERT_EQ(zo_model_save(frog, "frog.mdl"), 0);
    // The entry goes with its base, so what the load below returns comes from the file.
    saver->free();

    zo_base *b = zo_base::newbase();
    b->insertmodel("toad");
    // A failed load adds no entry: the count below is 2, from "toad" and "frog" alone.
    EXPECT_EQ(zo_model::load(b, "missing.mdl"), nullptr);
    zo_model *loaded = zo_model::load(b, "frog.mdl");
    ASSERT_NE(loaded, nullptr);
    zo_tbase *record = b->getbaseclass();
    ASSERT_EQ(record->nbmodel, 2);
    EXPECT_EQ(loaded->getbaseclass(), &record->model[1]);
    EXPECT_EQ(zo_model_getmass(loaded->getbaseclass()), 7);
    EXPECT_EQ(b->getnamedmodel("FROG"), loaded) << "the entry's one wrapper";

    // From this call on loaded must not be used. The entry stays at index 1, but its wrapper is
    // replaced by the one returned here.
    zo_model *again = zo_model::load(b, "frog.mdl");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getbaseclass(), &record->model[1]) << "the entry of that name reused";
    EXPECT_EQ(record->nbmodel, 2);
    EXPECT_EQ(blocksTagged(zo_model::source), 1) << "the loader released the first wrapper";
    b->free();
    EXPECT_EQ(blocksTagged(zo_model::source), 0);
}

TEST_F(ModelWrapper, InsertskinGivesTheEntryTheSceneInTheBasesWorld)
{
    zo_base *b = zo_base::newbase();
    b->insertmodel("beetle");
    zo_model *m = b->getnamedmodel("beetle");
    ASSERT_NE(m, nullptr);
    zo_tscn3d *scene = zo_scn3d_new();
    // The box reaches 5.5 to either side of its centre at y -2.5, which gives the range from -8 to
    // 3.
    zo_scn3d_createbox(scene, "body", 0, -2.5f, 0, 1, 5.5f, 2, 0, 12, 255, 255, 255, 255);
    m->insertskin(b, zo_scn3d::getparentclass(scene));
    zo_skin *skin = m->getskin();
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->getscn3d(0)->getbaseclass(), scene) << "the skin took the scene over";
    float size = 0, radius = 0;
    zo_model_getcolcylinder(m->getbaseclass(), &size, &radius);
    EXPECT_EQ(size, 8.5f) << "the cylinder of the scene's box, y from -8 to 3";
    EXPECT_EQ(radius, 2.5f);
    // The scene has no free of its own here: it belongs to the skin, the skin to the entry, and
    // the entry to the base.
    b->free();
    EXPECT_EQ(blocksTagged(zo_scn3d::source), 0);
}

} // namespace
