// Players on an installed base: the frame step, the inputs, the state handlers, the
// player's own orders and its script names.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "engine/base/tests/base_fixture.h"
#include "engine/base/zo_automat.h"
#include "engine/base/zo_automat_step.h"
#include "engine/base/zo_player.h"
#include "engine/base/zo_weapon.h"
#include "engine/kernel/zo_sys.h"
#include "engine/script/zo_vubwrap.h"

namespace
{

// Length of one frame in milliseconds, not a running clock. Both timer callbacks read it, so a
// test that sets it to 0 gets a zero-length frame from the integer and the float timer alike.
int32_t playerms = 16;
int32_t playertimer()
{
    return playerms;
}
float playerftimer()
{
    return (float)playerms;
}

// Filled by observe, which is a plain function passed by pointer and so needs file-level storage.
// Being a set, it counts distinct names.
std::set<std::string> registered;
void observe(const char *name, int32_t, const char *)
{
    // rfind with start position 0 can match only at index 0, so this is a "starts with" test. The
    // registrations of other modules also pass through the observer and are dropped here.
    if (std::string(name).rfind("zo_player_", 0) == 0)
        registered.insert(name);
}

} // namespace

// Fixture with two actors: "hero" at the origin, carrying an enabled automat and the player under
// test, and "foe" at z 50 without an automat. Tests set keys or push orders, call one of the
// player's functions, then read the player, automat and actor records.
class PlayerTest : public BaseRunTest
{
protected:
    zo_tbase *base = nullptr;
    zo_tactor *actor = nullptr;
    zo_tautomat *automat = nullptr;
    zo_tplayer *player = nullptr;
    // Message id the player's orders are pushed under. It must equal the global automat's
    // messageid; an order pushed with MSG + 1 is foreign to the player.
    static constexpr int32_t MSG = 91;

    void SetUp() override
    {
        BaseRunTest::SetUp();
        playerms = 16;
        // Both timers are replaced before anything is built, so the frame steps of these tests
        // advance by playerms and not by real time.
        zo_plugin_callbackinsert("zo_driver_gettimercb", (zo_tfunction)&playertimer);
        zo_plugin_callbackinsert("zo_driver_getftimercb", (zo_tfunction)&playerftimer);
        // A fixed seed makes the random draws of each test repeatable.
        zo_sys_initrandom(0);
        base = newbase();
        addactor(base, "hero", 0, 0, 0, 0);
        addactor(base, "foe", 0, 0, 0, 50);
        zo_base_install(base);
        ptr_tglobalautomat->messageid = MSG;
        // The order matters from here on: the automat must be attached to the actor before the
        // player is, because zo_player_setactor leaves the player unlinked when the actor has no
        // automat.
        actor = zo_base_getindexedactor(base, 0);
        automat = zo_automat_new();
        zo_automat_setptractor(automat, actor);
        automat->flags |= ZO_AUTOMAT_ENABLED;
        automat->life = 20.0f;
        automat->colposition = -80.0f;
        // distinct group animations, so each choice can be told apart
        for (int32_t i = 0; i < ZO_AUTOMAT_NBGROUPANIM; i++)
            automat->groupanim[i] = 100 + i;
        player = zo_player_new();
        zo_player_setactor(player, actor);
    }
    void TearDown() override
    {
        // The message id is global and outlives the fixture's objects, so it goes back to 0 before
        // the base is torn down.
        ptr_tglobalautomat->messageid = 0;
        BaseRunTest::TearDown();
    }

    // Animation number stored in a slot by SetUp, so that slot 3, for example, is expected as 103.
    // Comparing against it shows which slot the player chose.
    int32_t anim(int32_t slot) const { return 100 + slot; }
};

TEST_F(PlayerTest, LinksOnlyAnActorWithAnAutomat)
{
    EXPECT_EQ(player->actor, actor);
    EXPECT_EQ(automat->player, player);
    // The second player is tried on "foe", which has no automat, so its actor stays null. No
    // automat owns it, hence the explicit free; the fixture's player is freed through its automat.
    zo_tplayer *other = zo_player_new();
    zo_player_setactor(other, zo_base_getindexedactor(base, 1));
    EXPECT_EQ(other->actor, nullptr);
    zo_player_free(other);
}

