// Class-layer facade of the immediate renderer: static methods that are the render
// module's operations themselves.
#pragma once

#include "engine/3d/render/zo_render.h"
#include "engine/classes/zo_classforward.h"

// clang-format off
#define ZO_RENDER_CLASS(X) \
    X(render, camera) \
    X(render, shader) \
    X(render, begin) \
    X(render, vertex) \
    X(render, mapchannel) \
    X(render, end) \
    X(render, screenquad) \
    X(render, sphere)
// clang-format on

class zo_render
{
public:
    zo_render() = delete;
    ZO_RENDER_CLASS(ZO_CLASS_STATIC)
};
