// The play-by-name cache, the load queue, 3D volume and panning, voices and music: what
// reaches the driver's sound hooks.
#include <cmath>
#include <cstring>

#include "engine/files/zo_file.h"
#include "engine/files/zo_filememory.h"
#include "engine/media/tests/sound_fixture.h"
#include "platform/sdk/adpcm.h"
#include "tests/support/zo_testconsole.h"

namespace
{

class SoundPlayTest : public SoundTest
{
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        zo_sound_init();
    }
    // Writes a small sound file under each name, its first sample telling them apart.
    void addsounds(std::initializer_list<const char *> names)
    {
        int16_t k = 1;
        for (const char *name : names) {
            zo_tsound *s = makesound({k++, 0, 0}, 0, 8000, name);
            zo_sound_save(s, name);
            zo_sound_free(s);
        }
    }
    int32_t plays() const { return int32_t(callsof("soundplay").size()); }
    int32_t cached() const
    {
        int32_t n = 0;
        for (int32_t i = 0; i < ptr_tglobalsound->nbcell; i++)
            n += ptr_tglobalsound->cache[i].sound != nullptr;
        return n;
    }
    int16_t lastfirstsample() const
    {
        const SoundCall c = callsof("soundplay").back();
        return int16_t(c.samples[0] | c.samples[1] << 8);
    }
};

} // namespace

TEST_F(SoundPlayTest, CacheHitsIgnoreCaseAndCellsExpireInOrder)
{
    addsounds({"a.snd", "b.snd", "c.snd"});
    zo_sound_setcachesize(2);
    EXPECT_EQ(zo_sound_play2d("a.snd", 255, 256, 0, 0), 0);
    EXPECT_EQ(zo_sound_play2d("A.SND", 255, 256, 0, 0), 1);
    EXPECT_EQ(callsof("soundplay")[0].sound, callsof("soundplay")[1].sound) << "a cache hit";
    zo_sound_cache("b.snd");
    EXPECT_EQ(cached(), 2);
    // every cell above age 0: c is loaded, played and freed without entering the cache
    EXPECT_GE(zo_sound_play2d("c.snd", 255, 256, 0, 0), 0);
    EXPECT_EQ(lastfirstsample(), 3);
    EXPECT_EQ(cached(), 2);
    EXPECT_STREQ(ptr_tglobalsound->cache[0].name, "a.snd");
    EXPECT_STREQ(ptr_tglobalsound->cache[1].name, "b.snd");
    // 16 more calls on b leave a at age 0: the next new name takes its cell
    for (int i = 0; i < 16; i++)
        zo_sound_cache("b.snd");
    EXPECT_EQ(ptr_tglobalsound->cache[0].age, 0);
    EXPECT_EQ(ptr_tglobalsound->cache[1].age, 16);
    zo_sound_play2d("c.snd", 255, 256, 0, 0);
    EXPECT_STREQ(ptr_tglobalsound->cache[0].name, "c.snd");
    // a name that does not load leaves the cache as it was
    for (int i = 0; i < 17; i++)
        zo_sound_cache("b.snd");
    EXPECT_EQ(zo_sound_play2d("missing.snd", 255, 256, 0, 0), -1);
    EXPECT_STREQ(ptr_tglobalsound->cache[0].name, "c.snd");
    zo_sound_uncache("C.snd");
    EXPECT_EQ(cached(), 1);
    zo_sound_setcachesize(1);
    EXPECT_EQ(cached(), 0);
    EXPECT_EQ(zo_sound_getcachesize(), 1);
}

