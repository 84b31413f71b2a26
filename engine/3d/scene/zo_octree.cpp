// Octrees: the OTRE chunk, copies, pointer resolution, the removal of empty nodes, the
// walk with its test callback and the accessors of nodes and entries.
#include "engine/3d/scene/zo_octree.h"

#include <cstring>

#include "engine/data/zo_array.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filechunck.h"
#include "engine/files/zo_filechunckfile.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/startup/zo_orvandel.h"

static const char octree_source[] = "zo_octree";

// ENTRYSIZE and NODESIZE are strides in memory, while the two stored sizes count bytes in the
// file: 4 + 12 + 12 + 4 + 8 = 40, or 32 with a single half size. They are not interchangeable, as
// an entry in the file is just its 4-byte id.
enum {
    ENTRYSIZE = (int32_t)sizeof(zo_toctreeentry),
    NODESIZE = (int32_t)sizeof(zo_toctreenode),
    STOREDNODE = 40,    // level, centre, three half sizes, radius, two counts
    STOREDOLDNODE = 32, // one half size
};

// ---------------------------------------------------------------------------
// Arrays

zo_toctreeentry *zo_octree_appendentry(int32_t *count, zo_toctreeentry **entries, int32_t id,
                                       void *pointer)
{
    // The present count is the insert index, so the cell lands at the end. The array pointer goes
    // in by address and may change, so entry pointers taken earlier should not be kept across this
    // call.
    auto *e = (zo_toctreeentry *)zo_array_insertcelldebug(count, (void **)entries, ENTRYSIZE,
                                                          *count, octree_source, __LINE__);
    if (e) {
        e->id = id;
        e->pointer = pointer;
    }
    return e;
}

// Releases the two arrays a node owns but not the node itself, which is a cell of the octree's
// node array. What the entries point to is left alone.
static void freenode(zo_toctreenode *node)
{
    zo_array_freedebug(&node->nbchild, (void **)&node->child, octree_source, __LINE__);
    zo_array_freedebug(&node->nbitem, (void **)&node->item, octree_source, __LINE__);
}

// Guards the indices that come from callers or from child entries. A null octree has no nodes, so
// callers need no null test of their own.
static bool isnode(const zo_toctree *octree, int32_t node)
{
    return octree && node >= 0 && node < octree->nbnode;
}

// Child pointers address cells of the octree's node array, so they go stale when that array moves
// or is renumbered. This rebuilds each from its id, which is the lasting reference; an id outside
// the array gives null.
void zo_octree_refreshchildren(zo_toctree *octree)
{
    for (int32_t i = 0; octree && i < octree->nbnode; i++) {
        zo_toctreenode *n = &octree->node[i];
        for (int32_t c = 0; c < n->nbchild; c++)
            n->child[c].pointer =
                isnode(octree, n->child[c].id) ? &octree->node[n->child[c].id] : nullptr;
    }
}

// Removes every node without children and items at once, keeping the others in order
// with their child indices renumbered; again while a removal leaves a parent empty.
void zo_octree_removeemptynodes(zo_toctree *octree)
{
    if (!octree || octree->nbnode <= 0)
        return;
    // One slot per node of the starting count serves all passes, since the count can only shrink.
    int32_t *remap = (int32_t *)zo_mem_allocdebug(octree->nbnode * 4, octree_source, __LINE__);
    // Each pass removes the nodes that are empty at its start. In a chain 0 > 1 > 2 without items,
    // the first pass removes 2, which leaves 1 childless for the second pass, and then 0 goes too,
    // so an octree without items ends with no nodes at all.
    for (;;) {
        const int32_t n = octree->nbnode;
        int32_t kept = 0;
        for (int32_t i = 0; i < n; i++) {
            zo_toctreenode *node = &octree->node[i];
            // The new index of a kept node is the number of kept nodes before it. With three nodes
            // of which the second is empty, remap becomes 0, -1, 1.
            remap[i] = node->nbchild == 0 && node->nbitem == 0 ? -1 : kept++;
        }
        if (kept == n)
            break;
        for (int32_t i = 0; i < n; i++) {
            zo_toctreenode *node = &octree->node[i];
            if (remap[i] < 0) {
                freenode(node);
                continue;
            }
            int32_t k = 0;
            for (int32_t c = 0; c < node->nbchild; c++) {
                // A child that was removed, or whose id lies outside the array, maps to -1 and
                // drops out of the list.
                const int32_t to =
                    isnode(octree, node->child[c].id) ? remap[node->child[c].id] : -1;
                // Only the id is renumbered. The pointer is carried over as it was, so code that
                // reads child pointers has to call zo_octree_refreshchildren afterwards; the walk
                // goes by ids and does not need it.
                if (to >= 0)
                    node->child[k++] = {to, node->child[c].pointer};
            }
            if (k < node->nbchild)
                zo_array_deleteblockdebug(&node->nbchild, (void **)&node->child, ENTRYSIZE, k,
                                          node->nbchild - k, octree_source, __LINE__);
            // A new index is not above the old one, so this overwrites only a cell already moved
            // or freed, or the node itself. The struct copy hands over ownership of the child and
            // item arrays.
            octree->node[remap[i]] = *node;
        }
        // The cells cut here are leftovers of moved nodes or nodes already freed. Their arrays
        // must not be freed again, since the moved nodes still use them.
        zo_array_deleteblockdebug(&octree->nbnode, (void **)&octree->node, NODESIZE, kept, n - kept,
                                  octree_source, __LINE__);
    }
    zo_mem_deallocdebug(remap, octree_source, __LINE__);
}

