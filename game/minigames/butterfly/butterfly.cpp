// The butterfly's flight: flying in, resting, flying to a destination with a wandering
// speed and a sideways wobble, and leaving through a side of its rectangle.
#include "game/minigames/butterfly/butterfly.h"

#include "engine/classes/zo_driver.h"
#include "engine/classes/zo_eng3d.h"
#include "framework/wg_app.h"
#include "framework/wg_minigame.h"
#include "framework/wg_utils.h"
#include "game/core/entity.h"

namespace
{

// Moves a butterfly one step per update as a small state machine. Update runs the base update,
// lets the state choose between the flight in, the flight out and the ordinary flight, and then
// derives the screen position from the new place. A flight in ends at rest, and a landed butterfly
// stays there until its owner sets a new destination together with the flying state. An order to
// leave is taken up only at rest. The owner has to fill the flight bounds before a confined flight
// or a departure begins.
zo_vector3d sub(const zo_vector3d &a, const zo_vector3d &b)
{
    return zo_vector3d(a.x - b.x, a.y - b.y, a.z - b.z);
}

zo_vector3d scaled(const zo_vector3d &v, float k)
{
    return zo_vector3d(v.x * k, v.y * k, v.z * k);
}

// Milliseconds of game time this frame.
float frameMs()
{
    // A speed of 1 stands in when there is no application object.
    return zo_driver::getftimer() * (g_pApp ? g_pApp->mGameSpeed : 1.0f);
}

} // namespace

Butterfly *Butterfly::Create(const char *modelFile, const char *name, int index)
{
    return CreateGameEntity<Butterfly>("Butterfly", modelFile, name, index);
}

Butterfly *Butterfly::Create(const char *modelFile, eColorType colour)
{
    Butterfly *b = Create(modelFile, nullptr, -1);
    if (b)
        b->mColorType = colour;
    return b;
}

Butterfly::Butterfly(const char *modelFile, const char *name, int index)
    : WGEntity(modelFile, name, index)
{
}

void Butterfly::Init(zo_vector3d position, int pitch, int yaw, int roll, float lowestSpeed,
                     float highestSpeed, int points)
{
    WGEntity::Init(position, pitch, yaw, roll);
    mCurrentSpeed = mLowestSpeed = lowestSpeed;
    mTargetSpeed = mHighestSpeed = highestSpeed;
    mPoints = points;
    mState = eResting;
}

// Neither the flight bounds nor the on-screen flag is touched here, so the owner sets both itself.
void Butterfly::Reset(zo_vector3d start, zo_vector3d destination)
{
    mDestination = destination;
    mPosition = start;
    mArrivalStart = start;
    mState = eFlyingIn;
    mArrivalTime = 0.0f;
    SetVisible(true);
}

void Butterfly::Update()
{
    WGEntity::Update();
    switch (mState) {
    case eFlyingIn:
        Arrive();
        break;
    case eLeaving:
        Leave();
        break;
    case eCaught:
        break;
    default:
        Move();
        break;
    }
    mScreenPosition = WGUtils::Convert3DPositionToScreenPosition(
        g_pMiniGame ? g_pMiniGame->mCamera : nullptr, mPosition);
}

void Butterfly::Confine()
{
    if (!mConfined)
        return;
    if (mPosition.x > mFlightBounds[eMaxX])
        mPosition.x = mFlightBounds[eMaxX];
    if (mPosition.x < mFlightBounds[eMinX])
        mPosition.x = mFlightBounds[eMinX];
    if (mPosition.y > mFlightBounds[eMaxY])
        mPosition.y = mFlightBounds[eMaxY];
    if (mPosition.y < mFlightBounds[eMinY])
        mPosition.y = mFlightBounds[eMinY];
}

void Butterfly::Turn()
{
    // The vector runs from the destination back to the butterfly; its height is dropped below so
    // that only the heading counts.
    zo_vector3d v = sub(mPosition, mDestination);
    v.BetterNormalize();
    zo_vector3d h(v.x, 0.0f, v.z);
    h.BetterNormalize();
    const int wanted = WGUtils::ComputeYawAngle(h.x, h.z);
    const int limit = zo_eng3d::degtoang(5.0f);
    // the difference as it comes: a turn across the 0 / 8192 seam goes the long way
    int d = wanted - mAngles[1];
    // The limit holds per call, not per millisecond: a turn of 12 degrees takes three updates of
    // 5, 5 and 2.
    if (d > limit)
        d = limit;
    if (d < -limit)
        d = -limit;
    mAngles[1] += d;
    mAngles[0] = zo_eng3d::degtoang(-60.0f);
}

