// Tests of the block primitives (fill and move at every alignment and overlap,
// the block CRC against zlib) and of the 16-bit pixel span and box routines.
#include "engine/kernel/zo_dsp.h"
#include "engine/kernel/zo_dsp_crc.h"
#include "engine/kernel/zo_sys.h"

#include "tests/support/zo_testsupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <vector>

namespace
{

using zotest::bytes;

// Lengths sit on and beside powers of two, such as 15, 16 and 17, where a loop in wide steps hands
// over to its tail; 0 checks the empty block.
const int32_t kLengths[] = {0,  1,  2,  3,  4,   5,   7,   8,   9,    15,   16,   17,   31,  32,
                            33, 63, 64, 65, 100, 255, 256, 257, 1023, 1024, 1025, 1500, 5000};

TEST(DspFill, EveryAlignmentAndLength)
{
    typedef void (*Fill)(void *, int32_t, int32_t);
    const struct {
        const char *name;
        Fill fn;
    } fills[] = {{"fill", zo_dsp_fill}, {"fill64", zo_dsp_fill64}};
    for (const auto &f : fills)
        for (int32_t offset = 0; offset < 16; offset++)
            for (int32_t len : kLengths) {
                // Even at offset 15 the 48 spare bytes leave 33 after the filled part, so
                // comparing whole buffers catches writes before the start and past the end.
                bytes buf = zotest::pattern(static_cast<size_t>(len) + 48, len + offset);
                bytes expect = buf;
                std::memset(expect.data() + offset, 0xAB, static_cast<size_t>(len));
                f.fn(buf.data() + offset, 0x1AB, len); // only the low byte counts
                ASSERT_EQ(buf, expect) << f.name << " offset " << offset << " length " << len;
            }
}

TEST(DspFill, NothingForEmptyOrNegativeCounts)
{
    bytes buf = zotest::pattern(64, 5), before = buf;
    zo_dsp_fill(buf.data(), 0, 0);
    zo_dsp_fill(buf.data(), 0, -8);
    zo_dsp_fill64(buf.data(), 0, -8);
    // A null destination with a positive count must return without writing; checking the count
    // alone would crash here.
    zo_dsp_fill(nullptr, 0, 16);
    zo_dsp_fill64(nullptr, 0, 16);
    EXPECT_EQ(buf, before);
}

// The source comes first and the destination second, the reverse of memcpy and memmove, so the
// arguments swap places between the expected copy and the tested call.
typedef void (*Move)(const void *, void *, int32_t);
const struct {
    const char *name;
    Move fn;
} kMoves[] = {{"move", zo_dsp_move},
              {"move8", zo_dsp_move8},
              {"move16", zo_dsp_move16},
              {"move32", zo_dsp_move32}};

TEST(DspMove, SeparateBlocksAtEveryAlignment)
{
    for (const auto &m : kMoves)
        for (int32_t so = 0; so < 8; so++)
            for (int32_t doff = 0; doff < 8; doff++)
                for (int32_t len : kLengths) {
                    // Different seeds make bytes that were not copied stand out, and at least 9
                    // spare bytes behind the block reveal an overrun.
                    const bytes src = zotest::pattern(static_cast<size_t>(len) + 16, 7 + len);
                    bytes dst = zotest::pattern(static_cast<size_t>(len) + 16, 9000 + len);
                    bytes expect = dst;
                    std::memcpy(expect.data() + doff, src.data() + so, static_cast<size_t>(len));
                    m.fn(src.data() + so, dst.data() + doff, len);
                    ASSERT_EQ(dst, expect)
                        << m.name << " from +" << so << " to +" << doff << " length " << len;
                }
}

// Overlapping blocks in both directions, as memmove defines them.
TEST(DspMove, OverlapEitherWay)
{
    // Negative distances move the block down, positive ones up. The small ones are where a copy in
    // wide steps could overwrite source bytes before reading them. Lengths no longer than the
    // distance give blocks that do not overlap.
    const int32_t distances[] = {-70, -9, -8, -5, -4, -3, -2, -1, 1, 2, 3, 4, 5, 8, 9, 70};
    for (const auto &m : kMoves)
        for (int32_t base = 0; base < 4; base++)
            for (int32_t distance : distances)
                for (int32_t len : kLengths) {
                    bytes buf = zotest::pattern(static_cast<size_t>(len) + 160, len);
                    bytes expect = buf;
                    const int32_t src = 80 + base, dst = src + distance;
                    std::memmove(expect.data() + dst, expect.data() + src,
                                 static_cast<size_t>(len));
                    m.fn(buf.data() + src, buf.data() + dst, len);
                    ASSERT_EQ(buf, expect) << m.name << " distance " << distance << " base " << base
                                           << " length " << len;
                }
}

TEST(DspMove, ConsoleRingShiftAndItsReverse)
{
    // the console ring moves 499 lines of 70 bytes down by one line
    bytes ring = zotest::pattern(35000, 3), expect = ring;
    std::memmove(expect.data(), expect.data() + 70, 34930);
    zo_dsp_move(ring.data() + 70, ring.data(), 34930);
    EXPECT_EQ(ring, expect);
    // the same block moved up keeps its content instead of repeating its first line
    bytes up = zotest::pattern(35000, 4), upexpect = up;
    // An ascending byte copy would replace bytes 70 to 139 before reading them as the source of
    // the next line, so this direction needs the opposite order.
    std::memmove(upexpect.data() + 70, upexpect.data(), 34930);
    zo_dsp_move(up.data(), up.data() + 70, 34930);
    EXPECT_EQ(up, upexpect);
}

TEST(DspMove, OddSourceToEvenDestinationGivesTheAlignedResult)
{
    bytes src = zotest::pattern(600, 11);
    bytes odd(600, 0), aligned(600, 0);
    // The same 513 bytes go to offset 2 twice, so only the source alignment differs. Both outputs
    // begin as zeros, which makes bytes 0, 1 and 515 onward part of the comparison.
    zo_dsp_move32(src.data() + 1, odd.data() + 2, 513);
    std::vector<uint8_t> copy(src.begin() + 1, src.begin() + 514);
    zo_dsp_move32(copy.data(), aligned.data() + 2, 513);
    EXPECT_EQ(odd, aligned);
}

// zlib inverts the register on entry and on exit. Passing 0xFFFFFFFF makes its inner register
// start at 0, and the outer inversion undoes the last one, leaving the raw CRC that zo_dsp_getcrc
// is compared with.
uint32_t zlibRaw(const uint8_t *data, size_t len)
{
    return ~static_cast<uint32_t>(crc32(0xFFFFFFFFu, data, static_cast<uInt>(len)));
}

TEST(DspCrc, MatchesZlibOverRandomBuffers)
{
    for (uint32_t seed = 1; seed <= 300; seed++) {
        // The product wraps at 32 bits and scatters the lengths over 0 to 2999: seed 1 gives 2761,
        // seed 2 gives 226.
        const size_t len = (seed * 2654435761u) % 3000;
        const size_t offset = seed % 8;
        const bytes data = zotest::pattern(len + offset, seed);
        EXPECT_EQ(zo_dsp_getcrc(data.data() + offset, static_cast<int32_t>(len)),
                  zlibRaw(data.data() + offset, len))
            << "length " << len << " offset " << offset;
    }
    const bytes big = zotest::pattern(1 << 20, 77);
    EXPECT_EQ(zo_dsp_getcrc(big.data(), static_cast<int32_t>(big.size())),
              zlibRaw(big.data(), big.size()));
}

TEST(DspCrc, FixedValuesAndTheByteStep)
{
    EXPECT_EQ(zo_dsp_getcrc("abc", 3), 0xCA6598D0u);
    EXPECT_EQ(zo_dsp_getcrc("abc", 0), 0u);
    EXPECT_EQ(zo_dsp_getcrc(nullptr, 5), 0u);
    EXPECT_EQ(zo_dsp_getcrc("abc", -1), 0u);
    // one zo_sys_getcrc step per byte, from 0, gives the same value
    const bytes data = zotest::pattern(1000, 42);
    uint32_t r = 0;
    for (uint8_t b : data)
        r = zo_sys_getcrc(r, b);
    EXPECT_EQ(zo_dsp_getcrc(data.data(), 1000), r);
}

// The definition: one zo_sys_getcrc step per byte from the register r.
uint32_t bytewise(uint32_t r, const uint8_t *p, size_t n)
{
    while (n-- > 0)
        r = zo_sys_getcrc(r, *p++);
    return r;
}

TEST(DspCrc, EveryLengthAndAlignmentFollowsTheByteStep)
{
    // lengths across the 16- and 64-byte steps of the multiplying form and its tails
    const bytes data = zotest::pattern(300 + 16, 9);
    for (size_t offset = 0; offset < 16; offset++)
        for (size_t len = 0; len <= 300; len++) {
            const uint8_t *p = data.data() + offset;
            const uint32_t want = bytewise(0, p, len);
            ASSERT_EQ(zo_dsp_getcrc(p, static_cast<int32_t>(len)), want)
                << "length " << len << " offset " << offset;
            // the table form, which serves tails and processors without the multiply
            ASSERT_EQ(zo_dsp_crctable(0, p, len), want) << "table, length " << len;
            // Starting from 0 cannot show whether the table form uses the register passed in; a
            // nonzero start can.
            ASSERT_EQ(zo_dsp_crctable(0x1234567u, p, len), bytewise(0x1234567u, p, len))
                << "table from a running register, length " << len;
        }
}

#if defined(ZO_DSP_CRCCLMUL)
TEST(DspCrc, HeaderFormMatchesTheBlockCrc)
{
    // The macro only settles that the form is compiled in. The processor is asked at run time,
    // before the first call, because executing an instruction it lacks would end the whole test
    // program.
    if (!zo_dsp_crchasclmul())
        GTEST_SKIP() << "no carry-less multiply on this processor";
    for (uint32_t seed = 1; seed <= 50; seed++) {
        const bytes data = zotest::pattern(64 + 8, seed);
        const uint8_t *p = data.data() + seed % 8;
        EXPECT_EQ(zo_dsp_crc64clmul(p), bytewise(0, p, 64)) << "seed " << seed;
    }
}
#endif

// Expected average of two 5-6-5 pixels, field by field. The mask 0xF7DF clears bits 5 and 11, the
// lowest of green and red. Those gaps catch the carry from the field below, and no low bit slides
// into the neighbouring field on the shift. The sum is an int, so the carry out of red survives
// too: 0xF800 with itself gives 0xF000 + 0xF000 = 0x1E000, halved to 0xF000.
uint16_t blend(uint16_t a, uint16_t b)
{
    return static_cast<uint16_t>(((a & 0xF7DF) + (b & 0xF7DF)) >> 1);
}

TEST(DspSpan, ConvertersThroughTables)
{
    // The entries are arbitrary but differ for each index, so a wrong lookup cannot give the right
    // value. Index 1 holds 0x0101 ^ 0x1234 = 0x1335.
    std::vector<uint16_t> t8(256);
    for (int i = 0; i < 256; i++)
        t8[i] = static_cast<uint16_t>(i * 257 ^ 0x1234);
    std::vector<uint8_t> t16to8(65536);
    std::vector<uint32_t> t32(65536);
    for (uint32_t i = 0; i < 65536; i++) {
        t16to8[i] = static_cast<uint8_t>(i ^ (i >> 8));
        t32[i] = i * 0x9E3779B1u;
    }
    const uint8_t src8[] = {0, 1, 255, 128};
    // 0xFFFF and 0x8001 have the top bit set, so a pixel widened as a signed value would index
    // before the table.
    const uint16_t src16[] = {0, 1, 0xFFFF, 0x8001, 0x1234};
    const int n = 5;

    uint16_t out16[10] = {};
    zo_dsp_flush8to16(src8, out16, t8.data(), 4);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(out16[i], t8[src8[i]]);

    zo_dsp_flushdouble16(src16, out16, n);
    for (int i = 0; i < n; i++) {
        EXPECT_EQ(out16[2 * i], src16[i]);
        EXPECT_EQ(out16[2 * i + 1], src16[i]);
    }

    uint8_t out8[10] = {};
    zo_dsp_flush16to8(src16, out8, t16to8.data(), n);
    for (int i = 0; i < n; i++)
        EXPECT_EQ(out8[i], t16to8[src16[i]]);
    zo_dsp_flushdouble16to8(src16, out8, t16to8.data(), n);
    for (int i = 0; i < 2 * n; i++)
        EXPECT_EQ(out8[i], t16to8[src16[i / 2]]);

    // The 15-bit form reads the 32-bit table and keeps the low half of the entry: pixel 1 finds
    // 0x9E3779B1 and writes 0x79B1.
    zo_dsp_flush16to15(src16, out16, t32.data(), n);
    for (int i = 0; i < n; i++)
        EXPECT_EQ(out16[i], static_cast<uint16_t>(t32[src16[i]]));
    zo_dsp_flushdouble16to15(src16, out16, t32.data(), n);
    for (int i = 0; i < 2 * n; i++)
        EXPECT_EQ(out16[i], static_cast<uint16_t>(t32[src16[i / 2]]));

    uint32_t out32[10] = {};
    zo_dsp_flush16to32(src16, out32, t32.data(), n);
    for (int i = 0; i < n; i++)
        EXPECT_EQ(out32[i], t32[src16[i]]);
    zo_dsp_flushdouble16to32(src16, out32, t32.data(), n);
    for (int i = 0; i < 2 * n; i++)
        EXPECT_EQ(out32[i], t32[src16[i / 2]]);
}

TEST(DspSpan, TwentyFourBitSlotsLeaveTheFourthByte)
{
    std::vector<uint32_t> table(65536);
    // The top byte 0xAA must not reach the output. Pixel 0x0102 has the entry 0xAA010202, so its
    // slot reads 02 02 01, followed by the 0x77 set beforehand.
    for (uint32_t i = 0; i < 65536; i++)
        table[i] = 0xAA000000u | (i << 8) | (i & 0xFF);
    const uint16_t src[] = {0x0102, 0xFFEE, 0x0000};
    uint8_t single[12], twice[24];
    std::memset(single, 0x77, sizeof(single));
    std::memset(twice, 0x77, sizeof(twice));
    zo_dsp_flush16to24(src, single, table.data(), 3);
    zo_dsp_flushdouble16to24(src, twice, table.data(), 3);
    for (int i = 0; i < 3; i++) {
        const uint32_t e = table[src[i]];
        const uint8_t slot[4] = {static_cast<uint8_t>(e), static_cast<uint8_t>(e >> 8),
                                 static_cast<uint8_t>(e >> 16), 0x77};
        EXPECT_EQ(0, std::memcmp(single + 4 * i, slot, 4)) << i;
        EXPECT_EQ(0, std::memcmp(twice + 8 * i, slot, 4)) << i;
        EXPECT_EQ(0, std::memcmp(twice + 8 * i + 4, slot, 4)) << i;
    }
}

TEST(DspSpan, BlurKeepsColourFieldsApart)
{
    struct Case {
        uint16_t source, destination, result;
    } cases[] = {
        {0xFFFF, 0x0000, 0x7BEF}, {0x001F, 0x001F, 0x001F}, {0xF800, 0xF800, 0xF000},
        {0x07E0, 0x0000, 0x03E0}, {0x0841, 0x0841, 0x0041}, {0x1234, 0x1234, 0x1214},
        {0x0820, 0x0820, 0x0000}, // the lowest red and green bits are dropped
    };
    for (const Case &c : cases) {
        // The routine blends into the destination, so each case works on a copy. Blue keeps its
        // lowest bit, which has no field below it: 0x001F with itself stays 0x001F.
        uint16_t d = c.destination;
        zo_dsp_flushblur16(&c.source, &d, 1);
        EXPECT_EQ(d, c.result) << std::hex << c.source << " " << c.destination;
    }
}

TEST(DspBox, DoubleWithInterpolation)
{
    // A single pixel has no right or lower neighbour and is repeated exactly. Blending 0x1234 with
    // itself would give 0x1214 instead.
    const uint16_t one = 0x1234;
    uint16_t out1[4];
    zo_dsp_boxdouble16(&one, out1, 1, 1);
    for (uint16_t p : out1)
        EXPECT_EQ(p, one);

    const uint16_t A = 0xF81F, B = 0x07E0, C = 0x001F, D = 0xFFFF;
    const uint16_t src[] = {A, B, C, D};
    uint16_t out[16];
    zo_dsp_boxdouble16(src, out, 2, 2);
    // Source pixels land on even columns, and odd columns average with the right neighbour; the
    // last column has none and repeats. blend(A, B) is (0xF01F + 0x07C0) >> 1 = 0x7BEF.
    const uint16_t row0[] = {A, blend(A, B), B, B};
    const uint16_t row2[] = {C, blend(C, D), D, D};
    // Output k of this row blends output k above with output k + 1 below: k = 0 pairs A with
    // blend(C, D), giving 0xB1FF. Each blend drops low bits, so regrouping the nested calls can
    // change the value.
    const uint16_t row1[] = {blend(A, blend(C, D)), blend(blend(A, B), D), blend(B, D),
                             blend(B, D)};
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(out[k], row0[k]) << k;
        EXPECT_EQ(out[4 + k], row1[k]) << k;
        EXPECT_EQ(out[8 + k], row2[k]) << k;
        EXPECT_EQ(out[12 + k], row2[k]) << k; // the last row repeats the one above
    }
}

