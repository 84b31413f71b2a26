// Scene upkeep tools: material cleaning, octrees, sorting with the hierarchy, scaling,
// welding, merging, copying and exploding objects, and their script names.
#include "engine/3d/world/tests/world_fixture.h"

#include <cmath>
#include <cstring>
#include <random>

#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/tests/script_names.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/script/zo_vubtools.h"
#include "engine/script/zo_vubwrap.h"
#include "tests/support/zo_testscript.h"

using namespace scenetest;
using namespace worldtest;

namespace
{

// Works on the scene of the base class and adds two helpers: a count of released objects and the
// list of object names, which shows order and number at once.
class Scn3dToolsTest : public SceneRecordTest
{
protected:
    // Static because the callback is a plain function that receives only the parent pointer. The
    // count carries over between tests, so each one that uses it sets it to zero first.
    static int32_t released;
    static void countrelease(void *) { released++; }

    // Takes an index rather than a pointer, since adding objects may move the array. Parent and
    // callback are written straight into the object, so the next release of that object is
    // counted.
    void watch(int32_t index)
    {
        scene->obj3d[index].parent = this;
        scene->obj3d[index].callback = countrelease;
    }

    // Names of the scene's objects in order.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (int32_t k = 0; k < scene->nbobj3d; k++)
            out.emplace_back(scene->obj3d[k].name);
        return out;
    }
};

int32_t Scn3dToolsTest::released = 0;

} // namespace

TEST_F(Scn3dToolsTest, CleaningDowngradesNeedlessTransparency)
{
    // picture 0 has no alpha; picture 1 carries varying alpha
    zo_scn3d_insertmaterial3d(scene, picture("plain", 8, 8, 32), 1);
    zo_scn3d_insertmaterial3d(scene, picture("cut", 8, 8, 32, true), 1);
    // A mode drops to a simpler one when neither the picture nor the corner colour needs it. Mode
    // 18 on picture 0 becomes 13 with alpha 128 and 12 with alpha 255, but stays 18 on picture 1.
    struct Case {
        int32_t mode, material, alpha, expected;
    } cases[] = {
        {18, 0, 128, 13}, {18, 0, 255, 12}, {18, 1, 255, 18}, {13, 1, 255, 12}, {13, 0, 128, 13},
        {17, 0, 128, 12}, {17, 1, 128, 17}, {25, 0, 128, 20}, {25, 0, 255, 19}, {24, 0, 9, 19},
        {20, 1, 255, 19}, {20, 1, 3, 20},   {2, 0, 0, 2},
    };
    for (const Case &c : cases) {
        const int32_t o = addobject(scene, "f", {flat(0, 0, 0)}, c.material, c.mode);
        zo_obj3d_setfacecolor(&scene->obj3d[o], 0, 0, c.alpha, 1, 2, 3);
    }
    // an index past the materials is clamped before the picture is read
    const int32_t high = addobject(scene, "high", {flat(0, 0, 0)}, 9, 17);
    zo_scn3d_cleanupfacematerial(scene);
    // Objects were added in table order and cleaning does not move them, so case k is object k.
    for (size_t k = 0; k < std::size(cases); k++) {
        const zo_tobj3dface &f = scene->obj3d[k].face[0];
        EXPECT_EQ(f.rendermode[0], cases[k].expected) << "case " << k;
        // The face's translucent bit has to follow the new mode, otherwise the face would still be
        // handled as the old one. Other flag bits are left out of the comparison.
        EXPECT_EQ(f.flags & ZO_OBJ3DFACE_TRANSLUCENT,
                  (uint32_t)zo_render_getflag(cases[k].expected) & ZO_OBJ3DFACE_TRANSLUCENT)
            << "case " << k;
    }
    // Index 9 is pulled back to 1, the last of the two materials.
    EXPECT_EQ(scene->obj3d[high].face[0].material[0], 1);
    EXPECT_EQ(scene->obj3d[high].face[0].rendermode[0], 17) << "picture 1 has alpha";
    // Eight rows of the table expect a mode other than the one they start with. The clamped index
    // of the extra object does not add to the number.
    EXPECT_EQ(console().back(), "Number of face error found:8");
}

