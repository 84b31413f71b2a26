// The fruit-harvesting entities: the fruit with its hold, shake and fall sequence and
// its bounce off a basket's rim, the basket with its catch test in screen units, the
// spawn points in the tree with their respawn delay, the manager that hands out free
// spawn points at random, and the character that walks along x carrying a basket.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/we_string.h"
#include "framework/wg_timer.h"
#include "framework/wg_vector.h"
#include "game/core/entity.h"

// A place in the tree where a fruit grows. Owned by the spawn manager.
class FruitHarvestingSpawn
{
public:
    static constexpr char source[] = "fruitentities.h";

    FruitHarvestingSpawn(zo_vector3d position, float respawnTime, int fruitSpeed);
    FruitHarvestingSpawn(const FruitHarvestingSpawn &) = delete;
    FruitHarvestingSpawn &operator=(const FruitHarvestingSpawn &) = delete;

    // true starts the respawn delay, false stops it.
    void SetEmpty(bool empty);
    // Empty and its respawn delay has passed.
    bool IsEmpty() const;
    zo_vector3d GetPosition() const { return mPosition; }
    int GetFruitMaxSpeed() const { return mFruitSpeed; }

    bool mEmpty = false;
    zo_vector3d mPosition;
    float mRespawnTime; // seconds
    int32_t mFruitSpeed;
    WETimer mTimer;

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block);
};

class FruitHarvestingSpawnManager
{
public:
    static constexpr char source[] = "fruitentities.h";

    FruitHarvestingSpawnManager() {}
    // Every spawn point of both lists, active first.
    ~FruitHarvestingSpawnManager();
    FruitHarvestingSpawnManager(const FruitHarvestingSpawnManager &) = delete;
    FruitHarvestingSpawnManager &operator=(const FruitHarvestingSpawnManager &) = delete;

    // A new active spawn point.
    void AddSpawn(zo_vector3d position, float respawnTime, int fruitSpeed);
    // Deletes every spawn point.
    void RemoveAll();
    // Takes the active point at int(rand x (active count - 1)) from the front, marks it
    // not empty and moves it to the inactive list; null when none is active.
    FruitHarvestingSpawn *DeactivateRandomActiveSpawn();
    // The point's fruit is done: its respawn delay starts. It stays inactive until
    // Update finds the delay over. Nothing for null.
    void ReactivateSpawn(FruitHarvestingSpawn *spawn);
    // A point taken for a fruit that could not be made goes back to the active list at
    // once. Nothing for a point that is not inactive.
    void GiveBack(FruitHarvestingSpawn *spawn);
    // Every inactive point whose respawn delay is over becomes active, in list order.
    void Update();

    int GetActiveCount() const { return int(mActive.size()); }
    int GetInactiveCount() const { return int(mInactive.size()); }

    std::vector<FruitHarvestingSpawn *> mActive;   // owned
    std::vector<FruitHarvestingSpawn *> mInactive; // owned

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block);
};

class FruitHarvestingFruit : public WGEntity
{
public:
    static constexpr char source[] = "fruitentities.h";

    enum FruitType : int32_t { eRegular = 0, eInfested = 1, eGolden = 2 };
    enum EState { eIdle = 0, eHolding = 1, eAnimating = 2, eFalling = 3, eDone = 4 };
    // Seconds of the falling timer between two fall steps and between two shakes.
    static constexpr float kFallStep = 0.02f;
    static constexpr float kShakeStep = 0.04f;
    // Added to the fall velocity's y at every fall step (y points down).
    static constexpr float kGravity = 0.2f;
    static constexpr float kRadius = 5.0f;

    static FruitHarvestingFruit *Create(const char *file, const char *name, int index);
    FruitHarvestingFruit(const char *file, const char *name, int index);
    ~FruitHarvestingFruit() override {}

    using WGEntity::Init;
    // State idle at the position, which becomes the rest position; speed vector from the
    // spawn point; velocity and bounce flags cleared (stays-on-tree kept).
    void Init(zo_vector3d position, int angleX, int angleY, int angleZ, FruitHarvestingSpawn *spawn,
              FruitType kind, int holdingTime, int animatingTime);
    // The sequence's step for the state, then the entity's update.
    void Update() override;
    void UpdateAnimating();
    void Render() override {}

