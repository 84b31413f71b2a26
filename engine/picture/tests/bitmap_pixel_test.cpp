// Pixel access, resizing, palette writes and remapping, and the alpha tests.
#include "bitmap_fixture.h"

#include <climits>

namespace
{

using V = std::vector<int32_t>;

// One depth's sample: the bytes in data go in as the second pixel, raw is the expected
// zo_bitmap_getrawpixel value and color the expected alpha, red, green and blue. Using pixel (1,
// 0) instead of (0, 0) makes a wrong byte offset for the depth show up.
struct PixelCase {
    int32_t bits;
    bytes data; // pixel (1, 0) of a 2 x 1 picture
    uint32_t raw;
    V color;
};

TEST_F(BitmapTest, RawAndColourReadsByDepth)
{
    // At 8 bits the raw value is the palette index and the colour comes from the default palette.
    // 16-bit pixels are stored low byte first, so 0x1F, 0xF8 reads as 0xF81F: red 31 and blue 31,
    // each shifted up to 248. Depths without stored alpha report 255, and a 24-bit raw value
    // carries that 0xFF in its top byte.
    const PixelCase cases[] = {
        {8, {0x24}, 0x24, {0, 36, 0, 145}},
        {16, {0x1F, 0xF8}, 0xF81F, {255, 248, 0, 248}},
        {16, {0xE0, 0x07}, 0x07E0, {255, 0, 252, 0}},
        {24, {10, 20, 30}, 0xFF1E140A, {255, 10, 20, 30}},
        {32, {200, 10, 20, 30}, 0x1E140AC8, {200, 10, 20, 30}},
    };
    for (const PixelCase &c : cases) {
        SCOPED_TRACE(c.bits);
        // Zero bytes for pixel (0, 0) come first, one pixel's worth at the depth, so the sample
        // starts at pixel (1, 0).
        bytes data((size_t)(c.bits / 8), 0);
        data.insert(data.end(), c.data.begin(), c.data.end());
        zo_tbitmap *p = make(2, 1, c.bits, data);
        EXPECT_EQ((uint32_t)zo_bitmap_getrawpixel(p, 1, 0), c.raw);
        EXPECT_EQ(color(p, 1, 0), c.color);
        zo_bitmap_free(p);
    }
}

TEST_F(BitmapTest, SetRawPixelWritesLowBytesFirst)
{
    // Only as many low bytes as the depth holds are kept: at 24 bits the 0x12 is dropped, and the
    // read returns 0xFF in its place.
    struct {
        int32_t bits;
        uint32_t value;
        bytes stored;
        uint32_t readback;
    } cases[] = {
        {8, 0x12345678, {0x78}, 0x78},
        {16, 0x12345678, {0x78, 0x56}, 0x5678},
        {24, 0x12345678, {0x78, 0x56, 0x34}, 0xFF345678},
        {32, 0x12345678, {0x78, 0x56, 0x34, 0x12}, 0x12345678},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bits);
        zo_tbitmap *p = zo_bitmap_create("p", 2, 2, c.bits);
        zo_bitmap_setrawpixel(p, 1, 1, (int32_t)c.value);
        // The whole block is compared, so a write that spills into a neighbouring pixel fails too.
        // Pixel (1, 1) of a 2 x 2 picture is pixel number 3, which at 24 bits starts at byte 9.
        bytes want((size_t)p->size, 0);
        for (size_t i = 0; i < c.stored.size(); i++)
            want[(size_t)(3 * c.bits / 8) + i] = c.stored[i];
        EXPECT_EQ(pixels(p), want);
        EXPECT_EQ((uint32_t)zo_bitmap_getrawpixel(p, 1, 1), c.readback);
        // outside positions are ignored
        for (auto xy : {std::pair<int, int>{2, 0}, {0, 2}, {-1, 0}, {0, -1}}) {
            // Writing -1 would set every byte of a pixel to 0xFF, so a position that wrapped onto
            // another row would show in the comparison after the loop.
            zo_bitmap_setrawpixel(p, xy.first, xy.second, -1);
            EXPECT_EQ(zo_bitmap_getrawpixel(p, xy.first, xy.second), 0);
        }
        EXPECT_EQ(pixels(p), want);
        zo_bitmap_free(p);
    }
}

