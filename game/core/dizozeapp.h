// The game's application: creates the one hosting game (CoreGame), keeps the profile
// manager and the controller status overlay alive, adds the 2D particles and the
// overlay to the frame and holds the state that tells the program when to stop.
#pragma once

#include <cstdint>

#include "framework/wg_app.h"

class CoreGame;

class DizozeApp : public WGApp
{
public:
    // 0 the first launch is pending; 1 relaunch (screens made after each install);
    // 3 quit: no more launches.
    enum { eFirstLaunch = 0, eRelaunch = 1, eQuit = 3 };

    // The framework's start-up, then the profile manager and the overlay.
    DizozeApp();
    // Without the start-up screens, for hosts that started the framework themselves.
    explicit DizozeApp(WithoutStartUp);
    ~DizozeApp() override;

    // The hosting game, with "config/MiniGame/dizoze/dizoze.cfg".
    void CreateMiniGame() override;
    // The framework's hook; the first install ends the launches after this one.
    void AfterGameInstall() override;
    void Update() override;
    void Render() override;
    // The framework's launch; after the hosting game's deletion the 2D particles'
    // manager goes too.
    void LaunchMiniGame() override;

    // Accepts 0, 1 and 3 only; any other state is refused (false, unchanged).
    bool SetMiniGame(int state);
    // Asks the hosting game's base to quit with 0, whatever the argument.
    void ChangeState(int);

    // The script registration callback: "getlanguage" into the registering script.
    static int registerCfunctions_callback();

    // The program's run once the driver has started: the engine's start-up (printing the
    // memory status when asked), the 640 x 528 screen, the game's script functions, the
    // application `make` answers and its launches until the game quits. Answers that
    // application for the caller to delete, or null when the engine did not start.
    static DizozeApp *Play(DizozeApp *(*make)(), bool printmemory);

    int32_t mAppState = eFirstLaunch;
    CoreGame *mCoreGame = nullptr;
};

extern DizozeApp *g_pDizozeApp;
