// The registry's script registration: its 28 script functions, then the game's and
// the plug-in libraries' own registrations.
#include "engine/data/zo_str.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/script/zo_vubwrap.h"

// Turns one list of rows into script bindings: the list is expanded once into wrappers and once
// into table entries, so the two stay in step. zo_plugin_ginstall hands the table to a script and
// then passes the script on to the callbacks registered for that purpose and to the open
// libraries. Callbacks receive the script through parameter slot 0, libraries as a plain argument.
// Both lists are read from the registry record at that moment, so a plug-in added later does not
// reach a script handled earlier.
static const char plugin_scriptsource[] = "zo_plugin";

// Gives the script a result of 0, since the native install returns nothing.
static int32_t installscript()
{
    zo_plugin_install();
    return 0;
}

static int32_t uninstallscript()
{
    zo_plugin_uninstall();
    return 0;
}

// Row: X(script name, native operation, argument kinds, registration kind)
// (kind AUTO follows the native result: int, float or pointer)
#define ZO_PLUGIN_SCRIPT(X)                                                                        \
    X(ginstall, zo_plugin_ginstall, "o", AUTO)                                                     \
    X(install, installscript, "", AUTO)                                                            \
    X(uninstall, uninstallscript, "", AUTO)                                                        \
    X(callbackgetintparameter, zo_plugin_callbackgetintparameter, "i", AUTO)                       \
    X(callbacksetintparameter, zo_plugin_callbacksetintparameter, "ii", AUTO)                      \
    X(callbackgetfloatparameter, zo_plugin_callbackgetfloatparameter, "i", AUTO)                   \
    X(callbacksetfloatparameter, zo_plugin_callbacksetfloatparameter, "if", AUTO)                  \
    X(callbackgetlongparameter, zo_plugin_callbackgetlongparameter, "i", LONG)                     \
    X(callbacksetlongparameter, zo_plugin_callbacksetlongparameter, "il", AUTO)                    \
    X(callbackgetvoidparameter, zo_plugin_callbackgetvoidparameter, "i", AUTO)                     \
    X(callbacksetvoidparameter, zo_plugin_callbacksetvoidparameter, "ip", AUTO)                    \
    X(callbackinsert, zo_plugin_callbackinsert, "tp", AUTO)                                        \
    X(callbackdelete, zo_plugin_callbackdelete, "o", AUTO)                                         \
    X(callbackremovename, zo_plugin_callbackremovename, "o", AUTO)                                 \
    X(callbackfree, zo_plugin_callbackfree, "", AUTO)                                              \
    X(callbackgetnbfunction, zo_plugin_callbackgetnbfunction, "", AUTO)                            \
    X(callbackgetindexedfunction, zo_plugin_callbackgetindexedfunction, "ibP", AUTO)               \
    X(callbackgetlastfunction, zo_plugin_callbackgetlastfunction, "obP", AUTO)                     \
    X(callbackgetnextfunction, zo_plugin_callbackgetnextfunction, "obP", AUTO)                     \
    X(callbackgetnamedfunction, zo_plugin_callbackgetnamedfunction, "t", AUTO)                     \
    X(callbackgetname, zo_plugin_callbackgetname, "p", AUTO)                                       \
    X(callbackgetindex, zo_plugin_callbackgetindex, "p", AUTO)                                     \
    X(callbackrunintfunction, zo_plugin_callbackrunintfunction, "o", AUTO)                         \
    X(callbackrunfloatfunction, zo_plugin_callbackrunfloatfunction, "o", AUTO)                     \
    X(callbackrunlongfunction, zo_plugin_callbackrunlongfunction, "o", LONG)                       \
    X(callbackrunvoidfunction, zo_plugin_callbackrunvoidfunction, "o", AUTO)                       \
    X(installlibrary, zo_plugin_installlibrary, "t", AUTO)                                         \
    X(uninstalllibrary, zo_plugin_uninstalllibrary, "p", AUTO)

// The kinds string of a row has one letter per native argument: "ibP" stands for the index, name
// and function of zo_plugin_callbackgetindexedfunction. A changed signature therefore needs its
// string changed too. The two LONG rows name their kind because their native result is int32_t,
// which AUTO would register as int.
#define GEN_PLUGIN_DEFINE(name, fn, kinds, kind)                                                   \
    ZO_VUBWRAP_DEFINE(plugin, plugin_scriptsource, name, fn, kinds)
// Defines the wrappers here, ahead of the table whose entries are generated from the same rows.
ZO_PLUGIN_SCRIPT(GEN_PLUGIN_DEFINE)
#undef GEN_PLUGIN_DEFINE

static const zo_tvubreg plugin_scripttable[] = {
#define GEN_PLUGIN_ENTRY(name, fn, kinds, kind) ZO_VUBWRAP_ENTRY(plugin, "zo_plugin_", name, kind)
    ZO_PLUGIN_SCRIPT(GEN_PLUGIN_ENTRY)
#undef GEN_PLUGIN_ENTRY
};
// Guards the literal 28 passed to zo_vub_registertable: adding a row without raising both numbers
// stops the build.
static_assert(sizeof(plugin_scripttable) / sizeof(plugin_scripttable[0]) == 28,
              "28 script functions");

typedef void (*pluginginstall)(zo_tvub *script);

// Registers the registry's own functions first, then runs the matching callbacks in list order,
// and then calls the libraries from the last installed to the first.
void zo_plugin_ginstall(zo_tvub *script)
{
    zo_vub_registertable(script, plugin_scripttable, 28);
    if (ptr_tplugin->callbacklist) {
        zo_txarray *list = ptr_tplugin->callbacklist;
        for (auto *e = (zo_tplugincallback *)zo_xarray_getcellfirst(list, 0); e;
             e = (zo_tplugincallback *)zo_xarray_getnextcell(list, e)) {
            // An entry whose name was removed has a null name and is skipped. The loop does not
            // stop at the first match, so entries whose names differ in the case of the first
            // letter are all run.
            if (e->name && zo_str_cmpcase(e->name, "zo_externplugin_ginstallcb") == 0) {
                // Set before each run, because the slots are shared and the callback before may
                // have overwritten slot 0.
                zo_plugin_callbacksetvoidparameter(0, script);
                zo_plugin_callbackrunintfunction(e);
            }
        }
    }
    if (ptr_tplugin->librarylist) {
        // With three libraries the order is 2, 1, 0.
        for (int32_t i = zo_xarray_getnbcell(ptr_tplugin->librarylist) - 1; i >= 0; i--) {
            void *library = zo_xarray_getcellvoid(ptr_tplugin->librarylist, i, 0);
            auto ginstall =
                (pluginginstall)zo_driver_getlibrary(library, "zo_externplugin_ginstall");
            if (ginstall)
                ginstall(script);
        }
    }
}
