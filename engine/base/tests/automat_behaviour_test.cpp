// Automat behaviour on an installed base: the frame step, the orders queued as
// messages and the state handlers, with the engine generator seeded and forced frame
// times.
#include <cmath>

#include "engine/base/tests/base_fixture.h"
#include "engine/base/zo_automat.h"
#include "engine/base/zo_automat_step.h"
#include "engine/base/zo_eventbox.h"
#include "engine/base/zo_pathfind.h"
#include "engine/base/zo_player.h"
#include "engine/base/zo_weapon.h"
#include "engine/kernel/zo_sys.h"

namespace
{

// Both timer callbacks read this one value, so the integer and float clocks agree within a frame.
// At 16 a frame is 16 ms, the step behind the frame counts worked out in these tests.
int32_t forcedms = 16;
int32_t timerms()
{
    return forcedms;
}
float ftimerms()
{
    return (float)forcedms;
}

} // namespace

// Fixture with two actors on an installed base, "a" at the origin and "b" 500 further along +z.
// Several tests rely on that distance of exactly 500 to sit on a comparison's boundary.
class AutomatBehaviourTest : public BaseRunTest
{
protected:
    zo_tbase *base = nullptr;
    static constexpr int32_t MSG = 77; // class id of automat messages here

    void SetUp() override
    {
        BaseRunTest::SetUp();
        forcedms = 16;
        zo_plugin_callbackinsert("zo_driver_gettimercb", (zo_tfunction)&timerms);
        zo_plugin_callbackinsert("zo_driver_getftimercb", (zo_tfunction)&ftimerms);
        // Seeding before the base is built makes the random draws of the handlers repeat from run
        // to run.
        zo_sys_initrandom(0);
        base = newbase();
        addactor(base, "a", 0, 0, 0, 0);
        addactor(base, "b", 0, 0, 0, 500);
        zo_base_install(base);
        // Queued orders count as automat orders when their class id equals this one. A message of
        // another class at the head is left in place and holds the queue.
        ptr_tglobalautomat->messageid = MSG;
    }
    void TearDown() override
    {
        // The id lives in global state rather than in the base, so it is cleared before the base
        // fixture tears down.
        ptr_tglobalautomat->messageid = 0;
        BaseRunTest::TearDown();
    }

    zo_tactor *actor(int32_t i) { return zo_base_getindexedactor(base, i); }

    // An enabled automat on actor i standing on the ground (y 0).
    zo_tautomat *automat(int32_t i)
    {
        // The caller owns the result and picks its state. An actor given a second automat should
        // have had the first one freed, as the ground check test does between its cases.
        zo_tautomat *a = zo_automat_new();
        zo_automat_setptractor(a, actor(i));
        a->flags |= ZO_AUTOMAT_ENABLED;
        // Up is negative y. With -80 here, an actor up to 80 above the ground is put back on it,
        // while one higher starts to fall.
        a->colposition = -80.0f;
        // Life must be above zero, or the frame step takes the death branch before any state
        // handler matters.
        a->life = 20.0f;
        return a;
    }

    zo_tactormessage *push(zo_tactor *t, int32_t kind)
    {
        // Messages queue in order, oldest at the head. The returned message is filled afterwards
        // through its numbered slots, whose meaning depends on the kind.
        return zo_actor_pushmessage(t, kind, 0, MSG);
    }
};

