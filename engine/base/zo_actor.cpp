// Actors: identity, links, animation control, placement, vectors and angle gaps.
#include "engine/base/zo_actor.h"

#include <cmath>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/data/zo_str.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"

// ---------------------------------------------------------------------------------
// Identity and links

char *zo_actor_getname(zo_tactor *actor)
{
    // Yields a pointer into the actor itself, so it lives only as long as the actor does.
    return actor ? actor->name : nullptr;
}

void zo_actor_setname(zo_tactor *actor, const char *name)
{
    if (actor)
        zo_str_copy(actor->name, name);
}

char *zo_actor_getclassname(zo_tactor *actor)
{
    return actor ? actor->classname : nullptr;
}

void zo_actor_setclassname(zo_tactor *actor, const char *name)
{
    if (actor)
        zo_str_copy(actor->classname, name);
}

int32_t zo_actor_getmodelindex(zo_tactor *actor)
{
    // A null actor reads as 0, which is also a valid index, so the result alone cannot tell the
    // two apart.
    return actor ? actor->modelindex : 0;
}

// Sets the index and the cached model pointer together, so that they keep naming the same model.
// An index outside 0..nbmodel - 1 leaves both as they were. The pointer refers into base->model
// and holds only while that array stays in place.
void zo_actor_setmodelindex(zo_tbase *base, zo_tactor *actor, int32_t index)
{
    if (!base || !actor || index < 0 || index >= base->nbmodel)
        return;
    actor->modelindex = index;
    actor->model = &base->model[index];
}

// Returns the model record, not its text, and looks it up by index in the given base instead of
// using the cached actor->model.
zo_tmodel *zo_actor_getmodelname(zo_tbase *base, zo_tactor *actor)
{
    if (!base || !actor || actor->modelindex < 0 || actor->modelindex >= base->nbmodel)
        return nullptr;
    return &base->model[actor->modelindex];
}

// Takes the first model whose name matches; with no match the actor keeps the model it has.
void zo_actor_setmodelname(zo_tbase *base, zo_tactor *actor, const char *name)
{
    if (!base || !actor || !name)
        return;
    for (int32_t i = 0; i < base->nbmodel; i++)
        if (zo_str_cmpcase(base->model[i].name, name) == 0) {
            zo_actor_setmodelindex(base, actor, i);
            return;
        }
}

zo_tmodel *zo_actor_getmodel(zo_tactor *actor)
{
    return actor ? actor->model : nullptr;
}

zo_tskin *zo_actor_getskin(zo_tactor *actor)
{
    // This is the model's built-in skin. A custom skin is reached only through the hooks used by
    // the animation functions.
    return actor && actor->model ? actor->model->skin : nullptr;
}

zo_tfield *zo_actor_getfield(zo_tactor *actor)
{
    return actor ? actor->field : nullptr;
}

void zo_actor_setfield(zo_tactor *actor, zo_tfield *field)
{
    // Only the pointer is stored: the field set before is not freed here.
    if (actor)
        actor->field = field;
}

zo_tautomat *zo_actor_getptrautomat(zo_tactor *actor)
{
    return actor ? actor->automat : nullptr;
}

void *zo_actor_getparentclass(zo_tactor *actor)
{
    return actor ? actor->parent : nullptr;
}

void zo_actor_setparentclass(zo_tactor *actor, void *parent, zo_tactorcallback callback)
{
    if (!actor)
        return;
    actor->parent = parent;
    actor->callback = callback;
}

// The matrix starts as identity. A second call keeps the existing matrix with its contents, so it
// can't serve as a reset.
void zo_actor_insertcustommatrix(zo_tactor *actor)
{
    if (!actor || actor->custommatrix)
        return;
    actor->custommatrix = zo_eng3d_matrixsetidentity(zo_eng3d_newmatrix());
}

void zo_actor_deletecustommatrix(zo_tactor *actor)
{
    if (!actor || !actor->custommatrix)
        return;
    zo_eng3d_freematrix(actor->custommatrix);
    // Clearing the pointer lets a later insert make a new matrix and turns a second delete into a
    // no-op.
    actor->custommatrix = nullptr;
}

zo_teng3dmatrix *zo_actor_getcustommatrix(zo_tactor *actor)
{
    return actor ? actor->custommatrix : nullptr;
}

