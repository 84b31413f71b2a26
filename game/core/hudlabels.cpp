// The HUD's dial, score label and score popup.
#include "game/core/hudlabels.h"

#include "engine/classes/zo_driver.h"
#include "engine/kernel/zo_mem.h"
#include "framework/wg_label.h"
#include "framework/wg_screen.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_utils.h"

namespace
{

// A duration no game reaches: the timer only measures time.
constexpr float kEndless = 2147483648.0f;
// One full turn in SetAngle's units; Init shares it out among the pieces.
constexpr int32_t kEngineTurn = 8192;
// A smaller depth lies in front, so the pieces at 23 sit between the outline at 22 and the
// background at 24.
constexpr float kOutlineDepth = 22.0f, kBackgroundDepth = 24.0f, kPieceDepth = 23.0f;
constexpr float kLabelDepth = 17.0f;
const Color kLossColor(215, 0, 0, 255), kGainColor(0, 215, 0, 255);

float nearlimit()
{
    return zo_driver::getznearlimit();
}

void playsound(const char *name, int loop)
{
    WGSoundManager::getinstance()->PlaySound(name, loop, 0, 1.0f, 0, nullptr, 0.0f);
}

void centre(WEPicture &picture, zo_vector2d c)
{
    // a picture without its sprite has no size to centre
    if (picture.GetSprite())
        picture.SetCenterPosition(c);
}

float clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

} // namespace

// ---------------------------------------------------------------------------
// CountDown

void *CountDown::operator new(std::size_t size) noexcept
{
    // Because this operator is noexcept, a null result makes the new expression give null without
    // running the constructor.
    return zo_mem_clearallocdebug((int32_t)size, source, __LINE__);
}

void CountDown::operator delete(void *block)
{
    zo_mem_deallocdebug(block, source, __LINE__);
}

CountDown::CountDown(int pieceCount, const char *outlineSprite, const char *backgroundSprite,
                     const char *pieceSprite)
{
    // At least one piece must exist: Init divides by the count, and Reset and Update index the
    // array without checking it for emptiness.
    mPieceCount = pieceCount < 1 ? 1 : pieceCount;
    mOutline.SetSprite((char *)outlineSprite);
    mOutline.SetZOrder(nearlimit() + kOutlineDepth);
    mBackground.SetSprite((char *)backgroundSprite);
    mBackground.SetZOrder(nearlimit() + kBackgroundDepth);
    mCenter = zo_vector2d(mBackground.GetWidth(), mBackground.GetHalfHeight() * 2.0f);
    mPieces = new WEPicture *[mPieceCount];
    for (int i = 0; i < mPieceCount; i++) {
        WEPicture *piece = new WEPicture;
        piece->SetSprite((char *)pieceSprite);
        piece->SetZOrder(nearlimit() + kPieceDepth);
        piece->SetAlpha(0);
        // Piece 0 is current from the start, so it is visible though still transparent; Update
        // shows the others as their turn comes.
        piece->mVisible = i == 0;
        mPieces[i] = piece;
    }
}

CountDown::~CountDown()
{
    for (int i = 0; i < mPieceCount; i++)
        delete mPieces[i];
    // The array holds pointers, so the pictures go first, one by one, and then the array itself.
    delete[] mPieces;
}

// Sets the timing and the angles but leaves the pieces' alpha and visibility and the flashing as
// they are. To use a dial again, call Reset as well.
void CountDown::Init(float duration, bool tickWarning, float warningTime)
{
    // Whole-number division: 8 pieces stand 1024 apart, so piece 3 is turned to -3072. A count
    // that does not divide 8192 leaves the remainder as a slightly wider last gap.
    const int32_t step = kEngineTurn / mPieceCount;
    for (int i = 0; i < mPieceCount; i++)
        mPieces[i]->SetAngle((int)(-i * step));
    mTimer.Init(duration, 0, 1, "CountDown", 0, nullptr, nullptr, nullptr, nullptr);
    mCurrentPiece = 0;
    mTickWarning = tickWarning;
    mWarningTime = warningTime;
    // The time one piece takes to fill: 60 seconds over 12 pieces gives 5 seconds each.
    // PieceAlpha, Update and SetStartTime all measure in this span.
    mPieceTime = duration / (float)mPieceCount;
}