TEST_F(PlayerTest, ZeroFrameAndInertiaThreshold)
{
    // With a frame of 0 ms, displacement is 3.0 x 0 = 0, so what changes in this call comes from
    // the inertia cut-off alone.
    playerms = 0;
    // The two values bracket the cut-off: 0.0005 is snapped to zero, while 0.001 survives
    // unchanged, so a value equal to 0.001 still counts as sliding.
    automat->inertiax = 0.0005f;
    automat->inertiaz = 0.001f;
    automat->framevelocityx = 3.0f;
    zo_player_manage(player);
    EXPECT_EQ(automat->inertiax, 0.0f);
    EXPECT_EQ(automat->inertiaz, 0.001f);
    EXPECT_EQ(actor->posx, 0.0f) << "velocity x 0 ms moves nothing";
    EXPECT_EQ(actor->posz, 0.0f);
}

TEST_F(PlayerTest, FlagsFollowTheInputsAndDisabledKeepsStill)
{
    // A jump flag from an earlier frame is planted and then masked out of the comparison. The
    // remaining bits must be exactly moving and crawling, derived from the two keys.
    player->flags = ZO_PLAYER_JUMPING;
    player->keyleft = 1;
    player->keycrawl = 1;
    zo_player_manage(player);
    EXPECT_EQ(player->flags & ~ZO_PLAYER_JUMPING, ZO_PLAYER_MOVING | ZO_PLAYER_CRAWLING);
    EXPECT_EQ(automat->nextgroupanim, anim(ZO_AUTOMAT_GA_CRAWLLEFT));

    // This replaces all the flags while the left and crawl keys are still held. Had the step read
    // the inputs, the moving flag would come back and the exact comparison with ZO_PLAYER_DISABLED
    // would fail.
    player->flags = ZO_PLAYER_DISABLED;
    const float x = actor->posx;
    zo_player_manage(player);
    EXPECT_EQ(player->flags, ZO_PLAYER_DISABLED);
    EXPECT_EQ(actor->posx, x);
}

TEST_F(PlayerTest, HeadPitchLimits)
{
    // Head pitch runs from 0 to 8191. Values from 1 to 4096 are held under max, and larger ones
    // are the negative side, held above min. For the last case 8201 wraps to 9, which then exceeds
    // the maximum of 0 and becomes 0.
    struct Case {
        int32_t start, min, max, expected;
    } cases[] = {
        {100, 0, 0, 0},        // 1..4096 forced back to a 0 maximum
        {5000, 0, 0, 5000},    // the negative side is never below 0
        {100, 0, 300, 100},    // inside the positive limit
        {5000, 6000, 0, 6000}, // below the negative limit
        {8191 + 10, 0, 0, 0},  // masked first
    };
    for (const Case &c : cases) {
        actor->headangx = c.start;
        player->headangxmin = c.min;
        player->headangxmax = c.max;
        // The same player goes through every case, so the state is put back to standard to give
        // each one the same start.
        player->state = ZO_PLAYER_STANDARD;
        zo_player_manage(player);
        EXPECT_EQ(actor->headangx, c.expected) << c.start;
    }
}

// Both keys are handled within one call: the jump starts and sets its flag, then fire takes the
// state to fight. The jump therefore lives on in the flag and the automat's jump fields, while the
// state and the animation belong to the fight.
TEST_F(PlayerTest, JumpAndFireTogetherEndInFight)
{
    player->keyjump = 1;
    player->keyfire = 1;
    actor->colposy = 0.0f;
    zo_player_manage(player);
    EXPECT_EQ(player->state, ZO_PLAYER_FIGHT);
    EXPECT_NE(player->flags & ZO_PLAYER_JUMPING, 0);
    // The jump starts 10 above the ground height of 0, since up is negative here. The timer
    // already holds 16, the length of this one frame.
    EXPECT_EQ(automat->jumpstartheight, -10.0f);
    EXPECT_EQ(automat->jumptimer, 16);
    EXPECT_EQ(automat->nextgroupanim, anim(ZO_AUTOMAT_GA_FIGHT));
}

