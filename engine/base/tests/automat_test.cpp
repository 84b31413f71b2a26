// Automats: defaults, binding with the group animation slots and their fallbacks, the
// weapon list, damage and alerts, and the family matrix.
#include "engine/base/tests/world_fixture.h"

#include "engine/3d/world/zo_model.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_automat.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_weapon.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"

namespace
{

// Counts the calls of release(); SetUp puts it back to zero, so a test reads only its own
// releases.
int g_released = 0;
// Given to weapons as their callback. The argument is ignored, so a test can check how often it
// ran but not for which weapon.
void release(void *)
{
    g_released++;
}
// Registered as zo_skin_getnbanimcb by GroupAnimationUpdate; a count of 5 covers animation 3 of
// the "Run" group.
int32_t fiveanims()
{
    return 5;
}

// The fixture holds one model with two group animations ("wait" at index 0, "Run" at index 1), one
// actor and one automat. The automat starts unbound: tests that need the actor call
// zo_automat_setptractor themselves, the others work on the bare automat.
class AutomatTest : public WorldTest
{
protected:
    zo_tbase *base = nullptr;
    zo_tactor *actor = nullptr;
    zo_tautomat *automat = nullptr;

    void SetUp() override
    {
        WorldTest::SetUp();
        base = zo_base_new();
        zo_base_insertmodel(base, "beetle");
        group("wait", {0});
        group("Run", {3});
        zo_base_insertactor(base, "bug", 0, 0, 0, 0, 100, 200, 300);
        // Points into the base's own actor array, so it is taken only after the actor was
        // inserted.
        actor = &base->actor[0];
        zo_actor_startstate(base, actor);
        automat = zo_automat_new();
        g_released = 0;
    }
    void TearDown() override
    {
        // The automat goes before the base, because freeing it clears the link in its actor, and
        // that actor lives in the base. The families belong to no single automat and are ended
        // separately, so the next test's first family gets index 0 again.
        zo_automat_free(automat);
        zo_automat_freefamily();
        zo_base_free(base);
        WorldTest::TearDown();
    }

