// Expanded heaps of the stand-in. Blocks tile the heap's range; each block has a
// header right below its payload and may own a gap below the header (alignment
// padding too small to stay free). Free blocks sit in one list sorted by address
// and are merged with their free neighbours, so no two free blocks touch.
#include "platform/sdk/mem.h"
#include "platform/sdk/os.h"
#include "platform/sdk/sdk_host.h"

#include <cstddef>

namespace
{

constexpr uint32_t k_heapmagic = 0x45585048; // "EXPH"
constexpr uint32_t k_usedmagic = 0x55534544; // "USED"
constexpr uint32_t k_freemagic = 0x46524545; // "FREE"
constexpr uintptr_t k_checkkey = uintptr_t(0x5A3C96E1u);

struct block_t {
    uint32_t magic;
    uint32_t gap;    // bytes below the header that belong to the block (used blocks)
    uintptr_t size;  // payload bytes
    uintptr_t check; // address ^ size ^ key: catches stray pointers and damaged headers
    block_t *prev;   // free list (by address) or used list
    block_t *next;
    uintptr_t spare; // keeps the header a multiple of 16 bytes
};

constexpr uintptr_t H = sizeof(block_t);
// Blocks start and end on this grain, so every header is aligned for its fields
// and every payload for any host type.
constexpr uintptr_t k_grain = 16;
constexpr uintptr_t k_minpayload = 16; // a free piece smaller than H + this is not kept
static_assert(H % k_grain == 0, "block headers keep payloads on the grain");

} // namespace

struct MEMiExpHeap {
    uint32_t magic;
    uint8_t *start; // the caller's range
    uint8_t *area;  // first block
    uint8_t *end;   // end of the last block
    block_t *freelist;
    block_t *usedlist;
};

namespace
{

uintptr_t alignup(uintptr_t v, uintptr_t a)
{
    return (v + a - 1) & ~(a - 1);
}
uint8_t *bytes(block_t *b)
{
    return reinterpret_cast<uint8_t *>(b);
}
uint8_t *payload(block_t *b)
{
    return bytes(b) + H;
}
uint8_t *blockend(block_t *b)
{
    return payload(b) + b->size;
}
uintptr_t checkof(block_t *b)
{
    return reinterpret_cast<uintptr_t>(b) ^ b->size ^ k_checkkey;
}

void seal(block_t *b, uint32_t magic)
{
    b->magic = magic;
    b->check = checkof(b);
}

block_t *makefree(uint8_t *at, uintptr_t extent)
{
    block_t *b = reinterpret_cast<block_t *>(at);
    b->gap = 0;
    b->size = extent - H;
    b->prev = b->next = nullptr;
    seal(b, k_freemagic);
    return b;
}

void unlink(block_t *&head, block_t *b)
{
    if (b->prev)
        b->prev->next = b->next;
    else
        head = b->next;
    if (b->next)
        b->next->prev = b->prev;
    b->prev = b->next = nullptr;
}

// Inserts a free block in address order and merges it with touching neighbours.
void insertfree(MEMiExpHeap *heap, block_t *b)
{
    block_t *before = nullptr, *after = heap->freelist;
    while (after && after < b) {
        before = after;
        after = after->next;
    }
    if (before && blockend(before) == bytes(b)) {
        before->size += H + b->size;
        seal(before, k_freemagic);
        b = before;
    } else {
        b->prev = before;
        b->next = after;
        if (before)
            before->next = b;
        else
            heap->freelist = b;
        if (after)
            after->prev = b;
    }
    if (after && blockend(b) == bytes(after)) {
        b->next = after->next;
        if (after->next)
            after->next->prev = b;
        b->size += H + after->size;
        seal(b, k_freemagic);
    }
}

MEMiExpHeap *checkheap(MEMHeapHandle heap, const char *function)
{
    if (!heap || heap->magic != k_heapmagic)
        OSPanic(__FILE__, __LINE__, "%s: %p is not an expanded heap", function, (void *)heap);
    return heap;
}

block_t *usedblock(MEMiExpHeap *heap, const void *p, const char *function)
{
    const uint8_t *q = static_cast<const uint8_t *>(p);
    if (q < heap->area + H || q > heap->end || (reinterpret_cast<uintptr_t>(q) & (k_grain - 1)))
        OSPanic(__FILE__, __LINE__, "%s: %p is not a block of heap %p", function, p, (void *)heap);
    block_t *b = reinterpret_cast<block_t *>(const_cast<uint8_t *>(q) - H);
    if (b->magic != k_usedmagic || b->check != checkof(b))
        OSPanic(__FILE__, __LINE__, "%s: %p is not an allocated block (freed twice or damaged)",
                function, p);
    return b;
}

// Power of two of at least 4, from a signed alignment; 0 when invalid.
uintptr_t alignmentof(int alignment)
{
    uintptr_t a = alignment < 0 ? uintptr_t(-(intptr_t)alignment) : uintptr_t(alignment);
    if (a < k_grain)
        a = k_grain;
    return (a & (a - 1)) ? 0 : a;
}

} // namespace