// A turn key picks a turn animation only once the inertia has died down. At 0.5 the same key gives
// the wait animation, and with both components at zero the sign decides: 20 turns right, -20 turns
// left.
TEST_F(PlayerTest, TurnAnimationOnlyAtRest)
{
    player->keyturny = 20;
    automat->inertiax = 0.5f; // still sliding
    zo_player_manage(player);
    EXPECT_EQ(automat->nextgroupanim, anim(ZO_AUTOMAT_GA_WAIT));
    automat->inertiax = automat->inertiaz = 0.0f;
    zo_player_manage(player);
    EXPECT_EQ(automat->nextgroupanim, anim(ZO_AUTOMAT_GA_TURNRIGHT));
    player->keyturny = -20;
    // A turn animation in progress is held until its wrap event. Setting the current animation
    // back to wait lets the opposite turn be chosen without playing the first one out.
    automat->currentgroupanim = anim(ZO_AUTOMAT_GA_WAIT);
    zo_player_manage(player);
    EXPECT_EQ(automat->nextgroupanim, anim(ZO_AUTOMAT_GA_TURNLEFT));
}

TEST_F(PlayerTest, FightShowsTheLastDirection)
{
    player->state = ZO_PLAYER_FIGHT;
    // The fire key stays down because the test is about the fight state's own choice of animation
    // and expects the state to be kept.
    player->keyfire = 1;
    // With both directions held, right wins over left: the direction keys are not cancelled
    // against each other, and the later choice overwrites the earlier one.
    player->keyleft = player->keyright = 1;
    zo_player_manage(player);
    EXPECT_EQ(player->state, ZO_PLAYER_FIGHT);
    EXPECT_EQ(automat->nextgroupanim, anim(ZO_AUTOMAT_GA_WALKRIGHT));
}

// Kind 4 is the damage order, with the amount as a float in slot 1. The player's step consumes it,
// so each part pushes an order, runs one frame and reads the life and the state.
TEST_F(PlayerTest, KilllifeOrders)
{
    // exactly to 0.0: death, no hit
    zo_tactormessage *m = zo_actor_pushmessage(actor, 4, 0, MSG);
    zo_actor_writemessagefloat(m, 1, 20.0f);
    zo_actor_writemessageint(m, 2, 1);
    zo_player_manage(player);
    // 20 - 20 gives exactly 0, which counts as dead, and life is then stored as -1. The death
    // state is not expected in the frame that took the damage but in the one after it.
    EXPECT_EQ(automat->life, -1.0f);
    EXPECT_NE(player->state, ZO_PLAYER_HIT);
    zo_player_manage(player);
    EXPECT_EQ(player->state, ZO_PLAYER_DEATH);

    // a hit while fighting keeps the fight
    automat->life = 20.0f;
    // Life is back at 20, so 5 points leave 15. The damage is taken in full; what the fight
    // suppresses is the change to the hit state.
    player->state = ZO_PLAYER_FIGHT;
    player->keyfire = 1;
    m = zo_actor_pushmessage(actor, 4, 0, MSG);
    zo_actor_writemessagefloat(m, 1, 5.0f);
    zo_actor_writemessageint(m, 2, 1);
    zo_player_manage(player);
    EXPECT_EQ(automat->life, 15.0f);
    EXPECT_EQ(player->state, ZO_PLAYER_FIGHT);
    // not fighting: hit
    player->state = ZO_PLAYER_STANDARD;
    // The key has to be released along with the state change, since a held fire key would lead the
    // step back into the fight.
    player->keyfire = 0;
    m = zo_actor_pushmessage(actor, 4, 0, MSG);
    zo_actor_writemessagefloat(m, 1, 5.0f);
    zo_actor_writemessageint(m, 2, 1);
    zo_player_manage(player);
    EXPECT_EQ(player->state, ZO_PLAYER_HIT);
}

