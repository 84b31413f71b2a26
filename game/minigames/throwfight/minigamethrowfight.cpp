// The throw fights' game mode: configuration, life cycle, the state machine and the
// HUD pictures; the players' ducks, throws and hits, the projectiles' flights, the
// screen splashes and the hit boxes.
#include "game/minigames/throwfight/minigamethrowfight.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "engine/3d/scene/zo_obj3d.h"
#include "engine/base/zo_actor.h"
#include "engine/classes/zo_actor.h"
#include "engine/classes/zo_driver.h"
#include "engine/data/zo_field.h"
#include "framework/we_input.h"
#include "framework/we_picture.h"
#include "framework/wg_app.h"
#include "framework/wg_camera.h"
#include "framework/wg_cursor.h"
#include "framework/wg_image.h"
#include "framework/wg_input.h"
#include "framework/wg_minigame.h"
#include "framework/wg_screen.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_sprite.h"
#include "framework/wg_utils.h"
#include "game/core/character.h"
#include "game/core/coregame.h"
#include "game/core/dizozegame.h"
#include "game/core/entity.h"
#include "game/core/ingamescreen.h"
#include "game/core/uimanager.h"

namespace
{

// Spine, head and hand dummy objects by character model name.
struct ModelRow {
    const char *models[4];
    const char *spine;
    const char *head;
    const char *dummy;
};
// Four model variants share one skeleton, so each row lists them together with the bone names
// common to them. A new character model has to be added here, or its lookups return no bone names
// and it can neither hold a projectile nor get proper hit boxes.
const ModelRow kModels[] = {
    {{"jardiniere_model_WF", "Jardiniere_Model_Alt", "jardiniere_model_Hiver",
      "Jardiniere_Model_Alt_Hiver"},
     "Jardiniaire_Spine0",
     "Jardiniaire_Head",
     "Dummy_Balloon_Jardiniere"},
    {{"jardinier_model_WF", "Jardinier_Model_Alt", "jardinier_model_Hiver",
      "Jardinier_Model_Hiver_Alt"},
     "Jardinier_Spine0",
     "Jardinier_Head",
     "Dummy_Balloon_Jardinier"},
    {{"boy1_model_WF", "boy1_model_Alt", "boy1_model_Hiver", "boy1_model_Alt_Hiver"},
     "Boy1_Spine0",
     "Boy1_Head",
     "Dummy_Balloon"},
    {{"Girl1_model_WF", "Girl1_model_Alt", "Girl1_model_Hiver", "Girl1_model_Hiver_Alt"},
     "Spine0",
     "Head",
     "Dummy_Balloon_Girl1"},
};

// The match ignores letter case, as the table itself mixes styles. A null or unlisted model gives
// nullptr, which the three name getters turn into an empty string.
const ModelRow *rowOf(const char *model)
{
    if (!model)
        return nullptr;
    for (const ModelRow &row : kModels)
        for (const char *m : row.models)
            if (strcasecmp(m, model) == 0)
                return &row;
    return nullptr;
}

void playSound(const char *name, int loop)
{
    WGSoundManager::getinstance()->PlaySound(name, loop, 0, 1.0f, 0, nullptr, 0.0f);
}

bool isAnim(WGEntity *e, const char *name)
{
    return e && e->mCurrentAnimName && std::strcmp(e->mCurrentAnimName, name) == 0;
}

float progress(WGEntity *e)
{
    return e ? e->GetAnimProgress() : 0.0f;
}

// Frenzy calls this with mFrenzyCharacterScale when it begins and with 1.0 when it ends. Entities
// without an actor are left alone.
void scaleActor(WGEntity *e, float factor)
{
    if (e && e->GetActor())
        WGUtils::Scale3DObject(zo_actor::getparentclass(e->GetActor()), factor);
}

// A null object gives a default vector instead of an error, so callers can pass on the result of
// FindDummy unchecked.
zo_vector3d objectPos(zo_tobj3d *o)
{
    zo_vector3d v;
    if (o)
        zo_obj3d_getpos(o, &v.x, &v.y, &v.z);
    return v;
}

zo_vector3d objectSize(zo_tobj3d *o)
{
    zo_vector3d v;
    if (o)
        zo_obj3d_getsize(o, &v.x, &v.y, &v.z);
    return v;
}

void hideAll(std::vector<WGImage *> &images)
{
    for (WGImage *image : images)
        image->SetVisible(0);
}

} // namespace

// Evaluates a cubic Bezier curve: u = 0 gives mStart, u = 1 gives mTarget, and the two control
// points only pull on the path between. At u = 0.5 the weights are 0.125, 0.375, 0.375 and 0.125.
// The value of u is not clamped, so anything above 1 runs past the target.
zo_vector3d MiniGameThrowFight::ThrowingObject::PositionAt(float u) const
{
    const float v = 1.0f - u;
    return VecScale(mStart, v * v * v) + VecScale(mControl1, 3.0f * u * v * v) +
           VecScale(mControl2, 3.0f * u * u * v) + VecScale(mTarget, u * u * u);
}

// Both player records exist in every mode, but mPlayers points only at those taking part. The
// pointers lead into this object's own array, so the object must not be copied or moved.
MiniGameThrowFight::MiniGameThrowFight(MiniGameMode::Mode mode, unsigned int level, MiniGameId id)
    : MiniGame(MiniGameIdentityOf(id), int(level)), mMode(mode)
{
    mPlayerRecords[0].mSplashDuration = 500.0f;
    mPlayerRecords[1].mSplashDuration = 500.0f;
    mPlayers.push_back(&mPlayerRecords[0]);
    if (mode == MiniGameMode::eMultiPlayer)
        mPlayers.push_back(&mPlayerRecords[1]);
    // the countdown's first frame already runs it
    mCountdownStep = eCountdownStartAndUpdate;
}

// Splash lists already emptied by DropSplashImages have nothing left to delete here; only pictures
// still listed are freed.
MiniGameThrowFight::~MiniGameThrowFight()
{
    for (sPlayer &p : mPlayerRecords) {
        for (WGImage *image : p.mSplashImages)
            delete image;
        p.mSplashImages.clear();
    }
    for (ThrowingObject *r : mFlying)
        delete r;
    mFlying.clear();
    // The HUD arrays are walked through pointers to their first elements, so deleting and nulling
    // act on the members themselves.
    for (WEPicture **set :
         {mFrenzyPanel, mFrenzyFill, mAmmoPicture, mNormalPanel, mNormalFill, mBackPicture})
        for (int i = 0; i < 2; i++) {
            delete set[i];
            set[i] = nullptr;
        }
    for (AIEntityParameters *&p : mParameters) {
        delete p;
        p = nullptr;
    }
}

