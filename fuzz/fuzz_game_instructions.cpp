// Fuzz target of the instruction files of the in-game instructions screen: the input is
// installed as the mode's instruction file and the screen is opened over a mode's HUD
// screen in one-player and in two-player mode; the screen never holds more pages or
// pictures than the file holds keys, runs a few updates with every paging answer, and
// closing it and the mode leaves no block.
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
#include "game/core/instructionscreen.h"
#include "game/core/minigame.h"
#include "game/core/uimanager.h"

static const char instructionsfuzz_path[] = "config/Fuzz/Instructions.cfg";

class InstructionsFuzzMode : public MiniGame
{
public:
    void Load() override {}
    void Unload() override {}
    void InitLocalValues() override {}
    void Restart() override {}
    const char *GetIntructionCfgPath() override { return instructionsfuzz_path; }
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    zo_plugin_callbackinsert("zo_driver_messageboxcb", (zo_tfunction)&filefuzz_quiet);
    int32_t blocks = zo_lowmem_getnbusedblock();
    zo_filememory_directinstall(instructionsfuzz_path, data, (int32_t)size);
    {
        zo_tfield *field = WGUtils::CreateFieldFromFile(instructionsfuzz_path);
        const int32_t keys = field ? zo_field_getnbkey(field) : 0;
        if (field)
            zo_field_free(field);
        for (MiniGameMode::Mode mode : {MiniGameMode::eSinglePlayer, MiniGameMode::eMultiPlayer}) {
            GameGlobals::getinstance()->SetGameplayMode(mode);
            InstructionsFuzzMode game;
            game.CreateScreens("");
            game.Init();
            InGameScreenManager *manager = game.GetInGameScreenManager();
            if (!manager->InitAndProcessInGameScreen(&game, InGameScreen::eInstructions, 0, 0))
                abort();
            auto *screen = dynamic_cast<InGameScreenInstructions *>(manager->GetCurrentScreen());
            if (!screen || screen->GetPageCount() < 1 || screen->GetPageCount() > keys + 1)
                abort();
            for (int i = 0; i < screen->GetPageCount(); i++)
                if ((int32_t)screen->GetPage(i).mPictures.size() > keys + 1)
                    abort();
            using Callback = WGWidgetCallBack;
            const Callback answers[] = {
                InGameScreenInstructions::OnInstructionNextButtonCallBack,
                InGameScreenInstructions::OnInstructionPreviousButtonCallBack,
                InGameScreenInstructions::OnInstructionNextButtonCallBack,
                InGameScreenInstructions::OnBackButtonCallBack};
            for (Callback answer : answers) {
                answer(nullptr, WG_EVENT_RELEASE, WGInput::A, screen);
                manager->Update();
                manager->Render();
                if (screen->GetCurrentPage() < -1 ||
                    screen->GetCurrentPage() >= screen->GetPageCount())
                    abort();
            }
            if (manager->GetResponse() != InGameScreen::eBack)
                abort();
            game.Clear();
        }
        delete UIManager::getexistinginstance();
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
    zo_filememory_uninstall(instructionsfuzz_path);
    if (zo_lowmem_getnbusedblock() != blocks)
        abort();
    filefuzz_checkclean();
    return 0;
}
