// Octrees: the OTRE chunk written and read (old layouts, damaged trees refused), the
// walk with its node answers, copies and pointer resolution, the removal of empty
// nodes and the entry accessors.
#include "engine/3d/scene/tests/octree_fixture.h"

#include "engine/files/zo_filememory.h"

namespace
{

// A node as stored: level, centre, half sizes (one before version 6224), radius,
// children and items.
struct StoredNode {
    int32_t level;
    float c[3], h[3], radius;
    // Children are positions in the node vector; items are ids that a resolver later turns into
    // pointers.
    std::vector<int32_t> children, items;
};

// Writes the node count, then each node as a fixed part followed by its two lists. Both list
// lengths come before either list. The fixed part is 4 + 12 + 12 + 4 + 4 + 4 = 40 bytes, or 32 in
// the old layout, where only h[0] is stored.
bytes nodechunk(const std::vector<StoredNode> &nodes, bool old)
{
    bytes b;
    zotest::putLE32(b, (uint32_t)nodes.size());
    for (const StoredNode &n : nodes) {
        zotest::putLE32(b, (uint32_t)n.level);
        for (float f : n.c)
            zotest::putFloat(b, f);
        for (int i = 0; i < (old ? 1 : 3); i++)
            zotest::putFloat(b, n.h[i]);
        zotest::putFloat(b, n.radius);
        zotest::putLE32(b, (uint32_t)n.children.size());
        zotest::putLE32(b, (uint32_t)n.items.size());
        for (int32_t c : n.children)
            zotest::putLE32(b, (uint32_t)c);
        for (int32_t i : n.items)
            zotest::putLE32(b, (uint32_t)i);
    }
    return SceneTest::chunk("NODE", b);
}

// The version does double duty: it is stored in VERS and also picks the node layout, so a test
// cannot pair a version with the wrong layout by accident.
bytes otre(int32_t version, int32_t levels, const std::vector<StoredNode> &nodes,
           const std::vector<int32_t> &excludes)
{
    bytes ex;
    zotest::putLE32(ex, (uint32_t)excludes.size());
    for (int32_t e : excludes)
        zotest::putLE32(ex, (uint32_t)e);
    return SceneTest::chunk(
        "OTRE", SceneTest::join({SceneTest::chunk("VERS", SceneTest::value(version)),
                                 SceneTest::chunk("LEVL", SceneTest::value(levels)),
                                 nodechunk(nodes, version < 6224), SceneTest::chunk("EXCL", ex)}));
}

// Root 0 with children 1 and 2; node 1 with children 3, 4, 5; node 3 an empty leaf.
std::vector<StoredNode> sixnodes()
{
    // Items 0 to 5 are spread over nodes 0, 2, 4 and 5. Node 1 has children but no items, while
    // node 3 has neither, which is what the removal test relies on.
    return {
        {0, {0, 0, 0}, {8, 8, 8}, 14, {1, 2}, {0}}, {1, {-4, 0, 0}, {4, 8, 8}, 12, {3, 4, 5}, {}},
        {1, {4, 0, 0}, {4, 8, 8}, 12, {}, {1, 2}},  {2, {-6, 0, 0}, {2, 2, 2}, 3, {}, {}},
        {2, {-2, 0, 0}, {2, 2, 2}, 3, {}, {3}},     {2, {-4, 4, 0}, {2, 2, 2}, 3, {}, {4, 5}}};
}

// Only the addresses matter: an item's id is its offset in this array, so callbacks can get the id
// back from the pointer alone.
int32_t items[6];

// Ids outside 0 to 5 give null, which lets the tests use excludes such as 7 that stay unresolved.
void *resolve(int32_t id, void *)
{
    return id >= 0 && id < 6 ? &items[id] : nullptr;
}

// Walk recorder: node boxes answered by the rule, items listed.
struct Walk {
    int32_t answer = 0; // for every node box
    // No item has id -1, so by default the recorder does not stop at an item.
    int32_t stopat = -1;
    std::vector<float> boxes; // centre x of every node box asked about
    std::vector<int32_t> visited;
};

// A null item means the walk is asking about a node box. Tests must therefore resolve the item
// pointers before walking, or an item without one would be taken for a box. The 5 returned at the
// stop item is a value unlike the node answers used here, so a test can tell whether it is passed
// on.
int32_t record(void *item, void *user, float cx, float, float, float, float, float, float)
{
    Walk *w = (Walk *)user;
    if (!item) {
        w->boxes.push_back(cx);
        return w->answer;
    }
    const int32_t id = (int32_t)((int32_t *)item - items);
    w->visited.push_back(id);
    return id == w->stopat ? 5 : 0;
}

} // namespace

