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
    int32_t nbwork;   // cells of the three work buffers (memory only)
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

void *zo_obj3d_getparentclass(zo_tobj3d *object);
void zo_obj3d_setparentclass(zo_tobj3d *object, void *parent, zo_tobj3dcallback callback);
char *zo_obj3d_getname(zo_tobj3d *object);
void zo_obj3d_setname(zo_tobj3d *object, const char *name); // cut to 63 characters
// Empties the octree and lets its wrapper go; every operation that moves or removes
// points, faces or face points runs it first, since the octree holds face addresses.
void zo_obj3d_dropoctree(zo_tobj3d *object);

// Placement; the out getters give 0.0 for a null object.
void zo_obj3d_getpos(zo_tobj3d *object, float *x, float *y, float *z);
float zo_obj3d_getsphere(zo_tobj3d *object);
void zo_obj3d_getspherepos(zo_tobj3d *object, float *x, float *y, float *z);
void zo_obj3d_getsize(zo_tobj3d *object, float *x, float *y, float *z);
void zo_obj3d_getposdst(zo_tobj3d *object, float *x, float *y, float *z);
zo_teng3dmatrix *zo_obj3d_getmatrix(zo_tobj3d *object);
void zo_obj3d_getabspos(zo_tobj3d *object, float *x, float *y, float *z);

// Flags: getters answer 0 or 1 (0 for a null object), setters ignore a null object.
int32_t zo_obj3d_isdisplay(zo_tobj3d *object);
void zo_obj3d_hide(zo_tobj3d *object);
void zo_obj3d_unhide(zo_tobj3d *object);
int32_t zo_obj3d_ishided(zo_tobj3d *object);
void zo_obj3d_setsprite(zo_tobj3d *object);
int32_t zo_obj3d_issprite(zo_tobj3d *object);
void zo_obj3d_setstaticgeom(zo_tobj3d *object);
void zo_obj3d_unsetstaticgeom(zo_tobj3d *object);
int32_t zo_obj3d_isstaticgeom(zo_tobj3d *object);
void zo_obj3d_setdynamicgeom(zo_tobj3d *object);
void zo_obj3d_unsetdynamicgeom(zo_tobj3d *object);
int32_t zo_obj3d_isdynamicgeom(zo_tobj3d *object);
void zo_obj3d_setfastgeom(zo_tobj3d *object);
void zo_obj3d_unsetfastgeom(zo_tobj3d *object);
int32_t zo_obj3d_isfastgeom(zo_tobj3d *object);
int32_t zo_obj3d_isdynamiclightset(zo_tobj3d *object);
int32_t zo_obj3d_isresetdynamiclightset(zo_tobj3d *object);
int32_t zo_obj3d_isdynamicuvset(zo_tobj3d *object);
int32_t zo_obj3d_getforcenormal(zo_tobj3d *object);
void zo_obj3d_setforcenormal(zo_tobj3d *object);
int32_t zo_obj3d_getenvlight(zo_tobj3d *object);
void zo_obj3d_setenvlight(zo_tobj3d *object);
int32_t zo_obj3d_getenvmap(zo_tobj3d *object);
void zo_obj3d_setenvmap(zo_tobj3d *object);
int32_t zo_obj3d_getrefmap(zo_tobj3d *object);
void zo_obj3d_setrefmap(zo_tobj3d *object);
int32_t zo_obj3d_getabsmap(zo_tobj3d *object);
void zo_obj3d_setabsmap(zo_tobj3d *object);
int32_t zo_obj3d_getsmoothlight(zo_tobj3d *object);
void zo_obj3d_setsmoothlight(zo_tobj3d *object);
int32_t zo_obj3d_getsimplelight(zo_tobj3d *object);
void zo_obj3d_setsimplelight(zo_tobj3d *object);
void zo_obj3d_setmarker(zo_tobj3d *object);
void zo_obj3d_resetmarker(zo_tobj3d *object);
int32_t zo_obj3d_ismarker(zo_tobj3d *object);
uint32_t zo_obj3d_getcollisionid(zo_tobj3d *object);
void zo_obj3d_setcollisionid(zo_tobj3d *object, uint32_t id);
int32_t zo_obj3d_getlod(zo_tobj3d *object);
void zo_obj3d_setlod(zo_tobj3d *object, int32_t on);
int32_t zo_obj3d_getzlimit(zo_tobj3d *object);
void zo_obj3d_setzlimit(zo_tobj3d *object, int32_t limit); // above 16, else 0

