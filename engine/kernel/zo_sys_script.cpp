// Script registration of the system services: each operation under its own name,
// and the script-only log clearing.
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_sys.h"
#include "engine/script/zo_vubwrap.h"

// Publishes the system services to scripts. A single row list ties a short name to its native
// function, its argument letters and its registration kind; it is expanded twice, first into
// wrappers and then into the table that zo_sys_ginstall hands to the script object. Because both
// come from the same rows, a new service needs one new row and no second edit. The engine field's
// functions have a table of their own, which the same install call adds afterwards.
static const char scriptsource[] = "zo_sys";

// The clearlog row names this static function directly, so C++ code in other sources cannot call
// it. It stands before the row expansion because the wrapper for that row needs it declared. The
// row's empty argument string matches the empty parameter list.
static void clearlog()
{
    // Names the file without a directory and leaves the log switch as it is; turning logging on or
    // off has its own rows, enablelog and disablelog.
    zo_file_kill("console.log");
}

// Rows: X(name, native, argument kinds, registration kind). Memory accessors refuse
// a null base ('o'); the assertion takes its file and line from the running script.
#define ZO_SYS_SCRIPT(X)                                                                           \
    X(ginstall, zo_sys_ginstall, "o", INT)                                                         \
    X(install, zo_sys_install, "", INT)                                                            \
    X(uninstall, zo_sys_uninstall, "", INT)                                                        \
    X(getcommandline, zo_sys_getcommandline, "", VOID)                                             \
    X(setcommandline, zo_sys_setcommandline, "t", INT)                                             \
    X(forceinvertdata, zo_sys_forceinvertdata, "pi", INT)                                          \
    X(invertdata, zo_sys_invertdata, "pi", INT)                                                    \
    X(initrandom, zo_sys_initrandom, "i", INT)                                                     \
    X(getrandom, zo_sys_getrandom, "", INT)                                                        \
    X(getsegmentrandom, zo_sys_getsegmentrandom, "ii", INT)                                        \
    X(forcetimer, zo_sys_forcetimer, "f", INT)                                                     \
    X(getcrc, zo_sys_getcrc, "ii", INT)                                                            \
    X(getfiletmp, zo_sys_getfiletmp, "p", INT)                                                     \
    X(getnametmp, zo_sys_getnametmp, "o", INT)                                                     \
    X(enablelog, zo_sys_enablelog, "", INT)                                                        \
    X(disablelog, zo_sys_disablelog, "", INT)                                                      \
    X(islogenabled, zo_sys_islogenabled, "", INT)                                                  \
    X(clearlog, clearlog, "", INT)                                                                 \
    X(getint8, zo_sys_getint8, "oi", INT)                                                          \
    X(setint8, zo_sys_setint8, "oii", INT)                                                         \
    X(getuint8, zo_sys_getuint8, "oi", INT)                                                        \
    X(getint16, zo_sys_getint16, "oi", INT)                                                        \
    X(setint16, zo_sys_setint16, "oii", INT)                                                       \
    X(getuint16, zo_sys_getuint16, "oi", INT)                                                      \
    X(getint32, zo_sys_getint32, "oi", INT)                                                        \
    X(setint32, zo_sys_setint32, "oii", INT)                                                       \
    X(getuint32, zo_sys_getuint32, "oi", INT)                                                      \
    X(getint64, zo_sys_getint64, "oi", LONG)                                                       \
    X(setint64, zo_sys_setint64, "oil", INT)                                                       \
    X(getuint64, zo_sys_getuint64, "oi", LONG)                                                     \
    X(getfloat32, zo_sys_getfloat32, "oi", FLOAT)                                                  \
    X(setfloat32, zo_sys_setfloat32, "oif", INT)                                                   \
    X(getfloat64, zo_sys_getfloat64, "oi", FLOAT)                                                  \
    X(setfloat64, zo_sys_setfloat64, "oif", INT)                                                   \
    X(getint, zo_sys_getint, "oi", INT)                                                            \
    X(setint, zo_sys_setint, "oii", INT)                                                           \
    X(getfloat, zo_sys_getfloat, "oi", FLOAT)                                                      \
    X(setfloat, zo_sys_setfloat, "oif", INT)                                                       \
    X(getlong, zo_sys_getlong, "oi", LONG)                                                         \
    X(setlong, zo_sys_setlong, "oil", INT)                                                         \
    X(getvoid, zo_sys_getvoid, "oi", VOID)                                                         \
    X(setvoid, zo_sys_setvoid, "oip", INT)                                                         \
    X(fixed16tofixed32, zo_sys_fixed16tofixed32, "i", INT)                                         \
    X(fixed32tofixed16, zo_sys_fixed32tofixed16, "i", INT)                                         \
    X(floattofixed16, zo_sys_floattofixed16, "f", INT)                                             \
    X(fixed16tofloat, zo_sys_fixed16tofloat, "i", FLOAT)                                           \
    X(inttofixed16, zo_sys_inttofixed16, "i", INT)                                                 \
    X(fixed16toint, zo_sys_fixed16toint, "i", INT)                                                 \
    X(fixed16add, zo_sys_fixed16add, "ii", INT)                                                    \
    X(fixed16sub, zo_sys_fixed16sub, "ii", INT)                                                    \
    X(fixed16mul, zo_sys_fixed16mul, "ii", INT)                                                    \
    X(fixed16div, zo_sys_fixed16div, "ii", INT)                                                    \
    X(floattofixed32, zo_sys_floattofixed32, "f", INT)                                             \
    X(fixed32tofloat, zo_sys_fixed32tofloat, "i", FLOAT)                                           \
    X(inttofixed32, zo_sys_inttofixed32, "i", INT)                                                 \
    X(fixed32toint, zo_sys_fixed32toint, "i", INT)                                                 \
    X(fixed32add, zo_sys_fixed32add, "ii", INT)                                                    \
    X(fixed32sub, zo_sys_fixed32sub, "ii", INT)                                                    \
    X(fixed32mul, zo_sys_fixed32mul, "ii", INT)                                                    \
    X(fixed32div, zo_sys_fixed32div, "ii", INT)                                                    \
    X(getaddress, zo_sys_getaddress, "pi", VOID)                                                   \
    X(fabsolute, zo_sys_fabsolute, "f", FLOAT)                                                     \
    X(iabsolute, zo_sys_iabsolute, "i", INT)                                                       \
    X(getdebugmode, zo_sys_getdebugmode, "", INT)                                                  \
    X(setdebugmode, zo_sys_setdebugmode, "i", INT)                                                 \
    X(assert, zo_sys_assert, "tNL", INT)                                                           \
    X(setprogressbar, zo_sys_setprogressbar, "pip", INT)                                           \
    X(launchprogressbar, zo_sys_launchprogressbar, "t", INT)

