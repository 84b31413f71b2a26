// Character: speed, animation and sound, the step with its bounds, turning, keeping
// apart, the wall and ground sweeps, and the walk to a target.
#include "game/core/character.h"

#include <cmath>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/base/zo_base_collision.h"
#include "engine/classes/zo_driver.h"
#include "framework/wg_app.h"
#include "framework/wg_minigame.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_utils.h"

namespace
{

// Both sweeps meet what carries collision id 2 and stop there (flags 1).
const int32_t k_sweepmask = 2;
const int32_t k_sweepflags = 1;
const float k_wallradius = 10.0f;
const float k_groundradius = 2.0f;
// The sweeps run this far above (and, for the ground, below) the feet; y points down.
const float k_sweepheight = 85.0f;
// The wall sweep ends this far beyond the step, ahead of the character.
const float k_wallreach = 50.0f;
const float k_keepapart = 100.0f;
const float k_arrived = 0.5f;
// The yaw taken when the stick points exactly against the heading.
const int32_t k_reverseyaw = 6154;
const char k_idleanim[] = "wait";
const char k_walkanim[] = "walk";

zo_vector3d sub(const zo_vector3d &a, const zo_vector3d &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

bool iszero(const zo_vector3d &v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// Null while no mini-game runs; Move then skips both sweeps and keeps the height it has.
zo_tbase *runningbase()
{
    return g_pMiniGame ? g_pMiniGame->GetBaseRecord() : nullptr;
}

} // namespace

Character *Character::Create(const char *file, const char *name, int index)
{
    return CreateGameEntity<Character>("Character", file, name, index);
}

// The two vectors are cleared after SetDefaults, which would otherwise leave mBack at (0, 0, 1).
// Init puts that value back.
Character::Character(const char *file, const char *name, int index) : WGEntity(file, name, index)
{
    SetDefaults();
    mBack = zo_vector3d();
    mTarget = zo_vector3d();
}

void Character::SetDefaults()
{
    mSpeedScale = 1.0f;
    mWalking = false;
    mMovingToTarget = false;
    mSpeed = 0.0f;
    mBack = zo_vector3d(0.0f, 0.0f, 1.0f);
    mSpeedFactor = 2.0f;
    mMaxSpeed = 0.1f;
    mAcceleration = 0.025f;
    mMinX = -180000.0f;
    mMaxX = 211200.0f;
    mMinZ = -220400.0f;
    mMaxZ = 222500.0f;
}

// This resets the bounds and the speed factor too, so SetMaxBound and SetSpeedFactor have to be
// called after Init to last.
void Character::Init(zo_vector3d position, int angleX, int angleY, int angleZ)
{
    WGEntity::Init(position, angleX, angleY, angleZ);
    SetDefaults();
}

void Character::SetMaxBound(float minX, float maxX, float minZ, float maxZ)
{
    mMinX = minX;
    mMaxX = maxX;
    mMinZ = minZ;
    mMaxZ = maxZ;
}

void Character::Update()
{
    WGEntity::Update();
    if (mMovingToTarget)
        MoveToTarget();
}

// Clears the caller's step, so the rest of Move goes on with no displacement. mSpeed is left
// alone: once the way is free, the character goes on from the speed it had instead of accelerating
// from 0.
void Character::Stop(zo_vector3d &step, const char *idleAnim)
{
    step = zo_vector3d();
    SetTimeFactor(1.0f);
    mWalking = false;
    PlayAnim(idleAnim, true, true);
    WGSoundManager::getinstance()->StopSound(WalkSound);
}

// The order matters: speed first, then the step, then the checks that may cancel it, and the
// position last. The ground sweep follows because it needs the new x and z.
void Character::Move(zo_vector3d direction, bool avoid, zo_vector3d avoidPoint,
                     const char *idleAnim, const char *walkAnim, float animFactor,
                     float accelFactor, bool fromPlayer)
{
    if (fromPlayer && mMovingToTarget)
        return;

    // With the defaults a is 0.025 * 2 = 0.05 and m is 0.1 * 2 = 0.2, so at accelFactor 1 a
    // standing character goes 0.05, 0.10, 0.15, 0.2 in four calls. The ramp counts calls, not
    // elapsed time.
    const float a = mAcceleration * mSpeedFactor;
    const float m = mMaxSpeed * mSpeedFactor;
    const bool steered = !iszero(direction);
    if (steered) {
        // single precision on purpose: 0.15 + 0.05 is not below 0.2 and takes the
        // maximum branch
        const float next = mSpeed + a;
        mSpeed = next < m ? mSpeed + accelFactor * a : accelFactor * m;
    } else {
        mSpeed = mSpeed - a;
        // The clamp gives an exact 0, which the comparison below depends on to end the walk.
        if (mSpeed < 0.0f)
            mSpeed = 0.0f;
    }

    WGSoundManager *sounds = WGSoundManager::getinstance();
    if (mSpeed != 0.0f) {
        if (!sounds->IsPlaying(WalkSound))
            sounds->PlaySound(WalkSound, 1, 0, 1.0f, 0, nullptr, 0.0f);
        mWalking = true;
        SetTimeFactor(mSpeedFactor * animFactor);
        PlayAnim(walkAnim, true, true);
    } else {
        sounds->StopSound(WalkSound);
        SetTimeFactor(1.0f);
        // The idle animation is requested on the change from walking to standing, not on each
        // standing frame.
        if (mWalking)
            PlayAnim(idleAnim, true, true);
        mWalking = false;
    }

    // The direction loses its length here, so how far the stick is pushed does not change the
    // speed.
    direction.BetterNormalize();
    const float ms = zo_driver::getftimer();
    const float gamespeed = g_pApp ? g_pApp->mGameSpeed : 1.0f;
    // At speed 0.2, animFactor 1, a 16 ms frame and game speed 1, the step is 3.2 units long.
    zo_vector3d step(direction.x * mSpeed * animFactor * ms * gamespeed,
                     direction.y * mSpeed * animFactor * ms * gamespeed,
                     direction.z * mSpeed * animFactor * ms * gamespeed);

    // Shortens the last step to the distance left, so a walk lands on its target instead of
    // swinging around it.
    if (mMovingToTarget) {
        const zo_vector3d left = sub(mTarget, mPosition);
        if (step.Length() > left.Length())
            step = left;
    }

    // Leaving the rectangle on either axis cancels the whole step; there is no sliding along the
    // edge. A position exactly on a bound is allowed.
    const float nx = mPosition.x + step.x, nz = mPosition.z + step.z;
    if (nx > mMaxX || nx < mMinX || nz > mMaxZ || nz < mMinZ)
        Stop(step, idleAnim);

    if (steered)
        zo_eng3d_rotatepoint3d(0.0f, 0.0f, 1.0f, 0, mAngles[1], 0, &mBack.x, &mBack.y, &mBack.z);
    // mBack points away from the heading, so subtracting it adds the heading. A stick at 90
    // degrees to it therefore turns the character by 45 degrees in this frame.
    zo_vector3d half(direction.x - mBack.x, 0.0f, direction.z - mBack.z);
    half.BetterNormalize();
    // the bisector of the stick and the heading: a half turn per frame
    mAngles[1] = half.Length() > 0.0001f ? WGUtils::ComputeYawAngle(half.x, half.z) : k_reverseyaw;

    if (avoid && sub(mPosition + step, avoidPoint).Length() < k_keepapart)
        Stop(step, idleAnim);

    zo_tbase *base = runningbase();
    if (base) {
        // Subtracting mBack extends the sweep forward, along the heading held before this frame's
        // turn. The sweep runs even when the step is already cancelled.
        float ex = mPosition.x + step.x - k_wallreach * mBack.x;
        float ey = mPosition.y + step.y - k_wallreach * mBack.y - k_sweepheight;
        float ez = mPosition.z + step.z - k_wallreach * mBack.z;
        float nxn, nyn, nzn;
        if (zo_base_testcol3dcylinder(base, k_sweepmask, &ex, &ey, &ez, &nxn, &nyn, &nzn,
                                      mPosition.x, mPosition.y - k_sweepheight, mPosition.z,
                                      k_wallradius, k_sweepflags))
            Stop(step, idleAnim);
    }

    mPosition = mPosition + step;

    if (base) {
        // With the feet at y 0 the sweep goes from -85 to 85. gy is passed by address and read
        // back as the new height.
        float gx = mPosition.x, gy = mPosition.y + k_sweepheight, gz = mPosition.z;
        float nxn, nyn, nzn;
        zo_base_testcol3dcylinder(base, k_sweepmask, &gx, &gy, &gz, &nxn, &nyn, &nzn, mPosition.x,
                                  mPosition.y - k_sweepheight, mPosition.z, k_groundradius,
                                  k_sweepflags);
        mPosition.y = gy;
    }
}

// The distance includes height, so mTarget has to lie on the ground, while the direction passed on
// is flat. Arriving clears mWalking but not mMovingToTarget: ActionMove reads the first to finish
// and clears the second when it stops.
void Character::MoveToTarget()
{
    const zo_vector3d d = sub(mTarget, mPosition);
    if (d.Length() > k_arrived) {
        Move(zo_vector3d(d.x, 0.0f, d.z), false, zo_vector3d(), k_idleanim, k_walkanim,
             1.3f * mSpeedScale, mSpeedScale, false);
        return;
    }
    SetTimeFactor(1.0f);
    mWalking = false;
    PlayAnim(k_idleanim, true, true);
}
