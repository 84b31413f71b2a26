// Tree nodes pooled in their root: membership, parent links kept up to date by link
// and unlink, and frees that leave no node in any list of children.
#include "engine/kernel/tests/lowmem_testhost.h"

#include "engine/data/zo_treenode.h"
#include "engine/kernel/zo_lowmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using lowmemtest::ManagerRun;

namespace
{

// Builds small trees with insertnode and link, changes them, and checks parents, lists of children
// and the pool's node count after each change. Every test ends by freeing its roots and expecting
// no used low-memory block, so a root left unfreed fails the test that made it. A new member has
// its root as parent before it stands in any list of children, so children() and getparent() are
// checked separately. expectConsistent walks a whole tree and can be called between any two
// changes.
class TreeNode : public ::testing::Test
{
protected:
    ManagerRun run;

    static std::vector<zo_ttreenode *> children(zo_ttreenode *n)
    {
        std::vector<zo_ttreenode *> v;
        for (int32_t i = 0; i < zo_treenode_getnbchild(n); i++)
            v.push_back(zo_treenode_getchild(n, i));
        return v;
    }
    // Every node listed as a child names its lister as parent, and every member of
    // the pool appears in at most one list.
    static void expectConsistent(zo_ttreenode *root)
    {
        // The root is not a member of its own pool, so it is added by hand; without it the root's
        // own list of children would go unchecked.
        std::vector<zo_ttreenode *> nodes = {root};
        for (int32_t i = 0; i < zo_treenode_getnbnode(root); i++)
            nodes.push_back(zo_treenode_getindexednode(root, i));
        std::vector<zo_ttreenode *> listed;
        for (zo_ttreenode *n : nodes)
            for (zo_ttreenode *c : children(n)) {
                EXPECT_EQ(zo_treenode_getparent(c), n);
                // Counted before the push, so a node listed twice fails whether the second entry
                // is under another parent or under the same one.
                EXPECT_EQ(std::count(listed.begin(), listed.end(), c), 0);
                listed.push_back(c);
            }
    }
};

TEST_F(TreeNode, MembersArePooledInTheirRoot)
{
    zo_ttreenode *root = zo_treenode_new();
    zo_ttreenode *a = zo_treenode_insertnode(root);
    zo_ttreenode *b = zo_treenode_insertnode(root);
    EXPECT_EQ(zo_treenode_getnbnode(root), 2);
    EXPECT_EQ(zo_treenode_getindexednode(root, 1), b);
    // With two members the valid indexes are 0 and 1, and an index past them answers null.
    EXPECT_EQ(zo_treenode_getindexednode(root, 2), nullptr);
    EXPECT_EQ(zo_treenode_getnodeindex(b), 1);
    // The root answers 0, the same index as its first member a, so an index of 0 alone does not
    // tell the two apart.
    EXPECT_EQ(zo_treenode_getnodeindex(root), 0);
    EXPECT_EQ(zo_treenode_getroot(a), root);
    EXPECT_EQ(zo_treenode_getparent(a), root);
    EXPECT_EQ(zo_treenode_isparent(root, a), 1);
    // A node is not its own parent here, so isparent can only hold between two different nodes.
    EXPECT_EQ(zo_treenode_isparent(a, a), 0);
    zo_treenode_settype(a, 12);
    zo_treenode_setpointer(a, &run);
    EXPECT_EQ(zo_treenode_gettype(a), 12);
    EXPECT_EQ(zo_treenode_getpointer(a), &run);
    // Deleting index 0 closes the gap: b moves from index 1 to index 0, so indexes held across a
    // delete go stale.
    zo_treenode_deletenode(root, 0);
    EXPECT_EQ(zo_treenode_getnbnode(root), 1);
    EXPECT_EQ(zo_treenode_getindexednode(root, 0), b);
    zo_treenode_deletenode(root, 5); // a bad index does nothing
    zo_treenode_deletenode(root, 0);
    EXPECT_EQ(root->pool, nullptr) << "an emptied pool is freed";
    zo_treenode_free(root);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), 0);
}

TEST_F(TreeNode, LinkAndUnlinkKeepTheParent)
{
    zo_ttreenode *root = zo_treenode_new();
    zo_ttreenode *a = zo_treenode_insertnode(root);
    zo_ttreenode *b = zo_treenode_insertnode(root);
    zo_ttreenode *c = zo_treenode_insertnode(root);
    zo_treenode_link(a, b);
    zo_treenode_link(b, c);
    EXPECT_EQ(zo_treenode_getparent(b), a);
    EXPECT_EQ(zo_treenode_getparent(c), b);
    EXPECT_EQ(children(a), (std::vector<zo_ttreenode *>{b}));
    // isparent looks at all ancestors and not just the direct parent: c hangs under b, and b under
    // a.
    EXPECT_EQ(zo_treenode_isparent(a, c), 1);
    EXPECT_EQ(zo_treenode_isparent(c, a), 0);
    // moving c under a takes it out of b's list
    zo_treenode_link(a, c);
    EXPECT_EQ(children(a), (std::vector<zo_ttreenode *>{b, c}));
    EXPECT_EQ(zo_treenode_getnbchild(b), 0);
    // A list of children that loses its last entry is dropped, not kept empty.
    EXPECT_EQ(b->children, nullptr);
    // unlink hands the node to its root
    zo_treenode_unlink(c);
    EXPECT_EQ(zo_treenode_getparent(c), root);
    // Only c is listed, though a also has the root as parent: a was inserted and never linked, and
    // inserting alone adds nothing to the root's children.
    EXPECT_EQ(children(root), (std::vector<zo_ttreenode *>{c}));
    EXPECT_EQ(children(a), (std::vector<zo_ttreenode *>{b}));
    zo_treenode_unlink(c); // its parent is its root: nothing
    EXPECT_EQ(children(root), (std::vector<zo_ttreenode *>{c}));
    expectConsistent(root);
    zo_treenode_free(root);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), 0);
}

