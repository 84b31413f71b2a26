// The VQ coder: its tables, the row-sum error, the training (seeding order, assignment,
// averaging), the stream of a picture with its two word forms, and the decoder's checks.
#include "bitmap_fixture.h"

#include "engine/picture/zo_bitmapcoder.h"

namespace
{

// A table of side m holding one flat block (all channels v) per value.
zo_tvqtable *flatblocks(int32_t m, const std::vector<int32_t> &values)
{
    zo_tvqtable *t = zo_bitmap_newvqtable(m);
    EXPECT_EQ(zo_bitmap_addvqblock(t, (int32_t)values.size()), 0);
    for (size_t n = 0; n < values.size(); n++)
        for (int32_t y = 0; y < m; y++)
            for (int32_t x = 0; x < m; x++)
                zo_bitmap_setvqcolor(t, (int32_t)n, x, y, values[n], values[n], values[n],
                                     values[n]);
    return t;
}

std::vector<int32_t> vqcolor(zo_tvqtable *t, int32_t n, int32_t x, int32_t y)
{
    int32_t a = -1, r = -1, g = -1, b = -1;
    zo_bitmap_getvqcolor(t, n, x, y, &a, &r, &g, &b);
    return {a, r, g, b};
}

bytes encode(zo_tbitmap *p, int32_t m, int32_t *used = nullptr)
{
    bytes out((size_t)zo_bitmap_getvqsize(p, m), 0xEE);
    int32_t answer = zo_bitmap_converttovq(p, m, out.data());
    if (used)
        *used = answer;
    return out;
}

TEST_F(BitmapTest, VqSizesAndTableAccess)
{
    zo_tbitmap *p = zo_bitmap_create("p", 5, 3, 24);
    EXPECT_EQ(zo_bitmap_getvqsize(p, 2), 3 * 2 + 2049);
    EXPECT_EQ(zo_bitmap_getvqsize(p, 4), 2 * 1 + 8193);
    EXPECT_EQ(zo_bitmap_getvqsize(p, 3), 0);
    EXPECT_EQ(zo_bitmap_getvqsize(nullptr, 2), 0);
    bytes out(4, 0xEE);
    EXPECT_EQ(zo_bitmap_converttovq(p, 3, out.data()), 0);
    EXPECT_EQ(out, bytes(4, 0xEE));
    zo_bitmap_free(p);

    zo_tvqtable *t = zo_bitmap_newvqtable(3);
    EXPECT_EQ(t->m, 2);
    EXPECT_EQ(zo_bitmap_getvqnbblock(t), 0);
    EXPECT_EQ(zo_bitmap_addvqblock(t, 0), -1);
    EXPECT_EQ(zo_bitmap_addvqblock(t, 40), 0); // past the array's first capacity
    EXPECT_EQ(zo_bitmap_getvqnbblock(t), 40);
    zo_bitmap_setvqcolor(t, 39, 1, 1, 0x1FF, 2, 3, 4);
    EXPECT_EQ(vqcolor(t, 39, 1, 1), (std::vector<int32_t>{255, 2, 3, 4}));
    EXPECT_EQ(vqcolor(t, 38, 1, 1), (std::vector<int32_t>{0, 0, 0, 0})) << "new blocks are zero";
    // ignored: a position outside the side, a missing block, a null table
    zo_bitmap_setvqcolor(t, 0, 2, 0, 9, 9, 9, 9);
    zo_bitmap_setvqcolor(t, 40, 0, 0, 9, 9, 9, 9);
    zo_bitmap_setvqcolor(nullptr, 0, 0, 0, 9, 9, 9, 9);
    EXPECT_EQ(t->block[1].pixel[0][0], 0) << "x = 2 did not spill into the next row";
    for (auto [n, x, y] : {std::tuple{0, 2, 0}, {0, -1, 0}, {40, 0, 0}, {-1, 0, 0}})
        EXPECT_EQ(vqcolor(t, n, x, y), (std::vector<int32_t>{0, 0, 0, 0})) << n << x << y;
    EXPECT_EQ(vqcolor(nullptr, 0, 0, 0), (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(zo_bitmap_getvqindex(t, 40), 0);
    EXPECT_EQ(zo_bitmap_getvqindex(nullptr, 0), 0);
    EXPECT_EQ(zo_bitmap_getvqnbblock(nullptr), 0);
    zo_bitmap_freevqtable(t);
    zo_bitmap_freevqtable(nullptr);
}

// The error adds, per row and channel, the absolute value of the row's summed signed
// differences: differences of opposite sign within one row cancel.
TEST_F(BitmapTest, VqErrorIsTheSumOfAbsoluteRowSums)
{
    struct Change {
        int32_t x, y, channel, delta;
    };
    struct {
        int32_t m;
        std::vector<Change> changes;
        int32_t error;
    } cases[] = {
        {2, {{0, 1, 2, +10}, {1, 1, 2, -10}}, 0},
        {4, {{0, 2, 1, +10}, {3, 2, 1, -10}}, 0},
        {2, {{1, 0, 1, +10}}, 10},
        {2, {{0, 0, 3, +10}, {0, 1, 3, -10}}, 20}, // two rows do not cancel
        {4, {{1, 0, 0, +5}, {2, 3, 0, -7}, {3, 3, 3, +4}}, 16},
        {4, {{0, 0, 0, +3}, {1, 0, 0, +3}, {2, 0, 1, -6}}, 12}, // channels do not cancel
    };
    for (const auto &c : cases) {
        zo_tvqblock block = {}, word = {};
        for (auto &px : block.pixel)
            px[0] = px[1] = px[2] = px[3] = 100;
        word = block;
        for (const Change &ch : c.changes)
            word.pixel[ch.x + ch.y * c.m][ch.channel] =
                (uint8_t)(word.pixel[ch.x + ch.y * c.m][ch.channel] + ch.delta);
        EXPECT_EQ(zo_bitmap_generatevqgeterror(&block, &word, c.m), c.error);
        EXPECT_EQ(zo_bitmap_generatevqgeterror(&word, &block, c.m), c.error);
    }
}

// Flat blocks 0, 100 and 40: codeword 0 is block 0, then the farthest block (100), then
// 40; after that every block sits at error 0 and seeding stops.
TEST_F(BitmapTest, VqSeedsFarthestFirstAndStopsAtErrorZero)
{
    zo_tvqtable *blocks = flatblocks(2, {0, 100, 40, 100, 0});
    zo_tvqtable *book = zo_bitmap_newvqtable(4);
    zo_bitmap_addvqblock(book, 3); // emptied by the training
    zo_bitmap_generatevq(blocks, book);
    EXPECT_EQ(book->m, 2);
    ASSERT_EQ(zo_bitmap_getvqnbblock(book), 256);
    const int32_t want[4] = {0, 100, 40, 0};
    for (int32_t k = 0; k < 4; k++)
        EXPECT_EQ(vqcolor(book, k, 1, 1), std::vector<int32_t>(4, want[k])) << k;
    for (int32_t k = 3; k < 256; k++)
        ASSERT_EQ(vqcolor(book, k, 0, 0), std::vector<int32_t>(4, 0)) << k;
    const int32_t index[5] = {0, 1, 2, 1, 0};
    for (int32_t n = 0; n < 5; n++)
        EXPECT_EQ(zo_bitmap_getvqindex(blocks, n), index[n]) << n;
    zo_bitmap_freevqtable(blocks);
    zo_bitmap_freevqtable(book);
}

// Two blocks at error 0 from each other share codeword 0, which becomes their mean,
// truncated: (10 + 21) / 2 = 15.
TEST_F(BitmapTest, VqAveragesTheBlocksOfACodewordOnce)
{
    zo_tvqtable *blocks = zo_bitmap_newvqtable(2);
    zo_bitmap_addvqblock(blocks, 2);
    const int32_t a[4] = {10, 21, 30, 40}, b[4] = {21, 10, 40, 30}; // pixels 0..3
    for (int32_t i = 0; i < 4; i++) {
        zo_bitmap_setvqcolor(blocks, 0, i & 1, i >> 1, a[i], a[i], a[i], a[i]);
        zo_bitmap_setvqcolor(blocks, 1, i & 1, i >> 1, b[i], b[i], b[i], b[i]);
    }
    zo_tvqtable *book = zo_bitmap_newvqtable(2);
    zo_bitmap_generatevq(blocks, book);
    const int32_t mean[4] = {15, 15, 35, 35};
    for (int32_t i = 0; i < 4; i++)
        EXPECT_EQ(vqcolor(book, 0, i & 1, i >> 1), std::vector<int32_t>(4, mean[i])) << i;
    EXPECT_EQ(zo_bitmap_getvqindex(blocks, 0), 0);
    EXPECT_EQ(zo_bitmap_getvqindex(blocks, 1), 0);
    zo_bitmap_freevqtable(blocks);
    zo_bitmap_freevqtable(book);
}

TEST_F(BitmapTest, VqOneColourPictureUsesCodewordZeroOnly)
{
    zo_tbitmap *p = zo_bitmap_create("one", 4, 4, 24);
    for (int32_t i = 0; i < p->size; i += 3)
        p->picture[i] = 200, p->picture[i + 1] = 100, p->picture[i + 2] = 50;
    int32_t used = -5;
    bytes out = encode(p, 2, &used);
    EXPECT_EQ(used, 0);
    bytes want(4 + 2049, 0);
    want[0] = 2;
    for (int32_t i = 0; i < 4; i++) // 0xC8 << 8 | 0x64 << 3 | 50 >> 3
        want[1 + 2 * i] = 0xCB, want[2 + 2 * i] = 0x26;
    EXPECT_EQ(out, want);
    zo_bitmap_free(p);
}

// Sixteen flat 2 x 2 blocks of colours that the 5-6-5 words hold exactly: each becomes
// a codeword and every block decodes as it was.
TEST_F(BitmapTest, VqReproducesPicturesOfAtMost256Patterns)
{
    zo_tbitmap *p = zo_bitmap_create("tiles", 8, 7, 24); // the last block row is cut
    for (int32_t y = 0; y < 7; y++)
        for (int32_t x = 0; x < 8; x++) {
            int32_t t = (y / 2) * 4 + x / 2;
            zo_bitmap_drawpixel(p, x, y, 255, t * 16, 252 - t * 12, (t * 40) & 0xF8, 0, 255, 255,
                                255, 255);
        }
    bytes out = encode(p, 2);
    zo_tbitmap *q = zo_bitmap_create("q", 8, 7, 24);
    ASSERT_EQ(zo_bitmap_convertfromvq(q, out.data()), 0);
    EXPECT_EQ(pixels(q), pixels(p));
    zo_bitmap_free(p);
    zo_bitmap_free(q);
}

TEST_F(BitmapTest, VqWordFormsKeepTheTopBits)
{
    // colour form: 0xFF comes back as 0xF8 (red, blue) and 0xFC (green)
    zo_tbitmap *white = zo_bitmap_create("w", 2, 2, 24);
    for (int32_t i = 0; i < white->size; i++)
        white->picture[i] = 0xFF;
    bytes colour = encode(white, 2);
    EXPECT_EQ(colour[1], 0xFF);
    EXPECT_EQ(colour[2], 0xFF);
    ASSERT_EQ(zo_bitmap_convertfromvq(white, colour.data()), 0);
    EXPECT_EQ(color(white, 1, 1), (std::vector<int32_t>{255, 0xF8, 0xFC, 0xF8}));

    // alpha form: alpha 0x7F is stored as 7 and comes back as 0x70
    zo_tbitmap *p = zo_bitmap_create("a", 2, 2, 32);
    for (int32_t i = 0; i < 4; i++)
        zo_bitmap_setrawpixel(p, i & 1, i >> 1, i ? 0x10305AFF : 0x10305A7F);
    int32_t used = -5;
    bytes alpha = encode(p, 2, &used);
    EXPECT_EQ(used, 1);
    EXPECT_EQ(alpha[1], 0x75); // alpha 0x7F, red 0x5A
    EXPECT_EQ(alpha[2], 0x31); // green 0x30, blue 0x10
    ASSERT_EQ(zo_bitmap_convertfromvq(p, alpha.data()), 0);
    EXPECT_EQ(color(p, 0, 0), (std::vector<int32_t>{0x70, 0x50, 0x30, 0x10}));
    // the depth, not the stream, chooses the form: at 24 bits the same words read 5-6-5
    zo_tbitmap *q = zo_bitmap_create("q", 2, 2, 24);
    ASSERT_EQ(zo_bitmap_convertfromvq(q, alpha.data()), 0);
    EXPECT_EQ(color(q, 0, 0), (std::vector<int32_t>{255, 0x70, 0xA4, 0x88}));
    zo_bitmap_free(white);
    zo_bitmap_free(p);
    zo_bitmap_free(q);
}

TEST_F(BitmapTest, VqDecoderRefusesAnUnknownBlockSide)
{
    zo_tbitmap *p = zo_bitmap_create("p", 4, 4, 24);
    p->picture[0] = 9;
    bytes before = pixels(p);
    for (uint8_t side : {0, 1, 3, 8, 255}) {
        bytes stream(4 + 512 * 16 + 1, 0x55);
        stream[0] = side;
        EXPECT_EQ(zo_bitmap_convertfromvq(p, stream.data()), -1) << (int)side;
        EXPECT_EQ(pixels(p), before);
    }
    EXPECT_EQ(zo_bitmap_convertfromvq(p, nullptr), -1);
    EXPECT_EQ(zo_bitmap_convertfromvq(nullptr, before.data()), -1);
    zo_bitmap_free(p);
}

} // namespace