TEST_F(PlayerTest, OrdersOutsideThePlayerTable)
{
    // kinds above 11 go unrun, followpath runs the automat's handler (no path: done),
    // a disable order disables player and automat, and a foreign message does not
    // hold the player
    zo_actor_pushmessage(actor, 12, 0, MSG);
    zo_actor_pushmessage(actor, 8, 0, MSG);
    zo_actor_pushmessage(actor, 0, 0, MSG);
    // One call drains all three orders, the unknown kind included, and returns 0 because none of
    // them keeps the player busy.
    EXPECT_EQ(zo_player_managemessage(player), 0);
    EXPECT_EQ(zo_actor_getnbmessage(actor), 0);
    EXPECT_NE(player->flags & ZO_PLAYER_DISABLED, 0);
    EXPECT_EQ(automat->flags & ZO_AUTOMAT_ENABLED, 0);
    // Handling the messages also publishes this player as the global current one.
    EXPECT_EQ(ptr_tglobalplayer->current, player);

    // The disable order above left its flag set. It is cleared so that the frames below get past
    // the disabled check and really meet the out-of-range states.
    player->flags = 0;
    zo_actor_pushmessage(actor, 2, 0, MSG + 1);
    EXPECT_EQ(zo_player_managemessage(player), 0);

    // states outside the table run no handler
    for (int32_t s : {-1, 8, 99}) {
        player->state = s;
        zo_player_manage(player);
        EXPECT_EQ(player->state, s);
    }
}

TEST_F(PlayerTest, ScriptNames)
{
    // The earlier observer is kept and put back right after the registration, so later
    // registrations do not land in this test's set.
    zo_tvubregobserver before = zo_vub_setregisterobserver(&observe);
    registered.clear();
    zo_vubtools_registerplugincallback();
    zo_vub_setregisterobserver(before);
    EXPECT_EQ(registered.size(), 35u);
    for (const char *name : {"zo_player_ginstall", "zo_player_setheadangxlimit",
                             "zo_player_getkeycrawl", "zo_player_ressurect"})
        EXPECT_EQ(registered.count(name), 1u) << name;
}