MEMHeapHandle MEMCreateExpHeapEx(void *start, uint32_t size, uint16_t)
{
    if (!start)
        return nullptr;
    uintptr_t lo = reinterpret_cast<uintptr_t>(start);
    uintptr_t hi = lo + size;
    uintptr_t rec = alignup(lo, k_grain);
    uintptr_t area = alignup(rec + sizeof(MEMiExpHeap), k_grain);
    hi &= ~(k_grain - 1);
    if (hi < area || hi - area < H + k_minpayload)
        return nullptr;
    MEMiExpHeap *heap = reinterpret_cast<MEMiExpHeap *>(rec);
    heap->magic = k_heapmagic;
    heap->start = static_cast<uint8_t *>(start);
    heap->area = reinterpret_cast<uint8_t *>(area);
    heap->end = reinterpret_cast<uint8_t *>(hi);
    heap->usedlist = nullptr;
    heap->freelist = makefree(heap->area, hi - area);
    return heap;
}

void *MEMDestroyExpHeap(MEMHeapHandle heap)
{
    MEMiExpHeap *h = checkheap(heap, "MEMDestroyExpHeap");
    h->magic = 0;
    return h->start;
}

void *MEMAllocFromExpHeapEx(MEMHeapHandle heap, uint32_t size, int alignment)
{
    MEMiExpHeap *h = checkheap(heap, "MEMAllocFromExpHeapEx");
    uintptr_t align = alignmentof(alignment);
    if (size == 0 || align == 0)
        return nullptr;
    uintptr_t want = alignup(size, k_grain);
    for (block_t *f = h->freelist; f; f = f->next) {
        uint8_t *fstart = bytes(f);
        uint8_t *fend = blockend(f);
        uint8_t *p =
            reinterpret_cast<uint8_t *>(alignup(reinterpret_cast<uintptr_t>(fstart) + H, align));
        if (p > fend || uintptr_t(fend - p) < want)
            continue;
        // found: cut [lead][header + payload][tail] out of the free block
        unlink(h->freelist, f);
        uintptr_t lead = uintptr_t(p - H - fstart);
        uint32_t gap = 0;
        if (lead >= H + k_minpayload)
            insertfree(h, makefree(fstart, lead));
        else
            gap = uint32_t(lead);
        uintptr_t tail = uintptr_t(fend - p) - want;
        if (tail >= H + k_minpayload)
            insertfree(h, makefree(p + want, tail));
        else
            want += tail;
        block_t *b = reinterpret_cast<block_t *>(p - H);
        b->gap = gap;
        b->size = want;
        b->prev = nullptr;
        b->next = h->usedlist;
        if (h->usedlist)
            h->usedlist->prev = b;
        h->usedlist = b;
        seal(b, k_usedmagic);
        return p;
    }
    return nullptr;
}

