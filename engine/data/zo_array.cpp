// Growable array: the block of a (count, cells) pair sized to count | 31 cells.
#include "engine/data/zo_array.h"

#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"

#include <cstring>

// Grows, shrinks and sorts an array of equal-sized cells that consists of nothing but the caller's
// count and block pointer; no state is kept here. The block size is not stored but follows from
// the count, so insertion and deletion compare the capacities of the old and new counts and
// reallocate when they differ. An empty array owns no block, which is why the first insertion
// allocates and deleting all cells frees.
static inline uint8_t *ar_cell(void *cells, int32_t cellsize, int32_t i)
{
    return (uint8_t *)cells + (intptr_t)i * cellsize;
}

// Bytes of the block for a count; -1 when it cannot be addressed with an int.
static int32_t ar_blockbytes(int32_t count, int32_t cellsize)
{
    // The product is taken in 64 bits because 32 could overflow; 33 cells of 8 bytes have a
    // capacity of 63 and need 504 bytes.
    int64_t b = (int64_t)zo_array_capacity(count) * cellsize;
    return b > INT32_MAX ? -1 : (int32_t)b;
}

// Marks the spare cells of a freshly sized block (debug modes only).
static void ar_markspare(void *cells, int32_t count, int32_t cellsize)
{
    // For a count of 33 the capacity is 63, so cells 33 to 62 are filled; a count of 31 has no
    // spare cells and the length is zero.
    if (zo_sys_getdebugmode() != 0 && cells)
        memset(ar_cell(cells, cellsize, count), ZO_LOWMEM_FILLBYTE,
               (size_t)(zo_array_capacity(count) - count) * (size_t)cellsize);
}

// Overwrites the pair without looking at what it held, so the caller must free an old block first.
void zo_array_createdebug(int32_t *count, void **cells, int32_t cellsize, int32_t n,
                          const char *file, int32_t line)
{
    if (!count || !cells)
        return;
    int32_t bytes = cellsize > 0 && n > 0 ? ar_blockbytes(n, cellsize) : -1;
    if (bytes < 0) {
        *count = 0;
        *cells = nullptr;
        return;
    }
    *cells = zo_mem_allocdebug(bytes, file, line);
    *count = n;
    memset(*cells, 0, (size_t)n * (size_t)cellsize);
    ar_markspare(*cells, n, cellsize);
}

// Enlarges a block that holds just count cells to the capacity the insertions count on; for 40
// cells that is 63. Without it an insertion would write into room the block does not have.
void zo_array_aquiredebug(int32_t count, void **cells, int32_t cellsize, const char *file,
                          int32_t line)
{
    if (!cells)
        return;
    if (count <= 0) {
        *cells = nullptr;
        return;
    }
    // A count such as 31 or 63 equals its capacity, so the block already has the right size.
    if (zo_array_capacity(count) == count || cellsize <= 0)
        return;
    int32_t bytes = ar_blockbytes(count, cellsize);
    if (bytes < 0)
        return;
    *cells = zo_mem_reallocdebug(*cells, bytes, file, line);
    ar_markspare(*cells, count, cellsize);
}

void *zo_array_insertblockdebug(int32_t *count, void **cells, int32_t cellsize, int32_t index,
                                int32_t n, const char *file, int32_t line)
{
    if (!count || !cells || cellsize <= 0 || n <= 0 || index < 0 || index > *count)
        return nullptr;
    int32_t old = *count;
    if ((int64_t)old + n > INT32_MAX)
        return nullptr;
    int32_t now = old + n;
    int32_t bytes = ar_blockbytes(now, cellsize);
    if (bytes < 0)
        return nullptr;
    // With no cells there is no block to resize, so the old pointer is ignored and replaced.
    if (old == 0) {
        *cells = zo_mem_allocdebug(bytes, file, line);
        ar_markspare(*cells, now, cellsize);
    } else if (zo_array_capacity(now) != zo_array_capacity(old)) {
        *cells = zo_mem_reallocdebug(*cells, bytes, file, line);
        ar_markspare(*cells, now, cellsize);
    }
    *count = now;
    // The tail moves after the resize, when there is room for it. Inserting 2 cells at index 1 of
    // 5 moves 4 cells from index 1 to 3; an append has no tail.
    if (index + n != now)
        memmove(ar_cell(*cells, cellsize, index + n), ar_cell(*cells, cellsize, index),
                (size_t)(old - index) * (size_t)cellsize);
    memset(ar_cell(*cells, cellsize, index), 0, (size_t)n * (size_t)cellsize);
    return ar_cell(*cells, cellsize, index);
}

void *zo_array_insertcelldebug(int32_t *count, void **cells, int32_t cellsize, int32_t index,
                               const char *file, int32_t line)
{
    return zo_array_insertblockdebug(count, cells, cellsize, index, 1, file, line);
}

void *zo_array_insertarraydebug(int32_t *count, void **cells, int32_t cellsize, int32_t index,
                                int32_t n, const void *source, const char *file, int32_t line)
{
    // The source is read after the insertion, which may have moved the cells or the block, so it
    // must not point into this array.
    if (!source)
        return nullptr;
    void *first = zo_array_insertblockdebug(count, cells, cellsize, index, n, file, line);
    if (first)
        memcpy(first, source, (size_t)n * (size_t)cellsize);
    return first;
}

