// Labels: measuring, text setting, fades, the display timer, the text effects and
// printing through the font table.
#include "framework/wg_label.h"

#include <string>

#include "engine/classes/zo_driver.h"
#include "engine/kernel/zo_mem.h"
#include "framework/wg_app.h"
#include "framework/wg_subtitle.h"
#include "framework/wg_timer.h"
#include "framework/wg_utils.h"

namespace
{

// Shows a text through the shared font table and keeps its rectangle in step with the measured
// text. Create or a SetText call stores the text, starts fades and timers and measures; Update
// then moves, scales, expires and animates the label, and Render steps the fade and prints.
// Effects work mainly through mEffectExtra, added to the font size, and mEffectOffset, added to
// the position, so the base values survive. Since font settings are shared, code that measures or
// prints applies the label's own first, and Render puts defaults back.
std::string key(const char *name, int n)
{
    return std::string(name) + std::to_string(n);
}

WEUnicodeTextPtr emptyText()
{
    return WGUtils::CreateUnicodeFromString(WEString(""));
}

} // namespace

// Being noexcept, a null result makes the new expression yield null without running the
// constructor.
void *WGLabel::operator new(std::size_t size) noexcept
{
    return zo_mem_clearallocdebug((int32_t)size, source, __LINE__);
}

void WGLabel::operator delete(void *block)
{
    zo_mem_deallocdebug(block, source, __LINE__);
}

WGLabel::WGLabel() {}

WGLabel::~WGLabel()
{
    delete mDisplayTimer;
    delete mEffectTimer;
}

void WGLabel::FillWidgetDescFromField(zo_tfield *field, WGWidgetDesc *widgetDesc, int n)
{
    WGLabelDesc *desc = dynamic_cast<WGLabelDesc *>(widgetDesc);
    if (desc) {
        const char *id = WGUtils::GetStringFromField(field, key("ID_", n).c_str());
        desc->textID = id ? id : "";
        const char *font = WGUtils::GetStringFromField(field, key("FontName_", n).c_str());
        desc->fontName = font ? font : "";
        std::string k = key("FontSize_", n);
        desc->fontSize =
            zo_vector2d(ElementFloat(field, k.c_str(), 0), ElementFloat(field, k.c_str(), 1));
        // The nine values are told apart by position alone, so their order is part of the file
        // format; elements 7 and 8 are the effect's x and y amplitude.
        k = key("Params_", n);
        // Points into k, so k must not change while p is in use.
        const char *p = k.c_str();
        desc->alignment = ElementInt(field, p, 0);
        desc->multiLine = ElementInt(field, p, 1);
        desc->italicOffset = ElementFloat(field, p, 2);
        desc->symbolSpacing = ElementFloat(field, p, 3);
        desc->shadow = ElementInt(field, p, 4);
        desc->effect = ElementInt(field, p, 5);
        desc->effectDuration = ElementFloat(field, p, 6);
        desc->effectAmplitude = zo_vector2d(ElementFloat(field, p, 7), ElementFloat(field, p, 8));
    }
    WGWidget::FillWidgetDescFromField(field, widgetDesc, n);
}

