// Automats: angle stepping, rotations by the automat's angles, sleeping, jumps, group
// animation slots and weapon look-ups.
#include <cstdlib>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_automat.h"
#include "engine/base/zo_weapon.h"
#include "engine/data/zo_str.h"

// Works on the angles, jump fields, group animation slots and weapon list that an automat's record
// carries, and holds no state of its own. The angle code calls zo_eng3d_prepinterpolang before
// comparing two angles, so that differences are taken the short way round. Sleeping and jumping
// are plain changes of the state field, guarded by life or by the current state. Look-ups answer
// null or 0 for bad arguments, and setters ignore values outside their range.
int32_t zo_automat_interpolang(zo_tautomat *automat, int32_t x, int32_t y, int32_t z, int32_t step)
{
    if (!automat)
        return 0;
    int32_t *angle[3] = {&automat->angx, &automat->angy, &automat->angz};
    const int32_t target[3] = {x, y, z};
    int32_t gap[3];
    for (int32_t i = 0; i < 3; i++) {
        // A copy of the target is aligned, so the caller's value stays intact for the snap; the
        // automat's own angle may be rewritten by the alignment.
        int32_t w = target[i];
        zo_eng3d_prepinterpolang(&w, angle[i]);
        // an angle already there moves by +step too; the snap below brings it back
        *angle[i] += w - *angle[i] >= 0 ? step : -step;
        int32_t a = *angle[i];
        w = target[i];
        zo_eng3d_prepinterpolang(&w, &a);
        gap[i] = std::abs(a - w);
    }
    // Each axis snaps by itself, but 1 needs all three. The gap is measured after the move, so one
    // call can cover two steps: from 0 to 200 with step 100, the angle moves to 100, the gap is
    // 100, and it is set to 200.
    int32_t arrived = 1;
    for (int32_t i = 0; i < 3; i++) {
        if (gap[i] <= step)
            *angle[i] = target[i];
        else
            arrived = 0;
    }
    return arrived;
}

void zo_automat_transformvector2d(zo_tautomat *automat, float *x, float *z)
{
    if (!automat || !x || !z)
        return;
    const float s = zo_eng3d_getfsin(automat->angy), c = zo_eng3d_getfcos(automat->angy);
    // Both inputs are copied first because *x is overwritten before the second formula needs it.
    // At heading 0 a push (0, 1) becomes (0, -1), so forward is -z, as in zo_automat_project.
    const float vx = *x, vz = *z;
    *x = vz * s - vx * c;
    *z = -vz * c - vx * s;
}

void zo_automat_transformvector3d(zo_tautomat *automat, float *x, float *y, float *z)
{
    if (!x || !y || !z)
        return;
    if (!automat) {
        *x = *y = *z = 0.0f;
        return;
    }
    const float sx = zo_eng3d_getfsin(automat->angx), cx = zo_eng3d_getfcos(automat->angx);
    const float sy = zo_eng3d_getfsin(automat->angy), cy = zo_eng3d_getfcos(automat->angy);
    const float sz = zo_eng3d_getfsin(automat->angz), cz = zo_eng3d_getfcos(automat->angz);
    // With angx and angz at 0, x and z come out as in the 2D version and y changes sign.
    const float vx = *x, vy = *y, vz = *z;
    *x = -(vx * cy * cz + vy * (sx * sy * cz + cx * sz) + vz * (sx * sz - cx * sy * cz));
    *y = -(-vx * cy * sz + vy * (cx * cz - sx * sy * sz) + vz * (sx * cz + cx * sy * sz));
    *z = -(vx * sy - vy * sx * cy + vz * cx * cy);
}

int32_t zo_automat_getdeltaanglook(zo_tautomat *automat)
{
    if (!automat || !automat->actor)
        return 0;
    // This writes to both records: the stored angles of the automat and the actor may change, not
    // just the result.
    zo_eng3d_prepinterpolang(&automat->angy, &automat->actor->angy);
    return automat->angy - automat->actor->angy;
}