class OctreeTest : public OctreeFixture
{
protected:
    // Goes through a disc file, so the tests cover zo_octree_load as well as the chunk reader. The
    // caller frees the tree.
    zo_toctree *loadbytes(const bytes &data)
    {
        platform().addDiscFile("o.otr", data);
        return zo_octree_load("o.otr");
    }
};

TEST_F(OctreeTest, RoundTripThroughAMemoryFile)
{
    zo_toctree *o = loadbytes(otre(6400, 3, sixnodes(), {7, 9}));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->node[1].child[0].pointer, nullptr) << "loaded entries carry no pointer";

    zo_filememory_directcreate("mem.otr");
    int32_t h;
    zo_file_open("mem.otr", &h, 0);
    zo_octree_savechunck(o, h);
    zo_file_close(h);
    const int32_t size = zo_file_getsize("mem.otr");
    // The terms are the OTRE header, VERS, LEVL, the NODE header with its count, six fixed parts
    // of 40 bytes, 5 child indices and 6 item ids of 4 bytes, then EXCL with its header, count and
    // two ids: 348 bytes in all.
    EXPECT_EQ(size, 8 + 12 + 12 + 12 + 6 * 40 + 4 * (5 + 6) + 8 + 4 + 8);
    zo_file_open("mem.otr", &h, 1);
    zo_toctree *back = zo_octree_loadchunck(h, size, 0);
    zo_file_close(h);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->nblevel, 3);
    ASSERT_EQ(back->nbnode, 6);
    for (int32_t i = 0; i < 6; i++) {
        const zo_toctreenode &a = o->node[i], &b = back->node[i];
        EXPECT_EQ(b.level, a.level) << i;
        EXPECT_EQ(b.centrex, a.centrex) << i;
        EXPECT_EQ(b.halfy, a.halfy) << i;
        EXPECT_EQ(b.radius, a.radius) << i;
        // The list lengths are asserted, not just expected, because the loops below index both
        // trees by the first tree's counts.
        ASSERT_EQ(b.nbchild, a.nbchild) << i;
        ASSERT_EQ(b.nbitem, a.nbitem) << i;
        for (int32_t c = 0; c < a.nbchild; c++)
            EXPECT_EQ(b.child[c].id, a.child[c].id) << i;
        for (int32_t k = 0; k < a.nbitem; k++)
            EXPECT_EQ(b.item[k].id, a.item[k].id) << i;
    }
    ASSERT_EQ(back->nbexclude, 2);
    EXPECT_EQ(back->exclude[1].id, 9);

    // Child entries are pointed at the tree's own nodes, while items and excludes get whatever the
    // resolver answers. Excludes 7 and 9 lie outside its range and so stay null.
    zo_octree_updatepointer(back, resolve, nullptr);
    EXPECT_EQ(back->node[2].item[1].pointer, &items[2]);
    EXPECT_EQ(back->node[1].child[2].pointer, &back->node[5]);
    EXPECT_EQ(back->exclude[0].pointer, nullptr) << "the resolver answers for id 7";
    zo_octree_free(back);
    zo_octree_free(o);
    zo_filememory_uninstall("mem.otr");

    // a null octree is an empty chunk and reads back null without a message
    zo_octree_save(nullptr, "null.otr");
    EXPECT_EQ(written("null.otr"), chunk("OTRE", {}));
    // Clearing first makes the empty console speak for this load alone.
    console().clear();
    EXPECT_EQ(loadbytes(chunk("OTRE", {})), nullptr);
    EXPECT_TRUE(console().empty()) << zotest::consoleText();
}

