// Bases: one frame of the installed base. Start-manage opens it (clock, previous
// positions, event-box sectors, the frame's lights, world display start), end-manage
// runs the script passes, the behaviour steps and the animation of every actor and
// projectile, then the display pass; flush ends the 3D frame and reports a quit.
#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_automat.h"
#include "engine/base/zo_automat_step.h"
#include "engine/base/zo_base_runintern.h"
#include "engine/base/zo_eventbox.h"
#include "engine/base/zo_light.h"
#include "engine/base/zo_physic.h"
#include "engine/base/zo_player.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_sys.h"
#include "engine/media/zo_sound.h"
#include "engine/script/zo_vub.h"
#include "engine/script/zo_vubtools.h"

// Wording of the assertions below; each is raised when a flag in base->flags does not match the
// call being made.
static const char msg_notinstalled[] = "Error, base is not installed!";
static const char msg_managing[] = "Error, base is allready managing!";
static const char msg_notmanaging[] = "Error, base is not managing!";

// States of an actor's kept sound, and the flag of a looping one.
enum { SOUND_NONE = 0, SOUND_WAITING = 1, SOUND_PLAYING = 2 };
// Tested against soundflags, the same bits handed to zo_sound_play3d, to choose between waiting
// and ending once the camera leaves.
static const int32_t SOUND_LOOP = 0x04;

// Blend factor gained per millisecond of frame time.
static const float blend_rate = 0.003f;

// The caller passes its own __LINE__, so the assertion points at the entry point that was called
// and not at this helper.
static void checkinstalled(zo_tbase *base, int32_t line)
{
    if (!(base->flags & ZO_BASE_INSTALLED))
        zo_sys_assert(msg_notinstalled, zo_base_runsource, line);
}

// Must be paired with zo_base_endmanage, which clears ZO_BASE_MANAGING; a second start before that
// raises the assertion.
void zo_base_startmanage(zo_tbase *base)
{
    if (!base)
        return;
    checkinstalled(base, __LINE__);
    if (base->flags & ZO_BASE_MANAGING)
        zo_sys_assert(msg_managing, zo_base_runsource, __LINE__);
    // Cleared once per frame so that zo_base_forcemanageautomat can do its work again, whether
    // called early or from end-manage.
    base->flags &= ~ZO_BASE_AUTOMATMANAGED;
    base->flags |= ZO_BASE_MANAGING;
    base->clock += zo_driver_gettimer();
    // Taken before any script, physics or automat of this frame runs, so lastpos holds the
    // position the previous frame ended with.
    for (int32_t i = 0; i < base->nbactor; i++) {
        zo_tactor *a = &base->actor[i];
        a->lastposx = a->posx, a->lastposy = a->posy, a->lastposz = a->posz;
    }
    for (zo_tactor *p = zo_base_firstprojectile(base); p; p = zo_base_nextprojectile(base, p))
        p->lastposx = p->posx, p->lastposy = p->posy, p->lastposz = p->posz;
    for (int32_t i = zo_xarray_getnbcell(base->eventbox) - 1; i >= 0; i--) {
        // A list cell can yield no box, hence the test. The box's former sector is passed in along
        // with its position, and the result replaces it.
        zo_teventbox *box = zo_base_eventboxat(base, i);
        if (box)
            box->currentsector = zo_world3d_testsector(base->world, box->currentsector, box->posx,
                                                       box->posy, box->posz);
    }
    zo_base_startdisplay(base);
}

void zo_base_startdisplay(zo_tbase *base)
{
    if (!base)
        return;
    // Undoes the mark left by zo_base_forcedisplay, so the new frame's display pass is accepted
    // again.
    base->flags &= ~ZO_BASE_DISPLAYENDED;
    // The display lock skips only the lights; the camera, the world display start and the hook
    // below still run.
    if (!(base->flags & ZO_BASE_LOCKDISPLAY))
        for (int32_t i = 0; i < base->nblight; i++)
            zo_base_launchimmediatelight(base, &base->light[i], 0, 0.0f, 0.0f, 0.0f, 0, 0, 0, 0.0f,
                                         0);
    zo_world3d_setcamera(base->world, base->cameraangx, base->cameraangy, base->cameraangz,
                         base->cameraposx, base->cameraposy, base->cameraposz);
    // Start-manage has already added this frame's time to the clock, so the world is displayed at
    // the new time.
    zo_world3d_startdisplay(base->world, base->clock);
    zo_base_runhook(ZO_HOOK_zo_base_display3dbegincb, base);
}

