// The software voice mixer: start and stop, voice allocation from the pool, the sums
// written by an update (gains, panning, resampling, end of data, the peak shift) and
// the script bindings.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"
#include "engine/media/zo_soundmixer.h"
#include "tests/support/zo_testdriver.h"
#include "tests/support/zo_testscript.h"

namespace
{

// Voices played at this same frequency advance exactly one frame per output frame, so the expected
// sums can be read straight off the voice's data; half of it gives a clean step of one half.
constexpr int32_t kFrequency = 32000;
constexpr int32_t kFrames = 128;

// Runs each test on a fresh driver and measures the memory blocks around it. A test starts the
// mixer itself, through start() or by calling zo_soundmixer_init directly, and TearDown stops it,
// so a test may end with voices still allocated or playing.
class SoundMixerTest : public ::testing::Test
{
protected:
    zotest::DriverRun driver;
    int32_t usedblocks = 0;
    int32_t *buffer = nullptr;

    void SetUp() override { usedblocks = zo_lowmem_getnbusedblock(); }
    // The mixer and the callbacks have to be released before the count is compared, as blocks they
    // still held would be reported as leaks.
    void TearDown() override
    {
        zo_soundmixer_reset();
        zo_plugin_callbackfree();
        EXPECT_EQ(zo_lowmem_getnbusedblock(), usedblocks) << "memory blocks were leaked";
    }

