// Per-frame steps of a displayed object (the view test of its bounding sphere, point and
// normal transforms through the driver, morph playback, environment light, environment,
// absolute and reflection mapping, texture frame stepping) and the mapping tools that
// give faces their map coordinates (0 and 255 are the opposite edges of a texture).
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/kernel/zo_driver.h"

enum {
    ANIMTYPE_TEXTURE = 4, // material animation type of a texture frame cycle
    LOD_MINZLIMIT = 16,   // a z limit up to this is none
    LOD_ZLIMIT = 16384,   // what a lod object takes for none
};
static const float LOD_MINRADIUS = 4.0f; // screen radius in pixels below which lod hides
static const uint32_t CLIPFLAGS = ZO_OBJ3D_CLIPX | ZO_OBJ3D_CLIPY | ZO_OBJ3D_CLIPZ;

// ---------------------------------------------------------------------------
// Faces and corners

// The face point of a corner; null when the face names a point outside the arrays.
static zo_tobj3dfacepoint *corner(zo_tobj3d *o, const zo_tobj3dface &f, int32_t k)
{
    const int64_t at = (int64_t)f.firstfacepoint + k;
    return at >= 0 && at < o->nbfacepoint ? &o->facepoint[at] : nullptr;
}

// A per-point cell of three floats, null for a point outside the count.
static const float *cellof(const float *array, int32_t count, int32_t point)
{
    return array && point >= 0 && point < count ? array + (size_t)point * 3 : nullptr;
}

// The face's effect channel, capped at its channel count - 1.
static int32_t effectchannel(const zo_tobj3dface &f)
{
    int32_t c = f.effectchannel;
    if (c > f.nbchannel - 1)
        c = f.nbchannel - 1;
    return c < 0 ? 0 : c > 3 ? 3 : c;
}

// Channel 0..3 writes that channel; any other value writes all four.
static void putuv(zo_tobj3dfacepoint *p, int32_t channel, float u, float v)
{
    if (channel >= 0 && channel <= 3) {
        p->u[channel] = u;
        p->v[channel] = v;
        return;
    }
    for (int32_t c = 0; c < 4; c++) {
        p->u[c] = u;
        p->v[c] = v;
    }
}

// ---------------------------------------------------------------------------
// Visibility

// Screen centre and radius of a sphere of centre (cx, cy) and radius r projected at a
// depth (not less than the near plane).
static void projectsphere(float cx, float cy, float depth, float r, float *sx, float *sy, float *sr)
{
    if (depth < 1.0f)
        depth = 1.0f;
    const float k = 1.0f / (depth * ptr_teng3d->projection);
    *sx = cx * k + ptr_teng3d->centrex;
    *sy = cy * k + ptr_teng3d->centrey;
    *sr = (cx + r) * k - cx * k;
}

int32_t zo_obj3d_checksphere(zo_tscn3d *, zo_tobj3d *object)
{
    if (!object)
        return -1;
    const zo_teng3d *e = ptr_teng3d;
    float cx, cy, cz;
    zo_eng3d_transform3d(&object->currentmatrix, &cx, &cy, &cz, object->spherex, object->spherey,
                         object->spherez);
    cx += object->posdstx;
    cy += object->posdsty;
    cz += object->posdstz;
    const float r = object->radius;

    float sx, sy, sr;
    projectsphere(cx, cy, cz + r * 0.5f, r, &sx, &sy, &sr); // its far side

    int32_t zlimit = object->zlimit;
    if (object->flags & ZO_OBJ3D_LOD) {
        if (zlimit <= LOD_MINZLIMIT)
            zlimit = LOD_ZLIMIT;
        if (sr < LOD_MINRADIUS)
            return -1;
    }
    if (zlimit > LOD_MINZLIMIT && cz + r * 0.5f > (float)zlimit)
        return -1;

    object->flags &= ~CLIPFLAGS;
    if (cz + r <= 1.0f)
        return -1;
    if (cz - r <= 1.0f)
        object->flags |= ZO_OBJ3D_CLIPZ;
    if (cz - r >= e->ffar)
        return -1;
    if (cz + r >= e->ffar)
        object->flags |= ZO_OBJ3D_CLIPZ;

    const float xlast = e->fclipxend - 1.0f, ylast = e->fclipyend - 1.0f;
    if (sx + sr < e->fclipxmin || sx - sr > xlast || sy + sr < e->fclipymin || sy - sr > ylast)
        return -1;

    // near side: does the sphere cross an edge of the window
    float sx2, sy2, sr2;
    projectsphere(cx, cy, cz - r, r, &sx2, &sy2, &sr2);
    if (sx2 - sr2 < e->fclipxmin || sx2 + sr2 > xlast)
        object->flags |= ZO_OBJ3D_CLIPX;
    if (sy2 - sr2 < e->fclipymin || sy2 + sr2 > ylast)
        object->flags |= ZO_OBJ3D_CLIPY;
    return 0;
}

