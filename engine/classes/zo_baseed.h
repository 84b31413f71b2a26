// Class-layer facade of the render-mode names: static methods that are the name
// lookups themselves.
#pragma once

#include "engine/3d/render/zo_render.h"
#include "engine/classes/zo_classforward.h"

// clang-format off
#define ZO_BASEED_CLASS(X) \
    X(baseed, getrendershortnameindex)
// clang-format on

class zo_baseed
{
public:
    zo_baseed() = delete;
    ZO_BASEED_CLASS(ZO_CLASS_STATIC)
};
