// Targa pictures: files made by an outside tool read pixel-exact, the pixel layouts,
// colour maps of every entry size, run-length packets and cut files, and the writer.
#include "engine/picture/tests/bitmapfile_fixture.h"

namespace
{

struct TgaHeader {
    int32_t type = 2, depth = 24, sizex = 1, sizey = 1, descriptor = 0x20;
    int32_t maporigin = 0, maplength = 0, mapbits = 0;
    bytes id;
};

bytes tga(const TgaHeader &h, const bytes &map, const bytes &data)
{
    bytes b = {(uint8_t)h.id.size(), (uint8_t)(h.maplength ? 1 : 0), (uint8_t)h.type};
    zotest::putLE16(b, (uint32_t)h.maporigin);
    zotest::putLE16(b, (uint32_t)h.maplength);
    b.push_back((uint8_t)h.mapbits);
    zotest::putLE16(b, 0);
    zotest::putLE16(b, 0);
    zotest::putLE16(b, (uint32_t)h.sizex);
    zotest::putLE16(b, (uint32_t)h.sizey);
    b.push_back((uint8_t)h.depth);
    b.push_back((uint8_t)h.descriptor);
    b.insert(b.end(), h.id.begin(), h.id.end());
    b.insert(b.end(), map.begin(), map.end());
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

} // namespace

class BitmapFileTga : public BitmapFileTest
{
};

TEST_F(BitmapFileTga, FilesOfAnOutsideToolReadPixelExact)
{
    struct Case {
        const char *name;
        int32_t bitpixel, channels;
    } cases[] = {{"tga32_rle_bottomup.tga", 32, 4}, {"tga8_rle_mapped.tga", 8, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zo_tbitmap *p = load(zo_bitmap_loadtga, c.name, fixture(c.name));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->bitpixel, c.bitpixel);
        EXPECT_EQ(p->crunch, 0);
        const char *ext = c.channels == 4 ? ".rgba" : ".rgb";
        EXPECT_EQ(compare(p, fixture(std::string(c.name) + ext), c.channels), "");
        zo_bitmap_free(p);
    }
}

TEST_F(BitmapFileTga, PixelLayoutsRowOrderAndColourMaps)
{
    TgaHeader bottomup;
    bottomup.sizex = 2, bottomup.sizey = 2, bottomup.descriptor = 0;
    TgaHeader d16, d32, idfield, map16, map24, map32;
    d16.depth = 16;
    d32.depth = 32;
    idfield.id = {'h', 'e', 'l', 'l', 'o'};
    for (TgaHeader *h : {&map16, &map24, &map32}) {
        h->type = 1, h->depth = 8, h->maplength = 2;
    }
    map16.mapbits = 16, map24.mapbits = 24, map32.mapbits = 32;
    struct Case {
        const char *what;
        bytes file;
        bytes pixels; // the picture's raw pixels
        std::vector<int32_t> entry1;
    } cases[] = {
        // file rows (1, 2) then (3, 4), bottom row first: the top row is (3, 4)
        {"bottom-up rows reversed",
         tga(bottomup, {}, {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}),
         {3, 3, 3, 4, 4, 4, 1, 1, 1, 2, 2, 2},
         {}},
        {"24 bits blue, green, red", tga({}, {}, {10, 20, 30}), {30, 20, 10}, {}},
        // alpha bit, red 31, green 31, blue 31: red 31, green 62, blue 31
        {"16 bits", tga(d16, {}, {0xFF, 0xFF}), {0xDF, 0xFF}, {}},
        {"32 bits blue, green, red, alpha", tga(d32, {}, {10, 20, 30, 40}), {40, 30, 20, 10}, {}},
        {"the ID field is skipped", tga(idfield, {}, {10, 20, 30}), {30, 20, 10}, {}},
        {"map of 2-byte entries", tga(map16, {0, 0, 0x00, 0x7C}, {1}), {1}, {255, 248, 0, 0}},
        {"map of 3-byte entries", tga(map24, {0, 0, 0, 7, 8, 9}, {1}), {1}, {255, 9, 8, 7}},
        {"map of 4-byte entries", tga(map32, {0, 0, 0, 0, 7, 8, 9, 10}, {1}), {1}, {255, 9, 8, 7}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        zo_tbitmap *p = load(zo_bitmap_loadtga, "t.tga", c.file);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(pixels(p), c.pixels);
        if (!c.entry1.empty()) {
            EXPECT_EQ(entry(p, 1), c.entry1);
            EXPECT_EQ(entry(p, 2), (std::vector<int32_t>{255, 0, 0, 0})) << "beyond the map";
        } else {
            EXPECT_EQ(entry(p, 0x18), (std::vector<int32_t>{0, 0, 255, 0})) << "default palette";
        }
        zo_bitmap_free(p);
    }
}

// Header fields that place the colour map and the pixels: the map's first entry number
// and the right-to-left pixel order, alone and with bottom-up rows and packed data.
TEST_F(BitmapFileTga, MapOriginAndRightToLeftRows)
{
    // three entries from 5 on: (10, 20, 30), (40, 50, 60), (70, 80, 90) as blue, green, red
    TgaHeader mapped;
    mapped.type = 1, mapped.depth = 8, mapped.sizex = 3, mapped.maporigin = 5;
    mapped.maplength = 3, mapped.mapbits = 24;
    const bytes map = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    TgaHeader rightfirst, bottomright, packedright;
    rightfirst.sizex = bottomright.sizex = packedright.sizex = 3;
    rightfirst.sizey = bottomright.sizey = packedright.sizey = 2;
    rightfirst.descriptor = 0x30;
    bottomright.descriptor = 0x10;
    packedright.descriptor = 0x30, packedright.type = 10;
    // file rows (A, B, C) then (D, E, F) as blue, green, red
    const bytes rows = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6};
    struct Case {
        const char *what;
        bytes file;
        bytes rgb; // red, green, blue of every pixel, top row first
    } cases[] = {
        {"file entry n is palette entry n + origin",
         tga(mapped, map, {5, 6, 7}),
         {30, 20, 10, 60, 50, 40, 90, 80, 70}},
        {"right to left, top row first",
         tga(rightfirst, {}, rows),
         {3, 3, 3, 2, 2, 2, 1, 1, 1, 6, 6, 6, 5, 5, 5, 4, 4, 4}},
        {"right to left, bottom row first",
         tga(bottomright, {}, rows),
         {6, 6, 6, 5, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 1, 1, 1}},
        // a run of A, then B, C as literals, then a run of 3 x D across the whole row
        {"right to left, packed",
         tga(packedright, {}, {0x80, 1, 1, 1, 0x01, 2, 2, 2, 3, 3, 3, 0x82, 4, 4, 4}),
         {3, 3, 3, 2, 2, 2, 1, 1, 1, 4, 4, 4, 4, 4, 4, 4, 4, 4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        zo_tbitmap *p = load(zo_bitmap_loadtga, "v.tga", c.file);
        EXPECT_EQ(compare(p, c.rgb, 3), "");
        zo_bitmap_free(p);
    }
    // palette entries outside the map stay opaque black, those below the origin included
    zo_tbitmap *p = load(zo_bitmap_loadtga, "v.tga", cases[0].file);
    ASSERT_NE(p, nullptr);
    for (int32_t n : {0, 2, 4, 8})
        EXPECT_EQ(entry(p, n), (std::vector<int32_t>{255, 0, 0, 0})) << "entry " << n;
    zo_bitmap_free(p);
}

TEST_F(BitmapFileTga, RunLengthPacketsAndCutFiles)
{
    TgaHeader rle3x2;
    rle3x2.type = 10, rle3x2.sizex = 3, rle3x2.sizey = 2;
    TgaHeader raw3x2 = rle3x2;
    raw3x2.type = 2;
    struct Case {
        const char *what;
        bytes file;
        bytes pixels;
    } cases[] = {
        // a repeat of 2, then a literal of 4 pixels across the row end
        {"packets cross rows",
         tga(rle3x2, {}, {0x81, 1, 2, 3, 0x03, 4, 5, 6, 7, 8, 9, 1, 1, 1, 2, 2, 2}),
         {3, 2, 1, 3, 2, 1, 6, 5, 4, 9, 8, 7, 1, 1, 1, 2, 2, 2}},
        {"a run past the picture stops at its end", tga(rle3x2, {}, {0xFF, 1, 2, 3}),
         bytes{3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1}},
        {"packed data that ends early",
         tga(rle3x2, {}, {0x81, 1, 2, 3, 0x03, 4, 5}),
         {3, 2, 1, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a repeat without its pixel",
         tga(rle3x2, {}, {0x80, 1, 2, 3, 0x85, 9}),
         {3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"raw data that ends early",
         tga(raw3x2, {}, {1, 2, 3, 4, 5}),
         {3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        zo_tbitmap *p = load(zo_bitmap_loadtga, "r.tga", c.file);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(pixels(p), c.pixels);
        zo_bitmap_free(p);
    }
}

TEST_F(BitmapFileTga, RefusedFiles)
{
    TgaHeader grey, depth15, wide0, map;
    grey.type = 3;
    depth15.depth = 15;
    wide0.sizex = 0;
    map.type = 1, map.depth = 8, map.maplength = 200, map.mapbits = 24;
    struct Case {
        const char *what;
        bytes file;
    } cases[] = {
        {"type 3", tga(grey, {}, {1, 2, 3})},
        {"depth 15", tga(depth15, {}, {1, 2})},
        {"width 0", tga(wide0, {}, {1, 2, 3})},
        {"a header cut short", bytes(17, 0)},
        {"no pixel at all", tga({}, {}, {})},
        {"a map longer than the file", tga(map, bytes(30, 1), {})},
        {"a huge picture from a few bytes", tga(
                                                [] {
                                                    TgaHeader h;
                                                    h.sizex = 20000, h.sizey = 20000;
                                                    return h;
                                                }(),
                                                {}, {1, 2, 3})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(load(zo_bitmap_loadtga, "x.tga", c.file), nullptr);
    }
    EXPECT_EQ(zo_bitmap_loadtga("missing.tga"), nullptr);
}

TEST_F(BitmapFileTga, WriterLayout)
{
    // an 8-bit picture is written at 32 bits from its palette, alpha included
    zo_tbitmap *p = zo_bitmap_create("w", 2, 1, 8);
    p->picture[0] = 1, p->picture[1] = 2;
    zo_bitmap_setpalette(p, 1, 11, 12, 13, 14);
    zo_bitmap_setpalette(p, 2, 21, 22, 23, 24);
    ASSERT_EQ(zo_bitmap_savetga(p, "w.tga"), 0);
    EXPECT_EQ(written("w.tga"), (bytes{0, 0, 2, 0,  0,    0,  0,  2,  0,  0,  0,  0,  2,
                                       0, 1, 0, 32, 0x20, 14, 13, 12, 11, 24, 23, 22, 21}));
    EXPECT_EQ(p->bitpixel, 8) << "the caller's picture is not changed";
    // sides the header cannot hold: refused, the previous file kept
    zo_tbitmap *wide = zo_bitmap_create("wide", 65536, 1, 8);
    EXPECT_EQ(zo_bitmap_savetga(wide, "w.tga"), -1);
    EXPECT_EQ(written("w.tga").size(), 26u);
    EXPECT_EQ(zo_bitmap_savetga(nullptr, "w.tga"), -1);
    zo_bitmap_free(wide);
    zo_bitmap_free(p);
}
