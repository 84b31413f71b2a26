// Render geometry: per object of a scene, lists of triangles, fans and strips grouped
// by render mode and material, built for back ends that draw geometry themselves.
#pragma once

#include <cstdint>

struct zo_tscn3d;
struct zo_tobj3d;
struct zo_tmaterial3d;
struct zo_txarray;

typedef void (*zo_tgeomcallback)(void *parent);

// A primitive is a run of vertices: the first with flag 0, the others with flag 1.
struct zo_tgeomvertex {
    int32_t flag;
    int32_t face;      // index of the source face in the object
    int32_t facepoint; // position within that face, 0 the face's first point
    int32_t point;     // index of the object point
    int32_t channel;   // 0..3
    float x, y, z;     // object space
    float r, g, b;     // 0..255
    float u, v;
};

struct zo_tgeomfacelist {
    int32_t rendertype; // render mode 0..25
    int32_t materialindex;
    zo_tmaterial3d *material; // never stored in files
    float alpha;              // 0..255
    zo_txarray *triangle;     // zo_tgeomvertex cells, or null
    zo_txarray *fan;
    zo_txarray *strip;
    int32_t triangleid, fanid, stripid; // free values of the back end, stored in files
    void *trianglepointer, *fanpointer, *strippointer; // the back end's data, never stored
};

struct zo_tgeommesh {
    int32_t objectindex;
    zo_tobj3d *object; // never stored in files
    int32_t nbface;
    int32_t nbtriangle;
    zo_txarray *facelist; // zo_tgeomfacelist cells, or null
};

struct zo_tgeom {
    void *parent; // set through scripts only, never released by the geometry
    zo_tgeomcallback callback;
    zo_tscn3d *scene; // never stored in files
    zo_txarray *mesh; // zo_tgeommesh cells; null when a loaded file has none
};

// Build modes of zo_geom_new.
enum {
    ZO_GEOM_NONE = 0,
    ZO_GEOM_TRIANGLES = 1,
    ZO_GEOM_FANS = 2,
    ZO_GEOM_STRIPS = 3,
    ZO_GEOM_FANSTRIPS = 4, // strips for faces of 3 or 4 points, fans for larger ones
};

// One mesh per object marked for static or dynamic geometry; within it a new face list
// whenever render type, material or alpha differ from the current list's. Null for a
// null scene or mode 0.
zo_tgeom *zo_geom_new(zo_tscn3d *scene, int32_t mode);
void zo_geom_free(zo_tgeom *geom);
// Binds a loaded geometry to the scene's objects and materials: 1, or 0 when an object,
// material, face, face point or point index does not resolve (meshes before it stay
// bound).
int32_t zo_geom_updatescn3d(zo_tgeom *geom, zo_tscn3d *scene);
void zo_geom_freevertex(zo_tgeom *geom);
void zo_geom_meshfreevertex(zo_tgeommesh *mesh);

// GEOM chunk; an empty chunk stands for a null geometry, one without MESH for a
// geometry without meshes.
zo_tgeom *zo_geom_loadchunck(int32_t file, int32_t end, int32_t start);
int32_t zo_geom_savechunck(zo_tgeom *geom, int32_t file);
zo_tgeom *zo_geom_load(const char *name);
void zo_geom_save(zo_tgeom *geom, const char *name); // the old file stays on failure

