// The world builder's commands over the whole state: its .wbr dialogs, New, the
// reference check, Generate and Ungenerate, the block map import from a picture and the
// light export into a base; and the list commands over its pictures, models, instances
// and lights.
#include <cstdio>
#include <cstring>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_light.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_xarray.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/desktop/zo_kolvane.h"
#include "tools/editors/zo_wbuilder.h"

static const char commands_source[] = "zo_wbuilder_commands";
static const char wbr_filter[] = "wbr";
static const char sector_prefix[] = "sector_wbuilder_";
static const char light_prefix[] = "light_";

enum {
    CENTRED = -1,
    SORTED = 1,         // selector flag: entries shown in text order
    GRID_DEFAULT = 256, // columns, rows and block size a cancelled dialog keeps
    GRID_MAX = 65536,
    PROGRESS_FULL = 256,
    WALL = 255,
    WALL_FLAGS = ZO_WBUILDERBLOCK_CEILING | ZO_WBUILDERBLOCK_FLOOR | ZO_WBUILDERBLOCK_WALL,
    FLOOR_CEILING = 11, // ceiling level of an imported floor block
    ALLONES = 1,        // collision ids of a new block
};
// Red (255, 0, 0) as a 16-bit screen colour.
static const int32_t COMMANDS_RED = 0xf800;
static const float LEVEL_STEP = 0.125f;

// ---------------------------------------------------------------------------
// Helpers

static int32_t nblocks(const zo_twbuilder *w)
{
    // Zero without a grid lets the loops over blocks run no pass, so their callers need no null
    // test. For grids made by zo_wbuilder_new the product fits in 32 bits, because the byte limit
    // there is stricter.
    return w->block ? w->columns * w->rows : 0;
}

