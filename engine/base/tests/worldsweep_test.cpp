// Level elements against a small built world: key paths and waypoint graphs dropped
// onto the floor, the graph tools that sweep the world (automatic linking and
// tessellation) and the sight test of the nearest-node searches.
#include "engine/base/tests/world_fixture.h"

#include <algorithm>
#include <array>

#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_path.h"
#include "engine/base/zo_pathfind.h"
#include "engine/data/zo_str.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"

using zotest::callInt;
using zotest::errorCount;

namespace
{
// Links as "from>to" pairs, in node and link order.
std::vector<std::string> links(zo_tpathfind *g)
{
    std::vector<std::string> v;
    for (int32_t i = 0; i < g->nbnode; i++)
        for (int32_t l = 0; l < g->node[i].nblink; l++)
            v.push_back(std::to_string(i) + ">" + std::to_string(g->node[i].link[l].node));
    return v;
}

struct Node {
    float x, y, z, radius;
};

zo_tpathfind *graphof(std::initializer_list<Node> nodes)
{
    zo_tpathfind *g = zo_pathfind_new();
    for (const Node &n : nodes) {
        zo_pathfind_insertnode(g);
        zo_pathfind_setnodepos(g, g->nbnode - 1, n.x, n.y, n.z);
        zo_pathfind_setnoderadius(g, g->nbnode - 1, n.radius);
    }
    return g;
}

float nodey(zo_tpathfind *g, int32_t node)
{
    float x, y, z;
    zo_pathfind_getnodepos(g, node, &x, &y, &z);
    return y;
}
} // namespace

// One sector whose scene holds (y grows downward; a sweep of radius 1 down onto a top
// stops 1 above it):
// - a floor slab over x, z in -300..300 whose top lies at y = 100;
// - a step over x in 150..250, z in -50..50, whose top lies at y = 70;
// - a wall across z = 150 (x in -20..20, y from -50 down to 110), collision id 2.
class SweepTest : public WorldTest
{
protected:
    zo_tworld3d *world = nullptr;

    void SetUp() override
    {
        WorldTest::SetUp();
        setoption("orvandel_octreedepth", "2");
        world =
            (zo_tworld3d *)zo_mem_clearallocdebug((int32_t)sizeof(zo_tworld3d), "test", __LINE__);
        zo_str_copy(world->name, "level");
        zo_tscn3d *s = zo_scn3d_new();
        zo_scn3d_setname(s, "sector_0");
        zo_scn3d_createbox(s, "floor", 0, 110, 0, 300, 10, 300, 0, 2, 255, 255, 255, 255);
        zo_scn3d_createbox(s, "step", 200, 80, 0, 50, 10, 50, 0, 2, 255, 255, 255, 255);
        zo_scn3d_createbox(s, "wall", 0, 30, 150, 20, 80, 5, 0, 2, 255, 255, 255, 255);
        zo_scn3d_check(s);
        for (int32_t i = 0; i < s->nbobj3d; i++)
            s->obj3d[i].col3did = std::string(s->obj3d[i].name) == "wall" ? 2u : 1u;
        zo_world3d_insertsector(world, s);
        zo_world3d_insertoctree(world);
    }

    void TearDown() override
    {
        zo_pathfind_setsighttest(nullptr);
        zo_world3d_free(world);
        WorldTest::TearDown();
    }
};

