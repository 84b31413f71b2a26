// Player state handlers: stand and move, jump, land, fight, react to blows, die and
// lie dead, from the ten inputs of the player record.
#include "engine/3d/core/zo_eng3d.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_actor_collision.h"
#include "engine/base/zo_automat.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_base_run.h"
#include "engine/base/zo_player.h"
#include "engine/base/zo_weapon.h"
#include "engine/kernel/zo_driver.h"

// Holds one handler per player state, called by zo_player_manage on frames when no order holds the
// player. A handler asks for an animation, turns inputs into a push and a heading, sets the height
// itself during a jump, and may change the state, whose new handler then runs on the next frame at
// the earliest. The push goes from steerpush through toworld and is applied later by
// zo_player_manage as inertia. Since y grows downwards, a height at or beyond colposy means the
// ground is reached.
enum { WALKSET, RUNSET, CRAWLSET };

#define GA(slot) ZO_AUTOMAT_GA_##slot
// Movement slots by direction row, speed set and weapon in hand.
static const int32_t moveslots[8][3][2] = {
    {{GA(WALKUPLEFT), GA(WALKUPLEFTWEAPON)},
     {GA(RUNUPLEFT), GA(RUNUPLEFTWEAPON)},
     {GA(CRAWLUPLEFT), GA(CRAWLUPLEFTWEAPON)}},
    {{GA(WALKUPRIGHT), GA(WALKUPRIGHTWEAPON)},
     {GA(RUNUPRIGHT), GA(RUNUPRIGHTWEAPON)},
     {GA(CRAWLUPRIGHT), GA(CRAWLUPRIGHTWEAPON)}},
    {{GA(WALK), GA(WALKWEAPON)}, {GA(RUN), GA(RUNWEAPON)}, {GA(CRAWL), GA(CRAWLWEAPON)}},
    {{GA(WALKDOWNLEFT), GA(WALKDOWNLEFTWEAPON)},
     {GA(RUNDOWNLEFT), GA(RUNDOWNLEFTWEAPON)},
     {GA(CRAWLDOWNLEFT), GA(CRAWLDOWNLEFTWEAPON)}},
    {{GA(WALKDOWNRIGHT), GA(WALKDOWNRIGHTWEAPON)},
     {GA(RUNDOWNRIGHT), GA(RUNDOWNRIGHTWEAPON)},
     {GA(CRAWLDOWNRIGHT), GA(CRAWLDOWNRIGHTWEAPON)}},
    {{GA(WALKDOWN), GA(WALKDOWNWEAPON)},
     {GA(RUNDOWN), GA(RUNDOWNWEAPON)},
     {GA(CRAWLDOWN), GA(CRAWLDOWNWEAPON)}},
    {{GA(WALKLEFT), GA(WALKLEFTWEAPON)},
     {GA(RUNLEFT), GA(RUNLEFTWEAPON)},
     {GA(CRAWLLEFT), GA(CRAWLLEFTWEAPON)}},
    {{GA(WALKRIGHT), GA(WALKRIGHTWEAPON)},
     {GA(RUNRIGHT), GA(RUNRIGHTWEAPON)},
     {GA(CRAWLRIGHT), GA(CRAWLRIGHTWEAPON)}},
};
// The order must match the rows of moveslots: moveslots[DOWN][RUNSET][1] is the slot
// RUNDOWNWEAPON.
enum { UPLEFT, UPRIGHT, UP, DOWNLEFT, DOWNRIGHT, DOWN, LEFT, RIGHT };
#undef GA

// Needs an actor with an automat, which zo_player_manage has checked before it runs a handler.
static zo_tautomat *automatof(zo_tplayer *p)
{
    return p->actor->automat;
}

// Only requests the animation. zo_automat_updategroupanim runs after the handler, so the last
// request of a frame wins and a handler can set a default first.
static void setanim(zo_tautomat *a, int32_t slot)
{
    a->nextgroupanim = a->groupanim[slot];
}

