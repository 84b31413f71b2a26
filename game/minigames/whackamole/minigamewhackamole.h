// Whack-a-mole, mini-game 1: moles of three kinds pop out of a three-by-three grid of
// holes and the players slap them with the pointer and A. The pink (cute) mole must be
// spared. The mix of kinds and the popping pace change at configured moments of the
// level; the game ends when the HUD's game time runs out.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "framework/we_string.h"
#include "framework/wg_vector.h"
#include "game/core/gameglobals.h"
#include "game/core/minigame.h"
#include "game/minigames/whackamole/mole.h"

class MoleHole;
class WETimer;
class WGLabel;
struct zo_tfield;

// A change of the kind mix at a moment of play.
struct MoleProbabilitiesChangeQueueElement {
    float mTime = 0.0f; // seconds of play
    int32_t mCuteRatio = 0;
    int32_t mNormalRatio = 0;
    int32_t mNinjaRatio = 0;
};

// A change of the popping pace at a moment of play.
struct MolePopTimeChangeQueueElement {
    float mTime = 0.0f; // seconds of play
    float mMinPopTime = 0.0f;
    float mMaxPopTime = 0.0f;
};

class MiniGameWhackAMole : public MiniGame
{
public:
    static constexpr char source[] = "minigamewhackamole.h";
    static constexpr char kWorldConfigPath[] = "config/MiniGame/dizoze/whackamoleworld.cfg";
    static constexpr char kHolePath[] = "config/Objects/mole_hole.cfg";
    static constexpr char kCuteMolePath[] = "config/Characters/mole_pink.cfg";
    static constexpr char kNormalMolePath[] = "config/Characters/mole_brown.cfg";
    static constexpr char kNinjaMolePath[] = "config/Characters/mole_black.cfg";
    static constexpr int kHoleCount = 9;
    static constexpr int kCentreHole = 4;
    // Change lists longer than this are read only this far.
    static constexpr int kMaxChanges = 64;

    // The level becomes 3 (the two-player file) whenever the game-wide gameplay mode is
    // 2; mode still selects one or two players. The level's gameplay file is read here.
    MiniGameWhackAMole(MiniGameMode::Mode mode, unsigned int level);
    ~MiniGameWhackAMole() override;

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
    void LoadWorld() override;
    void PreRenderCallback(zo_actor *) override {}
    void PostRenderCallback(zo_actor *) override {}
    int IsLevelPassed() override { return mScore[0] >= mScoreRequired; }

    // The gameplay file of a level (3: two players; others: the default file).
    static const char *GameplayPath(unsigned int level);
    // The world file a "LevelFile" value names: its directory, its file name cut at the
    // first '.', and "_wii.wld"; empty for an empty value.
    static WEString WorldPath(const char *levelFile);

    void CreateMoleHolesAndStars();
    // "MAX_MOLE" (kept within 0..9) moles of each kind, made once.
    void CreateMolePools();
    // Every mole and hole deleted through the running game (the holes take their stars).
    void DeleteMolesAndHoles();
    void InitCursors();
    void InitMolesAndHolesPositions();
    void SetMoleTypesProbabilities();
    void SetMoleSpawnInformation();
    void InitCameraPosition();
    void SetMoleHolesScreenPositions();
    // Play begins: the holes' screen points, the pop timer started.
    void StartPlay() override;
    void UpdatePlay() override { UpdateStateGame(); }
    // One frame of play: the end of the HUD's time ends play, else popping, the changes
    // due and the players' hits.
    void UpdateStateGame();
    int RoundScore(int player) override { return mScore[player == 1 ? 1 : 0]; }
    // When the pop delay has passed, free holes are filled up to the most moles out.
    void UpdatePopping();
    // The kind-mix and pace changes due at now (seconds of play).
    void UpdateChanges(float now);
    // Moles out counted, finished moles collected, and the players' presses (A just
    // pressed, cursor centre) tested against each active mole: player 1 first.
    void UpdateHoles(const bool pressed[2], const zo_vector2d cursors[2]);
    // The cursor centre c strictly inside hole's hit box.
    bool InHitBox(int hole, zo_vector2d c) const;
    // A mole of a drawn kind, placed for the hole; null for a bad index or an empty pool.
    Mole *GetRandomMoleType(int hole);
    // The first mole of the kind's pool not in use, or null after a message.
    Mole *GetAvailableMole(Mole::MoleType type);
    // The kind a draw of 1..100 gives with the current ratios.
    Mole::MoleType KindOfDraw(int draw) const;

    MiniGameMode::Mode mMode;
    float mLevelTime = 0.0f;
    MoleHole *mHoles[kHoleCount] = {};
    zo_vector2d mHoleScreenPoints[kHoleCount];
    std::vector<CuteMole *> mCuteMoles;
    std::vector<NormalMole *> mNormalMoles;
    std::vector<NinjaMole *> mNinjaMoles;
    WGLabel *mScoreLabels[kHoleCount] = {};
    int32_t mCuteRatio = 0;
    int32_t mNormalRatio = 0;
    int32_t mNinjaRatio = 0;
    std::deque<MoleProbabilitiesChangeQueueElement> mRatioChanges;
    zo_tfield *mField = nullptr; // the level's gameplay file, kept until destruction
    int32_t mMolesOut = 0;
    int32_t mMaxMoles = 0;
    int32_t mScore[2] = {0, 0};
    WETimer *mPopTimer = nullptr; // owned, "MolePopTimer"
    float mMinPopTime = 0.0f;
    float mMaxPopTime = 0.0f;
    float mNextPopDelay = 0.0f;
    WEString mSpriteSetListPath;
    WEString mSoundListPath;
    WEString mFontListPath;
    std::deque<MolePopTimeChangeQueueElement> mPaceChanges;
    int32_t mScoreRequired = 0;

    // Hits hole's mole: its points added to score (never below 0), the kind's sound,
    // stars and camera shake; answers the new score.
    int ScoreHit(int hole, int score);

private:
    void LoadEmotionSpriteSets();
};
