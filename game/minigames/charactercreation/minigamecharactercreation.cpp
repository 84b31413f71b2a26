// The character-creation game mode: level file, phases (instructions, example, start,
// play, reveal, end) and the players' picking and dropping of items.
#include "game/minigames/charactercreation/minigamecharactercreation.h"

#include <cstring>

#include "engine/3d/scene/zo_obj3d.h"
#include "engine/classes/zo_driver.h"
#include "engine/data/zo_field.h"
#include "framework/we_input.h"
#include "framework/wg_button.h"
#include "framework/wg_camera.h"
#include "framework/wg_minigame.h"
#include "framework/wg_screen.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_timer.h"
#include "framework/wg_utils.h"
#include "game/core/entity.h"
#include "game/core/ingamescreen.h"
#include "game/core/objectentity.h"
#include "game/core/uimanager.h"
#include "game/minigames/charactercreation/charactercreationdatas.h"

namespace
{

// Runs a round in which players rebuild a briefly shown figure from memory. mStep divides the
// round: example, camera move with countdown, play, panning, then good and wrong anchors revealed
// one by one before the final hud. mCarried holds the object each player is dragging, mGroundItems
// those that can be taken, and the anchors' score states carry the result from play into the
// reveal. LoadConfig, the tables, the figures and the scene must be ready before Load, which links
// the example and the ground to each other.
void playSound(const char *name, int loop)
{
    WGSoundManager::getinstance()->PlaySound(name, loop, 0, 1.0f, 0, nullptr, 0.0f);
}

bool remoteA(int player, WEInputDevice::ButtonState::Code state)
{
    return DizozeGame::GetControllerInput(player, WGInput::A, state);
}

bool same(const WEString &a, const WEString &b)
{
    return std::strcmp(a.getstrbuffer(), b.getstrbuffer()) == 0;
}

// Accepts null, so Unload can pass figures and scenes that were never made.
void deleteEntity(WGEntity *e)
{
    if (!e)
        return;
    if (g_pMiniGame)
        g_pMiniGame->DeleteEntity(e);
    else
        delete e;
}

// Where items wait after being dropped off an anchor or swapped out, until they are picked again.
const zo_vector3d kPutAway(0.0f, 5000.0f, 0.0f);

} // namespace

MiniGameCharacterCreation::MiniGameCharacterCreation(MiniGameMode::Mode mode, unsigned int level,
                                                     MiniGameId id)
    : MiniGame(MiniGameIdentityOf(id), int(level)), mMode(mode)
{
    InitLocalValues();
    mGroundReady = false;
}

// Deletes the data object given by the derived constructor, and the timers. Figures, scene and
// items are entities and go with Unload.
MiniGameCharacterCreation::~MiniGameCharacterCreation()
{
    delete mData;
    mData = nullptr;
    delete mEndGameTimer;
    mEndGameTimer = nullptr;
    for (WETimer *&t : mCursorSwitchTimers) {
        delete t;
        t = nullptr;
    }
}

// Sets a timer up to be polled: callers compare GetTime with kStepTime instead of waiting for it
// to run out.
void MiniGameCharacterCreation::InitStopwatch(WETimer *timer, const char *name)
{
    timer->Init(kStopwatchDuration, 0, 0, name, 0, nullptr, nullptr, nullptr, nullptr);
}

// Used by the constructor and by Restart, so timers are made just when missing and otherwise set
// up afresh.
void MiniGameCharacterCreation::InitLocalValues()
{
    mTimeBonusFactor = 0;
    mScores[0] = mScores[1] = 0;
    mTimeBonuses[0] = mTimeBonuses[1] = 0.0f;
    if (!mEndGameTimer)
        mEndGameTimer = new WETimer;
    InitStopwatch(mEndGameTimer, "EndGameTimer");
    for (int p = 0; p < PlayerCount(); p++) {
        if (!mCursorSwitchTimers[p])
            mCursorSwitchTimers[p] = new WETimer;
        zo_string name("CursorSwitchTimer");
        name.appenddec(p);
        InitStopwatch(mCursorSwitchTimers[p], name.getstrbuffer());
    }
}

