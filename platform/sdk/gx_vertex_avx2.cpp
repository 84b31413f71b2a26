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

// The vertex record as the lanes gather it: six 32-bit words, the colour's four bytes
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

} // namespace

void gx_stagewide(const gxvertexstage &t, const gxvertex *v, uint32_t n, gxstaged *out)
{
    const vint lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const vint words = _mm256_mullo_epi32(lane, _mm256_set1_epi32(6));
    for (uint32_t base = 0; base < n; base += 8) {
        const uint32_t count = n - base < 8 ? n - base : 8;
        // lanes past the last vertex read nothing and give nothing
        const vint live = _mm256_cmpgt_epi32(_mm256_set1_epi32(int32_t(count)), lane);
        const vfloat livef = _mm256_castsi256_ps(live);
        const float *f = v[base].pos;
        const vfloat zero = _mm256_setzero_ps();
        const vfloat x = _mm256_mask_i32gather_ps(zero, f, words, livef, 4);
        const vfloat y = _mm256_mask_i32gather_ps(zero, f + 1, words, livef, 4);
        const vfloat z = _mm256_mask_i32gather_ps(zero, f + 2, words, livef, 4);
        const vfloat s = _mm256_mask_i32gather_ps(zero, f + 4, words, livef, 4);
        const vfloat tc = _mm256_mask_i32gather_ps(zero, f + 5, words, livef, 4);
        const vint bytes = _mm256_mask_i32gather_epi32(
            _mm256_setzero_si256(), reinterpret_cast<const int *>(f + 3), words, live, 4);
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
        const vfloat one = splat(1.0f);
        const vfloat rx = add(mul(ox, iw), one);
        const vfloat ry = add(mul(_mm256_xor_ps(oy, splat(-0.0f)), iw), one);
        const vfloat rz = add(mul(oz, iw), one);
        const vfloat px = add(splat(t.offset[0]), mul(mul(rx, splat(0.5f)), splat(t.size[0])));
        const vfloat py = add(splat(t.offset[1]), mul(mul(ry, splat(0.5f)), splat(t.size[1])));
        const vfloat pz = add(splat(t.offset[2]), mul(rz, splat(t.size[2])));
        const vfloat depth = add(mul(pz, splat(t.zscale)), splat(t.zoffset));
        const vint fx = tofixed(px), fy = tofixed(py);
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

        alignas(32) int32_t lx[8], ly[8];
        alignas(32) float lz[8], liw[8], la[6][8];
        _mm256_store_si256(reinterpret_cast<vint *>(lx), fx);
        _mm256_store_si256(reinterpret_cast<vint *>(ly), fy);
        _mm256_store_ps(lz, zs);
        _mm256_store_ps(liw, iw);
        for (int k = 0; k < 6; k++)
            _mm256_store_ps(la[k], attr[k]);
        const uint32_t in = uint32_t(_mm256_movemask_ps(inside));
        const uint32_t on = uint32_t(_mm256_movemask_ps(onscreen));
        for (uint32_t i = 0; i < count; i++) {
            gxstaged &o = out[base + i];
            o.source = v + base + i;
            o.inside = (in >> i) & 1;
            o.onscreen = (on >> i) & 1;
            o.s.x = lx[i];
            o.s.y = ly[i];
            o.s.z = lz[i];
            o.s.iw = liw[i];
            for (int k = 0; k < 6; k++)
                o.s.attr[k] = la[k][i];
        }
    }
}

#else

void gx_stagewide(const gxvertexstage &, const gxvertex *, uint32_t, gxstaged *) {}

#endif