// ---------------------------------------------------------------------------
// Transforms through the driver: one job per call, whatever takes it

typedef int32_t (*transformop)(zo_tdrivertransform *job);

// The work buffers hold the point count of the last makepointer; points inserted or
// deleted since call for a new one before anything is written into them.
static bool pointsready(const zo_tobj3d *o)
{
    return o->nbwork == o->nbpoint && (o->nbpoint <= 0 || (o->pointdst && o->pointproj));
}

static bool normalsready(const zo_tobj3d *o)
{
    return pointsready(o) && o->normdst && o->nbnorm > 0 && o->nbnorm == o->nbwork;
}

static zo_tdrivertransform newjob(zo_tobj3d *o, float *source, float *out, float *projected,
                                  int32_t count, float blend)
{
    zo_tdrivertransform job{};
    job.array1 = source;
    job.array2 = out;
    job.array3 = projected;
    job.matrix = &o->currentmatrix;
    job.count = count;
    job.translationx = o->posdstx;
    job.translationy = o->posdsty;
    job.translationz = o->posdstz;
    job.centrex = ptr_teng3d->centrex;
    job.centrey = ptr_teng3d->centrey;
    job.neardepth = 1.0f;
    job.projection = ptr_teng3d->projection;
    job.blend = blend;
    return job;
}

static void transformpoints(zo_tobj3d *o, transformop plain, transformop sprite, float blend)
{
    if (!o)
        return;
    if (!pointsready(o))
        zo_obj3d_makepointer(o, o->scene);
    if (o->nbpoint <= 0 || !o->point || !pointsready(o))
        return;
    zo_tdrivertransform job = newjob(o, o->point, o->pointdst, o->pointproj, o->nbpoint, blend);
    (o->flags & ZO_OBJ3D_SPRITE ? sprite : plain)(&job);
}

static void transformnormals(zo_tobj3d *o, transformop op, float blend)
{
    if (!o || o->nbnorm <= 0 || !o->norm)
        return;
    if (!normalsready(o))
        zo_obj3d_makepointer(o, o->scene);
    // makepointer made the buffer for the normal count, whatever the point count is
    if (!o->normdst)
        return;
    if (o->flags & ZO_OBJ3D_SPRITE) {
        std::memcpy(o->normdst, o->norm, (size_t)o->nbnorm * 3 * sizeof(float));
        return;
    }
    zo_tdrivertransform job = newjob(o, o->norm, o->normdst, nullptr, o->nbnorm, blend);
    op(&job);
}

void zo_obj3d_rotatepts2d(zo_tobj3d *object)
{
    transformpoints(object, zo_driver_rotatepts2d, zo_driver_rotatepts2dfix, 0.0f);
}

void zo_obj3d_rotatepts3d(zo_tobj3d *object)
{
    transformpoints(object, zo_driver_rotatepts3d, zo_driver_rotatepts3dfix, 0.0f);
}

void zo_obj3d_rotateblendpts2d(zo_tobj3d *object, float blend)
{
    transformpoints(object, zo_driver_rotateblendpts2d, zo_driver_rotateblendpts2dfix, blend);
}

void zo_obj3d_rotateblendpts3d(zo_tobj3d *object, float blend)
{
    transformpoints(object, zo_driver_rotateblendpts3d, zo_driver_rotateblendpts3dfix, blend);
}

void zo_obj3d_rotatenormpts(zo_tobj3d *object)
{
    transformnormals(object, zo_driver_rotatenorm3d, 0.0f);
}

