// Class-layer wrapper of a world: found for a world record, it hands out the wrappers
// of its sector scenes and materials and forwards to the world operations.
#pragma once

#include "engine/3d/world/zo_world3d.h"
#include "engine/classes/zo_classwrapper.h"
#include "engine/classes/zo_material3d.h"
#include "engine/classes/zo_scn3d.h"

// Rows: (result, method, parameters, function, call arguments).
// clang-format off
#define ZO_WORLD3D_CLASS(X) \
    X(zo_tworld3dsector *, getindexedsector, (int32_t index), zo_world3d_getindexedsector, (record, index)) \
    X(zo_teng3dmatrix *, getmatrix, (), zo_world3d_getmatrix, (record))
// clang-format on

class zo_world3d : public zo_classwrapper<zo_world3d, zo_tworld3d, zo_world3d_getparentclass,
                                          zo_world3d_setparentclass>
{
public:
    static constexpr char source[] = "zo_world3d.h";

    explicit zo_world3d(zo_tworld3d *world) : zo_classwrapper(world) {}

    // A new "Emptyworld" with its wrapper; null when the world cannot be made.
    static zo_world3d *createemptyworld3d() { return bindnew(zo_world3d_createemptyworld3d()); }

    // sector is a sector record of this world, not a wrapper.
    zo_scn3d *getsectorscn3d(zo_tworld3dsector *sector) const
    {
        return zo_scn3d::getparentclass(zo_world3d_getsectorscn3d(sector));
    }
    zo_material3d *getnamedmaterial3d(const char *name) const
    {
        return zo_material3d::getparentclass(zo_world3d_getnamedmaterial3d(record, name));
    }
    int32_t getmaterial3dindex(zo_material3d *material) const
    {
        return zo_world3d_getmaterial3dindex(record, material->getbaseclass());
    }

    ZO_WORLD3D_CLASS(ZO_CLASS_METHOD)
};