// Accessors: 0, 0.0 or null for a null record or an index out of range.
zo_tscn3d *zo_geom_getscn3d(zo_tgeom *geom);
int32_t zo_geom_getnbmesh(zo_tgeom *geom);
zo_tgeommesh *zo_geom_getindexedmesh(zo_tgeom *geom, int32_t index);
int32_t zo_geom_meshgetnumobj3d(zo_tgeommesh *mesh);
zo_tobj3d *zo_geom_meshgetobj3d(zo_tgeommesh *mesh);
int32_t zo_geom_meshgetnbface(zo_tgeommesh *mesh);
int32_t zo_geom_meshgetnbtriangle(zo_tgeommesh *mesh);
int32_t zo_geom_meshgetnbfacelist(zo_tgeommesh *mesh);
zo_tgeomfacelist *zo_geom_meshgetindexedfacelist(zo_tgeommesh *mesh, int32_t index);
// The next cell of the same face-list container (no check: the caller counts).
zo_tgeomfacelist *zo_geom_getnextfacelist(zo_tgeomfacelist *facelist);
int32_t zo_geom_facelistgetrender(zo_tgeomfacelist *facelist);
int32_t zo_geom_facelistgetnummaterial3d(zo_tgeomfacelist *facelist);
zo_tmaterial3d *zo_geom_facelistgetmaterial3d(zo_tgeomfacelist *facelist);
float zo_geom_facelistgetalpha(zo_tgeomfacelist *facelist);
int32_t zo_geom_facelistgetnbtriangle(zo_tgeomfacelist *facelist);
int32_t zo_geom_facelistgetnbfan(zo_tgeomfacelist *facelist);
int32_t zo_geom_facelistgetnbstrip(zo_tgeomfacelist *facelist);
zo_tgeomvertex *zo_geom_facelistgetindexedtriangle(zo_tgeomfacelist *facelist, int32_t index);
zo_tgeomvertex *zo_geom_facelistgetindexedfan(zo_tgeomfacelist *facelist, int32_t index);
zo_tgeomvertex *zo_geom_facelistgetindexedstrip(zo_tgeomfacelist *facelist, int32_t index);
// Vertices of the primitive starting at index: 0 unless its flag is 0.
int32_t zo_geom_facelistgettriangleprimitivecount(zo_tgeomfacelist *facelist, int32_t index);
int32_t zo_geom_facelistgetfanprimitivecount(zo_tgeomfacelist *facelist, int32_t index);
int32_t zo_geom_facelistgetstripprimitivecount(zo_tgeomfacelist *facelist, int32_t index);
int32_t zo_geom_facelistgettriangleid(zo_tgeomfacelist *facelist);
void zo_geom_facelistsettriangleid(zo_tgeomfacelist *facelist, int32_t id);
int32_t zo_geom_facelistgetfanid(zo_tgeomfacelist *facelist);
void zo_geom_facelistsetfanid(zo_tgeomfacelist *facelist, int32_t id);
int32_t zo_geom_facelistgetstripid(zo_tgeomfacelist *facelist);
void zo_geom_facelistsetstripid(zo_tgeomfacelist *facelist, int32_t id);
void *zo_geom_facelistgettrianglepointer(zo_tgeomfacelist *facelist);
zo_tgeomfacelist *zo_geom_facelistsettrianglepointer(zo_tgeomfacelist *facelist, void *data);
void *zo_geom_facelistgetfanpointer(zo_tgeomfacelist *facelist);
zo_tgeomfacelist *zo_geom_facelistsetfanpointer(zo_tgeomfacelist *facelist, void *data);
void *zo_geom_facelistgetstrippointer(zo_tgeomfacelist *facelist);
zo_tgeomfacelist *zo_geom_facelistsetstrippointer(zo_tgeomfacelist *facelist, void *data);
void zo_geom_facelistshader(zo_tgeomfacelist *facelist);
int32_t zo_geom_vertexgetflag(zo_tgeomvertex *vertex);
int32_t zo_geom_vertexgetfaceindex(zo_tgeomvertex *vertex);
int32_t zo_geom_vertexgetpointfaceindex(zo_tgeomvertex *vertex);
int32_t zo_geom_vertexgetpointindex(zo_tgeomvertex *vertex);
int32_t zo_geom_vertexgetchannel(zo_tgeomvertex *vertex);
void zo_geom_vertexgetpos(zo_tgeomvertex *vertex, float *x, float *y, float *z);
void zo_geom_vertexgetcolor(zo_tgeomvertex *vertex, float *r, float *g, float *b);
void zo_geom_vertexgetcoordmap(zo_tgeomvertex *vertex, float *u, float *v);
// Into the bound source object: the point, the face's colours (four channels of A, R, G,
// B), the face point's per-frame colour and its u values (the v values follow).
float *zo_geom_vertexgetpospointer(zo_tgeommesh *mesh, zo_tgeomvertex *vertex);
uint8_t *zo_geom_vertexgetfacecolorpointer(zo_tgeommesh *mesh, zo_tgeomvertex *vertex);
uint8_t *zo_geom_vertexgetcolorpointer(zo_tgeommesh *mesh, zo_tgeomvertex *vertex);
float *zo_geom_vertexgetcoordmappointer(zo_tgeommesh *mesh, zo_tgeomvertex *vertex);

struct zo_tvub;
void zo_geom_ginstall(zo_tvub *script); // script registration
