// Simple physics of an actor: it keeps the actor on the floor its 2D collision test
// found, lets it fall under gravity when the floor drops away by more than a step,
// moves it with damped horizontal motion and flags contacts with other actors. Time is
// the driver's frame duration in milliseconds; y grows downward.
#pragma once

#include <cstdint>

struct zo_tactor;
struct zo_tbase;
struct zo_tvub;

typedef void (*zo_tphysiccallback)(void *parent);

// Record flags.
enum {
    ZO_PHYSIC_ACTIVE = 1,
    ZO_PHYSIC_FALLING = 2,
};

struct zo_tphysic {
    void *parent;                // script-visible wrapper, not owned
    zo_tphysiccallback callback; // kept with the wrapper, never called here
    zo_tactor *actor;            // the actor moved; it points back to the record
    int32_t flags;
    int32_t type;               // kept for scripts, not read by the step
    float radius, height;       // collision cylinder given to the actor's 2D test
    float step;                 // floor margin: put onto the floor from floor + step on
    float speedx, speedz;       // constant horizontal speed, units per millisecond
    float forcex, forcez;       // what the ground velocity tends to
    float velocityx, velocityz; // damped horizontal velocity, units per millisecond
    float gravity;              // a fall from rest covers gravity * t * t in t ms
    float fallspeed;            // upward speed when the fall began
    float fallstart;            // y where the fall began
    float fallheight;           // fall start minus landing y of the last fall
    int32_t fallclock;          // milliseconds since the fall began
};

// Values of a new record.
constexpr float ZO_PHYSIC_RADIUS = 10.0f;
constexpr float ZO_PHYSIC_HEIGHT = 40.0f;
constexpr float ZO_PHYSIC_STEP = -80.0f;
constexpr float ZO_PHYSIC_GRAVITY = 0.002f;

// The module's state: the base whose actors take part in contact tests.
struct zo_tglobalphysic {
    zo_tbase *base;
};
extern zo_tglobalphysic *const ptr_tglobalphysic;

void zo_physic_install(zo_tbase *base);
void zo_physic_uninstall();

// A new active record with the values above, attached to nothing.
zo_tphysic *zo_physic_new();
// Detaches the record from its actor (when the actor still holds it) and frees it.
void zo_physic_free(zo_tphysic *physic);
// One step for the frame: contacts, floor or fall, horizontal motion, then the actor's
// 2D collision test, which finds the floor the next step uses.
void zo_physic_manage(zo_tphysic *physic);

void *zo_physic_getparentclass(zo_tphysic *physic);
void zo_physic_setparentclass(zo_tphysic *physic, void *parent, zo_tphysiccallback callback);
zo_tactor *zo_physic_getactor(zo_tphysic *physic);
// Moves the record to the actor (null detaches it). The actor's previous record, if
// another one, is detached from it.
void zo_physic_setactor(zo_tphysic *physic, zo_tactor *actor);
int32_t zo_physic_gettype(zo_tphysic *physic);
void zo_physic_settype(zo_tphysic *physic, int32_t type);
float zo_physic_getgravity(zo_tphysic *physic);
void zo_physic_setgravity(zo_tphysic *physic, float gravity);

// Script registration (13 names).
void zo_physic_ginstall(zo_tvub *script);
