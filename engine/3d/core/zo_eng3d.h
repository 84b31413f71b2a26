// The 3D engine core: the one engine state (view, flags, frame road, render back end),
// the angle unit with its trigonometric tables, and the last collision hit.
#pragma once

#include <cstdint>

// the install reads the driver capabilities ZO_EXT_CAPABILITY1-6: 1 the driver renders
// 3D, 4 static geometry, 6 dynamic geometry
#include "engine/kernel/zo_extcodes.h"

struct zo_tvub;
struct zo_tmemarray;
struct zo_txarray;
struct zo_tmaterial3d;
struct zo_tobj3d;
struct zo_tobj3dface;

// Flag word of the engine state.
enum : uint32_t {
    ZO_ENG3D_CLIPVALID = 0x001,     // the clip window has min <= max on both axes
    ZO_ENG3D_WIREFRAME = 0x002,     // faces drawn as wire
    ZO_ENG3D_SINGLECHANNEL = 0x004, // one texture channel
    ZO_ENG3D_HIGHQUALITY = 0x008,
    ZO_ENG3D_HARDWARE = 0x020,    // the driver renders 3D
    ZO_ENG3D_CAMERAFACES = 0x040, // the back end takes camera-space faces
    ZO_ENG3D_LAYERED = 0x080,     // layered batches
    ZO_ENG3D_STATICGEOM = 0x100,  // the back end draws static geometry itself
    ZO_ENG3D_DYNAMICGEOM = 0x200, // the back end draws dynamic geometry itself
};

enum {
    ZO_ENG3D_NBBUCKET = 32767,
    ZO_ENG3D_MINFACEBUFFER = 90,
    ZO_ENG3D_MAXFAR = 8388352, // 32767 buckets of 256 units
    ZO_ENG3D_MINFOV = 256,
    ZO_ENG3D_MAXFOV = 3000,
    ZO_ENG3D_NBCLIPPOINT = 262,    // 256 points and the growth of a polygon clipped by 6 planes
    ZO_ENG3D_NBRENDERVERTEX = 256, // fillable points of the immediate buffer
    ZO_ENG3D_NBTEXTUREKIND = 13,
};

// Engine point, a cell of the point pool: screen form (x, y in pixels, z = 1 / depth,
// colour and map coordinates premultiplied by 65536 / depth) or camera form.
struct zo_teng3dpoint {
    float x, y, z;
    float red, green, blue;
    float u[4];
    float v[4];
    zo_teng3dpoint *next;
};

// Engine face, a cell of the face pool; its points are walked by the point count.
struct zo_teng3dface {
    uint32_t flags;
    uint16_t nbpoint;
    uint16_t nblayer; // 1..4
    uint8_t rendermode[4];
    uint8_t color[4][4]; // per layer: alpha, red, green, blue
    zo_tmaterial3d *material[4];
    zo_teng3dpoint *firstpoint;
    zo_teng3dface *next; // link in a batch list or a depth bucket
};

// 3x3 matrix, row by row; a point is a column vector on the right.
struct zo_teng3dmatrix {
    float cell[9];
};

// 4x4 matrix, row by row; the translation is cells 12, 13 and 14.
struct zo_teng3dmatrix4 {
    float cell[16];
};

// Position and quaternion (or position and three angles in the vector part).
struct zo_teng3dquatern {
    float x, y, z;
    float qx, qy, qz, qw;
};

// Point-transform job handed through the driver boundary.
struct zo_tdrivertransform {
    float *array1; // source points; the morph's output
    float *array2; // camera-space points; the morph's first key
    float *array3; // projected points; the morph's second key
    zo_teng3dmatrix *matrix;
    int32_t count;
    float translationx, translationy, translationz;
    float centrex, centrey;
    float neardepth;
    float projection; // the morph reads its morph factor here
    float blend;
};

// The last collision hit.
struct zo_teng3dcol3dinfo {
    int32_t type; // 0 none, 1 world sector, 2 event box, 3 actor, 4 actor skin, 5 scene object
    int32_t actor;
    int32_t eventbox;
    int32_t sector;
    int32_t obj3d;
    int32_t face;
    float posx, posy, posz;
    float normx, normy, normz;
};

