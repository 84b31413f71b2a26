// Sprite quads of the graphics stand-in drawn as blits: a screen-aligned rectangle
// (gx_quad.cpp) whose texture runs along its sides, drawn from a table of texel columns
// and one of texel rows made once per quad, with no per-pixel interpolation.
//
// Which quads: the fan of four corners gx_quadshape recognises, textured, affine (one
// 1/w at the four corners), one tint (the four corners' colours equal), s the same at
// the two ends of each vertical side and t at the two ends of each horizontal one
// (mirrored pictures allowed) or the picture turned a quarter (s the same along each
// horizontal side, t along each vertical one), colour written, and no depth test or a
// read-only one at one depth. Every other quad is drawn as its two triangles' pixels.
//
// The rule a blit follows:
// - Coverage: the pixels whose centres lie in the rectangle under the top-left rule
//   (left and top sides in, right and bottom out), the pixels its two triangles give.
// - Texel column of pixel column x: floor(s(x + 0.5) * width), s linear between the
//   s of the left side (sl, at xl) and that of the right (sr, at xr). In 1/16 pixel
//   with the span d = xr - xl and n = 16 x + 8 - xl: floor(num / d) where num =
//   sl * width * d + (sr - sl) * width * n is worked out in double precision and the
//   quotient's floor settled exactly against it (so a pixel centre that falls on a texel
//   edge takes the texel it starts). The texel row likewise from t between the top and
//   bottom sides. Each is then wrapped as every texel fetch is (repeat, mirror, clamp).
//   A picture turned a quarter takes its texel row from t between the left and right
//   sides and its texel column from s between the top and bottom ones, the same way.
//   A 1:1 picture whose side's coordinate lies on a texel edge reads texel k at its
//   k-th pixel, whatever its sub-pixel place.
// - Tint, alpha test, read-only depth test and blend: the arithmetic of the plain span.
// The tables are made once per quad (gx_blit.cpp; with 512-bit vectors where the blit
// uses them, whose arithmetic is exact and so the same) for every path (plain, 256-bit,
// 512-bit), so all of them give the same bytes.
#pragma once

#include <cstdint>

#include "platform/sdk/gx_raster.h"
#include "platform/sdk/gx_state.h"

// Columns of a 512-bit step.
enum { GXBLIT_STEP = 16, GXBLIT_STEPS = (GX_MAX_EFB_WIDTH + GXBLIT_STEP - 1) / GXBLIT_STEP };

// One quad's blit, worked out once.
struct gxblit {
    const gxrasterstate *st;
    int32_t x0, x1, y0, y1; // the pixels drawn: columns x0..x1 - 1, rows y0..y1 - 1
    // pixel (x0 + i, y0 + j) reads row[j][column[i]]: the wrapped texel column and the
    // texel row's start (for a picture turned a quarter, in its texels turned with it,
    // or should there be none, the texel row's offset and the texel column's start);
    // the columns padded to whole steps with the first column's
    int32_t column[GX_MAX_EFB_WIDTH + GXBLIT_STEP];
    const uint32_t *row[GX_MAX_EFB_HEIGHT];
    // each step of GXBLIT_STEP columns from x0: its least column and the greatest less
    // the least (INT32_MAX when its texels lie down a texel column)
    int32_t least[GXBLIT_STEPS], spread[GXBLIT_STEPS];
    int32_t texwidth;   // the length of the texel rows read (a window stays within one)
    int32_t channel[4]; // the tint r, g, b, a (0..255) under the modulating stage
    bool white;         // the texel as it is: the texel stage, or a white tint
    uint32_t depth;     // the read-only test's depth
    bool passespending; // and whether it passes against the pending clear depth
};

// Draws the quad as a blit when it is one (answers true, having drawn it or found it
// culled), else answers false, drawing nothing.
bool gx_blitquad(const gxrasterstate &st, const gxquad &quad);

// A blit's pixels pixel by pixel.
void gx_blitplain(const gxblit &b);
// The same with 256-bit vectors, 8 pixels a step (gx_blit_avx2.cpp); answers false,
// drawing nothing, for a state it leaves to the plain form. Call only on processors
// with AVX2.
bool gx_blitwide(const gxblit &b);
// The same with 512-bit vectors, 16 pixels a step (gx_sprite_avx512.cpp); answers false
// as gx_blitwide does. Call only on processors with AVX-512 F and BW.
bool gx_blit512(const gxblit &b);

// The texel positions, unwrapped, of count pixels a pixel apart: floor((base + slope n)
// / span) for n = n0, n0 + 16, ..., with 512-bit vectors, the quotients lying within
// +-1e9 (gx_blit.cpp makes sure) and every value a whole number below 2^53 exact, so
// the bytes are those of the plain loop. Writes count rounded up to 8 values. Call only
// on processors with AVX-512 F and BW.
void gx_texelpositions512(double base, double slope, double span, double n0, int32_t count,
                          int32_t *out);

// Map 0's texels (those gx_texels gave, texels) turned a quarter: texel (x, y) at x *
// height + y, made once per decoded texture and kept with it (gx_tex.cpp); null when
// texels are not map 0's current texels.
const uint32_t *gx_texelsturned(const uint32_t *texels);

// The rows of a blit that are drawn, from the top: draw(crow, zrow, texels) with the
// frame's colour row, the depth row to test against (null when there is none to test: no
// test, or the row's depth still the pending clear depth, which passes) and the row's
// texel row start. A row whose pending clear depth the read-only test fails is not drawn.
template <class DRAW>
static inline __attribute__((always_inline)) void gx_blitrows(const gxblit &b, DRAW draw)
{
    const gxrasterstate &st = *b.st;
    for (int32_t y = b.y0; y < b.y1; y++) {
        const bool pending = st.ztest && g_gx.depthpending[y];
        if (pending && !b.passespending)
            continue;
        draw(gx_framecolourrow(uint32_t(y)),
             st.ztest && !pending ? gx_framedepthrow(uint32_t(y)) : nullptr, b.row[y - b.y0]);
    }
}

// Stand-in only, for tests and benchmarks: quads drawn as blits when their state allows
// (1, the default) or as their triangles' pixels (0), and the count of blits drawn since
// the program started.
void sdk_gx_setblits(int32_t on);
uint64_t sdk_gx_blitsdrawn();
