// Lines and boxes drawn into pictures: one loop per blend mode and target depth, the
// colour's constant parts formed once, pixel addresses stepped directly.
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapdraw.h"

#include <cmath>

// Colour arguments reach here unclamped, so products and sums may leave the int32_t
// range; they wrap as 32-bit integers do instead of overflowing.
static inline int32_t draw_mul(int32_t a, int32_t b)
{
    return (int32_t)((uint32_t)a * (uint32_t)b);
}

static inline int32_t draw_add(int32_t a, int32_t b)
{
    return (int32_t)((uint32_t)a + (uint32_t)b);
}

static inline int32_t draw_sub(int32_t a, int32_t b)
{
    return (int32_t)((uint32_t)a - (uint32_t)b);
}

static inline int32_t draw_atmost255(int32_t v)
{
    return v > 255 ? 255 : v;
}

static inline int32_t draw_atleast0(int32_t v)
{
    return v < 0 ? 0 : v;
}

// What a line or a box draws with, formed once before the loop.
struct draw_tpen {
    int32_t c[4];           // alpha, red, green, blue as given
    int32_t s[4];           // the colour scaled by its factors: (c x f) >> 8
    int32_t F;              // blend factor of the alpha modes
    uint8_t fixed[4];       // the stored bytes of the modes that do not read the target
    const uint8_t *palette; // the target's
};

static void draw_setpen(draw_tpen *pen, const zo_tbitmap *picture, int32_t mode, int32_t a,
                        int32_t r, int32_t g, int32_t b, int32_t fa, int32_t fr, int32_t fg,
                        int32_t fb)
{
    const int32_t f[4] = {zo_bitmap_normalizefactor(fa), zo_bitmap_normalizefactor(fr),
                          zo_bitmap_normalizefactor(fg), zo_bitmap_normalizefactor(fb)};
    const int32_t c[4] = {a, r, g, b};
    for (int32_t i = 0; i < 4; i++) {
        pen->c[i] = c[i];
        pen->s[i] = draw_mul(c[i], f[i]) >> 8;
    }
    pen->F = pen->s[0] > 192 ? pen->s[0] + 1 : pen->s[0];
    pen->palette = picture->palette;
    // modes 1 and 7 store the scaled colour, alpha included; 0 and 6 the colour
    const int32_t *k = (mode == ZO_BITMAP_SCALED || mode == ZO_BITMAP_SCALEDOPAQUE) ? pen->s : c;
    zo_bitmap_writecolor(pen->fixed, picture->bitpixel, picture->palette, k);
}

// Colour of the raw pixel at p, for a target of BYTES bytes per pixel.
template <int32_t BYTES>
static inline void draw_load(const uint8_t *p, const uint8_t *palette, int32_t d[4])
{
    zo_bitmap_readcolor(p, BYTES * 8, palette, d);
}

// The modes that read the target. Lines and boxes store the mean of the old alpha and
// the blend factor in the two alpha modes.
template <int32_t MODE>
static inline void draw_blend(const draw_tpen &k, const int32_t d[4], int32_t o[4])
{
    if constexpr (MODE == ZO_BITMAP_ADD) {
        for (int32_t i = 0; i < 4; i++)
            o[i] = draw_atmost255(draw_add(d[i], k.c[i]));
    } else if constexpr (MODE == ZO_BITMAP_ADDSCALED) {
        for (int32_t i = 0; i < 4; i++)
            o[i] = draw_atmost255(d[i] + k.s[i]);
    } else if constexpr (MODE == ZO_BITMAP_SUB) {
        for (int32_t i = 0; i < 4; i++)
            o[i] = draw_atleast0(draw_sub(d[i], k.c[i]));
    } else if constexpr (MODE == ZO_BITMAP_SUBSCALED) {
        for (int32_t i = 0; i < 4; i++)
            o[i] = draw_atleast0(d[i] - k.s[i]);
    } else if constexpr (MODE == ZO_BITMAP_ALPHA) {
        o[0] = (d[0] + k.F) >> 1;
        for (int32_t i = 1; i < 4; i++)
            o[i] = draw_add(d[i], draw_mul(k.F, draw_sub(k.c[i], d[i])) >> 8);
    } else {
        static_assert(MODE == ZO_BITMAP_ALPHASCALED, "a mode that reads the target");
        o[0] = (d[0] + k.F) >> 1;
        for (int32_t i = 1; i < 4; i++)
            o[i] = draw_add(d[i], draw_mul(k.F, draw_sub(k.s[i], d[i])) >> 8);
    }
}

