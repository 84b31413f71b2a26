// The texture editor window, its batch commands and the edit of one texture.
#include "tools/editors/zo_textureed.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_base.h"
#include "engine/data/zo_str.h"
#include "engine/kernel/zo_mem.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapcoder.h"
#include "engine/picture/zo_bitmapfile.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/desktop/zo_kolvane.h"

static const char textureed_source[] = "zo_textureed";

namespace
{

enum {
    CENTRED = -1,
    SORTED = 1,
    UNSORTED = 0,
    SYSTEMEXTRA = 1536,
    BAR = 256,
    FONT = 2,
};

struct Format {
    const char *text;
    const char *extension;
};
const Format formats[] = {
    {"Kvx - Kolvane file format", ".kvx"},
    {"Kvq - Old Kolvane 4 file format", ".kvq"},
    {"Tga - Targa file format", ".tga"},
    {"Gif - Compuserve file format", ".gif"},
};

struct Slot {
    const char *name;
    int32_t x, y;
};
const Slot slots[ZO_TEXTUREED_NBSLOT] = {
    {"Text0", 2, 10}, {"Text1", 71, 10}, {"Text2", 140, 10}, {"Text3", 209, 10},
    {"Text4", 2, 97}, {"Text5", 71, 97}, {"Text6", 140, 97}, {"Text7", 209, 97},
};

zo_tworld3d *worldof(zo_tbase *base)
{
    return base ? zo_base_getworld3d(base) : nullptr;
}

zo_tbitmap *texture(zo_tworld3d *world, int32_t i)
{
    return zo_material3d_getbitmap(zo_world3d_getindexedmaterial3d(world, i));
}

void cut(char *out, const char *text)
{
    const size_t length = text ? std::strlen(text) : 0;
    const size_t limit = (size_t)ZO_TEXTUREED_LINE;
    const size_t keep = length < limit ? length : limit;
    if (keep)
        std::memcpy(out, text, keep);
    out[keep] = 0;
}

void warn(const char *file)
{
    char line[600];
    std::snprintf(line, sizeof line, "Warning, texture not found: %s", file);
    zo_winbox_printcolorconsol(line, zo_bitmap_pixelconvert24to16(255, 0, 0));
}

// The picture moves into the record, which keeps its address; the emptied record of
// the loaded picture still shares the moved blocks and is released as plain memory.
void mergeinto(zo_tbitmap *record, zo_tbitmap *loaded)
{
    zo_bitmap_merge(record, loaded);
    zo_mem_deallocdebug(loaded, textureed_source, __LINE__);
}

} // namespace

zo_tbitmap *zo_baseed_texturepreview(zo_tbitmap *picture)
{
    zo_tbitmap *copy = zo_bitmap_copy(picture);
    if (!copy)
        return nullptr;
    zo_bitmap_decrunch(copy);
    zo_bitmap_convert(copy, 16);
    zo_bitmap_changesize(copy, ZO_TEXTUREED_PREVIEW, ZO_TEXTUREED_PREVIEW);
    return copy;
}

void zo_baseed_texturelines(zo_tbitmap *picture, zo_tbitmap *preview, char lines[3][18])
{
    char text[600];
    cut(lines[0], zo_bitmap_getname(picture));
    std::snprintf(text, sizeof text, "%d*%d*%d*%d*%s", zo_bitmap_getsizex(picture),
                  zo_bitmap_getsizey(picture), picture ? picture->bitpixel : 0,
                  zo_bitmap_getcrunch(picture), zo_bitmap_isalphapresent(picture) ? "argb" : "rgb");
    cut(lines[1], text);
    std::snprintf(text, sizeof text, "%d*%" PRId64, zo_bitmap_getnbcolor(preview),
                  (int64_t)zo_bitmap_getsize(picture) + SYSTEMEXTRA);
    cut(lines[2], text);
}

void zo_baseed_texturefilename(const char *name, const char *extension, char *out)
{
    const char *start = name ? name : "";
    for (const char *p = start; *p; p++)
        if (*p == '/' || *p == '\\' || *p == ':')
            start = p + 1;
    size_t length = std::strcspn(start, ".");
    std::snprintf(out, 512, "%.*s%s", (int)length, start, extension ? extension : "");
}

const char *zo_baseed_textureaskformat()
{
    for (int32_t i = 0; i < (int32_t)std::size(formats); i++)
        zo_winbox_addselect(i, formats[i].text, 0);
    int32_t value = 0;
    char text[512] = "";
    const int32_t chosen = zo_winbox_select("Select picture format to export", &value, text,
                                            CENTRED, CENTRED, UNSORTED);
    if (chosen < 0 || chosen >= (int32_t)std::size(formats))
        return nullptr;
    // the dialog's navigation moves the current folder; the name picked is not used
    char folder[512] = "";
    zo_winbox_fileselect("Select directory", "*", folder, CENTRED, CENTRED);
    return formats[chosen].extension;
}

