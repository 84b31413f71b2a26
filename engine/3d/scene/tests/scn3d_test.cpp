// Scenes: creation and installation against the recording back end, the geometry marks,
// texture frame cycles, counters, the camera, the console report and the free order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/3d/scene/tests/scene_fixture.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_profile.h"
#include "platform/wii/zo_lowdriver_state.h"
#include "tests/support/zo_testrender3d.h"

namespace
{

// Engine flags of a back end that draws static and dynamic geometry and layered batches.
const uint32_t GEOMENGINE =
    ZO_ENG3D_HARDWARE | ZO_ENG3D_LAYERED | ZO_ENG3D_STATICGEOM | ZO_ENG3D_DYNAMICGEOM;

// Inserting at s->nbmaterial appends. The result points into s->material, so it must be used
// before the next call, which may move the array.
zo_tmaterial3d *addmaterial(zo_tscn3d *s, const char *picture, int32_t animtype = 0)
{
    auto *m = (zo_tmaterial3d *)zo_array_insertcelldebug(&s->nbmaterial, (void **)&s->material,
                                                         sizeof(zo_tmaterial3d), s->nbmaterial,
                                                         "test", __LINE__);
    m->bitmap = zo_bitmap_create(picture, 4, 4, 16);
    m->animtype = animtype;
    return m;
}

// Adds count objects; their addresses stay valid until the next call.
zo_tobj3d *addobjects(zo_tscn3d *s, int32_t count)
{
    // New objects go at the end, but the start of the whole array is returned. That is the first
    // new object only if the scene had none before.
    zo_array_insertblockdebug(&s->nbobj3d, (void **)&s->obj3d, sizeof(zo_tobj3d), s->nbobj3d, count,
                              "test", __LINE__);
    return s->obj3d;
}

// A quad of points 0..3 made of the two triangles (0, 1, 2) and (0, 2, 3).
void makesquare(zo_tobj3d *o)
{
    // Both triangles use points 0 and 2, so the object has four points but six face corners.
    zo_obj3d_insertpoint(o, 0, 0, 0);
    zo_obj3d_insertpoint(o, 1, 0, 0);
    zo_obj3d_insertpoint(o, 1, 1, 0);
    zo_obj3d_insertpoint(o, 0, 1, 0);
    zo_obj3d_insertface(o, 0, 1, 2);
    zo_obj3d_insertface(o, 0, 2, 3);
}

// A quad face over points 0..3: a triangle given a fourth corner.
void makequad(zo_tobj3d *o)
{
    // Bit 0 of i gives x and bit 1 gives y, so the points are (0,0), (1,0), (0,1) and (1,1). Going
    // round the square therefore means the order 0, 1, 3, 2.
    for (int32_t i = 0; i < 4; i++)
        zo_obj3d_insertpoint(o, (float)(i & 1), (float)(i >> 1), 0);
    zo_obj3d_insertface(o, 0, 1, 3);
    // Position 3 is right behind the corners of the triangle, which holds because this is the
    // object's first face. The corner and the face's nbpoint have to be set together, or the face
    // would not cover its fourth corner.
    auto *p = (zo_tobj3dfacepoint *)zo_array_insertcelldebug(
        &o->nbfacepoint, (void **)&o->facepoint, sizeof(zo_tobj3dfacepoint), 3, "test", __LINE__);
    p->point = 2;
    o->face[0].nbpoint = 4;
}

// Log of the release callbacks in the order they ran. It outlives a test, so a test that reads it
// clears it first.
std::vector<std::string> g_released;

// The parent pointer of each watched item is a short C string, which lets the log tell apart items
// of the same kind.
void releasematerial(void *p)
{
    g_released.push_back(std::string("material ") + (const char *)p);
}
void releaseoctree(void *p)
{
    g_released.push_back(std::string("octree ") + (const char *)p);
}
void releaseobject(void *p)
{
    g_released.push_back(std::string("object ") + (const char *)p);
}
void releasescene(void *p)
{
    g_released.push_back(std::string("scene ") + (const char *)p);
}

// The scene and the recorded console come from the base class. A test that frees the scene itself
// has to store a new one or null in its place.
class Scn3dTest : public SceneRecordTest
{
};

TEST_F(Scn3dTest, NewSceneInstallsWithWhiteEnvironmentOnly)
{
    // The recorder is created before the engine is installed, so the engine finds it as its back
    // end from the start.
    zotest::Render3DRecorder recorder;
    zo_eng3d_install(ZO_ENG3D_HARDWARE, 4096);
    zo_tscn3d blank;
    // memset also clears the padding bytes, which the byte compare below takes in.
    memset(&blank, 0, sizeof(blank));
    EXPECT_EQ(memcmp(scene, &blank, sizeof(blank)), 0) << "a new scene is zero-filled";
    zo_scn3d_install(scene);
    EXPECT_EQ(scene->envred, 255.0f);
    EXPECT_EQ(scene->envgreen, 255.0f);
    EXPECT_EQ(scene->envblue, 255.0f);
    // With the light set back to zero, the same byte compare shows that install changed no other
    // field.
    scene->envred = scene->envgreen = scene->envblue = 0.0f;
    EXPECT_EQ(memcmp(scene, &blank, sizeof(blank)), 0) << "install touched more than the light";
    zo_scn3d_uninstall(scene);
}

TEST_F(Scn3dTest, CountersScaleBySpeedAndWrap)
{
    // The counter becomes 768. Reading it as a camera count fits 768 * 256 = 196608, which is 3 *
    // 65536.
    zo_scn3d_setcameraspeed(scene, 256);
    zo_scn3d_setcameracount(scene, 3);
    EXPECT_EQ(zo_scn3d_getcount(scene), 768u);
    EXPECT_EQ(zo_scn3d_getcameracount(scene), 3u);

    zo_scn3d_setquaternspeed(scene, 0);
    zo_scn3d_setquaterncount(scene, 9);
    EXPECT_EQ(zo_scn3d_getcount(scene), 0u) << "speed 0 gives counter 0";

    // 65536 * 65536 is exactly 2^32 and leaves 0 in 32 bits. One step later the product is 65537 *
    // 65536, which wraps to 65536 and reads as 1.
    zo_scn3d_setmorphspeed(scene, 65536);
    zo_scn3d_setcount(scene, 65536);
    EXPECT_EQ(zo_scn3d_getmorphcount(scene), 0u) << "the product wraps at 2^32";
    zo_scn3d_addcount(scene, 1);
    EXPECT_EQ(zo_scn3d_getmorphcount(scene), 1u);

    // A null scene is accepted by these functions and answered with 0 or null.
    EXPECT_EQ(zo_scn3d_getcameracount(nullptr), 0u);
    EXPECT_EQ(zo_scn3d_getname(nullptr), nullptr);
    EXPECT_EQ(zo_scn3d_getgeom(nullptr), nullptr);
    EXPECT_EQ(zo_scn3d_setgeom(nullptr, nullptr), nullptr);
}

// Geometry marks of objects built from a table of faces.
TEST_F(Scn3dTest, CheckgeomMarksStaticDynamicAndFast)
{
    // Each row changes only the second face, the object flags or the scene flags. The first face
    // stays plain, so the rows also show that one face is enough to take a mark from the whole
    // object.
    struct Case {
        const char *what;
        int32_t channels;
        int32_t mode1;        // render mode of channel 1
        uint32_t faceflags;   // of the second face
        // Index 1 is the animated material. Index 99 lies past the two materials and counts as not
        // animated, so such a face keeps its marks.
        int32_t material;     // of channel 0 of the second face
        uint32_t objectflags; // extra object flags
        int32_t sceneflags;
        // Static and dynamic are never both expected. Fast is judged apart from them: a double
        // sided face loses static but keeps fast, and a second channel does the opposite.
        bool isstatic, isdynamic, isfast;
    } cases[] = {
        {"one channel", 1, 2, 0, 0, 0, 0, true, false, true},
        {"two channels", 2, 2, 0, 0, 0, 0, true, false, false},
        {"wire channel", 2, 1, 0, 0, 0, 0, false, false, false},
        {"translucent", 1, 2, ZO_OBJ3DFACE_TRANSLUCENT, 0, 0, 0, false, false, false},
        {"double sided", 1, 2, ZO_OBJ3DFACE_DOUBLESIDED, 0, 0, 0, false, false, true},
        {"animated material", 1, 2, 0, 1, 0, 0, false, false, false},
        {"material past the array", 1, 2, 0, 99, 0, 0, true, false, true},
        {"environment map", 1, 2, 0, 0, ZO_OBJ3D_ENVMAP, 0, false, true, true},
        {"sprite", 1, 2, 0, 0, ZO_OBJ3D_SPRITE, 0, false, true, true},
        {"no static geometry", 1, 2, 0, 0, 0, ZO_SCN3D_NOSTATICGEOM, false, true, true},
        {"no dynamic geometry", 1, 2, 0, 0, ZO_OBJ3D_SPRITE, ZO_SCN3D_NODYNAMICGEOM, false, false,
         true},
    };
    addmaterial(scene, "stone");
    // Only the nonzero animation type sets this material apart from the first, and the "animated
    // material" row relies on it.
    addmaterial(scene, "wave", 3);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        zo_tobj3d *o = addobjects(scene, 1);
        makesquare(o);
        o->flags |= c.objectflags;
        zo_obj3d_setfacenbchannel(o, 1, c.channels);
        zo_obj3d_setfacerender(o, 1, 1, c.mode1);
        o->face[1].flags |= c.faceflags;
        zo_obj3d_setfacematerial(o, 1, 0, c.material);
        scene->flags = c.sceneflags;
        // The marks are worked out from the faces, the object flags and the scene flags, so all of
        // them are set before this call.
        zo_scn3d_checkgeom(scene);
        EXPECT_EQ(zo_obj3d_isstaticgeom(o), c.isstatic);
        EXPECT_EQ(zo_obj3d_isdynamicgeom(o), c.isdynamic);
        EXPECT_EQ(zo_obj3d_isfastgeom(o), c.isfast);
        // Every row gets a new scene, so object 0 is again the only object and no mark carries
        // over. The materials went with the old scene and are added again.
        zo_scn3d_free(scene);
        scene = zo_scn3d_new();
        addmaterial(scene, "stone");
        addmaterial(scene, "wave", 3);
    }
}

