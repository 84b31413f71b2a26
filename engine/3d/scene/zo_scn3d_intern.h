// Helpers shared by the scene module's files: the release of a record's parent-class
// pair and of every pair of a scene's arrays, whose records move when the arrays change.
#pragma once

#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"

// Runs a record's release callback once with its wrapper and unbinds both words.
template <typename Callback> inline void scn3d_releasepair(void *&parent, Callback &callback)
{
    void *user = parent;
    Callback release = callback;
    parent = nullptr;
    callback = nullptr;
    if (user && release)
        release(user);
}

inline void scn3d_releasematerialpairs(zo_tscn3d *scene)
{
    for (int32_t k = 0; k < scene->nbmaterial; k++)
        scn3d_releasepair(scene->material[k].parent, scene->material[k].callback);
}

inline void scn3d_releaseobjectpairs(zo_tscn3d *scene)
{
    for (int32_t k = 0; k < scene->nbobj3d; k++)
        scn3d_releasepair(scene->obj3d[k].parent, scene->obj3d[k].callback);
}

// zo_scn3d_insertobj3dface without making the object's work buffers anew, for a caller
// that appends many faces and calls zo_obj3d_makepointer once after them: -1 when nothing
// changed, 0 when points were added but not the face, 1 when the face was added.
int32_t scn3d_appendrenderedface(zo_tscn3d *scene, int32_t index, int32_t nbchannel,
                                 int32_t effectchannel, int32_t smoothgroup,
                                 const int32_t *materials, const int32_t *alphas,
                                 const int32_t *reds, const int32_t *greens, const int32_t *blues,
                                 const int32_t *rendermodes, int32_t doublesided);

// Frees everything an object record owns and releases its pair; the record stays.
void scn3d_freeobject(zo_tobj3d *object);

// Gives a record copied from another object its own arrays, field and octree (the
// work buffers made anew, the wrapper pair empty) and binds it to the scene.
void scn3d_copyobject(zo_tobj3d *object, zo_tscn3d *scene);
