// The screen's mode list and the choice of a mode, the driver's own mode, the
// buffer's size, pixel reads and the capture into pictures.
#include "engine/picture/tests/screen_fixture.h"

namespace
{

// Fills the screen's mode list with small made-up lists, sets a mode and checks which index was
// taken and what size, depth and buffer follow from it. The tests that replace the list share a
// fixture that keeps the driver's two buffers and puts its mode back afterwards. The last two
// tests leave the list alone and check pixel reads, clearing, the buffer size and captures on the
// driver's own mode.
struct Mode {
    int32_t x, y, bits;
    const char *name;
};

class ScreenModeTest : public ScreenTest
{
protected:
    void TearDown() override
    {
        // give the driver its own mode back, so its stop frees what it expects
        void *b1 = saved1, *b2 = saved2;
        // The test's modes must go first; otherwise the driver's mode would be added behind them
        // and index 0 would select the wrong one.
        zo_screen_freemode();
        zo_screen_insertmode(640, 528, 16, 0, b1, b2, "wii");
        zo_screen_setmode(640, 528, 16, 0, "");
        ScreenTest::TearDown();
    }
    void SetUp() override
    {
        ScreenTest::SetUp();
        // Read after the base set-up and before a test can empty the list that holds these
        // pointers.
        saved1 = zo_screen_getmodebuffer1(0);
        saved2 = zo_screen_getmodebuffer2(0);
    }
    // Replaces the whole list, so indices count from 0 in the order given. The modes carry no
    // buffers.
    void registermodes(std::initializer_list<Mode> modes)
    {
        zo_screen_freemode();
        for (const Mode &m : modes)
            zo_screen_insertmode(m.x, m.y, m.bits, 0, nullptr, nullptr, m.name);
    }
    void *saved1 = nullptr, *saved2 = nullptr;
};

TEST_F(ScreenModeTest, DriverRegistersItsFrameAsModeWii)
{
    ASSERT_EQ(zo_screen_getnbmode(), 1);
    EXPECT_STREQ(zo_screen_getmodedrivername(0), "wii");
    EXPECT_EQ(zo_screen_getmodesizex(0), 640);
    EXPECT_EQ(zo_screen_getmodesizey(0), 528);
    EXPECT_EQ(zo_screen_getmodebitpixel(0), 16);
    EXPECT_NE(zo_screen_getmodebuffer1(0), nullptr);
    // Two frames need separate memory.
    EXPECT_NE(zo_screen_getmodebuffer2(0), zo_screen_getmodebuffer1(0));
    EXPECT_NE(zo_screen_getbuffer(), nullptr) << "the driver installs the buffer on setmode";
    EXPECT_EQ(zo_screen_getsize(), 640 * 528 * 2);
    // With one mode, 1 is the first index past the end; it and -1 answer 0 or null.
    EXPECT_EQ(zo_screen_getmodesizex(1), 0);
    EXPECT_EQ(zo_screen_getmodebuffer1(-1), nullptr);
    EXPECT_EQ(zo_screen_getmodedrivername(1), nullptr);
}

TEST_F(ScreenModeTest, ChoosesByIndexExactMatchNearestSizeAndDepthPreference)
{
    // x to name are the arguments of setmode, and chosen is the expected index in modes.
    struct Case {
        const char *what;
        std::initializer_list<Mode> modes;
        int32_t x, y, bits, index;
        const char *name;
        int32_t chosen;
    };
    // Width 700 matches no mode exactly, so those rows compare modes equally far away, where depth
    // decides by a fixed preference: asking for 8 bits still takes 32 over 24. For 650 x 450 both
    // modes are 50 off each way and the first stays. An explicit index 1 wins although mode 0 fits
    // the request, and "zz" gives mode 0 although mode 1 has the size asked for.
    const Case cases[] = {
        {"nearest size, empty name", {{640, 480, 16, "wii"}}, 640, 528, 16, -1, "", 0},
        {"32 gives way to 16", {{640, 480, 32, "d"}, {640, 480, 16, "d"}}, 700, 480, 16, -1, "", 1},
        {"8 keeps its place", {{640, 480, 8, "d"}, {640, 480, 16, "d"}}, 700, 480, 16, -1, "", 0},
        {"24 gives way to 32", {{640, 480, 24, "d"}, {640, 480, 32, "d"}}, 700, 480, 8, -1, "", 1},
        {"15 does not displace 16",
         {{640, 480, 16, "d"}, {640, 480, 15, "d"}},
         800,
         600,
         15,
         -1,
         "d",
         0},
        {"exact match ignores case",
         {{320, 240, 16, "a"}, {640, 480, 16, "WII"}},
         640,
         480,
         16,
         -1,
         "wii",
         1},
        {"equal distance keeps the first",
         {{700, 500, 16, "d"}, {600, 400, 16, "d"}},
         650,
         450,
         16,
         -1,
         "d",
         0},
        {"index chosen unseen", {{320, 240, 16, "a"}, {640, 480, 16, "a"}}, 320, 240, 16, 1, "", 1},
        {"index = count is -1", {{320, 240, 16, "a"}, {640, 480, 16, "a"}}, 320, 240, 16, 2, "", 0},
        {"unknown driver gives mode 0",
         {{320, 240, 16, "a"}, {640, 480, 16, "a"}},
         640,
         480,
         16,
         -1,
         "zz",
         0},
    };
    for (const Case &c : cases) {
        registermodes(c.modes);
        zo_screen_setmode(c.x, c.y, c.bits, c.index, c.name);
        EXPECT_EQ(ptr_tscreenbase->currentmodeindex, c.chosen) << c.what;
        EXPECT_EQ(zo_screen_getsizex(), zo_screen_getmodesizex(c.chosen)) << c.what;
        EXPECT_EQ(zo_screen_getbitpixel(), zo_screen_getmodebitpixel(c.chosen)) << c.what;
        // The modes were registered with null buffers, so setting the mode has to provide one.
        ASSERT_NE(zo_screen_getbuffer(), nullptr) << c.what;
    }
}

TEST_F(ScreenModeTest, InsertKeepsOneOfIdenticalModes)
{
    // Only its address is used, as a buffer pointer that differs from null.
    int anchor;
    registermodes({});
    zo_screen_insertmode(640, 480, 16, 0, nullptr, nullptr, "wii");
    // Names are compared without case, so this counts as the same mode.
    zo_screen_insertmode(640, 480, 16, 0, nullptr, nullptr, "WII");
    EXPECT_EQ(zo_screen_getnbmode(), 1);
    // A different first buffer is enough to make it a separate mode.
    zo_screen_insertmode(640, 480, 16, 0, &anchor, nullptr, "wii");
    EXPECT_EQ(zo_screen_getnbmode(), 2);
    zo_screen_freemode();
    EXPECT_EQ(zo_screen_getnbmode(), 0);
    zo_screen_setmode(640, 480, 16, -1, ""); // nothing to choose: nothing happens
    EXPECT_EQ(zo_screen_getsizex(), 640);
}

TEST_F(ScreenTest, PixelReadClearAndSizeField)
{
    setraw(3, 4, 0xFFFF);
    // Unpacking shifts the bits back and leaves the low ones 0: 31 << 3 = 248 and 63 << 2 = 252.
    EXPECT_EQ(rgb(3, 4), (std::vector<int32_t>{248, 252, 248}));
    // The helper starts from -1, so the zeros show that the read stores black for a point outside.
    EXPECT_EQ(rgb(-1, 0), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(rgb(640, 0), (std::vector<int32_t>{0, 0, 0}));
    zo_screen_clear();
    EXPECT_EQ(raw(3, 4), 0);
    int32_t saved = ptr_tscreenbase->currentmode.bitpixel;
    // The size must stay at 2 bytes a pixel whatever this field says; the old value is put back
    // for the code that runs afterwards.
    ptr_tscreenbase->currentmode.bitpixel = 32;
    EXPECT_EQ(zo_screen_getsize(), 640 * 528 * 2);
    ptr_tscreenbase->currentmode.bitpixel = saved;
}

TEST_F(ScreenTest, CaptureFillsOutsideWithBlackAndHonoursDepth)
{
    setraw(639, 527, pack(248, 0, 0));
    setraw(638, 527, pack(0, 252, 0));
    zo_tbitmap *p32 = zo_bitmap_create("c", 3, 2, 32);
    // A pattern that is not black, so black pixels in the result must have been written by the
    // capture.
    std::memset(p32->picture, 0x55, p32->size);
    // Picture pixel (2, 1) is screen pixel (639, 527) and (1, 1) is (638, 527). The capture sets
    // alpha to 255.
    zo_screen_capturebitmap(637, 526, p32);
    EXPECT_EQ(color(p32, 2, 1), (std::vector<int32_t>{255, 248, 0, 0}));
    EXPECT_EQ(color(p32, 1, 1), (std::vector<int32_t>{255, 0, 252, 0}));
    EXPECT_EQ(color(p32, 2, 0), (std::vector<int32_t>{255, 0, 0, 0})) << "outside is black";
    zo_tbitmap *p8 = zo_bitmap_create("c", 3, 2, 8);
    zo_screen_capturebitmap(637, 526, p8);
    // Byte 5 is row 1, column 2. Index 0xE0 has all three red bits set and no green or blue.
    EXPECT_EQ(p8->picture[5], 0xE0) << "nearest palette entry of pure red";
    zo_screen_capturebitmap(0, 0, nullptr);
    zo_bitmap_free(p32);
    zo_bitmap_free(p8);
}

} // namespace
