// Event box tests: the gates of the three tests, the event test's end points and
// samples, resting and moving spheres against oriented and spherical boxes, the
// collision record they fill, their profiler counts and their script bindings.
#include "engine/base/tests/world_fixture.h"

#include <cmath>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/base/zo_eventbox.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_profile.h"

using zotest::callInt;
using zotest::errorCount;
using zotest::slotFloat;

namespace
{

struct v3 {
    float x, y, z;
};

void expectnear(v3 got, v3 want, const std::string &what, float eps = 1e-4f)
{
    EXPECT_NEAR(got.x, want.x, eps) << what;
    EXPECT_NEAR(got.y, want.y, eps) << what;
    EXPECT_NEAR(got.z, want.z, eps) << what;
}

int32_t profilevalue(int32_t index)
{
    if (!ptr_tprofile->element || index >= zo_xarray_getnbcell(ptr_tprofile->element))
        return 0;
    return ((zo_tprofileelement *)zo_xarray_getcell(ptr_tprofile->element, index, 0))->value;
}

} // namespace

class EventboxColTest : public WorldTest
{
protected:
    void TearDown() override
    {
        for (zo_teventbox *b : boxes)
            zo_eventbox_free(b);
        WorldTest::TearDown();
    }

    // An enabled box of the type at the origin, half sizes (or radius) as given.
    zo_teventbox *box(int32_t type, v3 half, int32_t id, int32_t angy = 0)
    {
        zo_teventbox *b = zo_eventbox_new();
        boxes.push_back(b);
        zo_eventbox_settype(b, type);
        if (type == ZO_EVENTBOX_SPHERE)
            zo_eventbox_setradius(b, half.x);
        else
            zo_eventbox_setsize(b, half.x, half.y, half.z);
        zo_eventbox_setcollisionid(b, id);
        zo_eventbox_setang(b, 0, angy, 0);
        zo_eventbox_enable(b);
        b->currentsector = 3;
        return b;
    }

    struct result {
        int32_t answer;
        v3 p, n;
    };
    static result sphere(zo_teventbox *b, int32_t mask, v3 c, float r)
    {
        result o{};
        o.answer = zo_eventbox_testcol3dsphere(b, mask, &o.p.x, &o.p.y, &o.p.z, &o.n.x, &o.n.y,
                                               &o.n.z, c.x, c.y, c.z, r);
        return o;
    }
    static result moving(zo_teventbox *b, int32_t mask, v3 s, v3 e, float r)
    {
        result o{};
        o.p = e;
        o.n = {9.0f, 9.0f, 9.0f};
        o.answer = zo_eventbox_testcol3dcylinder(b, mask, &o.p.x, &o.p.y, &o.p.z, &o.n.x, &o.n.y,
                                                 &o.n.z, s.x, s.y, s.z, r);
        return o;
    }
    static v3 recordpos()
    {
        return {ptr_teng3dcol3dinfo->posx, ptr_teng3dcol3dinfo->posy, ptr_teng3dcol3dinfo->posz};
    }
    static v3 recordnormal()
    {
        return {ptr_teng3dcol3dinfo->normx, ptr_teng3dcol3dinfo->normy, ptr_teng3dcol3dinfo->normz};
    }

    std::vector<zo_teventbox *> boxes;
};

