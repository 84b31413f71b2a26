// Storage states 9 and 10: the picture brought to 16 bits and handed to the
// compressor's block coder with a zeroed reference picture and the quantization level,
// and back as a 16-bit picture.
#include "bitmap_fixture.h"

#include "engine/files/zo_crunch.h"
#include "engine/kernel/zo_mem.h"

#include <cstring>

namespace
{

// What the block coder makes of 16-bit pixels against a zeroed reference.
bytes blockpack(int32_t state, const bytes &raw, int32_t sizex, int32_t sizey, int32_t q)
{
    bytes zero(raw.size(), 0);
    bytes out((size_t)zo_crunch_getsize((int32_t)raw.size()));
    int32_t size = (int32_t)raw.size();
    int32_t answer =
        state == 9 ? zo_crunch_pack9(raw.data(), zero.data(), out.data(), sizex, sizey, &size, q)
                   : zo_crunch_pack10(raw.data(), zero.data(), out.data(), sizex, sizey, &size, q);
    EXPECT_EQ(0, answer);
    out.resize((size_t)size);
    return out;
}

// And back, into zeroed pixels.
bytes blockunpack(int32_t state, const bytes &packed, int32_t sizex, int32_t sizey)
{
    bytes zero((size_t)(sizex * sizey * 2), 0), out(zero);
    void *s = (void *)packed.data(), *d = out.data();
    EXPECT_EQ(0, zo_crunch_unpackpicturebounded(nullptr, &s, (int32_t)packed.size(), zero.data(),
                                                &d, sizex, sizey, (int32_t)out.size(), state));
    return out;
}

// A 64 x 64 picture of flat 8 x 8 blocks whose colours are exact in 5-6-5.
zo_tbitmap *flatblocks(int32_t bits)
{
    zo_tbitmap *p = zo_bitmap_create("blocks", 64, 64, 32);
    for (int32_t y = 0; y < 64; y++)
        for (int32_t x = 0; x < 64; x++)
            zo_bitmap_setrawpixel(p, x, y,
                                  (int32_t)(0x40u | (uint32_t)(x / 8 * 32) << 8 |
                                            (uint32_t)(y / 8 * 32) << 16 | 0x80u << 24));
    zo_bitmap_convert(p, bits);
    return p;
}

TEST_F(BitmapTest, BlockCoderStatesComeBackAtSixteenBits)
{
    for (int32_t bits : {8, 16, 24, 32}) {
        for (int32_t state : {9, 10}) {
            SCOPED_TRACE(testing::Message() << bits << " bits, state " << state);
            zo_tbitmap *p = flatblocks(bits);
            zo_tbitmap *expect = zo_bitmap_copy(p);
            zo_bitmap_convert(expect, 16);
            ASSERT_EQ(zo_bitmap_crunch(p, state), 0);
            EXPECT_EQ(zo_bitmap_getcrunch(p), state);
            EXPECT_EQ(zo_bitmap_getbitpixel(p), 16);
            ASSERT_EQ(zo_bitmap_crunch(p, 0), 0);
            EXPECT_EQ(zo_bitmap_getbitpixel(p), 16);
            EXPECT_EQ(zo_bitmap_getsize(p), 64 * 64 * 2);
            EXPECT_EQ(pixels(p), pixels(expect));
            zo_bitmap_free(expect);
            zo_bitmap_free(p);
        }
    }
}

TEST_F(BitmapTest, BlockCoderGetsSizesQuantizationAndAZeroedReference)
{
    zo_bitmap_setquantization(33);
    zo_tbitmap *p = gradient(24, 16, 24);
    zo_tbitmap *raw = zo_bitmap_copy(p);
    zo_bitmap_convert(raw, 16);
    bytes expect9 = blockpack(9, pixels(raw), 24, 16, 33);
    ASSERT_NE(expect9, blockpack(9, pixels(raw), 24, 16, 0)) << "the level matters here";
    ASSERT_EQ(zo_bitmap_crunch(p, 9), 0);
    EXPECT_EQ(pixels(p), expect9) << "the coded bytes, no slack";
    EXPECT_LT(zo_mem_getsize(p->picture), zo_crunch_getsize(24 * 16 * 2))
        << "the work block was shrunk";

    // another block state goes through raw pixels: what state 9 decodes to, packed again
    bytes decoded9 = blockunpack(9, expect9, 24, 16);
    bytes expect10 = blockpack(10, decoded9, 24, 16, 33);
    ASSERT_EQ(zo_bitmap_crunch(p, 10), 0);
    EXPECT_EQ(zo_bitmap_getcrunch(p), 10);
    EXPECT_EQ(pixels(p), expect10);
    ASSERT_EQ(zo_bitmap_decrunch(p), 0);
    EXPECT_EQ(pixels(p), blockunpack(10, expect10, 24, 16));
    zo_bitmap_free(raw);
    zo_bitmap_free(p);
}

// The decoder writes whole 8 x 8 blocks only: the pixels of partial edge blocks come
// back zero, whatever the allocator's block held before.
TEST_F(BitmapTest, BlockStatesLeaveEdgePixelsZero)
{
    zo_tbitmap *p = zo_bitmap_create("edge", 10, 9, 16);
    for (int32_t i = 0; i < p->size; i++)
        p->picture[i] = (uint8_t)(i | 1);
    bytes want = blockunpack(9, blockpack(9, pixels(p), 10, 9, 10), 10, 9);
    ASSERT_EQ(zo_bitmap_crunch(p, 9), 0);
    void *dirty = zo_mem_allocdebug(10 * 9 * 2, __FILE__, __LINE__);
    memset(dirty, 0xAA, 10 * 9 * 2);
    zo_mem_deallocdebug(dirty, __FILE__, __LINE__);
    ASSERT_EQ(zo_bitmap_decrunch(p), 0);
    EXPECT_EQ(pixels(p), want);
    for (int32_t y = 0; y < 9; y++)
        for (int32_t x = 0; x < 10; x++)
            if (x >= 8 || y >= 8) {
                ASSERT_EQ(zo_bitmap_getrawpixel(p, x, y), 0) << x << "," << y;
            }
    EXPECT_NE(zo_bitmap_getrawpixel(p, 3, 3), 0);
    zo_bitmap_free(p);
}

// Damaged block data (as a malformed file could hold) is refused: the picture stays as
// it was, and nothing is read outside the packed block.
TEST_F(BitmapTest, DamagedBlockDataIsRefusedWithAMessage)
{
    for (int32_t state : {9, 10}) {
        SCOPED_TRACE(state);
        console().clear();
        zo_tbitmap *p = flatblocks(16);
        bytes raw = pixels(p);
        ASSERT_EQ(zo_bitmap_crunch(p, state), 0);
        int32_t packedsize = p->size;
        p->size = packedsize - 1; // the stream is cut short
        EXPECT_EQ(zo_bitmap_decrunch(p), -1);
        EXPECT_EQ(zo_bitmap_getcrunch(p), state);
        EXPECT_TRUE(printed("zo_bitmap_decrunch() error: [blocks] storage state " +
                            std::to_string(state) + ": damaged data!"));
        p->size = packedsize;
        ASSERT_EQ(zo_bitmap_decrunch(p), 0);
        EXPECT_EQ(pixels(p), raw);
        zo_bitmap_free(p);
    }
}

// A stored picture in a block state whose record claims another depth (a malformed
// file) comes back with the 16 bits its data holds.
TEST_F(BitmapTest, BlockStatesAlwaysUnpackToSixteenBits)
{
    zo_tbitmap *p = flatblocks(16);
    bytes raw = pixels(p);
    ASSERT_EQ(zo_bitmap_crunch(p, 10), 0);
    p->bitpixel = 32;
    ASSERT_EQ(zo_bitmap_decrunch(p), 0);
    EXPECT_EQ(zo_bitmap_getbitpixel(p), 16);
    EXPECT_EQ(zo_bitmap_getsize(p), 64 * 64 * 2);
    EXPECT_EQ(pixels(p), raw);
    zo_bitmap_free(p);
}

} // namespace
