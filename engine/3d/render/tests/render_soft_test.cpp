// The software back end on a headless 640 x 528 screen: triangles and quads through the
// edge table, the fillers' dither, blends and texels, the z-buffer runs, wire lines,
// clearing, material loading, screen capture and a screen reallocated under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/3d/render/tests/render_fixture.h"
#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/kernel/zo_mem.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"
#include "engine/picture/zo_screen.h"
#include "platform/sdk/sdk.h"
#include "tests/support/zo_testscreen.h"
#include "tests/support/zo_testsupport.h"
#include "tests/support/zo_testwinbox.h"

namespace
{

using Pixels = std::set<std::pair<int32_t, int32_t>>;

// Each test starts on a screen filled with 0x1234, so a pixel with another value was written by
// the code under test. Depths are stored as 512 / w: w = 1 gives 512 and w = 0.5 gives 1024, so a
// larger number is farther away, and 0xFFFFFFFF marks a pixel nothing has covered.
class RenderSoftTest : public SoftRenderTest
{
protected:
    void SetUp() override
    {
        // The fill comes after the base set-up so that it is the last write to the screen before
        // the test body runs.
        SoftRenderTest::SetUp();
        zotest::fillScreen(0x1234);
    }

    // Reads the live screen buffer row by row with the screen width as stride. There is no range
    // check, so x and y must lie inside the screen.
    static uint16_t pixel(int32_t x, int32_t y)
    {
        return zo_screen_getbuffer()[y * zo_screen_getsizex() + x];
    }

    // Uses the back end's own width as stride, not the screen's. It needs an allocated z-buffer,
    // so it can't be used once zo_render_install has set the pointer to null.
    static uint32_t depth(int32_t x, int32_t y)
    {
        return ptr_trendersoft->zbuffer[y * ptr_trendersoft->sizex + x];
    }

    // Positions whose pixel differs from the value every pixel was filled with.
    static Pixels changed(uint16_t background = 0x1234)
    {
        // An index splits into column i % w and row i / w: at width 640, index 1283 is (3, 2).
        // Anything drawn in exactly the background value goes unseen, so tests draw in other
        // colours or pass another background.
        Pixels out;
        const std::vector<uint16_t> p = zotest::screenPixels();
        const int32_t w = zo_screen_getsizex();
        for (size_t i = 0; i < p.size(); i++)
            if (p[i] != background)
                out.insert({(int32_t)(i % w), (int32_t)(i / w)});
        return out;
    }

    // x1 and y1 are excluded, while the engine's clip window includes its last column and row:
    // clipping 5..14 by 3..7 matches rect(5, 3, 15, 8).
    static Pixels rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        Pixels out;
        for (int32_t y = y0; y < y1; y++)
            for (int32_t x = x0; x < x1; x++)
                out.insert({x, y});
        return out;
    }

    struct P {
        float x, y;
    };

    // One polygon at depth 1 / w, every vertex of colour (r, g, b) and map (u, v) times
    // 65536 x w as the 3D core sends them.
    static void polygon(int32_t mode, std::initializer_list<P> points, float r = 255.0f,
                        float g = 255.0f, float b = 255.0f, zo_tmaterial3d *material = nullptr,
                        int32_t alpha = 255, float w = 1.0f,
                        std::vector<std::pair<float, float>> uv = {})
    {
        // The shader comes first, then the vertex count, then the vertices. Only u and v are
        // scaled here; r, g and b are passed on as given, so a test of a mode with colour per
        // vertex multiplies them by 65536 x w itself.
        zo_render_polygonshader(material, alpha, mode, 1);
        zo_render_polygonbegin((int32_t)points.size());
        size_t i = 0;
        for (const P &p : points) {
            // Vertices without a map pair get (0, 0), so untextured calls can leave uv empty.
            const float u = i < uv.size() ? uv[i].first : 0.0f;
            const float v = i < uv.size() ? uv[i].second : 0.0f;
            zo_render_polygonvertex(p.x, p.y, w, r, g, b, u * 65536.0f * w, v * 65536.0f * w);
            i++;
        }
        zo_render_polygonend();
    }
};

