// The console's ADPCM voice format: the decoder the voices play through and the coder
// the tools and the voices use to turn PCM into it.
#include "platform/sdk/adpcm.h"

#include <cstring>

// The coder's fixed predictors (c1, c2 in 1/2048): none, hold, and second-order
// filters from gentle to steep.
static const int16_t adpcm_pairs[SDK_ADPCM_NBPAIR][2] = {
    {0, 0},        {2048, 0},     {1920, 0},     {3072, -1024},
    {3584, -1664}, {3840, -1920}, {4032, -2016}, {4096, -2048},
};

static inline int32_t clamp16(int32_t x)
{
    return x < -32768 ? -32768 : x > 32767 ? 32767 : x;
}

// Reading byte by byte works for any host byte order and alignment. The cast comes before the
// shift because a promoted signed int could overflow when shifted by 24.
static inline uint32_t getbe32(const uint8_t *p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}
static inline int32_t getbe16(const uint8_t *p)
{
    // The cast to 16 bits restores the sign: bytes FF FE give -2, not 65534.
    return (int16_t)(p[0] << 8 | p[1]);
}
static inline void putbe32(uint8_t *p, uint32_t v)
{
    p[0] = (uint8_t)(v >> 24);
    p[1] = (uint8_t)(v >> 16);
    p[2] = (uint8_t)(v >> 8);
    p[3] = (uint8_t)v;
}
static inline void putbe16(uint8_t *p, uint32_t v)
{
    p[0] = (uint8_t)(v >> 8);
    p[1] = (uint8_t)v;
}

// One decoded sample: the nibble times the scale plus the prediction.
static inline int32_t adpcm_sample(int32_t nibble, int32_t scale, int32_t c1, int32_t c2,
                                   int32_t h1, int32_t h2)
{
    // coefficients of a damaged stream may take the sum past 32 bits
    const int64_t sum = (int64_t)nibble * scale * 2048 + 1024 + (int64_t)c1 * h1 + (int64_t)c2 * h2;
    // The 1024 in the sum is half of 2048, so the shift rounds to nearest. Nibble 3 at scale 16
    // with c1 2048 and h1 100 gives 304128 >> 11 = 148. The sum is bounded before it is narrowed,
    // so a huge value saturates instead of wrapping.
    return clamp16((int32_t)(sum >> 11 < -65536 ? -65536 : sum >> 11 > 65535 ? 65535 : sum >> 11));
}

int32_t sdk_adpcm_streamsize(int32_t samples)
{
    if (samples < 0)
        return -1;
    // A part frame takes a whole one: 15 samples need 2 frames, so 96 + 16 = 112 bytes. No samples
    // give the header alone.
    return SDK_ADPCM_HEADER +
           (samples + SDK_ADPCM_FRAMESAMPLES - 1) / SDK_ADPCM_FRAMESAMPLES * SDK_ADPCM_FRAMEBYTES;
}

// Squared error of coding the frame with the pair and scale exponent; the nibbles and
// the history after it when wanted.
static int64_t adpcm_tryframe(const int16_t *x, int32_t count, int32_t pair, int32_t exponent,
                              int32_t h1, int32_t h2, int8_t *nibbles, int32_t *outh1,
                              int32_t *outh2)
{
    const int32_t c1 = adpcm_pairs[pair][0], c2 = adpcm_pairs[pair][1];
    const int32_t scale = 1 << exponent;
    int64_t error = 0;
    for (int32_t i = 0; i < count; i++) {
        // This is the prediction the decoder will make, with the same rounding. The fixed pairs
        // stay within 4096 and the history within 16 bits, so 32 bits are enough.
        const int32_t p = (1024 + c1 * h1 + c2 * h2) >> 11;
        const int32_t d = x[i] - p;
        // nearest step, rounding half away from zero
        int32_t n = (d >= 0 ? d + scale / 2 : d - scale / 2) / scale;
        // A nibble holds -8 to 7. At scale 16 a difference of 100 gives 108 / 16 = 6, while one of
        // 200 gives 13 and is cut to 7; the loss shows up in the error.
        n = n < -8 ? -8 : n > 7 ? 7 : n;
        // The history follows the decoded sample and not the input, so coder and decoder stay in
        // step and coding errors do not drift apart.
        const int32_t s = adpcm_sample(n, scale, c1, c2, h1, h2);
        // One squared difference can already pass 32 bits, hence the 64-bit sum.
        error += (int64_t)(x[i] - s) * (x[i] - s);
        if (nibbles)
            nibbles[i] = (int8_t)n;
        h2 = h1;
        h1 = s;
    }
    // The two history outputs go together: a caller that passes outh1 must pass outh2 as well.
    if (outh1) {
        *outh1 = h1;
        *outh2 = h2;
    }
    return error;
}

