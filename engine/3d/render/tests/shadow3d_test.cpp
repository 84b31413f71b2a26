// Projected shadows: the settings, the shadow polygons cut out of receiving faces (direct
// and octree paths, source and transformed casters), the plane shadows, the rejections
// and the script names.
#include <cmath>
#include <map>
#include <string>

#include "engine/3d/render/tests/render_fixture.h"
#include "engine/3d/render/zo_shadow3d.h"
#include "engine/3d/scene/tests/face_octree.h"
#include "engine/3d/scene/tests/scene_builder.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_profile.h"
#include "engine/script/zo_vubtools.h"
#include "engine/script/zo_vubwrap.h"

using scenetest::v3;

namespace
{

// The light above a floor at y = 0 facing up; a caster triangle halfway between, facing
// the light, whose shadow is the triangle (20, 80), (20, 100), (40, 80) in (x, z).
const v3 LIGHT = {0.0f, 50.0f, 100.0f};
const float LIGHTRADIUS = 1000.0f;

class ShadowTest : public RenderTest
{
protected:
    zo_tscn3d *scene = nullptr;
    zo_tmaterial3d scenematerial[1]{};

    void SetUp() override
    {
        RenderTest::SetUp();
        start({}); // camera faces: the queued points are the world points
        scene = zo_scn3d_new();
        scenematerial[0].handle3dindex = 1;
        scene->material = scenematerial;
        scene->nbmaterial = 1;
        *ptr_tshadow3d = zo_tshadow3d();
        zo_shadow3d_setcolor(128, 255, 128, 64);
        zo_shadow3d_setrender(ZO_RENDER_GOURTRANS);
        zo_eng3d_begin3d();
    }

    void TearDown() override
    {
        zo_eng3d_end3d();
        scene->material = nullptr;
        scene->nbmaterial = 0;
        zo_scn3d_free(scene);
        *ptr_tshadow3d = zo_tshadow3d();
        RenderTest::TearDown();
    }

    // Object 0: the floor quad from (-50, 50) to (50, 150) in (x, z) at height y.
    zo_tobj3d *floor(float y = 0.0f, bool up = true)
    {
        zo_tobj3d *o = scenetest::addobject(scene);
        if (up)
            scenetest::addface(o, {{-50, y, 50}, {-50, y, 150}, {50, y, 150}, {50, y, 50}});
        else
            scenetest::addface(o, {{50, y, 50}, {50, y, 150}, {-50, y, 150}, {-50, y, 50}});
        for (int32_t i = 0; i < o->nbfacepoint; i++) {
            zo_tobj3dfacepoint &fp = o->facepoint[i];
            fp.color[1] = 200, fp.color[2] = 100, fp.color[3] = 50;
            fp.u[0] = 10.0f * (float)i, fp.v[0] = 5.0f;
        }
        return o;
    }

    // The caster triangle at height y, facing up (or down).
    zo_tobj3d *caster(zo_tscn3d *into, float y = 25.0f, bool up = true)
    {
        zo_tobj3d *o = scenetest::addobject(into);
        if (up)
            scenetest::addface(o, {{10, y, 90}, {10, y, 100}, {20, y, 90}});
        else
            scenetest::addface(o, {{10, y, 90}, {20, y, 90}, {10, y, 100}});
        return o;
    }

