// The base editor's record through the engine's install and uninstall, its accessors,
// and its script registration: the built names bound with their kinds, the rows still
// without a function, and the null-object reports of the wrappers.
#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <set>
#include <string>

#include "engine/data/zo_field.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"
#include "engine/script/zo_vubwrap.h"
#include "tests/support/zo_testscript.h"
#include "tests/support/zo_testwinbox.h"
#include "tools/editors/zo_baseed.h"

class BaseEditorTest : public ::testing::Test
{
protected:
    zotest::WinboxRun run; // the engine's install sets the editor up

    static bool allzero(const zo_tbaseed &e)
    {
        static const zo_tbaseed zero = {};
        return std::memcmp(&e, &zero, sizeof e) == 0;
    }
};

TEST_F(BaseEditorTest, EngineInstallSetsTheRecordUpAndUninstallClearsIt)
{
    const zo_tbaseed &e = *ptr_tbaseed;
    EXPECT_EQ(zo_baseed_geteditmode(), 0);
    EXPECT_EQ(e.viewleft, 184);
    EXPECT_EQ(e.viewtop, 19);
    EXPECT_EQ(e.speed, 16.0f);
    EXPECT_EQ(e.camerapos[0], 0.0f);
    EXPECT_EQ(e.camerapos[1], -1000.0f);
    EXPECT_EQ(e.camerapos[2], 2000.0f);
    for (int32_t i = 0; i < 3; i++) {
        EXPECT_EQ(e.cameraang[i], 0);
        EXPECT_EQ(e.cursorpos[i], 0.0f);
    }
    EXPECT_EQ(e.cursormode, 0);
    EXPECT_NE(e.viewmatrix, nullptr);
    EXPECT_NE(e.objectmatrix, nullptr);
    EXPECT_NE(e.viewmatrix, e.objectmatrix);
    ASSERT_NE(e.selection, nullptr);
    EXPECT_EQ(zo_xarray_getnbcell(e.selection), 0);
    EXPECT_EQ(zo_xarray_getsize(e.selection), (int32_t)sizeof(int32_t));
    EXPECT_EQ(zo_baseed_getptrscn3d(), nullptr);
    EXPECT_EQ(zo_baseed_getptrworld3d(), nullptr);
    EXPECT_EQ(zo_baseed_getptrbase(), nullptr);
    EXPECT_EQ(zo_baseed_gethelpermodel(), nullptr);
    // the option table holds the view-mode key: its index is remembered
    EXPECT_GE(e.viewmodekey, 0);
    EXPECT_EQ(e.viewmodekey, zo_field_getkeyindex(zo_sys_getfield(), "orvandel_viewmode"));

    zo_baseed_seteditmode(5);
    EXPECT_EQ(zo_baseed_geteditmode(), 5);
    zo_baseed_uninstall();
    EXPECT_TRUE(allzero(e)) << "every field reads 0 or null after uninstall";
    zo_baseed_install(); // the run's own uninstall frees it again
    EXPECT_EQ(zo_baseed_geteditmode(), 0);
}

TEST_F(BaseEditorTest, SettingTheSceneAlwaysResetsObjectAndSelection)
{
    int scene = 0, other = 0; // addresses only: the editor does not look inside
    zo_tscn3d *s = (zo_tscn3d *)&scene;
    zo_baseed_setptrscn3d(s);
    for (int32_t i = 0; i < 3; i++)
        *(int32_t *)zo_xarray_insertcellenddebug(ptr_tbaseed->selection, __FILE__, __LINE__) = i;
    ptr_tbaseed->currentobject = 2;
    zo_baseed_setptrscn3d(s); // the same scene again
    EXPECT_EQ(zo_baseed_getptrscn3d(), s);
    EXPECT_EQ(ptr_tbaseed->currentobject, 0);
    EXPECT_EQ(zo_xarray_getnbcell(ptr_tbaseed->selection), 0);

    // the other setters store the pointer and touch nothing else
    ptr_tbaseed->currentobject = 4;
    zo_baseed_setptrworld3d((zo_tworld3d *)&other);
    zo_baseed_setptrbase((zo_tbase *)&other);
    zo_baseed_sethelpermodel((zo_tscn3d *)&other);
    EXPECT_EQ(zo_baseed_getptrworld3d(), (zo_tworld3d *)&other);
    EXPECT_EQ(zo_baseed_getptrbase(), (zo_tbase *)&other);
    EXPECT_EQ(zo_baseed_gethelpermodel(), (zo_tscn3d *)&other);
    EXPECT_EQ(zo_baseed_getptrscn3d(), s);
    EXPECT_EQ(ptr_tbaseed->currentobject, 4);
    zo_baseed_setptrscn3d(nullptr);
    zo_baseed_setptrworld3d(nullptr);
    zo_baseed_setptrbase(nullptr);
    zo_baseed_sethelpermodel(nullptr);
}

