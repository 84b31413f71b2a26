// The low-level memory manager: heaps over raw driver memory, best fit, splitting and
// merging, resizes, aligned blocks, debug checks, fatal reports and the statistics.
#include "engine/kernel/tests/lowmem_testhost.h"
#include "tests/support/zo_testdriver.h"

#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using lowmemtest::ManagerRun;
using lowmemtest::raw;

namespace
{

// Bytes from the start of a block to its payload. Block sizes in these tests include it, while
// requests and the capacities from zo_lowmem_getsize do not, so most expected values below add or
// subtract one HDR.
const int32_t HDR = ZO_LOWMEM_BLOCKHEADER;
const int32_t MiB = 1048576;

// Block size serving a request: header included, raised to the payload alignment.
int32_t blockfor(int32_t n)
{
    // HDR is itself a multiple of the alignment, so only the payload part gets rounded up. With an
    // alignment of 16, requests of 100 and of 112 both give HDR + 112, and 113 gives HDR + 128.
    return (n + HDR + ZO_LOWMEM_ALIGN - 1) / ZO_LOWMEM_ALIGN * ZO_LOWMEM_ALIGN;
}

zo_tlowmemblock *hdr(void *payload)
{
    // Holds only for a payload handed out by a started manager. A block taken before the start has
    // no header, and an aligned block's address lies above its real payload, so stepping back HDR
    // from either would read unrelated bytes.
    return (zo_tlowmemblock *)((uint8_t *)payload - HDR);
}

zo_tlowmemheap *heap(int i)
{
    // Indexes the manager's own table without a range check, so i must be below
    // zo_lowmem_getnbheap(). The entry is both the heap's header and the start of its memory. Heap
    // 0 is the first chunk and heaps added later follow it.
    return ptr_tlowmem->heaps[i];
}

void *alloc(int32_t n)
{
    return zo_lowmem_allocdebug(n, "lowmem_test.cpp", 1);
}

void release(void *p)
{
    // The tag and the 2 show up in fatal reports when a damaged block is released;
    // ErrorCallbackReplacesTheReport matches this very text, so changing either breaks it.
    zo_lowmem_deallocdebug(p, "lowmem_test.cpp", 2);
}

bool allbytes(const void *p, int32_t n, uint8_t v)
{
    // An empty range answers true, so n = 0 checks nothing. A negative n would put the end before
    // the start and must not be passed.
    const uint8_t *b = (const uint8_t *)p;
    return std::all_of(b, b + n, [v](uint8_t x) { return x == v; });
}

// A 16-aligned buffer handed to the manager as a custom heap.
struct CustomMemory {
    // The alignment lets the heap start at bytes itself, so the buffer's address and the heap's
    // address are the same. Tests of unaligned starts pass an offset into it.
    alignas(16) uint8_t bytes[64 * 1024];
};

// A payload is aligned when the heap start, the heap header, the sizes of the blocks below it and
// its own block header are all multiples of the alignment. The constants are checked first, then
// real payloads after odd request sizes.
TEST(LowMem, RecordsKeepPayloadsAligned)
{
    EXPECT_EQ(ZO_LOWMEM_BLOCKHEADER % ZO_LOWMEM_ALIGN, 0);
    EXPECT_EQ(ZO_LOWMEM_HEAPHEADER % ZO_LOWMEM_ALIGN, 0);
    // The check value sits in the header behind the bytes it covers. If the header ended before
    // it, writing a payload would overwrite it and the next check would report damage.
    EXPECT_GE((size_t)ZO_LOWMEM_BLOCKHEADER, offsetof(zo_tlowmemblock, crc) + sizeof(uint32_t));
    ManagerRun run;
    // The blocks are kept together rather than freed one by one, so each later payload lies above
    // blocks of mixed sizes and the rounding of those sizes is tested too.
    std::vector<void *> blocks;
    for (int32_t n : {1, 3, 15, 16, 17, 100, 333, 4096})
        blocks.push_back(alloc(n));
    for (void *p : blocks)
        EXPECT_EQ((uintptr_t)p % ZO_LOWMEM_ALIGN, 0u);
    for (void *p : blocks)
        release(p);
}

TEST(LowMem, FreshHeapStatisticsFollowTheRecordSizes)
{
    ManagerRun run(MiB);
    EXPECT_EQ(zo_lowmem_getnbheap(), 1);
    EXPECT_EQ(zo_lowmem_gettotal(), MiB);
    EXPECT_EQ(zo_lowmem_gettotalmax(), MiB);
    EXPECT_EQ(zo_lowmem_getnbfreeblock(), 1);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), 0);
    // The free total counts the free block's header as free, while the largest figure below is a
    // payload that can be requested and so leaves one HDR out.
    EXPECT_EQ(zo_lowmem_getfree(), MiB - ZO_LOWMEM_HEAPHEADER);
    EXPECT_EQ(zo_lowmem_getlargest(), MiB - ZO_LOWMEM_HEAPHEADER - HDR);
    // The high-water mark starts at the two headers written when the heap is set up, although no
    // block is in use and the used total is 0.
    EXPECT_EQ(zo_lowmem_getmaxused(), ZO_LOWMEM_HEAPHEADER + HDR);
    EXPECT_EQ(zo_lowmem_getheapmaxused(0), ZO_LOWMEM_INITHIGHWATER);
    EXPECT_EQ(zo_lowmem_getused(), 0);
    EXPECT_EQ(raw.allocs, 2); // the chunk and the heap table

    // the largest payload really fits in one piece
    void *p = alloc(zo_lowmem_getlargest());
    // The request plus its header equals the whole free block. Nothing remains to split off, which
    // is why the free count drops to 0 and no second heap is taken.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(zo_lowmem_getnbheap(), 1);
    EXPECT_EQ(zo_lowmem_getnbfreeblock(), 0);
    release(p);
}

TEST(LowMem, OneAllocationStatistics)
{
    ManagerRun run(MiB);
    void *p = alloc(100);
    int32_t size = blockfor(100);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), 1);
    EXPECT_EQ(zo_lowmem_getblocksize(0), size);
    // The used total is one HDR more than the block, whose size already includes its own header.
    // An empty heap reports 0, so the extra header appears only once something is in use.
    EXPECT_EQ(zo_lowmem_getused(), size + HDR);
    EXPECT_EQ(zo_lowmem_getnbfreeblock(), 1);
    EXPECT_EQ(zo_lowmem_getfree(), MiB - ZO_LOWMEM_HEAPHEADER - size);
    EXPECT_EQ(zo_lowmem_getlargest(), MiB - ZO_LOWMEM_HEAPHEADER - size - HDR);
    // The mark rises from HEAPHEADER + HDR to HEAPHEADER + size and, unlike the used total, leaves
    // out the extra HDR. It is read again after the release because freeing must not lower it.
    EXPECT_EQ(zo_lowmem_getmaxused(), ZO_LOWMEM_HEAPHEADER + size);
    EXPECT_EQ(zo_lowmem_getblock(0), p);
    EXPECT_EQ(zo_lowmem_getheapused(0), zo_lowmem_getused());
    EXPECT_EQ(zo_lowmem_getheapfree(0), zo_lowmem_getfree());
    release(p);
    EXPECT_EQ(zo_lowmem_getmaxused(), ZO_LOWMEM_HEAPHEADER + size); // a high-water mark stays
}

