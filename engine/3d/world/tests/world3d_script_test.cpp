// The world's script names: their order and result kinds, argument orders and the
// values written back, the null reports and the two silent names, the script-only
// operations on portals and occluders, and a compiled script driving a world by name.
#include "engine/3d/world/tests/world3d_run_fixture.h"

#include "engine/3d/scene/tests/script_names.h"
#include "engine/script/tests/tools_fixture.h"
#include "engine/script/zo_vubtools.h"
#include "engine/script/zo_vubtools_build.h"
#include "tests/support/zo_testscript.h"

using zotest::callFloat;
using zotest::callInt;
using zotest::callVoid;
using zotest::errorCount;
using zotest::slotFloat;
using zotest::slotInt;
using zotest::slotVoid;

namespace
{

// Calls the world's script functions by their registered names and compares the answers with the
// fields of the world record. callInt, callVoid and callFloat pass an argument list, and the slot
// readers then fetch what the function wrote back, counted from 0, so slot 0 is usually the world
// and slot 1 the argument after it. The worlds come from the run fixture, whose TearDown frees
// those in its list. The last test leaves that path: it compiles a script from text, runs it and
// reads the script's variables.
class WorldScript : public WorldRunTest
{
protected:
    void SetUp() override
    {
        // The base goes first because it brings up the engine and the recorder; the script names
        // are registered on top of that.
        WorldRunTest::SetUp();
        zo_vubtools_registerplugincallback();
    }
};

TEST_F(WorldScript, TheNamesComeInTheirOrderWithTheirKinds)
{
    // The kind is that of the result. V covers strings as well as records, as getname and
    // getportalname show, and F occurs once, for getoccluderradius.
    const int32_t I = ZO_VUBREG_INT, V = ZO_VUBREG_VOID, F = ZO_VUBREG_FLOAT;
    // Names stand without their prefix and in registration order. They are compared by index, so a
    // name added in the middle of the installer must be added at the same place here.
    const scenetest::names expect = {
        {"ginstall", I},
        {"getparentclass", V},
        {"setparentclass", I},
        {"new", V},
        {"load", V},
        {"loadchunck", V},
        {"save", I},
        {"savechunck", I},
        {"free", I},
        {"insertoctree", I},
        {"deleteoctree", I},
        {"generategeom", I},
        {"createemptyworld3d", V},
        {"updatescn3d", I},
        {"freescn3d", I},
        {"insertsector", I},
        {"deletesector", I},
        {"getnbsector", I},
        {"getindexedsector", V},
        {"getnamedsector", V},
        {"getsectorindex", I},
        {"linksector", I},
        {"unlinksector", I},
        {"getsectorscn3d", V},
        {"testsector", I},
        {"getcurrentsector", I},
        {"issectorrendered", I},
        {"issectorlinked", I},
        {"issphereboxvisible", I},
        {"issphereboxsectorvisible", I},
        {"issphereboxoccludervisible", I},
        {"check", I},
        {"build", V},
        {"converttoscn3d", V},
        {"getflagstaticgeom", I},
        {"setflagstaticgeom", I},
        {"getflagdynamicgeom", I},
        {"setflagdynamicgeom", I},
        {"install", I},
        {"uninstall", I},
        {"sortmaterial3d", I},
        {"installmaterial3d", I},
        {"uninstallmaterial3d", I},
        {"ismaterial3dinstalled", I},
        {"isinstalled", I},
        {"installskin", I},
        {"uninstallskin", I},
        {"startdisplay", I},
        {"enddisplay", I},
        {"addambient", I},
        {"addomni", I},
        {"printstatus", I},
        {"testcol3dcylinder", I},
        {"testcol3dsphere", I},
        {"setuserptr", I},
        {"getuserptr", V},
        {"getuserdata", I},
        {"setuserdata", I},
        {"freeuserdata", I},
        {"getname", V},
        {"setname", I},
        {"getcamera", I},
        {"setcamera", I},
        {"getmatrix", V},
        {"insertmaterial3d", I},
        {"getnbmaterial3d", I},
        {"getindexedmaterial3d", V},
        {"getnamedmaterial3d", V},
        {"getmaterial3dindex", I},
        {"getsectorlastportalparam", I},
        {"getnbportal", I},
        {"getnamedportal", I},
        {"getportalname", V},
        {"getportallink", I},
        {"lockportal", I},
        {"unlockportal", I},
        {"isportallocked", I},
        {"getnboccluder", I},
        {"getoccludertype", I},
        {"getoccluderpos", I},
        {"getoccluderradius", F},
        {"getoccludersize", I},
    };
    scenetest::names got = scenetest::registered(zo_world3d_ginstall, nullptr);
    // Fatal on a mismatch, since the loop below indexes both lists with the same i.
    ASSERT_EQ(got.size(), expect.size());
    for (size_t i = 0; i < got.size(); i++) {
        EXPECT_EQ(got[i].first, "zo_world3d_" + expect[i].first) << i;
        EXPECT_EQ(got[i].second, expect[i].second) << expect[i].first;
    }
    // the installer's list takes the world after the toolkit
    scenetest::names all = scenetest::registered(zo_vubtools_ginstall, (zo_tvub *)1);
    // The bounds use the first and the last world name, so the world's block has to lie between
    // the winbox names and the xarray names.
    EXPECT_LT(scenetest::position(all, "zo_winbox_ginstall"),
              scenetest::position(all, "zo_world3d_ginstall"));
    EXPECT_LT(scenetest::position(all, "zo_world3d_getoccludersize"),
              scenetest::position(all, "zo_xarray_ginstall"));
}

TEST_F(WorldScript, CameraArgumentsComePositionFirstAndGoBackOut)
{
    // Sector 0 runs from z = 0 to -100 and sector 1 from -100 to -200, so the camera set at z =
    // -130 belongs to sector 1.
    zo_tworld3d *w = corridor(2);
    // Scripts give the position before the angles, while the C function takes the angles first, as
    // frame() in the fixture does. The values all differ in meaning, so a swapped pair would show
    // in the fields below.
    callInt("zo_world3d_setcamera", {w, 10.0f, 20.0f, -130.0f, 2048, 0, 8193});
    EXPECT_EQ(w->camerax, 10.0f);
    EXPECT_EQ(w->cameray, 20.0f);
    EXPECT_EQ(w->cameraz, -130.0f);
    EXPECT_EQ(w->cameraax, 2048) << "a quarter turn about x";
    // Angles wrap at a full turn of 8192 units: 8193 is stored as 1.
    EXPECT_EQ(w->cameraaz, 1);
    EXPECT_NEAR(w->cameramatrix.cell[5], -1.0f, 1e-6f);
    EXPECT_EQ(callInt("zo_world3d_getcurrentsector", {w}), 1);
    // The zeros are only places to write to. The third angle comes back as the wrapped 1, not as
    // the 8193 that was passed in.
    callInt("zo_world3d_getcamera", {w, 0.0f, 0.0f, 0.0f, 0, 0, 0});
    EXPECT_EQ(slotFloat(1), 10.0f);
    EXPECT_EQ(slotFloat(3), -130.0f);
    EXPECT_EQ(slotInt(4), 2048);
    EXPECT_EQ(slotInt(6), 1);
    // the draw value of enddisplay is its second argument
    recorder->clear();
    callInt("zo_world3d_startdisplay", {w, 3});
    // With a draw value of 0 the frame is closed without sending a vertex, and the engine's
    // display count still ends at 0.
    callInt("zo_world3d_enddisplay", {w, 0});
    EXPECT_EQ(recorder->count("render3dvertex"), 0);
    EXPECT_EQ(ptr_teng3d->nbdisplay, 0);
}

TEST_F(WorldScript, NullWorldsAreReportedExceptByTheSilentNames)
{
    // Errors are counted from here, so reports made during set-up do not matter.
    const int32_t before = errorCount();
    // A null world answers the zero of the result's kind: 0, a null pointer or 0.0.
    EXPECT_EQ(callInt("zo_world3d_getnbsector", {nullptr}), 0);
    EXPECT_EQ(callVoid("zo_world3d_getmatrix", {nullptr}), nullptr);
    EXPECT_EQ(callFloat("zo_world3d_getoccluderradius", {nullptr, 0, 0}), 0.0f);
    callInt("zo_world3d_setcamera", {nullptr, 1.0f, 2.0f, 3.0f, 0, 0, 0});
    // The first argument of linksector is a sector, not a world; a null one is reported in the
    // same way.
    callInt("zo_world3d_linksector", {nullptr, 1, 0});
    EXPECT_EQ(errorCount(), before + 5);
    callInt("zo_world3d_setname", {nullptr, "x"});
    // The values 4 to 9 are recognisable, so a slot that was cleared or overwritten would be
    // noticed below.
    callInt("zo_world3d_getcamera", {nullptr, 4.0f, 5.0f, 6.0f, 7, 8, 9});
    EXPECT_EQ(errorCount(), before + 5) << "setname and getcamera are silent";
    EXPECT_EQ(slotFloat(2), 5.0f) << "getcamera of no world sets nothing";
    EXPECT_EQ(slotInt(6), 9);
}

TEST_F(WorldScript, InstallingANullSkinIsReported)
{
    // The world is valid, so the two reports can only come from the null skin, one for each call.
    zo_tworld3d *w = emptyworld();
    const int32_t before = errorCount();
    callInt("zo_world3d_installskin", {w, nullptr, 0});
    callInt("zo_world3d_uninstallskin", {w, nullptr, 0});
    EXPECT_EQ(errorCount(), before + 2);
}

TEST_F(WorldScript, NewWorldsLinksFlagsAndNames)
{
    auto *w = (zo_tworld3d *)callVoid("zo_world3d_new", {"fresh"});
    ASSERT_NE(w, nullptr);
    // From here TearDown frees the world. The null check has to come first, because TearDown reads
    // the flags of each entry.
    worlds.push_back(w);
    EXPECT_STREQ(w->name, "fresh");
    EXPECT_EQ(w->nbsector, 0);
    callInt("zo_world3d_setname", {w, "renamed"});
    EXPECT_STREQ((char *)callVoid("zo_world3d_getname", {w}), "renamed");
    // geometry flags: the script says on, the flag says off
    EXPECT_EQ(callInt("zo_world3d_getflagstaticgeom", {w}), 1);
    callInt("zo_world3d_setflagstaticgeom", {w, 0});
    // The whole flag word is compared, which also shows that no other bit was touched.
    EXPECT_EQ(w->flags, (uint32_t)ZO_WORLD3D_NOSTATICGEOM);
    EXPECT_EQ(callInt("zo_world3d_getflagstaticgeom", {w}), 0);
    callInt("zo_world3d_setflagdynamicgeom", {w, 0});
    // Any value but 0 means on: 5 clears the static bit and leaves the dynamic one that was set
    // just before.
    callInt("zo_world3d_setflagstaticgeom", {w, 5});
    EXPECT_EQ(w->flags, (uint32_t)ZO_WORLD3D_NODYNAMICGEOM);
    EXPECT_EQ(callInt("zo_world3d_getflagdynamicgeom", {w}), 0);
    EXPECT_EQ(callInt("zo_world3d_isinstalled", {w}), 0);
    // linksector adds one portal per link
    zo_tworld3d *c = corridor(2);
    // The address stays good because the calls below change this sector's portal array, not the
    // world's sector array.
    zo_tworld3dsector *s0 = &c->sector[0];
    // The arguments are sector, link and object. corridor() already linked sector 0 to 1, so this
    // call adds nothing, although it names another object.
    callInt("zo_world3d_linksector", {s0, 1, 3});
    EXPECT_EQ(s0->nbportal, 1) << "already linked to 1";
    callInt("zo_world3d_linksector", {s0, 0, 2});
    // The second link to sector 0 is dropped too, and the portal keeps object 2 from the first
    // call.
    callInt("zo_world3d_linksector", {s0, 0, 1});
    ASSERT_EQ(s0->nbportal, 2);
    EXPECT_EQ(s0->portal[1].link, 0);
    EXPECT_EQ(s0->portal[1].object, 2);
    EXPECT_EQ(s0->portal[1].flags, 0);
}

TEST_F(WorldScript, PortalAndOccluderNamesAnswerByIndexAndGuardTheirRanges)
{
    zo_tworld3d *w = corridor(2);
    // One frame from inside sector 0 looks through portal_on, which gives sector 1 the clip sphere
    // read further down.
    frame(w, -10.0f);
    // Each field gets its own number: position 1 2 3, radius 4, half sizes 5 6 7.
    addoccluder(w, 1, ZO_WORLD3D_OCCLUDERBOX, 1, 2, 3, 4, 5, 6, 7);
    // The name is matched without regard to case, and the answer is an index into the sector's
    // portals, not into its objects.
    EXPECT_EQ(callInt("zo_world3d_getnamedportal", {w, 1, "PORTAL_BACK"}), 0);
    // Sector 1 has an object called portal_on, but in a corridor of two no portal uses it, so the
    // answer is -1.
    EXPECT_EQ(callInt("zo_world3d_getnamedportal", {w, 1, "portal_on"}), -1);
    EXPECT_EQ(callInt("zo_world3d_getnamedportal", {w, 5, "portal_back"}), -1);
    EXPECT_STREQ((char *)callVoid("zo_world3d_getportalname", {w, 0, 0}), "portal_on");
    EXPECT_EQ(callInt("zo_world3d_getportallink", {w, 1, 0}), 0);
    struct Range {
        int32_t sector, portal;
    };
    // One past the last portal, one past the last sector, then a negative index for each. Reading
    // gives -1, and locking is ignored.
    for (const Range r : {Range{1, 1}, Range{2, 0}, Range{-1, 0}, Range{0, -1}}) {
        EXPECT_EQ(callInt("zo_world3d_getportallink", {w, r.sector, r.portal}), -1);
        callInt("zo_world3d_lockportal", {w, r.sector, r.portal});
        EXPECT_EQ(callInt("zo_world3d_isportallocked", {w, r.sector, r.portal}), 0);
    }
    callInt("zo_world3d_lockportal", {w, 0, 0});
    EXPECT_EQ(callInt("zo_world3d_isportallocked", {w, 0, 0}), 1);
    EXPECT_TRUE(w->sector[0].portal[0].flags & ZO_WORLD3D_PORTALLOCKED);
    callInt("zo_world3d_unlockportal", {w, 0, 0});
    EXPECT_EQ(callInt("zo_world3d_isportallocked", {w, 0, 0}), 0);
    // the clip sphere sector 1 was drawn through
    EXPECT_EQ(callInt("zo_world3d_getsectorlastportalparam", {w, 1, 0.f, 0.f, 0.f, 0.f}), 0);
    EXPECT_EQ(slotFloat(4), w->sector[1].clipz);
    EXPECT_EQ(slotFloat(5), w->sector[1].clipradius);
    EXPECT_EQ(callInt("zo_world3d_getsectorlastportalparam", {w, 9, 1.f, 2.f, 3.f, 4.f}), 0);
    EXPECT_EQ(slotFloat(2), 1.0f) << "a sector outside the world writes nothing";
    EXPECT_EQ(slotFloat(5), 4.0f);
    // occluders
    EXPECT_EQ(callInt("zo_world3d_getnboccluder", {w, 1}), 1);
    EXPECT_EQ(callInt("zo_world3d_getoccludertype", {w, 1, 0}), 1);
    EXPECT_EQ(callFloat("zo_world3d_getoccluderradius", {w, 1, 0}), 4.0f);
    EXPECT_EQ(callFloat("zo_world3d_getoccluderradius", {w, 1, 1}), 0.0f);
    callInt("zo_world3d_getoccludersize", {w, 1, 0, 0.f, 0.f, 0.f});
    EXPECT_EQ(slotFloat(3), 5.0f);
    EXPECT_EQ(slotFloat(5), 7.0f);
    // Unlike getsectorlastportalparam, this one does write when nothing is found: the 9s are
    // replaced by zeros.
    callInt("zo_world3d_getoccludersize", {w, 0, 0, 9.f, 9.f, 9.f});
    EXPECT_EQ(slotFloat(4), 0.0f) << "no occluder: zeros";
    callInt("zo_world3d_getoccluderpos", {w, 1, 0, 0.f, 0.f, 0.f});
    EXPECT_EQ(slotFloat(4), 2.0f);
}

TEST_F(WorldScript, CollisionOutputsGoBackToTheirArguments)
{
    zo_tworld3d *w = corridor(1);
    // The crate's front face is at z = -45. A sphere of radius 3 at -43 reaches to -46, so it is
    // pushed back to -45 + 3 = -42, with the normal along +z.
    EXPECT_NE(callInt("zo_world3d_testcol3dsphere",
                      {w, 0, 0.f, 0.f, -43.f, 3.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f}),
              0);
    EXPECT_NEAR(slotFloat(8), -42.0f, 1e-3f);
    EXPECT_NEAR(slotFloat(11), 1.0f, 1e-4f);
    // The path from z = -30 to -60 crosses the same face at -45, so the destination must stop in
    // front of it.
    EXPECT_NE(callInt("zo_world3d_testcol3dcylinder",
                      {w, 0, 0.f, 0.f, -30.f, 1.f, 0.f, 0.f, -60.f, 0.f, 0.f, 0.f}),
              0);
    EXPECT_GT(slotFloat(8), -46.0f) << "the destination comes back shortened";
    EXPECT_NEAR(slotFloat(11), 1.0f, 1e-4f);
    // The 99 and the world's address are junk on purpose: both slots must be overwritten when
    // there is no user data.
    callInt("zo_world3d_getuserdata", {w, 99, (void *)w});
    EXPECT_EQ(slotInt(1), 0) << "no user data";
    EXPECT_EQ(slotVoid(2), nullptr);
}

class WorldCompiled : public vubctest::ToolsTest
{
};

TEST_F(WorldCompiled, AScriptSetsTheCameraAndReadsTheSectorByName)
{
    put("camera.vub", "goto const::main\n"
                      "label main\n"
                      "$a40 = zo_world3d_createemptyworld3d()\n"
                      "zo_world3d_setcamera($a40, 10.0, 20.0, 30.0, 2048, 0, 0)\n"
                      "$d41 = zo_world3d_getcurrentsector($a40)\n"
                      "$d42 = zo_world3d_getnbsector($a40)\n"
                      "end 0\n");
    zo_tvub *c = zo_vubtools_compile("camera.vub");
    ASSERT_NE(c, nullptr) << consoletext();
    ASSERT_TRUE(runMain(c));
    // A script variable takes three cells. The pointer of $a40 is read from the third cell, the
    // integers of $d41 and $d42 from the first.
    auto *w = (zo_tworld3d *)ptr_tvubcontainer->variables[3 * 40 + 2].value;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(ptr_tvubcontainer->variables[3 * 41].value, 0) << "inside the empty world's cube";
    EXPECT_EQ(ptr_tvubcontainer->variables[3 * 42].value, 1);
    EXPECT_EQ(w->camerax, 10.0f);
    EXPECT_EQ(w->cameraz, 30.0f);
    EXPECT_EQ(w->cameraax, 2048);
    // This fixture keeps no list of worlds, so the one made by the script is freed by hand.
    zo_world3d_free(w);
}

} // namespace