// One pixel of mode MODE (0 standing for every mode that does not read the target).
template <int32_t MODE, int32_t BYTES> struct draw_op {
    static constexpr int32_t bytes = BYTES;
    static inline void pixel(uint8_t *p, const draw_tpen &k)
    {
        if constexpr (MODE == ZO_BITMAP_COPY) {
            for (int32_t i = 0; i < BYTES; i++)
                p[i] = k.fixed[i];
        } else {
            int32_t d[4], o[4];
            draw_load<BYTES>(p, k.palette, d);
            draw_blend<MODE>(k, d, o);
            zo_bitmap_storecolor<BYTES>(p, k.palette, o);
        }
    }
};

template <int32_t MODE, class Body> static void draw_depth(int32_t bytes, Body &body)
{
    switch (bytes) {
    case 1:
        body(draw_op<MODE, 1>());
        break;
    case 2:
        body(draw_op<MODE, 2>());
        break;
    case 3:
        body(draw_op<MODE, 3>());
        break;
    default:
        body(draw_op<MODE, 4>());
        break;
    }
}

// Runs body with the pixel operation of the mode (0..9) and depth.
template <class Body> static void draw_dispatch(int32_t mode, int32_t bytes, Body body)
{
    switch (mode) {
    case ZO_BITMAP_ADD:
        draw_depth<ZO_BITMAP_ADD>(bytes, body);
        break;
    case ZO_BITMAP_ADDSCALED:
        draw_depth<ZO_BITMAP_ADDSCALED>(bytes, body);
        break;
    case ZO_BITMAP_SUB:
        draw_depth<ZO_BITMAP_SUB>(bytes, body);
        break;
    case ZO_BITMAP_SUBSCALED:
        draw_depth<ZO_BITMAP_SUBSCALED>(bytes, body);
        break;
    case ZO_BITMAP_ALPHA:
        draw_depth<ZO_BITMAP_ALPHA>(bytes, body);
        break;
    case ZO_BITMAP_ALPHASCALED:
        draw_depth<ZO_BITMAP_ALPHASCALED>(bytes, body);
        break;
    default: // copy, scaled and their opaque forms store the same bytes everywhere
        draw_depth<ZO_BITMAP_COPY>(bytes, body);
        break;
    }
}

int32_t zo_bitmap_drawbegin(zo_tbitmap *picture)
{
    if (!picture || zo_bitmap_crunch(picture, 0) != 0)
        return 0;
    int32_t bytes;
    switch (picture->bitpixel) {
    case 8:
    case 16:
    case 24:
    case 32:
        bytes = picture->bitpixel / 8;
        break;
    default:
        return 0;
    }
    int32_t n = zo_bitmap_getrawsize(picture->sizex, picture->sizey, picture->bitpixel);
    if (n < 0 || !picture->picture || picture->size < n)
        return 0;
    return bytes;
}

// Nothing at all is drawn for an unknown mode, or an opaque mode with a clear alpha.
static bool draw_modedraws(int32_t mode, int32_t a)
{
    if ((uint32_t)mode > ZO_BITMAP_ALPHASCALED)
        return false;
    return !((mode == ZO_BITMAP_COPYOPAQUE || mode == ZO_BITMAP_SCALEDOPAQUE) && a < 128);
}

