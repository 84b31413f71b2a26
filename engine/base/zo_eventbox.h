// Event boxes of a level: named trigger volumes (an oriented box or a sphere) with a
// property field; collision id 0 makes an event volume, other ids a solid matched
// against collision masks. Stored as an EVTB chunk, alone as an "evb" file.
#pragma once

#include <cstdint>

struct zo_tfield;
struct zo_tvub;

typedef void (*zo_teventboxcallback)(void *parent);

enum {
    ZO_EVENTBOX_ENABLED = 1, // the other flag bits are kept as stored
};

// Box types.
enum {
    ZO_EVENTBOX_BOX = 0,
    ZO_EVENTBOX_SPHERE = 1,
};

struct zo_teventbox {
    char name[512];
    void *parent; // wrapper object, null when none
    zo_teventboxcallback callback;
    int32_t flags;
    zo_tfield *field; // owned, may be null
    int32_t type;
    int32_t collisionid;
    float firstposx, firstposy, firstposz; // stored placement
    float posx, posy, posz;                // current centre
    float sizex, sizey, sizez;             // half extents along the box's own axes
    float radius;                          // sphere radius, bounding sphere of a box
    int32_t angx, angy, angz;              // 8192 units per turn, kept unreduced
    int32_t currentsector;                 // -1 when none
};

void *zo_eventbox_getparentclass(zo_teventbox *box);
void zo_eventbox_setparentclass(zo_teventbox *box, void *parent, zo_teventboxcallback callback);

zo_teventbox *zo_eventbox_new();
int32_t zo_eventbox_free(zo_teventbox *box);
zo_teventbox *zo_eventbox_copy(zo_teventbox *box);
zo_teventbox *zo_eventbox_load(const char *name);
int32_t zo_eventbox_save(zo_teventbox *box, const char *name);
zo_teventbox *zo_eventbox_loadchunck(int32_t file, int32_t end, int32_t start);
int32_t zo_eventbox_savechunck(zo_teventbox *box, int32_t file);

char *zo_eventbox_getname(zo_teventbox *box);
void zo_eventbox_setname(zo_teventbox *box, const char *name);
zo_tfield *zo_eventbox_getfield(zo_teventbox *box);
void zo_eventbox_setfield(zo_teventbox *box, zo_tfield *field);
int32_t zo_eventbox_getcurrentsector(zo_teventbox *box);
void zo_eventbox_enable(zo_teventbox *box);
void zo_eventbox_disable(zo_teventbox *box);
int32_t zo_eventbox_isenabled(zo_teventbox *box);
void zo_eventbox_getfirstpos(zo_teventbox *box, float *x, float *y, float *z);
void zo_eventbox_setfirstpos(zo_teventbox *box, float x, float y, float z);
void zo_eventbox_getpos(zo_teventbox *box, float *x, float *y, float *z);
void zo_eventbox_setpos(zo_teventbox *box, float x, float y, float z);
int32_t zo_eventbox_gettype(zo_teventbox *box);
void zo_eventbox_settype(zo_teventbox *box, int32_t type);
float zo_eventbox_getradius(zo_teventbox *box);
void zo_eventbox_setradius(zo_teventbox *box, float radius);
void zo_eventbox_getsize(zo_teventbox *box, float *sx, float *sy, float *sz);
void zo_eventbox_setsize(zo_teventbox *box, float sx, float sy, float sz);
void zo_eventbox_getang(zo_teventbox *box, int32_t *ax, int32_t *ay, int32_t *az);
void zo_eventbox_setang(zo_teventbox *box, int32_t ax, int32_t ay, int32_t az);
int32_t zo_eventbox_getcollisionid(zo_teventbox *box);
void zo_eventbox_setcollisionid(zo_teventbox *box, int32_t id);

// Geometric tests (zo_eventbox_collide.cpp). A null or disabled box answers 0; the event
// test answers only boxes of collision id 0, the collision tests only boxes whose id
// shares a bit with mask. The collision tests fill the engine's collision record
// (type 2, sector, position, normal); the caller adds the box's index.
//
// Does the segment p0-p1 touch the box? steps -1: the end point is inside; below 1:
// either end is; from 1 on, steps evenly spaced samples between them count too. The
// radius is accepted for the callers and not used.
int32_t zo_eventbox_test(zo_teventbox *box, int32_t steps, float x0, float y0, float z0, float x1,
                         float y1, float z1, float radius);
// A sphere of centre c and radius r pushed out of the box: (x, y, z) and the normal
// are set to c and (0, -1, 0) whatever the gate gives, then to the pushed centre and
// the normal of the last contact.
int32_t zo_eventbox_testcol3dsphere(zo_teventbox *box, int32_t mask, float *x, float *y, float *z,
                                    float *nx, float *ny, float *nz, float cx, float cy, float cz,
                                    float r);
// A sphere of radius r moving from s to the point in (x, y, z): answers 1 when its
// centre crosses a face, (x, y, z) then stopped on it; the end point is finally
// pushed out of the box as a resting sphere.
int32_t zo_eventbox_testcol3dcylinder(zo_teventbox *box, int32_t mask, float *x, float *y, float *z,
                                      float *nx, float *ny, float *nz, float sx, float sy, float sz,
                                      float r);

// Script registration.
void zo_eventbox_ginstall(zo_tvub *script);
