// Text drawn on the screen with the toolkit's fonts: glyph cells and advances, the
// '.' stand-in for characters without glyphs, syntax colouring, the effects of the
// extended drawing and masked text.
#include "engine/winbox/tests/winbox_core_fixture.h"

#include <array>
#include <string>
#include <vector>

#include "engine/picture/zo_bitmap.h"

namespace
{

// The expected screen area: glyph layers (code, x, y, raw colour) drawn in order over
// the background, each ink pixel taking the layer's colour.
struct Layer {
    // The position is the glyph cell's top left corner in screen coordinates, not relative to the
    // compared area.
    int32_t code, x, y, color;
};
// Builds a row-major w x h block whose first element is screen pixel (ax, ay), the layout it is
// compared in against area(). A later layer overwrites an earlier one where their ink overlaps, so
// the order of the vector is the expected drawing order.
std::vector<int32_t> compose(int32_t font, int32_t ax, int32_t ay, int32_t w, int32_t h,
                             int32_t background, const std::vector<Layer> &layers)
{
    const zo_twinboxfont &f = ptr_twinboxfont->font[font];
    std::vector<int32_t> v(size_t(w * h), background);
    for (const Layer &l : layers)
        for (int32_t j = 0; j < f.sizey; j++)
            for (int32_t i = 0; i < f.sizex; i++) {
                // Screen position turned into an index of the area: with ax 96, column 0 of a cell
                // at x 100 lands in column 4. The test below drops cell pixels outside the area,
                // which would otherwise be written outside the vector or wrap into a neighbouring
                // row.
                const int32_t x = l.x + i - ax, y = l.y + j - ay;
                if (x >= 0 && x < w && y >= 0 && y < h && glyphink(font, l.code, i, j))
                    v[size_t(y * w + x)] = l.color;
            }
    return v;
}

// Layers of a text at (x, y) with the font's advances.
std::vector<Layer> textlayers(int32_t font, const std::vector<int32_t> &codes, int32_t x, int32_t y,
                              int32_t color)
{
    std::vector<Layer> layers;
    // Glyphs start where the previous advance ends. In font 2 the codes '.', '!', 'm', 127 from x
    // 100 start at 100, 104, 107 and 114, because their advances are 4, 3 and 7.
    for (int32_t code : codes) {
        layers.push_back({code, x, y, color});
        x += ptr_twinboxfont->font[font].advance[code];
    }
    return layers;
}

} // namespace

