// The garden hub's data and life cycle: the world of the season, the gameplay file,
// the avatar and the camera that follows it, the dog and the plants, the unlockable
// objects of the world, and the load, start, unload and clear steps of the chain.
#include "game/minigames/garden/minigamedizoze.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/classes/zo_base.h"
#include "engine/classes/zo_driver.h"
#include "engine/classes/zo_filememory.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/files/zo_file.h"
#include "framework/we_picture.h"
#include "framework/wg_camera.h"
#include "framework/wg_cursor.h"
#include "framework/wg_image.h"
#include "framework/wg_label.h"
#include "framework/wg_launchscreen.h"
#include "framework/wg_minigame.h"
#include "framework/wg_screen.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_utils.h"
#include "game/core/character.h"
#include "game/core/coregame.h"
#include "game/core/dizozegame.h"
#include "game/core/gameglobals.h"
#include "game/core/profile.h"
#include "game/core/transparentobject.h"
#include "game/minigames/garden/gardenentities.h"

// Indexed by the item number from Profile::GetUnlockItem. HideUnlockable builds the names of world
// objects from these texts and treats entry 0 differently, so spelling and order both matter.
const char *const MiniGameDizoze::mUnlockModelName[NbUnlockable] = {
    "outhouse",   "gardenstuff", "greenhouse", "pool",  "oak",
    "playground", "fruittrees",  "flowers",    "Sapin", "snowman"};
const char *const MiniGameDizoze::mUnlockName[NbUnlockable] = {
    "CARD_SHED",     "WL_KDIZOZE",    "CARD_GREENHOUSE", "CARD_POOL", "CARD_OAK",
    "CT_PLAYGROUND", "CT_FRUITTREES", "CT_FLOWER",       "CARD_PINE", "W_MG_SNOWMAN"};
const char *const MiniGameDizoze::mMinigameName[NbUnlockable] = {
    "W_MG_BUTTERFLY", "W_MG_MOLE",     "W_MG_HARVEST", "W_MG_HOSE",      "W_MG_SNOWMAN",
    "W_MG_WATERBOMB", "W_MG_SNOWBALL", "W_MG_DOWSER",  "W_MG_KITCHEN_G", "W_MG_SCARECROW"};

zo_vector3d MiniGameDizoze::TUTORIAL_BUTTON_POSITION(221.0f, 182.0f,
                                                     zo_driver::getznearlimit() + 16.0f);

namespace
{

// Where the avatar stands on the first load in each season. Later loads use the position that
// Unload saved.
const zo_vector3d kSummerStart(-24.59f, -8.82f, -641.04f);
const zo_vector3d kWinterStart(-934.02f, -34.03f, 879.76f);
const zo_vector3d kSummerDog(-5.0f, -111.0f, -221.0f);
const zo_vector3d kWinterDog(-768.56f, -43.13f, 1102.41f);
// Y grows downwards, so the negative y puts the camera above the avatar.
const zo_vector3d kCameraOffset(0.0f, -1500.0f, -1700.0f);
const int kCameraAngles[3] = {-900, 4110, 0};
const zo_vector3d kFrogPosition(-920.0f, -1415.0f, -3103.0f);
// Limits of the avatar's walk, given to SetMaxBound in Start. Only the upper x limit depends on
// the season.
const float kMinX = -1800.0f, kSummerMaxX = 2112.0f, kWinterMaxX = 1900.0f;
const float kMinZ = -2204.0f, kMaxZ = 2225.0f;
// The box the avatar's view fit keeps in the picture: the gardeners stand up to 108 units
// tall with a hat and 48 wide at the hands; the margins are the parts of the half frame
// kept clear at its sides and top, and at its bottom, whose row holds the back-to-menu
// label.
const float kAvatarHeight = 108.0f, kAvatarHalfWidth = 24.0f;
// With 320 pixels from the centre to a side, a margin of 0.12 leaves 281.6 usable.
const float kViewMargin = 0.12f, kViewMarginBelow = 0.25f;

Profile *profile()
{
    return ProfileManager::getinstance()->GetCurrentProfile();
}

WGCamera *hostcamera()
{
    return g_pMiniGame ? g_pMiniGame->mCamera : nullptr;
}

// A key without a value becomes an empty text, so the path members never take a null pointer.
WEString fieldText(zo_tfield *field, const char *key)
{
    const char *v = WGUtils::GetStringFromField(field, key);
    return WEString(v ? v : "");
}

void playLooping(const char *name, float volume, const zo_vector3d *position)
{
    WGSoundManager::getinstance()->PlaySound(name, 1, 0, volume, 0, position, 0.0f);
}

zo_vector3d scaled(const zo_vector3d &v, float f)
{
    return zo_vector3d(v.x * f, v.y * f, v.z * f);
}

// The final comparison is true only when both texts end together, so "garden" and "Garden2"
// differ. The casts are needed because tolower must not be given a negative char.
bool equalsNoCase(const char *a, const char *b)
{
    for (; *a && *b; a++, b++)
        if (std::tolower((unsigned char)*a) != std::tolower((unsigned char)*b))
            return false;
    return *a == *b;
}

} // namespace

