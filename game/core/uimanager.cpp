// The HUD manager: its widgets, the start countdown, the score panels and the end of
// the game's state machine.
#include "game/core/uimanager.h"

#include <string>

#include "engine/classes/zo_driver.h"
#include "engine/data/zo_field.h"
#include "framework/wg_cursor.h"
#include "framework/wg_image.h"
#include "framework/wg_label.h"
#include "framework/wg_minigame.h"
#include "framework/wg_screen.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_sprite.h"
#include "framework/wg_subtitle.h"
#include "framework/wg_utils.h"
#include "game/core/hudlabels.h"
#include "game/core/profile.h"

namespace
{

const char k_spriteList[] = "config/GUI/SpriteSetListUIManager.cfg";
const char k_soundList[] = "config/SoundsList/SoundsUIManager.cfg";
const char k_timerSound[] = "S_MG_TIMER";
// The start timer gets a duration it will not reach in play, because UpdateStateCountdown ends the
// countdown by comparing the elapsed time itself.
constexpr float kEndless = 2147483648.0f;
constexpr float kWarningTime = 10.0f;
// Warning time of a dial set up by ForceCountdownTimerValues or InitGameEnd; the dial of normal
// play, set up by Set, uses the longer one above.
constexpr float kForcedWarningTime = 2.5f;
// Panel, face and border sizes in pixels.
constexpr float kPanelW = 260.0f, kPanelH = 75.0f, kFaceW = 75.0f, kBorderW = 60.0f;
// Depths are offsets that are added to the near limit, which keeps the widgets beyond the near
// plane.
constexpr float kPanelDepth = 18.0f, kFaceDepth = 16.0f, kBorderDepth = 17.0f;
constexpr float kLabelDepth = 17.0f;
constexpr int kButtonA = 90;

float nearlimit()
{
    return zo_driver::getznearlimit();
}

// A missing field gives an empty string, so callers can test the first character without a null
// check.
zo_string fieldtext(zo_tfield *field, const char *name)
{
    const char *value = WGUtils::GetStringFromField(field, name);
    return zo_string(value ? value : "");
}

// The name with every "_Sprite" replaced by "_Border".
WEString bordername(const WEString &sprite)
{
    std::string name(sprite.getstrbuffer());
    const std::string from = "_Sprite", to = "_Border";
    // The search resumes after the inserted text, and a name without the pattern comes back
    // unchanged.
    for (size_t at = name.find(from); at != std::string::npos; at = name.find(from, at + to.size()))
        name.replace(at, from.size(), to);
    return WEString(name.c_str());
}

// Uses the label's current size, so it must follow the calls that set the text and the width.
void centreon(WGLabel *label, float x, float y)
{
    label->MoveTo(x - label->GetWidth() * 0.5f, y - label->GetHeight() * 0.5f);
}

// A null widget counts as hidden here and is ignored by show, which lets the callers treat player
// two's widgets alike in single-player mode, where they do not exist.
bool visible(const WGWidget *w)
{
    return w && w->IsVisible();
}

void show(WGWidget *w, bool on)
{
    if (w)
        w->SetVisible(on ? 1 : 0);
}

} // namespace

UIManager::UIManager()
{
    InitLocalValues();
}

UIManager::~UIManager()
{
    delete mStartCountdownTimer;
    // the widgets belong to the screen until Clear; the dial is the HUD's own
    delete mCountDown;
}

// The list holds a path prefix, a suffix, a count and entries keyed "1" to the count. With prefix
// "a/", entry 1 "b" and suffix ".c", the first set loaded is "a/b.c". An empty prefix or suffix
// loads nothing, but the list is still freed.
void UIManager::LoadUISpriteSets()
{
    zo_tfield *list = WGUtils::CreateFieldFromFile(k_spriteList);
    if (!list)
        return;
    const zo_string prefix = fieldtext(list, "SPRITESET_PATH");
    const zo_string suffix = fieldtext(list, "SPRITESET_EXT");
    if (prefix.getstrbuffer()[0] && suffix.getstrbuffer()[0]) {
        const int count = WGUtils::GetCountFromField(list, "SPRITESET_COUNT");
        WGSpriteSetManager *sets = WGSpriteSetManager::getinstance();
        for (int n = 1; n <= count; n++) {
            zo_string key(n);
            zo_string path(prefix);
            path.append(fieldtext(list, key.getstrbuffer()).getstrbuffer());
            path.append(suffix.getstrbuffer());
            sets->LoadSpriteSet(path.getstrbuffer(), g_pMiniGame ? g_pMiniGame->mBase : nullptr);
        }
    }
    zo_field_free(list);
}

void UIManager::LoadSounds()
{
    WGSoundManager::getinstance()->LoadSoundsFromFile(k_soundList);
}

