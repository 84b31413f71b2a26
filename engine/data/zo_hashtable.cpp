// Direct-indexed table of buckets, each an array container of (pointer, nested table).
#include "engine/data/zo_hashtable.h"

#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_mem.h"

// Keeps cells under small integer keys by using the key as an array index, so equal keys share a
// bucket and nothing is hashed. Keyed operations go through ht_slot, which checks the key, and
// those that address one cell go on through ht_cell, so a single null test covers a bad table, key
// or index. A bucket container is made by the first insertion and released when its last cell is
// deleted. Cells own their nested tables, so freeing recurses from table to bucket to cell to
// nested table, while the pointers stored in cells are never freed here.
static const char ht_ownfile[] = "zo_hashtable";

static inline uint32_t ht_nbbucket(const zo_thashtable *t)
{
    return t->kind == ZO_HASHTABLE_16 ? 65536u : 256u;
}

static zo_thashtable *ht_new(int32_t kind)
{
    zo_thashtable *t = (zo_thashtable *)zo_mem_clearallocdebug((int32_t)sizeof(zo_thashtable),
                                                               ht_ownfile, __LINE__);
    // The kind must be set before ht_nbbucket reads it to size the array. Cleared memory makes
    // every bucket start null, which means no cells.
    t->kind = kind;
    t->buckets = (zo_txarray **)zo_mem_clearallocdebug(
        (int32_t)(sizeof(zo_txarray *) * ht_nbbucket(t)), ht_ownfile, __LINE__);
    return t;
}

zo_thashtable *zo_hashtable_new8()
{
    return ht_new(ZO_HASHTABLE_8);
}

zo_thashtable *zo_hashtable_new16()
{
    return ht_new(ZO_HASHTABLE_16);
}

// The key's bucket slot; null for a key out of range (compared unsigned).
static zo_txarray **ht_slot(zo_thashtable *t, int32_t key)
{
    // The unsigned comparison rejects negative keys too: -1 becomes 4294967295, far above either
    // bucket count.
    if (!t || (uint32_t)key >= ht_nbbucket(t))
        return nullptr;
    return &t->buckets[key];
}

static zo_thashtablecell *ht_cell(zo_thashtable *t, int32_t key, int32_t index)
{
    zo_txarray **slot = ht_slot(t, key);
    return slot ? (zo_thashtablecell *)zo_xarray_getcell(*slot, index, 0) : nullptr;
}

// Frees every cell's nested table and the bucket container.
static void ht_freebucket(zo_txarray **slot)
{
    // Nested tables are reachable only through their cells, so they go before the container. A
    // nested table comes back here for its own buckets, one level of recursion per level of
    // nesting.
    zo_txarray *b = *slot;
    int32_t n = zo_xarray_getnbcell(b);
    for (int32_t i = 0; i < n; i++)
        zo_hashtable_free(((zo_thashtablecell *)zo_xarray_getcell(b, i, 0))->nested);
    zo_xarray_freedebug(b, ht_ownfile, __LINE__);
    *slot = nullptr;
}

void zo_hashtable_deleteallcell(zo_thashtable *table)
{
    if (!table)
        return;
    for (uint32_t k = 0; k < ht_nbbucket(table); k++)
        if (table->buckets[k])
            ht_freebucket(&table->buckets[k]);
}

void zo_hashtable_free(zo_thashtable *table)
{
    if (!table)
        return;
    zo_hashtable_deleteallcell(table);
    zo_mem_deallocdebug(table->buckets, ht_ownfile, __LINE__);
    // The callback gets the wrapper after the cells and buckets are gone, and nested tables have
    // already run theirs.
    if (table->wrapper && table->callback)
        table->callback(table->wrapper);
    zo_mem_deallocdebug(table, ht_ownfile, __LINE__);
}

void *zo_hashtable_getparentclass(zo_thashtable *table)
{
    return table ? table->wrapper : nullptr;
}

void zo_hashtable_setparentclass(zo_thashtable *table, void *wrapper, zo_hashtablecallback callback)
{
    if (!table)
        return;
    table->wrapper = wrapper;
    table->callback = callback;
}

int32_t zo_hashtable_getnbcell(zo_thashtable *table, int32_t key)
{
    zo_txarray **slot = ht_slot(table, key);
    return slot ? zo_xarray_getnbcell(*slot) : 0;
}

// Returns 0 on every path. The new cell goes at the end, so in a bucket that holds two cells it
// gets index 2.
int32_t zo_hashtable_insertcell(zo_thashtable *table, int32_t key, void *pointer)
{
    zo_txarray **slot = ht_slot(table, key);
    if (!slot)
        return 0;
    if (!*slot)
        *slot = zo_xarray_newarraydebug((int32_t)sizeof(zo_thashtablecell), ht_ownfile, __LINE__);
    zo_thashtablecell *c =
        (zo_thashtablecell *)zo_xarray_insertcellenddebug(*slot, ht_ownfile, __LINE__);
    if (c)
        c->pointer = pointer;
    return 0;
}

void zo_hashtable_deletecell(zo_thashtable *table, int32_t key, int32_t index)
{
    zo_thashtablecell *c = ht_cell(table, key, index);
    if (!c)
        return;
    // A cell was found, so the key is in range and this slot cannot be null.
    zo_txarray **slot = ht_slot(table, key);
    zo_hashtable_free(c->nested);
    zo_xarray_deletecelldebug(*slot, index, ht_ownfile, __LINE__);
    if (zo_xarray_getnbcell(*slot) == 0) {
        zo_xarray_freedebug(*slot, ht_ownfile, __LINE__);
        *slot = nullptr;
    }
}

void *zo_hashtable_getpointer(zo_thashtable *table, int32_t key, int32_t index)
{
    zo_thashtablecell *c = ht_cell(table, key, index);
    return c ? c->pointer : nullptr;
}

void zo_hashtable_setpointer(zo_thashtable *table, int32_t key, int32_t index, void *pointer)
{
    zo_thashtablecell *c = ht_cell(table, key, index);
    if (c)
        c->pointer = pointer;
}

zo_thashtable *zo_hashtable_inserthashtable(zo_thashtable *table, int32_t key, int32_t index)
{
    zo_thashtablecell *c = ht_cell(table, key, index);
    if (!c)
        return nullptr;
    // The nested table takes its parent's kind and so the same key range. The cell owns it:
    // release it through zo_hashtable_deletehashtable, which also clears the cell.
    c->nested = ht_new(table->kind);
    return c->nested;
}

int32_t zo_hashtable_deletehashtable(zo_thashtable *table, int32_t key, int32_t index)
{
    zo_thashtablecell *c = ht_cell(table, key, index);
    if (c) {
        zo_hashtable_free(c->nested);
        // Without this, deleting the cell later would free the same nested table again.
        c->nested = nullptr;
    }
    return 0;
}

zo_thashtable *zo_hashtable_gethashtable(zo_thashtable *table, int32_t key, int32_t index)
{
    zo_thashtablecell *c = ht_cell(table, key, index);
    return c ? c->nested : nullptr;
}