TEST_F(SweepTest, PathKeysDropOntoWhatLiesBelowThem)
{
    zo_tpath *p = zo_path_new();
    struct Case {
        float x, y, z;
        int32_t collisionid;
        float want;
        const char *what;
    };
    const Case cases[] = {
        {0, -400, -100, 0, 99, "high above the floor"},
        {200, 0, 0, 0, 69, "above the step"},
        {0, 130, 0, 0, 99, "below the floor's top but within 50 of it: lifted"},
        {0, 200, 0, 0, 200, "far below the floor: nothing under it"},
        {1000, 0, 0, 0, 0, "off the floor"},
        {0, 0, -100, 4, 0, "a collision id that no object carries"},
        {0, 0, -100, 1, 99, "the floor's own collision id"},
    };
    for (const Case &c : cases) {
        zo_path_insertkey(p, p->nbkey);
        zo_path_setkey(p, p->nbkey - 1, c.x, c.y, c.z, 100, 200, 300);
        p->key[p->nbkey - 1].reserved = 7.0f;
        zo_tpath *one = zo_path_new();
        zo_path_insertkey(one, 0);
        zo_path_setkey(one, 0, c.x, c.y, c.z, 100, 200, 300);
        zo_path_recaletofloor(one, world, c.collisionid);
        EXPECT_NEAR(one->key[0].y, c.want, 1e-3f) << c.what;
        EXPECT_EQ(one->key[0].x, c.x) << c.what;
        EXPECT_EQ(one->key[0].z, c.z) << c.what;
        zo_path_free(one);
    }
    // every key of a path, angles and reserved word untouched
    zo_path_recaletofloor(p, world, 0);
    ASSERT_EQ(p->nbkey, 7);
    EXPECT_NEAR(p->key[0].y, 99.0f, 1e-3f);
    EXPECT_NEAR(p->key[1].y, 69.0f, 1e-3f);
    EXPECT_NEAR(p->key[6].y, 99.0f, 1e-3f) << "the last key too";
    EXPECT_EQ(p->key[6].ay, 200.0f);
    EXPECT_EQ(p->key[6].reserved, 7.0f);

    // the script form: a null world is reported and changes nothing
    zo_path_setkey(p, 0, 0, -400, -100, 0, 0, 0);
    const int32_t errors = errorCount();
    EXPECT_EQ(callInt("zo_path_recaletofloor", {p, nullptr, 5.0f, 0}), 0);
    EXPECT_EQ(errorCount(), errors + 1);
    EXPECT_EQ(p->key[0].y, -400.0f);
    callInt("zo_path_recaletofloor", {p, world, 5.0f, 0});
    EXPECT_NEAR(p->key[0].y, 99.0f, 1e-3f);
    zo_path_free(p);
}

TEST_F(SweepTest, GraphNodesDropFromTheirTopOntoTheFloor)
{
    // a node is swept from its top (y - radius): a node sunk into the slab by less than
    // its radius comes up onto it, a smaller one stays where it is
    zo_tpathfind *g = graphof({{0, -400, -100, 10},
                               {200, 0, 0, 10},
                               {0, 130, 50, 40},
                               {0, 130, -50, 5},
                               {1000, 0, 0, 10},
                               {-100, -20, 0, 10}});
    zo_pathfind_linknode(g, 0, 1, 3.0f);
    zo_sys_initrandom(3);
    zo_pathfind_buildway(g);
    ASSERT_EQ(zo_pathfind_getwaypresent(g), 1);
    zo_pathfind_recaletofloor(g, world, 0);
    EXPECT_EQ(zo_pathfind_getwaypresent(g), 0) << "the way table is dropped";
    const float want[] = {99, 69, 99, 130, 0, 99};
    for (int32_t i = 0; i < g->nbnode; i++)
        EXPECT_NEAR(nodey(g, i), want[i], 1e-3f) << "node " << i;
    EXPECT_EQ(links(g), (std::vector<std::string>{"0>1"}));

    // only the objects of the collision id count
    zo_pathfind_setnodepos(g, 0, 0, -400, -100);
    zo_pathfind_recaletofloor(g, world, 4);
    EXPECT_EQ(nodey(g, 0), -400.0f);

    // scripts: the float argument has no effect; a null world or graph is reported
    const int32_t errors = errorCount();
    EXPECT_EQ(callInt("zo_pathfind_recaletofloor", {g, nullptr, 1.0f, 0}), 0);
    EXPECT_EQ(callInt("zo_pathfind_recaletofloor", {nullptr, world, 1.0f, 0}), 0);
    EXPECT_EQ(errorCount(), errors + 2);
    EXPECT_EQ(nodey(g, 0), -400.0f);
    callInt("zo_pathfind_recaletofloor", {g, world, 1000.0f, 1});
    EXPECT_NEAR(nodey(g, 0), 99.0f, 1e-3f);
    zo_pathfind_free(g);
}

