// Fuzz target of the character configuration files: the input is installed as a file
// and a character is made from it through the game's creation step in a game with an
// empty base (the model it names is missing or the input itself); it walks with and
// without a direction, to a target and into its bounds, and deleting it and the game
// leaves no block and no model array.
#include "fuzz/file_fuzz.h"

#include "engine/classes/zo_base.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "framework/wg_launchscreen.h"
#include "framework/wg_minigame.h"
#include "framework/wg_soundmanager.h"
#include "game/core/character.h"

static const char characterfuzz_path[] = "config/Characters/Fuzz.cfg";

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
    zo_sys_forcetimer(16.0f);
    int32_t blocks = zo_lowmem_getnbusedblock();
    zo_filememory_directinstall(characterfuzz_path, data, (int32_t)size);
    {
        WGMiniGame *game = new WGMiniGame;
        game->mBase = zo_base::newbase();
        Character *c = Character::Create(characterfuzz_path, nullptr, (int)(size % 3) - 1);
        if (!c || WGEntity::m_pClassName)
            abort();
        c->InitActor();
        c->Init({1, 2, 3}, 0, (int)size * 97, 0);
        c->SetMaxBound(-50, 50, -50, 50);
        for (int i = 0; i < 8; i++)
            c->Move({1, 0, (float)(i % 3) - 1}, (size & 1) != 0, {40, 0, 0}, "wait", "walk", 1.3f,
                    1.0f, true);
        c->Move({0, 0, 0}, false, {}, "wait", "walk", 1.3f, 1.0f, true);
        c->mTarget = zo_vector3d(-30, 2, 10);
        c->mMovingToTarget = true;
        c->mSpeedScale = 2.0f;
        for (int i = 0; i < 4; i++) {
            c->MoveToTarget();
            c->Update();
        }
        c->Render();
        delete c;
        if (WGEntity::m_pModelArray || game->GetEntityCount() != 0)
            abort();
        delete game;
        delete WGSoundManager::getexistinginstance();
        delete WGLoadingScreen::getexistinginstance();
    }
    zo_filememory_uninstall(characterfuzz_path);
    zo_sys_forcetimer(0.0f);
    if (zo_lowmem_getnbusedblock() != blocks)
        abort();
    filefuzz_checkclean();
    return 0;
}
