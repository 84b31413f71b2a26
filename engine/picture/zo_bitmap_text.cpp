// Text printed into pictures with the window toolkit's fonts: each character blits its
// cell of the font's glyph picture into the target.
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapdraw.h"
#include "engine/winbox/zo_winboxfont.h"

void zo_bitmap_drawtext(zo_tbitmap *picture, int32_t x, int32_t y, const char *text, int32_t font,
                        int32_t mode, int32_t fa, int32_t fr, int32_t fg, int32_t fb)
{
    const zo_twinboxfonttable *table = ptr_twinboxfont;
    if (!picture || !text || font < 0 || font >= table->nbfont || !table->font)
        return;
    const zo_twinboxfont *f = &table->font[font];
    zo_tbitmap *glyphs = f->picture;
    // a font without glyphs, or whose cells do not fit its picture, has nothing to print
    if (!glyphs || f->sizex < 1 || f->sizey < 1)
        return;
    const int32_t perrow = glyphs->sizex / f->sizex;
    if (perrow < 1)
        return;
    // every glyph's blit would bring both pictures raw, target first
    if (*text) {
        zo_bitmap_crunch(picture, 0);
        zo_bitmap_crunch(glyphs, 0);
    }
    int64_t pen = x;
    for (const char *s = text; *s; s++) {
        // advances are never negative: past the right edge nothing more can show
        if (pen >= picture->sizex)
            break;
        int32_t code = (signed char)*s;
        if (code < ZO_WINBOX_FONTFIRSTCHAR || code >= ZO_WINBOX_FONTNBCHAR)
            code = '.';
        const int32_t k = code - ZO_WINBOX_FONTFIRSTCHAR;
        const int32_t row = k / perrow, column = k - row * perrow;
        const int64_t srcx = (int64_t)column * f->sizex, srcy = (int64_t)row * f->sizey;
        if (srcy < glyphs->sizey)
            zo_bitmap_drawbitmapblock(picture, (int32_t)pen, y, (int32_t)srcx, (int32_t)srcy,
                                      f->sizex, f->sizey, glyphs, mode, fa, fr, fg, fb);
        pen += f->advance[code];
    }
}