// The render back end: whatever draws in 3D is reached through these slots.
struct zo_teng3dbackend {
    float (*sqrt)(float x);
    float (*fastsqrt)(float x);
    int32_t (*start)();
    int32_t (*stop)();
    int32_t (*shader)(void *material, int32_t alpha, int32_t rendermode, int32_t extra);
    int32_t (*begin)(int32_t count);
    int32_t (*vertex)(float x, float y, float z, float red, float green, float blue, float u,
                      float v);
    int32_t (*end)();
    int32_t (*drawstaticgeom)(void *handle);
    int32_t (*drawdynamicgeom)(void *handle);
    int32_t (*screenflush3d)();
    int32_t (*clearscreen)();
    // Optional, null after every install: one layer of a face in one call, standing for
    // shader(material, alpha, rendermode, extra), begin(count), vertex for each of the
    // count vertices (vertex holds 8 floats per vertex in vertex's argument order), then
    // end. A back end that fills it draws exactly what those calls draw; the faces drawn
    // at once use it when it and the four slots are bound.
    int32_t (*face)(void *material, int32_t alpha, int32_t rendermode, int32_t extra, int32_t count,
                    const float *vertex);
};

// Texture cache settings and the in-memory cache of converted pictures.
struct zo_teng3dtexturecache {
    char directory[512]; // texture files are used only when not empty
    int32_t directorymask[8];
    int32_t nomipmap;
    int32_t memory;      // 1: the in-memory cache is used
    zo_txarray *records; // cache records, made on first use
};

// Drawing order of the translucent faces of a frame, kept beside the depth buckets so
// the close visits the faces from flat arrays. At its hand-in each face leaves a draw
// record: its layer's shader values and, for a one-layer face, a copy of the point
// values the back end receives (without the point colours when its mode does not use
// them), so the close reads one small record per face instead of the face's cells. The records are
// counted per bucket, then placed far to near (newest first within a bucket) by a counting sort.
// One block made by the frame road for the pools' sizes; past its capacity the close walks the
// bucket lists.
struct zo_teng3ddepthorder {
    void *block;           // the arrays below, in one allocation
    int32_t capacity;      // faces
    int32_t pointcapacity; // points the records have room for
    int32_t count;
    int32_t overflow;
    int32_t nbpoint;    // points of the faces handed in, walked by their point counts
    uint8_t *record;    // draw records one after another, in hand-in order
    int32_t recordsize; // bytes
    int32_t recordused;
    uint8_t **handin;   // capacity, each face's record in hand-in order
    int32_t *bucket;    // capacity, bucket of each face
    int32_t *perbucket; // ZO_ENG3D_NBBUCKET counts, zero outside the frame's range
    uint8_t **sorted;   // capacity, the records far to near
};

// The engine state, one record for the whole program.
struct zo_teng3d {
    int32_t installed;
    uint32_t flags;
    int32_t nbdisplay;        // open frames
    float weldingsize = 1.0f; // 0..256
    uint16_t *screenbuffer;
    int32_t screenbuffersize; // bytes
    int32_t clipxmin;
    float fclipxmin;
    int32_t clipxmax;
    float fclipxend; // clip x max + 1
    int32_t clipymin;
    float fclipymin;
    int32_t clipymax;
    float fclipyend; // clip y max + 1
    int32_t far;
    float ffar;
    float centrex;
    float centrey;
    int32_t screenpitch; // bytes per row
    int32_t screenwidth;
    int32_t fov; // angle units
    float projection;
    zo_teng3dface *batch[3];
    int32_t bucketshift;
    int32_t lowbucket;
    int32_t highbucket;
    zo_teng3dface **bucket; // ZO_ENG3D_NBBUCKET list heads
    zo_teng3ddepthorder depthorder;
    void *spanbuffer; // software rasteriser only
    int32_t backgroundred, backgroundgreen, backgroundblue;
    zo_teng3dbackend backend;
    int32_t facebuffersize;
    int32_t nbqueuedface;
    zo_tmemarray *pointpool;
    int32_t pointshortage;
    zo_tmemarray *facepool;
    int32_t faceshortage;
    int32_t nbrendervertex;
    zo_teng3dpoint clippoint[ZO_ENG3D_NBCLIPPOINT];
    zo_teng3dpoint renderpoint[ZO_ENG3D_NBCLIPPOINT];
    int32_t nbmaterial; // the material list loaded into the back end
    zo_tmaterial3d *material;
    zo_teng3dtexturecache texturecache;
    int32_t nbfastprintline;
    // Both pools' stacks stand as a refill leaves them (cell i at entry i): no cell has
    // been given back since their last refill.
    int32_t poolsinorder;
};

