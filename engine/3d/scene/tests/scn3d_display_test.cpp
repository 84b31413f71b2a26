// Scene display on the recording back end with the console's engine flags: objects in
// and out of view, back-end geometry, the invalid window, key choice, the face callback's
// depth, facing and size rules, the octree walk, the transforms without drawing and the
// script forms.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/3d/scene/tests/face_octree.h"
#include "engine/3d/scene/tests/scene_build.h"
#include "engine/3d/scene/tests/scene_builder.h"
#include "engine/3d/scene/tests/view_fixture.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/picture/zo_screen.h"
#include "engine/script/zo_vubtools.h"
#include "tests/support/zo_testrender3d.h"
#include "tests/support/zo_testscript.h"

namespace
{

using scenetest::addface;
using scenetest::addobject;
using scenetest::cube;
using scenetest::v3;

// What the console's low driver reports: it draws 3D, layered batches and both kinds of
// back-end geometry.
const uint32_t CONSOLEFLAGS =
    ZO_ENG3D_HARDWARE | ZO_ENG3D_LAYERED | ZO_ENG3D_STATICGEOM | ZO_ENG3D_DYNAMICGEOM;

class DisplayTest : public SceneViewTest
{
protected:
    void SetUp() override
    {
        engineflags = CONSOLEFLAGS;
        SceneViewTest::SetUp();
        zo_scn3d_setcamera(scene, 0, 0, 0, 0, 0, 0); // looking down -z
        recorder->clear();
    }

    // Displays the scene in one frame; answers the vertices the back end received.
    int32_t frame()
    {
        recorder->clear();
        zo_eng3d_begin3d();
        zo_scn3d_display(scene);
        zo_eng3d_end3d();
        return recorder->count("render3dvertex");
    }

    // A box of side 10 whose near face, at world z = -near, faces the camera.
    zo_tobj3d *box(float near)
    {
        zo_tobj3d *o = addobject(scene, {-5, -5, -near - 10});
        cube(o);
        return o;
    }

    // An object of one face over camera-space points, its projected points computed from
    // the view, ready for the face callback.
    zo_tobj3d *cameraface(const std::vector<v3> &points, uint32_t faceflags = 0)
    {
        zo_tobj3d *o = addobject(scene);
        for (const v3 &p : points)
            zo_obj3d_insertpoint(o, p.x, p.y, p.z);
        zo_obj3d_insertface(o, 0, 1, 2);
        for (int32_t k = 3; k < (int32_t)points.size(); k++) {
            auto *fp = (zo_tobj3dfacepoint *)zo_array_insertcelldebug(
                &o->nbfacepoint, (void **)&o->facepoint, sizeof(zo_tobj3dfacepoint), k, "test",
                __LINE__);
            fp->point = k;
            o->face[0].nbpoint++;
        }
        o->face[0].flags = faceflags;
        zo_obj3d_makepointer(o, scene);
        const zo_teng3d *e = ptr_teng3d;
        for (int32_t i = 0; i < o->nbpoint; i++) {
            const float *p = o->point + i * 3;
            const float k = (p[2] > 1.0f ? p[2] : 1.0f) * e->projection;
            o->pointdst[i * 3] = p[0], o->pointdst[i * 3 + 1] = p[1];
            o->pointdst[i * 3 + 2] = p[2];
            o->pointproj[i * 3] = e->centrex + p[0] / k;
            o->pointproj[i * 3 + 1] = e->centrey + p[1] / k;
            o->pointproj[i * 3 + 2] = p[2];
        }
        return o;
    }

    // Runs the face callback on face 0 inside a frame; answers whether it was queued.
    bool drawface(zo_tobj3d *o, uint32_t objflags, uint32_t clipmask = 0)
    {
        o->flags = objflags;
        zo_tscn3ddisplaycontext context = {scene, o, clipmask};
        zo_eng3d_begin3d();
        EXPECT_EQ(zo_scn3d_displaycbk(&o->face[0], &context, 0, 0, 0, 0, 0, 0, 0), 0);
        zo_eng3d_end3d();
        return (o->flags & ZO_OBJ3D_DISPLAYED) != 0;
    }
};

} // namespace