// Numbers missing from the file come back as -1. Both games read the same keys, so the scarecrow's
// build positions are also stored under the SNOWMAN names.
void MiniGameCharacterCreation::LoadConfig()
{
    zo_tfield *field = WGUtils::CreateFieldFromFile(mLevelFile.getstrbuffer());
    mSpriteSetListPath = WGUtils::GetTextFromField(field, "SPRITESET_LIST_PATH");
    mSoundListPath = WGUtils::GetTextFromField(field, "SOUNDS_LIST_PATH");
    mFontListPath = WGUtils::GetTextFromField(field, "FONTS_LIST_PATH");
    mLevelTime = WGUtils::GetIntFromField(field, "LEVELTIME", -1);
    if (mMode == MiniGameMode::eMultiPlayer) {
        mBuildPositions[0] = WGUtils::GetVectorFromField(field, "SNOWMAN_MULTI_PLAYER1");
        mBuildPositions[1] = WGUtils::GetVectorFromField(field, "SNOWMAN_MULTI_PLAYER2");
    } else {
        mBuildPositions[0] = WGUtils::GetVectorFromField(field, "SNOWMAN_SINGLE");
    }
    mExampleCameraPosition = WGUtils::GetVectorFromField(field, "EXAMPLE_CAMERA_POS");
    mGameCameraPosition = WGUtils::GetVectorFromField(field, "GAME_CAMERA_POS");
    mCameraAngles = WGUtils::GetVectorFromField(field, "CAMERA_ANG");
    mExampleDisplayTime = WGUtils::GetFloatFromField(field, "EXAMPLEDISPLAYTIMEINSEC", -1);
    mExample.mDisplayTime = mExampleDisplayTime;
    // Has to come before the extra count below, because GetItemsCount returns the number after
    // bounding, not the one in the file.
    mExample.SetItemsCount(WGUtils::GetIntFromField(field, "ITEMSNOWMANCOUNT", -1));
    mItemGroundCount = WGUtils::GetIntFromField(field, "ITEMGROUNDCOUNT", -1);
    // The ground count includes the example's items: 12 on the ground with 5 on the example leave
    // 7 extras, and a count of 4 would leave none.
    const int extra = mItemGroundCount - mExample.GetItemsCount();
    mGround.mExtraCount = extra > 0 ? extra : 0;
    mGoodItemPoints = WGUtils::GetIntFromField(field, "GOOD_ITEM_POINTS", -1);
    // Added as it stands during the reveal, so a penalty has to be a negative number in the file.
    mWrongItemPoints = WGUtils::GetIntFromField(field, "WRONG_ITEM_POINTS", -1);
    mTimeBonusFactor = WGUtils::GetIntFromField(field, "EXTRA_TIME_BONUS_PER_TENTH_SECOND", -1);
    mScoreRequired = WGUtils::GetIntFromField(field, "SCORE_REQUIRED", -1);
    if (field)
        zo_field_free(field);
}

// Run after LoadConfig, whose build positions are copied into mData here. Existing figures are
// reused, and the position is copied even when a figure could not be made.
void MiniGameCharacterCreation::CreateFigures(const char *figureFile)
{
    for (int p = 0; p < PlayerCount(); p++) {
        if (!mFigures[p]) {
            mFigures[p] = ModelEntity::Create(figureFile, nullptr, -1);
            if (mFigures[p])
                mFigures[p]->Init(zo_vector3d(0.0f, 300.0f, -380.0f), 0, 0, 0);
        }
        if (mData)
            mData->mBuildPositions[p] = mBuildPositions[p];
    }
}

void MiniGameCharacterCreation::Load()
{
    LoadSpriteSets(mSpriteSetListPath);
    LoadSounds(mSoundListPath);
    LoadFonts(mFontListPath);
    mExample.mScene = mScene;
    // Dressing creates the objects that the ground then receives as its good ones, so this has to
    // precede the calls below.
    mExample.InitModels(mMode);
    mGround.SetGoodObjectsP1List(mExample.GetObjectP1List());
    if (mMode == MiniGameMode::eMultiPlayer)
        mGround.SetGoodObjectsP2List(mExample.GetObjectP2List());
    // Chooses extras that differ from the good objects, which is why those were set first.
    mGround.Init(mMode);
    // The extras go back to the example because its hand-over reveals the scene models of all
    // ground items.
    mExample.SetObjectOnGroundP1List(mGround.GetBadObjectOnGroundP1());
    if (mMode == MiniGameMode::eMultiPlayer)
        mExample.SetObjectOnGroundP2List(mGround.GetBadObjectOnGroundP2());
}

// Releases the owners first and then drops the plain pointers to the same objects, without
// following them. Both player slots are cleared whatever the mode.
void MiniGameCharacterCreation::Unload()
{
    mExample.Unload();
    mGround.Unload();
    if (mData)
        mData->UnLoad();
    for (int p = 0; p < 2; p++) {
        mExampleObjects[p].clear();
        mGroundItems[p].clear();
        mCarried[p] = nullptr;
    }
    mPickingZones.clear();
    // Lets the next round build its ground lists and picking zones again.
    mGroundReady = false;
    deleteEntity(mScene);
    mScene = nullptr;
    for (ModelEntity *&f : mFigures) {
        deleteEntity(f);
        f = nullptr;
    }
}

void MiniGameCharacterCreation::InitExemple(const char *spriteName)
{
    mExample.InitSprites(mMode, spriteName);
}

void MiniGameCharacterCreation::CreateScreens(const char *)
{
    MiniGame::CreateScreens("HUD_SnowmanMaking");
}

