// Drawing into the software screen: pixels, lines, boxes and blits of pictures in the
// ten blend modes, clipped to the current screen. The blits pick one inner loop per
// source depth and blend mode and run it row by row.
#include "engine/picture/zo_screen.h"

#include <cmath>
#include <cstring>

#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"

namespace
{

int32_t clampcolor(int32_t v)
{
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

// Channels kept to their bits, so a factor far out of range (the zoomed blit takes
// its factors unchanged) cannot spill into the neighbouring channel.
inline uint16_t pack(int32_t r, int32_t g, int32_t b)
{
    return (uint16_t)((((r >> 3) & 31) << 11) | (((g >> 2) & 63) << 5) | ((b >> 3) & 31));
}

inline int32_t readpixel(const uint8_t *p)
{
    return (int32_t)zo_sys_getle16(p);
}

inline void writepixel(uint8_t *p, uint16_t v)
{
    zo_sys_putle16(p, v);
}

template <int M> inline int32_t blendchannel(int32_t s, int32_t d, int32_t f, int32_t F)
{
    switch (M) {
    case 0:
    case 6:
        return s;
    case 1:
    case 7:
        return (s * f) >> 8;
    case 2: {
        int32_t v = d + s;
        return v > 255 ? 255 : v;
    }
    case 3: {
        int32_t v = d + ((s * f) >> 8);
        return v > 255 ? 255 : v;
    }
    case 4: {
        int32_t v = d - s;
        return v < 0 ? 0 : v;
    }
    case 5: {
        int32_t v = d - ((s * f) >> 8);
        return v < 0 ? 0 : v;
    }
    case 8:
        return d + ((F * (s - d)) >> 8);
    default:
        return d + ((F * (((s * f) >> 8) - d)) >> 8);
    }
}

// Blends colour c (alpha, red, green, blue) into the screen pixel at p by mode M with
// the factors f and the alpha-mode factor F.
template <int M>
inline void blendpixel(uint8_t *p, const int32_t c[4], const int32_t f[4], int32_t F)
{
    if ((M == 6 || M == 7) && c[0] < 128)
        return;
    int32_t dr = 0, dg = 0, db = 0;
    if (M != 0 && M != 1 && M != 6 && M != 7) {
        int32_t v = readpixel(p);
        dr = (v >> 11) << 3, dg = ((v >> 5) & 63) << 2, db = (v & 31) << 3;
    }
    writepixel(p, pack(blendchannel<M>(c[1], dr, f[1], F), blendchannel<M>(c[2], dg, f[2], F),
                       blendchannel<M>(c[3], db, f[3], F)));
}

void blendany(int32_t mode, uint8_t *p, const int32_t c[4], const int32_t f[4], int32_t F)
{
    switch (mode) {
    case 0:
        blendpixel<0>(p, c, f, F);
        break;
    case 1:
        blendpixel<1>(p, c, f, F);
        break;
    case 2:
        blendpixel<2>(p, c, f, F);
        break;
    case 3:
        blendpixel<3>(p, c, f, F);
        break;
    case 4:
        blendpixel<4>(p, c, f, F);
        break;
    case 5:
        blendpixel<5>(p, c, f, F);
        break;
    case 6:
        blendpixel<6>(p, c, f, F);
        break;
    case 7:
        blendpixel<7>(p, c, f, F);
        break;
    case 8:
        blendpixel<8>(p, c, f, F);
        break;
    case 9:
        blendpixel<9>(p, c, f, F);
        break;
    default:
        break;
    }
}

void normalize(int32_t fa, int32_t fr, int32_t fg, int32_t fb, int32_t f[4])
{
    f[0] = zo_bitmap_normalizefactor(fa);
    f[1] = zo_bitmap_normalizefactor(fr);
    f[2] = zo_bitmap_normalizefactor(fg);
    f[3] = zo_bitmap_normalizefactor(fb);
}

uint8_t *screenbytes()
{
    return reinterpret_cast<uint8_t *>(ptr_tscreenbase->buffer);
}

// ---------------------------------------------------------------------------
// Blit spans: n screen pixels from dst on, source pixel k of the row (k = j for a
// block blit, else pos >> 12 advancing by step) by depth D and mode M.

struct blitcontext {
    const uint8_t *palette;
    int32_t f[4];
};

typedef void (*spanfunction)(uint8_t *dst, const uint8_t *src, int32_t n, int64_t pos, int64_t step,
                             const blitcontext &ctx);

// 16-bit pixels move between the screen or picture bytes (little-endian) and host
// values through these, a plain copy on a little-endian host.
inline void loadpixels(uint16_t *out, const uint8_t *p, int32_t n)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::memcpy(out, p, (size_t)n * 2);
#else
    for (int32_t i = 0; i < n; i++)
        out[i] = (uint16_t)zo_sys_getle16(p + 2 * i);
#endif
}

inline void storepixels(uint8_t *p, const uint16_t *in, int32_t n)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::memcpy(p, in, (size_t)n * 2);
#else
    for (int32_t i = 0; i < n; i++)
        zo_sys_putle16(p + 2 * i, in[i]);
#endif
}

