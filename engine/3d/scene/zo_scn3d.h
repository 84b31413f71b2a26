// Scenes of the 3D scene model: the materials, objects, camera and camera keys of one
// scene, its animation clock and the render geometry built for the back end.
#pragma once

#include <cstdint>

#include "engine/3d/core/zo_eng3d.h"

struct zo_tfield;
struct zo_tgeom;
struct zo_tmaterial3d;
struct zo_tobj3d;
struct zo_toctree;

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

// Record and lifecycle. free releases nothing in the back end: uninstall comes first.
zo_tscn3d *zo_scn3d_new();
void zo_scn3d_free(zo_tscn3d *scene);
void zo_scn3d_install(zo_tscn3d *scene);
void zo_scn3d_uninstall(zo_tscn3d *scene);
void zo_scn3d_checkgeom(zo_tscn3d *scene);
void *zo_scn3d_getparentclass(zo_tscn3d *scene);
void zo_scn3d_setparentclass(zo_tscn3d *scene, void *parent, zo_tscn3dcallback callback);

// Accessors; getters answer 0 or null for a null scene, setters ignore it.
char *zo_scn3d_getname(zo_tscn3d *scene);
void zo_scn3d_setname(zo_tscn3d *scene, const char *name);
int32_t zo_scn3d_getflag(zo_tscn3d *scene);
void zo_scn3d_setflag(zo_tscn3d *scene, int32_t flags);
zo_tfield *zo_scn3d_getfield(zo_tscn3d *scene);
void zo_scn3d_setfield(zo_tscn3d *scene, zo_tfield *field);
uint32_t zo_scn3d_getcameraspeed(zo_tscn3d *scene);
void zo_scn3d_setcameraspeed(zo_tscn3d *scene, uint32_t speed);
uint32_t zo_scn3d_getquaternspeed(zo_tscn3d *scene);
void zo_scn3d_setquaternspeed(zo_tscn3d *scene, uint32_t speed);
uint32_t zo_scn3d_getmorphspeed(zo_tscn3d *scene);
void zo_scn3d_setmorphspeed(zo_tscn3d *scene, uint32_t speed);
uint32_t zo_scn3d_getnbmaxanim(zo_tscn3d *scene);
uint32_t zo_scn3d_getcount(zo_tscn3d *scene);
void zo_scn3d_setcount(zo_tscn3d *scene, uint32_t count);
void zo_scn3d_addcount(zo_tscn3d *scene, uint32_t n);
// Key positions: (counter x speed) >> 16 in 32-bit arithmetic (it wraps); the setters
// store (n x 65536) / speed, 0 for speed 0.
uint32_t zo_scn3d_getcameracount(zo_tscn3d *scene);
void zo_scn3d_setcameracount(zo_tscn3d *scene, uint32_t n);
uint32_t zo_scn3d_getquaterncount(zo_tscn3d *scene);
void zo_scn3d_setquaterncount(zo_tscn3d *scene, uint32_t n);
uint32_t zo_scn3d_getmorphcount(zo_tscn3d *scene);
void zo_scn3d_setmorphcount(zo_tscn3d *scene, uint32_t n);
void zo_scn3d_getcamera(zo_tscn3d *scene, float *x, float *y, float *z);
// Angles in 1/8192 turns, masked; matrix of zo_eng3d_angletomatrixxzy.
void zo_scn3d_setcamera(zo_tscn3d *scene, int32_t ax, int32_t ay, int32_t az, float x, float y,
                        float z);
zo_teng3dmatrix *zo_scn3d_getmatrix1(zo_tscn3d *scene); // camera matrix
zo_teng3dmatrix *zo_scn3d_getmatrix2(zo_tscn3d *scene); // scene matrix
zo_tgeom *zo_scn3d_getgeom(zo_tscn3d *scene);
zo_tscn3d *zo_scn3d_setgeom(zo_tscn3d *scene, zo_tgeom *geom);
void zo_scn3d_printstatus(zo_tscn3d *scene);