void zo_obj3d_rotateblendnormpts(zo_tobj3d *object, float blend)
{
    transformnormals(object, zo_driver_rotateblendnorm3d, blend);
}

// ---------------------------------------------------------------------------
// Morph playback

void zo_obj3d_morph(zo_tscn3d *scene, zo_tobj3d *object)
{
    if (!scene || !object || object->nbmorph <= 0 || object->nbpoint <= 0)
        return;
    const int32_t count = object->nbpoint;
    const int64_t cells = (int64_t)object->nbmorph * count;
    // a frame count without its points (as an exported animation holds) plays nothing
    if (!object->morphpoint || object->nbmorphpoint < cells)
        return;
    const uint32_t v = scene->counter * scene->morphspeed;
    const float t = (float)((v >> 8) & 255) / 256.0f;
    int64_t a = 0, b = 0;
    if (object->nbmorph > 1) {
        // the last frame is reached only as b: playback wraps from frame count - 2 to 0
        a = ((uint32_t)(object->displaystamp * scene->morphspeed) >> 16) %
            (uint32_t)(object->nbmorph - 1);
        b = a + 1;
    }
    zo_tdrivertransform job{};
    job.count = count;
    job.projection = t;
    job.array1 = object->point;
    job.array2 = object->morphpoint + a * count * 3;
    job.array3 = object->morphpoint + b * count * 3;
    zo_driver_morph3d(&job);
    if (object->nbnorm != count || !object->norm || !object->morphnorm ||
        object->nbmorphnorm < cells)
        return;
    job.array1 = object->norm;
    job.array2 = object->morphnorm + a * count * 3;
    job.array3 = object->morphnorm + b * count * 3;
    zo_driver_morph3d(&job);
}

// ---------------------------------------------------------------------------
// Light and mappings of the frame

// |v| truncated toward zero into a byte (the low eight bits of the integer).
static uint8_t truncbyte(float v)
{
    v = std::fabs(v);
    return v < 2147483648.0f ? (uint8_t)(int32_t)v : 0;
}

void zo_obj3d_envlight(zo_tscn3d *scene, zo_tobj3d *object)
{
    if (!scene || !object || !normalsready(object))
        return;
    object->flags |= ZO_OBJ3D_DYNAMICLIGHTSET;
    for (int32_t i = 0; i < object->nbfacepoint; i++) {
        zo_tobj3dfacepoint &p = object->facepoint[i];
        const float *n = cellof(object->normdst, object->nbnorm, p.point);
        if (!n)
            continue;
        p.color[1] = truncbyte(n[2] * scene->envred);
        p.color[2] = truncbyte(n[2] * scene->envgreen);
        p.color[3] = truncbyte(n[2] * scene->envblue);
    }
}

// Runs map(face point, normal) for every corner of every face whose point has a cell in
// the normals given, then writes what it answers into the face's effect channel.
template <typename Map>
static void mapeffectchannel(zo_tobj3d *o, const float *normals, int32_t count, Map map)
{
    o->flags |= ZO_OBJ3D_DYNAMICUVSET;
    for (int32_t i = 0; i < o->nbface; i++) {
        const zo_tobj3dface &f = o->face[i];
        const int32_t channel = effectchannel(f);
        for (int32_t k = 0; k < f.nbpoint; k++) {
            zo_tobj3dfacepoint *p = corner(o, f, k);
            const float *n = p ? cellof(normals, count, p->point) : nullptr;
            if (!n)
                continue;
            float u, v;
            map(p->point, n, &u, &v);
            p->u[channel] = u;
            p->v[channel] = v;
        }
    }
}

void zo_obj3d_envmap(zo_tscn3d *scene, zo_tobj3d *object)
{
    if (!scene || !object || !normalsready(object))
        return;
    mapeffectchannel(object, object->normdst, object->nbnorm,
                     [](int32_t, const float *n, float *u, float *v) {
                         *u = 127.0f + 127.0f * n[0];
                         *v = 127.0f + 127.0f * n[1];
                     });
}

