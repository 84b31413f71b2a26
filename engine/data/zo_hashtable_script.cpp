// Script registration of the hash table; a null table is refused.
#include "engine/data/zo_hashtable.h"
#include "engine/script/zo_vubcallback.h"
#include "engine/script/zo_vubwrap.h"

// Exposes the hash table operations to scripts from one list of rows. The list is expanded twice,
// first into a wrapper for each row and then into the registration table that
// zo_hashtable_ginstall hands to the script system. Only setting the parent needs an adapter of
// its own, because its callback comes from a script.
static const char hashtable_scriptsource[] = "zo_hashtable";

// The callback arrives as a plain pointer and passes through zo_vub_checkcallback, under the
// public function's name, before it is stored as a function the table will call when freed.
static int32_t hashtable_setparentscript(zo_thashtable *table, void *wrapper, void *callback)
{
    zo_hashtable_setparentclass(
        table, wrapper,
        (zo_hashtablecallback)zo_vub_checkcallback("zo_hashtable_setparentclass", callback));
    return 0;
}

// Each kinds string has one letter per native argument, in order: "oip" for insertcell stands for
// the table, the integer key and the pointer. Rows marked VOID return pointers; INT rows return an
// integer or nothing.
#define ZO_HASHTABLE_SCRIPT(X)                                                                     \
    X(ginstall, zo_hashtable_ginstall, "o", INT)                                                   \
    X(getparentclass, zo_hashtable_getparentclass, "o", VOID)                                      \
    X(setparentclass, hashtable_setparentscript, "opp", INT)                                       \
    X(new8, zo_hashtable_new8, "", VOID)                                                           \
    X(new16, zo_hashtable_new16, "", VOID)                                                         \
    X(free, zo_hashtable_free, "o", INT)                                                           \
    X(getnbcell, zo_hashtable_getnbcell, "oi", INT)                                                \
    X(insertcell, zo_hashtable_insertcell, "oip", INT)                                             \
    X(deletecell, zo_hashtable_deletecell, "oii", INT)                                             \
    X(deleteallcell, zo_hashtable_deleteallcell, "o", INT)                                         \
    X(getpointer, zo_hashtable_getpointer, "oii", VOID)                                            \
    X(setpointer, zo_hashtable_setpointer, "oiip", INT)                                            \
    X(inserthashtable, zo_hashtable_inserthashtable, "oii", VOID)                                  \
    X(deletehashtable, zo_hashtable_deletehashtable, "oii", INT)                                   \
    X(gethashtable, zo_hashtable_gethashtable, "oii", VOID)

// Both generators must accept all four columns of a row, even those they leave unused, since the
// same list feeds each.
#define GEN_ZO_HASHTABLE_DEFINE(name, fn, kinds, kind)                                             \
    ZO_VUBWRAP_DEFINE(hashtable, hashtable_scriptsource, name, fn, kinds)
ZO_HASHTABLE_SCRIPT(GEN_ZO_HASHTABLE_DEFINE)
static const zo_tvubreg hashtable_scripttable[] = {
#define GEN_ZO_HASHTABLE_ENTRY(name, fn, kinds, kind)                                              \
    ZO_VUBWRAP_ENTRY(hashtable, "zo_hashtable_", name, kind)
    ZO_HASHTABLE_SCRIPT(GEN_ZO_HASHTABLE_ENTRY)};
void zo_hashtable_ginstall(zo_tvub *script)
{
    // The count is taken from the array, so a new row needs no change here.
    zo_vub_registertable(
        script, hashtable_scripttable,
        (int32_t)(sizeof(hashtable_scripttable) / sizeof(hashtable_scripttable[0])));
}
