// The kitchen garden's vegetables: three pools of records, each with its entity and
// lifespan timer; the vegetables growing on the patch in the order they grew; growing a
// new one in a free cell, sinking back the ones whose lifespan ran out, and taking the
// first one within reach in front of a gardener into a bag of three.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/wg_timer.h"
#include "framework/wg_vector.h"
#include "game/minigames/kitchengarden/kitchenpatch.h"

class Entity;

class KitchenField
{
public:
    static constexpr char source[] = "kitchenfield.h";
    static constexpr char kGrowAnim[] = "vegetable_growing";
    static constexpr char kIdleAnim[] = "vegetable_idle";
    static constexpr char kUnderAnim[] = "vegetable_idle_under";

    struct Vegetable {
        bool active = false; // growing on the patch, or being pulled out
        KitchenPatch::VegetableType type = KitchenPatch::eCabbage;
        Entity *entity = nullptr; // owned through the running game's entity list
        WETimer lifespan;

        static void *operator new(std::size_t size) noexcept;
        static void operator delete(void *block);
    };

    KitchenField() {}
    // Every record with its entity.
    ~KitchenField();
    KitchenField(const KitchenField &) = delete;
    KitchenField &operator=(const KitchenField &) = delete;

    // perKind records of each kind, made carrot, radish, cabbage for each i, from the
    // entity files by type (cabbage, radish, carrot).
    void CreateObject(int perKind, const char *const files[KitchenPatch::eTypeCount]);
    // Every entity deleted and every record freed.
    void Release();
    // Grows one vegetable in a free cell drawn around the centre: of the kind u draws,
    // the first inactive record of its pool. False, with nothing placed and the count
    // unchanged, when no reachable cell is free or that pool has none inactive.
    bool SpawnVegetable(float radishRatio, float cabbageRatio);
    // Every growing vegetable whose lifespan reached `lifespan` sinks back and frees
    // its cell.
    void UpdateLifespans(float lifespan);
    // The first growing vegetable within `range` (horizontally) of p and inside the
    // pick-up triangle, appended to the bag and taken off the field (its cell stays
    // held); null when the bag is full or none qualifies.
    Vegetable *TakeInReach(zo_vector3d p, zo_vector3d back, float range, float coneOffset,
                           std::vector<Vegetable *> &bag);
    // A pulled vegetable put away: inactive, its cell freed, under the ground, hidden.
    void Stow(Vegetable *vegetable);

    int GetOnFieldCount() const { return mOnField; }
    const std::vector<Vegetable *> &GetField() const { return mField; }
    const std::vector<Vegetable *> &GetPool(int type) const { return mPools[type]; }
    KitchenPatch &GetPatch() { return mPatch; }

private:
    void Leave(Vegetable *vegetable);

    KitchenPatch mPatch;
    std::vector<Vegetable *> mPools[KitchenPatch::eTypeCount]; // by type, owned
    std::vector<Vegetable *> mField;                           // growing, in order
    int mOnField = 0;
};
