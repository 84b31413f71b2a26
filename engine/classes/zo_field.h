// Class-layer wrapper of a typed key/value field. zo_field_free on the record deletes
// the wrapper through its delete callback.
#pragma once

#include "engine/classes/zo_classwrapper.h"
#include "engine/data/zo_field.h"

// Rows: (result, method, parameters, function, call arguments).
// clang-format off
#define ZO_FIELD_CLASS(X)                                                                    \
    X(int32_t, getnamedkeyint, (const char *name, int32_t element), zo_field_getnamedkeyint, \
      (record, name, element))
// clang-format on

class zo_field
    : public zo_classwrapper<zo_field, zo_tfield, zo_field_getparentclass, zo_field_setparentclass>
{
public:
    static constexpr char source[] = "zo_field.h";

    explicit zo_field(zo_tfield *field) : zo_classwrapper(field) {}

    ZO_FIELD_CLASS(ZO_CLASS_METHOD)
};
