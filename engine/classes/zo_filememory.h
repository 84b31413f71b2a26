// Class-layer facade of the memory files.
#pragma once

#include "engine/classes/zo_classforward.h"
#include "engine/files/zo_filememory.h"

// clang-format off
#define ZO_FILEMEMORY_CLASS(X) \
    X(filememory, install) \
    X(filememory, directinstall) \
    X(filememory, uninstall)
// clang-format on

class zo_filememory
{
public:
    zo_filememory() = delete;
    ZO_FILEMEMORY_CLASS(ZO_CLASS_STATIC)
};
