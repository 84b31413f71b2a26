// The 3D importer: a builder that every source of 3D content (text scenes, OBJ files,
// the ground generator, scripts) fills call by call, and its conversion into an engine
// scene, optionally saved as a scene file and, through world building, a world file.
#pragma once

#include <cstdint>

struct zo_tbitmap;
struct zo_tfield;
struct zo_tscn3d;
struct zo_txarray;
struct zo_tvub;

typedef void (*zo_timporter3dcallback)(void *parent);

enum {
    ZO_IMPORTER3D_NBCHANNEL = 4,
    ZO_IMPORTER3D_BONESIZE = 64, // a bone name keeps at most 63 characters
    ZO_IMPORTER3D_SKINNED = 1,   // object flag: some vertex carries bone weights
};

// The builder's settings, in their stored order.
enum {
    ZO_IMPORTER3D_OPTIMIZATIONLEVEL,
    ZO_IMPORTER3D_WELDING,
    ZO_IMPORTER3D_NGONIFY,
    ZO_IMPORTER3D_OCTREE,
    ZO_IMPORTER3D_WELDINGSIZE,
    ZO_IMPORTER3D_XYZCENTER,
    ZO_IMPORTER3D_YCENTER,
    ZO_IMPORTER3D_PIVOTCENTER,
    ZO_IMPORTER3D_TEXTURECOMPRESSION,
    ZO_IMPORTER3D_LIGHTRAYTRACING,
    ZO_IMPORTER3D_LIGHTRADIOSITY,
    ZO_IMPORTER3D_FASTRADIOSITY,
    ZO_IMPORTER3D_SCALE,
    ZO_IMPORTER3D_RADIOSITYITERATION,
    ZO_IMPORTER3D_RADIOSITYRADIUS,
    ZO_IMPORTER3D_RADIOSITYATTENUATION,
    ZO_IMPORTER3D_CAMERASPEED,
    ZO_IMPORTER3D_QUATERNSPEED,
    ZO_IMPORTER3D_MORPHSPEED,
    ZO_IMPORTER3D_AMBIENTRED,
    ZO_IMPORTER3D_AMBIENTGREEN,
    ZO_IMPORTER3D_AMBIENTBLUE,
    ZO_IMPORTER3D_RELEASELIGHT,
    ZO_IMPORTER3D_SMOOTHLIGHT,
    ZO_IMPORTER3D_FORCENORMAL,
    ZO_IMPORTER3D_PRESERVEEMPTYOBJECT,
    ZO_IMPORTER3D_RELEASEFIRSTFRAME,
    ZO_IMPORTER3D_CRUNCH,
    ZO_IMPORTER3D_HIERARCHISEDANIMATION,
    ZO_IMPORTER3D_NBSETTING
};

struct zo_timporter3dmaterial {
    int32_t used; // 1 once a face named it: only used materials load their textures
    int32_t nbchannel;
    char name[512];
    char texture[ZO_IMPORTER3D_NBCHANNEL][512];
    zo_tbitmap *picture[ZO_IMPORTER3D_NBCHANNEL]; // handed over ready-made, never freed here
    int32_t scenematerial[ZO_IMPORTER3D_NBCHANNEL];
    char render[ZO_IMPORTER3D_NBCHANNEL][512]; // short render-mode names
    int32_t alpha[ZO_IMPORTER3D_NBCHANNEL], red[ZO_IMPORTER3D_NBCHANNEL],
        green[ZO_IMPORTER3D_NBCHANNEL], blue[ZO_IMPORTER3D_NBCHANNEL];
    char parent[512];
    int32_t collisionid, hidden, lod, zlimit;
    int32_t twosided;
    int32_t effectchannel;  // 3 at insertion
    int32_t smoothinggroup; // 1 at insertion
    int32_t smoothlight, simplelight, sprite, facemap, cubemap, spheremap, forcenormal, envlight,
        envmap, refmap, absmap;
    int32_t mipmap, filtering, compression; // 1 at insertion
    int32_t dynamic;
    int32_t animblock, animscroll, animwave, animtexture;
    int32_t animspeed, animsizex, animsizey;
};

