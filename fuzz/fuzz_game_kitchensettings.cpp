// Fuzz target of the kitchen garden's settings files: the input is installed as the
// level 0 file (the generic parameters are a small valid file) and read into the
// settings; three pools of the number of vegetables it asks for (never more than 56 of a
// kind) are made in a game with an empty base, and 300 frames of 17 ms grow vegetables
// by its ratios and period, sink them back at the end of its lifespan and let a
// gardener pick within its reach, scoring each full bag by its combos. The vegetables on
// the field never outnumber the 56 reachable cells, and the game leaves no block behind.
#include "fuzz/wg_fuzz.h"

#include "framework/wg_launchscreen.h"
#include "framework/wg_minigame.h"
#include "framework/wg_soundmanager.h"
#include "game/minigames/kitchengarden/kitchenfield.h"
#include "game/minigames/kitchengarden/kitchensettings.h"

#include <cstring>

static const char kitchenfuzz_generic[] =
    "RANGE_PICKUP_VEGETABLE(\"150\")\nRANGE_DROP_IN_BASKET(\"100\")\nPLAYER_SPEED(\"0.3\")\n"
    "CONE_OFFSET(\"20\")\nCAMERA_POS(\"0,-900,700\")\nCAMERA_ROT(\"-900,4096,0\")\n"
    "PLAYER0(\"-100,0,0\")\nPLAYER1(\"100,0,0\")\n";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    wgfuzz_boot();
    const zo_string level = KitchenSettings::LevelPath(0);
    wgfuzz_run(
        {{KitchenSettings::kGenericPath, kitchenfuzz_generic, strlen(kitchenfuzz_generic)},
         {level.getstrbuffer(), data, size}},
        17.0f, [&] {
            WGMiniGame *game = wgfuzz_newgame<WGMiniGame>();
            {
                KitchenSettings s;
                s.LoadGeneric();
                s.LoadLevel(level.getstrbuffer());
                if (s.mMaxOnField < 0 || s.mMaxOnField > KitchenSettings::kMaxOnField)
                    abort();
                static const char *const files[3] = {"config/Objects/cabbage.cfg",
                                                     "config/Objects/radish.cfg",
                                                     "config/Objects/carrot.cfg"};
                KitchenField field;
                field.CreateObject(s.mMaxOnField, files);
                std::vector<KitchenField::Vegetable *> bag;
                float sinceSpawn = 0.0f;
                for (int frame = 0; frame < 300; frame++) {
                    sinceSpawn += 0.017f;
                    if (sinceSpawn >= s.mSpawnPeriod && field.GetOnFieldCount() < s.mMaxOnField) {
                        field.SpawnVegetable(s.mRadishRatio, s.mCabbageRatio);
                        sinceSpawn = 0.0f;
                    }
                    for (int t = 0; t < KitchenPatch::eTypeCount; t++)
                        for (KitchenField::Vegetable *v : field.GetPool(t))
                            if (v->lifespan.mRunning)
                                v->lifespan.mElapsed += 0.017f;
                    field.UpdateLifespans(s.mLifespan);
                    const zo_vector3d at(float(frame % 9) * 100.0f - 400.0f, 0.0f,
                                         float(frame % 7) * 115.0f - 400.0f);
                    if (KitchenField::Vegetable *v =
                            field.TakeInReach(at, {0, 0, 1}, s.mPickupRange, s.mConeOffset, bag))
                        field.Stow(v);
                    if (bag.size() == 3) {
                        std::vector<KitchenPatch::VegetableType> kinds;
                        for (KitchenField::Vegetable *v : bag)
                            kinds.push_back(v->type);
                        KitchenPatch::GetVegetableScore(kinds, s.mScoring);
                        bag.clear();
                    }
                    if (field.GetOnFieldCount() > KitchenSettings::kMaxOnField)
                        abort();
                }
                field.Release();
            }
            delete game;
            delete WGSoundManager::getexistinginstance();
            delete WGLoadingScreen::getexistinginstance();
        });
    return 0;
}
