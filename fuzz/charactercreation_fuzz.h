// Shared run of the character-creation fuzz targets: the input is a level file of
// snowman making or scarecrow crafting, read by the game's Load for two players; the
// example then rises, shows and sinks through 300 frames, the anchors and zones are
// made and each player's update runs. Nothing may crash or hang.
#pragma once

#include "fuzz/file_fuzz.h"

#include "framework/wg_soundmanager.h"
#include "framework/wg_sprite.h"
#include "game/core/uimanager.h"
#include "game/minigames/charactercreation/charactercreationdatas.h"
#include "game/minigames/charactercreation/charactercreationgames.h"

template <class Game> static int ccfuzz_run(const char *path, const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    zo_plugin_callbackinsert("zo_driver_messageboxcb", (zo_tfunction)&filefuzz_quiet);
    zo_filememory_directinstall(path, data, (int32_t)size);
    for (MiniGameMode::Mode mode : {MiniGameMode::eSinglePlayer, MiniGameMode::eMultiPlayer}) {
        Game game(mode, 2);
        game.Load();
        game.InitStateStart();
        for (int frame = 0; frame < 300; frame++)
            game.mExample.Update();
        game.mGroundItems[0] = game.mGround.GetItemOnGroundP1();
        game.mGroundItems[1] = game.mGround.GetItemOnGroundP2();
        game.InitPickingZone();
        game.InitEntity();
        for (int frame = 0; frame < 10; frame++)
            for (int p = 0; p < game.PlayerCount(); p++)
                game.UpdateStateGamePlayer(p);
        game.AddTimeBonusToScore();
        game.Unload();
    }
    zo_filememory_uninstall(path);
    delete UIManager::getexistinginstance();
    delete WGSoundManager::getexistinginstance();
    delete WGSpriteSetManager::getexistinginstance();
    filefuzz_checkclean();
    return 0;
}
