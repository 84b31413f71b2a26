// The fruit-harvesting game mode: the tuning file, the characters and baskets, the
// fruit pools and spawn points, the catches and scores, and the end.
#include "game/minigames/fruitharvesting/minigamefruitharvesting.h"

#include "engine/3d/core/zo_eng3d.h"
#include "engine/classes/zo_actor.h"
#include "engine/classes/zo_string.h"
#include "engine/data/zo_field.h"
#include "framework/we_input.h"
#include "framework/wg_camera.h"
#include "framework/wg_input.h"
#include "framework/wg_minigame.h"
#include "framework/wg_screen.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_utils.h"
#include "game/core/dizozegame.h"
#include "game/core/entity.h"
#include "game/core/ingamescreen.h"
#include "game/core/profile.h"
#include "game/core/uimanager.h"

namespace
{

// a stopwatch that never runs out
const float kForever = 2147483648.0f;
// Characters' places from the reference point, and their scale (the baskets' too).
const zo_vector3d kPlayerOneOffset(-80.0f, -7.0f, -150.0f);
const zo_vector3d kPlayerTwoOffset(80.0f, -7.0f, -140.0f);
const float kScale = 0.3f;
// Where a basket hangs from its character facing +x; facing -x the x is mirrored.
const zo_vector3d kBasketOffset(17.0f, -28.0f, 0.0f);
const zo_vector3d kSkyBoxPosition(0.0f, 0.0f, 6000.0f);

// The position in this table is the fruit kind: Load files the fruits made from entry k in
// mPools[k], and AddFruit takes them out by FruitType, so the order must follow that enum.
const char *const kFruitFiles[3] = {"config/Objects/apple_red.cfg",
                                    "config/Objects/apple_rotten.cfg",
                                    "config/Objects/apple_gold.cfg"};
const char kBasketFile[] = "config/Objects/basket_model.cfg";
const char kSkyBoxFile[] = "config/Objects/scene_FruitsHarvesting.cfg";
const char kHitSound[] = "S_MG_FR_HIT";

zo_vector3d minus(const zo_vector3d &a, const zo_vector3d &b)
{
    return zo_vector3d(a.x - b.x, a.y - b.y, a.z - b.z);
}

// A count of the tuning file kept within 0..64 (a negative value reads as 0).
int clampCount(int n)
{
    // For example -3 gives 0, 10 stays 10 and 100 gives 64.
    return n < 0
               ? 0
               : (n > MiniGameFruitHarvesting::kMaxCount ? MiniGameFruitHarvesting::kMaxCount : n);
}

// A float truncated to int, kept within the int range first.
int truncated(float v)
{
    // NaN is the one value that differs from itself; it has no int value, so it reads as 0.
    if (!(v == v))
        return 0;
    // 2147483520 is the largest float below 2 to the 31st. Converting a float beyond the int range
    // is undefined in C++, so both ends are handled before the cast.
    if (v >= 2147483520.0f)
        return 2147483647;
    if (v <= -2147483648.0f)
        return -2147483647 - 1;
    return int(v);
}

// Sets the common scale on the entity's 3D object. An entity that is null or has no actor is left
// alone.
void scale(WGEntity *entity)
{
    if (entity && entity->GetActor())
        WGUtils::Scale3DObject(zo_actor::getparentclass(entity->GetActor()), kScale);
}

// The costume of a chosen character: garden avatars 0..7 and 8..15 both map to 24..31.
int costumeOf(int character)
{
    // Characters 3 and 11 both give 27.
    return character < 8 ? character + 24 : character + 16;
}

} // namespace

const char *MiniGameFruitHarvesting::TuningPath(unsigned int level)
{
    switch (level) {
    case 0:
        return "config/MiniGame/gameplay/FruitHarvesting_1bronze.cfg";
    case 1:
        return "config/MiniGame/gameplay/FruitHarvesting_2silver.cfg";
    case 2:
        return "config/MiniGame/gameplay/FruitHarvesting_3gold.cfg";
    default:
        return "config/MiniGame/gameplay/FruitHarvesting.cfg";
    }
}

