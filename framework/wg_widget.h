// Widgets: the elements of the framework's screens. A widget is a rectangle in screen
// units (256 across, 256 down) with a depth, a colour, a name, three optional sounds,
// an event callback, children and timers, and three animations (move, resize, blink).
// Widgets are built from description records filled by code or read from a screen
// configuration file.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/3d/render/zo_render.h"
#include "engine/classes/zo_string.h"
#include "framework/we_string.h"
#include "framework/wg_input.h"
#include "framework/wg_vector.h"

struct zo_tfield;
class WGTimer;
class WGWidget;

// 0 press, 1 release, 4 enter, 5 exit: the events the framework sends.
enum WGEventType {
    WG_EVENT_PRESS = 0,
    WG_EVENT_RELEASE = 1,
    WG_EVENT_ENTER = 4,
    WG_EVENT_EXIT = 5
};

// 0 centred, 1 left, 2 right, 3 top left, 4 top, 5 top right, 6 bottom left, 7 bottom,
// 8 bottom right.
enum E_TEXT_ALIGNMENT {
    ALIGN_CENTER = 0,
    ALIGN_LEFT = 1,
    ALIGN_RIGHT = 2,
    ALIGN_TOP_LEFT = 3,
    ALIGN_TOP = 4,
    ALIGN_TOP_RIGHT = 5,
    ALIGN_BOTTOM_LEFT = 6,
    ALIGN_BOTTOM = 7,
    ALIGN_BOTTOM_RIGHT = 8,
};

// 1 lets the event take its normal course.
typedef int (*WGWidgetCallBack)(WGWidget *widget, WGEventType type, WGInput::eButtons button,
                                void *data);

// What Create copies into a widget.
class WGWidgetDesc
{
public:
    WGWidgetDesc();
    virtual ~WGWidgetDesc() {}

    float x = 0.0f, y = 0.0f;
    float z; // the driver's near limit
    float width = 0.0f, height = 0.0f;
    int32_t r = 255, g = 255, b = 255, a = 255;
    int32_t renderType = ZO_RENDER_MAPALPHA;
    WEString name;
    // Empty: no sound.
    WEString enteredSoundName;
    WEString exitedSoundName;
    WEString clickedSoundName;
};

class WGWidget
{
public:
    static constexpr char source[] = "wg_widget.h";

    // 0 normal, 1 rolled over, 2 pressed, 3 disabled.
    enum WidgetState { eNormal = 0, eRollOver = 1, ePressed = 2, eDisabled = 3 };

    WGWidget();
    virtual ~WGWidget();
    WGWidget(const WGWidget &) = delete;
    WGWidget &operator=(const WGWidget &) = delete;

    // Copies the description's geometry, colour, render type, name and sounds. 1.
    virtual int Create(WGWidgetDesc *desc);
    // The animations, once a frame, only while visible.
    virtual void Update();
    // Keys "Name_<n>", "Position_<n>", "Dimension_<n>", "Color_<n>" and the three sound
    // names; a missing number reads 0 and a missing text empty.
    virtual void FillWidgetDescFromField(zo_tfield *field, WGWidgetDesc *desc, int n);
    virtual int Render() { return 1; }
    // Disabled or hidden: 1 and nothing else. Otherwise state, cursor 0, sound, then
    // the callback, whose answer decides.
    virtual int OnEvent(WGEventType type, WGInput::eButtons button);
    // Bounds included.
    virtual int Contains(zo_vector2d p);
    // A child under p answers 1 first; else 0 when disabled or hidden; else Contains.
    virtual int IsUnderPosition(zo_vector2d p);
    virtual int IsUnderCursor();
    virtual int IsUnderCursor(unsigned int cursor);
    virtual void Resize(zo_vector2d size);
    virtual void SetEnabled(int enabled);
    virtual void SetColor(Color color);
    virtual void MoveTo(zo_vector2d p);
    virtual void MoveTo(float x, float y);
    virtual void HCenterTo(float x, float w);
    // Null: the screen, taken as 255 units wide.
    virtual void HCenterTo(WGWidget *other);
    virtual void VCenterTo(float y, float h);
    virtual void VCenterTo(WGWidget *other);
    virtual void AlignTo(WGWidget *other, E_TEXT_ALIGNMENT align, float dx, float dy);
    virtual void UpdateInitialPosition();
    virtual void Translate(zo_vector2d target, float speed);
    virtual void Translate(float x, float y, float speed);
    virtual void StopTranslate();
    virtual void Scale(zo_vector2d target, float speed);
    virtual void Scale(float w, float h, float speed);
    // Period 0 ends the blink at alpha 255; any other period toggles the alpha between
    // 255 and alpha every period.
    virtual void Blink(float period, int alpha);
    // Starts (1) or stops every timer of the list.
    virtual void ActiveTimers(int on);
    virtual void SetRenderType(int type) { mRenderType = type; }

