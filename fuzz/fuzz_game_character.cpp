// Fuzz target of the character configuration files: the input is installed as a file
// and a character is made from it through the game's creation step in a game with an
// empty base (the model it names is missing or the input itself); it walks with and
// without a direction, to a target and into its bounds, and deleting it and the game
// leaves no block and no model array.
#include "fuzz/wg_fuzz.h"

#include "framework/wg_launchscreen.h"
#include "framework/wg_minigame.h"
#include "framework/wg_soundmanager.h"
#include "game/core/character.h"

static const char characterfuzz_path[] = "config/Characters/Fuzz.cfg";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    wgfuzz_boot();
    wgfuzz_run({{characterfuzz_path, data, size}}, 16.0f, [&] {
        WGMiniGame *game = wgfuzz_newgame<WGMiniGame>();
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
    });
    return 0;
}