// Pointers are nulled here without a delete, so whatever they own must be released first, as Clear
// does. The start timer is the exception: it is allocated once and kept for the manager's whole
// life.
void UIManager::InitLocalValues()
{
    if (!mStartCountdownTimer)
        mStartCountdownTimer = new WETimer;
    mMode = MiniGameMode::eNone;
    mScreen = nullptr;
    mPlayerCount = 0;
    mStartCountdownLabel = nullptr;
    mCountdownStarted = false;
    mStartLabelVisible = true;
    mGameTimerStarted = false;
    mPlayPointSounds = false;
    mHoldAfterPanning = false;
    mNoScoreDuringGamePlay = false;
    mActionScoreLabels.clear();
    mScores[0] = mScores[1] = 0;
    mScorePanel1 = mScorePanel2 = nullptr;
    mScoreLabel1 = mScoreLabel2 = nullptr;
    mAvatarFace1 = mAvatarFace2 = nullptr;
    mScoreBorder1 = mScoreBorder2 = nullptr;
    mPanelMetrics[0] = mPanelMetrics[1] = PanelMetrics();
    mGameDuration = 0.0f;
    mCountDown = nullptr;
    mState = eStateCountdown;
    mFinishedLabel = mPressALabel = nullptr;
    mTimer.Stop();
    for (int i = 0; i < 2; i++) {
        mEndBonus[i] = mFinalScore[i] = mAdjustStep[i] = 0;
        mPanningDone[i] = mPanningStarted[i] = false;
        mPanningTimers[i].Stop();
    }
    mStartDialOnAdjust = false;
    mAPressed = false;
    mPanningFinished = false;
}

// Creates the labels and panels anew and overwrites their pointers, so a second Init needs a Clear
// before it. Any mode other than single player counts as two players.
void UIManager::Init(WGScreen *screen, MiniGameMode::Mode mode, bool winter, bool playPointSounds)
{
    mScreen = screen;
    mMode = mode;
    mCountdownStarted = false;
    mStartLabelVisible = true;
    mPlayPointSounds = playPointSounds;
    mPlayerCount = mode == MiniGameMode::eSinglePlayer ? 1 : 2;
    mScores[0] = mScores[1] = 0;
    mState = eStateCountdown;
    // An existing dial is kept, so the winter background takes effect only when the dial is
    // created here.
    if (!mCountDown) {
        mCountDown =
            new CountDown(kDialPieces, "BigCountDownOutline",
                          winter ? "BigCountDownBGWinter" : "BigCountDownBG", "BigCountDownPiece");
        mCountDown->SetScale(0.8f);
        mCountDown->SetCenterPosition(zo_vector2d(128.0f, 28.0f));
    }
    InitCountdown();
    if (mode == MiniGameMode::eSinglePlayer)
        CreateScoreLabelsSingle();
    else
        CreateScoreLabelsMulti();
    CreateFinishLabels();
}

// The widget leaves the screen before it is deleted, so that the screen is not left with a
// dangling pointer. The parameter is a reference, which nulls the caller's own member and makes a
// repeated call harmless.
void UIManager::RemoveWidget(WGImage *&image)
{
    if (!image)
        return;
    if (mScreen)
        mScreen->RemoveWidget(image);
    delete image;
    image = nullptr;
}

void UIManager::RemoveWidget(WGLabel *&label)
{
    if (!label)
        return;
    if (mScreen)
        mScreen->RemoveWidget(label);
    delete label;
    label = nullptr;
}

// The screen given to Init must still exist, because the widgets are taken off it here.
// InitLocalValues comes last, since it forgets the screen and the pointers that the lines before
// it need.
void UIManager::Clear()
{
    RemoveWidget(mScorePanel1);
    delete mScoreLabel1;
    mScoreLabel1 = nullptr;
    RemoveWidget(mScorePanel2);
    delete mScoreLabel2;
    mScoreLabel2 = nullptr;
    RemoveWidget(mFinishedLabel);
    RemoveWidget(mPressALabel);
    RemoveWidget(mStartCountdownLabel);
    for (SimpleActionScoreLabel *popup : mActionScoreLabels)
        delete popup;
    mActionScoreLabels.clear();
    delete mCountDown;
    mCountDown = nullptr;
    RemoveWidget(mAvatarFace1);
    RemoveWidget(mAvatarFace2);
    RemoveWidget(mScoreBorder1);
    RemoveWidget(mScoreBorder2);
    InitLocalValues();
}

// Rewinds to the start countdown but keeps the widgets, the scores and the dial's set-up. Clearing
// the done flags matters because StartPanning returns at once for a player whose panning is done.
void UIManager::Reset()
{
    mStartCountdownTimer->Reset();
    mCountdownStarted = false;
    if (mCountDown)
        mCountDown->Reset();
    mGameTimerStarted = false;
    mState = eStateCountdown;
    mPanningFinished = false;
    mPanningDone[0] = mPanningDone[1] = false;
    mPanningStarted[0] = mPanningStarted[1] = false;
    mHoldAfterPanning = false;
}

