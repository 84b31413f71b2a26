// Test helper: objects of a scene built through the object operations: points and
// faces of any corner count, flat triangles, boxes, and transformed points set by hand.
#pragma once

#include <initializer_list>

#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/data/zo_array.h"

namespace scenetest
{

struct v3 {
    float x, y, z;
};

// Adds an object at pos; earlier object addresses move with the array.
inline zo_tobj3d *addobject(zo_tscn3d *scene, v3 pos = {0, 0, 0})
{
    auto *o =
        (zo_tobj3d *)zo_array_insertcelldebug(&scene->nbobj3d, (void **)&scene->obj3d,
                                              sizeof(zo_tobj3d), scene->nbobj3d, "test", __LINE__);
    o->posx = pos.x, o->posy = pos.y, o->posz = pos.z;
    o->scene = scene;
    return o;
}

// Appends a face through new points at the corners, then refits the bounding sphere.
inline void addface(zo_tobj3d *o, std::initializer_list<v3> corners, uint32_t flags = 0)
{
    const int32_t first = o->nbpoint;
    for (const v3 &p : corners)
        zo_obj3d_insertpoint(o, p.x, p.y, p.z);
    zo_obj3d_insertface(o, first, first + 1, first + 2);
    const int32_t f = o->nbface - 1;
    for (int32_t k = 3; k < (int32_t)corners.size(); k++) {
        auto *fp = (zo_tobj3dfacepoint *)zo_array_insertcelldebug(
            &o->nbfacepoint, (void **)&o->facepoint, sizeof(zo_tobj3dfacepoint), o->nbfacepoint,
            "test", __LINE__);
        fp->point = first + k;
        o->face[f].nbpoint++;
    }
    o->face[f].flags = flags;
    zo_obj3d_makesphere(o);
}

// The triangle (0,0), (10,0), (0,10) in the plane z = h, facing +z.
inline void floortriangle(zo_tobj3d *o, float h = 0.0f, uint32_t flags = 0)
{
    addface(o, {{0, 0, h}, {10, 0, h}, {0, 10, h}}, flags);
}

// The six outward faces of the box [0, s]^3.
inline void cube(zo_tobj3d *o, float s = 10.0f)
{
    addface(o, {{0, 0, 0}, {0, s, 0}, {s, s, 0}, {s, 0, 0}}); // z = 0, facing -z
    addface(o, {{0, 0, s}, {s, 0, s}, {s, s, s}, {0, s, s}}); // z = s, +z
    addface(o, {{0, 0, 0}, {s, 0, 0}, {s, 0, s}, {0, 0, s}}); // y = 0, -y
    addface(o, {{0, s, 0}, {0, s, s}, {s, s, s}, {s, s, 0}}); // y = s, +y
    addface(o, {{0, 0, 0}, {0, 0, s}, {0, s, s}, {0, s, 0}}); // x = 0, -x
    addface(o, {{s, 0, 0}, {s, s, 0}, {s, s, s}, {s, 0, s}}); // x = s, +x
}

// Transformed points of every object as by a camera at -shift without rotation: the
// placed source points moved by shift.
inline void placepoints(zo_tscn3d *scene, v3 shift)
{
    for (int32_t i = 0; i < scene->nbobj3d; i++) {
        zo_tobj3d *o = &scene->obj3d[i];
        zo_obj3d_makepointer(o, scene);
        for (int32_t p = 0; p < o->nbpoint; p++) {
            o->pointdst[p * 3] = o->point[p * 3] + o->posx + shift.x;
            o->pointdst[p * 3 + 1] = o->point[p * 3 + 1] + o->posy + shift.y;
            o->pointdst[p * 3 + 2] = o->point[p * 3 + 2] + o->posz + shift.z;
        }
        o->posdstx = o->posx + shift.x, o->posdsty = o->posy + shift.y;
        o->posdstz = o->posz + shift.z;
        o->spheredstx = o->spherex, o->spheredsty = o->spherey, o->spheredstz = o->spherez;
    }
}

} // namespace scenetest
