// Butterfly catching, mini-game 0: one or two players aim their nets at butterflies
// fluttering in three layered stations in front of a fixed camera; releasing A catches
// the butterfly nearest the cursor inside its catch box. Each colour is worth its own
// points; a special butterfly with a trail of stars comes during configured windows of
// the game time. The level is passed when player one's score reaches the required
// score.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/we_particle2d.h"
#include "framework/we_string.h"
#include "framework/wg_vector.h"
#include "game/core/dizozegame.h"
#include "game/core/gameglobals.h"
#include "game/core/minigame.h"
#include "game/minigames/butterfly/butterfly.h"

class ButterflyNet;
class SkyBox;

class MiniGameButterfly : public MiniGame
{
public:
    static constexpr char source[] = "minigamebutterfly.h";

    // Butterflies of the pool.
    static constexpr int kPoolSize = 75;
    // Appearance windows of the special butterfly read at most.
    static constexpr int kMaxPresenceWindows = 64;
    // Depth the butterflies fly in from.
    static constexpr float kArrivalDepth = -4750.0f;
    static constexpr int kStationCount = 3;
    // The five floats of a station.
    enum { eStationX = 0, eStationY = 1, eStationZ = 2, eStationWidth = 3, eStationHeight = 4 };
    // The five pool colours, in configuration order.
    enum { eColourCount = 5 };

    // Settings of one colour.
    struct ColourSettings {
        int32_t points = 0;
        float lowestSpeed = 0.0f;
        float highestSpeed = 0.0f;
        int32_t presence = 0; // percent
    };

    // mode 2 two players (levelMP.cfg), any other value one player (level<n>.cfg).
    MiniGameButterfly(MiniGameMode::Mode mode, int level);
    ~MiniGameButterfly() override;

    void Load() override;
    void Unload() override;
    void InitLocalValues() override {}
    void Restart() override {}
    void Start() override;
    void Init() override;
    void CreateScreens(const char *name) override;
    // The round.
    void Update() override { UpdateRound(); }
    void Render() override;
    void Clear() override;
    int IsLevelPassed() override { return mScore[0] >= mScoreRequired; }

    // The level file's settings.
    void SetConfigFile();
    void InitCursors();
    void UpdatePlay() override { UpdateGame(); }
    int RoundScore(int player) override { return mScore[player == 1 ? 1 : 0]; }
    void UpdateGame();
    // The respawn time grows by the frame; once past BUTTERFLY_RESPAWN_TIME each caught
    // butterfly rests again and another one is brought on screen.
    void RespawnCaught();

    // The stations, and MAX_BUTTERFLY_NUMBER butterflies placed in them.
    void InitButterflyStations();
    void InitButterfly(int index);
    Butterfly::eColorType GetRandomColor();
    // The colour of a draw of 0..100 against the cumulative presence percentages;
    // blue for what they leave.
    Butterfly::eColorType ColourForDraw(int draw) const;
    void InitSpecialButterfly();
    // The pool indexes on screen in ascending order; with refill, topped up to
    // MAX_BUTTERFLY_NUMBER as far as the pool allows.
    std::vector<int> GetActiveButterflies(bool refill);
    // A butterfly brought on screen, flying in; -1 when every pool butterfly is on
    // screen or in the stored active list.
    int PickRandomButterfly();
    void UpdateSpecialButterfly();

    void UpdatePlayerInput();
    // Nearest and second nearest of the candidates (and the special butterfly when
    // specialInBox) to the player's cursor; an output is left as it is when there is
    // none.
    void GetNearestButterflies(DizozeGame::eWiimoteIndex player, bool specialInBox,
                               const std::vector<int> &candidates, Butterfly *&nearest,
                               Butterfly *&second);
    void ManageMultiplayerCatching(Butterfly *nearest1, Butterfly *second1, Butterfly *nearest2,
                                   Butterfly *second2, Butterfly *&catch1, Butterfly *&catch2);
    void CatchButterfly(Butterfly &butterfly, DizozeGame::eWiimoteIndex player);

    // Helpers of the steps above.
    // A random station: WGUtils::Rand(0, 2).
    static int RandomStation();
    // A random point of the station.
    zo_vector3d RandomPoint(int station) const;
    // The station's rectangle as the butterfly's flight bounds.
    void SetFlightBounds(Butterfly &butterfly, int station) const;
    // A resting butterfly sent to a random point of a random station.
    void SendOn(Butterfly &butterfly);
    // On screen, not flying in, not caught, and inside the player's catch box.
    bool CanBeCaught(const Butterfly &butterfly, int player) const;
    // The catch box's half height: PICKING_ZONE_SIZE scaled by the screen's shape.
    int CatchBoxHalfHeight() const;
    float CursorDistance(const Butterfly &butterfly, int player) const;
    // The star trail stops: its particles go and it leaves the particle manager.
    void RemoveStarEmitter();
    int PlayerCount() const { return mMode == MiniGameMode::eMultiPlayer ? 2 : 1; }

    MiniGameMode::Mode mMode;
    WEString mLevelFile;
    WEString mSpriteSetListPath;
    WEString mSoundListPath;
    WEString mFontListPath;

    // Settings of the level file.
    float mReturningDelayDuration = 0.0f;
    int32_t mScoreRequired = 0;
    int32_t mPickingZoneSize = 0;
    int32_t mMaxButterflyNumber = 0; // 0..75
    float mLayerDistance = 0.0f;
    zo_vector3d mZonePos;
    zo_vector3d mCameraPos;
    zo_vector3d mNetInitPosOffset;
    zo_vector3d mSkyPos; // ZONE_POS + SKY_POS_OFFSET
    float mRespawnDelay = 0.0f;
    float mGameDuration = 0.0f;
    int32_t mPresenceCount = 0; // 0..64
    int32_t mPresenceTime = 0;
    ColourSettings mColours[eColourCount];
    ColourSettings mSpecial;
    // Read and kept; play does not use them.
    int32_t mButterflyScoreValue = 0;
    int32_t mTypeCount = 0;
    float mHudStartPos[2] = {0.0f, 0.0f};
    float mHudCountOffsetX = 0.0f;
    float mHudEndGameDeltaY = 0.0f;
    float mHudEndGameTextOffset[2] = {0.0f, 0.0f};
    float mFlyAwayFromGrabZoneSize = 0.0f;
    float mFlyingZoneHalfEdgeSize = 0.0f;
    float mFlyingZoneLayerEdgeScale[2] = {0.0f, 0.0f};
    float mFlyingZoneDistFromCam = 0.0f;
    float mLockTime = 0.0f;
    float mCursorScale = 0.0f;
    float mNetOffsets[6] = {0, 0, 0, 0, 0, 0}; // green, orange, red: x, y
    float mNetCursorOffset = 0.0f;
    float mNunchuckAccToLaunchNet = 0.0f;

    std::vector<float> mPresenceStarts; // percent of the game duration
    zo_vector3d mCameraOrigin;
    float mStations[kStationCount][5] = {};
    Butterfly *mPool[kPoolSize] = {};
    Butterfly *mSpecialButterfly = nullptr;
    std::vector<int> mActive;
    int32_t mNextWindow = 0;
    bool mLeaveOrdered = true;
    bool mEmitterInserted = false;
    ParticleEmitterDesc mStarDesc;
    WEParticle2dEmitter *mStarEmitter = nullptr; // owned while not inserted
    ButterflyNet *mNets[2] = {nullptr, nullptr};
    SkyBox *mSkyBox = nullptr;
    int32_t mScore[2] = {0, 0};
    float mRespawnTime = 0.0f; // ms
};
