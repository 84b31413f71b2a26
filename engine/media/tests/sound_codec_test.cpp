// The sound codecs of levels 1 to 5: tables, layouts, lengths, and moves between levels.
#include <cmath>
#include <cstring>

#include "engine/media/tests/sound_fixture.h"

namespace
{

// Makes n frames of a smooth signal whose peak stays below 12000, well inside 16 bits. With two
// channels the values are interleaved, and left and right are neighbouring points of the same
// wave, not separate signals.
std::vector<int16_t> testwave(int32_t n, int32_t channels = 1)
{
    std::vector<int16_t> v;
    for (int32_t i = 0; i < n * channels; i++)
        v.push_back(int16_t(9000 * std::sin(i * 0.05) + 3000 * std::sin(i * 0.31)));
    return v;
}

// Signal to noise ratio of b against a, in dB.
double snr(const std::vector<int16_t> &a, const std::vector<int16_t> &b)
{
    double s = 0, e = 0;
    // The loop runs over a, so b must hold at least as many samples.
    for (size_t i = 0; i < a.size(); i++) {
        s += double(a[i]) * a[i];
        e += double(a[i] - b[i]) * (a[i] - b[i]);
    }
    return 10 * std::log10(s / (e > 0 ? e : 1e-9));
}

// The length works both ways: it holds the plain size in bytes on entry and the coded size on
// return.
typedef void (*coder)(const int16_t *, uint8_t *, int32_t, int32_t *);
// A decoder moves both pointers past what it has read and written, so calls can follow one
// another. Its last argument is the plain size in bytes, not the coded one.
typedef void (*decoder)(const uint8_t **, int16_t **, int32_t, int32_t);
// The index is the level. Level 0 is plain data without a coder, so its entry is null and must not
// be called.
const coder coders[6] = {nullptr,          zo_sound_crunch1, zo_sound_crunch2,
                         zo_sound_crunch3, zo_sound_crunch4, zo_sound_crunch5};
const decoder decoders[6] = {nullptr,
                             zo_sound_decrunch1,
                             zo_sound_decrunch2,
                             zo_sound_decrunch3,
                             zo_sound_decrunch4,
                             zo_sound_decrunch5};

std::vector<uint8_t> code(int32_t level, const std::vector<int16_t> &v, int32_t stereo,
                          int32_t *length)
{
    // The buffer has room for the plain size and 4 bytes more. The filler 0xEE has bits set in
    // both nibbles, so padding that reads as 0 was really written by the coder.
    std::vector<uint8_t> out(v.size() * 2 + 4, 0xEE);
    *length = int32_t(v.size() * 2);
    coders[level](v.data(), out.data(), stereo, length);
    return out;
}

} // namespace

TEST(SoundCodec, TablesHoldTheirDefinedValues)
{
    const int32_t t1[][2] = {{0, -32765},  {127, -177}, {128, 0},   {129, 179},
                             {255, 32765}, {96, -6199}, {160, 6252}};
    for (const auto &c : t1)
        EXPECT_EQ(zo_sound_crunch1table[c[0]], c[1]) << c[0];
    // The curve is exponential around the silent middle at 128. The lower half divides by 128 and
    // the upper by 127, so the two are not mirror images: entry 127 is -177 and entry 129 is 179.
    for (int i = 0; i < 256; i++) {
        double e = i < 128 ? -std::trunc(32765 * (std::pow(2.0, (128 - i) / 128.0) - 1))
                           : std::trunc(32765 * (std::pow(2.0, (i - 128) / 127.0) - 1));
        EXPECT_EQ(zo_sound_crunch1table[i], int32_t(e)) << i;
    }
    EXPECT_EQ(zo_sound_crunch2stepsizetable[0], 7);
    EXPECT_EQ(zo_sound_crunch2stepsizetable[88], 32767);
    for (int i = 1; i < 89; i++)
        EXPECT_GT(zo_sound_crunch2stepsizetable[i], zo_sound_crunch2stepsizetable[i - 1]);
}