// Objects and hierarchy. Each object has a parent index (-1: a root) and a child list;
// the scene lists its roots. Link and unlink keep one entry per object in the list of
// its parent or in the root list, appending in link order, and refuse a cycle. Walks
// over parent indices stop after object-count steps, so cyclic file data ends them.
int32_t zo_scn3d_getnbobj3d(zo_tscn3d *scene);
zo_tobj3d *zo_scn3d_getindexedobj3d(zo_tscn3d *scene, int32_t i);
// First object in array order whose name equals name ignoring ASCII case.
zo_tobj3d *zo_scn3d_getnamedobj3d(zo_tscn3d *scene, const char *name);
// Index of the record (by address); 0 when it is not one of the scene's.
int32_t zo_scn3d_getobj3dindex(zo_tscn3d *scene, zo_tobj3d *object);
int32_t zo_scn3d_getnbparentobj3d(zo_tscn3d *scene);                 // 0 for a null scene
int32_t zo_scn3d_getindexedparentobj3d(zo_tscn3d *scene, int32_t n); // -1 past the list
int32_t zo_scn3d_getobj3dparent(zo_tscn3d *scene, int32_t i);
// i = -1 reads the root list. nbchild: 0 for i out of range; child: 0 for n or i past
// the lists, -1 for a null scene, i below -1 or n below 0.
int32_t zo_scn3d_getobj3dnbchild(zo_tscn3d *scene, int32_t i);
int32_t zo_scn3d_getobj3dchild(zo_tscn3d *scene, int32_t i, int32_t n);
// 1 when a is an ancestor of i.
int32_t zo_scn3d_isparentobj3d(zo_tscn3d *scene, int32_t i, int32_t a);
void zo_scn3d_linkobj3d(zo_tscn3d *scene, int32_t child, int32_t parent); // parent -1: none
void zo_scn3d_unlinkobj3d(zo_tscn3d *scene, int32_t i);
// Turns every non-root object's parent-relative quaternion keys into scene-absolute
// ones, parents before children; the hierarchy itself is kept.
void zo_scn3d_unhierarchyquatern(zo_tscn3d *scene);

// Camera keys and the largest key count over camera keys, quaternion keys and morph
// frames (unsigned). Angles are held as floats in 1/8192 turns; reads truncate them.
void zo_scn3d_updatenbmaxanim(zo_tscn3d *scene);
int32_t zo_scn3d_getnbcameraanim(zo_tscn3d *scene);
void zo_scn3d_insertcameraanimarray(zo_tscn3d *scene, int32_t index, int32_t count,
                                    const zo_tscn3dcamerakey *keys);
void zo_scn3d_insertcameraanim(zo_tscn3d *scene, int32_t index, zo_tscn3d *source);
// Leaves the largest key count as it was.
void zo_scn3d_insertcameraanimangle(zo_tscn3d *scene, int32_t index, int32_t a1, int32_t a2,
                                    int32_t a3, float x, float y, float z);
// Zeros for an index outside the keys.
void zo_scn3d_getcameraanimangle(zo_tscn3d *scene, int32_t index, float *x, float *y, float *z,
                                 int32_t *a1, int32_t *a2, int32_t *a3);
void zo_scn3d_deletecameraanim(zo_tscn3d *scene, int32_t index, int32_t count); // index > 0
// Leaves the largest key count as it was.
void zo_scn3d_freecameraanim(zo_tscn3d *scene);

// Whole animations: every object's keys and frames with the camera keys, recounted.
// deleteanim takes a start of 0 (unlike deletecameraanim). insertanim merges the
// source's animation into the objects of the same name (ASCII case ignored), reporting
// in red on the console what it cannot match; it refuses a source without keys and one
// whose camera key count differs from its largest key count.
void zo_scn3d_insertanim(zo_tscn3d *scene, int32_t index, zo_tscn3d *source);
void zo_scn3d_deleteanim(zo_tscn3d *scene, int32_t index, int32_t count);
void zo_scn3d_freeanim(zo_tscn3d *scene);
// Halves the speeds, then, from three keys on, replaces each pair of keys by its mean
// (an odd count's last key survives; an object's first quaternion key and morph frame
// stay as they are): 1 when the keys were halved, else 0.
int32_t zo_scn3d_optimizeanim(zo_tscn3d *scene);
// Deep copy, unbound from wrappers, render geometry and back-end geometry handles;
// null for a null scene.
zo_tscn3d *zo_scn3d_copy(zo_tscn3d *scene);

