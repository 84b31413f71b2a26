// Per-frame steps of objects: the view test of the bounding sphere, the transform jobs
// handed to the driver, morph playback, environment light and the frame's mappings,
// texture frame steps, and the face, cube and sphere mapping tools.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/3d/scene/tests/scene_fixture.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/data/zo_array.h"
#include "tests/support/zo_testrender3d.h"

namespace
{

const float PROJECTION = 1.0f / 256.0f; // a camera-space unit at depth 256 is one pixel

class StepTest : public SceneRecordTest
{
protected:
    zo_tobj3d *o = nullptr;

    void SetUp() override
    {
        SceneRecordTest::SetUp();
        // a 640 x 480 window, far distance 20000
        const float view[] = {0.0f, 640.0f, 0.0f, 480.0f, 20000.0f, 320.0f, 240.0f, PROJECTION};
        size_t k = 0;
        for (float *field : viewfields()) {
            saved.push_back(*field);
            *field = view[k++];
        }
        o = addobject();
    }
    void TearDown() override
    {
        size_t k = 0;
        for (float *field : viewfields())
            *field = saved[k++];
        SceneRecordTest::TearDown();
    }

    // An object with an identity matrix; the scene's array may move, so callers take the
    // answer again after adding another.
    zo_tobj3d *addobject()
    {
        auto *added = (zo_tobj3d *)zo_array_insertcelldebug(&scene->nbobj3d, (void **)&scene->obj3d,
                                                            sizeof(zo_tobj3d), scene->nbobj3d,
                                                            "test", __LINE__);
        added->parentindex = -1;
        added->scene = scene;
        zo_eng3d_matrixsetidentity(&added->currentmatrix);
        zo_eng3d_matrixsetidentity(&added->absmatrix);
        return added;
    }
    // The quad (0, 0) .. (10, 10) in the plane z = 0, as two triangles sharing points.
    static void quad(zo_tobj3d *to)
    {
        zo_obj3d_insertpoint(to, 0, 0, 0);
        zo_obj3d_insertpoint(to, 10, 0, 0);
        zo_obj3d_insertpoint(to, 10, 10, 0);
        zo_obj3d_insertpoint(to, 0, 10, 0);
        zo_obj3d_insertface(to, 0, 1, 2);
        zo_obj3d_insertface(to, 0, 2, 3);
    }
    static void setcell(float *array, int32_t i, float x, float y, float z)
    {
        array[i * 3] = x;
        array[i * 3 + 1] = y;
        array[i * 3 + 2] = z;
    }

private:
    // The view settings of the engine state the steps read, restored after each test.
    static std::vector<float *> viewfields()
    {
        zo_teng3d *e = ptr_teng3d;
        return {&e->fclipxmin, &e->fclipxend, &e->fclipymin, &e->fclipyend,
                &e->ffar,      &e->centrex,   &e->centrey,   &e->projection};
    }
    std::vector<float> saved;
};

TEST_F(StepTest, ChecksphereTable)
{
    const uint32_t clip = ZO_OBJ3D_CLIPX | ZO_OBJ3D_CLIPY | ZO_OBJ3D_CLIPZ;
    struct Case {
        const char *name;
        float x, z, radius;
        bool lod;
        int32_t zlimit;
        uint32_t before; // clip flags set when the test starts
        int32_t result;
        uint32_t after;
    };
    const Case cases[] = {
        {"in front", 0, 100, 10, false, 0, clip, 0, 0},
        {"behind the camera", 0, -10, 5, false, 0, clip, -1, 0},
        {"crossing the near plane", 0, 1.2f, 0.5f, false, 0, 0, 0, ZO_OBJ3D_CLIPZ},
        {"touching the far distance", 0, 19995, 10, false, 0, 0, 0, ZO_OBJ3D_CLIPZ},
        {"beyond the far distance", 0, 20200, 10, false, 0, ZO_OBJ3D_CLIPX, -1, 0},
        {"crossing the left edge", -120, 100, 10, false, 0, 0, 0, ZO_OBJ3D_CLIPX},
        {"left of the window", -1000, 100, 10, false, 0, ZO_OBJ3D_CLIPZ, -1, 0},
        // rejections before the flags are cleared keep them
        {"beyond its z limit", 0, 120, 10, false, 100, ZO_OBJ3D_CLIPX, -1, ZO_OBJ3D_CLIPX},
        {"lod: below 4 pixels", 0, 500, 1, true, 0, ZO_OBJ3D_CLIPY, -1, ZO_OBJ3D_CLIPY},
        {"lod: past 16384", 0, 17000, 300, true, 0, ZO_OBJ3D_CLIPY, -1, ZO_OBJ3D_CLIPY},
        {"lod: before 16384", 0, 16000, 300, true, 0, 0, 0, 0},
        {"lod: its own z limit", 0, 16000, 300, true, 15000, 0, -1, 0},
    };
    for (const Case &c : cases) {
        o->posdstx = c.x;
        o->posdsty = 0.0f;
        o->posdstz = c.z;
        o->radius = c.radius;
        o->zlimit = c.zlimit;
        o->flags = c.before | (c.lod ? ZO_OBJ3D_LOD : 0u);
        EXPECT_EQ(zo_obj3d_checksphere(scene, o), c.result) << c.name;
        EXPECT_EQ(o->flags & clip, c.after) << c.name;
    }

    // the sphere's centre is turned by the matrix before the position is added
    o->flags = 0;
    o->zlimit = 0;
    o->radius = 1.0f;
    o->posdstx = 0.0f;
    o->posdstz = 50.0f;
    o->spherex = 200.0f;
    EXPECT_EQ(zo_obj3d_checksphere(nullptr, o), -1) << "x 200 at depth 50 is off the window";
    o->currentmatrix = zo_teng3dmatrix{{0, 0, 1, 0, 1, 0, 1, 0, 0}}; // x and z change places
    EXPECT_EQ(zo_obj3d_checksphere(nullptr, o), 0) << "turned onto the depth axis";
    EXPECT_EQ(zo_obj3d_checksphere(scene, nullptr), -1);
}

TEST_F(StepTest, TransformsHandOneJobPerCallToTheDriver)
{
    zotest::Render3DOptions options;
    options.transforms = true;
    zotest::Render3DRecorder recorder(options);
    quad(o);
    zo_obj3d_makenormpts(o);
    zo_obj3d_makepointer(o, scene);
    zo_eng3d_angletomatrixxzy(&o->currentmatrix, 100, 200, 300);
    o->posdstx = 1.0f;
    o->posdsty = 2.0f;
    o->posdstz = 3.0f;

    struct Case {
        void (*run)(zo_tobj3d *);
        const char *plain, *sprite;
        bool normals;
    };
    const Case cases[] = {
        {zo_obj3d_rotatepts2d, "rotatepts2d", "rotatepts2dfix", false},
        {zo_obj3d_rotatepts3d, "rotatepts3d", "rotatepts3dfix", false},
        {[](zo_tobj3d *x) { zo_obj3d_rotateblendpts2d(x, 0.25f); }, "rotateblendpts2d",
         "rotateblendpts2dfix", false},
        {[](zo_tobj3d *x) { zo_obj3d_rotateblendpts3d(x, 0.25f); }, "rotateblendpts3d",
         "rotateblendpts3dfix", false},
        {zo_obj3d_rotatenormpts, "rotatenorm3d", nullptr, true},
        {[](zo_tobj3d *x) { zo_obj3d_rotateblendnormpts(x, 0.25f); }, "rotateblendnorm3d", nullptr,
         true},
    };
    for (const Case &c : cases) {
        for (bool sprite : {false, true}) {
            const std::string what = std::string(c.plain) + (sprite ? " sprite" : "");
            o->flags = sprite ? ZO_OBJ3D_SPRITE : 0u;
            recorder.clear();
            setcell(o->normdst, 0, 9, 9, 9);
            c.run(o);
            if (sprite && !c.sprite) {
                EXPECT_TRUE(recorder.log().empty()) << what;
                EXPECT_EQ(std::vector<float>(o->normdst, o->normdst + 12),
                          std::vector<float>(o->norm, o->norm + 12))
                    << what << ": the normals are copied as they are";
                continue;
            }
            ASSERT_EQ(recorder.log().size(), 1u) << what;
            const zotest::Render3DCall &call = recorder.log()[0];
            EXPECT_EQ(call.op, sprite ? c.sprite : c.plain);
            const zo_tdrivertransform &j = call.job;
            EXPECT_EQ(j.matrix, &o->currentmatrix) << what;
            EXPECT_EQ(j.array1, c.normals ? o->norm : o->point) << what;
            EXPECT_EQ(j.array2, c.normals ? o->normdst : o->pointdst) << what;
            EXPECT_EQ(j.array3, c.normals ? nullptr : o->pointproj) << what;
            EXPECT_EQ(j.count, 4) << what;
            EXPECT_EQ(j.translationx, 1.0f) << what;
            EXPECT_EQ(j.translationy, 2.0f) << what;
            EXPECT_EQ(j.translationz, 3.0f) << what;
            EXPECT_EQ(j.centrex, 320.0f) << what;
            EXPECT_EQ(j.centrey, 240.0f) << what;
            EXPECT_EQ(j.neardepth, 1.0f) << what;
            EXPECT_EQ(j.projection, PROJECTION) << what;
            const bool blend = what.find("blend") != std::string::npos;
            EXPECT_EQ(j.blend, blend ? 0.25f : 0.0f) << what;
        }
    }
}

TEST_F(StepTest, PointsInsertedSinceMakepointerGetBuffersFirst)
{
    quad(o);
    zo_obj3d_makepointer(o, scene);
    for (int32_t k = 0; k < 60; k++)
        zo_obj3d_insertpoint(o, (float)k, 1.0f, 2.0f);
    zo_obj3d_makenormpts(o);
    o->posdstz = 100.0f;
    // no hook: the low driver hands the jobs back to the core, which writes every point
    zo_obj3d_rotatepts2d(o);
    EXPECT_EQ(o->nbwork, 64);
    float x, y, z;
    zo_obj3d_getpointdst2d(o, 63, &x, &y, &z);
    EXPECT_FLOAT_EQ(x, 320.0f + 59.0f * 256.0f / 102.0f);
    EXPECT_FLOAT_EQ(z, 102.0f);
    zo_obj3d_rotatenormpts(o);
    ASSERT_NE(o->normdst, nullptr);
    EXPECT_EQ(o->normdst[63 * 3 + 1], o->norm[63 * 3 + 1]) << "an identity turn";

    // points deleted: the buffers shrink before the next job
    for (int32_t k = 0; k < 30; k++)
        zo_obj3d_deletepoint(o, o->nbpoint - 1);
    zo_obj3d_rotateblendpts3d(o, 0.5f);
    EXPECT_EQ(o->nbwork, 34);
}

TEST_F(StepTest, MorphPlaysFramePairsAndNeverWrapsBetweenThem)
{
    quad(o);
    for (float value : {0.0f, 10.0f, 20.0f}) {
        const int32_t f = o->nbmorph;
        zo_obj3d_insertmorphanim(o, f);
        for (int32_t p = 0; p < 4; p++)
            zo_obj3d_setindexedmorphanim(o, f, p, value, value, value);
    }
    scene->morphspeed = 0x8000;
    scene->counter = 1; // t = 0.5
    struct Case {
        uint32_t stamp;
        float x;
    };
    // frame a = (stamp x speed >> 16) modulo 2, b = a + 1
    for (const Case &c : {Case{0, 5}, Case{2, 15}, Case{4, 5}, Case{6, 15}}) {
        o->displaystamp = c.stamp;
        zo_obj3d_morph(scene, o);
        EXPECT_EQ(o->point[3], c.x) << c.stamp;
        EXPECT_EQ(o->point[3 * 3 + 2], c.x) << c.stamp;
    }

    // with normals, the morph normals follow
    zo_obj3d_makenormpts(o);
    o->morphnorm[0] = 1.0f;
    o->morphnorm[4 * 3] = 0.0f;
    o->displaystamp = 0;
    zo_obj3d_morph(scene, o);
    EXPECT_EQ(o->norm[0], 0.5f);

    // one frame: copied whatever the fraction
    zo_obj3d_deletemorphanim(o, 1, 2);
    ASSERT_EQ(o->nbmorph, 1);
    zo_obj3d_setindexedmorphanim(o, 0, 2, 7, 8, 9);
    scene->counter = 3;
    zo_obj3d_morph(scene, o);
    EXPECT_EQ(o->point[2 * 3], 7.0f);
    EXPECT_EQ(o->point[2 * 3 + 2], 9.0f);

    // frames announced without their points (an animation file): nothing moves
    o->nbmorph = 3;
    o->point[0] = 42.0f;
    zo_obj3d_morph(scene, o);
    EXPECT_EQ(o->point[0], 42.0f);
    o->nbmorph = 1;
    zo_obj3d_morph(nullptr, o);
}

TEST_F(StepTest, EnvironmentLightAndMapsOfTheFrame)
{
    quad(o);
    zo_obj3d_makenormpts(o);
    zo_obj3d_makepointer(o, scene);
    setcell(o->normdst, 0, 0.5f, -0.25f, -0.5f);
    setcell(o->normdst, 2, -1.0f, 1.0f, 0.999f);
    scene->envred = 200.0f;
    scene->envgreen = 255.0f;
    scene->envblue = 3.0f;
    for (int32_t i = 0; i < o->nbfacepoint; i++)
        o->facepoint[i].color[0] = 77;

    zo_obj3d_envlight(scene, o);
    EXPECT_TRUE(o->flags & ZO_OBJ3D_DYNAMICLIGHTSET);
    const zo_tobj3dfacepoint &p0 = o->facepoint[0]; // point 0
    EXPECT_EQ(p0.color[0], 77) << "alpha untouched";
    EXPECT_EQ(p0.color[1], 100);
    EXPECT_EQ(p0.color[2], 127) << "127.5 truncated";
    EXPECT_EQ(p0.color[3], 1);
    const zo_tobj3dfacepoint &p2 = o->facepoint[2]; // point 2
    EXPECT_EQ(p2.color[1], 199);
    EXPECT_EQ(p2.color[2], 254);

    // the effect channel, capped at channel count - 1
    zo_obj3d_setfacenbchannel(o, 0, 2);
    zo_obj3d_setfaceeffectchannel(o, 0, 3);
    zo_obj3d_setfacenbchannel(o, 1, 4);
    zo_obj3d_setfaceeffectchannel(o, 1, 2);
    zo_obj3d_envmap(scene, o);
    EXPECT_TRUE(o->flags & ZO_OBJ3D_DYNAMICUVSET);
    EXPECT_EQ(o->facepoint[0].u[1], 127.0f + 127.0f * 0.5f);
    EXPECT_EQ(o->facepoint[0].v[1], 127.0f - 127.0f * 0.25f);
    EXPECT_EQ(o->facepoint[0].u[0], 0.0f);
    EXPECT_EQ(o->facepoint[0].u[3], 0.0f);
    EXPECT_EQ(o->facepoint[3].u[2], 127.0f + 127.0f * 0.5f) << "second face, point 0";

    // absolute: the turned source normal
    zo_eng3d_angletomatrixxzy(&o->absmatrix, 1000, 500, 0);
    float wx, wy, wz;
    zo_eng3d_transform3d(&o->absmatrix, &wx, &wy, &wz, o->norm[0], o->norm[1], o->norm[2]);
    zo_obj3d_absmap(scene, o);
    EXPECT_EQ(o->facepoint[0].u[1], 127.0f + 127.0f * wx);
    EXPECT_EQ(o->facepoint[0].v[1], 127.0f - 127.0f * wy);

    // an object without normals is left alone
    zo_tobj3d *bare = addobject();
    o = &scene->obj3d[0];
    quad(bare);
    for (void (*step)(zo_tscn3d *, zo_tobj3d *) :
         {zo_obj3d_envlight, zo_obj3d_envmap, zo_obj3d_absmap, zo_obj3d_refmap})
        step(scene, bare);
    EXPECT_EQ(bare->flags & (ZO_OBJ3D_DYNAMICLIGHTSET | ZO_OBJ3D_DYNAMICUVSET), 0u);
    EXPECT_EQ(bare->facepoint[0].u[3], 0.0f);
}

TEST_F(StepTest, ReflectionMapsByTheNormalsDominantAxis)
{
    zo_obj3d_insertpoint(o, 0, 0, 0);
    zo_obj3d_insertpoint(o, 1, 0, 0);
    zo_obj3d_insertpoint(o, 0, 0, 1);
    zo_obj3d_insertface(o, 0, 1, 2);
    zo_obj3d_makenormpts(o);
    struct Case {
        float nx, ny, nz; // the source normal of every point
        float ex, ey, ez; // camera position
        float u, v;       // at point 0
    };
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        // straight on along z: r = (0, 0, 1), mapped from (rx, ry)
        {0, 0, 1, 0, 0, 10, 127.5f, 127.5f},
        // y dominant, seen from (0, 5, 5): r = (0, h, -h), mapped from (rx, rz)
        {0, 1, 0, 0, 5, 5, 127.5f, 127.5f - 127.5f * h},
        // x dominant, seen from (5, 0, 5): r = (h, 0, -h), mapped from (rz, ry)
        {1, 0, 0, 5, 0, 5, 127.5f - 127.5f * h, 127.5f},
    };
    for (const Case &c : cases) {
        for (int32_t p = 0; p < 3; p++)
            setcell(o->norm, p, c.nx, c.ny, c.nz);
        scene->camerax = c.ex;
        scene->cameray = c.ey;
        scene->cameraz = c.ez;
        zo_obj3d_refmap(scene, o);
        EXPECT_NEAR(o->facepoint[0].u[0], c.u, 1e-3f) << c.nx << c.ny << c.nz;
        EXPECT_NEAR(o->facepoint[0].v[0], c.v, 1e-3f) << c.nx << c.ny << c.nz;
    }
    EXPECT_TRUE(o->flags & ZO_OBJ3D_DYNAMICUVSET);
}

