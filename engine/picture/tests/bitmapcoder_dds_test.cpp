// DDS pictures: files written by an outside tool against that tool's own decoding, the
// three block kinds, header checks, mipmaps, short files and sides that are not
// multiples of 4.
#include "bitmapfile_fixture.h"

#include "engine/picture/zo_bitmapcoder.h"

namespace
{

class BitmapCoderDds : public BitmapFileTest
{
protected:
    // The 128-byte header of a DDS file.
    static bytes header(uint32_t sizex, uint32_t sizey, const char *fourcc, uint32_t mipmaps = 1)
    {
        bytes b = {'D', 'D', 'S', ' '};
        for (uint32_t v : {124u, 0x1007u, sizey, sizex, 0u, 0u, mipmaps})
            zotest::putLE32(b, v);
        for (int32_t i = 0; i < 11; i++)
            zotest::putLE32(b, 0);
        zotest::putLE32(b, 32);
        zotest::putLE32(b, 4);
        b.insert(b.end(), fourcc, fourcc + 4);
        for (int32_t i = 0; i < 10; i++)
            zotest::putLE32(b, 0);
        return b;
    }

    // A flat DXT1 block of the 5-6-5 word.
    static bytes flatblock(uint16_t word)
    {
        return {(uint8_t)word, (uint8_t)(word >> 8), 0, 0, 0, 0, 0, 0};
    }

    // The largest channel difference between the picture and raw rows of the channels
    // (red, green, blue and, with 4, alpha); -1 when the sizes differ.
    static int32_t maxdifference(zo_tbitmap *p, const bytes &expected, int32_t channels)
    {
        if ((int64_t)p->sizex * p->sizey * channels != (int64_t)expected.size())
            return -1;
        int32_t worst = 0;
        for (int32_t y = 0; y < p->sizey; y++)
            for (int32_t x = 0; x < p->sizex; x++) {
                std::vector<int32_t> c = color(p, x, y);
                const uint8_t *e = expected.data() + (y * p->sizex + x) * channels;
                for (int32_t k = 0; k < channels; k++)
                    worst = std::max(worst, std::abs(c[k == 3 ? 0 : k + 1] - e[k]));
            }
        return worst;
    }
};

// Files made by ImageMagick (tests/data/make_dds.sh). Our decoder expands the 5-6-5
// words without filling the low bits, the tool fills them: colours differ by up to 7,
// and one more where an interpolated colour rounds the other way. Alpha differs by at
// most 1 (rounding of the interpolation).
TEST_F(BitmapCoderDds, FilesOfAnOutsideToolDecodeCloseToItsOwnDecoding)
{
    struct {
        const char *name;
        int32_t sizex, sizey, bitpixel, channels, tolerance;
    } cases[] = {
        {"dxt1_13x11.dds", 13, 11, 24, 3, 8},
        {"dxt5_16x8.dds", 16, 8, 32, 4, 8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        zo_tbitmap *p = load(zo_bitmap_loaddds, c.name, fixture(c.name));
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(p->name, "zotc");
        EXPECT_EQ(p->sizex, c.sizex);
        EXPECT_EQ(p->sizey, c.sizey);
        EXPECT_EQ(p->bitpixel, c.bitpixel);
        EXPECT_EQ(p->crunch, 0);
        std::string ext = c.channels == 3 ? ".rgb" : ".rgba";
        bytes reference = fixture(std::string(c.name) + ext);
        int32_t worst = maxdifference(p, reference, c.channels);
        EXPECT_GE(worst, 0);
        EXPECT_LE(worst, c.tolerance);
        if (c.channels == 4) {
            int32_t alphaworst = 0;
            for (int32_t i = 0; i < p->sizex * p->sizey; i++)
                alphaworst =
                    std::max(alphaworst, std::abs(p->picture[4 * i] - reference[4 * i + 3]));
            EXPECT_LE(alphaworst, 1);
        }
        zo_bitmap_free(p);
    }
}

// 64 x 32 pixels are 16 x 8 blocks of 8 bytes: 1024 bytes. Each block is flat in its own
// colour, so every pixel shows its block's word.
TEST_F(BitmapCoderDds, Dxt1GivesA24BitPictureOfTheBlockGrid)
{
    bytes file = header(64, 32, "DXT1");
    for (int32_t j = 0; j < 8; j++)
        for (int32_t i = 0; i < 16; i++) {
            bytes b = flatblock((uint16_t)(i << 11 | j << 5 | (31 - i)));
            file.insert(file.end(), b.begin(), b.end());
        }
    ASSERT_EQ(file.size(), 128u + 1024u);
    zo_tbitmap *p = load(zo_bitmap_loaddds, "grid.dds", file);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->name, "zotc");
    EXPECT_EQ(p->sizex, 64);
    EXPECT_EQ(p->sizey, 32);
    EXPECT_EQ(p->bitpixel, 24);
    for (int32_t y = 0; y < 32; y += 3)
        for (int32_t x = 0; x < 64; x += 5)
            ASSERT_EQ(color(p, x, y),
                      (std::vector<int32_t>{255, x / 4 * 8, y / 4 * 4, (31 - x / 4) * 8}))
                << x << ", " << y;
    zo_bitmap_free(p);
}

TEST_F(BitmapCoderDds, Dxt3AndDxt5GiveThirtyTwoBitsWithTheirAlphaBlocks)
{
    // explicit alpha: pixel i has nibble i; interpolated: 240 and 16, indices 0 and 1
    bytes dxt3 = header(4, 4, "DXT3"), dxt5 = header(4, 4, "dxt5");
    for (int32_t i = 0; i < 8; i++)
        dxt3.push_back((uint8_t)(2 * i | (2 * i + 1) << 4));
    dxt5.insert(dxt5.end(), {240, 16, 0x08, 0x82, 0x20, 0x08, 0x82, 0x20}); // 0, 1, 0, 1...
    bytes colour = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
    dxt3.insert(dxt3.end(), colour.begin(), colour.end());
    dxt5.insert(dxt5.end(), colour.begin(), colour.end());
    zo_tbitmap *p3 = load(zo_bitmap_loaddds, "a.dds", dxt3);
    zo_tbitmap *p5 = load(zo_bitmap_loaddds, "b.dds", dxt5);
    ASSERT_NE(p3, nullptr);
    ASSERT_NE(p5, nullptr);
    EXPECT_EQ(p3->bitpixel, 32);
    EXPECT_EQ(p5->bitpixel, 32);
    for (int32_t i = 0; i < 16; i++) {
        EXPECT_EQ(color(p3, i & 3, i >> 2), (std::vector<int32_t>{16 * i, 248, 0, 0})) << i;
        EXPECT_EQ(color(p5, i & 3, i >> 2)[0], (i & 1) ? 16 : 240) << i;
    }
    zo_bitmap_free(p3);
    zo_bitmap_free(p5);
}

TEST_F(BitmapCoderDds, HeaderChecksRefuseEverythingElse)
{
    bytes good = header(8, 4, "DXT1");
    bytes blocks(16, 0x5A);
    good.insert(good.end(), blocks.begin(), blocks.end());
    auto with = [&](size_t at, const bytes &value) {
        bytes b = good;
        std::copy(value.begin(), value.end(), b.begin() + (long)at);
        return b;
    };
    auto le = [](uint32_t v) {
        bytes b;
        zotest::putLE32(b, v);
        return b;
    };
    struct {
        const char *what;
        bytes file;
    } refused[] = {
        {"magic", with(0, {'D', 'D', 'X', ' '})},
        {"header size", with(4, le(123))},
        {"pixel format size", with(76, le(24))},
        {"uncompressed", with(84, le(0))},
        {"DXT2", with(84, {'D', 'X', 'T', '2'})},
        {"zero width", with(16, le(0))},
        {"zero height", with(12, le(0))},
        {"negative width", with(16, le(0x80000000u))},
        {"huge for its file", with(16, le(60000))},
        {"header cut", bytes(good.begin(), good.begin() + 127)},
        {"empty", bytes()},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.what);
        zo_tbitmap *p = load(zo_bitmap_loaddds, "bad.dds", c.file);
        EXPECT_EQ(p, nullptr);
        zo_bitmap_free(p);
    }
    EXPECT_EQ(zo_bitmap_loaddds("missing.dds"), nullptr);
    EXPECT_EQ(zo_bitmap_loaddds(nullptr), nullptr);
    // letters compare without case
    zo_tbitmap *p = load(zo_bitmap_loaddds, "lower.dds", with(0, {'d', 'd', 's', ' '}));
    EXPECT_NE(p, nullptr);
    zo_bitmap_free(p);
}

