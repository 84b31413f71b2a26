// The memory manager's heaps: new heaps over unaligned driver chunks, the question
// whether a block can be had, the best-fit choice against a walk of the free lists,
// and heap memory that holds the fill byte without having been written.
#include "engine/kernel/tests/lowmem_testhost.h"

#include "engine/kernel/zo_dsp.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include <sys/mman.h>

using lowmemtest::ManagerRun;
using lowmemtest::raw;

namespace
{

const int32_t HDR = ZO_LOWMEM_BLOCKHEADER;
const int32_t MiB = 1048576;

/* ---------------------------------------------------------------- unaligned chunks */

// Driver memory that is 8-byte aligned but never 16-byte aligned, as some program
// allocators give it: each grant starts 8 bytes into a host block, after its size.
void *alloc8(int32_t size)
{
    if (size <= 0)
        return nullptr;
    uint8_t *p = (uint8_t *)std::aligned_alloc(16, ((size_t)size + 8 + 15) & ~(size_t)15);
    if (!p)
        return nullptr;
    memcpy(p, &size, sizeof size);
    return p + 8;
}

void free8(void *p)
{
    if (p)
        std::free((uint8_t *)p - 8);
}

void *resize8(void *p, int32_t size)
{
    if (size == 0) {
        free8(p);
        return nullptr;
    }
    void *q = alloc8(size);
    if (q && p) {
        int32_t old;
        memcpy(&old, (uint8_t *)p - 8, sizeof old);
        memcpy(q, p, (size_t)(old < size ? old : size));
    }
    free8(p);
    return q;
}

struct Unaligned {
    explicit Unaligned(int32_t size)
        : m_alloc(ptr_tplugin->rawalloc), m_free(ptr_tplugin->rawfree),
          m_resize(ptr_tplugin->rawresize)
    {
        ptr_tplugin->rawalloc = alloc8;
        ptr_tplugin->rawfree = free8;
        ptr_tplugin->rawresize = resize8;
        zo_sys_setdebugmode(0);
        zo_lowmem_init(size);
    }
    ~Unaligned()
    {
        zo_lowmem_reset();
        ptr_tplugin->rawalloc = m_alloc;
        ptr_tplugin->rawfree = m_free;
        ptr_tplugin->rawresize = m_resize;
    }
    zo_tdriverallocfunction m_alloc;
    zo_tdriverfreefunction m_free;
    zo_tdriverresizefunction m_resize;
};

TEST(LowMemHeap, NewHeapOverAnUnalignedChunkHoldsTheWholeRequest)
{
    // Requests near the first chunk size: the heap taken for them loses 8 bytes to
    // the alignment of its start and must still hold them.
    for (int32_t request : {1048464, 1048480, 1048496, 1048512, 2 * MiB}) {
        Unaligned run(MiB);
        void *address;
        int32_t size;
        zo_lowmem_getheap(0, &address, &size);
        ASSERT_EQ(size, MiB - 8) << "the first chunk starts 8 bytes short of alignment";
        uint8_t *p = (uint8_t *)zo_lowmem_allocdebug(request, "big.cpp", 1);
        ASSERT_NE(p, nullptr) << request;
        EXPECT_GE(zo_lowmem_getsize(p), request) << request;
        memset(p, 0x5A, (size_t)request); // past a heap's end the sanitizer stops here
        const zo_tlowmemblock *b = (const zo_tlowmemblock *)(p - HDR);
        zo_lowmem_getheap(zo_lowmem_getnbheap() - 1, &address, &size);
        EXPECT_LE(p + request, (uint8_t *)address + size) << request;
        EXPECT_LE((uint8_t *)b + b->size, (uint8_t *)address + size) << request;
        zo_lowmem_deallocdebug(p, "big.cpp", 2);
        EXPECT_EQ(zo_lowmem_getnbheap(), 1);
    }
}

/* ---------------------------------------------------------------- can a block be had */

TEST(LowMemHeap, CanAllocAnswersFromTheHeapsThenTheDriver)
{
    ManagerRun run(MiB);
    // split the heap: a large block stays free between used ones
    void *a = zo_lowmem_allocdebug(1000, "t", 1);
    void *gap = zo_lowmem_allocdebug(300000, "t", 2);
    void *b = zo_lowmem_allocdebug(1000, "t", 3);
    zo_lowmem_deallocdebug(gap, "t", 4);
    int32_t largest = zo_lowmem_getlargest();
    ASSERT_GT(largest, 300000);

    int allocs = raw.allocs;
    EXPECT_EQ(zo_lowmem_canalloc(largest), 1);
    EXPECT_EQ(zo_lowmem_canalloc(1), 1);
    EXPECT_EQ(zo_lowmem_canalloc(0), 1);
    EXPECT_EQ(raw.allocs, allocs) << "a fitting free block needs no driver question";

    // beyond every free block: the driver decides, and nothing stays taken
    int frees = raw.frees;
    EXPECT_EQ(zo_lowmem_canalloc(4 * MiB), 1);
    EXPECT_EQ(raw.allocs, allocs + 1);
    EXPECT_EQ(raw.frees, frees + 1);
    EXPECT_EQ(zo_lowmem_getnbheap(), 1);
    raw.refuseabove = 2 * MiB;
    EXPECT_EQ(zo_lowmem_canalloc(4 * MiB), 0) << "the driver cannot give it";
    EXPECT_EQ(zo_lowmem_canalloc(largest), 1) << "still in the heap";

    const struct {
        int64_t size;
        int32_t want;
    } refused[] = {{-1, 0}, {(int64_t)INT32_MAX, 0}, {(int64_t)INT32_MAX + 1, 0}, {1LL << 40, 0}};
    raw.refuseabove = INT32_MAX;
    for (const auto &c : refused)
        EXPECT_EQ(zo_lowmem_canalloc(c.size), c.want) << c.size;

    zo_lowmem_deallocdebug(a, "t", 5);
    zo_lowmem_deallocdebug(b, "t", 6);
}

TEST(LowMemHeap, CanAllocWhileUninitialisedAsksTheDriver)
{
    lowmemtest::useHostMemory();
    raw = lowmemtest::RawStats();
    raw.refuseabove = 4096;
    EXPECT_EQ(zo_lowmem_canalloc(4096), 1);
    EXPECT_EQ(zo_lowmem_canalloc(4097), 0);
    EXPECT_EQ(raw.allocs, raw.frees) << "the trial block is given back";
}

/* ---------------------------------------------------------------- best fit */

// The block the manager must choose: the primary heap first, then the heaps in table
// order; in a heap the smallest fitting free block, the lowest address among equals.
zo_tlowmemblock *expectedchoice(int32_t needed)
{
    std::vector<zo_tlowmemheap *> order;
    if (zo_lowmem_getprimaryheap())
        order.push_back((zo_tlowmemheap *)zo_lowmem_getprimaryheap());
    for (int32_t i = 0; i < zo_lowmem_getnbheap(); i++)
        if (ptr_tlowmem->heaps[i] != zo_lowmem_getprimaryheap())
            order.push_back(ptr_tlowmem->heaps[i]);
    for (zo_tlowmemheap *h : order) {
        zo_tlowmemblock *best = nullptr;
        for (zo_tlowmemblock *b = h->freelist; b; b = b->next)
            if (b->size >= needed && (!best || b->size < best->size))
                best = b;
        if (best)
            return best;
    }
    return nullptr;
}

int32_t blockfor(int32_t n)
{
    return (n + HDR + ZO_LOWMEM_ALIGN - 1) / ZO_LOWMEM_ALIGN * ZO_LOWMEM_ALIGN;
}

TEST(LowMemHeap, ChoiceMatchesAWalkOfTheFreeListsTiesIncluded)
{
    struct CustomMemory {
        alignas(16) uint8_t bytes[256 * 1024];
    };
    std::vector<CustomMemory> custom(1); // outlives the manager's run
    ManagerRun run(256 * 1024);
    zo_lowmem_addcustomheap(custom[0].bytes, (int32_t)sizeof custom[0].bytes);
    std::mt19937 rng(5);
    // few distinct sizes, so that many free blocks tie
    const int32_t sizes[] = {16, 48, 100, 200, 700, 3000, 20000, 90000};
    std::vector<void *> live;
    int chosen = 0;
    for (int step = 0; step < 8000; step++) {
        uint32_t r = rng() % 10;
        if (step % 1000 == 500)
            zo_lowmem_setprimaryheap(rng() % 2 ? custom[0].bytes : nullptr);
        if (live.empty() || r < 5) {
            int32_t size = sizes[rng() % 8];
            zo_tlowmemblock *want = expectedchoice(blockfor(size));
            uint8_t *p = (uint8_t *)zo_lowmem_allocdebug(size, "fit.cpp", step);
            ASSERT_NE(p, nullptr);
            if (want) {
                ASSERT_EQ(p - HDR, (uint8_t *)want) << "step " << step << " size " << size;
                chosen++;
            }
            live.push_back(p);
        } else {
            size_t i = rng() % live.size();
            if (r < 7) {
                live[i] = zo_lowmem_reallocdebug(live[i], sizes[rng() % 8], "fit.cpp", step);
            } else {
                zo_lowmem_deallocdebug(live[i], "fit.cpp", step);
                live.erase(live.begin() + (long)i);
            }
        }
    }
    EXPECT_GT(chosen, 3000);
    zo_lowmem_checkalldebug("fit.cpp", 0);
    for (void *p : live)
        zo_lowmem_deallocdebug(p, "fit.cpp", 1);
    EXPECT_EQ(zo_lowmem_getnbheap(), 2) << "heap 0 and the custom heap stay";
    EXPECT_EQ(zo_lowmem_getnbfreeblock(), 2);
}

/* ---------------------------------------------------------------- tags */
/* ---------------------------------------------------------------- check values */

// Every header of both lists holds the engine's block CRC of its 64 checked bytes.
int32_t badheaders()
{
    int32_t bad = 0;
    for (int32_t i = 0; i < zo_lowmem_getnbheap(); i++) {
        const zo_tlowmemheap *h = ptr_tlowmem->heaps[i];
        for (const zo_tlowmemblock *b = h->freelist; b; b = b->next)
            bad += b->crc != zo_dsp_getcrc(b, 64);
        for (const zo_tlowmemblock *b = h->usedlist; b; b = b->next)
            bad += b->crc != zo_dsp_getcrc(b, 64);
    }
    return bad;
}

// Links that change alone move the check value by the change's CRC, by multiplication or
// by table: after a run of allocations, resizes and frees (splits, merges on both sides,
// relinked neighbours), each form leaves every header sealed as a full computation would.
TEST(LowMemHeap, EveryHeaderHoldsItsCheckValueInBothForms)
{
    for (int32_t form = 0; form < 2; form++) {
        SCOPED_TRACE(form ? "table" : "as the processor allows");
        ManagerRun run(256 * 1024);
        if (form)
            ptr_tlowmem->clmul = 0;
        std::mt19937 rng(11);
        std::vector<void *> live;
        for (int step = 0; step < 3000; step++) {
            uint32_t r = rng() % 10;
            if (live.empty() || r < 5) {
                live.push_back(zo_lowmem_allocdebug((int32_t)(rng() % 3000) + 1, "seal.cpp", step));
            } else {
                size_t i = rng() % live.size();
                if (r < 7) {
                    live[i] = zo_lowmem_reallocdebug(live[i], (int32_t)(rng() % 3000) + 1,
                                                     "seal.cpp", step);
                } else {
                    zo_lowmem_deallocdebug(live[i], "seal.cpp", step);
                    live.erase(live.begin() + (long)i);
                }
            }
            if (step % 250 == 0) {
                ASSERT_EQ(badheaders(), 0) << "step " << step;
            }
        }
        EXPECT_GT(zo_lowmem_getnbfreeblock(), 10);
        for (void *p : live)
            zo_lowmem_deallocdebug(p, "seal.cpp", 1);
        EXPECT_EQ(badheaders(), 0);
    }
}

TEST(LowMemHeap, TagOfEveryLengthIsItsLastFifteenCharactersZeroPadded)
{
    ManagerRun run;
    const char letters[] = "abcdefghijklmnopqrstuvwxyz";
    for (size_t len = 0; len <= 20; len++) {
        // a name in a block of its own size: a read past its end is reported
        std::unique_ptr<char[]> name(new char[len + 1]);
        memcpy(name.get(), letters, len);
        name[len] = 0;
        uint8_t *p = (uint8_t *)zo_lowmem_allocdebug(24, name.get(), (int32_t)len);
        const zo_tlowmemblock *b = (const zo_tlowmemblock *)(p - HDR);
        char want[16] = {};
        size_t keep = len > 15 ? 15 : len;
        memcpy(want, letters + len - keep, keep);
        EXPECT_EQ(memcmp(b->file, want, 16), 0) << "length " << len;
        EXPECT_EQ(b->line, (int32_t)len);
        EXPECT_EQ(b->crc, zo_dsp_getcrc(b, 64)) << "length " << len;
        zo_lowmem_deallocdebug(p, "t", 1);
    }
    void *untagged = zo_lowmem_allocdebug(24, nullptr, 3); // no name: an empty tag
    EXPECT_EQ(zo_lowmem_getblockfile(0)[0], 0);
    zo_lowmem_deallocdebug(untagged, "t", 2);
}

/* ---------------------------------------------------------------- fill byte on demand */

bool allbytes(const uint8_t *p, size_t n, uint8_t v)
{
    return std::all_of(p, p + n, [v](uint8_t x) { return x == v; });
}

TEST(LowMemHeap, CustomHeapMemoryIsWrittenOnlyAsBlocksAreHandedOut)
{
    std::vector<uint8_t> arena(8 * MiB, 0); // zero, like fresh pages of the host
    ManagerRun run(MiB, 0);
    uint8_t *base = arena.data() + (16 - (uintptr_t)arena.data() % 16) % 16;
    int32_t size = 8 * MiB - 16;
    zo_lowmem_addcustomheap(base, size);
    ASSERT_EQ(zo_lowmem_getnbheap(), 2);
    EXPECT_EQ(zo_lowmem_getheapfilled(1), ZO_LOWMEM_INITHIGHWATER);
    EXPECT_TRUE(
        allbytes(base + ZO_LOWMEM_INITHIGHWATER, (size_t)(size - ZO_LOWMEM_INITHIGHWATER), 0))
        << "only the two headers are written";
    EXPECT_EQ(zo_lowmem_getheapfree(1), size - ZO_LOWMEM_HEAPHEADER);

    zo_lowmem_setprimaryheap(base);
    uint8_t *p = (uint8_t *)zo_lowmem_allocdebug(5000, "lazy.cpp", 1);
    ASSERT_GE(p, base);
    EXPECT_TRUE(allbytes(p, 5000, ZO_LOWMEM_FILLBYTE)) << "a block is handed out with fill bytes";
    int32_t filled = zo_lowmem_getheapfilled(1);
    EXPECT_EQ(base + filled, p - HDR + blockfor(5000) + HDR) << "up to the free header above";
    EXPECT_TRUE(allbytes(base + filled, 4096, 0)) << "nothing past it";

    // growing in place over memory not written yet also hands out fill bytes
    memset(p, 1, 5000);
    uint8_t *q = (uint8_t *)zo_lowmem_reallocdebug(p, 300000, "lazy.cpp", 2);
    ASSERT_EQ(q, p);
    EXPECT_TRUE(allbytes(q + 5000, 300000 - 5000, ZO_LOWMEM_FILLBYTE));
    EXPECT_TRUE(allbytes(q, 5000, 1));

    // absorbing the whole free rest of the heap (its header stays inside the payload)
    uint8_t *above = (uint8_t *)ptr_tlowmem->heaps[1]->freelist;
    int32_t rest = zo_lowmem_getheaplargest(1);
    uint8_t *all =
        (uint8_t *)zo_lowmem_reallocdebug(q, zo_lowmem_getsize(q) + rest + HDR - 16, "lazy.cpp", 3);
    ASSERT_EQ(all, q);
    EXPECT_EQ(zo_lowmem_getheapfilled(1), size);
    EXPECT_TRUE(allbytes(above + HDR, (size_t)(base + size - above - HDR), ZO_LOWMEM_FILLBYTE));
    zo_lowmem_deallocdebug(all, "lazy.cpp", 4);
    zo_lowmem_setprimaryheap(nullptr);
}

TEST(LowMemHeap, DebugModesCheckAndFillOverMemoryNotWrittenYet)
{
    for (int32_t mode : {1, 2}) {
        std::vector<uint8_t> arena(2 * MiB + 16, 0x33); // outlives the manager's run
        ManagerRun run(MiB, mode);
        uint8_t *base = arena.data() + (16 - (uintptr_t)arena.data() % 16) % 16;
        zo_lowmem_addcustomheap(base, 2 * MiB);
        zo_lowmem_setprimaryheap(base);
        std::vector<uint8_t *> blocks;
        for (int i = 0; i < 20; i++) {
            uint8_t *p = (uint8_t *)zo_lowmem_allocdebug(10000 + i, "lazy.cpp", i);
            ASSERT_TRUE(allbytes(p, (size_t)(10000 + i), ZO_LOWMEM_FILLBYTE)) << mode;
            blocks.push_back(p);
        }
        for (size_t i = 0; i < blocks.size(); i += 2)
            zo_lowmem_deallocdebug(blocks[i], "lazy.cpp", 100);
        zo_lowmem_checkalldebug("lazy.cpp", 101);
        // a free block's payload below the filled extent holds fill bytes only
        for (zo_tlowmemblock *f = ptr_tlowmem->heaps[1]->freelist; f; f = f->next) {
            uint8_t *from = (uint8_t *)f + HDR;
            uint8_t *to = std::min((uint8_t *)f + f->size, base + zo_lowmem_getheapfilled(1));
            if (to > from) {
                EXPECT_TRUE(allbytes(from, (size_t)(to - from), ZO_LOWMEM_FILLBYTE)) << mode;
            }
        }
        for (size_t i = 1; i < blocks.size(); i += 2)
            zo_lowmem_deallocdebug(blocks[i], "lazy.cpp", 102);
        EXPECT_EQ(zo_lowmem_getheapnbfreeblock(1), 1);
        zo_lowmem_setprimaryheap(nullptr);
    }
}

/* ---------------------------------------------------------------- totals past 2 GiB */

// Address space reserved without being backed: the manager writes only the headers
// of a custom heap and the blocks it hands out, so gigabytes cost a few pages.
struct Reserved {
    explicit Reserved(size_t size) : size(size)
    {
        void *p = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        bytes = p == MAP_FAILED ? nullptr : (uint8_t *)p;
    }
    ~Reserved()
    {
        if (bytes)
            munmap(bytes, size);
    }
    size_t size;
    uint8_t *bytes;
};

TEST(LowMemHeap, TotalsOverTwoGigabytesStayCappedAndTheManagerKeepsRunning)
{
    // the heaps add up to exactly 2^32 bytes, so a 32-bit total would read 0 (the
    // manager's word for "not started") and every later call would bypass it
    const int64_t large = INT32_MAX - 15;
    Reserved first((size_t)large), second((size_t)large); // outlive the manager's run
    if (!first.bytes || !second.bytes)
        GTEST_SKIP() << "no address space for the reserved heaps";
    ManagerRun run(MiB);
    const int64_t rest = ((int64_t)1 << 32) - zo_lowmem_gettotal() - large;
    ASSERT_LE(rest, large);
    zo_lowmem_addcustomheap(first.bytes, (int32_t)large);
    zo_lowmem_addcustomheap(second.bytes, (int32_t)rest);
    ASSERT_EQ(zo_lowmem_getnbheap(), 3);

    EXPECT_EQ(zo_lowmem_gettotal(), INT32_MAX);
    EXPECT_EQ(zo_lowmem_gettotalmax(), INT32_MAX);
    EXPECT_EQ(zo_lowmem_getfree(), INT32_MAX) << "free bytes of all heaps, capped";
    EXPECT_EQ(zo_lowmem_getheapfree(1), large - ZO_LOWMEM_HEAPHEADER);

    // blocks still come from the manager's heaps and go back to them
    zo_lowmem_setprimaryheap(second.bytes);
    uint8_t *p = (uint8_t *)zo_lowmem_allocdebug(4000, "big.cpp", 1);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p > second.bytes && p < second.bytes + rest) << "served by the primary heap";
    EXPECT_EQ(zo_lowmem_getheapnbusedblock(2), 1);
    zo_lowmem_checkalldebug("big.cpp", 2);
    zo_lowmem_deallocdebug(p, "big.cpp", 3);
    EXPECT_EQ(zo_lowmem_getheapnbusedblock(2), 0);
    EXPECT_EQ(zo_lowmem_gettotal(), INT32_MAX);
    zo_lowmem_setprimaryheap(nullptr);
}

} // namespace
