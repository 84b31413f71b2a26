// A script compiled with the standard header runs the scene tools by name.
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/script/tests/tools_fixture.h"
#include "engine/script/zo_vubtools_build.h"

using namespace vubctest;

namespace
{

class Scn3dToolsScript : public ToolsTest
{
protected:
    // Variables lie in one flat array with three slots for each number, one per class. Class 0 is
    // read for $d and class 2 for $a, so $a40 is at 3 * 40 + 2 = 122.
    static intptr_t &reg(int32_t n, int32_t cls)
    {
        return ptr_tvubcontainer->variables[3 * n + cls].value;
    }
};

} // namespace

TEST_F(Scn3dToolsScript, AScriptWeldsAScene)
{
    // The count is taken once before and once after the copy. Welding comes before the copy, so
    // the copy also has eight points.
    put("weld.vub", "goto const::main\n"
                    "label main\n"
                    "$a40 = zo_scn3d_new()\n"
                    "zo_scn3d_createbox($a40, 0, 0.0, 0.0, 0.0, 2.0, 2.0, 2.0, 0, 12, 255, "
                    "255, 255, 255)\n"
                    "$d41 = zo_scn3d_getnbobj3d($a40)\n"
                    "zo_scn3d_weld($a40)\n"
                    "zo_scn3d_copyobj3d($a40, 0)\n"
                    "$d42 = zo_scn3d_getnbobj3d($a40)\n"
                    "end 0\n");
    zo_tvub *c = zo_vubtools_compile("weld.vub");
    ASSERT_NE(c, nullptr) << consoletext();
    ASSERT_TRUE(runMain(c));
    auto *scene = (zo_tscn3d *)reg(40, 2);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(reg(41, 0), 1);
    EXPECT_EQ(reg(42, 0), 2);
    EXPECT_EQ(scene->obj3d[0].nbpoint, 8) << "the box's corners welded";
    EXPECT_EQ(scene->obj3d[1].nbpoint, 8);
    // The script leaves the scene it created in $a40, so the test has to free it.
    zo_scn3d_free(scene);
}
