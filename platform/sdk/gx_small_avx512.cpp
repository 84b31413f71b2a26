// The graphics stand-in's small triangles with AVX-512's masked steps on 256-bit vectors
// (this file is compiled for AVX-512 F, VL and BW, without fused multiply-add, and called
// only on processors that have them): the boxes, vectors and arithmetic of
// gx_box_avx2.cpp, whose bytes they give, with each vector's live pixels as a mask. A
// masked load or store touches only the live lanes, so the frame and depth words are
// written without reading them back first, a vector's pieces need no test of their own
// and the frame's right edge needs no path of its own; the depth test answers a mask.
// A box 9 to 16 pixels wide takes a row to a 512-bit vector.
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12's 512-bit intrinsics start some results from a deliberately undefined value,
// which it then reports as possibly uninitialised where they are inlined
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "platform/sdk/gx_raster.h"
#include "platform/sdk/gx_state.h"

#if defined(__x86_64__) && defined(__AVX512F__) && defined(__AVX512VL__) && defined(__AVX512BW__)

#include "platform/sdk/gx_lanes_avx2.h"

namespace
{

#define WIDESTEP static inline __attribute__((always_inline))

// A vector holds R = 8 / L pieces of L pixels, piece r in lanes r L .. r L + L - 1, each
// from its own row; p holds each piece's first word.

// The live lanes' words (the others read as 0).
template <int L> LANESTEP vint loadpieces(uint32_t *const *p, __mmask8 live)
{
    if (L == 8)
        return _mm256_maskz_loadu_epi32(live, p[0]);
    if (L == 4)
        return _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_maskz_loadu_epi32(__mmask8(live & 15), p[0])),
            _mm_maskz_loadu_epi32(__mmask8(live >> 4), p[1]), 1);
    const __m128i low = _mm_unpacklo_epi64(_mm_maskz_loadu_epi32(__mmask8(live & 3), p[0]),
                                           _mm_maskz_loadu_epi32(__mmask8((live >> 2) & 3), p[1]));
    const __m128i high = _mm_unpacklo_epi64(_mm_maskz_loadu_epi32(__mmask8((live >> 4) & 3), p[2]),
                                            _mm_maskz_loadu_epi32(__mmask8(live >> 6), p[3]));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// Writes the live lanes of v to their pieces.
template <int L> LANESTEP void storepieces(uint32_t *const *p, __mmask8 live, vint v)
{
    if (L == 8) {
        _mm256_mask_storeu_epi32(p[0], live, v);
        return;
    }
    const __m128i low = _mm256_castsi256_si128(v), high = _mm256_extracti128_si256(v, 1);
    if (L == 4) {
        _mm_mask_storeu_epi32(p[0], __mmask8(live & 15), low);
        _mm_mask_storeu_epi32(p[1], __mmask8(live >> 4), high);
        return;
    }
    _mm_mask_storeu_epi32(p[0], __mmask8(live & 3), low);
    _mm_mask_storeu_epi32(p[1], __mmask8((live >> 2) & 3), _mm_unpackhi_epi64(low, low));
    _mm_mask_storeu_epi32(p[2], __mmask8((live >> 4) & 3), high);
    _mm_mask_storeu_epi32(p[3], __mmask8(live >> 6), _mm_unpackhi_epi64(high, high));
}

