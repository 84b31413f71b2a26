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

struct zo_txarray;
struct zo_tvub;

enum {
    ZO_MATERIAL3D_NBKIND = 13,   // texture kinds 0..12
    ZO_MATERIAL3D_NBTXCKIND = 8, // kinds 0..7 can be stored in texture files
    // texture files before this version number their kinds from 5 on one lower
    ZO_MATERIAL3D_TXCRENUMBER = 6224,
};

// Texture kinds handed to a back end (pixel forms at a square side).
enum {
    ZO_MATERIAL3D_KIND8 = 0,        // 8 bits with palette
    ZO_MATERIAL3D_KINDZOTC = 1,     // zotc blocks without alpha, one 8-bit row
    ZO_MATERIAL3D_KINDZOTCA = 2,    // zotc blocks with interpolated alpha, one 8-bit row
    ZO_MATERIAL3D_KIND565 = 3,      // 16 bits R5 G6 B5
    ZO_MATERIAL3D_KIND4444 = 4,     // 16 bits A4 R4 G4 B4
    ZO_MATERIAL3D_KIND1555 = 5,     // 16 bits A1 R5 G5 B5
    ZO_MATERIAL3D_KIND24 = 6,       // red, green, blue
    ZO_MATERIAL3D_KIND32 = 7,       // alpha, red, green, blue
    ZO_MATERIAL3D_KIND4444RGBA = 8, // A4 R4 G4 B4 of bytes rotated to red, green, blue, alpha
    ZO_MATERIAL3D_KIND32RGBA = 9,   // red, green, blue, alpha
    ZO_MATERIAL3D_KIND565SWAP = 10, // kind 3, the two bytes of every pixel swapped
    ZO_MATERIAL3D_KIND4444SWAP = 11,
    ZO_MATERIAL3D_KIND4444RGBASWAP = 12,
};

// A converted texture kept by the memory cache.
struct zo_tmaterial3dcachecell {
    int32_t size; // side
    zo_tbitmap *picture;
};

// One picture name's textures in the memory cache.
struct zo_tmaterial3dcacherecord {
    char name[512];
    int32_t alpha; // the quick alpha test of the picture when the record was made
    int32_t size;  // the largest side stored
    zo_txarray *list[ZO_MATERIAL3D_NBKIND]; // per kind, cells of zo_tmaterial3dcachecell
};

// Record.
zo_tmaterial3d *zo_material3d_new();
void zo_material3d_free(zo_tmaterial3d *material);
zo_tmaterial3d *zo_material3d_copy(zo_tmaterial3d *material);
void *zo_material3d_getparentclass(zo_tmaterial3d *material);
void zo_material3d_setparentclass(zo_tmaterial3d *material, void *parent,
                                  zo_tmaterial3dcallback callback);
zo_tbitmap *zo_material3d_getbitmap(zo_tmaterial3d *material);
void zo_material3d_setbitmap(zo_tmaterial3d *material, zo_tbitmap *picture);
int32_t zo_material3d_gethandle3dindex(zo_tmaterial3d *material);
void zo_material3d_sethandle3dindex(zo_tmaterial3d *material, int32_t index);
void *zo_material3d_gethandle3d(zo_tmaterial3d *material);
zo_tmaterial3d *zo_material3d_sethandle3d(zo_tmaterial3d *material, void *handle);

// Preparation for texturing: square, power-of-two side (8..2048), then the storage
// state that the option importer_texturecompression asks for.
void zo_material3d_check(zo_tmaterial3d *material);
void zo_material3d_checkbitmap(zo_tbitmap *picture, int32_t compress);

// MATE chunk. loadchunck leaves the picture as stored; savechunck prepares it first
// and answers the chunk's size as closing it reports.
zo_tmaterial3d *zo_material3d_loadchunck(int32_t file, int32_t end, int32_t start);
int32_t zo_material3d_savechunck(zo_tmaterial3d *material, int32_t file);
zo_tmaterial3d *zo_material3d_load(const char *name);
void zo_material3d_save(zo_tmaterial3d *material, const char *name);

// Back end: the array becomes the engine's current material list while loaded.
void zo_material3d_render3dloadmaterial(int32_t count, zo_tmaterial3d *materials);
void zo_material3d_render3dunloadmaterial(int32_t count, zo_tmaterial3d *materials);

