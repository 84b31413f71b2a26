// Script functions of the font module: the font records, the font list, the print
// settings with the effect table, printing and measuring.
#include "engine/data/zo_str.h"
#include "engine/picture/zo_font.h"
#include "engine/script/zo_vubcallback.h"
#include "engine/script/zo_vubwrap.h"

static const char font_scriptsource[] = "zo_font";

// Forms without a procedural operation of their own.
static char *font_getfontname(zo_tfont *font)
{
    // No copy is made: the pointer leads into the font record and is valid only while the font
    // lives.
    return font->name;
}
static void font_setfontname(zo_tfont *font, const char *name)
{
    // Nothing here checks whether another font already has this name.
    zo_str_copy(font->name, name);
}
static zo_tbitmap *font_getbitmap(zo_tfont *font)
{
    // The sheet stays the font's property and is freed with it, so the caller must not free it.
    return font->picture;
}
static void font_setbitmap(zo_tfont *font, zo_tbitmap *picture)
{
    // Only the pointer changes. Cell sizes, cells per row and the glyph widths stay as they were,
    // so the new sheet must lie on the same grid. The former picture is not freed here, while the
    // new one now belongs to the font.
    font->picture = picture;
}
// Registered under two script names, getmaterial and getmaterialindex, which give the same value.
static int32_t font_getmaterial(zo_tfont *font)
{
    return font->materialindex;
}
static void font_setmaterial(zo_tfont *font, int32_t index)
{
    // The index is stored without a range check and goes straight to the renderer's shader call at
    // the next glyph. The font's cell grid is not adapted to the new material.
    font->materialindex = index;
}
// The result can be the value 1, which stands for render points and must not be used as a picture
// pointer.
static void *font_gettarget()
{
    return ptr_tglobalfont->target;
}
static void font_settarget(void *target)
{
    // One target serves all bitmap fonts and stays set until changed. After printing into a
    // picture, set null to return to the screen, and do so before that picture is freed, since
    // drawglyph would go on drawing into it.
    ptr_tglobalfont->target = target;
}
static int32_t font_getstartchar(zo_tfont *font)
{
    // The code range can be read but has no setter in the table below: the widths array has one
    // cell for each code, so the range cannot change alone.
    return font->startchar;
}
static int32_t font_getnbchar(zo_tfont *font)
{
    // A count, not the last code: with startchar 32, a value of 96 means the last code is 127.
    return font->nbchar;
}
static int32_t font_getcharsizex(zo_tfont *font)
{
    // In sheet pixels, the unit measuring and wrap widths use; the size on screen comes from
    // getscreensizex.
    return font->charsizex;
}
static int32_t font_getcharsizey(zo_tfont *font)
{
    return font->charsizey;
}
static int32_t font_getnbcharx(zo_tfont *font)
{
    // Printing divides by this to find a glyph's row and column on the sheet.
    return font->nbcharx;
}
static int32_t font_getspacesizex(zo_tfont *font)
{
    // Reading needs no more than the field; writing goes through zo_font_setspacesizex, which
    // limits the value.
    return font->spacesizex;
}
static int32_t font_getseparator(zo_tfont *font)
{
    return font->separator;
}
static void font_setseparator(zo_tfont *font, int32_t code)
{
    // Stored as given, but wrapping cuts it to the text's character type: for 8-bit texts 348 acts
    // as 92. Only wrapping treats this code specially; a plain print draws it like any other
    // character.
    font->separator = code;
}
static float font_getdepth()
{
    // Shared by all fonts. It places material glyphs and render points, and plays no part when
    // glyphs are copied to the screen or a picture.
    return ptr_tglobalfont->depth;
}
static float font_getitalicoffset()
{
    // This is the shared setting. While the effect table is enabled, its cells replace it
    // character by character.
    return ptr_tglobalfont->italicoffset;
}
static float font_getsymbolspacing()
{
    // Printing uses the fraction and measuring does not: at 1.5, ten characters advance 15 extra
    // pixels but measure 10.
    return ptr_tglobalfont->symbolspacing;
}

// The release callback is kept only when it names a registered function.
static void setparentscript(zo_tfont *font, void *parentclass, void *callback)
{
    // The check comes before the cast because the font later calls this pointer as a native
    // function, when it is freed.
    zo_font_setparentclass(
        font, parentclass,
        (zo_tfontcallback)zo_vub_checkcallback("zo_font_setparentclass", callback));
}

