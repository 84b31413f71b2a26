// The butterfly-catching game mode: the level file, the life cycle, the states and the
// frame of play.
#include "game/minigames/butterfly/minigamebutterfly.h"

#include <string>

#include "engine/classes/zo_actor.h"
#include "engine/classes/zo_driver.h"
#include "engine/classes/zo_eng3d.h"
#include "engine/data/zo_field.h"
#include "framework/wg_app.h"
#include "framework/wg_camera.h"
#include "framework/wg_cursor.h"
#include "framework/wg_minigame.h"
#include "framework/wg_screen.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_utils.h"
#include "game/core/dizozegame.h"
#include "game/core/entity.h"
#include "game/core/gameglobals.h"
#include "game/core/ingamescreen.h"
#include "game/core/uimanager.h"
#include "game/minigames/butterfly/butterflynet.h"

namespace
{

// The position in this table is the colour index: SetConfigFile reads entry c into mColours[c], so
// BLUE fills 0 and PINK fills 4. Reordering the names would silently give one colour the points,
// speeds and presence of another.
const char *const kColourKeys[MiniGameButterfly::eColourCount] = {"BLUE", "RED", "GREEN",
                                                                  "DARKBLUE", "PINK"};

// Returned by value so that callers can pass c_str() straight into a read: the temporary lives
// until the end of that call. "RED" with "_BUTTERFLY_SCORE_VALUE" gives
// "RED_BUTTERFLY_SCORE_VALUE".
std::string key(const char *prefix, const char *suffix)
{
    return std::string(prefix) + suffix;
}

} // namespace

// Only the path of the level file is put together here; reading it waits for SetConfigFile. Level
// 3 for one player gives "config/MiniGame/Butterfly/level3.cfg", while two players share
// levelMP.cfg whatever the level number is.
MiniGameButterfly::MiniGameButterfly(MiniGameMode::Mode mode, int level)
    : MiniGame(MiniGameIdentityOf(eGameButterfly), level), mMode(mode)
{
    mStarEmitter = new WEParticle2dEmitter;
    mLevelFile = "config/MiniGame/Butterfly/level";
    if (mode == MiniGameMode::eMultiPlayer)
        mLevelFile.append("MP");
    else
        mLevelFile.appenddec(level);
    mLevelFile.append(".cfg");
}

MiniGameButterfly::~MiniGameButterfly()
{
    // An inserted emitter has to leave the particle manager before the delete below, or the
    // manager would keep a pointer to freed memory.
    if (mEmitterInserted)
        RemoveStarEmitter();
    delete mStarEmitter;
}