// Light.
// Per-frame colours of the marked objects := baked colour x environment light.
void zo_scn3d_resetlightuv(zo_tscn3d *scene);
// Octree resolver over an object's faces (user: the object); null beyond the faces.
void *zo_scn3d_updateoctreecallback(int32_t id, void *object);

// Files. The reader takes every layout from version 4096 on and answers null for a
// missing, obsolete or damaged scene (what it built is freed, the chunks it opened are
// closed); the writer checks and repairs the scene first and writes the newest layout.
zo_tscn3d *zo_scn3d_load(const char *path);
zo_tscn3d *zo_scn3d_loadchunck(int32_t file, int32_t limit, int32_t start);
void zo_scn3d_save(zo_tscn3d *scene, const char *path); // the old file stays on failure
int32_t zo_scn3d_savechunck(zo_tscn3d *scene, int32_t file);

// Check and repair: drops objects without faces or points and unused materials (a
// scene left without material gets the 8 x 8 "Nullpicture"), clamps face channels and
// materials, makes or drops point normals, spheres and work buffers.
void zo_scn3d_check(zo_tscn3d *scene);

// Scene tools of the importer, the world and the editors. All do nothing for a null
// scene. rebuildnormal makes point normals for the objects whose flags need them and
// drops the others'; cleanupfacematerial clamps face materials and downgrades
// transparency modes that neither colour nor picture needs; insertoctree sorts the
// objects and builds a face octree for each static one (depth: orvandel_octreedepth,
// 1 when missing or not positive). sortobj3d orders the objects by (first face's
// channel-0 material, render mode), the hierarchy following them. weld snaps objects
// onto each other, welds each and deletes the empty ones. Appending tools let every
// object wrapper go: mergescn3d copies the source's objects, hierarchy, camera keys and
// the pictures it needs (a scene merged into itself is merged from a copy); copyobj3d
// copies an object under the same parent (nothing for an index outside the objects);
// explodeobj3d splits an object into pieces of faces near a seed (distance above 1.0).
void zo_scn3d_rebuildnormal(zo_tscn3d *scene);
void zo_scn3d_cleanupfacematerial(zo_tscn3d *scene);
void zo_scn3d_insertoctree(zo_tscn3d *scene);
void zo_scn3d_deleteoctree(zo_tscn3d *scene);
// Octree classifier over an object's faces in world positions (user: the object).
void *zo_scn3d_insertoctreecallback(float *ex, float *ey, float *ez, float *radius, int32_t *id,
                                    void *object, int32_t mode, float cx, float cy, float cz);
void zo_scn3d_sortobj3d(zo_tscn3d *scene);
// Comparator of sortobj3d (user: the scene): 1 when a comes after b, having swapped the
// two indices in the hierarchy.
int32_t zo_scn3d_sortobj3dcb(void *a, void *b, void *scene);
void zo_scn3d_scale(zo_tscn3d *scene, float factor);
void zo_scn3d_weld(zo_tscn3d *scene);
void zo_scn3d_mergescn3d(zo_tscn3d *dest, zo_tscn3d *source);
void zo_scn3d_copyobj3d(zo_tscn3d *scene, int32_t index);
void zo_scn3d_explodeobj3d(zo_tscn3d *scene, int32_t index, float distance);

