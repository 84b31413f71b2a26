// Geometry tools of one 3D object: bounding sphere, work buffers, welding, snapping,
// scaling, pivots, point normals, face sorting and light smoothing across faces.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_pointgrid.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/data/zo_array.h"
#include "engine/kernel/zo_mem.h"

static const char geom_source[] = "zo_obj3d";
static const int32_t POINTSIZE = 3 * (int32_t)sizeof(float);
static const uint32_t NORMALFLAGS = 0x1FC; // force normal ... simple light

// Box over the source points and every morph point, object coordinates.
static void pointbox(const zo_tobj3d *o, float lo[3], float hi[3])
{
    for (int32_t a = 0; a < 3; a++)
        lo[a] = hi[a] = o->point[a];
    const float *arrays[2] = {o->point, o->morphpoint};
    const int32_t counts[2] = {o->nbpoint, o->morphpoint ? o->nbmorphpoint : 0};
    for (int32_t k = 0; k < 2; k++)
        for (int32_t i = 0; i < counts[k]; i++)
            for (int32_t a = 0; a < 3; a++) {
                float v = arrays[k][i * 3 + a];
                if (lo[a] > v)
                    lo[a] = v;
                if (hi[a] < v)
                    hi[a] = v;
            }
}

void zo_obj3d_makesphere(zo_tobj3d *object)
{
    if (!object || object->nbpoint <= 0)
        return;
    float lo[3], hi[3], h[3];
    pointbox(object, lo, hi);
    for (int32_t a = 0; a < 3; a++)
        h[a] = (hi[a] - lo[a]) * 0.5f;
    object->spherex = (hi[0] + lo[0]) * 0.5f;
    object->spherey = (hi[1] + lo[1]) * 0.5f;
    object->spherez = (hi[2] + lo[2]) * 0.5f;
    object->radius = zo_eng3d_sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
    object->sizex = h[0] + 0.5f;
    object->sizey = h[1] + 0.5f;
    object->sizez = h[2] + 0.5f;
}

static void freebuffer(float **buffer)
{
    if (*buffer)
        zo_mem_deallocdebug(*buffer, geom_source, __LINE__);
    *buffer = nullptr;
}

static float *newbuffer(int32_t count)
{
    return count > 0 ? (float *)zo_mem_clearallocdebug(count * POINTSIZE, geom_source, __LINE__)
                     : nullptr;
}

void zo_obj3d_makepointer(zo_tobj3d *object, zo_tscn3d *scene)
{
    object->scene = scene;
    freebuffer(&object->pointproj);
    object->pointproj = newbuffer(object->nbpoint);
    freebuffer(&object->pointdst);
    object->pointdst = newbuffer(object->nbpoint);
    object->nbwork = object->nbpoint;
    freebuffer(&object->normdst);
    if (object->nbnorm)
        object->normdst = newbuffer(object->nbnorm);
    zo_octree_updatepointer(&object->octree, zo_scn3d_updateoctreecallback, object);
    // an item naming no face would be walked as a node: such an octree goes
    const zo_toctree &t = object->octree;
    bool unresolved = false;
    for (int32_t k = 0; k < t.nbexclude && !unresolved; k++)
        unresolved = !t.exclude[k].pointer;
    for (int32_t n = 0; n < t.nbnode && !unresolved; n++)
        for (int32_t k = 0; k < t.node[n].nbitem && !unresolved; k++)
            unresolved = !t.node[n].item[k].pointer;
    if (unresolved)
        zo_obj3d_dropoctree(object);
}

// ---------------------------------------------------------------------------
// Welding

// Work arrays of a weld, kept from one weld to the next so that repeated welds do not
// fetch fresh memory each time; given back after a weld when they have grown large.
struct weldwork {
    std::vector<int32_t> target, newindex, before;
    std::vector<int32_t> table, older; // the grid of weldclosepoints
    std::vector<uint64_t> bits;
    std::vector<char> droppoint, dropface, used;

    void release()
    {
        const size_t kept = 4u << 20;
        size_t bytes = (target.capacity() + newindex.capacity() + before.capacity() +
                        table.capacity() + older.capacity()) *
                           sizeof(int32_t) +
                       bits.capacity() * sizeof(uint64_t) + droppoint.capacity() +
                       dropface.capacity() + used.capacity();
        if (bytes > kept)
            *this = weldwork();
    }
};

// Never destroyed: a program whose global allocation goes through the engine's memory
// manager stops the manager before static objects are destroyed, and freeing these
// arrays then would hand blocks back to a manager that is gone.
static weldwork &work()
{
    alignas(weldwork) static thread_local unsigned char storage[sizeof(weldwork)];
    static thread_local weldwork *w = new (storage) weldwork();
    return *w;
}