TEST_F(Scn3dToolsTest, SortingOrdersByMaterialAndKeepsTheHierarchy)
{
    // The objects are added out of order on purpose, so that sorting has to move them and renumber
    // the links.
    const int32_t c = addobject(scene, "c", {flat(0, 0, 0)}, 2, 12);
    const int32_t b = addobject(scene, "b", {flat(0, 0, 0)}, 1, 19);
    const int32_t a = addobject(scene, "a", {flat(0, 0, 0)}, 1, 12);
    const int32_t d = addobject(scene, "d", {flat(0, 0, 0)}, 0, 12);
    // The child comes first and the parent second: a and b hang under c, and d hangs under a.
    zo_scn3d_linkobj3d(scene, a, c);
    zo_scn3d_linkobj3d(scene, d, a);
    zo_scn3d_linkobj3d(scene, b, c);
    watch(c);
    released = 0;
    zo_scn3d_sortobj3d(scene);
    EXPECT_EQ(released, 1);
    // The material decides first, 0 before 1 before 2. Objects a and b share material 1, so the
    // mode puts 12 before 19.
    EXPECT_EQ(names(), (std::vector<std::string>{"d", "a", "b", "c"}));
    // Parents are compared by name, because sorting changes the indices.
    std::map<std::string, std::string> parent;
    for (int32_t k = 0; k < scene->nbobj3d; k++)
        parent[scene->obj3d[k].name] = objname(scene, scene->obj3d[k].parentindex);
    EXPECT_EQ(parent, (std::map<std::string, std::string>{
                          {"a", "c"}, {"b", "c"}, {"c", "(root)"}, {"d", "a"}}));
    // Object c started at index 0 and is now last, so its child list and the root list must hold
    // the new numbers.
    const int32_t cindex = 3;
    ASSERT_EQ(scene->obj3d[cindex].nbchild, 2);
    EXPECT_EQ(objname(scene, scene->obj3d[cindex].child[0]), "a");
    EXPECT_EQ(objname(scene, scene->obj3d[cindex].child[1]), "b");
    ASSERT_EQ(scene->nbroot, 1);
    EXPECT_EQ(objname(scene, scene->root[0]), "c");
}

TEST_F(Scn3dToolsTest, ScalingMovesKeyPositionsNotRotations)
{
    const int32_t o = addobject(scene, "o", {flat(1, 2, 3)});
    zo_teng3dquatern key{};
    // Position and rotation get different values, so a factor applied to the wrong half would
    // show.
    key.x = 1;
    key.y = 2;
    key.z = 3;
    key.qw = 0.5f;
    key.qx = 0.5f;
    key.qy = 0.5f;
    key.qz = 0.5f;
    zo_obj3d_insertquaternanim(&scene->obj3d[o], 0, &key);
    // The angles come before the position here: 10, 20, 30 are angles and 4, 5, 6 is the place.
    zo_scn3d_insertcameraanimangle(scene, 0, 10, 20, 30, 4, 5, 6);
    zo_scn3d_setcamera(scene, 0, 0, 0, 7, 8, 9);
    zo_scn3d_scale(scene, 2.0f);
    zo_teng3dquatern got{};
    zo_obj3d_getindexedquaternanim(&scene->obj3d[o], 0, &got);
    EXPECT_EQ((std::vector<float>{got.x, got.y, got.z, got.qw, got.qx, got.qy, got.qz}),
              (std::vector<float>{2, 4, 6, 0.5f, 0.5f, 0.5f, 0.5f}));
    // The key position doubles from 4, 5, 6 to 8, 10, 12, while the angle stays 10.
    EXPECT_EQ((std::vector<float>{scene->camerakey[0].x, scene->camerakey[0].y,
                                  scene->camerakey[0].z, scene->camerakey[0].angle1}),
              (std::vector<float>{8, 10, 12, 10}));
    EXPECT_EQ((std::vector<float>{scene->camerax, scene->cameray, scene->cameraz}),
              (std::vector<float>{14, 16, 18}));
    // The second corner of the triangle lies 2 beyond the first in x, so it goes from 3 to 6.
    EXPECT_EQ(scene->obj3d[o].point[3], 6.0f);
}

