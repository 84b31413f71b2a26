// General container: arrays over the growable array, free lists of pooled cells with
// per-cell reference counts, kept in intrusive lists.
#include "engine/data/zo_xarray.h"

#include "engine/data/zo_array.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"

#include <cstddef>
#include <cstring>

static const char xa_ownfile[] = "zo_xarray";

struct xa_block {
    zo_tlist node; // in the empty-block or blocks-in-use list; pointer = the block
    int32_t live;
    int32_t sidesize; // the container's side record size, 0 without side records
    uint8_t *storage; // the allocation holding the cells
    uint8_t *first;   // cell 0; cells per block cells follow, each a prefix and the data
    uint8_t *side;    // side record of cell i at side + i x sidesize, or null
};

// Prefix of a free-list cell, right before its data; not padded: it ends with the cell's
// list node, whose next link is then the 8 bytes before the data.
struct xa_cell {
    xa_block *block;
    int32_t ref;
    int32_t slot;  // index of the cell in its block
    zo_tlist node; // in the free-cell or live-cell list; pointer = the cell
};

static const int32_t xa_prefix = (int32_t)sizeof(xa_cell);
// Cell 0 starts xa_phase bytes past a 64-byte boundary of its block's storage, so that its
// data starts 16 bytes into a cache line: a walk reads the next link and the first 48
// bytes of the data from one line, and every cell's data keeps 16-byte alignment (the
// strides are multiples of 16).
static const int32_t xa_phase = 64 + 16 - xa_prefix;
static const int32_t xa_slack = 63 + xa_phase; // storage beyond the cells themselves
// zo_xarray_getnextfreelistcell (in the header) relies on this.
static_assert(offsetof(xa_cell, node) + sizeof(zo_tlist) == sizeof(xa_cell), "link ends prefix");
static_assert((xa_phase + xa_prefix) % 16 == 0, "cell data on a 16-byte boundary");
static_assert(xa_phase >= 0 && xa_phase % alignof(xa_cell) == 0, "prefix alignment");

// Distance between neighbouring cells of a block, a multiple of 16.
static inline int64_t xa_stridefor(int64_t cellsize)
{
    return (xa_prefix + cellsize + 15) & ~(int64_t)15;
}

static inline int32_t xa_stride(const zo_txarray *x)
{
    return (int32_t)xa_stridefor(x->cellsize);
}

// Cell i of a block.
static inline xa_cell *xa_blockcell(const xa_block *b, int32_t i, int32_t stride)
{
    return (xa_cell *)(b->first + (intptr_t)i * stride);
}

static inline xa_cell *xa_cellof(void *data)
{
    return (xa_cell *)((uint8_t *)data - xa_prefix);
}

static inline void *xa_data(xa_cell *c)
{
    return (uint8_t *)c + xa_prefix;
}

static inline void *xa_nodedata(zo_tlist *node)
{
    // a cell's node lies inside the cell, so the cell follows from the node's address
    return node ? xa_data((xa_cell *)((uint8_t *)node - offsetof(xa_cell, node))) : nullptr;
}

static inline bool xa_isarray(const zo_txarray *x)
{
    return x->kind == ZO_XARRAY_ARRAY;
}

// The side record of a free-list cell, or null when its container has none.
static inline uint8_t *xa_side(const xa_cell *c)
{
    const xa_block *b = c->block;
    return b->side ? b->side + (intptr_t)c->slot * b->sidesize : nullptr;
}

// Index of an array cell from its address, or -1 when it is not one of the cells.
static int32_t xa_arrayindex(const zo_txarray *x, const void *cell)
{
    if (!cell || !x->cells)
        return -1;
    uintptr_t i = ((uintptr_t)cell - (uintptr_t)x->cells) / (uintptr_t)x->cellsize;
    return i < (uintptr_t)x->nbcell ? (int32_t)i : -1;
}

/* ---------------------------------------------------------------- array blocks */