void MiniGameCharacterCreation::CreateCompleteButton(int player, const char *const sprites[4])
{
    WGButtonDesc desc;
    desc.normalSprite = sprites[0];
    desc.rollOverSprite = sprites[1];
    desc.pressedSprite = sprites[2];
    desc.disabledSprite = sprites[3];
    zo_string name("Complete");
    name.appenddec(player);
    desc.name = name.getstrbuffer();
    const zo_vector2d size = WGUtils::GetUnitSizeFromRealSize(zo_vector2d(80.0f, 80.0f));
    desc.width = size.x;
    desc.height = size.y;
    // Mirrors the second button on the 256-unit wide screen: a width of 20 puts player 1 at 10 and
    // player 2 at 226.
    desc.x = player == 0 ? 10.0f : 256.0f - size.x - 10.0f;
    desc.y = 200.0f;
    desc.z = zo_driver::getznearlimit() + 19.0f;
    WGButton *button = new WGButton;
    button->Create(&desc);
    if (mMainScreen)
        mMainScreen->AddWidget(button);
    // UpdateStateExample shows the button when the example is over, and StartPlay enables it.
    button->SetVisible(0);
    button->SetEnabled(0);
    button->SetWidgetCallBack(&MiniGameCharacterCreation::OnCompleteButtonCallBack, nullptr);
    mCompleteButtons[player] = button;
}

void MiniGameCharacterCreation::Start()
{
    MiniGame::Start();
    playSound(GetIdentity().music, 1);
}

void MiniGameCharacterCreation::Init()
{
    MiniGame::Init();
    // A travel with the same start and end holds the camera on the example.
    if (WGCamera *c = camera())
        c->SetCameraTravel(mExampleCameraPosition, mCameraAngles, mExampleCameraPosition,
                           mCameraAngles);
    InitCursors();
    if (mScene)
        mScene->mPosition = zo_vector3d(0.0f, 0.0f, 0.0f);
    hud()->Init(mMainScreen, mMode, mData && mData->mWinter, true);
    // The countdown returns once the example is over, and the score panels fade in at the end of
    // play.
    hud()->SetItemVisible(UIManager::eStartCountdown, false);
    hud()->SetItemVisible(UIManager::eScorePanels, false);
    // Points are first given in the reveal, so there is no score to show while the players build.
    hud()->SetNoScoreDuringGamePlay(true);
    if (mMainScreen)
        mMainScreen->Display();
    // Comes last, so that camera, cursors, hud and screen are set up before the round begins.
    StartRound();
}

// Goes straight to the countdown step, so the example is not shown a second time.
void MiniGameCharacterCreation::Restart()
{
    InitLocalValues();
    hud()->Clear();
    hud()->Init(mMainScreen, mMode, false, true);
    hud()->Set(float(mLevelTime));
    mGameState = eStateCountdown;
    mStep = eStepCountdown;
}

// Gives an empty list when there are no tables, which spares the callers a null check.
std::vector<Anchor *> MiniGameCharacterCreation::AnchorsOf(int player) const
{
    return mData ? mData->GetAnchorList(player) : std::vector<Anchor *>();
}

void MiniGameCharacterCreation::Update()
{
    UpdateRound();
}

// The countdown phase covers two steps: the example runs first, and the real countdown follows
// once it is done.
void MiniGameCharacterCreation::UpdateCountdown()
{
    if (mStep == eStepExample)
        UpdateStateExample();
    else
        UpdateStateStart();
}

// Hides every item model and shadow named in the tables. The example later unhides the ones in
// play, and InitPickingZone relies on the others staying hidden.
void MiniGameCharacterCreation::InitStateStart()
{
    mStep = eStepExample;
    mExample.ChangeState(Example::eRising);
    if (!mScene || !mData)
        return;
    for (const WEString &name : mData->GetModelNameList())
        if (zo_tobj3d *o = mScene->GetObjectFromModel(name.getstrbuffer()))
            zo_obj3d_hide(o);
    for (const WEString &name : mData->GetShadowModelNameList())
        if (zo_tobj3d *o = mScene->GetObjectFromModel(name.getstrbuffer()))
            zo_obj3d_hide(o);
}

void MiniGameCharacterCreation::UpdateStateExample()
{
    mExample.Update();
    if (mExample.GetState() == Example::eShown) {
        hud()->UpdateTimer();
        // The started flag makes the hud timer begin once, at the first frame in which the figure
        // stands still; after that it is just updated.
        if (!hud()->mGameTimerStarted) {
            hud()->Set(mExampleDisplayTime);
            hud()->StartTimer();
        }
    }
    if (mExample.GetState() == Example::eDone) {
        mStep = eStepCountdown;
        // Kept for SwapObject, which searches these lists for an object of another type.
        mExampleObjects[0] = mExample.GetObjectP1List();
        mExampleObjects[1] = mExample.GetObjectP2List();
        // Clears the example's timer before the level time is set, so play starts from the full
        // time.
        hud()->Reset();
        hud()->Set(float(mLevelTime));
        hud()->SetItemVisible(UIManager::eStartCountdown, true);
        for (int p = 0; p < PlayerCount(); p++)
            if (mCompleteButtons[p])
                mCompleteButtons[p]->SetVisible(1);
    }
}

