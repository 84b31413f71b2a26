// Buttons: the image and the label made from the description, the state sprites, the
// rollover flicker and the geometry passed on to the parts.
#include "framework/wg_button.h"

#include <cstring>
#include <string>

#include "engine/classes/zo_driver.h"
#include "framework/wg_app.h"
#include "framework/wg_font.h"
#include "framework/wg_image.h"
#include "framework/wg_label.h"
#include "framework/wg_sprite.h"
#include "framework/wg_subtitle.h"
#include "framework/wg_timer.h"
#include "framework/wg_utils.h"

namespace
{

std::string key(const char *name, int n)
{
    // The number is appended in decimal, so key("ID_", 3) gives "ID_3", the field name of the
    // third entry's text ID.
    return std::string(name) + std::to_string(n);
}

WEString text(zo_tfield *field, const std::string &name)
{
    const char *s = WGUtils::GetStringFromField(field, name.c_str());
    // A field with no string becomes an empty one; Create takes an empty sprite name or text ID as
    // not given.
    return WEString(s ? s : "");
}

} // namespace

WGButton::WGButton()
{
    // Without an application object the interface factor counts as 1.
    float factor = g_pApp ? g_pApp->mInterfaceSpeed : 1.0f;
    mRolloverTimer = new WGTimer;
    if (mRolloverTimer)
        mRolloverTimer->Init(0.11f * zo_driver::getftimer() * factor, 1, 0, "rollover timer", 0,
                             nullptr, nullptr, OnRolloverTimerCallBack, this);
}

WGButton::~WGButton()
{
    // The button owns its two parts and the timer. Parts that were not made are null, which delete
    // accepts. The timer holds this button as its callback data, so it must not outlive it.
    delete mLabel;
    delete mImage;
    delete mRolloverTimer;
}

zo_vector2d WGButton::LabelPlace(zo_vector2d label, int centredLine)
{
    // an alignment outside the enumeration (a description's own) places the label at 0, 0
    if (mTextAlignment < ALIGN_CENTER || mTextAlignment > ALIGN_BOTTOM_RIGHT)
        return zo_vector2d(0.0f, 0.0f);
    // The cast relies on the range test above, since mTextAlignment is a plain integer copied from
    // the description.
    return GetLabelPosition(label, (E_TEXT_ALIGNMENT)mTextAlignment, centredLine);
}

void WGButton::FillWidgetDescFromField(zo_tfield *field, WGWidgetDesc *widgetDesc, int n)
{
    // The cast gives null for a description of another type; then just the widget fields are read,
    // by the base call at the end.
    if (WGButtonDesc *d = dynamic_cast<WGButtonDesc *>(widgetDesc)) {
        d->textID = text(field, key("ID_", n));
        d->fontName = text(field, key("FontName_", n));
        // The key is kept in a variable because both elements are read from the same field: 0 is
        // the width, 1 the height.
        std::string k = key("FontSize_", n);
        d->fontSize =
            zo_vector2d(ElementFloat(field, k.c_str(), 0), ElementFloat(field, k.c_str(), 1));
        k = key("TextColor_", n);
        // Three elements are read, so the alpha keeps the description's own value, 255 by default.
        d->textColor.r = ElementInt(field, k.c_str(), 0);
        d->textColor.g = ElementInt(field, k.c_str(), 1);
        d->textColor.b = ElementInt(field, k.c_str(), 2);
        d->normalSprite = text(field, key("UnfocusedSpriteName_", n));
        d->rollOverSprite = text(field, key("FocusedSpriteName_", n));
        d->pressedSprite = text(field, key("ActivatedSpriteName_", n));
        d->disabledSprite = text(field, key("DisabledSpriteName_", n));
        // The bounds passed here are the same two that LabelPlace tests before it uses the
        // alignment.
        d->textAlignment = WGUtils::GetEnumFromField(field, key("Align_", n).c_str(), -1,
                                                     ALIGN_CENTER, ALIGN_BOTTOM_RIGHT, ALIGN_CENTER,
                                                     "WGButton::FillWidgetDescFromField");
    }
    WGWidget::FillWidgetDescFromField(field, widgetDesc, n);
}