TEST_F(WinboxTest, PrintDrawsGlyphCellsAtTheirAdvances)
{
    const struct {
        int32_t font;
        // One literal below is split after \xE9 because a hex escape takes every hex digit that
        // follows, and 'B' is one. In "\x80\xFFj" no split is needed, as 'j' ends the escape.
        const char *text;
        std::vector<int32_t> codes; // what is drawn
    } cases[] = {
        {1, "Ab", {'A', 'b'}},
        {1,
         "A\xE9"
         "B",
         {'A', '.', 'B'}}, // above 127: '.'
        {2, "\t!m\x7F", {'.', '!', 'm', 127}},
        {2, "i\x80\xFFj", {'i', '.', '.', 'j'}},
        {0, "lo w", {'l', 'o', ' ', 'w'}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        fill(0);
        zo_winbox_printfont(c.text, 100, 50, c.font, 0xFFFF);
        // The area starts 4 pixels left of and above the text, so ink that strays outside the
        // cells on those sides also fails the comparison.
        EXPECT_EQ(area(96, 46, 48, 20),
                  compose(c.font, 96, 46, 48, 20, 0, textlayers(c.font, c.codes, 100, 50, 0xFFFF)));
    }
    // a red text takes its colour exactly
    fill(0);
    zo_winbox_printfont("W", 10, 10, 3, 0xF800);
    EXPECT_EQ(area(10, 10, 8, 12), compose(3, 10, 10, 8, 12, 0, {{'W', 10, 10, 0xF800}}));
}

TEST_F(WinboxTest, PrintWithoutAFontOrTextDrawsNothing)
{
    fill(0x1234);
    // The built-in fonts have the indices 0 to 3, so 4 is the first index without a font. The
    // extended and the password call must refuse a missing font in the same way.
    zo_winbox_printfont("abc", 10, 10, 4, 0xFFFF);
    zo_winbox_printfont("abc", 10, 10, -1, 0xFFFF);
    zo_winbox_printfont(nullptr, 10, 10, 1, 0xFFFF);
    zo_winbox_printfontextended("abc", 10, 10, 9, 0xFFFF, 0, 0, 1);
    zo_winbox_printpasswordfont("abc", 10, 10, 4, 0xFFFF);
    EXPECT_EQ(area(0, 0, 60, 40), std::vector<int32_t>(60 * 40, 0x1234));
    // cells reaching past the screen's edges are clipped
    zo_winbox_printfont("edge", 636, 524, 1, 0xFFFF);
    // With advances of 8 the cells start at x -20, -12, -4 and 4: two lie wholly off the screen,
    // the third straddles the left edge, and all of them begin above the top row. These calls have
    // to return; no pixels are compared.
    zo_winbox_printfont("edge", -20, -8, 1, 0xFFFF);
}

TEST_F(WinboxTest, SyntaxColouringFollowsTheLexicalClasses)
{
    // each character must look as if drawn alone in its class's colour
    const struct {
        const char *text;
        // A negative value passed in place of a colour turns on syntax colouring and gives the
        // state the text starts in: -1 plain code, -2 inside a block comment, -3 inside double
        // quotes, -4 inside single quotes.
        int32_t start;
        // One colour for each character: names 0x0000, digits 0xF800, comments 0x0400, quoted
        // contents 0x0410, and 0x001F for operators, blanks and the quotes themselves.
        std::vector<int32_t> colors;
    } cases[] = {
        {"x = 1 // c",
         -1,
         {0x0000, 0x001F, 0x001F, 0x001F, 0xF800, 0x001F, 0x0400, 0x0400, 0x0400, 0x0400}},
        {"a\"b\"'c'9", -1, {0x0000, 0x001F, 0x0410, 0x001F, 0x001F, 0x0410, 0x001F, 0xF800}},
        {"c*/d", -2, {0x0400, 0x0400, 0x0400, 0x0000}},
        {"s\"t", -3, {0x0410, 0x001F, 0x0000}},
        {"s'_", -4, {0x0410, 0x001F, 0x0000}},
    };
    // The background has to be white because names are expected in black, which could not be seen
    // on a black screen.
    const int32_t background = 0xFFFF;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const int32_t n = (int32_t)c.colors.size();
        std::vector<std::vector<int32_t>> alone;
        for (int32_t i = 0; i < n; i++) {
            fill(background);
            // A string of one character leaves no neighbours that could change its class. It is
            // drawn in an explicit colour, so the reference does not depend on the colouring under
            // test.
            const char one[2] = {c.text[i], 0};
            zo_winbox_printfont(one, 20 + 8 * i, 30, 1, c.colors[size_t(i)]);
            alone.push_back(area(20 + 8 * i, 30, 8, 12));
        }
        // Wipes the last reference glyph before the whole text is drawn. Font 1 advances 8 pixels
        // for these characters, so character i occupies the same cell in both drawings.
        fill(background);
        zo_winbox_printfont(c.text, 20, 30, 1, c.start);
        for (int32_t i = 0; i < n; i++)
            EXPECT_EQ(area(20 + 8 * i, 30, 8, 12), alone[size_t(i)]) << "character " << i;
    }
}

