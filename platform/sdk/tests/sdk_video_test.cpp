// Video and graphics of the stand-in: pixels poked into the embedded frame reach
// the external frame buffer through the display copy, the shown frame reads back
// and saves as a PNG, and frames are written or counted as the settings ask.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/sdk/gx.h"
#include "platform/sdk/os.h"
#include "platform/sdk/sdk.h"
#include "platform/sdk/vi.h"
#include "tests/support/zo_testplatform.h"

namespace
{

// A PAL frame buffer pair as the low driver lays them out.
class SdkVideo : public ::testing::Test
{
protected:
    // gtest builds a new fixture for each test, so settings and frame counts start afresh. Being
    // declared first, the platform is constructed before the buffer and destroyed after it.
    zotest::TestPlatform platform;
    static constexpr int W = 640, H = 528;
    // Two bytes a pixel, 675840 in all, starting at zero. The display is given a pointer into this
    // vector, so it must not be resized after a present.
    std::vector<uint8_t> fb = std::vector<uint8_t>(size_t(W) * H * 2);
    // Source and destination have the same size, so the copy maps pixels one to one and fbpixel
    // can use the coordinates that were poked.
    void SetUp() override
    {
        GXInit(nullptr, 0);
        VIConfigure(&GXPal528IntDf);
        GXSetDispCopySrc(0, 0, W, H);
        GXSetDispCopyDst(W, H);
    }
    // Runs one whole frame, with the flush last because that is where the frame is shown, counted
    // and checked against a limit. GX_TRUE also clears the embedded frame, so a test must poke its
    // pixels again before each present.
    void present()
    {
        GXCopyDisp(fb.data(), GX_TRUE);
        VISetNextFrameBuffer(fb.data());
        VIFlush();
    }
    // The low byte is stored first: red, 0xF800, lies in memory as 00 F8.
    uint32_t fbpixel(int x, int y) { return fb[(y * W + x) * 2] | fb[(y * W + x) * 2 + 1] << 8; }
};

} // namespace

TEST_F(SdkVideo, DisplayCopyWritesRgb565AndClears)
{
    GXPokeARGB(0, 0, 0xFFFFFFFF);
    GXPokeARGB(1, 0, 0xFF102030);
    GXPokeARGB(639, 527, 0xFFF80000);
    GXPokeARGB(640, 0, 0xFFFFFFFF); // outside the frame: ignored
    GXSetCopyClear(GXColor{1, 2, 3, 4}, 0x123456);
    present();
    // White here shows that the copy reads the pixels before clearing them; the clear colour 1, 2,
    // 3 would come out as 0.
    EXPECT_EQ(0xFFFFu, fbpixel(0, 0));
    // Red gives 2, green 8 and blue 6, which pack to 0x1000 | 0x100 | 6 = 0x1106.
    EXPECT_EQ(uint32_t((0x10 >> 3) << 11 | (0x20 >> 2) << 5 | (0x30 >> 3)), fbpixel(1, 0));
    EXPECT_EQ(0xF800u, fbpixel(639, 527));
    EXPECT_EQ(0u, fbpixel(2, 0));
    uint32_t argb, z;
    GXPeekARGB(0, 0, &argb);
    GXPeekZ(5, 5, &z);
    // GXColor lists red, green, blue, alpha, while the peeked word has alpha on top, so 1, 2, 3, 4
    // reads as 04 01 02 03.
    EXPECT_EQ(0x04010203u, argb) << "the copy cleared the frame to the clear colour";
    EXPECT_EQ(0x123456u, z);
}

TEST_F(SdkVideo, ShownFrameReadsBackAndGoesBlack)
{
    uint8_t rgb[3];
    EXPECT_EQ(-1, sdk_readframepixel(0, 0, rgb)) << "nothing shown yet";
    GXPokeARGB(10, 20, 0xFFFFFFFF);
    present();
    ASSERT_EQ(0, sdk_readframepixel(10, 20, rgb));
    // White comes back from RGB565 with its lost low bits as zero: 31 << 3 is 248 and 63 << 2 is
    // 252, not 255.
    EXPECT_EQ(248, rgb[0]);
    EXPECT_EQ(252, rgb[1]);
    EXPECT_EQ(248, rgb[2]);
    EXPECT_EQ(-1, sdk_readframepixel(640, 0, rgb));
    // Black takes effect without another flush, and reading still succeeds, giving zeros instead
    // of -1.
    VISetBlack(1);
    ASSERT_EQ(0, sdk_readframepixel(10, 20, rgb));
    EXPECT_EQ(0, rgb[0] | rgb[1] | rgb[2]);
}