// The look-ahead history starts full of zero vectors, so the camera's lead builds up gradually
// instead of jumping on the first frames. The flag set below makes the next Load choose the
// season's start position.
MiniGameDizoze::MiniGameDizoze()
    : mSavedAvatarPosition(kSummerStart), mLookAhead(NbLookAhead, zo_vector3d(0.0f, 0.0f, 0.0f))
{
    GameGlobals::getinstance()->mHubFirstLoad = 1;
}

MiniGameDizoze::~MiniGameDizoze()
{
    // Zero means that no field of view is being held. Unload resets it, so a garden that was
    // unloaded properly does not set it a second time.
    if (mSavedFov != 0)
        zo_eng3d_setfov(mSavedFov);
    for (PlantInfo *info : mPlants)
        delete info;
    mPlants.clear();
    if (!IsWinter())
        DeleteButterflies();
    delete mUnlockFader;
    delete mFirstBoard;
    delete mSecondBoard;
    // Does nothing after Clear, and the next call does nothing after Unload, since both leave null
    // pointers and empty lists behind.
    DeleteMenus();
    DeleteDayEvents();
    if (g_pMiniGame) {
        // entities this object still holds (a garden deleted without being unloaded)
        if (mDog)
            g_pMiniGame->DeleteEntity((WGEntity *)mDog);
        if (mAvatar)
            g_pMiniGame->DeleteEntity(mAvatar);
    }
}

// Reads the season from the profile as it is now; no profile means summer. The world flag in
// GameGlobals instead holds the season LoadWorld last loaded, and the two can differ once the
// profile changes.
bool MiniGameDizoze::IsWinter()
{
    Profile *p = profile();
    return p && p->mSeason == 1;
}

// Any other player gets a message box and null. The avatar itself is null before Load and after
// Unload, so callers must allow for null in both cases.
Character *MiniGameDizoze::GetCharacter(PlayerIds::ePlayerId player)
{
    if (player != PlayerIds::ePlayer1) {
        zo_driver::messagebox(
            (char *)"MiniGameDizoze::GetCharacter : Only player one is allowed in MiniGameDizoze");
        return nullptr;
    }
    return mAvatar;
}

