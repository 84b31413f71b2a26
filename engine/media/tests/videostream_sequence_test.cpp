// Picture sequences and the WAV track: frame counting with leading zeros, the base name,
// frames found beside the file opened, written names, and the WAV data read in blocks
// that go round the track.
#include <cstring>

#include "engine/media/tests/video_fixture.h"
#include "engine/picture/zo_bitmapfile.h"

namespace
{

using VideoSequence = VideoTest;

// Saves a 4 x 2 Targa of one 16-bit colour.
void savetga(const std::string &name, uint16_t colour)
{
    // A failed ASSERT leaves only this helper, not the test that called it.
    zo_tbitmap *p = VideoTest::picture(4, 2, [colour](int, int) { return colour; });
    ASSERT_EQ(zo_bitmap_savetga(p, name.c_str()), 0) << name;
    zo_bitmap_free(p);
}
// Colour of frame n: exact in 5-6-5 and through 32-bit files.
uint16_t colour(int32_t n)
{
    // The low five bits of n go to red, the rest to green: frame 40 is red 8, green 1, blue 3, or
    // 0x4023. The fixed blue keeps frame 0 apart from the black of a failed read.
    return (uint16_t)(((n % 32) << 11) | ((n / 32) << 5) | 3);
}
uint16_t shown(zo_tvideostream *s)
{
    // In a picture 4 pixels wide, index 5 is column 1 of row 1, so the second row has to be right
    // as well.
    return ((uint16_t *)s->bitmap->picture)[5];
}

// Whichever numbered file is opened, the stream is the whole sequence and starts at frame 0;
// opening intro0005 does not start at 5.
TEST_F(VideoSequence, NumberedFilesInAFolderFormOneStream)
{
    zo_file_createdirectory("seq/intro");
    for (int32_t n = 0; n < 100; n++) {
        char name[64];
        std::snprintf(name, sizeof name, "seq/intro/intro%04d.tga", n);
        savetga(name, colour(n));
    }
    for (const char *opened : {"seq/intro/intro0000.tga", "seq/intro/intro0005.tga"}) {
        SCOPED_TRACE(opened);
        zo_tvideostream *s = zo_videostream_new();
        ASSERT_EQ(zo_videostream_open(s, opened, 1), 1);
        EXPECT_EQ(s->nbframe, 100);
        EXPECT_EQ(s->sizex, 4);
        EXPECT_EQ(s->sizey, 2);
        for (int32_t n = 0; n <= 7; n++)
            EXPECT_EQ(zo_videostream_read(s), n);
        EXPECT_EQ(shown(s), colour(7)) << "frame 7 from intro0007";
        // A read moves to currentframe + 1, so setting the field to 98 makes the next read the
        // last frame.
        s->currentframe = 98;
        EXPECT_EQ(zo_videostream_read(s), 99);
        EXPECT_EQ(zo_videostream_read(s), 0) << "after the last frame the sequence loops";
        EXPECT_EQ(shown(s), colour(0));
        zo_videostream_close(s);
        zo_videostream_free(s);
    }
}

// The count starts at frame 0 and needs it to exist. It takes a frame once even if two spellings
// of its number are there, and a failed open leaves the record usable for the next one.
TEST_F(VideoSequence, FrameNumbersAndFallbacks)
{
    savetga("seq/anim1.tga", 1);
    savetga("seq/anim2.tga", 2);
    zo_tvideostream *s = zo_videostream_new();
    EXPECT_EQ(zo_videostream_open(s, "seq/anim1.tga", 1), 0) << "no frame 0";
    EXPECT_EQ(s->filemode, -1);

    for (int32_t n = 0; n < 5; n++)
        savetga("seq/walk" + std::to_string(n) + ".tga", colour(n));
    // Both names stand for frame 5, so the count is 6 and not 7; the two colours show which file
    // was loaded.
    savetga("seq/walk5.tga", colour(40));
    savetga("seq/walk05.tga", colour(50));
    ASSERT_EQ(zo_videostream_open(s, "seq/walk3.tga", 1), 1);
    EXPECT_EQ(s->nbframe, 6);
    s->currentframe = 4;
    EXPECT_EQ(zo_videostream_read(s), 5);
    EXPECT_EQ(shown(s), colour(40)) << "the shorter name is tried first";

    // a frame that no longer loads falls back to frame 0, then to black
    zo_file_kill("seq/walk1.tga");
    // The next frame is 1, whose file has just been deleted, so the answer is the 0 of the
    // fallback and not the number asked for.
    s->currentframe = 0;
    EXPECT_EQ(zo_videostream_read(s), 0);
    EXPECT_EQ(shown(s), colour(0));
    zo_file_kill("seq/walk0.tga");
    // With frame 0 gone too, nothing can be loaded: the answer is -1 and the picture is cleared,
    // so no old frame stays visible.
    EXPECT_EQ(zo_videostream_read(s), -1);
    EXPECT_EQ(shown(s), 0);
    // The new colour proves that the frame is loaded from disk again, not kept from the first
    // read.
    savetga("seq/walk0.tga", colour(9));
    EXPECT_EQ(zo_videostream_read(s), 0) << "reading goes on from there";
    EXPECT_EQ(shown(s), colour(9));
    zo_videostream_close(s);
    zo_videostream_free(s);
}

// A written frame is named by adding its number to the whole base name. A digit already there is
// kept as part of the name, so take2 gives take20 and not take3.
TEST_F(VideoSequence, WrittenNamesCarryNoLeadingZeros)
{
    struct Case {
        const char *opened;
        const char *first, *second;
    } cases[] = {
        {"out/title.tga", "out/title0.tga", "out/title1.tga"},
        {"out/take2.tga", "out/take20.tga", "out/take21.tga"},
    };
    for (const Case &c : cases) {
        zo_tvideostream *s = zo_videostream_new();
        zo_videostream_setsizex(s, 8);
        zo_videostream_setsizey(s, 4);
        zo_videostream_setframepersecond(s, 10);
        ASSERT_EQ(zo_videostream_open(s, c.opened, 0), 1);
        zo_tbitmap *p = picture(8, 4, [](int x, int) { return x * 2048; });
        zo_videostream_setbitmap(s, p);
        zo_bitmap_free(p);
        // A write answers the number of the frame written, counted from 0.
        EXPECT_EQ(zo_videostream_write(s), 0);
        EXPECT_EQ(zo_videostream_write(s), 1);
        EXPECT_EQ(s->nbframe, 0) << "writing does not count frames";
        zo_videostream_close(s);
        zo_videostream_free(s);
        EXPECT_GT(zo_file_getsize(c.first), 0) << c.first;
        EXPECT_GT(zo_file_getsize(c.second), 0) << c.second;
    }
}

// Data bytes 0, 1, 2 ... modulo 251.
zotest::bytes pattern(size_t n)
{
    // The period of 251 does not divide the block size: byte 4000 is 235, not 0, so a block read
    // from the wrong place differs from the expected one.
    zotest::bytes b(n);
    for (size_t i = 0; i < n; i++)
        b[i] = (uint8_t)(i % 251);
    return b;
}
zotest::bytes blockbytes(zo_tvideostream *s)
{
    return zotest::bytes(s->sound->data, s->sound->data + s->sound->size);
}
zotest::bytes slice(const zotest::bytes &data, std::vector<std::pair<size_t, size_t>> ranges)
{
    // Ranges are half open, from included and to left out, and are joined in the order given.
    zotest::bytes b;
    for (auto [from, to] : ranges)
        b.insert(b.end(), data.begin() + from, data.begin() + to);
    return b;
}

// A WAV opened by itself has no pictures, so every read answers 0 and only refills the sound
// block.
TEST_F(VideoSequence, WavTrackIsReadInBlocksThatGoRound)
{
    const zotest::bytes data = pattern(10000);
    writeuser("w/track.wav", wav(8000, 1, data));
    zo_tvideostream *s = zo_videostream_new();
    // The block size has to be set before the open, which creates the block; it is set again
    // before each further open.
    zo_videostream_setmaxsizeperframe(s, 4000);
    ASSERT_EQ(zo_videostream_open(s, "w/track.wav", 1), 1);
    EXPECT_EQ(s->soundtype, ZO_VIDEOSTREAM_SOUNDWAV);
    EXPECT_EQ(s->bitmap, nullptr);
    ASSERT_NE(s->sound, nullptr);
    EXPECT_EQ(s->sound->size, 4000);
    // The third block takes the last 2000 bytes and then 2000 from the start, so the fourth goes
    // on at 2000 and not at 0.
    const std::vector<std::vector<std::pair<size_t, size_t>>> expected = {
        {{0, 4000}}, {{4000, 8000}}, {{8000, 10000}, {0, 2000}}, {{2000, 6000}}};
    for (const auto &ranges : expected) {
        EXPECT_EQ(zo_videostream_read(s), 0);
        EXPECT_EQ(blockbytes(s), slice(data, ranges));
    }
    EXPECT_EQ(zo_videostream_write(s), 0) << "a stream opened for reading";
    zo_videostream_close(s);

    // a track shorter than a block repeats within it; an empty one is silence
    writeuser("w/short.wav", wav(8000, 1, pattern(1500)));
    writeuser("w/empty.wav", wav(8000, 1, {}));
    zo_videostream_setmaxsizeperframe(s, 4000);
    ASSERT_EQ(zo_videostream_open(s, "w/short.wav", 1), 1);
    zo_videostream_read(s);
    zotest::bytes round = pattern(1500);
    // 1500 + 1500 + 1000 bytes fill the 4000: one read may go round the track more than once.
    EXPECT_EQ(blockbytes(s), slice(round, {{0, 1500}, {0, 1500}, {0, 1000}}));
    zo_videostream_close(s);
    zo_videostream_setmaxsizeperframe(s, 4000);
    ASSERT_EQ(zo_videostream_open(s, "w/empty.wav", 1), 1);
    zo_videostream_read(s);
    // An empty track has nothing to repeat, so the read must end by itself and leave zeros, which
    // are silence in 16-bit sound.
    EXPECT_EQ(blockbytes(s), zotest::bytes(4000, 0));
    zo_videostream_close(s);
    zo_videostream_free(s);
}

// Digits are taken off the end of the picture's name one at a time until a WAV of that name is
// found.
TEST_F(VideoSequence, SequenceFindsItsWavTrackBeside)
{
    zo_file_createdirectory("seq/clip");
    savetga("seq/clip/shot000.tga", 1);
    savetga("seq/clip/shot001.tga", 2);
    writeuser("seq/clip/shot.wav", wav(22050, 1, pattern(8000)));
    zo_tvideostream *s = zo_videostream_new();
    ASSERT_EQ(zo_videostream_open(s, "seq/clip/shot000.tga", 1), 1);
    EXPECT_EQ(s->framepersecond, 15);
    EXPECT_EQ(s->soundtype, ZO_VIDEOSTREAM_SOUNDWAV) << "shot000, shot00, shot0, then shot";
    // The sequence has no rate of its own and gets 15, so a frame lasts 22050 / 15 = 1470 samples,
    // or 2940 bytes in 16-bit mono.
    EXPECT_EQ(s->sampleperframe, 1470);
    ASSERT_NE(s->sound, nullptr);
    EXPECT_EQ(zo_videostream_read(s), 0);
    EXPECT_EQ(blockbytes(s), slice(pattern(8000), {{0, 2940}}));
    zo_videostream_close(s);
    EXPECT_EQ(s->soundpointer, nullptr);
    zo_videostream_free(s);
}

// Closing keeps the video type, so after the second open the record still says Targa although only
// a WAV is open. Reading and closing must cope with a picture back end that holds nothing.
TEST_F(VideoSequence, ReopenedOnWavKeepsTypeAndReadsNothingStale)
{
    savetga("seq/r0.tga", 1);
    writeuser("w/r.wav", wav(8000, 1, pattern(100)));
    zo_tvideostream *s = zo_videostream_new();
    ASSERT_EQ(zo_videostream_open(s, "seq/r0.tga", 1), 1);
    zo_videostream_close(s);
    zo_videostream_setmaxsizeperframe(s, 40);
    ASSERT_EQ(zo_videostream_open(s, "w/r.wav", 1), 1);
    EXPECT_EQ(s->videotype, ZO_VIDEOSTREAM_TGA) << "the earlier video type stays";
    EXPECT_EQ(zo_videostream_read(s), 0) << "its back end has no state and answers 0";
    zo_videostream_close(s);
    EXPECT_EQ(s->soundpointer, nullptr) << "the track is closed all the same";
    zo_videostream_free(s);
}

} // namespace
