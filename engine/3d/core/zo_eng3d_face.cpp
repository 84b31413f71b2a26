// Faces onto the frame road: the face pipeline of displayed objects (unclipped, clipped
// in software, or in camera form for back ends that project), and the render faces
// collected vertex by vertex in the immediate buffer. Both share the clip stages.
#include <cmath>
#include <cstring>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/kernel/zo_memarray.h"
#include "engine/kernel/zo_profile.h"

enum {
    FACE_RESERVE = 6,          // points a convex polygon gains against the six planes
    FACE_TRIANGLEPOINTS = 9,   // a clipped triangle ends with at most this many
    FACE_DOUBLESIDED = 0x1,    // face flag and render-face flag: no front-facing test
    FACE_CAMERAORIENTED = 0x2, // render-face flag: only the camera translation applies
};

// A vertex entering the near/far stage: camera x, y, depth, screen position (2D form),
// and colour and map coordinates already scaled by 65536.
struct ClipVertex {
    float x, y, z;
    float sx, sy;
    float color[3];
    float u[4], v[4];
};

struct ClipBox {
    float xmin, xmax, ymin, ymax;
    void reset() { xmin = ymin = 3.0e38f, xmax = ymax = -3.0e38f; }
    void add(float x, float y)
    {
        xmin = x < xmin ? x : xmin;
        xmax = x > xmax ? x : xmax;
        ymin = y < ymin ? y : ymin;
        ymax = y > ymax ? y : ymax;
    }
};

// The polygon being clipped: the points it lives in and its count.
struct ClipPolygon {
    zo_teng3dpoint *point;
    int32_t count;
    int32_t nbchannel;
};

// ---------------------------------------------------------------------------------
// Clip stages

// Writes a screen-form point: w = 1/z, colour and map coordinates times w.
static void putscreen(zo_teng3dpoint *out, float sx, float sy, float w, const float *color,
                      const float *u, const float *v, int32_t nbchannel)
{
    out->x = sx;
    out->y = sy;
    out->z = w;
    out->red = color[0] * w;
    out->green = color[1] * w;
    out->blue = color[2] * w;
    for (int32_t c = 0; c < nbchannel; c++) {
        out->u[c] = u[c] * w;
        out->v[c] = v[c] * w;
    }
}

// The crossing of the edge from a toward b with the depth plane n, interpolated in
// camera space and projected on the plane (project) or in screen space (2D form).
static void putcrossing(zo_teng3dpoint *out, const ClipVertex &a, const ClipVertex &b, float n,
                        bool project, int32_t nbchannel)
{
    const zo_teng3d *e = ptr_teng3d;
    const float t = (n - a.z) / (b.z - a.z);
    float sx, sy;
    if (project) {
        const float x = a.x + t * (b.x - a.x), y = a.y + t * (b.y - a.y);
        sx = e->centrex + x / (n * e->projection);
        sy = e->centrey + y / (n * e->projection);
    } else {
        sx = a.sx + t * (b.sx - a.sx);
        sy = a.sy + t * (b.sy - a.sy);
    }
    float color[3], u[4], v[4];
    for (int32_t k = 0; k < 3; k++)
        color[k] = a.color[k] + t * (b.color[k] - a.color[k]);
    for (int32_t c = 0; c < nbchannel; c++) {
        u[c] = a.u[c] + t * (b.u[c] - a.u[c]);
        v[c] = a.v[c] + t * (b.v[c] - a.v[c]);
    }
    putscreen(out, sx, sy, 1.0f / n, color, u, v, nbchannel);
}

// Near/far stage over the closed outline of n vertices fetched by get(i): inside points
// go out in screen form, each edge that leaves or enters the range adds its crossing.
// Answers the point count, or -1 when the outline would not fit the buffer.
template <class Get>
static int32_t clipnearfar(Get get, int32_t n, zo_teng3dpoint *out, bool project, int32_t nbchannel,
                           ClipBox *box)
{
    const float farz = ptr_teng3d->ffar;
    int32_t count = 0;
    box->reset();
    auto emit = [&]() -> zo_teng3dpoint * {
        if (count >= ZO_ENG3D_NBCLIPPOINT)
            return nullptr;
        return &out[count++];
    };
    for (int32_t i = 0; i < n; i++) {
        const ClipVertex &p = get(i), &q = get(i + 1 < n ? i + 1 : 0);
        zo_teng3dpoint *o;
        if (p.z >= 1.0f && p.z <= farz) {
            if (!(o = emit()))
                return -1;
            putscreen(o, p.sx, p.sy, 1.0f / p.z, p.color, p.u, p.v, nbchannel);
            box->add(o->x, o->y);
        } else {
            const bool nearside = p.z < 1.0f;
            if (nearside ? q.z < 1.0f : q.z > farz)
                continue;
            if (!(o = emit()))
                return -1;
            putcrossing(o, p, q, nearside ? 1.0f : farz, project, nbchannel);
            box->add(o->x, o->y);
        }
        if (q.z < 1.0f || q.z > farz) {
            if (!(o = emit()))
                return -1;
            putcrossing(o, q, p, q.z < 1.0f ? 1.0f : farz, project, nbchannel);
            box->add(o->x, o->y);
        }
    }
    return count;
}

static float &axisof(zo_teng3dpoint &p, int32_t axis)
{
    return axis ? p.y : p.x;
}

// Every stored value of the point a + t (b - a); the clipped coordinate is set exactly.
static void lerppoint(zo_teng3dpoint *out, const zo_teng3dpoint &a, const zo_teng3dpoint &b,
                      float t, int32_t nbchannel)
{
    out->x = a.x + t * (b.x - a.x);
    out->y = a.y + t * (b.y - a.y);
    out->z = a.z + t * (b.z - a.z);
    out->red = a.red + t * (b.red - a.red);
    out->green = a.green + t * (b.green - a.green);
    out->blue = a.blue + t * (b.blue - a.blue);
    for (int32_t c = 0; c < nbchannel; c++) {
        out->u[c] = a.u[c] + t * (b.u[c] - a.u[c]);
        out->v[c] = a.v[c] + t * (b.v[c] - a.v[c]);
    }
}

// Window stage on one axis (0 x, 1 y) between lo and hi inclusive, from the polygon into
// out. Answers the point count, or -1 when the outline would not fit the buffer.
static int32_t clipwindow(const ClipPolygon &in, zo_teng3dpoint *out, int32_t axis, float lo,
                          float hi)
{
    int32_t count = 0;
    for (int32_t i = 0; i < in.count; i++) {
        zo_teng3dpoint &p = in.point[i];
        zo_teng3dpoint &q = in.point[i + 1 < in.count ? i + 1 : 0];
        const float pc = axisof(p, axis), qc = axisof(q, axis);
        const bool qout = qc < lo || qc > hi;
        if (pc >= lo && pc <= hi) {
            if (count >= ZO_ENG3D_NBCLIPPOINT)
                return -1;
            out[count++] = p;
        } else {
            const bool below = pc < lo;
            if (below ? qc < lo : qc > hi)
                continue;
            const float edge = below ? lo : hi;
            if (count >= ZO_ENG3D_NBCLIPPOINT)
                return -1;
            lerppoint(&out[count], p, q, (edge - pc) / (qc - pc), in.nbchannel);
            axisof(out[count++], axis) = edge;
        }
        if (qout) {
            const float edge = qc < lo ? lo : hi;
            if (count >= ZO_ENG3D_NBCLIPPOINT)
                return -1;
            lerppoint(&out[count], q, p, (edge - qc) / (pc - qc), in.nbchannel);
            axisof(out[count++], axis) = edge;
        }
    }
    return count;
}

// Some fan triangle of the outline has a negative signed area on screen.
static bool frontfacing(const zo_teng3dpoint *p, int32_t m)
{
    for (int32_t i = 1; i + 1 < m; i++) {
        const float area =
            (p[i].x - p[0].x) * (p[i + 1].y - p[0].y) - (p[i + 1].x - p[0].x) * (p[i].y - p[0].y);
        if (area < 0.0f)
            return true;
    }
    return false;
}

