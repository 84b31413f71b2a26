// Side index of the memory manager: treaps of (size, offset) keys over one node pool
// in host memory, a heap's small blocks by size class and its large ones in one tree (the global
// allocation operators lead back to the manager, so the pool comes from the C library directly).
#include "engine/kernel/zo_lowmem_index.h"

#include <cstdlib>

typedef zo_tlowmemnode node_t;

static inline uint64_t keyof(int32_t size, int32_t offset)
{
    return (uint64_t)(uint32_t)size << 32 | (uint32_t)offset;
}

static uint32_t nextpriority(zo_tlowmemindex *x)
{
    uint32_t s = x->seed ? x->seed : 0x9E3779B9u; // xorshift32
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    x->seed = s;
    return s;
}

static bool grow(zo_tlowmemindex *x)
{
    int32_t capacity = x->capacity ? x->capacity * 2 : 256;
    if (capacity < x->capacity)
        return false;
    void *nodes = std::realloc(x->nodes, sizeof(node_t) * (size_t)capacity);
    if (!nodes)
        return false;
    x->nodes = (node_t *)nodes;
    // new nodes join the unused chain; node 0 stays out of it
    int32_t first = x->capacity ? x->capacity : 1;
    for (int32_t i = first; i < capacity; i++)
        x->nodes[i].left = i + 1 < capacity ? i + 1 : x->freenode;
    x->freenode = first;
    x->capacity = capacity;
    return true;
}

// Splits tree t into the keys below key (l) and the others (r).
static void split(node_t *n, int32_t t, uint64_t key, int32_t *l, int32_t *r)
{
    while (t) {
        if (n[t].key < key) {
            *l = t;
            l = &n[t].right;
            t = n[t].right;
        } else {
            *r = t;
            r = &n[t].left;
            t = n[t].left;
        }
    }
    *l = *r = 0;
}

// Joins two trees whose keys are all below (l) and all above (r) each other.
static int32_t merge(node_t *n, int32_t l, int32_t r)
{
    int32_t root = 0, *at = &root;
    while (l && r) {
        if (n[l].priority > n[r].priority) {
            *at = l;
            at = &n[l].right;
            l = n[l].right;
        } else {
            *at = r;
            at = &n[r].left;
            r = n[r].left;
        }
    }
    *at = l ? l : r;
    return root;
}

static bool treeinsert(zo_tlowmemindex *x, int32_t *root, int32_t size, int32_t offset)
{
    if (!x->freenode && !grow(x))
        return false;
    node_t *n = x->nodes;
    int32_t k = x->freenode;
    x->freenode = n[k].left;
    n[k].key = keyof(size, offset);
    n[k].priority = nextpriority(x);
    n[k].left = n[k].right = 0;
    // down to the first node of lower priority, which the new node replaces
    int32_t *at = root;
    while (*at && n[*at].priority >= n[k].priority)
        at = n[k].key < n[*at].key ? &n[*at].left : &n[*at].right;
    split(n, *at, n[k].key, &n[k].left, &n[k].right);
    *at = k;
    return true;
}

static void treeerase(zo_tlowmemindex *x, int32_t *root, int32_t size, int32_t offset)
{
    node_t *n = x->nodes;
    uint64_t key = keyof(size, offset);
    int32_t *at = root;
    while (*at && n[*at].key != key)
        at = key < n[*at].key ? &n[*at].left : &n[*at].right;
    int32_t k = *at;
    if (!k)
        return;
    *at = merge(n, n[k].left, n[k].right);
    n[k].left = x->freenode;
    x->freenode = k;
}

static bool treerekey(zo_tlowmemindex *x, int32_t *root, int32_t size, int32_t offset,
                      int32_t newsize, int32_t newoffset)
{
    node_t *n = x->nodes;
    uint64_t key = keyof(size, offset), to = keyof(newsize, newoffset);
    int32_t below = 0, above = 0; // last nodes passed on their right and on their left
    int32_t t = *root;
    while (t && n[t].key != key) {
        if (key < n[t].key) {
            above = t;
            t = n[t].left;
        } else {
            below = t;
            t = n[t].right;
        }
    }
    if (t) {
        // the neighbours in key order: inside the subtrees when they are not empty
        for (int32_t c = n[t].left; c; c = n[c].right)
            below = c;
        for (int32_t c = n[t].right; c; c = n[c].left)
            above = c;
        if ((!below || n[below].key < to) && (!above || to < n[above].key)) {
            n[t].key = to;
            return true;
        }
        treeerase(x, root, size, offset);
    }
    return treeinsert(x, root, newsize, newoffset);
}

// The best fit within one tree; a rest that would fall below keep leaves the tree.
static int32_t treebestfit(zo_tlowmemindex *x, int32_t *root, int32_t needed, int32_t splitabove,
                           int32_t keep, int32_t *kept)
{
    node_t *n = x->nodes;
    uint64_t key = keyof(needed, 0);
    int32_t *best = nullptr;      // the link that leads to the choice
    int32_t turn = 0, before = 0; // last node passed on its right; that one for the choice
    for (int32_t *at = root; *at;) {
        if (n[*at].key >= key) {
            best = at;
            before = turn;
            at = &n[*at].left;
        } else {
            turn = *at;
            at = &n[*at].right;
        }
    }
    *kept = 0;
    if (!best)
        return -1;
    int32_t k = *best;
    int32_t size = (int32_t)(n[k].key >> 32), offset = (int32_t)(uint32_t)n[k].key;
    if (size > splitabove && size - needed >= keep) {
        // the rest keeps the node when no other key lies between it and the old key:
        // the nearest smaller key is the largest of the left subtree, else the last
        // node passed on its right on the way down
        int32_t pred = before;
        for (int32_t t = n[k].left; t; t = n[t].right)
            pred = t;
        uint64_t rest = keyof(size - needed, offset + needed);
        if (!pred || n[pred].key < rest) {
            n[k].key = rest;
            *kept = 1;
            return offset;
        }
    }
    *best = merge(n, n[k].left, n[k].right);
    n[k].left = x->freenode;
    x->freenode = k;
    return offset;
}