    // A group animation of the model, made directly (the model has no skin).
    void group(const char *name, std::initializer_list<int32_t> anims)
    {
        zo_tmodel *m = &base->model[0];
        // Inserting at position nbgroupanim appends, so a group's index is the order of the calls:
        // SetUp's "wait" becomes 0 and "Run" becomes 1. The binding tests rely on these two
        // numbers.
        auto *g = (zo_tgroupanim *)zo_array_insertcelldebug(&m->nbgroupanim, (void **)&m->groupanim,
                                                            (int32_t)sizeof(zo_tgroupanim),
                                                            m->nbgroupanim, "test", 1);
        zo_str_copy(g->name, name);
        // Each pass appends one 4-byte cell and writes the number through the returned pointer;
        // {3} leaves nbanim at 1 and anim[0] at 3.
        for (int32_t a : anims)
            *(int32_t *)zo_array_insertcelldebug(&g->nbanim, (void **)&g->anim, 4, g->nbanim,
                                                 "test", 1) = a;
    }
};

TEST_F(AutomatTest, NewAutomatHoldsItsDefaults)
{
    EXPECT_EQ(automat->life, 255.0f);
    EXPECT_EQ(automat->firstlife, 255.0f);
    EXPECT_EQ(automat->targetdistance3d, 1000.0f);
    EXPECT_EQ(automat->headheight, -180.0f);
    EXPECT_EQ(automat->runlimit, 32768.0f);
    EXPECT_EQ(automat->colposition, -80.0f);
    EXPECT_EQ(automat->distancetargetdetectmax, 2000.0f);
    EXPECT_EQ(automat->visionanglemax, 1536);
    EXPECT_EQ(automat->distancetargetlost, 5000.0f);
    EXPECT_EQ(automat->soundpitch, 256);
    EXPECT_EQ(zo_automat_getsounddistance(automat), 2000.0f);
    EXPECT_EQ(automat->flags, 0) << "disabled";
    EXPECT_EQ(automat->state, ZO_AUTOMAT_SLEEP);
    // Without an automat the distance is 0, not the default of 2000.
    EXPECT_EQ(zo_automat_getsounddistance(nullptr), 0.0f);
}

TEST_F(AutomatTest, BindingFillsTheSlotsWithFallbacks)
{
    // Set to another state first, so that the check for SLEEP below proves that binding resets it.
    automat->state = ZO_AUTOMAT_RUN;
    zo_automat_setptractor(automat, actor);
    EXPECT_EQ(actor->automat, automat);
    EXPECT_EQ(zo_actor_getptrautomat(actor), automat);
    // SetUp inserted the actor with the angles 100, 200 and 300. Binding copies them into both the
    // current and the wanted angles, seen here on y and z.
    EXPECT_EQ(automat->angy, 200);
    EXPECT_EQ(automat->wantedangz, 300);
    EXPECT_EQ(automat->state, ZO_AUTOMAT_SLEEP);
    // The model has only two groups, so each slot must end on one of them: 21 to 36 on "Run" (1),
    // the others on "wait" (0).
    for (int32_t slot = 0; slot < ZO_AUTOMAT_NBGROUPANIM; slot++)
        EXPECT_EQ(automat->groupanim[slot], slot >= 21 && slot <= 36 ? 1 : 0) << slot;
    EXPECT_EQ(automat->nextgroupanim, 0) << "the wait slot";

    // a model without "wait": slot 0 and everything falling back to it hold -1
    zo_tautomat *other = zo_automat_new();
    zo_base_insertmodel(base, "empty");
    actor = &base->actor[0];
    // Model 1 has no groups at all, so neither a slot's own name nor its fallback can be found.
    zo_actor_setmodelindex(base, actor, 1);
    zo_automat_setptractor(other, actor);
    EXPECT_EQ(other->groupanim[ZO_AUTOMAT_GA_WAIT], -1);
    EXPECT_EQ(other->groupanim[ZO_AUTOMAT_GA_JUMPSTART], -1);
    EXPECT_EQ(other->groupanim[ZO_AUTOMAT_GA_CRAWLDOWNRIGHTWEAPON], -1);
    // The actor was last bound to this automat, so freeing it must clear the actor's link.
    zo_automat_free(other);
    EXPECT_EQ(actor->automat, nullptr) << "freeing unbinds the actor";
}

TEST_F(AutomatTest, IdleChoiceFollowsCrawlAndWeapon)
{
    zo_automat_setptractor(automat, actor);
    // A different number in each slot makes the answer name the slot it was read from: 100 + slot.
    for (int32_t slot = 0; slot < ZO_AUTOMAT_NBGROUPANIM; slot++)
        automat->groupanim[slot] = 100 + slot;
    // A weapon in hand with nbproj 0 counts as unarmed here: {0, 0, 0} gives the plain wait slot,
    // while the same weapon with nbproj 3 gives the armed one.
    struct Case {
        int32_t flags, nbproj, current, slot;
    } cases[] = {
        {0, 0, 0, ZO_AUTOMAT_GA_WAIT},
        {0, 3, 0, ZO_AUTOMAT_GA_WAITWEAPON},
        {ZO_AUTOMAT_CRAWL, 0, 0, ZO_AUTOMAT_GA_CRAWLWAIT},
        {ZO_AUTOMAT_CRAWL, 3, 0, ZO_AUTOMAT_GA_CRAWLWAITWEAPON},
        {0, 3, -1, ZO_AUTOMAT_GA_WAIT}, // nothing in hand
        {0, 3, 4, ZO_AUTOMAT_GA_WAIT},  // outside the list: unarmed
    };
    // With a single weapon only index 0 is in the list, which makes the 4 of the last case an
    // index outside it.
    zo_automat_insertweapon(automat, "sling");
    for (const Case &c : cases) {
        automat->flags = c.flags;
        automat->weapon[0].nbproj = c.nbproj;
        automat->currentweapon = c.current;
        EXPECT_EQ(zo_automat_getidlegroupanim(automat), 100 + c.slot) << c.slot;
    }
}

TEST_F(AutomatTest, WeaponListReleasesWrappersAndKeepsTheIndexInHand)
{
    zo_automat_insertweapon(automat, "sling");
    zo_automat_insertweapon(automat, "bow");
    ASSERT_EQ(automat->nbweapon, 2);
    EXPECT_EQ(automat->weapon[1].automat, automat);
    EXPECT_EQ(automat->weapon[1].firelabel, -1) << "no label before install";
    EXPECT_EQ(automat->weapon[1].flags, 0u) << "enabled";
    for (int32_t i = 0; i < 2; i++) {
        // Any non-null pointer will do as the wrapper, since release() does not look at it.
        automat->weapon[i].parent = &automat->weapon[i];
        automat->weapon[i].callback = release;
    }
    // Inserting changes the list, so both earlier weapons have their callback run once and their
    // parent cleared; a wrapper does not survive a change of the list.
    zo_automat_insertweapon(automat, "net");
    EXPECT_EQ(g_released, 2);
    EXPECT_EQ(automat->weapon[0].parent, nullptr);
    automat->currentweapon = 0;
    // Deleting "sling" moves "bow" from index 1 to 0. The index in hand stays 0, so the automat
    // now holds another weapon than before.
    zo_automat_deleteweapon(automat, 0);
    EXPECT_EQ(automat->currentweapon, 0);
    EXPECT_STREQ(zo_automat_getcurrentweapon(automat)->name, "bow");
    // Index 5 is outside the list of two, so nothing is removed.
    zo_automat_deleteweapon(automat, 5);
    EXPECT_EQ(automat->nbweapon, 2);
    automat->currentweapon = 1;
    // Only "bow" is left and the index in hand is still 1, equal to the count; the lookup then
    // answers null instead of reading past the list.
    zo_automat_deleteweapon(automat, 1);
    EXPECT_EQ(zo_automat_getcurrentweapon(automat), nullptr) << "out of the list: unarmed";
    EXPECT_EQ(zo_automat_isarmed(automat), 0);
    zo_automat_freeweapon(automat);
    EXPECT_EQ(automat->nbweapon, 0);
}

TEST_F(AutomatTest, DamageAndAlerts)
{
    zo_tautomat *attacker = zo_automat_new();
    EXPECT_EQ(zo_automat_insertfamily(), 0);
    EXPECT_EQ(zo_automat_insertfamily(), 1);
    attacker->family = 1;
    // The flag has a direction: row 0 is the family of the automat that is hit, column 1 that of
    // the attacker. The alert case below needs it to react.
    zo_automat_setfamilyflag(0, 1, ZO_AUTOMAT_FAMILYSTRIKEBACK);
    // An amount of 0 is an alert without damage. A deadly hit stores -1 and not the remainder: 10
    // - 10 would be 0, yet the life reads -1 afterwards. An automat whose life is already 0 keeps
    // its life, state and target.
    struct Case {
        const char *what;
        float life, amount;
        int32_t hit;
        float lifeafter;
        int32_t state;
        bool targeted;
    } cases[] = {
        {"killed", 10.0f, 10.0f, 1, -1.0f, ZO_AUTOMAT_DEATH, false},
        {"hurt", 10.0f, 3.0f, 1, 7.0f, ZO_AUTOMAT_HIT, true},
        {"hurt without reaction", 10.0f, 3.0f, 0, 7.0f, ZO_AUTOMAT_WAIT, true},
        {"alert", 10.0f, 0.0f, 1, 10.0f, ZO_AUTOMAT_RUN, true},
        {"already dead", 0.0f, 5.0f, 1, 0.0f, ZO_AUTOMAT_WAIT, false},
    };
    for (const Case &c : cases) {
        // Life, state and target are all set again, because the case before has changed them.
        automat->life = c.life;
        automat->state = ZO_AUTOMAT_WAIT;
        automat->target = nullptr;
        zo_automat_killlife(automat, attacker, c.amount, c.hit);
        EXPECT_EQ(automat->life, c.lifeafter) << c.what;
        EXPECT_EQ(automat->state, c.state) << c.what;
        EXPECT_EQ(automat->target, c.targeted ? attacker : nullptr) << c.what;
    }
    // no strike-back flag: an alert changes nothing
    automat->family = 1;
    // With both automats in family 1 the entry (1, 1) is read, which was never set and is 0.
    automat->life = 10.0f;
    automat->state = ZO_AUTOMAT_WAIT;
    automat->target = nullptr;
    zo_automat_killlife(automat, attacker, 0.0f, 1);
    EXPECT_EQ(automat->state, ZO_AUTOMAT_WAIT);
    EXPECT_EQ(automat->target, nullptr);
    // a family index outside the matrix reads 0
    automat->family = 7;
    // Only two families exist, so 7 has no row; the alert finds no flag and sets no target.
    zo_automat_killlife(automat, attacker, 0.0f, 1);
    EXPECT_EQ(automat->target, nullptr);
    // The families are shared by all automats and end with the first one freed, although the
    // fixture's automat still lives. TearDown then calls zo_automat_freefamily with none left.
    zo_automat_free(attacker);
    EXPECT_EQ(zo_automat_getnbfamily(), 0) << "freeing one automat ends the families";
}

TEST_F(AutomatTest, FamilyMatrixStaysSquare)
{
    for (int32_t i = 0; i < 3; i++)
        EXPECT_EQ(zo_automat_insertfamily(), i);
    for (int32_t a = 0; a < 3; a++)
        for (int32_t b = 0; b < 3; b++)
            EXPECT_EQ(zo_automat_getfamilyflag(a, b), 0);
    // Sets one direction only; (0, 2) is a different entry.
    zo_automat_setfamilyflag(2, 0, 6);
    // Three families make 0 to 2 the valid indexes, so 3 is the first one refused.
    zo_automat_setfamilyflag(3, 0, 9);  // out of range: nothing
    zo_automat_setfamilyflag(0, -1, 9); // the same
    EXPECT_EQ(zo_automat_getfamilyflag(2, 0), 6);
    EXPECT_EQ(zo_automat_getfamilyflag(3, 0), 0);
    EXPECT_EQ(zo_automat_getfamilyflag(-1, 0), 0);
    // The fourth family turns a 3 by 3 matrix into a 4 by 4 one. The entry (2, 0) must stay in its
    // place although the rows get longer, and the new row and column must start at 0.
    EXPECT_EQ(zo_automat_insertfamily(), 3);
    EXPECT_EQ(zo_automat_getfamilyflag(2, 0), 6) << "kept when the matrix grows";
    EXPECT_EQ(zo_automat_getfamilyflag(2, 3), 0);
    EXPECT_EQ(zo_automat_getfamilyflag(3, 3), 0);
}

TEST_F(AutomatTest, GroupAnimationUpdate)
{
    zo_plugin_callbackinsert("zo_skin_getnbanimcb", (zo_tfunction)&fiveanims);
    // The pointer only has to be non-null to make the skin a custom one, whose animation count
    // comes from the callback above.
    base->model[0].customskin = base;
    zo_automat_setptractor(automat, actor);
    zo_automat_setnextgroupanim(automat, automat->groupanim[ZO_AUTOMAT_GA_RUN]);
    // The requested group becomes the current one and its first animation is handed to the actor:
    // group 1 holds {3}, so nextanim becomes 3.
    zo_automat_updategroupanim(automat);
    EXPECT_EQ(automat->currentgroupanim, 1);
    EXPECT_EQ(actor->nextanim, 3) << "the run group's only animation";
    // Changed behind the automat's back: a second update that started the group again would put 3
    // back.
    zo_actor_setnextanim(actor, 0);
    zo_automat_updategroupanim(automat); // no change, no wrap: the animation stays
    EXPECT_EQ(actor->nextanim, 0);
    // Taken out before TearDown frees the model, as the pointer is the base itself and not a real
    // skin.
    base->model[0].customskin = nullptr;
}

} // namespace