struct zo_timporter3dobject {
    char name[512];
    int32_t flags; // ZO_IMPORTER3D_SKINNED
    float pivotx, pivoty, pivotz;
    char parent[512];
    int32_t nbchannel;
    char texture[ZO_IMPORTER3D_NBCHANNEL][512];
    int32_t scenematerial[ZO_IMPORTER3D_NBCHANNEL];
    char render[ZO_IMPORTER3D_NBCHANNEL][512];
    int32_t alpha[ZO_IMPORTER3D_NBCHANNEL], red[ZO_IMPORTER3D_NBCHANNEL],
        green[ZO_IMPORTER3D_NBCHANNEL], blue[ZO_IMPORTER3D_NBCHANNEL];
    int32_t collisionid, empty, hidden, lod, zlimit, explode;
    int32_t twosided;
    int32_t effectchannel; // 0 at insertion: any value but 3 goes to every face
    int32_t smoothlight, simplelight, sprite, facemap, cubemap, spheremap, forcenormal, envlight,
        envmap, refmap, absmap;
    zo_txarray *vertex; // zo_timporter3dvertex
    zo_txarray *face;   // zo_timporter3dface
    zo_txarray *key;    // zo_teng3dquatern: position, then quaternion
};

struct zo_timporter3dweight {
    char bone[ZO_IMPORTER3D_BONESIZE];
    int32_t boneindex; // -1 until the conversion finds the bone
    int32_t weight;
};

struct zo_timporter3dvertex {
    float x, y, z;
    zo_txarray *weight; // zo_timporter3dweight, null until the first weight
};

struct zo_timporter3dcorner {
    int32_t vertex;
    int32_t red, green, blue; // 0 unless set
    float u[ZO_IMPORTER3D_NBCHANNEL], v[ZO_IMPORTER3D_NBCHANNEL];
};

struct zo_timporter3dface {
    int32_t nbchannel;
    zo_timporter3dcorner corner[3];
    char *render[ZO_IMPORTER3D_NBCHANNEL]; // owned texts, null when not given
    int32_t alpha[ZO_IMPORTER3D_NBCHANNEL], red[ZO_IMPORTER3D_NBCHANNEL],
        green[ZO_IMPORTER3D_NBCHANNEL], blue[ZO_IMPORTER3D_NBCHANNEL];
    int32_t material;                       // index into the builder's materials
    char *texture[ZO_IMPORTER3D_NBCHANNEL]; // owned texts: file name and extension only
    int32_t scenematerial[ZO_IMPORTER3D_NBCHANNEL];
    int32_t twosided;
    int32_t effectchannel;
    int32_t smoothinggroup; // 1 at insertion
};

struct zo_timporter3dlight {
    char name[512];
    float x, y, z, radius;
    int32_t red, green, blue;
};

// Angles are whole engine angle units held as floats; the seventh float is always 0.
struct zo_timporter3dcamerakey {
    float x, y, z;
    float angle1, angle2, angle3;
    float reserved;
};

struct zo_timporter3d {
    void *parent;
    zo_timporter3dcallback callback;
    int32_t usefield;
    zo_tfield *field; // the options field; never freed by zo_importer3d_free
    char name[512];
    char sourcefile[512];
    char targetfile[512];
    char targetworld3dfile[512];
    zo_tfield *scenefield; // owned
    int32_t setting[ZO_IMPORTER3D_NBSETTING];
    zo_txarray *mergescene; // zo_tscn3d pointers, owned
    zo_txarray *material;   // zo_timporter3dmaterial
    zo_txarray *object;     // zo_timporter3dobject
    zo_txarray *light;      // zo_timporter3dlight
    zo_txarray *camerakey;  // zo_timporter3dcamerakey
};

// Life. new reads the settings from the engine option field; free releases the lists,
// the face texts, the merge scenes and the scene field, then runs the release callback.
zo_timporter3d *zo_importer3d_new();
int32_t zo_importer3d_free(zo_timporter3d *builder);
void *zo_importer3d_getparentclass(zo_timporter3d *builder);
void zo_importer3d_setparentclass(zo_timporter3d *builder, void *parent,
                                  zo_timporter3dcallback callback);

