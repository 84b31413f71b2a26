// Class-layer wrapper of a scene: found for a scene record, it forwards to the scene
// operations.
#pragma once

#include "engine/3d/scene/zo_scn3d.h"
#include "engine/classes/zo_classwrapper.h"

// Rows: (result, method, parameters, function, call arguments).
// clang-format off
#define ZO_SCN3D_CLASS(X) \
    X(uint32_t, getquaternspeed, (), zo_scn3d_getquaternspeed, (record)) \
    X(int32_t, getnbobj3d, (), zo_scn3d_getnbobj3d, (record)) \
    X(zo_tobj3d *, getnamedobj3d, (const char *name), zo_scn3d_getnamedobj3d, (record, name)) \
    X(int32_t, getobj3dparent, (int32_t i), zo_scn3d_getobj3dparent, (record, i)) \
    X(void, linkobj3d, (int32_t child, int32_t parent), zo_scn3d_linkobj3d, (record, child, parent)) \
    X(void, unlinkobj3d, (int32_t i), zo_scn3d_unlinkobj3d, (record, i)) \
    X(void, unhierarchyquatern, (), zo_scn3d_unhierarchyquatern, (record)) \
    X(void, setquaternspeed, (uint32_t speed), zo_scn3d_setquaternspeed, (record, speed)) \
    X(void, insertanim, (int32_t index, zo_tscn3d *source), zo_scn3d_insertanim, (record, index, source)) \
    X(void, deleteanim, (int32_t index, int32_t count), zo_scn3d_deleteanim, (record, index, count)) \
    X(void, freeanim, (), zo_scn3d_freeanim, (record)) \
    X(int32_t, optimizeanim, (), zo_scn3d_optimizeanim, (record)) \
    X(zo_tscn3d *, copy, (), zo_scn3d_copy, (record))
// clang-format on

class zo_scn3d
    : public zo_classwrapper<zo_scn3d, zo_tscn3d, zo_scn3d_getparentclass, zo_scn3d_setparentclass>
{
public:
    static constexpr char source[] = "zo_scn3d.h";

    explicit zo_scn3d(zo_tscn3d *scene) : zo_classwrapper(scene) {}

    ZO_SCN3D_CLASS(ZO_CLASS_METHOD)
};