int WGButton::Create(WGWidgetDesc *widgetDesc)
{
    if (WGWidget::Create(widgetDesc) != 1)
        return 0;
    WGButtonDesc *d = dynamic_cast<WGButtonDesc *>(widgetDesc);
    // A plain widget description still succeeds, but the button then has no sprites, image or
    // label. The other methods test both part pointers for this reason.
    if (!d)
        return 1;
    mTextAlignment = d->textAlignment;
    mSprites[eNormal] = d->normalSprite;
    mSprites[eRollOver] = d->rollOverSprite;
    mSprites[ePressed] = d->pressedSprite;
    mSprites[eDisabled] = d->disabledSprite;
    mRollover = d->rollover;
    mPair = d->pair;
    bool anySprite = false;
    // One sprite name among the four states is enough to need an image, even when the normal one
    // is empty.
    for (WEString &s : mSprites)
        anySprite = anySprite || s.getstrbuffer()[0] != 0;
    if (anySprite) {
        WGImageDesc id;
        // The parts are named after the button: one called Play gets ImageButton_Play and
        // LabelButton_Play.
        id.name = (std::string("ImageButton_") + mName.getstrbuffer()).c_str();
        id.x = d->x;
        id.y = d->y;
        id.z = d->z;
        id.width = d->width;
        id.height = d->height;
        id.spriteName = d->normalSprite;
        id.r = d->imageColor.r;
        id.g = d->imageColor.g;
        id.b = d->imageColor.b;
        id.a = d->imageColor.a;
        mImage = new WGImage;
        // On failure the image stays in mImage, so the destructor frees it; the same holds for the
        // label below.
        if (!mImage || mImage->Create(&id) != 1)
            return 0;
        // Both parts start disabled. A later SetEnabled on the button passes its value on to them.
        mImage->SetEnabled(0);
    }
    // A text pointer counts as text even when the string it leads to is empty, and it takes
    // precedence over the ID when the label is measured.
    const bool hasText = (unsigned short *)d->text != nullptr;
    const bool hasID = d->textID.getstrbuffer()[0] != 0;
    if (hasText || hasID) {
        WGFont *font = WGFont::getinstance();
        // The size has to be set before the text is measured, because the pixel width depends on
        // it.
        font->SetFontSize(d->fontName, d->fontSize.x, d->fontSize.y);
        WEUnicodeTextPtr shown =
            hasText ? d->text
                    : WGSubTitle::getinstance()->GetUnicodeFromID(d->textID.getstrbuffer());
        float w = font->GetUnicodeTextPixelSize(d->fontName, shown);
        zo_vector2d place = LabelPlace(zo_vector2d(w, d->fontSize.y), 0);
        WGLabelDesc ld;
        ld.name = (std::string("LabelButton_") + mName.getstrbuffer()).c_str();
        ld.text = d->text;
        ld.textID = d->textID;
        ld.fontName = d->fontName;
        ld.fontSize = d->fontSize;
        ld.x = place.x;
        ld.y = place.y;
        ld.z = d->z;
        // A multi-line label gets its own box; any multiLine value other than 1 uses the button's
        // size.
        ld.width = d->multiLine == 1 ? d->labelBoxSize.x : d->width;
        ld.height = d->multiLine == 1 ? d->labelBoxSize.y : d->height;
        ld.r = d->textColor.r;
        ld.g = d->textColor.g;
        ld.b = d->textColor.b;
        ld.a = d->textColor.a;
        ld.multiLine = d->multiLine;
        ld.alignment = d->labelAlignment;
        ld.symbolSpacing = d->symbolSpacing;
        ld.shadow = 0;
        mLabel = new WGLabel;
        if (!mLabel || mLabel->Create(&ld) != 1)
            return 0;
        // The button grows to hold its label and is not shrunk: with a width of 20 and a label of
        // 26 it becomes 26, while a label of 15 leaves it at 20.
        if (mLabel->GetWidth() > mWidth)
            mWidth = mLabel->GetWidth();
        if (mLabel->GetHeight() > mHeight)
            mHeight = mLabel->GetHeight();
        mLabel->SetEnabled(0);
    }
    // Recorded after the growth above, so the initial size includes the room the label needed.
    mInitialPosition = mPosition;
    mInitialDimension = zo_vector2d(mWidth, mHeight);
    return 1;
}

const char *WGButton::StateSprite()
{
    // A state outside 0 to 3 falls back to slot 0 instead of reading past the array.
    int s = mState >= 0 && mState < 4 ? mState : 0;
    return mSprites[s].getstrbuffer();
}

