// Pictures: size data from the sprite, corners from the angle and scale, the effects
// and the quad handed to the immediate renderer.
#include "framework/we_picture.h"

#include <cmath>
#include <initializer_list>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/classes/zo_driver.h"
#include "engine/classes/zo_eng3d.h"
#include "engine/classes/zo_render.h"
#include "engine/kernel/zo_mem.h"
#include "framework/wg_minigame.h"
#include "framework/wg_sprite.h"
#include "framework/wg_utils.h"

namespace
{

// Depth of a picture above the driver's nearest accepted depth.
const float k_pictureDepth = 13.0f;
// A shake snaps onto its target from this distance.
const float k_shakeSnap = 0.1f;

int32_t absolute(int32_t v)
{
    return v < 0 ? -v : v;
}

} // namespace

// Being noexcept, a null from the allocator makes the new expression yield null without running
// the constructor, so a caller can test the result.
void *WEPicture::operator new(std::size_t size) noexcept
{
    return zo_mem_clearallocdebug((int32_t)size, source, __LINE__);
}

void WEPicture::operator delete(void *block)
{
    zo_mem_deallocdebug(block, source, __LINE__);
}

// Both inverses start at 0, so the corners collapse onto the centre until SetSprite() has worked
// out real ones.
WEPicture::WEPicture()
    : mSpriteWidth(0.0f), mSpriteHeight(0.0f), mShakeAmplitude(0.0f), mShakeSpeed(0.0f),
      mRotationAmplitude(0), mRotationBound(0), mRotationSpeed(0), mFadeTimeLeft(0.0f),
      mFadeIn(false), mFadeFromAlpha(255), mFadeToAlpha(255), mSprite(nullptr), mMaterialIndex(-1),
      mRenderAlpha(0), mColor(255, 255, 255, 255),
      mZOrder(zo_driver::getznearlimit() + k_pictureDepth), mMirrored(false), mVisible(true),
      mRotating(false), mShaking(false), mFadeDuration(0.0f), mAngle(0), mHalfHeight(0.0f),
      mHalfWidth(0.0f), mScale(1.0f), mScaleX(1.0f), mScaleY(1.0f), mInvCosTetaZero(0.0f),
      mInvSinTetaZero(0.0f), mTetaZero(0)
{
}

// When no sprite is found mSprite becomes null while the old sizes and corners stay; Render() then
// draws nothing. The two updates read mSprite, so they must stay behind the check.
void WEPicture::SetSprite(char *name)
{
    mSprite = WGSpriteSetManager::getinstance()->GetSprite(name);
    if (!mSprite)
        return;
    UpdateSpriteMaterialIndex();
    UpdateDisplayData();
}

void WEPicture::UpdateSpriteMaterialIndex()
{
    // The material is the running mini-game's world material named like the texture;
    // with no mini-game running the index is kept.
    if (g_pMiniGame)
        mMaterialIndex = g_pMiniGame->GetMaterialIndex(mSprite->GetTextureName());
    else
        zo_driver::messagebox("WEPicture::UpdateSpriteMaterialIndex():\n\t g_pMiniGame = NULL");
}

void WEPicture::UpdateDisplayData()
{
    float w = mSprite->GetWidth(), h = mSprite->GetHeight();
    // 0 / 0 has no angle; it counts as 0, which the check below refuses like 2048
    float ratio = (w == 0.0f && h == 0.0f) ? 0.0f : h / w;
    // Angle of the unturned picture's half diagonal, with 8192 units to a full turn. A square
    // sprite has ratio 1 and gives 1024; zero width gives 2048 and zero height gives 0, where one
    // of the inverses would divide by zero. In those cases the previous inverses are kept.
    mTetaZero = zo_eng3d::radtoang(std::atan(ratio));
    if (mTetaZero % 2048 == 0) {
        zo_driver::messagebox(
            "WEPicture::UpdateDisplayData():\n mTetaZero = 0 [PI/2], div by zero!");
    } else {
        mInvCosTetaZero = 1.0f / zo_eng3d::getfcos(mTetaZero);
        mInvSinTetaZero = 1.0f / zo_eng3d::getfsin(mTetaZero);
    }
    // Sprite sizes count in 256ths of the texture: width 128 on a texture of size 512 is 256
    // pixels, which are then turned into screen units and halved.
    mHalfWidth = 0.5f * WGUtils::GetUnitSizeFromRealWidth(mSprite->mTextureSize * w / 256.0f);
    mHalfHeight = 0.5f * WGUtils::GetUnitSizeFromRealHeight(mSprite->mTextureSize * h / 256.0f);
    // The full width is remembered here because the DrawPart methods overwrite the sprite's own
    // width and need the original to take their ratio from.
    mSpriteWidth = w;
    mSpriteHeight = h;
    mCenter = zo_vector2d(mPosition.x + mHalfWidth, mPosition.y + mHalfHeight);
    UpdateCorners();
}