// Right and bottom edges are left out. The triangle (10,10), (20,10), (10,20) covers x 10..19 on
// row 10 and one pixel less on each row below, down to the single pixel (10,19): 55 pixels in all.
TEST_F(RenderSoftTest, TrianglesFillTheRowsAndColumnsOfTheEdgeTable)
{
    struct Case {
        const char *what;
        std::vector<P> points;
        Pixels expect;
    };
    Pixels triangle;
    for (int32_t y = 10; y < 20; y++)
        for (int32_t x = 10; x < 20 - (y - 10); x++)
            triangle.insert({x, y});
    // Both windings must give the same pixels, so nothing is culled by direction. In the third
    // case the y values 10.2, 10.9 and 10.5 all truncate to row 10, so top and bottom row coincide
    // and no row is filled.
    const Case cases[] = {
        {"triangle", {{10, 10}, {20, 10}, {10, 20}}, triangle},
        {"other winding", {{10, 20}, {20, 10}, {10, 10}}, triangle},
        {"same truncated rows", {{10, 10.2f}, {30, 10.9f}, {20, 10.5f}}, {}},
        {"quad as two triangles", {{30, 30}, {40, 30}, {40, 40}, {30, 40}}, rect(30, 30, 40, 40)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Without a fresh fill the pixels of the previous case would count as changed in this one.
        zotest::fillScreen(0x1234);
        zo_render_zbufferreset();
        zo_render_polygonshader(nullptr, 255, ZO_RENDER_FLAT, 1);
        zo_render_polygonbegin((int32_t)c.points.size());
        // The vertices are sent by hand because polygon() takes an initializer list and the cases
        // hold vectors.
        for (const P &p : c.points)
            zo_render_polygonvertex(p.x, p.y, 1.0f, 255, 255, 255, 0, 0);
        EXPECT_EQ(changed(), c.expect);
    }
}

// Filling happens while vertices arrive, not in zo_render_polygonend, which this test never calls.
// The third vertex draws the half above the diagonal from (30,30) to (40,40), and the fourth adds
// the half below it.
TEST_F(RenderSoftTest, QuadFillsItsSecondTriangleOnItsFourthVertex)
{
    zo_render_polygonshader(nullptr, 255, ZO_RENDER_FLAT, 1);
    zo_render_polygonbegin(4);
    zo_render_polygonvertex(30, 30, 1, 255, 255, 255, 0, 0);
    zo_render_polygonvertex(40, 30, 1, 255, 255, 255, 0, 0);
    zo_render_polygonvertex(40, 40, 1, 255, 255, 255, 0, 0);
    const Pixels first = changed();
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first.count({31, 38}), 0u); // below the diagonal: the second triangle
    zo_render_polygonvertex(30, 40, 1, 255, 255, 255, 0, 0);
    EXPECT_EQ(changed().count({31, 38}), 1u);
}

// The dither may only move values that fall between two 5-6-5 levels: full white stays 0xFFFF and
// black stays 0 at every position of the pattern.
TEST_F(RenderSoftTest, FlatColoursGoThroughTheDither)
{
    polygon(ZO_RENDER_FLAT, {{0, 0}, {8, 0}, {8, 8}, {0, 8}});
    for (const auto &p : rect(0, 0, 8, 8))
        EXPECT_EQ(pixel(p.first, p.second), 0xFFFF);
    zo_render_zbufferreset();
    polygon(ZO_RENDER_FLAT, {{0, 0}, {8, 0}, {8, 8}, {0, 8}}, 0, 0, 0);
    for (const auto &p : rect(0, 0, 8, 8))
        EXPECT_EQ(pixel(p.first, p.second), 0);
    // red 4: R5 = 1 where the table-0 entry at (y mod 4, (x + s) mod 4) is 4 or more;
    // every run of the triangle starts at s = 1, so the column is (x + 1) mod 4
    zo_render_zbufferreset();
    // The left edge is vertical at x = 1, so the tested rows all start in the same column, and x
    // up to 19 stays well inside the triangle on rows 0 to 3.
    polygon(ZO_RENDER_FLAT, {{1, 0}, {41, 0}, {1, 40}}, 4, 0, 0);
    for (int32_t y = 0; y < 4; y++)
        for (int32_t x = 1; x < 20; x++) {
            // Red 4 plus an entry of 4 makes 8, and 8 >> 3 = 1, which is 0x0800 in the red bits.
            // With an entry of 3 the sum is 7 and red stays 0.
            const int32_t d = zo_render_ditheringmatrix[0][y][(x + 1) & 3];
            EXPECT_EQ(pixel(x, y), d >= 4 ? 0x0800 : 0) << x << "," << y;
        }
}

TEST_F(RenderSoftTest, BlendsReadTheScreen)
{
    // flatmul 128 keeps every pixel; 0 blackens; trans 0 keeps, add 255 whitens
    struct Case {
        int32_t mode;
        float colour;
        int32_t alpha;
        // The value 1 is a marker too and stands for black, because 0 is taken by "as it was". A
        // real result of 0x0001 can't be expressed in this table.
        uint16_t expect; // 0 for "as it was"
    };
    const Case cases[] = {{ZO_RENDER_FLATMUL, 128, 255, 0},
                          {ZO_RENDER_FLATMUL, 0, 255, 0x0001},
                          {ZO_RENDER_FLATTRANS, 200, 0, 0},
                          {ZO_RENDER_FLATADD, 255, 255, 0xFFFF},
                          {ZO_RENDER_FLATSUB, 255, 255, 0x0001}};
    // Red 20, green 40 and blue 12 pack to 0xA50C. The three channels differ, so a blend that
    // mixes them up would not give the background back.
    const uint16_t background = (uint16_t)((20 << 11) | (40 << 5) | 12);
    // The screen is filled again for every case because each result depends on the pixels below
    // it. Add and subtract at 255 also show that channels stop at full and at 0 instead of
    // wrapping around.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        zotest::fillScreen(background);
        zo_render_zbufferreset();
        polygon(c.mode, {{0, 0}, {8, 0}, {8, 8}, {0, 8}}, c.colour, c.colour, c.colour, nullptr,
                c.alpha);
        const uint16_t want = c.expect == 0 ? background : c.expect == 1 ? 0 : c.expect;
        for (const auto &p : rect(0, 0, 8, 8))
            ASSERT_EQ(pixel(p.first, p.second), want) << p.first << "," << p.second;
        // x = 8 is the first column past the right edge and must keep the background.
        EXPECT_EQ(pixel(8, 0), background);
    }
}

