// The blend modes of drawing into pictures: channel factors, the per-channel formulas,
// writing a colour at each depth, and the single-pixel drawing with the write mask.
#include "engine/picture/zo_bitmap.h"

// Factors are 256ths, so a channel of 255 survives a full factor unchanged: (255 x 256) >> 8 is
// 255, while 255 x 255 would give 254. The gain starts at 193, so 192 stays 192 and 193 becomes
// 194.
int32_t zo_bitmap_normalizefactor(int32_t factor)
{
    if (factor < 0)
        return 0;
    if (factor <= 192)
        return factor;
    // 255 must act as a full 256
    return factor <= 255 ? factor + 1 : 256;
}

// With a = 255 and fa = 256 the product gives 255, which the step above 192 raises to 256, so an
// opaque colour replaces the target completely.
int32_t zo_bitmap_getblendfactor(int32_t a, int32_t fa)
{
    int32_t f = (a * fa) >> 8;
    return f > 192 ? f + 1 : f;
}

static inline int32_t blend_atmost255(int32_t v)
{
    return v > 255 ? 255 : v;
}

static inline int32_t blend_atleast0(int32_t v)
{
    return v < 0 ? 0 : v;
}

// On -1 nothing has been written to out, so the caller must not store it. The formulas rely on d
// and c within 0..255 and f within 0..256.
int32_t zo_bitmap_blendpixel(const int32_t d[4], const int32_t c[4], int32_t mode,
                             const int32_t f[4], int32_t out[4])
{
    switch ((uint32_t)mode) {
    case ZO_BITMAP_SCALEDOPAQUE:
        // The test uses the alpha before scaling, so a low alpha factor never makes a pixel
        // skipped.
        if (c[0] < 128)
            return -1;
        [[fallthrough]];
    case ZO_BITMAP_SCALED:
        // alpha scales like the colour, as lines, boxes and blits store it
        for (int32_t i = 0; i < 4; i++)
            out[i] = (c[i] * f[i]) >> 8;
        return 0;
    case ZO_BITMAP_ADD:
        for (int32_t i = 0; i < 4; i++)
            out[i] = blend_atmost255(d[i] + c[i]);
        return 0;
    case ZO_BITMAP_ADDSCALED:
        for (int32_t i = 0; i < 4; i++)
            out[i] = blend_atmost255(d[i] + ((c[i] * f[i]) >> 8));
        return 0;
    case ZO_BITMAP_SUB:
        for (int32_t i = 0; i < 4; i++)
            out[i] = blend_atleast0(d[i] - c[i]);
        return 0;
    case ZO_BITMAP_SUBSCALED:
        for (int32_t i = 0; i < 4; i++)
            out[i] = blend_atleast0(d[i] - ((c[i] * f[i]) >> 8));
        return 0;
    case ZO_BITMAP_ALPHA: {
        int32_t F = zo_bitmap_getblendfactor(c[0], f[0]);
        // F can be 256, whose low byte would be stored as alpha 0.
        out[0] = blend_atmost255(F);
        // For d = 200, c = 100 and F = 128 this gives 200 + (-12800 >> 8) = 150.
        for (int32_t i = 1; i < 4; i++)
            out[i] = d[i] + ((F * (c[i] - d[i])) >> 8);
        return 0;
    }
    case ZO_BITMAP_ALPHASCALED: {
        int32_t F = zo_bitmap_getblendfactor(c[0], f[0]);
        out[0] = blend_atmost255(d[0] + F);
        // The colour is scaled first, then blended: c = 200 with f = 128 becomes 100, and F = 64
        // over d = 20 gives 40.
        for (int32_t i = 1; i < 4; i++)
            out[i] = d[i] + ((F * (((c[i] * f[i]) >> 8) - d[i])) >> 8);
        return 0;
    }
    case ZO_BITMAP_COPYOPAQUE:
        if (c[0] < 128)
            return -1;
        [[fallthrough]];
    default: // copy, and every unknown mode
        for (int32_t i = 0; i < 4; i++)
            out[i] = c[i];
        return 0;
    }
}

void zo_bitmap_writecolor(uint8_t *p, int32_t bitpixel, const uint8_t *palette, const int32_t c[4])
{
    switch (bitpixel) {
    case 8:
        zo_bitmap_storecolor<1>(p, palette, c);
        break;
    case 16:
        zo_bitmap_storecolor<2>(p, palette, c);
        break;
    case 24:
        zo_bitmap_storecolor<3>(p, palette, c);
        break;
    case 32:
        zo_bitmap_storecolor<4>(p, palette, c);
        break;
    default:
        break;
    }
}

static inline int32_t blend_clamp(int32_t v)
{
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

void zo_bitmap_drawpixel(zo_tbitmap *picture, int32_t x, int32_t y, int32_t a, int32_t r, int32_t g,
                         int32_t b, int32_t mode, int32_t fa, int32_t fr, int32_t fg, int32_t fb)
{
    if (!picture || x < 0 || x >= picture->sizex || y < 0 || y >= picture->sizey)
        return;
    int32_t bytes = picture->bitpixel / 8;
    // Rejects depths that are not whole bytes, such as 15, which divides to 1.
    if (picture->bitpixel != 8 * bytes || bytes < 1 || bytes > 4)
        return;
    const int32_t c[4] = {blend_clamp(a), blend_clamp(r), blend_clamp(g), blend_clamp(b)};
    const int32_t f[4] = {zo_bitmap_normalizefactor(fa), zo_bitmap_normalizefactor(fr),
                          zo_bitmap_normalizefactor(fg), zo_bitmap_normalizefactor(fb)};
    // Unpacking must come before the address below is formed, as packed data cannot be indexed by
    // x and y.
    if (zo_bitmap_crunch(picture, 0) != 0)
        return;
    uint8_t *p = picture->picture + ((int64_t)y * picture->sizex + x) * bytes;
    int32_t d[4], out[4];
    zo_bitmap_readcolor(p, picture->bitpixel, picture->palette, d);
    if (zo_bitmap_blendpixel(d, c, mode, f, out) != 0)
        return;
    int32_t mask = ptr_tglobalbitmap->globalflag;
    // Masked channels get the target's old values back. At 8 bits they may still change, because
    // the nearest palette entry is chosen over all four channels together.
    for (int32_t i = 0; i < 4; i++)
        if (!(mask & (1 << i)))
            out[i] = d[i];
    zo_bitmap_writecolor(p, picture->bitpixel, picture->palette, out);
}