TEST_F(SweepTest, AutolinkLinksThePairsThatSeeEachOther)
{
    struct Case {
        const char *what;
        std::vector<Node> nodes;
        bool inworld;
        int32_t collisionid;
        std::vector<std::string> links;
    };
    const Case cases[] = {
        {"two nodes in the open", {{0, 0, 0, 5}, {100, 0, 0, 5}}, false, 0, {"0>1", "1>0"}},
        {"a third node on the segment stops the pair; each end sees it",
         {{0, 0, 0, 5}, {100, 0, 0, 5}, {50, 0, 0, 5}},
         false,
         0,
         {"0>2", "1>2", "2>0", "2>1"}},
        {"a node beside the segment, nearer than its radius plus one end's",
         {{0, 0, 0, 5}, {100, 0, 0, 20}, {50, 0, 8, 5}},
         false,
         0,
         {"0>2", "1>2", "2>0", "2>1"}},
        {"within its radius plus the larger end's only: not in the way",
         {{0, 0, 0, 5}, {100, 0, 0, 20}, {50, 0, 15, 5}},
         false,
         0,
         {"0>1", "0>2", "1>0", "1>2", "2>0", "2>1"}},
        {"the same node farther off the segment stands in nobody's way",
         {{0, 0, 0, 5}, {100, 0, 0, 20}, {50, 0, 30, 5}},
         false,
         0,
         {"0>1", "0>2", "1>0", "1>2", "2>0", "2>1"}},
        {"a wall between the nodes", {{0, 50, 100, 5}, {0, 50, 200, 5}}, true, 0, {}},
        {"the wall does not carry the collision id",
         {{0, 50, 100, 5}, {0, 50, 200, 5}},
         true,
         1,
         {"0>1", "1>0"}},
        {"beside the wall", {{100, 50, 100, 5}, {100, 50, 200, 5}}, true, 0, {"0>1", "1>0"}},
        // the wall's top lies at y = -50: the sweeps of a pair are raised by a quarter of
        // its first node's radius, so a large first node looks over it
        {"a large first node looks over the wall",
         {{0, 0, 100, 240}, {0, 0, 200, 4}},
         true,
         0,
         {"0>1", "1>0"}},
        {"a small first node does not", {{0, 0, 100, 4}, {0, 0, 200, 240}}, true, 0, {}},
    };
    for (const Case &c : cases) {
        zo_tpathfind *g = zo_pathfind_new();
        for (const Node &n : c.nodes) {
            zo_pathfind_insertnode(g);
            zo_pathfind_setnodepos(g, g->nbnode - 1, n.x, n.y, n.z);
            zo_pathfind_setnoderadius(g, g->nbnode - 1, n.radius);
        }
        zo_pathfind_autolink(g, c.inworld ? world : nullptr, 6.0f, c.collisionid);
        std::vector<std::string> got = links(g);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.links) << c.what;
        for (int32_t i = 0; i < g->nbnode; i++)
            for (int32_t l = 0; l < g->node[i].nblink; l++)
                EXPECT_EQ(g->node[i].link[l].radius, 6.0f) << c.what;
        zo_pathfind_free(g);
    }
    EXPECT_NE(std::find(console().begin(), console().end(), "Pathfind autolink..."),
              console().end());

    // an existing link keeps its radius; the way table goes even when nothing is linked
    zo_tpathfind *g = graphof({{0, 0, 0, 5}, {100, 0, 0, 5}, {0, 50, 100, 5}});
    zo_pathfind_linknode(g, 0, 1, 2.0f);
    zo_sys_initrandom(5);
    zo_pathfind_buildway(g);
    zo_pathfind_autolink(g, world, 6.0f, 0);
    EXPECT_EQ(zo_pathfind_getwaypresent(g), 0);
    EXPECT_EQ(zo_pathfind_getnodelinkradius(g, 0, 0), 2.0f);
    EXPECT_EQ(zo_pathfind_getnodelinkradius(g, 1, 0), 6.0f);
    zo_pathfind_free(g);

    // scripts: a null world is reported and links nothing
    g = graphof({{0, 0, 0, 5}, {100, 0, 0, 5}});
    const int32_t errors = errorCount();
    EXPECT_EQ(callInt("zo_pathfind_autolink", {g, nullptr, 6.0f, 0}), 0);
    EXPECT_EQ(errorCount(), errors + 1);
    EXPECT_TRUE(links(g).empty());
    callInt("zo_pathfind_autolink", {g, world, 6.0f, 0});
    EXPECT_EQ(links(g), (std::vector<std::string>{"0>1", "1>0"}));
    zo_pathfind_free(g);
}