extern zo_teng3d *const ptr_teng3d;
extern zo_teng3dcol3dinfo *const ptr_teng3dcol3dinfo;

// Install and uninstall.
void zo_eng3d_install(uint32_t flags, int32_t facebuffersize);
void zo_eng3d_uninstall();
int32_t zo_eng3d_isinstalled();
int32_t zo_eng3d_isdisplaying();
void zo_eng3d_switchtowireframe();
void zo_eng3d_switchtozbuffer();
uint32_t zo_eng3d_getflag();

// View settings.
void zo_eng3d_getbackgroundcolor(int32_t *red, int32_t *green, int32_t *blue);
void zo_eng3d_setbackgroundcolor(int32_t red, int32_t green, int32_t blue);
void zo_eng3d_clearscreen();
void zo_eng3d_setclipping(int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax, int32_t far);
int32_t zo_eng3d_getclippingxmin();
int32_t zo_eng3d_getclippingxmax();
int32_t zo_eng3d_getclippingymin();
int32_t zo_eng3d_getclippingymax();
int32_t zo_eng3d_getclippingzmax();
float zo_eng3d_convertscreentorenderx(float x);
float zo_eng3d_convertscreentorendery(float y);
void zo_eng3d_setweldingsize(float size);
int32_t zo_eng3d_getfov();
void zo_eng3d_setfov(int32_t fov);

// Frame copies through the back end (hardware path).
void zo_eng3d_screencapture(void *buffer, int32_t width, int32_t height);
void zo_eng3d_updatematerial(zo_tmaterial3d *material, void *pixels, int32_t width, int32_t height);
void zo_eng3d_screentomaterial(zo_tmaterial3d *material);

// Angles: 8192 units to a turn. Tables are built once at program start.
extern const float (&zo_eng3d_fsin)[8192];
extern const float (&zo_eng3d_fcos)[8192];
extern const float (&zo_eng3d_ftan)[4096]; // angles -2048..2047
extern const int32_t (&zo_eng3d_arccos)[4097];
extern const int32_t (&zo_eng3d_arcsin)[4097];
extern const int32_t (&zo_eng3d_arctan1)[2049];
extern const int32_t (&zo_eng3d_arctan2)[961];
extern const int32_t (&zo_eng3d_arctan3)[257];

float zo_eng3d_getfcos(int32_t angle);
float zo_eng3d_getfsin(int32_t angle);
float zo_eng3d_getftan(int32_t angle);
int32_t zo_eng3d_getarctan(float x);
int32_t zo_eng3d_getarccos(float x);
int32_t zo_eng3d_getarcsin(float x);
float zo_eng3d_fastmodulo(float a, float b);
float zo_eng3d_sqrt(float x);
float zo_eng3d_fastsqrt(float x);
float zo_eng3d_fabsolute(float x);
int32_t zo_eng3d_iabsolute(int32_t a);
float zo_eng3d_angtodeg(int32_t angle);
int32_t zo_eng3d_degtoang(float degrees);
float zo_eng3d_angtorad(int32_t angle);
int32_t zo_eng3d_radtoang(float radians);