void MiniGameCharacterCreation::UpdateStateStart()
{
    WGCamera *c = camera();
    // Waits until the camera stands exactly at the position from the level file, because picking
    // zones are screen positions projected through it. mGroundReady makes this setup run once.
    if (!mGroundReady && c && c->mPosition.x == mGameCameraPosition.x &&
        c->mPosition.y == mGameCameraPosition.y && c->mPosition.z == mGameCameraPosition.z) {
        mGroundReady = true;
        mGroundItems[0] = mGround.GetItemOnGroundP1();
        mGroundItems[1] = mGround.GetItemOnGroundP2();
        InitPickingZone();
        // Virtual: the derived game sets up the anchors, starts the figures and marks the anchors
        // the example uses.
        InitEntity();
    }
    // Requested just until the hud's countdown has started, because each request names the example
    // view as its starting point.
    if (!hud()->IsCountdownStarted() && c)
        c->SetCameraTravel(mExampleCameraPosition, mCameraAngles, mGameCameraPosition,
                           mCameraAngles);
    MiniGame::UpdateCountdown();
}

// An enabled button also means that its player is still building, so play cannot run before this.
void MiniGameCharacterCreation::StartPlay()
{
    hud()->StartTimer();
    for (int p = 0; p < PlayerCount(); p++)
        if (mCompleteButtons[p])
            mCompleteButtons[p]->SetEnabled(1);
}

void MiniGameCharacterCreation::UpdateStatePlay()
{
    hud()->Update();
    if (mCompleteButtons[0] && mCompleteButtons[0]->IsEnabled())
        UpdateStateGamePlayer(0);
    if (PlayerCount() == 2 && mCompleteButtons[1] && mCompleteButtons[1]->IsEnabled())
        UpdateStateGamePlayer(1);
    // A missing button counts as finished, so it cannot keep the round from ending.
    auto disabled = [this](int p) {
        return !mCompleteButtons[p] || !mCompleteButtons[p]->IsEnabled();
    };
    // Play ends when time runs out or when every player has pressed the button. With two players,
    // one who is done waits while the other goes on.
    if (hud()->GetTimeLeft() <= 0.0f)
        InitGameStateEnd();
    else if (PlayerCount() == 1 ? disabled(0) : disabled(0) && disabled(1))
        InitGameStateEnd();
}

// Leaves mCarried as it is: the drop code clears it afterwards, while the end of play does not.
// The state eNotInUse is what lets SwapObject choose the object later.
void MiniGameCharacterCreation::PutCarriedAway(int player)
{
    ObjectEntity *o = mCarried[player];
    if (!o)
        return;
    o->ChangeState(ObjectEntity::eNotInUse);
    o->SetVisible(false);
    o->SetPosition(kPutAway);
}

void MiniGameCharacterCreation::InitGameStateEnd()
{
    EndPlay();
    hud()->FreezeTimer();
    for (int p = 0; p < 2; p++)
        for (Anchor *a : AnchorsOf(p)) {
            a->DisplayAnchorSnapSprite(false);
            a->DisplayAnchorPickingSprite(false);
        }
    // A player may have been holding an item when time ran out, so the grabbing cursor is put back
    // to the standard one.
    ChangeCursor(CursorStandard, 0);
    hud()->StartPanning(PlayerIds::ePlayer1);
    if (PlayerCount() == 2) {
        ChangeCursor(CursorStandard, 1);
        hud()->StartPanning(PlayerIds::ePlayer2);
    }
    hud()->SetItemFadeIn(UIManager::eScorePanels);
    // a carried item stays recorded as carried, out of sight
    for (int p = 0; p < 2; p++)
        PutCarriedAway(p);
    mStep = eStepPanning;
    // Both reveals walk the anchors from the first one, with one position per player.
    mRevealCursors[0] = mRevealCursors[1] = 0;
    InitStopwatch(mEndGameTimer, "EndGameTimer");
    mEndGameTimer->Start();
}

void MiniGameCharacterCreation::UpdateStateEnd()
{
    // Paces the reveal: showing an anchor restarts the timer, so the next one waits for kStepTime
    // again. A pass that finds nothing leaves the timer running and moves on in the next frame.
    if (mEndGameTimer->GetTime() >= kStepTime) {
        // Checked before revealing, so a pass that went through all anchors gives way to the next
        // step first.
        ChangeEndgameState();
        switch (mStep) {
        case eStepPanning:
            // In a one-player game the second panning flag is not waited for.
            if (hud()->mPanningDone[0] && (PlayerCount() == 1 || hud()->mPanningDone[1]))
                mStep = eStepRevealGood;
            break;
        case eStepRevealGood:
            CheckEndgameAnchor(Anchor::eScoreGood);
            break;
        case eStepRevealWrong:
            CheckEndgameAnchor(Anchor::eScoreWrong);
            break;
        default:
            break;
        }
    }
    hud()->Update();
}

