// A script compiled with the standard header calls the render module by name.
#include "engine/3d/render/zo_render.h"
#include "engine/picture/zo_screen.h"
#include "engine/script/tests/tools_fixture.h"
#include "engine/script/zo_vubtools_build.h"
#include "tests/support/zo_testscreen.h"

using namespace vubctest;

namespace
{

// Compiles and runs a small script that draws one point into a screen buffer owned by the test,
// then makes the same call natively and compares the whole screens.
class RenderScript : public ToolsTest
{
};

TEST_F(RenderScript, ACompiledScriptDrawsTheSamePixelAsTheNativeCall)
{
    // a screen of the test's own, given back at the end
    std::vector<uint16_t> screen((size_t)640 * 528);
    // Kept to be put back at the end; the size set next must match the 640 x 528 buffer.
    const zo_tscreenmode mode = ptr_tscreenbase->currentmode;
    ptr_tscreenbase->currentmode.sizex = 640;
    ptr_tscreenbase->currentmode.sizey = 528;
    ptr_tscreenbase->currentmode.bitpixel = 16;
    zo_screen_setbuffer(screen.data());
    zo_eng3d_setclipping(10, 89, 5, 64, 32767);
    zotest::fillScreen(0);
    put("dot.vub", "goto const::main\n"
                   "label main\n"
                   "zo_render_fastpoint2d(7.0, 9.0, 63519)\n"
                   "end 0\n");
    zo_tvub *c = zo_vubtools_compile("dot.vub");
    ASSERT_NE(c, nullptr) << consoletext();
    ASSERT_TRUE(runMain(c));
    const std::vector<uint16_t> byscript = zotest::screenPixels();
    // The window starts at (10, 5), so point (7, 9) lands at column 17 of row 14.
    EXPECT_EQ(byscript[(5 + 9) * 640 + 10 + 7], 63519);
    zotest::fillScreen(0);
    zo_render_fastpoint2d(7.0f, 9.0f, 63519);
    EXPECT_EQ(zotest::screenPixels(), byscript);
    // Detached before the local vector is destroyed, so the screen keeps no dangling pointer.
    zo_screen_setbuffer(nullptr);
    ptr_tscreenbase->currentmode = mode;
}

} // namespace
