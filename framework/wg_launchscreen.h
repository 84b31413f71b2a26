// The screens shown outside the frame loop: the notice strap at launch, the publisher's
// and studio's logos, and the loading screen drawn once per progress report of the
// engine while a game mode loads.
#pragma once

#include <cstdint>

#include "engine/classes/zo_singleton.h"

class WEString;
class WGTimer;
class zo_bitmap;
class zo_font;

// The notice strap: 0.5 s fade-in, shown until 20.5 s, 0.5 s fade-out to black.
class WGLaunchScreen : public zo_singleton<WGLaunchScreen>
{
public:
    WGLaunchScreen();
    ~WGLaunchScreen() override;

    // "bitmaps/strapA_<size>_<language>.kvx", resized to the screen; null when missing.
    void LoadBackgrounds(const WEString &language, const WEString &sizeText);
    // The launch timer (21 s) started, the change-screen timer (5.01 s, looping) made.
    int CreateAndStartTimer();
    // One pass: timers, drawing, flush. The finished flag.
    int Update();
    // Jumps to the fade-out.
    void ButtonPressed();

    static void NintendoTimerEndCallback(WGTimer *timer, void *data);
    static void NintendoChangeScreenTimerEndCallback(WGTimer *timer, void *data);

    zo_bitmap *mStrap;
    zo_bitmap *mShown; // the picture being shown, null until the first fade-in
    WGTimer *mLaunchTimer;
    WGTimer *mChangeScreenTimer;
    int32_t mFinished;
};

// The two logos, 7 s each: 0.75 s fade-in, 5.5 s full, 0.75 s fade-out.
class WEPresentationScreen : public zo_singleton<WEPresentationScreen>
{
public:
    WEPresentationScreen();
    ~WEPresentationScreen() override;

    void LoadBackground();
    // 1 when the logo timer was made and started, 0 when it already existed.
    int CreateAndStartTimer();
    int Update();
    void DisplayNextScreen();
    static void LogoTimerEndCallback(WGTimer *timer, void *data);
    // Seconds the current logo has run.
    float GetElapsed() const;

    WGTimer *mLogoTimer;
    int32_t mFinished;
    float mFade;
    int32_t mIndex; // -1 until loaded, 0 the publisher's logo, 1 the studio's
    zo_bitmap *mLogos[2];
};

// The loading screen: a localised background and a 28-picture animation that moves
// one picture per progress report.
class WGLoadingScreen : public zo_singleton<WGLoadingScreen>
{
public:
    static constexpr int32_t NbFrames = 28;

    WGLoadingScreen();
    ~WGLoadingScreen() override;

    // The font "config/Font/<name>.cfg" with "bitmaps/<name>.kvx"; 1 when made.
    int InsertFont(const char *name, float spacing);
    void LoadLocalisedBackground();
    // HOME forbidden, remote 0's pointer off, the progress callback registered, and
    // the first frame drawn.
    void StartLoadingScreen();
    // The engine's progress callback: one frame of the singleton (made when needed).
    static void LoadingFunc(const char *text);
    void DrawLoadingScreen(const char *text);
    // Undoes StartLoadingScreen and frees the pictures.
    void FreeBackground();

    zo_bitmap *mBackground;
    zo_bitmap *mFrames[NbFrames];
    float mX, mY;
    int32_t mFrame;
    zo_font *mFont;
    float mSpacing;
};