TEST_F(Scn3dToolsTest, WeldingSnapsObjectsTogetherAndDropsEmptyOnes)
{
    // Corners 0.5 or less apart are to be joined. The gap between a and b is 0.2, and object c at
    // x 50 is too far away to touch them.
    ptr_teng3d->weldingsize = 0.5f;
    const int32_t a = addobject(scene, "a", {flat(0, 0, 0)});
    const int32_t b = addobject(scene, "b", {flat(2.2f, 0, 0)});
    // a face whose corners all fall within the welding size vanishes, and its object
    const int32_t c = addobject(scene, "c", {{{{50, 0, 0}, {50.1f, 0, 0}, {50, 0, 0.1f}}}});
    (void)c;
    zo_scn3d_weld(scene);
    // The removed object was the last one, so the indices of a and b still hold.
    ASSERT_EQ(names(), (std::vector<std::string>{"a", "b"}));
    // b's first corner snapped onto a's second
    EXPECT_EQ(scene->obj3d[b].point[0], 2.0f);
    EXPECT_EQ(scene->obj3d[a].point[3], 2.0f);
}

TEST_F(Scn3dToolsTest, OctreesAreBuiltForStaticObjectsWithoutADepthOption)
{
    // no orvandel_octreedepth: the build takes depth 1 instead of halving forever
    zo_scn3d_createsphere(scene, "ball", 0, 0, 0, 40, 12, 0, 12, 255, 255, 255, 255);
    zo_scn3d_createsphere(scene, "spinning", 100, 0, 0, 40, 12, 0, 12, 255, 255, 255, 255);
    // The key holds no turn, yet having a key at all is enough to leave the object without an
    // octree.
    zo_teng3dquatern key{};
    key.qw = 1;
    zo_obj3d_insertquaternanim(&scene->obj3d[1], 0, &key);
    zo_scn3d_check(scene);
    zo_scn3d_insertoctree(scene);
    const zo_tobj3d *ball = zo_scn3d_getnamedobj3d(scene, "ball");
    const zo_tobj3d *spin = zo_scn3d_getnamedobj3d(scene, "spinning");
    // More than one node shows that the tree was really divided and not left as a bare root.
    ASSERT_GT(ball->octree.nbnode, 1);
    EXPECT_EQ(spin->octree.nbnode, 0);
    // every face sits in the tree once, by its own address
    int32_t items = ball->octree.nbexclude;
    for (int32_t n = 0; n < ball->octree.nbnode; n++)
        for (int32_t k = 0; k < ball->octree.node[n].nbitem; k++, items++) {
            const auto *f = (const zo_tobj3dface *)ball->octree.node[n].item[k].pointer;
            EXPECT_TRUE(f >= ball->face && f < ball->face + ball->nbface);
        }
    EXPECT_EQ(items, ball->nbface);
    zo_scn3d_deleteoctree(scene);
    EXPECT_EQ(zo_scn3d_getnamedobj3d(scene, "ball")->octree.nbnode, 0);
}

