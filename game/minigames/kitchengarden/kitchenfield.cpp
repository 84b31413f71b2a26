// The kitchen garden's vegetables: pools, growing, sinking back and picking.
#include "game/minigames/kitchengarden/kitchenfield.h"

#include <cmath>

#include "engine/kernel/zo_mem.h"
#include "framework/wg_minigame.h"
#include "framework/wg_utils.h"
#include "game/core/entity.h"

namespace
{

// a stopwatch that never runs out
const float kForever = 2147483648.0f;

// With a game running, the entity is removed through it, because the game's list holds the entity
// too; a direct delete is left for when no game exists.
void dropEntity(Entity *e)
{
    if (!e)
        return;
    if (g_pMiniGame)
        g_pMiniGame->DeleteEntity(e);
    else
        delete e;
}

} // namespace

void *KitchenField::Vegetable::operator new(std::size_t size) noexcept
{
    return zo_mem_clearallocdebug((int32_t)size, source, __LINE__);
}

void KitchenField::Vegetable::operator delete(void *block)
{
    // Must stay paired with operator new above, so that a block returns to the allocator it came
    // from.
    zo_mem_deallocdebug(block, source, __LINE__);
}

KitchenField::~KitchenField()
{
    Release();
}

void KitchenField::CreateObject(int perKind, const char *const files[KitchenPatch::eTypeCount])
{
    static const KitchenPatch::VegetableType order[3] = {
        KitchenPatch::eCarrot, KitchenPatch::eRadish, KitchenPatch::eCabbage};
    for (int i = 0; i < perKind; i++)
        for (KitchenPatch::VegetableType type : order) {
            Vegetable *v = new Vegetable;
            v->type = type;
            v->entity = Entity::Create(files[type], nullptr, -1);
            // The timer serves as a stopwatch: its own limit is out of reach, and UpdateLifespans
            // compares the elapsed time instead.
            v->lifespan.Init(kForever, 0, 1, "LifespanTimer", 0, nullptr, nullptr, nullptr,
                             nullptr);
            mPools[type].push_back(v);
        }
}

void KitchenField::Release()
{
    for (std::vector<Vegetable *> &pool : mPools) {
        for (Vegetable *v : pool) {
            // The entity goes first, while the record still holds the pointer to it.
            dropEntity(v->entity);
            delete v;
        }
        pool.clear();
    }
    // The field only borrows records from the pools, so its pointers are dropped without a delete.
    mField.clear();
    mOnField = 0;
    for (int i = 0; i < KitchenPatch::kCellCount; i++)
        mPatch.Free(i);
}

bool KitchenField::SpawnVegetable(float radishRatio, float cabbageRatio)
{
    const int cell = mPatch.DrawFreeCell();
    if (cell < 0)
        return false;
    // One draw split by the ratios: with radish 0.3 and cabbage 0.5, a draw of 0.2 gives a radish,
    // 0.6 a cabbage and 0.9 a carrot.
    const KitchenPatch::VegetableType type =
        KitchenPatch::KindOf(WGUtils::Rand(0.0f, 1.0f), radishRatio, cabbageRatio);
    Vegetable *v = nullptr;
    // A picked vegetable stays active until Stow, so its record cannot grow again while it is in a
    // bag.
    for (Vegetable *candidate : mPools[type])
        if (!candidate->active) {
            v = candidate;
            break;
        }
    // every record of that kind is in use: nothing grows this time, the cell stays free
    if (!v)
        return false;
    v->lifespan.Reset();
    mPatch.Hold(cell, v);
    v->active = true;
    if (v->entity) {
        v->entity->mPosition = mPatch.GetCell(cell).position;
        v->entity->PlayAnim(kGrowAnim, true, true);
        v->entity->PlayAnimAfterCurrentEnds(kIdleAnim);
        v->entity->SetVisible(true);
    }
    v->lifespan.Start();
    mField.push_back(v);
    mOnField++;
    return true;
}

void KitchenField::Leave(Vegetable *vegetable)
{
    for (size_t i = 0; i < mField.size(); i++)
        if (mField[i] == vegetable) {
            // Erasing keeps the order of growth, on which TakeInReach's choice depends. A
            // vegetable not on the field changes neither list nor count.
            mField.erase(mField.begin() + long(i));
            mOnField--;
            return;
        }
}

void KitchenField::UpdateLifespans(float lifespan)
{
    // The index advances only when nothing is erased, since an erase moves the next vegetable into
    // the same place.
    for (size_t i = 0; i < mField.size();) {
        Vegetable *v = mField[i];
        if (v->lifespan.GetTime() >= lifespan) {
            v->active = false;
            if (v->entity)
                v->entity->PlayAnim(kUnderAnim, true, true);
            mPatch.Free(mPatch.CellOf(v));
            v->lifespan.Reset();
            mField.erase(mField.begin() + long(i));
            mOnField--;
        } else {
            i++;
        }
    }
}

KitchenField::Vegetable *KitchenField::TakeInReach(zo_vector3d p, zo_vector3d back, float range,
                                                   float coneOffset, std::vector<Vegetable *> &bag)
{
    if (int(bag.size()) >= KitchenPatch::kBagSize)
        return nullptr;
    for (Vegetable *v : mField) {
        const zo_vector3d q = v->entity ? v->entity->mPosition : zo_vector3d();
        const float dx = q.x - p.x, dz = q.z - p.z;
        // Both tests must pass, and the earliest grown match wins, not the nearest.
        if (std::sqrt(dx * dx + dz * dz) < range &&
            KitchenPatch::IsInFront(p, back, range, coneOffset, q)) {
            bag.push_back(v);
            v->lifespan.Reset();
            // This erases from the list being walked, so the loop must end here; v is a copy of
            // the pointer and outlives the erase.
            Leave(v);
            return v;
        }
    }
    return nullptr;
}

void KitchenField::Stow(Vegetable *vegetable)
{
    if (!vegetable)
        return;
    vegetable->active = false;
    // The cell was held since the picking. If none is held, CellOf gives -1, which Free ignores.
    mPatch.Free(mPatch.CellOf(vegetable));
    if (vegetable->entity) {
        vegetable->entity->PlayAnim(kUnderAnim, true, false);
        vegetable->entity->SetVisible(false);
    }
}
