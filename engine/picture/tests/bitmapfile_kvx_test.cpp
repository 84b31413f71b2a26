// The picture chunk KVXB: round trips in every kind of storage state, the written
// layout, the older layouts, and damaged chunks refused without a leak.
#include "engine/picture/tests/bitmapfile_fixture.h"

#include "engine/files/zo_crunch.h"
#include "engine/kernel/zo_mem.h"

#include <utility>

namespace
{

using subchunks = std::vector<std::pair<std::string, bytes>>;

// The sub-chunks of a file holding one KVXB chunk.
subchunks split(const bytes &file)
{
    // Starts behind the outer tag and size. A size counts its own 8 header bytes, so the payload
    // is size - 8 bytes long and adding size leads to the next tag. This holds for files the
    // engine wrote: a size below 8, or one past the end, would break the walk.
    subchunks list;
    for (size_t at = 8; at + 8 <= file.size();) {
        uint32_t size = zotest::getLE32(file, at + 4);
        list.emplace_back(std::string(file.begin() + at, file.begin() + at + 4),
                          bytes(file.begin() + at + 8, file.begin() + at + size));
        at += size;
    }
    return list;
}

// The reverse of split(). The sizes are computed anew from the payloads, so a test can drop or
// replace a sub-chunk and still get a file whose chunk structure is sound; only the content is
// then wrong.
bytes join(const subchunks &list)
{
    bytes payload;
    for (const auto &c : list) {
        bytes one = BitmapFileTest::chunk(c.first.c_str(), c.second);
        payload.insert(payload.end(), one.begin(), one.end());
    }
    return BitmapFileTest::chunk("KVXB", payload);
}

} // namespace

class BitmapFileKvx : public BitmapFileTest
{
protected:
    // An 8-bit picture with a palette of varied alphas, as a file written by the engine.
    bytes savedpicture8()
    {
        // 3 x 2 pixels of one byte each, so SIZE and the PICT payload are both 6. WrittenLayout
        // and the damaged cases count on these numbers.
        zo_tbitmap *p = gradient(3, 2, 8);
        for (int32_t i = 0; i < 256; i++)
            zo_bitmap_setpalette(p, i, i * 7, i, 255 - i, i * 3);
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_EQ(zo_bitmap_save(p, "p8.kvx"), 0);
        zo_bitmap_free(p);
        return written("p8.kvx");
    }
};