void CountDown::Start()
{
    if (mTimer.mPaused)
        mTimer.SetPaused(0);
    else
        mTimer.Start();
}

void CountDown::Pause()
{
    mTimer.SetPaused(1);
}

void CountDown::Reset()
{
    mTimer.Reset();
    // The current index and the visible piece have to go back together: on moving on, Update shows
    // just the next piece, so piece 0 must already be visible here.
    mCurrentPiece = 0;
    for (int i = 0; i < mPieceCount; i++) {
        mPieces[i]->mVisible = false;
        mPieces[i]->SetAlpha(0);
    }
    mPieces[0]->mVisible = true;
    mVisible = true;
    mBlinkOn = true;
    // With the flash off, Update can start the low-time warning again in the next run.
    mBlinking = false;
}

int CountDown::PieceAlpha(int k) const
{
    // A zero duration gives zero-length pieces; they count as full, which also avoids the division
    // by zero below.
    if (mPieceTime <= 0.0f)
        return 255;
    // Piece k owns the span from k to k + 1 piece times. With 5-second pieces, piece 2 at 11
    // seconds has (11 - 10) / 5 = 0.2 of its span, so alpha 51. The clamp gives 0 before the span
    // and 255 after it.
    return WGUtils::Round(255.0f * clamp01((mTimer.GetTime() - k * mPieceTime) / mPieceTime));
}

// mCurrentPiece is not moved here. Update walks it forward one piece a call, and the pieces it
// passes keep 255 because PieceAlpha is already at its upper limit for them. Pieces after the one
// being filled are left as they were, so to go back to an earlier time, call Reset first.
void CountDown::SetStartTime(float t)
{
    mTimer.Restart(t);
    const float elapsed = mTimer.GetTime();
    for (int k = 0; k < mPieceCount; k++) {
        WEPicture *piece = mPieces[k];
        // With 5-second pieces and t = 12, pieces 0 and 1 are set full here, piece 2 gets alpha
        // 102 below, and piece 3 comes out at 0 and ends the loop.
        if (elapsed > (k + 1) * mPieceTime) {
            piece->mVisible = true;
            piece->SetAlpha(255);
            continue;
        }
        const int alpha = PieceAlpha(k);
        piece->SetAlpha(alpha);
        if (alpha <= 0)
            break;
        piece->mVisible = true;
    }
}

void CountDown::SetBlink(bool blink, float rate)
{
    mBlinking = blink;
    if (blink) {
        // A rate of 4 gives a period of 0.25 seconds; a rate of zero has no period, so the default
        // is used.
        mBlinkPeriod = rate != 0.0f ? 1.0f / rate : kDefaultBlinkPeriod;
        // Dated back by a whole period, so the next Update that sees the timer moved on toggles at
        // once.
        mLastToggle = mTimer.GetTime() - mBlinkPeriod;
    }
}

void CountDown::SetScale(float scale)
{
    mOutline.SetScale(scale);
    mBackground.SetScale(scale);
    for (int i = 0; i < mPieceCount; i++)
        mPieces[i]->SetScale(scale);
}

void CountDown::SetCenterPosition(zo_vector2d c)
{
    mCenter = c;
    centre(mOutline, c);
    centre(mBackground, c);
    for (int i = 0; i < mPieceCount; i++)
        centre(*mPieces[i], c);
}

void CountDown::Update()
{
    const float elapsed = mTimer.GetTime();
    const int k = mCurrentPiece;
    // At most one piece is finished a call. It is set to full here because the line after this
    // block touches just the new current piece, and a long frame could otherwise leave it short of
    // 255. The last piece stays current once it is full.
    if (elapsed > (k + 1) * mPieceTime) {
        mPieces[k]->SetAlpha(255);
        if (k < mPieceCount - 1) {
            mCurrentPiece = k + 1;
            mPieces[k + 1]->mVisible = true;
        }
    }
    // Done after the step above, so a piece that has just become current gets its alpha in the
    // same call.
    mPieces[mCurrentPiece]->SetAlpha(PieceAlpha(mCurrentPiece));
    // The test of mBlinking lets the warning and its looping sound start once instead of on each
    // frame; a flash already turned on through SetBlink holds them back too.
    if (mTickWarning && mTimer.GetTimeLeft() < mWarningTime && !mBlinking) {
        mBlinking = true;
        mBlinkPeriod = kDefaultBlinkPeriod;
        mLastToggle = elapsed - mBlinkPeriod;
        playsound("S_MG_TIMER", 1);
    }
    if (mBlinking) {
        if (elapsed > mLastToggle + mBlinkPeriod) {
            mBlinkOn = !mBlinkOn;
            // Counted from now and not from the time the toggle was due, so a long frame causes
            // one toggle and not a burst of them.
            mLastToggle = elapsed;
        }
    } else {
        mBlinkOn = true;
    }
}