TEST_F(AutomatBehaviourTest, DisabledAndPlayerDrivenAutomatsStopEarly)
{
    zo_tautomat *a = automat(0);
    a->flags &= ~ZO_AUTOMAT_ENABLED;
    a->state = ZO_AUTOMAT_WALK;
    // A nonzero push makes the clearing visible even though the automat is disabled.
    a->framepushx = 3.0f;
    actor(0)->posy = -200.0f; // far above the ground: an enabled one would fall
    zo_automat_manage(a);
    EXPECT_EQ(a->state, ZO_AUTOMAT_WALK);
    EXPECT_EQ(actor(0)->posy, -200.0f);
    EXPECT_EQ(a->framepushx, 0.0f) << "the frame's push is cleared first";

    // driven by an enabled player: contacts are marked, nothing else
    a->flags |= ZO_AUTOMAT_ENABLED;
    zo_tautomat *b = automat(1);
    // Actor a is still at (0, -200, 0), so the two stand 10 apart at the same height and share
    // cylinder id 1 below.
    zo_actor_setpos(actor(1), 10.0f, -200.0f, 0.0f); // overlapping cylinders
    zo_actor_setcolcylinderid(actor(0), 1);
    zo_actor_setcolcylinderid(actor(1), 1);
    zo_tplayer *p = zo_player_new();
    zo_player_setactor(p, actor(0));
    // Giving the player an actor also links it to that actor's automat. The rest of the test
    // depends on this link, hence the assert.
    ASSERT_EQ(a->player, p);
    zo_automat_manage(a);
    EXPECT_EQ(a->state, ZO_AUTOMAT_WALK);
    EXPECT_EQ(actor(0)->posy, -200.0f);
    EXPECT_NE(actor(0)->flags & ZO_ACTOR_FORCECOLLISION, 0u);
    EXPECT_NE(actor(1)->flags & ZO_ACTOR_FORCECOLLISION, 0u);
    (void)b;
}

TEST_F(AutomatBehaviourTest, GroundPushMovesWithPerMillisecondInertia)
{
    zo_tautomat *a = automat(0);
    // walk straight along +x (heading 2048) at 0.1 per millisecond
    a->angy = a->wantedangy = 2048;
    // A full turn is 8192 units, so 2048 is a quarter turn. With the current and wanted angles
    // equal, the walk needs no turn first.
    a->speedwalk = 0.1f;
    a->state = ZO_AUTOMAT_WALK;
    const float x0 = actor(0)->posx;
    zo_automat_manage(a);
    // Each millisecond keeps 0.99 of the old inertia, so after k ms the speed is 0.1 * (1 -
    // 0.99^k). Summed over k = 1..16 this gives 0.1 * (16 - 14.706), about 0.129, and the speed
    // left at the end is 0.1 * 0.1485, about 0.0149.
    const double moved = 0.1 * (16 - 0.99 * (1 - std::pow(0.99, 16)) / 0.01);
    EXPECT_NEAR(std::fabs(actor(0)->posx - x0), moved, 1e-4);
    EXPECT_NEAR(std::fabs(moved), 0.129, 1e-3);
    EXPECT_NEAR(std::fabs(a->inertiax), 0.0149, 1e-4);
    EXPECT_EQ(a->inertiaz, 0.0f) << "a component below 0.001 is zeroed";
}

TEST_F(AutomatBehaviourTest, GroundCheckPutsBackOrStartsAFall)
{
    // The cases lie one unit either side of the -80 limit: -79 snaps back to y 0, while -81 enters
    // the jump state and records -81 as its start height.
    struct Case {
        float y;
        int32_t state;
        float after;
    } cases[] = {{-79.0f, ZO_AUTOMAT_WAIT, 0.0f}, {-81.0f, ZO_AUTOMAT_JUMP, -81.0f}};
    for (const Case &c : cases) {
        zo_tautomat *a = automat(0);
        a->state = ZO_AUTOMAT_WAIT;
        a->gravity = 0.0f; // the fall's first frame stays at its start height
        actor(0)->posy = c.y;
        zo_automat_manage(a);
        // The comparison asks just whether the automat is jumping, so the exact grounded state is
        // not pinned down.
        EXPECT_EQ(a->state == ZO_AUTOMAT_JUMP, c.state == ZO_AUTOMAT_JUMP) << c.y;
        EXPECT_FLOAT_EQ(actor(0)->posy, c.after) << c.y;
        if (c.state == ZO_AUTOMAT_JUMP) {
            EXPECT_EQ(a->jumpstartheight, c.y);
        }
        zo_automat_free(a);
    }
}

