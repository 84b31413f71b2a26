// Printing with fonts: one line glyph by glyph with the fallback fonts and the effect
// table, word wrapping with alignment, and measuring; each for 8-bit and 16-bit texts.
#include "engine/picture/zo_font.h"

#include "engine/3d/render/zo_render.h"
#include "engine/data/zo_xarray.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"

namespace
{

// Characters as unsigned codes: bytes 0 to 255, 16-bit units 0 to 65535.
inline int32_t code(char c)
{
    // Plain char may be signed. Without the cast byte 233 would become -23, and a font whose codes
    // start at 0 or above would never hold it.
    return (uint8_t)c;
}
inline int32_t code(char16_t c)
{
    return (uint16_t)c;
}

// The range is half open: startchar 32 with nbchar 96 holds 32 to 127. The width lookup and the
// cell arithmetic use c - startchar as an index without testing it, so they need this to have
// answered true first.
bool holds(const zo_tfont *font, int32_t c)
{
    return c >= font->startchar && c - font->startchar < font->nbchar;
}

// The font that draws c: the font itself for its own codes and the space, else the
// most recently linked font holding it, else the font itself (c is then missing).
zo_tfont *choose(zo_tfont *font, int32_t c)
{
    // The space is settled before any search, so its width comes from the font asked for even when
    // a linked font holds code 32.
    if (c == 32 || holds(font, c))
        return font;
    // Only the font's own links are searched. The links of a linked font are not followed, so two
    // fonts linking each other cannot loop here.
    for (int32_t i = zo_font_getnblinkedfont(font) - 1; i >= 0; i--) {
        zo_tfont *linked = zo_font_getlinkedfont(font, i);
        if (linked && holds(linked, c))
            return linked;
    }
    // The answer does not tell a missing character from a found one, which is why callers test
    // holds again on the font they get.
    return font;
}

int32_t glyphwidth(const zo_tfont *font, int32_t c)
{
    return *static_cast<int32_t *>(zo_xarray_getcell(font->widths, c - font->startchar, 0));
}

// A glyph of a material font: one quad of the renderer over the cell's texels, its
// lower edge shifted by the italic offset.
void drawmaterialglyph(const zo_tfont *f, float x, float y, float u, float v, float italic,
                       int32_t a, int32_t r, int32_t g, int32_t b)
{
    const float sx = f->screensizex, sy = f->screensizey, z = ptr_tglobalfont->depth;
    // The far edge is the cell's last texel, not the first of its neighbour: a 16 wide cell at u
    // 32 spans 32 to 47.
    const float u1 = u + (float)(f->charsizex - 1), v1 = v + (float)(f->charsizey - 1);
    zo_render_shader(0, f->materialindex, a, r, g, b, ZO_RENDER_GOURMAPALPHA);
    zo_render_begin(0);
    // The corners run top left, top right, lower right, lower left, each followed by its texture
    // coordinate. The vertices stay white because the print colour goes in through the shader
    // call.
    zo_render_vertex(x, y, z, 255.0f, 255.0f, 255.0f);
    zo_render_mapchannel(u, v);
    zo_render_vertex(x + sx, y, z, 255.0f, 255.0f, 255.0f);
    zo_render_mapchannel(u1, v);
    zo_render_vertex(x + sx + italic, y + sy, z, 255.0f, 255.0f, 255.0f);
    zo_render_mapchannel(u1, v1);
    zo_render_vertex(x + italic, y + sy, z, 255.0f, 255.0f, 255.0f);
    zo_render_mapchannel(u, v1);
    zo_render_end();
}

// A bitmap glyph as render points: one flat point per sheet pixel of alpha 128 or more.
void drawglyphpoints(const zo_tfont *f, float x, float y, int32_t U, int32_t V, int32_t r,
                     int32_t g, int32_t b)
{
    const float z = ptr_tglobalfont->depth;
    // Alpha is fixed at 255 and drawglyph passes none in, so the print's own alpha has no effect
    // on this target.
    zo_render_shader(0, -1, 255, r, g, b, ZO_RENDER_FLAT); // no material
    for (int32_t j = 0; j < f->charsizey; j++)
        for (int32_t k = 0; k < f->charsizex; k++) {
            int32_t pa = 0, pr, pg, pb;
            zo_bitmap_getpixel(f->picture, U + k, V + j, &pa, &pr, &pg, &pb);
            if (pa >= 128)
                zo_render_point(x + (float)k, y + (float)j, z);
        }
}

void drawglyph(zo_tfont *f, float x, float y, float u, float v, float italic, int32_t a, int32_t r,
               int32_t g, int32_t b)
{
    if (f->type != 0 && f->type != 1) {
        drawmaterialglyph(f, x, y, u, v, italic, a, r, g, b);
        return;
    }
    void *target = ptr_tglobalfont->target;
    // Positions are cut to whole pixels, so y 10.75 draws at row 10. The italic offset is not used
    // on any of the three bitmap paths below.
    int32_t X = (int32_t)x, Y = (int32_t)y, U = (int32_t)u, V = (int32_t)v;
    if (!target)
        zo_screen_drawbitmapblock(X, Y, U, V, f->charsizex, f->charsizey, f->picture, 9, a, r, g,
                                  b);
    else if (target == (void *)1)
        drawglyphpoints(f, x, y, U, V, r, g, b);
    else
        zo_bitmap_drawbitmapblock(static_cast<zo_tbitmap *>(target), X, Y, U, V, f->charsizex,
                                  f->charsizey, f->picture, 9, a, r, g, b);
}

template <typename C>
void printline(zo_tfont *font, const C *text, float x, float y, int32_t a, int32_t r, int32_t g,
               int32_t b)
{
    if (!font || !text)
        return;
    // The settings are read through a reference, while a, r, g, b, dy and italic are locals. The
    // effect table can therefore replace them for this print without touching the shared settings.
    const zo_tglobalfont &s = *ptr_tglobalfont;
    float dy = 0.0f, italic = s.italicoffset;
    int32_t effect = 0;
    for (; *text; text++) {
        int32_t c = code(*text);
        zo_tfont *f = choose(font, c);
        // Each character uses up a cell, spaces and missing ones included. Past the end of the
        // table the last values stay in force: with 2 cells and 5 characters, the third to fifth
        // print with cell 1. Counting restarts at 0 with each call, hence with each wrapped line.
        if (s.effecttableenabled) {
            if (s.effecttable && effect < zo_xarray_getnbcell(s.effecttable)) {
                auto *e =
                    static_cast<zo_tfonteffect *>(zo_xarray_getcell(s.effecttable, effect, 0));
                dy = e->yoffset, a = e->alpha, r = e->red, g = e->green, b = e->blue;
                italic = e->italicoffset;
            }
            effect++;
        }
        // Converts cell pixels to screen units for the font that draws this character: a 16 pixel
        // cell shown 8 wide gives 0.5, so a glyph width of 10 advances x by 5.
        float scale = f->screensizex / (float)f->charsizex;
        // A space only advances, even when the font has a glyph for code 32.
        if (c == 32 || !holds(f, c)) {
            x += ((float)f->spacesizex + s.symbolspacing) * scale;
            continue;
        }
        // With startchar 32, 16 cells per row and 16 by 16 cells, code 65 gives k 33, so column 1
        // of row 2, and u 16, v 32.
        int32_t k = c - f->startchar;
        float u = (float)((k % f->nbcharx) * f->charsizex);
        float v = (float)((k / f->nbcharx) * f->charsizey);
        drawglyph(f, x, y + dy, u, v, italic, a, r, g, b);
        // Fixed fonts advance by the screen size, which is already in screen units, so only the
        // spacing is scaled here.
        if (f->type == 0 || f->type == 2)
            x += f->screensizex + s.symbolspacing * scale;
        else
            x += ((float)glyphwidth(f, c) + s.symbolspacing) * scale;
    }
}

// Follows the same choice of font and the same three width cases as printline, but in unscaled
// cell pixels. A change to how printline advances must be made here too, or wrapping and alignment
// drift from what is printed.
template <typename C> int32_t measure(zo_tfont *font, const C *text)
{
    if (!font || !text)
        return 0;
    int32_t spacing = (int32_t)ptr_tglobalfont->symbolspacing;
    int32_t size = 0;
    for (int32_t i = 0; i < ZO_FONT_MAXCHAR && text[i]; i++) {
        int32_t c = code(text[i]);
        zo_tfont *f = choose(font, c);
        if (c == 32 || !holds(f, c))
            size += f->spacesizex;
        else if (f->type == 0 || f->type == 2)
            size += f->charsizex;
        else
            size += glyphwidth(f, c);
        size += spacing;
    }
    return size;
}

// A wrap buffer: at most 511 characters, always terminated.
template <typename C> struct wrapbuffer {
    // The last cell is kept for the terminator; append silently drops whatever does not fit.
    C text[ZO_FONT_MAXCHAR];
    int32_t length = 0;
    wrapbuffer() { text[0] = 0; }
    void clear() { text[length = 0] = 0; }
    void append(const C *source)
    {
        for (; *source && length < ZO_FONT_MAXCHAR - 1; source++)
            text[length++] = *source;
        text[length] = 0;
    }
    void appendchar(C c)
    {
        C s[2] = {c, 0};
        append(s);
    }
    // Removes one space only. Further spaces before it stay and count in the line's measured size.
    void droptrailingspace()
    {
        if (length > 0 && text[length - 1] == (C)' ')
            text[--length] = 0;
    }
    bool empty() const { return length == 0; }
};

// Breaks the text into lines within width and hands each to emit(line, n, bysep,
// last); answers the number of lines.
template <typename C, typename E> int32_t wrap(zo_tfont *font, const C *text, int32_t width, E emit)
{
    // w collects the current word together with the space that ends it, and l the line built so
    // far. Text moves from w to l in whole words, so a line never breaks inside one.
    wrapbuffer<C> w, l;
    int32_t n = 0;
    const C separator = (C)font->separator;
    for (int32_t i = 0; i < ZO_FONT_MAXCHAR; i++) {
        C c = text[i];
        if (c != 0 && c != separator)
            w.appendchar(c);
        if (c != (C)' ' && c != 0 && c != separator)
            continue;
        // The word's trailing space counts towards the width. With width 50, a line of 40 and a
        // word of 20, the line goes out and the word starts the next one.
        if (measure(font, w.text) + measure(font, l.text) > width || c == separator) {
            // With no line before it, the word becomes the line even when it is wider than width;
            // it is not split.
            if (l.empty()) {
                l = w;
                w.clear();
            } else if (c == separator) {
                if (measure(font, w.text) + measure(font, l.text) <= width) {
                    l.append(w.text);
                    w.clear();
                } else {
                    i--; // the separator comes again after this line
                }
            }
            l.droptrailingspace();
            emit(l, n, c == separator, false);
            l = w;
            w.clear();
            n++;
        } else {
            l.append(w.text);
            w.clear();
        }
        if (c == 0)
            break;
    }
    // Matters when the loop stops at its character limit in the middle of a word, which is then
    // still in w.
    l.append(w.text);
    // A separator at the very end of the text adds no empty last line, while two in a row do make
    // an empty line between them.
    if (!l.empty()) {
        l.droptrailingspace();
        emit(l, n, false, true);
        n++;
    }
    return n;
}

template <typename C>
void printwrap(zo_tfont *font, const C *text, float x, float y, int32_t a, int32_t r, int32_t g,
               int32_t b, int32_t width, int32_t align)
{
    if (!font || !text)
        return;
    if (width == 0)
        width = font->charsizex * ZO_FONT_MAXCHAR;
    wrap(font, text, width, [&](wrapbuffer<C> &line, int32_t n, bool bysep, bool last) {
        float ly = y + (float)n * font->screensizey;
        // Turns the measured cell pixels into screen units with the main font's scale, also for
        // characters a fallback font draws: 100 measured with a 16 pixel cell shown 8 wide gives
        // 50.
        float size = (float)measure(font, line.text) * font->screensizex / (float)font->charsizex;
        switch (align) {
        case 0:
            printline(font, line.text, x, ly, a, r, g, b);
            break;
        case 1:
            // Here x is the centre of the line, and for align 2 its right edge, not the left edge
            // as for 0 and 3.
            printline(font, line.text, x - size * 0.5f, ly, a, r, g, b);
            break;
        case 2:
            printline(font, line.text, x - size, ly, a, r, g, b);
            break;
        case 3: {
            int32_t spaces = 0;
            if (!last && !bysep)
                for (int32_t i = 0; i < line.length; i++)
                    spaces += line.text[i] == (C)' ';
            int32_t kept = font->spacesizex;
            if (spaces > 0) {
                int32_t wide = (width - measure(font, line.text)) / spaces;
                if (wide >= kept)
                    font->spacesizex = wide;
            }
            printline(font, line.text, x, ly, a, r, g, b);
            // Must be put back before the next line, because wrap measures the following words
            // with this same field.
            font->spacesizex = kept;
            break;
        }
        default:
            break; // unknown alignment: the line takes its place unprinted
        }
    });
}

// Runs the same wrap with an emit that does nothing, so for a nonzero width the count agrees with
// the lines printwrap places.
template <typename C> int32_t countlines(zo_tfont *font, const C *text, int32_t width)
{
    if (!font || !text)
        return 0;
    return wrap(font, text, width, [](wrapbuffer<C> &, int32_t, bool, bool) {});
}

} // namespace