void CountDown::Render()
{
    if (!mVisible)
        return;
    if (mOutline.mVisible)
        mOutline.Render();
    if (mBackground.mVisible)
        mBackground.Render();
    // The flash hides just the pieces; the outline and background above stay drawn in both phases.
    if (!ArePiecesDrawn())
        return;
    for (int i = 0; i < mPieceCount; i++)
        if (mPieces[i]->mVisible)
            mPieces[i]->Render();
}

// ---------------------------------------------------------------------------
// PlayerScoreLabel

void *PlayerScoreLabel::operator new(std::size_t size) noexcept
{
    return zo_mem_clearallocdebug((int32_t)size, source, __LINE__);
}

void PlayerScoreLabel::operator delete(void *block)
{
    zo_mem_deallocdebug(block, source, __LINE__);
}

PlayerScoreLabel::PlayerScoreLabel(WGScreen *screen) : mScreen(screen)
{
    WGLabelDesc desc;
    desc.name = "PlayerScoreLbl";
    desc.fontName = "FontLeafBig";
    desc.fontSize = zo_vector2d(20.0f, 20.0f);
    desc.width = 100.0f;
    desc.height = 20.0f;
    desc.text = WGUtils::CreateUnicodeFromString(WEString("0"));
    desc.z = nearlimit() + kLabelDepth;
    desc.alignment = 1;
    desc.symbolSpacing = -6.0f;
    desc.shadow = 0;
    mLabel = new WGLabel;
    mLabel->Create(&desc);
    mLabel->SetVisible(0);
    if (mScreen)
        mScreen->AddWidget(mLabel);
    // Taken before any score animation can tint the label; Update goes back to this colour when
    // the pulse ends.
    mNormalColor = mLabel->GetColor();
}

PlayerScoreLabel::~PlayerScoreLabel()
{
    // The label leaves the screen before it is deleted, so the screen does not keep a pointer to a
    // freed widget.
    if (mScreen)
        mScreen->RemoveWidget(mLabel);
    delete mLabel;
}

void PlayerScoreLabel::SetText(const WEString &text)
{
    // The width is read before the text changes and put back after, so going from "9" to "10"
    // leaves the label's box as wide as it was.
    const float width = mLabel->GetWidth();
    mLabel->SetText(text, 1, 0, -1.0f);
    mLabel->SetWidth(width);
}

void PlayerScoreLabel::SetPosition(zo_vector2d p)
{
    mLabel->MoveTo(p);
}

void PlayerScoreLabel::SetX(float x)
{
    mLabel->MoveTo(x, mLabel->GetY());
}

void PlayerScoreLabel::SetVisible(bool visible)
{
    mLabel->SetVisible(visible ? 1 : 0);
}

bool PlayerScoreLabel::GetVisible() const
{
    return mLabel && mLabel->IsVisible();
}

float PlayerScoreLabel::GetWidth() const
{
    return mLabel->GetWidth();
}

void PlayerScoreLabel::StartFadeIn()
{
    // Made transparent before it is shown, so it does not appear at full strength before the fade
    // begins.
    mLabel->SetAlpha(0);
    mLabel->SetVisible(1);
    mLabel->SetFadeInActive(1);
    mLabel->SetFadeOutActive(0);
    mLabel->SetFadeSpeed(0.5f);
}

