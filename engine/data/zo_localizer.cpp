// Localised text entries: the table loaded from UTF-16 localisation files, lookups
// by identifier, and the ring of timed subtitles with their voices.
#include "engine/data/zo_localizer.h"

#include "engine/base/zo_actor.h"
#include "engine/base/zo_automat.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_unicode.h"
#include "engine/data/zo_vubline.h"
#include "engine/data/zo_xarray.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/media/zo_sound.h"

#include <cstring>

static zo_tlocalizer localizer_record;
zo_tlocalizer *const ptr_tlocalizer = &localizer_record;

static const char localizer_source[] = "zo_localizer";

static zo_tlocalizerentry *localizer_entry(int32_t index)
{
    zo_tlocalizer *l = ptr_tlocalizer;
    return l->entries ? (zo_tlocalizerentry *)zo_xarray_getcell(l->entries, index, 0) : nullptr;
}

static zo_tlocalizerentry *localizer_slot(int32_t slot)
{
    zo_tlocalizer *l = ptr_tlocalizer;
    return l->ring ? (zo_tlocalizerentry *)zo_xarray_getcell(l->ring, slot, 0) : nullptr;
}

static int32_t localizer_after(int32_t slot)
{
    return (slot + 1) % ZO_LOCALIZER_NBSLOT;
}

// Copies a text into a fixed slot, cut to its width less the terminator.
static void localizer_setslot(char *slot, int32_t size, const char *text)
{
    std::memset(slot, 0, (size_t)size);
    for (int32_t i = 0; text && i < size - 1 && text[i]; i++)
        slot[i] = text[i];
}

static char16_t *localizer_copytext(const char16_t *text)
{
    int32_t n = zo_unicode_getsize(text);
    char16_t *copy = (char16_t *)zo_mem_allocdebug((n + 1) * 2, localizer_source, __LINE__);
    std::memcpy(copy, text, (size_t)n * 2);
    copy[n] = 0;
    return copy;
}

// ---------------------------------------------------------------------------
// Install

void zo_localizer_install()
{
    zo_tlocalizer *l = ptr_tlocalizer;
    l->flags = ZO_LOCALIZER_DRAW | ZO_LOCALIZER_VOICE;
    l->x = 128.0f;
    l->y = 221.0f;
    l->red = l->green = l->blue = l->alpha = 255;
    l->align = 1;
    l->maxsize = -1;
    l->elapsed = 0;
    // the ring starts empty: its slots are new buffers that hold nothing yet
    l->current = l->next = 0;
    l->entries =
        zo_xarray_newarraydebug((int32_t)sizeof(zo_tlocalizerentry), localizer_source, __LINE__);
    l->ring =
        zo_xarray_newarraydebug((int32_t)sizeof(zo_tlocalizerentry), localizer_source, __LINE__);
    for (int32_t i = 0; i < ZO_LOCALIZER_NBSLOT; i++) {
        zo_tlocalizerentry *slot =
            (zo_tlocalizerentry *)zo_xarray_insertcellenddebug(l->ring, localizer_source, __LINE__);
        slot->text = (char16_t *)zo_mem_clearallocdebug(ZO_LOCALIZER_SLOTTEXT * 2, localizer_source,
                                                        __LINE__);
    }
}

void zo_localizer_uninstall()
{
    zo_tlocalizer *l = ptr_tlocalizer;
    zo_localizer_free();
    zo_xarray_freedebug(l->entries, localizer_source, __LINE__);
    l->entries = nullptr;
    for (int32_t i = 0; i < ZO_LOCALIZER_NBSLOT; i++) {
        zo_tlocalizerentry *slot = localizer_slot(i);
        if (slot)
            zo_mem_deallocdebug(slot->text, localizer_source, __LINE__);
    }
    zo_xarray_freedebug(l->ring, localizer_source, __LINE__);
    l->ring = nullptr;
}

// ---------------------------------------------------------------------------
// The table

// A localisation file: a byte-order mark, then one entry per line: the identifier,
// the sound path and the text, each in double quotes, and the time in milliseconds.
void zo_localizer_load(const char *name)
{
    zo_tlocalizer *l = ptr_tlocalizer;
    int32_t size = zo_file_getsize(name);
    if (!l->entries || size <= 0)
        return;
    int32_t h = -1;
    zo_file_open(name, &h, 1);
    if (h < 0)
        return;
    char16_t line[512], field[512];
    char text[512];
    int32_t position = 2; // the byte-order mark is skipped unread
    while (zo_vub_unicodereadline(h, size, line, &position) == 0) {
        if (zo_vub_unicodegetfield(field, line, 0) == -1)
            continue; // a blank or comment line
        // each line brings an entry (the table may move to a larger block) and its text
        // copy: asked for before they are made; the file is read no further otherwise
        int64_t table = (int64_t)zo_array_capacity(zo_xarray_getnbcell(l->entries) + 1) *
                        (int64_t)sizeof(zo_tlocalizerentry);
        if (!zo_lowmem_canalloc(table) || !zo_lowmem_canalloc((int64_t)sizeof line)) {
            zo_sys_loaderror("zo_localizer_load", name, "not enough memory!");
            break;
        }
        zo_tlocalizerentry *e = (zo_tlocalizerentry *)zo_xarray_insertcellenddebug(
            l->entries, localizer_source, __LINE__);
        if (!e)
            break;
        e->index = zo_xarray_getnbcell(l->entries) - 1;
        zo_unicode_convertstr(text, field);
        localizer_setslot(e->identifier, ZO_LOCALIZER_IDSIZE, text);
        if (zo_vub_unicodegetfield(field, line, 1) == -1)
            field[0] = 0;
        zo_unicode_convertstr(text, field);
        localizer_setslot(e->sound, ZO_LOCALIZER_SOUNDSIZE, text);
        if (zo_vub_unicodegetfield(field, line, 2) == -1)
            field[0] = 0;
        e->text = localizer_copytext(field);
        if (zo_vub_unicodegetfield(field, line, 3) == -1)
            field[0] = 0;
        e->time = zo_unicode_dectoint(field);
    }
    zo_file_close(h);
}

