// The window toolkit's state record and its console channel: every console line
// goes to the driver's console print and into the toolkit's ring of 500 lines.
#ifndef ZO_WINBOX_H
#define ZO_WINBOX_H

#include <cstdint>

struct zo_tvub;
struct zo_tbitmap;

enum {
    ZO_WINBOX_CONSOLNBLINE = 500,  // lines in the console ring
    ZO_WINBOX_CONSOLNBCOLUMN = 70, // bytes per line, no terminator at full length
};

// The toolkit's state record; the rest of the toolkit adds its fields here.
struct zo_twinbox {
    int32_t texteditorstartupcursor[2];
    uint16_t colorwhite;
    // console ring: line 0 the oldest, line 499 the newest
    char *consoltext;      // 500 x 70 bytes, zero-filled when allocated
    uint16_t *consolcolor; // one colour per line, given when the line started
    // the toolkit's logo picture; lines are stored in the ring only while it is loaded
    zo_tbitmap *logo;
};

extern zo_twinbox *const ptr_twinbox;

// Allocate and free the console ring's two arrays (zero-filled); the toolkit's
// install and uninstall call them.
int32_t zo_winbox_consolalloc();
void zo_winbox_consolfree();
// Non-zero while the toolkit is installed (its logo picture loaded) and the ring exists.
int32_t zo_winbox_isconsolinstalled();

// Console channel.
void zo_winbox_printdirectconsol(const char *text, int32_t color);
void zo_winbox_printconsol(const char *text);
void zo_winbox_printcolorconsol(const char *text, int32_t color);
int32_t zo_winbox_getconsolnbline();
// Copies line index (70 bytes and a terminator: the buffer holds 71) and its colour;
// any other index gives the empty text and colour 0. Answers 0, or -1 out of range.
int32_t zo_winbox_getconsolline(int32_t index, char *buffer, int32_t *color);

// Script wrappers of the console channel.
int32_t zo_gwinbox_printconsol();
int32_t zo_gwinbox_printcolorconsol();
int32_t zo_gwinbox_printdirectconsol();
int32_t zo_gwinbox_getconsolnbline();
int32_t zo_gwinbox_getconsolline();
// Registers the console channel's script functions.
void zo_winbox_consolginstall(zo_tvub *script);

#endif
