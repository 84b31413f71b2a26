// The direct-indexed table: key ranges of both kinds, buckets that appear and vanish,
// nested tables freed with their parent.
#include "engine/kernel/tests/lowmem_testhost.h"

#include "engine/data/zo_hashtable.h"
#include "engine/kernel/zo_lowmem.h"

#include <gtest/gtest.h>

using lowmemtest::ManagerRun;

namespace
{

// GoogleTest builds a new fixture object for each test, so run spans just one of them. The array v
// only supplies four distinct addresses to store; its values are not read.
class HashTable : public ::testing::Test
{
protected:
    ManagerRun run;
    int v[4] = {};
};

TEST_F(HashTable, KeysSelectBucketsWithinTheKindsRange)
{
    zo_thashtable *t8 = zo_hashtable_new8();
    zo_thashtable *t16 = zo_hashtable_new16();
    struct Case {
        zo_thashtable *table;
        int32_t key;
        bool stored;
    } cases[] = {{t8, 0, true},    {t8, 255, true},    {t8, 256, false},    {t8, -1, false},
                 {t16, 256, true}, {t16, 65535, true}, {t16, 65536, false}, {t16, -200, false}};
    for (const Case &c : cases) {
        zo_hashtable_insertcell(c.table, c.key, &v[0]);
        EXPECT_EQ(zo_hashtable_getnbcell(c.table, c.key), c.stored ? 1 : 0) << c.key;
        EXPECT_EQ(zo_hashtable_getpointer(c.table, c.key, 0), c.stored ? &v[0] : nullptr);
    }
    zo_hashtable_free(t8);
    zo_hashtable_free(t16);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), 0);
}

TEST_F(HashTable, CellsKeepInsertionOrderAndBucketsVanishWhenEmpty)
{
    zo_thashtable *t = zo_hashtable_new8();
    // Taken after the table exists, so it includes the table's own blocks and only the bucket's
    // are measured later.
    int32_t base = zo_lowmem_getnbusedblock();
    for (int i = 0; i < 3; i++)
        zo_hashtable_insertcell(t, 7, &v[i]);
    EXPECT_EQ(zo_hashtable_getnbcell(t, 7), 3);
    // The bucket goes from v0 v1 v2 to v0 v3 v2, and deleting cell 0 shifts the rest down to v3
    // v2.
    zo_hashtable_setpointer(t, 7, 1, &v[3]);
    zo_hashtable_deletecell(t, 7, 0);
    EXPECT_EQ(zo_hashtable_getpointer(t, 7, 0), &v[3]);
    EXPECT_EQ(zo_hashtable_getpointer(t, 7, 1), &v[2]);
    // The higher index goes first; after deleting cell 0, index 1 would no longer exist.
    zo_hashtable_deletecell(t, 7, 1);
    zo_hashtable_deletecell(t, 7, 0);
    EXPECT_EQ(zo_hashtable_getnbcell(t, 7), 0);
    EXPECT_EQ(t->buckets[7], nullptr);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), base) << "the bucket's container is freed";
    zo_hashtable_insertcell(t, 7, &v[0]);
    EXPECT_EQ(zo_hashtable_getnbcell(t, 7), 1);
    // an index the bucket does not hold reads as null and changes nothing
    EXPECT_EQ(zo_hashtable_getpointer(t, 7, 5), nullptr);
    zo_hashtable_setpointer(t, 7, 5, &v[1]);
    zo_hashtable_deletecell(t, 7, 5);
    // A nested table hangs on an existing cell, and key 9 has none, so nothing is created.
    EXPECT_EQ(zo_hashtable_inserthashtable(t, 9, 0), nullptr);
    EXPECT_EQ(zo_hashtable_getnbcell(t, 7), 1);
    zo_hashtable_deleteallcell(t);
    EXPECT_EQ(zo_hashtable_getnbcell(t, 7), 0);
    zo_hashtable_free(t);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), 0);
}

TEST_F(HashTable, NestedTablesAreFreedWithTheirParent)
{
    // Static so that the lambdas can reach it without a capture, since only lambdas without
    // captures convert to plain function pointers.
    static int callbacks;
    callbacks = 0;
    zo_thashtable *t = zo_hashtable_new16();
    zo_hashtable_setparentclass(t, &v[0], [](void *) { callbacks++; });
    EXPECT_EQ(zo_hashtable_getparentclass(t), &v[0]);
    zo_hashtable_insertcell(t, 300, &v[1]);
    zo_thashtable *inner = zo_hashtable_inserthashtable(t, 300, 0);
    ASSERT_NE(inner, nullptr);
    // A nested table takes the kind of its parent.
    EXPECT_EQ(inner->kind, ZO_HASHTABLE_16);
    EXPECT_EQ(zo_hashtable_gethashtable(t, 300, 0), inner);
    zo_hashtable_insertcell(inner, 5, &v[2]);
    zo_thashtable *deepest = zo_hashtable_inserthashtable(inner, 5, 0);
    zo_hashtable_insertcell(deepest, 1, &v[3]);
    // Adding 10 here and 1 in the parent keeps the two apart: 11 means one run of each, while 1
    // would mean the inner one was missed and 12 that the outer ran twice.
    zo_hashtable_setparentclass(inner, &v[1], [](void *) { callbacks += 10; });
    zo_hashtable_free(t);
    EXPECT_EQ(callbacks, 11) << "each table's own callback, once";
    EXPECT_EQ(zo_lowmem_getnbusedblock(), 0);

    zo_thashtable *u = zo_hashtable_new8();
    // A cell holding a null pointer is still a cell and can carry a nested table.
    zo_hashtable_insertcell(u, 1, nullptr);
    zo_hashtable_inserthashtable(u, 1, 0);
    EXPECT_EQ(zo_hashtable_deletehashtable(u, 1, 0), 0);
    EXPECT_EQ(zo_hashtable_gethashtable(u, 1, 0), nullptr);
    zo_hashtable_inserthashtable(u, 1, 0);
    zo_hashtable_deletecell(u, 1, 0); // frees the nested table first
    zo_hashtable_free(u);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), 0);
}

} // namespace
