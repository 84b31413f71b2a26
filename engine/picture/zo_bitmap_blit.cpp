// Blits of one picture into another: the block blit one pixel for one pixel, the zoomed
// blit by nearest sampling in 20.12 fixed point, and the brush line of stamped blits.
#include "engine/3d/core/zo_eng3d.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapdraw.h"

#include <cmath>

enum { BLIT_BLOCK, BLIT_ZOOM };

static inline int32_t blit_atmost255(int32_t v)
{
    return v > 255 ? 255 : v;
}

static inline int32_t blit_atleast0(int32_t v)
{
    return v < 0 ? 0 : v;
}

// One target pixel of mode MODE blended with the source colour c (alpha, red, green,
// blue, each 0..255) under the normalised factors f. The block blit's alpha blend
// weighs by the source alpha alone; the zoomed blit's skips a pixel of factor 0.
template <int32_t MODE, int32_t KIND, int32_t BYTES> struct blit_op {
    static constexpr int32_t bytes = BYTES;
    static inline void pixel(uint8_t *p, const uint8_t *palette, const int32_t c[4],
                             const int32_t f[4])
    {
        int32_t d[4], o[4];
        if constexpr (MODE == ZO_BITMAP_COPYOPAQUE || MODE == ZO_BITMAP_SCALEDOPAQUE) {
            if (c[0] < 128)
                return;
        }
        if constexpr (MODE == ZO_BITMAP_COPY || MODE == ZO_BITMAP_COPYOPAQUE) {
            for (int32_t i = 0; i < 4; i++)
                o[i] = c[i];
        } else if constexpr (MODE == ZO_BITMAP_SCALED || MODE == ZO_BITMAP_SCALEDOPAQUE) {
            for (int32_t i = 0; i < 4; i++)
                o[i] = (c[i] * f[i]) >> 8;
        } else {
            zo_bitmap_readcolor(p, BYTES * 8, palette, d);
            if constexpr (MODE == ZO_BITMAP_ADD) {
                for (int32_t i = 0; i < 4; i++)
                    o[i] = blit_atmost255(d[i] + c[i]);
            } else if constexpr (MODE == ZO_BITMAP_ADDSCALED) {
                for (int32_t i = 0; i < 4; i++)
                    o[i] = blit_atmost255(d[i] + ((c[i] * f[i]) >> 8));
            } else if constexpr (MODE == ZO_BITMAP_SUB) {
                for (int32_t i = 0; i < 4; i++)
                    o[i] = blit_atleast0(d[i] - c[i]);
            } else if constexpr (MODE == ZO_BITMAP_SUBSCALED) {
                for (int32_t i = 0; i < 4; i++)
                    o[i] = blit_atleast0(d[i] - ((c[i] * f[i]) >> 8));
            } else if constexpr (MODE == ZO_BITMAP_ALPHA && KIND == BLIT_BLOCK) {
                const int32_t F = c[0];
                // a paletted target looks its colour up with the source alpha itself
                o[0] = BYTES == 1 ? F : (d[0] + F) >> 1;
                for (int32_t i = 1; i < 4; i++)
                    o[i] = d[i] + ((F * (c[i] - d[i])) >> 8);
            } else {
                int32_t F = (c[0] * f[0]) >> 8;
                if (F > 192)
                    F++;
                if constexpr (KIND == BLIT_ZOOM) {
                    if (F == 0)
                        return;
                }
                o[0] = blit_atmost255(d[0] + F);
                if constexpr (MODE == ZO_BITMAP_ALPHA) {
                    for (int32_t i = 1; i < 4; i++)
                        o[i] = d[i] + ((F * (c[i] - d[i])) >> 8);
                } else {
                    static_assert(MODE == ZO_BITMAP_ALPHASCALED, "a mode that reads the target");
                    for (int32_t i = 1; i < 4; i++)
                        o[i] = d[i] + ((F * (((c[i] * f[i]) >> 8) - d[i])) >> 8);
                }
            }
        }
        zo_bitmap_storecolor<BYTES>(p, palette, o);
    }
};

template <int32_t MODE, int32_t KIND, class Body> static void blit_depth(int32_t bytes, Body &body)
{
    switch (bytes) {
    case 1:
        body(blit_op<MODE, KIND, 1>());
        break;
    case 2:
        body(blit_op<MODE, KIND, 2>());
        break;
    case 3:
        body(blit_op<MODE, KIND, 3>());
        break;
    default:
        body(blit_op<MODE, KIND, 4>());
        break;
    }
}

#define BLIT_MODES(X) X(0) X(1) X(2) X(3) X(4) X(5) X(6) X(7) X(8) X(9)