int32_t zo_actor_getcurrentsector(zo_tactor *actor)
{
    return actor ? actor->currentsector : 0;
}

int32_t zo_actor_getdisplaystate(zo_tactor *actor)
{
    return actor && (actor->flags & ZO_ACTOR_DISPLAY) ? 1 : 0;
}

void zo_actor_setdisplayon(zo_tactor *actor)
{
    if (actor)
        actor->flags |= ZO_ACTOR_DISPLAY;
}

void zo_actor_setdisplayoff(zo_tactor *actor)
{
    if (actor)
        actor->flags &= ~(uint32_t)ZO_ACTOR_DISPLAY;
}

// A chain holds one parent and its attached actors, one level deep: an actor that is
// attached, or that carries attached actors, is never appended to another chain, so
// no chain can cross or close on itself.
void zo_actor_link(zo_tactor *actor, zo_tactor *parent, zo_tobj3d *point0, zo_tobj3d *point1,
                   zo_tobj3d *point2)
{
    // A nextattached on an actor without a parent means that it carries others, and a parentactor
    // on the parent means that it is attached itself. Only point0 is required; the other two
    // points may be null.
    if (!actor || !parent || !point0 || actor == parent || actor->parentactor ||
        actor->nextattached || parent->parentactor)
        return;
    // New actors go to the tail, so the chain keeps the order of attachment: with A on parent P,
    // linking B gives P, A, B, and both A and B have P as parentactor.
    zo_tactor *last = parent;
    while (last->nextattached) {
        if (last->nextattached == actor)
            return;
        last = last->nextattached;
    }
    last->nextattached = actor;
    actor->parentactor = parent;
    actor->attachpoint[0] = point0;
    actor->attachpoint[1] = point1;
    actor->attachpoint[2] = point2;
}

// Takes an attached actor out of its parent's chain. Called on the parent it does nothing, since a
// parent has no parentactor, and its attached actors stay linked.
void zo_actor_unlink(zo_tactor *actor)
{
    if (!actor || !actor->parentactor)
        return;
    // The search starts at the parent because the parent heads the list: the first attached actor
    // is found through the parent's own nextattached.
    for (zo_tactor *a = actor->parentactor; a; a = a->nextattached)
        if (a->nextattached == actor) {
            a->nextattached = actor->nextattached;
            break;
        }
    // Must follow the splice, which still needs this pointer. Left set, it would make
    // zo_actor_link refuse the actor later as one that carries others.
    actor->nextattached = nullptr;
    actor->parentactor = nullptr;
    actor->attachpoint[0] = actor->attachpoint[1] = actor->attachpoint[2] = nullptr;
}

// ---------------------------------------------------------------------------------
// Animation

// The custom skin's hook when the model has one and the hook is registered.
static zo_tplugincallback *customhook(zo_tactor *actor, int32_t slot)
{
    // A null result sends the callers on to the built-in skin functions, whether the model, its
    // custom skin or the registered hook is absent.
    if (!actor->model || !actor->model->customskin)
        return nullptr;
    return zo_plugin_gethook(slot);
}

int32_t zo_actor_getnbanim(zo_tactor *actor)
{
    if (!actor)
        return 0;
    if (zo_tplugincallback *hook = customhook(actor, ZO_HOOK_zo_skin_getnbanimcb)) {
        // The hook takes its arguments from numbered parameter slots, so they must be filled
        // before it runs.
        zo_plugin_callbacksetvoidparameter(0, actor->model);
        return zo_plugin_callbackrunintfunction(hook);
    }
    return zo_skin_getnbanim(zo_actor_getskin(actor));
}

int32_t zo_actor_initanim(zo_tactor *actor, int32_t anim)
{
    if (!actor)
        return 0;
    if (zo_tplugincallback *hook = customhook(actor, ZO_HOOK_zo_skin_initanimcb)) {
        zo_plugin_callbacksetvoidparameter(0, actor->model);
        zo_plugin_callbacksetintparameter(1, anim);
        return zo_plugin_callbackrunintfunction(hook);
    }
    return zo_skin_initanim(zo_actor_getskin(actor), anim);
}

