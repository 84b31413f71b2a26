// Fonts: glyph grids cut from a picture (bitmap fonts, drawn by copying pixels) or
// from a world material's texture (material fonts), fixed or proportional, with
// fallback fonts; the print settings they share; printing, wrapping and measuring.
#pragma once

#include <cstdint>

struct zo_tbitmap;
struct zo_tvub;
struct zo_txarray;
struct zo_tworld3d;

typedef void (*zo_tfontcallback)(void *parentclass);

enum {
    ZO_FONT_NAMESIZE = 512,
    ZO_FONT_BITMAP = 0,
    ZO_FONT_BITMAPPROPORTIONAL = 1,
    ZO_FONT_MATERIAL = 2,
    ZO_FONT_MATERIALPROPORTIONAL = 3,
    ZO_FONT_SEPARATOR = 92,     // the backslash breaks a wrapped line
    ZO_FONT_MAXCHAR = 512,      // characters a wrap or a measure looks at
    ZO_FONT_MAXEFFECT = 512,    // cells of the effect table
    ZO_FONT_MATERIALSIDE = 256, // side of the texture a material font's grid lies on
};

struct zo_tfont {
    void *parentclass;               // owner (the class layer's wrapper), or null
    zo_tfontcallback parentcallback; // told when the font is freed
    char name[ZO_FONT_NAMESIZE];
    zo_tbitmap *picture;   // bitmap fonts: the glyph sheet, owned by the font
    int32_t materialindex; // material fonts: the material in its world's list
    int32_t startchar;
    int32_t nbchar;    // codes startchar to startchar + nbchar - 1
    int32_t type;      // ZO_FONT_BITMAP ... ZO_FONT_MATERIALPROPORTIONAL
    int32_t charsizex; // glyph cell in sheet pixels, at least 1
    int32_t charsizey;
    float screensizex; // bitmap fonts: always the cell size
    float screensizey;
    int32_t nbcharx;      // cells per sheet row when printing, at least 1
    zo_txarray *widths;   // nbchar int32_t: each glyph's width in pixels
    int32_t spacesizex;   // a space and a character no font holds
    int32_t separator;    // forces a new line when wrapping
    zo_txarray *linkfont; // fallback fonts (zo_tfont *), in link order, or null
};

// Per-character print effect: cell n applies to the n-th character of a print.
struct zo_tfonteffect {
    float yoffset;
    int32_t alpha;
    int32_t red;
    int32_t green;
    int32_t blue;
    float italicoffset;
};

struct zo_tglobalfont {
    zo_txarray *fonts;  // free list of zo_tfont cells; a font never moves
    void *target;       // bitmap fonts print into: null the screen, 1 render points, else a picture
    float italicoffset; // material glyphs: shift of the quad's lower edge
    float symbolspacing; // extra pixels after every character
    int32_t effecttableenabled;
    zo_txarray *effecttable; // zo_tfonteffect cells, or null
    float depth;             // z of material glyphs and render points
};
extern zo_tglobalfont *const ptr_tglobalfont;

void zo_font_install();
void zo_font_uninstall(); // fonts are freed one by one before

// A new font, or null without its picture (types 0 and 1) or material (2 and 3).
// Char sizes and chars per row below 1 are taken as 1.
zo_tfont *zo_font_new(const char *name, zo_tbitmap *picture, zo_tworld3d *world3d,
                      const char *materialname, int32_t startchar, int32_t nbchar,
                      int32_t charsizex, int32_t charsizey, float screensizex, float screensizey,
                      int32_t nbcharx, int32_t type);
// Frees the glyph sheet of a bitmap font, tells the owner, and unlinks the font from
// every font that links it.
void zo_font_free(zo_tfont *font);
void *zo_font_getparentclass(zo_tfont *font);
void zo_font_setparentclass(zo_tfont *font, void *parentclass, zo_tfontcallback callback);
void zo_font_linkfont(zo_tfont *font, zo_tfont *linked);
void zo_font_unlinkfont(zo_tfont *font, zo_tfont *linked);
int32_t zo_font_getnblinkedfont(zo_tfont *font);
zo_tfont *zo_font_getlinkedfont(zo_tfont *font, int32_t n);
int32_t zo_font_getnbfont();
zo_tfont *zo_font_getindexedfont(int32_t n); // n of 0 or less: the first
zo_tfont *zo_font_getnamedfont(const char *name);
zo_tfont *zo_font_getnextfont(zo_tfont *font);
int32_t zo_font_gettype(zo_tfont *font);
float zo_font_getscreensizex(zo_tfont *font);
float zo_font_getscreensizey(zo_tfont *font);
void zo_font_setscreensize(zo_tfont *font, float x, float y); // material fonts only
float zo_font_pixeltoscreenx(zo_tfont *font, float x);
float zo_font_pixeltoscreeny(zo_tfont *font, float y);
float zo_font_screentopixelx(zo_tfont *font, float x);
float zo_font_screentopixely(zo_tfont *font, float y);
int32_t zo_font_getproportionnalsizex(zo_tfont *font, int32_t code);
void zo_font_setproportionnalsizex(zo_tfont *font, int32_t code, int32_t width);
void zo_font_setspacesizex(zo_tfont *font, int32_t width); // limited to 0 .. char size x
void zo_font_setdepth(float z);
void zo_font_setitalicoffset(float v);
void zo_font_setsymbolspacing(float v);
int32_t zo_font_geteffecttablesize();
void zo_font_seteffecttablesize(int32_t n); // 0 .. 512 zeroed cells, left disabled
void zo_font_enableeffecttable();           // only when a table exists
void zo_font_disableeffecttable();
void zo_font_seteffecttablecell(int32_t index, float yoffset, int32_t alpha, int32_t red,
                                int32_t green, int32_t blue, float italicoffset);

// Printing at (x, y), the top-left of the first glyph. Bitmap fonts blend each glyph
// in mode 9 with (a, r, g, b) as the channel factors, into the target. Wrapping
// breaks at spaces and at the separator within width pixels (0: 512 cells); align 0
// left, 1 centred, 2 right, 3 justified (the last line and separator-ended lines left).
void zo_font_strprint(zo_tfont *font, const char *text, float x, float y, int32_t a, int32_t r,
                      int32_t g, int32_t b);
void zo_font_unicodeprint(zo_tfont *font, const char16_t *text, float x, float y, int32_t a,
                          int32_t r, int32_t g, int32_t b);
void zo_font_strprintwrap(zo_tfont *font, const char *text, float x, float y, int32_t a, int32_t r,
                          int32_t g, int32_t b, int32_t width, int32_t align);
void zo_font_unicodeprintwrap(zo_tfont *font, const char16_t *text, float x, float y, int32_t a,
                              int32_t r, int32_t g, int32_t b, int32_t width, int32_t align);
// Width in cell pixels of at most 512 characters; symbol spacing counts truncated.
int32_t zo_font_strgettextsize(zo_tfont *font, const char *text);
int32_t zo_font_unicodegettextsize(zo_tfont *font, const char16_t *text);
// Lines a wrapped print makes (width 0 stays 0 here: a line per word).
int32_t zo_font_strgetwrapnbline(zo_tfont *font, const char *text, int32_t width);
int32_t zo_font_unicodegetwrapnbline(zo_tfont *font, const char16_t *text, int32_t width);

// Script registration (62 names).
void zo_font_ginstall(zo_tvub *script);