// Runs body with the pixel operation of the mode (0..9) and the target's depth.
template <int32_t KIND, class Body>
static void blit_dispatch(int32_t mode, int32_t bytes, Body body)
{
    switch (mode) {
#define BLIT_CASE(m)                                                                               \
    case m:                                                                                        \
        blit_depth<m, KIND>(bytes, body);                                                          \
        break;
        BLIT_MODES(BLIT_CASE)
#undef BLIT_CASE
    default:
        break;
    }
}

static void blit_factors(int32_t f[4], int32_t fa, int32_t fr, int32_t fg, int32_t fb)
{
    f[0] = zo_bitmap_normalizefactor(fa);
    f[1] = zo_bitmap_normalizefactor(fr);
    f[2] = zo_bitmap_normalizefactor(fg);
    f[3] = zo_bitmap_normalizefactor(fb);
}

void zo_bitmap_drawbitmap(zo_tbitmap *target, int32_t x, int32_t y, zo_tbitmap *source,
                          int32_t mode, int32_t fa, int32_t fr, int32_t fg, int32_t fb)
{
    if (!source)
        return;
    zo_bitmap_drawbitmapblock(target, x, y, 0, 0, source->sizex, source->sizey, source, mode, fa,
                              fr, fg, fb);
}

void zo_bitmap_drawbitmapblock(zo_tbitmap *target, int32_t x, int32_t y, int32_t srcx, int32_t srcy,
                               int32_t w, int32_t h, zo_tbitmap *source, int32_t mode, int32_t fa,
                               int32_t fr, int32_t fg, int32_t fb)
{
    if (!target || !source)
        return;
    const int32_t tbytes = zo_bitmap_drawbegin(target);
    const int32_t sbytes = zo_bitmap_drawbegin(source);
    if (!tbytes || !sbytes || (uint32_t)mode > ZO_BITMAP_ALPHASCALED)
        return;
    // target column d shows source column srcx + d - x: clip both ranges at once
    const int64_t tsx = target->sizex, tsy = target->sizey;
    const int64_t ssx = source->sizex, ssy = source->sizey;
    int64_t left = x, right = (int64_t)x + w, top = y, bottom = (int64_t)y + h;
    if (left < 0)
        left = 0;
    if (left < (int64_t)x - srcx)
        left = (int64_t)x - srcx;
    if (right > tsx)
        right = tsx;
    if (right > (int64_t)x - srcx + ssx)
        right = (int64_t)x - srcx + ssx;
    if (top < 0)
        top = 0;
    if (top < (int64_t)y - srcy)
        top = (int64_t)y - srcy;
    if (bottom > tsy)
        bottom = tsy;
    if (bottom > (int64_t)y - srcy + ssy)
        bottom = (int64_t)y - srcy + ssy;
    if (left >= right || top >= bottom)
        return;
    int32_t f[4];
    blit_factors(f, fa, fr, fg, fb);
    const int64_t width = right - left;
    const int32_t sbitpixel = source->bitpixel;
    const uint8_t *spalette = source->palette;
    const uint8_t *tpalette = target->palette;
    blit_dispatch<BLIT_BLOCK>(mode, tbytes, [&](auto op) {
        using op_t = decltype(op);
        const int64_t tskip = (tsx - width) * op_t::bytes, sskip = (ssx - width) * sbytes;
        uint8_t *tp = target->picture + (top * tsx + left) * op_t::bytes;
        const uint8_t *sp = source->picture + ((top - y + srcy) * ssx + (left - x + srcx)) * sbytes;
        int32_t c[4];
        // a source that is the target is read as it is being written, pixel by pixel
        for (int64_t e = top; e < bottom; e++, tp += tskip, sp += sskip)
            for (int64_t j = 0; j < width; j++, tp += op_t::bytes, sp += sbytes) {
                zo_bitmap_readcolor(sp, sbitpixel, spalette, c);
                op_t::pixel(tp, tpalette, c, f);
            }
    });
}

// (a x b) >> 12 for the zoom's clipping, held within +-2^60 so that the sums built from
// it cannot overflow whatever the arguments; values that large draw nothing anyway.
static int64_t blit_mulfix(int64_t a, int64_t b)
{
    const int64_t limit = (int64_t)1 << 60;
    int64_t r;
    if (__builtin_mul_overflow(a, b, &r))
        return ((a < 0) != (b < 0)) ? -limit : limit;
    r >>= 12;
    return r > limit ? limit : r < -limit ? -limit : r;
}