    void start(int32_t frames = kFrames, int32_t pool = 65536)
    {
        // A frame is two 32-bit sums, left and right, so it takes 8 bytes: the default 128 frames
        // make a buffer of 1024 bytes.
        buffer = zo_soundmixer_init(1, frames * 8, kFrequency, pool);
        ASSERT_NE(buffer, nullptr);
    }
    // A voice holding the given 16-bit values.
    int16_t *voice(int32_t n, int32_t stereo, const std::vector<int16_t> &values)
    {
        int32_t size = int32_t(values.size()) * 2;
        int16_t *data = static_cast<int16_t *>(zo_soundmixer_allocvoice(n, stereo, size));
        // This has to be EXPECT and not ASSERT: a fatal assertion returns without a value, which a
        // function returning a pointer does not allow. The null check below then keeps the copy
        // from running.
        EXPECT_NE(data, nullptr);
        if (data)
            for (size_t i = 0; i < values.size(); i++)
                data[i] = values[i];
        return data;
    }
    // The sums are interleaved, left then right, so frame 3 lies at indices 6 and 7.
    int32_t left(int32_t frame) const { return buffer[2 * frame]; }
    int32_t right(int32_t frame) const { return buffer[2 * frame + 1]; }
    static int32_t state(int32_t n)
    {
        int32_t p, e, f, v, pan, s;
        zo_soundmixer_getvoicestate(n, &p, &e, &f, &v, &pan, &s);
        return s;
    }
    static int32_t position(int32_t n)
    {
        int32_t p, e, f, v, pan, s;
        zo_soundmixer_getvoicestate(n, &p, &e, &f, &v, &pan, &s);
        return p;
    }
};

TEST_F(SoundMixerTest, InitRefusesBadSettingsAndASecondStart)
{
    // Each row has one bad value. The first two sizes lie on either side of 1024, which mode 2
    // accepts further down; the next two rows have modes outside 1 and 2, and the last a negative
    // pool size.
    struct Case {
        int32_t mode, buffersize, pool;
    } refused[] = {
        {2, 1000, 65536}, {2, 1026, 65536}, {0, 4096, 65536}, {3, 4096, 65536}, {1, 4096, -4}};
    for (const Case &c : refused) {
        SCOPED_TRACE(c.buffersize);
        EXPECT_EQ(zo_soundmixer_init(c.mode, c.buffersize, 44100, c.pool), nullptr);
        EXPECT_EQ(ptr_tsoundmixer->started, 0);
        EXPECT_EQ(zo_soundmixer_findfreevoice(), -1) << "a stopped mixer has no voices";
    }
    int32_t *first = zo_soundmixer_init(2, 1024, 44100, 65536);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(zo_soundmixer_allocvoice(3, 0, 64), nullptr);
    // Mode, size, frequency and pool all differ from the first start, so a refused call that still
    // overwrote something would show in the checks that follow.
    EXPECT_EQ(zo_soundmixer_init(1, 4096, 22050, 1024), nullptr);
    EXPECT_EQ(ptr_tsoundmixer->buffer, first) << "the second start keeps the first state";
    EXPECT_EQ(ptr_tsoundmixer->frequency, 44100);
    EXPECT_EQ(state(3), ZO_SOUNDMIXER_ALLOCATED);
    zo_soundmixer_reset();
    EXPECT_EQ(ptr_tsoundmixer->started, 0);
    EXPECT_NE(zo_soundmixer_init(1, 4096, 22050, 1024), nullptr) << "a reset allows a new start";
}

TEST_F(SoundMixerTest, VoicesComeFromThePoolUntilItIsFull)
{
    start(kFrames, 64);
    EXPECT_EQ(zo_soundmixer_allocvoice(0, 0, 5), nullptr) << "odd size";
    EXPECT_EQ(zo_soundmixer_allocvoice(0, 0, 2), nullptr) << "below 4";
    EXPECT_EQ(zo_soundmixer_allocvoice(0, 2, 8), nullptr) << "stereo flag";
    EXPECT_EQ(zo_soundmixer_allocvoice(16, 0, 8), nullptr) << "voice number";
    EXPECT_EQ(state(0), 0);
    void *a = zo_soundmixer_allocvoice(0, 0, 30); // takes 32 bytes
    // 32 + 32 bytes use up the whole pool of 64, so even the smallest voice of 4 bytes finds no
    // room below.
    void *b = zo_soundmixer_allocvoice(1, 1, 32);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(zo_soundmixer_allocvoice(0, 0, 4), nullptr) << "already allocated";
    EXPECT_EQ(zo_soundmixer_allocvoice(2, 0, 4), nullptr) << "the pool is full";
    EXPECT_EQ(state(2), 0) << "a voice that found no room is free again";
    EXPECT_EQ(zo_soundmixer_findfreevoice(), 2);
    zo_soundmixer_freevoice(0);
    // Voices 0 and 2 are both free here; the search answers the lowest number.
    EXPECT_EQ(zo_soundmixer_findfreevoice(), 0);
    EXPECT_EQ(zo_soundmixer_allocvoice(2, 0, 32), a) << "a freed block is used again";
}

TEST_F(SoundMixerTest, AllSixteenVoicesFitAPoolWithRoomToSpare)
{
    // Sixteen voices of 64 bytes need 1024 of the 4096, so a refusal here could not come from a
    // lack of space.
    start(kFrames, 4096);
    for (int32_t n = 0; n < ZO_SOUNDMIXER_NBVOICE; n++)
        ASSERT_NE(zo_soundmixer_allocvoice(n, n & 1, 64), nullptr) << n;
    EXPECT_EQ(zo_soundmixer_findfreevoice(), -1);
    // freeing every other voice leaves gaps that a later voice fills again
    for (int32_t n = 0; n < ZO_SOUNDMIXER_NBVOICE; n += 2)
        zo_soundmixer_freevoice(n);
    for (int32_t n = 0; n < ZO_SOUNDMIXER_NBVOICE; n += 2)
        ASSERT_NE(zo_soundmixer_allocvoice(n, 0, 32), nullptr) << n;
}

TEST_F(SoundMixerTest, OneVoiceAddsItsSamplesWithGainAndPanning)
{
    // A gain is applied as (gain x sample) >> 8, which rounds down, so negative samples end one
    // further from zero: gain 200 turns 100 into 78 and -100 into -79. Volume 255 in the centre is
    // the exception and passes samples unchanged, 100 and not 99. Panning lowers the gain of the
    // far side only.
    struct Case {
        int32_t volume, panning;
        int32_t l0, r0, l1, r1; // sums of frames 0 and 1 before the shift by 2
    } cases[] = {
        {255, 0, 100, 100, -100, -100}, {128, 0, 50, 50, -50, -50},
        {255, 255, 0, 99, 0, -100},   // left silent; right (255 x s) >> 8
        {255, -255, 99, 0, -100, 0},  // right silent
        {200, -50, 78, 62, -79, -63}, // right gain 200 x 205 / 255 = 160
        {100, 128, 19, 39, -20, -40}, // left gain 100 x 127 / 255 = 49
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << " panning " << c.panning);
        start();
        voice(0, 0, {100, -100, 100, -100});
        zo_soundmixer_playvoice(0, 0, kFrequency, c.volume, c.panning, ZO_SOUNDMIXER_LOOPING);
        zo_soundmixer_update();
        EXPECT_EQ(left(0), c.l0 >> 2);
        EXPECT_EQ(right(0), c.r0 >> 2);
        EXPECT_EQ(left(1), c.l1 >> 2);
        EXPECT_EQ(right(1), c.r1 >> 2);
        // The four values repeat 32 times over 128 frames, so the last frame holds the fourth
        // value, -100, like frame 1.
        EXPECT_EQ(left(kFrames - 1), c.l1 >> 2) << "a looping voice fills the whole buffer";
        int32_t p, e, f, v, pan, s;
        zo_soundmixer_getvoicestate(0, &p, &e, &f, &v, &pan, &s);
        EXPECT_EQ(v, c.volume);
        EXPECT_EQ(pan, c.panning);
        // Wrapping round sets the ended bit on a looping voice too, while the playing bit stays.
        // Ended alone therefore does not mean that the voice has stopped.
        EXPECT_EQ(s, ZO_SOUNDMIXER_ALLOCATED | ZO_SOUNDMIXER_PLAYING | ZO_SOUNDMIXER_LOOPING |
                         ZO_SOUNDMIXER_ENDED);
        // A running mixer refuses a second init, so it must be stopped before the next case calls
        // start().
        zo_soundmixer_reset();
    }
}

