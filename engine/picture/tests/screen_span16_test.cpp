// Blits of 16-bit pictures into the screen in every blend mode, checked pixel by pixel
// against the per-channel arithmetic over rows of random pixels: block blits (unit
// steps) and zoomed blits, odd lengths, odd screen and source starts, factors in and
// out of range.
#include <random>

#include "engine/picture/tests/screen_fixture.h"

namespace
{

// The mode's arithmetic on one 8-bit channel: s the source, d the screen, f the
// channel's factor, F the alpha-mode factor.
int32_t channel(int32_t mode, int32_t s, int32_t d, int32_t f, int32_t F)
{
    switch (mode) {
    case 1:
    case 7:
        return (s * f) >> 8;
    case 2:
        return std::min(d + s, 255);
    case 3:
        return std::min(d + ((s * f) >> 8), 255);
    case 4:
        return std::max(d - s, 0);
    case 5:
        return std::max(d - ((s * f) >> 8), 0);
    case 8:
        return d + ((F * (s - d)) >> 8);
    case 9:
        return d + ((F * (((s * f) >> 8) - d)) >> 8);
    default:
        return s;
    }
}

// Source pixel s over screen pixel d, both R5 G6 B5; f = {alpha, red, green, blue}
// factors as the blit uses them.
int32_t expected(int32_t mode, int32_t s, int32_t d, const int32_t f[4])
{
    const int32_t shift[3] = {11, 5, 0}, bits[3] = {5, 6, 5};
    int32_t out = 0;
    for (int32_t i = 0; i < 3; i++) {
        int32_t mask = (1 << bits[i]) - 1, lost = 8 - bits[i];
        int32_t sc = ((s >> shift[i]) & mask) << lost, dc = ((d >> shift[i]) & mask) << lost;
        int32_t v = channel(mode, sc, dc, f[i + 1], f[0]);
        out |= ((v >> lost) & mask) << shift[i];
    }
    return out;
}

// The block blit's factor rule: negative as 0, 193..255 one more, above as 256.
int32_t normalized(int32_t v)
{
    return v < 0 ? 0 : v <= 192 ? v : v <= 255 ? v + 1 : 256;
}

} // namespace

class ScreenSpan16Test : public ScreenTest
{
protected:
    std::mt19937 random{20261217};
    zo_tbitmap *source = nullptr;
    static constexpr int32_t sourcex = 300;

    void SetUp() override
    {
        ScreenTest::SetUp();
        source = zo_bitmap_create("source", sourcex, 3, 16);
        for (int32_t i = 0; i < source->size; i++)
            source->picture[i] = (uint8_t)random();
    }

    void TearDown() override
    {
        zo_bitmap_free(source);
        ScreenTest::TearDown();
    }

    int32_t sourcepixel(int32_t x, int32_t y) const
    {
        const uint8_t *p = source->picture + (y * sourcex + x) * 2;
        return p[0] | p[1] << 8;
    }

    // Random pixels on screen row y; answers them.
    std::vector<int32_t> scramble(int32_t y)
    {
        std::vector<int32_t> row(zo_screen_getsizex());
        for (int32_t x = 0; x < (int32_t)row.size(); x++)
            setraw(x, y, row[x] = (int32_t)(random() & 0xFFFF));
        return row;
    }

    // Compares screen row y with the row before the blit, where pixel x of [x0, x0 + w)
    // shows source pixel at(x - x0) of source row sy by the mode, and the rest is kept.
    template <typename At>
    void checkrow(int32_t y, const std::vector<int32_t> &before, int32_t x0, int32_t w, int32_t sy,
                  At at, int32_t mode, const int32_t f[4], const std::string &what)
    {
        int32_t wrong = 0;
        for (int32_t x = 0; x < (int32_t)before.size(); x++) {
            int32_t want = before[x];
            if (x >= x0 && x < x0 + w)
                want = expected(mode, sourcepixel(at(x - x0), sy), before[x], f);
            if (raw(x, y) != want && wrong++ < 3)
                ADD_FAILURE() << what << " x " << x << ": " << raw(x, y) << " want " << want;
        }
        EXPECT_EQ(wrong, 0) << what;
    }
};

