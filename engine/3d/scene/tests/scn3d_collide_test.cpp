// Collision queries of scenes: moving cylinders and spheres against faces, the object
// selection, octrees of faces and of objects, the hit record, the inside tests and
// their script forms.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <random>
#include <vector>

#include "engine/3d/scene/tests/face_octree.h"
#include "engine/3d/scene/tests/scene_builder.h"
#include "engine/3d/scene/tests/scene_fixture.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_profile.h"
#include "engine/script/zo_vubtools.h"
#include "tests/support/zo_testscript.h"

namespace
{

using scenetest::cube;
using scenetest::floortriangle;
using scenetest::v3;

// Everything one query answers.
struct answer {
    int32_t hit;
    // Goes in as the end of the segment and comes back as the nearest crossing. For a sphere it is
    // output only and receives the centre after the push.
    v3 end;
    // In and out as well: -1 in both searches the whole scene, and a miss in such a search leaves
    // them at -1.
    int32_t obj3d, face;
    v3 normal;
};

class CollideTest : public SceneRecordTest
{
protected:
    void SetUp() override
    {
        // The hit record is global and outlives a test, so it is cleared here after the base
        // set-up. Otherwise a hit from an earlier test could pass for one of this test.
        SceneRecordTest::SetUp();
        *ptr_teng3dcol3dinfo = zo_teng3dcol3dinfo();
    }

    zo_tobj3d *object(v3 pos = {0, 0, 0}) { return scenetest::addobject(scene, pos); }
    static void face(zo_tobj3d *o, std::initializer_list<v3> corners, uint32_t flags = 0)
    {
        scenetest::addface(o, corners, flags);
    }
    // Fills the transformed points that the dst queries read, each being the world position plus
    // the shift. An object at x = 100 with a shift of -100 is then found around x = 0, while the
    // src queries still see it at 100.
    void transform(v3 shift) { scenetest::placepoints(scene, shift); }

    using queryfn = int32_t (*)(zo_tscn3d *, uint32_t, float, float, float, float, float *, float *,
                                float *, int32_t *, int32_t *, float *, float *, float *);

