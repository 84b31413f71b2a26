// Waypoint graphs: node and link editing, the PATH chunk (current, older and damaged
// layouts), the way table built from walks, the nearest-node searches and the script
// functions.
#include "engine/base/tests/world_fixture.h"

#include <array>
#include <cmath>
#include <cstring>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_octree.h"
#include "engine/base/zo_pathfind.h"

using zotest::callFloat;
using zotest::callInt;
using zotest::callVoid;
using zotest::errorCount;
using zotest::slotFloat;
using zotest::slotInt;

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

// Nodes at the given positions, each of radius 10.
zo_tpathfind *graphat(std::initializer_list<std::array<float, 3>> positions)
{
    zo_tpathfind *g = zo_pathfind_new();
    for (const auto &p : positions) {
        zo_pathfind_insertnode(g);
        zo_pathfind_setnodepos(g, g->nbnode - 1, p[0], p[1], p[2]);
        zo_pathfind_setnoderadius(g, g->nbnode - 1, 10.0f);
    }
    return g;
}

// A walls-everywhere world: every sweep is stopped.
int32_t allwalls(void *, int32_t, float, float, float, float, float, float)
{
    return 1;
}
} // namespace

class PathfindTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        setoption("orvandel_octreedepth", "1");
    }

    void TearDown() override
    {
        zo_pathfind_setsighttest(nullptr);
        WorldTest::TearDown();
    }

    // Follows the way table from a to b: the nodes met, stopping at -1 or a loop.
    static std::vector<int32_t> walk(zo_tpathfind *g, int32_t a, int32_t b)
    {
        std::vector<int32_t> way = {a};
        int32_t next;
        float radius, length;
        while (a != b && (int32_t)way.size() <= g->nbnode &&
               zo_pathfind_getnodeway(g, a, b, &next, &radius, &length) == 0) {
            bool linked = false;
            for (int32_t l = 0; l < g->node[a].nblink; l++)
                linked = linked || g->node[a].link[l].node == next;
            EXPECT_TRUE(linked) << a << " steps to " << next << " without a link";
            way.push_back(a = next);
        }
        return way;
    }

    // A 4 x 4 grid linked both ways to its neighbours, with a few one-way links.
    static zo_tpathfind *grid()
    {
        zo_tpathfind *g = zo_pathfind_new();
        for (int32_t i = 0; i < 16; i++) {
            zo_pathfind_insertnode(g);
            zo_pathfind_setnodepos(g, i, (float)(i % 4) * 100.0f, 0.0f, (float)(i / 4) * 100.0f);
            zo_pathfind_setnoderadius(g, i, 10.0f);
        }
        for (int32_t i = 0; i < 16; i++) {
            if (i % 4 < 3) {
                zo_pathfind_linknode(g, i, i + 1, 20.0f);
                zo_pathfind_linknode(g, i + 1, i, 20.0f);
            }
            if (i < 12) {
                zo_pathfind_linknode(g, i, i + 4, 30.0f);
                zo_pathfind_linknode(g, i + 4, i, 30.0f);
            }
        }
        zo_pathfind_linknode(g, 0, 15, 5.0f); // a long one-way shortcut
        return g;
    }
};

TEST_F(PathfindTest, NodeNamesIdsAndRadii)
{
    zo_tpathfind *g = zo_pathfind_new();
    EXPECT_STREQ(g->name, "Pathfind");
    zo_pathfind_insertnode(g);
    EXPECT_STREQ(g->node[0].name, "node0");
    EXPECT_EQ(g->node[0].id, 1);
    EXPECT_EQ(g->node[0].radius, 200.0f);
    zo_pathfind_setnodeid(g, 0, 7);
    zo_pathfind_setnoderadius(g, 0, 55.0f);
    zo_pathfind_insertnode(g);
    EXPECT_STREQ(g->node[1].name, "node1");
    EXPECT_EQ(g->node[1].id, 7);
    EXPECT_EQ(g->node[1].radius, 55.0f);
    zo_pathfind_setnodename(g, 0, "NODE1"); // blocks 1 like node1 does
    zo_pathfind_insertnode(g);
    EXPECT_STREQ(g->node[2].name, "node0");
    EXPECT_EQ(zo_pathfind_getnamednode(g, "Node1"), 0) << "the first match without case";
    EXPECT_EQ(zo_pathfind_getnamednode(g, "node9"), -1);
    EXPECT_EQ(g->node[2].index, 2);
    EXPECT_EQ(zo_pathfind_getnodename(g, 3), nullptr);

    // only a name that "node" and the number would spell blocks the number
    const char *names[] = {"node02", "Node1x", "NODE3", "node-4", "node"};
    zo_pathfind_setnodename(g, 0, "node0");
    zo_pathfind_setnodename(g, 2, "node2");
    for (const char *name : names) {
        zo_pathfind_insertnode(g);
        zo_pathfind_setnodename(g, g->nbnode - 1, name);
    }
    zo_pathfind_insertnode(g);
    EXPECT_STREQ(g->node[g->nbnode - 1].name, "node4") << "0, 1, 2 and 3 are taken";
    EXPECT_EQ(zo_pathfind_getnoderadius(g, -1), 0.0f);
    zo_pathfind_free(g);
}

