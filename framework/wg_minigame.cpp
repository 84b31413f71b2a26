// WGMiniGame: the hosting game's record, its camera hand-over and its entity list.
#include "framework/wg_minigame.h"

#include "engine/3d/world/zo_world3d.h"
#include "engine/classes/zo_base.h"
#include "engine/kernel/zo_mem.h"
#include "engine/world/zo_actor.h"
#include "engine/world/zo_base.h"
#include "engine/world/zo_base_collision.h"
#include "engine/world/zo_base_run.h"
#include "framework/wg_camera.h"
#include "framework/wg_effect.h"
#include "framework/wg_entity.h"

WGMiniGame *g_pMiniGame = nullptr;

WGMiniGame::WGMiniGame()
    : mBase(nullptr), mCameraPosition(0.0f, -100.0f, 1000.0f), mCameraAngles(), mFov(90.0f),
      mCamera(nullptr), mAmbientRed(0), mAmbientGreen(0), mAmbientBlue(0), mEntities(nullptr)
{
    g_pMiniGame = this;
    mEntities = zo_xarraytemplate<WGEntity *>::newarray();
}

WGMiniGame::~WGMiniGame()
{
    if (mEntities)
        mEntities->free();
    mEntities = nullptr;
    if (WGEffectManager *effects = WGEffectManager::getexistinginstance())
        effects->DeleteAllEffects();
    if (g_pMiniGame == this)
        g_pMiniGame = nullptr;
    // the base's free deletes its wrapper
    if (mBase)
        mBase->free();
    mBase = nullptr;
    delete mCamera;
    mCamera = nullptr;
}

zo_tbase *WGMiniGame::GetBaseRecord() const
{
    return mBase ? mBase->getbaseclass() : nullptr;
}

void WGMiniGame::Update()
{
    if (mBase) {
        mBase->setcamerapos(mCameraPosition.x, mCameraPosition.y, mCameraPosition.z);
        mBase->setcameraang(mCameraAngles[0], mCameraAngles[1], mCameraAngles[2]);
    }
    // an entity's update may delete entities: the count is read at every step
    for (int32_t i = 0; i < GetEntityCount(); i++)
        GetEntity(i)->Update();
}

void WGMiniGame::Render()
{
    if (WGEffectManager *effects = WGEffectManager::getexistinginstance())
        effects->Render();
    for (int32_t i = 0; i < GetEntityCount(); i++)
        GetEntity(i)->Render();
}

int WGMiniGame::GetMaterialIndex(const char *name) const
{
    zo_tworld3d *world = mBase ? zo_base_getworld3d(mBase->getbaseclass()) : nullptr;
    if (!world || !name)
        return 0;
    zo_tmaterial3d *material = zo_world3d_getnamedmaterial3d(world, name);
    return material ? zo_world3d_getmaterial3dindex(world, material) : 0;
}

WGEntity *WGMiniGame::GetEntity(int32_t index) const
{
    if (index < 0 || index >= GetEntityCount())
        return nullptr;
    return *static_cast<WGEntity **>(mEntities->getcell(index, 0));
}

void WGMiniGame::AddEntity(WGEntity *entity)
{
    if (!mEntities)
        return;
    if (void *cell = mEntities->insertcellend())
        *static_cast<WGEntity **>(cell) = entity;
}

void WGMiniGame::RemoveEntity(WGEntity *entity)
{
    for (int32_t i = 0; i < GetEntityCount(); i++)
        if (GetEntity(i) == entity) {
            mEntities->deletecell(i);
            return;
        }
}

// Whether an actor of the base uses the model of that index.
static bool modelused(zo_tbase *base, int32_t model)
{
    for (int32_t i = 0; i < zo_base_getnbactor(base); i++)
        if (zo_actor_getmodelindex(zo_base_getindexedactor(base, i)) == model)
            return true;
    return false;
}

void WGMiniGame::ShiftModelIndexes(int32_t deleted)
{
    for (int32_t i = 0; i < GetEntityCount(); i++)
        if (GetEntity(i)->mModelIndex > deleted)
            GetEntity(i)->mModelIndex--;
}

void WGMiniGame::ShiftActorIndexes(int32_t deleted)
{
    for (int32_t i = 0; i < GetEntityCount(); i++)
        if (GetEntity(i)->mActorIndex > deleted)
            GetEntity(i)->mActorIndex--;
}

void WGMiniGame::DeleteEntity(WGEntity *entity)
{
    if (!entity)
        return;
    zo_tbase *base = GetBaseRecord();
    // an entity without a model has no index to look at
    if (base && entity->mModel) {
        const int32_t m = zo_base_getmodelindex(base, entity->mModel);
        if (!modelused(base, m)) {
            zo_base_deletemodel(base, m);
            ShiftModelIndexes(m);
        }
    }
    RemoveEntity(entity);
    ShiftActorIndexes(entity->mActorIndex);
    delete entity;
}

void WGMiniGame::DeleteActor(zo_actor *actor)
{
    zo_tbase *base = GetBaseRecord();
    zo_tactor *record = actor ? actor->getbaseclass() : nullptr;
    if (!base || !record)
        return;
    // the wrapper goes with the table's change: only the record's values are used
    const int32_t i = zo_base_getactorindex(base, record);
    const int32_t m = zo_actor_getmodelindex(record);
    if (i < 0)
        return;
    zo_base_deleteactor(base, i);
    ShiftActorIndexes(i);
    if (m >= 0 && m < zo_base_getnbmodel(base) && !modelused(base, m)) {
        zo_base_deletemodel(base, m);
        ShiftModelIndexes(m);
    }
}

void *WGMiniGame::operator new(std::size_t size) noexcept
{
    return zo_mem_clearallocdebug((int32_t)size, source, __LINE__);
}

void WGMiniGame::operator delete(void *block)
{
    zo_mem_deallocdebug(block, source, __LINE__);
}
