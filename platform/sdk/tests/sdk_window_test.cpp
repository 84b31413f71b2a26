// The desktop back end: where the picture sits in a window and how a point of it reads
// as the remote's pointer, the audio ring between mixer and device, and, with SDL's
// offscreen video and dummy audio drivers (no display, no sound card), the window's
// pixels, the remote table fed by pushed events, the close button and the sound.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/media/zo_keyboard.h"
#include "platform/sdk/adpcm.h"
#include "platform/sdk/ax.h"
#include "platform/sdk/kpad.h"
#include "platform/sdk/os.h"
#include "platform/sdk/sdk.h"
#include "platform/sdk/sdk_host.h"
#include "platform/sdk/sdk_input.h"
#include "platform/sdk/sdk_window.h"
#include "platform/sdk/vi.h"
#include "platform/sdk/wpad.h"
#include "platform/wii/tests/lowdriver_fixture.h"
#include "tests/support/zo_testplatform.h"
#include "tests/support/zo_testsupport.h"

#if __has_include(<SDL.h>)
#include <SDL.h>
#define HAVE_SDL 1
#endif

TEST(SdkWindowFit, PictureKeepsItsShapeAndPointerIsCentred)
{
    struct Case {
        int32_t winw, winh, fbw, fbh;
        sdk_twindowfit want;
    };
    const Case cases[] = {
        {1280, 1056, 640, 528, {0, 0, 1280, 1056}},     // scale 2, no bars
        {1920, 1056, 640, 528, {320, 0, 1280, 1056}},   // bars left and right
        {1280, 1200, 640, 528, {0, 72, 1280, 1056}},    // bars above and below
        {1000, 800, 640, 528, {180, 136, 640, 528}},    // whole pixels: scale 1, bars around
        {1919, 1700, 640, 528, {319, 322, 1280, 1056}}, // just short of 3x wide: 2x
        {600, 400, 640, 528, {58, 0, 484, 400}},        // smaller than the frame: a fraction
        {0, 100, 640, 528, {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        sdk_twindowfit f = sdk_window_fit(c.winw, c.winh, c.fbw, c.fbh);
        EXPECT_EQ(f.x, c.want.x) << c.winw << "x" << c.winh;
        EXPECT_EQ(f.y, c.want.y) << c.winw << "x" << c.winh;
        EXPECT_EQ(f.w, c.want.w) << c.winw << "x" << c.winh;
        EXPECT_EQ(f.h, c.want.h) << c.winw << "x" << c.winh;
    }

    // letterboxed window: the bars do not point, the picture's corners read near -1 and 1
    sdk_twindowfit fit = sdk_window_fit(1920, 1056, 640, 528);
    struct Point {
        int32_t x, y;
        int32_t pointing;
        float px, py;
    };
    const Point points[] = {
        {100, 500, 0, 0, 0},         // left bar
        {1700, 500, 0, 0, 0},        // right bar
        {960, 528, 1, 0.0f, 0.0f},   // centre
        {320, 0, 1, -1.0f, -1.0f},   // top left pixel
        {1599, 1055, 1, 1.0f, 1.0f}, // bottom right pixel
        {1600, 500, 0, 0, 0},        // just past the right edge
    };
    for (const Point &p : points) {
        float px = 9, py = 9;
        ASSERT_EQ(sdk_window_pointer(fit, p.x, p.y, &px, &py), p.pointing) << p.x << "," << p.y;
        if (!p.pointing) {
            EXPECT_EQ(px, 9.0f); // left alone
            continue;
        }
        EXPECT_NEAR(px, p.px, 0.002f) << p.x;
        EXPECT_NEAR(py, p.py, 0.002f) << p.y;
    }
    int32_t fx, fy;
    sdk_window_framepoint(fit, 640, 528, 960, 528, &fx, &fy);
    EXPECT_EQ(fx, 320);
    EXPECT_EQ(fy, 264);
    sdk_window_framepoint(fit, 640, 528, 10, 2000, &fx, &fy); // clamped into the frame
    EXPECT_EQ(fx, 0);
    EXPECT_EQ(fy, 527);
}

TEST(SdkWindowScale, TheFirstScaleIsTheLargestThatFitsTheDesktopUnlessOneIsAsked)
{
    const struct {
        int32_t asked, deskw, deskh, want;
    } cases[] = {
        {0, 1280, 1024, 1}, // 1280 x 1056 would not fit
        {0, 1280, 1056, 2},
        {0, 1920, 1080, 2},
        {0, 1920, 1055, 1},
        {0, 1919, 1600, 2},
        {0, 2560, 1600, 3},
        {0, 20000, 20000, int32_t(SDK_WINDOW_MAXSCALE)},
        {0, 600, 400, 1}, // smaller than the frame: the frame's own size
        {0, 0, 0, 2},     // unknown: two
        {3, 1280, 1024, 3},
        {1, 2560, 1600, 1},
        {SDK_WINDOW_MAXSCALE + 4, 0, 0, SDK_WINDOW_MAXSCALE},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sdk_window_startscale(c.asked, c.deskw, c.deskh, 640, 528), c.want)
            << "asked " << c.asked << " on " << c.deskw << "x" << c.deskh;
}

TEST(SdkWindowSteer, KeysSteerFromTheCentreFasterWhileHeldAndStopAtTheEdgePixels)
{
    const int32_t W = 640, H = 528;
    const float edgex = 1.0f - 1.0f / W, edgey = 1.0f - 1.0f / H;
    sdk_tsteeredpointer p = sdk_tsteeredpointer();

    // nothing held: it does not point yet, and stays at the centre
    sdk_window_steer(&p, 0, 0, 0.05f, W, H);
    EXPECT_EQ(p.valid, 0);
    EXPECT_EQ(p.x, 0.0f);

    // held right: it points and moves right only, slowly at first, then faster
    sdk_window_steer(&p, 1, 0, 0.05f, W, H);
    EXPECT_EQ(p.valid, 1);
    const float first = p.x;
    EXPECT_GT(first, 0.0f);
    EXPECT_LT(first, 0.05f) << "a short press aims finely: under 2.5% of the picture";
    EXPECT_EQ(p.y, 0.0f);
    float last = 0;
    for (int i = 0; i < 10; i++) {
        const float x = p.x;
        sdk_window_steer(&p, 1, 0, 0.05f, W, H);
        last = p.x - x;
    }
    EXPECT_GT(last, 2 * first) << "faster after half a second held";
    EXPECT_LT(p.x, edgex);
    for (int i = 0; i < 20; i++)
        sdk_window_steer(&p, 1, 0, 0.05f, W, H);
    EXPECT_EQ(p.x, edgex) << "stopped at the right edge pixel's centre";
    EXPECT_EQ(p.y, 0.0f);

    // let go, then the steering starts slow again; a long pause counts as a tenth of a
    // second, so the pointer never jumps across the picture
    struct Step {
        float dx, dy, seconds;
    };
    const Step steps[] = {{0, 0, 0.05f}, {-1, 0, 0.05f}};
    for (const Step &s : steps)
        sdk_window_steer(&p, s.dx, s.dy, s.seconds, W, H);
    EXPECT_NEAR(edgex - p.x, first, 1e-6f) << "as slow as the first step";
    const float before = p.x;
    sdk_window_steer(&p, -1, 0, 5.0f, W, H);
    EXPECT_GT(p.x, before - 0.25f) << "a 5 s pause moved it as far as 0.1 s may";
    EXPECT_LT(p.x, before);

    // up and left together reach the top left corner, out-of-range directions count as 1
    for (int i = 0; i < 40; i++)
        sdk_window_steer(&p, -3, -1, 0.05f, W, H);
    EXPECT_EQ(p.x, -edgex);
    EXPECT_EQ(p.y, -edgey);
    for (int i = 0; i < 40; i++)
        sdk_window_steer(&p, 0, 7, 0.05f, W, H);
    EXPECT_EQ(p.x, -edgex);
    EXPECT_EQ(p.y, edgey);
}

TEST(SdkAudioRing, UnderrunIsSilenceAndOverrunDropsTheOldest)
{
    sdk_taudioring ring;
    ASSERT_EQ(sdk_audioring_init(&ring, 4), 0);
    auto frames = [](int16_t first, int32_t n) {
        std::vector<int16_t> v;
        for (int32_t i = 0; i < n; i++) {
            v.push_back(int16_t(first + i));
            v.push_back(int16_t(-(first + i)));
        }
        return v;
    };
    std::vector<int16_t> out(12, 77);

    // 3 waiting, 5 asked: the last 2 are silence, not what the buffer held before
    sdk_audioring_push(&ring, frames(1, 3).data(), 3);
    sdk_audioring_pull(&ring, out.data(), 5);
    EXPECT_EQ(out, (std::vector<int16_t>{1, -1, 2, -2, 3, -3, 0, 0, 0, 0, 77, 77}));
    EXPECT_EQ(ring.silent, 2);

    // an empty ring gives silence again, even after its slots were used
    sdk_audioring_pull(&ring, out.data(), 2);
    EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + 4), std::vector<int16_t>(4, 0));

    // 3 then 3 more into room for 4, across the wrap: the 2 oldest go
    sdk_audioring_push(&ring, frames(10, 3).data(), 3);
    sdk_audioring_push(&ring, frames(20, 3).data(), 3);
    EXPECT_EQ(ring.dropped, 2);
    sdk_audioring_pull(&ring, out.data(), 4);
    EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + 8),
              (std::vector<int16_t>{12, -12, 20, -20, 21, -21, 22, -22}));

    // one push larger than the ring keeps its newest frames
    sdk_audioring_push(&ring, frames(30, 6).data(), 6);
    sdk_audioring_pull(&ring, out.data(), 4);
    EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + 8),
              (std::vector<int16_t>{32, -32, 33, -33, 34, -34, 35, -35}));
    EXPECT_EQ(ring.dropped, 4);
    sdk_audioring_free(&ring);
}

