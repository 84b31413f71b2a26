// The allocation front end (edge arguments, the no-free-list switch, the container
// slots) and the tracked script blocks.
#include "engine/kernel/tests/lowmem_testhost.h"

#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_memsecure.h"

#include <gtest/gtest.h>

#include <cstring>

using lowmemtest::ManagerRun;

namespace
{

// Each case is checked against the count of used blocks, so a block taken or kept by mistake shows
// even where the returned pointer looks right.
TEST(Mem, EdgeArguments)
{
    ManagerRun run;
    EXPECT_EQ(zo_mem_allocdebug(0, "t", 1), nullptr);
    EXPECT_EQ(zo_mem_clearallocdebug(0, "t", 2), nullptr);
    zo_mem_deallocdebug(nullptr, "t", 3);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), 0);

    // A resize from null acts as an allocation and a resize to 0 as a free that answers null: the
    // used count goes 0, 1, 0.
    void *p = zo_mem_reallocdebug(nullptr, 16, "t", 4);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), 1);
    EXPECT_EQ(zo_mem_reallocdebug(p, 0, "t", 5), nullptr);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), 0);

    // The size read back is the block's capacity, not the request: 5 bytes are rounded up to one
    // ZO_LOWMEM_ALIGN unit.
    uint8_t *c = (uint8_t *)zo_mem_clearallocdebug(5, "t", 6);
    EXPECT_EQ(memcmp(c, "\0\0\0\0\0", 5), 0);
    EXPECT_EQ(zo_mem_getsize(c), ZO_LOWMEM_ALIGN) << "the smallest capacity";
    zo_mem_deallocdebug(c, "t", 7);
}

TEST(Mem, ResizeKeepsContentsUpToTheSmallerSize)
{
    // Debug mode is on for this run, and both settings of the free-list switch go through the same
    // steps.
    ManagerRun run(1048576, 1);
    for (int32_t nofreelist : {0, 1}) {
        if (nofreelist)
            zo_mem_nofreelist();
        else
            zo_mem_usefreelist();
        char *p = (char *)zo_mem_copyallocdebug("abcdefghij", 10, "t", 1);
        // A second live block taken right after p, so the growth from 10 to 100 bytes happens with
        // another block in use.
        void *guard = zo_mem_allocdebug(8, "t", 2);
        char *q = (char *)zo_mem_reallocdebug(p, 100, "t", 3);
        EXPECT_EQ(memcmp(q, "abcdefghij", 10), 0);
        // After the cut to 4 bytes only "abcd" may be compared; the rest no longer belongs to the
        // caller.
        q = (char *)zo_mem_reallocdebug(q, 4, "t", 4);
        EXPECT_EQ(memcmp(q, "abcd", 4), 0);
        zo_mem_deallocdebug(q, "t", 5);
        zo_mem_deallocdebug(guard, "t", 6);
        EXPECT_EQ(zo_lowmem_getnbusedblock(), 0);
    }
    // The last pass left the no-free-list switch on, so it is turned back before the test ends.
    zo_mem_usefreelist();
}

// The slots are filled by hand with one array without cells and one with a cell, to show which of
// them uninstall gives up.
TEST(Mem, UninstallReleasesOnlyEmptyContainers)
{
    ManagerRun run;
    zo_txarray *empty = zo_xarray_newarraydebug(4, "t", 1);
    zo_txarray *full = zo_xarray_newarraydebug(4, "t", 2);
    zo_xarray_insertcellenddebug(full, "t", 3);
    ptr_tmem->slots[0] = empty;
    ptr_tmem->slots[2] = full;
    // Only the difference matters here: the array without cells accounts for one block, so
    // uninstall must lower the count by exactly 1.
    int32_t used = zo_lowmem_getnbusedblock();
    zo_mem_uninstall();
    EXPECT_EQ(ptr_tmem->slots[0], nullptr);
    EXPECT_EQ(ptr_tmem->slots[2], full);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), used - 1);
    // Install clears the slots without freeing what they held. The test still has the pointer to
    // the full array and must free it itself to bring the count to 0.
    zo_mem_install();
    EXPECT_EQ(ptr_tmem->slots[2], nullptr);
    zo_xarray_freedebug(full, "t", 4);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), 0);
}

