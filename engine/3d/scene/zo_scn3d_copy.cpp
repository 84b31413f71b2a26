// Deep copy of a scene: every array, picture, field and octree of its own, bound to no
// wrapper and to none of the source's back-end geometry.
#include <cstring>

#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/scene/zo_scn3d_intern.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_field.h"
#include "engine/kernel/zo_mem.h"
#include "engine/picture/zo_bitmap.h"

static const char copy_source[] = "zo_scn3d";
static const int32_t POINTSIZE = 3 * (int32_t)sizeof(float); // per-point arrays

// The record holds the source's (count, cells) pair: it takes a block of its own.
template <typename T>
static void duplicate(int32_t *count, T **cells, int32_t cellsize = (int32_t)sizeof(T))
{
    const int32_t n = *count;
    const T *from = *cells;
    *count = 0;
    *cells = nullptr;
    if (n > 0 && from)
        zo_array_copydebug(count, (void **)cells, cellsize, n, from, copy_source, __LINE__);
}

void scn3d_copyobject(zo_tobj3d *o, zo_tscn3d *scene)
{
    o->field = zo_field_copy(o->field);
    o->parent = nullptr;
    o->callback = nullptr;
    duplicate(&o->nbchild, &o->child);
    duplicate(&o->nbpoint, &o->point, POINTSIZE);
    duplicate(&o->nbnorm, &o->norm, POINTSIZE);
    duplicate(&o->nbface, &o->face);
    duplicate(&o->nbfacepoint, &o->facepoint);
    duplicate(&o->nbquatern, &o->quatern);
    duplicate(&o->nbmorphpoint, &o->morphpoint, POINTSIZE);
    duplicate(&o->nbmorphnorm, &o->morphnorm, POINTSIZE);
    o->pointdst = nullptr;
    o->pointproj = nullptr;
    o->normdst = nullptr;
    o->nbwork = 0;
    // the tree's arrays move into the object's header; the header record the copy came in goes
    zo_toctree *tree = zo_octree_copy(&o->octree);
    if (tree) {
        o->octree = *tree;
        zo_mem_deallocdebug(tree, copy_source, __LINE__);
    }
    zo_obj3d_makepointer(o, scene);
}

zo_tscn3d *zo_scn3d_copy(zo_tscn3d *scene)
{
    if (!scene)
        return nullptr;
    auto *copy =
        (zo_tscn3d *)zo_mem_clearallocdebug((int32_t)sizeof(zo_tscn3d), copy_source, __LINE__);
    std::memcpy(copy, scene, sizeof(zo_tscn3d));
    copy->parent = nullptr;
    copy->callback = nullptr;

    duplicate(&copy->nbmaterial, &copy->material);
    for (int32_t k = 0; k < copy->nbmaterial; k++) {
        zo_tmaterial3d *m = &copy->material[k];
        m->parent = nullptr;
        m->callback = nullptr;
        m->bitmap = zo_bitmap_copy(m->bitmap);
    }
    duplicate(&copy->nbobj3d, &copy->obj3d);
    for (int32_t k = 0; k < copy->nbobj3d; k++)
        scn3d_copyobject(&copy->obj3d[k], copy);
    duplicate(&copy->nbroot, &copy->root);
    duplicate(&copy->nbcamerakey, &copy->camerakey);

    copy->field = zo_field_copy(scene->field);
    copy->geom = nullptr;
    // handles the source's back end gave out stay the source's: releasing them through
    // both scenes would free them twice
    copy->staticgeom = nullptr;
    copy->dynamicgeom = nullptr;
    return copy;
}