// The same test over screen positions held one array per axis.
static bool frontfacing(const float *x, const float *y, int32_t m)
{
    for (int32_t i = 1; i + 1 < m; i++) {
        const float area = (x[i] - x[0]) * (y[i + 1] - y[0]) - (x[i + 1] - x[0]) * (y[i] - y[0]);
        if (area < 0.0f)
            return true;
    }
    return false;
}

enum { WINDOW_DROP = -1, WINDOW_INSIDE = 0, WINDOW_CLIPX = 1, WINDOW_CLIPY = 2 };

// Which window stages the box needs, or WINDOW_DROP when it lies wholly outside an edge.
static int32_t windowtest(const ClipBox &box)
{
    const zo_teng3d *e = ptr_teng3d;
    int32_t clip = WINDOW_INSIDE;
    if (box.xmin < e->fclipxmin) {
        if (box.xmax < e->fclipxmin)
            return WINDOW_DROP;
        clip |= WINDOW_CLIPX;
    }
    if (box.xmax > e->fclipxend) {
        if (box.xmin > e->fclipxend)
            return WINDOW_DROP;
        clip |= WINDOW_CLIPX;
    }
    if (box.ymin < e->fclipymin) {
        if (box.ymax < e->fclipymin)
            return WINDOW_DROP;
        clip |= WINDOW_CLIPY;
    }
    if (box.ymax > e->fclipyend) {
        if (box.ymin > e->fclipyend)
            return WINDOW_DROP;
        clip |= WINDOW_CLIPY;
    }
    return clip;
}

// Runs the marked window stages, x before y, each writing the other clip buffer.
// Answers false when an outline would not fit the buffers.
static bool clipwindowstages(ClipPolygon *poly, int32_t clip)
{
    zo_teng3d *e = ptr_teng3d;
    for (int32_t axis = 0; axis < 2; axis++) {
        if (!(clip & (axis ? WINDOW_CLIPY : WINDOW_CLIPX)))
            continue;
        zo_teng3dpoint *other = poly->point == e->clippoint ? e->renderpoint : e->clippoint;
        const float lo = axis ? e->fclipymin : e->fclipxmin;
        const float hi = axis ? e->fclipyend : e->fclipxend;
        const int32_t n = clipwindow(*poly, other, axis, lo, hi);
        if (n < 0)
            return false;
        poly->point = other;
        poly->count = n;
    }
    return true;
}

// ---------------------------------------------------------------------------------
// Engine faces and points

static int32_t freecells(const zo_tmemarray *pool)
{
    return pool ? pool->freecount : 0;
}

// A cell of a pool known to hold one (the pool's own alloc, without its checks: every
// face path reserves its cells before it takes them).
static void *takecell(zo_tmemarray *pool)
{
    return pool->stack[--pool->freecount];
}

static bool reserve(int32_t faces, int32_t points)
{
    zo_teng3d *e = ptr_teng3d;
    if (freecells(e->facepool) < faces) {
        e->faceshortage = 1;
        return false;
    }
    if (freecells(e->pointpool) < points) {
        e->pointshortage = 1;
        return false;
    }
    return true;
}

// Takes n linked pool points, fill(p, i) writing point i as it is taken; the caller has
// checked that the pool holds them.
template <class Fill> static zo_teng3dpoint *takepoints(int32_t n, Fill fill)
{
    zo_tmemarray *pool = ptr_teng3d->pointpool;
    zo_teng3dpoint *first = nullptr, *last = nullptr;
    for (int32_t i = 0; i < n; i++) {
        zo_teng3dpoint *p = (zo_teng3dpoint *)takecell(pool);
        if (last)
            last->next = p;
        else
            first = p;
        last = p;
        fill(p, i);
    }
    return first;
}

static zo_teng3dpoint *takepoints(int32_t n)
{
    return takepoints(n, [](zo_teng3dpoint *, int32_t) {});
}

// Pool points from a clipped polygon: copied in screen form, or turned back into camera
// form for back ends that project themselves.
static zo_teng3dpoint *emitpoints(const ClipPolygon &poly)
{
    const zo_teng3d *e = ptr_teng3d;
    zo_teng3dpoint *first = takepoints(poly.count);
    zo_teng3dpoint *p = first;
    const bool camera = (e->flags & ZO_ENG3D_CAMERAFACES) != 0;
    for (int32_t i = 0; i < poly.count; i++, p = p->next) {
        zo_teng3dpoint *next = p->next;
        const zo_teng3dpoint &s = poly.point[i];
        if (!camera) {
            *p = s;
            p->next = next;
            continue;
        }
        const float z = 1.0f / s.z, scale = z / 65536.0f;
        p->x = (s.x - e->centrex) * e->projection * z;
        p->y = (s.y - e->centrey) * e->projection * z;
        p->z = z;
        p->red = s.red * scale;
        p->green = s.green * scale;
        p->blue = s.blue * scale;
        for (int32_t c = 0; c < poly.nbchannel; c++) {
            p->u[c] = s.u[c] * scale;
            p->v[c] = s.v[c] * scale;
        }
    }
    return first;
}

static int32_t channelsof(const zo_tobj3dface *face)
{
    return face->nbchannel < 1 ? 1 : (face->nbchannel > 4 ? 4 : face->nbchannel);
}

// The scene material of a face channel; an index outside the scene's array gives none.
static zo_tmaterial3d *facematerial(const zo_tobj3d *obj, const zo_tobj3dface *face, int32_t c)
{
    const zo_tscn3d *scene = obj->scene;
    const int32_t index = face->material[c];
    if (!scene || !scene->material || index < 0 || index >= scene->nbmaterial)
        return nullptr;
    return &scene->material[index];
}

// Takes a face cell, fills it from the object face, animates the channels that move
// (all but the last of a multi-channel face) and hands it to the road.
static void queueface(zo_tobj3d *obj, const zo_tobj3dface *face, zo_teng3dpoint *first,
                      int32_t nbpoint)
{
    zo_teng3dface *ef = (zo_teng3dface *)takecell(ptr_teng3d->facepool);
    const int32_t nl = channelsof(face);
    ef->flags = face->flags;
    ef->nbpoint = (uint16_t)nbpoint;
    ef->nblayer = (uint16_t)nl;
    ef->firstpoint = first;
    for (int32_t c = nl - 1; c >= 0; c--) {
        ef->rendermode[c] = face->rendermode[c];
        for (int32_t k = 0; k < 4; k++)
            ef->color[c][k] = face->color[c][k];
        zo_tmaterial3d *material = facematerial(obj, face, c);
        ef->material[c] = material;
        if (material && material->animtype != 0 && (nl == 1 || c != nl - 1))
            zo_eng3d_updatematerialanim(ef, material, obj->displaystamp, c);
    }
    obj->flags |= ZO_OBJ3D_DISPLAYED;
    zo_eng3d_addfacetowzlist(ef, face->depth);
}

static const zo_tobj3dfacepoint &facepointof(const zo_tobj3d *obj, const zo_tobj3dface *face,
                                             int32_t i)
{
    return obj->facepoint[face->firstfacepoint + i];
}

// A vertex of the object for the near/far stage: camera position, projected screen
// position, colour and map coordinates times 65536.
static ClipVertex objectvertex(const zo_tobj3d *obj, const zo_tobj3dface *face, int32_t i,
                               int32_t nbchannel)
{
    const zo_tobj3dfacepoint &fp = facepointof(obj, face, i);
    const float *dst = &obj->pointdst[3 * fp.point];
    const float *proj = &obj->pointproj[3 * fp.point];
    ClipVertex v{};
    v.x = dst[0];
    v.y = dst[1];
    v.z = dst[2];
    v.sx = proj[0];
    v.sy = proj[1];
    for (int32_t k = 0; k < 3; k++)
        v.color[k] = (float)fp.color[k + 1] * 65536.0f;
    for (int32_t c = 0; c < nbchannel; c++) {
        v.u[c] = fp.u[c] * 65536.0f;
        v.v[c] = fp.v[c] * 65536.0f;
    }
    return v;
}

// Screen form straight from the projected point (depth in its third value).
static void fillscreen(zo_teng3dpoint *p, const zo_tobj3d *obj, const zo_tobj3dface *face,
                       int32_t i, int32_t nbchannel)
{
    const ClipVertex v = objectvertex(obj, face, i, nbchannel);
    putscreen(p, v.sx, v.sy, 1.0f / obj->pointproj[3 * facepointof(obj, face, i).point + 2],
              v.color, v.u, v.v, nbchannel);
}