// target[i] is i for a point that stays, a lower point j that takes over its face points,
// or -1 for a point no face point names. Face points are re-indexed; points, normals and
// morph cells of the points that go are removed. Answers the number removed.
static int32_t mergepoints(zo_tobj3d *o, const std::vector<int32_t> &target)
{
    const int32_t count = o->nbpoint;
    std::vector<int32_t> &newindex = work().newindex;
    newindex.resize((size_t)count);
    int32_t kept = 0;
    for (int32_t i = 0; i < count; i++)
        newindex[i] = target[i] == i ? kept++ : target[i] >= 0 ? newindex[target[i]] : 0;
    if (kept == count)
        return 0;
    for (int32_t i = 0; i < o->nbfacepoint; i++) {
        int32_t p = o->facepoint[i].point;
        if (p >= 0 && p < count)
            o->facepoint[i].point = newindex[p];
        else if (p >= count)
            o->facepoint[i].point = p - (count - kept);
    }
    // cell c of a per-point array belongs to point c % count of frame c / count
    auto compact = [&](int32_t *n, float **cells) {
        if (!*cells)
            return;
        int32_t out = 0;
        for (int32_t c = 0, i = 0; c < *n; c++, i = i + 1 < count ? i + 1 : 0)
            if (target[(size_t)i] == i) {
                float *to = *cells + out++ * 3;
                const float *from = *cells + c * 3;
                to[0] = from[0], to[1] = from[1], to[2] = from[2];
            }
        if (out < *n)
            zo_array_deleteblockdebug(n, (void **)cells, POINTSIZE, out, *n - out, geom_source,
                                      __LINE__);
    };
    compact(&o->nbmorphpoint, &o->morphpoint);
    compact(&o->nbmorphnorm, &o->morphnorm);
    compact(&o->nbnorm, &o->norm);
    compact(&o->nbpoint, &o->point);
    return count - kept;
}

// target[p] becomes p for each point a face point names, -1 for the others.
static void markusedpoints(zo_tobj3d *o, std::vector<int32_t> &target)
{
    target.assign((size_t)o->nbpoint, -1);
    for (int32_t i = 0; i < o->nbface; i++) {
        const zo_tobj3dface &f = o->face[i];
        for (int32_t k = 0; k < f.nbpoint; k++) {
            int32_t at = f.firstfacepoint + k;
            int32_t p = at >= 0 && at < o->nbfacepoint ? o->facepoint[at].point : -1;
            if (p >= 0 && p < o->nbpoint)
                target[p] = p;
        }
    }
}

// Grid of cells four times the welding size over the surviving points, each cell holding its
// points as a chain from the newest to the oldest. The table names the newest point of each
// cell, whose coordinates give the cell back, so it stays small; a bit per hash value tells
// the empty cells that most lookups meet without a walk of the table.
struct weldgrid {
    const float *point;
    float inv;
    std::vector<int32_t> &table; // -1: empty slot
    std::vector<int32_t> &older;
    std::vector<uint64_t> &used;
    uint32_t mask = 0, usedmask = 0;

    weldgrid(const float *points, int32_t count, float size)
        : point(points), inv(0.25f / size), table(work().table), older(work().older),
          used(work().bits)
    {
        uint32_t slots = 64;
        while (slots < (uint32_t)count * 2u)
            slots <<= 1;
        table.assign(slots, -1);
        mask = slots - 1;
        older.assign((size_t)count, -1);
        uint32_t bits = 512;
        while (bits < (uint32_t)count * 16u && bits < (1u << 26))
            bits <<= 1;
        used.assign(bits / 64, 0);
        usedmask = bits - 1;
    }
    // The cell of a point, and on each axis the neighbours that may hold a point within the
    // welding size: -1 for the lower one, 1 for the upper one. A quarter of the cell is the
    // welding size; a point farther than that from a side, with a margin for rounding, needs
    // no neighbour there. Where the cell coordinates are too coarse for the margin, both
    // neighbours are searched. The grid is set off by a fraction of a cell so that the round
    // coordinates of many meshes do not lie on the cells' sides.
    void cellof(int32_t p, int32_t key[3], int32_t lo[3], int32_t hi[3]) const
    {
        for (int32_t a = 0; a < 3; a++) {
            float c = point[p * 3 + a] * inv + 0.3719f;
            c = c > 1.0e9f ? 1.0e9f : c < -1.0e9f ? -1.0e9f : c == c ? c : 0.0f;
            const float f = floorf(c), t = c - f;
            key[a] = (int32_t)f;
            const bool coarse = !(c > -65536.0f && c < 65536.0f);
            lo[a] = coarse || t < 0.28125f ? -1 : 0;
            hi[a] = coarse || t > 0.71875f ? 1 : 0;
        }
    }
    static uint32_t hash(int32_t x, int32_t y, int32_t z) { return zo_tpointgrid::hash(x, y, z); }
    bool maybe(uint32_t h) const { return (used[(h & usedmask) >> 6] >> (h & 63)) & 1u; }
    // the slot of the cell, or the empty slot where it would go
    int32_t &slot(int32_t x, int32_t y, int32_t z, uint32_t h)
    {
        for (uint32_t k = h & mask;; k = (k + 1) & mask) {
            int32_t &s = table[k];
            if (s < 0)
                return s;
            int32_t key[3], lo[3], hi[3];
            cellof(s, key, lo, hi);
            if (key[0] == x && key[1] == y && key[2] == z)
                return s;
        }
    }
    void add(const int32_t key[3], int32_t p)
    {
        const uint32_t h = hash(key[0], key[1], key[2]);
        used[(h & usedmask) >> 6] |= (uint64_t)1 << (h & 63);
        int32_t &s = slot(key[0], key[1], key[2], h);
        older[(size_t)p] = s;
        s = p;
    }
};