TEST_F(SoundPlayTest, QueuedLoadsArriveOneAtATimeOldestFirst)
{
    addsounds({"q1.snd", "q2.snd", "q3.snd", "q4.snd"});
    zo_sound_setstreamblocksize(16);
    EXPECT_EQ(zo_sound_play2d("q1.snd", 200, 256, 0, 0), -1);
    EXPECT_EQ(zo_sound_play2d("q1.snd", 200, 256, 0, 0), -1);
    EXPECT_EQ(ptr_tglobalsound->nbqueue, 1) << "asked twice, queued once";
    zo_sound_play2d("q2.snd", 200, 256, 0, 0);
    zo_sound_play2d("q3.snd", 200, 256, 0, 4);
    zo_sound_uncache("q2.snd");
    ASSERT_EQ(ptr_tglobalsound->nbqueue, 2);
    EXPECT_STREQ(ptr_tglobalsound->queue[0].name, "q1.snd");
    EXPECT_STREQ(ptr_tglobalsound->queue[1].name, "q3.snd");
    // only the head is finished, one entry per frame
    zo_sound_mixer();
    EXPECT_EQ(plays(), 1);
    EXPECT_EQ(lastfirstsample(), 1);
    EXPECT_EQ(callsof("soundplay")[0].ints[0], 200 * 256 >> 8);
    ASSERT_EQ(ptr_tglobalsound->nbqueue, 1);
    // flags 4: cached when it arrives, not played
    for (int i = 0; i < 100 && ptr_tglobalsound->nbqueue; i++)
        zo_sound_mixer();
    EXPECT_EQ(plays(), 1);
    EXPECT_EQ(cached(), 2);
    EXPECT_EQ(zo_filememory_findfirst("q3.snd"), -1) << "the memory file is gone";
    zo_sound_uncacheall();
    EXPECT_EQ(cached(), 0);
}

TEST_F(SoundPlayTest, QueuedSoundWithNoCellToSpareIsDropped)
{
    addsounds({"x.snd", "y.snd"});
    zo_sound_setcachesize(1);
    zo_sound_cache("x.snd");
    zo_sound_setstreamblocksize(1024);
    zo_sound_play2d("y.snd", 255, 256, 0, 0);
    for (int i = 0; i < 10 && ptr_tglobalsound->nbqueue; i++)
        zo_sound_mixer();
    EXPECT_EQ(ptr_tglobalsound->nbqueue, 0);
    EXPECT_EQ(plays(), 0);
    EXPECT_STREQ(ptr_tglobalsound->cache[0].name, "x.snd");
}

// A file that is there but does not load is read and reported once, however often it is
// played, cached or queued; uncaching its name lets it be read again.
TEST_F(SoundPlayTest, ARefusedFileIsReadAndReportedOnce)
{
    zotest::captureConsole();
    // written where the sounds are saved, with no SOUN chunk
    for (const char *name : {"bad.snd", "queued.snd"}) {
        int32_t h = -1;
        zo_file_openreplace(name, &h);
        ASSERT_GE(h, 0);
        zo_file_write(h, "JUNKJUNKJUNK", 12);
        zo_file_close(h);
    }
    auto naming = [](const char *name) {
        size_t n = 0;
        for (const std::string &line : zotest::consoleLines())
            n += line.find(name) != std::string::npos;
        return n;
    };
    for (int i = 0; i < 50; i++) {
        EXPECT_EQ(zo_sound_play2d("bad.snd", 255, 256, 0, 0), -1);
        zo_sound_cache("BAD.snd");
    }
    EXPECT_EQ(naming("bad.snd"), 1u) << zotest::consoleText();
    EXPECT_TRUE(zotest::consoleSaw("zo_sound_load() error: [bad.snd] no SOUN chunk!"))
        << zotest::consoleText();
    // the asynchronous way: read whole once, refused once, never queued again
    zo_sound_setstreamblocksize(16);
    for (int frame = 0; frame < 50; frame++) {
        EXPECT_EQ(zo_sound_play2d("queued.snd", 255, 256, 0, 0), -1);
        zo_sound_mixer();
    }
    EXPECT_EQ(ptr_tglobalsound->nbqueue, 0);
    EXPECT_EQ(naming("queued.snd"), 1u) << zotest::consoleText();
    EXPECT_EQ(plays(), 0);
    // a name that is not there is not noted: it plays once it is
    zo_sound_setstreamblocksize(0);
    EXPECT_EQ(zo_sound_play2d("later.snd", 255, 256, 0, 0), -1);
    addsounds({"later.snd"});
    EXPECT_GE(zo_sound_play2d("later.snd", 255, 256, 0, 0), 0);
    // once uncached, the mended file is read again
    zo_sound_uncache("bad.snd");
    zo_tsound *good = makesound({5, 0}, 0, 8000, "bad");
    zo_sound_save(good, "bad.snd");
    zo_sound_free(good);
    EXPECT_GE(zo_sound_play2d("bad.snd", 255, 256, 0, 0), 0);
    EXPECT_EQ(lastfirstsample(), 5);
}

