// Low driver life cycle, raw memory and system services: the heaps of both memory
// banks, the video mode chosen at start, the fatal ends and the fixed answers.
#include "platform/wii/tests/lowdriver_fixture.h"

#include <cmath>
#include <cstring>

#include "engine/kernel/zo_driver.h"
#include "platform/sdk/os.h"
#include "platform/sdk/sdk.h"
#include "platform/sdk/vi.h"

namespace
{

// The range is half open, so lo + size is already outside. The addresses are compared as integers
// because ordering pointers into different objects has no dependable result in C++.
bool within(const void *p, const void *lo, size_t size)
{
    auto a = reinterpret_cast<uintptr_t>(p), b = reinterpret_cast<uintptr_t>(lo);
    return a >= b && a < b + size;
}

} // namespace

TEST_F(LowDriverTest, StartLeavesMem2PrimaryAndRawMemoryWorksThroughout)
{
    // The low ends of both banks are noted before the install, because the heaps then take the
    // arenas and move these values up to the high ends.
    void *mem1 = OSGetMEM1ArenaLo();
    void *mem2 = OSGetMEM2ArenaLo();
    install();
    EXPECT_EQ(OSGetMEM1ArenaHi(), OSGetMEM1ArenaLo()) << "the driver heap took all of MEM1";
    void *before = zo_lowdriver_memalloc(100);
    ASSERT_NE(nullptr, before);
    EXPECT_TRUE(within(before, mem1, OS_MEM1_SIZE));
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(before) % 4);
    memset(before, 1, 100);

    // Install and start are separate steps here, so that a raw block can be taken in between and
    // freed after the start.
    zo_lowdriver_start(-1, nullptr);
    started = true;
    EXPECT_EQ(mem2, zo_lowmem_getprimaryheap());
    EXPECT_EQ(mem2, zo_lowdriver_extgetvoid(57));
    EXPECT_EQ(OSGetMEM2ArenaHi(), OSGetMEM2ArenaLo()) << "MEM2 went to the engine";
    void *mem1heap = zo_lowdriver_extgetvoid(56);
    EXPECT_TRUE(within(mem1heap, mem1, OS_MEM1_SIZE));

    // the driver heap keeps its reserve after the MEM1 engine heap
    void *after = zo_lowdriver_memalloc(1000);
    ASSERT_NE(nullptr, after);
    EXPECT_TRUE(within(after, mem1, OS_MEM1_SIZE));
    // 1 MiB is more than the reserve has left, though 1000 bytes fitted just before; the answer is
    // null and not a fatal stop.
    EXPECT_EQ(nullptr, zo_lowdriver_memalloc(1 << 20));
    // This block dates from before the start, so the driver heap must have survived it. Freeing
    // null is allowed and answers 0 too.
    EXPECT_EQ(0, zo_lowdriver_memdealloc(before));
    EXPECT_EQ(0, zo_lowdriver_memdealloc(after));
    EXPECT_EQ(0, zo_lowdriver_memdealloc(nullptr));

    // the engine allocates from MEM2 now
    void *engine = zo_lowmem_allocdebug(5000, __FILE__, __LINE__);
    EXPECT_TRUE(within(engine, mem2, OS_MEM2_SIZE));
    zo_lowmem_deallocdebug(engine, __FILE__, __LINE__);
}

TEST_F(LowDriverTest, RawAllocationRefusesEmptyAndNegativeSizes)
{
    install();
    EXPECT_EQ(nullptr, zo_lowdriver_memalloc(0));
    EXPECT_EQ(nullptr, zo_lowdriver_memalloc(-8));
}

