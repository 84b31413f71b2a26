// The hosting game: the level (a base) in which everything of the game is drawn, the
// camera record handed to the base every frame, the camera controller, the shadow
// manager, the ambient colour entities add to their models and the list of live
// entities. One runs at a time, reachable through g_pMiniGame; the application
// creates, loads, installs and starts it, runs it every frame and deletes it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/classes/zo_string.h"
#include "engine/classes/zo_xarraytemplate.h"
#include "framework/wg_shadow.h"
#include "framework/wg_vector.h"

class zo_actor;
class zo_base;
struct zo_tbase;
class WGCamera;
class WGEntity;

class WGMiniGame
{
public:
    static constexpr char source[] = "wg_minigame.h";

    // Stored only: the game passes 0.
    enum ePlayerConf { ePlayerConfDefault = 0 };

    zo_base *mBase;        // the level, freed with the game
    zo_string mLevelFile;  // level name, from LevelFile
    zo_string mScriptFile; // script package file, from ScriptFile
    zo_string mConfigFile; // the mini-game configuration, set before Load
    zo_string mShadowSprite;
    zo_string mDirectory; // folder of the list files
    zo_string mLoadingBitmap;
    zo_vector3d mCameraPosition; // handed to the base every frame; the camera writes it
    int32_t mCameraAngles[3];
    float mFov; // degrees
    WGShadowManager mShadowManager;
    ePlayerConf mPlayerConf;
    int32_t mPaused;   // 1 while the application holds the game paused
    WGCamera *mCamera; // owned
    int32_t mSaturation;
    int32_t mAmbientRed, mAmbientGreen, mAmbientBlue;
    int32_t mLoadSounds;                      // 1: Load reads the sound list
    zo_xarraytemplate<WGEntity *> *mEntities; // live entities, not owned
    uint8_t mInitialised;                     // set by the running game mode; Pause acts only then

    // The record alone: sets g_pMiniGame; camera at (0, -100, 1000), field of view 90
    // degrees. For hosts that run the framework's 3D layer over an engine they started.
    WGMiniGame();
    // The hosting game: the record, then the engine's 3D from its options, the
    // keyboard, the frame timer and the sound (stream blocks of 10240, 8 cached
    // sounds), and the screen manager.
    explicit WGMiniGame(ePlayerConf conf);
    // Frees the entity list (not the entities), the error texts, the effects, the
    // sounds and the sprite sets, deletes the screen manager, clears g_pMiniGame, frees
    // the base and deletes the camera.
    virtual ~WGMiniGame();
    WGMiniGame(const WGMiniGame &) = delete;
    WGMiniGame &operator=(const WGMiniGame &) = delete;

    // Reads mConfigFile and, from its Directory, the sprite sets, font pictures,
    // pictures, script package, sounds, particles and the shadow sprite, each step
    // drawn on the loading screen and printed on the console.
    virtual void Load();
    // The base installed, the camera made, then the application's hook. Answers 1
    // when there was a base to install.
    virtual int Install();
    // The game speed back to 1 and every entity's actor bound, when there is a base.
    virtual void Start();
    // The base, sound, timer, keyboard and 3D engine stopped.
    virtual void Uninstall();
    // The base's camera from the record, then every entity's Update in list order.
    virtual void Update();
    // The effects' active objects, then every entity's Render in list order.
    virtual void Render();
    virtual int IsGameFinished() { return 0; }
    virtual void SetEndGameHUDVisible(unsigned char) {}
    virtual void DisplayPause(unsigned char) {}
    virtual void LoadLoadingScreenData() {}
    virtual void DrawLoadingScreenData() {}

    // The base's record, null without a base.
    zo_tbase *GetBaseRecord() const;
    // Makes every light of the base follow its actor.
    void AttachLightsToActors();
    // Index of the world's material of that name; 0 without base, world or material.
    int GetMaterialIndex(const char *name) const;
    // The live entities.
    int32_t GetEntityCount() const { return mEntities ? mEntities->getnbcell() : 0; }
    WGEntity *GetEntity(int32_t index) const;
    void AddEntity(WGEntity *entity);
    // Removes the first listing of entity.
    void RemoveEntity(WGEntity *entity);
    // Deletes the entity with its actor, and its model when no other actor uses it;
    // the other entities' actor and model indices above the deleted ones go down by
    // one. Nothing for a null entity.
    void DeleteEntity(WGEntity *entity);
    // Deletes an actor of the base, and its model when no other actor uses it, with the
    // same index shifts. Nothing for a null actor or one the base does not hold.
    void DeleteActor(zo_actor *actor);

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block);

private:
    // Every listed entity's actor index above index goes down by one.
    void LowerActorIndices(int32_t index);
    void LowerModelIndices(int32_t index);
    // The entities' actor and model pointers taken again from their indices: the
    // base's tables move their cells when one is deleted.
    void RebindEntities();
    bool ModelInUse(int32_t model) const;
    void LoadSpriteSets(bool *stop);
    void LoadFontBitmaps();
    void LoadBitmaps();
    void LoadScript();
};

extern WGMiniGame *g_pMiniGame;