// Reveals at most one matching anchor per player in a call and remembers where it stopped. With
// states good, wrong, good, the first call shows the first anchor and the second call skips to the
// third; the wrong one waits for the other pass.
void MiniGameCharacterCreation::CheckEndgameAnchor(Anchor::eScoreState wanted)
{
    for (int p = 0; p < PlayerCount(); p++) {
        const std::vector<Anchor *> anchors = AnchorsOf(p);
        while (mRevealCursors[p] < int(anchors.size())) {
            Anchor *a = anchors[size_t(mRevealCursors[p])];
            mRevealCursors[p]++;
            if (a->mScoreState != wanted)
                continue;
            if (wanted == Anchor::eScoreGood) {
                a->DisplayAnchorGoodSprite(true);
                hud()->AddActionScoreLabel(a->mScreenPosition, mGoodItemPoints);
                mScores[p] += mGoodItemPoints;
            } else {
                // With wrong points of -50 a score of 80 becomes 30 and a score of 30 becomes 0,
                // though the label is still given -50.
                a->DisplayAnchorWrongSprite(true);
                hud()->AddActionScoreLabel(a->mScreenPosition, mWrongItemPoints);
                // a wrong anchor never takes the score below 0
                if (mScores[p] >= -mWrongItemPoints)
                    mScores[p] += mWrongItemPoints;
                else
                    mScores[p] = 0;
            }
            hud()->UpdateScoreForPlayer(unsigned(p), mScores[p]);
            // One timer serves both players, so their reveals go in step.
            mEndGameTimer->Restart();
            break;
        }
    }
}

// Acts when each player's position is past the last anchor; the player with fewer anchors left to
// show waits for the other.
void MiniGameCharacterCreation::ChangeEndgameState()
{
    auto done = [this](int p) { return mRevealCursors[p] >= int(AnchorsOf(p).size()); };
    if (!(PlayerCount() == 1 ? done(0) : done(0) && done(1)))
        return;
    if (mStep == eStepRevealGood) {
        // The wrong anchors are found in a second walk over the same list, so it starts again at
        // 0.
        mRevealCursors[0] = mRevealCursors[1] = 0;
        mStep = eStepRevealWrong;
        mEndGameTimer->Restart();
    } else if (mStep == eStepRevealWrong) {
        mStep = eStepEndHud;
        // The bonus has to be worked out first, because the hud receives it in the next call.
        // Leaving the reveal step keeps both from running twice.
        AddTimeBonusToScore();
        TriggerUIManagerGameEnd();
    }
}

void MiniGameCharacterCreation::AddTimeBonusToScore()
{
    for (int p = 0; p < PlayerCount(); p++) {
        int right = 0;
        for (const ObjectEntity *o : mGroundItems[p])
            right += o->mState == ObjectEntity::ePlacedRight ? 1 : 0;
        // The bonus needs the whole example rebuilt; a single missing or misplaced item gives
        // none.
        if (right != mExample.GetItemsCount())
            continue;
        // The time left is paid in whole tenths of a second: 12.34 seconds give 123 tenths, and a
        // factor of 2 makes 246 points.
        const int bonus = int(10.0f * mFinishTimes[p]) * mTimeBonusFactor;
        mScores[p] += bonus;
        mTimeBonuses[p] = float(bonus);
    }
}

void MiniGameCharacterCreation::TriggerUIManagerGameEnd()
{
    // The larger time left of the two players stands for the round.
    float t = mFinishTimes[0];
    if (PlayerCount() == 2 && mFinishTimes[1] > t)
        t = mFinishTimes[1];
    // The reveal keeps just the wrong points from going below 0; good points or a bonus factor
    // that are negative, such as the default -1, can still do so.
    for (int p = 0; p < 2; p++)
        if (mScores[p] < 0) {
            mScores[p] = 0;
            hud()->UpdateScoreForPlayer(unsigned(p), 0);
        }
    if (t > 0.0f) {
        // Less time left gives a larger ratio: a level time of 60 with 20 left gives 6 and 4, with
        // 30 left 4 and 2. The test above also keeps the division away from zero.
        const float ratio = 2.0f * float(mLevelTime) / t;
        hud()->InitGameEnd(int(mTimeBonuses[0]), int(mTimeBonuses[1]), true, ratio, ratio - 2.0f,
                           false, false, 0.0f);
    } else {
        hud()->InitGameEnd(0, 0, false, 0.0f, 0.0f, false, false, 20000.0f);
    }
}