// 3x3 matrices and screen projection. Matrices from newmatrix are zeroed, not the
// identity. Products and rotations may write over one of their inputs.
zo_teng3dmatrix *zo_eng3d_newmatrix();
void zo_eng3d_freematrix(zo_teng3dmatrix *matrix);
zo_teng3dmatrix *zo_eng3d_matrixsetidentity(zo_teng3dmatrix *matrix);
float zo_eng3d_matrixgetcell(zo_teng3dmatrix *matrix, int32_t index);
zo_teng3dmatrix *zo_eng3d_matrixsetcell(zo_teng3dmatrix *matrix, int32_t index, float value);
void zo_eng3d_rotatexmatrix(const zo_teng3dmatrix *matrix, zo_teng3dmatrix *out, int32_t angle);
void zo_eng3d_rotateymatrix(const zo_teng3dmatrix *matrix, zo_teng3dmatrix *out, int32_t angle);
void zo_eng3d_rotatezmatrix(const zo_teng3dmatrix *matrix, zo_teng3dmatrix *out, int32_t angle);
zo_teng3dmatrix *zo_eng3d_angletomatrixxzy(zo_teng3dmatrix *m, int32_t x, int32_t y, int32_t z);
zo_teng3dmatrix *zo_eng3d_angletomatrixyzx(zo_teng3dmatrix *m, int32_t x, int32_t y, int32_t z);
zo_teng3dmatrix *zo_eng3d_angletomatrixzxy(zo_teng3dmatrix *m, int32_t x, int32_t y, int32_t z);
// The nine cells of Ry(y) Rx(x) Rz(z) from the angles' sines and cosines, as
// zo_eng3d_angletomatrixzxy writes them.
inline void zo_eng3d_zxycells(float *e, float sx, float cx, float sy, float cy, float sz, float cz)
{
    e[0] = cz * cy - sy * (sz * sx);
    e[1] = sz * cy + sy * (cz * sx);
    e[2] = -cx * sy;
    e[3] = -sz * cx;
    e[4] = cz * cx;
    e[5] = sx;
    e[6] = cz * sy + cy * (sz * sx);
    e[7] = sz * sy - cy * (cz * sx);
    e[8] = cx * cy;
}
void zo_eng3d_matrixtoanglexzy(const zo_teng3dmatrix *m, int32_t *x, int32_t *y, int32_t *z);
void zo_eng3d_matrixtoangleyzx(const zo_teng3dmatrix *m, int32_t *x, int32_t *y, int32_t *z);
void zo_eng3d_matrixtoanglezxy(const zo_teng3dmatrix *m, int32_t *x, int32_t *y, int32_t *z);
zo_teng3dmatrix *zo_eng3d_setmatrixscale(zo_teng3dmatrix *matrix, float sx, float sy, float sz);
void zo_eng3d_transform3d(const zo_teng3dmatrix *m, float *ox, float *oy, float *oz, float x,
                          float y, float z);
void zo_eng3d_transform2d(const zo_teng3dmatrix *m, float *sx, float *sy, float *depth,
                          float *divisor, float x, float y, float z);
void zo_eng3d_convert3dtoscreen2d(const zo_teng3dmatrix *m, float *x, float *y, float *z,
                                  float camerax, float cameray, float cameraz);
void zo_eng3d_invertcamera2d(int32_t ax, int32_t ay, int32_t az, float *x, float *y, float *depth,
                             float camerax, float cameray, float cameraz);
void zo_eng3d_prepinterpolang(int32_t *a, int32_t *b);
void zo_eng3d_mulmatrix(const zo_teng3dmatrix *a, const zo_teng3dmatrix *b, zo_teng3dmatrix *out);
void zo_eng3d_invertmatrix(zo_teng3dmatrix *matrix);

// Quaternions and animation keys (position then quaternion x, y, z, w, or position
// then three angles). Never normalised; products may write over an input.
zo_teng3dquatern *zo_eng3d_quaternnew();
void zo_eng3d_quaternfree(zo_teng3dquatern *q);
void zo_eng3d_quaternsetpos(zo_teng3dquatern *q, float x, float y, float z);
void zo_eng3d_quaterngetpos(const zo_teng3dquatern *q, float *x, float *y, float *z);
void zo_eng3d_quaterngetang(const zo_teng3dquatern *q, float *x, float *y, float *z, float *w);
void zo_eng3d_quaternsetang(zo_teng3dquatern *q, float x, float y, float z, float w);
void zo_eng3d_mulquatern(const zo_teng3dquatern *a, const zo_teng3dquatern *b,
                         zo_teng3dquatern *out);