TEST_F(AutomatBehaviourTest, TargetAtTheLostDistanceIsDropped)
{
    zo_tautomat *a = automat(0);
    zo_tautomat *b = automat(1);
    a->target = b;
    // The target is dropped when its distance is at or beyond this limit: 500 against 500 loses
    // it, 500 against 500.5 keeps it.
    a->distancetargetlost = 500.0f; // b stands 500 away
    zo_automat_check(a);
    EXPECT_EQ(a->target, nullptr);
    // The first check cleared the pointer, so the target has to be given again.
    a->target = b;
    a->distancetargetlost = 500.5f;
    zo_automat_check(a);
    EXPECT_EQ(a->target, b);
    EXPECT_FLOAT_EQ(a->targetdistance3d, 500.0f);
}

TEST_F(AutomatBehaviourTest, DeadAutomatDropsItsOrdersAndDies)
{
    zo_tautomat *a = automat(0);
    zo_tautomat *b = automat(1);
    a->target = b;
    a->flags |= ZO_AUTOMAT_LOOKATTARGET;
    // The automat and actor angles differ on purpose: if the step copied the automat's angle to
    // the actor, 1000 would replace 3000.
    a->angy = 1000;
    actor(0)->angy = 3000;
    push(actor(0), 2);
    // Death empties the whole queue, unlike normal order handling, which stops at a message of
    // another class.
    zo_actor_pushmessage(actor(0), 0, 0, 5); // another class too
    a->life = 0.0f;
    zo_automat_manage(a);
    EXPECT_EQ(zo_actor_getnbmessage(actor(0)), 0);
    EXPECT_EQ(a->state, ZO_AUTOMAT_DEATH);
    EXPECT_EQ(actor(0)->angy, 3000) << "a dead automat looking at its target keeps its angles";
    a->state = ZO_AUTOMAT_DEAD;
    zo_automat_manage(a);
    EXPECT_EQ(a->state, ZO_AUTOMAT_DEAD);
    // revived by a script: waits again the next frame
    a->life = 10.0f;
    zo_automat_manage(a);
    EXPECT_EQ(a->state, ZO_AUTOMAT_WAIT);
}

TEST_F(AutomatBehaviourTest, WaitOrderEndsWhenElapsedPassesTheDuration)
{
    zo_tautomat *a = automat(0);
    // Kind 2 is the wait order, with its duration in milliseconds in slot 0. Reaching the duration
    // exactly is not enough: 1008 would take 64 frames.
    zo_tactormessage *m = push(actor(0), 2);
    zo_actor_writemessageint(m, 0, 1000);
    int32_t frames = 0;
    // The cap of 100 frames keeps a never-ending order from hanging the test.
    while (zo_actor_getnbmessage(actor(0)) != 0 && frames < 100) {
        zo_automat_manage(a);
        frames++;
    }
    EXPECT_EQ(frames, 63) << "992 + 16 > 1000 in the 63rd frame";
    EXPECT_EQ(a->state, ZO_AUTOMAT_WAIT);
}

TEST_F(AutomatBehaviourTest, FinishedOrdersRunInOneFrameAndBadKindsAreDropped)
{
    zo_tautomat *a = automat(0);
    zo_tautomat *b = automat(1);
    // oldest first: settarget, a kind outside the table, disable, sleep
    zo_actor_writemessagevoid(push(actor(0), 5), 0, b);
    push(actor(0), 12);
    // The disable order clears the enabled flag but does not stop the queue: the orders behind it
    // still run in the same call.
    push(actor(0), 0);
    zo_actor_writemessageint(push(actor(0), 1), 0, 1);
    zo_tactormessage *kill = push(actor(0), 4);
    // Kind 4 takes the amount in slot 1 off the life, here 20 - 5 = 15.
    zo_actor_writemessagefloat(kill, 1, 5.0f);
    zo_automat_manage(a);
    EXPECT_EQ(zo_actor_getnbmessage(actor(0)), 0);
    EXPECT_EQ(a->flags & ZO_AUTOMAT_ENABLED, 0);
    EXPECT_EQ(a->target, nullptr) << "the sleep order drops the target it was given";
    EXPECT_EQ(a->state, ZO_AUTOMAT_SLEEP);
    EXPECT_FLOAT_EQ(a->life, 15.0f);

    // a foreign message at the head holds the automat
    a->flags |= ZO_AUTOMAT_ENABLED;
    // This message sits ahead of the disable order, so neither is consumed and the automat stays
    // enabled.
    zo_actor_pushmessage(actor(0), 2, 0, MSG + 1);
    push(actor(0), 0);
    a->state = ZO_AUTOMAT_WAIT;
    // A result of 1 means the queue still holds the automat, and 0 means no order is left to keep
    // it busy.
    EXPECT_EQ(zo_automat_managemessage(a), 1);
    EXPECT_EQ(zo_actor_getnbmessage(actor(0)), 2);
}

