// Scene light: the environment colour and the reset, the per-frame lights with their
// marks, the baking tools with their clamps, shadows and radiosity, the lights of static
// geometry and the script forms.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "engine/3d/scene/tests/scene_builder.h"
#include "engine/3d/scene/tests/view_fixture.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/picture/zo_screen.h"
#include "engine/script/zo_vubtools.h"
#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testrender3d.h"
#include "tests/support/zo_testscript.h"

namespace
{

using scenetest::addface;
using scenetest::addobject;
using scenetest::v3;
using rgb = std::array<int32_t, 3>;

// The fixture behind these tests. Colours live in two arrays per face point: bakedcolor, which is
// the stored light, and color, which the per-frame lights change. Components 1 to 3 are compared
// as red, green and blue, while index 0 is left alone by the helpers. A typical test builds
// triangles, places their points, applies one light and then reads back the colour, the return
// value and the dynamic light mark.
class LightTest : public SceneViewTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the next line already writes through scene.
        // With 255 in the three environment components the reset returns the baked colour
        // unchanged.
        SceneViewTest::SetUp();
        scene->envred = scene->envgreen = scene->envblue = 255.0f;
    }

    // An object of one triangle whose face points all have the baked colour.
    zo_tobj3d *triangle(v3 pos, std::initializer_list<v3> corners, rgb baked = {0, 0, 0})
    {
        // The result points into scene->obj3d. Adding another object can move that array, so tests
        // with a second triangle take the address again or index the scene.
        zo_tobj3d *o = addobject(scene, pos);
        addface(o, corners);
        // The cast keeps the low 8 bits, so baked components must lie within 0..255 or the
        // expected values would be wrong from the start.
        for (int32_t j = 0; j < o->nbfacepoint; j++)
            for (int32_t c = 0; c < 3; c++)
                o->facepoint[j].bakedcolor[c + 1] = (uint8_t)baked[c];
        return o;
    }
    static rgb colour(const zo_tobj3d *o, int32_t j, bool baked = false)
    {
        const uint8_t *c = baked ? o->facepoint[j].bakedcolor : o->facepoint[j].color;
        return {c[1], c[2], c[3]};
    }
    // Sets the live colour alone. The baked colour keeps its value, which lets a test tell whether
    // a light started from one or the other.
    static void setcolour(zo_tobj3d *o, rgb c)
    {
        for (int32_t j = 0; j < o->nbfacepoint; j++)
            for (int32_t k = 0; k < 3; k++)
                o->facepoint[j].color[k + 1] = (uint8_t)c[k];
    }
    static bool marked(const zo_tobj3d *o) { return o->flags & ZO_OBJ3D_DYNAMICLIGHTSET; }
    // Removes just the mark and keeps the other flags, such as hidden, so that a mark seen
    // afterwards must come from the next call.
    void clearmarks()
    {
        for (int32_t k = 0; k < scene->nbobj3d; k++)
            scene->obj3d[k].flags &= ~(uint32_t)ZO_OBJ3D_DYNAMICLIGHTSET;
    }
};

} // namespace

TEST_F(LightTest, EnvironmentColourScalesTheBakedColourAtTheDisplaysReset)
{
    triangle({0, 0, 50}, {{0, 0, 0}, {5, 0, 0}, {0, 5, 0}}, {200, 90, 77});
    // This second triangle lies behind the camera, so it can show that marking and resetting do
    // not depend on visibility.
    triangle({0, 0, -50}, {{0, 0, 0}, {5, 0, 0}, {0, 5, 0}}, {31, 40, 50});
    zo_scn3d_install(scene);
    EXPECT_EQ(colour(&scene->obj3d[0], 1), (rgb{200, 90, 77})) << "install copies the baked light";

    zo_scn3d_setenvlightcolor(scene, 255, 255, 255);
    EXPECT_FALSE(marked(&scene->obj3d[0])) << "the same colour marks nothing";
    // One call covers three cases: 128 is kept, 300 is above the range and -4 is below it.
    zo_scn3d_setenvlightcolor(scene, 128, 300, -4);
    float r, g, b;
    zo_scn3d_getenvlightcolor(scene, &r, &g, &b);
    EXPECT_EQ(r, 128.0f);
    EXPECT_EQ(g, 255.0f) << "clamped";
    EXPECT_EQ(b, 0.0f);
    EXPECT_TRUE(marked(&scene->obj3d[1]));
    zo_scn3d_display(scene);
    // Red is 200 * 128 >> 8 = 100. Green stays 90 because 255 counts as full strength; a plain 90
    // * 255 >> 8 would give 89. Blue is multiplied by 0.
    EXPECT_EQ(colour(&scene->obj3d[0], 2), (rgb{(200 * 128) >> 8, 90, 0}));
    EXPECT_EQ(colour(&scene->obj3d[1], 0), (rgb{(31 * 128) >> 8, 40, 0})) << "seen or not";
    EXPECT_FALSE(marked(&scene->obj3d[1]));
    // The display has used up the mark and left this second flag in its place, so both have to be
    // checked.
    EXPECT_TRUE(scene->obj3d[1].flags & ZO_OBJ3D_RESETDYNAMICLIGHT);
    zo_scn3d_uninstall(scene);
}