static void fillcamera(zo_teng3dpoint *p, const zo_tobj3d *obj, const zo_tobj3dface *face,
                       int32_t i, int32_t nbchannel)
{
    const zo_tobj3dfacepoint &fp = facepointof(obj, face, i);
    const float *dst = &obj->pointdst[3 * fp.point];
    p->x = dst[0];
    p->y = dst[1];
    p->z = dst[2];
    p->red = (float)fp.color[1];
    p->green = (float)fp.color[2];
    p->blue = (float)fp.color[3];
    for (int32_t c = 0; c < nbchannel; c++) {
        p->u[c] = fp.u[c];
        p->v[c] = fp.v[c];
    }
}

// ---------------------------------------------------------------------------------
// Face pipeline

// Fast-geom objects: the face goes straight to the back end, no pools, no displayed flag.
static void immediateface(zo_tobj3d *obj, const zo_tobj3dface *face, bool camera)
{
    const zo_teng3dbackend &b = ptr_teng3d->backend;
    const int32_t n = face->nbpoint;
    zo_profile_addelementcount(ZO_PROFILE_NBTRIANGLE, n - 2);
    zo_profile_addelementcount(ZO_PROFILE_NBFACEFAN, 1);
    if (!b.shader || !b.begin || !b.vertex || !b.end)
        return;
    const int32_t mode = face->rendermode[0];
    const uint8_t *color = face->color[0];
    b.shader(facematerial(obj, face, 0), color[0], mode, (int32_t)(face->flags & FACE_DOUBLESIDED));
    b.begin(n);
    const bool pointcolor = zo_render_ispointcolor(mode);
    for (int32_t i = 0; i < n; i++) {
        const zo_tobj3dfacepoint &fp = facepointof(obj, face, i);
        float rgb[3];
        for (int32_t k = 0; k < 3; k++)
            rgb[k] = pointcolor ? (float)fp.color[k + 1] * ((float)color[k + 1] / 256.0f)
                                : (float)color[k + 1];
        if (camera) {
            const float *dst = &obj->pointdst[3 * fp.point];
            b.vertex(dst[0], dst[1], dst[2], rgb[0], rgb[1], rgb[2], fp.u[0], fp.v[0]);
        } else {
            const float *proj = &obj->pointproj[3 * fp.point];
            const float w = 1.0f / proj[2], s = 65536.0f * w;
            b.vertex(proj[0], proj[1], w, rgb[0] * s, rgb[1] * s, rgb[2] * s, fp.u[0] * s,
                     fp.v[0] * s);
        }
    }
    b.end();
}

// A fast-geom object's face that goes through the pools all the same: one made
// translucent since the flag was given (a fade switches the render mode), which must
// wait for the far-to-near close like any translucent face; drawn at once it would
// be covered by the opaque faces drawn after it.
static bool immediate(const zo_tobj3d *obj, const zo_tobj3dface *face)
{
    return (obj->flags & ZO_OBJ3D_FASTGEOM) &&
           !(zo_render_getflag(face->rendermode[0]) & ZO_RENDER_TRANSLUCENT);
}

static void noclipface(zo_tobj3d *obj, const zo_tobj3dface *face, bool camera)
{
    if (!obj || !face || face->nbpoint < 3)
        return;
    if (immediate(obj, face)) {
        immediateface(obj, face, camera);
        return;
    }
    if (!reserve(1, face->nbpoint + FACE_RESERVE))
        return;
    const int32_t nbchannel = channelsof(face);
    zo_teng3dpoint *first = takepoints(face->nbpoint);
    zo_teng3dpoint *p = first;
    for (int32_t i = 0; i < face->nbpoint; i++, p = p->next) {
        if (camera)
            fillcamera(p, obj, face, i, nbchannel);
        else
            fillscreen(p, obj, face, i, nbchannel);
    }
    queueface(obj, face, first, face->nbpoint);
}

void zo_eng3d_render3dnoclip(zo_tobj3d *obj, const zo_tobj3dface *face)
{
    noclipface(obj, face, (ptr_teng3d->flags & ZO_ENG3D_CAMERAFACES) != 0);
}

void zo_eng3d_render4dnoclip(zo_tobj3d *obj, const zo_tobj3dface *face)
{
    noclipface(obj, face, true);
}

static bool depthinrange(int32_t depth)
{
    return depth > 0 && depth < ptr_teng3d->far;
}

void zo_eng3d_render4d(zo_tobj3d *obj, const zo_tobj3dface *face)
{
    if (!obj || !face || face->nbpoint < 3 || !depthinrange(face->depth))
        return;
    if (face->flags & FACE_DOUBLESIDED) {
        zo_eng3d_render4dnoclip(obj, face);
        return;
    }
    zo_teng3d *e = ptr_teng3d;
    ClipBox box;
    for (int32_t t = 0; t + 2 < face->nbpoint; t++) {
        const int32_t corner[3] = {0, t + 1, t + 2};
        auto get = [&](int32_t i) { return objectvertex(obj, face, corner[i], 0); };
        const int32_t n = clipnearfar(get, 3, e->clippoint, true, 0, &box);
        if (n > 0 && frontfacing(e->clippoint, n)) {
            zo_eng3d_render4dnoclip(obj, face);
            return;
        }
    }
}

void zo_eng3d_render3d(zo_tobj3d *obj, const zo_tobj3dface *face)
{
    if (!obj || !face || face->nbpoint < 3)
        return;
    const int32_t n = face->nbpoint;
    if (!reserve(n - 2, FACE_TRIANGLEPOINTS * (n - 2)) || !depthinrange(face->depth))
        return;
    zo_teng3d *e = ptr_teng3d;
    const int32_t nbchannel = channelsof(face);
    for (int32_t j = n - 3; j >= 0; j--) {
        const int32_t corner[3] = {0, j + 1, j + 2};
        ClipPolygon poly = {e->clippoint, 0, nbchannel};
        ClipBox box;
        if (!(obj->flags & ZO_OBJ3D_CLIPZ)) {
            box.reset();
            for (int32_t i = 0; i < 3; i++) {
                fillscreen(&poly.point[i], obj, face, corner[i], nbchannel);
                box.add(poly.point[i].x, poly.point[i].y);
            }
            poly.count = 3;
        } else {
            auto get = [&](int32_t i) { return objectvertex(obj, face, corner[i], nbchannel); };
            poly.count = clipnearfar(get, 3, poly.point, true, nbchannel, &box);
            if (poly.count <= 0)
                continue;
            if ((obj->flags & ZO_OBJ3D_LOD) &&
                (box.xmax - box.xmin < 1.0f || box.ymax - box.ymin < 1.0f))
                continue;
            if (!(face->flags & FACE_DOUBLESIDED) && !frontfacing(poly.point, poly.count))
                continue;
        }
        const int32_t clip = windowtest(box);
        if (clip == WINDOW_DROP || !clipwindowstages(&poly, clip) || poly.count < 3)
            continue;
        queueface(obj, face, emitpoints(poly), poly.count);
    }
}

// ---------------------------------------------------------------------------------
// Render faces

void zo_eng3d_resetrenderface()
{
    ptr_teng3d->nbrendervertex = 0;
}

void zo_eng3d_insertrenderface2d(const float *u, const float *v, float x, float y, float z,
                                 float red, float green, float blue)
{
    zo_teng3dpoint *p = zo_eng3d_addrenderpoint(x, y, z, red, green, blue);
    if (!p)
        return;
    if (u)
        for (int32_t c = 0; c < 4; c++)
            p->u[c] = u[c];
    if (v)
        for (int32_t c = 0; c < 4; c++)
            p->v[c] = v[c];
}

void zo_eng3d_insertrenderface3d(const float *u, const float *v, float x, float y, float z,
                                 float red, float green, float blue)
{
    zo_eng3d_insertrenderface2d(u, v, x, y, z, red, green, blue);
}

// The per-channel arrays of a render call; materials are given either as indices into
// the loaded material list or, when address is set, as addresses (null allowed).
struct RenderShader {
    int32_t channels;
    const int32_t *material, *alpha, *red, *green, *blue, *mode;
    zo_tmaterial3d *const *address;
};

