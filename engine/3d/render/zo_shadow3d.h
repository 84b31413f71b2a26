// Projected shadows: the faces of a caster seen from a point light are cut out of the
// receiving scene faces and drawn again darker, or flattened onto one infinite plane.
#pragma once

#include <cstdint>

struct zo_tvub;
struct zo_tscn3d;
struct zo_tobj3d;
struct zo_teng3dmatrix;

// The settings every projection reads; zero at program start, kept between calls.
struct zo_tshadow3d {
    float precision;     // distance the shadow polygons are moved along their plane's normal
    int32_t collisionid; // 0: every object receives; else only objects sharing a bit
    int32_t alpha, red, green, blue;
    int32_t material; // loaded-material index of the plane shadows
    int32_t render;   // render mode of every shadow face
};

extern zo_tshadow3d *const ptr_tshadow3d;

// Setters. The precision is stored only within 0 <= x < 32768; colours are clamped to
// 0..255; the others are stored as given.
void zo_shadow3d_setprecision(float precision);
void zo_shadow3d_setcollisionid(int32_t id);
void zo_shadow3d_setmaterial(int32_t material);
void zo_shadow3d_setrender(int32_t render);
void zo_shadow3d_setcolor(int32_t alpha, int32_t red, int32_t green, int32_t blue);

// Projections. The camera is its position and matrix, the light its position and radius.
// The src forms cast object `index` of the scene from its source points (shifted by the
// object's position); the dst forms cast every object of the caster scene that is not
// hidden from its transformed points, which must be in world space. An index outside
// the scene's objects or a null scene draws nothing.
void zo_shadow3d_projectsrc(float camx, float camy, float camz, const zo_teng3dmatrix *matrix,
                            int32_t index, zo_tscn3d *scene, float lightx, float lighty,
                            float lightz, float lightradius);
void zo_shadow3d_projectdst(float camx, float camy, float camz, const zo_teng3dmatrix *matrix,
                            zo_tscn3d *caster, zo_tscn3d *receiver, float lightx, float lighty,
                            float lightz, float lightradius);
void zo_shadow3d_projectplanesrc(float camx, float camy, float camz, const zo_teng3dmatrix *matrix,
                                 int32_t index, zo_tscn3d *scene, float planex, float planey,
                                 float planez, float normalx, float normaly, float normalz,
                                 float lightx, float lighty, float lightz, float lightradius);
void zo_shadow3d_projectplanedst(float camx, float camy, float camz, const zo_teng3dmatrix *matrix,
                                 zo_tscn3d *caster, float planex, float planey, float planez,
                                 float normalx, float normaly, float normalz, float lightx,
                                 float lighty, float lightz, float lightradius);

// What the octree callbacks of a projection onto one receiving object read.
struct zo_tshadow3dcontext {
    float camx, camy, camz;
    const zo_teng3dmatrix *matrix;
    float lightx, lighty, lightz, lightradius;
    zo_tscn3d *scene;  // the receiving scene (its materials)
    zo_tobj3d *caster; // the casting object
    zo_tobj3d *object; // the receiving object
};

// Octree walk callbacks (zo_octree_test) over the receiving object's faces: for a node
// (null face) 0 goes in and -1 skips it; a face is projected on and answers 0. The src
// form reads the caster's source data, the dst form its transformed data.
int32_t zo_shadow3d_projectsrccbk(void *face, void *context, float cx, float cy, float cz, float hx,
                                  float hy, float hz, float radius);
int32_t zo_shadow3d_projectdstcbk(void *face, void *context, float cx, float cy, float cz, float hx,
                                  float hy, float hz, float radius);

// Script registration of the module's 15 functions; the script form of the installer
// reports a null class.
void zo_shadow3d_ginstall(zo_tvub *script);
int32_t zo_gshadow3d_ginstall();