void zo_array_deleteblockdebug(int32_t *count, void **cells, int32_t cellsize, int32_t index,
                               int32_t n, const char *file, int32_t line)
{
    if (!count || !cells || *count == 0 || index < 0 || n <= 0 || cellsize <= 0 ||
        (int64_t)index + n > *count)
        return;
    int32_t old = *count;
    if (n == old) {
        zo_mem_deallocdebug(*cells, file, line);
        *count = 0;
        *cells = nullptr;
        return;
    }
    // The tail closes the gap before the block shrinks, since a smaller block would cut it off.
    if (index + n != old)
        memmove(ar_cell(*cells, cellsize, index), ar_cell(*cells, cellsize, index + n),
                (size_t)(old - index - n) * (size_t)cellsize);
    int32_t now = old - n;
    *count = now;
    // Going from 32 to 31 cells drops the capacity from 63 to 31. Within one capacity the block
    // stays as it is and the vacated cells keep their old bytes.
    if (zo_array_capacity(now) != zo_array_capacity(old)) {
        *cells = zo_mem_reallocdebug(*cells, ar_blockbytes(now, cellsize), file, line);
        ar_markspare(*cells, now, cellsize);
    }
}

void zo_array_deletecelldebug(int32_t *count, void **cells, int32_t cellsize, int32_t index,
                              const char *file, int32_t line)
{
    zo_array_deleteblockdebug(count, cells, cellsize, index, 1, file, line);
}

void zo_array_deletecellenddebug(int32_t *count, void **cells, int32_t cellsize, const char *file,
                                 int32_t line)
{
    // For an empty array the index becomes -1 and the deletion does nothing.
    if (count)
        zo_array_deleteblockdebug(count, cells, cellsize, *count - 1, 1, file, line);
}

void zo_array_copydebug(int32_t *count, void **cells, int32_t cellsize, int32_t n,
                        const void *source, const char *file, int32_t line)
{
    if (!count || !cells)
        return;
    int32_t bytes = cellsize > 0 && n > 0 && source ? ar_blockbytes(n, cellsize) : -1;
    if (bytes < 0) {
        *count = 0;
        *cells = nullptr;
        return;
    }
    *cells = zo_mem_allocdebug(bytes, file, line);
    *count = n;
    // The source may lie in the array's former block, as that block is still allocated here.
    memcpy(*cells, source, (size_t)n * (size_t)cellsize);
    ar_markspare(*cells, n, cellsize);
}

void zo_array_freedebug(int32_t *count, void **cells, const char *file, int32_t line)
{
    if (!count || !cells)
        return;
    // A count of zero means that no block is owned. Clearing the pair makes a second call
    // harmless.
    if (*count != 0 && *cells)
        zo_mem_deallocdebug(*cells, file, line);
    *count = 0;
    *cells = nullptr;
}

void *zo_array_getcell(int32_t count, void *cells, int32_t cellsize, int32_t index, int32_t offset)
{
    if (!cells || index < 0 || index >= count)
        return nullptr;
    return ar_cell(cells, cellsize, index) + offset;
}

int32_t zo_array_getcellindex(int32_t count, const void *cells, int32_t cellsize,
                              const void *address)
{
    if (!cells || cellsize <= 0 || !address)
        return 0;
    // The division rounds down, so an address 30 bytes into cells of 12 bytes gives index 2.
    uintptr_t i = ((uintptr_t)address - (uintptr_t)cells) / (uintptr_t)cellsize;
    return i < (uintptr_t)(count > 0 ? count : 0) ? (int32_t)i : 0;
}

void zo_array_sort(int32_t count, void *cells, int32_t cellsize, zo_arraycomparator comparator,
                   void *spare, void *user)
{
    if (!cells || !comparator || !spare || cellsize <= 0)
        return;
    size_t size = (size_t)cellsize;
    for (int32_t i = 1; i < count; i++) {
        uint8_t *c = ar_cell(cells, cellsize, i);
        // A cell that already follows its predecessor costs one comparison, so sorted input takes
        // a single pass.
        if (!comparator(ar_cell(cells, cellsize, i - 1), c, user))
            continue;
        int32_t j = i - 2;
        // Stops at the last cell that may stay before c. For keys 2 5 7 3, the 3 passes 7 and 5
        // and stops with j at 0, so two cells shift up and 3 lands at index 1.
        while (j >= 0 && comparator(ar_cell(cells, cellsize, j), c, user))
            j--;
        // Saved only after the search, because the comparator reads c in place and the shift
        // overwrites it.
        memcpy(spare, c, size);
        memmove(ar_cell(cells, cellsize, j + 2), ar_cell(cells, cellsize, j + 1),
                (size_t)(i - j - 1) * size);
        memcpy(ar_cell(cells, cellsize, j + 1), spare, size);
    }
}

void zo_array_bubblesort(int32_t count, void *cells, int32_t cellsize,
                         zo_arraycomparator comparator, void *spare, void *user)
{
    if (!cells || !comparator || !spare || cellsize <= 0)
        return;
    size_t size = (size_t)cellsize;
    // After pass i, cell i holds the one that comes first among those left: 3 1 2 becomes 1 3 2,
    // then 1 2 3.
    for (int32_t i = 0; i < count - 1; i++) {
        uint8_t *a = ar_cell(cells, cellsize, i);
        for (int32_t j = i + 1; j < count; j++) {
            uint8_t *b = ar_cell(cells, cellsize, j);
            if (comparator(a, b, user)) {
                memcpy(spare, a, size);
                memcpy(a, b, size);
                memcpy(b, spare, size);
            }
        }
    }
}