// Points.
void zo_obj3d_calculatebox(zo_tobj3d *object, float *minx, float *maxx, float *miny, float *maxy,
                           float *minz, float *maxz);
void zo_obj3d_insertpoint(zo_tobj3d *object, float x, float y, float z);
// count points of three coordinates each, appended at once.
void zo_obj3d_insertpoints(zo_tobj3d *object, int32_t count, const float *xyz);
// Removes the faces using the point, renumbers the corners and drops the point's morph
// cells; the normals and work buffers stay for the caller to rebuild.
void zo_obj3d_deletepoint(zo_tobj3d *object, int32_t index);
int32_t zo_obj3d_getnbpoint(zo_tobj3d *object);
void zo_obj3d_getpointsrc3d(zo_tobj3d *object, int32_t index, float *x, float *y, float *z);
void zo_obj3d_getpointdst2d(zo_tobj3d *object, int32_t index, float *x, float *y, float *z);

// Quaternion keys. Inserting or setting a key keeps each rotation in the hemisphere of
// the one before it (negating the later one), cascading over the keys.
int32_t zo_obj3d_getnbquaternanim(zo_tobj3d *object);
// A zeroed key for a null object or an index outside the keys.
void zo_obj3d_getindexedquaternanim(zo_tobj3d *object, int32_t index, zo_teng3dquatern *key);
void zo_obj3d_setindexedquaternanim(zo_tobj3d *object, int32_t index, const zo_teng3dquatern *key);
// index 0..key count; drops the octree.
void zo_obj3d_insertquaternanim(zo_tobj3d *object, int32_t index, const zo_teng3dquatern *key);

// Morph frames.
int32_t zo_obj3d_getnbmorphanim(zo_tobj3d *object);
void zo_obj3d_getindexedmorphanim(zo_tobj3d *object, int32_t frame, int32_t point, float *x,
                                  float *y, float *z);

// Whole animations and frame edits. Key and frame indexes follow the array rules: an
// insertion outside 0 ... count or a range outside the keys changes nothing. The morph
// frame count is the morph point count over the point count after every change. The
// operations that insert or write a frame of an object with point normals rebuild the
// normals, the morph normals of every frame and the transformed normal buffer.
// insertanim drops the octree, inserts the source's quaternion keys and, when both have
// the same point count, its morph points and normals at the key index.
void zo_obj3d_insertanim(zo_tobj3d *object, int32_t index, zo_tobj3d *source);
void zo_obj3d_deleteanim(zo_tobj3d *object, int32_t index, int32_t count);
void zo_obj3d_freeanim(zo_tobj3d *object);
void zo_obj3d_deletequaternanim(zo_tobj3d *object, int32_t index);
void zo_obj3d_freequaternanim(zo_tobj3d *object);
// An all-zero frame at the frame index; nothing for an object without points.
void zo_obj3d_insertmorphanim(zo_tobj3d *object, int32_t frame);
// The source's points (and normals) as a frame: -1 for a null object or source or
// different point counts, else 0; an object without points gains no frame.
int32_t zo_obj3d_insertmorphanimobj3d(zo_tobj3d *object, int32_t frame, zo_tobj3d *source);
void zo_obj3d_deletemorphanim(zo_tobj3d *object, int32_t frame, int32_t count);
void zo_obj3d_freemorphanim(zo_tobj3d *object);
void zo_obj3d_setindexedmorphanim(zo_tobj3d *object, int32_t frame, int32_t point, float x, float y,
                                  float z);

