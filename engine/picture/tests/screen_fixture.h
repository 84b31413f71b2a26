// Fixture of the screen and font tests: the picture fixture with the driver's screen
// switched to the 640 x 528 mode it registers, and helpers to read screen pixels.
#pragma once

#include <cstring>

#include "engine/picture/tests/bitmap_fixture.h"
#include "engine/picture/zo_font.h"
#include "engine/picture/zo_screen.h"

class ScreenTest : public BitmapTest
{
protected:
    void SetUp() override
    {
        zo_screen_setmode(640, 528, 16, -1, "");
        BitmapTest::SetUp();
    }

    // The raw 16-bit value of screen pixel (x, y).
    static int32_t raw(int32_t x, int32_t y)
    {
        const uint8_t *p = reinterpret_cast<const uint8_t *>(zo_screen_getbuffer()) +
                           (y * zo_screen_getsizex() + x) * 2;
        return p[0] | p[1] << 8;
    }
    static void setraw(int32_t x, int32_t y, int32_t v)
    {
        uint8_t *p =
            reinterpret_cast<uint8_t *>(zo_screen_getbuffer()) + (y * zo_screen_getsizex() + x) * 2;
        p[0] = (uint8_t)v;
        p[1] = (uint8_t)(v >> 8);
    }
    static std::vector<int32_t> rgb(int32_t x, int32_t y)
    {
        int32_t r = -1, g = -1, b = -1;
        zo_screen_getpixel(x, y, &r, &g, &b);
        return {r, g, b};
    }
    static int32_t pack(int32_t r, int32_t g, int32_t b)
    {
        return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
    }
};