// Face restructuring (objects with morph frames are left alone; each ends welding the
// scene and leaves no octree). trianglify cuts every face into its fan triangles;
// ngonify merges pairs of compatible, nearly coplanar faces sharing an edge into one
// polygon (level 1 also tries every edge and rotations of the result); optimizeface gathers
// small faces inside flat regions onto their centres (their neighbours close over them; border
// points stay) until at most target faces are left or none qualifies (nothing below 2);
// isfaceoptimizable answers 1 when every edge of the face is shared with another face.
void zo_scn3d_trianglify(zo_tscn3d *scene);
void zo_scn3d_ngonify(zo_tscn3d *scene, int32_t level);
void zo_scn3d_optimizeface(zo_tscn3d *scene, int32_t target);
int32_t zo_scn3d_optimizefaceisfaceoptimizable(zo_tscn3d *scene, int32_t index, int32_t face);

// Editing. The scene owns a picture handed to it: one it cannot store is freed.
// Material changes release every material's wrapper first, object changes every
// object's.
struct zo_tbitmap;
int32_t zo_scn3d_insertmaterial3d(zo_tscn3d *scene, zo_tbitmap *picture, int32_t compression);
// Faces naming a material above the deleted one move down with it; those naming it
// take the one before (0 stays 0).
void zo_scn3d_deletematerial3d(zo_tscn3d *scene, int32_t index);
void zo_scn3d_replacematerial3d(zo_tscn3d *scene, zo_tbitmap *picture, int32_t index);
// Deletes the materials no face names, keeping texture-cycle frames (animation type 4).
void zo_scn3d_purgematerial3d(zo_tscn3d *scene);
int32_t zo_scn3d_getnbmaterial3d(zo_tscn3d *scene);
zo_tmaterial3d *zo_scn3d_getindexedmaterial3d(zo_tscn3d *scene, int32_t index);
// First material whose picture's name equals name ignoring ASCII case.
zo_tmaterial3d *zo_scn3d_getnamedmaterial3d(zo_tscn3d *scene, const char *name);
int32_t zo_scn3d_getmaterial3dindex(zo_tscn3d *scene, zo_tmaterial3d *material);
// Appends a root object; answers its index, -1 for a null scene.
int32_t zo_scn3d_insertobj3d(zo_tscn3d *scene, const char *name, float x, float y, float z);
// The object's children go to its parent; indices above it move down.
void zo_scn3d_deleteobj3d(zo_tscn3d *scene, int32_t index);
// A face of the immediate renderer's vertices (at least 3), with new points and face
// points; channel count clamped to 1..4; nothing when an array is null.
void zo_scn3d_insertobj3dface(zo_tscn3d *scene, int32_t index, int32_t nbchannel,
                              int32_t effectchannel, int32_t smoothgroup, const int32_t *materials,
                              const int32_t *alphas, const int32_t *reds, const int32_t *greens,
                              const int32_t *blues, const int32_t *rendermodes,
                              int32_t doublesided);
void zo_scn3d_insertobj3dsimpleface(zo_tscn3d *scene, int32_t index, int32_t effectchannel,
                                    int32_t smoothgroup, int32_t material, int32_t alpha,
                                    int32_t red, int32_t green, int32_t blue, int32_t rendermode,
                                    int32_t doublesided);
// Box of the source points of the objects not hidden, at their positions; zeros when
// there is none. The sphere is the box's centre and half its diagonal.
void zo_scn3d_calculatebox(zo_tscn3d *scene, float *minx, float *maxx, float *miny, float *maxy,
                           float *minz, float *maxz);
void zo_scn3d_calculatesphere(zo_tscn3d *scene, float *x, float *y, float *z, float *radius);
void zo_scn3d_createbox(zo_tscn3d *scene, const char *name, float x, float y, float z, float hx,
                        float hy, float hz, int32_t material, int32_t rendermode, int32_t alpha,
                        int32_t red, int32_t green, int32_t blue);
// subdivision n (at least 3): n x n faces, 4 n x n - 2 n points, not welded.
void zo_scn3d_createsphere(zo_tscn3d *scene, const char *name, float x, float y, float z,
                           float radius, int32_t subdivision, int32_t material, int32_t rendermode,
                           int32_t alpha, int32_t red, int32_t green, int32_t blue);

// Writes the scene's animation (camera keys; per object name, flags, placement,
// hierarchy, field, quaternion keys and morph frame count) as a scene file of one
// tetrahedron per object and no material; the source is unchanged.
void zo_scn3d_exportanim(zo_tscn3d *scene, const char *path);

