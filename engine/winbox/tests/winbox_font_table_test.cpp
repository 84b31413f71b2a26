// The font table: metrics of the built-in fonts, insertion with fixed and measured
// advances, replacement, freeing and renumbering, names, and icons.
#include "engine/winbox/tests/winbox_core_fixture.h"

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapdraw.h"

namespace
{

// An 8-bit glyph sheet of 8 x 4 cells, 16 a row, 6 rows; palette 1 is ink.
// ink lists (code, column, row) pixels to set.
zo_tbitmap *sheet(const char *name, std::initializer_list<std::array<int32_t, 3>> ink)
{
    zo_tbitmap *p = zo_bitmap_create(name, 128, 24, 8);
    zo_bitmap_setpalette(p, 0, 0, 0, 0, 0);
    zo_bitmap_setpalette(p, 1, 255, 255, 255, 255);
    for (const auto &i : ink) {
        const int32_t k = i[0] - 32;
        zo_bitmap_setrawpixel(p, (k % 16) * 8 + i[1], (k / 16) * 4 + i[2], 1);
    }
    return p;
}

} // namespace

TEST_F(WinboxTest, BuiltinFontsMeasureTexts)
{
    const struct {
        int32_t font;
        const char *text;
        int32_t width;
    } cases[] = {
        {1, "abc", 24},     {0, "abc", 12}, {2, " ", 8}, // a blank cell advances the full width
        {2, "!", 3},                                     // ink in column 0
        {2, ".", 4},                                     // ink up to column 1
        {2, "m", 7},                                     // ink up to column 4
        {2, "m.!", 14},     {2, "\t", 4},                // control characters count as '.'
        {2, "\xE9\xFF", 8},                              // so do bytes above 127
        {1, "", 0},         {4, "abc", 0},               // no such font
        {-1, "abc", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.font) + " \"" + c.text + "\"");
        EXPECT_EQ(zo_winbox_getfonttextsize(c.font, c.text), c.width);
    }
    EXPECT_EQ(zo_winbox_getfonttextsize(1, nullptr), 0);
    // at most 512 characters count
    EXPECT_EQ(zo_winbox_getfonttextsize(1, std::string(600, 'a').c_str()), 512 * 8);
    EXPECT_EQ(zo_winbox_getfontcellsize(2, 'm'), 7);
    EXPECT_EQ(zo_winbox_getfontcellsize(2, 200), 4);
    EXPECT_EQ(zo_winbox_getfontcellsize(2, 10), 4);
    EXPECT_EQ(zo_winbox_getfontcellsize(7, 'm'), 0);
    EXPECT_EQ(zo_winbox_getfontsizex(4), 0);
    EXPECT_EQ(zo_winbox_getfontsizey(-1), 0);
    EXPECT_EQ(zo_winbox_getfonttype(4), 0);
    EXPECT_EQ(zo_winbox_getfontname(4), nullptr);
}

TEST_F(WinboxTest, ProportionalAdvanceIsRightmostInkPlusThreeCappedAtTheCell)
{
    zo_tbitmap *p = sheet(
        "testprop", {{'!', 2, 3}, {'"', 7, 0}, {'#', 0, 0}, {'$', 5, 1}, {'$', 1, 2}, {127, 4, 3}});
    const int32_t index = zo_winbox_insertfont(p, 8, 4, 1);
    ASSERT_EQ(index, 4);
    const struct {
        int32_t code, advance;
    } cases[] = {
        {'!', 5}, {'"', 8}, {'#', 3}, {'$', 8}, {127, 7}, {' ', 8}, {'A', 8},
    };
    for (const auto &c : cases)
        EXPECT_EQ(zo_winbox_getfontcellsize(index, c.code), c.advance) << "code " << c.code;
    EXPECT_EQ(ptr_twinboxfont->font[index].advance[10], 0) << "codes below 32 stay 0";
    EXPECT_EQ(zo_winbox_getnamedfont("TESTPROP"), index);

    // the same sheet as fixed width, and as a type of its own
    const int32_t fixed = zo_winbox_insertfont(sheet("testfixed", {{'!', 2, 3}}), 8, 4, 0);
    const int32_t other = zo_winbox_insertfont(sheet("testother", {{'!', 2, 3}}), 8, 4, 7);
    ASSERT_EQ(fixed, 5);
    ASSERT_EQ(other, 6);
    EXPECT_EQ(zo_winbox_getfontcellsize(fixed, '!'), 8);
    EXPECT_EQ(zo_winbox_getfontcellsize(other, '!'), 0);
    EXPECT_EQ(zo_winbox_getfonttype(other), 7);
    EXPECT_EQ(zo_winbox_insertfont(nullptr, 8, 4, 0), -1);
    EXPECT_EQ(ptr_twinboxfont->nbfont, 7);
}

