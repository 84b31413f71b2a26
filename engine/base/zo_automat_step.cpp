// Automat frame step: contacts, ground, perception, orders or state, angles and the
// move with inertia; and the routines that the behaviour handlers share.
#include "engine/base/zo_automat_step.h"

#include "engine/3d/core/zo_eng3d.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_actor_collision.h"
#include "engine/base/zo_automat.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_base_collision.h"
#include "engine/base/zo_base_run.h"
#include "engine/base/zo_pathfind.h"
#include "engine/base/zo_player.h"
#include "engine/base/zo_weapon.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_sys.h"

using namespace zo_automatstep;

// An automat that another one can touch: alive, and enabled or driven by an enabled
// player.
static bool active(const zo_tautomat *b)
{
    // Actors without an automat come in as null and count as inactive.
    if (!b || b->life <= 0.0f)
        return false;
    if (b->flags & ZO_AUTOMAT_ENABLED)
        return true;
    return b->player && !(zo_player_getflag(b->player) & ZO_PLAYER_DISABLED);
}

static void markcontacts(zo_tautomat *a)
{
    zo_tactor *actor = a->actor;
    zo_tbase *base = main_tbase;
    // A hidden actor marks no contacts of its own.
    if (!base || !zo_actor_getdisplaystate(actor))
        return;
    for (int32_t i = 0; i < base->nbactor; i++) {
        zo_tactor *k = &base->actor[i];
        if (k == actor || !active(k->automat))
            continue;
        if (zo_actor_recalecol2dactor(actor, k)) {
            // Both sides are flagged, so an actor whose own step has already run this frame learns
            // of the contact too.
            actor->flags |= ZO_ACTOR_FORCECOLLISION;
            k->flags |= ZO_ACTOR_FORCECOLLISION;
        }
    }
}

// Both move routines call this right after zo_actor_move, so that the new position is the one
// tested.
static void testcollision(zo_tautomat *a)
{
    zo_actor_testcol2d(a->actor, a->actor->colcylinderid, a->colposition, a->colcylinder,
                       a->colsphere);
}

// Inertia moves by the push in units per millisecond; the loop runs once per
// millisecond of the frame so the result does not depend on the frame rate.
static void moveairborne(zo_tautomat *a, int32_t dt, float ft)
{
    float sx = 0.0f, sz = 0.0f;
    for (int32_t i = 0; i < dt; i++) {
        // Loses 0.3 percent per millisecond, so a 16 ms frame keeps about 95 percent. No push is
        // added: in the air the automat only drifts on.
        a->inertiax = a->inertiax * 99.7f / 100.0f;
        a->inertiaz = a->inertiaz * 99.7f / 100.0f;
        sx += a->inertiax;
        sz += a->inertiaz;
    }
    // Decay by a factor never reaches zero by itself; this cuts off the last creeping.
    if (a->inertiax > -0.01f && a->inertiax < 0.01f)
        a->inertiax = 0.0f;
    if (a->inertiaz > -0.01f && a->inertiaz < 0.01f)
        a->inertiaz = 0.0f;
    // The frame velocity is scaled by the frame time squared here, but only once in moveground.
    sx += a->framevelocityx * ft * ft;
    sz += a->framevelocityz * ft * ft;
    // The vertical part is 0 because zo_automat_managejump sets posy itself.
    zo_actor_move(a->actor, sx, 0.0f, sz);
    testcollision(a);
}

