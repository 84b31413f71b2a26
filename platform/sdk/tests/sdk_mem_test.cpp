// Expanded heaps of the stand-in: alignment, space given back and merged, resizing
// in place, the free-space queries, and the refusal of blocks that are not the heap's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "platform/sdk/mem.h"
#include "platform/sdk/sdk.h"

namespace
{

// A heap over a host buffer.
struct Heap {
    // The heap works inside this vector's storage, so the vector must not be resized, nor the Heap
    // copied, while the handle is in use.
    std::vector<uint8_t> memory;
    MEMHeapHandle handle;
    explicit Heap(size_t size) : memory(size)
    {
        handle = MEMCreateExpHeapEx(memory.data(), uint32_t(size), 0);
    }
    bool inside(const void *p, size_t n) const
    {
        const uint8_t *q = static_cast<const uint8_t *>(p);
        // The end is exclusive: a block that finishes on the last byte of the buffer still counts
        // as inside.
        return q >= memory.data() && q + n <= memory.data() + memory.size();
    }
};

uintptr_t addr(const void *p)
{
    return reinterpret_cast<uintptr_t>(p);
}

} // namespace

TEST(SdkExpHeap, CreationNeedsARangeThatHoldsABlock)
{
    uint8_t small[64];
    EXPECT_EQ(nullptr, MEMCreateExpHeapEx(small, sizeof small, 0));
    EXPECT_EQ(nullptr, MEMCreateExpHeapEx(nullptr, 1 << 20, 0));
    Heap heap(4096);
    ASSERT_NE(nullptr, heap.handle);
    // The heap's own bookkeeping may therefore take less than 596 of the 4096 bytes.
    EXPECT_GT(MEMGetAllocatableSizeForExpHeap(heap.handle), 3500u);
}

TEST(SdkExpHeap, BlocksAreAlignedDisjointAndInsideTheRange)
{
    Heap heap(1 << 20);
    // A negative alignment is checked by its magnitude and anything below 4 as 4: {12, -32} must
    // land on a multiple of 32, {5, 0} on a multiple of 4.
    struct {
        uint32_t size;
        int alignment;
    } cases[] = {{1, 4},       {3, 4},    {100, 32},   {4096, 32}, {7, 64},
                 {1000, 4096}, {12, -32}, {50000, 16}, {5, 0}};
    std::vector<std::pair<uintptr_t, uintptr_t>> ranges;
    for (const auto &c : cases) {
        void *p = MEMAllocFromExpHeapEx(heap.handle, c.size, c.alignment);
        ASSERT_NE(nullptr, p) << c.size << " bytes aligned " << c.alignment;
        uintptr_t want = uintptr_t(std::max(4, std::abs(c.alignment)));
        EXPECT_EQ(0u, addr(p) % want) << c.size << " bytes aligned " << c.alignment;
        // The usable size may exceed the one asked for. It is what gets filled and recorded, so
        // the overlap check covers the extra bytes as well.
        uint32_t usable = MEMGetSizeForMBlockExpHeap(p);
        EXPECT_GE(usable, c.size);
        EXPECT_TRUE(heap.inside(p, usable));
        memset(p, 0xAB, usable);
        ranges.push_back({addr(p), addr(p) + usable});
    }
    // Once sorted by start address, comparing each range with the one before it is enough to find
    // an overlap. Ranges that touch are allowed.
    std::sort(ranges.begin(), ranges.end());
    for (size_t i = 1; i < ranges.size(); i++)
        EXPECT_LE(ranges[i - 1].second, ranges[i].first) << "blocks overlap";
}

TEST(SdkExpHeap, RefusesZeroSizesBadAlignmentsAndWhatDoesNotFit)
{
    Heap heap(1 << 16);
    EXPECT_EQ(nullptr, MEMAllocFromExpHeapEx(heap.handle, 0, 4));
    EXPECT_EQ(nullptr, MEMAllocFromExpHeapEx(heap.handle, 16, 24)); // not a power of two
    // This is the exact limit: four bytes more are refused, while the full amount succeeds and
    // leaves nothing for even a 4-byte block.
    uint32_t room = MEMGetAllocatableSizeForExpHeap(heap.handle);
    EXPECT_EQ(nullptr, MEMAllocFromExpHeapEx(heap.handle, room + 4, 4));
    void *all = MEMAllocFromExpHeapEx(heap.handle, room, 4);
    ASSERT_NE(nullptr, all);
    EXPECT_EQ(nullptr, MEMAllocFromExpHeapEx(heap.handle, 4, 4));
    EXPECT_EQ(0u, MEMGetAllocatableSizeForExpHeap(heap.handle));
}

