// Script bindings of graphs: 100 names in registration order, each a thin wrapper that
// checks its object arguments and calls the module's operation or reads or writes a
// field of a graph element.
#include <iterator>

#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_xarray.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/script/zo_vubcallback.h"
#include "engine/script/zo_vubwrap.h"
#include "tools/desktop/zo_grapheditor.h"

// Each wrapper that ZO_GRAPHEDITOR_DEFINE makes from the list below is given this source string,
// so a new row in the list picks it up without further code.
static const char graph_scriptsource[] = "zo_grapheditor";

// Short names for the module's types. They also serve as arguments of the accessor macros:
// GRAPH_BITMAPGET(node, node) makes nodegetbitmap, which takes a node pointer.
typedef zo_tgrapheditor graph;
typedef zo_tgrapheditorref ref;
typedef zo_tgrapheditornode node;
typedef zo_tgrapheditorlink link;
typedef zo_tgrapheditorevent event;

// ---------------------------------------------------------------------------
// Script forms whose arguments or answers differ from the operations'

// The release callback is kept only when it names a registered function.
static void setparentclassscript(graph *g, void *object, void *callback)
{
    // What gets passed on is the answer of zo_vub_checkcallback, not the pointer the script gave.
    // The list row has kinds "opp", so object and callback arrive here as given, null included.
    zo_grapheditor_setparentclass(
        g, object,
        (zo_tgrapheditorcallback)zo_vub_checkcallback("zo_grapheditor_setparentclass", callback));
}

// The answer is the constant 0 and tells nothing about the save. The row marks the graph "p", so a
// null one passes the wrapper and reaches zo_grapheditor_save.
static int32_t savescript(graph *g, const char *name)
{
    zo_grapheditor_save(g, name);
    return 0;
}

// Folds the masked bit to exactly 1 or 0, whatever position the flag has in the word.
static int32_t istinynode(graph *g)
{
    return (g->flags & ZO_GRAPHEDITOR_TINYNODE) ? 1 : 0;
}

// Takes any nonzero value as on, so 5 sets the flag just as 1 does. Both branches change this one
// bit and keep the other flags.
static void settinynode(graph *g, int32_t value)
{
    if (value)
        g->flags |= ZO_GRAPHEDITOR_TINYNODE;
    else
        g->flags &= ~(uint32_t)ZO_GRAPHEDITOR_TINYNODE;
}

static void getcolor(const int32_t *c, int32_t *a, int32_t *r, int32_t *g, int32_t *b)
{
    *a = c[0];
    *r = c[1];
    *g = c[2];
    *b = c[3];
}

// Stores the values as given, with no clamping: (255, 10, 20, 30) puts 255 in c[0] and 30 in c[3].
// The order has to match getcolor.
static void setcolor(int32_t *c, int32_t a, int32_t r, int32_t g, int32_t b)
{
    c[0] = a;
    c[1] = r;
    c[2] = g;
    c[3] = b;
}

// A picture index kept only inside -1..count-1.
static void setbitmapchecked(graph *g, int32_t *slot, int32_t index)
{
    // An index outside the range leaves the slot as it was. With 3 pictures, -1 to 2 are stored
    // while 3 and -2 are dropped; with no picture, only -1 gets through.
    if (index >= -1 && index < g->nbbitmap)
        *slot = index;
}

// Colour, picture, name, type and field accessors of each element kind.
#define GRAPH_COLORACCESS(prefix, type)                                                            \
    static void prefix##getcolor(type *e, int32_t *a, int32_t *r, int32_t *g, int32_t *b)          \
    {                                                                                              \
        getcolor(e->color, a, r, g, b);                                                            \
    }                                                                                              \
    static void prefix##setcolor(type *e, int32_t a, int32_t r, int32_t g, int32_t b)              \
    {                                                                                              \
        setcolor(e->color, a, r, g, b);                                                            \
    }
// The getter returns the element's own text, not a copy, so a later set shows through the same
// pointer. The member is pasted into the function names: member type under prefix ref gives
// refgettype and refsettype.
#define GRAPH_TEXTACCESS(prefix, type, member)                                                     \
    static char *prefix##get##member(type *e)                                                      \
    {                                                                                              \
        return e->member;                                                                          \
    }                                                                                              \
    static void prefix##set##member(type *e, const char *text)                                     \
    {                                                                                              \
        zo_str_copy(e->member, text);                                                              \
    }