TEST_F(SoundMixerTest, AVoiceThatDoesNotLoopStopsAtTheEndOfItsData)
{
    start();
    voice(0, 0, {4000, 8000, 12000, 16000});
    zo_soundmixer_playvoice(0, 0, kFrequency, 255, 0, 0);
    zo_soundmixer_update();
    for (int32_t f = 0; f < 4; f++)
        EXPECT_EQ(left(f), 1000 * (f + 1));
    for (int32_t f = 4; f < kFrames; f++)
        ASSERT_EQ(left(f), 0) << f;
    // The exact comparison also shows that the playing bit is gone. The voice keeps its memory
    // until it is freed, and its position is back at 0.
    EXPECT_EQ(state(0), ZO_SOUNDMIXER_ALLOCATED | ZO_SOUNDMIXER_ENDED);
    EXPECT_EQ(position(0), 0);
    zo_soundmixer_update();
    EXPECT_EQ(left(0), 0) << "a stopped voice is no longer mixed";

    // data that ends exactly with the buffer stops in the same update
    std::vector<int16_t> full(kFrames, 4);
    // Voice 0 has stopped but is still allocated, so the second part needs another voice number.
    // 128 values fill the 128 frames exactly, with no silent frame left over to notice the end in.
    voice(1, 0, full);
    zo_soundmixer_playvoice(1, 0, kFrequency, 255, 0, 0);
    zo_soundmixer_update();
    EXPECT_EQ(left(kFrames - 1), 1);
    EXPECT_EQ(state(1), ZO_SOUNDMIXER_ALLOCATED | ZO_SOUNDMIXER_ENDED);
}

