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

#if defined(__x86_64__) && defined(__AVX2__)

#include <immintrin.h>

namespace
{

#define LANESTEP static inline __attribute__((always_inline))

typedef __m256i vint;
typedef __m256 vfloat;

LANESTEP vint ones()
{
    return _mm256_set1_epi32(-1);
}

LANESTEP vint notv(vint a)
{
    return _mm256_xor_si256(a, ones());
}

// a <op> b on signed 32-bit lanes, all ones where true.
LANESTEP vint comparev(GXCompare c, vint a, vint b)
{
    switch (c) {
    case GX_NEVER:
        return _mm256_setzero_si256();
    case GX_LESS:
        return _mm256_cmpgt_epi32(b, a);
    case GX_EQUAL:
        return _mm256_cmpeq_epi32(a, b);
    case GX_LEQUAL:
        return notv(_mm256_cmpgt_epi32(a, b));
    case GX_GREATER:
        return _mm256_cmpgt_epi32(a, b);
    case GX_NEQUAL:
        return notv(_mm256_cmpeq_epi32(a, b));
    case GX_GEQUAL:
        return notv(_mm256_cmpgt_epi32(b, a));
    default:
        return ones();
    }
}

// The same on unsigned lanes (the depth buffer's words).
LANESTEP vint compareunsigned(GXCompare c, vint a, vint b)
{
    const vint sign = _mm256_set1_epi32(int32_t(0x80000000u));
    return comparev(c, _mm256_xor_si256(a, sign), _mm256_xor_si256(b, sign));
}

LANESTEP vint alphapassesv(const gxrasterstate &st, vint a)
{
    vint p0 = comparev(st.alphacomp[0], a, _mm256_set1_epi32(st.alpharef[0]));
    vint p1 = comparev(st.alphacomp[1], a, _mm256_set1_epi32(st.alpharef[1]));
    switch (st.alphaop) {
    case GX_AOP_AND:
        return _mm256_and_si256(p0, p1);
    case GX_AOP_OR:
        return _mm256_or_si256(p0, p1);
    case GX_AOP_XOR:
        return _mm256_xor_si256(p0, p1);
    default:
        return notv(_mm256_xor_si256(p0, p1));
    }
}

LANESTEP vint clamp255v(vint v)
{
    return _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), _mm256_set1_epi32(255));
}

// gxtochannel on each lane.
LANESTEP vint tochannelv(vfloat v)
{
    return clamp255v(_mm256_cvttps_epi32(_mm256_add_ps(v, _mm256_set1_ps(0.5f))));
}

// gxtodepth on each lane.
LANESTEP vint todepthv(vfloat zf)
{
    vint z = _mm256_cvttps_epi32(_mm256_add_ps(zf, _mm256_set1_ps(0.5f)));
    vfloat low = _mm256_cmp_ps(zf, _mm256_setzero_ps(), _CMP_LE_OQ);
    vfloat high = _mm256_cmp_ps(zf, _mm256_set1_ps(16777215.0f), _CMP_GE_OQ);
    z = _mm256_andnot_si256(_mm256_castps_si256(low), z);
    return _mm256_blendv_epi8(z, _mm256_set1_epi32(0xFFFFFF), _mm256_castps_si256(high));
}