// The setter swaps the pointer and nothing more: it neither copies the new field nor frees the one
// held before. Null leaves the element without a field, and the script rows let it through by
// marking the argument "p".
#define GRAPH_FIELDACCESS(prefix, type)                                                            \
    static zo_tfield *prefix##getfield(type *e)                                                    \
    {                                                                                              \
        return e->field;                                                                           \
    }                                                                                              \
    static void prefix##setfield(type *e, zo_tfield *field)                                        \
    {                                                                                              \
        e->field = field;                                                                          \
    }
// Makes the getter alone. A setter has to know how many pictures the graph has, so it takes the
// graph as well and is written by hand below.
#define GRAPH_BITMAPGET(prefix, type)                                                              \
    static int32_t prefix##getbitmap(type *e)                                                      \
    {                                                                                              \
        return e->bitmap;                                                                          \
    }

// The sets differ by kind. References get a type but no name, links get no picture, and events get
// no colour pair because their setter goes through a module operation instead of setcolor.
GRAPH_COLORACCESS(background, graph)
GRAPH_BITMAPGET(background, graph)
GRAPH_COLORACCESS(ref, ref)
GRAPH_TEXTACCESS(ref, ref, type)
GRAPH_BITMAPGET(ref, ref)
GRAPH_FIELDACCESS(ref, ref)
GRAPH_COLORACCESS(node, node)
GRAPH_TEXTACCESS(node, node, name)
GRAPH_TEXTACCESS(node, node, type)
GRAPH_BITMAPGET(node, node)
GRAPH_FIELDACCESS(node, node)
GRAPH_COLORACCESS(link, link)
GRAPH_TEXTACCESS(link, link, name)
GRAPH_TEXTACCESS(link, link, type)
GRAPH_FIELDACCESS(link, link)
GRAPH_TEXTACCESS(event, event, name)
GRAPH_BITMAPGET(event, event)
GRAPH_FIELDACCESS(event, event)

static void setbackgroundbitmap(graph *g, int32_t index)
{
    setbitmapchecked(g, &g->bitmap, index);
}

static void refsetbitmap(graph *g, ref *r, int32_t index)
{
    // The count tested is that of g, so g has to be the graph that owns r: the stored index counts
    // into its pictures.
    setbitmapchecked(g, &r->bitmap, index);
}

static void nodesetbitmap(graph *g, node *n, int32_t index)
{
    setbitmapchecked(g, &n->bitmap, index);
}

// Events clamp the index into -1..count-1 instead.
static void eventsetbitmap(graph *g, event *e, int32_t index)
{
    // With 3 pictures, 7 becomes 2 and -5 becomes -1. With none, an index of 0 or more gives 0 - 1
    // = -1, so the clamp still ends in no picture.
    e->bitmap = index < -1 ? -1 : (index >= g->nbbitmap ? g->nbbitmap - 1 : index);
}

static void eventsetcolorscript(event *e, int32_t a, int32_t r, int32_t g, int32_t b)
{
    // Hands the colour to the module's operation, where the other kinds write their array
    // directly.
    zo_grapheditor_eventsetcolor(e, a, r, g, b);
}

static void eventgetcolor(event *e, int32_t *a, int32_t *r, int32_t *g, int32_t *b)
{
    getcolor(e->color, a, r, g, b);
}

static void nodegetpos(node *n, int32_t *x, int32_t *y)
{
    *x = n->x;
    *y = n->y;
}

static void nodesetpos(node *n, int32_t x, int32_t y)
{
    n->x = x;
    n->y = y;
}

static void eventgetpos(event *e, int32_t *x, int32_t *y)
{
    *x = e->x;
    *y = e->y;
}

static void eventsetpos(event *e, int32_t x, int32_t y)
{
    e->x = x;
    e->y = y;
}

static void eventgetsize(event *e, int32_t *width, int32_t *height)
{
    *width = e->width;
    *height = e->height;
}

// Stored as given, negative sizes included; the event window hands its size inputs a lower limit
// of 0.
static void eventsetsize(event *e, int32_t width, int32_t height)
{
    e->width = width;
    e->height = height;
}

static int32_t linkgettargetnode(link *l)
{
    return l->target;
}

// Stored as given: every user of a target skips one outside the node array.
static void linksettargetnode(link *l, int32_t target)
{
    l->target = target;
}

