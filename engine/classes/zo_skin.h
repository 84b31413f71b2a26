// Class-layer wrapper of a skin: found for a skin record, it forwards to the skin's
// animation queries and answers the scene wrapper of a level.
#pragma once

#include "engine/3d/world/zo_skin.h"
#include "engine/classes/zo_classwrapper.h"
#include "engine/classes/zo_scn3d.h"

// Rows: (result, method, parameters, function, call arguments).
// clang-format off
#define ZO_SKIN_CLASS(X) \
    X(int32_t, getnbanim, (), zo_skin_getnbanim, (record)) \
    X(int32_t, getnamedanim, (const char *name), zo_skin_getnamedanim, (record, name)) \
    X(char *, getanimname, (int32_t index), zo_skin_getanimname, (record, index)) \
    X(int32_t, getanimstart, (int32_t index), zo_skin_getanimstart, (record, index)) \
    X(int32_t, getanimsize, (int32_t index), zo_skin_getanimsize, (record, index)) \
    X(int32_t, getanimblendanim, (int32_t index), zo_skin_getanimblendanim, (record, index))
// clang-format on

class zo_skin
    : public zo_classwrapper<zo_skin, zo_tskin, zo_skin_getparentclass, zo_skin_setparentclass>
{
public:
    static constexpr char source[] = "zo_skin.h";

    explicit zo_skin(zo_tskin *skin) : zo_classwrapper(skin) {}

    // The wrapper of the level's scene; null for an absent level.
    zo_scn3d *getscn3d(int32_t level) const
    {
        return zo_scn3d::getparentclass(zo_skin_getscn3d(record, level));
    }

    ZO_SKIN_CLASS(ZO_CLASS_METHOD)
};
