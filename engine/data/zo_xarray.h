// General container of fixed-size cells: an array (cells back to back, indexed in
// constant time) or a free list (pooled cells that never move, each with its own
// reference count). Cells are always handled by the address of their data.
#pragma once

#include <cstdint>

#include "engine/data/zo_list.h"

typedef void (*zo_xarraycallback)(void *wrapper);
// Non-zero when cell a must come after cell b.
typedef int32_t (*zo_xarraycomparator)(void *a, void *b, void *user);

enum { ZO_XARRAY_ARRAY = 0, ZO_XARRAY_FREELIST = 2 };

struct zo_txarray {
    void *wrapper;
    zo_xarraycallback callback; // run with the wrapper when the container is freed
    int32_t kind;
    int32_t nbcell;   // free list: live cells
    void *cells;      // array: the cells, back to back
    int32_t cellsize; // free list: rounded up to a multiple of 4
    int32_t ref;      // 0 for the owner; +1 per live free-list cell and per incref
    int32_t cellsperblock;
    int32_t reserved;      // array: cells its block is known to hold, 0 for zo_array_capacity
    zo_tlist *emptyblocks; // free list: blocks without a live cell
    zo_tlist *usedblocks;  // free list: blocks with at least one live cell
    zo_tlist *freecells;   // free list: cells ready for reuse, last released first
    zo_tlist *livecells;   // free list: live cells in index order
    zo_tlist *livetail;    // free list: the last live cell, so appends need no walk
    int32_t sidesize;      // free list: side record size (a multiple of 16), 0 for none
};

// Creation; null for a cell size of 0 or below.
zo_txarray *zo_xarray_newarraydebug(int32_t cellsize, const char *file, int32_t line);
zo_txarray *zo_xarray_newfreelistdebug(int32_t cellsize, const char *file, int32_t line);
zo_txarray *zo_xarray_newdynamicfreelistdebug(int32_t cellsize, const char *file, int32_t line);
// A free list whose every cell also owns a side record of sidesize bytes (rounded up to a
// multiple of 16), stored apart from the cells: zero-filled when the cell is taken,
// released with it, copied and moved by sorts with its data; null for a size of 0 or below.
zo_txarray *zo_xarray_newfreelistsidedebug(int32_t cellsize, int32_t sidesize, const char *file,
                                           int32_t line);
zo_txarray *zo_xarray_setparentclass(zo_txarray *x, void *wrapper, zo_xarraycallback callback);
void *zo_xarray_getparentclass(zo_txarray *x);
zo_txarray *zo_xarray_copydebug(zo_txarray *x, const char *file, int32_t line);
// Drops the owner's reference: empties the container, purges it and frees it once
// its reference count falls below zero.
void zo_xarray_freedebug(zo_txarray *x, const char *file, int32_t line);
int32_t zo_xarray_incref(zo_txarray *x);
int32_t zo_xarray_getref(zo_txarray *x);

// Queries and cell access.
int32_t zo_xarray_getnbcell(zo_txarray *x);
int32_t zo_xarray_gettype(zo_txarray *x);
int32_t zo_xarray_getsize(zo_txarray *x);
int32_t zo_xarray_getsidesize(zo_txarray *x);
// The side record of a cell; null without side records (arrays never have them).
void *zo_xarray_getcellside(zo_txarray *x, void *cell);
// The same from a live cell alone, which must be a free-list cell.
void *zo_xarray_getfreelistcellside(void *cell);
void *zo_xarray_getptrcell(zo_txarray *x);
void *zo_xarray_getcell(zo_txarray *x, int32_t index, int32_t offset);
void *zo_xarray_getcellfirst(zo_txarray *x, int32_t offset);
void *zo_xarray_getcellend(zo_txarray *x, int32_t offset);
void *zo_xarray_getnextcell(zo_txarray *x, void *cell);
// What zo_xarray_getnextcell answers for a live cell of a free list, without the call,
// for per-frame walks: a free-list cell's data starts right after its list node.
inline void *zo_xarray_getnextfreelistcell(void *cell)
{
    const zo_tlist *next = ((const zo_tlist *)cell - 1)->next;
    return next ? (void *)(next + 1) : nullptr;
}
void *zo_xarray_getlastcell(zo_txarray *x, void *cell);
int32_t zo_xarray_getcellindex(zo_txarray *x, void *cell);
int32_t zo_xarray_getcellint(zo_txarray *x, int32_t index, int32_t offset);
void *zo_xarray_getcellvoid(zo_txarray *x, int32_t index, int32_t offset);
void zo_xarray_setcellint(zo_txarray *x, int32_t index, int32_t offset, int32_t value);
void zo_xarray_setcellvoid(zo_txarray *x, int32_t index, int32_t offset, void *value);
// Free list: one more reference on the cell (and the container); answers the
// cell's new count. Arrays answer 0.
int32_t zo_xarray_currentcellincref(zo_txarray *x, void *cell);
int32_t zo_xarray_currentcellgetref(zo_txarray *x, void *cell);

// Insertion: new cells are zero-filled; the answer is the new cell or null.
void *zo_xarray_insertcelldebug(zo_txarray *x, int32_t index, const char *file, int32_t line);
void *zo_xarray_insertcellfirstdebug(zo_txarray *x, const char *file, int32_t line);
void *zo_xarray_insertcellenddebug(zo_txarray *x, const char *file, int32_t line);
void *zo_xarray_insertblockdebug(zo_txarray *x, int32_t index, int32_t n, const char *file,
                                 int32_t line);
void *zo_xarray_insertlastcurrentcelldebug(zo_txarray *x, void *cell, const char *file,
                                           int32_t line);
void *zo_xarray_insertnextcurrentcelldebug(zo_txarray *x, void *cell, const char *file,
                                           int32_t line);
void *zo_xarray_insertxarraydebug(zo_txarray *destination, int32_t index, zo_txarray *source,
                                  const char *file, int32_t line);

// Arrays only: makes the block hold at least cells cells, so that appends up to that
// count keep it in place (1 when it grew; an empty array or a free list is left as it
// is), and gives back the room held beyond the array's own size.
int32_t zo_xarray_reservedebug(zo_txarray *x, int32_t cells, const char *file, int32_t line);
void zo_xarray_fitdebug(zo_txarray *x, const char *file, int32_t line);

// Deletion (free list: drops one reference from each cell handled).
void zo_xarray_deletecelldebug(zo_txarray *x, int32_t index, const char *file, int32_t line);
void zo_xarray_deletecellfirstdebug(zo_txarray *x, const char *file, int32_t line);
void zo_xarray_deletecellenddebug(zo_txarray *x, const char *file, int32_t line);
void zo_xarray_deleteblockdebug(zo_txarray *x, int32_t index, int32_t n, const char *file,
                                int32_t line);
void zo_xarray_deletecurrentcelldebug(zo_txarray *x, void *cell, const char *file, int32_t line);
void zo_xarray_deletealldebug(zo_txarray *x, const char *file, int32_t line);
void zo_xarray_purgedebug(zo_txarray *x, const char *file, int32_t line);

// Sorting moves cell data; the spare cell holds one cell's data.
void zo_xarray_sort(zo_txarray *x, zo_xarraycomparator comparator, void *spare, void *user);
void zo_xarray_bubblesort(zo_txarray *x, zo_xarraycomparator comparator, void *spare, void *user);
void zo_xarray_ginstall(struct zo_tvub *script); // script registration
