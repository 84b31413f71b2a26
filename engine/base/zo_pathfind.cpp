// Waypoint graphs: the record, node and link editing, copies and the PATH chunk.
#include "engine/base/zo_pathfind.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "engine/3d/scene/zo_octree.h"
#include "engine/base/zo_worldchunk.h"
#include "engine/data/zo_str.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filechunck.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/startup/zo_orvandel.h"

// Layout changes of the PATH chunk by version.
enum {
    PATHFIND_RAWNAME = 2052,   // node names below: 256 raw bytes
    PATHFIND_NODEINDEX = 258,  // node records carry their index from here on
    PATHFIND_OCTREE = 256,     // an octree is stored above this version
    PATHFIND_NAMELIMIT = 65535 // insertnode tries "node0" .. "node65535"
};
static constexpr float PATHFIND_DEFAULTRADIUS = 200.0f;

// Array of n elements from the clearing allocator, or null for n of zero or less. Callers count on
// zeroed memory: a new node has no links and sits at the origin without being told so. The byte
// size is computed in 32 bits, so a count read from a file must be bounded first.
template <typename T> static T *newarray(int32_t n)
{
    return n > 0 ? (T *)zo_mem_clearallocdebug(n * (int32_t)sizeof(T), __FILE__, __LINE__)
                 : nullptr;
}

// A byte copy: pointers inside the elements still point at the source's arrays afterwards, so
// zo_pathfind_copy replaces them one by one.
template <typename T> static T *copyarray(const T *a, int32_t n)
{
    T *c = newarray<T>(n);
    if (c)
        std::memcpy(c, a, sizeof(T) * (size_t)n);
    return c;
}

static void freearray(void *a)
{
    if (a)
        zo_mem_deallocdebug(a, __FILE__, __LINE__);
}

// The range check behind the node accessors: null for a null graph or an index outside
// 0..nbnode-1, which the getters turn into their default and the setters into doing nothing.
static zo_tpathfindnode *nodeat(zo_tpathfind *graph, int32_t node)
{
    return graph && node >= 0 && node < graph->nbnode ? &graph->node[node] : nullptr;
}

ZO_WORLDCHUNK_PARENTACCESSORS(pathfind, zo_tpathfind, graph)

zo_tpathfind *zo_pathfind_new()
{
    zo_tpathfind *graph = newarray<zo_tpathfind>(1);
    zo_str_copy(graph->name, "Pathfind");
    return graph;
}

zo_tpathfind *zo_pathfind_load(const char *name)
{
    return (zo_tpathfind *)zo_filechunck_loadfile(
        "zo_pathfind_load", name,
        [](int32_t f, int32_t e, int32_t s) { return (void *)zo_pathfind_loadchunck(f, e, s); });
}

static void freeoctree(zo_tpathfind *graph)
{
    // Comes before the early return, so the flat copy goes even when there is no octree to free.
    zo_pathfind_freesearch(graph);
    if (!graph->octree)
        return;
    zo_octree_free(graph->octree);
    graph->octree = nullptr;
}

// The octree's items point at nodes: stored as their indices.
static void *nodefromindex(int32_t id, void *user)
{
    return nodeat((zo_tpathfind *)user, id);
}

// Bytes left in the chunk now open, the bound for every count read from it.
static int32_t remaining(int32_t file)
{
    return zo_filechunck_getcurrentend(file) - zo_file_getpos(file);
}

// Reads one 32-bit word; floats come through here too, as their raw bits, which is why the target
// is untyped. A short read and an error left by an earlier read both count as failure.
static bool readint(int32_t file, void *v)
{
    return zo_filechunck_readint(file, v) == 4 && zo_file_error == 0;
}