TEST_F(AutomatTest, AngleSteppingMovesTheShortWayAndSnaps)
{
    // Angles count 8192 to the full turn. The field after is the angle brought into 0 to 8191;
    // answer is 1 once the wanted angles are reached.
    struct Case {
        const char *what;
        int32_t from, to, step;
        int32_t after, answer;
    };
    // From 8100 to 100 the way up is 92 + 100 = 192 and the way down 8000, so a step of 50 goes up
    // to 8150.
    const Case cases[] = {
        {"a gap of 5 within step 10 lands", 100, 105, 10, 105, 1},
        {"a step short of the gap moves by it", 100, 200, 10, 110, 0},
        {"downward", 200, 100, 30, 170, 0},
        {"across 8191/0 the short way", 8100, 100, 50, 8150, 0},
        {"step 0 never moves", 100, 105, 0, 100, 0},
        {"step 0 on the spot", 100, 100, 0, 100, 1},
        {"an equal angle moves by +step, then snaps back", 300, 300, 7, 300, 1},
    };
    for (const Case &c : cases) {
        zo_automat_setang(automat, c.from, c.from, c.from);
        EXPECT_EQ(zo_automat_interpolang(automat, c.to, c.to, c.to, c.step), c.answer) << c.what;
        EXPECT_EQ(automat->angx & 8191, c.after) << c.what;
        EXPECT_EQ(automat->angy & 8191, c.after) << c.what;
    }
    // only the axis within reach snaps
    zo_automat_setang(automat, 0, 0, 0);
    // x has a gap of 5 within the step and lands on 5, y covers 10 of its 500, z is there already.
    // The answer is 0 because one axis has not arrived.
    EXPECT_EQ(zo_automat_interpolang(automat, 5, 500, 0, 10), 0);
    EXPECT_EQ(automat->angx, 5);
    EXPECT_EQ(automat->angy, 10);
    EXPECT_EQ(automat->angz, 0);
    EXPECT_EQ(zo_automat_interpolang(nullptr, 0, 0, 0, 1), 0);
}

