// The window toolkit's record, its install and uninstall (skin pictures, mouse cursor,
// built-in fonts, theme colours) and the theme-colour accessors.
#include <cstring>

#include "engine/files/zo_file.h"
#include "engine/kernel/zo_mem.h"
#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"
#include "engine/winbox/zo_winbox.h"

static const char winbox_source[] = "zo_winbox.cpp";

static zo_twinbox winbox_record;
zo_twinbox *const ptr_twinbox = &winbox_record;
zo_twinboxfonttable *const ptr_twinboxfont = &winbox_record.fonts;

// The mouse cursor picture the install hands to the mouse module; freed at uninstall.
static zo_tbitmap *winbox_cursor;

static const char winbox_cursorfile[] = "winbox/cursor.kvx";
enum { ZO_WINBOX_CURSORTYPE = 8 };

// The skin pictures in load order, as fields of the record.
static constexpr struct {
    zo_tbitmap *zo_twinbox::*field;
    const char *file;
    int32_t unpack;
} zo_winbox_skin[ZO_WINBOX_NBSKIN] = {
#define GEN_ZO_WINBOX_SKINROW(field, file, unpack) {&zo_twinbox::field, file, unpack},
    ZO_WINBOX_SKINS(GEN_ZO_WINBOX_SKINROW)
#undef GEN_ZO_WINBOX_SKINROW
};

// The built-in fonts in insertion order, so their indices are fixed.
static constexpr struct {
    const char *file;
    int32_t width, height, type;
} zo_winbox_builtinfont[ZO_WINBOX_NBFONT] = {
    {"winbox/font_orvandellow.kvx", 4, 6, 0},
    {"winbox/font_orvandelmonospaced.kvx", 8, 12, 0},
    {"winbox/font_orvandelproportional.kvx", 8, 12, 1},
    {"winbox/font_orvandelbold.kvx", 8, 12, 0},
};

// Theme colours after install: RGB565 value, then alpha, red, green, blue.
static constexpr zo_twinboxcolor winbox_theme[ZO_WINBOX_NBCOLOR] = {
    {0x0000, 255, 0, 0, 0},       {0x4208, 255, 64, 64, 64},    {0x8410, 255, 128, 128, 128},
    {0xC618, 255, 192, 192, 192}, {0xFFFF, 255, 255, 255, 255},
};

int32_t zo_winbox_isinstalled()
{
    return ptr_twinbox->logo ? 1 : 0;
}

int32_t zo_winbox_install()
{
    std::memset(ptr_twinbox, 0, sizeof(*ptr_twinbox));
    zo_file_getcurrentvolume(ptr_twinbox->savedvolume);
    zo_file_getcurrentdirectory(ptr_twinbox->saveddirectory);
    ptr_twinbox->menunbtitle = 2;
    zo_winbox_consolalloc();

    ptr_twinbox->logo = zo_bitmap_load(zo_winbox_skin[0].file);
    if (!ptr_twinbox->logo) {
        // not installed: nothing will uninstall, so the ring must not outlive this call
        zo_winbox_consolfree();
        return -1;
    }
    zo_bitmap_crunch(ptr_twinbox->logo, 0);
    for (int32_t i = 1; i < ZO_WINBOX_NBSKIN; i++) {
        zo_tbitmap *picture = zo_bitmap_load(zo_winbox_skin[i].file);
        if (picture && zo_winbox_skin[i].unpack)
            zo_bitmap_crunch(picture, 0);
        ptr_twinbox->*zo_winbox_skin[i].field = picture;
    }

    winbox_cursor = zo_bitmap_load(winbox_cursorfile);
    zo_mouse_setcursorbitmap(winbox_cursor, ZO_WINBOX_CURSORTYPE);

    for (const auto &f : zo_winbox_builtinfont)
        zo_winbox_insertfont(zo_bitmap_load(f.file), f.width, f.height, f.type);

    for (int32_t i = 0; i < ZO_WINBOX_NBCOLOR; i++)
        ptr_twinbox->color[i] = winbox_theme[i];
    return 0;
}

void zo_winbox_uninstall()
{
    if (!zo_winbox_isinstalled())
        return;
    zo_mem_deallocdebug(ptr_twinbox->texteditorblock, winbox_source, __LINE__);
    ptr_twinbox->texteditorblock = nullptr;
    ptr_twinbox->texteditornbblock = 0;
    // entries added for a selector that never opened would outlive the record's reset
    zo_winbox_freeselect();

    zo_mouse_setcursorbitmap(nullptr, ZO_WINBOX_CURSORTYPE);
    zo_bitmap_free(winbox_cursor);
    winbox_cursor = nullptr;

    zo_file_setcurrentvolume(ptr_twinbox->savedvolume);
    zo_file_setcurrentdirectory(ptr_twinbox->saveddirectory);

    zo_winbox_freefont();
    for (const auto &skin : zo_winbox_skin) {
        zo_bitmap_free(ptr_twinbox->*skin.field);
        ptr_twinbox->*skin.field = nullptr;
    }
    zo_winbox_consolfree();
}

int32_t zo_winbox_getcolor0()
{
    return ptr_twinbox->color[0].value & 0xFFFF;
}
int32_t zo_winbox_getcolor1()
{
    return ptr_twinbox->color[1].value & 0xFFFF;
}
int32_t zo_winbox_getcolor2()
{
    return ptr_twinbox->color[2].value & 0xFFFF;
}
int32_t zo_winbox_getcolor3()
{
    return ptr_twinbox->color[3].value & 0xFFFF;
}
int32_t zo_winbox_getcolor4()
{
    return ptr_twinbox->color[4].value & 0xFFFF;
}