TEST_F(BaseEditorTest, TheTableHoldsTheEditorsNamesInOrderAndRegistersTheBuiltOnes)
{
    int32_t count = 0;
    const zo_tvubreg *table = zo_baseed_scripttable(&count);
    ASSERT_EQ(count, 280);
    std::set<std::string> names;
    int32_t pointers = 0, built = 0;
    std::string notbuilt;
    for (int32_t i = 0; i < count; i++) {
        names.insert(table[i].name);
        EXPECT_EQ(std::string(table[i].name).rfind("zo_baseed_", 0), 0u) << table[i].name;
        pointers += table[i].kind == ZO_VUBREG_VOID;
        if (table[i].function) {
            built++;
            EXPECT_NE(table[i].kinds, nullptr) << table[i].name;
        } else {
            notbuilt += std::string(" ") + (table[i].name + 10);
        }
    }
    EXPECT_EQ(names.size(), 280u) << "no name twice";
    EXPECT_EQ(pointers, 22);
    // the render-mode names stand between closescn3d and scn3dsetname
    auto at = [&](const char *name) {
        for (int32_t i = 0; i < count; i++)
            if (std::strcmp(table[i].name, name) == 0)
                return i;
        return -1;
    };
    EXPECT_EQ(at("zo_baseed_getrendershortnameindex"), at("zo_baseed_closescn3d") + 1);
    EXPECT_EQ(at("zo_baseed_selectnamedrender"), at("zo_baseed_scn3dsetname") - 1);
    EXPECT_EQ(at("zo_baseed_ginstall"), 0);

    // what a registration into an empty registry adds: the built rows, nothing else
    EXPECT_EQ(zotest::namesRegisteredBy(&zo_baseed_ginstall), built);
    std::cout << "base editor rows without a function (" << count - built << "):" << notbuilt
              << "\n";
    EXPECT_EQ(count - built, 280 - 280);
}

TEST_F(BaseEditorTest, WrappersReportNullObjectsAndPassTheOthersOn)
{
    zo_plugin_callbackfree();
    zo_baseed_ginstall(nullptr);
    const int32_t registered = zo_plugin_callbackgetnbfunction();

    // ginstall given null reports and registers nothing
    int32_t errors = zotest::errorCount();
    EXPECT_EQ(zotest::callInt("zo_baseed_ginstall", {nullptr}), 0);
    EXPECT_EQ(zotest::errorCount(), errors + 1);
    EXPECT_EQ(zo_plugin_callbackgetnbfunction(), registered);

    // sethelpermodel checks its object; setptrscn3d passes any pointer on
    int scene = 0;
    zo_baseed_sethelpermodel((zo_tscn3d *)&scene);
    EXPECT_EQ(zotest::callInt("zo_baseed_sethelpermodel", {nullptr}), 0);
    EXPECT_EQ(zotest::errorCount(), errors + 2);
    EXPECT_EQ(zo_baseed_gethelpermodel(), (zo_tscn3d *)&scene) << "the call did nothing";
    EXPECT_EQ(zotest::callInt("zo_baseed_setptrscn3d", {(void *)&scene}), 0);
    EXPECT_EQ(zotest::callVoid("zo_baseed_getptrscn3d"), (void *)&scene);
    EXPECT_EQ(zotest::callInt("zo_baseed_setptrscn3d", {nullptr}), 0);
    EXPECT_EQ(zotest::errorCount(), errors + 2);
    EXPECT_EQ(zo_baseed_getptrscn3d(), nullptr);
    EXPECT_EQ(zotest::callInt("zo_baseed_seteditmode", {7}), 0);
    EXPECT_EQ(zotest::callInt("zo_baseed_geteditmode"), 7);
    zo_baseed_seteditmode(0);
    zo_baseed_sethelpermodel(nullptr);
    zo_plugin_callbackfree();
}