void MEMFreeToExpHeap(MEMHeapHandle heap, void *block)
{
    MEMiExpHeap *h = checkheap(heap, "MEMFreeToExpHeap");
    if (!block)
        return;
    block_t *b = usedblock(h, block, "MEMFreeToExpHeap");
    unlink(h->usedlist, b);
    uint8_t *start = bytes(b) - b->gap;
    uintptr_t extent = uintptr_t(blockend(b) - start);
    b->magic = 0;
    insertfree(h, makefree(start, extent));
}

uint32_t MEMResizeForMBlockExpHeap(MEMHeapHandle heap, void *block, uint32_t size)
{
    MEMiExpHeap *h = checkheap(heap, "MEMResizeForMBlockExpHeap");
    block_t *b = usedblock(h, block, "MEMResizeForMBlockExpHeap");
    if (size == 0)
        return 0;
    uintptr_t want = alignup(size, k_grain);
    // the free block right above, if any
    block_t *above = h->freelist;
    while (above && bytes(above) < blockend(b))
        above = above->next;
    if (above && bytes(above) != blockend(b))
        above = nullptr;
    if (want <= b->size) {
        uintptr_t spare = b->size - want;
        if (above) {
            // the spare bytes join the free block above, whatever their number
            uintptr_t extent = spare + H + above->size;
            unlink(h->freelist, above);
            b->size = want;
            insertfree(h, makefree(blockend(b), extent));
        } else if (spare >= H + k_minpayload) {
            b->size = want;
            insertfree(h, makefree(blockend(b), spare));
        }
        seal(b, k_usedmagic);
        return uint32_t(b->size);
    }
    uintptr_t need = want - b->size;
    if (!above || H + above->size < need)
        return 0;
    uintptr_t rest = H + above->size - need;
    unlink(h->freelist, above);
    if (rest >= H + k_minpayload) {
        b->size = want;
        insertfree(h, makefree(blockend(b), rest));
    } else {
        b->size = want + rest;
    }
    seal(b, k_usedmagic);
    return uint32_t(b->size);
}

uint32_t MEMGetAllocatableSizeForExpHeapEx(MEMHeapHandle heap, int alignment)
{
    MEMiExpHeap *h = checkheap(heap, "MEMGetAllocatableSizeForExpHeapEx");
    uintptr_t align = alignmentof(alignment);
    if (align == 0)
        return 0;
    uintptr_t best = 0;
    for (block_t *f = h->freelist; f; f = f->next) {
        uintptr_t p = alignup(reinterpret_cast<uintptr_t>(f) + H, align);
        uintptr_t e = reinterpret_cast<uintptr_t>(blockend(f));
        if (p < e && e - p > best)
            best = e - p;
    }
    best &= ~(k_grain - 1);
    return best > 0xFFFFFFFFu ? 0xFFFFFFFCu : uint32_t(best);
}

uint32_t MEMGetTotalFreeSizeForExpHeap(MEMHeapHandle heap)
{
    MEMiExpHeap *h = checkheap(heap, "MEMGetTotalFreeSizeForExpHeap");
    uintptr_t total = 0;
    for (block_t *f = h->freelist; f; f = f->next)
        total += f->size;
    return uint32_t(total);
}

uint32_t MEMGetSizeForMBlockExpHeap(const void *block)
{
    if (!block)
        OSPanic(__FILE__, __LINE__, "MEMGetSizeForMBlockExpHeap: null block");
    const block_t *b = reinterpret_cast<const block_t *>(static_cast<const uint8_t *>(block) - H);
    if (b->magic != k_usedmagic)
        OSPanic(__FILE__, __LINE__, "MEMGetSizeForMBlockExpHeap: %p is not an allocated block",
                block);
    return uint32_t(b->size);
}

void sdk_mem_reset()
{
    // heaps live inside the arenas, which the reset gives back whole
}
