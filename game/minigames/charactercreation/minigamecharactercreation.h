// The common game mode of snowman making and scarecrow crafting: an example figure is
// shown, then each player picks items from the ground with the pointer and drops them
// on the anchors of an own figure; at the end the anchors are revealed good or wrong
// and a perfect copy earns a time bonus.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/we_string.h"
#include "framework/wg_cursor.h"
#include "framework/wg_input.h"
#include "framework/wg_vector.h"
#include "framework/wg_widget.h"
#include "game/core/anchor.h"
#include "game/core/dizozegame.h"
#include "game/core/gameglobals.h"
#include "game/core/minigame.h"
#include "game/minigames/charactercreation/example.h"
#include "game/minigames/charactercreation/ground.h"

class CharacterCreationDatas;
class ModelEntity;
class ObjectEntity;
class SkyBox;
class WETimer;
class WGButton;

// A screen rectangle over an item model lying on the ground.
struct PickingZone {
    zo_vector2d corners[4]; // x-/y-, x+/y-, x-/y+, x+/y+
    WEString modelName;
};

class MiniGameCharacterCreation : public MiniGame
{
public:
    static constexpr char source[] = "minigamecharactercreation.h";

    // The mode's own steps inside the round's states: before the countdown the example
    // is shown; at the end the score panels pan, then the good and the wrong anchors
    // are revealed one by one before the HUD's end sequence.
    enum EStep {
        eStepExample = 0,
        eStepCountdown = 1,
        eStepPanning = 2,
        eStepRevealGood = 3,
        eStepRevealWrong = 4,
        eStepEndHud = 5,
    };
    enum eCursorState {
        CursorStandard = 0,
        CursorSelected = 1,
        CursorWaiting = 2,
        CursorAim = 3,
    };
    // Seconds between two anchor reveals, and the pointer's tap sprite lasts as long.
    static constexpr float kStepTime = 0.5f;
    // A picking zone is at least this wide and high.
    static constexpr float kMinZoneSize = 10.0f;
    static constexpr float kStopwatchDuration = 2147483648.0f;

    MiniGameCharacterCreation(MiniGameMode::Mode mode, unsigned int level, MiniGameId id);
    ~MiniGameCharacterCreation() override;

    void Load() override;
    void Unload() override;
    void InitLocalValues() override;
    void Restart() override;
    void Start() override;
    void Init() override;
    void CreateScreens(const char *name) override;
    void Update() override;
    void Render() override;
    void Clear() override;
    void PreRenderCallback(zo_actor *) override {}
    void PostRenderCallback(zo_actor *) override {}
    int IsLevelPassed() override { return mScores[0] >= mScoreRequired; }

    virtual void InitExemple(const char *spriteName);
    virtual void InitEntity() = 0;

    void LoadConfig();

    // The round's steps: the example then the countdown, play, the reveal at the end,
    // and the score of a player.
    void StartCountdown() override { InitStateStart(); }
    void UpdateCountdown() override;
    void StartPlay() override;
    void UpdatePlay() override { UpdateStatePlay(); }
    void UpdateEnd() override { UpdateStateEnd(); }
    int RoundScore(int player) override { return mScores[player == 1 ? 1 : 0]; }
    // The example rising, the level's models hidden.
    void InitStateStart();
    void UpdateStateExample();
    // The countdown, the ground's items taken once the camera has reached the game's
    // position.
    void UpdateStateStart();
    void UpdateStatePlay();
    // Play is over: the timer frozen, the score panels panning, carried items put away.
    void InitGameStateEnd();
    // One step of the reveal every kStepTime seconds, then the HUD's frame.
    void UpdateStateEnd();
    void CheckEndgameAnchor(Anchor::eScoreState wanted);
    void ChangeEndgameState();
    void AddTimeBonusToScore();
    void TriggerUIManagerGameEnd();
    // Required and wrong for every anchor an example item names.
    void InitAnchorScoreState();

    // Player actions.
    void InitCursors();
    void ChangeCursor(eCursorState state, int player);
    void InitPickingZone();
    void UpdateStateGamePlayer(int player);
    void CheckItemPicked(int player);
    void ShowPickedItemCompatibleAnchor(int player);
    void SwapObject(int player, Anchor *anchor);
    void CheckValidity(int player);
    static int OnCompleteButtonCallBack(WGWidget *widget, WGEventType type,
                                        WGInput::eButtons button, void *data);

    int PlayerCount() const { return mMode == MiniGameMode::eMultiPlayer ? 2 : 1; }
    std::vector<Anchor *> AnchorsOf(int player) const;
    Example &GetExample() { return mExample; }
    Ground &GetGround() { return mGround; }
    CharacterCreationDatas *GetData() const { return mData; }
    int32_t mStep = eStepCountdown;
    WEString mLevelFile;
    WEString mSpriteSetListPath;
    WEString mSoundListPath;
    WEString mFontListPath;
    WGButton *mCompleteButtons[2] = {nullptr, nullptr};
    float mFinishTimes[2] = {0.0f, 0.0f};
    float mTimeBonuses[2] = {0.0f, 0.0f};
    SkyBox *mScene = nullptr; // owned
    MiniGameMode::Mode mMode;
    int32_t mScores[2] = {0, 0};
    int32_t mLevelTime = 0;
    int32_t mGoodItemPoints = 0;
    int32_t mWrongItemPoints = 0;
    int32_t mTimeBonusFactor = 0;
    int32_t mScoreRequired = 0;
    ModelEntity *mFigures[2] = {nullptr, nullptr}; // owned
    zo_vector3d mBuildPositions[2];
    zo_vector3d mExampleCameraPosition;
    zo_vector3d mGameCameraPosition;
    zo_vector3d mCameraAngles;
    Example mExample;
    Ground mGround;
    std::vector<ObjectEntity *> mExampleObjects[2];
    std::vector<ObjectEntity *> mGroundItems[2];
    std::vector<PickingZone> mPickingZones;
    bool mGroundReady = false;
    ObjectEntity *mCarried[2] = {nullptr, nullptr};
    WETimer *mEndGameTimer = nullptr;
    WETimer *mCursorSwitchTimers[2] = {nullptr, nullptr};
    int32_t mRevealCursors[2] = {0, 0};
    CharacterCreationDatas *mData = nullptr; // owned
    float mExampleDisplayTime = 0.0f;
    int32_t mItemGroundCount = 0;

protected:
    // Creates the complete button of a player with the variant's four sprites.
    void CreateCompleteButton(int player, const char *const sprites[4]);
    void CreateFigures(const char *figureFile);
    void StartFigure(int player, const char *intro, const char *idle, const char *sound);

private:
    void InitStopwatch(WETimer *timer, const char *name);
    void PutCarriedAway(int player);
};