TEST_F(SweepTest, TessellationSplitsLongLinksWithNodesOnTheFloor)
{
    // two nodes of radius 10 linked both ways, 100 apart above the floor: one node in
    // the middle, on the floor, with the first node's id and sector
    zo_tpathfind *g = graphof({{0, 0, 0, 10}, {100, -20, 0, 10}});
    zo_pathfind_setnodeid(g, 0, 7);
    zo_pathfind_setnodeid(g, 1, 9);
    callInt("zo_pathfind_setnodesector", {g, 0, 3});
    zo_pathfind_linknode(g, 0, 1, 4.0f);
    zo_pathfind_linknode(g, 1, 0, 5.0f);
    zo_sys_initrandom(4);
    zo_pathfind_buildway(g);
    zo_pathfind_tessellate(g, world, 0);
    EXPECT_EQ(zo_pathfind_getwaypresent(g), 0);
    ASSERT_EQ(g->nbnode, 3);
    EXPECT_EQ(links(g), (std::vector<std::string>{"0>2", "1>2", "2>1", "2>0"}));
    EXPECT_EQ(zo_pathfind_getnodelinkradius(g, 0, 0), 4.0f);
    EXPECT_EQ(zo_pathfind_getnodelinkradius(g, 2, 0), 4.0f) << "2>1 has the radius of 0>1";
    EXPECT_EQ(zo_pathfind_getnodelinkradius(g, 1, 0), 5.0f);
    EXPECT_EQ(zo_pathfind_getnodelinkradius(g, 2, 1), 5.0f) << "2>0 has the radius of 1>0";
    float x, y, z;
    zo_pathfind_getnodepos(g, 2, &x, &y, &z);
    EXPECT_EQ(x, 50.0f);
    EXPECT_NEAR(y, 99.0f, 1e-3f) << "dropped onto the floor";
    EXPECT_EQ(z, 0.0f);
    EXPECT_EQ(zo_pathfind_getnoderadius(g, 2), 10.0f);
    EXPECT_EQ(zo_pathfind_getnodeid(g, 2), 7);
    EXPECT_EQ(callInt("zo_pathfind_getnodesector", {g, 2}), 3);
    EXPECT_STREQ(zo_pathfind_getnodename(g, 2), "node2");
    for (int32_t i = 0; i < g->nbnode; i++)
        EXPECT_EQ(g->node[i].index, i);
    EXPECT_NE(std::find(console().begin(), console().end(), "Tesselating..."), console().end());
    zo_pathfind_free(g);

    struct Case {
        const char *what;
        std::vector<Node> nodes;
        std::vector<std::array<int32_t, 2>> links;
        int32_t calls;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"70 apart: nothing split",
         {{0, 0, 0, 10}, {70, 0, 0, 10}},
         {{0, 1}, {1, 0}},
         1,
         {"0>1", "1>0"}},
        {"200 apart: split once per call",
         {{0, 0, 0, 10}, {200, 0, 0, 10}},
         {{0, 1}, {1, 0}},
         1,
         {"0>2", "1>2", "2>1", "2>0"}},
        {"a second call splits both halves",
         {{0, 0, 0, 10}, {200, 0, 0, 10}},
         {{0, 1}, {1, 0}},
         2,
         {"0>3", "1>4", "2>4", "2>3", "3>2", "3>0", "4>2", "4>1"}},
        {"a one-way link forward is split in the first pass",
         {{0, 0, 0, 10}, {100, 0, 0, 10}},
         {{0, 1}},
         1,
         {"0>2", "2>1"}},
        {"a one-way link back over a node is split in the second pass",
         {{0, 0, 0, 10}, {500, 0, 0, 10}, {40, 0, 0, 10}},
         {{2, 0}},
         1,
         {"2>3", "3>0"}},
        {"a one-way link back to the node before is never split",
         {{0, 0, 0, 10}, {40, 0, 0, 10}},
         {{1, 0}},
         1,
         {"1>0"}},
        {"a link back over a node with its pair is left to the first pass",
         {{0, 0, 0, 10}, {500, 0, 0, 10}, {40, 0, 0, 10}},
         {{2, 0}, {0, 2}},
         1,
         {"0>2", "2>0"}},
        {"link targets outside the graph or onto its own node stay as they are",
         {{0, 0, 0, 10}, {200, 0, 0, 10}},
         {{0, 5}, {0, -1}, {0, 1}, {1, 1}, {1, 0}},
         1,
         {"0>5", "0>-1", "0>2", "1>1", "1>2", "2>1", "2>0"}},
    };
    for (const Case &c : cases) {
        g = zo_pathfind_new();
        for (const Node &n : c.nodes) {
            zo_pathfind_insertnode(g);
            zo_pathfind_setnodepos(g, g->nbnode - 1, n.x, n.y, n.z);
            zo_pathfind_setnoderadius(g, g->nbnode - 1, n.radius);
        }
        for (const auto &l : c.links)
            zo_pathfind_linknode(g, l[0], l[1], 1.0f);
        for (int32_t k = 0; k < c.calls; k++)
            zo_pathfind_tessellate(g, nullptr, 0);
        EXPECT_EQ(links(g), c.want) << c.what;
        zo_pathfind_free(g);
    }

    // scripts: a null world is reported
    g = graphof({{0, 0, 0, 10}, {200, 0, 0, 10}});
    zo_pathfind_linknode(g, 0, 1, 1.0f);
    const int32_t errors = errorCount();
    EXPECT_EQ(callInt("zo_pathfind_tessellate", {g, nullptr, 0}), 0);
    EXPECT_EQ(errorCount(), errors + 1);
    EXPECT_EQ(g->nbnode, 2);
    callInt("zo_pathfind_tessellate", {g, world, 0});
    EXPECT_EQ(g->nbnode, 3);
    zo_pathfind_free(g);
}

