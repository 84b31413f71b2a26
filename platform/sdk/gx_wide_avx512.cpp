// The graphics stand-in's colour-only rows 16 pixels at a time in 512-bit vectors (this
// file is compiled for AVX-512 F, VL and BW, without fused multiply-add, and called only
// on processors that have them). A step is the
// 256-bit colour rows' own arithmetic (gx_raster_avx2.cpp) lane by lane, so the bytes
// are theirs and the plain span's; the live pixels are a mask, so the depth and frame
// words are read and written only where they are drawn and the row's end and the
// frame's right edge need no path of their own.
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12's 512-bit intrinsics start some results from a deliberately undefined value,
// which it then reports as possibly uninitialised where they are inlined
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "platform/sdk/gx_raster.h"

#if defined(__x86_64__) && defined(__AVX512F__) && defined(__AVX512BW__)

#include <immintrin.h>

namespace
{

#define WIDESTEP static inline __attribute__((always_inline))

typedef __m512i wint;
typedef __m512 wfloat;

// Depth tests fixed at compile time: none, less, less or equal.
enum { DEPTH_NONE, DEPTH_LESS, DEPTH_LEQUAL };

// gxtodepth on each lane, as todepthv does it (the NaN stays in max's and min's second
// operand).
WIDESTEP wint todepth(wfloat zf)
{
    const wfloat low = _mm512_max_ps(_mm512_setzero_ps(), _mm512_add_ps(zf, _mm512_set1_ps(0.5f)));
    return _mm512_cvttps_epi32(_mm512_min_ps(_mm512_set1_ps(16777215.0f), low));
}

// Opaque frame words from converted red, green and blue, clamped by saturating packs as
// opaquewordsv does.
WIDESTEP wint opaquewords(wint r, wint g, wint b)
{
    const wint bytes = _mm512_packus_epi16(_mm512_packs_epi32(b, r),
                                           _mm512_packs_epi32(g, _mm512_set1_epi32(255)));
    const wint order =
        _mm512_broadcast_i32x4(_mm_setr_epi8(0, 8, 4, 12, 1, 9, 5, 12, 2, 10, 6, 12, 3, 11, 7, 12));
    return _mm512_shuffle_epi8(bytes, order);
}

template <bool AFFINE, int DEPTH, bool ZUPDATE> struct colourtriangle {
    wfloat inv, z0, dz1, dz2, iw0, diw1, diw2, q0;
    wfloat a0[3], da1[3], da2[3];
    wint lanestep1, lanestep2, step1, step2;
    // an affine triangle's three channels the same at its corners: one word
    bool flatdepth, flatcolour;
    wint flatword;

    inline __attribute__((always_inline)) colourtriangle(const gxgradients &g)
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
        }
        const wint laneindex =
            _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        const int32_t s1 = int32_t(uint32_t(uint64_t(g.step1)));
        const int32_t s2 = int32_t(uint32_t(uint64_t(g.step2)));
        lanestep1 = _mm512_mullo_epi32(laneindex, _mm512_set1_epi32(s1));
        lanestep2 = _mm512_mullo_epi32(laneindex, _mm512_set1_epi32(s2));
        step1 = _mm512_set1_epi32(int32_t(uint32_t(s1) * 16u));
        step2 = _mm512_set1_epi32(int32_t(uint32_t(s2) * 16u));
        flatdepth = g.dz1 == 0.0f && g.dz2 == 0.0f;
        flatcolour = AFFINE && g.channel[0] >= 0 && g.channel[1] >= 0 && g.channel[2] >= 0;
        flatword = _mm512_set1_epi32(int32_t(0xFF000000u | uint32_t(g.channel[0]) << 16 |
                                             uint32_t(g.channel[1]) << 8 | uint32_t(g.channel[2])));
    }

    // a channel's value at 16 pixels, converted (not yet clamped)
    inline __attribute__((always_inline)) wint channel(int i, wfloat b1, wfloat b2, wfloat q) const
    {
        const wfloat v =
            _mm512_mul_ps(_mm512_add_ps(_mm512_add_ps(a0[i], _mm512_mul_ps(b1, da1[i])),
                                        _mm512_mul_ps(b2, da2[i])),
                          q);
        return _mm512_cvttps_epi32(_mm512_add_ps(v, _mm512_set1_ps(0.5f)));
    }

    inline __attribute__((always_inline)) void row(uint32_t *crow, uint32_t *zrow, int32_t x0,
                                                   int32_t x1, int64_t w1, int64_t w2) const
    {
        wint l1 = _mm512_add_epi32(_mm512_set1_epi32(int32_t(uint32_t(uint64_t(w1)))), lanestep1);
        wint l2 = _mm512_add_epi32(_mm512_set1_epi32(int32_t(uint32_t(uint64_t(w2)))), lanestep2);
        const int32_t n = x1 - x0 + 1;
        uint32_t *c = crow + x0;
        uint32_t *z = DEPTH != DEPTH_NONE ? zrow + x0 : nullptr;
        for (int32_t k = 0; k < n; k += 16) {
            __mmask16 live = n - k >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (n - k)) - 1);
            const wfloat b1 = _mm512_mul_ps(_mm512_cvtepi32_ps(l1), inv);
            const wfloat b2 = _mm512_mul_ps(_mm512_cvtepi32_ps(l2), inv);
            l1 = _mm512_add_epi32(l1, step1);
            l2 = _mm512_add_epi32(l2, step2);
            if (DEPTH != DEPTH_NONE) {
                const wfloat zf = flatdepth
                                      ? z0
                                      : _mm512_add_ps(_mm512_add_ps(z0, _mm512_mul_ps(b1, dz1)),
                                                      _mm512_mul_ps(b2, dz2));
                const wint depth = todepth(zf);
                const wint old = _mm512_maskz_loadu_epi32(live, z + k);
                live = _mm512_mask_cmp_epu32_mask(
                    live, depth, old, DEPTH == DEPTH_LEQUAL ? _MM_CMPINT_LE : _MM_CMPINT_LT);
                if (ZUPDATE)
                    _mm512_mask_storeu_epi32(z + k, live, depth);
                if (!live)
                    continue;
            }
            wint word;
            if (AFFINE && flatcolour) {
                word = flatword;
            } else {
                const wfloat q =
                    AFFINE
                        ? q0
                        : _mm512_div_ps(_mm512_set1_ps(1.0f),
                                        _mm512_add_ps(_mm512_add_ps(iw0, _mm512_mul_ps(b1, diw1)),
                                                      _mm512_mul_ps(b2, diw2)));
                word = opaquewords(channel(0, b1, b2, q), channel(1, b1, b2, q),
                                   channel(2, b1, b2, q));
            }
            _mm512_mask_storeu_epi32(c + k, live, word);
        }
    }
};