TEST_F(AutomatTest, RotationsByTheAutomatsAngles)
{
    struct Case {
        int32_t heading;
        float x, z;
    };
    // The vector (0, 10) becomes (0, -10) at heading 0 and (10, 0) a quarter turn further. It is
    // changed in place through the pointers and compared with a tolerance for the rounding of the
    // rotation.
    for (const Case &c : {Case{0, 0.0f, -10.0f}, Case{2048, 10.0f, 0.0f}}) {
        automat->angy = c.heading;
        float x = 0.0f, z = 10.0f;
        zo_automat_transformvector2d(automat, &x, &z);
        EXPECT_NEAR(x, c.x, 1e-4f) << c.heading;
        EXPECT_NEAR(z, c.z, 1e-4f) << c.heading;
    }
    automat->angx = automat->angy = automat->angz = 0;
    float x = 1.0f, y = 2.0f, z = 3.0f;
    // Angles of zero are not the identity: all three components change sign.
    zo_automat_transformvector3d(automat, &x, &y, &z);
    EXPECT_EQ(x, -1.0f);
    EXPECT_EQ(y, -2.0f);
    EXPECT_EQ(z, -3.0f);
    automat->angy = 2048; // a quarter turn of heading
    x = 1.0f, y = 0.0f, z = 0.0f;
    zo_automat_transformvector3d(automat, &x, &y, &z);
    EXPECT_NEAR(x, 0.0f, 1e-4f);
    EXPECT_NEAR(z, -1.0f, 1e-4f);
    // Without an automat the vector is set to zero, not left as it was.
    zo_automat_transformvector3d(nullptr, &x, &y, &z);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(z, 0.0f);

    // the look delta brings both headings within half a turn
    zo_automat_setptractor(automat, actor);
    // Set after the binding, which would overwrite it with the actor's angle. 8100 is past half a
    // turn and counts as 8100 - 8192 = -92; less the actor's 100 that gives -192.
    automat->angy = 8100;
    actor->angy = 100;
    EXPECT_EQ(zo_automat_getdeltaanglook(automat), -192);
}