MiniGameFruitHarvesting::MiniGameFruitHarvesting(MiniGameMode::Mode mode, unsigned int level)
    : MiniGame(MiniGameIdentityOf(eGameFruitHarvesting), int(level)), mTreeActorName(""),
      mMode(mode), mSpriteSetListPath(""), mSoundListPath(""), mFontListPath("")
{
    mCountdown = new WETimer;
    mSpawnTimer = new WETimer;
    // The field stays open for the life of the mode: Load reads the settings from it, and
    // InitSpawns goes back to it at each Init.
    mTuning = WGUtils::CreateFieldFromFile(TuningPath(level));
    InitLocalValues();
    mSpawns = new FruitHarvestingSpawnManager;
}

MiniGameFruitHarvesting::~MiniGameFruitHarvesting()
{
    // a mode deleted without its Clear still gives its entities back
    DeleteEntities();
    // Unload sets the pointer to null, so a sky box already given back there is not deleted a
    // second time here.
    if (mSkyBox && g_pMiniGame)
        g_pMiniGame->DeleteEntity(mSkyBox);
    else
        delete mSkyBox;
    delete mCountdown;
    delete mSpawnTimer;
    if (mTuning)
        zo_field_free(mTuning);
    // Fruits in play hold pointers to this manager's spawn points, so the manager goes after
    // DeleteEntities has dropped them.
    delete mSpawns;
}

// Resets the scores alone. The constructor and Restart both call it, so anything added here also
// happens on a restart.
void MiniGameFruitHarvesting::InitLocalValues()
{
    mScore[0] = 0;
    mScore[1] = 0;
}

void MiniGameFruitHarvesting::LoadConfig()
{
    zo_tfield *f = mTuning;
    mSpriteSetListPath = WGUtils::GetTextFromField(f, "SPRITESET_LIST_PATH");
    mSoundListPath = WGUtils::GetTextFromField(f, "SOUNDS_LIST_PATH");
    mFontListPath = WGUtils::GetTextFromField(f, "FONTS_LIST_PATH");
    mScoreRequired = WGUtils::GetIntFromField(f, "SCORE_REQUIRED", 0);
    mTreeActorName = WGUtils::GetTextFromField(f, "TREE_ACTOR_NAME");
    mLevelTime = WGUtils::GetIntFromField(f, "LEVEL_TIME", 0);
    // Read as a float and cut to a whole number, so 3.9 gives 3. Characters and baskets both get
    // this same value.
    mPlayerSpeed = truncated(WGUtils::GetFloatFromField(f, "PLAYER_SPEED", 0));
    mMinSpawnTime = WGUtils::GetFloatFromField(f, "MIN_FRUIT_SPAWN_TIME", 0);
    mMaxSpawnTime = WGUtils::GetFloatFromField(f, "MAX_FRUIT_SPAWN_TIME", 0);
    // Cut to a whole number first, then limited: 2.9 gives 2 and 100 gives 64. Load creates this
    // many fruits of each kind, so the limit also bounds the pools.
    mMaxFruits = clampCount(truncated(WGUtils::GetFloatFromField(f, "MAX_FRUITS", 0)));
    mStartupFruits = WGUtils::GetIntFromField(f, "STARTUP_FRUITS_NUMBER", 0);
    mGoldenRatio = WGUtils::GetIntFromField(f, "GOLDEN_FRUITS_RATIO", 0);
    mInfestedRatio = WGUtils::GetIntFromField(f, "INFESTED_FRUITS_RATIO", 0);
    mPoints[FruitHarvestingFruit::eRegular] = WGUtils::GetIntFromField(f, "PTS_REGULAR_FRUIT", 0);
    mPoints[FruitHarvestingFruit::eInfested] = WGUtils::GetIntFromField(f, "PTS_INFESTED_FRUIT", 0);
    mPoints[FruitHarvestingFruit::eGolden] = WGUtils::GetIntFromField(f, "PTS_GOLDEN_FRUIT", 0);
    mHoldingTime = WGUtils::GetIntFromField(f, "FRUITS_HOLDING_TIME", 0);
    mAnimatingTime = WGUtils::GetIntFromField(f, "FRUITS_ANIMATING_TIME", 0);
    mReference = WGUtils::GetVectorFromField(f, "REFERENCE_POINT");
    mCamOffsetInit = WGUtils::GetVectorFromField(f, "CAM_POS_OFFSET_INIT");
    mCamOffsetFinal = WGUtils::GetVectorFromField(f, "CAM_POS_OFFSET_FINAL");
    mCamAngleInit = WGUtils::GetVectorFromField(f, "CAM_ANGLE_INIT");
    mCamAngleFinal = WGUtils::GetVectorFromField(f, "CAM_ANGLE_FINAL");
}

