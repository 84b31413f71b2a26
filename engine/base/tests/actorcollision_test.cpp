// Actor collisions: the 2D slide with its floor probes, the 3D stop, push-apart by
// mass, the step, event-box and skin event tests, and sight between actors.
#include "engine/base/tests/collision_fixture.h"

#include <cmath>

#include "engine/base/zo_actor_collision.h"

class ActorCollisionTest : public CollisionTest
{
protected:
    // An actor with a collision cylinder (height 20, radius 5) stepping from q to p.
    int32_t stepping(v3 q, v3 p, uint32_t id = 1)
    {
        const int32_t m = model(ZO_MODEL_DYNAMICCOLCYLINDER, 20, 5);
        const int32_t i = actor(m, p, id);
        zo_tactor *a = at(i);
        a->lastposx = q.x, a->lastposy = q.y, a->lastposz = q.z;
        return i;
    }
    static v3 pos(zo_tactor *a) { return {a->posx, a->posy, a->posz}; }
    static v3 colpos(zo_tactor *a) { return {a->colposx, a->colposy, a->colposz}; }
    static v3 colnorm(zo_tactor *a) { return {a->colnormx, a->colnormy, a->colnormz}; }
};

TEST_F(ActorCollisionTest, FloorProbes)
{
    floorat(0, 1);
    const int32_t walking = stepping({0, 0, 0}, {10, 0, 0});
    const int32_t still = stepping({40, -30, 0}, {40, -30, 0});
    EXPECT_EQ(zo_actor_testcol2d(at(walking), 1, -10, 5, 0), 0);
    expectnear(colpos(at(walking)), {10, 0, 0}, "floor under a walking actor");
    expectnear(colnorm(at(walking)), {0, -1, 0}, "floor normal");
    EXPECT_EQ(at(walking)->colcylinderid, 1u) << "the id comes back";
    EXPECT_EQ(zo_actor_getlastcollision(at(walking)), 0);

    // the floor 30 below is found for a still actor too; its own y is left alone
    EXPECT_EQ(zo_actor_testcol2d(at(still), 1, -10, 5, 0), 0);
    expectnear(colpos(at(still)), {40, 0, 0}, "floor under a still actor");
    EXPECT_EQ(at(still)->posy, -30.0f);
}

TEST_F(ActorCollisionTest, NoFloor)
{
    // walking: nothing below, nothing within reach above
    const int32_t walking = stepping({0, 0, 0}, {10, -40, 0});
    at(walking)->colnormx = 0.5f;
    EXPECT_EQ(zo_actor_testcol2d(at(walking), 1, -10, 5, 0), 0);
    expectnear(colpos(at(walking)), {10, 0, 0}, "no floor: y 0.0");
    expectnear(colnorm(at(walking)), {0, -1, 0}, "no floor: floor normal");

    // standing still: y and the normal stay as they were
    const int32_t still = stepping({500, -40, 500}, {500, -40, 500});
    at(still)->colnormx = 0.5f, at(still)->colnormy = 0.0f;
    zo_actor_testcol2d(at(still), 1, -10, 5, 0);
    expectnear(colpos(at(still)), {500, -40, 500}, "still, no floor");
    expectnear(colnorm(at(still)), {0.5f, 0, 0}, "still, no floor");

    // a walking actor below a platform finds the platform's top from above
    solid({0, -150, 0}, {100, 50, 100}, 1); // y from -200 to -100
    EXPECT_EQ(zo_actor_testcol2d(at(walking), 1, -10, 5, 0), 0);
    expectnear(colpos(at(walking)), {10, -200, 0}, "ceiling side");
    expectnear(colnorm(at(walking)), {0, -1, 0}, "ceiling side");
}

