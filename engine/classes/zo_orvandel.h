// Class-layer facade of the engine object: its install and uninstall, and the
// installation of the 3D engine with the engine's options.
#pragma once

#include "engine/classes/zo_classforward.h"
#include "engine/startup/zo_orvandel.h"

// clang-format off
#define ZO_ORVANDEL_CLASS(X) \
    X(orvandel, install) \
    X(orvandel, uninstall) \
    X(orvandel, installeng3d)
// clang-format on

class zo_orvandel
{
public:
    zo_orvandel() = delete;
    ZO_ORVANDEL_CLASS(ZO_CLASS_STATIC)
};