// An array's block holds at least zo_array_capacity(nbcell) cells, the growable
// array's rule, which every operation of the growable array keeps. Insertions here
// reserve ahead: a full block grows to half as many cells again as the new count, so
// appends move the cells a logarithmic number of times, not once per 32 cells.
static int32_t xa_room(const zo_txarray *x)
{
    int32_t rule = x->nbcell > 0 ? zo_array_capacity(x->nbcell) : 0;
    return x->reserved > rule ? x->reserved : rule;
}

// After an operation of the growable array, which may resize the block to its rule.
static void xa_forgetroom(zo_txarray *x)
{
    x->reserved = 0;
}

// Opens n zero-filled cells at index of an array (index and n already checked).
static void *xa_arrayinsert(zo_txarray *x, int32_t index, int32_t n, const char *file, int32_t line)
{
    int32_t old = x->nbcell;
    if ((int64_t)old + n > INT32_MAX)
        return nullptr;
    int32_t now = old + n;
    if (old == 0 || now > xa_room(x)) {
        int64_t ahead = (int64_t)now + now / 2;
        int32_t cells = zo_array_capacity(ahead > INT32_MAX ? now : (int32_t)ahead);
        if ((int64_t)cells * x->cellsize > INT32_MAX)
            cells = zo_array_capacity(now);
        if ((int64_t)cells * x->cellsize > INT32_MAX)
            return nullptr;
        int32_t bytes = cells * x->cellsize;
        void *block = old == 0 ? zo_mem_allocdebug(bytes, file, line)
                               : zo_mem_reallocdebug(x->cells, bytes, file, line);
        if (!block)
            return nullptr;
        x->cells = block;
        x->reserved = cells;
        if (zo_sys_getdebugmode() != 0) // spare cells marked as the growable array does
            memset((uint8_t *)block + (intptr_t)now * x->cellsize, ZO_LOWMEM_FILLBYTE,
                   (size_t)(cells - now) * (size_t)x->cellsize);
    }
    x->nbcell = now;
    uint8_t *at = (uint8_t *)x->cells + (intptr_t)index * x->cellsize;
    if (index < old)
        memmove(at + (intptr_t)n * x->cellsize, at, (size_t)(old - index) * (size_t)x->cellsize);
    memset(at, 0, (size_t)n * (size_t)x->cellsize);
    return at;
}

// Resizes an array's block to hold cells cells (never fewer than the array's own
// size), spare cells marked as a growth marks them; false when it cannot be had.
static bool xa_arrayresize(zo_txarray *x, int32_t cells, const char *file, int32_t line)
{
    if ((int64_t)cells * x->cellsize > INT32_MAX)
        return false;
    void *block = zo_mem_reallocdebug(x->cells, cells * x->cellsize, file, line);
    if (!block)
        return false;
    x->cells = block;
    x->reserved = cells;
    if (zo_sys_getdebugmode() != 0)
        memset((uint8_t *)block + (intptr_t)x->nbcell * x->cellsize, ZO_LOWMEM_FILLBYTE,
               (size_t)(cells - x->nbcell) * (size_t)x->cellsize);
    return true;
}

/* ---------------------------------------------------------------- creation */

static zo_txarray *xa_new(int32_t kind, int32_t cellsize, int32_t perblock, const char *file,
                          int32_t line)
{
    if (cellsize <= 0)
        return nullptr;
    if (kind == ZO_XARRAY_FREELIST) {
        if (cellsize > INT32_MAX - 3)
            return nullptr;
        cellsize = (cellsize + 3) & ~3;
        if (perblock == 0)
            perblock = cellsize <= 2048 ? 65536 / cellsize : 32;
        if ((int64_t)perblock * xa_stridefor(cellsize) + xa_slack > INT32_MAX)
            return nullptr;
    }
    zo_txarray *x = (zo_txarray *)zo_mem_clearallocdebug((int32_t)sizeof(zo_txarray), file, line);
    x->kind = kind;
    x->cellsize = cellsize;
    x->cellsperblock = kind == ZO_XARRAY_FREELIST ? perblock : 0;
    return x;
}

