// Class-layer facade of the console channel.
#pragma once

#include "engine/classes/zo_classforward.h"
#include "engine/winbox/zo_winbox.h"

// clang-format off
#define ZO_WINBOX_CLASS(X) \
    X(winbox, printconsol)
// clang-format on

class zo_winbox
{
public:
    zo_winbox() = delete;
    ZO_WINBOX_CLASS(ZO_CLASS_STATIC)
};
