// Debug drawing into the 16-bit screen: pixels relative to a clip window that does not
// start at the screen's corner, lines, texts in the toolkit's font and their lines per
// frame; and the pick list of render names when no entry is chosen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "engine/3d/render/zo_render.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/picture/zo_screen.h"
#include "engine/script/zo_vubtools.h"
#include "tests/support/zo_testrender3d.h"
#include "tests/support/zo_testscreen.h"
#include "tests/support/zo_testscript.h"
#include "tests/support/zo_testwinbox.h"
#include "tools/editors/zo_baseed.h"

namespace
{

// Draws points, lines, spheres and texts straight into the 16-bit screen, through native calls and
// through script calls by name, and reads the buffer back. SetUp sets the clip window to these
// bounds; both ends are inclusive, so the window is 80 x 60 pixels and its last position is (79,
// 59). written() turns the nonzero pixels into window positions, which is why tests draw in
// nonzero colours and clear with fillScreen(0) between drawings they compare.
enum { XMIN = 10, XMAX = 89, YMIN = 5, YMAX = 64 };

class RenderFastTest : public ::testing::Test
{
protected:
    zotest::WinboxRun winbox;
    std::unique_ptr<zotest::Render3DRecorder> recorder;
    zo_teng3dmatrix identity{{1, 0, 0, 0, 1, 0, 0, 0, 1}};

    void SetUp() override
    {
        ASSERT_TRUE(winbox.installed());
        // The recorder exists before the core is installed, and TearDown goes the other way round,
        // so the core is never left installed over a destroyed recorder.
        recorder = std::make_unique<zotest::Render3DRecorder>();
        zo_eng3d_install(0x020, 90);
        zo_eng3d_setclipping(XMIN, XMAX, YMIN, YMAX, 32767);
        zotest::fillScreen(0);
    }

    void TearDown() override
    {
        zo_eng3d_uninstall();
        recorder.reset();
    }

    static uint16_t pixel(int32_t x, int32_t y)
    {
        // Takes screen coordinates, unlike written(), and checks no range: the caller must stay on
        // the screen.
        return zo_screen_getbuffer()[y * zo_screen_getsizex() + x];
    }

    // The written pixels, as positions in the clip window.
    static std::set<std::pair<int32_t, int32_t>> written()
    {
        // On a 640-wide screen, index 8977 is column 17 of row 14, which becomes (7, 9). A pixel
        // left of or above the window gets a negative position, so drawing outside the window
        // shows up too.
        std::set<std::pair<int32_t, int32_t>> out;
        const std::vector<uint16_t> p = zotest::screenPixels();
        const int32_t w = zo_screen_getsizex();
        for (size_t i = 0; i < p.size(); i++)
            if (p[i])
                out.insert({(int32_t)(i % w) - XMIN, (int32_t)(i / w) - YMIN});
        return out;
    }
};

TEST_F(RenderFastTest, PointsAreWrittenInTheScreensByteOrderOnlyInsideTheWindow)
{
    zo_render_fastpoint2d(0, 0, 0xF800);
    const uint8_t *bytes =
        (const uint8_t *)&zo_screen_getbuffer()[YMIN * zo_screen_getsizex() + XMIN];
    // The colour 0xF800 must lie in memory low byte first.
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0xF8);
    zotest::fillScreen(0);
    // Columns -1 and 80 are the nearest ones outside the window; rows -1 and 60 follow below.
    for (float x : {-1.0f, (float)(XMAX - XMIN + 1)})
        zo_render_fastpoint2d(x, 3, 0xFFFF);
    zo_render_fastpoint2d(3, -1, 0xFFFF);
    zo_render_fastpoint2d(3, (float)(YMAX - YMIN + 1), 0xFFFF);
    EXPECT_TRUE(written().empty());
    zo_render_fastpoint2d((float)(XMAX - XMIN), (float)(YMAX - YMIN), 0x1234);
    EXPECT_EQ(pixel(XMAX, YMAX), 0x1234);
}