// 1 when the first n characters of text equal prefix, ASCII case ignored.
static bool hasprefix(const char *text, const char *prefix)
{
    // A text shorter than the prefix fails at its terminator, which differs from the prefix
    // character there, so nothing past its end is read. "Sector_WBuilder_12" matches
    // sector_prefix, while "sector_" does not.
    for (; *prefix; text++, prefix++) {
        char a = *text, b = *prefix;
        if (a >= 'A' && a <= 'Z')
            a = (char)(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = (char)(b - 'A' + 'a');
        if (a != b || !a)
            return false;
    }
    return true;
}

// The path's file name without its directory, cut at its first '.'.
static void basename(char *out, const char *path)
{
    // The cut is at the first dot, not the last: "models/door.v2.scn" gives "door". The caller's
    // buffer must hold the whole file name, since the cut comes after the copy.
    zo_str_getfilename(out, path);
    if (char *dot = std::strchr(out, '.'))
        *dot = 0;
}

// Empty slots and the ids a block starts with.
static void resetblock(zo_twbuilderblock *b)
{
    // Zero is a valid model index, so clearing alone would put model 0 in all four slots; the loop
    // after it marks them empty. Textures stay 0, the first picture.
    std::memset(b, 0, sizeof *b);
    for (int32_t s = 0; s < ZO_WBUILDER_NBSLOT; s++)
        b->model[s] = -1;
    b->collision = ALLONES;
}

// The sorted selector over the names; the chosen entry's index in the list, or -1.
template <typename F> static int32_t choose(const char *title, int32_t count, F name)
{
    // Each name is added with its list position as its number, so the answer still indexes the
    // caller's list although the entries are shown sorted.
    for (int32_t i = 0; i < count; i++)
        zo_winbox_addselect(i, name(i), 0);
    int32_t value = 0;
    char text[ZO_WBUILDER_TEXTSIZE] = "";
    const int32_t index = zo_winbox_select(title, &value, text, CENTRED, CENTRED, SORTED);
    // Whatever falls outside the list is folded into -1, so callers test only the sign. An empty
    // list can therefore only give -1.
    return index >= 0 && index < count ? index : -1;
}

static int32_t choosebitmap(const char *title)
{
    zo_twbuilder *w = ptr_twbuilder;
    return choose(title, w->nbbitmap, [w](int32_t i) { return zo_bitmap_getname(w->bitmap[i]); });
}

static int32_t choosemodel(const char *title)
{
    zo_twbuilder *w = ptr_twbuilder;
    return choose(title, w->nbmodel, [w](int32_t i) { return zo_scn3d_getname(w->model[i]); });
}

int32_t zo_wbuilder_neededition()
{
    if (ptr_twbuilder->flags & ZO_WBUILDER_ENABLED)
        return 1;
    zo_winbox_request("World builder must be in edition mode!", CENTRED, CENTRED);
    return 0;
}

// Every light's owner is told before the light array changes; the pair is cleared.
static void releaselights(zo_twbuilder *w)
{
    // All lights are released, not just one, since they are held by value and a change to the
    // array can move the others too. Clearing the pair keeps a later call from notifying the same
    // owner twice.
    for (int32_t i = 0; i < w->nblight; i++) {
        zo_tlight *l = &w->light[i];
        if (l->parent && l->callback)
            l->callback(l->parent);
        l->parent = nullptr;
        l->callback = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Files

static void writefile(const char *name)
{
    if (zo_wbuilder_save(name) == 0)
        return;
    // The fixed text takes 45 characters, so a name of up to 511 characters fits with its
    // terminator.
    char line[ZO_WBUILDER_TEXTSIZE + 64];
    zo_str_copy(line, "zo_wbuilder_editorsave() error: cannot write ");
    zo_str_append(line, name);
    zo_winbox_printcolorconsol(line, COMMANDS_RED);
}

void zo_wbuilder_editorload()
{
    char path[ZO_WBUILDER_TEXTSIZE] = "";
    zo_winbox_fileselect("Load world builder", wbr_filter, path, CENTRED, CENTRED);
    // A cancelled dialog leaves the path empty, and returning here, before the free, keeps the
    // current state as it was.
    if (!path[0])
        return;
    // The path sits in a local buffer because the free zero-fills the record, its file name
    // included. For the same reason the name is stored last, after the free and the load.
    zo_wbuilder_free();
    zo_wbuilder_load(path);
    zo_str_copy(ptr_twbuilder->file, path);
}

void zo_wbuilder_editorsaveas()
{
    char path[ZO_WBUILDER_TEXTSIZE] = "";
    zo_winbox_fileselect("Save world builder", wbr_filter, path, CENTRED, CENTRED);
    if (!path[0])
        return;
    // The name is remembered before the write, so it stays the target of the next save even when
    // this write fails.
    zo_str_copy(ptr_twbuilder->file, path);
    writefile(path);
}

void zo_wbuilder_editorsave()
{
    zo_twbuilder *w = ptr_twbuilder;
    // A remembered file that has since vanished or is empty counts as no file, and the user is
    // asked for a name again.
    if (!w->file[0] || zo_file_getsize(w->file) <= 0) {
        zo_wbuilder_editorsaveas();
        return;
    }
    // The backup must come before the write, while the file still holds the previous version.
    zo_file_backup(w->file);
    writefile(w->file);
}

// ---------------------------------------------------------------------------
// Grid

void zo_wbuilder_new()
{
    zo_twbuilder *w = ptr_twbuilder;
    zo_wbuilder_free();
    // Set after the free, which would otherwise wipe the flag along with the rest of the record.
    // Edition mode therefore stays on even if the grid is refused below.
    w->flags |= ZO_WBUILDER_ENABLED;
    int32_t columns = GRID_DEFAULT, rows = GRID_DEFAULT, size = GRID_DEFAULT;
    zo_winbox_modify("Grid block x", &columns, 1, GRID_MAX, CENTRED, CENTRED);
    zo_winbox_modify("Grid block y", &rows, 1, GRID_MAX, CENTRED, CENTRED);
    zo_winbox_modify("Grid block size", &size, 1, GRID_MAX, CENTRED, CENTRED);
    // Created before the memory test, so the instance list exists even when the grid is refused.
    w->instance =
        zo_xarray_newarraydebug((int32_t)sizeof(zo_twbuilderinstance), commands_source, __LINE__);
    // the dialogs' limits keep each side positive; the product is held in 64 bits
    const int64_t count = (int64_t)columns * rows;
    // Both sides at 65536 give 4294967296 blocks, beyond 32 bits, hence the 64-bit arithmetic. A
    // block is 45 int32 words, 180 bytes, so the default 256 x 256 grid takes 11796480 bytes.
    const int64_t bytes = count * (int64_t)sizeof(zo_twbuilderblock);
    // The byte limit comes from the allocator call below, which takes an int32 size. At 180 bytes
    // a block it allows square grids up to 3454 x 3454, if the memory is there.
    if (columns < 1 || rows < 1 || bytes > INT32_MAX || !zo_lowmem_canalloc(bytes)) {
        zo_winbox_printcolorconsol("zo_wbuilder_new() error: not enough memory for the grid!",
                                   COMMANDS_RED);
        return;
    }
    w->block =
        (zo_twbuilderblock *)zo_mem_clearallocdebug((int32_t)bytes, commands_source, __LINE__);
    // The sizes are stored only once the blocks are allocated. After a refusal they are still 0
    // from the free, so no loop over columns and rows touches a missing grid.
    w->columns = columns;
    w->rows = rows;
    w->blocksize = (float)size;
    for (int64_t i = 0; i < count; i++)
        resetblock(&w->block[i]);
}

static void checktexture(int32_t *texture, int32_t count)
{
    // With no pictures at all an index of 0 is kept, so a texture index of 0 does not prove that a
    // picture exists.
    if (*texture >= count)
        *texture = 0;
}

// Deletes every instance whose model the test picks; the others move up.
template <typename F> static void dropinstances(zo_twbuilder *w, F gone)
{
    if (!w->instance)
        return;
    // The index advances only when the cell is kept, because after a deletion the next instance
    // sits at the same index. The count is read again on each pass since it shrinks.
    for (int32_t i = 0; i < zo_xarray_getnbcell(w->instance);) {
        auto *n = (zo_twbuilderinstance *)zo_xarray_getcell(w->instance, i, 0);
        if (gone(n->model))
            zo_xarray_deletecelldebug(w->instance, i, commands_source, __LINE__);
        else
            i++;
    }
}

void zo_wbuilder_check()
{
    zo_twbuilder *w = ptr_twbuilder;
    // Blocks are repaired in place and keep their position; a bad model slot is only emptied, and
    // the block's other slots are left alone.
    for (int32_t i = 0; i < nblocks(w); i++) {
        zo_twbuilderblock &b = w->block[i];
        checktexture(&b.ceilingtexture, w->nbbitmap);
        checktexture(&b.cwalltexture, w->nbbitmap);
        checktexture(&b.floortexture, w->nbbitmap);
        checktexture(&b.fwalltexture, w->nbbitmap);
        for (int32_t s = 0; s < ZO_WBUILDER_NBSLOT; s++)
            if (b.model[s] < -1 || b.model[s] >= w->nbmodel)
                b.model[s] = -1;
    }
    // An instance has no empty state as a slot has, so a negative model also removes it.
    dropinstances(w, [w](int32_t m) { return m < 0 || m >= w->nbmodel; });
}

void zo_wbuilder_generate(zo_tbase *) {}

// Works on a scene copy of the world: convert it, delete the matching root objects with all their
// descendants, then build a new world from what is left and insert it into the base. Without a
// grid, base, world or converted scene it returns before changing anything.
void zo_wbuilder_ungenerate(zo_tbase *base)
{
    zo_twbuilder *w = ptr_twbuilder;
    if (w->columns <= 0 || w->rows <= 0 || !base)
        return;
    zo_tworld3d *world = zo_base_getworld3d(base);
    if (!world)
        return;
    zo_winbox_printconsol("");
    zo_winbox_printconsol("Converting world to scn3d...");
    zo_tscn3d *scene = zo_world3d_converttoscn3d(world);
    if (!scene)
        return;
    static const char text[] = "Ungenerating world...";
    zo_twbwindow *progress = zo_winbox_installprogress(CENTRED, CENTRED);
    zo_winbox_printconsol(text);
    zo_winbox_progress(progress, text, 0, 0);
    const int32_t total = zo_scn3d_getnbobj3d(scene);
    int32_t shown = 0;
    // Here n counts the objects without a parent, while index is the object's place among all
    // objects. After a deletion n stays, as the next root takes that place; it advances only past
    // roots that are kept.
    for (int32_t n = 0; n < zo_scn3d_getnbparentobj3d(scene);) {
        int32_t index = zo_scn3d_getindexedparentobj3d(scene, n);
        zo_tobj3d *o = zo_scn3d_getindexedobj3d(scene, index);
        if (!o) {
            n++;
            continue;
        }
        zo_winbox_printconsol(o->name);
        if (!hasprefix(o->name, sector_prefix)) {
            n++;
            continue;
        }
        // a deleted child hands its own children to the object, so the loop takes them
        while (zo_scn3d_getobj3dnbchild(scene, index) > 0) {
            // Child 0 is taken each time because the list refills from the front until nothing
            // hangs below the root.
            const int32_t child = zo_scn3d_getobj3dchild(scene, index, 0);
            zo_scn3d_deleteobj3d(scene, child);
            // Deleting an object moves those after it one place down. With the root at 10 and a
            // child at 7, the root is at 9 afterwards; without this step the next calls would hit
            // another object.
            if (child < index)
                index--;
            const int32_t left = zo_scn3d_getnbobj3d(scene);
            const int32_t value = left > 0 ? (total - left) * PROGRESS_FULL / left : 0;
            // The bar is redrawn only when the value changes, not for every deleted child.
            if (value != shown) {
                shown = value;
                zo_winbox_progress(progress, text, value, value);
            }
        }
        // The root goes last, when it has no children left that could be turned into new roots.
        zo_scn3d_deleteobj3d(scene, index);
    }
    zo_winbox_progress(progress, text, PROGRESS_FULL, PROGRESS_FULL);
    zo_winbox_uninstallprogress(progress);
    zo_scn3d_check(scene);
    char name[ZO_WBUILDER_TEXTSIZE];
    // The name goes into a local buffer, so the build does not get a pointer obtained from the
    // scene it is working on.
    zo_str_copy(name, zo_scn3d_getname(scene));
    zo_base_insertworld3d(base, zo_world3d_build(name, scene));
}

// ---------------------------------------------------------------------------
// Block map import

static const char *const import_help[] = {
    "World builder bitmap import quick help.",
    "- The world builder must have at last 2 textures.",
    "- The bitmap must be 8 bits per pixel.",
    "- The bitmap must have the same size than the grid.",
    "- Color 0 mean empty cell.",
    "- Color 255 mean wall cell.",
    "- Color [1;254] mean floor cell.",
};

// Takes over the picture in all cases: whether the import runs or the picture does not fit the
// grid, it is freed at the end, and the caller must not use it afterwards.
void zo_wbuilder_importbitmap(zo_tbitmap *picture)
{
    zo_twbuilder *w = ptr_twbuilder;
    if (!picture) {
        zo_winbox_printconsol("");
        for (const char *line : import_help)
            zo_winbox_printconsol(line);
        zo_winbox_consol(CENTRED, CENTRED);
        picture = zo_kolvane_load();
        if (!picture)
            return;
    }
    // All conditions are tested before the first block changes, so an unsuitable picture leaves
    // the grid untouched. Two pictures are needed because the walls get texture 1 while floors and
    // ceilings keep texture 0.
    if (w->nbbitmap >= 2 && picture->bitpixel == 8 && picture->sizex == w->columns &&
        picture->sizey == w->rows && w->block) {
        for (int32_t r = 0; r < w->rows; r++)
            for (int32_t c = 0; c < w->columns; c++) {
                zo_twbuilderblock &b = w->block[r * w->columns + c];
                // The block is cleared before the pixel is looked at, so colour 0 really empties
                // it, and earlier model placements, sectors and portals are lost for every cell.
                resetblock(&b);
                // The row is mirrored: in a picture 64 rows high, grid row 0 reads picture row 63
                // and grid row 63 reads picture row 0.
                const int32_t v = zo_bitmap_getrawpixel(picture, c, picture->sizey - 1 - r) & 0xff;
                if (v == 0)
                    continue;
                // Floor cells get the same three flags as wall cells; only the levels differ.
                // Colour 40 gives floor level 40 and ceiling level 11, colour 255 gives floor
                // level 1 and ceiling level 0.
                b.flags = WALL_FLAGS;
                b.ceilinglevel = v == WALL ? 0 : FLOOR_CEILING;
                b.floorlevel = v == WALL ? 1 : v;
                b.cwalltexture = 1;
                b.fwalltexture = 1;
            }
    }
    zo_bitmap_free(picture);
}

// ---------------------------------------------------------------------------
// Light export

// A base light appended under name + "_" + the counter, printed and shown.
static zo_tlight *exportlight(zo_tbase *base, const char *name, int32_t *counter)
{
    char text[ZO_WBUILDER_TEXTSIZE + 16];
    // The name is cut to 496 characters, which leaves room for the underscore, any int32 counter
    // and the terminator. With the counter at 3, "light_lamp" becomes "light_lamp_3".
    std::snprintf(text, sizeof text, "%.*s_%d", ZO_WBUILDER_TEXTSIZE - 16, name, (*counter)++);
    zo_winbox_printconsol(text);
    zo_winbox_showconsol(CENTRED, CENTRED);
    zo_base_insertlight(base, text);
    // The insertion hands back no light here, so the new one is fetched as the last of the base's
    // list. The counter has already moved on, even if this answers null.
    return zo_base_getindexedlight(base, zo_base_getnblight(base) - 1);
}

// Runs in two passes that share one counter: first the builder's own lights, then the light
// objects inside the models placed on blocks. The shared counter gives equally named sources
// different names within one export. Free-standing instances are not visited.
void zo_wbuilder_lightexport(zo_tbase *base)
{
    zo_twbuilder *w = ptr_twbuilder;
    if (!base)
        return;
    zo_winbox_printconsol("Exporting dynamic lights...");
    zo_winbox_showconsol(CENTRED, CENTRED);
    int32_t counter = 0;
    // Only these four flags are decided by the export; the others keep the value the base gave the
    // new light.
    static const int32_t marks =
        ZO_LIGHT_DISABLED | ZO_LIGHT_WORLD | ZO_LIGHT_ACTOR | ZO_LIGHT_SHADOW;
    for (int32_t i = 0; i < w->nblight; i++) {
        // Only the marked flags, positions, radius and colour are carried over. The owner and
        // callback of the builder's light are not, so the exported light has no tie to them.
        const zo_tlight source = w->light[i];
        zo_tlight *l = exportlight(base, source.name, &counter);
        if (!l)
            continue;
        l->flags = (l->flags & ~marks) | (source.flags & marks);
        l->firstposx = source.firstposx, l->firstposy = source.firstposy;
        l->firstposz = source.firstposz;
        l->posx = source.posx, l->posy = source.posy, l->posz = source.posz;
        l->radius = source.radius;
        l->r = source.r, l->g = source.g, l->b = source.b;
    }
    // One matrix serves all placements; it is refilled for each used slot and freed after the
    // loops.
    zo_teng3dmatrix *m = zo_eng3d_newmatrix();
    for (int32_t row = 0; row < w->rows && w->block; row++)
        for (int32_t column = 0; column < w->columns; column++) {
            const zo_twbuilderblock &b = w->block[row * w->columns + column];
            for (int32_t s = 0; s < ZO_WBUILDER_NBSLOT; s++) {
                // Skips empty slots and also indices past the model list, so the export does not
                // depend on zo_wbuilder_check having run.
                if (b.model[s] < 0 || b.model[s] >= w->nbmodel)
                    continue;
                zo_tscn3d *scene = w->model[b.model[s]];
                zo_eng3d_angletomatrixyzx(m, b.anglex[s], b.angley[s], b.anglez[s]);
                for (int32_t k = 0; k < zo_scn3d_getnbobj3d(scene); k++) {
                    zo_tobj3d *o = zo_scn3d_getindexedobj3d(scene, k);
                    if (!o || !hasprefix(o->name, light_prefix))
                        continue;
                    float tx, ty, tz;
                    // The object's position is turned by the placement's angles around the model's
                    // origin first. The block and offset terms are added afterwards, so they are
                    // not rotated.
                    zo_eng3d_transform3d(m, &tx, &ty, &tz, o->posx, o->posy, o->posz);
                    zo_tlight *l = exportlight(base, o->name, &counter);
                    if (!l)
                        continue;
                    // Disabled, world and shadow are cleared and only the actor mark is set,
                    // whatever the light object was.
                    l->flags = (l->flags & ~marks) | ZO_LIGHT_ACTOR;
                    // With tx 5, column 3, block size 256, grid position 100 and slot offset 10, x
                    // is 5 + 768 + 110 = 883.
                    const float x =
                        tx + (float)column * w->blocksize + (float)(w->posx + b.modelx[s]);
                    // A higher floor level lowers y. With block size 256 one level is 32 units, so
                    // floor level 8 subtracts 256.
                    const float y = ty + (float)(w->posy + b.modely[s]) -
                                    (float)b.floorlevel * w->blocksize * LEVEL_STEP;
                    const float z = tz + (float)row * w->blocksize + (float)(w->posz + b.modelz[s]);
                    // Start and current position get the same value, so the light begins where it
                    // was placed.
                    l->firstposx = l->posx = x;
                    l->firstposy = l->posy = y;
                    l->firstposz = l->posz = z;
                    l->radius = o->radius;
                    // The colour comes from the first colour entry of the object's first face,
                    // elements 1 to 3 being red, green and blue. An object without faces leaves
                    // the light with the colour it was inserted with.
                    if (o->nbface > 0) {
                        l->r = o->face[0].color[0][1];
                        l->g = o->face[0].color[0][2];
                        l->b = o->face[0].color[0][3];
                    }
                }
            }
        }
    zo_eng3d_freematrix(m);
    zo_winbox_printconsol("Done.");
    zo_winbox_consol(CENTRED, CENTRED);
}

// ---------------------------------------------------------------------------
// Directory imports

// dir + "/" (when dir is not empty) + name + extension.
static void sourcepath(char *path, const char *directory, const char *name, const char *extension)
{
    // An empty directory gets no slash, as "/door.scn" would name the root folder instead of the
    // current one. With "maps" the result is "maps/door.scn".
    zo_str_copy(path, directory);
    if (path[0])
        zo_str_append(path, "/");
    zo_str_append(path, name);
    zo_str_append(path, extension);
}

static void notfound(const char *path)
{
    // Sized for the import paths, which can be about twice as long as a plain file name.
    char line[ZO_WBUILDER_TEXTSIZE * 2 + 64];
    zo_str_copy(line, "Warning, file not found: ");
    zo_str_append(line, path);
    zo_winbox_printconsol(line);
}

static void replaced(const char *what, const char *path)
{
    char line[ZO_WBUILDER_TEXTSIZE * 2 + 64];
    zo_str_copy(line, what);
    zo_str_append(line, path);
    zo_winbox_printconsol(line);
}

void zo_wbuilder_importmodel(const char *directory)
{
    zo_twbuilder *w = ptr_twbuilder;
    if (!directory)
        directory = "";
    for (int32_t i = 0; i < w->nbmodel; i++) {
        char path[ZO_WBUILDER_TEXTSIZE * 2 + 8];
        sourcepath(path, directory, zo_scn3d_getname(w->model[i]), ".scn");
        // The new scene is loaded before the old one is freed, so a failed load only prints a
        // warning and the old model stays in use.
        zo_tscn3d *scene = zo_scn3d_load(path);
        if (!scene) {
            notfound(path);
            continue;
        }
        char name[ZO_WBUILDER_TEXTSIZE * 2 + 8];
        // The name is taken back from the path, leaving the scene named after its file instead of
        // whatever name it carried.
        basename(name, path);
        zo_scn3d_setname(scene, name);
        zo_scn3d_free(w->model[i]);
        // The scene goes into the same place in the list, so block slots and instances that number
        // this model need no change.
        w->model[i] = scene;
        replaced("Replaced model: ", path);
    }
}

void zo_wbuilder_importtexture(const char *directory)
{
    zo_twbuilder *w = ptr_twbuilder;
    if (!directory)
        directory = "";
    for (int32_t i = 0; i < w->nbbitmap; i++) {
        char path[ZO_WBUILDER_TEXTSIZE * 2 + 8];
        sourcepath(path, directory, zo_bitmap_getname(w->bitmap[i]), ".kvx");
        zo_tbitmap *picture = zo_bitmap_loadall(path);
        if (!picture) {
            notfound(path);
            continue;
        }
        // As with the models, the old picture is freed only once its replacement has loaded, and
        // the index the blocks refer to stays the same.
        zo_bitmap_free(w->bitmap[i]);
        w->bitmap[i] = picture;
        replaced("Replaced bitmap: ", path);
    }
}

// The selector's answer is not used: walking to the folder made it current.
static void importdialog(const char *filter, void (*import)(const char *))
{
    // The buffer only satisfies the selector. As it is never tested, closing the dialog does not
    // stop the import, which then runs on the current folder.
    char path[ZO_WBUILDER_TEXTSIZE] = "";
    zo_winbox_fileselect("Select source directory", filter, path, CENTRED, CENTRED);
    import("");
    zo_winbox_printconsol("Operation done.");
    zo_winbox_consol(CENTRED, CENTRED);
}

void zo_wbuilder_importmodeldialog()
{
    importdialog("scn", &zo_wbuilder_importmodel);
}

void zo_wbuilder_importtexturedialog()
{
    importdialog("kvx", &zo_wbuilder_importtexture);
}

// ---------------------------------------------------------------------------
// Pictures

void zo_wbuilder_bitmapinsert()
{
    zo_twbuilder *w = ptr_twbuilder;
    zo_tbitmap *picture = zo_kolvane_load();
    if (!picture)
        return;
    zo_material3d_checkbitmap(picture, 1);
    // The cell is added at the end of the list, so no texture index stored in a block changes.
    auto **cell = (zo_tbitmap **)zo_array_insertcelldebug(&w->nbbitmap, (void **)&w->bitmap,
                                                          (int32_t)sizeof(zo_tbitmap *),
                                                          w->nbbitmap, commands_source, __LINE__);
    // The list owns the picture only once it has a cell; otherwise it must be freed here or it
    // would leak.
    if (cell)
        *cell = picture;
    else
        zo_bitmap_free(picture);
}

static void lowertexture(int32_t *texture, int32_t gone)
{
    if (*texture >= gone)
        (*texture)--;
}

void zo_wbuilder_bitmapdelete()
{
    zo_twbuilder *w = ptr_twbuilder;
    for (;;) {
        const int32_t i = choosebitmap("Select bitmap to delete");
        if (i < 0)
            break;
        zo_bitmap_free(w->bitmap[i]);
        zo_array_deletecelldebug(&w->nbbitmap, (void **)&w->bitmap, (int32_t)sizeof(zo_tbitmap *),
                                 i, commands_source, __LINE__);
        // Pictures after the deleted one moved down a place, so the blocks follow before the next
        // choice is offered. With picture 2 deleted, texture 5 becomes 4 and texture 1 stays.
        for (int32_t k = 0; k < nblocks(w); k++) {
            zo_twbuilderblock &b = w->block[k];
            lowertexture(&b.ceilingtexture, i);
            lowertexture(&b.cwalltexture, i);
            lowertexture(&b.floortexture, i);
            lowertexture(&b.fwalltexture, i);
        }
    }
    zo_wbuilder_check();
}

// The paint program owns the picture from the call on and may free it: the list keeps
// its answer, never the pointer handed in.
void zo_wbuilder_bitmapedit()
{
    zo_twbuilder *w = ptr_twbuilder;
    for (;;) {
        const int32_t i = choosebitmap("Select bitmap");
        if (i < 0)
            break;
        zo_tbitmap *picture = zo_kolvane_main(w->bitmap[i]);
        w->bitmap[i] = picture;
        if (picture)
            zo_material3d_checkbitmap(picture, 1);
    }
}

// ---------------------------------------------------------------------------
// Models

// A scene chosen in a file selector, named through the "Model name" dialog; null when
// none was chosen or it does not load.
static zo_tscn3d *askscene(const char *title)
{
    char path[ZO_WBUILDER_TEXTSIZE] = "";
    zo_winbox_fileselect(title, "scn", path, CENTRED, CENTRED);
    // A cancelled selector and a failed load both answer null, which is what ends the loops of the
    // insert and replace commands.
    if (!path[0])
        return nullptr;
    zo_tscn3d *scene = zo_scn3d_load(path);
    if (!scene)
        return nullptr;
    char name[ZO_WBUILDER_TEXTSIZE];
    // The name dialog opens with the file's name as its proposal. The caller owns the returned
    // scene and must store or free it.
    basename(name, path);
    zo_winbox_stringmodify("Model name", name, CENTRED, CENTRED);
    zo_scn3d_setname(scene, name);
    return scene;
}

void zo_wbuilder_modelinsert()
{
    zo_twbuilder *w = ptr_twbuilder;
    if (!zo_wbuilder_neededition())
        return;
    while (zo_tscn3d *scene = askscene("Load scene")) {
        auto **cell = (zo_tscn3d **)zo_array_insertcelldebug(&w->nbmodel, (void **)&w->model,
                                                             (int32_t)sizeof(zo_tscn3d *),
                                                             w->nbmodel, commands_source, __LINE__);
        // Without a cell nobody else holds the scene, so it is freed before the loop ends; the
        // models added earlier stay.
        if (!cell) {
            zo_scn3d_free(scene);
            break;
        }
        *cell = scene;
    }
}

void zo_wbuilder_modeldelete()
{
    zo_twbuilder *w = ptr_twbuilder;
    if (!zo_wbuilder_neededition())
        return;
    for (;;) {
        const int32_t i = choosemodel("Select model to delete");
        if (i < 0)
            break;
        zo_scn3d_free(w->model[i]);
        zo_array_deletecelldebug(&w->nbmodel, (void **)&w->model, (int32_t)sizeof(zo_tscn3d *), i,
                                 commands_source, __LINE__);
        // Slots are renumbered in one pass: with model 2 deleted, a slot holding 2 becomes -1, 5
        // becomes 4 and 1 stays.
        for (int32_t k = 0; k < nblocks(w); k++)
            for (int32_t s = 0; s < ZO_WBUILDER_NBSLOT; s++) {
                int32_t &slot = w->block[k].model[s];
                if (slot == i)
                    slot = -1;
                else if (slot > i)
                    slot--;
            }
        // Instances of the deleted model must go before the others are renumbered. In the reverse
        // order an instance of model i + 1 would be lowered to i and then deleted as well.
        dropinstances(w, [i](int32_t m) { return m == i; });
        for (int32_t k = 0; k < zo_wbuilder_getnbinstance(); k++) {
            zo_twbuilderinstance *n = zo_wbuilder_getindexedinstance(k);
            if (n && n->model > i)
                n->model--;
        }
    }
    // A single check after the loop is enough, since each deletion already adjusted slots and
    // instances; it catches references that were out of range before.
    zo_wbuilder_check();
}

void zo_wbuilder_modelreplace()
{
    zo_twbuilder *w = ptr_twbuilder;
    if (!zo_wbuilder_neededition())
        return;
    // The scene is loaded and named before the model to replace is chosen, so each round asks in
    // that order.
    while (zo_tscn3d *scene = askscene("Select scene")) {
        const int32_t i = choosemodel("Select model to replace");
        // When no target is chosen the loaded scene has no owner yet and is freed here.
        if (i < 0) {
            zo_scn3d_free(scene);
            break;
        }
        zo_scn3d_free(w->model[i]);
        // The index is reused, so every block slot and instance with this number now refers to the
        // new scene.
        w->model[i] = scene;
    }
    zo_wbuilder_check();
}

// ---------------------------------------------------------------------------
// Instances and lights

void zo_wbuilder_instancedelete()
{
    zo_twbuilder *w = ptr_twbuilder;
    if (!zo_wbuilder_neededition())
        return;
    const int32_t count = zo_wbuilder_getnbinstance();
    const int32_t i = choose("Select instance to delete", count, [](int32_t k) {
        return (const char *)zo_wbuilder_getindexedinstance(k)->name;
    });
    // The instance array is touched only for a valid choice, which requires at least one instance.
    // Unlike the model and light commands, this one deletes a single entry per call.
    if (i >= 0)
        zo_xarray_deletecelldebug(w->instance, i, commands_source, __LINE__);
}

void zo_wbuilder_lightdelete()
{
    zo_twbuilder *w = ptr_twbuilder;
    if (!zo_wbuilder_neededition())
        return;
    for (;;) {
        const int32_t i = choose("Select light to delete", w->nblight,
                                 [w](int32_t k) { return w->light[k].name; });
        if (i < 0)
            break;
        // Must come before the deletion, since the lights after the deleted one move in memory.
        // The owners of the lights that remain are detached too, not only the owner of the deleted
        // one.
        releaselights(w);
        // The field is freed while the light is still in the array; once the cell is gone, its
        // pointer would be lost.
        zo_field_free(w->light[i].field);
        zo_array_deletecelldebug(&w->nblight, (void **)&w->light, (int32_t)sizeof(zo_tlight), i,
                                 commands_source, __LINE__);
    }
}
