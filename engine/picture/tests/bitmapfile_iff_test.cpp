// IFF pictures: a "PBM " file checked by an outside reader read pixel-exact, a planar
// ILBM from an outside tool refused, ByteRun1, chunks walked by their lengths, and
// refused files.
#include "engine/picture/tests/bitmapfile_fixture.h"

namespace
{

void putBE16(bytes &b, uint32_t v)
{
    b.insert(b.end(), {(uint8_t)(v >> 8), (uint8_t)v});
}

void putBE32(bytes &b, uint32_t v)
{
    b.insert(b.end(), {(uint8_t)(v >> 24), (uint8_t)(v >> 16), (uint8_t)(v >> 8), (uint8_t)v});
}

// A chunk: tag, big-endian length, payload, a pad byte after an odd length.
bytes iffchunk(const char *tag, const bytes &payload)
{
    bytes b(tag, tag + 4);
    putBE32(b, (uint32_t)payload.size());
    b.insert(b.end(), payload.begin(), payload.end());
    if (payload.size() & 1)
        b.push_back(0);
    return b;
}

bytes form(const char *type, std::initializer_list<bytes> chunks)
{
    bytes inner(type, type + 4);
    for (const bytes &c : chunks)
        inner.insert(inner.end(), c.begin(), c.end());
    bytes b = {'F', 'O', 'R', 'M'};
    putBE32(b, (uint32_t)inner.size());
    b.insert(b.end(), inner.begin(), inner.end());
    return b;
}

bytes bmhd(int32_t w, int32_t h, int32_t planes, int32_t compression)
{
    bytes b;
    putBE16(b, (uint32_t)w);
    putBE16(b, (uint32_t)h);
    putBE32(b, 0); // position
    b.insert(b.end(), {(uint8_t)planes, 0, (uint8_t)compression, 0});
    putBE16(b, 0);
    b.insert(b.end(), {1, 1});
    putBE16(b, (uint32_t)w);
    putBE16(b, (uint32_t)h);
    return iffchunk("BMHD", b);
}

const bytes k_cmap2 = iffchunk("CMAP", {10, 20, 30, 40, 50, 60});

} // namespace

class BitmapFileIff : public BitmapFileTest
{
};

TEST_F(BitmapFileIff, ChunkyFileReadsPixelExactAndPlanarIsRefused)
{
    zo_tbitmap *p = load(zo_bitmap_loadiff, "iff_pbm.lbm", fixture("iff_pbm.lbm"));
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->name, "iff_pbm");
    EXPECT_EQ(p->bitpixel, 8);
    EXPECT_EQ(p->crunch, 0);
    EXPECT_EQ(compare(p, fixture("iff_pbm.lbm.rgb"), 3), "");
    EXPECT_EQ(entry(p, 24), (std::vector<int32_t>{255, 0, 0, 0})) << "the map holds 24 colours";
    zo_bitmap_free(p);
    // a planar ILBM of 8 planes from an outside tool
    EXPECT_EQ(load(zo_bitmap_loadiff, "planar.iff", fixture("iff_ilbm.iff")), nullptr);
}

TEST_F(BitmapFileIff, ByteRun1)
{
    bytes literal129(130, 5);
    literal129[0] = 0x7F; // 128 bytes as they are
    struct Case {
        bytes in;
        int32_t size;
        bytes out;
    } cases[] = {
        {{0x02, 'a', 'b', 'c'}, 3, {'a', 'b', 'c'}},
        {{0xFE, 'x'}, 3, {'x', 'x', 'x'}},
        {{0x80, 0x00, 'y'}, 1, {'y'}}, // 128 does nothing
        {literal129, 128, bytes(128, 5)},
        {{0x02, 'a'}, 3, {'a'}},       // a literal cut by the input's end
        {{0x00, 'a', 0xFF}, 3, {'a'}}, // a repeat without its byte
        {{0xFD, 'z'}, 2, {'z', 'z'}},  // a repeat cut by the output's end
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(zotest::hex(c.in.data(), c.in.size()));
        bytes out(c.size, 0xEE);
        const uint8_t *p = c.in.data();
        uint8_t *q = out.data();
        int32_t n = zo_bitmap_iffdecrunch(&p, c.in.data() + c.in.size(), &q, c.size);
        EXPECT_EQ(n, (int32_t)c.out.size());
        EXPECT_EQ(bytes(out.begin(), out.begin() + n), c.out);
        EXPECT_EQ(q - out.data(), n);
    }
}

