// Scenes of the 3D scene model: the materials, objects, camera and camera keys of one
// scene, its animation clock and the render geometry built for the back end.
#pragma once

#include <cstdint>

#include "engine/3d/core/zo_eng3d.h"

struct zo_tfield;
struct zo_tgeom;
struct zo_tmaterial3d;
struct zo_tobj3d;

typedef void (*zo_tscn3dcallback)(void *parent);

// Scene flags.
enum {
    ZO_SCN3D_MATRIX = 1,         // objects are placed through the scene matrix
    ZO_SCN3D_SHAREDMATERIAL = 2, // the owner hands the materials to the back end
    ZO_SCN3D_NOSTATICGEOM = 4,
    ZO_SCN3D_NODYNAMICGEOM = 8,
};

// A camera key: position, then three camera angles held as floats, and a reserved float.
struct zo_tscn3dcamerakey {
    float x, y, z;
    float angle1, angle2, angle3;
    float reserved;
};

struct zo_tscn3d {
    char name[512]; // first: the record's address is the name's
    int32_t flags;
    void *parent;
    zo_tscn3dcallback callback;
    zo_tfield *field; // owned
    uint32_t nbmaxanim;
    uint32_t cameraspeed; // keys per counter unit, in 1/65536
    uint32_t quaternspeed;
    uint32_t morphspeed;
    int32_t nbmaterial;
    zo_tmaterial3d *material; // records back to back
    int32_t nbobj3d;
    zo_tobj3d *obj3d; // records back to back
    int32_t nbroot;
    int32_t *root; // indices of the objects without a parent
    int32_t nbcamerakey;
    zo_tscn3dcamerakey *camerakey;
    uint32_t lastcounter; // the animation counter at the last display
    uint32_t counter;
    float camerax, cameray, cameraz;
    zo_teng3dmatrix cameramatrix;
    zo_teng3dmatrix matrix;
    float envred, envgreen, envblue; // 255 after install
    zo_tgeom *geom;                  // owned
    void *staticgeom;                // the back end's handles
    void *dynamicgeom;
};