// Per-frame steps, run by the display for a visible object. checksphere answers -1 when
// the bounding sphere cannot be seen, else 0, and sets the clip flags of the edges it
// crosses (a rejection keeps the flags set before it). The transforms hand one job to
// the driver operation of the same name (the fix form for a sprite, whose normals are
// copied as they are); work buffers that no longer match the points are made again
// first. Morph, envlight and the maps skip an object without the data they read.
int32_t zo_obj3d_checksphere(zo_tscn3d *scene, zo_tobj3d *object);
void zo_obj3d_rotatepts2d(zo_tobj3d *object);
void zo_obj3d_rotatepts3d(zo_tobj3d *object);
void zo_obj3d_rotateblendpts2d(zo_tobj3d *object, float blend);
void zo_obj3d_rotateblendpts3d(zo_tobj3d *object, float blend);
void zo_obj3d_rotatenormpts(zo_tobj3d *object);
void zo_obj3d_rotateblendnormpts(zo_tobj3d *object, float blend);
void zo_obj3d_morph(zo_tscn3d *scene, zo_tobj3d *object);
void zo_obj3d_envlight(zo_tscn3d *scene, zo_tobj3d *object);
void zo_obj3d_envmap(zo_tscn3d *scene, zo_tobj3d *object);
void zo_obj3d_refmap(zo_tscn3d *scene, zo_tobj3d *object);
void zo_obj3d_absmap(zo_tscn3d *scene, zo_tobj3d *object);
void zo_obj3d_animtexture(zo_tscn3d *scene, zo_tobj3d *object);

// Mapping tools: channel 0..3 writes that channel, any other value all four. facemap
// lays one texel per world unit on the two axes across each face's normal; cubemap
// spreads the object's box over 0..255 (0 along an axis of no extent); spheremap reads
// the point normals (made for the call when the object has none).
void zo_obj3d_facemap(zo_tobj3d *object, int32_t channel);
void zo_obj3d_cubemap(zo_tobj3d *object, int32_t channel);
void zo_obj3d_spheremap(zo_tobj3d *object, int32_t channel);

// Geometry tools of the importer and editors. Distances compare squared and strictly
// with the engine's welding size.
void zo_obj3d_makesphere(zo_tobj3d *object);
// Binds the object to the scene, re-creates the work buffers and re-resolves the octree.
void zo_obj3d_makepointer(zo_tobj3d *object, zo_tscn3d *scene);
// Merges close points (the lower index survives), drops unused points and degenerate
// corners and faces, then rebuilds normals, buffers and sphere.
void zo_obj3d_weld(zo_tobj3d *object);
// Moves the second's points within the welding size of a point of the first onto it.
void zo_obj3d_snapobj3d(zo_tobj3d *first, zo_tobj3d *second);
// zo_obj3d_snapobj3d(&objects[i], &objects[j]) for every i < j, in that order; step (when
// not null) is told each i as its turn comes.
typedef void (*zo_tobj3dsnapstep)(void *user, int32_t first);
void zo_obj3d_snapall(zo_tobj3d *objects, int32_t count, zo_tobj3dsnapstep step, void *user);
void zo_obj3d_scale(zo_tobj3d *object, float factor);
void zo_obj3d_changepivot(zo_tobj3d *object, float x, float y, float z);
void zo_obj3d_centerpivot(zo_tobj3d *object);
void zo_obj3d_centerpivoty(zo_tobj3d *object); // keeps the largest point y as pivot y
void zo_obj3d_makenormpts(zo_tobj3d *object);
void zo_obj3d_deletenormpts(zo_tobj3d *object);
// Stable: material of channel 0 (signed), then render mode of channel 0 (unsigned).
void zo_obj3d_sortface(zo_tobj3d *object);
// Averages the baked colours of coincident corners of faces sharing a smoothing bit.
void zo_obj3d_smoothlight(zo_tscn3d *scene, zo_tobj3d *object);

