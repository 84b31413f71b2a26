// World queries: the sector of a point, rendered and linked sectors, the visibility of
// objects through a sector's portal, and the collisions of spheres and cylinders with
// the sectors, with and without the plug-in hooks.
#include "engine/3d/world/tests/world3d_run_fixture.h"

#include <cmath>

#include "engine/kernel/zo_plugin.h"

namespace
{

class WorldQuery : public WorldRunTest
{
};

TEST_F(WorldQuery, TestSectorPrefersTheHintThenTheHighestSector)
{
    // sectors 0 and 1 both hold z = -100 .. -80: sector 1 reaches back over sector 0
    zo_tworld3d *w = emptyworld();
    zo_world3d_insertsector(w, room(0, 50));
    zo_tscn3d *s = zo_scn3d_new();
    zo_scn3d_createbox(s, "long", 0, 0, -130, 50, 50, 50, 0, 2, 255, 255, 255, 255);
    zo_world3d_insertsector(w, s);
    struct Case {
        const char *what;
        int32_t hint;
        float z;
        int32_t answer;
    };
    const Case cases[] = {
        {"both hold it, no hint: the higher index", -1, -90, 1},
        {"both hold it, hint 0", 0, -90, 0},
        {"only sector 0 holds it, hint 1", 1, -40, 0},
        {"a hint outside the world counts as none", 7, -90, 1},
        {"a negative hint other than -1 too", -5, -40, 0},
        {"in no volume and no sphere", -1, 400, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(zo_world3d_testsector(w, c.hint, 0, 0, c.z), c.answer) << c.what;
    EXPECT_EQ(zo_world3d_testsector(nullptr, -1, 0, 0, 0), -1);
}

TEST_F(WorldQuery, BoundingSpheresServeAsALastResort)
{
    // a point outside the room's box but inside its bounding sphere (radius 50 sqrt 3)
    zo_tworld3d *w = corridor(2);
    const float x = 60.0f, z = -150.0f;
    EXPECT_EQ(zo_world3d_testsector(w, -1, x, 0, z), 1) << "no hint: any sector's sphere";
    EXPECT_EQ(zo_world3d_testsector(w, 1, x, 0, z), 1) << "the hint's own sphere";
    EXPECT_EQ(zo_world3d_testsector(w, 0, x, 0, z), -1) << "with a hint only its spheres";
}

TEST_F(WorldQuery, RenderedAndLinkedAnswers)
{
    zo_tworld3d *w = corridor(3);
    w->sector[1].flags = ZO_WORLD3D_SECTORRENDERED;
    w->sector[2].flags = ZO_WORLD3D_SECTORREACHED;
    const int32_t rendered[][2] = {{-1, 2}, {0, 0}, {1, 2}, {2, 0}, {3, 0}, {-2, 0}};
    for (const auto &r : rendered)
        EXPECT_EQ(zo_world3d_issectorrendered(w, r[0]), r[1]) << r[0];
    EXPECT_EQ(zo_world3d_issectorrendered(nullptr, -1), 0);
    const int32_t linked[][3] = {{0, 1, 1}, {1, 0, 1},  {0, 2, 0}, {2, 2, 1},
                                 {0, 3, 1}, {-1, 0, 1}, {3, 3, 1}};
    for (const auto &l : linked)
        EXPECT_EQ(zo_world3d_issectorlinked(w, l[0], l[1]), l[2]) << l[0] << "-" << l[1];
    EXPECT_EQ(zo_world3d_issectorlinked(nullptr, 0, 1), 1);
    EXPECT_EQ(zo_world3d_getcurrentsector(nullptr), 0);
}

TEST_F(WorldQuery, ObjectsBehindASectorsPortalAreSeenOnlyThroughIt)
{
    zo_tworld3d *w = corridor(2);
    frame(w, -10.0f);
    ASSERT_EQ(sectorflags(w, 1), 3u);
    // sector 1 was entered through a portal of radius ~28 at depth 85
    struct Case {
        const char *what;
        float x, y, z, radius;
        int32_t sector, full, portal;
    };
    const Case cases[] = {
        {"centred behind the portal", 0, 0, -150, 2, 1, 2, 2},
        {"far to the side of the portal", 120, 0, -150, 2, 1, 0, 0},
        {"across the portal's edge", 45, 0, -150, 12, 1, 1, 1},
        {"in the camera's sector", 30, 0, -50, 2, 0, 2, 2},
        {"in no sector (view left aside)", 120, 0, -150, 2, -1, -1, 2},
        {"behind the camera", 0, 0, 40, 2, 0, 0, 2},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(zo_world3d_issphereboxsectorvisible(w, c.sector, c.x, c.y, c.z, c.radius,
                                                      c.radius, c.radius, c.radius),
                  c.portal)
            << c.what;
        if (c.full >= 0) {
            EXPECT_EQ(zo_world3d_issphereboxvisible(w, c.sector, c.x, c.y, c.z, c.radius, c.radius,
                                                    c.radius, c.radius),
                      c.full)
                << c.what;
        }
    }
    w->sector[1].flags = 0;
    EXPECT_EQ(zo_world3d_issphereboxsectorvisible(w, 1, 0, 0, -150, 2, 2, 2, 2), 0)
        << "a sector not rendered";
}

// ---------------------------------------------------------------------------
// Collisions

struct HookCall {
    int32_t calls = 0;
    void *world = nullptr;
    int32_t mask = 0;
    float x = 0, y = 0, z = 0, radius = 0;
    void *out[6] = {};
};
HookCall hookcall;

int32_t hitinx()
{
    hookcall.calls++;
    hookcall.world = zo_plugin_callbackgetvoidparameter(0);
    hookcall.mask = zo_plugin_callbackgetintparameter(1);
    hookcall.x = zo_plugin_callbackgetfloatparameter(2);
    hookcall.y = zo_plugin_callbackgetfloatparameter(3);
    hookcall.z = zo_plugin_callbackgetfloatparameter(4);
    hookcall.radius = zo_plugin_callbackgetfloatparameter(5);
    for (int32_t i = 0; i < 6; i++)
        hookcall.out[i] = zo_plugin_callbackgetvoidparameter(6 + i);
    *(float *)hookcall.out[3] = 1.0f; // its normal
    return 1;
}

class WorldCollision : public WorldRunTest
{
protected:
    float out[6] = {};
    void SetUp() override
    {
        WorldRunTest::SetUp();
        hookcall = HookCall();
        *ptr_teng3dcol3dinfo = zo_teng3dcol3dinfo();
    }
};

TEST_F(WorldCollision, ASphereAgainstACrateIsPushedOutOfIt)
{
    zo_tworld3d *w = corridor(2);
    // crate of sector 0: half side 5 about z = -50, its front face at z = -45
    const int32_t hit = zo_world3d_testcol3dsphere(w, 0, &out[0], &out[1], &out[2], &out[3],
                                                   &out[4], &out[5], 0, 0, -43, 3);
    EXPECT_NE(hit, 0);
    EXPECT_NEAR(out[2], -42.0f, 1e-3f);
    EXPECT_NEAR(out[0], 0.0f, 1e-4f);
    EXPECT_NEAR(out[5], 1.0f, 1e-4f) << "the normal faces the sphere";
    EXPECT_EQ(ptr_teng3dcol3dinfo->type, 1);
    EXPECT_EQ(ptr_teng3dcol3dinfo->sector, 0);
    EXPECT_EQ(ptr_teng3dcol3dinfo->obj3d, indexof(w->sector[0].scene, "crate"));
    // nothing near: the position stays, the normal is zero
    out[5] = 9.0f;
    EXPECT_EQ(zo_world3d_testcol3dsphere(w, 0, &out[0], &out[1], &out[2], &out[3], &out[4], &out[5],
                                         20, 20, -70, 3),
              0);
    EXPECT_EQ(out[0], 20.0f);
    EXPECT_EQ(out[2], -70.0f);
    EXPECT_EQ(out[5], 0.0f);
    // a null world still gives the start back
    EXPECT_EQ(zo_world3d_testcol3dsphere(nullptr, 0, &out[0], &out[1], &out[2], &out[3], &out[4],
                                         &out[5], 1, 2, 3, 3),
              0);
    EXPECT_EQ(out[1], 2.0f);
}

TEST_F(WorldCollision, TheSphereCarriesItsCorrectedCentreToTheNextSector)
{
    // sector 0's crate pushes the sphere from z = -43 to -42; from there, and only from
    // there, it reaches a slab of the linked sector 1 whose face lies at z = -39.5
    zo_tworld3d *w = corridor(2);
    zo_tscn3d *s1 = w->sector[1].scene;
    zo_scn3d_createbox(s1, "slab", 0, 0, -34.75f, 10, 10, 4.75f, 0, 2, 255, 255, 255, 255);
    zo_world3d_insertoctree(w);
    EXPECT_NE(zo_world3d_testcol3dsphere(w, 0, &out[0], &out[1], &out[2], &out[3], &out[4], &out[5],
                                         0, 0, -43, 3),
              0);
    EXPECT_NEAR(out[2], -42.5f, 1e-3f) << "both corrections kept";
    EXPECT_NEAR(out[5], -1.0f, 1e-4f) << "the normal of the last hit";
    EXPECT_EQ(ptr_teng3dcol3dinfo->sector, 1);
}

TEST_F(WorldCollision, ACylinderStopsAtTheCrateAndAStartInNoSectorTestsEverySector)
{
    zo_tworld3d *w = corridor(2);
    float d[3] = {0, 0, -60};
    EXPECT_NE(zo_world3d_testcol3dcylinder(w, 0, &d[0], &d[1], &d[2], &out[3], &out[4], &out[5], 0,
                                           0, -30, 1),
              0);
    EXPECT_GT(d[2], -46.0f) << "shortened to the crate's face";
    EXPECT_LT(d[2], -30.0f);
    EXPECT_NEAR(out[5], 1.0f, 1e-4f);
    EXPECT_EQ(ptr_teng3dcol3dinfo->type, 1);
    EXPECT_EQ(ptr_teng3dcol3dinfo->sector, 0);

    // a wall of sector 2 outside every room (a child object: no volume of its sector),
    // met from a start in no sector, though sector 0 is not linked to sector 2
    zo_tworld3d *far = corridor(3);
    zo_tscn3d *s2 = far->sector[2].scene;
    zo_scn3d_createbox(s2, "wall", 80, 0, -250, 5, 40, 40, 0, 2, 255, 255, 255, 255);
    zo_scn3d_linkobj3d(s2, indexof(s2, "wall"), indexof(s2, "sector_2"));
    zo_world3d_insertoctree(far);
    ASSERT_EQ(zo_world3d_testsector(far, -1, 87, 0, -250), -1);
    EXPECT_NE(zo_world3d_testcol3dsphere(far, 0, &out[0], &out[1], &out[2], &out[3], &out[4],
                                         &out[5], 87, 0, -250, 3),
              0);
    EXPECT_NEAR(out[0], 88.0f, 1e-3f);
    EXPECT_NEAR(out[3], 1.0f, 1e-4f);
    EXPECT_EQ(ptr_teng3dcol3dinfo->sector, 2);
}

TEST_F(WorldCollision, AHookAnsweringOneLeavesTheSectorTestsToDecideTheOutputs)
{
    zo_tworld3d *w = corridor(1);
    zo_plugin_callbackinsert("zo_world3d_testcol3dspherecb", (zo_tfunction)hitinx);
    // in empty space only the hook hits: its normal comes out
    EXPECT_EQ(zo_world3d_testcol3dsphere(w, 6, &out[0], &out[1], &out[2], &out[3], &out[4], &out[5],
                                         20, 20, -70, 3),
              1);
    EXPECT_EQ(hookcall.calls, 1);
    EXPECT_EQ(hookcall.world, w);
    EXPECT_EQ(hookcall.mask, 6);
    EXPECT_EQ(hookcall.y, 20.0f);
    EXPECT_EQ(hookcall.radius, 3.0f);
    EXPECT_EQ(hookcall.out[0], &out[0]) << "the position outputs themselves";
    EXPECT_NE(hookcall.out[3], &out[3]) << "the normal goes through temporaries";
    EXPECT_EQ(out[3], 1.0f);
    EXPECT_EQ(ptr_teng3dcol3dinfo->type, 0) << "no sector hit";
    // against the crate the sector's hit follows the hook's and sets the outputs
    EXPECT_NE(zo_world3d_testcol3dsphere(w, 0, &out[0], &out[1], &out[2], &out[3], &out[4], &out[5],
                                         0, 0, -43, 3),
              0);
    EXPECT_EQ(hookcall.calls, 2);
    EXPECT_NEAR(out[2], -42.0f, 1e-3f);
    EXPECT_NEAR(out[3], 0.0f, 1e-4f);
    EXPECT_NEAR(out[5], 1.0f, 1e-4f);
    EXPECT_EQ(ptr_teng3dcol3dinfo->type, 1);
    // the cylinder form has its own slot, which is empty
    out[0] = 20, out[1] = 20, out[2] = -80;
    EXPECT_EQ(zo_world3d_testcol3dcylinder(w, 0, &out[0], &out[1], &out[2], &out[3], &out[4],
                                           &out[5], 20, 20, -70, 3),
              0);
    EXPECT_EQ(hookcall.calls, 2);
}

} // namespace
