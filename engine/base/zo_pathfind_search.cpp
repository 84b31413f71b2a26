// Nearest-node searches over a flat copy of the node octree: the nodes in the walk's order
// (each node before its children, children in their order, a node's items before its
// children), each with the box of the node centres below it, so that the walk runs as one
// loop and skips whole subtrees that cannot change its answer.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_octree.h"
#include "engine/base/zo_pathfind.h"
#include "platform/wii/zo_lowdriver.h"

namespace
{

struct flatnode {
    float lo[3], hi[3];  // box of the item centres in the subtree; empty: lo > hi
    int32_t end;         // one past the subtree
    int32_t first, last; // its own items
};

// What the walk's octree-node test reads, and the way up.
struct flatsphere {
    float cx, cy, cz, radius;
    int32_t parent;
};

struct flatitem {
    float x, y, z;
    int32_t node; // graph node index
};

// A node of the item tree that finds the nearest items: the box of its items and either
// two children or, for a leaf, a run of item places (items[first .. last)).
struct kdnode {
    float lo[3], hi[3];
    int32_t left, right; // -1 for a leaf
    int32_t first, last;
};

} // namespace

struct zo_tpathfindsearch {
    // what the copy was made from
    const zo_toctree *octree;
    const zo_tpathfindnode *nodes;
    int32_t nbnode;
    // false when the octree holds something the walk treats apart (items kept outside the
    // tree, items without a node, a node whose index is not its place, values that are not
    // finite): the searches then take the octree walk itself
    bool usable;
    std::vector<flatnode> node;
    std::vector<flatsphere> sphere;
    std::vector<flatitem> item;
    std::vector<int32_t> holder; // flat node of each item
    std::vector<kdnode> kd;      // node 0 is the root
    std::vector<int32_t> kditem; // item places in the leaves' order
};

namespace
{

constexpr float infinity = std::numeric_limits<float>::infinity();

bool finite(float a, float b, float c)
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
}

// Copies node o of the octree and its subtree as the walk reaches them.
bool flatten(zo_tpathfindsearch *t, const zo_tpathfind *graph, int32_t o, int32_t parent,
             int32_t depth)
{
    const zo_toctree *tree = t->octree;
    const zo_toctreenode &n = tree->node[o];
    if (depth > ZO_OCTREE_MAXLEVEL || (int32_t)t->node.size() >= tree->nbnode ||
        !finite(n.centrex, n.centrey, n.centrez) || !std::isfinite(n.radius))
        return false;
    const int32_t k = (int32_t)t->node.size();
    t->node.push_back({{infinity, infinity, infinity},
                       {-infinity, -infinity, -infinity},
                       0,
                       (int32_t)t->item.size(),
                       0});
    t->sphere.push_back({n.centrex, n.centrey, n.centrez, n.radius, parent});
    for (int32_t i = 0; i < n.nbitem; i++) {
        const zo_tpathfindnode *p = (const zo_tpathfindnode *)n.item[i].pointer;
        const uintptr_t base = (uintptr_t)graph->node, address = (uintptr_t)p;
        const uintptr_t at = (address - base) / sizeof(zo_tpathfindnode);
        if (!p || address < base || at >= (uintptr_t)graph->nbnode || p != &graph->node[at] ||
            p->index != (int32_t)at || !finite(p->x, p->y, p->z))
            return false;
        t->item.push_back({p->x, p->y, p->z, (int32_t)at});
        t->holder.push_back(k);
    }
    t->node[k].last = (int32_t)t->item.size();
    for (int32_t c = 0; c < n.nbchild; c++) {
        const int32_t id = n.child[c].id;
        if (id < 0 || id >= tree->nbnode || (tree->node[id].flags & ZO_OCTREENODE_SKIP))
            continue;
        if (!flatten(t, graph, id, k, depth + 1))
            return false;
    }
    t->node[k].end = (int32_t)t->node.size();
    return true;
}

// Boxes from the items up: a node's box holds its items and its children's boxes.
void boxes(zo_tpathfindsearch *t)
{
    for (int32_t k = (int32_t)t->node.size() - 1; k >= 0; k--) {
        flatnode &n = t->node[k];
        for (int32_t i = n.first; i < n.last; i++) {
            const float c[3] = {t->item[i].x, t->item[i].y, t->item[i].z};
            for (int32_t a = 0; a < 3; a++) {
                n.lo[a] = std::min(n.lo[a], c[a]);
                n.hi[a] = std::max(n.hi[a], c[a]);
            }
        }
        const int32_t p = t->sphere[k].parent;
        if (p < 0)
            continue;
        for (int32_t a = 0; a < 3; a++) {
            t->node[p].lo[a] = std::min(t->node[p].lo[a], n.lo[a]);
            t->node[p].hi[a] = std::max(t->node[p].hi[a], n.hi[a]);
        }
    }
}

// Leaves hold at most this many items.
constexpr int32_t KDLEAF = 8;

