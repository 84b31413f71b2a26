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

// The texel positions of count pixels along one axis from the pixel whose centre lies
// n0 sixteenths past the low side, a pixel apart: floor(num / span) with num = low *
// size * span + (high - low) * size * n, the quotient settled exactly against num (low,
// high: the coordinate at the low and high side, span: the sides' distance in
// sixteenths), kept to gxfloortoint's range (+-1e9).
void texelpositions(float low, float high, uint32_t size, int64_t span, int64_t n0, int32_t count,
                    int32_t *out)
{
    const double d = double(span), inv = 1.0 / d;
    const double base = double(low) * double(size) * d;
    const double slope = (double(high) - double(low)) * double(size);
    const double first = base + slope * double(n0);
    const double last = base + slope * double(n0 + int64_t(count - 1) * 16);
    const bool inrange = std::fabs(first * inv) < 1e9 - 4.0 && std::fabs(last * inv) < 1e9 - 4.0;
    if (inrange && gx_sprites512()) {
        gx_texelpositions512(base, slope, d, double(n0), count, out);
        return;
    }
    if (inrange) {
        // within the range the truncation of the rounded quotient lies within one of
        // its floor, on either side, after a step down for a negative: settled by one
        // step each way against num (each product exact: whole numbers below 2^53)
        double n = double(n0);
        for (int32_t i = 0; i < count; i++, n += 16.0) {
            const double num = base + slope * n, e = num * inv;
            int64_t q = int64_t(e);
            q -= double(q) > e ? 1 : 0;
            const double qd = double(q) * d;
            q += qd + d <= num ? 1 : 0;
            q -= double(q) * d > num ? 1 : 0;
            out[i] = int32_t(q);
        }
        return;
    }
    double n = double(n0);
    for (int32_t i = 0; i < count; i++, n += 16.0) {
        const double num = base + slope * n;
        // the quotient truncated lies within a step or two of its floor (the truncation
        // of a negative, the product's rounding): settled against num, exactly
        double q = double(int64_t(std::min(std::max(num * inv, -2e9), 2e9)));
        while ((q + 1.0) * d <= num && q < 2e9)
            q += 1.0;
        while (q * d > num && q > -2e9)
            q -= 1.0;
        out[i] = int32_t(std::min(std::max(q, -1e9), 1e9));
    }
}

