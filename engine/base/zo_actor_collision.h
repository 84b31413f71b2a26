// Actor collisions: sliding along what an actor meets on its last step and finding
// the floor (2D test), stopping its step (3D test), pushing two actors apart, event
// tests against skins and event boxes, and whether one actor can see another. The
// geometric work is done by the installed base's collision queries.
#pragma once

#include <cstdint>

struct zo_tactor;
struct zo_tbase;
struct zo_teventbox;

// Answer of the sight test when it fails outright.
constexpr float ZO_ACTOR_NOTSEEN = 65536.0f;
// Reach of the floor and ceiling probes of the 2D test.
constexpr float ZO_ACTOR_PROBEREACH = 32768.0f;

// Slides the actor's last step (previous position Q to position P) along what it meets
// and finds the floor: the collision position gets the slid x and z and the floor y
// (0.0 without one), the collision normal the floor's. P takes the slid x and z; its y
// is left to the caller. sphere > 0 tests a head and a body sphere of that radius.
// Answers the hits ORed (a pending forced collision counts once); the floor probes never
// count.
int32_t zo_actor_testcol2d(zo_tactor *actor, uint32_t mask, float offset, float radius,
                           float sphere);
// Stops the last step at whatever it meets: P becomes the stopped point.
int32_t zo_actor_testcol3d(zo_tactor *actor, uint32_t mask, float radius);
// Pushes two overlapping actors apart horizontally, by their models' masses; 1 on
// contact.
int32_t zo_actor_recalecol2dactor(zo_tactor *a, zo_tactor *b);
// Does a's last step pass through b's collision cylinder? Nothing moves.
int32_t zo_actor_testcol2dactor(zo_tactor *a, zo_tactor *b);
// Does the segment pass inside one of the actor's skin objects of the mask?
int32_t zo_actor_testevent(zo_tbase *base, zo_tactor *actor, float x0, float y0, float z0, float x1,
                           float y1, float z1, int32_t steps, uint32_t mask);
// The event test of the box for the actor's last step.
int32_t zo_actor_testeventbox(zo_tactor *actor, zo_teventbox *box, float radius, int32_t steps);
int32_t zo_actor_getlastcollision(zo_tactor *actor);
// 0.0 when a sees b. mode 1 checks the heading, 2 the sight line, 3 both; 0 and
// failed checks answer ZO_ACTOR_NOTSEEN; beyond maxdist the distance itself, a line
// stopped short the distance by which it fell short.
float zo_actor_checkactorvisible(zo_tactor *a, zo_tactor *b, float mindist, float maxdist,
                                 int32_t anglemax, float eyeoffset, float targetoffset,
                                 float radius, uint32_t mask, int32_t mode);
