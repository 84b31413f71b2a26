// Frame presentation and the frame timer of the low driver: the 2D screen's 16-bit
// pixels in the shown frame, the flip between two frame buffers, a saved frame
// image, and frame durations with the real timer off and on.
#include "platform/wii/tests/lowdriver_fixture.h"

#include <cstring>

#include "platform/sdk/os.h"
#include "platform/sdk/sdk.h"

namespace
{

// Every test starts with the driver running and a 2D screen allocated, and it reaches the driver's
// own state directly to write pixels and check the buffers.
class LowDriverVideo : public LowDriverTest
{
protected:
    void SetUp() override
    {
        start();
        // The driver's start sets the screen's width and height but leaves screen2d alone, so the
        // mode must be set before putpixel has memory to write to.
        ASSERT_EQ(0, zo_lowdriver_screensetmode(-1));
        ASSERT_NE(nullptr, state().screen2d);
    }
    void putpixel(int x, int y, uint16_t v)
    {
        // Rows follow each other without padding, two bytes a pixel: (4, 7) on a 640-wide screen
        // is byte (7 * 640 + 4) * 2 = 8968. Nothing checks the range, so callers must stay inside
        // the screen.
        uint8_t *p = static_cast<uint8_t *>(state().screen2d) + (y * state().screen2dwidth + x) * 2;
        p[0] = uint8_t(v); // low byte first
        p[1] = uint8_t(v >> 8);
    }
    void shown(int x, int y, uint8_t rgb[3]) { ASSERT_EQ(0, sdk_readframepixel(x, y, rgb)); }
};

} // namespace

TEST_F(LowDriverVideo, ScreenBufferIsZeroedMem1MemoryOfTheScreenSize)
{
    EXPECT_EQ(640, state().screen2dwidth);
    EXPECT_EQ(528, state().screen2dheight);
    auto *p = static_cast<uint8_t *>(state().screen2d);
    auto *heap = static_cast<uint8_t *>(state().mem1heap);
    EXPECT_TRUE(p > heap && p < heap + (16 << 20)) << "from the MEM1 engine heap";
    // The buffer has to come from MEM1 even when start has made the MEM2 heap primary, so the mode
    // set may switch heaps only for the allocation.
    EXPECT_EQ(zo_lowdriver_extgetvoid(57), zo_lowmem_getprimaryheap()) << "primary heap restored";
    // The odd step samples both low and high bytes of pixels without visiting the whole buffer.
    for (int i = 0; i < 640 * 528 * 2; i += 97)
        ASSERT_EQ(0, p[i]);
    // The mode set takes its size from the state, so a changed size must give a buffer of at least
    // 128000 bytes; the allocator may round up.
    state().screen2dwidth = 320;
    state().screen2dheight = 200;
    ASSERT_EQ(0, zo_lowdriver_screensetmode(-1));
    EXPECT_GE(zo_lowmem_getsize(state().screen2d), 320 * 200 * 2);
}

TEST_F(LowDriverVideo, Flush2dShiftsEachChannelIntoTheFrame)
{
    // Channels are 5, 6 and 5 bits, shifted up with zeros below, so full white gives 248, 252, 248
    // and not 255. 0x1234 splits into 2, 17 and 20, which become 16, 68 and 160. The last case is
    // the screen's far corner.
    struct {
        int x, y;
        uint16_t v;
        uint8_t r, g, b;
    } cases[] = {{0, 0, 0xFFFF, 248, 252, 248}, {1, 0, 0xF800, 248, 0, 0},
                 {2, 0, 0x07E0, 0, 252, 0},     {3, 0, 0x001F, 0, 0, 248},
                 {4, 7, 0x8410, 128, 128, 128}, {639, 527, 0x1234, 16, 68, 160}};
    for (const auto &c : cases)
        putpixel(c.x, c.y, c.v);
    zo_lowdriver_screenflush2d();
    for (const auto &c : cases) {
        uint8_t rgb[3];
        shown(c.x, c.y, rgb);
        EXPECT_EQ(c.r, rgb[0]) << "pixel " << std::hex << c.v;
        EXPECT_EQ(c.g, rgb[1]) << "pixel " << std::hex << c.v;
        EXPECT_EQ(c.b, rgb[2]) << "pixel " << std::hex << c.v;
    }
}

TEST_F(LowDriverVideo, FlushesAlternateTheFrameBuffers)
{
    EXPECT_EQ(0, state().framebuffertoggle);
    putpixel(0, 0, 0xFFFF);
    zo_lowdriver_screenflush2d(); // into frame buffer 2
    EXPECT_EQ(1, state().framebuffertoggle);
    const uint8_t *fb2 = static_cast<const uint8_t *>(state().framebuffer[1]);
    EXPECT_EQ(0xFF, fb2[0]);
    EXPECT_EQ(0xFF, fb2[1]);
    zo_lowdriver_screenflush3d(); // into frame buffer 1: the copy cleared the frame
    EXPECT_EQ(0, state().framebuffertoggle);
    const uint8_t *fb1 = static_cast<const uint8_t *>(state().framebuffer[0]);
    EXPECT_EQ(0, fb1[0] | fb1[1]);
    EXPECT_EQ(0xFF, fb2[0]) << "the other buffer keeps the last frame";
    uint8_t rgb[3];
    shown(0, 0, rgb);
    EXPECT_EQ(0, rgb[0] | rgb[1] | rgb[2]);
}