TEST_F(RenderFastTest, LinesWriteTruncatedStepsAndStopShortOfTheirEnd)
{
    struct Case {
        float x1, y1, x2, y2;
        std::set<std::pair<int32_t, int32_t>> pixels;
    };
    std::set<std::pair<int32_t, int32_t>> row;
    // A line from 0 to 10 writes columns 0 to 9 and leaves out its end, yet a line of no length
    // still writes its one pixel.
    for (int32_t x = 0; x <= 9; x++)
        row.insert({x, 2});
    const Case cases[] = {
        {0, 2, 10, 2, row},
        {4, 4, 4, 4, {{4, 4}}},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
        zotest::fillScreen(0);
        zo_render_fastline2d(cases[i].x1, cases[i].y1, cases[i].x2, cases[i].y2, 0xFFFF);
        EXPECT_EQ(written(), cases[i].pixels) << i;
    }
    // cut at the window's left edge: the row starts at 0
    zotest::fillScreen(0);
    zo_render_fastline2d(-20, 2, 10, 2, 0xFFFF);
    const auto cut = written();
    // Pairs sort by x first, so the first element holds the leftmost column.
    EXPECT_EQ(cut.begin()->first, 0);
    EXPECT_EQ(cut.count({10, 2}), 0u);
    for (const auto &p : cut)
        EXPECT_EQ(p.second, 2);
    // wholly outside the window
    zotest::fillScreen(0);
    // The first line lies beyond the left and top edges, the second below row 59.
    zo_render_fastline2d(-30, -5, -10, -1, 0xFFFF);
    zo_render_fastline2d(0, 100, 50, 120, 0xFFFF);
    EXPECT_TRUE(written().empty());
}

TEST_F(RenderFastTest, AThreeDLineWithAnEndBehindTheCameraIsStillDrawn)
{
    zo_render_fastline3d(0, 0, 0, &identity, 0, 0, 10, 0, 0, -5, 0xFFFF);
    EXPECT_FALSE(written().empty());
    zotest::fillScreen(0);
    // Depth 0.5 lies in front of the camera but still counts as behind, for a line's end as for
    // the single point below; depth 10 is drawn.
    zo_render_fastline3d(0, 0, 0, &identity, 0, 0, 0.5f, 1, 0, -5, 0xFFFF);
    EXPECT_TRUE(written().empty()) << "both ends behind";
    zo_render_fastpoint3d(0, 0, 0, &identity, 0, 0, 0.5f, 0xFFFF);
    EXPECT_TRUE(written().empty());
    zo_render_fastpoint3d(0, 0, 0, &identity, 0, 0, 10, 0xFFFF);
    EXPECT_EQ(written().size(), 1u);
}

TEST_F(RenderFastTest, TextsPrintDotsForCodesOutsideTheFontAndStackTwelvePixelsApart)
{
    // Code 0xC8 has its top bit set and is negative where char is signed, while 0x01 lies below
    // the printable codes. Both must give exactly the pixels of a dot.
    zo_render_fastprint2d(40, 30, "\xC8", 0xFFFF);
    const auto high = written();
    zotest::fillScreen(0);
    zo_render_fastprint2d(40, 30, "\x01", 0xFFFF);
    const auto low = written();
    zotest::fillScreen(0);
    zo_render_fastprint2d(40, 30, ".", 0xFFFF);
    const auto dot = written();
    // Without this check, three empty drawings would compare equal and pass.
    EXPECT_FALSE(dot.empty());
    EXPECT_EQ(high, dot);
    EXPECT_EQ(low, dot);

    zotest::fillScreen(0);
    zo_render_fastprint("H", 0xFFFF);
    const auto first = written();
    ASSERT_FALSE(first.empty());
    zotest::fillScreen(0);
    // No flush came since the first print, so this text goes one line down, 12 rows lower. The
    // screen was cleared in between, so only the second H is compared.
    zo_render_fastprint("H", 0xFFFF);
    std::set<std::pair<int32_t, int32_t>> shifted;
    for (const auto &p : first)
        shifted.insert({p.first, p.second + 12});
    EXPECT_EQ(written(), shifted);
    zo_eng3d_flush();
    zotest::fillScreen(0);
    zo_render_fastprint("H", 0xFFFF);
    EXPECT_EQ(written(), first) << "the next frame starts at the top";
    // left edge at 2: no pixel left of it
    EXPECT_GE(first.begin()->first, 2);
}

