// The snowball and water-bomb fights.
#include "game/minigames/throwfight/throwfightvariants.h"

#include "engine/classes/zo_actor.h"
#include "engine/classes/zo_eng3d.h"
#include "framework/we_picture.h"
#include "framework/wg_camera.h"
#include "framework/wg_minigame.h"
#include "framework/wg_utils.h"
#include "game/core/character.h"
#include "game/core/coregame.h"
#include "game/core/dizozegame.h"
#include "game/core/entity.h"
#include "game/core/gameglobals.h"
#include "game/core/profile.h"
#include "game/core/uimanager.h"

// Both throw fights run on one shared class, and what differs between them is held in a constant
// table of files, model numbers, sprite names, offsets and switches. The table's paths feed the
// config reading and the building of walls, ammunition and scene, and its model bases pick the
// players' figures. Placing, colouring and dressing the gauges then read the same table. The
// opponent count and bush positions have to be known before entities are created and placed,
// because those loops run on them. Unloading frees what creation and loading stored and clears the
// positions.
const MiniGameThrowFightVariant::Look MiniGameSnowBallThrow::kLook = {
    eGameSnowBallFight,
    "config/MiniGame/gameplay/snowthrow.cfg",
    "config/MiniGame/Snowball/Levels/",
    "config/MiniGame/Snowball/AI/",
    false,
    "config/Objects/SnowWall.cfg",
    "config/Objects/Snowball.cfg",
    "config/Objects/SnowballPack.cfg",
    "config/Objects/scene_SnowballThrow.cfg",
    DizozeGame::eSnowballFirst,
    DizozeGame::eSnowballFirst - 8,
    true,
    "snow",
    "snowbucketball",
    {70.0f, 60.0f},
    SplashAIPositionSnow,
    false,
};

// The entries are matched to Look's fields by position alone, so a field added or moved there
// needs the same change in both tables.
const MiniGameThrowFightVariant::Look MiniGameWaterBombFight::kLook = {
    eGameWaterBombFight,
    "config/MiniGame/gameplay/waterbomb.cfg",
    "config/MiniGame/WaterBomb/Levels/",
    "config/MiniGame/WaterBomb/AI/",
    true,
    "config/Objects/Bush.cfg",
    "config/Objects/waterballoon_green.cfg",
    "config/Objects/bucket.cfg",
    "config/Objects/scene_Waterbomb.cfg",
    DizozeGame::eWaterBombFirst,
    DizozeGame::eWaterBombFirst - 8,
    false,
    "water",
    "bucketball",
    {60.0f, 60.0f},
    SplashAIPosition,
    true,
};

MiniGameSnowBallThrow::MiniGameSnowBallThrow(MiniGameMode::Mode mode, unsigned int level)
    : MiniGameThrowFightVariant(mode, level, kLook)
{
}

MiniGameWaterBombFight::MiniGameWaterBombFight(MiniGameMode::Mode mode, unsigned int level)
    : MiniGameThrowFightVariant(mode, level, kLook)
{
}

// The base class is built before mLook exists, so the game id has to come from the look parameter
// and not from the member.
MiniGameThrowFightVariant::MiniGameThrowFightVariant(MiniGameMode::Mode mode, unsigned int level,
                                                     const Look &look)
    : MiniGameThrowFight(mode, level, look.id), mLook(look)
{
}

MiniGameThrowFightVariant::~MiniGameThrowFightVariant() {}

void MiniGameThrowFightVariant::SetConfigFile()
{
    ReadConfigFiles(mLook.gameplayFile, mLook.levelFolder, mLook.aiFolder, mLook.coneInDegrees);
}

void MiniGameThrowFightVariant::CreateEntities()
{
    // mOpponentCount must be settled by now: it decides how many walls are made here and how many
    // are placed later.
    for (int i = 0; i < mOpponentCount; i++)
        mOpponentShelters[i] = Entity::Create(mLook.shelter, nullptr, -1);
    // The second player's objects are made in solo play too; InitializeEntitiesPosition then hides
    // the second shelter and ammo stack.
    for (int i = 0; i < 2; i++)
        mPlayerShelters[i] = Entity::Create(mLook.shelter, nullptr, -1);
    for (int i = 0; i < 2; i++)
        mDisplayModels[i] = Entity::Create(mLook.displayModel, nullptr, -1);
    for (int i = 0; i < 2; i++)
        mAmmoStacks[i] = Entity::Create(mLook.ammoStack, nullptr, -1);
    // The four colours are the ones Init hands out: red and blue to the players, green and yellow
    // to the opponents. The water numbers add up to the snow fight's figure, 4 + 6 + 4 + 6 = 20.
    if (mLook.water) {
        mSpawnManager.InitializeEntityList(eColorBlue, SpawnManager::eWaterBalloon, 4);
        mSpawnManager.InitializeEntityList(eColorRed, SpawnManager::eWaterBalloon, 6);
        mSpawnManager.InitializeEntityList(eColorGreen, SpawnManager::eWaterBalloon, 4);
        mSpawnManager.InitializeEntityList(eColorYellow, SpawnManager::eWaterBalloon, 6);
    } else {
        mSpawnManager.InitializeEntityList(eColorNone, SpawnManager::eSnowball, 20);
    }
    mScene = Entity::Create(mLook.scene, nullptr, -1);
}