// Dividing the half sizes by the cosine and sine of mTetaZero gives the distances from centre to
// corner, so at angle 0 the table values bring back exactly the half width and half height.
// Scaling works about mCenter, which must be up to date before the call.
void WEPicture::UpdateCorners()
{
    const float kx = mHalfWidth * mScale * mScaleX * mInvCosTetaZero;
    const float ky = mHalfHeight * mScale * mScaleY * mInvSinTetaZero;
    // the 3D core's tables, read as getfcos and getfsin read them
    const float(&cosine)[8192] = zo_eng3d_fcos;
    const float(&sine)[8192] = zo_eng3d_fsin;
    auto corner = [&](int32_t base) {
        // The mask wraps any sum into the table, negative ones too: -1024 becomes 7168. That is
        // why mAngle may grow past a full turn or below zero without being wrapped elsewhere.
        int32_t b = (base + mAngle) & 8191;
        // Screen y grows downwards, hence the minus: a positive sine puts the corner above the
        // centre.
        return zo_vector2d(mCenter.x + kx * cosine[b], mCenter.y - ky * sine[b]);
    };
    mTopRight = corner(mTetaZero);
    mTopLeft = corner(4096 - mTetaZero);
    mBottomLeft = corner(4096 + mTetaZero);
    mBottomRight = corner(-mTetaZero);
}

// A pure move leaves angle and scale alone, so the corners are carried along by addition and no
// table is read. Position, centre and corners must change together.
void WEPicture::Shift(zo_vector2d d)
{
    mPosition = zo_vector2d(mPosition.x + d.x, mPosition.y + d.y);
    mCenter = zo_vector2d(mPosition.x + mHalfWidth, mPosition.y + mHalfHeight);
    for (zo_vector2d *c : {&mTopLeft, &mBottomLeft, &mTopRight, &mBottomRight})
        *c = zo_vector2d(c->x + d.x, c->y + d.y);
}

void WEPicture::SetPosition(zo_vector2d p)
{
    // The shift needs the old mPosition to work out the distance, and it alone moves the corners,
    // so it has to come before PlaceExactly().
    Shift(zo_vector2d(p.x - mPosition.x, p.y - mPosition.y));
    PlaceExactly(p);
}

void WEPicture::PlaceExactly(zo_vector2d p)
{
    // exactly p, whatever the rounding of the shift
    mPosition = p;
    mCenter = zo_vector2d(p.x + mHalfWidth, p.y + mHalfHeight);
}

void WEPicture::Move(zo_vector2d d)
{
    Shift(d);
}

void WEPicture::SetCenterPosition(zo_vector2d c)
{
    // The half sizes come from the sprite; without one there is no offset from position to centre.
    if (!mSprite) {
        zo_driver::messagebox("WEPicture::SetCenterPosition():\n mSprite = NULL, can not set "
                              "center pos.");
        return;
    }
    Shift(zo_vector2d(c.x - (mPosition.x + mHalfWidth), c.y - (mPosition.y + mHalfHeight)));
}

zo_vector2d WEPicture::GetCenterPosition() const
{
    return zo_vector2d(mPosition.x + mHalfWidth, mPosition.y + mHalfHeight);
}

// The argument type chooses the unit: a float is radians, an int is engine units. SetAngle(1.0f)
// turns about a sixth of a circle, SetAngle(1) only 1/8192 of one.
void WEPicture::SetAngle(float radians)
{
    mAngle = zo_eng3d::radtoang(radians);
    UpdateCorners();
}

void WEPicture::SetAngle(int angle)
{
    mAngle = angle;
    UpdateCorners();
}

void WEPicture::Rotate(float radians)
{
    mAngle += zo_eng3d::radtoang(radians);
    UpdateCorners();
}

void WEPicture::Rotate(int angle)
{
    mAngle += angle;
    UpdateCorners();
}

void WEPicture::SetScale(float s)
{
    mScale = s;
    UpdateCorners();
}

void WEPicture::SetColors(Color c)
{
    mColor = c;
}

// Includes both scales, unlike GetWidthInPixel(), which reads the sprite's current width and
// ignores scaling.
float WEPicture::GetWidth() const
{
    return 2.0f * mScale * mScaleX * mHalfWidth;
}

