// Scene and object wrappers: bound once to their records, forwarding to the operations,
// and released with the scene.
#include "engine/classes/tests/classes_fixture.h"

#include "engine/classes/zo_obj3d.h"
#include "engine/classes/zo_scn3d.h"
#include "engine/data/zo_array.h"
#include "engine/picture/zo_bitmap.h"

#include <gtest/gtest.h>

namespace
{

// Follows scene and object wrappers from the first lookup to the release of the scene they belong
// to. The tests build geometry with the module's functions or through the scene wrapper, then
// check that the wrappers' methods change and read the same records. Object records sit in one
// table of the scene, so inserting an object may move them and ends their wrappers. Freeing the
// scene record ends the wrappers of both kinds, so no test deletes one itself.
class Scn3dWrapper : public ClassTest
{
};

TEST_F(Scn3dWrapper, WrappersForwardAndGoWithTheScene)
{
    zo_tscn3d *scene = zo_scn3d_new();
    // Both object records are made in one go before any wrapper exists, so the record pointers
    // taken below stay valid.
    zo_array_insertblockdebug(&scene->nbobj3d, (void **)&scene->obj3d, sizeof(zo_tobj3d), 0, 2,
                              "test", __LINE__);
    zo_scn3d *s = zo_scn3d::getparentclass(scene);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(zo_scn3d::getparentclass(scene), s);
    s->setquaternspeed(300);
    EXPECT_EQ(s->getquaternspeed(), 300u);

    zo_tobj3d *o = &scene->obj3d[1];
    zo_obj3d_insertpoint(o, 0, 0, 0);
    zo_obj3d_insertpoint(o, 1, 0, 0);
    zo_obj3d_insertpoint(o, 0, 1, 0);
    zo_obj3d_insertface(o, 0, 1, 2);
    zo_obj3d *w = zo_obj3d::getparentclass(o);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->getbaseclass(), o);
    w->hide();
    EXPECT_EQ(w->ishided(), 1);
    EXPECT_EQ(w->getnbface(), 1);
    w->setfacecolor(0, 1, 1, 2, 3, 4);
    int32_t a = 0, r = 0, g = 0, b = 0;
    // Reads back face 0, corner 1, where the four values 1, 2, 3, 4 were stored as alpha, red,
    // green and blue.
    w->getfacecolor(0, 1, &a, &r, &g, &b);
    EXPECT_EQ(b, 4);
    // The result is not needed: the lookup alone binds a wrapper to the other object, which brings
    // the count to 2.
    zo_obj3d::getparentclass(&scene->obj3d[0]);
    EXPECT_EQ(blocksTagged(zo_obj3d::source), 2);
    EXPECT_EQ(blocksTagged(zo_scn3d::source), 1);

    zo_scn3d_free(scene);
    EXPECT_EQ(blocksTagged(zo_obj3d::source), 0);
    EXPECT_EQ(blocksTagged(zo_scn3d::source), 0);
}

TEST_F(Scn3dWrapper, LoadedScenesGetANewWrapperAndNewObjectsReleaseTheOld)
{
    zo_bitmap_install();
    zo_tscn3d *scene = zo_scn3d_new();
    zo_scn3d *s = zo_scn3d::getparentclass(scene);
    s->createbox("box", 0, 0, 0, 1, 1, 1, 0, 12, 255, 255, 255, 255);
    ASSERT_EQ(s->getnbobj3d(), 1);
    zo_obj3d::getparentclass(&scene->obj3d[0]);
    EXPECT_EQ(blocksTagged(zo_obj3d::source), 1);
    // The answer is the index of the new object, 1, behind the box at 0.
    EXPECT_EQ(s->insertobj3d("more", 0, 0, 0), 1);
    EXPECT_EQ(blocksTagged(zo_obj3d::source), 0) << "the records moved: their wrappers went";
    s->save("w.scn");

    // The loaded scene is a second record beside the first, with its own wrapper, so the two are
    // freed separately below.
    zo_scn3d *loaded = zo_scn3d::load("w.scn");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(zo_scn3d::getparentclass(loaded->getbaseclass()), loaded);
    EXPECT_EQ(loaded->getnbobj3d(), 1) << "the check dropped the empty object";
    EXPECT_EQ(zo_scn3d::load("missing.scn"), nullptr);
    // The record is fetched from the wrapper before the call, and the call then deletes that
    // wrapper: loaded must not be used afterwards.
    zo_scn3d_free(loaded->getbaseclass());
    zo_scn3d_free(scene);
    EXPECT_EQ(blocksTagged(zo_scn3d::source), 0);
}

TEST_F(Scn3dWrapper, LightAndCollisionThroughTheWrappers)
{
    zo_tscn3d *scene = zo_scn3d_new();
    zo_array_insertcelldebug(&scene->nbobj3d, (void **)&scene->obj3d, sizeof(zo_tobj3d), 0, "test",
                             __LINE__);
    zo_tobj3d *o = scene->obj3d;
    zo_obj3d_insertpoint(o, 0, 0, 0);
    zo_obj3d_insertpoint(o, 10, 0, 0);
    zo_obj3d_insertpoint(o, 0, 10, 0);
    zo_obj3d_insertface(o, 0, 1, 2);
    zo_obj3d_makesphere(o);
    zo_scn3d *s = zo_scn3d::getparentclass(scene);
    s->setenvlightcolor(10, 20, 30);
    float r, g, b;
    s->getenvlightcolor(&r, &g, &b);
    EXPECT_EQ(b, 30.0f);
    s->addambientdst(7, 8, 9);
    // Component 2 of the corner's colour takes the second argument, 8.
    EXPECT_EQ(o->facepoint[1].color[2], 8) << "the colour of this frame";

    // The end point lies behind the triangle in the plane z = 0. The path at x 2, y 2 runs from z
    // 5 to z -5 and crosses the face, so the test pulls ez back to 0.
    float ex = 2, ey = 2, ez = -5, nx = 0, ny = 0, nz = 0;
    int32_t object = -1, face = -1;
    EXPECT_EQ(s->testcol3dcylindersrc(0, 2, 2, 5, 0, &ex, &ey, &ez, &object, &face, &nx, &ny, &nz),
              1);
    EXPECT_EQ(ez, 0.0f);
    // The point (2, 2, -1) is tested, one unit behind the face.
    EXPECT_EQ(zo_obj3d::getparentclass(o)->testcol3dinsidesrc(-1, 0, 0, 0, 2, 2, -1), 1)
        << "below the face plane is inside the one-face solid";
    zo_scn3d_free(scene);
}

} // namespace
