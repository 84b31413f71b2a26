// Bases: the display pass that closes every frame. The frame's lights go to the world,
// static shadows are projected, every visible actor and projectile is posed through its
// skin at a level of detail chosen by distance, lit by the lights near it, casts its
// shadow and carries its attached actors; then particles, the world's display end and
// the 2D label.
#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/render/zo_particle.h"
#include "engine/3d/render/zo_shadow3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_base_runintern.h"
#include "engine/base/zo_light.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_sys.h"

static const char msg_notinstalled[] = "Error, base is not installed!";
static const char msg_nostart[] = "Error, zo_base::startdisplay() was not called!";

// Skin processing kinds; the attached forms pose on an object of the carrier's skin.
enum {
    KIND_SHADOW = 0,    // transform for a shadow only
    KIND_TRANSFORM = 1, // transform only
    KIND_DRAW = 2,
    KIND_DRAWDYNAMIC = 3, // drawn as dynamic geometry
    KIND_ATTACHED = 4,    // added to kinds 0 to 2 for an attached actor
    KIND_DRAWLAST = 7,    // draws what an earlier transform posed
};

// One frame's shared state of the pass.
struct frame {
    zo_tbase *base;
    zo_tworld3d *world;
    const zo_teng3dmatrix *matrix; // the camera's
    float camx, camy, camz;
    bool shadows;
    bool planemarker; // a shadow entry is the plane of its sector's far shadows
};

// How one actor is posed: its own model and skin, the position, angles, animation
// state, sector and size of the actor it follows (itself unless attached), and the
// carrier's skin, level and object when attached.
struct pose {
    zo_tactor *self;
    zo_tactor *owner;
    zo_tskin *carrier;
    int32_t carrierlevel;
    int32_t carrierobject;
    bool attached;
};

static bool lightis(const zo_tlight *l, int32_t role)
{
    return !(l->flags & ZO_LIGHT_DISABLED) && (l->flags & role);
}

static zo_tlight *firstlight(zo_tbase *base)
{
    return base->immediatelight ? (zo_tlight *)zo_xarray_getcellfirst(base->immediatelight, 0)
                                : nullptr;
}

static zo_tlight *nextlight(zo_tbase *base, zo_tlight *l)
{
    return (zo_tlight *)zo_xarray_getnextcell(base->immediatelight, l);
}

// (0, -1, 0) turned by the angles: the normal of a shadow entry's plane.
static void planenormal(int32_t ax, int32_t ay, int32_t az, float *x, float *y, float *z)
{
    zo_eng3d_rotatepoint3d(0.0f, -1.0f, 0.0f, ax, ay, az, x, y, z);
}

static void process(const frame &f, const pose &p, int32_t level, int32_t kind)
{
    zo_tactor *o = p.owner;
    if (p.attached && kind < KIND_DRAWLAST)
        kind += KIND_ATTACHED;
    zo_skin_process(p.self->model->skin, f.world, level, o->angx, o->angy, o->angz, o->custommatrix,
                    p.carrier, o->posx, o->posy, o->posz, o->blendfactor, p.carrierlevel,
                    p.carrierobject, o->animcount, o->blendanimcount, kind);
}

// The level whose scene the distance calls for among the skin's scenes.
static int32_t levelof(zo_tbase *base, zo_tskin *skin, float distance)
{
    if (zo_skin_getscn3d(skin, 2)) {
        if (distance >= base->distancelod2)
            return 2;
        return distance >= base->distancelod1 ? 1 : 0;
    }
    if (zo_skin_getscn3d(skin, 1))
        return distance >= base->distancelod1 ? 1 : 0;
    return 0;
}

// An actor whose skin has animations shows only an animation it has.
static bool animationvalid(zo_tactor *actor)
{
    zo_tskin *skin = actor->model ? actor->model->skin : nullptr;
    const int32_t n = zo_skin_getnbanim(skin);
    return n == 0 || actor->currentanim < n;
}

