// Fuzz target of the in-game screens' layout files: the input is installed as the
// layout of the instructions screen and of both result screens, and each screen is
// opened over a mode's HUD screen; a screen never makes more widgets than the file
// holds keys, runs an update and a continue, and closing it and the mode leaves no
// block and no widget on the HUD screen.
#include "fuzz/game_fuzz.h"

#include "game/core/resultscreen.h"

#include <vector>

static const char *const ingamelayoutfuzz_paths[] = {
    "config/Interface/InGameScreenInstructions.cfg", "config/Interface/InGameScreenScore.cfg",
    "config/Interface/ScoreScreenMulti.cfg"};

class LayoutFuzzMode : public GameFuzzMode
{
public:
    int IsLevelPassed() override { return 1; }
    int GetMiniGameId() override { return 2; }
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    std::vector<WGFuzzFile> files;
    for (const char *path : ingamelayoutfuzz_paths)
        files.push_back({path, data, size});
    wgfuzz_run(files, 0.0f, [&] {
        const int32_t keys = wgfuzz_countkeys(ingamelayoutfuzz_paths[0]);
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
            InGameScreenManager *manager = gamefuzz_openscreen(game, o.type, 120, 100);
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
        gamefuzz_freeinterface();
    });
    return 0;
}