// Rebuilds the spawn points from numbered keys in the tuning field. It needs mReference, so
// LoadConfig must have run before it.
void MiniGameFruitHarvesting::InitSpawns()
{
    // a restarted game reads its points again
    mSpawns->RemoveAll();
    const int n = clampCount(WGUtils::GetIntFromField(mTuning, "TOTAL_FRUIT_SPAWN_POINTS", 0));
    const int zOffset = WGUtils::GetIntFromField(mTuning, "FRUIT_SPAWN_POINT_Z_OFFSET", 0);
    static const char *const suffixes[4] = {"_X_POS", "_Y_POS", "_RESPAWN_TIME", "_FRUIT_SPEED"};
    for (int i = 0; i < n; i++) {
        int values[4];
        for (int k = 0; k < 4; k++) {
            // For point 2 the four keys run from FRUIT_SPAWN_POINT_2_X_POS to
            // FRUIT_SPAWN_POINT_2_FRUIT_SPEED. The values land in the order of the suffixes, which
            // the AddSpawn call below relies on.
            zo_string key("FRUIT_SPAWN_POINT_");
            key.appenddec(i);
            key.append(suffixes[k]);
            values[k] = WGUtils::GetIntFromField(mTuning, key.getstrbuffer(), 0);
        }
        // The points share one depth: a reference z of 0 with an offset of -150 puts them all at z
        // -150.
        mSpawns->AddSpawn(
            zo_vector3d(float(values[0]), float(values[1]), mReference.z + float(zOffset)),
            float(values[2]), values[3]);
    }
}

void MiniGameFruitHarvesting::Load()
{
    // Must come first: the fruit count and the list paths used below are filled in here.
    LoadConfig();
    mBaskets[0] = FruitHarvestingBasket::Create(kBasketFile, nullptr, -1);
    if (mMode == MiniGameMode::eMultiPlayer) {
        mBaskets[1] = FruitHarvestingBasket::Create(kBasketFile, nullptr, -1);
        GameGlobals *g = GameGlobals::getinstance();
        mCharacters[0] =
            DizozeGame::LoadFruitHarvestingCharacter(costumeOf(g->mPlayerOneCharacter));
        mCharacters[1] =
            DizozeGame::LoadFruitHarvestingCharacter(costumeOf(g->mPlayerTwoCharacter));
        DizozeGame::LoadCharacterEmotionSpriteSet(g->mPlayerOneCharacter);
        DizozeGame::LoadCharacterEmotionSpriteSet(g->mPlayerTwoCharacter);
    } else {
        ProfileManager *profiles = ProfileManager::getinstance();
        Profile *p = profiles->GetCurrentProfile();
        // Without a current profile avatar 0 is used, which gives costume 24.
        mCharacters[0] = DizozeGame::LoadFruitHarvestingCharacter(costumeOf(p ? p->mAvatar : 0));
    }
    // Each kind gets the full count, so any mix of kinds up to mMaxFruits can be in play. A
    // maximum of 2 asks for 6 fruits. One that fails to load is left out of its pool.
    for (int i = 0; i < mMaxFruits; i++)
        for (int kind = 0; kind < 3; kind++)
            if (FruitHarvestingFruit *fruit =
                    FruitHarvestingFruit::Create(kFruitFiles[kind], nullptr, -1))
                mPools[kind].push_back(fruit);
    mSkyBox = SkyBox::Create(kSkyBoxFile, nullptr, -1);
    LoadSpriteSets(mSpriteSetListPath);
    LoadSounds(mSoundListPath);
    LoadFonts(mFontListPath);
}