TEST_F(DisplayTest, OnlyObjectsInFrontOfTheCameraArrive)
{
    box(50);
    const int32_t front = frame();
    EXPECT_GT(front, 0);
    EXPECT_TRUE(scene->obj3d[0].flags & ZO_OBJ3D_VISIBLE);
    EXPECT_TRUE(scene->obj3d[0].flags & ZO_OBJ3D_DISPLAYED);

    box(-60); // behind the camera
    EXPECT_EQ(frame(), front) << "the box behind adds nothing";
    EXPECT_TRUE(scene->obj3d[0].flags & ZO_OBJ3D_VISIBLE);
    EXPECT_FALSE(scene->obj3d[1].flags & ZO_OBJ3D_VISIBLE);
    EXPECT_FALSE(scene->obj3d[1].flags & ZO_OBJ3D_DISPLAYED);

    zo_obj3d_hide(&scene->obj3d[0]);
    EXPECT_EQ(frame(), 0) << "a hidden object is tested but not drawn";
    EXPECT_TRUE(scene->obj3d[0].flags & ZO_OBJ3D_VISIBLE);
}

TEST_F(DisplayTest, BackEndGeometryIsLeftToTheBackEnd)
{
    int handles[2];
    scene->staticgeom = &handles[0];
    scene->dynamicgeom = &handles[1];
    zo_tobj3d *o = box(50);
    o->flags |= ZO_OBJ3D_STATICGEOM;
    EXPECT_EQ(frame(), 0) << "no face of a static-geometry object";
    EXPECT_EQ(recorder->count("render3ddrawstaticgeom"), 1);
    EXPECT_EQ(recorder->count("render3ddrawdynamicgeom"), 1);
    EXPECT_TRUE(o->flags & ZO_OBJ3D_DISPLAYED);

    o->flags |= ZO_OBJ3D_DYNAMICLIGHTSET; // lit this frame: drawn through its faces
    EXPECT_GT(frame(), 0);
    o->flags = (o->flags & ~(uint32_t)ZO_OBJ3D_STATICGEOM) | ZO_OBJ3D_DYNAMICGEOM;
    EXPECT_EQ(frame(), 0) << "dynamic geometry after its transform";
    EXPECT_TRUE(o->flags & ZO_OBJ3D_DISPLAYED);
    scene->staticgeom = scene->dynamicgeom = nullptr;
}

TEST_F(DisplayTest, AnInvalidWindowDrawsNothingAndLeavesTheFlags)
{
    zo_tobj3d *o = box(50);
    o->flags |= ZO_OBJ3D_DYNAMICLIGHTSET | ZO_OBJ3D_CLIPX;
    zo_eng3d_setclipping(300, 200, 0, 400, 32767);
    ASSERT_FALSE(zo_eng3d_getflag() & ZO_ENG3D_CLIPVALID);
    const uint32_t before = o->flags;
    scene->counter = 5;
    EXPECT_EQ(frame(), 0);
    EXPECT_EQ(o->flags, before);
    EXPECT_EQ(scene->lastcounter, 0u);
    zo_scn3d_displaytransform(scene);
    EXPECT_EQ(o->flags, before);
}

TEST_F(DisplayTest, KeysFollowTheCounterTimesTheSpeed)
{
    zo_scn3d_insertcameraanimangle(scene, 0, 0, 0, 0, 0, 0, 0);
    zo_scn3d_insertcameraanimangle(scene, 1, 0, 2048, 0, 10, 20, 30);
    struct row {
        uint32_t speed, counter;
        float x; // the camera's x: 0 at key 0, 10 at key 1
    } rows[] = {
        {65536, 1, 10},         // key 1 then key 0, t = 0
        {32768, 1, 5},          // key 0, t = 0.5
        {0x10001, 0x10000, 10}, // the product wraps at 2^32 to 0x10000
        {65536, 2, 0},          // key 2 mod 2
    };
    for (const row &r : rows) {
        scene->cameraspeed = r.speed;
        scene->counter = r.counter;
        zo_scn3d_updatematrix(scene);
        EXPECT_FLOAT_EQ(scene->camerax, r.x) << r.speed << " " << r.counter;
    }
    scene->cameraspeed = 65536, scene->counter = 1;
    zo_scn3d_updatematrix(scene);
    zo_teng3dmatrix want;
    zo_eng3d_angletomatrixxzy(&want, 0, 2048, 0);
    for (int32_t i = 0; i < 9; i++)
        EXPECT_FLOAT_EQ(scene->cameramatrix.cell[i], want.cell[i]);

    // one quaternion key: its pose whatever the counter
    zo_tobj3d *o = addobject(scene);
    const zo_teng3dquatern key = {3, 4, 5, 0, 0, 0, 1};
    zo_obj3d_insertquaternanim(o, 0, &key);
    scene->quaternspeed = 12345;
    for (uint32_t counter : {0u, 7u, 99999u}) {
        scene->counter = counter;
        zo_scn3d_updatematrix(scene);
        EXPECT_EQ(o->posx, 3.0f);
        EXPECT_EQ(o->posz, 5.0f);
        EXPECT_EQ(o->displaystamp, counter);
    }
}