// The scene's octrees come from the build with face extents; they must be the trees the
// plain build over the classifier makes, node for node, on random objects: clusters of
// small faces with large ones across them, odd positions, cell sizes down to below a
// face, a corner that is not a number and a face naming a missing point.
TEST_F(Scn3dToolsTest, OctreesEqualThePlainBuildOnRandomObjects)
{
    // spread is the size of the area the faces fill, depth the value of the octree option, posx
    // the object's place in the world, and odd asks for the two broken corners.
    struct Case {
        uint32_t seed;
        int32_t faces;
        float spread, depth, posx;
        bool odd;
    };
    const Case cases[] = {
        {1, 300, 100.0f, 1.0f, 0.0f, false},    {2, 500, 40.0f, 0.3f, 17.5f, true},
        {3, 200, 1000.0f, 8.0f, -3.0e4f, true}, {4, 64, 5.0f, 1.0f, 0.25f, false},
        {5, 400, 300.0f, 2.0f, 1.0e5f, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seed);
        // Each case builds its object in a new scene, so nothing of the last tree is left.
        zo_scn3d_free(scene);
        scene = zo_scn3d_new();
        char depth[32];
        // The option is text, while the plain build takes the number itself. The depths in the
        // table are short enough for %g to print in full, so both builds work with the same value.
        snprintf(depth, sizeof(depth), "%g", c.depth);
        setoption("orvandel_octreedepth", depth);
        // A fixed seed repeats the same random sequence, so a failing case can be run again.
        std::mt19937 random(c.seed);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        const int32_t index = zo_scn3d_insertobj3d(scene, "random", c.posx, 0, 0);
        zo_tobj3d *o = &scene->obj3d[index];
        float centres[4][3];
        for (auto &k : centres)
            for (float &v : k)
                v = (unit(random) - 0.5f) * c.spread;
        for (int32_t f = 0; f < c.faces; f++) {
            const float *k = centres[f % 4];
            // most faces small about a cluster centre, every ninth one large
            const float size = f % 9 == 0 ? c.spread * 0.5f : c.spread * 0.02f * unit(random);
            // Faces are scattered about their centre by up to 0.15 of the spread each way. With
            // spread 100 that is 15, against small faces of up to 2 and large ones of up to 50.
            const float at[3] = {k[0] + (unit(random) - 0.5f) * c.spread * 0.3f,
                                 k[1] + (unit(random) - 0.5f) * c.spread * 0.3f,
                                 k[2] + (unit(random) - 0.5f) * c.spread * 0.3f};
            // Taken before the points are added, so it names the first of this face's own three.
            // Faces share no points here.
            const int32_t first = o->nbpoint;
            for (int32_t p = 0; p < 3; p++)
                zo_obj3d_insertpoint(o, at[0] + size * unit(random), at[1] + size * unit(random),
                                     at[2] + size * unit(random));
            zo_obj3d_insertface(o, first, first + 1, first + 2);
        }
        if (c.odd) {
            // Makes the y of the second corner of face 5 not a number. The factor 3 and the + 1
            // pick y in the flat coordinates.
            o->point[3 * o->facepoint[o->face[5].firstfacepoint + 1].point + 1] = NAN;
            // Done after the last point is inserted, so that nbpoint + 3 stays past the end.
            o->facepoint[o->face[7].firstfacepoint + 2].point = o->nbpoint + 3;
        }
        // The plain build below is given the centre and sizes of the object, so these have to be
        // up to date.
        zo_obj3d_makesphere(o);
        zo_scn3d_insertoctree(scene);
        o = zo_scn3d_getnamedobj3d(scene, "random");
        ASSERT_GT(o->octree.nbnode, 2);
        // The second tree is built over the same object, which makes the face addresses in both
        // trees comparable. Its centre is in world coordinates, so the object's position is added
        // to the centre of its sphere.
        zo_toctree *plain = zo_octree_new(zo_scn3d_insertoctreecallback, o, o->posx + o->spherex,
                                          o->posy + o->spherey, o->posz + o->spherez, o->sizex,
                                          o->sizey, o->sizez, c.depth);
        ASSERT_NE(plain, nullptr);
        const zo_toctree &t = o->octree;
        // These stop the test on a difference, because the loop below reads both trees with the
        // same index.
        ASSERT_EQ(t.nblevel, plain->nblevel);
        ASSERT_EQ(t.nbnode, plain->nbnode);
        // Child links are compared by id alone. Items and excluded faces must also have the same
        // address and come in the same order.
        auto sameentries = [](int32_t n, const zo_toctreeentry *a, int32_t m,
                              const zo_toctreeentry *b, bool pointers) {
            if (n != m)
                return false;
            for (int32_t k = 0; k < n; k++)
                if (a[k].id != b[k].id || (pointers && a[k].pointer != b[k].pointer))
                    return false;
            return true;
        };
        for (int32_t n = 0; n < t.nbnode; n++) {
            SCOPED_TRACE(n);
            const zo_toctreenode &a = t.node[n], &b = plain->node[n];
            EXPECT_EQ(a.level, b.level);
            const float ga[7] = {a.centrex, a.centrey, a.centrez, a.halfx,
                                 a.halfy,   a.halfz,   a.radius};
            const float gb[7] = {b.centrex, b.centrey, b.centrez, b.halfx,
                                 b.halfy,   b.halfz,   b.radius};
            // Comparing bytes asks for exactly the same floats, not merely close ones.
            EXPECT_EQ(0, memcmp(ga, gb, sizeof(ga)));
            EXPECT_TRUE(sameentries(a.nbchild, a.child, b.nbchild, b.child, false));
            EXPECT_TRUE(sameentries(a.nbitem, a.item, b.nbitem, b.item, true));
            // no empty node is left behind
            EXPECT_TRUE(a.nbitem > 0 || a.nbchild > 0);
        }
        EXPECT_TRUE(sameentries(t.nbexclude, t.exclude, plain->nbexclude, plain->exclude, true));
        // The plain tree belongs to the test, while the other one stays with its object in the
        // scene.
        zo_octree_free(plain);
    }
}

