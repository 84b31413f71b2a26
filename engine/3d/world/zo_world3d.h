// Worlds: the static level of sectors (scenes with octrees), the portals between them,
// occluders, one material list the sectors share, a camera and the user data a base
// keeps itself in; the world file (WRLD chunk), its repair and the sector octrees.
#pragma once

#include <cstdint>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_octree.h"

struct zo_tmaterial3d;
struct zo_tobj3d;
struct zo_tscn3d;
struct zo_tskin;
struct zo_txarray;
struct zo_tvub;

typedef void (*zo_tworld3dcallback)(void *parent);

// World flags.
enum : uint32_t {
    ZO_WORLD3D_NOSTATICGEOM = 1,
    ZO_WORLD3D_NODYNAMICGEOM = 2,
    ZO_WORLD3D_MATERIALINSTALLED = 4,
    ZO_WORLD3D_INSTALLED = 8,
};

enum : int32_t {
    ZO_WORLD3D_PORTALLOCKED = 1,
    ZO_WORLD3D_PORTALCROSSED = 2,
    ZO_WORLD3D_OCCLUDERSPHERE = 0,
    ZO_WORLD3D_OCCLUDERBOX = 1,
    ZO_WORLD3D_SECTORREACHED = 1,  // a rendered neighbour looked at it this frame
    ZO_WORLD3D_SECTORRENDERED = 2, // drawn this frame
    // sectors one portal walk goes through in a chain: a deeper chain draws no further
    ZO_WORLD3D_MAXPORTALDEPTH = 128,
};

struct zo_tworld3dportal {
    int32_t flags;  // never stored in files
    int32_t link;   // index of the sector it leads to
    int32_t object; // the portal object in this sector's scene
};

struct zo_tworld3doccluder {
    int32_t type; // sphere or box
    float x, y, z;
    float radius;
    float hx, hy, hz; // a sphere's are its radius
    // per-frame state of the display
    int32_t active = 0;
    float screenx = 0, screeny = 0, screendepth = 0, screenradius = 0;
    float boxminx = 0, boxmaxx = 0, boxminy = 0, boxmaxy = 0, boxnear = 0, boxfar = 0;
};

struct zo_tworld3dsector {
    uint32_t flags;
    zo_tscn3d *scene; // owned; its materials share the world's pictures
    zo_toctree octree;
    int32_t nbportal;
    zo_tworld3dportal *portal;
    zo_txarray *occluder; // cells of zo_tworld3doccluder, or null
    float clipx, clipy, clipz, clipradius;
};

struct zo_tworld3d {
    char name[512]; // first: the record's address is the name's
    void *parent;
    zo_tworld3dcallback callback;
    uint32_t flags;
    int32_t nbmaterial;
    zo_tmaterial3d *material; // owns the pictures
    int32_t currentsector;
    int32_t nbsector;
    zo_tworld3dsector *sector;
    int32_t displaytime;
    float camerax, cameray, cameraz;
    int32_t cameraax, cameraay, cameraaz;
    zo_teng3dmatrix cameramatrix;
    void *user;
    int32_t nbuserdata;
    void *userdata; // owned
    int32_t displaydepth;
    zo_txarray *skin; // scene pointers of the installed skins, not owned
};

// User data of the file: the reader runs inside the open USER chunk (its searches end
// at end), the writer while USER is open for writing; either answers 0 on success.
typedef int32_t (*zo_tworld3dreader)(zo_tworld3d *world, int32_t file, int32_t end, int32_t start);
typedef int32_t (*zo_tworld3dwriter)(zo_tworld3d *world, int32_t file);

// Files. The loader answers null (with a console message naming it) for a missing or
// damaged world and frees what it had read; counts are bounded by their chunk's
// bytes. An empty stored name takes the file name (its first 15 characters). save
// writes through a replacing open, so a failed write keeps the old file; a null world
// writes nothing. Both answer 0 on success, -1 otherwise.
zo_tworld3d *zo_world3d_load(const char *path, zo_tworld3dreader reader);
int32_t zo_world3d_save(zo_tworld3d *world, const char *path, zo_tworld3dwriter writer);
zo_tworld3d *zo_world3d_loadchunck(int32_t file, int32_t end, int32_t start,
                                   zo_tworld3dreader reader);
int32_t zo_world3d_savechunck(zo_tworld3d *world, int32_t file, zo_tworld3dwriter writer);

