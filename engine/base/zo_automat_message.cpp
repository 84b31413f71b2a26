// Automat messages: orders that scripts queue on an automat's actor (wait, animate,
// take damage, target, move, follow a key path, turn, fire, sleep, switch off). While
// an order runs the automat's state handler rests.
#include "engine/3d/core/zo_eng3d.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_automat.h"
#include "engine/base/zo_automat_step.h"
#include "engine/base/zo_path.h"
#include "engine/base/zo_pathfind.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_sys.h"

using namespace zo_automatstep;

// Runs the orders queued on an automat's actor, one handler per message kind, through the table
// filled by zo_automat_setmessagehandlers. zo_automat_managemessage takes the next message and
// calls its handler: 1 means the order still runs and holds the automat, 0 means it was removed
// and the next one may run in the same call. Handlers keep no state between calls; elapsed time,
// phase and counters are written back into the message's own slots. Both move orders share moveto,
// a small phase machine that walks straight to the goal or along a planned route.
typedef zo_tactormessage msg;

// Bits that are tested separately: 3 runs and shoots at once.
enum { OPTIONRUN = 1, OPTIONSHOOT = 2 };
// The order counts: moveto takes a phase above TURNING as one that needs a path graph.
enum { STRAIGHT, TURNING, FOLLOWING, TURNINGWAY };

static int32_t pop(zo_tautomat *a)
{
    // Handlers read the parameters they need before this call and do not touch the message after
    // it.
    return zo_actor_popmessage(a->actor, ptr_tglobalautomat->messageid);
}

// The order is done: the automat waits and its own behaviour resumes.
static int32_t finish(zo_tautomat *a)
{
    pop(a);
    a->state = ZO_AUTOMAT_WAIT;
    return 0;
}

int32_t zo_automat_managemessage(zo_tautomat *a)
{
    if (!a || !a->actor)
        return 0;
    const int32_t id = ptr_tglobalautomat->messageid;
    int32_t kind = 0, level = 0, classid = -1;
    zo_tactormessage *m = zo_actor_getnextmessage(a->actor, &kind, &level, &classid);
    if (!m)
        return 0;
    if (classid != id)
        return 1; // a foreign message holds the automat until something removes it
    // A handler that returns 0 must have popped its message; otherwise the same one would come up
    // again and the loop would not end.
    for (;;) {
        // Once life is gone only level 0 messages still run; the others are dropped unrun.
        if (a->life <= 0.0f && level != 0) {
            pop(a);
        } else if (kind < 0 || kind >= ZO_AUTOMAT_NBMESSAGE || !ptr_tglobalautomat->message[kind]) {
            pop(a); // no handler for that kind: removed unrun
        } else if (ptr_tglobalautomat->message[kind](a, m)) {
            return 1;
        }
        classid = -1;
        m = zo_actor_getnextmessage(a->actor, &kind, &level, &classid);
        // A foreign message met here, behind finished orders, gives 0 for this call; the next call
        // finds it first and gives 1.
        if (!m || classid != id)
            return 0;
    }
}

int32_t zo_automat_managemessagedisable(zo_tautomat *a, void *)
{
    a->flags &= ~ZO_AUTOMAT_ENABLED;
    pop(a);
    // 0 lets the loop go on, so orders queued behind this one still run in the same call.
    return 0;
}

int32_t zo_automat_managemessagesleep(zo_tautomat *a, void *message)
{
    // Mode 0 wakes, 1 puts to sleep and 2 toggles; another value changes nothing, but the message
    // is still removed.
    const int32_t mode = zo_actor_readmessageint((msg *)message, 0);
    if (mode == 0 || (mode == 2 && zo_automat_issleeping(a)))
        zo_automat_unsleep(a);
    else if (mode == 1 || mode == 2)
        zo_automat_sleep(a);
    pop(a);
    return 0;
}

int32_t zo_automat_managemessagewait(zo_tautomat *a, void *message)
{
    msg *m = (msg *)message;
    idlechoice(a);
    // Slot 0 is the duration, slot 1 the time so far. The test is strict: with duration 100 and 40
    // per call, 40 and 80 are stored and the third call, at 120, ends the wait.
    const int32_t elapsed = zo_actor_readmessageint(m, 1) + zo_driver_gettimer();
    if (elapsed > zo_actor_readmessageint(m, 0))
        return finish(a);
    zo_actor_writemessageint(m, 1, elapsed);
    return 1;
}