TEST_F(AutomatBehaviourTest, MoveOrdersArrivalAndTimeLimit)
{
    zo_tautomat *a = automat(0);
    // already in range: ends at once without moving
    zo_tactormessage *m = push(actor(0), 7);
    // Slot 2 is the goal's z and slot 3 the arrival distance. The actor at the origin is exactly
    // 100 from the goal, so arrival includes equality.
    zo_actor_writemessagefloat(m, 2, 100.0f);
    zo_actor_writemessagefloat(m, 3, 100.0f);
    zo_actor_writemessageint(m, 4, -1);
    EXPECT_EQ(zo_automat_managemessage(a), 0);
    EXPECT_EQ(zo_actor_getnbmessage(actor(0)), 0);

    // a time limit of 1000 ends when elapsed + 16 >= 1000
    m = push(actor(0), 7);
    // The goal is far out of reach, which leaves the time limit in slot 6 as the way for the order
    // to end.
    zo_actor_writemessagefloat(m, 2, 100000.0f);
    zo_actor_writemessageint(m, 4, -1);
    zo_actor_writemessageint(m, 6, 1000);
    int32_t frames = 0;
    // The loop counts calls that kept the order going. The 63rd call ends it and is not counted,
    // whereas the wait order test counts its ending frame too.
    while (zo_automat_managemessage(a) && frames < 100)
        frames++;
    EXPECT_EQ(frames, 62) << "elapsed 976 + 16 < 1000, 992 + 16 >= 1000";
}

TEST_F(AutomatBehaviourTest, TurnOrderAtSpeedZeroNeverMoves)
{
    zo_tautomat *a = automat(0);
    a->angy = 100;
    zo_tactormessage *m = push(actor(0), 9);
    // No speed is written to the order, so it neither turns the automat toward 2000 nor finishes.
    zo_actor_writemessageint(m, 1, 2000);
    for (int32_t i = 0; i < 5; i++)
        EXPECT_EQ(zo_automat_managemessage(a), 1);
    EXPECT_EQ(a->angy, 100);
    // a followpath order without a path ends at once
    zo_actor_popmessage(actor(0), MSG);
    push(actor(0), 8);
    EXPECT_EQ(zo_automat_managemessage(a), 0);
}

TEST_F(AutomatBehaviourTest, StatesOutsideTheTableRunNoHandler)
{
    zo_tautomat *a = automat(0);
    // Values below and above the table are both tried. The automat is alive and on the ground, so
    // neither death nor a fall can change the state in place of a handler.
    for (int32_t s : {-1, 15, 1000}) {
        a->state = s;
        zo_automat_manage(a);
        EXPECT_EQ(a->state, s);
    }
}

