// Base and actor wrappers: made with the base, one wrapper per record on every lookup,
// actor and model wrappers released whenever their tables may move, the records of
// wrapper arguments passed on, and everything gone with free().
#include "engine/classes/tests/classes_fixture.h"

#include "engine/classes/zo_actor.h"
#include "engine/classes/zo_base.h"
#include "engine/picture/zo_bitmap.h"

#include <gtest/gtest.h>

namespace
{

// Checks how base, actor and model wrappers are tied to their records. A wrapper is made on the
// first lookup and answered again on later ones, until an insert or delete in the table releases
// it. The tests count memory blocks by source tag to see when wrappers come and go, and compare
// wrapper results with the records behind them.
class BaseWrapper : public ClassTest
{
protected:
    void SetUp() override
    {
        ClassTest::SetUp();
        zo_bitmap_install();
    }
};

TEST_F(BaseWrapper, LookupsAnswerOneWrapperUntilTheTableMoves)
{
    zo_base *base = zo_base::newbase();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(zo_base::getparentclass(base->getbaseclass()), base);
    zo_world3d *world = base->getworld3d();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(base->getworld3d(), world);

    base->insertmodel("frog");
    base->insertmodel("toad");
    for (const char *name : {"a", "b", "c"})
        base->insertactor(name, 1, 1.0f, 2.0f, 3.0f, 0, 0, 0);
    EXPECT_EQ(base->getnbactor(), 3);
    zo_actor *actor = base->getindexedactor(2);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(base->getindexedactor(2), actor) << "one wrapper per actor";
    // The actor was inserted as "c", so finding it as "C" shows that the name lookup ignores case.
    EXPECT_EQ(base->getnamedactor("C"), actor);
    EXPECT_EQ(base->getactorindex(actor), 2);
    // Three actors exist but only one was looked up, so there is one wrapper: inserting an actor
    // makes none.
    EXPECT_EQ(blocksTagged("zo_actor.h"), 1);
    zo_model *model = base->getnamedmodel("toad");
    EXPECT_EQ(base->getmodelindex(model), 1);

    // From here the pointer in actor is dead and must not be used; a new lookup is needed.
    base->insertactor("d", 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(blocksTagged("zo_actor.h"), 0) << "released before the table moved";
    // The record's link is cleared too, otherwise the next lookup would answer the deleted
    // wrapper.
    EXPECT_EQ(base->getbaseclass()->actor[2].parent, nullptr);
    zo_actor *again = base->getindexedactor(2);
    ASSERT_NE(again, nullptr);
    // The record's address is taken afresh from the base, because the insert may have moved the
    // table.
    EXPECT_EQ(again->getbaseclass(), &base->getbaseclass()->actor[2]);
    EXPECT_EQ(blocksTagged("zo_actor.h"), 1);

    base->insertmodel("newt");
    EXPECT_EQ(blocksTagged("zo_model.h"), 0) << "model wrappers go with an insert";
    // Three models are in the table now, at 0 to 2, so index 3 is just past the end.
    EXPECT_EQ(base->getindexedmodel(3), nullptr);
    EXPECT_EQ(base->getindexedactor(9), nullptr);

    // A delete releases the actor wrappers just as an insert does, so again is dead after this.
    base->deleteactor(0);
    EXPECT_EQ(blocksTagged("zo_actor.h"), 0);
    base->free();
    EXPECT_EQ(blocksTagged("zo_base.h"), 0);
    EXPECT_EQ(blocksTagged("zo_base.cpp"), 0);
    EXPECT_EQ(blocksTagged("zo_base_table.cpp"), 0);
}

TEST_F(BaseWrapper, ActorMethodsForwardToTheRecord)
{
    zo_base *base = zo_base::newbase();
    base->insertmodel("frog");
    base->insertactor("parent", 0, 0, 0, 0, 0, 0, 0);
    base->insertactor("child", 0, 0, 0, 0, 0, 0, 0);
    zo_actor *parent = base->getindexedactor(0);
    zo_actor *child = base->getindexedactor(1);
    zo_tactor *record = child->getbaseclass();

    child->setfirstpos(1.0f, 2.0f, 3.0f);
    float x, y, z;
    // The current position is read although only the first position was set: placing an actor also
    // moves it there.
    child->getpos(&x, &y, &z);
    EXPECT_EQ(y, 2.0f);
    child->setang(1, 2, 3);
    int32_t ax, ay, az;
    child->getang(&ax, &ay, &az);
    EXPECT_EQ(az, 3);
    child->setdisplayon();
    EXPECT_EQ(child->getdisplaystate(), 1);
    child->setnextanim(7); // no animations: 0
    EXPECT_EQ(child->getcurrentanim(), 0);
    child->setcolcylinderid(6);
    EXPECT_EQ(record->colcylinderid, 6u);
    EXPECT_STREQ(child->getmodelname(base), "frog");
    EXPECT_EQ(child->getskin(), nullptr);

    // The attach point lives on the stack, so its wrapper is not released with the base and has to
    // be deleted by hand below.
    zo_tobj3d point{};
    zo_obj3d *wrapped = zo_obj3d::getparentclass(&point);
    // The call takes wrappers, but the record must end up holding the records behind them, as the
    // next two checks show.
    child->link(parent, wrapped, nullptr, nullptr);
    EXPECT_EQ(record->parentactor, parent->getbaseclass());
    EXPECT_EQ(record->attachpoint[0], &point);
    child->unlink();
    EXPECT_EQ(record->parentactor, nullptr);
    zo_obj3d::deleteclass(wrapped);
    // The point outlives its wrapper, so no pointer to the deleted object is left in it.
    point.parent = nullptr;
    base->free();
    EXPECT_EQ(blocksTagged("zo_actor.h"), 0);
}

TEST_F(BaseWrapper, LoadOfAMissingFileMakesNoWrapper)
{
    // A failed load answers null, and the block count shows that no half-made wrapper stays
    // behind.
    EXPECT_EQ(zo_base::load("nowhere.wld"), nullptr);
    EXPECT_EQ(blocksTagged("zo_base.h"), 0);
}

} // namespace