static void worldlights(const frame &f)
{
    zo_tbase *base = f.base;
    for (zo_tlight *l = firstlight(base); l; l = nextlight(base, l)) {
        l->currentsector =
            zo_world3d_testsector(f.world, l->currentsector, l->posx, l->posy, l->posz);
        if (!lightis(l, ZO_LIGHT_WORLD))
            continue;
        if (l->flags & ZO_LIGHT_AMBIENT) {
            zo_world3d_addambient(f.world, l->r, l->g, l->b, l->posx, l->posy, l->posz, l->radius);
            continue;
        }
        zo_world3d_addomni(f.world, l->r, l->g, l->b, l->posx, l->posy, l->posz, l->radius);
        if (zo_eng3d_getflag() & ZO_ENG3D_HARDWARE)
            zo_driver_render3daddstaticlight(l->posx, l->posy, l->posz, l->radius, l->r, l->g,
                                             l->b);
    }
}

static void shadowlook(const zo_tbaseshadow *s)
{
    zo_shadow3d_setcolor(s->color[0], s->color[1], s->color[2], s->color[3]);
    zo_shadow3d_setrender(s->render);
    zo_shadow3d_setmaterial(s->materialindex);
    zo_shadow3d_setprecision(s->precision);
}

// Shadows of the level's lights on the objects named by the shadow entries.
static void staticshadows(frame &f)
{
    zo_tbase *base = f.base;
    for (int32_t i = 0; i < base->nbshadow; i++) {
        zo_tbaseshadow *s = &base->shadow[i];
        if (!s->sectorscn3d)
            continue;
        if (s->objectindex == -1) {
            f.planemarker = true;
            continue;
        }
        if (s->objectindex < 0 || s->objectindex >= s->sectorscn3d->nbobj3d ||
            !zo_world3d_issectorrendered(f.world, s->sectorindex))
            continue;
        zo_tobj3d *o = &s->sectorscn3d->obj3d[s->objectindex];
        const float cx = o->posx + o->spherex, cy = o->posy + o->spherey, cz = o->posz + o->spherez;
        const float d = zo_eng3d_getdistpoint(f.camx, f.camy, f.camz, cx, cy, cz);
        if (d >= s->distancelod2 ||
            !zo_world3d_issphereboxvisible(f.world, s->sectorindex, cx, cy, cz, 4.0f * o->radius,
                                           4.0f * o->sizex, 4.0f * o->sizey, 4.0f * o->sizez))
            continue;
        shadowlook(s);
        float nx, ny, nz;
        planenormal(s->angx, s->angy, s->angz, &nx, &ny, &nz);
        for (zo_tlight *l = firstlight(base); l; l = nextlight(base, l)) {
            if (!lightis(l, ZO_LIGHT_SHADOW))
                continue;
            if (d < s->distancelod1)
                zo_shadow3d_projectsrc(f.camx, f.camy, f.camz, f.matrix, s->objectindex,
                                       s->sectorscn3d, l->posx, l->posy, l->posz, l->radius);
            else
                zo_shadow3d_projectplanesrc(f.camx, f.camy, f.camz, f.matrix, s->objectindex,
                                            s->sectorscn3d, s->posx, s->posy, s->posz, nx, ny, nz,
                                            l->posx, l->posy, l->posz, l->radius);
        }
    }
}