    void Move(zo_vector2d d) { MoveTo(mPosition.x + d.x, mPosition.y + d.y); }
    void SetX(float x) { mPosition.x = x; }
    void SetY(float y) { mPosition.y = y; }
    void SetWidth(float w) { mWidth = w; }
    void SetHeight(float h) { mHeight = h; }
    void SetZIndex(float z) { mZIndex = z; }
    float GetX() const { return mPosition.x; }
    float GetY() const { return mPosition.y; }
    zo_vector2d GetPosition() const { return mPosition; }
    float GetWidth() const { return mWidth; }
    float GetHeight() const { return mHeight; }
    zo_vector2d GetDimension() const { return zo_vector2d(mWidth, mHeight); }
    float GetZIndex() const { return mZIndex; }
    char *GetName() { return mName.getstrbuffer(); }
    Color GetColor() const { return mColor; }
    void SetAlpha(int alpha) { mColor.a = alpha; }
    int IsEnabled() const { return mEnabled; }
    void SetVisible(int visible) { mVisible = visible; }
    int IsVisible() const { return mVisible; }
    int IsScaling() const { return mScaling; }
    int IsTranslating() const { return mTranslating; }
    int GetState() const { return mState; }
    int GetRenderType() const { return mRenderType; }
    zo_vector2d GetInitialPosition() const { return mInitialPosition; }
    zo_vector2d GetInitialDimension() const { return mInitialDimension; }
    void SetWidgetCallBack(WGWidgetCallBack callback, void *data)
    {
        mCallBack = callback;
        mCallBackData = data;
    }
    // Keeps the offset to parent while neither moving nor resizing.
    void FollowParent(WGWidget *parent);
    // Children are deleted with the widget.
    void AddChild(WGWidget *child);
    std::vector<WGTimer *> &GetTimers() { return mTimers; }

    // Where a text of size label sits in this widget (see the box form).
    zo_vector2d GetLabelPosition(zo_vector2d label, E_TEXT_ALIGNMENT align, int centredLine);
    // Margin 5 % of the box width (0.1 at most for a centred line, which is also
    // raised by half the text height).
    static zo_vector2d GetLabelPosition(zo_vector2d box, zo_vector2d boxPosition, zo_vector2d label,
                                        E_TEXT_ALIGNMENT align, int centredLine);

    // Element index of a comma-separated description value: 0 when the key is missing
    // or has fewer elements (never the whole value, which the field reader gives for an
    // index past the last element).
    static int ElementInt(zo_tfield *field, const char *key, int index);
    static float ElementFloat(zo_tfield *field, const char *key, int index);

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block);

protected:
    // Interface factor x speed x the last frame's milliseconds.
    static float Step(float speed);
    // One value heading for target by step; answers whether it still moves. shift
    // receives how far the value's low edge moves to keep its centre.
    static bool StepTowards(float &value, float target, float step, float *shift);
    static void onBlinkCallBack(WGTimer *timer, void *widget);
    void PlaySound(const WEString &name);
    void FollowParentStep();

    zo_vector2d mParentOffset;
    int32_t mFollowParent = 0;
    WGWidget *mParent = nullptr;
    int32_t mState = eNormal;
    zo_vector2d mInitialPosition;
    zo_vector2d mInitialDimension;
    Color mInitialColor{255, 255, 255, 255};
    zo_vector2d mPosition;
    float mZIndex;
    float mHeight = 0.0f;
    float mWidth = 0.0f;
    Color mColor{255, 255, 255, 255};
    int32_t mRenderType = ZO_RENDER_MAPALPHA;
    zo_string mName;
    int32_t mVisible = 1;
    int32_t mEnabled = 1;
    int32_t mTranslating = 0;
    int32_t mScaling = 0;
    int32_t mBlinking = 0;
    float mTranslateSpeed = 0.0f;
    float mScaleSpeed = 0.0f;
    float mBlinkPeriod = 0.0f;
    int32_t mBlinkAlpha = 0;
    zo_vector2d mTranslateTarget;
    zo_vector2d mScaleTarget;
    WGTimer *mBlinkTimer = nullptr;
    WEString mEnteredSound;
    WEString mExitedSound;
    WEString mClickedSound;
    WGWidgetCallBack mCallBack = nullptr;
    void *mCallBackData = nullptr;
    std::vector<WGWidget *> mChildren;
    std::vector<WGTimer *> mTimers;
};