zo_txarray *zo_xarray_newarraydebug(int32_t cellsize, const char *file, int32_t line)
{
    return xa_new(ZO_XARRAY_ARRAY, cellsize, 0, file, line);
}

zo_txarray *zo_xarray_newfreelistdebug(int32_t cellsize, const char *file, int32_t line)
{
    return xa_new(ZO_XARRAY_FREELIST, cellsize, 0, file, line);
}

zo_txarray *zo_xarray_newdynamicfreelistdebug(int32_t cellsize, const char *file, int32_t line)
{
    return xa_new(ZO_XARRAY_FREELIST, cellsize, 16, file, line);
}

zo_txarray *zo_xarray_newfreelistsidedebug(int32_t cellsize, int32_t sidesize, const char *file,
                                           int32_t line)
{
    if (sidesize <= 0 || sidesize > INT32_MAX - 15)
        return nullptr;
    const int32_t rounded = (sidesize + 15) & ~15;
    zo_txarray *x = xa_new(ZO_XARRAY_FREELIST, cellsize, 0, file, line);
    if (x && (int64_t)x->cellsperblock * rounded > INT32_MAX) {
        zo_mem_deallocdebug(x, file, line);
        return nullptr;
    }
    if (x)
        x->sidesize = rounded;
    return x;
}

zo_txarray *zo_xarray_setparentclass(zo_txarray *x, void *wrapper, zo_xarraycallback callback)
{
    if (x) {
        x->wrapper = wrapper;
        x->callback = callback;
    }
    return x;
}

void *zo_xarray_getparentclass(zo_txarray *x)
{
    return x ? x->wrapper : nullptr;
}

int32_t zo_xarray_incref(zo_txarray *x)
{
    return x ? ++x->ref : 0;
}

int32_t zo_xarray_getref(zo_txarray *x)
{
    return x ? x->ref : 0;
}

/* ---------------------------------------------------------------- free-list cells */

static void xa_livelink(zo_txarray *x, xa_cell *c, xa_cell *anchor, bool after)
{
    if (!x->livecells) {
        zo_list_add(&x->livecells, &c->node);
        x->livetail = &c->node;
    } else if (after) {
        zo_list_addnext(&anchor->node, &c->node);
        if (x->livetail == &anchor->node)
            x->livetail = &c->node;
    } else {
        zo_list_addlast(&x->livecells, &anchor->node, &c->node);
    }
}

// Takes a cell and links it before or after anchor (anchor may be null only when the
// container is empty); null when a new block cannot be had.
static void *xa_take(zo_txarray *x, xa_cell *anchor, bool after, const char *file, int32_t line)
{
    if (!x->freecells) {
        int32_t stride = xa_stride(x);
        xa_block *b = (xa_block *)zo_mem_clearallocdebug((int32_t)sizeof(xa_block), file, line);
        if (!b)
            return nullptr;
        b->storage = (uint8_t *)zo_mem_allocdebug(x->cellsperblock * stride + xa_slack, file, line);
        if (!b->storage) {
            zo_mem_deallocdebug(b, file, line);
            return nullptr;
        }
        if (x->sidesize > 0) {
            // side records apart from the cells, so that a walk over the cells never
            // streams them
            b->side = (uint8_t *)zo_mem_allocdebug(x->cellsperblock * x->sidesize, file, line);
            if (!b->side) {
                zo_mem_deallocdebug(b->storage, file, line);
                zo_mem_deallocdebug(b, file, line);
                return nullptr;
            }
            b->sidesize = x->sidesize;
        }
        b->first = (uint8_t *)(((uintptr_t)b->storage + 63) & ~(uintptr_t)63) + xa_phase;
        b->node.pointer = b;
        zo_list_add(&x->emptyblocks, &b->node);
        for (int32_t i = 0; i < x->cellsperblock; i++) {
            xa_cell *c = xa_blockcell(b, i, stride);
            c->block = b;
            c->slot = i;
            c->node.pointer = c;
            zo_list_add(&x->freecells, &c->node);
        }
    }
    xa_cell *c = (xa_cell *)x->freecells->pointer;
    c->ref = 0;
    x->ref++;
    x->nbcell++;
    if (++c->block->live == 1) {
        zo_list_delete(&x->emptyblocks, &c->block->node);
        zo_list_add(&x->usedblocks, &c->block->node);
    }
    zo_list_delete(&x->freecells, &c->node);
    xa_livelink(x, c, anchor, after);
    memset(xa_data(c), 0, (size_t)x->cellsize);
    if (uint8_t *side = xa_side(c))
        memset(side, 0, (size_t)x->sidesize);
    return xa_data(c);
}