// Reads the whole level file into the members. Counts that size an array or a loop are clamped
// here, so the play code can use them without checking again. It can run more than once on the
// same object.
void MiniGameButterfly::SetConfigFile()
{
    zo_tfield *field = WGUtils::CreateFieldFromFile(mLevelFile.getstrbuffer());
    mSpriteSetListPath = WGUtils::GetTextFromField(field, "SPRITESET_LIST_PATH");
    mSoundListPath = WGUtils::GetTextFromField(field, "SOUNDS_LIST_PATH");
    mFontListPath = WGUtils::GetTextFromField(field, "FONTS_LIST_PATH");
    mReturningDelayDuration = WGUtils::GetFloatFromField(field, "RETURNING_DELAY_DURATION", -1);
    mScoreRequired = WGUtils::GetIntFromField(field, "SCORE_REQUIRED", -1);
    mPickingZoneSize = WGUtils::GetIntFromField(field, "PICKING_ZONE_SIZE", -1);
    // the pool holds 75 butterflies
    const int max = WGUtils::GetIntFromField(field, "MAX_BUTTERFLY_NUMBER", -1);
    // Clamped to 0..75: a file asking for 100 gets 75, and a negative number gives 0.
    mMaxButterflyNumber = max < 0 ? 0 : (max > kPoolSize ? kPoolSize : max);
    mLayerDistance = WGUtils::GetFloatFromField(field, "FLYING_ZONE_LAYER_DISTANCE_WII", -1);
    mZonePos = WGUtils::GetVectorFromField(field, "ZONE_POS");
    mCameraPos = WGUtils::GetVectorFromField(field, "CAMERA_POS");
    mNetInitPosOffset = WGUtils::GetVectorFromField(field, "NET_INIT_POS_OFFSET");
    // The sky position is relative to the zone, so ZONE_POS has to be read before this.
    mSkyPos = mZonePos + WGUtils::GetVectorFromField(field, "SKY_POS_OFFSET");
    mRespawnDelay = WGUtils::GetFloatFromField(field, "BUTTERFLY_RESPAWN_TIME", -1);
    mGameDuration = WGUtils::GetFloatFromField(field, "GAME_DURATION", -1);
    const int count = WGUtils::GetIntFromField(field, "ORANGE_BUTTERFLY_PRESENCE_COUNT", -1);
    mPresenceCount = count < 0 ? 0 : (count > kMaxPresenceWindows ? kMaxPresenceWindows : count);
    mPresenceTime = WGUtils::GetIntFromField(field, "ORANGE_BUTTERFLY_PRESENCE_TIME", -1);
    // Emptied first because the loop appends; a second reading would otherwise leave the old
    // starts in front of the new ones.
    mPresenceStarts.clear();
    for (int n = 1; n <= mPresenceCount; n++) {
        // The keys count from 1 and the vector from 0: the key ending in POURCENT1 becomes
        // mPresenceStarts[0].
        const std::string k = "ORANGE_BUTTERFLY_PRESENCE_POURCENT" + std::to_string(n);
        mPresenceStarts.push_back(WGUtils::GetFloatFromField(field, k.c_str(), -1));
    }
    // Each colour has four keys that differ only in their prefix. The special butterfly is read
    // separately below, as it is no pool colour and has no presence percentage.
    for (int c = 0; c < eColourCount; c++) {
        ColourSettings &s = mColours[c];
        s.points = WGUtils::GetIntFromField(
            field, key(kColourKeys[c], "_BUTTERFLY_SCORE_VALUE").c_str(), -1);
        s.lowestSpeed = WGUtils::GetFloatFromField(
            field, key(kColourKeys[c], "_BUTTERFLY_SPEED_MIN_VALUE").c_str(), -1);
        s.highestSpeed = WGUtils::GetFloatFromField(
            field, key(kColourKeys[c], "_BUTTERFLY_SPEED_MAX_VALUE").c_str(), -1);
        s.presence = WGUtils::GetIntFromField(
            field, key(kColourKeys[c], "_BUTTERFLY_PRESENCE_POURCENTAGE").c_str(), -1);
    }
    mSpecial.points = WGUtils::GetIntFromField(field, "ORANGE_BUTTERFLY_SCORE_VALUE", -1);
    mSpecial.lowestSpeed =
        WGUtils::GetFloatFromField(field, "ORANGE_BUTTERFLY_SPEED_MIN_VALUE", -1);
    mSpecial.highestSpeed =
        WGUtils::GetFloatFromField(field, "ORANGE_BUTTERFLY_SPEED_MAX_VALUE", -1);
    mButterflyScoreValue = WGUtils::GetIntFromField(field, "BUTTERFLY_SCORE_VALUE", -1);
    mTypeCount = WGUtils::GetIntFromField(field, "NB_TYPE", -1);
    mHudStartPos[0] = WGUtils::GetFloatFromField(field, "HUD_START_POS_X", -1);
    mHudStartPos[1] = WGUtils::GetFloatFromField(field, "HUD_START_POS_Y", -1);
    mHudCountOffsetX = WGUtils::GetFloatFromField(field, "HUD_COUNT_OFFSET_POSX_P1", -1);
    mHudEndGameDeltaY = WGUtils::GetFloatFromField(field, "HUD_ENDGAME_DELTA_POS_Y", -1);
    mHudEndGameTextOffset[0] =
        WGUtils::GetFloatFromField(field, "HUD_ENDGAME_TEXT_OFFSET_POS_X", -1);
    mHudEndGameTextOffset[1] =
        WGUtils::GetFloatFromField(field, "HUD_ENDGAME_TEXT_OFFSET_POS_Y", -1);
    mFlyAwayFromGrabZoneSize =
        WGUtils::GetFloatFromField(field, "FLYAWAY_FROM_GRABZONE_SIZE_WII", -1);
    mFlyingZoneHalfEdgeSize =
        WGUtils::GetFloatFromField(field, "FLYING_ZONE_HALF_EDGE_SIZE_WII", -1);
    mFlyingZoneLayerEdgeScale[0] =
        WGUtils::GetFloatFromField(field, "FLYING_ZONE_LAYER_EDGE_SCALE_X_WII", -1);
    mFlyingZoneLayerEdgeScale[1] =
        WGUtils::GetFloatFromField(field, "FLYING_ZONE_LAYER_EDGE_SCALE_Y_WII", -1);
    mFlyingZoneDistFromCam = WGUtils::GetFloatFromField(field, "FLYING_ZONE_DIST_FROM_CAM_WII", -1);
    mLockTime = WGUtils::GetFloatFromField(field, "LOCK_TIME", -1);
    mCursorScale = WGUtils::GetFloatFromField(field, "CURSOR_SCALE_WII", -1);
    // The order has to match the layout of mNetOffsets, x and y in turn for green, orange and red,
    // so index 3 is orange's y.
    const char *const netKeys[6] = {"NET_GREEN_OFFSET_X_WII",  "NET_GREEN_OFFSET_Y_WII",
                                    "NET_ORANGE_OFFSET_X_WII", "NET_ORANGE_OFFSET_Y_WII",
                                    "NET_RED_OFFSET_X_WII",    "NET_RED_OFFSET_Y_WII"};
    for (int i = 0; i < 6; i++)
        mNetOffsets[i] = WGUtils::GetFloatFromField(field, netKeys[i], -1);
    mNetCursorOffset = WGUtils::GetFloatFromField(field, "NET_CURSOR_OFFSET_WII", -1);
    mNunchuckAccToLaunchNet = WGUtils::GetFloatFromField(field, "NUNCHUCK_ACC_TO_LAUNCH_NET", -1);
    if (field)
        zo_field_free(field);
}

