// Script registration of the general container: its operations under their names
// without "debug", tagged with the running script, and typed cell accessors.
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_sys.h"
#include "engine/script/zo_vubcallback.h"
#include "engine/script/zo_vubwrap.h"

// Publishes the container operations to scripts from one list, ZO_XARRAY_SCRIPT, which is expanded
// twice: first into a wrapper per row, then into the table that zo_xarray_ginstall registers. A
// call from a script reaches the wrapper, which passes its arguments on to the native named in the
// row. The typed accessors generated by the two macros and the two small adapters serve as natives
// where no container function fits directly. The string below is the source name handed to the
// wrappers and to the adapter that creates dynamic free lists.
static const char xarray_scriptsource[] = "zo_xarray";

// Adapter with a single argument, which is why its row has the kinds "i" while the rows naming a
// debug function end in "NL". The source name and line are filled in here instead of by the
// wrapper.
static zo_txarray *xarray_newdynamicfreelistscript(int32_t cellsize)
{
    // __LINE__ is the line of this call in the C++ source, so dynamic free lists created by
    // scripts share one tag: the name "zo_xarray" and this number.
    return zo_xarray_newdynamicfreelistdebug(cellsize, xarray_scriptsource, __LINE__);
}

// Typed access at a byte offset of cell index, through the system services'
// accessors (0 and no write when the cell is missing); setters answer 0.
#define ZO_XARRAY_GETTER(name, type, sysfn)                                                        \
    static type xarray_##name##script(zo_txarray *x, int32_t index, int32_t offset)                \
    {                                                                                              \
        return sysfn(zo_xarray_getcell(x, index, 0), offset);                                      \
    }
// The value comes last, after container, index and byte offset, and the kinds string of the row
// has to follow the same order. For setcellfloat32 that is "piif": p for the container, i for the
// index, i for the offset, f for the value. The cell is looked up again on each call, so no cell
// pointer is kept between two script calls.
#define ZO_XARRAY_SETTER(name, type, sysfn)                                                        \
    static int32_t xarray_##name##script(zo_txarray *x, int32_t index, int32_t offset, type value) \
    {                                                                                              \
        sysfn(zo_xarray_getcell(x, index, 0), offset, value);                                      \
        return 0;                                                                                  \
    }
// The second macro argument is the C type that crosses to the script, not the width named in the
// accessor. The int64 accessors pass int32_t, getcelluint64 passes uint32_t and the float64 ones
// pass float, so a script sees 32 bits of such a value. The unsigned getters have no setters of
// their own. A new accessor here is reachable only once it also has a row in the list below.
ZO_XARRAY_GETTER(getcellint8, int32_t, zo_sys_getint8)
ZO_XARRAY_SETTER(setcellint8, int32_t, zo_sys_setint8)
ZO_XARRAY_GETTER(getcelluint8, int32_t, zo_sys_getuint8)
ZO_XARRAY_GETTER(getcellint16, int32_t, zo_sys_getint16)
ZO_XARRAY_SETTER(setcellint16, int32_t, zo_sys_setint16)
ZO_XARRAY_GETTER(getcelluint16, int32_t, zo_sys_getuint16)
ZO_XARRAY_GETTER(getcellint32, int32_t, zo_sys_getint32)
ZO_XARRAY_SETTER(setcellint32, int32_t, zo_sys_setint32)
ZO_XARRAY_GETTER(getcelluint32, uint32_t, zo_sys_getuint32)
ZO_XARRAY_GETTER(getcellint64, int32_t, zo_sys_getint64)
ZO_XARRAY_SETTER(setcellint64, int32_t, zo_sys_setint64)
ZO_XARRAY_GETTER(getcelluint64, uint32_t, zo_sys_getuint64)
ZO_XARRAY_GETTER(getcellfloat32, float, zo_sys_getfloat32)
ZO_XARRAY_SETTER(setcellfloat32, float, zo_sys_setfloat32)
ZO_XARRAY_GETTER(getcellfloat64, float, zo_sys_getfloat64)
ZO_XARRAY_SETTER(setcellfloat64, float, zo_sys_setfloat64)
ZO_XARRAY_GETTER(getcellint, int32_t, zo_sys_getint)
ZO_XARRAY_SETTER(setcellint, int32_t, zo_sys_setint)
ZO_XARRAY_GETTER(getcellfloat, float, zo_sys_getfloat)
ZO_XARRAY_SETTER(setcellfloat, float, zo_sys_setfloat)
ZO_XARRAY_GETTER(getcelllong, int32_t, zo_sys_getlong)
ZO_XARRAY_SETTER(setcelllong, int32_t, zo_sys_setlong)
ZO_XARRAY_GETTER(getcellvoid, void *, zo_sys_getvoid)
ZO_XARRAY_SETTER(setcellvoid, void *, zo_sys_setvoid)