// A weapon's fire label receives the shot: position, pitch, heading and roll.
class PlayerScriptTest : public BaseRunTest
{
protected:
    // Reads a script variable as a float. The variable's value is an integer cell whose low 32
    // bits hold the float's bit pattern, so the bits are copied and not converted numerically. An
    // absent variable gives 0.0.
    static float vfloat(const std::string &name)
    {
        zo_tvubvariable *v = variable(name);
        const int32_t bits = v ? (int32_t)v->value : 0;
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
};

TEST_F(PlayerScriptTest, AutomatAndPlayerShotsReachTheFireLabel)
{
    zo_tbase *base = newbase();
    // The label pops in the reverse of the push order: roll, heading and pitch first, then z, y
    // and x. Swapping two pops would exchange those values without an error. The label has no
    // condition, so shots counts its runs.
    ASSERT_TRUE(setscripts(base, {"class gunner\n"
                                  "dim shots,int\n"
                                  "dim sa,int\n"
                                  "dim sb,int\n"
                                  "dim sc,int\n"
                                  "dim sx,float\n"
                                  "dim sy,float\n"
                                  "dim sz,float\n"
                                  "label weapon_fire\n"
                                  "pop sc\n"
                                  "pop sb\n"
                                  "pop sa\n"
                                  "pop sz\n"
                                  "pop sy\n"
                                  "pop sx\n"
                                  "shots += 1\n"
                                  "end 0\n"}));
    // Shooter and target share x = 10 and lie 500 apart along z. That gives the automat a definite
    // heading to aim along.
    addactor(base, "gunner", 0, 10, 0, 20, "gunner");
    addactor(base, "target", 0, 10, 0, 520);
    zo_base_install(base);
    zo_tactor *actor = zo_base_getindexedactor(base, 0);
    zo_tactor *other = zo_base_getindexedactor(base, 1);
    zo_tautomat *a = zo_automat_new();
    zo_automat_setptractor(a, actor);
    zo_tautomat *t = zo_automat_new();
    zo_automat_setptractor(t, other);
    t->life = a->life = 20.0f;
    zo_automat_insertweapon(a, "gun");
    a->currentweapon = 0;
    a->weapon[0].nbproj = 3;
    // The weapon needs its actor before it is installed, because installing a weapon without one
    // is ignored and its fire label would stay unknown.
    a->weapon[0].actor = actor;
    zo_weapon_install(&a->weapon[0]);

    // the automat's shot in fight: aimed at the target with a seeded spread
    a->flags |= ZO_AUTOMAT_ENABLED | ZO_AUTOMAT_AGGRESSIVE;
    a->distancetargetfight = 100.0f;
    a->distancetargetlost = 10000.0f;
    a->fireanglemax = 256;
    a->angz = 7;
    a->target = t;
    // The first check computes the heading to the target. The automat is then turned onto it, and
    // the second check recomputes the gap from the new angle; without it the gap would still
    // describe the old heading.
    zo_automat_check(a);
    actor->angy = a->angy = a->targetheading;
    zo_automat_check(a);
    ASSERT_LT(a->targetheadinggap, a->fireanglemax);
    a->state = ZO_AUTOMAT_FIGHT;
    zo_sys_initrandom(0);
    // The shot draws twice, first for the heading and then for the pitch. This draw is thrown away
    // because its value is written out in the expectation below; the second is kept. Seeding again
    // makes the fight handler repeat the same two draws.
    zo_sys_getrandom();
    const int32_t r2 = zo_sys_getrandom();
    zo_sys_initrandom(0);
    zo_automat_managefight(a);
    ASSERT_EQ(vint("shots"), 1);
    // The low nine bits of the first draw are 221, and 221 - 256 = -35. Multiplying by
    // fireanglemax 256 and shifting right by 8 cancel out, so the shot leaves 35 units short of
    // the target heading.
    EXPECT_EQ(vint("sb"), a->targetheading - 35) << "(256 * ((0x8EE628DD & 511) - 256)) >> 8";
    EXPECT_EQ(vint("sa"), a->targetpitch + ((256 * ((r2 & 511) - 256)) >> 8));
    EXPECT_EQ(vint("sc"), 7);
    EXPECT_EQ(vfloat("sx"), 10.0f);
    EXPECT_EQ(vfloat("sz"), 20.0f);

    // the player's shot: head pitch, heading and roll as they are
    zo_tplayer *p = zo_player_new();
    zo_player_setactor(p, actor);
    p->keyfire = 1;
    actor->headangx = 300;
    // The frame step clamps head pitch before the shot, so the maximum has to lie above 300 for
    // that value to arrive unchanged.
    p->headangxmax = 4096;
    a->angy = 1234;
    zo_player_manage(p);
    // One frame takes the player from its initial state into the fight and fires, hence a single
    // further shot. Its angles match exactly, with none of the random spread the automat's shot
    // gets.
    ASSERT_EQ(vint("shots"), 2);
    EXPECT_EQ(vint("sa"), 300);
    EXPECT_EQ(vint("sb"), 1234);
}

// The game's scripts write the inputs each frame through the player's script names.
TEST_F(PlayerScriptTest, ScriptsDriveThePlayerInputs)
{
    zo_tbase *base = newbase();
    ASSERT_TRUE(setscripts(base, {"class base\n"
                                  "dim pl,void\n"
                                  "dim seen,int\n"
                                  "dim enabled,int\n"
                                  "label manage\n"
                                  "pop $d1\n"
                                  "zo_player_setkeyup(pl, 1)\n"
                                  "zo_player_setkeyturny(pl, 8)\n"
                                  "seen = zo_player_getkeyup(pl)\n"
                                  "enabled = zo_player_isenabled(pl)\n"
                                  "end 0\n"}));
    addactor(base, "hero", 0, 0, 0, 0);
    zo_base_install(base);
    zo_tactor *actor = zo_base_getindexedactor(base, 0);
    zo_tautomat *a = zo_automat_new();
    zo_automat_setptractor(a, actor);
    a->life = 20.0f;
    a->colposition = -80.0f;
    a->speedwalk = 0.2f;
    zo_tplayer *p = zo_player_new();
    zo_player_setactor(p, actor);
    // The script has no other way to find the player, so its pointer is written into the variable
    // before the first frame. The cell is pointer-sized.
    variable("pl")->value = (intptr_t)p;
    const int32_t heading = a->angy;
    // A single frame suffices because the base's manage label runs before the player's step. Keys
    // written by the script already act in the same frame.
    frame(base);
    EXPECT_EQ(vint("seen"), 1);
    EXPECT_EQ(vint("enabled"), 1);
    EXPECT_EQ(p->keyup, 1);
    // The turn key is an amount added to the heading once per frame, here 8, and not an on/off
    // state.
    EXPECT_EQ(a->angy, heading + 8);
    // The two distances are added as absolute values, so the check holds whichever axis or sign
    // "forward" has for this heading.
    EXPECT_GT(std::abs(actor->posx) + std::abs(actor->posz), 0.1f) << "it walked forward";
    EXPECT_EQ(p->flags & ZO_PLAYER_MOVING, ZO_PLAYER_MOVING);
}

TEST_F(PlayerScriptTest, CreatePlayerGivesTheActorAnAutomatAndAPlayer)
{
    zo_tbase *base = newbase();
    ASSERT_TRUE(setscripts(base, {"class base\n"
                                  "dim hero,void\n"
                                  "dim first,void\n"
                                  "dim second,void\n"
                                  "label manage\n"
                                  "pop $d1\n"
                                  "first = zo_actor_createplayer(hero)\n"
                                  "second = zo_actor_createplayer(hero)\n"
                                  "end 0\n"}));
    addactor(base, "hero", 0, 0, 0, 0);
    zo_base_install(base);
    zo_tactor *actor = zo_base_getindexedactor(base, 0);
    variable("hero")->value = (intptr_t)actor;
    // The script makes both calls within this one frame. The second finds the existing automat and
    // player and returns that same pointer, so calling it repeatedly neither replaces nor leaks a
    // player.
    frame(base);
    ASSERT_NE(actor->automat, nullptr);
    zo_tplayer *p = actor->automat->player;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->actor, actor);
    EXPECT_EQ(vlong("first"), (intptr_t)p);
    EXPECT_EQ(vlong("second"), (intptr_t)p) << "the second call keeps the player";
    // the base's stop frees the automat and its player with it (leaks are checked)
}

