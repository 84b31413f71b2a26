// Shift, mirrors and quarter turns: against a model of where each pixel goes, round
// trips at every depth, the write mask, paletted re-indexing and storage states.
#include "engine/picture/tests/bitmap_fixture.h"

#include "engine/picture/zo_bitmapdraw.h"

#include <limits>

// Runs each move on a small picture and compares the result with raw pixels kept from before. The
// first two tests work out, for every place in the moved picture, which old pixel belongs there,
// using at() to read it and mod() to wrap shifts. The round trips alone could not prove this,
// since two wrong moves can cancel out. The later tests cover what else a move touches: the global
// write mask, the palette indices, and packed data, which must be unpacked first or left alone
// when damaged.
class BitmapTransformTest : public BitmapTest
{
};

namespace
{

// The raw pixel (x, y), its bytes packed into one number.
uint64_t at(const zo_tbitmap *p, int32_t x, int32_t y)
{
    const int32_t n = p->bitpixel / 8;
    uint64_t v = 0;
    for (int32_t k = 0; k < n; k++)
        v = v << 8 | p->picture[((int64_t)y * p->sizex + x) * n + k];
    return v;
}

// C++ gives a remainder the sign of its left side, so -1 % 7 is -1; adding 7 and reducing again
// gives 6. The argument is 64 bits wide because callers subtract shifts as large as the int32_t
// limits.
int32_t mod(int64_t a, int32_t m)
{
    return (int32_t)(((a % m) + m) % m);
}

} // namespace

TEST_F(BitmapTransformTest, ShiftMovesEveryPixelCyclically)
{
    // The extreme shifts catch 32-bit overflow, as negating the lowest value does not fit. By low,
    // column 0 takes old column 2147483648 mod 7 = 2; by big, row 0 takes old row 1.
    const int32_t low = std::numeric_limits<int32_t>::min();
    const int32_t big = std::numeric_limits<int32_t>::max();
    // The list includes shifts longer than the picture: 17 columns of 7 act as 3, and 11 rows of 4
    // also act as 3.
    const int32_t shifts[][2] = {{1, 0},   {0, 1},   {-1, 0},  {3, -2},   {-6, 5},
                                 {17, 11}, {low, 0}, {0, big}, {low, big}};
    // Depth 8 is left out because moves may re-index paletted pixels, so raw values need not
    // survive; a test below covers that.
    for (int32_t depth : {16, 24, 32})
        for (const auto &s : shifts) {
            SCOPED_TRACE(testing::Message() << depth << " bits by " << s[0] << ", " << s[1]);
            zo_tbitmap *before = gradient(7, 4, depth);
            zo_tbitmap *p = zo_bitmap_copy(before);
            zo_bitmap_shift(p, s[0], s[1]);
            // A shift by s sends column x - s to x, so the model looks backwards: after a shift by
            // 1, column 0 must hold old column 6.
            for (int32_t y = 0; y < 4; y++)
                for (int32_t x = 0; x < 7; x++)
                    ASSERT_EQ(at(p, x, y),
                              at(before, mod((int64_t)x - s[0], 7), mod((int64_t)y - s[1], 4)))
                        << x << ", " << y;
            zo_bitmap_free(p);
            zo_bitmap_free(before);
        }
}