void UIManager::InitCountdown()
{
    // The timer is only prepared here; StartCountdown or the first update in the countdown state
    // starts it.
    mStartCountdownTimer->Init(kEndless, 0, 1, "StartGameCountdown", 0, nullptr, nullptr, nullptr,
                               nullptr);
    WGLabelDesc desc;
    desc.name = "countDownLbl";
    desc.fontName = "FontTitle";
    desc.fontSize = zo_vector2d(32.0f, 32.0f);
    desc.text = WGUtils::CreateUnicodeFromString(WEString("3"));
    desc.z = nearlimit() + kLabelDepth;
    mStartCountdownLabel = new WGLabel;
    mStartCountdownLabel->Create(&desc);
    centreon(mStartCountdownLabel, 128.0f, 128.0f);
    mStartCountdownLabel->SetVisible(1);
    if (mScreen)
        mScreen->AddWidget(mStartCountdownLabel);
}

// Position and size have different units: x and y are used as they are, while w and h are pixels
// and get converted. The screen receives the image before its visibility is set.
WGImage *UIManager::CreateImage(const WEString &sprite, float x, float y, float z, float w, float h,
                                bool shown)
{
    WGImageDesc desc;
    desc.spriteName = sprite;
    desc.x = x;
    desc.y = y;
    desc.z = nearlimit() + z;
    desc.width = WGUtils::GetUnitSizeFromRealWidth(w);
    desc.height = WGUtils::GetUnitSizeFromRealHeight(h);
    desc.r = desc.g = desc.b = desc.a = 255;
    WGImage *image = new WGImage;
    image->Create(&desc);
    if (mScreen)
        mScreen->AddWidget(image);
    image->SetVisible(shown ? 1 : 0);
    return image;
}

// Keeps the panel's full geometry, because panning sets the widths to 0 and grows them again. It
// must run after the panel is created and before any panning, or the panel could not get its size
// back.
void UIManager::RecordPanel(int player)
{
    WGImage *panel = GetScorePanel(player);
    PanelMetrics &m = mPanelMetrics[player];
    if (WGSprite *sprite = panel->GetSprite()) {
        m.spriteX = sprite->GetX();
        m.spriteWidth = sprite->GetWidth();
    }
    m.widgetWidth = panel->GetWidth();
    m.widgetX = panel->GetX();
}

void UIManager::CreatePlayerOnePanel(float x, float faceDepth)
{
    const WEString sprite = GetSpriteNameAccordingToModel(DizozeGame::eWiimote1);
    mScorePanel1 = CreateImage(sprite, x, 10.0f, kPanelDepth, kPanelW, kPanelH, true);
    RecordPanel(0);
    mAvatarFace1 = CreateImage(GetAvatarNameAccordingToModel(DizozeGame::eWiimote1), x, 10.0f,
                               faceDepth, kFaceW, kPanelH, false);
    // the border keeps x 10 in either mode
    mScoreBorder1 =
        CreateImage(bordername(sprite), 10.0f, 10.0f, kBorderDepth, kBorderW, kPanelH, false);
    mScoreLabel1 = new PlayerScoreLabel(mScreen);
    mScoreLabel1->SetText(WEString("0"));
    mScoreLabel1->SetPosition(
        zo_vector2d(mScorePanel1->GetX() + 26.0f, mScorePanel1->GetY() + 10.0f));
}

void UIManager::CreateScoreLabelsSingle()
{
    CreatePlayerOnePanel(10.0f, kFaceDepth);
}

void UIManager::CreateScoreLabelsMulti()
{
    CreatePlayerOnePanel(5.0f, kBorderDepth);

    // player two's mirrored at the right edge
    const WEString sprite2 = GetSpriteNameAccordingToModel(DizozeGame::eWiimote2);
    // This is 251, five units short of 256, as player one's panel starts five units from the left.
    // Player two's images subtract their own width from it to end at this edge.
    const float right = 5.0f + 256.0f - 10.0f;
    mScorePanel2 = CreateImage(sprite2, right - WGUtils::GetUnitSizeFromRealWidth(kPanelW), 10.0f,
                               kPanelDepth, kPanelW, kPanelH, true);
    RecordPanel(1);
    mAvatarFace2 = CreateImage(GetAvatarNameAccordingToModel(DizozeGame::eWiimote2),
                               right - WGUtils::GetUnitSizeFromRealWidth(kFaceW), 10.0f,
                               kBorderDepth, kFaceW, kPanelH, false);
    mScoreBorder2 =
        CreateImage(bordername(sprite2), right - WGUtils::GetUnitSizeFromRealWidth(kBorderW), 10.0f,
                    kBorderDepth, kBorderW, kPanelH, false);
    mScoreLabel2 = new PlayerScoreLabel(mScreen);
    mScoreLabel2->SetText(WEString("0"));
    // The label is placed by its right end, 32 units inside the panel, so its text must be set
    // before its width is read.
    mScoreLabel2->SetPosition(zo_vector2d(mScorePanel2->GetX() + mScorePanel2->GetWidth() -
                                              mScoreLabel2->GetWidth() - 32.0f,
                                          mScorePanel2->GetY() + 10.0f));
}