// The points no face point names go. Each other point goes to the lowest surviving point
// within the welding size among them, as a scan of every pair in index order would do. Surviving
// points lie in the grid; a point within the size of another lies in its cell or in a neighbour
// that cellof names for it, and the lowest near enough of all these cells' points is taken.
static int32_t weldclosepoints(zo_tobj3d *o, float size)
{
    const int32_t count = o->nbpoint;
    std::vector<int32_t> &target = work().target;
    markusedpoints(o, target);
    if (!(size > 0.0f))
        return mergepoints(o, target);
    const float limit = size * size;
    weldgrid grid(o->point, count, size);
    for (int32_t b = 0; b < count; b++) {
        if (target[(size_t)b] < 0)
            continue;
        const float *pb = o->point + b * 3;
        int32_t key[3], lo[3], hi[3];
        grid.cellof(b, key, lo, hi);
        int32_t best = -1;
        for (int32_t z = key[2] + lo[2]; z <= key[2] + hi[2]; z++)
            for (int32_t y = key[1] + lo[1]; y <= key[1] + hi[1]; y++)
                for (int32_t x = key[0] + lo[0]; x <= key[0] + hi[0]; x++) {
                    const uint32_t h = weldgrid::hash(x, y, z);
                    if (!grid.maybe(h))
                        continue;
                    // a cell holds few points, as those that stay are the welding size apart:
                    // all are read for the lowest one near enough
                    for (int32_t a = grid.slot(x, y, z, h); a >= 0; a = grid.older[(size_t)a]) {
                        if (best >= 0 && a > best)
                            continue;
                        const float *pa = o->point + a * 3;
                        float ex = pa[0] - pb[0], ey = pa[1] - pb[1], ez = pa[2] - pb[2];
                        if (ex * ex + ey * ey + ez * ez < limit)
                            best = a;
                    }
                }
        target[b] = best >= 0 ? best : b;
        if (best < 0)
            grid.add(key, b);
    }
    return mergepoints(o, target);
}

// Face point ranges inside the array that share no face point: removals from them can
// then be made in one compaction, with the result of removing one point at a time.
static bool disjointranges(const zo_tobj3d *o)
{
    if (o->nbfacepoint < 0 || (o->nbfacepoint > 0 && !o->facepoint))
        return false;
    // most objects list their faces in the order of their ranges: one look at each face
    int32_t end = 0, i = 0;
    for (; i < o->nbface; i++) {
        const zo_tobj3dface &f = o->face[i];
        if (f.firstfacepoint < end || (int64_t)f.firstfacepoint + f.nbpoint > o->nbfacepoint)
            break;
        end = f.firstfacepoint + (int32_t)f.nbpoint;
    }
    if (i == o->nbface)
        return true;
    std::vector<char> &used = work().used;
    used.assign((size_t)o->nbfacepoint, 0);
    for (int32_t i = 0; i < o->nbface; i++) {
        const zo_tobj3dface &f = o->face[i];
        if (f.firstfacepoint < 0 || (int64_t)f.firstfacepoint + f.nbpoint > o->nbfacepoint)
            return false;
        for (int32_t k = f.firstfacepoint; k < f.firstfacepoint + (int32_t)f.nbpoint; k++) {
            if (used[(size_t)k])
                return false;
            used[(size_t)k] = 1;
        }
    }
    return true;
}

// Removes the marked face points and the marked faces in one pass each: the kept face
// points close up in order and each kept face's first index moves down by the points
// removed before it.
static void compact(zo_tobj3d *o, const std::vector<char> &droppoint,
                    const std::vector<char> &dropface)
{
    std::vector<int32_t> &before = work().before;
    before.assign((size_t)o->nbfacepoint + 1, 0);
    int32_t kept = 0;
    for (int32_t k = 0; k < o->nbfacepoint; k++) {
        before[(size_t)k + 1] = before[(size_t)k] + (droppoint[(size_t)k] ? 1 : 0);
        if (!droppoint[(size_t)k])
            o->facepoint[kept++] = o->facepoint[k];
    }
    int32_t faces = 0;
    for (int32_t i = 0; i < o->nbface; i++) {
        if (dropface[(size_t)i])
            continue;
        zo_tobj3dface f = o->face[i];
        const int32_t first = f.firstfacepoint, n = f.nbpoint;
        f.firstfacepoint = first - before[(size_t)first];
        f.nbpoint = (uint16_t)(n - (before[(size_t)(first + n)] - before[(size_t)first]));
        o->face[faces++] = f;
    }
    if (kept < o->nbfacepoint)
        zo_array_deleteblockdebug(&o->nbfacepoint, (void **)&o->facepoint,
                                  (int32_t)sizeof(zo_tobj3dfacepoint), kept, o->nbfacepoint - kept,
                                  geom_source, __LINE__);
    if (faces < o->nbface)
        zo_array_deleteblockdebug(&o->nbface, (void **)&o->face, (int32_t)sizeof(zo_tobj3dface),
                                  faces, o->nbface - faces, geom_source, __LINE__);
}

// In each face, the corner after the first one that repeats its predecessor goes, then
// a last corner that repeats the first.
static int32_t dropduplicatecorners(zo_tobj3d *o)
{
    int32_t removed = 0;
    if (disjointranges(o)) {
        std::vector<char> &droppoint = work().droppoint, &dropface = work().dropface;
        droppoint.assign((size_t)o->nbfacepoint, 0);
        dropface.assign((size_t)o->nbface, 0);
        for (int32_t i = 0; i < o->nbface; i++) {
            const zo_tobj3dface &f = o->face[i];
            const zo_tobj3dfacepoint *p = o->facepoint + f.firstfacepoint;
            int32_t n = f.nbpoint, skipped = -1;
            for (int32_t k = 0; k + 1 < n; k++)
                if (p[k].point == p[k + 1].point) {
                    skipped = k + 1;
                    droppoint[(size_t)(f.firstfacepoint + skipped)] = 1;
                    removed++;
                    n--;
                    break;
                }
            // the last corner left, past the one skipped
            const int32_t last = skipped >= 0 && skipped <= n - 1 ? n : n - 1;
            if (n > 1 && p[0].point == p[last].point) {
                droppoint[(size_t)(f.firstfacepoint + last)] = 1;
                removed++;
            }
        }
        if (removed)
            compact(o, droppoint, dropface);
        return removed;
    }
    for (int32_t i = 0; i < o->nbface; i++) {
        const zo_tobj3dface &f = o->face[i];
        const zo_tobj3dfacepoint *p = o->facepoint + f.firstfacepoint;
        for (int32_t k = 0; k + 1 < f.nbpoint; k++)
            if (p[k].point == p[k + 1].point) {
                zo_obj3d_deletefacepoint(o, i, k + 1);
                removed++;
                break;
            }
        int32_t n = o->face[i].nbpoint;
        p = o->facepoint + o->face[i].firstfacepoint;
        if (n > 1 && p[0].point == p[n - 1].point) {
            zo_obj3d_deletefacepoint(o, i, n - 1);
            removed++;
        }
    }
    return removed;
}