static int32_t treelargest(const zo_tlowmemindex *x, int32_t root)
{
    if (!root)
        return 0;
    const node_t *n = x->nodes;
    while (n[root].right)
        root = n[root].right;
    return (int32_t)(n[root].key >> 32);
}

static int32_t treecount(const zo_tlowmemindex *x, int32_t root)
{
    if (!root)
        return 0;
    return 1 + treecount(x, x->nodes[root].left) + treecount(x, x->nodes[root].right);
}

static void treeclear(zo_tlowmemindex *x, int32_t *root)
{
    // flattens the tree: a node with a left child is rotated right until none has one
    int32_t t = *root;
    node_t *n = x->nodes;
    while (t) {
        if (n[t].left) {
            int32_t l = n[t].left;
            n[t].left = n[l].right;
            n[l].right = t;
            t = l;
        } else {
            int32_t next = n[t].right;
            n[t].left = x->freenode;
            x->freenode = t;
            t = next;
        }
    }
    *root = 0;
}

/* ---------------------------------------------------------------- a heap's trees */

static inline bool issmall(int32_t size)
{
    return size < ZO_LOWMEMINDEX_BINLIMIT;
}

static inline int32_t *rootof(zo_tlowmemfree *f, int32_t size)
{
    return issmall(size) ? &f->bin[size >> 4] : &f->large;
}

// Keeps the class's bit in step with its tree after a change.
static inline void markbin(zo_tlowmemfree *f, int32_t size)
{
    if (!issmall(size))
        return;
    uint64_t bit = 1ull << (size >> 4);
    f->used = f->bin[size >> 4] ? f->used | bit : f->used & ~bit;
}

bool zo_lowmemindex_insert(zo_tlowmemindex *x, zo_tlowmemfree *f, int32_t size, int32_t offset)
{
    if (!treeinsert(x, rootof(f, size), size, offset))
        return false;
    markbin(f, size);
    return true;
}

void zo_lowmemindex_erase(zo_tlowmemindex *x, zo_tlowmemfree *f, int32_t size, int32_t offset)
{
    treeerase(x, rootof(f, size), size, offset);
    markbin(f, size);
}

bool zo_lowmemindex_rekey(zo_tlowmemindex *x, zo_tlowmemfree *f, int32_t size, int32_t offset,
                          int32_t newsize, int32_t newoffset)
{
    int32_t *from = rootof(f, size), *to = rootof(f, newsize);
    if (from == to)
        return treerekey(x, from, size, offset, newsize, newoffset);
    treeerase(x, from, size, offset);
    markbin(f, size);
    return zo_lowmemindex_insert(x, f, newsize, newoffset);
}

int32_t zo_lowmemindex_takebestfit(zo_tlowmemindex *x, zo_tlowmemfree *f, int32_t needed,
                                   int32_t splitabove, int32_t *kept)
{
    *kept = 0;
    if (issmall(needed)) {
        uint64_t fit = f->used & (~0ull << (needed >> 4));
        if (fit) {
            // the first class that holds a block, and its smallest key: the leftmost
            int32_t c = __builtin_ctzll(fit);
            node_t *n = x->nodes;
            int32_t *at = &f->bin[c];
            while (n[*at].left)
                at = &n[*at].left;
            int32_t k = *at;
            int32_t offset = (int32_t)(uint32_t)n[k].key;
            *at = n[k].right;
            n[k].left = x->freenode;
            x->freenode = k;
            markbin(f, c << 4);
            return offset; // what is left of it belongs to a smaller class
        }
    }
    return treebestfit(x, &f->large, needed, splitabove, ZO_LOWMEMINDEX_BINLIMIT, kept);
}

int32_t zo_lowmemindex_largest(const zo_tlowmemindex *x, const zo_tlowmemfree *f)
{
    if (f->large)
        return treelargest(x, f->large);
    if (!f->used)
        return 0;
    return treelargest(x, f->bin[63 - __builtin_clzll(f->used)]);
}

int32_t zo_lowmemindex_count(const zo_tlowmemindex *x, const zo_tlowmemfree *f)
{
    int32_t n = treecount(x, f->large);
    for (int32_t c = 0; c < ZO_LOWMEMINDEX_BINS; c++)
        n += treecount(x, f->bin[c]);
    return n;
}

void zo_lowmemindex_clear(zo_tlowmemindex *x, zo_tlowmemfree *f)
{
    treeclear(x, &f->large);
    for (int32_t c = 0; c < ZO_LOWMEMINDEX_BINS; c++)
        treeclear(x, &f->bin[c]);
    f->used = 0;
}

void zo_lowmemindex_release(zo_tlowmemindex *x)
{
    std::free(x->nodes);
    x->nodes = nullptr;
    x->capacity = 0;
    x->freenode = 0;
}
