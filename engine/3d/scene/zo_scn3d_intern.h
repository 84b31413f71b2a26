// Helpers shared by the scene module's files: the release of a record's parent-class
// pair and of every pair of a scene's arrays, whose records move when the arrays change.
#pragma once

#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"

// Runs a record's release callback once with its wrapper and unbinds both words.
template <typename Callback> inline void releasepair(void *&parent, Callback &callback)
{
    void *user = parent;
    Callback release = callback;
    parent = nullptr;
    callback = nullptr;
    if (user && release)
        release(user);
}

inline void releasematerialpairs(zo_tscn3d *scene)
{
    for (int32_t k = 0; k < scene->nbmaterial; k++)
        releasepair(scene->material[k].parent, scene->material[k].callback);
}

inline void releaseobjectpairs(zo_tscn3d *scene)
{
    for (int32_t k = 0; k < scene->nbobj3d; k++)
        releasepair(scene->obj3d[k].parent, scene->obj3d[k].callback);
}

// Frees everything an object record owns and releases its pair; the record stays.
void freeobject(zo_tobj3d *object);
