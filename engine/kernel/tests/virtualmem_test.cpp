// The address-range allocator: best fit over a range it never touches, splitting,
// merging, the node pool as the bound on blocks, and the aligned form.
#include "engine/kernel/tests/lowmem_testhost.h"

#include "engine/kernel/zo_memarray.h"
#include "engine/kernel/zo_virtualmem.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using lowmemtest::ManagerRun;

namespace
{

// The range is only a number to the allocator: an address nobody may touch.
uint8_t *const B = (uint8_t *)0x10000;

class VirtualMem : public ::testing::Test
{
protected:
    ManagerRun run;

    // Nodes tile the range without gaps, the free list is sorted, no two free
    // nodes are neighbours, and the counts add up.
    static void expectConsistent(zo_tvirtualmem *vm)
    {
        // Either list will do as an entry point, because nodes of both kinds are also linked by
        // address. Walking lastmem back leads to the lowest node, where the tiling check has to
        // start.
        zo_tvirtualmemnode *n = vm->freelist ? vm->freelist : vm->usedlist;
        while (n && n->lastmem)
            n = n->lastmem;
        // The running end of the previous block. Each node must start exactly there, so a gap or
        // an overlap fails at the first wrong node.
        uintptr_t at = vm->base;
        int blocks = 0;
        for (; n; n = n->nextmem, blocks++) {
            ASSERT_EQ(n->address, at);
            at += (uintptr_t)n->size;
            if (n->nextmem) {
                ASSERT_FALSE(!n->used && !n->nextmem->used) << "free neighbours unmerged";
            }
        }
        EXPECT_EQ(at, vm->base + (uintptr_t)vm->size);
        // This follows next, the order within the free list, whereas the walk above follows
        // nextmem, the order in the address range.
        for (zo_tvirtualmemnode *f = vm->freelist; f && f->next; f = f->next)
            ASSERT_LT(f->address, f->next->address);
        EXPECT_EQ(blocks, zo_virtualmem_getnbusedblock(vm) + zo_virtualmem_getnbfreeblock(vm));
        EXPECT_EQ(zo_virtualmem_getfree(vm) + zo_virtualmem_getused(vm), vm->size);
        // Each block, used or free, takes one cell of the node pool. A cell lost in a merge would
        // show here as a higher count than the blocks found.
        EXPECT_EQ(zo_memarray_getnbusedcell(vm->nodes), blocks);
    }
};

TEST_F(VirtualMem, SplitThenTakeTheRestWhole)
{
    zo_tvirtualmem *vm = zo_virtualmem_new(B, 1000, 16);
    zo_tvirtualmemnode *a, *b;
    // A size is rounded up to a multiple of 4, so 10 takes 12 bytes and the free node shrinks to
    // 1000 - 12 = 988.
    EXPECT_EQ(zo_virtualmem_allocdebug(vm, &a, 10, "t", 1), B);
    EXPECT_EQ(zo_virtualmem_getsize(a), 12);
    ASSERT_NE(vm->freelist, nullptr);
    EXPECT_EQ(vm->freelist->address, (uintptr_t)(B + 12));
    EXPECT_EQ(vm->freelist->size, 988);
    // An exact fit takes the free node whole, without a split, and leaves the free list empty.
    EXPECT_EQ(zo_virtualmem_allocdebug(vm, &b, 988, "t", 2), B + 12);
    EXPECT_EQ(zo_virtualmem_getnbfreeblock(vm), 0);
    // The highest used address is where the topmost block starts, B + 12, not where it ends.
    EXPECT_EQ(zo_virtualmem_getmaxused(vm), B + 12);
    expectConsistent(vm);
    zo_virtualmem_free(vm);
}

TEST_F(VirtualMem, FreeingInEitherOrderMergesBackToOneNode)
{
    // Freeing the lower block first makes the second free merge with the neighbour below; the
    // other order makes it merge with the one above.
    for (bool firstfirst : {true, false}) {
        zo_tvirtualmem *vm = zo_virtualmem_new(B, 1000, 16);
        zo_tvirtualmemnode *a, *b;
        zo_virtualmem_allocdebug(vm, &a, 10, "t", 1);
        zo_virtualmem_allocdebug(vm, &b, 988, "t", 2);
        zo_virtualmem_deallocdebug(vm, firstfirst ? a : b, "t", 3);
        expectConsistent(vm);
        zo_virtualmem_deallocdebug(vm, firstfirst ? b : a, "t", 4);
        ASSERT_EQ(zo_virtualmem_getnbfreeblock(vm), 1);
        EXPECT_EQ(vm->freelist->address, (uintptr_t)B);
        EXPECT_EQ(vm->freelist->size, 1000);
        // One free node is left, so 15 of the 16 cells are back in the pool.
        EXPECT_EQ(zo_memarray_getnbfreecell(vm->nodes), 15);
        EXPECT_EQ(zo_virtualmem_getmaxused(vm), B + 12) << "the highest address stays";
        zo_virtualmem_free(vm);
    }
}

TEST_F(VirtualMem, NodePoolBoundsTheBlocks)
{
    // The pool's one cell already describes the whole free range. Taking 10 bytes would need a
    // second node for the rest and fails, but taking all 1000 needs no split and works.
    zo_tvirtualmem *vm = zo_virtualmem_new(B, 1000, 1);
    // Starts as a non-null value, to show that the failed call itself writes null.
    zo_tvirtualmemnode *n = (zo_tvirtualmemnode *)1;
    EXPECT_EQ(zo_virtualmem_allocdebug(vm, &n, 10, "t", 1), nullptr);
    EXPECT_EQ(n, nullptr);
    EXPECT_EQ(zo_virtualmem_getnbfreeblock(vm), 1) << "unchanged";
    EXPECT_EQ(zo_virtualmem_allocdebug(vm, &n, 1000, "t", 2), B);
    EXPECT_NE(n, nullptr);
    zo_virtualmem_free(vm);
}

TEST_F(VirtualMem, BestFitAndItsTieBreak)
{
    zo_tvirtualmem *vm = zo_virtualmem_new(B, 4000, 32);
    zo_tvirtualmemnode *n[6];
    // The 8-byte blocks stay in use and keep the freed ones apart. This leaves holes of 300, 200
    // and 200 bytes, plus the 3276 bytes at the end.
    int32_t sizes[6] = {300, 8, 200, 8, 200, 8};
    for (int i = 0; i < 6; i++)
        zo_virtualmem_allocdebug(vm, &n[i], sizes[i], "t", i);
    // The addresses are saved before the frees, since a node's contents can't be relied on
    // afterwards.
    void *a = (void *)n[0]->address, *b = (void *)n[2]->address, *c = (void *)n[4]->address;
    for (int i : {0, 2, 4})
        zo_virtualmem_deallocdebug(vm, n[i], "t", 9);
    zo_tvirtualmemnode *m;
    // 150 is rounded to 152. Both 200-byte holes fit best and the lower address wins; the 48 bytes
    // left there are too few, so the next call takes the other one and the third falls back to the
    // 300-byte hole.
    EXPECT_EQ(zo_virtualmem_allocdebug(vm, &m, 150, "t", 10), b);
    EXPECT_EQ(zo_virtualmem_allocdebug(vm, &m, 150, "t", 11), c);
    EXPECT_EQ(zo_virtualmem_allocdebug(vm, &m, 150, "t", 12), a);
    expectConsistent(vm);
    zo_virtualmem_free(vm);
}

TEST_F(VirtualMem, AlignedFormCoversTheWholeBlock)
{
    zo_tvirtualmem *vm = zo_virtualmem_new((void *)4, 1000, 8);
    zo_tvirtualmemnode *n;
    // The block runs from 4 to 32, and 16 is the first multiple of 16 in it, with room for the 10
    // bytes. The node keeps the unaligned start and the full size, so freeing it returns the
    // padding as well.
    EXPECT_EQ(zo_virtualmem_allocaligndebug(vm, &n, 10, 16, "t", 1), (void *)16);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->address, 4u);
    EXPECT_EQ(n->size, 28);
    zo_virtualmem_deallocdebug(vm, n, "t", 2);
    EXPECT_EQ(zo_virtualmem_getnbfreeblock(vm), 1);
    zo_virtualmem_free(vm);
}