// Without a sight test of its own the searches sweep the world they are given.
TEST_F(SweepTest, NearestNodeSearchesAskTheWorldForSight)
{
    // node 0 is nearest to the point but behind the wall; node 1 is in the open
    zo_tpathfind *g = graphof({{0, 50, 120, 5}, {200, 50, 170, 5}, {-300, 50, 400, 5}});
    const float px = 0, py = 50, pz = 185;
    for (bool octree : {false, true}) {
        if (octree) {
            zo_sys_initrandom(6);
            zo_pathfind_linknode(g, 0, 1, 1.0f);
            zo_pathfind_buildway(g);
            ASSERT_NE(g->octree, nullptr);
        }
        const char *stage = octree ? "through the octree" : "by the scan";
        float radius = -1, distance = -1;
        EXPECT_EQ(zo_pathfind_findnode3d(g, nullptr, 0, px, py, pz, &radius, &distance), 0)
            << stage;
        EXPECT_EQ(zo_pathfind_findnode3d(g, world, 0, px, py, pz, &radius, &distance), 1) << stage;
        EXPECT_NEAR(distance, 201.0f, 0.5f) << stage;
        EXPECT_EQ(radius, 5.0f) << stage;
        EXPECT_EQ(zo_pathfind_findnode2d(g, world, 0, px, py, pz, &radius, &distance), 1) << stage;
        EXPECT_EQ(zo_pathfind_findnode3d(g, world, 1, px, py, pz, &radius, &distance), 0)
            << stage << ": the wall does not carry collision id 1";
        // from inside a closed box of walls nothing is in sight
        EXPECT_EQ(zo_pathfind_findnode3d(g, world, 0, 0, 30, 150, &radius, &distance), -1) << stage;
        EXPECT_EQ(radius + distance, 0.0f) << stage;
    }
    zo_pathfind_free(g);
}
