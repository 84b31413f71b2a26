// The importer's script names: registered with their kinds and script argument orders,
// a null builder reported, and a script compiled with the standard header filling a
// builder and converting it by name.
#include <map>
#include <string>
#include <vector>

#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_importer3d.h"
#include "engine/data/zo_field.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_profile.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/script/tests/tools_fixture.h"
#include "engine/script/zo_vubtools_build.h"
#include "engine/script/zo_vubwrap.h"
#include "engine/startup/zo_orvandel.h"
#include "tests/support/zo_testscript.h"

using namespace vubctest;

namespace
{

// Runs the importer's script names from the script side and checks what reaches the builder and
// the scene. Two tests hook observe into registration, run an installer and compare what g_names
// and g_order recorded; the other two call the names, one directly with a null builder and one
// through a compiled script whose scene is read back from a container register. The two recorders
// outlive a test, so a test clears the one it reads before hooking the observer. The fixture gives
// the engine a fresh field for each test and detaches it afterwards.
struct registration {
    int32_t kind;
    std::string arguments;
};
std::map<std::string, registration> g_names;
std::vector<std::string> g_order;

// A null kinds string is stored as empty, because building a std::string from null is undefined.
// The map folds repeated names together, while the vector keeps every registration in sequence.
void observe(const char *name, int32_t kind, const char *kinds)
{
    g_names[name] = {kind, kinds ? kinds : ""};
    g_order.push_back(name);
}

class ImporterScript : public ToolsTest
{
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        zo_bitmap_install();
        m_engine = zo_field_new();
        zo_sys_setfield(m_engine);
        // The debug mode is read before the option update and written back after it, so the update
        // cannot change the mode the tests run in.
        const int32_t debug = zo_sys_getdebugmode();
        zo_orvandel_updateoption();
        zo_sys_setdebugmode(debug);
    }
    void TearDown() override
    {
        // The engine lets go of the field before it is freed, so it holds no dangling pointer
        // during the rest of the teardown.
        zo_sys_setfield(nullptr);
        zo_field_free(m_engine);
        zo_profile_uninstall();
        ToolsTest::TearDown();
    }
    // Each register number owns three neighbouring slots and cls picks one of them: $a41 is read
    // as reg(41, 2), which is slot 3 * 41 + 2 = 125.
    static intptr_t &reg(int32_t n, int32_t cls)
    {
        return ptr_tvubcontainer->variables[3 * n + cls].value;
    }

private:
    zo_tfield *m_engine = nullptr;
};

} // namespace

TEST_F(ImporterScript, TheNamesAreRegisteredWithTheirKinds)
{
    g_names.clear();
    zo_plugin_callbackfree();
    zo_tvubregobserver previous = zo_vub_setregisterobserver(&observe);
    zo_importer3d_ginstall(nullptr);
    // The old observer goes back before the first assertion, since a failing ASSERT leaves the
    // test at once and would leave observe hooked in.
    zo_vub_setregisterobserver(previous);
    EXPECT_EQ(zo_plugin_callbackgetnbfunction(), 111);
    // The map holds distinct names, so 111 here together with 111 in the table means that no name
    // was registered twice.
    ASSERT_EQ(g_names.size(), 111u);
    int32_t voids = 0;
    for (const auto &n : g_names) {
        EXPECT_EQ(n.first.rfind("zo_importer3d_", 0), 0u) << n.first;
        voids += n.second.kind == ZO_VUBREG_VOID;
    }
    EXPECT_EQ(voids, 4) << "getparentclass, new, convert and getfield";
    EXPECT_EQ(g_names["zo_importer3d_convert"].kind, ZO_VUBREG_VOID);
    EXPECT_EQ(g_names["zo_importer3d_free"].kind, ZO_VUBREG_INT);
    // floats first for camera keys, angle keys, faces, face channels and lights
    const struct {
        // One letter stands for one argument, the builder first: offfiii is the builder, three
        // floats and three integers.
        const char *name, *arguments;
    } orders[] = {
        {"zo_importer3d_sceneinsertcameraangle", "offfiii"},
        {"zo_importer3d_sceneinsertcameratarget", "offffffi"},
        {"zo_importer3d_objinsertanimangle", "offfiii"},
        {"zo_importer3d_faceinsert", "offffffffft"},
        {"zo_importer3d_faceinsertchannel", "offffffiiiitt"},
        {"zo_importer3d_lightinsert", "otffffiii"},
        {"zo_importer3d_materialinsertchannel", "opttiiii"},
        {"zo_importer3d_scenesetfield", "op"},
    };
    for (const auto &o : orders)
        EXPECT_EQ(g_names[o.name].arguments, o.arguments) << o.name;
    zo_plugin_callbackfree();
}

TEST_F(ImporterScript, ANullBuilderIsReportedAndChangesNothing)
{
    zo_vubtools_registerplugincallback();
    zo_importer3d_ginstall(nullptr);
    const int32_t before = zotest::errorCount();
    EXPECT_EQ(zotest::callInt("zo_importer3d_scenesetcrunch", {nullptr, 9}), 0);
    EXPECT_EQ(zotest::callVoid("zo_importer3d_convert", {nullptr}), nullptr);
    EXPECT_EQ(zotest::errorCount(), before + 2);
    zo_plugin_callbackfree();
}

