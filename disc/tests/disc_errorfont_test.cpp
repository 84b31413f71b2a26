// The embedded error font: its configuration read back as the nine keys, the font the
// application makes from it (32-pixel cells, proportional widths measured from the
// glyphs), a glyph for every character the texts use, and the NAND_07 screen in the
// three authored languages against a golden picture. ZO_UPDATE_GOLDEN=1 rewrites it.
#include "disc/tests/disc_fixture.h"

#include <cstdlib>
#include <cstring>
#include <set>

#include "engine/data/zo_unicode.h"
#include "engine/picture/zo_screen.h"
#include "tests/support/zo_testsupport.h"

namespace
{

// The path lies in the source tree, so a picture rewritten through it replaces the one later runs
// compare with.
std::string golden(const char *name)
{
    return std::string(ZO_TEST_DISCSOURCE) + "/tests/data/" + name;
}

// Whether a glyph cell of the sheet holds any ink.
bool inked(zo_tbitmap *sheet, int32_t code)
{
    // The sheet has 16 cells a row, starting at code 32. Code 0xE9 (233) is the 201st after it:
    // column 9, row 12, so its cell starts at (288, 384). Codes below 32 would give negative
    // positions, so callers check the range first.
    int32_t cell = 32, cx = (code - 32) % 16 * cell, cy = (code - 32) / 16 * cell;
    for (int32_t y = 0; y < cell; y++)
        for (int32_t x = 0; x < cell; x++) {
            int32_t a = 0, r, g, b;
            zo_bitmap_getpixel(sheet, cx + x, cy + y, &a, &r, &g, &b);
            if (a != 0)
                return true;
        }
    return false;
}

} // namespace

TEST_F(DiscTest, ErrorFontConfigurationReadsBackAsNineKeys)
{
    zo_tfield *config = withMemoryFile(zo_gamedata_errorfontconfig, field);
    ASSERT_NE(config, nullptr);
    // Pairs are compared by index, so they stand in the order of the configuration's own keys.
    const char *const expected[][2] = {
        {"StartChar", "32"}, {"NbChar", "224"},     {"CharSizeX", "16"},
        {"CharSizeY", "16"}, {"ScreenSizeX", "16"}, {"ScreenSizeY", "16"},
        {"NbCharX", "16"},   {"Proportional", "1"}, {"Compressed", "0"},
    };
    // A wrong count stops the test here, before the loop asks for keys by index.
    ASSERT_EQ(zo_field_getnbkey(config), 9);
    for (int32_t i = 0; i < 9; i++) {
        EXPECT_STREQ(zo_field_getindexedkeyname(config, i), expected[i][0]);
        EXPECT_STREQ(zo_field_getindexedkeyvalue(config, i), expected[i][1]);
    }
    zo_field_free(config);
    EXPECT_STREQ(zo_gamedata_errorfontconfig.name, "config/Font/GUI_Font_2D.cfg");
    EXPECT_STREQ(zo_gamedata_errorfontpicture.name, "GUI_Font_2D");
}

