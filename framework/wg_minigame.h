// The hosting game's record as the framework's 3D layer reaches it: the level (a base),
// the camera record handed to the base every frame, the camera controller, the shadow
// manager, the ambient colour entities add to their models and the list of live
// entities. One runs at a time, reachable through g_pMiniGame.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/classes/zo_string.h"
#include "engine/classes/zo_xarraytemplate.h"
#include "framework/wg_shadow.h"
#include "framework/wg_vector.h"

struct zo_tbase;
class WGCamera;
class WGEntity;

class WGMiniGame
{
public:
    static constexpr char source[] = "wg_minigame.h";

    zo_tbase *mBase; // the level, not freed here: its creator frees it
    zo_string mDirectory;
    zo_vector3d mCameraPosition; // handed to the base every frame; the camera writes it
    int32_t mCameraAngles[3];
    float mFov; // degrees
    WGShadowManager mShadowManager;
    WGCamera *mCamera; // owned
    int32_t mAmbientRed, mAmbientGreen, mAmbientBlue;
    zo_xarraytemplate<WGEntity *> *mEntities; // live entities, not owned

    // Sets g_pMiniGame; camera at (0, -100, 1000), field of view 90 degrees.
    WGMiniGame();
    // Frees the entity list (not the entities), deletes the camera, the effects'
    // active objects and clears g_pMiniGame.
    virtual ~WGMiniGame();
    WGMiniGame(const WGMiniGame &) = delete;
    WGMiniGame &operator=(const WGMiniGame &) = delete;

    // The base's camera from the record, then every entity's Update in list order.
    virtual void Update();
    // The effects' active objects, then every entity's Render in list order.
    virtual void Render();

    // Index of the world's material of that name; 0 without base, world or material.
    int GetMaterialIndex(const char *name) const;
    // The live entities.
    int32_t GetEntityCount() const { return mEntities ? mEntities->getnbcell() : 0; }
    WGEntity *GetEntity(int32_t index) const;
    void AddEntity(WGEntity *entity);
    // Removes the first listing of entity.
    void RemoveEntity(WGEntity *entity);

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block);
};

extern WGMiniGame *g_pMiniGame;
