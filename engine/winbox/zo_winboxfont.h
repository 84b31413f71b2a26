// The window toolkit's font table: the glyph pictures and advances of its fonts, which
// the toolkit's install fills and the picture module reads to print text into pictures.
#ifndef ZO_WINBOXFONT_H
#define ZO_WINBOXFONT_H

#include <cstdint>

struct zo_tbitmap;

enum {
    ZO_WINBOX_NBFONT = 4,         // fonts the toolkit installs
    ZO_WINBOX_FONTNBCHAR = 128,   // character codes 0 to 127 carry an advance
    ZO_WINBOX_FONTFIRSTCHAR = 32, // the code held by cell 0 of a glyph picture
};

// One font. The glyph picture holds equal cells of sizex x sizey pixels laid out row
// by row, cell k holding the character of code 32 + k.
struct zo_twinboxfont {
    zo_tbitmap *picture;
    int32_t sizex;                         // cell width in pixels
    int32_t sizey;                         // cell height in pixels
    int32_t flag;                          // the toolkit's own; the picture module ignores it
    uint8_t advance[ZO_WINBOX_FONTNBCHAR]; // pen advance in pixels after each code
};

struct zo_twinboxfonttable {
    int32_t nbfont; // fonts in use, from font 0
    zo_twinboxfont font[ZO_WINBOX_NBFONT];
};

// Empty (no font) until the toolkit's install fills it.
inline zo_twinboxfonttable zo_winbox_fonttable = {};
inline zo_twinboxfonttable *const ptr_twinboxfont = &zo_winbox_fonttable;

#endif