// ---------------------------------------------------------------------------
// Record

static zo_toctree *newheader()
{
    // The cleared header starts with zero counts and null pointers, so zo_octree_free can take it
    // at any stage of a failed load.
    return (zo_toctree *)zo_mem_clearallocdebug((int32_t)sizeof(zo_toctree), octree_source,
                                                __LINE__);
}

void *zo_octree_getparentclass(zo_toctree *octree)
{
    return octree ? octree->parent : nullptr;
}

// Registers whom to tell when the octree is freed: zo_octree_free calls the callback with the
// owner, and only when both are set.
void zo_octree_setparentclass(zo_toctree *octree, void *owner, zo_toctreecallback callback)
{
    if (!octree)
        return;
    octree->parent = owner;
    octree->callback = callback;
}

// The nodes' own arrays go first, because they can be reached only through the node array freed
// after them.
static void freearrays(zo_toctree *octree)
{
    for (int32_t i = 0; i < octree->nbnode; i++)
        freenode(&octree->node[i]);
    zo_array_freedebug(&octree->nbnode, (void **)&octree->node, octree_source, __LINE__);
    zo_array_freedebug(&octree->nbexclude, (void **)&octree->exclude, octree_source, __LINE__);
}

// Empties the octree but keeps the header allocated. The reset also clears the level count, the
// owner and the callback, and the owner is not told.
void zo_octree_deleteall(zo_toctree *octree)
{
    if (!octree)
        return;
    freearrays(octree);
    *octree = zo_toctree();
}

void zo_octree_free(zo_toctree *octree)
{
    if (!octree)
        return;
    freearrays(octree);
    // The callback gets the owner, not the octree. At this point the arrays are already gone and
    // the header is about to go, so it should only drop its reference.
    if (octree->parent && octree->callback)
        octree->callback(octree->parent);
    zo_mem_deallocdebug(octree, octree_source, __LINE__);
}

void zo_octree_optimize(zo_toctree *octree)
{
    zo_octree_removeemptynodes(octree);
}

// Expects a count and pointer that were just struct-copied and still name the source's array. They
// are set aside and cleared first, so the copy receives an array of its own and the source's stays
// as it is. A count of zero leaves the list empty.
static void copyentries(int32_t *count, zo_toctreeentry **entries)
{
    zo_toctreeentry *source = *entries;
    const int32_t n = *count;
    *count = 0;
    *entries = nullptr;
    if (n > 0)
        zo_array_copydebug(count, (void **)entries, ENTRYSIZE, n, source, octree_source, __LINE__);
}

