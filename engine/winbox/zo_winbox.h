// The window toolkit: its state record, install and theme, fonts and text, and its
// console channel (every console line goes to the driver's console print and into the
// toolkit's ring of 500 lines).
#pragma once

#include <cstdint>

#include "engine/winbox/zo_winboxfont.h"

struct zo_tvub;
struct zo_tbitmap;
struct zo_twinboxselect;

enum {
    ZO_WINBOX_CONSOLNBLINE = 500,  // lines in the console ring
    ZO_WINBOX_CONSOLNBCOLUMN = 70, // bytes per line, no terminator at full length
    ZO_WINBOX_NBCOLOR = 5,         // theme colours
    ZO_WINBOX_NBSKIN = 17,         // skin pictures
    ZO_WINBOX_TEXTSIZE = 512,      // text buffers of the input editors
    ZO_WINBOX_ICONSIZE = 24,       // icons are 24 x 24 pixels
    ZO_WINBOX_ICONPERROW = 20,     // icons in a row of the icon sheet
};

// Fixed font indices of the fonts the install inserts.
enum {
    ZO_WINBOX_FONTLOW = 0,          // 4 x 6 fixed
    ZO_WINBOX_FONTMONOSPACED = 1,   // 8 x 12 fixed: console lines and lists
    ZO_WINBOX_FONTPROPORTIONAL = 2, // 8 x 12 proportional: menu titles
    ZO_WINBOX_FONTBOLD = 3,         // 8 x 12 fixed
};

// The skin pictures in load order: X(field, file name, unpacked at install).
// The logo's presence is the toolkit's installed condition.
#define ZO_WINBOX_SKINS(X)                                                                         \
    X(logo, "winbox/logoorvandel.kvx", 1)                                                          \
    X(winbackground, "winbox/winbackground.kvx", 0)                                                \
    X(mainmenu, "winbox/mainmenu.kvx", 0)                                                          \
    X(submenuselect, "winbox/submenuselect.kvx", 0)                                                \
    X(icons, "winbox/icons.kvx", 0)                                                                \
    X(winbutton, "winbox/winbutton.kvx", 1)                                                        \
    X(winborderleft, "winbox/winborderleft.kvx", 1)                                                \
    X(winborderright, "winbox/winborderright.kvx", 1)                                              \
    X(winborderbottom, "winbox/winborderbottom.kvx", 1)                                            \
    X(button, "winbox/button.kvx", 0)                                                              \
    X(hscroller, "winbox/hscroller.kvx", 0)                                                        \
    X(hcursor, "winbox/hcursor.kvx", 0)                                                            \
    X(vscroller, "winbox/vscroller.kvx", 0)                                                        \
    X(vcursor, "winbox/vcursor.kvx", 0)                                                            \
    X(colorpck, "winbox/colorpck.kvx", 0)                                                          \
    X(progressbar, "winbox/progressbar.kvx", 0)                                                    \
    X(checkbox, "winbox/checkbox.kvx", 0)

// One theme colour: the RGB565 value (low 16 bits) and its 8-bit components.
struct zo_twinboxcolor {
    int32_t value;
    int32_t a, r, g, b;
};

// The toolkit's one record, zero at load.
struct zo_twinbox {
    zo_twinboxcolor color[ZO_WINBOX_NBCOLOR]; // 0 text, 1..3 window fills, 4 highlight
    zo_twinboxfonttable fonts;                // the font table (ptr_twinboxfont)
#define GEN_ZO_WINBOX_SKINFIELD(field, file, unpack) zo_tbitmap *field;
    ZO_WINBOX_SKINS(GEN_ZO_WINBOX_SKINFIELD)
#undef GEN_ZO_WINBOX_SKINFIELD
    int32_t menufirstpage;   // page of menu titles shown in the menu bar
    int32_t selectfirst;     // first shown entry of the selector, kept across calls
    int32_t listselectfirst; // first shown entry of the list selector, kept across calls
    int32_t menunbtitle;     // menu titles per page; 2 after install
    // console ring: line 0 the oldest, line 499 the newest
    char *consoltext;                   // 500 x 70 bytes, zero-filled when allocated
    uint16_t *consolcolor;              // one colour per line, given when the line started
    int32_t consolfirstline;            // console line shown at the top of the console views
    char savedvolume[512];              // current volume when install ran
    char saveddirectory[512];           // current directory when install ran
    int32_t nbselect;                   // entries waiting for the next selector
    zo_twinboxselect *select;           // growable array of those entries
    int32_t texteditornbblock;          // lines in the text editor's block buffer
    char *texteditorblock;              // growable array of 512-byte lines; freed at uninstall
    int32_t texteditorstartupcursor[2]; // column and line where the text editor starts
    int32_t texteditorscroll[2];        // first shown column and line of the text editor
    int32_t fielddepth;                 // nesting depth of open field editor windows
};

extern zo_twinbox *const ptr_twinbox;

// ---------------------------------------------------------------------------
// Install and theme

