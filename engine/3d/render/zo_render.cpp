// The render-mode tables (translucency and the long and short names, one row per mode)
// and the lookups between modes and names.
#include "engine/3d/render/zo_render.h"
#include "engine/data/zo_str.h"
#include "engine/winbox/zo_winboxdialog.h"

// clang-format off
#define ZO_RENDER_MODES(X) \
    X(NULL, 2, "null", "nl") \
    X(WIRE, 2, "wire", "wr") \
    X(FLAT, 0, "flat", "f") \
    X(FLATTRANS, 2, "flattrans", "ft") \
    X(FLATADD, 2, "flatadd", "fa") \
    X(FLATSUB, 2, "flatsub", "fs") \
    X(FLATMUL, 2, "flatmul", "fu") \
    X(GOUR, 0, "gour", "g") \
    X(GOURTRANS, 2, "gourtrans", "gt") \
    X(GOURADD, 2, "gouradd", "ga") \
    X(GOURSUB, 2, "goursub", "gs") \
    X(GOURMUL, 2, "gourmul", "gu") \
    X(MAP, 0, "map", "m") \
    X(MAPTRANS, 2, "maptrans", "mt") \
    X(MAPADD, 2, "mapadd", "ma") \
    X(MAPSUB, 2, "mapsub", "ms") \
    X(MAPMUL, 2, "mapmul", "mu") \
    X(MAPBINARY, 0, "mapbinary", "mb") \
    X(MAPALPHA, 2, "mapalpha", "mh") \
    X(GOURMAP, 0, "gourmap", "gm") \
    X(GOURMAPTRANS, 2, "gourmaptrans", "gmt") \
    X(GOURMAPADD, 2, "gourmapadd", "gma") \
    X(GOURMAPSUB, 2, "gourmapsub", "gms") \
    X(GOURMAPMUL, 2, "gourmapmul", "gmu") \
    X(GOURMAPBINARY, 0, "gourmapbinary", "gmb") \
    X(GOURMAPALPHA, 2, "gourmapalpha", "gmh")
// clang-format on

#define RENDER_FLAG(id, flag, name, shortname) flag,
#define RENDER_NAME(id, flag, name, shortname) name,
// One picking macro per column lets a single row feed all the tables, so a mode's flag and names
// cannot drift apart. The GOURMAPTRANS row puts 2, "gourmaptrans" and "gmt" at index 20.
#define RENDER_SHORTNAME(id, flag, name, shortname) shortname,

// The fixed size rejects surplus rows but would silently fill missing ones with zeros or null
// names; the size check below catches that case.
const int32_t zo_render_flag[ZO_RENDER_NBMODE] = {ZO_RENDER_MODES(RENDER_FLAG)};
const char *const zo_render_name[ZO_RENDER_NBMODE] = {ZO_RENDER_MODES(RENDER_NAME)};
const char *const zo_render_shortname[ZO_RENDER_NBMODE] = {ZO_RENDER_MODES(RENDER_SHORTNAME)};

#define RENDER_ID(id, flag, name, shortname) ZO_RENDER_##id,
// Left unsized on purpose, so its length is the real number of rows.
static constexpr int32_t render_ids[] = {ZO_RENDER_MODES(RENDER_ID)};

static constexpr bool render_inorder()
{
    for (int32_t i = 0; i < ZO_RENDER_NBMODE; i++)
        if (render_ids[i] != i)
            return false;
    return true;
}
// Both arrays hold int32_t, so equal byte sizes mean equal row counts.
static_assert(sizeof(render_ids) == sizeof(zo_render_flag), "one row per render mode");
// Two swapped rows would keep the count right yet give each mode the other's flag and names.
static_assert(render_inorder(), "the rows follow the mode numbers");

static void indexedname(const char *const *names, int32_t index, char *out)
{
    if (!out)
        return;
    // Written before the range test, so a bad index leaves an empty text rather than old contents.
    out[0] = 0;
    // The unsigned cast covers both ends in one test: -1 becomes 4294967295 and fails, 25 passes,
    // 26 fails.
    if ((uint32_t)index < (uint32_t)ZO_RENDER_NBMODE)
        zo_str_copy(out, names[index]);
}

// Searches one name table only, so "gmt" looked up among the long names answers -1.
static int32_t nameindex(const char *const *names, const char *name)
{
    if (!name)
        return -1;
    for (int32_t i = 0; i < ZO_RENDER_NBMODE; i++)
        if (zo_str_cmpcase(names[i], name) == 0)
            return i;
    return -1;
}

// The toolkit's selector over the names in mode order; no choice gives mode 0.
static int32_t selectname(const char *const *names)
{
    // Entries are added in mode order because the selector's answer is used directly as the mode
    // number.
    for (int32_t i = 0; i < ZO_RENDER_NBMODE; i++)
        zo_winbox_addselect(0, names[i], 0);
    // A cancelled choice becomes 0, which callers cannot tell from picking "null".
    const int32_t chosen = zo_winbox_select("Select shader", nullptr, nullptr, -1, -1, 0);
    return chosen < 0 ? 0 : chosen;
}

void zo_baseed_getindexedrendername(int32_t index, char *out)
{
    indexedname(zo_render_name, index, out);
}

void zo_baseed_getindexedrendershortname(int32_t index, char *out)
{
    indexedname(zo_render_shortname, index, out);
}

int32_t zo_baseed_getrendernameindex(const char *name)
{
    return nameindex(zo_render_name, name);
}

int32_t zo_baseed_getrendershortnameindex(const char *name)
{
    return nameindex(zo_render_shortname, name);
}

int32_t zo_baseed_selectnamedrender()
{
    return selectname(zo_render_name);
}

// Answers the same mode numbers as the long-name list: "gmt" here and "gourmaptrans" there both
// give 20.
int32_t zo_baseed_selectshortnamedrender()
{
    return selectname(zo_render_shortname);
}
