// Eight 32-bit lanes for the software rasteriser's row loops, as compiler vectors: the
// same source compiles to the baseline vector unit, and, inside a function marked
// ZO_RENDER_WIDEFN (with everything it calls inlined), to 256-bit vectors. Without
// compiler vectors the rows go one pixel at a time (ZO_RENDER_LANES stays 0).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__GNUC__) || defined(__clang__)
#define ZO_RENDER_LANES 1
#else
#define ZO_RENDER_LANES 0
#endif

#if ZO_RENDER_LANES && defined(__x86_64__)
#include <immintrin.h>
#define ZO_RENDER_WIDE 1
#define ZO_RENDER_WIDEFN __attribute__((target("avx2"), flatten))
#else
#define ZO_RENDER_WIDE 0
#endif

// 2^e for e in -1022 .. 1023, built from its bits (a double holds it exactly).
inline double zo_render_powerof2(int32_t e)
{
    const uint64_t bits = (uint64_t)(e + 1023) << 52;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The number of pixels from depth d whose depths, summed by float addition from d by
// step, are exactly d + j x delta (j = 0, 1, ...), at most limit; 0 when the next pixel
// must be summed. Each depth so given lies in 0 .. 2^31. While the sum stays inside the
// binade of d (a positive float below 2^31), every addition rounds the same step to the
// same multiple of the binade's unit, unless the step lies exactly halfway between two
// multiples (then the rounding alternates with the last bit of the sum, and nothing is
// taken in closed form). Inline: the row loops call it once a row part.
inline int32_t zo_render_depthprogression(float d, float step, int32_t limit, float *delta)
{
    uint32_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    const int32_t exponent = (int32_t)(bits >> 23); // the sign makes a negative one large
    if (exponent < 1 || exponent > 157)
        return 0;
    const double lo = zo_render_powerof2(exponent - 127), hi = 2.0 * lo;
    const double unit = zo_render_powerof2(exponent - 150);
    const float next = d + step;
    if (!(next >= (float)lo && next < (float)hi))
        return 0;
    const float dl = next - d; // exact: both lie on the binade's grid
    // exact in double: the step and its rounding differ by at most half a unit
    const double rest = (double)step - (double)dl;
    if (!(std::fabs(rest) < 0.5 * unit))
        return 0;
    *delta = dl;
    if (dl == 0.0f)
        return limit;
    // the exact sum before each rounding stays at least half a unit inside the binade;
    // one pixel less than the bound covers the rounding of the bound itself
    const double room =
        dl > 0.0f ? (hi - 0.5 * unit) - (double)d - (double)step : (double)d + (double)step - lo;
    const double count = std::floor(room / std::fabs((double)dl)) - 1.0;
    if (!(count > 0.0))
        return 0;
    return count < (double)limit ? (int32_t)count : limit;
}

// The runs of pixels x .. last (on the screen) of z-buffer row y whose depths, summed by
// float addition from d by step, pass the test; stored when write is set. The runs go to
// the span query's run table, as zo_render_zbufferspan leaves them.
int32_t zo_render_zbufferruns(int32_t y, int32_t x, int32_t last, float d, float step, bool write);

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

// R5G6B5 from channels of any value, each clamped to 0 .. 255 first: pack(clamp255(r),
// clamp255(g), clamp255(b)). On x86 the clamp is the saturation of two narrowing packs
// (32 to 16 bits signed, then 16 to 8 bits unsigned), which gives the same bytes.
inline vh packclamped(vi r, vi g, vi b)
{
#if ZO_RENDER_WIDE
    __m128i half[6];
    std::memcpy(&half[0], &r, 32);
    std::memcpy(&half[2], &g, 32);
    std::memcpy(&half[4], &b, 32);
    const __m128i zero = _mm_setzero_si128();
    const __m128i rg =
        _mm_packus_epi16(_mm_packs_epi32(half[0], half[1]), _mm_packs_epi32(half[2], half[3]));
    const __m128i b16 = _mm_packs_epi32(half[4], half[5]);
    const __m128i r8 = _mm_unpacklo_epi8(rg, zero), g8 = _mm_unpackhi_epi8(rg, zero),
                  b8 = _mm_unpacklo_epi8(_mm_packus_epi16(b16, b16), zero);
    const __m128i p = _mm_or_si128(
        _mm_or_si128(_mm_and_si128(_mm_slli_epi16(r8, 8), _mm_set1_epi16((short)0xF800)),
                     _mm_and_si128(_mm_slli_epi16(g8, 3), _mm_set1_epi16(0x07E0))),
        _mm_srli_epi16(b8, 3));
    vh v;
    std::memcpy(&v, &p, sizeof v);
    return v;
#else
    return pack(clamp255(r), clamp255(g), clamp255(b));
#endif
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

// The lane sets of the rows that test depths and fill in one pass: the eight lanes above,
// and, inside a function marked ZO_RENDER_WIDEFN16 (with everything it calls inlined),
// sixteen lanes as 512-bit vectors. Every function that takes or gives sixteen lanes
// carries their instruction set (ZO_RENDER_FN16): a call that passes a 512-bit vector
// between functions of different instruction sets changes the calling convention, which
// clang refuses.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
struct zo_render_lanes8 {
    static constexpr int32_t n = 8;
    typedef zo_render_lanes::vi vi;
    typedef zo_render_lanes::vu vu;
    typedef zo_render_lanes::vf vf;
    typedef zo_render_lanes::vh vh;
    static vi splat(int32_t x) { return zo_render_lanes::splat(x); }
    static vu splatu(uint32_t x) { return zo_render_lanes::splatu(x); }
    static vf splatf(float x) { return zo_render_lanes::splatf(x); }
    static vi ramp() { return zo_render_lanes::ramp(); }
    static vh packclamped(vi r, vi g, vi b) { return zo_render_lanes::packclamped(r, g, b); }
    static vh pack(vi r, vi g, vi b) { return zo_render_lanes::pack(r, g, b); }
    static vh loadh(const uint16_t *p) { return zo_render_lanes::loadh(p); }
    static void storeh(uint16_t *p, vh v) { zo_render_lanes::storeh(p, v); }
    static vu loadu(const uint32_t *p) { return zo_render_lanes::loadu(p); }
    static void storeu(uint32_t *p, vu v) { zo_render_lanes::storeu(p, v); }
    static uint32_t bits(vi m) { return zo_render_lanes::bits(m); }
    static uint32_t passbits(vu depth, vu z) { return zo_render_lanes::bits(depth <= z); }
    // groups go whole, as the run walk above writes them; a part group copies its pixels
    static constexpr bool masked = false;
};

#if ZO_RENDER_WIDE
#define ZO_RENDER_FN16 __attribute__((target("avx2,avx512f,avx512bw,avx512vl")))
#define ZO_RENDER_WIDEFN16 __attribute__((target("avx2,avx512f,avx512bw,avx512vl"), flatten))
struct zo_render_lanes16 {
    static constexpr int32_t n = 16;
    typedef int32_t vi __attribute__((vector_size(64)));
    typedef uint32_t vu __attribute__((vector_size(64)));
    typedef float vf __attribute__((vector_size(64)));
    typedef uint16_t vh __attribute__((vector_size(32)));
    typedef int8_t vb __attribute__((vector_size(16)));
    ZO_RENDER_FN16 static vi splat(int32_t x)
    {
        const __m512i v = _mm512_set1_epi32(x);
        vi r;
        std::memcpy(&r, &v, sizeof r);
        return r;
    }
    ZO_RENDER_FN16 static vu splatu(uint32_t x) { return (vu)splat((int32_t)x); }
    ZO_RENDER_FN16 static vf splatf(float x)
    {
        const __m512 v = _mm512_set1_ps(x);
        vf r;
        std::memcpy(&r, &v, sizeof r);
        return r;
    }
    ZO_RENDER_FN16 static vi ramp()
    {
        return vi{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    }
    ZO_RENDER_FN16 static vi clamp255(vi v)
    {
        v = v < 0 ? splat(0) : v;
        return v > 255 ? splat(255) : v;
    }
    ZO_RENDER_FN16 static vh pack(vi r, vi g, vi b)
    {
        return __builtin_convertvector(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3), vh);
    }
    ZO_RENDER_FN16 static vh packclamped(vi r, vi g, vi b)
    {
        return pack(clamp255(r), clamp255(g), clamp255(b));
    }
    ZO_RENDER_FN16 static vh loadh(const uint16_t *p)
    {
        vh v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    ZO_RENDER_FN16 static void storeh(uint16_t *p, vh v) { std::memcpy(p, &v, sizeof v); }
    ZO_RENDER_FN16 static vu loadu(const uint32_t *p)
    {
        vu v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    ZO_RENDER_FN16 static void storeu(uint32_t *p, vu v) { std::memcpy(p, &v, sizeof v); }
    // bit j set for each lane j whose depth is at most z
    ZO_RENDER_FN16 static uint32_t passbits(vu depth, vu z)
    {
        __m512i a, b;
        std::memcpy(&a, &depth, sizeof a);
        std::memcpy(&b, &z, sizeof b);
        return _mm512_cmple_epu32_mask(a, b);
    }
    // Lanes j with bit j of m set, read or written under the mask: lanes left out are
    // neither read (they may lie past the buffer) nor written (read as 0).
    static constexpr bool masked = true;
    ZO_RENDER_FN16 static vu loadumask(const uint32_t *p, uint32_t m)
    {
        const __m512i v = _mm512_maskz_loadu_epi32((__mmask16)m, p);
        vu r;
        std::memcpy(&r, &v, sizeof r);
        return r;
    }
    ZO_RENDER_FN16 static void storeumask(uint32_t *p, vu v, uint32_t m)
    {
        __m512i a;
        std::memcpy(&a, &v, sizeof a);
        _mm512_mask_storeu_epi32(p, (__mmask16)m, a);
    }
    ZO_RENDER_FN16 static vh loadhmask(const uint16_t *p, uint32_t m)
    {
        const __m256i v = _mm256_maskz_loadu_epi16((__mmask16)m, p);
        vh r;
        std::memcpy(&r, &v, sizeof r);
        return r;
    }
    ZO_RENDER_FN16 static void storehmask(uint16_t *p, vh v, uint32_t m)
    {
        __m256i a;
        std::memcpy(&a, &v, sizeof a);
        _mm256_mask_storeu_epi16(p, (__mmask16)m, a);
    }
    // bit j set for each lane j holding all ones
    ZO_RENDER_FN16 static uint32_t bits(vi m)
    {
        const vb b = __builtin_convertvector(m, vb);
        __m128i v;
        std::memcpy(&v, &b, sizeof v);
        return (uint32_t)_mm_movemask_epi8(v);
    }
};
#endif
#pragma GCC diagnostic pop
#endif
