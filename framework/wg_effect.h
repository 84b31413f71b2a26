// 3D effects: the mini-game's particle effects, each an engine field file
// "Fx/<name>.fld" listed in the mini-game's particles list, whose pictures are loaded
// into the level and whose parameters launch engine particles on a periodic countdown
// while the effect has life left.
#pragma once

#include <cstdint>

#include "engine/classes/zo_singleton.h"
#include "engine/classes/zo_string.h"
#include "engine/classes/zo_xarraytemplate.h"
#include "framework/wg_vector.h"

class zo_base;
struct zo_tfield;

// Something drawn and updated with the effects every frame; the manager owns it.
class WGEffectObject
{
public:
    virtual ~WGEffectObject() {}
    virtual void Update() = 0;
    virtual void Render() = 0;
};

// One loaded effect file.
struct FxData {
    zo_string mName;       // the file's path as loaded
    zo_tfield *mParams;    // owned
    float mLife;           // emits while above 0; loses 10 x frame time a frame
    float mCountdown;      // emits when it falls below 0
    float mInterval;       // "emiterperiod"
    zo_vector3d mPosition; // where the particles are launched

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block);
};

class WGEffectManager : public zo_singleton<WGEffectManager>
{
public:
    static constexpr int32_t MaxObjects = 64;

    WGEffectObject *mObjects[MaxObjects]; // active effect objects, owned
    int32_t mNbObjects;
    zo_xarraytemplate<FxData *> *mEffects;

    WGEffectManager();
    // Deletes the active objects and every loaded effect.
    ~WGEffectManager() override;

    // Loads every effect of a particles list ("PARTICLES_COUNT", keys "1".."N") and
    // the picture each names under "material"; an effect without a file is skipped.
    void LoadParticlesFromFile(const char *listPath, zo_base *base);
    // The loaded effect of that path (case ignored), else the file loaded now; null
    // for a missing or empty file.
    FxData *LoadParticle(const char *path);
    // Sets the engine's particle template from the effect's keys and launches its
    // particles into the running mini-game's base.
    void EmitParticle(FxData *effect);
    // The active objects' update, then every effect's countdown.
    void Update();
    void Render();
    // Starts an effect: life and where its particles come from.
    void StartEffect(FxData *effect, float life, const zo_vector3d &position);
    // Takes over an active object; 0 (and the object deleted) when 64 are active.
    int AddObject(WGEffectObject *object);
    // Deletes the active objects; the loaded effects stay.
    void DeleteAllEffects();

    int32_t GetEffectCount() const { return mEffects ? mEffects->getnbcell() : 0; }
    FxData *GetEffect(int32_t index) const;
};
