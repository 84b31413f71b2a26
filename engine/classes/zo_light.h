// Class-layer wrapper of a point light: bound to its light record, which deletes the
// wrapper when the light is freed.
#pragma once

#include "engine/base/zo_light.h"
#include "engine/classes/zo_classwrapper.h"

// Rows: (result, method, parameters, function, call arguments).
// clang-format off
#define ZO_LIGHT_CLASS(X) \
    X(zo_tlight *, setactor, (), zo_light_setactor, (record))
// clang-format on

class zo_light
    : public zo_classwrapper<zo_light, zo_tlight, zo_light_getparentclass, zo_light_setparentclass>
{
public:
    static constexpr char source[] = "zo_light.h";

    explicit zo_light(zo_tlight *light) : zo_classwrapper(light) {}

    ZO_LIGHT_CLASS(ZO_CLASS_METHOD)
};
