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
    // a vector's live lanes: a bit a lane; loads and stores touch only them
    typedef __mmask16 mask;
    // the lanes of the n pixels left (all of them from n = 16 up)
    LANESTEP mask livebelow(int32_t n) { return n >= 16 ? mask(0xFFFF) : mask((1u << n) - 1); }
    LANESTEP bool none(mask live) { return !live; }
    LANESTEP vint load(const uint32_t *p, mask live, bool)
    {
        return _mm512_maskz_loadu_epi32(live, p);
    }
    LANESTEP void storeover(uint32_t *p, mask live, vint v, vint, bool)
    {
        _mm512_mask_storeu_epi32(p, live, v);
    }
    LANESTEP void store(uint32_t *p, mask live, vint v, bool)
    {
        _mm512_mask_storeu_epi32(p, live, v);
    }
    // the live lanes where depth passes the test against the buffer's old: less, or less
    // or equal
    template <bool LEQUAL> LANESTEP mask depthpasses(mask live, vint depth, vint old)
    {
        return _mm512_mask_cmp_epu32_mask(live, depth, old, LEQUAL ? _MM_CMPINT_LE : _MM_CMPINT_LT);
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
