// Collision queries of a scene: a moving cylinder (a segment swept with a radius) or a
// sphere against the faces of its objects, on placed source points or on the points of
// the last transform, through object and face octrees; and whether a segment lies
// inside one convex object.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/scene/zo_scn3d_collide.h"
#include "engine/kernel/zo_profile.h"

using namespace scn3dvec;

static zo_tscn3dcol3dcb scn3d_col3dcb;
zo_tscn3dcol3dcb *const ptr_tscn3dcol3dcb = &scn3d_col3dcb;

namespace
{

enum kind { CYLINDER, SPHERE };
enum form { SRC, DST };

const float *pointsof(const zo_tobj3d *o, form f)
{
    return f == SRC ? o->point : o->pointdst;
}

vec placement(const zo_tobj3d *o, form f)
{
    return f == SRC ? vec{o->posx, o->posy, o->posz} : vec{0.0f, 0.0f, 0.0f};
}

inline vec spherecentre(const zo_tobj3d *o, form f)
{
    if (f == SRC)
        return {o->posx + o->spherex, o->posy + o->spherey, o->posz + o->spherez};
    return {o->posdstx + o->spheredstx, o->posdsty + o->spheredsty, o->posdstz + o->spheredstz};
}

// What the face tests read of one object, gathered once for all its faces.
struct faceset {
    const zo_tobj3dface *face;
    int32_t nbface;
    const zo_tobj3dfacepoint *facepoint;
    int32_t nbfacepoint;
    const float *points;
    int32_t nbpoint;
    vec offset;
};

faceset facesof(const zo_tobj3d *o, form fm)
{
    return {o->face,         o->nbface,  o->facepoint,    o->nbfacepoint,
            pointsof(o, fm), o->nbpoint, placement(o, fm)};
}

// The face points of a face with at least three corners whose face points lie in the
// object's array, or null.
const zo_tobj3dfacepoint *facepointsof(const faceset &fs, const zo_tobj3dface *f)
{
    if (!fs.points || f->nbpoint < 3 || f->firstfacepoint < 0 ||
        f->firstfacepoint > fs.nbfacepoint - (int32_t)f->nbpoint)
        return nullptr;
    return fs.facepoint + f->firstfacepoint;
}

// The corner a face point names, or false when its point is not one of the object's.
bool corner(const faceset &fs, const zo_tobj3dfacepoint *fp, vec *p)
{
    const int32_t i = fp->point;
    if (i < 0 || i >= fs.nbpoint)
        return false;
    *p = add(at(fs.points + i * 3), fs.offset);
    return true;
}

// Side of the crossing point q against the plane through the eye and the edge a-b:
// 1 or 2 for the two sides, 0 on it. Only the sign is read, so the normal of that
// plane is not scaled to unit length.
int32_t edgeside(vec a, vec b, vec eye, vec q)
{
    const float d = dot(cross(sub(a, eye), sub(b, a)), sub(q, eye));
    return d > 0.0f ? 1 : (d < 0.0f ? 2 : 0);
}

float edgedistance(vec p, vec a, vec b)
{
    return zo_eng3d_getdistpointsegment(p.x, p.y, p.z, a.x, a.y, a.z, b.x, b.y, b.z);
}

void writehit(zo_tscn3dcol3dcb *q, vec end, vec normal, int32_t face)
{
    *q->endx = end.x;
    *q->endy = end.y;
    *q->endz = end.z;
    *q->normx = normal.x;
    *q->normy = normal.y;
    *q->normz = normal.z;
    *q->face = face;
    q->hit = 1;
}

// False when both ends lie clearly on one side of the plane (normal n, not unit; the
// ends' offsets from a corner; ds the start's dot product): the crossing would fall
// outside the segment. Ends within rounding of the plane are left to the exact test.
bool crossable(vec n, vec fromstart, vec fromend, float ds)
{
    const float de = dot(n, fromend);
    auto l1 = [](vec v) { return std::fabs(v.x) + std::fabs(v.y) + std::fabs(v.z); };
    const float margin = 1e-5f * l1(n) * (l1(fromstart) + l1(fromend));
    return !(((ds > margin) & (de > margin)) | ((ds < -margin) & (de < -margin)));
}

// True when the segment from..to lies wholly below or wholly above the corners a0, a1, a2
// on one axis, grown by reach and a rounding margin.
inline bool axisapart(float a0, float a1, float a2, float from, float to, float reach)
{
    const float lo = std::min(std::min(a0, a1), a2), hi = std::max(std::max(a0, a1), a2);
    const float grow = reach + 1e-4f * (1.0f + std::fabs(lo) + std::fabs(hi));
    const float below = lo - grow, above = hi + grow;
    return ((from < below) & (to < below)) | ((from > above) & (to > above));
}

// False when the box of the segment and the box of the triangle grown by the radius (and
// a rounding margin) do not meet: a crossing would then lie outside the triangle and
// farther than the radius from its edges. A radius below 0 reaches no farther than 0.
// The axes are asked one at a time: most triangles a walk meets lie beside the move and
// are refused by the first.
bool boxesmeet(vec p0, vec p1, vec p2, vec s, vec e, float radius)
{
    const float reach = radius > 0.0f ? radius : 0.0f;
    if (axisapart(p0.x, p1.x, p2.x, s.x, e.x, reach))
        return false;
    if (axisapart(p0.y, p1.y, p2.y, s.y, e.y, reach))
        return false;
    return !axisapart(p0.z, p1.z, p2.z, s.z, e.z, reach);
}

// One fan triangle against the moving cylinder; the end shortens to its crossing.
bool cylindertriangle(zo_tscn3dcol3dcb *q, vec p0, vec p1, vec p2, bool first, bool doublesided,
                      int32_t face)
{
    const vec s = {q->startx, q->starty, q->startz};
    const vec e = {*q->endx, *q->endy, *q->endz};
    // the refusals ahead of the exact test only skip, so their order changes nothing: the
    // box test, which needs no normal, comes first
    if (!boxesmeet(p0, p1, p2, s, e, q->radius))
        return false;
    vec n = cross(sub(p1, p0), sub(p2, p1));
    const vec fromstart = sub(s, p0), fromend = sub(e, p0);
    const float ds = dot(n, fromstart);
    if (q->mask != 0 && !doublesided && !(ds > 0.0f))
        return false;
    if (!crossable(n, fromstart, fromend, ds))
        return false;
    n = unit(n);
    const float den = dot(n, sub(e, s));
    if (den == 0.0f)
        return false;
    const float t = -dot(n, sub(s, p0)) / den;
    if (t < 0.0f || t > 1.0f)
        return false;
    const vec c = add(s, scale(sub(e, s), t));
    int32_t sides = edgeside(p0, p1, s, c) | edgeside(p1, p2, s, c);
    if (sides == 3)
        return false; // outside one of the first two edges
    sides |= edgeside(p2, p0, s, c);
    bool hit = sides == 1 || sides == 2;
    if (!hit && q->radius > 0.0f)
        hit = (first && edgedistance(c, p0, p1) < q->radius) ||
              edgedistance(c, p1, p2) < q->radius || edgedistance(c, p2, p0) < q->radius;
    if (!hit)
        return false;
    writehit(q, c, doublesided ? unit(sub(s, c)) : n, face);
    return true;
}

// Pushes the centre c to the radius from the point on the edge a-b nearest to it.
bool pushfromedge(zo_tscn3dcol3dcb *q, vec a, vec b, vec *c, vec *normal)
{
    if (!(edgedistance(*c, a, b) < q->radius))
        return false;
    vec p = *c;
    zo_eng3d_projectpointtosegment(a.x, a.y, a.z, b.x, b.y, b.z, &p.x, &p.y, &p.z);
    *normal = unit(sub(*c, p));
    *c = add(p, scale(*normal, q->radius));
    return true;
}

// One fan triangle against the sphere at c, which it pushes out.
bool spheretriangle(zo_tscn3dcol3dcb *q, vec p0, vec p1, vec p2, bool first, bool doublesided,
                    int32_t face, vec *c)
{
    vec n = cross(sub(p1, p0), sub(p2, p1));
    if (!doublesided && !(dot(n, sub(*c, p0)) > 0.0f))
        return false;
    n = unit(n);
    const float r = q->radius;
    // the probe runs from c to c - r n
    const float den = dot(n, scale(n, -r));
    if (den == 0.0f)
        return false;
    const float t = -dot(n, sub(*c, p0)) / den;
    if (t < -1.0f || t > 1.0f)
        return false;
    const vec foot = sub(*c, scale(n, t * r));
    int32_t sides = edgeside(p0, p1, *c, foot) | edgeside(p1, p2, *c, foot);
    if (sides != 3)
        sides |= edgeside(p2, p0, *c, foot);
    vec normal = {0.0f, 0.0f, 0.0f};
    bool hit = false;
    if (sides == 1 || sides == 2) {
        normal = unit(sub(*c, foot));
        *c = add(foot, scale(normal, r));
        hit = true;
    } else {
        if (first)
            hit = pushfromedge(q, p0, p1, c, &normal);
        hit = pushfromedge(q, p1, p2, c, &normal) || hit;
        hit = pushfromedge(q, p2, p0, c, &normal) || hit;
    }
    if (hit)
        writehit(q, *c, normal, face);
    return hit;
}

// One face of the query's kind: its fan triangles in order.
template <kind K> void facetest(zo_tscn3dcol3dcb *q, const faceset &fs, int32_t index)
{
    const zo_tobj3dface *f = &fs.face[index];
    if (q->mask == 0 && (f->flags & ZO_OBJ3DFACE_TRANSLUCENT))
        return;
    const zo_tobj3dfacepoint *fp = facepointsof(fs, f);
    if (!fp)
        return;
    const bool doublesided = (f->flags & ZO_OBJ3DFACE_DOUBLESIDED) != 0;
    const int32_t triangles = (int32_t)f->nbpoint - 2;
    q->nbprimitive += triangles;
    vec p0, p1, p2;
    if (!corner(fs, &fp[0], &p0) || !corner(fs, &fp[1], &p1))
        return;
    vec c = {q->startx, q->starty, q->startz};
    for (int32_t t = 0; t < triangles; t++) {
        if (!corner(fs, &fp[t + 2], &p2))
            return;
        const bool hit = K == CYLINDER
                             ? cylindertriangle(q, p0, p1, p2, t == 0, doublesided, index)
                             : spheretriangle(q, p0, p1, p2, t == 0, doublesided, index, &c);
        if (!hit)
            q->nbfailed++;
        p1 = p2;
    }
    if (K == SPHERE) {
        q->startx = c.x;
        q->starty = c.y;
        q->startz = c.z;
    }
}

void testface(zo_tscn3dcol3dcb *q, kind k, const faceset &fs, int32_t index)
{
    if (k == CYLINDER)
        facetest<CYLINDER>(q, fs, index);
    else
        facetest<SPHERE>(q, fs, index);
}

// Squared distance from p to the segment a-b.
float segmentdistance2(vec p, vec a, vec b)
{
    const vec d = sub(b, a);
    const float dd = dot(d, d);
    vec q;
    if (dd == 0.0f) {
        q = scale(add(a, b), 0.5f);
    } else {
        const float t = dot(d, sub(p, a)) / dd;
        q = t < 0.0f ? a : (t > 1.0f ? b : add(a, scale(d, t)));
    }
    const vec e = sub(p, q);
    return dot(e, e);
}

// Mask 0: objects that are not hidden; otherwise those whose collision id shares a bit.
bool selected(const zo_tscn3dcol3dcb *q, const zo_tobj3d *o)
{
    return q->mask == 0 ? !(o->flags & ZO_OBJ3D_HIDDEN) : (o->col3did & q->mask) != 0;
}

// True when the segment's box lies farther than reach from c along one axis, by a
// margin above the rounding of the exact distance (relative to the coordinates and to
// reach): the exact test then refuses the segment as well, without its division.
bool clearlyapart(vec c, vec s, vec e, float reach)
{
    const float r = std::fabs(reach) * 1.001f + 1e-15f;
    if (!(r < 1e18f))
        return false; // the exact test's squares could overflow
    // every axis is measured, so the answer comes from one branch
    auto apart = [r](float c, float s, float e) {
        const float lo = std::min(s, e), hi = std::max(s, e);
        const float slack = r + 1e-6f * (std::fabs(s) + std::fabs(e) + std::fabs(c));
        return (lo - c > slack) | (c - hi > slack);
    };
    return apart(c.x, s.x, e.x) | apart(c.y, s.y, e.y) | apart(c.z, s.z, e.z);
}

bool withinreach(const zo_tscn3dcol3dcb *q, const zo_tobj3d *o, kind k, form fm)
{
    const vec c = spherecentre(o, fm);
    const float reach = o->radius + q->radius;
    const vec s = {q->startx, q->starty, q->startz};
    if (k == CYLINDER) {
        const vec e = {*q->endx, *q->endy, *q->endz};
        return !clearlyapart(c, s, e, reach) && !(segmentdistance2(c, s, e) > reach * reach);
    }
    const vec d = sub(c, s);
    return !(dot(d, d) > reach * reach);
}

bool hasoctree(const zo_tobj3d *o)
{
    return o->octree.nbnode > 0 || o->octree.nbexclude > 0;
}

// Node boxes: -1 skips a node the query cannot reach, 0 walks into it. The walk asks
// this for every child of every node it enters, so the cheap tests come first and
// distances are compared squared.
int32_t nodetest(const zo_tscn3dcol3dcb *q, kind k, float cx, float cy, float cz, float hx,
                 float hy, float hz, float radius)
{
    const vec s = {q->startx, q->starty, q->startz};
    const float reach = q->radius + radius;
    if (k == CYLINDER) {
        const vec e = {*q->endx, *q->endy, *q->endz};
        const float lo[3] = {cx - hx, cy - hy, cz - hz}, hi[3] = {cx + hx, cy + hy, cz + hz};
        const float sv[3] = {s.x, s.y, s.z}, ev[3] = {e.x, e.y, e.z};
        for (int32_t a = 0; a < 3; a++)
            if ((sv[a] > hi[a] && ev[a] > hi[a]) || (sv[a] < lo[a] && ev[a] < lo[a]))
                return -1;
        return reach <= 0.0f || segmentdistance2({cx, cy, cz}, s, e) >= reach * reach ? -1 : 0;
    }
    const float dx = std::fabs(s.x - cx), dy = std::fabs(s.y - cy), dz = std::fabs(s.z - cz);
    if (dx - q->radius >= hx || dy - q->radius >= hy || dz - q->radius >= hz)
        return -1;
    return reach <= 0.0f || dx * dx + dy * dy + dz * dz >= reach * reach ? -1 : 0;
}

int32_t nodetest(const zo_tscn3dcol3dcb *q, kind k, const zo_toctreenode *n)
{
    return nodetest(q, k, n->centrex, n->centrey, n->centrez, n->halfx, n->halfy, n->halfz,
                    n->radius);
}

// The index of the face an octree item addresses, or -1 for any other address.
int32_t faceat(const faceset &fs, const void *item)
{
    if (!fs.face || !item || fs.nbface <= 0)
        return -1;
    const uintptr_t i = ((uintptr_t)item - (uintptr_t)fs.face) / (uintptr_t)sizeof(zo_tobj3dface);
    return i < (uintptr_t)fs.nbface && item == &fs.face[i] ? (int32_t)i : -1;
}

// The walk of a face octree with the face callbacks of the queries, run here with the
// tests called directly: the same nodes and items in the same order as the octree
// module's walk, with each node's faces and face points fetched ahead in runs.
struct facewalk {
    zo_tscn3dcol3dcb *q;
    kind k;
    faceset fs;
    const zo_toctree *tree;
    const float *lo, *hi; // the segment's bounds (cylinders), or null
};

const int32_t FACERUN = 8; // items of a node whose faces are fetched together

// The fetches are written into their callers: a separate function holding only a fetch
// counts as one without effects, whose calls the compiler may drop.
__attribute__((always_inline)) inline void fetch(const void *p)
{
    __builtin_prefetch(p);
}

// Fetches the first face points of face i (none for i < 0).
__attribute__((always_inline)) inline void fetchfacepoints(const faceset &fs, int32_t i)
{
    if (i < 0)
        return;
    // the address is only fetched, never read, whatever the face's first face point
    const uintptr_t first =
        (uintptr_t)fs.facepoint +
        (uintptr_t)(uint32_t)fs.face[i].firstfacepoint * (uintptr_t)sizeof(zo_tobj3dfacepoint);
    for (uintptr_t k = 0; k < 3; k++)
        fetch((const void *)(first + k * sizeof(zo_tobj3dfacepoint)));
}

// Fetches the points of the first three corners of face i (none for i < 0 or a face
// whose face points lie outside the object's array).
__attribute__((always_inline)) inline void fetchcorners(const faceset &fs, int32_t i)
{
    if (i < 0)
        return;
    const zo_tobj3dfacepoint *fp = facepointsof(fs, &fs.face[i]);
    if (!fp)
        return;
    for (int32_t k = 0; k < 3; k++)
        fetch(fs.points + (ptrdiff_t)fp[k].point * 3);
}

const zo_toctreenode *childnode(const facewalk &w, const zo_toctreenode *node, int32_t c)
{
    const int32_t id = node->child[c].id;
    return id >= 0 && id < w.tree->nbnode ? &w.tree->node[id] : nullptr;
}

// Whether the child's box lies wholly outside the walk's bounds (never without bounds).
inline bool outside(const facewalk &w, const zo_toctreenode *n)
{
    const float *lo = w.lo, *hi = w.hi;
    if (!lo || !hi)
        return false;
    return hi[0] < n->centrex - n->halfx || lo[0] > n->centrex + n->halfx ||
           hi[1] < n->centrey - n->halfy || lo[1] > n->centrey + n->halfy ||
           hi[2] < n->centrez - n->halfz || lo[2] > n->centrez + n->halfz;
}

// An item of the exclusion list: its face, or for a null item the node test on an empty
// box, whose answer other than 0 stops the walk.
int32_t walkexclude(facewalk &w, void *item)
{
    if (!item)
        return nodetest(w.q, w.k, 0.0f, 0.0f, 0.0f, -1.0f, -1.0f, -1.0f, -1.0f);
    const int32_t i = faceat(w.fs, item);
    if (i >= 0)
        testface(w.q, w.k, w.fs, i);
    return 0;
}

const int32_t CHILDRUN = 32; // children of a node whose records are sorted out together

// The node's items (a null item asks the node test on the node's box, whose answer other
// than 0 stops the walk), then each child that the bounds and the node test let in. Only
// the fetches run ahead of the tests; what they fetch is read in the walk's order.
template <kind K> int32_t walknode(facewalk &w, const zo_toctreenode *node)
{
    const zo_toctreeentry *items = node->item;
    const int32_t n = node->nbitem, nbchild = node->nbchild;
    // items in runs: their faces fetched together, then their face points, so a run
    // waits about once for each and not once per item
    for (int32_t j0 = 0; j0 == 0 || j0 < n; j0 += FACERUN) {
        const int32_t j1 = std::min(n, j0 + FACERUN);
        int32_t face[FACERUN];
        for (int32_t j = j0; j < j1; j++)
            fetch(items[j].pointer);
        if (j0 == 0)
            for (int32_t c = 0; c < nbchild; c++)
                fetch(childnode(w, node, c));
        for (int32_t j = j0; j < j1; j++) {
            face[j - j0] = faceat(w.fs, items[j].pointer);
            fetchfacepoints(w.fs, face[j - j0]);
        }
        for (int32_t j = j0; j < j1; j++)
            fetchcorners(w.fs, face[j - j0]);
        for (int32_t j = j0; j < j1; j++) {
            if (!items[j].pointer) {
                if (nodetest(w.q, K, node) != 0)
                    return -1;
            } else if (face[j - j0] >= 0) {
                facetest<K>(w.q, w.fs, face[j - j0]);
            }
        }
    }
    // children in runs: those inside the walk's bounds (which stay fixed) are picked and
    // their arrays fetched, then each is asked the node test, which reads the end as the
    // walk of the earlier children left it
    for (int32_t c0 = 0; c0 < nbchild; c0 += CHILDRUN) {
        const int32_t c1 = std::min(nbchild, c0 + CHILDRUN);
        const zo_toctreenode *picked[CHILDRUN];
        int32_t nbpicked = 0;
        for (int32_t c = c0; c < c1; c++) {
            const zo_toctreenode *child = childnode(w, node, c);
            if (!child || (child->flags & ZO_OCTREENODE_SKIP) || outside(w, child))
                continue;
            fetch(child->item);
            fetch(child->child);
            picked[nbpicked++] = child;
        }
        for (int32_t p = 0; p < nbpicked; p++)
            if (nodetest(w.q, K, picked[p]) == ZO_OCTREE_DESCEND && walknode<K>(w, picked[p]) != 0)
                return -1;
    }
    return 0;
}

// The faces of the record's object: through its octree (source forms) or in order.
void testfaces(zo_tscn3dcol3dcb *q, kind k, form fm)
{
    const zo_tobj3d *o = q->object;
    const faceset fs = facesof(o, fm);
    if (fm != SRC || !hasoctree(o)) {
        for (int32_t i = 0; i < o->nbface; i++)
            testface(q, k, fs, i);
        return;
    }
    // the walk skips every box the segment's bounds miss, which the node test would
    // skip as well; the end only comes nearer the start during the walk, so the bounds
    // taken now stay valid
    float lo[3], hi[3];
    bool bounded = k == CYLINDER;
    const float s[3] = {q->startx, q->starty, q->startz}, e[3] = {*q->endx, *q->endy, *q->endz};
    for (int32_t a = 0; a < 3; a++) {
        bounded = bounded && !std::isnan(s[a]) && !std::isnan(e[a]);
        lo[a] = std::min(s[a], e[a]);
        hi[a] = std::max(s[a], e[a]);
    }
    facewalk w = {q, k, fs, &o->octree, bounded ? lo : nullptr, bounded ? hi : nullptr};
    const zo_toctree *t = &o->octree;
    // the node records are one array: fetched whole (up to a few kilobytes) before the
    // walk follows its children from node to node
    const uintptr_t nodes = (uintptr_t)t->node,
                    size = (uintptr_t)std::min(t->nbnode, 64) * sizeof(zo_toctreenode);
    for (uintptr_t b = 0; b < size; b += 64)
        fetch((const void *)(nodes + b));
    for (int32_t j = 0; j < t->nbexclude; j++)
        if (walkexclude(w, t->exclude[j].pointer) != 0)
            return;
    if (t->nbnode > 0) {
        if (k == CYLINDER)
            walknode<CYLINDER>(w, &t->node[0]);
        else
            walknode<SPHERE>(w, &t->node[0]);
    }
}

// Object i of the scene: all its faces, or only the face *onlyface names (an index
// outside the faces tests nothing).
int32_t testobject(zo_tscn3dcol3dcb *q, kind k, form fm, int32_t i, const int32_t *onlyface)
{
    zo_tobj3d *o = &q->scene->obj3d[i];
    if (!selected(q, o) || !pointsof(o, fm) || !withinreach(q, o, k, fm))
        return 0;
    q->object = o;
    q->hit = 0;
    if (!onlyface)
        testfaces(q, k, fm);
    else if (*onlyface >= 0 && *onlyface < o->nbface)
        testface(q, k, facesof(o, fm), *onlyface);
    if (!q->hit)
        return 0;
    *q->obj3d = i;
    return 1;
}

int32_t facecallback(kind k, void *item, float cx, float cy, float cz, float hx, float hy, float hz,
                     float radius)
{
    zo_tscn3dcol3dcb *q = ptr_tscn3dcol3dcb;
    if (!item)
        return nodetest(q, k, cx, cy, cz, hx, hy, hz, radius);
    const faceset fs = facesof(q->object, SRC);
    const int32_t i = faceat(fs, item);
    if (i >= 0)
        testface(q, k, fs, i);
    return 0;
}

int32_t cylindersrccbk(void *item, void *, float cx, float cy, float cz, float hx, float hy,
                       float hz, float radius)
{
    return facecallback(CYLINDER, item, cx, cy, cz, hx, hy, hz, radius);
}

int32_t spheresrccbk(void *item, void *, float cx, float cy, float cz, float hx, float hy, float hz,
                     float radius)
{
    return facecallback(SPHERE, item, cx, cy, cz, hx, hy, hz, radius);
}

int32_t portalcallback(kind k, void *item, float cx, float cy, float cz, float hx, float hy,
                       float hz, float radius)
{
    zo_tscn3dcol3dcb *q = ptr_tscn3dcol3dcb;
    if (!item)
        return nodetest(q, k, cx, cy, cz, hx, hy, hz, radius);
    zo_tscn3d *scene = q->scene;
    const int32_t i = zo_scn3d_getobj3dindex(scene, (zo_tobj3d *)item);
    zo_tobj3d *o = scene->obj3d ? &scene->obj3d[i] : nullptr;
    if (!o || item != o || !selected(q, o) || !withinreach(q, o, k, SRC))
        return 0;
    const int32_t saved = q->hit;
    q->object = o;
    q->hit = 0;
    testfaces(q, k, SRC);
    if (q->hit)
        *q->obj3d = i;
    q->hit |= saved;
    return 0;
}

int32_t portalcylindercbk(void *item, void *, float cx, float cy, float cz, float hx, float hy,
                          float hz, float radius)
{
    return portalcallback(CYLINDER, item, cx, cy, cz, hx, hy, hz, radius);
}

int32_t portalspherecbk(void *item, void *, float cx, float cy, float cz, float hx, float hy,
                        float hz, float radius)
{
    return portalcallback(SPHERE, item, cx, cy, cz, hx, hy, hz, radius);
}

// The largest of six values, the first of equals (as a scan comparing with < keeps it),
// unrolled into one chain of compares.
float firstlargest(float a, float b, float c, float d, float e, float f)
{
    float m = a;
    m = m < b ? b : m;
    m = m < c ? c : m;
    m = m < d ? d : m;
    m = m < e ? e : m;
    return m < f ? f : m;
}

// The box of the move (cylinders: start to end; spheres: the centre) and a rounding
// allowance for its coordinates, refreshed after each object that moved it.
struct movebox {
    bool valid; // false with a coordinate that is not a number
    vec lo, hi;
    float allowance;
};

movebox boxof(const zo_tscn3dcol3dcb *q, kind k)
{
    const vec s = {q->startx, q->starty, q->startz};
    const vec e = k == CYLINDER ? vec{*q->endx, *q->endy, *q->endz} : s;
    movebox b;
    b.valid = dot(s, s) == dot(s, s) && dot(e, e) == dot(e, e);
    b.lo = {std::min(s.x, e.x), std::min(s.y, e.y), std::min(s.z, e.z)};
    b.hi = {std::max(s.x, e.x), std::max(s.y, e.y), std::max(s.z, e.z)};
    const float m = firstlargest(std::fabs(b.lo.x), std::fabs(b.lo.y), std::fabs(b.lo.z),
                                 std::fabs(b.hi.x), std::fabs(b.hi.y), std::fabs(b.hi.z));
    b.allowance = 2e-6f * m;
    return b;
}

// True for an object whose sphere lies clearly beyond the move's box on one axis (by
// more than the margin of clearlyapart on that axis): the object's reach test would
// refuse it. One test per object, before the object's record is read further.
bool clearlyaway(const zo_tscn3dcol3dcb *q, form fm, const movebox &b, const zo_tobj3d *o)
{
    const vec c = spherecentre(o, fm);
    const float r = std::fabs(o->radius + q->radius) * 1.001f + 1e-15f;
    // a centre with a coordinate that is not a number is left to the exact test
    if (!b.valid || !(r < 1e18f) || !((c.x == c.x) & (c.y == c.y) & (c.z == c.z)))
        return false;
    const float gap = firstlargest(b.lo.x - c.x, c.x - b.hi.x, b.lo.y - c.y, c.y - b.hi.y,
                                   b.lo.z - c.z, c.z - b.hi.z);
    return gap > r + b.allowance + 1e-6f * (std::fabs(c.x) + std::fabs(c.y) + std::fabs(c.z));
}

struct queryargs {
    zo_tscn3d *scene;
    zo_toctree *octree; // objects of the scene, portal forms only
    uint32_t mask;
    float x, y, z, radius;
    float *endx, *endy, *endz;
    int32_t *obj3d, *face;
    float *normx, *normy, *normz;
};

int32_t query(kind k, form fm, const queryargs &a)
{
    if (!a.scene)
        return 0;
    zo_profile_addelementcount(ZO_PROFILE_NBCOLLISION, 1);
    zo_profile_beginelementtime(ZO_PROFILE_COLLISION);
    zo_tscn3dcol3dcb *q = ptr_tscn3dcol3dcb;
    const float radius = k == SPHERE && a.radius < 1.0f ? 1.0f : a.radius;
    *q = zo_tscn3dcol3dcb{a.scene, nullptr, a.mask,  a.x,    a.y,     a.z,
                          radius,  a.endx,  a.endy,  a.endz, a.obj3d, a.face,
                          a.normx, a.normy, a.normz, 0,      0,       0};
    if (k == SPHERE) {
        *a.endx = a.x;
        *a.endy = a.y;
        *a.endz = a.z;
    }
    const int32_t only = *a.obj3d;
    int32_t result = 0;
    zo_toctree *objects = a.octree;
    if (objects && (objects->nbnode > 0 || objects->nbexclude > 0) && only == -1) {
        zo_octree_test(objects, k == CYLINDER ? portalcylindercbk : portalspherecbk, nullptr);
        result = q->hit;
    } else if (only == -1) {
        movebox box = boxof(q, k);
        for (int32_t i = 0; i < a.scene->nbobj3d; i++) {
            if (clearlyaway(q, fm, box, &a.scene->obj3d[i]))
                continue;
            if (testobject(q, k, fm, i, nullptr)) {
                result = 1;
                box = boxof(q, k);
            }
        }
    } else if (only >= 0 && only < a.scene->nbobj3d) {
        const int32_t face = *a.face;
        result = testobject(q, k, fm, only, &face);
    }
    zo_profile_addelementcount(ZO_PROFILE_NBCOLPRIMITIVE, q->nbprimitive);
    zo_profile_addelementcount(ZO_PROFILE_NBCOLFAILED, q->nbfailed);
    if (result) {
        zo_teng3dcol3dinfo *info = ptr_teng3dcol3dinfo;
        const vec n = {*a.normx, *a.normy, *a.normz};
        const vec at = {*a.endx, *a.endy, *a.endz};
        const vec contact = k == CYLINDER ? at : sub(at, scale(n, radius));
        info->type = 5;
        info->obj3d = *a.obj3d;
        info->face = *a.face;
        info->posx = contact.x;
        info->posy = contact.y;
        info->posz = contact.z;
        info->normx = n.x;
        info->normy = n.y;
        info->normz = n.z;
        if (k == CYLINDER && radius > 0.0f) {
            *a.endx += radius * n.x;
            *a.endy += radius * n.y;
            *a.endz += radius * n.z;
        }
    }
    zo_profile_endelementtime(ZO_PROFILE_COLLISION);
    return result;
}

} // namespace

