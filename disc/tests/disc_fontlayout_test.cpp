// The game's glyph sheets against the way the game prints them: a material font lays
// its glyphs on a 256-unit grid, advances each one by its last inked column plus one
// and the symbol spacing, and the game prints its captions with a negative spacing.
// Printed so, no two neighbouring glyphs may touch.
#include "disc/tests/disc_fixture.h"

namespace
{

// Inked columns of one glyph cell, in units of the 256-unit grid; first -1 when empty.
struct Ink {
    int32_t first = -1, last = -1;
};

std::vector<Ink> inkByGlyph(zo_tbitmap *sheet, int32_t cell, int32_t count, int32_t perRow)
{
    std::vector<Ink> ink(static_cast<size_t>(count), Ink());
    for (int32_t i = 0; i < count; i++) {
        const int32_t cx = (i % perRow) * cell, cy = (i / perRow) * cell;
        for (int32_t col = 0; col < cell; col++)
            for (int32_t row = 0; row < cell; row++) {
                int32_t a = 0, r, g, b;
                zo_bitmap_getpixel(sheet, cx + col, cy + row, &a, &r, &g, &b);
                if (a != 0) {
                    if (ink[size_t(i)].first < 0)
                        ink[size_t(i)].first = col;
                    ink[size_t(i)].last = col;
                    break;
                }
            }
    }
    return ink;
}

} // namespace

TEST_F(DiscTest, GlyphsPrintedWithTheGamesSpacingKeepApart)
{
    // the tightest symbol spacing the game prints each font with
    struct Case {
        const char *font;
        int32_t spacing;
    };
    const Case cases[] = {{"FontTitle", -3},
                          {"FontGeneral", -3},
                          {"FontLeaf", -3},
                          {"FontLeafBig", -6},
                          {"FontName", -3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.font);
        const std::string config = std::string("config/Font/") + c.font + ".cfg";
        zo_tfield *settings = field(config.c_str());
        ASSERT_NE(settings, nullptr);
        const int32_t cell = zo_field_getnamedkeyint(settings, "CharSizeX", -1);
        const int32_t count = zo_field_getnamedkeyint(settings, "NbChar", -1);
        const int32_t perRow = zo_field_getnamedkeyint(settings, "NbCharX", -1);
        const int32_t start = zo_field_getnamedkeyint(settings, "StartChar", -1);
        zo_field_free(settings);
        ASSERT_GT(cell, 0);
        ASSERT_GT(perRow, 0);
        zo_tbitmap *sheet = zo_bitmap_load((std::string("bitmaps/") + c.font + ".kvx").c_str());
        ASSERT_NE(sheet, nullptr);
        // the grid the engine measures material glyphs on
        zo_bitmap_convert(sheet, 32);
        zo_bitmap_changesize(sheet, 256, 256);
        const std::vector<Ink> ink = inkByGlyph(sheet, cell, count, perRow);
        zo_bitmap_free(sheet);
        int32_t inked = 0, touching = 0;
        std::string example;
        for (int32_t a = 0; a < count; a++) {
            if (ink[size_t(a)].first < 0)
                continue;
            inked++;
            const int32_t advance = ink[size_t(a)].last + 1 + c.spacing;
            for (int32_t b = 0; b < count; b++) {
                if (ink[size_t(b)].first < 0)
                    continue;
                // columns left clear between the two inks, relative to a's cell
                const int32_t gap = advance + ink[size_t(b)].first - ink[size_t(a)].last - 1;
                if (gap < 1 && touching++ == 0)
                    example = std::to_string(start + a) + " then " + std::to_string(start + b) +
                              ": gap " + std::to_string(gap);
            }
        }
        EXPECT_GE(inked, 180); // ASCII and most of Latin-1
        EXPECT_EQ(touching, 0) << "first pair: " << example;
    }
}

// The digit zero of the fonts that print scores and titles is an open ring: between its
// top and bottom strokes every row shows the two walls with at least two clear units
// between them, so the ring does not close into a blob where the game prints it small.
TEST_F(DiscTest, TheZeroOfTheScoreFontsIsAnOpenRing)
{
    for (const char *font : {"FontLeafBig", "FontTitle"}) {
        SCOPED_TRACE(font);
        const std::string config = std::string("config/Font/") + font + ".cfg";
        zo_tfield *settings = field(config.c_str());
        ASSERT_NE(settings, nullptr);
        const int32_t cell = zo_field_getnamedkeyint(settings, "CharSizeX", -1);
        const int32_t perRow = zo_field_getnamedkeyint(settings, "NbCharX", -1);
        const int32_t start = zo_field_getnamedkeyint(settings, "StartChar", -1);
        zo_field_free(settings);
        ASSERT_GT(cell, 0);
        ASSERT_GT(perRow, 0);
        zo_tbitmap *sheet = zo_bitmap_load((std::string("bitmaps/") + font + ".kvx").c_str());
        ASSERT_NE(sheet, nullptr);
        zo_bitmap_convert(sheet, 32);
        zo_bitmap_changesize(sheet, 256, 256);
        const int32_t index = '0' - start;
        const int32_t cx = (index % perRow) * cell, cy = (index / perRow) * cell;
        // each row of the cell as text, '#' for ink
        std::vector<std::string> rows;
        for (int32_t row = 0; row < cell; row++) {
            std::string line;
            for (int32_t col = 0; col < cell; col++) {
                int32_t a = 0, r, g, b;
                zo_bitmap_getpixel(sheet, cx + col, cy + row, &a, &r, &g, &b);
                line.push_back(a >= 128 ? '#' : '.');
            }
            if (line.find('#') != std::string::npos)
                rows.push_back(line);
        }
        zo_bitmap_free(sheet);
        ASSERT_GE(rows.size(), 5u) << "the zero is drawn";
        std::string glyph;
        for (const std::string &line : rows)
            glyph += line + "\n";
        SCOPED_TRACE(glyph);
        // every row but the strokes: ink, a clear run of two or more, ink, and nothing else
        for (size_t i = 1; i + 1 < rows.size(); i++) {
            const std::string &line = rows[i];
            const size_t leftEnd = line.find('.', line.find('#'));
            const size_t rightStart = line.find('#', leftEnd);
            ASSERT_NE(rightStart, std::string::npos) << "row " << i << " has two walls";
            EXPECT_GE(rightStart - leftEnd, 2u) << "row " << i << " keeps the ring open";
            EXPECT_EQ(line.find('#', line.find('.', rightStart)), std::string::npos)
                << "row " << i << " has nothing beyond the right wall";
        }
    }
}
