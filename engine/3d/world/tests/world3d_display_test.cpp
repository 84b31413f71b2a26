// Worlds at run time on the recording back end: installation and the shared materials,
// the camera, nested world frames, the portal walk and its bits, the occluders, the
// lights of rendered sectors and the status report.
#include "engine/3d/world/tests/world3d_run_fixture.h"

#include "engine/3d/world/tests/world_fixture.h"

#include <cmath>

#include "engine/3d/scene/zo_material3d.h"
#include "engine/kernel/zo_profile.h"
#include "engine/picture/zo_bitmap.h"
#include "tests/support/zo_testconsole.h"

namespace
{

class WorldDisplay : public WorldRunTest
{
protected:
    // This frame's value of the profiler's "Sector" element.
    static int32_t sectorcount()
    {
        return ((zo_tprofileelement *)zo_xarray_getcell(ptr_tprofile->element, ZO_PROFILE_SECTOR,
                                                        0))
            ->value;
    }
};

TEST_F(WorldDisplay, NestedFramesDrawOnceAtTheOutermostEnd)
{
    zo_tworld3d *w = corridor(2);
    zo_world3d_setcamera(w, 0, 0, 0, 0.0f, 0.0f, -10.0f);
    recorder->clear();
    // The two starts pass different times to show which one counts: the inner start overwrites 7
    // with 9, and the scenes are later drawn at 9.
    zo_world3d_startdisplay(w, 7);
    zo_world3d_startdisplay(w, 9);
    EXPECT_EQ(ptr_teng3d->nbdisplay, 1) << "only the outermost start opens the 3D frame";
    EXPECT_EQ(w->displaydepth, 2);
    EXPECT_EQ(w->displaytime, 9);
    zo_world3d_enddisplay(w, 1);
    EXPECT_EQ(recorder->count("render3dvertex"), 0) << "an inner end draws nothing";
    EXPECT_EQ(ptr_teng3d->nbdisplay, 1);
    zo_world3d_enddisplay(w, 1);
    EXPECT_GT(recorder->count("render3dvertex"), 0);
    EXPECT_EQ(ptr_teng3d->nbdisplay, 0);
    EXPECT_EQ(w->sector[0].scene->counter, 9u) << "the scenes take the display time";

    // draw 0 closes the frame without drawing or touching the sector bits
    const uint32_t before = sectorflags(w, 1);
    recorder->clear();
    // Time 0 and draw 0 are used after a drawn frame, so sector 1 already has bits set that a
    // wrongly run walk could change.
    zo_world3d_startdisplay(w, 0);
    zo_world3d_enddisplay(w, 0);
    EXPECT_EQ(recorder->count("render3dvertex"), 0);
    EXPECT_EQ(ptr_teng3d->nbdisplay, 0);
    EXPECT_EQ(sectorflags(w, 1), before);
}

TEST_F(WorldDisplay, AnEndWithoutStartIsReportedAndTheDepthStaysZero)
{
    zo_tworld3d *w = corridor(1);
    // If the depth fell to -1 here, the next start would only bring it back to 0 and would no
    // longer count as the outermost one, which is why a normal frame follows.
    zo_world3d_enddisplay(w, 1);
    EXPECT_EQ(w->displaydepth, 0);
    EXPECT_TRUE(zotest::consoleSaw("Message: Error, zo_world3d::startdisplay() was not called!"))
        << zotest::consoleText();
    EXPECT_EQ(ptr_teng3d->nbdisplay, 0);
    // the next frame pair still works
    EXPECT_GT(frame(w, -10.0f), 0);
    EXPECT_EQ(w->displaydepth, 0);
}

TEST_F(WorldDisplay, TheWalkDrawsTheCameraSectorAndWhatItsPortalShows)
{
    zo_tworld3d *w = corridor(3);
    EXPECT_GT(frame(w, -10.0f), 0);
    EXPECT_EQ(w->currentsector, 0);
    // The value 3 is two bits: 1 for a sector the walk has looked at and 2 for one it has
    // rendered. A sector that is looked at and refused keeps 1 alone.
    EXPECT_EQ(sectorflags(w, 0), 3u);
    EXPECT_EQ(sectorflags(w, 1), 3u) << "seen through portal_on";
    EXPECT_TRUE(drawn(w, 0));
    EXPECT_TRUE(drawn(w, 1));
    EXPECT_EQ(w->sector[0].clipradius, 0.0f) << "the camera's sector is not clipped";
    const zo_tobj3d &portal = w->sector[0].scene->obj3d[indexof(w->sector[0].scene, "portal_on")];
    // A sector seen through a portal is clipped to that portal's bounding sphere, so it takes over
    // the radius and the sphere's centre, which is the object's position plus the sphere offset.
    EXPECT_FLOAT_EQ(w->sector[1].clipradius, portal.radius);
    EXPECT_FLOAT_EQ(w->sector[1].clipz, portal.posz + portal.spherez);
    EXPECT_TRUE(w->sector[0].portal[0].flags & ZO_WORLD3D_PORTALCROSSED);
    // sector 1 looks back at the rendered sector 0 (portal 0) and on at sector 2
    EXPECT_TRUE(w->sector[1].portal[1].flags & ZO_WORLD3D_PORTALCROSSED);
    EXPECT_FALSE(w->sector[1].portal[0].flags & ZO_WORLD3D_PORTALCROSSED)
        << "the portal back to a rendered sector is not crossed";
    // The answer is the rendered bit itself, 2, and not 1, so callers should test it against zero.
    EXPECT_EQ(zo_world3d_issectorrendered(w, 0), 2);
    EXPECT_EQ(sectorflags(w, 2), 3u) << "seen through both portals";
    const zo_tobj3d &next = w->sector[1].scene->obj3d[indexof(w->sector[1].scene, "portal_on")];
    EXPECT_FLOAT_EQ(w->sector[2].clipradius, next.radius);
}

TEST_F(WorldDisplay, APortalOutsideWhatTheIncomingPortalShowsOpensNothing)
{
    // sector 1 leads on through a portal far to the side of sector 0's portal
    zo_tworld3d *w = corridor(3);
    zo_tscn3d *s1 = w->sector[1].scene;
    // The box has a bounding radius of about 14.2, so at x = 48 it starts near 33.8. The first
    // portal's radius of 28.3, seen from depth 85, widens to only about 32 at depth 96.
    zo_scn3d_createbox(s1, "portal_side", 48, 0, -106, 1, 10, 10, 0, 2, 255, 0, 0, 255);
    // The octree is built after the box is added, so that it covers the new object as well.
    zo_world3d_insertoctree(w);
    // A portal entry names its box by object index. Changing only the index moves the opening
    // while the link to sector 2 stays.
    w->sector[1].portal[1].object = indexof(s1, "portal_side");
    frame(w, -10.0f);
    EXPECT_EQ(sectorflags(w, 1), 3u);
    EXPECT_EQ(sectorflags(w, 2), 1u) << "looked at, not drawn";
    EXPECT_FALSE(w->sector[1].portal[1].flags & ZO_WORLD3D_PORTALCROSSED);
    EXPECT_FALSE(drawn(w, 2));
}

TEST_F(WorldDisplay, ALockedPortalIsNeverCrossedAndItsSectorIsOnlyReached)
{
    zo_tworld3d *w = corridor(2);
    w->sector[0].portal[0].flags |= ZO_WORLD3D_PORTALLOCKED;
    frame(w, -10.0f);
    EXPECT_EQ(sectorflags(w, 0), 3u);
    EXPECT_EQ(sectorflags(w, 1), 1u) << "reached, not rendered";
    EXPECT_FALSE(drawn(w, 1));
    EXPECT_FALSE(w->sector[0].portal[0].flags & ZO_WORLD3D_PORTALCROSSED);
    // Comparing the whole flag word shows that the walk neither cleared the lock nor added another
    // bit.
    EXPECT_EQ(w->sector[0].portal[0].flags, ZO_WORLD3D_PORTALLOCKED);
}

TEST_F(WorldDisplay, AHiddenPortalBackToTheIncomingSectorIsNotWalked)
{
    // a hidden portal skips the rendered test: only the incoming-sector rule keeps the
    // walk from drawing sector 0 a second time
    zo_tworld3d *single = corridor(2);
    // This is the reference world: its sector 1 has the same hidden box but no portal entry back
    // to sector 0. The two frame results can then differ only if the other world draws sector 0
    // again.
    zo_world3d_unlinksector(&single->sector[1], 0);
    zo_obj3d_hide(zo_scn3d_getnamedobj3d(single->sector[1].scene, "portal_back"));
    const int32_t alone = frame(single, -10.0f);
    zo_tworld3d *w = corridor(2);
    zo_obj3d_hide(&w->sector[1].scene->obj3d[w->sector[1].portal[0].object]);
    EXPECT_EQ(frame(w, -10.0f), alone) << "sector 0 drawn once";
    EXPECT_EQ(sectorflags(w, 1), 3u);
    EXPECT_TRUE(w->sector[1].portal[0].flags & ZO_WORLD3D_PORTALCROSSED)
        << "crossed before the walk would go in";
}

TEST_F(WorldDisplay, ASectorEnteredThroughAHiddenPortalOpensNoOther)
{
    zo_tworld3d *w = corridor(3);
    zo_obj3d_hide(&w->sector[0].scene->obj3d[w->sector[0].portal[0].object]);
    frame(w, -10.0f);
    EXPECT_EQ(sectorflags(w, 1), 3u);
    // A clip radius of 0 means no clipping, the same value the camera's own sector gets. A hidden
    // portal has no visible opening to clip to.
    EXPECT_EQ(w->sector[1].clipradius, 0.0f) << "drawn unclipped";
    EXPECT_EQ(sectorflags(w, 2), 0u) << "not even looked at";
    for (int32_t q = 0; q < w->sector[1].nbportal; q++)
        EXPECT_FALSE(w->sector[1].portal[q].flags & ZO_WORLD3D_PORTALCROSSED) << q;
}

TEST_F(WorldDisplay, ACameraNearerThanTheRootOfThePortalRadiusDrawsUnclipped)
{
    // portal_on of sector 0: centre z = -95, radius sqrt(801) ~ 28.3
    struct Case {
        float camera;
        bool clipped;
    };
    // The limit is the square root of the radius, about 5.3 for 28.3. From z = -90 the portal
    // centre is 5 away, so sector 1 is drawn whole; from -80 it is 15 away and sector 1 is
    // clipped.
    for (const Case &c : {Case{-90.0f, false}, Case{-80.0f, true}}) {
        zo_tworld3d *w = corridor(2);
        frame(w, c.camera);
        // Both camera positions must still lie in sector 0. In sector 1 the clip radius would be 0
        // for a different reason.
        ASSERT_EQ(w->currentsector, 0);
        ASSERT_EQ(sectorflags(w, 1), 3u) << c.camera;
        EXPECT_EQ(w->sector[1].clipradius != 0.0f, c.clipped) << c.camera;
    }
}

TEST_F(WorldDisplay, AChainOfPortalsDeeperThanTheCapDrawsNoFurther)
{
    // Three sectors more than the cap allows, so that several must stay untouched, not just the
    // last one of the corridor.
    const int32_t n = ZO_WORLD3D_MAXPORTALDEPTH + 3;
    zo_tworld3d *w = corridor(n);
    // The far plane is pushed beyond the end of the corridor, so the depth cap is what stops the
    // walk and not the clipping distance.
    zo_eng3d_setclipping(zo_eng3d_getclippingxmin(), zo_eng3d_getclippingxmax(),
                         zo_eng3d_getclippingymin(), zo_eng3d_getclippingymax(), 100 * (n + 10));
    frame(w, -10.0f);
    const int32_t last = ZO_WORLD3D_MAXPORTALDEPTH - 1; // sector k lies k portals deep
    EXPECT_EQ(sectorflags(w, last), 3u);
    EXPECT_TRUE(drawn(w, last));
    // The portal is marked as crossed before the cap turns the walk back, so the last drawn sector
    // has a crossed portal while the sector behind it keeps flags of 0.
    EXPECT_TRUE(w->sector[last].portal[1].flags & ZO_WORLD3D_PORTALCROSSED);
    for (int32_t k = last + 1; k < n; k++) {
        EXPECT_EQ(sectorflags(w, k), 0u) << k;
        EXPECT_FALSE(drawn(w, k)) << k;
    }
}

TEST_F(WorldDisplay, ACameraOutsideEverySectorDrawsThemAllWhole)
{
    zo_tworld3d *w = corridor(3);
    // With the walk in use this lock would keep sectors 1 and 2 from being drawn, so finding all
    // three rendered proves that the portals were not consulted.
    w->sector[0].portal[0].flags |= ZO_WORLD3D_PORTALLOCKED; // the walk is not used
    EXPECT_GT(frame(w, 200.0f), 0);
    EXPECT_EQ(w->currentsector, -1);
    EXPECT_EQ(sectorcount(), -1);
    for (int32_t k = 0; k < 3; k++) {
        EXPECT_EQ(sectorflags(w, k), 3u) << k;
        EXPECT_TRUE(drawn(w, k)) << k;
        // The camera position has to reach every scene, although no sector contains the camera.
        EXPECT_EQ(w->sector[k].scene->camerax, 0.0f);
        EXPECT_EQ(w->sector[k].scene->cameraz, 200.0f);
    }
}

TEST_F(WorldDisplay, AWorldWithoutSectorsClosesItsFrame)
{
    zo_tworld3d *w = emptyworld("bare"); // as the script function makes it: sector 0 current
    zo_world3d_setcamera(w, 0, 0, 0, 1.0f, 2.0f, 3.0f);
    EXPECT_EQ(w->currentsector, -1) << "a hint outside the sectors counts as none";
    // Even with nothing to draw, the end must still close the 3D frame that the start opened, or
    // the engine's display count would stay at 1.
    zo_world3d_startdisplay(w, 0);
    zo_world3d_enddisplay(w, 1);
    EXPECT_EQ(ptr_teng3d->nbdisplay, 0);
    EXPECT_EQ(zo_world3d_issectorrendered(w, 0), 0) << "an index outside the world";
}

TEST_F(WorldDisplay, SetCameraStoresReducedAnglesAndBuildsTheMatrix)
{
    zo_tworld3d *w = corridor(2);
    // Angles wrap at 8192, a full turn: 2048 + 8192 is stored as 2048, a quarter turn, and -8192
    // as 0.
    zo_world3d_setcamera(w, 2048 + 8192, 0, -8192, 1.5f, -2.5f, -150.0f);
    EXPECT_EQ(w->cameraax, 2048);
    EXPECT_EQ(w->cameraay, 0);
    EXPECT_EQ(w->cameraaz, 0);
    EXPECT_EQ(w->camerax, 1.5f);
    EXPECT_EQ(w->currentsector, 1);
    EXPECT_EQ(sectorcount(), 1);
    // a quarter turn about x: rows (-1, 0, 0), (0, 0, -1), (0, -1, 0)
    const float expect[9] = {-1, 0, 0, 0, 0, -1, 0, -1, 0};
    for (int32_t i = 0; i < 9; i++)
        EXPECT_NEAR(zo_world3d_getmatrix(w)->cell[i], expect[i], 1e-6f) << i;
    EXPECT_EQ(zo_world3d_getmatrix(nullptr), nullptr);
    // the general rows from the sines and cosines of the three angles
    zo_world3d_setcamera(w, 300, 1000, 5000, 0, 0, 0);
    // The expected rows use the engine's own sine and cosine tables and are compared exactly
    // below. Regrouping a term could change its last bit and fail the test.
    const float sa = zo_eng3d_fsin[300], ca = zo_eng3d_fcos[300];
    const float sb = zo_eng3d_fsin[1000], cb = zo_eng3d_fcos[1000];
    const float sc = zo_eng3d_fsin[5000], cc = zo_eng3d_fcos[5000];
    const float rows[9] = {-cb * cc,
                           sc,
                           -sb * cc,
                           sb * sa + ca * cb * sc,
                           cc * ca,
                           ca * sb * sc - cb * sa,
                           sb * ca - sa * cb * sc,
                           -cc * sa,
                           -cb * ca - sa * sb * sc};
    for (int32_t i = 0; i < 9; i++)
        EXPECT_EQ(w->cameramatrix.cell[i], rows[i]) << i;
}

class StaticCamera : public WorldRunTest
{
protected:
    void SetUp() override
    {
        // The flags are set before the base set-up runs, so that they are in place when it does.
        engineflags = ZO_ENG3D_HARDWARE | ZO_ENG3D_STATICGEOM;
        WorldRunTest::SetUp();
    }
};

TEST_F(StaticCamera, TheDriverAndTheProfilerGetTheAnglesAsPassed)
{
    zo_tworld3d *w = corridor(1);
    zo_profile_enable();
    recorder->clear();
    // The world stores the reduced angles 0 and 5, while the driver and the profiler receive 8192
    // and 8197 just as passed.
    zo_world3d_setcamera(w, 8192, 8192, 8192 + 5, 10.7f, -20.2f, -30.9f);
    EXPECT_EQ(w->cameraax, 0);
    EXPECT_EQ(w->cameraaz, 5);
    ASSERT_EQ(recorder->count("render3dsetstaticcamera"), 1);
    // The count checked above guarantees that the log is not empty, and the next check that its
    // last entry is the camera call.
    const zotest::Render3DCall &c = recorder->log().back();
    ASSERT_EQ(c.op, "render3dsetstaticcamera");
    EXPECT_EQ(c.floats, (std::vector<float>{10.7f, -20.2f, -30.9f})) << "position first";
    EXPECT_EQ(c.ints, (std::vector<int32_t>{8192, 8192, 8197})) << "slots 3..5, unreduced";
    auto text = [](int32_t element) {
        return std::string(
            ((zo_tprofileelement *)zo_xarray_getcell(ptr_tprofile->element, element, 0))->text);
    };
    // The text cuts fractions towards zero and does not round: 10.7 prints as 10 and -30.9 as -30,
    // not -31.
    EXPECT_EQ(text(ZO_PROFILE_CAMPOS), "px=10 py=-20 pz=-30");
    EXPECT_EQ(text(ZO_PROFILE_CAMANG), "ax=8192 ay=8192 az=8197");
}

// A camera placed from a file's keys may stand at any float: the profiler's text holds
// it saturated to the int range, a value that is not a number as 0.
TEST_F(StaticCamera, TheProfilerPrintsAnyCameraPositionSaturated)
{
    zo_tworld3d *w = corridor(1);
    zo_profile_enable();
    zo_world3d_setcamera(w, 0, 0, 0, std::nanf(""), 1e30f, -1e30f);
    const auto *e =
        (zo_tprofileelement *)zo_xarray_getcell(ptr_tprofile->element, ZO_PROFILE_CAMPOS, 0);
    EXPECT_STREQ(e->text, "px=0 py=2147483647 pz=-2147483648");
}

TEST_F(WorldDisplay, OccludersTakePartOnlyStrictlyBetweenDepthOneAndFar)
{
    zo_tworld3d *w = corridor(1);
    zo_world3d_setcamera(w, 0, 0, 0, 0.0f, 0.0f, -10.0f);
    // No frame is drawn in this test, so it sets the rendered bit itself before updating the
    // occluders.
    w->sector[0].flags = ZO_WORLD3D_SECTORRENDERED;
    const float far = (float)zo_eng3d_getclippingzmax();
    struct Case {
        float depth;
        int32_t type;
        bool active;
    };
    // Depth 1 and the far distance are both excluded, while 1.5 is accepted. An occluder behind
    // the camera, or one of the unknown type 7, stays inactive at any depth.
    const Case cases[] = {{1.0f, 0, false}, {1.5f, 0, true},   {far, 0, false},
                          {40.0f, 1, true}, {40.0f, 7, false}, {-20.0f, 0, false}};
    for (const Case &c : cases) {
        // The camera stands at z = -10 and looks down the negative axis, so an occluder at depth d
        // is placed at -10 - d.
        zo_tworld3doccluder *o = addoccluder(w, 0, c.type, 0, 0, -10.0f - c.depth, 0.5f, 2, 3, 4);
        zo_world3d_updateoccluder(w, 0);
        EXPECT_EQ(o->active, c.active ? 1 : 0) << c.depth << " type " << c.type;
        if (c.active) {
            EXPECT_NEAR(o->screendepth, c.depth, 1e-4f);
            EXPECT_GT(o->screenradius, 0.0f);
        }
        if (c.active && c.type == 1) {
            // The near side of the box is its centre depth less its half size in z: 40 - 4 = 36.
            EXPECT_NEAR(o->boxnear, c.depth - 4.0f, 1e-3f);
            EXPECT_LT(o->boxminx, o->boxmaxx);
        }
        // Each case starts with an empty list, so earlier occluders cannot affect it. The pointer
        // o is not valid past this line.
        zo_xarray_freedebug(w->sector[0].occluder, "test", __LINE__);
        w->sector[0].occluder = nullptr;
    }
}

TEST_F(WorldDisplay, AnActiveSphereOccluderHidesWhatLiesWhollyBehindIt)
{
    zo_tworld3d *w = corridor(1);
    addoccluder(w, 0, ZO_WORLD3D_OCCLUDERSPHERE, 0, 0, -40, 10, 10, 10, 10);
    frame(w, -1.0f);
    ASSERT_EQ(w->currentsector, 0);
    const auto *o = (zo_tworld3doccluder *)zo_xarray_getcell(w->sector[0].occluder, 0, 0);
    ASSERT_EQ(o->active, 1);
    struct Case {
        const char *what;
        float x, z, radius;
        int32_t answer;
    };
    // The answers are 0 for hidden, 1 for partly hidden and 2 for untouched. The occluder is at
    // depth 39 with radius 10, so at depth 79 it covers about 20. A sphere at x = 20 with radius 4
    // spans 16 to 24 and straddles that edge.
    const Case cases[] = {
        {"inside its circle, behind it", 0, -80, 1, 0},
        {"beside it", 60, -80, 1, 2},
        {"in front of it", 0, -20, 1, 2},
        {"partly behind its edge", 20, -80, 4, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(zo_world3d_issphereboxoccludervisible(w, 0, c.x, 0, c.z, c.radius, c.radius,
                                                        c.radius, c.radius),
                  c.answer)
            << c.what;
    // The general visibility test takes the occluders into account too, so the box hidden above is
    // reported as not visible here.
    EXPECT_EQ(zo_world3d_issphereboxvisible(w, 0, 0, 0, -80, 1, 1, 1, 1), 0);
    // Sector -1 has no occluders to ask, so nothing can be hidden and the answer is 2.
    EXPECT_EQ(zo_world3d_issphereboxoccludervisible(w, -1, 0, 0, -80, 1, 1, 1, 1), 2);
}

TEST_F(WorldDisplay, TheSectorDrawsNothingAnActiveOccluderHides)
{
    // a sphere occluder between the camera and the crate, and the portal behind both
    zo_tworld3d *w = corridor(2);
    zo_tscn3d *s0 = w->sector[0].scene;
    // The reference points into the scene's object array. It stays good because no object is added
    // between the two frames.
    const zo_tobj3d &crate = s0->obj3d[indexof(s0, "crate")];
    // The frame without the occluder comes first to show that the crate is normally displayed. The
    // second frame then also has to clear the bits left by the first.
    frame(w, -1.0f);
    ASSERT_TRUE(crate.flags & ZO_OBJ3D_DISPLAYED);
    addoccluder(w, 0, ZO_WORLD3D_OCCLUDERSPHERE, 0, 0, -20, 10, 10, 10, 10);
    frame(w, -1.0f);
    EXPECT_FALSE(crate.flags & (ZO_OBJ3D_DISPLAYED | ZO_OBJ3D_VISIBLE));
    EXPECT_EQ(sectorflags(w, 1), 1u) << "its portal is hidden too";
}

TEST_F(WorldDisplay, InstallationSetsTheSceneFlagsAndTheSkinList)
{
    zo_tworld3d *w = corridor(2);
    w->flags = ZO_WORLD3D_NOSTATICGEOM;
    zo_world3d_install(w);
    EXPECT_EQ(w->flags, (uint32_t)(ZO_WORLD3D_NOSTATICGEOM | ZO_WORLD3D_INSTALLED));
    // Each sector scene gets the shared-material flag, plus its own counterpart of the world's
    // geometry flag.
    EXPECT_EQ(w->sector[1].scene->flags, ZO_SCN3D_SHAREDMATERIAL | ZO_SCN3D_NOSTATICGEOM);
    ASSERT_NE(w->skin, nullptr);
    zo_world3d_uninstall(w);
    w->flags = ZO_WORLD3D_NODYNAMICGEOM;
    zo_world3d_install(w);
    EXPECT_EQ(w->sector[0].scene->flags, ZO_SCN3D_SHAREDMATERIAL | ZO_SCN3D_NODYNAMICGEOM);
    zo_world3d_uninstall(w);
    // Uninstalling removes only what the installation added: the world keeps the flag set by its
    // owner, and the scene flags return to 0.
    EXPECT_EQ(w->flags, (uint32_t)ZO_WORLD3D_NODYNAMICGEOM);
    EXPECT_EQ(w->sector[0].scene->flags, 0);
    EXPECT_EQ(w->skin, nullptr);
}

TEST_F(WorldDisplay, InstalledMaterialsPointSectorsAndSkinsAtTheWorldEntries)
{
    zo_tworld3d *w = emptyworld();
    zo_tscn3d *a = zo_scn3d_new();
    zo_scn3d_insertmaterial3d(a, picture("zeta", 8, 8, 16), 1);
    zo_scn3d_insertmaterial3d(a, picture("alpha", 8, 8, 16), 1);
    worldtest::addobject(a, "box", {worldtest::flat(0, 0, 0)}, 0);
    worldtest::addobject(a, "box2", {worldtest::flat(4, 0, 0)}, 1);
    zo_world3d_insertsector(w, a);
    ASSERT_EQ(a->nbmaterial, 2);
    // a skin scene sharing a picture with the sector
    zo_tscn3d *skin = zo_scn3d_new();
    // The name differs from the sector's picture only in case. The world still ends up with two
    // materials, so pictures are matched without regard to case.
    zo_scn3d_insertmaterial3d(skin, picture("ALPHA", 8, 8, 16), 1);
    zo_world3d_updatescn3d(w, skin);
    // The world is installed before the skin is listed, because installing creates the list that
    // the next line adds to.
    zo_world3d_install(w);
    *(zo_tscn3d **)zo_xarray_insertcellenddebug(w->skin, "test", __LINE__) = skin;
    // handles the back end would give, one per picture, for the scenes to take over
    for (int32_t k = 0; k < w->nbmaterial; k++) {
        // The handle follows the picture's name, 100 for alpha and 101 for zeta, and not its
        // index. A material matched by position after the sort would then show the wrong number.
        w->material[k].handle3dindex = 100 + (w->material[k].bitmap->name[0] == 'z');
        w->material[k].handle3d = &w->material[k].bitmap->name[1];
    }
    // The scenes' own handles are wiped first, so whatever they hold afterwards must have come
    // from the world's entries.
    for (zo_tscn3d *s : {a, skin})
        for (int32_t k = 0; k < s->nbmaterial; k++)
            s->material[k].handle3dindex = -1, s->material[k].handle3d = nullptr;
    zo_world3d_installmaterial3d(w);
    EXPECT_TRUE(w->flags & ZO_WORLD3D_MATERIALINSTALLED);
    ASSERT_EQ(w->nbmaterial, 2);
    EXPECT_EQ(zo_str_cmpcase(w->material[0].bitmap->name, "alpha"), 0) << "sorted first";
    EXPECT_EQ(ptr_teng3d->material, w->material);
    EXPECT_EQ(ptr_teng3d->nbmaterial, 2);
    for (int32_t k = 0; k < 2; k++) {
        const zo_tmaterial3d &m = a->material[k];
        const int32_t at = m.bitmap == w->material[0].bitmap ? 0 : 1;
        EXPECT_EQ(m.handle3dindex, w->material[at].handle3dindex) << k;
        EXPECT_EQ(m.handle3dindex, m.bitmap->name[0] == 'z' ? 101 : 100) << k;
        EXPECT_EQ(m.handle3d, w->material[at].handle3d) << k;
    }
    EXPECT_EQ(skin->material[0].bitmap, w->material[0].bitmap);
    EXPECT_EQ(skin->material[0].handle3dindex, 100);
    EXPECT_EQ(skin->material[0].handle3d, w->material[0].handle3d);
    zo_world3d_uninstallmaterial3d(w);
    EXPECT_FALSE(w->flags & ZO_WORLD3D_MATERIALINSTALLED);
    zo_world3d_uninstall(w);
    // The test made the skin scene, so it frees it itself, once the uninstall has dropped the list
    // that pointed to it.
    zo_world3d_freescn3d(w, skin);
}

TEST_F(WorldDisplay, LightsReachOnlyTheSectorsTheLastWalkRendered)
{
    zo_tworld3d *w = corridor(2);
    // The lock keeps sector 1 at looked at but not rendered, which is the state the light has to
    // respect.
    w->sector[0].portal[0].flags |= ZO_WORLD3D_PORTALLOCKED;
    frame(w, -10.0f);
    ASSERT_EQ(sectorflags(w, 1) & ZO_WORLD3D_SECTORRENDERED, 0u);
    // A range of 1000 covers both sectors, so the crate in sector 1 stays unlit because of its
    // missing rendered bit and not because of distance.
    zo_world3d_addambient(w, 50, 50, 50, 0, 0, -50, 1000);
    auto lit = [&](int32_t k) {
        zo_tscn3d *s = w->sector[k].scene;
        const zo_tobj3d &o = s->obj3d[indexof(s, "crate")];
        return (o.flags & ZO_OBJ3D_DYNAMICLIGHTSET) != 0;
    };
    EXPECT_TRUE(lit(0));
    EXPECT_FALSE(lit(1));
}

TEST_F(WorldDisplay, StatusLinesAreExact)
{
    zo_tworld3d *w = corridor(2);
    zotest::consoleLines().clear();
    zo_world3d_printstatus(w);
    // The totals are counted here from the sector scenes, so the report is checked against an
    // independent sum. Only the object total is a fixed number, four in each of the two sectors.
    int32_t objects = 0, faces = 0, points = 0, triangles = 0;
    for (int32_t k = 0; k < 2; k++)
        for (int32_t i = 0; i < w->sector[k].scene->nbobj3d; i++) {
            zo_tobj3d *o = &w->sector[k].scene->obj3d[i];
            objects++, faces += o->nbface, points += o->nbpoint;
            triangles += zo_obj3d_getnbtriangle(o);
        }
    EXPECT_EQ(objects, 8);
    // The link text gives the portal's object index and then the sector it leads to. The index is
    // looked up by name, so the test does not depend on the order of the objects.
    const std::string on0 = std::to_string(indexof(w->sector[0].scene, "portal_on"));
    const std::string back1 = std::to_string(indexof(w->sector[1].scene, "portal_back"));
    const std::vector<std::string> expect = {
        "",
        "World3d status",
        "--------------",
        "World3d name:run",
        "Nb textures:" + std::to_string(w->nbmaterial),
        "Total objects:8",
        "Total faces:" + std::to_string(faces),
        "Total triangles:" + std::to_string(triangles),
        "Total vertexs:" + std::to_string(points),
        "Nb sector:2",
        "  world3dsector 0 sector_0 link: " + on0 + "/1 ",
        "  world3dsector 1 sector_1 link: " + back1 + "/0 ",
    };
    EXPECT_EQ(zotest::consoleLines(), expect);
    zotest::consoleLines().clear();
    // A null world prints a single line, without the blank line and heading that open the normal
    // report.
    zo_world3d_printstatus(nullptr);
    EXPECT_EQ(zotest::consoleLines(), std::vector<std::string>{"No world3d in memory"});
}

} // namespace
