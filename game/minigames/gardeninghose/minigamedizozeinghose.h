// The gardening-hose puzzle, mini-game 3: each player turns the pipe tiles of a grid
// during a build time; then the water runs from the start tile, scoring every tile and
// sprinkler it reaches, the finish, being first there and the build time left. Water
// that runs into a closed side or off the grid loses every point.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/we_string.h"
#include "framework/wg_vector.h"
#include "game/core/gameglobals.h"
#include "game/core/minigame.h"

class TilePlayground;
class WETimer;
class WGButton;
class WGImage;

class MiniGameDizozeingHose : public MiniGame
{
public:
    static constexpr char source[] = "minigamedizozeinghose.h";
    static constexpr char kFolder[] = "config/MiniGame/DizozeingHose/";
    static constexpr char kConfigPath[] = "config/MiniGame/DizozeingHose/DizozeingHose.cfg";
    static constexpr char kWaterPathsPath[] =
        "config/MiniGame/DizozeingHose/DizozeingHoseWaterPaths.cfg";
    // Route templates hold at most this many points.
    static constexpr int kMaxRoutePoints = 256;

    enum EPlayerState {
        ePlayerNone = -1,
        ePlayerBuilding = 2,
        ePlayerPanning = 3,
        ePlayerWaterTimeUp = 4,
        ePlayerWaterComplete = 5,
        ePlayerDone = 7,
    };
    enum EResult { eResultRunning = 1, eResultFinished = 2, eResultBlocked = 3 };
    // The five score values, in configuration order.
    enum EScoreValue {
        eScoreNewTile = 0,
        eScoreSprinkler = 1,
        eScoreFinish = 2,
        eScoreTenth = 3,
        eScoreFirst = 4,
        eScoreValueCount = 5,
    };

    // mode 1 one player, any other value two; level 0 bronze, 1 silver, 2 gold.
    MiniGameDizozeingHose(MiniGameMode::Mode mode, unsigned int level);
    ~MiniGameDizozeingHose() override;

    void Load() override;
    void Unload() override;
    void InitLocalValues() override;
    void Restart() override;
    void SetPause(bool) override {}
    void Start() override;
    void Init() override;
    void CreateScreens(const char *name) override;
    void Update() override;
    void Render() override;
    void Clear() override;
    void PreRenderCallback(zo_actor *) override {}
    void PostRenderCallback(zo_actor *) override {}
    int IsLevelPassed() override { return mScore[0] >= mRequiredScore; }

    void LoadConfig();
    // Reads the level file, draws the map and builds the playgrounds.
    void LoadLevelWithPlaygrounds(const WEString &levelFile);
    // Reads the three route templates (emptied first); a template of fewer than two
    // points is refused with a message and left empty.
    void LoadWaterPaths();
    // Play begins: the complete buttons enabled, every player building.
    void StartPlay() override;
    void UpdatePlay() override;
    int RoundScore(int player) override { return mScore[player == 1 ? 1 : 0]; }
    void ManageButton(unsigned int player);
    void UpdatePlayground(unsigned int player);
    void InitStateGameEnd();

    WETimer *mWaterTimers[2] = {nullptr, nullptr};
    WGImage *mBackground = nullptr;
    WGButton *mCompleteButtons[2] = {nullptr, nullptr};
    MiniGameMode::Mode mMode;
    uint8_t mTimeUp = 0;
    int32_t mFirstFinisher = 0; // 0 nobody, 1 somebody in this frame, 2 closed
    int32_t mResult[2] = {eResultRunning, eResultRunning};
    float mScale = 1.0f;
    float mBuildTime = 0.0f;
    float mAcceleration = 0.0f;
    float mWaterSpeed = 0.0f;
    float mTimeLeftAtComplete[2] = {0.0f, 0.0f};
    int32_t mRows = 0;
    int32_t mColumns = 0;
    int32_t mPlayerCount = 1;
    int32_t mScoreValues[eScoreValueCount] = {-1, -1, -1, -1, -1};
    int32_t mScore[2] = {0, 0};
    int32_t mEndBonus[2] = {0, 0};
    int32_t mRequiredScore = 0;
    int32_t mPathSize = 0;
    int32_t mDotSize = 0;
    zo_vector2d mCellSize;
    zo_vector3d mCamStartAngle;
    zo_vector3d mCamStartPosition;
    zo_vector3d mCamEndAngle;
    zo_vector3d mCamEndPosition;
    WEString mLevelFile;
    WEString mSpriteSetListPath;
    WEString mSoundListPath;
    WEString mFontListPath;
    int32_t mPlayerState[2] = {ePlayerNone, ePlayerNone};
    int32_t mPlayerNextState[2] = {ePlayerNone, ePlayerNone};
    // Owned points; the tiles borrow the lists, which exist (empty) from construction.
    std::vector<zo_vector2d *> mStraightTemplate;
    std::vector<zo_vector2d *> mStraightHalfTemplate;
    std::vector<zo_vector2d *> mCornerTemplate;
    TilePlayground *mPlaygrounds[2] = {nullptr, nullptr};
    int32_t mFlowSound = 0; // 2 once "S_MG_GA_FLOW" has been started
    // The map number drawn by the last LoadLevelWithPlaygrounds.
    int32_t mMapNumber = 0;

private:
    void CreateCompleteButton(int player);
    void DeletePlaygrounds();
    static void FreeRoute(std::vector<zo_vector2d *> &route);
};