// One 16-bit source pixel s over the screen pixel d by mode M: both unpacked to 8-bit
// channels (low bits zero), blended per channel and packed. A 16-bit picture has no
// alpha, so every pixel counts as opaque and mode 8's factor is F throughout.
template <int M> inline uint16_t blend16(int32_t s, int32_t d, const int32_t f[4], int32_t F)
{
    int32_t sr = (s >> 11) << 3, sg = ((s >> 5) & 63) << 2, sb = (s & 31) << 3;
    int32_t dr = (d >> 11) << 3, dg = ((d >> 5) & 63) << 2, db = (d & 31) << 3;
    return pack(blendchannel<M>(sr, dr, f[1], F), blendchannel<M>(sg, dg, f[2], F),
                blendchannel<M>(sb, db, f[3], F));
}

// A row of 16-bit source pixels by mode M, in blocks: the block's source and screen
// pixels are loaded into arrays and blended with no branch per pixel, a loop the
// compiler turns into vector code.
template <int M, bool Unit>
void span16(uint8_t *dst, const uint8_t *src, int32_t n, int64_t pos, int64_t step,
            const blitcontext &ctx)
{
    const int32_t *f = ctx.f;
    const int32_t F = f[0];
    constexpr bool copy = M == 0 || M == 6;
    // Mode 8 with F = 256 gives d + (s - d) = s in every channel, and a 16-bit pixel
    // unpacked and packed again is itself: the row is a copy. With F = 0 (mode 8 or 9)
    // every channel stays d, so the screen keeps its pixels.
    if ((M == 8 || M == 9) && F == 0)
        return;
    if (Unit && (copy || (M == 8 && F == 256))) {
        std::memcpy(dst, src, (size_t)n * 2);
        return;
    }
    constexpr int32_t block = 64;
    uint16_t s[block], d[block];
    for (int32_t done = 0; done < n; done += block) {
        int32_t count = n - done < block ? n - done : block;
        uint8_t *out = dst + (int64_t)done * 2;
        if (Unit) {
            loadpixels(s, src + (int64_t)done * 2, count);
        } else {
            for (int32_t j = 0; j < count; j++, pos += step)
                s[j] = (uint16_t)zo_sys_getle16(src + (pos >> 12) * 2);
        }
        if (copy || (M == 8 && F == 256)) {
            storepixels(out, s, count);
            continue;
        }
        loadpixels(d, out, count);
        if (count == block) {
            for (int32_t j = 0; j < block; j++)
                d[j] = blend16<M>(s[j], d[j], f, F);
        } else {
            for (int32_t j = 0; j < count; j++)
                d[j] = blend16<M>(s[j], d[j], f, F);
        }
        storepixels(out, d, count);
    }
}

