// Refusals of the picture readers: a header asking for more memory than can be had,
// and damaged files, each reported once with the reader's name and the file's; a
// missing file is no refusal.
#include "engine/picture/tests/bitmapfile_fixture.h"

#include "engine/picture/zo_bitmapcoder.h"

namespace
{

// Builds oversized and damaged picture files in memory and checks that the readers turn them down
// with a null picture and exactly one console line. The big builders write just enough header for
// a reader to get as far as asking for pixels, and zeros fill the file up to k_filesize. refusal()
// then empties the console, loads the bytes and hands back the lines, which the tests compare with
// the reader's name and the file's. The console is shared, so it must be cleared before each load
// that is judged.
typedef zo_tbitmap *(*reader)(const char *name);

// The bytes grown with zeros to n.
bytes padded(bytes b, size_t n)
{
    // Only grows: a longer file keeps its length, so a big builder that overshoots is caught by
    // the size check in the memory test instead of being cut.
    if (b.size() < n)
        b.resize(n, 0);
    return b;
}

void putBE16(bytes &b, uint32_t v)
{
    // High byte first, as IFF stores its numbers: 1600 becomes 0x06, 0x40. Bits above the low 16
    // are dropped.
    b.insert(b.end(), {(uint8_t)(v >> 8), (uint8_t)v});
}

void putBE32(bytes &b, uint32_t v)
{
    b.insert(b.end(), {(uint8_t)(v >> 24), (uint8_t)(v >> 16), (uint8_t)(v >> 8), (uint8_t)v});
}

// Files of about 30 KB whose headers ask for about 100 MB of pixels: within what their
// size allows (4096 raw bytes a byte) but beyond all the test driver's memory.
constexpr size_t k_filesize = 30000;

bytes biggif()
{
    bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    zotest::putLE16(b, 65535);
    zotest::putLE16(b, 1600);
    b.insert(b.end(), {0, 0, 0, 0x2C});
    // The frame covers the whole screen: 65535 x 1600 = 104,856,000 pixels of one byte, under the
    // 30000 x 4096 = 122,880,000 allowed.
    for (uint32_t v : {0u, 0u, 65535u, 1600u})
        zotest::putLE16(b, v);
    b.insert(b.end(), {0, 8});
    return padded(b, k_filesize);
}

bytes bigtga()
{
    bytes b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Width and height land at offsets 12 to 15, where the memory test overwrites them. 5120 x
    // 5120 pixels of 4 bytes are 104,857,600 bytes.
    zotest::putLE16(b, 5120);
    zotest::putLE16(b, 5120);
    b.insert(b.end(), {32, 0x20});
    return padded(b, k_filesize);
}

bytes bigbmp()
{
    bytes b = {'B', 'M'};
    // The pixels start at 54, after a 14-byte file header and the 40-byte info header. 6000 x 6000
    // pixels of 3 bytes are 108,000,000 bytes.
    for (uint32_t v : {(uint32_t)k_filesize, 0u, 54u, 40u, 6000u, 6000u})
        zotest::putLE32(b, v);
    zotest::putLE16(b, 1);
    zotest::putLE16(b, 24);
    for (int i = 0; i < 6; i++)
        zotest::putLE32(b, 0);
    return padded(b, k_filesize);
}

bytes bigpcx()
{
    bytes b(128, 0);
    b[0] = 10, b[1] = 5, b[2] = 1, b[3] = 8, b[65] = 1;
    b[8] = 0xFE, b[9] = 0xFF;   // xmax 65534: 65535 wide
    b[10] = 0x3F, b[11] = 0x06; // ymax 1599: 1600 high
    // A 256-colour PCX keeps its palette in the last 769 bytes, a 12 and then 768 colour bytes, so
    // the 12 must land at offset 29231.
    b = padded(b, k_filesize - 769);
    b.push_back(12);
    return padded(b, k_filesize);
}

bytes bigiff()
{
    bytes bmhd;
    putBE16(bmhd, 65535);
    putBE16(bmhd, 1600);
    putBE32(bmhd, 0);
    bmhd.insert(bmhd.end(), {8, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0});
    bytes inner = {'P', 'B', 'M', ' ', 'B', 'M', 'H', 'D'};
    putBE32(inner, (uint32_t)bmhd.size());
    inner.insert(inner.end(), bmhd.begin(), bmhd.end());
    // The map's size counts 3 bytes; the zero after them is the pad that brings an odd IFF chunk
    // to an even length.
    inner.insert(inner.end(), {'C', 'M', 'A', 'P', 0, 0, 0, 3, 1, 2, 3, 0});
    // Takes off the FORM head (8), the chunks so far (44) and the BODY head (8): 30000 - 60 =
    // 29940, so the file ends exactly at k_filesize.
    size_t body = k_filesize - 8 - inner.size() - 8;
    inner.insert(inner.end(), {'B', 'O', 'D', 'Y'});
    putBE32(inner, (uint32_t)body);
    inner.resize(inner.size() + body, 0);
    bytes b = {'F', 'O', 'R', 'M'};
    putBE32(b, (uint32_t)inner.size());
    b.insert(b.end(), inner.begin(), inner.end());
    return b;
}

bytes bigdds()
{
    bytes b = {'D', 'D', 'S', ' '};
    for (uint32_t v : {124u, 0u, 5120u, 5120u})
        zotest::putLE32(b, v);
    // The pixel format block starts at offset 76: its size 32, then flag 4, which says that a
    // four-character code follows.
    b = padded(b, 76);
    zotest::putLE32(b, 32);
    zotest::putLE32(b, 4);
    b.insert(b.end(), {'D', 'X', 'T', '5'});
    return padded(b, k_filesize);
}

bytes bigkvq()
{
    std::string head = "KOLVN ffff*063f 00FF NC 00000000                 \x1A";
    return padded(bytes(head.begin(), head.end()), k_filesize);
}

} // namespace