TEST_F(BitmapTest, GetPixelClampsThePosition)
{
    // Each pixel stores its own position: x in the lowest byte and y in the next. At 32 bits the
    // lowest byte is alpha and the next is red, so the colour read back names the pixel that was
    // really used, as in {2, 0, 0, 0} for position (5, -1).
    zo_tbitmap *p = zo_bitmap_create("p", 3, 4, 32);
    for (int32_t y = 0; y < 4; y++)
        for (int32_t x = 0; x < 3; x++)
            zo_bitmap_setrawpixel(p, x, y, x | y << 8);
    struct {
        int32_t x, y, wantx, wanty;
    } cases[] = {{-3, 14, 0, 3}, {5, -1, 2, 0}, {INT32_MIN, INT32_MAX, 0, 3}, {1, 2, 1, 2}};
    for (const auto &c : cases)
        EXPECT_EQ(color(p, c.x, c.y), (V{c.wantx, c.wanty, 0, 0})) << c.x << "," << c.y;
    zo_bitmap_free(p);
}

// Rows of 8-bit pixels 0, 1, 2 ... so that each output names its source pixel.
zo_tbitmap *numbered(int32_t sizex, int32_t sizey)
{
    // The byte value wraps after 255, so values name their source pixel uniquely only in pictures
    // of up to 256 pixels. The caller frees the picture.
    zo_tbitmap *p = zo_bitmap_create("n", sizex, sizey, 8);
    for (int32_t i = 0; i < sizex * sizey; i++)
        p->picture[i] = (uint8_t)i;
    return p;
}

TEST_F(BitmapTest, ChangeSizeTakesTheNearestSourcePixel)
{
    // The step is the old size times 256 divided by the new size, rounded down, and output pixel i
    // reads source pixel i * step / 256. For 5 to 3 the positions are 0, 426 and 852, which give
    // source pixels 0, 1 and 3.
    struct {
        int32_t w, h, neww, newh;
        bytes want;
    } cases[] = {
        {4, 1, 3, 1, {0, 1, 2}},     {4, 1, 8, 1, {0, 0, 1, 1, 2, 2, 3, 3}},
        {5, 1, 3, 1, {0, 1, 3}},     // steps of 426/256
        {3, 3, 2, 2, {0, 1, 3, 4}},  // steps of 384/256, no half-pixel offset
        {2, 2, 3, 1, {0, 0, 1}},     // x steps of 170/256, y step 512/256
        {4, 1, 4, 1, {0, 1, 2, 3}},  // same size: nothing
        {4, 1, 0, 1, {0, 1, 2, 3}},  // a size below 1: nothing
        {4, 1, 2, -2, {0, 1, 2, 3}}, // likewise
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " -> " << c.neww << "x" << c.newh);
        zo_tbitmap *p = numbered(c.w, c.h);
        zo_bitmap_changesize(p, c.neww, c.newh);
        // One pixel is one byte here, so the byte size and width times height must both equal the
        // length of want. For refused sizes want is the old content.
        EXPECT_EQ(pixels(p), c.want);
        EXPECT_EQ(zo_bitmap_getsize(p), (int32_t)c.want.size());
        EXPECT_EQ(zo_bitmap_getsizex(p) * zo_bitmap_getsizey(p), (int32_t)c.want.size());
        zo_bitmap_free(p);
    }
}

TEST_F(BitmapTest, ChangeSizeCopiesWholePixelsAndKeepsThePalette)
{
    zo_tbitmap *p = zo_bitmap_create("p", 2, 1, 24);
    zo_bitmap_setrawpixel(p, 0, 0, 0x030201);
    zo_bitmap_setrawpixel(p, 1, 0, 0x060504);
    zo_bitmap_setpalette(p, 1, 1, 2, 3, 4);
    // The picture is packed first to check that resizing unpacks the pixels before it samples them
    // and leaves the result raw.
    ASSERT_EQ(zo_bitmap_crunch(p, 1), 0);
    zo_bitmap_changesize(p, 4, 2);
    EXPECT_EQ(zo_bitmap_getcrunch(p), 0);
    EXPECT_EQ(zo_bitmap_getbitpixel(p), 24);
    // Both steps are 128/256: the columns read source pixels 0, 0, 1, 1, and the two output rows
    // both read source row 0. A pixel's three bytes stay together.
    bytes row = {1, 2, 3, 1, 2, 3, 4, 5, 6, 4, 5, 6};
    bytes want = row;
    want.insert(want.end(), row.begin(), row.end());
    EXPECT_EQ(pixels(p), want);
    EXPECT_EQ(entry(p, 1), (V{1, 2, 3, 4}));
    zo_bitmap_free(p);
}

