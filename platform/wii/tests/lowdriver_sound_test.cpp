// Audio voices: slot choice and answers, clamping, pause and resume, positions, and the
// sound that comes out of the stand-in's mixer.
#include <cmath>
#include <vector>

#include "engine/media/zo_sound.h"
#include "platform/sdk/adpcm.h"
#include "platform/sdk/ax.h"
#include "platform/sdk/os.h"
#include "platform/sdk/sdk.h"
#include "platform/wii/tests/lowdriver_fixture.h"
#include <string>

namespace
{

class LowDriverSoundTest : public LowDriverTest
{
protected:
    void SetUp() override
    {
        start();
        ASSERT_EQ(zo_lowdriver_soundinit(), 0);
    }
    void TearDown() override
    {
        sdk_ax_capture(nullptr, 0);
        LowDriverTest::TearDown();
    }
    // A playable sound: the samples coded as the console's ADPCM, held as big-endian
    // words; loop start and end cover every sample.
    zo_tsound *playable(const std::vector<int16_t> &pcm, int32_t rate)
    {
        std::vector<uint8_t> stream(size_t(sdk_adpcm_streamsize(int32_t(pcm.size()))));
        sdk_adpcm_encode(pcm.data(), int32_t(pcm.size()), rate, stream.data());
        zo_tsound *s = zo_sound_create("v", rate, 0, int32_t(stream.size()) / 2);
        sdk_adpcm_towords(stream.data(), int32_t(stream.size()), (int16_t *)s->data);
        sounds.push_back(s);
        return s;
    }
    zo_tsound *tone(int32_t rate, int32_t samples, double hz = 500, double amplitude = 10000)
    {
        std::vector<int16_t> pcm(static_cast<size_t>(samples));
        for (int32_t i = 0; i < samples; i++)
            pcm[i] = int16_t(amplitude * std::sin(2 * M_PI * hz * i / rate));
        return playable(pcm, rate);
    }
    zo_tlowdrivervoice &slot(int32_t i) { return ((zo_tlowdrivervoice *)state().voices)[i]; }
    static void wait(int32_t ms) { OSSleepTicks(OSMillisecondsToTicks(ms)); }
};

} // namespace

TEST_F(LowDriverSoundTest, PlayClampsAndSetsTheVoiceUp)
{
    struct Case {
        int32_t freq, volume, pitch, panning;
        int32_t wantvolume, wantpitch, wantpanning;
        uint32_t ratio;
    };
    const Case cases[] = {
        {22050, 255, 256, 0, 255, 256, 0, 45158},
        {32000, 300, 9000, 300, 255, 8192, 255, 65536 * 32},
        {44100, -4, 128, -999, 0, 128, -255, 45158},
        {8000, 100, 0, 5, 100, 0, 5, 0},
    };
    for (const Case &c : cases) {
        const int32_t s =
            zo_lowdriver_soundplay(tone(c.freq, 100), c.volume, c.pitch, c.panning, 2);
        ASSERT_GE(s, 0);
        EXPECT_EQ(zo_lowdriver_soundgetvolume(s), c.wantvolume);
        EXPECT_EQ(zo_lowdriver_soundgetpitch(s), c.wantpitch);
        EXPECT_EQ(zo_lowdriver_soundgetpanning(s), c.wantpanning);
        EXPECT_EQ(sdk_ax_getratio(slot(s).voice), c.ratio) << c.freq << " at " << c.pitch;
        EXPECT_EQ(sdk_ax_getvolume(slot(s).voice), c.wantvolume * 128);
        EXPECT_EQ(uintptr_t(slot(s).copy) % 32, 0u);
        zo_lowdriver_soundstop(s);
    }
    // an update of 256 stores 255 and sets the envelope again
    const int32_t s = zo_lowdriver_soundplay(tone(32000, 3200), 10, 256, 0, 2);
    zo_lowdriver_soundupdate(s, 256, 512, 0);
    EXPECT_EQ(zo_lowdriver_soundgetvolume(s), 255);
    EXPECT_EQ(sdk_ax_getvolume(slot(s).voice), 32640);
    EXPECT_EQ(sdk_ax_getratio(slot(s).voice), 131072u);
    EXPECT_EQ(zo_lowdriver_soundinit(), -1) << "twice";
    EXPECT_EQ(slot(s).flags, 3) << "the first table is kept";
}

