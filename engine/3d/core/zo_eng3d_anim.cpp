// Material animation: the map coordinates of one channel of an engine face stepped
// through blocks, scrolled or rippled from the material's animation and a time stamp.
// Only the engine face's points change, so nothing accumulates from frame to frame.
#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_material3d.h"

enum { ANIM_MAXBLOCKSIZE = 7 }; // larger sizes only come from files; shifts stay in 31 bits

// One channel's coordinate pair of a point in the face's form: texels in camera form,
// 16.16 texels (coordinate over w) in screen form.
struct AnimPoint {
    zo_teng3dpoint *p;
    int32_t channel;
    bool screen;
};

// trunc(x) kept inside the integer range.
static int32_t animtrunc(float x)
{
    if (!(x > -2147483520.0f))
        return x != x ? 0 : INT32_MIN;
    if (x >= 2147483520.0f)
        return 2147483520;
    return (int32_t)x;
}

static int32_t blocksize(int32_t size)
{
    return size < 0 ? 0 : (size > ANIM_MAXBLOCKSIZE ? ANIM_MAXBLOCKSIZE : size);
}

// Keeps the whole-texel position inside a block of 2^size texels and moves it to block f.
static void animblockaxis(float *coord, float w, bool screen, int32_t size, int32_t f)
{
    if (!screen) {
        const int32_t i = animtrunc(*coord);
        *coord = (float)(((i & ((1 << size) - 1)) + f * (1 << size)) & 255);
        return;
    }
    const uint32_t fixed = (uint32_t)animtrunc(*coord / w);
    const uint32_t mask = (1u << (size + 16)) - 1u;
    const uint32_t moved = ((fixed & mask) + ((uint32_t)f << (size + 16))) & 0xFF0000u;
    *coord = (float)moved * w;
}

static void animblock(zo_teng3dface *face, int32_t c, bool screen, int32_t bx, int32_t by,
                      int32_t t)
{
    if (bx == 0)
        return;
    const int32_t nx = 256 >> bx, ny = 256 >> by;
    const int32_t frame = t >> 16;
    const int32_t fx = frame & (nx - 1);
    const int32_t fy = by ? (frame & (nx * ny - 1)) / nx : 0;
    zo_teng3dpoint *p = face->firstpoint;
    for (int32_t i = 0; i < face->nbpoint && p; i++, p = p->next) {
        animblockaxis(&p->u[c], p->z, screen, bx, fx);
        if (by)
            animblockaxis(&p->v[c], p->z, screen, by, fy);
    }
}

// The 16.16 offset of a scroll: (t << (size - 1)) below 256 texels, computed on the
// unsigned word so the shift wraps.
static int32_t scrolloffset(int32_t t, int32_t size)
{
    return (int32_t)(((uint32_t)t << (size - 1)) & 0xFFFFFFu);
}

static void animscroll(zo_teng3dface *face, int32_t c, bool screen, int32_t bx, int32_t by,
                       int32_t t)
{
    const int32_t du = bx ? scrolloffset(t, bx) : 0;
    const int32_t dv = by ? scrolloffset(t, by) : 0;
    zo_teng3dpoint *p = face->firstpoint;
    for (int32_t i = 0; i < face->nbpoint && p; i++, p = p->next) {
        if (!screen) {
            p->u[c] += (float)du / 65536.0f;
            p->v[c] += (float)dv / 65536.0f;
            continue;
        }
        const float w = p->z;
        if (bx)
            p->u[c] = (float)(int32_t)((uint32_t)animtrunc(p->u[c] / w) + (uint32_t)du) * w;
        if (by)
            p->v[c] = (float)(int32_t)((uint32_t)animtrunc(p->v[c] / w) + (uint32_t)dv) * w;
    }
}

static float animcos(uint32_t angle)
{
    return zo_eng3d_fcos[angle & 8191u];
}

static float animsin(uint32_t angle)
{
    return zo_eng3d_fsin[angle & 8191u];
}

// Ripple with amplitudes au, av (texels) and the phase; 16 angle units per texel.
static void animwave(zo_teng3dface *face, int32_t c, bool screen, float au, float av, int32_t phase)
{
    zo_teng3dpoint *p = face->firstpoint;
    for (int32_t i = 0; i < face->nbpoint && p; i++, p = p->next) {
        if (!screen) {
            const uint32_t a = 16u * (uint32_t)animtrunc(p->u[c]);
            const uint32_t b = 16u * (uint32_t)animtrunc(p->v[c]);
            const uint32_t theta = a + b + (uint32_t)phase;
            p->u[c] += au * animcos(a) * animcos(theta);
            p->v[c] += av * animcos(b) * animsin(theta);
            continue;
        }
        const float w = p->z;
        const int32_t u = animtrunc(p->u[c] / w), v = animtrunc(p->v[c] / w);
        const uint32_t b = (uint32_t)(v >> 12);
        const uint32_t theta = (uint32_t)(u >> 12) + b + (uint32_t)phase;
        const int32_t u2 =
            (int32_t)((uint32_t)u +
                      (uint32_t)animtrunc(65536.0f * au * animcos((uint32_t)(u >> 12)) *
                                          animcos(theta)));
        // the v phase follows the already displaced u
        const uint32_t theta2 = (uint32_t)(u2 >> 12) + b + (uint32_t)phase;
        const int32_t v2 = (int32_t)((uint32_t)v + (uint32_t)animtrunc(65536.0f * av * animcos(b) *
                                                                       animsin(theta2)));
        p->u[c] = (float)u2 * w;
        p->v[c] = (float)v2 * w;
    }
}

void zo_eng3d_updatematerialanim(zo_teng3dface *face, const zo_tmaterial3d *material,
                                 uint32_t stamp, int32_t channel)
{
    if (!face || !material || (uint32_t)channel > 3u)
        return;
    const bool screen = !(ptr_teng3d->flags & (ZO_ENG3D_CAMERAFACES | ZO_ENG3D_LAYERED));
    const int32_t bx = blocksize(material->blocksizex), by = blocksize(material->blocksizey);
    // the product wraps on 32 bits and is then read as signed
    const int32_t t = (int32_t)(stamp * (uint32_t)material->animspeed);
    switch (material->animtype) {
    case ZO_MATERIAL3D_ANIMBLOCK:
        animblock(face, channel, screen, bx, by, t);
        break;
    case ZO_MATERIAL3D_ANIMSCROLL:
    case ZO_MATERIAL3D_ANIMTEXTURE:
        if (bx || by)
            animscroll(face, channel, screen, bx, by, t);
        else if (material->animtype == ZO_MATERIAL3D_ANIMSCROLL)
            animwave(face, channel, screen, 32.0f, 32.0f, t >> 13);
        break;
    case ZO_MATERIAL3D_ANIMWAVE:
        animwave(face, channel, screen, (float)(1 << bx), (float)(1 << by), t >> 12);
        break;
    default:
        break;
    }
}