TEST_F(BitmapFileKvx, RoundTripKeepsStateSizeDataAndPalette)
{
    // State 0 is raw, state 5 is packed here by zo_bitmap_crunch, and state 6 is set up by hand
    // below.
    struct Case {
        int32_t bitpixel, state;
    } cases[] = {{8, 0}, {16, 0}, {24, 0}, {32, 0}, {8, 5}, {32, 5}, {24, 6}, {32, 6}};
    for (const Case &c : cases) {
        SCOPED_TRACE("depth " + std::to_string(c.bitpixel) + " state " + std::to_string(c.state));
        zo_tbitmap *p = gradient(5, 3, c.bitpixel);
        zo_bitmap_setname(p, "stone");
        for (int32_t i = 0; i < 256; i++)
            zo_bitmap_setpalette(p, i, 255 - i, i, i / 2, 3 * i);
        // Taken before the picture is packed, since pixels() returns the stored bytes, packed or
        // not. It is what state 5 must unpack to at the end.
        bytes raw = pixels(p);
        if (c.state == 6) {
            // zotc blocks packed with method 5: the chunk stores them as they are
            bytes blocks = zotest::pattern(37, 6);
            // The old buffer is released before its pointer is overwritten, and the new one comes
            // from the engine's allocator, because the picture owns it from here on.
            zo_mem_deallocdebug(p->picture, __FILE__, __LINE__);
            p->picture = (uint8_t *)zo_mem_copyallocdebug(blocks.data(), 37, __FILE__, __LINE__);
            p->size = 37;
            p->crunch = 6;
        } else if (c.state != 0) {
            ASSERT_EQ(zo_bitmap_crunch(p, c.state), 0);
        }
        ASSERT_EQ(zo_bitmap_save(p, "pic.kvx"), 0);
        bytes file = written("pic.kvx");
        ASSERT_GE(file.size(), 8u);
        EXPECT_EQ(bytes(file.begin(), file.begin() + 4), (bytes{'K', 'V', 'X', 'B'}));
        // The size at offset 4 includes the 8 bytes of tag and size, so it equals the file's
        // length.
        EXPECT_EQ(zotest::getLE32(file, 4), file.size()) << "the file is the chunk alone";

        zo_tbitmap *q = zo_bitmap_load("pic.kvx");
        ASSERT_NE(q, nullptr);
        EXPECT_STREQ(q->name, "stone");
        EXPECT_EQ(q->sizex, 5);
        EXPECT_EQ(q->sizey, 3);
        EXPECT_EQ(q->bitpixel, c.bitpixel);
        EXPECT_EQ(q->crunch, c.state) << "a picture comes back in its saved state";
        // Compares the stored bytes: for states 5 and 6 this is the packed data, which the loader
        // must hand over without unpacking.
        EXPECT_EQ(pixels(q), pixels(p));
        bytes palette(q->palette, q->palette + ZO_BITMAP_PALETTESIZE);
        if (c.bitpixel == 8)
            EXPECT_EQ(palette, bytes(p->palette, p->palette + ZO_BITMAP_PALETTESIZE));
        else
            EXPECT_EQ(palette, bytes(ZO_BITMAP_PALETTESIZE, 0)) << "deeper pictures: all zero";
        // State 6 is left out because its 37 bytes are a test pattern, not the result of packing
        // these pixels.
        if (c.state == 5) {
            EXPECT_EQ(zo_bitmap_decrunch(q), 0);
            EXPECT_EQ(pixels(q), raw);
        }
        zo_bitmap_free(q);
        zo_bitmap_free(p);
    }
}

TEST_F(BitmapFileKvx, WrittenLayout)
{
    bytes file = savedpicture8();
    subchunks list = split(file);
    std::vector<std::string> tags;
    for (const auto &c : list)
        tags.push_back(c.first);
    EXPECT_EQ(tags, (std::vector<std::string>{"VERS", "NAME", "SIZX", "SIZY", "BITP", "PACK",
                                              "SIZE", "PALE", "PICT"}));
    // The indices 0 to 8 used below need all nine sub-chunks, so the test stops here if one is
    // missing.
    ASSERT_EQ(list.size(), 9u);
    EXPECT_EQ(zotest::getLE32(list[0].second, 0), 0x1900u);
    // The payloads of SIZX, SIZY, BITP, PACK and SIZE, which are list entries 2 to 6.
    const uint32_t values[] = {3, 2, 8, 0, 6};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(zotest::getLE32(list[2 + i].second, 0), values[i]) << list[2 + i].first;
    // NAME: uint16 length with terminator, uint16 packed size, the packed bytes
    EXPECT_EQ(zotest::getLE16(list[1].second, 0), 9u) << "\"gradient\" and its terminator";
    // PALE: the 1024 entry bytes packed with method 3, nothing else
    const bytes &pale = list[7].second;
    uint8_t entries[1024];
    // The unpacker moves both pointers forward, so it gets copies, and source afterwards tells how
    // much was read. Ending exactly at the payload's end proves that nothing follows the packed
    // entries.
    void *source = (void *)pale.data(), *destination = entries;
    ASSERT_EQ(zo_crunch_unpackbounded(&source, (int32_t)pale.size(), &destination, 1024, 3), 0);
    EXPECT_EQ((uint8_t *)source - pale.data(), (ptrdiff_t)pale.size());
    // An entry is four bytes: alpha, red, green, blue. Entry 9 was set to alpha 9 * 7 = 63, red 9
    // and blue 9 * 3 = 27.
    EXPECT_EQ(entries[4 * 9], 63);
    EXPECT_EQ(entries[4 * 9 + 1], 9);
    EXPECT_EQ(entries[4 * 9 + 3], 27);
    EXPECT_EQ(list[8].second.size(), 6u);
}