    // Holding from now on.
    void StartSequence();
    // Not bounced: done at once, y set to 0. Bounced: only remembered, it keeps falling.
    void TriggerFruitScored();
    // A basket's push: ignored for a zero x and y or a fruit that already bounced; else
    // the velocity becomes (f.x, f.y x velocity.y, 0) turned by the fruit's angles.
    void SetCollisionForce(zo_vector3d force);

    FruitType GetFruitType() const { return FruitType(mKind); }
    float GetRadius() const { return mRadius; }
    FruitHarvestingSpawn *GetSpawnPoint() const { return mSpawn; }
    bool SequenceActivated() const
    {
        return mState == eHolding || mState == eAnimating || mState == eFalling;
    }
    bool IsMissed() const { return mState == eDone; }

    int32_t mState = eIdle;
    int32_t mKind = eRegular;
    int32_t mHoldingTime = 0;   // seconds
    int32_t mAnimatingTime = 0; // seconds
    float mRadius = 0.0f;
    zo_vector3d mVelocity;
    bool mBounced = false;
    bool mScoredAfterBounce = false;
    bool mStaysOnTree = false; // set by the game at its end
    zo_vector3d mSpeed;        // the spawn point's fruit speed on each axis
    zo_vector3d mRestPosition;
    WETimer mFallingTimer;
    WETimer mHoldingTimer;
    WETimer mAnimatingTimer;
    FruitHarvestingSpawn *mSpawn = nullptr; // not owned
};

class FruitHarvestingBasket : public WGEntity
{
public:
    static constexpr char source[] = "fruitentities.h";

    // Half the basket's width and the width of each rim, screen units; the height of
    // the band above the basket point where a fruit's bottom is tested.
    static constexpr float kHalfWidth = 12.0f;
    static constexpr float kRimInner = 7.0f;
    static constexpr float kBand = 10.0f;

    static FruitHarvestingBasket *Create(const char *file, const char *name, int index);
    FruitHarvestingBasket(const char *file, const char *name, int index);
    ~FruitHarvestingBasket() override {}

    void Init(zo_vector3d position, int angleX, int angleY, int angleZ) override;
    void Update() override { WGEntity::Update(); }
    void Render() override {}
    void Move(zo_vector3d position) { mPosition = position; }
    void Disable() { mEnabled = false; }
    // Keeps the speed and starts the update timer.
    void Start(int speed);
    // The push a fruit of that centre and radius gets from the basket, both seen by the
    // running game's camera; a catch sets the last-fruit-scored flag instead.
    zo_vector3d CheckCameraRelativeCollisionWithSphere(zo_vector3d centre, float radius);
    // The same test on screen positions (fruit fx, fy; basket bx, by; y points down).
    static zo_vector3d CollisionInScreenUnits(float fx, float fy, float bx, float by, float r,
                                              bool *scored);
    bool IsLastFruitScored() const { return mLastFruitScored; }

    bool mLastFruitScored = false;
    bool mEnabled = true;
    int32_t mSpeed = 0;
    WETimer mUpdateTimer;
    WEString mText;
};

class MiniGameFruitsHarvestingCharacter : public WGEntity
{
public:
    static constexpr char source[] = "fruitentities.h";

    // The walk's limits on x, absolute world values.
    static constexpr float kLimit = 85.0f;

    static MiniGameFruitsHarvestingCharacter *Create(const char *file, const char *name, int index);
    MiniGameFruitsHarvestingCharacter(const char *file, const char *name, int index);
    ~MiniGameFruitsHarvestingCharacter() override {}

    using WGEntity::Init;
    // Placed, the jump chain's callbacks registered, turned to +x (yaw 2048) or -x
    // (yaw 6144).
    void Init(zo_vector3d position, int angleX, int angleY, int angleZ, float speed,
              zo_vector3d first, zo_vector3d second, bool facesPlusX);
    void Update() override { WGEntity::Update(); }
    void Render() override {}
    // One frame of walking: input -1, 0 or 1 times the speed along x, kept within the
    // limits; "Run" forward, "Runback" backward, "Idle" at rest; the walk sound.
    void Move(float input);
    void Disable();
    static void EndJump1AnimCallBack(WGEntity *entity, char *name, void *data);
    static void EndJump2AnimCallBack(WGEntity *entity, char *name, void *data);

    bool mFacesPlusX = false;
    float mSpeed = 0.0f;
    int32_t mIntX = 0;
    zo_vector3d mFirst;
    zo_vector3d mSecond;
};
