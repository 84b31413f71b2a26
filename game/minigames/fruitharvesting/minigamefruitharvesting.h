// Fruit harvesting, mini-game 2: each player walks left and right under a tree with a
// basket; fruits (regular, infested, golden) grow at spawn points, shake, drop and
// fall. A fruit that lands in a basket scores its kind's points; a rim bounces it once.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "framework/we_string.h"
#include "framework/wg_timer.h"
#include "framework/wg_vector.h"
#include "game/core/gameglobals.h"
#include "game/core/minigame.h"
#include "game/minigames/fruitharvesting/fruitentities.h"

class SkyBox;
struct zo_tfield;

class MiniGameFruitHarvesting : public MiniGame
{
public:
    static constexpr char source[] = "minigamefruitharvesting.h";

    // The counts the tuning file may ask for: spawn points and fruits of each kind.
    static constexpr int kMaxCount = 64;

    // The tuning file of a level (0 bronze, 1 silver, 2 gold, any other the fallback).
    static const char *TuningPath(unsigned int level);

    // mode 1 one player, 2 two players; level 0 bronze, 1 silver, 2 gold.
    MiniGameFruitHarvesting(MiniGameMode::Mode mode, unsigned int level);
    ~MiniGameFruitHarvesting() override;

    void Load() override;
    void Unload() override;
    void InitLocalValues() override;
    void Restart() override;
    void Start() override;
    void Init() override;
    void CreateScreens(const char *name) override;
    // The HUD's frame, then the round.
    void Update() override;
    void Render() override;
    void Clear() override;
    void PreRenderCallback(zo_actor *) override {}
    void PostRenderCallback(zo_actor *) override {}
    int IsLevelPassed() override { return mScore[0] >= mScoreRequired; }

    void LoadConfig();
    // The spawn points of the tuning file (the previous ones removed first).
    void InitSpawns();
    void UpdatePlayerInput();
    // A fruit of a drawn kind at a free spawn point; nothing without one.
    void AddFruit();
    void UpdateGame();
    void IncrementScore(int player, FruitHarvestingFruit::FruitType kind);
    // Leaving the instructions: the camera's travel to the play view.
    void StartCountdown() override;
    // Play begins: the first fruits, the baskets moving, the timers started.
    void StartPlay() override;
    void UpdatePlay() override { UpdateGame(); }
    // The end state's frame: fruits, baskets and characters held.
    void UpdateEnd() override;
    int RoundScore(int player) override { return mScore[player == 1 ? 1 : 0]; }
    // The basket beside its character, on the side the character faces.
    static void PlaceBasket(FruitHarvestingBasket *basket,
                            MiniGameFruitsHarvestingCharacter *character);

    WEString mTreeActorName;
    MiniGameMode::Mode mMode;
    SkyBox *mSkyBox = nullptr;
    int32_t mPlayerSpeed = 0;
    int32_t mMaxFruits = 0;
    int32_t mStartupFruits = 0;
    float mMinSpawnTime = 0.0f;
    float mMaxSpawnTime = 0.0f;
    int32_t mGoldenRatio = 0;
    int32_t mInfestedRatio = 0;
    int32_t mPoints[3] = {0, 0, 0}; // by kind
    int32_t mHoldingTime = 0;
    int32_t mAnimatingTime = 0;
    zo_vector3d mReference;
    zo_vector3d mCamOffsetInit;
    zo_vector3d mCamOffsetFinal;
    zo_vector3d mCamFinalPosition;
    zo_vector3d mCamAngleInit;
    zo_vector3d mCamAngleFinal;
    zo_tfield *mTuning = nullptr; // owned
    int32_t mLevelTime = 0;
    WETimer *mCountdown = nullptr;
    WETimer *mSpawnTimer = nullptr;
    float mNextSpawnDelay = 0.0f;
    WEString mSpriteSetListPath;
    WEString mSoundListPath;
    WEString mFontListPath;
    int32_t mScore[2] = {0, 0};
    FruitHarvestingBasket *mBaskets[2] = {nullptr, nullptr};
    MiniGameFruitsHarvestingCharacter *mCharacters[2] = {nullptr, nullptr};
    std::vector<FruitHarvestingFruit *> mFruits;  // in play, in the order added
    std::deque<FruitHarvestingFruit *> mPools[3]; // idle fruits by kind, used as stacks
    FruitHarvestingSpawnManager *mSpawns = nullptr;
    int32_t mScoreRequired = 0;

private:
    int PlayerCount() const { return mMode == MiniGameMode::eMultiPlayer ? 2 : 1; }
    void DeleteEntities();
};
