// The start-up screens over the game's disc folder, frame by frame on the virtual clock:
// the notice strap and its skip window, the two logos and their fades, the loading
// screen's animation; golden pictures of a frame of each.
#include "framework/tests/framework_fixture.h"

#include <memory>
#include <string>

#include "engine/classes/zo_bitmap.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_extcodes.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_font.h"
#include "framework/we_string.h"
#include "framework/wg_app.h"
#include "framework/wg_input.h"
#include "framework/wg_launchscreen.h"
#include "framework/wg_timer.h"
#include "platform/sdk/os.h"
#include "platform/sdk/sdk.h"
#include "platform/sdk/sdk_input.h"

namespace
{

// Puts the game's disc folder, the bitmap and font classes and an app without its start-up
// sequence in place, so that a test can run one screen at a time. Time is the virtual clock at 20
// ms a frame, which lets frame counts stand for exact seconds.
class LaunchScreenTest : public FrameworkTest
{
protected:
    std::unique_ptr<WGApp> app;

    void SetUp() override
    {
        sdk_setdiscroot(ZO_TEST_GAMEDISC);
        zo_bitmap_install();
        FrameworkTest::SetUp();
        zo_font_install();
        // 20 ms a frame: the frame numbers in the tests below turn into seconds through this
        // value.
        startFrames(20);
        app.reset(new WGApp(WGApp::WithoutStartUp()));
    }
    void TearDown() override
    {
        // A screen may be left over when an assertion ends a test early. getexistinginstance does
        // not create one, and deleting null does nothing. The screens go before the app and the
        // framework.
        delete WGLaunchScreen::getexistinginstance();
        delete WEPresentationScreen::getexistinginstance();
        delete WGLoadingScreen::getexistinginstance();
        app.reset();
        releaseFramework();
        zo_font_uninstall();
        FrameworkTest::TearDown();
    }
    // A release of A seen on the given frame (the hold's frame is the one before).
    void releaseAt(int frame)
    {
        // Each script line is one poll: for frame 100 the text is "wait 99", then a line with the
        // hold and a line with the release.
        std::string text = "wait " + std::to_string(frame - 1) + "\nhold 0 A\nfree 0 A\n";
        ASSERT_EQ(sdk_input_parsescript(text.c_str(), "test"), 0);
    }
    // Clock ticks divided by ticks per second, on the virtual clock, so that measured durations do
    // not depend on the machine.
    static double seconds() { return double(OSGetTime()) / double(OS_TIMER_CLOCK); }

    // Sum of the three channels, 0 for black up to 765 for white. The array starts at zero so that
    // a pixel left unwritten counts as black.
    static int32_t brightness(int32_t x, int32_t y)
    {
        uint8_t rgb[3] = {0, 0, 0};
        sdk_readframepixel(x, y, rgb);
        return rgb[0] + rgb[1] + rgb[2];
    }
};

} // namespace

TEST_F(LaunchScreenTest, StrapFadesInThenOutOverTwentyOneSeconds)
{
    WGLaunchScreen *screen = WGLaunchScreen::getinstance();
    screen->LoadBackgrounds(WEString("en"), WEString("640x480"));
    ASSERT_NE(screen->mStrap, nullptr);
    screen->CreateAndStartTimer();
    int32_t sum = 0, before = 0;
    for (int i = 0; i < 13; i++) { // 0.26 s: half-way through the fade-in
        // Update returns 0 while the strap is running and non-zero once it is over, which also
        // ends the loop further down.
        ASSERT_EQ(screen->Update(), 0);
        // A sample every 16 pixels: 33 rows of 40 points, at most 1320 * 765 = 1009800, well
        // within 32 bits.
        for (int32_t y = 0; y < 528; y += 16)
            for (int32_t x = 0; x < 640; x += 16)
                sum += brightness(x, y);
        EXPECT_GE(sum, before) << "brighter every frame";
        before = sum;
        sum = 0;
    }
    expectGolden("strap_fadein");
    double t0 = seconds();
    int frames = 0;
    while (!screen->Update())
        frames++;
    // 0.26 s have already gone by in the 13 frames above. The tolerance is just over one 20 ms
    // frame.
    EXPECT_NEAR(seconds() - t0, 21.0 - 0.26, 0.021);
    EXPECT_FALSE(screen->mLaunchTimer->mRunning);
}