static int32_t dropdegeneratefaces(zo_tobj3d *o)
{
    int32_t removed = 0;
    if (disjointranges(o)) {
        std::vector<char> &droppoint = work().droppoint, &dropface = work().dropface;
        droppoint.assign((size_t)o->nbfacepoint, 0);
        dropface.assign((size_t)o->nbface, 0);
        for (int32_t i = 0; i < o->nbface; i++) {
            const zo_tobj3dface &f = o->face[i];
            if (f.nbpoint >= 3)
                continue;
            dropface[(size_t)i] = 1;
            removed++;
            for (int32_t k = 0; k < f.nbpoint; k++)
                droppoint[(size_t)(f.firstfacepoint + k)] = 1;
        }
        if (removed)
            compact(o, droppoint, dropface);
        return removed;
    }
    for (int32_t i = o->nbface - 1; i >= 0; i--)
        if (o->face[i].nbpoint < 3) {
            zo_obj3d_deleteface(o, i);
            removed++;
        }
    return removed;
}

void zo_obj3d_weld(zo_tobj3d *object)
{
    if (!object)
        return;
    zo_obj3d_dropoctree(object);
    const float size = ptr_teng3d->weldingsize;
    int32_t removed;
    do {
        weldclosepoints(object, size);
        removed = dropduplicatecorners(object);
        removed += dropdegeneratefaces(object);
    } while (removed);
    work().release();
    if (object->nbnorm)
        zo_obj3d_makenormpts(object);
    zo_obj3d_makepointer(object, object->scene);
    zo_obj3d_makesphere(object);
}

// ---------------------------------------------------------------------------
// Snapping

// A point of the second object within the welding size of a point of the first (world
// positions, squared distance against the squared size) moves onto it. The first's points
// are taken in order and each is compared with the second's points where they stand then,
// so a moved point can move again onto a later point of the first. The second's points do
// not read one another: each follows its own chain of moves, which is what the search
// below finds point by point.

static bool within(float ax, float ay, float az, float bx, float by, float bz, float limit)
{
    float dx = ax - bx, dy = ay - by, dz = az - bz;
    return dx * dx + dy * dy + dz * dz < limit;
}

// Every pair in turn: the form for sizes whose square overflows and for objects sharing
// their points.
static void snapplain(zo_tobj3d *first, zo_tobj3d *second, float limit)
{
    for (int32_t i = 0; i < first->nbpoint; i++) {
        const float *p = first->point + i * 3;
        float px = p[0] + first->posx, py = p[1] + first->posy, pz = p[2] + first->posz;
        for (int32_t j = 0; j < second->nbpoint; j++) {
            float *q = second->point + j * 3;
            if (within(px, py, pz, q[0] + second->posx, q[1] + second->posy, q[2] + second->posz,
                       limit)) {
                q[0] = px - second->posx;
                q[1] = py - second->posy;
                q[2] = pz - second->posz;
            }
        }
    }
}

static bool sharepoints(const zo_tobj3d *a, const zo_tobj3d *b)
{
    const uintptr_t a0 = (uintptr_t)a->point, a1 = a0 + (uintptr_t)a->nbpoint * POINTSIZE;
    const uintptr_t b0 = (uintptr_t)b->point, b1 = b0 + (uintptr_t)b->nbpoint * POINTSIZE;
    return a->nbpoint > 0 && b->nbpoint > 0 && a0 < b1 && b0 < a1;
}

static void worldof(const zo_tobj3d *o, int32_t i, float w[3])
{
    const float *p = o->point + i * 3;
    w[0] = p[0] + o->posx;
    w[1] = p[1] + o->posy;
    w[2] = p[2] + o->posz;
}

static bool finite3(const float w[3])
{
    return std::isfinite(w[0]) && std::isfinite(w[1]) && std::isfinite(w[2]);
}

namespace
{

// World box of the finite points of an object. Points that are not finite never come
// within a finite size of anything.
struct snapbox {
    float lo[3], hi[3];
    bool any = false;

