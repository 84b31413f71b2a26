// Skin posing: one level of detail placed at an actor's position and orientation (or
// on an object of a carrier skin), its keys sampled at the actor's counter, blended
// from a second pose, its welds pulled together, and drawn or left for the caller.
#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/3d/world/zo_skin_intern.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/kernel/zo_profile.h"

namespace
{

enum : int32_t {
    BLENDPOINTS = 4, // blend flag: new points blended into the last transform's
    ANGLEMASK = 8191,
};

// What one call poses: the skin's scene, the placement and the carrier.
struct pose {
    zo_tscn3d *scene;
    zo_tworld3d *world;
    int32_t mode;
    float x, y, z;
    zo_teng3dmatrix orientation; // R, or R x U with a custom matrix
    zo_tscn3d *carrier;          // modes 4 to 6
    zo_tobj3d *carrierobject;
};

// R from three angles in 1/8192 turns, row by row.
void anglematrix(zo_teng3dmatrix *m, int32_t ax, int32_t ay, int32_t az)
{
    const float cx = zo_eng3d_fcos[ax & ANGLEMASK], sx = zo_eng3d_fsin[ax & ANGLEMASK];
    const float cy = zo_eng3d_fcos[ay & ANGLEMASK], sy = zo_eng3d_fsin[ay & ANGLEMASK];
    const float cz = zo_eng3d_fcos[az & ANGLEMASK], sz = zo_eng3d_fsin[az & ANGLEMASK];
    float *c = m->cell;
    c[0] = cz * cy;
    c[1] = cy * cx * sz + sx * sy;
    c[2] = cy * sx * sz - cx * sy;
    c[3] = -sz;
    c[4] = cx * cz;
    c[5] = sx * cz;
    c[6] = cz * sy;
    c[7] = sy * cx * sz - sx * cy;
    c[8] = sy * sx * sz + cx * cy;
}

// The scene at counter c, placed at the skin's origin in the world camera's view; in
// world space (modes 0 and 4) the camera stands at the origin.
void setup(const pose &p, zo_tscn3d *s, int32_t c)
{
    s->counter = (uint32_t)c;
    const bool world = p.mode == 0 || p.mode == 4;
    s->camerax = (world ? 0.0f : p.world->camerax) - p.x;
    s->cameray = (world ? 0.0f : p.world->cameray) - p.y;
    s->cameraz = (world ? 0.0f : p.world->cameraz) - p.z;
    s->cameramatrix = p.world->cameramatrix;
    s->matrix = p.orientation;
}

// The skin's scene at counter c, sitting on the carrier object at its pose for c.
void carry(const pose &p, int32_t c)
{
    zo_tscn3d *k = p.carrier, *s = p.scene;
    zo_tobj3d *o = p.carrierobject;
    setup(p, k, c);
    zo_scn3d_updatematrix(k);
    setup(p, s, c);
    const float *r = s->matrix.cell;
    s->camerax -= r[0] * o->posx + r[1] * o->posy + r[2] * o->posz;
    s->cameray -= r[3] * o->posx + r[4] * o->posy + r[5] * o->posz;
    s->cameraz -= r[6] * o->posx + r[7] * o->posy + r[8] * o->posz;
    if (o->nbquatern != 0) {
        zo_teng3dmatrix m;
        zo_eng3d_mulmatrix(&o->localmatrix, &s->matrix, &m);
        s->matrix = m;
    }
}

void place(const pose &p, int32_t c)
{
    if (p.mode >= 4)
        carry(p, c);
    else
        setup(p, p.scene, c);
}

// a = b = (a + b) / 2, or b = a.
inline void join(float *a, float *b, bool copy)
{
    for (int32_t i = 0; i < 3; i++) {
        if (copy) {
            b[i] = a[i];
        } else {
            const float m = (a[i] + b[i]) * 0.5f;
            a[i] = m;
            b[i] = m;
        }
    }
}

// Point i of the object's per-frame arrays, when the last transform made them.
inline bool haspoint(const zo_tobj3d *o, int32_t i)
{
    return i >= 0 && i < o->nbpoint && i < o->nbwork;
}

void weldpass(zo_tskin *skin, int32_t level, bool projected, bool copy)
{
    zo_tscn3d *s = skin->scn3d[level];
    for (int32_t w = 0; w < skin->nbweld[level]; w++) {
        const zo_tskinweld &weld = skin->weld[level][w];
        // a loaded skin is not repaired: welds outside the level are left alone
        if (weld.srcobj3d < 0 || weld.srcobj3d >= s->nbobj3d || weld.dstobj3d < 0 ||
            weld.dstobj3d >= s->nbobj3d)
            continue;
        zo_tobj3d *a = &s->obj3d[weld.srcobj3d], *b = &s->obj3d[weld.dstobj3d];
        if (!a->pointdst || !b->pointdst)
            continue;
        const bool proj = projected && a->pointproj && b->pointproj;
        const bool norm = a->normdst && b->normdst && a->nbnorm > 0 && b->nbnorm > 0;
        int32_t n;
        const zo_tskinvertexlink *link = skin_links(weld.vertexlink, &n);
        for (int32_t k = 0; k < n; k++) {
            const int32_t i = link[k].srcvertex, j = link[k].dstvertex;
            if (!haspoint(a, i) || !haspoint(b, j))
                continue;
            if (proj)
                join(a->pointproj + 3 * i, b->pointproj + 3 * j, copy);
            join(a->pointdst + 3 * i, b->pointdst + 3 * j, copy);
            if (norm && i < a->nbnorm && j < b->nbnorm)
                join(a->normdst + 3 * i, b->normdst + 3 * j, copy);
        }
    }
}

// Two averaging passes let points welded to several others settle; the copy pass
// makes every destination point its source point exactly.
void weldstage(zo_tskin *skin, int32_t level, int32_t mode)
{
    if (skin->nbweld[level] <= 0)
        return;
    zo_profile_beginelementtime(ZO_PROFILE_TRANSFORM);
    const bool projected = mode == 1 || mode == 2 || mode == 5 || mode == 6;
    weldpass(skin, level, projected, false);
    weldpass(skin, level, projected, false);
    weldpass(skin, level, projected, true);
    zo_profile_endelementtime(ZO_PROFILE_TRANSFORM);
}

} // namespace