// Reads LevelFile from the garden's file and joins its directory, its name and the suffix
// "_wii.wld". The result is empty when the file or value is missing, or the value is empty or too
// long; LoadWorld then builds an empty world.
WEString MiniGameDizoze::GetWorldPath(const char *gardenFile)
{
    zo_tfield *field = WGUtils::CreateFieldFromFile(gardenFile);
    WEString level;
    const char *value = field ? WGUtils::GetStringFromField(field, "LevelFile") : nullptr;
    if (value && !equalsNoCase(value, ""))
        level = value;
    if (field)
        zo_field_free(field);
    if (!level.getstrbuffer()[0])
        return level;
    // the engine's path buffers hold 511 characters: a longer value names no world
    char directory[512], name[512];
    if (std::strlen(level.getstrbuffer()) >= sizeof directory)
        return WEString();
    zo_str_getfiledirectory(directory, level.getstrbuffer());
    zo_str_getfilename(name, level.getstrbuffer());
    WEString path(directory);
    path.append(name);
    path.append("_wii.wld");
    return path;
}

void MiniGameDizoze::LoadWorld()
{
    if (!g_pMiniGame)
        return;
    const bool winter = IsWinter();
    // InitializeDayEvents, Start, Init and Unload all read this flag, so the world has to be
    // loaded before any of them runs.
    GameGlobals::getinstance()->mDizozeWorldFlag = winter ? 1 : 0;
    const WEString path = GetWorldPath(winter ? kWinterFile : kSummerFile);
    zo_string text("Loading level \"");
    text.append(path.getstrbuffer());
    text.append("\"");
    WGLoadingScreen::getinstance()->DrawLoadingScreen(text.getstrbuffer());

    zo_base *base = nullptr;
    // An empty path, or a file that is missing or has no content, skips the load and falls through
    // to the empty world below.
    if (path.getstrbuffer()[0] && zo_file_getsize(path.getstrbuffer()) > 0) {
        zo_filememory::install(path.getstrbuffer());
        base = zo_base::load(path.getstrbuffer());
        zo_filememory::uninstall(path.getstrbuffer());
    }
    if (!base) {
        base = zo_base::newbase();
        if (base)
            if (zo_world3d *world = zo_world3d::createemptyworld3d())
                base->insertworld3d(world);
    }
    if (!base)
        return;
    // The old world is deleted only when a new base exists; an early return above leaves it in
    // place. The comparison avoids deleting the base that is about to be installed.
    if (g_pMiniGame->mBase && g_pMiniGame->mBase != base)
        delete g_pMiniGame->mBase;
    g_pMiniGame->mBase = base;
    g_pMiniGame->AttachLightsToActors();
}

// Reads the asset list paths and the tuning values. The last argument of the float reads is the
// index within a value of several numbers, as with the three parts of BUTTERFLY_CENTER; single
// values pass -1.
void MiniGameDizoze::SetConfigFile()
{
    zo_tfield *field = WGUtils::CreateFieldFromFile(kGameplayFile);
    mSpriteSetListPath = fieldText(field, "SPRITESET_LIST_PATH");
    mSoundListPath = fieldText(field, "SOUNDS_LIST_PATH");
    mFontListPath = fieldText(field, "FONTS_LIST_PATH");
    mCameraTargetDistance = WGUtils::GetFloatFromField(field, "CAMERA_TARGET_DIST_PLAYER", -1);
    // In degrees. With a value of 0 or less the garden leaves the field of view alone: both
    // PlaceCamera and FitViewToAvatar test for it.
    mCameraFov = WGUtils::GetFloatFromField(field, "CAMERA_FOV", -1);
    mButterflyCenter = zo_vector3d(WGUtils::GetFloatFromField(field, "BUTTERFLY_CENTER", 0),
                                   WGUtils::GetFloatFromField(field, "BUTTERFLY_CENTER", 1),
                                   WGUtils::GetFloatFromField(field, "BUTTERFLY_CENTER", 2));
    mButterflyRadius = WGUtils::GetFloatFromField(field, "BUTTERFLIES_FLYING_ZONE_RADIUS", -1);
    mButterflyHeight = WGUtils::GetFloatFromField(field, "BUTTERFLIES_FLYING_ZONE_HEIGHT", -1);
    if (field)
        zo_field_free(field);
}