// Anchors used by the example start out as wrong, so one that a player never fills is revealed as
// wrong too. CheckValidity turns it good when the right item is placed.
void MiniGameCharacterCreation::InitAnchorScoreState()
{
    for (int p = 0; p < 2; p++)
        for (Anchor *a : AnchorsOf(p))
            for (const VectorObject &item : mExample.GetItems())
                if (same(item.anchorName, a->mName)) {
                    a->mRequired = true;
                    a->mScoreState = Anchor::eScoreWrong;
                }
}

void MiniGameCharacterCreation::Render()
{
    MiniGame::Render();
    if (UIManager *m = UIManager::getexistinginstance())
        m->Render();
    mExample.Render();
    if (mInGameScreenManager)
        mInGameScreenManager->Render();
    for (int p = 0; p < 2; p++)
        for (Anchor *a : AnchorsOf(p))
            a->Render();
}

void MiniGameCharacterCreation::Clear()
{
    for (WGButton *&b : mCompleteButtons)
        DeleteWidget(b);
    ClearHudAndRelease();
}

// --- player actions ---

void MiniGameCharacterCreation::InitCursors()
{
    WGCursor *cursors = WGCursor::getinstance();
    cursors->SetNbrCursors(PlayerCount());
    static const char *const sprites[2][3] = {{"Player1_Point", "Player1_Grab", "Player1_Tap"},
                                              {"Player2_Point", "Player2_Grab", "Player2_Tap"}};
    const zo_vector2d size = WGUtils::GetUnitSizeFromRealSize(zo_vector2d(50.0f, 50.0f));
    for (int p = 0; p < PlayerCount(); p++) {
        cursors->SetStateSprite(WGCursor::eStandard, const_cast<char *>(sprites[p][0]), p);
        cursors->SetStateSprite(WGCursor::eSelected, const_cast<char *>(sprites[p][1]), p);
        cursors->SetStateSprite(WGCursor::eAim, const_cast<char *>(sprites[p][2]), p);
        // Waiting shares the pointing sprite with the standard state.
        cursors->SetStateSprite(WGCursor::eWaiting, const_cast<char *>(sprites[p][0]), p);
        cursors->SetDimension(size, p);
        cursors->SetAlpha(255, p);
        WGCursor::CursorData data = cursors->GetCursorData(p);
        // The same offset that ChangeCursor uses for every state but the grabbing one.
        data.mOffset = zo_vector2d(-2.0f, -2.0f);
        cursors->SetCursorData(p, data);
    }
}

// The aim cursor is temporary: it starts the switch timer, and UpdateStateGamePlayer goes back to
// the standard cursor after kStepTime.
void MiniGameCharacterCreation::ChangeCursor(eCursorState state, int player)
{
    if (player < 0 || player > 1)
        return;
    WETimer *timer = mCursorSwitchTimers[player];
    // Stops an earlier aim from ending later and replacing the cursor chosen now.
    if (timer && timer->GetTime() > 0.0f)
        timer->Reset();
    if (state != CursorStandard && state != CursorSelected && state != CursorAim)
        return;
    WGCursor *cursors = WGCursor::getinstance();
    // The cast needs the three accepted states to have the same values in both enumerations.
    cursors->SetCurrentState(WGCursor::eCursorState(state), player);
    WGCursor::CursorData data = cursors->GetCursorData(player);
    data.mOffset = state == CursorSelected ? zo_vector2d(0.0f, -9.0f) : zo_vector2d(-2.0f, -2.0f);
    cursors->SetCursorData(player, data);
    if (state == CursorAim && timer)
        timer->Start();
}

void MiniGameCharacterCreation::InitPickingZone()
{
    mPickingZones.clear();
    if (!mScene || !mData)
        return;
    const std::vector<WEString> names = mData->GetModelNameList();
    const std::vector<zo_vector2d> offsets = mData->GetPickingZoneSizeOffsetList();
    for (size_t i = 0; i < names.size(); i++) {
        zo_tobj3d *o = mScene->GetObjectFromModel(names[i].getstrbuffer());
        // Models still hidden are not part of this round and get no zone.
        if (!o || zo_obj3d_ishided(o))
            continue;
        float sx, sy, sz, px, py, pz;
        zo_obj3d_getsize(o, &sx, &sy, &sz);
        zo_obj3d_getpos(o, &px, &py, &pz);
        if (i < offsets.size()) {
            sx += offsets[i].x;
            sy += offsets[i].y;
        }
        sx = sx < kMinZoneSize ? kMinZoneSize : sx;
        sy = sy < kMinZoneSize ? kMinZoneSize : sy;
        PickingZone zone;
        // The widened sizes count to both sides of the centre: size 10 with offset 4 reaches from
        // px - 14 to px + 14. Corner 0 is the low end and corner 3 the high end on both axes, the
        // two that CheckItemPicked compares.
        const float dx[4] = {-sx, sx, -sx, sx}, dy[4] = {-sy, -sy, sy, sy};
        for (int c = 0; c < 4; c++)
            zone.corners[c] = WGUtils::Convert3DPositionToScreenPosition(
                camera(), zo_vector3d(px + dx[c], py + dy[c], pz));
        zone.modelName = names[i];
        mPickingZones.push_back(zone);
    }
}