TEST_F(WinboxTest, ReplaceKeepsTypeAndIndexAndRemeasuresProportionalFonts)
{
    const int32_t prop = zo_winbox_insertfont(sheet("one", {{'!', 2, 0}}), 8, 4, 1);
    const int32_t fixed = zo_winbox_insertfont(sheet("two", {}), 8, 4, 0);
    ASSERT_EQ(zo_winbox_getfontcellsize(prop, '!'), 5);

    // a proportional font measures its new sheet
    zo_winbox_replacefont(sheet("three", {{'!', 4, 0}}), 8, 4, prop, 1);
    EXPECT_EQ(zo_winbox_getfontcellsize(prop, '!'), 7);
    EXPECT_STREQ(zo_winbox_getfontname(prop), "three");

    // a fixed font keeps its advances whatever the new cell width
    zo_winbox_replacefont(sheet("four", {}), 6, 4, fixed, 0);
    EXPECT_EQ(zo_winbox_getfontsizex(fixed), 6);
    EXPECT_EQ(zo_winbox_getfontcellsize(fixed, 'a'), 8);

    // a wrong type or index changes nothing (the offered sheet is freed)
    zo_winbox_replacefont(sheet("five", {}), 4, 2, prop, 0);
    zo_winbox_replacefont(sheet("six", {}), 4, 2, 99, 1);
    zo_winbox_replacefont(nullptr, 4, 2, prop, 1);
    EXPECT_STREQ(zo_winbox_getfontname(prop), "three");
    EXPECT_EQ(zo_winbox_getfontsizex(prop), 8);
    EXPECT_EQ(zo_winbox_getfontsizey(prop), 4);
}

TEST_F(WinboxTest, FreeingFontsRenumbersTheNextInsertions)
{
    zo_winbox_freefont();
    EXPECT_EQ(ptr_twinboxfont->nbfont, 0);
    EXPECT_EQ(zo_winbox_getfontsizex(0), 0);
    EXPECT_EQ(zo_winbox_getnamedfont("font_orvandelbold"), -1);
    EXPECT_EQ(zo_winbox_insertfont(sheet("again", {}), 8, 4, 0), 0);
    EXPECT_EQ(zo_winbox_getfontsizey(0), 4);
}

TEST_F(WinboxTest, IconsAreCutFromTheSheet)
{
    zo_tbitmap *sheetcopy = zo_bitmap_copy(ptr_twinbox->icons);
    zo_bitmap_crunch(sheetcopy, 0);
    for (int32_t n : {0, 3, 19}) {
        SCOPED_TRACE(n);
        zo_tbitmap *icon = zo_winbox_createicon(n);
        ASSERT_NE(icon, nullptr);
        EXPECT_STREQ(icon->name, "Icon");
        EXPECT_EQ(icon->sizex, 24);
        EXPECT_EQ(icon->sizey, 24);
        EXPECT_EQ(icon->bitpixel, 16);
        int32_t differ = 0;
        for (int32_t y = 0; y < 24; y++)
            for (int32_t x = 0; x < 24; x++)
                differ += zo_bitmap_getrawpixel(icon, x, y) !=
                          zo_bitmap_getrawpixel(sheetcopy, n * 24 + x, y);
        EXPECT_EQ(differ, 0);
        zo_bitmap_free(icon);
    }
    zo_bitmap_free(sheetcopy);
    zo_winbox_uninstall();
    EXPECT_EQ(zo_winbox_createicon(0), nullptr);
}

TEST_F(WinboxTest, PicturesPrintWithTheToolkitsFontTable)
{
    const int32_t index =
        zo_winbox_insertfont(sheet("shared", {{'!', 0, 0}, {'!', 2, 1}}), 8, 4, 0);
    ASSERT_EQ(index, 4);
    auto drawn = [&]() {
        zo_tbitmap *p = zo_bitmap_create("target", 8, 4, 32);
        zo_bitmap_drawtext(p, 0, 0, "!", index, ZO_BITMAP_COPY, 255, 255, 255, 255);
        std::vector<int32_t> alpha;
        for (int32_t y = 0; y < 4; y++)
            for (int32_t x = 0; x < 8; x++) {
                int32_t a = 0, r, g, b;
                zo_bitmap_getpixel(p, x, y, &a, &r, &g, &b);
                alpha.push_back(a);
            }
        zo_bitmap_free(p);
        return alpha;
    };
    std::vector<int32_t> expected(32, 0);
    expected[0] = expected[8 + 2] = 255;
    EXPECT_EQ(drawn(), expected);
    // freed fonts are gone for pictures too
    zo_winbox_freefont();
    EXPECT_EQ(drawn(), std::vector<int32_t>(32, 0));
}