// Entries are copied as they are: the child pointers still address the source's nodes.
zo_toctree *zo_octree_copy(zo_toctree *octree)
{
    if (!octree)
        return nullptr;
    zo_toctree *copy = newheader();
    *copy = *octree;
    // The copy has no owner, so freeing it does not notify the owner of the source.
    copy->parent = nullptr;
    copy->callback = nullptr;
    copy->nbnode = 0;
    copy->node = nullptr;
    if (octree->nbnode > 0)
        zo_array_copydebug(&copy->nbnode, (void **)&copy->node, NODESIZE, octree->nbnode,
                           octree->node, octree_source, __LINE__);
    // The copied node cells still hold the source's array pointers. Each must be replaced, or both
    // octrees would free the same arrays.
    for (int32_t i = 0; i < copy->nbnode; i++) {
        copyentries(&copy->node[i].nbchild, &copy->node[i].child);
        copyentries(&copy->node[i].nbitem, &copy->node[i].item);
    }
    copyentries(&copy->nbexclude, &copy->exclude);
    return copy;
}

// Turns ids into pointers, which a loaded octree needs because the file holds ids only. Items and
// excluded entries go through the resolver with the caller's user value; children are node indices
// and are resolved within the octree itself.
void zo_octree_updatepointer(zo_toctree *octree, zo_toctreeresolver resolver, void *user)
{
    if (!octree || !resolver)
        return;
    for (int32_t i = 0; i < octree->nbnode; i++) {
        zo_toctreenode *n = &octree->node[i];
        for (int32_t k = 0; k < n->nbitem; k++)
            n->item[k].pointer = resolver(n->item[k].id, user);
        for (int32_t c = 0; c < n->nbchild; c++)
            n->child[c].pointer =
                isnode(octree, n->child[c].id) ? &octree->node[n->child[c].id] : nullptr;
    }
    for (int32_t k = 0; k < octree->nbexclude; k++)
        octree->exclude[k].pointer = resolver(octree->exclude[k].id, user);
}

// ---------------------------------------------------------------------------
// Walk

static int32_t testitems(zo_toctreewalk *walk, zo_toctreenode *node)
{
    // Each item is tested with the box and radius of the node holding it, not with bounds of its
    // own. The first non-zero answer ends the whole walk.
    for (int32_t k = 0; k < node->nbitem; k++)
        if (walk->test(node->item[k].pointer, walk->user, node->centrex, node->centrey,
                       node->centrez, node->halfx, node->halfy, node->halfz, node->radius) != 0)
            return -1;
    return 0;
}

// Children are reached through their indices, which stay valid whatever became of the
// node array since the pointers were last refreshed.
static zo_toctreenode *childof(zo_toctreewalk *walk, zo_toctreenode *node, int32_t c)
{
    zo_toctree *o = walk->octree;
    zo_toctreenode *child = isnode(o, node->child[c].id) ? &o->node[node->child[c].id] : nullptr;
    // A skipped child hides its whole subtree, since both walks descend through here. The root is
    // not reached this way, so the flag has no effect on it.
    return child && !(child->flags & ZO_OCTREENODE_SKIP) ? child : nullptr;
}

// Whether the child's box lies wholly outside the walk's bounds (never without bounds).
static bool outside(const zo_toctreewalk *walk, const zo_toctreenode *n)
{
    const float *lo = walk->lo, *hi = walk->hi;
    if (!lo || !hi)
        return false;
    // Separation along one axis is enough. The comparisons are strict, so boxes that merely touch
    // are kept: a child centred at 10 with half size 2 starts at 8, and hi of 8 keeps it while 7.5
    // rejects it.
    return hi[0] < n->centrex - n->halfx || lo[0] > n->centrex + n->halfx ||
           hi[1] < n->centrey - n->halfy || lo[1] > n->centrey + n->halfy ||
           hi[2] < n->centrez - n->halfz || lo[2] > n->centrez + n->halfz;
}

// Tests the items of a node, then asks about each child's box before entering it. The node's own
// box is taken as already accepted by the caller.
int32_t zo_octree_testnode(zo_toctreewalk *walk, zo_toctreenode *node)
{
    if (testitems(walk, node) != 0)
        return -1;
    for (int32_t c = 0; c < node->nbchild; c++) {
        zo_toctreenode *child = childof(walk, node, c);
        // The bounds are compared first, which spares a callback for a child that cannot matter
        // and drops everything below it.
        if (!child || outside(walk, child))
            continue;
        // A null first argument tells the callback that it is asked about a node rather than an
        // item. ZO_OCTREE_DESCEND tests the children one by one, ZO_OCTREE_WHOLE takes the subtree
        // without further box tests, and other answers pass over the child.
        const int32_t r =
            walk->test(nullptr, walk->user, child->centrex, child->centrey, child->centrez,
                       child->halfx, child->halfy, child->halfz, child->radius);
        int32_t stop = 0;
        if (r == ZO_OCTREE_DESCEND)
            stop = zo_octree_testnode(walk, child);
        else if (r == ZO_OCTREE_WHOLE)
            stop = zo_octree_fasttestnode(walk, child);
        // A stop from any depth is handed up through every level, so no sibling is visited after
        // it.
        if (stop != 0)
            return -1;
    }
    return 0;
}

