// Fuzz target of the game's start settings: the input is installed as
// "config/ZeraveZed.cfg", read as the game's start reads it, and the first game mode of
// the id it names is made and deleted. Any id makes a mode, and nothing is left behind
// but what each mode keeps the first time it is made.
#include "fuzz/file_fuzz.h"

#include "engine/kernel/zo_lowmem.h"
#include "game/core/coregame.h"
#include "game/core/gameglobals.h"
#include "game/core/minigame.h"

// Makes and deletes the mode of an id as the game's start would.
static void startsettings_makemode(int first, int mode)
{
    GameGlobals::getinstance()->mGameplayMode = mode;
    MiniGame *made = CoreGame::CreateMiniGame(first, 0);
    if (!made)
        abort();
    delete made;
    delete GameGlobals::getexistinginstance();
}

// Some modes keep a few blocks the first time one of them is made (tables and
// singletons made once for the program's life). Each id is made once in every
// gameplay mode before any block is counted, so what stays then is a leak.
static void startsettings_warm()
{
    static bool warmed = false;
    if (warmed)
        return;
    warmed = true;
    for (int first = -3; first <= 13; first++)
        for (int mode = MiniGameMode::eNone; mode <= MiniGameMode::eMultiPlayer; mode++)
            startsettings_makemode(first, mode);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    zo_plugin_callbackinsert("zo_driver_messageboxcb", (zo_tfunction)&filefuzz_quiet);
    startsettings_warm();
    const int32_t blocks = zo_lowmem_getnbusedblock();
    zo_filememory_directinstall(CoreGame::ConfigPath, data, (int32_t)size);
    const CoreGame::StartSettings settings = CoreGame::ReadStartSettings();
    zo_filememory_uninstall(CoreGame::ConfigPath);
    startsettings_makemode(settings.first, settings.mode);
    if (zo_lowmem_getnbusedblock() != blocks)
        abort();
    filefuzz_checkclean();
    return 0;
}