// Channel count, arrays and material indices must all be usable, else nothing is drawn.
static bool shaderusable(const RenderShader &s)
{
    if (s.address)
        return s.channels >= 1 && s.channels <= 4 && s.alpha && s.red && s.green && s.blue &&
               s.mode;
    if (s.channels < 1 || s.channels > 4 || !s.material || !s.alpha || !s.red || !s.green ||
        !s.blue || !s.mode)
        return false;
    for (int32_t c = 0; c < s.channels; c++)
        if (!ptr_teng3d->material || s.material[c] < 0 || s.material[c] >= ptr_teng3d->nbmaterial)
            return false;
    return true;
}

// The common checks of both render calls, in order: clip window, pools, three vertices.
static bool rendercheck(const RenderShader &s)
{
    zo_teng3d *e = ptr_teng3d;
    if (!shaderusable(s) || !(e->flags & ZO_ENG3D_CLIPVALID))
        return false;
    if (!reserve(1, e->nbrendervertex + FACE_RESERVE))
        return false;
    return e->nbrendervertex >= 3;
}

static void queuerenderface(const RenderShader &s, zo_teng3dpoint *first, int32_t nbpoint,
                            int32_t depth)
{
    zo_teng3d *e = ptr_teng3d;
    zo_teng3dface *ef = (zo_teng3dface *)takecell(e->facepool);
    ef->flags = (uint32_t)zo_render_getflag(s.mode[0] & 0xFF);
    ef->nbpoint = (uint16_t)nbpoint;
    ef->nblayer = (uint16_t)s.channels;
    ef->firstpoint = first;
    for (int32_t c = s.channels - 1; c >= 0; c--) {
        ef->rendermode[c] = (uint8_t)s.mode[c];
        ef->color[c][0] = (uint8_t)s.alpha[c];
        ef->color[c][1] = (uint8_t)s.red[c];
        ef->color[c][2] = (uint8_t)s.green[c];
        ef->color[c][3] = (uint8_t)s.blue[c];
        ef->material[c] = s.address ? s.address[c] : &e->material[s.material[c]];
    }
    zo_eng3d_addfacetowzlist(ef, depth);
}

// trunc(z) without overflowing the integer range.
static int32_t truncdepth(float z)
{
    if (!(z > -2.0e9f))
        return -2000000000;
    if (z > 2.0e9f)
        return 2000000000;
    return (int32_t)z;
}

// Depth of a polygon from its largest and smallest vertex depth; 0 when it is refused.
static int32_t renderdepth(int32_t deepest, float zmin)
{
    const int32_t far = ptr_teng3d->far;
    int32_t depth = deepest;
    if (depth >= far && truncdepth(zmin) < far)
        depth = far - 1;
    return depth >= 1 && depth <= far - 1 ? depth : 0;
}

// Queues the clipped polygon, when the point pool holds it.
static void emitrenderface(const RenderShader &s, ClipPolygon &poly, const ClipBox &box,
                           int32_t depth)
{
    const int32_t clip = windowtest(box);
    if (clip == WINDOW_DROP || !clipwindowstages(&poly, clip) || poly.count < 3)
        return;
    if (!reserve(1, poly.count))
        return;
    queuerenderface(s, emitpoints(poly), poly.count, depth);
}

// Colour and map coordinates of a buffered vertex, times 65536, for the near/far stage.
static void scalevertex(ClipVertex *v, const zo_teng3dpoint &r, int32_t nbchannel)
{
    v->color[0] = r.red * 65536.0f;
    v->color[1] = r.green * 65536.0f;
    v->color[2] = r.blue * 65536.0f;
    for (int32_t c = 0; c < nbchannel; c++) {
        v->u[c] = r.u[c] * 65536.0f;
        v->v[c] = r.v[c] * 65536.0f;
    }
}

// Pool points copied from the buffered vertices, each placed by `place` (camera form),
// for back ends that clip themselves.
template <class Place> static zo_teng3dpoint *copyvertices(int32_t n, Place place)
{
    const zo_teng3d *e = ptr_teng3d;
    zo_teng3dpoint *first = takepoints(n), *p = first;
    for (int32_t i = 0; i < n; i++, p = p->next) {
        const zo_teng3dpoint &r = e->renderpoint[i];
        zo_teng3dpoint *next = p->next;
        *p = r;
        p->next = next;
        place(p, r);
    }
    return first;
}

// Camera space of a buffered vertex; bit 1 of the flags: already camera-oriented.
static void tocamera(const zo_teng3dmatrix *m, float camx, float camy, float camz, int32_t flags,
                     const zo_teng3dpoint &r, float *x, float *y, float *z)
{
    const float *c = m->cell;
    if (flags & FACE_CAMERAORIENTED) {
        *x = -(c[0] * camx + c[1] * camy + c[2] * camz) + r.x;
        *y = -(c[3] * camx + c[4] * camy + c[5] * camz) + r.y;
        *z = -(c[6] * camx + c[7] * camy + c[8] * camz) + r.z;
        return;
    }
    const float dx = r.x - camx, dy = r.y - camy, dz = r.z - camz;
    *x = c[0] * dx + c[1] * dy + c[2] * dz;
    *y = c[3] * dx + c[4] * dy + c[5] * dz;
    *z = c[6] * dx + c[7] * dy + c[8] * dz;
}

#if defined(__GNUC__) || defined(__clang__)
#define FACE_NOINLINE __attribute__((noinline))
#else
#define FACE_NOINLINE
#endif

// Four floats as one compiler vector: each lane computes exactly what the scalar form
// does, several divisions at once. Without compiler vectors everything runs scalar.
#if defined(__GNUC__) || defined(__clang__)
#define FACE_LANES 1
typedef float lanes __attribute__((vector_size(16)));

