// Test and benchmark helper: builds an object's octree over its faces in scene space
// (the source points placed at the object's position), the way the scene tools do.
#pragma once

#include <cmath>
#include <cstring>

#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_octree.h"
#include "engine/kernel/zo_mem.h"

namespace scenetest
{

// Bounding box of face f of o in scene space.
inline void facebox(const zo_tobj3d *o, int32_t f, float lo[3], float hi[3])
{
    const zo_tobj3dface &face = o->face[f];
    const float pos[3] = {o->posx, o->posy, o->posz};
    for (int32_t k = 0; k < face.nbpoint; k++) {
        const float *p = o->point + o->facepoint[face.firstfacepoint + k].point * 3;
        for (int32_t a = 0; a < 3; a++) {
            const float v = p[a] + pos[a];
            lo[a] = k == 0 || v < lo[a] ? v : lo[a];
            hi[a] = k == 0 || v > hi[a] ? v : hi[a];
        }
    }
}

inline void *faceclassifier(float *ex, float *ey, float *ez, float *radius, int32_t *id, void *user,
                            int32_t mode, float cx, float cy, float cz)
{
    auto *o = (zo_tobj3d *)user;
    if (!ex || !radius)
        return nullptr; // nothing is kept outside the tree
    float lo[3], hi[3];
    if (mode == 0) {
        const float c[3] = {cx, cy, cz}, limit[3] = {*ex, *ey, *ez};
        for (int32_t f = *id; f < o->nbface; f++) {
            facebox(o, f, lo, hi);
            float d[3];
            bool fits = true;
            for (int32_t a = 0; a < 3; a++) {
                d[a] = std::fmax(std::fabs(lo[a] - c[a]), std::fabs(hi[a] - c[a]));
                fits = fits && d[a] <= limit[a];
            }
            if (fits) {
                *ex = d[0], *ey = d[1], *ez = d[2];
                *radius = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                *id = f;
                return &o->face[f];
            }
        }
        return nullptr;
    }
    if (*id < 0 || *id >= o->nbface)
        return nullptr;
    facebox(o, *id, lo, hi);
    float v[3];
    for (int32_t a = 0; a < 3; a++)
        v[a] = mode == 1 ? (lo[a] + hi[a]) * 0.5f : (hi[a] - lo[a]) * 0.5f;
    *ex = v[0], *ey = v[1], *ez = v[2];
    if (mode == 2)
        *radius = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return &o->face[*id];
}

// Builds the octree of o over the box (lo, hi) into its record; false when the build
// gave none.
inline bool buildfaceoctree(zo_tobj3d *o, const float lo[3], const float hi[3], float minimum)
{
    zo_toctree *t = zo_octree_new(faceclassifier, o, (lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f,
                                  (lo[2] + hi[2]) * 0.5f, (hi[0] - lo[0]) * 0.5f,
                                  (hi[1] - lo[1]) * 0.5f, (hi[2] - lo[2]) * 0.5f, minimum);
    if (!t)
        return false;
    o->octree = *t;
    zo_mem_deallocdebug(t, "test", __LINE__);
    return true;
}

} // namespace scenetest