int MiniGameThrowFight::SplashFrame(float time, float duration)
{
    // With a 500 ms splash, 250 ms gives 16 * 250 / 500 = 8 before the clamp. The clamp is needed
    // because the full duration rounds to 16, and the result is used as a picture index. A
    // duration of zero or less stays on frame 0.
    const int f = duration > 0.0f ? WGUtils::Round(16.0f * time / duration) : 0;
    return f < 0 ? 0 : (f > kSplashFrames - 1 ? kSplashFrames - 1 : f);
}

// Flights and splashes both advance by this value, so a change of mGameSpeed slows or speeds them
// together. Without an application object the speed counts as 1.
float MiniGameThrowFight::FrameMs()
{
    const float speed = g_pApp ? g_pApp->mGameSpeed : 1.0f;
    return float(zo_driver::getftimer()) * speed;
}

// Empty names are refused because the name getters return "" for an unknown model; the caller then
// sees nullptr, as for a missing entity.
zo_tobj3d *MiniGameThrowFight::FindDummy(WGEntity *entity, const char *name)
{
    if (!entity || !name || !*name)
        return nullptr;
    return entity->GetObjectFromModel(name);
}

const char *MiniGameThrowFight::GetPlayerDummyName(const char *modelName)
{
    const ModelRow *row = rowOf(modelName);
    return row ? row->dummy : "";
}

const char *MiniGameThrowFight::GetSpineName(const char *modelName)
{
    const ModelRow *row = rowOf(modelName);
    return row ? row->spine : "";
}

const char *MiniGameThrowFight::GetHeadName(const char *modelName)
{
    const ModelRow *row = rowOf(modelName);
    return row ? row->head : "";
}

const char *MiniGameThrowFight::GetModelSpineName(int i, bool player) const
{
    // The same index means a player record or an opponent depending on the flag, and each has its
    // own limit. An index out of range or an empty slot ends as an empty name.
    const WGEntity *e = player
                            ? (i >= 0 && i < 2 ? (WGEntity *)mPlayerRecords[i].mCharacter : nullptr)
                            : (i >= 0 && i < kMaxOpponents ? mOpponents[i] : nullptr);
    return e ? GetSpineName(e->mModelName.getstrbuffer()) : "";
}

const char *MiniGameThrowFight::GetModelHeadName(int i, bool player) const
{
    const WGEntity *e = player
                            ? (i >= 0 && i < 2 ? (WGEntity *)mPlayerRecords[i].mCharacter : nullptr)
                            : (i >= 0 && i < kMaxOpponents ? mOpponents[i] : nullptr);
    return e ? GetHeadName(e->mModelName.getstrbuffer()) : "";
}

// CalculPositionThrowBall passes a flight's target index straight in, so a bad index or a player
// without a character must yield a default position here.
zo_vector3d MiniGameThrowFight::GetPlayerPosition(int i) const
{
    if (i < 0 || i > 1 || !mPlayerRecords[i].mCharacter)
        return zo_vector3d();
    return mPlayerRecords[i].mCharacter->mPosition;
}

// --- configuration -------------------------------------------------------------------

void MiniGameThrowFight::ReadConfigFiles(const char *gameplayPath, const char *levelFolder,
                                         const char *aiFolder, bool coneInDegrees)
{
    // The gameplay file comes first because its opponent count sets how many AI files are read
    // from the level file further down.
    zo_tfield *field = WGUtils::CreateFieldFromFile(gameplayPath);
    mSpriteSetListPath = WGUtils::GetTextFromField(field, "SPRITESET_LIST_PATH");
    mSoundListPath = WGUtils::GetTextFromField(field, "SOUNDS_LIST_PATH");
    mFontListPath = WGUtils::GetTextFromField(field, "FONTS_LIST_PATH");
    // three opponents, shelters and parameter records at most
    int count = WGUtils::GetIntFromField(field, "NB_PLAYER_IA", -1);
    mOpponentCount = count < 0 ? 0 : (count > kMaxOpponents ? kMaxOpponents : count);
    // The list is sized to the clamped count, so InitAICharacters can index it with any opponent
    // number below mOpponentCount.
    mBushPositions.assign(size_t(mOpponentCount), zo_vector3d());
    for (int i = 0; i < mOpponentCount; i++) {
        // These keys count from 0, giving BUISSIN_IA_0 for the first opponent, while the AI_FILE_
        // keys below count from 1.
        zo_string key("BUISSIN_IA_");
        key.appenddec(i);
        mBushPositions[size_t(i)] = WGUtils::GetVectorFromField(field, key.getstrbuffer());
    }
    mPlayerShelterPos[0] = WGUtils::GetVectorFromField(field, "BUISSON_POS_PLAYER1");
    mPlayerShelterPos[1] = WGUtils::GetVectorFromField(field, "BUISSON_POS_PLAYER2");
    mCameraPos = WGUtils::GetVectorFromField(field, "POS_CAMERA");
    mCameraAngles = WGUtils::GetVectorFromField(field, "ORIENTATION_CAM");
    mCameraPosMulti = WGUtils::GetVectorFromField(field, "POS_CAMERA_MULTI");
    mCameraAnglesMulti = WGUtils::GetVectorFromField(field, "ORIENTATION_CAM_MULTI");
    if (field)
        zo_field_free(field);

    // The difficulty picks the file: level 3 reads "level3.cfg". The name is appended directly, so
    // levelFolder must already end with its separator.
    zo_string levelPath(levelFolder);
    levelPath.append("level");
    levelPath.appenddec(GetDifficultyLevel());
    levelPath.append(".cfg");
    field = WGUtils::CreateFieldFromFile(levelPath.getstrbuffer());
    mBallSpeed = WGUtils::GetFloatFromField(field, "BALL_SPEED", -1);
    mScoreRequired = WGUtils::GetIntFromField(field, "SCORE_REQUIRED", -1);
    mGameTime = WGUtils::GetFloatFromField(field, "GAME_TIME", -1);
    mScorePerHit = WGUtils::GetIntFromField(field, "SCORE_PER_HIT", -1);
    mFrenzyIncreasePerHit = WGUtils::GetFloatFromField(field, "FRENZY_INCREASE_PER_HIT", -1);
    mFrenzyDecreasePerHit = WGUtils::GetFloatFromField(field, "FRENZY_DECREASE_PER_HIT", -1);
    mFrenzyModeDecreasePerThrow =
        WGUtils::GetFloatFromField(field, "FRENZY_MODE_DECREASE_PER_THROW", -1);
    mFrenzyModeDecreasePerHit =
        WGUtils::GetFloatFromField(field, "FRENZY_MODE_DECREASE_PER_HIT", -1);
    mFrenzyCharacterScale = WGUtils::GetFloatFromField(field, "FRENZY_CHARACTER_SCALE", -1);
    for (int i = 0; i < mOpponentCount; i++) {
        zo_string key("AI_FILE_");
        key.appenddec(i + 1);
        WEString path(aiFolder);
        path.append(WGUtils::GetTextFromField(field, key.getstrbuffer()).getstrbuffer());
        // Records from an earlier read are freed before being replaced, so the configuration can
        // be read again without leaking them.
        delete mParameters[i];
        mParameters[i] =
            new AIEntityParameters(AIEntityParameters::Read(path.getstrbuffer(), coneInDegrees));
    }
    if (field)
        zo_field_free(field);
}

