// Lane steps shared by the graphics stand-in's 256-bit files (gx_raster_avx2.cpp,
// gx_box_avx2.cpp): include only from files compiled for AVX2. Every step is static, so
// each file keeps its own copy.
#pragma once

#include <immintrin.h>

#include "platform/sdk/gx_raster.h"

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