TEST_F(DiscTest, ErrorFontHasThirtyTwoPixelCellsAndProportionalWidths)
{
    // The font takes over the picture it is built from, so the test frees only the font.
    zo_tfont *font = errorFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(zo_bitmap_getsizex(font->picture), 512);
    EXPECT_EQ(zo_bitmap_getsizey(font->picture), 512);
    // The configured 16 is in 1/256 of the picture: 16 * 512 / 256 = 32.
    EXPECT_EQ(font->charsizex, 32);
    EXPECT_EQ(font->charsizey, 32);
    EXPECT_EQ(font->startchar, 32);
    EXPECT_EQ(font->nbchar, 224);
    EXPECT_EQ(font->type, ZO_FONT_BITMAPPROPORTIONAL);
    auto width = [&](int32_t code) { return zo_font_getproportionnalsizex(font, code); };
    // narrow letters are narrower than wide ones, and accents keep their letter's width
    EXPECT_LT(width('i'), width('m'));
    EXPECT_LT(width('l'), width('W'));
    EXPECT_LT(width('!'), width('A'));
    struct Accent {
        int32_t accented, base;
    };
    for (Accent a : {Accent{0xE9, 'e'}, Accent{0xC9, 'E'}, Accent{0xF1, 'n'}, Accent{0xE7, 'c'},
                     Accent{0xED, 'i'}, Accent{0xFC, 'u'}})
        EXPECT_EQ(width(a.accented), width(a.base)) << a.accented;
    // The space, code 32, is left out because it has no ink to measure. The upper bound is the
    // cell width.
    for (int32_t c = 33; c < 127; c++) {
        EXPECT_GT(width(c), 3) << c;
        EXPECT_LE(width(c), 32) << c;
    }
    zo_font_free(font);
}

TEST_F(DiscTest, ErrorFontHasAGlyphForEveryCharacterOfTheTexts)
{
    zo_tbitmap *sheet = withMemoryFile(zo_gamedata_errorfontpicture, zo_bitmap_load);
    ASSERT_NE(sheet, nullptr);
    std::set<int32_t> used;
    for (int lang = 0; lang < ZO_GAMEDATA_NBLOCALE; lang++) {
        // Each table is freed before the next one loads, so the ids and texts read here belong to
        // one language at a time.
        loadTable(lang);
        for (int32_t i = 0; i < zo_localizer_getnbid(); i++)
            for (const char16_t *t = zo_localizer_getunicode(i); *t; t++)
                used.insert(*t);
        zo_localizer_free();
    }
    // These two checks also show that the French and Spanish tables really reached the set.
    EXPECT_GT(used.count(0xE9), 0u) << "the French texts use accented letters";
    EXPECT_GT(used.count(0xBF), 0u) << "the Spanish texts use the inverted question mark";
    for (int32_t c : used) {
        // Keeps the cell lookup inside the sheet: code 255 is column 15, row 13. A control
        // character in a text, such as a line feed, stops the test here.
        ASSERT_TRUE(c >= 32 && c <= 255) << c;
        if (c != ' ') {
            EXPECT_TRUE(inked(sheet, c)) << "no glyph for code " << c;
        }
    }
    // A blank cell must read as blank, or the glyph checks above would prove nothing.
    EXPECT_FALSE(inked(sheet, ' '));
    zo_bitmap_free(sheet);
}

