// GIF pictures: a file made by an outside tool read pixel-exact, interlace passes,
// damaged streams, and the writer's layout, limits and round trips.
#include "engine/picture/tests/bitmapfile_fixture.h"

namespace
{

// Offsets in a file written by the engine: screen, 768-byte table, descriptor.
constexpr size_t k_descriptor = 6 + 7 + 768; // the separator 0x2C
constexpr size_t k_height = k_descriptor + 7;
constexpr size_t k_flags = k_descriptor + 9;
constexpr size_t k_codesize = k_descriptor + 10;

} // namespace

class BitmapFileGif : public BitmapFileTest
{
protected:
    // The engine's GIF of the picture.
    bytes save(zo_tbitmap *p)
    {
        EXPECT_EQ(zo_bitmap_savegif(p, "out.gif"), 0);
        return written("out.gif");
    }

    // A w x h 8-bit picture whose pixel i is first + i, with a palette of distinct colours.
    static zo_tbitmap *counting(int32_t w, int32_t h, int32_t first)
    {
        zo_tbitmap *p = zo_bitmap_create("count", w, h, 8);
        for (int32_t i = 0; i < p->size; i++)
            p->picture[i] = (uint8_t)(first + i);
        for (int32_t i = 0; i < 256; i++)
            zo_bitmap_setpalette(p, i, 0, i, 255 - i, (i * 5) & 255);
        return p;
    }
};

