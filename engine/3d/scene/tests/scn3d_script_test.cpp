// Script functions of scenes and objects: their places in the installer's list, result
// kinds, argument orders, null reports and the octree rule of the point setters.
#include <string>
#include <utility>
#include <vector>

#include "engine/3d/scene/tests/scene_fixture.h"
#include "engine/3d/scene/tests/script_names.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/data/zo_array.h"
#include "engine/script/zo_vubtools.h"
#include "engine/script/zo_vubwrap.h"
#include "tests/support/zo_testscript.h"

namespace
{

using zotest::callFloat;
using zotest::callInt;
using zotest::callVoid;
using zotest::errorCount;
using zotest::slotFloat;

using scenetest::countkind;
using scenetest::position;
using scenetest::registered;

// Tests compare it after watchoctree has set it to zero, so a count covers only what happened
// since that call.
int32_t released = 0;
void countrelease(void *)
{
    released++;
}

// Each test starts from a scene with one object, and that object is one triangle over three
// points. Scripts reach both through the raw pointers passed as arguments.
class Scn3dScriptTest : public SceneTest
{
protected:
    zo_tscn3d *scene = nullptr;
    // Points into scene->obj3d, so adding another object may move the array and leave it stale.
    zo_tobj3d *o = nullptr;

    void SetUp() override
    {
        SceneTest::SetUp();
        // The tests call script functions by name, so they have to be registered before the first
        // call.
        zo_vubtools_registerplugincallback();
        scene = zo_scn3d_new();
        zo_array_insertcelldebug(&scene->nbobj3d, (void **)&scene->obj3d, sizeof(zo_tobj3d), 0,
                                 "test", __LINE__);
        o = scene->obj3d;
        zo_obj3d_insertpoint(o, 0, 0, 0);
        zo_obj3d_insertpoint(o, 1, 0, 0);
        zo_obj3d_insertpoint(o, 0, 1, 0);
        zo_obj3d_insertface(o, 0, 1, 2);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the scene goes first, while what the base class set up still
        // exists.
        zo_scn3d_free(scene);
        SceneTest::TearDown();
    }
    // An octree whose drop is counted.
    void watchoctree()
    {
        // The entry gives the octree something to drop. Parent and callback are then set by hand,
        // so that dropping it ends in countrelease.
        zo_octree_appendentry(&o->octree.nbexclude, &o->octree.exclude, 0, nullptr);
        o->octree.parent = o;
        o->octree.callback = countrelease;
        released = 0;
    }
};

} // namespace

TEST_F(Scn3dScriptTest, NamesJoinTheInstallerAfterTheirNeighbours)
{
    auto scn3d = registered(zo_scn3d_ginstall, nullptr);
    ASSERT_FALSE(scn3d.empty());
    EXPECT_EQ(scn3d.front().first, "zo_scn3d_ginstall");
    // A function that hands back a pointer is listed as VOID, one that hands back a number as INT
    // or FLOAT.
    EXPECT_EQ(scn3d[position(scn3d, "zo_scn3d_new")].second, ZO_VUBREG_VOID);
    EXPECT_EQ(scn3d[position(scn3d, "zo_scn3d_getcount")].second, ZO_VUBREG_INT);
    EXPECT_LT(position(scn3d, "zo_scn3d_free"), position(scn3d, "zo_scn3d_getname"));

    auto obj3d = registered(zo_obj3d_ginstall, nullptr);
    ASSERT_FALSE(obj3d.empty());
    EXPECT_EQ(obj3d.front().first, "zo_obj3d_ginstall");
    EXPECT_EQ(obj3d[position(obj3d, "zo_obj3d_getsphere")].second, ZO_VUBREG_FLOAT);
    EXPECT_EQ(obj3d[position(obj3d, "zo_obj3d_getabsmatrix")].second, ZO_VUBREG_VOID);

    auto all = registered(zo_vubtools_ginstall, (zo_tvub *)1);
    const size_t s = position(all, "zo_scn3d_ginstall"), b = position(all, "zo_obj3d_ginstall");
    // A position has to lie inside the list before the entry in front of it can be read.
    ASSERT_LT(s, all.size());
    ASSERT_LT(b, all.size());
    // rfind with start 0 can match only at the first character, so this is a test for a name
    // prefix.
    EXPECT_EQ(all[s - 1].first.rfind("zo_soundmixer_", 0), 0u) << all[s - 1].first;
    EXPECT_EQ(all[b - 1].first.rfind("zo_mouse_", 0), 0u) << all[b - 1].first;
}