TEST_F(BitmapTransformTest, MirrorsAndTurnsMoveEveryPixel)
{
    // Here hflip reverses the order of the rows and vflip that of the columns. Each formula runs
    // from the new place to the old one, so looping over the result checks every pixel once. For
    // the 5 x 3 picture, rotateleft fills (0, 0) from (4, 0), the old top right corner, and
    // rotateright fills it from (0, 2), the old bottom left.
    struct {
        const char *what;
        void (*run)(zo_tbitmap *);
        bool turned;
        // the position in the old W x H picture of the pixel that lands at (x, y)
        void (*from)(int32_t x, int32_t y, int32_t W, int32_t H, int32_t *ox, int32_t *oy);
    } cases[] = {
        {"hflip", zo_bitmap_hflip, false,
         [](int32_t x, int32_t y, int32_t, int32_t H, int32_t *ox, int32_t *oy) {
             *ox = x, *oy = H - 1 - y;
         }},
        {"vflip", zo_bitmap_vflip, false,
         [](int32_t x, int32_t y, int32_t W, int32_t, int32_t *ox, int32_t *oy) {
             *ox = W - 1 - x, *oy = y;
         }},
        {"rotateleft", zo_bitmap_rotateleft, true,
         [](int32_t x, int32_t y, int32_t W, int32_t, int32_t *ox, int32_t *oy) {
             *ox = W - 1 - y, *oy = x;
         }},
        {"rotateright", zo_bitmap_rotateright, true,
         [](int32_t x, int32_t y, int32_t, int32_t H, int32_t *ox, int32_t *oy) {
             *ox = y, *oy = H - 1 - x;
         }},
    };
    for (int32_t depth : {16, 24, 32})
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << depth << " bits");
            const int32_t W = 5, H = 3;
            zo_tbitmap *before = gradient(W, H, depth);
            zo_tbitmap *p = zo_bitmap_copy(before);
            c.run(p);
            // The sizes must hold before the loop, which runs over the new sides: with unswapped
            // sides, x = 4 in rotateright would ask for old row 3 - 1 - 4 = -2.
            ASSERT_EQ(p->sizex, c.turned ? H : W);
            ASSERT_EQ(p->sizey, c.turned ? W : H);
            EXPECT_EQ(p->size, before->size);
            for (int32_t y = 0; y < p->sizey; y++)
                for (int32_t x = 0; x < p->sizex; x++) {
                    int32_t ox, oy;
                    c.from(x, y, W, H, &ox, &oy);
                    ASSERT_EQ(at(p, x, y), at(before, ox, oy)) << x << ", " << y;
                }
            zo_bitmap_free(p);
            zo_bitmap_free(before);
        }
}

TEST_F(BitmapTransformTest, RoundTripsLeaveThePictureAsItWas)
{
    struct {
        const char *what;
        void (*run)(zo_tbitmap *);
    } trips[] = {
        {"four left turns",
         [](zo_tbitmap *p) {
             for (int32_t i = 0; i < 4; i++)
                 zo_bitmap_rotateleft(p);
         }},
        {"left and right",
         [](zo_tbitmap *p) {
             // The second turn starts from a 9 x 6 picture, so it must use the sides the first one
             // left.
             zo_bitmap_rotateleft(p);
             zo_bitmap_rotateright(p);
         }},
        {"two hflips",
         [](zo_tbitmap *p) {
             zo_bitmap_hflip(p);
             zo_bitmap_hflip(p);
         }},
        {"two vflips",
         [](zo_tbitmap *p) {
             zo_bitmap_vflip(p);
             zo_bitmap_vflip(p);
         }},
        {"shift and back",
         [](zo_tbitmap *p) {
             zo_bitmap_shift(p, 3, -5);
             zo_bitmap_shift(p, -3, 5);
         }},
    };
    for (int32_t depth : {16, 24, 32})
        for (const auto &t : trips) {
            SCOPED_TRACE(testing::Message() << t.what << ", " << depth << " bits");
            zo_tbitmap *p = gradient(6, 9, depth);
            // The moves work in place, so the bytes are saved first.
            const bytes before = pixels(p);
            t.run(p);
            EXPECT_EQ(p->sizex, 6);
            EXPECT_EQ(p->sizey, 9);
            EXPECT_EQ(pixels(p), before);
            zo_bitmap_free(p);
        }
}

TEST_F(BitmapTransformTest, OneRowAndOneColumnMirrorsChangeNothing)
{
    // hflip maps the only row to itself, and vflip the only column, so neither may alter a byte.
    zo_tbitmap *row = gradient(5, 1, 32), *column = gradient(1, 5, 32);
    const bytes r = pixels(row), c = pixels(column);
    zo_bitmap_hflip(row);
    zo_bitmap_vflip(column);
    EXPECT_EQ(pixels(row), r);
    EXPECT_EQ(pixels(column), c);
    zo_bitmap_free(column);
    zo_bitmap_free(row);
}

