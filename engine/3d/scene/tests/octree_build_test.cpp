// Octree build: refusals, where items end, the excludes, and box walks over a built
// tree answering exactly the brute-force set.
#include "engine/3d/scene/tests/octree_fixture.h"

#include <algorithm>
#include <random>
#include <set>

namespace
{

using zotest::BoxQuery;
using zotest::overlaps;

// Draws n boxes from one seeded generator, so a failing seed can be run again. Centres stay within
// 100 of the origin and half sizes below 8, so a box reaches at most 108 on an axis and fits the
// root of half size 110 used by the random test.
TestOwner randomboxes(int32_t n, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> position(-100.0f, 100.0f), extent(0.1f, 8.0f);
    TestOwner owner;
    for (int32_t i = 0; i < n; i++)
        owner.boxes.push_back({{position(random), position(random), position(random)},
                               {extent(random), extent(random), extent(random)}});
    return owner;
}

} // namespace

class OctreeBuildTest : public OctreeFixture
{
};

TEST_F(OctreeBuildTest, TreesOfFewerThanTwoLevelsOrNodesAreNotBuilt)
{
    // A root of half size 1 with 1 as the last argument gets no second level. The refusals down to
    // the infinite half size come before the classifier is asked, so the call count must still be
    // 0 after them.
    TestOwner one;
    one.boxes.push_back({{0, 0, 0}, {0.2f, 0.2f, 0.2f}});
    EXPECT_EQ(zo_octree_new(testclassify, &one, 0, 0, 0, 1, 1, 1, 1.0f), nullptr);
    EXPECT_EQ(one.calls, 0) << "refused before anything is asked or made";
    EXPECT_EQ(zo_octree_new(testclassify, &one, 0, 0, 0, 10, 10, 10, 0.0f), nullptr);
    EXPECT_EQ(zo_octree_new(testclassify, &one, 0, 0, 0, 10, 10, 10, -1.0f), nullptr);
    EXPECT_EQ(zo_octree_new(testclassify, &one, 0, 0, 0, 10, 10, 10, NAN), nullptr);
    EXPECT_EQ(zo_octree_new(testclassify, &one, 0, 0, 0, INFINITY, 1, 1, 1.0f), nullptr);
    EXPECT_EQ(one.calls, 0);

    // With usable sizes but no boxes the build does start: the classifier is asked first, and the
    // null answer follows.
    TestOwner none;
    EXPECT_EQ(zo_octree_new(testclassify, &none, 0, 0, 0, 10, 10, 10, 1.0f), nullptr);
    EXPECT_GT(none.calls, 0);
    EXPECT_EQ(zo_octree_new(nullptr, &none, 0, 0, 0, 10, 10, 10, 1.0f), nullptr);
}

TEST_F(OctreeBuildTest, StraddlingItemGoesToTheSmallestBoxThatHoldsIt)
{
    TestOwner owner;
    owner.boxes = {{{0, 0, 0}, {1, 1, 1}},       // across every centre plane of the root
                   {{40, 40, 40}, {1, 1, 1}},    // octant + + +
                   {{-40, -40, -40}, {1, 1, 1}}, // octant - - -
                   {{-40, 40, -40}, {1, 1, 1}}};
    zo_toctree *o = zo_octree_new(testclassify, &owner, 0, 0, 0, 50, 50, 50, 8.0f);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->node[0].nbitem, 0) << "every item left the root";
    // Item 0 spans -1 to 1 on each axis, so no octant of the root holds it. It must still leave
    // the root, for a node centred on x 0 whose half size is at most 1.5 against the root's 50.
    for (int32_t i = 0; i < o->nbnode; i++)
        for (int32_t k = 0; k < o->node[i].nbitem; k++)
            if (o->node[i].item[k].id == 0) {
                EXPECT_LE(o->node[i].halfx, 1.5f) << "a box shrunk to the item";
                EXPECT_EQ(o->node[i].centrex, 0.0f);
            }
    EXPECT_EQ(o->nbexclude, 0);
    // A child entry stores an index and a pointer; after a build both must name the same element
    // of this tree's node array.
    for (int32_t i = 0; i < o->nbnode; i++)
        for (int32_t c = 0; c < o->node[i].nbchild; c++)
            EXPECT_EQ(o->node[i].child[c].pointer, &o->node[o->node[i].child[c].id]);
    zo_octree_free(o);
}

