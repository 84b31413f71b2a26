// Printing with bitmap fonts into the screen and into pictures: advances, fallback
// fonts, effects, measuring, and the line breaking of wrapped prints.
#include "engine/picture/tests/font_fixture.h"

namespace
{

// Prints short texts with block glyphs and probes single pixels to learn where each glyph landed,
// in which colour, or that nothing was drawn. In the 8-pixel fonts a printed "A" inks only column
// 1, rows 1 to 6 of its cell, so a probe at cell x + 1, line y + 1 tells whether it is there.
// Spacing, effect table and print target are global settings that the later prints of a test go on
// using, and the screen keeps its ink until it is cleared.
const int32_t white = 0xFFFF;

TEST_F(FontTest, AdvanceSpacingAndMeasure)
{
    zo_tfont *f = font("f", 32, 96, 8, 0);
    zo_font_setsymbolspacing(1.5f);
    zo_font_strprint(f, "AA", 0.0f, 0.0f, 256, 256, 256, 256);
    EXPECT_EQ(raw(1, 1), white);
    EXPECT_EQ(raw(10, 1), white) << "second glyph at 9.5, drawn at 9";
    EXPECT_EQ(raw(9, 1), 0);
    // Each glyph counts 8 + 1 here, while printing advances by 8 + 1.5.
    EXPECT_EQ(zo_font_strgettextsize(f, "AA"), 18) << "spacing truncated when measuring";
    zo_font_setsymbolspacing(0.0f);
    EXPECT_EQ(zo_font_strgettextsize(f, " A\x01"), 24) << "space and missing take the space size";
    const char16_t wide[] = {u'A', 0x263A, u'A', 0};
    EXPECT_EQ(zo_font_unicodegettextsize(f, wide), 24);
    EXPECT_EQ(zo_font_strgettextsize(nullptr, "A"), 0);
    std::string longtext(600, 'A');
    EXPECT_EQ(zo_font_strgettextsize(f, longtext.c_str()), 512 * 8) << "at most 512 characters";
}

TEST_F(FontTest, LastLinkedFontWinsAndSpaceIsNeverDrawn)
{
    zo_tfont *caps = font("caps", 65, 26, 8, 0);
    zo_tfont *d1 = font("d1", 48, 10, 8, 0);
    // Its range takes in code 32, whose block glyph has ink in columns 1 to 3, so a space that was
    // drawn would show at (1, 1).
    zo_tfont *d2 = font("d2", 32, 26, 16, 0); // digits and the space, in 16-pixel cells
    zo_font_linkfont(caps, d1);
    zo_font_linkfont(caps, d2);
    // Both linked fonts hold "1"; the width 16 can only come from d2, linked last.
    EXPECT_EQ(zo_font_strgettextsize(caps, "1"), 16) << "the second digit font draws";
    EXPECT_EQ(zo_font_strgettextsize(caps, " "), 8) << "the main font's space";
    zo_font_strprint(d2, "  ", 0.0f, 0.0f, 256, 256, 256, 256);
    EXPECT_EQ(raw(1, 1), 0) << "a space in the font's range is never drawn";
}

TEST_F(FontTest, EffectCellsApplyPerCharacterAndTheLastOneStays)
{
    zo_tfont *f = font("f", 32, 96, 8, 0);
    zo_font_seteffecttablesize(3);
    zo_font_seteffecttablecell(0, 0.0f, 256, 256, 0, 0, 0.0f);
    zo_font_seteffecttablecell(1, 0.0f, 256, 0, 256, 0, 0.0f);
    zo_font_seteffecttablecell(2, 10.0f, 256, 0, 0, 256, 0.0f);
    zo_font_enableeffecttable();
    // The literal is split because a hex escape takes in all hex digits after it: "\x01AAA" in one
    // piece would be a single character.
    zo_font_strprint(f,
                     "A\x01"
                     "AAA",
                     0.0f, 0.0f, 256, 256, 256, 256);
    EXPECT_EQ(raw(1, 1), pack(255, 0, 0));
    EXPECT_EQ(raw(9, 1), 0) << "the missing character takes cell 1 and draws nothing";
    // The third character starts at x = 2 x 8 = 16, so its ink is at 17, and row 1 moves down to
    // 11.
    EXPECT_EQ(raw(17, 11), pack(0, 0, 255)) << "cell 2 moves down by 10";
    EXPECT_EQ(raw(25, 11), pack(0, 0, 255)) << "past the table the last cell stays";
    zo_font_disableeffecttable();
}

TEST_F(FontTest, PrintIntoAPictureTarget)
{
    zo_tfont *f = font("f", 32, 96, 8, 0);
    zo_tbitmap *target = zo_bitmap_create("t", 32, 16, 32);
    ptr_tglobalfont->target = target;
    zo_font_strprint(f, "A", 8.0f, 4.0f, 256, 256, 256, 256);
    EXPECT_EQ(color(target, 9, 5), (std::vector<int32_t>{255, 255, 255, 255}));
    EXPECT_EQ(raw(9, 5), 0) << "nothing on the screen";
    // Reset before the picture is freed, or the global target would point at released memory.
    ptr_tglobalfont->target = nullptr;
    zo_bitmap_free(target);
}

TEST_F(FontTest, WrapLineCounts)
{
    zo_tfont *f = font("f", 32, 96, 8, 0);
    struct Case {
        const char *text;
        int32_t width, lines;
    };
    // With 8-pixel cells, "aaaa bbbb" takes 72 of 80 and the third word would make it 112, hence 2
    // lines. Two separators in a row leave an empty line between them. A word wider than the limit
    // is not split: "abcdefghijkl" needs 96 of 40 and still counts as one line. Width 0 puts each
    // word on its own line, and an empty text has none.
    const Case cases[] = {
        {"one\\two", 1000, 2},      {"one\\\\two", 1000, 3},
        {"aaaa bbbb cccc", 80, 2},  {"a b c", 0, 3},
        {"abcdefghijkl x", 40, 2},  {"aaaa bbbbbbbbbbbb\\cc", 48, 4},
        {"nospacesatall", 1000, 1}, {"", 100, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(zo_font_strgetwrapnbline(f, c.text, c.width), c.lines) << c.text;
    std::u16string wide = u"aaaa bbbb cccc";
    EXPECT_EQ(zo_font_unicodegetwrapnbline(f, wide.c_str(), 80), 2);
}

TEST_F(FontTest, WrapPlacesLinesAndAligns)
{
    zo_tfont *f = font("f", 32, 96, 8, 0);
    // "A" has ink in columns 1 and 2 of its cell (65 % 5 = 0: column 1 only)
    zo_font_strprintwrap(f, "A\\A", 0.0f, 0.0f, 256, 256, 256, 256, 1000, 0);
    EXPECT_EQ(raw(1, 1), white);
    EXPECT_EQ(raw(1, 9), white) << "line 1 one cell lower";
    zo_screen_clear();
    zo_font_strprintwrap(f, "AA", 100.0f, 0.0f, 256, 256, 256, 256, 1000, 1);
    EXPECT_EQ(raw(92 + 1, 1), white) << "centred: x - 16 / 2";
    zo_font_strprintwrap(f, "AA", 100.0f, 20.0f, 256, 256, 256, 256, 1000, 2);
    EXPECT_EQ(raw(84 + 1, 21), white) << "right: x - 16";
    zo_screen_clear();
    // The two lines would cover 24 x 16 pixels from the origin, so the 24 x 24 scan below sees any
    // ink they left.
    zo_font_strprintwrap(f, "A A\\A", 0.0f, 0.0f, 256, 256, 256, 256, 1000, 7);
    for (int32_t y = 0; y < 24; y++)
        for (int32_t x = 0; x < 24; x++)
            ASSERT_EQ(raw(x, y), 0) << "alignment 7 prints nothing";
    // justified: the first line is spread to the width, the last stays left
    zo_font_strprintwrap(f, "A A AAAA", 0.0f, 0.0f, 256, 256, 256, 256, 48, 3);
    EXPECT_EQ(raw(1, 1), white);
    // "A A" takes 24 of 48 and " AAAA" no longer fits, which ends the line. The first A takes 8
    // and the space 24, so the second A starts at 32.
    EXPECT_EQ(raw(8 + 24 + 1, 1), white) << "the space widened to (48 - 24) / 1";
    EXPECT_EQ(raw(24 + 1, 9), white) << "the last line stays left";
    zo_screen_clear();
    zo_font_strprintwrap(f, "A A\\AAAA", 0.0f, 0.0f, 256, 256, 256, 256, 48, 3);
    EXPECT_EQ(raw(16 + 1, 1), white) << "a line ended by the separator stays left";
    // Spaces advance by this size, so a widened value left in the font would shift later prints
    // and measures.
    EXPECT_EQ(f->spacesizex, 8) << "space size restored";
}

} // namespace
