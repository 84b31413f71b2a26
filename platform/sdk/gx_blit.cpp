// Sprite quads drawn as blits (the rule is stated in gx_blit.h): which quads are blits,
// their texel tables, the plain form and the choice between the forms.
#include "platform/sdk/gx_blit.h"
#include "platform/sdk/gx_sprite.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

int32_t g_blits = 1;       // sdk_gx_setblits
uint64_t g_blitsdrawn = 0; // sdk_gx_blitsdrawn

// A texel position as every fetch takes it (gxfloortoint's range: beyond +-1e9, or
// not a number, it reads as the bound), wrapped.
uint32_t wrapped(double v, uint32_t size, uint32_t mask, uint8_t mode)
{
    const int32_t i = v >= -1e9 ? (v <= 1e9 ? int32_t(v) : 1000000000)
                      : v < 0.0 ? -1000000000
                                : 1000000000;
    return mask ? uint32_t(i) & mask : gxwraptexel(i, size, mode);
}

// The texel positions, unwrapped, of count pixels along one axis from the pixel whose
// centre lies n0 sixteenths past the low side, a pixel apart: floor(num / span) with
// num = low * size * span + (high - low) * size * n, the quotient settled exactly
// against num (low, high: the coordinate at the low and high side, span: the sides'
// distance in sixteenths).
template <typename OUT>
void texelpositions(float low, float high, uint32_t size, int64_t span, int64_t n0, int32_t count,
                    OUT out)
{
    const double d = double(span), inv = 1.0 / d;
    const double base = double(low) * double(size) * d;
    const double slope = (double(high) - double(low)) * double(size);
    for (int32_t i = 0; i < count; i++) {
        const double num = base + slope * double(n0 + int64_t(i) * 16);
        // the quotient truncated lies within a step or two of its floor (the truncation
        // of a negative, the product's rounding): settled against num, exactly
        double q = double(int64_t(std::min(std::max(num * inv, -2e9), 2e9)));
        while ((q + 1.0) * d <= num && q < 2e9)
            q += 1.0;
        while (q * d > num && q > -2e9)
            q -= 1.0;
        out(i, q);
    }
}

// The pixels m whose centres 16 m + 8 lie in [low, high) (sixteenths), within
// [first, last): narrows first and last.
void cover(int64_t low, int64_t high, int32_t *first, int32_t *last)
{
    *first = int32_t(std::max<int64_t>(*first, gx_floordiv(low - 8 + 15, 16)));
    *last = int32_t(std::min<int64_t>(*last, gx_floordiv(high - 9, 16) + 1));
}

template <gxtevkind TEV>
inline void blitpixels(const gxblit &b, const uint32_t *texels, uint32_t *crow,
                       const uint32_t *zrow)
{
    const gxrasterstate &st = *b.st;
    for (int32_t x = b.x0; x < b.x1; x++) {
        if (zrow && !gxcompare(st.zfunction, b.depth, zrow[x]))
            continue;
        const uint32_t t = texels[b.column[x - b.x0]];
        uint32_t c[4] = {(t >> 16) & 255, (t >> 8) & 255, t & 255, t >> 24};
        if (TEV == GXTEV_MODULATE)
            for (int i = 0; i < 4; i++)
                c[i] = (c[i] * uint32_t(b.channel[i] + 1)) >> 8;
        if (st.alphatest && !gxalphapasses(st, c[3]))
            continue;
        uint32_t *cp = crow + x;
        if (st.blend == GXBLEND_NONE) {
            *cp = 0xFF000000u | c[0] << 16 | c[1] << 8 | c[2];
            continue;
        }
        const uint32_t d = *cp;
        const int32_t a = int32_t(c[3]);
        const uint32_t r = uint32_t(gxblendchannel(st, int32_t(c[0]), int32_t((d >> 16) & 255), a));
        const uint32_t g = uint32_t(gxblendchannel(st, int32_t(c[1]), int32_t((d >> 8) & 255), a));
        const uint32_t bl = uint32_t(gxblendchannel(st, int32_t(c[2]), int32_t(d & 255), a));
        *cp = 0xFF000000u | r << 16 | g << 8 | bl;
    }
}

bool haswide()
{
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
#else
    return false;
#endif
}

bool has512()
{
#if defined(__x86_64__)
    static const bool avx512 =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    return avx512;
#else
    return false;
#endif
}

// Under the span check: the blit drawn by each wide form and by the plain one from the
// same frame bytes, compared; the plain form's pixels stay.
void checkedblit(const gxblit &b)
{
    const size_t w = size_t(b.x1 - b.x0), h = size_t(b.y1 - b.y0);
    std::vector<uint32_t> before(w * h), plain(w * h);
    auto save = [&](std::vector<uint32_t> &to) {
        for (size_t j = 0; j < h; j++)
            memcpy(&to[j * w], gx_framecolourrow(uint32_t(b.y0 + int32_t(j))) + b.x0, w * 4);
    };
    auto restore = [&](const std::vector<uint32_t> &from) {
        for (size_t j = 0; j < h; j++)
            memcpy(gx_framecolourrow(uint32_t(b.y0 + int32_t(j))) + b.x0, &from[j * w], w * 4);
    };
    save(before);
    gx_blitplain(b);
    save(plain);
    for (int form = 0; form < 2; form++) {
        restore(before);
        if (!(form == 0 ? gx_blitwide(b) : has512() && gx_blit512(b)))
            continue;
        uint64_t differ = 0;
        for (size_t j = 0; j < h; j++) {
            const uint32_t *row = gx_framecolourrow(uint32_t(b.y0 + int32_t(j))) + b.x0;
            for (size_t i = 0; i < w; i++)
                differ += row[i] != plain[j * w + i] ? 1 : 0;
        }
        gx_rastercheckcount(w * h, differ);
    }
    restore(plain);
}

} // namespace

