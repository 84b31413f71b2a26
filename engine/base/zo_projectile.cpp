// Projectiles: creation in the installed base's projectile pool and deletion by
// script; the base's end-manage removes deleted ones.
#include "engine/base/zo_projectile.h"

#include "engine/3d/world/zo_model.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base_run.h"
#include "engine/data/zo_xarray.h"
#include "engine/script/zo_vub.h"

// Takes a cell from the base's projectile pool, fills it as an actor and runs the install label of
// its script. Deletion runs the uninstall label and only marks the cell, which stays in the pool
// until the base removes it. A scripted projectile can keep its own copy of the class variables,
// saved after install and put back before uninstall.
static const char projectile_source[] = "zo_projectile";

zo_tactor *zo_projectile_create(int32_t modelindex, zo_tvub *script, int32_t installlabel,
                                int32_t uninstalllabel, int32_t managelabel, float x, float y,
                                float z, int32_t ax, int32_t ay, int32_t az)
{
    zo_tbase *base = main_tbase;
    // Tested before a cell is taken, so a refusal leaves the pool unchanged.
    if (!base || !base->projectile || modelindex < 0 || modelindex >= base->nbmodel)
        return nullptr;
    auto *p =
        (zo_tactor *)zo_xarray_insertcelldebug(base->projectile, 0, projectile_source, __LINE__);
    if (!p)
        return nullptr;
    p->flags = ZO_ACTOR_DISPLAY | ZO_ACTOR_BLENDANIM;
    p->vubclass = script;
    p->label[ZO_BASE_LABELINSTALL] = installlabel;
    p->label[ZO_BASE_LABELUNINSTALL] = uninstalllabel;
    p->label[ZO_BASE_LABELMANAGE] = managelabel;
    p->model = &base->model[modelindex];
    p->colheight = p->model->colcylindersize;
    p->colradius = p->model->colcylinderradius;
    p->firstposx = x;
    p->firstposy = y;
    p->firstposz = z;
    p->firstangx = ax;
    p->firstangy = ay;
    p->firstangz = az;
    p->blendfactor = 1.0f;
    p->currentsector = -1;
    p->currentanim = p->nextanim = 0;
    p->animcount = zo_actor_initanim(p, p->currentanim);
    p->nextanimcount = p->animcount;
    // Current, last and collision positions start equal, so the first frame sees no movement from
    // elsewhere.
    p->colposx = p->posx = p->lastposx = x;
    p->colposy = p->posy = p->lastposy = y;
    p->colposz = p->posz = p->lastposz = z;
    p->angx = ax;
    p->angy = ay;
    p->angz = az;
    if (base->clonedvariable && script)
        p->clonedvariable =
            zo_xarray_insertcelldebug(base->clonedvariable, 0, projectile_source, __LINE__);
    if (script) {
        // the install label starts from the class's current variables
        zo_vub_pushvoid(p);
        zo_vub_execute(script, installlabel, 0, 0.0f, nullptr);
        // Cloned after the install label has run, so the copy holds the values that label set.
        if (p->clonedvariable)
            zo_vub_clonevar(script, p->clonedvariable);
    }
    return p;
}

void zo_projectile_delete(zo_tactor *projectile)
{
    if (!projectile)
        return;
    if (projectile->vubclass) {
        // Without this the uninstall label would work on whatever values the class holds at that
        // moment, not on this projectile's own.
        if (projectile->clonedvariable)
            zo_vub_restoreclonedvar(projectile->vubclass, projectile->clonedvariable);
        zo_vub_execute(projectile->vubclass, projectile->label[ZO_BASE_LABELUNINSTALL], 0, 0.0f,
                       nullptr);
    }
    projectile->flags |= ZO_ACTOR_REMOVE;
}