    void add(const float w[3])
    {
        for (int32_t a = 0; a < 3; a++) {
            lo[a] = any ? std::fmin(lo[a], w[a]) : w[a];
            hi[a] = any ? std::fmax(hi[a], w[a]) : w[a];
        }
        any = true;
    }
    void of(const zo_tobj3d *o)
    {
        any = false;
        for (int32_t i = 0; i < o->nbpoint; i++) {
            float w[3];
            worldof(o, i, w);
            if (finite3(w))
                add(w);
        }
    }
};

// Whether no point of box a is within the limit of a point of box b. Differences round
// monotonically, so a - b lies between the rounded differences of the boxes' facing sides,
// and one axis on which that gap's square reaches the limit is enough.
bool apart(const snapbox &a, const float blo[3], const float bhi[3], float limit)
{
    for (int32_t k = 0; k < 3; k++) {
        const float low = a.lo[k] - bhi[k], high = a.hi[k] - blo[k];
        if ((low >= 0.0f && low * low >= limit) || (high <= 0.0f && high * high >= limit))
            return true;
    }
    return false;
}

// The first object's finite points in cells of twice the reach of the limit, sorted by
// cell and, within a cell, by index. A point within the limit of another lies in its cell
// or a neighbour: the reach covers the rounding of the distance test, and the cell
// coordinates are computed in double and clamped, which keeps neighbours neighbours.
// A cell's slot keeps the range [first, last) of its entries.
struct snapgrid {
    struct entry {
        int32_t x, y, z, point;
    };
    std::vector<float> world; // world positions of the first's points
    std::vector<entry> entries;
    zo_tpointgrid cells;
    double inv = 0.0;

    static int32_t cellof(float v, double inv) { return zo_tpointgrid::cellof(v, inv); }

    void build(const zo_tobj3d *o, float limit, snapbox &box)
    {
        inv = 1.0 / (2.0 * std::sqrt((double)limit) * (1.0 + 1.0 / (1 << 20)));
        world.resize((size_t)o->nbpoint * 3);
        entries.clear();
        box.any = false;
        for (int32_t i = 0; i < o->nbpoint; i++) {
            float *w = &world[(size_t)i * 3];
            worldof(o, i, w);
            if (!finite3(w))
                continue;
            box.add(w);
            entries.push_back({cellof(w[0], inv), cellof(w[1], inv), cellof(w[2], inv), i});
        }
        std::sort(entries.begin(), entries.end(), [](const entry &a, const entry &b) {
            if (a.x != b.x)
                return a.x < b.x;
            if (a.y != b.y)
                return a.y < b.y;
            if (a.z != b.z)
                return a.z < b.z;
            return a.point < b.point;
        });
        cells.reset(entries.size());
        for (size_t i = 0; i < entries.size();) {
            size_t j = i + 1;
            const entry &e = entries[i];
            while (j < entries.size() && entries[j].x == e.x && entries[j].y == e.y &&
                   entries[j].z == e.z)
                j++;
            const size_t k = cells.find(e.x, e.y, e.z);
            cells.take(k, e.x, e.y, e.z);
            cells.table[k].first = (int32_t)i;
            cells.table[k].last = (int32_t)j;
            i = j;
        }
    }

    // The lowest point of the first above last within the limit of w, or -1.
    int32_t next(const float w[3], int32_t last, float limit) const
    {
        int32_t key[3], lo[3], hi[3];
        for (int32_t a = 0; a < 3; a++) {
            key[a] = cellof(w[a], inv);
            zo_tpointgrid::around(key[a], &lo[a], &hi[a]);
        }
        int32_t best = -1;
        for (int32_t x = lo[0]; x <= hi[0]; x++)
            for (int32_t y = lo[1]; y <= hi[1]; y++)
                for (int32_t z = lo[2]; z <= hi[2]; z++) {
                    const zo_tpointgrid::slot &s = cells.table[cells.find(x, y, z)];
                    for (int32_t k = s.first; k < s.last; k++) {
                        const int32_t p = entries[(size_t)k].point;
                        if (p <= last)
                            continue;
                        if (best >= 0 && p >= best)
                            break;
                        const float *v = &world[(size_t)p * 3];
                        if (within(v[0], v[1], v[2], w[0], w[1], w[2], limit)) {
                            best = p;
                            break;
                        }
                    }
                }
        return best;
    }
};

// Snaps the second object onto the grid's (the first's) points; its box grows with the
// points that move.
void snapfast(const snapgrid &grid, const snapbox &firstbox, zo_tobj3d *second, snapbox &secondbox,
              float limit)
{
    for (int32_t j = 0; j < second->nbpoint; j++) {
        float w[3];
        worldof(second, j, w);
        if (!finite3(w) || apart(firstbox, w, w, limit))
            continue;
        for (int32_t last = -1;;) {
            last = grid.next(w, last, limit);
            if (last < 0)
                break;
            float *q = second->point + j * 3;
            const float *p = &grid.world[(size_t)last * 3];
            q[0] = p[0] - second->posx;
            q[1] = p[1] - second->posy;
            q[2] = p[2] - second->posz;
            worldof(second, j, w);
            if (!finite3(w))
                break;
            secondbox.add(w);
        }
    }
}

struct snapwork {
    snapgrid grid;
    std::vector<snapbox> boxes;
};

snapwork &snapping()
{
    static thread_local snapwork w;
    return w;
}

// The squared welding size, or 0 when no distance can be below it.
float snaplimit()
{
    const float size = ptr_teng3d->weldingsize;
    const float limit = size * size;
    return limit > 0.0f ? limit : 0.0f;
}

} // namespace

void zo_obj3d_snapobj3d(zo_tobj3d *first, zo_tobj3d *second)
{
    if (!first || !second || first == second)
        return;
    zo_obj3d_dropoctree(first);
    zo_obj3d_dropoctree(second);
    const float limit = snaplimit();
    if (limit == 0.0f || first->nbpoint <= 0 || second->nbpoint <= 0)
        return;
    if (!(limit <= FLT_MAX) || sharepoints(first, second)) {
        snapplain(first, second, limit);
        return;
    }
    snapbox firstbox, secondbox;
    secondbox.of(second);
    snapgrid &grid = snapping().grid;
    grid.build(first, limit, firstbox);
    if (firstbox.any && secondbox.any && !apart(firstbox, secondbox.lo, secondbox.hi, limit))
        snapfast(grid, firstbox, second, secondbox, limit);
}