TEST_F(DisplayTest, FaceCallbackDepthFacingAndSizeRules)
{
    const std::vector<v3> front = {{0, 0, 10}, {0, 5, 10}, {5, 0, 10}};
    zo_tobj3d *o = cameraface(front);
    EXPECT_TRUE(drawface(o, 0));
    EXPECT_EQ(o->face[0].depth, 10);
    EXPECT_TRUE(drawface(o, ZO_OBJ3D_CLIPZ)) << "within both planes on the depth path";
    EXPECT_TRUE(o->flags & ZO_OBJ3D_CLIPZ) << "left set for the next face";

    struct row {
        const char *what;
        std::vector<v3> points;
        uint32_t faceflags, objflags;
        bool drawn;
        int32_t depth; // when drawn
    } rows[] = {
        {"spanning z 0.5 to 10",
         {{0, 0, 0.5f}, {0, 5, 10}, {5, 0, 10}},
         0,
         ZO_OBJ3D_CLIPZ,
         true,
         10},
        {"beyond the far distance",
         {{0, 0, 100}, {0, 500, 40000}, {500, 0, 40000}},
         0,
         ZO_OBJ3D_CLIPZ,
         true,
         32766},
        {"wholly before the near plane",
         {{0, 0, 0.5f}, {0, 5, 0.9f}, {5, 0, 0.2f}},
         0,
         ZO_OBJ3D_CLIPZ,
         false,
         0},
        {"turned away", {{0, 0, 10}, {5, 0, 10}, {0, 5, 10}}, 0, 0, false, 0},
        {"turned away, double-sided",
         {{0, 0, 10}, {5, 0, 10}, {0, 5, 10}},
         ZO_OBJ3DFACE_DOUBLESIDED,
         0,
         true,
         10},
        {"turned away on the depth path",
         {{0, 0, 10}, {5, 0, 10}, {0, 5, 10}},
         0,
         ZO_OBJ3D_CLIPZ,
         false,
         0},
        {"half a pixel high with lod",
         {{0, 0, 10}, {0, 0.004f, 10}, {50, 0, 10}},
         0,
         ZO_OBJ3D_LOD,
         false,
         0},
        {"half a pixel high without lod",
         {{0, 0, 10}, {0, 0.004f, 10}, {50, 0, 10}},
         0,
         0,
         true,
         10},
        {"left of the window",
         {{-5000, 0, 10}, {-5000, 5, 10}, {-4995, 0, 10}},
         0,
         ZO_OBJ3D_CLIPZ,
         false,
         0},
    };
    for (const row &r : rows) {
        zo_scn3d_free(scene);
        scene = zo_scn3d_new();
        zo_scn3d_setcamera(scene, 0, 0, 0, 0, 0, 0);
        o = cameraface(r.points, r.faceflags);
        o->face[0].depth = -1;
        recorder->clear();
        EXPECT_EQ(drawface(o, r.objflags, ZO_OBJ3D_CLIPX), r.drawn) << r.what;
        if (r.drawn) {
            EXPECT_EQ(o->face[0].depth, r.depth) << r.what;
        }
        if (r.objflags & ZO_OBJ3D_CLIPZ) {
            EXPECT_TRUE(o->flags & ZO_OBJ3D_CLIPZ) << r.what;
        }
    }
}