// The manager run is a member, so it starts before SetUp sets up the list and stops after the
// test. There is no teardown of the list: each test empties or forgets it itself.
class MemSecure : public ::testing::Test
{
protected:
    ManagerRun run;
    void SetUp() override { zo_memsecure_init(); }
};

TEST_F(MemSecure, DeallocAllFreesWhatIsStillListed)
{
    void *a = zo_memsecure_alloc(10);
    void *b = zo_memsecure_clearalloc(20);
    void *c = zo_memsecure_alloc(30);
    EXPECT_EQ(zo_memsecure_nballoc, 3);
    EXPECT_EQ(((uint8_t *)b)[19], 0);
    // Freeing the middle entry nulls it in place, so a and c keep indexes 0 and 2 and the count
    // does not drop.
    zo_memsecure_dealloc(b);
    EXPECT_EQ(zo_memsecure_nballoc, 3) << "a freed entry stays, as null";
    EXPECT_EQ(zo_memsecure_listalloc[0], a);
    EXPECT_EQ(zo_memsecure_listalloc[1], nullptr);
    EXPECT_EQ(zo_memsecure_listalloc[2], c);
    // Skips the null entry, frees a and c and gives up the list itself, which is why the used
    // count reaches 0.
    zo_memsecure_deallocall();
    EXPECT_EQ(zo_memsecure_nballoc, 0);
    EXPECT_EQ(zo_memsecure_listalloc, nullptr);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), 0);
}

TEST_F(MemSecure, CopyAndResizeAppendEntries)
{
    const char source[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    void *a = zo_memsecure_copyalloc(source, 8);
    EXPECT_EQ(zo_memsecure_nballoc, 1);
    EXPECT_EQ(memcmp(a, source, 8), 0);
    // A resize nulls the old entry and appends the result: entry 0 becomes null and entry 1 holds
    // b, so the count grows with each resize.
    void *b = zo_memsecure_realloc(a, 400);
    EXPECT_EQ(zo_memsecure_nballoc, 2);
    EXPECT_EQ(zo_memsecure_listalloc[0], nullptr);
    EXPECT_EQ(zo_memsecure_listalloc[1], b);
    EXPECT_EQ(memcmp(b, source, 8), 0);
    EXPECT_EQ(zo_memsecure_realloc(b, 0), nullptr);
    EXPECT_EQ(zo_memsecure_nballoc, 3) << "a resize to 0 appends a null entry";
    // The count is still 3 here, so this is not the fatal empty-list case even though no listed
    // block is left to free.
    zo_memsecure_deallocall();
    EXPECT_EQ(zo_lowmem_getnbusedblock(), 0);
}

TEST_F(MemSecure, ResetForgetsWithoutFreeing)
{
    void *a = zo_memsecure_alloc(10);
    // One used block remains afterwards and it is a itself, so the list holds no block of its own
    // any more.
    zo_memsecure_reset();
    EXPECT_EQ(zo_memsecure_nballoc, 0);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), 1) << "the block stays for the leak report";
    EXPECT_EQ(zo_lowmem_getblock(0), a);
    // The list has forgotten the block, so it goes back through the ordinary free.
    zo_mem_deallocdebug(a, "t", 1);
}

TEST(MemSecureDeath, UnknownBlocksAndEmptyListsAreFatal)
{
    // The message runs over several lines and a dot may not match a line break, hence the (.|\n)*
    // between its two parts.
    auto fatal = "Orvandel Zo memory manager error:(.|\n)*Memsecure: Block not allocated!";
    // Death statements run in a child process, so the manager started inside them leaves this
    // process alone. The first release of all still finds one null entry; the second finds an
    // empty list and is the fatal one.
    EXPECT_DEATH(
        {
            ManagerRun run;
            zo_memsecure_init();
            void *a = zo_memsecure_alloc(10);
            zo_memsecure_dealloc(a);
            zo_memsecure_deallocall();
            zo_memsecure_deallocall();
        },
        fatal);
    // One block is listed, but the address given is a local variable that matches no entry.
    EXPECT_DEATH(
        {
            ManagerRun run;
            zo_memsecure_init();
            zo_memsecure_alloc(10);
            int outside;
            zo_memsecure_dealloc(&outside);
        },
        fatal);
    // The same for a resize, here with nothing listed at all.
    EXPECT_DEATH(
        {
            ManagerRun run;
            zo_memsecure_init();
            int outside;
            zo_memsecure_realloc(&outside, 8);
        },
        fatal);
}

} // namespace
