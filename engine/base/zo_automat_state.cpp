// Automat state handlers: idle, wander, chase or flee, go round obstacles over the
// waypoint graph, shoot and strike, react to blows, fall, die and lie dead.
#include "engine/3d/core/zo_eng3d.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_automat.h"
#include "engine/base/zo_automat_step.h"
#include "engine/base/zo_pathfind.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_sys.h"

using namespace zo_automatstep;

// Decides more than whether to strike: with the flag set the run states head for the target,
// without it aim turns them the other way and closein does nothing.
static bool aggressive(const zo_tautomat *a)
{
    return (a->flags & ZO_AUTOMAT_AGGRESSIVE) != 0;
}

// Handlers run before the frame's move and its collision test, so this cannot tell of the move
// about to be made. A handler that changes heading now sees the effect in a later frame.
static bool blocked(const zo_tautomat *a)
{
    return (a->actor->flags & ZO_ACTOR_LASTCOLLISION) != 0;
}

// Wait, walk and turnwalk with a target: fight when close and aggressive, else run.
static void engage(zo_tautomat *a)
{
    // The comparison includes equality, while closein asks for strictly less. A target at exactly
    // the fight distance is therefore engaged from wait, but does not pull a running automat into
    // a fight.
    a->state = a->targetdistance3d <= a->distancetargetfight && aggressive(a) ? ZO_AUTOMAT_FIGHT
                                                                              : ZO_AUTOMAT_RUN;
}

// The chase states switch to fight when strictly nearer than the fight distance.
static void closein(zo_tautomat *a)
{
    if (!aggressive(a))
        return;
    // The state change does not return, so a shot can still go off in the same frame.
    if (a->targetdistance3d < a->distancetargetfight)
        a->state = ZO_AUTOMAT_FIGHT;
    // A mask of 3 lets about one shot in four be heard. shoot makes its own tests of weapon, angle
    // and line of fire.
    shoot(a, a->angz, 3);
}

// The heading toward the target, or away from it give or take an eighth of a turn.
static int32_t aim(zo_tautomat *a)
{
    int32_t h = a->targetheading;
    // A full turn is 8192 units, so 4096 points straight away from the target. With the target at
    // heading 1000, the flight heading lies around 5096, from about 4584 to 5608.
    if (!aggressive(a))
        h += zo_sys_getsegmentrandom(-512, 512) + 4096;
    return h;
}

static void aimwaypoint(zo_tautomat *a)
{
    float radius, x, y, z;
    // The radius is not used here, but waypoint writes through the pointer and so needs one.
    const int32_t point = waypoint(a, a->pathfind, &radius);
    // With no way onward the old wanted heading stays.
    if (point < 0)
        return;
    zo_pathfind_getnodepos(a->pathfind, point, &x, &y, &z);
    a->wantedangy = heading(a, x, z);
}

// The state handlers' way plan toward the target, its ground point as the goal.
static bool planttotarget(zo_tautomat *a)
{
    // Needs a target that has an actor; the callers test only the target.
    const zo_tactor *t = a->target->actor;
    return wayplan(a, a->pathfind, t->posx, t->posy + a->target->colposition, t->posz, true);
}

int32_t zo_automat_managesleep(zo_tautomat *a)
{
    // The animation is chosen even in the frame that wakes the automat. Waking leads to wait,
    // whose handler then picks fight or run, so the reaction takes one more frame.
    idlechoice(a);
    if (a->target)
        a->state = ZO_AUTOMAT_WAIT;
    return 0;
}

int32_t zo_automat_managewait(zo_tautomat *a)
{
    idlechoice(a);
    if (a->target) {
        engage(a);
        return 0;
    }
    // With evenly spread random numbers, shift 17 means about one sound in 16 seconds and shift 18
    // one walk in 8, whatever the frame rate.
    if (chance(17))
        zo_automat_playsound(a, a->soundruntalk);
    if (chance(18))
        a->state = ZO_AUTOMAT_WALK;
    return 0;
}