TEST_F(SoundMixerTest, HalfRateVoicesRepeatEachFrame)
{
    start();
    voice(0, 0, {400, 800, 1200, 1600});
    voice(1, 1, {4, -4, 8, -8, 12, -12, 16, -16});
    // At half the mixing frequency each source frame lasts two output frames. Both voices hold
    // four frames, the mono one in four values and the stereo one in eight, so both cover outputs
    // 0 to 7 and output 8 is silent.
    zo_soundmixer_playvoice(0, 0, kFrequency / 2, 255, 0, 0);
    zo_soundmixer_playvoice(1, 0, kFrequency / 2, 255, 0, 0);
    zo_soundmixer_update();
    // two voices: shift by 2 still
    const int32_t expectleft[] = {101, 101, 202, 202, 303, 303, 404, 404, 0};
    // The mono voice adds to both sides and the stereo voice has opposite signs: frame 0 gives
    // (400 + 4) >> 2 = 101 on the left and (400 - 4) >> 2 = 99 on the right.
    const int32_t expectright[] = {99, 99, 198, 198, 297, 297, 396, 396, 0};
    for (int32_t f = 0; f < 9; f++) {
        EXPECT_EQ(left(f), expectleft[f]) << f;
        EXPECT_EQ(right(f), expectright[f]) << f;
    }
    EXPECT_EQ(state(0) & ZO_SOUNDMIXER_ENDED, ZO_SOUNDMIXER_ENDED);
    EXPECT_EQ(state(1) & ZO_SOUNDMIXER_ENDED, ZO_SOUNDMIXER_ENDED);
}

TEST_F(SoundMixerTest, StereoVoiceWithAnOddValueCountEndsAtItsLastWholeFrame)
{
    start(kFrames, 64);
    // three values: one whole frame and a lone left value
    int16_t *data = static_cast<int16_t *>(zo_soundmixer_allocvoice(0, 1, 6));
    ASSERT_NE(data, nullptr);
    data[0] = 40;
    data[1] = -40;
    data[2] = 7777; // a lone left value: never read
    // A stereo frame is 4 bytes, so only the first 4 of the 6 bytes are played and the loop wraps
    // after each frame: 40 >> 2 = 10 and -40 >> 2 = -10 throughout. Any use of the lone value
    // would stand out.
    zo_soundmixer_playvoice(0, 0, kFrequency, 255, 0, ZO_SOUNDMIXER_LOOPING);
    zo_soundmixer_update();
    for (int32_t f = 0; f < kFrames; f++) {
        ASSERT_EQ(left(f), 10) << f;
        ASSERT_EQ(right(f), -10) << f;
    }
    // a position on the lone value starts at the voice's end
    zo_soundmixer_changevoicestate(0, 5, 5, kFrequency, 255, 0, 0);
    zo_soundmixer_update();
    EXPECT_EQ(left(0), 0);
    EXPECT_EQ(state(0), ZO_SOUNDMIXER_ALLOCATED | ZO_SOUNDMIXER_ENDED);
}

// The shift depends on the largest number of voices mixed together so far, not on the present
// number. One voice gives 16 >> 2 = 4, five give 80 >> 3 = 10 and nine give 144 >> 4 = 9. Back at
// one voice the shift stays at 4, so 16 becomes 1.
TEST_F(SoundMixerTest, ShiftFollowsThePeakSinceTheStart)
{
    start();
    std::vector<int16_t> ones(8, 16);
    for (int32_t n = 0; n < 9; n++)
        voice(n, 0, ones);
    struct Step {
        int32_t playing, sum, shifted;
    } steps[] = {{1, 16, 4}, {5, 80, 10}, {9, 144, 9}, {1, 16, 1}};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.playing);
        for (int32_t n = 0; n < 9; n++) {
            // All nine are stopped first, so that the last step really drops from nine voices to
            // one. The samples are all 16, so where a voice restarts does not matter.
            zo_soundmixer_stopvoice(n);
            if (n < s.playing)
                zo_soundmixer_playvoice(n, 0, kFrequency, 255, 0, ZO_SOUNDMIXER_LOOPING);
        }
        zo_soundmixer_update();
        EXPECT_EQ(left(0), s.shifted);
    }
    EXPECT_EQ(ptr_tsoundmixer->peakvoices, 9);
}

