// The graphics stand-in's small triangles with AVX-512's masked steps on 256-bit vectors
// (this file is compiled for AVX-512 F, VL and BW, without fused multiply-add, and called
// only on processors that have them): the boxes, vectors and arithmetic of
// gx_box_avx2.cpp, whose bytes they give, with each vector's live pixels as a mask. A
// masked load or store touches only the live lanes, so the frame and depth words are
// written without reading them back first, a vector's pieces need no test of their own
// and the frame's right edge needs no path of its own; the depth test answers a mask.
// A box 9 to 16 pixels wide takes a row to a 512-bit vector.
#include "platform/sdk/gx_raster.h"
#include "platform/sdk/gx_state.h"

#if defined(__x86_64__) && defined(__AVX512F__) && defined(__AVX512VL__) && defined(__AVX512BW__)

#include "platform/sdk/gx_lanes_avx2.h"
#include "platform/sdk/gx_lanes_avx512.h"

namespace
{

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
template <bool AFFINE, gxsmalldepth DEPTH> struct smallshader : gxlaneshader<gxlanes8, AFFINE> {
    // The pixels of live whose edge values are w1, w2 (their biases' removal undone), in
    // the pieces c (frame) and z (depth).
    template <int L>
    inline __attribute__((always_inline)) void shade(__mmask8 live, vint w1, vint w2,
                                                     uint32_t *const *c, uint32_t *const *z) const
    {
        // relative to vertex 0, as the plain span
        const vfloat b1 = this->weight(w1);
        const vfloat b2 = this->weight(w2);
        if (DEPTH != GXSMALLDEPTH_NONE) {
            const vint depth = todepthv(this->depthat(b1, b2));
            const vint old = loadpieces<L>(z, live);
            // with no alpha test a depth test before the texture stage and one after it
            // pass the same pixels
            live = _mm256_mask_cmp_epu32_mask(
                live, depth, old, DEPTH == GXSMALLDEPTH_LEQUAL ? _MM_CMPINT_LE : _MM_CMPINT_LT);
            storepieces<L>(z, live, depth);
        }
        storepieces<L>(c, live, this->words(b1, b2));
    }
};

// The box of width x height pixels from (x0, y0) in vectors of R = 8 / L rows of L
// pixels (two vectors a row when HALVES is 2, L being 8), as gx_box_avx2.cpp walks it.
template <int L, int HALVES, bool AFFINE, gxsmalldepth DEPTH>
void smalltriangle(const gxrasterstate &, const gxcorner &v0, const gxcorner &v1,
                   const gxcorner &v2, int64_t area, const gxsmalledges &e, int32_t x0, int32_t y0,
                   int32_t width, int32_t height)
{
    smallshader<AFFINE, DEPTH> shader;
    gxsmallwalk<L, HALVES>(
        v0, v1, v2, area, e, x0, y0, width, height, DEPTH != GXSMALLDEPTH_NONE, shader,
        [&](uint32_t inside, vint w1, vint w2, uint32_t *const *c, uint32_t *const *z, uint32_t)
            __attribute__((always_inline)) {
                shader.template shade<L>(__mmask8(inside), w1, w2, c, z);
            });
}

// A box 9 to 16 pixels wide: a row to a 512-bit vector of 16 lanes (where the 256-bit
// form takes two), each lane the same steps as above.
template <bool AFFINE, gxsmalldepth DEPTH> struct rowshader : gxlaneshader<gxlanes16, AFFINE> {
    // The pixels of live in the row from c (frame) and z (depth).
    inline __attribute__((always_inline)) void shade(__mmask16 live, wint w1, wint w2, uint32_t *c,
                                                     uint32_t *z) const
    {
        const wfloat b1 = this->weight(w1);
        const wfloat b2 = this->weight(w2);
        if (DEPTH != GXSMALLDEPTH_NONE) {
            const wint depth = lanes16::todepth(this->depthat(b1, b2));
            const wint old = _mm512_maskz_loadu_epi32(live, z);
            live = _mm512_mask_cmp_epu32_mask(
                live, depth, old, DEPTH == GXSMALLDEPTH_LEQUAL ? _MM_CMPINT_LE : _MM_CMPINT_LT);
            _mm512_mask_storeu_epi32(z, live, depth);
        }
        _mm512_mask_storeu_epi32(c, live, this->words(b1, b2));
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
        gxsetonce(shader, &ready, v0, v1, v2, area);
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