int32_t zo_bitmap_clipline(float *px1, float *py1, float *px2, float *py2, int32_t sizex,
                           int32_t sizey)
{
    float x1 = *px1, y1 = *py1, x2 = *px2, y2 = *py2;
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return -1;
    const float X = (float)(sizex - 1), Y = (float)(sizey - 1);
    if (y1 > y2) {
        float t = x1;
        x1 = x2, x2 = t;
        t = y1;
        y1 = y2, y2 = t;
    }
    if (y2 < 0 || y1 > Y)
        return -1;
    if (y1 < 0) {
        x1 = x1 + (-y1) * (x2 - x1) / (y2 - y1);
        y1 = 0;
    }
    if (y2 > Y) {
        x2 = x1 + (Y - y1) * (x2 - x1) / (y2 - y1);
        y2 = Y;
    }
    if (x1 < 0) {
        if (x2 < 0)
            return -1;
        y1 = y1 + (-x1) * (y2 - y1) / (x2 - x1);
        x1 = 0;
    } else if (x2 < 0) {
        y2 = y2 + (-x2) * (y2 - y1) / (x2 - x1);
        x2 = 0;
    }
    // the start is clipped from the far end's side: both are the same line
    if (x1 > X) {
        if (x2 > X)
            return -1;
        y1 = y2 + (X - x2) * (y2 - y1) / (x2 - x1);
        x1 = X;
    } else if (x2 > X) {
        y2 = y1 + (X - x1) * (y2 - y1) / (x2 - x1);
        x2 = X;
    }
    // huge coordinates can overflow on the way
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return -1;
    *px1 = x1, *py1 = y1, *px2 = x2, *py2 = y2;
    return 0;
}

void zo_bitmap_drawline(zo_tbitmap *picture, float x1, float y1, float x2, float y2, int32_t a,
                        int32_t r, int32_t g, int32_t b, int32_t mode, int32_t fa, int32_t fr,
                        int32_t fg, int32_t fb)
{
    int32_t bytes = zo_bitmap_drawbegin(picture);
    if (!bytes || !draw_modedraws(mode, a))
        return;
    const int32_t sizex = picture->sizex, sizey = picture->sizey;
    if (zo_bitmap_clipline(&x1, &y1, &x2, &y2, sizex, sizey) != 0)
        return;
    draw_tpen pen;
    draw_setpen(&pen, picture, mode, a, r, g, b, fa, fr, fg, fb);
    const float dx = x2 - x1, dy = y2 - y1;
    const float adx = std::fabs(dx), ady = std::fabs(dy);
    // n + 1 points, spaced by the number of points: the end point itself is not reached
    const int32_t n = (int32_t)(adx > ady ? adx : ady);
    const float stepx = dx / (float)(n + 1), stepy = dy / (float)(n + 1);
    uint8_t *base = picture->picture;
    draw_dispatch(mode, bytes, [&](auto op) {
        using op_t = decltype(op);
        float x = x1, y = y1;
        for (int32_t i = 0; i <= n; i++, x += stepx, y += stepy) {
            const int32_t px = (int32_t)x, py = (int32_t)y;
            // rounding of the clipped ends must never reach outside the picture
            if ((uint32_t)px < (uint32_t)sizex && (uint32_t)py < (uint32_t)sizey)
                op_t::pixel(base + ((int64_t)py * sizex + px) * op_t::bytes, pen);
        }
    });
}

void zo_bitmap_drawbox(zo_tbitmap *picture, int32_t x, int32_t y, int32_t w, int32_t h, int32_t a,
                       int32_t r, int32_t g, int32_t b, int32_t mode, int32_t fa, int32_t fr,
                       int32_t fg, int32_t fb)
{
    int32_t bytes = zo_bitmap_drawbegin(picture);
    if (!bytes || !draw_modedraws(mode, a))
        return;
    int64_t left = x, right = (int64_t)x + w, top = y, bottom = (int64_t)y + h;
    if (left > right) {
        int64_t t = left;
        left = right, right = t;
    }
    if (top > bottom) {
        int64_t t = top;
        top = bottom, bottom = t;
    }
    if (left < 0)
        left = 0;
    if (top < 0)
        top = 0;
    if (right > picture->sizex)
        right = picture->sizex;
    if (bottom > picture->sizey)
        bottom = picture->sizey;
    if (left >= right || top >= bottom)
        return;
    draw_tpen pen;
    draw_setpen(&pen, picture, mode, a, r, g, b, fa, fr, fg, fb);
    const int64_t width = right - left, rows = bottom - top;
    draw_dispatch(mode, bytes, [&](auto op) {
        using op_t = decltype(op);
        const int64_t skip = (picture->sizex - width) * op_t::bytes;
        uint8_t *p = picture->picture + (top * picture->sizex + left) * op_t::bytes;
        for (int64_t i = 0; i < rows; i++, p += skip)
            for (int64_t j = 0; j < width; j++, p += op_t::bytes)
                op_t::pixel(p, pen);
    });
}
