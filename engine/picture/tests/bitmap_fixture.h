// Fixture of the picture tests: the driver started on a fresh platform, the picture
// module installed, console lines captured, and a check at the end that every memory
// block was given back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/picture/zo_bitmap.h"
#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testdriver.h"
#include "tests/support/zo_testsupport.h"

using zotest::bytes;

class BitmapTest : public ::testing::Test
{
protected:
    zotest::DriverRun driver;
    int32_t usedblocks = 0;

    static std::vector<std::string> &console() { return zotest::consoleLines(); }

    void SetUp() override
    {
        zo_bitmap_install();
        zo_bitmap_setquantization(10);
        zotest::captureConsole();
        usedblocks = zo_lowmem_getnbusedblock();
    }

    void TearDown() override
    {
        EXPECT_EQ(zo_lowmem_getnbusedblock(), usedblocks) << "memory blocks were leaked";
        zo_plugin_callbackfree();
    }

    // A raw picture holding the given pixel bytes (missing bytes stay zero).
    static zo_tbitmap *make(int32_t sizex, int32_t sizey, int32_t bitpixel, const bytes &data)
    {
        zo_tbitmap *p = zo_bitmap_create("test", sizex, sizey, bitpixel);
        for (size_t i = 0; i < data.size() && i < (size_t)p->size; i++)
            p->picture[i] = data[i];
        return p;
    }

    static bytes pixels(const zo_tbitmap *p) { return bytes(p->picture, p->picture + p->size); }

    // Colour of a pixel as {alpha, red, green, blue}.
    static std::vector<int32_t> color(zo_tbitmap *p, int32_t x, int32_t y)
    {
        int32_t a = -1, r = -1, g = -1, b = -1;
        zo_bitmap_getpixel(p, x, y, &a, &r, &g, &b);
        return {a, r, g, b};
    }

    static std::vector<int32_t> entry(zo_tbitmap *p, int32_t n)
    {
        int32_t a = -1, r = -1, g = -1, b = -1;
        zo_bitmap_getpalette(p, n, &a, &r, &g, &b);
        return {a, r, g, b};
    }

    // A sizex x sizey gradient of the depth: every channel varies with position.
    static zo_tbitmap *gradient(int32_t sizex, int32_t sizey, int32_t bitpixel)
    {
        zo_tbitmap *p = zo_bitmap_create("gradient", sizex, sizey, bitpixel);
        int32_t bytesper = bitpixel / 8;
        for (int32_t y = 0; y < sizey; y++)
            for (int32_t x = 0; x < sizex; x++)
                for (int32_t k = 0; k < bytesper; k++)
                    p->picture[(y * sizex + x) * bytesper + k] =
                        (uint8_t)(x * 4 + y * (k + 1) + k * 37);
        return p;
    }

    static bool printed(const std::string &text) { return zotest::consoleSaw(text); }
};