void zo_bitmap_drawbitmapzoom(zo_tbitmap *target, int32_t x, int32_t y, int32_t w, int32_t h,
                              int32_t srcx, int32_t srcy, int32_t srcw, int32_t srch,
                              zo_tbitmap *source, int32_t mode, int32_t fa, int32_t fr, int32_t fg,
                              int32_t fb)
{
    if (!target || !source || w <= 0 || h <= 0 || srcw <= 0 || srch <= 0)
        return;
    const int32_t tbytes = zo_bitmap_drawbegin(target);
    const int32_t sbytes = zo_bitmap_drawbegin(source);
    if (!tbytes || !sbytes)
        return;
    const int64_t tsx = target->sizex, tsy = target->sizey;
    const int64_t ssx = source->sizex, ssy = source->sizey;
    // source pixels per target pixel and back; clipping keeps these steps
    const int64_t sx = ((int64_t)srcw << 12) / w, sy = ((int64_t)srch << 12) / h;
    const int64_t ix = ((int64_t)w << 12) / srcw, iy = ((int64_t)h << 12) / srch;
    int64_t X = x, Y = y, W = w, H = h, SX = srcx, SY = srcy, SW = srcw, SH = srch;
    if (X < 0) {
        int64_t t = blit_mulfix(X, sx);
        W += X, SX -= t, SW += t, X = 0;
    }
    if (X + W > tsx) {
        int64_t o = X + W - tsx;
        W -= o, SW -= blit_mulfix(o, sx);
    }
    if (Y < 0) {
        int64_t t = blit_mulfix(Y, sy);
        H += Y, SY -= t, SH += t, Y = 0;
    }
    if (Y + H > tsy) {
        int64_t o = Y + H - tsy;
        H -= o, SH -= blit_mulfix(o, sy);
    }
    if (SX >= ssx || SY >= ssy)
        return;
    if (SX < 0) { // the target's right end stays where it was
        int64_t t = blit_mulfix(SX, ix);
        X -= t, W += t, SX = 0;
    }
    if (SX + SW > ssx)
        W -= blit_mulfix(SX + SW - ssx, ix);
    if (SY < 0) {
        int64_t t = blit_mulfix(SY, iy);
        Y -= t, H += t, SY = 0;
    }
    if (SY + SH > ssy)
        H -= blit_mulfix(SY + SH - ssy, iy);
    if ((uint32_t)mode > ZO_BITMAP_ALPHASCALED)
        return;
    // now 0 <= X, X + W <= the target's width (the source's edges move only the left
    // end), and likewise for rows; the rounding of the clipping may still leave the
    // last samples past the source's edge: those pixels are skipped below
    if (W <= 0 || H <= 0)
        return;
    int32_t f[4];
    blit_factors(f, fa, fr, fg, fb);
    const int32_t sbitpixel = source->bitpixel;
    const uint8_t *spalette = source->palette;
    const uint8_t *tpalette = target->palette;
    blit_dispatch<BLIT_ZOOM>(mode, tbytes, [&](auto op) {
        using op_t = decltype(op);
        int64_t row = SY << 12;
        int32_t c[4];
        for (int64_t i = 0; i < H; i++, row += sy) {
            const int64_t sr = row >> 12;
            if (sr >= ssy)
                break;
            uint8_t *tp = target->picture + ((Y + i) * tsx + X) * op_t::bytes;
            const uint8_t *srow = source->picture + sr * ssx * sbytes;
            int64_t column = SX << 12;
            for (int64_t j = 0; j < W; j++, column += sx, tp += op_t::bytes) {
                const int64_t sc = column >> 12;
                if (sc >= ssx)
                    break;
                zo_bitmap_readcolor(srow + sc * sbytes, sbitpixel, spalette, c);
                op_t::pixel(tp, tpalette, c, f);
            }
        }
    });
}

void zo_bitmap_drawbitmapline(zo_tbitmap *target, float x1, float y1, float x2, float y2,
                              zo_tbitmap *brush, int32_t mode, int32_t fa, int32_t fr, int32_t fg,
                              int32_t fb)
{
    if (!target || !brush)
        return;
    if (zo_bitmap_clipline(&x1, &y1, &x2, &y2, target->sizex, target->sizey) != 0)
        return;
    const float dx = x2 - x1, dy = y2 - y1;
    const int32_t length = (int32_t)zo_eng3d_sqrt(dx * dx + dy * dy);
    const int32_t bx = brush->sizex, by = brush->sizey;
    if (bx < 1 || by < 1)
        return;
    // stamps about a quarter of the brush's smaller size apart
    const int32_t m = bx < by ? bx : by;
    const int32_t n = length / ((m >> 2) + 1);
    const float stepx = dx / (float)(n + 1), stepy = dy / (float)(n + 1);
    float x = x1, y = y1;
    for (int32_t i = 0; i <= n; i++, x += stepx, y += stepy)
        zo_bitmap_drawbitmapblock(target, (int32_t)x - (bx >> 1), (int32_t)y - (by >> 1), 0, 0, bx,
                                  by, brush, mode, fa, fr, fg, fb);
}
