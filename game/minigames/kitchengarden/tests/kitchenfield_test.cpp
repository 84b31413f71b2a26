// The kitchen garden's vegetables: the pools, growing in a free cell, a pool with no
// record left, sinking back at the end of the lifespan, and picking within reach into
// a bag of three.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/kernel/zo_sys.h"
#include "game/core/entity.h"
#include "game/core/tests/world_fixture.h"
#include "game/minigames/kitchengarden/kitchenfield.h"

namespace
{

// Takes vegetables of a KitchenField through their life and checks that the active flag, the
// on-field count and the patch's cell holder stay in step. One Vegetable pointer is at once pool
// record, entry of the field list and holder of a cell, so the tests follow it from CreateObject,
// which fills the pools, through SpawnVegetable to UpdateLifespans, or to TakeInReach and then
// Stow. The fixture adds the object files before a test creates the pools.
const char *const kFiles[3] = {"config/Objects/cabbage.cfg", "config/Objects/radish.cfg",
                               "config/Objects/carrot.cfg"};

class KitchenFieldTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        for (const char *f : kFiles)
            addDiscFile(f, "Name(\"Boy\")\nModel(\"models/boy.mdl\")\n");
        // The fixed seed makes the drawn cells repeat from run to run; the checks that expect
        // nothing to pick need no other vegetable standing in the triangle.
        zo_sys_random = 99;
    }
    void TearDown() override
    {
        // The field is a member and outlives TearDown, so it is released by hand while the
        // fixture's world is still there.
        field.Release();
        WorldTest::TearDown();
    }
    KitchenField field;
};

TEST_F(KitchenFieldTest, PoolsGrowInFreeCellsUntilAPoolIsUsedUp)
{
    field.CreateObject(2, kFiles);
    for (int t = 0; t < 3; t++) {
        ASSERT_EQ(field.GetPool(t).size(), 2u);
        for (const KitchenField::Vegetable *v : field.GetPool(t)) {
            EXPECT_EQ(v->type, t);
            EXPECT_FALSE(v->active);
            ASSERT_NE(v->entity, nullptr);
        }
    }
    // cabbages only: two grow, the third finds no inactive record
    std::set<int> cells;
    for (int i = 0; i < 2; i++) {
        // The first share is for radishes and the second for cabbages, so 0 and 1 let cabbages
        // grow alone.
        ASSERT_TRUE(field.SpawnVegetable(0.0f, 1.0f));
        const KitchenField::Vegetable *v = field.GetField().back();
        EXPECT_EQ(v->type, KitchenPatch::eCabbage);
        EXPECT_TRUE(v->active);
        const int cell = field.GetPatch().CellOf(v);
        ASSERT_GE(cell, 0);
        EXPECT_TRUE(field.GetPatch().IsReachable(cell));
        EXPECT_EQ(v->entity->mPosition.x, field.GetPatch().GetCell(cell).position.x);
        EXPECT_EQ(v->entity->mPosition.z, field.GetPatch().GetCell(cell).position.z);
        cells.insert(cell);
    }
    EXPECT_EQ(cells.size(), 2u) << "two different cells";
    EXPECT_FALSE(field.SpawnVegetable(0.0f, 1.0f));
    EXPECT_EQ(field.GetOnFieldCount(), 2) << "the count is not raised";
    int held = 0;
    for (int i = 0; i < KitchenPatch::kCellCount; i++)
        held += field.GetPatch().GetCell(i).holder ? 1 : 0;
    EXPECT_EQ(held, 2) << "no cell held for the vegetable that did not grow";
    // radishes still grow
    EXPECT_TRUE(field.SpawnVegetable(1.0f, 0.0f));
    EXPECT_EQ(field.GetField().back()->type, KitchenPatch::eRadish);
    EXPECT_EQ(field.GetOnFieldCount(), 3);
}

TEST_F(KitchenFieldTest, ALifespanEndingBeforeThePressLeavesNothingToPick)
{
    field.CreateObject(1, kFiles);
    ASSERT_TRUE(field.SpawnVegetable(0.0f, 1.0f));
    KitchenField::Vegetable *v = field.GetField().back();
    const int cell = field.GetPatch().CellOf(v);
    // the gardener stands 40 units short of it, walking toward it along -z
    const zo_vector3d at = v->entity->mPosition;
    const zo_vector3d p(at.x, 0, at.z + 40), back(0, 0, 1);
    // The elapsed time is set by hand on both sides of the limit: 4.99 of 5 keeps the vegetable,
    // exactly 5 ends it.
    v->lifespan.mElapsed = 4.99f;
    field.UpdateLifespans(5.0f);
    EXPECT_EQ(field.GetOnFieldCount(), 1) << "still growing";
    v->lifespan.mElapsed = 5.0f;
    field.UpdateLifespans(5.0f);
    EXPECT_EQ(field.GetOnFieldCount(), 0);
    EXPECT_FALSE(v->active);
    EXPECT_EQ(field.GetPatch().GetCell(cell).holder, nullptr);
    std::vector<KitchenField::Vegetable *> bag;
    // The spot 40 units ahead is well within the reach of 100, so the null comes from the
    // vegetable being gone, not from the distance.
    EXPECT_EQ(field.TakeInReach(p, back, 100.0f, 0.0f, bag), nullptr);
    EXPECT_TRUE(bag.empty());
}

TEST_F(KitchenFieldTest, PickingWithinReachIntoABagOfThree)
{
    field.CreateObject(4, kFiles);
    for (int i = 0; i < 4; i++)
        ASSERT_TRUE(field.SpawnVegetable(0.0f, 1.0f));
    // every vegetable straight ahead of its own gardener in turn
    std::vector<KitchenField::Vegetable *> bag;
    for (int i = 0; i < 4; i++) {
        // A pick takes the vegetable off the field list, so the front is a new one on each pass.
        KitchenField::Vegetable *v = field.GetField().front();
        const zo_vector3d at = v->entity->mPosition;
        const int cell = field.GetPatch().CellOf(v);
        // facing away from it: nothing
        EXPECT_EQ(field.TakeInReach({at.x, 0, at.z + 40}, {0, 0, -1}, 100.0f, 0.0f, bag), nullptr);
        // out of reach: nothing
        EXPECT_EQ(field.TakeInReach({at.x, 0, at.z + 140}, {0, 0, 1}, 100.0f, 0.0f, bag), nullptr);
        KitchenField::Vegetable *taken =
            field.TakeInReach({at.x, 0, at.z + 40}, {0, 0, 1}, 100.0f, 0.0f, bag);
        if (i == 3) {
            EXPECT_EQ(taken, nullptr) << "a fourth is refused until the bag is emptied";
            EXPECT_EQ(bag.size(), 3u);
            bag.clear();
            // The refusal left v on the field, so the same call succeeds once the bag is empty.
            EXPECT_EQ(field.TakeInReach({at.x, 0, at.z + 40}, {0, 0, 1}, 100.0f, 0.0f, bag), v);
            break;
        }
        ASSERT_EQ(taken, v);
        EXPECT_EQ(bag.size(), size_t(i + 1));
        // The count falls at the pick, not at Stow: 3 after the first, 2 after the second, 1 after
        // the third.
        EXPECT_EQ(field.GetOnFieldCount(), 3 - i);
        EXPECT_EQ(field.GetPatch().CellOf(v), cell) << "held until the grab stows it";
        field.Stow(v);
        EXPECT_FALSE(v->active);
        EXPECT_EQ(field.GetPatch().CellOf(v), -1);
    }
}

} // namespace
