// Face restructuring of a scene: polygons cut into triangles, neighbouring compatible
// faces merged into polygons, and small faces in flat regions removed towards a face
// count. New faces go through the immediate renderer's vertex collection and are never
// drawn; every tool ends by welding the scene.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_scn3d_toolsintern.h"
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
    zo_scn3d_insertobj3dface(scene, index, model.nbchannel, model.effectchannel, model.smoothgroup,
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

// Tries to merge faces a and b of the object; answers 1 when they were replaced by one
// face, with *attempts counting the faces built.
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
        zo_obj3d_deleteface(o, nf);
        return 0;
    }
    zo_obj3d_deleteface(o, b);
    zo_obj3d_deleteface(o, a);
    return 1;
}

// The faces that can share an edge with a face, for the merge search: a merge needs two
// corners of the one within the welding size of two of the other, so only faces with a
// corner in the grid cells that the reach about the face's corners touches (the welding
// size widened a little against rounding; cells at least twice that) can merge with it. Faces are
// numbered in the order they are made: the faces that remain keep their numbers in the order of
// their indices, so idat (index to number) stays sorted and an index is found back by a binary
// search.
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
        idat.clear();
        alive.clear();
        seen.clear();
        query = 0;
        next = 0;
        for (int32_t f = 0; f < o->nbface; f++)
            if (!add(o, f))
                return false;
        return true;
    }

    // The faces after face a that can merge with it, by index, in index order.
    const std::vector<int32_t> &partners(const zo_tobj3d *o, int32_t a)
    {
        found.clear();
        const int32_t id = idat[(size_t)a];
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
                if (other > id && seen[(size_t)other] != query) {
                    seen[(size_t)other] = query;
                    found.push_back(other);
                }
            }
            list.resize(n);
        }
        std::sort(found.begin(), found.end());
        for (int32_t &other : found)
            other = (int32_t)(std::lower_bound(idat.begin(), idat.end(), other) - idat.begin());
        return found;
    }

    // Faces a and b (a < b) were replaced by the face now last; false when the grid
    // cannot take it.
    bool merged(const zo_tobj3d *o, int32_t a, int32_t b)
    {
        alive[(size_t)idat[(size_t)b]] = 0;
        alive[(size_t)idat[(size_t)a]] = 0;
        idat.erase(idat.begin() + b);
        idat.erase(idat.begin() + a);
        return add(o, o->nbface - 1);
    }

private:
    double reach = 0.0, cell = 1.0;
    std::vector<uint64_t> keys;
    std::unordered_map<uint64_t, std::vector<int32_t>> cells; // numbers of faces with a corner
    std::vector<int32_t> idat, found;
    std::vector<char> alive;    // by number
    std::vector<uint32_t> seen; // by number: the last query that found the face
    uint32_t query = 0;
    int32_t next = 0;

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
        const int32_t id = next++;
        idat.push_back(id);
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
            if (list.empty() || list.back() != id)
                list.push_back(id);
        }
        return true;
    }
};