int32_t sdk_adpcm_encode(const int16_t *samples, int32_t n, int32_t rate, uint8_t *stream)
{
    if (n < 0 || !stream || (n > 0 && !samples))
        return -1;
    const int32_t bytes = sdk_adpcm_streamsize(n);
    // The nibbles are later merged in with OR, so the frames must start at zero. The format word
    // and starting history also stay 0, which the decoder and the first frame rely on.
    std::memset(stream, 0, (size_t)bytes);
    const int32_t frames = (n + SDK_ADPCM_FRAMESAMPLES - 1) / SDK_ADPCM_FRAMESAMPLES;
    putbe32(stream + SDK_ADPCM_NBSAMPLE, (uint32_t)n);
    // The count includes the frame header nibbles: 15 samples end at address 18, so it is 19.
    putbe32(stream + SDK_ADPCM_NBNIBBLE, n > 0 ? sdk_adpcm_address((uint32_t)n - 1) + 1 : 2);
    putbe32(stream + SDK_ADPCM_RATE, (uint32_t)rate);
    putbe32(stream + SDK_ADPCM_LOOPADDR, 2);
    putbe32(stream + SDK_ADPCM_ENDADDR, n > 0 ? sdk_adpcm_address((uint32_t)n - 1) : 2);
    putbe32(stream + SDK_ADPCM_CURADDR, 2);
    for (int32_t k = 0; k < SDK_ADPCM_NBPAIR; k++) {
        putbe16(stream + SDK_ADPCM_COEF + 4 * k, (uint16_t)adpcm_pairs[k][0]);
        putbe16(stream + SDK_ADPCM_COEF + 4 * k + 2, (uint16_t)adpcm_pairs[k][1]);
    }
    int32_t h1 = 0, h2 = 0;
    for (int32_t f = 0; f < frames; f++) {
        const int16_t *x = samples + f * SDK_ADPCM_FRAMESAMPLES;
        int32_t count = n - f * SDK_ADPCM_FRAMESAMPLES;
        if (count > SDK_ADPCM_FRAMESAMPLES)
            count = SDK_ADPCM_FRAMESAMPLES;
        int32_t bestpair = 0, bestexp = 0;
        // -1 marks that nothing has been tried yet. Only a strictly smaller error replaces the
        // best, so ties keep the first pair and the smallest scale.
        int64_t best = -1;
        // All 8 pairs are tried with 13 scales each. The largest, 4096, lets a nibble reach from
        // -32768 to 28672.
        for (int32_t pair = 0; pair < SDK_ADPCM_NBPAIR; pair++)
            for (int32_t e = 0; e <= 12; e++) {
                int64_t err = adpcm_tryframe(x, count, pair, e, h1, h2, nullptr, nullptr, nullptr);
                if (best < 0 || err < best) {
                    best = err;
                    bestpair = pair;
                    bestexp = e;
                }
            }
        // A short last frame leaves its remaining nibbles at zero.
        int8_t nibbles[SDK_ADPCM_FRAMESAMPLES] = {0};
        // The search kept only the error, so the winner is run once more for its nibbles and for
        // the history the next frame starts from.
        adpcm_tryframe(x, count, bestpair, bestexp, h1, h2, nibbles, &h1, &h2);
        uint8_t *frame = stream + SDK_ADPCM_HEADER + f * SDK_ADPCM_FRAMEBYTES;
        frame[0] = (uint8_t)(bestpair << 4 | bestexp);
        // Even samples take the high half of a byte and odd ones the low half. The mask keeps the
        // two's complement bits, so -3 is stored as 13.
        for (int32_t i = 0; i < SDK_ADPCM_FRAMESAMPLES; i++)
            frame[1 + i / 2] |= (uint8_t)((nibbles[i] & 15) << ((i & 1) ? 0 : 4));
        if (f == 0)
            putbe16(stream + SDK_ADPCM_PS, frame[0]);
    }
    return bytes;
}

