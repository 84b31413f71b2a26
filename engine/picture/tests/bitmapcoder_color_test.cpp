// Colour reduction (the histogram paths, the precision loop, the palette order and the
// mapping), dithering against the original, and the colour count.
#include "bitmap_fixture.h"

#include "engine/picture/zo_bitmapcoder.h"

#include <cmath>

namespace
{

using color4 = std::vector<int32_t>;

// A picture of the depth whose pixels take the colours of the list, in storage order,
// each repeated as often as its count says.
zo_tbitmap *painted(int32_t sizex, int32_t sizey, int32_t bitpixel,
                    const std::vector<std::pair<color4, int32_t>> &runs)
{
    zo_tbitmap *p = zo_bitmap_create("painted", sizex, sizey, bitpixel);
    int32_t i = 0;
    for (const auto &run : runs)
        for (int32_t k = 0; k < run.second; k++, i++) {
            const color4 &c = run.first;
            zo_bitmap_drawpixel(p, i % sizex, i / sizex, c[0], c[1], c[2], c[3], 0, 255, 255, 255,
                                255);
        }
    return p;
}

// Colour of the keys 0, 1, 2... on the colour path: blue in steps of 8, alpha 255.
TEST_F(BitmapTest, LimitColorOrdersThePaletteByFrequencyThenUnusedKeys)
{
    zo_tbitmap *p =
        painted(16, 16, 24,
                {{{255, 90, 90, 250}, 36}, {{255, 200, 40, 80}, 150}, {{255, 10, 250, 30}, 70}});
    zo_bitmap_limitcolor(p, 16);
    ASSERT_EQ(p->bitpixel, 8);
    EXPECT_EQ(p->size, 256);
    EXPECT_EQ(entry(p, 0), (color4{255, 200, 40, 80}));
    EXPECT_EQ(entry(p, 1), (color4{255, 10, 250, 30}));
    EXPECT_EQ(entry(p, 2), (color4{255, 90, 90, 250}));
    for (int32_t i = 3; i < 16; i++)
        EXPECT_EQ(entry(p, i), (color4{255, 0, 0, 8 * (i - 3)})) << i;
    for (int32_t i = 16; i < 256; i++)
        ASSERT_EQ(entry(p, i), entry(p, 0)) << i;
    // the 16-bit copies follow the entries
    EXPECT_EQ(p->palette[ZO_BITMAP_PALETTE16 + 2 * 2], (uint8_t)((90 >> 2 & 7) << 5 | 250 >> 3));
    EXPECT_EQ(p->picture[0], 2);
    EXPECT_EQ(p->picture[36], 0);
    EXPECT_EQ(p->picture[255], 1);
    zo_bitmap_free(p);
}

// Below 128 pixels the test never passes, so every mask down to 0x80 merges: both
// colours fall into bin 0, whose average is entry 0. The second entry is then the lower
// unmerged key, with its own colour; the other colour maps to its nearest entry.
TEST_F(BitmapTest, LimitColorOfASmallPictureMergesDownToTheCoarsestBins)
{
    zo_tbitmap *p = painted(4, 4, 24, {{{255, 100, 120, 110}, 8}, {{255, 10, 20, 30}, 8}});
    zo_bitmap_limitcolor(p, 2);
    EXPECT_EQ(entry(p, 0), (color4{255, 55, 70, 70}));
    EXPECT_EQ(entry(p, 1), (color4{255, 8, 20, 24}));
    EXPECT_EQ(pixels(p), (bytes{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}));
    zo_bitmap_free(p);
}

TEST_F(BitmapTest, LimitColorTakesTheAlphaPathForAlphaOrAllBlack)
{
    // all black: the alpha path, whose unused keys carry alpha 0
    zo_tbitmap *black = zo_bitmap_create("black", 16, 16, 24);
    zo_bitmap_limitcolor(black, 4);
    EXPECT_EQ(entry(black, 0), (color4{255, 0, 0, 0}));
    EXPECT_EQ(entry(black, 1), (color4{0, 0, 0, 0}));
    EXPECT_EQ(entry(black, 2), (color4{0, 0, 0, 16}));
    EXPECT_EQ(pixels(black), bytes(256, 0));
    // alphas 0 and 5 share a bin: the entry carries their average, 2
    zo_tbitmap *p =
        painted(16, 16, 32,
                {{{0, 100, 100, 100}, 64}, {{5, 100, 100, 100}, 64}, {{255, 100, 100, 100}, 128}});
    zo_bitmap_limitcolor(p, 8);
    EXPECT_EQ(entry(p, 0), (color4{2, 100, 100, 100}));
    EXPECT_EQ(entry(p, 1), (color4{255, 100, 100, 100}));
    EXPECT_EQ(p->picture[0], 0);
    EXPECT_EQ(p->picture[200], 1);
    zo_bitmap_free(black);
    zo_bitmap_free(p);
}

TEST_F(BitmapTest, LimitColorCountsOutsideTwoTo255)
{
    zo_tbitmap *p = gradient(16, 16, 24);
    bytes before = pixels(p);
    zo_bitmap_limitcolor(p, 300);
    EXPECT_EQ(p->bitpixel, 24);
    EXPECT_EQ(pixels(p), before);
    // 256 is the clustering conversion to 8 bits
    zo_tbitmap *converted = gradient(16, 16, 24);
    zo_bitmap_convert(converted, 8);
    zo_bitmap_limitcolor(p, 256);
    EXPECT_EQ(pixels(p), pixels(converted));
    EXPECT_EQ(bytes(p->palette, p->palette + 1024),
              bytes(converted->palette, converted->palette + 1024));
    // 1 counts as 2
    zo_tbitmap *one = gradient(16, 16, 24), *two = gradient(16, 16, 24);
    zo_bitmap_limitcolor(one, 1);
    zo_bitmap_limitcolor(two, 2);
    EXPECT_EQ(pixels(one), pixels(two));
    EXPECT_EQ(bytes(one->palette, one->palette + 1024), bytes(two->palette, two->palette + 1024));
    EXPECT_LE(zo_bitmap_getnbcolor(one), 2);
    zo_bitmap_limitcolor(nullptr, 16);
    zo_bitmap_free(p);
    zo_bitmap_free(converted);
    zo_bitmap_free(one);
    zo_bitmap_free(two);
}

// A grey ramp of 64 levels reduced to 16 colours bands in steps of 4; dithering against
// the original spreads the rounding along each row, so the mean of every run of pixels
// comes closer to the original's.
TEST_F(BitmapTest, LimitColorSixteenThenDitherFollowsTheGradientCloser)
{
    const int32_t w = 64, h = 16;
    zo_tbitmap *original = zo_bitmap_create("ramp", w, h, 24);
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++)
            zo_bitmap_drawpixel(original, x, y, 255, 64 + x, 64 + x, 64 + x, 0, 255, 255, 255, 255);
    zo_tbitmap *reduced = zo_bitmap_copy(original);
    zo_bitmap_limitcolor(reduced, 16);
    ASSERT_EQ(reduced->bitpixel, 8);
    EXPECT_LE(zo_bitmap_getnbcolor(reduced), 16);
    zo_tbitmap *dithered = zo_bitmap_copy(reduced);
    zo_bitmap_dither(dithered, original);
    EXPECT_EQ(dithered->bitpixel, 8);
    for (int32_t i = 0; i < dithered->size; i++)
        ASSERT_LT(dithered->picture[i], 16) << "only the 16 entries are used";
    EXPECT_NE(pixels(dithered), pixels(reduced));
    // mean over each run of 8 pixels, per channel: what the eye sees of the band
    auto meanerror = [&](zo_tbitmap *p) {
        double total = 0;
        for (int32_t y = 0; y < h; y++)
            for (int32_t x0 = 0; x0 < w; x0 += 8)
                for (int32_t c = 1; c < 4; c++) {
                    double d = 0;
                    for (int32_t x = x0; x < x0 + 8; x++)
                        d += color(original, x, y)[c] - color(p, x, y)[c];
                    total += std::fabs(d / 8);
                }
        return total / (h * (w / 8) * 3);
    };
    double banded = meanerror(reduced), spread = meanerror(dithered);
    EXPECT_LT(spread, banded * 0.7) << "banded " << banded << ", dithered " << spread;
    zo_bitmap_free(original);
    zo_bitmap_free(reduced);
    zo_bitmap_free(dithered);
}