TEST_F(BitmapFileKvx, NullPictureWritesAnEmptyChunk)
{
    int32_t h;
    zo_file_open("empty.kvx", &h, 0);
    ASSERT_GE(h, 0);
    // Inside an open file a null picture still gets its chunk, a bare header of size 8. Saving a
    // null picture under a file name, below, fails with -1 and writes no bytes.
    EXPECT_EQ(zo_bitmap_savechunck(nullptr, h), 0);
    zo_file_close(h);
    EXPECT_EQ(written("empty.kvx"), (bytes{'K', 'V', 'X', 'B', 8, 0, 0, 0}));
    EXPECT_EQ(zo_bitmap_save(nullptr, "none.kvx"), -1);
    EXPECT_EQ(written("none.kvx"), bytes());
}

TEST_F(BitmapFileKvx, EmptyNameLoadsAsNullPicture)
{
    zo_tbitmap *p = zo_bitmap_create("", 1, 1, 24);
    ASSERT_EQ(zo_bitmap_save(p, "anon.kvx"), 0);
    zo_tbitmap *q = zo_bitmap_load("anon.kvx");
    ASSERT_NE(q, nullptr);
    // A picture without a name does not come back with an empty one; the loader's result carries
    // this fixed text.
    EXPECT_STREQ(q->name, "Null_picture");
    zo_bitmap_free(q);
    zo_bitmap_free(p);
}