TEST(SdkExpHeap, AllocatableSizeIsWhatOneAllocationGets)
{
    Heap heap(1 << 20);
    // fragment the heap so that the largest space is not the first
    std::vector<void *> blocks;
    // Sizes run from 10000 to 31000, 164000 bytes in all. Freeing blocks 1 and 5 opens holes of
    // 13000 and 25000, both far smaller than what remains of the 1 MiB beyond the blocks.
    for (int i = 0; i < 8; i++)
        blocks.push_back(MEMAllocFromExpHeapEx(heap.handle, 10000 + 3000 * i, 4));
    MEMFreeToExpHeap(heap.handle, blocks[1]);
    MEMFreeToExpHeap(heap.handle, blocks[5]);
    for (int alignment : {4, 32, 4096}) {
        // The answer depends on the alignment, since bytes skipped to reach an aligned address
        // cannot be part of the block. Each pass frees its block, so the next one starts from the
        // same holes.
        uint32_t room = MEMGetAllocatableSizeForExpHeapEx(heap.handle, alignment);
        void *p = MEMAllocFromExpHeapEx(heap.handle, room, alignment);
        ASSERT_NE(nullptr, p) << "alignment " << alignment;
        EXPECT_EQ(0u, addr(p) % uintptr_t(alignment));
        EXPECT_LT(MEMGetAllocatableSizeForExpHeapEx(heap.handle, alignment), room);
        MEMFreeToExpHeap(heap.handle, p);
        // Getting the same figure again shows that the free also returned whatever was skipped for
        // alignment.
        EXPECT_EQ(room, MEMGetAllocatableSizeForExpHeapEx(heap.handle, alignment));
    }
}

TEST(SdkExpHeap, FreedSpaceMergesBackIntoOneBlock)
{
    Heap heap(1 << 20);
    uint32_t free0 = MEMGetTotalFreeSizeForExpHeap(heap.handle);
    uint32_t room0 = MEMGetAllocatableSizeForExpHeap(heap.handle);
    std::mt19937 rng(7);
    std::vector<void *> blocks;
    for (int i = 0; i < 200; i++) {
        // Sizes reach 3000 and alignments 4 to 64. Even 200 of the largest come to 600000 bytes,
        // well within 1 MiB, so no allocation may fail here.
        void *p = MEMAllocFromExpHeapEx(heap.handle, 1 + rng() % 3000, 4 << (rng() % 5));
        ASSERT_NE(nullptr, p);
        blocks.push_back(p);
    }
    std::shuffle(blocks.begin(), blocks.end(), rng);
    for (void *p : blocks)
        MEMFreeToExpHeap(heap.handle, p);
    // The total shows that no byte was lost; the largest allocatable size shows that the pieces
    // were joined, which the total alone would not reveal.
    EXPECT_EQ(free0, MEMGetTotalFreeSizeForExpHeap(heap.handle));
    EXPECT_EQ(room0, MEMGetAllocatableSizeForExpHeap(heap.handle));
}

TEST(SdkExpHeap, ResizeGrowsIntoFreeSpaceAboveAndShrinksInPlace)
{
    Heap heap(1 << 16);
    uint8_t *a = static_cast<uint8_t *>(MEMAllocFromExpHeapEx(heap.handle, 256, 4));
    uint8_t *b = static_cast<uint8_t *>(MEMAllocFromExpHeapEx(heap.handle, 256, 4));
    ASSERT_TRUE(a && b);
    memset(a, 0x5A, 256);
    // b sits right above a: a cannot grow
    EXPECT_EQ(0u, MEMResizeForMBlockExpHeap(heap.handle, a, 1024));
    MEMFreeToExpHeap(heap.handle, b);
    // Resizing never moves the block, so growth depends on the space right above it, which freeing
    // b has just opened.
    uint32_t grown = MEMResizeForMBlockExpHeap(heap.handle, a, 1024);
    EXPECT_GE(grown, 1024u);
    EXPECT_EQ(grown, MEMGetSizeForMBlockExpHeap(a));
    for (int i = 0; i < 256; i++)
        ASSERT_EQ(0x5A, a[i]) << "byte " << i << " changed by the resize";
    uint32_t before = MEMGetTotalFreeSizeForExpHeap(heap.handle);
    uint32_t shrunk = MEMResizeForMBlockExpHeap(heap.handle, a, 64);
    EXPECT_GE(shrunk, 64u);
    EXPECT_LT(shrunk, grown);
    // What the block gives up must all become free space: going from 1024 to 64, for example,
    // would add 960 bytes.
    EXPECT_EQ(before + (grown - shrunk), MEMGetTotalFreeSizeForExpHeap(heap.handle));
    EXPECT_EQ(0x5A, a[63]);
    // A request larger than the whole 64 KiB heap returns 0, the same answer as for a blocked
    // neighbour.
    EXPECT_EQ(0u, MEMResizeForMBlockExpHeap(heap.handle, a, 1u << 20));
}