TEST_F(AutomatBehaviourTest, FightDistanceComparisons)
{
    zo_tautomat *a = automat(0);
    zo_tautomat *b = automat(1);
    a->flags |= ZO_AUTOMAT_AGGRESSIVE;
    // Standing exactly on the limit separates the two comparisons: 500 <= 500 starts a fight from
    // waiting, but 500 < 500 does not from running.
    a->distancetargetfight = 500.0f; // b stands exactly there
    a->distancetargetlost = 10000.0f;
    a->target = b;
    a->state = ZO_AUTOMAT_WAIT;
    zo_automat_manage(a);
    EXPECT_EQ(a->state, ZO_AUTOMAT_FIGHT) << "wait fights at <=";

    // The actor is returned to the origin so that the distance is exactly 500 again for the second
    // half.
    zo_actor_setpos(actor(0), 0, 0, 0);
    zo_actor_resetpos(actor(0));
    a->state = ZO_AUTOMAT_RUN;
    // With no speed the run handler cannot carry the actor nearer than 500 and so into fighting
    // range.
    a->speedrun = a->speedwalk = 0.0f;
    // The check refreshes the target's distance and heading, which the run handler then uses, so
    // it has to come first.
    zo_automat_check(a);
    zo_automat_managerun(a);
    EXPECT_EQ(a->state == ZO_AUTOMAT_RUN || a->state == ZO_AUTOMAT_TURNRUN, true)
        << "run fights only when strictly nearer";
}

TEST_F(AutomatBehaviourTest, ArmedFightOutOfAngleNeitherStrikesNorShoots)
{
    zo_tautomat *a = automat(0);
    zo_tautomat *b = automat(1);
    a->flags |= ZO_AUTOMAT_AGGRESSIVE;
    a->distancetargetfight = 100.0f;
    a->distancetargetlost = 10000.0f;
    a->fireanglemax = 10;
    a->target = b;
    zo_automat_insertweapon(a, "gun");
    a->currentweapon = 0;
    // Loaded rounds rule out an empty weapon as the reason that no shot is fired.
    a->weapon[0].nbproj = 5;
    zo_automat_check(a);
    // Half a turn is added and the mask wraps it into 0..8191: a target heading of 4096 gives
    // 8192, which becomes 0. The first check supplies the heading and the second recomputes the
    // gap from the new angle.
    a->angy = actor(0)->angy = (a->targetheading + 4096) & 8191; // facing away from b
    zo_automat_check(a);
    ASSERT_GE(a->targetheadinggap, a->fireanglemax);
    a->state = ZO_AUTOMAT_FIGHT;
    // The animation key event is present, so its absence cannot explain why no blow lands.
    actor(0)->animevent = ZO_ACTOR_ANIMEVENTKEY;
    const float life = b->life;
    // An arbitrary marker value shows whether the handler picked any animation at all.
    const int32_t anim = a->nextgroupanim = 12345;
    zo_automat_managefight(a);
    EXPECT_EQ(b->life, life);
    EXPECT_EQ(a->nextgroupanim, anim) << "neither the ranged nor the melee animation";
    EXPECT_EQ(a->state, ZO_AUTOMAT_FIGHT);

    // unarmed beyond the distance: plays fight, strikes nobody, runs on a wrap
    a->currentweapon = -1;
    // The key event would allow a strike, but b is 500 away against a fight distance of 100. The
    // wrap event lets the fight give way to running.
    actor(0)->animevent = ZO_ACTOR_ANIMEVENTKEY | ZO_ACTOR_ANIMWRAPPED;
    zo_automat_managefight(a);
    EXPECT_EQ(b->life, life);
    EXPECT_EQ(a->state, ZO_AUTOMAT_RUN);
}

TEST_F(AutomatBehaviourTest, NonAggressiveAutomatFleesHalfATurnAway)
{
    zo_tautomat *a = automat(0);
    zo_tautomat *b = automat(1);
    a->distancetargetlost = 10000.0f;
    a->target = b;
    // Zero speed keeps the distance and heading to b constant while the loop waits for the run
    // handler to choose a new direction.
    a->speedrun = a->speedwalk = 0.0f;
    int32_t frames = 0;
    a->state = ZO_AUTOMAT_RUN;
    while (a->state == ZO_AUTOMAT_RUN && frames < 5000) {
        zo_automat_check(a);
        zo_automat_managerun(a);
        frames++;
    }
    ASSERT_EQ(a->state, ZO_AUTOMAT_TURNRUN) << frames;
    // This is the deviation from pointing exactly away, wrapped to -4095..4096. With a target
    // heading of 4096, a wanted angle of 7900 first gives 7900 and then -292.
    int32_t away = (a->wantedangy - a->targetheading - 4096) & 8191;
    if (away > 4096)
        away -= 8192;
    // 512 units are a sixteenth of a turn, so the flight direction may stray up to 22.5 degrees
    // either side.
    EXPECT_LE(std::abs(away), 512);
}