void MiniGameFruitHarvesting::CreateScreens(const char *)
{
    // The name passed in is ignored; this mode has one HUD of its own.
    MiniGame::CreateScreens("HUD_FruitHarvesting");
}

void MiniGameFruitHarvesting::PlaceBasket(FruitHarvestingBasket *basket,
                                          MiniGameFruitsHarvestingCharacter *character)
{
    if (!basket || !character)
        return;
    // The basket is placed for a character facing +x, then mirrored for any other angle. With the
    // character at x 10 it hangs at 27 or at -7. The y offset is negative because y grows
    // downward.
    zo_vector3d at = character->mPosition + kBasketOffset;
    if (character->mAngles[1] != zo_eng3d_degtoang(90.0f))
        at.x = character->mPosition.x - kBasketOffset.x;
    basket->Move(at);
}

void MiniGameFruitHarvesting::Init()
{
    MiniGame::Init();
    const zo_vector3d offsets[2] = {kPlayerOneOffset, kPlayerTwoOffset};
    for (int i = 0; i < PlayerCount(); i++) {
        if (!mCharacters[i])
            continue;
        // The last argument makes player one face +x and player two face -x, so the two start
        // turned toward each other.
        mCharacters[i]->Init(mReference + offsets[i], 0, 0, 0, float(mPlayerSpeed), mReference,
                             mCamFinalPosition, i == 0);
        scale(mCharacters[i]);
    }
    if (mBaskets[0] && mCharacters[0]) {
        // Player one starts facing +x, so the offset applies unmirrored: -80 + 17 puts the basket
        // at x -63.
        mBaskets[0]->Init(mCharacters[0]->mPosition + kBasketOffset, 0, 0, 0);
        scale(mBaskets[0]);
    }
    if (PlayerCount() == 2 && mBaskets[1]) {
        // The origin is only a temporary place. PlaceBasket moves the basket to player two's
        // mirrored side, at 80 - 17 = 63 from the reference point.
        mBaskets[1]->Init(zo_vector3d(), 0, 0, 0);
        PlaceBasket(mBaskets[1], mCharacters[1]);
        scale(mBaskets[1]);
    }
    InitSpawns();
    mCountdown->Init(float(mLevelTime), 0, 1, "FHCountdown", 0, nullptr, nullptr, nullptr, nullptr);
    // This timer is read for its elapsed time, so it gets a length that play does not reach.
    mSpawnTimer->Init(kForever, 0, 1, "FHSpawnTimer", 0, nullptr, nullptr, nullptr, nullptr);
    mNextSpawnDelay = WGUtils::Rand(mMinSpawnTime, mMaxSpawnTime);
    if (mSkyBox)
        mSkyBox->Init(kSkyBoxPosition, 0, 0, 0);
    if (mMainScreen)
        mMainScreen->Display();
    hud()->Init(mMainScreen, mMode, false, false);
    hud()->Set(float(mLevelTime));
    // Everything is hidden first, then the three items this mode uses are shown; the other order
    // would hide them again.
    hud()->SetAllItemVisible(false);
    hud()->SetItemVisible(UIManager::eStartCountdown, true);
    hud()->SetItemVisible(UIManager::eScorePanels, true);
    hud()->SetItemVisible(UIManager::eGameTimer, true);
    for (MiniGameFruitsHarvestingCharacter *c : mCharacters)
        if (c)
            c->PlayAnim("Idle", true, true);
    StartRound();
}

