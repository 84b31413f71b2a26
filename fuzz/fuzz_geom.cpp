// Fuzz target of the GEOM reader: the input is a geometry file held in memory. A
// geometry that loads is bound to a small scene (or refused by it), walked through
// every accessor, and written out and read back with the same meshes.
#include "fuzz/file_fuzz.h"

#include "engine/3d/scene/zo_geom.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/picture/zo_bitmap.h"

// Sums values read through every face list of every mesh, so that each vertex pointer the loader
// set up is really dereferenced. For each vertex it reads only the last element it expects of an
// attribute (index 2, 7, 3 or 15), since a block that is too short shows there first. An attribute
// whose pointer is null adds 0.
static float geomfuzz_walk(zo_tgeom *g)
{
    float sum = 0.0f;
    for (int32_t i = 0; i < zo_geom_getnbmesh(g); i++) {
        zo_tgeommesh *m = zo_geom_getindexedmesh(g, i);
        for (int32_t k = 0; k < zo_geom_meshgetnbfacelist(m); k++) {
            zo_tgeomfacelist *f = zo_geom_meshgetindexedfacelist(m, k);
            // The getters and the counts below share the index l, so both must stay in the order
            // triangle, fan, strip.
            zo_tgeomvertex *(*lists[3])(zo_tgeomfacelist *, int32_t) = {
                zo_geom_facelistgetindexedtriangle, zo_geom_facelistgetindexedfan,
                zo_geom_facelistgetindexedstrip};
            const int32_t counts[3] = {zo_geom_facelistgetnbtriangle(f),
                                       zo_geom_facelistgetnbfan(f), zo_geom_facelistgetnbstrip(f)};
            for (int32_t l = 0; l < 3; l++)
                for (int32_t v = 0; v < counts[l]; v++) {
                    zo_tgeomvertex *x = lists[l](f, v);
                    float *pos = zo_geom_vertexgetpospointer(m, x);
                    float *map = zo_geom_vertexgetcoordmappointer(m, x);
                    uint8_t *colour = zo_geom_vertexgetcolorpointer(m, x);
                    uint8_t *face = zo_geom_vertexgetfacecolorpointer(m, x);
                    sum += (pos ? pos[2] : 0) + (map ? map[7] : 0) + (colour ? colour[3] : 0) +
                           (face ? face[15] : 0);
                    // v comes from whichever list is being walked, so this call also gets indexes
                    // bounded by the triangle and fan counts, not just the strip count.
                    sum += (float)zo_geom_facelistgetstripprimitivecount(f, v);
                }
        }
    }
    return sum;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    // Built by the first input that passes the size check, then kept for later ones.
    static zo_tscn3d *scene = nullptr;
    if (!scene) {
        zo_bitmap_install();
        scene = zo_scn3d_new();
        zo_scn3d_createbox(scene, "box", 0, 0, 0, 2, 2, 2, 0, 12, 255, 255, 255, 255);
        zo_scn3d_createsphere(scene, "ball", 5, 0, 0, 2, 4, 0, 19, 255, 255, 255, 255);
    }
    zo_filememory_directinstall("fuzz.geo", data, (int32_t)size);
    zo_tgeom *g = zo_geom_load("fuzz.geo");
    zo_filememory_uninstall("fuzz.geo");
    if (g) {
        zo_geom_updatescn3d(g, scene);
        // The volatile store keeps the compiler from dropping the walk's reads as unused.
        volatile float sum = geomfuzz_walk(g);
        (void)sum;
        zo_filememory_directcreate("again.geo");
        int32_t h;
        zo_file_open("again.geo", &h, 0);
        zo_geom_savechunck(g, h);
        zo_file_close(h);
        zo_tgeom *back = zo_geom_load("again.geo");
        zo_filememory_uninstall("again.geo");
        // The null test must come first, because the mesh count is read from the reloaded
        // geometry.
        if (!back || zo_geom_getnbmesh(back) != zo_geom_getnbmesh(g))
            abort();
        zo_geom_free(back);
        zo_geom_free(g);
    }
    // Also reached when the load was refused, so a failed read is checked for leftovers too.
    filefuzz_checkclean();
    return 0;
}