// gxfloortoint on each lane.
LANESTEP vint floortointv(vfloat v)
{
    v = _mm256_max_ps(_mm256_min_ps(v, _mm256_set1_ps(1e9f)), _mm256_set1_ps(-1e9f));
    vint i = _mm256_cvttps_epi32(v);
    vfloat above = _mm256_cmp_ps(_mm256_cvtepi32_ps(i), v, _CMP_GT_OQ);
    return _mm256_add_epi32(i, _mm256_castps_si256(above));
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

LANESTEP vint samplev(const gxrasterstate &st, vfloat s, vfloat t)
{
    if (!st.texels)
        return ones();
    vint i = floortointv(_mm256_mul_ps(s, _mm256_set1_ps(float(st.width))));
    vint j = floortointv(_mm256_mul_ps(t, _mm256_set1_ps(float(st.height))));
    vint x = wrapv(i, st.width, st.maskx, st.wraps);
    vint y = wrapv(j, st.height, st.masky, st.wrapt);
    vint index = _mm256_add_epi32(_mm256_mullo_epi32(y, _mm256_set1_epi32(int32_t(st.width))), x);
    // eight plain loads: quicker than the gather instruction on some processors
    alignas(32) uint32_t lane[8];
    _mm256_store_si256(reinterpret_cast<vint *>(lane), index);
    const uint32_t *tx = st.texels;
    return _mm256_setr_epi32(int(tx[lane[0]]), int(tx[lane[1]]), int(tx[lane[2]]), int(tx[lane[3]]),
                             int(tx[lane[4]]), int(tx[lane[5]]), int(tx[lane[6]]),
                             int(tx[lane[7]]));
}

LANESTEP vint blendv(const gxrasterstate &st, vint s, vint d, vint a)
{
    switch (st.blend) {
    case GXBLEND_TRANS:
        return clamp255v(_mm256_add_epi32(
            d, _mm256_srai_epi32(_mm256_mullo_epi32(a, _mm256_sub_epi32(s, d)), 8)));
    case GXBLEND_ADD:
        return _mm256_min_epi32(_mm256_add_epi32(s, d), _mm256_set1_epi32(255));
    case GXBLEND_MUL:
        // d x s stays below 2^16: the 16-bit product of each lane's low half is whole
        return _mm256_min_epi32(_mm256_srli_epi32(_mm256_mullo_epi16(d, s), 7),
                                _mm256_set1_epi32(255));
    case GXBLEND_SUB:
        return _mm256_max_epi32(_mm256_sub_epi32(d, s), _mm256_setzero_si256());
    default:
        return s;
    }
}

LANESTEP vint channel(vint argb, int shift)
{
    return _mm256_and_si256(_mm256_srli_epi32(argb, shift), _mm256_set1_epi32(255));
}

// The 8 words of a frame row from p: a plain load when they lie inside the row
// (inrow; lanes outside the span read words they leave as they are), else only the
// live lanes.
LANESTEP vint loadwords(const uint32_t *p, vint live, bool inrow)
{
    if (inrow)
        return _mm256_loadu_si256(reinterpret_cast<const vint *>(p));
    return _mm256_maskload_epi32(reinterpret_cast<const int *>(p), live);
}

// Writes the live lanes of v to the row from p: inside the row, the other lanes are
// written back as they were read.
LANESTEP void storewords(uint32_t *p, vint live, vint v, bool inrow)
{
    if (inrow) {
        vint old = _mm256_loadu_si256(reinterpret_cast<const vint *>(p));
        _mm256_storeu_si256(reinterpret_cast<vint *>(p), _mm256_blendv_epi8(old, v, live));
    } else {
        _mm256_maskstore_epi32(reinterpret_cast<int *>(p), live, v);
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

// The edge values of the 8 pixels from x0 + k as floats: exact doubles rounded once
// or, where every value inside the triangle fits, 32-bit lanes stepped by 8 pixels
// (a lane past the span's end may wrap; its pixel is never drawn).
struct edgelanes {
    __m256d step, low, high;
    vint lanes, step8;
    int64_t w, stepk;
    bool small;

    inline __attribute__((always_inline)) edgelanes(int64_t w0, int64_t stepx, bool fits)
        : step(_mm256_set1_pd(double(stepx))), low(_mm256_setr_pd(0, 1, 2, 3)),
          high(_mm256_setr_pd(4, 5, 6, 7)), w(w0), stepk(stepx), small(fits)
    {
        const int32_t s = int32_t(uint32_t(uint64_t(stepx)));
        lanes = _mm256_add_epi32(
            _mm256_set1_epi32(int32_t(uint32_t(uint64_t(w0)))),
            _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(s)));
        step8 = _mm256_set1_epi32(int32_t(uint32_t(s) * 8u));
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

template <gxtevkind TEV, bool AFFINE, bool ZTEST>
void widespan(const gxrasterstate &st, const gxgradients &g, uint32_t *crow, uint32_t *zrow,
              int32_t x0, int32_t x1, int64_t w1, int64_t w2)
{
    constexpr int fromatt = TEV == GXTEV_TEXEL ? 4 : 0;
    constexpr int natt = TEV == GXTEV_COLOUR ? 4 : 6;
    edgelanes e1(w1, g.step1, g.edges32), e2(w2, g.step2, g.edges32);
    const vint laneindex = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const vfloat inv = _mm256_set1_ps(g.inv);
    // colour channels the same at the three corners of an affine triangle: their
    // value is that of vertex 0 at every pixel
    vint constant[4];
    bool isconstant[4];
#pragma GCC unroll 4
    for (int i = 0; i < 4; i++) {
        isconstant[i] = AFFINE && TEV != GXTEV_TEXEL && g.channel[i] >= 0;
        constant[i] = _mm256_set1_epi32(g.channel[i]);
    }
    // a depth the same at the three corners is vertex 0's at every pixel
    const bool flatdepth = g.dz1 == 0.0f && g.dz2 == 0.0f;
    const int32_t n = x1 - x0 + 1;
    for (int32_t k = 0; k < n; k += 8) {
        const int32_t x = x0 + k;
        const bool inrow = x + 8 <= GX_MAX_EFB_WIDTH;
        vint live = n - k >= 8 ? ones() : _mm256_cmpgt_epi32(_mm256_set1_epi32(n - k), laneindex);
        vfloat b1 = _mm256_mul_ps(e1.next(k), inv);
        vfloat b2 = _mm256_mul_ps(e2.next(k), inv);
        vint z = _mm256_setzero_si256(), zpass = ones();
        if (ZTEST) {
            vfloat zf = flatdepth
                            ? _mm256_set1_ps(g.z0)
                            : _mm256_add_ps(_mm256_add_ps(_mm256_set1_ps(g.z0),
                                                          _mm256_mul_ps(b1, _mm256_set1_ps(g.dz1))),
                                            _mm256_mul_ps(b2, _mm256_set1_ps(g.dz2)));
            z = todepthv(zf);
            vint old = loadwords(zrow + x, live, inrow);
            zpass = compareunsigned(st.zfunction, z, old);
            if (st.zbefore) {
                live = _mm256_and_si256(live, zpass);
                if (st.zupdate)
                    storewords(zrow + x, live, z, inrow);
                if (_mm256_testz_si256(live, live))
                    continue;
            }
        }
        vfloat q = _mm256_set1_ps(g.q0);
        if (!AFFINE)
            q = _mm256_div_ps(
                _mm256_set1_ps(1.0f),
                _mm256_add_ps(
                    _mm256_add_ps(_mm256_set1_ps(g.iw0), _mm256_mul_ps(b1, _mm256_set1_ps(g.diw1))),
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
        vint c[4];
        if (TEV == GXTEV_COLOUR) {
            for (int i = 0; i < 4; i++)
                c[i] = AFFINE && isconstant[i] ? constant[i] : tochannelv(attr[i]);
        } else {
            vint t = samplev(st, attr[4], attr[5]);
            vint texel[4] = {channel(t, 16), channel(t, 8), channel(t, 0),
                             _mm256_srli_epi32(t, 24)};
            if (TEV == GXTEV_MODULATE) {
                // texel x (channel + 1) stays below 2^16, as in the blend's product
#pragma GCC unroll 4
                for (int i = 0; i < 4; i++) {
                    vint m = AFFINE && isconstant[i] ? constant[i] : tochannelv(attr[i]);
                    m = _mm256_add_epi32(m, _mm256_set1_epi32(1));
                    c[i] = _mm256_srli_epi32(_mm256_mullo_epi16(texel[i], m), 8);
                }
            } else {
                for (int i = 0; i < 4; i++)
                    c[i] = texel[i];
            }
        }
        if (st.alphatest)
            live = _mm256_and_si256(live, alphapassesv(st, c[3]));
        if (ZTEST && !st.zbefore) {
            live = _mm256_and_si256(live, zpass);
            if (st.zupdate)
                storewords(zrow + x, live, z, inrow);
        }
        if (!st.colourupdate)
            continue;
        if (st.blend != GXBLEND_NONE) {
            vint d = loadwords(crow + x, live, inrow);
            c[0] = blendv(st, c[0], channel(d, 16), c[3]);
            c[1] = blendv(st, c[1], channel(d, 8), c[3]);
            c[2] = blendv(st, c[2], channel(d, 0), c[3]);
        }
        vint out = _mm256_or_si256(
            _mm256_or_si256(_mm256_set1_epi32(int32_t(0xFF000000u)), _mm256_slli_epi32(c[0], 16)),
            _mm256_or_si256(_mm256_slli_epi32(c[1], 8), c[2]));
        storewords(crow + x, live, out, inrow);
    }
}

using widefunction = void (*)(const gxrasterstate &, const gxgradients &, uint32_t *, uint32_t *,
                              int32_t, int32_t, int64_t, int64_t);

template <gxtevkind TEV> widefunction widefor(bool affine, bool ztest)
{
    if (affine)
        return ztest ? widespan<TEV, true, true> : widespan<TEV, true, false>;
    return ztest ? widespan<TEV, false, true> : widespan<TEV, false, false>;
}

} // namespace

bool gx_spanwide(const gxrasterstate &st, const gxgradients &g, uint32_t *crow, uint32_t *zrow,
                 int32_t x0, int32_t x1, int64_t w1, int64_t w2)
{
    if (st.blend == GXBLEND_OTHER)
        return false;
    widefunction f = st.tev == GXTEV_COLOUR     ? widefor<GXTEV_COLOUR>(g.affine, st.ztest)
                     : st.tev == GXTEV_MODULATE ? widefor<GXTEV_MODULATE>(g.affine, st.ztest)
                                                : widefor<GXTEV_TEXEL>(g.affine, st.ztest);
    f(st, g, crow, zrow, x0, x1, w1, w2);
    return true;
}

#else

bool gx_spanwide(const gxrasterstate &, const gxgradients &, uint32_t *, uint32_t *, int32_t,
                 int32_t, int64_t, int64_t)
{
    return false;
}

#endif