TEST_F(BitmapTest, SetSizeKeepsTheTopLeftAreaAndZeroFillsTheRest)
{
    zo_tbitmap *p = numbered(4, 4);
    // Columns 0 and 1 of the four old rows survive, repacked to the new row width of 2; rows 4 and
    // 5 are new and zero.
    zo_bitmap_setsize(p, 2, 6);
    EXPECT_EQ(pixels(p), (bytes{0, 1, 4, 5, 8, 9, 12, 13, 0, 0, 0, 0}));
    // The third column is 0, not the 2 that stood there at first: the earlier cut to two columns
    // discarded it for good.
    zo_bitmap_setsize(p, 3, 1);
    EXPECT_EQ(pixels(p), (bytes{0, 1, 0}));
    EXPECT_EQ(zo_bitmap_getsize(p), 3);
    zo_bitmap_free(p);
}

TEST_F(BitmapTest, ResizingRefusesBadAndOversizedCanvases)
{
    // Neither area fits 32 bits, yet both would wrap to positive numbers: 70000 x 70000 to
    // 605032704 and 100000 x 100000 to 1410065408. A test for a negative product would therefore
    // miss them.
    zo_tbitmap *p = numbered(4, 1);
    zo_bitmap_setsize(p, 0, 4);
    zo_bitmap_setsize(p, 70000, 70000);
    zo_bitmap_changesize(p, 100000, 100000);
    EXPECT_EQ(pixels(p), (bytes{0, 1, 2, 3}));
    EXPECT_EQ(zo_bitmap_getsizex(p), 4);
    EXPECT_TRUE(printed("zo_bitmap_setsize() error: [n] bad size or depth!"));
    EXPECT_TRUE(printed("zo_bitmap_changesize() error: [n] bad size or depth!"));
    zo_bitmap_free(p);
}

TEST_F(BitmapTest, PaletteWritesRewriteTheSixteenBitCopies)
{
    zo_tbitmap *p = zo_bitmap_create("p", 1, 1, 8);
    // The palette block holds 256 entries of four bytes (alpha, red, green, blue), then from byte
    // 1024 a two-byte 5-6-5 copy of each entry. Entry 9's copy is therefore at 1024 + 18. The
    // pointer is kept across the writes below, which must change the block in place.
    const uint8_t *pal = (const uint8_t *)zo_bitmap_getptrpalette(p);
    zo_bitmap_setpalette(p, 9, 0x1FF, 0xF8, 0xFC, 0x08);
    EXPECT_EQ(entry(p, 9), (V{0xFF, 0xF8, 0xFC, 0x08}));
    EXPECT_EQ(pal[1024 + 18], 0xE1); // green's low bits 111 in 7-5, blue 00001
    EXPECT_EQ(pal[1024 + 19], 0xFF); // red 11111, green's high bits 111

    // Entry 256 would fall on byte 1024, the first 16-bit copy, so the whole block is compared and
    // not just the entries.
    bytes before(pal, pal + ZO_BITMAP_PALETTESIZE);
    zo_bitmap_setpalette(p, 256, 1, 1, 1, 1);
    zo_bitmap_setpalette(p, -1, 1, 1, 1, 1);
    EXPECT_EQ(bytes(pal, pal + ZO_BITMAP_PALETTESIZE), before);

    bytes entries(1024);
    for (int32_t i = 0; i < 1024; i++)
        entries[i] = (uint8_t)(i * 7);
    // The caller passes only the 1024 entry bytes; the 16-bit copies have to be rebuilt from them,
    // low byte first and without the alpha.
    zo_bitmap_setallpalette(p, entries.data());
    for (int32_t i = 0; i < 256; i++) {
        int32_t w = zo_bitmap_pixelconvert24to16(entries[4 * i + 1], entries[4 * i + 2],
                                                 entries[4 * i + 3]);
        ASSERT_EQ(pal[1024 + 2 * i] | pal[1024 + 2 * i + 1] << 8, w) << i;
    }
    // a direct write to the entries is picked up by updatepalette
    ((uint8_t *)zo_bitmap_getptrpalette(p))[4 * 3 + 1] = 0xFF;
    zo_bitmap_updatepalette(p);
    // Byte 1024 + 7 is the high byte of entry 3's copy. Red fills its top five bits; the mask
    // leaves out the three green bits below.
    EXPECT_EQ(pal[1024 + 7] & 0xF8, 0xF8);
    zo_bitmap_free(p);
}

