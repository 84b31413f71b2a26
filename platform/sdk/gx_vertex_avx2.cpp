// The graphics stand-in's vertex stage with 256-bit vectors: eight vertices to a vector,
// one lane each (this file is compiled for AVX2, without fused multiply-add, and called
// only on processors that have it). Every lane takes the plain stage's steps
// (gx_draw.cpp: the transform, the clip planes and the screen form) in their order and
// with their roundings, so the corners are the same to the bit.
#include "platform/sdk/gx_raster.h"
#include "platform/sdk/gx_state.h"

#include <cstddef>

#if defined(__x86_64__) && defined(__AVX2__)

#include "platform/sdk/gx_lanes_avx2.h"

namespace
{

enum { SUBPIXEL = 16 };

// The vertex record as the lanes take it: six 32-bit words, the colour's four bytes
// (red first) in the fourth.
static_assert(sizeof(gxvertex) == 6 * sizeof(float), "vertex words");
static_assert(offsetof(gxvertex, pos) == 0 && offsetof(gxvertex, colour) == 3 * sizeof(float) &&
                  offsetof(gxvertex, tex) == 4 * sizeof(float),
              "vertex layout");

LANESTEP vfloat splat(float f)
{
    return _mm256_set1_ps(f);
}

LANESTEP vfloat add(vfloat a, vfloat b)
{
    return _mm256_add_ps(a, b);
}

LANESTEP vfloat sub(vfloat a, vfloat b)
{
    return _mm256_sub_ps(a, b);
}

LANESTEP vfloat mul(vfloat a, vfloat b)
{
    return _mm256_mul_ps(a, b);
}

// Row r of a matrix applied to (a, b, c, 1): ((r0 a + r1 b) + r2 c) + r3.
LANESTEP vfloat rowof(const float *r, vfloat a, vfloat b, vfloat c)
{
    return add(add(add(mul(splat(r[0]), a), mul(splat(r[1]), b)), mul(splat(r[2]), c)),
               splat(r[3]));
}

LANESTEP vfloat atleastzero(vfloat v)
{
    return _mm256_cmp_ps(v, _mm256_setzero_ps(), _CMP_GE_OQ);
}

// |v| < limit (false for a value that is not a number).
LANESTEP vfloat below(vfloat v, float limit)
{
    const vfloat magnitude = _mm256_andnot_ps(splat(-0.0f), v);
    return _mm256_cmp_ps(magnitude, splat(limit), _CMP_LT_OQ);
}

// v - v == 0: the value is a finite number.
LANESTEP vfloat finite(vfloat v)
{
    return _mm256_cmp_ps(sub(v, v), _mm256_setzero_ps(), _CMP_EQ_OQ);
}

// A screen position to sixteenths, rounded: the floor of place x 16 + 1/2 as its
// truncation, less one where that lies above it.
LANESTEP vint tofixed(vfloat place)
{
    const vfloat s = add(mul(place, splat(float(SUBPIXEL))), splat(0.5f));
    const vint fixed = _mm256_cvttps_epi32(s);
    return _mm256_add_epi32(
        fixed, _mm256_castps_si256(_mm256_cmp_ps(_mm256_cvtepi32_ps(fixed), s, _CMP_GT_OQ)));
}

// Eight vertices' values, each of the six words in a vector of its own (lane i:
// vertex i): vertices 0 to 3 in the low halves, 4 to 7 in the high ones, where each half
// holds four vertices' 24 words in six pieces of four. Of a group of fewer than eight
// (count), only its own words are read, the others reading as 0.
LANESTEP void transpose(const gxvertex *group, uint32_t count, vfloat *x, vfloat *y, vfloat *z,
                        vint *colour, vfloat *s, vfloat *t)
{
    const float *f = group[0].pos;
    vfloat piece[6];
    if (count == 8) {
        for (int k = 0; k < 6; k++)
            piece[k] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(f + 4 * k)),
                                            _mm_loadu_ps(f + 24 + 4 * k), 1);
    } else {
        const __m128i words = _mm_set1_epi32(int32_t(count) * 6);
        const __m128i index = _mm_setr_epi32(0, 1, 2, 3);
        for (int k = 0; k < 6; k++) {
            const __m128i low = _mm_cmpgt_epi32(words, _mm_add_epi32(index, _mm_set1_epi32(4 * k)));
            const __m128i high =
                _mm_cmpgt_epi32(words, _mm_add_epi32(index, _mm_set1_epi32(24 + 4 * k)));
            piece[k] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_maskload_ps(f + 4 * k, low)),
                                            _mm_maskload_ps(f + 24 + 4 * k, high), 1);
        }
    }
    // a: x0 y0 z0 c0, b: s0 t0 x1 y1, c: z1 c1 s1 t1, d: x2 y2 z2 c2, e: s2 t2 x3 y3,
    // f: z3 c3 s3 t3
    const vfloat &a = piece[0], &b = piece[1], &c = piece[2], &d = piece[3], &e = piece[4],
                 &g = piece[5];
    const vfloat xy01 = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 2, 1, 0));
    const vfloat xy23 = _mm256_shuffle_ps(d, e, _MM_SHUFFLE(3, 2, 1, 0));
    const vfloat zc01 = _mm256_shuffle_ps(a, c, _MM_SHUFFLE(1, 0, 3, 2));
    const vfloat zc23 = _mm256_shuffle_ps(d, g, _MM_SHUFFLE(1, 0, 3, 2));
    const vfloat st01 = _mm256_shuffle_ps(b, c, _MM_SHUFFLE(3, 2, 1, 0));
    const vfloat st23 = _mm256_shuffle_ps(e, g, _MM_SHUFFLE(3, 2, 1, 0));
    *x = _mm256_shuffle_ps(xy01, xy23, _MM_SHUFFLE(2, 0, 2, 0));
    *y = _mm256_shuffle_ps(xy01, xy23, _MM_SHUFFLE(3, 1, 3, 1));
    *z = _mm256_shuffle_ps(zc01, zc23, _MM_SHUFFLE(2, 0, 2, 0));
    *colour = _mm256_castps_si256(_mm256_shuffle_ps(zc01, zc23, _MM_SHUFFLE(3, 1, 3, 1)));
    *s = _mm256_shuffle_ps(st01, st23, _MM_SHUFFLE(2, 0, 2, 0));
    *t = _mm256_shuffle_ps(st01, st23, _MM_SHUFFLE(3, 1, 3, 1));
}

