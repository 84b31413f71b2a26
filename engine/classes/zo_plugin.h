// Class-layer facade of the plug-in and callback registry.
#pragma once

#include "engine/classes/zo_classforward.h"
#include "engine/kernel/zo_plugin.h"

// clang-format off
#define ZO_PLUGIN_CLASS(X) \
    X(plugin, callbackgetvoidparameter) \
    X(plugin, callbackinsert) \
    X(plugin, callbackfree)
// clang-format on

class zo_plugin
{
public:
    zo_plugin() = delete;
    ZO_PLUGIN_CLASS(ZO_CLASS_STATIC)
};