namespace
{
// Counts the runs of the player's release callback. It is file-level because the callback is a
// plain function pointer, and the test resets it before use.
int32_t releases = 0;
void release(void *)
{
    releases++;
}
} // namespace

TEST_F(PlayerTest, DamageAndFreeingGoThroughTheAutomat)
{
    // Called directly, the function accepts a null attacker. Damage dealt to the automat is passed
    // on to its player, so both records enter their own hit state.
    zo_automat_killlife(automat, nullptr, 5.0f, 1);
    EXPECT_EQ(player->state, ZO_PLAYER_HIT);
    EXPECT_EQ(automat->state, ZO_AUTOMAT_HIT);
    releases = 0;
    player->parent = &releases;
    player->callback = release;
    // From here on the automat and player pointers of the fixture are dangling, so the checks read
    // only the counter and the actor. The actor's link is cleared as well, which keeps the base's
    // teardown from freeing the automat again.
    zo_automat_free(automat);
    EXPECT_EQ(releases, 1) << "the automat's free frees its player";
    EXPECT_EQ(actor->automat, nullptr);
}

TEST_F(PlayerTest, ACollisionDuringAJumpTurnsItIntoAFall)
{
    player->state = ZO_PLAYER_JUMP;
    // With gravity and jump speed both 0, the jump curve is flat and gives the start height, -300.
    // What is left to see is the fall step: -300 + 16 = -284, downwards because up is negative.
    automat->gravity = 0.0f;
    automat->jumpspeed = 0.0f;
    automat->jumpstartheight = -300.0f;
    actor->posy = -300.0f;
    actor->colposy = 0.0f;
    // This flag, left by the last collision, is what makes the handler switch from following the
    // curve to falling. The state stays at jump, so the fall is carried on by the same handler.
    actor->flags |= ZO_ACTOR_LASTCOLLISION;
    zo_player_managejump(player);
    EXPECT_EQ(actor->posy, -284.0f) << "the curve's height plus the frame's milliseconds";
    // The new height becomes the start of the curve, so the next frame continues from -284 and
    // does not jump back to -300.
    EXPECT_EQ(automat->jumpstartheight, -284.0f);
    EXPECT_EQ(automat->jumpspeed, 0.0f);
    EXPECT_EQ(automat->jumptimer, 16);
    EXPECT_EQ(player->state, ZO_PLAYER_JUMP);
}

