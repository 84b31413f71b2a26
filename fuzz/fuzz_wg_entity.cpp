// Fuzz target of the framework's entity configuration files: the input is installed as
// a file and an entity is made from it in a game with an empty base (the model it names
// is missing or the input itself); every operation of the entity runs once, and deleting
// the entity and the game leaves no block and no model array.
#include "fuzz/wg_fuzz.h"

#include "framework/wg_entity.h"
#include "framework/wg_launchscreen.h"
#include "framework/wg_minigame.h"

static const char wgentityfuzz_path[] = "config/fuzz.cfg";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    wgfuzz_boot();
    wgfuzz_run({{wgentityfuzz_path, data, size}}, 16.0f, [&] {
        WGMiniGame *game = wgfuzz_newgame<WGMiniGame>();
        WGEntity::m_pClassName = "Fuzz";
        WGEntity *entity = new WGEntity(wgentityfuzz_path, nullptr, (int)(size % 3) - 1);
        WGEntity::m_pClassName = nullptr;
        entity->Init({1, 2, 3}, 10, 20, 30);
        entity->InitActor();
        static const char *const names[] = {"walk", "", "sit"};
        entity->PlayAnim(names[size % 3], (size & 1) != 0, (size & 2) != 0);
        entity->PlayAnimAfterCurrentEnds(names[(size + 1) % 3]);
        for (int i = 0; i < 3; i++)
            entity->Update();
        entity->StopAnim();
        entity->Update();
        entity->SetTimeFactor(0.5f);
        entity->SetAnimFrame(names[0], 3.0f);
        entity->GetAnimProgress();
        entity->GetObjectFromModel("body");
        entity->GetPosition();
        if (entity->GetActor())
            entity->ConvertLocalVector3DToWorld({0, 0, 1});
        entity->SetShadowProperties(1, 100, WGShadowManager::eAtPosition, 0, 0);
        entity->Render();
        delete entity;
        if (WGEntity::m_pModelArray || game->GetEntityCount() != 0)
            abort();
        delete game;
        delete WGLoadingScreen::getexistinginstance();
    });
    return 0;
}
