// Players: the record, linking to an automat's actor, the frame step (inputs, ground,
// orders or state, inertia, move, tilt) and the player's own message handlers.
#include "engine/base/zo_player.h"

#include "engine/3d/core/zo_eng3d.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_actor_collision.h"
#include "engine/base/zo_automat.h"
#include "engine/base/zo_automat_step.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_base_run.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_mem.h"
#include "engine/media/zo_sound.h"

// Steps one player per call: zo_player_manage turns the input fields into flags, settles the actor
// on the ground or starts a fall, then lets either a queued order or the handler of the current
// state write the automat's push, heading and animation. Inertia, movement, collision and tilt are
// worked out afterwards from those values. The handler tables are shared by all players and filled
// by zo_player_new, so a player must have been created through it before one is managed.
static const char player_source[] = "zo_player.cpp";

// One instance serves every player, so current names a single player at a time.
static zo_tglobalplayer globalplayer;
zo_tglobalplayer *const ptr_tglobalplayer = &globalplayer;

static int32_t managemessagedisable(zo_tautomat *automat, void *message);
static int32_t managemessagekilllife(zo_tautomat *automat, void *message);

// Rewrites the shared handler tables on each call, then returns a zeroed record, which starts in
// ZO_PLAYER_STANDARD because that state is 0.
zo_tplayer *zo_player_new()
{
    // The order must follow the state enum, since player->state is the index.
    static const zo_tplayerstate states[ZO_PLAYER_NBSTATE] = {
        zo_player_managestandard, zo_player_managejumpstart, zo_player_managejump,
        zo_player_managejumpend,  zo_player_managefight,     zo_player_managehit,
        zo_player_managedeath,    zo_player_managedead,
    };
    // kind 8 (followpath) has no player handler of its own
    static const zo_tplayermessage messages[ZO_AUTOMAT_NBMESSAGE] = {
        managemessagedisable,
        zo_automat_managemessagesleep,
        zo_automat_managemessagewait,
        zo_automat_managemessageanim,
        managemessagekilllife,
        zo_automat_managemessagesettarget,
        zo_automat_managemessagemovetoactor,
        zo_automat_managemessagemovetopos,
        nullptr,
        zo_automat_managemessageturntoang,
        zo_automat_managemessageturntoactor,
        zo_automat_managemessagefire,
    };
    zo_tglobalplayer *g = ptr_tglobalplayer;
    for (int32_t i = 0; i < ZO_PLAYER_NBSTATE; i++)
        g->state[i] = states[i];
    for (int32_t i = 0; i < ZO_AUTOMAT_NBMESSAGE; i++)
        g->message[i] = messages[i];
    return (zo_tplayer *)zo_mem_clearallocdebug((int32_t)sizeof(zo_tplayer), player_source,
                                                __LINE__);
}

void zo_player_free(zo_tplayer *player)
{
    if (!player)
        return;
    // The callback gets the parent, not the record, and runs while the record is still whole.
    if (player->parent && player->callback)
        player->callback(player->parent);
    player->parent = nullptr;
    player->callback = nullptr;
    // managemessagedisable and managemessagekilllife reach the player through current, so it must
    // not outlive the record.
    if (ptr_tglobalplayer->current == player)
        ptr_tglobalplayer->current = nullptr;
    zo_mem_deallocdebug(player, player_source, __LINE__);
}

void zo_player_setactor(zo_tplayer *player, zo_tactor *actor)
{
    if (!player || !actor || !actor->automat)
        return;
    player->actor = actor;
    actor->automat->player = player;
}

int32_t zo_player_getflag(zo_tplayer *player)
{
    return player ? player->flags : 0;
}

// The name must not be null; an empty one plays nothing.
void zo_player_playsound(zo_tplayer *player, const char *name)
{
    zo_tactor *actor = player->actor;
    if (!name[0] || !actor)
        return;
    float cx, cy, cz;
    int32_t ax, ay, az;
    zo_base_getcamerapos(main_tbase, &cx, &cy, &cz);
    zo_base_getcameraang(main_tbase, &ax, &ay, &az);
    zo_sound_play3d(name, cx, cy, cz, ax, ay, az, actor->posx, actor->posy, actor->posz, 255, 256,
                    2000.0f, 0);
}

