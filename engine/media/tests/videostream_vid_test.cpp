// The .vid container: every frame method read back as the writer decoded it, the sound
// blocks, the header (version gate, any order, frame count at close), looping, the
// quantization control, and damaged files refused or shown black.
#include <algorithm>
#include <cstring>
#include <functional>

#include "engine/files/zo_crunch.h"

#include "engine/files/zo_file.h"
#include "engine/media/tests/video_fixture.h"
#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testtime.h"

namespace
{

using VideoVid = VideoTest;

// Drives the stream record through open, read or write, close and free, with mode 0 opening for
// writing and 1 for reading. Files come from two sources: writevid lets the real writer make them
// and keeps the pictures it showed, while handmade joins chunks byte by byte so that a header can
// be wrong on purpose. Results are checked against the writer's own decoded pixels, against header
// values looked up by tag, or against the last pixel of a flat 8x8 frame. A written file is
// complete after the close, so the tests close before they look at its final contents.
constexpr int32_t W = 32, H = 24;

// Frame n: a pattern that moves, so methods 9 and 10 find copies and changes.
zo_tbitmap *framepicture(int32_t n)
{
    // The first two terms slide the pattern 2 columns left and 1 row up per frame, so pixel (0, 0)
    // of frame 1 takes its terms from (2, 1) of frame 0. The last term flips the red bits right of
    // column 20 - n, an edge that moves by 1 column instead. The caller frees the picture.
    return VideoTest::picture(W, H, [n](int32_t x, int32_t y) {
        return ((x + 2 * n) * 2047 / W) << 5 ^ ((y + n) * 31 / H) ^ (x > 20 - n ? 0xF800 : 0);
    });
}

zotest::bytes chunk(const char *tag, const zotest::bytes &payload)
{
    zotest::bytes b;
    zotest::putText(b, tag);
    // The size counts the 8 bytes of tag and size too, so adding it to a chunk's offset gives the
    // next chunk.
    zotest::putLE32(b, (uint32_t)(payload.size() + 8));
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}
// Makes a 12-byte chunk: tag, the size 12, then the value. The tests therefore read a header value
// at the tag's offset + 8.
zotest::bytes intchunk(const char *tag, int32_t v)
{
    zotest::bytes p;
    zotest::putLE32(p, (uint32_t)v);
    return chunk(tag, p);
}
// Offset of the first occurrence of the tag in the file.
size_t find(const zotest::bytes &file, const char *tag)
{
    // Adding 4 to i, rather than taking 4 from the size, keeps the unsigned comparison right for
    // files shorter than a tag. Payload bytes are searched as well, not just chunk starts.
    for (size_t i = 0; i + 4 <= file.size(); i++)
        if (std::memcmp(&file[i], tag, 4) == 0)
            return i;
    return std::string::npos;
}

// Writes frames 0..count-1 with the method (and a sound block per frame); answers what
// the writer left in the frame picture after each write.
std::vector<std::vector<uint16_t>> writevid(const char *name, int32_t method, int32_t count,
                                            int32_t freq = 0)
{
    std::vector<std::vector<uint16_t>> decoded;
    zo_tvideostream *s = zo_videostream_new();
    zo_videostream_setsizex(s, W);
    zo_videostream_setsizey(s, H);
    zo_videostream_setframepersecond(s, 25);
    zo_videostream_setvideocrunch(s, method);
    zo_videostream_setquantization(s, 2);
    zo_videostream_setmaxsizeperframe(s, 600);
    if (freq)
        zo_videostream_setsoundfrequency(s, freq);
    EXPECT_EQ(zo_videostream_open(s, name, 0), 1);
    for (int32_t n = 0; n < count; n++) {
        zo_tbitmap *p = framepicture(n);
        // The picture is freed right after this call, so the stream must not depend on it during
        // the write.
        zo_videostream_setbitmap(s, p);
        zo_bitmap_free(p);
        // The sound size is in bytes and the samples have 16 bits, hence the half. Values run from
        // -10000 to 9999 and start 1000 higher in each next frame, so two blocks cannot be
        // mistaken for each other.
        if (s->sound)
            for (int32_t i = 0; i < s->sound->size / 2; i++)
                ((int16_t *)s->sound->data)[i] = (int16_t)((i * 97 + n * 1000) % 20000 - 10000);
        EXPECT_EQ(zo_videostream_write(s), n);
        // Taken after the write because a lossy method leaves its decoded result in the stream's
        // picture, and that is what a reader has to reproduce.
        decoded.push_back(VideoTest::pixels(s->bitmap));
    }
    zo_videostream_close(s);
    zo_videostream_free(s);
    return decoded;
}

TEST_F(VideoVid, EveryMethodReadsBackWhatTheWriterShowed)
{
    // All eleven methods go through the same file name, so each round also replaces the file of
    // the round before.
    for (int32_t method = 0; method <= 10; method++) {
        SCOPED_TRACE("method " + std::to_string(method));
        std::vector<std::vector<uint16_t>> decoded = writevid("v/m.vid", method, 3);
        zo_tvideostream *s = zo_videostream_new();
        ASSERT_EQ(zo_videostream_open(s, "v/m.vid", 1), 1);
        EXPECT_EQ(s->nbframe, 3);
        EXPECT_EQ(s->videocrunch, method);
        EXPECT_STREQ(s->name, "m");
        for (int32_t n = 0; n < 3; n++) {
            EXPECT_EQ(zo_videostream_read(s), n);
            EXPECT_EQ(pixels(s->bitmap), decoded[n]) << "frame " << n;
            // Guards the comparison above: if writer and reader both left the picture black, they
            // would agree without anything having been coded.
            EXPECT_NE(decoded[n], std::vector<uint16_t>(W * H, 0)) << "the frame was coded";
            // Methods 0 to 5 must also match the source picture. For 6 to 10 the writer's decoded
            // picture is the sole reference.
            if (method <= 5) {
                zo_tbitmap *p = framepicture(n);
                EXPECT_EQ(pixels(s->bitmap), pixels(p)) << "lossless methods are pixel-exact";
                zo_bitmap_free(p);
            }
        }
        EXPECT_EQ(zo_videostream_read(s), 0) << "past the end the stream loops";
        EXPECT_EQ(pixels(s->bitmap), decoded[0]);
        zo_videostream_close(s);
        zo_videostream_free(s);
    }
}

TEST_F(VideoVid, HeaderHoldsVersionCountAndSoundLayout)
{
    writevid("v/h.vid", 5, 3, 22050);
    zotest::bytes file = zotest::readFile(driver.platform().userFile("v/h.vid"));
    ASSERT_EQ(find(file, "ZOVD"), 0u);
    // The outer ZOVD chunk counts its own 8 bytes, so its size is that of the whole file.
    EXPECT_EQ(zotest::getLE32(file, 4), file.size());
    EXPECT_EQ(zotest::getLE32(file, find(file, "VERS") + 8), 6400u);
    EXPECT_EQ(zotest::getLE32(file, find(file, "NBFR") + 8), 3u) << "the count written at close";
    // Samples per frame: 22050 / 25 = 882.
    EXPECT_EQ(zotest::getLE32(file, find(file, "SAMP") + 8), 22050u / 25);
    // SCRU is a 12-byte chunk and the last of the header, so the first VIDE starts right behind
    // it.
    EXPECT_EQ(find(file, "SCRU") + 12, find(file, "VIDE")) << "frames follow the header";
    size_t soun = find(file, "SOUN");
    // The first sound block follows the first picture directly: the offset of VIDE plus its size,
    // header included.
    EXPECT_EQ(soun, find(file, "VIDE") + zotest::getLE32(file, find(file, "VIDE") + 4));
}

TEST_F(VideoVid, SoundBlocksDecodeAsTheLevel4Codec)
{
    writevid("v/s.vid", 0, 2, 11025);
    zo_tvideostream *s = zo_videostream_new();
    ASSERT_EQ(zo_videostream_open(s, "v/s.vid", 1), 1);
    ASSERT_NE(s->sound, nullptr);
    // 11025 / 25 = 441 samples of 2 bytes, which makes 882 bytes.
    EXPECT_EQ(s->sound->size, 11025 / 25 * 2);
    for (int32_t n = 0; n < 2; n++) {
        std::vector<int16_t> in(s->sound->size / 2);
        // Must stay the same formula as in writevid, as these samples stand for what the writer
        // was given.
        for (size_t i = 0; i < in.size(); i++)
            in[i] = (int16_t)(((int32_t)i * 97 + n * 1000) % 20000 - 10000);
        std::vector<uint8_t> packed(zo_crunch_getsize(s->sound->size));
        int32_t length = s->sound->size;
        // The expected samples take the same way through the codec as those in the file, so the
        // comparison holds whatever the codec loses. Each block is packed and unpacked from its
        // own start, without anything carried over from the block before.
        zo_sound_crunch4(in.data(), packed.data(), 0, &length);
        std::vector<int16_t> expected(in.size());
        const uint8_t *src = packed.data();
        int16_t *dst = expected.data();
        zo_sound_decrunch4(&src, &dst, 0, s->sound->size);
        zo_videostream_read(s);
        EXPECT_EQ(
            std::vector<int16_t>((int16_t *)s->sound->data, (int16_t *)s->sound->data + in.size()),
            expected);
    }
    // a voice playing beside the stream: SOUN chunks are passed over, pictures still read
    s->voice = 5;
    // The fill pattern shows whether the next read touches the sound buffer. Both frames have been
    // read by now, so that read loops back to frame 0.
    std::memset(s->sound->data, 0x11, s->sound->size);
    EXPECT_EQ(zo_videostream_read(s), 0);
    EXPECT_EQ(((uint8_t *)s->sound->data)[0], 0x11);
    EXPECT_EQ(zo_videostream_read(s), 1);
    // No voice was started for the number 5, so it is taken back before the close can see it.
    s->voice = -1;
    zo_videostream_close(s);
    zo_videostream_free(s);
}

TEST_F(VideoVid, PicturelessFileDecodesSoundOnly)
{
    zo_tvideostream *s = zo_videostream_new();
    // Neither a picture size nor a frame rate is set, so the sound block is sized from the maximum
    // per frame: 400 >> 1 = 200 samples.
    zo_videostream_setsoundfrequency(s, 8000);
    zo_videostream_setmaxsizeperframe(s, 400);
    ASSERT_EQ(zo_videostream_open(s, "v/audio.vid", 0), 1);
    EXPECT_EQ(s->bitmap, nullptr);
    EXPECT_EQ(s->sampleperframe, 200) << "max size per frame >> 1 for mono";
    zo_videostream_write(s);
    zo_videostream_close(s);
    ASSERT_EQ(zo_videostream_open(s, "v/audio.vid", 1), 1);
    EXPECT_EQ(s->bitmap, nullptr);
    ASSERT_NE(s->sound, nullptr);
    EXPECT_EQ(zo_videostream_read(s), 0);
    zo_videostream_close(s);
    zo_videostream_free(s);
}

// A file made by hand: header chunks in the order given, then frame chunks.
struct Header {
    // The defaults describe a file that opens: two stored 8x8 frames of 128 bytes each and no
    // sound. The cases change one or a few fields. The frame count is written as given and not
    // taken from the frames supplied, so the two can disagree.
    int32_t vers = 6242, sizex = 8, sizey = 8, pack = 0, nbfr = 2, fsec = 10, sfre = 0, samp = 0;
    zotest::bytes name = {};
    std::vector<std::string> skip = {};
    bool reversed = false;
};
zotest::bytes handmade(const Header &h, const std::vector<zotest::bytes> &frames)
{
    std::vector<zotest::bytes> header = {
        intchunk("VERS", h.vers), intchunk("SIZX", h.sizex), intchunk("SIZY", h.sizey),
        intchunk("PACK", h.pack), intchunk("NBFR", h.nbfr),  intchunk("FSEC", h.fsec),
        intchunk("SFRE", h.sfre), intchunk("SAMP", h.samp),  intchunk("STER", 0)};
    // NAME: the empty text as a packed string (its terminator packed with LZ)
    uint8_t text[1] = {0};
    std::vector<uint8_t> packed(zo_crunch_getsize(1));
    int32_t p = 1;
    // p goes in as the raw length, 1 for the terminator, and comes out as the packed length.
    zo_crunch_pack(text, nullptr, packed.data(), 0, &p, 3);
    // Two little-endian 16-bit lengths stand before the packed text: the raw one, then the packed
    // one.
    zotest::bytes name = {1, 0, (uint8_t)p, (uint8_t)(p >> 8)};
    name.insert(name.end(), packed.begin(), packed.begin() + p);
    header.push_back(chunk("NAME", name));
    if (h.reversed)
        std::reverse(header.begin(), header.end());
    // Added after the reversal so that SCRU stays the last header chunk, next to the frames,
    // whatever order the others have.
    header.push_back(intchunk("SCRU", 0));
    zotest::bytes body;
    // Leaves out the chunks whose first four bytes match a tag in skip. The outer size is computed
    // afterwards from what remains, so a file with a missing chunk is still consistent in its
    // sizes.
    for (const zotest::bytes &c : header)
        if (std::find(h.skip.begin(), h.skip.end(), std::string((const char *)c.data(), 4)) ==
            h.skip.end())
            body.insert(body.end(), c.begin(), c.end());
    for (const zotest::bytes &f : frames)
        body.insert(body.end(), f.begin(), f.end());
    return chunk("ZOVD", body);
}
zotest::bytes rawframe(uint16_t v)
{
    // 64 equal pixels of 2 bytes, 128 in all, fill exactly one 8x8 frame stored with method 0.
    zotest::bytes p;
    for (int i = 0; i < 64; i++)
        zotest::putLE16(p, v);
    return chunk("VIDE", p);
}

TEST_F(VideoVid, HeaderRulesAndDamagedFrames)
{
    // The oversized payload has 2 x 128 + 65536 + 10 = 65802 bytes. The frame with 5 behind it
    // tells black from a skip, since a reader that passed on to the next chunk would show 5 in
    // place of 0. The three-byte payload checks the opposite: the frame after a damaged one still
    // reads as 9. The huge frame has 2^40 pixels, which do not fit 32 bits.
    struct Case {
        const char *what;
        std::function<void(Header &)> change;
        std::vector<zotest::bytes> frames;
        int32_t opens;
        std::vector<uint16_t> shown; // last pixel of each frame read
    } cases[] = {
        {"version 6242 read", [](Header &) {}, {rawframe(7), rawframe(9)}, 1, {7, 9}},
        {"version 6241 refused", [](Header &h) { h.vers = 6241; }, {rawframe(7)}, 0, {}},
        {"header chunks in another order",
         [](Header &h) { h.reversed = true; },
         {rawframe(7), rawframe(9)},
         1,
         {7, 9}},
        {"missing FSEC", [](Header &h) { h.skip = {"FSEC"}; }, {rawframe(7)}, 0, {}},
        {"missing NAME", [](Header &h) { h.skip = {"NAME"}; }, {rawframe(7)}, 0, {}},
        {"method 11", [](Header &h) { h.pack = 11; }, {rawframe(7)}, 0, {}},
        {"method -1", [](Header &h) { h.pack = -1; }, {rawframe(7)}, 0, {}},
        {"width 0", [](Header &h) { h.sizex = 0; }, {rawframe(7)}, 0, {}},
        {"height -8", [](Header &h) { h.sizey = -8; }, {rawframe(7)}, 0, {}},
        {"huge frame", [](Header &h) { h.sizex = h.sizey = 1 << 20; }, {rawframe(7)}, 0, {}},
        {"missing second frame shows black", [](Header &) {}, {rawframe(7)}, 1, {7, 0}},
        {"payload larger than the buffer shows black",
         [](Header &) {},
         {rawframe(7), chunk("VIDE", zotest::bytes(2 * 128 + 65536 + 10, 3)), rawframe(5)},
         1,
         {7, 0}},
        {"payload too short shows black",
         [](Header &) {},
         {chunk("VIDE", {1, 2, 3}), rawframe(9)},
         1,
         {0, 9}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Header h;
        c.change(h);
        writeuser("d/h.vid", handmade(h, c.frames));
        zo_tvideostream *s = zo_videostream_new();
        ASSERT_EQ(zo_videostream_open(s, "d/h.vid", 1), c.opens);
        if (c.opens) {
            EXPECT_EQ(s->sizex, 8);
            for (size_t n = 0; n < c.shown.size(); n++) {
                EXPECT_EQ(zo_videostream_read(s), (int32_t)n);
                // Index 63 is the last pixel of 8x8, so a frame that was filled just in part does
                // not pass.
                EXPECT_EQ(((uint16_t *)s->bitmap->picture)[63], c.shown[n]) << "frame " << n;
            }
        } else {
            // A refused open leaves the record closed: mode -1 and no frame buffer. The close
            // below runs on it all the same and has to accept that state.
            EXPECT_EQ(s->filemode, -1);
            EXPECT_EQ(s->videopointer, nullptr);
        }
        zo_videostream_close(s);
        zo_videostream_free(s);
    }
}

// Every frame and sound block is decoded from a chunk of the file: a header whose frame
// or block no chunk of this file can decode to is refused at the open, before anything
// is sized from it.
TEST_F(VideoVid, FramesAndSoundBlocksBeyondTheFileAreRefusedQuickly)
{
    zotest::captureConsole();
    // The file made here has 412 bytes plus the packed name. A stored 64x64 frame needs 8192 bytes
    // and is refused, while the same size with method 10 stays below 4096 times the file and
    // opens.
    struct Case {
        const char *what;
        std::function<void(Header &)> change;
        const char *refusal; // null: opens
    } cases[] = {
        {"stored frames larger than the file", [](Header &h) { h.sizex = h.sizey = 64; },
         "zo_videostream_openvid() error: [d/b.vid] bad frame size"},
        {"method 10 frames beyond 4096 times the file",
         [](Header &h) {
             // A frame of 2048 x 1024 pixels takes 4194304 bytes, while 4096 x 412 is 1687552.
             h.pack = 10;
             h.sizex = 2048;
             h.sizey = 1024;
         },
         "zo_videostream_openvid() error: [d/b.vid] bad frame size"},
        {"a level 4 sound block longer than the file",
         [](Header &h) {
             h.sfre = 8000;
             h.samp = 1000000;
         },
         "zo_videostream_openvid() error: [d/b.vid] bad sound block size"},
        {"method 10 frames the file can hold",
         [](Header &h) { h.pack = 10, h.sizex = h.sizey = 64; }, nullptr},
        {"sound blocks the file can hold", [](Header &h) { h.sfre = 8000, h.samp = 64; }, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Header h;
        c.change(h);
        writeuser("d/b.vid", handmade(h, {rawframe(7), rawframe(9)}));
        // Emptied for each case, so that a refusal found below was printed by this open and not by
        // an earlier one.
        zotest::consoleLines().clear();
        zo_tvideostream *s = zo_videostream_new();
        int32_t opened = 0;
        // Times the open together with the first read, so sizing a buffer from a false header
        // would show in either of them.
        const double ms = zotest::millisecondsOf([&] {
            opened = zo_videostream_open(s, "d/b.vid", 1);
            if (opened)
                zo_videostream_read(s);
        });
        EXPECT_EQ(opened, c.refusal ? 0 : 1);
        if (c.refusal) {
            EXPECT_TRUE(zotest::consoleSaw(c.refusal)) << zotest::consoleText();
        }
        EXPECT_LT(ms, 100.0);
        zo_videostream_close(s);
        zo_videostream_free(s);
    }
}

TEST_F(VideoVid, FsecZeroOpensWithoutPicture)
{
    Header h;
    // The header still says 8x8 and two frames. The zero frame rate alone makes the stream open
    // without a picture, and a read then answers 0.
    h.fsec = 0;
    writeuser("d/n.vid", handmade(h, {}));
    zo_tvideostream *s = zo_videostream_new();
    ASSERT_EQ(zo_videostream_open(s, "d/n.vid", 1), 1);
    EXPECT_EQ(s->bitmap, nullptr);
    EXPECT_EQ(zo_videostream_read(s), 0);
    zo_videostream_close(s);
    zo_videostream_free(s);
}

TEST_F(VideoVid, QuantizationFollowsTheFrameSize)
{
    // With a target of 1000, sizes 876 to 1125 keep the value, 875 lowers it by 1, and larger
    // frames raise it in growing steps, from 1 at 1126 to 5 at 2001. The result stays within 4,
    // the minimum passed in, and 256: 254 + 5 gives 256, and 3 is lifted to 4 even for a small
    // frame.
    struct Case {
        int32_t size, q, expected;
    } cases[] = {
        {875, 10, 9},   {876, 10, 10},  {1125, 10, 10},   {1126, 10, 11},
        {1251, 10, 12}, {1501, 10, 13}, {1751, 10, 14},   {2001, 10, 15},
        {875, 4, 4},    {100, 3, 4},    {5000, 254, 256}, {5000, 256, 256},
    };
    for (const Case &c : cases)
        EXPECT_EQ(zo_videostream_steerquantization(c.q, 4, c.size, 1000), c.expected)
            << "size " << c.size << " from " << c.q;
    // The size is half the target, so the value drops by 1. Eight times 2^30 would already be
    // beyond 32 bits.
    EXPECT_EQ(zo_videostream_steerquantization(7, 4, 1 << 30, 0x7FFFFFFF), 6)
        << "large targets do not overflow";
}

TEST_F(VideoVid, WriterReportsFramesAndStartsAtQuantizationZero)
{
    zotest::captureConsole();
    writevid("v/q.vid", 9, 2, 8000);
    const std::vector<std::string> &lines = zotest::consoleLines();
    // Two frames with sound give four lines, picture before sound. The assertion stops the test
    // before the indexes below could leave the list.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0].rfind("Video frame 0: ", 0), 0u) << zotest::consoleText();
    // writevid sets the quantization to 2, yet the first frame is reported with 0.
    EXPECT_NE(lines[0].find(", quantization: 0"), std::string::npos);
    EXPECT_EQ(lines[1].rfind("Sound frame 0:", 0), 0u);
    // "Sound frame 0:" has 14 characters, so this is the one right after the colon. It must not be
    // a space, unlike in the picture lines.
    EXPECT_NE(lines[1].substr(14, 1), " ");
    EXPECT_EQ(lines[2].rfind("Video frame 1: ", 0), 0u);
}

TEST_F(VideoVid, RewriteReplacesTheOldFileOnlyAtClose)
{
    writevid("v/re.vid", 0, 3);
    const std::string host = driver.platform().userFile("v/re.vid");
    zotest::bytes before = zotest::readFile(host);
    zo_tvideostream *s = zo_videostream_new();
    // Reading first fills the record with a count of 3, which the open for writing has to clear
    // again.
    ASSERT_EQ(zo_videostream_open(s, "v/re.vid", 1), 1);
    EXPECT_EQ(s->nbframe, 3);
    zo_videostream_close(s);
    // the same record writes one frame over the file it read
    ASSERT_EQ(zo_videostream_open(s, "v/re.vid", 0), 1);
    EXPECT_EQ(zo_videostream_write(s), 0) << "the count starts again";
    // Compared while the writer is still open and has already taken a frame.
    EXPECT_EQ(zotest::readFile(host), before) << "the old file stays whole until the close";
    zo_videostream_close(s);
    zotest::bytes after = zotest::readFile(host);
    EXPECT_EQ(zotest::getLE32(after, find(after, "NBFR") + 8), 1u);
    ASSERT_EQ(zo_videostream_open(s, "v/re.vid", 1), 1);
    EXPECT_EQ(s->nbframe, 1);
    zo_videostream_close(s);
    zo_videostream_free(s);
}

TEST_F(VideoVid, WriterRefusesUnknownMethodAndKeepsTheOldFile)
{
    writevid("v/keep.vid", 0, 1);
    zotest::bytes before = zotest::readFile(driver.platform().userFile("v/keep.vid"));
    zo_tvideostream *s = zo_videostream_new();
    zo_videostream_setframepersecond(s, 25);
    // 11 is the first number past the known methods. The open must fail before it touches the file
    // that exists under this name.
    zo_videostream_setvideocrunch(s, 11);
    EXPECT_EQ(zo_videostream_open(s, "v/keep.vid", 0), 0);
    EXPECT_EQ(zotest::readFile(driver.platform().userFile("v/keep.vid")), before);
    zo_videostream_free(s);
}

} // namespace
