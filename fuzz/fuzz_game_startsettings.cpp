// Fuzz target of the game's start settings: the input is installed as
// "config/ZeraveZed.cfg", read as the game's start reads it, and the first game mode of
// the id it names is made and deleted. Any id makes a mode, and nothing is left behind.
#include "fuzz/file_fuzz.h"

#include "engine/kernel/zo_lowmem.h"
#include "game/core/coregame.h"
#include "game/core/gameglobals.h"
#include "game/core/minigame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    zo_plugin_callbackinsert("zo_driver_messageboxcb", (zo_tfunction)&filefuzz_quiet);
    const int32_t blocks = zo_lowmem_getnbusedblock();
    zo_filememory_directinstall(CoreGame::ConfigPath, data, (int32_t)size);
    const CoreGame::StartSettings settings = CoreGame::ReadStartSettings();
    zo_filememory_uninstall(CoreGame::ConfigPath);
    GameGlobals::getinstance()->mGameplayMode = settings.mode;
    MiniGame *first = CoreGame::CreateMiniGame(settings.first, 0);
    if (!first)
        abort();
    delete first;
    delete GameGlobals::getexistinginstance();
    if (zo_lowmem_getnbusedblock() != blocks)
        abort();
    filefuzz_checkclean();
    return 0;
}
