// The notice strap, the logos and the loading screen.
#include "framework/wg_launchscreen.h"

#include "engine/classes/zo_bitmap.h"
#include "engine/classes/zo_driver.h"
#include "engine/classes/zo_font.h"
#include "engine/classes/zo_screen.h"
#include "engine/classes/zo_string.h"
#include "engine/kernel/zo_extcodes.h"
#include "engine/kernel/zo_sys.h"
#include "framework/we_string.h"
#include "framework/wg_app.h"
#include "framework/wg_input.h"
#include "framework/wg_timer.h"
#include "framework/wg_utils.h"

namespace
{

// Draws full-screen pictures against timers or progress reports: a strap and two logos that fade
// in and out, and a loading picture with an animation over it. The strap and the logos are driven
// by a caller's loop: load the pictures, create and start the timer, then call Update until it
// returns the finished flag, which a timer callback sets through the object passed as its data.
// The loading screen has no clock and moves on with DrawLoadingScreen calls instead. A picture
// that did not load stays null and is skipped when drawing.
constexpr float k_launchtime = 21.0f;
constexpr float k_fadetime = 0.5f;
constexpr float k_changescreentime = 5.01f;
constexpr float k_logotime = 7.0f;
constexpr float k_logofade = 0.75f;

// A background or a logo: loaded and resized to the screen; null when missing.
zo_bitmap *loadscreenpicture(const char *path)
{
    zo_bitmap *picture = WGUtils::LoadBitmap(path);
    if (picture)
        picture->changesize(zo_screen::getsizex(), zo_screen::getsizey());
    return picture;
}

// Takes the pointer by reference so that the caller's copy becomes null; a second call on the same
// pointer does nothing.
void freepicture(zo_bitmap *&picture)
{
    if (picture)
        picture->free();
    picture = nullptr;
}

// A timer that runs in real time whatever the game speed.
WGTimer *realtimetimer()
{
    WGTimer *timer = new WGTimer;
    float speed = g_pApp ? g_pApp->mGameSpeed : 1.0f;
    // At game speed 2 the factor is 0.5. A speed of 0 gives 1, which avoids the division by zero.
    // The speed is read once, here, so a later change of mGameSpeed does not reach the timer.
    timer->mSpeedFactor = speed != 0.0f ? 1.0f / speed : 1.0f;
    return timer;
}

} // namespace

WGLaunchScreen::WGLaunchScreen()
    : mStrap(nullptr), mShown(nullptr), mLaunchTimer(realtimetimer()),
      mChangeScreenTimer(realtimetimer()), mFinished(0)
{
}

WGLaunchScreen::~WGLaunchScreen()
{
    delete mLaunchTimer;
    delete mChangeScreenTimer;
    // mShown is not freed, because it points to the same picture as mStrap.
    freepicture(mStrap);
}

void WGLaunchScreen::LoadBackgrounds(const WEString &language, const WEString &sizeText)
{
    freepicture(mStrap);
    zo_string path("bitmaps/strapA_");
    path.append(sizeText.getstrbuffer());
    path.append("_");
    path.append(language.getstrbuffer());
    path.append(".kvx");
    mStrap = loadscreenpicture(path.getstrbuffer());
}

int WGLaunchScreen::CreateAndStartTimer()
{
    mLaunchTimer->Init(k_launchtime, 0, 1, "LaunchTimer", 0, nullptr, nullptr,
                       &NintendoTimerEndCallback, this);
    mLaunchTimer->Start();
    // Initialised but not started: Update starts it once the fade-in is over.
    mChangeScreenTimer->Init(k_changescreentime, 1, 1, "ChangeScreenTimer", 0, nullptr, nullptr,
                             &NintendoChangeScreenTimerEndCallback, this);
    return 1;
}

