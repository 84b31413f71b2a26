// Fuzz target of the scene reader: the input is a scene file held in memory. A scene
// that loads has every face inside its face points and every face point on a point,
// binds its render geometry or refuses it, and writes out and reads back whole.
#include "fuzz/file_fuzz.h"

#include "engine/3d/scene/zo_geom.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/picture/zo_bitmap.h"

static bool scn3dfuzz_consistent(const zo_tscn3d *s)
{
    for (int32_t i = 0; i < s->nbobj3d; i++) {
        const zo_tobj3d &o = s->obj3d[i];
        if (o.parentindex < -1 || o.parentindex >= s->nbobj3d)
            return false;
        for (int32_t f = 0; f < o.nbface; f++)
            if (o.face[f].firstfacepoint < 0 ||
                (int64_t)o.face[f].firstfacepoint + o.face[f].nbpoint > o.nbfacepoint)
                return false;
        for (int32_t k = 0; k < o.nbfacepoint; k++)
            if (o.facepoint[k].point < 0 || o.facepoint[k].point >= o.nbpoint)
                return false;
    }
    return true;
}

// Pictures the writer would enlarge beyond what a fuzz run should allocate.
static bool scn3dfuzz_small(const zo_tscn3d *s)
{
    for (int32_t k = 0; k < s->nbmaterial; k++) {
        const zo_tbitmap *p = s->material[k].bitmap;
        if (p && (p->sizex > 256 || p->sizey > 256))
            return false;
    }
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    static bool installed = false;
    if (!installed) {
        zo_bitmap_install();
        filefuzz_limitmemory();
        installed = true;
    }
    zo_filememory_directinstall("fuzz.scn", data, (int32_t)size);
    zo_tscn3d *s = zo_scn3d_load("fuzz.scn");
    zo_filememory_uninstall("fuzz.scn");
    if (s) {
        if (!scn3dfuzz_consistent(s))
            abort();
        zo_geom_updatescn3d(zo_scn3d_getgeom(s), s);
        if (scn3dfuzz_small(s)) {
            zo_filememory_directcreate("again.scn");
            int32_t h;
            zo_file_open("again.scn", &h, 0);
            zo_scn3d_savechunck(s, h);
            zo_file_close(h);
            zo_tscn3d *back = zo_scn3d_load("again.scn");
            zo_filememory_uninstall("again.scn");
            if (!back || back->nbobj3d != s->nbobj3d || back->nbmaterial != s->nbmaterial ||
                back->nbcamerakey != s->nbcamerakey)
                abort();
            zo_scn3d_free(back);
        }
        zo_scn3d_free(s);
    }
    filefuzz_checkclean();
    return 0;
}
