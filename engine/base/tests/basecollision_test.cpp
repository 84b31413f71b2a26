// The base's collision queries (event boxes, actor cylinders, actor skins, in that
// order), their script forms, and the status report.
#include "engine/base/tests/collision_fixture.h"

#include "engine/classes/zo_base.h"

#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/tests/world_fixture.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/base/zo_base_collision.h"
#include "engine/base/zo_path.h"
#include "engine/data/zo_str.h"

using zotest::callInt;
using zotest::errorCount;
using zotest::slotFloat;

class BaseCollisionTest : public CollisionTest
{
protected:
    void SetUp() override
    {
        CollisionTest::SetUp();
        zo_base_ginstall(nullptr);
    }

    // What a query gave back: its return value, the resolved position p and the normal n.
    struct result {
        int32_t answer;
        v3 p, n;
    };
    // For the moving query p goes both ways: it enters as the end of the path and comes back as
    // the resolved end. The normal starts as nines, so a query that never writes it is noticed.
    // The default flags of -1 have all bits set.
    result moving(zo_tbase *b, int32_t mask, v3 s, v3 e, float r, int32_t flags = -1)
    {
        result o{0, e, {9, 9, 9}};
        o.answer = zo_base_testcol3dcylinder(b, mask, &o.p.x, &o.p.y, &o.p.z, &o.n.x, &o.n.y,
                                             &o.n.z, s.x, s.y, s.z, r, flags);
        return o;
    }
    // Here the centre is passed by value and p is output only. Both p and n therefore start as
    // nines, which shows whether the query wrote them.
    result resting(zo_tbase *b, int32_t mask, v3 c, float r, int32_t flags = -1)
    {
        result o{0, {9, 9, 9}, {9, 9, 9}};
        o.answer = zo_base_testcol3dsphere(b, mask, &o.p.x, &o.p.y, &o.p.z, &o.n.x, &o.n.y, &o.n.z,
                                           c.x, c.y, c.z, r, flags);
        return o;
    }
};

// An empty base and a null base must act alike: the answer is 0, the position comes back unchanged
// and the normal is zeroed, even though the helpers fill it with nines beforehand.
TEST_F(BaseCollisionTest, NothingToMeet)
{
    for (zo_tbase *b : {base, (zo_tbase *)nullptr}) {
        const std::string what = b ? "empty base" : "null base";
        const result m = moving(b, -1, {0, 0, 0}, {10, 20, 30}, 2.0f, 0);
        EXPECT_EQ(m.answer, 0) << what;
        expectnear(m.p, {10, 20, 30}, what);
        expectnear(m.n, {0, 0, 0}, what);
        const result s = resting(b, -1, {1, 2, 3}, 2.0f, 0);
        EXPECT_EQ(s.answer, 0) << what;
        expectnear(s.p, {1, 2, 3}, what);
        expectnear(s.n, {0, 0, 0}, what);
    }
}

TEST_F(BaseCollisionTest, EventBoxesInTableOrder)
{
    // the second box overlaps the first's +x face, turned an eighth of a turn
    solid({0, 0, 0}, {10, 10, 10}, 1);
    solid({10, 0, 0}, {3, 10, 3}, 1, 1024);
    const float h = (float)std::sqrt(0.5);
    // The first box pushes the centre from x 11 to its face plus the radius, 12. From there the
    // turned box pushes it along (h, 0, h) until it is 3 + 2 = 5 from that box's centre, which
    // ends near (14.54, 0, 2.54).
    const result s = resting(base, 1, {11, 0, 0}, 2.0f);
    EXPECT_EQ(s.answer, 1);
    expectnear(s.n, {h, 0, h}, "the second box's normal");
    expectnear(s.p, {10 + 5 * h + 2 * h * h, 0, 5 * h - 2 * h * h}, "pushed by both");
    // Type 2 stands for an event box. The index and the normal belong to the last box that pushed,
    // not to the first one met.
    EXPECT_EQ(ptr_teng3dcol3dinfo->type, 2);
    EXPECT_EQ(ptr_teng3dcol3dinfo->eventbox, 1);

    // a mask without the boxes' bit meets nothing
    EXPECT_EQ(resting(base, 2, {11, 0, 0}, 2.0f).answer, 0);

    // The path is stopped at -10 - 2 = -12, short of the first box. From there the second box is
    // out of reach, so index 0 is reported.
    const result m = moving(base, 1, {-30, 0, 0}, {0, 0, 0}, 2.0f);
    EXPECT_EQ(m.answer, 1);
    expectnear(m.p, {-12, 0, 0}, "stopped before the first box");
    expectnear(m.n, {-1, 0, 0}, "stopped before the first box");
    EXPECT_EQ(ptr_teng3dcol3dinfo->eventbox, 0);
}

