// Script registration of the tree node; a null node is refused.
#include "engine/data/zo_treenode.h"
#include "engine/script/zo_vubcallback.h"
#include "engine/script/zo_vubwrap.h"

// A single list of rows is expanded twice, into wrapper functions that call the tree functions and
// into the table that zo_treenode_ginstall registers. The rows mostly name the native functions
// directly; setparentclass goes through a small adapter because its callback arrives from the
// script as a plain pointer. This string is passed to each wrapper definition as the source name.
static const char treenode_scriptsource[] = "zo_treenode";

// Adapter for the one function that takes a callback. The wrapper and callback have kind "p",
// which lets null through, while the node has kind "o" and must not be null.
static int32_t treenode_setparentscript(zo_ttreenode *node, void *wrapper, void *callback)
{
    // The pointer goes through zo_vub_checkcallback under the script-visible name before it is
    // cast and stored. zo_treenode_free later calls it with the wrapper when a root is freed, and
    // only if both are non-null, so it has to stay callable until then.
    zo_treenode_setparentclass(
        node, wrapper,
        (zo_treenodecallback)zo_vub_checkcallback("zo_treenode_setparentclass", callback));
    // The native function returns nothing, so a fixed 0 serves as the answer of this INT row.
    return 0;
}

// Rows: X(name, native, argument kinds, registration kind). The VOID rows are those answering a
// pointer; functions returning an integer or nothing are INT. There is no column for the answer
// after a refused null, unlike lists built on ZO_VUBWRAP_DEFINE_FAIL.
#define ZO_TREENODE_SCRIPT(X)                                                                      \
    X(ginstall, zo_treenode_ginstall, "o", INT)                                                    \
    X(getparentclass, zo_treenode_getparentclass, "o", VOID)                                       \
    X(setparentclass, treenode_setparentscript, "opp", INT)                                        \
    X(new, zo_treenode_new, "", VOID)                                                              \
    X(free, zo_treenode_free, "o", INT)                                                            \
    X(gettype, zo_treenode_gettype, "o", INT)                                                      \
    X(settype, zo_treenode_settype, "oi", INT)                                                     \
    X(getpointer, zo_treenode_getpointer, "o", VOID)                                               \
    X(setpointer, zo_treenode_setpointer, "op", INT)                                               \
    X(insertnode, zo_treenode_insertnode, "o", VOID)                                               \
    X(deletenode, zo_treenode_deletenode, "oi", INT)                                               \
    X(getnbnode, zo_treenode_getnbnode, "o", INT)                                                  \
    X(getindexednode, zo_treenode_getindexednode, "oi", VOID)                                      \
    X(getnodeindex, zo_treenode_getnodeindex, "o", INT)                                            \
    X(getroot, zo_treenode_getroot, "o", VOID)                                                     \
    X(getparent, zo_treenode_getparent, "o", VOID)                                                 \
    X(getnbchild, zo_treenode_getnbchild, "o", INT)                                                \
    X(getchild, zo_treenode_getchild, "oi", VOID)                                                  \
    X(isparent, zo_treenode_isparent, "oo", INT)                                                   \
    X(link, zo_treenode_link, "oo", INT)                                                           \
    X(unlink, zo_treenode_unlink, "o", INT)

// The registration kind is accepted but not used here; it matters only to the table entry.
#define GEN_ZO_TREENODE_DEFINE(name, fn, kinds, kind)                                              \
    ZO_VUBWRAP_DEFINE(treenode, treenode_scriptsource, name, fn, kinds)
// Must come before the table, whose entries refer to these wrappers by row name.
ZO_TREENODE_SCRIPT(GEN_ZO_TREENODE_DEFINE)

static const zo_tvubreg treenode_scripttable[] = {
#define GEN_ZO_TREENODE_ENTRY(name, fn, kinds, kind)                                               \
    ZO_VUBWRAP_ENTRY(treenode, "zo_treenode_", name, kind)
    ZO_TREENODE_SCRIPT(GEN_ZO_TREENODE_ENTRY)};

// Also listed as the first row, so a script can call it; its wrapper above relies on the
// declaration in the header.
void zo_treenode_ginstall(zo_tvub *script)
{
    // Dividing the array size by the size of one entry keeps the count, 21 at present, in step
    // with the list.
    zo_vub_registertable(script, treenode_scripttable,
                         (int32_t)(sizeof(treenode_scripttable) / sizeof(treenode_scripttable[0])));
}