TEST_F(EventboxColTest, GatesByStateAndCollisionId)
{
    zo_teventbox *event = box(ZO_EVENTBOX_BOX, {10, 10, 10}, 0);
    zo_teventbox *solid = box(ZO_EVENTBOX_BOX, {10, 10, 10}, 4);
    zo_teventbox *off = box(ZO_EVENTBOX_BOX, {10, 10, 10}, 0);
    zo_eventbox_disable(off);
    zo_teventbox *offsolid = box(ZO_EVENTBOX_BOX, {10, 10, 10}, 4);
    zo_eventbox_disable(offsolid);

    struct Case {
        const char *what;
        zo_teventbox *b;
        int32_t mask, event, sphere, moving;
    } cases[] = {
        {"event volume", event, -1, 1, 0, 0},     {"solid, mask 4", solid, 4, 0, 1, 1},
        {"solid, mask 3", solid, 3, 0, 0, 0},     {"disabled volume", off, -1, 0, 0, 0},
        {"disabled solid", offsolid, 4, 0, 0, 0}, {"null box", nullptr, -1, 0, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(zo_eventbox_test(c.b, 0, 0, 0, 0, 30, 0, 0, 5.0f), c.event) << c.what;
        const result s = sphere(c.b, c.mask, {9, 0, 0}, 2.0f);
        EXPECT_EQ(s.answer, c.sphere) << c.what;
        if (!c.sphere) {
            // outputs are set before the gate: the centre and a floor normal
            expectnear(s.p, {9, 0, 0}, c.what);
            expectnear(s.n, {0, -1, 0}, c.what);
        }
        EXPECT_EQ(moving(c.b, c.mask, {-30, 0, 0}, {0, 0, 0}, 2.0f).answer, c.moving) << c.what;
    }
}

TEST_F(EventboxColTest, EventTestEndsAndSamples)
{
    zo_teventbox *b = box(ZO_EVENTBOX_BOX, {10, 10, 10}, 0);
    zo_teventbox *ball = box(ZO_EVENTBOX_SPHERE, {10, 0, 0}, 0);
    struct Case {
        const char *what;
        zo_teventbox *b;
        int32_t steps;
        v3 p0, p1;
        int32_t answer;
    } cases[] = {
        {"leaving, steps 0", b, 0, {0, 0, 0}, {50, 0, 0}, 1},
        {"leaving, steps -1", b, -1, {0, 0, 0}, {50, 0, 0}, 0},
        {"entering, steps -1", b, -1, {50, 0, 0}, {0, 0, 0}, 1},
        {"end on the bound, steps -1", b, -1, {50, 0, 0}, {10, 5, -5}, 1},
        {"steps -5 as 0", b, -5, {0, 0, 0}, {50, 0, 0}, 1},
        {"through, no samples", b, 0, {-50, 0, 0}, {50, 0, 0}, 0},
        {"through, middle sample", b, 1, {-50, 0, 0}, {50, 0, 0}, 1},
        {"through, one of three samples", b, 3, {-50, 0, 0}, {50, 0, 0}, 1},
        {"beside, samples outside", b, 3, {-50, 15, 0}, {50, 15, 0}, 0},
        {"beyond the bounding sphere", b, 0, {-50, 90, 0}, {50, 90, 0}, 0},
        {"sphere, passing at its radius", ball, 0, {-50, 10, 0}, {50, 10, 0}, 1},
        {"sphere, passing beyond", ball, 0, {-50, 10.5f, 0}, {50, 10.5f, 0}, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(
            zo_eventbox_test(c.b, c.steps, c.p0.x, c.p0.y, c.p0.z, c.p1.x, c.p1.y, c.p1.z, 0.0f),
            c.answer)
            << c.what;

    // a turned box is tested in its own frame: long along z once turned a quarter
    zo_teventbox *turned = box(ZO_EVENTBOX_BOX, {30, 5, 5}, 0, 2048);
    EXPECT_EQ(zo_eventbox_test(turned, -1, 0, 0, 0, 0, 0, 25, 0.0f), 1);
    EXPECT_EQ(zo_eventbox_test(turned, -1, 0, 0, 0, 25, 0, 0, 0.0f), 0);
}

TEST_F(EventboxColTest, RestingSphereAgainstBoxes)
{
    zo_teventbox *b = box(ZO_EVENTBOX_BOX, {10, 10, 10}, 1);
    zo_teventbox *big = box(ZO_EVENTBOX_BOX, {100, 100, 100}, 1);
    zo_teventbox *ball = box(ZO_EVENTBOX_SPHERE, {10, 0, 0}, 1);
    const float s = (float)std::sqrt(0.5);
    const float e = 10.0f + 2.0f * s;
    struct Case {
        const char *what;
        zo_teventbox *b;
        v3 c;
        int32_t answer;
        v3 p, n, contact;
    } cases[] = {
        {"at r from a face", b, {12, 0, 0}, 0, {12, 0, 0}, {0, -1, 0}, {}},
        {"into a face", b, {11, 0, 0}, 1, {12, 0, 0}, {1, 0, 0}, {10, 0, 0}},
        {"into the floor face", b, {3, -11, 4}, 1, {3, -12, 4}, {0, -1, 0}, {3, -10, 4}},
        {"near an edge", b, {11, 11, 0}, 1, {e, e, 0}, {s, s, 0}, {10, 10, 0}},
        {"deep inside", big, {0, 0, 0}, 0, {0, 0, 0}, {0, -1, 0}, {}},
        {"sphere box", ball, {5, 0, 0}, 1, {12, 0, 0}, {1, 0, 0}, {10, 0, 0}},
        {"sphere box, same centre", ball, {0, 0, 0}, 1, {12, 0, 0}, {1, 0, 0}, {10, 0, 0}},
        {"sphere box, out of reach", ball, {0, 12, 0}, 0, {0, 12, 0}, {0, -1, 0}, {}},
    };
    for (const Case &c : cases) {
        *ptr_teng3dcol3dinfo = {};
        const result r = sphere(c.b, 1, c.c, 2.0f);
        EXPECT_EQ(r.answer, c.answer) << c.what;
        expectnear(r.p, c.p, c.what);
        expectnear(r.n, c.n, c.what);
        if (!c.answer) {
            EXPECT_EQ(ptr_teng3dcol3dinfo->type, 0) << c.what;
            continue;
        }
        EXPECT_EQ(ptr_teng3dcol3dinfo->type, 2) << c.what;
        EXPECT_EQ(ptr_teng3dcol3dinfo->sector, 3) << c.what;
        expectnear(recordpos(), c.contact, c.what);
        expectnear(recordnormal(), c.n, c.what);
    }

    // a box turned a quarter about y, thin along its own z: its face meets world x
    zo_teventbox *turned = box(ZO_EVENTBOX_BOX, {2, 10, 10}, 1, 2048);
    zo_eventbox_setpos(turned, 100, 0, 0);
    const result r = sphere(turned, 1, {100, 0, 3}, 2.0f);
    ASSERT_EQ(r.answer, 1);
    expectnear(r.p, {100, 0, 4}, "turned box");
    expectnear(r.n, {0, 0, 1}, "turned box");
}

// A box turned about two axes: what is pushed out comes back to the world by the exact
// reverse of the turn that took it into the box's frame.
TEST_F(EventboxColTest, BoxTurnedAboutTwoAxes)
{
    zo_teventbox *b = box(ZO_EVENTBOX_BOX, {10, 10, 10}, 1);
    zo_eventbox_setang(b, 1024, 1024, 0);
    auto intoframe = [](v3 p) {
        v3 o;
        zo_eng3d_rotatepoint3d(p.x, p.y, p.z, -1024, -1024, 0, &o.x, &o.y, &o.z);
        return o;
    };
    // world point of frame point f: the frame turn's transpose
    const v3 ex = intoframe({1, 0, 0}), ey = intoframe({0, 1, 0}), ez = intoframe({0, 0, 1});
    auto fromframe = [&](v3 f) {
        return v3{ex.x * f.x + ex.y * f.y + ex.z * f.z, ey.x * f.x + ey.y * f.y + ey.z * f.z,
                  ez.x * f.x + ez.y * f.y + ez.z * f.z};
    };

    const result r = sphere(b, 1, fromframe({11, 0, 0}), 2.0f);
    ASSERT_EQ(r.answer, 1);
    expectnear(intoframe(r.p), {12, 0, 0}, "pushed out of the +x face by the radius");
    expectnear(intoframe(r.n), {1, 0, 0}, "the +x face's normal");
    expectnear(intoframe(recordpos()), {10, 0, 0}, "contact on the face");

    const result m = moving(b, 1, fromframe({-30, 1, 2}), fromframe({0, 1, 2}), 2.0f);
    ASSERT_EQ(m.answer, 1);
    expectnear(intoframe(m.p), {-12, 1, 2}, "stopped before the -x face");
    expectnear(intoframe(m.n), {-1, 0, 0}, "the -x face's normal");
}

TEST_F(EventboxColTest, MovingSphereAgainstBoxes)
{
    zo_teventbox *b = box(ZO_EVENTBOX_BOX, {10, 10, 10}, 1);
    zo_teventbox *ball = box(ZO_EVENTBOX_SPHERE, {10, 0, 0}, 1);
    struct Case {
        const char *what;
        zo_teventbox *b;
        v3 s, e;
        int32_t answer;
        v3 p, n;
    } cases[] = {
        // stopped on the face, then pushed out by the radius
        {"into a face", b, {-30, 0, 0}, {0, 0, 0}, 1, {-12, 0, 0}, {-1, 0, 0}},
        // the far face is not crossed by the path shortened at the near one
        {"through the box", b, {-20, 0, 0}, {20, 0, 0}, 1, {-12, 0, 0}, {-1, 0, 0}},
        // exactly through an edge: no face crossed; the end deep inside stays
        {"through an edge", b, {-20, -20, 0}, {0, 0, 0}, 0, {0, 0, 0}, {0, -1, 0}},
        // along a face: nothing crossed, the end point is still pushed out
        {"along a face", b, {-30, -10, 0}, {0, -10, 0}, 0, {0, -12, 0}, {0, -1, 0}},
        {"passing by", b, {-30, 40, 0}, {30, 40, 0}, 0, {30, 40, 0}, {0, -1, 0}},
        {"sphere box", ball, {-30, 5, 0}, {30, 5, 0}, 1, {0, 12, 0}, {0, 1, 0}},
        // through the very centre: pushed along x as the resting test does
        {"sphere box centre", ball, {-30, 0, 0}, {30, 0, 0}, 1, {12, 0, 0}, {1, 0, 0}},
    };
    for (const Case &c : cases) {
        const result r = moving(c.b, 1, c.s, c.e, 2.0f);
        EXPECT_EQ(r.answer, c.answer) << c.what;
        expectnear(r.p, c.p, c.what);
        expectnear(r.n, c.n, c.what);
    }
    // the record holds the contact on the crossed face
    *ptr_teng3dcol3dinfo = {};
    moving(b, 1, {0, -30, 0}, {0, 0, 0}, 2.0f);
    EXPECT_EQ(ptr_teng3dcol3dinfo->type, 2);
    expectnear(recordnormal(), {0, -1, 0}, "record");
    expectnear(recordpos(), {0, -10, 0}, "record");
}

TEST_F(EventboxColTest, ProfilerCounts)
{
    const bool installed = ptr_tprofile->element == nullptr;
    if (installed)
        zo_profile_install();
    zo_profile_enable();
    zo_teventbox *event = box(ZO_EVENTBOX_BOX, {10, 10, 10}, 0);
    zo_teventbox *b = box(ZO_EVENTBOX_BOX, {10, 10, 10}, 1);
    zo_teventbox *ball = box(ZO_EVENTBOX_SPHERE, {10, 0, 0}, 1);
    const int32_t events = profilevalue(ZO_PROFILE_NBCOLLISION);
    const int32_t primitives = profilevalue(ZO_PROFILE_NBCOLPRIMITIVE);
    zo_eventbox_test(event, 0, 0, 0, 0, 1, 1, 1, 0.0f);
    zo_eventbox_test(b, 0, 0, 0, 0, 1, 1, 1, 0.0f); // gated out
    sphere(b, 1, {11, 0, 0}, 2.0f);                 // 6
    sphere(b, 1, {500, 0, 0}, 2.0f);                // too far: nothing
    sphere(ball, 1, {11, 0, 0}, 2.0f);              // 1
    moving(b, 1, {-30, 0, 0}, {0, 0, 0}, 2.0f);     // 6, and 6 for the end point
    EXPECT_EQ(profilevalue(ZO_PROFILE_NBCOLLISION) - events, 1);
    EXPECT_EQ(profilevalue(ZO_PROFILE_NBCOLPRIMITIVE) - primitives, 19);
    zo_profile_disable();
    if (installed)
        zo_profile_uninstall();
}

TEST_F(EventboxColTest, ScriptBindings)
{
    zo_teventbox *b = box(ZO_EVENTBOX_BOX, {10, 10, 10}, 1);
    zo_teventbox *event = box(ZO_EVENTBOX_BOX, {10, 10, 10}, 0);
    // (box, x0, y0, z0, x1, y1, z1, radius, steps)
    EXPECT_EQ(callInt("zo_eventbox_test", {event, 0.0f, 0.0f, 0.0f, 50.0f, 0.0f, 0.0f, 1.0f, 0}),
              1);
    EXPECT_EQ(callInt("zo_eventbox_test", {event, 0.0f, 0.0f, 0.0f, 50.0f, 0.0f, 0.0f, 1.0f, -1}),
              0);

    // (box, mask, sx, sy, sz, r, x, y, z) -> end point in 6..8, normal in 9..11
    EXPECT_EQ(callInt("zo_eventbox_testcol3dcylinder",
                      {b, 1, -30.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}),
              1);
    expectnear({slotFloat(6), slotFloat(7), slotFloat(8)}, {-12, 0, 0}, "cylinder end");
    expectnear({slotFloat(9), slotFloat(10), slotFloat(11)}, {-1, 0, 0}, "cylinder normal");

    // (box, mask, cx, cy, cz, r) -> centre in 6..8, normal in 9..11
    EXPECT_EQ(callInt("zo_eventbox_testcol3dsphere",
                      {b, 1, 0.0f, 11.0f, 0.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}),
              1);
    expectnear({slotFloat(6), slotFloat(7), slotFloat(8)}, {0, 12, 0}, "sphere centre");
    expectnear({slotFloat(9), slotFloat(10), slotFloat(11)}, {0, 1, 0}, "sphere normal");

    const int32_t errors = errorCount();
    EXPECT_EQ(callInt("zo_eventbox_test", {nullptr, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0}),
              0);
    EXPECT_EQ(callInt("zo_eventbox_testcol3dcylinder", {nullptr, 1, 0.0f, 0.0f, 0.0f, 2.0f}), 0);
    EXPECT_EQ(callInt("zo_eventbox_testcol3dsphere", {nullptr, 1, 0.0f, 0.0f, 0.0f, 2.0f}), 0);
    EXPECT_EQ(errorCount(), errors + 3) << "null boxes are reported";
}
