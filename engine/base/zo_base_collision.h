// The base's collision queries: a sphere moving along a path or a resting sphere,
// tested against the event boxes, the world and the actors of a base in that order;
// and the console report of what a base holds.
#pragma once

#include <cstdint>

struct zo_tactor;
struct zo_tbase;
struct zo_tscn3d;

// What the queries test besides the event boxes.
enum {
    ZO_BASE_COLWORLD = 1,
    ZO_BASE_COLCYLINDER = 2, // actor collision cylinders
    ZO_BASE_COLSKIN = 4,     // actor skins
};

// A sphere of radius r moving from s to the point in (x, y, z): (x, y, z) comes back
// resolved, the normal is the last contact's, (0, 0, 0) without one. The answer ORs the
// answers of the event boxes, the world and the actor skins met; an actor's collision
// cylinder moves the point but leaves the answer alone. The engine's collision record
// tells the last contact: type 2 event box, 3 actor cylinder, 4 actor skin.
int32_t zo_base_testcol3dcylinder(zo_tbase *base, int32_t mask, float *x, float *y, float *z,
                                  float *nx, float *ny, float *nz, float sx, float sy, float sz,
                                  float r, int32_t flags);
// A sphere of centre c and radius r: (x, y, z) comes back pushed out of what it meets.
int32_t zo_base_testcol3dsphere(zo_tbase *base, int32_t mask, float *x, float *y, float *z,
                                float *nx, float *ny, float *nz, float cx, float cy, float cz,
                                float r, int32_t flags);

// The console report: counts of textures, geometry, animation keys and tables.
void zo_base_printstatus(zo_tbase *base);

// Helpers of the actor collisions: an actor's vertical collision axis from its
// position, and the scene of its skin the queries test (level 2, else 1, else 0).
void zo_base_getactoraxis(zo_tactor *actor, float *x0, float *y0, float *z0, float *x1, float *y1,
                          float *z1);
zo_tscn3d *zo_base_getactorcolscn3d(zo_tactor *actor, int32_t *level);
// For a skin's scene test: objects whose collision id shares no bit with mask hidden,
// the others shown, each object's earlier state kept in its marker; and given back.
void zo_base_hideskinobjects(zo_tscn3d *scene, uint32_t mask);
void zo_base_restoreskinobjects(zo_tscn3d *scene);
// The actor's skin posed at its place, angles and animation state in the base's world.
void zo_base_poseactorskin(zo_tbase *base, zo_tactor *actor, int32_t level);

// Script forms of the queries: (base, mask, sx, sy, sz, r, x, y, z, flags) and
// (base, mask, cx, cy, cz, r, flags); the point comes back in arguments 6 to 8 and the
// normal in 9 to 11. The flags argument (9, or 6 for the sphere) is read before the
// result is written over it.
int32_t zo_base_testcol3dcylinderscript(zo_tbase *base, int32_t mask, float sx, float sy, float sz,
                                        float r, float *x, float *y, float *z, float *nx, float *ny,
                                        float *nz);
int32_t zo_base_testcol3dspherescript(zo_tbase *base, int32_t mask, float cx, float cy, float cz,
                                      float r, float *x, float *y, float *z, float *nx, float *ny,
                                      float *nz);
