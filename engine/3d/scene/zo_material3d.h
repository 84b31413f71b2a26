// Materials of the 3D scene model: a texture picture with its animation and the flags
// that say how the back end prepares it. Materials are kept in arrays of records
// stored back to back, named by their index.
#pragma once

#include <cstdint>

struct zo_tbitmap;

typedef void (*zo_tmaterial3dcallback)(void *parent);

// Animation types.
enum {
    ZO_MATERIAL3D_ANIMNONE = 0,
    ZO_MATERIAL3D_ANIMBLOCK = 1,
    ZO_MATERIAL3D_ANIMSCROLL = 2,
    ZO_MATERIAL3D_ANIMWAVE = 3,
    ZO_MATERIAL3D_ANIMTEXTURE = 4, // frame cycle through the next-frame links
};

// Material flags; mipmapping, compression and filtering are derived from them.
enum {
    ZO_MATERIAL3D_NOMIPMAP = 1,
    ZO_MATERIAL3D_DYNAMIC = 2, // changes at run time: never compressed nor mipmapped
    ZO_MATERIAL3D_NOCOMPRESSION = 4,
    ZO_MATERIAL3D_NOFILTERING = 8,
};

struct zo_tmaterial3d {
    void *parent; // wrapper object, released before the array holding the record moves
    zo_tmaterial3dcallback callback;
    int32_t animtype;
    int32_t flags;
    int32_t handle3dindex; // index in its material array, set at the scene's install
    void *handle3d;        // the back end's texture handle, null until it takes the material
    zo_tbitmap *bitmap;    // owned
    int32_t animspeed;     // 0..65535
    int32_t blocksizex;    // 0..7
    int32_t blocksizey;    // 0..7
    int32_t nextframe;     // animation type 4: index of the next frame's material, -1 when none
};