void WGButton::FollowStateSprite()
{
    // Names are compared so that the image gets a new sprite just when the state's one differs. An
    // image that has no sprite yet is left alone.
    if (mImage && mImage->GetSprite() &&
        std::strcmp(mImage->GetSprite()->GetName(), StateSprite()) != 0)
        mImage->SetSprite((char *)StateSprite());
}

void WGButton::SetSprite(char *name, WidgetState state)
{
    // Only the name is stored here; the image takes it at the next Render or handled event,
    // through FollowStateSprite. A null name is kept as an empty string.
    if (state >= 0 && state < 4)
        mSprites[state] = name ? name : "";
}

char *WGButton::GetSpriteName(WidgetState state)
{
    // Null tells the caller that the state is outside 0 to 3.
    return state >= 0 && state < 4 ? mSprites[state].getstrbuffer() : nullptr;
}

void WGButton::SetText(WEUnicodeTextPtr text)
{
    if (!mLabel)
        return;
    // The place depends on the text's width, so the new text is measured first, at the label's
    // current character size rather than the one it was created with. The geometry methods call
    // this with the label's own text just to have it placed again.
    WGFont *font = WGFont::getinstance();
    zo_vector2d size = mLabel->GetCurrentCharSize();
    font->SetFontSize(mLabel->GetFontIndex(), size.x, size.y);
    float w = font->GetUnicodeTextPixelSize(mLabel->GetFontIndex(), text);
    zo_vector2d place = LabelPlace(zo_vector2d(w, size.y), mLabel->GetMultiLine());
    mLabel->MoveTo(place);
    mLabel->SetText(text, 1, 0, -1.0f);
}

WEUnicodeTextPtr WGButton::GetText()
{
    return mLabel ? mLabel->GetText() : WEUnicodeTextPtr();
}

char *WGButton::GetID()
{
    return mLabel ? mLabel->GetTextID() : nullptr;
}

void WGButton::SetTextColor(Color color)
{
    if (mLabel)
        mLabel->SetColor(color);
}

void WGButton::Update()
{
    WGWidget::Update();
    if (mImage)
        mImage->Update();
    if (mLabel) {
        mLabel->Update();
        // While a scale runs the character size can change between updates, so the label is
        // measured and placed again each time.
        if (mScaling)
            SetText(mLabel->GetText());
    }
}

int WGButton::Render()
{
    // This comes before the visibility test, so a hidden button keeps its sprite in step. It also
    // shows the state changes made by the timer since the last frame.
    FollowStateSprite();
    if (mVisible) {
        if (mLabel)
            mLabel->Render();
        if (mImage)
            mImage->Render();
    }
    return 1;
}

int WGButton::OnEvent(WGEventType type, WGInput::eButtons button)
{
    if (mRollover && type == WG_EVENT_ENTER) {
        // The state is saved before the base class handles the event, so it is the one from before
        // the cursor came in.
        mSavedState = mState;
        mRolloverTimer->Start();
    }
    if (WGWidget::OnEvent(type, button) != 1)
        return 0;
    if (mRollover && (type == WG_EVENT_EXIT || type == WG_EVENT_RELEASE)) {
        // The flicker may have stopped on either of its two states. An exit puts back the saved
        // one; a release keeps the current one.
        mRolloverTimer->Stop();
        if (type == WG_EVENT_EXIT)
            mState = mSavedState;
    }
    FollowStateSprite();
    return 1;
}

void WGButton::OnRolloverTimerCallBack(WGTimer *, void *data)
{
    // The data is the button pointer given to the timer's Init in the constructor.
    WGButton *b = static_cast<WGButton *>(data);
    // Pressed turns to rolled over and any other state to pressed, so repeated calls alternate the
    // two. The sprite itself changes at the next Render.
    if (b->mImage)
        b->mState = b->mState == ePressed ? eRollOver : ePressed;
}

void WGButton::Resize(zo_vector2d size)
{
    WGWidget::Resize(size);
    // The label is not resized or placed again here.
    if (mImage)
        mImage->Resize(size);
}

void WGButton::SetEnabled(int enabled)
{
    WGWidget::SetEnabled(enabled);
    if (mLabel)
        mLabel->SetEnabled(enabled);
    if (mImage)
        mImage->SetEnabled(enabled);
}