// --- life cycle --------------------------------------------------------------------

void MiniGameThrowFight::Load()
{
    // The opponent loop and the three loads below use the count, parameters and list paths that
    // ReadConfigFiles fills, so the configuration has to be in place before them.
    SetConfigFile();
    CreateEntities();
    for (int i = 0; i < mOpponentCount; i++)
        mOpponents[i] = AIEntity::Create(
            mParameters[i] ? mParameters[i]->mModelConfig.getstrbuffer() : "", nullptr, -1);
    LoadSpriteSets(mSpriteSetListPath);
    LoadSounds(mSoundListPath);
    LoadFonts(mFontListPath);
}

// Goes through all slots rather than mOpponentCount, and nulls each pointer so that a second call
// finds nothing to free. The parameter records go too; a later InitAICharacters would fall back to
// default parameters.
void MiniGameThrowFight::DeleteOpponents()
{
    for (int i = 0; i < kMaxOpponents; i++) {
        // While a mini-game is current, the opponent is removed through its DeleteEntity; a plain
        // delete serves only when there is none.
        if (mOpponents[i] && g_pMiniGame)
            g_pMiniGame->DeleteEntity(mOpponents[i]);
        else
            delete mOpponents[i];
        mOpponents[i] = nullptr;
        delete mParameters[i];
        mParameters[i] = nullptr;
    }
}

void MiniGameThrowFight::Unload()
{
    // flights point at pooled actors: none outlives the pools
    for (ThrowingObject *r : mFlying)
        delete r;
    mFlying.clear();
    // The hands hold pool indices, which mean nothing once the spawn manager has unloaded its
    // pools.
    for (sPlayer &p : mPlayerRecords)
        p.mHand.clear();
    mSpawnManager.Unload();
    WGSoundManager::getinstance()->FadeOutAndStop(GetIdentity().music, 1000.0f);
}

void MiniGameThrowFight::CreateScreens(const char *)
{
    // a second build (the root mode's screens are built twice) replaces the screen, which
    // would take the splash pictures still standing on it along
    DropSplashImages();
    MiniGame::CreateScreens("HUD_SNOWTHROW");
    for (int i = 0; i < PlayerCount(); i++) {
        sPlayer &p = Player(i);
        // A single player's splash is placed around the middle at 128; with two players the
        // positions are 40 and 178, one for each side.
        const float X = mMode == MiniGameMode::eMultiPlayer ? 40.0f + 138.0f * float(i) : 128.0f;
        for (int k = 0; k < kSplashFrames; k++) {
            zo_string name("splash");
            name.appenddec(k);
            // A missing sprite gives a picture of zero size instead of being skipped, so the list
            // keeps one entry per frame number.
            WGSprite *sprite = WGSpriteSetManager::getinstance()->GetSprite(name.getstrbuffer());
            const zo_vector2d size = sprite ? WGUtils::GetUnitSizeFromRealSize(zo_vector2d(
                                                  sprite->GetWidth(), sprite->GetHeight()))
                                            : zo_vector2d(0.0f, 0.0f);
            WGImageDesc desc;
            desc.name = name.getstrbuffer();
            desc.spriteName = name.getstrbuffer();
            desc.width = 1.6f * size.x;
            desc.height = 1.6f * size.y;
            desc.z = zo_driver::getznearlimit() + 23.0f;
            desc.x = X - size.x / 2.0f;
            desc.y = 128.0f - size.y / 2.0f;
            WGImage *image = new WGImage;
            image->Create(&desc);
            image->SetVisible(0);
            if (mMainScreen)
                mMainScreen->AddWidget(image);
            // Pictures are pushed in frame order, because UpdateSplash and UpdateAIHit use the
            // frame number directly as the index into this list.
            p.mSplashImages.push_back(image);
        }
    }
    if (mMainScreen)
        mMainScreen->Display();
}

// Only empty slots are filled, so repeated calls keep the existing pictures. Both players' sets
// are made even in single-player mode, and all six kinds together, which is why Render can judge
// by the frenzy panel alone.
void MiniGameThrowFight::CreatePictures()
{
    for (WEPicture **set :
         {mFrenzyPanel, mFrenzyFill, mAmmoPicture, mNormalPanel, mNormalFill, mBackPicture})
        for (int i = 0; i < 2; i++)
            if (!set[i])
                set[i] = new WEPicture;
}

void MiniGameThrowFight::Start()
{
    MiniGame::Start();
    // The pictures have to exist before the sprite loop below, which uses them without a null
    // test.
    CreatePictures();
    for (sPlayer *p : mPlayers)
        if (p->mCharacter)
            p->mCharacter->PlayAnim("Idle", true, true);
    for (int i = 0; i < PlayerCount(); i++) {
        zo_string n;
        // Sprite names count players from 1, so index 0 gets "frenzy1" and "frenzybar1".
        n.appenddec(i + 1);
        zo_string panel("frenzy");
        panel.append(n);
        mFrenzyPanel[i]->SetSprite(panel.getstrbuffer());
        if (i == 1)
            mFrenzyFill[i]->mMirrored = !mFrenzyFill[i]->mMirrored;
        zo_string fill("frenzybar");
        fill.append(n);
        mFrenzyFill[i]->SetSprite(fill.getstrbuffer());
    }
    // Pooled projectiles start hidden.
    mSpawnManager.SetDisplayOfAllList(false);
    playSound(GetIdentity().music, 1);
}

