// Input devices, their manager and the remote device.
#include "framework/we_input.h"

#include <algorithm>

#include "engine/classes/zo_driver.h"
#include "engine/classes/zo_joystick.h"
#include "engine/classes/zo_keyboard.h"
#include "engine/classes/zo_mouse.h"
#include "engine/classes/zo_screen.h"
#include "engine/kernel/zo_extcodes.h"
#include "framework/we_motion.h"
#include "platform/sdk/kpad.h"

namespace
{

// Engine button states: 1 pressed since the last poll, 2 held, 3 released since it.
bool enginedown(int32_t state)
{
    // Folds the engine's codes to plain down or up: 1 and 2 count as down, 3 and anything else as
    // up. The edges are worked out again by NextState against each device's own stored state.
    return state == 1 || state == 2;
}

// The joystick button of each remote button name from plus on (the cross pad is stick 0).
// clang-format off
const int32_t k_joybuttons[] = {
    4, // plus
    3, // two
    2, // one
    1, // B
    0, // A
    5, // minus
    6, // HOME
    7, // C
    8, // Z
};
// clang-format on

const KPADStatus *padstatus(int r)
{
    if (r < 0 || r >= WEWiimote::NbRemote)
        return nullptr;
    // The status channels are numbered consecutively, so the remote's index is added to the first
    // one. The range check above keeps r from reaching a different channel.
    return static_cast<const KPADStatus *>(zo_driver::extgetvoid(ZO_EXT_PADSTATUS0 + r));
}

// Exact comparison without tolerance: the smallest change in one component counts as a new value
// and leads to an event.
bool samevector(const zo_vector3d &a, const zo_vector3d &b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

} // namespace

WEInputDevice::WEInputDevice() : mManager(WEInputManager::getinstance())
{
    // Only the address is stored here, so registering before the derived part is constructed does
    // no harm. Devices made outside the manager's table are registered and serviced the same way.
    mManager->AddInputDevice(*this, 0);
}

WEInputDevice::~WEInputDevice()
{
    // Works on a copy because a listener may call RemoveListener from OnSourceDeleted. The derived
    // part of the device is already destroyed by now, so listeners should use the reference for
    // its address only.
    std::vector<InputEventListener *> listeners = mListeners;
    for (InputEventListener *l : listeners)
        l->OnSourceDeleted(*this);
    // The manager clears mManager when it is destroyed before the device.
    if (mManager)
        mManager->RemoveInputDevice(*this, 0);
}

// The caller owns the new device; GetDevice hands it to the manager's table. An unlisted code
// gives null.
WEInputDevice *WEInputDevice::CreateDevice(Device::Code code)
{
    switch (code) {
    case Device::Keyboard:
        return new WEKeyboard;
    case Device::Mouse:
        return new WEMouse;
    case Device::Wiimote:
        return new WEWiimote;
    case Device::MotionInterpreter:
        return new WEMotionInterpreter;
    case Device::WiimoteMouse:
        return new WEWiimoteMouse;
    }
    return nullptr;
}

void WEInputDevice::AddListener(InputEventListener &listener)
{
    // A listener is held once however often it is added, so one event reaches it once.
    if (std::find(mListeners.begin(), mListeners.end(), &listener) == mListeners.end())
        mListeners.push_back(&listener);
}

void WEInputDevice::RemoveListener(InputEventListener &listener)
{
    auto it = std::find(mListeners.begin(), mListeners.end(), &listener);
    if (it != mListeners.end())
        mListeners.erase(it);
}

void WEInputDevice::TriggerEvent(const InputEvent &event) const
{
    // a listener may leave the set while the event is delivered
    std::vector<InputEventListener *> listeners = mListeners;
    for (InputEventListener *l : listeners)
        if (std::find(mListeners.begin(), mListeners.end(), l) != mListeners.end())
            l->OnEvent(event);
}

// The Just states last a single poll. Starting from Up, the polls down, down, up, up give
// JustPressed, Held, JustReleased, Up.
WEInputDevice::ButtonState::Code WEInputDevice::NextState(ButtonState::Code s, bool down)
{
    bool was = s == ButtonState::JustPressed || s == ButtonState::Held;
    if (down)
        return was ? ButtonState::Held : ButtonState::JustPressed;
    return was ? ButtonState::JustReleased : ButtonState::Up;
}

WEInputManager::~WEInputManager()
{
    for (auto &row : mTable)
        for (WEInputDevice *&entry : row) {
            // The slot is emptied before the delete because the device's destructor calls back
            // into RemoveInputDevice, which searches this table.
            WEInputDevice *device = entry;
            entry = nullptr;
            delete device;
        }
    // What is left in the list was not owned by the table. Those devices outlive the manager, so
    // they must not call it from their destructors.
    for (WEInputDevice *device : mDevices)
        device->mManager = nullptr;
}

void WEInputManager::Service()
{
    // Indexed, with the size read again on each turn, because a device created during a Service
    // call is appended to this vector and could invalidate iterators. It is then serviced in the
    // same pass.
    for (size_t i = 0; i < mDevices.size(); i++)
        mDevices[i]->Service();
}

WEInputDevice *WEInputManager::GetDefaultDevice(WEInputDevice::Device::Code code)
{
    return GetDevice(code, 0);
}

WEInputDevice *WEInputManager::GetDevice(WEInputDevice::Device::Code code, int index)
{
    if ((int)code < 0 || (int)code >= WEInputDevice::NbDeviceCode || index < 0 ||
        index >= WEInputDevice::NbDeviceIndex)
        return nullptr;
    // Devices are created on first request and kept in their slot, so later calls with the same
    // code and index return the same object. The constructor adds it to mDevices, which puts it
    // into the polling.
    WEInputDevice *&entry = mTable[code][index];
    if (!entry)
        entry = WEInputDevice::CreateDevice(code);
    return entry;
}

// The index is ignored here: the table slot is filled by GetDevice. Refusing duplicates keeps a
// device from being serviced twice in a pass.
void WEInputManager::AddInputDevice(WEInputDevice &device, int)
{
    if (std::find(mDevices.begin(), mDevices.end(), &device) == mDevices.end())
        mDevices.push_back(&device);
}

void WEInputManager::RemoveInputDevice(WEInputDevice &device, int index)
{
    auto it = std::find(mDevices.begin(), mDevices.end(), &device);
    if (it != mDevices.end())
        mDevices.erase(it);
    // An index outside the table still takes the device off the polling list; only the table stays
    // untouched.
    if (index < 0 || index >= WEInputDevice::NbDeviceIndex)
        return;
    for (auto &row : mTable)
        if (row[index] == &device)
            row[index] = nullptr;
}

void WEKeyboard::Service()
{
    for (int32_t k = 0; k < NbKey; k++) {
        // Events go out on state changes only. A key that was up and is then down for ten polls
        // sends four: JustPressed, Held, JustReleased and Up.
        ButtonState::Code s = NextState(mKeys[k], enginedown(zo_keyboard::getkey(k)));
        if (s == mKeys[k])
            continue;
        // Stored before the event, so a listener asking GetKeyState already sees the new state.
        mKeys[k] = s;
        TriggerEvent(KeyboardEvent(this, k, s));
    }
}

WEInputDevice::ButtonState::Code WEKeyboard::GetKeyState(int key) const
{
    return key >= 0 && key < NbKey ? mKeys[key] : ButtonState::Up;
}

// Starting at the current position keeps the first Service from reporting a jump.
WEMouse::WEMouse() : mX(zo_mouse::getposx()), mY(zo_mouse::getposy()) {}

void WEMouse::Service()
{
    int32_t x = zo_mouse::getposx(), y = zo_mouse::getposy();
    if (x != mX || y != mY) {
        // The deltas need the old position, so they are taken before it is overwritten: from x 100
        // to 110, dx is 10. Movement is handled before the buttons, so button events carry the new
        // position.
        int32_t dx = x - mX, dy = y - mY;
        mX = x;
        mY = y;
        TriggerEvent(MouseMoveEvent(this, x, y, dx, dy));
    }
    // Index 0 is the left button and 1 the right; the same numbers go out in the MouseButtonEvent.
    const bool down[2] = {enginedown(zo_mouse::getleftbutton()),
                          enginedown(zo_mouse::getrightbutton())};
    for (int32_t b = 0; b < 2; b++) {
        ButtonState::Code s = NextState(mButtons[b], down[b]);
        if (s == mButtons[b])
            continue;
        mButtons[b] = s;
        TriggerEvent(MouseButtonEvent(this, mX, mY, b, s));
    }
}

WEInputDevice::ButtonState::Code WEMouse::GetButtonState(int button) const
{
    return button >= 0 && button < 2 ? mButtons[button] : ButtonState::Up;
}

void WEMouse::GetPosition(int &x, int &y) const
{
    x = mX;
    y = mY;
}

bool WEWiimoteHardware::IsButtonPressed(int name, int r) const
{
    // The cross pad counts as pressed only at full deflection of stick 0. Its y grows downwards,
    // so Up is -255 and Down is 255.
    switch (name) {
    case WEWiimote::Button::Left:
        return zo_joystick::getdeltax(r, 0) == -255;
    case WEWiimote::Button::Right:
        return zo_joystick::getdeltax(r, 0) == 255;
    case WEWiimote::Button::Down:
        return zo_joystick::getdeltay(r, 0) == 255;
    case WEWiimote::Button::Up:
        return zo_joystick::getdeltay(r, 0) == -255;
    default:
        // Guards the table lookup below. The table starts at Plus, so Plus itself reads entry 0,
        // joystick button 4; a name added to the enum needs an entry at the matching place.
        if (name < WEWiimote::Button::Plus || name >= WEWiimote::Button::NbName)
            return false;
        return enginedown(zo_joystick::getbutton(r, k_joybuttons[name - WEWiimote::Button::Plus]));
    }
}

void WEWiimoteHardware::GetIRDot(int r, bool &valid, float &x, float &y) const
{
    const KPADStatus *s = padstatus(r);
    // Valid means just that a status block was found. Without one, x and y are left as the caller
    // set them.
    valid = s != nullptr;
    if (!s)
        return;
    // Maps -1..1 to 0..screen size: on a screen 640 wide, 0 gives 320 and 1 gives 640.
    x = (s->pos.x * 0.5f + 0.5f) * (float)zo_screen::getsizex();
    y = (s->pos.y * 0.5f + 0.5f) * (float)zo_screen::getsizey();
}

zo_vector3d WEWiimoteHardware::GetWiimoteAccel(int r) const
{
    const KPADStatus *s = padstatus(r);
    // x and y change sign and z is kept; GetNunchuckAccel uses the same convention, so both must
    // change together.
    return s ? zo_vector3d(-s->acc.x, -s->acc.y, s->acc.z) : zo_vector3d();
}

zo_vector3d WEWiimoteHardware::GetNunchuckAccel(int r) const
{
    const KPADStatus *s = padstatus(r);
    return s ? zo_vector3d(-s->fsacc.x, -s->fsacc.y, s->fsacc.z) : zo_vector3d();
}

zo_vector2d WEWiimoteHardware::GetNunchuckAxis(int r) const
{
    return {(float)zo_joystick::getdeltax(r, 2), (float)-zo_joystick::getdeltay(r, 2)};
}

void WEWiimote::Service()
{
    mHardware.Service();
    // Buttons go before the dots, so a WEWiimoteMouse listening here sends its button events with
    // the position from before this poll's movement.
    ServiceButtons();
    ServiceWiimoteIR();
    // Acceleration and stick are polled for remote 0 only, unlike the buttons and dots, which are
    // read for each remote.
    zo_vector3d accel = mHardware.GetWiimoteAccel(0);
    if (!samevector(accel, mAccel)) {
        mAccel = accel;
        TriggerEvent(AccelEvent(this, accel));
    }
    zo_vector2d stick = mHardware.GetNunchuckAxis(0);
    if (stick.x != mStickX || stick.y != mStickY) {
        mStickX = stick.x;
        mStickY = stick.y;
        TriggerEvent(AxisEvent(this, stick.x, stick.y));
    }
    zo_vector3d nunchuck = mHardware.GetNunchuckAccel(0);
    if (!samevector(nunchuck, mNunchuckAccel)) {
        mNunchuckAccel = nunchuck;
        TriggerEvent(AccelEvent(this, nunchuck));
    }
}

void WEWiimote::ServiceButtons()
{
    for (int32_t name = 0; name < Button::NbName; name++)
        for (int32_t r = 0; r < NbRemote; r++) {
            ButtonState::Code &stored = mButtons[name][r];
            ButtonState::Code s = NextState(stored, mHardware.IsButtonPressed(name, r));
            if (s == stored)
                continue;
            stored = s;
            TriggerEvent(ButtonEvent(this, Button::Name(name), s));
        }
}

void WEWiimote::ServiceWiimoteIR()
{
    bool changed = false;
    for (int32_t r = 0; r < NbRemote; r++) {
        bool valid = false;
        float x = 0.0f, y = 0.0f;
        mHardware.GetIRDot(r, valid, x, y);
        // A dot without a status keeps its last coordinates and only loses its valid flag. That
        // change alone sends no event.
        mDots[r].valid = valid;
        if (valid && (x != mDots[r].x || y != mDots[r].y)) {
            mDots[r].x = x;
            mDots[r].y = y;
            changed = true;
        }
    }
    // One event carries the whole array after all remotes are read, so listeners never combine a
    // new dot with one not yet updated.
    if (changed)
        TriggerEvent(IREvent(this, mDots));
}

WEInputDevice::ButtonState::Code WEWiimote::GetButtonState(Button::Name name, int remote) const
{
    if ((int)name < 0 || name >= Button::NbName || remote < 0 || remote >= NbRemote)
        return ButtonState::Up;
    return mButtons[name][remote];
}

WEWiimoteMouse::~WEWiimoteMouse()
{
    // Sources still alive hold a pointer to mListener, a part of this object, and must drop it.
    // Slots of deleted sources were already emptied by OnSourceDeleted.
    for (WEInputDevice *source : mSources)
        if (source)
            source->RemoveListener(mListener);
}

bool WEWiimoteMouse::Attach(WEInputDevice &source)
{
    for (WEInputDevice *&slot : mSources)
        if (!slot || slot == &source) {
            slot = &source;
            source.AddListener(mListener);
            return true;
        }
    return false;
}

void WEWiimoteMouse::WiimoteEventListener::OnSourceDeleted(const WEInputDevice &source)
{
    // Goes through all slots without stopping at a match, so no pointer to the dying source
    // remains.
    for (WEInputDevice *&slot : mOwner->mSources)
        if (slot == &source)
            slot = nullptr;
}

void WEWiimoteMouse::GetPosition(int &x, int &y) const
{
    x = mX;
    y = mY;
}

void WEWiimoteMouse::WiimoteEventListener::OnEvent(const InputEvent &event)
{
    WEWiimoteMouse &m = *mOwner;
    if (auto *ir = dynamic_cast<const WEWiimote::IREvent *>(&event)) {
        // the dots are in screen pixels already: their mean is the position
        int32_t x = (int32_t)(0.5f * (ir->mDots[0].x + ir->mDots[1].x));
        int32_t y = (int32_t)(0.5f * (ir->mDots[0].y + ir->mDots[1].y));
        // Compared after truncation to whole pixels: dots at x 300 and 341 give 320.5, so 320, and
        // movement within that pixel sends nothing.
        if (x != m.mX || y != m.mY) {
            int32_t dx = x - m.mX, dy = y - m.mY;
            m.mX = x;
            m.mY = y;
            m.TriggerEvent(MouseMoveEvent(&m, x, y, dx, dy));
        }
    }
    if (auto *b = dynamic_cast<const WEWiimote::ButtonEvent *>(&event))
        if (b->mButton == WEWiimote::Button::A || b->mButton == WEWiimote::Button::B)
            m.TriggerEvent(MouseButtonEvent(&m, m.mX, m.mY, b->mButton, b->mState));
    // An attached mouse contributes its buttons only, translated to A for left and B for right.
    // The position sent is this device's own.
    if (auto *b = dynamic_cast<const MouseButtonEvent *>(&event))
        m.TriggerEvent(MouseButtonEvent(
            &m, m.mX, m.mY, b->mButton ? WEWiimote::Button::B : WEWiimote::Button::A, b->mState));
}

WEGameController::WEGameController()
{
    WEInputManager *manager = WEInputManager::getinstance();
    // The manager keeps ownership of these devices. GetDevice returns null for an index outside
    // its table, which is why the getters test the pointer.
    for (int32_t i = 0; i < WEWiimote::NbRemote; i++)
        mWiimotes[i] =
            static_cast<WEWiimote *>(manager->GetDevice(WEInputDevice::Device::Wiimote, i));
}

zo_vector2d WEGameController::GetWiimoteAbsolutePosition(int player) const
{
    if (player < 0 || player >= WEWiimote::NbRemote || !mWiimotes[player])
        return {};
    // Reads the dot at the player's own index, without looking at its valid flag, so a lost remote
    // still gives its last position.
    const WEWiimote::IRDot &d = mWiimotes[player]->GetIRDots(player)[player];
    return {d.x, d.y};
}

zo_vector3d WEGameController::GetWiimoteAccel(int player) const
{
    if (player < 0 || player >= WEWiimote::NbRemote || !mWiimotes[player])
        return {};
    return mWiimotes[player]->GetWiimoteAccel(player);
}

zo_vector3d WEGameController::GetNunchuckAccel(int player) const
{
    // The range test has to come first, since it protects the index into mWiimotes.
    if (player < 0 || player >= WEWiimote::NbRemote || !mWiimotes[player])
        return {};
    return mWiimotes[player]->GetNunchuckAccel(player);
}
