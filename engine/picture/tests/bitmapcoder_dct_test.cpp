// The DCT block coder: its tables, both block transforms against the textbook DCT,
// quantization and clamping, the block stream of a picture, and decoding through the
// channel write mask.
#include "bitmap_fixture.h"

#include "engine/picture/zo_bitmapcoder.h"

#include <cmath>
#include <random>

namespace
{

// Both block transforms work in place on this one global buffer: a test fills all 64 entries just
// before a call and reads the result from the same place, so nothing may run another transform in
// between.
int32_t *work()
{
    return ptr_tglobalbitmap->dctbuffer;
}

// Scale factors of the Arai-Agui-Nakajima fast DCT, which leaves each coefficient multiplied by
// one factor per axis. aan(0) and aan(4) are both 1; aan(1) is about 1.387.
double aan(int32_t k)
{
    return k == 0 ? 1.0 : std::sqrt(2.0) * std::cos(k * M_PI / 16);
}

// The orthonormal 2D DCT-II of JPEG at row frequency v, column frequency u.
double textbookdct(const int32_t f[64], int32_t v, int32_t u)
{
    // The square roots of a half and the final division by 4 make the transform orthonormal. A
    // flat block of 235 gives 64 x 235 / 2 / 4 = 1880 at v = u = 0.
    double cu = u ? 1 : std::sqrt(0.5), cv = v ? 1 : std::sqrt(0.5), s = 0;
    for (int32_t y = 0; y < 8; y++)
        for (int32_t x = 0; x < 8; x++)
            s += f[8 * y + x] * std::cos((2 * x + 1) * u * M_PI / 16) *
                 std::cos((2 * y + 1) * v * M_PI / 16);
    return cu * cv * s / 4;
}

// The float transforms may land on the other side of an integer than exact arithmetic
// when the exact value is within rounding of it; anywhere else truncation must agree.
void expecttruncated(double exact, int32_t got, const std::string &where)
{
    // An exact 120.0 may come out of float code as 119.9999 and truncate to 119, so within 0.01 of
    // an integer one step either way is accepted.
    double nearest = std::round(exact);
    if (std::fabs(exact - nearest) < 1e-2)
        EXPECT_LE(std::abs(got - (int32_t)nearest), 1) << where;
    else
        EXPECT_EQ(got, (int32_t)std::trunc(exact)) << where << " exact " << exact;
}

TEST_F(BitmapTest, DctTablesAreTheJpegZigZagAndExampleTablesTimesEight)
{
    // zig-zag: the anti-diagonals, odd ones walked downward, even ones upward
    std::vector<int32_t> zigzag;
    for (int32_t s = 0; s < 15; s++)
        for (int32_t i = 0; i < 8; i++) {
            // Diagonal s = 1 gives 1, 8 and s = 2 gives 16, 9, 2, as indices 8 x row + column.
            int32_t row = s & 1 ? i : s - i;
            int32_t col = s - row;
            // The inner loop runs to 7 on every diagonal, so short ones produce negative rows or
            // columns, and those past the seventh produce values above 7; both are skipped here.
            if (row >= 0 && row < 8 && col >= 0 && col < 8)
                zigzag.push_back(8 * row + col);
        }
    EXPECT_EQ(std::vector<int32_t>(zo_bitmap_dctsort, zo_bitmap_dctsort + 64), zigzag);
    const float lumarow0[8] = {128, 88, 80, 128, 192, 320, 408, 488};
    const float chromarow0[8] = {136, 144, 192, 376, 792, 792, 792, 792};
    for (int32_t i = 0; i < 8; i++) {
        // The quantizers are stored row by row, not in zig-zag order, so a transposed table would
        // fail: luminance entry 7 is 488 while entry 56 is 576.
        EXPECT_EQ(zo_bitmap_dctluminancequantizer[i], lumarow0[i]);
        EXPECT_EQ(zo_bitmap_dctchrominancequantizer[i], chromarow0[i]);
    }
    // a few entries further in: row 7 of the luminance table, the chrominance corner
    EXPECT_EQ(zo_bitmap_dctluminancequantizer[56], 8 * 72);
    EXPECT_EQ(zo_bitmap_dctluminancequantizer[63], 8 * 99);
    EXPECT_EQ(zo_bitmap_dctluminancequantizer[37], 8 * 109);
    EXPECT_EQ(zo_bitmap_dctchrominancequantizer[24], 8 * 47);
    EXPECT_EQ(zo_bitmap_dctchrominancequantizer[18], 8 * 56);
    EXPECT_EQ(zo_bitmap_dctchrominancequantizer[63], 8 * 99);
}

TEST_F(BitmapTest, DctForwardQuantizesAndClampsFlatBlocks)
{
    struct {
        int32_t value, table, coefficient;
    } cases[] = {
        {235, 0, 117},   // 64 x 235 / 128 = 117.5
        {-300, 0, -128}, // -150 clamped
        {300, 0, 127},   // 150 clamped
        {255, 1, 120},   // 64 x 255 / 136 = 120.0
        {255, 7, 120},   // any table but 0 is the chrominance table
        {-20, 0, -10},   // truncated toward zero
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        // Refilled for each case because the transform has replaced the samples with coefficients.
        for (int32_t i = 0; i < 64; i++)
            work()[i] = c.value;
        zo_bitmap_blockconverttodct(c.table);
        EXPECT_EQ(work()[0], c.coefficient);
        // Over a flat block the cosines of every nonzero frequency sum to zero, so only the first
        // coefficient survives.
        for (int32_t i = 1; i < 64; i++)
            EXPECT_EQ(work()[i], 0) << i;
    }
}

TEST_F(BitmapTest, DctForwardIsTheScaledTextbookTransform)
{
    std::mt19937 random(7);
    for (int32_t round = 0; round < 20; round++) {
        int32_t f[64];
        // f keeps the samples for the textbook transform, since work() is overwritten. The cast
        // comes before the subtraction, so the unsigned remainder gives -100 to 100.
        for (int32_t i = 0; i < 64; i++)
            f[i] = work()[i] = (int32_t)(random() % 201) - 100;
        int32_t table = round & 1;
        const float *q =
            table ? zo_bitmap_dctchrominancequantizer : zo_bitmap_dctluminancequantizer;
        zo_bitmap_blockconverttodct(table);
        for (int32_t k = 0; k < 64; k++) {
            // The output is in zig-zag order while the tables are row by row: k = 2 holds n = 8,
            // which is v = 1, u = 0.
            int32_t n = zo_bitmap_dctsort[k], v = n / 8, u = n % 8;
            // The 8 cancels the eightfold table entries, but the aan factors stay in the result.
            // For n = 1 the effective luminance step is 88 / (8 x 1.387), about 7.93, not 11.
            double exact = textbookdct(f, v, u) * 8 * aan(v) * aan(u) / q[n];
            exact = std::max(-128.0, std::min(127.0, exact));
            expecttruncated(exact, work()[k],
                            "round " + std::to_string(round) + " k " + std::to_string(k));
        }
    }
}

TEST_F(BitmapTest, DctInverseIsTheTextbookInverseOfTheDequantizedCoefficients)
{
    std::mt19937 random(11);
    for (int32_t round = 0; round < 20; round++) {
        int32_t table = round & 1;
        const float *q =
            table ? zo_bitmap_dctchrominancequantizer : zo_bitmap_dctluminancequantizer;
        double s[64]; // textbook coefficients, row-major
        for (int32_t k = 0; k < 64; k++) {
            // Only the first 24 zig-zag positions are filled, as many as the luminance part of a
            // coded block holds.
            int32_t value = k < 24 ? (int32_t)(random() % 41) - 20 : 0;
            work()[k] = value;
            int32_t n = zo_bitmap_dctsort[k];
            // Undoes the forward scaling, so the textbook inverse below can be applied. A first
            // coefficient of 60 with entry 136 becomes 1020, which is 127.5 per sample.
            s[n] = value * (double)q[n] / (8 * aan(n / 8) * aan(n % 8));
        }
        zo_bitmap_blockconvertfromdct(table);
        for (int32_t y = 0; y < 8; y++)
            for (int32_t x = 0; x < 8; x++) {
                double exact = 0;
                for (int32_t v = 0; v < 8; v++)
                    for (int32_t u = 0; u < 8; u++)
                        exact += (u ? 1 : std::sqrt(0.5)) * (v ? 1 : std::sqrt(0.5)) *
                                 s[8 * v + u] * std::cos((2 * x + 1) * u * M_PI / 16) *
                                 std::cos((2 * y + 1) * v * M_PI / 16) / 4;
                // Input was in zig-zag order, output is row by row. The expected value is not
                // limited to 0 to 255, so the block inverse must not clamp either.
                expecttruncated(exact, work()[8 * y + x], "round " + std::to_string(round));
            }
    }
}

TEST_F(BitmapTest, DctSizesCountBlocksOfFortyOrFortyEightBytes)
{
    // Sides round up to whole 8 x 8 blocks, so one pixel costs a full block and 9 x 8 costs two. A
    // block is 24 luminance bytes and 8 for each colour difference, plus 8 with alpha.
    zo_tbitmap *one = zo_bitmap_create("one", 1, 1, 24);
    zo_tbitmap *alpha = zo_bitmap_create("alpha", 1, 1, 32);
    zo_bitmap_setrawpixel(alpha, 0, 0, 128); // alpha 128: real alpha
    zo_tbitmap *two = zo_bitmap_create("two", 9, 8, 24);
    EXPECT_EQ(zo_bitmap_getdctsize(one), 40);
    EXPECT_EQ(zo_bitmap_getdctsize(alpha), 48);
    EXPECT_EQ(zo_bitmap_getdctsize(two), 80);
    EXPECT_EQ(zo_bitmap_getdctsize(nullptr), 0);
    // Large enough for either form. The coder answers 1 when it wrote alpha blocks and 0 when it
    // did not.
    bytes out(48);
    EXPECT_EQ(zo_bitmap_converttodct(alpha, out.data()), 1);
    EXPECT_EQ(zo_bitmap_converttodct(one, out.data()), 0);
    zo_bitmap_free(one);
    zo_bitmap_free(alpha);
    zo_bitmap_free(two);
}

// Flat grey 128: Y = 126 gives 63, Cb = Cr = 128 give 60 (64 x 128 / 136 = 60.2), all
// else 0; back, 60 x 136 / 64 = 127.5 truncates to 127, and the colour is 126, 129, 126.
TEST_F(BitmapTest, DctCodesAFlatGreyPictureExactly)
{
    for (int32_t level : {0, 10}) {
        SCOPED_TRACE(level);
        zo_bitmap_setquantization(level);
        zo_tbitmap *p = zo_bitmap_create("grey", 16, 8, 24);
        for (int32_t i = 0; i < p->size; i++)
            p->picture[i] = 128;
        // The 0xEE filler shows that the coder writes the zero coefficients too, instead of
        // leaving them to the caller.
        bytes out((size_t)zo_bitmap_getdctsize(p), 0xEE);
        ASSERT_EQ(out.size(), 80u);
        EXPECT_EQ(zo_bitmap_converttodct(p, out.data()), 0);
        bytes block(40, 0);
        block[0] = 63, block[24] = 60, block[32] = 60;
        EXPECT_EQ(bytes(out.begin(), out.begin() + 40), block);
        EXPECT_EQ(bytes(out.begin() + 40, out.end()), block);
        // Created at 8 bits on purpose: the decoder sets the depth itself, 24 here because the
        // last argument asks for no alpha.
        zo_tbitmap *q = zo_bitmap_create("q", 16, 8, 8);
        ASSERT_EQ(zo_bitmap_convertfromdct(q, out.data(), 0), 0);
        EXPECT_EQ(q->bitpixel, 24);
        for (int32_t y = 0; y < 8; y++)
            for (int32_t x = 0; x < 16; x++)
                ASSERT_EQ(color(q, x, y), (std::vector<int32_t>{255, 126, 129, 126})) << x << y;
        zo_bitmap_free(p);
        zo_bitmap_free(q);
    }
}

// Noise has high frequencies: at level 0 luminance coefficients 16-23 and colour
// coefficients 4-7 carry some; every other level drops exactly those.
TEST_F(BitmapTest, DctQuantizationLevelDropsTheLastKeptCoefficients)
{
    zo_tbitmap *p = zo_bitmap_create("noise", 8, 8, 32);
    std::mt19937 random(3);
    for (int32_t i = 0; i < p->size; i++)
        p->picture[i] = (uint8_t)random();
    bytes full(48), cut(48);
    zo_bitmap_setquantization(0);
    ASSERT_EQ(zo_bitmap_converttodct(p, full.data()), 1);
    // Gathers the 8 luminance bytes and the last 4 of each 8-byte part, 20 in all.
    auto dropped = [](const bytes &b) {
        bytes d(b.begin() + 16, b.begin() + 24);
        for (int32_t start : {24, 32, 40})
            d.insert(d.end(), b.begin() + start + 4, b.begin() + start + 8);
        return d;
    };
    // Without this the zero checks below could pass on noise that had nothing there to drop.
    EXPECT_NE(dropped(full), bytes(20, 0));
    for (int32_t level : {1, 10, 64}) {
        SCOPED_TRACE(level);
        zo_bitmap_setquantization(level);
        ASSERT_EQ(zo_bitmap_converttodct(p, cut.data()), 1);
        EXPECT_EQ(dropped(cut), bytes(20, 0));
        // Blanking the same 20 bytes in both copies leaves 28 to compare, which must be equal: the
        // level does not change the quantizer steps.
        bytes kept = cut, before = full;
        for (bytes *b : {&kept, &before}) {
            std::fill(b->begin() + 16, b->begin() + 24, 0);
            for (int32_t start : {24, 32, 40})
                std::fill(b->begin() + start + 4, b->begin() + start + 8, 0);
        }
        EXPECT_EQ(kept, before);
    }
    zo_bitmap_free(p);
}

TEST_F(BitmapTest, DctZeroBlockDecodesToTheColourOfZeroLumaAndChroma)
{
    bytes zero(48, 0);
    zo_tbitmap *p = zo_bitmap_create("z", 3, 2, 24);
    ASSERT_EQ(zo_bitmap_convertfromdct(p, zero.data(), 1), 0);
    EXPECT_EQ(p->bitpixel, 32);
    // Zero colour differences mean -128 from neutral: red and blue fall below 0 and clamp, while
    // green gets (0.344 + 0.714) x 128, about 135.
    EXPECT_EQ(color(p, 2, 1), (std::vector<int32_t>{0, 0, 135, 0}));
    zo_bitmap_free(p);
}

TEST_F(BitmapTest, DctDecodingHonoursTheChannelWriteMask)
{
    bytes grey(40, 0);
    grey[0] = 63, grey[24] = 60, grey[32] = 60;
    zo_tbitmap *p = zo_bitmap_create("m", 8, 8, 24);
    for (int32_t i = 0; i < p->size; i += 3)
        p->picture[i] = 10, p->picture[i + 1] = 20, p->picture[i + 2] = 30;
    zo_bitmap_setglobalflag(2); // red only
    ASSERT_EQ(zo_bitmap_convertfromdct(p, grey.data(), 0), 0);
    // The mask is global and outlasts the call, so all four channels are enabled again before the
    // checks.
    zo_bitmap_setglobalflag(15);
    // Red takes the decoded 126, while green and blue keep the 20 and 30 set before.
    for (int32_t i = 0; i < 64; i++)
        EXPECT_EQ(color(p, i & 7, i >> 3), (std::vector<int32_t>{255, 126, 20, 30})) << i;
    EXPECT_EQ(zo_bitmap_convertfromdct(p, nullptr, 0), -1);
    EXPECT_EQ(zo_bitmap_converttodct(p, nullptr), -1);
    zo_bitmap_free(p);
}

} // namespace