template <int D, int M, bool Unit>
void spanpixels(uint8_t *dst, const uint8_t *src, int32_t n, int64_t pos, int64_t step,
                const blitcontext &ctx)
{
    constexpr int32_t bytes = D / 8;
    const int32_t *f = ctx.f;
    for (int32_t j = 0; j < n; j++, dst += 2) {
        int64_t k = Unit ? j : (pos >> 12);
        pos += step;
        const uint8_t *s = src + k * bytes;
        if (D == 8 && (M == 0 || M == 6)) {
            // plain stores: the palette entry's 16-bit copy
            if (M == 6 && ctx.palette[4 * s[0]] < 128)
                continue;
            const uint8_t *w = ctx.palette + ZO_BITMAP_PALETTE16 + 2 * s[0];
            dst[0] = w[0], dst[1] = w[1];
            continue;
        }
        int32_t c[4];
        zo_bitmap_readcolor(s, D, ctx.palette, c);
        int32_t F = f[0];
        if (D == 8 || D == 32) {
            if (M == 8 || M == 9)
                F = zo_bitmap_getblendfactor(c[0], f[0]);
        } else {
            c[0] = 255; // no alpha: every pixel is opaque for modes 6 and 7
        }
        blendpixel<M>(dst, c, f, F);
    }
}

// The span for depth D and mode M: 16-bit sources by blocks, the others pixel by pixel.
template <int D, int M, bool Unit>
void span(uint8_t *dst, const uint8_t *src, int32_t n, int64_t pos, int64_t step,
          const blitcontext &ctx)
{
    if constexpr (D == 16)
        span16<M, Unit>(dst, src, n, pos, step, ctx);
    else
        spanpixels<D, M, Unit>(dst, src, n, pos, step, ctx);
}

template <int D, bool Unit, int... M>
constexpr void fillmodes(spanfunction *table, std::integer_sequence<int, M...>)
{
    ((table[M] = &span<D, M, Unit>), ...);
}

struct spantable {
    spanfunction f[2][4][10];
    constexpr spantable() : f{}
    {
        using modes = std::make_integer_sequence<int, 10>;
        fillmodes<8, true>(f[1][0], modes{});
        fillmodes<16, true>(f[1][1], modes{});
        fillmodes<24, true>(f[1][2], modes{});
        fillmodes<32, true>(f[1][3], modes{});
        fillmodes<8, false>(f[0][0], modes{});
        fillmodes<16, false>(f[0][1], modes{});
        fillmodes<24, false>(f[0][2], modes{});
        fillmodes<32, false>(f[0][3], modes{});
    }
};
constexpr spantable spans;

// The inner loop for the picture's depth and the mode, or null when it draws nothing.
spanfunction choosespan(const zo_tbitmap *picture, int32_t mode, bool unit)
{
    if ((uint32_t)mode > 9)
        return nullptr;
    int32_t d;
    switch (picture->bitpixel) {
    case 8:
        d = 0;
        break;
    case 16:
        d = 1;
        break;
    case 24:
        d = 2;
        break;
    case 32:
        d = 3;
        break;
    default:
        return nullptr;
    }
    return spans.f[unit ? 1 : 0][d][mode];
}

// Brings the picture raw; false when its pixels cannot be read whole. Raw data may run
// on past the pixels (a .kvq picture keeps its file's signature there).
bool rawpicture(zo_tbitmap *picture)
{
    if (zo_bitmap_crunch(picture, 0) != 0 || !picture->picture)
        return false;
    int32_t size = zo_bitmap_getrawsize(picture->sizex, picture->sizey, picture->bitpixel);
    return size > 0 && picture->size >= size;
}

} // namespace

