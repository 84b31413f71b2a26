// 3D objects of a scene: points with their transformed and projected forms, faces and
// their corners, animation keys and morph frames, matrices and the octree over the
// faces. Objects live back to back in their scene's object array.
#pragma once

#include <cstdint>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_octree.h"

struct zo_tfield;
struct zo_tscn3d;

typedef void (*zo_tobj3dcallback)(void *parent);

// Object flags.
enum : uint32_t {
    ZO_OBJ3D_SPRITE = 0x1,
    ZO_OBJ3D_HIDDEN = 0x2,
    ZO_OBJ3D_FORCENORMAL = 0x4, // bits 0x4..0x100 all make corner normals smooth
    ZO_OBJ3D_ENVLIGHT = 0x8,
    ZO_OBJ3D_ENVMAP = 0x10,
    ZO_OBJ3D_REFLECTIONMAP = 0x20,
    ZO_OBJ3D_ABSOLUTEMAP = 0x40,
    ZO_OBJ3D_SMOOTHLIGHT = 0x80,
    ZO_OBJ3D_SIMPLELIGHT = 0x100,
    ZO_OBJ3D_LOD = 0x200,
    ZO_OBJ3D_ANIMTEXTURE = 0x400,
    ZO_OBJ3D_CLIPX = 0x800,
    ZO_OBJ3D_CLIPY = 0x1000,
    ZO_OBJ3D_CLIPZ = 0x2000,
    ZO_OBJ3D_VISIBLE = 0x4000,
    ZO_OBJ3D_DISPLAYED = 0x8000,
    ZO_OBJ3D_DYNAMICLIGHTSET = 0x10000,
    ZO_OBJ3D_RESETDYNAMICLIGHT = 0x20000,
    ZO_OBJ3D_DYNAMICUVSET = 0x40000,
    ZO_OBJ3D_STATICGEOM = 0x80000,
    ZO_OBJ3D_DYNAMICGEOM = 0x100000,
    ZO_OBJ3D_FASTGEOM = 0x200000,
    ZO_OBJ3D_MARKER = 0x80000000u,
};

// Face flags.
enum : uint32_t {
    ZO_OBJ3DFACE_DOUBLESIDED = 0x1,
    ZO_OBJ3DFACE_TRANSLUCENT = 0x2,
};

struct zo_tobj3dface {
    uint32_t flags;
    uint16_t nbpoint;
    uint8_t nbchannel;     // 1..4
    uint8_t effectchannel; // 0..3, default 3
    uint16_t smoothgroup;  // default 1
    uint8_t rendermode[4];
    uint8_t color[4][4]; // per channel: alpha, red, green, blue
    int32_t depth;       // camera depth of the last display, never stored in files
    int32_t firstfacepoint;
    int32_t material[4]; // indices in the scene's material array
};

struct zo_tobj3dfacepoint {
    int32_t point;
    uint8_t bakedcolor[4]; // alpha, red, green, blue: the static light
    uint8_t color[4];      // alpha, red, green, blue: the colour drawn this frame
    float u[4];
    float v[4];
};

struct zo_tobj3d {
    char name[64];
    uint32_t flags;
    void *parent; // wrapper object, released before the array holding the record moves
    zo_tobj3dcallback callback;
    zo_tfield *field; // owned
    zo_tscn3d *scene;
    int32_t parentindex; // -1 for a root object
    int32_t nbchild;
    int32_t *child;
    uint32_t col3did; // matched by the collision queries
    int32_t zlimit;   // 0, or a camera depth beyond which the object is not drawn
    float posx, posy, posz;
    float spherex, spherey, spherez; // relative to the position
    float radius;
    float sizex, sizey, sizez;
    float spheredstx, spheredsty, spheredstz; // camera space, last transform
    uint32_t displaystamp;
    float posdstx, posdsty, posdstz;
    int32_t nbpoint;
    float *point;     // 3 floats per point, object space
    float *pointdst;  // camera space, point count cells of 3 floats
    float *pointproj; // screen x, screen y, depth
    int32_t nbnorm;   // 0 or the point count
    float *norm;
    float *normdst;
    int32_t nbface;
    zo_tobj3dface *face;
    int32_t nbfacepoint;
    zo_tobj3dfacepoint *facepoint;
    int32_t nbquatern;
    zo_teng3dquatern *quatern;
    int32_t nbmorph; // morph frames
    int32_t nbmorphpoint;
    float *morphpoint; // frame f, point p at cell f x point count + p
    int32_t nbmorphnorm;
    float *morphnorm;
    zo_teng3dmatrix localmatrix;
    zo_teng3dmatrix currentmatrix;
    float absposx, absposy, absposz;
    zo_teng3dmatrix absmatrix;
    zo_toctree octree;
};
