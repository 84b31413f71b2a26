// Test helper: scripted input through the stand-in's host input source. Each helper
// queues whole polls; the engine takes one poll at every input read (zo_driver_readinput)
// and every screen flush, and typed keys wait until zo_keyboard_inkey reads them. When
// everything queued is used up, zo_mouse_isinputclosed answers 1 and every modal loop
// ends (as with Escape or a window's close), so no test waits for input.
#pragma once

#include <cstdint>
#include <string>

#include "platform/sdk/sdk.h"
#include "platform/sdk/sdk_input.h"

namespace zotest
{

enum { InputLeft = SDK_INPUT_LEFT, InputMiddle = SDK_INPUT_MIDDLE, InputRight = SDK_INPUT_RIGHT };

// One poll: the pointer moves to (x, y).
inline void inputMove(int32_t x, int32_t y)
{
    sdk_input_endpoll();
    sdk_input_move(x, y);
    sdk_input_endpoll();
}

// Two polls: the pointer at (x, y) with the button pressed, then the button released
// (the engine sees the states 1, then 3).
inline void inputClick(int32_t x, int32_t y, int32_t button = InputLeft)
{
    sdk_input_endpoll();
    sdk_input_move(x, y);
    sdk_input_button(button, 1);
    sdk_input_endpoll();
    sdk_input_button(button, 0);
    sdk_input_endpoll();
}

// One poll per character of the text (codes 32..127; others are skipped), as a person
// types: the pointer's per-frame peek pushes a key back, and a pushed-back key gives way
// to the driver's next one, so several keys typed in one poll would lose all but the last.
inline void inputText(const std::string &text)
{
    sdk_input_endpoll();
    for (unsigned char c : text) {
        sdk_input_type(c);
        sdk_input_endpoll();
    }
}

// One poll typing a single key code: 8 backspace, 13 enter, 27 escape, 32..127 ...
inline void inputTypeKey(int32_t code)
{
    sdk_input_endpoll();
    sdk_input_type(code);
    sdk_input_endpoll();
}

// Two polls: logical key 0..81 down, then up.
inline void inputPressKey(int32_t key)
{
    sdk_input_endpoll();
    sdk_input_key(key, 1);
    sdk_input_endpoll();
    sdk_input_key(key, 0);
    sdk_input_endpoll();
}

// `polls` polls in which nothing happens.
inline void inputWait(int32_t polls)
{
    sdk_input_wait(polls);
}

// Polls and typed keys queued and not yet taken.
inline int32_t inputPending()
{
    return sdk_input_pending();
}

// Two polls: remote button(s) (SDK_REMOTE_* bits) held, then let go; the engine's
// joystick sees them one flush after each poll.
inline void inputRemotePress(int32_t remote, uint32_t buttons)
{
    sdk_input_endpoll();
    sdk_input_remotebutton(remote, buttons, 1);
    sdk_input_endpoll();
    sdk_input_remotebutton(remote, buttons, 0);
    sdk_input_endpoll();
}

// One poll: the remote's pointer at (x, y), each axis -1..1 with 0 0 the screen centre.
inline void inputRemotePoint(int32_t remote, float x, float y)
{
    sdk_input_endpoll();
    sdk_input_remotepointer(remote, x, y);
    sdk_input_endpoll();
}

// One poll: the remote connects (with or without a nunchuk) or goes.
inline void inputRemoteConnect(int32_t remote, bool connected, bool nunchuk = true)
{
    sdk_input_endpoll();
    sdk_input_remoteconnect(remote, connected ? 1 : 0, nunchuk ? 1 : 0);
    sdk_input_endpoll();
}

// The frame shown now as a PNG file; false without a frame.
inline bool inputSaveFrame(const std::string &path)
{
    return sdk_saveframe(path.c_str()) == 0;
}

} // namespace zotest