TEST_F(RenderFastTest, AClosedPickListAnswersModeZero)
{
    // Mode 0 is also the entry named "null" in the name table, so a caller can't tell an
    // unanswered list from a choice of that mode.
    EXPECT_EQ(zo_baseed_selectshortnamedrender(), 0);
    EXPECT_EQ(zo_baseed_selectnamedrender(), 0);
}

} // namespace

namespace
{

TEST_F(RenderFastTest, AScriptCallByNameWritesTheSamePixelAsTheNativeCall)
{
    zo_vubtools_registerplugincallback();
    // Registers the render functions under their names; this has to happen before callInt can find
    // one.
    zo_render_ginstall(nullptr);
    zotest::callInt("zo_render_fastpoint2d", {7.0f, 9.0f, 0xF81F});
    const auto byscript = written();
    EXPECT_EQ(byscript, (std::set<std::pair<int32_t, int32_t>>{{7, 9}}));
    // written() drops the colours, so the value is checked on its own, at column 17 of row 14.
    EXPECT_EQ(pixel(XMIN + 7, YMIN + 9), 0xF81F);
    zotest::fillScreen(0);
    zo_render_fastpoint2d(7.0f, 9.0f, 0xF81F);
    EXPECT_EQ(written(), byscript);
    zo_plugin_callbackfree();
}

} // namespace

namespace
{

TEST_F(RenderFastTest, TheNameScriptsAnswerModesAndTheIndexedOnesAnswerZero)
{
    zo_vubtools_registerplugincallback();
    zo_baseed_ginstall(nullptr); // the editor registers the name functions
    EXPECT_EQ(zotest::callInt("zo_baseed_getrendershortnameindex", {"GMH"}), 25);
    EXPECT_EQ(zotest::callInt("zo_baseed_getrendernameindex", {"GourMapAlpha"}), 25);
    // "gmh" is a short name, and the long-name lookup must not find it.
    EXPECT_EQ(zotest::callInt("zo_baseed_getrendernameindex", {"gmh"}), -1);
    // Known text in the buffer makes a write by the script call visible.
    char text[512] = "unchanged";
    EXPECT_EQ(zotest::callInt("zo_baseed_getindexedrendername", {3, (void *)text}), 0);
    EXPECT_STREQ(text, "unchanged") << "the name goes into the function's own copy";
    EXPECT_EQ(zotest::callInt("zo_baseed_selectnamedrender"), 0);
    zo_plugin_callbackfree();
}

} // namespace

namespace
{

// Positions no pixel can have, as a script may pass them, draw nothing.
TEST_F(RenderFastTest, PositionsNoPixelCanHaveDrawNothing)
{
    // Every ordered comparison with NaN is false, so a test that only rejects values below or
    // above the window lets it through, and converting it to an integer is undefined.
    const float nan = std::nanf(""), inf = INFINITY;
    for (float bad : {nan, inf, -inf}) {
        zo_render_fastpoint2d(bad, 3, 0xFFFF);
        zo_render_fastpoint2d(3, bad, 0xFFFF);
        zo_render_fastline2d(bad, 3, 10, 3, 0xFFFF);
        zo_render_fastline2d(3, 3, 10, bad, 0xFFFF);
        zo_render_fastsphere2d(20, 20, bad, 0xFFFF);
        zo_render_fastprint2d(bad, 20, "H", 0xFFFF);
        zo_render_fastpoint3d(0, 0, 0, &identity, bad, 0, 10, 0xFFFF);
        zo_render_fastprint3d(0, 0, 0, &identity, 0, bad, 10, "H", 0xFFFF);
    }
    // Finite, but beyond the int32_t limit of 2147483647, so it can't be converted to a pixel
    // position either.
    zo_render_fastpoint2d(3.0e9f, 3, 0xFFFF);
    zo_render_fastprint2d(3, -3.0e9f, "H", 0xFFFF);
    EXPECT_TRUE(written().empty());
    // a long but finite line is cut to the window; as every line it stops short of its
    // last pixel
    zo_render_fastline2d(-3.0e9f, 2, 3.0e9f, 2, 0xFFFF);
    // 89 - 10 = 79 of the window's 80 columns: the cut line runs from column 0 to 78.
    EXPECT_EQ(written().size(), (size_t)(XMAX - XMIN));
}

} // namespace