TEST_F(LightTest, AmbientLightsOfTheFrame)
{
    zo_tobj3d *a = triangle({0, 0, 0}, {{0, 0, 0}, {5, 0, 0}, {0, 5, 0}}, {100, 200, 60});
    zo_tobj3d *h = triangle({0, 0, 0}, {{0, 0, 0}, {5, 0, 0}, {0, 5, 0}}, {100, 200, 60});
    h->flags |= ZO_OBJ3D_HIDDEN;
    // The second triangle() call may have moved the object array, so the first address is taken
    // again.
    a = &scene->obj3d[0];
    setcolour(a, {50, 60, 70});
    setcolour(h, {50, 60, 70});

    // Adds to the live colour: 50 - 300 has to stop at 0, where a bare 8-bit store would wrap.
    zo_scn3d_addambientdst(scene, -300, 0, 0);
    for (zo_tobj3d *o : {a, h}) {
        EXPECT_EQ(colour(o, 0), (rgb{0, 60, 70})) << "no wrap, hidden objects too";
        EXPECT_TRUE(marked(o));
    }
    clearmarks();
    // Factors are in 256ths, so 512 doubles and 256 keeps. The live colour was {0, 60, 70} before
    // this call, so a red of 200 can only come from the baked 100.
    zo_scn3d_mulambientdst(scene, 512, 256, 0);
    EXPECT_EQ(colour(a, 1), (rgb{200, 200, 0})) << "from the baked colour, doubled and capped";
    EXPECT_TRUE(marked(a));
    EXPECT_EQ(colour(h, 1), (rgb{0, 60, 70})) << "hidden objects are left";
    EXPECT_FALSE(marked(h));
    // 100 * 300 / 256 = 117. Working from the previous result of 200 would have given 234, so
    // repeated calls do not build up.
    zo_scn3d_mulambientdst(scene, 300, -256, 0);
    EXPECT_EQ(colour(a, 1), (rgb{117, 0, 0})) << "negative factors give 0";

    // Without the Dst suffix the baked colour is changed: 100 + 100 = 200, 200 - 300 stops at 0,
    // 60 + 10 = 70.
    zo_scn3d_addambient(scene, 100, -300, 10);
    EXPECT_EQ(colour(a, 0, true), (rgb{200, 0, 70})) << "baked, clamped";
    EXPECT_EQ(colour(h, 0, true), (rgb{200, 0, 70})) << "baked, hidden too";
    // The baked form takes plain float factors, not 256ths: 200 * 1.5 = 300 is capped at 255 and
    // 70 * 0.5 = 35.
    zo_scn3d_mulambient(scene, 1.5f, 2.0f, 0.5f);
    EXPECT_EQ(colour(a, 0, true), (rgb{255, 0, 35}));
    zo_scn3d_clearlight(scene);
    // The OR is 0 only if both bytes are 0, so component 0, which colour() skips, is checked in
    // both arrays.
    EXPECT_EQ(a->facepoint[0].bakedcolor[0] | a->facepoint[0].color[0], 0);
    EXPECT_EQ(colour(a, 0), (rgb{0, 0, 0}));
}