// Scene settings: each stores its value as given, except the crunch level (clamped to
// 0..5) and the ambient colour (each clamped to 0..255). The centring setters store
// their own flag only.
void zo_importer3d_scenesetoptimizationlevel(zo_timporter3d *builder, int32_t value);
void zo_importer3d_scenesetwelding(zo_timporter3d *builder, int32_t value);
void zo_importer3d_scenesetngonify(zo_timporter3d *builder, int32_t value);
void zo_importer3d_scenesetoctree(zo_timporter3d *builder, int32_t value);
void zo_importer3d_scenesetweldingsize(zo_timporter3d *builder, int32_t value);
void zo_importer3d_scenesetxyzcenter(zo_timporter3d *builder, int32_t value);
void zo_importer3d_scenesetycenter(zo_timporter3d *builder, int32_t value);
void zo_importer3d_scenesetpivotcenter(zo_timporter3d *builder, int32_t value);
void zo_importer3d_scenesettexturecompression(zo_timporter3d *builder, int32_t value);
void zo_importer3d_scenesetlightraytracing(zo_timporter3d *builder, int32_t value);
void zo_importer3d_scenesetlightradiosity(zo_timporter3d *builder, int32_t value);
void zo_importer3d_scenesetfastradiosity(zo_timporter3d *builder, int32_t value);
void zo_importer3d_scenesetscale(zo_timporter3d *builder, int32_t value);
void zo_importer3d_scenesetradiosityiteration(zo_timporter3d *builder, int32_t value);
void zo_importer3d_scenesetradiosityradius(zo_timporter3d *builder, int32_t value);
void zo_importer3d_scenesetradiosityattenuation(zo_timporter3d *builder, int32_t value);
void zo_importer3d_scenesetcameraspeed(zo_timporter3d *builder, int32_t value);
void zo_importer3d_scenesetquaternspeed(zo_timporter3d *builder, int32_t value);
void zo_importer3d_scenesetmorphspeed(zo_timporter3d *builder, int32_t value);
void zo_importer3d_scenesetreleaselight(zo_timporter3d *builder, int32_t value);
void zo_importer3d_scenesetsmoothlight(zo_timporter3d *builder, int32_t value);
void zo_importer3d_scenesetforcenormal(zo_timporter3d *builder, int32_t value);
void zo_importer3d_scenesetpreserveemptyobject(zo_timporter3d *builder, int32_t value);
void zo_importer3d_scenesetreleasefirstframe(zo_timporter3d *builder, int32_t value);
void zo_importer3d_scenesethierarchisedanimation(zo_timporter3d *builder, int32_t value);
void zo_importer3d_scenesetcrunch(zo_timporter3d *builder, int32_t value);
void zo_importer3d_scenesetambientlight(zo_timporter3d *builder, int32_t red, int32_t green,
                                        int32_t blue);

// Names and files. setname records the source path and, with the use-field flag set,
// replaces the options field by the one kept beside the source (zo_importer3d_fieldpath).
void zo_importer3d_scenesetname(zo_timporter3d *builder, const char *name, const char *path);
void zo_importer3d_scenesettargetfile(zo_timporter3d *builder, const char *path);
void zo_importer3d_scenesettargetworld3dfile(zo_timporter3d *builder, const char *path);
// The builder owns the scene from then on.
void zo_importer3d_scenemergescene(zo_timporter3d *builder, zo_tscn3d *scene);

// Camera keys, appended.
void zo_importer3d_sceneinsertcameraangle(zo_timporter3d *builder, int32_t ax, int32_t ay,
                                          int32_t az, float x, float y, float z);
void zo_importer3d_sceneinsertcameratarget(zo_timporter3d *builder, int32_t roll, float x, float y,
                                           float z, float tx, float ty, float tz);
void zo_importer3d_sceneinsertcameraquatern(zo_timporter3d *builder, float x, float y, float z,
                                            float qx, float qy, float qz, float qw);

// Materials. Everything below acts on the last material inserted, and does nothing
// without one; a fifth channel is ignored.
void zo_importer3d_materialinsert(zo_timporter3d *builder, const char *name);
void zo_importer3d_materialinsertchannel(zo_timporter3d *builder, zo_tbitmap *picture,
                                         const char *texture, const char *render, int32_t alpha,
                                         int32_t red, int32_t green, int32_t blue);