TEST_F(SoundMixerTest, PausedVoicesAreSkippedAndFrequencyZeroHoldsTheSample)
{
    start();
    voice(0, 0, {400, 800, 1200, 1600});
    // Position 2 is in bytes, so the voice starts on its second sample, 800.
    zo_soundmixer_playvoice(0, 2, kFrequency, 255, 0, 0);
    zo_soundmixer_pausevoice(0);
    zo_soundmixer_update();
    EXPECT_EQ(left(0), 0);
    EXPECT_EQ(position(0), 2);
    zo_soundmixer_resumevoice(0);
    zo_soundmixer_changevoicestate(0, 2, 2, 0, 255, 0, 0);
    zo_soundmixer_update();
    // 800 >> 2 = 200, the sample at byte 2, held for the whole buffer.
    EXPECT_EQ(left(0), 200);
    EXPECT_EQ(left(kFrames - 1), 200) << "a voice at frequency 0 does not move";
    EXPECT_EQ(position(0), 2);
}

TEST_F(SoundMixerTest, MixingFrequencyZeroHoldsVoicesAtOtherFrequencies)
{
    // start() always passes kFrequency, so this test starts the mixer itself. With a mixing
    // frequency of 0 there is no ratio to step by, and the voice stays on its first sample: 400 >>
    // 2 = 100.
    buffer = zo_soundmixer_init(1, kFrames * 8, 0, 1024);
    ASSERT_NE(buffer, nullptr);
    voice(0, 0, {400, 800});
    zo_soundmixer_playvoice(0, 0, 22050, 255, 0, 0);
    zo_soundmixer_update();
    EXPECT_EQ(left(0), 100);
    EXPECT_EQ(left(kFrames - 1), 100);
}

TEST_F(SoundMixerTest, PlayAndChangeLimitTheirValues)
{
    start();
    voice(0, 0, std::vector<int16_t>(50, 0)); // 100 bytes
    // Every argument is out of range: the position falls to the last byte of the 100, the
    // frequency rises to 0, and volume and panning stop at 255 and -255. The estimated position
    // starts out equal to the position.
    zo_soundmixer_playvoice(0, 500, -3, 999, -999, 0xFF);
    int32_t p, e, f, v, pan, s;
    zo_soundmixer_getvoicestate(0, &p, &e, &f, &v, &pan, &s);
    EXPECT_EQ(p, 99);
    EXPECT_EQ(e, 99);
    EXPECT_EQ(f, 0);
    EXPECT_EQ(v, 255);
    EXPECT_EQ(pan, -255);
    EXPECT_EQ(s, ZO_SOUNDMIXER_ALLOCATED | ZO_SOUNDMIXER_PLAYING | ZO_SOUNDMIXER_LOOPING)
        << "only the looping bit comes from the flags";
    zo_soundmixer_playvoice(0, 0, 1, 1, 1, 0);
    zo_soundmixer_getvoicestate(0, &p, &e, &f, &v, &pan, &s);
    EXPECT_EQ(p, 99) << "a playing voice is not started again";

    // A position outside 0 to 99 is limited and takes the estimate with it: 100 with estimate 3
    // gives 99 for both, and -1 gives 0 for both. A position in range leaves the estimate as
    // passed, 60 beside 40.
    struct Case {
        int32_t position, estimated, wantposition, wantestimated;
    } cases[] = {{40, 60, 40, 60}, {100, 3, 99, 99}, {-1, 3, 0, 0}};
    for (const Case &c : cases) {
        zo_soundmixer_changevoicestate(0, c.position, c.estimated, 1000, -5, 300, 0);
        zo_soundmixer_getvoicestate(0, &p, &e, &f, &v, &pan, &s);
        EXPECT_EQ(p, c.wantposition);
        EXPECT_EQ(e, c.wantestimated);
        EXPECT_EQ(v, 0);
        EXPECT_EQ(pan, 255);
        EXPECT_EQ(s & ZO_SOUNDMIXER_LOOPING, 0);
    }
    zo_soundmixer_getvoicestate(5, &p, &e, &f, &v, &pan, &s);
    // The OR is 0 only when all six values are 0, so one check covers them.
    EXPECT_EQ(p | e | f | v | pan | s, 0) << "a free voice reads as zeros";
}

