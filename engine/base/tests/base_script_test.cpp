// The base camera, the memory-card sequences, the editing tools and the module's
// script bindings.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/base/tests/base_fixture.h"
#include "engine/picture/zo_bitmapfile.h"
#include "engine/script/zo_vubwrap.h"
#include "tests/support/zo_testscript.h"

namespace
{

// One observed registration. Both strings are copies, so the list does not depend on how long the
// pointers given to the observer stay good. A null kinds pointer is kept as "?", which the listing
// test then rejects.
struct Registration {
    std::string name;
    int32_t kind;
    std::string kinds;
};

// The list lives in a static because the observer is a lambda without captures and has no other
// way to reach it.
std::vector<Registration> &registrations()
{
    static std::vector<Registration> list;
    return list;
}

// Gets the base's registrations by watching its installer run: the list is emptied, the observer
// set, the installer called, and the former observer put back so that later registrations are not
// recorded. The result is a copy, so clearing the shared list later does not touch it.
std::vector<Registration> baseregistrations()
{
    registrations().clear();
    zo_tvubregobserver previous =
        zo_vub_setregisterobserver([](const char *name, int32_t kind, const char *kinds) {
            registrations().push_back({name, kind, kinds ? kinds : "?"});
        });
    // No script container is needed here, because the observer is told of the names all the same.
    zo_base_ginstall(nullptr);
    zo_vub_setregisterobserver(previous);
    return registrations();
}

} // namespace

TEST_F(BaseRunTest, CameraFollowAndMoveTurnWithTheCameraAngles)
{
    zo_tbase *base = newbase();
    struct Follow {
        int32_t ax, ay;
        float x, y, z;
    };
    // from (0, 0, 0) at height 10 and distance 100
    const Follow follows[] = {
        {0, 0, 0.0f, 10.0f, 100.0f},
        {0, 2048, -100.0f, 10.0f, 0.0f},
        {2048, 0, 0.0f, 110.0f, 0.0f},
    };
    // An angle of 2048 is a quarter turn. Turning about y takes the distance from z to -x, giving
    // (-100, 10, 0). Turning about x takes it up onto y, giving 10 + 100 = 110. The height is
    // added without being turned, or z would not be 0 in the last row.
    for (const Follow &f : follows) {
        // The three values go in as the point to follow and come out as the camera position, so
        // they must be set again for each row.
        float x = 0, y = 0, z = 0;
        zo_base_setcamerafollow(base, &x, &y, &z, f.ax, f.ay, 7, 10.0f, 100.0f);
        EXPECT_NEAR(x, f.x, 1e-3f) << f.ax << " " << f.ay;
        EXPECT_NEAR(y, f.y, 1e-3f) << f.ax << " " << f.ay;
        EXPECT_NEAR(z, f.z, 1e-3f) << f.ax << " " << f.ay;
        // The stored position has to be the very value handed back, so this comparison has no
        // tolerance.
        EXPECT_EQ(base->cameraposx, x);
        EXPECT_EQ(base->cameraangy, f.ay);
        EXPECT_EQ(base->cameraangz, 7);
    }

    struct Move {
        int32_t ay;
        float x, y, z;
    };
    // The step (1, 2, 3) is subtracted, then turned by the camera's y angle. At 2048 the pair x, z
    // goes from (-1, -3) to (3, -1), the same quarter turn as in the follow rows, and y stays -2.
    const Move moves[] = {{0, -1.0f, -2.0f, -3.0f}, {2048, 3.0f, -2.0f, -1.0f}};
    for (const Move &m : moves) {
        // Moves add up, so each row starts again from the origin.
        zo_base_setcamerapos(base, 0, 0, 0);
        zo_base_setcameraang(base, 0, m.ay, 0);
        zo_base_movecamera(base, 1, 2, 3);
        float x, y, z;
        zo_base_getcamerapos(base, &x, &y, &z);
        EXPECT_NEAR(x, m.x, 1e-4f) << m.ay;
        EXPECT_NEAR(y, m.y, 1e-4f) << m.ay;
        EXPECT_NEAR(z, m.z, 1e-4f) << m.ay;
    }

    // The outputs start at -1 and the expected angles at 0, so a call that wrote nothing would
    // show.
    int32_t ax = -1, ay = -1, ex = 0, ey = 0;
    zo_base_setcameratarget(base, 5, 6, 7, 100, -50, -300, &ax, &ay, 9);
    // The expected angles come from the engine's own vector function with the same two points. The
    // camera must agree with it, store both angles, and take the last argument, 9, as its z angle
    // unchanged.
    zo_eng3d_vectortoangle(5, 6, 7, 100, -50, -300, &ex, &ey);
    EXPECT_EQ(ax, ex);
    EXPECT_EQ(ay, ey);
    int32_t cx, cy, cz;
    zo_base_getcameraang(base, &cx, &cy, &cz);
    EXPECT_EQ(cx, ex);
    EXPECT_EQ(cy, ey);
    EXPECT_EQ(cz, 9);
    EXPECT_EQ(base->cameraposz, 7.0f);
}

