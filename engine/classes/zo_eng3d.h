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
    X(eng3d, radtoang) \
    X(eng3d, newmatrix) \
    X(eng3d, freematrix) \
    X(eng3d, matrixgetcell) \
    X(eng3d, angletomatrixxzy) \
    X(eng3d, angletomatrixyzx) \
    X(eng3d, angletomatrixzxy) \
    X(eng3d, setmatrixscale) \
    X(eng3d, transform3d) \
    X(eng3d, convert3dtoscreen2d) \
    X(eng3d, invertcamera2d) \
    X(eng3d, invertmatrix) \
    X(eng3d, rotatepoint3d) \
    X(eng3d, projectpointtocamera2d) \
    X(eng3d, rotatepts2d) \
    X(eng3d, rotateblendpts2d) \
    X(eng3d, rotatepts2dfix) \
    X(eng3d, rotateblendpts2dfix) \
    X(eng3d, rotatepts3d) \
    X(eng3d, rotatepts3dfix) \
    X(eng3d, rotateblendpts3d) \
    X(eng3d, rotateblendpts3dfix) \
    X(eng3d, rotatenorm3d) \
    X(eng3d, rotateblendnorm3d) \
    X(eng3d, morph3d)
// clang-format on

class zo_eng3d
{
public:
    // The class holds no instance data, so default construction is deleted and callers name the
    // members through the class, as in zo_eng3d::getfov.
    zo_eng3d() = delete;
    // Each row becomes a constant reference bound to a function: X(eng3d, getfov) yields getfov
    // referring to zo_eng3d_getfov, with its type deduced. A new row therefore needs that exact
    // name declared by the core header, and not overloaded, or the deduction fails to compile.
    // Default arguments do not carry through a reference, so callers pass every argument.
    ZO_ENG3D_CLASS(ZO_CLASS_STATIC)
};