TEST_F(BitmapTransformTest, TurnsWriteThroughTheChannelWriteMask)
{
    // red alone: every other channel keeps what the raw data held at that place
    zo_bitmap_setglobalflag(2);
    zo_tbitmap *p = make(2, 1, 32, {1, 2, 3, 4, 5, 6, 7, 8});
    zo_bitmap_rotateleft(p); // (0, 0) -> (0, 1), (1, 0) -> (0, 0)
    // Red is the second byte of each pixel, so 2 and 6 trade places while the other six bytes stay
    // where they were, although the picture is now 1 x 2.
    EXPECT_EQ(pixels(p), bytes({1, 6, 3, 4, 5, 2, 7, 8}));
    zo_bitmap_free(p);
}

TEST_F(BitmapTransformTest, PalettedPicturesAreReindexedToTheLowestEntry)
{
    // entries 5 and 9 hold one colour: every move re-indexes 9 to 5
    using move = void (*)(zo_tbitmap *);
    const move moves[] = {zo_bitmap_hflip, zo_bitmap_vflip, zo_bitmap_rotateleft,
                          zo_bitmap_rotateright, [](zo_tbitmap *p) { zo_bitmap_shift(p, 1, 1); }};
    for (move run : moves) {
        // With all four pixels alike, no move can change the layout, so any difference comes from
        // re-indexing.
        zo_tbitmap *p = make(2, 2, 8, {9, 9, 9, 9});
        zo_bitmap_setpalette(p, 5, 255, 10, 20, 30);
        zo_bitmap_setpalette(p, 9, 255, 10, 20, 30);
        run(p);
        EXPECT_EQ(pixels(p), bytes({5, 5, 5, 5}));
        EXPECT_EQ(entry(p, 9), (std::vector<int32_t>{255, 10, 20, 30})) << "palette kept";
        zo_bitmap_free(p);
    }
}

TEST_F(BitmapTransformTest, MovesOfPackedAndDamagedPictures)
{
    using move = void (*)(zo_tbitmap *);
    const move moves[] = {zo_bitmap_hflip, zo_bitmap_vflip, zo_bitmap_rotateleft,
                          zo_bitmap_rotateright, [](zo_tbitmap *p) { zo_bitmap_shift(p, 2, 1); }};
    for (move run : moves) {
        // packed: the same result as raw, left raw
        zo_tbitmap *raw = gradient(7, 5, 24);
        zo_tbitmap *packed = zo_bitmap_copy(raw);
        // The copy is packed and the raw twin goes through the same move, which makes it the model
        // for the result.
        ASSERT_EQ(zo_bitmap_crunch(packed, 5), 0);
        run(raw);
        run(packed);
        EXPECT_EQ(packed->crunch, 0);
        EXPECT_EQ(packed->sizex, raw->sizex);
        EXPECT_EQ(pixels(packed), pixels(raw));
        // damaged: untouched, sizes included
        ASSERT_EQ(zo_bitmap_crunch(packed, 3), 0);
        // Only a third of the packed bytes now count, so unpacking runs out of data.
        packed->size /= 3;
        const bytes damaged = pixels(packed);
        // Kept for the turns: swapping the sides before unpacking has succeeded would show here as
        // 7 and 5 exchanged.
        const int32_t sizex = packed->sizex, sizey = packed->sizey;
        run(packed);
        EXPECT_EQ(pixels(packed), damaged);
        EXPECT_EQ(packed->sizex, sizex);
        EXPECT_EQ(packed->sizey, sizey);
        zo_bitmap_free(packed);
        zo_bitmap_free(raw);
    }
    // No result to check: the calls pass by returning.
    zo_bitmap_shift(nullptr, 1, 1);
    zo_bitmap_hflip(nullptr);
    zo_bitmap_vflip(nullptr);
    zo_bitmap_rotateleft(nullptr);
    zo_bitmap_rotateright(nullptr);
}
