// The blend arithmetic of the multi-pixel drawing operations: one table of single
// pixels drawn by line, box, block blit and zoomed blit, where the stored alpha of some
// modes differs between the operations; and a cross-check of boxes and blits against
// zo_bitmap_drawpixel at every depth in the modes where they must agree.
#include "engine/picture/tests/bitmap_fixture.h"

#include "engine/picture/zo_bitmapdraw.h"

class BitmapBlendTest : public BitmapTest
{
};

namespace
{

enum Operation { LINE, BOX, BLOCK, ZOOM };

const char *const operation_names[] = {"line", "box", "block blit", "zoomed blit"};

struct BlendCase {
    const char *what;
    Operation operation;
    int32_t mode;
    uint8_t target[4]; // alpha, red, green, blue of the 32-bit pixel drawn into
    int32_t color[4];  // the drawn colour, or the 32-bit source pixel of a blit
    int32_t factor[4]; // fa, fr, fg, fb
    uint8_t result[4]; // the stored pixel
};

// target (100, 100, 100, 100), colour (200, 50, 150, 250), factors (128, 200, 255, 64)
// scale the colour to (100, 39, 150, 62) and give F = 100.
#define BASE                                                                                       \
    {100, 100, 100, 100}, {200, 50, 150, 250},                                                     \
    {                                                                                              \
        128, 200, 255, 64                                                                          \
    }
// target alpha 10 under source alpha 200 with fa 100: F = 78.
#define ALPHA                                                                                      \
    {10, 100, 100, 100}, {200, 50, 150, 250},                                                      \
    {                                                                                              \
        100, 256, 256, 256                                                                         \
    }

const BlendCase blend_cases[] = {
    // the colour formulas every operation shares
    {"copy", BOX, 0, BASE, {200, 50, 150, 250}},
    {"scaled: alpha scaled by fa", BOX, 1, BASE, {100, 39, 150, 62}},
    {"add, limited at 255", BOX, 2, BASE, {255, 150, 250, 255}},
    {"add scaled", BOX, 3, BASE, {200, 139, 250, 162}},
    {"subtract, limited at 0", BOX, 4, BASE, {0, 50, 0, 0}},
    {"subtract scaled", BOX, 5, BASE, {0, 61, 0, 38}},
    {"copy if opaque", BOX, 6, BASE, {200, 50, 150, 250}},
    {"scaled if opaque", BOX, 7, BASE, {100, 39, 150, 62}},
    {"scaled, line", LINE, 1, BASE, {100, 39, 150, 62}},
    {"add scaled, line", LINE, 3, BASE, {200, 139, 250, 162}},
    {"add scaled, block", BLOCK, 3, BASE, {200, 139, 250, 162}},
    {"subtract scaled, zoom", ZOOM, 5, BASE, {0, 61, 0, 38}},
    {"scaled, block", BLOCK, 1, BASE, {100, 39, 150, 62}},
    {"scaled, zoom", ZOOM, 1, BASE, {100, 39, 150, 62}},
    // factors: 192 stays, 193 acts as 194, 1000 as 256, -4 as 0
    {"factor normalisation",
     BOX,
     1,
     {0, 0, 0, 0},
     {200, 200, 200, 200},
     {192, 193, 1000, -4},
     {150, 151, 200, 0}},
    {"factor normalisation, zoom",
     ZOOM,
     1,
     {0, 0, 0, 0},
     {200, 200, 200, 200},
     {192, 193, 1000, -4},
     {150, 151, 200, 0}},
    // alpha of the add-scaled mode: 213 + (200 x 100 >> 8) limited
    {"add scaled alpha limited",
     BOX,
     3,
     {213, 0, 0, 0},
     {200, 0, 0, 0},
     {100, 256, 256, 256},
     {255, 0, 0, 0}},
    {"subtract scaled alpha, block",
     BLOCK,
     5,
     {131, 0, 0, 0},
     {234, 0, 0, 0},
     {100, 256, 256, 256},
     {40, 0, 0, 0}},
    // alpha blend: lines and boxes keep the mean of the old alpha and F ...
    {"alpha blend, box", BOX, 8, ALPHA, {44, 84, 115, 145}},
    {"alpha blend, line", LINE, 8, ALPHA, {44, 84, 115, 145}},
    {"alpha blend scaled, box", BOX, 9, ALPHA, {44, 84, 115, 145}},
    {"alpha blend, box, mean of old alpha and F",
     BOX,
     8,
     {44, 0, 0, 0},
     {200, 0, 0, 0},
     {100, 256, 256, 256},
     {61, 0, 0, 0}},
    // ... the block blit weighs by the source alpha alone, without fa ...
    {"alpha blend, block", BLOCK, 8, ALPHA, {105, 60, 139, 217}},
    {"alpha blend scaled, block", BLOCK, 9, ALPHA, {88, 84, 115, 145}},
    // ... the zoomed blit adds F to the old alpha
    {"alpha blend, zoom", ZOOM, 8, ALPHA, {88, 84, 115, 145}},
    {"alpha blend scaled, zoom", ZOOM, 9, ALPHA, {88, 84, 115, 145}},
    {"alpha blend scaled, factors", BOX, 9, BASE, {100, 76, 119, 85}},
    // a zero blend factor skips the zoomed blit's pixel, not the block blit's
    {"alpha blend F = 0, zoom",
     ZOOM,
     8,
     {10, 100, 100, 100},
     {2, 50, 150, 250},
     {100, 256, 256, 256},
     {10, 100, 100, 100}},
    {"alpha blend scaled F = 0, zoom",
     ZOOM,
     9,
     {10, 100, 100, 100},
     {2, 50, 150, 250},
     {100, 256, 256, 256},
     {10, 100, 100, 100}},
    {"alpha blend A = 2, block",
     BLOCK,
     8,
     {10, 100, 100, 100},
     {2, 50, 150, 250},
     {100, 256, 256, 256},
     {6, 99, 100, 101}},
    // opaque modes test the drawn alpha against 128; unknown modes draw nothing
    {"copy if opaque, alpha 127",
     BOX,
     6,
     {1, 2, 3, 4},
     {127, 50, 150, 250},
     {256, 256, 256, 256},
     {1, 2, 3, 4}},
    {"copy if opaque, alpha 128",
     BOX,
     6,
     {1, 2, 3, 4},
     {128, 50, 150, 250},
     {256, 256, 256, 256},
     {128, 50, 150, 250}},
    {"scaled if opaque, alpha 127, line",
     LINE,
     7,
     {1, 2, 3, 4},
     {127, 50, 150, 250},
     {256, 256, 256, 256},
     {1, 2, 3, 4}},
    {"copy if opaque, alpha 127, block",
     BLOCK,
     6,
     {1, 2, 3, 4},
     {127, 50, 150, 250},
     {256, 256, 256, 256},
     {1, 2, 3, 4}},
    {"scaled if opaque, alpha 128, zoom",
     ZOOM,
     7,
     {1, 2, 3, 4},
     {128, 50, 150, 250},
     {128, 256, 256, 256},
     {64, 50, 150, 250}},
    {"scaled if opaque, alpha 127, zoom",
     ZOOM,
     7,
     {1, 2, 3, 4},
     {127, 50, 150, 250},
     {256, 256, 256, 256},
     {1, 2, 3, 4}},
    {"mode 10, line", LINE, 10, {1, 2, 3, 4}, {9, 9, 9, 9}, {256, 256, 256, 256}, {1, 2, 3, 4}},
    {"mode -1, box", BOX, -1, {1, 2, 3, 4}, {9, 9, 9, 9}, {256, 256, 256, 256}, {1, 2, 3, 4}},
    {"mode 12, block", BLOCK, 12, {1, 2, 3, 4}, {9, 9, 9, 9}, {256, 256, 256, 256}, {1, 2, 3, 4}},
    {"mode 10, zoom", ZOOM, 10, {1, 2, 3, 4}, {9, 9, 9, 9}, {256, 256, 256, 256}, {1, 2, 3, 4}},
    // lines and boxes store the low 8 bits of unclamped colours
    {"colour outside 0..255, box",
     BOX,
     0,
     {0, 0, 0, 0},
     {300, -20, 260, 128},
     {256, 256, 256, 256},
     {44, 236, 4, 128}},
    {"colour outside 0..255, line",
     LINE,
     0,
     {0, 0, 0, 0},
     {300, -20, 260, 128},
     {256, 256, 256, 256},
     {44, 236, 4, 128}},
    {"negative colour adds below 0, box",
     BOX,
     2,
     {0, 10, 0, 0},
     {0, -20, 0, 0},
     {256, 256, 256, 256},
     {0, 246, 0, 0}},
};

class DrawBlendTest : public BitmapTest, public ::testing::WithParamInterface<BlendCase>
{
};

void PrintTo(const BlendCase &c, std::ostream *os)
{
    *os << c.what << " (" << operation_names[c.operation] << ", mode " << c.mode << ")";
}

} // namespace

