// Skin script bindings: the 50 names and their result kinds, null skins reported, the
// script-only queries, the file forms by name, and a compiled script that inserts an
// animation and reads it by name.
#include "engine/3d/scene/tests/script_names.h"
#include "engine/3d/world/tests/skin_fixture.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/script/tests/tools_fixture.h"
#include "engine/script/zo_vubtools.h"
#include "engine/script/zo_vubtools_build.h"
#include "tests/support/zo_testscript.h"

using namespace skintest;
using scenetest::countkind;
using scenetest::position;
using scenetest::registered;
using zotest::callFloat;
using zotest::callInt;
using zotest::callVoid;
using zotest::errorCount;
using zotest::slotInt;

namespace
{

// Checks the script bindings of the skins from both sides. SkinScriptTest calls them by name with
// argument lists built in C++, and compares results, the count of reported errors and the skin's
// own fields. SkinCompiledScript at the end compiles real script text, hands over pointers through
// the script's registers, runs it and reads the answers back from there. The first class inherits
// the skin fixture's world and clean-up; the second has another base and must create and free its
// own.
class SkinScriptTest : public SkinTest
{
protected:
    void SetUp() override
    {
        SkinTest::SetUp();
        zo_vubtools_registerplugincallback();
    }
};

TEST_F(SkinScriptTest, FiftyNamesJoinTheInstallerAfterTheToolkit)
{
    const auto names = registered(zo_skin_ginstall, nullptr);
    ASSERT_EQ(names.size(), 50u);
    EXPECT_EQ(names.front().first, "zo_skin_ginstall");
    EXPECT_EQ(names.back().first, "zo_skin_initanimblendanim");
    // Together with the seven names listed below, this count pins down exactly which bindings
    // return pointers.
    EXPECT_EQ(countkind(names, ZO_VUBREG_VOID), 7);
    EXPECT_EQ(countkind(names, ZO_VUBREG_FLOAT), 1);
    for (const char *pointer :
         {"zo_skin_getparentclass", "zo_skin_new", "zo_skin_load", "zo_skin_loadchunck",
          "zo_skin_copy", "zo_skin_getscn3d", "zo_skin_getanimname"})
        EXPECT_EQ(names[position(names, pointer)].second, ZO_VUBREG_VOID) << pointer;
    EXPECT_EQ(names[position(names, "zo_skin_initanimblend")].second, ZO_VUBREG_FLOAT);
    EXPECT_EQ(names[position(names, "zo_skin_process")].second, ZO_VUBREG_INT);

    // The 1 is merely a non-null argument, in contrast to the null passed above.
    const auto all = registered(zo_vubtools_ginstall, (zo_tvub *)1);
    const size_t s = position(all, "zo_skin_ginstall");
    // The order checks below mean something only if the name was found.
    ASSERT_LT(s, all.size());
    EXPECT_LT(position(all, "zo_winbox_ginstall"), s);
    EXPECT_LT(s, position(all, "zo_xarray_ginstall"));
}

TEST_F(SkinScriptTest, NullSkinsAreReported)
{
    struct nullcase {
        const char *name;
        std::initializer_list<zotest::SlotArg> args;
        bool reported;
    };
    // The pointer 1 is not null but cannot be read, so a binding has to turn down the null
    // argument before it looks through the other one. For zo_skin_setscn3d and zo_skin_insertanim
    // the null is the scene, not the skin.
    const nullcase cases[] = {
        {"zo_skin_getnbanim", {nullptr}, true},
        {"zo_skin_free", {world, nullptr}, true},
        {"zo_skin_install", {world, nullptr}, true},
        {"zo_skin_setscn3d", {world, (void *)1, nullptr}, true},
        {"zo_skin_insertanim", {(void *)1, nullptr, "walk"}, true},
        {"zo_skin_cloneanim", {(void *)1, nullptr}, false},
    };
    for (const nullcase &c : cases) {
        // Counting anew for each case shows that a call reports exactly one error or none.
        const int32_t errors = errorCount();
        EXPECT_EQ(callInt(c.name, c.args), 0) << c.name;
        EXPECT_EQ(errorCount(), errors + (c.reported ? 1 : 0)) << c.name;
    }
    const int32_t errors = errorCount();
    // The fallback is 1 rather than 0: as a blend factor, 1 means the pose is not mixed at all.
    EXPECT_EQ(callFloat("zo_skin_initanimblend", {nullptr, 0, 1}), 1.0f);
    EXPECT_EQ(errorCount(), errors + 1);
    EXPECT_EQ(callVoid("zo_skin_load", {nullptr, "a.skn"}), nullptr);
    EXPECT_EQ(errorCount(), errors + 2) << "a null world is reported";
}

TEST_F(SkinScriptTest, ScriptOnlyQueriesAndArgumentOrders)
{
    zo_tscn3d *s = namedscene({});
    worldtest::addobject(s, "lvod0_body", {worldtest::flat(0, 0, 0)});
    worldtest::addobject(s, "weld0_arm", {worldtest::flat(2, 0, 0)});
    // The welding size has to be set before skinof, because handing the scene to the skin is what
    // builds the welds. The arm starts at x = 2, where the body's side of length 2 ends, so one
    // pair of points meets: body point 1 and arm point 0.
    zo_eng3d_setweldingsize(0.125f);
    zo_tskin *skin = skinof(s);
    ASSERT_EQ(skin->nbweld[0], 1);
    EXPECT_EQ(callInt("zo_skin_weldgetsrcobj3d", {skin, 0, 0}), 0);
    EXPECT_EQ(callInt("zo_skin_weldgetdstobj3d", {skin, 0, 0}), 1);
    EXPECT_EQ(callInt("zo_skin_weldgetnbvertexlink", {skin, 0, 0}), 1);
    EXPECT_EQ(callInt("zo_skin_weldgetsrcvertexlink", {skin, 0, 0, 0}), 1);
    EXPECT_EQ(callInt("zo_skin_weldgetdstvertexlink", {skin, 0, 0, 0}), 0);
    // Bad indices give 0, which is also a valid object or point number, so a script cannot tell
    // the two apart by the result.
    EXPECT_EQ(callInt("zo_skin_weldgetdstobj3d", {skin, 0, 1}), 0) << "out of range";
    EXPECT_EQ(callInt("zo_skin_weldgetsrcvertexlink", {skin, 3, 0, 0}), 0);
    EXPECT_EQ(callInt("zo_skin_weldgetsrcvertexlink", {skin, 0, 0, 1}), 0);

    zo_tscn3d *a = animscene({"body"}, 6);
    callInt("zo_skin_insertanim", {skin, a, "walk"});
    // The scene can be freed at once because the skin holds its own copy of the keys.
    zo_scn3d_free(a);
    EXPECT_EQ(callInt("zo_skin_getanimevent", {skin, 0}), 3);
    // Six keys are numbered 0 to 5, so 6 is refused and the event stays at 3, while 5 is accepted.
    callInt("zo_skin_setanimevent", {skin, 0, 6});
    EXPECT_EQ(skin->anim[0].event, 3) << "only events inside the animation";
    callInt("zo_skin_setanimevent", {skin, 0, 5});
    EXPECT_EQ(skin->anim[0].event, 5);

    // the counter comes back through its argument
    skin->scn3d[0]->quaternspeed = 256;
    // At speed 256 a key lasts 256 counts, so the counter stands at key 7. Six keys have five
    // steps between them, and 7 - 5 = 2 is the key it wraps to.
    EXPECT_EQ(callInt("zo_skin_updateanim", {skin, 0, 0, 7 * 256}), 4);
    EXPECT_EQ(slotInt(3), 2 * 256);

    // position before angles, blend factor after the counters
    callInt("zo_skin_process",
            {skin, world, 0, 10.0f, 0.0f, 5.0f, 0, 0, 0, nullptr, nullptr, 0, 0, 0, 0, 1.0f, 0});
    // The body's first point rests at the origin, so it lands on the position passed; had the
    // angles been read first, it would not.
    EXPECT_FLOAT_EQ(skin->scn3d[0]->obj3d[0].pointdst[0], 10.0f);
    EXPECT_FLOAT_EQ(skin->scn3d[0]->obj3d[0].pointdst[2], 5.0f);
}

TEST_F(SkinScriptTest, FilesByName)
{
    zo_tskin *skin = skinof(namedscene({"body"}));
    zo_tscn3d *a = animscene({"body"}, 2);
    zo_skin_insertanim(skin, a, "idle");
    zo_scn3d_free(a);
    EXPECT_EQ(callInt("zo_skin_save", {skin, "model.skn"}), 0);
    const bytes stored = written("model.skn");
    EXPECT_EQ(stored, saveskin(skin));
    // The loaded skin goes through keep so that TearDown frees it with the others.
    auto *loaded = keep((zo_tskin *)callVoid("zo_skin_load", {world, "model.skn"}));
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->anim[0].name, "idle");
    EXPECT_EQ(callVoid("zo_skin_load", {world, "missing.skn"}), nullptr);
    // Saving a null skin succeeds and writes an empty chunk rather than no file.
    EXPECT_EQ(callInt("zo_skin_save", {nullptr, "empty.skn"}), 0);
    EXPECT_EQ(written("empty.skn"), chunk("SKIN", {}));
}

