// Storage states: lossless packing with the compressor's methods and back, moving
// between packed states, refused states and damaged packed data.
#include "bitmap_fixture.h"

#include "engine/files/zo_crunch.h"

namespace
{

// The raw bytes packed by the compressor directly, as the picture should hold them.
bytes packdirect(const bytes &raw, int32_t method)
{
    bytes out((size_t)zo_crunch_getsize((int32_t)raw.size()));
    int32_t size = (int32_t)raw.size();
    EXPECT_EQ(0, zo_crunch_pack(raw.data(), nullptr, out.data(), 0, &size, method));
    out.resize((size_t)size);
    return out;
}

TEST_F(BitmapTest, LosslessStatesRoundTripByteIdenticalAtEveryDepth)
{
    for (int32_t bits : {8, 16, 24, 32}) {
        for (int32_t state = 1; state <= 5; state++) {
            SCOPED_TRACE(testing::Message() << bits << " bits, state " << state);
            zo_tbitmap *p = gradient(64, 64, bits);
            zo_bitmap_setpalette(p, 3, 9, 8, 7, 6);
            bytes raw = pixels(p);
            ASSERT_EQ(zo_bitmap_crunch(p, state), 0);
            EXPECT_EQ(zo_bitmap_getcrunch(p), state);
            EXPECT_EQ(zo_bitmap_getbitpixel(p), bits);
            EXPECT_EQ(pixels(p), packdirect(raw, state)) << "size is the packed byte count";
            ASSERT_EQ(zo_bitmap_crunch(p, 0), 0);
            EXPECT_EQ(zo_bitmap_getcrunch(p), 0);
            EXPECT_EQ(zo_bitmap_getsize(p), 64 * 64 * bits / 8);
            EXPECT_EQ(pixels(p), raw);
            EXPECT_EQ(entry(p, 3), (std::vector<int32_t>{9, 8, 7, 6}));
            zo_bitmap_free(p);
        }
    }
}

TEST_F(BitmapTest, PackingAnotherStateUnpacksFirst)
{
    zo_tbitmap *p = gradient(64, 64, 24);
    bytes raw = pixels(p);
    ASSERT_EQ(zo_bitmap_crunch(p, 5), 0);
    ASSERT_EQ(zo_bitmap_crunch(p, 3), 0);
    EXPECT_EQ(zo_bitmap_getcrunch(p), 3);
    EXPECT_EQ(pixels(p), packdirect(raw, 3));
    // asking for the state it has changes nothing, the block included
    uint8_t *data = p->picture;
    EXPECT_EQ(zo_bitmap_crunch(p, 3), 0);
    EXPECT_EQ(p->picture, data);
    zo_bitmap_decrunch(p);
    EXPECT_EQ(pixels(p), raw);
    zo_bitmap_free(p);
}

TEST_F(BitmapTest, StatesOutsideTheRangeLeaveThePictureUntouched)
{
    zo_tbitmap *p = gradient(8, 8, 32);
    ASSERT_EQ(zo_bitmap_crunch(p, 2), 0);
    bytes packed = pixels(p);
    for (int32_t state : {11, -1, 255, INT32_MIN}) {
        EXPECT_EQ(zo_bitmap_crunch(p, state), -1) << state;
        EXPECT_EQ(zo_bitmap_getcrunch(p), 2);
        EXPECT_EQ(pixels(p), packed);
    }
    zo_bitmap_free(p);
}

TEST_F(BitmapTest, PixelAccessUnpacksAndLeavesThePictureRaw)
{
    zo_tbitmap *p = gradient(16, 16, 16);
    ASSERT_EQ(zo_bitmap_crunch(p, 4), 0);
    // outside the picture nothing is unpacked
    EXPECT_EQ(zo_bitmap_getrawpixel(p, 16, 0), 0);
    EXPECT_EQ(zo_bitmap_getcrunch(p), 4);
    // pixel (2, 1): bytes 2*4 + 1 = 9 and 2*4 + 2 + 37 = 47
    EXPECT_EQ(zo_bitmap_getrawpixel(p, 2, 1), 47 * 256 + 9);
    EXPECT_EQ(zo_bitmap_getcrunch(p), 0);
    zo_bitmap_free(p);
}

// Damaged packed data (as a malformed file could hold) is refused: the picture stays
// as it was and nothing is read outside the packed block.
TEST_F(BitmapTest, DamagedPackedDataIsRefusedWithAMessage)
{
    for (int32_t state = 1; state <= 5; state++) {
        SCOPED_TRACE(state);
        console().clear();
        zo_tbitmap *p = gradient(32, 32, 24);
        ASSERT_EQ(zo_bitmap_crunch(p, state), 0);
        int32_t packedsize = p->size;
        p->size = packedsize / 3; // the stream is cut short
        EXPECT_EQ(zo_bitmap_decrunch(p), -1);
        EXPECT_EQ(zo_bitmap_getcrunch(p), state);
        EXPECT_EQ(zo_bitmap_getrawpixel(p, 0, 0), 0);
        zo_bitmap_drawpixel(p, 0, 0, 1, 2, 3, 4, 0, 256, 256, 256, 256);
        EXPECT_EQ(zo_bitmap_getcrunch(p), state);
        std::string want = "zo_bitmap_decrunch() error: [gradient] storage state " +
                           std::to_string(state) + ": damaged data!";
        EXPECT_TRUE(printed(want));
        p->size = packedsize;
        EXPECT_EQ(zo_bitmap_decrunch(p), 0);
        zo_bitmap_free(p);
    }
}

TEST_F(BitmapTest, UnknownStoredStateIsRefused)
{
    zo_tbitmap *p = gradient(4, 4, 8);
    p->crunch = 42;
    EXPECT_EQ(zo_bitmap_decrunch(p), -1);
    EXPECT_EQ(zo_bitmap_getrawpixel(p, 1, 1), 0);
    EXPECT_TRUE(printed("zo_bitmap_decrunch() error: [gradient] storage state 42: not available!"));
    p->crunch = 0;
    zo_bitmap_free(p);
}

} // namespace