void UIManager::CreateFinishLabels()
{
    WGLabelDesc desc;
    desc.fontName = "FontTitle";
    desc.fontSize = zo_vector2d(16.0f, 16.0f);
    desc.z = nearlimit() + kLabelDepth;
    desc.name = "FinishedLbl";
    desc.textID = "FINISHED";
    mFinishedLabel = new WGLabel;
    mFinishedLabel->Create(&desc);

    desc.name = "PressALbl";
    desc.textID = "PRESSALB";
    mPressALabel = new WGLabel;
    mPressALabel->Create(&desc);
    mPressALabel->SetMultiLine(1);
    mPressALabel->SetWidth(200.0f);
    mPressALabel->SetAlignment(WGFont::eAlignCenter);
    mPressALabel->AdaptWidthAndHeight();

    // Both labels share the same centre, which is why SetItemVisible hides one when it shows the
    // other.
    for (WGLabel *label : {mFinishedLabel, mPressALabel}) {
        centreon(label, 128.0f, 128.0f);
        label->SetVisible(0);
        if (mScreen)
            mScreen->AddWidget(label);
    }
}

bool UIManager::IsCountdownFinished() const
{
    return mStartCountdownTimer->GetTime() >= kStartCountdown;
}

void UIManager::StartCountdown()
{
    mStartCountdownTimer->Start();
    mCountdownStarted = true;
}

// Prepares the dial without starting it; StartTimer or the end of the start countdown does that.
void UIManager::Set(float seconds)
{
    mGameDuration = seconds;
    if (mCountDown)
        mCountDown->Init(seconds, true, kWarningTime);
}

void UIManager::StartTimer()
{
    if (mCountDown)
        mCountDown->Start();
    mGameTimerStarted = true;
}

void UIManager::StopTimerSound()
{
    WGSoundManager *sounds = WGSoundManager::getinstance();
    if (sounds->IsPlaying(k_timerSound))
        sounds->StopSound(k_timerSound);
}

void UIManager::FreezeTimer()
{
    if (mCountDown)
        mCountDown->Pause();
    // Pausing the dial and silencing its sound are separate steps, and the sound may be playing at
    // this moment.
    StopTimerSound();
}

void UIManager::UpdateTimer()
{
    if (!mCountDown)
        return;
    mCountDown->Update();
    // With no time left the sound is stopped on each update, which costs nothing once it is
    // silent.
    if (mCountDown->GetTimeLeft() <= 0.0f)
        StopTimerSound();
}

float UIManager::GetTime() const
{
    return mCountDown ? mCountDown->GetTime() : 0.0f;
}

float UIManager::GetTimeLeft() const
{
    return mCountDown ? mCountDown->GetTimeLeft() : 0.0f;
}

// Replaces the dial's duration, start time and blinking during a game. It does not start the dial,
// and without a dial it does nothing.
void UIManager::ForceCountdownTimerValues(float duration, float startTime, bool blink, bool warn,
                                          float blinkRate)
{
    if (!mCountDown)
        return;
    mCountDown->Init(duration, warn, kForcedWarningTime);
    mCountDown->SetStartTime(startTime);
    mCountDown->SetBlink(blink, blinkRate);
}

void UIManager::UpdateScoreMulti(int score1, int score2)
{
    UpdateScoreForPlayer(0, score1);
    UpdateScoreForPlayer(1, score2);
}

// A score sent while the label is hidden is dropped, not stored, so mScores keeps the last value
// shown. The first update after the label is visible again then carries the whole difference: from
// 30 to 50 the label animates 20.
void UIManager::UpdateScoreForPlayer(unsigned player, int score)
{
    if (player >= mPlayerCount || player > 1)
        return;
    PlayerScoreLabel *label = GetScoreLabel((int)player);
    if (!label || !label->GetVisible())
        return;
    // Taken before the stored score is overwritten, or the difference would be 0 and no animation
    // would start.
    const int delta = score - mScores[player];
    mScores[player] = score;
    label->SetText(WEString(score));
    if (player == 0) {
        label->SetX(mScorePanel1->GetX() + 26.0f);
    } else {
        // The new text may have another width, so the label is placed again to keep its right end
        // 32 units inside the panel.
        label->SetX(mScorePanel2->GetX() + mScorePanel2->GetWidth() - label->GetWidth() - 32.0f);
    }
    if (delta != 0)
        label->StartScoredAnim(delta, mPlayPointSounds);
    // Points that arrive during the end pause restart it, so that their animation gets the full
    // pause.
    if (mState == eStateEndPause)
        mTimer.Restart();
}

