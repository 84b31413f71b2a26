// PCX pictures: a file of odd width made by an outside tool read pixel-exact, the
// run-length unpacker, the picture window, line lengths, cut data and refused files.
#include "engine/picture/tests/bitmapfile_fixture.h"

namespace
{

// The defaults describe one pixel of 8 bits in run-length coding, with lines of 2 bytes. A test
// changes just the fields it is about. marker tells whether the byte in front of the palette is
// the 12 that belongs there.
struct PcxHeader {
    int32_t version = 5, encoding = 1, bits = 8, planes = 1;
    int32_t xmin = 0, ymin = 0, xmax = 0, ymax = 0, bytesperline = 2;
    bool marker = true;
};

// Builds a whole file: 128 header bytes, the data as given, then 1 marker byte and 768 of palette.
// The data is not packed here, so it must already suit the encoding field.
bytes pcx(const PcxHeader &h, const bytes &data)
{
    bytes b = {10, (uint8_t)h.version, (uint8_t)h.encoding, (uint8_t)h.bits};
    for (int32_t v : {h.xmin, h.ymin, h.xmax, h.ymax})
        zotest::putLE16(b, (uint32_t)v);
    // Zeros fill the header up to offset 65, where the plane count lies; the line length follows
    // at 66, and the second fill ends the header at 128.
    b.resize(65, 0);
    b.push_back((uint8_t)h.planes);
    zotest::putLE16(b, (uint32_t)h.bytesperline);
    b.resize(128, 0);
    b.insert(b.end(), data.begin(), data.end());
    b.push_back(h.marker ? 12 : 0);
    for (int i = 0; i < 256; i++)
        b.insert(b.end(), {(uint8_t)i, (uint8_t)(255 - i), (uint8_t)(i / 2)});
    return b;
}

} // namespace

class BitmapFilePcx : public BitmapFileTest
{
};

TEST_F(BitmapFilePcx, OddWidthFileReadsPixelExact)
{
    // 13 pixels a line in lines of 14 bytes
    zo_tbitmap *p = load(zo_bitmap_loadpcx, "pic/pcx8_odd.pcx", fixture("pcx8_odd.pcx"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->sizex, 13);
    EXPECT_EQ(p->sizey, 11);
    EXPECT_EQ(p->bitpixel, 8);
    EXPECT_EQ(p->crunch, 0);
    // 143 bytes, not 14 * 11 = 154: the pad byte of each line is dropped.
    EXPECT_EQ(p->size, 13 * 11);
    // The name is the file's name without its directory and extension.
    EXPECT_STREQ(p->name, "pcx8_odd");
    EXPECT_EQ(compare(p, fixture("pcx8_odd.pcx.rgb"), 3), "");
    zo_bitmap_free(p);
}

TEST_F(BitmapFilePcx, RunLengthUnpacker)
{
    struct Case {
        bytes in;
        int32_t size;
        bytes out;
        // How far the input pointer must have moved. In the cut run, C5 asks for five but three
        // fit: the run's two bytes count as read and the 02 stays unread.
        int32_t read;
    } cases[] = {
        {{0xC3, 0x07}, 3, {7, 7, 7}, 2},
        {{0xC0}, 1, {192}, 1}, // 192 is a pixel of its own
        {{0x05, 0xC2, 0x09, 0x01}, 4, {5, 9, 9, 1}, 4},
        {{0xC5, 0x01, 0x02}, 3, {1, 1, 1}, 2}, // a run cut by the output's end
        {{0x04, 0xC3}, 4, {4}, 2},             // a run without its value
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(zotest::hex(c.in.data(), c.in.size()));
        // No expected output holds 0xEE, so a byte that is counted but not written is noticed.
        bytes out(c.size, 0xEE);
        const uint8_t *p = c.in.data();
        uint8_t *q = out.data();
        int32_t n = zo_bitmap_pcxdecrunch(&p, c.in.data() + c.in.size(), &q, c.size);
        EXPECT_EQ(n, (int32_t)c.out.size());
        EXPECT_EQ(bytes(out.begin(), out.begin() + n), c.out);
        EXPECT_EQ(p - c.in.data(), c.read);
        EXPECT_EQ(q - out.data(), n);
    }
}

TEST_F(BitmapFilePcx, WindowLinesAndCutData)
{
    PcxHeader window;
    // Both window edges belong to the picture: 329 - 10 + 1 = 320 pixels a line.
    window.encoding = 0, window.xmin = 10, window.xmax = 329, window.bytesperline = 320;
    PcxHeader lines;
    lines.encoding = 0, lines.xmax = 2, lines.ymax = 1, lines.bytesperline = 4;
    PcxHeader packed = lines;
    packed.encoding = 1;
    struct Case {
        const char *what;
        bytes file;
        int32_t sizex, sizey;
        // Pixels without the pad bytes. In "packed lines" C4 8 gives four eights, of which the
        // last is the pad. In the case that ends early the second line has only its 9; the rest is
        // 0 and not 12, so the marker behind the data is not read as a pixel.
        bytes pixels;
    } cases[] = {
        {"xmin 10 to xmax 329", pcx(window, bytes(320, 3)), 320, 1, bytes(320, 3)},
        {"raw lines of 4 bytes for 3 pixels",
         pcx(lines, {1, 2, 3, 0, 4, 5, 6, 0}),
         3,
         2,
         {1, 2, 3, 4, 5, 6}},
        {"packed lines", pcx(packed, {0xC3, 7, 0, 0xC4, 8}), 3, 2, {7, 7, 7, 8, 8, 8}},
        {"packed data that ends early", pcx(packed, {0xC3, 7, 0, 9}), 3, 2, {7, 7, 7, 9, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        zo_tbitmap *p = load(zo_bitmap_loadpcx, "w.pcx", c.file);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->sizex, c.sizex);
        EXPECT_EQ(p->sizey, c.sizey);
        EXPECT_EQ(pixels(p), c.pixels);
        EXPECT_EQ(entry(p, 1), (std::vector<int32_t>{255, 1, 254, 0}));
        zo_bitmap_free(p);
    }
}

TEST_F(BitmapFilePcx, RefusedFiles)
{
    // Applies one change to a default header. A lambda without captures converts to the plain
    // function pointer taken here.
    auto with = [](void (*change)(PcxHeader &), const bytes &data) {
        PcxHeader h;
        change(h);
        return pcx(h, data);
    };
    // The huge case claims 60001 x 60001 pixels, with values that still fit the 16-bit fields, and
    // brings one byte of data. The last file has 600 bytes, fewer than the 768 of a palette.
    struct Case {
        const char *what;
        bytes file;
    } cases[] = {
        {"version 3", with([](PcxHeader &h) { h.version = 3; }, {1})},
        {"4 bits", with([](PcxHeader &h) { h.bits = 4; }, {1})},
        {"3 planes", with([](PcxHeader &h) { h.planes = 3; }, {1})},
        {"no 12 before the palette", with([](PcxHeader &h) { h.marker = false; }, {1})},
        {"no pixel data", with([](PcxHeader &) {}, {})},
        {"xmin past xmax", with([](PcxHeader &h) { h.xmin = 5; }, {1})},
        {"huge from a few bytes",
         with([](PcxHeader &h) { h.xmax = 60000, h.ymax = 60000, h.bytesperline = 60002; }, {1})},
        {"a file shorter than its palette", bytes(600, 12)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(load(zo_bitmap_loadpcx, "r.pcx", c.file), nullptr);
    }
    EXPECT_EQ(zo_bitmap_loadpcx("missing.pcx"), nullptr);
}