int WGLaunchScreen::Update()
{
    zo_screen::clear();
    mLaunchTimer->Update();
    if (mChangeScreenTimer->mRunning)
        mChangeScreenTimer->Update();
    float t = mLaunchTimer->mTimeLeft;
    // The time left runs down from 21, so this first branch is the fade-in: with 20.75 s left the
    // alpha is 255 * 0.25 / 0.5, cut to 127.
    if (t >= k_launchtime - k_fadetime) {
        if (mStrap)
            zo_screen::drawbitmap(0, 0, mStrap, 8,
                                  int32_t(255.0f * (k_launchtime - t) / k_fadetime), 255, 255, 255);
        mShown = mStrap;
    } else if (t <= k_fadetime) {
        if (mChangeScreenTimer->mRunning)
            mChangeScreenTimer->Stop();
        // This fade scales the colour and keeps the alpha at 255: with 0.25 s left c is 127, and
        // at 0 the picture is black.
        int32_t c = int32_t(255.0f * t / k_fadetime);
        if (mShown)
            zo_screen::drawbitmap(0, 0, mShown, 1, 255, c, c, c);
    } else {
        // The running test keeps the looping timer from being started again on each pass.
        if (mLaunchTimer->mElapsed > k_fadetime && !mChangeScreenTimer->mRunning)
            mChangeScreenTimer->Start();
        if (mShown)
            zo_screen::drawbitmap(0, 0, mShown, 8, 255, 255, 255, 255);
    }
    zo_screen::flush();
    return mFinished;
}

void WGLaunchScreen::ButtonPressed()
{
    // Both fields are set together so that they still add up to 21 s. The next Update then takes
    // the fade-out branch, and the finished flag comes from the timer's normal end.
    mLaunchTimer->mTimeLeft = k_fadetime;
    mLaunchTimer->mElapsed = k_launchtime - k_fadetime;
    mChangeScreenTimer->Stop();
}

void WGLaunchScreen::NintendoTimerEndCallback(WGTimer *timer, void *data)
{
    static_cast<WGLaunchScreen *>(data)->mFinished = 1;
    timer->Stop();
}

void WGLaunchScreen::NintendoChangeScreenTimerEndCallback(WGTimer *, void *data)
{
    WGLaunchScreen *screen = static_cast<WGLaunchScreen *>(data);
    screen->mShown = screen->mStrap;
}

WEPresentationScreen::WEPresentationScreen()
    : mLogoTimer(nullptr), mFinished(0), mFade(0.0f), mIndex(-1), mLogos{}
{
}

WEPresentationScreen::~WEPresentationScreen()
{
    freepicture(mLogos[0]);
    freepicture(mLogos[1]);
    delete mLogoTimer;
}

void WEPresentationScreen::LoadBackground()
{
    freepicture(mLogos[0]);
    freepicture(mLogos[1]);
    mLogos[0] = loadscreenpicture("bitmaps/vantrell_logo.kvx");
    mLogos[1] = loadscreenpicture("bitmaps/quorvel_logo.kvx");
    mIndex = 0;
}

int WEPresentationScreen::CreateAndStartTimer()
{
    if (mLogoTimer)
        return 0;
    // A plain timer: unlike the strap's two, no speed factor is set on it here.
    mLogoTimer = new WGTimer;
    mLogoTimer->Init(k_logotime, 0, 1, "LogoTimer", 0, nullptr, nullptr, &LogoTimerEndCallback,
                     this);
    mLogoTimer->Start();
    return 1;
}

float WEPresentationScreen::GetElapsed() const
{
    return mLogoTimer ? mLogoTimer->mDuration - mLogoTimer->mTimeLeft : 0.0f;
}

int WEPresentationScreen::Update()
{
    zo_screen::clear();
    if (mLogoTimer)
        mLogoTimer->Update();
    // Without a timer the elapsed time counts as the full 7 s, so mFade is left as it was, 0 after
    // construction.
    float e = mLogoTimer ? mLogoTimer->mElapsed : k_logotime;
    if (e < k_logotime) {
        // At 0.375 s the fade is 0.5, from 0.75 to 6.25 s it is 1, and at 6.625 s it is back to
        // 0.5.
        if (e < k_logofade)
            mFade = e / k_logofade;
        else if (e < k_logotime - k_logofade)
            mFade = 1.0f;
        else
            mFade = (k_logotime - e) / k_logofade;
    }
    WGInput::Update();
    // The range test is needed because DisplayNextScreen has no upper limit: after the second logo
    // mIndex is 2, and the pass just shows the cleared screen.
    if (mIndex >= 0 && mIndex < 2 && mLogos[mIndex])
        zo_screen::drawbitmap(0, 0, mLogos[mIndex], 8, int32_t(255.0f * mFade), 255, 255, 255);
    zo_screen::flush();
    return mFinished;
}

void WEPresentationScreen::DisplayNextScreen()
{
    mIndex++;
    if (mLogoTimer)
        mLogoTimer->Restart();
    // The callback leaves the flag at 1, so it must be cleared or the next Update would report the
    // new logo as finished at once.
    mFinished = 0;
}

