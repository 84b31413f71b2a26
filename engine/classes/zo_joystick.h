// Class-layer facade of the joystick state, through which the platform's input poll
// writes and the framework reads it.
#pragma once

#include "engine/classes/zo_classforward.h"
#include "engine/media/zo_joystick.h"

// clang-format off
#define ZO_JOYSTICK_CLASS(X) \
    X(joystick, getdeltax) \
    X(joystick, getdeltay) \
    X(joystick, getdeltaz) \
    X(joystick, setdeltax) \
    X(joystick, setdeltay) \
    X(joystick, setdeltaz) \
    X(joystick, getbutton) \
    X(joystick, setbutton)
// clang-format on

class zo_joystick
{
public:
    zo_joystick() = delete;
    ZO_JOYSTICK_CLASS(ZO_CLASS_STATIC)
};