TEST_F(OctreeTest, OldLayoutsSpreadTheHalfSize)
{
    std::vector<StoredNode> nodes = {{0, {1, 2, 3}, {5, 0, 0}, 9, {1}, {}},
                                     {1, {1, 2, 3}, {2.5f, 0, 0}, 4, {}, {0}}};
    // Version 6000 is below 6224, so just the 2.5 of node 1 is in the file and the loader must
    // copy it to y and z.
    zo_toctree *o = loadbytes(otre(6000, 2, nodes, {}));
    ASSERT_NE(o, nullptr);
    float x, y, z;
    zo_octree_nodegetsize(o, 1, &x, &y, &z);
    EXPECT_EQ(x, 2.5f);
    EXPECT_EQ(y, 2.5f);
    EXPECT_EQ(z, 2.5f);
    EXPECT_EQ(zo_octree_nodegetsphere(o, 0), 9.0f);
    // The variables still hold 2.5 each from the size call, so a sum of 0 shows that an index out
    // of range overwrites them instead of leaving them alone.
    zo_octree_nodegetpos(o, 2, &x, &y, &z);
    EXPECT_EQ(x + y + z, 0.0f) << "a node index equal to the count";
    zo_octree_free(o);
    console().clear();
    EXPECT_EQ(loadbytes(otre(200, 2, nodes, {})), nullptr);
    EXPECT_TRUE(console().empty()) << "versions below 256 hold no octree";
}

TEST_F(OctreeTest, DamagedTreesAreRefused)
{
    std::vector<StoredNode> range = sixnodes(), cycle = sixnodes(), shared = sixnodes(),
                            root = sixnodes(), deep = sixnodes();
    // Six nodes make 5 the last valid index, so 6 is the first one out of range.
    range[2].children = {6};
    // Node 3 is a child of node 1, so this closes the loop 1, 3, 1.
    cycle[3].children = {1};
    // Node 4 already belongs to node 1; there is no loop here, only a second parent.
    shared[2].children = {4};
    root[4].children = {0};
    // The three cases about levels use the undamaged nodes in deep, so the LEVL value alone must
    // cause the refusal. With LEVL 1, for instance, the nodes of levels 1 and 2 lie too deep.
    struct Case {
        const char *name;
        bytes file;
    } cases[] = {
        {"child out of range", otre(6400, 3, range, {})},
        {"cycle", otre(6400, 3, cycle, {})},
        {"node with two parents", otre(6400, 3, shared, {})},
        {"root as a child", otre(6400, 3, root, {})},
        {"deeper than the levels", otre(6400, 1, deep, {})},
        {"more levels than a build makes", otre(6400, 513, deep, {})},
        {"negative levels", otre(6400, -1, deep, {})},
        {"excludes beyond the chunk", otre(6400, 3, sixnodes(), {})},
    };
    // the last case claims 1000 excludes
    bytes &ex = cases[7].file;
    zotest::putLE32(ex, 0);
    ex.resize(ex.size() - 4);
    // With no excludes the file ends in the EXCL count, so its last four bytes are that count. E8
    // 03 in little-endian order is 0x03E8, or 1000, while the chunk sizes stay as they were and no
    // ids follow.
    size_t at = ex.size() - 4;
    ex[at] = 0xE8, ex[at + 1] = 0x03;
    for (const Case &c : cases) {
        console().clear();
        EXPECT_EQ(loadbytes(c.file), nullptr) << c.name;
        // The loop variable is a reference into the array, so its address identifies the last
        // case, which expects the EXCL message instead of the NODE one.
        const bool excl = &c == &cases[7];
        EXPECT_TRUE(
            zotest::consoleSaw(excl ? "zo_octree_loadchunck() error: [EXCL] damaged chunck!"
                                    : "zo_octree_loadchunck() error: [NODE] damaged chunck!"))
            << c.name << "\n"
            << zotest::consoleText();
    }
    console().clear();
    EXPECT_EQ(loadbytes(chunk("OTRX", {})), nullptr);
    EXPECT_TRUE(zotest::consoleSaw("zo_octree_loadchunck() error: [OTRE] not found!"));
}

