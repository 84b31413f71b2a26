// Sound records and files: creation, the SOUN chunk with its older layouts, RIFF WAV
// and loading by extension with plug-ins.
#include <cstring>

#include "engine/files/zo_file.h"
#include "engine/media/tests/sound_fixture.h"
#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testtime.h"

using zotest::bytes;

namespace
{

// Appends exactly four characters and no terminator, so tag must point to at least four readable
// characters. The chunk builders below get their tags through it.
void putTag(bytes &b, const char *tag)
{
    b.insert(b.end(), tag, tag + 4);
}

// A chunk of tag around payload (size counts the 8-byte header).
bytes chunk(const char *tag, const bytes &payload)
{
    // With a 4-byte payload the stored size is 12: tag, size field and payload together. rchunk
    // stores 4 for the same payload, so the two builders are not interchangeable.
    bytes b;
    putTag(b, tag);
    zotest::putLE32(b, uint32_t(payload.size() + 8));
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

// A RIFF chunk: its size counts the payload only.
bytes rchunk(const char *tag, const bytes &payload)
{
    bytes b;
    putTag(b, tag);
    zotest::putLE32(b, uint32_t(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

// Builds a chunk holding one 32-bit integer, the form the SOUN header fields take here.
// value("SIZE", 4) gives 12 bytes: the tag, the size 12, then the 4. A negative v goes out as its
// two's complement bits, which lets a test store a size of -4.
bytes value(const char *tag, int32_t v)
{
    bytes p;
    zotest::putLE32(p, uint32_t(v));
    return chunk(tag, p);
}

// Joins the parts in the order given, with no padding or separator between them. The order of
// chunks in a test file is therefore exactly the order of the arguments.
bytes cat(std::initializer_list<bytes> parts)
{
    bytes b;
    for (const bytes &p : parts)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

// A RIFF WAV of raw chunks after "WAVE".
bytes riff(const bytes &body, const char *form = "WAVE")
{
    bytes b;
    putTag(b, "RIFF");
    // The RIFF size covers the form tag and the body but not the first 8 bytes, hence the added 4.
    // The form is a parameter so that a test can build a RIFF file that is not a WAVE.
    zotest::putLE32(b, uint32_t(body.size() + 4));
    putTag(b, form);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// Builds the "fmt " chunk field by field in file order: 16 payload bytes for the plain form, 40
// for the extensible one. Nothing is checked, so tests can also describe formats the loader must
// refuse, such as 24 bits or six channels.
bytes fmt(int32_t tag, int32_t channels, int32_t rate, int32_t bits, bool extensible = false,
          int32_t subformat = 1)
{
    bytes p;
    zotest::putLE16(p, uint32_t(tag));
    zotest::putLE16(p, uint32_t(channels));
    zotest::putLE32(p, uint32_t(rate));
    // Bytes per second, then bytes per frame. For 44100 Hz, two channels and 16 bits these are
    // 176400 and 4.
    zotest::putLE32(p, uint32_t(rate * channels * bits / 8));
    zotest::putLE16(p, uint32_t(channels * bits / 8));
    zotest::putLE16(p, uint32_t(bits));
    if (extensible) {
        // The extension is 22 bytes: 2 for the valid bits, 4 for the channel mask and 16 for the
        // subformat identifier.
        zotest::putLE16(p, 22);
        zotest::putLE16(p, uint32_t(bits));
        zotest::putLE32(p, 3);
        // The first two bytes of the 16-byte identifier carry the real format code. The loop below
        // fills the other 14 with zeros to complete the chunk.
        zotest::putLE16(p, uint32_t(subformat));
        for (int i = 0; i < 14; i++)
            p.push_back(0);
    }
    return rchunk("fmt ", p);
}

} // namespace

// Checks the limits applied at creation, then who owns what after a copy. TearDown in the fixture
// compares the count of used memory blocks, so the sounds made here must be freed before the test
// ends.
TEST_F(SoundTest, CreateClampsItsArgumentsAndCopyIsIndependent)
{
    struct Case {
        int32_t freq, stereo, frames;
        int32_t wantfreq, wantstereo, wantsize;
    };
    // Sizes are frames times channels times 2 bytes. In the third row a frequency of 0 becomes 1
    // and a stereo flag of 5 becomes 1, so 3 frames take 3 * 2 * 2 = 12 bytes. In the last row a
    // negative flag becomes mono and negative frames become none.
    const Case cases[] = {
        {22050, 0, 10, 22050, 0, 20},
        {44100, 1, 10, 44100, 1, 40},
        {0, 5, 3, 1, 1, 12},
        {-7, -1, -4, 1, 0, 0},
    };
    for (const Case &c : cases) {
        zo_tsound *s = zo_sound_create("x", c.freq, c.stereo, c.frames);
        EXPECT_EQ(zo_sound_getfreq(s), c.wantfreq);
        EXPECT_EQ(zo_sound_getstereo(s), c.wantstereo);
        EXPECT_EQ(zo_sound_getsize(s), c.wantsize);
        // An unpacked sound reports its packed size as equal to its plain size.
        EXPECT_EQ(s->crunchsize, c.wantsize);
        // The buffer must be null exactly when the size is 0, so both directions are checked at
        // once.
        EXPECT_EQ(zo_sound_getbuffer(s) == nullptr, c.wantsize == 0);
        zo_sound_free(s);
    }
    zo_tsound *a = makesound({1, 2, 3});
    static int released = 0;
    // The callback counts how often the owner is released. It captures nothing, so it can be
    // passed as a plain function pointer, and the counter reaches it through the owner argument.
    zo_sound_setparentclass(a, &released, [](void *owner) { (*(int *)owner)++; });
    zo_tsound *b = zo_sound_copy(a);
    // A copy does not inherit the owner. If it did, freeing b would run the release callback while
    // a is still in use, and the count of 0 checked below would fail.
    EXPECT_EQ(zo_sound_getparentclass(b), nullptr);
    ((int16_t *)b->data)[0] = 99;
    EXPECT_EQ(valuesof(a), (std::vector<int16_t>{1, 2, 3}));
    zo_sound_free(b);
    EXPECT_EQ(released, 0);
    zo_sound_free(a);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(zo_sound_getsize(nullptr), 0);
    EXPECT_EQ(zo_sound_copy(nullptr), nullptr);
}

// Saves and reloads three kinds of sound: one without samples, one with plain samples and one that
// is packed. The packed part compares stored bytes as well as decoded values, because a loader
// that unpacked and packed again could pass a check of values alone.
TEST_F(SoundTest, SounRoundTripKeepsSamplesLittleEndianAndPackedSoundsPacked)
{
    // an empty sound
    zo_tsound *empty = zo_sound_create("none", 8000, 0, 0);
    zo_sound_save(empty, "empty.snd");
    zo_sound_free(empty);
    zo_tsound *e = zo_sound_load("empty.snd");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(zo_sound_getsize(e), 0);
    EXPECT_STREQ(e->name, "none");
    zo_sound_free(e);

    // plain samples go out little-endian
    zo_tsound *s = makesound({0x1234, -2, 300, 7}, 1, 32000, "pair");
    zo_sound_save(s, "plain.snd");
    bytes file = userbytes("plain.snd");
    // Worked by hand: 0x1234 is stored as 34 12, -2 is 0xFFFE and becomes FE FF, 300 is 0x012C and
    // becomes 2C 01.
    const uint8_t le[] = {0x34, 0x12, 0xFE, 0xFF, 0x2C, 0x01, 0x07, 0x00};
    // Guards the next line, where a file shorter than 8 bytes would make the subtraction wrap and
    // the comparison read outside the buffer.
    ASSERT_GE(file.size(), sizeof le);
    // Compares the tail of the file, which relies on the sample data being the last thing written.
    EXPECT_EQ(std::memcmp(file.data() + file.size() - sizeof le, le, sizeof le), 0);
    zo_tsound *back = zo_sound_load("plain.snd");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(valuesof(back), valuesof(s));
    EXPECT_EQ(zo_sound_getfreq(back), 32000);
    EXPECT_EQ(zo_sound_getstereo(back), 1);
    EXPECT_STREQ(back->name, "pair");
    zo_sound_free(back);

    // packed: the same packed bytes come back, still packed
    std::vector<int16_t> ramp;
    // A sawtooth between -2000 and 1999: it climbs by 37 a step and wraps first at i = 109, where
    // 4033 % 4000 - 2000 gives -1967.
    for (int i = 0; i < 500; i++)
        ramp.push_back(int16_t(i * 37 % 4000 - 2000));
    zo_tsound *p = makesound(ramp);
    zo_sound_crunch(p, 2);
    // The packed bytes must be copied while p is still packed. valuesof sets the level of its
    // sound to 0, so calling it on p first would leave nothing packed to compare.
    const bytes packed(p->data, p->data + p->crunchsize);
    zo_sound_save(p, "packed.snd");
    zo_tsound *q = zo_sound_load("packed.snd");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(zo_sound_getcrunch(q), 2);
    EXPECT_EQ(zo_sound_getcrunchsize(q), p->crunchsize);
    // The size stays the unpacked one, 500 samples of 2 bytes, whatever the level.
    EXPECT_EQ(zo_sound_getsize(q), 1000);
    // This has to come before the valuesof line below, which unpacks both sounds in place.
    EXPECT_EQ(bytes(q->data, q->data + q->crunchsize), packed);
    EXPECT_EQ(valuesof(q), valuesof(p));
    zo_sound_free(q);
    zo_sound_free(p);
    zo_sound_free(s);
}

// With no name stored, the loader falls back on the file name without its folder and extension, so
// "sfx/door_open.snd" gives "door_open".
TEST_F(SoundTest, EmptyStoredNameTakesTheFileName)
{
    zo_tsound *s = makesound({5, 6}, 0, 11025, "");
    zo_file_createdirectory("sfx");
    zo_sound_save(s, "sfx/door_open.snd");
    zo_sound_free(s);
    zo_tsound *d = zo_sound_load("sfx/door_open.snd");
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->name, "door_open");
    zo_sound_free(d);
}

// Builds old files by hand, one for each layout, as the saver is not used to make them. The
// version decides how NAME is read and what the sample data means.
TEST_F(SoundTest, OlderSounLayoutsLoad)
{
    // version 6225: NAME is a length and the bytes; no CSZE means CSZE = SIZE
    bytes name;
    zotest::putLE32(name, 4);
    zotest::putText(name, "boom");
    bytes samp;
    zotest::putLE16(samp, 100);
    // The cast keeps the bit pattern and the 16-bit write keeps its low half, so -100 is stored as
    // 0xFF9C.
    zotest::putLE16(samp, uint32_t(-100));
    driver.platform().addDiscFile(
        "v6225.snd",
        chunk("SOUN", cat({value("VERS", 6225), value("PACK", 0), chunk("NAME", name),
                           value("FREQ", 8000), value("SIZE", 4), chunk("SAMP", samp)})));
    zo_tsound *a = zo_sound_load("v6225.snd");
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->name, "boom");
    EXPECT_EQ(valuesof(a), (std::vector<int16_t>{100, -100}));
    zo_sound_free(a);

    // no VERS reads as version 0: a fixed name field and plain samples
    bytes fixed(512, 0);
    std::memcpy(fixed.data(), "old", 3);
    driver.platform().addDiscFile("v0.snd",
                                  chunk("SOUN", cat({value("FREQ", 8000), chunk("NAME", fixed),
                                                     value("SIZE", 4), chunk("SAMP", samp)})));
    zo_tsound *b = zo_sound_load("v0.snd");
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->name, "old");
    EXPECT_EQ(valuesof(b), (std::vector<int16_t>{100, -100}));
    zo_sound_free(b);

    // below 4436, level 1 is a bare codec stream decoded at load
    const std::vector<int16_t> pcm = {0, 500, 1000, 400, -300, -900};
    zo_tsound *src = makesound(pcm);
    bytes stream(pcm.size());
    // Used in both directions: it goes in as the 12 bytes of plain samples and comes back as the
    // length of the stream. The codec writes one byte per sample, so stream holds 6 bytes.
    int32_t length = src->size;
    zo_sound_crunch1((const int16_t *)src->data, stream.data(), 0, &length);
    ASSERT_EQ(length, 6);
    driver.platform().addDiscFile(
        "v4000.snd", chunk("SOUN", cat({value("VERS", 4000), value("PACK", 1), value("FREQ", 8000),
                                        value("SIZE", 12), chunk("SAMP", stream)})));
    zo_tsound *c = zo_sound_load("v4000.snd");
    ASSERT_NE(c, nullptr);
    // Level 0 and a packed size equal to the plain 12 bytes show that the stream was decoded
    // during the load and not kept.
    EXPECT_EQ(zo_sound_getcrunch(c), 0);
    EXPECT_EQ(c->crunchsize, 12);
    // The expected values come from packing and unpacking a copy, not from pcm: one byte per
    // 16-bit sample cannot hold every value exactly. src itself stays plain.
    zo_tsound *ref = zo_sound_copy(src);
    zo_sound_crunch(ref, 1);
    EXPECT_EQ(valuesof(c), valuesof(ref));
    zo_sound_free(ref);
    zo_sound_free(c);
    zo_sound_free(src);

    // below 4436 a level above 2 has no defined payload
    driver.platform().addDiscFile("v4000l3.snd",
                                  chunk("SOUN", cat({value("VERS", 4000), value("PACK", 3),
                                                     value("SIZE", 12), chunk("SAMP", stream)})));
    EXPECT_EQ(zo_sound_load("v4000l3.snd"), nullptr);
}

// Files with impossible headers must give null, while a well-sized file with a bad stream must
// still give a sound.
TEST_F(SoundTest, DamagedSounChunksAreBoundedOrRefused)
{
    // Capturing has to start before the loads, or the messages checked later would not be
    // recorded.
    zotest::captureConsole();
    struct Case {
        const char *name;
        bytes file;
    };
    const Case cases[] = {
        // a size no memory can hold and no SAMP carries is refused, not allocated
        {"huge.snd", chunk("SOUN", cat({value("VERS", 6400), value("SIZE", 0x7FFFFFF0)}))},
        {"negative.snd", chunk("SOUN", cat({value("VERS", 6400), value("SIZE", -4)}))},
        {"level9.snd", chunk("SOUN", cat({value("VERS", 6400), value("PACK", 9)}))},
        {"nosoun.snd", chunk("XXXX", value("SIZE", 4))},
    };
    for (const Case &c : cases) {
        driver.platform().addDiscFile(c.name, c.file);
        EXPECT_EQ(zo_sound_load(c.name), nullptr) << c.name;
    }
    EXPECT_TRUE(zotest::consoleSaw("zo_sound_load() error: [huge.snd] damaged samples!"))
        << zotest::consoleText();

    // a packed stream that does not unpack gives silence and a message, not a crash
    bytes junk = zotest::pattern(40, 3);
    driver.platform().addDiscFile(
        "junk.snd", chunk("SOUN", cat({value("VERS", 6400), value("PACK", 4), value("SIZE", 400),
                                       value("CSZE", 40), chunk("SAMP", junk)})));
    zo_tsound *j = zo_sound_load("junk.snd");
    ASSERT_NE(j, nullptr);
    // 400 plain bytes are 200 samples. valuesof asks for level 0, so this call puts the bad stream
    // through the unpacker and shows that the size survives.
    EXPECT_EQ(valuesof(j).size(), 200u);
    zo_sound_free(j);
}

// Every byte a SOUN chunk promises comes from its SAMP chunk: a header that sizes more is
// refused before anything is allocated from it, however large it claims to be.
TEST_F(SoundTest, SizesBeyondTheSampChunkAreRefusedQuickly)
{
    zotest::captureConsole();
    const bytes samp = zotest::pattern(16, 9);
    struct Case {
        const char *name;
        bytes file;
    };
    // Each row breaks one promise. In csze.snd the plain size of 64 is modest, so only the packed
    // size is out of bounds. short.snd announces 18 bytes over 16 stored, a single sample too
    // many. In samples.snd the packed size matches the chunk, but 16 bytes cannot yield a million
    // samples.
    const Case cases[] = {
        // a packed size of 1,163,019,829 over 16 stored bytes
        {"csze.snd", chunk("SOUN", cat({value("VERS", 6400), value("PACK", 4), value("SIZE", 64),
                                        value("CSZE", 1163019829), chunk("SAMP", samp)}))},
        // plain samples: 1,163,019,828 bytes announced, 16 stored, none at all
        {"plain.snd",
         chunk("SOUN", cat({value("VERS", 6400), value("SIZE", 1163019828), chunk("SAMP", samp)}))},
        {"nosamp.snd", chunk("SOUN", cat({value("VERS", 6400), value("SIZE", 8)}))},
        {"short.snd",
         chunk("SOUN", cat({value("VERS", 6400), value("SIZE", 18), chunk("SAMP", samp)}))},
        // a level 4 stream of a million samples from 16 bytes packed with method 5
        {"samples.snd",
         chunk("SOUN", cat({value("VERS", 6400), value("PACK", 4), value("SIZE", 2000000),
                            value("CSZE", 16), chunk("SAMP", samp)}))},
        // a bare level 1 stream (before 4436) longer than its chunk
        {"bare.snd", chunk("SOUN", cat({value("VERS", 4000), value("PACK", 1),
                                        value("SIZE", 1000000), chunk("SAMP", samp)}))},
    };
    for (const Case &c : cases) {
        driver.platform().addDiscFile(c.name, c.file);
        // Emptied for each file so that the console text shown on a failure belongs to this file
        // alone.
        zotest::consoleLines().clear();
        zo_tsound *s = nullptr;
        // Only the load is timed. The 100 ms limit below is there to catch a loader that reserves
        // or fills memory from the announced size before comparing it with the chunk.
        const double ms = zotest::millisecondsOf([&] { s = zo_sound_load(c.name); });
        EXPECT_EQ(s, nullptr) << c.name;
        zo_sound_free(s);
        EXPECT_TRUE(zotest::consoleSaw(std::string("zo_sound_load() error: [") + c.name +
                                       "] damaged samples!"))
            << c.name << "\n"
            << zotest::consoleText();
        EXPECT_LT(ms, 100.0) << c.name;
    }

    // at the bounds the same files load: every stored byte, a stream its method can make
    const Case whole[] = {
        {"exact.snd",
         chunk("SOUN", cat({value("VERS", 6400), value("SIZE", 16), chunk("SAMP", samp)}))},
        {"dense.snd",
         chunk("SOUN", cat({value("VERS", 6400), value("PACK", 4), value("SIZE", 16 * 256 * 4),
                            value("CSZE", 16), chunk("SAMP", samp)}))},
    };
    for (const Case &c : whole) {
        driver.platform().addDiscFile(c.name, c.file);
        zo_tsound *s = zo_sound_load(c.name);
        EXPECT_NE(s, nullptr) << c.name;
        zo_sound_free(s);
    }
}

TEST_F(SoundTest, WavReadsEightAndSixteenBitPcm)
{
    bytes eight = {0x80, 0x00, 0xFF};
    driver.platform().addDiscFile("u8.wav", riff(cat({fmt(1, 1, 8000, 8), rchunk("data", eight)})));
    zo_tsound *s = zo_sound_loadwav("u8.wav");
    ASSERT_NE(s, nullptr);
    // 8-bit WAV samples are unsigned around 0x80, so each becomes (byte - 128) * 256: 0x80 gives
    // 0, 0x00 gives -32768 and 0xFF gives 127 * 256 = 32512.
    EXPECT_EQ(valuesof(s), (std::vector<int16_t>{0, -32768, 32512}));
    EXPECT_EQ(zo_sound_getfreq(s), 8000);
    EXPECT_STREQ(s->name, "u8");
    zo_sound_free(s);

    bytes sixteen;
    for (int v : {1000, -1000, 32767, -32768})
        zotest::putLE16(sixteen, uint32_t(v));
    driver.platform().addDiscFile("s16.wav",
                                  riff(cat({fmt(1, 2, 44100, 16), rchunk("data", sixteen)})));
    // The file was added as "s16.wav" and is asked for in capitals, so neither the choice of
    // loader nor the file lookup may depend on letter case.
    zo_tsound *t = zo_sound_loadall("s16.WAV");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(zo_sound_getstereo(t), 1);
    // Counts frames, not values: four values in two channels are 2.
    EXPECT_EQ(zo_sound_getnbsample(t), 2);
    EXPECT_EQ(valuesof(t), (std::vector<int16_t>{1000, -1000, 32767, -32768}));
    zo_sound_free(t);
}

TEST_F(SoundTest, WavWalkFollowsRiffAndRefusesWhatItCannotPlay)
{
    bytes data = {1, 0, 2, 0};
    bytes odd = rchunk("LIST", bytes{'a', 'b', 'c'});
    // The chunk size stays 3 while the chunk takes 12 bytes with its header and pad. A walker that
    // skips only 11 would look for the next tag one byte too early.
    odd.push_back(0); // the pad byte after an odd size
    struct Case {
        const char *name;
        bytes file;
        bool loads;
    };
    // zerochunk.wav needs the walk to advance by the 8-byte header even when a chunk is empty. The
    // two extensible rows differ only in their subformat: 1 is PCM and loads, 3 is float and is
    // refused, so the outer tag 0xFFFE alone must not decide.
    const Case cases[] = {
        {"padded.wav", riff(cat({odd, fmt(1, 1, 8000, 16), rchunk("data", data)})), true},
        {"zerochunk.wav",
         riff(cat({fmt(1, 1, 8000, 16), rchunk("junk", {}), rchunk("data", data)})), true},
        {"extensible.wav", riff(cat({fmt(0xFFFE, 1, 8000, 16, true, 1), rchunk("data", data)})),
         true},
        {"extfloat.wav", riff(cat({fmt(0xFFFE, 1, 8000, 16, true, 3), rchunk("data", data)})),
         false},
        {"float.wav", riff(cat({fmt(3, 1, 8000, 16), rchunk("data", data)})), false},
        {"bits24.wav", riff(cat({fmt(1, 1, 8000, 24), rchunk("data", data)})), false},
        {"six.wav", riff(cat({fmt(1, 6, 8000, 16), rchunk("data", data)})), false},
        {"notwave.wav", riff(cat({fmt(1, 1, 8000, 16), rchunk("data", data)}), "AVI "), false},
        {"nodata.wav", riff(fmt(1, 1, 8000, 16)), false},
        {"truncated.wav", bytes{'R', 'I', 'F', 'F', 0xFF, 0xFF}, false},
    };
    for (const Case &c : cases) {
        driver.platform().addDiscFile(c.name, c.file);
        zo_tsound *s = zo_sound_loadwav(c.name);
        EXPECT_EQ(s != nullptr, c.loads) << c.name;
        if (s) {
            EXPECT_EQ(valuesof(s), (std::vector<int16_t>{1, 2})) << c.name;
        }
        // For the refused rows s is null here, so the test relies on zo_sound_free accepting null.
        zo_sound_free(s);
    }
    // a data chunk whose size runs past the file holds what the file holds
    bytes cut = riff(cat({fmt(1, 1, 8000, 16), rchunk("data", data)}));
    // Appends four zero bytes after the samples, so the file is 52 bytes long and 8 of them follow
    // the data header.
    zotest::putLE32(cut, 0);
    // Offset 40 is the low byte of the data size: 12 bytes of RIFF header, 24 of the "fmt " chunk
    // and 4 of the "data" tag come before it.
    cut[40] = 0xFF; // the data chunk claims 255 bytes; the file holds 8

    driver.platform().addDiscFile("cut.wav", cut);
    zo_twavinfo *info = zo_sound_loadwavinfo("cut.wav");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->dataoffset, 44);
    // The size is cut to what remains after the data offset, 52 - 44 = 8, instead of the claimed
    // 255.
    EXPECT_EQ(info->datasize, int32_t(cut.size()) - 44);
    EXPECT_EQ(info->formtype, 0x45564157); // "WAVE"
    zo_sound_freewavinfo(info);
}

// A file that is there but does not load is refused with one line naming the loader and
// the file, whichever way it is asked for; a missing file is not reported.
TEST_F(SoundTest, EveryRefusedFileIsNamedOnce)
{
    zotest::captureConsole();
    const bytes data = {1, 0, 2, 0};
    struct Case {
        const char *name;
        bytes file;
        const char *line; // null: nothing printed
    };
    const Case cases[] = {
        {"empty.snd", {}, "zo_sound_load() error: [empty.snd] empty file!"},
        {"nosoun.snd", chunk("XXXX", value("SIZE", 4)),
         "zo_sound_load() error: [nosoun.snd] no SOUN chunk!"},
        {"huge.snd", chunk("SOUN", cat({value("VERS", 6400), value("SIZE", 0x7FFFFFF0)})),
         "zo_sound_load() error: [huge.snd] damaged samples!"},
        {"level9.snd", chunk("SOUN", cat({value("VERS", 6400), value("PACK", 9)})),
         "zo_sound_load() error: [level9.snd] bad header!"},
        {"empty.wav", {}, "zo_sound_loadwav() error: [empty.wav] empty file!"},
        {"notwave.wav", riff(cat({fmt(1, 1, 8000, 16), rchunk("data", data)}), "AVI "),
         "zo_sound_loadwav() error: [notwave.wav] not a WAVE file!"},
        {"float.wav", riff(cat({fmt(3, 1, 8000, 16), rchunk("data", data)})),
         "zo_sound_loadwav() error: [float.wav] not 8- or 16-bit PCM in one or two channels!"},
        {"missing.snd", {}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The row without a message is not added to the disc, which is what makes its file
        // missing. empty.snd has no bytes either but is added, so it must be reported.
        if (c.line)
            driver.platform().addDiscFile(c.name, c.file);
        zotest::consoleLines().clear();
        EXPECT_EQ(zo_sound_loadall(c.name), nullptr);
        // Exactly one line may name the file. Two would mean that the loader and one of its
        // callers both reported the same failure.
        EXPECT_EQ(zotest::consoleLinesNaming(c.name), c.line ? 1u : 0u) << zotest::consoleText();
        if (c.line) {
            EXPECT_TRUE(zotest::consoleSaw(c.line)) << zotest::consoleText();
        }
    }
    // inside a caller's file the chunk has no file name: the sound's own name stands
    zotest::consoleLines().clear();
    // NAME comes before the bad PACK level, so the name is already there when the header is
    // refused. At version 4000 the field is plain text with a terminator, without the length that
    // version 6225 puts in front.
    driver.platform().addDiscFile(
        "named.snd", chunk("SOUN", cat({value("VERS", 4000), chunk("NAME", {'c', 'l', 'a', 'p', 0}),
                                        value("PACK", 9)})));
    int32_t h = -1;
    zo_file_open("named.snd", &h, 1);
    ASSERT_GE(h, 0);
    // The caller opened the handle and still closes it after the failed load.
    EXPECT_EQ(zo_sound_loadchunck(h, zo_file_getsize("named.snd"), 0), nullptr);
    zo_file_close(h);
    EXPECT_TRUE(zotest::consoleSaw("zo_sound_loadchunck() error: [clap] bad header!"))
        << zotest::consoleText();
}

TEST_F(SoundTest, WavWriterProducesTheDefinedLayout)
{
    zo_tsound *s = makesound({1, -1, 300}, 0, 22050);
    zo_sound_savewav(s, "three.wav");
    bytes f = userbytes("three.wav");
    // 44 bytes of headers and three 2-byte samples make 50. The RIFF size leaves out the first 8,
    // giving 42, and the third sample lies at 44 + 2 * 2 = 48.
    ASSERT_EQ(f.size(), 50u);
    EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "RIFF");
    EXPECT_EQ(zotest::getLE32(f, 4), 42u);
    EXPECT_EQ(zotest::getLE32(f, 28), 44100u); // byte rate
    EXPECT_EQ(zotest::getLE16(f, 32), 2u);     // block align
    EXPECT_EQ(zotest::getLE32(f, 40), 6u);
    EXPECT_EQ(zotest::getLE16(f, 48), 300u);
    // and it reads back, also packed sounds (unpacked first)
    zo_sound_crunch(s, 1);
    zo_sound_savewav(s, "three.wav");
    // Saving a packed sound unpacks it in place, so the caller's sound is changed and stays at
    // level 0 afterwards.
    EXPECT_EQ(zo_sound_getcrunch(s), 0);
    zo_tsound *t = zo_sound_loadwav("three.wav");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(valuesof(t), valuesof(s));
    // The bounds go in as the range to search, from just after the 12-byte RIFF header to the end
    // of the file, and come back as the range of the chunk found. start then points at the chunk's
    // header, 12 + 24 = 36, not at its samples.
    int32_t start = 12, end = 50;
    // The tag is given in capitals although WAV files spell it "data", so the search must ignore
    // case. A result of 0 means found.
    EXPECT_EQ(zo_sound_findchunkriffwav("three.wav", "DATA", &start, &end), 0);
    EXPECT_EQ(start, 36);
    EXPECT_EQ(end, 50);
    zo_sound_free(t);
    zo_sound_free(s);
}

namespace
{
// Holds the last sound the plug-in made, so that the test can check that this very object is
// returned.
zo_tsound *madebyplugin = nullptr;
// Answers two kinds of call. With a buffer in parameter 1 it is being asked for its extension and
// writes "ZZZ" there; without one it makes a sound named after the file name in parameter 0.
int32_t pluginload()
{
    char *buffer = (char *)zo_plugin_callbackgetvoidparameter(1);
    if (buffer) {
        std::strcpy(buffer, "ZZZ");
        return 0;
    }
    const char *name = (const char *)zo_plugin_callbackgetvoidparameter(0);
    madebyplugin = SoundTest::makesound({42}, 0, 1000, name);
    return 0;
}
// The form that is registered as a loader, returning the sound as a pointer. On an extension query
// it returns null, since madebyplugin could still point to a sound from an earlier load.
void *pluginloadvoid()
{
    pluginload();
    return zo_plugin_callbackgetvoidparameter(1) ? nullptr : madebyplugin;
}
} // namespace

// First a SOUN chunk under a foreign extension, then a file that only the plug-in can turn into a
// sound.
TEST_F(SoundTest, LoadAllTriesPluginsThenTheChunkWhateverTheExtension)
{
    zo_tsound *s = makesound({9, 8}, 0, 8000, "ogg");
    zo_sound_saveall(s, "music.ogg"); // no save plug-in: written as a SOUN chunk
    zo_sound_free(s);
    zo_tsound *o = zo_sound_loadall("music.ogg");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(valuesof(o), (std::vector<int16_t>{9, 8}));
    zo_sound_free(o);

    zo_sound_insertloadextension((zo_tfunction)&pluginloadvoid);
    driver.platform().addDiscFile("thing.zzz", std::string("whatever"));
    zo_tsound *z = zo_sound_loadall("thing.zzz");
    ASSERT_NE(z, nullptr);
    // The plug-in's own object is handed on, not a copy, so the single free below releases it.
    EXPECT_EQ(z, madebyplugin);
    EXPECT_STREQ(z->name, "thing.zzz");
    zo_sound_free(z);
    // Takes the plug-in out again before the last check. The file content is no SOUN chunk, so
    // without the plug-in the load must give null.
    zo_sound_deleteloadextension((zo_tfunction)&pluginloadvoid);
    EXPECT_EQ(zo_sound_loadall("thing.zzz"), nullptr);
}
