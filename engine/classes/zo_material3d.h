// Class-layer wrapper of a material: found for a record of a material array, it hands
// out the wrappers of its picture and of its converted textures.
#pragma once

#include "engine/3d/scene/zo_material3d.h"
#include "engine/classes/zo_bitmap.h"
#include "engine/classes/zo_classwrapper.h"

// Rows: (result, method, parameters, function, call arguments).
// clang-format off
#define ZO_MATERIAL3D_CLASS(X) \
    X(zo_tmaterial3d *, sethandle3d, (void *handle), zo_material3d_sethandle3d, (record, handle)) \
    X(void, getcachedtextureinfo, (int32_t *alpha, int32_t *side), zo_material3d_getcachedtextureinfo, (record, alpha, side)) \
    X(int32_t, getmipmap, (), zo_material3d_getmipmap, (record)) \
    X(int32_t, getcompression, (), zo_material3d_getcompression, (record)) \
    X(zo_tmaterial3d *, setcompression, (int32_t on), zo_material3d_setcompression, (record, on)) \
    X(int32_t, isdynamic, (), zo_material3d_isdynamic, (record))
// clang-format on

class zo_material3d
    : public zo_classwrapper<zo_material3d, zo_tmaterial3d, zo_material3d_getparentclass,
                             zo_material3d_setparentclass>
{
public:
    static constexpr char source[] = "zo_material3d.h";

    explicit zo_material3d(zo_tmaterial3d *material) : zo_classwrapper(material) {}

    // The wrapper of record index of the array, null out of range.
    static zo_material3d *arraygetmaterial(int32_t count, zo_tmaterial3d *materials, int32_t index)
    {
        return getparentclass(zo_material3d_arraygetmaterial(count, materials, index));
    }

    zo_bitmap *getbitmap() const
    {
        return zo_bitmap::getparentclass(zo_material3d_getbitmap(record));
    }
    // The texture belongs to the caller, like the picture the function answers.
    zo_bitmap *getcachedtexture(int32_t kind, int32_t side) const
    {
        return zo_bitmap::getparentclass(zo_material3d_getcachedtexture(record, kind, side));
    }

    static constexpr auto &setcachedtexturedirectory = zo_material3d_setcachedtexturedirectory;
    static constexpr auto &setcachedtexturedirectorymask =
        zo_material3d_setcachedtexturedirectorymask;

    ZO_MATERIAL3D_CLASS(ZO_CLASS_METHOD)
};
