// Camera keys of scenes: the angle form, copies between scenes, the refused starts of
// deletion, and the largest key count over camera, quaternion and morph keys.
#include <gtest/gtest.h>

#include <vector>

#include "engine/3d/scene/tests/scene_fixture.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/data/zo_array.h"
#include "engine/script/zo_vubtools.h"
#include "tests/support/zo_testscript.h"

namespace
{

// Each test edits the camera keys of the fixture's scene and then looks at the stored list. One
// helper appends keys whose x is a running number and the other reads those numbers back, so an
// insertion or deletion shows up as a plain list such as 0, 0, 1, 1, 2. The tests also follow the
// scene's largest key count: inserting from a scene or an array and deleting a range bring it up
// to date, while the angle form and freeing leave it until zo_scn3d_updatenbmaxanim is called.
class CameraKeyTest : public SceneRecordTest
{
protected:
    // Keys whose x is their position in the list.
    void addkeys(zo_tscn3d *s, int32_t count)
    {
        // The key count serves as both insert position and x, and it grows with each pass, so
        // numbering carries on in a filled list: four more keys after two get x 2 to 5.
        for (int32_t k = 0; k < count; k++)
            zo_scn3d_insertcameraanimangle(s, s->nbcamerakey, 0, 0, 0, (float)s->nbcamerakey, 0.0f,
                                           0.0f);
    }
    std::vector<float> xs(zo_tscn3d *s)
    {
        std::vector<float> list;
        for (int32_t k = 0; k < s->nbcamerakey; k++)
            list.push_back(s->camerakey[k].x);
        return list;
    }
};

using floats = std::vector<float>;

TEST_F(CameraKeyTest, AngleKeysReadBackAsInserted)
{
    zo_scn3d_insertcameraanimangle(scene, 0, 100, -5, 8191, 1.5f, 2.5f, -3.0f);
    zo_scn3d_insertcameraanimangle(scene, 2, 1, 1, 1, 0, 0, 0); // past the end: refused
    ASSERT_EQ(zo_scn3d_getnbcameraanim(scene), 1);
    EXPECT_EQ(scene->camerakey[0].reserved, 0.0f);
    EXPECT_EQ(zo_scn3d_getnbmaxanim(scene), 0u) << "the angle form leaves the count";

    float x, y, z;
    int32_t a1, a2, a3;
    zo_scn3d_getcameraanimangle(scene, 0, &x, &y, &z, &a1, &a2, &a3);
    EXPECT_EQ(x, 1.5f);
    EXPECT_EQ(y, 2.5f);
    EXPECT_EQ(z, -3.0f);
    EXPECT_EQ(a1, 100);
    EXPECT_EQ(a2, -5);
    EXPECT_EQ(a3, 8191);

    // Rounding down would give -6 here; the expected -5 tells the two apart for negative angles.
    scene->camerakey[0].angle2 = -5.75f; // truncated toward zero
    zo_scn3d_getcameraanimangle(scene, 0, &x, &y, &z, &a1, &a2, &a3);
    EXPECT_EQ(a2, -5);
    // Index 1 is past the only key. x still holds 1.5 and a1 100 from the call before, so the
    // zeros show that the outputs are written.
    zo_scn3d_getcameraanimangle(scene, 1, &x, &y, &z, &a1, &a2, &a3);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(a1, 0);
}

TEST_F(CameraKeyTest, InsertFromASceneAndDeleteRanges)
{
    zo_tscn3d *other = zo_scn3d_new();
    addkeys(other, 2);
    addkeys(scene, 3);
    // The other scene's 0, 1 go in front of the key at position 1, which splits 0, 1, 2 into 0 and
    // 1, 2.
    zo_scn3d_insertcameraanim(scene, 1, other);
    EXPECT_EQ(xs(scene), floats({0, 0, 1, 1, 2}));
    EXPECT_EQ(zo_scn3d_getnbmaxanim(scene), 5u);

    zo_scn3d_insertcameraanim(scene, 6, other); // past the end
    zo_scn3d_insertcameraanim(scene, 0, nullptr);
    EXPECT_EQ(zo_scn3d_getnbcameraanim(scene), 5);

    zo_scn3d_insertcameraanim(scene, 5, scene); // its own keys, copied before the move
    EXPECT_EQ(xs(scene), floats({0, 0, 1, 1, 2, 0, 0, 1, 1, 2}));

    zo_scn3d_deletecameraanim(scene, 0, 2); // a start of 0 is refused
    EXPECT_EQ(zo_scn3d_getnbcameraanim(scene), 10);
    // Start 8 plus 5 keys would reach 13 in a list of 10; the whole call is refused, not shortened
    // to the keys that exist.
    zo_scn3d_deletecameraanim(scene, 8, 5); // not inside the keys
    EXPECT_EQ(zo_scn3d_getnbcameraanim(scene), 10);
    // Removes positions 1 to 8 of the ten, leaving the first key, 0, and the last, 2.
    zo_scn3d_deletecameraanim(scene, 1, 8);
    EXPECT_EQ(xs(scene), floats({0, 2}));
    EXPECT_EQ(zo_scn3d_getnbmaxanim(scene), 2u);

    zo_scn3d_freecameraanim(scene);
    EXPECT_EQ(zo_scn3d_getnbcameraanim(scene), 0);
    EXPECT_EQ(zo_scn3d_getnbmaxanim(scene), 2u) << "freeing the camera keys leaves the count";
    zo_scn3d_free(other);
}

TEST_F(CameraKeyTest, LargestKeyCountTakesEveryKind)
{
    zo_array_insertblockdebug(&scene->nbobj3d, (void **)&scene->obj3d, sizeof(zo_tobj3d), 0, 2,
                              "test", __LINE__);
    const zo_teng3dquatern q{0, 0, 0, 0, 0, 0, 1};
    for (int32_t k = 0; k < 3; k++)
        zo_obj3d_insertquaternanim(&scene->obj3d[0], 0, &q);
    scene->obj3d[1].nbmorph = 4;
    addkeys(scene, 2);
    // The largest of 2 camera, 3 quaternion and 4 morph keys is 4. With the morphs cleared the
    // quaternions win with 3, and four more camera keys then make 6.
    zo_scn3d_updatenbmaxanim(scene);
    EXPECT_EQ(scene->nbmaxanim, 4u);
    scene->obj3d[1].nbmorph = 0;
    zo_scn3d_updatenbmaxanim(scene);
    EXPECT_EQ(scene->nbmaxanim, 3u);
    addkeys(scene, 4);
    zo_scn3d_updatenbmaxanim(scene);
    EXPECT_EQ(scene->nbmaxanim, 6u);
}

TEST_F(CameraKeyTest, ScriptFormsTakePositionsBeforeAngles)
{
    zo_vubtools_registerplugincallback();
    zotest::callInt("zo_scn3d_insertcameraanimangle", {scene, 0, 1.0f, 2.0f, 3.0f, 10, 20, 30});
    ASSERT_EQ(zotest::callInt("zo_scn3d_getnbcameraanim", {scene}), 1);
    EXPECT_EQ(scene->camerakey[0].y, 2.0f);
    EXPECT_EQ(scene->camerakey[0].angle3, 30.0f);
    zotest::callInt("zo_scn3d_getcameraanimangle", {scene, 0, 0.0f, 0.0f, 0.0f, 0, 0, 0});
    // Slots follow the argument order: scene, index, x, y, z, then the angles, so slot 3 is y and
    // slot 7 the third angle.
    EXPECT_EQ(zotest::slotFloat(3), 2.0f);
    EXPECT_EQ(zotest::slotInt(7), 30);

    const zo_tscn3dcamerakey keys[2] = {{5, 0, 0, 0, 0, 0, 0}, {6, 0, 0, 0, 0, 0, 0}};
    zotest::callInt("zo_scn3d_insertcameraanimarray", {scene, 1, 2, (const void *)keys});
    EXPECT_EQ(xs(scene), floats({1, 5, 6}));
    EXPECT_EQ(scene->nbmaxanim, 3u);
    zotest::callInt("zo_scn3d_deletecameraanim", {scene, 1, 1});
    EXPECT_EQ(xs(scene), floats({1, 6}));
}

} // namespace
