// Images: one sprite of a loaded sprite set drawn as a textured quad in the widget's
// rectangle, tinted by the widget's colour; turned a quarter turn for vertical
// elements, rotated by a fixed angle, or spinning.
#pragma once

#include "framework/wg_widget.h"

class WGSprite;

class WGImageDesc : public WGWidgetDesc
{
public:
    WEString spriteName;
    int32_t vertical = 0;
    int32_t spinning = 0;
};

class WGImage : public WGWidget
{
public:
    static constexpr char source[] = "wg_image.h";

    WGImage() {}
    ~WGImage() override { mSprite = nullptr; }

    // 0 when no loaded set holds the sprite (the widget part is set up all the same).
    int Create(WGWidgetDesc *desc) override;
    void Update() override { WGWidget::Update(); }
    // "SpriteName_<n>", then the widget's keys.
    void FillWidgetDescFromField(zo_tfield *field, WGWidgetDesc *desc, int n) override;
    // Takes "WhiteBackground" while it has no sprite, even when hidden. 1.
    int Render() override;
    int OnEvent(WGEventType type, WGInput::eButtons button) override;
    void SetEnabled(int enabled) override { WGWidget::SetEnabled(enabled); }
    void SetColor(Color color) override { WGWidget::SetColor(color); }

    // Names compared without case; an image without a sprite is not given one.
    void SetSprite(const WEString &name);
    // Names compared with case.
    void SetSprite(char *name);
    void SetSprite(WGSprite *sprite);
    WGSprite *GetSprite() const { return mSprite; }
    void SetAngle(float degrees) { mAngle = degrees; }
    float GetAngle() const { return mAngle; }
    void SetSpinSpeed(float degrees) { mSpinSpeed = degrees; }
    void SetSpinning(int on) { mSpinning = on; }
    int IsVertical() const { return mVertical; }
    // The ends of the image's main axis, as Create found them.
    zo_vector2d GetAxisStart() const { return mAxis[0]; }
    zo_vector2d GetAxisEnd() const { return mAxis[1]; }

private:
    void TakeSprite(WGSprite *sprite);

    WGSprite *mSprite = nullptr;
    int32_t mVertical = 0;
    int32_t mSpinning = 0;
    float mAngle = 0.0f;
    float mSpinSpeed = 0.0f;
    zo_vector2d mAxis[2];
    int32_t mMaterialIndex = 0;
};