TEST_F(Scn3dTest, InstallAsksTheBackEndAndClearsWhatItRefuses)
{
    zotest::Render3DRecorder recorder;
    zo_eng3d_install(GEOMENGINE, 4096);
    // The engine can drop flags that the back end does not support. The test means something only
    // if all four were kept.
    ASSERT_EQ(zo_eng3d_getflag() & GEOMENGINE, GEOMENGINE);
    addmaterial(scene, "stone");
    zo_tobj3d *o = addobjects(scene, 2);
    makesquare(&o[0]); // static
    makesquare(&o[1]);
    o[1].flags |= ZO_OBJ3D_SPRITE; // dynamic
    int32_t handle = 0;
    // The recorder answers both kinds of load with this one address, which is why both scene
    // fields are compared with it. The number stored there plays no part.
    recorder.setGeometryHandle(&handle);

    zo_scn3d_install(scene);
    EXPECT_EQ(scene->staticgeom, &handle);
    EXPECT_EQ(scene->dynamicgeom, &handle);
    EXPECT_EQ(recorder.count("render3dloadstaticgeom"), 1);
    EXPECT_EQ(recorder.count("render3dloaddynamicgeom"), 1);
    EXPECT_EQ(recorder.count("render3dloadmaterial"), 1);
    // Both objects keep their marks because the back end returned a handle.
    EXPECT_TRUE(zo_obj3d_isstaticgeom(&o[0]));
    EXPECT_TRUE(zo_obj3d_isdynamicgeom(&o[1]));
    EXPECT_TRUE(zo_obj3d_isfastgeom(&o[0]));
    EXPECT_EQ(o[0].scene, scene);
    EXPECT_EQ(scene->material[0].handle3dindex, 0);

    // a second install lets the first handles go
    recorder.clear();
    // The log has just been emptied, so the unloads counted below belong to this install.
    zo_scn3d_install(scene);
    EXPECT_EQ(recorder.count("render3dunloadstaticgeom"), 1);
    EXPECT_EQ(recorder.count("render3dunloaddynamicgeom"), 1);
    zo_scn3d_uninstall(scene);
    // Uninstall empties both handles and also takes the fast mark away, so the marks have to be
    // worked out anew at the next install.
    EXPECT_EQ(scene->staticgeom, nullptr);
    EXPECT_EQ(scene->dynamicgeom, nullptr);
    EXPECT_FALSE(zo_obj3d_isfastgeom(&o[0]));

    // no handle: the marks go; flag 4 asks for no static geometry; flag 2 hands over no
    // materials
    recorder.clear();
    recorder.setGeometryHandle(nullptr);
    // Without static geometry, object 0 becomes a candidate for dynamic geometry, so the back end
    // is still asked once for that kind. Its null answer then removes the dynamic mark too.
    scene->flags = ZO_SCN3D_NOSTATICGEOM | ZO_SCN3D_SHAREDMATERIAL;
    zo_scn3d_install(scene);
    EXPECT_EQ(recorder.count("render3dloadstaticgeom"), 0);
    EXPECT_EQ(recorder.count("render3dloaddynamicgeom"), 1);
    EXPECT_EQ(recorder.count("render3dloadmaterial"), 0);
    EXPECT_FALSE(zo_obj3d_isstaticgeom(&o[0]));
    EXPECT_FALSE(zo_obj3d_isdynamicgeom(&o[0]));
    zo_scn3d_uninstall(scene);
    // The materials were not handed over at install, so uninstall must not unload them either.
    EXPECT_EQ(recorder.count("render3dunloadmaterial"), 0);
}