static void idle(zo_tautomat *a)
{
    setanim(a, zo_automat_isarmed(a) ? ZO_AUTOMAT_GA_WAITWEAPON : ZO_AUTOMAT_GA_WAIT);
}

// Chooses the animation only; the displacement comes from steerpush.
static void move(zo_tplayer *p, int32_t row, int32_t set)
{
    zo_tautomat *a = automatof(p);
    setanim(a, moveslots[row][set][zo_automat_isarmed(a) ? 1 : 0]);
}

// Crawl wins over run when both keys are held. The jump handlers pass false, so in the air the
// crawl key does not slow the player.
static int32_t speedset(const zo_tplayer *p, bool crawl)
{
    if (crawl && p->keycrawl)
        return CRAWLSET;
    return p->keyrun ? RUNSET : WALKSET;
}

// Speeds of a set: forward, backward, left, right.
static void speeds(const zo_tautomat *a, int32_t set, float s[4])
{
    if (set == CRAWLSET) {
        s[0] = a->speedcrawl, s[1] = a->speedcrawldown;
        s[2] = a->speedcrawlleft, s[3] = a->speedcrawlright;
    } else if (set == RUNSET) {
        s[0] = a->speedrun, s[1] = a->speedrundown;
        s[2] = a->speedrunleft, s[3] = a->speedrunright;
    } else {
        s[0] = a->speedwalk, s[1] = a->speedwalkdown;
        s[2] = a->speedwalkleft, s[3] = a->speedwalkright;
    }
}

// The push from the direction inputs, in actor space.
static void steerpush(zo_tplayer *p, int32_t set)
{
    zo_tautomat *a = automatof(p);
    float s[4];
    speeds(a, set, s);
    // Starts from 0 each frame, or the last push would add up. Opposite keys subtract and
    // diagonals are not scaled: forward 4 with left 3 gives x -3 and z 4, a length of 5.
    a->framepushx = a->framepushz = 0.0f;
    if (p->keyup)
        a->framepushz += s[0];
    if (p->keydown)
        a->framepushz -= s[1];
    if (p->keyleft)
        a->framepushx -= s[2];
    if (p->keyright)
        a->framepushx += s[3];
}

// Transforms the push in place, so it must run once, after steerpush; a second call would
// transform the result again.
static void toworld(zo_tplayer *p)
{
    zo_tautomat *a = automatof(p);
    zo_actor_transformvector2d(p->actor, &a->framepushx, &a->framepushz);
}

static void steer(zo_tplayer *p, bool crawl)
{
    steerpush(p, speedset(p, crawl));
    toworld(p);
}

static void look(zo_tplayer *p)
{
    zo_tactor *actor = p->actor;
    automatof(p)->angy += p->keyturny;
    // Pitch wraps at 8192, so a negative pitch sits above 4096. From 0, a keyturnx of -100 gives
    // 8092, which passes a headangxmin of 7168, while -1200 gives 6992 and is held at 7168.
    int32_t h = (actor->headangx + p->keyturnx) & 8191;
    if (h > 4096 && h < p->headangxmin)
        h = p->headangxmin;
    if (h <= 4096 && h > p->headangxmax)
        h = p->headangxmax;
    actor->headangx = h;
}

// The jump curve of the automat's jump values, its timer advanced by the frame.
static float jumpcurve(zo_tautomat *a)
{
    // The call moves jumptimer on, so a handler makes it only once per frame.
    return zo_eng3d_getgravity(a->jumpstartheight, a->jumpspeed, &a->jumptimer, a->gravity,
                               zo_driver_gettimer());
}

// Turning, looking or the run key alone do not count as input. MOVING was set from the direction
// keys earlier in the same frame.
static bool anyinput(const zo_tplayer *p, bool fire)
{
    return (p->flags & ZO_PLAYER_MOVING) || p->keyjump || (fire && p->keyfire) || p->keycrawl;
}

