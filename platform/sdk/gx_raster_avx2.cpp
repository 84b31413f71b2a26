// The graphics stand-in's wide spans: 8 pixels at a time in 256-bit vectors (this file
// is compiled for AVX2, without fused multiply-add, and called only on processors that
// have it). Every step is the plain span's own arithmetic lane by lane, in the same
// order and with the same roundings, so the two give the same bytes:
// - the edge values are whole numbers below 2^52, held exactly as doubles (or as 32-bit
//   integers when the triangle's fit), and their single rounding to float is that of
//   the plain span's conversion;
// - float sums and products are those of the plain span (no contraction);
// - conversions to integers truncate as the processor's scalar conversion does, with
//   the same answer (the smallest integer) outside the 32-bit range.
// Texture wraps other than a power-of-two repeat and the clamp take their texel
// positions lane by lane through the plain rule.
#include "platform/sdk/gx_raster.h"

#include <cmath>

#if defined(__x86_64__) && defined(__AVX2__)

#include "platform/sdk/gx_lanes_avx2.h"

namespace
{

LANESTEP vint floortointv(vfloat v)
{
    // inside +-1e9 the float floor is a whole number the conversion holds exactly
    v = _mm256_max_ps(_mm256_min_ps(v, _mm256_set1_ps(1e9f)), _mm256_set1_ps(-1e9f));
    return _mm256_cvttps_epi32(_mm256_round_ps(v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
}

// The floor of lanes that lie inside +-1e9, where gxfloortoint's clamp changes nothing.
LANESTEP vint floorv(vfloat v)
{
    return _mm256_cvttps_epi32(_mm256_round_ps(v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
}

// A texel position wrapped into 0..size-1 as the plain rule does.
LANESTEP vint wrapv(vint i, uint32_t size, uint32_t mask, uint8_t mode)
{
    if (mask)
        return _mm256_and_si256(i, _mm256_set1_epi32(int32_t(mask)));
    if (mode == GX_CLAMP)
        return _mm256_min_epi32(_mm256_max_epi32(i, _mm256_setzero_si256()),
                                _mm256_set1_epi32(int32_t(size) - 1));
    alignas(32) int32_t lane[8];
    _mm256_store_si256(reinterpret_cast<vint *>(lane), i);
    for (int32_t &v : lane)
        v = int32_t(gxwraptexel(v, size, mode));
    return _mm256_load_si256(reinterpret_cast<const vint *>(lane));
}

// The texels at the wrapped positions x, y of texels tx width texels a row.
LANESTEP vint texelsv(const uint32_t *tx, uint32_t width, vint x, vint y)
{
    // a power-of-two width makes the row's offset a shift
    const vint row = (width & (width - 1)) == 0
                         ? _mm256_sll_epi32(y, _mm_cvtsi32_si128(__builtin_ctz(width)))
                         : _mm256_mullo_epi32(y, _mm256_set1_epi32(int32_t(width)));
    // eight plain loads: quicker than the gather instruction on some processors
    alignas(32) uint32_t lane[8];
    _mm256_store_si256(reinterpret_cast<vint *>(lane), _mm256_add_epi32(row, x));
    return _mm256_setr_epi32(int(tx[lane[0]]), int(tx[lane[1]]), int(tx[lane[2]]), int(tx[lane[3]]),
                             int(tx[lane[4]]), int(tx[lane[5]]), int(tx[lane[6]]),
                             int(tx[lane[7]]));
}

LANESTEP vint samplev(const gxrasterstate &st, vfloat s, vfloat t)
{
    if (!st.texels)
        return ones();
    vint i = floortointv(_mm256_mul_ps(s, _mm256_set1_ps(float(st.width))));
    vint j = floortointv(_mm256_mul_ps(t, _mm256_set1_ps(float(st.height))));
    return texelsv(st.texels, st.width, wrapv(i, st.width, st.maskx, st.wraps),
                   wrapv(j, st.height, st.masky, st.wrapt));
}

LANESTEP vint blendwordsv(const gxrasterstate &st, vint s, vint d)
{
    switch (st.blend) {
    case GXBLEND_TRANS:
        return lanes8::blendwords<GXBLEND_TRANS>(s, d);
    case GXBLEND_ADD:
        return lanes8::blendwords<GXBLEND_ADD>(s, d);
    case GXBLEND_MUL:
        return lanes8::blendwords<GXBLEND_MUL>(s, d);
    case GXBLEND_SUB:
        return lanes8::blendwords<GXBLEND_SUB>(s, d);
    default:
        return lanes8::blendwords<GXBLEND_NONE>(s, d);
    }
}

// The exact float of each of 8 consecutive edge values w + step x k.
LANESTEP vfloat edgefloats(int64_t w, __m256d step, __m256d low, __m256d high)
{
    __m256d base = _mm256_set1_pd(double(w));
    __m128 a = _mm256_cvtpd_ps(_mm256_add_pd(base, _mm256_mul_pd(step, low)));
    __m128 b = _mm256_cvtpd_ps(_mm256_add_pd(base, _mm256_mul_pd(step, high)));
    return _mm256_set_m128(b, a);
}

// An edge's values at 8 pixels from a row's x0 + k as floats: exact doubles rounded
// once or, where every value inside the triangle fits, 32-bit lanes stepped by 8 pixels
// (a lane past the span's end may wrap; its pixel is never drawn). The steps are the
// triangle's; start() sets a row's first value.
struct edgelanes {
    __m256d step, low, high;
    vint lanestep, step8, lanes;
    int64_t w, stepk;
    bool small;

    inline __attribute__((always_inline)) edgelanes(int64_t stepx, bool fits)
        : step(_mm256_set1_pd(double(stepx))), low(_mm256_setr_pd(0, 1, 2, 3)),
          high(_mm256_setr_pd(4, 5, 6, 7)), w(0), stepk(stepx), small(fits)
    {
        lanestep = lanes8::lanesteps(stepx);
        step8 = lanes8::vectorstep(stepx);
        lanes = _mm256_setzero_si256();
    }

    inline __attribute__((always_inline)) void start(int64_t w0)
    {
        w = w0;
        if (small)
            lanes = lanes8::startlanes(w0, lanestep);
    }

    // the floats at x0 + k, then on to x0 + k + 8
    inline __attribute__((always_inline)) vfloat next(int32_t k)
    {
        vfloat f;
        if (small) {
            f = _mm256_cvtepi32_ps(lanes);
            lanes = _mm256_add_epi32(lanes, step8);
        } else {
            f = edgefloats(w + stepk * k, step, low, high);
        }
        return f;
    }
};

// A triangle's spans: what every row shares is set up once, then each row's pixels
// are drawn 8 at a time.
template <gxtevkind TEV, bool AFFINE, bool ZTEST> struct widetriangle {
    static constexpr int fromatt = TEV == GXTEV_TEXEL ? 4 : 0;
    static constexpr int natt = TEV == GXTEV_COLOUR ? 4 : 6;
    const gxrasterstate st;
    const gxgradients g;
    edgelanes e1, e2;
    // colour channels the same at the three corners of an affine triangle: their
    // value is that of vertex 0 at every pixel
    vint constant[4];
    bool isconstant[4];
    // a modulation by constant channels takes its multipliers once; by white (each
    // channel 255) it gives the texel itself
    bool allconstant, white;
    vint constrb, constag;
    // a depth the same at the three corners is vertex 0's at every pixel
    bool flatdepth;

    inline __attribute__((always_inline))
    widetriangle(const gxrasterstate &state, const gxgradients &gradients)
        : st(state), g(gradients), e1(g.step1, g.edges32), e2(g.step2, g.edges32)
    {
#pragma GCC unroll 4
        for (int i = 0; i < 4; i++) {
            isconstant[i] = AFFINE && TEV != GXTEV_TEXEL && g.channel[i] >= 0;
            constant[i] = _mm256_set1_epi32(g.channel[i]);
        }
        allconstant = isconstant[0] && isconstant[1] && isconstant[2] && isconstant[3];
        white = allconstant && g.channel[0] == 255 && g.channel[1] == 255 && g.channel[2] == 255 &&
                g.channel[3] == 255;
        constrb = lanes8::tintrb(g.channel);
        constag = lanes8::tintag(g.channel);
        flatdepth = g.dz1 == 0.0f && g.dz2 == 0.0f;
    }

    inline __attribute__((always_inline)) void row(uint32_t *crow, uint32_t *zrow, int32_t x0,
                                                   int32_t x1, int64_t w1, int64_t w2)
    {
        const vfloat inv = _mm256_set1_ps(g.inv);
        e1.start(w1);
        e2.start(w2);
        const int32_t n = x1 - x0 + 1;
        for (int32_t k = 0; k < n; k += 8) {
            const int32_t x = x0 + k;
            const bool inrow = x + 8 <= GX_MAX_EFB_WIDTH;
            vint live = lanes8::livebelow(n - k);
            vfloat b1 = _mm256_mul_ps(e1.next(k), inv);
            vfloat b2 = _mm256_mul_ps(e2.next(k), inv);
            vint z = _mm256_setzero_si256(), zpass = ones();
            if (ZTEST) {
                vfloat zf =
                    flatdepth
                        ? _mm256_set1_ps(g.z0)
                        : _mm256_add_ps(_mm256_add_ps(_mm256_set1_ps(g.z0),
                                                      _mm256_mul_ps(b1, _mm256_set1_ps(g.dz1))),
                                        _mm256_mul_ps(b2, _mm256_set1_ps(g.dz2)));
                z = todepthv(zf);
                vint old = lanes8::load(zrow + x, live, inrow);
                zpass = compareunsigned(st.zfunction, z, old);
                if (st.zbefore) {
                    live = _mm256_and_si256(live, zpass);
                    if (st.zupdate)
                        lanes8::store(zrow + x, live, z, inrow);
                    if (_mm256_testz_si256(live, live))
                        continue;
                }
            }
            vfloat q = _mm256_set1_ps(g.q0);
            if (!AFFINE)
                q = _mm256_div_ps(
                    _mm256_set1_ps(1.0f),
                    _mm256_add_ps(_mm256_add_ps(_mm256_set1_ps(g.iw0),
                                                _mm256_mul_ps(b1, _mm256_set1_ps(g.diw1))),
                                  _mm256_mul_ps(b2, _mm256_set1_ps(g.diw2))));
            // every element set in the unrolled loop, so the array stays in registers
            vfloat attr[6];
#pragma GCC unroll 6
            for (int i = 0; i < 6; i++) {
                if (i < fromatt || i >= natt || (AFFINE && i < 4 && isconstant[i])) {
                    attr[i] = _mm256_setzero_ps();
                    continue;
                }
                attr[i] = _mm256_mul_ps(
                    _mm256_add_ps(_mm256_add_ps(_mm256_set1_ps(g.attr0[i]),
                                                _mm256_mul_ps(b1, _mm256_set1_ps(g.da1[i]))),
                                  _mm256_mul_ps(b2, _mm256_set1_ps(g.da2[i]))),
                    q);
            }
            // the source word: the channels as the texture stage gives them
            vint src;
            if (TEV == GXTEV_COLOUR) {
                vint c[4];
                for (int i = 0; i < 4; i++)
                    c[i] = AFFINE && isconstant[i] ? constant[i] : tochannelv(attr[i]);
                src = _mm256_or_si256(
                    _mm256_or_si256(_mm256_slli_epi32(c[3], 24), _mm256_slli_epi32(c[0], 16)),
                    _mm256_or_si256(_mm256_slli_epi32(c[1], 8), c[2]));
            } else {
                src = samplev(st, attr[4], attr[5]);
                if (TEV == GXTEV_MODULATE && !white) {
                    // texel x (channel + 1), shifted down by 8
                    vint mrb = constrb, mag = constag;
                    if (!allconstant) {
                        vint m[4];
#pragma GCC unroll 4
                        for (int i = 0; i < 4; i++)
                            m[i] = AFFINE && isconstant[i] ? constant[i] : tochannelv(attr[i]);
                        mrb = _mm256_add_epi16(_mm256_or_si256(_mm256_slli_epi32(m[0], 16), m[2]),
                                               _mm256_set1_epi16(1));
                        mag = _mm256_add_epi16(_mm256_or_si256(_mm256_slli_epi32(m[3], 16), m[1]),
                                               _mm256_set1_epi16(1));
                    }
                    src = lanes8::tint(src, mrb, mag);
                }
            }
            if (st.alphatest)
                live = _mm256_and_si256(live, alphapassesv(st, _mm256_srli_epi32(src, 24)));
            if (ZTEST && !st.zbefore) {
                live = _mm256_and_si256(live, zpass);
                if (st.zupdate)
                    lanes8::store(zrow + x, live, z, inrow);
            }
            if (!st.colourupdate)
                continue;
            const vint d = st.blend != GXBLEND_NONE ? lanes8::load(crow + x, live, inrow)
                                                    : _mm256_setzero_si256();
            lanes8::store(crow + x, live, blendwordsv(st, src, d), inrow);
        }
    }
};

// A sprite's triangle: affine, no depth test, textured, its texels taken as they are
// or tinted by one colour, and blended by a form fixed at compile time. Its rows need
// no colour interpolation, read each frame word once and, where a step's eight texels
// lie on one texel row within 24 texels of each other, take them from three vector
// loads of that row instead of eight separate ones. The texel positions are the
// generic span's own (same floats, same floor and wrap), so only the way the texels
// are read differs.
template <gxtevkind TEV, gxblendkind BLEND, bool WHITE, bool MASKED> struct widesprite {
    static constexpr int32_t WINDOW = 24;
    const gxrasterstate st;
    edgelanes e1, e2;
    // what every step reads, set up once for the triangle: the rows share it
    vfloat inv, q, attr0[2], da1[2], da2[2], side[2];
    vint mask[2], constrb, constag;
    // texel rows of WINDOW texels or more: a step's texels may come from one window
    bool windowed;
    // the s position grows along a row: a window starts at a step's first texel, else
    // it ends there
    bool rising;
    // every texel position inside the triangle lies well within the range where the
    // floor needs no clamp (lanes past a row's end may not; they are never drawn)
    bool bounded;
    // a coordinate the same along each row: each edge value it reads either is (no step
    // along the row) or is multiplied by a zero difference, whose signed zero never
    // moves the floor; it is worked out once a row, from the row's first pixel
    bool rowfixed[2];
    vint rowposition[2];

    inline __attribute__((always_inline))
    widesprite(const gxrasterstate &state, const gxgradients &g)
        : st(state), e1(g.step1, g.edges32), e2(g.step2, g.edges32)
    {
        inv = _mm256_set1_ps(g.inv);
        q = _mm256_set1_ps(g.q0);
        bounded = true;
        for (int i = 0; i < 2; i++) {
            attr0[i] = _mm256_set1_ps(g.attr0[4 + i]);
            da1[i] = _mm256_set1_ps(g.da1[4 + i]);
            da2[i] = _mm256_set1_ps(g.da2[4 + i]);
            const uint32_t size = i == 0 ? st.width : st.height;
            side[i] = _mm256_set1_ps(float(size));
            mask[i] = _mm256_set1_epi32(int32_t(i == 0 ? st.maskx : st.masky));
            for (double v : {double(g.attr0[4 + i]), double(g.attr0[4 + i]) + double(g.da1[4 + i]),
                             double(g.attr0[4 + i]) + double(g.da2[4 + i])})
                bounded = bounded && std::fabs(v * double(g.q0) * double(size)) < 1e7;
        }
        constrb = lanes8::tintrb(g.channel);
        constag = lanes8::tintag(g.channel);
        for (int i = 0; i < 2; i++) {
            rowfixed[i] =
                (g.step1 == 0 || g.da1[4 + i] == 0.0f) && (g.step2 == 0 || g.da2[4 + i] == 0.0f);
            rowposition[i] = _mm256_setzero_si256();
        }
        windowed = st.width >= uint32_t(WINDOW);
        rising = (double(g.da1[4]) * double(g.step1) + double(g.da2[4]) * double(g.step2)) *
                     double(g.inv) * double(g.q0) >=
                 0.0;
    }

    // The texels at the wrapped positions x, y of the live lanes (other lanes: any
    // value), from one texel row when they allow.
    inline __attribute__((always_inline)) vint fetch(vint x, vint y, vint live) const
    {
        const uint32_t *tx = st.texels;
        const uint32_t width = st.width;
        if (windowed) {
            const int32_t x0 = _mm256_cvtsi256_si32(x), y0 = _mm256_cvtsi256_si32(y);
            const int32_t start =
                std::min(std::max(rising ? x0 : x0 - (WINDOW - 1), 0), int32_t(width) - WINDOW);
            const vint rel = _mm256_sub_epi32(x, _mm256_set1_epi32(start));
            const vint inside =
                _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi32(y, _mm256_set1_epi32(y0)),
                                                  _mm256_cmpgt_epi32(rel, _mm256_set1_epi32(-1))),
                                 _mm256_cmpgt_epi32(_mm256_set1_epi32(WINDOW), rel));
            if (_mm256_testc_si256(inside, live)) {
                const uint32_t *row = tx + size_t(uint32_t(y0)) * width + uint32_t(start);
                const vint a = _mm256_loadu_si256(reinterpret_cast<const vint *>(row));
                const vint b = _mm256_loadu_si256(reinterpret_cast<const vint *>(row + 8));
                const vint c = _mm256_loadu_si256(reinterpret_cast<const vint *>(row + 16));
                // the permutation reads the low 3 bits of each lane; bits 3 and 4 pick
                // the vector
                const vfloat ab =
                    _mm256_blendv_ps(_mm256_castsi256_ps(_mm256_permutevar8x32_epi32(a, rel)),
                                     _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(b, rel)),
                                     _mm256_castsi256_ps(_mm256_slli_epi32(rel, 28)));
                return _mm256_castps_si256(
                    _mm256_blendv_ps(ab, _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(c, rel)),
                                     _mm256_castsi256_ps(_mm256_slli_epi32(rel, 27))));
            }
        }
        return texelsv(tx, width, x, y);
    }

    // The texel position (s or t, wrapped) at 8 pixels with barycentric weights b1, b2.
    inline __attribute__((always_inline)) vint position(int i, vfloat b1, vfloat b2) const
    {
        const vfloat a =
            _mm256_mul_ps(_mm256_add_ps(_mm256_add_ps(attr0[i], _mm256_mul_ps(b1, da1[i])),
                                        _mm256_mul_ps(b2, da2[i])),
                          q);
        const vfloat v = _mm256_mul_ps(a, side[i]);
        const vint p = bounded ? floorv(v) : floortointv(v);
        if (MASKED)
            return _mm256_and_si256(p, mask[i]);
        return i == 0 ? wrapv(p, st.width, st.maskx, st.wraps)
                      : wrapv(p, st.height, st.masky, st.wrapt);
    }

    inline __attribute__((always_inline)) void row(uint32_t *crow, int32_t x0, int32_t x1,
                                                   int64_t w1, int64_t w2)
    {
        e1.start(w1);
        e2.start(w2);
        if (rowfixed[0] || rowfixed[1]) {
            const vfloat b1 = _mm256_mul_ps(_mm256_set1_ps(float(w1)), inv);
            const vfloat b2 = _mm256_mul_ps(_mm256_set1_ps(float(w2)), inv);
            for (int i = 0; i < 2; i++)
                if (rowfixed[i])
                    rowposition[i] = position(i, b1, b2);
        }
        const int32_t n = x1 - x0 + 1;
        for (int32_t k = 0; k < n; k += 8) {
            const int32_t x = x0 + k;
            vint live = lanes8::livebelow(n - k);
            const vfloat b1 = _mm256_mul_ps(e1.next(k), inv);
            const vfloat b2 = _mm256_mul_ps(e2.next(k), inv);
            const vint px = rowfixed[0] ? rowposition[0] : position(0, b1, b2);
            const vint py = rowfixed[1] ? rowposition[1] : position(1, b1, b2);
            drawstep<TEV == GXTEV_MODULATE && !WHITE, BLEND>(st, crow + x, live,
                                                             fetch(px, py, live), constrb, constag,
                                                             x + 8 <= GX_MAX_EFB_WIDTH);
        }
    }
};

// A lone pixel takes the sprite's own step too: its bytes are the plain span's.
template <gxtevkind TEV, gxblendkind BLEND, bool WHITE, bool MASKED>
void spriterows(const gxrasterstate &st, const gxgradients &g, const gxspanrow *rows, int32_t n)
{
    widesprite<TEV, BLEND, WHITE, MASKED> t(st, g);
    for (int32_t i = 0; i < n; i++) {
        const gxspanrow &r = rows[i];
        // the frame words of the row after, asked for while this one is drawn
        if (BLEND != GXBLEND_NONE && i + 1 < n) {
            const gxspanrow &next = rows[i + 1];
            _mm_prefetch(reinterpret_cast<const char *>(next.crow + next.x0), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char *>(next.crow + next.x1), _MM_HINT_T0);
        }
        t.row(r.crow, r.x0, r.x1, r.w1, r.w2);
    }
}

template <gxtevkind TEV, bool AFFINE, bool ZTEST>
void widespan(const gxrasterstate &st, const gxgradients &g, uint32_t *crow, uint32_t *zrow,
              int32_t x0, int32_t x1, int64_t w1, int64_t w2)
{
    widetriangle<TEV, AFFINE, ZTEST> t(st, g);
    t.row(crow, zrow, x0, x1, w1, w2);
}

template <gxtevkind TEV, bool AFFINE, bool ZTEST>
void widerows(const gxrasterstate &st, const gxgradients &g, const gxspanrow *rows, int32_t n)
{
    widetriangle<TEV, AFFINE, ZTEST> t(st, g);
    gxeachrow(t, st, g, rows, n);
}

using widefunction = void (*)(const gxrasterstate &, const gxgradients &, uint32_t *, uint32_t *,
                              int32_t, int32_t, int64_t, int64_t);
using rowsfunction = void (*)(const gxrasterstate &, const gxgradients &, const gxspanrow *,
                              int32_t);

template <gxtevkind TEV> widefunction widefor(bool affine, bool ztest)
{
    if (affine)
        return ztest ? widespan<TEV, true, true> : widespan<TEV, true, false>;
    return ztest ? widespan<TEV, false, true> : widespan<TEV, false, false>;
}

template <gxtevkind TEV> rowsfunction rowsfor(bool affine, bool ztest)
{
    if (affine)
        return ztest ? widerows<TEV, true, true> : widerows<TEV, true, false>;
    return ztest ? widerows<TEV, false, true> : widerows<TEV, false, false>;
}

template <gxtevkind TEV, bool WHITE, bool MASKED> struct spriteforms {
    template <gxblendkind BLEND> static rowsfunction form()
    {
        return spriterows<TEV, BLEND, WHITE, MASKED>;
    }
};

template <gxtevkind TEV, bool WHITE> rowsfunction spritewrap(const gxrasterstate &st)
{
    return st.maskx && st.masky ? gxforblend<spriteforms<TEV, WHITE, true>>(st.blend)
                                : gxforblend<spriteforms<TEV, WHITE, false>>(st.blend);
}

// The colour rows' depth test for a state (GXCOLOURDEPTH_*), else -1.
int32_t colourdepthof(const gxrasterstate &st)
{
    if (!st.ztest)
        return GXCOLOURDEPTH_NONE;
    return st.zfunction == GX_LEQUAL ? GXCOLOURDEPTH_LEQUAL
           : st.zfunction == GX_LESS ? GXCOLOURDEPTH_LESS
                                     : -1;
}

// The colour rows for a state they draw (edge values inside the triangle within 32
// bits), else null: in 512-bit vectors where those are in use.
rowsfunction colourfor(const gxrasterstate &st, const gxgradients &g)
{
    if (st.tev != GXTEV_COLOUR || st.blend != GXBLEND_NONE || st.alphatest || !st.colourupdate ||
        !g.edges32)
        return nullptr;
    const int32_t depth = colourdepthof(st);
    if (depth < 0)
        return nullptr;
    if (gx_raster512())
        return gx_colourrows512(g.affine, depth, st.zupdate);
    return g.affine ? gxcolourfor<gxlanes8, true>(depth, st.zupdate)
                    : gxcolourfor<gxlanes8, false>(depth, st.zupdate);
}

// The sprite rows for a state they draw, else null.
rowsfunction spritefor(const gxrasterstate &st, const gxgradients &g)
{
    if (!g.affine || st.ztest || !st.texels || !st.colourupdate || st.blend == GXBLEND_OTHER)
        return nullptr;
    if (st.tev == GXTEV_TEXEL)
        return spritewrap<GXTEV_TEXEL, true>(st);
    if (st.tev != GXTEV_MODULATE)
        return nullptr;
    for (int i = 0; i < 4; i++)
        if (g.channel[i] < 0)
            return nullptr;
    const bool white =
        g.channel[0] == 255 && g.channel[1] == 255 && g.channel[2] == 255 && g.channel[3] == 255;
    return white ? spritewrap<GXTEV_MODULATE, true>(st) : spritewrap<GXTEV_MODULATE, false>(st);
}

} // namespace