void zo_automat_sleep(zo_tautomat *automat)
{
    if (!automat || automat->life <= 0.0f || automat->state == ZO_AUTOMAT_SLEEP)
        return;
    automat->state = ZO_AUTOMAT_SLEEP;
    // The target is dropped here and unsleep does not restore it, so a woken automat starts in
    // WAIT without one.
    automat->target = nullptr;
}

void zo_automat_unsleep(zo_tautomat *automat)
{
    if (automat && automat->life > 0.0f && automat->state == ZO_AUTOMAT_SLEEP)
        automat->state = ZO_AUTOMAT_WAIT;
}

int32_t zo_automat_issleeping(zo_tautomat *automat)
{
    return automat && automat->life > 0.0f && automat->state == ZO_AUTOMAT_SLEEP ? 1 : 0;
}

void zo_automat_setang(zo_tautomat *automat, int32_t x, int32_t y, int32_t z)
{
    if (!automat)
        return;
    // Wanted angles are set along with the current ones, so no turn toward an older wanted angle
    // is left over.
    automat->angx = automat->wantedangx = x;
    automat->angy = automat->wantedangy = y;
    automat->angz = automat->wantedangz = z;
    if (automat->actor) {
        automat->actor->angx = x;
        automat->actor->angy = y;
        automat->actor->angz = z;
    }
}

void zo_automat_project(zo_tautomat *automat, float speed, float jumpspeed, int32_t heading)
{
    if (!automat || automat->state == ZO_AUTOMAT_JUMP)
        return;
    automat->state = ZO_AUTOMAT_JUMP;
    // Same frame as the 2D transform: speed 10 at heading 0 gives an inertia of (0, -10).
    automat->inertiax = speed * zo_eng3d_getfsin(heading);
    automat->inertiaz = -speed * zo_eng3d_getfcos(heading);
    automat->jumpstartheight =
        (automat->actor ? automat->actor->posy : 0.0f) + automat->colposition;
    automat->jumpspeed = jumpspeed;
    automat->jumptimer = 0;
}

void zo_automat_resetjump(zo_tautomat *automat)
{
    if (!automat)
        return;
    // Unlike a launch, the start height leaves out colposition. State and inertia are not touched,
    // so leaving JUMP is up to the caller.
    automat->jumpstartheight = automat->actor ? automat->actor->posy : 0.0f;
    automat->jumpspeed = 0.0f;
    automat->jumptimer = 0;
}

int32_t zo_automat_getgroupanim(zo_tautomat *automat, int32_t slot)
{
    if (!automat || slot < 0 || slot >= ZO_AUTOMAT_NBGROUPANIM)
        return 0;
    return automat->groupanim[slot];
}

void zo_automat_setgroupanim(zo_tautomat *automat, int32_t slot, int32_t value)
{
    if (!automat || slot < 0 || slot >= ZO_AUTOMAT_NBGROUPANIM)
        return;
    // Without an actor the group count is 0 and only -1 can be stored; with 12 groups, -1 to 11
    // pass.
    const int32_t groups = automat->actor ? zo_model_getnbgroupanim(automat->actor->model) : 0;
    if (value >= -1 && value < groups)
        automat->groupanim[slot] = value;
}

zo_tweapon *zo_automat_getindexedweapon(zo_tautomat *automat, int32_t index)
{
    if (!automat || index < 0 || index >= automat->nbweapon)
        return nullptr;
    return &automat->weapon[index];
}

zo_tweapon *zo_automat_getnamedweapon(zo_tautomat *automat, const char *name)
{
    if (!automat || !name)
        return nullptr;
    for (int32_t i = 0; i < automat->nbweapon; i++)
        if (zo_str_cmpcase(automat->weapon[i].name, name) == 0)
            return &automat->weapon[i];
    return nullptr;
}

int32_t zo_automat_getweaponindex(zo_tautomat *automat, zo_tweapon *weapon)
{
    if (!automat || !weapon)
        return 0;
    for (int32_t i = 0; i < automat->nbweapon; i++)
        if (&automat->weapon[i] == weapon)
            return i;
    return 0;
}

void zo_automat_setcurrentweapon(zo_tautomat *automat, int32_t index)
{
    // -1 is refused too, so this call cannot empty the hand.
    if (automat && index >= 0 && index < automat->nbweapon)
        automat->currentweapon = index;
}
