// The old paletted format .kvq: the written layout, reading it back, the packing codes,
// short and refused files, and the sides the header can hold.
#include "engine/picture/tests/bitmapfile_fixture.h"

#include "engine/files/zo_crunch.h"

namespace
{

// The tests patch this text at fixed offsets: 0 the magic, 6 the two sides, 16 the colour field,
// 21 the packing code. The 0x1A is the last of the 50 bytes. A side is stored less one, so
// 0000*0000 describes a picture of 1 x 1.
const std::string k_head = "KOLVN 0000*0000 00FF NC 00000000                 \x1A";

// A .kvq file of the header text (50 bytes), a palette of entries (n, 255 - n, n / 2)
// and the data.
bytes kvqfile(const std::string &head, const bytes &data)
{
    bytes b(head.begin(), head.end());
    // Three bytes for each of 256 entries make 768, so the data starts at 50 + 768 = 818, the
    // offset the tests below use.
    for (int i = 0; i < 256; i++)
        b.insert(b.end(), {(uint8_t)i, (uint8_t)(255 - i), (uint8_t)(i / 2)});
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// The pixels of a raw 8-bit picture, without what its data holds behind them.
bytes firstpixels(const zo_tbitmap *p)
{
    // A loaded picture keeps everything behind the palette, so pixels() would also return the 14
    // signature bytes of a saved file. The count therefore comes from the two sides, multiplied as
    // size_t.
    return bytes(p->picture, p->picture + (size_t)p->sizex * p->sizey);
}

// Overwrites exactly as many characters as text has, so the header keeps its 50 bytes and the
// fields behind keep their offsets.
std::string withfield(std::string head, size_t at, const std::string &text)
{
    return head.replace(at, text.size(), text);
}

} // namespace

class BitmapFileKvq : public BitmapFileTest
{
};

TEST_F(BitmapFileKvq, OnePixelFileIs833BytesAndReadsBack)
{
    zo_tbitmap *p = zo_bitmap_create("one", 1, 1, 8);
    p->picture[0] = 7;
    zo_bitmap_setpalette(p, 7, 0, 1, 2, 3);
    ASSERT_EQ(zo_bitmap_savekvq(p, "one.kvq"), 0);
    bytes file = written("one.kvq");
    // 50 header bytes, 768 of palette, 1 pixel and 14 of signature.
    ASSERT_EQ(file.size(), 833u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 50), k_head);
    // Entry 7 starts 3 * 7 = 21 bytes into the palette. The alpha of 0 set above has no place in
    // the three bytes.
    EXPECT_EQ(bytes(file.begin() + 50 + 21, file.begin() + 50 + 24), (bytes{1, 2, 3}));
    EXPECT_EQ(file[818], 7);
    EXPECT_EQ(std::string(file.begin() + 819, file.end()), "Q_Marvesh_Tolk");

    zo_tbitmap *q = zo_bitmap_loadkvq("one.kvq");
    ASSERT_NE(q, nullptr);
    EXPECT_STREQ(q->name, "one");
    EXPECT_EQ(q->sizex, 1);
    EXPECT_EQ(q->sizey, 1);
    EXPECT_EQ(q->bitpixel, 8);
    EXPECT_EQ(q->crunch, 0);
    // everything behind the palette is the picture's data, the signature included
    EXPECT_EQ(q->size, 15);
    EXPECT_EQ(pixels(q), bytes(file.begin() + 818, file.end()));
    EXPECT_EQ(entry(q, 7), (std::vector<int32_t>{255, 1, 2, 3})) << "alpha is not stored";
    EXPECT_EQ(entry(q, 0)[0], 255);

    // what lies behind the pixels is not written again: the same 833 bytes, also after
    // a trip through a KVXB file
    ASSERT_EQ(zo_bitmap_savekvq(q, "again.kvq"), 0);
    EXPECT_EQ(written("again.kvq"), file);
    ASSERT_EQ(zo_bitmap_save(q, "one.kvx"), 0);
    addFile("one.kvx", written("one.kvx"));
    zo_tbitmap *k = zo_bitmap_load("one.kvx");
    ASSERT_NE(k, nullptr);
    // The KVXB file stores the data by its size, so the signature travels along. The save below
    // must count its pixels from the sides, or the signature would appear twice.
    EXPECT_EQ(k->size, 15);
    ASSERT_EQ(zo_bitmap_savekvq(k, "third.kvq"), 0);
    EXPECT_EQ(written("third.kvq"), file);
    zo_bitmap_free(k);
    zo_bitmap_free(q);
    zo_bitmap_free(p);
}

TEST_F(BitmapFileKvq, SizeFieldsAreSidesLessOneInHexadecimal)
{
    zo_tbitmap *p = zo_bitmap_create("big", 320, 200, 8);
    // The last of the 64000 pixels is the only one set here, so a shifted or shortened read shows
    // up in the comparison below.
    p->picture[320 * 200 - 1] = 9;
    ASSERT_EQ(zo_bitmap_savekvq(p, "big.kvq"), 0);
    bytes file = written("big.kvq");
    // 320 - 1 = 319 is 13f and 200 - 1 = 199 is c7. The writer uses small letters; the loop shows
    // that the loader takes capitals as well.
    EXPECT_EQ(std::string(file.begin() + 6, file.begin() + 15), "013f*00c7");
    for (const char *digits : {"013f*00c7", "013F*00C7"}) {
        SCOPED_TRACE(digits);
        std::copy(digits, digits + 9, file.begin() + 6);
        zo_tbitmap *q = load(zo_bitmap_loadkvq, "big2.kvq", file);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->sizex, 320);
        EXPECT_EQ(q->sizey, 200);
        EXPECT_EQ(q->size, 320 * 200 + 14);
        EXPECT_EQ(firstpixels(q), pixels(p));
        zo_bitmap_free(q);
    }
    zo_bitmap_free(p);
}

