// The sound codecs of crunch levels 1 to 5 and the move of a sound between levels:
// each level's coder output is packed once more with compressor method 5.
#include <cstdlib>
#include <cstring>

#include "engine/files/zo_crunch.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/media/zo_sound.h"

// Exponential deltas: entry i below 128 is -trunc(32765 (2^((128 - i) / 128) - 1)), above
// 128 trunc(32765 (2^((i - 128) / 127) - 1)), computed in double.
const int32_t zo_sound_crunch1table[256] = {
    -32765, -32411, -32059, -31709, -31360, -31014, -30670, -30327, -29986, -29647, -29310, -28975,
    -28642, -28310, -27980, -27652, -27326, -27001, -26678, -26357, -26038, -25721, -25405, -25091,
    -24778, -24467, -24158, -23851, -23545, -23241, -22938, -22638, -22338, -22041, -21745, -21450,
    -21158, -20866, -20577, -20289, -20002, -19717, -19434, -19152, -18872, -18593, -18315, -18039,
    -17765, -17492, -17221, -16951, -16682, -16415, -16150, -15885, -15623, -15361, -15101, -14843,
    -14586, -14330, -14076, -13823, -13571, -13321, -13072, -12825, -12578, -12333, -12090, -11848,
    -11607, -11367, -11129, -10892, -10656, -10421, -10188, -9956,  -9725,  -9496,  -9268,  -9041,
    -8815,  -8590,  -8367,  -8145,  -7924,  -7704,  -7486,  -7268,  -7052,  -6837,  -6623,  -6410,
    -6199,  -5988,  -5779,  -5571,  -5364,  -5158,  -4953,  -4750,  -4547,  -4345,  -4145,  -3946,
    -3747,  -3550,  -3354,  -3159,  -2965,  -2772,  -2580,  -2389,  -2199,  -2011,  -1823,  -1636,
    -1450,  -1265,  -1082,  -899,   -717,   -536,   -356,   -177,   0,      179,    359,    540,
    723,    906,    1090,   1276,   1462,   1649,   1837,   2027,   2217,   2409,   2601,   2795,
    2989,   3185,   3382,   3580,   3779,   3979,   4180,   4382,   4585,   4790,   4995,   5202,
    5409,   5618,   5828,   6040,   6252,   6466,   6680,   6896,   7113,   7331,   7551,   7772,
    7993,   8216,   8441,   8666,   8893,   9121,   9350,   9581,   9813,   10046,  10280,  10515,
    10752,  10990,  11230,  11471,  11713,  11956,  12201,  12447,  12694,  12943,  13193,  13445,
    13698,  13952,  14208,  14465,  14723,  14983,  15245,  15507,  15771,  16037,  16304,  16573,
    16843,  17114,  17387,  17662,  17938,  18215,  18494,  18775,  19057,  19340,  19626,  19912,
    20201,  20490,  20782,  21075,  21370,  21666,  21964,  22263,  22564,  22867,  23172,  23478,
    23786,  24095,  24406,  24719,  25034,  25350,  25668,  25988,  26310,  26633,  26958,  27285,
    27613,  27944,  28276,  28610,  28946,  29284,  29623,  29965,  30308,  30653,  31000,  31349,
    31700,  32053,  32408,  32765,
};

// Step sizes of levels 2 and 3. The 89 entries fix the index range at 0 to 88, which clampindex
// enforces before each lookup.
const int32_t zo_sound_crunch2stepsizetable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Index moves of level 2 by code: magnitudes 0 to 3 shrink the step by one entry, 4 to 7 grow it
// by 2 to 8. The second half repeats the first because bit 8 is only the sign.
const int32_t zo_sound_crunch2indextable[16] = {-1, -1, -1, -1, 2, 4, 6, 8,
                                                -1, -1, -1, -1, 2, 4, 6, 8};
// The same idea for 2-bit codes: magnitude 0 moves the step down, 1 moves it up, and the sign bit
// 2 changes nothing.
const int32_t zo_sound_crunch3indextable[4] = {-1, 1, -1, 1};
// Level 4 codes are moves of the position in zo_sound_crunch1table, not deltas. Code 7 stays in
// place and so repeats the last delta.
const int32_t zo_sound_crunch4table[16] = {-128, -64, -32, -16, -8, -4, -2, 0,
                                           1,    2,   4,   8,   16, 32, 64, 128};
// Level 5 has no zero move, so its position changes with every sample.
const int32_t zo_sound_crunch5table[4] = {-4, -1, 1, 4};