static int32_t endanim(zo_tautomat *a)
{
    pop(a);
    a->state = ZO_AUTOMAT_WAIT;
    idlechoice(a);
    // The next order may run in this same call, so the event that ended this animation is reset
    // before it can be counted again.
    zo_actor_resetanimevent(a->actor);
    return 0;
}

int32_t zo_automat_managemessageanim(zo_tautomat *a, void *message)
{
    msg *m = (msg *)message;
    a->nextgroupanim = zo_actor_readmessageint(m, 0);
    const int32_t repeat = zo_actor_readmessageint(m, 1);
    const int32_t counter = zo_actor_readmessageint(m, 3);
    // A repeat count other than -1 decides the end and the duration is ignored. Slot 3 then counts
    // wraps: with repeat 2 the first two wraps are stored as 1 and 2 and the third ends the order,
    // so the animation plays three times.
    if (repeat != -1) {
        if (!(a->actor->animevent & ZO_ACTOR_ANIMWRAPPED))
            return 1;
        if (counter + 1 <= repeat) {
            zo_actor_writemessageint(m, 3, counter + 1);
            return 1;
        }
        return endanim(a);
    }
    const int32_t duration = zo_actor_readmessageint(m, 2);
    // Duration 0 with no repeat count has no end of its own; the order stays until something
    // removes it.
    if (duration == 0)
        return 1;
    // Here slot 3 counts time and is tested before the addition, so the order ends one call after
    // the limit is reached: with duration 100 and 40 per call, in the fourth.
    if (counter < duration) {
        zo_actor_writemessageint(m, 3, counter + zo_driver_gettimer());
        return 1;
    }
    return endanim(a);
}

int32_t zo_automat_managemessagekilllife(zo_tautomat *a, void *message)
{
    msg *m = (msg *)message;
    auto *attacker = (zo_tautomat *)zo_actor_readmessagevoid(m, 0);
    const float amount = zo_actor_readmessagefloat(m, 1);
    const int32_t hitreaction = zo_actor_readmessageint(m, 2);
    pop(a);
    zo_automat_killlife(a, attacker, amount, hitreaction);
    return 0;
}

int32_t zo_automat_managemessagesettarget(zo_tautomat *a, void *message)
{
    auto *target = (zo_tautomat *)zo_actor_readmessagevoid((msg *)message, 0);
    pop(a);
    a->target = target;
    // Overwrites whatever state the automat had, sleep included.
    a->state = ZO_AUTOMAT_RUN;
    return 0;
}

// The move orders' animation: the message's, else a stride of the order's family.
static void moveanim(zo_tautomat *a, int32_t anim, int32_t options)
{
    // The run option wins over the crawl flag; crawling only matters for orders that do not run.
    if (anim != -1)
        a->nextgroupanim = anim;
    else if (options & OPTIONRUN)
        stridechoice(a, RUN);
    else
        stridechoice(a, (a->flags & ZO_AUTOMAT_CRAWL) ? CRAWL : WALK);
}

static void lift(zo_tautomat *a)
{
    // Height is taken from colposy rather than from the movement, with 0.1 added to stay just
    // above it.
    a->actor->posy = a->actor->colposy + 0.1f;
}