TEST_F(PlayerTest, TurnAndHitAnimationsStayUntilTheirEvents)
{
    // No key is held, so the standard handler would pick the wait animation. A turn or hit
    // animation in progress blocks that while animevent is 0, and the wrap event releases it.
    for (int32_t slot : {ZO_AUTOMAT_GA_TURNLEFT, ZO_AUTOMAT_GA_HIT}) {
        automat->currentgroupanim = automat->nextgroupanim = anim(slot);
        actor->animevent = 0;
        zo_player_managestandard(player);
        EXPECT_EQ(automat->nextgroupanim, anim(slot));
        actor->animevent = ZO_ACTOR_ANIMWRAPPED;
        zo_player_managestandard(player);
        EXPECT_EQ(automat->nextgroupanim, anim(ZO_AUTOMAT_GA_WAIT));
    }
}

// Kinds and states outside their tables, set by scripts: nothing runs, the orders go.
TEST_F(PlayerScriptTest, ScriptsSettingKindsAndStatesOutsideTheTables)
{
    zo_tbase *base = newbase();
    // The done variable limits the body to the first frame, since otherwise each frame would set
    // the states again and push two more orders. The script also sets the global message id to 42,
    // so its own orders are addressed to the player and the automat.
    ASSERT_TRUE(setscripts(base, {"class base\n"
                                  "dim hero,void\n"
                                  "dim guard,void\n"
                                  "dim done,int\n"
                                  "dim msg,void\n"
                                  "label manage\n"
                                  "pop $d1\n"
                                  "if done,==,0\n"
                                  "zo_automat_setmessageid(42)\n"
                                  "zo_player_setstate(zo_actor_createplayer(hero), 9)\n"
                                  "zo_automat_setstate(zo_actor_createautomat(guard), 77)\n"
                                  "zo_automat_enable(zo_actor_getptrautomat(guard))\n"
                                  "msg = zo_actor_pushmessage(guard, 40, 0, 42)\n"
                                  "msg = zo_actor_pushmessage(hero, 13, 0, 42)\n"
                                  "done = 1\n"
                                  "endif\n"
                                  "end 0\n"}));
    addactor(base, "hero", 0, 0, 0, 0);
    addactor(base, "guard", 0, 0, 0, 300);
    zo_base_install(base);
    zo_tactor *hero = zo_base_getindexedactor(base, 0);
    zo_tactor *guard = zo_base_getindexedactor(base, 1);
    variable("hero")->value = (intptr_t)hero;
    variable("guard")->value = (intptr_t)guard;
    // Two frames are run so that orders pushed by the script in the first one have been taken from
    // the queues by the end, whatever point of the frame reads them.
    frame(base);
    frame(base);
    ASSERT_EQ(vint("done"), 1);
    ASSERT_TRUE(hero->automat && hero->automat->player && guard->automat);
    EXPECT_EQ(hero->automat->player->state, 9);
    EXPECT_EQ(guard->automat->state, 77);
    EXPECT_EQ(zo_actor_getnbmessage(hero), 0) << "a kind above 11 is removed unrun";
    EXPECT_EQ(zo_actor_getnbmessage(guard), 0);
    // The script changed a global that this fixture does not restore by itself, so it is put back
    // here for the tests that follow.
    ptr_tglobalautomat->messageid = 0;
}