// What the triangle's pixels share, as vectors: its interpolation from the corners.
template <bool AFFINE, gxsmalldepth DEPTH> struct smallshader {
    vfloat inv, z0, dz1, dz2, iw0, diw1, diw2, q0;
    vfloat a0[3], da1[3], da2[3];
    vint constant[3];
    bool isconstant[3], flatdepth;

    inline __attribute__((always_inline)) void set(const gxgradients &g)
    {
        inv = _mm256_set1_ps(g.inv);
        z0 = _mm256_set1_ps(g.z0);
        dz1 = _mm256_set1_ps(g.dz1);
        dz2 = _mm256_set1_ps(g.dz2);
        iw0 = _mm256_set1_ps(g.iw0);
        diw1 = _mm256_set1_ps(g.diw1);
        diw2 = _mm256_set1_ps(g.diw2);
        q0 = _mm256_set1_ps(g.q0);
#pragma GCC unroll 3
        for (int i = 0; i < 3; i++) {
            a0[i] = _mm256_set1_ps(g.attr0[i]);
            da1[i] = _mm256_set1_ps(g.da1[i]);
            da2[i] = _mm256_set1_ps(g.da2[i]);
            isconstant[i] = AFFINE && g.channel[i] >= 0;
            constant[i] = _mm256_set1_epi32(g.channel[i]);
        }
        flatdepth = g.dz1 == 0.0f && g.dz2 == 0.0f;
    }

    // Pixels of a channel, converted (not yet clamped, unless constant).
    inline __attribute__((always_inline)) vint channel(int i, vfloat b1, vfloat b2, vfloat q) const
    {
        if (AFFINE && isconstant[i])
            return constant[i];
        return unclampedchannelv(
            _mm256_mul_ps(_mm256_add_ps(_mm256_add_ps(a0[i], _mm256_mul_ps(b1, da1[i])),
                                        _mm256_mul_ps(b2, da2[i])),
                          q));
    }

    // The pixels of live whose edge values are w1, w2 (their biases' removal undone), in
    // the pieces c (frame) and z (depth).
    template <int L>
    inline __attribute__((always_inline)) void shade(__mmask8 live, vint w1, vint w2,
                                                     uint32_t *const *c, uint32_t *const *z) const
    {
        // relative to vertex 0, as the plain span
        const vfloat b1 = _mm256_mul_ps(_mm256_cvtepi32_ps(w1), inv);
        const vfloat b2 = _mm256_mul_ps(_mm256_cvtepi32_ps(w2), inv);
        if (DEPTH != GXSMALLDEPTH_NONE) {
            const vfloat zf = flatdepth ? z0
                                        : _mm256_add_ps(_mm256_add_ps(z0, _mm256_mul_ps(b1, dz1)),
                                                        _mm256_mul_ps(b2, dz2));
            const vint depth = todepthv(zf);
            const vint old = loadpieces<L>(z, live);
            // with no alpha test a depth test before the texture stage and one after it
            // pass the same pixels
            live = _mm256_mask_cmp_epu32_mask(
                live, depth, old, DEPTH == GXSMALLDEPTH_LEQUAL ? _MM_CMPINT_LE : _MM_CMPINT_LT);
            storepieces<L>(z, live, depth);
        }
        vfloat q = q0;
        if (!AFFINE)
            q = _mm256_div_ps(_mm256_set1_ps(1.0f),
                              _mm256_add_ps(_mm256_add_ps(iw0, _mm256_mul_ps(b1, diw1)),
                                            _mm256_mul_ps(b2, diw2)));
        storepieces<L>(
            c, live,
            opaquewordsv(channel(0, b1, b2, q), channel(1, b1, b2, q), channel(2, b1, b2, q)));
    }
};