// Lists by name (ignoring case) and by element address (0 when not in the list).
static ref *getnamedref(graph *g, const char *type)
{
    // References are searched by type, the text the selector lists them by. The first match in
    // array order wins, so the later of two equal types has to be reached by index.
    for (int32_t i = 0; i < g->nbref; i++)
        if (zo_str_cmpcase(g->ref[i].type, type) == 0)
            return &g->ref[i];
    return nullptr;
}

static int32_t getrefindex(graph *g, ref *r)
{
    // The search goes by address, so r must point at an element inside g->ref; a copy with the
    // same content does not count as that element.
    return zo_array_getcellindex(g->nbref, g->ref, (int32_t)sizeof(ref), r);
}

static node *getnamednode(graph *g, const char *name)
{
    // The answer points into g->node itself and is good only while that array stays where it is.
    // Of two names differing in case alone, the lower index is found.
    for (int32_t i = 0; i < g->nbnode; i++)
        if (zo_str_cmpcase(g->node[i].name, name) == 0)
            return &g->node[i];
    return nullptr;
}

static int32_t nodegetnblink(node *n)
{
    return n->nblink;
}

static link *nodegetindexedlink(node *n, int32_t index)
{
    // Both ends are checked before the address is taken: with 2 links, 0 and 1 give a link, while
    // -1 and 2 give null.
    return index >= 0 && index < n->nblink ? &n->link[index] : nullptr;
}

static link *nodegetnamedlink(node *n, const char *name)
{
    // Looks through this node's links alone, so equal link names on different nodes do not disturb
    // each other.
    for (int32_t i = 0; i < n->nblink; i++)
        if (zo_str_cmpcase(n->link[i].name, name) == 0)
            return &n->link[i];
    return nullptr;
}

static int32_t nodegetlinkindex(node *n, link *l)
{
    return zo_array_getcellindex(n->nblink, n->link, (int32_t)sizeof(link), l);
}

static zo_tbitmap *getnamedbitmap(graph *g, const char *name)
{
    // The list holds pointers to pictures, so the answer is the picture itself and not the address
    // of a list slot.
    for (int32_t i = 0; i < g->nbbitmap; i++)
        if (zo_str_cmpcase(zo_bitmap_getname(g->bitmaps[i]), name) == 0)
            return g->bitmaps[i];
    return nullptr;
}

static int32_t getbitmapindex(graph *g, zo_tbitmap *picture)
{
    // Compares the stored pointers rather than cell addresses, because the caller holds a picture
    // and not a slot. A picture listed twice gives its first index.
    for (int32_t i = 0; i < g->nbbitmap; i++)
        if (g->bitmaps[i] == picture)
            return i;
    return 0;
}

static event *getnamedevent(graph *g, const char *name)
{
    // Events are kept in a zo_xarray, not a plain array, so the count and the elements come from
    // the module's operations.
    for (int32_t i = 0; i < zo_grapheditor_getnbevent(g); i++) {
        event *e = zo_grapheditor_getindexedevent(g, i);
        if (zo_str_cmpcase(e->name, name) == 0)
            return e;
    }
    return nullptr;
}

static int32_t geteventindex(graph *g, event *e)
{
    // The row is "op", so a null event is passed on to zo_xarray_getcellindex; the rows of the
    // other index lookups are "oo".
    return zo_xarray_getcellindex(g->event, e);
}

// ---------------------------------------------------------------------------
// Registration