void zo_screen_drawpixel(int32_t x, int32_t y, int32_t a, int32_t r, int32_t g, int32_t b,
                         int32_t mode, int32_t fa, int32_t fr, int32_t fg, int32_t fb)
{
    const zo_tscreenmode &m = ptr_tscreenbase->currentmode;
    uint8_t *buffer = screenbytes();
    if (!buffer || (uint32_t)x >= (uint32_t)m.sizex || (uint32_t)y >= (uint32_t)m.sizey)
        return;
    int32_t f[4];
    normalize(fa, fr, fg, fb, f);
    int32_t c[4] = {clampcolor(a), clampcolor(r), clampcolor(g), clampcolor(b)};
    if ((uint32_t)mode > 9)
        mode = 0;
    blendany(mode, buffer + ((int64_t)y * m.sizex + x) * 2, c, f,
             zo_bitmap_getblendfactor(c[0], f[0]));
}

void zo_screen_drawline(float x1, float y1, float x2, float y2, int32_t a, int32_t r, int32_t g,
                        int32_t b, int32_t mode, int32_t fa, int32_t fr, int32_t fg, int32_t fb)
{
    const zo_tscreenmode &m = ptr_tscreenbase->currentmode;
    uint8_t *buffer = screenbytes();
    if (!buffer || m.sizex <= 0 || m.sizey <= 0 || (uint32_t)mode > 9)
        return;
    // a coordinate that is not a finite number has no pixel to reach
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return;
    const float X = (float)(m.sizex - 1), Y = (float)(m.sizey - 1);
    if (y1 > y2) {
        float t = x1;
        x1 = x2, x2 = t;
        t = y1;
        y1 = y2, y2 = t;
    }
    if (y2 < 0.0f || y1 > Y)
        return;
    if (y1 < 0.0f) {
        x1 = x1 + (-y1) * (x2 - x1) / (y2 - y1);
        y1 = 0.0f;
    }
    if (y2 > Y) {
        x2 = x1 + (Y - y1) * (x2 - x1) / (y2 - y1);
        y2 = Y;
    }
    if (x1 < 0.0f) {
        if (x2 < 0.0f)
            return;
        y1 = y1 + (-x1) * (y2 - y1) / (x2 - x1);
        x1 = 0.0f;
    } else if (x2 < 0.0f) {
        y2 = y2 + (-x2) * (y2 - y1) / (x2 - x1);
        x2 = 0.0f;
    }
    if (x1 > X) {
        if (x2 > X)
            return;
        y1 = y2 + (X - x2) * (y2 - y1) / (x2 - x1);
        x1 = X;
    } else if (x2 > X) {
        y2 = y1 + (X - x1) * (y2 - y1) / (x2 - x1);
        x2 = X;
    }
    int32_t f[4];
    normalize(fa, fr, fg, fb, f);
    int32_t c[4] = {clampcolor(a), clampcolor(r), clampcolor(g), clampcolor(b)};
    if ((mode == 6 || mode == 7) && c[0] < 128)
        return;
    int32_t F = zo_bitmap_getblendfactor(c[0], f[0]);
    float ax = std::fabs(x2 - x1), ay = std::fabs(y2 - y1);
    int32_t n = (int32_t)(ax > ay ? ax : ay);
    float stepx = (x2 - x1) / (float)(n + 1), stepy = (y2 - y1) / (float)(n + 1);
    bool plain = mode == 0 || mode == 1 || mode == 6 || mode == 7;
    uint16_t colour = 0;
    if (plain) {
        uint8_t packed[2] = {0, 0};
        blendany(mode, packed, c, f, F);
        colour = (uint16_t)readpixel(packed);
    }
    float x = x1, y = y1;
    for (int32_t i = 0; i <= n; i++, x += stepx, y += stepy) {
        int32_t px = (int32_t)x, py = (int32_t)y;
        if ((uint32_t)px >= (uint32_t)m.sizex || (uint32_t)py >= (uint32_t)m.sizey)
            continue; // rounding of the clipped ends
        uint8_t *p = buffer + ((int64_t)py * m.sizex + px) * 2;
        if (plain)
            writepixel(p, colour);
        else
            blendany(mode, p, c, f, F);
    }
}

