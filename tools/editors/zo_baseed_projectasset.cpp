// The project's asset import: the worlds, model skins and animations, and bitmaps that
// the project field lists, built into the level being edited, with the placeholders
// that the force flags ask for and the world builder's and base's texture reloads.
#include <cstring>
#include <vector>

#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_base_run.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_vubline.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/editors/zo_baseed.h"
#include "tools/editors/zo_wbuilder.h"

enum {
    CENTRED = -1,
    CONSOLE_RED = 0xF800,
    // placeholder pictures: the pass's, and the one "Bitmap:" makes for a missing bitmap
    PLACEHOLDER_SIZE = 8,
    PLACEHOLDER_BITS = 16,
    BITMAP_SIZE = 64,
    BITMAP_BITS = 8,
    // the fixed entries ahead of the per-key ones
    ENTRY_ALL = 0,
    ENTRY_WBUILDERMODEL = 1,
    ENTRY_TEXTURES = 2,
};

static const char asset_world[] = "world";
static const char asset_model[] = "model";
static const char asset_skin[] = "skin";
static const char asset_anim[] = "anim";
static const char asset_bitmap[] = "bitmap";
static const char asset_wbuildermodel[] = "wbuildermodel";
static const char asset_texturedir[] = "texturedir";
static const char asset_forceall[] = "all";
static const char asset_used[] = " (*)";
static const char asset_fielderror[] = "Field error found.";
static const char asset_notfound[] = "Error, file not found:";

// How an import step ended: go on, or stop the operation.
enum { ASSET_GO, ASSET_STOP };

// One selector entry past the fixed three: the key it was made from and its kind.
struct asset_entry {
    int32_t key;
    const char *kind; // asset_world, asset_model or asset_bitmap
};

static zo_tfield *asset_field()
{
    return ptr_tbaseed->projectfield;
}

static bool asset_iskey(int32_t key, const char *name)
{
    const char *k = zo_field_getindexedkeyname(asset_field(), key);
    return k && zo_str_cmpcase(k, name) == 0;
}

// Comma field n of the key's value (0 first) into text (512 bytes); false when the value
// has no such field.
static bool asset_part(int32_t key, int32_t n, char *text)
{
    text[0] = 0;
    const char *value = zo_field_getindexedkeyvalue(asset_field(), key);
    if (!value || zo_vub_getfield(text, value, n) < 0) {
        text[0] = 0;
        return false;
    }
    return true;
}

static void asset_red(const char *text)
{
    zo_winbox_printcolorconsol(text, CONSOLE_RED);
}

static int32_t asset_fielderrorstop()
{
    asset_red(asset_fielderror);
    zo_winbox_consol(CENTRED, CENTRED);
    return ASSET_STOP;
}

static int32_t asset_notfoundstop(const char *file, bool showconsole)
{
    asset_red(asset_notfound);
    asset_red(file);
    if (showconsole)
        zo_winbox_consol(CENTRED, CENTRED);
    return ASSET_STOP;
}

// Asked before every entry or picture the import creates, so a long project field cannot
// exhaust memory: false (with one red line) when the block cannot be had.
static bool asset_canmake(int64_t bytes)
{
    if (zo_lowmem_canalloc(bytes))
        return true;
    asset_red("zo_baseed_projectimportasset() error: not enough memory!");
    return false;
}

// A model entry named name appended to the base; false when memory refused it.
static bool asset_newmodel(zo_tbase *base, const char *name)
{
    if (!asset_canmake(((int64_t)zo_base_getnbmodel(base) + 1) * (int64_t)sizeof(zo_tmodel)))
        return false;
    zo_base_insertmodel(base, name);
    return true;
}

// A blank picture named name added to the base; false when memory refused it.
static bool asset_newbitmap(zo_tbase *base, const char *name, int32_t size, int32_t bits)
{
    if (!asset_canmake((int64_t)size * size * 4))
        return false;
    zo_tbitmap *picture = zo_bitmap_create(name, size, size, bits);
    if (picture)
        zo_base_insertbitmap(base, picture);
    return true;
}