// Scripts reach the in/out arguments of follow through the binding.
TEST_F(BaseRunTest, TheFollowBindingWritesTheCameraPositionBack)
{
    zo_tbase *base = newbase();
    zo_vubtools_registerplugincallback();
    // The base fills slot 0, so the position to follow is in slots 1 to 3. With zero angles the
    // result is the first row of the follow test: (0, 10, 100).
    zotest::callInt("zo_base_setcamerafollow", {base, 0.0f, 0.0f, 0.0f, 0, 0, 0, 10.0f, 100.0f});
    EXPECT_EQ(zotest::slotFloat(1), 0.0f);
    EXPECT_EQ(zotest::slotFloat(2), 10.0f);
    EXPECT_EQ(zotest::slotFloat(3), 100.0f);
}

TEST_F(BaseRunTest, MemoryCardLabelsRunWithTheDataPointer)
{
    zo_tbase *base = newbase();
    // Each label pops the data pointer and stores it in a script variable, which the test then
    // reads by name. The keeper class also counts its runs and has no load label, so a load must
    // pass it by.
    ASSERT_TRUE(setscripts(base, {"class base\n"
                                  "dim basesaved,void\n"
                                  "dim baseloaded,void\n"
                                  "label memorycardsave\n"
                                  "pop $a1\n"
                                  "basesaved = $a1\n"
                                  "end 0\n"
                                  "label memorycardload\n"
                                  "pop $a1\n"
                                  "baseloaded = $a1\n"
                                  "end 0\n",
                                  "class keeper\n"
                                  "dim keepersaved,void\n"
                                  "dim keepersaves,int\n"
                                  "label memorycardsave\n"
                                  "pop $a1\n"
                                  "keepersaved = $a1\n"
                                  "keepersaves += 1\n"
                                  "end 0\n"}));
    addactor(base, "k1", 0, 0, 0, -300, "keeper");
    addactor(base, "k2", 0, 0, 0, -300, "keeper");
    // This actor is given no class, so only the two keepers can raise the count.
    addactor(base, "other", 0, 0, 0, -300);
    zo_base_install(base);
    // Only the address of the array matters: the scripts store the pointer and never read what it
    // points to.
    int32_t data[4] = {};
    zo_base_savesequence(base, data);
    EXPECT_EQ(vlong("basesaved"), (intptr_t)data);
    EXPECT_EQ(vlong("keepersaved"), (intptr_t)data);
    EXPECT_EQ(vint("keepersaves"), 2);
    EXPECT_EQ(vlong("baseloaded"), 0);
    zo_base_loadsequence(base, data);
    EXPECT_EQ(vlong("baseloaded"), (intptr_t)data);
    EXPECT_EQ(vint("keepersaves"), 2) << "the actors have no load label";
    zo_base_savesequence(base, nullptr);
    zo_base_savesequence(nullptr, data);
    EXPECT_EQ(vint("keepersaves"), 2) << "nothing without data or base";
    // Every pointer pushed for a label must have been popped again, also where an actor had no
    // such label. A value left behind would be taken as an argument by the next script.
    EXPECT_EQ(ptr_tvubcontainer->datastacktop, 0);

    zo_base_uninstall(base);
    zo_base_savesequence(base, data);
    EXPECT_TRUE(reported("Error, base is not installed!"));
}

TEST_F(BaseRunTest, OptimizingAnimationsTakesOnlyThoseAboveTheMinimumAndHalvesTheSpeeds)
{
    struct Case {
        int32_t minimum;
        std::vector<bool> warned;
        bool halved;
    };
    // With a minimum of 10 the animations made from 2 and 8 are warned about and the one from 40
    // is optimized. With 100 none qualifies, and the scene's speeds must then stay as they are.
    const Case cases[] = {
        {10, {true, true, false}, true},
        {100, {true, true, true}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.minimum);
        // A run changes the speeds and the animations, so each case needs a base of its own.
        zo_tbase *base = newbase({2, 8, 40});
        zo_tscn3d *scene = zo_skin_getscn3d(base->model[0].skin, 0);
        scene->quaternspeed = 1000;
        scene->morphspeed = 600;
        // An odd speed shows the rounding: half of 5 is stored as 2.
        scene->cameraspeed = 5;
        zotest::consoleLines().clear();
        zo_base_optimizeanim(base, c.minimum);
        for (int32_t i = 0; i < 3; i++)
            EXPECT_EQ(zotest::consoleSaw("Warning, invalid animation optimization found: " +
                                         std::to_string(i)),
                      c.warned[i])
                << i;
        EXPECT_TRUE(zotest::consoleSaw("Optimizing model animation: man"));
        EXPECT_TRUE(zotest::consoleSaw("Operation done"));
        EXPECT_EQ(scene->quaternspeed, c.halved ? 500u : 1000u);
        EXPECT_EQ(scene->morphspeed, c.halved ? 300u : 600u);
        EXPECT_EQ(scene->cameraspeed, c.halved ? 2u : 5u);
    }
}