void MiniGameThrowFight::InitCursors()
{
    WGCursor *cursors = WGCursor::getinstance();
    const zo_vector2d size(29.0f, 29.0f);
    // Each player has a single target sprite, set below for all four cursor states, so a change of
    // state does not alter the pointer's look.
    static const char *const sprites[2] = {"Player1_Target", "Player2_Target"};
    const int count = mMode == MiniGameMode::eMultiPlayer ? 2 : 1;
    // one pointer per player; the in-game screens put this count back when they close
    cursors->SetNbrCursors(count);
    for (int i = 0; i < count; i++) {
        for (WGCursor::eCursorState s :
             {WGCursor::eStandard, WGCursor::eAim, WGCursor::eSelected, WGCursor::eWaiting})
            cursors->SetStateSprite(s, const_cast<char *>(sprites[i]), i);
        cursors->SetDimension(size, i);
        // This is only the starting opacity; DuckPlayer later switches between 127 when ducked and
        // 255 when standing.
        cursors->SetAlpha(192, i);
    }
}

void MiniGameThrowFight::InitAICharacters()
{
    for (int i = 0; i < mOpponentCount; i++) {
        if (!mOpponents[i])
            continue;
        // Opponents are placed relative to their bush, 100 units further along z and 10 to the
        // side, so moving a bush in the configuration moves its opponent too.
        const zo_vector3d at = mBushPositions[size_t(i)] + zo_vector3d(10.0f, 0.0f, 100.0f);
        // An opponent without a parameter record still gets initialised, with default parameters.
        // It also receives this object, which gives it access to the game mode.
        mOpponents[i]->Init(at, mParameters[i] ? *mParameters[i] : AIEntityParameters(), mMode,
                            this);
        mOpponents[i]->mSplashDuration = 500.0f;
    }
}

// Puts every active player back to standing, with no score, gauge, frenzy or pending throw, and
// starts the round only after that. The HUD clock is set from mGameTime, so the configuration must
// have been read.
void MiniGameThrowFight::Init()
{
    MiniGame::Init();
    if (UIManager *hud = UIManager::getexistinginstance())
        hud->Set(mGameTime);
    InitializeCamera();
    InitCursors();
    InitializeEntitiesPosition();
    InitAICharacters();
    for (int i = 0; i < PlayerCount(); i++) {
        sPlayer &p = Player(i);
        p.mIndex = i;
        p.mStanding = 1;
        p.mScore = 0;
        hideAll(p.mSplashImages);
        p.mSplashFrame = 0;
        // These three flags carry a throw or reload across frames; one left over from an earlier
        // round would set off an action the player did not ask for.
        p.mReleasePending = p.mReloadPending = p.mThrowPending = false;
        p.mSplashPlaying = p.mFrenzy = false;
        p.mGauge = 0;
        p.mColor = eColorNone;
    }
    StartRound();
}

// Takes the pictures off the screen and forgets the pointers in one go, so that neither the
// destructor nor UpdateSplash touches them afterwards. Both records are covered whatever the mode,
// and the opponents drop their own.
void MiniGameThrowFight::DropSplashImages()
{
    for (sPlayer &p : mPlayerRecords) {
        for (WGImage *image : p.mSplashImages)
            RemoveWidget(image);
        p.mSplashImages.clear();
    }
    for (AIEntity *o : mOpponents)
        if (o)
            o->RemoveSplashImage(mMainScreen);
}

void MiniGameThrowFight::Clear()
{
    DropSplashImages();
    ClearHudAndRelease();
}

// --- states --------------------------------------------------------------------------

void MiniGameThrowFight::SetState(int state)
{
    // Only these two states have entry code here. Any other value is ignored and leaves mGameState
    // as it was.
    if (state == eStateScreen)
        InitStateInGameScreen();
    else if (state == eStateCountdown)
        InitStateStart();
}

// The score is the only in-game screen shown from here; for any other screen kind the round starts
// at once and the screen state is never entered.
void MiniGameThrowFight::InitStateInGameScreen()
{
    if (mScreenKind != eScreenScore) {
        StartRound();
        return;
    }
    mGameState = eStateScreen;
    if (mInGameScreenManager)
        mInGameScreenManager->InitAndProcessInGameScreen(this, InGameScreen::eScore, RoundScore(0),
                                                         RoundScore(1));
}

void MiniGameThrowFight::InitStateStart()
{
    mGameState = eStateCountdown;
}

void MiniGameThrowFight::Update()
{
    hud()->Update();
    UpdateCamera();
    StepRound();
    MiniGame::Update();
}

// Runs one frame of play in a fixed order: due releases, flights, reloads, throws reaching their
// release point, then input. A throw that passes the release point in one frame therefore leaves
// the hand in the next, from the position stored in mThrowStart.
void MiniGameThrowFight::UpdateGame()
{
    UpdateSplash();
    for (int i = 0; i < PlayerCount(); i++) {
        sPlayer &p = Player(i);
        // The hand must hold something, because the trajectory code takes its front element
        // without checking.
        if (p.mReleasePending && !p.mHand.empty())
            InitializeProjectileTrajectory(p, i);
    }
    CalculPositionThrowBall();
    for (int i = 0; i < PlayerCount(); i++) {
        sPlayer &p = Player(i);
        // The projectile appears in the hand once the ducking animation has passed 35. The flag is
        // cleared even if LinkProjectile finds nothing available, so the next attempt needs
        // another duck. Frenzy players are reloaded by ManageFrenzyMode instead.
        if (p.mReloadPending && !p.mFrenzy && progress(p.mCharacter) > 35.0f) {
            LinkProjectile(p);
            p.mReloadPending = false;
        }
    }
    for (int i = 0; i < PlayerCount(); i++) {
        sPlayer &p = Player(i);
        // The press only starts the animation; the ball is let go at 22, when the hand position is
        // recorded. Ducking or being hit before that clears mThrowPending and so cancels the
        // throw.
        if (p.mThrowPending && !p.mFrenzy && progress(p.mCharacter) > 22.0f) {
            InitializeInitThrowPosition(p, i);
            p.mThrowPending = false;
            p.mReleasePending = true;
        }
    }
    UpdateControllerInput();
    ManageFrenzyMode();
    UIManager *hud = UIManager::getinstance();
    // When the clock reaches zero, projectiles and splashes are hidden before the end display is
    // set up, so they do not stay visible behind it. The scores are still refreshed afterwards in
    // the same frame.
    if (hud->GetTimeLeft() == 0.0f) {
        mSpawnManager.SetDisplayOfAllList(false);
        for (sPlayer &p : mPlayerRecords)
            hideAll(p.mSplashImages);
        hud->InitGameEnd(0, 0, false, 0.0f, 0.0f, false, false, 20000.0f);
        WGSoundManager::getinstance()->StopSound("background");
        EndPlay();
    }
    if (mMode == MiniGameMode::eMultiPlayer)
        hud->UpdateScoreMulti(mPlayerRecords[0].mScore, mPlayerRecords[1].mScore);
    else
        hud->UpdateScoreSingle(mPlayerRecords[0].mScore);
}