TEST_F(ScreenSpan16Test, BlockBlitMatchesTheArithmeticInEveryMode)
{
    const int32_t factors[] = {-20, 0, 1, 128, 192, 193, 255, 256, 300};
    struct place {
        int32_t x, srcx, w;
    };
    // odd lengths around the blocks the blit works in, odd starts, the whole row
    const place places[] = {{0, 0, 1},  {7, 3, 3},      {1, 1, 63}, {33, 0, 64},
                            {2, 5, 65}, {101, 17, 131}, {0, 0, 300}};
    int32_t y = 40;
    for (int32_t mode = 0; mode <= 9; mode++)
        for (int32_t factor : factors)
            for (const place &p : places) {
                int32_t fg = 128, fb = factor ^ 0x55;
                const int32_t f[4] = {normalized(factor), normalized(factor), normalized(fg),
                                      normalized(fb)};
                int32_t sy = (mode + factor) & 1 ? 2 : 1;
                std::vector<int32_t> before = scramble(y);
                zo_screen_drawbitmapblock(p.x, y, p.srcx, sy, p.w, 1, source, mode, factor, factor,
                                          fg, fb);
                std::string what = "mode " + std::to_string(mode) + " factor " +
                                   std::to_string(factor) + " at " + std::to_string(p.x) +
                                   " length " + std::to_string(p.w);
                checkrow(
                    y, before, p.x, p.w, sy, [&](int32_t j) { return p.srcx + j; }, mode, f, what);
            }
}

TEST_F(ScreenSpan16Test, ZoomedBlitMatchesTheArithmeticInEveryMode)
{
    // the zoomed blit takes its factors as they come, out of range too
    const int32_t factors[] = {-7, 0, 1, 128, 255, 256, 300, 1000};
    struct place {
        int32_t x, w, srcx, srcw;
    };
    // enlarged and shrunk, by whole and by fractional steps, odd starts and lengths
    const place places[] = {
        {0, 1, 0, 1}, {3, 7, 1, 3}, {1, 65, 5, 130}, {9, 129, 0, 40}, {100, 301, 11, 289}};
    int32_t y = 77;
    for (int32_t mode = 0; mode <= 9; mode++)
        for (int32_t factor : factors)
            for (const place &p : places) {
                int32_t fg = 77, fb = 256 - factor;
                const int32_t f[4] = {factor, factor, fg, fb};
                std::vector<int32_t> before = scramble(y);
                zo_screen_drawbitmapzoom(p.x, y, p.w, 1, p.srcx, 2, p.srcw, 1, source, mode, factor,
                                         factor, fg, fb);
                int64_t step = ((int64_t)p.srcw << 12) / p.w;
                std::string what = "mode " + std::to_string(mode) + " factor " +
                                   std::to_string(factor) + " at " + std::to_string(p.x) +
                                   " length " + std::to_string(p.w);
                checkrow(
                    y, before, p.x, p.w, 2,
                    [&](int32_t j) {
                        return (int32_t)((((int64_t)p.srcx << 12) + j * step) >> 12);
                    },
                    mode, f, what);
            }
}

TEST_F(ScreenSpan16Test, FullBlendIsACopyAndZeroBlendKeepsTheScreen)
{
    // a full-screen background by mode 8: factor 255 acts as 256, every pixel the source's
    zo_tbitmap *back = zo_bitmap_create("back", 640, 528, 16);
    for (int32_t i = 0; i < back->size; i++)
        back->picture[i] = (uint8_t)random();
    for (int32_t y = 0; y < 528; y++)
        scramble(y);
    zo_screen_drawbitmap(0, 0, back, 8, 255, 256, 256, 256);
    EXPECT_EQ(std::memcmp(zo_screen_getbuffer(), back->picture, (size_t)back->size), 0);

    std::vector<uint8_t> kept(back->size);
    for (int32_t y = 0; y < 528; y++)
        scramble(y);
    std::memcpy(kept.data(), zo_screen_getbuffer(), kept.size());
    zo_screen_drawbitmap(0, 0, back, 8, 0, 256, 256, 256);
    zo_screen_drawbitmap(0, 0, back, 9, -3, 256, 256, 256);
    EXPECT_EQ(std::memcmp(zo_screen_getbuffer(), kept.data(), kept.size()), 0);
    zo_bitmap_free(back);
}
