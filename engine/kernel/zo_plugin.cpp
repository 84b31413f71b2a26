// The plug-in and callback registry: named callbacks in a pooled list, the fixed
// hook slots that point at them, the shared parameter slots and the plug-in libraries.
#include "engine/kernel/zo_plugin.h"

#include <cstring>

#include "engine/data/zo_str.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_mem.h"
#include "engine/script/zo_vub.h"
#include "engine/script/zo_vubtools.h"

// Keeps named callbacks in a pooled list and points hook slots straight at its entries, so a fixed
// hook is reached by number without a name search. Callbacks take no C arguments: a caller fills
// the shared parameter slots and runs the entry, and the callback reads its input there. Inserting
// a callback fills the hook slot of its name and deleting it clears the slot. Plug-in libraries
// are held in a second list, and each receives a function table when installed. All of this state
// sits in one record, which is zeroed after the libraries are closed and the callbacks freed.
static const char zo_plugin_source[] = "zo_plugin.cpp";

static zo_tplugin zo_plugin_record;
zo_tplugin *const ptr_tplugin = &zo_plugin_record;

// Built from the same lists in the same order as zo_thookslot, so name i belongs to slot i; slot 0
// is zo_winbox_systemcb.
static const char *const zo_plugin_hookname[ZO_PLUGIN_NBHOOK] = {
#define GEN_ZO_HOOK_NAME(name) #name,
    ZO_PLUGIN_HOOKS_BEFORE_DRIVER(GEN_ZO_HOOK_NAME)
#undef GEN_ZO_HOOK_NAME
#define ZO_DRIVER_OP(form, result, name, params, args, kinds) "zo_driver_" #name "cb",
#include "engine/kernel/zo_driver_ops.h"
#undef ZO_DRIVER_OP
};

typedef int32_t (*zo_tpluginintfunction)(void);
typedef float (*zo_tpluginfloatfunction)(void);
typedef void *(*zo_tpluginvoidfunction)(void);
typedef void (*zo_tplugininstallfunction)(zo_texternplugin *table);
typedef zo_texternplugin *(*zo_tpluginuninstallfunction)(void);

const char *zo_plugin_gethookname(int32_t slot)
{
    if (slot < 0 || slot >= ZO_PLUGIN_NBHOOK)
        return nullptr;
    return zo_plugin_hookname[slot];
}

// Resets the record; the raw memory words survive unless the whole record goes
// (install), since the memory manager still frees its heaps through them at stop.
static void plugin_reset(bool keeprawmemory)
{
    zo_tdriverallocfunction rawalloc = ptr_tplugin->rawalloc;
    zo_tdriverfreefunction rawfree = ptr_tplugin->rawfree;
    zo_tdriverresizefunction rawresize = ptr_tplugin->rawresize;
    // The list pointers are wiped without being freed, so zo_plugin_callbackfree releases the
    // callback list before it comes here.
    std::memset(ptr_tplugin, 0, sizeof(zo_tplugin));
    if (keeprawmemory) {
        ptr_tplugin->rawalloc = rawalloc;
        ptr_tplugin->rawfree = rawfree;
        ptr_tplugin->rawresize = rawresize;
    }
}

void zo_plugin_install()
{
    plugin_reset(false);
}

// ---------------------------------------------------------------------------
// Parameter slots: pointer-wide; the 32-bit views live in the low half.

int32_t zo_plugin_callbackgetintparameter(uint32_t index)
{
    if (index >= ZO_PLUGIN_NBPARAMETER)
        return 0;
    return (int32_t)(uint32_t)ptr_tplugin->parameter[index];
}

void zo_plugin_callbacksetintparameter(uint32_t index, int32_t value)
{
    if (index >= ZO_PLUGIN_NBPARAMETER)
        return;
    // Going through uint32_t prevents sign extension: -1 is stored as 0xFFFFFFFF, and with 64-bit
    // pointers the high half stays zero.
    ptr_tplugin->parameter[index] = (uintptr_t)(uint32_t)value;
}