TEST_F(LowDriverTest, ReallocResizesInPlaceOrMovesTheContents)
{
    install();
    MEMHeapHandle heap = state().driverheap;
    // The free size before any block is the baseline; the last check compares against it, so a
    // block lost on any path of the resizes shows up there.
    uint32_t free0 = MEMGetTotalFreeSizeForExpHeap(heap);
    EXPECT_EQ(nullptr, zo_lowdriver_memrealloc(nullptr, 0));
    uint8_t *a = static_cast<uint8_t *>(zo_lowdriver_memrealloc(nullptr, 64)); // a plain allocation
    ASSERT_NE(nullptr, a);
    for (int i = 0; i < 64; i++)
        a[i] = uint8_t(i);
    EXPECT_EQ(a, zo_lowdriver_memrealloc(a, 32)) << "shrinking stays in place";
    EXPECT_EQ(a, zo_lowdriver_memrealloc(a, 200)) << "free space above: grows in place";
    // This block lands above the 200 bytes of a, so the growth to 4000 cannot happen in place and
    // has to move.
    uint8_t *wall = static_cast<uint8_t *>(zo_lowdriver_memalloc(16)); // blocks growth
    ASSERT_NE(nullptr, wall);
    uint8_t *moved = static_cast<uint8_t *>(zo_lowdriver_memrealloc(a, 4000));
    ASSERT_NE(nullptr, moved);
    EXPECT_NE(a, moved);
    // Only 32 bytes are compared although 64 were written, because the shrink to 32 gave up the
    // rest.
    for (int i = 0; i < 32; i++)
        ASSERT_EQ(uint8_t(i), moved[i]) << "byte " << i;
    // A null answer has two meanings: for a negative or too large size the old block is still
    // owned by the caller, while for size 0, further down, it has been freed.
    EXPECT_EQ(nullptr, zo_lowdriver_memrealloc(moved, -1));
    EXPECT_EQ(uint8_t(5), moved[5]) << "a refused resize keeps the block";
    EXPECT_EQ(nullptr, zo_lowdriver_memrealloc(moved, 0x7FFFFFF0)) << "no room anywhere";
    EXPECT_EQ(uint8_t(31), moved[31]) << "a failed move keeps the block";
    // Size 0 frees the block, so only wall is left to give back before the free size is compared.
    EXPECT_EQ(nullptr, zo_lowdriver_memrealloc(moved, 0));
    zo_lowdriver_memdealloc(wall);
    EXPECT_EQ(free0, MEMGetTotalFreeSizeForExpHeap(heap)) << "every block went back";
}

TEST_F(LowDriverTest, StartChoosesTheVideoModeOfTheTvFormat)
{
    struct {
        int32_t format, scan;
        uint32_t lines, scanned;
        // NTSC and MPAL keep the scan mode that was asked for, at 480 lines. PAL asked for
        // progressive still gets interlaced at 528 lines, and takes the long wait of 101 retraces.
        uint32_t retraces; // three, or 101 with the long settling wait
    } cases[] = {{VI_NTSC, VI_SCAN_INTERLACE, 480, VI_SCAN_INTERLACE, 3},
                 {VI_NTSC, VI_SCAN_PROGRESSIVE, 480, VI_SCAN_PROGRESSIVE, 3},
                 {VI_PAL, VI_SCAN_INTERLACE, 528, VI_SCAN_INTERLACE, 3},
                 {VI_PAL, VI_SCAN_PROGRESSIVE, 528, VI_SCAN_INTERLACE, 101},
                 {VI_EURGB60, VI_SCAN_INTERLACE, 528, VI_SCAN_INTERLACE, 101},
                 {VI_MPAL, VI_SCAN_PROGRESSIVE, 480, VI_SCAN_PROGRESSIVE, 3}};
    for (const auto &c : cases) {
        // a fresh console for each case
        zo_lowmem_reset();
        // The reset has to come first: the retraces are compared as an absolute count, which must
        // begin anew for each case, and the format and scan mode set after it must be in place
        // when the driver starts.
        sdk_reset();
        sdk_setvirtualclock(1);
        sdk_settvformat(c.format);
        sdk_setscanmode(c.scan);
        zo_lowdriver_install();
        zo_lowmem_init(1 << 20);
        zo_lowdriver_start(0, nullptr);
        const GXRenderModeObj &m = state().rendermodeobj;
        EXPECT_EQ(640, m.fbwidth) << "format " << c.format;
        EXPECT_EQ(c.lines, m.xfbheight) << "format " << c.format;
        EXPECT_EQ(c.scanned, m.scanmode) << "format " << c.format << " scan " << c.scan;
        EXPECT_EQ(c.retraces, VIGetRetraceCount()) << "format " << c.format << " scan " << c.scan;
        zo_lowdriver_stop(nullptr);
    }
}

TEST_F(LowDriverTest, FixedAnswersOfThePlatform)
{
    char buffer[512];
    // The buffer is filled with 'x' before each call, so an empty string can only come from a
    // terminator which that call wrote, not from the one before.
    memset(buffer, 'x', sizeof buffer);
    // The values start at 5 and 6 so that the zeros expected later must have been stored by
    // zo_lowdriver_getdate.
    int32_t day = 5, time = 6;
    EXPECT_EQ(39, zo_lowdriver_getmachinetype());
    EXPECT_STREQ("ppc_wii_revolution", zo_lowdriver_getmachinename());
    EXPECT_EQ(0, zo_lowdriver_isconsolemode());
    EXPECT_EQ(0, zo_lowdriver_inkey());
    EXPECT_EQ(16.0f, zo_lowdriver_getznearlimit());
    EXPECT_EQ(8388607.0f, zo_lowdriver_getzfarlimit());
    zo_lowdriver_gethardwareserial(buffer);
    EXPECT_STREQ("", buffer);
    memset(buffer, 'x', sizeof buffer);
    zo_lowdriver_getexecutablefilename(buffer);
    EXPECT_STREQ("", buffer);
    memset(buffer, 'x', sizeof buffer);
    zo_lowdriver_inputconsol("prompt", buffer);
    EXPECT_STREQ("", buffer);
    zo_lowdriver_getdate(&day, &time);
    EXPECT_EQ(0, day);
    EXPECT_EQ(0, time);
    int table = 0;
    // The setter answers with the pointer it was given, and the getter then returns the same one.
    EXPECT_EQ(&table, zo_lowdriver_setexternplugin(&table));
    EXPECT_EQ(&table, zo_lowdriver_getexternplugin());
}

