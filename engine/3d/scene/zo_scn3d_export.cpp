// Animation export: a scene file holding the source's camera keys and, per object, its
// name, flags, placement, hierarchy, field, quaternion keys and morph frame count on a
// small tetrahedron, without materials. The source is left as it was.
#include <cstring>

#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_field.h"
#include "engine/files/zo_filechunckfile.h"
#include "engine/kernel/zo_mem.h"

static const char export_source[] = "zo_scn3d";

// Copies of count cells of size bytes; null for none.
template <typename T> static void duplicate(int32_t count, const T *source, int32_t *n, T **cells)
{
    *n = 0;
    *cells = nullptr;
    if (count > 0 && source)
        zo_array_copydebug(n, (void **)cells, (int32_t)sizeof(T), count, source, export_source,
                           __LINE__);
}

// The object as the export keeps it: its record without geometry, octree, work buffers
// or wrapper, with its own child list, keys and field, on the tetrahedron.
static void exportobject(const zo_tobj3d &source, zo_tobj3d *o, zo_tscn3d *scene)
{
    *o = source;
    o->parent = nullptr;
    o->callback = nullptr;
    o->field = zo_field_copy(source.field);
    duplicate(source.nbchild, source.child, &o->nbchild, &o->child);
    duplicate(source.nbquatern, source.quatern, &o->nbquatern, &o->quatern);
    o->nbpoint = o->nbwork = o->nbnorm = o->nbface = o->nbfacepoint = 0;
    o->nbmorphpoint = o->nbmorphnorm = 0;
    o->point = o->pointdst = o->pointproj = o->norm = o->normdst = nullptr;
    o->morphpoint = o->morphnorm = nullptr;
    o->face = nullptr;
    o->facepoint = nullptr;
    memset(&o->octree, 0, sizeof o->octree);
    static const float corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0.5f, 1, 0.5f}};
    for (const auto &c : corners)
        zo_obj3d_insertpoint(o, c[0], c[1], c[2]);
    static const int32_t faces[4][3] = {{0, 1, 2}, {0, 3, 1}, {1, 3, 2}, {0, 2, 3}};
    for (const auto &f : faces)
        zo_obj3d_insertface(o, f[0], f[1], f[2]);
    zo_obj3d_makepointer(o, scene);
}

void zo_scn3d_exportanim(zo_tscn3d *scene, const char *path)
{
    if (!scene || !path)
        return;
    auto *copy =
        (zo_tscn3d *)zo_mem_allocdebug((int32_t)sizeof(zo_tscn3d), export_source, __LINE__);
    *copy = *scene;
    copy->parent = nullptr;
    copy->callback = nullptr;
    copy->field = zo_field_copy(scene->field);
    copy->nbmaterial = 0;
    copy->material = nullptr;
    copy->geom = nullptr;
    copy->staticgeom = copy->dynamicgeom = nullptr;
    duplicate(scene->nbroot, scene->root, &copy->nbroot, &copy->root);
    duplicate(scene->nbcamerakey, scene->camerakey, &copy->nbcamerakey, &copy->camerakey);
    copy->nbobj3d = 0;
    copy->obj3d = nullptr;
    if (scene->nbobj3d > 0)
        zo_array_createdebug(&copy->nbobj3d, (void **)&copy->obj3d, (int32_t)sizeof(zo_tobj3d),
                             scene->nbobj3d, export_source, __LINE__);
    for (int32_t i = 0; i < copy->nbobj3d; i++)
        exportobject(scene->obj3d[i], &copy->obj3d[i], copy);
    zo_scn3d_save(copy, path);
    zo_scn3d_free(copy);
}