TEST(SdkWindowHelp, PrintsTheOneRemoteTable)
{
    char *text = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&text, &size);
    ASSERT_NE(out, nullptr);
    sdk_window_printhelp(out);
    fclose(out);
    std::string help(text, size);
    free(text);
    for (const char *row :
         {"--window", "--scale=N", "--fullscreen", "mouse  left", "key    Return", "key    W",
          "pad    guide", "HOME", "nunchuk stick", "27 Escape", "13 Keypad Enter", "81 `",
          "key    N              remote 1: A", "key    I              remote 1: nunchuk stick up",
          "key    PageDown       remote 1: pointer right"})
        EXPECT_NE(help.find(row), std::string::npos) << row;
}

TEST(SdkWindowHeadless, NoDisplayIsOneLineAndTheRunGoesOnHeadless)
{
    zotest::TestPlatform platform;
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    sdk_setwindow(1);
    testing::internal::CaptureStderr();
    VIConfigure(&GXPal528IntDf);
    VIConfigure(&GXPal528IntDf); // asked once per run: no second message
    std::string err = testing::internal::GetCapturedStderr();
    unsetenv("SDL_VIDEODRIVER");
    EXPECT_EQ(sdk_window_isopen(), 0);
    EXPECT_NE(err.find("running headless"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(sdk_getvirtualclock(), 1); // headless keeps the virtual clock
    // the window drives no remote: remote 0 stays the stand-in's idle remote
    uint32_t type = 0;
    EXPECT_EQ(WPADProbe(0, &type), WPAD_ERR_NONE);
    EXPECT_EQ(type, uint32_t(WPAD_DEV_FREESTYLE));
    EXPECT_EQ(sdk_input_getremote(0)->hold, 0u);
}

namespace
{

std::string readtext(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The program's status from std::system, or -1 when it did not end by itself.
int exitstatus(int status)
{
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

// The platform check in a window on a virtual X server shows, after 120 frames, the
// very frame a headless run of the same input presents.
TEST(SdkWindowXvfb, WindowShowsTheHeadlessFrame)
{
    if (!sdk_window_available())
        GTEST_SKIP() << "this build has no window back end (SDL2 was not found)";
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed";
    zotest::TempDir work("zo_xvfb");
    const std::string check = ZO_TEST_PLATFORMCHECK;
    for (const char *folder : {"disc", "window", "headless"})
        ASSERT_EQ(std::system(("mkdir -p '" + work.file(folder) + "'").c_str()), 0);
    auto run = [&](const std::string &env, const std::string &wrapper, const char *user,
                   const std::string &options) {
        std::string command = "env -u SDL_VIDEODRIVER -u SDL_VIDEO_EGL_DRIVER " + env + " " +
                              wrapper + " '" + check + "' --disc='" + work.file("disc") +
                              "' --user='" + work.file(user) + "' --check-frames=120 " + options +
                              " >'" + work.file(std::string(user) + ".log") + "' 2>&1";
        return exitstatus(std::system(command.c_str()));
    };
    // SDL's X11 client libraries keep blocks until the process ends: the leak check
    // belongs to the headless run
    int windowed = run("SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0",
                       "xvfb-run -a -s '-screen 0 1600x1200x24'", "window", "--window");
    std::string log = readtext(work.file("window.log"));
    ASSERT_EQ(windowed, 0) << log;
    ASSERT_EQ(log.find("running headless"), std::string::npos) << log;
    EXPECT_NE(log.find("toolkit window: check box 1, button pressed: ok"), std::string::npos)
        << log;
    int headless = run("", "", "headless", "--virtual-clock");
    ASSERT_EQ(headless, 0) << readtext(work.file("headless.log"));

    struct Image {
        uint32_t w = 0, h = 0;
        zotest::bytes rgb;
    };
    auto load = [](const std::string &path) {
        Image image;
        std::string error;
        EXPECT_TRUE(zotest::readPng(path, &image.w, &image.h, &image.rgb, &error))
            << path << ": " << error;
        return image;
    };
    Image shown = load(work.file("window/platformcheck_shown.png"));
    Image presented = load(work.file("window/platformcheck.png"));
    Image reference = load(work.file("headless/platformcheck.png"));
    ASSERT_EQ(reference.w, 640u);
    ASSERT_EQ(reference.h, 528u);
    EXPECT_EQ(presented.w, reference.w);
    EXPECT_EQ(presented.h, reference.h);
    EXPECT_TRUE(presented.rgb == reference.rgb) << "the windowed run presented another frame";
    ASSERT_EQ(shown.w, reference.w);
    ASSERT_EQ(shown.h, reference.h);
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < reference.rgb.size(); i++)
        if (shown.rgb[i] != reference.rgb[i] && differ++ == 0)
            first = i / 3;
    EXPECT_EQ(differ, 0u) << "first at " << first % 640 << "," << first / 640;

    // the power button (what closing the window presses) ends the windowed run at once,
    // through the console's clean shutdown
    zotest::writeFile(work.file("power.txt"), zotest::bytes{'w', 'a', 'i', 't', ' ', '3', '\n', 'p',
                                                            'o', 'w', 'e', 'r', '\n'});
    windowed = run("SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0",
                   "xvfb-run -a -s '-screen 0 1600x1200x24'", "window",
                   "--window --input='" + work.file("power.txt") + "'");
    log = readtext(work.file("window.log"));
    EXPECT_EQ(windowed, 0) << log;
    EXPECT_NE(log.find("shutdown: the program ends"), std::string::npos) << log;
    EXPECT_EQ(log.find("presented 120 frames"), std::string::npos) << log;
}

#ifdef HAVE_SDL

namespace
{

// A key going down or up, as SDL reports it.
SDL_Event keyevent(SDL_Scancode sc, bool down, bool repeat, Uint16 mod = 0)
{
    SDL_Event e = SDL_Event();
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
    e.key.keysym.mod = mod;
    return e;
}

// SDL's offscreen and dummy drivers, drawing in software: the offscreen driver's GL
// path would load the host's EGL library, whose own blocks the leak checker reports
// once SDL unloads it.
void offscreen()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_VIDEO_EGL_DRIVER", "none", 1);
}

// The stand-in with its window on SDL's offscreen and dummy drivers.
class SdkWindow : public ::testing::Test
{
protected:
    zotest::TestPlatform platform;
    static constexpr int W = 640, H = 528;
    std::vector<uint8_t> fb = std::vector<uint8_t>(size_t(W) * H * 2);

    void SetUp() override
    {
        offscreen();
        sdk_setwindow(1);
        sdk_setwindowscale(1);
        VIConfigure(&GXPal528IntDf);
        KPADInit();
        if (!sdk_window_isopen())
            GTEST_SKIP() << "SDL has no offscreen video driver here";
    }
    void TearDown() override
    {
        sdk_window_close();
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_VIDEO_EGL_DRIVER");
    }
    void present()
    {
        VISetNextFrameBuffer(fb.data());
        VIFlush();
    }
    static void push(const SDL_Event &e)
    {
        SDL_Event copy = e;
        ASSERT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
    }
    static void key(SDL_Scancode sc, bool down, bool repeat = false, Uint16 mod = 0)
    {
        push(keyevent(sc, down, repeat, mod));
    }
    // Takes every poll waiting in the host input source; answers the keys typed.
    static std::string drain()
    {
        std::string typed;
        sdk_tinputpoll poll;
        while (sdk_input_pending() > 0) {
            sdk_input_poll(&poll);
            for (int32_t k; (k = sdk_input_inkey()) != 0;)
                typed += char(k);
        }
        return typed;
    }
    static KPADStatus read(int32_t remote)
    {
        KPADStatus s[KPAD_MAX_READ_BUFS] = {};
        EXPECT_EQ(KPADRead(remote, s, KPAD_MAX_READ_BUFS), 1) << "remote " << remote;
        return s[0];
    }
};

} // namespace

// The program draws its own pointer, which eases toward the mouse: no host arrow over the
// window stands where a click does not act.
TEST_F(SdkWindow, HidesTheHostsArrowOverTheWindow)
{
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
}

TEST_F(SdkWindow, ShowsThePresentedFrameAndOnlyThat)
{
    EXPECT_EQ(sdk_getvirtualclock(), 0); // the window paces frames with the host clock
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            uint16_t c = uint16_t((x * 31 / W) << 11 | (y * 63 / H) << 5 | ((x + y) & 31));
            fb[(y * W + x) * 2] = uint8_t(c);
            fb[(y * W + x) * 2 + 1] = uint8_t(c >> 8);
        }
    auto same = [&](const char *what, int width) {
        // the first and last columns of a row too
        const int xs[] = {0, 1, 7, 8, 29, 331, width - 9, width - 2, width - 1};
        for (int y = 0; y < H; y += 37)
            for (int x : xs) {
                uint8_t shown[3], window[3];
                ASSERT_EQ(sdk_readframepixel(x, y, shown), 0);
                ASSERT_EQ(sdk_window_readpixel(x, y, window), 0);
                EXPECT_EQ(std::vector<uint8_t>(window, window + 3),
                          std::vector<uint8_t>(shown, shown + 3))
                    << what << " " << x << "," << y;
            }
    };
    // SDL's only renderer here draws in software: the frame goes into the surface
    EXPECT_EQ(1, sdk_window_direct());
    present();
    same("scale 1", W);

    // drawing into the buffer without a flush changes nothing the window shows... until
    // the next flush presents it
    uint8_t before[3], after[3];
    ASSERT_EQ(sdk_window_readpixel(5, 5, before), 0);
    std::vector<uint8_t> other(fb.size(), 0xFF);
    VISetNextFrameBuffer(other.data());
    ASSERT_EQ(sdk_window_readpixel(5, 5, after), 0);
    EXPECT_EQ(std::vector<uint8_t>(after, after + 3), std::vector<uint8_t>(before, before + 3));
    VIFlush();
    ASSERT_EQ(sdk_window_readpixel(5, 5, after), 0);
    EXPECT_EQ(std::vector<uint8_t>(after, after + 3), (std::vector<uint8_t>{0xF8, 0xFC, 0xF8}));

    // at scale 2 the renderer scales the same colours
    sdk_window_close();
    sdk_setwindowscale(2);
    ASSERT_EQ(sdk_window_open(W, H), 1);
    present();
    same("scale 2", W);

    // a frame that changes one row shows that row changed and keeps the others
    for (int x = 0; x < W; x++) {
        fb[(101 * W + x) * 2] = 0x1F; // blue
        fb[(101 * W + x) * 2 + 1] = 0x00;
    }
    present();
    for (int x : {0, 1, 320, W - 1}) {
        uint8_t changed[3];
        ASSERT_EQ(sdk_window_readpixel(x, 101, changed), 0);
        EXPECT_EQ(std::vector<uint8_t>(changed, changed + 3), (std::vector<uint8_t>{0, 0, 0xF8}))
            << x;
    }
    same("scale 2, one row changed", W);

    // a frame whose width is no whole number of 8 pixels (its rows stay 640 apart)
    GXRenderModeObj narrow = GXPal528IntDf;
    narrow.fbwidth = W - 3;
    VIConfigure(&narrow);
    present();
    same("637 wide", W - 3);

    // the renderer named by the person keeps its texture, showing the same colours
    sdk_window_close();
    setenv("SDL_RENDER_DRIVER", "software", 1);
    ASSERT_EQ(sdk_window_open(W, H), 1);
    unsetenv("SDL_RENDER_DRIVER");
    EXPECT_EQ(0, sdk_window_direct());
    VIConfigure(&GXPal528IntDf);
    present();
    same("renderer, scale 2", W);
}

// Without --scale the window opens at the largest whole scale at which the frame fits
// the display; --scale keeps its own.
TEST_F(SdkWindow, OpensAtTheLargestScaleThatFitsTheDisplayUnlessAScaleIsAsked)
{
    const struct {
        const char *options; // program options, "" for none
        int32_t displayw, displayh;
        int32_t w, h; // the window's size
    } cases[] = {
        {"", 1280, 1024, W, H},          {"", 1600, 1200, 2 * W, 2 * H},
        {"", 2560, 1600, 3 * W, 3 * H},  {"--scale=2", 1280, 1024, 2 * W, 2 * H},
        {"--scale=1", 2560, 1600, W, H},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.options) + " on " + std::to_string(c.displayw) + "x" +
                     std::to_string(c.displayh));
        sdk_window_close();
        sdk_setwindowscale(0);
        std::string option = c.options;
        char program[] = "garden";
        char *argv[] = {program, &option[0], nullptr};
        int argc = option.empty() ? 1 : 2;
        ASSERT_EQ(sdk_parseoptions(&argc, argv), 0);
        ASSERT_EQ(argc, 1);
        sdk_window_setdisplaysize(c.displayw, c.displayh);
        ASSERT_EQ(sdk_window_open(W, H), 1);
        int32_t w = 0, h = 0;
        sdk_window_getsize(&w, &h);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
    sdk_window_close();
    int32_t w = -1, h = -1;
    sdk_window_getsize(&w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

// Nothing waits for the display's refresh when the frame goes into the window's
// surface: the window itself keeps frames to the TV's rate of the host clock.
TEST_F(SdkWindow, FramesComeNoFasterThanTheTvRate)
{
    ASSERT_EQ(1, sdk_window_direct());
    // frame n is shown no sooner than n retraces after the first
    const OSTime period = sdk_video_retraceticks();
    const OSTime start = OSGetTime();
    const int frames = 6;
    for (int i = 0; i <= frames; i++)
        present();
    EXPECT_GE(OSGetTime() - start, frames * period);
}

TEST_F(SdkWindow, KeysAndMouseDriveRemoteZeroAndTheHostInput)
{
    uint32_t type = 99;
    present();
    ASSERT_EQ(WPADProbe(0, &type), WPAD_ERR_NONE);
    EXPECT_EQ(type, uint32_t(WPAD_DEV_FREESTYLE));
    EXPECT_EQ(WPADProbe(1, &type), WPAD_ERR_NO_CONTROLLER);
    read(0); // start from nothing held

    struct Row {
        SDL_Scancode key;
        uint32_t bit;
    };
    const Row rows[] = {
        {SDL_SCANCODE_LEFT, KPAD_BUTTON_LEFT},   {SDL_SCANCODE_RIGHT, KPAD_BUTTON_RIGHT},
        {SDL_SCANCODE_UP, KPAD_BUTTON_UP},       {SDL_SCANCODE_DOWN, KPAD_BUTTON_DOWN},
        {SDL_SCANCODE_RETURN, KPAD_BUTTON_PLUS}, {SDL_SCANCODE_BACKSPACE, KPAD_BUTTON_MINUS},
        {SDL_SCANCODE_H, KPAD_BUTTON_HOME},      {SDL_SCANCODE_1, KPAD_BUTTON_1},
        {SDL_SCANCODE_2, KPAD_BUTTON_2},         {SDL_SCANCODE_Q, KPAD_BUTTON_C},
        {SDL_SCANCODE_E, KPAD_BUTTON_Z},
    };
    for (const Row &r : rows) {
        key(r.key, true);
        present();
        KPADStatus s = read(0);
        EXPECT_EQ(s.hold, r.bit) << SDL_GetScancodeName(r.key);
        EXPECT_EQ(s.trig, r.bit) << SDL_GetScancodeName(r.key);
        // the key's repeats: still held, no second press
        key(r.key, true, true);
        key(r.key, true, true);
        present();
        s = read(0);
        EXPECT_EQ(s.hold, r.bit) << SDL_GetScancodeName(r.key);
        EXPECT_EQ(s.trig, 0u) << SDL_GetScancodeName(r.key);
        key(r.key, false);
        present();
        s = read(0);
        EXPECT_EQ(s.hold, 0u) << SDL_GetScancodeName(r.key);
        EXPECT_EQ(s.release, r.bit) << SDL_GetScancodeName(r.key);
    }

    // W and D: the nunchuk stick up and right
    key(SDL_SCANCODE_W, true);
    key(SDL_SCANCODE_D, true);
    present();
    KPADStatus s = read(0);
    EXPECT_EQ(s.fsstick.x, 1.0f);
    EXPECT_EQ(s.fsstick.y, 1.0f);
    key(SDL_SCANCODE_W, false);
    key(SDL_SCANCODE_D, false);
    // the arrows left and right, Enter and Backspace above were typed keys too (once
    // each, their repeats too)
    EXPECT_EQ(drain(), "\x13\x13\x13\x14\x14\x14\r\r\r\b\b\b");
    sdk_tinputpoll poll;

    // the mouse at the window's centre (scale 1) points at 0, 0 and clicks A; the host
    // input source gets the pointer and the button
    SDL_Event e = SDL_Event();
    e.type = SDL_MOUSEMOTION;
    e.motion.x = W / 2;
    e.motion.y = H / 2;
    push(e);
    e = SDL_Event();
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    push(e);
    present();
    s = read(0);
    EXPECT_EQ(s.hold, uint32_t(KPAD_BUTTON_A));
    EXPECT_EQ(s.dpdvalid, 1);
    EXPECT_NEAR(s.pos.x, 0.0f, 0.01f);
    EXPECT_NEAR(s.pos.y, 0.0f, 0.01f);
    EXPECT_EQ(s.fsstick.x, 0.0f);
    ASSERT_EQ(sdk_input_poll(&poll), 1);
    EXPECT_EQ(poll.moved, 1);
    EXPECT_EQ(poll.x, W / 2);
    EXPECT_EQ(poll.y, H / 2);
    EXPECT_EQ(poll.button[SDK_INPUT_LEFT], 1);
    EXPECT_EQ(sdk_input_isclosed(), 0);

    // a press and release between two reads (a quick click, a touchpad's tap) reads as
    // one press held for that read, then released
    e = SDL_Event();
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    push(e);
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    push(e);
    e.type = SDL_MOUSEBUTTONUP;
    push(e);
    present();
    s = read(0);
    EXPECT_EQ(s.hold, uint32_t(KPAD_BUTTON_B));
    EXPECT_EQ(s.trig, uint32_t(KPAD_BUTTON_B));
    EXPECT_EQ(s.release, uint32_t(KPAD_BUTTON_A));
    present();
    s = read(0);
    EXPECT_EQ(s.hold, 0u);
    EXPECT_EQ(s.trig, 0u);
    EXPECT_EQ(s.release, uint32_t(KPAD_BUTTON_B));

    // out of the window: not pointing
    e = SDL_Event();
    e.type = SDL_MOUSEMOTION;
    e.motion.x = W + 40;
    e.motion.y = 10;
    push(e);
    present();
    EXPECT_EQ(read(0).dpdvalid, 0);
    drain();

    // typed text reaches the host input source
    e = SDL_Event();
    e.type = SDL_TEXTINPUT;
    strcpy(e.text.text, "ok");
    push(e);
    present();
    EXPECT_EQ(drain(), "ok");
}

TEST_F(SdkWindow, TheSecondPlayersKeysDriveRemoteOneAndNeverRemoteZero)
{
    uint32_t type = 0;
    present();
    read(0);
    // remote 1 stays unconnected until one of its keys is pressed
    EXPECT_EQ(WPADProbe(1, &type), WPAD_ERR_NO_CONTROLLER);

    struct Row {
        SDL_Scancode key;
        uint32_t bit;
    };
    const Row rows[] = {
        {SDL_SCANCODE_N, KPAD_BUTTON_A},         {SDL_SCANCODE_M, KPAD_BUTTON_B},
        {SDL_SCANCODE_KP_4, KPAD_BUTTON_LEFT},   {SDL_SCANCODE_KP_6, KPAD_BUTTON_RIGHT},
        {SDL_SCANCODE_KP_8, KPAD_BUTTON_UP},     {SDL_SCANCODE_KP_2, KPAD_BUTTON_DOWN},
        {SDL_SCANCODE_EQUALS, KPAD_BUTTON_PLUS}, {SDL_SCANCODE_MINUS, KPAD_BUTTON_MINUS},
        {SDL_SCANCODE_Y, KPAD_BUTTON_HOME},      {SDL_SCANCODE_9, KPAD_BUTTON_1},
        {SDL_SCANCODE_0, KPAD_BUTTON_2},         {SDL_SCANCODE_U, KPAD_BUTTON_C},
        {SDL_SCANCODE_O, KPAD_BUTTON_Z},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(SDL_GetScancodeName(r.key));
        key(r.key, true);
        present();
        ASSERT_EQ(WPADProbe(1, &type), WPAD_ERR_NONE) << "joined at its first key";
        KPADStatus s = read(1);
        EXPECT_EQ(s.hold, r.bit);
        EXPECT_EQ(s.trig, r.bit);
        EXPECT_EQ(s.dpdvalid, 0) << "no pointer before a pointer key";
        EXPECT_EQ(read(0).hold, 0u) << "remote 0 untouched";
        key(r.key, false);
        present();
        s = read(1);
        EXPECT_EQ(s.hold, 0u);
        EXPECT_EQ(s.release, r.bit);
    }

    // I/J/K/L: the second stick; W/A/S/D at the same time stay remote 0's
    key(SDL_SCANCODE_I, true);
    key(SDL_SCANCODE_J, true);
    key(SDL_SCANCODE_S, true);
    present();
    KPADStatus one = read(1), zero = read(0);
    EXPECT_EQ(one.fsstick.x, -1.0f);
    EXPECT_EQ(one.fsstick.y, 1.0f);
    EXPECT_EQ(zero.fsstick.x, 0.0f);
    EXPECT_EQ(zero.fsstick.y, -1.0f);
    key(SDL_SCANCODE_I, false);
    key(SDL_SCANCODE_J, false);
    key(SDL_SCANCODE_K, true);
    key(SDL_SCANCODE_L, true);
    key(SDL_SCANCODE_S, false);
    present();
    one = read(1);
    EXPECT_EQ(one.fsstick.x, 1.0f);
    EXPECT_EQ(one.fsstick.y, -1.0f);
    EXPECT_EQ(read(0).fsstick.y, 0.0f);
    key(SDL_SCANCODE_K, false);
    key(SDL_SCANCODE_L, false);
    // and remote 0's keys never reach remote 1
    key(SDL_SCANCODE_RETURN, true);
    present();
    EXPECT_EQ(read(0).hold, uint32_t(KPAD_BUTTON_PLUS));
    one = read(1);
    EXPECT_EQ(one.hold, 0u);
    EXPECT_EQ(one.fsstick.x, 0.0f);
    key(SDL_SCANCODE_RETURN, false);
    present();

    // the program disconnects it (a second remote where one player plays): it stays
    // away, keys held or not, until one of its keys goes down again
    key(SDL_SCANCODE_M, true);
    present();
    WPADDisconnect(1);
    present();
    present();
    EXPECT_EQ(WPADProbe(1, &type), WPAD_ERR_NO_CONTROLLER);
    key(SDL_SCANCODE_M, false);
    present();
    EXPECT_EQ(WPADProbe(1, &type), WPAD_ERR_NO_CONTROLLER);
    key(SDL_SCANCODE_N, true);
    present();
    EXPECT_EQ(WPADProbe(1, &type), WPAD_ERR_NONE);
    EXPECT_EQ(read(1).hold, uint32_t(KPAD_BUTTON_A));
    key(SDL_SCANCODE_N, false);
    present();
    drain();
}

TEST_F(SdkWindow, TheSecondPlayersPointerKeysSteerRemoteOnesPointerAlone)
{
    present();
    // the mouse points remote 0 at a quarter of the picture; N joins remote 1, which does
    // not point before a pointer key
    SDL_Event e = SDL_Event();
    e.type = SDL_MOUSEMOTION;
    e.motion.x = W / 4;
    e.motion.y = H / 4;
    push(e);
    key(SDL_SCANCODE_N, true);
    present();
    const KPADStatus zero = read(0);
    ASSERT_EQ(zero.dpdvalid, 1);
    EXPECT_EQ(read(1).dpdvalid, 0);
    key(SDL_SCANCODE_N, false);
    present();
    read(1);

    // holding a pointer key for a few frames moves remote 1's pointer that way only,
    // presses no button and leaves remote 0's pointer where the mouse put it
    auto hold = [&](SDL_Scancode sc, int32_t frames) {
        key(sc, true);
        for (int32_t i = 0; i < frames; i++) {
            present();
            SDL_Delay(20);
        }
        present();
        KPADStatus s = read(1);
        key(sc, false);
        present();
        return s;
    };
    struct Row {
        SDL_Scancode key;
        int dx, dy;
    };
    const Row rows[] = {
        {SDL_SCANCODE_PAGEDOWN, 1, 0},
        {SDL_SCANCODE_END, 0, 1},
        {SDL_SCANCODE_DELETE, -1, 0},
        {SDL_SCANCODE_HOME, 0, -1},
    };
    float x = 0, y = 0; // the steered pointer starts at the centre
    for (const Row &r : rows) {
        SCOPED_TRACE(SDL_GetScancodeName(r.key));
        KPADStatus s = hold(r.key, 3);
        ASSERT_EQ(s.dpdvalid, 1);
        EXPECT_EQ(s.hold, 0u);
        EXPECT_EQ(s.trig, 0u);
        // moved along its axis only
        EXPECT_GT((s.pos.x - x) * float(r.dx) + (s.pos.y - y) * float(r.dy), 0.0f);
        EXPECT_EQ(s.pos.x == x, r.dx == 0);
        EXPECT_EQ(s.pos.y == y, r.dy == 0);
        x = s.pos.x;
        y = s.pos.y;
        KPADStatus other = read(0);
        EXPECT_EQ(other.dpdvalid, 1);
        EXPECT_EQ(other.pos.x, zero.pos.x);
        EXPECT_EQ(other.pos.y, zero.pos.y);
        EXPECT_EQ(other.hold, 0u);
    }

    // held long enough, it stops at the picture's edge, still pointing
    KPADStatus s = hold(SDL_SCANCODE_PAGEDOWN, 60);
    EXPECT_EQ(s.dpdvalid, 1);
    EXPECT_EQ(s.pos.x, 1.0f - 1.0f / W);
    EXPECT_EQ(s.pos.y, y);
    s = hold(SDL_SCANCODE_END, 60);
    EXPECT_EQ(s.pos.y, 1.0f - 1.0f / H);

    // disconnected by the program, it connects again at N and points anew from the
    // centre at its next pointer key
    WPADDisconnect(1);
    present();
    present();
    uint32_t type = 0;
    ASSERT_EQ(WPADProbe(1, &type), WPAD_ERR_NO_CONTROLLER);
    key(SDL_SCANCODE_N, true);
    present();
    ASSERT_EQ(WPADProbe(1, &type), WPAD_ERR_NONE);
    EXPECT_EQ(read(1).dpdvalid, 0);
    key(SDL_SCANCODE_N, false);
    s = hold(SDL_SCANCODE_DELETE, 1);
    EXPECT_EQ(s.dpdvalid, 1);
    EXPECT_LT(s.pos.x, 0.0f);
    EXPECT_GT(s.pos.x, -0.2f);
    EXPECT_EQ(s.pos.y, 0.0f);
    drain();
}

TEST_F(SdkWindow, APadIsTheSecondPlayer)
{
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    int device = SDL_JoystickAttachVirtualEx(&desc);
    if (device < 0)
        GTEST_SKIP() << "no virtual pads: " << SDL_GetError();
    present(); // the window sees the pad arrive
    uint32_t type = 0;
    ASSERT_EQ(WPADProbe(1, &type), WPAD_ERR_NONE);
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);

    struct Row {
        SDL_GameControllerButton button;
        uint32_t bit;
    };
    const Row rows[] = {
        {SDL_CONTROLLER_BUTTON_A, KPAD_BUTTON_A},
        {SDL_CONTROLLER_BUTTON_B, KPAD_BUTTON_B},
        {SDL_CONTROLLER_BUTTON_X, KPAD_BUTTON_1},
        {SDL_CONTROLLER_BUTTON_Y, KPAD_BUTTON_2},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, KPAD_BUTTON_C},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, KPAD_BUTTON_Z},
        {SDL_CONTROLLER_BUTTON_START, KPAD_BUTTON_PLUS},
        {SDL_CONTROLLER_BUTTON_BACK, KPAD_BUTTON_MINUS},
        {SDL_CONTROLLER_BUTTON_GUIDE, KPAD_BUTTON_HOME},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, KPAD_BUTTON_UP},
    };
    read(1);
    for (const Row &r : rows) {
        SDL_Event e = SDL_Event();
        e.type = SDL_CONTROLLERBUTTONDOWN;
        e.cbutton.which = id;
        e.cbutton.button = Uint8(r.button);
        e.cbutton.state = SDL_PRESSED;
        push(e);
        present();
        KPADStatus s = read(1);
        EXPECT_EQ(s.hold, r.bit) << r.button;
        EXPECT_EQ(s.trig, r.bit) << r.button;
        EXPECT_EQ(read(0).hold, 0u) << "remote 0 untouched by " << r.button;
        e.type = SDL_CONTROLLERBUTTONUP;
        e.cbutton.state = SDL_RELEASED;
        push(e);
        present();
        EXPECT_EQ(read(1).release, r.bit) << r.button;
    }

    SDL_Event e = SDL_Event();
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = id;
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
    e.caxis.value = -32767; // pushed away: up
    push(e);
    present();
    KPADStatus s = read(1);
    EXPECT_EQ(s.fsstick.y, 1.0f);
    EXPECT_EQ(s.fsstick.x, 0.0f);
    EXPECT_EQ(s.dpdvalid, 0) << "the left stick does not point";

    // the right stick steers remote 1's pointer from the centre; it stays where the
    // stick lets go, and the nunchuk stick and remote 0 keep theirs
    auto axis = [&](SDL_GameControllerAxis which, Sint16 value) {
        SDL_Event a = SDL_Event();
        a.type = SDL_CONTROLLERAXISMOTION;
        a.caxis.which = id;
        a.caxis.axis = Uint8(which);
        a.caxis.value = value;
        push(a);
        for (int i = 0; i < 4; i++) {
            present();
            SDL_Delay(20);
        }
        return read(1);
    };
    s = axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    ASSERT_EQ(s.dpdvalid, 1);
    EXPECT_GT(s.pos.x, 0.0f);
    EXPECT_EQ(s.pos.y, 0.0f);
    EXPECT_EQ(s.fsstick.y, 1.0f);
    EXPECT_EQ(s.fsstick.x, 0.0f);
    axis(SDL_CONTROLLER_AXIS_RIGHTX, 0);
    KPADStatus up = axis(SDL_CONTROLLER_AXIS_RIGHTY, -32767); // pushed away: up
    EXPECT_EQ(up.pos.x, s.pos.x);
    EXPECT_LT(up.pos.y, 0.0f);
    KPADStatus rest = axis(SDL_CONTROLLER_AXIS_RIGHTY, 0);
    EXPECT_EQ(rest.dpdvalid, 1);
    EXPECT_EQ(rest.pos.x, up.pos.x);
    EXPECT_EQ(rest.pos.y, up.pos.y);
    EXPECT_EQ(read(0).dpdvalid, 0);

    SDL_JoystickDetachVirtual(device);
    present();
    EXPECT_EQ(WPADProbe(1, &type), WPAD_ERR_NO_CONTROLLER);
    EXPECT_EQ(WPADProbe(0, &type), WPAD_ERR_NONE);
}