void zo_eng3d_interpolquatern(const zo_teng3dquatern *a, const zo_teng3dquatern *b,
                              zo_teng3dquatern *out, float t);
void zo_eng3d_interpolquaternposang(zo_teng3dquatern *a, zo_teng3dquatern *b, zo_teng3dquatern *out,
                                    float t);
void zo_eng3d_quaterntomatrix(const zo_teng3dquatern *q, zo_teng3dmatrix *m);
void zo_eng3d_matrixtoquatern(const zo_teng3dmatrix *m, zo_teng3dquatern *q);
void zo_eng3d_angletoquatern(zo_teng3dquatern *q, int32_t x, int32_t y, int32_t z);

// Vector geometry on points given as separate coordinates.
int32_t zo_eng3d_getargument(float x, float y);
void zo_eng3d_vectortoangle(float x1, float y1, float z1, float x2, float y2, float z2,
                            int32_t *xangle, int32_t *yangle);
void zo_eng3d_normaltoangle(float nx, float ny, float nz, int32_t *xangle, int32_t yangle,
                            int32_t *zangle);
void zo_eng3d_normalizevector(float *x, float *y, float *z);
void zo_eng3d_rotatepoint3d(float x, float y, float z, int32_t a, int32_t b, int32_t c, float *ox,
                            float *oy, float *oz);
void zo_eng3d_getsplinecoef(int32_t count, const float *values, float *s1, float *s2, float *s3);
void zo_eng3d_getspline(int32_t count, const int32_t *positions, const float *values, int32_t n,
                        float *out);
float zo_eng3d_getgravity(float start, float speed, int32_t *time, float gravity, int32_t step);
float zo_eng3d_getdistpoint(float x1, float y1, float z1, float x2, float y2, float z2);
float zo_eng3d_getdistpointline(float px, float py, float pz, float ax, float ay, float az,
                                float bx, float by, float bz);
float zo_eng3d_getdistpointsegment(float px, float py, float pz, float ax, float ay, float az,
                                   float bx, float by, float bz);
float zo_eng3d_getdistline(float ax1, float ay1, float az1, float bx1, float by1, float bz1,
                           float ax2, float ay2, float az2, float bx2, float by2, float bz2);
float zo_eng3d_getdistsegment(float ax1, float ay1, float az1, float bx1, float by1, float bz1,
                              float ax2, float ay2, float az2, float bx2, float by2, float bz2);
void zo_eng3d_projectpointtocamera3d(const zo_teng3dmatrix *m, float camerax, float cameray,
                                     float cameraz, float *x, float *y, float *z);
void zo_eng3d_projectpointtocamera2d(const zo_teng3dmatrix *m, float camerax, float cameray,
                                     float cameraz, float *x, float *y, float *z);
float zo_eng3d_projectpointtosegment(float ax, float ay, float az, float bx, float by, float bz,
                                     float *px, float *py, float *pz);
float zo_eng3d_projectpointtoplane(float qx, float qy, float qz, float nx, float ny, float nz,
                                   float *px, float *py, float *pz);
void zo_eng3d_projectlinetoline(float ax1, float ay1, float az1, float ax2, float ay2, float az2,
                                float *bx1, float *by1, float *bz1, float *bx2, float *by2,
                                float *bz2);
void zo_eng3d_projectsegmenttosegment(float ax1, float ay1, float az1, float ax2, float ay2,
                                      float az2, float *bx1, float *by1, float *bz1, float *bx2,
                                      float *by2, float *bz2);
float zo_eng3d_projectlinetoplane(float ax, float ay, float az, float qx, float qy, float qz,
                                  float nx, float ny, float nz, float *bx, float *by, float *bz);