void MiniGameThrowFight::UpdateQuit()
{
    // Only the first player's A button leaves the game, even with two players; in single-player
    // mode the second score is sent as 0.
    if (DizozeGame::GetControllerInput(0, WGInput::A, WEInputDevice::ButtonState::JustPressed)) {
        if (mMode == MiniGameMode::eMultiPlayer)
            SendEventMiniGameEnd(mPlayerRecords[0].mScore, mPlayerRecords[1].mScore);
        else
            SendEventMiniGameEnd(mPlayerRecords[0].mScore, 0);
    }
}

// --- HUD pictures ------------------------------------------------------------------

void MiniGameThrowFight::PlaceFrenzyBar()
{
    for (int i = 0; i < PlayerCount(); i++) {
        if (!mFrenzyPanel[i])
            continue;
        // Centres the panel on x = 40 for the first player and 210 for the second. A panel 60 wide
        // gives left edges of 10 and 180. All six pictures share the position, so their artwork
        // has to line up by itself.
        const int w = int(mFrenzyPanel[i]->GetWidth());
        const zo_vector2d at(float(40 - w / 2 + 170 * i), 190.0f);
        for (WEPicture *p : {mFrenzyPanel[i], mFrenzyFill[i], mAmmoPicture[i], mNormalPanel[i],
                             mNormalFill[i], mBackPicture[i]})
            p->SetPosition(at);
        mAmmoPicture[i]->SetZOrder(zo_driver::getznearlimit() + 12.0f);
    }
}

void MiniGameThrowFight::UpdateFrenzyBarProgression(int i)
{
    if (i < 0 || i > 1 || !mNormalFill[i] || !mFrenzyFill[i])
        return;
    // A gauge of 25 draws a quarter of the bar. The normal and frenzy fills are both updated, so
    // the one that appears when frenzy begins or ends already has the right length.
    const float r = float(mPlayerRecords[i].mGauge) / 100.0f;
    // The first player's bar is cut from the left corner and the second's from the right, which
    // makes the two mirror each other.
    if (i == 0) {
        mNormalFill[i]->DrawPartSpriteWidthFromTLCorner(r);
        mFrenzyFill[i]->DrawPartSpriteWidthFromTLCorner(r);
    } else {
        mNormalFill[i]->DrawPartSpriteWidthFromTRCorner(r);
        mFrenzyFill[i]->DrawPartSpriteWidthFromTRCorner(r);
    }
}

void MiniGameThrowFight::Render()
{
    MiniGame::Render();
    for (int i = 0; i < PlayerCount(); i++) {
        // The pictures are made in Start, so nothing is drawn for a player until then.
        if (!mFrenzyPanel[i])
            continue;
        if (Player(i).mFrenzy) {
            mFrenzyPanel[i]->Render();
            mFrenzyFill[i]->Render();
        } else {
            mNormalPanel[i]->Render();
            mNormalFill[i]->Render();
        }
        mAmmoPicture[i]->Render();
        mBackPicture[i]->Render();
    }
    if (UIManager *hud = UIManager::getexistinginstance())
        hud->Render();
    if (mInGameScreenManager)
        mInGameScreenManager->Render();
}

// --- players -----------------------------------------------------------------------

void MiniGameThrowFight::UpdateControllerInput()
{
    for (int i = 0; i < PlayerCount(); i++) {
        sPlayer &p = Player(i);
        if (DizozeGame::GetControllerInput(i, WGInput::B,
                                           WEInputDevice::ButtonState::JustPressed)) {
            // A duck is refused during the early part of a throw, up to 22, so that the animation
            // can reach its release point. After that the player may duck straight away.
            if (isAnim(p.mCharacter, "Throw") || isAnim(p.mCharacter, "Frenzy")) {
                if (progress(p.mCharacter) > 22.0f)
                    DuckPlayer(p, true);
            } else {
                DuckPlayer(p, true);
            }
        }
        if (DizozeGame::GetControllerInput(i, WGInput::B, WEInputDevice::ButtonState::JustReleased))
            DuckPlayer(p, false);
        // Standing is tested after the duck handling, so pressing A and B in the same frame ducks,
        // if the duck is allowed, and does not throw.
        if (p.mStanding &&
            DizozeGame::GetControllerInput(i, WGInput::A, WEInputDevice::ButtonState::JustPressed))
            UpdatePlayer(p, i);
    }
}

// Ducking is also how a player reloads: it raises mReloadPending, and UpdateGame attaches the
// projectile once the animation is far enough along. In frenzy there is no such reload, only other
// animations.
void MiniGameThrowFight::DuckPlayer(sPlayer &p, bool duck)
{
    Character *c = p.mCharacter;
    if (duck) {
        WGCursor::getinstance()->SetAlpha(127, p.mIndex);
        if (!p.mFrenzy) {
            p.mReloadPending = true;
            if (c) {
                // Someone still holding a projectile just goes down; an empty hand plays the
                // reload animation. LinkProjectile makes the same distinction and ignores the
                // request if a projectile is attached.
                c->PlayAnim(p.mProjectileAttached ? "IdleToDuck" : "DuckReload", false, true);
                c->PlayAnimAfterCurrentEnds("DuckIdle");
            }
        } else if (c) {
            c->PlayAnim("FrenzyDuck", false, true);
            c->PlayAnimAfterCurrentEnds("FrenzyDuckIdle");
        }
        // Drops a throw that has not reached its release point. mReleasePending is left alone, so
        // a ball already due to leave still flies.
        p.mThrowPending = false;
        p.mStanding = 0;
        return;
    }
    if (!p.mFrenzy) {
        // A running reload animation is not cut short when the button is let go, because
        // UpdateGame waits for its progress before attaching the projectile.
        if (c && !isAnim(c, "DuckReload"))
            c->PlayAnim("DuckToIdle", false, true);
        if (c)
            c->PlayAnimAfterCurrentEnds("Idle");
    } else if (c) {
        c->PlayAnim("FrenzyDuckToIdle", false, true);
        c->PlayAnimAfterCurrentEnds("FrenzyIdle");
    }
    p.mStanding = 1;
    WGCursor::getinstance()->SetAlpha(255, p.mIndex);
}

