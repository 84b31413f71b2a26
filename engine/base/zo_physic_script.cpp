// Script registration of the simple physics: one row per script function.
#include "engine/base/zo_physic.h"
#include "engine/script/zo_vubcallback.h"
#include "engine/script/zo_vubwrap.h"

// Expands one row list twice, first into a wrapper for each function and then into the table that
// zo_physic_ginstall registers, so a function added to the list reaches both.
static const char physic_scriptsource[] = "zo_physic";

// Code pointers from scripts are kept only when they name a registered function.
static void setparentscript(zo_tphysic *physic, void *parent, void *callback)
{
    // The check runs under the script function's own name, and its result, not the raw pointer, is
    // what gets cast and stored beside the parent.
    zo_physic_setparentclass(
        physic, parent,
        (zo_tphysiccallback)zo_vub_checkcallback("zo_physic_setparentclass", callback));
}

// clang-format off
#define ZO_PHYSIC_SCRIPT(X) \
    X(ginstall, zo_physic_ginstall, "o", INT) \
    X(getparentclass, zo_physic_getparentclass, "o", VOID) \
    X(setparentclass, setparentscript, "opp", INT) \
    X(install, zo_physic_install, "o", INT) \
    X(uninstall, zo_physic_uninstall, "", INT) \
    X(new, zo_physic_new, "", VOID) \
    X(free, zo_physic_free, "o", INT) \
    X(getactor, zo_physic_getactor, "o", VOID) \
    X(setactor, zo_physic_setactor, "op", INT) \
    X(gettype, zo_physic_gettype, "o", INT) \
    X(settype, zo_physic_settype, "oi", INT) \
    X(getgravity, zo_physic_getgravity, "o", FLOAT) \
    X(setgravity, zo_physic_setgravity, "of", INT)
// clang-format on

#define GEN_ZO_PHYSIC_DEFINE(name, fn, kinds, kind)                                                \
    ZO_VUBWRAP_DEFINE(physic, physic_scriptsource, name, fn, kinds)
// The kinds string holds one letter per parameter, as "opp" for the three of setparentscript;
// functions returning nothing are listed as INT, those returning pointers as VOID.
ZO_PHYSIC_SCRIPT(GEN_ZO_PHYSIC_DEFINE)

static const zo_tvubreg physic_scripttable[] = {
#define GEN_ZO_PHYSIC_ENTRY(name, fn, kinds, kind)                                                 \
    ZO_VUBWRAP_ENTRY(physic, "zo_physic_", name, kind)
    ZO_PHYSIC_SCRIPT(GEN_ZO_PHYSIC_ENTRY)};

void zo_physic_ginstall(zo_tvub *script)
{
    // The count comes from the array itself, 13 rows now, so it follows the list.
    zo_vub_registertable(script, physic_scripttable,
                         (int32_t)(sizeof(physic_scripttable) / sizeof(physic_scripttable[0])));
}