// One pass over the projectiles: their "manage" labels, then the removal of those
// flagged for it. Answers whether one asked for another pass.
static bool manageprojectiles(zo_tbase *base, int32_t pass)
{
    bool more = false;
    for (zo_tactor *p = zo_base_firstprojectile(base); p;) {
        // The successor is fetched first because p may be removed from the list below.
        zo_tactor *next = zo_base_nextprojectile(base, p);
        const int32_t label = p->label[ZO_BASE_LABELMANAGE];
        // Pass 0 ignores the result left from the previous frame; later passes run only
        // projectiles whose last answer was nonzero.
        if (p->vubclass && label >= 0 && (pass == 0 || p->lastresult)) {
            zo_vub_pushint(pass);
            p->lastresult = zo_base_runactorlabel(p, label);
            more |= p->lastresult != 0;
        }
        // Checked even for projectiles whose label did not run in this pass. The sound is stopped
        // while p is still in the list, before its cell is given back.
        if (p->flags & ZO_ACTOR_REMOVE) {
            zo_actor_stopsound(p);
            zo_base_removeprojectile(base, p);
        }
        p = next;
    }
    return more;
}

// The "manage" passes of the base class, the manage hook, the actors and the
// projectiles, repeated while one of them asks for more.
static void managepasses(zo_tbase *base)
{
    // Read once, so a script that changes the lock during the passes does not alter which
    // participants they include. End-manage reads the flag afresh afterwards.
    const bool locked = (base->flags & ZO_BASE_LOCK) != 0;
    int32_t hookanswer = 0;
    for (int32_t pass = 0;; pass++) {
        bool more = false;
        const int32_t label = base->label[ZO_BASE_LABELMANAGE];
        // The base class label and the hook run even when the base is locked; only actors and
        // projectiles are left out.
        if (base->baseclass && label >= 0 && (pass == 0 || base->lastresult)) {
            zo_vub_pushint(pass);
            base->lastresult = zo_base_runlabel(base->baseclass, label);
            more |= base->lastresult != 0;
        }
        if (zo_plugin_gethook(ZO_HOOK_zo_base_managecb) && (pass == 0 || hookanswer)) {
            // The hook's answer lives in a local, so unlike lastresult it starts from zero each
            // frame.
            hookanswer = zo_base_runhookint(ZO_HOOK_zo_base_managecb, base, pass);
            more |= hookanswer != 0;
        }
        if (!locked) {
            for (int32_t i = 0; i < base->nbactor; i++) {
                zo_tactor *a = &base->actor[i];
                const int32_t al = a->label[ZO_BASE_LABELMANAGE];
                if (!a->vubclass || al < 0 || (pass > 0 && !a->lastresult))
                    continue;
                zo_vub_pushint(pass);
                a->lastresult = zo_base_runactorlabel(a, al);
                more |= a->lastresult != 0;
            }
            more |= manageprojectiles(base, pass);
        }
        if (!more)
            return;
        // Stops participants that never answer zero: with a limit of 257, passes 0 to 256 run, and
        // if the last still asks for more an error is reported and the frame goes on.
        if (pass + 1 >= ZO_BASE_MAXPASS) {
            zo_vubtools_error(zo_base_runsource, __LINE__);
            return;
        }
    }
}

