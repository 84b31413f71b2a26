// Script functions of the localised texts: the operations under their own names
// and the script-only accessors of the entries and of the subtitle style.
#include "engine/data/zo_localizer.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_unicode.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_mem.h"
#include "engine/script/zo_vubwrap.h"

#include <cstring>

static const char zo_localizer_scriptsource[] = "zo_localizer";

// An entry index out of range makes a getter answer 0 (null) and a setter do nothing.
static zo_tlocalizerentry *zo_localizer_entryat(int32_t index)
{
    zo_txarray *x = ptr_tlocalizer->entries;
    return x ? (zo_tlocalizerentry *)zo_xarray_getcell(x, index, 0) : nullptr;
}

static void zo_localizer_setslot(char *slot, int32_t size, const char *text)
{
    std::memset(slot, 0, (size_t)size);
    for (int32_t i = 0; text && i < size - 1 && text[i]; i++)
        slot[i] = text[i];
}

static char *zo_localizer_getprefix()
{
    return ptr_tlocalizer->prefix;
}
static void zo_localizer_setprefix(const char *text)
{
    zo_str_copy(ptr_tlocalizer->prefix, text);
}
static int32_t zo_localizer_getflag()
{
    return (int32_t)ptr_tlocalizer->flags;
}
static void zo_localizer_setflag(int32_t flags)
{
    ptr_tlocalizer->flags = (uint32_t)flags;
}
static char *zo_localizer_getidname(int32_t index)
{
    zo_tlocalizerentry *e = zo_localizer_entryat(index);
    return e ? e->identifier : nullptr;
}
static void zo_localizer_setidname(int32_t index, const char *text)
{
    zo_tlocalizerentry *e = zo_localizer_entryat(index);
    if (e)
        zo_localizer_setslot(e->identifier, ZO_LOCALIZER_IDSIZE, text);
}
static char *zo_localizer_getsound(int32_t index)
{
    zo_tlocalizerentry *e = zo_localizer_entryat(index);
    return e ? e->sound : nullptr;
}
static void zo_localizer_setsound(int32_t index, const char *text)
{
    zo_tlocalizerentry *e = zo_localizer_entryat(index);
    if (e)
        zo_localizer_setslot(e->sound, ZO_LOCALIZER_SOUNDSIZE, text);
}
static void zo_localizer_setunicode(int32_t index, const char16_t *text)
{
    zo_tlocalizerentry *e = zo_localizer_entryat(index);
    if (!e || !text)
        return;
    int32_t n = zo_unicode_getsize(text);
    char16_t *copy =
        (char16_t *)zo_mem_allocdebug((n + 1) * 2, zo_localizer_scriptsource, __LINE__);
    std::memcpy(copy, text, (size_t)n * 2);
    copy[n] = 0;
    zo_mem_deallocdebug(e->text, zo_localizer_scriptsource, __LINE__);
    e->text = copy;
}
static int32_t zo_localizer_gettime(int32_t index)
{
    zo_tlocalizerentry *e = zo_localizer_entryat(index);
    return e ? e->time : 0;
}
static void zo_localizer_settime(int32_t index, int32_t time)
{
    zo_tlocalizerentry *e = zo_localizer_entryat(index);
    if (e)
        e->time = time;
}
static zo_tfont *zo_localizer_getsubtitlefont()
{
    return ptr_tlocalizer->font;
}
static void zo_localizer_setsubtitlefont(zo_tfont *font)
{
    ptr_tlocalizer->font = font;
}
static void zo_localizer_getsubtitlepos(float *x, float *y)
{
    *x = ptr_tlocalizer->x;
    *y = ptr_tlocalizer->y;
}
static void zo_localizer_setsubtitlepos(float x, float y)
{
    ptr_tlocalizer->x = x;
    ptr_tlocalizer->y = y;
}
static void zo_localizer_getsubtitlecolor(int32_t *red, int32_t *green, int32_t *blue,
                                          int32_t *alpha)
{
    *red = ptr_tlocalizer->red;
    *green = ptr_tlocalizer->green;
    *blue = ptr_tlocalizer->blue;
    *alpha = ptr_tlocalizer->alpha;
}
static void zo_localizer_setsubtitlecolor(int32_t red, int32_t green, int32_t blue, int32_t alpha)
{
    ptr_tlocalizer->red = red;
    ptr_tlocalizer->green = green;
    ptr_tlocalizer->blue = blue;
    ptr_tlocalizer->alpha = alpha;
}
static int32_t zo_localizer_getsubtitlealign()
{
    return ptr_tlocalizer->align;
}
static void zo_localizer_setsubtitlealign(int32_t align)
{
    ptr_tlocalizer->align = align;
}
static int32_t zo_localizer_getsubtitlemaxsize()
{
    return ptr_tlocalizer->maxsize;
}
static void zo_localizer_setsubtitlemaxsize(int32_t size)
{
    ptr_tlocalizer->maxsize = size;
}

