// The paint program's palette operations: importing a palette, the built-in default,
// copying entries and blocks, gradients, grey, an interactive brightness shift, sorting,
// counting and reducing colours. Entries are written plainly, or with the 8-bit pixels
// moved to the nearest changed entries while "Change palette" is checked.
#include "tools/desktop/zo_kolvane.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/kernel/zo_sys.h"
#include "engine/media/zo_keyboard.h"
#include "engine/picture/zo_bitmapcoder.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/desktop/zo_kolvane_tool.h"

using namespace kolvanetool;

void kolvanetool::reducecolors(zo_tbitmap *picture, void (*op)(zo_tbitmap *, int32_t),
                               int32_t value)
{
    if (zo_field_getnamedkeyint(zo_sys_getfield(), "orvandel_dithering", -1) == 0) {
        op(picture, value);
        return;
    }
    zo_tbitmap *reference = zo_bitmap_copy(picture);
    op(picture, value);
    zo_bitmap_dither(picture, reference);
    zo_bitmap_free(reference);
}

namespace
{

enum {
    NBENTRY = 256,
    ESCAPE = 27,
};

struct entry {
    uint8_t a, r, g, b; // the palette's byte order
};

bool changing()
{
    return (ptr_tkolvane->flags & ZO_KOLVANE_CHANGEPALETTE) != 0;
}

void writeentry(int32_t index, int32_t a, int32_t r, int32_t g, int32_t b)
{
    zo_tbitmap *picture = ptr_tkolvane->bitmap;
    if (changing())
        zo_bitmap_changepalette(picture, index, a, r, g, b);
    else
        zo_bitmap_setpalette(picture, index, a, r, g, b);
}

void writeall(const void *entries)
{
    zo_tbitmap *picture = ptr_tkolvane->bitmap;
    if (changing())
        zo_bitmap_changeallpalette(picture, entries);
    else
        zo_bitmap_setallpalette(picture, entries);
}

pixel readentry(zo_tbitmap *picture, int32_t index)
{
    pixel p = {0, 0, 0, 0};
    zo_bitmap_getpalette(picture, index, &p.a, &p.r, &p.g, &p.b);
    return p;
}

int32_t clamp255(int32_t v)
{
    return std::min(std::max(v, 0), 255);
}

} // namespace

void zo_kolvane_colorsimport()
{
    zo_kolvane_recordundo();
    zo_tbitmap *source = loadother();
    if (!source)
        return;
    zo_bitmap_crunch(source, 0);
    writeall(zo_bitmap_getptrpalette(source));
    zo_bitmap_free(source);
}

// Each index read as 4 bits of luma and two 2-bit chromas, turned into RGB by the
// integer BT.601 conversion from limited-range YCbCr.
void zo_kolvane_colorsdefault()
{
    zo_kolvane_recordundo();
    for (int32_t i = 0; i < NBENTRY; i++) {
        const int32_t y = (i & 0xF0) - 16, u = (i & 0x0C) * 16 - 128, v = (i & 0x03) * 64 - 128;
        const int32_t r = (298 * y + 409 * v + 128) >> 8;
        const int32_t g = (298 * y - 100 * u - 208 * v + 128) >> 8;
        const int32_t b = (298 * y + 516 * u + 128) >> 8;
        writeentry(i, 255, clamp255(r), clamp255(g), clamp255(b));
    }
}

void zo_kolvane_colorscopy()
{
    zo_tkolvane *k = ptr_tkolvane;
    zo_kolvane_recordundo();
    const pixel c = readentry(k->bitmap, k->lastpalette);
    writeentry(k->currentpalette, c.a, c.r, c.g, c.b);
}

// From entry lastpalette towards currentpalette (which keeps its colour), one step of
// the colour difference per entry, carried in floats and written truncated.
void zo_kolvane_colorsgradient()
{
    zo_tkolvane *k = ptr_tkolvane;
    zo_kolvane_recordundo();
    const int32_t from = k->lastpalette, to = k->currentpalette;
    if (std::abs(to - from) < 2)
        return;
    const pixel c0 = readentry(k->bitmap, from), c1 = readentry(k->bitmap, to);
    float value[4] = {(float)c0.a, (float)c0.r, (float)c0.g, (float)c0.b};
    const float span = (float)(to - from);
    const float step[4] = {(float)(c1.a - c0.a) / span, (float)(c1.r - c0.r) / span,
                           (float)(c1.g - c0.g) / span, (float)(c1.b - c0.b) / span};
    const int32_t direction = from < to ? 1 : -1;
    for (int32_t i = from; i != to; i += direction) {
        writeentry(i, (int32_t)value[0], (int32_t)value[1], (int32_t)value[2], (int32_t)value[3]);
        for (int32_t c = 0; c < 4; c++)
            value[c] = direction > 0 ? value[c] + step[c] : value[c] - step[c];
    }
}

