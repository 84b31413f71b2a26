// The framework's input layer: devices that compare what they read this frame with
// what they read last frame, keep the new states and tell their listeners about each
// change; the manager that services them all once a frame; the remote device over the
// engine's joysticks and the low driver's pad status records.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/classes/zo_singleton.h"
#include "framework/wg_vector.h"

class WEInputManager;

class WEInputDevice
{
public:
    struct Device {
        enum Code { Keyboard = 0, Mouse = 1, Wiimote = 2, MotionInterpreter = 3, WiimoteMouse = 4 };
    };
    enum { NbDeviceCode = 5, NbDeviceIndex = 4 };
    // The engine's own devices number their states otherwise (1 pressed, 2 held,
    // 3 released).
    struct ButtonState {
        enum Code { Up = 0, Held = 1, JustReleased = 2, JustPressed = 3 };
    };

    class InputEvent
    {
    public:
        explicit InputEvent(const WEInputDevice *sender) : mSender(sender) {}
        virtual ~InputEvent() {}
        const WEInputDevice *mSender;
    };

    class InputEventListener
    {
    public:
        virtual ~InputEventListener() {}
        virtual void OnEvent(const InputEvent &event) = 0;
        // The device this listener is attached to is being destroyed.
        virtual void OnSourceDeleted(const WEInputDevice &) {}
    };

    // Registers the device with the manager (made on first use).
    WEInputDevice();
    // Leaves the manager's serviced set and its index-0 table entry.
    virtual ~WEInputDevice();
    WEInputDevice(const WEInputDevice &) = delete;
    WEInputDevice &operator=(const WEInputDevice &) = delete;
    virtual void Service() {}

    // A new device of the code, registered; null for any other code.
    static WEInputDevice *CreateDevice(Device::Code code);

    // Each listener at most once; events reach them in the order they were added.
    void AddListener(InputEventListener &listener);
    void RemoveListener(InputEventListener &listener);
    void TriggerEvent(const InputEvent &event) const;
    int32_t GetListenerCount() const { return (int32_t)mListeners.size(); }

    // The state that follows stored state s when the control is down now or not.
    static ButtonState::Code NextState(ButtonState::Code s, bool down);

private:
    friend class WEInputManager;
    std::vector<InputEventListener *> mListeners;
    WEInputManager *mManager; // the manager it registered with, null once it is gone
};

class WEInputManager : public zo_singleton<WEInputManager>
{
public:
    // Deletes every device of the table; devices made outside it stay, unregistered.
    ~WEInputManager() override;

    // Service() of every registered device once.
    void Service();
    WEInputDevice *GetDefaultDevice(WEInputDevice::Device::Code code);
    // The table entry, created when empty; null for a code outside 0..4 or an index
    // outside 0..3.
    WEInputDevice *GetDevice(WEInputDevice::Device::Code code, int index);
    void AddInputDevice(WEInputDevice &device, int index);
    // Leaves the serviced set; every table entry of that index that holds it is cleared.
    void RemoveInputDevice(WEInputDevice &device, int index);
    int32_t GetDeviceCount() const { return (int32_t)mDevices.size(); }

private:
    std::vector<WEInputDevice *> mDevices;
    WEInputDevice *mTable[WEInputDevice::NbDeviceCode][WEInputDevice::NbDeviceIndex] = {};
};

class WEKeyboard : public WEInputDevice
{
public:
    enum { NbKey = 82 };
    class KeyboardEvent : public InputEvent
    {
    public:
        KeyboardEvent(const WEInputDevice *s, int32_t key, ButtonState::Code state)
            : InputEvent(s), mKey(key), mState(state)
        {
        }
        int32_t mKey;
        ButtonState::Code mState;
    };
    void Service() override;
    ButtonState::Code GetKeyState(int key) const;

private:
    ButtonState::Code mKeys[NbKey] = {};
};

class WEMouseInterface : public WEInputDevice
{
public:
    class MouseEvent : public InputEvent
    {
    public:
        MouseEvent(const WEInputDevice *s, int32_t x, int32_t y) : InputEvent(s), mX(x), mY(y) {}
        int32_t mX, mY;
    };
    class MouseMoveEvent : public MouseEvent
    {
    public:
        MouseMoveEvent(const WEInputDevice *s, int32_t x, int32_t y, int32_t dx, int32_t dy)
            : MouseEvent(s, x, y), mDx(dx), mDy(dy)
        {
        }
        int32_t mDx, mDy;
    };
    class MouseButtonEvent : public MouseEvent
    {
    public:
        MouseButtonEvent(const WEInputDevice *s, int32_t x, int32_t y, int32_t button,
                         ButtonState::Code state)
            : MouseEvent(s, x, y), mButton(button), mState(state)
        {
        }
        int32_t mButton;
        ButtonState::Code mState;
    };
    virtual ButtonState::Code GetButtonState(int button) const = 0;
    virtual void GetPosition(int &x, int &y) const = 0;
};

