// Anchor: projection, hit square, pictures and the type rule.
#include "game/core/anchor.h"

#include <cstring>

#include "engine/kernel/zo_mem.h"
#include "framework/wg_cursor.h"
#include "framework/wg_minigame.h"
#include "framework/wg_utils.h"

namespace
{

// The snowman's arm fits both hands.
const char k_anyhand[] = "arm_branch";
const int32_t k_lefthand = 2;
const int32_t k_righthand = 3;
// The pictures sit this far inside the hit square's top-left corner.
const float k_pictureinset = 6.0f;

} // namespace

// Being noexcept, a null result here makes the new expression yield null without running the
// constructor, so callers have to test the pointer.
void *Anchor::operator new(std::size_t size) noexcept
{
    return zo_mem_clearallocdebug((int32_t)size, source, __LINE__);
}

void Anchor::operator delete(void *block)
{
    zo_mem_deallocdebug(block, source, __LINE__);
}

Anchor::Anchor()
    : mId(0), mType(8), mPlayer(DizozeGame::eWiimote1), mFree(true), mScoreState(eScoreNone),
      mRequired(false)
{
}

// The projection is taken once per call, so a later camera move leaves the hit square and pictures
// where they were until Init runs again. The corners and InitSprite both read mScreenPosition,
// which is why it is set before them.
void Anchor::Init(zo_vector3d position, int id, int type, DizozeGame::eWiimoteIndex player,
                  zo_vector3d angles, const char *name)
{
    mPosition = position;
    mId = id;
    mType = type;
    mPlayer = player;
    mAngles = angles;
    mName = name ? name : "";
    mScreenPosition = WGUtils::Convert3DPositionToScreenPosition(
        g_pMiniGame ? g_pMiniGame->mCamera : nullptr, position);
    const float x = mScreenPosition.x, y = mScreenPosition.y;
    // A screen position of (100, 200) gives corners from (90, 190) to (110, 210). IsMouseOver
    // relies on entry 0 being the smallest corner and entry 3 the largest.
    mHitCorners[0] = zo_vector2d(x - HitHalfSize, y - HitHalfSize);
    mHitCorners[1] = zo_vector2d(x + HitHalfSize, y - HitHalfSize);
    mHitCorners[2] = zo_vector2d(x - HitHalfSize, y + HitHalfSize);
    mHitCorners[3] = zo_vector2d(x + HitHalfSize, y + HitHalfSize);
    InitSprite();
}

void Anchor::InitSprite()
{
    static const char *const names[4] = {"SnapItemSprite", "RemoveItemSprite", "SpriteItemGood",
                                         "SpriteItemBad"};
    WEPicture *pictures[4] = {&mSnapPicture, &mRemovePicture, &mGoodPicture, &mWrongPicture};
    // For a screen position of (100, 200) this is (96, 196).
    const zo_vector2d at(mScreenPosition.x - HitHalfSize + k_pictureinset,
                         mScreenPosition.y - HitHalfSize + k_pictureinset);
    for (int i = 0; i < 4; i++) {
        pictures[i]->SetSprite(const_cast<char *>(names[i]));
        pictures[i]->mVisible = false;
        pictures[i]->SetPosition(at);
        pictures[i]->SetZOrder(PictureZOrder);
    }
}

void Anchor::Render()
{
    mSnapPicture.Render();
    mRemovePicture.Render();
    mGoodPicture.Render();
    mWrongPicture.Render();
}

bool Anchor::IsMouseOver()
{
    const zo_vector2d p = WGCursor::getinstance()->GetPosition(mPlayer);
    // Truncation comes before the strict comparison: with edges at 90 and 110, a cursor at 90.9
    // becomes 90 and misses, while 109.9 becomes 109 and hits.
    const int x = (int)p.x, y = (int)p.y;
    return (float)x > mHitCorners[0].x && (float)x < mHitCorners[3].x &&
           (float)y > mHitCorners[0].y && (float)y < mHitCorners[3].y;
}

bool Anchor::IsObjectTypeCompatible(int type, const char *modelName) const
{
    if (mType == type)
        return true;
    // The caller's type plays no part in this exception. The null test has to precede strcmp,
    // which needs a valid string.
    return (mType == k_lefthand || mType == k_righthand) && modelName &&
           std::strcmp(modelName, k_anyhand) == 0;
}