TEST_F(RenderSoftTest, ZBufferAnswersTheRunsThatPass)
{
    // row 3 holds depth 512 at x 2..3, nothing elsewhere
    uint32_t *row = ptr_trendersoft->zbuffer + 3 * ptr_trendersoft->sizex;
    // The two nearer depths sit in the middle of the row, so a farther span across them has to
    // split into two runs.
    row[2] = row[3] = 512;
    // At w = 0.5 the span has depth 1024, behind the 512 stored at both columns, so no run is
    // left.
    EXPECT_EQ(zo_render_zbufferspanreadonly(2, 3, 3, 0.5f, 0.5f), 0); // 1024 behind
    // At w = 1 the span ties with columns 2 and 3 and beats the unset ones, so it stays one run.
    // zbufscan holds a first and last column for each run, both inclusive.
    EXPECT_EQ(zo_render_zbufferspanreadonly(0, 9, 3, 1.0f, 1.0f), 1); // equal passes
    EXPECT_EQ(ptr_trendersoft->zbufscan[0], 0);
    EXPECT_EQ(ptr_trendersoft->zbufscan[1], 9);
    EXPECT_EQ(row[0], 0xFFFFFFFFu); // read-only wrote nothing
    // Depth 1024 passes at 0..1, fails against 512 at 2..3 and passes again at 4..5, which gives
    // the pairs (0,1) and (4,5). This call also writes the depth where it passes, so it has to
    // follow the read-only checks, which expect the row still unset.
    EXPECT_EQ(zo_render_zbufferspan(0, 5, 3, 0.5f, 0.5f), 2);
    EXPECT_EQ(ptr_trendersoft->zbufscan[0], 0);
    EXPECT_EQ(ptr_trendersoft->zbufscan[1], 1);
    EXPECT_EQ(ptr_trendersoft->zbufscan[2], 4);
    EXPECT_EQ(ptr_trendersoft->zbufscan[3], 5);
    EXPECT_EQ(row[0], 1024u);
    EXPECT_EQ(row[2], 512u); // the hidden values stay
    EXPECT_EQ(row[5], 1024u);
    // The span's last column, 5, was written, and the column after it was not.
    EXPECT_EQ(row[6], 0xFFFFFFFFu);
}

// The test is "nearer or equal", so a second pass over the same surface at the same depth still
// draws. The rejected white quad leaves both the colour and the stored 512 alone.
TEST_F(RenderSoftTest, NearerPolygonHidesAndEqualDepthRedraws)
{
    polygon(ZO_RENDER_FLAT, {{0, 0}, {8, 0}, {8, 8}, {0, 8}}, 0, 0, 0, nullptr, 255, 1.0f);
    polygon(ZO_RENDER_FLAT, {{0, 0}, {8, 0}, {8, 8}, {0, 8}}, 255, 255, 255, nullptr, 255, 0.5f);
    EXPECT_EQ(pixel(3, 3), 0); // farther: hidden
    polygon(ZO_RENDER_FLAT, {{0, 0}, {8, 0}, {8, 8}, {0, 8}}, 255, 255, 255, nullptr, 255, 1.0f);
    EXPECT_EQ(pixel(3, 3), 0xFFFF); // equal: redrawn
    EXPECT_EQ(depth(3, 3), 512u);
}

TEST_F(RenderSoftTest, WireLineStopsOneStepShort)
{
    // Colour comes first, then x, y and w of both ends. From (0,0) to (4,2) takes four steps with
    // y rising by one half: 0, 0.5, 1, 1.5 truncate to rows 0, 0, 1, 1, and the end point (4,2) is
    // not drawn.
    zo_render_wire16(255, 255, 255, 0, 0, 1, 4, 2, 1);
    EXPECT_EQ(changed(), (Pixels{{0, 0}, {1, 0}, {2, 1}, {3, 1}}));
    zotest::fillScreen(0x1234);
    // A line of zero length still draws its one pixel. Red 0x1ff keeps 0xff, which becomes 0xF800.
    zo_render_wire16(0x1ff, 0, 0, 10, 10, 1, 10, 10, 1); // low 8 bits of each component
    EXPECT_EQ(changed(), (Pixels{{10, 10}}));
    EXPECT_EQ(pixel(10, 10), 0xF800);
    // coordinates past the clip window land on its last column and row
    zotest::fillScreen(0x1234);
    // The limits are first and last column, then first and last row, inclusive. Both ends at
    // (500,300) are therefore pulled to (99,49) rather than dropped.
    zo_eng3d_setclipping(0, 99, 0, 49, 32767);
    zo_render_wire16(255, 255, 255, 500, 300, 1, 500, 300, 1);
    EXPECT_EQ(changed(), (Pixels{{99, 49}}));
}

