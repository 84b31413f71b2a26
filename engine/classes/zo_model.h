// Class-layer wrapper of a model entry: found for an entry of a base's model table, it
// forwards to the entry's operations and answers the skin wrapper of the entry.
#pragma once

#include "engine/3d/world/zo_model.h"
#include "engine/classes/zo_classwrapper.h"
#include "engine/classes/zo_skin.h"

class zo_base;
class zo_scn3d;

// Rows: (result, method, parameters, function, call arguments).
// clang-format off
#define ZO_MODEL_CLASS(X) \
    X(void, setdynamiclighttype, (int32_t type), zo_model_setdynamiclighttype, (record, type)) \
    X(zo_tmodel *, setflagdynamiccollision, (), zo_model_setflagdynamiccollision, (record)) \
    X(zo_tmodel *, unsetflagdynamiccollision, (), zo_model_unsetflagdynamiccollision, (record)) \
    X(void, freegroupanim, (), zo_model_freegroupanim, (record))
// clang-format on

class zo_model
    : public zo_classwrapper<zo_model, zo_tmodel, zo_model_getparentclass, zo_model_setparentclass>
{
public:
    static constexpr char source[] = "zo_model.h";

    explicit zo_model(zo_tmodel *model) : zo_classwrapper(model) {}

    // The entry the MDEL file gives the base (a new one, or the one of the same name
    // reused), through the lookup rule; null when the file holds no readable entry.
    static zo_model *load(zo_base *base, const char *name);

    // The wrapper of the entry's skin; null without one.
    zo_skin *getskin() const { return zo_skin::getparentclass(zo_model_getskin(record)); }
    // The scene becomes the entry's skin (taken over, or freed when refused).
    void insertskin(zo_base *base, zo_scn3d *scene) const;

    ZO_MODEL_CLASS(ZO_CLASS_METHOD)
};