int WGLabel::Create(WGWidgetDesc *widgetDesc)
{
    if (WGWidget::Create(widgetDesc) != 1)
        return 0;
    WGLabelDesc *desc = dynamic_cast<WGLabelDesc *>(widgetDesc);
    // A plain widget description carries no label settings, so the label gets an empty text and
    // skips the font look-up and measuring below.
    if (!desc) {
        mText = emptyText();
        return 1;
    }
    const bool hasID = desc->textID.getstrbuffer()[0] != 0;
    // With neither text nor ID, the description itself is given an empty text, so mText is set
    // from it below.
    if (!(unsigned short *)desc->text && !hasID)
        desc->text = emptyText();
    mTextID = desc->textID;
    mText = desc->text;
    mFontName = desc->fontName;
    mFadeIn = desc->fadeIn;
    mFadeSpeed = desc->fadeSpeed;
    mAlignment = desc->alignment;
    mFontSize = desc->fontSize;
    mMultiLine = desc->multiLine;
    mItalicOffset = desc->italicOffset;
    mSymbolSpacing = desc->symbolSpacing;
    mShadow = desc->shadow;
    mEffect = desc->effect;
    mEffectDuration = desc->effectDuration;
    mEffectAmplitude = desc->effectAmplitude;
    mFontIndex = WGFont::getinstance()->GetFontIndex(mFontName);
    // A duration of -1 means no time limit and creates no timer.
    if (desc->displayDuration != -1.0f) {
        mDisplayTimer = new WGTimer;
        if (mDisplayTimer) {
            mTimers.push_back(mDisplayTimer);
            mDisplayTimer->Init(desc->displayDuration, 0, 1, mName.getstrbuffer(), 0, nullptr,
                                nullptr, nullptr, nullptr);
        }
    }
    // A text given directly wins; the ID is looked up when there is none.
    if (hasID && !(unsigned short *)mText)
        mText = WGSubTitle::getinstance()->GetUnicodeFromID(mTextID.getstrbuffer());
    if (mFadeIn == 1)
        mColor.a = 0;
    WGFont::getinstance()->SetFontSize(mFontIndex, mFontSize.x, mFontSize.y);
    // Measured before the initial dimension and the centre are taken, as both depend on the new
    // width and height.
    AdaptWidthAndHeight();
    mInitialPosition = mPosition;
    mInitialDimension = zo_vector2d(mWidth, mHeight);
    RefreshCenter();
    if (mEffect != 0) {
        mEffectTimer = new WGTimer;
        if (mEffectTimer) {
            mTimers.push_back(mEffectTimer);
            mEffectTimer->Init(mEffectDuration, 0, 1, "", 0, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return 1;
}

// mCenter is a stored copy, so code that moves or remeasures the label calls this afterwards.
void WGLabel::RefreshCenter()
{
    mCenter = zo_vector2d(mPosition.x + mWidth * 0.5f, mPosition.y + mHeight * 0.5f);
}

void WGLabel::ApplyFontSize(float extraX, float extraY)
{
    WGFont::getinstance()->SetFontSize(mFontIndex, mFontSize.x + extraX, mFontSize.y + extraY);
}

void WGLabel::AdaptWidthAndHeight()
{
    WGFont *font = WGFont::getinstance();
    // A multi-line label keeps its width and derives its height: three wrapped lines at glyph
    // height 10 give 30. A single line derives its width from the text and takes one glyph height.
    if (mMultiLine) {
        ApplyFontSize(mEffectExtra.x, mEffectExtra.y);
        mHeight = font->GetHeightText(mFontIndex, mText, (int)mWidth);
        return;
    }
    font->SetSymbolSpacing(mSymbolSpacing);
    ApplyFontSize(mEffectExtra.x, mEffectExtra.y);
    mWidth = font->GetUnicodeTextPixelSize(mFontIndex, mText);
    // Spacing is shared by the engine's fonts, so it goes back to 0 after measuring.
    font->SetSymbolSpacing(0.0f);
    mHeight = mFontSize.y + mEffectExtra.y;
}

void WGLabel::SetText(WEUnicodeTextPtr text, int visible, int fadeIn, float displayDuration)
{
    mText = text;
    if (displayDuration != -1.0f) {
        if (!mDisplayTimer)
            mDisplayTimer = new WGTimer;
        if (mDisplayTimer) {
            mDisplayTimer->Init(displayDuration, 0, 1, mName.getstrbuffer(), 0, nullptr, nullptr,
                                nullptr, nullptr);
            mDisplayTimer->Start();
        }
    } else {
        if (mDisplayTimer)
            mDisplayTimer->Reset();
        // Without a time limit the label starts opaque; the timed branch leaves the alpha as it
        // was.
        mColor.a = 255;
    }
    // Comes before the fade test, which reads mVisible: a label that stays hidden keeps its alpha.
    SetVisible(visible);
    mFadeIn = fadeIn;
    if (fadeIn == 1 && mVisible)
        mColor.a = 0;
    WGFont::getinstance()->SetFontSize(mFontIndex, mFontSize.x, mFontSize.y);
    AdaptWidthAndHeight();
    RefreshCenter();
    if (mEffect != 0) {
        if (!mEffectTimer)
            mEffectTimer = new WGTimer;
        if (mEffectTimer) {
            // Initialised again and restarted, so the effect plays from its beginning for the new
            // text.
            mEffectTimer->Init(mEffectDuration, 0, 1, "", 0, nullptr, nullptr, nullptr, nullptr);
            mEffectTimer->Restart();
        }
    }
}

void WGLabel::SetText(const WEString &text, int visible, int fadeIn, float displayDuration)
{
    SetText(WGUtils::CreateUnicodeFromString(text), visible, fadeIn, displayDuration);
}

void WGLabel::SetTextFromID(const char *id, int visible, int fadeIn, float displayDuration)
{
    mTextID = id ? id : "";
    SetText(WGSubTitle::getinstance()->GetUnicodeFromID(mTextID.getstrbuffer()), visible, fadeIn,
            displayDuration);
}

void WGLabel::SetFontName(const WEString &name)
{
    mFontName = name;
    // An unknown name gives -1; a single line then measures 0 wide, and printing does nothing.
    mFontIndex = WGFont::getinstance()->GetFontIndex(mFontName);
    WGFont::getinstance()->SetFontSize(mFontIndex, mFontSize.x, mFontSize.y);
    AdaptWidthAndHeight();
    RefreshCenter();
}

void WGLabel::SetFontSize(zo_vector2d size)
{
    mFontSize = size;
    WGFont::getinstance()->SetFontSize(mFontIndex, mFontSize.x, mFontSize.y);
    AdaptWidthAndHeight();
    RefreshCenter();
}

// Unlike SetFontSize this just stores the size; width, height and centre keep their old values
// until the label is next measured.
void WGLabel::Resize(zo_vector2d size)
{
    mFontSize = size;
}

void WGLabel::SetSymbolSpacing(float spacing)
{
    mSymbolSpacing = spacing;
    WGFont::getinstance()->SetSymbolSpacing(spacing);
}

void WGLabel::HCenter()
{
    // Centres within 0 to 256: a width of 56 gives x = 100.
    mPosition.x = (256.0f - mWidth) * 0.5f;
    RefreshCenter();
}

void WGLabel::VCenter()
{
    mPosition.y = (256.0f - mHeight) * 0.5f;
    RefreshCenter();
}

void WGLabel::MoveTo(zo_vector2d p)
{
    WGWidget::MoveTo(p);
    RefreshCenter();
}

void WGLabel::MoveTo(float x, float y)
{
    WGWidget::MoveTo(x, y);
    RefreshCenter();
}

int WGLabel::OnEvent(WGEventType type, WGInput::eButtons button)
{
    return WGWidget::OnEvent(type, button) == 1 ? 1 : 0;
}

int WGLabel::IsUnderPosition(zo_vector2d p)
{
    if (!mEnabled || !mVisible)
        return 0;
    // The box starts at the position horizontally but is centred on it vertically, edges included:
    // at (10, 50) with size 40 x 20 it covers x 10 to 50 and y 40 to 60.
    return mPosition.x <= p.x && p.x <= mPosition.x + mWidth &&
                   mPosition.y - mHeight * 0.5f <= p.y && p.y <= mPosition.y + mHeight * 0.5f
               ? 1
               : 0;
}

void WGLabel::Update()
{
    // A hidden label does not move, scale or animate; its remaining fade is stepped in Render.
    if (!mVisible)
        return;
    float shift;
    if (mScaling) {
        float step = Step(mScaleSpeed);
        // Both axes are stepped into variables first; calling them inside the || would skip y
        // while x is still moving.
        bool x = StepTowards(mFontSize.x, mScaleTarget.x, step, &shift);
        bool y = StepTowards(mFontSize.y, mScaleTarget.y, step, &shift);
        mScaling = (x || y) ? 1 : 0;
    }
    if (mTranslating) {
        float step = Step(mTranslateSpeed);
        bool x = StepTowards(mPosition.x, mTranslateTarget.x, step, &shift);
        bool y = StepTowards(mPosition.y, mTranslateTarget.y, step, &shift);
        mTranslating = (x || y) ? 1 : 0;
    }
    if (mDisplayTimer && mVisible && mDisplayTimer->mTimeLeft <= 0.0f) {
        SetVisible(0);
        mDisplayTimer->Stop();
    }
    FollowParentStep();
    StepEffect();
}

// Keeps a growing label centred: a width going from 100 to 110 moves the offset by -5. The shift
// accumulates, so the old size must be saved before remeasuring.
void WGLabel::Recentre(zo_vector2d before)
{
    mEffectOffset.x += -0.5f * (mWidth - before.x);
    mEffectOffset.y += -0.5f * (mHeight - before.y);
}

void WGLabel::StepEffect()
{
    if (!mEffectTimer)
        return;
    // r counts down from D and e counts up, so a test such as r >= D / 2 means the first half of
    // the effect.
    const float D = mEffectTimer->mDuration, r = mEffectTimer->mTimeLeft, e = D - r;
    // When time runs out, the extra size and offset are cleared and the label is measured at its
    // base size again.
    if (r <= 0.0f) {
        mEffectOffset = zo_vector2d(0.0f, 0.0f);
        mEffectExtra = zo_vector2d(0.0f, 0.0f);
        AdaptWidthAndHeight();
        return;
    }
    zo_vector2d before(mWidth, mHeight);
    switch (mEffect) {
    // One pulse: k rises from 0 to 1 in the first half and falls back in the second, adding up to
    // the full amplitude to the font size.
    case 1: {
        float k = r >= D / 2 ? WGUtils::Scale(D / 2, D, 1.0f, 0.0f, r)
                             : WGUtils::Scale(0.0f, D / 2, 0.0f, 1.0f, r);
        mEffectExtra = zo_vector2d(k * mEffectAmplitude.x, k * mEffectAmplitude.y);
        AdaptWidthAndHeight();
        Recentre(before);
        break;
    }
    case 2: {
        float k;
        if (r >= 3 * D / 4)
            k = WGUtils::Scale(3 * D / 4, D, 1.0f, 0.0f, r);
        else if (r >= D / 2)
            k = WGUtils::Scale(D / 2, 3 * D / 4, 0.0f, 1.0f, r);
        else if (r >= D / 4)
            k = WGUtils::Scale(D / 4, D / 2, 1.0f, 0.0f, r);
        else
            k = WGUtils::Scale(0.0f, D / 4, 0.0f, 1.0f, r);
        // Two pulses of opposite sign: first wider and lower, then narrower and taller. k is 0 at
        // the halfway point, so the change of sign causes no jump.
        if (r >= D / 2)
            mEffectExtra = zo_vector2d(k * mEffectAmplitude.x, -k * mEffectAmplitude.y);
        else
            mEffectExtra = zo_vector2d(-k * mEffectAmplitude.x, k * mEffectAmplitude.y);
        AdaptWidthAndHeight();
        Recentre(before);
        break;
    }
    case 3: {
        // Sways repeatedly: left for a quarter, right for a half, left for a quarter, so equal
        // steps cancel out over a cycle. It changes mPosition and mItalicOffset themselves, in
        // opposite directions, and not the effect fields.
        mEffectTimer->mLoop = 1;
        float speed = g_pApp ? g_pApp->mGameSpeed : 1.0f;
        float s = 0.2f * (speed * zo_driver::getftimer() / 100.0f) / (D / 4);
        if (r >= 3 * D / 4 || r < D / 4) {
            mPosition.x -= s;
            mItalicOffset += s;
        } else {
            mPosition.x += s;
            mItalicOffset -= s;
        }
        break;
    }
    case 4: {
        // Grows from nothing to full size: at half time a font size of 20 gets an extra of -10 and
        // is drawn at 10.
        float k = e / D;
        mEffectExtra = zo_vector2d((k - 1) * mFontSize.x, (k - 1) * mFontSize.y);
        AdaptWidthAndHeight();
        // Uses the width and height just measured, so it must follow AdaptWidthAndHeight.
        mEffectOffset = zo_vector2d(0.5f * mWidth * (1 - k), 0.5f * mHeight * (1 - k));
        break;
    }
    case 5:
    case 6: {
        mEffectTimer->mLoop = 1;
        float sx;
        // The x scale goes 0.9, 1.0, 0.8 and back to 0.9, so the loop joins without a jump.
        if (e < D / 4)
            sx = WGUtils::Scale(0.0f, D / 4, 0.9f, 1.0f, e);
        else if (e < 3 * D / 4)
            sx = WGUtils::Scale(D / 4, 3 * D / 4, 0.8f, 1.0f, r);
        else
            sx = WGUtils::Scale(3 * D / 4, D, 0.8f, 0.9f, e);
        float sy = sx;
        // Effect 6 gives y its own path, 0.8, 0.6, 1.0, 0.8, so the text gets lower while it
        // widens; effect 5 scales both axes alike.
        if (mEffect == 6) {
            if (e < D / 4)
                sy = WGUtils::Scale(3 * D / 4, D, 0.6f, 0.8f, r);
            else if (e < 3 * D / 4)
                sy = WGUtils::Scale(D / 4, 3 * D / 4, 0.6f, 1.0f, e);
            else
                sy = WGUtils::Scale(0.0f, D / 4, 0.8f, 1.0f, r);
        }
        // Turns a scale into an addition to the base size: 0.8 of 20 is an extra of -4.
        mEffectExtra = zo_vector2d((sx - 1) * mFontSize.x, (sy - 1) * mFontSize.y);
        AdaptWidthAndHeight();
        mEffectOffset = zo_vector2d(0.5f * mWidth * (1 - sx), 0.5f * mHeight * (1 - sy));
        break;
    }
    default:
        break;
    }
}

void WGLabel::Print(float x, float y, int alpha, float width)
{
    WGFont *font = WGFont::getinstance();
    // an alignment the font does not know (a screen file's) prints left-aligned
    WGFont::AlignType align =
        mAlignment >= WGFont::eAlignLeft && mAlignment <= WGFont::eAlignJustify
            ? (WGFont::AlignType)mAlignment
            : WGFont::eAlignLeft;
    font->PrintUnicode(mText, x, y, Color(mColor.r, mColor.g, mColor.b, alpha), mFontIndex, width,
                       align);
    // The shadow is the same text in dark grey, one unit right and down, sharing the alpha so that
    // both fade together.
    if (mShadow == 1)
        font->PrintUnicode(mText, x + 1.0f, y + 1.0f, Color(50, 50, 50, alpha), mFontIndex, width,
                           align);
}

int WGLabel::Render()
{
    WGFont *font = WGFont::getinstance();
    ApplyFontSize(mEffectExtra.x, mEffectExtra.y);
    font->SetDepth(mFontIndex, mZIndex);
    font->SetItalicOffset(mItalicOffset);
    font->SetSymbolSpacing(mSymbolSpacing);
    // Update changes mFontSize while scaling without remeasuring, so the size is refreshed here
    // before it is used for alignment.
    if (mScaling)
        AdaptWidthAndHeight();
    const float step = Step(mFadeSpeed);
    if (mVisible) {
        if (mFadeIn) {
            // Held at 255: an alpha of 250 with a step of 10 stops there and does not reach 260.
            int a = (int)((float)mColor.a + step);
            mColor.a = a >= 256 ? 255 : a;
        }
        if (mFadeOut) {
            int a = (int)((float)mColor.a - step);
            mColor.a = a <= -1 ? 0 : a;
        }
        const float X = mPosition.x + mEffectOffset.x, Y = mPosition.y + mEffectOffset.y;
        float px = mPosition.x, py = mPosition.y;
        // Moves the print position to the point the font aligns to: with X = 100 and width 40 it
        // is 100 for left, 120 for centre and 140 for right. Other alignments print at the plain
        // position, without the effect offset.
        switch (mAlignment) {
        case 0:
            px = X;
            py = Y;
            break;
        case 1:
            px = X + mWidth * 0.5f;
            py = Y;
            break;
        case 2:
            px = X + mWidth;
            py = Y;
            break;
        default:
            break;
        }
        // The extra unit gives the line some room, as PrintUnicode cuts the wrap width down to
        // whole pixels.
        Print(px, py, mColor.a, mWidth + 1.0f);
    } else if (mFadeIn) {
        // A hidden label with mFadeIn set still fades out: alpha 100 with a step of 30 prints at
        // 70, 40 and 10, then becomes 0 and is no longer printed.
        int a = (int)((float)mColor.a - step);
        if (a <= 0) {
            mColor.a = 0;
        } else {
            mColor.a = a;
            float px = mPosition.x;
            if (mAlignment == 1)
                px += mWidth * 0.5f;
            else if (mAlignment == 2)
                px += mWidth;
            Print(px, mPosition.y, a, mWidth);
        }
    }
    // Puts the font's configured size and the shared settings back, so this label's values do not
    // carry over into text printed next.
    font->SetDefaultFontSize(mFontIndex);
    font->SetDepth(mFontIndex, zo_driver::getznearlimit());
    font->SetItalicOffset(0.0f);
    font->SetSymbolSpacing(0.0f);
    return 1;
}