// ---------------------------------------------------------------------------------
// Messages

int32_t zo_player_managemessage(zo_tplayer *player)
{
    zo_tglobalplayer *g = ptr_tglobalplayer;
    zo_tactor *actor = player->actor;
    zo_tautomat *a = actor->automat;
    const int32_t id = ptr_tglobalautomat->messageid;
    // The message handlers receive only the automat, so the player is handed to them through
    // current.
    g->current = player;
    int32_t kind = 0, level = 0, classid = -1;
    zo_tactormessage *m = zo_actor_getnextmessage(actor, &kind, &level, &classid);
    while (m && classid == id) {
        // A player without life drops messages of nonzero level unrun; those of level 0 still go
        // to their handler.
        if (a->life <= 0.0f && level != 0) {
            zo_actor_popmessage(actor, id);
        } else if (kind < 0 || kind >= ZO_AUTOMAT_NBMESSAGE) {
            zo_actor_popmessage(actor, id); // no handler for that kind: removed unrun
        } else {
            // an empty slot runs the automat's own handler of that kind
            zo_tplayermessage handler = g->message[kind];
            if (!handler)
                handler = ptr_tglobalautomat->message[kind];
            // A nonzero result means the order goes on holding the player, so the rest of the
            // queue waits. On 0 the loop asks for the next message, which is why the handlers of
            // this file pop theirs before they return 0.
            if (handler && handler(a, m))
                return 1;
            if (!handler)
                zo_actor_popmessage(actor, id);
        }
        classid = -1;
        m = zo_actor_getnextmessage(actor, &kind, &level, &classid);
    }
    return 0;
}

// The flag stops zo_player_manage from the next frame on. The current frame still runs its state
// handler, and zo_player_managestandard tests the flag itself.
static int32_t managemessagedisable(zo_tautomat *automat, void *)
{
    zo_tplayer *player = ptr_tglobalplayer->current;
    if (player)
        player->flags |= ZO_PLAYER_DISABLED;
    zo_automat_disable(automat);
    zo_actor_popmessage(automat->actor, ptr_tglobalautomat->messageid);
    return 0;
}

static int32_t managemessagekilllife(zo_tautomat *automat, void *message)
{
    auto *m = (zo_tactormessage *)message;
    zo_actor_readmessagevoid(m, 0); // the attacker plays no part for a player
    const float amount = zo_actor_readmessagefloat(m, 1);
    const int32_t hitreaction = zo_actor_readmessageint(m, 2);
    zo_actor_popmessage(automat->actor, ptr_tglobalautomat->messageid);
    zo_tplayer *player = ptr_tglobalplayer->current;
    automat->life -= amount;
    // An overshoot is levelled to -1: life 30 less 50 gives -20, stored as -1. The state is left
    // alone here, because the next zo_player_manage finds the life gone and sets DEATH.
    if (automat->life <= 0.0f) {
        automat->life = -1.0f;
        if (player)
            zo_player_playsound(player, automat->sounddead);
    } else if (hitreaction != 0 && player) {
        // A fighting player keeps its state and animation and only sounds the hit.
        if (player->state != ZO_PLAYER_FIGHT) {
            player->state = ZO_PLAYER_HIT;
            automat->nextgroupanim = automat->groupanim[ZO_AUTOMAT_GA_HIT];
        }
        zo_player_playsound(player, automat->soundhit);
    }
    return 0;
}

// ---------------------------------------------------------------------------------
// Frame step