// Lights the pose's scene by the model's dynamic-light type; answers whether the scene
// was transformed here (then the draw only shows that transform).
static bool dynamiclight(const frame &f, const pose &p, int32_t level)
{
    zo_tmodel *model = p.self->model;
    const int32_t type = model->dynamiclighttype;
    if (type < 1 || type > 4)
        return false;
    zo_tscn3d *scene = zo_skin_getscn3d(model->skin, level);
    bool transformed = false;
    if (type >= 3) {
        process(f, p, level, KIND_TRANSFORM);
        transformed = true;
    }
    zo_tactor *o = p.owner;
    const float size = o->colheight > o->colradius ? o->colheight : o->colradius;
    float r = 0.0f, g = 0.0f, b = 0.0f;
    for (zo_tlight *l = firstlight(f.base); l; l = nextlight(f.base, l)) {
        if (!lightis(l, ZO_LIGHT_ACTOR) || l->radius == 0.0f ||
            !zo_world3d_issectorlinked(f.world, o->currentsector, l->currentsector))
            continue;
        const float d = zo_eng3d_getdistpoint(l->posx, l->posy, l->posz, o->posx, o->posy, o->posz);
        if (d >= l->radius + size)
            continue;
        const bool ambient = (l->flags & ZO_LIGHT_AMBIENT) != 0;
        if (type >= 3) {
            if (ambient) {
                zo_scn3d_addambientdst(scene, l->r, l->g, l->b);
                continue;
            }
            float lx = l->posx, ly = l->posy, lz = l->posz;
            zo_eng3d_projectpointtocamera3d(f.matrix, f.camx, f.camy, f.camz, &lx, &ly, &lz);
            if (type == 3) {
                float ax = o->posx, ay = o->posy, az = o->posz;
                zo_eng3d_projectpointtocamera3d(f.matrix, f.camx, f.camy, f.camz, &ax, &ay, &az);
                zo_scn3d_addparallelomnidst(scene, l->r, l->g, l->b, ax, ay, az, lx, ly, lz,
                                            l->radius);
            } else {
                zo_scn3d_addomnidst(scene, l->r, l->g, l->b, lx, ly, lz, l->radius);
            }
            continue;
        }
        // the falloff has no lower bound: a light beyond its radius darkens
        float a = ambient ? 1.0f : 1.0f - d / l->radius;
        if (a > 1.0f)
            a = 1.0f;
        r += (float)l->r * a / 255.0f;
        g += (float)l->g * a / 255.0f;
        b += (float)l->b * a / 255.0f;
    }
    if (type == 1) {
        zo_scn3d_setenvlightcolor(scene, 255.0f * r, 255.0f * g, 255.0f * b);
    } else if (type == 2) {
        process(f, p, level, KIND_TRANSFORM);
        transformed = true;
        zo_scn3d_mulambientdst(scene, zo_sys_ftoi(255.0f * r), zo_sys_ftoi(255.0f * g),
                               zo_sys_ftoi(255.0f * b));
    }
    return transformed;
}

