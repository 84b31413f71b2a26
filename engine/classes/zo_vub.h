// Class-layer wrapper of a compiled script class. Releasing the class deletes the
// wrapper through its delete callback.
#pragma once

#include "engine/classes/zo_classwrapper.h"
#include "engine/data/zo_vubline.h"
#include "engine/script/zo_vub.h"

// Rows: (result, method, parameters, function, call arguments).
// clang-format off
#define ZO_VUB_CLASS(X)                                                                          \
    X(int32_t, execute, (int32_t index, int32_t intvalue, float floatvalue, void *pointervalue), \
      zo_vub_execute, (record, index, intvalue, floatvalue, pointervalue))
// clang-format on

// clang-format off
#define ZO_VUB_CLASSSTATIC(X) \
    X(vub, unicodereadrawline)
// clang-format on

class zo_vub : public zo_classwrapper<zo_vub, zo_tvub, zo_vub_getparentclass, zo_vub_setparentclass>
{
public:
    static constexpr char source[] = "zo_vub.h";

    explicit zo_vub(zo_tvub *script) : zo_classwrapper(script) {}

    ZO_VUB_CLASS(ZO_CLASS_METHOD)
    ZO_VUB_CLASSSTATIC(ZO_CLASS_STATIC)
};