void zo_screen_drawbox(int32_t x, int32_t y, int32_t w, int32_t h, int32_t a, int32_t r, int32_t g,
                       int32_t b, int32_t mode, int32_t fa, int32_t fr, int32_t fg, int32_t fb)
{
    const zo_tscreenmode &m = ptr_tscreenbase->currentmode;
    uint8_t *buffer = screenbytes();
    if (!buffer || (uint32_t)mode > 9)
        return;
    int64_t x0 = x, y0 = y, x1 = (int64_t)x + w, y1 = (int64_t)y + h;
    if (x1 < x0) {
        int64_t t = x0;
        x0 = x1, x1 = t;
    }
    if (y1 < y0) {
        int64_t t = y0;
        y0 = y1, y1 = t;
    }
    if (x0 < 0)
        x0 = 0;
    if (y0 < 0)
        y0 = 0;
    if (x1 > m.sizex)
        x1 = m.sizex;
    if (y1 > m.sizey)
        y1 = m.sizey;
    if (x0 >= x1 || y0 >= y1)
        return;
    int32_t f[4];
    normalize(fa, fr, fg, fb, f);
    int32_t c[4] = {clampcolor(a), clampcolor(r), clampcolor(g), clampcolor(b)};
    if ((mode == 6 || mode == 7) && c[0] < 128)
        return;
    int32_t F = zo_bitmap_getblendfactor(c[0], f[0]);
    bool plain = mode == 0 || mode == 1 || mode == 6 || mode == 7;
    const size_t rowbytes = (size_t)(x1 - x0) * 2;
    uint8_t *first = buffer + (y0 * m.sizex + x0) * 2;
    if (plain) {
        // One pixel value for the whole box: the first row is filled pixel by pixel, the
        // others are copies of it.
        uint8_t packed[2] = {0, 0};
        blendany(mode, packed, c, f, F);
        for (size_t i = 0; i < rowbytes; i += 2)
            std::memcpy(first + i, packed, 2);
        for (int64_t row = y0 + 1; row < y1; row++)
            std::memcpy(buffer + (row * m.sizex + x0) * 2, first, rowbytes);
        return;
    }
    for (int64_t row = y0; row < y1; row++) {
        uint8_t *p = buffer + (row * m.sizex + x0) * 2;
        for (int64_t col = x0; col < x1; col++, p += 2)
            blendany(mode, p, c, f, F);
    }
}

void zo_screen_drawbitmap(int32_t x, int32_t y, zo_tbitmap *picture, int32_t mode, int32_t fa,
                          int32_t fr, int32_t fg, int32_t fb)
{
    if (!picture)
        return;
    zo_screen_drawbitmapblock(x, y, 0, 0, picture->sizex, picture->sizey, picture, mode, fa, fr, fg,
                              fb);
}

// Clips one axis of a block blit: the destination range [x, x + w) within the screen
// and its source range within the picture move together. Answers the count drawn.
static int64_t screen_clipaxis(int64_t &x, int64_t &src, int64_t w, int64_t screen, int64_t picture)
{
    int64_t end = x + w;
    if (x < 0) {
        src -= x;
        x = 0;
    }
    if (src < 0) {
        x -= src;
        src = 0;
    }
    if (end > screen)
        end = screen;
    if (end - x > picture - src)
        end = x + (picture - src);
    return end - x;
}

void zo_screen_drawbitmapblock(int32_t x, int32_t y, int32_t srcx, int32_t srcy, int32_t w,
                               int32_t h, zo_tbitmap *picture, int32_t mode, int32_t fa, int32_t fr,
                               int32_t fg, int32_t fb)
{
    if (!picture)
        return;
    blitcontext ctx;
    normalize(fa, fr, fg, fb, ctx.f);
    if (!rawpicture(picture))
        return;
    spanfunction fn = choosespan(picture, mode, true);
    uint8_t *buffer = screenbytes();
    const zo_tscreenmode &m = ptr_tscreenbase->currentmode;
    if (!fn || !buffer)
        return;
    int64_t dx = x, sx = srcx, dy = y, sy = srcy;
    int64_t nx = screen_clipaxis(dx, sx, w, m.sizex, picture->sizex);
    int64_t ny = screen_clipaxis(dy, sy, h, m.sizey, picture->sizey);
    if (nx <= 0 || ny <= 0)
        return;
    ctx.palette = picture->palette;
    int32_t bytes = picture->bitpixel / 8;
    for (int64_t i = 0; i < ny; i++) {
        uint8_t *dst = buffer + ((dy + i) * m.sizex + dx) * 2;
        const uint8_t *src = picture->picture + ((sy + i) * picture->sizex + sx) * bytes;
        fn(dst, src, (int32_t)nx, 0, 0, ctx);
    }
}