float WEPicture::GetWidthInPixel()
{
    if (!mSprite) {
        zo_driver::messagebox("WEPicture::GetWidthInPixel:\n mSprite = NULL");
        return -1.0f;
    }
    return mSprite->GetWidth() * mSprite->mTextureSize / 256.0f;
}

float WEPicture::GetHeightInPixel()
{
    if (!mSprite) {
        zo_driver::messagebox("WEPicture::GetHeightInPixel:\n mSprite = NULL");
        return -1.0f;
    }
    return mSprite->GetHeight() * mSprite->mTextureSize / 256.0f;
}

// Cuts the picture rather than squeezing it: the sprite's texture width and mScaleX shrink by the
// same ratio. The ratio applies to mSpriteWidth, so repeated calls do not add up.
void WEPicture::DrawPartSpriteWidthFromTLCorner(float ratio)
{
    if (!mSprite)
        return;
    float r = ratio < 0.0f ? 0.0f : ratio > 1.0f ? 1.0f : ratio;
    mSprite->SetWidth(r * mSpriteWidth);
    float kept = mTopLeft.x;
    mScaleX = r;
    UpdateCorners();
    // UpdateCorners() shrinks about the centre, so the left edge has to be pulled back. Unturned,
    // 100 wide and starting at 0, ratio 0.5 puts the edge at 25; the shift of -25 gives 0 to 50.
    // mPosition moves too, to -25, and is then no longer the visible corner.
    Shift(zo_vector2d(kept - mTopLeft.x, 0.0f));
}

void WEPicture::DrawPartSpriteWidthFromTRCorner(float ratio)
{
    if (!mSprite)
        return;
    float r = ratio < 0.0f ? 0.0f : ratio > 1.0f ? 1.0f : ratio;
    mSprite->SetWidth(r * mSpriteWidth);
    // The corner is saved before the rescale, since UpdateCorners() overwrites it.
    float kept = mTopRight.x;
    mScaleX = r;
    UpdateCorners();
    Shift(zo_vector2d(kept - mTopRight.x, 0.0f));
}

void WEPicture::InitFade(bool fadeIn, float seconds, int fromAlpha, int toAlpha)
{
    mFadeIn = fadeIn;
    mFadeTimeLeft = mFadeDuration = seconds;
    // A -1 for either alpha means fading between 0 and the colour's own alpha, which is left
    // unchanged.
    if (fromAlpha == -1 || toAlpha == -1) {
        mFadeFromAlpha = fadeIn ? 0 : mColor.a;
        mFadeToAlpha = fadeIn ? mColor.a : 0;
        return;
    }
    // Render() falls back on the colour's alpha once the fade ends, so the target is stored there
    // to keep the final value.
    mColor.a = toAlpha;
    mFadeFromAlpha = fromAlpha;
    mFadeToAlpha = toAlpha;
}

// The caller passes in the colour's alpha, which stays untouched unless a fade is still running
// after this frame's time is taken off.
void WEPicture::ManageFade(int &alpha)
{
    if (!(mFadeDuration > 0.0f))
        return;
    mFadeTimeLeft -= zo_driver::getftimer() / 1000.0f;
    if (mFadeTimeLeft <= 0.0f) {
        mFadeTimeLeft = mFadeDuration = 0.0f;
        // Hiding the picture keeps a finished fade-out from reappearing at the colour's alpha,
        // which may still be full.
        if (!mFadeIn && mFadeToAlpha == 0)
            mVisible = false;
        return;
    }
    if (mFadeIn)
        mVisible = true;
    float ratio = mFadeTimeLeft / mFadeDuration;
    // The ratio runs from 1 down to 0. Fading 255 to 0 over 2 seconds with 0.5 left gives 0.25, so
    // alpha is 63.
    alpha = mFadeToAlpha + (int)(ratio * (float)(mFadeFromAlpha - mFadeToAlpha));
}

// Turns a vector of the amplitude's length by a random angle, so the target lies on a circle
// around the origin.
void WEPicture::NewShakeTarget()
{
    zo_vector2d out =
        WEUtils::RotateVector2d(zo_vector2d(0.0f, mShakeAmplitude), WGUtils::Rand(0, 8192));
    mShakeTarget = zo_vector2d(mShakeOrigin.x + out.x, mShakeOrigin.y + out.y);
}

void WEPicture::SetShaking(float amplitude, float speed)
{
    mShaking = true;
    mShakeAmplitude = amplitude;
    mShakeSpeed = speed;
    // The shake centres on wherever the picture is now, and must be stored before a target is
    // picked. Calling this again in mid-shake makes the displaced position the new origin.
    mShakeOrigin = mPosition;
    NewShakeTarget();
}