    // Seen from above the floor unless a camera is given.
    void projectsrc(int32_t index, v3 light = LIGHT, float radius = LIGHTRADIUS,
                    v3 camera = {0, 40, 0})
    {
        zo_shadow3d_projectsrc(camera.x, camera.y, camera.z, &identity, index, scene, light.x,
                               light.y, light.z, radius);
    }
};

float area2d(const std::vector<zo_teng3dpoint> &p)
{
    float a = 0.0f;
    for (size_t i = 0; i < p.size(); i++) {
        const zo_teng3dpoint &s = p[i], &e = p[(i + 1) % p.size()];
        a += s.x * e.z - e.x * s.z;
    }
    return std::fabs(a) * 0.5f;
}

TEST(Shadow3dSettings, SettersStoreInRangeValuesAndClampColours)
{
    *ptr_tshadow3d = zo_tshadow3d();
    struct Case {
        float set, expect;
    };
    const Case precision[] = {{0.0f, 0.0f},      {32767.9f, 32767.9f}, {32768.0f, 32767.9f},
                              {-0.5f, 32767.9f}, {2.0f, 2.0f},         {NAN, 2.0f}};
    for (const Case &c : precision) {
        zo_shadow3d_setprecision(c.set);
        EXPECT_EQ(ptr_tshadow3d->precision, c.expect) << c.set;
    }
    zo_shadow3d_setcolor(-5, 300, 128, 0);
    EXPECT_EQ(ptr_tshadow3d->alpha, 0);
    EXPECT_EQ(ptr_tshadow3d->red, 255);
    EXPECT_EQ(ptr_tshadow3d->green, 128);
    EXPECT_EQ(ptr_tshadow3d->blue, 0);
    zo_shadow3d_setcollisionid(-7);
    zo_shadow3d_setmaterial(99);
    zo_shadow3d_setrender(400);
    EXPECT_EQ(ptr_tshadow3d->collisionid, -7);
    EXPECT_EQ(ptr_tshadow3d->material, 99);
    EXPECT_EQ(ptr_tshadow3d->render, 400);
    *ptr_tshadow3d = zo_tshadow3d();
}

TEST_F(ShadowTest, ACasterTriangleOverAReceiverQuadEmitsThePolygonInsideBoth)
{
    floor();
    caster(scene);
    zo_shadow3d_setprecision(0.25f);
    projectsrc(1);
    const std::vector<zo_teng3dface *> faces = queued();
    ASSERT_EQ(faces.size(), 1u);
    const zo_teng3dface *f = faces[0];
    EXPECT_EQ(f->nblayer, 1);
    EXPECT_EQ(f->material[0], &materials[1]) << "the receiver face's material";
    EXPECT_EQ(f->rendermode[0], ZO_RENDER_GOURTRANS);
    EXPECT_EQ(f->color[0][0], 128);
    EXPECT_EQ(f->color[0][1], 255);
    EXPECT_EQ(f->color[0][3], 64);
    const std::vector<zo_teng3dpoint> p = pointsof(f);
    ASSERT_GE(p.size(), 3u);
    for (const zo_teng3dpoint &q : p) {
        // camera space: the camera stands 40 above the floor
        EXPECT_NEAR(q.y, 0.25f - 40.0f, 1e-4f) << "lifted by the precision along the normal";
        // inside the shadow triangle x >= 20, z >= 80, x + z <= 120 (and so in the floor)
        EXPECT_GE(q.x, 20.0f - 1e-3f);
        EXPECT_GE(q.z, 80.0f - 1e-3f);
        EXPECT_LE(q.x + q.z, 120.0f + 1e-3f);
        // colour: the face point's colour (interpolated) times the shadow colour / 255
        EXPECT_NEAR(q.red, 200.0f, 1e-2f);
        EXPECT_NEAR(q.green, 100.0f * 128.0f / 255.0f, 1e-2f);
        EXPECT_NEAR(q.blue, 50.0f * 64.0f / 255.0f, 1e-2f);
    }
    EXPECT_NEAR(area2d(p), 200.0f, 1e-2f) << "the whole shadow triangle";
}

TEST_F(ShadowTest, PolygonsClippedToTheReceiverTriangleKeepOnlyTheOverlap)
{
    // a caster whose shadow, (-20, 80) (-20, 140) (40, 80), crosses the floor's diagonal
    floor();
    zo_tobj3d *k = scenetest::addobject(scene);
    scenetest::addface(k, {{-10, 25, 90}, {-10, 25, 120}, {20, 25, 90}});
    projectsrc(1);
    float total = 0.0f;
    for (const zo_teng3dface *f : queued()) {
        const std::vector<zo_teng3dpoint> p = pointsof(f);
        for (const zo_teng3dpoint &q : p) {
            EXPECT_GE(q.x, -20.0f - 1e-3f);
            EXPECT_GE(q.z, 80.0f - 1e-3f);
            EXPECT_LE(q.x + q.z, 120.0f + 1e-3f);
        }
        total += area2d(p);
    }
    EXPECT_EQ(queued().size(), 2u) << "one piece on each floor triangle";
    EXPECT_NEAR(total, 1800.0f, 1e-1f) << "the pieces add up to the shadow";
}

TEST_F(ShadowTest, RejectionsDrawNothing)
{
    struct Case {
        const char *what;
        float lightradius;
        int32_t mask;
        uint32_t colid;
        uint32_t floorflags;
        float floory;
        bool floorup, casterup;
        size_t faces;
    };
    const Case cases[] = {
        {"drawn", LIGHTRADIUS, 0, 0, 0, 0.0f, true, true, 1},
        {"light does not reach the caster", 10.0f, 0, 0, 0, 0.0f, true, true, 0},
        {"mask 4 skips collision id 3", LIGHTRADIUS, 4, 3, 0, 0.0f, true, true, 0},
        {"mask 4 takes collision id 6", LIGHTRADIUS, 4, 6, 0, 0.0f, true, true, 1},
        {"hidden receiver", LIGHTRADIUS, 0, 0, ZO_OBJ3D_HIDDEN, 0.0f, true, true, 0},
        {"level-of-detail receiver", LIGHTRADIUS, 0, 0, ZO_OBJ3D_LOD, 0.0f, true, true, 0},
        {"receiver between light and caster", LIGHTRADIUS, 0, 0, 0, 30.0f, true, true, 0},
        {"receiver facing away", LIGHTRADIUS, 0, 0, 0, 0.0f, false, true, 0},
        {"caster facing away", LIGHTRADIUS, 0, 0, 0, 0.0f, true, false, 0},
    };
    for (const Case &c : cases) {
        zo_tobj3d *r = floor(c.floory, c.floorup);
        r->col3did = c.colid;
        r->flags |= c.floorflags;
        caster(scene, 25.0f, c.casterup);
        zo_shadow3d_setcollisionid(c.mask);
        projectsrc(1, LIGHT, c.lightradius);
        EXPECT_EQ(queued().size(), c.faces) << c.what;
        zo_eng3d_end3d();
        zo_eng3d_begin3d();
        while (scene->nbobj3d)
            zo_scn3d_deleteobj3d(scene, 0);
    }
}

TEST_F(ShadowTest, AReceiverWhoseSphereMissesTheCastersGetsNothingDirectly)
{
    // a far floor at y = -2000 under the shadow, (820, -720) (820, 100) (1640, -720) in
    // (x, z), whose sphere does not meet the caster's
    zo_tobj3d *r = scenetest::addobject(scene);
    scenetest::addface(
        r, {{0, -2000, -1000}, {0, -2000, 500}, {2000, -2000, 500}, {2000, -2000, -1000}});
    zo_tobj3d *k = caster(scene);
    const v3 camera = {0, 0, -3000};
    projectsrc(1, LIGHT, 100000.0f, camera);
    EXPECT_TRUE(queued().empty());
    k->radius = 2500.0f; // now the spheres meet
    projectsrc(1, LIGHT, 100000.0f, camera);
    EXPECT_EQ(queued().size(), 2u) << "a piece on each floor triangle";
}

TEST_F(ShadowTest, DoubleSidedReceiversTakeShadowsFromBehind)
{
    zo_tobj3d *r = floor(0.0f, false);
    r->face[0].flags |= ZO_OBJ3DFACE_DOUBLESIDED;
    caster(scene);
    projectsrc(1);
    EXPECT_EQ(queued().size(), 1u);
}

TEST_F(ShadowTest, BadIndicesAndNullScenesDrawNothing)
{
    floor();
    caster(scene);
    for (int32_t index : {-1, 2, 1000})
        projectsrc(index);
    zo_shadow3d_projectsrc(0, 0, 0, &identity, 0, nullptr, 0, 50, 100, 1000);
    zo_shadow3d_projectdst(0, 0, 0, &identity, nullptr, scene, 0, 50, 100, 1000);
    zo_shadow3d_projectdst(0, 0, 0, &identity, scene, nullptr, 0, 50, 100, 1000);
    zo_shadow3d_projectplanesrc(0, 0, 0, &identity, 5, scene, 0, 0, 0, 0, 1, 0, 0, 50, 100, 1000);
    zo_shadow3d_projectplanesrc(0, 0, 0, &identity, 0, nullptr, 0, 0, 0, 0, 1, 0, 0, 50, 100, 1000);
    zo_shadow3d_projectplanedst(0, 0, 0, &identity, nullptr, 0, 0, 0, 0, 1, 0, 0, 50, 100, 1000);
    EXPECT_TRUE(queued().empty());
}

TEST_F(ShadowTest, TheOctreePathGivesTheSamePolygon)
{
    // octree nodes are walked only where they meet the caster's sphere: a wide sphere
    // reaches every node under the shadow
    zo_tobj3d *r = floor();
    caster(scene, 10.0f)->radius = 40.0f;
    projectsrc(1);
    ASSERT_EQ(queued().size(), 1u);
    const std::vector<zo_teng3dpoint> direct = pointsof(queued()[0]);
    zo_eng3d_end3d();
    zo_eng3d_begin3d();

    // the floor cut into a grid of triangles, under an octree
    while (scene->nbobj3d)
        zo_scn3d_deleteobj3d(scene, 0);
    r = scenetest::addobject(scene);
    for (int32_t i = 0; i < 10; i++)
        for (int32_t j = 0; j < 10; j++) {
            const float x = -50.0f + 10.0f * (float)i, z = 50.0f + 10.0f * (float)j;
            scenetest::addface(r, {{x, 0, z}, {x, 0, z + 10}, {x + 10, 0, z + 10}});
            scenetest::addface(r, {{x, 0, z}, {x + 10, 0, z + 10}, {x + 10, 0, z}});
        }
    const float lo[3] = {-50, -1, 50}, hi[3] = {50, 1, 150};
    ASSERT_TRUE(scenetest::buildfaceoctree(r, lo, hi, 10.0f));
    caster(scene, 10.0f)->radius = 40.0f;
    projectsrc(1);
    float total = 0.0f;
    for (const zo_teng3dface *f : queued())
        total += area2d(pointsof(f));
    EXPECT_GT(queued().size(), 1u);
    EXPECT_NEAR(total, area2d(direct), 1e-2f) << "the pieces cover the same shadow";
    zo_eng3d_end3d();
    zo_eng3d_begin3d();

    // with its own sphere the caster is too far from the nodes at the shadow's far corner
    scene->obj3d[1].radius = 7.0f;
    projectsrc(1);
    total = 0.0f;
    for (const zo_teng3dface *f : queued())
        total += area2d(pointsof(f));
    EXPECT_GT(total, 0.0f);
    EXPECT_LT(total, area2d(direct) - 1.0f);
}

TEST_F(ShadowTest, OnlyTheDirectSourcePathSwitchesCullingOff)
{
    // the camera below a floor at y = 20 sees its back; the light is above it
    floor(20.0f);
    caster(scene, 45.0f);
    const v3 light = {0.0f, 70.0f, 100.0f};
    projectsrc(1, light, LIGHTRADIUS, {0, 0, 0});
    EXPECT_EQ(queued().size(), 1u) << "culling off: drawn from behind";
    zo_eng3d_end3d();
    zo_eng3d_begin3d();

    zo_tscn3d *casters = zo_scn3d_new();
    caster(casters, 45.0f);
    scenetest::placepoints(casters, {0, 0, 0});
    zo_scn3d_deleteobj3d(scene, 1);
    zo_shadow3d_projectdst(0, 0, 0, &identity, casters, scene, light.x, light.y, light.z,
                           LIGHTRADIUS);
    EXPECT_TRUE(queued().empty()) << "culling on: the back is not drawn";
    zo_eng3d_end3d();
    zo_eng3d_begin3d();

    // the same from above the floor: the front is drawn
    zo_shadow3d_projectdst(0, 40, 0, &identity, casters, scene, light.x, light.y, light.z,
                           LIGHTRADIUS);
    EXPECT_EQ(queued().size(), 1u);
    zo_scn3d_free(casters);
}

TEST_F(ShadowTest, DestinationCastersUseTheirTransformedPoints)
{
    floor();
    zo_tscn3d *casters = zo_scn3d_new();
    caster(casters);
    // the transformed caster lies 10 units further along x than its source points
    scenetest::placepoints(casters, {10, 0, 0});
    zo_shadow3d_projectdst(0, 40, 0, &identity, casters, scene, LIGHT.x, LIGHT.y, LIGHT.z,
                           LIGHTRADIUS);
    ASSERT_EQ(queued().size(), 1u);
    for (const zo_teng3dpoint &q : pointsof(queued()[0]))
        EXPECT_GE(q.x, 40.0f - 1e-3f) << "the shadow of the moved caster starts at x = 40";
    EXPECT_EQ(ptr_trenderdirect->camerax, 0.0f);
    EXPECT_EQ(ptr_trenderdirect->cameray, 40.0f) << "the renderer's camera is set";
    zo_eng3d_end3d();
    zo_eng3d_begin3d();

    casters->obj3d[0].flags |= ZO_OBJ3D_HIDDEN;
    zo_shadow3d_projectdst(0, 40, 0, &identity, casters, scene, LIGHT.x, LIGHT.y, LIGHT.z,
                           LIGHTRADIUS);
    EXPECT_TRUE(queued().empty()) << "a hidden caster casts nothing";
    zo_scn3d_free(casters);
}

// The polygon the immediate renderer collected last (it stays in the vertex buffer).
std::vector<zo_teng3dpoint> collected()
{
    return std::vector<zo_teng3dpoint>(ptr_teng3d->renderpoint,
                                       ptr_teng3d->renderpoint + ptr_teng3d->nbrendervertex);
}

TEST_F(ShadowTest, PlaneShadowsMapOneTextureUnitPerWorldUnit)
{
    caster(scene);
    // corner 0 (10, 25, 90) projects from the light onto y = 0 at twice its offset: moved
    // to x = -1.75 it lands on x = -3.5, so u = 253
    scene->obj3d[0].point[0] = -1.75f;
    zo_obj3d_makesphere(&scene->obj3d[0]);
    zo_shadow3d_setmaterial(1);
    zo_shadow3d_projectplanesrc(0, 40, 0, &identity, 0, scene, 0, 0, 0, 0, 7, 0, LIGHT.x, LIGHT.y,
                                LIGHT.z, LIGHTRADIUS);
    const std::vector<zo_teng3dpoint> p = collected();
    ASSERT_EQ(p.size(), 3u);
    EXPECT_NEAR(p[0].x, -3.5f, 1e-4f);
    EXPECT_NEAR(p[0].z, 80.0f, 1e-4f);
    EXPECT_EQ(p[0].u[0], 253.0f);
    EXPECT_EQ(p[0].v[0], 80.0f);
    for (const zo_teng3dpoint &q : p) {
        EXPECT_NEAR(q.y, 0.0f, 1e-4f);
        EXPECT_NEAR(q.u[0] - p[0].u[0], q.x - p[0].x, 1e-3f);
        EXPECT_NEAR(q.v[0] - p[0].v[0], q.z - p[0].z, 1e-3f);
        EXPECT_EQ(q.red, 255.0f);
    }
    const zo_trenderslot &slot = ptr_trenderdirect->slot[0];
    EXPECT_EQ(slot.material, 1);
    EXPECT_EQ(slot.alpha, 128);
    EXPECT_EQ(slot.green, 128);
    EXPECT_EQ(slot.rendermode, ZO_RENDER_GOURTRANS);
    EXPECT_EQ(ptr_trenderdirect->cameray, 40.0f);
}

TEST_F(ShadowTest, PlaneAxesFollowTheDominantNormalComponent)
{
    struct Case {
        v3 normal;
        int32_t u, v; // coordinate index of u and v: 0 x, 1 y, 2 z
    };
    const Case cases[] = {{{1, 0, 0}, 2, 1},
                          {{0, 0, -1}, 0, 1},
                          {{0, 1, 0}, 0, 2},
                          {{1, 1, 0}, 0, 2},
                          {{0, 1, 1}, 0, 2}};
    const v3 light = {0, 0, 200};
    for (const Case &c : cases) {
        // a double-sided caster 10 units from the light against the normal, the plane 30
        const v3 n = c.normal;
        const v3 at = {light.x - 10 * n.x, light.y - 10 * n.y, light.z - 10 * n.z};
        zo_tobj3d *o = scenetest::addobject(scene);
        scenetest::addface(o,
                           {{at.x + 1, at.y + 2, at.z + 3},
                            {at.x - 2, at.y + 1, at.z - 1},
                            {at.x + 1, at.y - 3, at.z + 2}},
                           ZO_OBJ3DFACE_DOUBLESIDED);
        const v3 plane = {light.x - 30 * n.x, light.y - 30 * n.y, light.z - 30 * n.z};
        ptr_teng3d->nbrendervertex = 0;
        zo_shadow3d_projectplanesrc(0, 0, 0, &identity, 0, scene, plane.x, plane.y, plane.z, n.x,
                                    n.y, n.z, light.x, light.y, light.z, LIGHTRADIUS);
        const std::vector<zo_teng3dpoint> p = collected();
        ASSERT_EQ(p.size(), 3u) << n.x << n.y << n.z;
        for (const zo_teng3dpoint &q : p) {
            const float a[3] = {q.x - p[0].x, q.y - p[0].y, q.z - p[0].z};
            EXPECT_NEAR(q.u[0] - p[0].u[0], a[c.u], 1e-3f) << n.x << n.y << n.z;
            EXPECT_NEAR(q.v[0] - p[0].v[0], a[c.v], 1e-3f) << n.x << n.y << n.z;
        }
        zo_scn3d_deleteobj3d(scene, 0);
    }
}

TEST_F(ShadowTest, PlaneDistanceRulesOfTheSourceAndDestinationForms)
{
    // a double-sided quad: three corners at y = 45 near the light (y = 50), one at y = 5;
    // its sphere centre at y = 25
    zo_tobj3d *o = scenetest::addobject(scene);
    scenetest::addface(o, {{0, 45, 90}, {0, 45, 110}, {20, 45, 110}, {10, 5, 90}},
                       ZO_OBJ3DFACE_DOUBLESIDED);
    o->spherex = 10, o->spherey = 25, o->spherez = 100, o->radius = 30;
    scenetest::placepoints(scene, {0, 0, 0});
    struct Case {
        const char *what;
        bool dst;
        float planey, lightradius;
        int32_t vertices; // collected, -1 for nothing begun
    };
    const Case cases[] = {
        // plane y = 30: t = 0.8, the far corner projects behind itself and is dropped
        {"src between light and centre", false, 30.0f, LIGHTRADIUS, 3},
        {"dst between light and centre", true, 30.0f, LIGHTRADIUS, -1},
        // plane y = 10: t = 1.6, the far corner is still dropped (s = 0.89)
        {"dst beyond the centre", true, 10.0f, LIGHTRADIUS, 3},
        {"plane point beyond the light's radius", true, 10.0f, 45.0f, -1},
    };
    for (const Case &c : cases) {
        ptr_teng3d->nbrendervertex = -1;
        if (c.dst)
            zo_shadow3d_projectplanedst(0, 60, 0, &identity, scene, 0, c.planey, 0, 0, 1, 0, 0, 50,
                                        100, c.lightradius);
        else
            zo_shadow3d_projectplanesrc(0, 60, 0, &identity, 0, scene, 0, c.planey, 0, 0, 1, 0, 0,
                                        50, 100, c.lightradius);
        EXPECT_EQ(ptr_teng3d->nbrendervertex, c.vertices) << c.what;
        for (int32_t i = 0; i < c.vertices; i++)
            EXPECT_NEAR(ptr_teng3d->renderpoint[i].y, c.planey, 1e-4f) << c.what;
    }
}

// This frame's value of a profiler element (the getter answers the latched one).
int32_t livevalue(int32_t index)
{
    if (!ptr_tprofile->element || index >= zo_xarray_getnbcell(ptr_tprofile->element))
        return 0;
    return ((zo_tprofileelement *)zo_xarray_getcell(ptr_tprofile->element, index, 0))->value;
}

TEST_F(ShadowTest, ProfilerCountsEveryCasterFaceAndTriangle)
{
    floor();
    zo_tobj3d *k = caster(scene);
    // a second caster face turned away from the light: counted once, never projected
    scenetest::addface(k, {{10, 24, 90}, {20, 24, 90}, {10, 24, 100}});
    const bool install = ptr_tprofile->element == nullptr;
    if (install)
        zo_profile_install();
    zo_profile_enable();
    const int32_t before = livevalue(ZO_PROFILE_SHADOWPRIMITIVE);
    projectsrc(1);
    const int32_t count = livevalue(ZO_PROFILE_SHADOWPRIMITIVE) - before;
    zo_profile_disable();
    if (install)
        zo_profile_uninstall();
    ASSERT_EQ(queued().size(), 1u);
    // per receiver triangle taken: face 1 + its triangle 1 + the turned face 1
    EXPECT_TRUE(count == 3 || count == 6) << count;
}

TEST_F(ShadowTest, FifteenScriptNamesWithTheirKinds)
{
    static std::map<std::string, std::string> seen;
    seen.clear();
    const zo_tvubregobserver old =
        zo_vub_setregisterobserver([](const char *name, int32_t kind, const char *kinds) {
            seen[name] = std::to_string(kind) + ":" + (kinds ? kinds : "?");
        });
    zo_shadow3d_ginstall(nullptr);
    zo_vub_setregisterobserver(old);
    const std::map<std::string, std::string> expect = {
        {"zo_shadow3d_ginstall", "0:o"},
        {"zo_shadow3d_getprecision", "1:"},
        {"zo_shadow3d_setprecision", "0:f"},
        {"zo_shadow3d_getcollisionid", "0:"},
        {"zo_shadow3d_setcollisionid", "0:i"},
        {"zo_shadow3d_getmaterial", "0:"},
        {"zo_shadow3d_setmaterial", "0:i"},
        {"zo_shadow3d_getrender", "0:"},
        {"zo_shadow3d_setrender", "0:i"},
        {"zo_shadow3d_getcolor", "0:IIII"},
        {"zo_shadow3d_setcolor", "0:iiii"},
        {"zo_shadow3d_projectsrc", "0:fffpipffff"},
        {"zo_shadow3d_projectdst", "0:fffpppffff"},
        {"zo_shadow3d_projectplanesrc", "0:fffpipffffffffff"},
        {"zo_shadow3d_projectplanedst", "0:fffppffffffffff"},
    };
    EXPECT_EQ(seen, expect);
}

} // namespace
