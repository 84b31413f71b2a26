// Sprite quads of the graphics stand-in: the two triangles of a screen-aligned quad
// (gx_quad.cpp) as their rows are worked out, and the pass that draws a textured,
// affine quad without depth test whole, both triangles of each row at once, 16 pixels
// at a time with the processor's 512-bit vectors (chosen at run time). Each pixel keeps
// the interpolation and edge values of the triangle the top-left rule gives it to, so
// the bytes are those of the two triangles drawn apart by the plain span.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/sdk/gx_raster.h"

// One triangle of a quad, corners clockwise: its edges, interpolation and the box of
// pixels its two sides leave (columns x0..x1, rows y0..y1, inclusive); the diagonal
// (edge `diagonal`) bounds each row, stepped from row to row from column 0.
struct gxquadhalf {
    const gxcorner *v[3];
    int64_t area;
    gxedge e[3];
    int diagonal;
    int64_t x0, x1, y0, y1;
    gxgradients g;
    gxedgebound bound;

    // False when the triangle is culled or has no pixels (gx_quad.cpp).
    bool setup(const gxcorner *a, const gxcorner *b, const gxcorner *c, const gxquad &box);

    // Row y's pixels (y0 <= y <= y1, rows taken in order): false when it has none.
    bool row(int64_t *first, int64_t *last)
    {
        *first = bound.rising ? std::max(x0, bound.q) : x0;
        *last = bound.rising ? x1 : std::min(x1, bound.q);
        bound.advance();
        return *first <= *last;
    }
};

// Draws the quad's rows y0..y1 - 1 whole with 512-bit vectors, each row's pixels of
// both triangles in one pass (live: the triangles set up with pixels). Answers false,
// drawing nothing, for a state or quad it leaves to the rows of each triangle. Call only
// when gx_sprites512() says the pass is in use.
bool gx_spritequad512(const gxrasterstate &st, gxquadhalf half[2], const bool live[2], int32_t y0,
                      int32_t y1);
// Whether sprite quads take the 512-bit pass: the processor has it, the spans are not
// kept to the plain code, the span check is off and the pass is not turned off.
bool gx_sprites512();
// Whether the span check (sdk_gx_setrastercheck) is on (gx_raster.cpp).
bool gx_rastercheck();

// Stand-in only, for tests and benchmarks: 1 when sprite quads are drawn with the
// processor's 512-bit vectors, 0 when they take the rows of each triangle (no such
// vectors, the plain code forced, or sdk_gx_setsprites512(0)).
int32_t sdk_gx_sprites512();
void sdk_gx_setsprites512(int32_t on);