TEST_F(AutomatBehaviourTest, JumpWithoutGravityKeepsItsHeight)
{
    zo_tautomat *a = automat(0);
    a->gravity = 0.0f;
    a->state = ZO_AUTOMAT_JUMP;
    a->jumpstartheight = -300.0f;
    actor(0)->posy = -300.0f;
    for (int32_t i = 0; i < 10; i++)
        zo_automat_manage(a);
    EXPECT_EQ(a->state, ZO_AUTOMAT_JUMP);
    EXPECT_EQ(actor(0)->posy, -300.0f);
    // The jump timer runs on even though the height stands still: 10 frames of 16 ms make 160.
    EXPECT_EQ(a->jumptimer, 160);
}

// A chase around a wall over a waypoint graph, stepped by the running base.
class AutomatRoutingTest : public BaseRunTest
{
};

TEST_F(AutomatRoutingTest, BlockedChaseGoesRoundOverTheGraph)
{
    zo_sys_initrandom(0);
    zo_tbase *base = newbase();
    addactor(base, "hunter", 0, 0, 0, 0);
    addactor(base, "prey", 0, 0, 0, 1000);
    zo_teventbox *wall = zo_eventbox_new(); // x -300..300, z 480..520
    zo_eventbox_setsize(wall, 300, 500, 20);
    zo_eventbox_setfirstpos(wall, 0, 0, 500);
    zo_eventbox_setcollisionid(wall, 1);
    zo_base_inserteventbox(base, wall);
    zo_tpathfind *graph = zo_pathfind_new();
    // Nodes 1 and 2 lie at x 500, so the leg between them passes the wall's end at x 300 with 200
    // to spare. Nodes 0 and 3 lie near the hunter and the prey.
    const float nodes[4][2] = {{0, 50}, {500, 250}, {500, 750}, {0, 950}};
    for (int32_t i = 0; i < 4; i++) {
        zo_pathfind_insertnode(graph);
        zo_pathfind_setnodepos(graph, i, nodes[i][0], 0, nodes[i][1]);
        zo_pathfind_setnoderadius(graph, i, 60.0f);
        if (i > 0) {
            // A link leads one way, so each pair of neighbours is linked twice.
            zo_pathfind_linknode(graph, i - 1, i, 60.0f);
            zo_pathfind_linknode(graph, i, i - 1, 60.0f);
        }
    }
    // The ways are built once the nodes and links are complete.
    zo_pathfind_buildway(graph);
    zo_base_insertpathfind(base, graph);
    zo_base_install(base);

    zo_tactor *hunter = zo_base_getindexedactor(base, 0);
    zo_tactor *prey = zo_base_getindexedactor(base, 1);
    // The hunter shares the wall's collision id 1 while the prey has id 2, so it is the wall that
    // blocks the chase.
    zo_actor_setcolcylinderid(hunter, 1);
    zo_actor_setcolcylinderid(prey, 2);
    zo_tautomat *a = zo_automat_new();
    zo_automat_setptractor(a, hunter);
    zo_tautomat *b = zo_automat_new();
    zo_automat_setptractor(b, prey);
    b->life = a->life = 20.0f;
    a->flags |= ZO_AUTOMAT_ENABLED | ZO_AUTOMAT_AGGRESSIVE;
    a->colposition = -80.0f;
    a->speedwalk = a->speedrun = 0.5f;
    a->speedrot = 20.0f;
    a->distancetargetfight = 50.0f;
    // The prey starts 1000 away, inside the detection range and well short of the lost distance,
    // so the detour does not cost the hunter its target.
    a->distancetargetdetectmin = 0.0f;
    a->distancetargetdetectmax = 3000.0f;
    a->distancetargetlost = 5000.0f;
    a->pathfind = graph;
    a->target = b;
    a->state = ZO_AUTOMAT_RUN;
    a->angy = a->wantedangy = hunter->angy = 4096; // toward +z

    bool planned = false, followed = false, backtorun = false;
    float maxx = 0.0f;
    for (int32_t f = 0; f < 3000 && !backtorun; f++) {
        // The state before the frame is kept so that a return to running can be told from a run
        // that never left.
        const int32_t before = a->state;
        frame(base);
        planned |= a->state == ZO_AUTOMAT_TURNRUNPATHFIND;
        followed |= a->state == ZO_AUTOMAT_RUNPATHFIND && a->waynode >= 1;
        // This counts only after a way node past the first was followed, so the initial straight
        // run cannot satisfy it.
        backtorun |= followed && a->state == ZO_AUTOMAT_RUN &&
                     (before == ZO_AUTOMAT_RUNPATHFIND || before == ZO_AUTOMAT_TURNRUNPATHFIND);
        if (hunter->posx > maxx)
            maxx = hunter->posx;
    }
    EXPECT_TRUE(planned) << "a blocked run plans a way";
    EXPECT_TRUE(followed) << "and follows its nodes";
    EXPECT_TRUE(backtorun) << "and runs again at the goal or with the prey in sight";
    EXPECT_GT(maxx, 300.0f) << "round the end of the wall";
    // Node 3 at z 950 is 50 from the prey, within its radius of 60.
    EXPECT_EQ(a->goalnode, 3);
}