bool gx_blitquad(const gxrasterstate &st, const gxquad &quad)
{
    if (!g_blits || !st.texels || !st.colourupdate || st.tev == GXTEV_COLOUR ||
        (st.ztest && st.zupdate))
        return false;
    const gxcorner *const *c = quad.corner;
    const gxcorner &a = *c[0];
    for (int k = 1; k < 4; k++) {
        const gxcorner &o = *c[k];
        if (o.iw != a.iw || (st.ztest && o.z != a.z))
            return false;
        if (st.tev == GXTEV_MODULATE)
            for (int i = 0; i < 4; i++)
                if (o.attr[i] != a.attr[i])
                    return false;
    }
    // the sides, and s and t on them (each the same at both ends of its side)
    const int64_t xl = std::min(a.x, c[2]->x), xr = std::max(a.x, c[2]->x);
    const int64_t yt = std::min(a.y, c[2]->y), yb = std::max(a.y, c[2]->y);
    const float q = 1.0f / a.iw;
    float s[2] = {0.0f, 0.0f}, t[2] = {0.0f, 0.0f};
    bool seen[4] = {false, false, false, false};
    for (int k = 0; k < 4; k++) {
        const gxcorner &o = *c[k];
        const float cs = o.attr[4] * q, ct = o.attr[5] * q;
        const int sx = o.x == xr ? 1 : 0, sy = o.y == yb ? 1 : 0;
        if ((seen[sx] && !(s[sx] == cs)) || (seen[2 + sy] && !(t[sy] == ct)))
            return false;
        s[sx] = cs, t[sy] = ct;
        seen[sx] = seen[2 + sy] = true;
    }
    if (!(std::isfinite(s[0]) && std::isfinite(s[1]) && std::isfinite(t[0]) && std::isfinite(t[1])))
        return false;
    // a rectangle's two triangles turn the same way: both culled or neither
    const gxcorner &b1 = *c[1], &c2 = *c[2];
    const bool clockwise = (b1.x - a.x) * (c2.y - a.y) - (b1.y - a.y) * (c2.x - a.x) > 0;
    g_blitsdrawn++;
    if (g_gx.cull == GX_CULL_ALL || (g_gx.cull == GX_CULL_FRONT && clockwise) ||
        (g_gx.cull == GX_CULL_BACK && !clockwise))
        return true;
    gxblit b;
    b.x0 = quad.x0, b.x1 = quad.x1, b.y0 = quad.y0, b.y1 = quad.y1;
    cover(xl, xr, &b.x0, &b.x1);
    cover(yt, yb, &b.y0, &b.y1);
    if (b.x0 >= b.x1 || b.y0 >= b.y1)
        return true;
    b.st = &st;
    const int32_t w = b.x1 - b.x0, h = b.y1 - b.y0;
    texelpositions(s[0], s[1], st.width, xr - xl, int64_t(b.x0) * 16 + 8 - xl, w,
                   [&](int32_t i, double v) {
                       b.column[i] = int32_t(wrapped(v, st.width, st.maskx, st.wraps));
                   });
    texelpositions(
        t[0], t[1], st.height, yb - yt, int64_t(b.y0) * 16 + 8 - yt, h, [&](int32_t j, double v) {
            b.row[j] = st.texels + size_t(wrapped(v, st.height, st.masky, st.wrapt)) * st.width;
        });
    const int32_t steps = (w + GXBLIT_STEP - 1) / GXBLIT_STEP;
    for (int32_t i = w; i < steps * GXBLIT_STEP; i++)
        b.column[i] = b.column[0];
    for (int32_t k = 0; k < steps; k++) {
        const int32_t *col = b.column + k * GXBLIT_STEP;
        const int32_t n = std::min<int32_t>(GXBLIT_STEP, w - k * GXBLIT_STEP);
        int32_t least = col[0], most = col[0];
        for (int32_t i = 1; i < n; i++)
            least = std::min(least, col[i]), most = std::max(most, col[i]);
        b.least[k] = least;
        b.spread[k] = most - least;
    }
    for (int i = 0; i < 4; i++)
        b.channel[i] = int32_t(gxtochannel(a.attr[i] * q));
    b.white = st.tev == GXTEV_TEXEL || (b.channel[0] == 255 && b.channel[1] == 255 &&
                                        b.channel[2] == 255 && b.channel[3] == 255);
    b.depth = gxtodepth(a.z);
    b.passespending = gxcompare(st.zfunction, b.depth, g_gx.pendingz);
    if (gx_rastercheck() && haswide())
        checkedblit(b);
    else if (!(gx_sprites512() && gx_blit512(b)) && !(sdk_gx_wideraster() && gx_blitwide(b)))
        gx_blitplain(b);
    return true;
}

void gx_blitplain(const gxblit &b)
{
    for (int32_t y = b.y0; y < b.y1; y++) {
        uint32_t *crow;
        const uint32_t *zrow;
        if (!gx_blitrow(b, y, &crow, &zrow))
            continue;
        if (b.st->tev == GXTEV_MODULATE)
            blitpixels<GXTEV_MODULATE>(b, b.row[y - b.y0], crow, zrow);
        else
            blitpixels<GXTEV_TEXEL>(b, b.row[y - b.y0], crow, zrow);
    }
}

void sdk_gx_setblits(int32_t on)
{
    g_blits = on != 0;
}

uint64_t sdk_gx_blitsdrawn()
{
    return g_blitsdrawn;
}