void zo_skin_process(zo_tskin *skin, zo_tworld3d *world, int32_t level, int32_t ax, int32_t ay,
                     int32_t az, zo_teng3dmatrix *matrix, zo_tskin *carrier, float x, float y,
                     float z, float blend, int32_t carrierlevel, int32_t carrierobject,
                     int32_t counter, int32_t blendcounter, int32_t mode)
{
    if (!skin || !world || (uint32_t)level >= ZO_SKIN_NBLEVEL || !skin->scn3d[level])
        return;
    zo_tscn3d *s = skin->scn3d[level];
    if (mode == 7) {
        zo_scn3d_displaytransform(s);
        return;
    }
    pose p = {s, world, mode, x, y, z, {}, nullptr, nullptr};
    anglematrix(&p.orientation, ax, ay, az);
    if (matrix) {
        zo_teng3dmatrix r = p.orientation;
        zo_eng3d_mulmatrix(matrix, &r, &p.orientation);
    }
    if (mode >= 4 && mode <= 6) {
        // without the carrier's scene or object the skin is placed as modes 0 to 2 do
        p.carrier = zo_skin_getscn3d(carrier, carrierlevel);
        if (p.carrier && carrierobject >= 0 && carrierobject < p.carrier->nbobj3d)
            p.carrierobject = &p.carrier->obj3d[carrierobject];
        if (!p.carrierobject)
            p.mode = mode -= 4;
    }
    const bool welds = skin->nbweld[level] > 0;
    const bool twod = mode == 1 || mode == 2 || mode == 3 || mode == 5 || mode == 6;
    if (mode < 0 || mode > 6) {
        weldstage(skin, level, mode);
        return;
    }
    if (blend >= 1.0f) {
        place(p, counter);
        if ((mode == 2 || mode == 6) && !welds && !matrix) {
            zo_scn3d_display(s);
            return;
        }
        if (twod)
            zo_scn3d_transform2d(s);
        else
            zo_scn3d_transform3d(s);
        if (!welds && mode != 2 && mode != 3 && mode != 6)
            return;
    } else {
        place(p, blendcounter);
        if (twod)
            zo_scn3d_transform2d(s);
        else
            zo_scn3d_transform3d(s);
        if (mode >= 4)
            place(p, counter);
        else
            s->counter = (uint32_t)counter;
        const uint32_t from = (uint32_t)(mode >= 4 ? counter : blendcounter);
        if (twod)
            zo_scn3d_blend2d(s, from, BLENDPOINTS, blend);
        else
            zo_scn3d_blend3d(s, from, BLENDPOINTS, blend);
    }
    weldstage(skin, level, mode);
    if (mode == 2 || mode == 6)
        zo_scn3d_displaytransform(s);
}