TEST_F(OctreeTest, WalkAnswersByTheNodeTests)
{
    zo_toctree *o = loadbytes(otre(6400, 3, sixnodes(), {}));
    ASSERT_NE(o, nullptr);
    zo_octree_updatepointer(o, resolve, nullptr);

    // Answer 0 means descend. The order is depth first with children as stored: root item 0, then
    // 3, 4 and 5 below node 1, then 1 and 2 in node 2.
    Walk descend;
    EXPECT_EQ(zo_octree_test(o, record, &descend), 0);
    EXPECT_EQ(descend.visited, (std::vector<int32_t>{0, 3, 4, 5, 1, 2}));
    EXPECT_EQ(descend.boxes.size(), 5u) << "every node below the root is asked about";

    // Answer 1 takes the whole subtree: its items are still visited in the same order, but no box
    // below nodes 1 and 2 is asked about.
    Walk whole;
    whole.answer = 1;
    EXPECT_EQ(zo_octree_test(o, record, &whole), 0);
    EXPECT_EQ(whole.visited, descend.visited);
    EXPECT_EQ(whole.boxes, (std::vector<float>{-4, 4})) << "only the root's children";

    // Answer 2 drops the subtree without ending the walk. The root's box is not asked about, so
    // its item 0 is still visited.
    Walk skip;
    skip.answer = 2;
    EXPECT_EQ(zo_octree_test(o, record, &skip), 0);
    EXPECT_EQ(skip.visited, std::vector<int32_t>{0});

    Walk stop;
    stop.stopat = 4;
    // The recorder returned 5, yet the walk answers -1: an item in a node only stops it, unlike an
    // exclude, whose own answer comes back further down.
    EXPECT_EQ(zo_octree_test(o, record, &stop), -1);
    EXPECT_EQ(stop.visited, (std::vector<int32_t>{0, 3, 4}));

    // a node marked to skip hides its subtree
    o->node[1].flags = ZO_OCTREENODE_SKIP;
    Walk marked;
    zo_octree_test(o, record, &marked);
    EXPECT_EQ(marked.visited, (std::vector<int32_t>{0, 1, 2}));

    // excludes come first; one that answers stops the walk with its answer
    zo_octree_insertexclude(o, 0);
    // Inserting only makes room for the entry; the id and pointer are set in a second call.
    zo_octree_setexclude(o, 0, 5, &items[5]);
    Walk ex;
    ex.stopat = 5;
    EXPECT_EQ(zo_octree_test(o, record, &ex), 5);
    EXPECT_EQ(ex.visited, std::vector<int32_t>{5});
    zo_octree_free(o);

    // A zeroed tree has no root to visit, and the walk must answer 0 for it just as for null.
    zo_toctree empty = {};
    Walk none;
    EXPECT_EQ(zo_octree_test(&empty, record, &none), 0);
    EXPECT_EQ(zo_octree_test(nullptr, record, &none), 0);
}

// Node boxes answered by bounds of their own: -1 outside them, else descend.
struct Bounded {
    float lo[3], hi[3];
    std::vector<float> boxes; // centre x of every node box asked about
    std::vector<int32_t> visited;
};

// Both comparisons are strict, so bounds that merely touch a face count as reaching the box. With
// hi x at -5, node 2 is rejected because its low face is 4 - 4 = 0. Items always answer 0, so they
// do not end the walk.
int32_t bybounds(void *item, void *user, float cx, float cy, float cz, float hx, float hy, float hz,
                 float)
{
    auto *b = (Bounded *)user;
    if (item) {
        b->visited.push_back((int32_t)((int32_t *)item - items));
        return 0;
    }
    b->boxes.push_back(cx);
    const float c[3] = {cx, cy, cz}, h[3] = {hx, hy, hz};
    for (int32_t a = 0; a < 3; a++)
        if (b->hi[a] < c[a] - h[a] || b->lo[a] > c[a] + h[a])
            return -1;
    return 0;
}

