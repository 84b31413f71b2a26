// Class-layer facade of the profiler: the game switches it off.
#pragma once

#include "engine/classes/zo_classforward.h"
#include "engine/kernel/zo_profile.h"

// clang-format off
#define ZO_PROFILE_CLASS(X) \
    X(profile, disable)
// clang-format on

class zo_profile
{
public:
    zo_profile() = delete;
    ZO_PROFILE_CLASS(ZO_CLASS_STATIC)
};