struct zo_tvub;
void zo_scn3d_ginstall(zo_tvub *script); // script registration

// Collision queries. One query record serves every query and its octree callbacks, so a
// query must not start inside another. Mask 0 tests the objects that are not hidden and
// skips translucent faces; another mask tests the objects whose collision id shares a
// bit with it, with all their faces. Object index -1 searches every object, another
// index only that object and the face the face index names (an index outside the
// scene or the object tests nothing). Later hits override earlier ones: the last is
// reported, in the out arguments and in ptr_teng3dcol3dinfo.
struct zo_tscn3dcol3dcb {
    zo_tscn3d *scene;
    zo_tobj3d *object; // whose faces are being tested
    uint32_t mask;
    float startx, starty, startz; // the sphere's centre moves with each push
    float radius;
    float *endx, *endy, *endz; // cylinder end, shortened at each hit; sphere result
    int32_t *obj3d;
    int32_t *face;
    float *normx, *normy, *normz;
    int32_t hit;
    int32_t nbprimitive; // triangles tested and those without a hit, for the profiler
    int32_t nbfailed;
};
extern zo_tscn3dcol3dcb *const ptr_tscn3dcol3dcb;

// Source forms: source points placed at the object positions, faces through the
// objects' octrees; destination forms: the points of the last transform. The cylinder's
// end comes back shortened to the hit and moved the radius along the normal; the
// sphere's result is its centre pushed out of the faces (radius at least 1.0).
int32_t zo_scn3d_testcol3dcylindersrc(zo_tscn3d *scene, uint32_t mask, float x, float y, float z,
                                      float radius, float *ex, float *ey, float *ez, int32_t *obj3d,
                                      int32_t *face, float *nx, float *ny, float *nz);
int32_t zo_scn3d_testcol3dcylinderdst(zo_tscn3d *scene, uint32_t mask, float x, float y, float z,
                                      float radius, float *ex, float *ey, float *ez, int32_t *obj3d,
                                      int32_t *face, float *nx, float *ny, float *nz);
int32_t zo_scn3d_testcol3dspheresrc(zo_tscn3d *scene, uint32_t mask, float x, float y, float z,
                                    float radius, float *rx, float *ry, float *rz, int32_t *obj3d,
                                    int32_t *face, float *nx, float *ny, float *nz);
int32_t zo_scn3d_testcol3dspheredst(zo_tscn3d *scene, uint32_t mask, float x, float y, float z,
                                    float radius, float *rx, float *ry, float *rz, int32_t *obj3d,
                                    int32_t *face, float *nx, float *ny, float *nz);
// The source forms over an octree of the scene's objects (the plain form when it holds
// nothing or an object index is given).
int32_t zo_scn3d_portaltestcol3dcylindersrc(zo_tscn3d *scene, zo_toctree *octree, uint32_t mask,
                                            float x, float y, float z, float radius, float *ex,
                                            float *ey, float *ez, int32_t *obj3d, int32_t *face,
                                            float *nx, float *ny, float *nz);
int32_t zo_scn3d_portaltestcol3dspheresrc(zo_tscn3d *scene, zo_toctree *octree, uint32_t mask,
                                          float x, float y, float z, float radius, float *rx,
                                          float *ry, float *rz, int32_t *obj3d, int32_t *face,
                                          float *nx, float *ny, float *nz);
// Octree callbacks of the queries: faces of an object, or objects of a scene.
int32_t zo_scn3d_testcol3dcylindersrccbk(void *face, void *user, float cx, float cy, float cz,
                                         float hx, float hy, float hz, float radius);
int32_t zo_scn3d_testcol3dspheresrccbk(void *face, void *user, float cx, float cy, float cz,
                                       float hx, float hy, float hz, float radius);
int32_t zo_scn3d_portaltestcol3dcylindersrccbk(void *object, void *user, float cx, float cy,
                                               float cz, float hx, float hy, float hz,
                                               float radius);
