// WGMiniGame: the hosting game's record, its camera hand-over and its entity list.
#include "framework/wg_minigame.h"

#include "engine/3d/world/zo_world3d.h"
#include "engine/kernel/zo_mem.h"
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
    if (mBase)
        zo_base_free(mBase);
    mBase = nullptr;
    delete mCamera;
    mCamera = nullptr;
}

void WGMiniGame::Update()
{
    if (mBase) {
        zo_base_setcamerapos(mBase, mCameraPosition.x, mCameraPosition.y, mCameraPosition.z);
        zo_base_setcameraang(mBase, mCameraAngles[0], mCameraAngles[1], mCameraAngles[2]);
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
    zo_tworld3d *world = mBase ? zo_base_getworld3d(mBase) : nullptr;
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

void *WGMiniGame::operator new(std::size_t size) noexcept
{
    return zo_mem_clearallocdebug((int32_t)size, source, __LINE__);
}

void WGMiniGame::operator delete(void *block)
{
    zo_mem_deallocdebug(block, source, __LINE__);
}