int32_t zo_eng3d_projectlinetoface(float *ox, float *oy, float *oz, const zo_tobj3d *obj,
                                   int32_t unused, float ax, float ay, float az, float bx, float by,
                                   float bz);
void zo_eng3d_getcrossproduct(float x0, float y0, float z0, float x1, float y1, float z1, float x2,
                              float y2, float z2, float *nx, float *ny, float *nz);
float zo_eng3d_getscalarproduct(float ax, float ay, float az, float bx, float by, float bz);

// Point-array transforms of one job each, in the driver's order; a count of 0 or below
// does nothing. The list also feeds the low driver's forwards and the test recorder.
// clang-format off
#define ZO_ENG3D_TRANSFORMS(X) \
    X(rotatepts2d) \
    X(rotateblendpts2d) \
    X(rotatepts2dfix) \
    X(rotateblendpts2dfix) \
    X(rotatepts3d) \
    X(rotatepts3dfix) \
    X(rotateblendpts3d) \
    X(rotateblendpts3dfix) \
    X(rotatenorm3d) \
    X(rotateblendnorm3d) \
    X(morph3d)
// clang-format on
#define GEN_ZO_ENG3D_TRANSFORMDECL(name) void zo_eng3d_##name(zo_tdrivertransform *job);
ZO_ENG3D_TRANSFORMS(GEN_ZO_ENG3D_TRANSFORMDECL)
#undef GEN_ZO_ENG3D_TRANSFORMDECL

// Visibility of spheres and boxes through the clip window (a null matrix means
// world-aligned camera space) and intersections of spheres and boxes.
enum {
    ZO_ENG3D_VISIBLE = 0x4000,
    ZO_ENG3D_CLIPDEPTH = 0x2000, // crosses the near plane or the far distance
    ZO_ENG3D_CLIPSIDE = 0x0800,  // crosses the left or right edge
    ZO_ENG3D_CLIPTOP = 0x1000,   // crosses the top or bottom edge
};
void zo_eng3d_getspherevisibilitymin(const zo_teng3dmatrix *m, float camx, float camy, float camz,
                                     float *x, float *y, float *z, float *r);
void zo_eng3d_getspherevisibilitymax(const zo_teng3dmatrix *m, float camx, float camy, float camz,
                                     float *x, float *y, float *z, float *r);
int32_t zo_eng3d_checkspherevisibility(const zo_teng3dmatrix *m, float camx, float camy, float camz,
                                       float x, float y, float z, float r);
void zo_eng3d_getboxvisibilitymax(const zo_teng3dmatrix *m, float camx, float camy, float camz,
                                  float x, float y, float z, float hx, float hy, float hz,
                                  float *xmin, float *xmax, float *ymin, float *ymax, float *zmin,
                                  float *zmax);
void zo_eng3d_getboxvisibilitymin(const zo_teng3dmatrix *m, float camx, float camy, float camz,
                                  float x, float y, float z, float hx, float hy, float hz,
                                  float *xmin, float *xmax, float *ymin, float *ymax, float *zmin,
                                  float *zmax);
int32_t zo_eng3d_checkboxvisibility(const zo_teng3dmatrix *m, float camx, float camy, float camz,
                                    float x, float y, float z, float hx, float hy, float hz);
int32_t zo_eng3d_checkspheretoboxintersection(float sx, float sy, float sz, float r, float bx,
                                              float by, float bz, float hx, float hy, float hz);
int32_t zo_eng3d_checkboxtoboxintersection(float ax, float ay, float az, float ahx, float ahy,
                                           float ahz, float bx, float by, float bz, float bhx,
                                           float bhy, float bhz);