TEST_F(AutomatBehaviourTest, TheRunningBaseStepsAutomatsAndPlayers)
{
    zo_tautomat *a = automat(0);
    a->state = ZO_AUTOMAT_WALK;
    a->angy = a->wantedangy = 2048;
    a->speedwalk = 0.1f;
    frame(base);
    // One 16 ms frame of this walk covers about 0.129, just over the bound.
    EXPECT_GT(std::fabs(actor(0)->posx), 0.1f);

    zo_tautomat *b = automat(1);
    zo_tplayer *p = zo_player_new();
    zo_player_setactor(p, actor(1));
    b->speedwalk = 0.1f;
    // The automat's heading is left at 0, which faces along z, so the forward key shows up in
    // posz.
    p->keyup = 1;
    const float z = actor(1)->posz;
    frame(base);
    EXPECT_GT(std::fabs(actor(1)->posz - z), 0.1f) << "the player step moved it";
    EXPECT_EQ(p->flags & ZO_PLAYER_MOVING, ZO_PLAYER_MOVING);
}

TEST_F(AutomatBehaviourTest, AnimOrderEndsAfterItsRepeats)
{
    zo_tautomat *a = automat(0);
    // A wrap comes every fourth frame: repeat 0 ends at f = 3 on the first wrap, and repeat 2 at f
    // = 11 on the third, both inside the limit of 20.
    for (int32_t repeat : {0, 2}) {
        zo_tactormessage *m = push(actor(0), 3);
        zo_actor_writemessageint(m, 0, 7);
        zo_actor_writemessageint(m, 1, repeat);
        int32_t wraps = 0;
        for (int32_t f = 0; f < 20 && zo_actor_getnbmessage(actor(0)) != 0; f++) {
            const bool wrap = f % 4 == 3;
            // The order handler is called directly here, so the test supplies the animation events
            // itself.
            actor(0)->animevent = wrap ? ZO_ACTOR_ANIMWRAPPED : 0;
            wraps += wrap;
            // The marker is restored each time, so a 7 afterwards proves that this very call wrote
            // it.
            a->nextgroupanim = -5;
            const int32_t going = zo_automat_managemessage(a);
            if (going) {
                EXPECT_EQ(a->nextgroupanim, 7) << "every frame of the order";
            }
        }
        EXPECT_EQ(zo_actor_getnbmessage(actor(0)), 0);
        EXPECT_EQ(wraps, repeat + 1) << "ends at wrap number repeat + 1";
        EXPECT_EQ(actor(0)->animevent, 0) << "the event is reset at the end";
    }
}