TEST_F(LightTest, OmniLightsOfTheFrameFallOffAndClamp)
{
    // points at 4 (half the radius), 8 (the radius) and 20 from the light at the origin
    zo_tobj3d *o = triangle({0, 0, 0}, {{4, 0, 0}, {8, 0, 0}, {0, 20, 0}});
    scenetest::placepoints(scene, {0, 0, 0});
    // before is the live colour ahead of the light; p0 and p1 are the colours expected at the
    // first two points afterwards.
    struct row {
        const char *what;
        uint32_t flags;
        rgb light, before, p0, p1;
    } rows[] = {
        {"plain", 0, {200, 100, 0}, {0, 0, 0}, {100, 50, 0}, {0, 0, 0}},
        {"negative components", 0, {-100, 300, 0}, {30, 250, 9}, {0, 255, 9}, {30, 250, 9}},
        {"a normal flag without normals",
         ZO_OBJ3D_ENVMAP,
         {200, 100, 0},
         {0, 0, 0},
         {100, 50, 0},
         {0, 0, 0}},
    };
    for (const row &r : rows) {
        o->flags = r.flags;
        setcolour(o, r.before);
        // At half the radius half the light arrives. In the second row that is 30 - 50, stopped at
        // 0, and 250 + 150, stopped at 255. The object's normals are made further down, so the
        // third row must match the plain one.
        EXPECT_EQ(zo_scn3d_addomnidst(scene, r.light[0], r.light[1], r.light[2], 0, 0, 0, 8), 1);
        EXPECT_EQ(colour(o, 0), r.p0) << r.what;
        EXPECT_EQ(colour(o, 1), r.p1) << r.what << ": nothing at the radius";
        EXPECT_TRUE(marked(o));
    }
    // A radius of 0 lights nothing and returns 0.
    EXPECT_EQ(zo_scn3d_addomnidst(scene, 200, 100, 0, 0, 0, 0, 0), 0);
    clearmarks();
    // The nearest point is at x = 8, which is 92 away from this light and far beyond its radius of
    // 8.
    EXPECT_EQ(zo_scn3d_addomnidst(scene, 200, 100, 0, 100, 0, 0, 8), 0) << "out of reach";
    EXPECT_FALSE(marked(o));

    // with transformed normals: facing the light or turned away
    zo_obj3d_makenormpts(o);
    // Runs after the normals are made and before normdst is written by hand below.
    zo_obj3d_makepointer(o, scene);
    scenetest::placepoints(scene, {0, 0, 0});
    o->flags = ZO_OBJ3D_ENVMAP;
    // The first point is at x = 4 and the light at the origin, so a normal of -1 in x faces the
    // light and gets the full falloff, while +1 gets nothing.
    for (float nx : {-1.0f, 1.0f}) {
        o->normdst[0] = nx, o->normdst[1] = o->normdst[2] = 0.0f;
        setcolour(o, {0, 0, 0});
        zo_scn3d_addomnidst(scene, 200, 100, 0, 0, 0, 0, 8);
        EXPECT_EQ(colour(o, 0), nx < 0 ? (rgb{100, 50, 0}) : (rgb{0, 0, 0})) << nx;
    }

    // one strength and direction for all: that of the reference point
    o->flags = 0;
    setcolour(o, {10, 10, 10});
    // The reference point is 4 from the light, so half the colour is added everywhere: 10 + 100,
    // 10 + 50, and 10 - 25 stopped at 0. The point at distance 20 would get nothing from an
    // ordinary omni.
    EXPECT_EQ(zo_scn3d_addparallelomnidst(scene, 200, 100, -50, 0, 0, 4, 0, 0, 0, 8), 1);
    EXPECT_EQ(colour(o, 2), (rgb{110, 60, 0})) << "the far point too";
    clearmarks();
    EXPECT_EQ(zo_scn3d_addparallelomnidst(scene, 200, 100, 0, 0, 0, 8, 0, 0, 0, 8), 0);
    EXPECT_FALSE(marked(o)) << "a reference at the radius marks nothing";
}