void zo_obj3d_absmap(zo_tscn3d *scene, zo_tobj3d *object)
{
    if (!scene || !object || object->nbnorm <= 0 || !object->norm)
        return;
    const zo_teng3dmatrix *a = &object->absmatrix;
    mapeffectchannel(object, object->norm, object->nbnorm,
                     [a](int32_t, const float *n, float *u, float *v) {
                         float wx, wy, wz;
                         zo_eng3d_transform3d(a, &wx, &wy, &wz, n[0], n[1], n[2]);
                         *u = 127.0f + 127.0f * wx;
                         *v = 127.0f - 127.0f * wy;
                     });
}

void zo_obj3d_refmap(zo_tscn3d *scene, zo_tobj3d *object)
{
    if (!scene || !object || object->nbnorm <= 0 || !object->norm)
        return;
    zo_tobj3d *o = object;
    const int32_t count = o->nbnorm < o->nbpoint ? o->nbnorm : o->nbpoint;
    mapeffectchannel(
        o, o->norm, count, [o, scene](int32_t point, const float *n, float *u, float *v) {
            const zo_teng3dmatrix *a = &o->absmatrix;
            const float *p = o->point + (size_t)point * 3;
            float d[3], m[3];
            zo_eng3d_transform3d(a, &d[0], &d[1], &d[2], p[0], p[1], p[2]);
            d[0] = d[0] + o->absposx - scene->camerax;
            d[1] = d[1] + o->absposy - scene->cameray;
            d[2] = d[2] + o->absposz - scene->cameraz;
            const float length = zo_eng3d_sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            if (length != 0.0f)
                for (float &c : d)
                    c = c / length;
            zo_eng3d_transform3d(a, &m[0], &m[1], &m[2], n[0], n[1], n[2]);
            const float dm = d[0] * m[0] + d[1] * m[1] + d[2] * m[2];
            float r[3];
            for (int32_t c = 0; c < 3; c++)
                r[c] = d[c] - 2.0f * dm * m[c];
            // the two axes across the normal's dominant one
            const float ax = std::fabs(m[0]), ay = std::fabs(m[1]), az = std::fabs(m[2]);
            float first = r[0], second = r[1];
            if (ay > ax) {
                if (ay > az)
                    second = r[2];
            } else if (ax > az) {
                first = r[2];
            }
            *u = 127.5f + 127.5f * first;
            *v = 127.5f + 127.5f * second;
        });
}

void zo_obj3d_animtexture(zo_tscn3d *scene, zo_tobj3d *object)
{
    if (!scene || !object)
        return;
    for (int32_t i = 0; i < object->nbface; i++) {
        zo_tobj3dface &f = object->face[i];
        for (int32_t c = (f.nbchannel < 4 ? f.nbchannel : 4) - 1; c >= 0; c--) {
            const int32_t index = f.material[c];
            if (index < 0 || index >= scene->nbmaterial)
                continue;
            const zo_tmaterial3d &m = scene->material[index];
            const uint32_t speed = (uint32_t)m.animspeed;
            if (m.animtype != ANIMTYPE_TEXTURE || m.nextframe == -1 ||
                (speed * scene->lastcounter) >> 16 == (speed * scene->counter) >> 16)
                continue;
            f.material[c] = m.nextframe;
        }
    }
}

// ---------------------------------------------------------------------------
// Mapping tools

// trunc(v) and 255, on the integer toward zero; 0 for a value no integer holds.
static int32_t low8(float v)
{
    return std::fabs(v) < 9.0e18f ? (int32_t)((int64_t)v & 255) : 0;
}

// The two axes a face is mapped on, from the absolute components of its normal: z
// dominant maps x, y; y dominant maps x, z; x dominant maps z, y.
static void faceaxes(zo_tobj3d *o, int32_t face, int32_t axes[2])
{
    float c[3][3] = {};
    for (int32_t k = 0; k < 3; k++)
        zo_obj3d_getpointface(o, face, k, &c[k][0], &c[k][1], &c[k][2]);
    float nx, ny, nz;
    zo_eng3d_getcrossproduct(c[0][0], c[0][1], c[0][2], c[1][0], c[1][1], c[1][2], c[2][0], c[2][1],
                             c[2][2], &nx, &ny, &nz);
    nx = std::fabs(nx);
    ny = std::fabs(ny);
    nz = std::fabs(nz);
    if (nx < nz) {
        axes[0] = 0;
        axes[1] = ny < nz ? 1 : 2;
    } else if (nx < ny) {
        axes[0] = 0;
        axes[1] = 2;
    } else {
        axes[0] = 2;
        axes[1] = 1;
    }
}