    // Both query kinds, in their src and dst forms, share one signature, so this one call serves
    // them all. The start goes by value; the end, the two indices and the normal go by address and
    // are collected in the answer.
    answer run(queryfn fn, uint32_t mask, v3 start, float radius, v3 end, int32_t obj3d = -1,
               int32_t face = -1)
    {
        // No unit normal has a component of -7, so a normal that still holds it shows that the
        // query did not write there.
        answer a{0, end, obj3d, face, {-7, -7, -7}};
        a.hit = fn(scene, mask, start.x, start.y, start.z, radius, &a.end.x, &a.end.y, &a.end.z,
                   &a.obj3d, &a.face, &a.normal.x, &a.normal.y, &a.normal.z);
        return a;
    }
    answer cylinder(uint32_t mask, v3 start, float radius, v3 end, int32_t obj3d = -1,
                    int32_t face = -1)
    {
        return run(zo_scn3d_testcol3dcylindersrc, mask, start, radius, end, obj3d, face);
    }
    answer sphere(uint32_t mask, v3 centre, float radius, int32_t obj3d = -1, int32_t face = -1)
    {
        // The zeros only fill the place of the end, which this query does not read. Even on a miss
        // it writes the result there, namely the centre it was given.
        return run(zo_scn3d_testcol3dspheresrc, mask, centre, radius, {0, 0, 0}, obj3d, face);
    }
};

// This frame's value of a profiler element (the getter answers the latched one).
int32_t livevalue(int32_t index)
{
    // Without an element array, or with an index past its end, the answer is 0, so a counter must
    // be read while the profiler is still installed.
    if (!ptr_tprofile->element || index >= zo_xarray_getnbcell(ptr_tprofile->element))
        return 0;
    return ((zo_tprofileelement *)zo_xarray_getcell(ptr_tprofile->element, index, 0))->value;
}

// The profiler installed and enabled for one test.
struct profiling {
    // True when there was no profiler yet, so that this object has to install one and later remove
    // it. The initialiser runs before the constructor's body and therefore sees the state before
    // the install.
    bool installed = ptr_tprofile->element == nullptr;
    profiling()
    {
        if (installed)
            zo_profile_install();
        zo_profile_enable();
    }
    // Runs on each way out of the scope, including the early return of a failed ASSERT. A profiler
    // that was already there is disabled but stays installed.
    ~profiling()
    {
        zo_profile_disable();
        if (installed)
            zo_profile_uninstall();
    }
};

void expectnear(v3 got, v3 want, const char *what)
{
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

} // namespace

TEST_F(CollideTest, CylinderCasesOnOneTriangle)
{
    zo_tobj3d *o = object();
    floortriangle(o);
    // Masks are compared with this id by bits: in the rows below mask 1 meets it and mask 2 does
    // not, while mask 0 ignores the id.
    o->col3did = 1;
    struct row {
        const char *what;
        uint32_t mask;
        v3 start;
        float radius;
        v3 end;
        int32_t hit;
        v3 wantend;    // the end after the query
        v3 wantnormal; // when hit
    } rows[] = {
        {"ends on the plane", 0, {2, 2, 5}, 0, {2, 2, 0}, 1, {2, 2, 0}, {0, 0, 1}},
        {"parallel to the plane", 0, {2, 2, 0}, 0, {6, 2, 0}, 0, {6, 2, 0}, {}},
        {"stops short of the plane", 0, {2, 2, 5}, 0, {2, 2, 0.01f}, 0, {2, 2, 0.01f}, {}},
        {"mask 0 takes the back face", 0, {2, 2, -5}, 0, {2, 2, 5}, 1, {2, 2, 0}, {0, 0, 1}},
        {"a mask needs the front face", 1, {2, 2, -5}, 0, {2, 2, 5}, 0, {2, 2, 5}, {}},
        {"a mask takes the front face", 1, {2, 2, 5}, 0, {2, 2, -5}, 1, {2, 2, 0}, {0, 0, 1}},
        {"a mask the object lacks", 2, {2, 2, 5}, 0, {2, 2, -5}, 0, {2, 2, -5}, {}},
        {"radius 0 misses outside", 0, {-0.5f, 5, 5}, 0, {-0.5f, 5, -5}, 0, {-0.5f, 5, -5}, {}},
        // outside edge 2-0 within the radius: the edge distances take it, and the end
        // moves the radius along the normal
        {"just outside edge 2-0", 0, {-0.5f, 5, 5}, 1, {-0.5f, 5, -5}, 1, {-0.5f, 5, 1}, {0, 0, 1}},
        {"just outside edge 0-1", 0, {5, -0.5f, 5}, 1, {5, -0.5f, -5}, 0, {5, -0.5f, -5}, {}},
        {"just outside edge 1-2", 0, {5.5f, 5.5f, 5}, 1, {5.5f, 5.5f, -5}, 0, {5.5f, 5.5f, -5}, {}},
        {"inside with a radius", 0, {2, 2, 5}, 0.5f, {2, 2, -5}, 1, {2, 2, 0.5f}, {0, 0, 1}},
    };
    // The record is cleared for each row, since the check that a miss leaves type 0 would
    // otherwise read the hit of the row before.
    for (const row &r : rows) {
        *ptr_teng3dcol3dinfo = zo_teng3dcol3dinfo();
        answer a = cylinder(r.mask, r.start, r.radius, r.end);
        EXPECT_EQ(a.hit, r.hit) << r.what;
        // Holds for misses too: their wanted end is the end that was passed in, so a miss must not
        // move it.
        expectnear(a.end, r.wantend, r.what);
        if (r.hit) {
            expectnear(a.normal, r.wantnormal, r.what);
            EXPECT_EQ(a.obj3d, 0) << r.what;
            EXPECT_EQ(a.face, 0) << r.what;
            EXPECT_EQ(ptr_teng3dcol3dinfo->type, 5) << r.what;
            // the record holds the crossing itself, before the end moved off the face
            EXPECT_NEAR(ptr_teng3dcol3dinfo->posz, 0.0f, 1e-5f) << r.what;
        } else {
            EXPECT_EQ(a.obj3d, -1) << r.what;
            // An exact comparison is right here because the value must be untouched, not
            // recomputed.
            EXPECT_EQ(a.normal.x, -7.0f) << "a miss leaves the normal: " << r.what;
            EXPECT_EQ(ptr_teng3dcol3dinfo->type, 0) << "a miss leaves the record: " << r.what;
        }
    }
}

TEST_F(CollideTest, DoubleSidedFacesReportTheNormalTowardsTheStart)
{
    zo_tobj3d *o = object();
    // The corners wind so that the face's own normal is +z. Seen from z = -5 the double-sided face
    // reports -z, whereas the single-sided one in the table above keeps +z with mask 0 and is not
    // hit at all from behind with a mask.
    floortriangle(o, 0, ZO_OBJ3DFACE_DOUBLESIDED);
    o->col3did = 4;
    answer a = cylinder(4, {2, 2, -5}, 0, {2, 2, 5});
    ASSERT_EQ(a.hit, 1) << "a mask still takes a double-sided face from behind";
    expectnear(a.normal, {0, 0, -1}, "towards the start");
}

TEST_F(CollideTest, TheLaterHitIsReportedAndTheEndIsTheNearerCrossing)
{
    zo_tobj3d *o = object();
    floortriangle(o, -2); // face 0, farther from the start
    floortriangle(o, 0);  // face 1
    // Each hit shortens the segment for the faces after it. Face 0 is crossed at z = -2, which
    // becomes the end; the segment from 5 to -2 still crosses face 1 at z = 0, so face 1 is
    // reported last and the end is 0.
    answer a = cylinder(0, {2, 2, 5}, 0, {2, 2, -5});
    ASSERT_EQ(a.hit, 1);
    EXPECT_EQ(a.face, 1);
    EXPECT_FLOAT_EQ(a.end.z, 0.0f);

    // nearer face first: the shortened end no longer reaches the farther one
    zo_tobj3d *p = object({0, 0, -2}); // placed: its plane is z = -2
    floortriangle(p, 0);
    // The query starts again from the full segment. Object 0 cuts it to z = 0, and the plane of
    // the new object at z = -2 then lies beyond the end.
    a = cylinder(0, {2, 2, 5}, 0, {2, 2, -5});
    ASSERT_EQ(a.hit, 1);
    EXPECT_EQ(a.obj3d, 0) << "the object after it is tested with the shortened end";
    EXPECT_EQ(a.face, 1);

    // the later object is still tested and reported when it is nearer
    scene->obj3d[1].posz = 1;
    // Only the position was changed and no transform was run: the src form reads the object's
    // position at the time of the query. Object 0 leaves the end at z = 0, and the plane at z = 1
    // still lies before it.
    a = cylinder(0, {2, 2, 5}, 0, {2, 2, -5});
    EXPECT_EQ(a.obj3d, 1);
    EXPECT_FLOAT_EQ(a.end.z, 1.0f);
}

TEST_F(CollideTest, SelectionByHiddenFlagCollisionIdAndIndices)
{
    zo_tobj3d *o = object();
    floortriangle(o, 0, ZO_OBJ3DFACE_TRANSLUCENT);
    floortriangle(o, -1);
    o->col3did = 3;
    answer a = cylinder(0, {2, 2, 5}, 0, {2, 2, -5});
    EXPECT_EQ(a.face, 1) << "mask 0 skips the translucent face";
    // Id 3 shares a bit with mask 2. Face 0 at z = 0 is now tested first and shortens the segment,
    // so face 1 at z = -1 is no longer reached.
    a = cylinder(2, {2, 2, 5}, 0, {2, 2, -5});
    EXPECT_EQ(a.face, 0) << "a mask tests every face";

    zo_obj3d_hide(o);
    EXPECT_EQ(cylinder(0, {2, 2, 5}, 0, {2, 2, -5}).hit, 0) << "hidden, mask 0";
    EXPECT_EQ(cylinder(1, {2, 2, 5}, 0, {2, 2, -5}).hit, 1) << "hidden, by collision id";
    zo_obj3d_unhide(o);

    struct row {
        // With both indices given, only that face is tested and mask 0 still applies: face 1 is
        // hit, but face 0 is translucent and skipped. The other rows name a face past the two that
        // exist, no face, an object past the only one, and a negative index other than -1; all of
        // them miss.
        int32_t obj3d, face, hit;
    } rows[] = {{0, 1, 1}, {0, 0, 0}, {0, 2, 0}, {0, -1, 0}, {1, 0, 0}, {-2, 0, 0}};
    for (const row &r : rows) {
        a = cylinder(0, {2, 2, 5}, 0, {2, 2, -5}, r.obj3d, r.face);
        EXPECT_EQ(a.hit, r.hit) << r.obj3d << " " << r.face;
    }
}

TEST_F(CollideTest, SpheresArePushedOutOfFacesAndEdges)
{
    zo_tobj3d *o = object();
    floortriangle(o);
    // Distance from the centre (-0.5, 5, 0.2) of the last row to the nearest edge point (0, 5, 0),
    // about 0.539. Dividing the offset by it gives the unit push direction (-0.928, 0, 0.371), and
    // with radius 1 the new centre is the edge point plus that direction.
    const float s = std::sqrt(0.5f * 0.5f + 0.2f * 0.2f);
    struct row {
        const char *what;
        v3 centre;
        float radius;
        int32_t hit;
        v3 result, normal;
    } rows[] = {
        {"0.5 in front, radius 1", {2, 2, 0.5f}, 1, 1, {2, 2, 1}, {0, 0, 1}},
        {"radius 0.5 is tested as 1", {2, 2, 0.5f}, 0.5f, 1, {2, 2, 1}, {0, 0, 1}},
        {"behind the face", {2, 2, -0.5f}, 1, 0, {2, 2, -0.5f}, {}},
        {"on the plane", {2, 2, 0}, 1, 0, {2, 2, 0}, {}},
        {"beyond the radius", {2, 2, 1.5f}, 1, 0, {2, 2, 1.5f}, {}},
        {"near edge 2-0",
         {-0.5f, 5, 0.2f},
         1,
         1,
         {-0.5f / s, 5, 0.2f / s},
         {-0.5f / s, 0, 0.2f / s}},
    };
    for (const row &r : rows) {
        answer a = sphere(0, r.centre, r.radius);
        EXPECT_EQ(a.hit, r.hit) << r.what;
        // For a miss the wanted result is the centre itself, although zeros were passed in as the
        // end.
        expectnear(a.end, r.result, r.what);
        if (r.hit) {
            expectnear(a.normal, r.normal, r.what);
            // the contact point lies on the face
            v3 c = {ptr_teng3dcol3dinfo->posx, ptr_teng3dcol3dinfo->posy,
                    ptr_teng3dcol3dinfo->posz};
            // Leaving y out loses nothing, as no row is pushed along y. The distance is 1 in each
            // hit row because the row with radius 0.5 is tested with 1 too.
            EXPECT_NEAR(std::hypot(a.end.x - c.x, a.end.z - c.z), 1.0f, 1e-4f) << r.what;
        }
    }
}

TEST_F(CollideTest, DestinationFormsUseTheTransformedPoints)
{
    zo_tobj3d *o = object({100, 0, 0});
    floortriangle(o);
    // Moves the points back from x = 100 to the origin and lifts the plane from z = 0 to z = 3.
    // The two forms thus see the triangle in different places and cannot be confused.
    transform({-100, 0, 3});
    answer a = run(zo_scn3d_testcol3dcylinderdst, 0, {2, 2, 10}, 0, {2, 2, -10});
    ASSERT_EQ(a.hit, 1);
    EXPECT_FLOAT_EQ(a.end.z, 3.0f);
    EXPECT_EQ(cylinder(0, {2, 2, 10}, 0, {2, 2, -10}).hit, 0) << "the source form is elsewhere";
    // The centre is 0.5 in front of the lifted plane, so radius 1 pushes it to 3 + 1 = 4.
    a = run(zo_scn3d_testcol3dspheredst, 0, {2, 2, 3.5f}, 1, {0, 0, 0});
    ASSERT_EQ(a.hit, 1);
    EXPECT_FLOAT_EQ(a.end.z, 4.0f);

    zo_tscn3d *other = zo_scn3d_new();
    // Inserted straight into the array of a second scene, whose points transform() never touches,
    // as that works on the fixture's scene only.
    zo_array_insertcelldebug(&other->nbobj3d, (void **)&other->obj3d, sizeof(zo_tobj3d), 0, "test",
                             __LINE__);
    floortriangle(&other->obj3d[0]);
    float e[3] = {2, 2, -10}, n[3];
    int32_t obj = -1, fc = -1;
    EXPECT_EQ(zo_scn3d_testcol3dcylinderdst(other, 0, 2, 2, 10, 0, &e[0], &e[1], &e[2], &obj, &fc,
                                            &n[0], &n[1], &n[2]),
              0)
        << "an object never transformed has no points to test";
    // This scene belongs to the test, not to the fixture. The check before it is an EXPECT, so a
    // failure still reaches this line.
    zo_scn3d_free(other);
}

TEST_F(CollideTest, FaceOctreesFindTheSameHitsAsTheFaceList)
{
    // a wavy grid of 400 triangles over [0, 40]^2 and 200 random segments and spheres
    zo_tobj3d *o = object({5, -3, 1});
    const int32_t n = 10;
    // The fixed seed repeats the same grid and the same moves in each run, so a failing index can
    // be looked up again.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> bump(-1.0f, 1.0f);
    for (int32_t j = 0; j < n; j++)
        for (int32_t i = 0; i < n; i++) {
            const float x = i * 4.0f, y = j * 4.0f;
            // Each cell draws its own four heights, so neighbouring cells need not meet at their
            // borders. The two triangles of one cell do meet, along the diagonal that uses h[0]
            // and h[2] in both.
            const float h[4] = {bump(random), bump(random), bump(random), bump(random)};
            face(o, {{x, y, h[0]}, {x + 4, y, h[1]}, {x + 4, y + 4, h[2]}});
            face(o, {{x, y, h[0]}, {x + 4, y + 4, h[2]}, {x, y + 4, h[3]}});
        }
    // Wider than the grid, which lies at x 5 to 45 and y -3 to 37 in the world, so that the moves
    // include misses as well as hits.
    std::uniform_real_distribution<float> across(-5.0f, 50.0f), up(-4.0f, 6.0f);
    std::vector<std::pair<v3, v3>> moves;
    for (int32_t k = 0; k < 200; k++)
        moves.push_back({{across(random), across(random), up(random)},
                         {across(random), across(random), up(random)}});
    // Gives two answers for each move, the cylinder at the even index and the sphere at the odd
    // one, 400 in all. The comparison below relies on this order.
    auto all = [&]() {
        std::vector<answer> got;
        for (const auto &m : moves) {
            got.push_back(cylinder(0, m.first, 0.5f, m.second));
            got.push_back(sphere(0, m.first, 1.5f));
        }
        return got;
    };
    // Must be taken before the octree is built, because the same calls walk the octree once the
    // object has one.
    const std::vector<answer> plain = all();
    // World bounds: the object's position plus the grid's 0 to 40 with a margin of 1, and in z a
    // margin of 2 around bumps of at most 1. This gives x 4 to 46, y -4 to 38 and z -1 to 3.
    const float lo[3] = {5 - 1, -3 - 1, 1 - 2}, hi[3] = {5 + 41, -3 + 41, 1 + 2};
    ASSERT_TRUE(scenetest::buildfaceoctree(&scene->obj3d[0], lo, hi, 4.0f));
    // Makes sure that the tree really was divided; a tree of a few nodes would hardly leave out
    // any face.
    ASSERT_GT(scene->obj3d[0].octree.nbnode, 4);
    std::vector<answer> tree;
    int32_t tested = 0;
    {
        profiling on;
        tree = all();
        // Read inside the block, since the end of the block may uninstall the profiler and the
        // counter would then read as 0.
        tested = livevalue(ZO_PROFILE_NBCOLPRIMITIVE);
    }
    int32_t hits = 0;
    // the cylinder's end is the nearest crossing whatever the order of the faces; the
    // sphere's pushes follow that order, so only whether it was pushed is compared
    for (size_t k = 0; k < plain.size(); k++) {
        hits += plain[k].hit;
        EXPECT_EQ(tree[k].hit, plain[k].hit) << k;
        if (k % 2 == 0) {
            EXPECT_EQ(tree[k].face, plain[k].face) << k;
            expectnear(tree[k].end, plain[k].end, "same end");
        }
    }
    EXPECT_GT(hits, 40) << "the moves reach the grid";
    EXPECT_GT(tested, 0);
    // 400 queries over 400 triangles could test up to 160000 pairs; the octree has to stay below a
    // quarter of that, 40000.
    EXPECT_LT(tested, 400 * 400 / 4) << "the octree leaves out faces out of reach";
}

TEST_F(CollideTest, PortalFormsOverAnOctreeOfObjects)
{
    for (int32_t k = 0; k < 4; k++) {
        zo_tobj3d *o = object({k * 20.0f, 0, 0});
        floortriangle(o, (float)k);
    }
    // a root holding objects 0 and 1 and a child node around objects 2 and 3; object 1
    // is also kept outside the tree
    zo_toctree t = {};
    auto *root = (zo_toctreenode *)zo_array_insertcelldebug(
        &t.nbnode, (void **)&t.node, sizeof(zo_toctreenode), 0, "test", __LINE__);
    // The box spans x -20 to 100 and so takes in all four objects. The radius has to enclose the
    // box corners: 60 times the square root of 3 is 103.9.
    root->centrex = 40, root->halfx = root->halfy = root->halfz = 60, root->radius = 104;
    // Entries keep a pointer to the object next to its index, so the tree is filled only after the
    // last object was added to the scene's array.
    zo_octree_appendentry(&root->nbitem, &root->item, 0, &scene->obj3d[0]);
    // Names node 1 before it exists. The next insert is given the address of the node array and
    // may replace it, so root is completed first and not used afterwards.
    zo_octree_appendentry(&root->nbchild, &root->child, 1, nullptr);
    auto *child = (zo_toctreenode *)zo_array_insertcelldebug(
        &t.nbnode, (void **)&t.node, sizeof(zo_toctreenode), 1, "test", __LINE__);
    // The box spans x 35 to 65, y 0 to 10 and z -5 to 5. Its radius is the root of 15² + 5² + 5² =
    // 275, about 16.58, rounded up.
    child->level = 1, child->centrex = 50, child->centrey = 5;
    child->halfx = 15, child->halfy = 5, child->halfz = 5, child->radius = 16.6f;
    zo_octree_appendentry(&child->nbitem, &child->item, 2, &scene->obj3d[2]);
    zo_octree_appendentry(&child->nbitem, &child->item, 3, &scene->obj3d[3]);
    // Object 1 has no entry in a node, only this one, so the hit expected for k = 1 shows that the
    // exclude list is searched besides the nodes.
    zo_octree_appendentry(&t.nbexclude, &t.exclude, 1, &scene->obj3d[1]);

    for (int32_t k = 0; k < 4; k++) {
        // Drops through object k alone, as the objects stand 20 apart. Over the four rounds this
        // reaches an entry of the root, the exclude list and both entries of the child.
        const v3 s = {k * 20.0f + 2, 2, 10}, e = {k * 20.0f + 2, 2, -10};
        answer plain = cylinder(0, s, 0, e);
        answer portal{0, e, -1, -1, {}};
        portal.hit = zo_scn3d_portaltestcol3dcylindersrc(
            scene, &t, 0, s.x, s.y, s.z, 0, &portal.end.x, &portal.end.y, &portal.end.z,
            &portal.obj3d, &portal.face, &portal.normal.x, &portal.normal.y, &portal.normal.z);
        ASSERT_EQ(plain.hit, 1) << k;
        EXPECT_EQ(portal.hit, 1) << k;
        EXPECT_EQ(portal.obj3d, k);
        EXPECT_FLOAT_EQ(portal.end.z, plain.end.z) << k;

        answer ball{0, {}, -1, -1, {}};
        ball.hit = zo_scn3d_portaltestcol3dspheresrc(
            scene, &t, 0, s.x, s.y, (float)k + 0.5f, 1, &ball.end.x, &ball.end.y, &ball.end.z,
            &ball.obj3d, &ball.face, &ball.normal.x, &ball.normal.y, &ball.normal.z);
        EXPECT_EQ(ball.hit, 1) << k;
        EXPECT_EQ(ball.obj3d, k);
        EXPECT_FLOAT_EQ(ball.end.z, (float)k + 1.0f) << k;
    }
    // a node box the segment does not reach hides its objects, even from a segment
    // that crosses them
    child->centrex = 50, child->centrey = 200;
    answer hidden{0, {42, 2, -10}, -1, -1, {}};
    EXPECT_EQ(zo_scn3d_portaltestcol3dcylindersrc(scene, &t, 0, 42, 2, 10, 0, &hidden.end.x,
                                                  &hidden.end.y, &hidden.end.z, &hidden.obj3d,
                                                  &hidden.face, &hidden.normal.x, &hidden.normal.y,
                                                  &hidden.normal.z),
              0);
    // an object index names the object directly
    hidden.obj3d = 2, hidden.face = 0;
    EXPECT_EQ(zo_scn3d_portaltestcol3dcylindersrc(scene, &t, 0, 42, 2, 10, 0, &hidden.end.x,
                                                  &hidden.end.y, &hidden.end.z, &hidden.obj3d,
                                                  &hidden.face, &hidden.normal.x, &hidden.normal.y,
                                                  &hidden.normal.z),
              1);
    // The tree itself is a local, but its node and entry arrays were allocated by the inserts and
    // have to be released by hand.
    zo_octree_deleteall(&t);
}

TEST_F(CollideTest, InsideTestsTakeTheObjectAsAConvexSolid)
{
    zo_tobj3d *o = object({100, 0, 0});
    cube(o);
    struct row {
        const char *what;
        // -1 tests b alone, and 0 accepts a point a that is inside though b is not. A positive
        // count tests points between a and b and not the ends: from x = 99 to 111 five points all
        // fall within 100 to 110, while twelve lie so close together that one falls outside.
        int32_t steps;
        v3 a, b;
        int32_t inside;
    } rows[] = {
        {"steps -1: b outside", -1, {105, 5, 5}, {111, 5, 5}, 0},
        {"steps -1: b inside", -1, {111, 5, 5}, {105, 5, 5}, 1},
        {"steps 0: a inside", 0, {105, 5, 5}, {111, 5, 5}, 1},
        {"steps 0: both outside", 0, {99, 5, 5}, {111, 5, 5}, 0},
        {"steps 5: every middle point inside", 5, {99, 5, 5}, {111, 5, 5}, 1},
        {"steps 12: one middle point outside", 12, {99, 5, 5}, {111, 5, 5}, 0},
        {"beyond the bounding sphere", 3, {0, 5, 5}, {1, 5, 5}, 0},
    };
    for (const row &r : rows)
        EXPECT_EQ(zo_obj3d_testcol3dinsidesrc(o, r.steps, r.a.x, r.a.y, r.a.z, r.b.x, r.b.y, r.b.z),
                  r.inside)
            << r.what;
    transform({-100, 0, 0});
    // The shift has put the transformed cube at x 0 to 10, so b = 5 is inside and the next call's
    // 105, inside for the src form, is not.
    EXPECT_EQ(zo_obj3d_testcol3dinsidedst(o, -1, 0, 0, 0, 5, 5, 5), 1);
    EXPECT_EQ(zo_obj3d_testcol3dinsidedst(o, -1, 0, 0, 0, 105, 5, 5), 0);
    EXPECT_EQ(zo_obj3d_testcol3dinsidesrc(nullptr, 0, 0, 0, 0, 0, 0, 0), 0);
}

TEST_F(CollideTest, QueriesCountAndTimeInTheProfiler)
{
    zo_tobj3d *o = object();
    face(o, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}); // two triangles
    profiling on;
    auto value = livevalue;
    // Taken as a base and compared by difference, since the counters may already hold a value when
    // the test starts.
    const int32_t queries = value(ZO_PROFILE_NBCOLLISION),
                  tested = value(ZO_PROFILE_NBCOLPRIMITIVE), failed = value(ZO_PROFILE_NBCOLFAILED);
    // The point (2, 1) lies in only one of the quad's two halves. The query as a whole hits, yet
    // one failure is counted, because failures are counted for each triangle and not for each
    // query.
    cylinder(0, {2, 1, 5}, 0, {2, 1, -5});
    EXPECT_EQ(value(ZO_PROFILE_NBCOLLISION) - queries, 1);
    EXPECT_EQ(value(ZO_PROFILE_NBCOLPRIMITIVE) - tested, 2);
    EXPECT_EQ(value(ZO_PROFILE_NBCOLFAILED) - failed, 1) << "the second triangle missed";
}

