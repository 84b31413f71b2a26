// The driver's script registration and its wrappers zo_gdriver_<operation>,
// generated from the operation list.
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/script/zo_vubwrap.h"
#include "platform/wii/zo_lowdriver.h"

static const char zo_driver_scriptsource[] = "zo_driver";

// Argument kinds of each operation, for its wrapper.
#define ZO_DRIVER_OP(form, result, name, params, args, kinds)                                      \
    static constexpr char zo_gdriver_kinds_##name[] = kinds;
#include "engine/kernel/zo_driver_ops.h"
#undef ZO_DRIVER_OP

#define ZO_DRIVER_OP(form, result, name, params, args, kinds)                                      \
    GEN_ZO_GDRIVER_BODY_##form(result, name)
#define GEN_ZO_GDRIVER_BODY(result, name)                                                          \
    result zo_gdriver_##name()                                                                     \
    {                                                                                              \
        return (result)zo_vubwrap<&zo_driver_##name, zo_gdriver_kinds_##name,                      \
                                  zo_driver_scriptsource, __LINE__>::call();                       \
    }
#define GEN_ZO_GDRIVER_BODY_GEN(result, name) GEN_ZO_GDRIVER_BODY(result, name)
#define GEN_ZO_GDRIVER_BODY_OWN(result, name) GEN_ZO_GDRIVER_BODY(result, name)
#define GEN_ZO_GDRIVER_BODY_HOOK(result, name)
#include "engine/kernel/zo_driver_ops.h"
#undef ZO_DRIVER_OP

// Registrations in the order of the driver's hook names.
static const zo_tvubreg zo_driver_scripttable[] = {
#define ZO_DRIVER_OP(form, result, name, params, args, kinds) GEN_ZO_DRIVER_REG_##form(name)
#define GEN_ZO_DRIVER_REG(name)                                                                    \
    ZO_VUBREG_ENTRYKINDS(                                                                          \
        "zo_driver_" #name,                                                                        \
        (zo_vubreg_kindof<                                                                         \
            zo_vubwrap<&zo_driver_##name, zo_gdriver_kinds_##name, zo_driver_scriptsource, 0>>()), \
        &zo_gdriver_##name, zo_gdriver_kinds_##name),
#define GEN_ZO_DRIVER_REG_GEN(name) GEN_ZO_DRIVER_REG(name)
#define GEN_ZO_DRIVER_REG_OWN(name) GEN_ZO_DRIVER_REG(name)
#define GEN_ZO_DRIVER_REG_HOOK(name)
#include "engine/kernel/zo_driver_ops.h"
#undef ZO_DRIVER_OP
};
static_assert(sizeof(zo_driver_scripttable) / sizeof(zo_driver_scripttable[0]) ==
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
        zo_vub_registertable(script, &zo_driver_scripttable[k], 1);
    }
    zo_tplugincallback *cb = zo_plugin_gethook(ZO_HOOK_zo_driver_ginstallcb);
    if (cb) {
        zo_plugin_callbacksetvoidparameter(0, script);
        return zo_plugin_callbackrunintfunction(cb);
    }
    return zo_lowdriver_ginstall(script);
}