// Fills an empty hand from the pool. Outside frenzy this also requires mProjectileAttached to be
// false; in frenzy that flag is ignored. Without a dummy object or a free projectile it returns
// with the player's state unchanged.
void MiniGameThrowFight::LinkProjectile(sPlayer &p)
{
    if (!(p.mFrenzy || !p.mProjectileAttached) || !p.mHand.empty() || !p.mCharacter)
        return;
    zo_tobj3d *dummy =
        FindDummy(p.mCharacter, GetPlayerDummyName(p.mCharacter->mModelName.getstrbuffer()));
    if (!dummy)
        return;
    int index = 0;
    zo_tactor *projectile = mSpawnManager.GetAvailableProjectile(p.mColor, index);
    if (!projectile)
        return;
    if (p.mCharacter->GetActor())
        zo_actor_link(projectile, p.mCharacter->GetActor(), dummy, dummy, dummy);
    // The hand keeps the pool index rather than the actor; the flight later uses it to fetch the
    // actor and to give the slot back.
    p.mHand.push_back(index);
    p.mProjectileAttached = true;
}

// Begins a throw but does not launch it. It needs a projectile in hand and no throw already under
// way, so repeated presses during the windup do nothing.
void MiniGameThrowFight::UpdatePlayer(sPlayer &p, int i)
{
    if (p.mThrowPending || p.mHand.empty())
        return;
    p.mProjectileAttached = false;
    // Reaching the lower limit has no effect yet; the check that ends frenzy follows at release,
    // in InitializeProjectileTrajectory.
    if (p.mFrenzy)
        p.mGauge = ChangeGauge(p.mGauge, -mFrenzyModeDecreasePerThrow);
    playSound("S_MG_SB_THROW", 0);
    PlayAnimForAThrow(p);
    // The aim is fixed at the press, so moving the cursor during the windup does not change where
    // the ball goes.
    p.mAimPoint = WGCursor::getinstance()->GetCenteredPosition(i);
    p.mThrowPending = true;
    p.mReleasePending = false;
}

// The names "Throw" and "Frenzy" are also tested by UpdateControllerInput, UpdateAIHit and
// ManageFrenzyMode to recognise a throw in progress, so they have to be changed together.
void MiniGameThrowFight::PlayAnimForAThrow(sPlayer &p)
{
    if (!p.mCharacter)
        return;
    if (!p.mFrenzy) {
        p.mCharacter->PlayAnim("Throw", false, false);
        p.mCharacter->PlayAnimAfterCurrentEnds("Idle");
    } else {
        p.mCharacter->PlayAnim("Frenzy", false, false);
        p.mCharacter->PlayAnimAfterCurrentEnds("FrenzyIdle");
    }
}

void MiniGameThrowFight::InitializeInitThrowPosition(sPlayer &p, int i)
{
    if (i < 0 || i > 1 || !p.mCharacter)
        return;
    zo_tobj3d *dummy =
        FindDummy(p.mCharacter, GetPlayerDummyName(p.mCharacter->mModelName.getstrbuffer()));
    // The dummy's position is relative to the character, whose own position is added. It is taken
    // while the throwing pose is current, because the flight starts one frame later.
    mThrowStart[i] = objectPos(dummy) + p.mCharacter->mPosition;
}

// Used when the gauge runs out, either through throwing or through being hit. It leaves the gauge,
// the hand and the throw flags to the caller.
void MiniGameThrowFight::EndFrenzy(sPlayer &p)
{
    p.mFrenzy = false;
    if (p.mCharacter) {
        p.mCharacter->PlayAnim("FrenzyToIdle", false, false);
        p.mCharacter->PlayAnimAfterCurrentEnds("Idle");
    }
    scaleActor(p.mCharacter, 1.0f);
}

// Turns the stored aim into a flight: a ray from the camera gives the target, a box test decides
// in advance whether an opponent can be hit, and the projectile moves from the hand into mFlying.
// The caller must have checked that the hand is not empty.
void MiniGameThrowFight::InitializeProjectileTrajectory(sPlayer &p, int i)
{
    auto *r = new ThrowingObject;
    p.mReleasePending = false;
    const zo_vector3d D = VecScale(WGUtils::CursorToWorldRayDirection(p.mAimPoint), 1900.0f);
    const zo_vector3d E =
        g_pMiniGame && g_pMiniGame->mCamera ? g_pMiniGame->mCamera->mPosition : zo_vector3d();
    // The ball flies to the far end of the 1900-unit ray even when an opponent is in the way; the
    // hit is detected as it passes that opponent.
    r->mTarget = E + D;
    r->mAimed = 0;
    for (int j = 0; j < mOpponentCount; j++) {
        // The boxes are those last stored by PostRenderCallback. If several lie on the ray, the
        // lowest opponent index wins, not the nearest one.
        if (mOpponents[j] &&
            WGUtils::IntersectBox(E, D, mOpponents[j]->mBoxMax, mOpponents[j]->mBoxMin)) {
            r->mAimed = 1;
            r->mTargetIndex = j;
            break;
        }
    }
    const zo_vector3d S = mThrowStart[i < 0 || i > 1 ? 0 : i];
    r->mStart = S;
    // The control points sit at a quarter and half of the way, with y lowered by 100 and 200 to
    // bend the path. From (0, 0, 0) to (0, 0, 1000) they are (0, -100, 250) and (0, -200, 500),
    // and halfway through the flight the ball is at (0, -112.5, 406.25).
    r->mControl1 = S + VecScale(VecSub(r->mTarget, S), 0.25f);
    r->mControl1.y -= 100.0f;
    r->mControl2 = S + VecScale(VecSub(r->mTarget, S), 0.5f);
    r->mControl2.y -= 200.0f;
    r->mElapsed = 0.0f;
    r->mDuration = 1000.0f;
    r->mActive = 1;
    r->mThrower = i;
    // Recorded before the gauge is charged, since this very throw may end frenzy. UpdatePlayerHit
    // reads it so that a ball thrown in frenzy never refills the gauge.
    r->mFrenzyThrow = p.mFrenzy;
    const int index = p.mHand.front();
    p.mHand.pop_front();
    r->mProjectileIndex = index;
    r->mActor = mSpawnManager.GetActorInList(index);
    // The link to the hand has to go before the flight sets the position itself, or the actor
    // would stay tied to the character.
    if (r->mActor)
        zo_actor_unlink(r->mActor);
    mFlying.push_back(r);
    if (p.mFrenzy) {
        p.mGauge = ClampGauge(ChangeGauge(p.mGauge, -mFrenzyModeDecreasePerThrow));
        UpdateFrenzyBarProgression(i);
        if (p.mGauge <= kGaugeMin)
            EndFrenzy(p);
    }
}

