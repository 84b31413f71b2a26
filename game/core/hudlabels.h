// The HUD's three small displays: the round game-time dial that fills piece by piece
// and ticks and flashes when time runs short, a player's score text that pulses green
// or red when the score changes, and the short-lived "+N" popup that rises from where
// points were scored and fades out.
#pragma once

#include <cstdint>

#include "framework/we_picture.h"
#include "framework/we_string.h"
#include "framework/wg_timer.h"
#include "framework/wg_vector.h"

class WGLabel;
class WGScreen;

// Depths are the driver's near limit plus an offset; a smaller depth lies in front.
class CountDown
{
public:
    static constexpr char source[] = "hudlabels.h";
    static constexpr float kDefaultWarningTime = 2.5f;
    static constexpr float kDefaultBlinkPeriod = 1.0f / 7.0f;

    // pieceCount pictures of pieceSprite go round the dial; fewer than one is taken as one.
    CountDown(int pieceCount, const char *outlineSprite, const char *backgroundSprite,
              const char *pieceSprite);
    ~CountDown();
    CountDown(const CountDown &) = delete;
    CountDown &operator=(const CountDown &) = delete;

    // Pieces turned into place, the timer set to duration (stopped), the first piece
    // current; the warning starts when less than warningTime seconds are left.
    void Init(float duration, bool tickWarning, float warningTime);
    // Resumes a paused timer, otherwise starts it.
    void Start();
    void Pause();
    // Stopped at full time; only the first piece shown (transparent); drawn, steady.
    void Reset();
    // Running as if t seconds had passed, with the pieces those seconds filled shown.
    void SetStartTime(float t);
    // Flashing every 1 / rate seconds (the first toggle comes at once).
    void SetBlink(bool blink, float rate);
    void SetScale(float scale);
    void SetCenterPosition(zo_vector2d centre);
    // Fills the current piece, starts the warning, flips the flash phase.
    void Update();
    // Outline, background, then the pieces while the flash phase is on or the timer
    // is paused; nothing when hidden.
    void Render();

    float GetTime() const { return mTimer.GetTime(); }
    float GetTimeLeft() const { return mTimer.GetTimeLeft(); }
    bool IsPaused() const { return mTimer.mPaused != 0; }
    // Whether Render draws the pieces now.
    bool ArePiecesDrawn() const { return mVisible && (mBlinkOn || IsPaused()); }
    int GetPieceCount() const { return mPieceCount; }
    WEPicture *GetPiece(int i) const { return i >= 0 && i < mPieceCount ? mPieces[i] : nullptr; }

    WEPicture mOutline;
    WEPicture mBackground;
    WEPicture **mPieces = nullptr; // owned
    zo_vector2d mCenter;
    WETimer mTimer;
    int32_t mPieceCount = 0;
    int32_t mCurrentPiece = 0;
    float mPieceTime = 0.0f;
    bool mVisible = true;
    bool mBlinking = false;
    bool mBlinkOn = true;
    bool mTickWarning = true;
    float mWarningTime = kDefaultWarningTime;
    float mBlinkPeriod = kDefaultBlinkPeriod;
    float mLastToggle = 0.0f;

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block);

private:
    // Alpha of piece k at the timer's elapsed time: its share of its own span.
    int PieceAlpha(int k) const;
};

// A player's score text on the HUD screen.
class PlayerScoreLabel
{
public:
    static constexpr char source[] = "hudlabels.h";
    enum AnimState { eIdle = 0, eGrowing = 1, eShrinking = 2 };

    // "PlayerScoreLbl" in "FontLeafBig" 20 x 20, text "0", hidden, added to the screen.
    explicit PlayerScoreLabel(WGScreen *screen);
    // Removes the label from the screen and deletes it.
    ~PlayerScoreLabel();
    PlayerScoreLabel(const PlayerScoreLabel &) = delete;
    PlayerScoreLabel &operator=(const PlayerScoreLabel &) = delete;

    // The text shown; the label keeps its width.
    void SetText(const WEString &text);
    void SetPosition(zo_vector2d p);
    void SetX(float x);
    void SetVisible(bool visible);
    bool GetVisible() const;
    float GetWidth() const;
    // Shown from transparent, fading in.
    void StartFadeIn();
    // Red for a loss, green otherwise, grows to 25 x 25, with the point sound.
    void StartScoredAnim(int delta, bool playSound);
    // Shrinks back once grown, then takes its normal colour again.
    void Update();
    WGLabel *GetLabel() const { return mLabel; }

    int32_t mAnimState = eIdle;
    WGLabel *mLabel = nullptr; // owned
    WGScreen *mScreen = nullptr;
    Color mNormalColor{0, 0, 0, 255};

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block);
};

// A "+N" popup: rises 30 units and fades out, then reports itself inactive.
class SimpleActionScoreLabel
{
public:
    static constexpr char source[] = "hudlabels.h";
    static constexpr float kFadeStep = 0.02f; // seconds between alpha steps of 5

    SimpleActionScoreLabel(zo_vector2d position, int points, WGScreen *screen);
    ~SimpleActionScoreLabel();
    SimpleActionScoreLabel(const SimpleActionScoreLabel &) = delete;
    SimpleActionScoreLabel &operator=(const SimpleActionScoreLabel &) = delete;

    // "+N" green for a gain, "N" red otherwise, centred on the scored position, rising.
    void StartTranslate();
    void Update();
    bool IsActive() const { return mState != 0; }
    WGLabel *GetLabel() const { return mLabel; }

    int32_t mState = 0;
    WGLabel *mLabel = nullptr; // owned
    WGScreen *mScreen = nullptr;
    int32_t mPoints = 0;
    zo_vector2d mPosition;
    WETimer *mFadeTimer = nullptr; // owned
    float mFadeStep = kFadeStep;

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block);
};