// Drops one reference; a cell whose count falls below zero goes back to the free cells.
static void xa_release(zo_txarray *x, xa_cell *c)
{
    c->ref--;
    x->ref--;
    if (c->ref >= 0)
        return;
    if (zo_sys_getdebugmode() != 0) {
        memset(xa_data(c), ZO_LOWMEM_FILLBYTE, (size_t)x->cellsize);
        if (uint8_t *side = xa_side(c))
            memset(side, ZO_LOWMEM_FILLBYTE, (size_t)x->sidesize);
    }
    x->nbcell--;
    if (--c->block->live == 0) {
        zo_list_delete(&x->usedblocks, &c->block->node);
        zo_list_add(&x->emptyblocks, &c->block->node);
    }
    if (x->livetail == &c->node)
        x->livetail = c->node.last;
    zo_list_delete(&x->livecells, &c->node);
    zo_list_add(&x->freecells, &c->node);
}

/* ---------------------------------------------------------------- queries */

int32_t zo_xarray_getnbcell(zo_txarray *x)
{
    return x ? x->nbcell : 0;
}

int32_t zo_xarray_gettype(zo_txarray *x)
{
    return x ? x->kind : 0;
}

int32_t zo_xarray_getsize(zo_txarray *x)
{
    return x ? x->cellsize : 0;
}

int32_t zo_xarray_getsidesize(zo_txarray *x)
{
    return x ? x->sidesize : 0;
}

void *zo_xarray_getcellside(zo_txarray *x, void *cell)
{
    if (!x || !cell || xa_isarray(x) || x->sidesize == 0)
        return nullptr;
    return xa_side(xa_cellof(cell));
}

void *zo_xarray_getfreelistcellside(void *cell)
{
    return cell ? xa_side(xa_cellof(cell)) : nullptr;
}

void *zo_xarray_getptrcell(zo_txarray *x)
{
    if (!x)
        return nullptr;
    return xa_isarray(x) ? x->cells : xa_nodedata(x->livecells);
}

void *zo_xarray_getcell(zo_txarray *x, int32_t index, int32_t offset)
{
    if (!x || index < 0 || index >= x->nbcell)
        return nullptr;
    if (xa_isarray(x))
        return zo_array_getcell(x->nbcell, x->cells, x->cellsize, index, offset);
    zo_tlist *n = x->livecells;
    while (n && index-- > 0)
        n = n->next;
    return n ? (uint8_t *)xa_nodedata(n) + offset : nullptr;
}

void *zo_xarray_getcellfirst(zo_txarray *x, int32_t offset)
{
    return zo_xarray_getcell(x, 0, offset);
}

void *zo_xarray_getcellend(zo_txarray *x, int32_t offset)
{
    if (!x || x->nbcell == 0)
        return nullptr;
    if (xa_isarray(x))
        return zo_xarray_getcell(x, x->nbcell - 1, offset);
    return (uint8_t *)xa_nodedata(x->livetail) + offset;
}

void *zo_xarray_getnextcell(zo_txarray *x, void *cell)
{
    if (!x || !cell)
        return nullptr;
    if (xa_isarray(x)) {
        int32_t i = xa_arrayindex(x, cell);
        return i >= 0 && i + 1 < x->nbcell ? (uint8_t *)x->cells + (intptr_t)(i + 1) * x->cellsize
                                           : nullptr;
    }
    return xa_nodedata(xa_cellof(cell)->node.next);
}

