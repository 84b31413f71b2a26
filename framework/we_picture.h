// The framework's free 2D drawable: one sprite drawn as a textured quad over the 3D
// frame, placed, turned and scaled in screen units, with a fade, a shake, a swing and a
// partial width that advance only while it is drawn.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/wg_vector.h"

class WGSprite;

enum PictureEvent { ePictureEventNone = 0 };

// Screen units: 256 across and 256 down, origin top-left, y down. Angles are engine
// angles (8192 a turn, positive turns anticlockwise on screen).
class WEPicture
{
public:
    static constexpr char source[] = "we_picture.h";

    WEPicture();
    WEPicture(const WEPicture &) = delete;
    WEPicture &operator=(const WEPicture &) = delete;

    // The sprite of that name in the loaded sets, with its material and size data;
    // an unknown name leaves the picture without a sprite (it then draws nothing).
    void SetSprite(char *name);
    WGSprite *GetSprite() const { return mSprite; }

    void SetPosition(zo_vector2d p);
    void Move(zo_vector2d d);
    void SetCenterPosition(zo_vector2d c);
    zo_vector2d GetCenterPosition() const;
    zo_vector2d GetPosition() const { return mPosition; }

    void SetAngle(float radians);
    void SetAngle(int angle);
    void Rotate(float radians);
    void Rotate(int angle);
    int GetAngle() const { return mAngle; }
    void SetScale(float s);
    float GetScale() const { return mScale; }
    void SetZOrder(float z) { mZOrder = z; }
    float GetZOrder() const { return mZOrder; }
    void SetAlpha(int a) { mColor.a = a; }
    int GetAlpha() const { return mColor.a; }
    void SetColors(Color c);
    Color GetColors() const { return mColor; }

    // 2 x scale x horizontal factor x half width, in screen units.
    float GetWidth() const;
    float GetHalfWidth() const { return mHalfWidth; }
    float GetHalfHeight() const { return mHalfHeight; }
    // The sprite's width (height) x its texture size / 256; -1.0 without a sprite.
    float GetWidthInPixel();
    float GetHeightInPixel();

    // Only a part (0..1) of the width is shown, from the left of the sprite's texture.
    // The sprite's own width is changed: every picture of that sprite shows the
    // shortened texture. The top-left (top-right) corner stays where it is.
    void DrawPartSpriteWidthFromTLCorner(float ratio);
    void DrawPartSpriteWidthFromTRCorner(float ratio);

    // A fromAlpha or toAlpha of -1 fades between 0 and the current alpha; otherwise
    // the picture's alpha becomes toAlpha and the fade runs from fromAlpha to it.
    void InitFade(bool fadeIn, float seconds, int fromAlpha, int toAlpha);
    void ManageFade(int &alpha);
    // Shakes around the current position until called again with 0 amplitude or speed.
    void SetShaking(float amplitude, float speed);
    void ManageShake();
    // Swings between -amplitude and +amplitude, first towards -amplitude.
    void SetRotation(int amplitude, int speed);

    // Advances shake, swing and fade, then draws the quad (render mode 18).
    void Render();

    virtual bool IsPositionInsidePicture(zo_vector2d p);
    virtual void OnEvent(PictureEvent, float) {}

    // Corners after scale and rotation, for callers that place things on them.
    zo_vector2d GetTopLeft() const { return mTopLeft; }
    zo_vector2d GetBottomLeft() const { return mBottomLeft; }
    zo_vector2d GetBottomRight() const { return mBottomRight; }
    zo_vector2d GetTopRight() const { return mTopRight; }
    int32_t GetMaterialIndex() const { return mMaterialIndex; }
    int32_t GetTetaZero() const { return mTetaZero; }

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block);

    // Virtual, so that a particle is deleted whole through its base.
    virtual ~WEPicture() = default;

protected:
    void UpdateSpriteMaterialIndex();
    void UpdateDisplayData();
    void UpdateCorners();
    // Position, centre and corners shifted by d.
    void Shift(zo_vector2d d);
    void PlaceExactly(zo_vector2d p);
    void NewShakeTarget();
    void ManageSwing();
    // The sprite's quad at the corners with mRenderAlpha, when visible (mSprite set).
    void DrawSprite();

    // The effects' settings and the sprite's own size come first, read only when an
    // effect runs or the width changes; then what drawing reads, with the corners, then
    // what placing reads. A class built on the picture puts what it reads each frame
    // right after: the frame's reads and writes run over one stretch of the object.
    float mSpriteWidth;
    float mSpriteHeight;
    float mShakeAmplitude;
    zo_vector2d mShakeOrigin;
    zo_vector2d mShakeTarget;
    float mShakeSpeed;
    int32_t mRotationAmplitude;
    int32_t mRotationBound;
    int32_t mRotationSpeed;
    float mFadeTimeLeft;
    bool mFadeIn;
    int32_t mFadeFromAlpha;
    int32_t mFadeToAlpha;

    WGSprite *mSprite;
    int32_t mMaterialIndex;
    int32_t mRenderAlpha;
    Color mColor;
    float mZOrder;

public:
    bool mMirrored;
    bool mVisible;
    bool mRotating;

protected:
    bool mShaking;
    zo_vector2d mTopLeft, mBottomLeft, mTopRight, mBottomRight;
    zo_vector2d mCenter;
    float mFadeDuration;
    int32_t mAngle;
    float mHalfHeight;
    float mHalfWidth;
    float mScale;
    float mScaleX;
    float mScaleY;
    float mInvCosTetaZero;
    float mInvSinTetaZero;
    int32_t mTetaZero;
    zo_vector2d mPosition;
};