// Used once a box is accepted as a whole: neither the callback nor the bounds are asked about the
// boxes below, and the items of the whole subtree go to the test, except under skipped nodes.
int32_t zo_octree_fasttestnode(zo_toctreewalk *walk, zo_toctreenode *node)
{
    if (testitems(walk, node) != 0)
        return -1;
    for (int32_t c = 0; c < node->nbchild; c++) {
        zo_toctreenode *child = childof(walk, node, c);
        if (child && zo_octree_fasttestnode(walk, child) != 0)
            return -1;
    }
    return 0;
}

int32_t zo_octree_testwithin(zo_toctree *octree, zo_toctreetest test, void *user, const float *lo,
                             const float *hi)
{
    if (!octree || !test)
        return 0;
    // Excluded entries belong to no node, so they are tested first, whatever the bounds. The sizes
    // and radius of -1 tell the callback that there is no box. A stop here returns the callback's
    // own value, while a stop in the walk returns -1.
    for (int32_t k = 0; k < octree->nbexclude; k++) {
        const int32_t r =
            test(octree->exclude[k].pointer, user, 0.0f, 0.0f, 0.0f, -1.0f, -1.0f, -1.0f, -1.0f);
        if (r != 0)
            return r;
    }
    if (octree->nbnode <= 0)
        return 0;
    zo_toctreewalk walk = {octree, test, user, lo, hi};
    // The walk enters the root directly: its items are tested without asking about its box or
    // comparing it with the bounds.
    return zo_octree_testnode(&walk, &octree->node[0]);
}

int32_t zo_octree_test(zo_toctree *octree, zo_toctreetest test, void *user)
{
    // Null bounds switch off the box comparison, so the callback alone decides which children are
    // entered.
    return zo_octree_testwithin(octree, test, user, nullptr, nullptr);
}

// ---------------------------------------------------------------------------
// OTRE chunk

// The bytes of the open sub-chunk, read whole after the payload size was checked.
static uint8_t *readpayload(int32_t file, int32_t *size)
{
    *size = zo_filechunck_getcurrentpayload(file);
    // The size comes from the file, so it is checked before it is used for an allocation. An empty
    // payload is refused as well.
    if (*size <= 0 || !zo_lowmem_canalloc(*size))
        return nullptr;
    uint8_t *data = (uint8_t *)zo_mem_allocdebug(*size, octree_source, __LINE__);
    // The payload begins 8 bytes after the start of the sub-chunk, behind its header.
    zo_filechunck_seek(file, zo_filechunck_getcurrentstart(file) + 8, 0);
    // A short read or a file error gives null and frees the buffer here; on success the caller has
    // to free it.
    if (zo_file_read(file, data, *size) != *size || zo_file_error != 0) {
        zo_mem_deallocdebug(data, octree_source, __LINE__);
        return nullptr;
    }
    return data;
}

static float getfloat(const uint8_t *p)
{
    // The file stores floats as little-endian 32-bit patterns. The integer is assembled first and
    // its bits are copied, which keeps the value exact and avoids reading a float through an
    // integer pointer.
    const uint32_t bits = zo_sys_getle32(p);
    float f;
    static_assert(sizeof f == sizeof bits, "float is 32 bits");
    memcpy(&f, &bits, 4);
    return f;
}