TEST_F(BaseRunTest, ImportingTexturesLoadsEachPictureByItsNameInTheDirectory)
{
    zo_tbase *base = newbase();
    // The base holds both pictures at 4 by 4, while the files written below are 32 by 32 for sky
    // and 16 by 16 for skinpic. No file is written for lost, so the sizes tell which pictures were
    // replaced.
    zo_base_insertbitmap(base, picture("sky", 4, 4, 16));
    zo_base_insertbitmap(base, picture("lost", 4, 4, 16));
    for (zo_tbitmap *p : {picture("skinpic", 16, 16, 16), picture("sky", 32, 32, 16)}) {
        // a bare name finds the file of any picture extension
        ASSERT_EQ(zo_bitmap_saveall(p, (std::string(zo_bitmap_getname(p)) + ".tga").c_str()), 0);
        // Only the file is needed from here on, as the import makes its pictures from the files.
        zo_bitmap_free(p);
    }

    const int32_t lostsize = zo_base_getnamedbitmap(base, "lost")->sizex;
    zo_base_importtexture(base, "");
    // This material is looked up in the base's world and not in its picture list, so the import
    // has to cover both.
    zo_tmaterial3d *world = zo_world3d_getnamedmaterial3d(base->world, "skinpic");
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->bitmap->sizex, 16) << "the world's picture took the file's";
    EXPECT_TRUE(zotest::consoleSaw("Importing texture: skinpic"));
    EXPECT_EQ(zo_base_getnamedbitmap(base, "sky")->sizex, 32);
    EXPECT_TRUE(zotest::consoleSaw("Imported texture: sky"));
    EXPECT_TRUE(zotest::consoleSaw("Warning, file not found: lost"));
    EXPECT_EQ(zo_base_getnamedbitmap(base, "lost")->sizex, lostsize) << "kept as it was";

    zotest::consoleLines().clear();
    // The directory and the picture name are joined with a slash. A failed import leaves the
    // picture loaded before, which is why sky is still 32 wide at the end.
    zo_base_importtexture(base, "pics");
    EXPECT_TRUE(zotest::consoleSaw("Warning, file not found: pics/sky"));
    // a path longer than a name can be is simply not found
    const std::string deep(600, 'd');
    zotest::consoleLines().clear();
    zo_base_importtexture(base, deep.c_str());
    EXPECT_TRUE(zotest::consoleSaw("Warning, file not found: " + deep + "/sky"));
    EXPECT_EQ(zo_base_getnamedbitmap(base, "sky")->sizex, 32);
}

TEST_F(BaseRunTest, TheRegistrationListsEveryBaseFunctionWithItsKinds)
{
    const std::vector<Registration> regs = baseregistrations();
    // The total must equal the sum of the counts by kind below: 26 + 7 + 122 + 0 = 155. A new
    // binding changes both the total and one of the kinds.
    ASSERT_EQ(regs.size(), 155u);
    EXPECT_EQ(regs.front().name, "zo_base_ginstall");
    EXPECT_EQ(regs.back().name, "zo_base_printstatus");
    int32_t bykind[4] = {};
    std::set<std::string> names;
    for (const Registration &r : regs) {
        // A search that may only match at position 0 is a test for the prefix.
        EXPECT_EQ(r.name.rfind("zo_base_", 0), 0u) << r.name;
        EXPECT_NE(r.kinds, "?") << r.name << " has no argument kinds";
        EXPECT_TRUE(names.insert(r.name).second) << r.name << " twice";
        bykind[r.kind]++;
    }
    EXPECT_EQ(bykind[ZO_VUBREG_VOID], 26);
    EXPECT_EQ(bykind[ZO_VUBREG_FLOAT], 7);
    EXPECT_EQ(bykind[ZO_VUBREG_INT], 122);
    EXPECT_EQ(bykind[ZO_VUBREG_LONG], 0);
}

