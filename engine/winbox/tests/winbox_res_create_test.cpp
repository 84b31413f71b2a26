// Resource creation: positions and sizes of every type, refused arguments (nothing
// created or painted), the fixed look painted into the content, and the queries.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/winbox/tests/winbox_res_fixture.h"
#include "tests/support/zo_testscript.h"

namespace
{

using ResCreateTest = WinboxResTest;

// Resources keep the addresses of these variables rather than copies, as the ptrlong and ptrchar
// checks below show. At file scope they stay valid until the fixture's TearDown kills the window,
// which happens after a test body's own locals are gone.
int32_t g_long = 5, g_min = 0, g_max = 100, g_inertia = 0;
int32_t g_a = 255, g_r = 10, g_g = 20, g_b = 30;
char g_text[512] = "text";

// Answers 0 for a null skin picture, so the caller's ASSERT_GT reports a missing skin instead of
// passing null on to the bitmap call.
int32_t skinx(zo_tbitmap *p)
{
    return p ? zo_bitmap_getsizex(p) : 0;
}
int32_t skiny(zo_tbitmap *p)
{
    return p ? zo_bitmap_getsizey(p) : 0;
}

// Creates one resource per table row on the same window and compares the stored type, position and
// size with worked out numbers. Positions go in as window units and come back as pixels, two per
// unit: a text at (3, 4) is found at (6, 8).
TEST_F(ResCreateTest, PositionsAndSizesOfEveryType)
{
    zo_tbitmap *picture = zo_bitmap_create("pic", 40, 10, 16);
    const int32_t bw = skinx(ptr_twinbox->button);
    const int32_t check = skinx(ptr_twinbox->checkbox), checky = skiny(ptr_twinbox->checkbox);
    // Stops here if the skin did not load, since the expected widths in the table are built from
    // these sizes.
    ASSERT_GT(bw, 0);
    ASSERT_GT(check, 0);
    zo_twbwindow *w = m_window;
    // One row: make runs the creator, and the numbers are what the queries must answer afterwards,
    // in content pixels.
    struct Case {
        const char *name;
        // The lambdas capture by reference and run only in the loop below, so w and picture must
        // stay alive until that loop has ended.
        std::function<void()> make;
        int32_t type, posx, posy, sizex, sizey;
    };
    // Text takes 8 pixels per character and 12 in height, so "Hello" is 40 x 12. Boxes take 2
    // pixels per unit plus 4 for the frame: 10 x 5 gives 24 x 14, and negative sizes count as 0,
    // giving 4 x 4. The black box skips that bound, so -3 gives 2 * -3 + 4 = -2.
    const Case cases[] = {
        {"text", [&] { zo_winbox_windowcreatetextressource(w, "text", "Hello", 3, 4, 0); }, 0, 6, 8,
         40, 12},
        {"check",
         [&] { zo_winbox_windowcreatecheckboxressource(w, "check", "c", 1, 2, 4, 0, &g_long, 0); },
         1, 2, 4, check, checky},
        {"invcheck",
         [&] {
             zo_winbox_windowcreateinvcheckboxressource(w, "invcheck", "", 0, 0, 0, 3, &g_long, 0);
         },
         2, 0, 0, 14, 14},
        {"button",
         [&] { zo_winbox_windowcreatebuttonressource(w, "button", "OK", nullptr, 5, 5, 0, 0, 0); },
         3, 10, 10, bw + 3 + 2 * 8, 12 + 8},
        {"picbutton",
         [&] {
             zo_winbox_windowcreatebuttonressource(w, "picbutton", nullptr, picture, 5, 5, 10, 5,
                                                   0);
         },
         3, 10, 10, bw + 19, 18},
        {"inv",
         [&] {
             // With a text the size follows the text and the 9, 9 given here has no effect: "Go"
             // gives 2 * 8 + 6 = 22 by 12 + 6 = 18.
             zo_winbox_windowcreateinvisiblebuttonressource(w, "inv", "Go", nullptr, 1, 1, 9, 9, 0);
         },
         4, 2, 2, 2 * 8 + 6, 12 + 6},
        // the w of an invisible button counts pixels, its h window units
        {"picinv",
         [&] {
             // The given size counts here, not the 40 x 10 of the picture: 30 + 6 = 36 wide and 2
             // * 5 + 6 = 16 high.
             zo_winbox_windowcreateinvisiblebuttonressource(w, "picinv", "", picture, 1, 1, 30, 5,
                                                            0);
         },
         4, 2, 2, 36, 16},
        {"int",
         [&] { zo_winbox_windowcreateintinputressource(w, "int", "", 2, 3, 32, 0, 9, &g_long, 0); },
         5, 4, 6, 262, 17},
        {"chars",
         [&] { zo_winbox_windowcreatecharinputressource(w, "chars", "", 2, 3, 10, g_text, 0); }, 5,
         4, 6, 86, 17},
        {"line", [&] { zo_winbox_windowcreatelineressource(w, "line", "", 7, 8, 20, 0); }, 6, 14,
         16, 40, 4},
        {"color",
         [&] {
             zo_winbox_windowcreatecolorressource(w, "color", "", 1, 1, &g_a, &g_r, &g_g, &g_b, 0);
         },
         7, 2, 2, 30, 16},
        {"box", [&] { zo_winbox_windowcreateboxressource(w, "box", "", 1, 1, 10, 5, 0); }, 8, 2, 2,
         24, 14},
        {"box0", [&] { zo_winbox_windowcreateboxressource(w, "box0", "", 1, 1, 0, 0, 0); }, 8, 2, 2,
         4, 4},
        {"boxneg", [&] { zo_winbox_windowcreateboxressource(w, "boxneg", "", 1, 1, -3, -3, 0); }, 8,
         2, 2, 4, 4},
        // black and white boxes are not bounded below
        {"black", [&] { zo_winbox_windowcreateblackboxressource(w, "black", "", 1, 1, -3, -3, 0); },
         9, 2, 2, -2, -2},
        {"white", [&] { zo_winbox_windowcreatewhiteboxressource(w, "white", "", 1, 1, 5, 2, 0); },
         10, 2, 2, 14, 8},
        {"group", [&] { zo_winbox_windowcreategroupboxressource(w, "group", "G", 1, 1, -3, 0, 0); },
         11, 2, 2, 4, 4},
        {"hs",
         [&] {
             // The scroller creators take no length; both kinds have a fixed 168 x 22 look, with
             // the two sides swapped for the vertical one. The 5 is kept in the comp field,
             // checked after the loop.
             zo_winbox_windowcreatehscrollerressource(w, "hs", "", 1, 1, &g_min, &g_max, 5, &g_long,
                                                      &g_inertia, 0);
         },
         12, 2, 2, 168, 22},
        {"vs",
         [&] {
             zo_winbox_windowcreatevscrollerressource(w, "vs", "", 1, 1, &g_min, &g_max, 5, &g_long,
                                                      &g_inertia, 0);
         },
         13, 2, 2, 22, 168},
        {"simple",
         [&] { zo_winbox_windowcreatesimplebuttonressource(w, "simple", "", 1, 1, -3, -3, 0); }, 14,
         2, 2, 4, 4},
        {"password",
         [&] {
             // Same size rule as the plain text input: 8 pixels per character plus 6, so 5 * 8 + 6
             // = 46.
             zo_winbox_windowcreatecharpasswordinputressource(w, "password", "", 1, 1, 5, g_text,
                                                              0);
         },
         15, 2, 2, 46, 17},
    };
    for (const Case &c : cases) {
        const int32_t count = m_window->nbressource;
        c.make();
        // Must be an ASSERT: had the creator refused, ressource[count] below would not be a
        // resource made by this row.
        ASSERT_EQ(m_window->nbressource, count + 1) << c.name;
        const zo_twbressource &r = m_window->ressource[count];
        EXPECT_STREQ(r.name, c.name);
        EXPECT_EQ(r.type, c.type) << c.name;
        EXPECT_EQ(r.activate, 0) << c.name;
        // The queries look up by name, ignoring case, and answer for the first match, so each row
        // needs a name of its own or it would be checked against an earlier resource.
        EXPECT_EQ(zo_winbox_windowgetposxressource(w, c.name), c.posx) << c.name;
        EXPECT_EQ(zo_winbox_windowgetposyressource(w, c.name), c.posy) << c.name;
        EXPECT_EQ(zo_winbox_windowgetsizexressource(w, c.name), c.sizex) << c.name;
        EXPECT_EQ(zo_winbox_windowgetsizeyressource(w, c.name), c.sizey) << c.name;
    }
    // integer and text inputs share type 5, told apart by which variable they point to
    EXPECT_EQ(res("int")->ptrlong, &g_long);
    EXPECT_EQ(res("int")->ptrchar, nullptr);
    EXPECT_EQ(res("chars")->ptrlong, nullptr);
    EXPECT_EQ(res("chars")->ptrchar, g_text);
    // The limit is the given length less 2, here 10 - 2 = 8. A length of 2 therefore leaves no
    // room for text, and the next test expects it to be refused.
    EXPECT_EQ(res("chars")->max, 8);
    EXPECT_EQ(res("hs")->comp, 5);
    zo_bitmap_free(picture);
}

// A refusal has to come before any drawing, because the creators paint into the content picture.
// The test therefore compares both the resource count and every content pixel with the state
// before.
TEST_F(ResCreateTest, RefusedArgumentsCreateAndPaintNothing)
{
    const std::vector<int32_t> before = contentPixels();
    zo_twbwindow *w = m_window;
    // Covers a null variable, a button with neither text nor picture, and lengths that leave
    // nothing to show, such as 0 digits or a line of -5.
    const std::function<void()> refused[] = {
        [&] { zo_winbox_windowcreatecheckboxressource(w, "a", "a", 1, 1, 4, 0, nullptr, 0); },
        [&] { zo_winbox_windowcreateinvcheckboxressource(w, "a", "a", 1, 1, 4, 0, nullptr, 0); },
        [&] { zo_winbox_windowcreatebuttonressource(w, "a", nullptr, nullptr, 1, 1, 5, 5, 0); },
        [&] { zo_winbox_windowcreateinvisiblebuttonressource(w, "a", "", nullptr, 1, 1, 5, 5, 0); },
        [&] {
            // A null text is refused just like the empty one in the row above, even though a size
            // of 5 x 5 is given: without a picture there is nothing to size or draw.
            zo_winbox_windowcreateinvisiblebuttonressource(w, "a", nullptr, nullptr, 1, 1, 5, 5, 0);
        },
        [&] { zo_winbox_windowcreateintinputressource(w, "a", "a", 1, 1, 0, 0, 9, &g_long, 0); },
        [&] { zo_winbox_windowcreateintinputressource(w, "a", "a", 1, 1, 5, 0, 9, nullptr, 0); },
        [&] { zo_winbox_windowcreatecharinputressource(w, "a", "a", 1, 1, 2, g_text, 0); },
        [&] { zo_winbox_windowcreatecharinputressource(w, "a", "a", 1, 1, 8, nullptr, 0); },
        [&] { zo_winbox_windowcreatecharpasswordinputressource(w, "a", "a", 1, 1, -4, g_text, 0); },
        [&] { zo_winbox_windowcreatecharpasswordinputressource(w, "a", "a", 1, 1, 8, nullptr, 0); },
        [&] { zo_winbox_windowcreatelineressource(w, "a", "a", 1, 1, 0, 0); },
        [&] { zo_winbox_windowcreatelineressource(w, "a", "a", 1, 1, -5, 0); },
        // the colour swatch and the scrollers read every variable they are given
        [&] {
            zo_winbox_windowcreatecolorressource(w, "a", "a", 1, 1, nullptr, &g_r, &g_g, &g_b, 0);
        },
        [&] {
            zo_winbox_windowcreatecolorressource(w, "a", "a", 1, 1, &g_a, &g_r, &g_g, nullptr, 0);
        },
        [&] {
            // The four scroller rows put the null in a different place each time: minimum,
            // maximum, value, then inertia. The first two go through the horizontal creator and
            // the others through the vertical one.
            zo_winbox_windowcreatehscrollerressource(w, "a", "a", 1, 1, nullptr, &g_max, 1, &g_long,
                                                     &g_inertia, 0);
        },
        [&] {
            zo_winbox_windowcreatehscrollerressource(w, "a", "a", 1, 1, &g_min, nullptr, 1, &g_long,
                                                     &g_inertia, 0);
        },
        [&] {
            zo_winbox_windowcreatevscrollerressource(w, "a", "a", 1, 1, &g_min, &g_max, 1, nullptr,
                                                     &g_inertia, 0);
        },
        [&] {
            zo_winbox_windowcreatevscrollerressource(w, "a", "a", 1, 1, &g_min, &g_max, 1, &g_long,
                                                     nullptr, 0);
        },
    };
    int32_t i = 0;
    for (const auto &make : refused) {
        make();
        // The count is never reset between cases, so once one creator wrongly succeeds the later
        // cases fail too; the first case number reported is the one to look at.
        EXPECT_EQ(m_window->nbressource, 0) << "case " << i;
        i++;
    }
    // Compared inside EXPECT_TRUE so that a failure prints the message and not the contents of two
    // vectors of 150 x 100 pixels.
    EXPECT_TRUE(contentPixels() == before) << "nothing painted";

    // a null window: every creator and query does nothing and answers 0
    zo_winbox_windowcreatetextressource(nullptr, "t", "t", 1, 1, 0);
    zo_winbox_windowcreateboxressource(nullptr, "b", "", 1, 1, 2, 2, 0);
    zo_winbox_windowcreatehscrollerressource(nullptr, "s", "", 1, 1, &g_min, &g_max, 1, &g_long,
                                             &g_inertia, 0);
    EXPECT_EQ(zo_winbox_windowgetposxressource(nullptr, "t"), 0);
    EXPECT_EQ(zo_winbox_windowgetrealposyressource(nullptr, "t"), 0);
    EXPECT_EQ(zo_winbox_windowtestressource(nullptr, "t"), 0);
}

// Samples single pixels on the edges, corners and insides of the painted resources. They are
// placed apart from each other so that no later one overwrites pixels still to be read.
TEST_F(ResCreateTest, FixedLookIsPaintedIntoTheContent)
{
    const int32_t c0 = zo_winbox_getcolor0(), c1 = zo_winbox_getcolor1(),
                  c2 = zo_winbox_getcolor2(), c3 = zo_winbox_getcolor3(),
                  c4 = zo_winbox_getcolor4();
    zo_winbox_windowcreateintinputressource(m_window, "field", "Label", 10, 10, 4, 0, 9, &g_long,
                                            0);
    // sunken field at (20, 20), 38 x 17
    struct Pixel {
        int32_t x, y, value;
    };
    // The field is 4 * 8 + 6 = 38 wide, so its last column is 20 + 38 - 1 = 57 and its last row 20
    // + 17 - 1 = 36. Top and left edges are c1, right and bottom c3, the two corners where they
    // meet c2. A ring of c2 follows, then the c4 inside from (22, 22) to (55, 34).
    const Pixel field[] = {
        {20, 20, c1}, {57, 20, c2}, {20, 36, c2}, {57, 30, c3}, {30, 36, c3}, {20, 30, c1},
        {21, 21, c2}, {21, 30, c2}, {56, 30, c2}, {30, 35, c2}, {22, 22, c4}, {55, 34, c4},
    };
    for (const Pixel &p : field)
        EXPECT_EQ(content(p.x, p.y), p.value) << "field " << p.x << "," << p.y;

    // Units (40, 20) become pixel (80, 40) and 10 units become 24 pixels, so the frame ends at
    // column and row 103 and 63. Its edge is two pixels thick, with c1 and c3 swapping places
    // between the top left and the bottom right sides.
    zo_winbox_windowcreategroupboxressource(m_window, "group", "", 40, 20, 10, 10, 0);
    // etched frame at (80, 40), 24 x 24
    const Pixel group[] = {
        {85, 40, c1},  {85, 41, c3},  {85, 63, c3},  {85, 62, c1},  {80, 50, c1}, {81, 50, c3},
        {103, 50, c3}, {102, 50, c1}, {103, 40, c2}, {102, 41, c2}, {80, 63, c2}, {81, 62, c2},
    };
    for (const Pixel &p : group)
        EXPECT_EQ(content(p.x, p.y), p.value) << "group " << p.x << "," << p.y;

    zo_winbox_windowcreatesimplebuttonressource(m_window, "raised", "", 60, 20, 5, 5, 0);
    zo_winbox_windowcreatelineressource(m_window, "line", "", 60, 40, 10, 0);
    zo_winbox_windowcreateblackboxressource(m_window, "black", "", 80, 40, 5, 5, 0);
    // The raised button covers (120, 40) to (133, 53) with the field's edge colours reversed: c3
    // at the top and left, c1 at the bottom and right. The line starts at row 80 and is 4 high,
    // with its two colours in the middle rows 81 and 82.
    const Pixel others[] = {
        {125, 40, c3}, {125, 53, c1}, {120, 45, c3}, {133, 45, c1},
        {133, 40, c2}, {125, 81, c1}, {125, 82, c3}, // the etched line
        {165, 85, c0}, {162, 82, c0},                // black box interior
    };
    for (const Pixel &p : others)
        EXPECT_EQ(content(p.x, p.y), p.value) << "other " << p.x << "," << p.y;

    // the label lies right of the field: some pixel there is no longer the background
    const std::vector<int32_t> row = contentPixels();
    int32_t labelpixels = 0;
    // "Label" is 5 * 8 = 40 pixels wide and 12 high, which gives the scanned area. It starts just
    // past the field's last column 57 and ends at row 34, above the group frame at row 40, so c4
    // found here can only come from the label.
    for (int32_t y = 23; y < 23 + 12; y++)
        for (int32_t x = 59; x < 59 + 40; x++)
            labelpixels += row[y * m_window->sizex + x] == c4;
    EXPECT_GT(labelpixels, 0);
}

// The two names differ only in case, and their texts and positions differ, so each answer shows
// which resource was found.
TEST_F(ResCreateTest, QueriesFindTheFirstResourceOfAName)
{
    zo_winbox_windowcreatetextressource(m_window, "Name", "first", 10, 3, 0);
    zo_winbox_windowcreatetextressource(m_window, "name", "second", 20, 5, 0);
    EXPECT_EQ(zo_winbox_windowgetposxressource(m_window, "NAME"), 20);
    // "first" is 5 * 8 = 40 wide; the second resource would answer 48.
    EXPECT_EQ(zo_winbox_windowgetsizexressource(m_window, "name"), 40);
    // An unknown name answers 0, which a caller cannot tell from a resource placed at 0.
    EXPECT_EQ(zo_winbox_windowgetposxressource(m_window, "other"), 0);
    // screen position: window x + left border + posx (the built-in border is 4 wide)
    ASSERT_EQ(m_window->headsizex, 4);
    // 100 for the window, 4 for the border and 2 * 10 for the resource.
    EXPECT_EQ(zo_winbox_windowgetrealposxressource(m_window, "name"), 124);
    EXPECT_EQ(zo_winbox_windowgetrealposyressource(m_window, "name"),
              kWindowY + m_window->headsizey + 6);

    // the activation flag is answered once, then cleared
    m_window->ressource[0].activate = 1;
    m_window->ressource[1].activate = 1;
    EXPECT_EQ(zo_winbox_windowtestressource(m_window, "NAME"), 1);
    EXPECT_EQ(zo_winbox_windowtestressource(m_window, "NAME"), 0);
    EXPECT_EQ(m_window->ressource[1].activate, 1) << "only the first so named";
    EXPECT_EQ(zo_winbox_windowtestressource(m_window, "missing"), 0);
}

// Calls the same functions by name through the script layer, and checks that arguments and results
// pass through unchanged.
TEST_F(ResCreateTest, ScriptFunctions)
{
    zo_winbox_ginstall(nullptr);
    int32_t value = 3;
    zotest::callInt("zo_winbox_windowcreatecheckboxressource",
                    {m_window, "box", "Label", 4, 5, 0, 3, &value, 0});
    ASSERT_EQ(m_window->nbressource, 1);
    // The resource must hold the address that was passed, as a copied value would cut the checkbox
    // off from the variable it switches.
    EXPECT_EQ(m_window->ressource[0].ptrlong, &value) << "points to the script's variable";
    EXPECT_EQ(zotest::callInt("zo_winbox_windowgetposyressource", {m_window, "BOX"}), 10);
    // 100 + 4 + 2 * 4 = 112.
    EXPECT_EQ(zotest::callInt("zo_winbox_windowgetrealposxressource", {m_window, "box"}), 112);
    m_window->ressource[0].activate = 1;
    EXPECT_EQ(zotest::callInt("zo_winbox_windowtestressource", {m_window, "box"}), 1);

    const char *const names[] = {
        "zo_winbox_windowcreatetextressource", "zo_winbox_windowcreatehscrollerressource",
        "zo_winbox_windowgetsizexressource", "zo_winbox_windowtestressource"};
    for (const char *name : names) {
        // Read again for each name, so that the check below asks for exactly one new error per
        // call.
        int32_t before = zotest::errorCount();
        // The same short argument list serves functions with different parameters, since the null
        // window alone must make each of them report an error and answer 0.
        EXPECT_EQ(zotest::callInt(name, {nullptr, "x", "y", 1, 1}), 0) << name;
        EXPECT_EQ(zotest::errorCount(), before + 1) << name << " reports the null window";
    }
}

} // namespace
