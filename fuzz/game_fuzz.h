// Shared frame of the game's fuzz targets, over the framework's (wg_fuzz.h): a game mode
// that only exists, opening an in-game screen over a mode's HUD, and dropping the
// interface singletons that the in-game screens make.
#pragma once

#include "fuzz/wg_fuzz.h"

#include "framework/wg_screen.h"
#include "framework/wg_sprite.h"
#include "game/core/gameglobals.h"
#include "game/core/ingamescreen.h"
#include "game/core/minigame.h"
#include "game/core/profile.h"
#include "game/core/uimanager.h"

// A game mode with nothing to load, unload, set up or restart.
class GameFuzzMode : public MiniGame
{
public:
    void Load() override {}
    void Unload() override {}
    void InitLocalValues() override {}
    void Restart() override {}
};

// Makes the mode's screens, starts it and opens the in-game screen `type` with the two
// scores; aborts when the screen does not open.
inline InGameScreenManager *
gamefuzz_openscreen(MiniGame &game, InGameScreen::eInGameScreenType type, int score1, int score2)
{
    game.CreateScreens("");
    game.Init();
    InGameScreenManager *manager = game.GetInGameScreenManager();
    if (!manager->InitAndProcessInGameScreen(&game, type, score1, score2))
        abort();
    return manager;
}

// Drops the interface, profile, globals, screen and sprite set managers, then what
// wgfuzz_freeinput drops.
inline void gamefuzz_freeinterface()
{
    delete UIManager::getexistinginstance();
    delete ProfileManager::getexistinginstance();
    delete GameGlobals::getexistinginstance();
    delete WGScreenManager::getexistinginstance();
    delete WGSpriteSetManager::getexistinginstance();
    wgfuzz_freeinput();
}