TEST_F(SoundPlayTest, VolumesPanningAndVoicesReachTheDriver)
{
    addsounds({"v.snd"});
    zo_sound_setglobalvolume(128);
    zo_sound_play2d("v.snd", 200, 300, -20, 1);
    SoundCall c = callsof("soundplay").back();
    EXPECT_EQ(c.ints, (std::vector<int32_t>{50, 300, -20, 1})) << "global volume twice";

    zo_sound_setglobalvolume(256);
    struct Case {
        float x, z, maxdistance;
        int32_t angley;
        int32_t volume, panning;
    };
    const Case cases[] = {
        {0, 50, 100, 0, 126, 0}, // half the distance ahead
        {0, 100, 100, 0, 0, 0},  // at the maximum: silent
        {0, 0, 100, 0, 254, 0},  // at the camera: full, no side
        {0, 50, 0, 0, 0, 0},     // no reach
        {0, 50, -5, 0, 0, 0},
    };
    for (const Case &k : cases) {
        zo_sound_play3d("v.snd", 0, 0, 0, 0, k.angley, 0, k.x, 0, k.z, 255, 256, k.maxdistance, 0);
        c = callsof("soundplay").back();
        EXPECT_EQ(c.ints[0], k.volume) << k.x << "," << k.z << " max " << k.maxdistance;
        EXPECT_EQ(c.ints[2], k.panning);
    }
    // a source to one side pans fully, the other side the other way
    int32_t v, left, right;
    zo_sound_get3d(0, 0, 0, 0, 10, 0, 0, 255, 100, &v, &right);
    zo_sound_get3d(0, 0, 0, 0, -10, 0, 0, 255, 100, &v, &left);
    EXPECT_EQ(std::abs(left), 255);
    EXPECT_EQ(left, -right);
    // a source straight above or below the camera stays centred whatever the heading
    for (int32_t heading : {0, 1024, 2048, 3072}) {
        for (float y : {40.0f, -40.0f}) {
            int32_t pan = 99;
            zo_sound_get3d(0, 0, 0, heading, 0, y, 0, 255, 100, &v, &pan);
            EXPECT_EQ(pan, 0) << "heading " << heading << " height " << y;
            EXPECT_GT(v, 0);
        }
    }
    // positions that are no numbers give silence in the middle
    zo_sound_get3d(0, 0, 0, 0, NAN, 0, INFINITY, 255, 100, &v, &right);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(right, 0);

    zo_tsound *s = makesound({1, 2});
    zo_sound_crunch(s, 2);
    zo_sound_setglobalvolume(128);
    zo_sound_playvoice3d(s, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 256, 100, 0);
    EXPECT_EQ(callsof("soundplay").back().ints[0], (254 * 128 >> 8) * 128 >> 8);
    EXPECT_EQ(zo_sound_getcrunch(s), 0) << "the driver gets plain samples";
    zo_sound_update3d(3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 256, 100);
    EXPECT_EQ(callsof("soundupdate").back().ints, (std::vector<int32_t>{3, 127, 256, 0}));
    zo_sound_free(s);

    // voices are 0..15
    zo_sound_stop(-1);
    zo_sound_stop(16);
    zo_sound_update2d(16, 1, 1, 1);
    EXPECT_EQ(callsof("soundstop").size(), 0u);
    zo_sound_stopall();
    EXPECT_EQ(callsof("soundstop").size(), 16u);

    // without sound output: players -1, nothing reaches the driver
    enabled = 0;
    const size_t before = calls.size();
    EXPECT_EQ(zo_sound_play2d("v.snd", 255, 256, 0, 0), -1);
    EXPECT_EQ(zo_sound_getstate(0), 0);
    zo_sound_stopall();
    EXPECT_EQ(calls.size(), before);
}

