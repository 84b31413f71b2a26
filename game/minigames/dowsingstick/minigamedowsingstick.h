// The dowsing stick, mini-game 7: each player walks an avatar over a garden level while
// a stick icon shakes harder the nearer the avatar comes to its next hidden water
// spring; A or B digs. The game ends when the time runs out or a player has found all
// of their springs. Alone, the springs found are counted into points one by one and
// the time left gives a bonus; with two players each scores per spring found.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/we_picture.h"
#include "framework/we_string.h"
#include "framework/wg_vector.h"
#include "game/core/gameglobals.h"
#include "game/core/minigame.h"
#include "game/core/playerids.h"
#include "game/minigames/dowsingstick/shakingicon.h"

class Entity;
class WGEntity;

class MiniGameDowsingStick : public MiniGame
{
public:
    static constexpr char source[] = "minigamedowsingstick.h";
    static constexpr char kFolder[] = "config/MiniGame/DowsingStick/";
    static constexpr char kGenericPath[] = "config/MiniGame/DowsingStick/GenericParameters.cfg";
    static constexpr char kWorldConfigPath[] = "config/MiniGame/DowsingStick/DowsingStick.cfg";
    static constexpr char kSpringModel[] = "config/Characters/waterSpring.cfg";
    static constexpr char kHoleModel[] = "config/Characters/DowsingHole.cfg";
    static constexpr int kHoleCount = 20;
    // Springs a player may have: the kept holes must leave the ring room to turn.
    static constexpr int kMaxItems = 9;
    // Candidate draws of a spring under one set of placement rules before the next,
    // looser set is tried.
    static constexpr int kDrawsPerStage = 10000;
    // Least distance of a player's first spring from where the avatar stands.
    static constexpr float kFirstSpringDistance = 500.0f;
    // The dig point lies this far behind the avatar's back vector, that is in front.
    static constexpr float kDigReach = 50.0f;

    static const zo_vector2d DOWSINGSTICK_BOTTOM_LEFT_WORLD_COORD;
    static const zo_vector2d DOWSINGSTICK_WORLD_SIZE;
    static const zo_vector3d SAPIN_TREE_BOUNDING_BOX_MIN_OFFSET;
    static const zo_vector3d SAPIN_TREE_BOUNDING_BOX_MAX_OFFSET;
    static const zo_vector3d JAPANESE_TREE_BOUNDING_BOX_MIN_OFFSET;
    static const zo_vector3d JAPANESE_TREE_BOUNDING_BOX_MAX_OFFSET;
    static const zo_vector2d DOWSINGSTICK_P1_BRANCH_POS;
    static const zo_vector2d DOWSINGSTICK_P2_BRANCH_POS;

    // The steps of the round's play state: dowsing until the time is up or every spring
    // is found, then (alone) the HUD's score panning, then the tally of the springs.
    enum EPlayPhase : int32_t { ePhaseDowsing = 0, ePhasePanning = 1, ePhaseTally = 2 };

    struct HiddenSpot {
        uint8_t index = 0;
        PlayerIds::ePlayerId player = PlayerIds::ePlayer1;
        Entity *spring = nullptr;
        zo_vector3d position;
    };

    struct Hole {
        Entity *hole = nullptr;
        zo_vector3d position;
        bool kept = false;
        bool shown = false;
    };

    struct PlayerData {
        Character *character = nullptr;
        int32_t score = 0;
        std::vector<HiddenSpot> springs;
        int32_t currentSpring = 0;
        int32_t rangeLevel = 0;
        float distance = 0.0f;
        ShakingIcon stickIcon;
        int32_t found = 0;
        bool busy = false;
    };

    // mode 1 one player, 2 two players; level 0 bronze, 1 silver, 2 gold.
    MiniGameDowsingStick(MiniGameMode::Mode mode, int level);
    ~MiniGameDowsingStick() override;

    void Load() override;
    void Unload() override;
    void InitLocalValues() override {}
    void Restart() override {}
    void Start() override;
    void Init() override;
    void CreateScreens(const char *name) override;
    void Update() override;
    // The round's steps: the countdown with the world framed, play's phases and the end.
    void StartCountdown() override;
    void UpdateCountdown() override;
    void StartPlay() override;
    void UpdatePlay() override;
    void UpdateEnd() override;
    int RoundScore(int player) override
    {
        return player == 0 || PlayerCount() == 2 ? mPlayers[player == 1 ? 1 : 0].score : 0;
    }
    void Render() override;
    void Clear() override;
    void LoadWorld() override;
    int IsLevelPassed() override { return mPlayers[0].score >= mScoreRequired; }
    Character *GetCharacter(PlayerIds::ePlayerId player) override
    {
        return player == PlayerIds::ePlayer1 || player == PlayerIds::ePlayer2
                   ? mPlayers[player].character
                   : nullptr;
    }

