// Expanded heaps of the console stand-in: a heap over a memory range that gives
// aligned blocks, frees and resizes them in place, and tells its free space.
#pragma once

#include <cstdint>

struct MEMiExpHeap;
typedef MEMiExpHeap *MEMHeapHandle;

// Creates a heap over [start, start + size); its own record lives at the start of
// the range. Null when the range cannot hold the record and one block.
MEMHeapHandle MEMCreateExpHeapEx(void *start, uint32_t size, uint16_t options);
// Forgets the heap; answers the start of its range.
void *MEMDestroyExpHeap(MEMHeapHandle heap);

// A block of at least size bytes whose address is a multiple of |alignment| (a
// power of two; blocks are at least 16-byte aligned whatever is asked); null when
// the heap has no such space or size is 0.
void *MEMAllocFromExpHeapEx(MEMHeapHandle heap, uint32_t size, int alignment);
inline void *MEMAllocFromExpHeap(MEMHeapHandle heap, uint32_t size)
{
    return MEMAllocFromExpHeapEx(heap, size, 4);
}
// Frees a block of this heap; null is ignored; anything else is a fatal error.
void MEMFreeToExpHeap(MEMHeapHandle heap, void *block);
// Grows or shrinks a block without moving it: the block's new size, or 0 when
// it cannot grow that far in place.
uint32_t MEMResizeForMBlockExpHeap(MEMHeapHandle heap, void *block, uint32_t size);
// The largest block that one allocation with this alignment can get now.
uint32_t MEMGetAllocatableSizeForExpHeapEx(MEMHeapHandle heap, int alignment);
inline uint32_t MEMGetAllocatableSizeForExpHeap(MEMHeapHandle heap)
{
    return MEMGetAllocatableSizeForExpHeapEx(heap, 4);
}
uint32_t MEMGetTotalFreeSizeForExpHeap(MEMHeapHandle heap);
// The usable size of a block (at least what was asked).
uint32_t MEMGetSizeForMBlockExpHeap(const void *block);
