// Smoothing and normal-map filters: edges, the write mask, depths, storage states and
// paletted pictures.
#include "engine/picture/tests/bitmap_fixture.h"

#include "engine/picture/zo_bitmapdraw.h"

// Runs the smoothing and normal-map filters on tiny pictures whose results can be worked out by
// hand. A test builds its picture with the fixture, lets the filter change it in place, and
// compares stored bytes, decoded colours or palette entries. The smoothing numbers rest on clamped
// edges: a weight that falls outside the picture counts for the nearest pixel inside.
class BitmapFilterTest : public BitmapTest
{
};

TEST_F(BitmapFilterTest, SmoothingKeepsAOnePixelPictureAtEveryDepth)
{
    // Every weight lands on the single pixel, so the weighted mean is the pixel itself. Packing
    // must lose nothing either: 16-bit 0xCB26 and palette index 0x6D have to come back unchanged.
    struct {
        int32_t depth;
        bytes pixel;
    } cases[] = {{8, {0x6D}}, {16, {0x26, 0xCB}}, {24, {201, 99, 7}}, {32, {13, 255, 128, 1}}};
    for (const auto &c : cases)
        for (int32_t wide = 0; wide < 2; wide++) {
            SCOPED_TRACE(testing::Message() << c.depth << " bits, wide " << wide);
            zo_tbitmap *p = make(1, 1, c.depth, c.pixel);
            if (wide)
                zo_bitmap_smoothmore(p);
            else
                zo_bitmap_smooth(p);
            EXPECT_EQ(pixels(p), c.pixel);
            zo_bitmap_free(p);
        }
}

TEST_F(BitmapFilterTest, WiderSmoothingRepeatsTheEdgesOutward)
{
    // a corner pixel meets itself at 8 of its 18 weights: 180 x 8 / 18 = 80
    zo_tbitmap *p = make(5, 5, 32, {180, 180, 180, 180});
    // Only the corner is lit, so a result shows its share of the weights; one weight is worth 180
    // / 18 = 10, with no rounding involved.
    zo_bitmap_smoothmore(p);
    EXPECT_EQ(color(p, 0, 0), (std::vector<int32_t>{80, 80, 80, 80}));
    // (1, 0) meets it at (0, 0), and clamped at (0, -1), (-1, 0) and (-1, -2): 720 / 18
    EXPECT_EQ(color(p, 1, 0), (std::vector<int32_t>{40, 40, 40, 40}));
    zo_bitmap_free(p);
}

TEST_F(BitmapFilterTest, SmoothingWritesOnlyTheChannelsOfTheWriteMask)
{
    zo_bitmap_setglobalflag(1); // alpha alone
    // With one row, the kernel rows above and below clamp onto it. At pixel 0 only the 3 weights
    // to the right read pixel 1, whose alpha is 0, which leaves 16 - 3 = 13 for the 255.
    zo_tbitmap *p = make(3, 1, 32, {255, 10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90});
    zo_bitmap_smooth(p);
    // alpha of pixel 0: 13 x 255 / 16 = 207.2 -> 207; pixel 1: 3 x 255 / 16 = 47.8 -> 48
    EXPECT_EQ(pixels(p), bytes({207, 10, 20, 30, 48, 40, 50, 60, 0, 70, 80, 90}));
    zo_bitmap_free(p);
}

TEST_F(BitmapFilterTest, FiltersWorkOnAPackedPictureAndLeaveItRaw)
{
    using filter = void (*)(zo_tbitmap *);
    // zo_bitmap_normaltoheightmap returns a result code, so it does not fit this void pointer
    // type.
    const filter filters[] = {zo_bitmap_smooth, zo_bitmap_smoothmore, zo_bitmap_heighttonormalmap};
    for (filter run : filters)
        for (int32_t depth : {16, 24, 32}) {
            SCOPED_TRACE(depth);
            zo_tbitmap *raw = gradient(9, 6, depth);
            zo_tbitmap *packed = zo_bitmap_copy(raw);
            ASSERT_EQ(zo_bitmap_crunch(packed, 3), 0);
            run(raw);
            run(packed);
            EXPECT_EQ(packed->crunch, 0);
            EXPECT_EQ(packed->bitpixel, depth);
            EXPECT_EQ(pixels(packed), pixels(raw));
            zo_bitmap_free(packed);
            zo_bitmap_free(raw);
        }
}

