// Script functions of the localised texts: the operations under their own names
// and the script-only accessors of the entries and of the subtitle style.
#include "engine/data/zo_localizer.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_unicode.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_mem.h"
#include "engine/script/zo_vubwrap.h"

#include <cstring>

// Gives scripts access to the localizer's single shared record, ptr_tlocalizer. Accessors that
// take an index find the entry through localizer_entryat, and the rest read or write the flags,
// prefix and subtitle style directly. Operations such as loading and queueing are registered
// straight from the module. zo_localizer_install sets the flags, position, colour, alignment and
// maximum size, so values a script gave them earlier are lost, while the font and prefix are left
// alone. One list of rows produces both the wrappers and the registration table.
static const char localizer_scriptsource[] = "zo_localizer";

// An entry index out of range makes a getter answer 0 (null) and a setter do nothing.
static zo_tlocalizerentry *localizer_entryat(int32_t index)
{
    // The table is null before zo_localizer_install and after zo_localizer_uninstall, and then
    // every index counts as out of range.
    zo_txarray *x = ptr_tlocalizer->entries;
    return x ? (zo_tlocalizerentry *)zo_xarray_getcell(x, index, 0) : nullptr;
}

// Clearing the slot first and stopping at size - 1 always leaves a terminator: a 20-character
// identifier keeps its first 15 characters in the 16-byte slot. A null text empties the slot. The
// text must not lie inside the slot, since it would be cleared before it is copied.
static void localizer_setslot(char *slot, int32_t size, const char *text)
{
    std::memset(slot, 0, (size_t)size);
    for (int32_t i = 0; text && i < size - 1 && text[i]; i++)
        slot[i] = text[i];
}

static char *localizer_getprefix()
{
    // This is the record's own buffer, not a copy, so a pointer held by the caller shows later
    // changes.
    return ptr_tlocalizer->prefix;
}
static void localizer_setprefix(const char *text)
{
    zo_str_copy(ptr_tlocalizer->prefix, text);
}
static int32_t localizer_getflag()
{
    return (int32_t)ptr_tlocalizer->flags;
}
static void localizer_setflag(int32_t flags)
{
    // Replaces all the flags at once. Install leaves 1 | 2 = 3; setting 1 keeps drawing and turns
    // voices off. To change one flag, combine it with the value from localizer_getflag. The voice
    // flag is read when a voice starts, so one already playing is not stopped here.
    ptr_tlocalizer->flags = (uint32_t)flags;
}
static char *localizer_getidname(int32_t index)
{
    zo_tlocalizerentry *e = localizer_entryat(index);
    // Points into the table entry itself, so it must not be kept across a load, which may move the
    // table, or a free.
    return e ? e->identifier : nullptr;
}
// Nothing checks that identifiers are unique. zo_localizer_getnamedid returns the first match, so
// an entry given an earlier entry's name can no longer be found by it.
static void localizer_setidname(int32_t index, const char *text)
{
    zo_tlocalizerentry *e = localizer_entryat(index);
    if (e)
        localizer_setslot(e->identifier, ZO_LOCALIZER_IDSIZE, text);
}
static char *localizer_getsound(int32_t index)
{
    zo_tlocalizerentry *e = localizer_entryat(index);
    return e ? e->sound : nullptr;
}
// An empty or null text leaves the entry without a voice. Subtitles already queued hold their own
// copy of the sound path and keep the old one.
static void localizer_setsound(int32_t index, const char *text)
{
    zo_tlocalizerentry *e = localizer_entryat(index);
    if (e)
        localizer_setslot(e->sound, ZO_LOCALIZER_SOUNDSIZE, text);
}
static void localizer_setunicode(int32_t index, const char16_t *text)
{
    zo_tlocalizerentry *e = localizer_entryat(index);
    if (!e || !text)
        return;
    // The size leaves out the terminator: a text of 3 units allocates 4 * 2 = 8 bytes, copies 6
    // and then writes the closing zero.
    int32_t n = zo_unicode_getsize(text);
    char16_t *copy = (char16_t *)zo_mem_allocdebug((n + 1) * 2, localizer_scriptsource, __LINE__);
    std::memcpy(copy, text, (size_t)n * 2);
    copy[n] = 0;
    // The old text is freed only after the copy is made, because the argument may be that same
    // text, obtained from zo_localizer_getunicode. Pointers obtained that way are invalid from
    // here on.
    zo_mem_deallocdebug(e->text, localizer_scriptsource, __LINE__);
    e->text = copy;
}
// A result of 0 can mean either a missing entry or one whose time is 0.
static int32_t localizer_gettime(int32_t index)
{
    zo_tlocalizerentry *e = localizer_entryat(index);
    return e ? e->time : 0;
}
// Affects subtitles queued later with time 0. With the entry at 3000, queueing with 0 shows it for
// 3000 ms and queueing with 500 for 500 ms; one already in the ring keeps its time.
static void localizer_settime(int32_t index, int32_t time)
{
    zo_tlocalizerentry *e = localizer_entryat(index);
    if (e)
        e->time = time;
}
static zo_tfont *localizer_getsubtitlefont()
{
    return ptr_tlocalizer->font;
}
// While the font is null, zo_localizer_displaysubtitle returns before advancing the ring, so
// queued subtitles wait and new ones are dropped once 15 are held.
static void localizer_setsubtitlefont(zo_tfont *font)
{
    ptr_tlocalizer->font = font;
}
// The two results go out through pointers, which the "FF" row supplies, and both must be valid.
static void localizer_getsubtitlepos(float *x, float *y)
{
    *x = ptr_tlocalizer->x;
    *y = ptr_tlocalizer->y;
}
static void localizer_setsubtitlepos(float x, float y)
{
    ptr_tlocalizer->x = x;
    ptr_tlocalizer->y = y;
}
static void localizer_getsubtitlecolor(int32_t *red, int32_t *green, int32_t *blue, int32_t *alpha)
{
    *red = ptr_tlocalizer->red;
    *green = ptr_tlocalizer->green;
    *blue = ptr_tlocalizer->blue;
    *alpha = ptr_tlocalizer->alpha;
}
// The four values are stored as given, with no clamping; install sets each to 255.
static void localizer_setsubtitlecolor(int32_t red, int32_t green, int32_t blue, int32_t alpha)
{
    ptr_tlocalizer->red = red;
    ptr_tlocalizer->green = green;
    ptr_tlocalizer->blue = blue;
    ptr_tlocalizer->alpha = alpha;
}
static int32_t localizer_getsubtitlealign()
{
    return ptr_tlocalizer->align;
}
static void localizer_setsubtitlealign(int32_t align)
{
    ptr_tlocalizer->align = align;
}
static int32_t localizer_getsubtitlemaxsize()
{
    return ptr_tlocalizer->maxsize;
}
// Stored unchecked; install starts it at -1.
static void localizer_setsubtitlemaxsize(int32_t size)
{
    ptr_tlocalizer->maxsize = size;
}