// Camera keys, points and light colours are floats from files: whatever their value, the
// angles, depths and light factors made of them are defined (saturated to the int range,
// a value that is not a number as 0).
TEST_F(DisplayTest, FloatsOfAnyValueFromAFileBecomeDefinedInts)
{
    const float nan = std::nanf(""), huge = 1e30f;
    zo_scn3d_insertcameraanimangle(scene, 0, 0, 0, 0, 0, 0, 0);
    zo_scn3d_insertcameraanimangle(scene, 1, 0, 0, 0, 0, 0, 0);
    for (int32_t k = 0; k < 2; k++) {
        scene->camerakey[k].angle1 = nan;
        scene->camerakey[k].angle2 = huge;
        scene->camerakey[k].angle3 = -huge;
    }
    zo_tscn3d *back = scenetest::loadscene(scenetest::savescene(scene));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->nbcamerakey, 2);
    int32_t a1 = -1, a2 = -1, a3 = -1;
    zo_scn3d_getcameraanimangle(back, 0, nullptr, nullptr, nullptr, &a1, &a2, &a3);
    EXPECT_EQ(a1, 0);
    EXPECT_EQ(a2, INT32_MAX);
    EXPECT_EQ(a3, INT32_MIN);
    back->cameraspeed = 65536, back->counter = 1;
    zo_scn3d_updatematrix(back);
    for (float cell : back->cameramatrix.cell)
        EXPECT_TRUE(std::isfinite(cell));

    // the light factors of a colour that is not a number darken the baked colours
    cube(addobject(back));
    zo_tobj3d &lit = back->obj3d[back->nbobj3d - 1];
    for (int32_t i = 0; i < lit.nbfacepoint; i++)
        for (int32_t c = 1; c < 4; c++)
            lit.facepoint[i].bakedcolor[c] = lit.facepoint[i].color[c] = 200;
    zo_scn3d_setenvlightcolor(back, nan, nan, nan);
    zo_scn3d_resetlightuv(back);
    ASSERT_GT(lit.nbfacepoint, 0);
    EXPECT_EQ(lit.facepoint[0].color[1], 0);
    zo_scn3d_free(back);

    // a face whose depth is not a number, on the depth path
    zo_tobj3d *o = cameraface({{0, 0, nan}, {0, 5, nan}, {5, 0, nan}}, ZO_OBJ3DFACE_DOUBLESIDED);
    o->face[0].depth = -1;
    drawface(o, ZO_OBJ3D_CLIPZ);
    EXPECT_EQ(o->face[0].depth, 0);
}

TEST_F(DisplayTest, OctreeWalkDrawsWhatTheFaceListDraws)
{
    // a wall of 8 x 8 quads at camera depth 40 running off the left edge of the window
    zo_tobj3d *o = addobject(scene);
    for (int32_t j = 0; j < 8; j++)
        for (int32_t i = 0; i < 8; i++) {
            const float x = 10.0f * i - 10.0f, y = 5.0f * j - 20.0f; // camera x = -world x
            addface(o, {{x, y, -40}, {x + 10, y, -40}, {x + 10, y + 5, -40}, {x, y + 5, -40}});
        }
    const int32_t plain = frame();
    ASSERT_TRUE(o->flags & ZO_OBJ3D_CLIPX) << "the wall crosses the window's edge";
    ASSERT_GT(plain, 0);
    const float lo[3] = {-11, -21, -41}, hi[3] = {71, 21, -39};
    ASSERT_TRUE(scenetest::buildfaceoctree(o, lo, hi, 8.0f));
    EXPECT_EQ(frame(), plain);
    EXPECT_TRUE(o->flags & ZO_OBJ3D_DISPLAYED);
}

TEST_F(DisplayTest, TransformsWithoutDrawing)
{
    zo_tobj3d *o = box(50);
    zo_scn3d_transform2d(scene);
    EXPECT_TRUE(o->flags & ZO_OBJ3D_VISIBLE);
    recorder->clear();
    zo_eng3d_begin3d();
    zo_scn3d_displaytransform(scene);
    zo_eng3d_end3d();
    const int32_t transformed = recorder->count("render3dvertex");
    EXPECT_EQ(transformed, frame()) << "the same faces as the display";

    // world space relative to the camera, without its rotation
    zo_scn3d_setcamera(scene, 0, 0, 0, 1, 2, 3);
    zo_scn3d_transform3d(scene);
    EXPECT_FLOAT_EQ(o->posdstx, -5.0f - 1.0f);
    EXPECT_FLOAT_EQ(o->pointdst[2], -60.0f - 3.0f);

    // key matrices blended cell by cell between two counters
    const zo_teng3dquatern keys[2] = {{0, 0, 0, 0, 0, 0, 1}, {10, 0, 0, 0, 0, 1, 0}};
    zo_obj3d_insertquaternanim(o, 0, &keys[0]);
    zo_obj3d_insertquaternanim(o, 1, &keys[1]);
    scene->quaternspeed = 65536;
    scene->counter = 1; // key 1
    zo_scn3d_blend3d(scene, 0, 2, 0.25f);
    EXPECT_FLOAT_EQ(o->posx, 2.5f);
    zo_teng3dmatrix a, b;
    zo_eng3d_quaterntomatrix(&keys[0], &a);
    zo_eng3d_quaterntomatrix(&keys[1], &b);
    for (int32_t i = 0; i < 9; i++)
        EXPECT_FLOAT_EQ(o->currentmatrix.cell[i], a.cell[i] + 0.25f * (b.cell[i] - a.cell[i]));
}