// Node 0 reaches every node once and no node deeper than the level count: the walk's
// recursion stays within that depth.
static bool istree(const zo_toctree *o)
{
    if (o->nbnode == 0)
        return true;
    int32_t *depth = (int32_t *)zo_mem_allocdebug(o->nbnode * 4, octree_source, __LINE__);
    int32_t *queue = (int32_t *)zo_mem_allocdebug(o->nbnode * 4, octree_source, __LINE__);
    // A depth of -1 marks a node not yet reached, so the depth array also serves as the visited
    // set.
    for (int32_t i = 0; i < o->nbnode; i++)
        depth[i] = -1;
    depth[0] = 0;
    queue[0] = 0;
    int32_t head = 0, tail = 1;
    bool ok = true;
    while (ok && head < tail) {
        const zo_toctreenode *n = &o->node[queue[head++]];
        for (int32_t c = 0; ok && c < n->nbchild; c++) {
            const int32_t k = n->child[c].id;
            // The root may not be a child, and a node already reached may not be reached again,
            // which rules out cycles and shared children. It also means that each node is queued
            // at most once, so the queue cannot outgrow the node count.
            ok = k > 0 && k < o->nbnode && depth[k] < 0;
            if (ok) {
                // The entry at head - 1 is the parent being read, as head has already moved on.
                // With a level count of 2, the root is at depth 0 and its grandchildren at 2 still
                // pass, while their children are refused.
                depth[k] = depth[queue[head - 1]] + 1;
                ok = depth[k] <= o->nblevel;
                queue[tail++] = k;
            }
        }
    }
    // The tail counts the nodes reached, so a node that no parent names makes the check fail too.
    ok = ok && tail == o->nbnode;
    zo_mem_deallocdebug(queue, octree_source, __LINE__);
    zo_mem_deallocdebug(depth, octree_source, __LINE__);
    return ok;
}

// Reads the nodes from the payload of NODE into the header; false when it is damaged.
static bool readnodes(zo_toctree *o, const uint8_t *p, int32_t size, int32_t version)
{
    if (size < 4)
        return false;
    const int32_t count = (int32_t)zo_sys_getle32(p);
    const int32_t stored = version < ZO_OCTREE_SPLITSIZE ? STOREDOLDNODE : STOREDNODE;
    // Each node takes at least its fixed part, so this bounds the count before anything is
    // allocated. A payload of 84 bytes has 80 after the count and can hold at most two nodes of
    // 40. The product is made in 64 bits because a large count would overflow 32.
    if (count < 0 || (int64_t)count * stored > size - 4)
        return false;
    if (count == 0)
        return true;
    // A node in memory differs in size from a stored one, so the check against the payload does
    // not cover the allocation.
    if (!zo_lowmem_canalloc((int64_t)count * NODESIZE))
        return false;
    zo_array_createdebug(&o->nbnode, (void **)&o->node, NODESIZE, count, octree_source, __LINE__);
    // On this and later failures the nodes read so far stay in the header, and the loader frees
    // them with it.
    if (o->nbnode != count)
        return false;
    int64_t at = 4;
    for (int32_t i = 0; i < count; i++) {
        // The first check covered only the fixed parts. The id lists of earlier nodes may have
        // used up the room, so each node is checked again.
        if (at + stored > size)
            return false;
        const uint8_t *q = p + at;
        zo_toctreenode *n = &o->node[i];
        n->level = (int32_t)zo_sys_getle32(q);
        n->centrex = getfloat(q + 4);
        n->centrey = getfloat(q + 8);
        n->centrez = getfloat(q + 12);
        q += 16;
        n->halfx = getfloat(q);
        // The older layout has one half size for a cube, which is repeated on all three axes.
        n->halfy = stored == STOREDNODE ? getfloat(q + 4) : n->halfx;
        n->halfz = stored == STOREDNODE ? getfloat(q + 8) : n->halfx;
        q += stored == STOREDNODE ? 12 : 4;
        n->radius = getfloat(q);
        const int32_t nbchild = (int32_t)zo_sys_getle32(q + 4);
        const int32_t nbitem = (int32_t)zo_sys_getle32(q + 8);
        at += stored;
        // Both lists follow the fixed part at 4 bytes an id. The negative counts are refused
        // first, and the sum is made in 64 bits so that two large counts cannot wrap past the
        // test.
        if (nbchild < 0 || nbitem < 0 || ((int64_t)nbchild + nbitem) * 4 > size - at)
            return false;
        if (nbchild > 0)
            zo_array_createdebug(&n->nbchild, (void **)&n->child, ENTRYSIZE, nbchild, octree_source,
                                 __LINE__);
        if (nbitem > 0)
            zo_array_createdebug(&n->nbitem, (void **)&n->item, ENTRYSIZE, nbitem, octree_source,
                                 __LINE__);
        // A count of zero creates no array, so this comparison depends on new node cells starting
        // with zero counts.
        if (n->nbchild != nbchild || n->nbitem != nbitem)
            return false;
        // Child ids are taken as they stand here; istree checks them once all nodes are read. The
        // position moves on with each id, so the item list starts where this one ends.
        for (int32_t c = 0; c < nbchild; c++, at += 4)
            n->child[c].id = (int32_t)zo_sys_getle32(p + at);
        for (int32_t k = 0; k < nbitem; k++, at += 4)
            n->item[k].id = (int32_t)zo_sys_getle32(p + at);
    }
    return true;
}

