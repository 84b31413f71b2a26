// Fixture of the world-folder tests: the scene-model fixture with a fresh scene and
// builders of small objects from points and triangles.
#pragma once

#include <initializer_list>
#include <string>

#include "engine/3d/scene/tests/scene_build.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"

namespace worldtest
{

struct tri {
    float p[3][3];
};

// A triangle of side 2 in the xz plane with its lower-left corner at (x, y, z).
inline tri flat(float x, float y, float z)
{
    return {{{x, y, z}, {x + 2, y, z}, {x, y, z + 2}}};
}

// Appends an object of triangles carrying their own points; answers its index.
inline int32_t addobject(zo_tscn3d *scene, const char *name, std::initializer_list<tri> tris,
                         int32_t material = 0, int32_t mode = 12)
{
    const int32_t index = zo_scn3d_insertobj3d(scene, name, 0, 0, 0);
    zo_tobj3d *o = &scene->obj3d[index];
    for (const tri &t : tris) {
        const int32_t first = o->nbpoint;
        for (const auto &p : t.p)
            zo_obj3d_insertpoint(o, p[0], p[1], p[2]);
        zo_obj3d_insertface(o, first, first + 1, first + 2);
        zo_obj3d_setfacematerial(o, o->nbface - 1, 0, material);
        zo_obj3d_setfacerender(o, o->nbface - 1, 0, mode);
    }
    zo_obj3d_makesphere(o);
    return index;
}

inline std::string objname(zo_tscn3d *scene, int32_t index)
{
    return index < 0 ? std::string("(root)") : std::string(scene->obj3d[index].name);
}

} // namespace worldtest