// Levels 1 to 3 take 8, 4 and 2 bits a sample, rounded up to whole bytes: 20 plain bytes are 10
// samples and give 10, 5 and 3. Stereo at level 4 needs more than the plain count: the same 10
// samples take 6 bytes, although 10 nibbles would fill only 5.
TEST(SoundCodec, CodedLengthsFollowTheTable)
{
    // level, stereo, plain size, bytes
    const int32_t cases[][4] = {
        {1, 0, 6, 3},  {1, 1, 20, 10}, {2, 0, 6, 2},  {2, 1, 20, 5}, {3, 0, 6, 1},
        {3, 1, 20, 3}, {4, 0, 6, 2},   {4, 1, 20, 6}, {4, 1, 16, 4}, {5, 0, 10, 2},
        {5, 1, 20, 3}, {5, 1, 16, 2},  {5, 1, 24, 4}, {2, 0, 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(zo_sound_getcrunchlength(c[0], c[1], c[2]), c[3])
            << "level " << c[0] << " stereo " << c[1] << " size " << c[2];
        // The empty row checks the length function alone, as there are no samples to code.
        if (c[2] == 0)
            continue;
        // The plain size in bytes is turned into frames: 20 bytes of stereo are 20 / 2 / 2 = 5.
        std::vector<int16_t> v = testwave(c[2] / 2 / (c[1] + 1), c[1] + 1);
        int32_t length;
        code(c[0], v, c[1], &length);
        EXPECT_EQ(length, c[3]);
    }
}

TEST(SoundCodec, LayoutsOfTheEdgeCases)
{
    // silence at level 1: bytes of 128, decoding to zeros
    std::vector<int16_t> silence(8, 0);
    int32_t length;
    std::vector<uint8_t> out = code(1, silence, 0, &length);
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(out[i], 128);
    // The output starts as ones, so the zeros must come from the decoder.
    std::vector<int16_t> back(8, 1);
    const uint8_t *in = out.data();
    int16_t *o = back.data();
    zo_sound_decrunch1(&in, &o, 0, 16);
    EXPECT_EQ(back, silence);
    // Eight coded bytes became eight samples, and both pointers end just behind them.
    EXPECT_EQ(in, out.data() + 8);
    EXPECT_EQ(o, back.data() + 8);

    // three samples: level 2 leaves the last low nibble 0, level 3 bits 1-0
    std::vector<int16_t> three = {20000, -20000, 20000};
    out = code(2, three, 0, &length);
    EXPECT_EQ(length, 2);
    EXPECT_EQ(out[1] & 15, 0);
    EXPECT_NE(out[1] >> 4, 0);
    out = code(3, three, 0, &length);
    EXPECT_EQ(length, 1);
    EXPECT_EQ(out[0] & 3, 0);

    // five stereo frames at level 4: the right run starts in the third byte's high nibble
    std::vector<int16_t> five = {1000,   -30000, 2000,   -30000, 3000,
                                 -30000, 4000,   -30000, 5000,   -30000};
    out = code(4, five, 1, &length);
    EXPECT_EQ(length, 6);
    // The search starts from the silent table entry 128 and a prediction of 0, the state before
    // the first right sample.
    int32_t q = 128, p = 0, best = 0, err = 1 << 30;
    for (int k = 0; k < 16; k++) { // the first right code, as the coder must choose it
        // A move past the last entry of the level 1 table is not a candidate.
        if (q + zo_sound_crunch4table[k] > 255)
            continue;
        int32_t e = std::abs(std::max(
            -32768,
            std::min(32767, -30000 - p - zo_sound_crunch1table[q + zo_sound_crunch4table[k]])));
        // The strict comparison keeps the lowest code when two are equally close, so the coder has
        // to break ties the same way.
        if (e < err) {
            err = e;
            best = k;
        }
    }
    EXPECT_EQ(out[2] >> 4, best);
    EXPECT_EQ(best, 0); // the steepest move down
}

TEST(SoundCodec, StepDecodersReproduceTheCodersPredictor)
{
    for (int32_t level : {2, 3}) {
        for (int32_t stereo : {0, 1}) {
            // 301 frames leave the last byte partly filled in mono, so the check of the consumed
            // length also covers the rounding.
            std::vector<int16_t> v = testwave(301, stereo + 1);
            int32_t length;
            std::vector<uint8_t> out = code(level, v, stereo, &length);
            std::vector<int16_t> back(v.size());
            const uint8_t *in = out.data();
            int16_t *o = back.data();
            decoders[level](&in, &o, stereo, int32_t(v.size() * 2));
            EXPECT_EQ(in - out.data(), length);
            // the coder's predictor after each sample, by a straight reading of the rule
            const int32_t maxcode = level == 2 ? 7 : 1, sign = level == 2 ? 8 : 2;
            const int32_t *index =
                level == 2 ? zo_sound_crunch2indextable : zo_sound_crunch3indextable;
            // Each channel has its own prediction, table index and step. The step starts at 7, the
            // first entry of the step table.
            int32_t pp[2] = {0, 0}, x[2] = {0, 0}, s[2] = {7, 7};
            for (size_t i = 0; i < v.size(); i++) {
                int32_t c = stereo ? int32_t(i & 1) : 0;
                int32_t d = v[i] - pp[c];
                // With a difference of 100 and a step of 7, 400 / 7 = 57 is capped to 7 at level
                // 2, and the prediction moves by (7 * 7) >> 2 = 12.
                int32_t cd = std::min(maxcode, std::abs(d) * 4 / s[c]);
                int32_t delta = (s[c] * cd) >> 2;
                pp[c] = std::max(-32768, std::min(32767, d < 0 ? pp[c] - delta : pp[c] + delta));
                // The sign joins the code only after the move has been computed, since it would
                // enlarge the product. The step changes last and counts from the next sample on.
                if (d < 0)
                    cd |= sign;
                x[c] = std::max(0, std::min(88, x[c] + index[cd]));
                s[c] = zo_sound_crunch2stepsizetable[x[c]];
                ASSERT_EQ(back[i], pp[c]) << "level " << level << " sample " << i;
            }
        }
    }
}

TEST(SoundCodec, LevelFiveStaysNearTheMiddle)
{
    // a square wave asks for the largest steps
    std::vector<int16_t> v;
    // The signal jumps by 28000 every 50 samples, far more than one code can follow.
    for (int i = 0; i < 400; i++)
        v.push_back((i / 50) & 1 ? 14000 : -14000);
    int32_t length;
    std::vector<uint8_t> out = code(5, v, 0, &length);
    std::vector<int16_t> back(v.size());
    const uint8_t *in = out.data();
    int16_t *o = back.data();
    zo_sound_decrunch5(&in, &o, 0, int32_t(v.size() * 2));
    int32_t prev = 0, up = 0, down = 0;
    for (int16_t s : back) {
        up = std::max(up, s - prev);
        down = std::max(down, prev - s);
        prev = s;
    }
    // The bounds are the level 1 table's values at 160 and 96, which lie 32 entries on either side
    // of the middle.
    EXPECT_LE(up, 6252);
    EXPECT_LE(down, 6199);
    EXPECT_GT(up, 5000); // it did climb
}

TEST_F(SoundTest, CrunchMovesBetweenLevelsAndClampsTheLevel)
{
    const std::vector<int16_t> wave = testwave(1000, 2);
    // minimum quality each level keeps on a smooth wave (dB)
    const double floor[6] = {1000, 25, 15, 3, 10, 3};
    for (int32_t level = 1; level <= 5; level++) {
        zo_tsound *s = makesound(wave, 1);
        zo_sound_crunch(s, level);
        EXPECT_EQ(zo_sound_getcrunch(s), level);
        EXPECT_EQ(zo_sound_getsize(s), 4000);
        EXPECT_LT(zo_sound_getcrunchsize(s), 4000);
        EXPECT_EQ(zo_sound_getnbsample(s), 1000);
        // Going back to level 0 unpacks the sound: the stored size equals the plain 4000 bytes
        // again, but the losses stay in the values and are measured next.
        zo_sound_crunch(s, 0);
        EXPECT_EQ(s->crunchsize, 4000);
        EXPECT_GT(snr(wave, valuesof(s)), floor[level]) << "level " << level;
        zo_sound_free(s);
    }
    zo_tsound *s = makesound(wave, 1);
    // Levels outside 0..5 are clamped and not refused: 7 becomes 5 and -1 becomes 0.
    zo_sound_crunch(s, 7);
    EXPECT_EQ(zo_sound_getcrunch(s), 5);
    zo_sound_crunch(s, -1);
    EXPECT_EQ(zo_sound_getcrunch(s), 0);
    zo_sound_free(s);

    // from level 2 to 4 carries the losses of both
    zo_tsound *a = makesound(wave, 1), *b = makesound(wave, 1);
    // One sound goes straight from 2 to 4 and the other passes through 0. Equal results show that
    // a move between levels codes the unpacked values again.
    zo_sound_crunch(a, 2);
    zo_sound_crunch(a, 4);
    zo_sound_crunch(b, 2);
    zo_sound_crunch(b, 0);
    zo_sound_crunch(b, 4);
    EXPECT_EQ(valuesof(a), valuesof(b));
    zo_sound_free(a);
    zo_sound_free(b);
    zo_sound_crunch(nullptr, 3);
}