TEST_F(BitmapTest, DitherRulesOfTheErrorAlongARow)
{
    // a paletted picture dithered against itself stays as it is
    zo_tbitmap *p = gradient(12, 5, 8);
    zo_tbitmap *same = zo_bitmap_copy(p);
    zo_bitmap_dither(p, same);
    EXPECT_EQ(pixels(p), pixels(same));
    zo_bitmap_dither(p, nullptr);
    zo_bitmap_dither(nullptr, same);
    EXPECT_EQ(pixels(p), pixels(same));
    zo_bitmap_free(p);
    zo_bitmap_free(same);

    // a 24-bit picture takes every value: the first pixel's error, reference 20 against
    // 0, is clamped to 16 and carries to the next pixel; each row starts again at 0
    zo_tbitmap *q = zo_bitmap_create("q", 3, 2, 24);
    zo_tbitmap *ref = zo_bitmap_create("r", 3, 2, 24);
    for (int32_t i = 0; i < ref->size; i++)
        ref->picture[i] = 20;
    zo_bitmap_dither(q, ref);
    EXPECT_EQ(color(q, 0, 0), (color4{255, 0, 0, 0}));
    EXPECT_EQ(color(q, 1, 0), (color4{255, 16, 16, 16}));
    // x = 1 on an even row adds d + (d >> 2) = 5 to the error: 21, clamped to 16
    EXPECT_EQ(color(q, 2, 0), (color4{255, 16, 16, 16}));
    EXPECT_EQ(color(q, 0, 1), (color4{255, 0, 0, 0}));
    zo_bitmap_free(q);
    zo_bitmap_free(ref);
}

