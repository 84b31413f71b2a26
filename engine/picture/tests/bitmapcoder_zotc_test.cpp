// The zotc block coder: block sizes, the endpoint search and word order of each mode,
// the three-colour blocks of other encoders, alpha in both alpha modes, and decoding
// through the channel write mask.
#include "bitmap_fixture.h"

#include "engine/picture/zo_bitmapcoder.h"

namespace
{

// A 4 x 4 picture of the depth whose pixels all have colour c (alpha, red, green, blue).
zo_tbitmap *flat(int32_t bitpixel, std::vector<int32_t> c)
{
    zo_tbitmap *p = zo_bitmap_create("flat", 4, 4, bitpixel);
    for (int32_t y = 0; y < 4; y++)
        for (int32_t x = 0; x < 4; x++)
            zo_bitmap_drawpixel(p, x, y, c[0], c[1], c[2], c[3], 0, 255, 255, 255, 255);
    return p;
}

bytes encode(zo_tbitmap *p, int32_t mode, int32_t *used = nullptr)
{
    bytes out((size_t)zo_bitmap_getzotcsize(p, mode), 0xEE);
    int32_t answer = zo_bitmap_converttozotc(p, out.data(), mode);
    if (used)
        *used = answer;
    return out;
}

TEST_F(BitmapTest, ZotcSizesFollowTheBlockGridAndTheMode)
{
    zo_tbitmap *opaque = zo_bitmap_create("o", 5, 3, 32); // alpha all 0: no alpha
    zo_tbitmap *alpha = zo_bitmap_create("a", 5, 3, 32);
    zo_bitmap_setrawpixel(alpha, 4, 2, 0x000000FF); // one pixel of alpha 255
    struct {
        zo_tbitmap *picture;
        int32_t mode, size;
    } cases[] = {{opaque, 0, 16}, {opaque, 1, 32}, {opaque, 2, 32}, {opaque, -1, 16},
                 {alpha, -1, 32}, {opaque, 3, 0},  {opaque, -2, 0}, {nullptr, 0, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(zo_bitmap_getzotcsize(c.picture, c.mode), c.size) << c.mode;
    // a mode outside 0..2 writes nothing and answers 0
    bytes out(32, 0xEE);
    EXPECT_EQ(zo_bitmap_converttozotc(opaque, out.data(), 7), 0);
    EXPECT_EQ(out, bytes(32, 0xEE));
    int32_t used = -5;
    encode(alpha, -1, &used);
    EXPECT_EQ(used, 2);
    zo_bitmap_free(opaque);
    zo_bitmap_free(alpha);
}

// A flat block gets two words one green step apart: raised, the raised one is word 0 and
// every index 1; lowered (green near 255), nothing is exchanged and every index is 0.
TEST_F(BitmapTest, ZotcFlatBlockIsAFourColourBlockOfTwoNeighbouringWords)
{
    struct {
        int32_t green;
        bytes block;
        std::vector<int32_t> decoded;
    } cases[] = {
        {50, {0xB9, 0x61, 0x99, 0x61, 0x55, 0x55, 0x55, 0x55}, {255, 96, 48, 200}},
        {253, {0xF9, 0x67, 0xD9, 0x67, 0x00, 0x00, 0x00, 0x00}, {255, 96, 252, 200}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.green);
        zo_tbitmap *p = flat(24, {255, 100, c.green, 200});
        int32_t used = -5;
        EXPECT_EQ(encode(p, -1, &used), c.block);
        EXPECT_EQ(used, 0);
        ASSERT_EQ(zo_bitmap_convertfromzotc(p, c.block.data(), 0), 0);
        for (int32_t i = 0; i < 16; i++)
            EXPECT_EQ(color(p, i & 3, i >> 2), c.decoded) << i;
        zo_bitmap_free(p);
    }
}

// Colours A = word 0x0801 (left half) and B = word 0x0702 (right half): A's word is the
// greater number, but with its bytes exchanged the smaller. Mode 0 keeps A first; the
// alpha modes order by the exchanged words and put B first.
TEST_F(BitmapTest, ZotcAlphaModesOrderTheWordsByTheirExchangedBytes)
{
    zo_tbitmap *p = zo_bitmap_create("ab", 4, 4, 32);
    for (int32_t i = 0; i < 16; i++) {
        int32_t alpha = i == 0 ? 0 : 255;
        if ((i & 3) < 2)
            zo_bitmap_drawpixel(p, i & 3, i >> 2, alpha, 8, 0, 8, 0, 255, 255, 255, 255);
        else
            zo_bitmap_drawpixel(p, i & 3, i >> 2, alpha, 0, 224, 16, 0, 255, 255, 255, 255);
    }
    const bytes swapped = {0x02, 0x07, 0x01, 0x08, 0x05, 0x05, 0x05, 0x05};
    struct {
        int32_t mode;
        bytes block;
    } cases[] = {
        {0, {0x01, 0x08, 0x02, 0x07, 0x50, 0x50, 0x50, 0x50}},
        // explicit alpha: pixel 0 has 0, the others 15 (255 cut to four bits)
        {1, {0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        // interpolated: 255 then 0, pixel 0 at index 1 and the others at index 0
        {2, {0xFF, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        bytes want = c.block;
        if (c.mode)
            want.insert(want.end(), swapped.begin(), swapped.end());
        EXPECT_EQ(encode(p, c.mode), want);
    }
    zo_bitmap_free(p);
}

TEST_F(BitmapTest, ZotcDecodesThreeColourBlocksOfOtherEncodersInModeZeroOnly)
{
    // word 0 (8, 0, 8) not above word 1 (248, 0, 0); row indices 0, 1, 2, 3
    bytes three = {0x01, 0x08, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4};
    bytes four = {0x00, 0xF8, 0x01, 0x08, 0xE4, 0xE4, 0xE4, 0xE4};
    struct {
        int32_t mode;
        bytes block;
        std::vector<std::vector<int32_t>> row;
    } cases[] = {
        {0, three, {{8, 0, 8}, {248, 0, 0}, {128, 0, 4}, {0, 0, 0}}},
        {0, four, {{248, 0, 0}, {8, 0, 8}, {168, 0, 3}, {88, 0, 5}}},
        // the alpha modes always take four colours
        {1, three, {{8, 0, 8}, {248, 0, 0}, {88, 0, 5}, {168, 0, 3}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        zo_tbitmap *p = zo_bitmap_create("d", 4, 4, 8);
        bytes block = c.block;
        if (c.mode)
            block.insert(block.begin(), 8, 0xFF);
        ASSERT_EQ(zo_bitmap_convertfromzotc(p, block.data(), c.mode), 0);
        EXPECT_EQ(p->bitpixel, c.mode ? 32 : 24);
        for (int32_t x = 0; x < 4; x++) {
            std::vector<int32_t> want = c.row[x];
            want.insert(want.begin(), c.mode ? 240 : 255);
            EXPECT_EQ(color(p, x, 3), want) << x;
        }
        zo_bitmap_free(p);
    }
}

TEST_F(BitmapTest, ZotcInterpolatedAlphaHasASevenAndAFiveValueRule)
{
    struct {
        int32_t a0, a1;
        std::vector<int32_t> values; // indices 0 to 7
    } cases[] = {
        {200, 10, {200, 10, 173, 146, 119, 91, 64, 37}},
        {10, 200, {10, 200, 48, 86, 124, 162, 0, 255}},
        {90, 90, {90, 90, 90, 90, 90, 90, 0, 255}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.a0);
        // pixel i takes index i & 7
        uint64_t bits = 0;
        for (int32_t i = 0; i < 16; i++)
            bits |= (uint64_t)(i & 7) << (3 * i);
        bytes block = {(uint8_t)c.a0, (uint8_t)c.a1};
        for (int32_t k = 0; k < 6; k++)
            block.push_back((uint8_t)(bits >> (8 * k)));
        block.insert(block.end(), {0, 0, 0, 0, 0, 0, 0, 0});
        zo_tbitmap *p = zo_bitmap_create("a", 4, 4, 32);
        ASSERT_EQ(zo_bitmap_convertfromzotc(p, block.data(), 2), 0);
        for (int32_t i = 0; i < 16; i++)
            EXPECT_EQ(color(p, i & 3, i >> 2)[0], c.values[i & 7]) << i;
        zo_bitmap_free(p);
    }
}

// Each pixel's alpha takes the nearest of the eight values, the first of a tie.
TEST_F(BitmapTest, ZotcEncodesInterpolatedAlphaToTheNearestValue)
{
    // 255 and 3 give the values 255, 3, 219, 183, 147, 111, 75, 39
    const int32_t alpha[16] = {255, 3,  219, 183, 147, 111, 75, 39,
                               201, 21, 22,  129, 128, 236, 4,  57};
    const int32_t index[16] = {0, 1, 2, 3, 4, 5, 6, 7, 2, 1, 7, 4, 5, 2, 1, 6};
    zo_tbitmap *p = zo_bitmap_create("a", 4, 4, 32);
    for (int32_t i = 0; i < 16; i++)
        zo_bitmap_drawpixel(p, i & 3, i >> 2, alpha[i], 9, 9, 9, 0, 255, 255, 255, 255);
    bytes block = encode(p, 2);
    EXPECT_EQ(block[0], 255);
    EXPECT_EQ(block[1], 3);
    uint64_t bits = 0;
    for (int32_t k = 0; k < 6; k++)
        bits |= (uint64_t)block[2 + k] << (8 * k);
    for (int32_t i = 0; i < 16; i++)
        EXPECT_EQ((int32_t)(bits >> (3 * i) & 7), index[i]) << i;
    zo_bitmap_free(p);
}

// Positions beyond the picture are coded from the nearest edge pixel and not drawn.
TEST_F(BitmapTest, ZotcEdgeBlocksRepeatTheEdgeAndDecodeOnlyInside)
{
    zo_tbitmap *p = zo_bitmap_create("e", 5, 3, 24);
    for (int32_t y = 0; y < 3; y++)
        for (int32_t x = 0; x < 5; x++)
            zo_bitmap_drawpixel(p, x, y, 255, x == 4 ? 248 : 0, 0, x == 4 ? 0 : 248, 0, 255, 255,
                                255, 255);
    bytes blocks = encode(p, 0);
    ASSERT_EQ(blocks.size(), 16u);
    // the second block holds only column 4 (red), repeated: a flat block
    EXPECT_EQ(bytes(blocks.begin() + 12, blocks.end()), bytes(4, 0x55));
    zo_tbitmap *q = zo_bitmap_create("q", 5, 3, 24);
    ASSERT_EQ(zo_bitmap_convertfromzotc(q, blocks.data(), 0), 0);
    EXPECT_EQ(pixels(q), pixels(p));
    zo_bitmap_free(p);
    zo_bitmap_free(q);
}

TEST_F(BitmapTest, ZotcDecodingHonoursTheChannelWriteMask)
{
    bytes block = {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // alpha 255 everywhere
                   0x00, 0xF8, 0x00, 0xF8, 0x00, 0x00, 0x00, 0x00}; // red 248 everywhere
    for (int32_t mode : {0, 2}) {
        SCOPED_TRACE(mode);
        zo_tbitmap *p = flat(32, {77, 66, 55, 44});
        zo_bitmap_setglobalflag(15 & ~2 & ~1); // red and alpha kept
        ASSERT_EQ(zo_bitmap_convertfromzotc(p, mode ? block.data() : block.data() + 8, mode), 0);
        zo_bitmap_setglobalflag(15);
        std::vector<int32_t> want =
            mode ? std::vector<int32_t>{77, 66, 0, 0} : std::vector<int32_t>{255, 66, 0, 0};
        for (int32_t i = 0; i < 16; i++)
            EXPECT_EQ(color(p, i & 3, i >> 2), want) << i;
        zo_bitmap_free(p);
    }
}

TEST_F(BitmapTest, ZotcRefusesNullArgumentsAndUnknownModes)
{
    zo_tbitmap *p = flat(24, {255, 1, 2, 3});
    bytes before = pixels(p), block(16, 0);
    EXPECT_EQ(zo_bitmap_convertfromzotc(p, block.data(), 3), -1);
    EXPECT_EQ(zo_bitmap_convertfromzotc(p, nullptr, 0), -1);
    EXPECT_EQ(zo_bitmap_convertfromzotc(nullptr, block.data(), 0), -1);
    EXPECT_EQ(zo_bitmap_converttozotc(p, nullptr, 0), -1);
    EXPECT_EQ(zo_bitmap_converttozotc(nullptr, block.data(), 0), -1);
    EXPECT_EQ(pixels(p), before);
    EXPECT_EQ(p->bitpixel, 24);
    zo_bitmap_free(p);
}

} // namespace
