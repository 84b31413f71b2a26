// The heap graph drawn into the software screen over a small heap: the title bar's
// rows, and one bar per slice of the heaps whose height counts the bytes that differ
// from the fill byte.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_screen.h"
#include "tests/support/zo_testdriver.h"

namespace
{

struct Rgb {
    int32_t r, g, b;
};

Rgb pixel(int32_t x, int32_t y)
{
    Rgb c{-1, -1, -1};
    zo_screen_getpixel(x, y, &c.r, &c.g, &c.b);
    return c;
}

// A colour as the 16-bit screen keeps it.
Rgb stored(int32_t r, int32_t g, int32_t b)
{
    return Rgb{r & 0xF8, g & 0xFC, b & 0xF8};
}

void expectpixel(int32_t x, int32_t y, Rgb want, const char *what)
{
    Rgb got = pixel(x, y);
    EXPECT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b)
        << what << " at (" << x << ", " << y << "): got " << got.r << "," << got.g << "," << got.b
        << " want " << want.r << "," << want.g << "," << want.b;
}

class LowmemGraphTest : public ::testing::Test
{
protected:
    LowmemGraphTest() : m_run(options()) {}
    static zotest::DriverOptions options()
    {
        zotest::DriverOptions o;
        o.debugmode = 1; // fresh blocks come filled with the fill byte
        return o;
    }
    void SetUp() override
    {
        zo_screen_setmode(800, 600, 16, -1, "");
        m_w = zo_screen_getsizex();
        m_h = zo_screen_getsizey();
        ASSERT_GE(m_h, 300);
        ASSERT_GT(m_w, 0);
    }
    void TearDown() override { zo_sys_setdebugmode(0); }

    // Position of an address in the sequence of all heaps and the heap holding it.
    static int64_t position(const void *address, int32_t *heap)
    {
        int64_t before = 0;
        for (int32_t n = 0; n < zo_lowmem_getnbheap(); n++) {
            void *start;
            int32_t size;
            zo_lowmem_getheap(n, &start, &size);
            const uint8_t *p = (const uint8_t *)address, *s = (const uint8_t *)start;
            if (p >= s && p < s + size) {
                *heap = n;
                return before + (p - s);
            }
            before += size;
        }
        *heap = -1;
        return -1;
    }

    zotest::DriverRun m_run;
    int32_t m_w = 0, m_h = 0;
};

} // namespace

TEST_F(LowmemGraphTest, TitleBarAndGraphArea)
{
    zo_screen_clear();
    zo_lowmem_drawheap();
    int32_t x = m_w / 2, h = m_h;
    expectpixel(x, h - 274, stored(255, 255, 255), "white line");
    expectpixel(x, h - 273, stored(128, 128, 128), "first shaded row");
    expectpixel(x, h - 263, stored(108, 108, 108), "shaded row 10");
    expectpixel(x, h - 257, stored(0, 0, 0), "black line");
    expectpixel(x, h - 275, stored(0, 0, 0), "above the graph (cleared screen)");
    expectpixel(m_w - 1, 0, stored(0, 0, 0), "top of the screen untouched");
}

TEST_F(LowmemGraphTest, BarsCountBytesOtherThanTheFillByte)
{
    int32_t perbar = zo_lowmem_gettotal() / m_w;
    ASSERT_GT(perbar, 8);
    // a block of eight slices, filled with the fill byte when handed out
    uint8_t *block = (uint8_t *)zo_lowmem_allocdebug(8 * perbar, __FILE__, __LINE__);
    ASSERT_NE(block, nullptr);
    for (int32_t i = 0; i < 8 * perbar; i++)
        ASSERT_EQ(block[i], ZO_LOWMEM_FILLBYTE);
    int32_t heap;
    int64_t start = position(block, &heap);
    ASSERT_GE(start, 0);
    int32_t first = int32_t(start / perbar) + 1; // first slice wholly inside the block
    uint8_t *slice = block + (int64_t(first) * perbar - start);
    memset(slice, 0, size_t(perbar));                     // slice first: every byte counts
    memset(slice + 2 * perbar, 0x11, size_t(perbar / 2)); // first + 2: half of it
    // first + 4 stays fill bytes only

    zo_screen_clear();
    zo_lowmem_drawheap();
    Rgb bar = (heap & 1) ? stored(128, 0, 0) : stored(0, 128, 0);
    Rgb area = stored(64, 64, 64);
    int32_t bottom = m_h - 1;
    int32_t half = 255 * (perbar / 2) / perbar;

    // a line leaves out its far end: bars are checked from the row above the bottom
    expectpixel(first, bottom - 1, bar, "full bar, foot");
    expectpixel(first, bottom - 250, bar, "full bar, near its top");
    expectpixel(first + 2, bottom - half + 2, bar, "half bar, below its top");
    expectpixel(first + 2, bottom - half - 2, area, "half bar, above its top");
    expectpixel(first + 4, bottom - 1, area, "slice of fill bytes only");
    expectpixel(first + 4, bottom - 128, area, "slice of fill bytes only");

    zo_lowmem_deallocdebug(block, __FILE__, __LINE__);
}

TEST_F(LowmemGraphTest, MemoryNotWrittenYetCountsAsFillBytes)
{
    // A custom heap over zero bytes: past its headers nothing has been written, so the
    // graph shows no bar there although the bytes are not the fill byte.
    static std::vector<uint8_t> arena(4 << 20, 0); // outlives the manager's use of it
    uint8_t *base = arena.data() + (16 - (uintptr_t)arena.data() % 16) % 16;
    zo_lowmem_addcustomheap(base, (int32_t)(arena.size() - 16));
    int32_t perbar = zo_lowmem_gettotal() / m_w;
    ASSERT_GT(perbar, 8);
    int32_t heap;
    int64_t start = position(base, &heap);
    ASSERT_GE(heap, 0);
    int32_t first = int32_t((start + ZO_LOWMEM_INITHIGHWATER) / perbar) + 1;
    int32_t last = int32_t((start + (int64_t)arena.size() - 16) / perbar) - 2;
    ASSERT_LT(first + 4, last);
    // one written slice inside the heap still shows its bar
    zo_lowmem_setprimaryheap(base);
    uint8_t *block = (uint8_t *)zo_lowmem_allocdebug(4 * perbar, __FILE__, __LINE__);
    zo_lowmem_setprimaryheap(nullptr);
    int64_t at = position(block, &heap);
    int32_t full = int32_t(at / perbar) + 1;
    memset(block + (int64_t(full) * perbar - at), 0, size_t(perbar));

    zo_screen_clear();
    zo_lowmem_drawheap();
    Rgb area = stored(64, 64, 64);
    Rgb bar = (heap & 1) ? stored(128, 0, 0) : stored(0, 128, 0);
    expectpixel(full, m_h - 2, bar, "written slice");
    for (int32_t x = full + 6; x <= last; x += (last - full) / 7 + 1)
        expectpixel(x, m_h - 2, area, "slice not written yet");
    zo_lowmem_deallocdebug(block, __FILE__, __LINE__);
}