TEST_F(Scn3dToolsTest, TheOctreeClassifierAnswersFitCentreAndSize)
{
    // The triangles reach from x 0 to 2 and from x 10 to 12, so a box around one leaves the other
    // out.
    const int32_t i = addobject(scene, "o", {flat(0, 0, 0), flat(10, 0, 0)});
    zo_tobj3d *o = &scene->obj3d[i];
    o->posy = 1.0f; // world positions: the position is added
    // The sizes go in as half sizes of the box and come back as those of the face found, and id
    // goes in as the face to start from.
    float ex = 2, ey = 2, ez = 2, radius = 0;
    int32_t id = 0;
    // from face 0, the box about (11, 1, 1) with half sizes 2 holds face 1 only
    EXPECT_EQ(zo_scn3d_insertoctreecallback(&ex, &ey, &ez, &radius, &id, o, 0, 11, 1, 1),
              &o->face[1]);
    EXPECT_EQ(id, 1);
    EXPECT_EQ((std::vector<float>{ex, ey, ez}), (std::vector<float>{1, 0, 1}));
    // Half sizes 1, 0 and 1 give a radius of the root of 1 + 0 + 1.
    EXPECT_FLOAT_EQ(radius, std::sqrt(2.0f));
    // The last call overwrote the sizes and the id, so both are set again. The box is now only 1
    // wide and cannot hold a face that is 2 wide.
    ex = ey = ez = 0.5f;
    id = 0;
    EXPECT_EQ(zo_scn3d_insertoctreecallback(&ex, &ey, &ez, &radius, &id, o, 0, 11, 1, 1), nullptr);
    id = 1;
    // With 1 after the object, the call gives the centre of face id and ignores the box: x is 10 +
    // 1, and y is 0 plus the object's position 1.
    EXPECT_EQ(zo_scn3d_insertoctreecallback(&ex, &ey, &ez, &radius, &id, o, 1, 0, 0, 0),
              &o->face[1]);
    EXPECT_EQ((std::vector<float>{ex, ey, ez}), (std::vector<float>{11, 1, 1}));
    // With 2 it gives the half sizes of the same face instead.
    EXPECT_EQ(zo_scn3d_insertoctreecallback(&ex, &ey, &ez, &radius, &id, o, 2, 0, 0, 0),
              &o->face[1]);
    EXPECT_EQ((std::vector<float>{ex, ey, ez}), (std::vector<float>{1, 0, 1}));
    // The object has faces 0 and 1, so 2 is past the end.
    id = 2;
    EXPECT_EQ(zo_scn3d_insertoctreecallback(&ex, &ey, &ez, &radius, &id, o, 1, 0, 0, 0), nullptr);
    id = 0;
    // Face 0 exists, but without a place for the radius the call gives null.
    EXPECT_EQ(zo_scn3d_insertoctreecallback(&ex, &ey, &ez, nullptr, &id, o, 1, 0, 0, 0), nullptr);
    // The value 3 names none of the three questions and is answered with null.
    EXPECT_EQ(zo_scn3d_insertoctreecallback(&ex, &ey, &ez, &radius, &id, o, 3, 0, 0, 0), nullptr);
}

TEST_F(Scn3dToolsTest, CopyKeepsTheParentAndOwnsItsArrays)
{
    const int32_t p = addobject(scene, "parent", {flat(0, 0, 0)});
    const int32_t c = addobject(scene, "child", {flat(5, 0, 0)});
    zo_scn3d_linkobj3d(scene, c, p);
    // The parent is watched, not the object that gets copied.
    watch(p);
    released = 0;
    // With two objects the valid indices are 0 and 1, so -1 and 2 lie just outside on either side.
    zo_scn3d_copyobj3d(scene, -1);
    zo_scn3d_copyobj3d(scene, 2);
    EXPECT_EQ(scene->nbobj3d, 2) << "indices outside the objects are refused";
    zo_scn3d_copyobj3d(scene, c);
    ASSERT_EQ(scene->nbobj3d, 3);
    // The count covers the two refused copies and the real one together, so the parent was let go
    // once.
    EXPECT_EQ(released, 1);
    EXPECT_STREQ(scene->obj3d[2].name, "child");
    // The copy goes to the end of the array and joins its original under the same parent, so the
    // parent has two children and the number of roots stays 1.
    EXPECT_EQ(scene->obj3d[2].parentindex, p);
    EXPECT_EQ(zo_scn3d_getobj3dnbchild(scene, p), 2);
    EXPECT_EQ(scene->nbroot, 1);
    EXPECT_NE(scene->obj3d[2].point, scene->obj3d[c].point);
    // Writing to the copy shows that its points are not shared with the original.
    scene->obj3d[2].point[0] = 99;
    EXPECT_EQ(scene->obj3d[c].point[0], 5.0f);
    // copying a root leaves the copy a root
    zo_scn3d_copyobj3d(scene, p);
    EXPECT_EQ(scene->obj3d[3].parentindex, -1);
    EXPECT_EQ(scene->nbroot, 2);
    // The original has two children by now, and the copy starts with none.
    EXPECT_EQ(scene->obj3d[3].nbchild, 0) << "children are not copied";
}