// Puts the actor into its starting state from modelindex and the first position and angles, which
// must be set beforehand. Pointers such as automat, message and the chain links are overwritten,
// not released, and no parent's chain is updated, so unlink the actor first.
void zo_actor_startstate(zo_tbase *base, zo_tactor *actor)
{
    if (!base || !actor)
        return;
    // A plain assignment: other flags, such as shadow and forced collision, are dropped.
    actor->flags = ZO_ACTOR_DISPLAY | ZO_ACTOR_BLENDANIM;
    actor->vubclass = nullptr;
    const bool known = actor->modelindex >= 0 && actor->modelindex < base->nbmodel;
    // Has to come before zo_actor_initanim below, which picks the hook or the skin through
    // actor->model. An index out of range gives a null model and a zero collision size.
    actor->model = known ? &base->model[actor->modelindex] : nullptr;
    actor->colheight = actor->model ? actor->model->colcylindersize : 0.0f;
    actor->colradius = actor->model ? actor->model->colcylinderradius : 0.0f;
    actor->colcylinderid = 0;
    actor->parentactor = nullptr;
    actor->attachpoint[0] = actor->attachpoint[1] = actor->attachpoint[2] = nullptr;
    actor->nextattached = nullptr;
    actor->physic = nullptr;
    actor->automat = nullptr;
    actor->nextanim = 0;
    actor->blendfactor = 1.0f;
    actor->currentsector = -1;
    actor->clonedvariable = nullptr;
    actor->nbmessage = 0;
    actor->message = nullptr;
    actor->oldestmessage = nullptr;
    actor->soundstate = 0;
    actor->currentanim = actor->nextanim;
    actor->animcount = zo_actor_initanim(actor, actor->currentanim);
    actor->nextanimcount = actor->animcount;
    // Collision, present and last position all start at the first position, so the actor begins
    // with no travel between them.
    actor->colposx = actor->posx = actor->lastposx = actor->firstposx;
    actor->colposy = actor->posy = actor->lastposy = actor->firstposy;
    actor->colposz = actor->posz = actor->lastposz = actor->firstposz;
    actor->colnormx = 0.0f;
    // With y growing downward, this normal points up, as from level ground.
    actor->colnormy = -1.0f;
    actor->colnormz = 0.0f;
    actor->angx = actor->firstangx;
    actor->angy = actor->firstangy;
    actor->angz = actor->firstangz;
}

// Reports the requested animation, not the one in currentanim: after zo_actor_setnextanim the new
// number shows at once.
int32_t zo_actor_getcurrentanim(zo_tactor *actor)
{
    return actor ? actor->nextanim : 0;
}

void zo_actor_setnextanim(zo_tactor *actor, int32_t anim)
{
    if (!actor)
        return;
    const int32_t count = zo_actor_getnbanim(actor);
    // The upper limit is applied first. With 3 animations a request for 7 becomes 2; with none it
    // becomes -1, which the second test raises to 0.
    if (anim >= count)
        anim = count - 1;
    if (anim < 0)
        anim = 0;
    actor->nextanim = anim;
}

// Reads the next counter, the one zo_actor_setanimcount writes; animcount itself is not visible
// here.
int32_t zo_actor_getanimcount(zo_tactor *actor)
{
    return actor ? actor->nextanimcount : 0;
}

void zo_actor_setanimcount(zo_tactor *actor, int32_t count)
{
    if (actor)
        actor->nextanimcount = count;
}

// Switches to the requested animation at once: current and next become equal in both number and
// counter, which leaves nothing to blend between.
void zo_actor_resetanimcount(zo_tactor *actor)
{
    if (!actor)
        return;
    actor->currentanim = actor->nextanim;
    actor->animcount = zo_actor_initanim(actor, actor->currentanim);
    actor->nextanimcount = actor->animcount;
    actor->blendfactor = 1.0f;
}