// Faces and face points. Face f is valid in 0 ... face count - 1, corner k in 0 ...
// point count of f - 1, channel c in 0 ... 3; invalid indexes are ignored by setters
// and answered with the stated defaults by getters.
int32_t zo_obj3d_getnbface(zo_tobj3d *object);
int32_t zo_obj3d_getnbtriangle(zo_tobj3d *object);
void zo_obj3d_insertface(zo_tobj3d *object, int32_t a, int32_t b, int32_t c);
// count triangles of three corners each, appended as zo_obj3d_insertface appends each
// one (a triangle naming a point outside the object is left out), growing the arrays once.
void zo_obj3d_insertfaces(zo_tobj3d *object, int32_t count, const int32_t *corners);
void zo_obj3d_deleteface(zo_tobj3d *object, int32_t face);
void zo_obj3d_deletefacepoint(zo_tobj3d *object, int32_t face, int32_t corner);
int32_t zo_obj3d_getfacerender(zo_tobj3d *object, int32_t face, int32_t channel);
void zo_obj3d_setfacerender(zo_tobj3d *object, int32_t face, int32_t channel, int32_t mode);
int32_t zo_obj3d_getfacenbchannel(zo_tobj3d *object, int32_t face);
void zo_obj3d_setfacenbchannel(zo_tobj3d *object, int32_t face, int32_t count);
int32_t zo_obj3d_getfaceeffectchannel(zo_tobj3d *object, int32_t face); // 3 when invalid
void zo_obj3d_setfaceeffectchannel(zo_tobj3d *object, int32_t face, int32_t value);
int32_t zo_obj3d_getfacesmoothinggroup(zo_tobj3d *object, int32_t face); // 1 when invalid
void zo_obj3d_setfacesmoothinggroup(zo_tobj3d *object, int32_t face, int32_t value);
void zo_obj3d_getfacecolor(zo_tobj3d *object, int32_t face, int32_t channel, int32_t *a, int32_t *r,
                           int32_t *g, int32_t *b);
void zo_obj3d_setfacecolor(zo_tobj3d *object, int32_t face, int32_t channel, int32_t a, int32_t r,
                           int32_t g, int32_t b);
int32_t zo_obj3d_getfacematerial(zo_tobj3d *object, int32_t face, int32_t channel);
void zo_obj3d_setfacematerial(zo_tobj3d *object, int32_t face, int32_t channel, int32_t index);
uint32_t zo_obj3d_getfaceflag(zo_tobj3d *object, int32_t face);
void zo_obj3d_setfaceflag(zo_tobj3d *object, int32_t face, uint32_t flags);
void zo_obj3d_getfacecenter(zo_tobj3d *object, int32_t face, float *x, float *y, float *z);
int32_t zo_obj3d_getnbpointface(zo_tobj3d *object, int32_t face);
void zo_obj3d_getpointface(zo_tobj3d *object, int32_t face, int32_t corner, float *x, float *y,
                           float *z);
// Normals: a stored point normal as it is, else the fan triangles at the corner (over
// all faces when a flag of mask 0x1FC is set); (0, -0.9999, 0) when nothing is usable.
void zo_obj3d_getnormalfacepoint(zo_tobj3d *object, int32_t face, int32_t corner, float *x,
                                 float *y, float *z);
void zo_obj3d_getnormalface(zo_tobj3d *object, int32_t face, float *x, float *y, float *z);
// Adds the unit normals of the fan triangles of a face of n corners (positions pos)
// that touch corner k; answers how many were added.
int32_t zo_obj3d_addfannormals(const float (*pos)[3], int32_t n, int32_t k, float sum[3]);
int32_t zo_obj3d_getpointfaceindex(zo_tobj3d *object, int32_t face, int32_t corner);
void zo_obj3d_getpointfacecoordmap(zo_tobj3d *object, int32_t face, int32_t channel, int32_t corner,
                                   float *u, float *v);
// u and v clamped to -65535 ... 65535.
void zo_obj3d_setpointfacecoordmap(zo_tobj3d *object, int32_t face, int32_t channel, int32_t corner,
                                   float u, float v);
void zo_obj3d_getpointfacecolor(zo_tobj3d *object, int32_t face, int32_t corner, int32_t *a,
                                int32_t *r, int32_t *g, int32_t *b);
void zo_obj3d_setpointfacecolor(zo_tobj3d *object, int32_t face, int32_t corner, int32_t a,
                                int32_t r, int32_t g, int32_t b);

struct zo_tvub;
void zo_obj3d_ginstall(zo_tvub *script); // script registration

// Whether b, a (unless steps is -1) or all of steps points evenly between them lie
// inside the object taken as the convex solid its face planes bound: 1 or 0. Source
// points placed at the position, or the points of the last transform.
int32_t zo_obj3d_testcol3dinsidesrc(zo_tobj3d *object, int32_t steps, float ax, float ay, float az,
                                    float bx, float by, float bz);
int32_t zo_obj3d_testcol3dinsidedst(zo_tobj3d *object, int32_t steps, float ax, float ay, float az,
                                    float bx, float by, float bz);
