// Fuzz target of fruit harvesting's tuning file: the input is installed as the bronze
// level's file and the two-player game is loaded, set up and played for 300 frames of
// 17 ms (the fruits' and the mode's timers advanced as the application would), then
// cleared. The counts it reads never make more than 64 fruits of a kind or 64 spawn
// points, a score never goes below 0, and the game leaves no block behind.
#include "fuzz/game_fuzz.h"

#include "framework/wg_camera.h"
#include "framework/wg_launchscreen.h"
#include "framework/wg_minigame.h"
#include "game/core/controllerstatus.h"
#include "game/minigames/fruitharvesting/minigamefruitharvesting.h"

static const char fruitfuzz_path[] = "config/MiniGame/gameplay/FruitHarvesting_1bronze.cfg";

static void fruitfuzz_tick(WETimer &timer)
{
    if (timer.mRunning) {
        timer.mElapsed += 0.017f;
        timer.mTimeLeft -= 0.017f;
        if (timer.mTimeLeft < 0.0f)
            timer.mTimeLeft = 0.0f;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    wgfuzz_boot();
    wgfuzz_run({{fruitfuzz_path, data, size}}, 17.0f, [&] {
        WGMiniGame *host = wgfuzz_newgame<WGMiniGame>();
        host->mCamera = new WGCamera;
        GameGlobals::getinstance()->SetGameplayMode(MiniGameMode::eMultiPlayer);
        {
            MiniGameFruitHarvesting game(MiniGameMode::eMultiPlayer, 0);
            game.Load();
            for (const auto &pool : game.mPools)
                if (pool.size() > size_t(MiniGameFruitHarvesting::kMaxCount))
                    abort();
            game.CreateScreens("");
            game.Init();
            if (game.mSpawns->GetActiveCount() > MiniGameFruitHarvesting::kMaxCount)
                abort();
            // straight into play, as at the end of the start countdown
            game.mGameState = MiniGameFruitHarvesting::eStatePlay;
            for (int i = 0; i < game.mStartupFruits && i < 1000; i++)
                game.AddFruit();
            game.mCountdown->Start();
            game.mSpawnTimer->Start();
            for (int frame = 0; frame < 300; frame++) {
                fruitfuzz_tick(*game.mCountdown);
                fruitfuzz_tick(*game.mSpawnTimer);
                for (FruitHarvestingFruit *f : game.mFruits)
                    for (WETimer *t : {&f->mFallingTimer, &f->mHoldingTimer, &f->mAnimatingTimer})
                        fruitfuzz_tick(*t);
                for (FruitHarvestingSpawn *s : game.mSpawns->mInactive)
                    fruitfuzz_tick(s->mTimer);
                if (game.mGameState == MiniGameFruitHarvesting::eStatePlay)
                    game.UpdateGame();
                host->WGMiniGame::Update();
                if (game.mScore[0] < 0 || game.mScore[1] < 0 ||
                    int(game.mFruits.size()) > 3 * MiniGameFruitHarvesting::kMaxCount)
                    abort();
            }
            game.Clear();
            game.Unload();
        }
        delete host;
        delete ComplementaryControllerErrorManager::getexistinginstance();
        delete WGLoadingScreen::getexistinginstance();
        gamefuzz_freeinterface();
    });
    return 0;
}
