// Scene animations: object and scene insert, delete and free of keys and morph frames,
// merging another scene's animation by object name, halving, and the deep copy.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/3d/scene/tests/scene_fixture.h"
#include "engine/3d/scene/tests/script_names.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_field.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/script/zo_vubtools.h"
#include "tests/support/zo_testscript.h"

namespace
{

using floats = std::vector<float>;

// Nothing sets this back between tests, so a test that counts releases zeroes it just before the
// call it measures.
int32_t released = 0;
void countrelease(void *)
{
    released++;
}

// The helpers build keys and frames from a list of x values and read them back as such a list, so
// one comparison checks count, order and content of a whole track.
class AnimTest : public SceneRecordTest
{
protected:
    // count objects appended to s, named as given, each a triangle of three points.
    static zo_tobj3d *addobject(zo_tscn3d *s, const char *name, bool triangle = true)
    {
        // The new cell goes at the end, so its index is the old count. The result points into the
        // scene's object array; tests take the address again from obj3d after adding further
        // objects.
        auto *o = (zo_tobj3d *)zo_array_insertcelldebug(
            &s->nbobj3d, (void **)&s->obj3d, sizeof(zo_tobj3d), s->nbobj3d, "test", __LINE__);
        // -1 means no parent, while 0 would name object 0 as the parent.
        o->parentindex = -1;
        zo_obj3d_setname(o, name);
        if (triangle) {
            // The triangle lies in the plane z = 0, so its normal runs along z, and point 1 is the
            // one whose x is 1. Later expectations use both facts.
            zo_obj3d_insertpoint(o, 0, 0, 0);
            zo_obj3d_insertpoint(o, 1, 0, 0);
            zo_obj3d_insertpoint(o, 0, 1, 0);
            zo_obj3d_insertface(o, 0, 1, 2);
        }
        return o;
    }
    // Keys whose first float is the given value; the others are derived from it.
    static void camerakeys(zo_tscn3d *s, const floats &xs)
    {
        for (float x : xs) {
            // Key 1 becomes 1, 2, 3, 4, 5, 6, 7: the fields differ from each other, so a float
            // that is mixed up or left out can be noticed.
            zo_tscn3dcamerakey k{x, 2 * x, 3 * x, 4 * x, 5 * x, 6 * x, 7 * x};
            zo_scn3d_insertcameraanimarray(s, s->nbcamerakey, 1, &k);
        }
    }
    static void quaternkeys(zo_tobj3d *o, const floats &xs)
    {
        for (float x : xs) {
            // w stays positive: the hemisphere rule keeps these keys as they are
            zo_teng3dquatern q{x, 0, 0, 0, 0, 0, 1 + x};
            zo_obj3d_insertquaternanim(o, o->nbquatern, &q);
        }
    }
    // A frame whose every point is (x, x, x).
    static void morphframes(zo_tobj3d *o, const floats &xs)
    {
        for (float x : xs) {
            // Read before the insertion, which raises the count: the old count is the index of the
            // appended frame.
            const int32_t f = o->nbmorph;
            zo_obj3d_insertmorphanim(o, f);
            for (int32_t p = 0; p < o->nbpoint; p++)
                zo_obj3d_setindexedmorphanim(o, f, p, x, x, x);
        }
    }
    static floats camerax(zo_tscn3d *s)
    {
        floats v;
        for (int32_t k = 0; k < s->nbcamerakey; k++)
            v.push_back(s->camerakey[k].x);
        return v;
    }
    static floats quaternx(zo_tobj3d *o)
    {
        floats v;
        for (int32_t k = 0; k < o->nbquatern; k++)
            v.push_back(o->quatern[k].x);
        return v;
    }
    // The x of point 1 of every frame.
    static floats morphx(zo_tobj3d *o)
    {
        // Point 1 has x = 1 in the base triangle, so a frame made from an object's own points
        // reads as 1 here. The object needs at least two points.
        floats v;
        for (int32_t f = 0; f < o->nbmorph; f++) {
            float x, y, z;
            zo_obj3d_getindexedmorphanim(o, f, 1, &x, &y, &z);
            v.push_back(x);
        }
        return v;
    }
    static int32_t consolecount(const std::string &line)
    {
        int32_t n = 0;
        for (const std::string &l : console())
            n += l == line;
        return n;
    }
};

// The steps build on each other: each expected list starts from what the previous edit left, so
// moving or removing one changes the numbers after it.
TEST_F(AnimTest, ObjectKeysAndFramesInsertDeleteAndFree)
{
    zo_tobj3d *o = addobject(scene, "a");
    zo_tobj3d *src = addobject(scene, "b");
    quaternkeys(o, {0, 1});
    quaternkeys(src, {10, 11});
    morphframes(o, {0, 1});
    morphframes(src, {10, 11, 12});

    // Keys and frames are separate tracks and may differ in length: two keys and three frames both
    // go in at position 1.
    zo_obj3d_insertanim(o, 1, src);
    EXPECT_EQ(quaternx(o), floats({0, 10, 11, 1}));
    EXPECT_EQ(morphx(o), floats({0, 10, 11, 12, 1}));
    EXPECT_EQ(o->nbmorph, 5);
    // Morph points are stored for all frames together: 5 frames of 3 points make 15.
    EXPECT_EQ(o->nbmorphpoint, 15);

    zo_obj3d_insertanim(o, 0, o); // its own keys, copied before the block moves
    EXPECT_EQ(quaternx(o), floats({0, 10, 11, 1, 0, 10, 11, 1}));
    EXPECT_EQ(o->nbmorph, 10);

    // Positions 2 to 6 go from both tracks. Of the 8 keys 0, 10 and the last 1 remain; of the 10
    // frames the first two and the last three remain.
    zo_obj3d_deleteanim(o, 2, 5);
    EXPECT_EQ(quaternx(o), floats({0, 10, 1}));
    EXPECT_EQ(morphx(o), floats({0, 10, 11, 12, 1}));
    // Frame 4 exists, but 4 + 2 runs past the 5 frames. Such a range is ignored as a whole, not
    // cut down to the part that fits.
    zo_obj3d_deleteanim(o, 4, 2); // inside neither the keys nor the frames
    EXPECT_EQ(quaternx(o), floats({0, 10, 1}));
    EXPECT_EQ(morphx(o), floats({0, 10, 11, 12, 1}));
    // Position 3 is past the three keys but inside the five frames, so only the frame with value
    // 12 goes.
    zo_obj3d_deleteanim(o, 3, 1);
    EXPECT_EQ(morphx(o), floats({0, 10, 11, 1}));

    // a source of another point count gives its keys but no frames
    zo_tobj3d *bare = addobject(scene, "c", false);
    o = &scene->obj3d[0];
    zo_obj3d_insertpoint(bare, 0, 0, 0);
    quaternkeys(bare, {7});
    zo_obj3d_insertanim(o, 0, bare);
    EXPECT_EQ(quaternx(o), floats({7, 0, 10, 1}));
    EXPECT_EQ(o->nbmorph, 4);
    // The direct call answers -1 for a source with 1 point against 3, and for a null source, where
    // the combined insert above just left the frames out.
    EXPECT_EQ(zo_obj3d_insertmorphanimobj3d(o, 0, bare), -1);
    EXPECT_EQ(zo_obj3d_insertmorphanimobj3d(o, 0, nullptr), -1);
    EXPECT_EQ(o->nbmorph, 4);

    // the source's points become a frame
    EXPECT_EQ(zo_obj3d_insertmorphanimobj3d(o, 4, &scene->obj3d[1]), 0);
    // Index 4 equals the frame count, so the frame is appended. It holds the base points of object
    // 1, not its morph frames, hence 1 and not 10.
    EXPECT_EQ(morphx(o), floats({0, 10, 11, 1, 1}));
    zo_tobj3d *empty = addobject(scene, "d", false);
    o = &scene->obj3d[0];
    // The point counts differ here too, 0 against 3, yet the answer is 0: a target without points
    // has nothing to insert and reports no failure.
    EXPECT_EQ(zo_obj3d_insertmorphanimobj3d(empty, 0, o), 0);
    EXPECT_EQ(empty->nbmorph, 0) << "an object without points gains no frame";
    EXPECT_EQ(empty->nbmorphpoint, 0);

    zo_obj3d_deletemorphanim(o, 1, 2);
    EXPECT_EQ(morphx(o), floats({0, 1, 1}));
    zo_obj3d_deletequaternanim(o, 0);
    EXPECT_EQ(quaternx(o), floats({0, 10, 1}));
    // Index 3 is the first invalid one for both frames and points, since there are three of each;
    // such writes are dropped.
    zo_obj3d_setindexedmorphanim(o, 3, 0, 5, 5, 5); // past the frames
    zo_obj3d_setindexedmorphanim(o, 0, 3, 5, 5, 5); // past the points
    EXPECT_EQ(morphx(o), floats({0, 1, 1}));

    // Frees the frames alone, so the three quaternion keys are still there until the full free
    // below.
    zo_obj3d_freemorphanim(o);
    EXPECT_EQ(o->nbmorph, 0);
    EXPECT_EQ(o->morphpoint, nullptr);
    EXPECT_EQ(o->nbquatern, 3);
    zo_obj3d_freeanim(o);
    EXPECT_EQ(o->nbquatern, 0);
    EXPECT_EQ(o->quatern, nullptr);
}

TEST_F(AnimTest, FrameEditsRebuildNormalsOverEveryFrame)
{
    zo_tobj3d *o = addobject(scene, "a");
    zo_obj3d_makenormpts(o);
    zo_obj3d_makepointer(o, scene);
    ASSERT_EQ(o->nbnorm, 3);
    morphframes(o, {1, 2});
    EXPECT_EQ(o->nbnorm, 3);
    // Two frames of three points give 6, while the base normals stay at 3.
    EXPECT_EQ(o->nbmorphnorm, 6) << "a morph normal for every point of every frame";
    EXPECT_NE(o->normdst, nullptr);

    // frame 1 turned to face the other way: its normals follow
    zo_obj3d_setindexedmorphanim(o, 1, 0, 0, 0, 0);
    // Points 1 and 2 trade places compared with the base triangle, which reverses the winding and
    // so the sign of the normal.
    zo_obj3d_setindexedmorphanim(o, 1, 1, 0, 1, 0);
    zo_obj3d_setindexedmorphanim(o, 1, 2, 1, 0, 0);
    // Morph normals lie frame after frame, so normal 3 is point 0 of frame 1, and offset 3 * 3 + 2
    // is its z.
    EXPECT_FLOAT_EQ(o->morphnorm[3 * 3 + 2], -o->norm[2]);
    // Without this the comparison above would also hold for two zero normals.
    EXPECT_NE(o->norm[2], 0.0f);

    // the sphere takes in the frames
    zo_obj3d_setindexedmorphanim(o, 0, 0, 0, 0, 9);
    // Point 0 of frame 0 now has z = 9 while the lowest z is 0, so the centre lies at 4.5. The
    // base points alone would give 0.
    EXPECT_FLOAT_EQ(o->spherez, 4.5f);

    // without normals nothing is made
    zo_tobj3d *plain = addobject(scene, "b");
    // This object never went through zo_obj3d_makenormpts, so adding a frame must not create
    // normals on its own.
    morphframes(plain, {1});
    EXPECT_EQ(plain->nbnorm, 0);
    EXPECT_EQ(plain->nbmorphnorm, 0);
    EXPECT_EQ(plain->normdst, nullptr);
}

TEST_F(AnimTest, SceneDeleteTakesStartZeroAndFreeRecounts)
{
    zo_tobj3d *o = addobject(scene, "a");
    quaternkeys(o, {0, 1, 2});
    camerakeys(scene, {0, 1, 2, 3});
    zo_scn3d_deleteanim(scene, 0, 1);
    EXPECT_EQ(camerax(scene), floats({1, 2, 3}));
    EXPECT_EQ(quaternx(&scene->obj3d[0]), floats({1, 2}));
    // The largest track counts: three camera keys against two quaternion keys.
    EXPECT_EQ(scene->nbmaxanim, 3u);
    // A count of 0 and a negative start both leave the tracks as they are.
    zo_scn3d_deleteanim(scene, 0, 0);
    zo_scn3d_deleteanim(scene, -1, 1);
    EXPECT_EQ(camerax(scene), floats({1, 2, 3}));
    zo_scn3d_freeanim(scene);
    EXPECT_EQ(scene->nbcamerakey, 0);
    EXPECT_EQ(scene->obj3d[0].nbquatern, 0);
    EXPECT_EQ(scene->nbmaxanim, 0u);
}

TEST_F(AnimTest, HalvingAveragesPairsAndKeepsAnOddLastKey)
{
    // One input list feeds the camera, the quaternions and the frames. With five keys the camera
    // gives 0.5 and 2.5 and keeps 4, and the object gives 0, 2.5 and 4. The eight-key lists end
    // with key 7 itself, not with the mean 6.5.
    struct Case {
        floats keys, camera, quatern;
    };
    // camera keys average from key 0; an object's key 0 stays as it is, and its key 1
    // goes with the first deletion
    const Case cases[] = {
        {{0, 1, 2, 3, 4, 5, 6, 7}, {0.5f, 2.5f, 4.5f, 7}, {0, 2.5f, 4.5f, 7}},
        {{0, 1, 2, 3, 4, 5}, {0.5f, 2.5f, 4.5f}, {0, 2.5f, 4.5f}},
        {{0, 1, 2, 3, 4}, {0.5f, 2.5f, 4}, {0, 2.5f, 4}},
    };
    for (const Case &c : cases) {
        zo_tscn3d *s = zo_scn3d_new();
        zo_tobj3d *o = addobject(s, "a");
        camerakeys(s, c.keys);
        quaternkeys(o, c.keys);
        morphframes(o, c.keys);
        // Odd and wide speeds show the rounding: 0x10001 halves to 0x8000 with the remainder
        // dropped and the upper bit carried down, 6 becomes 3, and 1 becomes 0.
        s->cameraspeed = 0x10001;
        s->quaternspeed = 6;
        s->morphspeed = 1;
        zo_scn3d_updatenbmaxanim(s);
        EXPECT_EQ(zo_scn3d_optimizeanim(s), 1);
        EXPECT_EQ(camerax(s), c.camera);
        o = &s->obj3d[0];
        EXPECT_EQ(quaternx(o), c.quatern);
        EXPECT_EQ(morphx(o), c.quatern) << "frames halve as quaternion keys do";
        // The reserved float is 7 times the key value, so keys 0 and 1 hold 0 and 7 and average to
        // 3.5 in every case.
        EXPECT_EQ(s->camerakey[0].reserved, 3.5f) << "all seven floats are averaged";
        EXPECT_EQ(s->nbmaxanim, (uint32_t)c.camera.size());
        EXPECT_EQ(s->cameraspeed, 0x8000u);
        EXPECT_EQ(s->quaternspeed, 3u);
        EXPECT_EQ(s->morphspeed, 0u);
        zo_scn3d_free(s);
    }

    // too few keys: nothing halves but the speeds
    camerakeys(scene, {0, 1});
    scene->morphspeed = 8;
    EXPECT_EQ(zo_scn3d_optimizeanim(scene), 0);
    EXPECT_EQ(camerax(scene), floats({0, 1}));
    EXPECT_EQ(scene->morphspeed, 4u);
    EXPECT_EQ(zo_scn3d_optimizeanim(nullptr), 0);
}

TEST_F(AnimTest, MergeByNameReportsWhatItCannotMatch)
{
    // The names cover each outcome: "WHEEL" and "wheel" both match "Wheel" because case is
    // ignored, "body" has no partner in the scene, and "Door" has none in the source.
    zo_tscn3d *source = zo_scn3d_new();
    zo_tobj3d *wheel = addobject(scene, "Wheel");
    addobject(scene, "Door");
    addobject(source, "WHEEL");
    addobject(source, "body");
    addobject(source, "wheel");
    quaternkeys(&source->obj3d[0], {1, 2});
    quaternkeys(&source->obj3d[2], {3});

    // a camera key count that is neither 0 nor the largest key count: nothing changes
    camerakeys(source, {9});
    // The recount gives 2, from the first object's keys, while the camera has just one key, which
    // is the mismatch this part needs.
    zo_scn3d_updatenbmaxanim(source);
    zo_scn3d_insertanim(scene, 0, source);
    EXPECT_TRUE(
        zotest::consoleSaw("zo_scn3d_insertanim() error, camera animation differ nbmaxanim!"))
        << zotest::consoleText();
    wheel = &scene->obj3d[0];
    // The check comes before any insertion, so the objects stay untouched as well as the camera.
    EXPECT_EQ(wheel->nbquatern, 0);
    EXPECT_EQ(scene->nbcamerakey, 0);

    // With a second camera key the count equals the largest one, and the same merge goes through.
    camerakeys(source, {8});
    zo_scn3d_updatenbmaxanim(source);
    // Cleared so that the whole console can be compared with the expected list below.
    console().clear();
    zo_scn3d_insertanim(scene, 0, source);
    wheel = &scene->obj3d[0];
    // The first match puts 1, 2 at position 0, then the second puts 3 in front of them.
    EXPECT_EQ(quaternx(wheel), floats({3, 1, 2})) << "both animations of the name, each at 0";
    EXPECT_EQ(camerax(scene), floats({9, 8}));
    // The wheel now has three keys, more than the two camera keys, and the scene's count follows.
    EXPECT_EQ(scene->nbmaxanim, 3u);
    const std::vector<std::string> expected = {
        "zo_scn3d_insertanim() warning, multiple object animation found:", "Wheel",
        "zo_scn3d_insertanim() warning, animation object not found:",      "Door",
        "zo_scn3d_insertanim() warning, object animation missing.",
    };
    EXPECT_EQ(console(), expected);

    // a matched object without keys is reported and the merge goes on
    zo_tscn3d *still = zo_scn3d_new();
    addobject(still, "door");
    camerakeys(still, {5});
    zo_scn3d_updatenbmaxanim(still);
    console().clear();
    // Position 2 is the end of the camera track, so key 5 lands last although the matched door
    // brings no keys.
    zo_scn3d_insertanim(scene, 2, still);
    EXPECT_TRUE(zotest::consoleSaw("zo_scn3d_insertanim() error, object have no animation!"));
    EXPECT_EQ(camerax(scene), floats({9, 8, 5}));

    // After the free the source has no keys left, which stops the merge with a single message.
    zo_scn3d_freeanim(still);
    console().clear();
    zo_scn3d_insertanim(scene, 0, still);
    EXPECT_EQ(console(),
              std::vector<std::string>({"zo_scn3d_insertanim() error, no animation found!"}));
    // A null source must simply be survived; no result is checked.
    zo_scn3d_insertanim(scene, 0, nullptr);
    zo_scn3d_free(still);
    zo_scn3d_free(source);
}

TEST_F(AnimTest, CopyOwnsEverythingAndStartsUnbound)
{
    zo_tobj3d *o = addobject(scene, "a");
    addobject(scene, "b");
    zo_scn3d_linkobj3d(scene, 1, 0);
    o = &scene->obj3d[0];
    quaternkeys(o, {1, 2});
    morphframes(o, {3});
    zo_obj3d_makenormpts(o);
    o->field = zo_field_new();
    zo_field_insertkey(o->field, "kind", "wheel", "");
    scene->field = zo_field_new();
    zo_field_insertkey(scene->field, "level", "2", "");
    // The entry names face 0 by index and leaves the pointer null. The copy is later expected to
    // hold the address of its own face there.
    zo_octree_appendentry(&o->octree.nbexclude, &o->octree.exclude, 0, nullptr);
    zo_array_insertcelldebug(&o->octree.nbnode, (void **)&o->octree.node, sizeof(zo_toctreenode), 0,
                             "test", __LINE__);
    zo_octree_appendentry(&o->octree.node[0].nbitem, &o->octree.node[0].item, 0, nullptr);
    zo_obj3d_makepointer(o, scene);
    // Two objects, one material and the scene each get a parent and callback, which makes the four
    // releases expected below.
    for (zo_tobj3d *each : {&scene->obj3d[0], &scene->obj3d[1]})
        zo_obj3d_setparentclass(each, each, countrelease);
    auto *m = (zo_tmaterial3d *)zo_array_insertcelldebug(
        &scene->nbmaterial, (void **)&scene->material, sizeof(zo_tmaterial3d), 0, "test", __LINE__);
    m->bitmap = picture("stone", 4, 4, 32);
    // Taken by value, because the source bitmap is gone by the time the copy's pixels are
    // compared.
    const bytes stone = pixels(m->bitmap);
    zo_material3d_setparentclass(m, m, countrelease);
    zo_scn3d_setparentclass(scene, scene, countrelease);
    camerakeys(scene, {4, 5});
    // Made-up addresses, there only to be non-null: the copy must come out with null geometry,
    // while the plain speed value 77 is carried over.
    scene->staticgeom = (void *)0x1234;
    scene->dynamicgeom = (void *)0x5678;
    scene->morphspeed = 77;

    zo_tscn3d *copy = zo_scn3d_copy(scene);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(zo_scn3d_copy(nullptr), nullptr);
    // Zeroed right before the free, so only releases caused by freeing the source are counted.
    released = 0;
    zo_scn3d_free(scene); // the copy must hold nothing of it
    // The record is gone, so the member must not keep its address; the copy takes its place at the
    // end.
    scene = nullptr;
    EXPECT_EQ(released, 4) << "the source's pairs are released, not the copy's";

    EXPECT_EQ(copy->parent, nullptr);
    EXPECT_EQ(copy->callback, nullptr);
    EXPECT_EQ(copy->staticgeom, nullptr);
    EXPECT_EQ(copy->dynamicgeom, nullptr);
    EXPECT_EQ(copy->geom, nullptr);
    EXPECT_EQ(copy->morphspeed, 77u);
    EXPECT_EQ(camerax(copy), floats({4, 5}));
    ASSERT_EQ(copy->nbmaterial, 1);
    EXPECT_EQ(copy->material[0].parent, nullptr);
    EXPECT_EQ(pixels(copy->material[0].bitmap), stone);
    EXPECT_STREQ(
        zo_field_getindexedkeyvalue(copy->field, zo_field_getkeyindex(copy->field, "level")), "2");

    ASSERT_EQ(copy->nbobj3d, 2);
    zo_tobj3d *c = &copy->obj3d[0];
    EXPECT_EQ(c->parent, nullptr);
    // The back pointer has to name the copy, not the freed source.
    EXPECT_EQ(c->scene, copy);
    EXPECT_STREQ(zo_field_getindexedkeyvalue(c->field, zo_field_getkeyindex(c->field, "kind")),
                 "wheel");
    EXPECT_EQ(quaternx(c), floats({1, 2}));
    EXPECT_EQ(morphx(c), floats({3}));
    // One frame of three points gives three morph normals.
    EXPECT_EQ(c->nbmorphnorm, 3);
    EXPECT_EQ(c->nbwork, 3);
    EXPECT_NE(c->normdst, nullptr);
    ASSERT_EQ(c->octree.nbexclude, 1);
    EXPECT_EQ(c->octree.exclude[0].pointer, &c->face[0]) << "resolved against the copy's faces";
    ASSERT_EQ(c->octree.nbnode, 1);
    EXPECT_EQ(c->octree.node[0].item[0].pointer, &c->face[0]);
    // a walk reaches the copy's face from the exclude list and from the root node
    static std::vector<void *> walked;
    // The vector is static because a lambda without captures can still reach it, and it is emptied
    // because its contents would outlive a repeated run.
    walked.clear();
    zo_octree_test(
        &c->octree,
        [](void *item, void *, float, float, float, float, float, float, float) -> int32_t {
            // A null item stands for a node; only calls with a face are recorded.
            if (!item)
                return ZO_OCTREE_WHOLE;
            walked.push_back(item);
            return 0;
        },
        nullptr);
    // The same face appears twice, once from the exclude list and once from the root node's item.
    EXPECT_EQ(walked, std::vector<void *>({&c->face[0], &c->face[0]}));
    // The link of object 1 under object 0 survives as indices, and asking for child 0 of -1 gives
    // the first object without a parent.
    EXPECT_EQ(zo_scn3d_getobj3dparent(copy, 1), 0);
    EXPECT_EQ(zo_scn3d_getobj3dchild(copy, 0, 0), 1);
    EXPECT_EQ(zo_scn3d_getobj3dchild(copy, -1, 0), 0);
    scene = copy; // freed by the fixture
}

TEST_F(AnimTest, ScriptFormsInTheirPlacesAndOrders)
{
    using scenetest::position;
    const auto obj3d = scenetest::registered(zo_obj3d_ginstall, nullptr);
    const char *objorder[] = {"centerpivoty",
                              "insertanim",
                              "deleteanim",
                              "freeanim",
                              "insertquaternanim",
                              "deletequaternanim",
                              "freequaternanim",
                              "setindexedquaternanim",
                              "insertmorphanim",
                              "insertmorphanimobj3d",
                              "deletemorphanim",
                              "freemorphanim",
                              "getnbmorphanim",
                              "getindexedmorphanim",
                              "setindexedmorphanim",
                              "facemap",
                              "cubemap",
                              "spheremap",
                              "sortface"};
    // Only neighbours are compared, so other functions may be registered between them, but the
    // relative order must hold.
    for (size_t k = 1; k < sizeof(objorder) / sizeof(objorder[0]); k++)
        EXPECT_LT(position(obj3d, std::string("zo_obj3d_") + objorder[k - 1]),
                  position(obj3d, std::string("zo_obj3d_") + objorder[k]))
            << objorder[k];
    const auto scn3d = scenetest::registered(zo_scn3d_ginstall, nullptr);
    const char *sceneorder[] = {"updatenbmaxanim", "optimizeanim", "copy",           "insertanim",
                                "deleteanim",      "freeanim",     "getnbcameraanim"};
    for (size_t k = 1; k < sizeof(sceneorder) / sizeof(sceneorder[0]); k++)
        EXPECT_LT(position(scn3d, std::string("zo_scn3d_") + sceneorder[k - 1]),
                  position(scn3d, std::string("zo_scn3d_") + sceneorder[k]))
            << sceneorder[k];
    // Asserted first, because the next line uses the position as an index.
    ASSERT_LT(position(scn3d, "zo_scn3d_copy"), scn3d.size());
    EXPECT_EQ(scn3d[position(scn3d, "zo_scn3d_copy")].second, ZO_VUBREG_VOID);

    zo_vubtools_registerplugincallback();
    zo_tobj3d *o = addobject(scene, "a");
    zo_tobj3d *other = addobject(scene, "b", false);
    o = &scene->obj3d[0];
    zotest::callInt("zo_obj3d_insertmorphanim", {o, 0});
    zotest::callInt("zo_obj3d_setindexedmorphanim", {o, 0, 1, 4.0f, 5.0f, 6.0f});
    // The three zeros are slots 3 to 5, which the call fills with x, y and z; the first three hold
    // the object, frame and point.
    zotest::callInt("zo_obj3d_getindexedmorphanim", {o, 0, 1, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(zotest::slotFloat(3), 4.0f);
    EXPECT_EQ(zotest::slotFloat(5), 6.0f);
    zo_obj3d_insertpoint(other, 0, 0, 0);
    EXPECT_EQ(zotest::callInt("zo_obj3d_insertmorphanimobj3d", {o, 0, other}), -1);
    EXPECT_EQ(zotest::callInt("zo_obj3d_insertmorphanimobj3d", {o, 1, o}), 0);
    EXPECT_EQ(zotest::callInt("zo_obj3d_getnbmorphanim", {o}), 2);
    zotest::callInt("zo_obj3d_deletemorphanim", {o, 0, 1});
    EXPECT_EQ(zotest::callInt("zo_obj3d_getnbmorphanim", {o}), 1);
    // The second argument picks the texture channel: channel 1 changes and channel 0 keeps its 0.
    zotest::callInt("zo_obj3d_facemap", {o, 1});
    EXPECT_EQ(o->facepoint[0].u[1], -0.5f) << "point (0, 0, 0)";
    EXPECT_EQ(o->facepoint[0].u[0], 0.0f);

    quaternkeys(o, {1, 2, 3});
    camerakeys(scene, {1, 2, 3});
    scene->cameraspeed = 4;
    EXPECT_EQ(zotest::callInt("zo_scn3d_optimizeanim", {scene}), 1);
    EXPECT_EQ(scene->cameraspeed, 2u);
    auto *copy = (zo_tscn3d *)zotest::callVoid("zo_scn3d_copy", {scene});
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->nbcamerakey, 2) << "three keys halve to their mean and the odd last one";
    zotest::callInt("zo_scn3d_insertanim", {scene, 1, copy});
    // The scene was halved to 1.5, 3 before it was copied, so inserting the copy at 1 puts the
    // same pair between its two keys.
    EXPECT_EQ(camerax(scene), floats({1.5f, 1.5f, 3, 3}));
    zotest::callInt("zo_scn3d_deleteanim", {scene, 0, 1});
    EXPECT_EQ(camerax(scene), floats({1.5f, 3, 3}));
    zotest::callInt("zo_scn3d_freeanim", {copy});
    EXPECT_EQ(copy->nbmaxanim, 0u);
    zo_scn3d_free(copy);

    // The count so far is the baseline, so only the two null calls below are measured.
    const int32_t errors = zotest::errorCount();
    EXPECT_EQ(zotest::callVoid("zo_scn3d_copy", {nullptr}), nullptr);
    zotest::callInt("zo_obj3d_freeanim", {nullptr});
    EXPECT_EQ(zotest::errorCount(), errors + 2) << "null records are reported";
}

} // namespace