void *zo_xarray_getlastcell(zo_txarray *x, void *cell)
{
    if (!x || !cell)
        return nullptr;
    if (xa_isarray(x)) {
        int32_t i = xa_arrayindex(x, cell);
        return i > 0 ? (uint8_t *)x->cells + (intptr_t)(i - 1) * x->cellsize : nullptr;
    }
    return xa_nodedata(xa_cellof(cell)->node.last);
}

int32_t zo_xarray_getcellindex(zo_txarray *x, void *cell)
{
    if (!x || !cell)
        return 0;
    if (xa_isarray(x))
        return zo_array_getcellindex(x->nbcell, x->cells, x->cellsize, cell);
    int32_t i = 0;
    for (zo_tlist *n = x->livecells; n; n = n->next, i++)
        if (xa_nodedata(n) == cell)
            return i;
    return 0;
}

int32_t zo_xarray_getcellint(zo_txarray *x, int32_t index, int32_t offset)
{
    uint8_t *p = (uint8_t *)zo_xarray_getcell(x, index, offset);
    int32_t v = 0;
    if (p)
        memcpy(&v, p, sizeof v);
    return v;
}

void *zo_xarray_getcellvoid(zo_txarray *x, int32_t index, int32_t offset)
{
    uint8_t *p = (uint8_t *)zo_xarray_getcell(x, index, offset);
    void *v = nullptr;
    if (p)
        memcpy(&v, p, sizeof v);
    return v;
}

void zo_xarray_setcellint(zo_txarray *x, int32_t index, int32_t offset, int32_t value)
{
    uint8_t *p = (uint8_t *)zo_xarray_getcell(x, index, offset);
    if (p)
        memcpy(p, &value, sizeof value);
}

void zo_xarray_setcellvoid(zo_txarray *x, int32_t index, int32_t offset, void *value)
{
    uint8_t *p = (uint8_t *)zo_xarray_getcell(x, index, offset);
    if (p)
        memcpy(p, &value, sizeof value);
}

int32_t zo_xarray_currentcellincref(zo_txarray *x, void *cell)
{
    if (!x || !cell || xa_isarray(x))
        return 0;
    x->ref++;
    return ++xa_cellof(cell)->ref;
}

int32_t zo_xarray_currentcellgetref(zo_txarray *x, void *cell)
{
    if (!x || !cell || xa_isarray(x))
        return 0;
    return xa_cellof(cell)->ref;
}

/* ---------------------------------------------------------------- insertion */

void *zo_xarray_insertblockdebug(zo_txarray *x, int32_t index, int32_t n, const char *file,
                                 int32_t line)
{
    if (!x || n <= 0 || index < 0 || index > x->nbcell)
        return nullptr;
    if (xa_isarray(x))
        return xa_arrayinsert(x, index, n, file, line);
    void *answer = nullptr;
    if (index < x->nbcell) {
        // each new cell goes in front of the previous one, ending at index..index+n-1
        xa_cell *anchor = xa_cellof(zo_xarray_getcell(x, index, 0));
        for (int32_t k = 0; k < n; k++) {
            void *c = xa_take(x, anchor, false, file, line);
            if (!c)
                break;
            anchor = xa_cellof(c);
            answer = c;
        }
    } else {
        xa_cell *anchor = x->livetail ? (xa_cell *)x->livetail->pointer : nullptr;
        for (int32_t k = 0; k < n; k++) {
            void *c = xa_take(x, anchor, true, file, line);
            if (!c)
                break;
            anchor = xa_cellof(c);
            if (!answer)
                answer = c;
        }
    }
    return answer;
}

void *zo_xarray_insertcelldebug(zo_txarray *x, int32_t index, const char *file, int32_t line)
{
    return zo_xarray_insertblockdebug(x, index, 1, file, line);
}

void *zo_xarray_insertcellfirstdebug(zo_txarray *x, const char *file, int32_t line)
{
    return zo_xarray_insertblockdebug(x, 0, 1, file, line);
}

