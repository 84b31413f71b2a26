// Actors: the start state, animation requests against a model's animation count,
// turning toward angles, vectors and distances, and links to parent actors.
#include "engine/base/tests/world_fixture.h"

#include <cmath>
#include <string>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"

namespace
{

// Held in a global because the hook below takes no arguments. Tests can change the count between
// calls without installing the hooks again.
int32_t g_nbanim = 0;
int32_t nbanimhook()
{
    return g_nbanim;
}
// Start counter derived from the hook's parameter 1, which carries the animation: requesting
// animation 3 gives 300, so a test can tell which animation was started.
int32_t initanimhook()
{
    return 100 * zo_plugin_callbackgetintparameter(1);
}

// Each test gets a fresh base with three models, indices 0 to 2, and four actors named a0 to a3.
// Two model names differ only in case, which the lookup test relies on.
class ActorTest : public WorldTest
{
protected:
    zo_tbase *base = nullptr;
    zo_tactor *actor = nullptr;

    void SetUp() override
    {
        WorldTest::SetUp();
        base = zo_base_new();
        zo_base_insertmodel(base, "frog");
        zo_base_insertmodel(base, "Toad");
        zo_base_insertmodel(base, "toad");
        // Only model 1 gets these sizes, so an actor showing 12 and 3 must have taken them from
        // that model.
        base->model[1].colcylindersize = 12.0f;
        base->model[1].colcylinderradius = 3.0f;
        for (int i = 0; i < 4; i++)
            zo_base_insertactor(base, ("a" + std::to_string(i)).c_str(), 0, 0, 0, 0, 0, 0, 0);
        // Set once all four inserts are done, so the pointer does not depend on the array staying
        // in place while it grows.
        actor = &base->actor[0];
    }
    void TearDown() override
    {
        // Torn down in the reverse order of SetUp: the base goes before the world it was created
        // in.
        zo_base_free(base);
        WorldTest::TearDown();
    }