// 4x4 matrices: the rotation block works as the 3x3 matrix, the translation is in
// cells 12-14. Products may write over an input.
void zo_eng3d_freematrix4(zo_teng3dmatrix4 *matrix);
void zo_eng3d_matrix4setidentity(zo_teng3dmatrix4 *matrix);
void zo_eng3d_rotatexmatrix4(const zo_teng3dmatrix4 *matrix, zo_teng3dmatrix4 *out, int32_t angle);
void zo_eng3d_rotateymatrix4(const zo_teng3dmatrix4 *matrix, zo_teng3dmatrix4 *out, int32_t angle);
void zo_eng3d_rotatezmatrix4(const zo_teng3dmatrix4 *matrix, zo_teng3dmatrix4 *out, int32_t angle);
void zo_eng3d_translatematrix4(const zo_teng3dmatrix4 *matrix, zo_teng3dmatrix4 *out, float tx,
                               float ty, float tz);
void zo_eng3d_angletomatrix4xzy(zo_teng3dmatrix4 *m, int32_t x, int32_t y, int32_t z);
void zo_eng3d_angletomatrix4yzx(zo_teng3dmatrix4 *m, int32_t x, int32_t y, int32_t z);
void zo_eng3d_angletomatrix4zxy(zo_teng3dmatrix4 *m, int32_t x, int32_t y, int32_t z);
void zo_eng3d_matrix4toanglexzy(const zo_teng3dmatrix4 *m, int32_t *x, int32_t *y, int32_t *z);
void zo_eng3d_matrix4toangleyzx(const zo_teng3dmatrix4 *m, int32_t *x, int32_t *y, int32_t *z);
void zo_eng3d_matrix4toanglezxy(const zo_teng3dmatrix4 *m, int32_t *x, int32_t *y, int32_t *z);
void zo_eng3d_setmatrix4scale(zo_teng3dmatrix4 *m, float sx, float sy, float sz);
void zo_eng3d_mulmatrix4(const zo_teng3dmatrix4 *a, const zo_teng3dmatrix4 *b,
                         zo_teng3dmatrix4 *out);
void zo_eng3d_transposmatrix4(zo_teng3dmatrix4 *m);
void zo_eng3d_invertmatrix4(zo_teng3dmatrix4 *m);
void zo_eng3d_quaterntomatrix4(const zo_teng3dquatern *q, zo_teng3dmatrix4 *m);
void zo_eng3d_matrix4toquatern(const zo_teng3dmatrix4 *m, zo_teng3dquatern *q);
void zo_eng3d_matrix4tomatrix(const zo_teng3dmatrix4 *m4, float *tx, float *ty, float *tz,
                              zo_teng3dmatrix *m);
void zo_eng3d_matrixtomatrix4(const zo_teng3dmatrix *m, zo_teng3dmatrix4 *m4, float tx, float ty,
                              float tz);
void zo_eng3d_matrix4transform3d(const zo_teng3dmatrix4 *m, float x, float y, float z, float *ox,
                                 float *oy, float *oz);

// Frame road: faces handed in while a frame is open are drawn at once (opaque), in
// layer batches (opaque, several layers, under ZO_ENG3D_LAYERED) or far to near out
// of the depth buckets when the outermost frame closes (translucent). A face and its
// points come from the engine's pools and go back to them once drawn.
void zo_eng3d_begin3d();
void zo_eng3d_addfacetowzlist(zo_teng3dface *face, int32_t depth);
void zo_eng3d_draw3d(zo_teng3dface *face, int32_t layer);
void zo_eng3d_update3d();
void zo_eng3d_end3d();
void zo_eng3d_flush();

// Face pipeline: one face of a displayed object onto the frame road, unclipped or
// clipped in software (screen form), or in camera form for back ends that project.
void zo_eng3d_render3dnoclip(zo_tobj3d *obj, const zo_tobj3dface *face);
void zo_eng3d_render3d(zo_tobj3d *obj, const zo_tobj3dface *face);
void zo_eng3d_render4dnoclip(zo_tobj3d *obj, const zo_tobj3dface *face);
void zo_eng3d_render4d(zo_tobj3d *obj, const zo_tobj3dface *face);

// Map-coordinate animation of one channel of an engine face whose points were just
// filled, from its material's animation and the object's display stamp.
void zo_eng3d_updatematerialanim(zo_teng3dface *face, const zo_tmaterial3d *material,
                                 uint32_t stamp, int32_t channel);

