// Class-layer facade of the software screen; drawbitmap takes a picture wrapper.
#pragma once

#include "engine/classes/zo_bitmap.h"
#include "engine/classes/zo_classforward.h"
#include "engine/picture/zo_screen.h"

// clang-format off
#define ZO_SCREEN_CLASS(X) \
    X(screen, setmode) \
    X(screen, flush) \
    X(screen, clear) \
    X(screen, insertmode) \
    X(screen, freemode) \
    X(screen, getmodebuffer1) \
    X(screen, getmodebuffer2) \
    X(screen, getbuffer) \
    X(screen, setbuffer) \
    X(screen, getsizex) \
    X(screen, getsizey)
// clang-format on

class zo_screen
{
public:
    zo_screen() = delete;
    ZO_SCREEN_CLASS(ZO_CLASS_STATIC)

    // The wrapper must not be null.
    static void drawbitmap(int32_t x, int32_t y, zo_bitmap *bitmap, int32_t mode, int32_t fa,
                           int32_t fr, int32_t fg, int32_t fb)
    {
        zo_screen_drawbitmap(x, y, bitmap->getbaseclass(), mode, fa, fr, fg, fb);
    }
};