void zo_player_manage(zo_tplayer *player)
{
    if (!player || !player->actor || !player->actor->automat)
        return;
    if (player->flags & ZO_PLAYER_DISABLED)
        return;
    zo_tactor *actor = player->actor;
    zo_tautomat *a = actor->automat;

    // JUMPING is dropped here with the rest, so it lasts only while a handler sets it again each
    // frame.
    player->flags &= ZO_PLAYER_DISABLED;
    if (player->keyup || player->keydown || player->keyleft || player->keyright)
        player->flags |= ZO_PLAYER_MOVING;
    if (player->keyrun)
        player->flags |= ZO_PLAYER_RUNNING;
    if (player->keycrawl)
        player->flags |= ZO_PLAYER_CRAWLING;

    if (a->life > 0.0f) {
        if (player->state != ZO_PLAYER_JUMPSTART && player->state != ZO_PLAYER_JUMP) {
            // y grows downwards, so a larger posy is lower. With colposy 100 and colposition -20,
            // a posy of 85 passes the limit of 80 and is set to 100, while 70 is too high and
            // starts a fall.
            if (actor->posy >= actor->colposy + a->colposition) {
                actor->posy = actor->colposy;
            } else {
                // A fall is a jump with no starting speed, so zo_player_managejump handles both.
                player->state = ZO_PLAYER_JUMP;
                a->jumpstartheight = actor->posy;
                a->jumpspeed = 0.0f;
                a->jumptimer = 0;
            }
        }
    } else {
        // Without life the player is held on the ground, and a state other than DEAD is put back
        // to DEATH every frame.
        actor->posy = actor->colposy;
        if (player->state != ZO_PLAYER_DEAD)
            player->state = ZO_PLAYER_DEATH;
    }

    if (zo_player_managemessage(player)) {
        zo_automat_updategroupanim(a);
    } else if (player->state >= 0 && player->state < ZO_PLAYER_NBSTATE) {
        // a state a script set outside the table runs no handler
        ptr_tglobalplayer->state[player->state](player);
    }
    zo_automat_updategroupanim(a);

    const int32_t t = zo_driver_gettimer();
    const float px = 0.01f * a->framepushx, pz = 0.01f * a->framepushz;
    float sx = 0.0f, sz = 0.0f;
    // One pass per timer tick makes the build-up follow elapsed time, not the number of frames.
    // Each pass keeps 99% of the inertia and adds 1% of the push, so inertia nears the push: a
    // push of 2 from rest gives 0.02, then 0.0398, and a distance of 0.0598 after two ticks.
    for (int32_t i = 0; i < t; i++) {
        a->inertiax = 99.0f * a->inertiax / 100.0f + px;
        sx += a->inertiax;
        a->inertiaz = 99.0f * a->inertiaz / 100.0f + pz;
        sz += a->inertiaz;
    }
    // Decay alone would leave a tiny remainder for long, and zo_player_managestandard compares
    // inertia with exactly 0 before it shows a turn on the spot.
    if (a->inertiax > -0.001f && a->inertiax < 0.001f)
        a->inertiax = 0.0f;
    if (a->inertiaz > -0.001f && a->inertiaz < 0.001f)
        a->inertiaz = 0.0f;
    const float f = zo_driver_getftimer();
    // The vertical step is 0 because the ground test and the jump handlers write posy directly.
    zo_actor_move(actor, sx + a->framevelocityx * f, 0.0f, sz + a->framevelocityz * f);
    zo_actor_testcol2d(actor, actor->colcylinderid, a->colposition, a->colcylinder, a->colsphere);

    int32_t tx = 0, tz = 0;
    if (a->flags & (ZO_AUTOMAT_TILTX | ZO_AUTOMAT_TILTZ))
        zo_eng3d_normaltoangle(actor->colnormx, actor->colnormy, actor->colnormz, &tx, a->angy,
                               &tz);
    a->angx = (a->flags & ZO_AUTOMAT_TILTX) ? tx : 0;
    a->angz = (a->flags & ZO_AUTOMAT_TILTZ) ? tz : 0;

    // The handlers change the automat's heading; the actor's angles are only copied from the
    // automat at the end of the step.
    actor->angx = a->angx;
    actor->angy = a->angy;
    actor->angz = a->angz;
}