// Each byte is one character code. Multi-byte encodings are not decoded, so a two-byte UTF-8
// letter is looked up as two characters.
void zo_font_strprint(zo_tfont *font, const char *text, float x, float y, int32_t a, int32_t r,
                      int32_t g, int32_t b)
{
    printline(font, text, x, y, a, r, g, b);
}

// Each 16-bit unit is one character, so a surrogate pair counts as two.
void zo_font_unicodeprint(zo_tfont *font, const char16_t *text, float x, float y, int32_t a,
                          int32_t r, int32_t g, int32_t b)
{
    printline(font, text, x, y, a, r, g, b);
}

void zo_font_strprintwrap(zo_tfont *font, const char *text, float x, float y, int32_t a, int32_t r,
                          int32_t g, int32_t b, int32_t width, int32_t align)
{
    printwrap(font, text, x, y, a, r, g, b, width, align);
}

void zo_font_unicodeprintwrap(zo_tfont *font, const char16_t *text, float x, float y, int32_t a,
                              int32_t r, int32_t g, int32_t b, int32_t width, int32_t align)
{
    printwrap(font, text, x, y, a, r, g, b, width, align);
}

int32_t zo_font_strgettextsize(zo_tfont *font, const char *text)
{
    return measure(font, text);
}

int32_t zo_font_unicodegettextsize(zo_tfont *font, const char16_t *text)
{
    return measure(font, text);
}

int32_t zo_font_strgetwrapnbline(zo_tfont *font, const char *text, int32_t width)
{
    return countlines(font, text, width);
}

int32_t zo_font_unicodegetwrapnbline(zo_tfont *font, const char16_t *text, int32_t width)
{
    return countlines(font, text, width);
}
