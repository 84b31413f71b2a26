// ARGB canvas of the build-time generators (see zo_canvas.h).
#include "disc/artkit/zo_canvas.h"

#include <algorithm>
#include <cstdlib>

#include "engine/picture/zo_bitmap.h"

zo_tcanvas zo_canvas_new(int w, int h, uint32_t fill)
{
    // The sides are widened before multiplying, so the product is not formed in int. Pixels lie
    // row by row from the top.
    return zo_tcanvas{w, h, std::vector<uint32_t>(size_t(w) * size_t(h), fill)};
}

void zo_canvas_set(zo_tcanvas &c, int x, int y, uint32_t v)
{
    // The one bounds check that all the shapes rely on. It must precede the casts, since a
    // negative x would turn into a huge index. On a canvas 480 wide, (10, 2) is entry 970.
    if (x >= 0 && y >= 0 && x < c.w && y < c.h)
        c.px[size_t(y) * size_t(c.w) + size_t(x)] = v;
}

void zo_canvas_box(zo_tcanvas &c, int x, int y, int w, int h, uint32_t v)
{
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++)
            zo_canvas_set(c, i, j, v);
}

void zo_canvas_disc(zo_tcanvas &c, int cx, int cy, int r, uint32_t v)
{
    // Covers 2r + 1 pixels across. For r = 2, offset (2, 0) is in (4 <= 4) and (2, 1) is out (5 >
    // 4).
    for (int j = -r; j <= r; j++)
        for (int i = -r; i <= r; i++)
            if (i * i + j * j <= r * r)
                zo_canvas_set(c, cx + i, cy + j, v);
}

void zo_canvas_line(zo_tcanvas &c, int x0, int y0, int x1, int y1, uint32_t v)
{
    // Steps along the longer axis, both ends included: (0,0) to (4,2) takes n = 4 and y runs 0, 0,
    // 1, 1, 2. A single point has n = 0, which the tests below keep out of the division.
    int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int k = 0; k <= n; k++)
        zo_canvas_set(c, x0 + (n ? (x1 - x0) * k / n : 0), y0 + (n ? (y1 - y0) * k / n : 0), v);
}

void zo_canvas_glyph(zo_tcanvas &c, const std::vector<std::string> &glyph, int x, int y, int scale,
                     uint32_t v)
{
    for (size_t j = 0; j < glyph.size(); j++)
        for (size_t i = 0; i < glyph[j].size(); i++)
            if (glyph[j][i] == '#')
                zo_canvas_box(c, x + int(i) * scale, y + int(j) * scale, scale, scale, v);
}

zo_tbitmap *zo_canvas_picture(const zo_tcanvas &c, const char *name, int32_t bitpixel)
{
    zo_tbitmap *picture = zo_bitmap_create(name, c.w, c.h, 32);
    if (!picture)
        return nullptr;
    // Shifts fix the byte order as alpha, red, green, blue on any host: 0xFF3A8058 is stored as FF
    // 3A 80 58.
    uint8_t *p = (uint8_t *)zo_bitmap_getpicture(picture);
    for (uint32_t v : c.px) {
        *p++ = uint8_t(v >> 24);
        *p++ = uint8_t(v >> 16);
        *p++ = uint8_t(v >> 8);
        *p++ = uint8_t(v);
    }
    if (bitpixel != 32)
        zo_bitmap_convert(picture, bitpixel);
    return picture;
}

void zo_canvas_packsmallest(zo_tbitmap *picture)
{
    int32_t best = 0, bestsize = zo_bitmap_getsize(picture);
    for (int32_t state = 1; state <= 5; state++) {
        // Each state is tried on a fresh copy, so no trial builds on another. Only a strictly
        // smaller size wins, so a tie keeps the earlier state.
        zo_tbitmap *trial = zo_bitmap_copy(picture);
        if (trial && zo_bitmap_crunch(trial, state) == 0 && zo_bitmap_getsize(trial) < bestsize) {
            best = state;
            bestsize = zo_bitmap_getsize(trial);
        }
        zo_bitmap_free(trial);
    }
    if (best != 0)
        zo_bitmap_crunch(picture, best);
}