TEST_F(SdkWindow, ClosingTheWindowPressesPower)
{
    static int32_t pressed;
    pressed = 0;
    OSSetPowerCallback([] { pressed++; });
    present();
    EXPECT_EQ(pressed, 0);
    SDL_Event e = SDL_Event();
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    e.window.windowID = 1;
    push(e);
    drain();
    EXPECT_EQ(sdk_input_isclosed(), 0); // the window may still give input
    present(); // the events are read at the flush, the callback runs at the next poll
    OSYieldThread();
    EXPECT_EQ(pressed, 1);
    // closed by the person: a loop waiting for input ends
    drain();
    EXPECT_EQ(sdk_input_isclosed(), 1);
}

// The audio device plays the mixer's frames for a playing voice, in order, with
// nothing but silence put between them.
TEST_F(SdkWindow, AudioDevicePlaysTheMix)
{
    // a rising tone that does not loop: no stretch of it sounds twice
    std::vector<int16_t> pcm(24000);
    for (size_t i = 0; i < pcm.size(); i++) {
        double t = double(i) / 32000.0;
        pcm[i] = int16_t(9000 * std::sin(2 * M_PI * (300.0 + 400.0 * t) * t) + 300);
    }
    std::vector<uint8_t> stream(size_t(sdk_adpcm_streamsize(int32_t(pcm.size()))));
    ASSERT_GT(sdk_adpcm_encode(pcm.data(), int32_t(pcm.size()), 32000, stream.data()), 0);
    auto be16 = [&](int32_t at) {
        return int16_t(stream[size_t(at)] << 8 | stream[size_t(at) + 1]);
    };

    std::vector<uint8_t> memory(AXGetMemorySize(4));
    AXInitSpecifyMem(4, memory.data());
    std::vector<int16_t> captured(2 * 32000), played(2 * 32000);
    sdk_ax_capture(captured.data(), 32000);
    sdk_window_setaudiomonitor(played.data(), 32000);

    AXVPB *voice = AXAcquireVoice(AX_PRIORITY_MAX, nullptr, 0);
    ASSERT_NE(voice, nullptr);
    AXPBADDR addr = {};
    addr.loopFlag = 0;
    addr.data = stream.data() + SDK_ADPCM_HEADER;
    addr.bytes = uint32_t(stream.size() - SDK_ADPCM_HEADER);
    addr.loopAddress = 2;
    addr.currentAddress = 2;
    addr.endAddress = sdk_adpcm_address(uint32_t(pcm.size() - 1));
    AXSetVoiceAddr(voice, &addr);
    AXPBADPCM adpcm = {};
    for (int32_t k = 0; k < 16; k++)
        adpcm.a[k / 2][k % 2] = be16(SDK_ADPCM_COEF + 2 * k);
    AXSetVoiceAdpcm(voice, &adpcm);
    AXSetVoiceState(voice, AX_PB_STATE_RUN);

    for (int32_t f = 0; f < 25; f++) {
        present();
        OSSleepTicks(OSMillisecondsToTicks(20));
    }
    present();
    const int32_t nplayed = sdk_window_getmonitored();
    sdk_window_setaudiomonitor(nullptr, 0);
    const int32_t ncaptured = sdk_ax_getcaptured();
    sdk_ax_capture(nullptr, 0);
    AXQuit();

    // the sounding frames of each, in order
    auto sounding = [](const std::vector<int16_t> &v, int32_t n) {
        std::vector<int16_t> out;
        for (int32_t i = 0; i < n; i++)
            if (v[2 * i] || v[2 * i + 1])
                out.insert(out.end(), {v[2 * i], v[2 * i + 1]});
        return out;
    };
    std::vector<int16_t> mix = sounding(captured, ncaptured), heard = sounding(played, nplayed);
    ASSERT_GT(mix.size(), 2u * 4000); // the voice played for a good part of the half second
    ASSERT_GT(heard.size(), 2u * 2000) << "the device played " << nplayed << " frames";
    ASSERT_LE(heard.size(), mix.size());
    // in the mixer's order; the device's clock runs its own pace, so an overrun may have
    // dropped some, but nothing is played twice or made up
    size_t at = 0;
    for (size_t i = 0; i + 1 < heard.size(); i += 2) {
        while (at + 1 < mix.size() && (mix[at] != heard[i] || mix[at + 1] != heard[i + 1]))
            at += 2;
        ASSERT_LT(at + 1, mix.size()) << "frame " << i / 2 << " of the device is not the mixer's";
        at += 2;
    }
}