TEST_F(RenderSoftTest, WireModeDrawsEdgesInTheReceivedVertexColour)
{
    polygon(ZO_RENDER_WIRE, {{0, 0}, {4, 0}, {4, 4}}, 255, 0, 0);
    const Pixels p = changed();
    EXPECT_TRUE(p.count({2, 0}));                    // first edge
    // Either column is accepted, so the test does not fix how the vertical edge at x = 4 is
    // rounded.
    EXPECT_TRUE(p.count({4, 2}) || p.count({3, 2})); // second edge
    // The edge from the last vertex back to the first lies on the diagonal. Without it the outline
    // would stay open.
    EXPECT_TRUE(p.count({2, 2}));                    // closing edge
    EXPECT_EQ(pixel(2, 0), 0xF800);
}

TEST_F(RenderSoftTest, ClearFillsTheClipWindowWithTheBackground)
{
    // The window covers 10 columns and 5 rows. Pixels around it must survive the clear.
    zo_eng3d_setclipping(5, 14, 3, 7, 32767);
    zo_eng3d_setbackgroundcolor(255, 0, 0);
    zo_eng3d_clearscreen();
    EXPECT_EQ(changed(), rect(5, 3, 15, 8));
    const uint8_t *bytes = (const uint8_t *)zo_screen_getbuffer();
    // Byte offset (3 x 640 + 5) x 2 = 3850 is the window's first pixel. Pure red is 0xF800 with
    // the low byte first in memory, hence 0x00 and then 0xF8.
    const int32_t at = (3 * zo_screen_getsizex() + 5) * 2;
    EXPECT_EQ(bytes[at], 0x00);
    EXPECT_EQ(bytes[at + 1], 0xF8);
    for (int32_t white = 0; white < 2; white++) {
        zotest::fillScreen(0x1234);
        zo_eng3d_setbackgroundcolor(255 * white, 255 * white, 255 * white);
        zo_eng3d_clearscreen();
        EXPECT_EQ(changed(), rect(5, 3, 15, 8));
        // (14,7) is the last pixel of the window, so a fill that ends early would show here.
        EXPECT_EQ(pixel(14, 7), white ? 0xFFFF : 0);
    }
}

TEST_F(RenderSoftTest, CaptureTakesEveryOtherPixelBottomUp)
{
    uint16_t *screen = zo_screen_getbuffer();
    const int32_t w = zo_screen_getsizex(), h = zo_screen_getsizey();
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 528);
    // A step of 7 makes neighbouring pixels differ, so a read from the wrong column or row shows
    // up. The cast lets the values wrap at 16 bits.
    for (int32_t i = 0; i < w * h; i++)
        screen[i] = (uint16_t)(i * 7);
    // The target is half the screen in both directions. Output row j comes from screen row 527 -
    // 2j and column i from 2i, so row 0 is the bottom of the screen and row 263 is screen row 1.
    std::vector<uint16_t> out(320 * 264, 0xBEEF);
    zo_eng3d_screencapture(out.data(), 320, 264);
    // Steps of 37 and 13 spread the samples over the picture without comparing all 84480 pixels.
    for (int32_t j = 0; j < 264; j += 37)
        for (int32_t i = 0; i < 320; i += 13)
            ASSERT_EQ(out[j * 320 + i], screen[(527 - 2 * j) * w + 2 * i]) << i << "," << j;
    EXPECT_EQ(out[0], screen[527 * w]);
    // into itself at full size, and sizes of 0 or below: nothing
    const std::vector<uint16_t> before = zotest::screenPixels();
    zo_render_screencapture(screen, w, h);
    EXPECT_EQ(zotest::screenPixels(), before);
    std::vector<uint16_t> untouched(4, 0xBEEF);
    zo_render_screencapture(untouched.data(), 0, 4);
    zo_render_screencapture(untouched.data(), 4, -1);
    EXPECT_EQ(untouched, std::vector<uint16_t>(4, 0xBEEF));
}

TEST_F(RenderSoftTest, ScreenReallocatedDrawsNothingUntilTheReinstall)
{
    // a mode change frees the screen and takes a new one; here the new one is a block of
    // the test's own, so the old address stays readable
    uint16_t *old = zo_screen_getbuffer();
    const int32_t n = zo_screen_getsizex() * zo_screen_getsizey();
    std::vector<uint16_t> moved(n, 0x1234);
    // Only the screen's pointer changes; the back end is not told. Drawing must notice the
    // difference and stop, leaving both the new block and the old one as they were.
    zo_screen_setbuffer(moved.data());
    polygon(ZO_RENDER_FLAT, {{0, 0}, {8, 0}, {8, 8}, {0, 8}});
    zo_render_wire16(255, 255, 255, 0, 0, 1, 5, 5, 1);
    zo_eng3d_clearscreen();
    EXPECT_TRUE(changed().empty());
    // The old block is compared as well, since a back end still holding its former address would
    // draw there without changed() noticing.
    EXPECT_EQ(std::vector<uint16_t>(old, old + n), std::vector<uint16_t>(n, 0x1234));
    // Uninstall and install make the back end take up the current screen, after which the same
    // quad draws as usual.
    zo_eng3d_uninstall();
    zo_eng3d_install(0, 90);
    polygon(ZO_RENDER_FLAT, {{0, 0}, {8, 0}, {8, 8}, {0, 8}});
    EXPECT_EQ(changed(), rect(0, 0, 8, 8));
    // The fixture's buffer goes back before moved is destroyed at the end of the test, or the
    // screen would be left pointing at freed memory.
    zo_screen_setbuffer(old);
}