static void moveground(zo_tautomat *a, int32_t dt, float ft)
{
    // The factor 0.01 pairs with the 99 percent kept in the loop, which makes the push the speed
    // finally reached. With a push of 0.2 from rest, inertia is 0.002 after 1 ms, about 0.127
    // after 100 ms, and settles at 0.2. Changing one factor alone would change every walking and
    // running speed.
    const float px = 0.01f * a->framepushx, pz = 0.01f * a->framepushz;
    float sx = 0.0f, sz = 0.0f;
    for (int32_t i = 0; i < dt; i++) {
        a->inertiax = a->inertiax * 99.0f / 100.0f + px;
        a->inertiaz = a->inertiaz * 99.0f / 100.0f + pz;
        sx += a->inertiax;
        sz += a->inertiaz;
    }
    if (a->inertiax > -0.001f && a->inertiax < 0.001f)
        a->inertiax = 0.0f;
    if (a->inertiaz > -0.001f && a->inertiaz < 0.001f)
        a->inertiaz = 0.0f;
    sx += a->framevelocityx * ft;
    sz += a->framevelocityz * ft;
    zo_actor_move(a->actor, sx, 0.0f, sz);
    testcollision(a);

    // the turning states bring the pitch and roll to the ground's (or level them)
    int32_t tx = 0, tz = 0;
    if (a->flags & (ZO_AUTOMAT_TILTX | ZO_AUTOMAT_TILTZ)) {
        const zo_tactor *actor = a->actor;
        zo_eng3d_normaltoangle(actor->colnormx, actor->colnormy, actor->colnormz, &tx, a->angy,
                               &tz);
    }
    // This runs after the state handler, so turn uses these angles from the next frame on. An axis
    // without its flag is brought level.
    a->wantedangx = (a->flags & ZO_AUTOMAT_TILTX) ? tx : 0;
    a->wantedangz = (a->flags & ZO_AUTOMAT_TILTZ) ? tz : 0;
}

void zo_automat_manage(zo_tautomat *a)
{
    if (!a || !a->actor)
        return;
    zo_tactor *actor = a->actor;
    // Cleared before the enabled test, so that a disabled automat keeps no velocity or push from
    // an earlier frame.
    a->framevelocityx = a->framevelocityz = 0.0f;
    a->framepushx = a->framepushz = 0.0f;
    if (!(a->flags & ZO_AUTOMAT_ENABLED))
        return;
    // Comes before the player test, so automats driven by a player mark their contacts too.
    markcontacts(a);
    if (a->player && !(zo_player_getflag(a->player) & ZO_PLAYER_DISABLED))
        return; // the player step drives this actor

    if (a->life > 0.0f) {
        if (a->state != ZO_AUTOMAT_JUMP) {
            // As y points down, this means the actor is above the ground by more than colposition
            // allows. With colposy 100 and colposition -20, a posy of 70 starts a fall, while 85
            // is set to 100 below, so small steps down cause no jump.
            if (actor->posy < actor->colposy + a->colposition) {
                a->state = ZO_AUTOMAT_JUMP;
                a->jumpstartheight = actor->posy;
                // A fall from an edge uses the jump state with no start speed; the timer must
                // restart with it or the height would be computed from an old jump.
                a->jumpspeed = 0.0f;
                a->jumptimer = 0;
            } else {
                actor->posy = actor->colposy;
            }
        }
    } else {
        // The dead are put on the ground at once, without a fall.
        actor->posy = actor->colposy;
    }

    bool busy = false;
    if (a->life > 0.0f) {
        // Perception comes first, so the message and state handlers work with this frame's target
        // and distances.
        zo_automat_check(a);
        // Messages are not handled during a jump, so nothing takes over before the landing.
        if (a->state != ZO_AUTOMAT_JUMP)
            busy = zo_automat_managemessage(a) != 0;
    } else {
        // A dead automat carries out no orders; its messages are freed instead.
        zo_actor_freemessage(actor, -1);
    }
    if (!busy) {
        // Overrides whatever state the automat was in, even a jump. Dead is excepted, or the death
        // animation would start over.
        if (a->life <= 0.0f && a->state != ZO_AUTOMAT_DEAD)
            a->state = ZO_AUTOMAT_DEATH;
        // a state a script set outside the table runs no handler
        if (a->state >= 0 && a->state < ZO_AUTOMAT_NBSTATE && ptr_tglobalautomat->state[a->state])
            ptr_tglobalautomat->state[a->state](a);
    }
    // Must follow the handlers, which only write nextgroupanim.
    zo_automat_updategroupanim(a);

    // The actor keeps its own angles only while a dead automat still has a target and looks at it,
    // which ends when zo_automat_managedead drops the target.
    if (!(a->target && (a->flags & ZO_AUTOMAT_LOOKATTARGET) && a->life <= 0.0f)) {
        actor->angx = a->angx;
        actor->angy = a->angy;
        actor->angz = a->angz;
    }

    const int32_t dt = zo_driver_gettimer();
    const float ft = zo_driver_getftimer();
    // Tests the state as the handler left it, so the landing frame already moves with ground
    // friction and push.
    if (a->state == ZO_AUTOMAT_JUMP)
        moveairborne(a, dt, ft);
    else
        moveground(a, dt, ft);
}