// Slots after the goal: arrival, animation, graph, time limit, options, phase, planned,
// elapsed.
static int32_t moveto(zo_tautomat *a, msg *m, int32_t o, float gx, float gy, float gz)
{
    // o is the first slot after the goal: 1 when the goal is an actor pointer, 3 when it is three
    // coordinates. The phase thus sits in slot 6 or 8.
    zo_tactor *actor = a->actor;
    const int32_t dt = zo_driver_gettimer();
    const float dist = zo_eng3d_getdistpoint(actor->posx, actor->posy, actor->posz, gx, gy, gz);
    if (dist <= zo_actor_readmessagefloat(m, o))
        return finish(a);
    const int32_t limit = zo_actor_readmessageint(m, o + 3);
    // 0 means no limit. Reaching the limit ends the order just as arrival does, wherever the
    // automat stands.
    if (limit != 0) {
        const int32_t elapsed = zo_actor_readmessageint(m, o + 7);
        if (elapsed + dt >= limit)
            return finish(a);
        zo_actor_writemessageint(m, o + 7, elapsed + dt);
    }
    const int32_t options = zo_actor_readmessageint(m, o + 4);
    moveanim(a, zo_actor_readmessageint(m, o + 1), options);

    auto *graph = (zo_tpathfind *)zo_actor_readmessagevoid(m, o + 2);
    if (!graph)
        graph = a->pathfind;
    int32_t phase = zo_actor_readmessageint(m, o + 5);
    // FOLLOWING and TURNINGWAY use the graph without a null check, so a saved phase falls back
    // when there is no graph any more.
    if (!graph && phase > TURNING)
        phase = STRAIGHT;
    // The planned slot is set before the attempt, so a failed plan is not retried on every call;
    // later plans are made only when the automat is blocked.
    if (graph && zo_actor_readmessageint(m, o + 6) == 0) {
        zo_actor_writemessageint(m, o + 6, 1);
        if (wayplan(a, graph, gx, gy, gz, false))
            phase = TURNINGWAY;
    }
    if ((options & OPTIONSHOOT) && a->target)
        shoot(a, a->angz, 1);

    const float speed = (options & OPTIONRUN) ? a->speedrun : a->speedwalk;
    const bool blocked = (actor->flags & ZO_ACTOR_LASTCOLLISION) != 0;
    float radius, px, py, pz;
    switch (phase) {
    case STRAIGHT:
        forwardpush(a, speed);
        if (blocked) {
            lift(a);
            // The second draw happens only when the first one fails. A won first draw without a
            // graph or route leaves the phase alone and goes on to the heading draw below.
            if (chance(20)) {
                if (graph && wayplan(a, graph, gx, gy, gz, false)) {
                    phase = FOLLOWING;
                    break;
                }
            } else if (chance(20)) {
                a->wantedangy = zo_sys_getrandom() & 8191;
                phase = TURNING;
                break;
            }
        }
        // Heads for the goal anew from time to time, since the goal may be a moving actor and
        // detours leave the heading off.
        if (chance(23)) {
            a->wantedangy = heading(a, gx, gz);
            phase = TURNING;
        }
        lift(a);
        break;
    case TURNING:
        // The automat keeps moving while it turns, so it walks a curve.
        forwardpush(a, speed);
        lift(a);
        if (turn(a))
            phase = STRAIGHT;
        break;
    case FOLLOWING: {
        const int32_t point = waypoint(a, graph, &radius);
        forwardpush(a, speed);
        // 2 ends the route and the rest is walked straight to the goal; 1 calls for a turn before
        // following on.
        const int32_t reached = waystep(a, graph);
        if (reached == 2) {
            phase = STRAIGHT;
            break;
        }
        if (reached == 1) {
            phase = TURNINGWAY;
            break;
        }
        if (blocked) {
            lift(a);
            if (chance(20)) {
                // When no new route is found from here, the old one is given up for the straight
                // line.
                phase = wayplan(a, graph, gx, gy, gz, false) ? FOLLOWING : STRAIGHT;
                break;
            }
            if (chance(20)) {
                a->wantedangy = zo_sys_getrandom() & 8191;
                a->flags |= ZO_AUTOMAT_WAYSTART;
                phase = TURNINGWAY;
                break;
            }
            if (chance(20)) {
                // A negative point gives no node to head for, so the previous wanted heading
                // stays.
                if (point >= 0) {
                    zo_pathfind_getnodepos(graph, point, &px, &py, &pz);
                    a->wantedangy = heading(a, px, pz);
                }
                phase = TURNINGWAY;
                break;
            }
        }
        if (chance(26)) {
            if (point >= 0) {
                zo_pathfind_getnodepos(graph, point, &px, &py, &pz);
                a->wantedangy = heading(a, px, pz);
            }
            phase = TURNINGWAY;
        }
        break;
    }
    case TURNINGWAY:
        forwardpush(a, speed);
        lift(a);
        // Only the end of the route cuts the turn short; a result of 1 lets it go on.
        if (waystep(a, graph) == 2) {
            phase = STRAIGHT;
            break;
        }
        if (turn(a)) {
            a->angy = a->wantedangy;
            phase = FOLLOWING;
        }
        break;
    default:
        break;
    }
    // The cases leave by break, not return, so that a new phase is saved here for the next call.
    zo_actor_writemessageint(m, o + 5, phase);
    return 1;
}