// The release callback is kept only when it names a registered function.
static zo_txarray *setparentscript(zo_txarray *x, void *wrapper, void *callback)
{
    // The name passed to the check is the one scripts use for this operation, the prefix
    // "zo_xarray_" plus the row name setparentclass, so renaming the row means changing this
    // string as well. Only the callback goes through the check; wrapper is handed on as it came.
    return zo_xarray_setparentclass(
        x, wrapper, (zo_xarraycallback)zo_vub_checkcallback("zo_xarray_setparentclass", callback));
}

// Rows: X(name, native, kinds, registration kind). 'o' arguments are reported when
// null; the other operations answer 0 or null silently for a null container.
#define ZO_XARRAY_SCRIPT(X)                                                                        \
    X(ginstall, zo_xarray_ginstall, "o", INT)                                                      \
    X(getparentclass, zo_xarray_getparentclass, "p", VOID)                                         \
    X(setparentclass, setparentscript, "ppp", VOID)                                                \
    X(newarray, zo_xarray_newarraydebug, "iNL", VOID)                                              \
    X(newfreelist, zo_xarray_newfreelistdebug, "iNL", VOID)                                        \
    X(newdynamicfreelist, xarray_newdynamicfreelistscript, "i", VOID)                              \
    X(getnbcell, zo_xarray_getnbcell, "p", INT)                                                    \
    X(getptrcell, zo_xarray_getptrcell, "p", VOID)                                                 \
    X(getsize, zo_xarray_getsize, "p", INT)                                                        \
    X(gettype, zo_xarray_gettype, "o", INT)                                                        \
    X(incref, zo_xarray_incref, "o", INT)                                                          \
    X(getref, zo_xarray_getref, "o", INT)                                                          \
    X(purge, zo_xarray_purgedebug, "oNL", INT)                                                     \
    X(deleteall, zo_xarray_deletealldebug, "oNL", INT)                                             \
    X(insertblock, zo_xarray_insertblockdebug, "piiNL", VOID)                                      \
    X(insertcell, zo_xarray_insertcelldebug, "piNL", VOID)                                         \
    X(insertcellfirst, zo_xarray_insertcellfirstdebug, "pNL", VOID)                                \
    X(insertcellend, zo_xarray_insertcellenddebug, "pNL", VOID)                                    \
    X(insertlastcurrentcell, zo_xarray_insertlastcurrentcelldebug, "opNL", VOID)                   \
    X(insertnextcurrentcell, zo_xarray_insertnextcurrentcelldebug, "opNL", VOID)                   \
    X(insertxarray, zo_xarray_insertxarraydebug, "pipNL", VOID)                                    \
    X(deleteblock, zo_xarray_deleteblockdebug, "piiNL", INT)                                       \
    X(deletecell, zo_xarray_deletecelldebug, "piNL", INT)                                          \
    X(deletecellfirst, zo_xarray_deletecellfirstdebug, "pNL", INT)                                 \
    X(deletecellend, zo_xarray_deletecellenddebug, "pNL", INT)                                     \
    X(deletecurrentcell, zo_xarray_deletecurrentcelldebug, "ooNL", INT)                            \
    X(copy, zo_xarray_copydebug, "pNL", VOID)                                                      \
    X(sort, zo_xarray_sort, "pppp", INT)                                                           \
    X(bubblesort, zo_xarray_bubblesort, "pppp", INT)                                               \
    X(free, zo_xarray_freedebug, "pNL", INT)                                                       \
    X(getcell, zo_xarray_getcell, "pii", VOID)                                                     \
    X(getcellfirst, zo_xarray_getcellfirst, "pi", VOID)                                            \
    X(getcellend, zo_xarray_getcellend, "pi", VOID)                                                \
    X(getcellindex, zo_xarray_getcellindex, "op", INT)                                             \
    X(getlastcell, zo_xarray_getlastcell, "oo", VOID)                                              \
    X(getnextcell, zo_xarray_getnextcell, "oo", VOID)                                              \
    X(currentcellincref, zo_xarray_currentcellincref, "oo", INT)                                   \
    X(currentcellgetref, zo_xarray_currentcellgetref, "oo", INT)                                   \
    X(getcellint8, xarray_getcellint8script, "pii", INT)                                           \
    X(setcellint8, xarray_setcellint8script, "piii", INT)                                          \
    X(getcelluint8, xarray_getcelluint8script, "pii", INT)                                         \
    X(getcellint16, xarray_getcellint16script, "pii", INT)                                         \
    X(setcellint16, xarray_setcellint16script, "piii", INT)                                        \
    X(getcelluint16, xarray_getcelluint16script, "pii", INT)                                       \
    X(getcellint32, xarray_getcellint32script, "pii", INT)                                         \
    X(setcellint32, xarray_setcellint32script, "piii", INT)                                        \
    X(getcelluint32, xarray_getcelluint32script, "pii", INT)                                       \
    X(getcellint64, xarray_getcellint64script, "pii", INT)                                         \
    X(setcellint64, xarray_setcellint64script, "piil", INT)                                        \
    X(getcelluint64, xarray_getcelluint64script, "pii", INT)                                       \
    X(getcellfloat32, xarray_getcellfloat32script, "pii", FLOAT)                                   \
    X(setcellfloat32, xarray_setcellfloat32script, "piif", INT)                                    \
    X(getcellfloat64, xarray_getcellfloat64script, "pii", FLOAT)                                   \
    X(setcellfloat64, xarray_setcellfloat64script, "piif", INT)                                    \
    X(getcellint, xarray_getcellintscript, "pii", INT)                                             \
    X(setcellint, xarray_setcellintscript, "piii", INT)                                            \
    X(getcellfloat, xarray_getcellfloatscript, "pii", FLOAT)                                       \
    X(setcellfloat, xarray_setcellfloatscript, "piif", INT)                                        \
    X(getcelllong, xarray_getcelllongscript, "oii", LONG)                                          \
    X(setcelllong, xarray_setcelllongscript, "oiil", INT)                                          \
    X(getcellvoid, xarray_getcellvoidscript, "pii", VOID)                                          \
    X(setcellvoid, xarray_setcellvoidscript, "piip", INT)