TEST_F(SdkVideo, SavedFrameIsAPngOfTheShownPicture)
{
    // Draws a diagonal that wraps to row 0 at x = 528. From x = 255 the product exceeds 24 bits
    // and spills into the alpha byte, which the OR holds at 0xFF.
    for (int x = 0; x < W; x++)
        GXPokeARGB(uint16_t(x), uint16_t(x % H), 0xFF000000u | uint32_t(x) * 0x010203u);
    present();
    std::string path = platform.userFile("frame.png");
    ASSERT_EQ(0, sdk_saveframe(path.c_str()));
    uint32_t w = 0, h = 0;
    zotest::bytes rgb;
    std::string error;
    ASSERT_TRUE(zotest::readPng(path, &w, &h, &rgb, &error)) << error;
    ASSERT_EQ(uint32_t(W), w);
    ASSERT_EQ(uint32_t(H), h);
    // Compares rows 0, 7, up to 525. The diagonal crosses each of them at column y, and rows up to
    // 111 again at y + 528, so no compared row is plain black throughout.
    for (int y = 0; y < H; y += 7) {
        for (int x = 0; x < W; x++) {
            uint8_t want[3];
            ASSERT_EQ(0, sdk_readframepixel(x, y, want));
            ASSERT_EQ(0, memcmp(want, &rgb[(size_t(y) * W + x) * 3], 3)) << x << "," << y;
        }
    }
    EXPECT_FALSE(zotest::fileExists(path + ".tmp"));
    EXPECT_EQ(-1, sdk_saveframe((platform.user() + "/no/such/folder/f.png").c_str()));
}

TEST_F(SdkVideo, FrameFolderGetsEveryPresentedFrame)
{
    sdk_setframeoutput(platform.user().c_str());
    present();
    present();
    EXPECT_EQ(2u, sdk_getframecount());
    EXPECT_TRUE(zotest::fileExists(platform.userFile("frame_000001.png")));
    EXPECT_TRUE(zotest::fileExists(platform.userFile("frame_000002.png")));
    EXPECT_FALSE(zotest::fileExists(platform.userFile("frame_000003.png")));
}

TEST_F(SdkVideo, FrameLimitEndsTheProgram)
{
    sdk_setframelimit(3);
    present();
    present();
    // EXPECT_EXIT runs the third present in a child process, so the exit does not end the test
    // run.
    EXPECT_EXIT(present(), ::testing::ExitedWithCode(SDK_EXIT_FRAMELIMIT), "frame limit 3 reached");
}

TEST_F(SdkVideo, PolledFrameLimitAsksTheProgramToEnd)
{
    sdk_setframelimit(2);
    sdk_setframelimitpolling(1);
    present();
    EXPECT_EQ(0, sdk_framelimitreached());
    present();
    EXPECT_EQ(1, sdk_framelimitreached());
    present(); // the program is still shutting down: frames go on
    EXPECT_EQ(3u, sdk_getframecount());
    EXPECT_EQ(1, sdk_framelimitreached());
    sdk_reset();
    EXPECT_EQ(0, sdk_framelimitreached()) << "the reset returns to the ending at the limit";
    VIConfigure(&GXPal528IntDf);
    sdk_setframelimit(1);
    // Polling is not turned on again after the reset, so reaching the limit must exit from inside
    // the flush.
    EXPECT_EXIT(present(), ::testing::ExitedWithCode(SDK_EXIT_FRAMELIMIT), "frame limit 1 reached");
}

// A frame of the low driver's shape: some work, the flush, a retrace wait.
TEST(SdkVideoFrameStep, FlushesLastAtLeastTheStep)
{
    // At 60 Hz a retrace is about 16.7 ms, so a 17 ms step stretches an idle frame slightly. With
    // 5 ms of work the frame takes about 21.7 ms and is left alone, as is PAL's 20 ms.
    struct {
        int32_t format;
        int32_t step;
        int32_t workms;
        OSTime frame; // ticks from one flush to the next
    } cases[] = {
        {VI_EURGB60, 17, 0, OSMillisecondsToTicks(17)},
        {VI_EURGB60, 17, 5, OSMillisecondsToTicks(5) + OS_TIMER_CLOCK / 60}, // longer: kept
        {VI_PAL, 17, 0, OS_TIMER_CLOCK / 50}, // one retrace is already longer
        {VI_EURGB60, 0, 0, OS_TIMER_CLOCK / 60},
    };
    for (const auto &c : cases) {
        // A new platform for each case keeps one case's format and step out of the next.
        zotest::TestPlatform platform;
        sdk_settvformat(c.format);
        sdk_setframestep(c.step);
        std::vector<OSTime> flushes;
        for (int i = 0; i < 100; i++) {
            OSSleepTicks(OSMillisecondsToTicks(c.workms));
            VIFlush();
            // The time is taken right after the flush, so any padding up to the step has to happen
            // inside VIFlush.
            flushes.push_back(OSGetTime());
            VIWaitForRetrace();
        }
        for (size_t i = 1; i < flushes.size(); i++) {
            ASSERT_EQ(c.frame, flushes[i] - flushes[i - 1])
                << "format " << c.format << " step " << c.step << " work " << c.workms;
        }
        if (c.step == 17 && c.workms == 0 && c.format == VI_EURGB60) {
            // 100 flushes have 99 gaps, and 99 * 17 = 1683, so rounding does not build up over the
            // run.
            EXPECT_EQ(OSMillisecondsToTicks(1683), flushes.back() - flushes.front());
        }
    }
}

