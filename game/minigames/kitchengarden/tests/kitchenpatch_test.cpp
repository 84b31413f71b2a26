// The kitchen garden's patch: where the draw can grow a vegetable, a full patch, the
// pick-up triangle, the kind of a draw and the combo scores.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "engine/kernel/zo_sys.h"
#include "game/minigames/kitchengarden/kitchenpatch.h"

namespace
{

using V = KitchenPatch::VegetableType;
const V C = KitchenPatch::eCabbage;
const V R = KitchenPatch::eRadish;
const V K = KitchenPatch::eCarrot;

TEST(KitchenPatch, CellsAndTheDrawCentre)
{
    KitchenPatch patch;
    // Cells lie 115 units apart, rows running toward -x and columns toward +z: seven steps lead
    // from 400 to -405 and from -400 to 405.
    EXPECT_EQ(patch.GetCell(0).position.x, 400.0f);
    EXPECT_EQ(patch.GetCell(0).position.z, -400.0f);
    EXPECT_EQ(patch.GetCell(KitchenPatch::CellIndex(7, 7)).position.x, -405.0f);
    EXPECT_EQ(patch.GetCell(KitchenPatch::CellIndex(7, 7)).position.z, 405.0f);
    // The centre lies between rows 4 and 5 (400 - 4.5 x 115) and between columns 3 and 4 (-400 +
    // 3.5 x 115).
    EXPECT_EQ(patch.GetDrawCentre().x, -117.5f);
    EXPECT_EQ(patch.GetDrawCentre().z, 2.5f);
    // bounds included: a point on the line between two cells belongs to the first
    const zo_vector3d border(400.0f - 57.5f, 0.0f, -400.0f);
    EXPECT_EQ(patch.FindFreeCellAt(border), 0);
    // The patch's own address serves as a holder that is not null and can be looked up again; with
    // cell 0 held, the border point falls to its neighbour.
    patch.Hold(0, &patch);
    EXPECT_EQ(patch.FindFreeCellAt(border), KitchenPatch::CellIndex(1, 0));
    EXPECT_EQ(patch.CellOf(&patch), 0);
    patch.Free(0);
    EXPECT_EQ(patch.CellOf(&patch), -1);
    EXPECT_EQ(patch.FindFreeCellAt({1000.0f, 0.0f, 0.0f}), -1);
}

TEST(KitchenPatch, SeededDrawsReachTheSame56Cells)
{
    zo_sys_random = 2024;
    KitchenPatch patch;
    std::set<int> drawn;
    int offPatch = 0;
    for (int i = 0; i < 100000; i++) {
        // Nothing is held in this test, so -1 means a point outside the patch: the disc ends at x
        // = -117.5 - 460 = -577.5, but row 7 already at -405 - 57.5 = -462.5.
        const int cell = patch.FindFreeCellAt(patch.DrawPoint());
        if (cell >= 0)
            drawn.insert(cell);
        else
            offPatch++; // the disc reaches past the patch's last row
    }
    EXPECT_GT(offPatch, 0);
    std::set<int> reachable;
    for (int i = 0; i < KitchenPatch::kCellCount; i++)
        if (patch.IsReachable(i))
            reachable.insert(i);
    ASSERT_EQ(reachable.size(), 56u);
    // std::includes needs both ranges sorted, which a std::set gives.
    EXPECT_TRUE(std::includes(reachable.begin(), reachable.end(), drawn.begin(), drawn.end()));
    // row 0, columns 3 and 4 only touch the disc at its edge: radius 460 at angle 0
    EXPECT_GE(drawn.size(), 54u);
    // x = 342.5 is the line between rows 0 and 1, and z = 2.5 the line between columns 3 and 4, so
    // four cells share this point and the first of them is returned.
    EXPECT_EQ(patch.FindFreeCellAt({-117.5f + 460.0f, 0.0f, 2.5f}), KitchenPatch::CellIndex(0, 3));
    // These six cells and the two of row 1 below are out of the disc's reach, which leaves 64 - 8
    // = 56. The nearest corner of row 1 column 0 is 345 away on both axes, about 488 from the
    // centre.
    for (int c : {0, 1, 2, 5, 6, 7})
        EXPECT_EQ(drawn.count(KitchenPatch::CellIndex(0, c)), 0u) << "row 0 column " << c;
    for (int c : {0, 7})
        EXPECT_EQ(drawn.count(KitchenPatch::CellIndex(1, c)), 0u) << "row 1 column " << c;
}

TEST(KitchenPatch, AFullPatchDrawsNothing)
{
    zo_sys_random = 7;
    KitchenPatch patch;
    int held = 0;
    for (int i = 0; i < KitchenPatch::kCellCount; i++)
        if (patch.IsReachable(i)) {
            patch.Hold(i, &patch);
            held++;
        }
    ASSERT_EQ(held, 56);
    EXPECT_FALSE(patch.HasFreeReachableCell());
    EXPECT_EQ(patch.DrawFreeCell(), -1) << "answers at once; the unreachable cells stay free";
    // one reachable cell freed: every draw finds it
    const int last = KitchenPatch::CellIndex(4, 4);
    patch.Free(last);
    // Five draws in a row must return this cell, so a point that hits a held cell or misses the
    // patch may not end the draw with -1.
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(patch.DrawFreeCell(), last);
    // a cell the disc only touches at its edge is not waited for
    patch.Hold(last, &patch);
    // IsReachable counts a cell the disc merely touches, while HasFreeReachableCell does not,
    // because a draw would need a point exactly on the rim to hit it.
    patch.Free(KitchenPatch::CellIndex(0, 3));
    EXPECT_TRUE(patch.IsReachable(KitchenPatch::CellIndex(0, 3)));
    EXPECT_FALSE(patch.HasFreeReachableCell());
    EXPECT_EQ(patch.DrawFreeCell(), -1);
}

TEST(KitchenPatch, PickUpTriangle)
{
    // the gardener at the origin walks toward -z: its back vector is +z; reach 100
    const zo_vector3d p(0, 0, 0), back(0, 0, 1);
    // coneOffset moves the apex along the back vector, positive behind the gardener and negative
    // ahead. With 50 the apex is at z = 50, so the point at z = 10 is 40 units past it and 10
    // aside, which is inside.
    struct Case {
        float coneOffset;
        zo_vector3d q;
        bool picked;
        const char *what;
    } cases[] = {
        {0.0f, {0, 0, -50}, true, "straight ahead within reach"},
        {0.0f, {0, 0, 50}, false, "behind: facing away"},
        {0.0f, {50, 0, 0}, false, "R / 2 straight to the side"},
        {0.0f, {-50, 0, 0}, false, "R / 2 to the other side"},
        {0.0f, {0, 0, 0}, true, "the apex itself: edges included"},
        {0.0f, {30, 0, -80}, true, "inside near a base corner"},
        {0.0f, {60, 0, -80}, false, "past the side edge"},
        {0.0f, {0, 0, -95}, false, "past the base"},
        {50.0f, {10, 0, 10}, true, "apex behind: a little behind and aside is inside"},
        {-30.0f, {0, 0, -10}, false, "apex ahead: between the gardener and the apex"},
        {-30.0f, {0, 0, -60}, true, "apex ahead: past the apex"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(KitchenPatch::IsInFront(p, back, 100.0f, c.coneOffset, c.q), c.picked) << c.what;
    // heights do not count
    EXPECT_TRUE(KitchenPatch::IsInFront({0, 40, 0}, back, 100.0f, 0.0f, {0, -300, -50}));
}

TEST(KitchenPatch, KindOfADraw)
{
    // u is compared with running sums of the shares: radish below 0.2, cabbage from 0.2 to below
    // 0.5, carrot for the rest, so u = 1 still gets a kind.
    struct Case {
        float u;
        V kind;
    } cases[] = {{0.0f, R}, {0.19f, R}, {0.2f, C}, {0.49f, C}, {0.5f, K}, {1.0f, K}};
    for (const Case &c : cases)
        EXPECT_EQ(KitchenPatch::KindOf(c.u, 0.2f, 0.3f), c.kind) << c.u;
}

TEST(KitchenPatch, ComboScores)
{
    KitchenPatch::Scoring s;
    s.points[C] = 10;
    s.points[R] = 7;
    s.points[K] = 4;
    s.twoSame = 1.5f;
    s.threeSame = 2.0f;
    s.threeDifferent = 1.3f;
    // The three-same factor replaces the two-same one: three cabbages give 30 x 2 = 60, not 45.
    struct Case {
        std::vector<V> bag;
        int score;
        const char *what;
    } cases[] = {
        {{R, R, C}, 36, "two same: floor((2 x 7 + 10) x 1.5)"},
        {{K}, 4, "one carrot: its points unchanged"},
        {{C, R, K}, 27, "three different: floor(21 x 1.3)"},
        {{C, C, C}, 60, "three same"},
        {{R, R}, 21, "two of two alike"},
        {{R, C}, 17, "two different: the sum"},
        {{}, 0, "an empty bag"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(KitchenPatch::GetVegetableScore(c.bag, s), c.score) << c.what;
    // a negative fractional result takes the floor, not the truncation
    s.points[R] = -7;
    // The sum is -14 + 11 = -3, and -4.5 goes down to -5 where truncation would give -4.
    s.points[C] = 11;
    EXPECT_EQ(KitchenPatch::GetVegetableScore({R, R, C}, s), -5) << "floor(-3 x 1.5)";
    s.threeSame = 1.5f;
    EXPECT_EQ(KitchenPatch::GetVegetableScore({R, R, R}, s), -32) << "floor(-31.5)";
    // The two alike need not be neighbours in the bag.
    EXPECT_TRUE(KitchenPatch::IsTwoSameElement({R, C, R}));
    EXPECT_FALSE(KitchenPatch::IsTwoSameElement({R}));
    EXPECT_FALSE(KitchenPatch::IsThreeDifferent({R, C}));
}

} // namespace