bool gx_spanwide(const gxrasterstate &st, const gxgradients &g, uint32_t *crow, uint32_t *zrow,
                 int32_t x0, int32_t x1, int64_t w1, int64_t w2)
{
    if (st.blend == GXBLEND_OTHER)
        return false;
    if (rowsfunction colour = colourfor(st, g)) {
        const gxspanrow row = {crow, zrow, x0, x1, w1, w2};
        colour(st, g, &row, 1);
        return true;
    }
    if (rowsfunction sprite = spritefor(st, g)) {
        const gxspanrow row = {crow, zrow, x0, x1, w1, w2};
        sprite(st, g, &row, 1);
        return true;
    }
    widefunction f = st.tev == GXTEV_COLOUR     ? widefor<GXTEV_COLOUR>(g.affine, st.ztest)
                     : st.tev == GXTEV_MODULATE ? widefor<GXTEV_MODULATE>(g.affine, st.ztest)
                                                : widefor<GXTEV_TEXEL>(g.affine, st.ztest);
    f(st, g, crow, zrow, x0, x1, w1, w2);
    return true;
}

bool gx_spanrowswide(const gxrasterstate &st, const gxgradients &g, const gxspanrow *rows,
                     int32_t n)
{
    if (st.blend == GXBLEND_OTHER)
        return false;
    if (rowsfunction colour = colourfor(st, g)) {
        colour(st, g, rows, n);
        return true;
    }
    if (rowsfunction sprite = spritefor(st, g)) {
        sprite(st, g, rows, n);
        return true;
    }
    rowsfunction f = st.tev == GXTEV_COLOUR     ? rowsfor<GXTEV_COLOUR>(g.affine, st.ztest)
                     : st.tev == GXTEV_MODULATE ? rowsfor<GXTEV_MODULATE>(g.affine, st.ztest)
                                                : rowsfor<GXTEV_TEXEL>(g.affine, st.ztest);
    f(st, g, rows, n);
    return true;
}

#else

bool gx_spanwide(const gxrasterstate &, const gxgradients &, uint32_t *, uint32_t *, int32_t,
                 int32_t, int64_t, int64_t)
{
    return false;
}

bool gx_spanrowswide(const gxrasterstate &, const gxgradients &, const gxspanrow *, int32_t)
{
    return false;
}

#endif