TEST_F(TreeNode, LinksThatWouldBreakTheTreeAreRefused)
{
    zo_ttreenode *root = zo_treenode_new();
    zo_ttreenode *other = zo_treenode_new();
    zo_ttreenode *a = zo_treenode_insertnode(root);
    zo_ttreenode *b = zo_treenode_insertnode(root);
    zo_ttreenode *x = zo_treenode_insertnode(other);
    zo_treenode_link(a, b);
    // A refused link must change nothing, so one set of expectations serves all four cases: a
    // under root, b under a, x under other. The last case also shows that a null parent does not
    // act as an unlink, since b stays under a.
    struct Case {
        const char *what;
        zo_ttreenode *parent, *child;
    } cases[] = {
        {"a node of another tree", a, x},
        {"its own child", a, a},
        {"below its descendant", b, a},
        {"a null parent", nullptr, b},
    };
    for (const Case &c : cases) {
        zo_treenode_link(c.parent, c.child);
        EXPECT_EQ(zo_treenode_getparent(a), root) << c.what;
        EXPECT_EQ(zo_treenode_getparent(b), a) << c.what;
        EXPECT_EQ(zo_treenode_getparent(x), other) << c.what;
        EXPECT_EQ(children(a), (std::vector<zo_ttreenode *>{b})) << c.what;
    }
    zo_treenode_free(root);
    zo_treenode_free(other);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), 0);
}

TEST_F(TreeNode, FreedMemberHandsItsChildrenToItsParent)
{
    zo_ttreenode *root = zo_treenode_new();
    zo_ttreenode *a = zo_treenode_insertnode(root);
    zo_ttreenode *b = zo_treenode_insertnode(root);
    zo_ttreenode *c = zo_treenode_insertnode(root);
    zo_ttreenode *d = zo_treenode_insertnode(root);
    zo_treenode_link(a, b);
    zo_treenode_link(b, c);
    zo_treenode_link(b, d);
    zo_treenode_free(b);
    EXPECT_EQ(zo_treenode_getnbnode(root), 3);
    // c and d move up into the list of a in the order they had under b, and the pool count drops
    // from 4 to 3 because only b itself goes.
    EXPECT_EQ(children(a), (std::vector<zo_ttreenode *>{c, d}));
    EXPECT_EQ(zo_treenode_getparent(c), a);
    EXPECT_EQ(zo_treenode_getparent(d), a);
    expectConsistent(root);
    zo_treenode_free(c);
    EXPECT_EQ(children(a), (std::vector<zo_ttreenode *>{d}));
    expectConsistent(root);
    zo_treenode_free(root);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), 0);
}

TEST_F(TreeNode, FreeingARootFreesEverythingAndCallsBackOnce)
{
    // Static because the callback is a lambda without captures, passed as a plain function
    // pointer, and so cannot reach an ordinary local. It is reset below since it outlives one run
    // of the test.
    static int callbacks;
    callbacks = 0;
    zo_ttreenode *root = zo_treenode_new();
    zo_treenode_setparentclass(root, &run, [](void *) { callbacks++; });
    EXPECT_EQ(zo_treenode_getparentclass(root), &run);
    std::vector<zo_ttreenode *> nodes;
    for (int i = 0; i < 40; i++) { // beyond one pool block of 16
        zo_ttreenode *n = zo_treenode_insertnode(root);
        // Node i goes under node i / 2, so node k gets nodes 2k and 2k + 1 as children: nodes 6
        // and 7 go under node 3. The first node has no earlier one to hang from and stays
        // unlinked.
        if (!nodes.empty())
            zo_treenode_link(nodes[(size_t)i / 2], n);
        nodes.push_back(n);
    }
    // Takes node 7 from under node 3 before node 3 is freed, so the tree then holds both an
    // unlinked node and one handed up by the free.
    zo_treenode_unlink(nodes[7]);
    zo_ttreenode *sub = zo_treenode_insertnode(nodes[3]); // a member with a pool of its own
    zo_treenode_link(nodes[3], sub);
    zo_treenode_free(nodes[3]);
    // 40 members less nodes[3]. sub lived in the pool of nodes[3] and was never part of this
    // count.
    EXPECT_EQ(zo_treenode_getnbnode(root), 39);
    expectConsistent(root);
    zo_treenode_free(root);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), 0);
}

} // namespace
