// Script registration of the linked list; every node and head argument is
// refused when null.
#include "engine/data/zo_list.h"
#include "engine/script/zo_vubwrap.h"

// Exposes the linked list to scripts through one list of rows, expanded first into wrappers and
// then into the table that zo_list_ginstall registers. The two insertions that may change the
// first node go through adapters that check the head; the other rows name the list functions
// directly.
static const char list_scriptsource[] = "zo_list";

// Scripts hand the first node itself by reference and get the new first node back;
// an empty list (null head) is refused.
static int32_t list_addscript(zo_tlist **head, zo_tlist *node)
{
    // The wrapper's check covers the reference, while this one covers the node it refers to. On
    // null the error is reported and the list stays as it was.
    if (!*head) {
        zo_vubtools_error(list_scriptsource, __LINE__);
        return 0;
    }
    // Writes the new first node through head: with A first, adding B leaves B in the script's
    // reference.
    zo_list_add(head, node);
    return 0;
}

static int32_t list_addlastscript(zo_tlist **head, zo_tlist *anchor, zo_tlist *node)
{
    // Here the reference changes only if anchor is the first node; otherwise it keeps its value.
    if (!*head) {
        zo_vubtools_error(list_scriptsource, __LINE__);
        return 0;
    }
    zo_list_addlast(head, anchor, node);
    return 0;
}

// "P" marks the node passed by reference, which the native function receives as zo_tlist **, and
// "o" a node that must not be null.
#define ZO_LIST_SCRIPT(X)                                                                          \
    X(ginstall, zo_list_ginstall, "o", INT)                                                        \
    X(init, zo_list_init, "o", INT)                                                                \
    X(setpointer, zo_list_setpointer, "op", INT)                                                   \
    X(getpointer, zo_list_getpointer, "o", VOID)                                                   \
    X(add, list_addscript, "Po", INT)                                                              \
    X(addlast, list_addlastscript, "Poo", INT)                                                     \
    X(addnext, zo_list_addnext, "oo", INT)                                                         \
    X(delete, zo_list_delete, "oo", INT)                                                           \
    X(getlast, zo_list_getlast, "o", VOID)                                                         \
    X(getnext, zo_list_getnext, "o", VOID)

#define GEN_ZO_LIST_DEFINE(name, fn, kinds, kind)                                                  \
    ZO_VUBWRAP_DEFINE(list, list_scriptsource, name, fn, kinds)
ZO_LIST_SCRIPT(GEN_ZO_LIST_DEFINE)
static const zo_tvubreg list_scripttable[] = {
#define GEN_ZO_LIST_ENTRY(name, fn, kinds, kind) ZO_VUBWRAP_ENTRY(list, "zo_list_", name, kind)
    ZO_LIST_SCRIPT(GEN_ZO_LIST_ENTRY)};
void zo_list_ginstall(zo_tvub *script)
{
    // The count follows the number of rows in the table.
    zo_vub_registertable(script, list_scripttable,
                         (int32_t)(sizeof(list_scripttable) / sizeof(list_scripttable[0])));
}
