// Fuzz target of whack-a-mole's gameplay file: the input is the bronze level's file,
// read by the game mode in a hosting game with an empty base (no models: the moles
// and holes are entities without actors). The mode loads, makes its screens, starts
// and initialises, leaves its instructions for the countdown and runs 300 forced 16 ms
// frames with its timers advanced by the application; then it is taken down and every
// block comes back.
#include "fuzz/game_fuzz.h"

#include "framework/wg_app.h"
#include "framework/wg_camera.h"
#include "framework/wg_debug.h"
#include "framework/wg_effect.h"
#include "framework/wg_launchscreen.h"
#include "framework/wg_soundmanager.h"
#include "game/core/controllerstatus.h"
#include "game/core/coregame.h"
#include "game/minigames/whackamole/minigamewhackamole.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    wgfuzz_boot();
    wgfuzz_run({{MiniGameWhackAMole::GameplayPath(0), data, size}}, 16.0f, [&] {
        WGApp *app = new WGApp(WGApp::WithoutStartUp());
        CoreGame *game = wgfuzz_newgame<CoreGame>();
        game->mCamera = new WGCamera;
        GameGlobals::getinstance()->SetGameplayMode(MiniGameMode::eSinglePlayer);
        MiniGameWhackAMole *mode = new MiniGameWhackAMole(MiniGameMode::eSinglePlayer, 0);
        game->SetRootGame(mode);
        mode->Load();
        mode->CreateScreens("");
        game->InitGameActors();
        mode->Start();
        mode->Init();
        if (InGameScreenManager *screens = mode->GetInGameScreenManager())
            screens->KillCurrentScreenAndResetResponse();
        mode->mGameState = MiniGameWhackAMole::eStateCountdown;
        for (int frame = 0; frame < 300; frame++) {
            app->UpdateTimers();
            mode->Update();
            mode->Render();
            if (mode->mMolesOut > MiniGameWhackAMole::kHoleCount || mode->mScore[0] < 0)
                abort();
        }
        delete game;
        delete ComplementaryControllerErrorManager::getexistinginstance();
        delete WGEffectManager::getexistinginstance();
        delete WGDebug::getexistinginstance();
        delete WGSoundManager::getexistinginstance();
        delete WGLoadingScreen::getexistinginstance();
        delete app;
        gamefuzz_freeinterface();
    });
    return 0;
}