// The box of width x height pixels from (x0, y0) in vectors of R = 8 / L rows of L
// pixels (two vectors a row when HALVES is 2, L being 8), as gx_box_avx2.cpp walks it.
template <int L, int HALVES, bool AFFINE, gxsmalldepth DEPTH>
void smalltriangle(const gxrasterstate &, const gxcorner &v0, const gxcorner &v1,
                   const gxcorner &v2, int64_t area, const gxsmalledges &e, int32_t x0, int32_t y0,
                   int32_t width, int32_t height)
{
    constexpr int R = 8 / L;
    const vint lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const vint column = _mm256_and_si256(lane, _mm256_set1_epi32(L - 1));
    const vint row = _mm256_srli_epi32(lane, L == 8 ? 3 : L == 4 ? 2 : 1);
    vint u[3], groupdown[3], half[3], bias[3];
#pragma GCC unroll 3
    for (int k = 0; k < 3; k++) {
        u[k] = _mm256_add_epi32(
            _mm256_set1_epi32(e.u[k]),
            _mm256_add_epi32(_mm256_mullo_epi32(column, _mm256_set1_epi32(e.step[k])),
                             _mm256_mullo_epi32(row, _mm256_set1_epi32(e.down[k]))));
        groupdown[k] = _mm256_set1_epi32(e.down[k] * R);
        half[k] = _mm256_set1_epi32(e.step[k] * 8);
        bias[k] = _mm256_set1_epi32(e.bias[k]);
    }
    // the lanes of the box's columns (the first half's, HALVES being 2), bit i for lane i
    const uint32_t columns = ((1u << (width < L ? width : L)) - 1) * (L == 8   ? 1
                                                                      : L == 4 ? 0x11
                                                                               : 0x55);
    const uint32_t highcolumns = HALVES == 2 ? (1u << (width - 8)) - 1 : 0;
    smallshader<AFFINE, DEPTH> shader;
    bool ready = false; // set up at the first vector with pixels inside
    for (int32_t top = 0; top < height; top += R) {
        const vint u0 = u[0], u1 = u[1], u2 = u[2];
#pragma GCC unroll 3
        for (int k = 0; k < 3; k++)
            u[k] = _mm256_add_epi32(u[k], groupdown[k]);
        // the lanes of the box's rows
        const int32_t rows = height - top < R ? height - top : R;
        const uint32_t inbox = columns & ((1u << (rows * L)) - 1);
        const uint32_t inside = ~uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(
                                    _mm256_or_si256(_mm256_or_si256(u0, u1), u2)))) &
                                inbox;
        vint hu1, hu2;
        uint32_t highinside = 0;
        if (HALVES == 2) {
            const vint hu0 = _mm256_add_epi32(u0, half[0]);
            hu1 = _mm256_add_epi32(u1, half[1]);
            hu2 = _mm256_add_epi32(u2, half[2]);
            highinside = ~uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(
                             _mm256_or_si256(_mm256_or_si256(hu0, hu1), hu2)))) &
                         highcolumns;
        }
        if (!inside && !highinside)
            continue;
        if (!ready) {
            gxgradients g;
            gx_setgradients(v0, v1, v2, area, &g);
            shader.set(g);
            ready = true;
        }
        // each piece's rows; an empty piece (no live lane) points where the first used
        // one does, and its masked steps touch nothing
        uint32_t used = 0;
        for (int r = 0; r < R; r++)
            used |= uint32_t(((inside | highinside) >> (r * L)) & ((1u << L) - 1) ? 1 : 0) << r;
        uint32_t *c[R], *z[R];
        const int32_t first = __builtin_ctz(used);
        for (int r = 0; r < R; r++) {
            const uint32_t y = uint32_t(y0 + top + ((used >> r) & 1 ? r : first));
            c[r] = gx_framecolourrow(y) + x0;
            z[r] = DEPTH != GXSMALLDEPTH_NONE ? gx_framedepthrow(y) + x0 : c[r];
        }
        if (inside)
            shader.template shade<L>(__mmask8(inside), _mm256_add_epi32(u1, bias[1]),
                                     _mm256_add_epi32(u2, bias[2]), c, z);
        if (HALVES == 2 && highinside) {
            uint32_t *hc[1] = {c[0] + 8}, *hz[1] = {z[0] + 8};
            shader.template shade<L>(__mmask8(highinside), _mm256_add_epi32(hu1, bias[1]),
                                     _mm256_add_epi32(hu2, bias[2]), hc, hz);
        }
    }
}

// A box 9 to 16 pixels wide: a row to a 512-bit vector of 16 lanes (where the 256-bit
// form takes two), each lane the same steps as above.
typedef __m512i wint;
typedef __m512 wfloat;

// todepthv and opaquewordsv on 16 lanes
WIDESTEP wint todepthw(wfloat zf)
{
    const wfloat low = _mm512_max_ps(_mm512_setzero_ps(), _mm512_add_ps(zf, _mm512_set1_ps(0.5f)));
    return _mm512_cvttps_epi32(_mm512_min_ps(_mm512_set1_ps(16777215.0f), low));
}