static bool readexcludes(zo_toctree *o, const uint8_t *p, int32_t size)
{
    if (size < 4)
        return false;
    const int32_t count = (int32_t)zo_sys_getle32(p);
    // The ids follow the count at 4 bytes each: a payload of 12 bytes allows at most two.
    if (count < 0 || (int64_t)count * 4 > size - 4)
        return false;
    if (count == 0)
        return true;
    zo_array_createdebug(&o->nbexclude, (void **)&o->exclude, ENTRYSIZE, count, octree_source,
                         __LINE__);
    // The loop runs to the count the array really has, so a failed creation writes nothing and is
    // reported by the comparison below.
    for (int32_t k = 0; k < o->nbexclude; k++)
        o->exclude[k].id = (int32_t)zo_sys_getle32(p + 4 + 4 * k);
    return o->nbexclude == count;
}

// Reads a whole sub-chunk and hands it to the reader; false when missing or refused.
static bool readchunk(int32_t file, int32_t limit, const char *tag, zo_toctree *o, int32_t version,
                      bool *damaged)
{
    // A missing sub-chunk returns false but leaves the damaged flag as it was, so the loader gives
    // up without reporting damage.
    if (zo_filechunck_openread(file, limit, tag, 0) < 0)
        return false;
    int32_t size;
    uint8_t *data = readpayload(file, &size);
    // The first letter of the tag selects the reader: N reads nodes, anything else reads excluded
    // entries. A further tag would need its own case here.
    bool ok =
        data && (tag[0] == 'N' ? readnodes(o, data, size, version) : readexcludes(o, data, size));
    zo_mem_deallocdebug(data, octree_source, __LINE__);
    zo_filechunck_close(file);
    *damaged = !ok;
    return ok;
}

// Builds an octree from VERS, LEVL, NODE and EXCL, or returns null. The result holds ids only, so
// zo_octree_updatepointer has to run before entry pointers are used.
zo_toctree *zo_octree_loadchunck(int32_t file, int32_t limit, int32_t start)
{
    if (zo_filechunck_openread(file, limit, "OTRE", start) < 0) {
        zo_sys_loaderror("zo_octree_loadchunck", "OTRE", "not found!");
        return nullptr;
    }
    int32_t version = 0, levels = 0;
    zo_toctree *o = nullptr;
    // The conditions run in order: the level count is read only after a version not below the
    // oldest known one. If one fails, no header exists yet and null is returned without a message.
    if (zo_filechunck_readvalue(file, limit, "VERS", &version) == 0 &&
        version >= ZO_OCTREE_OLDVERSION &&
        zo_filechunck_readvalue(file, limit, "LEVL", &levels) == 0) {
        o = newheader();
        o->nblevel = levels;
        bool damaged = false;
        const char *tag = "NODE";
        // The level count limits the depth istree accepts, so this bound also limits how deep the
        // walk can recurse.
        bool ok = levels >= 0 && levels <= ZO_OCTREE_MAXLEVEL;
        damaged = !ok;
        ok = ok && readchunk(file, limit, tag, o, version, &damaged);
        // This must follow the reading of all nodes, as a child may have a higher index than its
        // parent. The tag is still NODE here, so the message names the right sub-chunk.
        if (ok && !istree(o)) {
            ok = false;
            damaged = true;
        }
        if (ok) {
            tag = "EXCL";
            ok = readchunk(file, limit, tag, o, version, &damaged);
        }
        if (damaged)
            zo_sys_loaderror("zo_octree_loadchunck", tag, "damaged chunck!");
        if (!ok) {
            // Frees whatever was read before the failure. A new header has no owner or callback,
            // so nobody is notified.
            zo_octree_free(o);
            o = nullptr;
        }
    }
    zo_filechunck_close(file);
    return o;
}

