// Eight 32-bit lanes for the software rasteriser's row loops, as compiler vectors: the
// same source compiles to the baseline vector unit, and, inside a function marked
// ZO_RENDER_WIDEFN (with everything it calls inlined), to 256-bit vectors. Without
// compiler vectors the rows go one pixel at a time (ZO_RENDER_LANES stays 0).
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__GNUC__) || defined(__clang__)
#define ZO_RENDER_LANES 1
#else
#define ZO_RENDER_LANES 0
#endif

#if ZO_RENDER_LANES && defined(__x86_64__)
#include <emmintrin.h>
#define ZO_RENDER_WIDE 1
#define ZO_RENDER_WIDEFN __attribute__((target("avx2"), flatten))
#else
#define ZO_RENDER_WIDE 0
#endif

#if ZO_RENDER_LANES
namespace zo_render_lanes
{

typedef int32_t vi __attribute__((vector_size(32)));
typedef uint32_t vu __attribute__((vector_size(32)));
typedef float vf __attribute__((vector_size(32)));
typedef uint16_t vh __attribute__((vector_size(16)));

inline vi splat(int32_t x)
{
    return vi{x, x, x, x, x, x, x, x};
}

inline vu splatu(uint32_t x)
{
    return vu{x, x, x, x, x, x, x, x};
}

inline vf splatf(float x)
{
    return vf{x, x, x, x, x, x, x, x};
}

// 0, 1, .., 7
inline vi ramp()
{
    return vi{0, 1, 2, 3, 4, 5, 6, 7};
}

// Signed shifts of these vectors move the sign in (arithmetic), as the compilers that
// have them define it.
inline vi clamp255(vi v)
{
    v = v < 0 ? splat(0) : v;
    return v > 255 ? splat(255) : v;
}

// R5G6B5 from 8-bit channels in 0 .. 255.
inline vh pack(vi r, vi g, vi b)
{
    return __builtin_convertvector(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3), vh);
}

inline vh loadh(const uint16_t *p)
{
    vh v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void storeh(uint16_t *p, vh v)
{
    std::memcpy(p, &v, sizeof v);
}

inline vu loadu(const uint32_t *p)
{
    vu v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void storeu(uint32_t *p, vu v)
{
    std::memcpy(p, &v, sizeof v);
}

// Bit j set for each lane j holding all ones (a comparison's true).
inline uint32_t bits(vi m)
{
#if ZO_RENDER_WIDE
    __m128i lo, hi;
    std::memcpy(&lo, &m, 16);
    std::memcpy(&hi, reinterpret_cast<const char *>(&m) + 16, 16);
    return (uint32_t)_mm_movemask_ps(_mm_castsi128_ps(lo)) |
           (uint32_t)_mm_movemask_ps(_mm_castsi128_ps(hi)) << 4;
#else
    uint32_t b = 0;
    for (int32_t j = 0; j < 8; j++)
        b |= (uint32_t)(m[j] & 1) << j;
    return b;
#endif
}

} // namespace zo_render_lanes
#endif