// One node record of NODE; counts are checked against the bytes left before
// anything is sized from them.
static bool readnode(int32_t file, int32_t version, zo_tpathfindnode *n)
{
    if (version < PATHFIND_RAWNAME) {
        if (remaining(file) < 256 || zo_filechunck_read(file, n->name, 256) != 256)
            return false;
        // A name that fills all 256 bytes carries no terminator of its own.
        n->name[255] = 0;
    } else if (version < ZO_WORLDCHUNK_PACKEDNAME) {
        if (remaining(file) < 512)
            return false;
        zo_filechunck_readstring(file, n->name);
    } else {
        zo_filechunck_readpackedstring(file, n->name);
    }
    n->name[511] = 0;
    bool ok = zo_file_error == 0;
    // Older records go straight from name to id; zo_pathfind_loadchunck numbers those nodes at the
    // end.
    if (version >= PATHFIND_NODEINDEX)
        ok = ok && readint(file, &n->index);
    ok = ok && readint(file, &n->id) && readint(file, &n->x) && readint(file, &n->y) &&
         readint(file, &n->z) && readint(file, &n->radius) && readint(file, &n->sector) &&
         readint(file, &n->nblink);
    // A stored link takes 8 bytes, so with 100 bytes left at most 12 links are believed. On
    // failure the count goes back to 0 to match the link array, which is still null.
    if (!ok || n->nblink < 0 || n->nblink > remaining(file) / 8) {
        n->nblink = 0;
        return false;
    }
    // A negative radius is replaced by the default; zero is kept.
    if (n->radius < 0.0f)
        n->radius = PATHFIND_DEFAULTRADIUS;
    n->link = newarray<zo_tpathfindlink>(n->nblink);
    for (int32_t l = 0; ok && l < n->nblink; l++)
        ok = readint(file, &n->link[l].node) && readint(file, &n->link[l].radius);
    ok = ok && readint(file, &n->nbway);
    // Same bound as for the links, at 12 bytes per entry: node, radius and length.
    if (!ok || n->nbway < 0 || n->nbway > remaining(file) / 12) {
        n->nbway = 0;
        return false;
    }
    n->way = newarray<zo_tpathfindway>(n->nbway);
    for (int32_t w = 0; ok && w < n->nbway; w++)
        ok = readint(file, &n->way[w].node) && readint(file, &n->way[w].radius) &&
             readint(file, &n->way[w].length);
    return ok;
}

static bool readnodes(int32_t file, int32_t version, zo_tpathfind *graph)
{
    int32_t count = 0;
    // the smallest node record takes 36 bytes
    if (!readint(file, &count) || count < 0 || count > remaining(file) / 36 ||
        !zo_lowmem_canalloc((int64_t)count * (int64_t)sizeof(zo_tpathfindnode)))
        return false;
    // Set before the records are read, so that after a failure halfway zo_pathfind_free visits
    // every node; those not reached yet are zeroed and hold null arrays.
    graph->nbnode = count;
    graph->node = newarray<zo_tpathfindnode>(count);
    for (int32_t i = 0; i < count; i++)
        if (!readnode(file, version, &graph->node[i]))
            return false;
    return true;
}

// A stored way table is kept only when every row holds one entry per node.
static void checkways(zo_tpathfind *graph)
{
    // With three nodes, rows of 3, 3 and 0 entries drop the whole table, since a lookup takes the
    // destination as an index into the row. A graph without nodes has no table to keep either.
    bool whole = graph->nbnode > 0;
    for (int32_t i = 0; i < graph->nbnode; i++)
        whole = whole && graph->node[i].nbway == graph->nbnode;
    if (!whole)
        zo_pathfind_deleteway(graph);
}

