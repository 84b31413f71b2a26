// The in-game HUD every mini-game shares: the three-second start countdown with its
// "GO", the round game-time dial, one score panel per player with the avatar's face,
// floating score popups, and the end of the game (panels that slide open, a pause on
// "FINISHED", an optional point-by-point bonus count, then the press-A prompt).
//
// Every widget it makes goes onto the mini-game's main screen, which draws them; the
// HUD draws only the dial. A mini-game calls Clear before its screen goes.
#pragma once

#include <cstdint>
#include <list>

#include "engine/classes/zo_singleton.h"
#include "framework/we_string.h"
#include "framework/wg_timer.h"
#include "framework/wg_vector.h"
#include "game/core/dizozegame.h"
#include "game/core/gameglobals.h"
#include "game/core/playerids.h"

class CountDown;
class PlayerScoreLabel;
class SimpleActionScoreLabel;
class WGImage;
class WGLabel;
class WGScreen;

class UIManager : public zo_singleton<UIManager>
{
public:
    static constexpr char source[] = "uimanager.h";

    enum eUIItem {
        eGameTimer = 0,
        eStartCountdown = 1,
        eScorePanels = 2,
        eAvatarFaces = 3,
        eScoreBorders = 4,
        eFinished = 5,
        ePressA = 6,
        eNbItem = 7,
    };
    enum eState {
        eStateCountdown = 0,
        eStatePlaying = 1,
        eStatePanning = 2,
        eStateEndPause = 3,
        eStateBonusCount = 4,
        eStateAfterCount = 5,
        eStateWaitA = 6,
    };
    // Seconds of the end pause and of the pause after the bonus count; of a bonus tick.
    static constexpr float kEndPause = 2.0f;
    static constexpr float kBonusTick = 0.1f;
    static constexpr float kStartCountdown = 3.0f;
    static constexpr int kDialPieces = 45;

    // One panel's geometry as created: the sprite's x and width (texture units), the
    // widget's width and x (screen units).
    struct PanelMetrics {
        float spriteX = 0.0f, spriteWidth = 0.0f, widgetWidth = 0.0f, widgetX = 0.0f;
    };

    UIManager();
    ~UIManager() override;

    // "config/GUI/SpriteSetListUIManager.cfg": SPRITESET_PATH + entry n + SPRITESET_EXT
    // for n = 1..SPRITESET_COUNT, into the running game's base.
    static void LoadUISpriteSets();
    // "config/SoundsList/SoundsUIManager.cfg" through the sound manager.
    static void LoadSounds();

    // Every field back to its default; the start countdown timer is made once.
    void InitLocalValues();
    // Builds the dial (once), the countdown label, the score panels of the mode (1 one
    // player, anything else two) and the end labels on screen.
    void Init(WGScreen *screen, MiniGameMode::Mode mode, bool winter, bool playPointSounds);
    // Removes and deletes every widget, popup and the dial; then InitLocalValues.
    void Clear();
    // Back to the start countdown, the dial at full time.
    void Reset();
    void Update();
    void Render();

    void StartCountdown();
    bool IsCountdownStarted() const { return mCountdownStarted; }
    bool IsCountdownFinished() const;
    // The dial set to seconds, warning from 10 s left.
    void Set(float seconds);
    void StartTimer();
    void FreezeTimer();
    // For modes that update the dial themselves instead of calling Update.
    void UpdateTimer();
    float GetTime() const;
    float GetTimeLeft() const;
    void ForceCountdownTimerValues(float duration, float startTime, bool blink, bool warn,
                                   float blinkRate);

    void UpdateScoreSingle(int score) { UpdateScoreForPlayer(0, score); }
    void UpdateScoreMulti(int score1, int score2);
    // Ignored for a player the mode does not have, or whose score label is hidden.
    void UpdateScoreForPlayer(unsigned player, int score);
    void AddActionScoreLabel(zo_vector2d position, int points);
    void SetNoScoreDuringGamePlay(bool on);

    void SetItemVisible(eUIItem item, bool visible);
    void SetAllItemVisible(bool visible);
    void SetItemFadeIn(eUIItem item);