// The corrupted-save screen as the error screens draw it: centred on the middle of
// the screen, wrapped at one and a half times two thirds of its width, starting 16
// units above the middle per line; the three languages stacked in one picture.
TEST_F(DiscTest, Nand07ScreenMatchesGoldenPicture)
{
    const int32_t w = zo_screen_getsizex(), h = zo_screen_getsizey();
    zo_tfont *font = errorFont();
    ASSERT_NE(font, nullptr);
    zo_font_setsymbolspacing(0.0f);
    const char *const shown[] = {"en", "fr", "sp"};
    zo_tbitmap *all = zo_bitmap_create("nand07", w, 3 * h, 24);
    zo_tbitmap *panel = zo_bitmap_create("panel", w, h, 24);
    for (int k = 0; k < 3; k++) {
        SCOPED_TRACE(shown[k]);
        // The code must be in the language table: language() answers -1 for an unknown one, and
        // loadTable uses the answer as an index.
        loadTable(disctest::language(shown[k]));
        const char16_t *text = zo_localizer_getunicode(zo_localizer_getnamedid("NAND_07"));
        ASSERT_NE(text, nullptr);
        // For a width of 640, 2 * w / 3 is 426 in whole numbers; if the conversion to pixels
        // leaves that as it is, the wrap is 639.
        int32_t wrap = (int32_t)(1.5f * (int32_t)zo_font_screentopixelx(font, (float)(2 * w / 3)));
        int32_t lines = zo_font_unicodegetwrapnbline(font, text, wrap);
        EXPECT_GE(lines, 2) << "the text's break mark starts a second line";
        zo_screen_clear();
        // Two lines on a 528-high screen start at 264 - 32 = 232.
        zo_font_unicodeprintwrap(font, text, (float)(w / 2), (float)(h / 2 - 16 * lines), 255, 255,
                                 255, 255, wrap, 1);
        zo_screen_capturebitmap(0, 0, panel);
        // each line prints as one band of ink, and the bands stay on the screen
        int32_t bands = 0, top = -1, bottom = -1;
        bool before = false;
        for (int32_t y = 0; y < h; y++) {
            bool ink = false;
            // One inked pixel settles the row, so the scan stops there.
            for (int32_t x = 0; x < w && !ink; x++)
                ink = std::memcmp(panel->picture + (y * w + x) * 3, "\0\0\0", 3) != 0;
            // A band starts where an inked row follows a blank one: blank, ink, ink, blank, ink
            // counts two. An accent's gap does not split a line as long as other letters put ink
            // in that row.
            if (ink && !before)
                bands++;
            if (ink) {
                bottom = y;
                top = top < 0 ? y : top;
            }
            before = ink;
        }
        EXPECT_EQ(bands, lines);
        EXPECT_GE(top, h / 2 - 16 * lines);
        // For two lines starting at 232 the limit is 232 + 64 = 296.
        EXPECT_LE(bottom, h / 2 - 16 * lines + 32 * lines);
        // The step of h - 1 visits just the first and last rows.
        for (int32_t y = 0; y < h; y += h - 1)
            for (int32_t x = 0; x < w; x++)
                ASSERT_EQ(std::memcmp(panel->picture + (y * w + x) * 3, "\0\0\0", 3), 0)
                    << "ink at the screen's edge: the text does not fit";
        // Rows are packed at three bytes a pixel and both pictures share one width, so panel k
        // starts k whole panels into the tall picture.
        std::memcpy(all->picture + (size_t)k * (size_t)panel->size, panel->picture,
                    (size_t)panel->size);
        zo_localizer_free();
    }
    zo_bitmap_free(panel);
    zo_font_free(font);

    const std::string path = golden("errorfont_nand07.kvx");
    if (std::getenv("ZO_UPDATE_GOLDEN")) {
        // The copy is crunched for saving, while the original keeps the raw pixels compared below.
        zo_tbitmap *keep = zo_bitmap_copy(all);
        ASSERT_EQ(zo_bitmap_crunch(keep, 5), 0);
        ASSERT_EQ(zo_bitmap_save(keep, "nand07.kvx"), 0);
        // The engine saves into the user folder, so the file is carried from there to the golden
        // path. The comparison below then reads the new picture.
        zotest::writeFile(path, zotest::readFile(driver.platform().userFile("nand07.kvx")));
        zo_bitmap_free(keep);
    }
    zotest::bytes bytes = zotest::readFile(path);
    // The bytes stay in scope until the memory file is uninstalled.
    zo_filememory_directinstall("golden.kvx", bytes.data(), (int32_t)bytes.size());
    zo_tbitmap *expected = zo_bitmap_load("golden.kvx");
    zo_filememory_uninstall("golden.kvx");
    ASSERT_NE(expected, nullptr) << path;
    ASSERT_EQ(zo_bitmap_crunch(expected, 0), 0);
    EXPECT_EQ(expected->sizex, w);
    EXPECT_EQ(expected->sizey, 3 * h);
    // Sizes are compared first, so the byte comparison never runs past the shorter picture. A
    // single differing byte fails it.
    EXPECT_TRUE(expected->size == all->size &&
                std::memcmp(expected->picture, all->picture, (size_t)all->size) == 0)
        << "the screens differ from " << path;
    zo_bitmap_free(expected);
    zo_bitmap_free(all);
}