TEST_F(BitmapTest, GetNbColorCountsDistinctColours)
{
    zo_tbitmap *fresh = zo_bitmap_create("p", 4, 4, 8);
    EXPECT_EQ(zo_bitmap_getnbcolor(fresh), 256) << "every default entry differs";
    bytes zero(1024, 0);
    zo_bitmap_setallpalette(fresh, zero.data());
    EXPECT_EQ(zo_bitmap_getnbcolor(fresh), 1);
    zo_bitmap_setpalette(fresh, 200, 1, 0, 0, 0); // alpha counts too
    EXPECT_EQ(zo_bitmap_getnbcolor(fresh), 2);
    for (int32_t bits : {16, 24, 32}) {
        zo_tbitmap *one = zo_bitmap_create("one", 1, 1, bits);
        EXPECT_EQ(zo_bitmap_getnbcolor(one), 1) << bits;
        zo_bitmap_free(one);
    }
    zo_tbitmap *three = painted(
        5, 3, 24,
        {{{255, 1, 2, 3}, 4}, {{255, 9, 2, 3}, 7}, {{255, 1, 2, 3}, 2}, {{255, 1, 2, 4}, 2}});
    EXPECT_EQ(zo_bitmap_getnbcolor(three), 3);
    zo_tbitmap *alpha = painted(2, 2, 32, {{{0, 5, 5, 5}, 2}, {{1, 5, 5, 5}, 2}});
    EXPECT_EQ(zo_bitmap_getnbcolor(alpha), 2);
    // a packed picture is unpacked to count
    ASSERT_EQ(zo_bitmap_crunch(three, 5), 0);
    EXPECT_EQ(zo_bitmap_getnbcolor(three), 3);
    EXPECT_EQ(zo_bitmap_getcrunch(three), 0);
    EXPECT_EQ(zo_bitmap_getnbcolor(nullptr), 0);
    zo_bitmap_free(fresh);
    zo_bitmap_free(three);
    zo_bitmap_free(alpha);
}

} // namespace