    void InitGameEnd(int bonus1, int bonus2, bool dialBonus, float duration, float startTime,
                     bool blink, bool warn, float blinkRate);
    void StartPanning(PlayerIds::ePlayerId player);
    bool ScorePanning(PlayerIds::ePlayerId player);
    void UpdateStateScorePanning();
    void UpdateStateEndPause();
    void InitStateEndScoreAdjust();
    void UpdateStateEndScoreAdjust();
    void UpdateStateCountdown();

    // The player's score sprite and face: the current profile's avatar with one
    // player, otherwise the character chosen for that remote.
    WEString GetSpriteNameAccordingToModel(DizozeGame::eWiimoteIndex remote) const;
    WEString GetAvatarNameAccordingToModel(DizozeGame::eWiimoteIndex remote) const;

    int GetState() const { return mState; }
    int GetScore(int player) const { return player == 0 || player == 1 ? mScores[player] : 0; }
    CountDown *GetCountDown() const { return mCountDown; }
    WGLabel *GetStartCountdownLabel() const { return mStartCountdownLabel; }
    WGLabel *GetFinishedLabel() const { return mFinishedLabel; }
    WGLabel *GetPressALabel() const { return mPressALabel; }
    PlayerScoreLabel *GetScoreLabel(int player) const;
    WGImage *GetScorePanel(int player) const;
    WGImage *GetAvatarFace(int player) const;
    WGImage *GetScoreBorder(int player) const;
    const std::list<SimpleActionScoreLabel *> &GetActionScoreLabels() const
    {
        return mActionScoreLabels;
    }
    WETimer *GetStartCountdownTimer() const { return mStartCountdownTimer; }
    const WETimer &GetEndTimer() const { return mTimer; }

    MiniGameMode::Mode mMode = MiniGameMode::eNone;
    WGScreen *mScreen = nullptr; // not owned
    uint32_t mPlayerCount = 0;
    WETimer *mStartCountdownTimer = nullptr;
    WGLabel *mStartCountdownLabel = nullptr;
    bool mCountdownStarted = false;
    bool mStartLabelVisible = true;
    bool mGameTimerStarted = false;
    bool mPlayPointSounds = false;
    bool mHoldAfterPanning = false;
    bool mNoScoreDuringGamePlay = false;
    std::list<SimpleActionScoreLabel *> mActionScoreLabels;
    int32_t mScores[2] = {0, 0};
    WGImage *mScorePanel1 = nullptr;
    PlayerScoreLabel *mScoreLabel1 = nullptr;
    WGImage *mScorePanel2 = nullptr;
    PlayerScoreLabel *mScoreLabel2 = nullptr;
    WGImage *mAvatarFace1 = nullptr;
    WGImage *mAvatarFace2 = nullptr;
    WGImage *mScoreBorder1 = nullptr;
    WGImage *mScoreBorder2 = nullptr;
    PanelMetrics mPanelMetrics[2];
    float mGameDuration = 0.0f;
    CountDown *mCountDown = nullptr;
    int32_t mState = eStateCountdown;
    WGLabel *mFinishedLabel = nullptr;
    WGLabel *mPressALabel = nullptr;
    WETimer mTimer;
    int32_t mEndBonus[2] = {0, 0};
    int32_t mFinalScore[2] = {0, 0};
    int32_t mAdjustStep[2] = {0, 0};
    bool mStartDialOnAdjust = false;
    bool mAPressed = false;
    bool mPanningDone[2] = {false, false};
    bool mPanningStarted[2] = {false, false};
    bool mPanningFinished = false;
    WETimer mPanningTimers[2];

private:
    void InitCountdown();
    void CreateScoreLabelsSingle();
    void CreateScoreLabelsMulti();
    void CreateFinishLabels();
    // An image of sprite at (x, y), depth near limit + z, pixel size w x h, on screen.
    WGImage *CreateImage(const WEString &sprite, float x, float y, float z, float w, float h,
                         bool visible);
    void RecordPanel(int player);
    // Player one's score panel at (x, 10), its avatar face (at the depth given, hidden),
    // its border (hidden) and its score label "0".
    void CreatePlayerOnePanel(float x, float faceDepth);
    // Popups from the oldest, the inactive ones deleted; then the score labels.
    void UpdateLabels();
    void StopTimerSound();
    // Seconds the player's panel takes to open.
    float PanningDuration(int player) const;
    void StartEndPause();
    int CharacterOf(DizozeGame::eWiimoteIndex remote) const;
    void RemoveWidget(WGImage *&image);
    void RemoveWidget(WGLabel *&label);
};