// First use of the rows: it takes the native and the kinds of its arguments and ignores the
// registration kind, which matters only to the table entry. A native's parameters and its kinds
// string therefore have to be changed together. Among the typed cell rows, getcelllong and
// setcelllong take the container as 'o', so a null one is reported there, while the others use
// 'p'.
#define GEN_ZO_XARRAY_DEFINE(name, fn, kinds, kind)                                                \
    ZO_VUBWRAP_DEFINE(xarray, xarray_scriptsource, name, fn, kinds)
// Has to stand before the table, whose entries are built from the prefix and row name alone and so
// depend on the wrappers defined here. Because both expansions read the same rows, a wrapper and
// its entry cannot get out of step.
ZO_XARRAY_SCRIPT(GEN_ZO_XARRAY_DEFINE)

static const zo_tvubreg xarray_scripttable[] = {
#define GEN_ZO_XARRAY_ENTRY(name, fn, kinds, kind)                                                 \
    ZO_VUBWRAP_ENTRY(xarray, "zo_xarray_", name, kind)
    ZO_XARRAY_SCRIPT(GEN_ZO_XARRAY_ENTRY)};
// The list gives 38 container operations and 24 typed cell accessors, 62 in all. Adding or
// removing a row stops the build here until this number is changed, and the count passed in
// zo_xarray_ginstall has to change with it.
static_assert(sizeof(xarray_scripttable) / sizeof(xarray_scripttable[0]) == 62,
              "62 script functions");

// Registers the table for the given script. It is itself the first row of the list, so a script
// can call it under the name zo_xarray_ginstall; the container argument is of kind 'o' there and
// is reported when null.
void zo_xarray_ginstall(zo_tvub *script)
{
    // The count is written out a second time instead of being computed. The assertion above ties
    // the table to 62, but nothing ties this argument to the table: too small a number would leave
    // the last rows unregistered, too large a one would run past the array.
    zo_vub_registertable(script, xarray_scripttable, 62);
}