// Cylinders push the position out to the sum of both radii, here 5 + 2 = 7 from the axis, and
// report type 3, but they leave the answer at 0. A caller has to look at the position or the
// collision info to notice them.
TEST_F(BaseCollisionTest, ActorCylinders)
{
    const int32_t plain = model(ZO_MODEL_DYNAMICCOLCYLINDER, 20, 5);
    const int32_t mirror = model(ZO_MODEL_DYNAMICCOLCYLINDER | ZO_MODEL_MIRRORCOLCYLINDER, 20, 5);
    actor(plain, {0, 0, 0}, 1);
    actor(mirror, {100, 0, 0}, 1);
    actor(plain, {200, 0, 0}, 2); // not in the mask
    // The collision info reports the sector of the actor that was hit, so it gets a value that can
    // be told apart from a cleared one.
    at(0)->currentsector = 4;

    // The first path comes nearest to the axis at x 0, 3 away, and is moved out to 7. In the last
    // one the end lies 3 from the actor at x 200 and would be pushed, but that actor has id 2 and
    // the mask is 1.
    struct Moving {
        const char *what;
        v3 s, e, p, n;
        int32_t type;
    } paths[] = {
        {"beside the axis", {-30, -5, 3}, {30, -5, 3}, {0, -5, 7}, {0, 0, 1}, 3},
        // through the axis itself: pushed along x
        {"through the axis", {-30, -5, 0}, {30, -5, 0}, {7, -5, 0}, {1, 0, 0}, 3},
        {"passing by", {-30, -5, 20}, {30, -5, 20}, {30, -5, 20}, {0, 0, 0}, 0},
        {"other mask", {170, -5, 0}, {197, -5, 0}, {197, -5, 0}, {0, 0, 0}, 0},
    };
    for (const Moving &c : paths) {
        *ptr_teng3dcol3dinfo = {};
        const result r = moving(base, 1, c.s, c.e, 2.0f);
        EXPECT_EQ(r.answer, 0) << c.what << ": a cylinder never changes the answer";
        expectnear(r.p, c.p, c.what);
        expectnear(r.n, c.n, c.what);
        EXPECT_EQ(ptr_teng3dcol3dinfo->type, c.type) << c.what;
        if (c.type == 3) {
            EXPECT_EQ(ptr_teng3dcol3dinfo->actor, 0) << c.what;
            EXPECT_EQ(ptr_teng3dcol3dinfo->sector, 4) << c.what;
        }
    }

    // On the axis itself there is no direction to push in, so x is used. At y 15 the plain
    // cylinder is not met, while the mirrored one reaches to that side as well and pushes from 103
    // to 107.
    struct Resting {
        const char *what;
        v3 c, p, n;
    } spheres[] = {
        {"beside the axis", {3, -5, 0}, {7, -5, 0}, {1, 0, 0}},
        {"on the axis", {0, -5, 0}, {7, -5, 0}, {1, 0, 0}},
        {"below a plain cylinder", {3, 15, 0}, {3, 15, 0}, {0, 0, 0}},
        {"below a mirrored one", {103, 15, 0}, {107, 15, 0}, {1, 0, 0}},
    };
    for (const Resting &c : spheres) {
        const result r = resting(base, 1, c.c, 2.0f);
        EXPECT_EQ(r.answer, 0) << c.what;
        expectnear(r.p, c.p, c.what);
        expectnear(r.n, c.n, c.what);
    }
    // without the cylinder bit in flags nothing moves
    expectnear(resting(base, 1, {3, -5, 0}, 2.0f, ZO_BASE_COLWORLD).p, {3, -5, 0}, "flags");
}