class BitmapFileRefusal : public BitmapFileTest
{
protected:
    // The console lines of a load, which must answer no picture.
    std::vector<std::string> refusal(reader read, const std::string &name, const bytes &file)
    {
        console().clear();
        zo_tbitmap *p = load(read, name, file);
        EXPECT_EQ(p, nullptr);
        // Matters when the expectation above fails and a picture did come back; otherwise the call
        // gets null.
        zo_bitmap_free(p);
        return console();
    }
};

TEST_F(BitmapFileRefusal, HeadersAskingForMoreMemoryThanCanBeHad)
{
    struct Case {
        const char *function;
        reader read;
        const char *name;
        bytes file;
    } cases[] = {
        {"zo_bitmap_loadgif", zo_bitmap_loadgif, "big.gif", biggif()},
        {"zo_bitmap_loadtga", zo_bitmap_loadtga, "big.tga", bigtga()},
        {"zo_bitmap_loadbmp", zo_bitmap_loadbmp, "big.bmp", bigbmp()},
        {"zo_bitmap_loadpcx", zo_bitmap_loadpcx, "big.pcx", bigpcx()},
        {"zo_bitmap_loadiff", zo_bitmap_loadiff, "big.iff", bigiff()},
        {"zo_bitmap_loaddds", zo_bitmap_loaddds, "big.dds", bigdds()},
        {"zo_bitmap_loadkvq", zo_bitmap_loadkvq, "big.kvq", bigkvq()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.file.size(), k_filesize);
        std::vector<std::string> lines = refusal(c.read, c.name, c.file);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0],
                  std::string(c.function) + "() error: [" + c.name + "] not enough memory!");
    }
    // the same header on a picture that fits is read
    bytes small = bigtga();
    // Now 16 x 16 x 4 = 1024 bytes of pixels. The file length and the other header bytes stay, so
    // only the size asked for differs from the refused file.
    small[12] = 16, small[13] = 0, small[14] = 16, small[15] = 0;
    zo_tbitmap *p = load(zo_bitmap_loadtga, "small.tga", small);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->sizex, 16);
    zo_bitmap_free(p);
}

TEST_F(BitmapFileRefusal, DamagedFilesAreReportedOnceAndMissingOnesNot)
{
    const bytes junk(200, 'x');
    struct Case {
        const char *function;
        reader read;
        const char *name;
        bytes file;
        const char *why;
    } cases[] = {
        {"zo_bitmap_loadgif", zo_bitmap_loadgif, "j.gif", junk, "not a GIF file!"},
        {"zo_bitmap_loadtga", zo_bitmap_loadtga, "j.tga", junk, "unknown image type!"},
        {"zo_bitmap_loadbmp", zo_bitmap_loadbmp, "j.bmp", junk, "not a BMP file!"},
        {"zo_bitmap_loadpcx", zo_bitmap_loadpcx, "j.pcx", padded(junk, 1000),
         "unsupported PCX kind!"},
        {"zo_bitmap_loadiff", zo_bitmap_loadiff, "j.iff", junk, "not a PBM form!"},
        {"zo_bitmap_loaddds", zo_bitmap_loaddds, "j.dds", junk, "not a DDS file!"},
        {"zo_bitmap_loadkvq", zo_bitmap_loadkvq, "j.kvq", padded(junk, 1000), "not a KVQ file!"},
        {"zo_bitmap_load", zo_bitmap_load, "j.kvx", junk, "no KVXB chunk!"},
        {"zo_bitmap_load", zo_bitmap_load, "d.kvx", chunk("KVXB", chunk("VERS", le32(0x1900))),
         "damaged picture chunk!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines = refusal(c.read, c.name, c.file);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], std::string(c.function) + "() error: [" + c.name + "] " + c.why);
        // a name that no file has answers null without a word
        std::string missing = std::string("missing") + c.name;
        // The refusal just checked left its line in the console.
        console().clear();
        EXPECT_EQ(c.read(missing.c_str()), nullptr);
        EXPECT_TRUE(console().empty());
    }
}