TEST_P(DrawBlendTest, StoresTheOperationsChannels)
{
    const BlendCase &c = GetParam();
    zo_tbitmap *p = make(1, 1, 32, bytes(c.target, c.target + 4));
    const int32_t *k = c.color, *f = c.factor;
    zo_tbitmap *src = nullptr;
    switch (c.operation) {
    case LINE:
        zo_bitmap_drawline(p, 0, 0, 0, 0, k[0], k[1], k[2], k[3], c.mode, f[0], f[1], f[2], f[3]);
        break;
    case BOX:
        zo_bitmap_drawbox(p, 0, 0, 1, 1, k[0], k[1], k[2], k[3], c.mode, f[0], f[1], f[2], f[3]);
        break;
    case BLOCK:
        src = make(1, 1, 32, {(uint8_t)k[0], (uint8_t)k[1], (uint8_t)k[2], (uint8_t)k[3]});
        zo_bitmap_drawbitmapblock(p, 0, 0, 0, 0, 1, 1, src, c.mode, f[0], f[1], f[2], f[3]);
        break;
    case ZOOM:
        src = make(1, 1, 32, {(uint8_t)k[0], (uint8_t)k[1], (uint8_t)k[2], (uint8_t)k[3]});
        zo_bitmap_drawbitmapzoom(p, 0, 0, 1, 1, 0, 0, 1, 1, src, c.mode, f[0], f[1], f[2], f[3]);
        break;
    }
    EXPECT_EQ(pixels(p), bytes(c.result, c.result + 4));
    zo_bitmap_free(src);
    zo_bitmap_free(p);
}