// The force flag in field n names every level ("all") or this base.
static bool asset_forced(zo_tbase *base, int32_t key, int32_t n)
{
    char flag[ZO_BASEED_TEXTSIZE];
    if (!asset_part(key, n, flag))
        return false;
    return zo_str_cmpcase(flag, asset_forceall) == 0 ||
           zo_str_cmpcase(flag, zo_base_getname(base)) == 0;
}

// Models and bitmaps that the base lacks and whose force flag asks for them.
static int32_t asset_placeholders(zo_tbase *base)
{
    char name[ZO_BASEED_TEXTSIZE];
    const int32_t count = zo_field_getnbkey(asset_field());
    for (int32_t k = 0; k < count; k++) {
        if (asset_iskey(k, asset_model)) {
            asset_part(k, 0, name);
            if (!zo_base_getnamedmodel(base, name) && asset_forced(base, k, 1) &&
                !asset_newmodel(base, name))
                return ASSET_STOP;
        } else if (asset_iskey(k, asset_bitmap)) {
            asset_part(k, 0, name);
            if (!zo_base_getnamedbitmap(base, name) && asset_forced(base, k, 2) &&
                !asset_newbitmap(base, name, PLACEHOLDER_SIZE, PLACEHOLDER_BITS))
                return ASSET_STOP;
        }
    }
    return ASSET_GO;
}

// A world key names this level: its level name equals the base's name.
static bool asset_thislevel(zo_tbase *base, int32_t key)
{
    char level[ZO_BASEED_TEXTSIZE];
    return asset_part(key, 0, level) && zo_str_cmpcase(level, zo_base_getname(base)) == 0;
}

static bool asset_modelused(zo_tbase *base, const char *name)
{
    for (int32_t i = 0; i < zo_base_getnbactor(base); i++) {
        const zo_tmodel *model = zo_actor_getmodelname(base, zo_base_getindexedactor(base, i));
        if (model && zo_str_cmpcase(model->name, name) == 0)
            return true;
    }
    return false;
}

// The entries past the fixed three: the matching world keys, then the model keys, then
// the bitmap keys, each group in field order.
static void asset_entries(zo_tbase *base, std::vector<asset_entry> &entries)
{
    entries.clear();
    const int32_t count = zo_field_getnbkey(asset_field());
    for (const char *kind : {asset_world, asset_model, asset_bitmap})
        for (int32_t k = 0; k < count; k++)
            if (asset_iskey(k, kind) && (kind != asset_world || asset_thislevel(base, k)))
                entries.push_back({k, kind});
}

// The entry's text; with marked, " (*)" follows a model that an actor uses and a bitmap
// that the base has.
static void asset_entrytext(zo_tbase *base, const asset_entry &entry, bool marked, char *text)
{
    char name[ZO_BASEED_TEXTSIZE];
    asset_part(entry.key, 0, name);
    if (entry.kind == asset_world) {
        zo_str_copy(text, "World:");
        zo_str_append(text, zo_base_getname(base));
        return;
    }
    const bool model = entry.kind == asset_model;
    zo_str_copy(text, model ? "Model:" : "Bitmap:");
    name[ZO_BASEED_TEXTSIZE - 16] = 0;
    zo_str_append(text, name);
    if (marked &&
        (model ? asset_modelused(base, name) : zo_base_getnamedbitmap(base, name) != nullptr))
        zo_str_append(text, asset_used);
}

static const char *const asset_fixed[] = {"All assets", "Wbuilder model", "Textures"};

// The index of the entry a kind names (case ignored, the last of several), -1 when none.
static int32_t asset_find(zo_tbase *base, const std::vector<asset_entry> &entries, const char *kind)
{
    int32_t found = -1;
    for (int32_t i = 0; i < ENTRY_TEXTURES + 1; i++)
        if (zo_str_cmpcase(asset_fixed[i], kind) == 0)
            found = i;
    char text[ZO_BASEED_TEXTSIZE];
    for (size_t i = 0; i < entries.size(); i++) {
        asset_entrytext(base, entries[i], false, text);
        if (zo_str_cmpcase(text, kind) == 0)
            found = ENTRY_TEXTURES + 1 + (int32_t)i;
    }
    return found;
}

