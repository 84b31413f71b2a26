// Lane steps shared by the graphics stand-in's 512-bit files (gx_wide_avx512.cpp,
// gx_small_avx512.cpp, gx_sprite_avx512.cpp): include only from files compiled for
// AVX-512 F and BW. Every step is static or in an unnamed namespace, so each file keeps
// its own copy.
#pragma once

#if defined(__GNUC__) && !defined(__clang__)
// GCC 12's 512-bit intrinsics start some results from a deliberately undefined value,
// which it then reports as possibly uninitialised where they are inlined (in the file
// that includes this one)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <immintrin.h>

#include "platform/sdk/gx_lanes.h"
#include "platform/sdk/gx_raster.h"

#define WIDESTEP LANESTEP

typedef __m512i wint;
typedef __m512 wfloat;

namespace
{

// The operations gx_lanes.h's steps are made of, on 16 lanes.
struct gxlanes16 {
    typedef __m512i vint;
    typedef __m512 vfloat;
    enum { N = 16 };
    GX_LANEOPS(512)
    LANESTEP vint laneindex()
    {
        return _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    }
    // opaquewords' byte order and blendwords' alpha spread, in each 128-bit part
    LANESTEP vint opaqueorder()
    {
        return _mm512_broadcast_i32x4(
            _mm_setr_epi8(0, 8, 4, 12, 1, 9, 5, 12, 2, 10, 6, 12, 3, 11, 7, 12));
    }
    LANESTEP vint alphaspread()
    {
        return _mm512_broadcast_i32x4(
            _mm_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1));
    }
};

typedef gxlanework<gxlanes16> lanes16;

} // namespace