static void writefloat(int32_t file, float f)
{
    zo_filechunck_writefloat(file, f);
}

// Writes the sub-chunks that zo_octree_loadchunck reads. A null octree still gives an OTRE chunk,
// but an empty one, which loads back as null.
void zo_octree_savechunck(zo_toctree *octree, int32_t file)
{
    zo_filechunck_openwrite(file, "OTRE");
    if (octree) {
        zo_filechunck_openwrite(file, "VERS");
        // The loader picks the node layout from this number. The nodes below are written with
        // three half sizes, the layout it expects from ZO_OCTREE_SPLITSIZE on.
        zo_filechunck_writeint(file, zo_orvandel_getversion());
        zo_filechunck_close(file);
        zo_filechunck_openwrite(file, "LEVL");
        zo_filechunck_writeint(file, octree->nblevel);
        zo_filechunck_close(file);
        zo_filechunck_openwrite(file, "NODE");
        zo_filechunck_writeint(file, octree->nbnode);
        for (int32_t i = 0; i < octree->nbnode; i++) {
            const zo_toctreenode *n = &octree->node[i];
            zo_filechunck_writeint(file, n->level);
            // The order must match readnodes, which takes these values by their offsets.
            const float f[7] = {n->centrex, n->centrey, n->centrez, n->halfx,
                                n->halfy,   n->halfz,   n->radius};
            for (float v : f)
                writefloat(file, v);
            // Both counts come before both lists, as the reader checks their sum against the
            // remaining bytes before it reads an id.
            zo_filechunck_writeint(file, n->nbchild);
            zo_filechunck_writeint(file, n->nbitem);
            for (int32_t c = 0; c < n->nbchild; c++)
                zo_filechunck_writeint(file, n->child[c].id);
            for (int32_t k = 0; k < n->nbitem; k++)
                zo_filechunck_writeint(file, n->item[k].id);
        }
        zo_filechunck_close(file);
        zo_filechunck_openwrite(file, "EXCL");
        zo_filechunck_writeint(file, octree->nbexclude);
        for (int32_t k = 0; k < octree->nbexclude; k++)
            zo_filechunck_writeint(file, octree->exclude[k].id);
        zo_filechunck_close(file);
    }
    zo_filechunck_close(file);
}

zo_toctree *zo_octree_load(const char *name)
{
    // The lambda only adapts the typed loader to the untyped callback of the file helper; the
    // result is cast back here.
    return (zo_toctree *)zo_filechunck_loadfile(
        "zo_octree_load", name,
        [](int32_t f, int32_t e, int32_t s) -> void * { return zo_octree_loadchunck(f, e, s); });
}

void zo_octree_save(zo_toctree *octree, const char *name)
{
    zo_filechunck_savefile(name, octree, [](void *x, int32_t f) -> int32_t {
        zo_octree_savechunck((zo_toctree *)x, f);
        return 0;
    });
}

// ---------------------------------------------------------------------------
// Accessors

int32_t zo_octree_getnblevel(zo_toctree *octree)
{
    return octree ? octree->nblevel : 0;
}

int32_t zo_octree_getnbnode(zo_toctree *octree)
{
    return octree ? octree->nbnode : 0;
}

int32_t zo_octree_nodegetlevel(zo_toctree *octree, int32_t node)
{
    // An invalid node gives 0, which a real node may also have, so the answer does not tell
    // whether the node exists.
    return isnode(octree, node) ? octree->node[node].level : 0;
}

void zo_octree_nodegetpos(zo_toctree *octree, int32_t node, float *x, float *y, float *z)
{
    // The three outputs are written in either case, with zeros for an invalid node, so none of
    // them may be null.
    const zo_toctreenode *n = isnode(octree, node) ? &octree->node[node] : nullptr;
    *x = n ? n->centrex : 0.0f;
    *y = n ? n->centrey : 0.0f;
    *z = n ? n->centrez : 0.0f;
}