class SkinCompiledScript : public vubctest::ToolsTest
{
protected:
    static intptr_t &reg(int32_t n, int32_t cls)
    {
        // Each register number has three cells, one per class. The tests use class 0 for $d and
        // class 2 for $a, so $d40 is cell 120 and $a50 is cell 152.
        return ptr_tvubcontainer->variables[3 * n + cls].value;
    }
};

TEST_F(SkinCompiledScript, AScriptInsertsAnAnimationAndFindsItByName)
{
    zo_tworld3d *world = zo_world3d_createemptyworld3d();
    zo_tskin *skin = zo_skin_new();
    zo_tscn3d *level0 = zo_scn3d_new();
    worldtest::addobject(level0, "body", {worldtest::flat(0, 0, 0)});
    zo_skin_setscn3d(world, skin, level0);
    skin->scn3d[0]->quaternspeed = 256;
    zo_tscn3d *anim = animscene({"body"}, 3);
    // The lookup asks for RUN although the name stored is run, so it must ignore case. The counter
    // is passed in $d43 and not as a number because the call writes the wrapped value back into
    // it.
    put("skin.vub", "goto const::main\n"
                    "label main\n"
                    "zo_skin_insertanim($a50, $a51, string::walk)\n"
                    "zo_skin_insertanim($a50, $a51, string::run)\n"
                    "$d40 = zo_skin_getnamedanim($a50, string::RUN)\n"
                    "$d41 = zo_skin_getanimstart($a50, $d40)\n"
                    "$d42 = zo_skin_getnbanim($a50)\n"
                    "$d43 = 600\n"
                    "$d44 = zo_skin_updateanim($a50, 0, 0, $d43)\n"
                    "end 0\n");
    zo_tvub *c = zo_vubtools_compile("skin.vub");
    ASSERT_NE(c, nullptr) << consoletext();
    // The script reads these registers when it runs, so they are filled before runMain.
    reg(50, 2) = (intptr_t)skin;
    reg(51, 2) = (intptr_t)anim;
    EXPECT_TRUE(runMain(c));
    EXPECT_EQ(reg(40, 0), 1);
    EXPECT_EQ(reg(41, 0), 3) << "run starts after walk's three keys";
    EXPECT_EQ(reg(42, 0), 2);
    // Walk has three keys and so two steps of 256 counts, 512 in all: 600 - 512 = 88.
    EXPECT_EQ(reg(43, 0), 88) << "key 600/256 wrapped into walk";
    EXPECT_EQ(reg(44, 0), 4);
    zo_scn3d_free(anim);
    // The skin goes before the world, since freeing it takes the world as an argument.
    zo_skin_free(world, skin);
    zo_world3d_free(world);
}

} // namespace