void zo_obj3d_snapall(zo_tobj3d *objects, int32_t count, zo_tobj3dsnapstep step, void *user)
{
    if (!objects || count < 2)
        return;
    for (int32_t k = 0; k < count; k++)
        zo_obj3d_dropoctree(&objects[k]);
    const float limit = snaplimit();
    if (limit == 0.0f) {
        for (int32_t i = 0; step && i < count; i++)
            step(user, i);
        return;
    }
    // objects sharing points move one another's: only the plain order gives their result
    std::vector<std::pair<uintptr_t, int32_t>> ranges;
    for (int32_t k = 0; k < count; k++)
        if (objects[k].nbpoint > 0)
            ranges.push_back({(uintptr_t)objects[k].point, k});
    std::sort(ranges.begin(), ranges.end());
    bool shared = false;
    for (size_t k = 1; k < ranges.size() && !shared; k++)
        shared = sharepoints(&objects[ranges[k - 1].second], &objects[ranges[k].second]);
    if (shared || !(limit <= FLT_MAX)) {
        for (int32_t i = 0; i < count; i++) {
            if (step)
                step(user, i);
            for (int32_t j = i + 1; j < count; j++)
                snapplain(&objects[i], &objects[j], limit);
        }
        return;
    }
    snapwork &work = snapping();
    work.boxes.assign((size_t)count, snapbox());
    for (int32_t k = 0; k < count; k++)
        work.boxes[(size_t)k].of(&objects[k]);
    // object i no longer moves once its turn as the first has come: its grid serves every
    // later object, and the boxes (grown as points move) keep away the objects out of reach
    for (int32_t i = 0; i < count; i++) {
        if (step)
            step(user, i);
        const snapbox &reach = work.boxes[(size_t)i];
        snapbox firstbox;
        bool built = false;
        for (int32_t j = i + 1; j < count && reach.any; j++) {
            snapbox &box = work.boxes[(size_t)j];
            if (!box.any || apart(reach, box.lo, box.hi, limit))
                continue;
            if (!built) {
                work.grid.build(&objects[i], limit, firstbox);
                built = true;
            }
            if (!apart(firstbox, box.lo, box.hi, limit))
                snapfast(work.grid, firstbox, &objects[j], box, limit);
        }
    }
    if (work.grid.entries.capacity() > (1u << 20))
        work = snapwork();
}

// ---------------------------------------------------------------------------
// Scale and pivot

void zo_obj3d_scale(zo_tobj3d *object, float factor)
{
    if (!object || object->nbpoint <= 0)
        return;
    zo_obj3d_dropoctree(object);
    float *scalars[] = {&object->posx,    &object->posy,    &object->posz,   &object->spherex,
                        &object->spherey, &object->spherez, &object->radius, &object->sizex,
                        &object->sizey,   &object->sizez};
    for (float *v : scalars)
        *v *= factor;
    for (int32_t i = 0; i < object->nbpoint * 3; i++)
        object->point[i] *= factor;
    for (int32_t k = 0; k < object->nbquatern; k++) {
        object->quatern[k].x *= factor;
        object->quatern[k].y *= factor;
        object->quatern[k].z *= factor;
    }
    for (int32_t i = 0; object->morphpoint && i < object->nbmorphpoint * 3; i++)
        object->morphpoint[i] *= factor;
}

void zo_obj3d_changepivot(zo_tobj3d *object, float x, float y, float z)
{
    if (!object || object->nbpoint <= 0)
        return;
    zo_obj3d_dropoctree(object);
    const float d[3] = {object->posx - x, object->posy - y, object->posz - z};
    for (int32_t i = 0; i < object->nbpoint; i++)
        for (int32_t a = 0; a < 3; a++)
            object->point[i * 3 + a] += d[a];
    for (int32_t i = 0; object->morphpoint && i < object->nbmorphpoint; i++)
        for (int32_t a = 0; a < 3; a++)
            object->morphpoint[i * 3 + a] += d[a];
    object->spherex += d[0];
    object->spherey += d[1];
    object->spherez += d[2];
    object->posx = x;
    object->posy = y;
    object->posz = z;
}

void zo_obj3d_centerpivot(zo_tobj3d *object)
{
    if (!object || object->nbpoint <= 0)
        return;
    float lo[3], hi[3];
    pointbox(object, lo, hi);
    zo_obj3d_changepivot(object, object->posx + (lo[0] + hi[0]) * 0.5f,
                         object->posy + (lo[1] + hi[1]) * 0.5f,
                         object->posz + (lo[2] + hi[2]) * 0.5f);
}

void zo_obj3d_centerpivoty(zo_tobj3d *object)
{
    if (!object || object->nbpoint <= 0)
        return;
    float lo[3], hi[3];
    pointbox(object, lo, hi);
    zo_obj3d_changepivot(object, object->posx + (lo[0] + hi[0]) * 0.5f, object->posy + hi[1],
                         object->posz + (lo[2] + hi[2]) * 0.5f);
}

// ---------------------------------------------------------------------------
// Normals