// Handles the button, then the cursor timer, then either the carried item or the picking of a new
// one. A frame that starts with an item in hand returns before the picking part.
void MiniGameCharacterCreation::UpdateStateGamePlayer(int p)
{
    if (p < 0 || p >= PlayerCount())
        return;
    if (WGButton *button = mCompleteButtons[p]) {
        // Running out of time disables the button without storing a finish time.
        if (hud()->GetTimeLeft() <= 0.0f)
            button->SetEnabled(0);
        if (button->IsEnabled() && button->IsUnderCursor(unsigned(p)) &&
            remoteA(p, WEInputDevice::ButtonState::JustPressed)) {
            button->SetEnabled(0);
            // The time left at the press is what the time bonus is worked out from.
            mFinishTimes[p] = hud()->GetTimeLeft();
        } else if (button->IsEnabled()) {
            button->Update();
        }
    }
    if (mCursorSwitchTimers[p] && mCursorSwitchTimers[p]->GetTime() >= kStepTime) {
        ChangeCursor(CursorStandard, p);
        mCursorSwitchTimers[p]->Reset();
    }
    const std::vector<Anchor *> anchors = AnchorsOf(p);
    if (ObjectEntity *item = mCarried[p]) {
        // A snapped item stays on its anchor while the pointer is over it and is released as soon
        // as the pointer leaves, so the player can try anchors without letting go of the button.
        if (item->mSnapped) {
            const int id = item->GetSnappedAnchorID();
            for (Anchor *a : anchors)
                if (a->mId == id && !a->IsMouseOver()) {
                    item->ReleaseAnchor();
                    playSound("S_MG_DROP", 0);
                    break;
                }
        } else {
            for (Anchor *a : anchors)
                if (a->IsMouseOver() &&
                    a->IsObjectTypeCompatible(item->mType, item->mCategory.getstrbuffer()) &&
                    a->mFree) {
                    // May put another object in the player's hand, so the snap below goes through
                    // mCarried and not through item.
                    SwapObject(p, a);
                    mCarried[p]->SnapToAnchor(a);
                    playSound("S_MG_DROP", 0);
                    break;
                }
        }
        if (remoteA(p, WEInputDevice::ButtonState::JustReleased)) {
            ChangeCursor(CursorAim, p);
            // Removes the hints that ShowPickedItemCompatibleAnchor turned on at the pick.
            for (Anchor *a : anchors)
                a->DisplayAnchorSnapSprite(false);
            // Read from mCarried again, because a swap earlier in this frame may have replaced
            // item.
            if (!mCarried[p]->mSnapped) {
                // back on the ground pile
                PutCarriedAway(p);
                playSound("S_MG_DROP_BAD", 0);
            } else {
                CheckValidity(p);
            }
            // Cleared last, since PutCarriedAway and CheckValidity both read it.
            mCarried[p] = nullptr;
        }
        return;
    }
    // With an empty hand, an occupied anchor under the pointer shows that its item can be taken.
    for (Anchor *a : anchors)
        a->DisplayAnchorPickingSprite(a->IsMouseOver() && !a->mFree);
    if (remoteA(p, WEInputDevice::ButtonState::JustPressed)) {
        // The ground is tried first; the anchors are searched just when nothing was picked there.
        CheckItemPicked(p);
        for (size_t i = 0; i < anchors.size() && !mCarried[p]; i++) {
            Anchor *a = anchors[i];
            if (!a->IsMouseOver())
                continue;
            for (ObjectEntity *o : mGroundItems[p])
                if (o->mState != ObjectEntity::eCarried && o->GetSnappedAnchorID() == a->mId) {
                    // it stays on the anchor until the pointer leaves it
                    o->ChangeState(ObjectEntity::eCarried);
                    mCarried[p] = o;
                    a->DisplayAnchorPickingSprite(false);
                    playSound("S_MG_GRAB", 0);
                    break;
                }
        }
    }
    // Reached with an item just in the frame of the pick, so the cursor and the hints are set
    // once.
    if (mCarried[p]) {
        ChangeCursor(CursorSelected, p);
        ShowPickedItemCompatibleAnchor(p);
    }
}