int32_t zo_scn3d_portaltestcol3dspheresrccbk(void *object, void *user, float cx, float cy, float cz,
                                             float hx, float hy, float hz, float radius);

// Light as vertex colour. The baking tools change the baked colours; the per-frame
// lights change the colours drawn this frame and mark the objects they reach (dynamic
// light set), and the reset at the end of a display brings the marked objects back to
// baked colour x environment colour. Colours are ints (red, green, blue), sums stay
// within 0 ... 255; lit answers 1 when the light reached an object.
void zo_scn3d_getenvlightcolor(zo_tscn3d *scene, float *red, float *green, float *blue);
// Clamped to 0 ... 255; a changed colour marks every object.
void zo_scn3d_setenvlightcolor(zo_tscn3d *scene, float red, float green, float blue);
void zo_scn3d_clearlight(zo_tscn3d *scene); // both colours, alpha included, := 0
void zo_scn3d_addambient(zo_tscn3d *scene, int32_t r, int32_t g, int32_t b);
void zo_scn3d_mulambient(zo_tscn3d *scene, float r, float g, float b);
// Baking omni lights on the transformed points of the last transform, the light in that
// same space: falloff 1 - d / radius and the normal term (half the falloff for simple
// light objects). Colours clamped to 0 ... 255; nothing below radius 0.1. The ray-traced
// form leaves out points that another face hides from the light.
int32_t zo_scn3d_addomni(zo_tscn3d *scene, int32_t r, int32_t g, int32_t b, float x, float y,
                         float z, float radius);
void zo_scn3d_addomniraytrace(zo_tscn3d *scene, int32_t r, int32_t g, int32_t b, float x, float y,
                              float z, float radius);
// Puts the camera at the origin with counter 0, transforms the scene in world space,
// then every pass lights the scene from each triangle of its visible opaque faces by
// their baked colour (the attenuation halving per pass), and smooths the light.
void zo_scn3d_addradiosity(zo_tscn3d *scene, int32_t passes, int32_t raytraced, float radiusfactor,
                           float attenuation);
void zo_scn3d_smoothlight(zo_tscn3d *scene);
void zo_scn3d_addambientdst(zo_tscn3d *scene, int32_t r, int32_t g, int32_t b); // hidden too
// Per-frame colour := baked x factor / 256, objects that are not hidden.
void zo_scn3d_mulambientdst(zo_tscn3d *scene, int32_t r, int32_t g, int32_t b);
// Camera-space lights on the transformed points; objects with a normal flag (0x7C) and
// transformed normals are weighed by them.
int32_t zo_scn3d_addomnidst(zo_tscn3d *scene, int32_t r, int32_t g, int32_t b, float x, float y,
                            float z, float radius);
// One direction and strength for the whole scene, those of the reference point a.
int32_t zo_scn3d_addparallelomnidst(zo_tscn3d *scene, int32_t r, int32_t g, int32_t b, float ax,
                                    float ay, float az, float x, float y, float z, float radius);

// Lights of static geometry in scene space, seen from a camera: the objects that the
// octree of objects hands out (every object without an octree) within the camera's view
// and the light's reach. One record carries a light to its callbacks, so a static light
// must not start inside another.
struct zo_tscn3daddomnicb {
    zo_tscn3d *scene;
    float camerax, cameray, cameraz;
    zo_teng3dmatrix *cameramatrix;
    int32_t red, green, blue;
    float lightx, lighty, lightz;
    float lightradius;
    int32_t lit;
};
extern zo_tscn3daddomnicb *const ptr_tscn3daddomnicb;
int32_t zo_scn3d_addambientstatic(zo_tscn3d *scene, zo_toctree *octree, zo_teng3dmatrix *matrix,
                                  int32_t r, int32_t g, int32_t b, float camx, float camy,
                                  float camz, float lx, float ly, float lz, float radius);
int32_t zo_scn3d_addomnistatic(zo_tscn3d *scene, zo_toctree *octree, zo_teng3dmatrix *matrix,
                               int32_t r, int32_t g, int32_t b, float camx, float camy, float camz,
                               float lx, float ly, float lz, float radius);