WIDESTEP wint opaquewordsw(wint r, wint g, wint b)
{
    const wint bytes = _mm512_packus_epi16(_mm512_packs_epi32(b, r),
                                           _mm512_packs_epi32(g, _mm512_set1_epi32(255)));
    const wint order =
        _mm512_broadcast_i32x4(_mm_setr_epi8(0, 8, 4, 12, 1, 9, 5, 12, 2, 10, 6, 12, 3, 11, 7, 12));
    return _mm512_shuffle_epi8(bytes, order);
}

template <bool AFFINE, gxsmalldepth DEPTH> struct rowshader {
    wfloat inv, z0, dz1, dz2, iw0, diw1, diw2, q0;
    wfloat a0[3], da1[3], da2[3];
    wint constant[3];
    bool isconstant[3], flatdepth;

    inline __attribute__((always_inline)) void set(const gxgradients &g)
    {
        inv = _mm512_set1_ps(g.inv);
        z0 = _mm512_set1_ps(g.z0);
        dz1 = _mm512_set1_ps(g.dz1);
        dz2 = _mm512_set1_ps(g.dz2);
        iw0 = _mm512_set1_ps(g.iw0);
        diw1 = _mm512_set1_ps(g.diw1);
        diw2 = _mm512_set1_ps(g.diw2);
        q0 = _mm512_set1_ps(g.q0);
#pragma GCC unroll 3
        for (int i = 0; i < 3; i++) {
            a0[i] = _mm512_set1_ps(g.attr0[i]);
            da1[i] = _mm512_set1_ps(g.da1[i]);
            da2[i] = _mm512_set1_ps(g.da2[i]);
            isconstant[i] = AFFINE && g.channel[i] >= 0;
            constant[i] = _mm512_set1_epi32(g.channel[i]);
        }
        flatdepth = g.dz1 == 0.0f && g.dz2 == 0.0f;
    }

    inline __attribute__((always_inline)) wint channel(int i, wfloat b1, wfloat b2, wfloat q) const
    {
        if (AFFINE && isconstant[i])
            return constant[i];
        const wfloat v =
            _mm512_mul_ps(_mm512_add_ps(_mm512_add_ps(a0[i], _mm512_mul_ps(b1, da1[i])),
                                        _mm512_mul_ps(b2, da2[i])),
                          q);
        return _mm512_cvttps_epi32(_mm512_add_ps(v, _mm512_set1_ps(0.5f)));
    }

    // The pixels of live in the row from c (frame) and z (depth).
    inline __attribute__((always_inline)) void shade(__mmask16 live, wint w1, wint w2, uint32_t *c,
                                                     uint32_t *z) const
    {
        const wfloat b1 = _mm512_mul_ps(_mm512_cvtepi32_ps(w1), inv);
        const wfloat b2 = _mm512_mul_ps(_mm512_cvtepi32_ps(w2), inv);
        if (DEPTH != GXSMALLDEPTH_NONE) {
            const wfloat zf = flatdepth ? z0
                                        : _mm512_add_ps(_mm512_add_ps(z0, _mm512_mul_ps(b1, dz1)),
                                                        _mm512_mul_ps(b2, dz2));
            const wint depth = todepthw(zf);
            const wint old = _mm512_maskz_loadu_epi32(live, z);
            live = _mm512_mask_cmp_epu32_mask(
                live, depth, old, DEPTH == GXSMALLDEPTH_LEQUAL ? _MM_CMPINT_LE : _MM_CMPINT_LT);
            _mm512_mask_storeu_epi32(z, live, depth);
        }
        wfloat q = q0;
        if (!AFFINE)
            q = _mm512_div_ps(_mm512_set1_ps(1.0f),
                              _mm512_add_ps(_mm512_add_ps(iw0, _mm512_mul_ps(b1, diw1)),
                                            _mm512_mul_ps(b2, diw2)));
        _mm512_mask_storeu_epi32(
            c, live,
            opaquewordsw(channel(0, b1, b2, q), channel(1, b1, b2, q), channel(2, b1, b2, q)));
    }
};