TEST_F(Scn3dTest, WireframeAndMissingLayersDropGeometry)
{
    zotest::Render3DRecorder recorder;
    // Capabilities are set before the engine is installed, because that is when it settles its
    // flags.
    recorder.setCapability(3, 0); // no layered batches
    zo_eng3d_install(ZO_ENG3D_HARDWARE | ZO_ENG3D_STATICGEOM | ZO_ENG3D_WIREFRAME, 4096);
    ASSERT_FALSE(zo_eng3d_getflag() & ZO_ENG3D_LAYERED);
    int32_t handle = 0;
    recorder.setGeometryHandle(&handle);
    zo_tobj3d *o = addobjects(scene, 1);
    makesquare(o);
    zo_scn3d_install(scene);
    // The plain square would count as static geometry on its own, and a handle is ready, yet no
    // load is requested.
    EXPECT_EQ(recorder.count("render3dloadstaticgeom"), 0);
    EXPECT_EQ(scene->staticgeom, nullptr);
    EXPECT_FALSE(zo_obj3d_isstaticgeom(o));
    EXPECT_FALSE(zo_obj3d_isfastgeom(o)) << "without layered batches the fast mark goes";
    zo_scn3d_uninstall(scene);
}

TEST_F(Scn3dTest, TextureFramesCycleByNumberedPictureNames)
{
    zotest::Render3DRecorder recorder;
    zo_eng3d_install(ZO_ENG3D_HARDWARE, 4096);
    // The type 4 materials are the ones whose cycle is looked up: the name with 0, 1, 2 and so on
    // added is searched among the pictures.
    addmaterial(scene, "water", 4);
    addmaterial(scene, "lava", 4);
    addmaterial(scene, "WATER1");
    addmaterial(scene, "water0");
    addmaterial(scene, "water2");
    addmaterial(scene, "water2"); // a second match: the first in array order wins
    zo_tobj3d *o = addobjects(scene, 2);
    makesquare(&o[0]);
    makesquare(&o[1]);
    zo_obj3d_setfacematerial(&o[1], 0, 0, 1); // lava only, with next frame -1
    zo_obj3d_setfacematerial(&o[1], 1, 0, 1);
    // Minus one stands for no next frame. Zero would not do, since it is the index of a real
    // material.
    scene->material[1].nextframe = -1;
    // object 0 uses water, whose next frame 0 (as loaded) counts as a frame

    zo_scn3d_install(scene);
    const zo_tmaterial3d *m = scene->material;
    // The cycle runs water (0), water0 (3), WATER1 (2), water2 (4) and back to water (0). The
    // match ignores case and the order in the array, and the last frame found closes the ring.
    EXPECT_EQ(m[0].nextframe, 3);
    EXPECT_EQ(m[3].nextframe, 2);
    EXPECT_EQ(m[2].nextframe, 4);
    EXPECT_EQ(m[4].nextframe, 0);
    EXPECT_EQ(m[1].nextframe, -1) << "lava has no lava0";
    // The second water2 is in no ring and so has no next frame.
    EXPECT_EQ(m[5].nextframe, -1);
    EXPECT_TRUE(o[0].flags & ZO_OBJ3D_ANIMTEXTURE);
    EXPECT_FALSE(o[1].flags & ZO_OBJ3D_ANIMTEXTURE) << "tested before the cycles are rebuilt";
    zo_scn3d_uninstall(scene);
}