// Passes a row on without its registration kind, which the table expansion uses instead. The
// argument string must follow the native's parameters one by one: setfloat32 has "oif" for base,
// offset and float value, and assert has "tNL" for message, file and line. getaddress has p where
// the accessors have the null-refusing o, and its native adds the offset without a null test.
#define GEN_ZO_SYS_DEFINE(name, fn, kinds, kind)                                                   \
    ZO_VUBWRAP_DEFINE(sys, scriptsource, name, fn, kinds)
// Generates the wrappers ahead of the table. The table macro below receives the tag, the name and
// the kind but no native function, so both expansions must keep the same tag, sys, for an entry to
// match its wrapper. In the kind column VOID goes with pointer answers, such as those of getvoid
// and getaddress, while natives that answer nothing, such as setint8 and assert, are registered as
// INT.
ZO_SYS_SCRIPT(GEN_ZO_SYS_DEFINE)

static const zo_tvubreg scripttable[] = {
#define GEN_ZO_SYS_ENTRY(name, fn, kinds, kind) ZO_VUBWRAP_ENTRY(sys, "zo_sys_", name, kind)
    ZO_SYS_SCRIPT(GEN_ZO_SYS_ENTRY)};

// Works on the one script object it is given, so another object needs its own call before it knows
// these names. The function is itself a row of the table, which lets a running script install the
// services on an object it holds; the letter o refuses a null one there.
void zo_sys_ginstall(zo_tvub *script)
{
    // The count is taken from the array, so added or removed rows need no number kept in step.
    // This holds only while scripttable is a true array in this scope; through a pointer the
    // division would give a wrong count.
    zo_vub_registertable(script, scripttable,
                         (int32_t)(sizeof(scripttable) / sizeof(scripttable[0])));
    // The field table is static in its own source and cannot be measured from here, so that source
    // registers it itself. Callers of this function get both sets of names with one call.
    zo_sys_fieldginstall(script); // the engine field's four names
}