    void LoadGenericConfig();
    void LoadLevelConfig();
    void LoadCharacters();
    void InitPlayers();
    void InitVisibilityOccludingEntities();
    void CreateUI();
    void UpdateWaterSpringCounterUI(PlayerIds::ePlayerId player);
    // Play's panning: the timer frozen, player one's score panned.
    void StartPanning();
    // Play's tally: the icons faded out, the characters waiting; with two players the
    // scores are counted at once and the round ends.
    void StartTally();

    // The springs and digging.
    void CreateOneHiddenSpot(PlayerIds::ePlayerId player);
    void LocateOneHiddenSpot(PlayerIds::ePlayerId player, unsigned char index);
    bool VerifyIfTooNearOfOtherPlayerHiddenSpot(PlayerIds::ePlayerId player, zo_vector3d position);
    void UpdateHiddenSpotRangeDetection(PlayerIds::ePlayerId player);
    void UpdatePlayerMovement();
    void UpdatePlayerInput();
    void TriggerDowsingHole(zo_vector3d position, bool found);
    static void EndDiggingAnimationCallback(WGEntity *entity, char *name, void *game);
    static void EndResultAnimationCallback(WGEntity *entity, char *name, void *game);
    static void EndWaterSpringSplashAnimationCallback(WGEntity *entity, char *name, void *game);
    static void EndWaterSpringIdleAnimationCallback(WGEntity *entity, char *name, void *game);

    // The world file of a "LevelFile" value for a level: directory + name + "_" +
    // level + "_wii.wld"; empty for an empty value.
    static WEString WorldFileOf(const char *levelFile, int level);
    // The proximity level of a distance to the spring under the four ranges.
    int32_t RangeLevelOf(float distance) const;
    // The ground under (x, z) found between heights -1000 and +1000 around y.
    static bool GroundAt(float x, float y, float z, zo_vector3d &out);
    // The place the avatar digs: in front of it, on the ground when there is one.
    zo_vector3d DigPointOf(const Character *character) const;
    // True when the sphere of obstacle radius around p meets an obstacle (kind 4).
    bool HitsObstacle(const zo_vector3d &p) const;
    // The position of the entity of the player's current spring, the origin without one.
    zo_vector3d CurrentSpringPosition(PlayerIds::ePlayerId player) const;
    int32_t PlayerCount() const { return mMode == MiniGameMode::eMultiPlayer ? 2 : 1; }

    MiniGameMode::Mode mMode;
    int32_t mPhase = ePhaseDowsing;
    bool mAllFound = false;
    WEString mLevelFilePath;
    WEString mWorldFile;
    WEString mSpriteSetListPath;
    WEString mSoundListPath;
    WEString mFontListPath;

    // generic settings
    float mMinDistanceFromOtherHoles = 0.0f;
    float mMinDistanceFromObstacle = 0.0f;
    float mTimeBetweenScoreUpdate = 0.0f;
    zo_vector3d mReferenceCamPos;
    float mMinCamDistance = 0.0f;
    float mMaxCamDistance = 0.0f;
    float mFov = 20.0f;
    // level settings
    float mGameDuration = 0.0f;
    int32_t mItemScoreValue = 0;
    int32_t mTimeScoreValue = 0;
    int32_t mScoreRequired = 0;
    int32_t mNumberOfItem = 3;
    float mDiggingRange = 0.0f;
    float mInsaneRange = 0.0f;
    float mHighRange = 0.0f;
    float mMediumRange = 0.0f;
    float mLowRange = 0.0f;
    float mMinDistanceBetweenSequence = 0.0f;
    float mMinDistanceBetweenOthers = 0.0f;
    zo_vector2d mStartingPosition[2];

    // placement bounds: minimum x and z, extent x and z
    float mMinX = 0.0f, mMinZ = 0.0f, mExtentX = 0.0f, mExtentZ = 0.0f;

    PlayerData mPlayers[2];
    Hole mHoles[kHoleCount];
    int32_t mNextHole = 0;
    int32_t mSavedFov = 0;
    float mTallyTimer = 0.0f;
    bool mFovSaved = false;
    // found count, total and slash of each player
    WEPicture mCounters[2][3];
    // Springs placed by the last resort of LocateOneHiddenSpot, for the tests.
    int32_t mFallbackPlacements = 0;

private:
    void ReleaseEntities();
    void UpdateWorldFraming(bool hide, bool rail);
    void UpdateTally();
    PlayerIds::ePlayerId PlayerOf(const WGEntity *entity) const;
};
