// Fuzz target of butterfly catching's level file: the input is installed as the level
// file of one or two players (by the input's size), the game loads it in a hosting game
// with an empty base and a camera (the butterfly, net and scene files name no model),
// makes its screens, starts, and plays 200 frames of 17 ms with the first remote's A
// released every fifth frame. Nothing may crash or hang, no butterfly is listed twice
// and the counts stay in range; clearing and unloading leave no block.
#include "fuzz/game_fuzz.h"

#include <set>

#include "framework/we_particle2d.h"
#include "framework/wg_camera.h"
#include "framework/wg_launchscreen.h"
#include "framework/wg_minigame.h"
#include "game/core/controllerstatus.h"
#include "game/core/scenecontroller.h"
#include "game/minigames/butterfly/minigamebutterfly.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    wgfuzz_boot();
    const bool two = size % 2 == 1;
    const char *path =
        two ? "config/MiniGame/Butterfly/levelMP.cfg" : "config/MiniGame/Butterfly/level0.cfg";
    wgfuzz_run({{path, data, size}}, 17.0f, [&] {
        const MiniGameMode::Mode mode =
            two ? MiniGameMode::eMultiPlayer : MiniGameMode::eSinglePlayer;
        GameGlobals::getinstance()->SetGameplayMode(mode);
        WGMiniGame *host = wgfuzz_newgame<WGMiniGame>();
        host->mCamera = new WGCamera;
        {
            MiniGameButterfly game(mode, 0);
            game.Load();
            game.CreateScreens("");
            game.Start();
            game.Init();
            if (game.mMaxButterflyNumber < 0 || game.mMaxButterflyNumber > 75 ||
                game.mPresenceCount < 0 || game.mPresenceCount > 64)
                abort();
            game.mGameState = MiniGameButterfly::eStatePlay;
            for (int frame = 0; frame < 200 && game.mGameState == MiniGameButterfly::eStatePlay;
                 frame++) {
                game.UpdateGame();
                const std::set<int> distinct(game.mActive.begin(), game.mActive.end());
                if (distinct.size() != game.mActive.size() || game.mActive.size() > 75)
                    abort();
                game.Render();
            }
            game.Clear();
            game.Unload();
        }
        delete host;
        delete SceneController::getexistinginstance();
        delete ComplementaryControllerErrorManager::getexistinginstance();
        delete WEParticle2dManager::getexistinginstance();
        delete WGLoadingScreen::getexistinginstance();
        gamefuzz_freeinterface();
    });
    return 0;
}
