// Name order of the editor's and the base's lists: one comparison of names (ASCII
// capitals as small letters, bytes unsigned, at most 511 of them), the comparators in
// the array sorts' form, and zo_baseed_update, which sorts every list in place with a
// stable merge sort of indices and applies the texture-cache keys of the project field.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <numeric>
#include <vector>

#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_eventbox.h"
#include "engine/base/zo_light.h"
#include "engine/base/zo_path.h"
#include "engine/base/zo_pathfind.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_texteditor.h"
#include "engine/data/zo_xarray.h"
#include "engine/picture/zo_bitmap.h"
#include "tools/desktop/zo_grapheditor.h"
#include "tools/editors/zo_baseed.h"

static const char update_noname[] = "No name";
static const char update_fieldkey[] = "baseed_field";
static const char update_separator[] = ":";

// Project-field keys of the texture cache; the masks in texture-type order 0..7.
static const char update_memorykey[] = "cachedtexturememory";
static const char update_directorykey[] = "cachedtexturedir";
static const char *const update_maskkey[] = {
    "cachedtexturepalettedmask", "cachedtextures3t1mask",  "cachedtextures3t5mask",
    "cachedtexture16bitmask",    "cachedtexture12bitmask", "cachedtexture15bitmask",
    "cachedtexture24bitmask",    "cachedtexture32bitmask",
};

// ---------------------------------------------------------------------------
// Comparison

// A sort name read in up to three pieces, one after the other (a shadow's sector, ":"
// and object); a null piece reads as empty.
struct sortname {
    const char *piece[3];
};

// Reads a sort name a byte at a time, capitals turned into small letters; 0 at the end
// and from the 512th byte on, as a 512-byte copy of the name would hold.
struct namereader {
    const sortname *name;
    int32_t piece = 0;
    const char *p;
    int32_t taken = 0;
    explicit namereader(const sortname &n) : name(&n), p(n.piece[0]) {}
    uint8_t next()
    {
        if (taken >= ZO_BASEED_TEXTSIZE - 1)
            return 0;
        while (!p || !*p) {
            if (++piece >= 3)
                return 0;
            p = name->piece[piece];
        }
        uint8_t c = (uint8_t)*p++;
        taken++;
        return c >= 'A' && c <= 'Z' ? (uint8_t)(c + ('a' - 'A')) : c;
    }
};

// 1 when a must follow b: at the first differing byte, a's is the greater, or b ends
// first; 0 when a ends first or both are equal.
static int32_t namefollows(const sortname &a, const sortname &b)
{
    namereader ra(a), rb(b);
    for (;;) {
        const uint8_t ca = ra.next(), cb = rb.next();
        if (ca == 0)
            return 0;
        if (cb == 0)
            return 1;
        if (ca != cb)
            return ca > cb ? 1 : 0;
    }
}

static sortname one(const char *text)
{
    return {{text, nullptr, nullptr}};
}

// The sort name of a cell of each list.
typedef sortname (*sortnameof)(const void *cell);

static sortname basicname(const void *cell)
{
    const zo_tbaseedbasic *b = (const zo_tbaseedbasic *)cell;
    return one(b->text ? zo_winbox_texteditorgetname(b->text) : nullptr);
}

static sortname fieldname(const void *cell)
{
    zo_tfield *f = *(zo_tfield *const *)cell;
    const char *value = f ? zo_field_getnamedkeyvalue(f, update_fieldkey) : nullptr;
    return one(value ? value : update_noname);
}

static sortname graphname(const void *cell)
{
    return one(zo_grapheditor_getname(*(zo_tgrapheditor *const *)cell));
}

static sortname modelname(const void *cell)
{
    return one(((const zo_tmodel *)cell)->name);
}

static sortname actorname(const void *cell)
{
    return one(zo_actor_getname((zo_tactor *)cell));
}

static sortname lightname(const void *cell)
{
    return one(((const zo_tlight *)cell)->name);
}