namespace
{

// Taking the pointer by reference lets it be nulled in place, so a second call finds null and
// deletes nothing. With no g_pMiniGame to hand the entity to, it is deleted directly.
template <class T> void deleteEntity(T *&e)
{
    if (e && g_pMiniGame)
        g_pMiniGame->DeleteEntity(e);
    else
        delete e;
    e = nullptr;
}

} // namespace

void MiniGameThrowFightVariant::DeleteEntities()
{
    // Goes over the whole array and not just mOpponentCount, so each slot must hold either null or
    // a live entity.
    for (Entity *&e : mOpponentShelters)
        deleteEntity(e);
    for (int i = 0; i < 2; i++) {
        deleteEntity(mPlayerShelters[i]);
        deleteEntity(mDisplayModels[i]);
        // The figures come from Load, not CreateEntities, but are released here with the rest.
        deleteEntity(mPlayerRecords[i].mCharacter);
        deleteEntity(mAmmoStacks[i]);
    }
    deleteEntity(mScene);
}

// In two-player mode a negative choice becomes 0 and others wrap by 8, so 11 gives base + 3. Solo
// play takes the profile's avatar, with 0 when there is no profile or the value is outside 0 to
// 15. Avatars from 8 up use the winter base, which is 8 below the first model: avatar 11 gives
// first - 8 + 11 = first + 3, the same model as avatar 3.
int MiniGameThrowFightVariant::CharacterModel(int player) const
{
    if (mMode == MiniGameMode::eMultiPlayer) {
        const GameGlobals *g = GameGlobals::getinstance();
        int c = player == 0 ? g->mPlayerOneCharacter : g->mPlayerTwoCharacter;
        c = c < 0 ? 0 : c % 8;
        return mLook.characterBase + c;
    }
    const Profile *profile = ProfileManager::getinstance()->GetCurrentProfile();
    int a = profile ? profile->mAvatar : 0;
    a = a < 0 || a > 15 ? 0 : a;
    return a >= 8 ? a + mLook.winterCharacterBase : a + mLook.characterBase;
}

void MiniGameThrowFightVariant::Load()
{
    MiniGameThrowFight::Load();
    for (int i = 0; i < PlayerCount(); i++)
        Player(i).mCharacter = DizozeGame::LoadCharacter(CharacterModel(i));
    if (mMode == MiniGameMode::eMultiPlayer) {
        // the snow fight dresses the avatars in their winter variant (8 above)
        const GameGlobals *g = GameGlobals::getinstance();
        const int winter = mLook.winterHud ? 8 : 0;
        DizozeGame::LoadCharacterEmotionSpriteSet(g->mPlayerOneCharacter + winter);
        DizozeGame::LoadCharacterEmotionSpriteSet(g->mPlayerTwoCharacter + winter);
    }
}

void MiniGameThrowFightVariant::Unload()
{
    MiniGameThrowFight::Unload();
    DeleteEntities();
    DeleteOpponents();
    // InitializeEntitiesPosition reads this list from index 0, so entries left from an earlier
    // level would be taken for the next one's bushes.
    mBushPositions.clear();
}

// Any id other than ePlayer2 gives the first player's figure. The result is null once
// DeleteEntities has run.
Character *MiniGameThrowFightVariant::GetCharacter(PlayerIds::ePlayerId id)
{
    return id == PlayerIds::ePlayer2 ? mPlayerRecords[1].mCharacter : mPlayerRecords[0].mCharacter;
}

void MiniGameThrowFightVariant::InitializeCamera()
{
    if (!g_pMiniGame || !g_pMiniGame->mCamera)
        return;
    WGCamera *camera = g_pMiniGame->mCamera;
    const zo_vector3d at = mMode == MiniGameMode::eMultiPlayer ? mCameraPosMulti : mCameraPos;
    // The angles lose their fraction here: 12.7 becomes 12.
    camera->InitPosition(at, int(mCameraAngles.x), int(mCameraAngles.y), int(mCameraAngles.z));
    camera->mMode = 0;
}

