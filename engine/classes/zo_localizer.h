// Class-layer facade of the localised text entries.
#pragma once

#include "engine/classes/zo_classforward.h"
#include "engine/data/zo_localizer.h"

// clang-format off
#define ZO_LOCALIZER_CLASS(X) \
    X(localizer, install) \
    X(localizer, uninstall) \
    X(localizer, load) \
    X(localizer, free) \
    X(localizer, getnamedid) \
    X(localizer, getunicode)
// clang-format on

class zo_localizer
{
public:
    zo_localizer() = delete;
    ZO_LOCALIZER_CLASS(ZO_CLASS_STATIC)
};