TEST_F(RenderSoftTest, ScreenModeChangeKeepsTheBackEndWithinTheNewScreen)
{
    zo_screen_setmode(640, 528, 16, -1, "");
    zotest::fillScreen(0x1234);
    // No expectation follows this draw. It has to return with the back end not yet reinstalled,
    // and the screen is refilled before the draw that is checked.
    polygon(ZO_RENDER_FLAT, {{0, 0}, {8, 0}, {8, 8}, {0, 8}});
    zo_eng3d_uninstall();
    zo_eng3d_install(0, 90);
    zotest::fillScreen(0x1234);
    polygon(ZO_RENDER_FLAT, {{0, 0}, {8, 0}, {8, 8}, {0, 8}});
    EXPECT_EQ(changed(), rect(0, 0, 8, 8));
}

// zo_render_install leaves both depth pointers null. The reset has to accept that, and the span
// test answers 0 runs, so polygons, wire lines and callers of the span test must cope with a back
// end that has no z-buffer.
TEST_F(RenderSoftTest, RenderInstallReleasesTheZBufferAndDrawingStops)
{
    zo_render_install();
    EXPECT_EQ(ptr_trendersoft->zbuffer, nullptr);
    EXPECT_EQ(ptr_trendersoft->zbufscan, nullptr);
    zo_render_zbufferreset();
    EXPECT_EQ(zo_render_zbufferspan(0, 5, 0, 1, 1), 0);
    polygon(ZO_RENDER_FLAT, {{0, 0}, {8, 0}, {8, 8}, {0, 8}});
    zo_render_wire16(255, 255, 255, 0, 0, 1, 5, 5, 1);
    EXPECT_TRUE(changed().empty());
}

// The threshold is the top bit of the alpha: 128 of 255 in a palette, 8 of 15 in a 4-4-4-4 texel.
// One step below it the texel is skipped.
TEST_F(RenderSoftTest, TexelAlphaDecidesTheBinaryPixels)
{
    struct Case {
        int32_t kind;
        int32_t alpha; // palette alpha byte or nibble
        bool drawn;
    };
    const Case cases[] = {{ZO_RENDER_KIND8, 127, false},
                          {ZO_RENDER_KIND8, 128, true},
                          {ZO_RENDER_KIND12, 7, false},
                          {ZO_RENDER_KIND12, 8, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind * 1000 + c.alpha);
        HandTexture t(c.kind);
        if (c.kind == ZO_RENDER_KIND8) {
            // Alpha is the first byte of a palette entry and the colour follows. Entry 0 is the
            // one set because the texels are left as HandTexture makes them.
            t.palette[0] = (uint8_t)c.alpha;
            t.palette[1] = t.palette[2] = t.palette[3] = 255;
        } else {
            // Alpha sits in the top four bits over full colour: 8 gives 0x8FFF and 7 gives 0x7FFF.
            for (int32_t y = 0; y < 512; y++)
                for (int32_t x = 0; x < 512; x++)
                    t.set16(x, y, (uint16_t)((c.alpha << 12) | 0x0FFF));
        }
        zotest::fillScreen(0x1234);
        zo_render_zbufferreset();
        polygon(ZO_RENDER_MAPBINARY, {{0, 0}, {8, 0}, {8, 8}, {0, 8}}, 255, 255, 255, &t.material,
                255, 1.0f);
        EXPECT_EQ(changed().size(), c.drawn ? 64u : 0u);
        // A skipped texel must not write depth either, or an invisible pixel would hide what is
        // drawn behind it later.
        EXPECT_EQ(depth(3, 3), c.drawn ? 512u : 0xFFFFFFFFu);
    }
}

// Plain GOURMAP uses the vertex red as the tint for all three channels in the 16-bit kinds, so a
// green vertex, with red 0, gives black. The palette kind and the TRANS mode tint each channel by
// its own component.
TEST_F(RenderSoftTest, GourmapTintsByRedInTheSixteenBitKinds)
{
    // a white texture, vertex colours pure green (x 65536 x w)
    struct Case {
        int32_t kind;
        int32_t mode;
        bool green;
    };
    const Case cases[] = {
        {ZO_RENDER_KIND8, ZO_RENDER_GOURMAP, true},
        {ZO_RENDER_KIND12, ZO_RENDER_GOURMAP, false},
        {ZO_RENDER_KIND16, ZO_RENDER_GOURMAP, false},
        {ZO_RENDER_KIND8, ZO_RENDER_GOURMAPTRANS, true},
        {ZO_RENDER_KIND12, ZO_RENDER_GOURMAPTRANS, true},
        {ZO_RENDER_KIND16, ZO_RENDER_GOURMAPTRANS, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind * 100 + c.mode);
        HandTexture t(c.kind);
        if (c.kind == ZO_RENDER_KIND8)
            std::memset(t.palette.data(), 255, 4);
        else
            std::memset(t.pixels.data(), 255, t.pixels.size());
        // On black the blended modes add nothing from the screen, so the pixel shows the tinted
        // texel alone.
        zotest::fillScreen(0);
        zo_render_zbufferreset();
        polygon(c.mode, {{0, 0}, {8, 0}, {8, 8}, {0, 8}}, 0, 255.0f * 65536.0f, 0, &t.material, 255,
                1.0f);
        const uint16_t v = pixel(3, 3);
        EXPECT_EQ(v >> 11, 0);
        EXPECT_EQ(v & 31, 0);
        // The limit is 56 rather than 63 to leave room for what the multiplications and the dither
        // take off full green.
        if (c.green)
            EXPECT_GE((v >> 5) & 63, 56);
        else
            EXPECT_EQ(v, 0);
    }
}