// Testing an actor's skin hides some of its objects for the duration of the query. Afterwards the
// objects it hid are shown again, but one that was already hidden must stay so.
TEST_F(BaseCollisionTest, ActorSkinHidesForeignObjectsForItsTest)
{
    const int32_t m = model(ZO_MODEL_DYNAMICCOLLISION, 10, 5);
    zo_tscn3d *level0 = giveskin(m, {1, 2, 1});
    ASSERT_NE(level0, nullptr);
    ASSERT_EQ(zo_scn3d_getnbobj3d(level0), 3);
    // Hidden by the test itself before the query, so that a query which simply shows all objects
    // at the end would be caught.
    zo_obj3d_hide(zo_scn3d_getindexedobj3d(level0, 2));
    actor(m, {0, 0, 0}, 1);
    at(0)->currentsector = 2;

    // down through the actor's floor object, slanted so that the path comes nearest to
    // the axis between its ends
    const result r = moving(base, 1, {0.5f, -10, -0.3f}, {-1.5f, 10, -0.3f}, 0.5f);
    EXPECT_NE(r.answer, 0);
    // The path runs down as y grows, so a negative y means that it was stopped before reaching the
    // floor. Unlike a cylinder, a skin also gives a nonzero answer.
    EXPECT_LT(r.p.y, 0.0f) << "stopped above the floor object";
    EXPECT_EQ(ptr_teng3dcol3dinfo->type, 4);
    EXPECT_EQ(ptr_teng3dcol3dinfo->actor, 0);
    EXPECT_EQ(ptr_teng3dcol3dinfo->sector, 2);
    EXPECT_EQ(zo_obj3d_ishided(zo_scn3d_getindexedobj3d(level0, 0)), 0);
    EXPECT_EQ(zo_obj3d_ishided(zo_scn3d_getindexedobj3d(level0, 1)), 0) << "shown again";
    EXPECT_NE(zo_obj3d_ishided(zo_scn3d_getindexedobj3d(level0, 2)), 0) << "stays hidden";

    // far from the actor's axis the skin is not looked at
    *ptr_teng3dcol3dinfo = {};
    EXPECT_EQ(moving(base, 1, {50, -10, 0}, {50, 10, 0}, 0.5f).answer, 0);
    EXPECT_EQ(ptr_teng3dcol3dinfo->type, 0);
}