void MiniGameFruitHarvesting::Start()
{
    MiniGame::Start();
    WGSoundManager::getinstance()->PlaySound(GetIdentity().music, 1, 1, 1.0f, 0, nullptr, 0.0f);
}

void MiniGameFruitHarvesting::Unload()
{
    WGSoundManager::getinstance()->FadeOutAndStop(GetIdentity().music, 1000.0f);
    if (mSkyBox && g_pMiniGame)
        g_pMiniGame->DeleteEntity(mSkyBox);
    else
        delete mSkyBox;
    // Cleared so that the destructor does not delete the sky box again.
    mSkyBox = nullptr;
}

// Zeroes the scores, sets the HUD up afresh with the full level time, and puts the state directly
// at the countdown. Fruits and spawn points are not touched here.
void MiniGameFruitHarvesting::Restart()
{
    InitLocalValues();
    hud()->Clear();
    hud()->Init(mMainScreen, mMode, false, false);
    hud()->Set(float(mLevelTime));
    mGameState = eStateCountdown;
}

// Turning comes before moving, and the basket is placed last. Move picks the run or run-back
// animation from the facing, and PlaceBasket needs both the new facing and the position after the
// walk limits were applied.
void MiniGameFruitHarvesting::UpdatePlayerInput()
{
    const int turnedPlusX = zo_eng3d_degtoang(90.0f);
    const int turnedMinusX = zo_eng3d_degtoang(270.0f);
    for (int i = 0; i < PlayerCount(); i++) {
        MiniGameFruitsHarvestingCharacter *c = mCharacters[i];
        if (!c)
            continue;
        const float input = DizozeGame::GetControllerInputVector(i, DizozeGame::eInputPad).x;
        const bool turn =
            DizozeGame::GetControllerInput(i, WGInput::A,
                                           WEInputDevice::ButtonState::JustPressed) ||
            DizozeGame::GetControllerInput(i, WGInput::B, WEInputDevice::ButtonState::JustPressed);
        // Either button flips the facing. An angle that is neither of the two becomes the -x one.
        if (turn)
            c->mAngles[1] = c->mAngles[1] == turnedMinusX ? turnedPlusX : turnedMinusX;
        c->Move(input);
        PlaceBasket(mBaskets[i], c);
    }
}

void MiniGameFruitHarvesting::AddFruit()
{
    // The point is taken before the kind is drawn. With no free point nothing is added and no
    // fruit leaves a pool.
    FruitHarvestingSpawn *spawn = mSpawns->DeactivateRandomActiveSpawn();
    if (!spawn)
        return;
    // One draw decides the kind by stacked ranges with strict upper ends. With an infested ratio
    // of 20 and a golden ratio of 10, draws 1 to 19 are infested, 20 to 29 golden and the rest
    // regular. With both at 0 every fruit is regular.
    const int r = WGUtils::Rand(1, 100);
    FruitHarvestingFruit::FruitType kind = FruitHarvestingFruit::eRegular;
    if (r < mInfestedRatio)
        kind = FruitHarvestingFruit::eInfested;
    else if (r < mInfestedRatio + mGoldenRatio)
        kind = FruitHarvestingFruit::eGolden;
    std::deque<FruitHarvestingFruit *> &pool = mPools[kind];
    if (pool.empty()) {
        // more start-up fruits than the pools hold: the point stays free
        mSpawns->GiveBack(spawn);
        return;
    }
    FruitHarvestingFruit *fruit = pool.back();
    // The fruit keeps its spawn point, which UpdateGame reads back when the fruit is done.
    fruit->Init(spawn->GetPosition(), 0, 0, 0, spawn, kind, mHoldingTime, mAnimatingTime);
    // A caught fruit went back to its pool hidden, so it has to be shown again on reuse.
    fruit->SetVisible(true);
    // turned a quarter: a rim pushes it along z
    if (kind == FruitHarvestingFruit::eInfested)
        fruit->mAngles[1] = 2048;
    mFruits.push_back(fruit);
    pool.pop_back();
}