TEST_F(CollideTest, ScriptFormsWriteBackTheirArguments)
{
    zo_vubtools_registerplugincallback();
    zo_tobj3d *o = object();
    floortriangle(o);
    const int32_t errors = zotest::errorCount();
    EXPECT_EQ(
        zotest::callInt("zo_scn3d_testcol3dcylindersrc", {scene, 0, 2.0f, 2.0f, 5.0f, 0.0f, 2.0f,
                                                          2.0f, -5.0f, -1, -1, 0.0f, 0.0f, 0.0f}),
        1);
    // Slots count the script arguments from 0: scene, mask, start at 2 to 4, radius at 5, end at 6
    // to 8, object at 9, face at 10 and normal at 11 to 13.
    EXPECT_EQ(zotest::slotFloat(8), 0.0f) << "end z";
    EXPECT_EQ(zotest::slotInt(9), 0) << "object index";
    EXPECT_EQ(zotest::slotInt(10), 0) << "face index";
    EXPECT_EQ(zotest::slotFloat(13), 1.0f) << "normal z";
    EXPECT_EQ(
        zotest::callInt("zo_scn3d_testcol3dspheresrc", {scene, 0, 2.0f, 2.0f, 0.5f, 1.0f, 0.0f,
                                                        0.0f, 0.0f, -1, -1, 0.0f, 0.0f, 0.0f}),
        1);
    EXPECT_EQ(zotest::slotFloat(8), 1.0f) << "result centre z";
    EXPECT_EQ(
        zotest::callInt("zo_scn3d_testcol3dcylinderdst", {nullptr, 0, 2.0f, 2.0f, 5.0f, 0.0f, 2.0f,
                                                          2.0f, -5.0f, -1, -1, 0.0f, 0.0f, 0.0f}),
        0);
    // One more than the base also proves that the two valid calls before it reported nothing.
    EXPECT_EQ(zotest::errorCount(), errors + 1) << "a null scene is reported";

    zo_tobj3d *box = object({100, 0, 0});
    cube(box);
    EXPECT_EQ(zotest::callInt("zo_obj3d_testcol3dinsidesrc",
                              {box, 105.0f, 5.0f, 5.0f, 120.0f, 5.0f, 5.0f, 0}),
              1)
        << "the point a first, the step count last";
    // The same points as before with only the count changed: -1 looks at b alone, and x = 120 is
    // outside the cube.
    EXPECT_EQ(zotest::callInt("zo_obj3d_testcol3dinsidesrc",
                              {box, 105.0f, 5.0f, 5.0f, 120.0f, 5.0f, 5.0f, -1}),
              0);
}