static sortname shadowname(const void *cell)
{
    const zo_tbaseshadow *s = (const zo_tbaseshadow *)cell;
    return {{s->sectorname, update_separator, s->objectname}};
}

static sortname bitmapname(const void *cell)
{
    zo_tbitmap *picture = zo_material3d_getbitmap(*(zo_tmaterial3d *const *)cell);
    return one(picture ? zo_bitmap_getname(picture) : nullptr);
}

static sortname pathname(const void *cell)
{
    return one(zo_path_getname(*(zo_tpath *const *)cell));
}

static sortname pathfindname(const void *cell)
{
    return one(zo_pathfind_getname(*(zo_tpathfind *const *)cell));
}

static sortname eventboxname(const void *cell)
{
    return one(zo_eventbox_getname(*(zo_teventbox *const *)cell));
}

// clang-format off
#define ZO_BASEED_UPDATECOMPARATORS(X) \
    X(basic, basicname) \
    X(field, fieldname) \
    X(grapheditor, graphname) \
    X(model, modelname) \
    X(actor, actorname) \
    X(light, lightname) \
    X(baseshadow, shadowname) \
    X(bitmap, bitmapname) \
    X(path, pathname) \
    X(pathfind, pathfindname) \
    X(eventbox, eventboxname)
// clang-format on

#define ZO_BASEED_UPDATECB(list, nameof)                                                           \
    int32_t zo_baseed_update##list##cb(void *a, void *b, void *)                                   \
    {                                                                                              \
        return namefollows(nameof(a), nameof(b));                                                  \
    }
ZO_BASEED_UPDATECOMPARATORS(ZO_BASEED_UPDATECB)
#undef ZO_BASEED_UPDATECB

// ---------------------------------------------------------------------------
// Sorting

// Sorts count cells of cellsize bytes in place by their names, stably, and answers the
// order: entry i is the old index of the cell now at i. Names are read before anything
// moves; the cells are then moved cycle by cycle through one spare cell.
static std::vector<int32_t> sortcells(int32_t count, void *cells, int32_t cellsize,
                                      sortnameof nameof)
{
    std::vector<int32_t> order(count > 0 ? (size_t)count : 0);
    if (count < 2 || !cells)
        return order;
    std::iota(order.begin(), order.end(), 0);
    char *base = (char *)cells;
    std::vector<sortname> names((size_t)count);
    for (int32_t i = 0; i < count; i++)
        names[i] = nameof(base + (size_t)i * cellsize);
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t x, int32_t y) { return namefollows(names[y], names[x]) == 1; });
    std::vector<char> spare((size_t)cellsize);
    std::vector<bool> placed((size_t)count, false);
    for (int32_t start = 0; start < count; start++) {
        if (placed[start] || order[start] == start) {
            placed[start] = true;
            continue;
        }
        std::memcpy(spare.data(), base + (size_t)start * cellsize, (size_t)cellsize);
        int32_t at = start;
        for (;;) {
            placed[at] = true;
            const int32_t from = order[at];
            if (from == start) {
                std::memcpy(base + (size_t)at * cellsize, spare.data(), (size_t)cellsize);
                break;
            }
            std::memcpy(base + (size_t)at * cellsize, base + (size_t)from * cellsize,
                        (size_t)cellsize);
            at = from;
        }
    }
    return order;
}

// New index of every old index of an order answered by sortcells.
static std::vector<int32_t> inverse(const std::vector<int32_t> &order)
{
    std::vector<int32_t> moved(order.size());
    for (size_t i = 0; i < order.size(); i++)
        moved[(size_t)order[i]] = (int32_t)i;
    return moved;
}

// Records of the base's own tables may have script wrappers that point at them: they are
// let go before the cells move, as every change to those tables does.
template <typename R> static void releasewrappers(R *cells, int32_t count)
{
    for (int32_t i = 0; i < count; i++) {
        R *r = &cells[i];
        if (r->parent && r->callback)
            r->callback(r->parent);
        r->parent = nullptr;
        r->callback = nullptr;
    }
}