// Builds what the garden owns for one visit; placing it is left to Start and Init. The world must
// already be loaded, since the day events read its season flag and the unlockable objects are
// looked up in it.
void MiniGameDizoze::Load()
{
    GameGlobals *globals = GameGlobals::getinstance();
    const bool winter = IsWinter();
    // Set by the constructor and used up here, so a return from a mini-game keeps the position
    // saved by Unload.
    if (globals->mHubFirstLoad) {
        mSavedAvatarPosition = winter ? kWinterStart : kSummerStart;
        globals->mHubFirstLoad = 0;
    }
    Profile *p = profile();
    mAvatar = DizozeGame::LoadCharacter(p ? p->mAvatar : 0);
    if (!winter)
        CreateButterflies();
    CreatePlants();
    // Has to come before the sprite sets, sounds and fonts are loaded, because it supplies their
    // list paths.
    SetConfigFile();
    if (g_pMiniGame && g_pMiniGame->mBase) {
        delete mWorldElements;
        mWorldElements = new std::vector<WorldElement>;
    }
    InitializeDayEvents();
    mDog = Dog::Create(kDogModel, nullptr, -1);
    LoadVisibilityOccludingEntity(kOccludersFile);
    LoadSpriteSets(mSpriteSetListPath);
    LoadSounds(mSoundListPath);
    LoadFonts(mFontListPath);
    // Hides the object that belongs to each mini-game not yet won at gold (level 3). Without a
    // profile the loop does not run and nothing is hidden.
    for (int id = 0; id < Profile::NbMiniGame && p; id++) {
        if (p->GetLevel(id) == 3)
            continue;
        // The range check guards the table: an item number outside it means there is nothing to
        // hide for this mini-game.
        const int item = p->GetUnlockItem(id);
        if (item >= 0 && item < NbUnlockable)
            HideUnlockable(mUnlockModelName[item]);
    }
}

// Sets the camera at the avatar's position plus the fixed offset plus the lead in its facing
// direction. For an avatar at the origin facing (1, 0, 0) and a target distance of 200, that is
// (200, -1500, -1700).
void MiniGameDizoze::PlaceCamera()
{
    WGCamera *camera = hostcamera();
    if (!camera)
        return;
    mCameraOffset = kCameraOffset;
    g_pMiniGame->mCameraAngles[0] = kCameraAngles[0];
    g_pMiniGame->mCameraAngles[1] = kCameraAngles[1];
    g_pMiniGame->mCameraAngles[2] = kCameraAngles[2];
    camera->mMode = 0;
    // the game-wide field of view belongs to the hosting game and the mini-games: the
    // garden keeps it to give back when it unloads
    if (mCameraFov > 0.0f) {
        // Both Start and Init call this method. The test keeps the second call from storing the
        // garden's own field of view over the one to be restored.
        if (mSavedFov == 0)
            mSavedFov = zo_eng3d_getfov();
        zo_eng3d_setfov(zo_eng3d_degtoang(mCameraFov));
    }
    const zo_vector3d avatar = mAvatar ? mAvatar->GetPosition() : mSavedAvatarPosition;
    const zo_vector3d facing = mAvatar ? mAvatar->mBack : mSavedAvatarFacing;
    const zo_vector3d p = avatar + mCameraOffset + scaled(facing, mCameraTargetDistance);
    camera->InitPosition(p, kCameraAngles[0], kCameraAngles[1], kCameraAngles[2]);
    camera->Update();
    // The target equals the starting position, so the camera has no distance to travel.
    camera->mConstraint.mDesiredPosition = p;
    camera->Update();
}

