// The throw fights' computer opponents and their projectile pools. An opponent
// stands behind its shelter, ducks to pick up a projectile, throws at a human player
// with a random error, ducks when player one's pointer rests on it, and shows a
// splash when hit; its timing comes from its AI file. The pools hold every projectile
// entity of a fight, parked out of sight and handed out by index.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "framework/we_string.h"
#include "framework/wg_entity.h"
#include "framework/wg_timer.h"
#include "framework/wg_vector.h"
#include "game/core/gameglobals.h"

class Entity;
class MiniGameThrowFight;
class WGImage;
class WGScreen;

// Vector steps of the throw arithmetic.
inline zo_vector3d VecSub(const zo_vector3d &a, const zo_vector3d &b)
{
    return zo_vector3d(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline zo_vector3d VecScale(const zo_vector3d &a, float s)
{
    return zo_vector3d(a.x * s, a.y * s, a.z * s);
}

enum ProjectileColor {
    eColorRed = 0,
    eColorGreen = 1,
    eColorYellow = 2,
    eColorBlue = 3,
    eColorNone = 4
};

// One opponent's tuning, read from its AI file.
struct AIEntityParameters {
    WEString mModelConfig;                                // "CHARACTER_MODEL_CONFIG"
    float mMinStandTime = 0.0f, mMaxStandTime = 0.0f;     // seconds
    float mMinDuckedTime = 0.0f, mMaxDuckedTime = 0.0f;   // seconds
    float mMinAimedAtTime = 0.0f, mMaxAimedAtTime = 0.0f; // seconds
    float mMinAimCone = 0.0f, mMaxAimCone = 0.0f;         // engine angle units
    float mAggressiveness = 0.0f;                         // 0 to 1

    // The AI file's keys; a missing key reads 0. Cones given in degrees are turned
    // into engine angle units (truncated).
    static AIEntityParameters Read(const char *path, bool coneInDegrees);
};

class SpawnManager
{
public:
    static constexpr char source[] = "aientity.h";
    enum ProjectileType { eWaterBalloon = 0, eSnowball = 1 };

    struct Entry {
        bool mInUse = false;
        Entity *mEntity = nullptr;
        int32_t mIndex = 0;
        ProjectileColor mColor = eColorNone;
    };

    SpawnManager() {}
    ~SpawnManager();
    SpawnManager(const SpawnManager &) = delete;
    SpawnManager &operator=(const SpawnManager &) = delete;

    // The configuration file of a projectile kind and colour; a balloon of colour 4
    // shows "No ballon color defined in spwaner" and gives the bare folder.
    static WEString ConfigPath(ProjectileColor color, ProjectileType type);
    // Adds count projectiles, each parked at (n, -10n, -25n) for its index n.
    void InitializeEntityList(ProjectileColor color, ProjectileType type, int count);
    // The first free projectile of that colour, shown and marked in use; null (index
    // unchanged) when none is free.
    zo_tactor *GetAvailableProjectile(ProjectileColor color, int &index);
    void SetAvailableProjectile(int index);
    zo_tactor *GetActorInList(int index) const;
    Entity *GetEntityInList(int index) const;
    void SetDisplayOfAllList(bool show);
    // Every entity deleted through the running game; the list emptied.
    void Unload();

    const std::vector<Entry> &GetEntries() const { return mEntries; }
    int GetNextIndex() const { return mNextIndex; }

private:
    const Entry *Find(int index) const;

    std::vector<Entry> mEntries;
    int32_t mNextIndex = 1;
};

class AIEntity : public WGEntity
{
public:
    static constexpr char source[] = "aientity.h";
    enum State { eWaiting = 0, eDucked = 1, eStanding = 2, eThrowing = 3, eStopped = 4 };
    static constexpr int kSplashFrames = 16;

    static AIEntity *Create(const char *config, const char *name, int index);
    AIEntity(const char *config, const char *name, int index);
    ~AIEntity() override;

    void Init(zo_vector3d position, const AIEntityParameters &parameters, MiniGameMode::Mode mode,
              MiniGameThrowFight *game);
    void Update() override;
    bool IsCanBeHit();
    void InitializeSplashImage(WGScreen *screen, zo_vector3d point);
    void RemoveSplashImage(WGScreen *screen);
    void SetBoundingMin(zo_vector3d v) { mBoxMin = v; }
    void SetBoundingMax(zo_vector3d v) { mBoxMax = v; }
    void SetTopLeftCorner(zo_vector2d v) { mTopLeft = v; }
    void SetBottomRightCorner(zo_vector2d v) { mBottomRight = v; }
    void UpdateThrow();
    void PerformAccuracyCheck(int player);
    void LinkProjectile();
    void UpdateSplash();
    // The hand dummy's name for the model, empty for an unknown model.
    const char *GetAIDummyName() const;
    void ChangeState(int state);
    // Stopwatch reading: the elapsed seconds of a running timer, else started and 0.
    static float ReadStopwatch(WETimer &timer);

    int32_t mState = eWaiting;
    float mAimCone = 0.0f;
    float mAggressiveness = 0.0f;
    float mAimedAtTime = 0.0f;
    float mStandTime = 0.0f;
    float mDuckedTime = 0.0f;
    bool mReloaded = false;
    bool mThrowBegun = false;
    bool mProjectileAttached = false;
    bool mForcedBoldness = false;
    MiniGameThrowFight *mGame = nullptr;
    zo_vector3d mBoxMin, mBoxMax;
    float mSplashTime = 0.0f;
    float mSplashDuration = 500.0f;
    int32_t mSplashFrame = 0;
    bool mHit = false;
    zo_vector2d mTopLeft, mBottomRight;
    WETimer mAimedAtTimer;
    WETimer mStandTimer;
    WETimer mDuckTimer;
    MiniGameMode::Mode mMode = MiniGameMode::eSinglePlayer;
    std::deque<int> mHand;
    std::vector<WGImage *> mSplashImages; // owned
    ProjectileColor mColor = eColorNone;
};