static lanes loadlanes(const float *p)
{
    lanes v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

static void storelanes(float *p, lanes v)
{
    std::memcpy(p, &v, sizeof(v));
}

static lanes splatlanes(float x)
{
    return lanes{x, x, x, x};
}

// Lanes i, j, k, l of a and b side by side (an index of 4 or more picks from b).
#if defined(__clang__)
#define SHUFFLELANES(a, b, i, j, k, l) __builtin_shufflevector(a, b, i, j, k, l)
#else
typedef int32_t lanemask __attribute__((vector_size(16)));
#define SHUFFLELANES(a, b, i, j, k, l) __builtin_shuffle(a, b, lanemask{i, j, k, l})
#endif

// Whether every lane of a comparison's result is true.
template <class Mask> static bool alllanes(Mask m)
{
#if defined(__SSE__)
    return __builtin_ia32_movmskps((lanes)m) == 15;
#else
    return (m[0] & m[1] & m[2] & m[3]) != 0;
#endif
}

// Vertices 0 .. n - 1 (3 or 4) of the lanes, 8 floats each in the back end's vertex
// order (x, y, w, red, green, blue, u, v) at out: each four lanes turned into rows.
template <int32_t n>
static void interleavelanes(float *out, lanes x, lanes y, lanes w, lanes red, lanes green,
                            lanes blue, lanes u, lanes v)
{
    const lanes xy0 = SHUFFLELANES(x, y, 0, 4, 1, 5), xy1 = SHUFFLELANES(x, y, 2, 6, 3, 7);
    const lanes wr0 = SHUFFLELANES(w, red, 0, 4, 1, 5), wr1 = SHUFFLELANES(w, red, 2, 6, 3, 7);
    const lanes gb0 = SHUFFLELANES(green, blue, 0, 4, 1, 5),
                gb1 = SHUFFLELANES(green, blue, 2, 6, 3, 7);
    const lanes uv0 = SHUFFLELANES(u, v, 0, 4, 1, 5), uv1 = SHUFFLELANES(u, v, 2, 6, 3, 7);
    storelanes(out, SHUFFLELANES(xy0, wr0, 0, 1, 4, 5));
    storelanes(out + 4, SHUFFLELANES(gb0, uv0, 0, 1, 4, 5));
    storelanes(out + 8, SHUFFLELANES(xy0, wr0, 2, 3, 6, 7));
    storelanes(out + 12, SHUFFLELANES(gb0, uv0, 2, 3, 6, 7));
    storelanes(out + 16, SHUFFLELANES(xy1, wr1, 0, 1, 4, 5));
    storelanes(out + 20, SHUFFLELANES(gb1, uv1, 0, 1, 4, 5));
    if (n == 4) {
        storelanes(out + 24, SHUFFLELANES(xy1, wr1, 2, 3, 6, 7));
        storelanes(out + 28, SHUFFLELANES(gb1, uv1, 2, 3, 6, 7));
    }
}
#else
#define FACE_LANES 0
#endif

// Each buffered vertex in camera space and its screen position, one array per value so
// that the projection's divisions run several vertices at a time.
struct CameraVertices {
    float x[ZO_ENG3D_NBRENDERVERTEX], y[ZO_ENG3D_NBRENDERVERTEX], z[ZO_ENG3D_NBRENDERVERTEX];
    float sx[ZO_ENG3D_NBRENDERVERTEX], sy[ZO_ENG3D_NBRENDERVERTEX];
};

// What tocamera gives for each buffered vertex, then the screen position.
static void projectvertices(CameraVertices *cv, int32_t n, const zo_teng3dmatrix *m, float camx,
                            float camy, float camz, int32_t flags)
{
    const zo_teng3d *e = ptr_teng3d;
    const zo_teng3dpoint *r = e->renderpoint;
    const float *c = m->cell;
    const bool oriented = (flags & FACE_CAMERAORIENTED) != 0;
    // the camera-oriented form only translates
    const float tx = -(c[0] * camx + c[1] * camy + c[2] * camz);
    const float ty = -(c[3] * camx + c[4] * camy + c[5] * camz);
    const float tz = -(c[6] * camx + c[7] * camy + c[8] * camz);
    const float projection = e->projection, centrex = e->centrex, centrey = e->centrey;
    int32_t i = 0;
#if FACE_LANES
    // the lanes are filled from registers, never read back from single stores
    for (; i + 4 <= n; i += 4) {
        const zo_teng3dpoint *q = r + i;
        const lanes rx = {q[0].x, q[1].x, q[2].x, q[3].x};
        const lanes ry = {q[0].y, q[1].y, q[2].y, q[3].y};
        const lanes rz = {q[0].z, q[1].z, q[2].z, q[3].z};
        lanes x, y, z;
        if (oriented) {
            x = tx + rx;
            y = ty + ry;
            z = tz + rz;
        } else {
            const lanes dx = rx - camx, dy = ry - camy, dz = rz - camz;
            x = c[0] * dx + c[1] * dy + c[2] * dz;
            y = c[3] * dx + c[4] * dy + c[5] * dz;
            z = c[6] * dx + c[7] * dy + c[8] * dz;
        }
        const lanes k = (z > splatlanes(1.0f) ? z : splatlanes(1.0f)) * projection;
        storelanes(cv->x + i, x);
        storelanes(cv->y + i, y);
        storelanes(cv->z + i, z);
        storelanes(cv->sx + i, centrex + x / k);
        storelanes(cv->sy + i, centrey + y / k);
    }
#endif
    for (; i < n; i++) {
        float x, y, z;
        if (oriented) {
            x = tx + r[i].x;
            y = ty + r[i].y;
            z = tz + r[i].z;
        } else {
            const float dx = r[i].x - camx, dy = r[i].y - camy, dz = r[i].z - camz;
            x = c[0] * dx + c[1] * dy + c[2] * dz;
            y = c[3] * dx + c[4] * dy + c[5] * dz;
            z = c[6] * dx + c[7] * dy + c[8] * dz;
        }
        const float k = (z > 1.0f ? z : 1.0f) * projection;
        cv->x[i] = x;
        cv->y[i] = y;
        cv->z[i] = z;
        cv->sx[i] = centrex + x / k;
        cv->sy[i] = centrey + y / k;
    }
}

static bool atonceon = true;

void zo_eng3d_setrenderfaceatonce(bool on)
{
    atonceon = on;
}

// Whether the road draws the face the moment it is handed in: an opaque first layer,
// and one layer or a back end that is not layered.
static bool drawnatonce(const RenderShader &s)
{
    return atonceon && s.mode && !(zo_render_getflag(s.mode[0] & 0xFF) & ZO_RENDER_TRANSLUCENT) &&
           (!(ptr_teng3d->flags & ZO_ENG3D_LAYERED) || s.channels <= 1);
}

// One layer of a face drawn at once: its material and the values its cell would hold.
struct AtOnceLayer {
    zo_tmaterial3d *material;
    int32_t alpha, red, green, blue, mode;
};

// The values the cells of an unclipped face would hold, one array per value: screen
// position, w = 1/z, colour and map values times 65536 and w.
struct AtOncePoints {
    const float *x, *y, *w, *red, *green, *blue;
    const float *u[4], *v[4];
};

// Screen position, w and map values of a face of at most four points, held in place.
struct AtOnceLanes {
    float x[4], y[4], w[4];
    float u[4][4], v[4][4];
};

// Draws an unclipped face that the road would draw at once, straight from its points'
// values: layer by layer (layerof(c) gives layer c), the same back-end calls with the
// same values the road gives from the face's cells (the layer's mode and colour as
// bytes), or the back end's face call standing for them, and the same counts.
template <class Layers>
static void drawunclipped(int32_t channels, Layers layerof, const AtOncePoints &p, int32_t n)
{
    const zo_teng3dbackend &b = ptr_teng3d->backend;
    const bool bound = b.shader && b.begin && b.vertex && b.end;
    for (int32_t c = 0; bound && c < channels; c++) {
        const AtOnceLayer layer = layerof(c);
        const int32_t mode = (uint8_t)layer.mode;
        const float red = (float)(uint8_t)layer.red, green = (float)(uint8_t)layer.green,
                    blue = (float)(uint8_t)layer.blue;
        const float kr = red / 256.0f, kg = green / 256.0f, kb = blue / 256.0f;
        const bool pointcolor = zo_render_ispointcolor(mode);
        const float *u = p.u[c], *v = p.v[c];
        // vertex i as the back end receives it
        auto values = [&](int32_t i, float *out) {
            out[0] = p.x[i];
            out[1] = p.y[i];
            out[2] = p.w[i];
            out[3] = pointcolor ? p.red[i] * kr : red;
            out[4] = pointcolor ? p.green[i] * kg : green;
            out[5] = pointcolor ? p.blue[i] * kb : blue;
            out[6] = u[i];
            out[7] = v[i];
        };
        if (b.face) {
            float vertex[ZO_ENG3D_NBRENDERVERTEX * 8];
            for (int32_t i = 0; i < n; i++)
                values(i, vertex + 8 * i);
            b.face(layer.material, (uint8_t)layer.alpha, mode, 1, n, vertex);
            continue;
        }
        b.shader(layer.material, (uint8_t)layer.alpha, mode, 1);
        b.begin(n);
        for (int32_t i = 0; i < n; i++) {
            float q[8];
            values(i, q);
            b.vertex(q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7]);
        }
        b.end();
    }
    if (zo_profile_isupdating()) {
        zo_profile_addelementcount(ZO_PROFILE_NBTRIANGLE, (n - 2) * channels);
        zo_profile_addelementcount(ZO_PROFILE_NBFACEFAN, 1);
    }
}

static AtOnceLayer shaderlayer(const RenderShader &s, int32_t c)
{
    return {s.address ? s.address[c] : &ptr_teng3d->material[s.material[c]],
            s.alpha[c],
            s.red[c],
            s.green[c],
            s.blue[c],
            s.mode[c]};
}

