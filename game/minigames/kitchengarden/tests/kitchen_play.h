// What the kitchen-garden tests that play the game from the disc share: the running
// game, level 0 with cabbages only, and the autopilot of one remote (walk to the nearest
// growing vegetable, pull it up, three times, then walk to the player's crate; once, or
// for as long as the game plays).
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "game/core/character.h"
#include "game/core/entity.h"
#include "game/core/tests/mode_pilots.h"
#include "game/minigames/kitchengarden/minigamekitchendizoze.h"
#include "platform/sdk/sdk_input.h"
#include "tests/support/zo_testgame.h"

namespace kitchentest
{

inline MiniGameKitchenDizoze *kitchen()
{
    return zotest::runningModeAs<MiniGameKitchenDizoze>();
}

inline zotest::GameOptions options()
{
    zotest::GameOptions o = zotest::childOptions(ZO_TEST_GAMEDISC, 8, 1500, 0, 1);
    o.discFiles["config/MiniGame/KitchenDizoze/GenericParameters.cfg"] =
        "SOUNDS_LIST_PATH(\"config/MiniGame/KitchenDizoze/Sounds.cfg\")\n"
        "RANGE_PICKUP_VEGETABLE(\"200\")\nRANGE_DROP_IN_BASKET(\"150\")\nPLAYER_SPEED(\"0.3\")\n"
        "CONE_OFFSET(\"20\")\nCAMERA_POS(\"-117,-900,700\")\nCAMERA_ROT(\"-900,4096,0\")\n"
        "PLAYER0(\"-100,0,150\")\nPLAYER1(\"-180,0,300\")\n";
    o.discFiles["config/MiniGame/KitchenDizoze/level0.cfg"] =
        "GAME_DURATION(\"14\")\nSCORE_REQUIRED(\"45\")\nCABBAGE_SPAWN_RATIO(\"1\")\n"
        "RADISH_SPAWN_RATIO(\"0\")\nCARROT_SPAWN_RATIO(\"0\")\nSCORE_PER_CABBAGE(\"10\")\n"
        "SCORE_PER_CARROT(\"20\")\nSCORE_PER_RADISH(\"5\")\nMAX_VEGETABLES_ON_FIELD(\"4\")\n"
        "VEGETABLE_LIFESPAN(\"30\")\nVEGETABLE_SPAWN_TIMER(\"0.3\")\n"
        "THREE_SAME_COMBO_MODIFIER(\"1.5\")\nTWO_SAME_COMBO_MODIFIER(\"1.2\")\n"
        "THREE_DIFFERENT_COMBO_MODIFIER(\"1.8\")\n";
    return o;
}

// The Play and Continue leaf button of the in-game screens.
const float kLeafX = 203.5f, kLeafY = 225.0f;

inline float horizontal(const zo_vector3d &a, const zo_vector3d &b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
}

// The autopilot of one player's remote: the buttons it holds this frame. The first
// remote also answers the screens and the end prompt.
struct Pilot {
    int32_t at = 0; // frame of the last press
    // The vegetable walked to, and one left to another player's pilot.
    const KitchenField::Vegetable *chosen = nullptr, *avoid = nullptr;
    int misses = 0; // presses near the vegetable that did not pull it up
    size_t lastBag = 0;
    bool oneCombo = true; // stands still once the first combo is scored

    uint32_t buttons(MiniGameKitchenDizoze *g, int32_t frame, int player = 0)
    {
        if (!g)
            return 0;
        if (g->mGameState == MiniGameKitchenDizoze::eStateScreen ||
            g->mGameState == MiniGameKitchenDizoze::eStateEnd) {
            // A for two frames every 40 on the screens and the end prompt
            if (player != 0)
                return 0;
            if (frame - at >= 40) {
                at = frame;
                return SDK_REMOTE_A;
            }
            return frame - at < 2 ? SDK_REMOTE_A : 0;
        }
        if (g->mGameState != MiniGameKitchenDizoze::eStatePlay)
            return 0;
        MiniGameKitchenDizoze::PlayerData &p = g->mPlayerData[player];
        if (!p.character || p.busy || (oneCombo && p.score > 0))
            return 0; // one combo, then stand still until the end
        const zo_vector3d a = p.character->mPosition;
        zo_vector3d target = g->mCrates[player];
        float near = 40.0f;
        const bool toVegetable = p.bag.size() < KitchenPatch::kBagSize;
        if (p.bag.size() != lastBag) {
            lastBag = p.bag.size();
            misses = 0;
        }
        chosen = nullptr;
        if (toVegetable) {
            // the nearest growing vegetable (not the one the other pilot walks to)
            float best = -1.0f;
            for (const KitchenField::Vegetable *v : g->mField.GetField())
                if (v->entity && v != avoid &&
                    (best < 0.0f || horizontal(v->entity->mPosition, a) < best)) {
                    best = horizontal(v->entity->mPosition, a);
                    target = v->entity->mPosition;
                    chosen = v;
                }
            if (best < 0.0f)
                return 0; // wait for one to grow
            // walked right up to it once pulling from farther failed: the last step
            // turns the gardener towards it
            near = misses >= 3 ? 20.0f : 0.5f * g->mSettings.mPickupRange;
        }
        const float dx = target.x - a.x, dz = target.z - a.z;
        if (std::sqrt(dx * dx + dz * dz) <= near) {
            if (toVegetable && p.character->mSpeed == 0.0f && frame - at >= 4) {
                at = frame;
                misses++;
                return SDK_REMOTE_A;
            }
            return 0; // come to rest, or wait at the crate
        }
        return pilots::padToward(dx, dz);
    }
};

} // namespace kitchentest