// 0, or -1 when the logo picture is missing (the toolkit then stays not installed).
int32_t zo_winbox_install();
// Does nothing unless installed.
void zo_winbox_uninstall();
// 1 while the toolkit is installed (its logo picture loaded), else 0.
int32_t zo_winbox_isinstalled();
// RGB565 values of the theme colours (0..65535).
int32_t zo_winbox_getcolor0();
int32_t zo_winbox_getcolor1();
int32_t zo_winbox_getcolor2();
int32_t zo_winbox_getcolor3();
int32_t zo_winbox_getcolor4();
// Registers the toolkit's script functions into a script class.
void zo_winbox_ginstall(zo_tvub *script);
// Script names the registration gives, in order, and how many (all 153 of the
// toolkit's names).
int32_t zo_winbox_getnbscriptfunction();
const char *zo_winbox_getscriptfunctionname(int32_t index);

// ---------------------------------------------------------------------------
// Fonts and text. Colours are RGB565 values; font indices count from 0.

// Index of the new font, or -1 for a null picture; the table owns the picture.
int32_t zo_winbox_insertfont(zo_tbitmap *picture, int32_t width, int32_t height, int32_t type);
void zo_winbox_freefont();
// A wrong index or a type other than the font's frees the offered picture.
void zo_winbox_replacefont(zo_tbitmap *picture, int32_t width, int32_t height, int32_t index,
                           int32_t type);
int32_t zo_winbox_getfontsizex(int32_t font);
int32_t zo_winbox_getfontsizey(int32_t font);
int32_t zo_winbox_getfonttype(int32_t font);
// Advance of a code; a code outside 32..127 counts as '.'.
int32_t zo_winbox_getfontcellsize(int32_t font, int32_t code);
int32_t zo_winbox_getfonttextsize(int32_t font, const char *text);
// First font whose picture name equals the name, ignoring case; -1 when none.
int32_t zo_winbox_getnamedfont(const char *name);
// The font picture's name, null outside the table.
const char *zo_winbox_getfontname(int32_t font);
// A new 24 x 24 16-bit picture "Icon" holding icon n; null without the icon sheet.
zo_tbitmap *zo_winbox_createicon(int32_t n);
// Syntax class in force at position: -1 code, -2 comment, -3 "string", -4 'string'.
int32_t zo_winbox_getsyntaxcolorfont(const char *text, int32_t position);
// Colours -1..-4 select syntax colouring starting in that class.
void zo_winbox_printfont(const char *text, int32_t x, int32_t y, int32_t font, int32_t color);
// flags: 1 underline, 2 thickened, 4 halo, 8 drop shadow, 16 engraved; shadow colour
// -1 is theme colour 0, light colour -1 theme colour 3.
void zo_winbox_printfontextended(const char *text, int32_t x, int32_t y, int32_t font,
                                 int32_t color, int32_t shadowcolor, int32_t lightcolor,
                                 int32_t flags);
void zo_winbox_printpasswordfont(const char *text, int32_t x, int32_t y, int32_t font,
                                 int32_t color);
// Line input into a 512-byte text; width is the visible characters minus 2. The
// blocking forms loop until Enter, Escape, a left click or the end of input.
void zo_winbox_inputfont(char *text, int32_t width, int32_t x, int32_t y, int32_t backcolor,
                         int32_t font, int32_t textcolor);
void zo_winbox_inputpasswordfont(char *text, int32_t width, int32_t x, int32_t y, int32_t backcolor,
                                 int32_t font, int32_t textcolor);
// One frame of input: 1 when Enter was typed, else 0.
int32_t zo_winbox_inputfontdynamic(char *text, int32_t width, int32_t x, int32_t y,
                                   int32_t backcolor, int32_t font, int32_t textcolor);

// ---------------------------------------------------------------------------
// Console channel

// Allocate and free the console ring's two arrays (zero-filled); the toolkit's
// install and uninstall call them.
int32_t zo_winbox_consolalloc();
void zo_winbox_consolfree();
// Non-zero while the toolkit is installed (its logo picture loaded) and the ring exists.
int32_t zo_winbox_isconsolinstalled();

void zo_winbox_printdirectconsol(const char *text, int32_t color);
void zo_winbox_printconsol(const char *text);
void zo_winbox_printcolorconsol(const char *text, int32_t color);
int32_t zo_winbox_getconsolnbline();
// Count of console prints so far (a caller compares two readings to see whether
// anything was printed in between).
uint32_t zo_winbox_getconsolprintcount();
// Copies line index (70 bytes and a terminator: the buffer holds 71) and its colour;
// any other index gives the empty text and colour 0. Answers 0, or -1 out of range.
int32_t zo_winbox_getconsolline(int32_t index, char *buffer, int32_t *color);

// ---------------------------------------------------------------------------
// Windows, resources and polling; menus; dialogs.
#include "engine/winbox/zo_winboxdialog.h"
#include "engine/winbox/zo_winboxmenu.h"
#include "engine/winbox/zo_winboxres.h"
#include "engine/winbox/zo_winboxwindow.h"
