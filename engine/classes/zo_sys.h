// Class-layer facade of the system services; getfield answers the engine option
// field's wrapper.
#pragma once

#include "engine/classes/zo_classforward.h"
#include "engine/classes/zo_field.h"
#include "engine/kernel/zo_sys.h"

// assert is also the name of the standard macro: where <cassert> is included, call
// it as (zo_sys::assert)(message, file, line).
// clang-format off
#define ZO_SYS_CLASS(X) \
    X(sys, initrandom) \
    X(sys, getsegmentrandom) \
    X(sys, forcetimer) \
    X(sys, setdebugmode) \
    X(sys, assert) \
    X(sys, launchprogressbar)
// clang-format on

class zo_sys
{
public:
    zo_sys() = delete;
    ZO_SYS_CLASS(ZO_CLASS_STATIC)

    // The engine option field by the lookup rule: null without a field, else the
    // same wrapper every time while the field lives.
    static zo_field *getfield() { return zo_field::getparentclass(zo_sys_getfield()); }
};