int32_t zo_automat_managewalk(zo_tautomat *a)
{
    // Runs before the target test, so the frame that engages still shows the walk.
    stepchoice(a);
    if (a->target) {
        engage(a);
        return 0;
    }
    forwardpush(a, a->speedwalk);
    if (blocked(a)) {
        // A blocked automat keeps pushing for about two seconds on average before it picks a new
        // heading.
        if (chance(20)) {
            a->wantedangy = zo_sys_getrandom() & 8191;
            a->state = ZO_AUTOMAT_TURNWALK;
        }
    } else if (chance(20)) {
        a->state = ZO_AUTOMAT_WAIT;
    }
    return 0;
}

int32_t zo_automat_manageturnwalk(zo_tautomat *a)
{
    stepchoice(a);
    if (a->target) {
        engage(a);
        return 0;
    }
    // The push goes on during the turn, so the automat walks a curve and does not spin on the
    // spot.
    forwardpush(a, a->speedwalk);
    if (turn(a))
        a->state = ZO_AUTOMAT_WALK;
    return 0;
}

int32_t zo_automat_managejump(zo_tautomat *a)
{
    zo_tactor *actor = a->actor;
    a->nextgroupanim = a->groupanim[ZO_AUTOMAT_GA_JUMP];
    // Height is computed anew from the start height, start speed and jumptimer, which is passed by
    // address, so the fall needs no stored vertical speed.
    const float height = zo_eng3d_getgravity(a->jumpstartheight, a->jumpspeed, &a->jumptimer,
                                             a->gravity, zo_driver_gettimer());
    // The y axis points down: a greater value is lower, and reaching colposy means landing.
    if (height >= actor->colposy) {
        actor->posy = actor->colposy;
        // Uses the landed posy, so it must follow the line above. A start at 100 and a landing at
        // 300 store -200: falls are negative.
        a->lastjumplevel = a->jumpstartheight - actor->posy;
        a->state = a->target ? ZO_AUTOMAT_RUN : ZO_AUTOMAT_WAIT;
    } else {
        actor->posy = height;
    }
    return 0;
}

int32_t zo_automat_managerun(zo_tautomat *a)
{
    // zo_automat_check may have dropped the target earlier in this same frame.
    if (!a->target) {
        a->state = ZO_AUTOMAT_WAIT;
        return 0;
    }
    chasechoice(a);
    if (aggressive(a)) {
        if (a->targetdistance3d < a->distancetargetfight)
            a->state = ZO_AUTOMAT_FIGHT;
        shoot(a, a->actor->angz, 3);
    }
    forwardpush(a, chasespeed(a));
    if (blocked(a)) {
        // planttotarget is called before the visibility test and already overwrites the way nodes
        // and wanted heading, even when the target then proves visible and the state stays run.
        if (chance(20)) {
            // round the obstacle over the graph, unless the target is in plain view
            if (a->pathfind && planttotarget(a) &&
                !(a->targetdistance3d < a->distancetargetdetectmax && targetseen(a))) {
                a->state = ZO_AUTOMAT_TURNRUNPATHFIND;
                a->flags |= ZO_AUTOMAT_WAYSTART;
                // With WAYSTART set, waypoint returns waynode itself, so the automat first heads
                // for the node where the way begins.
                aimwaypoint(a);
            }
        } else if (chance(20)) {
            a->wantedangy = aim(a);
            a->state = ZO_AUTOMAT_TURNRUN;
        } else {
            const int32_t r = zo_sys_getrandom() & 0x7fffffff;
            if (zo_driver_gettimer() > (r >> 20)) {
                a->wantedangy = r;
                a->state = ZO_AUTOMAT_TURNRUN;
            }
        }
        return 0;
    }
    if (chance(17))
        zo_automat_playsound(a, a->soundruntalk);
    const int32_t r = zo_sys_getrandom() & 0x7fffffff, dt = zo_driver_gettimer();
    // Passes for a band of values: with a 16 ms frame, r >> 20 must lie from 16 to 127, which is
    // 112 of 2048 values. Now and then an unblocked runner corrects its course this way.
    if (dt <= (r >> 20) && dt > (r >> 23)) {
        a->wantedangy = aim(a);
        a->state = ZO_AUTOMAT_TURNRUN;
    }
    return 0;
}

