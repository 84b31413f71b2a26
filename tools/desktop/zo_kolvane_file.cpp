// The paint program's picture files and sizes: a new picture, cropping or extending
// and resampling it, loading any picture format and saving with the storage level
// chosen for the engine's own format, the extension lists grown by plug-ins.
#include "tools/desktop/zo_kolvane.h"

#include "engine/data/zo_str.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"
#include "engine/picture/zo_screen.h"
#include "engine/winbox/zo_winbox.h"

static const char kolvane_loadfilter[] = "kvx,kvq,tga,bmp,dds,gif,iff,lbm,pcx,txc";
static const char kolvane_savefilter[] = "kvx,kvq,txc,tga,gif";
static const char kolvane_loadhook[] = "zo_bitmap_extensionload";
static const char kolvane_savehook[] = "zo_bitmap_extensionsave";
static const char kolvane_ownformat[] = "kvx"; // saved at a chosen storage level

enum {
    KOLVANE_ERRORCOLOR = 0xF800, // red, 16 bits
    KOLVANE_MAXSIDE = 8192,
    KOLVANE_NBCRUNCH = 11, // storage levels 0..10
    KOLVANE_DEFAULTCRUNCH = 5,
};

// ---------------------------------------------------------------------------
// Sizes

// The three size dialogs, each starting from the picture's value; a cancelled dialog
// leaves its value as it was.
static void kolvane_asksize(zo_tbitmap *picture, int32_t *sizex, int32_t *sizey, int32_t *bits)
{
    *sizex = zo_bitmap_getsizex(picture);
    *sizey = zo_bitmap_getsizey(picture);
    *bits = zo_bitmap_getbitpixel(picture);
    zo_winbox_modify("Bitmap size x", sizex, 1, KOLVANE_MAXSIDE, -1, -1);
    zo_winbox_modify("Bitmap size y", sizey, 1, KOLVANE_MAXSIDE, -1, -1);
    zo_winbox_modify("Bitmap bit per pixel", bits, 8, 32, -1, -1);
}

// Asks the size and depth for the picture, then sets its size (scaling the pixels or
// keeping them as they lie) and converts it to the depth.
static void kolvane_resize(zo_tbitmap *picture, bool scale)
{
    int32_t sizex, sizey, bits;
    kolvane_asksize(picture, &sizex, &sizey, &bits);
    if (scale)
        zo_bitmap_changesize(picture, sizex, sizey);
    else
        zo_bitmap_setsize(picture, sizex, sizey);
    zo_bitmap_convert(picture, bits);
}

void zo_kolvane_newpicture()
{
    zo_tkolvane *k = ptr_tkolvane;
    zo_kolvane_recordundo();
    k->filename[0] = 0;
    zo_bitmap_free(k->bitmap);
    k->bitmap = zo_bitmap_create("Kolvane", zo_screen_getsizex(), zo_screen_getsizey(), 24);
    if (k->bitmap)
        kolvane_resize(k->bitmap, false);
}

void zo_kolvane_setsize()
{
    zo_kolvane_recordundo();
    if (ptr_tkolvane->bitmap)
        kolvane_resize(ptr_tkolvane->bitmap, false);
}

void zo_kolvane_changesize()
{
    zo_kolvane_recordundo();
    if (ptr_tkolvane->bitmap)
        kolvane_resize(ptr_tkolvane->bitmap, true);
}

// ---------------------------------------------------------------------------
// Extension lists

void zo_kolvane_getfilter(int32_t save, char *filter)
{
    const char *hook = save ? kolvane_savehook : kolvane_loadhook;
    // the query slot of the picture module's hooks: slots below it stay null
    const uint32_t bufferslot = save ? 2 : 1;
    zo_str_copy(filter, save ? kolvane_savefilter : kolvane_loadfilter);
    char name[ZO_STR_SIZE];
    zo_tfunction function = nullptr;
    for (zo_tplugincallback *e = zo_plugin_callbackgetindexedfunction(0, name, &function); e;
         e = zo_plugin_callbackgetnextfunction(e, name, &function)) {
        if (zo_str_cmpcase(name, hook) != 0)
            continue;
        char extension[ZO_STR_SIZE] = "";
        for (uint32_t slot = 0; slot < bufferslot; slot++)
            zo_plugin_callbacksetvoidparameter(slot, nullptr);
        zo_plugin_callbacksetvoidparameter(bufferslot, extension);
        zo_plugin_callbackrunintfunction(e);
        extension[ZO_STR_SIZE - 1] = 0;
        zo_str_append(filter, ",");
        zo_str_append(filter, extension);
    }
}

