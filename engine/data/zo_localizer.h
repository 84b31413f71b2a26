// Localised text entries: the texts the player reads and hears, loaded from UTF-16
// tables (identifier, spoken sound, text, display time per line) and looked up by
// identifier, and the ring of timed subtitles drawn each frame with their voices.
#pragma once

#include <cstdint>

struct zo_tvub;
struct zo_txarray;
struct zo_tfont;
struct zo_tbase;
struct zo_tactor;

enum {
    ZO_LOCALIZER_IDSIZE = 16,    // identifier: at most 15 characters and a terminator
    ZO_LOCALIZER_SOUNDSIZE = 32, // sound path: at most 31 characters and a terminator
    ZO_LOCALIZER_NBSLOT = 16,    // subtitle ring slots; one always stays free
    ZO_LOCALIZER_SLOTTEXT = 512, // units of a ring slot's text buffer
};

// One table entry, or one ring slot.
struct zo_tlocalizerentry {
    char identifier[ZO_LOCALIZER_IDSIZE]; // not filled in ring slots
    char sound[ZO_LOCALIZER_SOUNDSIZE];   // empty when the entry has no voice
    char16_t *text;   // entries: own copy of the text; ring slots: a 512-unit buffer
    int32_t index;    // entries: own index; ring slots: the index of the entry shown
    int32_t time;     // display time in milliseconds
    zo_tactor *actor; // ring slots: the actor that speaks the voice
};

enum { ZO_LOCALIZER_DRAW = 1, ZO_LOCALIZER_VOICE = 2 };

struct zo_tlocalizer {
    char prefix[512]; // kept for scripts; no operation of the module uses it
    zo_tfont *font;   // the subtitle font; nothing is drawn while it is null
    uint32_t flags;   // ZO_LOCALIZER_DRAW, ZO_LOCALIZER_VOICE
    float x, y;
    int32_t red, green, blue, alpha;
    int32_t align;
    int32_t maxsize;
    int32_t current; // read position in the ring
    int32_t next;    // write position in the ring; the ring is empty when equal
    int32_t elapsed; // milliseconds the current subtitle has been shown
    zo_tbase *base;  // the level whose actors speak the voices, or null
    zo_txarray *entries;
    zo_txarray *ring;
};

extern zo_tlocalizer *const ptr_tlocalizer;

void zo_localizer_install();
void zo_localizer_uninstall();
// Appends the entries of a localisation table (UTF-16 with a byte-order mark).
void zo_localizer_load(const char *name);
void zo_localizer_free();
int32_t zo_localizer_getnbid();
// First entry whose identifier equals the text ignoring ASCII case, or -1.
int32_t zo_localizer_getnamedid(const char *identifier);
// The entry's text, null for an index out of range.
char16_t *zo_localizer_getunicode(int32_t index);
// Queues the entry as a subtitle spoken by the actor; time 0 takes the entry's.
void zo_localizer_newsubtitle(zo_tactor *actor, int32_t index, int32_t time);
// Draws the current subtitle and advances the ring; once per frame.
void zo_localizer_displaysubtitle();
// Entry index of the subtitle shown, -1 when the ring is empty.
int32_t zo_localizer_getcurrentsubtitle();
void zo_localizer_deletecurrentsubtitle();
void zo_localizer_deleteallactivesubtitle();

// Script registration: the 34 script functions of the module.
void zo_localizer_ginstall(zo_tvub *script);