int32_t zo_obj3d_addfannormals(const float (*pos)[3], int32_t n, int32_t k, float sum[3])
{
    int32_t count = 0;
    if (n < 3)
        return 0;
    auto add = [&](int32_t a, int32_t b, int32_t c) {
        const float *p = pos[a], *q = pos[b], *r = pos[c];
        float nx, ny, nz;
        zo_eng3d_getcrossproduct(p[0], p[1], p[2], q[0], q[1], q[2], r[0], r[1], r[2], &nx, &ny,
                                 &nz);
        float len = zo_eng3d_sqrt(nx * nx + ny * ny + nz * nz);
        if (len == 0.0f)
            len = 1.0f;
        sum[0] += nx / len;
        sum[1] += ny / len;
        sum[2] += nz / len;
        count++;
    };
    if (k == 0)
        for (int32_t m = 2; m < n; m++)
            add(0, m - 1, m);
    else if (k == 1)
        add(0, 1, 2);
    else if (k == n - 1)
        add(0, n - 2, n - 1);
    else {
        add(0, k - 1, k);
        add(0, k, k + 1);
    }
    return count;
}

// The sum divided by the count, made unit length; the fallback when shorter than 0.5.
static void finishnormal(float sum[3], int32_t count, float fallbacky, float *out)
{
    if (count == 0)
        count = 1;
    for (int32_t a = 0; a < 3; a++)
        sum[a] /= (float)count;
    float len = zo_eng3d_sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
    if (len != 0.0f)
        for (int32_t a = 0; a < 3; a++)
            sum[a] /= len;
    len = zo_eng3d_sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
    if (len < 0.5f) {
        sum[0] = 0.0f;
        sum[1] = fallbacky;
        sum[2] = 0.0f;
    }
    memcpy(out, sum, POINTSIZE);
}

// Corner positions of a face: frame -1 the source points, else that morph frame.
static void faceposition(zo_tobj3d *o, int32_t face, int32_t frame, std::vector<float> &pos)
{
    const zo_tobj3dface &f = o->face[face];
    pos.assign((size_t)f.nbpoint * 3, 0.0f);
    for (int32_t k = 0; k < f.nbpoint; k++) {
        int32_t at = f.firstfacepoint + k;
        int32_t p = at >= 0 && at < o->nbfacepoint ? o->facepoint[at].point : -1;
        if (p < 0 || p >= o->nbpoint)
            continue;
        if (frame < 0)
            memcpy(&pos[k * 3], o->point + p * 3, POINTSIZE);
        else
            zo_obj3d_getindexedmorphanim(o, frame, p, &pos[k * 3], &pos[k * 3 + 1],
                                         &pos[k * 3 + 2]);
    }
}

// Normals of every point for the source points (frame -1) or a morph frame.
static void pointnormals(zo_tobj3d *o, int32_t frame, float *out, float fallbacky)
{
    const int32_t count = o->nbpoint;
    std::vector<float> sum((size_t)count * 3, 0.0f);
    std::vector<int32_t> n((size_t)count, 0);
    std::vector<float> pos;
    for (int32_t i = 0; i < o->nbface; i++) {
        const zo_tobj3dface &f = o->face[i];
        faceposition(o, i, frame, pos);
        for (int32_t k = 0; k < f.nbpoint; k++) {
            int32_t at = f.firstfacepoint + k;
            int32_t p = at >= 0 && at < o->nbfacepoint ? o->facepoint[at].point : -1;
            if (p >= 0 && p < count)
                n[p] += zo_obj3d_addfannormals((const float(*)[3])pos.data(), f.nbpoint, k,
                                               &sum[p * 3]);
        }
    }
    for (int32_t p = 0; p < count; p++)
        finishnormal(&sum[p * 3], n[p], fallbacky, out + p * 3);
}

void zo_obj3d_makenormpts(zo_tobj3d *object)
{
    if (!object || object->nbpoint <= 0)
        return;
    const int32_t count = object->nbpoint;
    zo_array_freedebug(&object->nbnorm, (void **)&object->norm, geom_source, __LINE__);
    zo_array_insertblockdebug(&object->nbnorm, (void **)&object->norm, POINTSIZE, 0, count,
                              geom_source, __LINE__);
    zo_array_freedebug(&object->nbmorphnorm, (void **)&object->morphnorm, geom_source, __LINE__);
    if (object->nbmorph > 0)
        zo_array_insertblockdebug(&object->nbmorphnorm, (void **)&object->morphnorm, POINTSIZE, 0,
                                  object->nbmorph * count, geom_source, __LINE__);
    if (!object->norm)
        return;
    pointnormals(object, -1, object->norm, -0.999999f);
    for (int32_t f = 0; object->morphnorm && f < object->nbmorph; f++)
        pointnormals(object, f, object->morphnorm + f * count * 3, 0.9999f);
}

void zo_obj3d_deletenormpts(zo_tobj3d *object)
{
    if (object->nbnorm == 0)
        return;
    freebuffer(&object->normdst);
    zo_array_freedebug(&object->nbmorphnorm, (void **)&object->morphnorm, geom_source, __LINE__);
    zo_array_freedebug(&object->nbnorm, (void **)&object->norm, geom_source, __LINE__);
}