// Record.
void zo_world3d_free(zo_tworld3d *world);
// "Emptyworld": one hidden sector "sector_null", a cube of +-32767.
zo_tworld3d *zo_world3d_createemptyworld3d();
// Removes invalid portals (links or objects outside the counts, negative ones too),
// checks every sector scene, re-resolves the octrees and sorts the materials.
void zo_world3d_check(zo_tworld3d *world);
// Sector octrees over the objects (object octrees built too); a sector whose objects
// are all animated takes the box of all its objects.
void zo_world3d_insertoctree(zo_tworld3d *world);
void zo_world3d_deleteoctree(zo_tworld3d *world);
void *zo_world3d_insertoctreecallback(float *ex, float *ey, float *ez, float *radius, int32_t *id,
                                      void *scene, int32_t mode, float cx, float cy, float cz);
void *zo_world3d_updateoctreecallback(int32_t id, void *scene);
// Merges the scene's materials into the world's list by picture name: the scene's
// materials then point at the world's pictures.
void zo_world3d_updatescn3d(zo_tworld3d *world, zo_tscn3d *scene);
// Frees a scene whose materials share the world's pictures, leaving the pictures.
void zo_world3d_freescn3d(zo_tworld3d *world, zo_tscn3d *scene);
// Stable sort of the materials by picture name, ASCII case ignored.
void zo_world3d_sortmaterial3d(zo_tworld3d *world);
// Appends the scene as a sector (the world owns it) and merges its materials; answers
// the sector's index, -1 when nothing was added.
int32_t zo_world3d_insertsector(zo_tworld3d *world, zo_tscn3d *scene);

// Editing and queries; null worlds and indices outside the lists answer 0 or null.
// deletesector drops every sector's portals (one per linked sector: the world is linked
// again afterwards) and frees the sector's scene, portals, octree and occluders.
void zo_world3d_deletesector(zo_tworld3d *world, int32_t index);
// Removes the sector's first portal to the link.
void zo_world3d_unlinksector(zo_tworld3dsector *sector, int32_t link);
int32_t zo_world3d_getnbsector(zo_tworld3d *world);
zo_tworld3dsector *zo_world3d_getindexedsector(zo_tworld3d *world, int32_t index);
// First sector whose scene's name equals name, ASCII case ignored.
zo_tworld3dsector *zo_world3d_getnamedsector(zo_tworld3d *world, const char *name);
// 0 also for a record of another world.
int32_t zo_world3d_getsectorindex(zo_tworld3d *world, zo_tworld3dsector *sector);
zo_tscn3d *zo_world3d_getsectorscn3d(zo_tworld3dsector *sector);
int32_t zo_world3d_getnbportal(zo_tworld3d *world, int32_t sector);
// The name of the portal's object.
char *zo_world3d_getportalname(zo_tworld3d *world, int32_t sector, int32_t portal);
int32_t zo_world3d_getnboccluder(zo_tworld3d *world, int32_t sector);
int32_t zo_world3d_getoccludertype(zo_tworld3d *world, int32_t sector, int32_t index);
void zo_world3d_getoccluderpos(zo_tworld3d *world, int32_t sector, int32_t index, float *x,
                               float *y, float *z);
// Takes a separately allocated material record with a picture: it replaces the entry
// of the same picture name (whose picture goes) or is appended; the record's block is
// freed. Every wrapper examined is released. Answers the entry's index.
int32_t zo_world3d_insertmaterial3d(zo_tworld3d *world, zo_tmaterial3d *material);
int32_t zo_world3d_getnbmaterial3d(zo_tworld3d *world);
zo_tmaterial3d *zo_world3d_getindexedmaterial3d(zo_tworld3d *world, int32_t index);
zo_tmaterial3d *zo_world3d_getnamedmaterial3d(zo_tworld3d *world, const char *name);
int32_t zo_world3d_getmaterial3dindex(zo_tworld3d *world, zo_tmaterial3d *material);
void zo_world3d_setuserptr(zo_tworld3d *world, void *pointer);
void *zo_world3d_getuserptr(zo_tworld3d *world);
void zo_world3d_getuserdata(zo_tworld3d *world, int32_t *size, void **block);
// The world owns the block from then on; a block of size 0 is not freed by it.
void zo_world3d_setuserdata(zo_tworld3d *world, int32_t size, void *block);
void zo_world3d_freeuserdata(zo_tworld3d *world);
char *zo_world3d_getname(zo_tworld3d *world);
void *zo_world3d_getparentclass(zo_tworld3d *world);
zo_tworld3d *zo_world3d_setparentclass(zo_tworld3d *world, void *parent,
                                       zo_tworld3dcallback callback);

// Building: cuts the scene into sectors by its root "sector_" objects (a "sector_null"
// cube encloses a scene without one; loose objects join the sector whose volume holds
// them, else the nearest), turns "occluder_" and "antiportal_" objects into sphere and
// box occluders, links each sector to the sector of the nearest "portal_" object
// elsewhere (one portal per linked sector), drops "light_" objects (prefixes compared
// ignoring case), then builds the octrees and checks the world. The scene is consumed.
zo_tworld3d *zo_world3d_build(const char *name, zo_tscn3d *scene);
// One scene of copies of every sector scene, in sector order; the world is unchanged.
zo_tscn3d *zo_world3d_converttoscn3d(zo_tworld3d *world);