// ---------------------------------------------------------------------------
// Queries

int32_t zo_scn3d_testcol3dcylindersrc(zo_tscn3d *scene, uint32_t mask, float x, float y, float z,
                                      float radius, float *ex, float *ey, float *ez, int32_t *obj3d,
                                      int32_t *face, float *nx, float *ny, float *nz)
{
    return query(CYLINDER, SRC,
                 {scene, nullptr, mask, x, y, z, radius, ex, ey, ez, obj3d, face, nx, ny, nz});
}

int32_t zo_scn3d_testcol3dcylinderdst(zo_tscn3d *scene, uint32_t mask, float x, float y, float z,
                                      float radius, float *ex, float *ey, float *ez, int32_t *obj3d,
                                      int32_t *face, float *nx, float *ny, float *nz)
{
    return query(CYLINDER, DST,
                 {scene, nullptr, mask, x, y, z, radius, ex, ey, ez, obj3d, face, nx, ny, nz});
}

int32_t zo_scn3d_testcol3dspheresrc(zo_tscn3d *scene, uint32_t mask, float x, float y, float z,
                                    float radius, float *rx, float *ry, float *rz, int32_t *obj3d,
                                    int32_t *face, float *nx, float *ny, float *nz)
{
    return query(SPHERE, SRC,
                 {scene, nullptr, mask, x, y, z, radius, rx, ry, rz, obj3d, face, nx, ny, nz});
}

