// The world builder shown through a base: its pictures become materials of the base's
// world, its models base models, every placed model and instance a base actor, and its
// lights markers drawn over the base editor's view. Everything acts only in edition
// mode.
#include <cmath>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_light.h"
#include "engine/data/zo_xarray.h"
#include "engine/picture/zo_bitmap.h"
#include "tools/editors/zo_baseed.h"
#include "tools/editors/zo_wbuilder.h"

static const char wbuilder_actorname[] = "wbuilder";
// A floor level counts eighths of the block size; the engine's y grows downwards.
static const float WBUILDER_LEVELSTEP = 0.125f;
// A scene centred this close to its own ground (in radii) collides as a mirrored
// cylinder of its radius, else as a cylinder twice as wide.
static const float WBUILDER_GROUNDED = 0.5f;

static bool wbuilder_shown()
{
    return (ptr_twbuilder->flags & ZO_WBUILDER_ENABLED) != 0;
}

// Every block whose texture of a kind is the picture gets the material of that kind.
static void wbuilder_setmaterial(zo_twbuilder *w, int32_t picture, int32_t material)
{
    for (int32_t i = 0; i < w->columns * w->rows; i++) {
        zo_twbuilderblock &b = w->block[i];
        if (b.ceilingtexture == picture)
            b.ceilingmaterial = material;
        if (b.cwalltexture == picture)
            b.cwallmaterial = material;
        if (b.floortexture == picture)
            b.floormaterial = material;
        if (b.fwalltexture == picture)
            b.fwallmaterial = material;
    }
}

// A base model named after the scene, skinned with a copy of it, its collision cylinder
// from the scene's bounding sphere.
static void wbuilder_addmodel(zo_tbase *base, zo_tscn3d *scene)
{
    zo_base_insertmodel(base, zo_scn3d_getname(scene));
    zo_tmodel *m = zo_base_getindexedmodel(base, zo_base_getnbmodel(base) - 1);
    if (!m)
        return;
    zo_model_insertskin(base, m, zo_scn3d_copy(scene));
    float x = 0.0f, y = 0.0f, z = 0.0f, r = 0.0f;
    zo_scn3d_calculatesphere(scene, &x, &y, &z, &r);
    if (std::fabs(y) <= r * WBUILDER_GROUNDED) {
        zo_model_setflagmirrorcolcylinder(m);
        zo_model_setcolcylinder(m, r, r);
    } else {
        zo_model_unsetflagmirrorcolcylinder(m);
        zo_model_setcolcylinder(m, r, 2.0f * r);
    }
}

void zo_wbuilder_installdisplay(zo_tbase *base)
{
    zo_twbuilder *w = ptr_twbuilder;
    if (!wbuilder_shown())
        return;
    zo_baseed_seteditmode(ZO_BASEED_VIEW);
    for (int32_t i = 0; i < w->columns * w->rows; i++) {
        zo_twbuilderblock &b = w->block[i];
        b.ceilingmaterial = b.cwallmaterial = b.floormaterial = b.fwallmaterial = 0;
    }
    if (!base)
        return;
    // without a world the blocks keep material 0: there is nowhere to add materials
    if (zo_tworld3d *world = zo_base_getworld3d(base))
        for (int32_t i = 0; i < w->nbbitmap; i++) {
            if (!w->bitmap[i])
                continue;
            zo_tmaterial3d *m = zo_material3d_new();
            zo_material3d_setbitmap(m, zo_bitmap_copy(w->bitmap[i]));
            wbuilder_setmaterial(w, i, zo_world3d_insertmaterial3d(world, m));
        }
    for (int32_t i = 0; i < w->nbmodel; i++) {
        if (i == 0)
            w->firstmodel = zo_base_getnbmodel(base);
        wbuilder_addmodel(base, w->model[i]);
    }
    if (w->nbmodel <= 0)
        return;
    for (int32_t row = 0; row < w->rows; row++)
        for (int32_t column = 0; column < w->columns; column++) {
            const zo_twbuilderblock &b = w->block[row * w->columns + column];
            for (int32_t s = 0; s < ZO_WBUILDER_NBSLOT; s++) {
                if (b.model[s] < 0 || b.model[s] >= w->nbmodel)
                    continue;
                const float x = (float)column * w->blocksize + (float)(w->posx + b.modelx[s]);
                const float y = (float)(w->posy + b.modely[s]) -
                                (float)b.floorlevel * w->blocksize * WBUILDER_LEVELSTEP;
                const float z = (float)row * w->blocksize + (float)(w->posz + b.modelz[s]);
                zo_base_insertactor(base, wbuilder_actorname, w->firstmodel + b.model[s], x, y, z,
                                    b.anglex[s], b.angley[s], b.anglez[s]);
            }
        }
    for (int32_t i = 0; i < zo_wbuilder_getnbinstance(); i++) {
        zo_twbuilderinstance *n = zo_wbuilder_getindexedinstance(i);
        if (!n || n->model < 0 || n->model >= w->nbmodel)
            continue;
        zo_base_insertactor(base, n->name, w->firstmodel + n->model, n->posx, n->posy, n->posz,
                            n->angx, n->angy, n->angz);
        n->actor = zo_base_getnbactor(base) - 1;
    }
}

void zo_wbuilder_display(zo_tbase *) {}

void zo_wbuilder_display2d(zo_tbase *base)
{
    zo_twbuilder *w = ptr_twbuilder;
    if (!wbuilder_shown() || !w->block || !base)
        return;
    float cx, cy, cz;
    int32_t ax, ay, az;
    zo_base_getcamerapos(base, &cx, &cy, &cz);
    zo_base_getcameraang(base, &ax, &ay, &az);
    zo_teng3dmatrix *m = zo_eng3d_angletomatrixxzy(ptr_tbaseed->viewmatrix, ax, ay, az);
    const int32_t color = zo_bitmap_pixelconvert24to16(128, 128, 0);
    for (int32_t i = 0; i < w->nblight; i++) {
        const zo_tlight &l = w->light[i];
        zo_render_fastpoint3d(cx, cy, cz, m, l.posx, l.posy, l.posz, color);
        zo_render_fastsphere3d(cx, cy, cz, m, l.posx, l.posy, l.posz, l.radius, color);
        zo_render_fastprint3d(cx, cy, cz, m, l.posx, l.posy, l.posz, l.name, color);
    }
}

void zo_wbuilder_uninstalldisplay(zo_tbase *base)
{
    zo_twbuilder *w = ptr_twbuilder;
    if (!wbuilder_shown())
        return;
    for (int32_t i = 0; i < w->nbmodel; i++)
        zo_base_deletemodel(base, w->firstmodel);
    zo_baseed_seteditmode(ZO_BASEED_EDITING);
}