TEST_F(OctreeTest, WalkWithinBoundsAsksOnlyAboutBoxesTheyReach)
{
    zo_toctree *o = loadbytes(otre(6400, 3, sixnodes(), {}));
    ASSERT_NE(o, nullptr);
    zo_octree_updatepointer(o, resolve, nullptr);
    struct Case {
        float lo[3], hi[3];
        std::vector<float> asked; // node boxes the bounded walk asks about
        std::vector<int32_t> visited;
    };
    // Node 1 spans x -8 to 0, node 3 -8 to -4 and node 4 -4 to 0. A high bound of -5 thus misses
    // node 4, while -4 touches it and brings in item 3. Node 5 is missed on y, where it starts at
    // 2 and the bounds end at 1.
    const Case cases[] = {
        // left half, low corner: node 2 and the boxes of nodes 4 and 5 are never asked about
        {{-8, -1, -1}, {-5, 1, 1}, {-4, -6}, {0}},
        // touching a box's face reaches it
        {{-8, -1, -1}, {-4, 1, 1}, {-4, -6, -2}, {0, 3}},
        // everything
        {{-9, -9, -9}, {9, 9, 9}, {-4, -6, -2, -4, 4}, {0, 3, 4, 5, 1, 2}},
        // beside the tree: only the root's own items
        {{20, 20, 20}, {30, 30, 30}, {}, {0}},
    };
    for (const Case &c : cases) {
        Bounded plain = {{c.lo[0], c.lo[1], c.lo[2]}, {c.hi[0], c.hi[1], c.hi[2]}, {}, {}};
        // Copied before either walk runs, so both recorders start empty with equal bounds.
        Bounded within = plain;
        EXPECT_EQ(zo_octree_test(o, bybounds, &plain), 0);
        // The bounds may only save questions: the visited items must match the plain walk, while
        // the list of asked boxes may be shorter.
        EXPECT_EQ(zo_octree_testwithin(o, bybounds, &within, c.lo, c.hi), 0);
        EXPECT_EQ(within.visited, plain.visited) << "the same items in the same order";
        EXPECT_EQ(within.visited, c.visited);
        EXPECT_EQ(within.boxes, c.asked);
    }
    // without bounds the walk asks about every box it reaches
    Bounded open = {{-8, -1, -1}, {-5, 1, 1}, {}, {}};
    // The callback still rejects nodes 4, 5 and 2 by its own bounds, but now each of them is asked
    // about first.
    EXPECT_EQ(zo_octree_testwithin(o, bybounds, &open, nullptr, nullptr), 0);
    EXPECT_EQ(open.boxes, (std::vector<float>{-4, -6, -2, -4, 4}));
    EXPECT_EQ(open.visited, std::vector<int32_t>{0});
    zo_octree_free(o);
}

TEST_F(OctreeTest, OptimizeRemovesEmptyNodesAndRenumbers)
{
    zo_toctree *o = loadbytes(otre(6400, 3, sixnodes(), {}));
    ASSERT_NE(o, nullptr);
    // Only node 3 has neither items nor children. Its removal moves nodes 4 and 5 down to 3 and 4,
    // so the child indices in node 1 must be rewritten; nodes 1 and 2 keep their places.
    zo_octree_optimize(o);
    ASSERT_EQ(o->nbnode, 5);
    ASSERT_EQ(o->node[1].nbchild, 2);
    EXPECT_EQ(o->node[1].child[0].id, 3);
    EXPECT_EQ(o->node[1].child[1].id, 4);
    EXPECT_EQ(o->node[3].item[0].id, 3) << "former node 4";
    EXPECT_EQ(o->node[0].child[1].id, 2);
    zo_octree_free(o);
}

