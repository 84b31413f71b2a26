// Script registrations of the linked list, the hash table and the tree node; every
// object argument is refused when null.
#include "engine/data/zo_hashtable.h"
#include "engine/data/zo_list.h"
#include "engine/data/zo_treenode.h"
#include "engine/script/zo_vubwrap.h"

void zo_list_ginstall(zo_tvub *script);
void zo_hashtable_ginstall(zo_tvub *script);
void zo_treenode_ginstall(zo_tvub *script);

static const char zo_list_scriptsource[] = "zo_list";
static const char zo_hashtable_scriptsource[] = "zo_hashtable";
static const char zo_treenode_scriptsource[] = "zo_treenode";

// Scripts hand the first node itself by reference and get the new first node back;
// an empty list (null head) is refused.
static int32_t zo_list_addscript(zo_tlist **head, zo_tlist *node)
{
  if (!*head) {
    zo_vubtools_error(zo_list_scriptsource, __LINE__);
    return 0;
  }
  zo_list_add(head, node);
  return 0;
}

static int32_t zo_list_addlastscript(zo_tlist **head, zo_tlist *anchor, zo_tlist *node)
{
  if (!*head) {
    zo_vubtools_error(zo_list_scriptsource, __LINE__);
    return 0;
  }
  zo_list_addlast(head, anchor, node);
  return 0;
}

static int32_t zo_hashtable_setparentscript(zo_thashtable *table, void *wrapper, void *callback)
{
  zo_hashtable_setparentclass(table, wrapper, (zo_hashtablecallback)callback);
  return 0;
}

static int32_t zo_treenode_setparentscript(zo_ttreenode *node, void *wrapper, void *callback)
{
  zo_treenode_setparentclass(node, wrapper, (zo_treenodecallback)callback);
  return 0;
}

#define ZO_LIST_SCRIPT(X)                                                                            \
  X(ginstall, zo_list_ginstall, "o", INT)                                                            \
  X(init, zo_list_init, "o", INT)                                                                    \
  X(setpointer, zo_list_setpointer, "op", INT)                                                       \
  X(getpointer, zo_list_getpointer, "o", VOID)                                                       \
  X(add, zo_list_addscript, "Po", INT)                                                               \
  X(addlast, zo_list_addlastscript, "Poo", INT)                                                      \
  X(addnext, zo_list_addnext, "oo", INT)                                                             \
  X(delete, zo_list_delete, "oo", INT)                                                               \
  X(getlast, zo_list_getlast, "o", VOID)                                                             \
  X(getnext, zo_list_getnext, "o", VOID)

#define ZO_HASHTABLE_SCRIPT(X)                                                                       \
  X(ginstall, zo_hashtable_ginstall, "o", INT)                                                       \
  X(getparentclass, zo_hashtable_getparentclass, "o", VOID)                                          \
  X(setparentclass, zo_hashtable_setparentscript, "opp", INT)                                        \
  X(new8, zo_hashtable_new8, "", VOID)                                                               \
  X(new16, zo_hashtable_new16, "", VOID)                                                             \
  X(free, zo_hashtable_free, "o", INT)                                                               \
  X(getnbcell, zo_hashtable_getnbcell, "oi", INT)                                                    \
  X(insertcell, zo_hashtable_insertcell, "oip", INT)                                                 \
  X(deletecell, zo_hashtable_deletecell, "oii", INT)                                                 \
  X(deleteallcell, zo_hashtable_deleteallcell, "o", INT)                                             \
  X(getpointer, zo_hashtable_getpointer, "oii", VOID)                                                \
  X(setpointer, zo_hashtable_setpointer, "oiip", INT)                                                \
  X(inserthashtable, zo_hashtable_inserthashtable, "oii", VOID)                                      \
  X(deletehashtable, zo_hashtable_deletehashtable, "oii", INT)                                       \
  X(gethashtable, zo_hashtable_gethashtable, "oii", VOID)