// Texel positions wrapped as every fetch wraps them, times scale.
void wrapall(int32_t *p, int32_t count, uint32_t size, uint32_t mask, uint8_t mode, uint32_t scale)
{
    if (mask) {
        for (int32_t i = 0; i < count; i++)
            p[i] = int32_t((uint32_t(p[i]) & mask) * scale);
    } else if (mode == GX_CLAMP) {
        const int32_t most = int32_t(size) - 1;
        for (int32_t i = 0; i < count; i++)
            p[i] = std::min(std::max(p[i], 0), most) * int32_t(scale);
    } else {
        for (int32_t i = 0; i < count; i++)
            p[i] = int32_t(gxwraptexel(p[i], size, mode) * scale);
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
        if (!st.alphatest || gxalphapasses(st, c[3]))
            gxputcolour(st, crow + x, c);
    }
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
        if (!(form == 0 ? gx_blitwide(b) : gx_cpuavx512() && gx_blit512(b)))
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
    // the sides, and s and t on them: each the same at both ends of its side, s along
    // the rows and t down the columns, or turned a quarter (s down, t along); [0] at the
    // left or top side, [1] at the right or bottom one
    const int64_t xl = std::min(a.x, c[2]->x), xr = std::max(a.x, c[2]->x);
    const int64_t yt = std::min(a.y, c[2]->y), yb = std::max(a.y, c[2]->y);
    const float q = 1.0f / a.iw;
    float sx[2], sy[2], tx[2], ty[2];
    bool salongx = true, salongy = true, talongx = true, talongy = true;
    // corners 0 and 2 are opposite: they give each side's value, 1 and 3 are checked
    for (int k : {0, 2, 1, 3}) {
        const gxcorner &o = *c[k];
        const float cs = o.attr[4] * q, ct = o.attr[5] * q;
        const int side = o.x == xr ? 1 : 0, end = o.y == yb ? 1 : 0;
        if (!(std::isfinite(cs) && std::isfinite(ct)))
            return false;
        if (k == 0 || k == 2) {
            sx[side] = sy[end] = cs;
            tx[side] = ty[end] = ct;
            continue;
        }
        salongx = salongx && sx[side] == cs;
        salongy = salongy && sy[end] == cs;
        talongx = talongx && tx[side] == ct;
        talongy = talongy && ty[end] == ct;
    }
    const bool along = salongx && talongy, turned = !along && salongy && talongx;
    if (!along && !turned)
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
    // each pixel reads row[y][column[x]]: along, the texel column and the texel row's
    // start; turned, the same from the texels turned with it, or (should there be none)
    // the texel row's offset and the texel column's start, each step gathering its
    // texels down a texel column
    const uint32_t width = st.width, height = st.height;
    const uint32_t *turnedtexels = along ? nullptr : gx_texelsturned(st.texels);
    const bool rowwise = along || turnedtexels;
    const uint32_t *texels = along ? st.texels : turnedtexels ? turnedtexels : st.texels;
    b.texwidth = int32_t(along ? width : height);
    int32_t rows[GX_MAX_EFB_HEIGHT + 8];
    if (along) {
        texelpositions(sx[0], sx[1], width, xr - xl, int64_t(b.x0) * 16 + 8 - xl, w, b.column);
        wrapall(b.column, w, width, st.maskx, st.wraps, 1);
        texelpositions(ty[0], ty[1], height, yb - yt, int64_t(b.y0) * 16 + 8 - yt, h, rows);
        wrapall(rows, h, height, st.masky, st.wrapt, width);
    } else {
        // the texel row from t along the row, the texel column from s down the column
        texelpositions(tx[0], tx[1], height, xr - xl, int64_t(b.x0) * 16 + 8 - xl, w, b.column);
        wrapall(b.column, w, height, st.masky, st.wrapt, turnedtexels ? 1 : width);
        texelpositions(sy[0], sy[1], width, yb - yt, int64_t(b.y0) * 16 + 8 - yt, h, rows);
        wrapall(rows, h, width, st.maskx, st.wraps, turnedtexels ? height : 1);
    }
    for (int32_t j = 0; j < h; j++)
        b.row[j] = texels + rows[j];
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
        // steps down a texel column: no window holds them
        b.spread[k] = rowwise ? most - least : INT32_MAX;
    }
    for (int i = 0; i < 4; i++)
        b.channel[i] = int32_t(gxtochannel(a.attr[i] * q));
    b.white = st.tev == GXTEV_TEXEL || (b.channel[0] == 255 && b.channel[1] == 255 &&
                                        b.channel[2] == 255 && b.channel[3] == 255);
    b.depth = gxtodepth(a.z);
    b.passespending = gxcompare(st.zfunction, b.depth, g_gx.pendingz);
    if (gx_rastercheck() && gx_cpuavx2())
        checkedblit(b);
    else if (!(gx_sprites512() && gx_blit512(b)) && !(sdk_gx_wideraster() && gx_blitwide(b)))
        gx_blitplain(b);
    return true;
}

void gx_blitplain(const gxblit &b)
{
    gx_blitrows(b, [&](uint32_t *crow, const uint32_t *zrow, const uint32_t *texels) {
        if (b.st->tev == GXTEV_MODULATE)
            blitpixels<GXTEV_MODULATE>(b, texels, crow, zrow);
        else
            blitpixels<GXTEV_TEXEL>(b, texels, crow, zrow);
    });
}

void sdk_gx_setblits(int32_t on)
{
    g_blits = on != 0;
}

uint64_t sdk_gx_blitsdrawn()
{
    return g_blitsdrawn;
}
