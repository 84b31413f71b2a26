// TransparentObject and VisibilityOccludingEntity: face alpha, the fade and the box tests.
#include "game/core/transparentobject.h"

#include "engine/3d/scene/zo_obj3d.h"
#include "engine/kernel/zo_mem.h"
#include "framework/wg_utils.h"

// Being noexcept, a null result makes the new expression yield null without running the
// constructor.
void *TransparentObject::operator new(std::size_t size) noexcept
{
    return zo_mem_clearallocdebug((int32_t)size, source, __LINE__);
}

void TransparentObject::operator delete(void *block)
{
    zo_mem_deallocdebug(block, source, __LINE__);
}

TransparentObject::TransparentObject(zo_tobj3d *object, int minimum, int maximum, bool fadeIn)
    : mMinAlpha(minimum), mMaxAlpha(maximum), mFadeIn(fadeIn), mObject(object),
      mAlpha(fadeIn ? 0.0f : 255.0f), mFadeSpeed(0.0f)
{
    const int32_t faces = mObject ? zo_obj3d_getnbface(mObject) : 0;
    for (int32_t f = 0; f < faces; f++)
        zo_obj3d_setfacerender(mObject, f, 0, RenderMode);
    SetAlpha(mAlpha);
    mFadeSpeed = fadeIn ? FadeStep : -FadeStep;
}

void TransparentObject::SetAlpha(float alpha)
{
    if (!mObject)
        return;
    // Writes the faces and leaves mAlpha alone, so a direct call does not move a fade in progress.
    const int32_t n = (int32_t)alpha;
    const int32_t faces = zo_obj3d_getnbface(mObject);
    for (int32_t f = 0; f < faces; f++) {
        int32_t a = 0, r = 0, g = 0, b = 0;
        // The colour is read first because the setter takes all four components, and r, g and b
        // must go back unchanged.
        zo_obj3d_getfacecolor(mObject, f, 0, &a, &r, &g, &b);
        zo_obj3d_setfacecolor(mObject, f, 0, n, r, g, b);
    }
}

// From 255 at -10 an update, 19 updates give 65. The 20th gives 55, which is below a minimum of
// 58, so the alpha becomes 58 and the speed 0. Landing exactly on a limit leaves the speed set
// until the next update oversteps it.
void TransparentObject::UpdateAlpha()
{
    mAlpha = mAlpha + mFadeSpeed;
    bool changed = mFadeSpeed != 0.0f;
    if (mAlpha < (float)mMinAlpha) {
        mAlpha = (float)mMinAlpha;
        mFadeSpeed = 0.0f;
        changed = true;
    } else if (mAlpha > (float)mMaxAlpha) {
        mAlpha = (float)mMaxAlpha;
        mFadeSpeed = 0.0f;
        changed = true;
    }
    if (changed)
        SetAlpha(mAlpha);
}

VisibilityOccludingEntity::VisibilityOccludingEntity(zo_tobj3d *object, const zo_vector3d &a,
                                                     const zo_vector3d &b, bool showBounds)
    : TransparentObject(object, MinAlpha, MaxAlpha, false), mShowBounds(showBounds)
{
    SetAlpha((float)MaxAlpha);
    // opaque and at rest until the first occlusion
    mFadeSpeed = 0.0f;
    AddBoundingBox(a, b);
}

void VisibilityOccludingEntity::AddBoundingBox(const zo_vector3d &a, const zo_vector3d &b)
{
    // The corners are sorted per component, and index i in both lists must stay the same box.
    mBoxMin.push_back(WGUtils::VectorMin(a, b));
    mBoxMax.push_back(WGUtils::VectorMax(a, b));
}

bool VisibilityOccludingEntity::Crosses(const zo_vector3d &from, const zo_vector3d &eye) const
{
    bool crossed = false;
    for (size_t i = 0; i < mBoxMin.size(); i++)
        if (WGUtils::IntersectBoxWithSegment(from, eye, mBoxMax[i], mBoxMin[i]))
            crossed = true;
    return crossed;
}

void VisibilityOccludingEntity::SetOccluding(bool occluding)
{
    // The speed is set on a change of state alone; setting it in every frame would restart a fade
    // that has stopped at its limit. A change halfway continues from the current alpha. Here a
    // true mFadeIn means occluded, so the alpha falls.
    if (occluding != mFadeIn) {
        mFadeIn = occluding;
        mFadeSpeed = occluding ? -FadeStep : FadeStep;
    }
    UpdateAlpha();
}

void VisibilityOccludingEntity::Update(const zo_vector3d &player, const zo_vector3d &eye)
{
    SetOccluding(Crosses(player, eye));
    if (mShowBounds)
        for (size_t i = 0; i < mBoxMin.size(); i++)
            WGUtils::DrawBoundingBox(mBoxMin[i], mBoxMax[i]);
}

void VisibilityOccludingEntity::Update(const zo_vector3d &player1, const zo_vector3d &player2,
                                       const zo_vector3d &eye)
{
    // Both segments are joined into one SetOccluding call, because a call per player would take
    // two fade steps a frame and could flip the direction between them.
    const bool first = Crosses(player1, eye);
    const bool second = Crosses(player2, eye);
    SetOccluding(first || second);
}