static inline int32_t clamp16(int32_t x)
{
    return x < -32768 ? -32768 : x > 32767 ? 32767 : x;
}
static inline int32_t clampindex(int32_t x)
{
    return x < 0 ? 0 : x > 88 ? 88 : x;
}

// Bytes that a level's coder fills before the method 5 packing, for size bytes of plain 16-bit
// data. Coders, decoders, sound_pack and sound_unpack all size their streams by it, so a change
// here must match the layout that the coders write. A mono sound of 10 bytes has n = 5 samples and
// takes 5, 3, 2, 3 and 2 bytes at levels 1 to 5.
int32_t zo_sound_getcrunchlength(int32_t level, int32_t stereo, int32_t size)
{
    if (size <= 0)
        return 0;
    // n counts single samples and f stereo frames; the shifts drop an incomplete one at the end.
    const int32_t n = size >> 1, f = size >> 2;
    switch (level) {
    case 1:
        return stereo ? 2 * f : n;
    case 2:
        return stereo ? f : (n + 1) / 2;
    case 3:
        return stereo ? (f + 1) / 2 : (n + 3) / 4;
    case 4:
        return stereo ? f + (f & 1) : (n + 1) / 2;
    case 5:
        // Half a byte per frame, plus one byte when f is no multiple of 4: f = 5 gives 2 + 1 = 3,
        // f = 8 gives 4.
        return stereo ? f / 2 + ((f & 3) ? 1 : 0) : (n + 3) / 4;
    default:
        return size;
    }
}

// Codes of width bits (4 or 2) at code position k, from the top bits of each byte down.
static inline void putcode(uint8_t *out, int32_t k, int32_t bits, int32_t code)
{
    const int32_t per = 8 / bits;
    // For bits = 2 and k = 5 there are 4 codes per byte, so the code is the second one of byte 1
    // and the shift is 8 - 2 * 2 = 4.
    const int32_t shift = 8 - bits * (k % per + 1);
    uint8_t &b = out[k / per];
    // The old bits of this position are cleared first, so the neighbouring codes stay and a
    // position may be written again.
    b = (uint8_t)((b & ~(((1 << bits) - 1) << shift)) | (code << shift));
}
static inline int32_t getcode(const uint8_t *in, int32_t k, int32_t bits)
{
    const int32_t per = 8 / bits;
    return (in[k / per] >> (8 - bits * (k % per + 1))) & ((1 << bits) - 1);
}

// ---------------------------------------------------------------------------
// Level 1: one byte per sample, the nearest exponential delta that stays in range

static uint8_t code1(int32_t s, int32_t *p)
{
    const int32_t d = s - *p;
    // Entry 128 is the zero delta. It is in range for any 16-bit p, so the search always has a
    // valid result.
    int32_t best = 128, besterr = 0x7FFFFFFF;
    for (int32_t i = 0; i < 256; i++) {
        const int32_t v = *p + zo_sound_crunch1table[i];
        // Deltas that would take p out of 16 bits are skipped, so the cast below never wraps and
        // the decoder follows the same values.
        if (v < -32768 || v > 32767)
            continue;
        const int32_t e = std::abs(d - zo_sound_crunch1table[i]);
        // The strict comparison lets the lower index win a tie: for d = 269 the entries 179 and
        // 359 are both 90 away, and 179 is taken.
        if (e < besterr) {
            besterr = e;
            best = i;
        }
    }
    *p = (int16_t)(*p + zo_sound_crunch1table[best]);
    // p now holds what the decoder will hold, not the true sample, so errors do not add up. From p
    // = 0 a sample of 1000 picks entry 134 (1090); a second 1000 then needs -90 and picks entry
    // 127 (-177), giving 913.
    return (uint8_t)best;
}

// On entry *length is the byte size of the samples, on return the byte size of the codes. The
// other coders keep the same contract.
void zo_sound_crunch1(const int16_t *samples, uint8_t *output, int32_t stereo, int32_t *length)
{
    const int32_t size = *length;
    if (stereo) {
        const int32_t f = size >> 2;
        // Stereo is stored as two runs, f codes of the left channel and then f of the right, each
        // with its own p starting at 0.
        for (int32_t c = 0; c < 2; c++) {
            int32_t p = 0;
            for (int32_t i = 0; i < f; i++)
                output[c * f + i] = code1(samples[2 * i + c], &p);
        }
    } else {
        int32_t p = 0;
        for (int32_t i = 0; i < size >> 1; i++)
            output[i] = code1(samples[i], &p);
    }
    *length = zo_sound_getcrunchlength(1, stereo, size);
}

