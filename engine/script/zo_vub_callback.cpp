// The registered-function check of code pointers that scripts hand to the engine: the
// callback registry, then every module's script registration run in lookup mode, where
// the registrations compare their functions instead of being made.
#include "engine/script/zo_vubcallback.h"

#include <cstdio>

#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"
#include "engine/script/zo_vubtools.h"

namespace
{
struct lookup {
    const void *function;
    bool found;
};
} // namespace

// The lookup under way, null outside zo_vub_isregisteredfunction.
static lookup *current = nullptr;

int32_t zo_vub_lookupregistration(const void *function)
{
    if (!current)
        return 0;
    if (function == current->function)
        current->found = true;
    return 1;
}

static bool inregistry(const void *function)
{
    zo_tfunction f = nullptr;
    for (zo_tplugincallback *e = zo_plugin_callbackgetindexedfunction(0, nullptr, &f); e;
         e = zo_plugin_callbackgetnextfunction(e, nullptr, &f))
        if ((const void *)f == function)
            return true;
    return false;
}

int32_t zo_vub_isregisteredfunction(const void *function)
{
    if (!function)
        return 0;
    if (inregistry(function))
        return 1;
    lookup l = {function, false};
    lookup *outer = current;
    current = &l;
    // the value 1 stands for no script class: every module registers into the lookup
    zo_vubtools_ginstall((zo_tvub *)1);
    current = outer;
    return l.found ? 1 : 0;
}

void *zo_vub_checkcallback(const char *function, void *callback)
{
    if (!callback || zo_vub_isregisteredfunction(callback))
        return callback;
    char address[32];
    std::snprintf(address, sizeof address, "%p", callback);
    zo_sys_loaderror(function, address, "callback is not a registered function");
    return nullptr;
}