// Moves the running animation to a random key, so that actors sharing a model need not move in
// step. It reads the built-in skin only and changes nothing if that has no scene or currentanim is
// out of its range.
void zo_actor_randomanimcount(zo_tactor *actor)
{
    if (!actor)
        return;
    zo_tskin *skin = zo_actor_getskin(actor);
    zo_tscn3d *scene = zo_skin_getscn3d(skin, 0);
    const int32_t anim = actor->currentanim;
    if (!scene || anim < 0 || anim >= zo_skin_getnbanim(skin))
        return;
    // The quaternion speed has priority; the morph speed counts only when the first is 0.
    uint32_t speed = zo_scn3d_getquaternspeed(scene);
    if (speed == 0)
        speed = zo_scn3d_getmorphspeed(scene);
    // Guards the division below. With both speeds 0 the counter stays, and only the next counter
    // and the blend factor are brought into line with it.
    if (speed != 0) {
        const int32_t r = zo_sys_getsegmentrandom(0, zo_skin_getanimsize(skin, anim) - 1);
        // 64 bits are needed because key * 65536 no longer fits 32 bits from key 32768 on.
        const int64_t key = (int64_t)zo_skin_getanimstart(skin, anim) + r;
        // Inverts key = counter * speed / 65536. With start 10, r = 5 and speed 32768 the key is
        // 15 and the counter 15 * 65536 / 32768 = 30.
        actor->animcount = (int32_t)((key * 65536) / (int64_t)speed);
    }
    actor->nextanimcount = actor->animcount;
    actor->blendfactor = 1.0f;
}

int32_t zo_actor_getanimevent(zo_tactor *actor)
{
    return actor ? actor->animevent : 0;
}

void zo_actor_resetanimevent(zo_tactor *actor)
{
    if (actor)
        actor->animevent = 0;
}

static void setflag(zo_tactor *actor, uint32_t flag, bool on)
{
    if (!actor)
        return;
    if (on)
        actor->flags |= flag;
    else
        actor->flags &= ~flag;
}

void zo_actor_enableblendanim(zo_tactor *actor)
{
    setflag(actor, ZO_ACTOR_BLENDANIM, true);
}

void zo_actor_disableblendanim(zo_tactor *actor)
{
    setflag(actor, ZO_ACTOR_BLENDANIM, false);
}

void zo_actor_enableshadow(zo_tactor *actor)
{
    setflag(actor, ZO_ACTOR_SHADOW, true);
}

void zo_actor_disableshadow(zo_tactor *actor)
{
    setflag(actor, ZO_ACTOR_SHADOW, false);
}

void zo_actor_setcolcylinderid(zo_tactor *actor, uint32_t id)
{
    if (actor)
        actor->colcylinderid = id;
}

// ---------------------------------------------------------------------------------
// Position and angles

void zo_actor_getfirstpos(zo_tactor *actor, float *x, float *y, float *z)
{
    *x = actor ? actor->firstposx : 0.0f;
    *y = actor ? actor->firstposy : 0.0f;
    *z = actor ? actor->firstposz : 0.0f;
}

// The three outputs are written even for a null actor, as zeros, so each pointer must be valid.
void zo_actor_getpos(zo_tactor *actor, float *x, float *y, float *z)
{
    *x = actor ? actor->posx : 0.0f;
    *y = actor ? actor->posy : 0.0f;
    *z = actor ? actor->posz : 0.0f;
}

void zo_actor_getfirstang(zo_tactor *actor, int32_t *x, int32_t *y, int32_t *z)
{
    *x = actor ? actor->firstangx : 0;
    *y = actor ? actor->firstangy : 0;
    *z = actor ? actor->firstangz : 0;
}

void zo_actor_getang(zo_tactor *actor, int32_t *x, int32_t *y, int32_t *z)
{
    *x = actor ? actor->angx : 0;
    *y = actor ? actor->angy : 0;
    *z = actor ? actor->angz : 0;
}

// Also moves the actor there now, but leaves the last and collision positions alone;
// zo_actor_resetpos brings those along.
void zo_actor_setfirstpos(zo_tactor *actor, float x, float y, float z)
{
    if (!actor)
        return;
    actor->firstposx = actor->posx = x;
    actor->firstposy = actor->posy = y;
    actor->firstposz = actor->posz = z;
}

// The last position stays behind, so the jump counts as travel until zo_actor_resetpos is called.
void zo_actor_setpos(zo_tactor *actor, float x, float y, float z)
{
    if (!actor)
        return;
    actor->posx = x;
    actor->posy = y;
    actor->posz = z;
}

