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