TEST_F(StepTest, TextureFramesStepOncePerKeyOfTheirSpeed)
{
    quad(o);
    auto *m =
        (zo_tmaterial3d *)zo_array_insertblockdebug(&scene->nbmaterial, (void **)&scene->material,
                                                    sizeof(zo_tmaterial3d), 0, 3, "test", __LINE__);
    m[0] = zo_tmaterial3d{};
    m[0].animtype = 4;
    m[0].animspeed = 0x8000; // a frame every two counter units
    m[0].nextframe = 1;
    m[1] = m[0];
    m[1].nextframe = 0;
    m[2] = m[0];
    m[2].nextframe = -1;
    zo_obj3d_setfacenbchannel(o, 0, 2);
    zo_obj3d_setfacematerial(o, 0, 0, 0);
    zo_obj3d_setfacematerial(o, 0, 1, 2); // the end of no chain
    zo_obj3d_setfacematerial(o, 1, 0, 1);

    struct Case {
        uint32_t last, now;
        int32_t face0, face1;
    };
    // the materials after each display, starting from 0 and 1
    for (const Case &c : {Case{0, 1, 0, 1}, Case{1, 2, 1, 0}, Case{2, 3, 1, 0}, Case{3, 9, 0, 1}}) {
        scene->lastcounter = c.last;
        scene->counter = c.now;
        zo_obj3d_animtexture(scene, o);
        EXPECT_EQ(zo_obj3d_getfacematerial(o, 0, 0), c.face0) << c.now;
        EXPECT_EQ(zo_obj3d_getfacematerial(o, 1, 0), c.face1) << c.now;
        EXPECT_EQ(zo_obj3d_getfacematerial(o, 0, 1), 2) << c.now;
    }
}

