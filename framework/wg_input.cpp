// Player button states and the remote connection callback.
#include "framework/wg_input.h"

#include "platform/sdk/kpad.h"
#include "platform/sdk/wpad.h"

namespace
{

// The game is played with at most two remotes.
const int32_t k_firstrefusedchannel = 2;

} // namespace

// Reads button states from two devices fetched once here, and turns away remotes on the higher
// channels. Update services the devices that GetButtonState then reads.
WGInput::WGInput()
{
    WEInputManager *manager = WEInputManager::getinstance();
    mMouse = static_cast<WEMouseInterface *>(
        manager->GetDefaultDevice(WEInputDevice::Device::WiimoteMouse));
    mWiimote = static_cast<WEWiimote *>(manager->GetDefaultDevice(WEInputDevice::Device::Wiimote));
    for (int32_t chan = 0; chan < WPAD_MAX_CONTROLLERS; chan++)
        KPADSetConnectCallback(chan, &WGInput::connectCallback);
}

void WGInput::Update()
{
    WEInputManager::getinstance()->Service();
}

WEInputDevice::ButtonState::Code WGInput::GetButtonState(int button, int player) const
{
    // The remote's own names start at 0, so A (90) becomes name 8.
    if (button >= PadLeft && button <= NunchuckZ)
        return mWiimote->GetButtonState(WEWiimote::Button::Name(button - PadLeft), player);
    if (button >= MouseFirst)
        return mMouse->GetButtonState(button - MouseFirst);
    return WEInputDevice::ButtonState::Up;
}

void WGInput::connectCallback(int32_t chan, int32_t reason)
{
    // Reasons other than WPAD_ERR_NONE are ignored, and channels 0 and 1 stay connected.
    if (reason != WPAD_ERR_NONE || chan < k_firstrefusedchannel)
        return;
    WPADControlMotor(chan, WPAD_MOTOR_STOP);
    WPADDisconnect(chan);
}
