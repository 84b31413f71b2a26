// A compiled script sets and reads the shadow settings by name; its installer reports a
// null class.
#include <cstring>

#include "engine/3d/render/zo_shadow3d.h"
#include "engine/script/tests/tools_fixture.h"
#include "engine/script/zo_vubtools_build.h"

using namespace vubctest;

namespace
{

class Shadow3dScript : public ToolsTest
{
protected:
    // The shadow settings are global and outlive a test, so they go back to their defaults here.
    void TearDown() override
    {
        *ptr_tshadow3d = zo_tshadow3d();
        ToolsTest::TearDown();
    }

    // Each register number owns three neighbouring cells, picked by cls: $d41 is cell 3 * 41 + 0 =
    // 123, $f45 is cell 3 * 45 + 1 = 136.
    static intptr_t &reg(int32_t n, int32_t cls)
    {
        return ptr_tvubcontainer->variables[3 * n + cls].value;
    }
};

TEST_F(Shadow3dScript, SettingsGoThroughTheEngineRulesAndComeBack)
{
    // Colours clamp (-5 to 0, 300 to 255), while the out-of-range precision 40000.0 is ignored, so
    // 2.5 must survive it.
    put("shade.vub", "goto const::main\n"
                     "label main\n"
                     "zo_shadow3d_setcolor(-5, 300, 128, 0)\n"
                     "zo_shadow3d_getcolor($d41, $d42, $d43, $d44)\n"
                     "zo_shadow3d_setprecision(2.5)\n"
                     "zo_shadow3d_setprecision(40000.0)\n"
                     "$f45 = zo_shadow3d_getprecision()\n"
                     "zo_shadow3d_setcollisionid(12)\n"
                     "$d46 = zo_shadow3d_getcollisionid()\n"
                     "zo_shadow3d_ginstall(0)\n"
                     "end 0\n");
    zo_tvub *c = zo_vubtools_compile("shade.vub");
    ASSERT_NE(c, nullptr) << consoletext();
    // Taken after compiling, so the difference counts only errors raised while the script runs;
    // the out-of-range settings must add none.
    const int32_t before = zo_vubtools_geterrorcount();
    zo_vub_execute(c, zo_vub_getlabeladress(c, "main"), 0, 0.0f, nullptr);
    EXPECT_EQ(zo_vubtools_geterrorcount() - before, 1) << "the null class is reported";
    EXPECT_EQ(reg(41, 0), 0);
    EXPECT_EQ(reg(42, 0), 255);
    EXPECT_EQ(reg(43, 0), 128);
    EXPECT_EQ(reg(44, 0), 0);
    float precision;
    // The cell holds the float's bits, so they are copied; a cast would convert the integer's
    // value instead.
    memcpy(&precision, &reg(45, 1), sizeof precision);
    EXPECT_EQ(precision, 2.5f);
    EXPECT_EQ(reg(46, 0), 12);
    EXPECT_EQ(ptr_tshadow3d->red, 255);
}

} // namespace