    // The model's animations come from the custom-skin hooks: count animations.
    void animations(int32_t count)
    {
        g_nbanim = count;
        zo_plugin_callbackinsert("zo_skin_getnbanimcb", (zo_tfunction)&nbanimhook);
        zo_plugin_callbackinsert("zo_skin_initanimcb", (zo_tfunction)&initanimhook);
        // Any non-null pointer serves as the skin here, since the two hooks never look at it. The
        // actor must already have its model, and the test that calls this clears the pointer
        // before the base is freed.
        actor->model->customskin = base;
    }
};

TEST_F(ActorTest, StartStateFromTheStoredPlace)
{
    zo_actor_setmodelindex(base, actor, 1);
    zo_actor_setfirstpos(actor, 1.0f, 2.0f, 3.0f);
    zo_actor_setfirstang(actor, 10, 20, 30);
    // Differs from the stored place, so the checks for 1, 2 and 3 pass only if the start state
    // overwrites it.
    zo_actor_setpos(actor, 9.0f, 9.0f, 9.0f);
    actor->headangy = 77;
    // A flag outside the expected set: the exact comparison below shows that the flags are
    // replaced, not added to.
    actor->flags = ZO_ACTOR_SHADOW;
    zo_actor_startstate(base, actor);
    EXPECT_EQ(actor->flags, (uint32_t)(ZO_ACTOR_DISPLAY | ZO_ACTOR_BLENDANIM));
    EXPECT_EQ(actor->model, &base->model[1]);
    EXPECT_EQ(actor->colheight, 12.0f);
    EXPECT_EQ(actor->colradius, 3.0f);
    EXPECT_EQ(actor->currentsector, -1);
    EXPECT_EQ(actor->blendfactor, 1.0f);
    EXPECT_EQ(actor->posx, 1.0f);
    EXPECT_EQ(actor->lastposz, 3.0f);
    EXPECT_EQ(actor->colposy, 2.0f);
    // Up is negative y, so this is the normal of a level floor.
    EXPECT_EQ(actor->colnormy, -1.0f);
    EXPECT_EQ(actor->angz, 30);
    EXPECT_EQ(actor->headangy, 77) << "head angles are kept";
}

TEST_F(ActorTest, ModelByIndexAndName)
{
    // Valid indices end at 2; a refused index leaves the earlier one in place.
    zo_actor_setmodelindex(base, actor, 3);
    EXPECT_EQ(actor->modelindex, 0) << "one past the last model";
    // The lookup ignores case, so this fits both model 1 and model 2.
    zo_actor_setmodelname(base, actor, "TOAD");
    EXPECT_EQ(actor->modelindex, 1) << "the first of the two";
    EXPECT_EQ(zo_actor_getmodel(actor), &base->model[1]);
    // An unknown name changes nothing, and the actor keeps model 1.
    zo_actor_setmodelname(base, actor, "newt");
    EXPECT_EQ(actor->modelindex, 1);
    EXPECT_STREQ(zo_actor_getmodelname(base, actor)->name, "Toad");
    EXPECT_EQ(zo_actor_getname(actor), actor->name) << "the record reads as its name";
}

TEST_F(ActorTest, NextAnimationIsClamped)
{
    struct Case {
        // The upper limit is count - 1, so 7 of 5 becomes 4. With no animations that limit would
        // be -1, and the lower limit of 0 has to win.
        int32_t count, asked, requested;
    } cases[] = {{5, 7, 4}, {5, -3, 0}, {5, 2, 2}, {0, 3, 0}, {0, -1, 0}};
    animations(0);
    for (const Case &c : cases) {
        g_nbanim = c.count;
        zo_actor_setnextanim(actor, c.asked);
        // The getter already answers the request, before any call to zo_actor_resetanimcount.
        EXPECT_EQ(zo_actor_getcurrentanim(actor), c.requested) << c.count << " " << c.asked;
    }
    g_nbanim = 5;
    zo_actor_setnextanim(actor, 3);
    actor->blendfactor = 0.5f;
    zo_actor_resetanimcount(actor);
    EXPECT_EQ(actor->currentanim, 3);
    EXPECT_EQ(actor->animcount, 300) << "the start counter of the hook";
    EXPECT_EQ(zo_actor_getanimcount(actor), 300);
    EXPECT_EQ(actor->blendfactor, 1.0f);
    actor->model->customskin = nullptr;
}

TEST_F(ActorTest, InterpolateAngles)
{
    struct Step {
        // Each call moves by the step, then snaps to the target once the rest is smaller than a
        // step: 60 goes to 90, the 10 left is under 30, so the angle becomes 100 and the answer is
        // 1.
        int32_t answer, x;
    } steps[] = {{0, 30}, {0, 60}, {1, 100}};
    for (const Step &s : steps) {
        EXPECT_EQ(zo_actor_interpolang(actor, 100, 0, 0, 30), s.answer);
        EXPECT_EQ(actor->angx, s.x);
        EXPECT_EQ(actor->angy, 0) << "moved and snapped back";
        EXPECT_EQ(actor->angz, 0);
    }
    // A full turn is 8192, so going up to 100 takes 192 units, while going down would take 8000.
    zo_actor_setang(actor, 8100, 0, 0);
    EXPECT_EQ(zo_actor_interpolang(actor, 100, 0, 0, 30), 0);
    EXPECT_EQ(actor->angx, 8130) << "the short way, through 8192";
    // Counted modulo 8192, the calls give 8160, 8190, 28, 58 and then 88, which snaps to 100. The
    // limit of five keeps a turn that never arrives from looping forever.
    for (int i = 0; i < 5 && !zo_actor_interpolang(actor, 100, 0, 0, 30); i++) {
    }
    EXPECT_EQ(actor->angx, 100);

    zo_actor_setang(actor, 5, 0, 0);
    EXPECT_EQ(zo_actor_interpolang(actor, 5, 0, 0, 0), 1) << "step 0 at the target";
    zo_actor_setang(actor, 6, 0, 0);
    EXPECT_EQ(zo_actor_interpolang(actor, 5, 0, 0, 0), 0);
    EXPECT_EQ(actor->angx, 6);
}

TEST_F(ActorTest, DistancesAndVectors)
{
    zo_tactor *other = &base->actor[1];
    zo_actor_setpos(other, 3.0f, 1.0f, 0.0f);
    // The height gap of 1 counts as 4, so the result is the root of 9 + 16. The 3D distance below
    // uses it unweighted: 9 + 1.
    EXPECT_EQ(zo_actor_getactordistance2d(actor, other), 5.0f) << "the height weighs four times";
    EXPECT_FLOAT_EQ(zo_actor_getactordistance3d(actor, other), std::sqrt(10.0f));
    EXPECT_EQ(zo_actor_getactordistance2d(actor, nullptr), 0.0f);

    // with pitch and roll 0 the 3D transform agrees with the horizontal one
    for (int32_t heading : {0, 1000, 2048, 5000}) {
        zo_actor_setang(actor, 0, heading, 0);
        float x = 1.5f, z = -2.0f, x3 = 1.5f, y3 = 0.0f, z3 = -2.0f;
        zo_actor_transformvector2d(actor, &x, &z);
        zo_actor_transformvector3d(actor, &x3, &y3, &z3);
        EXPECT_NEAR(x, x3, 1e-4) << heading;
        EXPECT_NEAR(z, z3, 1e-4) << heading;
    }
    zo_actor_setang(actor, 0, 0, 0);
    float x, y, z;
    // Angle 0 looks along negative z.
    zo_actor_getvector3d(actor, &x, &y, &z);
    EXPECT_NEAR(x, 0.0f, 1e-6);
    EXPECT_NEAR(y, 0.0f, 1e-6);
    EXPECT_NEAR(z, -1.0f, 1e-6);

    // the angle gaps toward another actor lie within half a turn
    zo_actor_setpos(other, 0.0f, 0.0f, -10.0f);
    // This heading is 192 short of a full turn and the other actor lies in the direction of angle
    // 0, so the short gap crosses the end of the turn.
    zo_actor_setang(actor, 0, 8000, 0);
    int32_t pitch, pitchgap, heading, headinggap;
    zo_actor_getactorangdelta(actor, other, &pitch, &pitchgap, &heading, &headinggap);
    EXPECT_EQ(heading, zo_eng3d_getargument(0.0f, -10.0f) + 2048);
    EXPECT_GE(headinggap, -4096);
    EXPECT_LE(headinggap, 4096);
    EXPECT_EQ(pitch, -zo_eng3d_getargument(10.0f, 0.0f));
}

TEST_F(ActorTest, CameraFollowPlacesBehind)
{
    zo_actor_setcamerafollow(actor, 10.0f, 0.0f, 0.0f, 0, 0, 0, 5.0f, 100.0f);
    EXPECT_EQ(actor->posx, 10.0f);
    EXPECT_EQ(actor->posy, 5.0f);
    EXPECT_EQ(actor->posz, -100.0f) << "z minus the distance";
    zo_actor_setcameratarget(actor, 0, 0, 0, 0, 0, 10.0f, 7);
    EXPECT_EQ(actor->angz, 7);
    EXPECT_EQ(actor->posz, 0.0f);
}

TEST_F(ActorTest, LinksStayFinite)
{
    zo_tactor *parent = &base->actor[0], *a = &base->actor[1], *b = &base->actor[2],
              *c = &base->actor[3];
    auto *point = (zo_tobj3d *)base; // only its address is kept
    zo_actor_link(a, parent, point, nullptr, nullptr);
    zo_actor_link(b, parent, point, nullptr, nullptr);
    // New children go to the tail: the chain runs parent, a, b, and each child names the parent
    // itself, not its neighbour in the chain.
    EXPECT_EQ(parent->nextattached, a);
    EXPECT_EQ(a->nextattached, b);
    EXPECT_EQ(b->parentactor, parent);

    struct Refused {
        const char *what;
        zo_tactor *actor, *parent;
        zo_tobj3d *point;
    } refused[] = {
        {"to itself", c, c, point},
        {"already attached", a, c, point},
        {"to an attached parent", c, a, point},
        {"a parent carrying its own chain", parent, c, point},
        {"without a point", c, parent, nullptr},
    };
    for (const Refused &r : refused) {
        // The checks after each refusal are the same: c stays free, the parent stays a root and b
        // stays the tail, so no case can disturb the next.
        zo_actor_link(r.actor, r.parent, r.point, nullptr, nullptr);
        EXPECT_EQ(c->parentactor, nullptr) << r.what;
        EXPECT_EQ(c->nextattached, nullptr) << r.what;
        EXPECT_EQ(parent->parentactor, nullptr) << r.what;
        EXPECT_EQ(b->nextattached, nullptr) << r.what;
    }

    zo_actor_unlink(a);
    EXPECT_EQ(parent->nextattached, b);
    EXPECT_EQ(a->nextattached, nullptr) << "cleared on unlink";
    EXPECT_EQ(a->parentactor, nullptr);
    zo_actor_unlink(a); // not linked: nothing
    // Linking again appends, so the chain is now parent, b, a.
    zo_actor_link(a, parent, point, point, nullptr);
    EXPECT_EQ(b->nextattached, a);
    EXPECT_EQ(a->attachpoint[1], point);
    int n = 0;
    // The limit of 10 ends the walk even if the chain has become a ring.
    for (zo_tactor *x = parent->nextattached; x && n < 10; x = x->nextattached)
        n++;
    EXPECT_EQ(n, 2);
}

TEST_F(ActorTest, PositionsAndFlags)
{
    zo_actor_setpos(actor, 1.0f, 2.0f, 3.0f);
    actor->flags |= ZO_ACTOR_FORCECOLLISION;
    zo_actor_resetpos(actor);
    EXPECT_EQ(actor->colposx, 1.0f);
    EXPECT_EQ(actor->lastposz, 3.0f);
    EXPECT_EQ(actor->flags & ZO_ACTOR_FORCECOLLISION, 0u);
    zo_actor_addang(actor, 8000, 0, 0);
    zo_actor_addang(actor, 8000, 0, 0);
    EXPECT_EQ(actor->angx, 16000) << "no wrapping";
    zo_actor_move(actor, 1.0f, 1.0f, 1.0f);
    float x, y, z;
    zo_actor_getpos(actor, &x, &y, &z);
    EXPECT_EQ(y, 3.0f);
    // The variables still hold 2, 3 and 4 from the call above, so a sum of 0 shows that a null
    // actor has its outputs zeroed.
    zo_actor_getpos(nullptr, &x, &y, &z);
    EXPECT_EQ(x + y + z, 0.0f);
    zo_actor_setdisplayon(actor);
    EXPECT_EQ(zo_actor_getdisplaystate(actor), 1);
    zo_actor_setdisplayoff(actor);
    EXPECT_EQ(zo_actor_getdisplaystate(actor), 0);
    zo_actor_insertcustommatrix(actor);
    ASSERT_NE(zo_actor_getcustommatrix(actor), nullptr); // freed with the base
}

} // namespace
