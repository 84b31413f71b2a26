// Widgets: description reading, the animations' frame step, alignment, text placement
// and the answers to the screen's events.
#include "framework/wg_widget.h"

#include <string>

#include "engine/classes/zo_driver.h"
#include "engine/kernel/zo_mem.h"
#include "framework/wg_app.h"
#include "framework/wg_button.h"
#include "framework/wg_cursor.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_timer.h"
#include "framework/wg_utils.h"

namespace
{

// Builds screen widgets from numbered description keys, animates them, places them and answers
// their input events. FillWidgetDescFromField turns the keys into a WGWidgetDesc, and Create
// copies that record and keeps the starting position, size and colour. Translate and Scale merely
// store a target and a speed; Update, run once a frame, moves the widget there and then lets it
// follow its parent. Blinking does not pass through Update but through a timer whose callback
// switches the alpha. OnEvent sets the state, cursor and sound before it asks the widget's
// callback. Positions are top left corners, so alignment and centring subtract the widget's own
// size.
std::string key(const char *name, int n)
{
    return std::string(name) + std::to_string(n);
}

// Whether the value of key has an element index.
bool hasElement(zo_tfield *field, const char *name, int index)
{
    // Elements are counted as commas plus one: "10,20,30" has three, so index 2 passes and index 3
    // does not. A key with an empty value still counts as one element.
    const char *value = WGUtils::GetStringFromField(field, name);
    if (!value)
        return false;
    int elements = 1;
    for (const char *c = value; *c; c++)
        elements += *c == ',';
    return index >= 0 && index < elements;
}

} // namespace

int WGWidget::ElementInt(zo_tfield *field, const char *name, int index)
{
    return hasElement(field, name, index) ? WGUtils::GetIntFromField(field, name, index) : 0;
}

float WGWidget::ElementFloat(zo_tfield *field, const char *name, int index)
{
    return hasElement(field, name, index) ? WGUtils::GetFloatFromField(field, name, index) : 0.0f;
}

WGWidgetDesc::WGWidgetDesc() : z(zo_driver::getznearlimit()) {}

// Being noexcept, a null from the allocator makes the new expression yield null without running
// the constructor, so callers can test the result. Derived classes inherit this pair, and a block
// taken here must go back through the matching operator delete.
void *WGWidget::operator new(std::size_t size) noexcept
{
    return zo_mem_clearallocdebug((int32_t)size, source, __LINE__);
}

void WGWidget::operator delete(void *block)
{
    zo_mem_deallocdebug(block, source, __LINE__);
}

WGWidget::WGWidget() : mZIndex(zo_driver::getznearlimit()), mName("Widget") {}

WGWidget::~WGWidget()
{
    // Deleting a child runs its own destructor and so takes down the whole subtree. A child must
    // therefore sit in a single parent's list and must not be deleted elsewhere while it is
    // listed.
    for (WGWidget *child : mChildren)
        delete child;
    mChildren.clear();
    // The blink timer is also listed in mTimers but is deleted through this pointer. Other timers
    // in that list are not deleted here.
    delete mBlinkTimer;
    mBlinkTimer = nullptr;
}

int WGWidget::Create(WGWidgetDesc *desc)
{
    if (!desc)
        return 0;
    mPosition = zo_vector2d(desc->x, desc->y);
    mZIndex = desc->z;
    mWidth = desc->width;
    mHeight = desc->height;
    mColor = Color(desc->r, desc->g, desc->b, desc->a);
    mRenderType = desc->renderType;
    mName = desc->name.getstrbuffer();
    mEnteredSound = desc->enteredSoundName;
    mExitedSound = desc->exitedSoundName;
    mClickedSound = desc->clickedSoundName;
    // Taken after the copies above, so the initial values are those of the description and not
    // those the widget had before.
    mInitialPosition = mPosition;
    mInitialDimension = zo_vector2d(mWidth, mHeight);
    mInitialColor = mColor;
    return 1;
}

