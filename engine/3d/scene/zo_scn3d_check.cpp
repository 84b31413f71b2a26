// Scene check and repair: empty objects and unused materials go, a scene left without
// material gets a built-in picture, faces, normals, spheres and work buffers are made
// consistent, and the largest key count is recomputed.
#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/scene/zo_scn3d_toolsintern.h"
#include "engine/picture/zo_bitmap.h"

enum {
    NULLPICTURE_SIDE = 8,
    NULLPICTURE_DEPTH = 8,
    NEEDNORMALS = 0x7C, // force normal, environment light and the three map modes
};

// 8 x 8, 8 bits: palette entry i is (alpha i, red 0, green 128 + i / 2, blue 0), the
// pixel of row y, column x is 4 x y.
static zo_tbitmap *nullpicture()
{
    zo_tbitmap *p =
        zo_bitmap_create("Nullpicture", NULLPICTURE_SIDE, NULLPICTURE_SIDE, NULLPICTURE_DEPTH);
    if (!p)
        return nullptr;
    for (int32_t i = 0; i < 256; i++)
        zo_bitmap_setpalette(p, i, i, 0, 128 + i / 2, 0);
    for (int32_t y = 0; y < NULLPICTURE_SIDE; y++)
        for (int32_t x = 0; x < NULLPICTURE_SIDE; x++)
            p->picture[y * NULLPICTURE_SIDE + x] = (uint8_t)(4 * x * y);
    return p;
}

static void checkface(zo_tobj3dface &f, int32_t nbmaterial)
{
    f.flags = (f.flags & ~(uint32_t)ZO_OBJ3DFACE_TRANSLUCENT) |
              (uint32_t)zo_render_getflag(f.rendermode[0]);
    if (f.nbchannel < 1)
        f.nbchannel = 1;
    if (f.nbchannel > 4)
        f.nbchannel = 4;
    for (int32_t &m : f.material) {
        if (m >= nbmaterial)
            m = nbmaterial - 1;
        if (m < 0)
            m = 0;
    }
}

static void checkobject(zo_tscn3d *scene, zo_tobj3d *o)
{
    for (int32_t i = 0; i < o->nbface; i++)
        checkface(o->face[i], scene->nbmaterial);
    if (o->flags & NEEDNORMALS) {
        if (o->nbnorm == 0 || o->nbnorm != o->nbpoint ||
            (int64_t)o->nbmorphnorm != (int64_t)o->nbmorph * o->nbnorm)
            zo_obj3d_makenormpts(o);
    } else if (o->nbnorm) {
        zo_obj3d_deletenormpts(o);
    }
    zo_obj3d_makesphere(o);
    if (o->nbquatern || o->nbmorph)
        zo_obj3d_dropoctree(o);
    zo_obj3d_makepointer(o, scene);
}

void zo_scn3d_check(zo_tscn3d *scene)
{
    if (!scene)
        return;
    scn3dtools_deleteempty(scene);
    zo_scn3d_purgematerial3d(scene);
    for (int32_t k = 0; k < scene->nbmaterial; k++)
        zo_material3d_check(&scene->material[k]);
    if (scene->nbmaterial == 0)
        zo_scn3d_insertmaterial3d(scene, nullpicture(), 1);
    for (int32_t k = 0; k < scene->nbobj3d; k++)
        checkobject(scene, &scene->obj3d[k]);
    zo_scn3d_updatenbmaxanim(scene);
}
