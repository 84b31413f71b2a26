// The plug-in and callback registry: named callbacks, the 189 fixed hook slots,
// the 16 callback parameter slots and the loaded plug-in libraries.
#pragma once

#include <cstdint>

#include "engine/kernel/zo_driver.h"

struct zo_tvub;
struct zo_txarray;

// Hook names of the other modules, in slot order (the driver's follow them).
// clang-format off
#define ZO_PLUGIN_HOOKS_BEFORE_DRIVER(X) \
    X(zo_winbox_systemcb) \
    X(zo_winbox_requestcb) \
    X(zo_winbox_installprogresscb) \
    X(zo_winbox_progresscb) \
    X(zo_winbox_uninstallprogresscb) \
    X(zo_winbox_isconsolcb) \
    X(zo_winbox_showconsolcb) \
    X(zo_winbox_consolcb) \
    X(zo_winbox_addselectcb) \
    X(zo_winbox_selectcb) \
    X(zo_winbox_listselectcb) \
    X(zo_winbox_createtreeselectcb) \
    X(zo_winbox_addtreeselectcb) \
    X(zo_winbox_treeselectcb) \
    X(zo_winbox_closetreeselectcb) \
    X(zo_winbox_fieldcb) \
    X(zo_winbox_fileselectcb) \
    X(zo_winbox_selectcolorcb) \
    X(zo_winbox_modifycb) \
    X(zo_winbox_floatmodifycb) \
    X(zo_winbox_stringmodifycb) \
    X(zo_winbox_idmodifycb) \
    X(zo_winbox_passwordmodifycb) \
    X(zo_winbox_texteditorcb) \
    X(zo_vubtools_debuggercb) \
    X(zo_base_preinstallcb) \
    X(zo_base_postuninstallcb) \
    X(zo_base_installcb) \
    X(zo_base_uninstallcb) \
    X(zo_base_managecb) \
    X(zo_base_display2dcb) \
    X(zo_base_display3dbegincb) \
    X(zo_base_display3dendcb) \
    X(zo_base_display3dactorbegincb) \
    X(zo_base_display3dactorendcb) \
    X(zo_world3d_testcol3dcylindercb) \
    X(zo_world3d_testcol3dspherecb) \
    X(zo_skin_initanimcb) \
    X(zo_skin_updateanimcb) \
    X(zo_skin_getnbanimcb) \
    X(zo_skin_getanimnamecb) \
    X(zo_skin_setanimnamecb)
// clang-format on

// Hook slot numbers: ZO_HOOK_<hook name>.
enum zo_thookslot {
#define GEN_ZO_HOOK_ENUM(name) ZO_HOOK_##name,
    ZO_PLUGIN_HOOKS_BEFORE_DRIVER(GEN_ZO_HOOK_ENUM)
#undef GEN_ZO_HOOK_ENUM
#define ZO_DRIVER_OP(form, result, name, params, args, kinds) ZO_HOOK_zo_driver_##name##cb,
#include "engine/kernel/zo_driver_ops.h"
#undef ZO_DRIVER_OP
        ZO_PLUGIN_NBHOOK
};
static_assert(ZO_PLUGIN_NBHOOK == 189, "the registry holds 189 hook slots");

enum { ZO_PLUGIN_NBPARAMETER = 16 };

// A registered callback; identified by its address, which stays fixed while it exists.
struct zo_tplugincallback {
    char *name; // owned copy; null once removed by name
    zo_tfunction function;
};

// The registry's one record; all zero after install.
struct zo_tplugin {
    // Parameter slots are pointer-wide; the int, long and float views share the low 32 bits.
    uintptr_t parameter[ZO_PLUGIN_NBPARAMETER];
    zo_txarray *callbacklist; // pooled cells of zo_tplugincallback, in insertion order
    zo_txarray *librarylist;  // one library handle per cell
    zo_tplugincallback *hook[ZO_PLUGIN_NBHOOK];
    // raw memory functions recorded by zo_driver_start beside the memory hooks;
    // only the driver's start writes them
    zo_tdriverallocfunction rawalloc;
    zo_tdriverfreefunction rawfree;
    zo_tdriverresizefunction rawresize;
};

extern zo_tplugin *const ptr_tplugin;

// Name of hook slot n (0..188), null out of range.
const char *zo_plugin_gethookname(int32_t slot);
// The entry registered in hook slot n, null when the slot is empty.
inline zo_tplugincallback *zo_plugin_gethook(int32_t slot)
{
    return ptr_tplugin->hook[slot];
}

void zo_plugin_install();
void zo_plugin_uninstall();

// Parameter slots; an index above 15 (a negative one included) is out of range.
int32_t zo_plugin_callbackgetintparameter(uint32_t index);
void zo_plugin_callbacksetintparameter(uint32_t index, int32_t value);
float zo_plugin_callbackgetfloatparameter(uint32_t index);
void zo_plugin_callbacksetfloatparameter(uint32_t index, float value);
int32_t zo_plugin_callbackgetlongparameter(uint32_t index);
void zo_plugin_callbacksetlongparameter(uint32_t index, int32_t value);
void *zo_plugin_callbackgetvoidparameter(uint32_t index);
void zo_plugin_callbacksetvoidparameter(uint32_t index, void *value);

// Callbacks.
zo_tplugincallback *zo_plugin_callbackinsert(const char *name, zo_tfunction function);
void zo_plugin_callbackdelete(zo_tplugincallback *entry);
void zo_plugin_callbackremovename(zo_tplugincallback *entry);
void zo_plugin_callbackfree();
int32_t zo_plugin_callbackgetnbfunction();
zo_tplugincallback *zo_plugin_callbackgetindexedfunction(int32_t index, char *name,
                                                         zo_tfunction *function);
zo_tplugincallback *zo_plugin_callbackgetnextfunction(zo_tplugincallback *entry, char *name,
                                                      zo_tfunction *function);
zo_tplugincallback *zo_plugin_callbackgetlastfunction(zo_tplugincallback *entry, char *name,
                                                      zo_tfunction *function);
zo_tplugincallback *zo_plugin_callbackgetnamedfunction(const char *name);
const char *zo_plugin_callbackgetname(zo_tplugincallback *entry);
int32_t zo_plugin_callbackgetindex(zo_tplugincallback *entry);
int32_t zo_plugin_callbackrunintfunction(zo_tplugincallback *entry);
float zo_plugin_callbackrunfloatfunction(zo_tplugincallback *entry);
int32_t zo_plugin_callbackrunlongfunction(zo_tplugincallback *entry);
void *zo_plugin_callbackrunvoidfunction(zo_tplugincallback *entry);

// Loaders and savers by file extension. The first callback of the name after the entry
// (from the first one when it is null) that handles the extension: each is run with
// the parameter slots below bufferslot null and slot bufferslot a text buffer holding
// the callback's name, into which it writes the extension it handles (so one that
// writes nothing answers its own name); extensions compare without case. Null when
// none does.
zo_tplugincallback *zo_plugin_callbackfindextension(const char *name, const char *extension,
                                                    uint32_t bufferslot, zo_tplugincallback *after);
// Removes the first callback of the name whose function is the given one.
void zo_plugin_callbackdeletefunction(const char *name, zo_tfunction function);

// Plug-in libraries.
void *zo_plugin_installlibrary(const char *filename);
void zo_plugin_uninstalllibrary(void *library);

// Script registration.
void zo_plugin_ginstall(zo_tvub *script);