// Reads VERS, NAME, FLAG, NODE and OTRE inside PATH, in that order. VERS, NAME and NODE must be
// there; the others may be missing. Each failure after PATH is opened closes it, frees the partly
// built graph and answers null. The nodes have to be complete before the octree, whose stored
// indices are resolved against them.
zo_tpathfind *zo_pathfind_loadchunck(int32_t file, int32_t end, int32_t start)
{
    if (zo_filechunck_openread(file, end, "PATH", start) < 0) {
        zo_worldchunk_error("zo_pathfind_loadchunck", "PATH", "not found!");
        return nullptr;
    }
    int32_t version = 0;
    zo_tpathfind *graph = newarray<zo_tpathfind>(1);
    if (!zo_worldchunk_readwords(file, end, "VERS", &version, 1) ||
        !zo_worldchunk_readname(file, end, "NAME", version, graph->name)) {
        zo_filechunck_close(file);
        zo_pathfind_free(graph);
        return nullptr;
    }
    // The result is not checked: a chunk without FLAG still loads.
    zo_worldchunk_readwords(file, end, "FLAG", &graph->flags, 1);
    if (zo_filechunck_openread(file, end, "NODE", 0) < 0) {
        zo_filechunck_close(file);
        zo_worldchunk_error("zo_pathfind_loadchunck", "NODE", "not found in [PATH]!");
        zo_pathfind_free(graph);
        return nullptr;
    }
    // readint fails on any error still set, so one left by earlier reading would condemn an intact
    // NODE chunk.
    zo_file_error = 0;
    const bool nodes = readnodes(file, version, graph);
    // Closes NODE whatever the outcome; the close in the failure branch below is for PATH.
    zo_filechunck_close(file);
    if (!nodes) {
        zo_filechunck_close(file);
        zo_sys_loaderror("zo_pathfind_loadchunck", "NODE", "damaged!");
        zo_pathfind_free(graph);
        return nullptr;
    }
    if (version > PATHFIND_OCTREE) {
        // Opened just to learn whether the chunk exists, and closed again before the octree loader
        // is given the same file and end.
        if (zo_filechunck_openread(file, end, "OTRE", 0) >= 0) {
            zo_filechunck_close(file);
            graph->octree = zo_octree_loadchunck(file, end, 0);
            zo_octree_updatepointer(graph->octree, nodefromindex, graph);
        }
        // An octree is kept only together with the way table, so without the flag the one just
        // read is dropped.
        if (!(graph->flags & ZO_PATHFIND_WAY))
            freeoctree(graph);
    }
    zo_filechunck_close(file);
    if (graph->flags & ZO_PATHFIND_WAY) {
        // Files up to version 256 hold no octree, so the table is built anew from the links; later
        // ones keep the stored table if it is complete.
        if (version <= PATHFIND_OCTREE) {
            zo_pathfind_deleteway(graph);
            zo_pathfind_buildway(graph);
        } else {
            checkways(graph);
        }
    }
    if (version < PATHFIND_NODEINDEX)
        zo_pathfind_update(graph);
    return graph;
}

int32_t zo_pathfind_save(zo_tpathfind *graph, const char *name)
{
    return zo_filechunck_savefile(name, graph, [](void *g, int32_t f) {
        return zo_pathfind_savechunck((zo_tpathfind *)g, f);
    });
}

// Writes the layout that readnode reads back, so the order of the fields here and there must
// change together, along with a new version limit. A null graph gives an empty PATH chunk.
int32_t zo_pathfind_savechunck(zo_tpathfind *graph, int32_t file)
{
    zo_filechunck_openwrite(file, "PATH");
    if (graph) {
        const int32_t version = zo_orvandel_getversion();
        zo_worldchunk_writeints(file, "VERS", &version, 1);
        zo_worldchunk_writename(file, "NAME", graph->name);
        zo_worldchunk_writeints(file, "FLAG", &graph->flags, 1);
        zo_filechunck_openwrite(file, "NODE");
        zo_filechunck_writeint(file, graph->nbnode);
        for (int32_t i = 0; i < graph->nbnode; i++) {
            const zo_tpathfindnode &n = graph->node[i];
            zo_filechunck_writepackedstring(file, n.name);
            for (int32_t v : {n.index, n.id})
                zo_filechunck_writeint(file, v);
            for (float v : {n.x, n.y, n.z, n.radius})
                zo_filechunck_writefloat(file, v);
            zo_filechunck_writeint(file, n.sector);
            zo_filechunck_writeint(file, n.nblink);
            for (int32_t l = 0; l < n.nblink; l++) {
                zo_filechunck_writeint(file, n.link[l].node);
                zo_filechunck_writefloat(file, n.link[l].radius);
            }
            zo_filechunck_writeint(file, n.nbway);
            for (int32_t w = 0; w < n.nbway; w++) {
                zo_filechunck_writeint(file, n.way[w].node);
                zo_filechunck_writefloat(file, n.way[w].radius);
                zo_filechunck_writefloat(file, n.way[w].length);
            }
        }
        zo_filechunck_close(file);
        // Written after NODE is closed, which makes it a neighbour of NODE inside PATH, where the
        // loader looks for it.
        zo_octree_savechunck(graph->octree, file);
    }
    return zo_filechunck_close(file);
}

