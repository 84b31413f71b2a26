// The translucent blend of sixteen R5G6B5 pixels on the 256-bit path, shared by the span
// fillers' block walk and its test: the same bytes as the pixel-at-a-time blend, in fewer
// operations.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/3d/render/zo_render_lanes.h"

#if ZO_RENDER_WIDE
#define ZO_RENDER_BLENDFN __attribute__((target("avx2")))

// The constants of a run's translucent blend by alpha a (1 .. 255), in 16-bit lanes.
struct zo_trenderspanblend {
    __m256i alpha;     // a
    __m256i inverse;   // (256 - a) << 8
    __m256i dither0;   // the red and blue dither of each lane, shifted up by 8
    __m256i dither1;   // the green dither, shifted up by 8
    __m256i redbits;   // 0xF800: red in place, and the top five bits of a channel's sum
    __m256i greenhigh; // 0xFC00: green moved to the top, and the top six bits of a sum
};

// The constants for alpha a (1 .. 255) and the dither of sixteen lanes already shifted up
// by 8 (red and blue: shifted0, green: shifted1).
ZO_RENDER_BLENDFN inline void zo_render_spanblendshifted(zo_trenderspanblend &k, int32_t a,
                                                         const uint16_t shifted0[16],
                                                         const uint16_t shifted1[16])
{
    std::memcpy(&k.dither0, shifted0, sizeof k.dither0);
    std::memcpy(&k.dither1, shifted1, sizeof k.dither1);
    k.alpha = _mm256_set1_epi16((short)a);
    k.inverse = _mm256_set1_epi16((short)(uint16_t)((256 - a) << 8));
    k.redbits = _mm256_set1_epi16((short)0xF800);
    k.greenhigh = _mm256_set1_epi16((short)0xFC00);
}

// The constants for alpha a (1 .. 255) and the dither of sixteen lanes (0 .. 7, 0 .. 3).
ZO_RENDER_BLENDFN inline void zo_render_spanblendstart(zo_trenderspanblend &k, int32_t a,
                                                       const uint16_t dither0[16],
                                                       const uint16_t dither1[16])
{
    uint16_t shifted0[16], shifted1[16];
    for (int32_t j = 0; j < 16; j++) {
        shifted0[j] = (uint16_t)(dither0[j] << 8);
        shifted1[j] = (uint16_t)(dither1[j] << 8);
    }
    zo_render_spanblendshifted(k, a, shifted0, shifted1);
}

// Sixteen pixels of tinted channels r, g, b (16-bit lanes; red and blue at most 248, green
// at most 252) over the screen's old ones, by the constants k. The pixel-at-a-time blend
// gives each channel D + d + ((S - D) * a >> 8) for the texel's S, the screen's D and the
// dither d; as D is whole, that is d + ((S * a + D * (256 - a)) >> 8), and the sum
// S * a + D * (256 - a) + (d << 8) stays below 2^16 (at most 248 * 256 + 7 * 256 for red
// and blue, 252 * 256 + 3 * 256 for green), so it is worked out in 16-bit lanes and the
// channel's top bits are read from it in place: no clamp, no shift back down. D * (256 - a)
// is the high half of the screen's bits moved to the top times (256 - a) << 8.
ZO_RENDER_BLENDFN inline __m256i zo_render_spanblendtrans(const __m256i &r, const __m256i &g,
                                                          const __m256i &b, const __m256i &old,
                                                          const zo_trenderspanblend &k)
{
    const __m256i sr = _mm256_add_epi16(_mm256_mullo_epi16(r, k.alpha), k.dither0);
    const __m256i sg = _mm256_add_epi16(_mm256_mullo_epi16(g, k.alpha), k.dither1);
    const __m256i sb = _mm256_add_epi16(_mm256_mullo_epi16(b, k.alpha), k.dither0);
    const __m256i dr = _mm256_mulhi_epu16(_mm256_and_si256(old, k.redbits), k.inverse);
    const __m256i dg =
        _mm256_mulhi_epu16(_mm256_and_si256(_mm256_slli_epi16(old, 5), k.greenhigh), k.inverse);
    const __m256i db = _mm256_mulhi_epu16(_mm256_slli_epi16(old, 11), k.inverse);
    const __m256i red = _mm256_and_si256(_mm256_add_epi16(sr, dr), k.redbits);
    const __m256i green =
        _mm256_srli_epi16(_mm256_and_si256(_mm256_add_epi16(sg, dg), k.greenhigh), 5);
    const __m256i blue = _mm256_srli_epi16(_mm256_add_epi16(sb, db), 11);
    return _mm256_or_si256(_mm256_or_si256(red, green), blue);
}
#endif
