// Fixture of the toolkit's tests: the engine started as a program starts it (which
// installs the toolkit from the built-in disk), a 640 x 528 screen, the built-in
// disk mountable again for installs of the test's own, and screen and glyph helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/files/zo_filememory.h"
#include "engine/files/zo_filevirtual.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"
#include "tests/support/zo_testdriver.h"

// Whether pixel (i, j) of the glyph cell of code in the font's sheet holds ink.
inline bool glyphink(int32_t font, int32_t code, int32_t i, int32_t j)
{
    const zo_twinboxfont &f = ptr_twinboxfont->font[font];
    const int32_t perrow = f.picture->sizex / f.sizex, k = code - 32;
    int32_t a = 0, r, g, b;
    zo_bitmap_getpixel(f.picture, (k % perrow) * f.sizex + i, (k / perrow) * f.sizey + j, &a, &r,
                       &g, &b);
    return a != 0;
}

class WinboxTest : public ::testing::Test
{
protected:
    static constexpr const char *k_disk = "winbox_test_builtin.dsk";

    void SetUp() override
    {
        ASSERT_EQ(zo_orvandel_install(0), 1);
        zo_screen_setmode(640, 528, 16, -1, "");
    }
    void TearDown() override
    {
        if (m_mounted)
            unmount();
        zo_sys_setdebugmode(0);
        zo_orvandel_uninstall();
    }

    // The built-in disk, as start-up mounts it while the toolkit installs.
    void mount()
    {
        zo_filememory_directinstall(k_disk, zo_orvandel_getfilebufferpointer(),
                                    zo_orvandel_getfilebuffersize());
        ASSERT_NE(zo_filevirtual_insert(k_disk, 0), nullptr);
        m_mounted = true;
    }
    void unmount()
    {
        zo_filevirtual_delete(zo_filevirtual_getnamedfilevirtual(k_disk));
        zo_filememory_uninstall(k_disk);
        m_mounted = false;
    }
    // A fresh install from the built-in disk.
    void reinstall()
    {
        zo_winbox_uninstall();
        mount();
        ASSERT_EQ(zo_winbox_install(), 0);
        unmount();
    }

    // Screen pixels as raw 16-bit values.
    static int32_t raw(int32_t x, int32_t y)
    {
        const uint8_t *p = reinterpret_cast<const uint8_t *>(zo_screen_getbuffer()) +
                           (y * zo_screen_getsizex() + x) * 2;
        return p[0] | p[1] << 8;
    }
    static void fill(int32_t value)
    {
        uint8_t *p = reinterpret_cast<uint8_t *>(zo_screen_getbuffer());
        for (int32_t i = 0; i < zo_screen_getsizex() * zo_screen_getsizey(); i++) {
            p[2 * i] = (uint8_t)value;
            p[2 * i + 1] = (uint8_t)(value >> 8);
        }
    }
    // The w x h area at (x, y), row by row.
    static std::vector<int32_t> area(int32_t x, int32_t y, int32_t w, int32_t h)
    {
        std::vector<int32_t> v;
        for (int32_t j = y; j < y + h; j++)
            for (int32_t i = x; i < x + w; i++)
                v.push_back(raw(i, j));
        return v;
    }

    zotest::DriverRun m_run;
    bool m_mounted = false;
};