INSTANTIATE_TEST_SUITE_P(Modes, DrawBlendTest, ::testing::ValuesIn(blend_cases));

// In the modes whose alpha all operations share (and at the depths that store no
// alpha, in every mode) boxes and blits must store exactly what zo_bitmap_drawpixel
// stores pixel by pixel: this walks every loop of every depth over a gradient.
TEST_F(BitmapBlendTest, BoxesAndBlitsAgreeWithDrawpixelAtEveryDepth)
{
    for (int32_t depth : {8, 16, 24, 32})
        for (int32_t mode = 0; mode <= 9; mode++) {
            const bool alphastored = depth == 8 || depth == 32;
            if (alphastored && (mode == 1 || mode >= 7))
                continue; // those store another alpha than the single pixel
            SCOPED_TRACE(testing::Message() << depth << " bits, mode " << mode);
            const int32_t ink[4] = {200, 90, 180, 30};
            const int32_t factor[4] = {150, 256, 100, 200};

            zo_tbitmap *box = gradient(7, 5, depth);
            zo_tbitmap *reference = zo_bitmap_copy(box);
            zo_bitmap_drawbox(box, 1, 1, 4, 3, ink[0], ink[1], ink[2], ink[3], mode, factor[0],
                              factor[1], factor[2], factor[3]);
            for (int32_t y = 1; y < 4; y++)
                for (int32_t x = 1; x < 5; x++)
                    zo_bitmap_drawpixel(reference, x, y, ink[0], ink[1], ink[2], ink[3], mode,
                                        factor[0], factor[1], factor[2], factor[3]);
            EXPECT_EQ(pixels(box), pixels(reference)) << "box";

            // a block blit of a 32-bit source against the same pixels one by one
            zo_tbitmap *source = gradient(3, 2, 32);
            zo_tbitmap *blit = gradient(7, 5, depth);
            zo_tbitmap *expected = zo_bitmap_copy(blit);
            if (mode != 8) { // the block blit's alpha blend has its own colour formula
                zo_bitmap_drawbitmapblock(blit, 2, 3, 0, 0, 3, 2, source, mode, factor[0],
                                          factor[1], factor[2], factor[3]);
                for (int32_t y = 0; y < 2; y++)
                    for (int32_t x = 0; x < 3; x++) {
                        std::vector<int32_t> s = color(source, x, y);
                        zo_bitmap_drawpixel(expected, 2 + x, 3 + y, s[0], s[1], s[2], s[3], mode,
                                            factor[0], factor[1], factor[2], factor[3]);
                    }
                EXPECT_EQ(pixels(blit), pixels(expected)) << "block blit";
            }
            zo_bitmap_free(expected);
            zo_bitmap_free(blit);
            zo_bitmap_free(source);
            zo_bitmap_free(reference);
            zo_bitmap_free(box);
        }
}