TEST_F(RenderSoftTest, TexturedSpanSamplesBlocksAndTail)
{
    // kind 3 texture whose texel (x, y) holds x in its blue and red bits; a 20-pixel span
    // at constant depth mapping u 0..40 (two texels per pixel of a 512-texel row, since
    // 256 map units span the texture)
    HandTexture t(ZO_RENDER_KIND16);
    // The low five bits of x go to red and the next bits to blue: column 37 is stored as red 5,
    // blue 1. Red therefore tells columns apart within a group of 32.
    for (int32_t y = 0; y < 512; y++)
        for (int32_t x = 0; x < 512; x++)
            t.set16(x, y, (uint16_t)(((x & 31) << 11) | (x >> 5 & 31)));
    polygon(ZO_RENDER_MAP, {{0, 0}, {20, 0}, {20, 4}, {0, 4}}, 255, 255, 255, &t.material, 255,
            1.0f, {{0, 0}, {21, 0}, {21, 0}, {0, 0}});
    // u across the row: left 0, right 21 over count 21, so 65536 per pixel. Pixels 0..15
    // are one block (exact steps of 65536); the tail of 4 steps by (U at pixel 19 - U at
    // pixel 16) / 4 = 49152. Texel column ((Ui + o) >> 15) & 511, o from the Bayer table
    // at dither column x mod 4 (the run starts at 0).
    for (int32_t x = 0; x < 20; x++) {
        // The tail starts at the exact value and then falls behind: at x = 18 it is 1048576 +
        // 98304 = 1146880, and >> 15 gives column 35 where an exact step would give 36.
        const int32_t ui = x < 16 ? x * 65536 : 16 * 65536 + (x - 16) * 49152;
        const int32_t o = zo_render_bilinearmatrix32[0][x & 3];
        const int32_t column = ((ui + o) >> 15) & 511;
        // The five bits are widened to eight, multiplied by the white colour and dithered. Red 3
        // becomes 24, then 24 x 255 >> 8 = 23, so it shows as 2 with a dither entry of 0 and as 3
        // with an entry of 1.
        const int32_t red =
            (((column & 31) << 3) * 255 >> 8) + zo_render_ditheringmatrix[0][0][x & 3];
        EXPECT_EQ(pixel(x, 0) >> 11, red >> 3) << "pixel " << x << " column " << column;
    }
}

TEST_F(RenderSoftTest, LoadInWireframeKeepsHandlesNullAndPolygonsWire)
{
    zo_tmaterial3d m[2]{};
    // Both handles start as a non-null address, so the nulls checked below must have been written
    // by the load.
    m[0].handle3d = m[1].handle3d = (void *)&m[1];
    ptr_teng3d->flags |= ZO_ENG3D_WIREFRAME;
    zo_render_loadmaterial(2, m);
    EXPECT_EQ(m[0].handle3d, nullptr);
    EXPECT_EQ(m[1].handle3d, nullptr);
    ptr_teng3d->flags &= ~ZO_ENG3D_WIREFRAME;
    // The flag is already cleared, yet the polygon is still wire: the shader follows the copy of
    // the flags taken at the last load, not the live ones.
    zo_render_polygonshader(&m[0], 255, ZO_RENDER_MAP, 1);
    EXPECT_EQ(ptr_trenderpolygon->rendermode, ZO_RENDER_WIRE);
    zo_render_unloadmaterial(2, m); // copied flag has wireframe: nothing to free
    // A load of 0 materials touches no material but renews the copied flags, so the next shader
    // call keeps the mode it is given.
    zo_render_loadmaterial(0, m);
    zo_render_polygonshader(&m[0], 255, ZO_RENDER_MAP, 1);
    EXPECT_EQ(ptr_trenderpolygon->rendermode, ZO_RENDER_MAP);
}

TEST_F(RenderSoftTest, DynamicFirstMaterialMakesEverySixteenBit)
{
    zo_tmaterial3d *m = nullptr;
    int32_t count = 0;
    for (int32_t i = 0; i < 2; i++) {
        zo_tbitmap *p = zo_bitmap_create("soft", 32, 32, 16);
        zo_material3d_arrayinsert(&count, &m, p);
    }
    ASSERT_EQ(count, 2);
    // Only the first material is dynamic while both ask for compression. The first one decides for
    // the whole array, so the second must come out as a 16-bit kind too.
    zo_material3d_setdynamic(&m[0], 1);
    zo_material3d_setcompression(&m[0], 1);
    zo_material3d_setcompression(&m[1], 1);
    zo_render_loadmaterial(count, m);
    for (int32_t i = 0; i < count; i++) {
        const zo_trendertexture *t = (const zo_trendertexture *)m[i].handle3d;
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->kind == ZO_RENDER_KIND16 || t->kind == ZO_RENDER_KIND12);
        ASSERT_NE(t->picture, nullptr);
        // The 32 x 32 source pictures are brought to the 512 x 512 that the span code samples.
        EXPECT_EQ(t->picture->sizex, 512);
        EXPECT_EQ(t->picture->sizey, 512);
        EXPECT_EQ(t->picture->bitpixel, 16);
    }
    // Textures are released while the array holding their handles still exists.
    zo_render_unloadmaterial(count, m);
    EXPECT_EQ(m[0].handle3d, nullptr);
    zo_material3d_arrayfree(&count, &m);
}

} // namespace