// The shadow the pose casts: projected onto the rendered sectors near the camera,
// flattened onto a plane farther away.
static void actorshadow(const frame &f, const pose &p, float distance)
{
    zo_tbase *base = f.base;
    zo_tactor *o = p.owner;
    if (!f.shadows || !(p.self->flags & ZO_ACTOR_SHADOW) || distance >= base->shadowdistancelod2)
        return;
    zo_tmodel *model = p.self->model;
    int32_t level = 0;
    if (zo_skin_getscn3d(model->skin, 2))
        level = 2;
    else if (zo_skin_getscn3d(model->skin, 1))
        level = 1;
    zo_tscn3d *caster = zo_skin_getscn3d(model->skin, level);
    const int32_t sector = zo_actor_getcurrentsector(o);
    if (!caster || sector == -1 || !zo_world3d_issectorrendered(f.world, sector))
        return;
    process(f, p, level, KIND_SHADOW);
    const bool near = distance < base->shadowdistancelod1;
    // a mirrored cylinder stands on the floor a height below the position
    const float planey =
        (model->flag & ZO_MODEL_MIRRORCOLCYLINDER) ? o->posy + model->colcylindersize : o->posy;
    for (int32_t k = zo_world3d_getnbsector(f.world) - 1; k >= 0; k--) {
        if (!zo_world3d_issectorrendered(f.world, k))
            continue;
        zo_tscn3d *receiver = f.world->sector[k].scene;
        for (zo_tlight *l = firstlight(base); l; l = nextlight(base, l)) {
            if (!lightis(l, ZO_LIGHT_SHADOW))
                continue;
            if (near) {
                zo_shadow3d_setcolor(base->shadowcolor[0], base->shadowcolor[1],
                                     base->shadowcolor[2], base->shadowcolor[3]);
                zo_shadow3d_setrender(ZO_BASE_NEARSHADOWRENDER);
                zo_shadow3d_setprecision(base->shadowprecision);
                zo_shadow3d_projectdst(f.camx, f.camy, f.camz, f.matrix, caster, receiver, l->posx,
                                       l->posy, l->posz, l->radius);
            } else if (!f.planemarker) {
                zo_shadow3d_setcolor(base->shadowplanecolor[0], base->shadowplanecolor[1],
                                     base->shadowplanecolor[2], base->shadowplanecolor[3]);
                zo_shadow3d_setrender(base->shadowplanerender);
                zo_shadow3d_setmaterial(base->shadowplanematerial);
                zo_shadow3d_setprecision(base->shadowprecision);
                zo_shadow3d_projectplanedst(f.camx, f.camy, f.camz, f.matrix, caster, o->posx,
                                            planey, o->posz, o->colnormx, o->colnormy, o->colnormz,
                                            l->posx, l->posy, l->posz, l->radius);
            } else {
                for (int32_t i = 0; i < base->nbshadow; i++) {
                    zo_tbaseshadow *s = &base->shadow[i];
                    if (!s->sectorscn3d || s->objectindex != -1 || s->sectorindex != sector)
                        continue;
                    shadowlook(s);
                    float nx, ny, nz;
                    planenormal(s->angx, s->angy, s->angz, &nx, &ny, &nz);
                    zo_shadow3d_projectplanedst(f.camx, f.camy, f.camz, f.matrix, caster, s->posx,
                                                s->posy, s->posz, nx, ny, nz, l->posx, l->posy,
                                                l->posz, l->radius);
                }
            }
        }
    }
}

// Steps 5 to 10 of an actor once it is known to be shown: hooks, level, light, draw,
// shadow. Answers the level drawn.
static int32_t drawpose(const frame &f, const pose &p, float distance)
{
    zo_tmodel *model = p.self->model;
    if (zo_base_runhookactor(ZO_HOOK_zo_base_display3dactorbegincb, f.base, p.self))
        model->flag |= ZO_MODEL_DYNAMICGEOM;
    const int32_t level = levelof(f.base, model->skin, distance);
    int32_t kind = (model->flag & ZO_MODEL_DYNAMICGEOM) ? KIND_DRAWDYNAMIC : KIND_DRAW;
    if (p.attached)
        kind = KIND_DRAW;
    if (dynamiclight(f, p, level))
        kind = KIND_DRAWLAST;
    process(f, p, level, kind);
    actorshadow(f, p, distance);
    zo_base_runhookactor(ZO_HOOK_zo_base_display3dactorendcb, f.base, p.self);
    return level;
}

// The attach point of the carrier's level as an object index of the carrier's scene.
static int32_t attachindex(zo_tactor *carrier, zo_tobj3d *point, int32_t level)
{
    zo_tscn3d *scene = zo_base_actorscene(carrier, level);
    if (!scene || !point || point < scene->obj3d || point >= scene->obj3d + scene->nbobj3d)
        return -1;
    return (int32_t)(point - scene->obj3d);
}

// Draws an actor or projectile; answers whether it was drawn and the level it took.
static bool drawactor(const frame &f, zo_tactor *a, int32_t *level, bool withshadow)
{
    const float dx = a->posx - f.camx, dy = a->posy - f.camy, dz = a->posz - f.camz;
    a->cameradistance = zo_eng3d_sqrt(dx * dx + dy * dy + dz * dz);
    zo_tmodel *model = a->model;
    if (!model || model->customskin)
        return false;
    zo_actor_computevisibility(f.base, a);
    if (!(a->flags & ZO_ACTOR_VISIBLE) || !animationvalid(a))
        return false;
    const pose p = {a, a, nullptr, 0, 0, false};
    if (withshadow) {
        *level = drawpose(f, p, a->cameradistance);
        return true;
    }
    // projectiles cast no shadow
    frame noshadow = f;
    noshadow.shadows = false;
    *level = drawpose(noshadow, p, a->cameradistance);
    return true;
}