// size is the plain size in bytes, not the size of the stream. Both pointers are moved on, the
// input past the coded bytes and the output past the samples written, as in the other decoders.
void zo_sound_decrunch1(const uint8_t **input, int16_t **output, int32_t stereo, int32_t size)
{
    const uint8_t *in = *input;
    int16_t *out = *output;
    if (stereo) {
        const int32_t f = size >> 2;
        for (int32_t c = 0; c < 2; c++) {
            int32_t p = 0;
            for (int32_t i = 0; i < f; i++) {
                // For bytes written by code1 the cast changes nothing; with other bytes the sum
                // may leave 16 bits and wraps.
                p = (int16_t)(p + zo_sound_crunch1table[in[c * f + i]]);
                out[2 * i + c] = (int16_t)p;
            }
        }
        *output = out + 2 * f;
    } else {
        int32_t p = 0;
        const int32_t n = size >> 1;
        for (int32_t i = 0; i < n; i++) {
            p = (int16_t)(p + zo_sound_crunch1table[in[i]]);
            out[i] = (int16_t)p;
        }
        *output = out + n;
    }
    *input = in + zo_sound_getcrunchlength(1, stereo, size);
}

// ---------------------------------------------------------------------------
// Levels 2 and 3: adaptive steps over the IMA ADPCM tables

struct stepcoder {
    // p is the last reconstructed sample, x the index into the step table and s the step at x. The
    // start value 7 is entry 0, so x and s agree from the first sample on; coder and decoder must
    // start alike.
    int32_t p = 0, x = 0, s = 7;
};

// magnitude limit 7 and sign bit 8 for level 2; 1 and 2 for level 3
template <int32_t MAXCODE, int32_t SIGN>
static int32_t codestep(stepcoder &c, int32_t sample, const int32_t *indextable)
{
    const int32_t d = sample - c.p;
    // The code is the distance in quarter steps, rounded down. A fresh state with a sample of 100
    // gives 400 / 7 = 57, held at 7.
    int32_t code = std::abs(d) * 4 / c.s;
    if (code > MAXCODE)
        code = MAXCODE;
    // The delta is rebuilt from the code rather than taken from d, because the decoder knows only
    // the code. In the example it is 7 * 7 >> 2 = 12, so p becomes 12.
    const int32_t delta = (c.s * code) >> 2;
    if (d < 0) {
        c.p = clamp16(c.p - delta);
        // The sign is added only after the delta is computed, since it must not count as
        // magnitude.
        code |= SIGN;
    } else {
        c.p = clamp16(c.p + delta);
    }
    // The step adapts after use. Code 7 moves x from 0 to 8, so the next sample is coded with step
    // 16.
    c.x = clampindex(c.x + indextable[code]);
    c.s = zo_sound_crunch2stepsizetable[c.x];
    return code;
}

// Repeats the state changes of codestep from the code alone; any difference in rounding, clamping
// or order would make the two drift apart for the rest of the sound.
template <int32_t MAXCODE, int32_t SIGN>
static inline int32_t decodestep(stepcoder &c, int32_t code, const int32_t *indextable)
{
    // x moves first here, but s still holds the step the coder used, and the delta below needs
    // that one. Loading s before the delta would apply the new step one sample too early.
    c.x = clampindex(c.x + indextable[code]);
    const int32_t delta = ((code & MAXCODE) * c.s) >> 2;
    c.p = (code & SIGN) ? clamp16(c.p - delta) : clamp16(c.p + delta);
    c.s = zo_sound_crunch2stepsizetable[c.x];
    return c.p;
}

void zo_sound_crunch2(const int16_t *samples, uint8_t *output, int32_t stereo, int32_t *length)
{
    const int32_t size = *length;
    const int32_t out = zo_sound_getcrunchlength(2, stereo, size);
    // An odd number of mono samples leaves the low half of the last byte unwritten, and putcode
    // keeps the bits around its code, so the buffer is cleared first.
    std::memset(output, 0, (size_t)out);
    stepcoder c[2];
    if (stereo) {
        // One byte per frame, left code in the high half and right in the low half. Each channel
        // adapts its own step.
        for (int32_t i = 0; i < size >> 2; i++) {
            const int32_t l = codestep<7, 8>(c[0], samples[2 * i], zo_sound_crunch2indextable);
            const int32_t r = codestep<7, 8>(c[1], samples[2 * i + 1], zo_sound_crunch2indextable);
            output[i] = (uint8_t)(l << 4 | r);
        }
    } else {
        for (int32_t i = 0; i < size >> 1; i++)
            putcode(output, i, 4, codestep<7, 8>(c[0], samples[i], zo_sound_crunch2indextable));
    }
    *length = out;
}

