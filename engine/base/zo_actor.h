// Actors: placed, animated instances of a base's model entries, held by value in the
// base's actor table (projectiles use the same cell). Identity, links to a parent
// actor, animation control, position and angles, camera placement, direction
// vectors, distances and angle gaps.
#pragma once

#include <cstdint>

#include "engine/base/zo_base.h"
#include "engine/data/zo_list.h"

struct zo_tautomat;
struct zo_teng3dmatrix;
struct zo_tobj3d;
struct zo_tskin;

typedef void (*zo_tactorcallback)(void *parent);

// Actor flags.
enum : uint32_t {
    ZO_ACTOR_DISPLAY = 0x001,          // drawn, and shown while attached
    ZO_ACTOR_REMOVE = 0x002,           // projectile removed by the next end-manage
    ZO_ACTOR_BLENDANIM = 0x004,        // blend between animations
    ZO_ACTOR_FORCECOLLISION = 0x008,   // the next 2D or 3D collision test answers a hit
    ZO_ACTOR_NOCOLLISION2D = 0x010,    // the 2D test does not slide the actor
    ZO_ACTOR_NOCOLLISION3D = 0x020,    // the 2D test answers 0 at once
    ZO_ACTOR_NOCOLLISIONACTOR = 0x040, // push-apart and actor tests skip the actor
    ZO_ACTOR_SHADOW = 0x080,           // casts a shadow
    ZO_ACTOR_LASTCOLLISION = 0x100,    // the last 2D or 3D test met something
    ZO_ACTOR_VISIBLE = 0x200,          // visible this frame
    ZO_ACTOR_PAUSEANIM = 0x400,        // the frame step adds no time
};

// Animation events of a frame.
enum {
    ZO_ACTOR_ANIMCHANGED = 1,
    ZO_ACTOR_ANIMEVENTKEY = 2,
    ZO_ACTOR_ANIMWRAPPED = 4,
};

struct zo_tactor {
    char name[512]; // first: the record's address is its name's
    char classname[512];
    void *parent; // wrapper object, null when none
    zo_tactorcallback callback;
    uint32_t flags;
    int32_t modelindex;
    zo_tmodel *model;          // the entry at modelindex
    zo_tactor *parentactor;    // the actor this one hangs from, or null
    zo_tobj3d *attachpoint[3]; // the parent's objects for its levels of detail 0..2
    zo_tactor *nextattached;   // in a parent its first attached actor, else the next one
    zo_tfield *field;          // owned, may be null
    void *physic;              // zo_tphysic, owned, or null
    zo_tautomat *automat;      // owned, or null
    int32_t animcount;         // counter of the frame being shown
    int32_t nextanimcount;     // advanced by the frame duration
    int32_t currentanim;
    int32_t nextanim; // requested; started by the frame step when it differs
    int32_t blendanimcount;
    int32_t blendanim;
    float blendfactor; // 1.0 when not blending
    int32_t animevent; // ZO_ACTOR_ANIM... bits of this frame
    void *userptr;
    zo_teng3dmatrix *custommatrix; // owned, used instead of the angles when set
    int32_t currentsector;         // -1 none
    float colheight, colradius;
    uint32_t colcylinderid;
    float firstposx, firstposy, firstposz;
    int32_t firstangx, firstangy, firstangz;
    float lastposx, lastposy, lastposz; // at the start of the frame
    float posx, posy, posz;
    float colposx, colposy, colposz; // result of the last collision test
    float colnormx, colnormy, colnormz;
    int32_t angx, angy, angz;
    int32_t headangx, headangy, headangz;
    int32_t lastresult; // answer of the last install or manage label run
    zo_tvub *vubclass;  // bound by the class name at start, or null
    int32_t label[ZO_BASE_NBLABEL];
    int32_t nbmessage;
    zo_tlist *message;       // newest first
    zo_tlist *oldestmessage; // null when none
    int32_t soundstate;      // 0 none, 1 waiting, 2 playing
    char soundname[512];
    int32_t soundvoice;
    int32_t soundflags;
    int32_t soundpitch;
    int32_t soundvolume;
    float sounddistance;
    float cameradistance;
    void *clonedvariable; // own copy of the class's cloned variables, or null
    float col3dnormx, col3dnormy, col3dnormz;
};

