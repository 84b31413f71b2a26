// The block CRC-32 (reflected 0xEDB88320, register from 0, no final complement):
// 64 bytes per step by carry-less multiplication where the processor has it, eight
// bytes per table step for short blocks, tails and other processors.
#include "engine/kernel/zo_dsp_crc.h"
#include "engine/kernel/zo_dsp.h"

#include <cstring>

// Slicing by eight: table k advances the register over a byte followed by k zero
// bytes, so eight lookups fold eight bytes at once.
struct crctables {
    uint32_t t[8][256];
};
static constexpr crctables makecrctables()
{
    crctables c{};
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t r = i;
        for (int k = 0; k < 8; k++)
            r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
        c.t[0][i] = r;
    }
    for (int k = 1; k < 8; k++)
        for (uint32_t i = 0; i < 256; i++)
            c.t[k][i] = (c.t[k - 1][i] >> 8) ^ c.t[0][c.t[k - 1][i] & 255];
    return c;
}
static constexpr crctables tab = makecrctables();

uint32_t zo_dsp_crctable(uint32_t crc, const void *data, size_t n)
{
    const uint8_t *p = static_cast<const uint8_t *>(data);
    for (; n >= 8; n -= 8, p += 8) {
        uint32_t lo, hi;
        std::memcpy(&lo, p, 4);
        std::memcpy(&hi, p + 4, 4);
        lo ^= crc;
        crc = tab.t[7][lo & 255] ^ tab.t[6][(lo >> 8) & 255] ^ tab.t[5][(lo >> 16) & 255] ^
              tab.t[4][lo >> 24] ^ tab.t[3][hi & 255] ^ tab.t[2][(hi >> 8) & 255] ^
              tab.t[1][(hi >> 16) & 255] ^ tab.t[0][hi >> 24];
    }
    while (n-- > 0)
        crc = (crc >> 8) ^ tab.t[0][(crc ^ *p++) & 255];
    return crc;
}

#if defined(ZO_DSP_CRCCLMUL)
// Advances crc over n bytes, n a multiple of 16 and at least 64: four lanes folded
// 64 bytes at a time, merged into one, then single lanes.
ZO_DSP_CRCTARGET static uint32_t crcclmul(uint32_t crc, const uint8_t *p, size_t n)
{
    const __m128i *q = reinterpret_cast<const __m128i *>(p);
    __m128i x0 = _mm_xor_si128(_mm_loadu_si128(q), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x1 = _mm_loadu_si128(q + 1);
    __m128i x2 = _mm_loadu_si128(q + 2);
    __m128i x3 = _mm_loadu_si128(q + 3);
    q += 4;
    n -= 64;
    const __m128i k512 = zo_dsp_crck512();
    for (; n >= 64; n -= 64, q += 4) {
        x0 = _mm_xor_si128(zo_dsp_crcfold(x0, k512), _mm_loadu_si128(q));
        x1 = _mm_xor_si128(zo_dsp_crcfold(x1, k512), _mm_loadu_si128(q + 1));
        x2 = _mm_xor_si128(zo_dsp_crcfold(x2, k512), _mm_loadu_si128(q + 2));
        x3 = _mm_xor_si128(zo_dsp_crcfold(x3, k512), _mm_loadu_si128(q + 3));
    }
    __m128i x = _mm_xor_si128(
        _mm_xor_si128(zo_dsp_crcfold(x0, zo_dsp_crck384()), zo_dsp_crcfold(x1, zo_dsp_crck256())),
        _mm_xor_si128(zo_dsp_crcfold(x2, zo_dsp_crck128()), x3));
    const __m128i k128 = zo_dsp_crck128();
    for (; n >= 16; n -= 16, q++)
        x = _mm_xor_si128(zo_dsp_crcfold(x, k128), _mm_loadu_si128(q));
    return zo_dsp_crcreduce(x);
}

// The multiplying form serves only where it agrees with the table on sample blocks
// of every length class it handles.
static bool clmulagrees()
{
    uint8_t sample[200];
    for (size_t i = 0; i < sizeof sample; i++)
        sample[i] = static_cast<uint8_t>((i * 131 + 29) ^ (i >> 3));
    for (size_t n = 64; n <= sizeof sample; n += 16)
        if (crcclmul(0x12345678u, sample, n) != zo_dsp_crctable(0x12345678u, sample, n))
            return false;
    return zo_dsp_crc64clmul(sample) == zo_dsp_crctable(0, sample, 64);
}
#endif

// -1 until decided, then 0 (table) or 1 (multiplication).
static int32_t clmulmode = -1;

int32_t zo_dsp_crchasclmul()
{
    if (__builtin_expect(clmulmode < 0, 0)) {
#if defined(ZO_DSP_CRCCLMUL)
        __builtin_cpu_init();
        clmulmode =
            __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1") && clmulagrees()
                ? 1
                : 0;
#else
        clmulmode = 0;
#endif
    }
    return clmulmode;
}

uint32_t zo_dsp_getcrc(const void *block, int32_t bytes)
{
    if (!block || bytes <= 0)
        return 0;
    const uint8_t *p = static_cast<const uint8_t *>(block);
    size_t n = static_cast<size_t>(bytes);
    uint32_t crc = 0;
#if defined(ZO_DSP_CRCCLMUL)
    if (n >= 64 && zo_dsp_crchasclmul()) {
        size_t body = n & ~size_t(15);
        crc = crcclmul(crc, p, body);
        p += body;
        n -= body;
    }
#endif
    return zo_dsp_crctable(crc, p, n);
}
