// The window toolkit's font table: the glyph pictures and advances of its fonts. The
// table lives in the toolkit's record; the picture module reads it to print text into
// pictures, so both always see the same fonts.
#pragma once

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
    int32_t type;                          // 0 fixed width, 1 proportional, others kept as given
    uint8_t advance[ZO_WINBOX_FONTNBCHAR]; // pen advance in pixels after each code
};

// The growable table: fonts 0 .. nbfont - 1.
struct zo_twinboxfonttable {
    int32_t nbfont;
    zo_twinboxfont *font;
};

// The table inside the toolkit's record; empty until the toolkit's install fills it.
extern zo_twinboxfonttable *const ptr_twinboxfont;