TEST(LowMem, RefusedChunkShrinksByEighths)
{
    ManagerRun run(0); // host memory, manager not started yet
    // The limit must be in place before the init, which takes the first chunk. One eighth of
    // 1048576 is 131072, and 1048576 - 131072 = 917504, so the first smaller try is just within
    // the limit.
    raw.refuseabove = 917504;
    zo_lowmem_init(MiB);
    EXPECT_EQ(zo_lowmem_gettotal(), 917504);
    // a request that no longer fits takes a new heap of the same size
    void *big = alloc(800000);
    // With 800000 bytes taken, fewer than 117504 of the first heap's 917504 remain, so 200000
    // cannot fit there and the manager has to go to the driver again, under the same limit.
    void *more = alloc(200000);
    EXPECT_EQ(zo_lowmem_getnbheap(), 2);
    EXPECT_EQ(zo_lowmem_gettotal(), 2 * 917504);
    release(more);
    release(big);
}

TEST(LowMem, RequestSizesGiveAlignedBlocks)
{
    ManagerRun run;
    struct Case {
        int32_t request;
    } cases[] = {{1}, {4}, {5}, {15}, {16}, {17}, {100}, {1000}};
    // Each block is released before the next request, so each case starts from one large free
    // block. Without that, a leftover hole could be handed out whole and make the size differ from
    // blockfor.
    for (const Case &c : cases) {
        void *p = alloc(c.request);
        EXPECT_EQ(hdr(p)->size, blockfor(c.request)) << c.request;
        EXPECT_EQ(zo_lowmem_getsize(p), blockfor(c.request) - HDR) << c.request;
        EXPECT_GE(zo_lowmem_getsize(p), c.request);
        // Together with the line above, this bounds the rounding on both sides: the capacity
        // covers the request and wastes less than one alignment step.
        EXPECT_LT(zo_lowmem_getsize(p), c.request + ZO_LOWMEM_ALIGN);
        release(p);
    }
}

TEST(LowMem, ZeroSizeAnswersNullAndWritesNoHeader)
{
    {
        ManagerRun run;
        // Writing a header consumes an id. An unchanged counter therefore shows that a zero
        // request touched no block, which the null result alone would not prove.
        int32_t id = ptr_tlowmem->nextid;
        EXPECT_EQ(alloc(0), nullptr);
        EXPECT_EQ(zo_lowmem_clearallocdebug(0, "t", 1), nullptr);
        EXPECT_EQ(ptr_tlowmem->nextid, id);
        EXPECT_EQ(zo_lowmem_getnbusedblock(), 0);
    }
    lowmemtest::useHostMemory();
    // The manager is not started at this point and requests go straight to the driver. The counter
    // shows that a zero size is answered before the driver is asked.
    int before = raw.allocs;
    EXPECT_EQ(alloc(0), nullptr);
    EXPECT_EQ(raw.allocs, before);
}

TEST(LowMem, ExactFitIsHandedOutWholeLargerIsSplit)
{
    // A free hole of hole bytes between two used blocks; a request whose block needs
    // `needed` bytes takes the hole whole up to needed + HDR and splits it beyond.
    struct Case {
        // A remainder of HDR bytes could hold a header but no payload, so it stays part of the
        // block. HDR + ZO_LOWMEM_ALIGN is the first remainder with room for one payload step, and
        // the first that is split off.
        int32_t spare; // hole - needed
        bool split;
    } cases[] = {{0, false}, {HDR, false}, {HDR + ZO_LOWMEM_ALIGN, true}};
    for (const Case &c : cases) {
        ManagerRun run;
        int32_t needed = blockfor(200);
        // needed + spare is a multiple of the alignment, so this request yields a block of exactly
        // that size. The guard after it keeps the hole from merging with the free tail once it is
        // released.
        void *a = alloc(needed + c.spare - HDR);
        void *guard = alloc(10);
        ASSERT_EQ(hdr(a)->size, needed + c.spare);
        release(a);
        void *p = alloc(200);
        EXPECT_EQ(p, a) << "best fit takes the hole, not the large tail";
        EXPECT_EQ(hdr(p)->size, c.split ? needed : needed + c.spare) << c.spare;
        // The free tail counts as one. A split adds the remainder as the second, which cannot join
        // the tail because the guard lies between them.
        EXPECT_EQ(zo_lowmem_getnbfreeblock(), c.split ? 2 : 1) << c.spare;
        release(p);
        release(guard);
    }
}

// The small used blocks between the holes stop them from merging. The holes are released in
// address order and then asked for three times with a size that fits each of them.
TEST(LowMem, BestFitPrefersSmallestThenLowestAddress)
{
    ManagerRun run;
    void *a = alloc(300); // hole of 300
    void *g1 = alloc(10);
    void *b = alloc(200); // hole of 200, lower of two equal holes
    void *g2 = alloc(10);
    void *c = alloc(200); // equal hole, higher
    void *g3 = alloc(10);
    release(a);
    release(b);
    release(c);
    // With an alignment of 16, a 200 hole has 208 payload bytes and the request needs 160. The 48
    // spare bytes are less than a header, so the hole goes out whole and leaves no remainder to
    // compete for the next request.
    EXPECT_EQ(alloc(150), b);
    EXPECT_EQ(alloc(150), c);
    EXPECT_EQ(alloc(150), a);
    for (void *p : {a, b, c, g1, g2, g3})
        release(p);
    EXPECT_EQ(zo_lowmem_getnbfreeblock(), 1);
}

TEST(LowMem, EarlierHeapServesBeforeASmallerFitLater)
{
    ManagerRun run;
    CustomMemory custom;
    zo_lowmem_addcustomheap(custom.bytes, sizeof custom.bytes);
    ASSERT_EQ(zo_lowmem_getnbheap(), 2);
    // heap 1 offers an exact fit, heap 0 only a large one: heap 0 still serves
    void *p = alloc(sizeof custom.bytes - ZO_LOWMEM_HEAPHEADER - HDR);
    // Both ends of the range test lie outside any possible payload, since a payload in the custom
    // heap starts behind its headers. Outside the range means heap 0 served the request.
    EXPECT_FALSE(p > (void *)custom.bytes && p < (void *)(custom.bytes + sizeof custom.bytes));
    release(p);
    void *q = alloc(64);
    EXPECT_FALSE(q > (void *)custom.bytes && q < (void *)(custom.bytes + sizeof custom.bytes));
    // the primary heap is searched first
    zo_lowmem_setprimaryheap(custom.bytes);
    EXPECT_EQ(zo_lowmem_getprimaryheap(), (void *)custom.bytes);
    void *r = alloc(64);
    // The request of 64 went to heap 0 a moment ago; naming the custom heap as primary is all that
    // changed. Being primary puts a heap first in the search, ahead of its place in the table.
    EXPECT_TRUE(r > (void *)custom.bytes && r < (void *)(custom.bytes + sizeof custom.bytes));
    zo_lowmem_setprimaryheap(nullptr);
    EXPECT_EQ(zo_lowmem_getprimaryheap(), nullptr);
    release(q);
    release(r);
    EXPECT_EQ(zo_lowmem_getnbheap(), 2) << "a custom heap stays when it empties";
}

