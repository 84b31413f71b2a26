// Fuzz target of the instruction files of the in-game instructions screen: the input is
// installed as the mode's instruction file and the screen is opened over a mode's HUD
// screen in one-player and in two-player mode; the screen never holds more pages or
// pictures than the file holds keys, runs a few updates with every paging answer, and
// closing it and the mode leaves no block.
#include "fuzz/game_fuzz.h"

#include "game/core/instructionscreen.h"

static const char instructionsfuzz_path[] = "config/Fuzz/Instructions.cfg";

class InstructionsFuzzMode : public GameFuzzMode
{
public:
    const char *GetIntructionCfgPath() override { return instructionsfuzz_path; }
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    wgfuzz_run({{instructionsfuzz_path, data, size}}, 0.0f, [&] {
        const int32_t keys = wgfuzz_countkeys(instructionsfuzz_path);
        for (MiniGameMode::Mode mode : {MiniGameMode::eSinglePlayer, MiniGameMode::eMultiPlayer}) {
            GameGlobals::getinstance()->SetGameplayMode(mode);
            InstructionsFuzzMode game;
            InGameScreenManager *manager =
                gamefuzz_openscreen(game, InGameScreen::eInstructions, 0, 0);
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
        gamefuzz_freeinterface();
    });
    return 0;
}
