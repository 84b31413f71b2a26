// ObjectEntity: the pointer's ray, states and the snapping to anchors.
#include "game/core/objectentity.h"

#include "framework/wg_camera.h"
#include "framework/wg_cursor.h"
#include "framework/wg_minigame.h"
#include "framework/wg_utils.h"
#include "game/core/anchor.h"

namespace
{

// The type and kind whose snapped item turns to a fixed yaw, level (310 degrees).
const int32_t k_fixedtype = 1;
const int32_t k_fixedkind = 4;
// At 8192 units to a turn, 310 degrees are 310 * 8192 / 360 = 7054.2, cut to 7054.
const int32_t k_fixedyaw = 7054;

} // namespace

ObjectEntity *ObjectEntity::Create(const char *file, const char *name, int index)
{
    return CreateGameEntity<ObjectEntity>("ObjectEntity", file, name, index);
}

ObjectEntity::ObjectEntity(const char *file, const char *name, int index)
    : WGEntity(file, name, index), mState(eNotInUse), mType(8), mKind(0), mSnappedAnchor(nullptr),
      mSnapped(false), mPlayer(0)
{
}

// The snap, mKind and mPlayer are left as they were, so a snapped item needs ReleaseAnchor before
// it is placed anew.
void ObjectEntity::Init(zo_vector3d position, int angleX, int angleY, int angleZ, int type,
                        const char *name, zo_vector3d spin)
{
    WGEntity::Init(position, angleX, angleY, angleZ);
    mType = type;
    mName = name ? name : "";
    mSpin = spin;
    mState = eNotInUse;
}

void ObjectEntity::FollowPointer()
{
    zo_vector3d eye;
    if (g_pMiniGame)
        eye = g_pMiniGame->mCamera ? g_pMiniGame->mCamera->mPosition : g_pMiniGame->mCameraPosition;
    // With the eye at (10, 20, 30) and a ray of (0, 0, 1) the item lands at (10, 20, 1030).
    const zo_vector3d ray =
        WGUtils::CursorToWorldRayDirection(WGCursor::getinstance()->GetPosition(mPlayer));
    mPosition = zo_vector3d(eye.x + RayDistance * ray.x, eye.y + RayDistance * ray.y,
                            eye.z + RayDistance * ray.z);
}

void ObjectEntity::Update()
{
    WGEntity::Update();
    if (mState == eCarried && !mSnapped)
        FollowPointer();
}

void ObjectEntity::ChangeState(eState state)
{
    mState = state;
    // A snapped item may change state without leaving its anchor; only ReleaseAnchor puts it back
    // on the ray.
    if (state == eCarried && !mSnapped)
        FollowPointer();
}

// An anchor held before is not freed here, so the item must be released from it first. mState is
// left to the caller.
void ObjectEntity::SnapToAnchor(Anchor *anchor)
{
    if (!anchor)
        return;
    mSnappedAnchor = anchor;
    mSnapped = true;
    anchor->mFree = false;
    anchor->DisplayAnchorSnapSprite(false);
    mAngles[0] = (int32_t)anchor->mAngles.x;
    mAngles[1] = (int32_t)anchor->mAngles.y;
    mAngles[2] = (int32_t)anchor->mAngles.z;
    // This has to follow the copy of the anchor's angles, which it overrides.
    if (mType == k_fixedtype && mKind == k_fixedkind) {
        mAngles[0] = 0;
        mAngles[1] = k_fixedyaw;
    }
    mPosition = anchor->mPosition;
}

void ObjectEntity::ReleaseAnchor()
{
    if (!mSnapped || !mSnappedAnchor)
        return;
    Anchor *anchor = mSnappedAnchor;
    anchor->mFree = true;
    anchor->DisplayAnchorSnapSprite(true);
    // A required anchor counts as wrong as soon as it is empty.
    anchor->mScoreState = anchor->mRequired ? Anchor::eScoreWrong : Anchor::eScoreNone;
    mSnappedAnchor = nullptr;
    mSnapped = false;
    mAngles[0] = mAngles[1] = mAngles[2] = 0;
    // This happens in any state, carried or not.
    FollowPointer();
}

int ObjectEntity::GetSnappedAnchorID() const
{
    return mSnapped && mSnappedAnchor ? mSnappedAnchor->mId : -1;
}