// The manager owns the popup; UpdateLabels deletes it once it is no longer active.
void UIManager::AddActionScoreLabel(zo_vector2d position, int points)
{
    SimpleActionScoreLabel *popup = new SimpleActionScoreLabel(position, points, mScreen);
    mActionScoreLabels.push_back(popup);
    popup->StartTranslate();
}

// The flag makes InitGameEnd open the panels by panning before the end pause. Hiding the panels
// hides the score labels too, so UpdateScoreForPlayer drops scores until the labels are shown
// again.
void UIManager::SetNoScoreDuringGamePlay(bool on)
{
    mNoScoreDuringGamePlay = on;
    SetItemVisible(eScorePanels, false);
    SetItemVisible(eAvatarFaces, true);
}

void UIManager::SetItemVisible(eUIItem item, bool on)
{
    switch (item) {
    case eGameTimer:
        if (mCountDown) {
            mCountDown->mVisible = on;
            mCountDown->mBlinkOn = true;
        }
        break;
    case eStartCountdown:
        show(mStartCountdownLabel, on);
        mStartLabelVisible = on;
        break;
    case eScorePanels:
        show(mScorePanel1, on);
        if (mScoreLabel1)
            mScoreLabel1->SetVisible(on);
        // Player two's panel and label are switched as a pair, and are skipped when either is
        // missing, as in a single-player game.
        if (mScorePanel2 && mScoreLabel2) {
            show(mScorePanel2, on);
            mScoreLabel2->SetVisible(on);
        }
        break;
    case eAvatarFaces:
        show(mAvatarFace1, on);
        show(mAvatarFace2, on);
        break;
    case eScoreBorders:
        show(mScoreBorder1, on);
        show(mScoreBorder2, on);
        break;
    case eFinished:
        if (on && visible(mPressALabel))
            show(mPressALabel, false);
        show(mFinishedLabel, on);
        break;
    case ePressA:
        if (on && visible(mFinishedLabel))
            show(mFinishedLabel, false);
        show(mPressALabel, on);
        break;
    default:
        break;
    }
}

// Finished and Press A exclude each other, so with true the one handled later stays visible and
// hides the other.
void UIManager::SetAllItemVisible(bool on)
{
    for (int item = 0; item < eNbItem; item++)
        SetItemVisible((eUIItem)item, on);
}

// Score panels are the one item that can fade in. The panel image appears at once, while the label
// on it fades.
void UIManager::SetItemFadeIn(eUIItem item)
{
    if (item != eScorePanels)
        return;
    show(mScorePanel1, true);
    if (mScoreLabel1)
        mScoreLabel1->StartFadeIn();
    if (mScoreLabel2) {
        mScoreLabel2->StartFadeIn();
        show(mScorePanel2, true);
    }
}

void UIManager::UpdateLabels()
{
    for (auto it = mActionScoreLabels.begin(); it != mActionScoreLabels.end();) {
        SimpleActionScoreLabel *popup = *it;
        if (!popup->IsActive()) {
            delete popup;
            // erase returns the next popup, so the loop must not advance the iterator as well.
            it = mActionScoreLabels.erase(it);
            continue;
        }
        popup->Update();
        ++it;
    }
    if (mScoreLabel1)
        mScoreLabel1->Update();
    if (mMode != MiniGameMode::eSinglePlayer && mScoreLabel2)
        mScoreLabel2->Update();
}

void UIManager::UpdateStateCountdown()
{
    WETimer *timer = mStartCountdownTimer;
    // Starts the timer on the first update, so the countdown runs even if StartCountdown was not
    // called.
    if (!timer->mRunning || timer->mPaused) {
        timer->Start();
        mCountdownStarted = true;
    }
    if (timer->GetTime() >= kStartCountdown) {
        // The end of the countdown starts the dial and opens play in the same update, so no game
        // time passes without the dial.
        timer->Stop();
        mCountdownStarted = false;
        mState = eStatePlaying;
        if (mCountDown)
            mCountDown->Start();
        mGameTimerStarted = true;
        show(mStartCountdownLabel, false);
        return;
    }
    if (!mStartCountdownLabel)
        return;
    // The remainder is cut to a whole number: 2.4 left shows 2, and anything under 1 becomes 0 and
    // shows the GO text.
    const int n = (int)(kStartCountdown - timer->GetTime());
    if (n == 0)
        mStartCountdownLabel->SetText(WGSubTitle::getinstance()->GetUnicodeFromID("GO"),
                                      mStartLabelVisible, 0, -1.0f);
    else
        mStartCountdownLabel->SetText(WEString(n), mStartLabelVisible, 0, -1.0f);
    // Centred again after each text, since the numbers and the GO text differ in width.
    mStartCountdownLabel->VCenter();
    mStartCountdownLabel->HCenter();
}