// Models: each actor is bound again to the model it had, wherever that model moved.
static void sortmodels(zo_tbase *base)
{
    releasewrappers(base->model, base->nbmodel);
    const std::vector<int32_t> moved =
        inverse(sortcells(base->nbmodel, base->model, (int32_t)sizeof(zo_tmodel), &modelname));
    for (int32_t i = 0; i < base->nbactor; i++) {
        zo_tactor *a = &base->actor[i];
        const int32_t index = zo_actor_getmodelindex(a);
        if (index >= 0 && index < (int32_t)moved.size())
            zo_actor_setmodelindex(base, a, moved[(size_t)index]);
    }
}

// Actors: the links between actors (chains of attached actors) follow their cells.
static void sortactors(zo_tbase *base)
{
    releasewrappers(base->actor, base->nbactor);
    zo_tactor *cells = base->actor;
    const std::vector<int32_t> moved =
        inverse(sortcells(base->nbactor, cells, (int32_t)sizeof(zo_tactor), &actorname));
    auto follow = [&](zo_tactor *p) {
        const ptrdiff_t i = p - cells;
        return p && i >= 0 && i < (ptrdiff_t)moved.size() ? &cells[moved[(size_t)i]] : p;
    };
    for (int32_t i = 0; i < base->nbactor; i++) {
        cells[i].parentactor = follow(cells[i].parentactor);
        cells[i].nextattached = follow(cells[i].nextattached);
    }
}

// ---------------------------------------------------------------------------
// Update

static void applytexturecache(zo_tfield *project)
{
    if (zo_field_getnamedkeyint(project, update_memorykey, -1) == 0)
        zo_material3d_setcachedtexturememory(0);
    else if (!zo_material3d_iscachedtexturememory())
        zo_material3d_setcachedtexturememory(1);
    const char *directory =
        project ? zo_field_getnamedkeyvalue(project, update_directorykey) : nullptr;
    if (!directory)
        return;
    zo_material3d_setcachedtexturedirectory(directory);
    for (int32_t type = 0; type < (int32_t)std::size(update_maskkey); type++)
        zo_material3d_setcachedtexturedirectorymask(
            type, zo_field_getnamedkeyint(project, update_maskkey[type], -1));
}

void zo_baseed_update(zo_tbase *base)
{
    zo_tbaseed *e = ptr_tbaseed;
    sortcells(e->nbbasic, e->basic, (int32_t)sizeof(zo_tbaseedbasic), &basicname);
    sortcells(e->nbfield, e->field, (int32_t)sizeof(zo_tfield *), &fieldname);
    sortcells(e->nbgraph, e->graph, (int32_t)sizeof(zo_tgrapheditor *), &graphname);
    applytexturecache(e->projectfield);
    if (!base)
        return;
    sortmodels(base);
    sortactors(base);
    releasewrappers(base->light, base->nblight);
    sortcells(base->nblight, base->light, (int32_t)sizeof(zo_tlight), &lightname);
    sortcells(base->nbshadow, base->shadow, (int32_t)sizeof(zo_tbaseshadow), &shadowname);
    sortcells(base->nbbitmap, base->bitmap, (int32_t)sizeof(zo_tmaterial3d *), &bitmapname);
    sortcells(base->nbpath, base->path, (int32_t)sizeof(zo_tpath *), &pathname);
    sortcells(base->nbpathfind, base->pathfind, (int32_t)sizeof(zo_tpathfind *), &pathfindname);
    if (base->eventbox && zo_xarray_getnbcell(base->eventbox) > 1) {
        zo_teventbox *spare = nullptr;
        zo_xarray_sort(base->eventbox, &zo_baseed_updateeventboxcb, &spare, nullptr);
    }
}