void zo_baseed_textureimportall(zo_tbase *base)
{
    zo_tworld3d *world = worldof(base);
    if (!world)
        return;
    const char *extension = zo_baseed_textureaskformat();
    if (!extension)
        return;
    zo_twbwindow *progress = zo_winbox_installprogress(CENTRED, CENTRED);
    zo_winbox_printconsol("Importing textures...");
    const char *worldtext = "Importing world3d textures...";
    zo_winbox_progress(progress, worldtext, 0, 0);
    char file[512];
    for (int32_t i = 0; i < zo_world3d_getnbmaterial3d(world); i++) {
        zo_tmaterial3d *material = zo_world3d_getindexedmaterial3d(world, i);
        zo_baseed_texturefilename(zo_bitmap_getname(zo_material3d_getbitmap(material)), extension,
                                  file);
        zo_tbitmap *loaded = zo_bitmap_loadall(file);
        if (!loaded) {
            warn(file);
        } else {
            zo_winbox_printconsol(file);
            if (zo_tbitmap *record = zo_material3d_getbitmap(material)) {
                mergeinto(record, loaded);
            } else {
                zo_material3d_setbitmap(material, loaded);
            }
            zo_material3d_check(material);
        }
        const int32_t n = zo_world3d_getnbmaterial3d(world);
        zo_winbox_progress(progress, worldtext, 0, n > 0 ? BAR * i / n : BAR);
    }
    zo_winbox_progress(progress, worldtext, 0, BAR);
    const char *basetext = "Importing base textures...";
    const int32_t m = zo_base_getnbbitmap(base);
    for (int32_t j = 0; j < m; j++) {
        zo_tmaterial3d *material = zo_base_getindexedbitmapmaterial3d(base, j);
        zo_baseed_texturefilename(zo_bitmap_getname(zo_material3d_getbitmap(material)), extension,
                                  file);
        zo_tbitmap *loaded = zo_bitmap_loadall(file);
        if (!loaded) {
            warn(file);
        } else {
            zo_winbox_printconsol(file);
            zo_bitmap_free(zo_material3d_getbitmap(material));
            material->bitmap = nullptr;
            zo_material3d_setbitmap(material, loaded);
        }
        zo_winbox_progress(progress, basetext, 0, BAR * j / m);
    }
    zo_winbox_progress(progress, basetext, 0, BAR);
    zo_winbox_uninstallprogress(progress);
}

void zo_baseed_textureexportall(zo_tbase *base)
{
    zo_tworld3d *world = worldof(base);
    if (!world)
        return;
    const char *extension = zo_baseed_textureaskformat();
    if (!extension)
        return;
    char file[512];
    for (int32_t i = 0; i < zo_world3d_getnbmaterial3d(world); i++) {
        zo_tbitmap *picture = texture(world, i);
        zo_baseed_texturefilename(zo_bitmap_getname(picture), extension, file);
        if (zo_bitmap_saveall(picture, file) < 0) {
            char line[600];
            std::snprintf(line, sizeof line, "Cannot write texture: %s", file);
            zo_winbox_printcolorconsol(line, zo_bitmap_pixelconvert24to16(255, 0, 0));
        }
    }
}

void zo_baseed_texturestatistic(zo_tworld3d *world)
{
    if (!world)
        return;
    const int32_t n = zo_world3d_getnbmaterial3d(world);
    int64_t sum[6] = {0, 0, 0, 0, 0, 0};
    for (int32_t i = 0; i < n; i++) {
        zo_tbitmap *p = texture(world, i);
        const int64_t area = (int64_t)zo_bitmap_getsizex(p) * zo_bitmap_getsizey(p);
        sum[0] += (int64_t)zo_bitmap_getsize(p) + SYSTEMEXTRA;
        sum[1] += area / 2 + 1024;
        sum[2] += area + 64;
        sum[3] += area * 2;
        sum[4] += zo_bitmap_isalphapresent(p) ? area : area / 2;
        sum[5] += area * 4;
    }
    static const char *const labels[] = {
        "Texture size in system memory: ",       "Texture size 4 bits in video memory: ",
        "Texture size 8 bits in video memory: ", "Texture size 16 bits in video memory: ",
        "Texture size s3tc in video memory: ",   "Texture size 32 bits in video memory: ",
    };
    char line[200];
    std::snprintf(line, sizeof line, "Number of textures: %d", n);
    zo_winbox_printconsol(line);
    for (int32_t k = 0; k < 6; k++) {
        std::snprintf(line, sizeof line, "%s%" PRId64, labels[k], sum[k]);
        zo_winbox_printconsol(line);
    }
    zo_winbox_consol(CENTRED, CENTRED);
}

