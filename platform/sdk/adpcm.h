// The console's 4-bit ADPCM voice format: a 96-byte big-endian header (sample count,
// nibble count, rate, loop flag, format 0, loop, end and current nibble addresses, 16
// predictor coefficients, the first frame's predictor and scale with the history), then
// 8-byte frames of one predictor/scale byte and 14 signed nibbles, high nibble first.
#pragma once

#include <cstdint>

enum {
    SDK_ADPCM_HEADER = 96,
    SDK_ADPCM_FRAMEBYTES = 8,
    SDK_ADPCM_FRAMESAMPLES = 14,
    SDK_ADPCM_NBPAIR = 8, // predictor coefficient pairs
};

// Header fields (byte offsets, big-endian).
enum {
    SDK_ADPCM_NBSAMPLE = 0,  // u32
    SDK_ADPCM_NBNIBBLE = 4,  // u32
    SDK_ADPCM_RATE = 8,      // u32
    SDK_ADPCM_LOOPFLAG = 12, // u16
    SDK_ADPCM_FORMAT = 14,   // u16, 0 for ADPCM
    SDK_ADPCM_LOOPADDR = 16, // u32 nibble address
    SDK_ADPCM_ENDADDR = 20,  // u32 nibble address of the last sample
    SDK_ADPCM_CURADDR = 24,  // u32 nibble address where playing starts
    SDK_ADPCM_COEF = 28,     // 16 x s16
    SDK_ADPCM_GAIN = 60,     // u16
    SDK_ADPCM_PS = 62,       // u16 predictor/scale of the first frame
    SDK_ADPCM_YN1 = 64,      // s16 history
    SDK_ADPCM_YN2 = 66,      // s16
};

// Nibble address of sample i of a stream (the first two nibbles of a frame are its header).
inline uint32_t sdk_adpcm_address(uint32_t sample)
{
    return sample / SDK_ADPCM_FRAMESAMPLES * 16 + 2 + sample % SDK_ADPCM_FRAMESAMPLES;
}

// Bytes of the stream that holds n samples, header included.
int32_t sdk_adpcm_streamsize(int32_t samples);

// Codes n mono samples at the rate into stream (sdk_adpcm_streamsize(n) bytes): per
// frame the predictor and scale of least error; answers the bytes written, -1 for bad
// arguments.
int32_t sdk_adpcm_encode(const int16_t *samples, int32_t n, int32_t rate, uint8_t *stream);

// Decodes the samples from the current address to the end address into out (at most max
// samples), never reading past bytes; answers the count, or -1 when the stream is
// shorter than its header or its format word is not 0.
int32_t sdk_adpcm_decode(const uint8_t *stream, int32_t bytes, int16_t *out, int32_t max);

// A stream held as 16-bit values, as a playable sound holds it: value k is the
// big-endian word of bytes 2k and 2k + 1. towords fills bytes / 2 values; fromwords
// rebuilds the bytes by writing each value high byte first.
void sdk_adpcm_towords(const uint8_t *stream, int32_t bytes, int16_t *words);
void sdk_adpcm_fromwords(const int16_t *words, int32_t count, uint8_t *stream);

// Where a decoder stands in a stream: the next sample's nibble address and the two
// history samples. sdk_adpcm_next decodes that sample (reading its frame's header when
// the address is a frame header's, which it steps over) and advances; data holds
// nibbles / 2 bytes, and an address outside them gives silence.
struct sdk_adpcm_cursor {
    uint32_t address;
    int32_t h1, h2;
};
int32_t sdk_adpcm_next(const int32_t coef[16], const uint8_t *data, int64_t nibbles,
                       sdk_adpcm_cursor *cursor);
