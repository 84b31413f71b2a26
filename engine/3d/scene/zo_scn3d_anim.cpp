// Camera keys of a scene and its largest key count: keys shared by index with the
// objects' quaternion keys and morph frames.
#include <cstring>

#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/data/zo_array.h"

static void maxof(uint32_t *largest, int32_t count)
{
    if ((uint32_t)count > *largest)
        *largest = (uint32_t)count;
}

void zo_scn3d_updatenbmaxanim(zo_tscn3d *scene)
{
    if (!scene)
        return;
    uint32_t largest = 0;
    for (int32_t k = 0; k < scene->nbobj3d; k++) {
        maxof(&largest, scene->obj3d[k].nbmorph);
        maxof(&largest, scene->obj3d[k].nbquatern);
    }
    if (scene->nbcamerakey != 0)
        maxof(&largest, scene->nbcamerakey);
    scene->nbmaxanim = largest;
}

int32_t zo_scn3d_getnbcameraanim(zo_tscn3d *scene)
{
    return scene ? scene->nbcamerakey : 0;
}

void zo_scn3d_insertcameraanimarray(zo_tscn3d *scene, int32_t index, int32_t count,
                                    const zo_tscn3dcamerakey *keys)
{
    if (!scene || count <= 0 || !keys)
        return;
    zo_array_insertarraydebug(&scene->nbcamerakey, (void **)&scene->camerakey,
                              sizeof(zo_tscn3dcamerakey), index, count, keys, __FILE__, __LINE__);
    zo_scn3d_updatenbmaxanim(scene);
}

void zo_scn3d_insertcameraanim(zo_tscn3d *scene, int32_t index, zo_tscn3d *source)
{
    if (!scene || !source || index < 0 || index > scene->nbcamerakey)
        return;
    if (source->nbcamerakey <= 0) {
        zo_scn3d_updatenbmaxanim(scene);
        return;
    }
    if (source == scene) {
        // the keys are copied out first: the insertion moves the block they live in
        const int32_t n = scene->nbcamerakey;
        zo_tscn3dcamerakey *copy = nullptr;
        int32_t copied = 0;
        zo_array_copydebug(&copied, (void **)&copy, sizeof(zo_tscn3dcamerakey), n, scene->camerakey,
                           __FILE__, __LINE__);
        if (copied == n)
            zo_scn3d_insertcameraanimarray(scene, index, n, copy);
        zo_array_freedebug(&copied, (void **)&copy, __FILE__, __LINE__);
        return;
    }
    zo_scn3d_insertcameraanimarray(scene, index, source->nbcamerakey, source->camerakey);
}

void zo_scn3d_insertcameraanimangle(zo_tscn3d *scene, int32_t index, int32_t a1, int32_t a2,
                                    int32_t a3, float x, float y, float z)
{
    if (!scene)
        return;
    auto *key = (zo_tscn3dcamerakey *)zo_array_insertcelldebug(
        &scene->nbcamerakey, (void **)&scene->camerakey, sizeof(zo_tscn3dcamerakey), index,
        __FILE__, __LINE__);
    if (key)
        *key = zo_tscn3dcamerakey{x, y, z, (float)a1, (float)a2, (float)a3, 0.0f};
}

void zo_scn3d_getcameraanimangle(zo_tscn3d *scene, int32_t index, float *x, float *y, float *z,
                                 int32_t *a1, int32_t *a2, int32_t *a3)
{
    zo_tscn3dcamerakey key{};
    if (scene && index >= 0 && index < scene->nbcamerakey)
        key = scene->camerakey[index];
    if (x)
        *x = key.x;
    if (y)
        *y = key.y;
    if (z)
        *z = key.z;
    if (a1)
        *a1 = (int32_t)key.angle1;
    if (a2)
        *a2 = (int32_t)key.angle2;
    if (a3)
        *a3 = (int32_t)key.angle3;
}

void zo_scn3d_deletecameraanim(zo_tscn3d *scene, int32_t index, int32_t count)
{
    if (!scene || index <= 0 || count <= 0)
        return;
    zo_array_deleteblockdebug(&scene->nbcamerakey, (void **)&scene->camerakey,
                              sizeof(zo_tscn3dcamerakey), index, count, __FILE__, __LINE__);
    zo_scn3d_updatenbmaxanim(scene);
}

void zo_scn3d_freecameraanim(zo_tscn3d *scene)
{
    if (!scene)
        return;
    zo_array_freedebug(&scene->nbcamerakey, (void **)&scene->camerakey, __FILE__, __LINE__);
}