TEST_F(AutomatTest, SleepJumpSlotsAndWeaponLookups)
{
    zo_automat_setptractor(automat, actor);
    automat->state = ZO_AUTOMAT_WAIT;
    // Any non-null target would do; it only has to be gone after falling asleep.
    automat->target = automat;
    zo_automat_sleep(automat);
    EXPECT_EQ(automat->state, ZO_AUTOMAT_SLEEP);
    EXPECT_EQ(automat->target, nullptr);
    EXPECT_EQ(zo_automat_issleeping(automat), 1);
    zo_automat_unsleep(automat);
    EXPECT_EQ(automat->state, ZO_AUTOMAT_WAIT);
    automat->life = 0.0f;
    zo_automat_sleep(automat);
    EXPECT_EQ(automat->state, ZO_AUTOMAT_WAIT) << "the dead do not sleep";
    // The state is forced by hand: even then an automat with life 0 does not count as sleeping.
    automat->state = ZO_AUTOMAT_SLEEP;
    EXPECT_EQ(zo_automat_issleeping(automat), 0);

    automat->state = ZO_AUTOMAT_WAIT;
    actor->posy = 50.0f;
    // Heading 2048 puts the whole speed of 2 on x and none on z. The start height is 50 + (-80) =
    // -30 with the default colposition. Life is still 0 from above, which does not stop the jump.
    zo_automat_project(automat, 2.0f, 3.0f, 2048);
    EXPECT_EQ(automat->state, ZO_AUTOMAT_JUMP);
    EXPECT_NEAR(automat->inertiax, 2.0f, 1e-5f);
    EXPECT_NEAR(automat->inertiaz, 0.0f, 1e-5f);
    EXPECT_EQ(automat->jumpstartheight, 50.0f + automat->colposition);
    EXPECT_EQ(automat->jumpspeed, 3.0f);
    // A jump under way is not restarted, so the speed stays 3 and does not become 9.
    zo_automat_project(automat, 9.0f, 9.0f, 0);
    EXPECT_EQ(automat->jumpspeed, 3.0f) << "already jumping";

    const int32_t groups = zo_model_getnbgroupanim(actor->model);
    ASSERT_EQ(groups, 2);
    // A slot out of range reads 0, which is also a valid group index; the answer alone does not
    // tell the two apart.
    EXPECT_EQ(zo_automat_getgroupanim(automat, 65), 0);
    EXPECT_EQ(zo_automat_getgroupanim(automat, -1), 0);
    // -1 is accepted as "no group"; with two groups the values allowed are -1, 0 and 1.
    zo_automat_setgroupanim(automat, 3, -1);
    EXPECT_EQ(automat->groupanim[3], -1);
    zo_automat_setgroupanim(automat, 3, groups);
    zo_automat_setgroupanim(automat, 65, 0);
    EXPECT_EQ(automat->groupanim[3], -1) << "a value beyond the model's groups is refused";
    zo_automat_setgroupanim(automat, 3, groups - 1);
    EXPECT_EQ(automat->groupanim[3], groups - 1);

    zo_automat_insertweapon(automat, "Bow");
    zo_automat_insertweapon(automat, "sling");
    zo_tautomat *other = zo_automat_new();
    zo_automat_insertweapon(other, "club");
    // Names are compared without regard to case: "SLING" finds "sling".
    EXPECT_EQ(zo_automat_getnamedweapon(automat, "SLING"), &automat->weapon[1]);
    EXPECT_EQ(zo_automat_getnamedweapon(automat, "club"), nullptr);
    EXPECT_EQ(zo_automat_getindexedweapon(automat, 2), nullptr);
    EXPECT_EQ(zo_automat_getweaponindex(automat, &automat->weapon[1]), 1);
    EXPECT_EQ(zo_automat_getweaponindex(automat, &automat->weapon[0]), 0);
    // A weapon of another automat gives 0, the same answer as the first weapon, so 0 does not
    // prove that the weapon is in the list.
    EXPECT_EQ(zo_automat_getweaponindex(automat, &other->weapon[0]), 0) << "not in the list";
    zo_automat_setcurrentweapon(automat, 1);
    // Neither -1 nor 2, the count, is taken as an index; the choice made before stays.
    zo_automat_setcurrentweapon(automat, -1);
    zo_automat_setcurrentweapon(automat, 2);
    EXPECT_EQ(automat->currentweapon, 1);
    zo_automat_free(other);
}
