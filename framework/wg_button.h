// Buttons: a widget with an image showing one sprite per interaction state and a label
// placed inside it by an alignment; the sprite can flicker between the rolled-over and
// pressed sprites while a cursor rests on the button.
#pragma once

#include "framework/we_string.h"
#include "framework/wg_widget.h"

class WGImage;
class WGLabel;

class WGButtonDesc : public WGWidgetDesc
{
public:
    WGButtonDesc() {}
    WGButtonDesc(const WGButtonDesc &other) = default;

    WEString fontName;
    WEString normalSprite;
    WEString rollOverSprite;
    WEString pressedSprite;
    WEString disabledSprite;
    zo_vector2d pair{0.5f, 0.5f}; // carried into the button, unused by the framework
    zo_vector2d fontSize{3.0f, 5.0f};
    zo_vector2d labelBoxSize;
    Color textColor{0, 0, 0, 255};
    Color imageColor{255, 255, 255, 255};
    WEUnicodeTextPtr text;
    WEString textID; // empty: none
    int32_t textAlignment = ALIGN_LEFT;
    int32_t multiLine = 0;
    int32_t labelAlignment = 0;
    int32_t rollover = 0;
    float symbolSpacing = 0.0f;
};

class WGButton : public WGWidget
{
public:
    static constexpr char source[] = "wg_button.h";

    // The rollover timer: 0.11 x the frame's ms x the interface factor seconds, looping,
    // real time, not started.
    WGButton();
    ~WGButton() override;

    // 0 when the widget part, the image or the label fails.
    int Create(WGWidgetDesc *desc) override;
    void Update() override;
    void FillWidgetDescFromField(zo_tfield *field, WGWidgetDesc *desc, int n) override;
    // The label first, then the image.
    int Render() override;
    int OnEvent(WGEventType type, WGInput::eButtons button) override;
    void Resize(zo_vector2d size) override;
    void SetEnabled(int enabled) override;
    void SetColor(Color color) override;
    void MoveTo(zo_vector2d p) override;
    void MoveTo(float x, float y) override;
    void HCenterTo(float x, float w) override;
    void HCenterTo(WGWidget *other) override;
    void VCenterTo(float y, float h) override;
    void VCenterTo(WGWidget *other) override;
    void UpdateInitialPosition() override;
    void Translate(zo_vector2d target, float speed) override;
    void Translate(float x, float y, float speed) override;
    void Scale(zo_vector2d target, float speed) override;
    void Scale(float w, float h, float speed) override;
    void Blink(float period, int alpha) override;
    void SetRenderType(int type) override;
    virtual char *GetID();

    void SetSprite(char *name, WidgetState state);
    char *GetSpriteName(WidgetState state);
    // Places the label again and gives it the text; nothing without a label.
    void SetText(WEUnicodeTextPtr text);
    WEUnicodeTextPtr GetText();
    WGLabel *GetLabelWidget() const { return mLabel; }
    WGImage *GetImageWidget() const { return mImage; }
    void SetTextColor(Color color);
    WGTimer *GetRolloverTimer() const { return mRolloverTimer; }
    int GetTextAlignment() const { return mTextAlignment; }

    static void OnRolloverTimerCallBack(WGTimer *timer, void *button);

private:
    // The label's place by the text alignment; 0, 0 for one outside the enumeration.
    zo_vector2d LabelPlace(zo_vector2d label, int centredLine);
    const char *StateSprite();
    void FollowStateSprite();

    WGImage *mImage = nullptr;
    WGLabel *mLabel = nullptr;
    int32_t mRollover = 0;
    WGTimer *mRolloverTimer = nullptr;
    int32_t mSavedState = 0;
    WEString mSprites[4];
    zo_vector2d mPair;
    int32_t mTextAlignment = 0;
};