// The item tree over items[first .. last) of kditem: split at the median of the box's
// longest side.
int32_t kdbuild(zo_tpathfindsearch *t, int32_t first, int32_t last)
{
    const int32_t k = (int32_t)t->kd.size();
    kdnode n = {
        {infinity, infinity, infinity}, {-infinity, -infinity, -infinity}, -1, -1, first, last};
    for (int32_t i = first; i < last; i++) {
        const flatitem &it = t->item[t->kditem[i]];
        const float c[3] = {it.x, it.y, it.z};
        for (int32_t a = 0; a < 3; a++) {
            n.lo[a] = std::min(n.lo[a], c[a]);
            n.hi[a] = std::max(n.hi[a], c[a]);
        }
    }
    t->kd.push_back(n);
    if (last - first <= KDLEAF)
        return k;
    int32_t axis = 0;
    for (int32_t a = 1; a < 3; a++)
        if (n.hi[a] - n.lo[a] > n.hi[axis] - n.lo[axis])
            axis = a;
    const int32_t middle = first + (last - first) / 2;
    std::nth_element(t->kditem.begin() + first, t->kditem.begin() + middle,
                     t->kditem.begin() + last, [t, axis](int32_t a, int32_t b) {
                         const flatitem &p = t->item[a], &q = t->item[b];
                         return (axis == 0 ? p.x < q.x : axis == 1 ? p.y < q.y : p.z < q.z);
                     });
    const int32_t left = kdbuild(t, first, middle);
    const int32_t right = kdbuild(t, middle, last);
    t->kd[k].left = left;
    t->kd[k].right = right;
    return k;
}

zo_tpathfindsearch *searchof(zo_tpathfind *graph)
{
    zo_tpathfindsearch *t = graph->search;
    if (t && t->octree == graph->octree && t->nodes == graph->node && t->nbnode == graph->nbnode)
        return t;
    zo_pathfind_freesearch(graph);
    t = new zo_tpathfindsearch{
        graph->octree, graph->node, graph->nbnode, false, {}, {}, {}, {}, {}, {}};
    graph->search = t;
    const zo_toctree *tree = graph->octree;
    if (tree->nbexclude == 0 && tree->nbnode > 0 && flatten(t, graph, 0, -1, 0)) {
        boxes(t);
        for (int32_t i = 0; i < (int32_t)t->item.size(); i++)
            t->kditem.push_back(i);
        if (!t->item.empty())
            kdbuild(t, 0, (int32_t)t->item.size());
        t->usable = true;
    }
    return t;
}

// The searches may compare squared distances and skip subtrees by their boxes only while
// the engine's square root is the correctly rounded one, which keeps every order.
bool exactroot()
{
    zo_eng3d_sqrt(1.0f);
    return ptr_teng3d->backend.sqrt == &zo_lowdriver_sqrt;
}

float root(float x)
{
    return x <= 0.0f ? 0.0f : std::sqrt(x);
}

// Per axis, how far the point lies outside the box; no item centre in the box is nearer
// on that axis, and rounding keeps that order, so a sum of squares of these is never
// above the same sum for an item.
struct gap {
    float x, y, z;
    template <typename N>
    gap(const N &n, float px, float py, float pz)
        : x(std::max(std::max(n.lo[0] - px, px - n.hi[0]), 0.0f)),
          y(std::max(std::max(n.lo[1] - py, py - n.hi[1]), 0.0f)),
          z(std::max(std::max(n.lo[2] - pz, pz - n.hi[2]), 0.0f))
    {
    }
    float squared() const { return x * x + y * y + z * z; }
    float weighted() const { return x * x + z * z + 4.0f * y * y; }
};

// The octree walk of both searches, node for node: an octree node is entered while no
// best node exists or while its sphere's distance is within the best distance; an item
// becomes the best when it is strictly nearer and in sight. A subtree whose box cannot
// hold an item strictly nearer than the best is passed over: none of its items would
// change the search nor be asked about sight.
void walk(const zo_tpathfindsearch *t, zo_tpathfind *graph, bool flat,
          bool (*insight)(const zo_tpathfindnode &))
{
    zo_tpathfindfindnodecb *s = ptr_tpathfindfindnodecb;
    const float px = s->x, py = s->y, pz = s->z;
    int32_t best = -1;
    float distance = 0.0f, squared = 0.0f, weighted = 0.0f;
    const int32_t count = (int32_t)t->node.size();
    for (int32_t k = 0; k < count;) {
        const flatnode &n = t->node[k];
        if (k > 0 && best >= 0) {
            const gap g(n, px, py, pz);
            if (flat ? g.weighted() >= weighted : g.squared() >= squared) {
                k = n.end;
                continue;
            }
            const flatsphere &c = t->sphere[k];
            const float dx = c.cx - px, dy = c.cy - py, dz = c.cz - pz;
            if (!(root(dx * dx + dy * dy + dz * dz) - c.radius <= distance)) {
                k = n.end;
                continue;
            }
        }
        for (int32_t i = n.first; i < n.last; i++) {
            const flatitem &it = t->item[i];
            const float dx = it.x - px, dy = it.y - py, dz = it.z - pz;
            const float sq = dx * dx + dy * dy + dz * dz;
            if (flat) {
                const float w = dx * dx + dz * dz + 4.0f * dy * dy;
                if (best >= 0 && !(w < weighted))
                    continue;
                if (!insight(graph->node[it.node]))
                    continue;
                best = it.node;
                weighted = w;
                distance = root(sq);
            } else {
                if (best >= 0 && !(sq < squared))
                    continue;
                const float d = root(sq);
                if (best >= 0 && !(d < distance))
                    continue;
                if (!insight(graph->node[it.node]))
                    continue;
                best = it.node;
                distance = d;
                squared = sq;
            }
        }
        k++;
    }
    s->node = best;
    s->distance = distance;
    s->weighted = weighted;
}