TEST_F(BaseCollisionTest, ScriptForms)
{
    solid({0, 0, 0}, {10, 10, 10}, 1);
    // (base, mask, sx, sy, sz, r, x, y, z, flags): argument 9 is read as the flags
    // before the normal's x is written there
    EXPECT_EQ(callInt("zo_base_testcol3dcylinder",
                      {base, 1, -30.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0, 0.0f, 0.0f}),
              1);
    // The results are written over the arguments. Slots 6 to 8 went in as the path's end and come
    // back as the stopped position. The flags were 0, and the event box was met all the same.
    expectnear({slotFloat(6), slotFloat(7), slotFloat(8)}, {-12, 0, 0}, "cylinder end");
    expectnear({slotFloat(9), slotFloat(10), slotFloat(11)}, {-1, 0, 0}, "cylinder normal");

    const int32_t m = model(ZO_MODEL_DYNAMICCOLCYLINDER, 20, 5);
    actor(m, {100, 0, 0}, 1);
    // (base, mask, cx, cy, cz, r, flags): flags 0 leaves the actor out, 2 takes it in
    for (int32_t flags : {0, (int32_t)ZO_BASE_COLCYLINDER}) {
        // Slot 6 carries the flags on the way in and the centre's x on the way out. The zeros
        // after it only provide slots for the other results.
        callInt("zo_base_testcol3dsphere",
                {base, 1, 103.0f, -5.0f, 0.0f, 2.0f, flags, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
        expectnear({slotFloat(6), slotFloat(7), slotFloat(8)}, {flags ? 107.0f : 103.0f, -5, 0},
                   "sphere centre, flags " + std::to_string(flags));
    }

    console().clear();
    callInt("zo_base_printstatus", {base});
    EXPECT_TRUE(zotest::consoleSaw("Base status"));

    const int32_t errors = errorCount();
    EXPECT_EQ(callInt("zo_base_testcol3dcylinder", {nullptr, 1, 0.0f, 0.0f, 0.0f, 2.0f}), 0);
    EXPECT_EQ(callInt("zo_base_testcol3dsphere", {nullptr, 1, 0.0f, 0.0f, 0.0f, 2.0f}), 0);
    // A null base answers 0 in both script forms, and each call raises exactly one error.
    EXPECT_EQ(errorCount(), errors + 2);
}

TEST_F(BaseCollisionTest, StatusReport)
{
    zo_base_setname(base, "garden");
    // Two paths with 3 and 5 keys, so the report must add up the keys of all paths to 8 and not
    // show those of a single path.
    for (int32_t keys : {3, 5}) {
        zo_tpath *p = zo_path_new();
        for (int32_t k = 0; k < keys; k++)
            zo_path_insertkey(p, 0);
        const std::string name = "path" + std::to_string(keys);
        zo_str_copy(p->name, name.c_str());
        zo_base_insertpath(base, p);
    }
    model(0, 10, 5);
    console().clear();
    zo_base_printstatus(base);
    for (const char *line : {"Base status", "-----------", "Base name:garden", "Nb path:2",
                             "Nb path key:8", "Nb model:1", "Nb actor:0", "Nb pathfind node:0"})
        EXPECT_TRUE(zotest::consoleSaw(line)) << line << "\n" << zotest::consoleText();

    console().clear();
    zo_base_printstatus(nullptr);
    EXPECT_TRUE(zotest::consoleSaw("No base in memory")) << zotest::consoleText();
    EXPECT_FALSE(zotest::consoleSaw("Base status"));
}

// The same queries through the class wrapper, which takes the start by value and the end by
// address. It is filled through getbaseclass and the plain functions, and freeing the wrapper is
// the only release made here.
TEST_F(BaseCollisionTest, ClassLayer)
{
    zo_base *wrapper = zo_base::newbase();
    ASSERT_NE(wrapper, nullptr);
    zo_tbase *own = wrapper->getbaseclass();
    zo_teventbox *b = zo_eventbox_new();
    zo_eventbox_setsize(b, 10, 10, 10);
    zo_eventbox_setcollisionid(b, 1);
    zo_eventbox_enable(b);
    zo_base_inserteventbox(own, b);

    // the start goes first, the end comes back resolved
    v3 e = {0, 0, 0}, n;
    EXPECT_EQ(wrapper->testcol3dcylinder(1, -30, 0, 0, 2, &e.x, &e.y, &e.z, &n.x, &n.y, &n.z, -1),
              1);
    expectnear(e, {-12, 0, 0}, "class cylinder end");
    expectnear(n, {-1, 0, 0}, "class cylinder normal");
    // the pushed centre and the normal
    EXPECT_EQ(wrapper->testcol3dsphere(1, 0, 11, 0, 2, &e.x, &e.y, &e.z, &n.x, &n.y, &n.z, -1), 1);
    expectnear(e, {0, 12, 0}, "class sphere centre");
    expectnear(n, {0, 1, 0}, "class sphere normal");
    wrapper->free();
}
