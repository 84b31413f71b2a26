// The console's ADPCM voice format: the decoder's rule on a hand-made frame, damaged
// headers, and the coder's round trip.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/sdk/adpcm.h"

namespace
{

// Writes v in big-endian order, high byte first, whatever the host's byte order. Bits above the
// low 16 fall away in the casts, so a negative number cast to uint32_t lands as its 16-bit two's
// complement.
void putbe16(std::vector<uint8_t> &s, size_t at, uint32_t v)
{
    s[at] = uint8_t(v >> 8);
    s[at + 1] = uint8_t(v);
}
void putbe32(std::vector<uint8_t> &s, size_t at, uint32_t v)
{
    putbe16(s, at, v >> 16);
    putbe16(s, at + 2, v & 0xFFFF);
}

// One frame with coefficient pair 1 = (c1, c2) and the given header byte and nibbles.
std::vector<uint8_t> oneframe(uint8_t header, const int8_t (&nibbles)[14], int32_t c1, int32_t c2,
                              int32_t h1, int32_t h2)
{
    // One header byte and seven bytes of two nibbles each make the 8 bytes of a 14-sample frame.
    std::vector<uint8_t> s(SDK_ADPCM_HEADER + 8, 0);
    putbe32(s, SDK_ADPCM_NBSAMPLE, 14);
    putbe32(s, SDK_ADPCM_ENDADDR, sdk_adpcm_address(13));
    putbe32(s, SDK_ADPCM_CURADDR, 2);
    // A coefficient pair takes two 16-bit words, so pair 1 starts 4 bytes into the table; the
    // other pairs stay zero, and a frame that picks one of them loses its prediction.
    putbe16(s, SDK_ADPCM_COEF + 4, uint32_t(c1));
    putbe16(s, SDK_ADPCM_COEF + 6, uint32_t(c2));
    putbe16(s, SDK_ADPCM_YN1, uint32_t(h1));
    putbe16(s, SDK_ADPCM_YN2, uint32_t(h2));
    s[SDK_ADPCM_HEADER] = header;
    // Even samples go into the high nibble and odd ones into the low. Masking with 15 keeps the
    // two's complement: -8 is stored as 8, -1 as 15.
    for (int i = 0; i < 14; i++)
        s[SDK_ADPCM_HEADER + 1 + i / 2] |= uint8_t((nibbles[i] & 15) << (i & 1 ? 0 : 4));
    return s;
}

} // namespace

TEST(Adpcm, DecoderFollowsTheFrameRule)
{
    const int8_t nibbles[14] = {7, -8, 1, -1, 0, 3, -3, 7, 7, 7, -8, -8, 0, 0};
    // predictor nibble 9 is masked to 1; scale 1 << 2
    const std::vector<uint8_t> s = oneframe(0x92, nibbles, 2048, -1024, 100, -50);
    std::vector<int16_t> out(20, 0);
    ASSERT_EQ(sdk_adpcm_decode(s.data(), int32_t(s.size()), out.data(), 20), 14);
    int32_t h1 = 100, h2 = -50;
    for (int i = 0; i < 14; i++) {
        // The expected value is worked out independently of the decoder; 1024 is half of 2048 and
        // rounds the shift. First sample: 28 * 2048 + 1024 + 204800 + 51200 = 314368, shifted down
        // to 153; the second, from nibble -8, gives 71.
        int32_t v = ((nibbles[i] * 4) * 2048 + 1024 + 2048 * h1 - 1024 * h2) >> 11;
        v = std::max(-32768, std::min(32767, v));
        EXPECT_EQ(out[i], v) << i;
        // The history takes the clamped value, so h2 must move on before h1 is overwritten.
        h2 = h1;
        h1 = v;
    }
    // the end address bounds the samples, and so does the caller's room
    std::vector<uint8_t> shorter = s;
    // The end address is inclusive: ending at sample 4 leaves samples 0 to 4, five in all.
    putbe32(shorter, SDK_ADPCM_ENDADDR, sdk_adpcm_address(4));
    EXPECT_EQ(sdk_adpcm_decode(shorter.data(), int32_t(shorter.size()), out.data(), 20), 5);
    EXPECT_EQ(sdk_adpcm_decode(s.data(), int32_t(s.size()), out.data(), 3), 3);
}