TEST_F(BitmapCoderDds, OnlyTheFirstMipmapLevelIsRead)
{
    bytes level0 = flatblock(0xF800), level1 = flatblock(0x001F);
    bytes plain = header(4, 4, "DXT1"), mipmapped = header(4, 4, "DXT1", 3);
    plain.insert(plain.end(), level0.begin(), level0.end());
    mipmapped.insert(mipmapped.end(), level0.begin(), level0.end());
    for (int32_t i = 0; i < 2; i++)
        mipmapped.insert(mipmapped.end(), level1.begin(), level1.end());
    zo_tbitmap *a = load(zo_bitmap_loaddds, "plain.dds", plain);
    zo_tbitmap *b = load(zo_bitmap_loaddds, "mip.dds", mipmapped);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(color(b, 3, 3), (std::vector<int32_t>{255, 248, 0, 0}));
    EXPECT_EQ(pixels(a), pixels(b));
    zo_bitmap_free(a);
    zo_bitmap_free(b);
}

// The block grid of a 5 x 3 picture is 2 x 1 blocks: the file holds both, and column 4
// comes from the second. A file cut short decodes the blocks it has; the missing ones
// stay zero.
TEST_F(BitmapCoderDds, OddSidesReadTheWholeBlockGridAndShortFilesStayZero)
{
    bytes file = header(5, 3, "DXT1");
    for (uint16_t word : {0xF800, 0x07E0}) {
        bytes b = flatblock(word);
        file.insert(file.end(), b.begin(), b.end());
    }
    zo_tbitmap *p = load(zo_bitmap_loaddds, "odd.dds", file);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(color(p, 3, 2), (std::vector<int32_t>{255, 248, 0, 0}));
    EXPECT_EQ(color(p, 4, 2), (std::vector<int32_t>{255, 0, 252, 0}));
    zo_bitmap_free(p);

    file.resize(128 + 8 + 3); // the second block cut
    p = load(zo_bitmap_loaddds, "short.dds", file);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(color(p, 3, 0), (std::vector<int32_t>{255, 248, 0, 0}));
    EXPECT_EQ(color(p, 4, 0), (std::vector<int32_t>{255, 0, 0, 0}));
    zo_bitmap_free(p);
}

TEST_F(BitmapCoderDds, TheFormatDispatchReadsDds)
{
    addFile("disp.dds", fixture("dxt1_13x11.dds"));
    zo_tbitmap *p = zo_bitmap_loadall("disp.dds");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->sizex, 13);
    EXPECT_EQ(p->bitpixel, 24);
    zo_bitmap_free(p);
}

} // namespace