// ---------------------------------------------------------------------------
// Loading and saving

zo_tbitmap *zo_kolvane_load()
{
    char filter[ZO_STR_SIZE];
    zo_kolvane_getfilter(0, filter);
    char path[ZO_STR_SIZE] = "";
    zo_winbox_fileselect("Load picture", filter, path, -1, -1);
    path[ZO_STR_SIZE - 1] = 0;
    if (!path[0])
        return nullptr;
    zo_str_copy(ptr_tkolvane->filename, path);
    return zo_bitmap_loadall(path);
}

static bool kolvane_isownformat(const char *path)
{
    char extension[ZO_STR_SIZE];
    zo_str_getfileextension(extension, path);
    return zo_str_cmpcase(extension, kolvane_ownformat) == 0;
}

// Writes the picture: the engine's own format at the storage level chosen in a list
// (closed: the engine's pack level), any other by its extension. 0, or -1 when the
// write failed.
static int32_t kolvane_write(zo_tbitmap *picture, const char *path)
{
    if (!kolvane_isownformat(path))
        return zo_bitmap_saveall(picture, path);
    zo_tbitmap *copy = zo_bitmap_copy(picture);
    if (!copy)
        return -1;
    for (int32_t level = 0; level < KOLVANE_NBCRUNCH; level++) {
        char entry[ZO_STR_SIZE] = "Crunch level ";
        zo_str_appenddec(entry, level);
        if (level == KOLVANE_DEFAULTCRUNCH)
            zo_str_append(entry, " (default)");
        zo_winbox_addselect(level, entry, 0);
    }
    int32_t value = 0;
    char text[ZO_STR_SIZE] = "";
    int32_t level = zo_winbox_listselect(&value, text, -1, -1, 0);
    if (level < 0 || level >= KOLVANE_NBCRUNCH)
        level = zo_sys_getpack();
    zo_bitmap_crunch(copy, level);
    int32_t result = zo_bitmap_saveall(copy, path);
    zo_bitmap_free(copy);
    return result;
}

static void kolvane_reportwrite(const char *function, const char *path)
{
    char line[ZO_STR_SIZE];
    zo_str_copy(line, function);
    zo_str_append(line, "() error: [");
    zo_str_append(line, path);
    zo_str_append(line, "] not written!");
    zo_winbox_printcolorconsol(line, KOLVANE_ERRORCOLOR);
}

// The remembered file name belongs to the edited picture: saving another picture (the
// brush) neither reads nor changes it.
void zo_kolvane_saveas(zo_tbitmap *picture)
{
    if (!picture)
        return;
    char filter[ZO_STR_SIZE];
    zo_kolvane_getfilter(1, filter);
    char path[ZO_STR_SIZE] = "";
    zo_winbox_fileselect("Save picture", filter, path, -1, -1);
    path[ZO_STR_SIZE - 1] = 0;
    if (!path[0])
        return;
    if (kolvane_write(picture, path) != 0) {
        kolvane_reportwrite("zo_kolvane_saveas", path);
        return;
    }
    if (picture == ptr_tkolvane->bitmap)
        zo_str_copy(ptr_tkolvane->filename, path);
}

void zo_kolvane_save(zo_tbitmap *picture)
{
    if (!picture)
        return;
    const char *path = ptr_tkolvane->filename;
    if (picture != ptr_tkolvane->bitmap || !path[0] || zo_file_getsize(path) == 0) {
        zo_kolvane_saveas(picture);
        return;
    }
    zo_file_backup(path);
    if (kolvane_write(picture, path) != 0)
        kolvane_reportwrite("zo_kolvane_save", path);
}