TEST_F(LaunchScreenTest, StrapSkipWindowRunsFromOneAndAHalfToTwentyAndAHalfSeconds)
{
    // the release is seen on the frame after the hold's; 20 ms a frame
    const struct {
        // Frame 50 is 1.0 s, before the window, and frame 1030 is 20.6 s, after it: both releases
        // are ignored. Frame 100 is 2.0 s, and the strap ends half a second later, at 2.5 s.
        int releaseframe;
        double total; // seconds the whole strap lasts
    } cases[] = {{50, 21.0}, {100, 2.5}, {1030, 21.0}};
    for (const auto &c : cases) {
        releaseAt(c.releaseframe);
        double t0 = seconds();
        // Runs the whole strap with its own frames and deletes the screen at the end, so the next
        // case starts with a new one.
        app->NintendoRecommandations();
        EXPECT_NEAR(seconds() - t0, c.total, 0.1) << "released at frame " << c.releaseframe;
        EXPECT_EQ(WGLaunchScreen::getexistinginstance(), nullptr);
    }
}

TEST_F(LaunchScreenTest, LogosFadeOverSevenSecondsEachAndSkipAfterTheirFirstSecond)
{
    WEPresentationScreen *screen = WEPresentationScreen::getinstance();
    screen->LoadBackground();
    ASSERT_NE(screen->mLogos[0], nullptr);
    ASSERT_NE(screen->mLogos[1], nullptr);
    ASSERT_EQ(screen->CreateAndStartTimer(), 1);
    // Returns 0 because the timer is already running; the first call returned 1.
    EXPECT_EQ(screen->CreateAndStartTimer(), 0);
    for (int i = 0; i < 15; i++)
        screen->Update();
    EXPECT_NEAR(screen->mFade, 0.4f, 0.001f) << "e / 0.75 at 0.3 s";
    // With the 15 frames before, 150 frames or 3.0 s: the fade-in is long over and the fade stands
    // at its limit of 1.
    for (int i = 0; i < 135; i++)
        screen->Update();
    EXPECT_FLOAT_EQ(screen->mFade, 1.0f);
    expectGolden("logo_full");
    delete screen;

    const struct {
        // Frame 30 is 0.6 s, inside the first logo's first second, so both logos run their 7 s.
        // Frame 100 is 2.0 s: it cuts the first logo there, and the second still runs in full.
        int releaseframe;
        double total;
    } cases[] = {{30, 14.0}, {100, 2.0 + 7.0}};
    for (const auto &c : cases) {
        releaseAt(c.releaseframe);
        double t0 = seconds();
        app->DisplayPresentation();
        EXPECT_NEAR(seconds() - t0, c.total, 0.1) << "released at frame " << c.releaseframe;
    }
}

TEST_F(LaunchScreenTest, LoadingAnimationAdvancesOncePerReportAndWraps)
{
    WGLoadingScreen *screen = WGLoadingScreen::getinstance();
    EXPECT_FLOAT_EQ(screen->mX, 440.0f);
    EXPECT_FLOAT_EQ(screen->mY, 288.0f);
    screen->LoadLocalisedBackground();
    ASSERT_NE(screen->mBackground, nullptr);
    for (int32_t i = 0; i < WGLoadingScreen::NbFrames; i++)
        ASSERT_NE(screen->mFrames[i], nullptr) << "frame " << i;
    uint32_t frames = sdk_getframecount();
    screen->StartLoadingScreen();
    EXPECT_EQ(sdk_getframecount(), frames + 1) << "the first report draws a frame";
    EXPECT_EQ(zo_driver_extgetint(ZO_EXT_POINTERMASK), 1);
    EXPECT_TRUE(zotest::consoleSaw("loadingbar"));
    expectGolden("loading");
    // Starts at 1 because StartLoadingScreen has already made the first report. mFrame is the next
    // picture to draw, so 26 more reports bring it from 1 to 27.
    for (int i = 1; i < 27; i++)
        zo_sys_launchprogressbar("step");
    EXPECT_EQ(screen->mFrame, 27);
    zo_sys_launchprogressbar("step");
    EXPECT_EQ(screen->mFrame, 0) << "27 wraps to 0";
    // from the first missing picture back to 0
    screen->mFrames[5]->free();
    // The slot must be null as well as freed: the animation takes a null entry as the end of its
    // pictures.
    screen->mFrames[5] = nullptr;
    for (int i = 0; i < 4; i++)
        zo_sys_launchprogressbar("step");
    EXPECT_EQ(screen->mFrame, 4);
    zo_sys_launchprogressbar("step"); // draws frame 4; frame 5 is missing
    EXPECT_EQ(screen->mFrame, 0);
    screen->FreeBackground();
    EXPECT_EQ(zo_driver_extgetint(ZO_EXT_POINTERMASK), 0);
    EXPECT_EQ(screen->mBackground, nullptr);
    frames = sdk_getframecount();
    zo_sys_launchprogressbar("after");
    EXPECT_EQ(sdk_getframecount(), frames) << "the progress callback is gone";
}