int32_t sdk_adpcm_next(const int32_t coef[16], const uint8_t *data, int64_t nibbles,
                       sdk_adpcm_cursor *cursor)
{
    if ((cursor->address & 15) < 2)
        cursor->address = (cursor->address & ~15u) + 2;
    // The address moves on even when the data has run out, so a caller waiting for it to pass an
    // end address still gets there. The history is left as it was.
    const int64_t a = cursor->address++;
    if (a >= nibbles)
        return 0;
    // Clearing the low three bits of the byte index finds the frame's header: address 21 is in
    // byte 10, whose frame starts at byte 8.
    const uint8_t frame = data[(a >> 1) & ~(int64_t)7];
    // Three bits keep the pair index within the 16 coefficients.
    const int32_t pred = (frame >> 4) & 7;
    const uint8_t b = data[a >> 1];
    int32_t nib = (a & 1) ? b & 15 : b >> 4;
    nib = nib >= 8 ? nib - 16 : nib;
    const int32_t s = adpcm_sample(nib, 1 << (frame & 15), coef[2 * pred], coef[2 * pred + 1],
                                   cursor->h1, cursor->h2);
    cursor->h2 = cursor->h1;
    cursor->h1 = s;
    return s;
}

int32_t sdk_adpcm_decode(const uint8_t *stream, int32_t bytes, int16_t *out, int32_t max)
{
    if (!stream || bytes < SDK_ADPCM_HEADER || getbe16(stream + SDK_ADPCM_FORMAT) != 0)
        return -1;
    int32_t coef[16];
    for (int32_t k = 0; k < 16; k++)
        coef[k] = getbe16(stream + SDK_ADPCM_COEF + 2 * k);
    sdk_adpcm_cursor c = {getbe32(stream + SDK_ADPCM_CURADDR), getbe16(stream + SDK_ADPCM_YN1),
                          getbe16(stream + SDK_ADPCM_YN2)};
    const int64_t nibbles = (int64_t)(bytes - SDK_ADPCM_HEADER) * 2;
    const int64_t end = getbe32(stream + SDK_ADPCM_ENDADDR);
    int32_t count = 0;
    while (count < max) {
        // The header is stepped over here too, so the checks below see the address of the sample
        // that would really be read.
        if ((c.address & 15) < 2)
            c.address = (c.address & ~15u) + 2;
        // Both limits are needed: an empty stream has current and end address 2, and only the lack
        // of data stops it.
        if (c.address > end || c.address >= nibbles)
            break;
        const int32_t s = sdk_adpcm_next(coef, stream + SDK_ADPCM_HEADER, nibbles, &c);
        // With a null out the samples are only counted.
        if (out)
            out[count] = (int16_t)s;
        count++;
    }
    return count;
}

void sdk_adpcm_towords(const uint8_t *stream, int32_t bytes, int16_t *words)
{
    for (int32_t k = 0; k < bytes / 2; k++)
        words[k] = (int16_t)getbe16(stream + 2 * k);
}

void sdk_adpcm_fromwords(const int16_t *words, int32_t count, uint8_t *stream)
{
    for (int32_t k = 0; k < count; k++)
        putbe16(stream + 2 * k, (uint16_t)words[k]);
}