int32_t zo_automat_managemessagemovetoactor(zo_tautomat *a, void *message)
{
    msg *m = (msg *)message;
    auto *other = (zo_tactor *)zo_actor_readmessagevoid(m, 0);
    if (!other)
        return finish(a); // nothing to reach
    // The position is read again on each call, so the goal moves with the other actor.
    return moveto(a, m, 1, other->posx, other->posy, other->posz);
}

int32_t zo_automat_managemessagemovetopos(zo_tautomat *a, void *message)
{
    msg *m = (msg *)message;
    return moveto(a, m, 3, zo_actor_readmessagefloat(m, 0), zo_actor_readmessagefloat(m, 1),
                  zo_actor_readmessagefloat(m, 2));
}

int32_t zo_automat_managemessagefollowpath(zo_tautomat *a, void *message)
{
    msg *m = (msg *)message;
    auto *path = (zo_tpath *)zo_actor_readmessagevoid(m, 0);
    if (!path)
        return finish(a);
    const int32_t options = zo_actor_readmessageint(m, 2);
    moveanim(a, zo_actor_readmessageint(m, 1), options);
    if ((options & OPTIONSHOOT) && a->target)
        shoot(a, a->angz, 1);
    int32_t time = zo_actor_readmessageint(m, 3), ax, ay, az;
    float x0, y0, z0, x1, y1, z1;
    // The count lives in the path, the time in the message. Setting it before each read makes the
    // result independent of where the path was left.
    zo_path_setcount(path, time);
    zo_path_getcurrentkey(path, &x0, &y0, &z0, &ax, &ay, &az);
    time += zo_driver_gettimer();
    // Ends without a move to the last key: with a maximum of 100 and 40 per call, the actor stays
    // at the key for 80.
    if (time > zo_path_getmaxcount(path, 0))
        return finish(a);
    zo_path_setcount(path, time);
    zo_path_getcurrentkey(path, &x1, &y1, &z1, &ax, &ay, &az);
    zo_tactor *actor = a->actor;
    // Wanted pitch and roll come from the actor. Only the heading is then replaced by the
    // direction between the two keys; the computed pitch is not used.
    zo_actor_getang(actor, &a->wantedangx, &a->wantedangy, &a->wantedangz);
    int32_t pitch = 0;
    zo_eng3d_vectortoangle(x0, y0, z0, x1, y1, z1, &pitch, &a->wantedangy);
    zo_actor_setpos(actor, x1, y1, z1);
    zo_actor_resetpos(actor);
    // The position is already on the path; the heading alone catches up gradually.
    turn(a);
    zo_actor_writemessageint(m, 3, time);
    return 1;
}

int32_t zo_automat_managemessageturntoang(zo_tautomat *a, void *message)
{
    msg *m = (msg *)message;
    // Scaled by the frame time: speed 20 and a timer of 1.5 give a step of 30. From 0 to 100 that
    // makes 30, 60, then 90, which is within 30 and is set to 100.
    const int32_t step = (int32_t)(zo_actor_readmessagefloat(m, 3) * zo_driver_getftimer());
    if (zo_automat_interpolang(a, zo_actor_readmessageint(m, 0), zo_actor_readmessageint(m, 1),
                               zo_actor_readmessageint(m, 2), step))
        return finish(a);
    stepchoice(a);
    return 1;
}