// Rows: X(name, native, argument kinds, registration kind). The five that answer
// pointers are void functions; a null actor given to newsubtitle is reported.
#define ZO_LOCALIZER_SCRIPT(X)                                                                     \
    X(ginstall, zo_localizer_ginstall, "o", INT)                                                   \
    X(install, zo_localizer_install, "", INT)                                                      \
    X(uninstall, zo_localizer_uninstall, "", INT)                                                  \
    X(getprefix, zo_localizer_getprefix, "", VOID)                                                 \
    X(setprefix, zo_localizer_setprefix, "t", INT)                                                 \
    X(load, zo_localizer_load, "s", INT)                                                           \
    X(free, zo_localizer_free, "", INT)                                                            \
    X(getflag, zo_localizer_getflag, "", INT)                                                      \
    X(setflag, zo_localizer_setflag, "i", INT)                                                     \
    X(getnbid, zo_localizer_getnbid, "", INT)                                                      \
    X(getidname, zo_localizer_getidname, "i", VOID)                                                \
    X(setidname, zo_localizer_setidname, "it", INT)                                                \
    X(getnamedid, zo_localizer_getnamedid, "t", INT)                                               \
    X(getsound, zo_localizer_getsound, "i", VOID)                                                  \
    X(setsound, zo_localizer_setsound, "it", INT)                                                  \
    X(getunicode, zo_localizer_getunicode, "i", VOID)                                              \
    X(setunicode, zo_localizer_setunicode, "ip", INT)                                              \
    X(gettime, zo_localizer_gettime, "i", INT)                                                     \
    X(settime, zo_localizer_settime, "ii", INT)                                                    \
    X(displaysubtitle, zo_localizer_displaysubtitle, "", INT)                                      \
    X(getsubtitlefont, zo_localizer_getsubtitlefont, "", VOID)                                     \
    X(setsubtitlefont, zo_localizer_setsubtitlefont, "p", INT)                                     \
    X(getsubtitlepos, zo_localizer_getsubtitlepos, "FF", INT)                                      \
    X(setsubtitlepos, zo_localizer_setsubtitlepos, "ff", INT)                                      \
    X(getsubtitlecolor, zo_localizer_getsubtitlecolor, "IIII", INT)                                \
    X(setsubtitlecolor, zo_localizer_setsubtitlecolor, "iiii", INT)                                \
    X(getsubtitlealign, zo_localizer_getsubtitlealign, "", INT)                                    \
    X(setsubtitlealign, zo_localizer_setsubtitlealign, "i", INT)                                   \
    X(getsubtitlemaxsize, zo_localizer_getsubtitlemaxsize, "", INT)                                \
    X(setsubtitlemaxsize, zo_localizer_setsubtitlemaxsize, "i", INT)                               \
    X(newsubtitle, zo_localizer_newsubtitle, "oii", INT)                                           \
    X(getcurrentsubtitle, zo_localizer_getcurrentsubtitle, "", INT)                                \
    X(deletecurrentsubtitle, zo_localizer_deletecurrentsubtitle, "", INT)                          \
    X(deleteallactivesubtitle, zo_localizer_deleteallactivesubtitle, "", INT)

#define GEN_ZO_LOCALIZER_DEFINE(name, fn, kinds, kind)                                             \
    ZO_VUBWRAP_DEFINE(localizer, zo_localizer_scriptsource, name, fn, kinds)
ZO_LOCALIZER_SCRIPT(GEN_ZO_LOCALIZER_DEFINE)

static const zo_tvubreg zo_localizer_scripttable[] = {
#define GEN_ZO_LOCALIZER_ENTRY(name, fn, kinds, kind)                                              \
    ZO_VUBWRAP_ENTRY(localizer, "zo_localizer_", name, kind)
    ZO_LOCALIZER_SCRIPT(GEN_ZO_LOCALIZER_ENTRY)};

void zo_localizer_ginstall(zo_tvub *script)
{
    zo_vub_registertable(
        script, zo_localizer_scripttable,
        (int32_t)(sizeof(zo_localizer_scripttable) / sizeof(zo_localizer_scripttable[0])));
}
