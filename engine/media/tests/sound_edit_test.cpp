// Sample editing: frame access, conversion, generators, volume, mixing, normalising,
// smoothing, silence removal and the byte-level insertions and deletions.
#include <cmath>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/media/tests/sound_fixture.h"

TEST_F(SoundTest, FrameAccessStopsAtTheEndsAndLimitsOnWrite)
{
    zo_tsound *mono = makesound({10, 20, 30});
    zo_tsound *stereo = makesound({1, 2, 3, 4}, 1);
    struct Case {
        zo_tsound *sound;
        int32_t frame, left, right;
        int32_t wantleft, wantright; // read back from the frame
    };
    const Case cases[] = {
        {mono, 1, 40000, 0, 16383, 16383}, // limited first, then averaged
        {mono, 2, -5, -8, -7, -7},         // arithmetic shift
        {stereo, 1, 70000, -70000, 32767, -32768},
    };
    for (const Case &c : cases) {
        zo_sound_setsample(c.sound, c.frame, c.left, c.right);
        int32_t l = 1, r = 1;
        zo_sound_getsample(c.sound, c.frame, &l, &r);
        EXPECT_EQ(l, c.wantleft);
        EXPECT_EQ(r, c.wantright);
    }
    // frame = frames reads 0, 0 without unpacking and writes nothing
    zo_sound_crunch(mono, 1);
    int32_t l = 5, r = 5;
    zo_sound_getsample(mono, 3, &l, &r);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(zo_sound_getcrunch(mono), 1);
    zo_sound_setsample(mono, 3, 1, 1);
    EXPECT_EQ(zo_sound_getcrunch(mono), 1);
    zo_sound_getsample(nullptr, 0, &l, &r);
    EXPECT_EQ(l + r, 0);
    zo_sound_free(mono);
    zo_sound_free(stereo);
}

TEST_F(SoundTest, ConvertResamplesAndChangesChannels)
{
    std::vector<int16_t> v;
    for (int i = 0; i < 1000; i++)
        v.push_back(int16_t(i * 13 - 6000));
    zo_tsound *s = makesound(v, 0, 22050);
    zo_sound_convert(s, 44100, 1);
    ASSERT_EQ(zo_sound_getnbsample(s), 2000);
    EXPECT_EQ(zo_sound_getfreq(s), 44100);
    bool same = true;
    for (int k = 0; k < 1000; k++)
        for (int j : {2 * k, 2 * k + 1}) {
            int32_t l, r;
            zo_sound_getsample(s, j, &l, &r);
            same = same && l == v[k] && r == v[k];
        }
    EXPECT_TRUE(same) << "upsampling repeats frames and applies no smoothing";
    zo_sound_free(s);

    // going down smooths once, or twice when the new rate is at most half the old one
    struct Case {
        int32_t from, to, smooths;
    };
    for (const Case &c : {Case{44100, 22050, 2}, Case{44100, 32000, 1}}) {
        zo_tsound *a = makesound(v, 0, c.from);
        zo_tsound *ref = makesound(v, 0, c.from);
        for (int i = 0; i < c.smooths; i++)
            zo_sound_smooth(ref);
        zo_sound_convert(a, c.to, 0);
        const int32_t n = int32_t(float(c.to) * 1000.0f / float(c.from));
        ASSERT_EQ(zo_sound_getnbsample(a), n);
        const float step = float(c.from) / float(c.to);
        float p = 0;
        bool match = true;
        for (int i = 0; i < n; i++, p += step) {
            int32_t l, r, rl, rr;
            zo_sound_getsample(a, i, &l, &r);
            zo_sound_getsample(ref, int32_t(p), &rl, &rr);
            match = match && l == rl;
        }
        EXPECT_TRUE(match) << c.from << " to " << c.to;
        zo_sound_free(a);
        zo_sound_free(ref);
    }

    // to its own rate and channels it only unpacks; the owner pair stays
    zo_tsound *b = makesound(v, 0, 8000);
    int owner = 0;
    zo_sound_setparentclass(b, &owner, nullptr);
    zo_sound_crunch(b, 2);
    zo_sound_convert(b, 8000, 0);
    EXPECT_EQ(zo_sound_getcrunch(b), 0);
    EXPECT_EQ(zo_sound_getnbsample(b), 1000);
    zo_sound_convert(b, 8000, 1);
    EXPECT_EQ(zo_sound_getparentclass(b), &owner);
    zo_sound_free(b);
}

TEST_F(SoundTest, GeneratorsAddOneTurnEndingAtTheLastFrame)
{
    zo_tsound *s = zo_sound_create("sine", 8192, 0, 8192);
    zo_sound_generatesinus(s, 1, 10000);
    bool match = true;
    for (int32_t i = 0; i < 8192; i++) {
        int32_t l, r;
        zo_sound_getsample(s, i, &l, &r);
        const int32_t angle = 8191 - i; // phase 0 at the last frame
        match = match && l == int32_t(10000.0f * zo_eng3d_getfsin(angle));
    }
    EXPECT_TRUE(match);
    zo_sound_clear(s);
    zo_sound_generatesquare(s, 1, 100);
    int32_t first, last, r;
    zo_sound_getsample(s, 8191, &last, &r);
    zo_sound_getsample(s, 100, &first, &r);
    EXPECT_EQ(last, -100); // sin(0) is not below 0
    EXPECT_EQ(first, 100); // angle 8091 lies in the lower half turn
    // a phase past 32 bits still names an angle
    zo_sound_clear(s);
    zo_sound_generatesinus(s, 0x7FFFFFFF, 0x7FFFFFFF);
    zo_sound_getsample(s, 0, &first, &r);
    EXPECT_LE(std::abs(first), 32768);
    zo_sound_free(s);
}