void WGWidget::FillWidgetDescFromField(zo_tfield *field, WGWidgetDesc *desc, int n)
{
    if (!desc)
        return;
    const char *name = WGUtils::GetStringFromField(field, key("Name_", n).c_str());
    desc->name = name ? name : "";
    std::string k = key("Position_", n);
    desc->x = ElementFloat(field, k.c_str(), 0);
    desc->y = ElementFloat(field, k.c_str(), 1);
    // Depths in the description count from the near limit: a third element of 2 gives near limit +
    // 2, and a missing one gives the near limit itself.
    desc->z = ElementFloat(field, k.c_str(), 2) + zo_driver::getznearlimit();
    k = key("Dimension_", n);
    desc->width = ElementFloat(field, k.c_str(), 0);
    desc->height = ElementFloat(field, k.c_str(), 1);
    k = key("Color_", n);
    // A missing colour key gives 0 in all four channels, alpha included, and so replaces the
    // record's default of 255.
    desc->r = ElementInt(field, k.c_str(), 0);
    desc->g = ElementInt(field, k.c_str(), 1);
    desc->b = ElementInt(field, k.c_str(), 2);
    desc->a = ElementInt(field, k.c_str(), 3);
    // Unlike the name and the numbers, a sound is written just when its key exists; otherwise the
    // record keeps what it held, which matters if one record is filled several times.
    if (const char *s = WGUtils::GetStringFromField(field, key("EnteredSoundName_", n).c_str()))
        desc->enteredSoundName = s;
    if (const char *s = WGUtils::GetStringFromField(field, key("ExitedSoundName_", n).c_str()))
        desc->exitedSoundName = s;
    if (const char *s = WGUtils::GetStringFromField(field, key("ClickedSoundName_", n).c_str()))
        desc->clickedSoundName = s;
}

float WGWidget::Step(float speed)
{
    // Before the application object exists the factor is 1. With factor 2, speed 0.1 and a 16 ms
    // frame the step is 2 * 0.1 * 16 = 3.2 units.
    float factor = g_pApp ? g_pApp->mInterfaceSpeed : 1.0f;
    return factor * speed * zo_driver::getftimer();
}

// Lands exactly on the target instead of passing it, and answers false on that last step. From 10
// to 20 by 4 the value goes 14, 18, 20 with shifts 2, 2, 1: together 5, half the growth. Shrinking
// gives negative shifts.
bool WGWidget::StepTowards(float &value, float target, float step, float *shift)
{
    *shift = 0.0f;
    if (value < target) {
        if (value + step >= target) {
            *shift = (target - value) * 0.5f;
            value = target;
            return false;
        }
        value += step;
        *shift = step * 0.5f;
        return true;
    }
    if (value > target) {
        if (value - step <= target) {
            *shift = -(value - target) * 0.5f;
            value = target;
            return false;
        }
        value -= step;
        *shift = -step * 0.5f;
        return true;
    }
    return false;
}

void WGWidget::Update()
{
    // A hidden widget's move and resize stand still and go on from the same point once it is
    // visible again.
    if (!mVisible)
        return;
    float shift;
    if (mScaling) {
        float step = Step(mScaleSpeed);
        bool w = StepTowards(mWidth, mScaleTarget.x, step, &shift);
        // Moving the corner back by half the growth keeps the centre in place while the size
        // changes.
        mPosition.x -= shift;
        bool h = StepTowards(mHeight, mScaleTarget.y, step, &shift);
        mPosition.y -= shift;
        mScaling = (w || h) ? 1 : 0;
    }
    // Runs after the resize, so it starts from the corner the resize has just shifted. Each axis
    // takes the full step by itself: on an uneven path the shorter axis arrives first and the
    // other goes on alone. The shift is not used here.
    if (mTranslating) {
        float step = Step(mTranslateSpeed);
        bool x = StepTowards(mPosition.x, mTranslateTarget.x, step, &shift);
        bool y = StepTowards(mPosition.y, mTranslateTarget.y, step, &shift);
        mTranslating = (x || y) ? 1 : 0;
    }
    FollowParentStep();
}

void WGWidget::FollowParentStep()
{
    // A widget's own move or resize has priority. Once both end, the stored offset is restored in
    // a single step, so the widget jumps if the parent has moved meanwhile.
    if (!mFollowParent || !mParent || mTranslating || mScaling)
        return;
    zo_vector2d d(mParent->mPosition.x - mPosition.x, mParent->mPosition.y - mPosition.y);
    if (d.x != mParentOffset.x || d.y != mParentOffset.y) {
        // With the parent at 100 and the widget at 130 the offset is -30. If the parent goes to
        // 110, d is -20 and the widget moves by -20 + 30 = 10, to 140.
        mPosition.x += d.x - mParentOffset.x;
        mPosition.y += d.y - mParentOffset.y;
    }
}

// The offset is measured at the time of the call, so place both widgets first. Null ends the
// following. This link is separate from AddChild: it gives no ownership and does not enter the
// child list.
void WGWidget::FollowParent(WGWidget *parent)
{
    mParent = parent;
    mFollowParent = parent ? 1 : 0;
    if (parent)
        mParentOffset =
            zo_vector2d(parent->mPosition.x - mPosition.x, parent->mPosition.y - mPosition.y);
}

void WGWidget::AddChild(WGWidget *child)
{
    if (child)
        mChildren.push_back(child);
}

void WGWidget::PlaySound(const WEString &name)
{
    if (name.getstrbuffer() && name.getstrbuffer()[0])
        WGSoundManager::getinstance()->PlaySound(name.getstrbuffer(), 0, 0, 1.0f, 0, nullptr, 0.0f);
}

