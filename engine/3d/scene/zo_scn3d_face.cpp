// Face restructuring of a scene: polygons cut into triangles, neighbouring compatible
// faces merged into polygons, and small faces in flat regions removed towards a face
// count. New faces go through the immediate renderer's vertex collection and are never
// drawn; every tool ends by welding the scene.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_pointgrid.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/scene/zo_scn3d_intern.h"
#include "engine/3d/scene/zo_scn3d_toolsintern.h"
#include "engine/data/zo_array.h"
#include "engine/script/zo_vubtools.h"

static const char face_source[] = "zo_scn3d_face";

enum {
    PURGEBATCH = 8192, // operations between two purges of orphan points
    MAXPOLYGON = 256,  // the immediate renderer's vertex limit
};
static const double OPTIMIZE_START = 322122547200.0;

struct vec3 {
    float x, y, z;
};

static vec3 sub(vec3 a, vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
static float dot(vec3 a, vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
static float dist2(vec3 a, vec3 b)
{
    const vec3 d = sub(a, b);
    return dot(d, d);
}

// Normalised (p1 - p0) x (p2 - p1); zero for a degenerate triangle.
static vec3 trianglenormal(vec3 p0, vec3 p1, vec3 p2)
{
    const vec3 a = sub(p1, p0), b = sub(p2, p1);
    vec3 n = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    const float l = std::sqrt(dot(n, n));
    if (l > 0.0f) {
        n.x /= l;
        n.y /= l;
        n.z /= l;
    }
    return n;
}

// Object-space position of a corner.
static vec3 cornerpos(const zo_tobj3d *o, int32_t facepoint)
{
    const float *p = o->point + 3 * o->facepoint[facepoint].point;
    return {p[0], p[1], p[2]};
}

static vec3 worldpos(const zo_tobj3d *o, int32_t facepoint)
{
    const vec3 p = cornerpos(o, facepoint);
    return {p.x + o->posx, p.y + o->posy, p.z + o->posz};
}

// Normal of a face's first triangle in world positions.
static vec3 facenormal(const zo_tobj3d *o, const zo_tobj3dface &f)
{
    if (f.nbpoint < 3)
        return {0, 0, 0};
    const int32_t c = f.firstfacepoint;
    return trianglenormal(worldpos(o, c), worldpos(o, c + 1), worldpos(o, c + 2));
}

// A corner of a face to build: its position with the corner record it came from.
struct corner {
    vec3 pos;
    zo_tobj3dfacepoint point;
};

// Appends a face of the corners with the model face's channels and flags, through the
// immediate renderer; answers 1 when the face was added.
static int32_t newface(zo_tscn3d *scene, int32_t index, const zo_tobj3dface &model,
                       const std::vector<corner> &corners)
{
    int32_t materials[4], alphas[4], reds[4], greens[4], blues[4], modes[4];
    for (int32_t c = 0; c < 4; c++) {
        materials[c] = model.material[c];
        alphas[c] = model.color[c][0];
        reds[c] = model.color[c][1];
        greens[c] = model.color[c][2];
        blues[c] = model.color[c][3];
        modes[c] = model.rendermode[c];
        zo_render_shader(c, materials[c], alphas[c], reds[c], greens[c], blues[c], modes[c]);
    }
    zo_render_begin(ZO_RENDER_BEGINONESIDED);
    for (const corner &k : corners) {
        zo_render_vertex(k.pos.x, k.pos.y, k.pos.z, k.point.bakedcolor[1], k.point.bakedcolor[2],
                         k.point.bakedcolor[3]);
        for (int32_t c = 0; c < 4; c++)
            zo_render_mapchannel(k.point.u[c], k.point.v[c]);
    }
    zo_render_abort();
    const int32_t before = scene->obj3d[index].nbface;
    // the work buffers are made once the merging is over
    scn3d_appendrenderedface(scene, index, model.nbchannel, model.effectchannel, model.smoothgroup,
                             materials, alphas, reds, greens, blues, modes,
                             (int32_t)(model.flags & ZO_OBJ3DFACE_DOUBLESIDED));
    zo_tobj3d *o = &scene->obj3d[index];
    if (o->nbface != before + 1)
        return 0;
    o->face[o->nbface - 1].flags = model.flags;
    return 1;
}

static corner takecorner(const zo_tobj3d *o, int32_t facepoint)
{
    return {cornerpos(o, facepoint), o->facepoint[facepoint]};
}

// Deletes the points no corner names, keeping the order of the others.
static void purgepoints(zo_tobj3d *o)
{
    std::vector<int32_t> map((size_t)o->nbpoint, -1);
    for (int32_t k = 0; k < o->nbfacepoint; k++) {
        const int32_t p = o->facepoint[k].point;
        if (p >= 0 && p < o->nbpoint)
            map[(size_t)p] = 0;
    }
    int32_t kept = 0;
    const bool normals = o->nbnorm == o->nbpoint && o->norm;
    for (int32_t p = 0; p < o->nbpoint; p++) {
        if (map[(size_t)p] < 0)
            continue;
        map[(size_t)p] = kept;
        std::memmove(o->point + 3 * kept, o->point + 3 * p, 3 * sizeof(float));
        if (normals)
            std::memmove(o->norm + 3 * kept, o->norm + 3 * p, 3 * sizeof(float));
        kept++;
    }
    if (kept == o->nbpoint)
        return;
    for (int32_t k = 0; k < o->nbfacepoint; k++) {
        int32_t &p = o->facepoint[k].point;
        if (p >= 0 && p < o->nbpoint)
            p = map[(size_t)p];
    }
    const int32_t gone = o->nbpoint - kept;
    zo_array_deleteblockdebug(&o->nbpoint, (void **)&o->point, 3 * (int32_t)sizeof(float), kept,
                              gone, face_source, __LINE__);
    if (normals)
        zo_array_deleteblockdebug(&o->nbnorm, (void **)&o->norm, 3 * (int32_t)sizeof(float), kept,
                                  gone, face_source, __LINE__);
}

// ---------------------------------------------------------------------------
// Trianglify

static void trianglifyobject(zo_tscn3d *scene, int32_t index)
{
    int32_t deleted = 0;
    for (int32_t k = scene->obj3d[index].nbface - 1; k >= 0; k--) {
        const zo_tobj3d *o = &scene->obj3d[index];
        const zo_tobj3dface model = o->face[k];
        if (model.nbpoint >= 3 && model.firstfacepoint >= 0 &&
            model.firstfacepoint + model.nbpoint <= o->nbfacepoint) {
            std::vector<corner> all;
            for (int32_t c = 0; c < model.nbpoint; c++)
                all.push_back(takecorner(o, model.firstfacepoint + c));
            for (int32_t j = 0; j + 2 < model.nbpoint; j++)
                newface(scene, index, model, {all[0], all[(size_t)j + 1], all[(size_t)j + 2]});
        }
        zo_obj3d_deleteface(&scene->obj3d[index], k);
        if (++deleted % PURGEBATCH == 0 || k == 0)
            purgepoints(&scene->obj3d[index]);
    }
}

void zo_scn3d_trianglify(zo_tscn3d *scene)
{
    if (!scene)
        return;
    {
        scn3dtools_progress progress("Trianglifying...");
        for (int32_t i = 0; i < scene->nbobj3d; i++) {
            progress.show(i * 256 / scene->nbobj3d);
            zo_obj3d_dropoctree(&scene->obj3d[i]);
            if (scene->obj3d[i].nbmorph == 0)
                trianglifyobject(scene, i);
            zo_obj3d_makepointer(&scene->obj3d[i], scene);
        }
    }
    zo_scn3d_weld(scene);
}

// ---------------------------------------------------------------------------
// Ngonify

static bool samechannels(const zo_tobj3dface &a, const zo_tobj3dface &b)
{
    if (a.nbchannel != b.nbchannel)
        return false;
    for (int32_t c = 0; c < a.nbchannel && c < 4; c++)
        if (a.rendermode[c] != b.rendermode[c] || a.material[c] != b.material[c] ||
            std::memcmp(a.color[c], b.color[c], 4) != 0)
            return false;
    return true;
}

static bool uvclose(const zo_tobj3dfacepoint &a, const zo_tobj3dfacepoint &b, int32_t nbchannel)
{
    for (int32_t c = 0; c < 4; c++) {
        const float ua = c < nbchannel ? a.u[c] : 0.0f, ub = c < nbchannel ? b.u[c] : 0.0f;
        const float va = c < nbchannel ? a.v[c] : 0.0f, vb = c < nbchannel ? b.v[c] : 0.0f;
        if (std::fabs(ua - ub) > 1.1f || std::fabs(va - vb) > 1.1f)
            return false;
    }
    return true;
}

// The edges tried on a face of n corners, in order: all of them, or the two through
// corner 0 (edges 0 and n - 1). nbedges counts them, edge gives the i-th.
static int32_t nbedges(int32_t n, bool thorough)
{
    return thorough ? n : 2;
}
static int32_t edge(int32_t i, int32_t n, bool thorough)
{
    return thorough || i == 0 ? i : n - 1;
}

// Whether every fan triangle turns like the first (world positions).
static bool fanpasses(const zo_tobj3d *o, const zo_tobj3dface &f)
{
    const int32_t c = f.firstfacepoint;
    const vec3 p0 = worldpos(o, c);
    const vec3 n0 = trianglenormal(p0, worldpos(o, c + 1), worldpos(o, c + 2));
    for (int32_t j = 1; j + 2 < f.nbpoint; j++) {
        const vec3 nj = trianglenormal(p0, worldpos(o, c + j + 1), worldpos(o, c + j + 2));
        if (dist2(nj, n0) > 1.0f)
            return false;
    }
    return true;
}

static void rotatecorners(zo_tobj3d *o, const zo_tobj3dface &f)
{
    zo_tobj3dfacepoint *p = o->facepoint + f.firstfacepoint;
    const zo_tobj3dfacepoint first = p[0];
    std::memmove(p, p + 1, (size_t)(f.nbpoint - 1) * sizeof(zo_tobj3dfacepoint));
    p[f.nbpoint - 1] = first;
}

// Removes the object's last face and its corners, which are the last of the corner array
// (what a face just built leaves).
static void droplastface(zo_tobj3d *o)
{
    const int32_t nf = o->nbface - 1;
    const zo_tobj3dface f = o->face[nf];
    if (f.nbpoint > 0 && f.firstfacepoint + f.nbpoint == o->nbfacepoint) {
        zo_array_deleteblockdebug(&o->nbfacepoint, (void **)&o->facepoint,
                                  (int32_t)sizeof(zo_tobj3dfacepoint), f.firstfacepoint, f.nbpoint,
                                  face_source, __LINE__);
        zo_array_deletecelldebug(&o->nbface, (void **)&o->face, (int32_t)sizeof(zo_tobj3dface), nf,
                                 face_source, __LINE__);
    } else {
        zo_obj3d_deleteface(o, nf);
    }
}

// Tries to merge faces a and b of the object; answers 1 when their merged face was
// appended (the caller removes a and b), with *attempts counting the faces built.
static int32_t trymerge(zo_tscn3d *scene, int32_t index, int32_t a, int32_t b, int32_t level,
                        int32_t *attempts)
{
    const float w = ptr_teng3d->weldingsize;
    zo_tobj3d *o = &scene->obj3d[index];
    const zo_tobj3dface A = o->face[a], B = o->face[b];
    const int32_t nA = A.nbpoint, nB = B.nbpoint;
    if (nA < 3 || nB < 3 || nA + nB - 2 > MAXPOLYGON || !samechannels(A, B))
        return 0;
    const float d2 = dist2(facenormal(o, A), facenormal(o, B));
    if (!(d2 < 1.0f))
        return 0;
    const bool thorough = level == 1 && d2 < 0.01f;
    int32_t k = -1, m = -1;
    for (int32_t i = 0; i < nbedges(nA, thorough); i++) {
        const int32_t ka = edge(i, nA, thorough);
        const int32_t a0 = A.firstfacepoint + ka, a1 = A.firstfacepoint + (ka + 1) % nA;
        for (int32_t j = 0; j < nbedges(nB, thorough); j++) {
            const int32_t mb = edge(j, nB, thorough);
            const int32_t b0 = B.firstfacepoint + mb, b1 = B.firstfacepoint + (mb + 1) % nB;
            if (dist2(worldpos(o, a0), worldpos(o, b1)) <= w * w &&
                dist2(worldpos(o, a1), worldpos(o, b0)) <= w * w &&
                uvclose(o->facepoint[a0], o->facepoint[b1], A.nbchannel) &&
                uvclose(o->facepoint[a1], o->facepoint[b0], A.nbchannel)) {
                k = ka;
                m = mb;
                break;
            }
        }
        if (k >= 0)
            break;
    }
    if (k < 0)
        return 0;
    std::vector<corner> merged;
    for (int32_t i = 0; i < k; i++)
        merged.push_back(takecorner(o, A.firstfacepoint + i));
    for (int32_t i = m + 1; i < nB; i++)
        merged.push_back(takecorner(o, B.firstfacepoint + i));
    for (int32_t i = 0; i < m; i++)
        merged.push_back(takecorner(o, B.firstfacepoint + i));
    for (int32_t i = k + 1; i < nA; i++)
        merged.push_back(takecorner(o, A.firstfacepoint + i));
    if (!newface(scene, index, A, merged))
        return 0;
    (*attempts)++;
    o = &scene->obj3d[index];
    const int32_t nf = o->nbface - 1;
    bool pass = fanpasses(o, o->face[nf]);
    for (int32_t r = 0; !pass && thorough && r < o->face[nf].nbpoint; r++) {
        rotatecorners(o, o->face[nf]);
        pass = fanpasses(o, o->face[nf]);
    }
    if (!pass) {
        droplastface(o);
        return 0;
    }
    return 1;
}

// The faces that can share an edge with a face, for the merge search: a merge needs two
// corners of the one within the welding size of two of the other, so only faces with a
// corner in the grid cells that the reach about the face's corners touches (the welding
// size widened a little against rounding; cells at least twice that) can merge with it. Faces
// are known by their slot in the face array, which the search only appends to.
class mergeindex
{
public:
    // False when the grid cannot serve the object (a welding size that is not small and
    // finite, or corners too far out for whole cell numbers): the merge search scans.
    bool build(const zo_tobj3d *o)
    {
        const float w = ptr_teng3d->weldingsize;
        if (!(w >= 0.0f && w <= 1.0e6f))
            return false;
        reach = (double)w * 1.001 + 1.0e-6;
        cell = std::max(2.0 * reach, 1.0e-3);
        cells.clear();
        alive.clear();
        seen.clear();
        query = 0;
        for (int32_t f = 0; f < o->nbface; f++)
            if (!add(o, f))
                return false;
        return true;
    }

    // The live faces in slots after slot a that can merge with it, in slot order.
    const std::vector<int32_t> &partners(const zo_tobj3d *o, int32_t a)
    {
        found.clear();
        const zo_tobj3dface &f = o->face[a];
        keys.clear();
        for (int32_t c = 0; c < f.nbpoint; c++) {
            if (!named(o, f.firstfacepoint + c))
                continue;
            const vec3 p = worldpos(o, f.firstfacepoint + c);
            int64_t lo[3], hi[3];
            if (!cellof(p, -reach, lo) || !cellof(p, reach, hi))
                continue;
            for (int64_t x = lo[0]; x <= hi[0]; x++)
                for (int64_t y = lo[1]; y <= hi[1]; y++)
                    for (int64_t z = lo[2]; z <= hi[2]; z++)
                        keys.push_back(key(x, y, z));
        }
        query++;
        for (uint64_t k : keys) {
            const auto it = cells.find(k);
            if (it == cells.end())
                continue;
            // faces merged away leave the cell as they are met
            std::vector<int32_t> &list = it->second;
            size_t n = 0;
            for (int32_t other : list) {
                if (!alive[(size_t)other])
                    continue;
                list[n++] = other;
                if (other > a && seen[(size_t)other] != query) {
                    seen[(size_t)other] = query;
                    found.push_back(other);
                }
            }
            list.resize(n);
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    // The faces in slots a and b were replaced by the face in the last slot; false when
    // the grid cannot take it.
    bool merged(const zo_tobj3d *o, int32_t a, int32_t b)
    {
        alive[(size_t)b] = 0;
        alive[(size_t)a] = 0;
        return add(o, o->nbface - 1);
    }

private:
    double reach = 0.0, cell = 1.0;
    std::vector<uint64_t> keys;
    std::unordered_map<uint64_t, std::vector<int32_t>> cells; // slots of faces with a corner
    std::vector<int32_t> found;
    std::vector<char> alive;    // by slot
    std::vector<uint32_t> seen; // by slot: the last query that found the face
    uint32_t query = 0;

    // Faces whose cells share a key merely meet more often: the merge test decides.
    static uint64_t key(int64_t x, int64_t y, int64_t z)
    {
        return (uint64_t)x * 0x9E3779B97F4A7C15ull ^ (uint64_t)y * 0xC2B2AE3D27D4EB4Full ^
               (uint64_t)z * 0x165667B19E3779F9ull;
    }

    // Whether a corner names a point of the object (the grid passes over one that does
    // not).
    static bool named(const zo_tobj3d *o, int32_t facepoint)
    {
        if (facepoint < 0 || facepoint >= o->nbfacepoint)
            return false;
        const int32_t p = o->facepoint[facepoint].point;
        return p >= 0 && p < o->nbpoint;
    }

    // The cell of a position moved by shift on every axis; false for one that is not
    // finite (such a corner is never within the welding size of another).
    bool cellof(vec3 p, double shift, int64_t k[3]) const
    {
        const float v[3] = {p.x, p.y, p.z};
        for (int32_t i = 0; i < 3; i++) {
            if (!std::isfinite(v[i]))
                return false;
            k[i] = (int64_t)std::floor(((double)v[i] + shift) / cell);
        }
        return true;
    }

    bool add(const zo_tobj3d *o, int32_t f)
    {
        alive.push_back(1);
        seen.push_back(0);
        const zo_tobj3dface &face = o->face[f];
        for (int32_t c = 0; c < face.nbpoint; c++) {
            if (!named(o, face.firstfacepoint + c))
                continue;
            const vec3 p = worldpos(o, face.firstfacepoint + c);
            if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) &&
                !(std::fabs(p.x) <= 1.0e9f && std::fabs(p.y) <= 1.0e9f && std::fabs(p.z) <= 1.0e9f))
                return false;
            int64_t k[3];
            if (!cellof(p, 0.0, k))
                continue;
            std::vector<int32_t> &list = cells[key(k[0], k[1], k[2])];
            if (list.empty() || list.back() != f)
                list.push_back(f);
        }
        return true;
    }
};

// The face slots still holding a face, in order: the slot of the n-th live face and the
// count of live faces, each in logarithmic time (a binary indexed tree over the slots).
class liveslots
{
public:
    // n live slots, room for up to capacity slots in all
    void reset(int32_t n, int32_t capacity)
    {
        tree.assign((size_t)capacity + 1, 0);
        for (size_t i = 1; i < tree.size(); i++) {
            tree[i] += i <= (size_t)n ? 1 : 0;
            const size_t parent = i + (i & (0 - i));
            if (parent < tree.size())
                tree[parent] += tree[i];
        }
        slots = n;
        count = n;
    }
    bool haveroom() const { return (size_t)slots + 1 < tree.size(); }
    void push()
    {
        change(slots++, 1);
        count++;
    }
    void kill(int32_t slot)
    {
        change(slot, -1);
        count--;
    }
    // The slot of the live face of rank n (0 first), for n below count.
    int32_t select(int32_t n) const
    {
        size_t at = 0;
        size_t step = 1;
        while (step * 2 < tree.size())
            step *= 2;
        int32_t left = n + 1;
        for (; step > 0; step /= 2)
            if (at + step < tree.size() && tree[at + step] < left) {
                at += step;
                left -= tree[at];
            }
        return (int32_t)at;
    }
    int32_t count = 0;

private:
    void change(int32_t slot, int32_t by)
    {
        for (size_t i = (size_t)slot + 1; i < tree.size(); i += i & (0 - i))
            tree[i] += by;
    }
    std::vector<int32_t> tree;
    int32_t slots = 0;
};

// Whether every face's corners lie in the corner array and no two faces share one: the
// slots of merged faces can then wait to be removed together.
static bool cornersapart(const zo_tobj3d *o)
{
    std::vector<std::pair<int32_t, int32_t>> blocks;
    blocks.reserve((size_t)o->nbface);
    for (int32_t f = 0; f < o->nbface; f++) {
        const zo_tobj3dface &face = o->face[f];
        if (face.firstfacepoint < 0 || face.firstfacepoint + face.nbpoint > o->nbfacepoint)
            return false;
        if (face.nbpoint > 0)
            blocks.emplace_back(face.firstfacepoint, face.nbpoint);
    }
    std::sort(blocks.begin(), blocks.end());
    for (size_t i = 1; i < blocks.size(); i++)
        if (blocks[i - 1].first + blocks[i - 1].second > blocks[i].first)
            return false;
    return true;
}

// Cuts the corner and face arrays to their first kept and left cells.
static void shrinkfaces(zo_tobj3d *o, int32_t kept, int32_t left)
{
    if (kept < o->nbfacepoint)
        zo_array_deleteblockdebug(&o->nbfacepoint, (void **)&o->facepoint,
                                  (int32_t)sizeof(zo_tobj3dfacepoint), kept, o->nbfacepoint - kept,
                                  face_source, __LINE__);
    if (left < o->nbface)
        zo_array_deleteblockdebug(&o->nbface, (void **)&o->face, (int32_t)sizeof(zo_tobj3dface),
                                  left, o->nbface - left, face_source, __LINE__);
}

// Removes the faces of the dead slots with their corners in one pass; the other faces and
// corners keep their order (what deleting them one by one leaves).
static void removedead(zo_tobj3d *o, const std::vector<char> &dead)
{
    std::vector<char> gone((size_t)o->nbfacepoint, 0);
    for (int32_t f = 0; f < o->nbface; f++)
        if (dead[(size_t)f])
            std::fill(gone.begin() + o->face[f].firstfacepoint,
                      gone.begin() + o->face[f].firstfacepoint + o->face[f].nbpoint, 1);
    std::vector<int32_t> newindex((size_t)o->nbfacepoint + 1);
    int32_t kept = 0;
    for (int32_t k = 0; k < o->nbfacepoint; k++) {
        newindex[(size_t)k] = kept;
        if (!gone[(size_t)k])
            o->facepoint[kept++] = o->facepoint[k];
    }
    newindex[(size_t)o->nbfacepoint] = kept;
    int32_t left = 0;
    for (int32_t f = 0; f < o->nbface; f++) {
        if (dead[(size_t)f])
            continue;
        zo_tobj3dface face = o->face[f];
        face.firstfacepoint = newindex[(size_t)face.firstfacepoint];
        o->face[left++] = face;
    }
    shrinkfaces(o, kept, left);
}

// The merge search through the grid. Merged faces stay in their slots, marked dead, and go
// together in one pass once their corners are half of the corner array (and at the end), so
// a merge costs no shift of the arrays; the search walks the live faces by rank exactly as
// the scan walks indexes. Answers the rank to go on from with the scan when the grid cannot
// take a face (the dead faces removed first), or -1 when every face was tried.
static int32_t ngonifygridded(zo_tscn3d *scene, int32_t index, int32_t level, mergeindex &grid,
                              int32_t *attempts)
{
    liveslots live;
    std::vector<char> dead;
    int64_t deadcorners = 0;
    auto restart = [&]() {
        const int32_t n = scene->obj3d[index].nbface;
        dead.assign((size_t)n, 0);
        live.reset(n, 2 * n + 2);
        deadcorners = 0;
    };
    restart();
    int32_t a = 0, resume = -1;
    while (a < live.count) {
        if (deadcorners > 256 && 2 * deadcorners > scene->obj3d[index].nbfacepoint) {
            // ranks are kept: the live faces keep their order in the packed arrays
            removedead(&scene->obj3d[index], dead);
            purgepoints(&scene->obj3d[index]);
            restart();
            if (!grid.build(&scene->obj3d[index])) {
                resume = a;
                break;
            }
        }
        const int32_t sa = live.select(a);
        const int32_t slots = scene->obj3d[index].nbface;
        bool merged = false, lost = false;
        for (int32_t b : grid.partners(&scene->obj3d[index], sa)) {
            const int32_t before = *attempts;
            merged = trymerge(scene, index, sa, b, level, attempts) != 0;
            if (*attempts != before && *attempts % PURGEBATCH == 0)
                purgepoints(&scene->obj3d[index]);
            if (merged) {
                dead.push_back(0);
                dead[(size_t)sa] = dead[(size_t)b] = 1;
                deadcorners +=
                    scene->obj3d[index].face[sa].nbpoint + scene->obj3d[index].face[b].nbpoint;
                lost = scene->obj3d[index].nbface != slots + 1 || !live.haveroom() ||
                       !grid.merged(&scene->obj3d[index], sa, b);
                live.kill(b);
                live.kill(sa);
                live.push();
                break;
            }
            if (scene->obj3d[index].nbface != slots) {
                lost = true;
                break;
            }
        }
        if (!merged)
            a++;
        else
            a = a > 0 ? a - 1 : 0;
        if (lost) {
            resume = a;
            break;
        }
    }
    dead.resize((size_t)scene->obj3d[index].nbface, 0);
    removedead(&scene->obj3d[index], dead);
    return resume;
}

void scn3dtools_ngonifyobject(zo_tscn3d *scene, int32_t index, int32_t level, bool scan)
{
    int32_t attempts = 0;
    int32_t a = 0;
    mergeindex grid;
    if (!scan && cornersapart(&scene->obj3d[index]) && grid.build(&scene->obj3d[index])) {
        a = ngonifygridded(scene, index, level, grid, &attempts);
        if (a < 0) {
            purgepoints(&scene->obj3d[index]);
            return;
        }
    }
    // the scan: every face after a in order, each merge removing its pair at once
    while (a < scene->obj3d[index].nbface) {
        bool merged = false;
        const int32_t nbface = scene->obj3d[index].nbface;
        for (int32_t b = a + 1; b < nbface; b++) {
            const int32_t before = attempts;
            merged = trymerge(scene, index, a, b, level, &attempts) != 0;
            if (attempts != before && attempts % PURGEBATCH == 0)
                purgepoints(&scene->obj3d[index]);
            if (merged) {
                zo_obj3d_deleteface(&scene->obj3d[index], b);
                zo_obj3d_deleteface(&scene->obj3d[index], a);
                break;
            }
        }
        if (!merged) {
            a++;
            continue;
        }
        a = a > 0 ? a - 1 : 0;
        if (a >= scene->obj3d[index].nbface - 1)
            purgepoints(&scene->obj3d[index]);
    }
    purgepoints(&scene->obj3d[index]);
}

void zo_scn3d_ngonify(zo_tscn3d *scene, int32_t level)
{
    if (!scene)
        return;
    {
        static const char text[] = "Ngonifying...";
        zo_vubtools_print(text);
        scn3dtools_progress progress(text);
        for (int32_t i = 0; i < scene->nbobj3d; i++) {
            progress.show(i * 256 / scene->nbobj3d);
            zo_obj3d_dropoctree(&scene->obj3d[i]);
            if (scene->obj3d[i].nbmorph == 0)
                scn3dtools_ngonifyobject(scene, i, level, false);
            zo_obj3d_makepointer(&scene->obj3d[i], scene);
        }
    }
    zo_scn3d_weld(scene);
}

// ---------------------------------------------------------------------------
// Optimizeface

// Whether face g has an edge between points p and q, in either direction.
static bool hasedge(const zo_tobj3d *o, int32_t g, int32_t p, int32_t q)
{
    const zo_tobj3dface &f = o->face[g];
    for (int32_t c = 0; c < f.nbpoint; c++) {
        const int32_t x = o->facepoint[f.firstfacepoint + c].point;
        const int32_t y = o->facepoint[f.firstfacepoint + (c + 1) % f.nbpoint].point;
        if ((x == p && y == q) || (x == q && y == p))
            return true;
    }
    return false;
}

static bool validface(const zo_tobj3d *o, int32_t face)
{
    const zo_tobj3dface &f = o->face[face];
    return f.nbpoint > 0 && f.firstfacepoint >= 0 &&
           (int64_t)f.firstfacepoint + f.nbpoint <= o->nbfacepoint;
}

int32_t zo_scn3d_optimizefaceisfaceoptimizable(zo_tscn3d *scene, int32_t index, int32_t face)
{
    if (!scene || index < 0 || index >= scene->nbobj3d)
        return 0;
    const zo_tobj3d *o = &scene->obj3d[index];
    if (face < 0 || face >= o->nbface || !validface(o, face))
        return 0;
    const zo_tobj3dface &f = o->face[face];
    for (int32_t c = 0; c < f.nbpoint; c++) {
        const int32_t p = o->facepoint[f.firstfacepoint + c].point;
        const int32_t q = o->facepoint[f.firstfacepoint + (c + 1) % f.nbpoint].point;
        bool partner = false;
        for (int32_t g = 0; g < o->nbface && !partner; g++)
            partner = g != face && validface(o, g) && hasedge(o, g, p, q);
        if (!partner)
            return 0;
    }
    return 1;
}

static int32_t totalfaces(const zo_tscn3d *scene)
{
    int32_t total = 0;
    for (int32_t i = 0; i < scene->nbobj3d; i++)
        total += scene->obj3d[i].nbface;
    return total;
}

// Face removal works on a copy of each object's face structure: faces removed and
// corners dropped are marked and the object's arrays are compacted once at the end, so
// each removal costs what its neighbourhood holds, not what the object holds. Points
// keep their indices during the run: a merged point is left unnamed and the final weld
// drops it.

namespace
{

// One object's faces as the removal sees them.
struct optobject {
    zo_tobj3d *o = nullptr;
    // Objects whose faces name face points or points outside their arrays, or whose faces
    // share face points, are never a source of removals and are never rewritten; their
    // points near a removed face still move.
    bool managed = false;
    bool changed = false;
    int32_t alive = 0;           // faces left, invalid ones included
    std::vector<int32_t> corner; // per face, from its first face point: live face points
    std::vector<int32_t> count;  // per face: live corners, -1 removed, -2 never valid
    std::vector<char> dropped;   // per face point: removed from its face
    // faces of each point: a chain per point through entries (face, next); a chain may
    // hold removed faces, faces that no longer name the point, or one face twice
    std::vector<int32_t> head, entryface, entrynext;
    // the removal queue's view of each face
    std::vector<uint32_t> version;
    std::vector<uint8_t> state;
    std::vector<double> cost;
    std::vector<uint32_t> seen; // per face and per point: the visit mark of the last gathering
    std::vector<uint32_t> pointseen;

    int32_t first(int32_t f) const { return o->face[f].firstfacepoint; }
    int32_t pointof(int32_t f, int32_t c) const
    {
        return o->facepoint[corner[(size_t)first(f) + (size_t)c]].point;
    }
    bool live(int32_t f) const { return count[(size_t)f] > 0; }
};

enum : uint8_t {
    FACE_OUT,    // not a candidate: removed, too few corners, or its cost out of range
    FACE_QUEUED, // its current cost is in the queue
    FACE_PARKED, // taken from the queue and not removable: back when its neighbourhood changes
};

struct queued {
    double cost;
    int32_t object, face;
    uint32_t version;
    // the heap keeps the largest on top: the lowest cost, then object, then face wins
    bool operator<(const queued &b) const
    {
        if (cost != b.cost)
            return cost > b.cost;
        if (object != b.object)
            return object > b.object;
        return face > b.face;
    }
};

// The points of every object in cells of twice the welding size (world positions), for
// the points near a removed face's corners; a cell's slot keeps the head of its chain
// (first). Points that move are taken out of their cell and put in the one they reach.
struct neargrid {
    zo_tpointgrid cells;
    std::vector<int32_t> next, cell; // per scene point: chain and slot, -1 outside the grid
    std::vector<int32_t> base;       // per object: its first scene point
    std::vector<int32_t> owner;      // per scene point: its object
    double inv = 0.0;
    bool plain = false; // every point is compared: the size's square is not finite
    float limit = 0.0f;

    static int32_t cellof(float v, double inv) { return zo_tpointgrid::cellof(v, inv); }
    static vec3 world(const zo_tobj3d *o, int32_t p)
    {
        const float *q = o->point + 3 * p;
        return {q[0] + o->posx, q[1] + o->posy, q[2] + o->posz};
    }
    void grow()
    {
        cells.grow();
        for (size_t k = 0; k < cells.table.size(); k++)
            for (int32_t g = cells.table[k].first; g >= 0; g = next[(size_t)g])
                cell[(size_t)g] = (int32_t)k;
    }
    void insert(int32_t g, vec3 w)
    {
        if (!std::isfinite(w.x) || !std::isfinite(w.y) || !std::isfinite(w.z)) {
            cell[(size_t)g] = -1;
            return;
        }
        const int32_t x = cellof(w.x, inv), y = cellof(w.y, inv), z = cellof(w.z, inv);
        size_t k = cells.find(x, y, z);
        if (cells.table[k].x == zo_tpointgrid::ZO_POINTGRID_FREE) {
            if (cells.full()) {
                grow();
                k = cells.find(x, y, z);
            }
            cells.take(k, x, y, z);
        }
        next[(size_t)g] = cells.table[k].first;
        cells.table[k].first = g;
        cell[(size_t)g] = (int32_t)k;
    }
    void remove(int32_t g)
    {
        const int32_t k = cell[(size_t)g];
        if (k < 0)
            return;
        int32_t *link = &cells.table[(size_t)k].first;
        while (*link != g)
            link = &next[(size_t)*link];
        *link = next[(size_t)g];
        cell[(size_t)g] = -1;
    }

    void build(zo_tscn3d *scene, float w2)
    {
        limit = w2;
        plain = !(w2 <= FLT_MAX);
        base.assign((size_t)scene->nbobj3d + 1, 0);
        for (int32_t i = 0; i < scene->nbobj3d; i++)
            base[(size_t)i + 1] = base[(size_t)i] + std::max(scene->obj3d[i].nbpoint, 0);
        const size_t points = (size_t)base.back();
        owner.resize(points);
        for (int32_t i = 0; i < scene->nbobj3d; i++)
            std::fill(owner.begin() + base[(size_t)i], owner.begin() + base[(size_t)i + 1], i);
        if (plain || !(w2 > 0.0f))
            return;
        inv = 1.0 / (2.0 * std::sqrt((double)w2) * (1.0 + 1.0 / (1 << 20)));
        cells.reset(points);
        next.assign(points, -1);
        cell.assign(points, -1);
        for (int32_t i = 0; i < scene->nbobj3d; i++)
            for (int32_t p = 0; p < scene->obj3d[i].nbpoint; p++)
                insert(base[(size_t)i] + p, world(&scene->obj3d[i], p));
    }

    // Calls visit(object, point) for every point within the welding size of w.
    template <typename Visit> void near(zo_tscn3d *scene, vec3 w, Visit visit) const
    {
        if (!(limit > 0.0f))
            return;
        auto test = [&](int32_t g) {
            const int32_t i = owner[(size_t)g], p = g - base[(size_t)i];
            if (dist2(world(&scene->obj3d[i], p), w) < limit)
                visit(i, p);
        };
        if (plain) {
            for (int32_t g = 0; g < base.back(); g++)
                test(g);
            return;
        }
        if (!std::isfinite(w.x) || !std::isfinite(w.y) || !std::isfinite(w.z))
            return;
        const int32_t key[3] = {cellof(w.x, inv), cellof(w.y, inv), cellof(w.z, inv)};
        int32_t lo[3], hi[3];
        for (int32_t a = 0; a < 3; a++)
            zo_tpointgrid::around(key[a], &lo[a], &hi[a]);
        for (int32_t x = lo[0]; x <= hi[0]; x++)
            for (int32_t y = lo[1]; y <= hi[1]; y++)
                for (int32_t z = lo[2]; z <= hi[2]; z++) {
                    const zo_tpointgrid::slot &s = cells.table[cells.find(x, y, z)];
                    for (int32_t g = s.first; g >= 0; g = next[(size_t)g])
                        test(g);
                }
    }

    // Moves point p of object i to q (object coordinates).
    void move(zo_tscn3d *scene, int32_t i, int32_t p, vec3 q)
    {
        const int32_t g = base[(size_t)i] + p;
        if (!plain && limit > 0.0f)
            remove(g);
        float *at = scene->obj3d[i].point + 3 * p;
        at[0] = q.x;
        at[1] = q.y;
        at[2] = q.z;
        if (!plain && limit > 0.0f)
            insert(g, world(&scene->obj3d[i], p));
    }
};

class optimizer
{
public:
    void start(zo_tscn3d *s)
    {
        scene = s;
        heap.clear();
        objects.resize((size_t)scene->nbobj3d);
        for (int32_t i = 0; i < scene->nbobj3d; i++)
            setup(i);
        const float w = ptr_teng3d->weldingsize;
        grid.build(scene, w * w);
        // a removal renews the costs of a few faces: room for them all twice over
        heap.reserve(2 * (size_t)total() + 64);
        for (int32_t i = 0; i < scene->nbobj3d; i++) {
            optobject &b = objects[(size_t)i];
            if (b.managed)
                for (int32_t f = 0; f < b.o->nbface; f++)
                    recost(i, f, false);
        }
        std::make_heap(heap.begin(), heap.end());
    }

    int32_t total() const
    {
        int32_t n = 0;
        for (const optobject &b : objects)
            n += b.alive;
        return n;
    }

    // The face to remove: the lowest cost among removable faces of objects with more than
    // one face; ties keep the earlier object, then the earlier face. Answers false when no
    // face qualifies.
    bool best(int32_t *bi, int32_t *bf)
    {
        while (!heap.empty()) {
            std::pop_heap(heap.begin(), heap.end());
            const queued q = heap.back();
            heap.pop_back();
            optobject &b = objects[(size_t)q.object];
            if (b.version[(size_t)q.face] != q.version || b.state[(size_t)q.face] != FACE_QUEUED)
                continue;
            if (b.alive <= 1) {
                b.state[(size_t)q.face] = FACE_OUT; // an object never gains faces here
                continue;
            }
            if (removable(b, q.face)) {
                b.state[(size_t)q.face] = FACE_OUT;
                *bi = q.object;
                *bf = q.face;
                return true;
            }
            b.state[(size_t)q.face] = FACE_PARKED;
        }
        return false;
    }

    void collapse(int32_t index, int32_t face);

    // Writes the faces and face points left back into the objects.
    void finish()
    {
        for (optobject &b : objects)
            if (b.managed && b.changed)
                compactobject(b);
    }

    // The arrays are kept for the next run unless they have grown large.
    void release()
    {
        size_t bytes =
            heap.capacity() * sizeof(queued) +
            grid.cells.table.capacity() * sizeof(zo_tpointgrid::slot) +
            (grid.next.capacity() + grid.cell.capacity() + grid.owner.capacity()) * sizeof(int32_t);
        for (const optobject &b : objects)
            bytes += (b.corner.capacity() + b.count.capacity() + b.head.capacity() +
                      b.entryface.capacity() + b.entrynext.capacity() + b.version.capacity() +
                      b.seen.capacity() + b.pointseen.capacity()) *
                         sizeof(int32_t) +
                     b.cost.capacity() * sizeof(double) + b.dropped.capacity() + b.state.capacity();
        if (bytes > (4u << 20))
            *this = optimizer();
        else
            scene = nullptr;
    }

private:
    zo_tscn3d *scene = nullptr;
    std::vector<optobject> objects;
    std::vector<queued> heap;
    neargrid grid;
    uint32_t mark = 0;
    std::vector<int32_t> faces, ring, ringpoints, cluster; // gathering buffers
    std::vector<vec3> corners;
    std::vector<std::pair<int32_t, int32_t>> near;
    std::vector<std::vector<int32_t>> moved; // per object: its points gathered

    void setup(int32_t i)
    {
        optobject &b = objects[(size_t)i];
        zo_tobj3d *o = &scene->obj3d[i];
        b.o = o;
        b.changed = false;
        b.alive = o->nbface;
        b.managed = o->nbface > 0 && o->nbfacepoint >= 0 && (o->nbfacepoint == 0 || o->facepoint) &&
                    o->nbpoint >= 0 && (o->nbpoint == 0 || o->point);
        std::vector<char> &used = b.dropped;
        used.assign((size_t)std::max(o->nbfacepoint, 0), 0);
        for (int32_t f = 0; f < o->nbface && b.managed; f++) {
            const zo_tobj3dface &face = o->face[f];
            if (face.nbpoint == 0)
                continue;
            if (face.firstfacepoint < 0 ||
                (int64_t)face.firstfacepoint + face.nbpoint > o->nbfacepoint) {
                b.managed = false;
                break;
            }
            for (int32_t k = face.firstfacepoint; k < face.firstfacepoint + face.nbpoint; k++) {
                const int32_t p = o->facepoint[k].point;
                if (used[(size_t)k] || p < 0 || p >= o->nbpoint) {
                    b.managed = false;
                    break;
                }
                used[(size_t)k] = 1;
            }
        }
        if (!b.managed)
            return;
        const size_t nf = (size_t)o->nbface, np = (size_t)o->nbpoint;
        b.corner.resize((size_t)o->nbfacepoint);
        for (int32_t k = 0; k < o->nbfacepoint; k++)
            b.corner[(size_t)k] = k;
        b.count.assign(nf, -2);
        b.dropped.assign((size_t)o->nbfacepoint, 0);
        b.head.assign(np, -1);
        b.entryface.clear();
        b.entrynext.clear();
        b.entryface.reserve((size_t)o->nbfacepoint);
        b.entrynext.reserve((size_t)o->nbfacepoint);
        for (int32_t f = 0; f < o->nbface; f++) {
            const zo_tobj3dface &face = o->face[f];
            if (face.nbpoint == 0)
                continue;
            b.count[(size_t)f] = face.nbpoint;
            for (int32_t c = face.nbpoint - 1; c >= 0; c--) {
                const int32_t p = o->facepoint[face.firstfacepoint + c].point;
                b.entryface.push_back(f);
                b.entrynext.push_back(b.head[(size_t)p]);
                b.head[(size_t)p] = (int32_t)b.entryface.size() - 1;
            }
        }
        b.version.assign(nf, 0);
        b.state.assign(nf, FACE_OUT);
        b.cost.assign(nf, 0.0);
        b.seen.assign(nf, 0);
        b.pointseen.assign(np, 0);
    }

    // The live faces of point p, each once, into out; removed faces leave the chain.
    void facesof(optobject &b, int32_t p, std::vector<int32_t> &out)
    {
        int32_t *link = &b.head[(size_t)p];
        while (*link >= 0) {
            const int32_t e = *link, f = b.entryface[(size_t)e];
            if (!b.live(f)) {
                *link = b.entrynext[(size_t)e];
                continue;
            }
            if (b.seen[(size_t)f] != mark) {
                b.seen[(size_t)f] = mark;
                out.push_back(f);
            }
            link = &b.entrynext[(size_t)e];
        }
    }

    static bool faceholds(const optobject &b, int32_t g, int32_t p)
    {
        for (int32_t c = 0; c < b.count[(size_t)g]; c++)
            if (b.pointof(g, c) == p)
                return true;
        return false;
    }

    static bool faceedge(const optobject &b, int32_t g, int32_t p, int32_t q)
    {
        const int32_t n = b.count[(size_t)g];
        for (int32_t c = 0; c < n; c++) {
            const int32_t x = b.pointof(g, c), y = b.pointof(g, c + 1 < n ? c + 1 : 0);
            if ((x == p && y == q) || (x == q && y == p))
                return true;
        }
        return false;
    }

    // Whether a live face other than g holds the edge p q and passes the test.
    template <typename Test> bool partner(optobject &b, int32_t g, int32_t p, int32_t q, Test test)
    {
        for (int32_t e = b.head[(size_t)p]; e >= 0; e = b.entrynext[(size_t)e]) {
            const int32_t h = b.entryface[(size_t)e];
            if (h != g && b.live(h) && faceedge(b, h, p, q) && test(h))
                return true;
        }
        return false;
    }

    bool sharedface(optobject &b, int32_t g)
    {
        const int32_t n = b.count[(size_t)g];
        for (int32_t c = 0; c < n; c++)
            if (!partner(b, g, b.pointof(g, c), b.pointof(g, c + 1 < n ? c + 1 : 0),
                         [](int32_t) { return true; }))
                return false;
        return true;
    }

    // Whether point p lies on an edge that only one face holds.
    bool border(optobject &b, int32_t p)
    {
        for (int32_t e = b.head[(size_t)p]; e >= 0; e = b.entrynext[(size_t)e]) {
            const int32_t g = b.entryface[(size_t)e];
            if (!b.live(g))
                continue;
            const int32_t n = b.count[(size_t)g];
            for (int32_t c = 0; c < n; c++) {
                if (b.pointof(g, c) != p)
                    continue;
                const int32_t before = b.pointof(g, (c + n - 1) % n),
                              after = b.pointof(g, (c + 1) % n);
                auto any = [](int32_t) { return true; };
                if (!partner(b, g, p, before, any) || !partner(b, g, p, after, any))
                    return true;
            }
        }
        return false;
    }

    vec3 normalof(const optobject &b, int32_t f) const
    {
        if (b.count[(size_t)f] < 3)
            return {0, 0, 0};
        const zo_tobj3d *o = b.o;
        const int32_t *c = &b.corner[(size_t)b.first(f)];
        return trianglenormal(worldpos(o, c[0]), worldpos(o, c[1]), worldpos(o, c[2]));
    }

    double chain(const optobject &b, int32_t f) const
    {
        const int32_t *c = &b.corner[(size_t)b.first(f)];
        double e = 0.0;
        for (int32_t k = 0; k + 1 < b.count[(size_t)f]; k++)
            e = std::fmax(e, (double)dist2(cornerpos(b.o, c[k]), cornerpos(b.o, c[k + 1])));
        return e;
    }

    // Every edge of f has a partner face within 60 degrees of it whose every edge is
    // shared, and no corner of f lies on the object's border, which therefore never moves.
    bool removable(optobject &b, int32_t f)
    {
        const vec3 nf = normalof(b, f);
        const int32_t n = b.count[(size_t)f];
        for (int32_t c = 0; c < n; c++)
            if (!partner(
                    b, f, b.pointof(f, c), b.pointof(f, c + 1 < n ? c + 1 : 0),
                    [&](int32_t g) { return dot(nf, normalof(b, g)) >= 0.5f && sharedface(b, g); }))
                return false;
        for (int32_t c = 0; c < n; c++)
            if (border(b, b.pointof(f, c)))
                return false;
        return true;
    }

    // A face whose corners moved: its new cost goes in the queue.
    void recost(int32_t i, int32_t f, bool ordered = true)
    {
        optobject &b = objects[(size_t)i];
        b.version[(size_t)f]++;
        b.state[(size_t)f] = FACE_OUT;
        if (b.count[(size_t)f] < 3)
            return;
        const double e = chain(b, f);
        if (!(e < OPTIMIZE_START))
            return;
        b.cost[(size_t)f] = e;
        b.state[(size_t)f] = FACE_QUEUED;
        heap.push_back({e, i, f, b.version[(size_t)f]});
        if (ordered)
            std::push_heap(heap.begin(), heap.end());
    }

    void unpark(int32_t i, int32_t f)
    {
        optobject &b = objects[(size_t)i];
        if (b.state[(size_t)f] != FACE_PARKED)
            return;
        b.state[(size_t)f] = FACE_QUEUED;
        heap.push_back({b.cost[(size_t)f], i, f, b.version[(size_t)f]});
        std::push_heap(heap.begin(), heap.end());
    }

    void kill(optobject &b, int32_t f)
    {
        for (int32_t c = 0; c < b.count[(size_t)f]; c++)
            b.dropped[(size_t)b.corner[(size_t)b.first(f) + (size_t)c]] = 1;
        b.count[(size_t)f] = -1;
        b.version[(size_t)f]++;
        b.state[(size_t)f] = FACE_OUT;
        b.alive--;
        b.changed = true;
    }

    void dropcorner(optobject &b, int32_t f, int32_t c)
    {
        int32_t *k = &b.corner[(size_t)b.first(f)];
        b.dropped[(size_t)k[c]] = 1;
        std::memmove(k + c, k + c + 1, (size_t)(b.count[(size_t)f] - c - 1) * sizeof(int32_t));
        b.count[(size_t)f]--;
        b.changed = true;
    }

    // A corner naming the same point as the one before it goes (the first of a run
    // stays), and so does a spike, a corner between two naming the same point, with the
    // corner after it; a face left with fewer than three corners goes.
    void clean(optobject &b, int32_t f)
    {
        for (bool again = true; again;) {
            again = false;
            const int32_t n = b.count[(size_t)f];
            for (int32_t c = 0; c < n && n >= 2 && !again; c++)
                if (b.pointof(f, c) == b.pointof(f, (c + 1) % n)) {
                    dropcorner(b, f, (c + 1) % n);
                    again = true;
                }
            for (int32_t c = 0; c < n && n >= 4 && !again; c++)
                if (b.pointof(f, (c + n - 1) % n) == b.pointof(f, (c + 1) % n)) {
                    const int32_t d = (c + 1) % n;
                    dropcorner(b, f, std::max(c, d));
                    dropcorner(b, f, std::min(c, d));
                    again = true;
                }
        }
        if (b.count[(size_t)f] < 3)
            kill(b, f);
    }

    void weldmoved(int32_t i, const std::vector<int32_t> &moved);
    void compactobject(optobject &b);
};

// Gathers the removed face's corners onto its centre, with every point of every object
// near one of them; then, object by object, the points that moved merge with every point
// within the welding size of them, and the faces they touch lose repeated corners or go.
void optimizer::collapse(int32_t index, int32_t face)
{
    optobject &src = objects[(size_t)index];
    const zo_tobj3d *o = src.o;
    const int32_t n = src.count[(size_t)face];
    const int32_t *k = &src.corner[(size_t)src.first(face)];
    vec3 c = {0, 0, 0};
    corners.clear();
    for (int32_t j = 0; j < n; j++) {
        const vec3 p = cornerpos(o, k[j]);
        c.x += p.x;
        c.y += p.y;
        c.z += p.z;
        corners.push_back(worldpos(o, k[j]));
    }
    c.x /= (float)n;
    c.y /= (float)n;
    c.z /= (float)n;
    const vec3 ipos = {o->posx, o->posy, o->posz};
    moved.resize(objects.size());
    for (std::vector<int32_t> &m : moved)
        m.clear();
    near.clear();
    for (int32_t j = 0; j < n; j++)
        near.push_back({index, o->facepoint[k[j]].point});
    for (const vec3 &w : corners)
        grid.near(scene, w, [&](int32_t i, int32_t p) { near.push_back({i, p}); });
    std::sort(near.begin(), near.end());
    near.erase(std::unique(near.begin(), near.end()), near.end());
    for (const auto &[i, p] : near) {
        const zo_tobj3d *t = &scene->obj3d[i];
        grid.move(scene, i, p,
                  {c.x + ipos.x - t->posx, c.y + ipos.y - t->posy, c.z + ipos.z - t->posz});
        moved[(size_t)i].push_back(p);
    }
    kill(src, face);
    for (size_t i = 0; i < objects.size(); i++)
        if (!moved[i].empty() && objects[i].managed)
            weldmoved((int32_t)i, moved[i]);
}

// The points of object i that moved, all on one spot, merge with every point within the
// welding size of it into the lowest of them; the faces around are cleaned and their costs
// renewed. A face becomes removable only through a face that changed here (a new partner,
// a partner's new normal or shared edge, an edge no longer bare), and every such face
// shares a point with one that changed: those faces go back in the queue.
void optimizer::weldmoved(int32_t i, const std::vector<int32_t> &moved)
{
    optobject &b = objects[(size_t)i];
    const vec3 spot = neargrid::world(b.o, moved[0]);
    cluster = moved;
    grid.near(scene, spot, [&](int32_t j, int32_t p) {
        if (j == i)
            cluster.push_back(p);
    });
    std::sort(cluster.begin(), cluster.end());
    cluster.erase(std::unique(cluster.begin(), cluster.end()), cluster.end());
    const int32_t rep = cluster[0];

    // the points of the faces about to change: their neighbourhood is looked at again
    mark++;
    faces.clear();
    for (int32_t p : cluster)
        facesof(b, p, faces);
    mark++;
    ringpoints.clear();
    auto addpoint = [&](int32_t p) {
        if (b.pointseen[(size_t)p] != mark) {
            b.pointseen[(size_t)p] = mark;
            ringpoints.push_back(p);
        }
    };
    addpoint(rep);
    for (int32_t f : faces)
        for (int32_t c = 0; c < b.count[(size_t)f]; c++)
            addpoint(b.pointof(f, c));

    for (int32_t p : cluster) {
        if (p == rep || b.head[(size_t)p] < 0)
            continue;
        int32_t e = b.head[(size_t)p];
        for (;; e = b.entrynext[(size_t)e]) {
            const int32_t f = b.entryface[(size_t)e];
            if (b.live(f))
                for (int32_t c = 0; c < b.count[(size_t)f]; c++)
                    if (b.pointof(f, c) == p)
                        b.o->facepoint[b.corner[(size_t)b.first(f) + (size_t)c]].point = rep;
            if (b.entrynext[(size_t)e] < 0)
                break;
        }
        b.entrynext[(size_t)e] = b.head[(size_t)rep];
        b.head[(size_t)rep] = b.head[(size_t)p];
        b.head[(size_t)p] = -1;
        b.changed = true;
    }

    mark++;
    faces.clear();
    facesof(b, rep, faces);
    for (int32_t f : faces)
        if (faceholds(b, f, rep))
            clean(b, f);
    for (int32_t f : faces)
        if (b.live(f) && faceholds(b, f, rep))
            recost(i, f);

    mark++;
    ring.clear();
    for (int32_t p : ringpoints)
        facesof(b, p, ring);
    for (int32_t f : ring)
        unpark(i, f);
}

void optimizer::compactobject(optobject &b)
{
    zo_tobj3d *o = b.o;
    std::vector<int32_t> before((size_t)o->nbfacepoint + 1, 0);
    int32_t kept = 0;
    for (int32_t k = 0; k < o->nbfacepoint; k++) {
        before[(size_t)k + 1] = before[(size_t)k] + (b.dropped[(size_t)k] ? 1 : 0);
        if (!b.dropped[(size_t)k])
            o->facepoint[kept++] = o->facepoint[k];
    }
    int32_t left = 0;
    for (int32_t f = 0; f < o->nbface; f++) {
        if (b.count[(size_t)f] == -1)
            continue;
        zo_tobj3dface face = o->face[f];
        if (b.count[(size_t)f] > 0) {
            const int32_t firstlive = b.corner[(size_t)face.firstfacepoint];
            face.firstfacepoint = firstlive - before[(size_t)firstlive];
            face.nbpoint = (uint16_t)b.count[(size_t)f];
        } else if (face.firstfacepoint >= 0 && face.firstfacepoint <= o->nbfacepoint) {
            face.firstfacepoint -= before[(size_t)face.firstfacepoint];
        }
        o->face[left++] = face;
    }
    shrinkfaces(o, kept, left);
}

} // namespace

// The removal's work arrays, kept from one run to the next so that repeated runs do not
// fetch fresh memory each time. Never destroyed: a program whose global allocation goes
// through the engine's memory manager stops the manager before static objects go.
static optimizer &optimizework()
{
    alignas(optimizer) static thread_local unsigned char storage[sizeof(optimizer)];
    static thread_local optimizer *w = new (storage) optimizer();
    return *w;
}

void zo_scn3d_optimizeface(zo_tscn3d *scene, int32_t target)
{
    if (!scene || target < 2)
        return;
    scn3dtools_progress progress("Optimizing scn3d...");
    zo_scn3d_deleteoctree(scene);
    {
        optimizer &run = optimizework();
        run.start(scene);
        const int32_t initial = run.total();
        int32_t total = initial;
        while (target < total) {
            progress.show((int32_t)((int64_t)(initial - total) * 256 / (initial - target)));
            int32_t bi, bf;
            if (!run.best(&bi, &bf))
                break;
            run.collapse(bi, bf);
            const int32_t now = run.total();
            if (now == total)
                break;
            total = now;
        }
        run.finish();
        run.release();
    }
    zo_scn3d_weld(scene);
    zo_scn3d_rebuildnormal(scene);
    zo_scn3d_check(scene);
    char line[64];
    snprintf(line, sizeof(line), "Total face: %d", totalfaces(scene));
    zo_vubtools_print(line);
}