TEST_F(VirtualMem, FreeIgnoresNodesNotInUse)
{
    zo_tvirtualmem *vm = zo_virtualmem_new(B, 1000, 8);
    zo_tvirtualmemnode *a;
    zo_virtualmem_allocdebug(vm, &a, 100, "t", 1);
    zo_virtualmem_deallocdebug(vm, nullptr, "t", 2);
    zo_virtualmem_deallocdebug(vm, vm->freelist, "t", 3); // a free node
    zo_virtualmem_deallocdebug(vm, a, "t", 4);
    zo_virtualmem_deallocdebug(vm, a, "t", 5); // twice
    EXPECT_EQ(zo_virtualmem_getnbfreeblock(vm), 1);
    EXPECT_EQ(zo_virtualmem_getlargest(vm), 1000);
    expectConsistent(vm);
    zo_virtualmem_free(vm);
}

TEST_F(VirtualMem, UsedNodesAreListedNewestFirst)
{
    zo_tvirtualmem *vm = zo_virtualmem_new(B, 1000, 8);
    zo_tvirtualmemnode *n;
    zo_virtualmem_allocdebug(vm, &n, 10, "/x/mixer_voices.cpp", 11);
    zo_virtualmem_allocdebug(vm, &n, 10, "short.cpp", 22);
    char file[512];
    EXPECT_EQ(zo_virtualmem_getline(vm, 0), 22);
    EXPECT_EQ(zo_virtualmem_getline(vm, 1), 11);
    EXPECT_EQ(zo_virtualmem_getfile(vm, file, 1), 0);
    // Only the last 15 characters of a file name are kept, so this 16-letter name loses its first
    // letter along with the path.
    EXPECT_STREQ(file, "mixer_voices.cpp" + 1);
    // Index 0 is the newest block and ids grow with each allocation. An index past the last used
    // block gives -1 from all three queries.
    EXPECT_GT(zo_virtualmem_getid(vm, 0), zo_virtualmem_getid(vm, 1));
    EXPECT_EQ(zo_virtualmem_getid(vm, 2), -1);
    EXPECT_EQ(zo_virtualmem_getline(vm, 2), -1);
    EXPECT_EQ(zo_virtualmem_getfile(vm, file, 2), -1);
    zo_virtualmem_free(vm);
    // Freeing the allocator must also return the memory it took for its own records.
    EXPECT_EQ(zo_lowmem_getnbusedblock(), 0);
}