// Eight vectors of eight to their transpose: r[i] lane j becomes r[j] lane i.
LANESTEP void transpose8(vfloat *r)
{
    const vfloat t0 = _mm256_unpacklo_ps(r[0], r[1]), t1 = _mm256_unpackhi_ps(r[0], r[1]),
                 t2 = _mm256_unpacklo_ps(r[2], r[3]), t3 = _mm256_unpackhi_ps(r[2], r[3]),
                 t4 = _mm256_unpacklo_ps(r[4], r[5]), t5 = _mm256_unpackhi_ps(r[4], r[5]),
                 t6 = _mm256_unpacklo_ps(r[6], r[7]), t7 = _mm256_unpackhi_ps(r[6], r[7]);
    const vfloat u0 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0)),
                 u1 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2)),
                 u2 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0)),
                 u3 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2)),
                 u4 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(1, 0, 1, 0)),
                 u5 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(3, 2, 3, 2)),
                 u6 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(1, 0, 1, 0)),
                 u7 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(3, 2, 3, 2));
    r[0] = _mm256_permute2f128_ps(u0, u4, 0x20);
    r[1] = _mm256_permute2f128_ps(u1, u5, 0x20);
    r[2] = _mm256_permute2f128_ps(u2, u6, 0x20);
    r[3] = _mm256_permute2f128_ps(u3, u7, 0x20);
    r[4] = _mm256_permute2f128_ps(u0, u4, 0x31);
    r[5] = _mm256_permute2f128_ps(u1, u5, 0x31);
    r[6] = _mm256_permute2f128_ps(u2, u6, 0x31);
    r[7] = _mm256_permute2f128_ps(u3, u7, 0x31);
}

} // namespace

