// Simple physics: the record, its attachment to an actor and the per-frame step.
#include "engine/base/zo_physic.h"

#include "engine/3d/core/zo_eng3d.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_actor_collision.h"
#include "engine/base/zo_automat.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_mem.h"

static zo_tglobalphysic globalphysic;
zo_tglobalphysic *const ptr_tglobalphysic = &globalphysic;

// Ground damping toward the force, and air damping, per millisecond; velocities
// closer to 0 than the limits stop.
static constexpr float GROUNDKEEP = 99.0f, AIRKEEP = 99.7f, FORCESHARE = 0.01f;
static constexpr float GROUNDSTOP = 0.001f, AIRSTOP = 0.01f;

void zo_physic_install(zo_tbase *base)
{
    ptr_tglobalphysic->base = base;
}

void zo_physic_uninstall() {}

zo_tphysic *zo_physic_new()
{
    zo_tphysic *physic =
        (zo_tphysic *)zo_mem_clearallocdebug(sizeof(zo_tphysic), __FILE__, __LINE__);
    physic->flags = ZO_PHYSIC_ACTIVE;
    physic->radius = ZO_PHYSIC_RADIUS;
    physic->height = ZO_PHYSIC_HEIGHT;
    physic->step = ZO_PHYSIC_STEP;
    physic->gravity = ZO_PHYSIC_GRAVITY;
    return physic;
}

// The actor lets go of the record only when it still holds this one.
static void detach(zo_tphysic *physic)
{
    if (physic->actor && physic->actor->physic == physic)
        physic->actor->physic = nullptr;
    physic->actor = nullptr;
}

void zo_physic_free(zo_tphysic *physic)
{
    if (!physic)
        return;
    detach(physic);
    zo_mem_deallocdebug(physic, __FILE__, __LINE__);
}

void *zo_physic_getparentclass(zo_tphysic *physic)
{
    return physic ? physic->parent : nullptr;
}

void zo_physic_setparentclass(zo_tphysic *physic, void *parent, zo_tphysiccallback callback)
{
    if (!physic)
        return;
    physic->parent = parent;
    physic->callback = callback;
}

zo_tactor *zo_physic_getactor(zo_tphysic *physic)
{
    return physic ? physic->actor : nullptr;
}

void zo_physic_setactor(zo_tphysic *physic, zo_tactor *actor)
{
    if (!physic)
        return;
    detach(physic);
    if (!actor)
        return;
    // one record per actor: the one it held lets go of it
    zo_tphysic *previous = (zo_tphysic *)actor->physic;
    if (previous && previous != physic)
        previous->actor = nullptr;
    physic->actor = actor;
    actor->physic = physic;
}

int32_t zo_physic_gettype(zo_tphysic *physic)
{
    return physic ? physic->type : 0;
}

void zo_physic_settype(zo_tphysic *physic, int32_t type)
{
    if (physic)
        physic->type = type;
}

float zo_physic_getgravity(zo_tphysic *physic)
{
    return physic ? physic->gravity : 0.0f;
}

void zo_physic_setgravity(zo_tphysic *physic, float gravity)
{
    if (physic)
        physic->gravity = gravity;
}

static bool displayed(const zo_tactor *actor)
{
    return (actor->flags & ZO_ACTOR_DISPLAY) != 0;
}

// Both actors of a contact get a forced collision for their next test.
static void contact(zo_tactor *actor, zo_tactor *other)
{
    if (zo_actor_recalecol2dactor(actor, other)) {
        actor->flags |= ZO_ACTOR_FORCECOLLISION;
        other->flags |= ZO_ACTOR_FORCECOLLISION;
    }
}

static void contacts(zo_tactor *actor)
{
    zo_tbase *base = ptr_tglobalphysic->base;
    if (!base)
        return;
    // actors driven by an active automat, then actors moved by an active record
    for (int32_t i = 0; i < base->nbactor; i++) {
        zo_tactor *other = &base->actor[i];
        if (other->automat && (other->automat->flags & ZO_AUTOMAT_ENABLED) && displayed(other))
            contact(actor, other);
    }
    for (int32_t i = 0; i < base->nbactor; i++) {
        zo_tactor *other = &base->actor[i];
        const zo_tphysic *p = (const zo_tphysic *)other->physic;
        if (p && (p->flags & ZO_PHYSIC_ACTIVE) && displayed(other))
            contact(actor, other);
    }
}

// n one-millisecond steps of the damped velocity; answers the distance covered.
static float damp(float *velocity, int32_t n, float keep, float force, float stop)
{
    float offset = 0.0f;
    for (int32_t k = 0; k < n; k++) {
        *velocity = *velocity * keep / 100.0f + FORCESHARE * force;
        offset += *velocity;
    }
    if (*velocity > -stop && *velocity < stop)
        *velocity = 0.0f;
    return offset;
}

void zo_physic_manage(zo_tphysic *physic)
{
    if (!physic || !physic->actor || !(physic->flags & ZO_PHYSIC_ACTIVE) ||
        !displayed(physic->actor))
        return;
    zo_tactor *actor = physic->actor;
    contacts(actor);

    const float floor = actor->colposy; // found by the last 2D test
    const int32_t n = zo_driver_gettimer();
    const float t = zo_driver_getftimer();
    float ox, oz;
    if (!(physic->flags & ZO_PHYSIC_FALLING)) {
        if (actor->posy >= floor + physic->step) {
            actor->posy = floor;
        } else {
            physic->flags |= ZO_PHYSIC_FALLING;
            physic->fallstart = actor->posy;
            physic->fallspeed = 0.0f;
            physic->fallclock = 0;
        }
        ox = damp(&physic->velocityx, n, GROUNDKEEP, physic->forcex, GROUNDSTOP);
        oz = damp(&physic->velocityz, n, GROUNDKEEP, physic->forcez, GROUNDSTOP);
        ox += physic->speedx * t;
        oz += physic->speedz * t;
    } else {
        // the curve is read at the clock before this frame advances it
        const float y = zo_eng3d_getgravity(physic->fallstart, physic->fallspeed,
                                            &physic->fallclock, physic->gravity, n);
        if (y >= floor) {
            actor->posy = floor;
            physic->fallheight = physic->fallstart - actor->posy;
            physic->flags &= ~ZO_PHYSIC_FALLING;
        } else {
            actor->posy = y;
        }
        ox = damp(&physic->velocityx, n, AIRKEEP, 0.0f, AIRSTOP);
        oz = damp(&physic->velocityz, n, AIRKEEP, 0.0f, AIRSTOP);
        ox += physic->speedx * t * t;
        oz += physic->speedz * t * t;
    }
    zo_actor_move(actor, ox, 0.0f, oz);
    zo_actor_testcol2d(actor, actor->colcylinderid, physic->step, physic->radius, physic->height);
}