int32_t zo_automat_manageturnrun(zo_tautomat *a)
{
    if (!a->target) {
        a->state = ZO_AUTOMAT_WAIT;
        return 0;
    }
    chasechoice(a);
    closein(a);
    forwardpush(a, chasespeed(a));
    // Ending the turn overrides a fight that closein has just set; the run handler tests the
    // distance again in the next frame.
    if (turn(a))
        a->state = ZO_AUTOMAT_RUN;
    return 0;
}

// The path states' common start; false when the handler has switched state.
static bool pathstart(zo_tautomat *a)
{
    // Tested before the target because run copes with a missing target itself.
    if (!a->pathfind) {
        a->state = ZO_AUTOMAT_RUN;
        return false;
    }
    if (!a->target) {
        a->state = ZO_AUTOMAT_WAIT;
        return false;
    }
    chasechoice(a);
    // May set fight and still lead to true, so a state written later by the caller wins.
    closein(a);
    return true;
}

int32_t zo_automat_managerunpathfind(zo_tautomat *a)
{
    if (!pathstart(a))
        return 0;
    // Once the target is in plain view the graph is left and the chase goes straight on.
    if (a->targetdistance3d < a->distancetargetdetectmax && targetseen(a)) {
        a->state = ZO_AUTOMAT_RUN;
        return 0;
    }
    forwardpush(a, chasespeed(a));
    const int32_t reached = waystep(a, a->pathfind);
    if (reached == 2) {
        a->state = ZO_AUTOMAT_RUN;
        return 0;
    }
    // waystep has already aimed at the next node, so only the turn remains.
    if (reached == 1)
        a->state = ZO_AUTOMAT_TURNRUNPATHFIND;
    if (blocked(a)) {
        if (chance(20)) {
            // A successful plan sets new nodes and heading by itself. A failed one falls through
            // to the sound and the new aim below.
            if (planttotarget(a)) {
                a->state = ZO_AUTOMAT_TURNRUNPATHFIND;
                return 0;
            }
        } else if (chance(20)) {
            a->wantedangy = zo_sys_getrandom() & 8191;
            a->state = ZO_AUTOMAT_TURNRUNPATHFIND;
            // Marks waynode as still to be reached, so after the random detour the automat heads
            // back to it.
            a->flags |= ZO_AUTOMAT_WAYSTART;
            return 0;
        } else if (chance(20)) {
            aimwaypoint(a);
            a->state = ZO_AUTOMAT_TURNRUNPATHFIND;
        }
    }
    if (chance(17))
        zo_automat_playsound(a, a->soundruntalk);
    // r >> 26 is at most 31, so a 16 ms frame passes about half the time and one of 32 ms or more
    // always does. The heading is thus refreshed almost continually.
    if (chance(26)) {
        aimwaypoint(a);
        a->state = ZO_AUTOMAT_TURNRUNPATHFIND;
    }
    return 0;
}

int32_t zo_automat_manageturnrunpathfind(zo_tautomat *a)
{
    if (!pathstart(a))
        return 0;
    if (a->targetdistance3d < a->distancetargetdetectmax && targetseen(a)) {
        a->state = ZO_AUTOMAT_RUN;
        return 0;
    }
    forwardpush(a, chasespeed(a));
    // A result of 1 needs no action, since the wanted heading now points at the next node and the
    // turn below follows it.
    if (waystep(a, a->pathfind) == 2) {
        a->state = ZO_AUTOMAT_RUN;
        return 0;
    }
    if (turn(a)) {
        a->angy = a->wantedangy;
        a->state = ZO_AUTOMAT_RUNPATHFIND;
    }
    return 0;
}