void zo_baseed_edittexture(zo_tbase *base, int32_t index)
{
    zo_tworld3d *world = worldof(base);
    if (!world)
        return;
    const int32_t n = zo_world3d_getnbmaterial3d(world);
    if (index == -1) {
        for (int32_t i = 0; i < n; i++)
            zo_winbox_addselect(i, zo_bitmap_getname(texture(world, i)), 0);
        int32_t value = 0;
        char text[512] = "";
        index = zo_winbox_select("Select texture", &value, text, CENTRED, CENTRED, SORTED);
    }
    if (index < 0 || index >= n)
        return;
    zo_tbitmap *record = texture(world, index);
    if (!record)
        return;
    char name[ZO_BITMAP_NAMESIZE];
    zo_str_copy(name, zo_bitmap_getname(record));
    zo_tbitmap *edited = zo_kolvane_main(zo_bitmap_copy(record));
    if (!edited)
        return;
    if (zo_winbox_request("Do you want to save your modifications?", CENTRED, CENTRED) == 0) {
        mergeinto(record, edited);
        zo_bitmap_setname(record, name);
    } else {
        zo_bitmap_free(edited);
    }
}

void zo_baseed_textureeditor(zo_tbase *base)
{
    zo_tworld3d *world = worldof(base);
    if (!world || zo_world3d_getnbmaterial3d(world) <= 0)
        return;
    zo_twinboxmenu *menu = zo_winbox_createmenu();
    for (const char *item :
         {"Import all", "Export all", "Statistic", zo_winbox_menuseparator, "Exit"})
        zo_winbox_addmenu(menu, "File", item);
    for (const char *item : {"Load", "Close", "Launch"})
        zo_winbox_addmenu(menu, "Plugin", item);
    const int32_t importall = zo_winbox_getmenu(menu, "File", "Import all");
    const int32_t exportall = zo_winbox_getmenu(menu, "File", "Export all");
    const int32_t statistic = zo_winbox_getmenu(menu, "File", "Statistic");
    const int32_t exit = zo_winbox_getmenu(menu, "File", "Exit");
    const int32_t pluginload = zo_winbox_getmenu(menu, "Plugin", "Load");
    const int32_t pluginclose = zo_winbox_getmenu(menu, "Plugin", "Close");
    const int32_t pluginlaunch = zo_winbox_getmenu(menu, "Plugin", "Launch");
    const char *title = "Texture editor";
    zo_tbitmap *content = zo_winbox_windowcreatebitmap(
        title, 289, 174, menu, zo_winbox_getcolor1(), zo_winbox_getcolor2(), zo_winbox_getcolor3());
    zo_twbwindow *w = zo_winbox_windowcreate(title, content, menu, 0, CENTRED, CENTRED);
    if (!w) {
        zo_winbox_freemenu(menu);
        return;
    }
    for (const Slot &s : slots)
        zo_winbox_windowcreateboxressource(w, s.name, "", s.x, s.y, 64, 64, 0);
    int32_t first = 0, minimum = 0, maximum = zo_world3d_getnbmaterial3d(world), inertia = 0;
    zo_winbox_windowcreatevscrollerressource(w, "Name", "", 278, 10, &minimum, &maximum, 4, &first,
                                             &inertia, 0);
    int32_t code = 0;
    for (;;) {
        if (code == exit)
            break;
        if (code == importall)
            zo_baseed_textureimportall(base);
        else if (code == exportall)
            zo_baseed_textureexportall(base);
        else if (code == statistic)
            zo_baseed_texturestatistic(world);
        else if (code == pluginload)
            zo_orvandel_pluginload();
        else if (code == pluginclose)
            zo_orvandel_pluginclose();
        else if (code == pluginlaunch)
            zo_orvandel_pluginlaunch("", nullptr, nullptr, nullptr);
        for (int32_t k = 0; k < ZO_TEXTUREED_NBSLOT; k++)
            if (zo_winbox_windowtestressource(w, slots[k].name)) {
                if (first + k < zo_world3d_getnbmaterial3d(world))
                    zo_material3d_edit(zo_world3d_getindexedmaterial3d(world, first + k));
                break;
            }
        zo_winbox_windowdisplay(w);
        maximum = zo_world3d_getnbmaterial3d(world);
        for (int32_t k = 0; k < ZO_TEXTUREED_NBSLOT; k++) {
            if (first + k >= zo_world3d_getnbmaterial3d(world))
                continue;
            zo_tbitmap *picture = texture(world, first + k);
            zo_tbitmap *preview = zo_baseed_texturepreview(picture);
            const int32_t px = zo_winbox_windowgetposxressource(w, slots[k].name);
            const int32_t py = zo_winbox_windowgetposyressource(w, slots[k].name);
            if (preview)
                zo_winbox_windowdrawbitmap(w, px + 2, py + 2, preview, 0);
            char lines[3][18];
            zo_baseed_texturelines(picture, preview, lines);
            for (int32_t l = 0; l < 3; l++)
                zo_winbox_windowprint(w, lines[l], px, py + 136 + 12 * l, FONT,
                                      zo_winbox_getcolor4());
            zo_bitmap_free(preview);
        }
        int32_t px = -1, py = -1;
        code = zo_winbox_windowtest(w, &px, &py);
        if (code == -1)
            break;
    }
    zo_winbox_windowkill(w);
}

// ---------------------------------------------------------------------------
// Script bindings