void MiniGameFruitHarvesting::IncrementScore(int player, FruitHarvestingFruit::FruitType kind)
{
    // A kind outside the table is worth 0 points instead of reading past the array.
    const int points = kind >= 0 && kind < 3 ? mPoints[kind] : 0;
    int32_t &score = mScore[player == 0 ? 0 : 1];
    // Added in 64 bits so the sum cannot overflow before it is limited. A score of 10 with a fruit
    // worth -20 becomes 0, not -10.
    const int64_t sum = int64_t(score) + points;
    score = sum < 0 ? 0 : (sum > 2147483647 ? 2147483647 : int32_t(sum));
    WGSoundManager::getinstance()->PlaySound(kHitSound, 0, 0, 1.0f, 0, nullptr, 0.0f);
}

// One frame of play. Spawn points come first, so one whose wait is over can take a fruit in this
// same frame; input comes before the fruits, so catches are tested against the baskets' new
// places.
void MiniGameFruitHarvesting::UpdateGame()
{
    mSpawns->Update();
    UpdatePlayerInput();
    // Fruits still hanging count toward the maximum. While the game is full the timer runs on, so
    // an overdue fruit is added on the first frame with room.
    if (mSpawnTimer->GetTime() > mNextSpawnDelay && int(mFruits.size()) < mMaxFruits) {
        AddFruit();
        mNextSpawnDelay = WGUtils::Rand(mMinSpawnTime, mMaxSpawnTime);
        mSpawnTimer->Restart();
    }
    const bool two = PlayerCount() == 2;
    // The index advances only when the fruit stays; after an erase the next fruit has moved into
    // the same place.
    for (size_t i = 0; i < mFruits.size();) {
        FruitHarvestingFruit *fruit = mFruits[i];
        // A fruit whose sequence has not started is not tested. It is started at the bottom of the
        // loop, so its first test is one frame later.
        if (fruit->SequenceActivated() && mBaskets[0]) {
            const zo_vector3d centre = fruit->mPosition;
            const float r = fruit->GetRadius();
            // This call also sets the basket's last-scored flag, which is read below before the
            // next fruit overwrites it. A fruit accepts only one push, so if both rims touch it
            // the first basket's counts.
            fruit->SetCollisionForce(
                mBaskets[0]->CheckCameraRelativeCollisionWithSphere(centre, r));
            if (two && mBaskets[1])
                fruit->SetCollisionForce(
                    mBaskets[1]->CheckCameraRelativeCollisionWithSphere(centre, r));
            // A caught fruit that had bounced keeps falling and may stay inside the basket for
            // several frames; this flag makes it score once.
            if (!fruit->mScoredAfterBounce) {
                bool scored[2] = {mBaskets[0]->IsLastFruitScored(),
                                  two && mBaskets[1] && mBaskets[1]->IsLastFruitScored()};
                // Overlapping baskets can both catch one fruit, so a draw leaves a single scorer.
                if (scored[0] && scored[1]) {
                    // 0 gives the fruit to player 2
                    if (WGUtils::Rand(0, 1) == 0)
                        scored[0] = false;
                    else
                        scored[1] = false;
                }
                for (int p = 0; p < 2; p++)
                    if (scored[p]) {
                        IncrementScore(p, fruit->GetFruitType());
                        // A fruit that never bounced is done at once, so the check below recycles
                        // it in this same frame. A bounced one falls on, hidden, until it lands.
                        fruit->TriggerFruitScored();
                        fruit->SetVisible(false);
                    }
            }
        }
        // Reached by caught fruits as well as dropped ones. The point begins its respawn wait now,
        // and the fruit returns to the pool of its own kind, since its model is fixed.
        if (fruit->IsMissed()) {
            mSpawns->ReactivateSpawn(fruit->GetSpawnPoint());
            mPools[fruit->GetFruitType()].push_back(fruit);
            mFruits.erase(mFruits.begin() + long(i));
            continue;
        }
        if (!fruit->SequenceActivated())
            fruit->StartSequence();
        i++;
    }
    if (two)
        hud()->UpdateScoreMulti(mScore[0], mScore[1]);
    else
        hud()->UpdateScoreSingle(mScore[0]);
    // Tested after the fruits, so a catch made in the last frame still counts.
    if (mCountdown->GetTimeLeft() == 0.0f) {
        EndPlay();
        hud()->InitGameEnd(0, 0, false, 0.0f, 0.0f, false, false, 20000.0f);
    }
}