void *zo_xarray_insertcellenddebug(zo_txarray *x, const char *file, int32_t line)
{
    return x ? zo_xarray_insertblockdebug(x, x->nbcell, 1, file, line) : nullptr;
}

static void *xa_insertcurrent(zo_txarray *x, void *cell, bool after, const char *file, int32_t line)
{
    if (!x)
        return nullptr;
    if (!cell)
        return x->nbcell == 0 ? zo_xarray_insertblockdebug(x, 0, 1, file, line) : nullptr;
    if (xa_isarray(x)) {
        int32_t i = xa_arrayindex(x, cell);
        if (i < 0)
            return nullptr;
        return xa_arrayinsert(x, after ? i + 1 : i, 1, file, line);
    }
    if (x->nbcell == 0)
        return nullptr;
    return xa_take(x, xa_cellof(cell), after, file, line);
}

void *zo_xarray_insertlastcurrentcelldebug(zo_txarray *x, void *cell, const char *file,
                                           int32_t line)
{
    return xa_insertcurrent(x, cell, false, file, line);
}

void *zo_xarray_insertnextcurrentcelldebug(zo_txarray *x, void *cell, const char *file,
                                           int32_t line)
{
    return xa_insertcurrent(x, cell, true, file, line);
}

void *zo_xarray_insertxarraydebug(zo_txarray *destination, int32_t index, zo_txarray *source,
                                  const char *file, int32_t line)
{
    if (!destination || !source || index < 0 || index > destination->nbcell)
        return nullptr;
    int32_t n = source->nbcell;
    bool arrays = xa_isarray(destination) && xa_isarray(source);
    if (arrays && destination->cellsize == source->cellsize) {
        if (n <= 0)
            return nullptr;
        void *first = xa_arrayinsert(destination, index, n, file, line);
        if (first)
            memmove(first, source->cells, (size_t)n * (size_t)source->cellsize);
        return first;
    }
    void *first = zo_xarray_insertblockdebug(destination, index, n, file, line);
    if (!first)
        return nullptr;
    // Each cell copies what both cells hold, so a source of smaller cells is never
    // read past the end of a cell.
    int32_t size =
        destination->cellsize < source->cellsize ? destination->cellsize : source->cellsize;
    int32_t side =
        destination->sidesize < source->sidesize ? destination->sidesize : source->sidesize;
    void *d = zo_xarray_getcell(destination, index, 0);
    void *s = zo_xarray_getcellfirst(source, 0);
    for (int32_t k = 0; k < n && d && s; k++) {
        memcpy(d, s, (size_t)size);
        if (side > 0)
            memcpy(zo_xarray_getcellside(destination, d), zo_xarray_getcellside(source, s),
                   (size_t)side);
        d = zo_xarray_getnextcell(destination, d);
        s = zo_xarray_getnextcell(source, s);
    }
    return arrays ? first : nullptr;
}

/* ---------------------------------------------------------------- deletion */

void zo_xarray_deleteblockdebug(zo_txarray *x, int32_t index, int32_t n, const char *file,
                                int32_t line)
{
    if (!x)
        return;
    if (xa_isarray(x)) {
        zo_array_deleteblockdebug(&x->nbcell, &x->cells, x->cellsize, index, n, file, line);
        xa_forgetroom(x);
        return;
    }
    void *c = zo_xarray_getcell(x, index, 0);
    for (int32_t k = 0; k < n && c; k++) {
        void *next = zo_xarray_getnextcell(x, c);
        xa_release(x, xa_cellof(c));
        c = next;
    }
}

void zo_xarray_deletecelldebug(zo_txarray *x, int32_t index, const char *file, int32_t line)
{
    if (x && index >= 0 && index < x->nbcell)
        zo_xarray_deleteblockdebug(x, index, 1, file, line);
}

void zo_xarray_deletecellfirstdebug(zo_txarray *x, const char *file, int32_t line)
{
    zo_xarray_deletecelldebug(x, 0, file, line);
}