TEST_F(LightTest, BakedOmniClampsItsColourAndWeighsTheNormal)
{
    // a floor facing +z; its first corner at the origin
    zo_tobj3d *o = triangle({0, 0, 0}, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}});
    scenetest::placepoints(scene, {0, 0, 0});
    EXPECT_EQ(zo_scn3d_addomni(scene, 200, 100, 50, 0, 0, 4, 0.05f), 0);
    EXPECT_EQ(colour(o, 0, true), (rgb{0, 0, 0})) << "nothing below radius 0.1";
    EXPECT_FALSE(zotest::consoleSaw("Adding omni..."));

    // Returns 1 although no colour changes: the result tells that the object was within reach, not
    // that it got brighter.
    EXPECT_EQ(zo_scn3d_addomni(scene, 200, 100, 50, 0, 0, -4, 8), 1);
    EXPECT_EQ(colour(o, 0, true), (rgb{0, 0, 0})) << "a light behind the face";
    // The light is 4 above the corner with radius 8 and the normal points straight at it, so
    // exactly half of 200, 100 and 50 is added to black.
    EXPECT_EQ(zo_scn3d_addomni(scene, 200, 100, 50, 0, 0, 4, 8), 1);
    EXPECT_EQ(colour(o, 0, true), (rgb{100, 50, 25})) << "straight above: the whole falloff";
    EXPECT_TRUE(zotest::consoleSaw("Adding omni..."));

    zo_scn3d_clearlight(scene);
    o->flags |= ZO_OBJ3D_SIMPLELIGHT;
    // The light is again behind the face, where it gave nothing before. Falloff and halving leave
    // a quarter: 255 / 4 gives 63 and 128 / 4 gives 32. An unclamped 300 would give 75.
    zo_scn3d_addomni(scene, 300, -5, 128, 0, 0, -4, 8);
    EXPECT_EQ(colour(o, 0, true), (rgb{63, 0, 32}))
        << "clamped to 255, 0, 128, halved, whatever the normal";
    EXPECT_EQ(zo_scn3d_addomni(scene, 200, 100, 50, 500, 0, 0, 8), 0) << "out of reach";
    EXPECT_EQ(zo_scn3d_addomni(nullptr, 200, 100, 50, 0, 0, 0, 8), 0);
}

TEST_F(LightTest, RaytracedOmniLeavesShadowedPointsDark)
{
    triangle({0, 0, 0}, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}});
    scenetest::placepoints(scene, {0, 0, 0});
    // With nothing in between, the result must equal that of the plain baked omni. The triangle
    // being lit must not count as its own blocker.
    zo_scn3d_addomniraytrace(scene, 200, 100, 50, 0, 0, 4, 8);
    EXPECT_EQ(colour(&scene->obj3d[0], 0, true), (rgb{100, 50, 25}))
        << "the ray ends on the point itself";
    EXPECT_TRUE(zotest::consoleSaw("Adding raytraced omni..."));

    // The baked light adds up, so the 100, 50, 25 from the first pass must go before darkness can
    // prove a shadow.
    zo_scn3d_clearlight(scene);
    // a double-sided blocker at z = 2 over the first corner only
    triangle({0, 0, 0}, {{-1, -1, 2}, {2, -1, 2}, {-1, 2, 2}});
    // Double-sided, so the blocker stops the ray whichever way its corners turn. The ray from (0,
    // 0, 4) to the first corner crosses it at (0, 0, 2).
    scene->obj3d[1].face[0].flags = ZO_OBJ3DFACE_DOUBLESIDED;
    scenetest::placepoints(scene, {0, 0, 0});
    zo_scn3d_addomniraytrace(scene, 200, 100, 50, 0, 0, 4, 8);
    EXPECT_EQ(colour(&scene->obj3d[0], 0, true), (rgb{0, 0, 0})) << "in the shadow";
}

TEST_F(LightTest, RadiosityResetsTheCameraTransformsAndSmooths)
{
    zo_tobj3d *o = triangle({3, 4, 5}, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, {90, 90, 90});
    // The camera, speeds and counter get values other than their reset state, so the checks below
    // show that the call really changes them.
    zo_scn3d_setcamera(scene, 100, 200, 300, 7, 8, 9);
    scene->cameraspeed = scene->quaternspeed = scene->morphspeed = 256;
    scene->counter = 1234;
    // With 0 passes the reset, the transform and the smoothing still run, but no light is added.
    zo_scn3d_addradiosity(scene, 0, 0, 2.0f, 1.0f);
    o = &scene->obj3d[0];
    EXPECT_EQ(scene->counter, 0u);
    EXPECT_EQ(scene->camerax, 0.0f);
    zo_teng3dmatrix straight;
    zo_eng3d_angletomatrixxzy(&straight, 0, 0, 0);
    for (int32_t i = 0; i < 9; i++)
        EXPECT_EQ(scene->cameramatrix.cell[i], straight.cell[i]);
    ASSERT_NE(o->pointdst, nullptr);
    // Points take three floats, so index 3 is the x of the second corner: object position 3 plus
    // corner 10.
    EXPECT_FLOAT_EQ(o->pointdst[3], 13.0f) << "world space, camera at the origin";
    EXPECT_TRUE(zotest::consoleSaw("Rendering radiosity..."));
    EXPECT_TRUE(zotest::consoleSaw("Smoothing light..."));
    EXPECT_FALSE(zotest::consoleSaw("Adding omni..."));
    // Smoothing equal colours must leave them as they were.
    EXPECT_EQ(colour(o, 0, true), (rgb{90, 90, 90}));

    // one pass: the floor lights a face above it, turned towards it
    triangle({3, 4, 5}, {{0, 0, 4}, {0, 10, 4}, {10, 0, 4}});
    // The new triangle starts black and its corners run in the opposite order to the floor's, so
    // it faces down. Any red on it has come from the floor's baked 90.
    zo_scn3d_addradiosity(scene, 1, 0, 2.0f, 1.0f);
    EXPECT_TRUE(zotest::consoleSaw("Adding omni..."));
    EXPECT_GT(colour(&scene->obj3d[1], 0, true)[0], 0);
}