int32_t zo_scn3d_testcol3dspheredst(zo_tscn3d *scene, uint32_t mask, float x, float y, float z,
                                    float radius, float *rx, float *ry, float *rz, int32_t *obj3d,
                                    int32_t *face, float *nx, float *ny, float *nz)
{
    return query(SPHERE, DST,
                 {scene, nullptr, mask, x, y, z, radius, rx, ry, rz, obj3d, face, nx, ny, nz});
}

int32_t zo_scn3d_portaltestcol3dcylindersrc(zo_tscn3d *scene, zo_toctree *octree, uint32_t mask,
                                            float x, float y, float z, float radius, float *ex,
                                            float *ey, float *ez, int32_t *obj3d, int32_t *face,
                                            float *nx, float *ny, float *nz)
{
    return query(CYLINDER, SRC,
                 {scene, octree, mask, x, y, z, radius, ex, ey, ez, obj3d, face, nx, ny, nz});
}

int32_t zo_scn3d_portaltestcol3dspheresrc(zo_tscn3d *scene, zo_toctree *octree, uint32_t mask,
                                          float x, float y, float z, float radius, float *rx,
                                          float *ry, float *rz, int32_t *obj3d, int32_t *face,
                                          float *nx, float *ny, float *nz)
{
    return query(SPHERE, SRC,
                 {scene, octree, mask, x, y, z, radius, rx, ry, rz, obj3d, face, nx, ny, nz});
}

