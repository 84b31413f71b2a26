// The net's swing: the lift and the turn toward the cursor's side, the travel, the
// swing down and the glide home.
#include "game/minigames/butterfly/butterflynet.h"

#include "engine/classes/zo_driver.h"
#include "engine/classes/zo_eng3d.h"
#include "framework/wg_app.h"
#include "framework/wg_cursor.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_utils.h"
#include "game/core/entity.h"

namespace
{

// Plays the net's swing after a catch, one step per update while the net is busy. CatchButterfly
// stores the target, lifts and turns the net and marks it busy. Move then carries it close to a
// point above the butterfly, tilts it down, and blends position and angles back to rest, where the
// busy mark is cleared. A new catch should start only when that mark is clear, because the return
// time is reset only at the end of a glide.
zo_vector3d sub(const zo_vector3d &a, const zo_vector3d &b)
{
    return zo_vector3d(a.x - b.x, a.y - b.y, a.z - b.z);
}

zo_vector3d scaled(const zo_vector3d &v, float k)
{
    return zo_vector3d(v.x * k, v.y * k, v.z * k);
}

float frameMs()
{
    return zo_driver::getftimer() * (g_pApp ? g_pApp->mGameSpeed : 1.0f);
}

} // namespace

ButterflyNet *ButterflyNet::Create(const char *modelFile, const char *name, int index)
{
    return CreateGameEntity<ButterflyNet>("ButterflyNet", modelFile, name, index);
}

ButterflyNet::ButterflyNet(const char *modelFile, const char *name, int index)
    : WGEntity(modelFile, name, index)
{
}

void ButterflyNet::Init(zo_vector3d position, int pitch, int yaw, int roll, float returnDuration)
{
    WGEntity::Init(position, pitch, yaw, roll);
    mHomeAngles[0] = float(pitch);
    mHomeAngles[1] = float(yaw);
    mHomeAngles[2] = float(roll);
    for (float &a : mSwingEndAngles)
        a = 0.0f;
    mSwingTarget = zo_vector3d();
    mRestPosition = position;
    mBusy = 0;
    mPhase = ePhaseSwing;
    mReturnDuration = returnDuration;
    mReturnTime = 0.0f;
}

void ButterflyNet::CatchButterfly(zo_vector3d butterflyPosition)
{
    WGSoundManager::getinstance()->PlaySound("S_MG_BU_SWING", 0, 0, 1.0f, 0, nullptr, 0.0f);
    mSwingTarget = butterflyPosition;
    mBusy = 1;
    mPhase = ePhaseSwing;
    // both nets follow the first cursor
    const float x = WGCursor::getinstance()->GetPosition(0).x;
    // Turns the net by up to 40 degrees: x 0 gives a yaw of 140, 128 gives 180 and 256 gives 220.
    const float offset = 40.0f * (x - 128.0f) / 128.0f;
    mAngles[0] = zo_eng3d::degtoang(110.0f);
    mAngles[1] = zo_eng3d::degtoang(180.0f + offset);
    mAngles[2] = zo_eng3d::degtoang(180.0f);
    mPosition = mRestPosition + zo_vector3d(0.0f, kLift, 0.0f);
    // From the first catch on, the glide home ends in this lifted pose and no longer in the angles
    // given to Init.
    for (int i = 0; i < 3; i++)
        mHomeAngles[i] = float(mAngles[i]);
}

void ButterflyNet::Update()
{
    WGEntity::Update();
    if (mBusy)
        Move();
}

void ButterflyNet::Move()
{
    const float ms = frameMs();
    const zo_vector3d above = mSwingTarget + zo_vector3d(0.0f, kLift, 0.0f);
    zo_vector3d v = sub(above, mPosition);
    // The phase test matters as much as the distance: without it, a net gliding home would be
    // pulled back to its target.
    if (v.Length() > kLift && mPhase == ePhaseSwing) {
        v.BetterNormalize();
        mPosition = mPosition + scaled(v, kTravelSpeed * ms);
        return;
    }
    if (mPhase == ePhaseSwing) {
        // Half a degree per millisecond: at 16 ms a frame the tilt loses about 8 degrees, so going
        // from 110 to below 45 takes nine frames.
        if (mAngles[0] >= 0)
            mAngles[0] -= int(float(WGUtils::ANG_2PI) / 720.0f * ms);
        if (mAngles[0] < zo_eng3d::degtoang(45.0f)) {
            // The angles reached are kept as the start of the blend home, whose first step follows
            // in this same update.
            for (int i = 0; i < 3; i++)
                mSwingEndAngles[i] = float(mAngles[i]);
            mPhase = ePhaseReturn;
        }
    }
    if (mPhase == ePhaseReturn) {
        mReturnTime += ms / 1000.0f;
        // a return of no time is over at once
        float k = mReturnDuration > 0.0f ? mReturnTime / mReturnDuration : 1.0f;
        k = k < 0.0f ? 0.0f : (k > 1.0f ? 1.0f : k);
        if (k >= 1.0f) {
            mReturnTime = 0.0f;
            mBusy = 0;
            // Position and angles are set outright, so no rounding is left over from the blend.
            for (int i = 0; i < 3; i++)
                mAngles[i] = int(mHomeAngles[i]);
            mPosition = mRestPosition;
        } else {
            // Blended from fixed end points, not from the last frame: with a duration of 0.5, an
            // elapsed 0.125 gives k 0.25, a quarter of the way home.
            mPosition = above + scaled(sub(mRestPosition, above), k);
            for (int i = 0; i < 3; i++)
                mAngles[i] =
                    WGUtils::Round(mSwingEndAngles[i] + (mHomeAngles[i] - mSwingEndAngles[i]) * k);
        }
    }
}