TEST_F(BitmapTest, ChangePaletteMovesPixelsToTheNearestEntry)
{
    // entry 5 is (0, 160, 0, 0), entry 7 (0, 150, 0, 0), the others far-away blues
    struct {
        const char *what;
        bool twin;    // entry 2 holds entry 5's old colour
        V newcolor;   // for entry 5
        int32_t want; // where entry 5's pixels end
    } cases[] = {
        {"moved far: the old colour's twin takes the pixels", true, {0, 0, 0, 255}, 2},
        {"same colour again: the lowest equal entry wins", true, {0, 160, 0, 0}, 2},
        {"nudged: the new colour is nearest", false, {0, 161, 0, 0}, 5},
        {"moved far without a twin: the nearest other entry", false, {0, 0, 0, 255}, 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        zo_tbitmap *p = make(4, 1, 8, {5, 1, 5, 7});
        // This fill must come before the special entries, which overwrite three of its blues.
        // Every entry needs a known colour, or a default one could turn out nearest.
        for (int32_t i = 0; i < 256; i++)
            zo_bitmap_setpalette(p, i, 0, 0, 0, 255 - i % 200);
        if (c.twin)
            zo_bitmap_setpalette(p, 2, 0, 160, 0, 0);
        zo_bitmap_setpalette(p, 5, 0, 160, 0, 0);
        zo_bitmap_setpalette(p, 7, 0, 150, 0, 0);
        // The search uses the palette with the new colour already in it, but looks for the old
        // colour (0, 160, 0, 0). Nudged to red 161, entry 5 is 1 away and beats entry 7, which is
        // 10 away; moved to blue, it loses to entry 7.
        zo_bitmap_changepalette(p, 5, c.newcolor[0], c.newcolor[1], c.newcolor[2], c.newcolor[3]);
        EXPECT_EQ(pixels(p), (bytes{(uint8_t)c.want, 1, (uint8_t)c.want, 7}));
        EXPECT_EQ(entry(p, 5), c.newcolor);
        zo_bitmap_free(p);
    }
}

TEST_F(BitmapTest, ChangePaletteKeepsPixelsWhenNothingLowerIsAsClose)
{
    zo_tbitmap *p = make(3, 1, 8, {5, 6, 5});
    for (int32_t i = 0; i < 256; i++)
        zo_bitmap_setpalette(p, i, 0, 0, 0, i); // every entry a distinct blue
    ASSERT_EQ(zo_bitmap_crunch(p, 1), 0);       // packed pixels are unpacked, then remapped
    zo_bitmap_changepalette(p, 5, 0, 0, 0, 5);  // its own colour: no other entry equals it
    EXPECT_EQ(pixels(p), (bytes{5, 6, 5}));
    zo_bitmap_changepalette(p, 5, 0, 0, 0, 200); // far away: entry 4 and 6 are as close
    // Entries 4 and 6 are both one step of blue from the old colour, and the tie goes to the lower
    // index. The pixel that already held 6 is not touched.
    EXPECT_EQ(pixels(p), (bytes{4, 6, 4}));
    EXPECT_EQ(zo_bitmap_getcrunch(p), 0);
    // a 24-bit picture only gets the entry
    zo_tbitmap *q = make(1, 1, 24, {1, 2, 3});
    zo_bitmap_changepalette(q, 0, 9, 9, 9, 9);
    EXPECT_EQ(pixels(q), (bytes{1, 2, 3}));
    EXPECT_EQ(entry(q, 0), (V{9, 9, 9, 9}));
    zo_bitmap_free(q);
    zo_bitmap_free(p);
}

TEST_F(BitmapTest, ChangeAllPaletteMapsEveryPixelToItsNewNearestEntry)
{
    bytes all(256);
    for (int32_t i = 0; i < 256; i++)
        all[i] = (uint8_t)i;
    // Every index occurs exactly once, at the position equal to its value, so the checks cover the
    // mapping of all 256 entries.
    zo_tbitmap *p = make(256, 1, 8, all);
    // its own palette changes nothing
    bytes own(p->palette, p->palette + 1024);
    zo_bitmap_changeallpalette(p, own.data());
    EXPECT_EQ(pixels(p), all);
    // the default palette's colours are distinct: reversed, each pixel follows its colour
    bytes reversed(1024);
    for (int32_t i = 0; i < 256; i++)
        for (int32_t k = 0; k < 4; k++)
            reversed[4 * i + k] = own[4 * (255 - i) + k];
    ASSERT_EQ(zo_bitmap_crunch(p, 3), 0);
    // Pixel values must be remapped against the old colours before those are lost. Old colour 0
    // now sits in entry 255, so pixel 0 becomes 255.
    zo_bitmap_changeallpalette(p, reversed.data());
    for (int32_t i = 0; i < 256; i++)
        ASSERT_EQ(p->picture[i], 255 - i) << i;
    EXPECT_EQ(bytes(p->palette, p->palette + 1024), reversed);
    zo_bitmap_free(p);
}

TEST_F(BitmapTest, AlphaPresence)
{
    // The full test reports alpha only when it varies or is partial: 32-bit pixels that are all 0
    // or all 255 count as having none. The fast test answers 1 for every 32-bit case here,
    // whatever the pixels hold. At 16 and 24 bits the palette's alpha has no influence.
    struct {
        const char *what;
        int32_t bits;
        bytes pixels;
        int32_t entry0alpha; // -1: default palette
        int32_t present, fast;
    } cases[] = {
        {"8-bit default palette", 8, {0}, -1, 0, 0},
        {"8-bit one opaque entry, unused", 8, {1}, 255, 1, 1},
        {"8-bit one half entry", 8, {1}, 7, 1, 1},
        {"32-bit all opaque", 32, {255, 1, 2, 3, 255, 4, 5, 6}, -1, 0, 1},
        {"32-bit all clear", 32, {0, 1, 2, 3, 0, 4, 5, 6}, -1, 0, 1},
        {"32-bit clear and opaque", 32, {0, 1, 2, 3, 255, 4, 5, 6}, -1, 1, 1},
        {"32-bit one half", 32, {255, 1, 2, 3, 128, 4, 5, 6}, -1, 1, 1},
        {"24-bit", 24, {0, 0, 0}, 255, 0, 0},
        {"16-bit", 16, {0, 0}, 255, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        zo_tbitmap *p = make(2, 1, c.bits, c.pixels);
        if (c.entry0alpha >= 0)
            zo_bitmap_setpalette(p, 0, c.entry0alpha, 0, 0, 0);
        ASSERT_EQ(zo_bitmap_crunch(p, 5), 0);
        // The fast test has to run first, while the picture is still packed, for the state check
        // after it to mean anything.
        EXPECT_EQ(zo_bitmap_isalphapresentfast(p), c.fast);
        EXPECT_EQ(zo_bitmap_getcrunch(p), 5) << "the fast test does not unpack";
        EXPECT_EQ(zo_bitmap_isalphapresent(p), c.present);
        zo_bitmap_free(p);
    }
    // a 8-bit palette with all alphas 255 has none
    zo_tbitmap *p = zo_bitmap_create("p", 1, 1, 8);
    // Equal alphas in all entries mean no transparency, for 255 here just as for the 0 of the
    // default palette.
    for (int32_t i = 0; i < 256; i++)
        zo_bitmap_setpalette(p, i, 255, i, i, i);
    EXPECT_EQ(zo_bitmap_isalphapresent(p), 0);
    zo_bitmap_free(p);
}

} // namespace
