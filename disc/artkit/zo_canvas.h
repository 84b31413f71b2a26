// The drawing surface of the build-time generators: an ARGB canvas (one 32-bit value
// per pixel, 0xAARRGGBB), a few shapes, and its conversion to an engine picture
// stored in the smallest lossless form.
#pragma once

#include <cstdint>
#include <vector>

#include "disc/artkit/zo_glyphart.h"

struct zo_tbitmap;

struct zo_tcanvas {
    int w, h;
    std::vector<uint32_t> px;
};

inline uint32_t zo_canvas_rgb(int r, int g, int b, int a = 255)
{
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

zo_tcanvas zo_canvas_new(int w, int h, uint32_t fill);
// Pixels outside the canvas are left alone by every drawing call.
void zo_canvas_set(zo_tcanvas &c, int x, int y, uint32_t v);
void zo_canvas_box(zo_tcanvas &c, int x, int y, int w, int h, uint32_t v);
void zo_canvas_disc(zo_tcanvas &c, int cx, int cy, int r, uint32_t v);
void zo_canvas_line(zo_tcanvas &c, int x0, int y0, int x1, int y1, uint32_t v);
// A glyph's ink drawn as scale x scale squares with its top-left at (x, y).
void zo_canvas_glyph(zo_tcanvas &c, const std::vector<std::string> &glyph, int x, int y, int scale,
                     uint32_t v);

// The canvas as a new picture of 32 bits (alpha kept) or converted to bitpixel.
zo_tbitmap *zo_canvas_picture(const zo_tcanvas &c, const char *name, int32_t bitpixel);
// Stores the picture in the lossless storage state that is smallest (raw when none
// packs it), so every picture reads back exactly.
void zo_canvas_packsmallest(zo_tbitmap *picture);