TEST_F(ActorCollisionTest, SlidesAlongTurnedWallAndFindsTheFloor)
{
    floorat(0, 1);
    // a wall turned an eighth of a turn across the step
    solid({20, -50, 0}, {5, 50, 30}, 1, 1024);
    const int32_t i = stepping({0, 0, 0}, {30, 0, 0});
    zo_tactor *a = at(i);
    EXPECT_NE(zo_actor_testcol2d(a, 1, -10, 5, 0), 0);
    EXPECT_EQ(zo_actor_getlastcollision(a), 1);
    // out of the wall by the radius along its face normal, on the floor
    const float h = (float)std::sqrt(0.5);
    const v3 face = {20 - 5 * h, 0, -5 * h}, n = {-h, 0, -h};
    const float away = (a->colposx - face.x) * n.x + (a->colposz - face.z) * n.z;
    EXPECT_NEAR(away, 5.0f, 1e-3f);
    EXPECT_NEAR(a->colposy, 0.0f, 1e-3f);
    EXPECT_LT(a->colposz, -1.0f) << "slid sideways along the face";
    EXPECT_EQ(a->posx, a->colposx);
    EXPECT_EQ(a->posz, a->colposz);
    EXPECT_EQ(a->posy, 0.0f) << "y is the caller's";
}

TEST_F(ActorCollisionTest, HeadSphereMeetsALowBeam)
{
    floorat(0, 1);
    solid({50, -35, 0}, {30, 15, 50}, 1); // a beam from y -50 to -20, from x 20 on
    const int32_t m = model(ZO_MODEL_DYNAMICCOLCYLINDER, 40, 5);
    const int32_t i = actor(m, {40, 0, 0}, 1);
    struct Case {
        const char *what;
        float sphere;
        int32_t hit;
        float x;
    } cases[] = {
        // the head stops at the beam; the body's end point takes the correction
        {"head and body spheres", 10, 1, 10},
        {"body only", 0, 0, 40},
    };
    for (const Case &c : cases) {
        zo_tactor *a = at(i);
        a->lastposx = a->lastposy = a->lastposz = 0;
        a->posx = 40, a->posy = 0, a->posz = 0;
        EXPECT_EQ(zo_actor_testcol2d(a, 1, -5, 3, c.sphere) != 0, c.hit != 0) << c.what;
        EXPECT_NEAR(a->posx, c.x, 1e-3f) << c.what;
        EXPECT_NEAR(a->posz, 0.0f, 1e-3f) << c.what;
        EXPECT_NEAR(a->colposy, 0.0f, 1e-3f) << c.what << ": the floor";
    }
}

TEST_F(ActorCollisionTest, SwitchesAndForcedCollisions)
{
    solid({20, -50, 0}, {5, 50, 30}, 1);
    const int32_t i = stepping({0, 0, 0}, {30, 0, 0});
    zo_tactor *a = at(i);

    // no 3D collision: answers 0 at once, the pending forced collision is gone
    a->flags |= ZO_ACTOR_NOCOLLISION3D | ZO_ACTOR_FORCECOLLISION;
    EXPECT_EQ(zo_actor_testcol2d(a, 1, -10, 5, 0), 0);
    EXPECT_EQ(a->flags & ZO_ACTOR_FORCECOLLISION, 0u);
    EXPECT_EQ(a->posx, 30.0f);

    // no 2D collision: not slid through the wall's face
    a->flags = (a->flags & ~ZO_ACTOR_NOCOLLISION3D) | ZO_ACTOR_NOCOLLISION2D;
    EXPECT_EQ(zo_actor_testcol2d(a, 1, -10, 5, 0), 0);
    EXPECT_EQ(a->posx, 30.0f);

    // a forced collision is reported once by the next test
    a->flags = ZO_ACTOR_DISPLAY | ZO_ACTOR_FORCECOLLISION;
    a->lastposx = 0, a->posx = 0;
    EXPECT_EQ(zo_actor_testcol2d(a, 1, -10, 5, 0), 1);
    EXPECT_EQ(zo_actor_getlastcollision(a), 1);
    EXPECT_EQ(zo_actor_testcol2d(a, 1, -10, 5, 0), 0);
    EXPECT_EQ(zo_actor_getlastcollision(a), 0);

    // the 3D test reports a forced collision with nothing met, and ignores 0x010, 0x020
    a->flags |= ZO_ACTOR_FORCECOLLISION | ZO_ACTOR_NOCOLLISION2D | ZO_ACTOR_NOCOLLISION3D;
    EXPECT_EQ(zo_actor_testcol3d(a, 1, 2), 1);
    EXPECT_EQ(zo_actor_getlastcollision(a), 1);
}