TEST_F(Scn3dToolsTest, MergingAppendsObjectsHierarchyKeysAndPictures)
{
    // This name differs from the source's STONE only in case, and the sizes differ, so the test
    // can tell which picture was kept.
    zo_scn3d_insertmaterial3d(scene, picture("Stone", 8, 8, 16), 1);
    addobject(scene, "mine", {flat(0, 0, 0)}, 0);
    zo_tscn3d *source = zo_scn3d_new();
    zo_scn3d_insertmaterial3d(source, picture("grass", 4, 4, 16), 0);
    zo_scn3d_insertmaterial3d(source, picture("STONE", 16, 16, 16), 1);
    const int32_t top = addobject(source, "top", {flat(0, 0, 0)}, 1);
    const int32_t leaf = addobject(source, "leaf", {flat(5, 0, 0)}, 0);
    zo_scn3d_linkobj3d(source, leaf, top);
    zo_scn3d_insertcameraanimangle(source, 0, 0, 0, 0, 1, 2, 3);
    zo_scn3d_mergescn3d(scene, source);
    ASSERT_EQ(names(), (std::vector<std::string>{"mine", "top", "leaf"}));
    // Links are shifted by the number of objects already there: top was 0 in the source and is 1
    // here.
    EXPECT_EQ(scene->obj3d[2].parentindex, 1);
    ASSERT_EQ(scene->obj3d[1].nbchild, 1);
    EXPECT_EQ(scene->obj3d[1].child[0], 2);
    EXPECT_EQ(scene->nbroot, 2);
    EXPECT_EQ(scene->nbcamerakey, 1);
    ASSERT_EQ(scene->nbmaterial, 2);
    EXPECT_EQ(scene->material[0].bitmap->sizex, 16) << "the source's picture of the same name";
    // STONE was number 1 in the source but takes the place of Stone at 0, and grass is added
    // behind it as 1. The face materials are renumbered to match.
    EXPECT_EQ(scene->obj3d[1].face[0].material[0], 0);
    EXPECT_EQ(scene->obj3d[2].face[0].material[0], 1);
    EXPECT_STREQ(zo_bitmap_getname(scene->material[1].bitmap), "grass");
    EXPECT_EQ(zo_material3d_getcompression(&scene->material[1]), 0);
    EXPECT_EQ(source->nbobj3d, 2) << "the source stays as it was";
    // The pictures are copies, so the source can be freed next while the scene goes on using its
    // own.
    EXPECT_NE(source->material[0].bitmap, scene->material[1].bitmap);
    zo_scn3d_free(source);

    // a scene merged into itself doubles, reading from a copy
    zo_scn3d_mergescn3d(scene, scene);
    ASSERT_EQ(names(), (std::vector<std::string>{"mine", "top", "leaf", "mine", "top", "leaf"}));
    // Three objects were there before, so the second leaf points to 1 + 3 = 4.
    EXPECT_EQ(scene->obj3d[5].parentindex, 4);
    EXPECT_EQ(scene->nbroot, 4);
    // Every picture finds its own name again, so no material is added, while the camera keys
    // double.
    EXPECT_EQ(scene->nbmaterial, 2);
    EXPECT_EQ(scene->nbcamerakey, 2);
}

