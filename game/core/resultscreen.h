// The result screens a mini-game opens after the HUD's end sequence: one continue
// button answering 3 over a layout of the gameplay mode. With one player the screen
// records the medal in the current profile and shows the points, the objective, the
// medal of the difficulty and a congratulating or encouraging line; with two it shows
// both scores, a winning or losing picture per player, a draw banner on equal scores
// and a line that depends on the margin.
#pragma once

#include <cstdint>

#include "framework/we_string.h"
#include "framework/wg_input.h"
#include "framework/wg_widget.h"
#include "game/core/ingamescreen.h"

class WEPicture;

class InGameScreenScore : public InGameScreen
{
public:
    static constexpr char source[] = "resultscreen.h";

    // The flag has no effect.
    InGameScreenScore(const InGameScreenDesc &desc, bool flag);
    ~InGameScreenScore() override {}

    // A continue asked since the last update answers 3.
    void Update() override;
    void Render() override {}
    // 1 like the instructions: the manager copies the answers of that type only.
    int GetType() override { return eInstructions; }
    virtual void ManageWidgetsDepth() = 0;
    virtual void InitWidgets() = 0;

    // The score followed by " PKT" in German, " P.TI" in Italian, " PTS" otherwise.
    static WEString PointsText(int score);

    static int OnContinueButtonCallBack(WGWidget *widget, WGEventType type,
                                        WGInput::eButtons button, void *data);
    static int OnContinueLabelCallBack(WGWidget *widget, WGEventType type, WGInput::eButtons button,
                                       void *data);

    int32_t mContinueButtonPosition = eLowerRight;
    bool mContinueHover = false;
    bool mPendingContinue = false;
};

class InGameScreenScoreSingle : public InGameScreenScore
{
public:
    static constexpr char source[] = "resultscreen.h";
    static const char *const mMedalSpriteString[4];
    static const char *const mTeaserString[4];
    static const char *const mCongratsString[3];
    static const char *const mRetryString[3];

    // Records the medal of a passed level (never lowered), then builds the widgets.
    InGameScreenScoreSingle(const InGameScreenDesc &desc, bool flag, int score);
    ~InGameScreenScoreSingle() override;

    void Render() override;
    void ManageWidgetsDepth() override;
    void InitWidgets() override;
    void SetObjective(const char *textId);
    void InitScorePointsLabel();
    void InitTeaserLabel();

    int32_t mScore = 0;
    WEPicture *mObjectivePicture = nullptr; // owned
    WEPicture *mMedalPicture = nullptr;     // owned
    bool mLevelPassed = false;
    bool mAlreadyGold = false;
};

class InGameScreenScoreMulti : public InGameScreenScore
{
public:
    static constexpr char source[] = "resultscreen.h";
    // Picture base names by garden character 0..15.
    static const char *const mCharacterString[16];

    InGameScreenScoreMulti(const InGameScreenDesc &desc, bool flag, int score1, int score2);
    ~InGameScreenScoreMulti() override;

    void Render() override;
    void ManageWidgetsDepth() override;
    void InitWidgets() override;
    void InitTeaserMultiPlayerLabel();
    void InitPlayer1ScoredLabel();
    void InitPlayer2ScoredLabel();
    void InitDrawWidget();
    void InitPlayer1Sprite();
    void InitPlayer2Sprite();

    int32_t mScore1 = 0;
    int32_t mScore2 = 0;
    WEPicture *mPlayer1Picture = nullptr; // owned
    WEPicture *mPlayer2Picture = nullptr; // owned

private:
    void InitScoredLabel(const char *labelName, const char *backgroundName, int score, int other);
    WEPicture *MakePlayerPicture(int character, int score, int other, zo_vector2d centre);
};