// Identity and links. A null actor (or base) does nothing and answers 0 or null.
char *zo_actor_getname(zo_tactor *actor); // the record itself
void zo_actor_setname(zo_tactor *actor, const char *name);
char *zo_actor_getclassname(zo_tactor *actor);
void zo_actor_setclassname(zo_tactor *actor, const char *name);
int32_t zo_actor_getmodelindex(zo_tactor *actor);
void zo_actor_setmodelindex(zo_tbase *base, zo_tactor *actor, int32_t index);
zo_tmodel *zo_actor_getmodelname(zo_tbase *base, zo_tactor *actor); // the entry, read as its name
void zo_actor_setmodelname(zo_tbase *base, zo_tactor *actor, const char *name);
zo_tmodel *zo_actor_getmodel(zo_tactor *actor);
zo_tskin *zo_actor_getskin(zo_tactor *actor);
zo_tfield *zo_actor_getfield(zo_tactor *actor);
void zo_actor_setfield(zo_tactor *actor, zo_tfield *field); // frees nothing
zo_tautomat *zo_actor_getptrautomat(zo_tactor *actor);
void *zo_actor_getparentclass(zo_tactor *actor);
void zo_actor_setparentclass(zo_tactor *actor, void *parent, zo_tactorcallback callback);
void zo_actor_insertcustommatrix(zo_tactor *actor);
void zo_actor_deletecustommatrix(zo_tactor *actor);
zo_teng3dmatrix *zo_actor_getcustommatrix(zo_tactor *actor);
int32_t zo_actor_getcurrentsector(zo_tactor *actor);
int32_t zo_actor_getdisplaystate(zo_tactor *actor);
void zo_actor_setdisplayon(zo_tactor *actor);
void zo_actor_setdisplayoff(zo_tactor *actor);
// Attaches actor after the last of parent's chain; refused when the actor already has
// a parent, when parent is attached itself, or when it would close the chain.
void zo_actor_link(zo_tactor *actor, zo_tactor *parent, zo_tobj3d *point0, zo_tobj3d *point1,
                   zo_tobj3d *point2);
void zo_actor_unlink(zo_tactor *actor);

// The start state the base gives every actor (run-time defaults), with the model of
// the actor's index in base.
void zo_actor_startstate(zo_tbase *base, zo_tactor *actor);

// Animation.
int32_t zo_actor_getnbanim(zo_tactor *actor);
int32_t zo_actor_initanim(zo_tactor *actor, int32_t anim); // start counter of anim
int32_t zo_actor_getcurrentanim(zo_tactor *actor);         // the requested one
void zo_actor_setnextanim(zo_tactor *actor, int32_t anim);
int32_t zo_actor_getanimcount(zo_tactor *actor);
void zo_actor_setanimcount(zo_tactor *actor, int32_t count);
void zo_actor_resetanimcount(zo_tactor *actor);
void zo_actor_randomanimcount(zo_tactor *actor);
int32_t zo_actor_getanimevent(zo_tactor *actor);
void zo_actor_resetanimevent(zo_tactor *actor);
void zo_actor_enableblendanim(zo_tactor *actor);
void zo_actor_disableblendanim(zo_tactor *actor);
void zo_actor_enableshadow(zo_tactor *actor);
void zo_actor_disableshadow(zo_tactor *actor);
void zo_actor_setcolcylinderid(zo_tactor *actor, uint32_t id);

// Position and angles.
void zo_actor_getfirstpos(zo_tactor *actor, float *x, float *y, float *z);
void zo_actor_getpos(zo_tactor *actor, float *x, float *y, float *z);
void zo_actor_getfirstang(zo_tactor *actor, int32_t *x, int32_t *y, int32_t *z);
void zo_actor_getang(zo_tactor *actor, int32_t *x, int32_t *y, int32_t *z);
void zo_actor_setfirstpos(zo_tactor *actor, float x, float y, float z);
void zo_actor_setpos(zo_tactor *actor, float x, float y, float z);
void zo_actor_setfirstang(zo_tactor *actor, int32_t x, int32_t y, int32_t z);
void zo_actor_setang(zo_tactor *actor, int32_t x, int32_t y, int32_t z);
void zo_actor_addang(zo_tactor *actor, int32_t dx, int32_t dy, int32_t dz);
void zo_actor_move(zo_tactor *actor, float dx, float dy, float dz);
void zo_actor_resetpos(zo_tactor *actor);
// Turns toward the angles by at most step per axis; 1 once all three are there.
int32_t zo_actor_interpolang(zo_tactor *actor, int32_t x, int32_t y, int32_t z, int32_t step);

