// Class-layer facade of the 3D engine core: static methods that are the core's
// operations themselves.
#pragma once

#include "engine/3d/core/zo_eng3d.h"
#include "engine/classes/zo_classforward.h"

// clang-format off
#define ZO_ENG3D_CLASS(X) \
    X(eng3d, uninstall) \
    X(eng3d, getflag) \
    X(eng3d, setbackgroundcolor) \
    X(eng3d, getclippingxmin) \
    X(eng3d, getclippingxmax) \
    X(eng3d, getclippingymin) \
    X(eng3d, getclippingymax) \
    X(eng3d, convertscreentorenderx) \
    X(eng3d, convertscreentorendery) \
    X(eng3d, getfov) \
    X(eng3d, setfov) \
    X(eng3d, getfcos) \
    X(eng3d, getfsin) \
    X(eng3d, getarccos) \
    X(eng3d, fastmodulo) \
    X(eng3d, fabsolute) \
    X(eng3d, iabsolute) \
    X(eng3d, degtoang) \
    X(eng3d, angtorad) \
    X(eng3d, radtoang)
// clang-format on

class zo_eng3d
{
public:
    zo_eng3d() = delete;
    ZO_ENG3D_CLASS(ZO_CLASS_STATIC)
};