// The greatest square whose root is d.
float rootlimit(float sq, float d)
{
    for (float next = std::nextafter(sq, infinity); root(next) == d;
         next = std::nextafter(sq, infinity))
        sq = next;
    return sq;
}

struct nearestsearch {
    const zo_tpathfindsearch *t;
    float px, py, pz;
    bool flat;         // by the weighted square (2D), else by the distance
    int32_t best = -1; // item place
    float value = infinity;
    float limit = infinity; // the greatest square that can still equal the value

    void items(const kdnode &n)
    {
        for (int32_t k = n.first; k < n.last; k++) {
            const int32_t i = t->kditem[k];
            const flatitem &it = t->item[i];
            const float dx = it.x - px, dy = it.y - py, dz = it.z - pz;
            const float sq =
                flat ? dx * dx + dz * dz + 4.0f * dy * dy : dx * dx + dy * dy + dz * dz;
            if (best >= 0 && sq > limit)
                continue;
            const float v = flat ? sq : root(sq);
            if (best < 0 || v < value) {
                limit = flat ? sq : rootlimit(sq, v);
                best = i;
                value = v;
            } else if (v == value && i < best)
                best = i;
        }
    }

    float reach(const kdnode &n) const
    {
        const gap g(n, px, py, pz);
        return flat ? g.weighted() : g.squared();
    }

    // Nearer child first; a child is passed over only when every item in it is farther
    // than the best value, so every item at that value is met.
    void visit(int32_t k)
    {
        const kdnode &n = t->kd[k];
        if (n.left < 0) {
            items(n);
            return;
        }
        const float gl = reach(t->kd[n.left]), gr = reach(t->kd[n.right]);
        visit(gl <= gr ? n.left : n.right);
        if (best < 0 || (gl <= gr ? gr : gl) <= limit)
            visit(gl <= gr ? n.right : n.left);
    }
};

// Searches without sight tests. The walk's answer is the first item in walk order at the
// least distance (2D: least weighted square) whenever the walk is sure to reach it: once
// reached it becomes the best (no item before it is as near) and stays so (none is
// nearer). The distance the walk compares octree nodes with is that of its best item,
// never below the least distance m of all items, so an item is sure to be reached when
// every octree node above it has its sphere's distance within m. The item tree finds
// that item and m; false when some node above it fails the test, and the walk has to run.
bool nearest(const zo_tpathfindsearch *t, bool flat)
{
    zo_tpathfindfindnodecb *s = ptr_tpathfindfindnodecb;
    if (t->kd.empty())
        return false;
    nearestsearch near = {t, s->x, s->y, s->z, false};
    near.visit(0);
    nearestsearch weighted = {t, s->x, s->y, s->z, true};
    if (flat)
        weighted.visit(0);
    const int32_t best = flat ? weighted.best : near.best;
    if (best < 0)
        return false;
    for (int32_t k = t->holder[best]; k > 0; k = t->sphere[k].parent) {
        const flatsphere &c = t->sphere[k];
        const float dx = c.cx - s->x, dy = c.cy - s->y, dz = c.cz - s->z;
        if (!(root(dx * dx + dy * dy + dz * dz) - c.radius <= near.value))
            return false;
    }
    const flatitem &it = t->item[best];
    const float dx = it.x - s->x, dy = it.y - s->y, dz = it.z - s->z;
    s->node = it.node;
    s->distance = root(dx * dx + dy * dy + dz * dz);
    if (flat)
        s->weighted = weighted.value;
    return true;
}

} // namespace

void zo_pathfind_freesearch(zo_tpathfind *graph)
{
    if (!graph || !graph->search)
        return;
    delete graph->search;
    graph->search = nullptr;
}

bool zo_pathfind_flatsearch(zo_tpathfind *graph, bool flat,
                            bool (*insight)(const zo_tpathfindnode &))
{
    const zo_tpathfindfindnodecb *s = ptr_tpathfindfindnodecb;
    if (!finite(s->x, s->y, s->z) || !exactroot())
        return false;
    const zo_tpathfindsearch *t = searchof(graph);
    if (!t->usable)
        return false;
    if ((!s->world || !s->sight) && nearest(t, flat))
        return true;
    walk(t, graph, flat, insight);
    return true;
}