void zo_base_endmanage(zo_tbase *base)
{
    if (!base)
        return;
    checkinstalled(base, __LINE__);
    if (!(base->flags & ZO_BASE_MANAGING))
        zo_sys_assert(msg_notmanaging, zo_base_runsource, __LINE__);
    // Order matters from here: scripts run first, then physics and automats, then animation, so
    // the display pass shows the state all of them produced.
    zo_sound_mixer();
    managepasses(base);
    if (!(base->flags & ZO_BASE_LOCK)) {
        // Does nothing if it was already called between start-manage and here, since the flag it
        // sets lasts until the next start.
        zo_base_forcemanageautomat(base);
        for (int32_t i = 0; i < base->nbactor; i++)
            zo_base_manageactor(base, &base->actor[i]);
        for (zo_tactor *p = zo_base_firstprojectile(base); p;) {
            zo_tactor *next = zo_base_nextprojectile(base, p);
            zo_base_manageactor(base, p);
            p = next;
        }
    }
    zo_base_enddisplay(base);
    // Cleared last, so scripts, hooks and the display pass still see the base as managing.
    base->flags &= ~ZO_BASE_MANAGING;
}

int32_t zo_base_flush(zo_tbase *base)
{
    if (!base)
        return -1;
    checkinstalled(base, __LINE__);
    zo_eng3d_flush();
    zo_eng3d_clearscreen();
    // The request is consumed here: with quitvalue 3 this call returns 3, and the next returns -1
    // unless the flag is set again. A quitvalue of -1 cannot be told from no request.
    if (base->flags & ZO_BASE_QUIT) {
        base->flags &= ~ZO_BASE_QUIT;
        return base->quitvalue;
    }
    return -1;
}

int32_t zo_base_manage(zo_tbase *base)
{
    if (!base)
        return -1;
    zo_base_startmanage(base);
    zo_base_endmanage(base);
    return zo_base_flush(base);
}

void zo_base_forcemanageautomat(zo_tbase *base)
{
    if (!base)
        return;
    checkinstalled(base, __LINE__);
    // A locked base returns without setting the flag, so a call after unlocking in the same frame
    // still does the work.
    if (base->flags & (ZO_BASE_AUTOMATMANAGED | ZO_BASE_LOCK))
        return;
    for (int32_t i = 0; i < base->nbactor; i++) {
        zo_tactor *a = &base->actor[i];
        // Each actor is completed before the next, so a later actor's physics runs after the
        // automats of earlier ones.
        if (a->physic)
            zo_physic_manage((zo_tphysic *)a->physic);
        if (a->automat) {
            zo_automat_manage(a->automat);
            // The automat pointer is read again because its step may have cleared it; a player is
            // reached only through its automat.
            if (a->automat && a->automat->player)
                zo_player_manage(a->automat->player);
        }
    }
    base->flags |= ZO_BASE_AUTOMATMANAGED;
}

void zo_base_forcedisplay(zo_tbase *base)
{
    if (!base)
        return;
    checkinstalled(base, __LINE__);
    zo_base_enddisplay(base);
    // Set after the pass, not before, because the flag is what makes a later display pass of this
    // frame be refused.
    base->flags |= ZO_BASE_DISPLAYENDED;
}

// Advances the animation by the hook of a custom skin, else by the skin.
static int32_t updateanim(zo_tactor *actor)
{
    zo_tmodel *model = actor->model;
    if (model && model->customskin) {
        zo_tplugincallback *hook = zo_plugin_gethook(ZO_HOOK_zo_skin_updateanimcb);
        // Without a hook a custom skin reports no events and nextanimcount keeps its value.
        if (!hook)
            return 0;
        zo_plugin_callbacksetvoidparameter(0, actor);
        zo_plugin_callbacksetintparameter(1, actor->currentanim);
        zo_plugin_callbacksetintparameter(2, actor->animcount);
        // Passed by address, so the hook can rewrite the count the next frame starts from.
        zo_plugin_callbacksetvoidparameter(3, &actor->nextanimcount);
        return zo_plugin_callbackrunintfunction(hook);
    }
    return zo_skin_updateanim(model ? model->skin : nullptr, actor->currentanim, actor->animcount,
                              &actor->nextanimcount);
}