// Queues a polygon whose vertices all lie between the near and far planes and inside the
// clip window straight into pool points (or draws it, when the road would draw it at
// once): the clip stages would copy every vertex through unchanged. Answers false,
// having done nothing, when the polygon needs them.
static bool queueunclipped(const RenderShader &s, const CameraVertices &cv, int32_t n,
                           int32_t depth, const ClipBox &box)
{
    const zo_teng3d *e = ptr_teng3d;
    if ((e->flags & (ZO_ENG3D_LAYERED | ZO_ENG3D_CAMERAFACES)) || windowtest(box) != WINDOW_INSIDE)
        return false;
    float w[ZO_ENG3D_NBRENDERVERTEX];
    int32_t i = 0;
#if FACE_LANES
    for (; i + 4 <= n; i += 4)
        storelanes(w + i, 1.0f / loadlanes(cv.z + i));
#endif
    for (; i < n; i++)
        w[i] = 1.0f / cv.z[i];
    if (drawnatonce(s)) {
        float red[ZO_ENG3D_NBRENDERVERTEX], green[ZO_ENG3D_NBRENDERVERTEX],
            blue[ZO_ENG3D_NBRENDERVERTEX], u[4][ZO_ENG3D_NBRENDERVERTEX],
            v[4][ZO_ENG3D_NBRENDERVERTEX];
        AtOncePoints points = {cv.sx, cv.sy, w, red, green, blue, {}, {}};
        for (i = 0; i < n; i++) {
            const zo_teng3dpoint &r = e->renderpoint[i];
            red[i] = r.red * 65536.0f * w[i];
            green[i] = r.green * 65536.0f * w[i];
            blue[i] = r.blue * 65536.0f * w[i];
            for (int32_t c = 0; c < s.channels; c++) {
                u[c][i] = r.u[c] * 65536.0f * w[i];
                v[c][i] = r.v[c] * 65536.0f * w[i];
            }
        }
        for (int32_t c = 0; c < s.channels; c++) {
            points.u[c] = u[c];
            points.v[c] = v[c];
        }
        drawunclipped(
            s.channels, [&](int32_t c) { return shaderlayer(s, c); }, points, n);
        return true;
    }
    // the pools were found holding a face and n + 6 points when the face began, and
    // nothing has been taken since: each point is taken, linked and written in screen
    // form as takepoints and putscreen would (colour and map values times 65536, then w)
    zo_teng3dpoint *first = takepoints(n, [&](zo_teng3dpoint *p, int32_t k) {
        const zo_teng3dpoint &r = e->renderpoint[k];
        const float wi = w[k];
        p->x = cv.sx[k];
        p->y = cv.sy[k];
        p->z = wi;
        p->red = r.red * 65536.0f * wi;
        p->green = r.green * 65536.0f * wi;
        p->blue = r.blue * 65536.0f * wi;
        for (int32_t c = 0; c < s.channels; c++) {
            p->u[c] = r.u[c] * 65536.0f * wi;
            p->v[c] = r.v[c] * 65536.0f * wi;
        }
    });
    queuerenderface(s, first, n, depth);
    return true;
}

static void renderface2d(const RenderShader &s)
{
    zo_teng3d *e = ptr_teng3d;
    if (!rendercheck(s))
        return;
    const int32_t n = e->nbrendervertex;
    const float width = e->fclipxend - e->fclipxmin, height = e->fclipyend - e->fclipymin;
    float zmin = e->renderpoint[0].z, zmax = zmin;
    for (int32_t i = 1; i < n; i++) {
        zmin = e->renderpoint[i].z < zmin ? e->renderpoint[i].z : zmin;
        zmax = e->renderpoint[i].z > zmax ? e->renderpoint[i].z : zmax;
    }
    if (e->flags & ZO_ENG3D_LAYERED) {
        int32_t deepest = 1;
        for (int32_t i = 0; i < n; i++) {
            const int32_t d = truncdepth(e->renderpoint[i].z);
            deepest = d > deepest ? d : deepest;
        }
        const int32_t depth = renderdepth(deepest, zmin);
        if (!depth)
            return;
        zo_teng3dpoint *first = copyvertices(n, [&](zo_teng3dpoint *p, const zo_teng3dpoint &r) {
            p->x = (r.x - 128.0f) * width / 256.0f * e->projection * r.z;
            p->y = (r.y - 128.0f) * height / 256.0f * e->projection * r.z;
        });
        queuerenderface(s, first, n, depth);
        return;
    }
    bool inrange = true;
    for (int32_t i = 0; i < n; i++)
        inrange = inrange && e->renderpoint[i].z >= 1.0f && e->renderpoint[i].z <= e->ffar;
    if (inrange) {
        // the near/far stage would put every vertex out unchanged
        const int32_t depth = renderdepth(truncdepth(zmax), zmin);
        if (!depth)
            return;
        CameraVertices cv;
        ClipBox box;
        box.reset();
        for (int32_t i = 0; i < n; i++) {
            const zo_teng3dpoint &r = e->renderpoint[i];
            cv.z[i] = r.z;
            cv.sx[i] = e->fclipxmin + r.x * width / 256.0f;
            cv.sy[i] = e->fclipymin + r.y * height / 256.0f;
            box.add(cv.sx[i], cv.sy[i]);
        }
        if (queueunclipped(s, cv, n, depth, box))
            return;
    }
    auto get = [&](int32_t i) {
        const zo_teng3dpoint &r = e->renderpoint[i];
        ClipVertex v{};
        v.z = r.z;
        v.sx = e->fclipxmin + r.x * width / 256.0f;
        v.sy = e->fclipymin + r.y * height / 256.0f;
        scalevertex(&v, r, s.channels);
        return v;
    };
    ClipPolygon poly = {e->clippoint, 0, s.channels};
    ClipBox box;
    poly.count = clipnearfar(get, n, poly.point, false, s.channels, &box);
    if (poly.count <= 0)
        return;
    const int32_t depth = renderdepth(truncdepth(zmax), zmin);
    if (!depth)
        return;
    emitrenderface(s, poly, box, depth);
}

void zo_eng3d_renderface2d(int32_t channels, const int32_t *material, const int32_t *alpha,
                           const int32_t *red, const int32_t *green, const int32_t *blue,
                           const int32_t *mode)
{
    renderface2d({channels, material, alpha, red, green, blue, mode, nullptr});
}

#if FACE_LANES
// The one-pass form is also compiled for processors with the AVX encoding: the same
// operations on the same four lanes, in three-operand form with broadcasts from memory
// (fewer instructions), and never a fused multiply-add, so every value is the same.
#if defined(__x86_64__) || defined(__i386__)
#define FACE_WIDE 1
#define FACE_WIDEFN __attribute__((target("avx")))
#else
#define FACE_WIDE 0
#endif