// ---------------------------------------------------------------------------------
// Perception

static void measuretarget(zo_tautomat *a)
{
    // Callers make sure that the target has an actor.
    zo_tactor *other = a->target->actor;
    a->targetdistance2d = zo_actor_getactordistance2d(a->actor, other);
    a->targetdistance3d = zo_actor_getactordistance3d(a->actor, other);
    zo_actor_getactorangdelta(a->actor, other, &a->targetpitch, &a->targetpitchgap,
                              &a->targetheading, &a->targetheadinggap);
    // The gaps lose their sign so that one comparison with fireanglemax covers both sides; the
    // direction remains in targetpitch and targetheading.
    a->targetpitchgap = zo_eng3d_iabsolute(a->targetpitchgap);
    a->targetheadinggap = zo_eng3d_iabsolute(a->targetheadinggap);
}

void zo_automat_check(zo_tautomat *a)
{
    if (!a || !a->actor)
        return;
    if (!a->target) {
        zo_tbase *base = main_tbase;
        if (!base || zo_automat_getnbfamily() == 0)
            return;
        // Takes the first fitting actor in the base's order, not the nearest one.
        for (int32_t i = 0; i < base->nbactor; i++) {
            zo_tactor *k = &base->actor[i];
            zo_tautomat *b = k->automat;
            if (k == a->actor || !b || b->life <= 0.0f ||
                !(zo_automat_getfamilyflag(a->family, b->family) & ZO_AUTOMAT_FAMILYHUNT))
                continue;
            // Zero means visible, so any other result skips the candidate. This search is limited
            // by visionanglemax, while targetseen passes 0 there.
            if (zo_actor_checkactorvisible(a->actor, k, a->distancetargetdetectmin,
                                           a->distancetargetdetectmax, a->visionanglemax,
                                           a->headheight, b->headheight, a->visibilityradius,
                                           a->actor->colcylinderid, 2) != 0.0f)
                continue;
            a->target = b;
            zo_automat_playsound(a, a->soundsurprise);
            // Measured at once, as the state handler uses the distances later in this frame.
            if (b->actor)
                measuretarget(a);
            return;
        }
        return;
    }
    if (!a->target->actor) // a target without an actor cannot be followed
    {
        a->target = nullptr;
        return;
    }
    measuretarget(a);
    // The dead target is dropped for good, with a cheer about one time in four. A new search
    // starts in the next frame.
    if (a->target->life <= 0.0f) {
        a->target = nullptr;
        if ((zo_sys_getrandom() & 3) == 0)
            zo_automat_playsound(a, a->soundhappy);
    } else if (a->targetdistance3d >= a->distancetargetlost) {
        a->target = nullptr;
    }
}

// ---------------------------------------------------------------------------------
// Shared routines

