// Fuzz target of the in-game screens' layout files: the input is installed as the
// layout of the instructions screen and of both result screens, and each screen is
// opened over a mode's HUD screen; a screen never makes more widgets than the file
// holds keys, runs an update and a continue, and closing it and the mode leaves no
// block and no widget on the HUD screen.
#include "fuzz/file_fuzz.h"

#include "engine/data/zo_field.h"
#include "engine/kernel/zo_lowmem.h"
#include "framework/we_input.h"
#include "framework/wg_cursor.h"
#include "framework/wg_font.h"
#include "framework/wg_input.h"
#include "framework/wg_screen.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_sprite.h"
#include "framework/wg_subtitle.h"
#include "framework/wg_utils.h"
#include "game/core/gameglobals.h"
#include "game/core/ingamescreen.h"
#include "game/core/minigame.h"
#include "game/core/profile.h"
#include "game/core/resultscreen.h"
#include "game/core/uimanager.h"

static const char *const ingamelayoutfuzz_paths[] = {
    "config/Interface/InGameScreenInstructions.cfg", "config/Interface/InGameScreenScore.cfg",
    "config/Interface/ScoreScreenMulti.cfg"};

class LayoutFuzzMode : public MiniGame
{
public:
    void Load() override {}
    void Unload() override {}
    void InitLocalValues() override {}
    void Restart() override {}
    int IsLevelPassed() override { return 1; }
    int GetMiniGameId() override { return 2; }
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    zo_plugin_callbackinsert("zo_driver_messageboxcb", (zo_tfunction)&filefuzz_quiet);
    int32_t blocks = zo_lowmem_getnbusedblock();
    for (const char *path : ingamelayoutfuzz_paths)
        zo_filememory_directinstall(path, data, (int32_t)size);
    {
        zo_tfield *field = WGUtils::CreateFieldFromFile(ingamelayoutfuzz_paths[0]);
        const int32_t keys = field ? zo_field_getnbkey(field) : 0;
        if (field)
            zo_field_free(field);
        struct Open {
            MiniGameMode::Mode mode;
            InGameScreen::eInGameScreenType type;
        };
        const Open opens[] = {{MiniGameMode::eSinglePlayer, InGameScreen::eInstructions},
                              {MiniGameMode::eSinglePlayer, InGameScreen::eScore},
                              {MiniGameMode::eMultiPlayer, InGameScreen::eScore}};
        for (const Open &o : opens) {
            GameGlobals::getinstance()->SetGameplayMode(o.mode);
            LayoutFuzzMode game;
            game.CreateScreens("");
            game.Init();
            InGameScreenManager *manager = game.GetInGameScreenManager();
            if (!manager->InitAndProcessInGameScreen(&game, o.type, 120, 100))
                abort();
            InGameScreen *screen = manager->GetCurrentScreen();
            // the leaf buttons and the pages' texts come on top of the layout's widgets
            if (!screen || (int32_t)screen->GetWidgets().size() > keys + 8)
                abort();
            manager->Update();
            manager->Render();
            if (o.type == InGameScreen::eScore) {
                InGameScreenScore::OnContinueButtonCallBack(nullptr, WG_EVENT_RELEASE, WGInput::A,
                                                            screen);
                manager->Update();
                if (manager->GetResponse() != InGameScreen::eGoOn)
                    abort();
            }
            manager->KillCurrentScreenAndResetResponse();
            if (game.GetHud()->GetWidgetCount() != 0)
                abort();
            game.Clear();
        }
        delete UIManager::getexistinginstance();
        delete ProfileManager::getexistinginstance();
        delete GameGlobals::getexistinginstance();
        delete WGScreenManager::getexistinginstance();
        delete WGSpriteSetManager::getexistinginstance();
        delete WGCursor::getexistinginstance();
        delete WEGameController::getexistinginstance();
        delete WGInput::getexistinginstance();
        delete WEInputManager::getexistinginstance();
        delete WGSoundManager::getexistinginstance();
        delete WGSubTitle::getexistinginstance();
        delete WGFont::getexistinginstance();
    }
    for (const char *path : ingamelayoutfuzz_paths)
        zo_filememory_uninstall(path);
    if (zo_lowmem_getnbusedblock() != blocks)
        abort();
    filefuzz_checkclean();
    return 0;
}