// The actor's kept sound plays while the camera is within its distance; a looping one
// waits to start again when the camera comes back.
static void managesound(zo_tbase *base, zo_tactor *a)
{
    if (a->soundstate == SOUND_NONE)
        return;
    const float dx = a->posx - base->cameraposx, dy = a->posy - base->cameraposy,
                dz = a->posz - base->cameraposz;
    // Squared distances avoid a square root, and the limit itself is outside: an offset of (6, 8,
    // 0) with a distance of 10 gives 100 < 100, so it is out of range.
    const bool inrange = dx * dx + dy * dy + dz * dz < a->sounddistance * a->sounddistance;
    if (a->soundstate == SOUND_WAITING && inrange) {
        a->soundvoice = zo_sound_play3d(a->soundname, base->cameraposx, base->cameraposy,
                                        base->cameraposz, base->cameraangx, base->cameraangy,
                                        base->cameraangz, a->posx, a->posy, a->posz, a->soundvolume,
                                        a->soundpitch, a->sounddistance, a->soundflags);
        // When no voice was obtained the state stays waiting, and the start is tried again next
        // frame.
        if (a->soundvoice != -1)
            a->soundstate = SOUND_PLAYING;
    } else if (a->soundstate == SOUND_PLAYING && inrange) {
        zo_sound_update3d(a->soundvoice, base->cameraposx, base->cameraposy, base->cameraposz,
                          base->cameraangx, base->cameraangy, base->cameraangz, a->posx, a->posy,
                          a->posz, a->soundvolume, a->soundpitch, a->sounddistance);
    } else if (a->soundstate == SOUND_PLAYING) {
        zo_sound_stop(a->soundvoice);
        // A sound that does not loop is dropped for good here, while a looping one can start
        // again.
        a->soundstate = (a->soundflags & SOUND_LOOP) ? SOUND_WAITING : SOUND_NONE;
    }
}

void zo_base_manageactor(zo_tbase *base, zo_tactor *actor)
{
    if (!base || !actor)
        return;
    zo_tskin *skin = actor->model ? actor->model->skin : nullptr;
    // Kept before the counts move on, because a blend may have to continue from the old animation
    // at the point it had reached.
    const int32_t oldanim = actor->currentanim;
    const int32_t oldcount = actor->animcount;
    // The frame covers the span from animcount to nextanimcount. With 100 and 116 and a 16 ms
    // timer it becomes 116 to 132; a paused actor gets 116 to 116, an empty span.
    actor->animcount = actor->nextanimcount;
    if (!(actor->flags & ZO_ACTOR_PAUSEANIM))
        actor->nextanimcount += zo_driver_gettimer();

    actor->animevent = 0;
    const bool changed = actor->nextanim != actor->currentanim;
    // A requested change overrides the advance just made: both counts restart at the new
    // animation's initial count, so its first span is empty.
    if (changed) {
        actor->currentanim = actor->nextanim;
        actor->animevent = ZO_ACTOR_ANIMCHANGED;
        actor->animcount = zo_actor_initanim(actor, actor->currentanim);
        actor->nextanimcount = actor->animcount;
    }

    if (actor->flags & ZO_ACTOR_BLENDANIM) {
        // At 0.003 per millisecond a 16 ms frame adds 0.048, and a blend from 0 takes about 333
        // ms.
        if (actor->blendfactor >= 1.0f)
            actor->blendfactor = 1.0f;
        else
            actor->blendfactor += zo_driver_getftimer() * blend_rate;
        // Comes after the growth step, so a new blend begins exactly at the factor set here.
        if (changed) {
            actor->blendanim = zo_skin_initanimblendanim(skin, oldanim, actor->currentanim);
            // Blending an animation with itself has no effect, so the blend counts as finished at
            // once.
            if (actor->blendanim == actor->currentanim) {
                actor->blendfactor = 1.0f;
            } else {
                // If the blend source is the old animation it resumes at its old count; any other
                // source starts from its own initial count.
                actor->blendanimcount = actor->blendanim == oldanim
                                            ? oldcount
                                            : zo_actor_initanim(actor, actor->blendanim);
                actor->blendfactor =
                    zo_skin_initanimblend(skin, actor->blendanim, actor->currentanim);
            }
        }
    } else {
        actor->blendfactor = 1.0f;
    }

    // Combined with OR so that the change event set above survives alongside the events of the
    // animation.
    actor->animevent |= updateanim(actor);
    managesound(base, actor);
}