TEST_F(LightTest, StaticLightsSeenFromTheCamera)
{
    zo_tobj3d *o = triangle({0, 0, 50}, {{-5, -5, 0}, {5, -5, 0}, {0, 5, 0}});
    triangle({0, 0, -50}, {{-5, -5, 0}, {5, -5, 0}, {0, 5, 0}}); // behind the camera
    o = &scene->obj3d[0];
    zo_teng3dmatrix identity;
    zo_eng3d_matrixsetidentity(&identity);
    setcolour(o, {10, 10, 10});
    setcolour(&scene->obj3d[1], {10, 10, 10});
    // The result is 1 because only the object in front of the camera is lit.
    EXPECT_EQ(
        zo_scn3d_addambientstatic(scene, nullptr, &identity, 0, -20, 5, 0, 0, 0, 0, 0, 50, 20), 1);
    EXPECT_EQ(colour(o, 0), (rgb{10, 0, 15})) << "-20 on 10 gives 0";
    EXPECT_TRUE(marked(o));
    EXPECT_EQ(colour(&scene->obj3d[1], 0), (rgb{10, 10, 10})) << "out of view";
    EXPECT_FALSE(marked(&scene->obj3d[1]));

    setcolour(o, {0, 0, 0});
    // light 5 in front of the first corner, radius 10: half the light
    EXPECT_EQ(
        zo_scn3d_addomnistatic(scene, nullptr, &identity, 200, 100, 0, 0, 0, 0, -5, -5, 45, 10), 1);
    EXPECT_EQ(colour(o, 0), (rgb{100, 50, 0}));
    EXPECT_EQ(
        zo_scn3d_addomnistatic(scene, nullptr, &identity, 200, 100, 0, 0, 0, 0, -5, -5, 45, 0), 0);

    // through an octree of objects: a node out of view is skipped whole
    zo_toctree t = {};
    auto *root = (zo_toctreenode *)zo_array_insertcelldebug(
        &t.nbnode, (void **)&t.node, sizeof(zo_toctreenode), 0, "test", __LINE__);
    // The radius has to enclose the box: the half diagonal of 100, 100, 100 is about 173.2.
    root->halfx = root->halfy = root->halfz = 100, root->radius = 174;
    // Children are held as node indices, so node 1 can be named before it is inserted.
    zo_octree_appendentry(&root->nbchild, &root->child, 1, nullptr);
    // This insertion can move t.node, so root is completely filled in beforehand and not used
    // afterwards.
    auto *node = (zo_toctreenode *)zo_array_insertcelldebug(
        &t.nbnode, (void **)&t.node, sizeof(zo_toctreenode), 1, "test", __LINE__);
    node->level = 1, node->centrez = 50, node->halfx = node->halfy = 5, node->halfz = 1;
    // Encloses the half sizes 5, 5 and 1, whose diagonal is about 7.14.
    node->radius = 7.2f;
    zo_octree_appendentry(&node->nbitem, &node->item, 0, &scene->obj3d[0]);
    setcolour(o, {0, 0, 0});
    EXPECT_EQ(zo_scn3d_addambientstatic(scene, &t, &identity, 7, 7, 7, 0, 0, 0, 0, 0, 50, 20), 1);
    EXPECT_EQ(colour(o, 1), (rgb{7, 7, 7}));
    // Only the node moves; the object stays in view at z = 50. A colour still at 7 and not 14
    // therefore shows that the node's own test rejected it.
    node->centrez = -50; // the node now lies behind the camera
    EXPECT_EQ(zo_scn3d_addambientstatic(scene, &t, &identity, 7, 7, 7, 0, 0, 0, 0, 0, 50, 20), 0);
    EXPECT_EQ(colour(o, 1), (rgb{7, 7, 7}));
    zo_octree_deleteall(&t);
}