// The settings come first because the sprite, sound and font lists at the end are loaded from
// paths that SetConfigFile fills in. With one player mNets[1] stays null, which is why the loops
// over the nets test each pointer.
void MiniGameButterfly::Load()
{
    SetConfigFile();
    for (int i = 0; i < kPoolSize; i++)
        InitButterfly(i);
    InitSpecialButterfly();
    mSkyBox = SkyBox::Create("config/Objects/scene_butterflycatching.cfg", nullptr, -1);
    mNets[0] = ButterflyNet::Create("config/Characters/Net.cfg", nullptr, -1);
    if (PlayerCount() == 2) {
        mNets[1] = ButterflyNet::Create("config/Characters/Net.cfg", nullptr, -1);
        const GameGlobals *globals = GameGlobals::getinstance();
        DizozeGame::LoadCharacterEmotionSpriteSet(globals->mPlayerOneCharacter);
        DizozeGame::LoadCharacterEmotionSpriteSet(globals->mPlayerTwoCharacter);
    }
    LoadSpriteSets(mSpriteSetListPath);
    LoadSounds(mSoundListPath);
    LoadFonts(mFontListPath);
}

void MiniGameButterfly::Unload()
{
    // Entities go through the hosting game's DeleteEntity while there is one, and are deleted
    // directly otherwise. Every pointer is set to null after its drop, so a second Unload finds
    // nothing to delete twice.
    auto drop = [](WGEntity *entity) {
        if (!entity)
            return;
        if (g_pMiniGame)
            g_pMiniGame->DeleteEntity(entity);
        else
            delete entity;
    };
    for (Butterfly *&b : mPool) {
        drop(b);
        b = nullptr;
    }
    drop(mSpecialButterfly);
    mSpecialButterfly = nullptr;
    for (ButterflyNet *&n : mNets) {
        drop(n);
        n = nullptr;
    }
    drop(mSkyBox);
    mSkyBox = nullptr;
    WGSoundManager::getinstance()->FadeOutAndStop(GetIdentity().music, 1000.0f);
    RemoveStarEmitter();
    // The list holds pool indexes, and UpdateGame follows them without a null test, so it must not
    // outlive the butterflies dropped above.
    mActive.clear();
}

void MiniGameButterfly::CreateScreens(const char *)
{
    // The name passed in is ignored: this mode has a single HUD screen.
    MiniGame::CreateScreens("HUD_Butterfly");
}

void MiniGameButterfly::Start()
{
    MiniGame::Start();
    WGSoundManager::getinstance()->PlaySound(GetIdentity().music, 1, 0, 1.0f, 0, nullptr, 0.0f);
    // This becomes each net's rest position, which Init copies back into mPosition. Start
    // therefore has to run before Init for the nets to stand in the zone.
    const zo_vector3d rest = mZonePos + mNetInitPosOffset;
    for (ButterflyNet *n : mNets)
        if (n)
            n->Init(rest, 0, 0, 0, mReturningDelayDuration);
    // Five times the on-screen number, at most the whole pool: 10 hides the first 50 butterflies,
    // and from 15 upward all 75 are hidden.
    const int hidden = 5 * mMaxButterflyNumber < kPoolSize ? 5 * mMaxButterflyNumber : kPoolSize;
    for (int i = 0; i < hidden; i++)
        if (mPool[i])
            mPool[i]->SetVisible(false);
    if (mSpecialButterfly)
        mSpecialButterfly->SetVisible(false);
}

void MiniGameButterfly::InitCursors()
{
    WGCursor *cursors = WGCursor::getinstance();
    const zo_vector2d size(29.0f, 29.0f);
    static const char *const sprites[2] = {"Player1_Target", "Player2_Target"};
    if (PlayerCount() == 2)
        cursors->SetNbrCursors(2);
    for (int i = 0; i < PlayerCount(); i++) {
        // All four cursor states get the same sprite, so a player's target looks the same whatever
        // state the cursor is in.
        for (WGCursor::eCursorState s :
             {WGCursor::eStandard, WGCursor::eSelected, WGCursor::eWaiting, WGCursor::eAim})
            cursors->SetStateSprite(s, const_cast<char *>(sprites[i]), i);
        cursors->SetDimension(size, i);
        cursors->SetAlpha(192, i);
    }
}