// The low driver's clean shutdown: the window's close button ends the program with
// the console's shutdown status.
TEST_F(LowDriverTest, ClosingTheWindowShutsTheProgramDown)
{
    EXPECT_EXIT(
        {
            offscreen();
            sdk_setwindow(1);
            start();
            if (!sdk_window_isopen())
                exit(99);
            SDL_Event e = SDL_Event();
            e.type = SDL_QUIT;
            SDL_PushEvent(&e);
            for (int32_t f = 0; f < 4; f++)
                zo_lowdriver_screenflush2d();
            exit(98);
        },
        ::testing::ExitedWithCode(SDK_EXIT_SHUTDOWN), "shutdown");
}

// Host keys reach the engine's keyboard module as its logical keys: each of the 82
// from some key, held through the key's repeats, let go with it.
TEST_F(LowDriverTest, WindowKeysAreTheEngineKeyboardsLogicalKeys)
{
    offscreen();
    sdk_setwindow(1);
    start();
    if (!sdk_window_isopen())
        GTEST_SKIP() << "SDL has no offscreen video driver here";
    auto send = [](SDL_Scancode sc, bool down, bool repeat) {
        SDL_Event e = keyevent(sc, down, repeat);
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        // the window's events make one poll, read like the program reads its input
        zo_lowdriver_readinput();
        zo_lowdriver_readinput();
    };
    auto down = [] {
        std::vector<int32_t> keys;
        for (int32_t k = 0; k < ZO_KEYBOARD_NBKEY; k++)
            if (zo_keyboard_getkey(k))
                keys.push_back(k);
        return keys;
    };
    struct Row {
        SDL_Scancode sc;
        int32_t key;
    };
    const Row rows[] = {
        {SDL_SCANCODE_ESCAPE, 27},   {SDL_SCANCODE_SPACE, 32}, {SDL_SCANCODE_RETURN, 13},
        {SDL_SCANCODE_KP_ENTER, 13}, {SDL_SCANCODE_PAUSE, 0},  {SDL_SCANCODE_LEFT, 19},
        {SDL_SCANCODE_A, 43},        {SDL_SCANCODE_Z, 68},     {SDL_SCANCODE_0, 33},
        {SDL_SCANCODE_9, 42},        {SDL_SCANCODE_F1, 69},    {SDL_SCANCODE_F12, 80},
        {SDL_SCANCODE_GRAVE, 81},    {SDL_SCANCODE_LSHIFT, 5}, {SDL_SCANCODE_DELETE, 4},
    };
    for (const Row &r : rows) {
        send(r.sc, true, false);
        EXPECT_EQ(down(), std::vector<int32_t>{r.key}) << SDL_GetScancodeName(r.sc);
        send(r.sc, true, true);
        EXPECT_EQ(down(), std::vector<int32_t>{r.key}) << SDL_GetScancodeName(r.sc);
        send(r.sc, false, false);
        EXPECT_EQ(down(), std::vector<int32_t>{}) << SDL_GetScancodeName(r.sc);
    }
    // every host key at once: each logical key is down, and none after they are let go
    for (int32_t sc = 1; sc < SDL_NUM_SCANCODES; sc++)
        send(SDL_Scancode(sc), true, false);
    EXPECT_EQ(down().size(), size_t(ZO_KEYBOARD_NBKEY));
    for (int32_t sc = 1; sc < SDL_NUM_SCANCODES; sc++)
        send(SDL_Scancode(sc), false, false);
    EXPECT_EQ(down(), std::vector<int32_t>{});
    while (zo_keyboard_inkey() != 0) {
    }
    sdk_window_close();
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_VIDEO_EGL_DRIVER");
}

#endif