TEST_F(SoundPlayTest, MusicStreamsTheDataPartAndLoops)
{
    EXPECT_EQ(zo_sound_updatemusic(255, 0), 1) << "no music open";
    zo_tsound *s = zo_sound_create("m", 8000, 0, 10000); // 20000 bytes of data
    for (int i = 0; i < 10000; i++)
        ((int16_t *)s->data)[i] = int16_t(i);
    zo_sound_savewav(s, "music.wav");
    zo_sound_free(s);
    doublebufferanswer = 1;
    zo_sound_initmusic("music.wav", 255, 0);
    ASSERT_NE(ptr_tglobalsound->musicbuffer, nullptr);
    // two blocks read: the second runs over the 20000-byte end and on from the start
    EXPECT_EQ(ptr_tglobalsound->musicpos, 16384 - (20000 - 16384));
    const int16_t *b = (const int16_t *)ptr_tglobalsound->musicbuffer;
    EXPECT_EQ(b[0], 8192);
    EXPECT_EQ(b[(20000 - 16384) / 2], 0);
    // position after each update, and whether it went back to the start
    const int32_t steps[][2] = {{9152, 1}, {5536, 1}, {1920, 1}, {18304, 0}, {14688, 1}};
    for (const auto &st : steps) {
        EXPECT_EQ(zo_sound_updatemusic(255, 0), st[1]);
        EXPECT_EQ(ptr_tglobalsound->musicpos, st[0]);
    }
    doublebufferanswer = 0;
    EXPECT_EQ(zo_sound_updatemusic(255, 0), 0) << "the driver did not take the block";
    zo_sound_resetmusic();
    EXPECT_EQ(ptr_tglobalsound->musicbuffer, nullptr);
    zo_sound_initmusic("missing.wav", 255, 0);
    EXPECT_EQ(ptr_tglobalsound->musicbuffer, nullptr);
}

TEST_F(SoundPlayTest, PlayableSoundsHandTheAdpcmStreamThroughUnchanged)
{
    // a sine coded as the console plays it, held as a level-0 sound of big-endian words
    const int32_t n = 4000;
    std::vector<int16_t> sine(n);
    for (int i = 0; i < n; i++)
        sine[i] = int16_t(12000 * std::sin(i * 2 * M_PI * 440 / 22050));
    std::vector<uint8_t> stream(size_t(sdk_adpcm_streamsize(n)));
    ASSERT_EQ(sdk_adpcm_encode(sine.data(), n, 22050, stream.data()), int32_t(stream.size()));
    zo_tsound *s = zo_sound_create("sine", 22050, 0, int32_t(stream.size()) / 2);
    sdk_adpcm_towords(stream.data(), int32_t(stream.size()), (int16_t *)s->data);
    zo_sound_save(s, "sine.snd");
    zo_sound_free(s);

    // the file's SAMP is the stream with each byte pair exchanged
    zotest::bytes file = userbytes("sine.snd");
    const size_t samp = file.size() - stream.size();
    bool exchanged = true;
    for (size_t k = 0; k < stream.size(); k += 2)
        exchanged = exchanged && file[samp + k] == stream[k + 1] && file[samp + k + 1] == stream[k];
    EXPECT_TRUE(exchanged);

    zo_tsound *loaded = zo_sound_load("sine.snd");
    ASSERT_NE(loaded, nullptr);
    EXPECT_GE(zo_sound_playvoice2d(loaded, 255, 256, 0, 0), 0);
    zo_sound_free(loaded);
    const SoundCall c = callsof("soundplay").back();
    ASSERT_EQ(c.samples.size(), stream.size());
    std::vector<uint8_t> rebuilt(c.samples.size());
    sdk_adpcm_fromwords((const int16_t *)c.samples.data(), int32_t(c.samples.size() / 2),
                        rebuilt.data());
    EXPECT_EQ(rebuilt, stream);
    EXPECT_EQ(rebuilt[14] | rebuilt[15], 0) << "format word";
    std::vector<int16_t> decoded(n);
    ASSERT_EQ(sdk_adpcm_decode(rebuilt.data(), int32_t(rebuilt.size()), decoded.data(), n), n);
    double sig = 0, err = 0;
    for (int i = 0; i < n; i++) {
        sig += double(sine[i]) * sine[i];
        err += double(sine[i] - decoded[i]) * (sine[i] - decoded[i]);
    }
    EXPECT_GT(10 * std::log10(sig / err), 25.0);
}