// The graph names in registration order: B(name after "zo_grapheditor_", native,
// argument kinds, result kind) for a built operation, N(name, result kind) for one not
// built yet (no function, not registered). "o" arguments are the objects checked for
// null; "p" ones pass unchecked (the "no report" rows).
// clang-format off
#define ZO_GRAPHEDITOR_SCRIPT(B, N) \
    B(ginstall, zo_grapheditor_ginstall, "o", INT) \
    B(getparentclass, zo_grapheditor_getparentclass, "o", VOID) \
    B(setparentclass, setparentclassscript, "opp", INT) \
    B(new, zo_grapheditor_new, "", VOID) \
    B(load, zo_grapheditor_load, "t", VOID) \
    B(loadchunck, zo_grapheditor_loadchunck, "iii", VOID) \
    B(save, savescript, "pt", INT) \
    B(savechunck, zo_grapheditor_savechunck, "oi", INT) \
    B(free, zo_grapheditor_free, "o", INT) \
    B(copy, zo_grapheditor_copy, "o", VOID) \
    B(getname, zo_grapheditor_getname, "o", VOID) \
    B(setname, zo_grapheditor_setname, "ot", INT) \
    B(istinynode, istinynode, "o", INT) \
    B(settinynode, settinynode, "oi", INT) \
    B(launch, zo_grapheditor_launch, "p", VOID) \
    B(editorload, zo_grapheditor_editorload, "", VOID) \
    B(editorsave, zo_grapheditor_editorsave, "o", INT) \
    B(editorsaveas, zo_grapheditor_editorsaveas, "o", INT) \
    B(getbackgroundcolor, backgroundgetcolor, "oIIII", INT) \
    B(setbackgroundcolor, backgroundsetcolor, "oiiii", INT) \
    B(getbackgroundbitmap, backgroundgetbitmap, "o", INT) \
    B(setbackgroundbitmap, setbackgroundbitmap, "oi", INT) \
    B(insertref, zo_grapheditor_insertref, "o", INT) \
    B(deleteref, zo_grapheditor_deleteref, "oi", INT) \
    B(freeref, zo_grapheditor_freeref, "o", INT) \
    B(getnbref, zo_grapheditor_getnbref, "o", INT) \
    B(getindexedref, zo_grapheditor_getindexedref, "oi", VOID) \
    B(getnamedref, getnamedref, "ot", VOID) \
    B(getrefindex, getrefindex, "oo", INT) \
    B(refgettype, refgettype, "o", VOID) \
    B(refsettype, refsettype, "ot", INT) \
    B(refgetcolor, refgetcolor, "oIIII", INT) \
    B(refsetcolor, refsetcolor, "oiiii", INT) \
    B(refgetbitmap, refgetbitmap, "o", INT) \
    B(refsetbitmap, refsetbitmap, "ooi", INT) \
    B(refgetfield, refgetfield, "o", VOID) \
    B(refsetfield, refsetfield, "op", INT) \
    B(insertnode, zo_grapheditor_insertnode, "o", INT) \
    B(deletenode, zo_grapheditor_deletenode, "oi", INT) \
    B(freenode, zo_grapheditor_freenode, "o", INT) \
    B(getnbnode, zo_grapheditor_getnbnode, "o", INT) \
    B(getindexednode, zo_grapheditor_getindexednode, "oi", VOID) \
    B(getnamednode, getnamednode, "ot", VOID) \
    B(getnodeindex, zo_grapheditor_getnodeindex, "oo", INT) \
    B(nodegetname, nodegetname, "o", VOID) \
    B(nodesetname, nodesetname, "ot", INT) \
    B(nodegettype, nodegettype, "o", VOID) \
    B(nodesettype, nodesettype, "ot", INT) \
    B(nodegetpos, nodegetpos, "oII", INT) \
    B(nodesetpos, nodesetpos, "oii", INT) \
    B(nodegetcolor, nodegetcolor, "oIIII", INT) \
    B(nodesetcolor, nodesetcolor, "oiiii", INT) \
    B(nodegetbitmap, nodegetbitmap, "o", INT) \
    B(nodesetbitmap, nodesetbitmap, "ooi", INT) \
    B(nodegetfield, nodegetfield, "o", VOID) \
    B(nodesetfield, nodesetfield, "op", INT) \
    B(nodeinsertlink, zo_grapheditor_nodeinsertlink, "ooi", INT) \
    B(nodedeletelink, zo_grapheditor_nodedeletelink, "oi", INT) \
    B(nodefreelink, zo_grapheditor_nodefreelink, "o", INT) \
    B(nodegetnblink, nodegetnblink, "o", INT) \
    B(nodegetindexedlink, nodegetindexedlink, "oi", VOID) \
    B(nodegetnamedlink, nodegetnamedlink, "ot", VOID) \
    B(nodegetlinkindex, nodegetlinkindex, "oo", INT) \
    B(nodeisparent, zo_grapheditor_nodeisparent, "ppp", INT) \
    B(linkgetname, linkgetname, "o", VOID) \
    B(linksetname, linksetname, "ot", INT) \
    B(linkgettype, linkgettype, "o", VOID) \
    B(linksettype, linksettype, "ot", INT) \
    B(linkgetcolor, linkgetcolor, "oIIII", INT) \
    B(linksetcolor, linksetcolor, "oiiii", INT) \
    B(linkgetfield, linkgetfield, "o", VOID) \
    B(linksetfield, linksetfield, "op", INT) \
    B(linkgettargetnode, linkgettargetnode, "o", INT) \
    B(linksettargetnode, linksettargetnode, "oi", INT) \
    B(insertbitmap, zo_grapheditor_insertbitmap, "oo", INT) \
    B(deletebitmap, zo_grapheditor_deletebitmap, "oi", INT) \
    B(freebitmap, zo_grapheditor_freebitmap, "o", INT) \
    B(getnbbitmap, zo_grapheditor_getnbbitmap, "o", INT) \
    B(getindexedbitmap, zo_grapheditor_getindexedbitmap, "oi", VOID) \
    B(getnamedbitmap, getnamedbitmap, "ot", VOID) \
    B(getbitmapindex, getbitmapindex, "oo", INT) \
    B(insertevent, zo_grapheditor_insertevent, "o", INT) \
    B(deleteevent, zo_grapheditor_deleteevent, "oi", INT) \
    B(freeevent, zo_grapheditor_freeevent, "o", INT) \
    B(getnbevent, zo_grapheditor_getnbevent, "o", INT) \
    B(getindexedevent, zo_grapheditor_getindexedevent, "oi", VOID) \
    B(getnamedevent, getnamedevent, "ot", VOID) \
    B(geteventindex, geteventindex, "op", INT) \
    B(eventgetname, eventgetname, "o", VOID) \
    B(eventsetname, eventsetname, "ot", INT) \
    B(eventgetpos, eventgetpos, "oII", INT) \
    B(eventsetpos, eventsetpos, "oii", INT) \
    B(eventgetsize, eventgetsize, "oII", INT) \
    B(eventsetsize, eventsetsize, "oii", INT) \
    B(eventgetcolor, eventgetcolor, "oIIII", INT) \
    B(eventsetcolor, eventsetcolorscript, "oiiii", INT) \
    B(eventgetbitmap, eventgetbitmap, "o", INT) \
    B(eventsetbitmap, eventsetbitmap, "ooi", INT) \
    B(eventgetfield, eventgetfield, "o", VOID) \
    B(eventsetfield, eventsetfield, "op", INT)
