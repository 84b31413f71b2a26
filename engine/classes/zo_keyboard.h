// Class-layer facade of the keyboard state. install takes an optional mode that the
// engine keyboard does not use (some callers pass one).
#pragma once

#include "engine/classes/zo_classforward.h"
#include "engine/media/zo_keyboard.h"

// clang-format off
#define ZO_KEYBOARD_CLASS(X) \
    X(keyboard, uninstall) \
    X(keyboard, isinstalled) \
    X(keyboard, gettable) \
    X(keyboard, cleartable) \
    X(keyboard, gettablevalue) \
    X(keyboard, settablevalue) \
    X(keyboard, gettranslation) \
    X(keyboard, settranslation) \
    X(keyboard, getkey) \
    X(keyboard, setkey) \
    X(keyboard, inkey) \
    X(keyboard, outkey) \
    X(keyboard, getlastkey) \
    X(keyboard, setlastkey)
// clang-format on

class zo_keyboard
{
public:
    zo_keyboard() = delete;
    ZO_KEYBOARD_CLASS(ZO_CLASS_STATIC)
    static void install(int32_t mode = 0)
    {
        (void)mode;
        zo_keyboard_install();
    }
};