// X(name, native, argument kinds, result kind), in registration order.
#define ZO_FONT_SCRIPT(X)                                                                          \
    X(ginstall, zo_font_ginstall, "o", INT)                                                        \
    X(getparentclass, zo_font_getparentclass, "o", VOID)                                           \
    X(setparentclass, setparentscript, "opp", INT)                                                 \
    X(install, zo_font_install, "", INT)                                                           \
    X(uninstall, zo_font_uninstall, "", INT)                                                       \
    X(new, zo_font_new, "tpptiiiiffii", VOID)                                                      \
    X(free, zo_font_free, "o", INT)                                                                \
    X(linkfont, zo_font_linkfont, "op", INT)                                                       \
    X(unlinkfont, zo_font_unlinkfont, "op", INT)                                                   \
    X(getnblinkedfont, zo_font_getnblinkedfont, "o", INT)                                          \
    X(getlinkedfont, zo_font_getlinkedfont, "oi", VOID)                                            \
    X(getnbfont, zo_font_getnbfont, "", INT)                                                       \
    X(getindexedfont, zo_font_getindexedfont, "i", VOID)                                           \
    X(getnamedfont, zo_font_getnamedfont, "t", VOID)                                               \
    X(getnextfont, zo_font_getnextfont, "o", VOID)                                                 \
    X(getfontname, font_getfontname, "o", VOID)                                                    \
    X(setfontname, font_setfontname, "ot", INT)                                                    \
    X(gettype, zo_font_gettype, "o", INT)                                                          \
    X(getbitmap, font_getbitmap, "o", VOID)                                                        \
    X(setbitmap, font_setbitmap, "op", INT)                                                        \
    X(getmaterial, font_getmaterial, "o", INT)                                                     \
    X(setmaterial, font_setmaterial, "oi", INT)                                                    \
    X(gettarget, font_gettarget, "", VOID)                                                         \
    X(settarget, font_settarget, "o", INT)                                                         \
    X(getstartchar, font_getstartchar, "o", INT)                                                   \
    X(getnbchar, font_getnbchar, "o", INT)                                                         \
    X(getmaterialindex, font_getmaterial, "o", INT)                                                \
    X(getcharsizex, font_getcharsizex, "o", INT)                                                   \
    X(getcharsizey, font_getcharsizey, "o", INT)                                                   \
    X(getnbcharx, font_getnbcharx, "o", INT)                                                       \
    X(getscreensizex, zo_font_getscreensizex, "o", FLOAT)                                          \
    X(getscreensizey, zo_font_getscreensizey, "o", FLOAT)                                          \
    X(setscreensize, zo_font_setscreensize, "off", INT)                                            \
    X(pixeltoscreenx, zo_font_pixeltoscreenx, "of", FLOAT)                                         \
    X(pixeltoscreeny, zo_font_pixeltoscreeny, "of", FLOAT)                                         \
    X(screentopixelx, zo_font_screentopixelx, "of", FLOAT)                                         \
    X(screentopixely, zo_font_screentopixely, "of", FLOAT)                                         \
    X(getproportionnalsizex, zo_font_getproportionnalsizex, "oi", INT)                             \
    X(setproportionnalsizex, zo_font_setproportionnalsizex, "oii", INT)                            \
    X(getspacesizex, font_getspacesizex, "o", INT)                                                 \
    X(setspacesizex, zo_font_setspacesizex, "oi", INT)                                             \
    X(getseparator, font_getseparator, "o", INT)                                                   \
    X(setseparator, font_setseparator, "oi", INT)                                                  \
    X(getdepth, font_getdepth, "", FLOAT)                                                          \
    X(setdepth, zo_font_setdepth, "f", INT)                                                        \
    X(getitalicoffset, font_getitalicoffset, "", FLOAT)                                            \
    X(setitalicoffset, zo_font_setitalicoffset, "f", INT)                                          \
    X(getsymbolspacing, font_getsymbolspacing, "", FLOAT)                                          \
    X(setsymbolspacing, zo_font_setsymbolspacing, "f", INT)                                        \
    X(geteffecttablesize, zo_font_geteffecttablesize, "", INT)                                     \
    X(seteffecttablesize, zo_font_seteffecttablesize, "i", INT)                                    \
    X(enableeffecttable, zo_font_enableeffecttable, "", INT)                                       \
    X(disableeffecttable, zo_font_disableeffecttable, "", INT)                                     \
    X(seteffecttablecell, zo_font_seteffecttablecell, "ifiiiif", INT)                              \
    X(strprint, zo_font_strprint, "otffiiii", INT)                                                 \
    X(unicodeprint, zo_font_unicodeprint, "opffiiii", INT)                                         \
    X(strprintwrap, zo_font_strprintwrap, "otffiiiiii", INT)                                       \
    X(unicodeprintwrap, zo_font_unicodeprintwrap, "opffiiiiii", INT)                               \
    X(strgettextsize, zo_font_strgettextsize, "ot", INT)                                           \
    X(unicodegettextsize, zo_font_unicodegettextsize, "op", INT)                                   \
    X(strgetwrapnbline, zo_font_strgetwrapnbline, "oti", INT)                                      \
    X(unicodegetwrapnbline, zo_font_unicodegetwrapnbline, "opi", INT)

// The list above is expanded twice, first into one wrapper per row and then into one table entry
// per row, so an added row is both defined and registered. The kinds string has one letter per
// native argument, in order: "off" for setscreensize is the font and two floats. It must match the
// native's parameters when either changes.
#define ZO_VUBWRAP_DEFINE_font(name, fn, kinds, kind)                                              \
    ZO_VUBWRAP_DEFINE(font, font_scriptsource, name, fn, kinds)
// Uses only the name and the result kind. Script names get the prefix given here, so getfontname
// is reached as zo_font_getfontname although its native is the static font_getfontname.
#define ZO_VUBWRAP_ENTRY_font(name, fn, kinds, kind) ZO_VUBWRAP_ENTRY(font, "zo_font_", name, kind)
// Must stay ahead of the table, whose entries refer to the wrappers defined here.
ZO_FONT_SCRIPT(ZO_VUBWRAP_DEFINE_font)
static const zo_tvubreg font_scripttable[] = {ZO_FONT_SCRIPT(ZO_VUBWRAP_ENTRY_font)};

// Also the first row of its own table, so a script can call it to register the module in another
// script.
void zo_font_ginstall(zo_tvub *script)
{
    // The count is taken from the array, so adding or removing rows needs no change here.
    zo_vub_registertable(script, font_scripttable,
                         (int32_t)(sizeof(font_scripttable) / sizeof(font_scripttable[0])));
}