TEST_F(SoundMixerTest, EstimationAdvancesByTheFrameTime)
{
    start();
    voice(0, 0, std::vector<int16_t>(500, 0)); // 1000 bytes
    // Playing sets the estimate to 100 as well, so the first step gives 100 + 882 = 982. No mixer
    // update runs here; only the estimate moves.
    zo_soundmixer_playvoice(0, 100, 22050, 255, 0, 0);
    zo_sys_forcetimer(40.0f); // 40 ms x 22050 Hz = 882
    zo_soundmixer_updateestimation();
    int32_t p, e, f, v, pan, s;
    zo_soundmixer_getvoicestate(0, &p, &e, &f, &v, &pan, &s);
    EXPECT_EQ(e, 982);
    zo_soundmixer_updateestimation();
    zo_soundmixer_getvoicestate(0, &p, &e, &f, &v, &pan, &s);
    // 982 + 882 = 1864 passes the end of the 1000 bytes and wraps to 864.
    EXPECT_EQ(e, (982 + 882) % 1000);
    // TearDown does not touch the forced frame time, so the test puts it back itself.
    zo_sys_forcetimer(0.0f);
}

TEST_F(SoundMixerTest, ScriptBindingsRegisterFourteenNames)
{
    EXPECT_EQ(zotest::namesRegisteredBy(zo_soundmixer_ginstall), 14);
    zo_soundmixer_ginstall(nullptr);
    void *b = zotest::callVoid("zo_soundmixer_init", {1, 1024, kFrequency, 256});
    ASSERT_NE(b, nullptr);
    int16_t *data = static_cast<int16_t *>(zotest::callVoid("zo_soundmixer_allocvoice", {0, 0, 8}));
    ASSERT_NE(data, nullptr);
    data[0] = 1000;
    data[1] = data[2] = data[3] = 0;
    zotest::callInt("zo_soundmixer_playvoice", {0, 0, kFrequency, 200, -50, 8});
    zotest::callInt("zo_soundmixer_update");
    // Panning -50 lowers only the right side, so the left keeps gain 200: 200000 >> 8 = 781, then
    // >> 2 = 195.
    EXPECT_EQ(static_cast<int32_t *>(b)[0], (200 * 1000 >> 8) >> 2);
    // The zeros hold the places of the results. The call writes them back into the argument slots,
    // with the voice number in slot 0 and the state in slot 6.
    zotest::callInt("zo_soundmixer_getvoicestate", {0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(zotest::slotInt(1), 0) << "128 frames of a 4-value loop end where they began";
    EXPECT_EQ(zotest::slotInt(3), kFrequency);
    EXPECT_EQ(zotest::slotInt(4), 200);
    EXPECT_EQ(zotest::slotInt(5), -50);
    EXPECT_EQ(zotest::slotInt(6), 27);
    EXPECT_EQ(zotest::callInt("zo_soundmixer_findfreevoice"), 1);
    zotest::callInt("zo_soundmixer_reset");
    EXPECT_EQ(ptr_tsoundmixer->started, 0);
    int32_t errors = zotest::errorCount();
    // The direct call above takes a null class, but the same function called through its script
    // binding reports it as an error.
    zotest::callInt("zo_soundmixer_ginstall", {nullptr});
    EXPECT_EQ(zotest::errorCount(), errors + 1) << "a null class is reported";
}

} // namespace