TEST_F(StepTest, FaceMapLaysOneTexelPerUnit)
{
    quad(o);
    zo_obj3d_facemap(o, 2);
    for (int32_t f = 0; f < 2; f++)
        for (int32_t k = 0; k < 3; k++) {
            float x, y, z, u, v;
            zo_obj3d_getpointface(o, f, k, &x, &y, &z);
            zo_obj3d_getpointfacecoordmap(o, f, 2, k, &u, &v);
            EXPECT_EQ(u, x - 0.5f) << f << "," << k;
            EXPECT_EQ(v, y - 0.5f) << f << "," << k;
            zo_obj3d_getpointfacecoordmap(o, f, 0, k, &u, &v);
            EXPECT_EQ(u, 0.0f) << "channel 0 untouched";
        }

    // a channel outside 0..3 writes all four; a wall facing x maps z and y from the
    // first corner's integer coordinates modulo 256
    zo_tobj3d *wall = addobject();
    wall->posx = 3.0f;
    wall->posy = 300.0f;
    zo_obj3d_insertpoint(wall, 0, 0, 0);
    zo_obj3d_insertpoint(wall, 0, 0, 4);
    zo_obj3d_insertpoint(wall, 0, 2, 4);
    zo_obj3d_insertface(wall, 0, 1, 2);
    zo_obj3d_facemap(wall, 7);
    for (int32_t c = 0; c < 4; c++) {
        float u, v;
        zo_obj3d_getpointfacecoordmap(wall, 0, c, 0, &u, &v);
        EXPECT_EQ(u, -0.5f) << c;
        EXPECT_EQ(v, 43.5f) << c << ": 300 is 44 modulo 256";
        // z 4 lies above the face's centre within 5 texels of the origin: one back
        zo_obj3d_getpointfacecoordmap(wall, 0, c, 2, &u, &v);
        EXPECT_EQ(u, 2.5f) << c;
        EXPECT_EQ(v, 45.5f) << c;
    }
}