TEST(SdkVideoFrameStep, HostClockIsNeverStepped)
{
    zotest::TestPlatform platform;
    sdk_setvirtualclock(0);
    // If the 10 s step were applied, the second flush would come far beyond the 5 s bound below.
    sdk_setframestep(10000);
    OSTime t0 = OSGetTime();
    VIFlush();
    VIFlush();
    EXPECT_LT(OSGetTime() - t0, OSMillisecondsToTicks(5000));
}

TEST(SdkVideoRetrace, RetracePeriodFollowsTheTvFormat)
{
    struct {
        int32_t format;
        OSTime ticks;
    } cases[] = {{VI_PAL, OS_TIMER_CLOCK / 50},
                 {VI_NTSC, OS_TIMER_CLOCK / 60},
                 {VI_EURGB60, OS_TIMER_CLOCK / 60}};
    for (const auto &c : cases) {
        zotest::TestPlatform platform;
        sdk_settvformat(c.format);
        OSTime t0 = OSGetTime();
        uint32_t n0 = VIGetRetraceCount();
        VIWaitForRetrace();
        EXPECT_EQ(c.ticks, OSGetTime() - t0) << "format " << c.format;
        EXPECT_EQ(n0 + 1, VIGetRetraceCount());
    }
}

// On the host clock, the retraces a program waits for between VIInit and turning the
// picture on (the console's settling after the mode is set) cost no time; from then on
// each wait lasts until the next retrace, blacked out or not.
TEST(SdkVideoRetrace, HostClockSkipsOnlyTheSettlingBeforeThePicture)
{
    zotest::TestPlatform platform;
    sdk_setvirtualclock(0);
    sdk_settvformat(VI_PAL);
    const OSTime period = OS_TIMER_CLOCK / 50;
    // Returns the time n waits took, and checks that the retrace count rises by n even when the
    // waits themselves are skipped.
    auto wait = [&](int n) {
        uint32_t n0 = VIGetRetraceCount();
        OSTime t0 = OSGetTime();
        for (int i = 0; i < n; i++)
            VIWaitForRetrace();
        EXPECT_EQ(n0 + uint32_t(n), VIGetRetraceCount());
        return OSGetTime() - t0;
    };
    VIInit();
    VIConfigure(&GXPal528IntDf);
    // Fifty PAL retraces would last 1 s; the bound is 200 ms.
    EXPECT_LT(wait(50), 10 * period) << "50 settling retraces are not waited out";
    VISetBlack(0);
    // Four periods, not five, because the first wait can start partway through a retrace period.
    EXPECT_GE(wait(5), 4 * period) << "the picture is on: every retrace is waited for";
    VISetBlack(1);
    EXPECT_GE(wait(5), 4 * period) << "a black-out later is paced as well";
}

TEST(SdkVideoOverscan, AdjustShrinksEveryEdge)
{
    GXRenderModeObj out;
    GXAdjustForOverscan(&GXPal528IntDf, &out, 0, 0);
    EXPECT_EQ(0, memcmp(&out, &GXPal528IntDf, sizeof out));
    // Margins come off both sides: 640 - 2 * 8 = 624 and 480 - 2 * 10 = 460, while the origin
    // moves by a single margin.
    GXAdjustForOverscan(&GXNtsc480IntDf, &out, 8, 10);
    EXPECT_EQ(624, out.fbwidth);
    EXPECT_EQ(460, out.efbheight);
    EXPECT_EQ(460, out.xfbheight);
    EXPECT_EQ(GXNtsc480IntDf.vixorigin + 8, out.vixorigin);
}