TEST_F(LowDriverSoundTest, SlotsAreChosenAndFreedAsTheFlagsSay)
{
    zo_tsound *shortsound = tone(32000, 320); // 10 ms
    // fire-and-forget: -1, the slot frees itself at the first mixer call after the end
    EXPECT_EQ(zo_lowdriver_soundplay(shortsound, 255, 256, 0, 0), -1);
    EXPECT_EQ(slot(0).flags, 1);
    zo_lowdriver_soundmixer();
    EXPECT_EQ(slot(0).flags, 1) << "still playing";
    wait(20);
    zo_lowdriver_soundmixer();
    EXPECT_EQ(slot(0).flags, 0);

    // 16 kept voices, then a 17th gets -1 and plays nothing
    for (int32_t i = 0; i < 16; i++)
        EXPECT_EQ(zo_lowdriver_soundplay(shortsound, 255, 256, 0, 2), i);
    EXPECT_EQ(zo_lowdriver_soundplay(shortsound, 255, 256, 0, 4), -1);
    // a fire-and-forget voice is replaced when every slot is taken
    zo_lowdriver_soundstop(5);
    EXPECT_EQ(zo_lowdriver_soundplay(shortsound, 255, 256, 0, 0), -1);
    EXPECT_EQ(slot(5).flags, 1);
    EXPECT_EQ(zo_lowdriver_soundplay(shortsound, 255, 256, 0, 2), 5);
    EXPECT_EQ(slot(5).flags, 3);

    // no voice left in the library: -1 and the slot stays free
    zo_lowdriver_soundreset();
    zo_lowdriver_soundinit();
    sdk_ax_setvoicelimit(0);
    EXPECT_EQ(zo_lowdriver_soundplay(shortsound, 255, 256, 0, 2), -1);
    EXPECT_EQ(slot(0).flags, 0);
    // invalid slots do nothing
    EXPECT_EQ(zo_lowdriver_soundgetstate(16), 0);
    EXPECT_EQ(zo_lowdriver_soundstop(-1), 0);
}

TEST_F(LowDriverSoundTest, PauseResumeAndPositions)
{
    zo_tsound *longsound = tone(32000, 32000 * 4);
    const int32_t s = zo_lowdriver_soundplay(longsound, 255, 256, 0, 2);
    wait(1000);
    EXPECT_EQ(zo_lowdriver_soundgetpos(s), 64000);
    EXPECT_EQ(zo_lowdriver_soundgetstate(s), 1);
    zo_lowdriver_soundpause(s);
    EXPECT_EQ(zo_lowdriver_soundgetstate(s), 2);
    const uint32_t at = sdk_ax_getaddress(slot(s).voice);
    wait(2000);
    EXPECT_EQ(sdk_ax_getaddress(slot(s).voice), at) << "a paused voice does not move";
    zo_lowdriver_soundresume(s);
    wait(500);
    EXPECT_EQ(zo_lowdriver_soundgetpos(s), 1500 * 64) << "the pause does not count";
    EXPECT_EQ(zo_lowdriver_soundgetstate(s), 1);

    // a fire-and-forget voice paused is stopped for good
    zo_lowdriver_soundplay(longsound, 255, 256, 0, 0);
    ASSERT_EQ(slot(1).flags, 1);
    zo_lowdriver_soundpause(1);
    EXPECT_EQ(slot(1).flags, 0);

    // a looping voice's position wraps at size x 16
    const int32_t l = zo_lowdriver_soundplay(tone(32000, 3200), 255, 256, 0, 4);
    wait(2000);
    EXPECT_EQ(zo_lowdriver_soundgetpos(l), int32_t(int64_t(2000) * 64 % (slot(l).size * 16)));
    EXPECT_EQ(zo_lowdriver_soundgetstate(l), 1) << "still looping";
}

TEST_F(LowDriverSoundTest, TheMixerPlaysTheSoundBack)
{
    // a sweep at 32 kHz played at its own rate comes out as it went in, one sample late
    const int32_t n = 16000;
    std::vector<int16_t> pcm(n);
    for (int32_t i = 0; i < n; i++) {
        const double t = double(i) / 32000;
        pcm[i] = int16_t(12000 * std::sin(2 * M_PI * (200 * t + 1500 * t * t)));
    }
    std::vector<int16_t> out(size_t(n + 100) * 2);
    sdk_ax_capture(out.data(), n + 100);
    zo_lowdriver_soundplay(playable(pcm, 32000), 255, 256, 0, 0);
    wait(600);
    ASSERT_EQ(sdk_ax_getcaptured(), n + 100);
    double sig = 0, err = 0;
    for (int32_t i = 0; i < n; i++) {
        sig += double(pcm[i]) * pcm[i];
        const double d = double(pcm[i]) * 255 * 128 / 32768 - out[2 * (i + 1)];
        err += d * d;
        ASSERT_EQ(out[2 * i], out[2 * i + 1]) << "centred";
    }
    EXPECT_GT(10 * std::log10(sig / err), 25.0);
    for (int32_t i = n + 2; i < n + 100; i++)
        ASSERT_EQ(out[2 * i], 0) << "silent after the end";
}