// Rows: X(name, native, argument kinds, registration kind). The five that answer
// pointers are void functions; a null actor given to newsubtitle is reported.
#define ZO_LOCALIZER_SCRIPT(X)                                                                     \
    X(ginstall, zo_localizer_ginstall, "o", INT)                                                   \
    X(install, zo_localizer_install, "", INT)                                                      \
    X(uninstall, zo_localizer_uninstall, "", INT)                                                  \
    X(getprefix, localizer_getprefix, "", VOID)                                                    \
    X(setprefix, localizer_setprefix, "t", INT)                                                    \
    X(load, zo_localizer_load, "s", INT)                                                           \
    X(free, zo_localizer_free, "", INT)                                                            \
    X(getflag, localizer_getflag, "", INT)                                                         \
    X(setflag, localizer_setflag, "i", INT)                                                        \
    X(getnbid, zo_localizer_getnbid, "", INT)                                                      \
    X(getidname, localizer_getidname, "i", VOID)                                                   \
    X(setidname, localizer_setidname, "it", INT)                                                   \
    X(getnamedid, zo_localizer_getnamedid, "t", INT)                                               \
    X(getsound, localizer_getsound, "i", VOID)                                                     \
    X(setsound, localizer_setsound, "it", INT)                                                     \
    X(getunicode, zo_localizer_getunicode, "i", VOID)                                              \
    X(setunicode, localizer_setunicode, "ip", INT)                                                 \
    X(gettime, localizer_gettime, "i", INT)                                                        \
    X(settime, localizer_settime, "ii", INT)                                                       \
    X(displaysubtitle, zo_localizer_displaysubtitle, "", INT)                                      \
    X(getsubtitlefont, localizer_getsubtitlefont, "", VOID)                                        \
    X(setsubtitlefont, localizer_setsubtitlefont, "p", INT)                                        \
    X(getsubtitlepos, localizer_getsubtitlepos, "FF", INT)                                         \
    X(setsubtitlepos, localizer_setsubtitlepos, "ff", INT)                                         \
    X(getsubtitlecolor, localizer_getsubtitlecolor, "IIII", INT)                                   \
    X(setsubtitlecolor, localizer_setsubtitlecolor, "iiii", INT)                                   \
    X(getsubtitlealign, localizer_getsubtitlealign, "", INT)                                       \
    X(setsubtitlealign, localizer_setsubtitlealign, "i", INT)                                      \
    X(getsubtitlemaxsize, localizer_getsubtitlemaxsize, "", INT)                                   \
    X(setsubtitlemaxsize, localizer_setsubtitlemaxsize, "i", INT)                                  \
    X(newsubtitle, zo_localizer_newsubtitle, "oii", INT)                                           \
    X(getcurrentsubtitle, zo_localizer_getcurrentsubtitle, "", INT)                                \
    X(deletecurrentsubtitle, zo_localizer_deletecurrentsubtitle, "", INT)                          \
    X(deleteallactivesubtitle, zo_localizer_deleteallactivesubtitle, "", INT)

// The wrappers are generated ahead of the table because its entries receive the row's name and
// kind but not its function. The unused columns still have to be accepted, as both generators read
// the same rows.
#define GEN_ZO_LOCALIZER_DEFINE(name, fn, kinds, kind)                                             \
    ZO_VUBWRAP_DEFINE(localizer, localizer_scriptsource, name, fn, kinds)
ZO_LOCALIZER_SCRIPT(GEN_ZO_LOCALIZER_DEFINE)

static const zo_tvubreg localizer_scripttable[] = {
#define GEN_ZO_LOCALIZER_ENTRY(name, fn, kinds, kind)                                              \
    ZO_VUBWRAP_ENTRY(localizer, "zo_localizer_", name, kind)
    ZO_LOCALIZER_SCRIPT(GEN_ZO_LOCALIZER_ENTRY)};

void zo_localizer_ginstall(zo_tvub *script)
{
    // The array's own size gives the count, so adding or removing a row keeps it right.
    zo_vub_registertable(
        script, localizer_scripttable,
        (int32_t)(sizeof(localizer_scripttable) / sizeof(localizer_scripttable[0])));
}