// Animation settings; setters answer the material.
zo_tmaterial3d *zo_material3d_disableanimation(zo_tmaterial3d *material);
zo_tmaterial3d *zo_material3d_setanimationtypeblock(zo_tmaterial3d *material);
zo_tmaterial3d *zo_material3d_setanimationtypescroll(zo_tmaterial3d *material);
zo_tmaterial3d *zo_material3d_setanimationtypewave(zo_tmaterial3d *material);
zo_tmaterial3d *zo_material3d_setanimationtypetexture(zo_tmaterial3d *material);
int32_t zo_material3d_isanimationenabled(zo_tmaterial3d *material);
int32_t zo_material3d_isanimationtypeblock(zo_tmaterial3d *material);
int32_t zo_material3d_isanimationtypescroll(zo_tmaterial3d *material);
int32_t zo_material3d_isanimationtypewave(zo_tmaterial3d *material);
int32_t zo_material3d_isanimationtypetexture(zo_tmaterial3d *material);
int32_t zo_material3d_getanimationspeed(zo_tmaterial3d *material);
zo_tmaterial3d *zo_material3d_setanimationspeed(zo_tmaterial3d *material, int32_t speed);
void zo_material3d_getanimationsize(zo_tmaterial3d *material, int32_t *x, int32_t *y);
zo_tmaterial3d *zo_material3d_setanimationsize(zo_tmaterial3d *material, int32_t x, int32_t y);

// Texture switches, derived from the flags.
int32_t zo_material3d_getmipmap(zo_tmaterial3d *material);
zo_tmaterial3d *zo_material3d_setmipmap(zo_tmaterial3d *material, int32_t on);
int32_t zo_material3d_getfiltering(zo_tmaterial3d *material);
zo_tmaterial3d *zo_material3d_setfiltering(zo_tmaterial3d *material, int32_t on);
int32_t zo_material3d_getcompression(zo_tmaterial3d *material);
zo_tmaterial3d *zo_material3d_setcompression(zo_tmaterial3d *material, int32_t on);
int32_t zo_material3d_isdynamic(zo_tmaterial3d *material);
zo_tmaterial3d *zo_material3d_setdynamic(zo_tmaterial3d *material, int32_t on);

// The modal "Material property" dialog over one material: its animation, texture
// switches and, through the paint program, its picture. Closing the window in any way
// applies the values shown; nothing happens for a null material.
void zo_material3d_edit(zo_tmaterial3d *material);

// Material arrays: records back to back. Appending and freeing release every record's
// wrapper first, since the records may move.
zo_tmaterial3d *zo_material3d_arraygetmaterial(int32_t count, zo_tmaterial3d *materials,
                                               int32_t index);
zo_tbitmap *zo_material3d_arraygetbitmap(int32_t count, zo_tmaterial3d *materials, int32_t index);
int32_t zo_material3d_arraygetmaterialindex(int32_t count, zo_tmaterial3d *materials,
                                            zo_tmaterial3d *material);
void zo_material3d_arrayinsert(int32_t *count, zo_tmaterial3d **materials, zo_tbitmap *picture);
// A record whose 16-bit picture takes the name, a palette copied from a 1024-byte
// table and its own copy of the caller's 65536 bytes of pixels; arrayfreereference
// frees those pictures with the array.
void zo_material3d_arrayinsertreference(int32_t *count, zo_tmaterial3d **materials,
                                        const char *name, const void *palette, const void *pixels);
void zo_material3d_arrayfree(int32_t *count, zo_tmaterial3d **materials);
void zo_material3d_arrayfreereference(int32_t *count, zo_tmaterial3d **materials);

// Textures: a kind at a side made from a picture, and the two caches (memory and
// texture files in the cache directory).
zo_tbitmap *zo_material3d_generatetexture(zo_tmaterial3d *material, zo_tbitmap *picture,
                                          int32_t kind, int32_t side);
zo_tbitmap *zo_material3d_getcachedtexture(zo_tmaterial3d *material, int32_t kind, int32_t side);
// The memory cache's own picture of that kind and side, lent for reading without a
// copy: the cache keeps it (null when the memory cache is off or does not hold it yet).
zo_tbitmap *zo_material3d_peekcachedtexture(zo_tmaterial3d *material, int32_t kind, int32_t side);
void zo_material3d_getcachedtextureinfo(zo_tmaterial3d *material, int32_t *alpha, int32_t *side);
char *zo_material3d_getcachedtexturedirectory();
void zo_material3d_setcachedtexturedirectory(const char *directory);
int32_t zo_material3d_getcachedtexturedirectorymipmap();
void zo_material3d_setcachedtexturedirectorymipmap(int32_t on);
int32_t zo_material3d_getcachedtexturedirectorymask(int32_t kind);
void zo_material3d_setcachedtexturedirectorymask(int32_t kind, int32_t value);
int32_t zo_material3d_iscachedtexturememory();
void zo_material3d_setcachedtexturememory(int32_t on);
// The stored kind that serves a request for kind in texture files, by the masks.
int32_t zo_material3d_getstoredkind(int32_t kind);

// Texture files (.txc).
int32_t zo_material3d_getinfotxc(const char *path, int32_t *alpha, int32_t *side);
zo_tbitmap *zo_material3d_loadtxc(const char *path, int32_t kind, int32_t side);
// Answers 0, or -1 when the file could not be written (the previous one is kept).
int32_t zo_material3d_generatetxc(zo_tbitmap *picture, const char *path);

// Script registration.
void zo_material3d_ginstall(zo_tvub *script);