namespace
{

// Takes the folder of this source file from __FILE__ and appends data/ and the name, so the golden
// file is read from and written to the source tree. The path must use forward slashes.
std::string goldenpath(const char *name)
{
    std::string here = __FILE__;
    return here.substr(0, here.find_last_of('/')) + "/data/" + name;
}

// A paletted, a 4-4-4-4 and a 5-6-5 texture of diagonal stripes with varying alpha.
struct StripeTextures {
    HandTexture kind8{ZO_RENDER_KIND8}, kind12{ZO_RENDER_KIND12}, kind16{ZO_RENDER_KIND16};

    StripeTextures()
    {
        // Alpha equals the index, so every alpha level occurs. The other bytes wrap at 256: entry
        // 100 is 100, 155, 44, 188.
        for (int32_t i = 0; i < 256; i++) {
            kind8.palette[i * 4] = (uint8_t)i;
            kind8.palette[i * 4 + 1] = (uint8_t)(255 - i);
            kind8.palette[i * 4 + 2] = (uint8_t)(i * 3);
            kind8.palette[i * 4 + 3] = (uint8_t)(i * 7);
        }
        for (int32_t y = 0; y < 256; y++)
            for (int32_t x = 0; x < 256; x++)
                kind8.pixels[y * 256 + x] = (uint8_t)(x + y);
        // Shifts by 5 and 4 cut the 512 texels into exactly 16 and 32 levels, which fit their
        // fields. The diagonal terms run past their fields and repeat through the mask, so alpha
        // in the 4-4-4-4 texture steps every 16 texels along x + y.
        for (int32_t y = 0; y < 512; y++)
            for (int32_t x = 0; x < 512; x++) {
                kind12.set16(x, y,
                             (uint16_t)((((x + y) >> 4) & 15) << 12 | ((x >> 5) & 15) << 8 |
                                        ((y >> 5) & 15) << 4 | 8));
                kind16.set16(
                    x, y,
                    (uint16_t)(((x >> 4) & 31) << 11 | ((x + y) >> 3 & 63) << 5 | ((y >> 4) & 31)));
            }
    }
};

} // namespace