int WGWidget::OnEvent(WGEventType type, WGInput::eButtons button)
{
    // Answers 1 as if the event had been handled normally, and the callback is not told.
    if (!mEnabled || !mVisible)
        return 1;
    WGCursor *cursor = WGCursor::getinstance();
    switch (type) {
    case WG_EVENT_ENTER:
        // An aiming cursor keeps its shape when it enters, and widgets that are not buttons leave
        // the cursor as it is.
        if (cursor->GetCurrentState(0) != WGCursor::eAim && dynamic_cast<WGButton *>(this))
            cursor->SetCurrentState(WGCursor::eSelected, 0);
        mState = eRollOver;
        PlaySound(mEnteredSound);
        break;
    case WG_EVENT_EXIT: {
        mState = eNormal;
        WGInput *input = WGInput::getinstance();
        // Leaving with the first mouse button still down keeps the aiming cursor; otherwise it
        // returns to the standard one.
        bool held = input->GetButtonState(WGInput::MouseFirst, 0) == 1;
        cursor->SetCurrentState(held ? WGCursor::eAim : WGCursor::eStandard, 0);
        PlaySound(mExitedSound);
        break;
    }
    case WG_EVENT_RELEASE:
        PlaySound(mClickedSound);
        break;
    case WG_EVENT_PRESS:
        mState = ePressed;
        cursor->SetCurrentState(WGCursor::eAim, 0);
        break;
    default:
        break;
    }
    if (!mCallBack)
        return 1;
    // State, cursor and sound have already changed here, so a refusal by the callback does not
    // undo them. Any answer other than 1 becomes 0.
    return mCallBack(this, type, button, mCallBackData) == 1 ? 1 : 0;
}

int WGWidget::Contains(zo_vector2d p)
{
    return mPosition.x <= p.x && p.x <= mPosition.x + mWidth && mPosition.y <= p.y &&
                   p.y <= mPosition.y + mHeight
               ? 1
               : 0;
}

int WGWidget::IsUnderPosition(zo_vector2d p)
{
    // Children are asked before the widget's own flags, so an enabled, visible child still answers
    // under a disabled or hidden parent.
    for (WGWidget *child : mChildren)
        if (child->IsUnderPosition(p) == 1)
            return 1;
    if (!mEnabled || !mVisible)
        return 0;
    return Contains(p);
}

int WGWidget::IsUnderCursor()
{
    return IsUnderPosition(WGCursor::getinstance()->GetPosition(0));
}

int WGWidget::IsUnderCursor(unsigned int cursor)
{
    return IsUnderPosition(WGCursor::getinstance()->GetPosition((int)cursor));
}

// The top left corner stays put, unlike with Scale, which grows around the centre. The initial
// dimension is not changed.
void WGWidget::Resize(zo_vector2d size)
{
    mWidth = size.x;
    mHeight = size.y;
}

void WGWidget::SetEnabled(int enabled)
{
    mEnabled = enabled;
    // Enabling resets the state to normal, even if the widget was rolled over or pressed.
    mState = enabled ? eNormal : eDisabled;
}

void WGWidget::SetColor(Color color)
{
    mColor = color;
}

void WGWidget::MoveTo(zo_vector2d p)
{
    mPosition = p;
}

void WGWidget::MoveTo(float x, float y)
{
    mPosition = zo_vector2d(x, y);
}

void WGWidget::HCenterTo(float x, float w)
{
    mPosition.x = x + (w - mWidth) * 0.5f;
}

void WGWidget::HCenterTo(WGWidget *other)
{
    if (other)
        mPosition.x = other->mPosition.x + (other->mWidth - mWidth) * 0.5f;
    else
        mPosition.x = (255.0f - mWidth) * 0.5f;
}

void WGWidget::VCenterTo(float y, float h)
{
    mPosition.y = y + (h - mHeight) * 0.5f;
}

void WGWidget::VCenterTo(WGWidget *other)
{
    if (other)
        mPosition.y = other->mPosition.y + (other->mHeight - mHeight) * 0.5f;
    else
        mPosition.y = (255.0f - mHeight) * 0.5f;
}

