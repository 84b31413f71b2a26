// Quaternion keys of an object: position and rotation per key, kept with neighbouring
// rotations in one hemisphere so interpolation between keys takes the short way.
#include <cstring>

#include "engine/3d/scene/zo_obj3d.h"
#include "engine/data/zo_array.h"

// Negates key i+1 when it lies nearer the negation of key i; runs in increasing i, so a
// negation carries on to the later keys.
static void keephemisphere(zo_tobj3d *object)
{
    for (int32_t i = 0; i + 1 < object->nbquatern; i++) {
        const float *a = &object->quatern[i].qx;
        float *b = &object->quatern[i + 1].qx;
        float minus = 0.0f, plus = 0.0f;
        for (int32_t c = 0; c < 4; c++) {
            minus += (a[c] - b[c]) * (a[c] - b[c]);
            plus += (a[c] + b[c]) * (a[c] + b[c]);
        }
        if (minus > plus)
            for (int32_t c = 0; c < 4; c++)
                b[c] = -b[c];
    }
}

int32_t zo_obj3d_getnbquaternanim(zo_tobj3d *object)
{
    return object ? object->nbquatern : 0;
}

void zo_obj3d_getindexedquaternanim(zo_tobj3d *object, int32_t index, zo_teng3dquatern *key)
{
    if (!key)
        return;
    if (!object || index < 0 || index >= object->nbquatern) {
        std::memset(key, 0, sizeof(*key));
        return;
    }
    *key = object->quatern[index];
}

void zo_obj3d_setindexedquaternanim(zo_tobj3d *object, int32_t index, const zo_teng3dquatern *key)
{
    if (!object || !key || index < 0 || index >= object->nbquatern)
        return;
    object->quatern[index] = *key;
    keephemisphere(object);
}

void zo_obj3d_insertquaternanim(zo_tobj3d *object, int32_t index, const zo_teng3dquatern *key)
{
    if (!object || !key || index < 0 || index > object->nbquatern)
        return;
    const zo_teng3dquatern copy = *key; // the key may live in the array that moves
    zo_obj3d_dropoctree(object);
    auto *cell = (zo_teng3dquatern *)zo_array_insertcelldebug(
        &object->nbquatern, (void **)&object->quatern, sizeof(zo_teng3dquatern), index, __FILE__,
        __LINE__);
    if (!cell)
        return;
    *cell = copy;
    keephemisphere(object);
}