void scn3dtools_ngonifyobject(zo_tscn3d *scene, int32_t index, int32_t level, bool scan)
{
    int32_t attempts = 0;
    int32_t a = 0;
    mergeindex grid;
    bool gridded = !scan && grid.build(&scene->obj3d[index]);
    std::vector<int32_t> all;
    while (a < scene->obj3d[index].nbface) {
        bool merged = false;
        // the faces after a in order, all of them or those the grid leaves: the others
        // fail the merge test before it changes anything
        const int32_t nbface = scene->obj3d[index].nbface;
        if (!gridded) {
            all.clear();
            for (int32_t b = a + 1; b < nbface; b++)
                all.push_back(b);
        }
        const std::vector<int32_t> &partners =
            gridded ? grid.partners(&scene->obj3d[index], a) : all;
        for (int32_t b : partners) {
            const int32_t before = attempts;
            merged = trymerge(scene, index, a, b, level, &attempts) != 0;
            if (attempts != before && attempts % PURGEBATCH == 0)
                purgepoints(&scene->obj3d[index]);
            if (merged) {
                // a merge deletes a and b and appends their face; anything else leaves the
                // grid behind, and the search scans from then on
                gridded = gridded && scene->obj3d[index].nbface == nbface - 1 &&
                          grid.merged(&scene->obj3d[index], a, b);
                break;
            }
            if (gridded && scene->obj3d[index].nbface != nbface)
                gridded = false;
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

// The edge cost of face f: the largest squared length of its open chain of corners.
static double chaincost(const zo_tobj3d *o, const zo_tobj3dface &f)
{
    double e = 0.0;
    for (int32_t c = 0; c + 1 < f.nbpoint; c++)
        e = std::fmax(e, (double)dist2(cornerpos(o, f.firstfacepoint + c),
                                       cornerpos(o, f.firstfacepoint + c + 1)));
    return e;
}

// The edges of an object's valid faces, bucketed by their two point indices (either
// direction), with each face's first-triangle normal and whether every edge of the face
// is shared with another face. Built once per removal, in time linear in the corners,
// instead of scanning every face for every edge.
struct edgeindex {
    std::vector<uint64_t> key;        // per corner: its edge to the next corner
    std::vector<int32_t> owner;       // per corner: its face
    std::vector<int32_t> start;       // per face: its first corner here
    std::vector<int32_t> bucketstart; // per bucket: its first slot in order
    std::vector<int32_t> order;       // corners by bucket, in corner order within one
    std::vector<int8_t> shared;       // per face: every edge has a partner face (-1 unknown)
    std::vector<char> normalmade;     // per face: normal computed
    std::vector<vec3> normal;
    uint64_t mask = 0;

    static uint64_t edgekey(int32_t p, int32_t q)
    {
        const int32_t lo = std::min(p, q), hi = std::max(p, q);
        return ((uint64_t)(uint32_t)lo << 32) | (uint32_t)hi;
    }
    size_t bucket(uint64_t k) const
    {
        k ^= k >> 31;
        k *= 0x9e3779b97f4a7c15ull;
        k ^= k >> 29;
        return (size_t)(k & mask);
    }

    // Whether a face other than g holding corner c's edge passes the test.
    template <typename Test> bool other(int32_t c, int32_t g, Test test)
    {
        const uint64_t k = key[(size_t)c];
        const size_t b = bucket(k);
        for (int32_t s = bucketstart[b]; s < bucketstart[b + 1]; s++) {
            const int32_t d = order[(size_t)s];
            if (key[(size_t)d] == k && owner[(size_t)d] != g && test(owner[(size_t)d]))
                return true;
        }
        return false;
    }

    void build(const zo_tobj3d *o)
    {
        const size_t nf = (size_t)o->nbface;
        key.clear();
        owner.clear();
        start.assign(nf + 1, 0);
        for (int32_t g = 0; g < o->nbface; g++) {
            start[(size_t)g] = (int32_t)key.size();
            if (!validface(o, g))
                continue;
            const zo_tobj3dface &f = o->face[g];
            const zo_tobj3dfacepoint *p = o->facepoint + f.firstfacepoint;
            for (int32_t c = 0; c < f.nbpoint; c++) {
                key.push_back(edgekey(p[c].point, p[(c + 1) % f.nbpoint].point));
                owner.push_back(g);
            }
        }
        start[nf] = (int32_t)key.size();
        size_t buckets = 1;
        while (buckets < 2 * key.size())
            buckets *= 2;
        mask = buckets - 1;
        bucketstart.assign(buckets + 1, 0);
        for (uint64_t k : key)
            bucketstart[bucket(k) + 1]++;
        for (size_t b = 0; b < buckets; b++)
            bucketstart[b + 1] += bucketstart[b];
        order.resize(key.size());
        std::vector<int32_t> fill(bucketstart.begin(), bucketstart.end() - 1);
        for (size_t c = 0; c < key.size(); c++)
            order[(size_t)fill[bucket(key[c])]++] = (int32_t)c;
        shared.assign(nf, -1);
        normalmade.assign(nf, 0);
        normal.resize(nf);
    }

    // Whether every edge of valid face g is shared with another face.
    bool sharedface(int32_t g)
    {
        if (shared[(size_t)g] < 0) {
            bool all = true;
            for (int32_t c = start[(size_t)g]; all && c < start[(size_t)g + 1]; c++)
                all = other(c, g, [](int32_t) { return true; });
            shared[(size_t)g] = all ? 1 : 0;
        }
        return shared[(size_t)g] != 0;
    }

    vec3 facenormalof(const zo_tobj3d *o, int32_t g)
    {
        if (!normalmade[(size_t)g]) {
            normal[(size_t)g] = facenormal(o, o->face[g]);
            normalmade[(size_t)g] = 1;
        }
        return normal[(size_t)g];
    }

    // Whether every edge of face f has a partner face sharing its points, with a normal
    // within 60 degrees of f's and every edge shared.
    bool removable(const zo_tobj3d *o, int32_t f)
    {
        const vec3 nf = facenormalof(o, f);
        for (int32_t c = start[(size_t)f]; c < start[(size_t)f + 1]; c++)
            if (!other(c, f, [&](int32_t g) {
                    return sharedface(g) && dot(nf, facenormalof(o, g)) >= 0.5f;
                }))
                return false;
        return true;
    }
};

// The face to remove: the lowest edge cost among faces of objects with more than one
// face whose every edge has a fitting partner; ties keep the earlier face. Answers
// false when no face qualifies.
static bool bestface(zo_tscn3d *scene, edgeindex &index, int32_t *bi, int32_t *bf)
{
    double best = OPTIMIZE_START;
    *bi = *bf = -1;
    for (int32_t i = 0; i < scene->nbobj3d; i++) {
        const zo_tobj3d *o = &scene->obj3d[i];
        if (o->nbface <= 1)
            continue;
        bool built = false;
        for (int32_t f = 0; f < o->nbface; f++) {
            if (!validface(o, f) || o->face[f].nbpoint < 3)
                continue;
            const double e = chaincost(o, o->face[f]);
            if (!(e < best))
                continue;
            if (!built) {
                index.build(o);
                built = true;
            }
            if (index.removable(o, f)) {
                best = e;
                *bi = i;
                *bf = f;
            }
        }
    }
    return *bi >= 0;
}

// Moves every point near a corner of the face onto its centre, then deletes the face,
// welds every object and snaps every pair.
static void collapseface(zo_tscn3d *scene, int32_t index, int32_t face)
{
    zo_tobj3d *src = &scene->obj3d[index];
    const zo_tobj3dface f = src->face[face];
    vec3 c = {0, 0, 0};
    std::vector<vec3> corners;
    std::vector<int32_t> own;
    for (int32_t k = 0; k < f.nbpoint; k++) {
        const vec3 p = cornerpos(src, f.firstfacepoint + k);
        c.x += p.x;
        c.y += p.y;
        c.z += p.z;
        corners.push_back(worldpos(src, f.firstfacepoint + k));
        own.push_back(src->facepoint[f.firstfacepoint + k].point);
    }
    c.x /= (float)f.nbpoint;
    c.y /= (float)f.nbpoint;
    c.z /= (float)f.nbpoint;
    const float w2 = ptr_teng3d->weldingsize * ptr_teng3d->weldingsize;
    const vec3 ipos = {src->posx, src->posy, src->posz};
    for (int32_t i = 0; i < scene->nbobj3d; i++) {
        zo_tobj3d *o = &scene->obj3d[i];
        for (int32_t p = 0; p < o->nbpoint; p++) {
            if (i == index && std::find(own.begin(), own.end(), p) != own.end())
                continue;
            float *q = o->point + 3 * p;
            const vec3 wp = {q[0] + o->posx, q[1] + o->posy, q[2] + o->posz};
            bool near = false;
            for (const vec3 &k : corners)
                near = near || dist2(wp, k) < w2;
            if (!near)
                continue;
            q[0] = c.x + ipos.x - o->posx;
            q[1] = c.y + ipos.y - o->posy;
            q[2] = c.z + ipos.z - o->posz;
        }
    }
    zo_obj3d_deleteface(&scene->obj3d[index], face);
    for (int32_t i = 0; i < scene->nbobj3d; i++)
        zo_obj3d_weld(&scene->obj3d[i]);
    zo_obj3d_snapall(scene->obj3d, scene->nbobj3d, nullptr, nullptr);
}

void zo_scn3d_optimizeface(zo_tscn3d *scene, int32_t target)
{
    if (!scene || target < 2)
        return;
    scn3dtools_progress progress("Optimizing scn3d...");
    zo_scn3d_deleteoctree(scene);
    const int32_t initial = totalfaces(scene);
    int32_t total = initial;
    edgeindex index;
    while (target < total) {
        progress.show((int32_t)((int64_t)(initial - total) * 256 / (initial - target)));
        int32_t bi, bf;
        if (!bestface(scene, index, &bi, &bf))
            break;
        collapseface(scene, bi, bf);
        const int32_t now = totalfaces(scene);
        if (now == total)
            break;
        total = now;
    }
    zo_scn3d_weld(scene);
    zo_scn3d_rebuildnormal(scene);
    zo_scn3d_check(scene);
    char line[64];
    snprintf(line, sizeof(line), "Total face: %d", totalfaces(scene));
    zo_vubtools_print(line);
}