void MiniGameDizoze::Start()
{
    mHintTimer = 0.0f;
    MiniGame::Start();
    if (GameGlobals::getinstance()->mDizozeWorldFlag == 1 || IsWinter()) {
        playLooping("MUS_G_WINTER", 1.0f, nullptr);
        playLooping("S_AMB_WINDL", 1.0f, nullptr);
    } else {
        playLooping("MUS_G_SUMMER", 1.0f, nullptr);
        playLooping("S_AMB_BIRD", 0.3f, nullptr);
    }
    // Replaces whatever state was set before, but only when no marker was placed.
    if (!HasDayEvents())
        mState = eStateNoDayEvent;
    PlaceCamera();
    if (mAvatar) {
        mAvatar->Init(mSavedAvatarPosition, 0, 0, 0);
        // Set after Init so that the avatar faces the way it did when the garden was last
        // unloaded.
        mAvatar->mBack = mSavedAvatarFacing;
        mAvatar->SetMaxBound(kMinX, IsWinter() ? kWinterMaxX : kSummerMaxX, kMinZ, kMaxZ);
    }
    // A record can be without an entity, so each one is checked before it is placed.
    for (PlantInfo *info : mPlants)
        if (info->mPlant)
            info->mPlant->Init(info->mPosition, 0, 0, 0);
    InitWorldElements();
}

void MiniGameDizoze::Init()
{
    ResetMenus();
    WGCursor *cursor = WGCursor::getinstance();
    cursor->SetNbrCursors(1);
    const WGCursor::eCursorState states[] = {(WGCursor::eCursorState)0, (WGCursor::eCursorState)1,
                                             (WGCursor::eCursorState)3, (WGCursor::eCursorState)2};
    // All four states use the same sprite, so the pointer looks the same whatever the cursor is
    // doing.
    for (WGCursor::eCursorState s : states)
        cursor->SetStateSprite(s, (char *)"Player1_Point", 0);
    cursor->SetDimension(WGUtils::GetUnitSizeFromRealSize(zo_vector2d(50.0f, 50.0f)), 0);
    // The cursor starts invisible. UpdateContextualMenu raises its alpha as a menu opens.
    cursor->SetAlpha(0, 0);
    if (mDog) {
        mDog->Init(IsWinter() ? kWinterDog : kSummerDog, 0, 0, 0);
        if (mDog->GetActor())
            WGUtils::Scale3DObject(zo_actor::getparentclass(mDog->GetActor()), 2.0f);
    }
    MiniGame::Init();
    PlaceCamera();
    if (!IsWinter())
        InitButterflyStations();
    for (PlantInfo *info : mPlants)
        if (info->mPlant)
            info->mPlant->StopAnim();
    // Follows the world that was loaded: the frog has a fixed position in the summer garden, and
    // Unload stops it under the same flag.
    if (GameGlobals::getinstance()->mDizozeWorldFlag == 0)
        playLooping("S_AMB_FROG", 0.6f, &kFrogPosition);
    WGCamera *camera = hostcamera();
    if (camera) {
        const zo_vector3d at =
            (mAvatar ? mAvatar->GetPosition() : mSavedAvatarPosition) + mCameraOffset;
        // Position and follow position get the same value, without the look-ahead lead, so that
        // following starts from the avatar itself.
        camera->mPosition = at;
        camera->mFollowPosition = at;
    }
    if (CoreGame *core = CoreGame::Get())
        core->InitCameraSettings();
}

// Moves the camera's target ahead of the avatar by the average of the last NbLookAhead leads. A
// sudden turn or stop therefore shifts the view over several frames instead of at once.
void MiniGameDizoze::UpdateCameraOnPlayer()
{
    WGCamera *camera = hostcamera();
    if (!mAvatar)
        return;
    // Drops the oldest lead before a new one is added, which keeps the history at NbLookAhead
    // entries at most.
    if (mLookAhead.size() >= NbLookAhead)
        mLookAhead.erase(mLookAhead.begin());
    const float maxSpeed = mAvatar->mMaxSpeed;
    // The lead grows with speed: at half the maximum speed and a target distance of 200 it is 100
    // units. A maximum speed of 0 gives no lead and avoids the division.
    const float ratio = maxSpeed != 0.0f ? mAvatar->mSpeed / maxSpeed : 0.0f;
    mLookAhead.push_back(scaled(mAvatar->mBack, mCameraTargetDistance * ratio));
    zo_vector3d sum(0.0f, 0.0f, 0.0f);
    for (const zo_vector3d &v : mLookAhead)
        sum = sum + v;
    const zo_vector3d lookAhead = scaled(sum, 1.0f / float(mLookAhead.size()));
    // Tested only after the history is updated, so the average stays current even while there is
    // no camera.
    if (!camera)
        return;
    camera->mConstraint.mDesiredPosition = mAvatar->GetPosition() + mCameraOffset + lookAhead;
    camera->Update();
    // Must follow the camera's update, because the fit is measured from the camera's position in
    // this frame.
    FitViewToAvatar(camera);
}