TEST_F(Scn3dTest, SetcameraMasksAnglesAndTellsBackEndAndProfiler)
{
    // The profiler has to be running before the camera moves, because its two camera texts are
    // written by zo_scn3d_setcamera.
    zo_profile_install();
    zo_profile_enable();
    {
        // The block limits the life of the recorder, so that the second half of the test runs
        // without its hook.
        zotest::Render3DRecorder recorder;
        zo_eng3d_install(ZO_ENG3D_HARDWARE | ZO_ENG3D_STATICGEOM, 4096);
        recorder.clear();
        // Angles are kept to their low 13 bits: 8202 becomes 10, 8212 becomes 20 and -1 becomes
        // 8191.
        zo_scn3d_setcamera(scene, 8202, 8192 + 20, -1, 1.5f, -2.75f, 300.9f);
        ASSERT_EQ(recorder.count("render3dsetstaticcamera"), 1);
        const zotest::Render3DCall &call = recorder.log().back();
        EXPECT_EQ(call.floats, (std::vector<float>{1.5f, -2.75f, 300.9f})) << "position first";
        EXPECT_EQ(call.ints, (std::vector<int32_t>{10, 20, 8191}));
        zo_teng3dmatrix expected;
        // The matrix in the scene is built from the masked angles, so it equals one made from 10,
        // 20 and 8191 bit for bit.
        zo_eng3d_angletomatrixxzy(&expected, 10, 20, 8191);
        EXPECT_EQ(memcmp(&expected, &scene->cameramatrix, sizeof(expected)), 0);
        float x, y, z;
        zo_scn3d_getcamera(scene, &x, &y, &z);
        EXPECT_EQ(x, 1.5f);
        EXPECT_EQ(z, 300.9f);
        auto text = [](int32_t i) {
            return std::string(
                ((zo_tprofileelement *)zo_xarray_getcell(ptr_tprofile->element, i, 0))->text);
        };
        // The texts show whole numbers cut towards zero: 1.5 gives 1, -2.75 gives -2 and 300.9
        // gives 300.
        EXPECT_EQ(text(ZO_PROFILE_CAMPOS), "px=1 py=-2 pz=300");
        EXPECT_EQ(text(ZO_PROFILE_CAMANG), "ax=10 ay=20 az=8191");
        // The engine is uninstalled while the recorder still exists, and installed again below
        // without it.
        zo_eng3d_uninstall();
    }
    // without a hook the low driver keeps the camera
    zo_eng3d_install(ZO_ENG3D_HARDWARE | ZO_ENG3D_STATICGEOM, 4096);
    ASSERT_TRUE(zo_eng3d_getflag() & ZO_ENG3D_STATICGEOM);
    zo_scn3d_setcamera(scene, 8202, 5, 6, 7.0f, 8.0f, 9.0f);
    EXPECT_EQ(ptr_tlowdriverglobal.cameraposition[0], 7.0f);
    EXPECT_EQ(ptr_tlowdriverglobal.cameraposition[2], 9.0f);
    // The same mask applies on this path: 8202 arrives as 10, while 6 is small enough to stay as
    // it is.
    EXPECT_EQ(ptr_tlowdriverglobal.cameraangle[0], 10);
    EXPECT_EQ(ptr_tlowdriverglobal.cameraangle[2], 6);
    zo_profile_uninstall();
}

