// The block CRC of zo_dsp_getcrc in the forms the kernel builds on: the table form,
// the carry-less multiplying steps (lane folds and the final reduction, from which the
// memory manager seals its block headers) and a fixed 64-byte form. Kernel-internal;
// other modules call zo_dsp_getcrc.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#define ZO_DSP_CRCCLMUL 1
#endif

// Advances the register crc over n bytes, eight per table step (any processor).
uint32_t zo_dsp_crctable(uint32_t crc, const void *data, size_t n);

// 1 when the processor multiplies carry-less and that form agrees with the table;
// decided at the first call, safe from static initialisers.
int32_t zo_dsp_crchasclmul();

#if defined(ZO_DSP_CRCCLMUL)
// Reflected CRC-32 by carry-less multiplication. A fold constant pair for a distance
// of N bits is (x^(N+32) mod P, x^(N-32) mod P), bit-reflected and shifted left by
// one: the low half multiplies a lane's low quadword, the high half its high one.
#define ZO_DSP_CRCTARGET __attribute__((target("pclmul,sse4.1")))

ZO_DSP_CRCTARGET static inline __m128i zo_dsp_crcfold(__m128i x, __m128i k)
{
    return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
}

ZO_DSP_CRCTARGET static inline __m128i zo_dsp_crck128()
{
    return _mm_set_epi64x(0x00000000ccaa009eLL, 0x00000001751997d0LL);
}

ZO_DSP_CRCTARGET static inline __m128i zo_dsp_crck256()
{
    return _mm_set_epi64x(0x000000015a546366LL, 0x00000000f1da05aaLL);
}

ZO_DSP_CRCTARGET static inline __m128i zo_dsp_crck384()
{
    return _mm_set_epi64x(0x0000000174359406LL, 0x000000003db1ecdcLL);
}

ZO_DSP_CRCTARGET static inline __m128i zo_dsp_crck512()
{
    return _mm_set_epi64x(0x00000001c6e41596LL, 0x0000000154442bd4LL);
}

// Reduces a 128-bit remainder to the 32-bit register (Barrett, bit-reflected).
ZO_DSP_CRCTARGET static inline uint32_t zo_dsp_crcreduce(__m128i x)
{
    const __m128i k5 = _mm_set_epi64x(0, 0x0000000163cd6124LL);
    const __m128i poly = _mm_set_epi64x(0x00000001f7011641LL, 0x00000001db710641LL);
    const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);
    __m128i t = _mm_clmulepi64_si128(zo_dsp_crck128(), x, 0x01);
    x = _mm_xor_si128(_mm_srli_si128(x, 8), t);
    t = _mm_clmulepi64_si128(_mm_and_si128(x, mask32), k5, 0x00);
    x = _mm_xor_si128(_mm_srli_si128(x, 4), t);
    t = _mm_clmulepi64_si128(_mm_and_si128(x, mask32), poly, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, mask32), poly, 0x00);
    return (uint32_t)_mm_extract_epi32(_mm_xor_si128(x, t), 1);
}

// CRC of 64 bytes from a register of 0: the four lanes fold straight to the last one
// (three independent products instead of a chain of three).
ZO_DSP_CRCTARGET static inline uint32_t zo_dsp_crc64clmul(const void *data)
{
    const __m128i *p = (const __m128i *)data;
    __m128i a = zo_dsp_crcfold(_mm_loadu_si128(p), zo_dsp_crck384());
    __m128i b = zo_dsp_crcfold(_mm_loadu_si128(p + 1), zo_dsp_crck256());
    __m128i c = zo_dsp_crcfold(_mm_loadu_si128(p + 2), zo_dsp_crck128());
    __m128i x = _mm_xor_si128(_mm_xor_si128(a, b), _mm_xor_si128(c, _mm_loadu_si128(p + 3)));
    return zo_dsp_crcreduce(x);
}
#endif