// Runs one state per call. The usual path is countdown, playing, end pause, wait for A. Panning
// comes before the end pause when scores were hidden, and the bonus count with its own pause comes
// after it when there is a bonus. Update does not leave the playing state by itself; InitGameEnd,
// or StartPanning for the last player, does.
void UIManager::Update()
{
    switch (mState) {
    case eStateCountdown:
        UpdateStateCountdown();
        break;
    case eStatePlaying:
        // In a two-player game one player's panel may already be opening while the other still
        // plays, because the panning state waits for both.
        for (int i = 0; i < 2; i++)
            if (mPanningStarted[i])
                ScorePanning((PlayerIds::ePlayerId)i);
        UpdateTimer();
        UpdateLabels();
        break;
    case eStatePanning:
        UpdateStateScorePanning();
        break;
    case eStateEndPause:
        UpdateStateEndPause();
        break;
    case eStateBonusCount:
        UpdateStateEndScoreAdjust();
        break;
    case eStateAfterCount:
        UpdateLabels();
        if (mTimer.GetTimeLeft() <= 0.0f) {
            mState = eStateWaitA;
            SetItemVisible(eFinished, false);
            SetItemVisible(ePressA, true);
        }
        break;
    case eStateWaitA:
        // Either player's press is enough. The flag stays set after the press, so the game can
        // read it in a later frame.
        for (uint32_t i = 0; i < mPlayerCount; i++)
            if (DizozeGame::GetControllerInput((int)i, kButtonA,
                                               WEInputDevice::ButtonState::JustPressed))
                mAPressed = true;
        break;
    default:
        break;
    }
}

void UIManager::Render()
{
    if (mCountDown)
        mCountDown->Render();
}

void UIManager::StartEndPause()
{
    mState = eStateEndPause;
    SetItemVisible(eFinished, true);
    mTimer.Init(kEndPause, 0, 1, "UIManagerTimer", 0, nullptr, nullptr, nullptr, nullptr);
    mTimer.Start();
}

// Fixes the final scores from the scores shown so far: 120 with a bonus of -30 ends at 90. In
// single-player mode the second bonus is ignored and stays 0, so it cannot hold up the bonus
// count.
void UIManager::InitGameEnd(int bonus1, int bonus2, bool dialBonus, float duration, float startTime,
                            bool blink, bool warn, float blinkRate)
{
    WGCursor::getinstance()->SetNbrCursors(0);
    mEndBonus[0] = bonus1;
    mFinalScore[0] = mScores[0] + bonus1;
    if (mPlayerCount > 1) {
        mEndBonus[1] = bonus2;
        mFinalScore[1] = mScores[1] + bonus2;
    }
    mStartDialOnAdjust = dialBonus;
    if (dialBonus && mCountDown) {
        mCountDown->Init(duration, warn, kForcedWarningTime);
        mCountDown->SetStartTime(startTime);
        mCountDown->SetBlink(blink, blinkRate);
        // The dial is set up now but held; InitStateEndScoreAdjust starts it together with the
        // counting.
        mCountDown->Pause();
    }
    // With hidden scores the panels open first, and UpdateStateScorePanning starts the end pause
    // when they are done.
    if (mNoScoreDuringGamePlay) {
        StartPanning(PlayerIds::ePlayer1);
        if (mMode == MiniGameMode::eMultiPlayer)
            StartPanning(PlayerIds::ePlayer2);
        return;
    }
    StartEndPause();
}

// The opening is shortened by the share of the panel that half the face covers: a face of 75 on a
// panel of 260 gives about 0.86. The recorded width is used because the live one changes during
// panning. Without a face or a width the result is 1, which also keeps the division valid.
float UIManager::PanningDuration(int player) const
{
    const WGImage *face = GetAvatarFace(player);
    const float panel = mPanelMetrics[player].widgetWidth;
    if (!face || panel <= 0.0f)
        return 1.0f;
    return 1.0f - face->GetWidth() * 0.5f / panel;
}

// Closes the panel to width 0 and starts its timer. The panning state begins once every player of
// the mode has started; until then the playing state moves the panel.
void UIManager::StartPanning(PlayerIds::ePlayerId player)
{
    const int p = player == PlayerIds::ePlayer2 ? 1 : 0;
    if (mPanningDone[p])
        return;
    mPanningStarted[p] = true;
    mPanningDone[p] = false;
    WGImage *panel = GetScorePanel(p);
    WGImage *border = GetScoreBorder(p);
    if (panel && border) {
        border->SetVisible(1);
        // The border starts transparent and gains alpha together with the panel.
        border->SetColor(Color(255, 255, 255, 0));
        if (WGSprite *sprite = panel->GetSprite())
            sprite->SetWidth(0.0f);
        panel->SetWidth(0.0f);
        panel->SetVisible(1);
    }
    mPanningTimers[p].Init(PanningDuration(p), 0, 1, "UIManagerPanning", 0, nullptr, nullptr,
                           nullptr, nullptr);
    mPanningTimers[p].Start();
    const bool all = mMode == MiniGameMode::eSinglePlayer
                         ? mPanningStarted[0]
                         : mPanningStarted[0] && mPanningStarted[1];
    if (all)
        mState = eStatePanning;
}