void zo_sound_decrunch2(const uint8_t **input, int16_t **output, int32_t stereo, int32_t size)
{
    const uint8_t *in = *input;
    int16_t *out = *output;
    stepcoder c[2];
    if (stereo) {
        const int32_t f = size >> 2;
        for (int32_t i = 0; i < f; i++) {
            out[2 * i] = (int16_t)decodestep<7, 8>(c[0], in[i] >> 4, zo_sound_crunch2indextable);
            out[2 * i + 1] =
                (int16_t)decodestep<7, 8>(c[1], in[i] & 15, zo_sound_crunch2indextable);
        }
        *output = out + 2 * f;
    } else {
        // Mono codes lie two to a byte, the even sample in the high half, which is the order
        // putcode gives them.
        const int32_t n = size >> 1;
        for (int32_t i = 0; i < n; i++)
            out[i] = (int16_t)decodestep<7, 8>(c[0], (in[i >> 1] >> ((i & 1) ? 0 : 4)) & 15,
                                               zo_sound_crunch2indextable);
        *output = out + n;
    }
    *input = in + zo_sound_getcrunchlength(2, stereo, size);
}

void zo_sound_crunch3(const int16_t *samples, uint8_t *output, int32_t stereo, int32_t *length)
{
    const int32_t size = *length;
    const int32_t out = zo_sound_getcrunchlength(3, stereo, size);
    std::memset(output, 0, (size_t)out);
    stepcoder c[2];
    // stereo interleaves left and right codes, mono runs on
    const int32_t count = stereo ? (size >> 2) * 2 : size >> 1;
    // The samples are interleaved as well, so k counts both samples and codes. Three stereo frames
    // make 6 codes, which fill one byte and half of the next.
    for (int32_t k = 0; k < count; k++)
        putcode(output, k, 2,
                codestep<1, 2>(c[stereo ? k & 1 : 0], samples[k], zo_sound_crunch3indextable));
    *length = out;
}

void zo_sound_decrunch3(const uint8_t **input, int16_t **output, int32_t stereo, int32_t size)
{
    const uint8_t *in = *input;
    int16_t *out = *output;
    stepcoder c[2];
    // Must equal the count in zo_sound_crunch3: in stereo it is rounded down to whole frames, so k
    // & 1 always names the channel.
    const int32_t count = stereo ? (size >> 2) * 2 : size >> 1;
    for (int32_t k = 0; k < count; k++)
        out[k] = (int16_t)decodestep<1, 2>(c[stereo ? k & 1 : 0], getcode(in, k, 2),
                                           zo_sound_crunch3indextable);
    *output = out + count;
    *input = in + zo_sound_getcrunchlength(3, stereo, size);
}

// ---------------------------------------------------------------------------
// Levels 4 and 5: a walk over the exponential table

struct walk {
    // q is the position in zo_sound_crunch1table and p the last reconstructed sample. Position 128
    // is the zero delta, so a walk starts at rest.
    int32_t q = 128, p = 0;
};

// Tries each move and keeps the one whose table delta brings p nearest to the sample. In level 4 a
// first sample of 1000 picks code 10 (move 4, delta 723); for a second 1000 the move -2 to
// position 130 (delta 359) is best, and p becomes 1082.
template <int32_t NBMOVE, int32_t QMIN, int32_t QMAX>
static int32_t codewalk(walk &w, int32_t s, const int32_t *moves)
{
    int32_t best = 0, besterr = 0x7FFFFFFF;
    for (int32_t k = 0; k < NBMOVE; k++) {
        const int32_t q = w.q + moves[k];
        // Moves that leave the allowed part of the table are skipped. With the ranges and moves
        // used below, at least one move stays inside from any position, so best is always a legal
        // one.
        if (q < QMIN || q > QMAX)
            continue;
        // The error is held to 16 bits, so moves that are all too far off count as equal and the
        // first of them wins.
        const int32_t e = std::abs(clamp16(s - w.p - zo_sound_crunch1table[q]));
        if (e < besterr) {
            besterr = e;
            best = k;
        }
    }
    // The chosen delta also becomes the starting point of the next move, so a steep change may
    // take several samples to reach.
    w.q += moves[best];
    w.p = clamp16(w.p + zo_sound_crunch1table[w.q]);
    return best;
}