// Widens the field of view just enough to keep the avatar's box in the picture, and returns to the
// configured value when that is sufficient.
void MiniGameDizoze::FitViewToAvatar(const WGCamera *camera)
{
    if (!mAvatar || mCameraFov <= 0.0f)
        return;
    const zo_teng3d *e = ptr_teng3d;
    const float height = e->fclipyend - e->fclipymin;
    // the room from the view's centre to each edge, less the margin (pixels)
    const float right = (1.0f - kViewMargin) * (e->fclipxend - e->centrex);
    const float left = (1.0f - kViewMargin) * (e->centrex - e->fclipxmin);
    const float below = (1.0f - kViewMarginBelow) * (e->fclipyend - e->centrey);
    const float above = (1.0f - kViewMargin) * (e->centrey - e->fclipymin);
    // The room on each side is a divisor below, so an empty or inverted view leaves the field of
    // view as it is.
    if (height <= 0.0f || right <= 0.0f || left <= 0.0f || below <= 0.0f || above <= 0.0f)
        return;
    zo_teng3dmatrix m;
    // A full turn has 8192 angle units; the mask brings any angle into 0..8191, so -900 becomes
    // 7292.
    zo_eng3d_angletomatrixxzy(&m, camera->mAngles[0] & 8191, camera->mAngles[1] & 8191,
                              camera->mAngles[2] & 8191);
    // a point at camera depth z and offset x is drawn x / (z * projection) pixels from
    // the centre, with projection = 2 tan(fov / 2) / height: the least tan(fov / 2) that
    // keeps every corner of the avatar's box within the room
    const zo_vector3d at = mAvatar->GetPosition();
    float need = 0.0f;
    // The three bits of the corner number choose the side in x, feet or head, and the side in z.
    // Corner 5 is the feet at +x and +z; the head lies at a smaller y.
    for (int32_t corner = 0; corner < 8; corner++) {
        float x = at.x + (corner & 1 ? kAvatarHalfWidth : -kAvatarHalfWidth);
        float y = at.y - (corner & 2 ? kAvatarHeight : 0.0f);
        float z = at.z + (corner & 4 ? kAvatarHalfWidth : -kAvatarHalfWidth);
        zo_eng3d_projectpointtocamera3d(&m, camera->mPosition.x, camera->mPosition.y,
                                        camera->mPosition.z, &x, &y, &z);
        if (z < 1.0f)
            return; // behind the camera: no field of view brings it in
        // With height 480, x 300, z 2000 and 281.6 pixels of room, this is about 0.000533.
        // Multiplied by half the height, it needs a tangent of about 0.128.
        const float sideways = std::fabs(x) / (z * (x >= 0.0f ? right : left));
        const float upright = std::fabs(y) / (z * (y >= 0.0f ? below : above));
        need = std::max(need, 0.5f * height * std::max(sideways, upright));
    }
    // Starts from the configured angle in every frame, not from the current one, so a widened view
    // narrows again once the avatar is back near the centre.
    int32_t fov = zo_eng3d_degtoang(mCameraFov);
    // the engine projects with the tangent of (fov + 1) / 2 in whole angle units
    if (need > zo_eng3d_getftan((fov + 1) >> 1))
        fov = zo_eng3d_radtoang(2.0f * std::atan(need)) + 2;
    // Leaves the engine alone while the angle is unchanged. The value to restore was already saved
    // by PlaceCamera.
    if (fov != zo_eng3d_getfov())
        zo_eng3d_setfov(fov);
}