TEST(Adpcm, DamagedStreamsAreRefusedOrBounded)
{
    const int8_t zeros[14] = {};
    std::vector<uint8_t> s = oneframe(0x00, zeros, 0, 0, 0, 0);
    std::vector<int16_t> out(64);
    putbe16(s, SDK_ADPCM_FORMAT, 1);
    EXPECT_EQ(sdk_adpcm_decode(s.data(), int32_t(s.size()), out.data(), 64), -1);
    // The format goes back to 0 first, so that the next refusal can come only from the size, one
    // byte short of a header.
    putbe16(s, SDK_ADPCM_FORMAT, 0);
    EXPECT_EQ(sdk_adpcm_decode(s.data(), SDK_ADPCM_HEADER - 1, out.data(), 64), -1);
    // an end address far past the data stops at the data's end
    putbe32(s, SDK_ADPCM_ENDADDR, 0xFFFFFFF0u);
    EXPECT_EQ(sdk_adpcm_decode(s.data(), int32_t(s.size()), out.data(), 64), 14);
    // coefficients at their limits saturate instead of overflowing
    std::vector<uint8_t> loud = oneframe(0x1F, zeros, 32767, 32767, 32767, 32767);
    EXPECT_EQ(sdk_adpcm_decode(loud.data(), int32_t(loud.size()), out.data(), 64), 14);
    // With zero nibbles the sum is 2 * 32767 * 32767 + 1024, which still fits 32 bits; shifted it
    // is 1048512 and clamps to 32767.
    EXPECT_EQ(out[0], 32767);
}

TEST(Adpcm, CoderRoundTripKeepsTheSignal)
{
    // No samples, one, exactly one frame, one sample more than a frame, and many frames.
    for (int32_t n : {0, 1, 14, 15, 1000}) {
        // The extra element keeps data() a real pointer when n is 0.
        std::vector<int16_t> x(size_t(n) + 1);
        for (int i = 0; i < n; i++)
            x[i] = int16_t(10000 * std::sin(i * 0.07) + 2000 * std::sin(i * 1.3));
        std::vector<uint8_t> s(size_t(sdk_adpcm_streamsize(n)));
        ASSERT_EQ(sdk_adpcm_encode(x.data(), n, 32000, s.data()), int32_t(s.size()));
        // A started frame takes its full 8 bytes: 15 samples need two frames, 96 + 16 = 112 bytes,
        // and no samples leave the bare header.
        EXPECT_EQ(s.size(), size_t(96 + (n + 13) / 14 * 8));
        std::vector<int16_t> y(size_t(n) + 1);
        ASSERT_EQ(sdk_adpcm_decode(s.data(), int32_t(s.size()), y.data(), n), n) << n;
        // The tiny start values keep the ratio and its logarithm finite when the error or the
        // signal is zero.
        double sig = 1e-9, err = 1e-9;
        for (int i = 0; i < n; i++) {
            sig += double(x[i]) * x[i];
            err += double(x[i] - y[i]) * (x[i] - y[i]);
        }
        // Over 30 dB means the error's energy is below a thousandth of the signal's; lengths under
        // one frame are not held to it.
        if (n >= 14) {
            EXPECT_GT(10 * std::log10(sig / err), 30.0) << n;
        }
        // header: rate, loop and current address 2, first frame's predictor/scale
        EXPECT_EQ(s[8] << 24 | s[9] << 16 | s[10] << 8 | s[11], 32000);
        EXPECT_EQ(s[27], 2);
        EXPECT_EQ(s[19], 2);
        // With no samples the stream ends at the header, and s[96] would lie past its end.
        if (n > 0) {
            EXPECT_EQ(s[63], s[96]);
        }
    }
    std::vector<int16_t> words(3);
    const uint8_t bytes[6] = {0x12, 0x34, 0xFF, 0xFE, 0x00, 0x80};
    sdk_adpcm_towords(bytes, 6, words.data());
    // Words are big-endian: FF FE reads as -2, and 00 80 as 128, where swapped bytes would give
    // -32768.
    EXPECT_EQ(words, (std::vector<int16_t>{0x1234, -2, 0x80}));
    uint8_t back[6];
    sdk_adpcm_fromwords(words.data(), 3, back);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 6), std::vector<uint8_t>(bytes, bytes + 6));
}