// Render faces: a polygon collected vertex by vertex in the immediate buffer (at most
// 256 vertices) drawn as one face, in 2D over the clip window (x, y in 0..256) or in
// 3D seen from a camera. Per-channel arrays hold material indices into the loaded
// material list, alpha, red, green, blue and render mode (low bytes used).
void zo_eng3d_resetrenderface();
void zo_eng3d_insertrenderface2d(const float *u, const float *v, float x, float y, float z,
                                 float red, float green, float blue);
void zo_eng3d_insertrenderface3d(const float *u, const float *v, float x, float y, float z,
                                 float red, float green, float blue);
// The next vertex of the immediate buffer with its position and colour (map
// coordinates left as they were), or null when the buffer is full.
inline zo_teng3dpoint *zo_eng3d_addrenderpoint(float x, float y, float z, float red, float green,
                                               float blue)
{
    zo_teng3d *e = ptr_teng3d;
    if (e->nbrendervertex >= ZO_ENG3D_NBRENDERVERTEX || e->nbrendervertex < 0)
        return nullptr;
    zo_teng3dpoint &p = e->renderpoint[e->nbrendervertex++];
    p.x = x;
    p.y = y;
    p.z = z;
    p.red = red;
    p.green = green;
    p.blue = blue;
    return &p;
}
void zo_eng3d_renderface2d(int32_t channels, const int32_t *material, const int32_t *alpha,
                           const int32_t *red, const int32_t *green, const int32_t *blue,
                           const int32_t *mode);
void zo_eng3d_renderface3d(int32_t channels, const zo_teng3dmatrix *matrix, const int32_t *material,
                           const int32_t *alpha, const int32_t *red, const int32_t *green,
                           const int32_t *blue, const int32_t *mode, float camx, float camy,
                           float camz, int32_t flags);

// A render face of three or four buffered vertices seen from a camera, its layers given
// by the immediate renderer's shader slots (zo_render.h), that needs no clipping: drawn
// straight to the back end when the frame road would draw it the moment it is handed in,
// else handed to the road with the pool points the general stages would give it; also a
// face refused by the pool check, the depth or the facing test ends here (answers true).
// Answers false, having done nothing, for every other face: zo_eng3d_renderface3d and
// its address form take those.
struct zo_trenderslot;
bool zo_eng3d_renderslotsunclipped(int32_t channels, const zo_trenderslot *slot,
                                   const zo_teng3dmatrix *m, float camx, float camy, float camz,
                                   int32_t flags);

// Render faces that the frame road draws the moment they are handed in go straight to
// the back end, with the same calls and values, and the other unclipped ones of three or
// four vertices skip the general stages (on by default); off sends every render face
// through the general stages and the road.
void zo_eng3d_setrenderfaceatonce(bool on);
// Whether those of three or four vertices run in the form compiled for the processor's
// AVX encoding (the same values, fewer instructions; on by default where the processor
// has it); answers the form now in force.
bool zo_eng3d_setrenderfacewide(bool on);

// The same render faces with the layers' materials given as addresses (null allowed)
// rather than indices; a null matrix draws the 2D form, else the 3D form.
void zo_eng3d_renderfaceaddress(int32_t channels, zo_tmaterial3d *const *material,
                                const int32_t *alpha, const int32_t *red, const int32_t *green,
                                const int32_t *blue, const int32_t *mode,
                                const zo_teng3dmatrix *matrix, float camx, float camy, float camz,
                                int32_t flags);

// A render face in 2D form of four vertices (x, y, u, v four values each) at depth z in
// one colour, its one layer given by shader slot 0 (zo_render.h), queued as the 2D form
// queues it from the immediate buffer when it needs no clipping and its layer is
// translucent (answers true). Answers false, having done nothing, for every other face:
// the 2D form takes those.
bool zo_eng3d_renderscreenquad(const float *x, const float *y, float z, float red, float green,
                               float blue, const float *u, const float *v,
                               const zo_trenderslot *slot);

// Script registration of the module's operations under their own names.
void zo_eng3d_ginstall(zo_tvub *script);