// Vectors, distances and angle gaps.
void zo_actor_transformvector2d(zo_tactor *actor, float *x, float *z);
void zo_actor_transformvector3d(zo_tactor *actor, float *x, float *y, float *z);
void zo_actor_getvector3d(zo_tactor *actor, float *x, float *y, float *z);
float zo_actor_getactordistance2d(zo_tactor *a, zo_tactor *b);
float zo_actor_getactordistance3d(zo_tactor *a, zo_tactor *b);
void zo_actor_getactorangdelta(zo_tactor *a, zo_tactor *b, int32_t *pitch, int32_t *pitchgap,
                               int32_t *heading, int32_t *headinggap);
void zo_actor_setcameratarget(zo_tactor *actor, float px, float py, float pz, float tx, float ty,
                              float tz, int32_t roll);
void zo_actor_setcamerafollow(zo_tactor *actor, float x, float y, float z, int32_t ax, int32_t ay,
                              int32_t az, float height, float distance);

// ---------------------------------------------------------------------------------
// Messages: cells of the installed base's message pool queued on an actor, read and
// popped oldest first.

enum { ZO_ACTOR_NBMESSAGESLOT = 16 };

struct zo_tactormessage {
    int32_t kind;
    int32_t level;   // 31 bits
    int32_t classid; // 31 bits
    // int and float in the low 32 bits (an int write clears the upper half), a long
    // as 32 bits, a pointer at full width
    uint64_t slot[ZO_ACTOR_NBMESSAGESLOT];
    zo_tlist node; // payload: the message itself
};

// Null without an installed base or for a null actor.
zo_tactormessage *zo_actor_pushmessage(zo_tactor *actor, int32_t kind, int32_t level,
                                       int32_t classid);
int32_t zo_actor_getnbmessage(zo_tactor *actor);
// The oldest message (*classid -1: kind, level and class id written) or the oldest of
// that class id (kind and level written); null and nothing written when none.
zo_tactormessage *zo_actor_getnextmessage(zo_tactor *actor, int32_t *kind, int32_t *level,
                                          int32_t *classid);
// 0, or -1 when nothing was removed.
int32_t zo_actor_popmessage(zo_tactor *actor, int32_t classid);
// Removes every message whose level is at least threshold (0 or -1: all).
void zo_actor_freemessage(zo_tactor *actor, int32_t threshold);
// Slot access; a null message or a slot outside 0..15 reads 0 and writes nothing.
int32_t zo_actor_readmessageint(zo_tactormessage *message, int32_t slot);
float zo_actor_readmessagefloat(zo_tactormessage *message, int32_t slot);
int32_t zo_actor_readmessagelong(zo_tactormessage *message, int32_t slot);
void *zo_actor_readmessagevoid(zo_tactormessage *message, int32_t slot);
void zo_actor_writemessageint(zo_tactormessage *message, int32_t slot, int32_t value);
void zo_actor_writemessagefloat(zo_tactormessage *message, int32_t slot, float value);
void zo_actor_writemessagelong(zo_tactormessage *message, int32_t slot, int32_t value);
void zo_actor_writemessagevoid(zo_tactormessage *message, int32_t slot, void *value);

// Cloned variables: the actor's own copy of its class's cloned variables.
void zo_actor_clonevar(zo_tactor *actor); // a new zeroed block; an earlier one is freed
void *zo_actor_getclonedvar(zo_tactor *actor);
void zo_actor_freeclonedvar(zo_tactor *actor);

// Sounds. Flags bit 2 or 4 keeps the sound in the actor (4: looping), which the
// base's frame step starts and stops by distance from then on.
enum { ZO_ACTOR_SOUNDNONE, ZO_ACTOR_SOUNDWAITING, ZO_ACTOR_SOUNDPLAYING };
enum { ZO_ACTOR_SOUNDKEEP = 2, ZO_ACTOR_SOUNDLOOP = 4 };
void zo_actor_playsound(zo_tbase *base, zo_tactor *actor, const char *name, int32_t volume,
                        int32_t pitch, int32_t flags, float distance);
void zo_actor_stopsound(zo_tactor *actor);
void zo_actor_updatesound(zo_tactor *actor, int32_t volume, int32_t pitch, float distance);
int32_t zo_actor_getsoundstate(zo_tactor *actor);

// Script registration: the actor's script functions.
void zo_actor_ginstall(zo_tvub *script);