TEST_F(VirtualMem, RandomChurnKeepsTheInvariants)
{
    zo_tvirtualmem *vm = zo_virtualmem_new(B, 64 * 1024, 256);
    // The fixed seed makes a failing sequence repeatable.
    std::mt19937 rng(7);
    std::vector<zo_tvirtualmemnode *> live;
    for (int step = 0; step < 3000; step++) {
        // About two steps in three allocate, up to 200 live blocks. An allocation may still fail
        // for lack of room or nodes; that is allowed, and such a block is not recorded.
        if (live.empty() || (rng() % 3 != 0 && live.size() < 200)) {
            zo_tvirtualmemnode *n;
            if (zo_virtualmem_allocdebug(vm, &n, 1 + (int32_t)(rng() % 700), "t", step))
                live.push_back(n);
        } else {
            size_t i = rng() % live.size();
            zo_virtualmem_deallocdebug(vm, live[i], "t", step);
            live.erase(live.begin() + (long)i);
        }
        if (step % 50 == 0)
            expectConsistent(vm);
    }
    for (auto *n : live)
        zo_virtualmem_deallocdebug(vm, n, "t", 0);
    // Once all blocks are freed, merging must have restored a single free node, whatever order
    // they went in.
    EXPECT_EQ(zo_virtualmem_getnbfreeblock(vm), 1);
    EXPECT_EQ(zo_virtualmem_getnbusedblock(vm), 0);
    expectConsistent(vm);
    zo_virtualmem_free(vm);
}

TEST_F(VirtualMem, BadArguments)
{
    EXPECT_EQ(zo_virtualmem_new(B, -1, 8), nullptr);
    EXPECT_EQ(zo_virtualmem_new(B, 100, 0), nullptr);
    zo_tvirtualmem *vm = zo_virtualmem_new(B, 100, 4);
    zo_tvirtualmemnode *n;
    // Zero, negative and oversized requests fail alike and leave the node pointer null.
    EXPECT_EQ(zo_virtualmem_allocdebug(vm, &n, 0, "t", 1), nullptr);
    EXPECT_EQ(zo_virtualmem_allocdebug(vm, &n, -4, "t", 2), nullptr);
    EXPECT_EQ(zo_virtualmem_allocdebug(vm, &n, 101, "t", 3), nullptr);
    EXPECT_EQ(n, nullptr);
    zo_virtualmem_free(vm);
}

} // namespace