TEST_F(BitmapFileKvx, OlderLayoutsLoad)
{
    // Two older forms of the palette. Triplets are red, green, blue; block is the palette as it
    // lies in memory, 256 entries of four bytes followed by 512 bytes of 16-bit copies. Entry 1 is
    // therefore {0, 1, 254, 0} from the triplets, with alpha 0, and {2, 1, 0, 0} from the block.
    bytes triplets, block;
    for (int i = 0; i < 256; i++) {
        triplets.insert(triplets.end(), {(uint8_t)i, (uint8_t)(255 - i), (uint8_t)(i / 2)});
        block.insert(block.end(), {(uint8_t)(i + 1), (uint8_t)i, 0, 0});
    }
    bytes copies = zotest::pattern(512, 3); // 16-bit copies as they lay in memory
    block.insert(block.end(), copies.begin(), copies.end());
    // the legacy header: 16-byte name, an unused value, sizex, sizey, bitpixel, crunch, size
    bytes head = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p'};
    // All 16 name bytes are letters with no terminator, and the loaded name stops at "o": the last
    // place is needed for the terminator. The 77 is the unused value and must not turn up as a
    // size.
    head = cat({head, le32(77), le32(2), le32(1), le32(8), le32(0), le32(2)});
    // The fixed form of NAME: 512 bytes with no length in front, the rest filled with zeros.
    bytes fixedname(512, 0);
    fixedname[0] = 'o', fixedname[1] = 'l', fixedname[2] = 'd';
    // The form with a 32-bit length in front, here 600 letters. The loaded name is cut to 511.
    bytes longname = le32(600);
    longname.resize(604, 'x');
    const bytes pict = chunk("PICT", {5, 6});
    // A raw 2 x 1 picture of 8 bits, 2 bytes in all, which matches the two bytes in pict. The
    // 16-bit case reaches the same 2 bytes with a single pixel.
    const bytes sizes8 =
        cat({chunk("SIZX", le32(2)), chunk("SIZY", le32(1)), chunk("BITP", le32(8)),
             chunk("PACK", le32(0)), chunk("SIZE", le32(2))});
    struct Case {
        const char *what;
        bytes file;
        std::string name;
        int32_t bitpixel;
        int32_t entry1[4]; // palette entry 1 as loaded
    } cases[] = {
        {"no VERS: HEAD, RGB triplets",
         chunk("KVXB", cat({chunk("HEAD", head), chunk("PALE", triplets), pict})),
         "abcdefghijklmno",
         8,
         {0, 1, 254, 0}},
        {"0x501: HEAD despite VERS",
         chunk("KVXB", cat({chunk("VERS", le32(0x501)), chunk("HEAD", head),
                            chunk("PALE", triplets), pict})),
         "abcdefghijklmno",
         8,
         {0, 1, 254, 0}},
        {"0x1000: fixed name, memory palette",
         chunk("KVXB", cat({chunk("VERS", le32(0x1000)), chunk("NAME", fixedname), sizes8,
                            chunk("PALE", block), pict})),
         "old",
         8,
         {2, 1, 0, 0}},
        {"0x1851: long name cut",
         chunk("KVXB", cat({chunk("VERS", le32(0x1851)), chunk("NAME", longname),
                            chunk("SIZX", le32(1)), chunk("SIZY", le32(1)), chunk("BITP", le32(16)),
                            chunk("PACK", le32(0)), chunk("SIZE", le32(2)), pict})),
         std::string(511, 'x'),
         16,
         {0, 0, 0, 0}},
        {"chunks in any order, HEAD ignored",
         chunk("KVXB", cat({pict, chunk("HEAD", head), chunk("NAME", fixedname), sizes8,
                            chunk("PALE", block), chunk("VERS", le32(0x1000))})),
         "old",
         8,
         {2, 1, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        addFile("old.kvx", c.file);
        zo_tbitmap *p = zo_bitmap_load("old.kvx");
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(std::string(p->name), c.name);
        EXPECT_EQ(p->bitpixel, c.bitpixel);
        EXPECT_EQ(pixels(p), (bytes{5, 6}));
        EXPECT_EQ(entry(p, 1), (std::vector<int32_t>(c.entry1, c.entry1 + 4)));
        // The name tells which palette form the case used. The 16-bit case takes neither branch,
        // as it has no PALE.
        if (c.name == "old") {
            // the memory block is copied whole
            EXPECT_EQ(bytes(p->palette + 1024, p->palette + 1536), copies);
        } else if (c.bitpixel == 8) {
            // triplets: the 16-bit copies are computed
            EXPECT_EQ(p->palette[1024 + 2] | p->palette[1024 + 3] << 8, 0x07E0);
        }
        zo_bitmap_free(p);
    }
}

TEST_F(BitmapFileKvx, DamagedChunksAreRefused)
{
    const subchunks good = split(savedpicture8());
    ASSERT_EQ(good.size(), 9u);
    // Removes the sub-chunks with this tag and leaves the others in their order.
    auto without = [&](const char *tag) {
        subchunks l;
        for (const auto &c : good)
            if (c.first != tag)
                l.push_back(c);
        return join(l);
    };
    // Replaces one payload, of any length; join() then writes a size that fits it, so the loader
    // meets a whole chunk with bad content.
    auto with = [&](const char *tag, const bytes &payload) {
        subchunks l = good;
        for (auto &c : l)
            if (c.first == tag)
                c.second = payload;
        return join(l);
    };
    // Each file departs from the good one in a single respect, except "sizes beyond the engine".
    // That one asks for 2^20 x 2^20 pixels of 3 bytes and uses state 5, where SIZE need not equal
    // the pixel bytes, so the dimensions themselves have to be refused. At 24 bits it needs no
    // PALE.
    struct Case {
        const char *what;
        bytes file;
    } cases[] = {
        {"no NAME", without("NAME")},
        {"no SIZX", without("SIZX")},
        {"no SIZY", without("SIZY")},
        {"no BITP", without("BITP")},
        {"no PACK", without("PACK")},
        {"no SIZE", without("SIZE")},
        {"no PALE for 8 bits", without("PALE")},
        {"no PICT", without("PICT")},
        {"VERS too short", with("VERS", {0, 0x19})},
        {"SIZX too short", with("SIZX", {3})},
        {"raw SIZE other than the pixels", with("SIZE", le32(5))},
        {"PICT shorter than SIZE", with("PICT", {1, 2, 3})},
        {"depth 12", with("BITP", le32(12))},
        {"width 0", with("SIZX", le32(0))},
        {"sizes beyond the engine", join({{"VERS", le32(0x1900)},
                                          good[1],
                                          {"SIZX", le32(1 << 20)},
                                          {"SIZY", le32(1 << 20)},
                                          {"BITP", le32(24)},
                                          {"PACK", le32(5)},
                                          {"SIZE", le32(6)},
                                          good[8]})},
        {"state 11", with("PACK", le32(11))},
        {"NAME length 0", with("NAME", {0, 0, 2, 0, 1, 2})},
        {"NAME packed past its chunk", with("NAME", {9, 0, 200, 0, 1, 2})},
        {"PALE not method 3 data", with("PALE", zotest::pattern(12, 9))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        addFile("bad.kvx", c.file);
        zo_tbitmap *p = zo_bitmap_load("bad.kvx");
        EXPECT_EQ(p, nullptr);
        zo_bitmap_free(p);
        // The loader opens chunks while it reads. A refusal must close them again on its way out,
        // or the count would grow from case to case.
        EXPECT_EQ(ptr_tfileglobal->nbfilechunck, 0);
    }
}

TEST_F(BitmapFileKvx, EveryCutOfAFileIsRefused)
{
    // the KVXB size follows each cut, so every sub-chunk in turn is cut or missing
    bytes good = savedpicture8();
    for (size_t n = 8; n < good.size(); n++) {
        bytes cut(good.begin(), good.begin() + n);
        // The low two bytes of the size are enough while the saved file stays below 65536 bytes. A
        // cut at 300 gives 2C 01 00 00. Without this the outer size would point past the file and
        // the sub-chunks would not be put to the test.
        cut[4] = (uint8_t)n, cut[5] = (uint8_t)(n >> 8), cut[6] = 0, cut[7] = 0;
        addFile("cut.kvx", cut);
        zo_tbitmap *p = zo_bitmap_load("cut.kvx");
        EXPECT_EQ(p, nullptr) << "cut at " << n;
        zo_bitmap_free(p);
    }
    // The uncut file loads, so the refusals above come from the cuts.
    addFile("whole.kvx", good);
    zo_tbitmap *p = zo_bitmap_load("whole.kvx");
    EXPECT_NE(p, nullptr);
    zo_bitmap_free(p);
}

TEST_F(BitmapFileKvx, ChunkInsideTheCallersChunk)
{
    // WRAP holds another chunk and two pictures; the caller keeps its chunk open
    bytes first = savedpicture8();
    zo_tbitmap *p = zo_bitmap_create("second", 1, 1, 24);
    ASSERT_EQ(zo_bitmap_save(p, "second.kvx"), 0);
    zo_bitmap_free(p);
    bytes second = written("second.kvx");
    bytes other = chunk("MISC", {1, 2, 3});
    // WRAP's payload is MISC with 8 + 3 = 11 bytes, then the two pictures one after the other.
    addFile("wrap.bin", chunk("WRAP", cat({other, first, second})));
    int32_t size = zo_file_getsize("wrap.bin"), h;
    zo_file_open("wrap.bin", &h, 1);
    ASSERT_GE(h, 0);
    ASSERT_EQ(zo_filechunck_openread(h, size, "WRAP", 0), 0);
    // Starts at the payload's beginning, where MISC lies, so the search has to step over a foreign
    // chunk to reach the first picture.
    zo_tbitmap *a = zo_bitmap_loadchunck(h, size, 0);
    // The offset counts from WRAP's payload, not from the file's start, so WRAP's own 8 header
    // bytes are not part of the sum. It leads straight to the second picture.
    zo_tbitmap *b = zo_bitmap_loadchunck(h, size, (int32_t)(other.size() + first.size()));
    zo_tbitmap *none = zo_bitmap_loadchunck(h, size - 1, 0);
    EXPECT_EQ(ptr_tfileglobal->nbfilechunck, 1) << "the caller's chunk stays open";
    zo_filechunck_close(h);
    zo_file_close(h);
    // Checked after the file is closed, because a failed ASSERT leaves the test at once and would
    // keep the handle open.
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(a->name, "gradient");
    EXPECT_STREQ(b->name, "second");
    EXPECT_EQ(none, nullptr) << "a limit short of the chunk finds nothing";
    zo_bitmap_free(a);
    zo_bitmap_free(b);
}
