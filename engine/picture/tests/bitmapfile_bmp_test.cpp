// BMP pictures: files of odd width made by outside tools (24 and 8 bits, bottom-up and
// top-down) read pixel-exact; padding, data offset, colour count, 16-bit pixels, cut
// files and the refused kinds.
#include "engine/picture/tests/bitmapfile_fixture.h"

namespace
{

// Builds BMP files in memory and checks the pictures the loader makes of them, or that it answers
// null. The defaults describe a 1 x 1 picture of 24 bits, so a test names just the fields it
// changes and hands bmp() the table and pixel bytes. Expected pixels are the loader's raw bytes,
// top row first and red before blue, whereas the file stores blue first and, unless the height is
// negative, the bottom row first. The files of outside tools keep the loader from being judged by
// bmp() alone.
struct BmpHeader {
    int32_t bits = 24, sizex = 1, sizey = 1, compression = 0, used = 0;
    int32_t infosize = 40;
    int64_t offset = -1; // -1: right after the table
};

// Lays out the 14-byte file header, the information header, the table, a gap if the offset asks
// for one, and the data. Nothing is padded here: callers supply rows already filled to a multiple
// of 4 bytes.
bytes bmp(const BmpHeader &h, const bytes &table, const bytes &data)
{
    // By default the data starts at 14 + 40 = 54, or at 62 behind a table of two 4-byte entries.
    int64_t offset = h.offset >= 0 ? h.offset : 14 + h.infosize + (int64_t)table.size();
    bytes b = {'B', 'M'};
    zotest::putLE32(b, (uint32_t)(offset + data.size()));
    zotest::putLE32(b, 0);
    zotest::putLE32(b, (uint32_t)offset);
    zotest::putLE32(b, (uint32_t)h.infosize);
    zotest::putLE32(b, (uint32_t)h.sizex);
    zotest::putLE32(b, (uint32_t)h.sizey);
    zotest::putLE16(b, 1);
    zotest::putLE16(b, (uint32_t)h.bits);
    zotest::putLE32(b, (uint32_t)h.compression);
    for (int i = 0; i < 3; i++)
        zotest::putLE32(b, 0);
    zotest::putLE32(b, (uint32_t)h.used);
    zotest::putLE32(b, 0);
    // The fields so far fill 54 bytes. An information header of 124 bytes is extended with zeros
    // to 138, and one of 12 is cut back to 26.
    b.resize(14 + h.infosize, 0);
    b.insert(b.end(), table.begin(), table.end());
    // This may only grow the file: an offset of 10 would otherwise cut off the headers. Offset 80
    // adds 26 filler bytes, which show up as wrong pixels if reading starts too early.
    b.resize(offset > (int64_t)b.size() ? offset : b.size(), 0xEE); // a gap before the data
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

} // namespace

class BitmapFileBmp : public BitmapFileTest
{
};

TEST_F(BitmapFileBmp, FilesOfOutsideToolsReadPixelExact)
{
    struct Case {
        const char *name;
        int32_t bitpixel;
    } cases[] = {{"bmp24_odd.bmp", 24},
                 {"bmp24_topdown.bmp", 24},
                 {"bmp8_odd.bmp", 8},
                 {"bmp8_topdown.bmp", 8}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zo_tbitmap *p = load(zo_bitmap_loadbmp, c.name, fixture(c.name));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->bitpixel, c.bitpixel);
        // An odd width forces row padding: 13 pixels take 39 bytes at 24 bits, stored as 40, and
        // 13 bytes at 8 bits, stored as 16.
        EXPECT_EQ(p->sizex, 13);
        EXPECT_EQ(compare(p, fixture(std::string(c.name) + ".rgb"), 3), "");
        if (c.bitpixel == 8) // the table holds 24 colours: the other entries are black
            EXPECT_EQ(entry(p, 24), (std::vector<int32_t>{255, 0, 0, 0}));
        else
            EXPECT_EQ(entry(p, 0x18), (std::vector<int32_t>{0, 0, 255, 0})) << "default palette";
        zo_bitmap_free(p);
    }
}