void WGButton::SetColor(Color color)
{
    WGWidget::SetColor(color);
    if (mImage)
        mImage->SetColor(color);
    // The label takes the same colour as the image, which replaces the text colour; call
    // SetTextColor afterwards to give it a different one.
    if (mLabel)
        mLabel->SetColor(color);
}

void WGButton::MoveTo(zo_vector2d p)
{
    WGWidget::MoveTo(p);
    if (mImage)
        mImage->MoveTo(p);
    // The label is not sent to p, since it has its own place in the button. Setting its text again
    // works that place out from the alignment.
    if (mLabel)
        SetText(mLabel->GetText());
}

void WGButton::MoveTo(float x, float y)
{
    // Goes through the vector overload so that the image and label follow too.
    MoveTo(zo_vector2d(x, y));
}

void WGButton::HCenterTo(float x, float w)
{
    WGWidget::HCenterTo(x, w);
    if (mImage)
        mImage->HCenterTo(x, w);
    if (mLabel)
        SetText(mLabel->GetText());
}

void WGButton::HCenterTo(WGWidget *other)
{
    WGWidget::HCenterTo(other);
    if (mImage)
        mImage->HCenterTo(other);
    if (mLabel)
        SetText(mLabel->GetText());
}

void WGButton::VCenterTo(float y, float h)
{
    WGWidget::VCenterTo(y, h);
    if (mImage)
        mImage->VCenterTo(y, h);
    if (mLabel)
        SetText(mLabel->GetText());
}

void WGButton::VCenterTo(WGWidget *other)
{
    WGWidget::VCenterTo(other);
    if (mImage)
        mImage->VCenterTo(other);
    if (mLabel)
        SetText(mLabel->GetText());
}

void WGButton::UpdateInitialPosition()
{
    WGWidget::UpdateInitialPosition();
    if (mImage)
        mImage->UpdateInitialPosition();
    if (mLabel)
        mLabel->UpdateInitialPosition();
}

void WGButton::Translate(zo_vector2d t, float speed)
{
    // The label's offset is taken before anything starts to move, from the image or, without one,
    // from the button. With the image at 10, 10, the label at 14, 12 and a target of 50, 30, the
    // label is sent to 54, 32.
    zo_vector2d from = mImage ? mImage->GetPosition() : mPosition;
    zo_vector2d d;
    if (mLabel)
        d = zo_vector2d(mLabel->GetX() - from.x, mLabel->GetY() - from.y);
    WGWidget::Translate(t, speed);
    if (mImage)
        mImage->Translate(t, speed);
    if (mLabel)
        mLabel->Translate(zo_vector2d(t.x + d.x, t.y + d.y), speed);
}

void WGButton::Translate(float x, float y, float speed)
{
    Translate(zo_vector2d(x, y), speed);
}

void WGButton::Scale(zo_vector2d t, float speed)
{
    WGWidget::Scale(t, speed);
    if (mLabel)
        mLabel->Scale(mLabel->GetInitialDimension(), speed);
    if (mImage)
        mImage->Scale(mImage->GetInitialDimension(), speed * 0.25f);
    if (mImage) {
        float iw = mImage->GetWidth(), ih = mImage->GetHeight();
        // The ratio is taken before the image starts toward the target: 40 x 20 going to 60 x 30
        // gives 1.5 on both axes, so characters of 4 x 6 are sent to 6 x 9. A zero side gives 1,
        // which avoids the division and keeps the character size on that axis.
        zo_vector2d r(iw != 0.0f ? t.x / iw : 1.0f, ih != 0.0f ? t.y / ih : 1.0f);
        mImage->Scale(t, speed);
        if (mLabel) {
            zo_vector2d fs = mLabel->GetCurrentCharSize();
            mLabel->Scale(zo_vector2d(fs.x * r.x, fs.y * r.y), speed * 0.25f);
        }
    }
}

void WGButton::Scale(float w, float h, float speed)
{
    Scale(zo_vector2d(w, h), speed);
}

void WGButton::Blink(float period, int alpha)
{
    // The blink goes to the parts alone; the base class is not called.
    if (mImage)
        mImage->Blink(period, alpha);
    if (mLabel)
        mLabel->Blink(period, alpha);
}

void WGButton::SetRenderType(int type)
{
    if (mImage)
        mImage->SetRenderType(type);
    if (mLabel)
        mLabel->SetRenderType(type);
}