int32_t zo_automat_managefight(zo_tautomat *a)
{
    if (!aggressive(a) || !a->target) {
        a->state = ZO_AUTOMAT_WAIT;
        return 0;
    }
    a->wantedangy = a->targetheading;
    const bool armed = zo_automat_isarmed(a) != 0;
    // Beyond the fight distance only an armed automat shoots; an unarmed one goes to the striking
    // branch, where the distance test withholds the blow.
    if (a->targetdistance3d > a->distancetargetfight && armed) {
        if (a->targetheadinggap < a->fireanglemax) {
            a->nextgroupanim = a->groupanim[ZO_AUTOMAT_GA_WAITWEAPON];
            if (firelineclear(a)) {
                // Snaps to the target at once, without waiting for the gradual turn at the end.
                a->angy = a->targetheading;
                shoot(a, a->angz, 3);
            }
        }
    } else {
        a->nextgroupanim = a->groupanim[ZO_AUTOMAT_GA_FIGHT];
        // The blow falls on the animation's key event, not when the state begins, and only if the
        // target is still strictly within reach.
        if ((a->actor->animevent & ZO_ACTOR_ANIMEVENTKEY) &&
            a->targetdistance3d < a->distancetargetfight) {
            zo_automat_killlife(a->target, a, a->power, 1);
            if ((zo_sys_getrandom() & 1) == 0)
                zo_automat_playsound(a, a->soundfight);
        }
    }
    // Leaves only when the animation has wrapped, so a swing is played to its end even if the
    // target steps back.
    if ((a->actor->animevent & ZO_ACTOR_ANIMWRAPPED) &&
        a->targetdistance3d >= a->distancetargetfight) {
        a->state = ZO_AUTOMAT_RUN;
        chasechoice(a);
    }
    turn(a);
    return 0;
}

int32_t zo_automat_manageprotect(zo_tautomat *a)
{
    a->nextgroupanim = a->groupanim[ZO_AUTOMAT_GA_PROTECT];
    // A lost target ends the guard at once; otherwise the animation must wrap first.
    if (!a->target) {
        a->state = ZO_AUTOMAT_WAIT;
    } else if (a->actor->animevent & ZO_ACTOR_ANIMWRAPPED) {
        a->state = ZO_AUTOMAT_RUN;
        chasechoice(a);
    }
    return 0;
}

int32_t zo_automat_managehit(zo_tautomat *a)
{
    a->nextgroupanim = a->groupanim[ZO_AUTOMAT_GA_HIT];
    // The hit animation always plays out, with or without a target. chasechoice needs a measured
    // target distance, hence the two branches below.
    if (!(a->actor->animevent & ZO_ACTOR_ANIMWRAPPED))
        return 0;
    if (a->target) {
        a->state = ZO_AUTOMAT_RUN;
        chasechoice(a);
    } else {
        a->state = ZO_AUTOMAT_WAIT;
        idlechoice(a);
    }
    return 0;
}

int32_t zo_automat_managedeath(zo_tautomat *a)
{
    a->nextgroupanim = a->groupanim[ZO_AUTOMAT_GA_DEATH];
    if (a->actor->animevent & ZO_ACTOR_ANIMWRAPPED) {
        a->state = ZO_AUTOMAT_DEAD;
        // Set together with the state, so the death animation does not start over for a frame.
        a->nextgroupanim = a->groupanim[ZO_AUTOMAT_GA_DEAD];
    }
    return 0;
}

int32_t zo_automat_managedead(zo_tautomat *a)
{
    // Raising life, for instance through the script's setlife, brings the automat back to wait.
    if (a->life > 0.0f) {
        a->state = ZO_AUTOMAT_WAIT;
        return 0;
    }
    a->life = 0.0f;
    // zo_automat_check is skipped for the dead, so the target must be dropped here.
    a->target = nullptr;
    a->nextgroupanim = a->groupanim[ZO_AUTOMAT_GA_DEAD];
    return 0;
}

int32_t zo_automat_manageswim(zo_tautomat *)
{
    return 0;
}

void zo_automat_setstatehandlers()
{
    // The state number is the index, so the order must match the ZO_AUTOMAT_ state values. A new
    // state needs its handler at the same place.
    static const zo_tautomatstate handlers[ZO_AUTOMAT_NBSTATE] = {
        zo_automat_managesleep,    zo_automat_managewait,        zo_automat_managewalk,
        zo_automat_manageturnwalk, zo_automat_managejump,        zo_automat_managerun,
        zo_automat_manageturnrun,  zo_automat_managerunpathfind, zo_automat_manageturnrunpathfind,
        zo_automat_managefight,    zo_automat_manageprotect,     zo_automat_managehit,
        zo_automat_managedeath,    zo_automat_managedead,        zo_automat_manageswim,
    };
    for (int32_t i = 0; i < ZO_AUTOMAT_NBSTATE; i++)
        ptr_tglobalautomat->state[i] = handlers[i];
}