static inline int32_t decodewalk(walk &w, int32_t code, const int32_t *moves)
{
    // a damaged stream may walk off the table; the position stays on it
    w.q = (w.q + moves[code]) & 255;
    w.p = clamp16(w.p + zo_sound_crunch1table[w.q]);
    return w.p;
}

// Stereo runs of levels 4 and 5: the right run starts in the byte where the left one
// stopped, at that byte's first code.
static inline int32_t rightstart(int32_t frames, int32_t perbyte)
{
    return frames / perbyte * perbyte;
}

// Shared body of levels 4 and 5. BITS is the code width, NBMOVE the number of moves, which must
// fit in BITS, and QMIN to QMAX the table positions the coder may visit.
template <int32_t LEVEL, int32_t BITS, int32_t NBMOVE, int32_t QMIN, int32_t QMAX>
static void codewalks(const int16_t *samples, uint8_t *output, int32_t stereo, int32_t *length,
                      const int32_t *moves)
{
    const int32_t size = *length;
    const int32_t out = zo_sound_getcrunchlength(LEVEL, stereo, size);
    // Clears the bits of the counted bytes that no code reaches, so equal sounds give equal
    // streams.
    std::memset(output, 0, (size_t)out);
    if (stereo) {
        const int32_t f = size >> 2, r = rightstart(f, 8 / BITS);
        for (int32_t c = 0; c < 2; c++) {
            // A new walk for each channel: the right run starts from rest and takes nothing over
            // from the left.
            walk w;
            for (int32_t i = 0; i < f; i++)
                putcode(output, (c ? r : 0) + i, BITS,
                        codewalk<NBMOVE, QMIN, QMAX>(w, samples[2 * i + c], moves));
        }
    } else {
        walk w;
        for (int32_t i = 0; i < size >> 1; i++)
            putcode(output, i, BITS, codewalk<NBMOVE, QMIN, QMAX>(w, samples[i], moves));
    }
    *length = out;
}

template <int32_t LEVEL, int32_t BITS>
static void decodewalks(const uint8_t **input, int16_t **output, int32_t stereo, int32_t size,
                        const int32_t *moves)
{
    const uint8_t *in = *input;
    int16_t *out = *output;
    if (stereo) {
        // r is worked out from the frame count and code width exactly as in codewalks, since the
        // stream does not store it.
        const int32_t f = size >> 2, r = rightstart(f, 8 / BITS);
        for (int32_t c = 0; c < 2; c++) {
            walk w;
            for (int32_t i = 0; i < f; i++)
                out[2 * i + c] = (int16_t)decodewalk(w, getcode(in, (c ? r : 0) + i, BITS), moves);
        }
        *output = out + 2 * f;
    } else {
        walk w;
        const int32_t n = size >> 1;
        for (int32_t i = 0; i < n; i++)
            out[i] = (int16_t)decodewalk(w, getcode(in, i, BITS), moves);
        *output = out + n;
    }
    *input = in + zo_sound_getcrunchlength(LEVEL, stereo, size);
}

void zo_sound_crunch4(const int16_t *samples, uint8_t *output, int32_t stereo, int32_t *length)
{
    // 4-bit codes with 16 moves over the whole table.
    codewalks<4, 4, 16, 0, 255>(samples, output, stereo, length, zo_sound_crunch4table);
}
void zo_sound_decrunch4(const uint8_t **input, int16_t **output, int32_t stereo, int32_t size)
{
    decodewalks<4, 4>(input, output, stereo, size, zo_sound_crunch4table);
}
void zo_sound_crunch5(const int16_t *samples, uint8_t *output, int32_t stereo, int32_t *length)
{
    // 2-bit codes with 4 moves, held to positions 96 to 160, where the deltas run from -6199 to
    // 6252. Louder jumps are followed over several samples.
    codewalks<5, 2, 4, 96, 160>(samples, output, stereo, length, zo_sound_crunch5table);
}
void zo_sound_decrunch5(const uint8_t **input, int16_t **output, int32_t stereo, int32_t size)
{
    decodewalks<5, 2>(input, output, stereo, size, zo_sound_crunch5table);
}

// ---------------------------------------------------------------------------
// Moving between levels