void zo_actor_setfirstang(zo_tactor *actor, int32_t x, int32_t y, int32_t z)
{
    if (!actor)
        return;
    actor->firstangx = actor->angx = x;
    actor->firstangy = actor->angy = y;
    actor->firstangz = actor->angz = z;
}

void zo_actor_setang(zo_tactor *actor, int32_t x, int32_t y, int32_t z)
{
    if (!actor)
        return;
    actor->angx = x;
    actor->angy = y;
    actor->angz = z;
}

void zo_actor_addang(zo_tactor *actor, int32_t dx, int32_t dy, int32_t dz)
{
    if (!actor)
        return;
    // The sum isn't wrapped to one turn, so repeated calls let the angles grow.
    actor->angx += dx;
    actor->angy += dy;
    actor->angz += dz;
}

void zo_actor_move(zo_tactor *actor, float dx, float dy, float dz)
{
    if (!actor)
        return;
    actor->posx += dx;
    actor->posy += dy;
    actor->posz += dz;
}

// Makes the present position the settled one: last and collision positions follow it, the normal
// points up again and a pending forced collision is cancelled.
void zo_actor_resetpos(zo_tactor *actor)
{
    if (!actor)
        return;
    actor->colposx = actor->lastposx = actor->posx;
    actor->colposy = actor->lastposy = actor->posy;
    actor->colposz = actor->lastposz = actor->posz;
    actor->colnormx = 0.0f;
    actor->colnormy = -1.0f;
    actor->colnormz = 0.0f;
    actor->flags &= ~(uint32_t)ZO_ACTOR_FORCECOLLISION;
}

// Turns each angle by step towards its target and returns 1 once all three have arrived. The step
// must not be negative, as no gap would then count as arrived.
int32_t zo_actor_interpolang(zo_tactor *actor, int32_t x, int32_t y, int32_t z, int32_t step)
{
    if (!actor)
        return 0;
    int32_t *angle[3] = {&actor->angx, &actor->angy, &actor->angz};
    const int32_t target[3] = {x, y, z};
    int32_t gap[3];
    for (int32_t i = 0; i < 3; i++) {
        int32_t t = target[i];
        // Works on a copy of the target, because the call takes both angles by address and the
        // caller's value is needed again below.
        zo_eng3d_prepinterpolang(&t, angle[i]);
        *angle[i] += t >= *angle[i] ? step : -step;
        // The remaining gap is measured on copies, so this second preparation can't alter the
        // actor's angle.
        int32_t a = *angle[i];
        t = target[i];
        zo_eng3d_prepinterpolang(&t, &a);
        gap[i] = std::abs(a - t);
    }
    int32_t arrived = 1;
    for (int32_t i = 0; i < 3; i++) {
        // Snaps to the target as passed in. With step 10, a gap of 25 shrinks to 15, then to 5,
        // which snaps. The equality matters: an angle already on target was just moved off by one
        // step and is pulled back here.
        if (gap[i] <= step)
            *angle[i] = target[i];
        else
            arrived = 0;
    }
    return arrived;
}

// ---------------------------------------------------------------------------------
// Vectors, distances and angle gaps

void zo_actor_transformvector2d(zo_tactor *actor, float *x, float *z)
{
    if (!actor)
        return;
    const int32_t h = actor->angy, q = 2048;
    // Both inputs are copied first, since the write to *x would otherwise spoil the computation of
    // *z.
    const float vx = *x, vz = *z;
    *x = -(vz * zo_eng3d_getfsin(-h) + vx * zo_eng3d_getfsin(q - h));
    *z = -(vz * zo_eng3d_getfcos(-h) + vx * zo_eng3d_getfcos(q - h));
}

// Rotates by all three angles, with x and z turned round: at zero angles (1, 2, 3) becomes (-1, 2,
// -3).
void zo_actor_transformvector3d(zo_tactor *actor, float *x, float *y, float *z)
{
    if (!actor)
        return;
    const float sx = zo_eng3d_getfsin(actor->angx), cx = zo_eng3d_getfcos(actor->angx);
    const float sy = zo_eng3d_getfsin(actor->angy), cy = zo_eng3d_getfcos(actor->angy);
    const float sz = zo_eng3d_getfsin(actor->angz), cz = zo_eng3d_getfcos(actor->angz);
    const float vx = *x, vy = *y, vz = *z;
    *x = -(vx * cy * cz - vy * (sx * sy * cz + cx * sz) + vz * (sx * sz - cx * sy * cz));
    *y = -(-vx * cy * sz - vy * (cx * cz - sx * sy * sz) + vz * (sx * cz + cx * sy * sz));
    *z = -(vx * sy + vy * sx * cy + vz * cx * cy);
}