// zo_eng3d_renderslotsunclipped for a face of n = 3 or 4 vertices that passed its first
// tests; n is fixed so that no address waits for the vertex count. Each vertex count and
// each encoding is a function of its own (below), so that none shapes another's registers.
template <int32_t n>
static inline __attribute__((always_inline)) bool
unclippedface(int32_t channels, const zo_trenderslot *slot, const zo_teng3dmatrix *m, float camx,
              float camy, float camz, int32_t flags)
{
    zo_teng3d *e = ptr_teng3d;
    // a fourth lane repeats the third vertex; each lane is filled from single values (the
    // vertices were just written value by value)
    const zo_teng3dpoint *p = e->renderpoint, *p3 = p + (n - 1);
    const lanes position[3] = {lanes{p[0].x, p[1].x, p[2].x, p3->x},
                               lanes{p[0].y, p[1].y, p[2].y, p3->y},
                               lanes{p[0].z, p[1].z, p[2].z, p3->z}};
    const float *c = m->cell;
    lanes x, y, z;
    if (flags & FACE_CAMERAORIENTED) {
        x = -(c[0] * camx + c[1] * camy + c[2] * camz) + position[0];
        y = -(c[3] * camx + c[4] * camy + c[5] * camz) + position[1];
        z = -(c[6] * camx + c[7] * camy + c[8] * camz) + position[2];
    } else {
        const lanes dx = position[0] - camx, dy = position[1] - camy, dz = position[2] - camz;
        x = c[0] * dx + c[1] * dy + c[2] * dz;
        y = c[3] * dx + c[4] * dy + c[5] * dz;
        z = c[6] * dx + c[7] * dy + c[8] * dz;
    }
    const lanes one = splatlanes(1.0f);
    // a face across the near or far plane needs clipping: the general stages take it
    if (!alllanes((z >= one) & (z <= splatlanes(e->ffar))))
        return false;
    // z >= 1: the projection's max(z, 1) is z
    const lanes k = z * e->projection;
    const lanes sx = e->centrex + x / k, sy = e->centrey + y / k, w = one / z;
    // the cells' values: colour and map values times 65536 and w
    const lanes red = lanes{p[0].red, p[1].red, p[2].red, p3->red} * 65536.0f * w,
                green = lanes{p[0].green, p[1].green, p[2].green, p3->green} * 65536.0f * w,
                blue = lanes{p[0].blue, p[1].blue, p[2].blue, p3->blue} * 65536.0f * w;
    AtOnceLanes points;
    storelanes(points.x, sx);
    storelanes(points.y, sy);
    storelanes(points.w, w);
    const lanes u0 = lanes{p[0].u[0], p[1].u[0], p[2].u[0], p3->u[0]} * 65536.0f * w,
                v0 = lanes{p[0].v[0], p[1].v[0], p[2].v[0], p3->v[0]} * 65536.0f * w;
    storelanes(points.u[0], u0);
    storelanes(points.v[0], v0);
    lanes sum = red + green + blue + u0 + v0;
    for (int32_t l = 1; l < channels; l++) {
        const lanes ol = lanes{p[0].u[l], p[1].u[l], p[2].u[l], p3->u[l]} * 65536.0f * w,
                    vl = lanes{p[0].v[l], p[1].v[l], p[2].v[l], p3->v[l]} * 65536.0f * w;
        storelanes(points.u[l], ol);
        storelanes(points.v[l], vl);
        sum += ol + vl;
    }
    // Every value real and every point inside the clip window; else the general stages
    // take the face (and drop it for a value that is not real: a vertex value that is not
    // real leaves z outside the range or a point outside the window, or makes a cell
    // value and so the values' sum unreal; a sum of real values past the float's limit
    // goes there too, as does a real cell value near it, which those stages keep).
    const lanes zero = splatlanes(0.0f);
    if (!alllanes((sum * zero == zero) & (sx >= splatlanes(e->fclipxmin)) &
                  (sx <= splatlanes(e->fclipxend)) & (sy >= splatlanes(e->fclipymin)) &
                  (sy <= splatlanes(e->fclipyend))))
        return false;
    if (!reserve(1, n + FACE_RESERVE))
        return true;
    // largest and smallest z over the lanes
    const lanes zs = SHUFFLELANES(z, z, 2, 3, 0, 1);
    lanes zmax = z > zs ? z : zs, zmin = z < zs ? z : zs;
    const lanes zmaxs = SHUFFLELANES(zmax, zmax, 1, 0, 3, 2);
    const lanes zmins = SHUFFLELANES(zmin, zmin, 1, 0, 3, 2);
    zmax = zmax > zmaxs ? zmax : zmaxs;
    zmin = zmin < zmins ? zmin : zmins;
    // 1 <= z: a depth below far is the polygon's depth as it stands
    int32_t depth = zmax[0] < 2.0e9f ? (int32_t)zmax[0] : e->far;
    if (depth >= e->far) {
        depth = renderdepth(truncdepth(zmax[0]), zmin[0]);
        if (!depth)
            return true;
    }
    if (!(flags & FACE_DOUBLESIDED)) {
        // frontfacing over the fan's one or two triangles
        const float *px = points.x, *py = points.y;
        const bool front =
            (px[1] - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (py[1] - py[0]) < 0.0f ||
            (n == 4 &&
             (px[2] - px[0]) * (py[3] - py[0]) - (px[3] - px[0]) * (py[2] - py[0]) < 0.0f);
        if (!front)
            return true;
    }
    // an index outside the loaded list leaves the layer without a material
    auto materialof = [e](const zo_trenderslot &t) {
        return e->material && t.material >= 0 && t.material < e->nbmaterial
                   ? &e->material[t.material]
                   : nullptr;
    };
    if (zo_render_getflag(slot[0].rendermode & 0xFF) & ZO_RENDER_TRANSLUCENT) {
        // the road sorts it: its pool points and face as queueunclipped writes them
        float colour[3][4];
        storelanes(colour[0], red);
        storelanes(colour[1], green);
        storelanes(colour[2], blue);
        zo_teng3dpoint *first = takepoints(n, [&](zo_teng3dpoint *q, int32_t i) {
            q->x = points.x[i];
            q->y = points.y[i];
            q->z = points.w[i];
            q->red = colour[0][i];
            q->green = colour[1][i];
            q->blue = colour[2][i];
            for (int32_t l = 0; l < channels; l++) {
                q->u[l] = points.u[l][i];
                q->v[l] = points.v[l][i];
            }
        });
        zo_tmaterial3d *material[4];
        int32_t alpha[4], lred[4], lgreen[4], lblue[4], mode[4];
        for (int32_t l = 0; l < channels; l++) {
            const zo_trenderslot &t = slot[l];
            material[l] = materialof(t);
            alpha[l] = t.alpha;
            lred[l] = t.red;
            lgreen[l] = t.green;
            lblue[l] = t.blue;
            mode[l] = t.rendermode;
        }
        queuerenderface({channels, nullptr, alpha, lred, lgreen, lblue, mode, material}, first, n,
                        depth);
        return true;
    }
    // the layers as drawunclipped draws them, each vertex's colour taken from lanes; a
    // face call takes the lanes turned into vertices
    const zo_teng3dbackend &b = e->backend;
    if (b.shader && b.begin && b.vertex && b.end)
        for (int32_t l = 0; l < channels; l++) {
            const zo_trenderslot &t = slot[l];
            zo_tmaterial3d *material = materialof(t);
            const int32_t mode = (uint8_t)t.rendermode;
            const float lred = (float)(uint8_t)t.red, lgreen = (float)(uint8_t)t.green,
                        lblue = (float)(uint8_t)t.blue;
            lanes cr, cg, cb;
            if (zo_render_ispointcolor(mode)) {
                cr = red * (lred / 256.0f);
                cg = green * (lgreen / 256.0f);
                cb = blue * (lblue / 256.0f);
            } else {
                cr = splatlanes(lred);
                cg = splatlanes(lgreen);
                cb = splatlanes(lblue);
            }
            if (b.face) {
                float vertex[4 * 8];
                interleavelanes<n>(vertex, sx, sy, w, cr, cg, cb, loadlanes(points.u[l]),
                                   loadlanes(points.v[l]));
                b.face(material, (uint8_t)t.alpha, mode, 1, n, vertex);
                continue;
            }
            float colour[3][4];
            storelanes(colour[0], cr);
            storelanes(colour[1], cg);
            storelanes(colour[2], cb);
            b.shader(material, (uint8_t)t.alpha, mode, 1);
            b.begin(n);
            const float *const u = points.u[l], *const v = points.v[l];
            for (int32_t i = 0; i < n; i++)
                b.vertex(points.x[i], points.y[i], points.w[i], colour[0][i], colour[1][i],
                         colour[2][i], u[i], v[i]);
            b.end();
        }
    if (zo_profile_isupdating()) {
        zo_profile_addelementcount(ZO_PROFILE_NBTRIANGLE, (n - 2) * channels);
        zo_profile_addelementcount(ZO_PROFILE_NBFACEFAN, 1);
    }
    return true;
}

template <int32_t n>
static FACE_NOINLINE bool renderslotsunclipped(int32_t channels, const zo_trenderslot *slot,
                                               const zo_teng3dmatrix *m, float camx, float camy,
                                               float camz, int32_t flags)
{
    return unclippedface<n>(channels, slot, m, camx, camy, camz, flags);
}

#if FACE_WIDE
template <int32_t n>
static FACE_NOINLINE FACE_WIDEFN bool
renderslotsunclippedwide(int32_t channels, const zo_trenderslot *slot, const zo_teng3dmatrix *m,
                         float camx, float camy, float camz, int32_t flags)
{
    return unclippedface<n>(channels, slot, m, camx, camy, camz, flags);
}

static bool widefacesupported()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
}
#endif
#endif

// Whether the AVX form runs: where the processor has it, unless a caller turned it off.
#if FACE_LANES && FACE_WIDE
static bool wideface = widefacesupported();
#endif

bool zo_eng3d_setrenderfacewide(bool on)
{
#if FACE_LANES && FACE_WIDE
    wideface = on && widefacesupported();
    return wideface;
#else
    (void)on;
    return false;
#endif
}