void zo_kolvane_colorsscan()
{
    char line[ZO_STR_SIZE] = "Number of colors in picture:";
    zo_str_appenddec(line, zo_bitmap_getnbcolor(ptr_tkolvane->bitmap));
    zo_winbox_printconsol(line);
    zo_winbox_consol(-1, -1);
}

// Grey of the colour's length: white and the bright colours saturate at 255.
void zo_kolvane_colorsmonochrome()
{
    zo_kolvane_recordundo();
    const double full = std::sqrt(130050.0);
    for (int32_t i = 0; i < NBENTRY; i++) {
        const pixel c = readentry(ptr_tkolvane->bitmap, i);
        const double length = std::sqrt((double)(c.r * c.r + c.g * c.g + c.b * c.b));
        const int32_t v = clamp255((int32_t)(255.0 * length / full));
        writeentry(i, c.a, v, v, v);
    }
}

// The entries between the last two chosen follow the mouse's horizontal movement as a
// brightness offset until Escape (which puts them back) or a right click (which keeps
// them). Input that ends first counts as Escape.
void zo_kolvane_colorsadjust()
{
    zo_tkolvane *k = ptr_tkolvane;
    zo_kolvane_recordundo();
    zo_tbitmap *before = zo_bitmap_copy(k->bitmap);
    if (!before)
        return;
    const int32_t lo = std::max(std::min(k->lastpalette, k->currentpalette), 0);
    const int32_t hi = std::min(std::max(k->lastpalette, k->currentpalette), NBENTRY - 1);
    auto shifted = [before](int32_t i, int32_t offset) {
        pixel c = readentry(before, i);
        c.r = clamp255(c.r + offset);
        c.g = clamp255(c.g + offset);
        c.b = clamp255(c.b + offset);
        return c;
    };
    int32_t offset = 0;
    bool escaped = false;
    for (;;) {
        const int32_t typed = zo_keyboard_inkey();
        offset = std::min(std::max(offset + zo_mouse_getdeltax(), -255), 255);
        for (int32_t i = lo; i <= hi; i++) {
            const pixel c = shifted(i, offset);
            zo_bitmap_setpalette(k->bitmap, i, c.a, c.r, c.g, c.b);
        }
        zo_kolvane_displaywindow();
        zo_screen_flush();
        if (typed == ESCAPE || zo_mouse_isinputclosed()) {
            escaped = true;
            break;
        }
        if (zo_mouse_getrightbutton() == PRESSED)
            break;
    }
    for (int32_t i = lo; i <= hi; i++) {
        const pixel c = escaped ? readentry(before, i) : shifted(i, offset);
        if (escaped)
            zo_bitmap_setpalette(k->bitmap, i, c.a, c.r, c.g, c.b);
        else
            writeentry(i, c.a, c.r, c.g, c.b);
    }
    zo_bitmap_free(before);
}

// The entries from the lower to the higher of the two chosen before the current one,
// as they were, written from the current entry on; those that would pass 255 are dropped.
void zo_kolvane_colorscopyblock()
{
    zo_tkolvane *k = ptr_tkolvane;
    zo_kolvane_recordundo();
    zo_tbitmap *before = zo_bitmap_copy(k->bitmap);
    if (!before)
        return;
    const int32_t lo = std::min(k->oldpalette, k->lastpalette);
    const int32_t hi = std::max(k->oldpalette, k->lastpalette);
    for (int32_t i = lo; i <= hi && k->currentpalette + (i - lo) < NBENTRY; i++) {
        const pixel c = readentry(before, i);
        writeentry(k->currentpalette + (i - lo), c.a, c.r, c.g, c.b);
    }
    zo_bitmap_free(before);
}

void zo_kolvane_colorsreduce()
{
    zo_kolvane_recordundo();
    int32_t colors = NBENTRY;
    zo_winbox_modify("Number of colors", &colors, 2, NBENTRY, -1, -1);
    reducecolors(ptr_tkolvane->bitmap, zo_bitmap_limitcolor,
                 std::min(std::max(colors, 2), (int32_t)NBENTRY));
}

// An exchange sort by a^2 + r^2 + g^2 + b^2: entry i is compared with 0, 1, .. i-1 and
// exchanged with the first greater one, and examined again from 0.
void zo_kolvane_colorsorganize()
{
    zo_kolvane_recordundo();
    zo_tbitmap *picture = ptr_tkolvane->bitmap;
    if (!picture)
        return;
    entry palette[NBENTRY];
    std::memcpy(palette, zo_bitmap_getptrpalette(picture), sizeof palette);
    auto key = [&palette](int32_t i) {
        const entry &e = palette[i];
        return e.a * e.a + e.r * e.r + e.g * e.g + e.b * e.b;
    };
    for (int32_t i = 0; i < NBENTRY; i++)
        for (int32_t j = 0; j < i; j++)
            if (key(j) > key(i)) {
                std::swap(palette[i], palette[j]);
                j = -1;
            }
    writeall(palette);
}