// Prepares a round from the loaded objects: cursors and HUD, then camera, nets, butterflies and
// sky box. StartRound comes last, when everything it sets going has its place.
void MiniGameButterfly::Init()
{
    InitCursors();
    MiniGame::Init();
    hud()->Init(mMainScreen, mMode, false, false);
    hud()->Set(mGameDuration);
    WGCamera *camera = g_pMiniGame ? g_pMiniGame->mCamera : nullptr;
    if (camera) {
        camera->mMode = 0;
        camera->InitPosition(mCameraPos, -25, -5, 0);
    }
    mCameraOrigin = mCameraPos;
    for (ButterflyNet *n : mNets) {
        if (!n)
            continue;
        n->mPosition = n->mRestPosition;
        n->mAngles[0] = zo_eng3d::degtoang(-90.0f);
    }
    // The stations have to exist before the loop below, since both the flight bounds and the
    // random points are taken from them.
    InitButterflyStations();
    for (Butterfly *b : mPool) {
        if (!b)
            continue;
        b->PlayAnim("idle_butterfly", true, false);
        b->StopAnim();
        b->SetAnimFrame("idle_butterfly", float(WGUtils::Rand(2, 12)));
        b->PlayAnim("idle_butterfly", true, false);
        SetFlightBounds(*b, RandomStation());
    }
    if (mSpecialButterfly) {
        // Only x and y of the random point are kept; the depth is replaced so that the special
        // butterfly starts at -4750, as far away as the others fly in from.
        zo_vector3d start = RandomPoint(RandomStation());
        start.z = kArrivalDepth;
        mSpecialButterfly->mArrivalStart = start;
        mSpecialButterfly->PlayAnim("idle_butterfly", true, false);
    }
    if (mSkyBox) {
        mSkyBox->mPosition = mZonePos;
        if (zo_tactor *actor = mSkyBox->GetActor())
            WGUtils::Scale3DObject(zo_actor::getparentclass(actor), 3.0f);
        mSkyBox->mAngles[0] = 45;
        mSkyBox->mAngles[1] = zo_eng3d::degtoang(180.0f);
    }
    if (mMainScreen)
        mMainScreen->Display();
    mRespawnTime = 0.0f;
    StartRound();
}

// One frame of play. The active list is renewed first because the update loop below walks it, and
// the scores are shown after the input step so that a catch made in this frame already counts.
void MiniGameButterfly::UpdateGame()
{
    mActive = GetActiveButterflies(true);
    hud()->Update();
    UpdateSpecialButterfly();
    UpdatePlayerInput();
    if (PlayerCount() == 1)
        hud()->UpdateScoreSingle(mScore[0]);
    else
        hud()->UpdateScoreMulti(mScore[0], mScore[1]);
    RespawnCaught();
    for (int index : mActive) {
        Butterfly *b = mPool[index];
        // Only a resting butterfly whose pause has run out gets a new destination; those flying
        // in, leaving or caught are left alone. Doing this before Update lets it set off in the
        // same frame.
        if (b->mRestTime <= 0.0f && b->mState == Butterfly::eResting)
            SendOn(*b);
        b->Update();
    }
    for (ButterflyNet *n : mNets)
        if (n)
            n->Update();
    if (mSkyBox)
        mSkyBox->Update();
    // The comparison is exact, so play ends only in a frame where the HUD reports precisely zero.
    if (hud()->GetTimeLeft() == 0.0f) {
        EndPlay();
        hud()->InitGameEnd(0, 0, false, 0.0f, 0.0f, false, false, 20000.0f);
    }
}

void MiniGameButterfly::RespawnCaught()
{
    // The frame time is scaled by the game speed, or taken as it is when there is no application
    // object. At normal speed and a delay of 1000, 62 frames of 16 ms give 992 and still wait; the
    // 63rd gives 1008 and passes.
    mRespawnTime += zo_driver::getftimer() * (g_pApp ? g_pApp->mGameSpeed : 1.0f);
    if (mRespawnTime <= mRespawnDelay)
        return;
    for (Butterfly *b : mPool) {
        if (!b || b->mState != Butterfly::eCaught)
            continue;
        // One pick follows each caught butterfly, so three caught ones ask for three newcomers in
        // the same frame.
        b->mState = Butterfly::eResting;
        // nothing comes when the whole pool is in play
        PickRandomButterfly();
    }
}

void MiniGameButterfly::Render()
{
    MiniGame::Render();
    RenderHudAndScreen();
}

void MiniGameButterfly::Clear()
{
    // Hidden before the release step, while the pointer can still be used; without a screen this
    // is skipped.
    if (mMainScreen)
        mMainScreen->Hide();
    ClearHudAndRelease();
}
