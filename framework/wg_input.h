// What button b of player p is doing this frame: one numbering of every button
// (eButtons) over the remote device and the remote-as-mouse device, the once-a-frame
// service of every input device, and the connection callback that keeps the third
// and fourth remotes off.
#pragma once

#include <cstdint>

#include "engine/classes/zo_singleton.h"
#include "framework/we_input.h"

class WGInput : public zo_singleton<WGInput>
{
public:
    // 0-81 keyboard keys (always up here), 82 + a remote button name, 95-100 no
    // button, 101 and up the remote-as-mouse device's buttons.
    enum eButtons {
        KeyLast = 81,
        PadLeft = 82,
        PadRight = 83,
        PadDown = 84,
        PadUp = 85,
        Plus = 86,
        Two = 87,
        One = 88,
        B = 89,
        A = 90,
        Minus = 91,
        Home = 92,
        NunchuckC = 93,
        NunchuckZ = 94,
        MouseFirst = 101,
    };

    // Takes the manager's default remote-as-mouse and remote devices and registers
    // the connection callback for channels 0 to 3.
    WGInput();
    ~WGInput() override {}

    // Services every input device once.
    static void Update();
    WEInputDevice::ButtonState::Code GetButtonState(int button, int player) const;
    // A remote that connects on channel 2 or 3 is stopped and disconnected.
    static void connectCallback(int32_t chan, int32_t reason);

private:
    WEMouseInterface *mMouse;
    WEWiimote *mWiimote;
};