// clang-format on

#define ZO_GRAPHEDITOR_DEFINE(name, fn, kinds, kind)                                               \
    ZO_VUBWRAP_DEFINE(grapheditor, graph_scriptsource, name, fn, kinds)
// Expands to nothing, so an N row gets no wrapper; it would still take a place in the table, with
// null as its function.
#define ZO_GRAPHEDITOR_SKIP(name, kind)
// First of two passes over the list: this one makes the wrappers, the next builds the table from
// the same rows. It has to come first because the table entries refer to the wrappers.
ZO_GRAPHEDITOR_SCRIPT(ZO_GRAPHEDITOR_DEFINE, ZO_GRAPHEDITOR_SKIP)
#undef ZO_GRAPHEDITOR_DEFINE
#undef ZO_GRAPHEDITOR_SKIP

static const zo_tvubreg graph_scripttable[] = {
#define ZO_GRAPHEDITOR_ENTRY(name, fn, kinds, kind)                                                \
    ZO_VUBWRAP_ENTRY(grapheditor, "zo_grapheditor_", name, kind)
#define ZO_GRAPHEDITOR_NOTBUILT(name, kind)                                                        \
    {"zo_grapheditor_" #name, ZO_VUBREG_##kind, nullptr, nullptr},
    ZO_GRAPHEDITOR_SCRIPT(ZO_GRAPHEDITOR_ENTRY, ZO_GRAPHEDITOR_NOTBUILT)
#undef ZO_GRAPHEDITOR_ENTRY
#undef ZO_GRAPHEDITOR_NOTBUILT
};

// Registers the entries one at a time, so that one with a null function can be left out while the
// rest keep their list order. This function is also the first row of the list, so scripts can
// reach it by name.
void zo_grapheditor_ginstall(zo_tvub *script)
{
    // Bound by reference, so &entry is an address in the static table and not that of a loop copy
    // that ends with each round.
    for (const zo_tvubreg &entry : graph_scripttable)
        if (entry.function)
            zo_vub_registertable(script, &entry, 1);
}

// Gives the whole table, including entries that zo_grapheditor_ginstall would pass over, so a
// caller has to test the function before using an entry. The table is static and must not be
// freed.
const zo_tvubreg *zo_grapheditor_scripttable(int32_t *count)
{
    // A null count is accepted from callers that want the table alone.
    if (count)
        *count = (int32_t)std::size(graph_scripttable);
    return graph_scripttable;
}