void zo_octree_nodegetsize(zo_toctree *octree, int32_t node, float *x, float *y, float *z)
{
    // These are half sizes, so a box 10 wide gives 5.
    const zo_toctreenode *n = isnode(octree, node) ? &octree->node[node] : nullptr;
    *x = n ? n->halfx : 0.0f;
    *y = n ? n->halfy : 0.0f;
    *z = n ? n->halfz : 0.0f;
}

float zo_octree_nodegetsphere(zo_toctree *octree, int32_t node)
{
    return isnode(octree, node) ? octree->node[node].radius : 0.0f;
}

int32_t zo_octree_getnbexclude(zo_toctree *octree)
{
    return octree ? octree->nbexclude : 0;
}

void zo_octree_insertexclude(zo_toctree *octree, int32_t index)
{
    // The index is passed on without a range check here, unlike in the deletion below. The new
    // cell is meant to be filled with zo_octree_setexclude.
    if (octree)
        zo_array_insertcelldebug(&octree->nbexclude, (void **)&octree->exclude, ENTRYSIZE, index,
                                 octree_source, __LINE__);
}

void zo_octree_deleteexclude(zo_toctree *octree, int32_t index)
{
    if (octree && index >= 0 && index < octree->nbexclude)
        zo_array_deletecelldebug(&octree->nbexclude, (void **)&octree->exclude, ENTRYSIZE, index,
                                 octree_source, __LINE__);
}

static zo_toctreeentry *entryat(int32_t count, zo_toctreeentry *entries, int32_t index)
{
    // The shared range check behind the getters and setters of entries: null makes a getter answer
    // id 0 with a null pointer and makes a setter do nothing.
    return entries && index >= 0 && index < count ? &entries[index] : nullptr;
}

void zo_octree_getexclude(zo_toctree *octree, int32_t index, int32_t *id, void **pointer)
{
    zo_toctreeentry *e = octree ? entryat(octree->nbexclude, octree->exclude, index) : nullptr;
    *id = e ? e->id : 0;
    *pointer = e ? e->pointer : nullptr;
}

void zo_octree_setexclude(zo_toctree *octree, int32_t index, int32_t id, void *pointer)
{
    if (zo_toctreeentry *e = octree ? entryat(octree->nbexclude, octree->exclude, index) : nullptr)
        *e = {id, pointer};
}

int32_t zo_octree_nodegetnbinclude(zo_toctree *octree, int32_t node)
{
    return isnode(octree, node) ? octree->node[node].nbitem : 0;
}

void zo_octree_nodeinsertinclude(zo_toctree *octree, int32_t node, int32_t index)
{
    if (!isnode(octree, node))
        return;
    zo_toctreenode *n = &octree->node[node];
    zo_array_insertcelldebug(&n->nbitem, (void **)&n->item, ENTRYSIZE, index, octree_source,
                             __LINE__);
    // The refresh goes through the children of every node, not just this one, so a long series of
    // insertions costs a full pass each time.
    zo_octree_refreshchildren(octree);
}

void zo_octree_nodedeleteinclude(zo_toctree *octree, int32_t node, int32_t index)
{
    if (!isnode(octree, node))
        return;
    zo_toctreenode *n = &octree->node[node];
    if (index >= 0 && index < n->nbitem)
        zo_array_deletecelldebug(&n->nbitem, (void **)&n->item, ENTRYSIZE, index, octree_source,
                                 __LINE__);
    // The child pointers are refreshed even when the index was out of range and nothing was
    // deleted.
    zo_octree_refreshchildren(octree);
}

void zo_octree_nodegetinclude(zo_toctree *octree, int32_t node, int32_t index, int32_t *id,
                              void **pointer)
{
    // The node is checked before its item list is touched, then the index within that list.
    zo_toctreeentry *e = isnode(octree, node)
                             ? entryat(octree->node[node].nbitem, octree->node[node].item, index)
                             : nullptr;
    *id = e ? e->id : 0;
    *pointer = e ? e->pointer : nullptr;
}

void zo_octree_nodesetinclude(zo_toctree *octree, int32_t node, int32_t index, int32_t id,
                              void *pointer)
{
    zo_toctreeentry *e = isnode(octree, node)
                             ? entryat(octree->node[node].nbitem, octree->node[node].item, index)
                             : nullptr;
    // Id and pointer are replaced together, so the caller has to pass a pair that belongs
    // together; the pointer is not looked up from the id.
    if (e)
        *e = {id, pointer};
}