int32_t zo_scn3d_addambientstaticcbk(void *object, void *user, float cx, float cy, float cz,
                                     float hx, float hy, float hz, float radius);
int32_t zo_scn3d_addomnistaticcbk(void *object, void *user, float cx, float cy, float cz, float hx,
                                  float hy, float hz, float radius);

// Display into the open frame (nothing while the clip window is not valid): the camera
// and objects follow their keys (scene-absolute: the hierarchy is not applied), objects
// are tested against the view and transformed, faces go to the face pipeline, back-end
// geometry to the back end; objects run from the last to the first and the light reset
// ends it.
void zo_scn3d_display(zo_tscn3d *scene);
void zo_scn3d_displayobj3d(zo_tscn3d *scene, zo_tobj3d *object);
// What the octree walk of a displayed object carries to the face callback.
struct zo_tscn3ddisplaycontext {
    zo_tscn3d *scene;
    zo_tobj3d *object;
    uint32_t clipmask; // the clip-x and clip-y flags that still apply to the faces
};
// Octree callback of the display (context: a zo_tscn3ddisplaycontext): a node box to
// classify when face is null, else one face to draw.
int32_t zo_scn3d_displaycbk(void *face, void *context, float x, float y, float z, float hx,
                            float hy, float hz, float radius);
// The object's camera-space placement and matrices for the scene's counter.
void zo_scn3d_updateobj3dmatrix(zo_tscn3d *scene, zo_tobj3d *object);
void zo_scn3d_updatematrix(zo_tscn3d *scene);
// Transforms without drawing: camera and screen space (2d) or world space relative to
// the camera (3d). Blend flags: 1 the camera pose and 2 the key matrices between the
// counter (factor 0) and the scene's counter (factor 1), 4 the new points blended with
// those of the last transform.
void zo_scn3d_transform2d(zo_tscn3d *scene);
void zo_scn3d_blend2d(zo_tscn3d *scene, uint32_t counter, int32_t flags, float factor);
void zo_scn3d_blend2dobj3d(zo_tscn3d *scene, zo_tobj3d *object, uint32_t counter, int32_t flags,
                           float factor);
void zo_scn3d_transform3d(zo_tscn3d *scene);
void zo_scn3d_transform3dobj3d(zo_tscn3d *scene, zo_tobj3d *object);
void zo_scn3d_blend3d(zo_tscn3d *scene, uint32_t counter, int32_t flags, float factor);
void zo_scn3d_blend3dobj3d(zo_tscn3d *scene, zo_tobj3d *object, uint32_t counter, int32_t flags,
                           float factor);
// Portal display of a world sector's scene: the objects the sector octree hands out
// (every object, last first, when the sector has no octree), each drawn when the
// world's sector and occluder tests let it through; octree nodes are culled the same
// way. The sphere arguments are accepted and do not change what is drawn.
struct zo_tworld3d;
struct zo_tscn3dportalcontext {
    zo_tscn3ddisplaycontext display; // first: the face callback reads it
    zo_tworld3d *world;
    int32_t sector;
};
void zo_scn3d_portaldisplay(zo_tscn3d *scene, zo_tworld3d *world, int32_t sector, float x, float y,
                            float z, float radius);
void zo_scn3d_portaldisplayobj3d(zo_tscn3d *scene, zo_tobj3d *object, zo_tworld3d *world,
                                 int32_t sector);
// Octree callbacks (context: a zo_tscn3dportalcontext): objects of the sector octree,
// and the faces of one object.
int32_t zo_scn3d_portaldisplayobj3dcbk(void *object, void *context, float x, float y, float z,
                                       float hx, float hy, float hz, float radius);
int32_t zo_scn3d_portaldisplaycbk(void *face, void *context, float x, float y, float z, float hx,
                                  float hy, float hz, float radius);
// Draws the faces of points transformed by transform2d or blend2d.
void zo_scn3d_displaytransform(zo_tscn3d *scene);
void zo_scn3d_displaytransformobj3d(zo_tscn3d *scene, zo_tobj3d *object);