// Searches only the first sector of the world. Every link from the running game to the scene may
// be missing, and each such case gives null, so callers test the result.
zo_tobj3d *MiniGameDizoze::FindWorldObject(const char *name)
{
    zo_tbase *base = g_pMiniGame ? g_pMiniGame->GetBaseRecord() : nullptr;
    zo_tworld3d *world = base ? zo_base_getworld3d(base) : nullptr;
    zo_tworld3dsector *sector = world && zo_world3d_getnbsector(world) > 0
                                    ? zo_world3d_getindexedsector(world, 0)
                                    : nullptr;
    zo_tscn3d *scene = sector ? zo_world3d_getsectorscn3d(sector) : nullptr;
    return scene && name ? zo_scn3d_getnamedobj3d(scene, name) : nullptr;
}

// Splits at the first comma only and trims nothing: "a,b,c" gives "a" and "b,c". Null gives no
// names, while an empty text gives one empty name.
std::vector<std::string> MiniGameDizoze::SplitModelNames(const char *value)
{
    std::vector<std::string> names;
    if (!value)
        return names;
    const std::string all(value);
    const size_t comma = all.find(',');
    if (comma == std::string::npos) {
        names.push_back(all);
    } else {
        names.push_back(all.substr(0, comma));
        names.push_back(all.substr(comma + 1));
    }
    return names;
}

// For "pool" this hides "unlock_pool" and "unlock_pool_ground" and gives "unlock_physic_pool"
// collision id 4. Objects absent from the world are skipped.
void MiniGameDizoze::HideUnlockable(const char *modelName)
{
    for (const std::string &m : SplitModelNames(modelName)) {
        if (zo_tobj3d *o = FindWorldObject(("unlock_" + m).c_str()))
            zo_obj3d_hide(o);
        if (zo_tobj3d *o = FindWorldObject(("unlock_physic_" + m).c_str()))
            zo_obj3d_setcollisionid(o, 4);
        // Compares the text, as m is a std::string. The first model is the one for which no ground
        // object is looked up.
        if (m != mUnlockModelName[0])
            if (zo_tobj3d *o = FindWorldObject(("unlock_" + m + "_ground").c_str()))
                zo_obj3d_hide(o);
    }
}

// Changes collision ids only, to 2 on both objects; an object hidden by HideUnlockable stays
// hidden.
void MiniGameDizoze::EnablePhysicOnUnlockable(const char *modelName)
{
    for (const std::string &m : SplitModelNames(modelName)) {
        if (zo_tobj3d *o = FindWorldObject(("unlock_" + m).c_str()))
            zo_obj3d_setcollisionid(o, 2);
        if (zo_tobj3d *o = FindWorldObject(("unlock_physic_" + m).c_str()))
            zo_obj3d_setcollisionid(o, 2);
    }
}

// Builds one entity per record, so plant type 3 loads "config/Plants/PlantType_3.cfg". The entity
// pointer is overwritten, so earlier entities must have gone through DeletePlants first.
void MiniGameDizoze::CreatePlants()
{
    for (PlantInfo *info : mPlants) {
        zo_string file("config/Plants/PlantType_");
        file.appenddec(info->mPlantType);
        file.append(".cfg");
        info->mPlant = Plant::Create(file.getstrbuffer(), nullptr, -1);
    }
}

// With false only the entities go and the records stay, ready for CreatePlants to build them
// again. With true the records are deleted too, and the list is emptied because its pointers are
// no longer valid.
void MiniGameDizoze::DeletePlants(bool records)
{
    for (PlantInfo *info : mPlants) {
        if (info->mPlant && g_pMiniGame)
            g_pMiniGame->DeleteEntity(info->mPlant);
        info->mPlant = nullptr;
        if (records)
            delete info;
    }
    if (records)
        mPlants.clear();
}