void zo_obj3d_getnormalfacepoint(zo_tobj3d *object, int32_t face, int32_t corner, float *x,
                                 float *y, float *z)
{
    *x = *y = *z = 0.0f;
    if (!object || face < 0 || face >= object->nbface || corner < 0 ||
        corner >= object->face[face].nbpoint)
        return;
    int32_t at = object->face[face].firstfacepoint + corner;
    if (at < 0 || at >= object->nbfacepoint)
        return;
    int32_t p = object->facepoint[at].point;
    if (object->nbnorm) {
        if (p >= 0 && p < object->nbnorm) {
            *x = object->norm[p * 3];
            *y = object->norm[p * 3 + 1];
            *z = object->norm[p * 3 + 2];
        }
        return;
    }
    bool all = (object->flags & NORMALFLAGS) != 0;
    float sum[3] = {0.0f, 0.0f, 0.0f};
    int32_t count = 0;
    std::vector<float> pos;
    for (int32_t g = all ? 0 : face; g < (all ? object->nbface : face + 1); g++) {
        const zo_tobj3dface &f = object->face[g];
        faceposition(object, g, -1, pos);
        for (int32_t j = 0; j < f.nbpoint; j++) {
            int32_t fj = f.firstfacepoint + j;
            if (fj >= 0 && fj < object->nbfacepoint && object->facepoint[fj].point == p)
                count += zo_obj3d_addfannormals((const float(*)[3])pos.data(), f.nbpoint, j, sum);
        }
    }
    float out[3];
    finishnormal(sum, count, -0.9999f, out);
    *x = out[0];
    *y = out[1];
    *z = out[2];
}

void zo_obj3d_getnormalface(zo_tobj3d *object, int32_t face, float *x, float *y, float *z)
{
    float sum[3] = {0.0f, 0.0f, 0.0f};
    int32_t n = object && face >= 0 && face < object->nbface ? object->face[face].nbpoint : 0;
    for (int32_t k = 0; k < n; k++) {
        float c[3];
        zo_obj3d_getnormalfacepoint(object, face, k, &c[0], &c[1], &c[2]);
        for (int32_t a = 0; a < 3; a++)
            sum[a] += c[a];
    }
    float out[3];
    finishnormal(sum, n, -0.9999f, out);
    *x = out[0];
    *y = out[1];
    *z = out[2];
}

// ---------------------------------------------------------------------------
// Sorting and light

static int32_t faceafter(void *a, void *b, void *)
{
    const auto *fa = (const zo_tobj3dface *)a, *fb = (const zo_tobj3dface *)b;
    if (fa->material[0] != fb->material[0])
        return fa->material[0] > fb->material[0];
    return fa->rendermode[0] > fb->rendermode[0];
}

void zo_obj3d_sortface(zo_tobj3d *object)
{
    if (!object)
        return;
    zo_obj3d_dropoctree(object);
    zo_tobj3dface spare;
    zo_array_sort(object->nbface, object->face, (int32_t)sizeof(zo_tobj3dface), faceafter, &spare,
                  nullptr);
}

void zo_obj3d_smoothlight(zo_tscn3d *scene, zo_tobj3d *object)
{
    if (!scene || !object)
        return;
    const int32_t a = zo_scn3d_getobj3dindex(scene, object);
    if (a < 0 || a >= scene->nbobj3d || &scene->obj3d[a] != object ||
        !(object->flags & NORMALFLAGS))
        return;
    const float size = ptr_teng3d->weldingsize;
    const zo_tobj3d *o = object;
    for (int32_t i = 0; i < o->nbface; i++) {
        const zo_tobj3dface &fi = o->face[i];
        for (int32_t j = 0; j < fi.nbpoint; j++) {
            zo_tobj3dfacepoint &pj = o->facepoint[fi.firstfacepoint + j];
            if (pj.point < 0 || pj.point >= o->nbpoint)
                continue;
            const float *e = o->point + pj.point * 3;
            uint32_t sum[3] = {pj.bakedcolor[1], pj.bakedcolor[2], pj.bakedcolor[3]};
            uint32_t w = 1;
            bool copied = false;
            for (int32_t k = 0; k < scene->nbobj3d && !copied; k++) {
                const zo_tobj3d *K = &scene->obj3d[k];
                float rr = K->radius + o->radius;
                if (!within(K->posx + K->spherex, K->posy + K->spherey, K->posz + K->spherez,
                            o->posx + o->spherex, o->posy + o->spherey, o->posz + o->spherez, rr))
                    continue;
                for (int32_t l = 0; l < K->nbface && !copied; l++) {
                    const zo_tobj3dface &fl = K->face[l];
                    if (!(fl.smoothgroup & fi.smoothgroup))
                        continue;
                    for (int32_t m = 0; m < fl.nbpoint; m++) {
                        if (k == a && l == i && m == j)
                            continue;
                        const zo_tobj3dfacepoint &pm = K->facepoint[fl.firstfacepoint + m];
                        if (pm.point < 0 || pm.point >= K->nbpoint)
                            continue;
                        const float *q = K->point + pm.point * 3;
                        if (!within(e[0] + o->posx, e[1] + o->posy, e[2] + o->posz, q[0] + K->posx,
                                    q[1] + K->posy, q[2] + K->posz, size))
                            continue;
                        if (k < a || (k == a && (l < i || (l == i && m < j)))) {
                            memcpy(pj.bakedcolor, pm.bakedcolor, 4);
                            copied = true;
                            break;
                        }
                        sum[0] += pm.bakedcolor[1];
                        sum[1] += pm.bakedcolor[2];
                        sum[2] += pm.bakedcolor[3];
                        w++;
                    }
                }
            }
            if (copied)
                continue;
            pj.bakedcolor[1] = (uint8_t)(sum[0] / w);
            pj.bakedcolor[2] = (uint8_t)(sum[1] / w);
            pj.bakedcolor[3] = (uint8_t)(sum[2] / w);
        }
    }
}