// Random allocations, frees and resizes checked against a record of what each
// block must hold: no block overlaps another or loses its bytes.
TEST(SdkExpHeap, RandomUseKeepsEveryBlockIntact)
{
    Heap heap(1 << 20);
    std::mt19937 rng(12345);
    // The map keeps blocks in address order, which the closing check relies on to compare
    // neighbours. The size held is the one requested, not the usable one.
    std::map<uint8_t *, std::pair<uint32_t, uint8_t>> live; // block -> (size, fill byte)
    auto fill = [](uint8_t *p, uint32_t n, uint8_t v) { memset(p, v, n); };
    for (int step = 0; step < 4000; step++) {
        uint32_t op = rng() % 10;
        // Of ten draws five allocate, three free and two resize. An empty record forces an
        // allocation, which also keeps the modulo by live.size() below from dividing by zero.
        if (op < 5 || live.empty()) {
            uint32_t size = 1 + rng() % 5000;
            auto *p =
                static_cast<uint8_t *>(MEMAllocFromExpHeapEx(heap.handle, size, 4 << (rng() % 4)));
            // A full heap is a normal outcome in this mix, so a refused allocation is passed over
            // and not recorded.
            if (!p)
                continue;
            uint8_t v = uint8_t(rng());
            fill(p, size, v);
            live[p] = {size, v};
        } else {
            auto it = live.begin();
            std::advance(it, rng() % live.size());
            if (op < 8) {
                MEMFreeToExpHeap(heap.handle, it->first);
                live.erase(it);
            } else {
                uint32_t size = 1 + rng() % 8000;
                uint32_t got = MEMResizeForMBlockExpHeap(heap.handle, it->first, size);
                if (got) {
                    // Only bytes gained by growing are filled, so the closing check still proves
                    // that the resize kept the old ones. From 200 to 300, keep is 200 and 100
                    // bytes are written; from 300 to 120, keep is 120 and none are. A refused
                    // resize leaves the record as it was.
                    uint32_t keep = std::min(size, it->second.first);
                    fill(it->first + keep, size - keep, it->second.second);
                    it->second.first = size;
                }
            }
        }
    }
    uint8_t *previousend = nullptr;
    for (auto &[p, info] : live) {
        ASSERT_TRUE(heap.inside(p, info.first));
        ASSERT_LE(previousend, p) << "blocks overlap";
        for (uint32_t i = 0; i < info.first; i++)
            ASSERT_EQ(info.second, p[i]) << "block " << static_cast<void *>(p) << " byte " << i;
        previousend = p + info.first;
    }
}

TEST(SdkExpHeapDeath, ForeignAndDoubleFreesStopTheProgram)
{
    Heap heap(1 << 16);
    void *p = MEMAllocFromExpHeapEx(heap.handle, 64, 4);
    MEMFreeToExpHeap(heap.handle, nullptr); // ignored
    // The address lies within the heap's range but is not the start of a block, unlike the stack
    // variable below, which is outside the range and gets a different message.
    EXPECT_EXIT(MEMFreeToExpHeap(heap.handle, static_cast<uint8_t *>(p) + 32),
                ::testing::ExitedWithCode(SDK_EXIT_PANIC), "not an allocated block");
    int outside = 0;
    EXPECT_EXIT(MEMFreeToExpHeap(heap.handle, &outside), ::testing::ExitedWithCode(SDK_EXIT_PANIC),
                "is not a block of heap");
    // EXPECT_EXIT runs its statement in a child process, so p is still allocated in the parent.
    // Both frees must therefore stand inside this one statement for the second to be a double
    // free.
    EXPECT_EXIT(
        {
            MEMFreeToExpHeap(heap.handle, p);
            MEMFreeToExpHeap(heap.handle, p);
        },
        ::testing::ExitedWithCode(SDK_EXIT_PANIC), "freed twice");
}