// Compares animations, not slots, so two slots holding the same animation both match.
static bool isanim(const zo_tautomat *a, int32_t slot)
{
    return a->currentgroupanim == a->groupanim[slot];
}

int32_t zo_player_managestandard(zo_tplayer *p)
{
    zo_tactor *actor = p->actor;
    zo_tautomat *a = automatof(p);
    // A turn or hit animation already playing is kept until its key event or its wrap; others give
    // way to the waiting one at once. The movement choice below can still replace it.
    const bool turning = isanim(a, ZO_AUTOMAT_GA_TURNLEFT) || isanim(a, ZO_AUTOMAT_GA_TURNRIGHT) ||
                         isanim(a, ZO_AUTOMAT_GA_TURNLEFTWEAPON) ||
                         isanim(a, ZO_AUTOMAT_GA_TURNRIGHTWEAPON) || isanim(a, ZO_AUTOMAT_GA_HIT);
    const bool armed = zo_automat_isarmed(a) != 0;
    if (!turning || (actor->animevent & (ZO_ACTOR_ANIMEVENTKEY | ZO_ACTOR_ANIMWRAPPED))) {
        if (p->keycrawl) {
            setanim(a, armed ? ZO_AUTOMAT_GA_CRAWLWAITWEAPON : ZO_AUTOMAT_GA_CRAWLWAIT);
            a->headheight = a->headcrawlheight;
        } else {
            idle(a);
            a->headheight = a->headstandardheight;
        }
    }
    // Reached with the flag set when the disable message ran earlier in this same frame.
    if (p->flags & ZO_PLAYER_DISABLED)
        return 0;
    const int32_t set = speedset(p, true);
    steer(p, true);
    // Diagonals come first because the single key tests would match them too. With opposite keys
    // held, up wins over down and left over right.
    if (p->keyup && p->keyleft)
        move(p, UPLEFT, set);
    else if (p->keyup && p->keyright)
        move(p, UPRIGHT, set);
    else if (p->keyup)
        move(p, UP, set);
    else if (p->keydown && p->keyleft)
        move(p, DOWNLEFT, set);
    else if (p->keydown && p->keyright)
        move(p, DOWNRIGHT, set);
    else if (p->keydown)
        move(p, DOWN, set);
    else if (p->keyleft)
        move(p, LEFT, set);
    else if (p->keyright)
        move(p, RIGHT, set);
    look(p);
    // This is the inertia of the last frame, snapped to exactly 0 by zo_player_manage, so the turn
    // shows only for a player at rest. It replaces the animation chosen above.
    if (a->inertiax == 0.0f && a->inertiaz == 0.0f && p->keyturny != 0) {
        if (p->keycrawl)
            setanim(a, armed ? ZO_AUTOMAT_GA_CRAWLWEAPON : ZO_AUTOMAT_GA_CRAWL);
        else if (armed)
            setanim(a,
                    p->keyturny < 0 ? ZO_AUTOMAT_GA_TURNLEFTWEAPON : ZO_AUTOMAT_GA_TURNRIGHTWEAPON);
        else
            setanim(a, p->keyturny < 0 ? ZO_AUTOMAT_GA_TURNLEFT : ZO_AUTOMAT_GA_TURNRIGHT);
    }
    if (p->keyjump && actor->posy >= actor->colposy + a->colposition) {
        p->state = ZO_PLAYER_JUMPSTART;
        p->flags |= ZO_PLAYER_JUMPING;
        setanim(a, ZO_AUTOMAT_GA_JUMPSTART);
        // Clears the events of the animation before, since zo_player_managejumpstart would take an
        // old wrap for the end of the take-off.
        zo_actor_resetanimevent(actor);
        actor->posy = actor->colposy;
        // The curve starts 10 above the ground, 190 for a colposy of 200, so that its first values
        // do not count as a landing.
        a->jumpstartheight = actor->colposy - 10.0f;
        a->jumpspeed = a->jumpsize;
        a->jumptimer = zo_driver_gettimer();
    }
    // An armed player calls zo_weapon_fire on every frame the key is held. An unarmed one starts a
    // fight, but only with no direction key held.
    if (p->keyfire) {
        if (armed) {
            zo_weapon_fire(zo_automat_getcurrentweapon(a), actor->posx, actor->posy, actor->posz,
                           actor->headangx, a->angy, a->angz);
        } else if (!(p->flags & ZO_PLAYER_MOVING)) {
            p->state = ZO_PLAYER_FIGHT;
            setanim(a, ZO_AUTOMAT_GA_FIGHT);
        }
    }
    return 0;
}

