// The span fillers: one row walk instantiated per family, blend and texture kind, so each
// filler is a straight loop with no per-pixel test of its mode.
#include <cstddef>

#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"

// clang-format off
const int32_t zo_render_ditheringmatrix[2][4][4] = {
    {{0, 4, 2, 6}, {6, 2, 4, 0}, {3, 7, 1, 5}, {5, 1, 7, 3}},
    {{0, 2, 1, 2}, {2, 1, 2, 0}, {1, 2, 0, 2}, {2, 0, 2, 1}},
};
#define SPAN_BAYER(k) \
    {{0 * k, 8 * k, 2 * k, 10 * k}, {12 * k, 4 * k, 14 * k, 6 * k}, \
     {3 * k, 11 * k, 1 * k, 9 * k}, {15 * k, 7 * k, 13 * k, 5 * k}}
// clang-format on
const int32_t zo_render_bilinearmatrix8[4][4] = SPAN_BAYER(4096);
const int32_t zo_render_bilinearmatrix32[4][4] = SPAN_BAYER(2048);

enum Family { FLAT, GOUR, MAP, GOURMAP };
enum Blend { PLAIN, TRANS, ADD, SUB, MUL, BINARY, ALPHA };
enum { NOKIND = -1 };

// Shift toward minus infinity, whatever the compiler does with negative operands.
static inline int32_t asr(int32_t v, int32_t s)
{
    return v >= 0 ? v >> s : ~(~v >> s);
}

// Integer addition that wraps instead of overflowing.
static inline int32_t wadd(int32_t a, int32_t b)
{
    return (int32_t)((uint32_t)a + (uint32_t)b);
}