TEST_F(ActorCollisionTest, ThreeDStop)
{
    solid({20, -50, 0}, {5, 50, 30}, 1);
    const int32_t i = stepping({0, -20, 0}, {30, -20, 0});
    zo_tactor *a = at(i);
    EXPECT_EQ(zo_actor_testcol3d(a, 1, 2), 1);
    expectnear(pos(a), {13, -20, 0}, "stopped before the wall");
    expectnear(colpos(a), {13, -20, 0}, "collision position");
    expectnear({a->col3dnormx, a->col3dnormy, a->col3dnormz}, {-1, 0, 0}, "3D normal");
    EXPECT_EQ(a->colcylinderid, 1u);
    EXPECT_EQ(zo_actor_testcol3d(nullptr, 1, 2), 0);
}

TEST_F(ActorCollisionTest, OwnCylinderIsNotMet)
{
    // a still actor's resting test would push it off its own axis otherwise
    const int32_t i = stepping({0, 0, 0}, {1, 0, 0});
    EXPECT_EQ(zo_actor_testcol2d(at(i), 1, -10, 1, 0), 0);
    expectnear(pos(at(i)), {1, 0, 0}, "not pushed by itself");
    // a second actor's cylinder does push it
    stepping({0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(zo_actor_testcol2d(at(0), 1, -10, 1, 0), 0);
    EXPECT_NEAR(at(0)->posx, 10.0f, 1e-3f) << "pushed to both radii from the other axis";
}

TEST_F(ActorCollisionTest, PushApartByMass)
{
    struct Case {
        const char *what;
        int32_t ma, mb;
        float ax, bx;
    } cases[] = {
        {"masses 1 and 3", 1, 3, -1, 4},
        {"masses 0 and 5", 0, 5, 0, 5},
        {"masses 0 and 0", 0, 0, -2, 3},
        {"masses 5 and 0", 5, 0, -4, 1},
    };
    for (const Case &c : cases) {
        const int32_t a = actor(model(ZO_MODEL_DYNAMICCOLCYLINDER, 20, 2, c.ma), {0, 0, 0}, 1);
        const int32_t b = actor(model(ZO_MODEL_DYNAMICCOLCYLINDER, 20, 3, c.mb), {1, 0, 0}, 1);
        EXPECT_EQ(zo_actor_recalecol2dactor(at(a), at(b)), 1) << c.what;
        EXPECT_NEAR(at(a)->posx, c.ax, 1e-5f) << c.what;
        EXPECT_NEAR(at(b)->posx, c.bx, 1e-5f) << c.what;
        EXPECT_EQ(at(a)->posy, 0.0f) << c.what;
    }
}

TEST_F(ActorCollisionTest, PushApartEdges)
{
    const int32_t m = model(ZO_MODEL_DYNAMICCOLCYLINDER, 20, 3);
    const int32_t mirror = model(ZO_MODEL_DYNAMICCOLCYLINDER | ZO_MODEL_MIRRORCOLCYLINDER, 20, 3);
    const int32_t a = actor(m, {0, 0, 0}, 1);
    const int32_t same = actor(m, {0, -5, 0}, 1);        // same spot, higher
    const int32_t other = actor(m, {1, 0, 0}, 2);        // no common id
    const int32_t below = actor(m, {1, 25, 0}, 1);       // beyond its height below a
    const int32_t belowm = actor(mirror, {1, 25, 0}, 1); // mirrored reaches 40
    const int32_t far = actor(m, {7, 0, 0}, 1);

    EXPECT_EQ(zo_actor_recalecol2dactor(at(a), at(same)), 1) << "coincident centres";
    expectnear(pos(at(a)), {0, 0, 0}, "coincident: a stays");
    expectnear(pos(at(same)), {0, -5, 0}, "coincident: b stays");
    EXPECT_EQ(zo_actor_recalecol2dactor(at(a), at(a)), 0);
    EXPECT_EQ(zo_actor_recalecol2dactor(at(a), nullptr), 0);
    EXPECT_EQ(zo_actor_recalecol2dactor(at(a), at(other)), 0);
    EXPECT_EQ(zo_actor_recalecol2dactor(at(a), at(below)), 0);
    EXPECT_EQ(zo_actor_recalecol2dactor(at(a), at(far)), 0);
    EXPECT_EQ(zo_actor_recalecol2dactor(at(a), at(belowm)), 1);
    EXPECT_NEAR(at(a)->posx, -2.5f, 1e-5f);

    // b that ignores actors: a moves back by the whole overlap
    at(a)->posx = 0;
    at(belowm)->posx = 1;
    at(belowm)->flags |= ZO_ACTOR_NOCOLLISIONACTOR;
    EXPECT_EQ(zo_actor_recalecol2dactor(at(a), at(belowm)), 1);
    EXPECT_NEAR(at(a)->posx, -5.0f, 1e-5f);
    EXPECT_EQ(at(belowm)->posx, 1.0f);
    // a that ignores actors pushes nothing
    at(a)->flags |= ZO_ACTOR_NOCOLLISIONACTOR;
    EXPECT_EQ(zo_actor_recalecol2dactor(at(a), at(far)), 0);
}

TEST_F(ActorCollisionTest, StepAndEventBoxTests)
{
    const int32_t a = stepping({-20, -5, 0}, {20, -5, 0});
    const int32_t b = stepping({0, 0, 4}, {0, 0, 4});
    const int32_t c = stepping({0, 0, 40}, {0, 0, 40});
    EXPECT_EQ(zo_actor_testcol2dactor(at(a), at(b)), 1) << "passes 4 from b's axis";
    EXPECT_EQ(zo_actor_testcol2dactor(at(a), at(c)), 0);
    expectnear(pos(at(a)), {20, -5, 0}, "nothing moves");
    at(b)->colcylinderid = 2;
    EXPECT_EQ(zo_actor_testcol2dactor(at(a), at(b)), 0) << "no common id";

    zo_teventbox *box = zo_eventbox_new();
    zo_eventbox_setsize(box, 2, 2, 2);
    zo_eventbox_enable(box);
    EXPECT_EQ(zo_actor_testeventbox(at(a), box, 1.0f, 0), 0) << "both ends outside";
    EXPECT_EQ(zo_actor_testeventbox(at(a), box, 1.0f, 3), 0) << "samples at -10, 0, 10";
    zo_eventbox_setpos(box, 0, -5, 0);
    EXPECT_EQ(zo_actor_testeventbox(at(a), box, 1.0f, 3), 1) << "the middle sample";
    EXPECT_EQ(zo_actor_testeventbox(nullptr, box, 1.0f, 3), 0);
    EXPECT_EQ(zo_actor_testeventbox(at(a), nullptr, 1.0f, 3), 0);
    zo_eventbox_free(box);

    // a model without dynamic collision has no skin events
    EXPECT_EQ(zo_actor_testevent(base, at(a), -1, -1, -1, 1, 1, 1, 0, 0xffffffffu), 0);
}

TEST_F(ActorCollisionTest, SkinEvents)
{
    // a skin of two flat parts: below their plane (y grows downward) counts as inside
    const int32_t m = model(ZO_MODEL_DYNAMICCOLLISION, 10, 5);
    zo_tscn3d *level0 = giveskin(m, {1, 2});
    const int32_t a = actor(m, {0, 0, 0}, 1);
    zo_obj3d_hide(zo_scn3d_getindexedobj3d(level0, 1));
    struct Case {
        const char *what;
        v3 p0, p1;
        int32_t steps;
        uint32_t mask;
        int32_t answer;
    } cases[] = {
        {"ending under the part", {-0.3f, -1, -0.3f}, {-0.3f, 1, -0.3f}, 0, 1, 1},
        {"staying above it", {-0.3f, -3, -0.3f}, {-0.3f, -1, -0.3f}, 0, 1, 0},
        {"only the hidden part's id", {-0.3f, -1, -0.3f}, {-0.3f, 1, -0.3f}, 0, 2, 1},
        {"no part of the mask", {-0.3f, -1, -0.3f}, {-0.3f, 1, -0.3f}, 0, 4, 0},
        {"far from the axis", {40, -1, 0}, {40, 1, 0}, 0, 3, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(zo_actor_testevent(base, at(a), c.p0.x, c.p0.y, c.p0.z, c.p1.x, c.p1.y, c.p1.z,
                                     c.steps, c.mask),
                  c.answer)
            << c.what;
        EXPECT_EQ(zo_obj3d_ishided(zo_scn3d_getindexedobj3d(level0, 0)), 0) << c.what;
        EXPECT_NE(zo_obj3d_ishided(zo_scn3d_getindexedobj3d(level0, 1)), 0) << c.what;
    }
    // without the dynamic-collision flag the skin is not looked at
    base->model[m].flag = 0;
    EXPECT_EQ(zo_actor_testevent(base, at(a), -0.3f, -1, -0.3f, -0.3f, 1, -0.3f, 0, 1), 0);
}

TEST_F(ActorCollisionTest, Sight)
{
    // a low wall between a and b: y from -10 to 0
    solid({0, -5, 0}, {2, 5, 50}, 1);
    const int32_t m = model(0, 20, 5);
    const int32_t a = actor(m, {-50, 0, 0}, 1);
    const int32_t b = actor(m, {50, 0, 0}, 1);
    at(a)->angy = zo_eng3d_getargument(100, 0) + 2048; // facing b
    const float notseen = ZO_ACTOR_NOTSEEN;

    struct Case {
        const char *what;
        float mindist, maxdist, eye, target, radius;
        int32_t anglemax, mode;
        float answer; // negative: a positive distance short of the target
    } cases[] = {
        {"mode 0", 0, 500, 20, -20, 1, 100, 0, notseen},
        {"closer than mindist", 200, 500, 20, -20, 1, 100, 0, 0.0f},
        {"beyond maxdist", 0, 60, 20, -20, 1, 100, 2, 100.0f},
        {"heading only", 0, 500, 20, -20, 1, 100, 1, 0.0f},
        // the eye is raised in mode 2: the line passes over the wall
        {"line over the wall", 0, 500, 20, -20, 1, 100, 2, 0.0f},
        // and lowered with the heading check: the wall is in the way
        {"line through the wall", 0, 500, 20, -20, 1, 100, 3, -1.0f},
        {"heading, no line without radius", 0, 500, 20, -20, 0, 100, 3, 0.0f},
        {"only bits 1 and 2 count", 0, 500, 20, -20, 1, 100, 4, notseen},
    };
    for (const Case &c : cases) {
        const float got = zo_actor_checkactorvisible(at(a), at(b), c.mindist, c.maxdist, c.anglemax,
                                                     c.eye, c.target, c.radius, 1, c.mode);
        if (c.answer < 0.0f)
            EXPECT_GT(got, 10.0f) << c.what;
        else
            EXPECT_NEAR(got, c.answer, 1e-3f) << c.what;
    }

    // turned away: the heading check fails whatever the line
    at(a)->angy += 4096;
    EXPECT_EQ(zo_actor_checkactorvisible(at(a), at(b), 0, 500, 100, 20, -20, 1, 1, 1), notseen);
    EXPECT_EQ(zo_actor_checkactorvisible(at(a), at(a), 0, 500, 100, 20, -20, 1, 1, 2), notseen);
    EXPECT_EQ(zo_actor_checkactorvisible(nullptr, at(b), 0, 500, 100, 20, -20, 1, 1, 2), notseen);
}