#define ZO_TREENODE_SCRIPT(X)                                                                        \
  X(ginstall, zo_treenode_ginstall, "o", INT)                                                        \
  X(getparentclass, zo_treenode_getparentclass, "o", VOID)                                           \
  X(setparentclass, zo_treenode_setparentscript, "opp", INT)                                         \
  X(new, zo_treenode_new, "", VOID)                                                                  \
  X(free, zo_treenode_free, "o", INT)                                                                \
  X(gettype, zo_treenode_gettype, "o", INT)                                                          \
  X(settype, zo_treenode_settype, "oi", INT)                                                         \
  X(getpointer, zo_treenode_getpointer, "o", VOID)                                                   \
  X(setpointer, zo_treenode_setpointer, "op", INT)                                                   \
  X(insertnode, zo_treenode_insertnode, "o", VOID)                                                   \
  X(deletenode, zo_treenode_deletenode, "oi", INT)                                                   \
  X(getnbnode, zo_treenode_getnbnode, "o", INT)                                                      \
  X(getindexednode, zo_treenode_getindexednode, "oi", VOID)                                          \
  X(getnodeindex, zo_treenode_getnodeindex, "o", INT)                                                \
  X(getroot, zo_treenode_getroot, "o", VOID)                                                         \
  X(getparent, zo_treenode_getparent, "o", VOID)                                                     \
  X(getnbchild, zo_treenode_getnbchild, "o", INT)                                                    \
  X(getchild, zo_treenode_getchild, "oi", VOID)                                                      \
  X(isparent, zo_treenode_isparent, "oo", INT)                                                       \
  X(link, zo_treenode_link, "oo", INT)                                                               \
  X(unlink, zo_treenode_unlink, "o", INT)

#define GEN_ZO_LIST_DEFINE(name, fn, kinds, kind) ZO_VUBWRAP_DEFINE(list, zo_list_scriptsource, name, fn, kinds)
ZO_LIST_SCRIPT(GEN_ZO_LIST_DEFINE)
#define GEN_ZO_HASHTABLE_DEFINE(name, fn, kinds, kind)                                               \
  ZO_VUBWRAP_DEFINE(hashtable, zo_hashtable_scriptsource, name, fn, kinds)
ZO_HASHTABLE_SCRIPT(GEN_ZO_HASHTABLE_DEFINE)
#define GEN_ZO_TREENODE_DEFINE(name, fn, kinds, kind)                                                \
  ZO_VUBWRAP_DEFINE(treenode, zo_treenode_scriptsource, name, fn, kinds)
ZO_TREENODE_SCRIPT(GEN_ZO_TREENODE_DEFINE)

static const zo_tvubreg zo_list_scripttable[] = {
#define GEN_ZO_LIST_ENTRY(name, fn, kinds, kind) ZO_VUBWRAP_ENTRY(list, "zo_list_", name, kind)
    ZO_LIST_SCRIPT(GEN_ZO_LIST_ENTRY)};
static const zo_tvubreg zo_hashtable_scripttable[] = {
#define GEN_ZO_HASHTABLE_ENTRY(name, fn, kinds, kind) ZO_VUBWRAP_ENTRY(hashtable, "zo_hashtable_", name, kind)
    ZO_HASHTABLE_SCRIPT(GEN_ZO_HASHTABLE_ENTRY)};
static const zo_tvubreg zo_treenode_scripttable[] = {
#define GEN_ZO_TREENODE_ENTRY(name, fn, kinds, kind) ZO_VUBWRAP_ENTRY(treenode, "zo_treenode_", name, kind)
    ZO_TREENODE_SCRIPT(GEN_ZO_TREENODE_ENTRY)};

#define ZO_LIST_COUNT(t) (int32_t)(sizeof(t) / sizeof(t[0]))

void zo_list_ginstall(zo_tvub *script) { zo_vub_registertable(script, zo_list_scripttable, ZO_LIST_COUNT(zo_list_scripttable)); }

void zo_hashtable_ginstall(zo_tvub *script)
{
  zo_vub_registertable(script, zo_hashtable_scripttable, ZO_LIST_COUNT(zo_hashtable_scripttable));
}

void zo_treenode_ginstall(zo_tvub *script)
{
  zo_vub_registertable(script, zo_treenode_scripttable, ZO_LIST_COUNT(zo_treenode_scripttable));
}
