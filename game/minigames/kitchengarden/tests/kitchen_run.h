// The autopilot of the tests that play the kitchen garden from the disc.
#pragma once

#include <cmath>
#include <cstdint>

#include "game/core/character.h"
#include "game/core/entity.h"
#include "game/minigames/kitchengarden/minigamekitchendizoze.h"
#include "platform/sdk/sdk_input.h"

// The autopilot of remote 0 (walk to the nearest growing vegetable and pull it up until
// the bag is full, then walk to crate 1): the buttons it holds this frame.
struct KitchenPilot {
    int32_t at = 0;       // frame of the last press
    bool oneCombo = true; // stands still once the first combo is scored

    // The distance over the ground.
    static float horizontal(const zo_vector3d &a, const zo_vector3d &b)
    {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
    }

    uint32_t buttons(MiniGameKitchenDizoze *g, int32_t frame)
    {
        if (!g)
            return 0;
        if (g->mGameState == MiniGameKitchenDizoze::eStateScreen ||
            g->mGameState == MiniGameKitchenDizoze::eStateEnd) {
            // A for two frames every 40 on the screens and the end prompt
            if (frame - at >= 40) {
                at = frame;
                return SDK_REMOTE_A;
            }
            return frame - at < 2 ? SDK_REMOTE_A : 0;
        }
        if (g->mGameState != MiniGameKitchenDizoze::eStatePlay)
            return 0;
        MiniGameKitchenDizoze::PlayerData &p = g->mPlayerData[0];
        if (!p.character || p.busy || (oneCombo && p.score > 0))
            return 0;
        const zo_vector3d a = p.character->mPosition;
        zo_vector3d target = g->mCrates[0];
        float near = 40.0f;
        const bool toVegetable = p.bag.size() < KitchenPatch::kBagSize;
        if (toVegetable) {
            // the nearest growing vegetable
            float best = -1.0f;
            for (const KitchenField::Vegetable *v : g->mField.GetField())
                if (v->entity && (best < 0.0f || horizontal(v->entity->mPosition, a) < best)) {
                    best = horizontal(v->entity->mPosition, a);
                    target = v->entity->mPosition;
                }
            if (best < 0.0f)
                return 0; // wait for one to grow
            near = 0.5f * g->mSettings.mPickupRange;
        }
        const float dx = target.x - a.x, dz = target.z - a.z;
        if (std::sqrt(dx * dx + dz * dz) <= near) {
            if (toVegetable && p.character->mSpeed == 0.0f && frame - at >= 4) {
                at = frame;
                return SDK_REMOTE_A;
            }
            return 0; // come to rest, or wait at the crate
        }
        uint32_t held = 0;
        if (dx > 8.0f)
            held |= SDK_REMOTE_RIGHT;
        else if (dx < -8.0f)
            held |= SDK_REMOTE_LEFT;
        if (dz > 8.0f)
            held |= SDK_REMOTE_UP;
        else if (dz < -8.0f)
            held |= SDK_REMOTE_DOWN;
        return held;
    }
};