TEST_F(LowDriverVideo, SavedFrameOpensAsAnImage)
{
    // The largest value, 639 * 97 = 61983, still fits 16 bits, so each column has its own colour.
    for (int x = 0; x < 640; x++)
        putpixel(x, 100, uint16_t(x * 97));
    putpixel(5, 5, 0xFFFF);
    zo_lowdriver_screenflush2d();
    std::string path = platform.userFile("shot.png");
    ASSERT_EQ(0, sdk_saveframe(path.c_str()));
    uint32_t w, h;
    zotest::bytes rgb;
    std::string error;
    ASSERT_TRUE(zotest::readPng(path, &w, &h, &rgb, &error)) << error;
    ASSERT_EQ(640u, w);
    ASSERT_EQ(528u, h);
    const uint8_t *white = &rgb[(5 * 640 + 5) * 3];
    EXPECT_EQ(248, white[0]);
    EXPECT_EQ(252, white[1]);
    EXPECT_EQ(248, white[2]);
    for (int x = 0; x < 640; x++) {
        uint16_t v = uint16_t(x * 97);
        const uint8_t *p = &rgb[(100 * 640 + x) * 3];
        // The masks drop bits of the neighbouring channel: x = 100 gives 0x25E4, which must read
        // back as 32, 188, 32.
        ASSERT_EQ((v >> 8) & 0xF8, p[0]) << x;
        ASSERT_EQ((v >> 3) & 0xFC, p[1]) << x;
        ASSERT_EQ((v << 3) & 0xF8, p[2]) << x;
    }
}

TEST_F(LowDriverVideo, TimerOffCountsThirtyMillisecondsAFrame)
{
    for (int frame = 0; frame < 3; frame++) {
        int32_t stamp = state().timestamp;
        // 55 differs from the fixed 30, so a measured duration would fail here.
        OSSleepTicks(OSMillisecondsToTicks(55)); // real time does not matter
        zo_lowdriver_screenflush2d();
        EXPECT_EQ(30, zo_lowdriver_gettimer());
        EXPECT_EQ(30.0f, zo_lowdriver_getftimer());
        EXPECT_EQ(stamp + 30, state().timestamp);
    }
}

TEST_F(LowDriverVideo, TimerOnMeasuresFramesBetweenSevenAndTwoThousandMilliseconds)
{
    zo_lowdriver_settimer();
    // Before the first measured frame the timer reports a starting value of 14.
    EXPECT_EQ(14, zo_lowdriver_gettimer());
    OSTime t0 = OSGetTime();
    zo_lowdriver_screenflush3d(); // no time passed: the flush waits for 7 ms
    EXPECT_EQ(7, zo_lowdriver_gettimer());
    EXPECT_EQ(7.0f, zo_lowdriver_getftimer());
    EXPECT_EQ(t0 + OSMillisecondsToTicks(7), OSGetTime());
    OSSleepTicks(OSMillisecondsToTicks(12));
    zo_lowdriver_screenflush3d();
    EXPECT_EQ(12, zo_lowdriver_gettimer());
    // Longer frames are cut to 2000 ms, and reading input ends a measurement just as a flush does.
    OSSleepTicks(OSMillisecondsToTicks(5000)); // a stall
    zo_lowdriver_readinput();
    EXPECT_EQ(2000, zo_lowdriver_gettimer());
    zo_lowdriver_settimer(); // already on: keeps measuring
    EXPECT_EQ(2000, zo_lowdriver_gettimer());
    zo_lowdriver_resettimer();
    // After the reset the time since the last frame no longer counts, and the fixed 30 is back.
    zo_lowdriver_screenflush3d();
    EXPECT_EQ(30, zo_lowdriver_gettimer());
}

TEST_F(LowDriverVideo, WaitForRetraceAfterEachFlipWhenAsked)
{
    zo_lowdriver_extsetint(85, 1);
    EXPECT_EQ(1, zo_lowdriver_extgetint(85));
    zo_lowdriver_settimer();
    OSTime t0 = OSGetTime();
    zo_lowdriver_screenflush3d();
    EXPECT_EQ(t0 + OSMillisecondsToTicks(20), OSGetTime()) << "one PAL retrace";
    // The retrace wait already exceeds the 7 ms minimum, so the flush adds no further delay.
    EXPECT_EQ(20, zo_lowdriver_gettimer());
    zo_lowdriver_extsetint(85, 0);
    EXPECT_EQ(0, zo_lowdriver_extgetint(85));
}

TEST_F(LowDriverVideo, FastTimerIsTheTickCounterWithoutItsTopBit)
{
    // Together the sleeps add 0x80000063 ticks, enough to carry a counter that starts near zero
    // into its top bit; the masked result must stay non-negative.
    OSSleepTicks(0x7FFFFFFF);
    OSSleepTicks(100);
    EXPECT_EQ(int32_t(OSGetTick() & 0x7FFFFFFF), zo_lowdriver_getfasttimer());
    EXPECT_GE(zo_lowdriver_getfasttimer(), 0);
}
