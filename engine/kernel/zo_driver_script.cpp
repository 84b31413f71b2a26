// The driver's script registration and its wrappers, generated from the operation
// list.
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/script/zo_vubwrap.h"
#include "platform/wii/zo_lowdriver.h"

static const char driver_scriptsource[] = "zo_driver";

// The wrappers of the operations bound to scripts (every form but HOOK).
#define ZO_DRIVER_OP(form, result, name, params, args, kinds) GEN_DRIVER_DEFINE_##form(name, kinds)
#define GEN_DRIVER_DEFINE(name, kinds)                                                             \
    ZO_VUBWRAP_DEFINE(driver, driver_scriptsource, name, zo_driver_##name, kinds)
#define GEN_DRIVER_DEFINE_GEN(name, kinds) GEN_DRIVER_DEFINE(name, kinds)
#define GEN_DRIVER_DEFINE_OWN(name, kinds) GEN_DRIVER_DEFINE(name, kinds)
#define GEN_DRIVER_DEFINE_HOOK(name, kinds)
#include "engine/kernel/zo_driver_ops.h"
#undef ZO_DRIVER_OP

// Registrations in the order of the driver's hook names.
static const zo_tvubreg driver_scripttable[] = {
#define ZO_DRIVER_OP(form, result, name, params, args, kinds) GEN_DRIVER_ENTRY_##form(name)
#define GEN_DRIVER_ENTRY_GEN(name) ZO_VUBWRAP_ENTRY(driver, "zo_driver_", name, AUTO)
#define GEN_DRIVER_ENTRY_OWN(name) ZO_VUBWRAP_ENTRY(driver, "zo_driver_", name, AUTO)
#define GEN_DRIVER_ENTRY_HOOK(name)
#include "engine/kernel/zo_driver_ops.h"
#undef ZO_DRIVER_OP
};
static_assert(sizeof(driver_scripttable) / sizeof(driver_scripttable[0]) ==
                  ZO_DRIVER_NBSCRIPTOPERATION,
              "145 driver operations are bound to scripts");

int32_t zo_driver_ginstall(zo_tvub *script)
{
    // the registration order swaps the hook order's setexternplugin and getexternplugin
    static_assert(ZO_HOOK_zo_driver_getexternplugincb == ZO_HOOK_zo_driver_setexternplugincb + 1,
                  "hook order");
    const int32_t set = ZO_HOOK_zo_driver_setexternplugincb - ZO_HOOK_zo_driver_ginstallcb;
    for (int32_t i = 0; i < ZO_DRIVER_NBSCRIPTOPERATION; i++) {
        int32_t k = (i == set) ? set + 1 : (i == set + 1) ? set : i;
        zo_vub_registertable(script, &driver_scripttable[k], 1);
    }
    zo_tplugincallback *cb = zo_plugin_gethook(ZO_HOOK_zo_driver_ginstallcb);
    if (cb) {
        zo_plugin_callbacksetvoidparameter(0, script);
        return zo_plugin_callbackrunintfunction(cb);
    }
    return zo_lowdriver_ginstall(script);
}
