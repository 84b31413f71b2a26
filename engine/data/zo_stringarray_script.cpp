// Script registration of the string table; a null table is refused (reported),
// except by the chunk writer, which writes a null table in its own form.
#include "engine/data/zo_stringarray.h"
#include "engine/script/zo_vubwrap.h"

// Offers the string table's operations to scripts from one list of rows that is expanded twice:
// first into a wrapper for each row, then into that row's entry in the registration table. Since
// both expansions read the same list, adding or changing an operation is a matter of one row.
// zo_stringarray_ginstall hands the finished table to the script engine, and is itself one of the
// rows.
static const char stringarray_scriptsource[] = "zo_stringarray";

// Row: X(script name, native operation, argument kinds, result kind, answer after a refusal)
#define ZO_STRINGARRAY_SCRIPT(X)                                                                   \
    X(ginstall, zo_stringarray_ginstall, "o", INT, 0)                                              \
    X(new, zo_stringarray_new, "", VOID, 0)                                                        \
    X(free, zo_stringarray_free, "o", INT, 0)                                                      \
    X(insertstring, zo_stringarray_insertstring, "ot", INT, -1)                                    \
    X(replacestring, zo_stringarray_replacestring, "oit", INT, 0)                                  \
    X(deletestring, zo_stringarray_deletestring, "oi", INT, 0)                                     \
    X(getnbstring, zo_stringarray_getnbstring, "o", INT, 0)                                        \
    X(getstringindex, zo_stringarray_getstringindex, "ot", INT, -1)                                \
    X(getnextstringindex, zo_stringarray_getnextstringindex, "oi", INT, -1)                        \
    X(getstring, zo_stringarray_getstring, "oi", VOID, 0)                                          \
    X(getuservalue, zo_stringarray_getuservalue, "oi", INT, 0)                                     \
    X(setuservalue, zo_stringarray_setuservalue, "oii", INT, 0)                                    \
    X(getuserid, zo_stringarray_getuserid, "oi", INT, 0)                                           \
    X(setuserid, zo_stringarray_setuserid, "oii", INT, 0)                                          \
    X(savechunck, zo_stringarray_savechunck, "pi", INT, 0)                                         \
    X(loadchunck, zo_stringarray_loadchunck, "iii", VOID, 0)

// Takes all five columns, though kind goes unused here, because the row list passes the same five
// to whichever macro it is given. The entry macro further down uses kind and leaves out fn, kinds
// and fail.
#define GEN_ZO_STRINGARRAY_DEFINE(name, fn, kinds, kind, fail)                                     \
    ZO_VUBWRAP_DEFINE_FAIL(stringarray, stringarray_scriptsource, name, fn, kinds, fail)
// Has to come before the table below, so that the wrappers exist when its entries are built.
ZO_STRINGARRAY_SCRIPT(GEN_ZO_STRINGARRAY_DEFINE)
#undef GEN_ZO_STRINGARRAY_DEFINE

static const zo_tvubreg stringarray_scripttable[] = {
#define GEN_ZO_STRINGARRAY_ENTRY(name, fn, kinds, kind, fail)                                      \
    ZO_VUBWRAP_ENTRY(stringarray, "zo_stringarray_", name, kind)
    ZO_STRINGARRAY_SCRIPT(GEN_ZO_STRINGARRAY_ENTRY)
#undef GEN_ZO_STRINGARRAY_ENTRY
};

void zo_stringarray_ginstall(zo_tvub *script)
{
    // The count is taken from the array itself, so a new row is registered without a second edit;
    // the present list gives 16.
    zo_vub_registertable(
        script, stringarray_scripttable,
        (int32_t)(sizeof(stringarray_scripttable) / sizeof(stringarray_scripttable[0])));
}