TEST_F(BitmapFileGif, InterlacedFileWithExtensionsReadsLikeAnOutsideReader)
{
    // the graphic control extension's delay byte and the comment hold 0x2C bytes
    zo_tbitmap *p =
        load(zo_bitmap_loadgif, "art/gif89_interlaced.gif", fixture("gif89_interlaced.gif"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(compare(p, fixture("gif89_interlaced.gif.rgb"), 3), "");
    EXPECT_STREQ(p->name, "gif89_interlaced");
    EXPECT_EQ(p->bitpixel, 8);
    EXPECT_EQ(p->crunch, 0);
    EXPECT_EQ(entry(p, 0)[0], 255);
    EXPECT_EQ(entry(p, 200), (std::vector<int32_t>{255, 0, 0, 0})) << "beyond the table: black";
    zo_bitmap_free(p);
}

TEST_F(BitmapFileGif, Signatures)
{
    zo_tbitmap *p = counting(2, 2, 1);
    bytes good = save(p);
    zo_bitmap_free(p);
    struct Case {
        const char *signature;
        bool read;
    } cases[] = {
        {"GIF87a", true}, {"gif89a", true}, {"GIF89A", true}, {"GIF88a", false}, {"JFIF87", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.signature);
        bytes file = good;
        std::copy(c.signature, c.signature + 6, file.begin());
        zo_tbitmap *q = load(zo_bitmap_loadgif, "sig.gif", file);
        EXPECT_EQ(q != nullptr, c.read);
        if (q) {
            EXPECT_EQ(pixels(q), (bytes{1, 2, 3, 4}));
        }
        zo_bitmap_free(q);
    }
    EXPECT_EQ(load(zo_bitmap_loadgif, "short.gif", bytes(good.begin(), good.begin() + 12)),
              nullptr);
    EXPECT_EQ(zo_bitmap_loadgif("missing.gif"), nullptr);
}

TEST_F(BitmapFileGif, InterlacePassesFillRowsInTheirOrder)
{
    struct Case {
        int32_t height;
        std::vector<int32_t> rows; // the row of each stored line, in order
    } cases[] = {
        {10, {0, 8, 4, 2, 6, 1, 3, 5, 7, 9}},
        {3, {0, 2, 1}}, // the second pass starts past the picture
        {1, {0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.height);
        zo_tbitmap *p = counting(1, c.height, 0);
        bytes file = save(p);
        zo_bitmap_free(p);
        file[k_flags] |= 0x40;
        zo_tbitmap *q = load(zo_bitmap_loadgif, "inter.gif", file);
        ASSERT_NE(q, nullptr);
        for (int32_t line = 0; line < c.height; line++)
            EXPECT_EQ(q->picture[c.rows[line]], line) << "line " << line;
        zo_bitmap_free(q);
    }
}

TEST_F(BitmapFileGif, DamagedHeadersAndStreams)
{
    zo_tbitmap *p = counting(4, 4, 1);
    const bytes good = save(p);
    zo_bitmap_free(p);
    auto patched = [&](size_t at, std::initializer_list<uint8_t> b) {
        bytes f = good;
        std::copy(b.begin(), b.end(), f.begin() + at);
        return f;
    };
    bytes first2rows(8);
    for (int i = 0; i < 8; i++)
        first2rows[i] = (uint8_t)(i + 1);
    struct Case {
        const char *what;
        bytes file;
        int32_t sizey; // 0: no picture
        bytes pixels;
    } cases[] = {
        {"width 0", patched(k_descriptor + 5, {0, 0}), 0, {}},
        {"height 0", patched(k_height, {0, 0}), 0, {}},
        {"code size 1: nothing decoded", patched(k_codesize, {1}), 4, bytes(16, 0)},
        {"code size 9: nothing decoded", patched(k_codesize, {9}), 4, bytes(16, 0)},
        {"more lines than the height", patched(k_height, {2, 0}), 2, first2rows},
        {"a trailer before any image", patched(13 + 768, {0x3B}), 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        zo_tbitmap *q = load(zo_bitmap_loadgif, "bad.gif", c.file);
        if (c.sizey == 0) {
            EXPECT_EQ(q, nullptr);
            continue;
        }
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->sizey, c.sizey);
        EXPECT_EQ(pixels(q), c.pixels);
        zo_bitmap_free(q);
    }
}

TEST_F(BitmapFileGif, CutFilesKeepWhatWasDecoded)
{
    // every cut: no picture before the descriptor is whole; after it, a 13 x 11 picture
    // whose pixels are those of the whole file or zero, fewer of them as the cut is early
    const bytes good = fixture("gif89_interlaced.gif");
    zo_tbitmap *whole = load(zo_bitmap_loadgif, "whole.gif", good);
    ASSERT_NE(whole, nullptr);
    const size_t descriptorend = 0x89; // the image descriptor ends there
    ASSERT_EQ(good[descriptorend - 10], 0x2C);
    int32_t before = 0;
    for (size_t n = 0; n < good.size(); n++) {
        zo_tbitmap *q = load(zo_bitmap_loadgif, "cut.gif", bytes(good.begin(), good.begin() + n));
        if (n < descriptorend) {
            EXPECT_EQ(q, nullptr) << "cut at " << n;
            zo_bitmap_free(q);
            continue;
        }
        ASSERT_NE(q, nullptr) << "cut at " << n;
        int32_t decoded = 0;
        for (int32_t i = 0; i < q->size; i++) {
            EXPECT_TRUE(q->picture[i] == whole->picture[i] || q->picture[i] == 0);
            decoded += q->picture[i] == whole->picture[i];
        }
        EXPECT_GE(decoded, before) << "cut at " << n;
        before = decoded;
        zo_bitmap_free(q);
    }
    EXPECT_EQ(before, whole->size);
    zo_bitmap_free(whole);
}

TEST_F(BitmapFileGif, WriterLayoutOfOnePixel)
{
    zo_tbitmap *p = counting(1, 1, 5);
    bytes file = save(p);
    bytes expected = {'G', 'I', 'F', '8', '7', 'a', 1, 0, 1, 0, 0xF7, 0, 0};
    for (int32_t i = 0; i < 256; i++)
        expected.insert(expected.end(), {(uint8_t)i, (uint8_t)(255 - i), (uint8_t)(i * 5)});
    // clear 256, the pixel 5 and end 257, nine bits each, least significant bit first
    bytes tail = {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 8, 4, 0x00, 0x0B, 0x04, 0x04, 0, 0x3B};
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(file, expected);
    zo_bitmap_free(p);
}

TEST_F(BitmapFileGif, RoundTripsThroughTheReader)
{
    // a flat picture (long strings), noise (the table fills and starts over), a 24-bit
    // picture reduced on the way; the caller's picture keeps its depth and state
    zo_tbitmap *flat = zo_bitmap_create("flat", 300, 40, 8);
    zo_tbitmap *noise = counting(90, 70, 0);
    bytes n = zotest::pattern(90 * 70, 4);
    std::copy(n.begin(), n.end(), noise->picture);
    zo_tbitmap *deep = gradient(17, 9, 24);
    ASSERT_EQ(zo_bitmap_crunch(deep, 5), 0);
    for (zo_tbitmap *p : {flat, noise, deep}) {
        SCOPED_TRACE(p->name);
        save(p);
        zo_tbitmap *q = zo_bitmap_loadgif("out.gif");
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->sizex, p->sizex);
        EXPECT_EQ(q->sizey, p->sizey);
        if (p->bitpixel == 8) {
            EXPECT_EQ(pixels(q), pixels(p));
            for (int32_t i = 0; i < 256; i++) {
                std::vector<int32_t> e = entry(p, i);
                e[0] = 255; // alpha is not stored
                EXPECT_EQ(entry(q, i), e);
            }
        } else {
            zo_tbitmap *reduced = zo_bitmap_copy(p);
            zo_bitmap_convert(reduced, 8);
            EXPECT_EQ(pixels(q), pixels(reduced));
            zo_bitmap_free(reduced);
        }
        zo_bitmap_free(q);
    }
    EXPECT_EQ(deep->bitpixel, 24);
    EXPECT_EQ(deep->crunch, 5);
    zo_bitmap_free(flat);
    zo_bitmap_free(noise);
    zo_bitmap_free(deep);
}

TEST_F(BitmapFileGif, SidesAbove65535AreRefusedAndTheFileKept)
{
    zo_tbitmap *small = counting(1, 1, 0);
    bytes before = save(small);
    zo_tbitmap *wide = zo_bitmap_create("wide", 65536, 1, 8);
    EXPECT_EQ(zo_bitmap_savegif(wide, "out.gif"), -1);
    EXPECT_EQ(written("out.gif"), before);
    EXPECT_EQ(zo_bitmap_savegif(nullptr, "out.gif"), -1);
    zo_bitmap_free(wide);
    zo_bitmap_free(small);
}