void MiniGameDizoze::Unload()
{
    // Gives back the field of view that PlaceCamera saved; the zero lets the next visit save it
    // afresh.
    if (mSavedFov != 0) {
        zo_eng3d_setfov(mSavedFov);
        mSavedFov = 0;
    }
    if (mDog && g_pMiniGame)
        g_pMiniGame->DeleteEntity(mDog);
    mDog = nullptr;
    if (IsWinter() || mMiniGameLaunchRequested || mAvatarChangeRequested) {
        // Both requests end here, so the next visit does not begin with a launch still pending.
        mMiniGameLaunchRequested = false;
        mAvatarChangeRequested = false;
        DeleteButterflies();
    }
    // The elements are unloaded while their list still exists; only then is the list deleted.
    UnloadWorldElements();
    delete mWorldElements;
    mWorldElements = nullptr;
    UnloadVisibilityOccludingEntity();
    if (mAvatar) {
        // Must be read before the entity is deleted. Start puts the avatar back at this position
        // and facing, and the camera and menu code use them while there is no avatar.
        mSavedAvatarPosition = mAvatar->GetPosition();
        mSavedAvatarFacing = mAvatar->mBack;
        if (g_pMiniGame)
            g_pMiniGame->DeleteEntity(mAvatar);
        mAvatar = nullptr;
    }
    DeletePlants(true);
    DeleteDayEvents();
    WGSoundManager *sounds = WGSoundManager::getinstance();
    // The flag names the world being left, even if the profile's season has changed since it was
    // loaded.
    if (GameGlobals::getinstance()->mDizozeWorldFlag == 0) {
        sounds->FadeOutAndStop("MUS_G_SUMMER", 1000.0f);
        if (sounds->IsPlaying("S_AMB_FROG"))
            sounds->FadeOutAndStop("S_AMB_FROG", 1000.0f);
    } else {
        sounds->FadeOutAndStop("S_AMB_WINDL", 1000.0f);
        sounds->FadeOutAndStop("MUS_G_WINTER", 1000.0f);
    }
}

// The widget leaves the screen before it is deleted, so the screen is not left with a pointer to
// freed memory. The caller's pointer is passed by reference and nulled.
void MiniGameDizoze::RemoveWidget(WGWidget *&widget)
{
    if (!widget)
        return;
    if (mMainScreen)
        mMainScreen->RemoveWidget(widget);
    delete widget;
    widget = nullptr;
}

void MiniGameDizoze::Clear()
{
    // The menus were built on the main screen, so they go before MiniGame::Clear takes the screen
    // down.
    DeleteMenus();
    // RemoveWidget nulls only these local copies, which is why the members are reset by hand
    // below.
    WGWidget *label = mTutorialLabel, *box = mTutorialBox, *a = mButtonA;
    RemoveWidget(label);
    RemoveWidget(box);
    RemoveWidget(a);
    mTutorialLabel = nullptr;
    mTutorialBox = nullptr;
    mButtonA = nullptr;
    DeleteAnnouncement();
    MiniGame::Clear();
    // the screen took its other widgets with it
    mConfirmationA = nullptr;
    mConfirmationYes = nullptr;
    mConfirmationNo = nullptr;
    mConfirmationB = nullptr;
    mBackToMenuLabel = nullptr;
    mBackToMenuImage = nullptr;
    // Released last, when the menus and widgets that may use these assets are gone.
    ReleaseSpriteSets();
    ReleaseSounds();
    ReleaseFonts();
}

void MiniGameDizoze::Render()
{
    // The boards are rendered before the base class renders the rest, and either may be absent.
    if (mFirstBoard)
        mFirstBoard->Render();
    if (mSecondBoard)
        mSecondBoard->Render();
    MiniGame::Render();
}