TEST(LowMem, FreeingThreeNeighboursInAnyOrderLeavesOneBlock)
{
    // The order must start sorted: next_permutation walks upwards from it and ends the loop when
    // it wraps, so all six orders are visited. Together they cover merging with the block below,
    // the block above and both at once.
    std::array<int, 3> order = {0, 1, 2};
    do {
        for (int32_t mode : {0, 1}) {
            ManagerRun run(MiB, mode);
            void *b[3] = {alloc(100), alloc(200), alloc(300)};
            void *guard = alloc(10);
            // Read before any release, because merging rewrites the sizes in the headers. With an
            // alignment of 16 the span is 112 + 208 + 304 payload bytes plus three headers.
            int32_t span = hdr(b[0])->size + hdr(b[1])->size + hdr(b[2])->size;
            for (int i : order)
                release(b[i]);
            std::string what = std::to_string(order[0]) + std::to_string(order[1]) +
                               std::to_string(order[2]) + " mode " + std::to_string(mode);
            EXPECT_EQ(zo_lowmem_getnbfreeblock(), 2) << what; // the span and the tail
            // The merged block lives under the lowest of the three headers whatever the order, and
            // it lies below the tail, so it must be first in the address-sorted list.
            ASSERT_EQ(heap(0)->freelist, hdr(b[0])) << what;
            EXPECT_EQ(heap(0)->freelist->size, span) << what;
            release(guard);
            EXPECT_EQ(zo_lowmem_getnbfreeblock(), 1) << what;
            EXPECT_EQ(zo_lowmem_getfree(), MiB - ZO_LOWMEM_HEAPHEADER) << what;
        }
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(LowMem, FreeListStaysSortedAndUnmerged)
{
    // Free every other block, then the rest in a scrambled order, checking the
    // invariants after each free.
    ManagerRun run(MiB, 1);
    std::vector<void *> blocks;
    for (int i = 0; i < 40; i++)
        blocks.push_back(alloc(16 + (i * 37) % 500));
    std::vector<int> order;
    // The even blocks all have used neighbours, so these frees create separate holes. The odd ones
    // that follow then close the gaps, each merging with free memory on both sides or extending a
    // hole.
    for (int i = 0; i < 40; i += 2)
        order.push_back(i);
    for (int k = 0; k < 20; k++)
        order.push_back(2 * ((k * 7) % 20) + 1); // the odd blocks, scrambled
    for (int i : order) {
        release(blocks[i]);
        // Walks adjacent pairs of the free list. Strictly rising addresses also rule out a cycle,
        // and a block whose end is the next one's start is a merge that was missed.
        for (zo_tlowmemblock *f = heap(0)->freelist; f && f->next; f = f->next) {
            ASSERT_LT(f, f->next);
            ASSERT_NE((uint8_t *)f + f->size, (uint8_t *)f->next) << "neighbours left unmerged";
        }
    }
    zo_lowmem_checkalldebug("lowmem_test.cpp", 3);
}

TEST(LowMem, LargeRequestTakesANewHeapReleasedWhenFreed)
{
    ManagerRun run(MiB);
    int allocs = raw.allocs, frees = raw.frees;
    void *small = alloc(100);
    void *big = alloc(2 * MiB);
    int32_t needed = blockfor(2 * MiB);
    EXPECT_EQ(zo_lowmem_getnbheap(), 2);
    EXPECT_EQ(raw.allocs, allocs + 1);
    // A new driver heap is larger than the request so that later blocks fit too. Here needed is
    // 2097152 + HDR, so the chunk is one and a half times that, plus 65536 and the heap's own
    // header.
    EXPECT_EQ(raw.lastsize, needed + needed / 2 + 65536 + ZO_LOWMEM_HEAPHEADER);
    EXPECT_EQ(zo_lowmem_gettotal(), MiB + raw.lastsize);
    // The heap is made primary just before it empties. Giving it back to the driver must also
    // clear that choice, or the next search would begin in memory that has been returned.
    zo_lowmem_setprimaryheap(heap(1));
    release(big);
    EXPECT_EQ(zo_lowmem_getnbheap(), 1);
    EXPECT_EQ(raw.frees, frees + 1);
    EXPECT_EQ(zo_lowmem_getprimaryheap(), nullptr);
    // The current total falls back when the heap goes, while the maximum on the next line keeps
    // the peak with both heaps.
    EXPECT_EQ(zo_lowmem_gettotal(), MiB);
    EXPECT_EQ(zo_lowmem_gettotalmax(), MiB + raw.lastsize);
    release(small);
    EXPECT_EQ(zo_lowmem_getnbheap(), 1) << "heap 0 stays when it empties";
}

TEST(LowMem, ResetGivesDriverHeapsBackButNotCustomOnes)
{
    lowmemtest::useHostMemory();
    CustomMemory custom;
    {
        ManagerRun run;
        zo_lowmem_addcustomheap(custom.bytes, sizeof custom.bytes);
        (void)alloc(2 * MiB); // a third heap, left in use
        EXPECT_EQ(zo_lowmem_getnbheap(), 3);
        int frees = raw.frees;
        // Reset with a block still in use, to show that it does not wait for heaps to empty. Three
        // heaps and the table would make four frees; only three happen because the custom buffer
        // belongs to the caller.
        zo_lowmem_reset();
        EXPECT_EQ(raw.frees, frees + 3); // two driver chunks and the table
        EXPECT_EQ(zo_lowmem_getnbheap(), 0);
    }
}

TEST(LowMem, CustomHeapArgumentsAreChecked)
{
    CustomMemory custom;
    zo_lowmem_addcustomheap(custom.bytes, sizeof custom.bytes); // uninitialised: ignored
    EXPECT_EQ(zo_lowmem_getnbheap(), 0);
    ManagerRun run;
    struct Case {
        void *memory;
        int32_t size;
    } refused[] = {{nullptr, 4096}, {custom.bytes, 0}, {custom.bytes, -5}, {custom.bytes, 40}};
    for (const Case &c : refused)
        zo_lowmem_addcustomheap(c.memory, c.size);
    EXPECT_EQ(zo_lowmem_getnbheap(), 1);
    // an unaligned start still gives aligned payloads, and the heap keeps its name
    zo_lowmem_addcustomheap(custom.bytes + 4, 4096);
    ASSERT_EQ(zo_lowmem_getnbheap(), 2);
    // The heap really begins at the next aligned address above this one, but it is still known by
    // the address the caller passed in.
    zo_lowmem_setprimaryheap(custom.bytes + 4);
    void *p = alloc(32);
    // The upper bound is the 4 bytes of offset plus the 4096 given. Skipping to an aligned start
    // must shorten the heap, not push its end past the caller's memory.
    EXPECT_TRUE(p > (void *)custom.bytes && p < (void *)(custom.bytes + 4100));
    EXPECT_EQ((uintptr_t)p % ZO_LOWMEM_ALIGN, 0u);
    release(p);
}

TEST(LowMem, ResizeWithTheFreeListWorksInPlace)
{
    ManagerRun run(MiB, 1);
    // Set explicitly, since resizing in place depends on it: without it even a resize to the same
    // size moves, as the next test shows.
    zo_mem_usefreelist();
    struct Case {
        const char *what;
        int32_t from, to;
        bool usedneighbour; // a used block right above
        bool sameaddress;
        // A shrink by exactly HDR leaves a remainder too small to split, so the block keeps its
        // old capacity. 32 bytes more and the remainder becomes a free block, which brings the
        // capacity down to the new request.
        int32_t capacity; // expected capacity afterwards, -1 for blockfor(to) - HDR
    } cases[] = {
        {"same block size", 100, 104, true, true, -1},
        {"shrink below the split size next to a used block", 400, 400 - HDR, true, true,
         blockfor(400) - HDR},
        {"shrink by a split next to a used block", 400, 400 - HDR - 32, true, true, -1},
        {"shrink next to a free block", 400, 100, false, true, -1},
        {"grow into a free block", 100, 5000, false, true, -1},
        {"grow next to a used block", 100, 5000, true, false, -1},
    };
    for (const Case &c : cases) {
        void *p = alloc(c.from);
        void *guard = c.usedneighbour ? alloc(10) : nullptr;
        // Only the part common to both sizes has to survive. It is filled before the resize and
        // compared after it, whether the block stayed or was copied elsewhere.
        memset(p, 0x5A, (size_t)std::min(c.from, c.to));
        void *q = zo_lowmem_reallocdebug(p, c.to, "lowmem_test.cpp", 4);
        EXPECT_EQ(q == p, c.sameaddress) << c.what;
        EXPECT_EQ(zo_lowmem_getsize(q), c.capacity < 0 ? blockfor(c.to) - HDR : c.capacity)
            << c.what;
        EXPECT_TRUE(allbytes(q, std::min(c.from, c.to), 0x5A)) << c.what;
        zo_lowmem_checkalldebug("lowmem_test.cpp", 5);
        release(q);
        // The guard is null in the cases without a used neighbour, so this also relies on
        // releasing null doing nothing.
        release(guard);
        EXPECT_EQ(zo_lowmem_getnbfreeblock(), 1) << c.what;
    }
}

TEST(LowMem, ResizeWithoutTheFreeListAlwaysMoves)
{
    ManagerRun run;
    zo_mem_nofreelist();
    // The query answers 1 after zo_mem_nofreelist and 0 after zo_mem_usefreelist, as the end of
    // this test shows. Callers have to test it in that sense.
    EXPECT_EQ(zo_mem_isfreelistused(), 1);
    void *p = alloc(100);
    memset(p, 0x33, 100);
    void *q = zo_lowmem_reallocdebug(p, 100, "lowmem_test.cpp", 6);
    // Even at an unchanged size the new block is taken while the old one is still in use, so the
    // addresses must differ. The used count of 1 below then shows that the old block was given
    // back.
    EXPECT_NE(q, p);
    EXPECT_TRUE(allbytes(q, 100, 0x33));
    EXPECT_EQ(zo_lowmem_getnbusedblock(), 1);
    release(q);
    // Turned back on before leaving, so that the moving behaviour is not left behind for later
    // tests.
    zo_mem_usefreelist();
    EXPECT_EQ(zo_mem_isfreelistused(), 0);
}

TEST(LowMem, ResizeEdgeArguments)
{
    ManagerRun run;
    // Resizing null acts as an allocation, and resizing to 0 below acts as a free that answers
    // null. The used count goes from 1 to 0 accordingly.
    void *p = zo_lowmem_reallocdebug(nullptr, 50, "t", 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), 1);
    EXPECT_EQ(zo_lowmem_reallocdebug(p, 0, "t", 2), nullptr);
    EXPECT_EQ(zo_lowmem_getnbusedblock(), 0);
}

TEST(LowMem, AlignedBlocks)
{
    ManagerRun run(MiB, 1);
    // 3 and 100 are included because an alignment need not be a power of two; a mask instead of a
    // remainder would fail on them.
    for (int32_t align : {1, 3, 16, 32, 100, 4096}) {
        uint8_t *p = (uint8_t *)zo_lowmem_allocaligndebug(10, align, "t", 1);
        ASSERT_NE(p, nullptr) << align;
        EXPECT_EQ((uintptr_t)p % (uintptr_t)align, 0u) << align;
        void *base = zo_lowmem_getblock(0);
        // The address is always moved up by at least one byte, even when the base is already
        // aligned, to leave room for the byte in front of it that the free reads. With alignment 1
        // it is therefore exactly base + 1.
        EXPECT_GT((void *)p, base) << align;
        EXPECT_LE(p, (uint8_t *)base + align) << align;
        EXPECT_TRUE(p[-1] == 0xFF || p[-1] == 0) << align;
        // The capacity reported is that of the whole underlying block, counted from its base. The
        // bytes skipped for alignment are part of it, so fewer are usable from p.
        EXPECT_EQ(zo_lowmem_getsizealign(p), zo_lowmem_getsize(base)) << align;
        zo_lowmem_deallocaligndebug(p, "t", 2);
        EXPECT_EQ(zo_lowmem_getnbusedblock(), 0) << align;
    }
    EXPECT_EQ(zo_lowmem_allocaligndebug(10, 0, "t", 3), nullptr);
    zo_lowmem_deallocaligndebug(nullptr, "t", 4);
    EXPECT_EQ(zo_lowmem_getsizealign(nullptr), 0);
}

TEST(LowMem, DebugFillsNewAndFreedPayloads)
{
    ManagerRun run(MiB, 1);
    uint8_t *p = (uint8_t *)alloc(64);
    EXPECT_TRUE(allbytes(p, 64, 0x88));
    memset(p, 1, 64);
    // Keeps the freed block apart from the memory above it, so that p can still be inspected as a
    // free block of its own. The bytes remain the manager's memory, which is why reading them
    // after the release works.
    void *guard = alloc(16);
    uint8_t *c = (uint8_t *)zo_lowmem_clearallocdebug(5, "t", 1);
    EXPECT_TRUE(allbytes(c, 5, 0));
    // Five bytes are rounded up to one whole alignment step, though only the five requested are
    // checked for zero.
    EXPECT_EQ(zo_lowmem_getsize(c), ZO_LOWMEM_ALIGN);
    release(p);
    EXPECT_TRUE(allbytes(p, 64, 0x88)) << "freed payload is marked";
    const char text[] = "copied";
    char *d = (char *)zo_lowmem_copyallocdebug(text, sizeof text, "t", 2);
    EXPECT_STREQ(d, text);
    release(c);
    release(d);
    release(guard);
}

TEST(LowMem, TagsKeepTheLastFifteenCharacters)
{
    ManagerRun run;
    void *a = zo_lowmem_allocdebug(8, "short.cpp", 12);
    void *b = zo_lowmem_allocdebug(8, "/a/long/path/to/engine_module.cpp", 34);
    EXPECT_STREQ(hdr(a)->file, "short.cpp");
    std::string path = "/a/long/path/to/engine_module.cpp";
    // The tag field holds 15 characters and a terminator, and the end of a path tells more than
    // its start. This path is cut to "gine_module.cpp".
    EXPECT_EQ(std::string(hdr(b)->file), path.substr(path.size() - 15));
    EXPECT_EQ(hdr(b)->line, 34);
    release(a);
    release(b);
}

TEST(LowMem, BlocksAreNumberedNewestFirstAcrossHeaps)
{
    ManagerRun run;
    char file[512];
    std::vector<void *> blocks;
    for (int32_t i = 0; i < 40; i++)
        blocks.push_back(zo_lowmem_allocdebug(24 + i, "leaky.cpp", 100 + i));
    // Its size does not fit in the first heap, so it lands in a second one. Numbering goes heap by
    // heap and newest first within each, so this newest block still comes last, as number 40.
    void *big = zo_lowmem_allocdebug(2 * MiB, "big.cpp", 7); // in heap 1: numbered after heap 0
    EXPECT_EQ(zo_lowmem_getnbusedblock(), 41);
    for (int32_t n = 0; n < 40; n++) {
        EXPECT_EQ(zo_lowmem_getblock(n), blocks[39 - n]);
        EXPECT_EQ(zo_lowmem_getline(n), 139 - n);
        EXPECT_EQ(zo_lowmem_getblockline(n), 139 - n);
        ASSERT_EQ(zo_lowmem_getfile(file, n), 0);
        EXPECT_STREQ(file, "leaky.cpp");
        EXPECT_STREQ(zo_lowmem_getblockfile(n), "leaky.cpp");
        EXPECT_EQ(zo_lowmem_getblocksize(n), blockfor(24 + 39 - n));
    }
    EXPECT_EQ(zo_lowmem_getblock(40), big);
    // Ids follow the order of allocation across heaps, unlike the numbers, so the big block has
    // the higher id as well as the higher number.
    EXPECT_GT(zo_lowmem_getblockid(40), zo_lowmem_getblockid(0));
    // beyond the last used block
    EXPECT_EQ(zo_lowmem_getblock(41), nullptr);
    // The answers past the end differ by function: 0 for a size, -1 for an id, null for a tag. For
    // the line, zo_lowmem_getblockline gives 0 but zo_lowmem_getline gives -1.
    EXPECT_EQ(zo_lowmem_getblocksize(41), 0);
    EXPECT_EQ(zo_lowmem_getblockid(41), -1);
    EXPECT_EQ(zo_lowmem_getblockfile(41), nullptr);
    EXPECT_EQ(zo_lowmem_getblockline(41), 0);
    EXPECT_EQ(zo_lowmem_getfile(file, 41), -1);
    EXPECT_EQ(zo_lowmem_getline(41), -1);
    EXPECT_EQ(zo_lowmem_getheapnbusedblock(0), 40);
    EXPECT_EQ(zo_lowmem_getheapnbusedblock(1), 1);
    EXPECT_EQ(zo_lowmem_getheapnbusedblock(2), 0);
    EXPECT_EQ(zo_lowmem_getheapnbusedblock(-1), 0);
    for (void *p : blocks)
        release(p);
    release(big);
}

TEST(LowMem, UninitialisedAnswers)
{
    lowmemtest::useHostMemory();
    // Starts non-empty so that the last check can tell a written empty string from an untouched
    // buffer: zo_lowmem_getfile clears the name even when it fails.
    char file[512] = "x";
    struct Case {
        const char *what;
        // The values are taken while the table is initialised, before the loop runs. An unstarted
        // manager answers a fixed 8000000 for the sizes, not a measurement.
        int32_t value, expected;
    } cases[] = {
        {"nbheap", zo_lowmem_getnbheap(), 0},
        {"total", zo_lowmem_gettotal(), 8000000},
        {"totalmax", zo_lowmem_gettotalmax(), 8000000},
        {"maxused", zo_lowmem_getmaxused(), 0},
        {"free", zo_lowmem_getfree(), 8000000},
        {"largest", zo_lowmem_getlargest(), 8000000},
        {"used", zo_lowmem_getused(), 0},
        {"nbusedblock", zo_lowmem_getnbusedblock(), 0},
        {"nbfreeblock", zo_lowmem_getnbfreeblock(), 0},
        {"heapfree", zo_lowmem_getheapfree(0), 8000000},
        {"heaplargest", zo_lowmem_getheaplargest(0), 8000000},
        {"heapused", zo_lowmem_getheapused(0), 0},
        {"blockid", zo_lowmem_getblockid(0), -1},
        {"getfile", zo_lowmem_getfile(file, 0), -1},
        {"getline", zo_lowmem_getline(0), -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.value, c.expected) << c.what;
    EXPECT_STREQ(file, "");
}

TEST(LowMem, UninitialisedBlocksAreRawDriverMemory)
{
    lowmemtest::useHostMemory();
    // Cleared so that the counts below can be absolute: one allocation, one resize and one free
    // since this line.
    raw = lowmemtest::RawStats();
    uint8_t *p = (uint8_t *)zo_lowmem_allocdebug(40, "t", 1);
    EXPECT_EQ(raw.allocs, 1);
    EXPECT_EQ(raw.lastsize, 40) << "no header";
    EXPECT_TRUE(allbytes(p, 40, 0x88));
    // Without a header there is no recorded size to read, so the answer is 0 even though the block
    // is usable.
    EXPECT_EQ(zo_lowmem_getsize(p), 0);
    p = (uint8_t *)zo_lowmem_reallocdebug(p, 80, "t", 2);
    EXPECT_EQ(raw.reallocs, 1);
    zo_lowmem_deallocdebug(p, "t", 3);
    EXPECT_EQ(raw.frees, 1);
}

TEST(LowMem, RawBlockFromBeforeInitIsFreedThroughTheDriverAfterReset)
{
    lowmemtest::useHostMemory();
    // Taken before the start, so it lies outside every heap. Freeing it while the manager runs is
    // fatal, as UnknownBlocksAreFatal shows; it has to wait until the manager has stopped.
    void *early = zo_lowmem_allocdebug(32, "t", 1);
    {
        ManagerRun run;
        EXPECT_FALSE(zo_lowmem_isheapaddress(early));
        void *p = alloc(32);
        EXPECT_TRUE(zo_lowmem_isheapaddress(p));
        release(p);
    }
    int frees = raw.frees;
    zo_lowmem_deallocdebug(early, "t", 2);
    EXPECT_EQ(raw.frees, frees + 1);
}

TEST(LowMem, IdWatchCallsBackForTheWatchedBlock)
{
    // The callback is a plain function pointer, so its lambda can capture nothing and reports
    // through statics. They are set again in the body because statics keep their values if the
    // test is repeated.
    static zo_tlowmemblock *seen;
    static int calls;
    seen = nullptr;
    calls = 0;
    ManagerRun run;
    void *a = alloc(10);
    // In a fresh heap the first free block has id 0, the remainder of the first split 1 and the
    // block at a 2. The second split takes 3, so b gets 4.
    int32_t next = ptr_tlowmem->nextid + 1; // the split remainder takes one id first
    zo_lowmem_setidcallback(
        [](zo_tlowmemblock *b) {
            seen = b;
            calls++;
        },
        next);
    void *b = alloc(10);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, hdr(b));
    EXPECT_EQ(hdr(b)->id, next);
    void *c = alloc(10);
    // Still one call: the watch matches a single id, not that id and those after it.
    EXPECT_EQ(calls, 1);
    for (void *p : {a, b, c})
        release(p);
}

TEST(LowMem, ValidAddressWindowStaysInsideTheHeap)
{
    ManagerRun run;
    alignas(16) static uint8_t mem[1000];
    zo_lowmem_addcustomheap(mem, sizeof mem);
    struct Case {
        void *address;
        // Offsets count from the start of the chunk; the address only selects the heap. In 1000
        // bytes, 900 and 200 become 900 and 100. A negative offset rises to 0 with the length
        // kept, and an address in no heap gives 0 and 0.
        int32_t offset, length, offsetout, lengthout;
    } cases[] = {
        {mem + 10, 900, 200, 900, 100}, {mem + 10, 1200, 10, 1000, 0},
        {mem + 10, 100, 50, 100, 50},   {mem + 10, -20, 50, 0, 50},
        {mem + 10, 10, -5, 10, 0},      {mem, 10, 10, 0, 0}, // the chunk start is not inside
        {nullptr, 10, 10, 0, 0},        {(uint8_t *)&run, 10, 10, 0, 0},
    };
    for (const Case &c : cases) {
        // Copies, because the call rewrites both in place and the failure messages need the
        // original values.
        int32_t off = c.offset, len = c.length;
        zo_lowmem_getvalidaddress(c.address, &off, &len);
        EXPECT_EQ(off, c.offsetout) << c.offset << "," << c.length;
        EXPECT_EQ(len, c.lengthout) << c.offset << "," << c.length;
    }
}

TEST(LowMem, GetHeapReportsChunkAndSize)
{
    ManagerRun run;
    // Both outputs start with recognisable wrong values, so a call that left them alone would
    // fail. An index past the last heap must write null and 0.
    void *address = &run;
    int32_t size = 7;
    zo_lowmem_getheap(0, &address, &size);
    EXPECT_EQ(address, (void *)heap(0));
    EXPECT_EQ(size, MiB);
    zo_lowmem_getheap(1, &address, &size);
    EXPECT_EQ(address, nullptr);
    EXPECT_EQ(size, 0);
}

// Walks a heap in memory order and through both lists: blocks tile the chunk, links
// agree both ways, the free list is sorted, and no two free blocks touch.
void expectHeapConsistent(zo_tlowmemheap *h)
{
    // The ASSERT macros leave only this function, not the test that called it. A caller goes on
    // after a failure here, though the test is still marked as failed.
    uint8_t *at = (uint8_t *)h + ZO_LOWMEM_HEAPHEADER;
    zo_tlowmemblock *prev = nullptr;
    int frees = 0, useds = 0;
    for (zo_tlowmemblock *b = (zo_tlowmemblock *)at; b; prev = b, b = b->nextmem) {
        ASSERT_EQ((uint8_t *)b, at);
        ASSERT_EQ(b->lastmem, prev);
        // Counts what the memory walk finds. The two lists must later yield the same numbers,
        // which exposes a block missing from its list as well as one listed under the wrong state.
        ASSERT_FALSE(prev && !prev->used && !b->used) << "free neighbours";
        (b->used ? useds : frees)++;
        at += b->size;
    }
    // Reaching the exact end shows that the chain was not cut short and that no size is wrong,
    // since each block must start where the sizes so far add up to.
    ASSERT_EQ(at, (uint8_t *)h + h->size) << "blocks tile the chunk";
    int listed = 0;
    for (zo_tlowmemblock *f = h->freelist, *l = nullptr; f; l = f, f = f->next, listed++) {
        ASSERT_EQ(f->last, l);
        ASSERT_EQ(f->used, 0);
        ASSERT_TRUE(!l || l < f) << "free list sorted by address";
    }
    ASSERT_EQ(listed, frees);
    listed = 0;
    // The used list runs newest first, so no address order is required of it, unlike the free
    // list.
    for (zo_tlowmemblock *u = h->usedlist, *l = nullptr; u; l = u, u = u->next, listed++) {
        ASSERT_EQ(u->last, l);
        ASSERT_EQ(u->used, 1);
    }
    ASSERT_EQ(listed, useds);
}

TEST(LowMem, HeaderCheckValueIsTheEngineCrc)
{
    ManagerRun run;
    void *p = zo_lowmem_allocdebug(77, "crc.cpp", 5);
    // the engine CRC: register from 0, no final complement; zlib complements both ends
    uLong engine = crc32(0xffffffffUL, (const Bytef *)hdr(p), 64) ^ 0xffffffffUL;
    EXPECT_EQ(hdr(p)->crc, (uint32_t)engine);
    EXPECT_EQ(heap(0)->freelist->crc,
              (uint32_t)(crc32(0xffffffffUL, (const Bytef *)heap(0)->freelist, 64) ^ 0xffffffffUL));
    release(p);
}

TEST(LowMem, RandomChurnKeepsContentsAndInvariants)
{
    for (int32_t mode : {0, 1, 2}) {
        // A quarter of the usual first chunk: single requests of up to 200000 bytes and up to 300
        // live blocks then overflow it, so driver heaps come and go during the run.
        ManagerRun run(256 * 1024, mode);
        std::mt19937 rng(11 + mode);
        struct Live {
            uint8_t *p;
            int32_t size;
            uint8_t seed;
        };
        std::vector<Live> live;
        // Mode 2 checks every header at every allocation, so its run is shorter to keep the time
        // down.
        for (int step = 0; step < (mode == 2 ? 1500 : 6000); step++) {
            uint32_t r = rng() % 10;
            int32_t size = 1 + (int32_t)(rng() % (r == 0 ? 200000 : 3000));
            // Values 0 to 4 allocate, 5 to 7 resize and 8 or 9 free. Once 300 blocks are live, 0
            // to 4 resize as well, and with none live any value allocates.
            if (live.empty() || (r < 5 && live.size() < 300)) {
                uint8_t seed = (uint8_t)rng();
                uint8_t *p = (uint8_t *)zo_lowmem_allocdebug(size, "churn.cpp", step);
                memset(p, seed, (size_t)size);
                live.push_back({p, size, seed});
            } else {
                size_t i = rng() % live.size();
                Live &l = live[i];
                // Checked before the block is touched, so a neighbour's operation that spilled
                // into it is caught at the first use afterwards.
                ASSERT_TRUE(allbytes(l.p, l.size, l.seed)) << "step " << step;
                if (r < 8) {
                    l.p = (uint8_t *)zo_lowmem_reallocdebug(l.p, size, "churn.cpp", step);
                    // The manager keeps the old bytes, and the grown part gets the same seed here.
                    // That restores the rule that a live block holds its seed over its full size,
                    // on which the later checks depend. After a shrink it already holds.
                    if (size > l.size)
                        memset(l.p + l.size, l.seed, (size_t)(size - l.size));
                    l.size = size;
                } else {
                    release(l.p);
                    live.erase(live.begin() + (long)i);
                }
            }
            if (step % 100 == 0)
                for (int32_t i = 0; i < zo_lowmem_getnbheap(); i++)
                    expectHeapConsistent(heap(i));
        }
        EXPECT_EQ(zo_lowmem_getnbusedblock(), (int32_t)live.size());
        for (Live &l : live) {
            ASSERT_TRUE(allbytes(l.p, l.size, l.seed));
            release(l.p);
        }
        // Heaps taken from the driver go back as their last block is freed. Only heap 0 stays,
        // merged into one free block again.
        EXPECT_EQ(zo_lowmem_getnbheap(), 1) << "driver heaps released when emptied";
        EXPECT_EQ(zo_lowmem_getnbfreeblock(), 1);
        expectHeapConsistent(heap(0));
    }
}

/* ---------------------------------------------------------------- fatal reports */

using LowMemDeath = ::testing::Test;

// Ends in the fatal report: the standard lines and the given message.
void expectFatal(void (*body)(), const std::string &message)
{
    // The body runs in a child process, so the damage it does never reaches the other tests. The
    // message is used as a regular expression, which is why callers escape parentheses. The
    // address must have all 16 hex digits.
    EXPECT_DEATH(body(), "Orvandel Zo memory manager error:(.|\n)*" + message +
                             "(.|\n)*Crash address:0x[0-9a-f]{16}");
}

TEST(LowMemDeath, DamagedHeaderIsFoundByTheNextCheckInDebugMode1)
{
    expectFatal(
        [] {
            ManagerRun run(MiB, 1);
            void *p = alloc(100);
            // The line is one of the bytes the check value covers. The report names the file and
            // line of the call that found the damage, not those stored in the block.
            hdr(p)->line += 1; // a stray write into the header
            zo_lowmem_deallocdebug(p, "victim.cpp", 77);
        },
        "Crc check failled, file:victim.cpp, line:77");
}

TEST(LowMemDeath, DamagedFreeBlockIsFoundWhenChosen)
{
    expectFatal(
        [] {
            ManagerRun run(MiB, 1);
            heap(0)->freelist->size ^= 0x10;
            zo_lowmem_allocdebug(10, "chooser.cpp", 5);
        },
        "Crc check failled, file:chooser.cpp, line:5(.|\n)*Block id:0 File:zo_lowmem.cpp Line:0");
}

TEST(LowMemDeath, DamageGoesUnnoticedInDebugMode0UntilAFullCheck)
{
    expectFatal(
        [] {
            ManagerRun run(MiB, 0);
            void *p = alloc(100);
            (void)alloc(100);
            void *r = alloc(100);
            hdr(p)->id += 5;
            // The used list runs newest first, so r is linked to the middle block and p is two
            // steps away. Its header is neither read nor resealed before the full check.
            release(r); // mode 0 verifies nothing (and r's free touches no link of p)
            zo_lowmem_checkalldebug("checker.cpp", 9);
        },
        "Crc check failled, file:checker.cpp, line:9");
}

// A neighbour's operation changes one link of the damaged header q: its check value
// moves with that link and still disagrees with the damage.
TEST(LowMemDeath, DamageStaysFoundAfterANeighbourRelinksTheHeader)
{
    struct Case {
        const char *what;
        void (*body)();
    };
    const Case cases[] = {
        {"used-list neighbour below freed (q->next)",
         [] {
             // The used list runs newest first, so q is followed by p. Releasing p changes
             // q->next, and the check value of the damaged q is adjusted for that link alone.
             void *p = alloc(100), *q = alloc(100);
             (void)alloc(100);
             hdr(q)->id += 5;
             release(p);
         }},
        {"used-list neighbour above freed (q->last)",
         [] {
             (void)alloc(100);
             // Here r is newer than q and stands in front of it in the used list, so its release
             // changes q->last instead.
             void *q = alloc(100), *r = alloc(100);
             hdr(q)->line ^= 1;
             release(r);
         }},
        {"free-list neighbour taken (q->last)",
         [] {
             void *a = alloc(100);
             (void)alloc(100);
             void *c = alloc(300);
             (void)alloc(100);
             release(a);
             release(c);
             // The free list holds the blocks at a and c and then the tail. The next request fits
             // the hole at a best, and removing that one leaves q without a predecessor.
             zo_tlowmemblock *q = hdr(c);
             q->file[3] ^= 0x20;
             (void)alloc(100); // the block at a, whose successor is q
         }},
        {"memory neighbour below shrunk (q->lastmem)",
         [] {
             // Shrinking p from 1000 to 100 splits off a free remainder between it and q, so the
             // block just below q in memory is a new one.
             void *p = alloc(1000), *q = alloc(100);
             (void)alloc(100);
             hdr(q)->id ^= 0x40;
             zo_lowmem_reallocdebug(p, 100, "lowmem_test.cpp", 3);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The lambda handed to expectFatal must convert to a plain function pointer and so cannot
        // capture c. A static can be used without capture.
        static void (*body)();
        body = c.body;
        expectFatal(
            [] {
                // In mode 0 the neighbour's operation verifies nothing, so the damage can only be
                // reported by the full check, whose file and line are expected.
                ManagerRun run(MiB, 0);
                body();
                zo_lowmem_checkalldebug("checker.cpp", 9);
            },
            "Crc check failled, file:checker.cpp, line:9");
    }
}

TEST(LowMemDeath, DebugMode2ChecksEveryHeaderAtEveryAllocation)
{
    expectFatal(
        [] {
            ManagerRun run(MiB, 2);
            void *p = alloc(100);
            (void)alloc(100);
            // Neither the new block nor the free block it comes from is p, so only a check of all
            // headers can find this.
            hdr(p)->used = 7;
            zo_lowmem_allocdebug(8, "mode2.cpp", 21);
        },
        "Crc check failled, file:mode2.cpp, line:21");
}

TEST(LowMemDeath, UnknownBlocksAreFatal)
{
    expectFatal(
        [] {
            ManagerRun run;
            // A valid address that lies in no heap. It must be refused by its position, without
            // relying on what precedes it in memory.
            static int outside;
            zo_lowmem_deallocdebug(&outside, "t", 1);
        },
        "Could not deallocate unknow block: 0x[0-9a-f]{16}");
    expectFatal(
        [] {
            ManagerRun run;
            static int outside;
            zo_lowmem_reallocdebug(&outside, 10, "t", 1);
        },
        "Could not reallocate unknow block: 0x");
    expectFatal(
        [] {
            ManagerRun run;
            static int outside;
            zo_lowmem_deallocaligndebug(&outside, "t", 1);
        },
        "Could not deallocate unknow block!");
    // a block of the driver from before the start is never freed into a heap
    expectFatal(
        [] {
            lowmemtest::useHostMemory();
            void *early = zo_lowmem_allocdebug(32, "t", 1);
            ManagerRun run;
            zo_lowmem_deallocdebug(early, "t", 2);
        },
        "Could not deallocate unknow block: ");
}

TEST(LowMemDeath, DebugMode2RefusesAnAddressThatIsNotAUsedBlock)
{
    expectFatal(
        [] {
            ManagerRun run(MiB, 2);
            uint8_t *p = (uint8_t *)alloc(200);
            // Lies inside a heap but 32 bytes into a payload, so a range test alone would accept
            // it. Mode 2 also requires the address to belong to a used block.
            zo_lowmem_deallocdebug(p + 32, "t", 1);
        },
        "Could not deallocate unknow block: ");
    expectFatal(
        [] {
            ManagerRun run(MiB, 2);
            void *p = alloc(200);
            (void)alloc(10);
            release(p);
            release(p); // twice
        },
        "Could not deallocate unknow block: ");
}

TEST(LowMemDeath, PrimaryHeapMustBeKnown)
{
    expectFatal([] { zo_lowmem_setprimaryheap(nullptr); },
                "Error found in zo_lowmem_setprimaryheap\\(\\), heap not initialized");
    expectFatal(
        [] {
            ManagerRun run;
            static int outside;
            zo_lowmem_setprimaryheap(&outside);
        },
        "Error found in zo_lowmem_setprimaryheap\\(\\), unknow heap used");
}

TEST(LowMemDeath, OutOfMemoryNamesTheCaller)
{
    expectFatal(
        [] {
            ManagerRun run;
            // The request plus headers exceeds the first chunk of the same size, so the driver is
            // needed, and it now grants at most 4096 bytes. Shrinking the chunk cannot help
            // because it must still hold the request.
            raw.refuseabove = 4096;
            zo_lowmem_allocdebug(MiB, "hungry.cpp", 42);
        },
        "Not enough memory, file:hungry.cpp, line:42, needed:");
    expectFatal(
        [] {
            ManagerRun run;
            // A negative size is reported as out of memory with the size as given, unlike zero,
            // which answers null.
            zo_lowmem_allocdebug(-8, "negative.cpp", 3);
        },
        "Not enough memory, file:negative.cpp, line:3, needed:-8");
    expectFatal(
        [] {
            lowmemtest::useHostMemory();
            // With the manager not started there are no heaps to search, and each request goes to
            // the driver, which now refuses everything.
            raw.refuseabove = 0;
            zo_lowmem_allocdebug(100, "raw.cpp", 8);
        },
        "Not enough memory, file:raw.cpp, line:8, needed:100");
}

TEST(LowMemDeath, ErrorCallbackReplacesTheReport)
{
    EXPECT_DEATH(
        {
            ManagerRun run(MiB, 1);
            zo_lowmem_setcrccallback([](const char *message, zo_tlowmemblock *b, zo_tlowmem *s) {
                // The text printed here replaces the standard report, and the process must still
                // end afterwards for the test to pass. The block is 2 because ids 0 and 1 went to
                // the first free block and to the remainder of its split.
                fprintf(stderr, "callback got [%s] id %d heaps %d\n", message, b ? b->id : -1,
                        s->nbheap);
            });
            void *p = alloc(10);
            hdr(p)->size++;
            release(p);
        },
        "callback got \\[Crc check failled, file:lowmem_test.cpp, line:2\\] id 2 heaps 1");
}

} // namespace

/* ---------------------------------------------------------------- console listings */

namespace
{

int countof(const std::string &text, const std::string &what)
{
    int n = 0;
    // Resumes one character after each hit, so overlapping matches would count separately. The
    // tags searched for here cannot overlap themselves.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

TEST(LowMemListing, PrintBlockListsEveryBlockByTagAndKeepsNumbers)
{
    ManagerRun run(MiB, 1);
    std::vector<void *> blocks;
    for (int32_t i = 0; i < 40; i++)
        blocks.push_back(zo_lowmem_allocdebug(i % 2 ? 2000 : 10, "leaky.cpp", 500 + i));
    ::testing::internal::CaptureStderr();
    zo_lowmem_printblock(0);
    std::string all = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(all.find("Orvandel Zo memory manager used blocks:"), std::string::npos);
    EXPECT_EQ(countof(all, "file:leaky.cpp"), 40) << all;
    // block 0 is the newest: line 539, a large one
    EXPECT_NE(all.find("Block number:0 id:" + std::to_string(hdr(blocks[39])->id) +
                       " size:" + std::to_string(blockfor(2000)) + " file:leaky.cpp line:539"),
              std::string::npos)
        << all;
    ::testing::internal::CaptureStderr();
    // The argument is a size limit: the 20 blocks of 10 bytes are left out and the 20 of 2000
    // remain. Sizes alternate and number 0 is large, so number 2 is printed and number 1 is not.
    zo_lowmem_printblock(1000);
    std::string large = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(countof(large, "file:leaky.cpp"), 20);
    EXPECT_NE(large.find("Block number:2 id:"), std::string::npos) << "numbers are kept";
    EXPECT_EQ(large.find("Block number:1 id:"), std::string::npos);
    for (void *p : blocks)
        release(p);
}

TEST(LowMemListing, StatusReport)
{
    lowmemtest::useHostMemory();
    ::testing::internal::CaptureStderr();
    zo_lowmem_printstatus();
    std::string off = ::testing::internal::GetCapturedStderr();
    for (const char *line :
         {"Memory status", "-------------", "Nbheap:      0", "Total:       8000000",
          "Current:     0", "Max used:    0", "Free:        8000000", "Largest:     8000000",
          "Used blocks: 0", "Free blocks: 0"})
        EXPECT_NE(off.find(line), std::string::npos) << line << "\n" << off;
    // Started only now, so that the first report shows the fixed answers of a stopped manager:
    // 8000000 for the sizes and 0 for the counts.
    ManagerRun run(MiB);
    void *p = alloc(100);
    ::testing::internal::CaptureStderr();
    zo_lowmem_printstatus();
    std::string on = ::testing::internal::GetCapturedStderr();
    // This figure includes the heap header and differs from zo_lowmem_getused, which would give
    // the block plus one HDR.
    EXPECT_NE(on.find("Current:     " + std::to_string(ZO_LOWMEM_HEAPHEADER + blockfor(100))),
              std::string::npos)
        << on;
    EXPECT_NE(on.find("Used blocks: 1"), std::string::npos);
    release(p);
}

TEST(LowMemListing, DriverStopReportsLeaksByTagInDebugMode)
{
    zotest::DriverOptions options;
    options.debugmode = 1;
    zotest::DriverRun driver(options);
    for (int32_t i = 0; i < 40; i++)
        zo_mem_allocdebug(100, "leaky.cpp", 900 + i);
    ::testing::internal::CaptureStderr();
    driver.stop();
    std::string report = ::testing::internal::GetCapturedStderr();
    // the stop releases the driver's own blocks (table, registry) before it counts
    EXPECT_NE(report.find("Memory block still allocated found: 40"), std::string::npos) << report;
    EXPECT_NE(report.find("File:leaky.cpp Line:939"), std::string::npos) << "newest first";
    // The total must be exactly 40, but the detailed listing need only name 32 of the blocks.
    EXPECT_GE(countof(report, "File:leaky.cpp Line:9"), 32) << report;
    EXPECT_EQ(zo_lowmem_getnbheap(), 0) << "the manager is reset all the same";
}

} // namespace