TEST(LowDriverMath, SquareRoots)
{
    struct {
        float x, sqrtvalue, fastvalue;
    } cases[] = {{4.0f, 2.0f, 2.0f},  {16.0f, 4.0f, 4.0f}, {0.0f, 0.0f, 0.0f},
                 {-1.0f, 0.0f, 0.0f}, {0.25f, 0.5f, 0.5f}, {2.0f, std::sqrt(2.0f), 1.5f}};
    // The fast root matches the exact one for 0.25, 4 and 16 but is only an approximation in
    // between: for 2 it gives 1.5 instead of about 1.414. Both answer 0 for a negative number
    // rather than NaN.
    for (const auto &c : cases) {
        EXPECT_EQ(c.sqrtvalue, zo_lowdriver_sqrt(c.x)) << c.x;
        EXPECT_EQ(c.fastvalue, zo_lowdriver_fastsqrt(c.x)) << c.x;
    }
}

TEST_F(LowDriverTest, ConsoleTextIsPrintedAsData)
{
    testing::internal::CaptureStderr();
    // If the text were used as a printf format, %s, %n and %d would each look for an argument that
    // was not passed. It must come out unchanged, with a newline added.
    zo_lowdriver_printconsol("100% done %s %n %d");
    zo_lowdriver_messagebox("box: 50%");
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ("100% done %s %n %d\nbox: 50%\n", said);
}

TEST_F(LowDriverTest, SleepWaitsOnTheClock)
{
    OSTime t0 = OSGetTime();
    zo_lowdriver_sleep(5);
    // The times are compared for equality, so the clock may move by nothing except the sleep: 5 ms
    // for the first call and no tick for the negative one.
    EXPECT_EQ(t0 + OSMillisecondsToTicks(5), OSGetTime());
    zo_lowdriver_sleep(-3);
    EXPECT_EQ(t0 + OSMillisecondsToTicks(5), OSGetTime());
}

TEST_F(LowDriverTest, KeyboardPresenceIsTracked)
{
    zo_lowdriver_installkeyboard();
    EXPECT_EQ(1, state().keyboard);
    zo_lowdriver_uninstallkeyboard();
    EXPECT_EQ(0, state().keyboard);
}

TEST_F(LowDriverTest, FatalStopsEndTheProgramWithTheirMessage)
{
    // EXPECT_EXIT runs its statement in a child process, so a panic ends only the child, and the
    // arena, heap and TV format changes below do not reach the next case. The last argument is a
    // pattern looked for in stderr, hence the escaped parentheses.
    EXPECT_EXIT(zo_lowdriver_uninstall(), ::testing::ExitedWithCode(SDK_EXIT_PANIC),
                "zo_lowdriver");
    EXPECT_EXIT(zo_lowdriver_exception(), ::testing::ExitedWithCode(SDK_EXIT_PANIC), "exception");
    EXPECT_EXIT(zo_lowdriver_exit(), ::testing::ExitedWithCode(SDK_EXIT_PANIC),
                "zo_lowdriver_exit");
    // With the low end moved up to the high end, the MEM1 arena is empty and the install has
    // nothing to build its heap from.
    EXPECT_EXIT(
        {
            OSSetMEM1ArenaLo(OSGetMEM1ArenaHi());
            zo_lowdriver_install();
        },
        ::testing::ExitedWithCode(SDK_EXIT_PANIC), "MEM1 heap allocation error.");
    // Takes all but 1024 bytes of the largest block the driver heap can give, so that the start
    // fails on the MEM1 engine heap.
    EXPECT_EXIT(
        {
            // the engine heap of MEM1 needs more than the driver's reserve
            install();
            zo_lowdriver_memalloc(int32_t(MEMGetAllocatableSizeForExpHeap(state().driverheap)) -
                                  1024);
            zo_lowdriver_start(0, nullptr);
        },
        ::testing::ExitedWithCode(SDK_EXIT_PANIC), "zo_lowdriver::start\\(\\) error");
    // The format is set before start(), which picks the video mode and panics when it has none for
    // the value.
    EXPECT_EXIT(
        {
            sdk_settvformat(3);
            start();
        },
        ::testing::ExitedWithCode(SDK_EXIT_PANIC), "Invalid monitor format.");
}