void PlayerScoreLabel::StartScoredAnim(int delta, bool playSound)
{
    // A new score during a pulse starts again from growing. mNormalColor is not read again here,
    // or the red or green of the running pulse would be kept as the normal colour.
    mAnimState = eGrowing;
    // A delta of zero counts as a gain: green, with the upward sound.
    const bool loss = delta < 0;
    Color colour = loss ? kLossColor : kGainColor;
    mLabel->SetColor(colour);
    if (playSound)
        playsound(loss ? "S_MG_POINT_DN" : "S_MG_POINT_UP", 0);
    mLabel->Scale(25.0f, 25.0f, 0.02f);
}

void PlayerScoreLabel::Update()
{
    // Growing to 25, then shrinking to 20, then idle, each step waiting for the label's scaling to
    // finish. The else keeps a shrink that starts in this call from being judged finished in the
    // same call.
    if (mAnimState == eGrowing && !mLabel->IsScaling()) {
        mAnimState = eShrinking;
        mLabel->Scale(20.0f, 20.0f, 0.02f);
    } else if (mAnimState == eShrinking && !mLabel->IsScaling()) {
        mAnimState = eIdle;
        mLabel->SetColor(mNormalColor);
    }
}

// ---------------------------------------------------------------------------
// SimpleActionScoreLabel

void *SimpleActionScoreLabel::operator new(std::size_t size) noexcept
{
    return zo_mem_clearallocdebug((int32_t)size, source, __LINE__);
}

void SimpleActionScoreLabel::operator delete(void *block)
{
    zo_mem_deallocdebug(block, source, __LINE__);
}

SimpleActionScoreLabel::SimpleActionScoreLabel(zo_vector2d position, int points, WGScreen *screen)
    : mScreen(screen), mPoints(points), mPosition(position)
{
    // Serves as a stopwatch between alpha steps: Update restarts it after each one, so its very
    // long duration is not reached.
    mFadeTimer = new WETimer;
    mFadeTimer->Init(kEndless, 0, 1, "ActionScoreStateTimer", 0, nullptr, nullptr, nullptr,
                     nullptr);
    WGLabelDesc desc;
    desc.name = "EmptyLbl";
    desc.fontName = "FontTitle";
    desc.fontSize = zo_vector2d(12.0f, 12.0f);
    desc.textID = "M_EMPTY";
    // in front of the score panels
    desc.z = nearlimit() + kLabelDepth - 10.0f;
    mLabel = new WGLabel;
    mLabel->Create(&desc);
    mLabel->SetVisible(0);
    if (mScreen)
        mScreen->AddWidget(mLabel);
}

SimpleActionScoreLabel::~SimpleActionScoreLabel()
{
    if (mScreen)
        mScreen->RemoveWidget(mLabel);
    delete mLabel;
    delete mFadeTimer;
}

void SimpleActionScoreLabel::StartTranslate()
{
    mState = 1;
    zo_string number(mPoints);
    WEString text;
    // A gain of 5 reads "+5"; zero falls to the other branch and is shown in red without a sign.
    if (mPoints > 0) {
        text = "+";
        text.append(number.getstrbuffer());
        mLabel->SetColor(kGainColor);
    } else {
        text = number;
        mLabel->SetColor(kLossColor);
    }
    mLabel->SetText(text, 1, 0, -1.0f);
    // The width has to be read after SetText, since it depends on the text: at position 100 with a
    // width of 24 the label starts at x = 88.
    const float x = mPosition.x - mLabel->GetWidth() * 0.5f;
    const float y = mPosition.y;
    mLabel->MoveTo(x, y);
    mLabel->Translate(x, y - 30.0f, 0.1f);
    mFadeTimer->Start();
}

void SimpleActionScoreLabel::Update()
{
    if (mState != 1 || mFadeTimer->GetTime() <= mFadeStep)
        return;
    // One step of 5 a call at most, so a fade from 255 takes 51 steps and at least 1.02 seconds;
    // with frames longer than mFadeStep it lasts longer.
    const int alpha = mLabel->GetAlpha() - 5;
    mLabel->SetAlpha(alpha);
    if (alpha <= 0) {
        mLabel->SetVisible(0);
        // IsActive is false from here on, which tells the owner that the popup is done.
        mState = 0;
    }
    mFadeTimer->Restart();
}