static inline int32_t clamp255(int32_t v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

template <int Kind> struct Texels {
    const uint8_t *pixels = nullptr;
    const uint8_t *palette = nullptr;
    static constexpr int32_t shift = Kind == ZO_RENDER_KIND8 ? 16 : 15;
    static constexpr int32_t mask = Kind == ZO_RENDER_KIND8 ? 255 : 511;

    // False when the record holds no picture the fillers can read.
    bool take(const zo_trendertexture *t)
    {
        const zo_tbitmap *p = t ? t->picture : nullptr;
        if (!p || !p->picture || p->crunch != 0)
            return false;
        if (Kind == ZO_RENDER_KIND8) {
            if (p->sizex != 256 || p->sizey != 256 || p->bitpixel != 8 || !p->palette)
                return false;
            palette = p->palette;
        } else if (p->sizex != 512 || p->sizey != 512 || p->bitpixel != 16) {
            return false;
        }
        pixels = p->picture;
        return true;
    }

    int32_t index(int32_t u, int32_t v) const
    {
        return ((asr(v, shift) & mask) << (Kind == ZO_RENDER_KIND8 ? 8 : 9)) +
               (asr(u, shift) & mask);
    }

    // Channels R, G, B (8 bits) of the texel at i.
    void color(int32_t i, int32_t *t) const
    {
        if (Kind == ZO_RENDER_KIND8) {
            const uint8_t *e = palette + pixels[i] * 4;
            t[0] = e[1];
            t[1] = e[2];
            t[2] = e[3];
        } else {
            const int32_t v = zo_sys_getle16(pixels + 2 * i);
            if (Kind == ZO_RENDER_KIND12) {
                t[0] = ((v >> 8) & 15) << 4;
                t[1] = ((v >> 4) & 15) << 4;
                t[2] = (v & 15) << 4;
            } else {
                t[0] = ((v >> 11) & 31) << 3;
                t[1] = ((v >> 5) & 63) << 2;
                t[2] = (v & 31) << 3;
            }
        }
    }

    int32_t alpha(int32_t i) const
    {
        if (Kind == ZO_RENDER_KIND8)
            return palette[pixels[i] * 4];
        return ((zo_sys_getle16(pixels + 2 * i) >> 12) & 15) << 4;
    }
};

template <> struct Texels<NOKIND> {
    bool take(const zo_trendertexture *) { return true; }
};

// The values of one column of an edge-table row.
struct SpanEnd {
    int32_t x;
    float w, c[3], u, v;
};

template <Family F, Blend B, int Kind> static void fillrows()
{
    constexpr bool textured = F == MAP || F == GOURMAP;
    constexpr bool gouraud = F == GOUR || F == GOURMAP;
    // the 16-bit gourmap forms tint by the red channel alone
    constexpr bool intensity =
        F == GOURMAP && Kind != ZO_RENDER_KIND8 && (B == PLAIN || B == BINARY);
    const zo_trenderpolygon *p = ptr_trenderpolygon;
    const zo_trendersoft *s = ptr_trendersoft;
    uint16_t *screen = zo_render_softscreen();
    const float *table = (const float *)ptr_teng3d->spanbuffer;
    if (!screen || !table || p->firstrow >= p->endrow)
        return;
    Texels<textured ? Kind : NOKIND> tex;
    if (textured &&
        !tex.take(p->material ? (const zo_trendertexture *)p->material->handle3d : nullptr))
        return;
    const int32_t flat[3] = {zo_sys_ftoi(p->first[3]), zo_sys_ftoi(p->first[4]),
                             zo_sys_ftoi(p->first[5])};
    const int32_t first = p->firstrow < 0 ? 0 : p->firstrow;
    const int32_t end = p->endrow > s->sizey ? s->sizey : p->endrow;
    const int32_t last = end > s->nbedgerow ? s->nbedgerow : end;
    const int32_t(*bilinear)[4] =
        Kind == ZO_RENDER_KIND8 ? zo_render_bilinearmatrix8 : zo_render_bilinearmatrix32;
    for (int32_t y = first; y < last; y++) {
        const float *row = table + (size_t)y * 14;
        SpanEnd e[2];
        for (int32_t c = 0; c < 2; c++) {
            e[c].x = zo_sys_ftoi(row[c]);
            e[c].w = row[2 + c];
            e[c].c[0] = row[4 + c];
            e[c].c[1] = row[6 + c];
            e[c].c[2] = row[8 + c];
            e[c].u = row[10 + c];
            e[c].v = row[12 + c];
        }
        if (e[0].x > e[1].x) {
            const SpanEnd t = e[0];
            e[0] = e[1];
            e[1] = t;
        }
        const SpanEnd &L = e[0], &R = e[1];
        if (R.x - 1 < L.x)
            continue;
        const int32_t count = R.x - L.x + 1;
        const int32_t nbrun = B == PLAIN ? zo_render_zbufferspan(L.x, R.x - 1, y, L.w, R.w)
                                         : zo_render_zbufferspanreadonly(L.x, R.x - 1, y, L.w, R.w);
        if (nbrun == 0)
            continue;
        int32_t k0[3] = {0, 0, 0}, kstep[3] = {0, 0, 0};
        if (gouraud) {
            for (int32_t c = 0; c < 3; c++) {
                const float fl = L.c[c] / L.w, fr = R.c[c] / R.w;
                k0[c] = zo_sys_ftoi(fl);
                kstep[c] = F == GOUR
                               ? zo_sys_ftoi((fr - fl) / (float)count)
                               : asr((int32_t)(((int64_t)zo_sys_ftoi(fr - fl) * 16) / count), 4);
            }
        }
        const float gu = (R.u - L.u) / (float)count, gv = (R.v - L.v) / (float)count,
                    gw = (R.w - L.w) / (float)count;
        const float zl = 512.0f / L.w;
        const float zstep = (512.0f / R.w - zl) / (float)(R.x - L.x);
        const int32_t(*dither)[4] = zo_render_ditheringmatrix[0];
        const int32_t(*dithergreen)[4] = zo_render_ditheringmatrix[1];
        const int32_t dy = y & 3;
        uint16_t *line = screen + (size_t)y * s->sizex;
        uint32_t *zline = s->zbuffer + (size_t)y * s->sizex;
        for (int32_t r = 0; r < nbrun; r++) {
            const int32_t start = s->zbufscan[2 * r], stop = s->zbufscan[2 * r + 1];
            const int32_t off = start - L.x;
            int32_t k[3];
            for (int32_t c = 0; c < 3; c++)
                k[c] = wadd(k0[c], (int32_t)((uint32_t)kstep[c] * (uint32_t)off));
            float u = L.u + gu * (float)off, v = L.v + gv * (float)off, w = L.w + gw * (float)off;
            float z = zl + zstep * (float)off;
            float U = textured ? u / w : 0.0f, V = textured ? v / w : 0.0f;
            int32_t dx = (2 * start) & 3;
            int32_t x = start;
            const int32_t length = stop - start + 1;
            int32_t done = 0;
            while (done < length) {
                int32_t n = length - done, ui = 0, vi = 0, us = 0, vs = 0;
                if (textured) {
                    ui = zo_sys_ftoi(U);
                    vi = zo_sys_ftoi(V);
                    if (n >= 16) {
                        n = 16;
                        u += 16.0f * gu;
                        v += 16.0f * gv;
                        w += 16.0f * gw;
                        const float U2 = u / w, V2 = v / w;
                        us = asr(zo_sys_ftoi(U2 - U), 4);
                        vs = asr(zo_sys_ftoi(V2 - V), 4);
                        U = U2;
                        V = V2;
                    } else {
                        const float lu = u + gu * (float)(n - 1), lv = v + gv * (float)(n - 1),
                                    lw = w + gw * (float)(n - 1);
                        us = zo_sys_ftoi((lu / lw - U) / (float)n);
                        vs = zo_sys_ftoi((lv / lw - V) / (float)n);
                    }
                } else {
                    n = length;
                }
                for (int32_t i = 0; i < n; i++, x++, dx = (dx + 1) & 3) {
                    int32_t S[3], T[3], ta = 0;
                    if constexpr (textured) {
                        const int32_t o = bilinear[dy][dx];
                        tex.color(tex.index(wadd(ui, o), wadd(vi, o)), T);
                        if (B == BINARY || B == ALPHA)
                            ta = tex.alpha(tex.index(ui, vi));
                        ui = wadd(ui, us);
                        vi = wadd(vi, vs);
                    }
                    const int32_t I = (asr(k[0], 16)) & 255;
                    for (int32_t c = 0; c < 3; c++) {
                        if (F == FLAT)
                            S[c] = flat[c];
                        else if (F == GOUR)
                            S[c] = asr(k[c], 16);
                        else if (F == MAP)
                            S[c] = asr(T[c] * flat[c], 8);
                        else if (intensity)
                            S[c] = asr(T[c] * I, 8);
                        else
                            S[c] = asr(T[c] * asr(k[c], 16), 8);
                    }
                    if (gouraud)
                        for (int32_t c = 0; c < 3; c++)
                            k[c] = wadd(k[c], kstep[c]);
                    const float zhere = z;
                    z += zstep;
                    if (B == BINARY && ta < 128)
                        continue;
                    const int32_t d[3] = {dither[dy][dx], dithergreen[dy][dx], dither[dy][dx]};
                    const uint16_t old = line[x];
                    const int32_t D[3] = {((old >> 11) & 31) << 3, ((old >> 5) & 63) << 2,
                                          (old & 31) << 3};
                    int32_t out[3];
                    for (int32_t c = 0; c < 3; c++) {
                        switch (B) {
                        case PLAIN:
                        case BINARY:
                            out[c] = S[c] + d[c];
                            break;
                        case TRANS:
                            out[c] = D[c] + d[c] + asr(p->alpha * (S[c] - D[c]), 8);
                            break;
                        case ADD:
                            out[c] = D[c] + S[c] + d[c];
                            break;
                        case SUB:
                            out[c] = D[c] - S[c] + d[c];
                            break;
                        case MUL:
                            out[c] = d[c] + asr(D[c] * S[c], 7);
                            break;
                        case ALPHA:
                            out[c] = D[c] + d[c] + asr(asr(ta * p->alpha, 8) * (S[c] - D[c]), 8);
                            break;
                        }
                        out[c] = clamp255(out[c]);
                    }
                    line[x] =
                        (uint16_t)(((out[0] >> 3) << 11) | ((out[1] >> 2) << 5) | (out[2] >> 3));
                    if (B == BINARY)
                        zline[x] = zo_sys_ftou(zhere);
                }
                done += n;
            }
        }
    }
}

// clang-format off
#define SPAN_FILLERS(X) \
    X(flat16, FLAT, PLAIN, NOKIND) \
    X(flattrans16, FLAT, TRANS, NOKIND) \
    X(flatadd16, FLAT, ADD, NOKIND) \
    X(flatsub16, FLAT, SUB, NOKIND) \
    X(flatmul16, FLAT, MUL, NOKIND) \
    X(gour16, GOUR, PLAIN, NOKIND) \
    X(gourtrans16, GOUR, TRANS, NOKIND) \
    X(gouradd16, GOUR, ADD, NOKIND) \
    X(goursub16, GOUR, SUB, NOKIND) \
    X(gourmul16, GOUR, MUL, NOKIND) \
    X(map8, MAP, PLAIN, ZO_RENDER_KIND8) \
    X(map12, MAP, PLAIN, ZO_RENDER_KIND12) \
    X(map16, MAP, PLAIN, ZO_RENDER_KIND16) \
    X(maptrans8, MAP, TRANS, ZO_RENDER_KIND8) \
    X(maptrans12, MAP, TRANS, ZO_RENDER_KIND12) \
    X(maptrans16, MAP, TRANS, ZO_RENDER_KIND16) \
    X(mapadd8, MAP, ADD, ZO_RENDER_KIND8) \
    X(mapadd12, MAP, ADD, ZO_RENDER_KIND12) \
    X(mapadd16, MAP, ADD, ZO_RENDER_KIND16) \
    X(mapsub8, MAP, SUB, ZO_RENDER_KIND8) \
    X(mapsub12, MAP, SUB, ZO_RENDER_KIND12) \
    X(mapsub16, MAP, SUB, ZO_RENDER_KIND16) \
    X(mapmul8, MAP, MUL, ZO_RENDER_KIND8) \
    X(mapmul12, MAP, MUL, ZO_RENDER_KIND12) \
    X(mapmul16, MAP, MUL, ZO_RENDER_KIND16) \
    X(mapbinary8, MAP, BINARY, ZO_RENDER_KIND8) \
    X(mapbinary12, MAP, BINARY, ZO_RENDER_KIND12) \
    X(mapbinary16, MAP, PLAIN, ZO_RENDER_KIND16) \
    X(mapalpha8, MAP, ALPHA, ZO_RENDER_KIND8) \
    X(mapalpha12, MAP, ALPHA, ZO_RENDER_KIND12) \
    X(mapalpha16, MAP, TRANS, ZO_RENDER_KIND16) \
    X(gourmap8, GOURMAP, PLAIN, ZO_RENDER_KIND8) \
    X(gourmap12, GOURMAP, PLAIN, ZO_RENDER_KIND12) \
    X(gourmap16, GOURMAP, PLAIN, ZO_RENDER_KIND16) \
    X(gourmaptrans8, GOURMAP, TRANS, ZO_RENDER_KIND8) \
    X(gourmaptrans12, GOURMAP, TRANS, ZO_RENDER_KIND12) \
    X(gourmaptrans16, GOURMAP, TRANS, ZO_RENDER_KIND16) \
    X(gourmapadd8, GOURMAP, ADD, ZO_RENDER_KIND8) \
    X(gourmapadd12, GOURMAP, ADD, ZO_RENDER_KIND12) \
    X(gourmapadd16, GOURMAP, ADD, ZO_RENDER_KIND16) \
    X(gourmapsub8, GOURMAP, SUB, ZO_RENDER_KIND8) \
    X(gourmapsub12, GOURMAP, SUB, ZO_RENDER_KIND12) \
    X(gourmapsub16, GOURMAP, SUB, ZO_RENDER_KIND16) \
    X(gourmapmul8, GOURMAP, MUL, ZO_RENDER_KIND8) \
    X(gourmapmul12, GOURMAP, MUL, ZO_RENDER_KIND12) \
    X(gourmapmul16, GOURMAP, MUL, ZO_RENDER_KIND16) \
    X(gourmapbinary8, GOURMAP, BINARY, ZO_RENDER_KIND8) \
    X(gourmapbinary12, GOURMAP, BINARY, ZO_RENDER_KIND12) \
    X(gourmapbinary16, GOURMAP, PLAIN, ZO_RENDER_KIND16) \
    X(gourmapalpha8, GOURMAP, ALPHA, ZO_RENDER_KIND8) \
    X(gourmapalpha12, GOURMAP, ALPHA, ZO_RENDER_KIND12) \
    X(gourmapalpha16, GOURMAP, TRANS, ZO_RENDER_KIND16)
// clang-format on

#define SPAN_DEFINE(name, family, blend, kind)                                                     \
    void zo_render_##name()                                                                        \
    {                                                                                              \
        fillrows<family, blend, kind>();                                                           \
    }
SPAN_FILLERS(SPAN_DEFINE)
#undef SPAN_DEFINE

zo_render_filler zo_render_getfiller(int32_t mode, int32_t kind)
{
    static const zo_render_filler untextured[] = {
        nullptr,
        nullptr,
        zo_render_flat16,
        zo_render_flattrans16,
        zo_render_flatadd16,
        zo_render_flatsub16,
        zo_render_flatmul16,
        zo_render_gour16,
        zo_render_gourtrans16,
        zo_render_gouradd16,
        zo_render_goursub16,
        zo_render_gourmul16,
    };
    // modes 12..25, each as kind 0, 4, 3
    static const zo_render_filler textured[14][3] = {
        {zo_render_map8, zo_render_map12, zo_render_map16},
        {zo_render_maptrans8, zo_render_maptrans12, zo_render_maptrans16},
        {zo_render_mapadd8, zo_render_mapadd12, zo_render_mapadd16},
        {zo_render_mapsub8, zo_render_mapsub12, zo_render_mapsub16},
        {zo_render_mapmul8, zo_render_mapmul12, zo_render_mapmul16},
        {zo_render_mapbinary8, zo_render_mapbinary12, zo_render_mapbinary16},
        {zo_render_mapalpha8, zo_render_mapalpha12, zo_render_mapalpha16},
        {zo_render_gourmap8, zo_render_gourmap12, zo_render_gourmap16},
        {zo_render_gourmaptrans8, zo_render_gourmaptrans12, zo_render_gourmaptrans16},
        {zo_render_gourmapadd8, zo_render_gourmapadd12, zo_render_gourmapadd16},
        {zo_render_gourmapsub8, zo_render_gourmapsub12, zo_render_gourmapsub16},
        {zo_render_gourmapmul8, zo_render_gourmapmul12, zo_render_gourmapmul16},
        {zo_render_gourmapbinary8, zo_render_gourmapbinary12, zo_render_gourmapbinary16},
        {zo_render_gourmapalpha8, zo_render_gourmapalpha12, zo_render_gourmapalpha16},
    };
    if (mode < 0 || mode >= ZO_RENDER_NBMODE)
        return nullptr;
    if (mode < ZO_RENDER_MAP)
        return untextured[mode];
    const int32_t column = kind == ZO_RENDER_KIND8    ? 0
                           : kind == ZO_RENDER_KIND12 ? 1
                           : kind == ZO_RENDER_KIND16 ? 2
                                                      : -1;
    return column < 0 ? nullptr : textured[mode - ZO_RENDER_MAP][column];
}