// Moves all flights, decides each aimed one once as it reaches its target's depth, and returns
// projectiles to the pool when their time is up. Landed flights are only noted in the loop and
// erased afterwards, so the indices stay valid while it runs.
void MiniGameThrowFight::CalculPositionThrowBall()
{
    const float ms = FrameMs();
    std::vector<int> landed;
    for (size_t n = 0; n < mFlying.size(); n++) {
        ThrowingObject *r = mFlying[n];
        r->mElapsed += ms;
        // The last step can go past 1, for example 1010 / 1000 = 1.01. That position serves only
        // the depth test, as a finished flight is no longer moved.
        const float u = r->mDuration > 0.0f ? r->mElapsed / r->mDuration : 1.0f;
        const zo_vector3d P = r->PositionAt(u);
        if (r->mAimed && !r->mResolved) {
            // Throwers 0 and 1 are the players, whose balls travel towards larger z; all others
            // aim at a player and travel the opposite way, hence the reversed comparison below.
            if (r->mThrower < 2) {
                AIEntity *o = r->mTargetIndex >= 0 && r->mTargetIndex < kMaxOpponents
                                  ? mOpponents[r->mTargetIndex]
                                  : nullptr;
                if (o && P.z > o->mPosition.z) {
                    UpdatePlayerHit(r);
                    // Set even if UpdatePlayerHit refused the hit, so an opponent who could not be
                    // hit as the ball passed is not struck by it later.
                    r->mResolved = true;
                }
            } else if (P.z < GetPlayerPosition(r->mTargetIndex).z) {
                UpdateAIHit(r);
                r->mResolved = true;
            }
        }
        if (r->mElapsed >= r->mDuration) {
            if (r->mActor)
                zo_actor_setdisplayoff(r->mActor);
            r->mActive = 0;
            // The slot is released only at the end of the flight. A ball that has hit is merely
            // hidden and keeps its slot until then.
            mSpawnManager.SetAvailableProjectile(r->mProjectileIndex);
            landed.push_back(int(n));
            r->mElapsed = 0.0f;
        } else if (r->mActor) {
            zo_actor_setpos(r->mActor, P.x, P.y, P.z);
        }
    }
    // highest list position first, so the lower positions stay valid
    std::sort(landed.begin(), landed.end(), ChangeOrder);
    for (int n : landed) {
        delete mFlying[size_t(n)];
        mFlying.erase(mFlying.begin() + n);
    }
}

// Whether the opponent can be hit is asked at the moment of passing, not when the ball was thrown.
// A refused hit leaves the ball visible and changes neither score nor gauge.
void MiniGameThrowFight::UpdatePlayerHit(ThrowingObject *r)
{
    const int o = r->mTargetIndex;
    AIEntity *opponent = o >= 0 && o < kMaxOpponents ? mOpponents[o] : nullptr;
    if (!opponent || !opponent->IsCanBeHit() || r->mThrower < 0 || r->mThrower > 1)
        return;
    if (r->mActor)
        zo_actor_setdisplayoff(r->mActor);
    opponent->mHit = true;
    opponent->PlayAnim("Hit", true, true);
    opponent->PlayAnimAfterCurrentEnds("Idle");
    sPlayer &p = mPlayerRecords[r->mThrower];
    p.mScore += mScorePerHit;
    if (!p.mFrenzy && !r->mFrenzyThrow)
        p.mGauge = ChangeGauge(p.mGauge, mFrenzyIncreasePerHit);
    // Clamped before the comparison and before the bar is drawn, since the gain per hit may
    // overshoot the maximum.
    p.mGauge = ClampGauge(p.mGauge);
    if (p.mGauge >= kGaugeMax && !p.mFrenzy) {
        p.mFrenzy = true;
        if (p.mCharacter) {
            p.mCharacter->PlayAnim("IdleToFrenzy", false, false);
            p.mCharacter->PlayAnimAfterCurrentEnds("FrenzyIdle");
        }
        // Entering frenzy drops a throw still in its windup. The projectile stays in mHand, ready
        // for the next press.
        p.mProjectileAttached = false;
        p.mThrowPending = false;
        scaleActor(p.mCharacter, mFrenzyCharacterScale);
    }
    UpdateFrenzyBarProgression(r->mThrower);
    playSound("S_MG_SB_HIT", 0);
}

// Here the target index is a player, not an opponent. Standing is checked on arrival, so a player
// who ducks in time loses nothing and the ball flies on.
void MiniGameThrowFight::UpdateAIHit(ThrowingObject *r)
{
    const int k = r->mTargetIndex;
    if (k < 0 || k >= PlayerCount())
        return;
    sPlayer &p = Player(k);
    if (!p.mStanding)
        return;
    p.mGauge =
        ChangeGauge(p.mGauge, p.mFrenzy ? -mFrenzyModeDecreasePerHit : -mFrenzyDecreasePerHit);
    p.mSplashPlaying = true;
    if (size_t(p.mSplashFrame) < p.mSplashImages.size())
        p.mSplashImages[size_t(p.mSplashFrame)]->SetVisible(1);
    // Restarting the clock makes a second hit during a splash play the whole effect again instead
    // of letting the first run out.
    p.mSplashTime = 0.0f;
    Character *c = p.mCharacter;
    // A hit before 22 interrupts the throw while the projectile is still in the hand. UpdatePlayer
    // had already cleared mProjectileAttached, so it is set again; otherwise the next duck would
    // play the reload animation for a full hand.
    if ((isAnim(c, "Throw") || isAnim(c, "Frenzy")) && progress(c) < 22.0f) {
        p.mProjectileAttached = true;
        p.mReleasePending = false;
        p.mThrowPending = false;
    }
    if (c) {
        c->PlayAnim(p.mFrenzy ? "FrenzyHit" : "Hit", false, false);
        c->PlayAnimAfterCurrentEnds(p.mFrenzy ? "FrenzyIdle" : "Idle", false);
    }
    p.mGauge = ClampGauge(p.mGauge);
    // Comes after the hit animation was chosen, so a hit that empties the gauge ends up playing
    // the return from frenzy instead.
    if (p.mGauge <= kGaugeMin && p.mFrenzy)
        EndFrenzy(p);
    UpdateFrenzyBarProgression(k);
    if (r->mActor)
        zo_actor_setdisplayoff(r->mActor);
    playSound("S_MG_SB_HIT", 0);
}