static int32_t asset_select(zo_tbase *base, const std::vector<asset_entry> &entries)
{
    zo_winbox_freeselect();
    for (const char *text : asset_fixed)
        zo_winbox_addselect(0, text, 0);
    char text[ZO_BASEED_TEXTSIZE];
    for (const asset_entry &entry : entries) {
        asset_entrytext(base, entry, true, text);
        zo_winbox_addselect(0, text, 0);
    }
    int32_t value = 0;
    text[0] = 0;
    const int32_t chosen = zo_winbox_select("Select asset", &value, text, CENTRED, CENTRED, 0);
    zo_winbox_freeselect();
    return chosen;
}

// ---------------------------------------------------------------------------
// Import steps

static int32_t asset_importworld(zo_tbase *base, int32_t key)
{
    char file[ZO_BASEED_TEXTSIZE];
    if (!asset_part(key, 1, file))
        return asset_fielderrorstop();
    zo_tworld3d *world = zo_world3d_load(file, nullptr);
    zo_winbox_printconsol(file);
    if (!world)
        return asset_notfoundstop(file, false);
    zo_base_insertworld3d(base, world);
    return ASSET_GO;
}

// The "anim" keys after the model's "skin" key at key: each scene's animations appended
// to the model's skin, its first one added to the group of field 2 and given the blend
// type of element 3 and the animation of field 4 to blend into. single: the file names
// are printed, and an empty field 4 leaves the blend-into animation as it is.
static int32_t asset_importanims(zo_tbase *base, const char *modelname, int32_t key, bool single)
{
    const int32_t count = zo_field_getnbkey(asset_field());
    char file[ZO_BASEED_TEXTSIZE], name[ZO_BASEED_TEXTSIZE], group[ZO_BASEED_TEXTSIZE],
        into[ZO_BASEED_TEXTSIZE];
    for (int32_t k = key + 1; k < count && asset_iskey(k, asset_anim); k++) {
        asset_part(k, 0, file);
        if (single)
            zo_winbox_printconsol(file);
        zo_tscn3d *scene = zo_scn3d_load(file);
        if (!scene)
            return asset_notfoundstop(file, true);
        zo_tmodel *model = zo_base_getnamedmodel(base, modelname);
        zo_tskin *skin = zo_model_getskin(model);
        const int32_t n = zo_skin_getnbanim(skin);
        asset_part(k, 1, name);
        zo_model_insertanim(model, scene, name);
        if (zo_skin_getnbanim(skin) == n)
            continue;
        asset_part(k, 2, group);
        zo_model_insertgroupanim(model, group, zo_skin_getnbanim(skin) - 1);
        zo_skin_setanimblend(skin, n, zo_field_getindexedkeyint(asset_field(), k, 3));
        asset_part(k, 4, into);
        if (!single || into[0] != 0)
            zo_skin_setanimblendanim(skin, n, zo_skin_getnamedanim(skin, into));
    }
    return ASSET_GO;
}

// The model of the "model" key at key: its skin from the next key, which must be
// "skin", then its animations.
static int32_t asset_importmodel(zo_tbase *base, int32_t key, bool single)
{
    char name[ZO_BASEED_TEXTSIZE];
    asset_part(key, 0, name);
    if (!single)
        zo_winbox_printconsol(name);
    const int32_t skinkey = key + 1;
    if (skinkey >= zo_field_getnbkey(asset_field()) || !asset_iskey(skinkey, asset_skin))
        return asset_fielderrorstop();
    const char *file = zo_field_getindexedkeyvalue(asset_field(), skinkey);
    if (single)
        zo_winbox_printconsol(file);
    zo_tscn3d *scene = zo_scn3d_load(file);
    if (!scene)
        return asset_notfoundstop(file, true);
    zo_model_insertskin(base, zo_base_getnamedmodel(base, name), scene);
    return asset_importanims(base, name, skinkey, single);
}

// The picture of the "bitmap" key at key in place of the base's bitmap of its name.
static int32_t asset_importbitmap(zo_tbase *base, int32_t key, const char *name)
{
    char file[ZO_BASEED_TEXTSIZE];
    asset_part(key, 1, file);
    zo_tbitmap *picture = zo_bitmap_loadall(file);
    if (!picture)
        return asset_notfoundstop(file, true);
    // the picture takes the bitmap's name, so later imports and the level find it again
    zo_bitmap_setname(picture, name);
    for (int32_t i = 0; i < zo_base_getnbbitmap(base); i++)
        if (zo_str_cmpcase(zo_bitmap_getname(zo_base_getindexedbitmap(base, i)), name) == 0) {
            zo_base_deletebitmap(base, i);
            break;
        }
    zo_base_insertbitmap(base, picture);
    return ASSET_GO;
}