int32_t zo_pathfind_free(zo_tpathfind *graph)
{
    if (!graph)
        return 0;
    freeoctree(graph);
    // The link and way arrays belong to their node and can be reached only through the node array,
    // so they go first.
    for (int32_t i = 0; i < graph->nbnode; i++) {
        freearray(graph->node[i].link);
        freearray(graph->node[i].way);
    }
    freearray(graph->node);
    // Tells the wrapper while the record still exists, since parent and callback are read from it;
    // nodes and octree are already gone by then.
    if (graph->parent && graph->callback)
        graph->callback(graph->parent);
    freearray(graph);
    return 0;
}

// Deep copy: the record is duplicated bytewise, then each pointer it owns is replaced by a copy of
// what it points at.
zo_tpathfind *zo_pathfind_copy(zo_tpathfind *graph)
{
    if (!graph)
        return nullptr;
    zo_tpathfind *copy = copyarray(graph, 1);
    // Without a parent, freeing the copy does not notify the source's wrapper.
    copy->parent = nullptr;
    copy->callback = nullptr;
    // The flat copy belongs to the source; sharing it would have both graphs free it. The copy
    // makes its own on its first search.
    copy->search = nullptr;
    copy->node = copyarray(graph->node, graph->nbnode);
    for (int32_t i = 0; i < copy->nbnode; i++) {
        zo_tpathfindnode &n = copy->node[i];
        // On the right the pointer is still the source's, brought over by the byte copy.
        n.link = copyarray(n.link, n.nblink);
        n.way = copyarray(n.way, n.nbway);
    }
    copy->octree = graph->octree ? zo_octree_copy(graph->octree) : nullptr;
    if (copy->octree) {
        zo_octree_setparentclass(copy->octree, nullptr, nullptr);
        // Resolves the items' indices against the copy, so that they point at its nodes and not at
        // the source's.
        zo_octree_updatepointer(copy->octree, nodefromindex, copy);
    }
    return copy;
}

// Makes each index equal to the array position again and drops the flat copy; the edits below end
// with it.
void zo_pathfind_update(zo_tpathfind *graph)
{
    zo_pathfind_freesearch(graph);
    for (int32_t i = 0; graph && i < graph->nbnode; i++)
        graph->node[i].index = i;
}

char *zo_pathfind_getname(zo_tpathfind *graph)
{
    return graph ? graph->name : nullptr;
}

void zo_pathfind_setname(zo_tpathfind *graph, const char *name)
{
    if (graph)
        zo_str_copy(graph->name, name);
}

int32_t zo_pathfind_getnbnode(zo_tpathfind *graph)
{
    return graph ? graph->nbnode : 0;
}

// The n of a name spelled "node<n>" without case, as "node" and n in decimal would
// spell it (no sign, no leading zero); -1 for any other name.
static int32_t nodenumber(const char *name)
{
    static const char prefix[] = "node";
    // Setting bit 0x20 turns capital letters into small ones. The terminator becomes a space,
    // which matches no prefix letter, so a short name stops the loop before its end is passed.
    for (int32_t i = 0; i < 4; i++)
        if ((name[i] | 0x20) != prefix[i])
            return -1;
    const char *digits = name + 4;
    // Refuses "node" alone and "node07", but takes "node0".
    if (!digits[0] || (digits[0] == '0' && digits[1]))
        return -1;
    int32_t n = 0;
    for (const char *c = digits; *c; c++) {
        // Testing n before it grows keeps it at 655359 or less, so a long row of digits cannot
        // overflow. "node70000" gets through the loop and is refused by the last test.
        if (*c < '0' || *c > '9' || n > PATHFIND_NAMELIMIT)
            return -1;
        n = n * 10 + (*c - '0');
    }
    return n <= PATHFIND_NAMELIMIT ? n : -1;
}

// "node<n>" with the first n that no other node is named, without case (65535 when
// every n is taken). One pass marks the numbers in use.
static void freshname(zo_tpathfind *graph, char *name)
{
    std::vector<bool> taken(PATHFIND_NAMELIMIT + 1, false);
    // Leaves out the last node, the one being named, so the node count must already include it.
    // With node0, node1 and node3 in use the answer is "node2".
    for (int32_t i = 0; i < graph->nbnode - 1; i++) {
        const int32_t n = nodenumber(graph->node[i].name);
        if (n >= 0)
            taken[(size_t)n] = true;
    }
    int32_t n = 0;
    while (n < PATHFIND_NAMELIMIT && taken[(size_t)n])
        n++;
    snprintf(name, 512, "node%d", (int)n);
}

