// Fuzz target of the scene files: the input is installed as "config/Scenes/Fuzz.cfg" and
// started through the scene controller in a hosting game with an empty base, whose
// game mode answers a character without a model for player one. The scene runs for a
// number of forced 16 ms frames with its timers advanced by the application, is drawn,
// then dropped; every block comes back.
#include "fuzz/game_fuzz.h"

#include "framework/wg_app.h"
#include "framework/wg_launchscreen.h"
#include "framework/wg_soundmanager.h"
#include "game/core/character.h"
#include "game/core/coregame.h"
#include "game/core/scenecontroller.h"

namespace
{

const char scenefuzz_path[] = "config/Scenes/Fuzz.cfg";

class FuzzMode : public GameFuzzMode
{
public:
    Character *GetCharacter(PlayerIds::ePlayerId player) override
    {
        return player == PlayerIds::ePlayer1 ? mCharacter : nullptr;
    }
    Character *mCharacter = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    wgfuzz_boot();
    wgfuzz_run({{scenefuzz_path, data, size}}, 16.0f, [&] {
        WGApp *app = new WGApp(WGApp::WithoutStartUp());
        CoreGame *game = wgfuzz_newgame<CoreGame>();
        FuzzMode *mode = new FuzzMode;
        game->SetRootGame(mode);
        mode->mCharacter = Character::Create("config/Characters/none.cfg", nullptr, -1);
        mode->mCharacter->Init({0, 0, 0}, 0, 0, 0);
        mode->Init();
        SceneController::getinstance()->Initialize("Fuzz");
        for (int i = 0; i < 64 && SceneController::getinstance()->mRunning; i++) {
            app->UpdateTimers();
            mode->mCharacter->Update();
            mode->Update();
            mode->Render();
        }
        delete mode->mCharacter;
        mode->mCharacter = nullptr;
        delete game;
        if (SceneController::getexistinginstance())
            abort(); // the game mode's end takes the controller with it
        delete WGSoundManager::getexistinginstance();
        delete WGLoadingScreen::getexistinginstance();
        delete app;
    });
    return 0;
}
