// Text into pictures with the toolkit's font table: cells taken from the glyph
// picture, replaced codes, pen advances, clipping and unusable fonts.
#include "engine/picture/tests/bitmap_fixture.h"

#include "engine/picture/zo_bitmapdraw.h"
#include "engine/winbox/zo_winboxfont.h"

namespace
{

// Font 0: a 128-pixel-wide 32-bit glyph picture of 8 x 8 cells (16 a row, 6 rows),
// every pixel of the cell of code c holding (c, c, c, c); each code advances 8
// pixels except '.', which advances 5.
class DrawTextTest : public BitmapTest
{
protected:
    zo_twinboxfonttable saved = {};
    zo_twinboxfont fonts[1] = {};
    zo_tbitmap *glyphs = nullptr;

    void SetUp() override
    {
        BitmapTest::SetUp();
        saved = *ptr_twinboxfont;
        glyphs = zo_bitmap_create("glyphs", 128, 48, 32);
        for (int32_t y = 0; y < 48; y++)
            for (int32_t x = 0; x < 128; x++) {
                const uint8_t code = (uint8_t)(32 + (y / 8) * 16 + x / 8);
                uint8_t *p = glyphs->picture + (y * 128 + x) * 4;
                p[0] = p[1] = p[2] = p[3] = code;
            }
        ptr_twinboxfont->font = fonts;
        zo_twinboxfont &f = ptr_twinboxfont->font[0];
        f.picture = glyphs;
        f.sizex = 8;
        f.sizey = 8;
        for (int32_t c = 0; c < ZO_WINBOX_FONTNBCHAR; c++)
            f.advance[c] = 8;
        f.advance['.'] = 5;
        ptr_twinboxfont->nbfont = 1;
    }

    void TearDown() override
    {
        *ptr_twinboxfont = saved;
        zo_bitmap_free(glyphs);
        BitmapTest::TearDown();
    }

    // The code each column of row 0 of a 32-bit picture shows (0 for none).
    static std::vector<int32_t> row0(zo_tbitmap *p)
    {
        std::vector<int32_t> codes;
        for (int32_t x = 0; x < p->sizex; x++)
            codes.push_back(p->picture[x * 4]);
        return codes;
    }

    // The expected row: cells of 8 columns at the given pens, clipped to width.
    static std::vector<int32_t> cells(int32_t width, std::vector<std::pair<int32_t, int32_t>> at)
    {
        std::vector<int32_t> codes(width, 0);
        for (auto [pen, code] : at)
            for (int32_t x = pen; x < pen + 8; x++)
                if (x >= 0 && x < width)
                    codes[x] = code;
        return codes;
    }
};

} // namespace

TEST_F(DrawTextTest, PrintsCellsAndAdvancesThePen)
{
    struct {
        const char *text;
        int32_t x;
        std::vector<std::pair<int32_t, int32_t>> at; // pen, code shown
    } cases[] = {
        {"A", 0, {{0, 'A'}}},
        {"a\nb", 0, {{0, 'a'}, {8, '.'}, {13, 'b'}}},    // a line feed is no control
        {"\xE9!", 2, {{2, '.'}, {7, '!'}}},              // bytes above 127 print '.'
        {"~ ", 30, {{30, '~'}, {38, ' '}}},              // past the right edge: clipped
        {"xyz", -13, {{-13, 'x'}, {-5, 'y'}, {3, 'z'}}}, // left of it too, pen advancing
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        zo_tbitmap *p = make(40, 8, 32, {});
        zo_bitmap_drawtext(p, c.x, 0, c.text, 0, ZO_BITMAP_COPY, 255, 255, 255, 255);
        EXPECT_EQ(row0(p), cells(40, c.at));
        zo_bitmap_free(p);
    }
}

TEST_F(DrawTextTest, TakesCodeCellsRowByRow)
{
    // 'A' is code 65, cell 33: row 2, column 1, from source pixel (8, 16)
    zo_tbitmap *p = make(8, 8, 32, {});
    zo_bitmap_drawtext(p, 0, 0, "A", 0, ZO_BITMAP_COPY, 255, 255, 255, 255);
    EXPECT_EQ(pixels(p), bytes(8 * 8 * 4, 'A'));
    // y moves the cell down; the rows above stay
    zo_tbitmap *q = make(8, 10, 32, {});
    zo_bitmap_drawtext(q, 0, 3, "\x7F", 0, ZO_BITMAP_COPY, 255, 255, 255, 255);
    for (int32_t y = 0; y < 10; y++)
        EXPECT_EQ(q->picture[y * 32], y >= 3 && y < 11 ? 0x7F : 0) << "row " << y;
    zo_bitmap_free(q);
    zo_bitmap_free(p);
}

TEST_F(DrawTextTest, BlendsLikeABlitAndIgnoresTheWriteMask)
{
    zo_bitmap_setglobalflag(1);
    zo_tbitmap *p = make(8, 8, 32, bytes(8 * 8 * 4, 1));
    zo_bitmap_drawtext(p, 0, 0, "!", 0, ZO_BITMAP_ADD, 255, 255, 255, 255);
    EXPECT_EQ(pixels(p), bytes(8 * 8 * 4, '!' + 1));
    zo_bitmap_free(p);
}

TEST_F(DrawTextTest, UnusableFontsAndTextsDrawNothing)
{
    zo_tbitmap *p = make(16, 8, 32, {});
    zo_bitmap_drawtext(p, 0, 0, "", 0, ZO_BITMAP_COPY, 255, 255, 255, 255);
    zo_bitmap_drawtext(p, 0, 0, nullptr, 0, ZO_BITMAP_COPY, 255, 255, 255, 255);
    zo_bitmap_drawtext(p, 0, 0, "A", 1, ZO_BITMAP_COPY, 255, 255, 255, 255); // = nbfont
    zo_bitmap_drawtext(p, 0, 0, "A", -1, ZO_BITMAP_COPY, 255, 255, 255, 255);
    zo_bitmap_drawtext(nullptr, 0, 0, "A", 0, ZO_BITMAP_COPY, 255, 255, 255, 255);
    zo_twinboxfont &f = ptr_twinboxfont->font[0];
    // cells of no width, or wider than the glyph picture, would divide by zero
    const int32_t widths[][2] = {{0, 8}, {8, 0}, {-8, 8}, {129, 8}};
    for (const auto &w : widths) {
        f.sizex = w[0];
        f.sizey = w[1];
        zo_bitmap_drawtext(p, 0, 0, "AB", 0, ZO_BITMAP_COPY, 255, 255, 255, 255);
    }
    f.sizex = f.sizey = 8;
    f.picture = nullptr;
    zo_bitmap_drawtext(p, 0, 0, "AB", 0, ZO_BITMAP_COPY, 255, 255, 255, 255);
    f.picture = glyphs;
    EXPECT_EQ(pixels(p), bytes(16 * 8 * 4, 0));
    // cells below the glyph picture's end show nothing: a 16 x 8 picture holds two
    f.sizex = 8;
    ptr_twinboxfont->font[0].picture = make(16, 8, 32, bytes(16 * 8 * 4, 7));
    zo_bitmap_drawtext(p, 0, 0, " !\"", 0, ZO_BITMAP_COPY, 255, 255, 255, 255);
    EXPECT_EQ(row0(p), cells(16, {{0, 7}, {8, 7}}));
    zo_bitmap_free(ptr_twinboxfont->font[0].picture);
    ptr_twinboxfont->font[0].picture = glyphs;
    zo_bitmap_free(p);
}