void WEPresentationScreen::LogoTimerEndCallback(WGTimer *timer, void *data)
{
    timer->Stop();
    static_cast<WEPresentationScreen *>(data)->mFinished = 1;
}

// The animation's place is fixed here from the screen size: on 640 by 480 it is drawn at 440, 240.
WGLoadingScreen::WGLoadingScreen()
    : mBackground(nullptr), mFrames{}, mX(float(zo_screen::getsizex() - 200)),
      mY(float(zo_screen::getsizey() - 240)), mFrame(0), mFont(nullptr), mSpacing(0.0f)
{
}

WGLoadingScreen::~WGLoadingScreen()
{
    freepicture(mBackground);
    for (zo_bitmap *&frame : mFrames)
        freepicture(frame);
    if (mFont)
        mFont->free();
    mFont = nullptr;
}

int WGLoadingScreen::InsertFont(const char *name, float spacing)
{
    zo_string config("config/Font/");
    config.append(name);
    config.append(".cfg");
    FontConfigData data{};
    if (!WGUtils::LoadFontData(config.getstrbuffer(), &data))
        return 0;
    zo_string path("bitmaps/");
    path.append(name);
    path.append(".kvx");
    zo_bitmap *picture = WGUtils::LoadBitmap(path.getstrbuffer());
    if (!picture)
        return 0;
    zo_font *font = WGUtils::NewPictureFont(name, picture, data);
    if (!font)
        return 0;
    // The old font is given up only once the new one exists, so the early returns above leave
    // mFont and mSpacing unchanged.
    if (mFont)
        mFont->free();
    mFont = font; // a picture font frees its picture with itself
    mSpacing = spacing;
    return 1;
}

void WGLoadingScreen::LoadLocalisedBackground()
{
    // A background already loaded ends the call, whatever the language is now; FreeBackground
    // nulls it, so the load after that reads the files again.
    if (mBackground)
        return;
    zo_string path("bitmaps/load_screen_");
    path.append(WGApp::GetLanguage());
    path.append(".kvx");
    mBackground = loadscreenpicture(path.getstrbuffer());
    for (int32_t i = 0; i < NbFrames; i++) {
        freepicture(mFrames[i]);
        zo_string name("bitmaps/w0");
        name.appenddec(i);
        name.append(".kvx");
        mFrames[i] = WGUtils::LoadBitmap(name.getstrbuffer());
    }
    mFrame = 0;
}

void WGLoadingScreen::StartLoadingScreen()
{
    zo_driver::extsetint(ZO_EXT_HOMEMENU, 0);
    zo_driver::extsetint(ZO_EXT_POINTERMASK, 1);
    zo_sys_setprogressbar(nullptr, 0, &LoadingFunc);
    zo_sys_launchprogressbar("loadingbar");
}

void WGLoadingScreen::LoadingFunc(const char *text)
{
    // The callback receives only the text, so the object is reached through the singleton.
    getinstance()->DrawLoadingScreen(text);
}

void WGLoadingScreen::DrawLoadingScreen(const char *text)
{
    zo_screen::clear();
    zo_driver::printconsol(const_cast<char *>(text ? text : ""));
    if (mBackground)
        zo_screen::drawbitmap(1, 1, mBackground, 0, 255, 255, 255, 255);
    if (mFrames[mFrame])
        zo_screen::drawbitmap(int32_t(mX), int32_t(mY), mFrames[mFrame], 8, 255, 255, 255, 255);
    zo_screen::flush();
    // After picture 27 the index wraps to 0. It also goes back to 0 at the first missing picture,
    // so with only pictures 0 to 9 loaded the animation loops over those ten.
    mFrame = (mFrame + 1) % NbFrames;
    if (!mFrames[mFrame])
        mFrame = 0;
}

void WGLoadingScreen::FreeBackground()
{
    zo_driver::extsetint(ZO_EXT_HOMEMENU, 1);
    zo_driver::extsetint(ZO_EXT_POINTERMASK, 0);
    // The pointers become null, so a DrawLoadingScreen call made after this still works and just
    // draws no picture.
    freepicture(mBackground);
    for (zo_bitmap *&frame : mFrames)
        freepicture(frame);
    zo_sys_setprogressbar(nullptr, 0, nullptr);
    zo_screen::clear();
    zo_screen::flush();
}