// Moves one player's panel to where its timer says it should be, and returns true when it is fully
// open or there is no panel. The position follows from elapsed time, so the number of calls does
// not change the speed.
bool UIManager::ScorePanning(PlayerIds::ePlayerId player)
{
    const int p = player == PlayerIds::ePlayer2 ? 1 : 0;
    WGImage *panel = GetScorePanel(p);
    if (!panel)
        return true;
    if (mPanningDone[p])
        return true;
    WGImage *border = GetScoreBorder(p);
    const PanelMetrics &m = mPanelMetrics[p];
    WGSprite *sprite = panel->GetSprite();
    const float borderW = border ? border->GetWidth() : 0.0f;
    const float d = PanningDuration(p);
    const float t = d > 0.0f ? mPanningTimers[p].GetTime() / d : 1.0f;
    if (t < 1.0f) {
        // The sprite's recorded width is scaled by the texture size over 256 and then converted
        // from pixels. With a texture size of 512 and a recorded width of 130 this is 260 pixels.
        const float fullWidth =
            sprite
                ? WGUtils::GetUnitSizeFromRealWidth(sprite->mTextureSize * m.spriteWidth / 256.0f)
                : m.widgetWidth;
        const float w = t * fullWidth;
        if (sprite) {
            sprite->SetWidth(t * m.spriteWidth);
            // Player two's panel opens from the right, so the sprite's start moves with the width:
            // at t = 0.25 it lies three quarters of the way in.
            if (p == 1)
                sprite->SetX(m.spriteX + (1.0f - t) * m.spriteWidth);
        }
        panel->SetWidth(w);
        // Keeps the right edge fixed while the width grows.
        if (p == 1)
            panel->SetX(m.widgetX + m.widgetWidth - w);
        // The border rides just outside the moving edge until the panel has room for all but the
        // border's width, then rests at its final place inside. With a panel of 260 and a border
        // of 60 the change comes at 200.
        const bool opening = w < m.widgetWidth - borderW;
        if (border) {
            if (p == 0)
                border->SetX(opening ? panel->GetX() + w : panel->GetX() + m.widgetWidth - borderW);
            else
                border->SetX(opening ? panel->GetX() - borderW : m.widgetX);
        }
        // The alpha follows the same fraction, so t = 0.2 gives 51.
        const Color colour(255, 255, 255, WGUtils::Round(255.0f * t));
        panel->SetColor(colour);
        if (border)
            border->SetColor(colour);
        mPanningDone[p] = false;
        return false;
    }
    // The last step before this one stops short of the full size, so the recorded values are put
    // back exactly.
    mPanningDone[p] = true;
    if (sprite) {
        sprite->SetWidth(m.spriteWidth);
        sprite->SetX(m.spriteX);
    }
    panel->SetWidth(m.widgetWidth);
    if (p == 1)
        panel->SetX(m.widgetX);
    if (border)
        border->SetX(p == 0 ? panel->GetX() + m.widgetWidth - borderW : m.widgetX);
    panel->SetColor(Color(255, 255, 255, 255));
    if (border)
        border->SetColor(Color(255, 255, 255, 255));
    // The score label appears last; from here on UpdateScoreForPlayer accepts this player's scores
    // again.
    if (PlayerScoreLabel *label = GetScoreLabel(p))
        label->SetVisible(true);
    return true;
}

void UIManager::UpdateStateScorePanning()
{
    UpdateLabels();
    bool done = true;
    // Both panels are moved in each update, even when the first is not finished, and a missing
    // second panel does not delay the end.
    for (int p = 0; p < 2; p++)
        if (GetScorePanel(p) && !ScorePanning((PlayerIds::ePlayerId)p))
            done = false;
    if (!done)
        return;
    mPanningFinished = true;
    mNoScoreDuringGamePlay = false;
    SetItemVisible(eScorePanels, true);
    SetItemVisible(eScoreBorders, false);
    SetItemVisible(eAvatarFaces, false);
    // While held, the state remains panning and the lines above repeat on each update, until the
    // hold is lifted or another call changes the state.
    if (!mHoldAfterPanning)
        StartEndPause();
}

void UIManager::UpdateStateEndPause()
{
    UpdateLabels();
    if (mTimer.GetTimeLeft() > 0.0f)
        return;
    // One player's bonus is enough to start the count; without any bonus the wait for A follows
    // directly.
    if (mEndBonus[0] != 0 || mEndBonus[1] != 0) {
        InitStateEndScoreAdjust();
        return;
    }
    mState = eStateWaitA;
    SetItemVisible(eFinished, false);
    SetItemVisible(ePressA, true);
}