class WEMouse : public WEMouseInterface
{
public:
    // Starts at the engine mouse's position.
    WEMouse();
    void Service() override;
    ButtonState::Code GetButtonState(int button) const override;
    void GetPosition(int &x, int &y) const override;

private:
    ButtonState::Code mButtons[2] = {};
    int32_t mX, mY;
};

// The four remotes' buttons, pointers and accelerations, read without keeping state:
// buttons and sticks from the engine joystick of pad r, the pointer and accelerations
// from the low driver's newest pad status record of remote r.
class WEWiimoteHardware
{
public:
    bool IsButtonPressed(int name, int r) const;
    // The pointer in screen pixels, (0, 0) the top-left corner and the centred
    // pointer the screen's centre; valid unless the record cannot be had.
    void GetIRDot(int r, bool &valid, float &x, float &y) const;
    zo_vector3d GetWiimoteAccel(int r) const;
    zo_vector3d GetNunchuckAccel(int r) const;
    zo_vector2d GetNunchuckAxis(int r) const;
    void Service() const {}
};

class WEWiimote : public WEInputDevice
{
public:
    struct Button {
        enum Name { Left = 0, Right, Down, Up, Plus, Two, One, B, A, Minus, Home, C, Z, NbName };
    };
    enum { NbRemote = 4 };
    struct IRDot {
        bool valid;
        float x, y;
    };

    // The remote's number is not carried: the per-remote states tell remotes apart.
    class ButtonEvent : public InputEvent
    {
    public:
        ButtonEvent(const WEInputDevice *s, Button::Name button, ButtonState::Code state)
            : InputEvent(s), mButton(button), mState(state)
        {
        }
        Button::Name mButton;
        ButtonState::Code mState;
    };
    class IREvent : public InputEvent
    {
    public:
        IREvent(const WEInputDevice *s, const IRDot *dots) : InputEvent(s), mDots(dots) {}
        const IRDot *mDots; // the device's four dots
    };
    class AccelEvent : public InputEvent
    {
    public:
        AccelEvent(const WEInputDevice *s, const zo_vector3d &accel) : InputEvent(s), mAccel(accel)
        {
        }
        zo_vector3d mAccel;
    };
    class AxisEvent : public InputEvent
    {
    public:
        AxisEvent(const WEInputDevice *s, float x, float y) : InputEvent(s), mX(x), mY(y) {}
        float mX, mY;
    };

    // Buttons (name by name over the four remotes), then one pointer event for all
    // dots, then remote 0's acceleration, Nunchuk stick and Nunchuk acceleration.
    // Values are compared exactly: any change sends, no change sends nothing.
    void Service() override;
    void ServiceButtons();
    void ServiceWiimoteIR();

    // Up for a name or remote outside the table.
    ButtonState::Code GetButtonState(Button::Name name, int remote) const;
    const IRDot *GetIRDots(int) const { return mDots; }
    // Read now, not the values last sent.
    zo_vector3d GetWiimoteAccel(int remote) const { return mHardware.GetWiimoteAccel(remote); }
    zo_vector3d GetNunchuckAccel(int remote) const { return mHardware.GetNunchuckAccel(remote); }
    bool IsConnected() const { return true; }

private:
    WEWiimoteHardware mHardware;
    ButtonState::Code mButtons[Button::NbName][NbRemote] = {};
    IRDot mDots[NbRemote] = {};
    zo_vector3d mAccel, mNunchuckAccel;
    float mStickX = 0.0f, mStickY = 0.0f;
};

// A mouse driven by other devices' events: the mean pointer of remotes 0 and 1 (in
// screen pixels) and A or B as its buttons, once attached to a remote device.
class WEWiimoteMouse : public WEMouseInterface
{
public:
    class WiimoteEventListener : public InputEventListener
    {
    public:
        explicit WiimoteEventListener(WEWiimoteMouse *owner) : mOwner(owner) {}
        void OnEvent(const InputEvent &event) override;
        void OnSourceDeleted(const WEInputDevice &source) override;
        WEWiimoteMouse *mOwner;
    };
    enum { NbSource = 2 };

    WEWiimoteMouse() : mListener(this) {}
    // Takes its listener off its sources.
    ~WEWiimoteMouse() override;
    // Listens to the source (at most two); false when both places are taken.
    bool Attach(WEInputDevice &source);
    // No event changes its one button: always up.
    ButtonState::Code GetButtonState(int) const override { return mButton; }
    void GetPosition(int &x, int &y) const override;

private:
    ButtonState::Code mButton = ButtonState::Up;
    int32_t mX = 0, mY = 0;
    WiimoteEventListener mListener;
    WEInputDevice *mSources[NbSource] = {};
};

// Per-player queries over the four remote devices of the manager's table.
class WEGameController : public zo_singleton<WEGameController>
{
public:
    WEGameController();
    ~WEGameController() override {}
    // Player p's dot as remote device p stored it at its last service (pixels).
    zo_vector2d GetWiimoteAbsolutePosition(int player) const;
    zo_vector3d GetWiimoteAccel(int player) const;
    zo_vector3d GetNunchuckAccel(int player) const;

private:
    WEWiimote *mWiimotes[WEWiimote::NbRemote] = {};
};