int32_t zo_automat_managemessageturntoactor(zo_tautomat *a, void *message)
{
    msg *m = (msg *)message;
    auto *other = (zo_tactor *)zo_actor_readmessagevoid(m, 0);
    if (!other)
        return finish(a); // nothing to face
    const int32_t anim = zo_actor_readmessageint(m, 2);
    int32_t pitch = 0, pitchgap = 0, h = a->angy, hgap = 0;
    zo_actor_getactorangdelta(a->actor, other, &pitch, &pitchgap, &h, &hgap);
    // Slot 5 splits the order in two stages: 0 while turning toward the actor, 1 while holding the
    // gaze on it. The hold starts in the call after arrival.
    if (zo_actor_readmessageint(m, 5) == 0) {
        a->wantedangy = h;
        const int32_t step = (int32_t)(zo_actor_readmessagefloat(m, 1) * zo_driver_getftimer());
        if (zo_automat_interpolang(a, a->wantedangx, a->wantedangy, a->wantedangz, step)) {
            zo_actor_writemessageint(m, 5, 1);
            return 1;
        }
        if (anim != -1)
            a->nextgroupanim = anim;
        else
            stepchoice(a);
        return 1;
    }
    // While holding, the heading is set at once rather than stepped, so it keeps up with a moving
    // actor.
    a->angy = h;
    const int32_t duration = zo_actor_readmessageint(m, 3);
    int32_t elapsed = zo_actor_readmessageint(m, 4);
    // -1 holds without a time limit.
    if (duration != -1) {
        elapsed += zo_driver_gettimer();
        if (elapsed > duration)
            return finish(a);
    }
    if (anim != -1)
        a->nextgroupanim = anim;
    else
        idlechoice(a);
    zo_actor_writemessageint(m, 4, elapsed);
    return 1;
}

int32_t zo_automat_managemessagefire(zo_tautomat *a, void *message)
{
    msg *m = (msg *)message;
    const int32_t anim = zo_actor_readmessageint(m, 0);
    const bool crawl = (a->flags & ZO_AUTOMAT_CRAWL) != 0;
    // Asked on each call, so an automat that runs out of projectiles during the order changes to
    // the unarmed branch.
    const bool armed = zo_automat_isarmed(a) != 0;
    if (anim != -1)
        a->nextgroupanim = anim;
    else
        a->nextgroupanim =
            a->groupanim[crawl ? (armed ? ZO_AUTOMAT_GA_CRAWLWAITWEAPON : ZO_AUTOMAT_GA_CRAWLWAIT)
                               : (armed ? ZO_AUTOMAT_GA_WAITWEAPON : ZO_AUTOMAT_GA_FIGHT)];
    // Without a target only the animation plays until the time is up.
    if (a->target) {
        a->angy = a->targetheading;
        if (armed) {
            if (a->targetheadinggap < a->fireanglemax && firelineclear(a)) {
                a->angy = a->targetheading;
                shoot(a, a->angz, 1);
            }
        } else if ((a->actor->animevent & ZO_ACTOR_ANIMEVENTKEY) &&
                   a->targetdistance3d < a->distancetargetfight) {
            zo_automat_killlife(a->target, a, a->power, 1);
            if ((zo_sys_getrandom() & 1) == 0)
                zo_automat_playsound(a, a->soundfight);
        }
    }
    // Time is checked after the action, so the call that ends the order has still fired or struck.
    const int32_t elapsed = zo_actor_readmessageint(m, 2) + zo_driver_gettimer();
    if (elapsed > zo_actor_readmessageint(m, 1))
        return finish(a);
    zo_actor_writemessageint(m, 2, elapsed);
    return 1;
}

void zo_automat_setmessagehandlers()
{
    // The position in this table is the message kind, so the order must match the numbers that
    // senders use. Until it is installed, a kind whose entry is null is removed unrun.
    static const zo_tautomatmessage handlers[ZO_AUTOMAT_NBMESSAGE] = {
        zo_automat_managemessagedisable,     zo_automat_managemessagesleep,
        zo_automat_managemessagewait,        zo_automat_managemessageanim,
        zo_automat_managemessagekilllife,    zo_automat_managemessagesettarget,
        zo_automat_managemessagemovetoactor, zo_automat_managemessagemovetopos,
        zo_automat_managemessagefollowpath,  zo_automat_managemessageturntoang,
        zo_automat_managemessageturntoactor, zo_automat_managemessagefire,
    };
    for (int32_t i = 0; i < ZO_AUTOMAT_NBMESSAGE; i++)
        ptr_tglobalautomat->message[i] = handlers[i];
}