// Alternates between a trip out to a random target and a trip back to mShakeOrigin. The origin
// does not follow later moves, so a picture moved while shaking is drawn back to it.
void WEPicture::ManageShake()
{
    if (!mShaking || !(mShakeSpeed > 0.0f) || !(mShakeAmplitude > 0.0f))
        return;
    zo_vector2d d(mShakeTarget.x - mPosition.x, mShakeTarget.y - mPosition.y);
    float dist = std::sqrt(d.x * d.x + d.y * d.y);
    zo_vector2d dir = dist > 0.0f ? zo_vector2d(d.x / dist, d.y / dist) : d;
    bool returning = mShakeTarget.x == mShakeOrigin.x && mShakeTarget.y == mShakeOrigin.y;
    if (dist <= k_shakeSnap) {
        Shift(d);
        // Landing exactly on the target stops rounding errors from building up over many trips.
        PlaceExactly(mShakeTarget);
        if (returning)
            NewShakeTarget();
        else
            mShakeTarget = mShakeOrigin;
        return;
    }
    float step = mShakeSpeed * zo_driver::getftimer() / 1000.0f;
    // Capped so a long frame cannot overshoot: speed 60 over 16 ms is 0.96 units, but with 0.5
    // left only 0.5 is moved.
    if (step > dist)
        step = dist;
    Shift(zo_vector2d(dir.x * step, dir.y * step));
}

void WEPicture::SetRotation(int amplitude, int speed)
{
    mRotationAmplitude = amplitude;
    mRotationSpeed = speed;
    mRotating = true;
    // The sign of the bound is the direction of travel, so the first swing goes towards negative
    // angles.
    mRotationBound = -amplitude;
}

void WEPicture::ManageSwing()
{
    if (!mRotating || mRotationAmplitude <= 0 || mRotationSpeed <= 0)
        return;
    float step = (float)(zo_driver::gettimer() * mRotationSpeed) / 1000.0f;
    float moved = mRotationBound >= 0 ? (float)mAngle + step : (float)mAngle - step;
    int32_t angle = (int32_t)moved;
    // With amplitude 100 and a step of 16, the angle goes from -96 to -112, is set to -100, and
    // the bound flips to +100 for the way back. An angle starting outside the amplitude jumps
    // straight to the bound.
    if (absolute(angle) > absolute(mRotationBound)) {
        angle = mRotationBound;
        mRotationBound = -mRotationBound;
    }
    mAngle = angle;
    UpdateCorners();
}

void WEPicture::Render()
{
    if (!mSprite)
        return;
    // Loaded before ManageFade(), which overwrites it only during a fade. The effects run even for
    // a hidden picture, because a fade-in is what makes it visible again before DrawSprite()
    // checks.
    mRenderAlpha = mColor.a;
    ManageShake();
    ManageSwing();
    ManageFade(mRenderAlpha);
    DrawSprite();
}

void WEPicture::DrawSprite()
{
    if (!mVisible)
        return;
    zo_render::shader(0, mMaterialIndex, mRenderAlpha, mColor.r, mColor.g, mColor.b,
                      ZO_RENDER_MAPALPHA);
    const float x = mSprite->GetX(), y = mSprite->GetY();
    const float w = mSprite->GetWidth(), h = mSprite->GetHeight();
    // corners top-left, bottom-left, bottom-right, top-right, with their texture corners
    const float left = mMirrored ? x + w : x, right = mMirrored ? x : x + w;
    const float cx[4] = {mTopLeft.x, mBottomLeft.x, mBottomRight.x, mTopRight.x};
    const float cy[4] = {mTopLeft.y, mBottomLeft.y, mBottomRight.y, mTopRight.y};
    // Mirroring swaps only the horizontal texture edges; all four arrays must keep the same corner
    // order.
    const float u[4] = {left, left, right, right};
    const float v[4] = {y, y + h, y + h, y};
    zo_render::screenquad(cx, cy, mZOrder, 0.0f, 0.0f, 0.0f, u, v);
}

// Tests against the scaled box around the centre, edges included, without taking mAngle into
// account.
bool WEPicture::IsPositionInsidePicture(zo_vector2d p)
{
    const float cx = mPosition.x + mHalfWidth, cy = mPosition.y + mHalfHeight;
    return std::fabs(p.x - cx) <= mHalfWidth * mScale * mScaleX &&
           std::fabs(p.y - cy) <= mHalfHeight * mScale * mScaleY;
}
