// The framework's application object: the one place that holds the game speed, the
// interface speed, the language code and the list of timers that the frame advances.
#pragma once

#include <cstdint>

#include "engine/classes/zo_string.h"
#include "engine/classes/zo_xarraytemplate.h"

class WGTimer;
class zo_font;
class WGMiniGame;

class WGApp
{
public:
    static constexpr char source[] = "wg_app.h";

    // The program's start: g_pApp, the language, the error font, texts, input and
    // error screens, the engine's settings, the notice strap and the logos, the
    // loading screen and the save banner, with the save-error screens before and
    // after the banner's check.
    WGApp();
    // Only g_pApp, the speeds, the timer list and the language: an application for
    // hosts that run the framework's pieces without the program's start.
    struct WithoutStartUp {
    };
    explicit WGApp(WithoutStartUp);
    // Deletes the texts, loading screen and input singletons, frees the error font and
    // the timer list (not the timers), clears g_pApp and deletes the error screens;
    // timers destroyed afterwards no longer touch the list.
    virtual ~WGApp();
    WGApp(const WGApp &) = delete;
    WGApp &operator=(const WGApp &) = delete;

    // Creates the hosting game (it becomes g_pMiniGame); the application itself hosts
    // none, so its LaunchMiniGame returns at once.
    virtual void CreateMiniGame() {}
    // After the hosting game was loaded; nothing here.
    virtual void AfterGameLoad() {}
    // Called by the hosting game's install: the cursors, the sound manager and the
    // effect manager are made when they do not exist.
    virtual void AfterGameInstall();
    // One hosting game from creation to deletion: load, install, start, the loading
    // screen let go, then the frame loop until the base's flush answers a quit, then
    // uninstall and deletion. Returns at once when there is no hosting game after the
    // install. Once the host's frame limit is reached the base is asked to quit with
    // 0 and mFrameLimitReached is set: the program ends itself with the host's frame
    // limit status after its own clean shutdown.
    virtual void LaunchMiniGame();
    // The hosting game, the debug overlay, then the screens (cursors, 2D particles,
    // widgets).
    virtual void Render();
    // Open and close the engine frame of the hosting game's base.
    virtual void StartManage();
    virtual void EndManage();
    // Presents the frame: -1 to go on, or the quit value asked of the base. While an
    // error screen is being left only the 2D screen is cleared.
    virtual int Flush();
    // Holds (true) or resumes (false) the hosting game: its own update skipped, its
    // base locked and the game speed 0. Only once the game is initialised, only on a
    // change, and a finished game is never resumed.
    void Pause(bool pause);

    void ChangeSpeed(float speed) { mGameSpeed = speed; }
    // The language code of g_pApp ("en" when there is no application).
    static const char *GetLanguage();

    // The application's part of a frame: the unplugged-remote time restarts, every
    // timer and sound advances, then the input; the engine's frame time is scaled by
    // the game speed around the input's and effects' step (a speed of 0.0 leaves it
    // measured); the screen manager and the 3D effects follow the input.
    virtual void Update();
    // The engine's frame time: the measured one, scaled when the game speed is not 1.
    void ScaleFrameTime();

    // Advances every timer once, in list order. A callback may create or destroy
    // timers (itself included): the walk goes on with the timers that remain.
    void UpdateTimers();
    void AddTimer(WGTimer *timer);
    void RemoveTimer(WGTimer *timer);
    int32_t GetTimerCount() const { return mTimers ? mTimers->getnbcell() : 0; }

    // Builds mErrorFont from a font configuration and a glyph picture held in memory
    // (the program's embedded error font); the configured cell sizes are in 1/256 of
    // the picture. Answers 1 when the font was made. Nothing stays installed.
    int32_t InsertErrorFont(const char *name, const void *picture, int32_t pictureSize,
                            const void *config, int32_t configSize);
    // Frees the error font (its glyph picture with it).
    void FreeErrorFont();

    // The flash memory's state after the driver's start or a save: the fatal and
    // the normal save-error screens.
    static void CheckSaveErrors();
    // Before a save: with the reset and power buttons held back, the save-error
    // check, the save banner written when flash memory has none (its title and
    // subtitle texts and four icons set just before), and the check again.
    static void CheckSaveBanner();
    // The random generator's seed: the host's replay seed when one is set, else the
    // fast timer.
    static void InitRandom();

    // After the hosting game was uninstalled and deleted: the effect manager, the sound
    // manager, the font table and the debug overlay are deleted when they exist.
    void AfterGameUninstall();

    // The notice strap at launch, skipped by a released button between 1.5 and
    // 20.5 s, then its half-second fade-out.
    void NintendoRecommandations();
    // The two logos, each skipped by a released button after its first second.
    void DisplayPresentation();

    zo_xarraytemplate<WGTimer *> *mTimers;
    float mGameSpeed;           // 1.0, 0.0 while paused: scales timers and game code
    float mInterfaceSpeed;      // always 1.0: widgets keep moving during a pause
    zo_font *mErrorFont;        // the console error screens' font, null until inserted
    zo_string mLanguage;        // "en", "ge", "fr", "sp", "it" or "du"
    int32_t mLoadPictures;      // 0 while constructing, 1 once constructed
    uint8_t mPaused;            // 1 while Pause holds the hosting game
    uint8_t mFrameLimitReached; // the host's frame limit ended the last hosted game

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block);

private:
    int32_t mTimerWalk; // index of the timer being advanced, -1 outside the walk
};

extern WGApp *g_pApp;
