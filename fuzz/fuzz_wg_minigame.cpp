// Fuzz target of the mini-game configuration with its list files: the input is
// installed as the configuration and as every list file of the folder "fz" (sprite
// sets, fonts, pictures, sounds, particles), a hosting game record loads it into a
// new base, and deleting the game and the managers it made leaves no block.
#include "fuzz/file_fuzz.h"

#include "engine/kernel/zo_lowmem.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "framework/wg_effect.h"
#include "framework/wg_launchscreen.h"
#include "framework/wg_minigame.h"
#include "framework/wg_screen.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_sprite.h"

static const char *const wgminigamefuzz_files[] = {
    "config/fuzz.cfg", "fz/SpriteSets.cfg", "fz/Fonts.cfg",
    "fz/Bitmaps.cfg",  "fz/Sounds.cfg",     "fz/Particles.cfg",
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    static bool installed = false;
    if (!installed) {
        zo_bitmap_install();
        zo_screen_setmode(640, 528, 16, -1, "");
        filefuzz_limitmemory();
        installed = true;
    }
    zo_plugin_callbackinsert("zo_driver_messageboxcb", (zo_tfunction)&filefuzz_quiet);
    int32_t blocks = zo_lowmem_getnbusedblock();
    for (const char *name : wgminigamefuzz_files)
        zo_filememory_directinstall(name, data, (int32_t)size);
    {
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
    }
    for (const char *name : wgminigamefuzz_files)
        zo_filememory_uninstall(name);
    if (zo_lowmem_getnbusedblock() != blocks)
        abort();
    filefuzz_checkclean();
    return 0;
}