// Every mode and kind over a Gouraud gradient, a wire polygon in wireframe and a debug
// text, flushed and read back from the frame the platform shows. ZO_UPDATE_GOLDEN=1
// rewrites the golden file; a mismatch leaves the frame and a difference picture in the
// user folder.
TEST_F(RenderSoftTest, ComposedFrameMatchesGolden)
{
    // every way of computing rows draws the same frame over the same screen (the cells of
    // the last row reach below the clip window, which the clear leaves as it is)
    const std::vector<uint16_t> start(zo_screen_getbuffer(), zo_screen_getbuffer() + 640 * 528);
    for (const int32_t spanpath : spanpaths()) {
        SCOPED_TRACE(testing::Message() << "span path " << spanpath);
        // The call must answer the path that was asked for; otherwise the pass would compare some
        // other path under this name.
        ASSERT_EQ(zo_render_setspanpath(spanpath), spanpath);
        // Every pass begins from the same pixels, an empty z-buffer and no printed lines, so a
        // difference between passes can only come from how the rows are computed.
        std::copy(start.begin(), start.end(), zo_screen_getbuffer());
        zo_render_zbufferreset();
        ptr_teng3d->nbfastprintline = 0;
        StripeTextures tex;
        zo_eng3d_setclipping(0, 319, 0, 199, 32767);
        zo_eng3d_setbackgroundcolor(20, 30, 60);
        zo_eng3d_clearscreen();
        // The gradient lies at depth 512 / 0.02 = 25600. Its mode takes colour per vertex, so the
        // components are multiplied by k.
        const float w = 0.02f, k = 65536.0f * w;
        zo_render_polygonshader(nullptr, 255, ZO_RENDER_GOUR, 1);
        zo_render_polygonbegin(4);
        zo_render_polygonvertex(0, 0, w, 255 * k, 0, 0, 0, 0);
        zo_render_polygonvertex(320, 0, w, 0, 255 * k, 0, 0, 0);
        zo_render_polygonvertex(320, 170, w, 0, 0, 255 * k, 0, 0);
        zo_render_polygonvertex(0, 170, w, 255 * k, 255 * k, 255 * k, 0, 0);
        zo_render_polygonend();
        // one cell per mode and kind, 11 to a row
        HandTexture *kinds[3] = {&tex.kind8, &tex.kind12, &tex.kind16};
        int32_t cell = 0;
        // Modes from ZO_RENDER_MAP on are drawn once per texture kind and those below it once.
        // Cells are 29 pixels apart, so the eleventh ends at 2 + 290 + 27 = 319, the last column
        // of the clip window.
        for (int32_t mode = ZO_RENDER_FLAT; mode < ZO_RENDER_NBMODE; mode++)
            for (int32_t c = 0; c < (mode >= ZO_RENDER_MAP ? 3 : 1); c++, cell++) {
                const float x = 2.0f + 29.0f * (float)(cell % 11),
                            y = 2.0f + 42.0f * (float)(cell / 11);
                // Each mode gets its own depth. It stays nearer than the gradient's 0.02 as long
                // as mode + 1 is below 25.
                const float pw = 0.5f / (float)(mode + 1); // nearer than the gradient
                const bool point = zo_render_ispointcolor(mode);
                // Modes with colour per vertex get components times 65536 x pw, the others plain
                // 0..255 values. Map coordinates are scaled in both cases.
                const float r = point ? 200 * 65536 * pw : 200, g = point ? 90 * 65536 * pw : 90,
                            b = point ? 40 * 65536 * pw : 40, m = 65536.0f * pw;
                zo_render_polygonshader(&kinds[c]->material, 160, mode, 1);
                zo_render_polygonbegin(4);
                // The corners are uneven and the components change places between vertices, so
                // edges, colours and map coordinates all vary along a row. With 256 map units to a
                // texture, 300 and 500 also make the sampling wrap.
                zo_render_polygonvertex(x, y, pw, r, g, b, 0, 0);
                zo_render_polygonvertex(x + 27, y + 3, pw, g, r, b, 300 * m, 0);
                zo_render_polygonvertex(x + 24, y + 40, pw, b, g, r, 300 * m, 500 * m);
                zo_render_polygonvertex(x + 1, y + 36, pw, r, r, r, 0, 500 * m);
                zo_render_polygonend();
            }
        ptr_teng3d->flags |= ZO_ENG3D_WIREFRAME;
        polygon(ZO_RENDER_MAP, {{40, 172}, {200, 176}, {150, 198}}, 255, 255, 255, nullptr, 255,
                1.0f);
        ptr_teng3d->flags &= ~ZO_ENG3D_WIREFRAME;
        zo_render_fastprint("software frame", 0xFFE0);
        zo_eng3d_flush();

        zo_tbitmap *shown = zo_bitmap_create("shown", 640, 528, 24);
        for (int32_t y = 0; y < 528; y++)
            for (int32_t x = 0; x < 640; x++) {
                uint8_t rgb[3];
                ASSERT_EQ(sdk_readframepixel(x, y, rgb), 0);
                std::memcpy(shown->picture + (y * 640 + x) * 3, rgb, 3);
            }
        const std::string path = goldenpath("soft_golden.kvx");
        // Only the portable path may write the golden file, so the other paths are measured
        // against its result and can't replace it with their own.
        if (std::getenv("ZO_UPDATE_GOLDEN") && spanpath == ZO_RENDER_SPANPORTABLE) {
            // The crunch works on a copy because shown is still needed in its raw form for the
            // comparison below.
            zo_tbitmap *keep = zo_bitmap_copy(shown);
            ASSERT_EQ(zo_bitmap_crunch(keep, 5), 0);
            ASSERT_EQ(zo_bitmap_save(keep, "soft.kvx"), 0);
            zotest::writeFile(path, zotest::readFile(winbox.platform().userFile("soft.kvx")));
            zo_bitmap_free(keep);
        }
        winbox.platform().addDiscFile("softgolden.kvx", zotest::readFile(path));
        zo_tbitmap *expected = zo_bitmap_load("softgolden.kvx");
        ASSERT_NE(expected, nullptr) << path;
        ASSERT_EQ(zo_bitmap_crunch(expected, 0), 0);
        // Size and depth are checked first because the comparison reads 640 x 528 x 3 = 1013760
        // bytes from both pictures.
        ASSERT_EQ(expected->sizex, 640);
        ASSERT_EQ(expected->sizey, 528);
        ASSERT_EQ(expected->bitpixel, 24);
        const size_t bytes = 640 * 528 * 3;
        const bool same = std::memcmp(expected->picture, shown->picture, bytes) == 0;
        // This is an expectation, not an assertion, so a mismatch still goes on to save the
        // pictures and to try the remaining paths.
        EXPECT_TRUE(same) << "frame differs from " << path << "; see "
                          << winbox.platform().userFile("soft_frame.kvx") << " and soft_diff.kvx";
        if (!same) {
            // The copy only supplies a picture of the right size; each byte becomes 0 where the
            // frames agree and 255 where they differ, so the colour of a spot tells which channels
            // are off.
            zo_tbitmap *diff = zo_bitmap_copy(shown);
            for (size_t i = 0; i < bytes; i++)
                diff->picture[i] = expected->picture[i] == shown->picture[i] ? 0 : 255;
            zo_bitmap_save(shown, "soft_frame.kvx");
            zo_bitmap_save(diff, "soft_diff.kvx");
            zo_bitmap_free(diff);
        }
        zo_bitmap_free(expected);
        zo_bitmap_free(shown);
    }
}
