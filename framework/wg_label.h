// Labels: a UTF-16 text in one of the framework's fonts, on one line or wrapped to the
// label's width, sized to its text, with a shadow, fades, a display duration and six
// timed text effects (1 pulse, 2 squash, 3 shake, 4 grow, 5 breathe, 6 wobble).
#pragma once

#include "framework/we_string.h"
#include "framework/wg_font.h"
#include "framework/wg_widget.h"

class WGLabelDesc : public WGWidgetDesc
{
public:
    WGLabelDesc()
    {
        width = 1.0f;
        height = 1.0f;
    }
    WEUnicodeTextPtr text;
    WEString textID; // empty: none
    WEString fontName;
    int32_t fadeIn = 0;
    float displayDuration = -1.0f; // -1: none
    float fadeSpeed = 5.0f;
    int32_t alignment = 0;
    zo_vector2d fontSize{3.0f, 5.0f};
    int32_t multiLine = 0;
    float italicOffset = 0.0f;
    float symbolSpacing = 0.0f;
    int32_t shadow = 1;
    int32_t effect = 0;
    float effectDuration = 0.3f;
    zo_vector2d effectAmplitude{1.0f, 1.0f};
};

class WGLabel : public WGWidget
{
public:
    static constexpr char source[] = "wg_label.h";

    WGLabel();
    ~WGLabel() override;

    int Create(WGWidgetDesc *desc) override;
    void Update() override;
    // "ID_", "FontName_", "FontSize_" and the nine elements of "Params_" (alignment,
    // multi-line, italic offset, spacing, shadow, effect, duration, amplitude x, y).
    void FillWidgetDescFromField(zo_tfield *field, WGWidgetDesc *desc, int n) override;
    int Render() override;
    int OnEvent(WGEventType type, WGInput::eButtons button) override;
    // A box centred vertically on y; children are not asked.
    int IsUnderPosition(zo_vector2d p) override;
    // The font size, without measuring.
    void Resize(zo_vector2d size) override;
    void SetEnabled(int enabled) override { WGWidget::SetEnabled(enabled); }
    void SetColor(Color color) override { WGWidget::SetColor(color); }
    void MoveTo(zo_vector2d p) override;
    void MoveTo(float x, float y) override;

    // A display duration of -1 shows the label for good at alpha 255.
    void SetText(WEUnicodeTextPtr text, int visible, int fadeIn, float displayDuration);
    void SetText(const WEString &text, int visible, int fadeIn, float displayDuration);
    void SetTextFromID(const char *id, int visible, int fadeIn, float displayDuration);
    WEUnicodeTextPtr GetText() const { return mText; }
    char *GetTextID() { return mTextID.getstrbuffer()[0] ? mTextID.getstrbuffer() : nullptr; }
    char *GetFontName() { return mFontName.getstrbuffer(); }
    int GetFontIndex() const { return mFontIndex; }
    zo_vector2d GetCurrentCharSize() const { return mFontSize; }
    int GetMultiLine() const { return mMultiLine; }
    // Wrapped to the label's width (1) or on one line (0).
    void SetMultiLine(int on) { mMultiLine = on; }
    void SetFontName(const WEString &name);
    void SetFontSize(zo_vector2d size);
    void AdaptWidthAndHeight();
    void SetSymbolSpacing(float spacing);
    void SetSymbolSpacing(int spacing) { mSymbolSpacing = (float)spacing; }
    void SetAlignment(WGFont::AlignType align) { mAlignment = align; }
    int GetAlpha() const { return mColor.a; }
    void SetFadeInActive(int on) { mFadeIn = on; }
    void SetFadeOutActive(int on) { mFadeOut = on; }
    void SetFadeSpeed(float speed) { mFadeSpeed = speed; }
    void RestartFadeIn() { mColor.a = 0; }
    // Centred on the screen taken as 256 units.
    void HCenter();
    void VCenter();
    int GetShadow() const { return mShadow; }
    int GetEffect() const { return mEffect; }
    zo_vector2d GetEffectOffset() const { return mEffectOffset; }
    zo_vector2d GetEffectExtraSize() const { return mEffectExtra; }
    zo_vector2d GetCenter() const { return mCenter; }
    WGTimer *GetDisplayTimer() const { return mDisplayTimer; }
    WGTimer *GetEffectTimer() const { return mEffectTimer; }

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block);

private:
    void RefreshCenter();
    void ApplyFontSize(float extraX, float extraY);
    void Print(float x, float y, int alpha, float width);
    void StepEffect();
    void Recentre(zo_vector2d before);

    WGTimer *mDisplayTimer = nullptr;
    zo_vector2d mFontSize;
    WEString mFontName;
    WEUnicodeTextPtr mText;
    WEString mTextID;
    zo_vector2d mCenter;
    int32_t mFontIndex = -1;
    int32_t mMultiLine = 0;
    int32_t mShadow = 0;
    int32_t mEffect = 0;
    float mEffectDuration = 0.0f;
    zo_vector2d mEffectOffset;
    zo_vector2d mEffectExtra;
    WGTimer *mEffectTimer = nullptr;
    zo_vector2d mEffectAmplitude{1.0f, 1.0f};
    int32_t mFadeIn = 0;
    float mFadeSpeed = 0.5f;
    float mItalicOffset = 0.0f;
    float mSymbolSpacing = 0.0f;
    int32_t mAlignment = 0;
    int32_t mFadeOut = 0;
};