void zo_xarray_deletecellenddebug(zo_txarray *x, const char *file, int32_t line)
{
    if (!x || x->nbcell == 0)
        return;
    if (xa_isarray(x)) {
        zo_array_deletecellenddebug(&x->nbcell, &x->cells, x->cellsize, file, line);
        xa_forgetroom(x);
    } else
        xa_release(x, (xa_cell *)x->livetail->pointer);
}

void zo_xarray_deletecurrentcelldebug(zo_txarray *x, void *cell, const char *file, int32_t line)
{
    if (!x || !cell)
        return;
    if (xa_isarray(x)) {
        int32_t i = xa_arrayindex(x, cell);
        if (i >= 0)
            zo_array_deletecelldebug(&x->nbcell, &x->cells, x->cellsize, i, file, line);
        xa_forgetroom(x);
        return;
    }
    if (x->nbcell > 0)
        xa_release(x, xa_cellof(cell));
}

int32_t zo_xarray_reservedebug(zo_txarray *x, int32_t cells, const char *file, int32_t line)
{
    if (!x || !xa_isarray(x) || x->nbcell == 0 || cells <= xa_room(x))
        return 0;
    return xa_arrayresize(x, zo_array_capacity(cells), file, line) ? 1 : 0;
}

void zo_xarray_fitdebug(zo_txarray *x, const char *file, int32_t line)
{
    if (!x || !xa_isarray(x) || x->nbcell == 0)
        return;
    int32_t rule = zo_array_capacity(x->nbcell);
    if (x->reserved > rule && xa_arrayresize(x, rule, file, line))
        xa_forgetroom(x);
}

void zo_xarray_deletealldebug(zo_txarray *x, const char *file, int32_t line)
{
    if (!x)
        return;
    if (xa_isarray(x)) {
        zo_array_freedebug(&x->nbcell, &x->cells, file, line);
        xa_forgetroom(x);
        return;
    }
    zo_tlist *n = x->livecells;
    while (n) {
        zo_tlist *next = n->next;
        xa_release(x, (xa_cell *)n->pointer);
        n = next;
    }
}

void zo_xarray_purgedebug(zo_txarray *x, const char *file, int32_t line)
{
    if (!x || xa_isarray(x))
        return;
    int32_t stride = xa_stride(x);
    while (x->emptyblocks) {
        xa_block *b = (xa_block *)x->emptyblocks->pointer;
        zo_list_delete(&x->emptyblocks, &b->node);
        for (int32_t i = 0; i < x->cellsperblock; i++)
            zo_list_delete(&x->freecells, &xa_blockcell(b, i, stride)->node);
        zo_mem_deallocdebug(b->storage, file, line);
        if (b->side)
            zo_mem_deallocdebug(b->side, file, line);
        zo_mem_deallocdebug(b, file, line);
    }
}

/* ---------------------------------------------------------------- copy and free */

zo_txarray *zo_xarray_copydebug(zo_txarray *x, const char *file, int32_t line)
{
    if (!x)
        return nullptr;
    if (xa_isarray(x)) {
        zo_txarray *c = xa_new(ZO_XARRAY_ARRAY, x->cellsize, 0, xa_ownfile, __LINE__);
        zo_array_copydebug(&c->nbcell, &c->cells, c->cellsize, x->nbcell, x->cells, file, line);
        return c;
    }
    zo_txarray *c = x->sidesize > 0
                        ? zo_xarray_newfreelistsidedebug(x->cellsize, x->sidesize, file, line)
                        : zo_xarray_newfreelistdebug(x->cellsize, file, line);
    for (zo_tlist *n = x->livecells; n; n = n->next) {
        void *d = zo_xarray_insertcellenddebug(c, file, line);
        if (!d)
            continue;
        memcpy(d, xa_nodedata(n), (size_t)x->cellsize);
        if (x->sidesize > 0)
            memcpy(xa_side(xa_cellof(d)), xa_side((xa_cell *)n->pointer), (size_t)x->sidesize);
    }
    return c;
}