void zo_pathfind_insertnode(zo_tpathfind *graph)
{
    if (!graph)
        return;
    // Has to come before the array is replaced, because the octree's items point into it.
    zo_pathfind_deleteway(graph);
    zo_tpathfindnode *nodes = newarray<zo_tpathfindnode>(graph->nbnode + 1);
    // The link pointers move to the new array with their nodes, so only the old array itself is
    // freed afterwards. Pointers into it, such as a name from zo_pathfind_getnodename, end here.
    if (graph->node)
        std::memcpy(nodes, graph->node, sizeof(zo_tpathfindnode) * (size_t)graph->nbnode);
    freearray(graph->node);
    graph->node = nodes;
    graph->nbnode++;
    zo_pathfind_update(graph);
    zo_tpathfindnode &n = graph->node[graph->nbnode - 1];
    freshname(graph, n.name);
    const zo_tpathfindnode *last = graph->nbnode > 1 ? &graph->node[graph->nbnode - 2] : nullptr;
    // Id and radius carry on from the previous node; the first node starts with id 1 and the
    // default radius.
    n.id = last ? last->id : 1;
    n.radius = last ? last->radius : PATHFIND_DEFAULTRADIUS;
}

// Also repairs the links of the other nodes: those to the deleted node vanish, and targets above
// it move down by one. Deleting node 2 turns links to 1, 2 and 5 into links to 1 and 4.
void zo_pathfind_deletenode(zo_tpathfind *graph, int32_t node)
{
    if (!nodeat(graph, node))
        return;
    zo_pathfind_deleteway(graph);
    for (int32_t i = 0; i < graph->nbnode; i++) {
        zo_tpathfindnode &n = graph->node[i];
        if (i == node)
            continue;
        int32_t kept = 0;
        for (int32_t l = 0; l < n.nblink; l++) {
            zo_tpathfindlink link = n.link[l];
            if (link.node == node)
                continue;
            if (link.node > node)
                link.node--;
            // Compacts in place: kept never runs ahead of l, so no unread link is overwritten.
            n.link[kept++] = link;
        }
        n.nblink = kept;
        if (!kept) {
            freearray(n.link);
            n.link = nullptr;
        }
    }
    freearray(graph->node[node].link);
    // The ranges overlap, hence memmove. Link arrays move along with their nodes, so only the
    // deleted node's array was freed.
    std::memmove(&graph->node[node], &graph->node[node + 1],
                 sizeof(zo_tpathfindnode) * (size_t)(graph->nbnode - node - 1));
    graph->nbnode--;
    if (!graph->nbnode) {
        freearray(graph->node);
        graph->node = nullptr;
    }
    zo_pathfind_update(graph);
}

// The first match wins when several nodes share a name; -1 for none, or for a null graph or name.
int32_t zo_pathfind_getnamednode(zo_tpathfind *graph, const char *name)
{
    for (int32_t i = 0; graph && name && i < graph->nbnode; i++)
        if (zo_str_cmpcase(graph->node[i].name, name) == 0)
            return i;
    return -1;
}

char *zo_pathfind_getnodename(zo_tpathfind *graph, int32_t node)
{
    zo_tpathfindnode *n = nodeat(graph, node);
    return n ? n->name : nullptr;
}

void zo_pathfind_setnodename(zo_tpathfind *graph, int32_t node, const char *name)
{
    if (zo_tpathfindnode *n = nodeat(graph, node))
        zo_str_copy(n->name, name);
}

int32_t zo_pathfind_getnodeid(zo_tpathfind *graph, int32_t node)
{
    zo_tpathfindnode *n = nodeat(graph, node);
    return n ? n->id : 0;
}

void zo_pathfind_setnodeid(zo_tpathfind *graph, int32_t node, int32_t id)
{
    if (zo_tpathfindnode *n = nodeat(graph, node))
        n->id = id;
}

