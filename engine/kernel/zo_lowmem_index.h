// Side index of the memory manager: for each heap, its free blocks ordered by
// (size, offset in the heap), so that the best-fit choice needs no walk of the free
// list. It lives in host memory beside the heaps: headers and heap bytes stay as
// the manager lays them out.
#pragma once

#include <cstdint>

struct zo_tlowmemnode {
    uint64_t key; // size in the high half, offset in the heap in the low half
    int32_t left, right;
    uint32_t priority; // a treap: keys in order, priorities in heap order
    int32_t spare;
};

// One node pool serves every heap's tree; a tree is named by its root, 0 when empty
// (node 0 is never used).
struct zo_tlowmemindex {
    zo_tlowmemnode *nodes;
    int32_t capacity;
    int32_t freenode; // first unused node, chained through left
    uint32_t seed;
};

// A heap's free blocks. Blocks below ZO_LOWMEMINDEX_BINLIMIT bytes lie in one tree
// per 16-byte size class, with a bit per class that holds any, so that a small request
// finds its class without a walk; larger blocks lie in one tree. Requests are whole
// multiples of 16, so every block of a class at or above the request's fits it.
constexpr int32_t ZO_LOWMEMINDEX_BINS = 64;
constexpr int32_t ZO_LOWMEMINDEX_BINLIMIT = ZO_LOWMEMINDEX_BINS * 16;
struct zo_tlowmemfree {
    int32_t large; // root of the tree of blocks of ZO_LOWMEMINDEX_BINLIMIT bytes or more
    int32_t bin[ZO_LOWMEMINDEX_BINS]; // roots by size / 16
    uint64_t used;                    // bit c set while bin c holds a block
};

// false when host memory for the node refused (the index is unchanged).
bool zo_lowmemindex_insert(zo_tlowmemindex *x, zo_tlowmemfree *f, int32_t size, int32_t offset);
// Changes the entry (size, offset) into (newsize, newoffset): in place when no other
// key lies between them in one tree, else by removal and insertion; false when host
// memory for the node was refused. An entry that is not there is inserted.
bool zo_lowmemindex_rekey(zo_tlowmemindex *x, zo_tlowmemfree *f, int32_t size, int32_t offset,
                          int32_t newsize, int32_t newoffset);
// Removes the entry (size, offset); nothing when it is not there.
void zo_lowmemindex_erase(zo_tlowmemindex *x, zo_tlowmemfree *f, int32_t size, int32_t offset);
// Chooses the entry of smallest size not below needed (a multiple of 16), the lowest
// offset among equal sizes, and answers its offset; -1 when none fits. An entry larger
// than splitabove is split: its first needed bytes leave the index and the rest stays
// as (size - needed, offset + needed), *kept set, when that keeps its tree in order;
// otherwise, and for an entry taken whole, the entry leaves the index and *kept is
// cleared.
int32_t zo_lowmemindex_takebestfit(zo_tlowmemindex *x, zo_tlowmemfree *f, int32_t needed,
                                   int32_t splitabove, int32_t *kept);
// Size of the largest entry; 0 for an empty index.
int32_t zo_lowmemindex_largest(const zo_tlowmemindex *x, const zo_tlowmemfree *f);
// Number of entries (for checks of the index against the free list).
int32_t zo_lowmemindex_count(const zo_tlowmemindex *x, const zo_tlowmemfree *f);
// Gives a heap's nodes back to the pool.
void zo_lowmemindex_clear(zo_tlowmemindex *x, zo_tlowmemfree *f);
// Gives the pool back to the host (every tree becomes invalid).
void zo_lowmemindex_release(zo_tlowmemindex *x);
