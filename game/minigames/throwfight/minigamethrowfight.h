// The throw fights' common game mode: the player stands behind a shelter facing one
// to three computer opponents, ducks with B to pick up a projectile, throws with A at
// the pointer, and fills a frenzy gauge with hits; a full gauge starts the frenzy mode
// (a bigger character who throws faster and never reloads) until it drains again.
// The variants (snowball and water-bomb fights) supply files, entities and pictures.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "framework/we_string.h"
#include "framework/wg_vector.h"
#include "game/core/gameglobals.h"
#include "game/core/minigame.h"
#include "game/minigames/throwfight/aientity.h"

class Character;
class Entity;
class WEPicture;
class WGImage;
class zo_actor;

class MiniGameThrowFight : public MiniGame
{
public:
    static constexpr char source[] = "minigamethrowfight.h";
    static constexpr int kMaxOpponents = 3;
    static constexpr int kGaugeMin = 38;
    static constexpr int kGaugeMax = 100;
    static constexpr int kSplashFrames = 16;

    struct sPlayer {
        Character *mCharacter = nullptr;
        zo_vector3d mDisplayPoint;
        int32_t mStanding = 1;
        float mSplashTime = 0.0f;
        float mSplashDuration = 500.0f;
        int32_t mScore = 0;
        int32_t mIndex = 0;
        bool mProjectileAttached = false;
        std::vector<WGImage *> mSplashImages; // owned
        int32_t mSplashFrame = 0;
        bool mReleasePending = false;
        bool mReloadPending = false;
        bool mThrowPending = false;
        bool mSplashPlaying = false;
        bool mFrenzy = false;
        int32_t mGauge = 0;
        zo_vector2d mAimPoint;
        std::deque<int> mHand;
        ProjectileColor mColor = eColorNone;
        zo_vector3d mBoxMin, mBoxMax;
    };

    struct ThrowingObject {
        zo_tactor *mActor = nullptr;
        zo_vector3d mTarget;
        int32_t mActive = 0;
        zo_vector3d mStart;
        zo_vector3d mControl1;
        zo_vector3d mControl2;
        float mElapsed = 0.0f;
        float mDuration = 1000.0f;
        int32_t mAimed = 0;
        int32_t mTargetIndex = 0;
        int32_t mThrower = 0;
        int32_t mProjectileIndex = 0;
        bool mResolved = false;
        bool mFrenzyThrow = false;

        // The point of the cubic curve at u = elapsed / duration.
        zo_vector3d PositionAt(float u) const;
    };

    MiniGameThrowFight(MiniGameMode::Mode mode, unsigned int level, MiniGameId id);
    ~MiniGameThrowFight() override;

    void Load() override;
    void Unload() override;
    void InitLocalValues() override {}
    void Restart() override {}
    void Start() override;
    void Init() override;
    void CreateScreens(const char *name) override;
    void Update() override;
    void Render() override;
    void Clear() override;
    void PreRenderCallback(zo_actor *) override {}
    void PostRenderCallback(zo_actor *actor) override;

    virtual void CreateEntities() = 0;
    virtual void DeleteEntities() = 0;
    virtual void InitializeCamera() = 0;
    virtual void InitializeEntitiesPosition() {}
    virtual void SetConfigFile() = 0;
    // The entry of a state of the round: 0 runs InitStateInGameScreen, 1
    // InitStateStart, any other value does nothing.
    void SetState(int state);
    // The screen state: the instructions opened as the round's start, or the score
    // screen with both players' scores.
    virtual void InitStateInGameScreen();
    // The countdown state.
    virtual void InitStateStart();
    // The countdown's frame (the round's UpdateCountdown).
    void UpdateStart() { UpdateCountdown(); }
    // One frame of the fight: throws, splashes, input, frenzy; time up ends play.
    virtual void UpdateGame();
    void UpdatePlay() override { UpdateGame(); }
    int RoundScore(int player) override { return mPlayerRecords[player == 1 ? 1 : 0].mScore; }
    // A press of A on the first remote ends the mode with the scores.
    virtual void UpdateQuit();
    virtual void PlaceFrenzyBar();

    zo_vector3d GetPlayerPosition(int i) const;
    SpawnManager &GetSpawnManager() { return mSpawnManager; }
    void UpdateFrenzyBarProgression(int i);
    void InitCursors();
    void InitAICharacters();