void zo_pathfind_getnodepos(zo_tpathfind *graph, int32_t node, float *x, float *y, float *z)
{
    zo_tpathfindnode *n = nodeat(graph, node);
    *x = n ? n->x : 0.0f;
    *y = n ? n->y : 0.0f;
    *z = n ? n->z : 0.0f;
}

void zo_pathfind_setnodepos(zo_tpathfind *graph, int32_t node, float x, float y, float z)
{
    if (zo_tpathfindnode *n = nodeat(graph, node)) {
        // The flat copy holds the old position.
        zo_pathfind_freesearch(graph);
        n->x = x;
        n->y = y;
        n->z = z;
    }
}

float zo_pathfind_getnoderadius(zo_tpathfind *graph, int32_t node)
{
    zo_tpathfindnode *n = nodeat(graph, node);
    return n ? n->radius : 0.0f;
}

void zo_pathfind_setnoderadius(zo_tpathfind *graph, int32_t node, float radius)
{
    if (zo_tpathfindnode *n = nodeat(graph, node))
        n->radius = radius;
}

int32_t zo_pathfind_getnodesector(zo_tpathfind *graph, int32_t node)
{
    zo_tpathfindnode *n = nodeat(graph, node);
    return n ? n->sector : 0;
}

void zo_pathfind_setnodesector(zo_tpathfind *graph, int32_t node, int32_t sector)
{
    if (zo_tpathfindnode *n = nodeat(graph, node))
        n->sector = sector;
}

// Adds a link in one direction; a two-way connection takes a second call with the ends swapped.
// The target is stored as given, without a range check.
void zo_pathfind_linknode(zo_tpathfind *graph, int32_t from, int32_t to, float radius)
{
    zo_tpathfindnode *n = nodeat(graph, from);
    if (!n)
        return;
    zo_pathfind_deleteway(graph);
    // One link per target: a repeated call leaves the first radius in place, though the way table
    // is already dropped.
    for (int32_t l = 0; l < n->nblink; l++)
        if (n->link[l].node == to)
            return;
    zo_tpathfindlink *links = newarray<zo_tpathfindlink>(n->nblink + 1);
    if (n->link)
        std::memcpy(links, n->link, sizeof(zo_tpathfindlink) * (size_t)n->nblink);
    freearray(n->link);
    links[n->nblink] = {to, radius};
    n->link = links;
    n->nblink++;
    zo_pathfind_update(graph);
}

void zo_pathfind_unlinknode(zo_tpathfind *graph, int32_t from, int32_t to)
{
    zo_tpathfindnode *n = nodeat(graph, from);
    if (!n)
        return;
    zo_pathfind_deleteway(graph);
    for (int32_t l = 0; l < n->nblink; l++)
        if (n->link[l].node == to) {
            // Closes the gap in place without shrinking the array; for the last link the size is
            // zero and nothing moves.
            std::memmove(&n->link[l], &n->link[l + 1],
                         sizeof(zo_tpathfindlink) * (size_t)(n->nblink - l - 1));
            if (--n->nblink == 0) {
                freearray(n->link);
                n->link = nullptr;
            }
            zo_pathfind_update(graph);
            return;
        }
}

void zo_pathfind_unlinkall(zo_tpathfind *graph)
{
    if (!graph)
        return;
    zo_pathfind_deleteway(graph);
    for (int32_t i = 0; i < graph->nbnode; i++) {
        freearray(graph->node[i].link);
        graph->node[i].link = nullptr;
        graph->node[i].nblink = 0;
    }
    zo_pathfind_update(graph);
}

int32_t zo_pathfind_getnodenblink(zo_tpathfind *graph, int32_t node)
{
    zo_tpathfindnode *n = nodeat(graph, node);
    return n ? n->nblink : 0;
}

// The default 0 is also a valid node index, so bound link by zo_pathfind_getnodenblink before
// trusting the answer.
int32_t zo_pathfind_getnodelink(zo_tpathfind *graph, int32_t node, int32_t link)
{
    zo_tpathfindnode *n = nodeat(graph, node);
    return n && link >= 0 && link < n->nblink ? n->link[link].node : 0;
}

float zo_pathfind_getnodelinkradius(zo_tpathfind *graph, int32_t node, int32_t link)
{
    zo_tpathfindnode *n = nodeat(graph, node);
    return n && link >= 0 && link < n->nblink ? n->link[link].radius : 0.0f;
}