int32_t zo_scn3d_testcol3dcylindersrccbk(void *face, void *user, float cx, float cy, float cz,
                                         float hx, float hy, float hz, float radius)
{
    return cylindersrccbk(face, user, cx, cy, cz, hx, hy, hz, radius);
}

int32_t zo_scn3d_testcol3dspheresrccbk(void *face, void *user, float cx, float cy, float cz,
                                       float hx, float hy, float hz, float radius)
{
    return spheresrccbk(face, user, cx, cy, cz, hx, hy, hz, radius);
}

int32_t zo_scn3d_portaltestcol3dcylindersrccbk(void *object, void *user, float cx, float cy,
                                               float cz, float hx, float hy, float hz, float radius)
{
    return portalcylindercbk(object, user, cx, cy, cz, hx, hy, hz, radius);
}

int32_t zo_scn3d_portaltestcol3dspheresrccbk(void *object, void *user, float cx, float cy, float cz,
                                             float hx, float hy, float hz, float radius)
{
    return portalspherecbk(object, user, cx, cy, cz, hx, hy, hz, radius);
}

// ---------------------------------------------------------------------------
// Inside tests

namespace
{

// Whether p lies in front of no face plane of the object (a convex solid).
bool inside(const zo_tobj3d *o, form fm, vec p)
{
    const faceset fs = facesof(o, fm);
    for (int32_t i = 0; i < o->nbface; i++) {
        const zo_tobj3dfacepoint *fp = facepointsof(fs, &o->face[i]);
        vec p0, p1, p2;
        if (!fp || !corner(fs, &fp[0], &p0) || !corner(fs, &fp[1], &p1) || !corner(fs, &fp[2], &p2))
            continue;
        if (dot(cross(sub(p1, p0), sub(p2, p1)), sub(p, p0)) > 0.0f)
            return false;
    }
    return true;
}

int32_t insidetest(zo_tobj3d *o, form fm, int32_t steps, vec a, vec b)
{
    if (!o || !pointsof(o, fm))
        return 0;
    const vec c = spherecentre(o, fm);
    if (zo_eng3d_getdistpointsegment(c.x, c.y, c.z, a.x, a.y, a.z, b.x, b.y, b.z) > o->radius)
        return 0;
    const bool binside = inside(o, fm, b);
    const bool ainside = steps == -1 ? binside : inside(o, fm, a);
    bool middle = binside;
    if (steps >= 1) {
        middle = true;
        const vec d = sub(b, a);
        const float parts = (float)(steps + 1);
        for (int32_t k = 1; k <= steps && middle; k++) {
            const float f = (float)k;
            middle = inside(o, fm,
                            {a.x + f * d.x / parts, a.y + f * d.y / parts, a.z + f * d.z / parts});
        }
    }
    return ainside || binside || middle ? 1 : 0;
}

} // namespace

int32_t zo_obj3d_testcol3dinsidesrc(zo_tobj3d *object, int32_t steps, float ax, float ay, float az,
                                    float bx, float by, float bz)
{
    return insidetest(object, SRC, steps, {ax, ay, az}, {bx, by, bz});
}

int32_t zo_obj3d_testcol3dinsidedst(zo_tobj3d *object, int32_t steps, float ax, float ay, float az,
                                    float bx, float by, float bz)
{
    return insidetest(object, DST, steps, {ax, ay, az}, {bx, by, bz});
}