void MiniGameThrowFight::UpdateSplash()
{
    const float ms = FrameMs();
    for (int i = 0; i < PlayerCount(); i++) {
        sPlayer &p = Player(i);
        if (!p.mSplashPlaying)
            continue;
        p.mSplashTime += ms;
        if (p.mSplashTime > p.mSplashDuration) {
            p.mSplashTime = 0.0f;
            p.mSplashFrame = 0;
            hideAll(p.mSplashImages);
            p.mSplashPlaying = false;
            // The rumble lasts as long as the splash and is stopped with it.
            if (CoreGame *core = CoreGame::Get())
                core->StopWiimoteRumble(p.mIndex);
            continue;
        }
        const int frame = SplashFrame(p.mSplashTime, p.mSplashDuration);
        // The old frame is hidden before the new one is shown, so one picture at a time is
        // visible. The size tests cover a list emptied by DropSplashImages while a splash is still
        // running.
        if (size_t(p.mSplashFrame) < p.mSplashImages.size())
            p.mSplashImages[size_t(p.mSplashFrame)]->SetVisible(0);
        p.mSplashFrame = frame;
        if (size_t(frame) < p.mSplashImages.size())
            p.mSplashImages[size_t(frame)]->SetVisible(1);
    }
}

// Takes over reloading and release timing for players in frenzy, whom the loops in UpdateGame
// skip. Reloading needs no ducking here: an empty hand is refilled as soon as the throw animation
// is over.
void MiniGameThrowFight::ManageFrenzyMode()
{
    for (int i = 0; i < PlayerCount(); i++) {
        sPlayer &p = Player(i);
        if (!p.mFrenzy)
            continue;
        if (isAnim(p.mCharacter, "Frenzy")) {
            const float at = progress(p.mCharacter);
            // Frenzy throws let go at 8 instead of 22, which allows a faster rhythm.
            // InitializeProjectileTrajectory launches the ball in the next frame.
            if (at > 8.0f && at < 100.0f && p.mThrowPending) {
                InitializeInitThrowPosition(p, i);
                p.mThrowPending = false;
                p.mReleasePending = true;
                p.mProjectileAttached = false;
            }
        } else if (p.mHand.empty()) {
            // If no projectile is free, the hand stays empty and the link is tried again on the
            // following frames.
            LinkProjectile(p);
            p.mThrowPending = false;
            p.mReloadPending = false;
            p.mProjectileAttached = true;
        }
    }
}

// --- hit boxes ---------------------------------------------------------------------

void MiniGameThrowFight::PostRenderCallback(zo_actor *actor)
{
    // Hit boxes are refreshed only during play, each time the actor of an opponent or player has
    // been drawn, so they follow the animated pose. InitializeProjectileTrajectory relies on the
    // opponents' boxes.
    if (mGameState != eStatePlay || !actor)
        return;
    zo_tactor *drawn = actor->getbaseclass();
    for (int j = 0; j < mOpponentCount; j++) {
        AIEntity *o = mOpponents[j];
        if (!o || o->GetActor() != drawn)
            continue;
        zo_tobj3d *spine = FindDummy(o, GetModelSpineName(j, false));
        zo_tobj3d *head = FindDummy(o, GetModelHeadName(j, false));
        const zo_vector3d ss = objectSize(spine), S = objectPos(spine) + o->mPosition;
        const zo_vector3d hs = objectSize(head), H = objectPos(head) + o->mPosition;
        // The box is widened to 3.3 spine widths on each side: a spine at x = 100 that is 10 wide
        // gives 67 to 133. The 1.1 scales the y coordinate itself rather than the height, so a
        // head top at -170 becomes -187.
        const zo_vector3d mn(S.x - 3.3f * ss.x, 1.1f * (H.y - hs.y), S.z);
        const zo_vector3d mx(S.x + 3.3f * ss.x, S.y, S.z + ss.z);
        o->SetBoundingMin(mn);
        o->SetBoundingMax(mx);
        const WGCamera *camera = g_pMiniGame ? g_pMiniGame->mCamera : nullptr;
        o->SetTopLeftCorner(WGUtils::Convert3DPositionToScreenPosition(camera, mn));
        // Projected at the near depth S.z instead of the box's far side, so both screen corners
        // lie in the same plane.
        o->SetBottomRightCorner(WGUtils::Convert3DPositionToScreenPosition(
            camera, zo_vector3d(S.x + 3.3f * ss.x, S.y, S.z)));
        return;
    }
    for (int i = 0; i < PlayerCount(); i++) {
        sPlayer &p = Player(i);
        if (!p.mCharacter || p.mCharacter->GetActor() != drawn)
            continue;
        zo_tobj3d *spine = FindDummy(p.mCharacter, GetModelSpineName(i, true));
        zo_tobj3d *head = FindDummy(p.mCharacter, GetModelHeadName(i, true));
        const zo_vector3d ss = objectSize(spine), S = objectPos(spine) + p.mCharacter->mPosition;
        const zo_vector3d hs = objectSize(head), H = objectPos(head) + p.mCharacter->mPosition;
        // Players get a tighter box than opponents: one spine width to each side and no extra
        // factor at the head.
        p.mBoxMin = zo_vector3d(S.x - ss.x, H.y - hs.y, S.z);
        p.mBoxMax = zo_vector3d(S.x + ss.x, S.y, S.z + ss.z);
        return;
    }
}