// The unit direction the actor faces, the same as zo_actor_transformvector3d gives for (0, 0, 1)
// without roll. At zero angles it is (0, 0, -1).
void zo_actor_getvector3d(zo_tactor *actor, float *x, float *y, float *z)
{
    if (!actor) {
        *x = *y = *z = 0.0f;
        return;
    }
    const float cx = zo_eng3d_getfcos(-actor->angx);
    *x = -zo_eng3d_getfsin(-actor->angy) * cx;
    *y = zo_eng3d_getfsin(-actor->angx);
    *z = -zo_eng3d_getfcos(-actor->angy) * cx;
}

float zo_actor_getactordistance2d(zo_tactor *a, zo_tactor *b)
{
    if (!a || !b)
        return 0.0f;
    // Height isn't ignored but weighted four times: a gap of 3 in x and 1 in y gives sqrt(9 + 16)
    // = 5, where the 3D form gives sqrt(10).
    const float dx = b->posx - a->posx, dy = 4.0f * (b->posy - a->posy), dz = b->posz - a->posz;
    return zo_eng3d_sqrt(dx * dx + dy * dy + dz * dz);
}

float zo_actor_getactordistance3d(zo_tactor *a, zo_tactor *b)
{
    if (!a || !b)
        return 0.0f;
    const float dx = b->posx - a->posx, dy = b->posy - a->posy, dz = b->posz - a->posz;
    return zo_eng3d_sqrt(dx * dx + dy * dy + dz * dz);
}

// Gives the angles from a towards b and how far a is from them, signed. If either actor is null
// the outputs are left unwritten, so callers should set them beforehand.
void zo_actor_getactorangdelta(zo_tactor *a, zo_tactor *b, int32_t *pitch, int32_t *pitchgap,
                               int32_t *heading, int32_t *headinggap)
{
    if (!a || !b)
        return;
    const float dx = b->posx - a->posx, dy = b->posy - a->posy, dz = b->posz - a->posz;
    const int32_t p = -zo_eng3d_getargument(zo_eng3d_sqrt(dx * dx + dz * dz), dy);
    int32_t prepared = p;
    // The actor's own angle is passed by address, so the gap has to be taken from a->angx after
    // this call. The pitch handed back is the unprepared one.
    zo_eng3d_prepinterpolang(&prepared, &a->angx);
    *pitch = p;
    *pitchgap = prepared - a->angx;
    const int32_t h = zo_eng3d_getargument(dx, dz) + 2048;
    prepared = h;
    zo_eng3d_prepinterpolang(&prepared, &a->angy);
    *heading = h;
    *headinggap = prepared - a->angy;
}

// Places the actor at the p point and turns it towards the t point; roll can't be derived from the
// two points and is taken as given.
void zo_actor_setcameratarget(zo_tactor *actor, float px, float py, float pz, float tx, float ty,
                              float tz, int32_t roll)
{
    if (!actor)
        return;
    zo_actor_setpos(actor, px, py, pz);
    zo_eng3d_vectortoangle(px, py, pz, tx, ty, tz, &actor->angx, &actor->angy);
    actor->angz = roll;
}

// Puts the actor at the given distance from a followed point, along the pitch and heading; az is
// stored but doesn't affect the position. With zero angles, point (0, 0, 0), height -20 and
// distance 100 it stands at (0, -20, -100), a negative height being upwards.
void zo_actor_setcamerafollow(zo_tactor *actor, float x, float y, float z, int32_t ax, int32_t ay,
                              int32_t az, float height, float distance)
{
    if (!actor)
        return;
    zo_actor_setang(actor, ax, ay, az);
    const float cx = zo_eng3d_getfcos(ax);
    actor->posx = x - distance * zo_eng3d_getfsin(ay) * cx;
    actor->posy = y + height + distance * zo_eng3d_getfsin(ax);
    actor->posz = z - distance * zo_eng3d_getfcos(ay) * cx;
}