int32_t zo_player_managejumpstart(zo_tplayer *p)
{
    zo_tactor *actor = p->actor;
    zo_tautomat *a = automatof(p);
    setanim(a, ZO_AUTOMAT_GA_JUMPSTART);
    p->flags |= ZO_PLAYER_JUMPING;
    steer(p, false);
    look(p);
    const float y = jumpcurve(a);
    // A collision during the take-off puts the player back on the ground, unlike in
    // zo_player_managejump, where it starts a fall.
    if (y >= actor->colposy || zo_actor_getlastcollision(actor)) {
        actor->posy = actor->colposy;
        p->state = ZO_PLAYER_JUMPEND;
    } else {
        actor->posy = y;
    }
    // Tested last, so the end of the animation wins over a landing found above. The jump values
    // are kept, and zo_player_managejump goes on along the same curve.
    if (actor->animevent & ZO_ACTOR_ANIMWRAPPED) {
        p->state = ZO_PLAYER_JUMP;
        setanim(a, ZO_AUTOMAT_GA_JUMP);
    }
    return 0;
}

int32_t zo_player_managejump(zo_tplayer *p)
{
    zo_tactor *actor = p->actor;
    zo_tautomat *a = automatof(p);
    setanim(a, ZO_AUTOMAT_GA_JUMP);
    p->flags |= ZO_PLAYER_JUMPING;
    steer(p, false);
    look(p);
    const float y = jumpcurve(a);
    if (y >= actor->colposy) {
        // Negative when the jump began above the landing ground: a start at 50 and ground at 200
        // give -150.
        a->lastjumplevel = a->jumpstartheight - actor->colposy;
        actor->posy = actor->colposy;
        p->state = ZO_PLAYER_JUMPEND;
        setanim(a, ZO_AUTOMAT_GA_JUMPEND);
        // zo_player_managejumpend waits for a wrap, which must come from the landing animation and
        // not from the jump's.
        zo_actor_resetanimevent(actor);
    } else if (zo_actor_getlastcollision(actor)) {
        // it ran into something: the jump becomes a fall from there
        actor->posy = y + (float)zo_driver_gettimer();
        // A new start height with no speed drops what was left of the upward motion.
        a->jumpstartheight = actor->posy;
        a->jumpspeed = 0.0f;
        a->jumptimer = zo_driver_gettimer();
    } else {
        actor->posy = y;
    }
    return 0;
}

int32_t zo_player_managejumpend(zo_tplayer *p)
{
    zo_tautomat *a = automatof(p);
    setanim(a, ZO_AUTOMAT_GA_JUMPEND);
    p->flags |= ZO_PLAYER_JUMPING;
    if (p->actor->animevent & ZO_ACTOR_ANIMWRAPPED) {
        p->state = ZO_PLAYER_STANDARD;
        idle(a);
    }
    look(p);
    // Any input, fire included, cuts the landing animation short.
    if (anyinput(p, true)) {
        p->state = ZO_PLAYER_STANDARD;
        idle(a);
    }
    return 0;
}