TEST_F(BitmapFileKvq, DeeperPicturesAreReducedOnACopy)
{
    zo_tbitmap *p = gradient(6, 5, 24);
    ASSERT_EQ(zo_bitmap_savekvq(p, "deep.kvq"), 0);
    EXPECT_EQ(p->bitpixel, 24) << "the caller's picture keeps its depth";
    // The expected picture is made by converting a second copy to 8 bits, so the saved file must
    // hold the same pixels and colours as a direct conversion.
    zo_tbitmap *reduced = zo_bitmap_copy(p);
    zo_bitmap_convert(reduced, 8);
    zo_tbitmap *q = zo_bitmap_loadkvq("deep.kvq");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(firstpixels(q), pixels(reduced));
    for (int32_t i = 0; i < 256; i++) {
        std::vector<int32_t> e = entry(reduced, i);
        // The file has no alpha and the loader fills in 255, so the expected entry gets the same
        // value before the comparison.
        e[0] = 255;
        EXPECT_EQ(entry(q, i), e) << "entry " << i;
    }
    zo_bitmap_free(q);
    zo_bitmap_free(reduced);
    zo_bitmap_free(p);
}

TEST_F(BitmapFileKvq, PackingCodes)
{
    bytes raw = {1, 2, 2, 2, 2, 2, 3, 4};
    bytes packed(zo_crunch_getsize(8));
    // Goes in as the raw length, 8, and comes back as the packed length, to which the buffer is
    // then cut.
    int32_t size = 8;
    ASSERT_EQ(zo_crunch_pack(raw.data(), nullptr, packed.data(), 0, &size, 1), 0);
    packed.resize(size);
    const std::string head = withfield(k_head, 6, "0003*0001");
    struct Case {
        const char *code;
        bytes data;
        // The state expected right after loading. Of the codes tried, only FC in either case marks
        // packed data; the others, XC included, load as raw.
        int32_t crunch;
    } cases[] = {{"NC", raw, 0}, {"nc", raw, 0},    {"MC", raw, 0},
                 {"XC", raw, 0}, {"FC", packed, 1}, {"fc", packed, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        zo_tbitmap *p =
            load(zo_bitmap_loadkvq, "c.kvq", kvqfile(withfield(head, 21, c.code), c.data));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->crunch, c.crunch);
        EXPECT_EQ(p->sizex, 4);
        EXPECT_EQ(p->sizey, 2);
        // a packed picture unpacks on first use
        EXPECT_EQ(zo_bitmap_getrawpixel(p, 3, 1), 4);
        EXPECT_EQ(p->crunch, 0);
        EXPECT_EQ(pixels(p), raw);
        zo_bitmap_free(p);
    }
}

TEST_F(BitmapFileKvq, ShortAndRefusedFiles)
{
    const std::string head = withfield(k_head, 6, "0003*0003");
    zo_tbitmap *p = load(zo_bitmap_loadkvq, "short.kvq", kvqfile(head, {1, 2, 3, 4, 5}));
    ASSERT_NE(p, nullptr);
    // Sides of 0003 mean 4 x 4 = 16 pixels, while the file brings 5.
    EXPECT_EQ(p->size, 16);
    EXPECT_EQ(pixels(p), cat({{1, 2, 3, 4, 5}, bytes(11, 0)})) << "missing pixels are zero";
    zo_bitmap_free(p);

    struct Case {
        const char *what;
        bytes file;
    } cases[] = {
        {"magic", kvqfile(withfield(head, 0, "KOLVX "), {1})},
        {"colour field 0080", kvqfile(withfield(head, 16, "0080"), {1})},
        {"no pixel byte (818 bytes)", kvqfile(head, {})},
        {"shorter than its palette", bytes(k_head.begin(), k_head.end())},
        {"huge from a few bytes", kvqfile(withfield(head, 6, "ffff*ffff"), {1})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(load(zo_bitmap_loadkvq, "r.kvq", c.file), nullptr);
    }
    EXPECT_EQ(zo_bitmap_loadkvq("missing.kvq"), nullptr);
}

TEST_F(BitmapFileKvq, SidesUpTo65536)
{
    zo_tbitmap *edge = zo_bitmap_create("edge", 65536, 1, 8);
    ASSERT_EQ(zo_bitmap_savekvq(edge, "edge.kvq"), 0);
    bytes file = written("edge.kvq");
    EXPECT_EQ(std::string(file.begin() + 6, file.begin() + 15), "ffff*0000");
    zo_tbitmap *q = zo_bitmap_loadkvq("edge.kvq");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->sizex, 65536);
    zo_bitmap_free(q);
    // one more would be written as 0000: refused, and the file kept
    zo_tbitmap *wide = zo_bitmap_create("wide", 65537, 1, 8);
    EXPECT_EQ(zo_bitmap_savekvq(wide, "edge.kvq"), -1);
    // The refusal has to come before the output is touched: 65537 - 1 is 10000 in hexadecimal,
    // five digits for a field of four.
    EXPECT_EQ(written("edge.kvq"), file);
    EXPECT_EQ(zo_bitmap_savekvq(nullptr, "edge.kvq"), -1);
    zo_bitmap_free(wide);
    zo_bitmap_free(edge);
}