TEST_F(BitmapFileIff, ChunksAreWalkedByTheirLengths)
{
    // an odd-length chunk whose payload spells BODY comes before the real BODY
    bytes decoy = {'x', 'B', 'O', 'D', 'Y', 0, 0, 0, 2, 7, 7};
    struct Case {
        const char *what;
        bytes file;
        int32_t sizex, sizey;
        bytes pixels;
    } cases[] = {
        {"raw body after a decoy",
         form("PBM ",
              {bmhd(3, 1, 8, 0), iffchunk("ANNO", decoy), k_cmap2, iffchunk("BODY", {1, 0, 1})}),
         3,
         1,
         {1, 0, 1}},
        {"packed body, chunks in another order",
         form("pbm ", {iffchunk("BODY", {0xFD, 1}), k_cmap2, bmhd(2, 2, 8, 1)}),
         2,
         2,
         {1, 1, 1, 1}},
        {"width bytes 01 40", form("PBM ", {bmhd(320, 1, 8, 0), k_cmap2, iffchunk("BODY", {1})}),
         320, 1, cat({{1}, bytes(319, 0)})},
        {"a BODY longer than the file",
         [&] {
             bytes f = form("PBM ", {bmhd(2, 1, 8, 0), k_cmap2, iffchunk("BODY", {1, 1})});
             f[f.size() - 3] = 200; // the length's low byte
             return f;
         }(),
         2,
         1,
         {1, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        zo_tbitmap *p = load(zo_bitmap_loadiff, "walk.iff", c.file);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->sizex, c.sizex);
        EXPECT_EQ(p->sizey, c.sizey);
        EXPECT_EQ(pixels(p), c.pixels);
        EXPECT_EQ(entry(p, 1), (std::vector<int32_t>{255, 40, 50, 60}));
        EXPECT_EQ(entry(p, 2), (std::vector<int32_t>{255, 0, 0, 0}));
        zo_bitmap_free(p);
    }

    addFile("find.iff", cases[0].file);
    int32_t start = 12, end = zo_file_getsize("find.iff");
    ASSERT_EQ(zo_bitmap_findchunkiff("find.iff", "body", &start, &end), 0);
    size_t body = 12 + 8 + 20 + 8 + 12 + 14;
    EXPECT_EQ(start, (int32_t)body);
    EXPECT_EQ(end, (int32_t)body + 8 + 3);
    start = 0, end = 1000;
    EXPECT_EQ(zo_bitmap_findchunkiff("find.iff", "FORM", &start, &end), -1) << "end past the file";
    start = 12, end = (int32_t)body;
    EXPECT_EQ(zo_bitmap_findchunkiff("find.iff", "BODY", &start, &end), -1);
}

// Rows of an odd width carry one pad byte, raw or packed; the pad byte is not a pixel.
TEST_F(BitmapFileIff, OddWidthRowsArePaddedToEvenBytes)
{
    struct Case {
        const char *what;
        bytes file;
    } cases[] = {
        {"raw",
         form("PBM ", {bmhd(3, 2, 8, 0), k_cmap2, iffchunk("BODY", {1, 2, 3, 9, 4, 5, 6, 9})})},
        // a literal of 4 (three pixels and the pad), then a run of 4 sixes
        {"ByteRun1",
         form("PBM ", {bmhd(3, 2, 8, 1), k_cmap2, iffchunk("BODY", {0x03, 1, 2, 3, 9, 0xFD, 6})})},
        // rows cut short by the end of the body: the missing pixels stay 0
        {"raw, cut", form("PBM ", {bmhd(3, 2, 8, 0), k_cmap2, iffchunk("BODY", {1, 2, 3, 9, 4})})},
    };
    const bytes expected[] = {{1, 2, 3, 4, 5, 6}, {1, 2, 3, 6, 6, 6}, {1, 2, 3, 4, 0, 0}};
    for (size_t i = 0; i < std::size(cases); i++) {
        SCOPED_TRACE(cases[i].what);
        zo_tbitmap *p = load(zo_bitmap_loadiff, "odd.iff", cases[i].file);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->sizex, 3);
        EXPECT_EQ(p->sizey, 2);
        EXPECT_EQ(pixels(p), expected[i]);
        zo_bitmap_free(p);
    }
}

TEST_F(BitmapFileIff, RefusedFiles)
{
    const bytes cmap = k_cmap2, body = iffchunk("BODY", {1});
    struct Case {
        const char *what;
        bytes file;
    } cases[] = {
        {"planar form", form("ILBM", {bmhd(1, 1, 8, 0), cmap, body})},
        {"5 planes", form("PBM ", {bmhd(1, 1, 5, 0), cmap, body})},
        {"no BMHD", form("PBM ", {cmap, body})},
        {"no CMAP", form("PBM ", {bmhd(1, 1, 8, 0), body})},
        {"no BODY", form("PBM ", {bmhd(1, 1, 8, 0), cmap})},
        {"BMHD too short", form("PBM ", {iffchunk("BMHD", {0, 1, 0, 1}), cmap, body})},
        {"width 0", form("PBM ", {bmhd(0, 1, 8, 0), cmap, body})},
        {"not a FORM",
         [&] {
             bytes f = form("PBM ", {bmhd(1, 1, 8, 0), cmap, body});
             std::copy(std::begin("LIST"), std::begin("LIST") + 4, f.begin());
             return f;
         }()},
        {"huge from a few bytes", form("PBM ", {bmhd(20000, 20000, 8, 1), cmap, body})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(load(zo_bitmap_loadiff, "r.iff", c.file), nullptr);
    }
    EXPECT_EQ(zo_bitmap_loadiff("missing.iff"), nullptr);
}