// A lone pixel is quicker through the plain span than through a vector pass.
template <bool AFFINE, int DEPTH, bool ZUPDATE>
void colourrows(const gxrasterstate &st, const gxgradients &g, const gxspanrow *rows, int32_t n)
{
    const colourtriangle<AFFINE, DEPTH, ZUPDATE> t(g);
    for (int32_t i = 0; i < n; i++) {
        const gxspanrow &r = rows[i];
        if (r.x1 == r.x0)
            gx_spanplain(st, g, r.crow, r.zrow, r.x0, r.x1, r.w1, r.w2);
        else
            t.row(r.crow, r.zrow, r.x0, r.x1, r.w1, r.w2);
    }
}

template <bool AFFINE> gxrowsfunction colourfor(int32_t depth, bool zupdate)
{
    switch (depth) {
    case DEPTH_NONE:
        return colourrows<AFFINE, DEPTH_NONE, false>;
    case DEPTH_LESS:
        return zupdate ? colourrows<AFFINE, DEPTH_LESS, true>
                       : colourrows<AFFINE, DEPTH_LESS, false>;
    case DEPTH_LEQUAL:
        return zupdate ? colourrows<AFFINE, DEPTH_LEQUAL, true>
                       : colourrows<AFFINE, DEPTH_LEQUAL, false>;
    default:
        return nullptr;
    }
}

} // namespace

gxrowsfunction gx_colourrows512(bool affine, int32_t depth, bool zupdate)
{
    if (!gx_raster512())
        return nullptr;
    return affine ? colourfor<true>(depth, zupdate) : colourfor<false>(depth, zupdate);
}

#else

gxrowsfunction gx_colourrows512(bool, int32_t, bool)
{
    return nullptr;
}

#endif