TEST_F(Scn3dTest, PrintstatusReportsTotals)
{
    zo_scn3d_setname(scene, "court");
    addmaterial(scene, "stone");
    zo_tobj3d *o = addobjects(scene, 2);
    // One quad with four points counts as one face and two triangles. With the single triangle of
    // object 1 the totals are 2 faces, 3 triangles and 4 + 3 = 7 points.
    makequad(&o[0]);
    // object 1: one triangle over three points
    zo_obj3d_insertpoint(&o[1], 0, 0, 0);
    zo_obj3d_insertpoint(&o[1], 1, 0, 0);
    zo_obj3d_insertpoint(&o[1], 0, 1, 0);
    zo_obj3d_insertface(&o[1], 0, 1, 2);
    // Drops whatever was printed during the setup, since the whole console is compared below.
    console().clear();
    zo_scn3d_printstatus(scene);
    std::vector<std::string> expected = {"",
                                         "Scn3d status",
                                         "------------",
                                         "Scn3d name:court",
                                         "Nb textures:1",
                                         "Total objects:2",
                                         "Total faces:2",
                                         "Total triangles:3",
                                         "Total vertexs:7"};
    EXPECT_EQ(console(), expected) << zotest::consoleText();
    console().clear();
    zo_scn3d_printstatus(nullptr);
    EXPECT_EQ(console(), std::vector<std::string>{"No scn3d in memory"});
}