TEST_F(ImporterScript, AScriptFillsABuilderAndConvertsIt)
{
    // $a40 holds the builder and $a41 the scene. The script frees the builder after converting, so
    // the checks below also need a scene that outlives it.
    put("import.vub",
        "goto const::main\n"
        "label main\n"
        "$a40 = zo_importer3d_new()\n"
        "zo_importer3d_scenesetname($a40, string::scripted, string::none)\n"
        "zo_importer3d_scenesetoptimizationlevel($a40, 0)\n"
        "zo_importer3d_sceneinsertcameraangle($a40, 1.0, 2.0, 3.0, 10, 20, 30)\n"
        "zo_importer3d_objinsert($a40, string::tri, 0.0, 0.0, 0.0)\n"
        "zo_importer3d_faceinsert($a40, 0.0, 0.0, 0.0, 2.0, 0.0, 0.0, 0.0, 0.0, 4.0, "
        "string::none)\n"
        "zo_importer3d_faceinsertchannel($a40, 0.0, 0.0, 1.0, 0.0, 0.0, 1.0, 255, 10, 20, 30, "
        "string::none, string::gm)\n"
        "zo_importer3d_lightinsert($a40, string::lamp, 0.0, 5.0, 0.0, 10.0, 255, 128, 0)\n"
        "zo_importer3d_scenesetreleaselight($a40, 0)\n"
        "$a41 = zo_importer3d_convert($a40)\n"
        "$d42 = zo_importer3d_free($a40)\n"
        "end 0\n");
    zo_tvub *c = zo_vubtools_compile("import.vub");
    ASSERT_NE(c, nullptr) << consoletext();
    ASSERT_TRUE(runMain(c));
    auto *scene = (zo_tscn3d *)reg(41, 2);
    ASSERT_NE(scene, nullptr);
    EXPECT_STREQ(zo_scn3d_getname(scene), "scripted");
    zo_tobj3d *tri = zo_scn3d_getnamedobj3d(scene, "tri");
    ASSERT_NE(tri, nullptr);
    EXPECT_EQ(zo_obj3d_getnbface(tri), 1);
    float minx, maxx, miny, maxy, minz, maxz;
    zo_obj3d_calculatebox(tri, &minx, &maxx, &miny, &maxy, &minz, &maxz);
    EXPECT_FLOAT_EQ(maxz - minz, 4.0f) << "the nine floats came before the material";
    int32_t a, r, g, b;
    zo_obj3d_getfacecolor(tri, 0, 0, &a, &r, &g, &b);
    // The four integers were 255, 10, 20, 30 with red second, so arguments shifted by one place
    // would show 255 or 20 here.
    EXPECT_EQ(r, 10) << "the face channel's ints after its six floats";
    zo_tobj3d *lamp = zo_scn3d_getnamedobj3d(scene, "light_lamp");
    ASSERT_NE(lamp, nullptr) << "the light's name came first, then its floats";
    // The height may sit in the object's position or in its sphere's centre; the sum must give the
    // 5.0 of the script either way.
    EXPECT_NEAR(lamp->posy + lamp->spherey, 5.0f, 1e-3f);
    ASSERT_EQ(zo_scn3d_getnbcameraanim(scene), 1);
    float x, y, z;
    int32_t a1, a2, a3;
    zo_scn3d_getcameraanimangle(scene, 0, &x, &y, &z, &a1, &a2, &a3);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(z, 3.0f);
    EXPECT_EQ(a1, 10);
    EXPECT_EQ(a3, 30);
    zo_scn3d_free(scene);
}

TEST_F(ImporterScript, TheInstallerRegistersTheNamesAfterTheTreeNodes)
{
    g_order.clear();
    zo_plugin_callbackfree();
    zo_tvubregobserver previous = zo_vub_setregisterobserver(&observe);
    // The argument is merely a non-null value, not a container, so the installer must not
    // dereference it.
    zo_vubtools_ginstall((zo_tvub *)1);
    zo_vub_setregisterobserver(previous);
    size_t first = 0;
    while (first < g_order.size() && g_order[first] != "zo_importer3d_ginstall")
        first++;
    ASSERT_LT(first, g_order.size());
    // Without this check first - 1 would wrap around, as the index is unsigned.
    ASSERT_GT(first, 0u);
    EXPECT_EQ(g_order[first - 1].rfind("zo_treenode_", 0), 0u) << g_order[first - 1];
    // The 111 names fill the places first to first + 110, so this bound covers both reads below.
    ASSERT_LT(first + 111, g_order.size());
    EXPECT_EQ(g_order[first + 110], "zo_importer3d_lightinsert");
    // the converters follow, then the plug-in table
    EXPECT_EQ(g_order[first + 111], "zo_converter3d_ginstall");
    zo_plugin_callbackfree();
}