void zo_importer3d_materialsetparent(zo_timporter3d *builder, const char *name);
void zo_importer3d_materialsetcollisionid(zo_timporter3d *builder, int32_t value);
void zo_importer3d_materialsethidden(zo_timporter3d *builder, int32_t value);
void zo_importer3d_materialsetlod(zo_timporter3d *builder, int32_t value);
void zo_importer3d_materialsetzlimit(zo_timporter3d *builder, int32_t value);
void zo_importer3d_materialsettwosided(zo_timporter3d *builder, int32_t value);
void zo_importer3d_materialseteffectchannel(zo_timporter3d *builder, int32_t value);
void zo_importer3d_materialsetsmoothinggroup(zo_timporter3d *builder, int32_t value);
void zo_importer3d_materialsetsmoothlight(zo_timporter3d *builder, int32_t value);
void zo_importer3d_materialsetsimplelight(zo_timporter3d *builder, int32_t value);
void zo_importer3d_materialsetsprite(zo_timporter3d *builder, int32_t value);
void zo_importer3d_materialsetfacemap(zo_timporter3d *builder, int32_t value);
void zo_importer3d_materialsetcubemap(zo_timporter3d *builder, int32_t value);
void zo_importer3d_materialsetspheremap(zo_timporter3d *builder, int32_t value);
void zo_importer3d_materialsetforcenormal(zo_timporter3d *builder, int32_t value);
void zo_importer3d_materialsetenvlight(zo_timporter3d *builder, int32_t value);
void zo_importer3d_materialsetenvmap(zo_timporter3d *builder, int32_t value);
void zo_importer3d_materialsetrefmap(zo_timporter3d *builder, int32_t value);
void zo_importer3d_materialsetabsmap(zo_timporter3d *builder, int32_t value);
void zo_importer3d_materialsetmipmap(zo_timporter3d *builder, int32_t value);
void zo_importer3d_materialsetfiltering(zo_timporter3d *builder, int32_t value);
void zo_importer3d_materialsetcompression(zo_timporter3d *builder, int32_t value);
void zo_importer3d_materialsetdynamic(zo_timporter3d *builder, int32_t value);
// Each sets its own animation kind and the three values all kinds share.
void zo_importer3d_materialsetanimblock(zo_timporter3d *builder, int32_t speed, int32_t sizex,
                                        int32_t sizey);
void zo_importer3d_materialsetanimscroll(zo_timporter3d *builder, int32_t speed, int32_t sizex,
                                         int32_t sizey);
void zo_importer3d_materialsetanimwave(zo_timporter3d *builder, int32_t speed, int32_t sizex,
                                       int32_t sizey);
void zo_importer3d_materialsetanimtexture(zo_timporter3d *builder, int32_t speed, int32_t sizex,
                                          int32_t sizey);

// Objects; the same current-item rule.
void zo_importer3d_objinsert(zo_timporter3d *builder, const char *name, float x, float y, float z);
void zo_importer3d_objinsertchannel(zo_timporter3d *builder, const char *texture,
                                    const char *render, int32_t alpha, int32_t red, int32_t green,
                                    int32_t blue);
void zo_importer3d_objsetparent(zo_timporter3d *builder, const char *name);
void zo_importer3d_objsetcollisionid(zo_timporter3d *builder, int32_t value);
void zo_importer3d_objsetempty(zo_timporter3d *builder, int32_t value);
void zo_importer3d_objsethidden(zo_timporter3d *builder, int32_t value);
void zo_importer3d_objsetlod(zo_timporter3d *builder, int32_t value);
void zo_importer3d_objsetzlimit(zo_timporter3d *builder, int32_t value);
void zo_importer3d_objsetexplode(zo_timporter3d *builder, int32_t value);
void zo_importer3d_objsettwosided(zo_timporter3d *builder, int32_t value);
void zo_importer3d_objseteffectchannel(zo_timporter3d *builder, int32_t value);
void zo_importer3d_objsetsmoothlight(zo_timporter3d *builder, int32_t value);
void zo_importer3d_objsetsimplelight(zo_timporter3d *builder, int32_t value);
void zo_importer3d_objsetsprite(zo_timporter3d *builder, int32_t value);
void zo_importer3d_objsetfacemap(zo_timporter3d *builder, int32_t value);
void zo_importer3d_objsetcubemap(zo_timporter3d *builder, int32_t value);
void zo_importer3d_objsetspheremap(zo_timporter3d *builder, int32_t value);
void zo_importer3d_objsetforcenormal(zo_timporter3d *builder, int32_t value);
void zo_importer3d_objsetenvlight(zo_timporter3d *builder, int32_t value);
void zo_importer3d_objsetenvmap(zo_timporter3d *builder, int32_t value);
void zo_importer3d_objsetrefmap(zo_timporter3d *builder, int32_t value);
void zo_importer3d_objsetabsmap(zo_timporter3d *builder, int32_t value);
void zo_importer3d_objinsertanimquatern(zo_timporter3d *builder, float x, float y, float z,
                                        float qx, float qy, float qz, float qw);