TEST_F(PathfindTest, LinkEditsRenumberAndDropTheWayTable)
{
    zo_tpathfind *g = graphat({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    zo_pathfind_linknode(g, 0, 2, 1.0f);
    zo_pathfind_linknode(g, 2, 1, 2.0f);
    zo_pathfind_linknode(g, 2, 0, 3.0f);
    zo_pathfind_linknode(g, 0, 2, 9.0f); // already linked: the first radius stays
    EXPECT_EQ(zo_pathfind_getnodelinkradius(g, 0, 0), 1.0f);
    EXPECT_EQ(zo_pathfind_getnodenblink(g, 0), 1);
    EXPECT_EQ(zo_pathfind_getnodelink(g, 0, 5), 0) << "out of range answers 0";
    zo_pathfind_deletenode(g, 1);
    EXPECT_EQ(links(g), (std::vector<std::string>{"0>1", "1>0"}));
    EXPECT_EQ(g->node[1].index, 1);
    EXPECT_EQ(g->node[1].x, 20.0f);

    struct Edit {
        const char *what;
        void (*run)(zo_tpathfind *);
    } edits[] = {
        {"insertnode", [](zo_tpathfind *h) { zo_pathfind_insertnode(h); }},
        {"deletenode", [](zo_tpathfind *h) { zo_pathfind_deletenode(h, h->nbnode - 1); }},
        {"linknode", [](zo_tpathfind *h) { zo_pathfind_linknode(h, 0, 1, 1.0f); }},
        {"unlinknode", [](zo_tpathfind *h) { zo_pathfind_unlinknode(h, 1, 0); }},
        {"unlinkall", [](zo_tpathfind *h) { zo_pathfind_unlinkall(h); }},
    };
    for (const Edit &e : edits) {
        zo_pathfind_insertnode(g);
        zo_pathfind_linknode(g, 0, 1, 1.0f);
        zo_pathfind_linknode(g, 1, 0, 1.0f);
        zo_pathfind_buildway(g);
        ASSERT_EQ(zo_pathfind_getwaypresent(g), 1) << e.what;
        e.run(g);
        EXPECT_EQ(zo_pathfind_getwaypresent(g), 0) << e.what;
        EXPECT_EQ(g->octree, nullptr) << e.what;
        EXPECT_EQ(g->node[0].nbway, 0) << e.what;
    }
    zo_pathfind_free(g);
}

TEST_F(PathfindTest, WayTableOfSmallGraphs)
{
    zo_sys_initrandom(5);
    // two nodes both ways
    zo_tpathfind *g = graphat({{0, 0, 0}, {30, 40, 0}});
    zo_pathfind_linknode(g, 0, 1, 12.0f);
    zo_pathfind_linknode(g, 1, 0, 13.0f);
    zo_pathfind_buildway(g);
    int32_t next;
    float radius, length;
    EXPECT_EQ(zo_pathfind_getnodeway(g, 0, 1, &next, &radius, &length), 0);
    EXPECT_EQ(next, 1);
    EXPECT_EQ(radius, 12.0f);
    EXPECT_EQ(length, 50.0f);
    EXPECT_EQ(zo_pathfind_getnodeway(g, 1, 0, &next, &radius, &length), 0);
    EXPECT_EQ(radius, 13.0f);
    EXPECT_EQ(zo_pathfind_getnodeway(g, 0, 0, &next, &radius, &length), -1);
    EXPECT_EQ(next, -1);
    EXPECT_EQ(zo_pathfind_getnodeway(g, 0, 2, &next, &radius, &length), -1);
    zo_pathfind_free(g);

    // a chain without back links; stray targets (outside, or the node itself) are skipped
    g = graphat({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    zo_pathfind_linknode(g, 0, 7, 1.0f);
    zo_pathfind_linknode(g, 0, 0, 1.0f);
    zo_pathfind_linknode(g, 0, 1, 1.0f);
    zo_pathfind_linknode(g, 1, -3, 1.0f);
    zo_pathfind_linknode(g, 1, 2, 1.0f);
    zo_pathfind_buildway(g);
    EXPECT_EQ(walk(g, 0, 2), (std::vector<int32_t>{0, 1, 2}));
    for (int32_t d = 0; d < 3; d++)
        EXPECT_EQ(zo_pathfind_getnodeway(g, 2, d, &next, &radius, &length), -1) << d;
    // a stored next outside the nodes is no way
    g->node[1].way[0].node = 99;
    EXPECT_EQ(zo_pathfind_getnodeway(g, 1, 0, &next, &radius, &length), -1);
    zo_pathfind_free(g);
}

TEST_F(PathfindTest, OneSeedOneTableAndEveryWayWalkable)
{
    std::vector<int32_t> first;
    for (int32_t run = 0; run < 2; run++) {
        zo_sys_initrandom(1234);
        zo_tpathfind *g = grid();
        zo_pathfind_buildway(g);
        std::vector<int32_t> table;
        for (int32_t a = 0; a < 16; a++)
            for (int32_t b = 0; b < 16; b++) {
                table.push_back(g->node[a].way[b].node);
                if (a == b)
                    continue;
                const std::vector<int32_t> way = walk(g, a, b);
                EXPECT_EQ(way.back(), b) << a << " to " << b << " is not reached";
            }
        if (run == 0)
            first = table;
        else
            EXPECT_EQ(table, first) << "the same seed builds the same table";
        zo_pathfind_free(g);
    }
}

namespace
{
// n nodes at scattered places, each with up to three links to any node, itself included.
zo_tpathfind *tangle(uint32_t seed, int32_t n)
{
    zo_tpathfind *g = zo_pathfind_new();
    auto next = [&seed](int32_t m) {
        seed = seed * 1103515245u + 12345u;
        return (int32_t)((seed >> 8) % (uint32_t)m);
    };
    for (int32_t i = 0; i < n; i++) {
        zo_pathfind_insertnode(g);
        zo_pathfind_setnodepos(g, i, (float)next(500), (float)next(50), (float)next(500));
    }
    for (int32_t i = 0; i < n; i++)
        for (int32_t k = next(4); k > 0; k--)
            zo_pathfind_linknode(g, i, next(n), (float)k);
    return g;
}

// FNV-1a over every way entry, bit for bit, and the generator's state after the build.
uint64_t tablehash(zo_tpathfind *g)
{
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void *p, size_t n) {
        for (size_t i = 0; i < n; i++) {
            h ^= ((const uint8_t *)p)[i];
            h *= 1099511628211ull;
        }
    };
    for (int32_t i = 0; i < g->nbnode; i++)
        for (int32_t d = 0; d < g->node[i].nbway; d++) {
            const zo_tpathfindway &w = g->node[i].way[d];
            mix(&w.node, 4);
            mix(&w.radius, 4);
            mix(&w.length, 4);
        }
    mix(&zo_sys_random, 4);
    return h;
}
} // namespace

// The way table and the draws it takes from the generator are pinned: a graph and a seed
// give these tables, as the first form of the walks gave them.
TEST_F(PathfindTest, WayTablesArePinned)
{
    struct Case {
        uint32_t seed;
        int32_t nodes;
        uint64_t hash;
    };
    const Case cases[] = {
        {1u, 12, 0xc529b5d3774132c7ull}, {1u, 40, 0xb384c377e4ec2219ull},
        {2u, 12, 0x4bbe72ee0f53a48eull}, {2u, 40, 0x1ad68c16ac1ac1a2ull},
        {3u, 12, 0x28b5b6fea79f5087ull}, {3u, 40, 0x2629d6b50b1e6cc1ull},
    };
    for (const Case &c : cases) {
        zo_tpathfind *g = tangle(c.seed, c.nodes);
        zo_sys_initrandom((int32_t)c.seed * 31);
        zo_pathfind_buildway(g);
        EXPECT_EQ(tablehash(g), c.hash) << "seed " << c.seed << ", " << c.nodes << " nodes";
        zo_pathfind_free(g);
    }
}

TEST_F(PathfindTest, SavedGraphLoadsEqual)
{
    zo_sys_initrandom(9);
    zo_tpathfind *g = grid();
    zo_pathfind_setname(g, "yard");
    zo_pathfind_setnodesector(g, 3, 42);
    zo_pathfind_buildway(g);
    ASSERT_NE(g->octree, nullptr);
    ASSERT_EQ(zo_pathfind_save(g, "yard.pfd"), 0);
    zo_tpathfind *back = zo_pathfind_load("yard.pfd");
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->name, "yard");
    EXPECT_EQ(back->flags, ZO_PATHFIND_WAY);
    ASSERT_EQ(back->nbnode, 16);
    for (int32_t i = 0; i < 16; i++) {
        const zo_tpathfindnode &a = g->node[i], &b = back->node[i];
        EXPECT_STREQ(a.name, b.name);
        EXPECT_EQ(a.sector, b.sector);
        ASSERT_EQ(a.nblink, b.nblink) << i;
        EXPECT_EQ(std::memcmp(a.link, b.link, sizeof(zo_tpathfindlink) * a.nblink), 0) << i;
        ASSERT_EQ(b.nbway, 16) << i;
        EXPECT_EQ(std::memcmp(a.way, b.way, sizeof(zo_tpathfindway) * 16), 0) << i;
    }
    ASSERT_NE(back->octree, nullptr);
    EXPECT_EQ(back->octree->nbnode, g->octree->nbnode);
    // the loaded octree points at the loaded nodes
    float radius, dist;
    EXPECT_EQ(zo_pathfind_findnode3d(back, nullptr, 0, 210.0f, 0.0f, 290.0f, &radius, &dist), 14);

    zo_tpathfind *copy = zo_pathfind_copy(back);
    EXPECT_EQ(zo_pathfind_findnode3d(copy, nullptr, 0, 290.0f, 0.0f, 10.0f, &radius, &dist), 3);
    EXPECT_EQ(copy->node[5].link[0].node, back->node[5].link[0].node);
    EXPECT_NE(copy->node[5].link, back->node[5].link);
    zo_pathfind_free(copy);
    zo_pathfind_free(back);
    zo_pathfind_free(g);
}

// A PATH as older writers stored it: one node record per entry, names in the old
// fixed field, the index only from 258 on.
static bytes oldgraph(int32_t version, int32_t flags, const std::vector<bytes> &nodes)
{
    bytes node = WorldTest::value((int32_t)nodes.size());
    for (const bytes &n : nodes)
        node.insert(node.end(), n.begin(), n.end());
    return WorldTest::chunk("PATH",
                            WorldTest::join({WorldTest::chunk("VERS", WorldTest::value(version)),
                                             WorldTest::chunk("NAME", bytes(512, 'g')),
                                             WorldTest::chunk("FLAG", WorldTest::value(flags)),
                                             WorldTest::chunk("NODE", node)}));
}

static bytes oldnode(int32_t version, float x, float radius, std::vector<int32_t> targets,
                     std::vector<int32_t> ways = {})
{
    const bool withindex = version >= 258;
    bytes b(version < 2052 ? 256 : 512, 0);
    b[0] = 'n';
    if (withindex)
        zotest::putLE32(b, 77); // rewritten by the reader only when absent
    zotest::putLE32(b, 3);      // id
    for (float v : {x, 0.0f, 0.0f, radius})
        zotest::putFloat(b, v);
    zotest::putLE32(b, 0); // sector
    zotest::putLE32(b, (uint32_t)targets.size());
    for (int32_t t : targets) {
        zotest::putLE32(b, (uint32_t)t);
        zotest::putFloat(b, 1.0f);
    }
    zotest::putLE32(b, (uint32_t)ways.size());
    for (int32_t w : ways) {
        zotest::putLE32(b, (uint32_t)w);
        zotest::putFloat(b, 1.0f);
        zotest::putFloat(b, 10.0f);
    }
    return b;
}

TEST_F(PathfindTest, OlderLayouts)
{
    // 257: no node index (rebuilt), a negative radius reads 200
    platform().addDiscFile("v257.pfd",
                           oldgraph(257, 0, {oldnode(257, 0, -5, {1}), oldnode(257, 10, 4, {0})}));
    zo_tpathfind *g = zo_pathfind_load("v257.pfd");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->node[1].index, 1);
    EXPECT_EQ(g->node[0].radius, 200.0f);
    EXPECT_EQ(g->node[1].radius, 4.0f);
    EXPECT_EQ(links(g), (std::vector<std::string>{"0>1", "1>0"}));
    zo_pathfind_free(g);

    // 256 with a way table: the stored rows (wrong here) are rebuilt
    zo_sys_initrandom(3);
    platform().addDiscFile("v256.pfd", oldgraph(256, ZO_PATHFIND_WAY,
                                                {oldnode(257, 0, 5, {1}, {-1, -1}),
                                                 oldnode(257, 10, 5, {0}, {-1, -1})}));
    g = zo_pathfind_load("v256.pfd");
    ASSERT_NE(g, nullptr);
    int32_t next;
    float radius, length;
    EXPECT_EQ(zo_pathfind_getnodeway(g, 0, 1, &next, &radius, &length), 0);
    EXPECT_EQ(next, 1);
    EXPECT_EQ(length, 10.0f);
    EXPECT_NE(g->octree, nullptr);
    zo_pathfind_free(g);
}

TEST_F(PathfindTest, DamagedChunks)
{
    bytes huge = oldgraph(6400, 0, {});
    const size_t count = huge.size() - 4;
    huge[count + 3] = 0x10; // a node count far beyond the chunk
    struct Case {
        const char *name;
        bytes file;
        const char *message; // null: refused quietly
    } refused[] = {
        {"other.pfd", chunk("PT3D", {}), "zo_pathfind_loadchunck() error: [PATH] not found!"},
        {"novers.pfd", chunk("PATH", chunk("NODE", value(0))), nullptr},
        {"nonode.pfd",
         chunk("PATH", join({chunk("VERS", value(6000)), chunk("NAME", bytes(512, 'a'))})),
         "zo_pathfind_loadchunck() error: [NODE] not found in [PATH]!"},
        {"huge.pfd", huge, "zo_pathfind_loadchunck() error: [NODE] damaged!"},
        {"links.pfd", oldgraph(6000, 0, {oldnode(6000, 0, 1, {1, 2, 3})}), nullptr},
    };
    // the last node announces three links and holds them, then a way count beyond the end
    refused[4].file.resize(refused[4].file.size() - 4);
    zotest::putLE32(refused[4].file, 1000);
    for (const Case &c : refused) {
        console().clear();
        platform().addDiscFile(c.name, c.file);
        EXPECT_EQ(zo_pathfind_load(c.name), nullptr) << c.name;
        if (c.message) {
            EXPECT_TRUE(zotest::consoleSaw(c.message)) << c.name << "\n" << zotest::consoleText();
        }
    }

    // rows that do not hold one entry per node drop the way table; links stay as read
    platform().addDiscFile(
        "rows.pfd", oldgraph(6000, ZO_PATHFIND_WAY,
                             {oldnode(6000, 0, 1, {9}, {-1}), oldnode(6000, 9, 1, {0}, {0, -1})}));
    zo_tpathfind *g = zo_pathfind_load("rows.pfd");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(zo_pathfind_getwaypresent(g), 0);
    EXPECT_EQ(g->node[1].nbway, 0);
    EXPECT_EQ(g->node[0].link[0].node, 9);
    EXPECT_EQ(g->node[0].index, 77) << "stored indices are kept from 258 on";
    zo_pathfind_free(g);
}

TEST_F(PathfindTest, NearestNodeSearches)
{
    // 2D: 15 across (225) beats 10 above (4 x 100)
    zo_tpathfind *g = graphat({{0, -10, 0}, {15, 0, 0}});
    float radius, dist;
    EXPECT_EQ(zo_pathfind_findnode3d(g, nullptr, 0, 0, 0, 0, &radius, &dist), 0);
    EXPECT_EQ(dist, 10.0f);
    EXPECT_EQ(zo_pathfind_findnode2d(g, nullptr, 0, 0, 0, 0, &radius, &dist), 1);
    EXPECT_EQ(dist, 15.0f);
    EXPECT_EQ(radius, 10.0f);
    zo_pathfind_free(g);

    // the same answers through the node octree, with far nodes that it prunes
    g = graphat({{0, -10, 0}, {15, 0, 0}, {1000, 0, 1000}, {-1000, 0, -1000}, {500, 0, -800}});
    for (int32_t i = 0; i < g->nbnode; i++)
        zo_pathfind_setnoderadius(g, i, 1.0f);
    zo_sys_initrandom(1);
    zo_pathfind_linknode(g, 0, 1, 1.0f);
    zo_pathfind_buildway(g);
    ASSERT_NE(g->octree, nullptr);
    EXPECT_EQ(zo_pathfind_findnode2d(g, nullptr, 0, 0, 0, 0, &radius, &dist), 1);
    EXPECT_EQ(dist, 15.0f);
    EXPECT_EQ(zo_pathfind_findnode3d(g, nullptr, 0, 0, 0, 0, &radius, &dist), 0);
    EXPECT_EQ(zo_pathfind_findnode3d(g, nullptr, 0, 450, 0, -700, &radius, &dist), 4);
    zo_pathfind_free(g);
    // the scan stops at a best node holding the point, even with a nearer one later
    g = graphat({{0, 0, 0}, {3, 0, 0}});
    EXPECT_EQ(zo_pathfind_findnode3d(g, nullptr, 0, 4, 0, 0, &radius, &dist), 0);
    EXPECT_EQ(dist, 4.0f);
    EXPECT_EQ(zo_pathfind_findnode2d(g, nullptr, 0, 4, 0, 0, &radius, &dist), 0);

    // every node hidden: -1 with zeros; without a world the sight test is not asked
    zo_pathfind_setsighttest(allwalls);
    int world;
    EXPECT_EQ(zo_pathfind_findnode3d(g, &world, 1, 4, 0, 0, &radius, &dist), -1);
    EXPECT_EQ(radius + dist, 0.0f);
    EXPECT_EQ(zo_pathfind_findnode2d(g, &world, 1, 4, 0, 0, &radius, &dist), -1);
    EXPECT_EQ(zo_pathfind_findnode3d(g, nullptr, 1, 4, 0, 0, &radius, &dist), 0);
    zo_pathfind_free(g);

    g = zo_pathfind_new();
    EXPECT_EQ(zo_pathfind_findnode3d(g, nullptr, 0, 0, 0, 0, &radius, &dist), -1);
    zo_pathfind_buildway(g);
    EXPECT_EQ(zo_pathfind_getwaypresent(g), 0) << "no way table without nodes";
    zo_pathfind_free(g);
}

namespace
{
// Sight for the comparisons below: every sweep is written down, and one in three ends
// hidden, picked from the node's end of the sweep.
std::vector<std::array<float, 6>> sweeps;
int32_t somewalls(void *, int32_t, float x0, float y0, float z0, float x1, float y1, float z1)
{
    sweeps.push_back({x0, y0, z0, x1, y1, z1});
    return ((int32_t)(x1 * 7.0f + z1 * 3.0f) & 3) == 1;
}

struct Answer {
    int32_t node;
    float distance, weighted;
    std::vector<std::array<float, 6>> sweeps;
    bool operator==(const Answer &o) const
    {
        return node == o.node && distance == o.distance && weighted == o.weighted &&
               sweeps == o.sweeps;
    }
};

// The octree stage as the octree walk itself runs it, callback by callback.
Answer octreewalk(zo_tpathfind *g, void *world, float x, float y, float z, bool flat)
{
    zo_tpathfindfindnodecb *s = ptr_tpathfindfindnodecb;
    s->graph = g, s->world = world, s->collisionid = 0;
    s->x = x, s->y = y, s->z = z;
    s->distance = s->weighted = 0.0f;
    s->node = -1;
    sweeps.clear();
    zo_octree_test(g->octree, flat ? zo_pathfind_findnode2dcbk : zo_pathfind_findnode3dcbk, g);
    return {s->node, s->distance, s->weighted, sweeps};
}

Answer search(zo_tpathfind *g, void *world, float x, float y, float z, bool flat)
{
    sweeps.clear();
    float radius, distance;
    const int32_t node = flat ? zo_pathfind_findnode2d(g, world, 0, x, y, z, &radius, &distance)
                              : zo_pathfind_findnode3d(g, world, 0, x, y, z, &radius, &distance);
    const zo_tpathfindfindnodecb *s = ptr_tpathfindfindnodecb;
    return {node, s->distance, s->weighted, sweeps};
}
} // namespace

// The searches answer what the walk of the node octree answers, node for node and sight
// test for sight test, on graphs whose nodes share positions (ties) and on an octree left
// behind by moved nodes; without a world the 3D answer is also the nearest of all nodes.
TEST_F(PathfindTest, SearchesAnswerAsTheOctreeWalk)
{
    uint32_t seed = 12345;
    auto next = [&seed](int32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (int32_t)((seed >> 8) % (uint32_t)n);
    };
    struct Layout {
        int32_t nodes, grid; // positions on a grid of that many steps: small grids repeat
        float step;
    };
    const Layout layouts[] = {{40, 4, 25.0f}, {150, 12, 10.0f}, {300, 1000, 1.5f}, {8, 2, 100.0f}};
    int world = 0;
    zo_pathfind_setsighttest(somewalls);
    for (const Layout &l : layouts) {
        zo_tpathfind *g = zo_pathfind_new();
        for (int32_t i = 0; i < l.nodes; i++) {
            zo_pathfind_insertnode(g);
            zo_pathfind_setnodepos(g, i, next(l.grid) * l.step, next(l.grid / 2 + 1) * l.step,
                                   next(l.grid) * l.step);
            zo_pathfind_setnoderadius(g, i, 1.0f + (float)next(3));
        }
        float lo = -10.0f, hi = l.grid * l.step + 10.0f;
        g->octree = zo_octree_new(zo_pathfind_insertoctreecallback, g, (lo + hi) * 0.5f,
                                  (lo + hi) * 0.5f, (lo + hi) * 0.5f, (hi - lo) * 0.5f,
                                  (hi - lo) * 0.5f, (hi - lo) * 0.5f, 1.0f);
        ASSERT_NE(g->octree, nullptr);
        g->flags |= ZO_PATHFIND_WAY;
        for (int32_t round = 0; round < 2; round++) {
            for (int32_t q = 0; q < 300; q++) {
                // points on the grid too, so that several nodes lie at one distance
                const float x = (float)next((int32_t)(hi - lo)) + lo + (q & 1 ? 0.0f : 0.5f);
                const float y = (float)next((int32_t)(hi - lo) / 2) + lo;
                const float z = (float)next((int32_t)(hi - lo)) + lo;
                for (bool flat : {false, true})
                    for (void *w : {(void *)nullptr, (void *)&world}) {
                        const Answer want = octreewalk(g, w, x, y, z, flat);
                        ASSERT_NE(want.node, -1);
                        const Answer got = search(g, w, x, y, z, flat);
                        ASSERT_TRUE(got == want)
                            << "layout " << l.nodes << " round " << round << " point " << x << ","
                            << y << "," << z << (flat ? " 2D" : " 3D") << (w ? " in a world" : "")
                            << ": node " << got.node << " for " << want.node << ", "
                            << got.sweeps.size() << " sweeps for " << want.sweeps.size();
                        if (flat || w || round > 0)
                            continue;
                        float nearest = INFINITY;
                        for (int32_t i = 0; i < g->nbnode; i++) {
                            const zo_tpathfindnode &n = g->node[i];
                            nearest =
                                std::fmin(nearest, zo_eng3d_getdistpoint(x, y, z, n.x, n.y, n.z));
                        }
                        EXPECT_EQ(got.distance, nearest);
                    }
            }
            // nodes moved under a built octree: the searches follow the nodes, as the
            // walk does
            for (int32_t i = 0; i < g->nbnode; i += 3)
                zo_pathfind_setnodepos(g, i, g->node[i].x + l.step * 3.0f, g->node[i].y,
                                       g->node[i].z - l.step);
        }
        zo_pathfind_free(g);
    }
}

TEST_F(PathfindTest, MoveAndCleanup)
{
    zo_sys_initrandom(6);
    zo_tpathfind *g = graphat({{0, 0, 0}, {10, 0, 0}});
    zo_pathfind_linknode(g, 0, 1, 1.0f);
    zo_pathfind_buildway(g);
    zo_pathfind_move(g, 1.0f, -2.0f, 3.0f);
    EXPECT_EQ(zo_pathfind_getwaypresent(g), 0);
    EXPECT_EQ(g->node[0].x, 1.0f);
    EXPECT_EQ(g->node[1].x, 11.0f) << "the last node moves too";
    EXPECT_EQ(g->node[1].z, 3.0f);
    zo_pathfind_free(g);

    // two crossing pairs of links, radius 1: the longer pair goes, unless a node
    // stands at the crossing
    struct Case {
        const char *what;
        bool nodeatcrossing;
        std::vector<std::string> kept;
    } cases[] = {
        {"crossing", false, {"2>3", "3>2"}},
        {"meeting", true, {"0>1", "1>0", "2>3", "3>2"}},
    };
    for (const Case &c : cases) {
        g = graphat({{-100, 0, 0}, {100, 0, 0}, {0, 0, -50}, {0, 0, 50}, {500, 0, 500}});
        if (c.nodeatcrossing)
            zo_pathfind_setnodepos(g, 4, 0, 0, 0);
        for (int32_t i = 0; i < g->nbnode; i++)
            zo_pathfind_setnoderadius(g, i, 1.0f);
        zo_pathfind_linknode(g, 0, 1, 2.0f);
        zo_pathfind_linknode(g, 1, 0, 2.0f);
        zo_pathfind_linknode(g, 2, 3, 2.0f);
        zo_pathfind_linknode(g, 3, 2, 2.0f);
        zo_pathfind_cleanup(g);
        if (c.nodeatcrossing) // both links pass through node 4: routed through it
            EXPECT_EQ(links(g), (std::vector<std::string>{"0>4", "1>4", "2>4", "3>4", "4>0", "4>1",
                                                          "4>2", "4>3"}))
                << c.what;
        else
            EXPECT_EQ(links(g), c.kept) << c.what;
        zo_pathfind_free(g);
    }

    // a link through a node is routed through it, with the link's radius
    g = graphat({{0, 0, 0}, {100, 0, 0}, {50, 2, 0}});
    zo_pathfind_linknode(g, 0, 1, 7.0f);
    zo_pathfind_linknode(g, 1, 0, 7.0f);
    zo_pathfind_cleanup(g);
    EXPECT_EQ(links(g), (std::vector<std::string>{"0>2", "1>2", "2>0", "2>1"}));
    EXPECT_EQ(zo_pathfind_getnodelinkradius(g, 2, 1), 7.0f);
    zo_pathfind_free(g);
}

TEST_F(PathfindTest, ScriptFunctions)
{
    const std::vector<std::string> names = registered(zo_pathfind_ginstall);
    ASSERT_EQ(names.size(), 43u);
    EXPECT_EQ(names.front(), "zo_pathfind_ginstall");
    EXPECT_EQ(names.back(), "zo_pathfind_findnode2d");

    const int32_t errors = errorCount();
    EXPECT_EQ(callInt("zo_pathfind_getnamednode", {nullptr, "x"}), 0);
    EXPECT_EQ(callFloat("zo_pathfind_getnoderadius", {nullptr, 0}), 0.0f);
    EXPECT_EQ(errorCount(), errors + 2) << "null graphs are reported";

    zo_tpathfind *g = (zo_tpathfind *)callVoid("zo_pathfind_new");
    ASSERT_NE(g, nullptr);
    callInt("zo_pathfind_insertnode", {g});
    callInt("zo_pathfind_insertnode", {g});
    callInt("zo_pathfind_setnodepos", {g, 1, 0.0f, 0.0f, 20.0f});
    callInt("zo_pathfind_linknode", {g, 0, 1, 4.0f});
    EXPECT_EQ(callInt("zo_pathfind_getnamednode", {g, "NODE1"}), 1);
    zo_sys_initrandom(2);
    callInt("zo_pathfind_buildway", {g});
    EXPECT_EQ(callInt("zo_pathfind_getnodeway", {g, 0, 1, 0, 0.0f, 0.0f}), 0);
    EXPECT_EQ(slotInt(3), 1);
    EXPECT_EQ(slotFloat(4), 4.0f);
    EXPECT_EQ(slotFloat(5), 20.0f);
    // scripts give the point before the collision id; node 0 holds the point
    EXPECT_EQ(callInt("zo_pathfind_findnode3d", {g, nullptr, 0.0f, 0.0f, 19.0f, 0, 0.0f, 0.0f}), 0);
    EXPECT_EQ(slotFloat(6), 200.0f);
    EXPECT_EQ(slotFloat(7), 19.0f);
    callInt("zo_pathfind_free", {g});
}