// Finds the zone under the pointer, then the player's object for that model. When zones overlap,
// the first in the list wins, even if the player has no object left for it.
void MiniGameCharacterCreation::CheckItemPicked(int p)
{
    const zo_vector2d cursor = WGCursor::getinstance()->GetPosition(p);
    const float x = float(int(cursor.x)), y = float(int(cursor.y));
    const PickingZone *zone = nullptr;
    for (const PickingZone &z : mPickingZones)
        if (x > z.corners[0].x && x < z.corners[3].x && y > z.corners[0].y && y < z.corners[3].y) {
            zone = &z;
            break;
        }
    if (!zone)
        return;
    for (ObjectEntity *o : mGroundItems[p]) {
        // An object already on an anchor is passed over, so the ground cannot hand it out twice.
        if (o->mSnapped || !same(o->mCategory, zone->modelName))
            continue;
        o->SetVisible(true);
        // The object appears where its scene model stands, which makes it look lifted from the
        // ground.
        zo_tobj3d *model =
            mScene ? mScene->GetObjectFromModel(zone->modelName.getstrbuffer()) : nullptr;
        if (model) {
            float px, py, pz;
            zo_obj3d_getpos(model, &px, &py, &pz);
            o->SetPosition(zo_vector3d(px, py, pz));
        }
        // Example items were created with their anchor's angles, so the turn is removed for
        // carrying.
        o->mAngles[0] = o->mAngles[1] = o->mAngles[2] = 0;
        o->ChangeState(ObjectEntity::eCarried);
        mCarried[p] = o;
        playSound("S_MG_GRAB", 0);
        return;
    }
}

// Marks the free anchors that would accept the item; occupied ones get no hint.
void MiniGameCharacterCreation::ShowPickedItemCompatibleAnchor(int p)
{
    ObjectEntity *item = mCarried[p];
    if (!item)
        return;
    for (Anchor *a : AnchorsOf(p))
        if (a->mFree && a->IsObjectTypeCompatible(item->mType, item->mCategory.getstrbuffer()))
            a->DisplayAnchorSnapSprite(true);
}

// An item can fit an anchor of another type when the same model also exists as an object of that
// type. Carrying a type 2 hat to a type 5 anchor looks for the player's type 5 hat and puts it in
// the hand instead.
void MiniGameCharacterCreation::SwapObject(int p, Anchor *anchor)
{
    ObjectEntity *item = mCarried[p];
    if (!item || !anchor || item->mType == anchor->mType)
        return;
    for (const std::vector<ObjectEntity *> *list : {&mExampleObjects[p], &mGroundItems[p]})
        for (ObjectEntity *o : *list) {
            if (o->mType != anchor->mType || !same(o->mCategory, item->mCategory))
                continue;
            // If the matching object is already in use, nothing changes and the caller snaps the
            // original item.
            if (o->mState == ObjectEntity::eNotInUse) {
                item->ChangeState(ObjectEntity::eNotInUse);
                mCarried[p] = o;
                o->ChangeState(ObjectEntity::eCarried);
                o->SetVisible(true);
                item->SetVisible(false);
                item->SetPosition(kPutAway);
            }
            return;
        }
}

// Compares the placed item with the example's records and stores the result in the item and in the
// anchor. The item should still be in state eCarried on entry, as picking leaves it.
void MiniGameCharacterCreation::CheckValidity(int p)
{
    ObjectEntity *item = mCarried[p];
    if (!item)
        return;
    Anchor *a = nullptr;
    const int id = item->GetSnappedAnchorID();
    for (Anchor *candidate : AnchorsOf(p))
        if (candidate->mId == id) {
            a = candidate;
            break;
        }
    if (!a)
        return;
    for (const VectorObject &example : mExample.GetItems()) {
        if (!same(example.modelName, item->mCategory)) {
            a->mScoreState = Anchor::eScoreWrong;
        } else if (same(example.anchorName, a->mName)) {
            item->mState = ObjectEntity::ePlacedRight;
            a->mScoreState = Anchor::eScoreGood;
            // Returns at once, so the records that follow cannot turn the good anchor wrong again.
            // A match in model alone keeps looking, because a later record may use the same model
            // on this anchor.
            return;
        } else {
            item->mState = ObjectEntity::ePlacedWrong;
            a->mScoreState = Anchor::eScoreWrong;
        }
    }
    // Still eCarried means that no record uses this model, so it is one of the extras and counts
    // as wrong.
    if (item->mState == ObjectEntity::eCarried)
        item->mState = ObjectEntity::ePlacedWrong;
}

// Makes sounds only; the press that ends a player's building is read in UpdateStateGamePlayer.
int MiniGameCharacterCreation::OnCompleteButtonCallBack(WGWidget *, WGEventType type,
                                                        WGInput::eButtons button, void *)
{
    if (type == WG_EVENT_ENTER || type == WG_EVENT_EXIT)
        playSound("S_MENU_EMPTY_CLICK", 0);
    else if (type == WG_EVENT_PRESS && button == WGInput::A)
        playSound("S_MENU_CURSOR_OVER", 0);
    return 1;
}