// Every binding that takes a base reports a null one and answers 0, getvuz and setvuz
// included.
TEST_F(BaseRunTest, EveryBindingReportsANullBaseAndAnswersZero)
{
    zo_vubtools_registerplugincallback();
    for (const Registration &r : baseregistrations()) {
        // The first letter of the kinds stands for the first argument, and 'o' there marks a
        // binding that takes an object. The others have no base to be null.
        if (r.kinds.empty() || r.kinds[0] != 'o')
            continue;
        SCOPED_TRACE(r.name);
        // The error count grows over the whole loop, so each binding is measured from its own
        // start.
        const int32_t errors = zotest::errorCount();
        // The null is the base and the zeros fill the slots behind it, so one list serves bindings
        // of different lengths.
        std::initializer_list<zotest::SlotArg> args = {nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        // The answer has to be fetched by the call that fits the registered kind.
        if (r.kind == ZO_VUBREG_FLOAT)
            EXPECT_EQ(zotest::callFloat(r.name.c_str(), args), 0.0f);
        else if (r.kind == ZO_VUBREG_VOID)
            EXPECT_EQ(zotest::callVoid(r.name.c_str(), args), nullptr);
        else
            EXPECT_EQ(zotest::callInt(r.name.c_str(), args), 0);
        // One binding may report more than one error, so this is a lower bound.
        EXPECT_GE(zotest::errorCount(), errors + 1);
    }
    EXPECT_EQ(zotest::callVoid("zo_base_getinstalledbase"), nullptr);
}

TEST_F(BaseRunTest, BindingsReachTheBaseThroughTheirArguments)
{
    zo_tbase *base = newbase();
    zo_vubtools_registerplugincallback();
    uint8_t *bytes = (uint8_t *)zo_mem_allocdebug(3, __FILE__, __LINE__);
    zotest::callInt("zo_base_setvuz", {base, 3, (void *)bytes});
    EXPECT_EQ(base->vuz, bytes);
    // The size comes back in slot 1 and the pointer in slot 2, the places in which setvuz took
    // them.
    zotest::callInt("zo_base_getvuz", {base, 0, nullptr});
    EXPECT_EQ(zotest::slotInt(1), 3);
    EXPECT_EQ(zotest::slotVoid(2), bytes);
    zotest::callInt("zo_base_install", {base});
    EXPECT_EQ(zotest::callVoid("zo_base_getinstalledbase"), base);
    EXPECT_EQ(zotest::callInt("zo_base_isinstalled", {base}), 1);
    zotest::callInt("zo_base_lockdisplay", {base});
    EXPECT_EQ(zotest::callInt("zo_base_getlockdisplay", {base}), 1);
    EXPECT_EQ(zotest::callFloat("zo_base_getdistancelod2", {base}), 2048.0f);
    // The quit value is not just a yes or no: manage hands back the same 3.
    zotest::callInt("zo_base_setflagquit", {base, 3});
    EXPECT_EQ(zotest::callInt("zo_base_manage", {base}), 3);
    zotest::callInt("zo_base_uninstall", {base});
    EXPECT_EQ(zo_base_isinstalled(base), 0);
    EXPECT_EQ(zo_base_generategeom(base, 0), 1) << "one model";
    EXPECT_EQ(zotest::callInt("zo_base_generategeom", {base, 0}), 0) << "the binding answers 0";
}

// The script tools' installer gives the base's names after the network's and before the
// models' and the localiser's.
TEST_F(BaseRunTest, TheToolsInstallerRegistersTheBaseInItsPlace)
{
    // The capture is written out again because baseregistrations runs the base's installer alone,
    // and the order between modules only shows when the tools' installer runs.
    registrations().clear();
    zo_tvubregobserver previous =
        zo_vub_setregisterobserver([](const char *name, int32_t kind, const char *kinds) {
            registrations().push_back({name, kind, kinds ? kinds : "?"});
        });
    // The pointer is merely non-null and points to no container, so nothing on this path may read
    // through it.
    zo_vubtools_ginstall((zo_tvub *)1);
    zo_vub_setregisterobserver(previous);
    // Gives the index of the first match. A missing name fails the test and gives the list's size,
    // so the comparisons below still have a defined value.
    auto position = [](const char *name) {
        const auto &r = registrations();
        for (size_t i = 0; i < r.size(); i++)
            if (r[i].name == name)
                return i;
        ADD_FAILURE() << "not registered: " << name;
        return r.size();
    };
    const size_t base = position("zo_base_ginstall");
    EXPECT_LT(position("zo_network_ginstall"), base);
    // A later base name is compared with the models' first one, to show that the base's block has
    // got that far before the models begin.
    EXPECT_LT(position("zo_base_setglobalshadowdistancelod2"), position("zo_model_ginstall"));
    EXPECT_LT(base, position("zo_localizer_ginstall"));
}