void zo_xarray_freedebug(zo_txarray *x, const char *file, int32_t line)
{
    if (!x)
        return;
    zo_xarray_deletealldebug(x, file, line);
    zo_xarray_purgedebug(x, file, line);
    if (--x->ref >= 0)
        return;
    if (x->wrapper && x->callback)
        x->callback(x->wrapper);
    zo_mem_deallocdebug(x, file, line);
}

/* ---------------------------------------------------------------- sorting */

// Free-list sorts move cell data; a cell's side record moves with its data, through a
// spare side record of the sort's own.
struct xa_sidemover {
    zo_txarray *x;
    uint8_t *spare = nullptr;

    explicit xa_sidemover(zo_txarray *list) : x(list)
    {
        if (x->sidesize > 0)
            spare = (uint8_t *)zo_mem_allocdebug(x->sidesize, xa_ownfile, __LINE__);
    }
    ~xa_sidemover()
    {
        if (spare)
            zo_mem_deallocdebug(spare, xa_ownfile, __LINE__);
    }
    xa_sidemover(const xa_sidemover &) = delete;
    xa_sidemover &operator=(const xa_sidemover &) = delete;

    uint8_t *of(void *cell) const { return cell ? xa_side(xa_cellof(cell)) : spare; }
    // The side record of from (the spare for null) copied to that of to (the spare for null).
    void copy(void *to, void *from) const
    {
        if (spare)
            memcpy(of(to), of(from), (size_t)x->sidesize);
    }
};

void zo_xarray_sort(zo_txarray *x, zo_xarraycomparator comparator, void *spare, void *user)
{
    if (!x || !comparator || !spare || x->nbcell < 2)
        return;
    if (xa_isarray(x)) {
        zo_array_sort(x->nbcell, x->cells, x->cellsize, comparator, spare, user);
        return;
    }
    size_t size = (size_t)x->cellsize;
    const xa_sidemover side(x);
    if (x->sidesize > 0 && !side.spare)
        return;
    for (void *c = zo_xarray_getnextcell(x, zo_xarray_getptrcell(x)); c;
         c = zo_xarray_getnextcell(x, c)) {
        void *prev = zo_xarray_getlastcell(x, c);
        if (!comparator(prev, c, user))
            continue;
        // j walks back while the cell still has to come after c; c's data goes
        // just above where it stops
        void *j = zo_xarray_getlastcell(x, prev);
        while (j && comparator(j, c, user))
            j = zo_xarray_getlastcell(x, j);
        void *target = j ? zo_xarray_getnextcell(x, j) : zo_xarray_getptrcell(x);
        memcpy(spare, c, size);
        side.copy(nullptr, c);
        for (void *k = c; k != target;) {
            void *below = zo_xarray_getlastcell(x, k);
            memcpy(k, below, size);
            side.copy(k, below);
            k = below;
        }
        memcpy(target, spare, size);
        side.copy(target, nullptr);
    }
}

void zo_xarray_bubblesort(zo_txarray *x, zo_xarraycomparator comparator, void *spare, void *user)
{
    if (!x || !comparator || !spare || x->nbcell < 2)
        return;
    if (xa_isarray(x)) {
        zo_array_bubblesort(x->nbcell, x->cells, x->cellsize, comparator, spare, user);
        return;
    }
    size_t size = (size_t)x->cellsize;
    const xa_sidemover side(x);
    if (x->sidesize > 0 && !side.spare)
        return;
    for (void *a = zo_xarray_getptrcell(x); a; a = zo_xarray_getnextcell(x, a)) {
        for (void *b = zo_xarray_getnextcell(x, a); b; b = zo_xarray_getnextcell(x, b)) {
            if (comparator(a, b, user)) {
                memcpy(spare, a, size);
                memcpy(a, b, size);
                memcpy(b, spare, size);
                side.copy(nullptr, a);
                side.copy(a, b);
                side.copy(b, nullptr);
            }
        }
    }
}
