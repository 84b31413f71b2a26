// The driver boundary: the engine's only road to the platform. Each operation runs
// its registry hook zo_driver_<operation>cb when one is registered, else the low driver.
#pragma once

#include <cstdint>

struct zo_tvub;
struct zo_tdrivertransform;

typedef void (*zo_tfunction)(void);
typedef int32_t (*zo_tdriverstartfunction)(int32_t startvalue, void *platformdata);
typedef void *(*zo_tdriverallocfunction)(int32_t size);
typedef void (*zo_tdriverfreefunction)(void *block);
typedef void *(*zo_tdriverresizefunction)(void *block, int32_t size);
typedef void (*zo_tdriverthreadfunction)(void *argument);

// The engine entry points handed to a plug-in or host: word 0 the plug-in
// library's handle (0 for the driver's own table), then 24 functions.
struct zo_texternplugin {
    void *library;
    zo_tfunction getargumentstringonly;
    zo_tfunction getargumentstring;
    zo_tfunction getargumentint;
    zo_tfunction getargumentfloat;
    zo_tfunction getargumentvoid;
    zo_tfunction setargumentint;
    zo_tfunction setargumentfloat;
    zo_tfunction setargumentvoid;
    zo_tfunction callbackgetintparameter;
    zo_tfunction callbacksetintparameter;
    zo_tfunction callbackgetfloatparameter;
    zo_tfunction callbacksetfloatparameter;
    zo_tfunction callbackgetvoidparameter;
    zo_tfunction callbacksetvoidparameter;
    zo_tfunction callbackinsert;
    zo_tfunction callbackdelete;
    zo_tfunction callbackfree;
    zo_tfunction callbackgetindexedfunction;
    zo_tfunction callbackgetlastfunction;
    zo_tfunction callbackgetnextfunction;
    zo_tfunction callbackgetnamedfunction;
    zo_tfunction callbackrunintfunction;
    zo_tfunction callbackrunfloatfunction;
    zo_tfunction callbackrunvoidfunction;
};
static_assert(sizeof(zo_texternplugin) == 25 * sizeof(void *), "25 machine words");

// Fills the 25 words: the handle in word 0, the accessors and registry operations after it.
void zo_driver_fillexternplugin(zo_texternplugin *table, void *library);

// Every driver operation, declared from the operation list.
#define GEN_ZO_DRIVER_DECL(result, name, params) result zo_driver_##name params;
#define ZO_DRIVER_OP(form, result, name, params, args, kinds)                                      \
    GEN_ZO_DRIVER_DECL_##form(result, name, params)
#define GEN_ZO_DRIVER_DECL_GEN(result, name, params) GEN_ZO_DRIVER_DECL(result, name, params)
#define GEN_ZO_DRIVER_DECL_OWN(result, name, params) GEN_ZO_DRIVER_DECL(result, name, params)
#define GEN_ZO_DRIVER_DECL_HOOK(result, name, params)
#include "engine/kernel/zo_driver_ops.h"
#undef ZO_DRIVER_OP

// Closes a file whose writes went wrong: a file opened for writing is closed without
// replacing the old one. Not a script operation and no hook slot of its own: when a
// close hook is registered the files are the hook's, and it gets the close.
int32_t zo_driver_fileabandon(void *handle);

// zo_driver_stop without its last step, the low driver's uninstall, which ends the
// process on this platform: the engine is stopped and the memory manager reset.
int32_t zo_driver_stopengine(zo_texternplugin *table, void *stopvalue);

// Saves: the largest block a save holds, and the bytes of the envelope's header in
// front of the packed block (a packed block may be larger than the block itself).
constexpr int32_t ZO_DRIVER_SAVEMAXSIZE = 4 << 20;
constexpr int32_t ZO_DRIVER_SAVEHEADER = 20;

// Number of driver operations bound to scripts.
enum { ZO_DRIVER_NBSCRIPTOPERATION = 145 };