void zo_importer3d_objinsertanimmatrix(zo_timporter3d *builder, float x, float y, float z, float m0,
                                       float m1, float m2, float m3, float m4, float m5, float m6,
                                       float m7, float m8);
void zo_importer3d_objinsertanimangle(zo_timporter3d *builder, int32_t ax, int32_t ay, int32_t az,
                                      float x, float y, float z);

// Vertices and faces of the current object. faceinsert always appends three new
// vertices; faceinsertindexed refuses an index outside 0..vertex count - 1. A face
// texture keeps its file name and extension only.
void zo_importer3d_vertexinsert(zo_timporter3d *builder, float x, float y, float z);
void zo_importer3d_vertexweight(zo_timporter3d *builder, int32_t weight, const char *bone);
void zo_importer3d_faceinsert(zo_timporter3d *builder, const char *material, float x1, float y1,
                              float z1, float x2, float y2, float z2, float x3, float y3, float z3);
void zo_importer3d_faceinsertindexed(zo_timporter3d *builder, int32_t index1, int32_t index2,
                                     int32_t index3, const char *material);
void zo_importer3d_faceweight(zo_timporter3d *builder, int32_t weight1, const char *bone1,
                              int32_t weight2, const char *bone2, int32_t weight3,
                              const char *bone3);
void zo_importer3d_facesetcolor(zo_timporter3d *builder, int32_t red1, int32_t green1,
                                int32_t blue1, int32_t red2, int32_t green2, int32_t blue2,
                                int32_t red3, int32_t green3, int32_t blue3);
void zo_importer3d_faceinsertchannel(zo_timporter3d *builder, int32_t alpha, int32_t red,
                                     int32_t green, int32_t blue, const char *texture,
                                     const char *render, float u1, float v1, float u2, float v2,
                                     float u3, float v3);
void zo_importer3d_facesettwosided(zo_timporter3d *builder, int32_t value);
void zo_importer3d_faceseteffectchannel(zo_timporter3d *builder, int32_t value);
void zo_importer3d_facesetsmoothinggroup(zo_timporter3d *builder, int32_t value);

// Lights: only with a radius above 0.
void zo_importer3d_lightinsert(zo_timporter3d *builder, const char *name, int32_t red,
                               int32_t green, int32_t blue, float x, float y, float z,
                               float radius);

// The render-mode number a channel's render text resolves to (0..25); material names
// the material whose first channel it is (its own name is then tried), else null.
int32_t zo_importer3d_resolverender(const char *render, const char *material);

// Options field. fieldpath composes where the options of a source are kept: its
// directory, its file name without extension and ".fld" (512 bytes; empty for an
// empty path). updatefield brings builder and field into line; editfield is the
// option editor (nothing while the use-field flag is 0).
void zo_importer3d_usefield(zo_timporter3d *builder, int32_t value);
zo_tfield *zo_importer3d_getfield(zo_timporter3d *builder);
// Frees the field held and keeps the given one.
void zo_importer3d_insertfield(zo_timporter3d *builder, zo_tfield *field);
void zo_importer3d_fieldpath(char *out, const char *path);
void zo_importer3d_updatefield(zo_timporter3d *builder);
void zo_importer3d_editfield(zo_timporter3d *builder);

// Conversion: the new scene (the caller owns it), null for a null builder. The builder
// is changed by it and only fit to be freed afterwards.
zo_tscn3d *zo_importer3d_convert(zo_timporter3d *builder);
// The path, else its file name and extension alone; null when neither loads.
zo_tbitmap *zo_importer3d_loadbitmap(const char *path);

void zo_importer3d_ginstall(zo_tvub *script); // script registration