TEST_F(StepTest, CubeAndSphereMaps)
{
    quad(o);
    o->posz = 5.0f;
    zo_obj3d_cubemap(o, -1);
    float u, v;
    zo_obj3d_getpointfacecoordmap(o, 0, 3, 1, &u, &v); // point (10, 0)
    EXPECT_EQ(u, 255.0f);
    EXPECT_EQ(v, 0.0f);
    zo_obj3d_getpointfacecoordmap(o, 1, 0, 2, &u, &v); // point (0, 10)
    EXPECT_EQ(u, 0.0f);
    EXPECT_EQ(v, 255.0f);

    // an axis of no extent gives 0, not a division by nothing
    zo_tobj3d *flat = addobject();
    o = &scene->obj3d[0];
    zo_obj3d_insertpoint(flat, 0, 0, 0);
    zo_obj3d_insertpoint(flat, 0, 10, 0);
    zo_obj3d_insertpoint(flat, 0, 10, 10);
    zo_obj3d_insertface(flat, 0, 1, 2);
    zo_obj3d_cubemap(flat, 1);
    zo_obj3d_getpointfacecoordmap(flat, 0, 1, 2, &u, &v);
    EXPECT_EQ(u, 255.0f) << "z";
    EXPECT_EQ(v, 255.0f) << "y";
    flat->point[8] = 0.0f; // point 2 onto point 1: nothing spans z any more
    zo_obj3d_cubemap(flat, 1);
    zo_obj3d_getpointfacecoordmap(flat, 0, 1, 2, &u, &v);
    EXPECT_EQ(u, 0.0f);
    EXPECT_FALSE(std::isnan(v));

    // sphere mapping an object without normals leaves it without normals
    ASSERT_EQ(o->nbnorm, 0);
    zo_obj3d_spheremap(o, 1);
    EXPECT_EQ(o->nbnorm, 0);
    EXPECT_EQ(o->norm, nullptr);
    EXPECT_EQ(o->nbmorphnorm, 0);
    zo_obj3d_makenormpts(o);
    const float nx = o->norm[0], ny = o->norm[1];
    zo_obj3d_spheremap(o, 1);
    EXPECT_EQ(o->nbnorm, 4) << "normals it had stay";
    zo_obj3d_getpointfacecoordmap(o, 0, 1, 0, &u, &v);
    EXPECT_EQ(u, 128.0f + 127.0f * nx);
    EXPECT_EQ(v, 128.0f + 127.0f * ny);
}

} // namespace