// Installation: the sector scenes go to the back end with the world's geometry flags
// (their materials belong to the world); the installed-skin list lives while the world
// is installed. Installing the materials uploads the world's list once and points every
// sector and installed-skin material at the entry of the same picture: install skins
// first. A null world is ignored.
void zo_world3d_install(zo_tworld3d *world);
void zo_world3d_uninstall(zo_tworld3d *world);
void zo_world3d_installmaterial3d(zo_tworld3d *world);
void zo_world3d_uninstallmaterial3d(zo_tworld3d *world);
void zo_world3d_generategeom(zo_tworld3d *world, int32_t mode);

// Installed skins: installskin lists the scene of the skin's level (levels 0 to 2) at
// the front of the installed-skin list, while the world is installed, and installs it;
// uninstallskin uninstalls it, clears its flags and takes it off the list. Nothing for
// a level without a scene.
void zo_world3d_installskin(zo_tworld3d *world, zo_tskin *skin, int32_t level);
void zo_world3d_uninstallskin(zo_tworld3d *world, zo_tskin *skin, int32_t level);

// The camera, once a frame: angles in 1/8192 turns (stored reduced to 0..8191), the
// position; it finds the current sector (-1 when none) from the previous one.
void zo_world3d_setcamera(zo_tworld3d *world, int32_t ax, int32_t ay, int32_t az, float x, float y,
                          float z);
zo_teng3dmatrix *zo_world3d_getmatrix(zo_tworld3d *world);
// A world frame: starts and ends nest, the outermost start opens the 3D frame and the
// outermost end draws (unless draw is 0) and closes it. The end walks the portals from
// the current sector; a camera in no sector draws every sector whole; a world without
// sectors draws nothing.
void zo_world3d_startdisplay(zo_tworld3d *world, int32_t time);
void zo_world3d_enddisplay(zo_tworld3d *world, int32_t draw);
// Lights of the sectors the last portal walk rendered.
void zo_world3d_addambient(zo_tworld3d *world, int32_t r, int32_t g, int32_t b, float x, float y,
                           float z, float radius);
void zo_world3d_addomni(zo_tworld3d *world, int32_t r, int32_t g, int32_t b, float x, float y,
                        float z, float radius);
// Sets the occluders of the sector that take part in this frame's object tests.
void zo_world3d_updateoccluder(zo_tworld3d *world, int32_t sector);
void zo_world3d_printstatus(zo_tworld3d *world);

// Queries. A sector index other than -1 outside the world answers as not rendered.
// testsector: the sector holding the point (the hint, a valid index or -1, tried
// first; another hint counts as -1), -1 when none.
int32_t zo_world3d_testsector(zo_tworld3d *world, int32_t hint, float x, float y, float z);
int32_t zo_world3d_getcurrentsector(zo_tworld3d *world);
int32_t zo_world3d_issectorrendered(zo_tworld3d *world, int32_t sector); // 2 or 0
int32_t zo_world3d_issectorlinked(zo_tworld3d *world, int32_t a, int32_t b);
// Visibility of a sphere and box held by a sector (-1: none): 0 hidden, 1 partly
// visible, 2 fully visible; the sector part (through the sector's portal) and the
// occluder part alone.
int32_t zo_world3d_issphereboxvisible(zo_tworld3d *world, int32_t sector, float x, float y, float z,
                                      float radius, float hx, float hy, float hz);
int32_t zo_world3d_issphereboxsectorvisible(zo_tworld3d *world, int32_t sector, float x, float y,
                                            float z, float radius, float hx, float hy, float hz);
int32_t zo_world3d_issphereboxoccludervisible(zo_tworld3d *world, int32_t sector, float x, float y,
                                              float z, float radius, float hx, float hy, float hz);
// Collisions with the sectors linked to the start point's sector (every sector when it
// is in none), after the plug-in hook when one is registered; the answers are ORed. The
// cylinder's destination and the sphere's position come back corrected, the normal of
// the last hit in the normal outputs, the hit in the engine's collision record (type 1).
int32_t zo_world3d_testcol3dcylinder(zo_tworld3d *world, uint32_t mask, float *dx, float *dy,
                                     float *dz, float *nx, float *ny, float *nz, float x, float y,
                                     float z, float radius);
int32_t zo_world3d_testcol3dsphere(zo_tworld3d *world, uint32_t mask, float *px, float *py,
                                   float *pz, float *nx, float *ny, float *nz, float x, float y,
                                   float z, float radius);

// Script registration (82 names).
void zo_world3d_ginstall(zo_tvub *script);