void zo_screen_drawbitmapzoom(int32_t x, int32_t y, int32_t w, int32_t h, int32_t srcx,
                              int32_t srcy, int32_t srcw, int32_t srch, zo_tbitmap *picture,
                              int32_t mode, int32_t fa, int32_t fr, int32_t fg, int32_t fb)
{
    if (!picture || w <= 0 || h <= 0 || srcw <= 0 || srch <= 0)
        return;
    if (!rawpicture(picture))
        return;
    uint8_t *buffer = screenbytes();
    const zo_tscreenmode &m = ptr_tscreenbase->currentmode;
    if (!buffer)
        return;
    // 64-bit arithmetic: the same values as 32 bits wherever those do not overflow
    int64_t X = x, Y = y, W = w, H = h, SX = srcx, SY = srcy, SW = srcw, SH = srch;
    int64_t stepx = (SW << 12) / W, stepy = (SH << 12) / H;
    int64_t ix = (W << 12) / SW, iy = (H << 12) / SH;
    if (X < 0) {
        int64_t t = (X * stepx) >> 12;
        W += X, SW += t, SX -= t, X = 0;
    }
    if (X + W > m.sizex) {
        int64_t o = X + W - m.sizex;
        W -= o, SW -= (o * stepx) >> 12;
    }
    if (Y < 0) {
        int64_t t = (Y * stepy) >> 12;
        H += Y, SH += t, SY -= t, Y = 0;
    }
    if (Y + H > m.sizey) {
        int64_t o = Y + H - m.sizey;
        H -= o, SH -= (o * stepy) >> 12;
    }
    if (SX >= picture->sizex || SY >= picture->sizey)
        return;
    if (SX < 0) {
        int64_t t = (SX * ix) >> 12;
        X -= t, W += t, SX = 0;
    }
    if (SX + SW > picture->sizex)
        W -= ((SX + SW - picture->sizex) * ix) >> 12;
    if (SY < 0) {
        int64_t t = (SY * iy) >> 12;
        Y -= t, H += t, SY = 0;
    }
    if (SY + SH > picture->sizey)
        H -= ((SY + SH - picture->sizey) * iy) >> 12;
    spanfunction fn = choosespan(picture, mode, false);
    if (!fn || W <= 0 || H <= 0)
        return;
    // the fixed-point clipping rounds; keep every read and write inside both
    if (X < 0 || Y < 0 || X + W > m.sizex || Y + H > m.sizey)
        return;
    blitcontext ctx;
    ctx.f[0] = fa, ctx.f[1] = fr, ctx.f[2] = fg, ctx.f[3] = fb;
    ctx.palette = picture->palette;
    int32_t bytes = picture->bitpixel / 8;
    int64_t lastx = ((SX << 12) + (W - 1) * stepx) >> 12;
    int64_t rows = H;
    if (lastx >= picture->sizex) // a sample past the right edge: shorten the span
        W = (((int64_t)picture->sizex << 12) - (SX << 12) + stepx - 1) / stepx;
    int64_t posy = SY << 12;
    for (int64_t i = 0; i < rows; i++, posy += stepy) {
        int64_t row = posy >> 12;
        if (row >= picture->sizey)
            break;
        uint8_t *dst = buffer + ((Y + i) * m.sizex + X) * 2;
        const uint8_t *src = picture->picture + row * picture->sizex * bytes;
        fn(dst, src, (int32_t)W, SX << 12, stepx, ctx);
    }
}