TEST_F(Scn3dTest, FreeRunsEveryReleaseOnceInOrder)
{
    g_released.clear();
    // The tags are static, so the pointers stored as parents stay valid for every callback.
    static char m0[] = "0", m1[] = "1", t0[] = "0", o0[] = "0", o1[] = "1", s[] = "s";
    zo_material3d_setparentclass(addmaterial(scene, "a"), m0, releasematerial);
    zo_material3d_setparentclass(addmaterial(scene, "b"), m1, releasematerial);
    zo_tobj3d *o = addobjects(scene, 2);
    makesquare(&o[0]);
    // The octree gets an entry and a callback of its own, so its release shows as a separate step
    // ahead of the release of object 0.
    zo_octree_appendentry(&o[0].octree.nbexclude, &o[0].octree.exclude, 0, &o[0].face[0]);
    o[0].octree.parent = t0;
    o[0].octree.callback = releaseoctree;
    zo_obj3d_setparentclass(&o[0], o0, releaseobject);
    zo_obj3d_setparentclass(&o[1], o1, releaseobject);
    zo_scn3d_setparentclass(scene, s, releasescene);
    zo_scn3d_free(scene);
    // The fixture must not go on using the scene that was just freed.
    scene = nullptr;
    // Materials go first, then each object with its octree ahead of it, and the scene last.
    EXPECT_EQ(g_released, (std::vector<std::string>{"material 0", "material 1", "octree 0",
                                                    "object 0", "object 1", "scene s"}));
}

TEST_F(Scn3dTest, ResetlightScalesBakedColoursAndIndexesObjects)
{
    // Object 0 stays empty. The test works on object 1, because index 0 is also the answer for an
    // object that is not found.
    zo_tobj3d *o = addobjects(scene, 2);
    makesquare(&o[1]);
    for (int32_t i = 0; i < o[1].nbfacepoint; i++) {
        // Byte 0 is alpha, followed by red, green and blue. Red differs from corner to corner, so
        // a mixed-up corner would show.
        uint8_t baked[4] = {7, (uint8_t)(10 * i), 200, 255};
        memcpy(o[1].facepoint[i].bakedcolor, baked, 4);
    }
    zotest::Render3DRecorder recorder;
    zo_eng3d_install(ZO_ENG3D_HARDWARE, 4096);
    zo_scn3d_install(scene);
    // Install sets the light to 255, and at that value the baked colours come through unchanged.
    for (int32_t i = 0; i < o[1].nbfacepoint; i++) {
        EXPECT_EQ(o[1].facepoint[i].color[0], 0) << "alpha untouched";
        EXPECT_EQ(memcmp(o[1].facepoint[i].color + 1, o[1].facepoint[i].bakedcolor + 1, 3), 0);
    }
    EXPECT_TRUE(zo_obj3d_isresetdynamiclightset(&o[1]));
    EXPECT_FALSE(zo_obj3d_isdynamiclightset(&o[1]));
    scene->envred = 127.5f; // factor 128: half
    // Install left this flag off, as checked above, so it is set again before the light is applied
    // a second time.
    o[1].flags |= ZO_OBJ3D_DYNAMICLIGHTSET;
    zo_scn3d_resetlightuv(scene);
    // Corner 1 has baked red 10, and 10 * 128 / 256 = 5. Green keeps its full light and stays 200.
    EXPECT_EQ(o[1].facepoint[1].color[1], 5);
    EXPECT_EQ(o[1].facepoint[1].color[2], 200);
    zo_scn3d_uninstall(scene);

    EXPECT_EQ(zo_scn3d_getobj3dindex(scene, &o[1]), 1);
    // The copy has the same contents at another address, so the lookup must go by address.
    zo_tobj3d copy = o[1];
    EXPECT_EQ(zo_scn3d_getobj3dindex(scene, &copy), 0) << "a copy is not one of the scene's";
    // The number is a face index. The square has faces 0 and 1, so 2 and -1 both give null.
    EXPECT_EQ(zo_scn3d_updateoctreecallback(1, &o[1]), &o[1].face[1]);
    EXPECT_EQ(zo_scn3d_updateoctreecallback(2, &o[1]), nullptr);
    EXPECT_EQ(zo_scn3d_updateoctreecallback(-1, &o[1]), nullptr);
}

} // namespace