TEST_F(OctreeTest, CopiesShareNothingButTheirChildPointersUntilResolved)
{
    zo_toctree *o = loadbytes(otre(6400, 3, sixnodes(), {8}));
    ASSERT_NE(o, nullptr);
    zo_octree_updatepointer(o, resolve, nullptr);
    int owner;
    zo_octree_setparentclass(o, &owner, nullptr);
    // The copy has its own node and child arrays and no parent, but its child pointers still lead
    // into the source. They must be updated before the source is freed, or they would dangle.
    zo_toctree *c = zo_octree_copy(o);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->parent, nullptr);
    EXPECT_NE(c->node, o->node);
    EXPECT_NE(c->node[1].child, o->node[1].child);
    EXPECT_EQ(c->node[1].child[0].pointer, &o->node[3]) << "still the source's node";
    zo_octree_updatepointer(c, resolve, nullptr);
    EXPECT_EQ(c->node[1].child[0].pointer, &c->node[3]);
    EXPECT_EQ(c->nbexclude, 1);

    // This empties the tree but leaves the structure itself allocated, so the free below is still
    // needed.
    zo_octree_deleteall(c);
    EXPECT_EQ(c->nbnode, 0);
    EXPECT_EQ(c->node, nullptr);
    EXPECT_EQ(c->nbexclude, 0);
    zo_octree_free(c);
    zo_octree_free(o);
    EXPECT_EQ(zo_octree_copy(nullptr), nullptr);
}

namespace
{
int32_t freedowners = 0;
void ownerfreed(void *)
{
    freedowners++;
}
} // namespace

TEST_F(OctreeTest, EntriesAreReadAndChangedWithinRange)
{
    zo_toctree *o = loadbytes(otre(6400, 3, sixnodes(), {}));
    ASSERT_NE(o, nullptr);
    zo_octree_updatepointer(o, resolve, nullptr);
    // Node 2 holds items 1 and 2, so inserting at position 1 gives three entries with the new one
    // in the middle, filled in by the next set call.
    zo_octree_nodeinsertinclude(o, 2, 1);
    EXPECT_EQ(zo_octree_nodegetnbinclude(o, 2), 3);
    zo_octree_nodesetinclude(o, 2, 1, 4, &items[4]);
    int32_t id = -1;
    void *p = nullptr;
    zo_octree_nodegetinclude(o, 2, 1, &id, &p);
    EXPECT_EQ(id, 4);
    EXPECT_EQ(p, &items[4]);
    // Position 3 equals the count. The variables held 4 and its pointer, so reading 0 and null
    // proves they are reset on a bad position.
    zo_octree_nodegetinclude(o, 2, 3, &id, &p);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(p, nullptr);
    // Deleting position 0 leaves entries 4 and 2. The next two calls name nodes outside 0 to 5 and
    // must change nothing, so the count is 2.
    zo_octree_nodedeleteinclude(o, 2, 0);
    zo_octree_nodeinsertinclude(o, 6, 0); // no such node
    zo_octree_nodedeleteinclude(o, -1, 0);
    EXPECT_EQ(zo_octree_nodegetnbinclude(o, 2), 2);
    EXPECT_EQ(o->node[0].child[1].pointer, &o->node[2]) << "child pointers refreshed";
    EXPECT_EQ(zo_octree_nodegetlevel(o, 5), 2);
    EXPECT_EQ(zo_octree_nodegetlevel(o, 6), 0);

    zo_octree_getexclude(o, 0, &id, &p);
    EXPECT_EQ(id, 0);
    zo_octree_setexclude(o, 0, 3, &items[3]); // out of range: nothing
    EXPECT_EQ(zo_octree_getnbexclude(o), 0);

    // The counter is shared by the whole file, so it is reset before the tree is given an owner;
    // freeing the tree must then call the callback exactly once.
    freedowners = 0;
    int owner;
    zo_octree_setparentclass(o, &owner, ownerfreed);
    EXPECT_EQ(zo_octree_getparentclass(o), &owner);
    zo_octree_free(o);
    EXPECT_EQ(freedowners, 1);
}