void zo_obj3d_facemap(zo_tobj3d *object, int32_t channel)
{
    if (!object)
        return;
    for (int32_t i = 0; i < object->nbface; i++) {
        const zo_tobj3dface &f = object->face[i];
        if (f.nbpoint <= 0)
            continue;
        int32_t axes[2];
        faceaxes(object, i, axes);
        float mean[3] = {0, 0, 0}, p0[3], p[3];
        for (int32_t k = 0; k < f.nbpoint; k++) {
            zo_obj3d_getpointface(object, i, k, &p[0], &p[1], &p[2]);
            for (int32_t a = 0; a < 3; a++)
                mean[a] += p[a];
        }
        zo_obj3d_getpointface(object, i, 0, &p0[0], &p0[1], &p0[2]);
        // the origin puts the first corner at its integer coordinates modulo 256, less 0.5
        float origin[3], centre[3];
        for (int32_t a = 0; a < 3; a++) {
            origin[a] = p0[a] - (float)low8(p0[a]) + 0.5f;
            centre[a] = mean[a] / (float)f.nbpoint - origin[a];
        }
        for (int32_t k = 0; k < f.nbpoint; k++) {
            zo_tobj3dfacepoint *fp = corner(object, f, k);
            if (!fp)
                continue;
            zo_obj3d_getpointface(object, i, k, &p[0], &p[1], &p[2]);
            float uv[2];
            for (int32_t n = 0; n < 2; n++) {
                const int32_t a = axes[n];
                float t = p[a] - origin[a];
                const int32_t low = low8(t);
                // a corner at the far end of the 256 range from the centre moves one back
                if (t > centre[a] && low < 5)
                    t = t - 1.0f;
                if (t < centre[a] && low > 250)
                    t = t + 1.0f;
                uv[n] = t;
            }
            putuv(fp, channel, uv[0], uv[1]);
        }
    }
}

void zo_obj3d_cubemap(zo_tobj3d *object, int32_t channel)
{
    if (!object || object->nbpoint <= 0 || !object->point)
        return;
    const float pos[3] = {object->posx, object->posy, object->posz};
    float lo[3], hi[3];
    for (int32_t a = 0; a < 3; a++)
        lo[a] = hi[a] = object->point[a] + pos[a];
    for (int32_t i = 1; i < object->nbpoint; i++)
        for (int32_t a = 0; a < 3; a++) {
            const float v = object->point[i * 3 + a] + pos[a];
            lo[a] = v < lo[a] ? v : lo[a];
            hi[a] = v > hi[a] ? v : hi[a];
        }
    for (int32_t i = 0; i < object->nbface; i++) {
        const zo_tobj3dface &f = object->face[i];
        int32_t axes[2];
        faceaxes(object, i, axes);
        for (int32_t k = 0; k < f.nbpoint; k++) {
            zo_tobj3dfacepoint *fp = corner(object, f, k);
            if (!fp)
                continue;
            float p[3];
            zo_obj3d_getpointface(object, i, k, &p[0], &p[1], &p[2]);
            float uv[2];
            for (int32_t n = 0; n < 2; n++) {
                const int32_t a = axes[n];
                const float extent = hi[a] - lo[a];
                // an object flat along the axis has nothing to spread: 0
                uv[n] = extent != 0.0f ? (p[a] - lo[a]) * 255.0f / extent : 0.0f;
            }
            putuv(fp, channel, uv[0], uv[1]);
        }
    }
}

void zo_obj3d_spheremap(zo_tobj3d *object, int32_t channel)
{
    if (!object)
        return;
    const bool made = object->nbnorm == 0;
    if (made)
        zo_obj3d_makenormpts(object);
    for (int32_t i = 0; i < object->nbfacepoint; i++) {
        zo_tobj3dfacepoint &p = object->facepoint[i];
        const float *n = cellof(object->norm, object->nbnorm, p.point);
        if (n)
            putuv(&p, channel, 128.0f + 127.0f * n[0], 128.0f + 127.0f * n[1]);
    }
    if (made)
        zo_obj3d_deletenormpts(object);
}