TEST(DspBox, DoubleWithByteSwap)
{
    const uint16_t src[] = {0x1234, 0x5678};
    uint16_t out[8];
    zo_dsp_boxdoubleinvert16(src, out, 2, 1);
    const uint16_t row[] = {0x3412, 0x3412, 0x7856, 0x7856};
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(out[k], row[k]);
        EXPECT_EQ(out[4 + k], row[k]);
    }
    const uint16_t column[] = {0x0102, 0x0304};
    uint16_t tall[8];
    zo_dsp_boxdoubleinvert16(column, tall, 1, 2);
    const uint16_t expect[] = {0x0201, 0x0201, 0x0201, 0x0201, 0x0403, 0x0403, 0x0403, 0x0403};
    for (int k = 0; k < 8; k++)
        EXPECT_EQ(tall[k], expect[k]) << k;
}

TEST(DspBox, ZoomPicksNearestPixels)
{
    uint16_t src[16];
    for (int i = 0; i < 16; i++)
        src[i] = static_cast<uint16_t>(0x100 * (i / 4) + (i % 4)); // row in the high byte
    uint16_t down[4];
    // Halving steps by 2 and takes columns and rows 0 and 2. Nothing is averaged, so each value
    // tells which pixel was picked.
    zo_dsp_boxzoom16(src, 4, 4, down, 2, 2);
    const uint16_t pick[] = {0x0000, 0x0002, 0x0200, 0x0202};
    for (int k = 0; k < 4; k++)
        EXPECT_EQ(down[k], pick[k]);
    zo_dsp_boxzoominvert16(src, 4, 4, down, 2, 2);
    for (int k = 0; k < 4; k++)
        EXPECT_EQ(down[k], static_cast<uint16_t>((pick[k] >> 8) | (pick[k] << 8)));

    const uint16_t small[] = {1, 2, 3, 4};
    uint16_t up[16];
    zo_dsp_boxzoom16(small, 2, 2, up, 4, 4);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++)
            EXPECT_EQ(up[4 * y + x], small[2 * (y / 2) + x / 2]);

    // Position 1.5 is cut down to column 1; rounding it up would pick the 9.
    const uint16_t three[] = {7, 8, 9};
    uint16_t two[2];
    zo_dsp_boxzoom16(three, 3, 1, two, 2, 1); // step 1.5: columns 0 and 1
    EXPECT_EQ(two[0], 7);
    EXPECT_EQ(two[1], 8);

    // A target width, target height or source width of 0 leaves the output as it was.
    uint16_t untouched[4] = {5, 5, 5, 5};
    zo_dsp_boxzoom16(src, 4, 4, untouched, 0, 2);
    zo_dsp_boxzoom16(src, 4, 4, untouched, 2, 0);
    zo_dsp_boxzoom16(src, 0, 4, untouched, 2, 2);
    for (uint16_t p : untouched)
        EXPECT_EQ(p, 5);
}

TEST(DspBox, Invert16SwapsWholeValuesOnly)
{
    const uint8_t src[] = {1, 2, 3, 4, 5};
    // The count is in bytes. Five bytes hold two whole values, and the odd last byte is neither
    // swapped nor copied, so the 9 stays.
    uint8_t dst[5] = {9, 9, 9, 9, 9};
    zo_dsp_invert16(src, dst, 5);
    const uint8_t expect[] = {2, 1, 4, 3, 9};
    EXPECT_EQ(0, std::memcmp(dst, expect, 5));
    uint8_t inplace[] = {1, 2, 3, 4};
    // Source and destination may be the same block, which needs both bytes of a value read before
    // either is overwritten.
    zo_dsp_invert16(inplace, inplace, 4);
    const uint8_t swapped[] = {2, 1, 4, 3};
    EXPECT_EQ(0, std::memcmp(inplace, swapped, 4));
    uint8_t single[] = {7, 8};
    zo_dsp_invert16(src, single, 1);
    EXPECT_EQ(single[0], 7);
}

} // namespace