TEST_F(WinboxTest, SyntaxClassAtAPosition)
{
    const struct {
        const char *text;
        int32_t position, state;
    } cases[] = {
        {"abcd\"e", 6, -3},      {"abcd\"e", 4, -1},   {"a /* b */ c", 5, -2},
        {"a /* b */ c", 11, -1}, {"x // c\nd", 8, -2}, // a line comment runs on
        {"'a'b", 2, -4},         {"'a'b", 4, -1},      {"\"a/*\"", 5, -1},
        {"/*/", 3, -1},          {"ab\"", 100, -3},    {"abc", 0, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(zo_winbox_getsyntaxcolorfont(c.text, c.position), c.state)
            << c.text << " at " << c.position;
    EXPECT_EQ(zo_winbox_getsyntaxcolorfont(nullptr, 3), -1);
}

TEST_F(WinboxTest, ExtendedDrawingLayersAndUnderline)
{
    const int32_t text = 0xFFFF, shadow = 0x001F, light = 0xF800;
    const struct {
        // Bits that combine: 1 underlines, 2 adds copies in the text colour, 4 copies in the light
        // colour, 8 a shadow, 16 a shadow and a light copy. With 6 the copies take the text
        // colour, so 2 wins over 4, and 32 alone changes nothing.
        int32_t flags;
        // Passes in drawing order. The unshifted text comes last so that it covers the shifted
        // copies.
        std::vector<std::array<int32_t, 3>> layers; // dx, dy, colour
        int32_t underline;                          // row below y, 0 for none
    } cases[] = {
        {0, {{0, 0, text}}, 0},
        {1, {{0, 0, text}}, 13},
        {2, {{-1, -1, text}, {1, 1, text}, {0, 0, text}}, 0},
        {6, {{-1, -1, text}, {1, 1, text}, {0, 0, text}}, 0},
        {4, {{-1, -1, light}, {1, 1, light}, {0, 0, text}}, 0},
        {8, {{1, 1, shadow}, {0, 0, text}}, 0},
        {9, {{1, 1, shadow}, {0, 0, text}}, 14},
        {16, {{-1, -1, shadow}, {1, 1, light}, {0, 0, text}}, 0},
        {17, {{-1, -1, shadow}, {1, 1, light}, {0, 0, text}}, 14},
        {32, {{0, 0, text}}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flags);
        fill(0);
        zo_winbox_printfontextended("AW", 40, 40, 1, text, shadow, light, c.flags);
        std::vector<Layer> layers;
        for (const auto &l : c.layers)
            for (const Layer &g : textlayers(1, {'A', 'W'}, 40 + l[0], 40 + l[1], l[2]))
                layers.push_back(g);
        std::vector<int32_t> expected = compose(1, 36, 36, 24, 20, 0, layers);
        // The line spans the two 8-pixel advances, x 40 to 55. Row 13 becomes row 40 + 13 - 36 =
        // 17 of the area; with a shadow the line sits one row lower, at 14.
        if (c.underline)
            for (int32_t x = 40; x < 56; x++)
                expected[size_t((40 + c.underline - 36) * 24 + x - 36)] = text;
        EXPECT_EQ(area(36, 36, 24, 20), expected);
    }
}

TEST_F(WinboxTest, ExtendedDrawingDefaultColoursAreTheTheme)
{
    fill(0x1111);
    // Flag 16 is used because it draws both the shadow and the light copy, so one picture checks
    // both defaults: -1 stands for colour 0 as shadow and colour 3 as light.
    zo_winbox_printfontextended("Hi", 40, 40, 1, 0xFFFF, -1, -1, 16);
    const std::vector<int32_t> defaults = area(36, 36, 24, 20);
    fill(0x1111);
    zo_winbox_printfontextended("Hi", 40, 40, 1, 0xFFFF, zo_winbox_getcolor0(),
                                zo_winbox_getcolor3(), 16);
    EXPECT_EQ(area(36, 36, 24, 20), defaults);
}

TEST_F(WinboxTest, PasswordTextShowsOneStarPerCharacter)
{
    fill(0xFFFF);
    zo_winbox_printfont("***", 20, 20, 2, 0xF800);
    const std::vector<int32_t> stars = area(16, 16, 40, 20);
    fill(0xFFFF);
    // The byte above 127 becomes a star like the others, not the '.' that plain printing gives it.
    zo_winbox_printpasswordfont("a\xE9Z", 20, 20, 2, 0xF800);
    EXPECT_EQ(area(16, 16, 40, 20), stars);
    // syntax colours draw masked text in black
    fill(0xFFFF);
    zo_winbox_printfont("**", 20, 20, 1, 0x0000);
    const std::vector<int32_t> black = area(16, 16, 40, 20);
    // The quote and the slash would be coloured by class in plain printing. Masked, they must come
    // out black for all four start states.
    for (int32_t color : {-1, -2, -3, -4}) {
        fill(0xFFFF);
        zo_winbox_printpasswordfont("\"/", 20, 20, 1, color);
        EXPECT_EQ(area(16, 16, 40, 20), black) << color;
    }
}