void gx_stagewide(const gxvertexstage &t, const gxvertex *v, uint32_t n, gxstaged *out)
{
    for (uint32_t base = 0; base < n; base += 8) {
        const uint32_t count = n - base < 8 ? n - base : 8;
        vfloat x, y, z, s, tc;
        vint bytes;
        transpose(v + base, count, &x, &y, &z, &bytes, &s, &tc);
        const vint byte = _mm256_set1_epi32(0xFF);
        const vfloat colour[4] = {
            _mm256_cvtepi32_ps(_mm256_and_si256(bytes, byte)),
            _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(bytes, 8), byte)),
            _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(bytes, 16), byte)),
            _mm256_cvtepi32_ps(_mm256_srli_epi32(bytes, 24))};

        // the position matrix, then the projection
        const vfloat e0 = rowof(t.m[0], x, y, z), e1 = rowof(t.m[1], x, y, z),
                     e2 = rowof(t.m[2], x, y, z);
        const vfloat ox = rowof(t.p[0], e0, e1, e2), oy = rowof(t.p[1], e0, e1, e2),
                     oz = rowof(t.p[2], e0, e1, e2), ow = rowof(t.p[3], e0, e1, e2);

        // the seven clip planes: z + w, -z, w - 1e-6 and 4 w -/+ x, 4 w -/+ y
        const vfloat w4 = mul(ow, splat(4.0f));
        const vfloat inside = _mm256_and_ps(
            _mm256_and_ps(
                _mm256_and_ps(atleastzero(add(oz, ow)),
                              atleastzero(_mm256_xor_ps(oz, splat(-0.0f)))),
                _mm256_and_ps(atleastzero(add(ow, splat(-1e-6f))), atleastzero(sub(w4, ox)))),
            _mm256_and_ps(_mm256_and_ps(atleastzero(add(w4, ox)), atleastzero(sub(w4, oy))),
                          atleastzero(add(w4, oy))));

        // the screen form: t holds x / w + 1, 1 - y / w and z / w + 1
        const vfloat iw = _mm256_div_ps(splat(1.0f), ow);
        const vfloat one = splat(1.0f), zero = _mm256_setzero_ps();
        const vfloat rx = add(mul(ox, iw), one);
        const vfloat ry = add(mul(_mm256_xor_ps(oy, splat(-0.0f)), iw), one);
        const vfloat rz = add(mul(oz, iw), one);
        const vfloat px = add(splat(t.offset[0]), mul(mul(rx, splat(0.5f)), splat(t.size[0])));
        const vfloat py = add(splat(t.offset[1]), mul(mul(ry, splat(0.5f)), splat(t.size[1])));
        const vfloat pz = add(splat(t.offset[2]), mul(rz, splat(t.size[2])));
        const vfloat depth = add(mul(pz, splat(t.zscale)), splat(t.zoffset));
        const vfloat zs = mul(_mm256_min_ps(_mm256_max_ps(depth, zero), one), splat(16777215.0f));
        vfloat attr[6];
        for (int k = 0; k < 4; k++)
            attr[k] = mul(colour[k], iw);
        attr[4] = mul(s, iw);
        attr[5] = mul(tc, iw);
        vfloat onscreen =
            _mm256_and_ps(inside, _mm256_and_ps(_mm256_and_ps(below(px, 1e6f), below(py, 1e6f)),
                                                below(depth, __builtin_inff())));
        for (int k = 0; k < 6; k++)
            onscreen = _mm256_and_ps(onscreen, finite(attr[k]));

        // each vertex's depth, 1/w and attributes as one vector (the corner's last eight
        // values), its position as two 64-bit words
        vfloat corner[8] = {zs, iw, attr[0], attr[1], attr[2], attr[3], attr[4], attr[5]};
        transpose8(corner);
        const vint fx = tofixed(px), fy = tofixed(py);
        const vint xylow = _mm256_unpacklo_epi32(fx, fy), xyhigh = _mm256_unpackhi_epi32(fx, fy);
        // vertices 0, 1 | 4, 5 and 2, 3 | 6, 7
        const vint xy[4] = {_mm256_cvtepi32_epi64(_mm256_castsi256_si128(xylow)),
                            _mm256_cvtepi32_epi64(_mm256_castsi256_si128(xyhigh)),
                            _mm256_cvtepi32_epi64(_mm256_extracti128_si256(xylow, 1)),
                            _mm256_cvtepi32_epi64(_mm256_extracti128_si256(xyhigh, 1))};
        const uint32_t in = uint32_t(_mm256_movemask_ps(inside));
        const uint32_t on = uint32_t(_mm256_movemask_ps(onscreen));
        static_assert(offsetof(gxcorner, y) == offsetof(gxcorner, x) + 8 &&
                          offsetof(gxcorner, iw) == offsetof(gxcorner, z) + 4 &&
                          offsetof(gxcorner, attr) == offsetof(gxcorner, z) + 8,
                      "corner layout");
        for (uint32_t i = 0; i < count; i++) {
            gxstaged &o = out[base + i];
            const vint pair = xy[i / 2];
            _mm_storeu_si128(reinterpret_cast<__m128i *>(&o.s.x),
                             i % 2 ? _mm256_extracti128_si256(pair, 1)
                                   : _mm256_castsi256_si128(pair));
            _mm256_storeu_ps(&o.s.z, corner[i]);
            o.source = v + base + i;
            o.inside = (in >> i) & 1;
            o.onscreen = (on >> i) & 1;
        }
    }
}

#else

void gx_stagewide(const gxvertexstage &, const gxvertex *, uint32_t, gxstaged *) {}

#endif
