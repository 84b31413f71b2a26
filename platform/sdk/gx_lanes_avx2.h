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

// gxtodepth on each lane: zf + 1/2 held between 0 and 2^24 - 1, then truncated. Below 0
// the sum truncates to 0 as the plain rule's 0 does; from 2^24 - 1 up it rounds to 2^24
// or more and is held at 2^24 - 1; between them it lies below 2^24 - 1/2, the float
// spacing there being 1. Max and min answer their second operand when either is not a
// number, so a value that is not one stays one and converts to the smallest integer,
// as the plain rule's conversion does.
LANESTEP vint todepthv(vfloat zf)
{
    const vfloat low = _mm256_max_ps(_mm256_setzero_ps(), _mm256_add_ps(zf, _mm256_set1_ps(0.5f)));
    return _mm256_cvttps_epi32(_mm256_min_ps(_mm256_set1_ps(16777215.0f), low));
}

// Where depth a passes the test against the buffer's b, unsigned: less, or less or equal.
LANESTEP vint depthlessv(vint a, vint b)
{
    return notv(_mm256_cmpeq_epi32(_mm256_max_epu32(a, b), a));
}

LANESTEP vint depthlessequalv(vint a, vint b)
{
    return _mm256_cmpeq_epi32(_mm256_max_epu32(a, b), b);
}

// Opaque frame words from converted (not yet clamped) red, green and blue: saturating
// packs clamp each to 0..255 as gxtochannel does (the conversion's smallest integer, for
// a value outside the 32-bit range, saturating to 0), and a byte shuffle puts each
// pixel's bytes in place with alpha 255.
LANESTEP vint opaquewordsv(vint r, vint g, vint b)
{
    // within each 128-bit half: b0..b3 r0..r3 g0..g3 and four bytes of 255
    const vint bytes = _mm256_packus_epi16(_mm256_packs_epi32(b, r),
                                           _mm256_packs_epi32(g, _mm256_set1_epi32(255)));
    const vint order = _mm256_setr_epi8(0, 8, 4, 12, 1, 9, 5, 12, 2, 10, 6, 12, 3, 11, 7, 12, 0, 8,
                                        4, 12, 1, 9, 5, 12, 2, 10, 6, 12, 3, 11, 7, 12);
    return _mm256_shuffle_epi8(bytes, order);
}

// A colour attribute converted as gxtochannel does before its clamp.
LANESTEP vint unclampedchannelv(vfloat v)
{
    return _mm256_cvttps_epi32(_mm256_add_ps(v, _mm256_set1_ps(0.5f)));
}