// The blow of the fight: the first actor in reach of a family the player may hit.
static void strike(zo_tplayer *p)
{
    zo_tactor *actor = p->actor;
    zo_tautomat *a = automatof(p);
    zo_tbase *base = main_tbase;
    if (!base || zo_automat_getnbfamily() == 0)
        return;
    // Takes the first match in table order, not the nearest, and stops there, so one blow hits one
    // actor at most.
    for (int32_t i = 0; i < base->nbactor; i++) {
        zo_tactor *k = &base->actor[i];
        if (k == actor || !k->automat)
            continue;
        if (zo_actor_getactordistance3d(actor, k) < a->distancetargetfight &&
            (zo_automat_getfamilyflag(a->family, k->automat->family) &
             ZO_AUTOMAT_FAMILYSTRIKEBACK)) {
            // power is the life one blow takes
            zo_automat_killlife(k->automat, a, a->power, 1);
            return;
        }
    }
}

int32_t zo_player_managefight(zo_tplayer *p)
{
    zo_tactor *actor = p->actor;
    zo_tautomat *a = automatof(p);
    setanim(a, ZO_AUTOMAT_GA_FIGHT);
    const int32_t set = speedset(p, true);
    steerpush(p, set);
    // Separate tests, unlike the chain in zo_player_managestandard: the last match decides, so up
    // with right shows the RIGHT row although the push keeps both directions.
    if (p->keyup)
        move(p, UP, set);
    if (p->keydown)
        move(p, DOWN, set);
    if (p->keyleft)
        move(p, LEFT, set);
    if (p->keyright)
        move(p, RIGHT, set);
    toworld(p);
    look(p);
    // The blow falls on the animation's key event, not on the key press, and the sound plays even
    // if strike finds nobody.
    if (actor->animevent & ZO_ACTOR_ANIMEVENTKEY) {
        zo_player_playsound(p, a->soundfight);
        strike(p);
    }
    // While fire is held the fight goes on. Once it is released, the fight stops at the
    // animation's wrap, or at once on a move, jump or crawl input.
    if (!p->keyfire) {
        if (actor->animevent & ZO_ACTOR_ANIMWRAPPED) {
            p->state = ZO_PLAYER_STANDARD;
            idle(a);
        }
        if (anyinput(p, false)) {
            p->state = ZO_PLAYER_STANDARD;
            idle(a);
        }
    }
    return 0;
}

int32_t zo_player_managehit(zo_tplayer *p)
{
    zo_tautomat *a = automatof(p);
    setanim(a, ZO_AUTOMAT_GA_HIT);
    if (p->actor->animevent & ZO_ACTOR_ANIMWRAPPED) {
        p->state = ZO_PLAYER_STANDARD;
        idle(a);
    }
    // An input ends the reaction early; without one it lasts until the animation wraps.
    if (anyinput(p, true)) {
        p->state = ZO_PLAYER_STANDARD;
        idle(a);
    }
    return 0;
}

int32_t zo_player_managedeath(zo_tplayer *p)
{
    zo_tautomat *a = automatof(p);
    setanim(a, ZO_AUTOMAT_GA_DEATH);
    if (p->actor->animevent & ZO_ACTOR_ANIMWRAPPED) {
        p->state = ZO_PLAYER_DEAD;
        setanim(a, ZO_AUTOMAT_GA_DEAD);
        // Orders left over from before the death must not wait for a revived player.
        zo_actor_freemessage(p->actor, -1);
    }
    return 0;
}

int32_t zo_player_managedead(zo_tplayer *p)
{
    zo_tautomat *a = automatof(p);
    // Covers life raised without a change of state; the script function ressurect sets both
    // itself.
    if (a->life > 0.0f) {
        p->state = ZO_PLAYER_STANDARD;
        return 0;
    }
    setanim(a, ZO_AUTOMAT_GA_DEAD);
    zo_actor_freemessage(p->actor, -1);
    // Messages of level 0 still run without life and may lower it further, so it is brought back
    // to -1 here.
    a->life = -1.0f;
    return 0;
}
