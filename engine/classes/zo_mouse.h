// Class-layer facade of the pointer state and cursor, through which the platform's
// input poll writes and the framework reads it.
#pragma once

#include "engine/classes/zo_classforward.h"
#include "engine/media/zo_mouse.h"

// clang-format off
#define ZO_MOUSE_CLASS(X) \
    X(mouse, install) \
    X(mouse, uninstall) \
    X(mouse, setclipping) \
    X(mouse, resetclipping) \
    X(mouse, getclippingxmin) \
    X(mouse, getclippingxmax) \
    X(mouse, getclippingymin) \
    X(mouse, getclippingymax) \
    X(mouse, getclippingzmin) \
    X(mouse, getclippingzmax) \
    X(mouse, getposx) \
    X(mouse, getposy) \
    X(mouse, getposz) \
    X(mouse, setposx) \
    X(mouse, setposy) \
    X(mouse, setposz) \
    X(mouse, getdeltax) \
    X(mouse, getdeltay) \
    X(mouse, getdeltaz) \
    X(mouse, setdeltax) \
    X(mouse, setdeltay) \
    X(mouse, setdeltaz) \
    X(mouse, getleftbutton) \
    X(mouse, getmiddlebutton) \
    X(mouse, getrightbutton) \
    X(mouse, setleftbutton) \
    X(mouse, setmiddlebutton) \
    X(mouse, setrightbutton) \
    X(mouse, getbutton) \
    X(mouse, setbutton) \
    X(mouse, resetpower) \
    X(mouse, isinputclosed) \
    X(mouse, setcursorbitmap) \
    X(mouse, getcursorbitmap) \
    X(mouse, getcursordrawtype) \
    X(mouse, getcursoroffset) \
    X(mouse, setcursoroffset) \
    X(mouse, setarrow) \
    X(mouse, resetarrow) \
    X(mouse, display) \
    X(mouse, displaydynamic)
// clang-format on

class zo_mouse
{
public:
    // There is nothing to construct, because the class adds no data member of its own. Callers
    // write zo_mouse::getposx() and the like, and a declaration such as zo_mouse m; is refused at
    // compile time.
    zo_mouse() = delete;
    // A row joins the module prefix and a function name, so X(mouse, setposx) makes
    // zo_mouse::setposx stand for zo_mouse_setposx. A new row needs that function declared in the
    // media header, and a backslash on every row but the last.
    ZO_MOUSE_CLASS(ZO_CLASS_STATIC)
};
