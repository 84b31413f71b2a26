// Test helper: the software screen's pixels read as a whole and filled with one value,
// to compare what a drawing changed.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/picture/zo_screen.h"

namespace zotest
{

// The screen's 16-bit pixels, row by row.
inline std::vector<uint16_t> screenPixels()
{
    const uint16_t *p = zo_screen_getbuffer();
    return std::vector<uint16_t>(p, p + zo_screen_getsizex() * zo_screen_getsizey());
}

// Every pixel of the screen set to value.
inline void fillScreen(uint16_t value)
{
    uint16_t *p = zo_screen_getbuffer();
    for (int32_t i = 0; i < zo_screen_getsizex() * zo_screen_getsizey(); i++)
        p[i] = value;
}

} // namespace zotest