TEST_F(Scn3dScriptTest, SceneWrappers)
{
    // Errors are counted from this starting value, so reports made earlier do not matter.
    const int32_t errors = errorCount();
    EXPECT_EQ(callInt("zo_scn3d_getcameracount", {nullptr}), 0);
    EXPECT_EQ(errorCount(), errors + 1) << "a null scene is reported";
    EXPECT_EQ(callInt("zo_scn3d_getobj3dindex", {scene, nullptr}), 0);
    EXPECT_EQ(errorCount(), errors + 2) << "a null object is reported too";

    // The script order is position first, then angles. The C++ zo_scn3d_setcamera takes them the
    // other way round.
    callInt("zo_scn3d_setcamera", {scene, 1.0f, 2.0f, 3.0f, 8202, 20, 30});
    EXPECT_EQ(scene->camerax, 1.0f);
    EXPECT_EQ(scene->cameraz, 3.0f);
    // The three floats are places for results. Slots count from the scene at 0, so slot 2 is y.
    callInt("zo_scn3d_getcamera", {scene, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(slotFloat(2), 2.0f);

    callInt("zo_scn3d_setcameraspeed", {scene, 256});
    callInt("zo_scn3d_setcameracount", {scene, 3});
    // Camera count 3 at speed 256 is kept as counter 768, and reading it back fits 768 * 256 /
    // 65536 = 3.
    EXPECT_EQ(callInt("zo_scn3d_getcount", {scene}), 768);
    EXPECT_EQ(callInt("zo_scn3d_getcameracount", {scene}), 3);
    int handle;
    callInt("zo_scn3d_setstaticgeomhandle", {scene, &handle});
    EXPECT_EQ(callVoid("zo_scn3d_getstaticgeomhandle", {scene}), &handle);
    // The handle is the address of a local variable, so it is taken out before TearDown frees the
    // scene.
    scene->staticgeom = nullptr;
}

TEST_F(Scn3dScriptTest, ObjectWrappers)
{
    const int32_t errors = errorCount();
    EXPECT_EQ(callFloat("zo_obj3d_getsphere", {nullptr}), 0.0f);
    EXPECT_EQ(errorCount(), errors + 1);
    callInt("zo_obj3d_changepivot", {nullptr, 1.0f, 2.0f, 3.0f});
    callInt("zo_obj3d_centerpivoty", {nullptr});
    EXPECT_EQ(errorCount(), errors + 1) << "the pivot operations take a null object quietly";

    watchoctree();
    callInt("zo_obj3d_setpointdst3d", {o, 0, 1.0f, 2.0f, 3.0f});
    EXPECT_EQ(released, 0) << "the work buffer is missing and the octree stays";
    // The object has points 0 to 2, so index 3 is the first one past the end.
    callInt("zo_obj3d_setpointsrc3d", {o, 3, 1.0f, 2.0f, 3.0f});
    EXPECT_EQ(released, 0) << "an index out of range changes nothing";
    // The first call that really moves a point, and the only one that may drop the octree.
    callInt("zo_obj3d_setpointsrc3d", {o, 1, 7.0f, 8.0f, 9.0f});
    EXPECT_EQ(released, 1);
    // Coordinates lie flat, three to a point, so the x of point 1 is at 3 * 1 = 3.
    EXPECT_EQ(o->point[3], 7.0f);

    // the getter takes (corner, channel), the setter (channel, corner)
    callInt("zo_obj3d_setpointfacecoordmap", {o, 0, 1, 2, 0.5f, 0.25f});
    // Channel 1 of corner 2. The only face starts at facepoint 0, so the corner number is also the
    // index.
    EXPECT_EQ(o->facepoint[2].u[1], 0.5f);
    callInt("zo_obj3d_getpointfacecoordmap", {o, 0, 2, 1, 0.0f, 0.0f});
    EXPECT_EQ(slotFloat(4), 0.5f);
    EXPECT_EQ(slotFloat(5), 0.25f);

    // The argument is not the value read back: 0 goes in and the getter answers 1.
    callInt("zo_obj3d_setforcenormal", {o, 0});
    EXPECT_EQ(callInt("zo_obj3d_getforcenormal", {o}), 1);
    callInt("zo_obj3d_setenvmap", {o});
    callInt("zo_obj3d_unsetenvmap", {o});
    EXPECT_EQ(callInt("zo_obj3d_getenvmap", {o}), 0);
    EXPECT_EQ(callInt("zo_obj3d_getnbtriangle", {o}), 1);
}