void MiniGameFruitHarvesting::StartCountdown()
{
    // The offsets are subtracted: a reference of 0,0,0 and an offset of 0,90,400 put the camera at
    // 0,-90,-400, above the ground and back from the tree. It is stored even when there is no
    // camera.
    mCamFinalPosition = minus(mReference, mCamOffsetFinal);
    if (WGCamera *cam = camera())
        cam->SetCameraTravel(minus(mReference, mCamOffsetInit), mCamAngleInit, mCamFinalPosition,
                             mCamAngleFinal);
}

void MiniGameFruitHarvesting::StartPlay()
{
    // The maximum is not checked here; the free spawn points and the pools limit how many fruits
    // really appear.
    for (int i = 0; i < mStartupFruits; i++)
        AddFruit();
    for (int i = 0; i < PlayerCount(); i++)
        if (mBaskets[i])
            mBaskets[i]->Start(mPlayerSpeed);
    mCountdown->Start();
    mSpawnTimer->Start();
}

void MiniGameFruitHarvesting::UpdateEnd()
{
    // The flag keeps a hanging fruit from shaking loose once play is over. This runs on each frame
    // of the end state.
    for (FruitHarvestingFruit *fruit : mFruits)
        fruit->mStaysOnTree = true;
    // Both places are visited whatever the mode; in a one-player game the second is null and
    // skipped.
    for (int i = 0; i < 2; i++) {
        if (mBaskets[i])
            mBaskets[i]->Disable();
        if (mCharacters[i])
            mCharacters[i]->Disable();
    }
}

void MiniGameFruitHarvesting::Update()
{
    hud()->Update();
    UpdateRound();
}

void MiniGameFruitHarvesting::Render()
{
    MiniGame::Render();
    RenderHudAndScreen();
}

// Gives back baskets, characters and fruits, then empties the pointers and lists, so a second
// call, such as the destructor's after Clear, finds nothing to delete. A fruit is either in
// mFruits or in one pool, so it is dropped once.
void MiniGameFruitHarvesting::DeleteEntities()
{
    auto drop = [](WGEntity *e) {
        if (!e)
            return;
        // The global may already be null when the destructor runs; the entity is then deleted
        // directly.
        if (g_pMiniGame)
            g_pMiniGame->DeleteEntity(e);
        else
            delete e;
    };
    for (int i = 0; i < 2; i++) {
        drop(mBaskets[i]);
        mBaskets[i] = nullptr;
        drop(mCharacters[i]);
        mCharacters[i] = nullptr;
    }
    for (FruitHarvestingFruit *f : mFruits)
        drop(f);
    mFruits.clear();
    for (std::deque<FruitHarvestingFruit *> &pool : mPools) {
        while (!pool.empty()) {
            drop(pool.back());
            pool.pop_back();
        }
    }
}

void MiniGameFruitHarvesting::Clear()
{
    // The sky box is not among these; Unload or the destructor gives it back.
    DeleteEntities();
    ClearHudAndRelease();
}
