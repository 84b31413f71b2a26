// WGCamera: the mode steps, shake and sway, the rail placement and camera paths.
#include "framework/wg_camera.h"

#include <cmath>

#include "engine/base/zo_base.h"
#include "engine/base/zo_base_collision.h"
#include "engine/base/zo_base_run.h"
#include "engine/classes/zo_driver.h"
#include "engine/classes/zo_eng3d.h"
#include "engine/kernel/zo_mem.h"
#include "framework/wg_app.h"
#include "framework/wg_entity.h"
#include "framework/wg_minigame.h"
#include "framework/wg_utils.h"

namespace
{

const float k_degree = 0.01745329f; // radians a degree, as the rail placement takes it
const float k_shakestop = 0.1f;     // a shake weaker than this ends

// The engine's frame time factor scaled by the game speed.
float frametime()
{
    // Without an application object the game speed counts as 1.
    const float speed = g_pApp ? g_pApp->mGameSpeed : 1.0f;
    return zo_driver::getftimer() * speed;
}

zo_tbase *minigamebase()
{
    // Null when no mini game runs, so callers must test the result before handing it to the
    // engine.
    return g_pMiniGame ? g_pMiniGame->GetBaseRecord() : nullptr;
}

zo_vector3d sub(const zo_vector3d &a, const zo_vector3d &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

zo_vector3d scaled(const zo_vector3d &a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}

// Clamp of one axis: 1 keeps the value at entry, 2 the maximum, 3 the minimum, 4 both
// with the maximum first.
template <class T> T clampaxis(int32_t mode, T value, T entry, T min, T max)
{
    switch (mode) {
    case 1:
        return entry;
    case 2:
        return value > max ? max : value;
    case 3:
        return value < min ? min : value;
    case 4:
        // The minimum is applied last, so it wins if the two limits cross.
        value = value > max ? max : value;
        return value < min ? min : value;
    default:
        return value;
    }
}

} // namespace

// ---------------------------------------------------------------------------------
// Paths

WGCameraPath::WGCameraPath()
    : mPointAngles(), mNbPoints(0), mLoop(0), mRunning(0), mSegments(), mT(0.0f), mCurrent(0),
      mNext(0), mCurrentPoint(nullptr), mNextPoint(nullptr), mOutAngles(), mAngularVelocity(),
      mSpeed(1.0f), mLookAtTarget(nullptr), mSavedFov(0)
{
}

// Returns 0 and adds nothing once the path is full. The duration belongs to the leg that leaves
// this point; the last point's duration serves the leg back to the first one when the path loops.
int32_t WGCameraPath::AddPoint(const zo_vector3d &position, int32_t ax, int32_t ay, int32_t az,
                               const zo_vector3d &inTangent, const zo_vector3d &outTangent,
                               float duration)
{
    if (mNbPoints >= MaxPoints)
        return 0;
    // a zero or negative length would stall the parameter or run it backwards
    if (!(duration > 0.001f))
        duration = 0.001f;
    const int32_t i = mNbPoints++;
    mPoints[i] = position;
    mPointAngles[i][0] = ax;
    mPointAngles[i][1] = ay;
    mPointAngles[i][2] = az;
    // Both lengths start out equal, but they have separate uses: ComputeStep paces the position by
    // mLength and the turning by mDuration.
    mSegments[i] = {inTangent, outTangent, duration, duration};
    return 1;
}

int32_t WGCameraPath::Start(float speed, int32_t loop)
{
    // A leg needs two ends. With fewer points the path keeps its previous state and the caller
    // gets 0.
    if (mNbPoints < 2)
        return 0;
    mSpeed = speed;
    mLoop = loop;
    mRunning = 1;
    mT = 0.0f;
    mCurrent = 0;
    mNext = 1;
    mCurrentPoint = &mPoints[0];
    mNextPoint = &mPoints[1];
    // The tangents are offsets from their points, and the sums are the two inner control points of
    // the curve. A point at 0, 0, 0 with an out tangent of 0, 0, 50 puts mA at 0, 0, 50.
    mA = mPoints[0] + mSegments[0].mOut;
    mB = mPoints[1] + mSegments[1].mIn;
    mOutPosition = mPoints[0];
    for (int32_t i = 0; i < 3; i++) {
        mOutAngles[i] = (float)mPointAngles[0][i];
        mAngularVelocity[i] = 0.0f;
    }
    return 1;
}

int32_t WGCameraPath::AdvanceToNextPoint()
{
    // One long step can pass several points, so this loops and keeps the remainder: an mT of 2.3
    // moves on two legs and leaves about 0.3.
    while (mT >= 1.0f) {
        mCurrent = mNext;
        mT -= 1.0f;
        mNext++;
        // At the last point a path that does not loop reports its end, before the point pointers
        // and control points are changed. A looping one takes the first point as the next, which
        // closes the circuit.
        if (mNext >= mNbPoints) {
            if (!mLoop)
                return 0;
            mNext = 0;
        }
        mCurrentPoint = &mPoints[mCurrent];
        mNextPoint = &mPoints[mNext];
        mA = mPoints[mCurrent] + mSegments[mCurrent].mOut;
        mB = mPoints[mNext] + mSegments[mNext].mIn;
    }
    return 1;
}

int32_t WGCameraPath::ComputeStep(float time)
{
    // Refuses to step a path that was not started or that EndPath has cleared.
    if (!mRunning || !mCurrentPoint || !mNextPoint)
        return 0;
    // mT is the fraction of the leg covered. A time of 0.5 at speed 1 on a leg of length 2 adds
    // 0.25; at speed 2 it adds 0.5.
    mT += time * mSpeed / mSegments[mCurrent].mLength;
    // At the end of the path the outputs stay as the previous step left them.
    if (mT >= 1.0f && !AdvanceToNextPoint())
        return 0;
    const float t = mT, u = 1.0f - t;
    // The cubic Bezier weights, which add up to 1. At t = 0.5 they are 0.125, 0.375, 0.375 and
    // 0.125, so the curve starts on p0, ends on p1 and is drawn toward mA and mB between them.
    const float w0 = u * u * u, w1 = 3.0f * t * u * u, w2 = 3.0f * t * t * u, w3 = t * t * t;
    const zo_vector3d &p0 = *mCurrentPoint, &p1 = *mNextPoint;
    mOutPosition = {w0 * p0.x + w1 * mA.x + w2 * mB.x + w3 * p1.x,
                    w0 * p0.y + w1 * mA.y + w2 * mB.y + w3 * p1.y,
                    w0 * p0.z + w1 * mA.z + w2 * mB.z + w3 * p1.z};
    if (!mLookAtTarget) {
        for (int32_t i = 0; i < 3; i++)
            mOutAngles[i] += mAngularVelocity[i] * time * mSpeed;
        // The time left shrinks toward zero at the end of a leg and would make the wanted velocity
        // enormous, so over the last hundredth the angles coast on the velocity they have.
        if (t < 0.99f) {
            const float rest = (1.0f - t) * mSegments[mCurrent].mDuration;
            for (int32_t i = 0; i < 3; i++) {
                const int d = WGUtils::SmallestAngleBetween2Angles((int)mOutAngles[i],
                                                                   mPointAngles[mNext][i]);
                const float wanted = (float)d / rest;
                // The t * t weight lets the turn from the previous leg carry on at first and
                // corrects it harder as the point nears. With a difference of 90, a rest of 1 and
                // t = 0.5, a velocity of 0 becomes 22.5.
                mAngularVelocity[i] += (wanted - mAngularVelocity[i]) * t * t;
            }
        }
    } else {
        zo_vector3d d = sub(*mLookAtTarget, mOutPosition);
        // With a target just the heading is steered, so the height difference is dropped; the
        // other two angles keep their values.
        d.y = 0.0f;
        d.BetterNormalize();
        mOutAngles[1] = (float)WGUtils::ComputeYawAngle(d.x, d.z);
    }
    return 1;
}

// ---------------------------------------------------------------------------------
// Camera

WGCamera::ConstraintDesc::ConstraintDesc()
    : mPosClamp(), mPosMin(), mPosMax(), mMinDistance(0.0f), mMaxDistance(0.0f), mPosSpeed(10.0f),
      mPosMaxSpeed(20.0f), mPosMoveMode(2), mPosDistForMaxSpeed(100.0f), mAngClamp(), mAngMin(),
      mAngMax(), mAngSpeed(0), mAngMaxSpeed(0), mAngMoveMode(0), mAngDistForMaxSpeed(0),
      mDistanceConstraint(0), mDesiredAngles(), mPosSnapDistance(1.0f), mAngSnapDistance(0)
{
}

// A new camera starts in mode 1, the smoothed follow, with no shake, viewpoint or path.
WGCamera::WGCamera()
    : mShakeIntensity(0.0f), mShakePhase(0.0f), mShaking(0), mShakeDecay(0.01f),
      mShakeFrequency(30.0f), mMode(1), mAngles(), mFollowAngles(), mFollowAngularVelocity(),
      mFollowHeight(0.0f), mFollowDistance(0.0f), mRotationTimer(0.0f), mLookAtEnabled(1),
      mSavedFov(0), mIdleSway(0), mSwayPhase(0.0f), mSavedMode(0), mViewpoint(nullptr),
      mPath(nullptr), mFollowDamping(0.1f), mFollowStiffness(0.001f)
{
}

void *WGCamera::operator new(std::size_t size) noexcept
{
    // As the operator is noexcept, a null result makes the new expression yield null without
    // running the constructor. Blocks go back through the matching delete below.
    return zo_mem_clearallocdebug((int32_t)size, source, __LINE__);
}

void WGCamera::operator delete(void *block)
{
    zo_mem_deallocdebug(block, source, __LINE__);
}

void WGCamera::EndPath()
{
    // Without a path this does nothing, so callers need not test first.
    if (!mPath)
        return;
    mMode = mSavedMode;
    mPath->mRunning = 0;
    mPath->mCurrentPoint = nullptr;
    mPath->mNextPoint = nullptr;
    // The field of view is kept in the path, so it must be read before the pointer is dropped.
    zo_eng3d::setfov(mPath->mSavedFov);
    mPath = nullptr;
}

void WGCamera::SetPath(WGCameraPath *path)
{
    if (!path) {
        EndPath();
        return;
    }
    // The mode is saved just when no path is active. Saving it again on a change of path would
    // store 3, and EndPath could not return to the earlier mode.
    if (!mPath)
        mSavedMode = mMode;
    mPath = path;
    path->mSavedFov = zo_eng3d::getfov();
    // The path is not started here. Start has to run before the next Update, or ComputeStep
    // returns 0 and the path is ended at once.
    mMode = 3;
}

void WGCamera::InitPosition(const zo_vector3d &position, int ax, int ay, int az)
{
    mAngles[0] = ax;
    mAngles[1] = ay;
    mAngles[2] = az;
    mPosition = position;
    // The follow velocity is cleared so that the spring does not carry its old motion over to the
    // new position.
    mFollowVelocity = {};
    mFollowHeight = 0.0f;
    mFollowDistance = 0.0f;
    // Dropping the viewpoint and the path also puts back the field of view and mode they had
    // replaced.
    SetViewpoint(nullptr, 1);
    EndPath();
}

void WGCamera::SetCameraTravel(zo_vector3d fromPosition, zo_vector3d fromAngles,
                               zo_vector3d toPosition, zo_vector3d toAngles)
{
    // The x and z clamps are lifted so that they cannot hold the travel back; the y clamp stays in
    // force.
    mConstraint.mPosClamp[0] = 0;
    mConstraint.mPosClamp[2] = 0;
    mPosition = fromPosition;
    // The angles are whole units, so fractions are cut off: 90.7 becomes 90.
    mAngles[0] = (int32_t)fromAngles.x;
    mAngles[1] = (int32_t)fromAngles.y;
    mAngles[2] = (int32_t)fromAngles.z;
    mFollowVelocity = {};
    mFollowHeight = 0.0f;
    mFollowDistance = 0.0f;
    SetViewpoint(nullptr, 1);
    EndPath();
    // These are just the goals. UpdateConstraint moves toward them, and Update calls it in mode 4,
    // which is not selected here.
    mConstraint.mDesiredPosition = toPosition;
    mConstraint.mDesiredAngles[0] = (int32_t)toAngles.x;
    mConstraint.mDesiredAngles[1] = (int32_t)toAngles.y;
    mConstraint.mDesiredAngles[2] = (int32_t)toAngles.z;
}

void WGCamera::SetViewpoint(const WGViewpoint *viewpoint, int sway)
{
    if (!viewpoint) {
        // Clearing when no viewpoint is set must not touch the mode or field of view, as nothing
        // was saved for it.
        if (mViewpoint) {
            zo_eng3d::setfov(mSavedFov);
            mMode = mSavedMode;
        }
    } else {
        // Going from one viewpoint to another keeps the first saved values, so clearing returns to
        // what was there before any of them.
        if (!mViewpoint) {
            mSavedFov = zo_eng3d::getfov();
            mSavedMode = mMode;
        }
        // Update has no movement step for mode 0, so the camera stays at the copied position and
        // angles.
        mMode = 0;
        mPosition = viewpoint->mPosition;
        for (int32_t i = 0; i < 3; i++)
            mAngles[i] = viewpoint->mAngles[i];
        zo_eng3d::setfov(viewpoint->mFov);
        mIdleSway = sway;
    }
    mViewpoint = viewpoint;
}

void WGCamera::AddShake(float amount)
{
    // Shakes add up: a second one during the first strengthens it.
    mShakeIntensity += amount;
    mShaking = 1;
}

void WGCamera::SetShakeParams(float decay, float frequency)
{
    mShakeDecay = decay;
    mShakeFrequency = frequency;
}

void WGCamera::Update()
{
    // One time step serves the path, shake and sway, so all three follow the game speed.
    const float ft = frametime();
    switch (mMode) {
    case 1:
        UpdateFollow(1);
        break;
    case 2:
        UpdateFollow(0);
        break;
    case 3:
        if (mPath) {
            if (mPath->ComputeStep(ft)) {
                mPosition = mPath->mOutPosition;
                for (int32_t i = 0; i < 3; i++)
                    mAngles[i] = (int32_t)mPath->mOutAngles[i];
            } else {
                // The path is over: the camera stays where the last step put it and the earlier
                // mode and field of view come back.
                EndPath();
            }
        }
        break;
    case 4:
        UpdateConstraint();
        break;
    default:
        break;
    }
    // The mini game gets the position without sway, but the angles further down include shake and
    // sway.
    if (g_pMiniGame)
        g_pMiniGame->mCameraPosition = mPosition;

    // Shake and sway are applied to copies. Added to the members, they would pile up and make the
    // camera drift.
    zo_vector3d p = mPosition;
    int32_t a[3] = {mAngles[0], mAngles[1], mAngles[2]};
    if (mShaking) {
        // The shake loses a share of its strength each step: 10 at a decay of 0.01 and a step of 1
        // becomes 9.9. The phase then advances by 9.9 x 30 = 297, so the shake also slows down as
        // it fades.
        mShakeIntensity -= mShakeIntensity * mShakeDecay * ft;
        mShakePhase += mShakeIntensity * mShakeFrequency * ft;
        if (mShakeIntensity < k_shakestop) {
            mShaking = 0;
            mShakeIntensity = 0.0f;
        } else {
            const float s = 2.0f * mShakeIntensity;
            a[0] += (int32_t)(s * zo_eng3d::getfcos((int32_t)mShakePhase));
            // The different phase offsets keep the three angles from moving together.
            a[1] += (int32_t)(s * zo_eng3d::getfsin((int32_t)(1000.0f + mShakePhase)));
            a[2] += (int32_t)(s * zo_eng3d::getfcos((int32_t)(500.0f + mShakePhase)));
        }
    }
    // Sway is for a fixed view, where nothing else moves the camera. The three rates of 1.1, 1 and
    // 0.8 keep the axes drifting out of step, by up to 10 angle units and 3 position units.
    if (mMode == 0 && mIdleSway) {
        mSwayPhase += 2.0f * ft;
        const float s1 = zo_eng3d::getfsin((int32_t)(1000.0f + 1.1f * mSwayPhase));
        const float s2 = zo_eng3d::getfsin((int32_t)(200.0f + mSwayPhase));
        const float s3 = zo_eng3d::getfsin((int32_t)(0.8f * mSwayPhase));
        a[0] += (int32_t)(10.0f * s1);
        a[1] += (int32_t)(10.0f * s2);
        a[2] += (int32_t)(10.0f * s3);
        p = p + zo_vector3d(3.0f * s1, 3.0f * s2, 3.0f * s3);
    }
    if (g_pMiniGame)
        for (int32_t i = 0; i < 3; i++)
            g_pMiniGame->mCameraAngles[i] = a[i];
    // Without a base the members are still updated, but nothing is handed to the engine.
    if (zo_tbase *base = minigamebase()) {
        zo_base_setcameraang(base, a[0], a[1], a[2]);
        zo_base_setcamerapos(base, p.x, p.y, p.z);
    }
}

// Angle x pitched toward the target (fast normalisation), angle y turned toward it
// (exact normalisation).
void WGCamera::AimAt(const zo_vector3d &target)
{
    const zo_vector3d d = sub(target, mPosition);
    // The pitch is worked out from the height and z differences and the heading from x and z. The
    // third angle is left as it was.
    zo_vector3d pitch(0.0f, d.y, d.z);
    pitch.Normalize();
    mAngles[0] = WGUtils::ComputePitchAngle(pitch.y, pitch.z);
    zo_vector3d yaw(d.x, 0.0f, d.z);
    yaw.BetterNormalize();
    mAngles[1] = WGUtils::ComputeYawAngle(yaw.x, yaw.z);
}

void WGCamera::UpdateFollow(int smooth)
{
    const float ft = frametime();
    // A timer of 0 means no turning, -1 turning without end, and a positive value the time left.
    if (mRotationTimer != 0.0f) {
        float step = ft;
        if (mRotationTimer != -1.0f) {
            // The last step is shortened to the time left, so the timer lands on exactly 0: with
            // 0.4 left and a step of 1, the turn runs for 0.4.
            if (step > mRotationTimer)
                step = mRotationTimer;
            mRotationTimer -= step;
        }
        // Each increment is cut to whole units before it is added: a velocity of 30 over a step of
        // 0.25 adds 7.
        for (int32_t i = 0; i < 3; i++)
            mFollowAngles[i] += (float)(int32_t)(mFollowAngularVelocity[i] * step);
    }
    const int32_t ax = (int32_t)mFollowAngles[0], ay = (int32_t)mFollowAngles[1],
                  az = (int32_t)mFollowAngles[2];
    float x = mFollowTarget.x, y = mFollowTarget.y, z = mFollowTarget.z;
    if (zo_tbase *base = minigamebase()) {
        // The position goes in as the target and is passed by address so the engine can place it;
        // the angles are then read back from the base.
        zo_base_setcamerafollow(base, &x, &y, &z, ax, ay, az, mFollowHeight, mFollowDistance);
        zo_base_getcameraang(base, &mAngles[0], &mAngles[1], &mAngles[2]);
    } else {
        // the same placement without a base to hold the camera
        x -= mFollowDistance * zo_eng3d::getfsin(ay) * zo_eng3d::getfcos(ax);
        // With both angles 0, a height of 20 and a distance of 100, the camera stands 20 above the
        // target and 100 along z.
        y += mFollowHeight + mFollowDistance * zo_eng3d::getfsin(ax);
        z += mFollowDistance * zo_eng3d::getfcos(ay) * zo_eng3d::getfcos(ax);
        mAngles[0] = ax;
        mAngles[1] = ay;
        mAngles[2] = az;
    }
    mFollowPosition = {x, y, z};
    if (smooth) {
        // A damped spring: the pull grows with the gap and the damping works against the velocity.
        // With a gap of 100, no velocity and the default stiffness of 0.001, the acceleration is
        // 0.1, so a step of 1 moves the camera by 0.1.
        const zo_vector3d accel = sub(scaled(sub(mFollowPosition, mPosition), mFollowStiffness),
                                      scaled(mFollowVelocity, mFollowDamping));
        mFollowVelocity = mFollowVelocity + scaled(accel, ft);
        mPosition = mPosition + scaled(mFollowVelocity, ft);
    } else {
        mPosition = mFollowPosition;
    }
    // Aiming comes after the position is final and replaces the first two follow angles.
    if (mLookAtEnabled)
        AimAt(mLookAt);
}

void WGCamera::UpdateConstraint()
{
    const float ft = frametime();
    ConstraintDesc &c = mConstraint;
    // Kept from before the move, because clamp mode 1 holds an axis at this value.
    const zo_vector3d entry = mPosition;

    const zo_vector3d d = sub(c.mDesiredPosition, mPosition);
    const float len = d.Length();
    // Already being there skips the move, which also keeps the divisions by len below from
    // dividing by zero.
    if (len > 0.0f) {
        // Move mode 2 jumps to the goal, 0 goes at a constant speed and 1 goes faster the farther
        // away it is.
        if (c.mPosMoveMode == 2) {
            mPosition = c.mDesiredPosition;
        } else if (c.mPosMoveMode == 0) {
            // A step that would reach or pass the goal lands on it, so the camera does not swing
            // around it.
            if (len <= c.mPosSpeed * ft)
                mPosition = c.mDesiredPosition;
            else
                mPosition = mPosition + scaled(d, c.mPosSpeed * ft / len);
        } else if (c.mPosMoveMode == 1) {
            if (len <= c.mPosSnapDistance) {
                mPosition = c.mDesiredPosition;
            } else {
                // With the default speeds of 10 and 20 and a distance of 100, a gap of 50 gives
                // 15. A gap of 300 would give 40 and is limited to 20.
                float v =
                    c.mPosSpeed + (c.mPosMaxSpeed - c.mPosSpeed) * len / c.mPosDistForMaxSpeed;
                if (v > c.mPosMaxSpeed)
                    v = c.mPosMaxSpeed;
                mPosition = mPosition + scaled(d, v * ft / len);
            }
        }
    }
    float *pos[3] = {&mPosition.x, &mPosition.y, &mPosition.z};
    const float at[3] = {entry.x, entry.y, entry.z};
    // The clamp comes after the move, so an axis can be held short of the goal while the others go
    // on.
    for (int32_t i = 0; i < 3; i++)
        *pos[i] = clampaxis(c.mPosClamp[i], *pos[i], at[i], c.mPosMin[i], c.mPosMax[i]);

    int32_t e[3];
    float elen2 = 0.0f;
    for (int32_t i = 0; i < 3; i++) {
        e[i] = c.mDesiredAngles[i] - mAngles[i];
        elen2 += (float)e[i] * (float)e[i];
    }
    // The length over all three differences shares the speed among the axes in mode 0. Differences
    // of 30, 40 and 0 give 50, so a speed of 10 over a step of 1 turns 6 and 8.
    const float elen = std::sqrt(elen2);
    int32_t moved[3] = {mAngles[0], mAngles[1], mAngles[2]};
    for (int32_t i = 0; i < 3; i++) {
        // An angle already at its goal is skipped, so elen is above zero wherever it divides.
        if (e[i] == 0)
            continue;
        const float e2 = (float)e[i] * (float)e[i];
        if (c.mAngMoveMode == 2) {
            moved[i] = c.mDesiredAngles[i];
        } else if (c.mAngMoveMode == 0) {
            const float step = (float)c.mAngSpeed * ft;
            if (e2 <= step * step)
                moved[i] = c.mDesiredAngles[i];
            else
                moved[i] += (int32_t)((float)e[i] / elen * (float)c.mAngSpeed * ft);
        } else if (c.mAngMoveMode == 1) {
            const float snap = (float)c.mAngSnapDistance;
            if (e2 <= snap * snap) {
                moved[i] = c.mDesiredAngles[i];
            } else {
                // The product is taken in 64 bits so that large speeds and differences cannot
                // overflow. With speeds 0 and 20, a distance of 100 and a difference of 50, it is
                // 1000 and the angular speed becomes 10.
                const int64_t num = (int64_t)(c.mAngMaxSpeed - c.mAngSpeed) * e[i];
                int64_t w;
                if (c.mAngDistForMaxSpeed != 0)
                    w = c.mAngSpeed + num / c.mAngDistForMaxSpeed;
                else // no distance given: any difference asks for the full speed
                    w = num > 0 ? c.mAngMaxSpeed
                                : (num < 0 ? -(int64_t)c.mAngMaxSpeed : c.mAngSpeed);
                const int64_t max = c.mAngMaxSpeed;
                // The limit works both ways because a negative difference can give a negative
                // speed.
                w = w > max ? max : (w < -max ? -max : w);
                moved[i] += (int32_t)((float)w * ft);
            }
        }
    }
    // The goals are clamped here, not the angles just reached, so a limit takes effect from the
    // next call. Clamp mode 1 makes the reached angle the new goal, which stops the turn there.
    for (int32_t i = 0; i < 3; i++)
        c.mDesiredAngles[i] =
            clampaxis(c.mAngClamp[i], c.mDesiredAngles[i], moved[i], c.mAngMin[i], c.mAngMax[i]);
    for (int32_t i = 0; i < 3; i++)
        mAngles[i] = moved[i];
}

void WGCamera::UpdateFixedRailCamera(zo_vector3d railPoint, WGEntity *first, WGEntity *second,
                                     float minDistance, float maxDistance, float fieldOfViewDegrees,
                                     float heightOffset, bool lookAt)
{
    // With no entity there is nothing to frame, and the camera is not updated either.
    if (!first && !second)
        return;
    zo_vector3d base;
    float distance;
    if (!first || !second) {
        base = (first ? first : second)->GetPosition();
        // A single entity has no spread to fit in, so the closest distance is used.
        distance = minDistance;
    } else {
        const zo_vector3d a = first->GetPosition(), b = second->GetPosition();
        base = scaled(a + b, 0.5f);
        const float h = sub(a, b).Length() / 2.0f;
        const float half = fieldOfViewDegrees / 2.0f;
        // The distance grows with half the gap between the entities and shrinks as the view
        // widens. Half a gap of 50 at 60 degrees gives 50 / 0.5 / 0.866, about 115.
        distance = h / (float)std::sin((double)(half * k_degree)) /
                   (float)std::sin((double)((90.0f - half) * k_degree));
    }
    // Taken before the height offset is added, so the offset raises the camera and the point it
    // aims at without tilting the direction.
    zo_vector3d direction = sub(railPoint, base);
    base.y += heightOffset;
    // A rail point right on the base has no direction to normalise; the zero vector then leaves
    // the camera at the base itself.
    if (direction.x != 0.0f || direction.y != 0.0f || direction.z != 0.0f)
        direction.BetterNormalize();
    if (distance > maxDistance)
        distance = maxDistance;
    // Tested after the maximum, so the minimum wins if the two conflict.
    if (distance < minDistance)
        distance = minDistance;
    mPosition = base + scaled(direction, distance);
    // AimAt measures from mPosition, so the position has to be set first.
    if (lookAt)
        AimAt(base);
    // Update also runs the current mode's step, which may move the camera again; a mode without a
    // step, such as 0, keeps this placement.
    Update();
}