typedef void (*soundcoder)(const int16_t *, uint8_t *, int32_t, int32_t *);
typedef void (*sounddecoder)(const uint8_t **, int16_t **, int32_t, int32_t);
// Both tables are indexed by level. Entry 0 is null because level 0 is plain data, so callers must
// not look it up.
static const soundcoder coders[6] = {nullptr,          zo_sound_crunch1, zo_sound_crunch2,
                                     zo_sound_crunch3, zo_sound_crunch4, zo_sound_crunch5};
static const sounddecoder decoders[6] = {nullptr,
                                         zo_sound_decrunch1,
                                         zo_sound_decrunch2,
                                         zo_sound_decrunch3,
                                         zo_sound_decrunch4,
                                         zo_sound_decrunch5};

// Brings a sound from level 1 to 5 back to plain samples: method 5 is undone into a temporary
// stream, then the level's decoder fills a new block. The old data is freed last, because it is
// the source.
static void sound_unpack(zo_tsound *sound)
{
    const int32_t length = zo_sound_getcrunchlength(sound->crunch, sound->stereo, sound->size);
    // one spare byte keeps the buffer real for a length of 0
    uint8_t *stream = (uint8_t *)zo_mem_clearallocdebug(length + 1, __FILE__, __LINE__);
    // Copies are passed by address, so stream and sound->data still point to the block starts when
    // they are freed.
    void *src = sound->data, *dst = stream;
    // A negative result means the packed data could not be unpacked. The stream is then zeroed so
    // that no partial output is decoded, and the sound still ends at level 0 with its full size.
    if (length > 0 && zo_crunch_unpackbounded(&src, sound->crunchsize, &dst, length, 5) < 0) {
        zo_sys_loaderror("zo_sound_crunch", sound->name, "damaged samples!");
        std::memset(stream, 0, (size_t)length);
    }
    uint8_t *plain = sound->size > 0
                         ? (uint8_t *)zo_mem_clearallocdebug(sound->size, __FILE__, __LINE__)
                         : nullptr;
    const uint8_t *in = stream;
    int16_t *out = (int16_t *)plain;
    // An empty sound has no block to fill; its data becomes null.
    if (plain)
        decoders[sound->crunch](&in, &out, sound->stereo, sound->size);
    zo_mem_deallocdebug(stream, __FILE__, __LINE__);
    zo_mem_deallocdebug(sound->data, __FILE__, __LINE__);
    sound->data = plain;
    sound->crunch = 0;
    sound->crunchsize = sound->size;
}

// Expects a plain sound and a level from 1 to 5. The coder writes a temporary stream, which is
// then packed into a second buffer.
static void sound_pack(zo_tsound *sound, int32_t level)
{
    const int32_t length = zo_sound_getcrunchlength(level, sound->stereo, sound->size);
    uint8_t *stream = (uint8_t *)zo_mem_clearallocdebug(length + 1, __FILE__, __LINE__);
    // The coder wants the plain size in n and overwrites it, so sound->size is not passed
    // directly.
    int32_t n = sound->size;
    if (sound->data)
        coders[level]((const int16_t *)sound->data, stream, sound->stereo, &n);
    // Set again so that n is also right when there was no data and the coder did not run.
    n = length;
    uint8_t *packed = (uint8_t *)zo_mem_allocdebug(zo_crunch_getsize(n), __FILE__, __LINE__);
    zo_crunch_pack(stream, nullptr, packed, 0, &n, 5);
    zo_mem_deallocdebug(stream, __FILE__, __LINE__);
    zo_mem_deallocdebug(sound->data, __FILE__, __LINE__);
    // n is now the packed size. Only that many bytes are kept, and the larger work buffer is
    // freed.
    sound->data = n > 0 ? (uint8_t *)zo_mem_copyallocdebug(packed, n, __FILE__, __LINE__) : nullptr;
    zo_mem_deallocdebug(packed, __FILE__, __LINE__);
    sound->crunchsize = n;
    sound->crunch = level;
}

// Moves a sound to a level, always by way of plain samples. The codecs lose detail, so going from
// one packed level to another loses some twice. Each change replaces sound->data, and pointers
// into the old block become invalid.
void zo_sound_crunch(zo_tsound *sound, int32_t level)
{
    if (!sound)
        return;
    level = level < 0 ? 0 : level > 5 ? 5 : level;
    // Without this a sound already at the level would be decoded and coded again, at a further
    // loss.
    if (sound->crunch == level)
        return;
    if (sound->crunch)
        sound_unpack(sound);
    if (level)
        sound_pack(sound, level);
}