TEST_F(Scn3dToolsTest, ExplodingSplitsFarFaceGroups)
{
    // The two groups are mixed in face order: faces 0 and 2 lie near x 0, faces 1 and 3 near x
    // 100.
    const int32_t rock =
        addobject(scene, "rock", {flat(0, 0, 0), flat(100, 0, 0), flat(3, 0, 0), flat(103, 0, 0)});
    zo_scn3d_explodeobj3d(scene, rock, 1.0f);
    EXPECT_EQ(names(), (std::vector<std::string>{"rock"})) << "distance 1.0 does nothing";
    EXPECT_EQ(scene->obj3d[0].nbface, 4);
    // Faces of one group are 3 apart, which is within 5, and the groups are about 100 apart, so
    // the object splits in two.
    zo_scn3d_explodeobj3d(scene, rock, 5.0f);
    ASSERT_EQ(names(), (std::vector<std::string>{"rock", "rock_exploded0"}));
    for (int32_t k = 0; k < 2; k++)
        EXPECT_EQ(scene->obj3d[k].nbface, 2);
    // the piece holds the group of face 0 and its pivot is its box centre
    float x, y, z;
    zo_obj3d_getpos(&scene->obj3d[1], &x, &y, &z);
    // The piece reaches from x 0 to 5, so its middle is 2.5. The rest reaches from 100 to 105,
    // which gives 102.5.
    EXPECT_FLOAT_EQ(x, 2.5f);
    zo_obj3d_getpos(&scene->obj3d[0], &x, &y, &z);
    EXPECT_FLOAT_EQ(x, 102.5f);
}

TEST_F(Scn3dToolsTest, ExplodedNamesAreCutAndEverySeedIsTriedAtLevelTwo)
{
    // The name is so long already that the added suffix must be cut. The new name again has 63
    // characters.
    std::string longname(63, 'n');
    // face 0 sits between two groups; from face 0 only its own group and one neighbour fit
    const int32_t o = addobject(scene, longname.c_str(),
                                {flat(0, 0, 0), flat(4, 0, 0), flat(8, 0, 0), flat(12, 0, 0)});
    setoption("importer_optimizationlevel", "2");
    // Reach is measured from the seed face and not passed on from face to face, otherwise all
    // four, each 4 from the next, would join.
    zo_scn3d_explodeobj3d(scene, o, 4.5f);
    ASSERT_EQ(scene->nbobj3d, 2);
    EXPECT_EQ(std::string(scene->obj3d[1].name).size(), 63u);
    // seed 1 (x = 4) holds faces 0, 1, 2: the largest cluster, before seed 2's equal one
    EXPECT_EQ(scene->obj3d[1].nbface, 3);
    // Only the face at x 12 is left in the original, since it is 8 away from the seed.
    EXPECT_EQ(scene->obj3d[0].nbface, 1);
}

TEST_F(Scn3dToolsTest, ToolNamesAreRegisteredWithTheirKinds)
{
    auto scn3d = registered(zo_scn3d_ginstall, nullptr);
    for (const char *n :
         {"rebuildnormal", "cleanupfacematerial", "insertoctree", "deleteoctree", "sortobj3d",
          "weld", "scale", "mergescn3d", "copyobj3d", "explodeobj3d"}) {
        // The table lists the names without their common prefix, which is added here.
        const std::string name = std::string("zo_scn3d_") + n;
        const size_t at = position(scn3d, name.c_str());
        ASSERT_LT(at, scn3d.size()) << name;
        EXPECT_EQ(scn3d[at].second, ZO_VUBREG_INT) << name;
    }
    // Calls by name work only after the registration.
    zo_vubtools_registerplugincallback();
    const int32_t errors = zotest::errorCount();
    EXPECT_EQ(zotest::callInt("zo_scn3d_weld", {nullptr}), 0);
    EXPECT_EQ(zotest::errorCount(), errors + 1) << "a null scene is reported";
    addobject(scene, "a", {flat(0, 0, 0)});
    addobject(scene, "b", {flat(5, 0, 0)});
    // The result is 0 here as it is for a null scene, so the test looks at the scene and the error
    // count to see whether the call worked.
    EXPECT_EQ(zotest::callInt("zo_scn3d_copyobj3d", {scene, 1}), 0);
    EXPECT_EQ(scene->nbobj3d, 3);
    // The object has a single face and cannot be split, yet its pivot still moves to its middle.
    EXPECT_EQ(zotest::callInt("zo_scn3d_explodeobj3d", {scene, 0, 2.0f}), 0);
    EXPECT_EQ(zotest::callInt("zo_scn3d_scale", {scene, 3.0f}), 0);
    EXPECT_EQ(scene->obj3d[0].posx, 3.0f) << "explode centred the pivot at x 1";
    // Object b was not exploded, so its place is still in its points, and 5 * 3 = 15.
    EXPECT_FLOAT_EQ(scene->obj3d[1].point[0], 15.0f);
}
