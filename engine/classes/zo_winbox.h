// Class-layer facade of the window toolkit: install and theme, fonts and text, and
// the console channel.
#pragma once

#include "engine/classes/zo_classforward.h"
#include "engine/winbox/zo_winbox.h"

// clang-format off
#define ZO_WINBOX_CLASS(X) \
    X(winbox, install) \
    X(winbox, uninstall) \
    X(winbox, isinstalled) \
    X(winbox, getcolor0) \
    X(winbox, getcolor1) \
    X(winbox, getcolor2) \
    X(winbox, getcolor3) \
    X(winbox, getcolor4) \
    X(winbox, insertfont) \
    X(winbox, freefont) \
    X(winbox, replacefont) \
    X(winbox, getfontsizex) \
    X(winbox, getfontsizey) \
    X(winbox, getfonttype) \
    X(winbox, getfontcellsize) \
    X(winbox, getfonttextsize) \
    X(winbox, getnamedfont) \
    X(winbox, getfontname) \
    X(winbox, createicon) \
    X(winbox, getsyntaxcolorfont) \
    X(winbox, printfont) \
    X(winbox, printfontextended) \
    X(winbox, printpasswordfont) \
    X(winbox, inputfont) \
    X(winbox, inputfontdynamic) \
    X(winbox, inputpasswordfont) \
    X(winbox, printconsol)
// clang-format on

class zo_winbox
{
public:
    // With the constructor deleted there are no instances, and so no per-object state: callers use
    // the class name alone.
    zo_winbox() = delete;
    // The row list is the single place that decides what the class offers. Each row hands
    // ZO_CLASS_STATIC the prefix winbox and a function name, so a row has to match a name that the
    // macro can resolve.
    ZO_WINBOX_CLASS(ZO_CLASS_STATIC)
};