TEST_F(DisplayTest, ScriptFormsTakeFactorBeforeFlags)
{
    zo_vubtools_registerplugincallback();
    zo_tobj3d *o = addobject(scene);
    const zo_teng3dquatern keys[2] = {{0, 0, 0, 0, 0, 0, 1}, {8, 0, 0, 0, 0, 0, 1}};
    zo_obj3d_insertquaternanim(o, 0, &keys[0]);
    zo_obj3d_insertquaternanim(o, 1, &keys[1]);
    scene->quaternspeed = 65536;
    scene->counter = 1;
    zotest::callInt("zo_scn3d_blend2d", {scene, 0, 0.5f, 2});
    EXPECT_FLOAT_EQ(scene->obj3d[0].posx, 4.0f);
    const int32_t errors = zotest::errorCount();
    EXPECT_EQ(zotest::callInt("zo_scn3d_display", {nullptr}), 0);
    EXPECT_EQ(zotest::errorCount(), errors + 1);
}

TEST_F(DisplayTest, SceneMatrixAndCameraBlend)
{
    zo_tobj3d *o = addobject(scene, {10, 0, 0});
    o->spherex = 1;
    scene->flags |= ZO_SCN3D_MATRIX;
    zo_eng3d_angletomatrixxzy(&scene->matrix, 0, 2048, 0); // a quarter turn of the scene
    zo_scn3d_setcamera(scene, 0, 0, 0, 0, 0, 5);
    zo_scn3d_updatematrix(scene);
    float ax, ay, az;
    zo_eng3d_transform3d(&scene->matrix, &ax, &ay, &az, 10, 0, 0);
    EXPECT_FLOAT_EQ(o->absposx, ax);
    EXPECT_FLOAT_EQ(o->absposz, az);
    float px, py, pz;
    zo_eng3d_transform3d(&scene->cameramatrix, &px, &py, &pz, ax, ay, az - 5);
    EXPECT_FLOAT_EQ(o->posdstx, px);
    EXPECT_FLOAT_EQ(o->posdstz, pz);
    // current = camera x scene: the scene's turn acts first
    float cx, cy, cz, sx, sy, sz;
    zo_eng3d_transform3d(&o->currentmatrix, &cx, &cy, &cz, 1, 2, 3);
    zo_eng3d_transform3d(&scene->matrix, &sx, &sy, &sz, 1, 2, 3);
    zo_eng3d_transform3d(&scene->cameramatrix, &sx, &sy, &sz, sx, sy, sz);
    EXPECT_NEAR(cx, sx, 1e-5f);
    EXPECT_NEAR(cz, sz, 1e-5f);
    for (int32_t i = 0; i < 9; i++)
        EXPECT_EQ(o->absmatrix.cell[i], scene->matrix.cell[i]);
    zo_eng3d_transform3d(&scene->matrix, &sx, &sy, &sz, 1, 0, 0);
    EXPECT_FLOAT_EQ(o->spheredstx, sx) << "the sphere centre turns with the scene";

    // the camera between the pose of a counter and that of the scene's counter
    zo_scn3d_insertcameraanimangle(scene, 0, 0, 0, 0, 0, 0, 0);
    zo_scn3d_insertcameraanimangle(scene, 1, 0, 0, 0, 40, 0, 0);
    scene->cameraspeed = 65536;
    scene->counter = 1; // key 1
    zo_scn3d_blend2d(scene, 0, 1, 0.25f);
    EXPECT_FLOAT_EQ(scene->camerax, 10.0f);
    zo_scn3d_blend2d(scene, 0, 0, 0.25f);
    EXPECT_FLOAT_EQ(scene->camerax, 40.0f) << "without flag 1 the scene's counter";
}

TEST_F(DisplayTest, TransformedScenesDrawDynamicGeometryOnly)
{
    int handles[2];
    scene->staticgeom = &handles[0];
    scene->dynamicgeom = &handles[1];
    zo_tobj3d *o = box(50);
    o->flags |= ZO_OBJ3D_DYNAMICGEOM;
    zo_scn3d_transform2d(scene);
    recorder->clear();
    scene->counter = 9;
    zo_eng3d_begin3d();
    zo_scn3d_displaytransform(scene);
    zo_eng3d_end3d();
    EXPECT_EQ(recorder->count("render3dvertex"), 0);
    EXPECT_EQ(recorder->count("render3ddrawstaticgeom"), 0);
    EXPECT_EQ(recorder->count("render3ddrawdynamicgeom"), 1);
    EXPECT_TRUE(o->flags & ZO_OBJ3D_DISPLAYED);
    EXPECT_EQ(scene->lastcounter, 9u);
    scene->staticgeom = scene->dynamicgeom = nullptr;
}