void zo_localizer_free()
{
    zo_tlocalizer *l = ptr_tlocalizer;
    if (!l->entries)
        return;
    for (int32_t i = 0; i < zo_xarray_getnbcell(l->entries); i++)
        zo_mem_deallocdebug(localizer_entry(i)->text, localizer_source, __LINE__);
    zo_xarray_deletealldebug(l->entries, localizer_source, __LINE__);
}

int32_t zo_localizer_getnbid()
{
    zo_tlocalizer *l = ptr_tlocalizer;
    return l->entries ? zo_xarray_getnbcell(l->entries) : 0;
}

int32_t zo_localizer_getnamedid(const char *identifier)
{
    if (!identifier)
        return -1;
    for (int32_t i = 0; i < zo_localizer_getnbid(); i++)
        if (zo_str_cmpcase(localizer_entry(i)->identifier, identifier) == 0)
            return i;
    return -1;
}

char16_t *zo_localizer_getunicode(int32_t index)
{
    zo_tlocalizerentry *e = localizer_entry(index);
    return e ? e->text : nullptr;
}

// ---------------------------------------------------------------------------
// Subtitles

// Starts the voice of a subtitle at its actor, when voices are on and the subtitle
// has a sound, at the hearing distance of the actor's behaviour machine (2000.0
// without one); a subtitle that starts on being queued then drops its sound from the
// cache. Without a base (no level installed) no voice plays.
static void localizer_startvoice(const zo_tlocalizerentry *slot, bool uncache)
{
    zo_tlocalizer *l = ptr_tlocalizer;
    if (!(l->flags & ZO_LOCALIZER_VOICE) || !slot->sound[0] || !l->base)
        return;
    zo_tautomat *automat = zo_actor_getptrautomat(slot->actor);
    const float distance = automat ? zo_automat_getsounddistance(automat) : 2000.0f;
    zo_actor_playsound(l->base, slot->actor, slot->sound, 255, 256, ZO_ACTOR_SOUNDKEEP, distance);
    if (uncache)
        zo_sound_uncache(slot->sound);
}

// Draws the slot's text when drawing is on: zo_font_unicodeprintwrap(font, text,
// red, green, blue, alpha, maxsize, align, x, y), which joins here with the fonts.
static void localizer_draw(const zo_tlocalizerentry *slot)
{
    if (!(ptr_tlocalizer->flags & ZO_LOCALIZER_DRAW))
        return;
    (void)slot;
}

void zo_localizer_newsubtitle(zo_tactor *actor, int32_t index, int32_t time)
{
    zo_tlocalizer *l = ptr_tlocalizer;
    zo_tlocalizerentry *e = localizer_entry(index);
    if (!e || !l->ring)
        return;
    if (localizer_after(l->next) == l->current)
        return; // the ring is full
    zo_tlocalizerentry *slot = localizer_slot(l->next);
    zo_unicode_copy(slot->text, e->text);
    std::memcpy(slot->sound, e->sound, ZO_LOCALIZER_SOUNDSIZE);
    slot->index = index;
    slot->time = time != 0 ? time : e->time;
    slot->actor = actor;
    bool wasempty = l->next == l->current;
    l->next = localizer_after(l->next);
    if (wasempty)
        localizer_startvoice(slot, true);
}

void zo_localizer_displaysubtitle()
{
    zo_tlocalizer *l = ptr_tlocalizer;
    if (!l->font || !l->ring || l->current == l->next)
        return;
    zo_tlocalizerentry *slot = localizer_slot(l->current);
    if (l->elapsed <= slot->time) {
        localizer_draw(slot);
        l->elapsed += zo_driver_gettimer();
        return;
    }
    l->current = localizer_after(l->current);
    l->elapsed = 0;
    if (l->current == l->next)
        return;
    slot = localizer_slot(l->current);
    localizer_draw(slot);
    localizer_startvoice(slot, false);
    l->elapsed += zo_driver_gettimer();
}

int32_t zo_localizer_getcurrentsubtitle()
{
    zo_tlocalizer *l = ptr_tlocalizer;
    if (!l->ring || l->current == l->next)
        return -1;
    return localizer_slot(l->current)->index;
}

void zo_localizer_deletecurrentsubtitle()
{
    zo_tlocalizer *l = ptr_tlocalizer;
    if (l->current == l->next)
        return;
    l->current = localizer_after(l->current);
    l->elapsed = 0;
}

void zo_localizer_deleteallactivesubtitle()
{
    zo_tlocalizer *l = ptr_tlocalizer;
    l->current = l->next;
    l->elapsed = 0;
    if (!l->base)
        return;
    for (int32_t i = 0; i < l->base->nbactor; i++)
        if (l->base->actor[i].automat)
            zo_actor_stopsound(&l->base->actor[i]);
}