void WGWidget::AlignTo(WGWidget *o, E_TEXT_ALIGNMENT a, float dx, float dy)
{
    if (!o)
        return;
    const float ox = o->mPosition.x, oy = o->mPosition.y;
    // The offsets are insets from the edges: with o at 100 and 80 wide, this widget 20 wide and dx
    // 5, left is 105 and right is 100 + 80 - 20 - 5 = 155. A centred axis ignores its offset.
    const float left = ox + dx, right = ox + o->mWidth - mWidth - dx;
    const float top = oy + dy, bottom = oy + o->mHeight - mHeight - dy;
    // column: 0 centred, 1 left, 2 right; row: 0 centred, 1 top, 2 bottom
    static const int column[9] = {0, 1, 2, 1, 0, 2, 1, 0, 2};
    // Both tables are indexed by the alignment value: 5, top right, gives column 2 and row 1. A
    // change to the enum's order must be made in them and in the pair in GetLabelPosition.
    static const int row[9] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
    if (a >= 0 && a <= 8) {
        switch (column[a]) {
        case 0:
            HCenterTo(o);
            break;
        case 1:
            mPosition.x = left;
            break;
        default:
            mPosition.x = right;
            break;
        }
        switch (row[a]) {
        case 0:
            VCenterTo(o);
            break;
        case 1:
            mPosition.y = top;
            break;
        default:
            mPosition.y = bottom;
            break;
        }
    }
    // The aligned place becomes the new initial position, which MoveTo and the centring calls do
    // not do.
    UpdateInitialPosition();
}

void WGWidget::UpdateInitialPosition()
{
    mInitialPosition = mPosition;
}

void WGWidget::Translate(zo_vector2d target, float speed)
{
    mTranslateTarget = target;
    mTranslateSpeed = speed;
    mTranslating = 1;
}

void WGWidget::Translate(float x, float y, float speed)
{
    Translate(zo_vector2d(x, y), speed);
}

void WGWidget::StopTranslate()
{
    mTranslating = 0;
}

void WGWidget::Scale(zo_vector2d target, float speed)
{
    mScaleTarget = target;
    mScaleSpeed = speed;
    mScaling = 1;
}

void WGWidget::Scale(float w, float h, float speed)
{
    Scale(zo_vector2d(w, h), speed);
}

void WGWidget::onBlinkCallBack(WGTimer *, void *data)
{
    WGWidget *w = static_cast<WGWidget *>(data);
    Color c = w->mColor;
    // Any alpha other than 255 counts as the dimmed half, so the next call restores 255.
    c.a = c.a == 255 ? w->mBlinkAlpha : 255;
    w->SetColor(c);
}

void WGWidget::Blink(float period, int alpha)
{
    mBlinkPeriod = period;
    mBlinkAlpha = alpha;
    if (period == 0.0f) {
        mBlinking = 0;
        if (mBlinkTimer)
            mBlinkTimer->Stop();
        // The blink may stop in its dimmed half, so the alpha is put back to full; an alpha set
        // lower beforehand is not restored.
        mColor.a = 255;
        return;
    }
    mBlinking = 1;
    if (!mBlinkTimer) {
        mBlinkTimer = new WGTimer;
        if (!mBlinkTimer)
            return;
        // Done once, when the timer is created, so repeated Blink calls do not list it twice.
        mTimers.push_back(mBlinkTimer);
    }
    // set up again each time, so a blink switched off starts again at the new period
    mBlinkTimer->Init(period, 1, 1, "BlinkTimer", 0, nullptr, nullptr, onBlinkCallBack, this);
    mBlinkTimer->Start();
}

void WGWidget::ActiveTimers(int on)
{
    for (WGTimer *t : mTimers) {
        if (on == 1)
            t->Start();
        else
            t->Stop();
    }
}

zo_vector2d WGWidget::GetLabelPosition(zo_vector2d label, E_TEXT_ALIGNMENT align, int centredLine)
{
    return GetLabelPosition(zo_vector2d(mWidth, mHeight), mPosition, label, align, centredLine);
}

zo_vector2d WGWidget::GetLabelPosition(zo_vector2d S, zo_vector2d P, zo_vector2d L,
                                       E_TEXT_ALIGNMENT a, int c)
{
    // The margin comes from the width and serves both axes. Box 100 by 40 at (10, 20), text 30 by
    // 10, top right: m is 5, x is 10 + 100 - 30 - 5 = 75 and y is 25. As a centred line m is 0.1,
    // so x is 79.9 and y is 20.1 - 5 = 15.1.
    float m = 5.0f * S.x / 100.0f;
    if (c && m > 0.1f)
        m = 0.1f;
    const float cx = P.x + (S.x - L.x) * 0.5f, cy = P.y + (S.y - L.y) * 0.5f;
    const float lx = P.x + m, rx = P.x + S.x - L.x - m;
    const float ty = P.y + m, by = P.y + S.y - L.y - m;
    const float xs[3] = {cx, lx, rx};
    const float ys[3] = {cy, ty, by};
    static const int column[9] = {0, 1, 2, 1, 0, 2, 1, 0, 2};
    static const int row[9] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
    // An unknown alignment gives the screen's origin, not the box's corner.
    if (a < 0 || a > 8)
        return zo_vector2d(0.0f, 0.0f);
    zo_vector2d out(xs[column[a]], ys[row[a]]);
    if (c)
        out.y -= L.y * 0.5f;
    return out;
}