TEST_F(LowDriverSoundTest, ALoopCrossesItsPointWithoutAClick)
{
    // 20 whole periods of 400 Hz at 32 kHz: the loop point meets the wave's start
    zo_tsound *s = tone(32000, 1600, 400, 12000);
    std::vector<int16_t> out(4000 * 2);
    sdk_ax_capture(out.data(), 4000);
    zo_lowdriver_soundplay(s, 255, 256, 0, 4);
    wait(130);
    ASSERT_EQ(sdk_ax_getcaptured(), 4000);
    // a sine's step is at most 2 pi f / rate of its amplitude; allow the coder's noise
    const double limit = 2 * M_PI * 400 / 32000 * 12000 * 255 * 128 / 32768 + 400;
    int32_t worst = 0;
    for (int32_t i = 10; i < 4000; i++)
        worst = std::max(worst, std::abs(out[2 * i] - out[2 * (i - 1)]));
    EXPECT_LT(worst, limit);
    EXPECT_GT(worst, limit / 2) << "the voice did play";
}

TEST_F(LowDriverSoundTest, DamagedHeadersAreReportedOrPlaySilence)
{
    testing::internal::CaptureStderr();
    zo_tsound *bad = tone(32000, 3200);
    uint8_t stream[SDK_ADPCM_HEADER];
    sdk_adpcm_fromwords((const int16_t *)bad->data, SDK_ADPCM_HEADER / 2, stream);
    stream[15] = 1;    // format word
    stream[20] = 0x7F; // end address far past the data
    sdk_adpcm_towords(stream, SDK_ADPCM_HEADER, (int16_t *)bad->data);
    std::vector<int16_t> out(200 * 2, 1);
    sdk_ax_capture(out.data(), 200);
    const int32_t s = zo_lowdriver_soundplay(bad, 255, 256, 0, 2);
    ASSERT_GE(s, 0);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("Sound error detected!"), std::string::npos) << printed;
    wait(10);
    EXPECT_EQ(zo_lowdriver_soundgetstate(s), 0) << "it does not run";
    for (int16_t v : out)
        ASSERT_EQ(v, 0);
    // a sound too short for a header plays nothing either
    zo_tsound *tiny = zo_sound_create("t", 32000, 0, 3);
    sounds.push_back(tiny);
    const int32_t t = zo_lowdriver_soundplay(tiny, 255, 256, 0, 2);
    EXPECT_EQ(zo_lowdriver_soundgetstate(t), 0);
}

TEST_F(LowDriverTest, TheMixIsWrittenToTheAudioFileAtTheEnd)
{
    const std::string path = platform.user() + "/mix.wav";
    zotest::writeFile(path, std::string("the previous file"));
    sdk_setaudiooutput(path.c_str());
    start();
    zo_lowdriver_soundinit();
    // two voices of different pitch, captured as the file receives them
    std::vector<int16_t> pcm(3200);
    for (int32_t i = 0; i < 3200; i++)
        pcm[i] = int16_t(8000 * std::sin(i * 0.1));
    std::vector<uint8_t> stream(size_t(sdk_adpcm_streamsize(3200)));
    sdk_adpcm_encode(pcm.data(), 3200, 32000, stream.data());
    zo_tsound *s = zo_sound_create("mix", 32000, 0, int32_t(stream.size()) / 2);
    sdk_adpcm_towords(stream.data(), int32_t(stream.size()), (int16_t *)s->data);
    std::vector<int16_t> captured(3300 * 2);
    sdk_ax_capture(captured.data(), 3300);
    zo_lowdriver_soundplay(s, 255, 256, 0, 0);
    zo_lowdriver_soundplay(s, 128, 512, 0, 0);
    OSSleepTicks(OSMillisecondsToTicks(200));
    ASSERT_EQ(sdk_ax_getcaptured(), 3300);
    EXPECT_EQ(zotest::readFile(path).size(), 17u) << "replaced only at the end";
    sdk_ax_capture(nullptr, 0);
    zo_lowdriver_soundreset();
    zo_sound_free(s);
    zo_lowdriver_stop(nullptr);
    started = false;

    const zotest::bytes f = zotest::readFile(path);
    ASSERT_GE(f.size(), 44u + 3300 * 4);
    EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "RIFF");
    EXPECT_EQ(zotest::getLE32(f, 24), 32000u);
    EXPECT_EQ(zotest::getLE16(f, 22), 2u);
    EXPECT_EQ(zotest::getLE32(f, 40), uint32_t(f.size() - 44));
    // the file holds the captured frames where the capture began
    bool found = false;
    for (size_t off = 44; off + 3300 * 4 <= f.size() && !found; off += 4) {
        bool same = true;
        for (int32_t i = 0; i < 3300 * 2 && same; i++)
            same = int16_t(zotest::getLE16(f, off + 2 * size_t(i))) == captured[i];
        found = same;
    }
    EXPECT_TRUE(found);
    int32_t loud = 0;
    for (int16_t v : captured)
        loud = std::max(loud, int32_t(std::abs(v)));
    EXPECT_GT(loud, 8000) << "two voices add up";
}
