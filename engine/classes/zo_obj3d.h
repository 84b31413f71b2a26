// Class-layer wrapper of a 3D object of a scene: found for a record of the scene's
// object array, it forwards to the object operations.
#pragma once

#include "engine/3d/scene/zo_obj3d.h"
#include "engine/classes/zo_classwrapper.h"

// Rows: (result, method, parameters, function, call arguments).
// clang-format off
#define ZO_OBJ3D_CLASS(X) \
    X(char *, getname, (), zo_obj3d_getname, (record)) \
    X(void, getpos, (float *x, float *y, float *z), zo_obj3d_getpos, (record, x, y, z)) \
    X(void, getsize, (float *x, float *y, float *z), zo_obj3d_getsize, (record, x, y, z)) \
    X(void, getabspos, (float *x, float *y, float *z), zo_obj3d_getabspos, (record, x, y, z)) \
    X(void, hide, (), zo_obj3d_hide, (record)) \
    X(void, unhide, (), zo_obj3d_unhide, (record)) \
    X(int32_t, ishided, (), zo_obj3d_ishided, (record)) \
    X(uint32_t, getcollisionid, (), zo_obj3d_getcollisionid, (record)) \
    X(void, setcollisionid, (uint32_t id), zo_obj3d_setcollisionid, (record, id)) \
    X(int32_t, getnbface, (), zo_obj3d_getnbface, (record)) \
    X(int32_t, getnbquaternanim, (), zo_obj3d_getnbquaternanim, (record)) \
    X(void, getindexedquaternanim, (int32_t index, zo_teng3dquatern *key), zo_obj3d_getindexedquaternanim, (record, index, key)) \
    X(void, setindexedquaternanim, (int32_t index, const zo_teng3dquatern *key), zo_obj3d_setindexedquaternanim, (record, index, key)) \
    X(void, setfacerender, (int32_t face, int32_t channel, int32_t mode), zo_obj3d_setfacerender, (record, face, channel, mode)) \
    X(void, getfacecolor, (int32_t face, int32_t channel, int32_t *a, int32_t *r, int32_t *g, int32_t *b), zo_obj3d_getfacecolor, (record, face, channel, a, r, g, b)) \
    X(void, setfacecolor, (int32_t face, int32_t channel, int32_t a, int32_t r, int32_t g, int32_t b), zo_obj3d_setfacecolor, (record, face, channel, a, r, g, b)) \
    X(void, insertanim, (int32_t index, zo_tobj3d *source), zo_obj3d_insertanim, (record, index, source)) \
    X(void, deleteanim, (int32_t index, int32_t count), zo_obj3d_deleteanim, (record, index, count)) \
    X(void, freeanim, (), zo_obj3d_freeanim, (record)) \
    X(int32_t, getnbmorphanim, (), zo_obj3d_getnbmorphanim, (record)) \
    X(void, facemap, (int32_t channel), zo_obj3d_facemap, (record, channel)) \
    X(void, cubemap, (int32_t channel), zo_obj3d_cubemap, (record, channel)) \
    X(void, spheremap, (int32_t channel), zo_obj3d_spheremap, (record, channel)) \
    X(int32_t, testcol3dinsidesrc, (int32_t steps, float ax, float ay, float az, float bx, float by, float bz), zo_obj3d_testcol3dinsidesrc, (record, steps, ax, ay, az, bx, by, bz)) \
    X(int32_t, testcol3dinsidedst, (int32_t steps, float ax, float ay, float az, float bx, float by, float bz), zo_obj3d_testcol3dinsidedst, (record, steps, ax, ay, az, bx, by, bz))
// clang-format on

class zo_obj3d
    : public zo_classwrapper<zo_obj3d, zo_tobj3d, zo_obj3d_getparentclass, zo_obj3d_setparentclass>
{
public:
    // This is the same kind of file tag that zo_singleton passes with __LINE__ to the debug
    // allocator. As a constexpr static member it is implicitly inline, so the header can be
    // included in many units without a second definition.
    static constexpr char source[] = "zo_obj3d.h";

    // Explicit, so a bare zo_tobj3d pointer never turns into a temporary wrapper in a call. Code
    // that already holds a record should ask getparentclass for its wrapper, as the other wrappers
    // do, instead of constructing one.
    explicit zo_obj3d(zo_tobj3d *object) : zo_classwrapper(object) {}

    // The parentheses around the parameter and argument columns keep their commas inside one macro
    // argument. The row for hide becomes a method without parameters that calls
    // zo_obj3d_hide(record), and setcollisionid(7) calls zo_obj3d_setcollisionid(record, 7). The
    // record must therefore still be alive at each call. insertanim takes its source as a
    // zo_tobj3d record, so a caller holding a wrapper passes getbaseclass().
    ZO_OBJ3D_CLASS(ZO_CLASS_METHOD)
};
