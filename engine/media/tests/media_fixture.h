// Fixture of the input tests: the driver started on a fresh stand-in (virtual clock,
// no input script), the 640 x 528 screen, the pointer installed with the whole screen
// as its box, and the joystick and keyboard records back to their start state.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/media/zo_joystick.h"
#include "engine/media/zo_keyboard.h"
#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "tests/support/zo_testdriver.h"
#include "tests/support/zo_testinput.h"

class MediaTest : public ::testing::Test
{
protected:
    zotest::DriverRun driver;
    int32_t usedblocks = 0;

    void SetUp() override
    {
        zo_bitmap_install();
        zo_screen_setmode(640, 528, 16, -1, "");
        zo_mouse_install();
        zo_mouse_resetclipping();
        *ptr_tjoystick = zo_tjoystick();
        *ptr_tkeyboard = zo_tkeyboard();
        for (int32_t k = 0; k < ZO_KEYBOARD_NBKEY; k++)
            zo_keyboard_settranslation(k, k);
        usedblocks = zo_lowmem_getnbusedblock();
    }

    void TearDown() override
    {
        zo_mouse_uninstall();
        zo_plugin_callbackfree();
        EXPECT_EQ(zo_lowmem_getnbusedblock(), usedblocks) << "memory blocks were leaked";
    }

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
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
    }
    // Every pixel a different value, so a misplaced restore shows.
    static void fillpattern()
    {
        for (int32_t y = 0; y < zo_screen_getsizey(); y++)
            for (int32_t x = 0; x < zo_screen_getsizex(); x++)
                setraw(x, y, (x * 7 + y * 131 + 0x1234) & 0xFFFF);
    }
    static std::vector<uint8_t> screencopy()
    {
        const uint8_t *p = reinterpret_cast<const uint8_t *>(zo_screen_getbuffer());
        return std::vector<uint8_t>(p, p + zo_screen_getsize());
    }
};