TEST_F(SoundTest, VolumeNormaliseMixAndCopy)
{
    zo_tsound *s = makesound({-16384, 8192, 3, 0});
    zo_sound_normalize(s, 32767);
    EXPECT_EQ(valuesof(s), (std::vector<int16_t>{-32767, 16383, 5, 0}));
    zo_tsound *silent = makesound({0, 0});
    zo_sound_normalize(silent, 100);
    EXPECT_EQ(valuesof(silent), (std::vector<int16_t>{0, 0}));

    zo_sound_changevolume(s, 0.5f);
    EXPECT_EQ(valuesof(s), (std::vector<int16_t>{-16383, 8191, 2, 0}));
    zo_sound_changevolume(s, 1e30f); // saturates, never wraps
    EXPECT_EQ(valuesof(s), (std::vector<int16_t>{-32768, 32767, 32767, 0}));

    // a shorter mono sound is added to both channels of the first frames
    zo_tsound *st = makesound({100, 200, 300, 400, 500, 600}, 1);
    zo_tsound *m = makesound({10, 32767});
    zo_sound_mixsound(st, m);
    EXPECT_EQ(valuesof(st), (std::vector<int16_t>{110, 210, 32767, 32767, 500, 600}));
    // copying drops the frames beyond the end
    zo_sound_copysound(st, 2, m);
    EXPECT_EQ(zo_sound_getnbsample(st), 3);
    EXPECT_EQ(valuesof(st), (std::vector<int16_t>{110, 210, 32767, 32767, 10, 10}));
    // positions before the start or far past the end copy only what overlaps
    zo_sound_copysound(st, -1, m);
    EXPECT_EQ(valuesof(st), (std::vector<int16_t>{32767, 32767, 32767, 32767, 10, 10}));
    zo_sound_copysound(st, 0x7FFFFFFF, m);
    zo_sound_copysound(st, int32_t(0x80000000), m);
    EXPECT_EQ(valuesof(st), (std::vector<int16_t>{32767, 32767, 32767, 32767, 10, 10}));
    for (zo_tsound *x : {s, silent, st, m})
        zo_sound_free(x);
}

TEST_F(SoundTest, SmoothingReadsTheValuesAlreadySmoothed)
{
    zo_tsound *s = makesound({1600, 0, 0, 0, 0, 0});
    zo_sound_smooth(s);
    // v0 = 8 x 1600 >> 4 = 800; v1 = 3 x 800 >> 4 = 150 (not 3 x 1600 >> 4 = 300);
    // v2 = (800 + 3 x 150) >> 4 = 78
    EXPECT_EQ(valuesof(s), (std::vector<int16_t>{800, 150, 78, 24, 9, 3}));
    zo_tsound *t = makesound({-1, 0, 0});
    zo_sound_smoothmore(t);
    EXPECT_EQ(valuesof(t), (std::vector<int16_t>{-1, -1, -1})); // arithmetic shifts
    zo_sound_free(s);
    zo_sound_free(t);
}

TEST_F(SoundTest, InsertDeleteAppendAndRemoveSilence)
{
    zo_tsound *s = makesound({1, 2, 3});
    zo_sound_insertsample(s, 2, 1);
    EXPECT_EQ(valuesof(s), (std::vector<int16_t>{1, 0, 0, 2, 3}));
    zo_sound_insertsample(s, 1, 6); // beyond the end: nothing
    zo_sound_deletesample(s, 2, 4); // past the end: nothing
    EXPECT_EQ(zo_sound_getnbsample(s), 5);
    zo_sound_deletesample(s, 2, 1);
    EXPECT_EQ(valuesof(s), (std::vector<int16_t>{1, 2, 3}));
    EXPECT_EQ(s->crunchsize, 6);

    zo_tsound *src = makesound({7, 8});
    zo_sound_crunch(src, 1);
    zo_sound_appendsound(s, src, 2); // byte offset 2: after the first sample
    zo_tsound *ref = makesound({7, 8});
    zo_sound_crunch(ref, 1);
    std::vector<int16_t> r = valuesof(ref);
    EXPECT_EQ(valuesof(s), (std::vector<int16_t>{1, r[0], r[1], 2, 3}));
    zo_sound_appendsound(s, src, 11); // outside 0..size
    EXPECT_EQ(zo_sound_getnbsample(s), 5);

    zo_sound_deletesample(s, 5, 0);
    EXPECT_EQ(zo_sound_getsize(s), 0);
    EXPECT_EQ(zo_sound_getbuffer(s), nullptr);

    struct Case {
        std::vector<int16_t> in, out;
    };
    const Case cases[] = {
        {{0, 3000, 0, 2048}, {3000}},
        {{-2049, 5, 2048}, {-2049}},
        {{100, -100, 2048}, {}},
    };
    for (const Case &c : cases) {
        zo_tsound *x = makesound(c.in);
        zo_sound_removesilence(x);
        EXPECT_EQ(valuesof(x), c.out);
        zo_sound_free(x);
    }
    for (zo_tsound *x : {s, src, ref})
        zo_sound_free(x);
}