TEST_F(LightTest, ScriptFormsTakeTheirOwnArgumentOrders)
{
    // Registers the script functions, which must be done before callInt can reach them by name.
    zo_vubtools_registerplugincallback();
    zo_tobj3d *o = triangle({0, 0, 0}, {{4, 0, 0}, {8, 0, 0}, {0, 20, 0}});
    scenetest::placepoints(scene, {0, 0, 0});
    zotest::callInt("zo_scn3d_setenvlightcolor", {scene, 10.0f, 20.0f, 30.0f});
    zotest::callInt("zo_scn3d_getenvlightcolor", {scene, 0.0f, 0.0f, 0.0f});
    // Slot 0 holds the scene, so slot 3 is the blue value written back over the 0 that was passed.
    EXPECT_EQ(zotest::slotFloat(3), 30.0f);
    // reference point, then colour, then the light
    EXPECT_EQ(zotest::callInt("zo_scn3d_addparallelomnidst",
                              {scene, 0.0f, 0.0f, 4.0f, 200, 100, 0, 0.0f, 0.0f, 0.0f, 8.0f}),
              1);
    EXPECT_EQ(colour(o, 0), (rgb{100, 50, 0}));
    // Adds half of 20 to the live 100, giving 110.
    EXPECT_EQ(zotest::callInt("zo_scn3d_addomnidst", {scene, 20, 0, 0, 0.0f, 0.0f, 0.0f, 8.0f}), 1);
    EXPECT_EQ(colour(o, 0), (rgb{110, 50, 0}));
    const int32_t errors = zotest::errorCount();
    EXPECT_EQ(
        zotest::callInt("zo_scn3d_addomniraytrace", {nullptr, 20, 0, 0, 0.0f, 0.0f, 0.0f, 8.0f}),
        0);
    EXPECT_EQ(zotest::errorCount(), errors + 1) << "a null scene is reported";
    // passes, radius factor, attenuation, then the ray-traced switch
    zotest::callInt("zo_scn3d_addradiosity", {scene, 0, 2.0f, 1.0f, 1});
    EXPECT_TRUE(zotest::consoleSaw("Rendering radiosity..."));
    // The ray-traced switch is on, but with 0 passes no light is cast, so its message must not
    // appear.
    EXPECT_FALSE(zotest::consoleSaw("Adding raytraced omni..."));
}

TEST_F(LightTest, SceneMappingsRunOnEveryObjectInAllChannels)
{
    zo_vubtools_registerplugincallback();
    triangle({0, 0, 0}, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}});
    triangle({5, 5, 0}, {{0, 0, 0}, {0, 10, 0}, {10, 0, 0}});
    // Fills the second face point with -1 in the four channels, a value that the mapping must
    // replace.
    for (int32_t k = 0; k < 2; k++)
        for (int32_t c = 0; c < 4; c++)
            scene->obj3d[k].facepoint[1].u[c] = -1.0f;
    EXPECT_EQ(zotest::callInt("zo_scn3d_facemap", {scene}), 0);
    for (int32_t k = 0; k < 2; k++)
        for (int32_t c = 0; c < 4; c++) {
            float u, v;
            zo_obj3d_getpointfacecoordmap(&scene->obj3d[k], 0, c, 1, &u, &v);
            float want, unused;
            // Channel 0 is the reference. For c = 0 this compares a value with itself, so there
            // the check against -1 does the work.
            zo_obj3d_getpointfacecoordmap(&scene->obj3d[k], 0, 0, 1, &want, &unused);
            EXPECT_NE(u, -1.0f) << k << " " << c;
            EXPECT_EQ(u, want) << "the same in every channel";
        }
    const int32_t errors = zotest::errorCount();
    zotest::callInt("zo_scn3d_cubemap", {nullptr});
    EXPECT_EQ(zotest::errorCount(), errors + 1);
}