// Picks steps that finish in a limited number of ticks. A bonus of 100 gives 5 a tick for 20
// ticks, 45 gives 2, and 7 is added at once. A loss is stored as a positive amount with a negative
// step, so the amount left counts down to 0 in both cases.
void UIManager::InitStateEndScoreAdjust()
{
    mState = eStateBonusCount;
    mTimer.Init(kBonusTick, 0, 1, "UIManagerTimer", 0, nullptr, nullptr, nullptr, nullptr);
    mTimer.Start();
    if (mStartDialOnAdjust && mCountDown)
        mCountDown->Start();
    for (int p = 0; p < 2; p++) {
        const int b = mEndBonus[p];
        if (b > 0) {
            int step = b % 20 == 0 ? b / 20 : b / 19;
            mAdjustStep[p] = b < 19 ? b : step;
        } else if (b < 0) {
            const int m = -b;
            mEndBonus[p] = m;
            const bool twenties = m % 20 == 0;
            int step;
            // Losses of up to 20 are taken in one tick, unlike gains, where 20 is counted in ones.
            if ((!twenties && m <= 19) || (twenties && m <= 20))
                step = m;
            else
                step = twenties ? m / 20 : m / 19;
            mAdjustStep[p] = -step;
        }
    }
}

void UIManager::UpdateStateEndScoreAdjust()
{
    if (mCountDown)
        mCountDown->Update();
    UpdateLabels();
    // One step is made per tick of the timer, while the dial and the labels above are updated in
    // every frame.
    if (mTimer.GetTimeLeft() > 0.0f)
        return;
    for (unsigned p = 0; p < 2; p++) {
        const int step = mAdjustStep[p];
        if (mEndBonus[p] == 0 || step == 0)
            continue;
        if (step > 0) {
            // The last step may be larger than what is left: 45 in steps of 2 leaves 1 after 22
            // ticks, and the 23rd sets the final score directly, so rounding does not change the
            // result.
            if (mEndBonus[p] - step < 0) {
                UpdateScoreForPlayer(p, mFinalScore[p]);
                mEndBonus[p] = 0;
            } else {
                UpdateScoreForPlayer(p, mScores[p] + step);
                mEndBonus[p] -= step;
            }
        } else {
            // The step is negative here and the amount left positive, so adding them shrinks the
            // amount while the score falls.
            if (mEndBonus[p] + step < 0) {
                UpdateScoreForPlayer(p, mFinalScore[p]);
                mEndBonus[p] = 0;
            } else {
                UpdateScoreForPlayer(p, mScores[p] + step);
                mEndBonus[p] += step;
            }
        }
    }
    // Both players must be finished before the second pause starts; the one who is done first is
    // skipped in the remaining ticks.
    if (mEndBonus[0] == 0 && mEndBonus[1] == 0) {
        mState = eStateAfterCount;
        mTimer.Init(kEndPause, 0, 1, "UIManagerTimer", 0, nullptr, nullptr, nullptr, nullptr);
        mTimer.Start();
    } else {
        mTimer.Restart();
    }
}

// A single player's character comes from the current profile, or is 0 without one, and the remote
// is ignored. For two players it comes from the choice held in GameGlobals, so that must be set
// before Init builds the panels.
int UIManager::CharacterOf(DizozeGame::eWiimoteIndex remote) const
{
    if (mMode == MiniGameMode::eSinglePlayer) {
        Profile *profile = ProfileManager::getinstance()->GetCurrentProfile();
        return profile ? profile->mAvatar : 0;
    }
    GameGlobals *globals = GameGlobals::getinstance();
    return remote == DizozeGame::eWiimote1 ? globals->mPlayerOneCharacter
                                           : globals->mPlayerTwoCharacter;
}

WEString UIManager::GetSpriteNameAccordingToModel(DizozeGame::eWiimoteIndex remote) const
{
    return DizozeGame::GetScoreSpriteNameAccordingToCharacter(CharacterOf(remote), remote);
}

WEString UIManager::GetAvatarNameAccordingToModel(DizozeGame::eWiimoteIndex remote) const
{
    return DizozeGame::GetScoreFaceNameAccordingToCharacter(CharacterOf(remote), remote);
}

// This and the three getters below return null for an index other than 0 or 1, and for player two
// when no such widget was created, so callers check the result.
PlayerScoreLabel *UIManager::GetScoreLabel(int player) const
{
    return player == 0 ? mScoreLabel1 : (player == 1 ? mScoreLabel2 : nullptr);
}

WGImage *UIManager::GetScorePanel(int player) const
{
    return player == 0 ? mScorePanel1 : (player == 1 ? mScorePanel2 : nullptr);
}

WGImage *UIManager::GetAvatarFace(int player) const
{
    return player == 0 ? mAvatarFace1 : (player == 1 ? mAvatarFace2 : nullptr);
}

WGImage *UIManager::GetScoreBorder(int player) const
{
    return player == 0 ? mScoreBorder1 : (player == 1 ? mScoreBorder2 : nullptr);
}