template <bool AFFINE, gxsmalldepth DEPTH>
void smallrows(const gxrasterstate &, const gxcorner &v0, const gxcorner &v1, const gxcorner &v2,
               int64_t area, const gxsmalledges &e, int32_t x0, int32_t y0, int32_t width,
               int32_t height)
{
    const wint column = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    wint u[3], down[3], bias[3];
#pragma GCC unroll 3
    for (int k = 0; k < 3; k++) {
        u[k] = _mm512_add_epi32(_mm512_set1_epi32(e.u[k]),
                                _mm512_mullo_epi32(column, _mm512_set1_epi32(e.step[k])));
        down[k] = _mm512_set1_epi32(e.down[k]);
        bias[k] = _mm512_set1_epi32(e.bias[k]);
    }
    const __mmask16 columns = __mmask16((1u << width) - 1);
    rowshader<AFFINE, DEPTH> shader;
    bool ready = false; // set up at the first row with pixels inside
    for (int32_t r = 0; r < height; r++) {
        const wint u0 = u[0], u1 = u[1], u2 = u[2];
#pragma GCC unroll 3
        for (int k = 0; k < 3; k++)
            u[k] = _mm512_add_epi32(u[k], down[k]);
        // inside where none of the three is negative
        const __mmask16 inside = _mm512_mask_cmpge_epi32_mask(
            columns, _mm512_or_si512(_mm512_or_si512(u0, u1), u2), _mm512_setzero_si512());
        if (!inside)
            continue;
        if (!ready) {
            gxgradients g;
            gx_setgradients(v0, v1, v2, area, &g);
            shader.set(g);
            ready = true;
        }
        const uint32_t y = uint32_t(y0 + r);
        uint32_t *c = gx_framecolourrow(y) + x0;
        uint32_t *z = DEPTH != GXSMALLDEPTH_NONE ? gx_framedepthrow(y) + x0 : c;
        shader.shade(inside, _mm512_add_epi32(u1, bias[1]), _mm512_add_epi32(u2, bias[2]), c, z);
    }
}

// by the box's width (up to 2, 4, 8 and 16 pixels), then affine, then depth form
#define ZO_SMALL512_DEPTHS(L, HALVES, AFFINE)                                                      \
    {                                                                                              \
        smalltriangle<L, HALVES, AFFINE, GXSMALLDEPTH_NONE>,                                       \
            smalltriangle<L, HALVES, AFFINE, GXSMALLDEPTH_LESS>,                                   \
            smalltriangle<L, HALVES, AFFINE, GXSMALLDEPTH_LEQUAL>                                  \
    }
#define ZO_SMALL512_KIND(L, HALVES)                                                                \
    {                                                                                              \
        ZO_SMALL512_DEPTHS(L, HALVES, false), ZO_SMALL512_DEPTHS(L, HALVES, true)                  \
    }
const gxsmallkernels kSmall = {
    {ZO_SMALL512_KIND(2, 1),
     ZO_SMALL512_KIND(4, 1),
     ZO_SMALL512_KIND(8, 1),
     {{smallrows<false, GXSMALLDEPTH_NONE>, smallrows<false, GXSMALLDEPTH_LESS>,
       smallrows<false, GXSMALLDEPTH_LEQUAL>},
      {smallrows<true, GXSMALLDEPTH_NONE>, smallrows<true, GXSMALLDEPTH_LESS>,
       smallrows<true, GXSMALLDEPTH_LEQUAL>}}}};
#undef ZO_SMALL512_KIND
#undef ZO_SMALL512_DEPTHS

} // namespace

const gxsmallkernels *gx_small512kernels()
{
    return &kSmall;
}

#else

const gxsmallkernels *gx_small512kernels()
{
    return nullptr;
}

#endif