void Butterfly::Move()
{
    const float ms = frameMs();
    zo_vector3d d = sub(mDestination, mPosition);
    const float length = d.Length();
    if (mState == eFlying) {
        if (length > 1.0f) {
            // The step is the gap to the target speed times the milliseconds. With speeds 0.025 to
            // 0.04 and a 16 ms frame, a gap of 0.015 gives a step of 0.24, and the limits below
            // bring the result back to 0.04. The next step is then 0, under 0.01, which draws a
            // new target.
            float step = mTargetSpeed - mCurrentSpeed;
            step = (step < 0.0f ? -step : step) * ms;
            if (step < 0.01f)
                mTargetSpeed = mLowestSpeed + WGUtils::rand() * (mHighestSpeed - mLowestSpeed);
            if (mTargetSpeed < mCurrentSpeed)
                mCurrentSpeed -= step;
            else
                mCurrentSpeed += step;
            if (mCurrentSpeed > mHighestSpeed)
                mCurrentSpeed = mHighestSpeed;
            if (mCurrentSpeed < mLowestSpeed)
                mCurrentSpeed = mLowestSpeed;
            float distance = mCurrentSpeed * ms;
            // Cut to what is left, so the butterfly lands on its destination instead of passing
            // it.
            if (distance > length)
                distance = length;
            d.BetterNormalize();
            mPosition = mPosition + scaled(d, distance);
            Confine();
            Turn();
            AddNoise();
        } else {
            // The resting block below still runs in this update, so the new rest, between 1 and
            // 10, is already shortened by this frame.
            mState = eResting;
            mRestTime = 1.0f + 9.0f * WGUtils::rand();
        }
    }
    if (mState == eResting) {
        mRestTime -= ms;
        if (mLeave) {
            mState = eLeaving;
            // Only x and y change: the exit lies on the left or right bound at the depth of the
            // last destination.
            mDestination.x = WGUtils::rand() > 0.5f ? mFlightBounds[eMaxX] : mFlightBounds[eMinX];
            mDestination.y = WGUtils::Rand(mFlightBounds[eMinY], mFlightBounds[eMaxY]);
        }
    }
}

void Butterfly::AddNoise()
{
    const zo_vector3d d = sub(mDestination, mPosition);
    if (d.Length() <= kNoNoiseDistance)
        return;
    const float ms = frameMs();
    mNoisePhase += ms / 1000.0f;
    if (mNoisePhase > 0.5f) {
        // At right angles to the way in x and y: a way of (3, 4) gives (-4, 3), whose dot product
        // with it is 0.
        zo_vector3d p(-d.y, d.x, 0.0f);
        if (WGUtils::rand() > 0.5f)
            p = scaled(p, -1.0f);
        mNoisePhase -= 0.5f;
        p.BetterNormalize();
        mNoiseVector = scaled(p, ms * WGUtils::rand() * mLowestSpeed * 5.0f);
    }
    // The strength rises and falls within each half second: phase 0.1 gives 0.2, 0.25 gives the
    // peak of 0.5, and 0.4 gives 0.2 again. It is near 0 when a new vector is drawn, so the change
    // of side does not show as a jump.
    float k = mNoisePhase / 0.5f;
    k = k < 0.0f ? 0.0f : (k > 1.0f ? 1.0f : k);
    if (k > 0.5f)
        k = 1.0f - k;
    mPosition = mPosition + scaled(mNoiseVector, k);
    Confine();
}

void Butterfly::Arrive()
{
    // Unlike the other flights, this one is not multiplied by mGameSpeed.
    mArrivalTime += float(zo_driver::gettimer()) / 1000.0f;
    float t = mArrivalTime / kArrivalDuration;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    Turn();
    if (t >= 1.0f) {
        mState = eResting;
        mArrivalTime = 0.0f;
        mPosition = mDestination;
    } else {
        // Computed afresh from the stored start, so no error adds up: after 1.5 seconds t is 0.5
        // and the butterfly is halfway.
        mPosition = mArrivalStart + scaled(sub(mDestination, mArrivalStart), t);
    }
}

void Butterfly::Leave()
{
    zo_vector3d d = sub(mDestination, mPosition);
    const float length = d.Length();
    if (length > 1.0f) {
        float distance = mCurrentSpeed * frameMs();
        if (distance > length)
            distance = length;
        d.BetterNormalize();
        mPosition = mPosition + scaled(d, distance);
        Turn();
        // The wobble also confines the position, which does not block the way out because the exit
        // point lies on the bounds.
        AddNoise();
    } else {
        SetVisible(false);
        mLeave = false;
        mOnScreen = false;
        mState = eResting;
    }
}