    void UpdateControllerInput();
    void DuckPlayer(sPlayer &player, bool duck);
    void UpdatePlayer(sPlayer &player, int i);
    void PlayAnimForAThrow(sPlayer &player);
    void InitializeInitThrowPosition(sPlayer &player, int i);
    void LinkProjectile(sPlayer &player);
    void InitializeProjectileTrajectory(sPlayer &player, int i);
    void CalculPositionThrowBall();
    void UpdatePlayerHit(ThrowingObject *record);
    void UpdateAIHit(ThrowingObject *record);
    void UpdateSplash();
    void ManageFrenzyMode();
    const char *GetModelSpineName(int i, bool player) const;
    const char *GetModelHeadName(int i, bool player) const;
    static const char *GetPlayerDummyName(const char *modelName);
    static const char *GetSpineName(const char *modelName);
    static const char *GetHeadName(const char *modelName);
    static bool ChangeOrder(int a, int b) { return a > b; }

    // gauge = trunc(gauge + d); clamping forces it into 38..100.
    static int ChangeGauge(int gauge, float d) { return int(float(gauge) + d); }
    static int ClampGauge(int gauge)
    {
        return gauge < kGaugeMin ? kGaugeMin : (gauge > kGaugeMax ? kGaugeMax : gauge);
    }
    // The splash frame of a splash time: Round(16 t / duration) held to 0..15.
    static int SplashFrame(float time, float duration);
    // The last frame's milliseconds times the application's game speed.
    static float FrameMs();
    // The projectile's hand dummy of an entity, null when its model has none.
    static zo_tobj3d *FindDummy(WGEntity *entity, const char *name);

    int PlayerCount() const { return int(mPlayers.size()); }
    sPlayer &Player(int i) { return *mPlayers[size_t(i)]; }

    Entity *mScene = nullptr;
    Entity *mPlayerShelters[2] = {nullptr, nullptr};
    Entity *mOpponentShelters[kMaxOpponents] = {nullptr, nullptr, nullptr};
    Entity *mDisplayModels[2] = {nullptr, nullptr};
    Entity *mAmmoStacks[2] = {nullptr, nullptr};
    AIEntity *mOpponents[kMaxOpponents] = {nullptr, nullptr, nullptr};
    MiniGameMode::Mode mMode;
    zo_vector3d mThrowStart[2];
    WEPicture *mFrenzyPanel[2] = {nullptr, nullptr};
    WEPicture *mFrenzyFill[2] = {nullptr, nullptr};
    WEPicture *mAmmoPicture[2] = {nullptr, nullptr};
    WEPicture *mNormalPanel[2] = {nullptr, nullptr};
    WEPicture *mNormalFill[2] = {nullptr, nullptr};
    WEPicture *mBackPicture[2] = {nullptr, nullptr};
    SpawnManager mSpawnManager;
    float mBallSpeed = 0.0f;
    int32_t mScoreRequired = 0;
    float mGameTime = 0.0f;
    int32_t mScorePerHit = 0;
    float mFrenzyIncreasePerHit = 0.0f;
    float mFrenzyDecreasePerHit = 0.0f;
    float mFrenzyModeDecreasePerThrow = 0.0f;
    float mFrenzyModeDecreasePerHit = 0.0f;
    float mFrenzyCharacterScale = 1.0f;
    AIEntityParameters *mParameters[kMaxOpponents] = {nullptr, nullptr, nullptr}; // owned
    int32_t mOpponentCount = 0;
    std::vector<zo_vector3d> mBushPositions;
    zo_vector3d mPlayerShelterPos[2];
    zo_vector3d mCameraPos, mCameraAngles, mCameraPosMulti, mCameraAnglesMulti;
    std::vector<sPlayer *> mPlayers;
    std::vector<ThrowingObject *> mFlying; // owned
    sPlayer mPlayerRecords[2];
    WEString mSpriteSetListPath, mSoundListPath, mFontListPath;

protected:
    // Reads the gameplay, level and AI files of a variant; the opponent count is held
    // to 0..3.
    void ReadConfigFiles(const char *gameplayPath, const char *levelFolder, const char *aiFolder,
                         bool coneInDegrees);
    // Creates the pictures of the HUD once (Start sets their sprites).
    void CreatePictures();
    void EndFrenzy(sPlayer &player);
    void DeleteOpponents();
    // Takes the players' splash pictures off the main screen and deletes them; the
    // opponents' come off it too but stay theirs.
    void DropSplashImages();
};