static int32_t asset_importall(zo_tbase *base)
{
    const int32_t count = zo_field_getnbkey(asset_field());
    char name[ZO_BASEED_TEXTSIZE];
    for (int32_t k = 0; k < count; k++)
        if (asset_iskey(k, asset_world) && asset_thislevel(base, k) &&
            asset_importworld(base, k) == ASSET_STOP)
            return ASSET_STOP;
    for (int32_t k = 0; k < count; k++) {
        if (!asset_iskey(k, asset_model))
            continue;
        asset_part(k, 0, name);
        if (zo_base_getnamedmodel(base, name) && asset_importmodel(base, k, false) == ASSET_STOP)
            return ASSET_STOP;
    }
    for (int32_t k = 0; k < count; k++) {
        if (!asset_iskey(k, asset_bitmap))
            continue;
        asset_part(k, 0, name);
        if (!zo_base_getnamedbitmap(base, name))
            continue;
        zo_winbox_printconsol(name);
        if (asset_importbitmap(base, k, name) == ASSET_STOP)
            return ASSET_STOP;
    }
    return ASSET_GO;
}

static int32_t asset_import(zo_tbase *base, const std::vector<asset_entry> &entries, int32_t chosen)
{
    zo_tfield *field = asset_field();
    switch (chosen) {
    case ENTRY_ALL:
        return asset_importall(base);
    case ENTRY_WBUILDERMODEL:
        if (zo_field_getkeyindex(field, asset_wbuildermodel) >= 0)
            zo_wbuilder_importmodel(zo_field_getnamedkeyvalue(field, asset_wbuildermodel));
        return ASSET_GO;
    case ENTRY_TEXTURES:
        if (zo_field_getkeyindex(field, asset_texturedir) >= 0) {
            const char *folder = zo_field_getnamedkeyvalue(field, asset_texturedir);
            zo_base_importtexture(base, folder);
            zo_wbuilder_importtexture(folder);
        }
        return ASSET_GO;
    default:
        break;
    }
    const asset_entry &entry = entries[(size_t)(chosen - ENTRY_TEXTURES - 1)];
    if (entry.kind == asset_world)
        return asset_importworld(base, entry.key);
    char name[ZO_BASEED_TEXTSIZE];
    asset_part(entry.key, 0, name);
    if (entry.kind == asset_model) {
        if (!zo_base_getnamedmodel(base, name) && !asset_newmodel(base, name))
            return ASSET_STOP;
        return asset_importmodel(base, entry.key, true);
    }
    if (!zo_base_getnamedbitmap(base, name) &&
        !asset_newbitmap(base, name, BITMAP_SIZE, BITMAP_BITS))
        return ASSET_STOP;
    char file[ZO_BASEED_TEXTSIZE];
    asset_part(entry.key, 1, file);
    zo_winbox_printconsol(file);
    return asset_importbitmap(base, entry.key, name);
}

void zo_baseed_projectimportasset(const char *kind)
{
    zo_tbaseed *e = ptr_tbaseed;
    zo_baseed_projectgotoworkingdirectory();
    zo_tbase *base = e->base;
    if (!base || !e->projectfield)
        return;
    if (asset_placeholders(base) == ASSET_STOP)
        return;
    const bool askuser = !kind || kind[0] == 0;
    std::vector<asset_entry> entries;
    for (;;) {
        asset_entries(base, entries);
        const int32_t chosen =
            askuser ? asset_select(base, entries) : asset_find(base, entries, kind);
        const int32_t total = ENTRY_TEXTURES + 1 + (int32_t)entries.size();
        if (chosen < 0 || chosen >= total)
            return;
        zo_winbox_printconsol("");
        zo_winbox_printconsol("Importing asset...");
        if (asset_import(base, entries, chosen) == ASSET_STOP || !askuser)
            return;
    }
}