namespace zo_automatstep
{

bool chance(int32_t shift)
{
    // The mask clears the sign bit, so the shifted value is never negative and a frame of 0 ms
    // never passes.
    const int32_t r = zo_sys_getrandom() & 0x7fffffff;
    // Longer frames pass more often, which keeps the rate per second steady. With shift 20 the
    // value is at most 2047, so a 16 ms frame passes for 16 of 2048 values, about once in two
    // seconds.
    return zo_driver_gettimer() > (r >> shift);
}

int32_t heading(zo_tautomat *a, float px, float pz)
{
    // forwardpush moves along sine and minus cosine, so heading 0 faces minus z and 2048 faces
    // plus x. The quarter turn added here brings the argument of the vector to that convention.
    return zo_eng3d_getargument(px - a->actor->posx, pz - a->actor->posz) + 2048;
}

void idlechoice(zo_tautomat *a)
{
    a->nextgroupanim = zo_automat_getidlegroupanim(a);
}

void stepchoice(zo_tautomat *a)
{
    const bool crawl = (a->flags & ZO_AUTOMAT_CRAWL) != 0;
    const bool armed = zo_automat_isarmed(a) != 0;
    const int32_t slot = crawl ? (armed ? ZO_AUTOMAT_GA_CRAWLWEAPON : ZO_AUTOMAT_GA_CRAWL)
                               : (armed ? ZO_AUTOMAT_GA_WALKWEAPON : ZO_AUTOMAT_GA_WALK);
    a->nextgroupanim = a->groupanim[slot];
}

// Slots of each family by stride (ahead, up left, left, down left, down), plain then
// with a weapon.
static const int32_t strides[3][2][5] = {
    {{ZO_AUTOMAT_GA_WALK, ZO_AUTOMAT_GA_WALKUPLEFT, ZO_AUTOMAT_GA_WALKLEFT,
      ZO_AUTOMAT_GA_WALKDOWNLEFT, ZO_AUTOMAT_GA_WALKDOWN},
     {ZO_AUTOMAT_GA_WALKWEAPON, ZO_AUTOMAT_GA_WALKUPLEFTWEAPON, ZO_AUTOMAT_GA_WALKLEFTWEAPON,
      ZO_AUTOMAT_GA_WALKDOWNLEFTWEAPON, ZO_AUTOMAT_GA_WALKDOWNWEAPON}},
    {{ZO_AUTOMAT_GA_RUN, ZO_AUTOMAT_GA_RUNUPLEFT, ZO_AUTOMAT_GA_RUNLEFT, ZO_AUTOMAT_GA_RUNDOWNLEFT,
      ZO_AUTOMAT_GA_RUNDOWN},
     {ZO_AUTOMAT_GA_RUNWEAPON, ZO_AUTOMAT_GA_RUNUPLEFTWEAPON, ZO_AUTOMAT_GA_RUNLEFTWEAPON,
      ZO_AUTOMAT_GA_RUNDOWNLEFTWEAPON, ZO_AUTOMAT_GA_RUNDOWNWEAPON}},
    {{ZO_AUTOMAT_GA_CRAWL, ZO_AUTOMAT_GA_CRAWLUPLEFT, ZO_AUTOMAT_GA_CRAWLLEFT,
      ZO_AUTOMAT_GA_CRAWLDOWNLEFT, ZO_AUTOMAT_GA_CRAWLDOWN},
     {ZO_AUTOMAT_GA_CRAWLWEAPON, ZO_AUTOMAT_GA_CRAWLUPLEFTWEAPON, ZO_AUTOMAT_GA_CRAWLLEFTWEAPON,
      ZO_AUTOMAT_GA_CRAWLDOWNLEFTWEAPON, ZO_AUTOMAT_GA_CRAWLDOWNWEAPON}},
};

void stridechoice(zo_tautomat *a, int32_t family)
{
    // Takes both angles by address and can change them, so the difference must be formed after the
    // call.
    zo_eng3d_prepinterpolang(&a->angy, &a->actor->angy);
    const int32_t d = a->angy - a->actor->angy;
    // Each stride covers about 1024 units, an eighth of a turn. A difference of 300 gives 0, 1000
    // gives 1 and 2000 gives 2; below -512 or above 3584 the value stays 4.
    int32_t stride = 4;
    if (d >= -512 && d <= 512)
        stride = 0;
    else if (d >= 513 && d <= 1536)
        stride = 1;
    else if (d >= 1537 && d <= 2560)
        stride = 2;
    else if (d >= 2561 && d <= 3584)
        stride = 3;
    // The family indexes the first dimension of strides, so WALK, RUN and CRAWL must match the
    // order of its rows.
    a->nextgroupanim = a->groupanim[strides[family][zo_automat_isarmed(a) ? 1 : 0][stride]];
}

void chasechoice(zo_tautomat *a)
{
    // The same limit as in chasespeed, so animation and speed change together. Crawling counts
    // only within it.
    if (a->targetdistance3d < a->runlimit)
        stridechoice(a, (a->flags & ZO_AUTOMAT_CRAWL) ? CRAWL : WALK);
    else
        stridechoice(a, RUN);
}

void forwardpush(zo_tautomat *a, float speed)
{
    a->framepushx = speed * zo_eng3d_getfsin(a->angy);
    a->framepushz = -speed * zo_eng3d_getfcos(a->angy);
}

float chasespeed(zo_tautomat *a)
{
    return a->targetdistance3d < a->runlimit ? a->speedwalk : a->speedrun;
}

bool turn(zo_tautomat *a)
{
    // The fraction is dropped: a speedrot of 2 over 16.6 ms gives a step of 33.
    const int32_t step = (int32_t)(a->speedrot * zo_driver_getftimer());
    // Callers take true as the wanted angles being reached and leave their turning state.
    return zo_automat_interpolang(a, a->wantedangx, a->wantedangy, a->wantedangz, step) != 0;
}

bool targetseen(zo_tautomat *a)
{
    zo_tautomat *t = a->target;
    return t && t->actor &&
           zo_actor_checkactorvisible(a->actor, t->actor, a->distancetargetdetectmin,
                                      a->distancetargetdetectmax, 0, a->headheight, t->headheight,
                                      a->visibilityradius, a->actor->colcylinderid, 2) == 0.0f;
}

bool firelineclear(zo_tautomat *a)
{
    const zo_tactor *actor = a->actor;
    const zo_tautomat *t = a->target;
    // Without a target or base the line counts as blocked, so shoot holds its fire.
    if (!t || !t->actor || !main_tbase)
        return false;
    // Copied to locals because the test takes the end point by address and could otherwise alter
    // the target's position.
    float x = t->actor->posx, y = t->actor->posy + t->headheight, z = t->actor->posz;
    float nx, ny, nz;
    return zo_base_testcol3dcylinder(main_tbase, (int32_t)actor->colcylinderid, &x, &y, &z, &nx,
                                     &ny, &nz, actor->posx, actor->posy + a->headheight,
                                     actor->posz, a->visibilityradius, -1) == 0;
}

void shoot(zo_tautomat *a, int32_t roll, int32_t soundmask)
{
    zo_tweapon *weapon = zo_automat_getcurrentweapon(a);
    // firelineclear stands last since it tests against the whole base and the cheaper conditions
    // often settle the matter.
    if (!zo_automat_isarmed(a) || a->targetheadinggap >= a->fireanglemax || !firelineclear(a))
        return;
    // Spreads the shot by up to fireanglemax either way. With 200, the random part runs from -256
    // to 255 and the result from -200 to 199.
    const int32_t j1 = (a->fireanglemax * ((zo_sys_getrandom() & 511) - 256)) >> 8;
    const int32_t j2 = (a->fireanglemax * ((zo_sys_getrandom() & 511) - 256)) >> 8;
    const zo_tactor *actor = a->actor;
    zo_weapon_fire(weapon, actor->posx, actor->posy, actor->posz, a->targetpitch + j2,
                   a->targetheading + j1, roll);
    // The mask sets how often a shot is heard: 0 gives a sound each time, 3 about one time in
    // four.
    if ((zo_sys_getrandom() & soundmask) == 0)
        zo_automat_playsound(a, a->soundfire);
}

bool wayplan(zo_tautomat *a, zo_tpathfind *graph, float gx, float gy, float gz, bool states)
{
    const zo_tactor *actor = a->actor;
    const int32_t id = (int32_t)actor->colcylinderid;
    float ay = actor->posy, radius = 0.0f, goaldist = 0.0f, waydist = 0.0f;
    float direct = a->targetdistance2d;
    // The state handlers' plan starts from the height shifted by colposition and compares with the
    // flat distance already measured; other callers get a distance computed from the positions
    // given.
    if (states) {
        ay += a->colposition;
    } else {
        direct = zo_eng3d_getdistpoint(actor->posx, actor->posy, actor->posz, gx, gy, gz);
    }
    a->goalnode = zo_pathfind_findnode2d(graph, nullptr, id, gx, gy, gz, &radius, &goaldist);
    a->waynode =
        zo_pathfind_findnode2d(graph, nullptr, id, actor->posx, ay, actor->posz, &radius, &waydist);
    // Refuses the graph when getting on and off it costs as much as going direct. With 500 direct,
    // 200 to the first node and 150 from the last, the plan holds; with 300 and 250 it fails. Both
    // node fields are overwritten either way.
    if (a->goalnode < 0 || a->waynode < 0 || a->goalnode == a->waynode ||
        waydist + goaldist >= direct)
        return false;
    // Says that waynode has still to be reached; until waystep clears it, waypoint returns that
    // node.
    a->flags |= ZO_AUTOMAT_WAYSTART;
    float nx, ny, nz;
    zo_pathfind_getnodepos(graph, a->waynode, &nx, &ny, &nz);
    a->wantedangy = heading(a, nx, nz);
    return true;
}

int32_t waypoint(zo_tautomat *a, zo_tpathfind *graph, float *radius)
{
    int32_t point = a->waynode;
    if (!(a->flags & ZO_AUTOMAT_WAYSTART)) {
        float length = 0.0f;
        // Preset so that a search which finds no way leaves a negative point for the callers.
        point = -1;
        // The radius written here does not last, since the line below replaces it with the node's
        // own or 0.
        zo_pathfind_getnodeway(graph, a->waynode, a->goalnode, &point, radius, &length);
    }
    *radius = point >= 0 ? zo_pathfind_getnoderadius(graph, point) : 0.0f;
    return point;
}

int32_t waystep(zo_tautomat *a, zo_tpathfind *graph)
{
    const zo_tactor *actor = a->actor;
    float radius = 0.0f, px, py, pz;
    const int32_t point = waypoint(a, graph, &radius);
    if (point < 0)
        return 0; // no way from here: the blocked tests re-plan
    zo_pathfind_getnodepos(graph, point, &px, &py, &pz);
    // Measures to the whole stretch covered since the last position, so a fast automat that jumps
    // past a small node in one frame still counts as having reached it.
    if (zo_eng3d_getdistpointsegment(px, py, pz, actor->lastposx, actor->lastposy, actor->lastposz,
                                     actor->posx, actor->posy, actor->posz) > radius)
        return 0;
    if (point == a->goalnode)
        return 2;
    // Arriving at the first node only clears the flag, as waynode already names it. Later arrivals
    // move waynode on. Either must happen before the next waypoint call, which depends on both.
    if (a->flags & ZO_AUTOMAT_WAYSTART)
        a->flags &= ~ZO_AUTOMAT_WAYSTART;
    else
        a->waynode = point;
    const int32_t next = waypoint(a, graph, &radius);
    // If no way leads on, the old heading stays and the result is still 1.
    if (next >= 0) {
        zo_pathfind_getnodepos(graph, next, &px, &py, &pz);
        a->wantedangy = heading(a, px, pz);
    }
    return 1;
}

} // namespace zo_automatstep