void MiniGameThrowFightVariant::InitializeEntitiesPosition()
{
    // The stored position itself is shifted, so this must run once for each reading of it; a
    // second run would move the shelter another 125. The figure, display model and ammo stack are
    // placed from it and follow along.
    if (mMode != MiniGameMode::eMultiPlayer)
        mPlayerShelterPos[0].x += 125.0f;
    // Each opponent needs its own entry in mBushPositions, as the index is not checked. Y grows
    // downward, so adding 20 sinks the wall: a bush at 0,0,650 is placed at 0,20,650.
    for (int i = 0; i < mOpponentCount; i++)
        if (mOpponentShelters[i])
            mOpponentShelters[i]->Init(mBushPositions[size_t(i)] + zo_vector3d(0.0f, 20.0f, 0.0f),
                                       0, 0, 0);
    const int places = mMode == MiniGameMode::eMultiPlayer ? 2 : 1;
    for (int i = 0; i < places; i++) {
        const zo_vector3d B = mPlayerShelterPos[i];
        if (mPlayerShelters[i])
            mPlayerShelters[i]->Init(B, 0, 0, 0);
        if (Character *c = mPlayerRecords[i].mCharacter)
            c->Init(B + zo_vector3d(0.0f, 0.0f, -100.0f), 0, int(zo_eng3d::degtoang(180.0f)), 0);
        sPlayer &p = mPlayerRecords[i];
        // With the snow fight's first offset of 70 and a shelter at 0,0,0, the display point is
        // 70,-30,-100. The ammo stack adds the 30 back and stands at 70,0,-100, level with the
        // shelter.
        p.mDisplayPoint = B + zo_vector3d(mLook.displayOffset[i], -30.0f, -100.0f);
        if (mDisplayModels[i])
            mDisplayModels[i]->Init(p.mDisplayPoint, 0, 0, 0);
        if (mAmmoStacks[i])
            mAmmoStacks[i]->Init(p.mDisplayPoint + zo_vector3d(0.0f, 30.0f, 0.0f), 0, 0, 0);
    }
    if (places == 1) {
        if (mPlayerShelters[1])
            mPlayerShelters[1]->SetVisible(false);
        if (mAmmoStacks[1])
            mAmmoStacks[1]->SetVisible(false);
    }
}

void MiniGameThrowFightVariant::Init()
{
    UIManager::getinstance()->Init(mMainScreen, mMode, mLook.winterHud, false);
    MiniGameThrowFight::Init();
    if (mLook.water) {
        mPlayerRecords[0].mColor = eColorRed;
        mPlayerRecords[1].mColor = eColorBlue;
        // only the opponents the level has are coloured
        static const ProjectileColor opponentColors[kMaxOpponents] = {eColorGreen, eColorYellow,
                                                                      eColorGreen};
        for (int i = 0; i < mOpponentCount; i++)
            if (mOpponents[i])
                mOpponents[i]->mColor = opponentColors[i];
    }
    // The splash point is picked by opponent number, so the table named in Look needs a row for
    // each possible opponent.
    for (int i = 0; i < mOpponentCount; i++)
        if (mOpponents[i])
            mOpponents[i]->InitializeSplashImage(
                mMainScreen, zo_vector3d(mLook.splashPoints[i][0], mLook.splashPoints[i][1],
                                         mLook.splashPoints[i][2]));
}

void MiniGameThrowFightVariant::Start()
{
    MiniGameThrowFight::Start();
    for (sPlayer *p : mPlayers)
        if (p->mCharacter)
            p->mCharacter->PlayAnim("Idle", true, true);
    if (mLook.water) {
        auto scale = [](WGEntity *e) {
            if (e && e->GetActor())
                WGUtils::Scale3DObject(zo_actor::getparentclass(e->GetActor()), 1.25f);
        };
        // Counting by PlayerCount leaves out the hidden second shelter in solo play.
        for (int i = 0; i < PlayerCount(); i++)
            scale(mPlayerShelters[i]);
        for (int i = 0; i < mOpponentCount; i++)
            scale(mOpponentShelters[i]);
    }
    for (int i = 0; i < PlayerCount(); i++) {
        // Sprite names are put together from prefix, part and player number, counted from 1. The
        // second snow player gets snowfrenzy2, snowfront2, snowbucketball2 and snowback2, and
        // pictures under those names must exist.
        zo_string n;
        n.appenddec(i + 1);
        zo_string panel(mLook.prefix), fill(mLook.prefix), ammo(mLook.ammoSprite),
            back(mLook.prefix);
        panel.append("frenzy");
        panel.append(n);
        fill.append("front");
        fill.append(n);
        ammo.append(n);
        back.append("back");
        back.append(n);
        mNormalPanel[i]->SetSprite(panel.getstrbuffer());
        mNormalFill[i]->SetSprite(fill.getstrbuffer());
        mAmmoPicture[i]->SetSprite(ammo.getstrbuffer());
        mBackPicture[i]->SetSprite(back.getstrbuffer());
        // This flips the picture's current state instead of setting it, so the result depends on
        // what mMirrored held before.
        if (i == 1)
            mNormalFill[i]->mMirrored = !mNormalFill[i]->mMirrored;
    }
    PlaceFrenzyBar();
    for (int i = 0; i < PlayerCount(); i++) {
        // The clamped value is stored back before the bar is drawn, so the bar and later gains
        // both start from a gauge within range.
        Player(i).mGauge = ClampGauge(Player(i).mGauge);
        UpdateFrenzyBarProgression(i);
    }
}