// A render face of three or four buffered vertices seen through the camera, in one pass
// with one vertex per lane: the finite test of its values, the pool check, the transform
// and projection as projectvertices does them, the depth, facing and window tests, then
// the drawing when the road would draw it at once, else its pool points and face handed
// to the road as queueunclipped writes them; only for a face wholly between the near and
// far planes and inside the clip window.
bool zo_eng3d_renderslotsunclipped(int32_t channels, const zo_trenderslot *slot,
                                   const zo_teng3dmatrix *m, float camx, float camy, float camz,
                                   int32_t flags)
{
#if FACE_LANES
    const zo_teng3d *e = ptr_teng3d;
    const int32_t n = e->nbrendervertex;
    if ((uint32_t)(n - 3) > 1u || (uint32_t)(channels - 1) > 3u || !m || !atonceon ||
        (e->flags & (ZO_ENG3D_LAYERED | ZO_ENG3D_CAMERAFACES | ZO_ENG3D_CLIPVALID)) !=
            ZO_ENG3D_CLIPVALID)
        return false;
#if FACE_WIDE
    if (wideface)
        return n == 3 ? renderslotsunclippedwide<3>(channels, slot, m, camx, camy, camz, flags)
                      : renderslotsunclippedwide<4>(channels, slot, m, camx, camy, camz, flags);
#endif
    return n == 3 ? renderslotsunclipped<3>(channels, slot, m, camx, camy, camz, flags)
                  : renderslotsunclipped<4>(channels, slot, m, camx, camy, camz, flags);
#else
    (void)channels, (void)slot, (void)m, (void)camx, (void)camy, (void)camz, (void)flags;
    return false;
#endif
}

static void renderface3d(const RenderShader &s, const zo_teng3dmatrix *m, float camx, float camy,
                         float camz, int32_t flags)
{
    zo_teng3d *e = ptr_teng3d;
    if (!m || !rendercheck(s))
        return;
    const int32_t n = e->nbrendervertex;
    // each vertex in camera space and projected once, for every stage that reads it
    CameraVertices cv;
    projectvertices(&cv, n, m, camx, camy, camz, flags);
    float zmin = 0.0f, zmax = 0.0f;
    bool inrange = true;
    ClipBox box;
    box.reset();
    for (int32_t i = 0; i < n; i++) {
        const float z = cv.z[i];
        zmin = i == 0 || z < zmin ? z : zmin;
        zmax = i == 0 || z > zmax ? z : zmax;
        inrange = inrange && z >= 1.0f && z <= e->ffar;
        box.add(cv.sx[i], cv.sy[i]);
    }
    if (inrange) {
        const int32_t depth = renderdepth(truncdepth(zmax), zmin);
        if (!depth)
            return;
        if (!(flags & FACE_DOUBLESIDED) && !frontfacing(cv.sx, cv.sy, n))
            return;
        if (queueunclipped(s, cv, n, depth, box))
            return;
    }
    ClipVertex clip[ZO_ENG3D_NBRENDERVERTEX];
    for (int32_t i = 0; i < n; i++) {
        ClipVertex &v = clip[i];
        v.x = cv.x[i];
        v.y = cv.y[i];
        v.z = cv.z[i];
        v.sx = cv.sx[i];
        v.sy = cv.sy[i];
        scalevertex(&v, e->renderpoint[i], s.channels);
    }
    auto get = [&](int32_t i) -> const ClipVertex & { return clip[i]; };
    ClipPolygon poly = {e->clippoint, 0, s.channels};
    poly.count = clipnearfar(get, n, poly.point, true, s.channels, &box);
    if (poly.count <= 0)
        return;
    const int32_t depth = renderdepth(truncdepth(zmax), zmin);
    if (!depth)
        return;
    if (!(flags & FACE_DOUBLESIDED) && !frontfacing(poly.point, poly.count))
        return;
    if (!(e->flags & ZO_ENG3D_LAYERED)) {
        emitrenderface(s, poly, box, depth);
        return;
    }
    if (windowtest(box) == WINDOW_DROP)
        return;
    // the back end clips: the whole outline goes out in camera form
    zo_teng3dpoint *first = copyvertices(n, [&](zo_teng3dpoint *p, const zo_teng3dpoint &r) {
        tocamera(m, camx, camy, camz, flags, r, &p->x, &p->y, &p->z);
    });
    queuerenderface(s, first, n, depth);
}

void zo_eng3d_renderface3d(int32_t channels, const zo_teng3dmatrix *matrix, const int32_t *material,
                           const int32_t *alpha, const int32_t *red, const int32_t *green,
                           const int32_t *blue, const int32_t *mode, float camx, float camy,
                           float camz, int32_t flags)
{
    renderface3d({channels, material, alpha, red, green, blue, mode, nullptr}, matrix, camx, camy,
                 camz, flags);
}

void zo_eng3d_renderfaceaddress(int32_t channels, zo_tmaterial3d *const *material,
                                const int32_t *alpha, const int32_t *red, const int32_t *green,
                                const int32_t *blue, const int32_t *mode,
                                const zo_teng3dmatrix *matrix, float camx, float camy, float camz,
                                int32_t flags)
{
    const RenderShader s = {channels, nullptr, alpha, red, green, blue, mode, material};
    if (matrix)
        renderface3d(s, matrix, camx, camy, camz, flags);
    else
        renderface2d(s);
}

// A screen quad of one layer whose values are all real, lying between the near and far
// planes and inside the clip window, its layer translucent and the back end neither
// layered nor taking camera faces: renderface2d would queue it through queueunclipped,
// and this queues the same points and face, taken from the pools in the same order.
bool zo_eng3d_renderscreenquad(const float *x, const float *y, float z, float red, float green,
                               float blue, const float *u, const float *v,
                               const zo_trenderslot *slot)
{
#if FACE_LANES
    zo_teng3d *e = ptr_teng3d;
    if ((e->flags & (ZO_ENG3D_LAYERED | ZO_ENG3D_CAMERAFACES | ZO_ENG3D_CLIPVALID)) !=
            ZO_ENG3D_CLIPVALID ||
        !(zo_render_getflag(slot->rendermode & 0xFF) & ZO_RENDER_TRANSLUCENT) ||
        freecells(e->facepool) < 1 || freecells(e->pointpool) < 4 + FACE_RESERVE ||
        !(z >= 1.0f && z <= e->ffar))
        return false;
    const float xmin = e->fclipxmin, xend = e->fclipxend, ymin = e->fclipymin, yend = e->fclipyend;
    const lanes lx = loadlanes(x), ly = loadlanes(y), lu = loadlanes(u), lv = loadlanes(v);
    const lanes zero = splatlanes(0.0f);
    // a value times zero is zero exactly when it is a real value
    const lanes marks =
        lx * zero + ly * zero + lu * zero + lv * zero + (red * 0.0f + green * 0.0f + blue * 0.0f);
    const lanes sx = xmin + lx * (xend - xmin) / 256.0f, sy = ymin + ly * (yend - ymin) / 256.0f;
    const auto keep = (marks == zero) & (sx >= splatlanes(xmin)) & (sx <= splatlanes(xend)) &
                      (sy >= splatlanes(ymin)) & (sy <= splatlanes(yend));
    if (!(keep[0] & keep[1] & keep[2] & keep[3]))
        return false;
    const int32_t depth = renderdepth(truncdepth(z), z);
    if (!depth)
        return false;
    const float w = 1.0f / z;
    const float cr = red * 65536.0f * w, cg = green * 65536.0f * w, cb = blue * 65536.0f * w;
    const lanes pu = lu * 65536.0f * w, pv = lv * 65536.0f * w;
    zo_teng3dpoint *first = takepoints(4, [&](zo_teng3dpoint *p, int32_t i) {
        p->x = sx[i];
        p->y = sy[i];
        p->z = w;
        p->red = cr;
        p->green = cg;
        p->blue = cb;
        p->u[0] = pu[i];
        p->v[0] = pv[i];
    });
    // an index outside the loaded list leaves the layer without a material
    zo_tmaterial3d *material = e->material && slot->material >= 0 && slot->material < e->nbmaterial
                                   ? &e->material[slot->material]
                                   : nullptr;
    const RenderShader s = {1,           nullptr,           &slot->alpha, &slot->red, &slot->green,
                            &slot->blue, &slot->rendermode, &material};
    queuerenderface(s, first, 4, depth);
    return true;
#else
    (void)x, (void)y, (void)z, (void)red, (void)green, (void)blue, (void)u, (void)v, (void)slot;
    return false;
#endif
}
