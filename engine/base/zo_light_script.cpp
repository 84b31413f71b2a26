// Script registration of the point lights: one row per script function, in the
// order scripts see them.
#include "engine/base/zo_light.h"
#include "engine/script/zo_vubcallback.h"
#include "engine/script/zo_vubwrap.h"

// Makes the point light functions callable from scripts. The ZO_LIGHT_SCRIPT list is expanded once
// into wrappers and once into the table that zo_light_ginstall registers, so the two cannot drift
// apart. Rows name the engine function directly, except for the parent setter, which checks its
// callback, and the flag setters, which go through noresult.
static const char light_scriptsource[] = "zo_light";

// Code pointers from scripts are kept only when they name a registered function.
static void setparentscript(zo_tlight *light, void *parent, void *callback)
{
    // A code pointer from a script passes through zo_vub_checkcallback before the light keeps it,
    // because zo_light_free calls whatever is stored. The string is the script-side function name.
    zo_light_setparentclass(
        light, parent,
        (zo_tlightcallback)zo_vub_checkcallback("zo_light_setparentclass", callback));
}

// The flag setters return the light itself, while their rows are of kind INT. Taking the function
// as a template argument gives each setter its own call function, whose address can stand in a
// row.
template <auto Fn> using noresult = zo_vubwrap_noresult<Fn>;

// The flag tests take a null light without a report: kind p.
// clang-format off
#define ZO_LIGHT_SCRIPT(X) \
    X(getname, zo_light_getname, "o", VOID) \
    X(getparentclass, zo_light_getparentclass, "o", VOID) \
    X(setparentclass, setparentscript, "opp", INT) \
    X(new, zo_light_new, "", VOID) \
    X(load, zo_light_load, "t", VOID) \
    X(loadchunck, zo_light_loadchunck, "iii", VOID) \
    X(save, zo_light_save, "ot", INT) \
    X(savechunck, zo_light_savechunck, "oi", INT) \
    X(free, zo_light_free, "o", INT) \
    X(copy, zo_light_copy, "o", VOID) \
    X(merge, zo_light_merge, "oo", INT) \
    X(setname, zo_light_setname, "ot", INT) \
    X(getfield, zo_light_getfield, "o", VOID) \
    X(setfield, zo_light_setfield, "op", INT) \
    X(getcurrentsector, zo_light_getcurrentsector, "o", INT) \
    X(disable, noresult<zo_light_disable>::call, "o", INT) \
    X(enable, noresult<zo_light_enable>::call, "o", INT) \
    X(isenabled, zo_light_isenabled, "p", INT) \
    X(setworld, noresult<zo_light_setworld>::call, "o", INT) \
    X(unsetworld, noresult<zo_light_unsetworld>::call, "o", INT) \
    X(isworld, zo_light_isworld, "p", INT) \
    X(setactor, noresult<zo_light_setactor>::call, "o", INT) \
    X(unsetactor, noresult<zo_light_unsetactor>::call, "o", INT) \
    X(isactor, zo_light_isactor, "p", INT) \
    X(setshadow, noresult<zo_light_setshadow>::call, "o", INT) \
    X(unsetshadow, noresult<zo_light_unsetshadow>::call, "o", INT) \
    X(isshadow, zo_light_isshadow, "p", INT) \
    X(setambient, noresult<zo_light_setambient>::call, "o", INT) \
    X(unsetambient, noresult<zo_light_unsetambient>::call, "o", INT) \
    X(isambient, zo_light_isambient, "p", INT) \
    X(getfirstpos, zo_light_getfirstpos, "oFFF", INT) \
    X(setfirstpos, zo_light_setfirstpos, "offf", INT) \
    X(getpos, zo_light_getpos, "oFFF", INT) \
    X(setpos, zo_light_setpos, "offf", INT) \
    X(getradius, zo_light_getradius, "o", FLOAT) \
    X(setradius, zo_light_setradius, "of", INT) \
    X(getcolor, zo_light_getcolor, "oIII", INT) \
    X(setcolor, zo_light_setcolor, "oiii", INT)
// clang-format on

#define GEN_ZO_LIGHT_DEFINE(name, fn, kinds, kind)                                                 \
    ZO_VUBWRAP_DEFINE(light, light_scriptsource, name, fn, kinds)
// Each kinds string must match the C parameters in order: "oIII" for getcolor is the light and
// three int pointers, "oiii" for setcolor the light and three ints. A changed signature needs its
// string changed too.
ZO_LIGHT_SCRIPT(GEN_ZO_LIGHT_DEFINE)

static const zo_tvubreg light_scripttable[] = {
#define GEN_ZO_LIGHT_ENTRY(name, fn, kinds, kind) ZO_VUBWRAP_ENTRY(light, "zo_light_", name, kind)
    ZO_LIGHT_SCRIPT(GEN_ZO_LIGHT_ENTRY)};

void zo_light_ginstall(zo_tvub *script)
{
    // The division gives the number of rows, so adding or removing one in the list needs no other
    // edit.
    zo_vub_registertable(script, light_scripttable,
                         (int32_t)(sizeof(light_scripttable) / sizeof(light_scripttable[0])));
}