TEST_F(BitmapFilterTest, FlatHeightsMakeAFlatNormalMapAtTheirOwnDepth)
{
    for (int32_t depth : {16, 24, 32}) {
        SCOPED_TRACE(depth);
        // Flat only needs equal pixels: at 16 bits 0x8080 is no grey (red 16, green 4, blue 0) but
        // the same everywhere.
        zo_tbitmap *p = make(4, 3, depth, bytes(4 * 3 * 4, 0x80));
        zo_bitmap_heighttonormalmap(p);
        EXPECT_EQ(p->bitpixel, depth);
        for (int32_t y = 0; y < 3; y++)
            for (int32_t x = 0; x < 4; x++) {
                std::vector<int32_t> c = color(p, x, y);
                // Red keeps 5 bits, 15 x 8 = 120; green keeps 6, 31 x 4 = 124; blue 255 becomes 31
                // x 8 = 248.
                if (depth == 16) // 127 keeps its top bits: 124, 124
                    EXPECT_EQ(c, (std::vector<int32_t>{255, 120, 124, 248}));
                else
                    EXPECT_EQ(c, (std::vector<int32_t>{255, 127, 127, 255}));
            }
        zo_bitmap_free(p);
    }
}

TEST_F(BitmapFilterTest, PalettedNormalMapBecomesAGreyRampHeightPicture)
{
    zo_tbitmap *p = make(2, 2, 8, {3, 4, 200, 3});
    zo_bitmap_setpalette(p, 3, 10, 0, 0, 222);    // (222 - 192) x 4 = 120
    zo_bitmap_setpalette(p, 4, 255, 9, 9, 191);   // below 192: 0
    zo_bitmap_setpalette(p, 200, 255, 0, 0, 255); // 252
    EXPECT_EQ(zo_bitmap_normaltoheightmap(p), 0);
    EXPECT_EQ(p->bitpixel, 8);
    EXPECT_EQ(p->size, 4);
    EXPECT_EQ(pixels(p), bytes({120, 0, 252, 120}));
    for (int32_t n : {0, 1, 120, 255})
        EXPECT_EQ(entry(p, n), (std::vector<int32_t>{255, n, n, n}));
    // the 16-bit copies follow the ramp
    const uint8_t *c = p->palette + ZO_BITMAP_PALETTE16 + 2 * 120;
    // Two bytes an entry, low byte first: grey 120 packs to 15, 30 and 15, which is 0x7BCF.
    EXPECT_EQ(c[0] | c[1] << 8, (120 >> 3) << 11 | (120 >> 2) << 5 | 120 >> 3);
    zo_bitmap_free(p);
}

TEST_F(BitmapFilterTest, HeightsFromANormalMapAtOtherDepths)
{
    // 16 bits: blue 31 << 3 = 248 -> 224, kept at its top bits; 32 bits: alpha 255
    zo_tbitmap *p = make(2, 1, 16, {0x1F, 0x00, 0x00, 0x00});
    EXPECT_EQ(zo_bitmap_normaltoheightmap(p), 0);
    EXPECT_EQ(p->bitpixel, 16);
    // (248 - 192) x 4 = 224, which is 28 x 8 and 56 x 4, so neither 5 nor 6 bits cut it.
    EXPECT_EQ(color(p, 0, 0), (std::vector<int32_t>{255, 224, 224, 224}));
    EXPECT_EQ(color(p, 1, 0), (std::vector<int32_t>{255, 0, 0, 0}));
    zo_bitmap_free(p);
    zo_tbitmap *q = make(1, 1, 32, {7, 1, 2, 200});
    EXPECT_EQ(zo_bitmap_normaltoheightmap(q), 0);
    EXPECT_EQ(pixels(q), bytes({255, 32, 32, 32}));
    zo_bitmap_free(q);
}

TEST_F(BitmapFilterTest, FiltersOfNothing)
{
    zo_bitmap_smooth(nullptr);
    zo_bitmap_smoothmore(nullptr);
    zo_bitmap_heighttonormalmap(nullptr);
    EXPECT_EQ(zo_bitmap_normaltoheightmap(nullptr), 0);
    // a picture whose packed data is damaged is left alone, and the failure answered
    zo_tbitmap *p = gradient(32, 32, 24);
    ASSERT_EQ(zo_bitmap_crunch(p, 3), 0);
    p->size /= 3; // the packed stream is cut short
    // Taken after the cut, so the damaged state itself must survive all four calls. The void
    // filters cannot report the failure; only the unchanged picture shows it.
    const bytes damaged = pixels(p);
    EXPECT_EQ(zo_bitmap_normaltoheightmap(p), -1);
    zo_bitmap_heighttonormalmap(p);
    zo_bitmap_smooth(p);
    zo_bitmap_smoothmore(p);
    EXPECT_EQ(pixels(p), damaged);
    EXPECT_EQ(p->crunch, 3);
    EXPECT_EQ(p->bitpixel, 24);
    zo_bitmap_free(p);
}