float zo_plugin_callbackgetfloatparameter(uint32_t index)
{
    if (index >= ZO_PLUGIN_NBPARAMETER)
        return 0.0f;
    uint32_t bits = (uint32_t)ptr_tplugin->parameter[index];
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

void zo_plugin_callbacksetfloatparameter(uint32_t index, float value)
{
    if (index >= ZO_PLUGIN_NBPARAMETER)
        return;
    // The bits are copied, not converted: 1.0f is stored as 0x3F800000, and the int view of that
    // slot then reads 1065353216.
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    ptr_tplugin->parameter[index] = (uintptr_t)bits;
}

int32_t zo_plugin_callbackgetlongparameter(uint32_t index)
{
    return zo_plugin_callbackgetintparameter(index);
}

void zo_plugin_callbacksetlongparameter(uint32_t index, int32_t value)
{
    zo_plugin_callbacksetintparameter(index, value);
}

void *zo_plugin_callbackgetvoidparameter(uint32_t index)
{
    if (index >= ZO_PLUGIN_NBPARAMETER)
        return nullptr;
    return (void *)ptr_tplugin->parameter[index];
}

void zo_plugin_callbacksetvoidparameter(uint32_t index, void *value)
{
    if (index >= ZO_PLUGIN_NBPARAMETER)
        return;
    // Uses the full width, so with 64-bit pointers the int and float views of this slot see just
    // the low half of the address.
    ptr_tplugin->parameter[index] = (uintptr_t)value;
}

// ---------------------------------------------------------------------------
// Callbacks

// The registry's name match: identical first character, then equal ignoring ASCII case.
static bool plugin_namematch(const char *entryname, const char *name)
{
    // The null test skips entries whose name was removed. Foo and foo are two names here, while
    // fOO and foo are one.
    return entryname && entryname[0] == name[0] && zo_str_cmpcase(entryname, name) == 0;
}

static zo_tplugincallback *plugin_first()
{
    if (!ptr_tplugin->callbacklist)
        return nullptr;
    return (zo_tplugincallback *)zo_xarray_getcellfirst(ptr_tplugin->callbacklist, 0);
}

static zo_tplugincallback *plugin_next(zo_tplugincallback *entry)
{
    return (zo_tplugincallback *)zo_xarray_getnextcell(ptr_tplugin->callbacklist, entry);
}

zo_tplugincallback *zo_plugin_callbackinsert(const char *name, zo_tfunction function)
{
    if (!function || !name)
        return nullptr;
    // The list is made at the first insert, so the other functions take a null list to mean that
    // no callback is registered.
    if (!ptr_tplugin->callbacklist)
        ptr_tplugin->callbacklist = zo_xarray_newdynamicfreelistdebug(
            (int32_t)sizeof(zo_tplugincallback), zo_plugin_source, __LINE__);
    zo_tplugincallback *entry = nullptr;
    for (zo_tplugincallback *e = plugin_first(); e; e = plugin_next(e)) {
        if (plugin_namematch(e->name, name)) {
            entry = e;
            break;
        }
    }
    if (entry) {
        // Registering a name again swaps the function in place, so the entry address held by hook
        // slots and callers stays good.
        entry->function = function;
    } else {
        entry = (zo_tplugincallback *)zo_xarray_insertcellenddebug(ptr_tplugin->callbacklist,
                                                                   zo_plugin_source, __LINE__);
        // The entry owns its copy, with one byte more for the terminator, so the caller's string
        // may go away afterwards.
        int32_t length = zo_str_getsize(name);
        entry->name = (char *)zo_mem_allocdebug(length + 1, zo_plugin_source, __LINE__);
        std::memcpy(entry->name, name, (size_t)length);
        entry->name[length] = 0;
        entry->function = function;
    }
    // This match ignores the case of the first character too, so it is wider than the one for the
    // list: Zo_winbox_fieldcb gets an entry of its own, yet takes over the slot of
    // zo_winbox_fieldcb.
    for (int32_t i = 0; i < ZO_PLUGIN_NBHOOK; i++)
        if (zo_str_cmpcase(zo_plugin_hookname[i], name) == 0)
            ptr_tplugin->hook[i] = entry;
    return entry;
}

static void plugin_unhook(zo_tplugincallback *entry)
{
    for (int32_t i = 0; i < ZO_PLUGIN_NBHOOK; i++)
        if (ptr_tplugin->hook[i] == entry)
            ptr_tplugin->hook[i] = nullptr;
}

void zo_plugin_callbackdelete(zo_tplugincallback *entry)
{
    if (!ptr_tplugin->callbacklist || !entry)
        return;
    zo_mem_deallocdebug(entry->name, zo_plugin_source, __LINE__);
    entry->name = nullptr;
    // Has to come before the cell is given back, or hook slots would keep pointing at it.
    plugin_unhook(entry);
    zo_xarray_deletecurrentcelldebug(ptr_tplugin->callbacklist, entry, zo_plugin_source, __LINE__);
}

// Leaves the cell, its function and its hook slot in place, so the callback can still be run
// through its entry or slot but is no longer found by name. Inserting the same name later makes a
// new entry.
void zo_plugin_callbackremovename(zo_tplugincallback *entry)
{
    if (!ptr_tplugin->callbacklist || !entry)
        return;
    zo_mem_deallocdebug(entry->name, zo_plugin_source, __LINE__);
    entry->name = nullptr;
}

void zo_plugin_callbackfree()
{
    if (!ptr_tplugin->callbacklist)
        return;
    // The names are separate allocations reached through the cells, so they are freed while the
    // cells still exist.
    for (zo_tplugincallback *e = plugin_first(); e; e = plugin_next(e)) {
        zo_mem_deallocdebug(e->name, zo_plugin_source, __LINE__);
        e->name = nullptr;
    }
    zo_xarray_freedebug(ptr_tplugin->callbacklist, zo_plugin_source, __LINE__);
    // Also clears the hook slots, which would otherwise point into the freed list, along with the
    // parameter slots and the library list pointer.
    plugin_reset(true);
}

int32_t zo_plugin_callbackgetnbfunction()
{
    if (!ptr_tplugin->callbacklist)
        return 0;
    return zo_xarray_getnbcell(ptr_tplugin->callbacklist);
}

static zo_tplugincallback *plugin_found(zo_tplugincallback *entry, char *name,
                                        zo_tfunction *function)
{
    if (entry) {
        if (name && entry->name)
            zo_str_copy(name, entry->name);
        if (function)
            *function = entry->function;
    }
    return entry;
}

// The getters call this before their null checks, so a caller that gets null back finds an empty
// name and a null function instead of old values.
static void plugin_clearoutputs(char *name, zo_tfunction *function)
{
    if (name)
        name[0] = 0;
    if (function)
        *function = nullptr;
}

zo_tplugincallback *zo_plugin_callbackgetindexedfunction(int32_t index, char *name,
                                                         zo_tfunction *function)
{
    plugin_clearoutputs(name, function);
    if (!ptr_tplugin->callbacklist)
        return nullptr;
    return plugin_found(
        (zo_tplugincallback *)zo_xarray_getcell(ptr_tplugin->callbacklist, index, 0), name,
        function);
}

zo_tplugincallback *zo_plugin_callbackgetnextfunction(zo_tplugincallback *entry, char *name,
                                                      zo_tfunction *function)
{
    plugin_clearoutputs(name, function);
    if (!ptr_tplugin->callbacklist || !entry)
        return nullptr;
    return plugin_found(plugin_next(entry), name, function);
}

zo_tplugincallback *zo_plugin_callbackgetlastfunction(zo_tplugincallback *entry, char *name,
                                                      zo_tfunction *function)
{
    plugin_clearoutputs(name, function);
    if (!ptr_tplugin->callbacklist || !entry)
        return nullptr;
    return plugin_found(
        (zo_tplugincallback *)zo_xarray_getlastcell(ptr_tplugin->callbacklist, entry), name,
        function);
}

zo_tplugincallback *zo_plugin_callbackgetnamedfunction(const char *name)
{
    if (!name)
        return nullptr;
    for (zo_tplugincallback *e = plugin_first(); e; e = plugin_next(e))
        if (plugin_namematch(e->name, name))
            return e;
    return nullptr;
}

const char *zo_plugin_callbackgetname(zo_tplugincallback *entry)
{
    return entry ? entry->name : nullptr;
}

// Counts the steps from the first entry. A null entry or a missing list answers 0, the same as the
// first entry does; -1 means the entry is not in the list.
int32_t zo_plugin_callbackgetindex(zo_tplugincallback *entry)
{
    if (!entry || !ptr_tplugin->callbacklist)
        return 0;
    int32_t index = 0;
    for (zo_tplugincallback *e = plugin_first(); e; e = plugin_next(e), index++)
        if (e == entry)
            return index;
    return -1;
}

// Runs a callback in plug-in argument mode; a nested run leaves the mode on for the outer one.
template <typename R, typename F> static R zo_plugin_run(zo_tplugincallback *entry)
{
    // R{} is 0, 0.0f or null, so a caller cannot tell a missing callback from one that answered
    // zero.
    if (!ptr_tplugin->callbacklist || !entry || !entry->function)
        return R{};
    // An outer run reads 0 here and a run nested in it reads 1, so the nested one skips the end
    // call and the outer one switches the mode off.
    int32_t wason = zo_vub_ispluginargument();
    zo_vub_pluginargumentbegin();
    R r = ((F)entry->function)();
    if (!wason)
        zo_vub_pluginargumentend();
    return r;
}

int32_t zo_plugin_callbackrunintfunction(zo_tplugincallback *entry)
{
    return zo_plugin_run<int32_t, zo_tpluginintfunction>(entry);
}

float zo_plugin_callbackrunfloatfunction(zo_tplugincallback *entry)
{
    return zo_plugin_run<float, zo_tpluginfloatfunction>(entry);
}

int32_t zo_plugin_callbackrunlongfunction(zo_tplugincallback *entry)
{
    return zo_plugin_run<int32_t, zo_tpluginintfunction>(entry);
}

void *zo_plugin_callbackrunvoidfunction(zo_tplugincallback *entry)
{
    return zo_plugin_run<void *, zo_tpluginvoidfunction>(entry);
}

// ---------------------------------------------------------------------------
// Plug-in libraries

// Finds the table the library answers at uninstall and frees it; then closes the library.
static void plugin_closelibrary(void *library)
{
    zo_tpluginuninstallfunction uninstall =
        (zo_tpluginuninstallfunction)zo_driver_getlibrary(library, "zo_externplugin_uninstall");
    // The library's own code hands back the table it was given at install, so this must run while
    // the library is still open.
    if (uninstall)
        zo_mem_deallocdebug(uninstall(), zo_plugin_source, __LINE__);
    zo_driver_closelibrary(library);
}

void *zo_plugin_installlibrary(const char *filename)
{
    void *library = zo_driver_openlibrary(filename);
    if (!library)
        return nullptr;
    // All three entry points are required, and they are looked up before anything is allocated or
    // listed, so a refusal has just the library to close. The install address is kept; the other
    // two are looked up again when they are needed.
    static const char *const entrypoints[3] = {
        "zo_externplugin_install", "zo_externplugin_uninstall", "zo_externplugin_ginstall"};
    void *install = nullptr;
    for (int32_t i = 0; i < 3; i++) {
        void *function = zo_driver_getlibrary(library, entrypoints[i]);
        if (!function) {
            zo_driver_closelibrary(library);
            return nullptr;
        }
        if (i == 0)
            install = function;
    }
    zo_vubtools_registerplugincallback();
    zo_texternplugin *table = (zo_texternplugin *)zo_mem_allocdebug(
        (int32_t)sizeof(zo_texternplugin), zo_plugin_source, __LINE__);
    zo_driver_fillexternplugin(table, library);
    if (!ptr_tplugin->librarylist)
        ptr_tplugin->librarylist =
            zo_xarray_newarraydebug((int32_t)sizeof(void *), zo_plugin_source, __LINE__);
    // The handle is listed before the library's install function runs, so the registry already
    // knows the library during that call.
    void **cell =
        (void **)zo_xarray_insertcellenddebug(ptr_tplugin->librarylist, zo_plugin_source, __LINE__);
    *cell = library;
    ((zo_tplugininstallfunction)install)(table);
    return library;
}

void zo_plugin_uninstalllibrary(void *library)
{
    zo_txarray *list = ptr_tplugin->librarylist;
    if (list) {
        int32_t n = zo_xarray_getnbcell(list);
        for (int32_t i = 0; i < n; i++) {
            if (zo_xarray_getcellvoid(list, i, 0) == library) {
                // Deleting a cell makes the count in n out of date, so the loop must stop here.
                zo_xarray_deletecelldebug(list, i, zo_plugin_source, __LINE__);
                break;
            }
        }
        if (zo_xarray_getnbcell(list) == 0) {
            zo_xarray_freedebug(list, zo_plugin_source, __LINE__);
            ptr_tplugin->librarylist = nullptr;
        }
    }
    plugin_closelibrary(library);
}

void zo_plugin_uninstall()
{
    zo_txarray *list = ptr_tplugin->librarylist;
    // Libraries go before the callbacks because zo_plugin_callbackfree zeroes the whole record,
    // and the handles still to be closed would be lost with it.
    if (list) {
        int32_t n = zo_xarray_getnbcell(list);
        for (int32_t i = 0; i < n; i++)
            plugin_closelibrary(zo_xarray_getcellvoid(list, i, 0));
        zo_xarray_freedebug(list, zo_plugin_source, __LINE__);
        ptr_tplugin->librarylist = nullptr;
    }
    zo_plugin_callbackfree();
}

zo_tplugincallback *zo_plugin_callbackfindextension(const char *name, const char *extension,
                                                    uint32_t bufferslot, zo_tplugincallback *after)
{
    char buffer[ZO_STR_SIZE];
    // The count is taken before any callback runs and limits the walk, even if callbacks add
    // entries on the way.
    int32_t count = zo_plugin_callbackgetnbfunction();
    zo_tplugincallback *entry = after ? zo_plugin_callbackgetnextfunction(after, buffer, nullptr)
                                      : zo_plugin_callbackgetindexedfunction(0, buffer, nullptr);
    for (int32_t i = 0; i < count && entry; i++) {
        if (zo_str_cmpcase(buffer, name) == 0) {
            // Set again for each candidate, since the slots are shared and an earlier callback may
            // have changed them. With bufferslot 2, slots 0 and 1 become null and slot 2 holds the
            // buffer.
            for (uint32_t k = 0; k < bufferslot; k++)
                zo_plugin_callbacksetvoidparameter(k, nullptr);
            zo_plugin_callbacksetvoidparameter(bufferslot, buffer);
            zo_plugin_callbackrunvoidfunction(entry);
            // The callback may have filled the buffer to its last byte, so it is terminated before
            // the compare.
            buffer[ZO_STR_SIZE - 1] = 0;
            if (zo_str_cmpcase(buffer, extension) == 0)
                return entry;
        }
        // Refills the buffer with the next entry's name, replacing the extension that the last
        // callback wrote there.
        entry = zo_plugin_callbackgetnextfunction(entry, buffer, nullptr);
    }
    return nullptr;
}

void zo_plugin_callbackdeletefunction(const char *name, zo_tfunction function)
{
    char buffer[ZO_STR_SIZE];
    zo_tfunction f = nullptr;
    int32_t count = zo_plugin_callbackgetnbfunction();
    zo_tplugincallback *entry = zo_plugin_callbackgetindexedfunction(0, buffer, &f);
    for (int32_t i = 0; i < count && entry; i++) {
        if (f == function && zo_str_cmpcase(buffer, name) == 0) {
            zo_plugin_callbackdelete(entry);
            // The entry no longer exists, so the walk cannot go on from it.
            return;
        }
        entry = zo_plugin_callbackgetnextfunction(entry, buffer, &f);
    }
}