// The chain of actors attached to a drawn actor, posed on its objects.
static void drawattached(const frame &f, zo_tactor *a, int32_t level)
{
    zo_tskin *carrier = a->model->skin;
    for (zo_tactor *b = a->nextattached; b; b = b->nextattached) {
        if (!(b->flags & ZO_ACTOR_DISPLAY) || !b->model)
            continue;
        b->flags |= ZO_ACTOR_VISIBLE;
        b->cameradistance = a->cameradistance;
        if (!animationvalid(b))
            continue;
        const pose p = {b, a, carrier, level, attachindex(a, b->attachpoint[level], level), true};
        drawpose(f, p, a->cameradistance);
    }
}

void zo_base_enddisplay(zo_tbase *base)
{
    if (!base)
        return;
    if (!(base->flags & ZO_BASE_INSTALLED))
        zo_sys_assert(msg_notinstalled, zo_base_runsource, __LINE__);
    if (base->flags & ZO_BASE_DISPLAYENDED) {
        zo_sys_assert(msg_nostart, zo_base_runsource, __LINE__);
        return;
    }
    const bool locked = (base->flags & ZO_BASE_LOCKDISPLAY) != 0;
    zo_world3d_setcamera(base->world, base->cameraangx, base->cameraangy, base->cameraangz,
                         base->cameraposx, base->cameraposy, base->cameraposz);
    if (base->baseclass)
        zo_base_runlabel(base->baseclass, base->label[ZO_BASE_LABELDISPLAY3D]);

    frame f = {base,
               base->world,
               nullptr,
               base->cameraposx,
               base->cameraposy,
               base->cameraposz,
               (base->flags & ZO_BASE_SHADOW) != 0,
               false};
    if (!locked)
        worldlights(f);
    f.matrix = zo_world3d_getmatrix(base->world);
    if (f.shadows)
        zo_shadow3d_setcollisionid(base->shadowcollisionid);
    if (!locked && f.shadows)
        staticshadows(f);
    if (!locked)
        zo_base_runactorslabel(base, ZO_BASE_LABELDISPLAY3D);

    for (int32_t i = 0; i < base->nbactor; i++)
        base->actor[i].flags &= ~ZO_ACTOR_VISIBLE;
    if (!locked)
        for (int32_t i = 0; i < base->nbactor; i++) {
            zo_tactor *a = &base->actor[i];
            int32_t level = 0;
            if (!a->parentactor && drawactor(f, a, &level, true))
                drawattached(f, a, level);
        }
    for (zo_tactor *p = zo_base_firstprojectile(base); p; p = zo_base_nextprojectile(base, p))
        p->flags &= ~ZO_ACTOR_VISIBLE;
    if (!locked)
        for (zo_tactor *p = zo_base_firstprojectile(base); p; p = zo_base_nextprojectile(base, p)) {
            int32_t level = 0;
            drawactor(f, p, &level, false);
        }

    if (!locked)
        zo_particle_display(base);
    zo_base_runhook(ZO_HOOK_zo_base_display3dendcb, base);
    zo_world3d_enddisplay(base->world, locked ? 0 : 1);
    if (base->immediatelight)
        zo_xarray_deletealldebug(base->immediatelight, zo_base_runsource, __LINE__);
    if (!(zo_eng3d_getflag() & ZO_ENG3D_HARDWARE)) {
        if (base->baseclass)
            zo_base_runlabel(base->baseclass, base->label[ZO_BASE_LABELDISPLAY2D]);
        zo_base_runhook(ZO_HOOK_zo_base_display2dcb, base);
    }
}
