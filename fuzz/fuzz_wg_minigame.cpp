// Fuzz target of the mini-game configuration with its list files: the input is
// installed as the configuration and as every list file of the folder "fz" (sprite
// sets, fonts, pictures, sounds, particles), a hosting game record loads it into a
// new base, and deleting the game and the managers it made leaves no block.
#include "fuzz/wg_fuzz.h"

#include "framework/wg_effect.h"
#include "framework/wg_launchscreen.h"
#include "framework/wg_minigame.h"
#include "framework/wg_screen.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_sprite.h"

#include <vector>

static const char *const wgminigamefuzz_files[] = {
    "config/fuzz.cfg", "fz/SpriteSets.cfg", "fz/Fonts.cfg",
    "fz/Bitmaps.cfg",  "fz/Sounds.cfg",     "fz/Particles.cfg",
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    wgfuzz_boot();
    std::vector<WGFuzzFile> files;
    for (const char *name : wgminigamefuzz_files)
        files.push_back({name, data, size});
    wgfuzz_run(files, 0.0f, [&] {
        WGMiniGame *game = new WGMiniGame;
        game->mConfigFile = wgminigamefuzz_files[0];
        game->Load();
        game->Load(); // again over what the first load left
        delete game;
        delete WGLoadingScreen::getexistinginstance();
        delete WGSoundManager::getexistinginstance();
        delete WGEffectManager::getexistinginstance();
        delete WGSpriteSetManager::getexistinginstance();
        delete WGScreenManager::getexistinginstance();
    });
    return 0;
}