TEST_F(OctreeBuildTest, RandomBoxesSitInNodesThatHoldThemAndWalksMatchBruteForce)
{
    for (uint32_t seed : {1u, 2u, 3u}) {
        TestOwner owner = randomboxes(200, seed);
        // Ids 5 and 17 become excludes yet stay among the boxes: the holder check below still
        // wants each of them in exactly one node.
        owner.excludes = {5, 17};
        zo_toctree *o = zo_octree_new(testclassify, &owner, 0, 0, 0, 110, 110, 110, 4.0f);
        ASSERT_NE(o, nullptr) << seed;
        EXPECT_GE(o->nbnode, 8) << seed;
        EXPECT_FALSE(zotest::consoleSaw("zo_octree_new() error: Float imprecision detected!"));
        ASSERT_EQ(o->nbexclude, 2);
        EXPECT_EQ(o->exclude[1].id, 17);
        EXPECT_EQ(o->exclude[1].pointer, &owner.boxes[17]);

        // each item in one node, whose box holds it
        std::vector<std::vector<int32_t>> holders(owner.boxes.size());
        for (int32_t i = 0; i < o->nbnode; i++) {
            const zo_toctreenode &n = o->node[i];
            EXPECT_TRUE(n.nbitem > 0 || n.nbchild > 0) << "no empty node is left";
            const float c[3] = {n.centrex, n.centrey, n.centrez},
                        h[3] = {n.halfx, n.halfy, n.halfz};
            for (int32_t k = 0; k < n.nbitem; k++) {
                const int32_t id = n.item[k].id;
                ASSERT_TRUE(id >= 0 && id < 200);
                EXPECT_EQ(n.item[k].pointer, &owner.boxes[id]);
                holders[id].push_back(i);
                const TestBox &b = owner.boxes[id];
                // On each axis the distance between centres plus the item's half size may not
                // exceed the node's half size. An item at 3 with half size 1 just fits a node at 0
                // with half size 4, as 3 + 1 = 4.
                for (int a = 0; a < 3; a++)
                    EXPECT_LE(std::fabs(b.c[a] - c[a]) + b.e[a], h[a]) << "item " << id;
            }
        }
        // One holder per id rules out a lost item as well as one stored twice.
        for (size_t id = 0; id < holders.size(); id++)
            EXPECT_EQ(holders[id].size(), 1u) << "item " << id;

        // walks by boxes against the brute-force answer
        std::mt19937 random(seed * 77);
        // Queries range from small boxes to ones covering much of the root, and may stick out past
        // its faces.
        std::uniform_real_distribution<float> position(-110.0f, 110.0f), size(1.0f, 60.0f);
        for (int32_t n = 0; n < 50; n++) {
            BoxQuery q = {{position(random), position(random), position(random)},
                          {size(random), size(random), size(random)},
                          &owner,
                          {}};
            std::set<int32_t> expected;
            for (size_t i = 0; i < owner.boxes.size(); i++)
                if (overlaps(owner.boxes[i].c, owner.boxes[i].e, q.c, q.h))
                    expected.insert((int32_t)i);
            zo_octree_test(o, zotest::queryboxes, &q);
            // excluded items are tested first with an empty box: they do not count here
            std::set<int32_t> hits(q.hits.begin(), q.hits.end());
            for (int32_t e : owner.excludes)
                hits.erase(e), expected.erase(e);
            EXPECT_EQ(hits, expected) << "seed " << seed << " query " << n;
        }
        zo_octree_free(o);
    }
}