TEST_F(BitmapFileBmp, LayoutsOfTheFormat)
{
    BmpHeader d16;
    d16.bits = 16, d16.sizex = 3;
    BmpHeader gap; // pixels at the data offset, past a gap
    gap.offset = 80;
    BmpHeader inheader; // an offset inside the headers: the pixels follow them
    inheader.offset = 10;
    BmpHeader v5; // a larger information header
    v5.infosize = 124;
    BmpHeader topdown;
    topdown.sizey = -2;
    BmpHeader two;
    two.sizey = 2;
    BmpHeader used2;
    // With 0 here the format means a full table of 256 entries, 1024 bytes; 2 makes it 8 bytes.
    used2.bits = 8, used2.used = 2;
    // In the 16-bit case green grows from 5 to 6 bits: 0x7FFF becomes 0xFFDF, stored as DF FF, and
    // 0x7C00 becomes 0xF800. The 0xAA padding must not appear.
    struct Case {
        const char *what;
        bytes file;
        bytes pixels;
    } cases[] = {
        // X1 R5 G5 B5 words, the row padded from 6 to 8 bytes
        {"16 bits",
         bmp(d16, {}, {0xFF, 0x7F, 0x1F, 0x00, 0x00, 0x7C, 0xAA, 0xAA}),
         {0xDF, 0xFF, 0x1F, 0x00, 0x00, 0xF8}},
        {"data offset", bmp(gap, {}, {1, 2, 3, 0}), {3, 2, 1}},
        {"offset inside the headers", bmp(inheader, {}, {1, 2, 3, 0}), {3, 2, 1}},
        {"124-byte information header", bmp(v5, {}, {1, 2, 3, 0}), {3, 2, 1}},
        {"bottom-up", bmp(two, {}, {1, 2, 3, 0, 4, 5, 6, 0}), {6, 5, 4, 3, 2, 1}},
        {"top-down", bmp(topdown, {}, {1, 2, 3, 0, 4, 5, 6, 0}), {3, 2, 1, 6, 5, 4}},
        // a 2-colour table: the pixels follow it at once
        {"colours used", bmp(used2, {1, 2, 3, 0, 4, 5, 6, 0}, {1, 0, 0, 0}), {1}},
        {"rows a cut file lacks stay zero", bmp(two, {}, {1, 2, 3, 0, 4}), {0, 0, 0, 3, 2, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        zo_tbitmap *p = load(zo_bitmap_loadbmp, "l.bmp", c.file);
        ASSERT_NE(p, nullptr);
        // In the cut file the first stored row is the bottom one, so 3, 2, 1 comes last; the row
        // with one byte of three stays wholly zero.
        EXPECT_EQ(pixels(p), c.pixels);
        // Table entries are stored blue, green, red, so 4, 5, 6 reads as 6, 5, 4. The fourth byte,
        // 0, is not taken as alpha, and entry 2 lies past the table.
        if (p->bitpixel == 8) {
            EXPECT_EQ(entry(p, 1), (std::vector<int32_t>{255, 6, 5, 4}));
            EXPECT_EQ(entry(p, 2), (std::vector<int32_t>{255, 0, 0, 0}));
        }
        zo_bitmap_free(p);
    }
}

TEST_F(BitmapFileBmp, RefusedFiles)
{
    auto with = [](void (*change)(BmpHeader &)) {
        BmpHeader h;
        change(h);
        return bmp(h, {}, {1, 2, 3, 0});
    };
    const bytes good = bmp({}, {}, {1, 2, 3, 0});
    bytes wrongsignature = good, pastend = good;
    wrongsignature[1] = 'A';
    // The offset's low byte is at position 10; the file has 58 bytes, so one byte is enough to
    // hold it.
    pastend[10] = (uint8_t)good.size(); // the data offset at the end of the file
    // The lowest height has no positive counterpart in 32 bits, so it cannot be turned into a row
    // count. The cut headers stop at 53 bytes, one short of 54.
    struct Case {
        const char *what;
        bytes file;
    } cases[] = {
        {"4 bits", with([](BmpHeader &h) { h.bits = 4; })},
        {"32 bits", with([](BmpHeader &h) { h.bits = 32; })},
        {"run-length", with([](BmpHeader &h) { h.bits = 8, h.compression = 1; })},
        {"bit fields", with([](BmpHeader &h) { h.bits = 16, h.compression = 3; })},
        {"core header", with([](BmpHeader &h) { h.infosize = 12; })},
        {"width 0", with([](BmpHeader &h) { h.sizex = 0; })},
        {"height 0", with([](BmpHeader &h) { h.sizey = 0; })},
        {"the lowest height", with([](BmpHeader &h) { h.sizey = INT32_MIN; })},
        {"data offset at the end", pastend},
        {"huge from a few bytes", with([](BmpHeader &h) { h.sizex = 20000, h.sizey = 20000; })},
        {"signature", wrongsignature},
        {"headers cut", bytes(good.begin(), good.begin() + 53)},
        {"table cut", bmp(
                          [] {
                              BmpHeader h;
                              h.bits = 8;
                              // This leaves 16 bytes between headers and pixels, while a full
                              // table needs 1024, more than the whole 74-byte file.
                              h.offset = 70;
                              return h;
                          }(),
                          {}, {1, 2, 3, 0})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(load(zo_bitmap_loadbmp, "r.bmp", c.file), nullptr);
    }
    EXPECT_EQ(zo_bitmap_loadbmp("missing.bmp"), nullptr);
}
