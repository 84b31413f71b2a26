// The whack-a-mole game mode: gameplay and world files, the hole grid and mole pools,
// the camera, popping, the kind-mix and pace changes, pointer hits, scoring and the
// in-game screens around play.
#include "game/minigames/whackamole/minigamewhackamole.h"

#include <cstring>
#include <string>

#include "engine/classes/zo_base.h"
#include "engine/classes/zo_driver.h"
#include "engine/classes/zo_light.h"
#include "engine/classes/zo_world3d.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "framework/we_input.h"
#include "framework/wg_camera.h"
#include "framework/wg_cursor.h"
#include "framework/wg_input.h"
#include "framework/wg_label.h"
#include "framework/wg_launchscreen.h"
#include "framework/wg_minigame.h"
#include "framework/wg_screen.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_sprite.h"
#include "framework/wg_timer.h"
#include "framework/wg_utils.h"
#include "game/core/dizozegame.h"
#include "game/core/ingamescreen.h"
#include "game/core/uimanager.h"
#include "game/minigames/whackamole/molehole.h"

namespace
{

// a stopwatch that never runs out
const float kStopwatch = 2147483648.0f;
// All the score labels are created from one description, so they share this name. Code tells them
// apart by their index in mScoreLabels, which is the index of their hole.
const char kLabelName[] = "moleHitScoreLbl";

// Grid offsets of the holes from the centre hole, in units of the two spacings.
const int kGrid[MiniGameWhackAMole::kHoleCount][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0},
                                                      {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
// Screen lift of the hole points, by row.
const float kRowLift[3] = {8.0f, 10.0f, 12.0f};
// Hit box around a mole: beyond the head to the left and above, beyond the hole point
// to the right and below (screen units).
const float kBoxLeft = 30.0f, kBoxRight = 30.0f, kBoxTop = 25.0f, kBoxBottom = 8.0f;

void playOnce(const char *name)
{
    WGSoundManager::getinstance()->PlaySound(name, 0, 0, 1.0f, 0, nullptr, 0.0f);
}

// prefix + k + suffix, the key of change k
zo_string changeKey(const char *prefix, int k, const char *suffix)
{
    // The numbering of changes starts at 0: prefix "RATIO_CHANGE_", k 0 and suffix
    // "_CUTE_MOLE_RATIO" give "RATIO_CHANGE_0_CUTE_MOLE_RATIO".
    zo_string key(prefix);
    key.appenddec(k);
    key.append(suffix);
    return key;
}

// Keeps a count read from a config file inside 0 to high, so that it can bound a loop: with high
// 9, a count of 12 becomes 9 and -3 becomes 0.
int clampCount(int n, int high)
{
    return n < 0 ? 0 : (n > high ? high : n);
}

zo_vector3d minus(const zo_vector3d &a, const zo_vector3d &b)
{
    return zo_vector3d(a.x - b.x, a.y - b.y, a.z - b.z);
}

zo_vector3d plus(const zo_vector3d &a, const zo_vector3d &b)
{
    return zo_vector3d(a.x + b.x, a.y + b.y, a.z + b.z);
}

// Entities go through the mini-game's DeleteEntity while there is a mini-game, and are deleted
// directly otherwise. A null entry falls to the plain delete, which does nothing. The pool is
// emptied at the end, so a second call finds nothing to delete.
template <class Kind> void deletePool(std::vector<Kind *> &pool)
{
    for (Kind *m : pool)
        if (m && g_pMiniGame)
            g_pMiniGame->DeleteEntity(m);
        else
            delete m;
    pool.clear();
}

// Searches in pool order and skips null entries. Nothing is marked as taken here: the mole stays
// free until it is put to use, so two searches in a row can return the same one. Null means that
// the whole pool is busy.
template <class Kind> Mole *firstFree(const std::vector<Kind *> &pool)
{
    for (Kind *m : pool)
        if (m && !m->IsInUse())
            return m;
    return nullptr;
}

} // namespace

// Levels 0 to 2 are the solo levels and 3 is the two-player file, which the constructor picks
// itself. Other numbers fall back to the general file.
const char *MiniGameWhackAMole::GameplayPath(unsigned int level)
{
    switch (level) {
    case 0:
        return "config/MiniGame/gameplay/whackamole_1_1bronze.cfg";
    case 1:
        return "config/MiniGame/gameplay/whackamole_1_2silver.cfg";
    case 2:
        return "config/MiniGame/gameplay/whackamole_1_3gold.cfg";
    case 3:
        return "config/MiniGame/gameplay/whackamole_1_MP.cfg";
    default:
        return "config/MiniGame/gameplay/whackamole.cfg";
    }
}

// Swaps the extension of a level file for the world file's ending and keeps the folder:
// "levels/garden.v2.lvl" becomes "levels/garden_wii.wld". Null or empty input gives an empty path,
// which LoadWorld takes as having no level to load.
WEString MiniGameWhackAMole::WorldPath(const char *levelFile)
{
    if (!levelFile || !*levelFile)
        return WEString("");
    const char *slash = std::strrchr(levelFile, '/');
    const char *name = slash ? slash + 1 : levelFile;
    std::string path(levelFile, size_t(name - levelFile));
    // The search starts at the file name, so a dot in a folder name does no harm. It finds the
    // first dot, so everything from there on is cut, not just the last extension.
    const char *dot = std::strchr(name, '.');
    path.append(name, dot ? size_t(dot - name) : std::strlen(name));
    path.append("_wii.wld");
    return WEString(path.c_str());
}

MiniGameWhackAMole::MiniGameWhackAMole(MiniGameMode::Mode mode, unsigned int level)
    : MiniGame(MiniGameIdentityOf(eGameWhackAMole), int(level)), mMode(mode)
{
    // two players play the file of their own (3) whatever level was asked
    const bool twoPlayers =
        GameGlobals::getinstance()->GetGameplayMode() == MiniGameMode::eMultiPlayer;
    // The file is chosen by the global gameplay mode, while the other methods go by mMode. The
    // base class has been given the level that was asked for, even when the two-player file is
    // read here.
    mPopTimer = new WETimer;
    mField = WGUtils::CreateFieldFromFile(GameplayPath(twoPlayers ? 3u : level));
}

// Frees only what the constructor made. The field has its own release function and must not go
// through delete. Moles, holes and labels are deleted in Clear.
MiniGameWhackAMole::~MiniGameWhackAMole()
{
    delete mPopTimer;
    mPopTimer = nullptr;
    if (mField)
        zo_field_free(mField);
    mField = nullptr;
}

// Does nothing when the mini-game already has a base, so a world that is in place is kept.
// Otherwise it tries the level named in the world config and falls back to an empty world.
void MiniGameWhackAMole::LoadWorld()
{
    if (!g_pMiniGame || g_pMiniGame->mBase)
        return;
    zo_tfield *world = WGUtils::CreateFieldFromFile(kWorldConfigPath);
    WEString path;
    if (world) {
        // The level name is read from the field, so WorldPath has to build its own string from it
        // before the field is freed below.
        const char *level = WGUtils::GetStringFromField(world, "LevelFile");
        if (level && zo_str_cmpcase(level, "") != 0)
            path = WorldPath(level);
        zo_field_free(world);
    }
    zo_base *base = nullptr;
    if (*path.getstrbuffer()) {
        zo_string text("Loading level \"");
        text.append(path.getstrbuffer());
        text.append("\"");
        WGLoadingScreen::getinstance()->DrawLoadingScreen(text.getstrbuffer());
        base = LoadLevelBase(path.getstrbuffer());
    }
    // Reached with no config, no level name or a failed load. An empty base with an empty 3D world
    // stands in, so that mBase is still set; only a failure to make the base itself leaves it
    // unset.
    if (!base) {
        base = zo_base::newbase();
        if (!base)
            return;
        if (zo_world3d *w = zo_world3d::createemptyworld3d())
            base->insertworld3d(w);
    }
    g_pMiniGame->mBase = base;
    g_pMiniGame->AttachLightsToActors();
}

void MiniGameWhackAMole::CreateMoleHolesAndStars()
{
    // The loop variable is a reference to the array slot, so the new hole is stored in mHoles. A
    // failed creation leaves null there, which is why the later loops test each hole.
    for (MoleHole *&hole : mHoles) {
        hole = MoleHole::Create(kHolePath, nullptr, -1);
        if (hole)
            hole->CreateStars();
    }
}

void MiniGameWhackAMole::CreateMolePools()
{
    // more moles out than holes would never end the popping loop
    mMaxMoles = clampCount(WGUtils::GetIntFromField(mField, "MAX_MOLE", -1), kHoleCount);
    // Each kind gets mMaxMoles moles, because the random draw may pick the same kind for every
    // mole that is out. A maximum of 4 makes 12 moles in all. The three pools keep equal lengths,
    // which InitMolesAndHolesPositions relies on.
    for (int i = 0; i < mMaxMoles; i++) {
        mCuteMoles.push_back(CuteMole::Create(kCuteMolePath, nullptr, i));
        mNormalMoles.push_back(NormalMole::Create(kNormalMolePath, nullptr, i));
        mNinjaMoles.push_back(NinjaMole::Create(kNinjaMolePath, nullptr, i));
    }
}

void MiniGameWhackAMole::LoadEmotionSpriteSets()
{
    const GameGlobals *globals = GameGlobals::getinstance();
    DizozeGame::LoadCharacterEmotionSpriteSet(globals->mPlayerOneCharacter);
    DizozeGame::LoadCharacterEmotionSpriteSet(globals->mPlayerTwoCharacter);
}

void MiniGameWhackAMole::Load()
{
    CreateMoleHolesAndStars();
    CreateMolePools();
    mSpriteSetListPath = WGUtils::GetTextFromField(mField, "SPRITESET_LIST_PATH");
    mSoundListPath = WGUtils::GetTextFromField(mField, "SOUNDS_LIST_PATH");
    mFontListPath = WGUtils::GetTextFromField(mField, "FONTS_LIST_PATH");
    // The emotion sprites belong to the characters of both players, so a solo game does not load
    // them.
    if (mMode != MiniGameMode::eSinglePlayer)
        LoadEmotionSpriteSets();
    LoadSpriteSets(mSpriteSetListPath);
    LoadSounds(mSoundListPath);
    LoadFonts(mFontListPath);
}

// The argument is ignored: this game always asks the base class for its own HUD screen. It then
// makes one hidden score label per hole.
void MiniGameWhackAMole::CreateScreens(const char *)
{
    MiniGame::CreateScreens("HUD_WhackAMole");
    WGLabelDesc desc;
    desc.name = kLabelName;
    desc.text = WGUtils::CreateUnicodeFromString(WEString("0"));
    desc.fontName = "HelpFont";
    desc.fontSize = zo_vector2d(10.0f, 10.0f);
    desc.x = 0.0f;
    desc.y = 0.0f;
    // The depth is counted from the near limit of the view, so the labels stay beyond it, close to
    // the viewer, whatever that limit is.
    desc.z = zo_driver::getznearlimit() + 17.0f;
    for (WGLabel *&label : mScoreLabels) {
        label = new WGLabel;
        label->Create(&desc);
        label->SetVisible(0);
        if (mMainScreen)
            mMainScreen->AddWidget(label);
    }
}

void MiniGameWhackAMole::InitCursors()
{
    WGCursor *cursors = WGCursor::getinstance();
    const zo_vector2d size = WGUtils::GetUnitSizeFromRealSize(zo_vector2d(63.0f, 63.0f));
    static const char *const sprites[2] = {"Player1_Target", "Player2_Target"};
    const int count = mMode == MiniGameMode::eSinglePlayer ? 1 : 2;
    cursors->SetNbrCursors(count);
    for (int i = 0; i < count; i++) {
        // All four cursor states get the same picture, so a player's target looks the same
        // whatever state the cursor is in.
        for (WGCursor::eCursorState s :
             {WGCursor::eStandard, WGCursor::eSelected, WGCursor::eAim, WGCursor::eWaiting})
            cursors->SetStateSprite(s, const_cast<char *>(sprites[i]), i);
        cursors->SetDimension(size, i);
        cursors->SetAlpha(255, i);
    }
}

// Places the centre hole from the config, then the others around it, and last sets up the moles.
// Without a centre hole it returns at once, and the moles are left without position, score and
// idle times as well.
void MiniGameWhackAMole::InitMolesAndHolesPositions()
{
    MoleHole *centre = mHoles[kCentreHole];
    if (!centre)
        return;
    const zo_vector3d at(WGUtils::GetFloatFromField(mField, "CENTER_HOLE_POSITION_X", -1),
                         WGUtils::GetFloatFromField(mField, "CENTER_HOLE_POSITION_Y", -1),
                         WGUtils::GetFloatFromField(mField, "CENTER_HOLE_POSITION_Z", -1));
    // The centre hole must be placed and turned before the loop below, since the other holes are
    // laid out in its local axes. Turning it by MINIGAME_ROTATION turns the whole grid.
    centre->Init(at, 0, 0, 0);
    centre->Rotate(
        zo_vector3d(0.0f, float(WGUtils::GetIntFromField(mField, "MINIGAME_ROTATION", -1)), 0.0f));
    const float ox = WGUtils::GetFloatFromField(mField, "HOLES_OFFSET_X", -1);
    const float oz = WGUtils::GetFloatFromField(mField, "HOLES_OFFSET_Z", -1);
    for (int i = 0; i < kHoleCount; i++) {
        if (i == kCentreHole || !mHoles[i])
            continue;
        // With spacings of 2 and 3, hole 0 at grid (-1, -1) gets the local offset (-2, 0, -3) and
        // hole 5 at (1, 0) gets (2, 0, 0). The offset is turned into world axes and added to the
        // centre's position.
        const zo_vector3d local(float(kGrid[i][0]) * ox, 0.0f, float(kGrid[i][1]) * oz);
        mHoles[i]->Init(plus(centre->ConvertLocalVector3DToWorld(local), centre->mPosition), 0, 0,
                        0);
    }
    // Moles wait 1000 units up, away from the grid, until GetRandomMoleType gives them the
    // position of a hole.
    const zo_vector3d parked(0.0f, 1000.0f, 0.0f);
    struct KindKeys {
        const char *score, *minIdle, *maxIdle;
    };
    const KindKeys normal = {"NORMAL_MOLE_SCORE", "MIN_NORMAL_MOLE_IDLE_TIME_PERCENTAGE",
                             "MAX_NORMAL_MOLE_IDLE_TIME_PERCENTAGE"};
    const KindKeys cute = {"CUTE_MOLE_SCORE", "MIN_CUTE_MOLE_IDLE_TIME_PERCENTAGE",
                           "MAX_CUTE_MOLE_IDLE_TIME_PERCENTAGE"};
    const KindKeys ninja = {"NINJA_MOLE_SCORE", "MIN_NINJA_MOLE_IDLE_TIME_PERCENTAGE",
                            "MAX_NINJA_MOLE_IDLE_TIME_PERCENTAGE"};
    // The parameter is auto because the pools hold three different classes, and one body then
    // serves them all. Only the config keys differ from kind to kind.
    auto setUp = [&](auto *mole, const KindKeys &keys) {
        if (!mole)
            return;
        mole->Init(parked, 0, 0, 0);
        mole->SetMoleScore(WGUtils::GetIntFromField(mField, keys.score, -1));
        mole->SetIdleTimePercentages(WGUtils::GetIntFromField(mField, keys.minIdle, -1),
                                     WGUtils::GetIntFromField(mField, keys.maxIdle, -1));
    };
    // One index runs over all three pools, bounded by the size of the normal one. This holds only
    // while CreateMolePools fills them equally.
    for (size_t i = 0; i < mNormalMoles.size(); i++) {
        setUp(mNormalMoles[i], normal);
        setUp(mCuteMoles[i], cute);
        setUp(mNinjaMoles[i], ninja);
    }
}

void MiniGameWhackAMole::SetMoleTypesProbabilities()
{
    mCuteRatio = WGUtils::GetIntFromField(mField, "CUTE_MOLE_RATIO", -1);
    mNormalRatio = WGUtils::GetIntFromField(mField, "NORMAL_MOLE_RATIO", -1);
    mNinjaRatio = WGUtils::GetIntFromField(mField, "NINJA_MOLE_RATIO", -1);
    // The queue is emptied first, so that a repeated Init does not add the same changes twice.
    mRatioChanges.clear();
    const int n =
        clampCount(WGUtils::GetIntFromField(mField, "NB_RATIO_CHANGES_IN_LEVEL", -1), kMaxChanges);
    for (int k = 0; k < n; k++) {
        const float percent = float(WGUtils::GetIntFromField(
            mField, changeKey("RATIO_CHANGE_", k, "_LEVEL_TIME_IN_PERCENTAGE").getstrbuffer(), -1));
        // The change time is a percentage of the level time: 25 in a level of 60 gives 15. Init
        // must therefore have read LEVEL_TIME before. Changes at or before the start, or at or
        // after the end, are dropped.
        const float t = mLevelTime * percent / 100.0f;
        if (!(t > 0.0f && t < mLevelTime))
            continue;
        MoleProbabilitiesChangeQueueElement e;
        e.mTime = t;
        e.mCuteRatio = WGUtils::GetIntFromField(
            mField, changeKey("RATIO_CHANGE_", k, "_CUTE_MOLE_RATIO").getstrbuffer(), -1);
        e.mNormalRatio = WGUtils::GetIntFromField(
            mField, changeKey("RATIO_CHANGE_", k, "_NORMAL_MOLE_RATIO").getstrbuffer(), -1);
        e.mNinjaRatio = WGUtils::GetIntFromField(
            mField, changeKey("RATIO_CHANGE_", k, "_NINJA_MOLE_RATIO").getstrbuffer(), -1);
        // Changes are queued in the order of their numbers, without sorting. UpdateChanges looks
        // at the front entry first, so the file has to list them by rising time.
        mRatioChanges.push_back(e);
    }
}

void MiniGameWhackAMole::SetMoleSpawnInformation()
{
    // The timer only measures the time since the last pop, so it gets a length it will not reach.
    // It is set up here but started in StartPlay, so the time before play does not count.
    mPopTimer->Init(kStopwatch, 0, 0, "MolePopTimer", 0, nullptr, nullptr, nullptr, nullptr);
    mMinPopTime = WGUtils::GetFloatFromField(mField, "MIN_TIME_POP_MOLE", -1);
    mMaxPopTime = WGUtils::GetFloatFromField(mField, "MAX_TIME_POP_MOLE", -1);
    mNextPopDelay = WGUtils::Rand(mMinPopTime, mMaxPopTime);
    mPaceChanges.clear();
    const int n = clampCount(WGUtils::GetIntFromField(mField, "NB_SPAWN_INFO_CHANGES_IN_LEVEL", -1),
                             kMaxChanges);
    for (int k = 0; k < n; k++) {
        const float percent = float(WGUtils::GetIntFromField(
            mField, changeKey("SPAWN_INFO_CHANGE_", k, "_LEVEL_TIME_IN_PERCENTAGE").getstrbuffer(),
            -1));
        const float t = mLevelTime * percent / 100.0f;
        if (!(t > 0.0f && t < mLevelTime))
            continue;
        MolePopTimeChangeQueueElement e;
        e.mTime = t;
        e.mMinPopTime = WGUtils::GetFloatFromField(
            mField, changeKey("SPAWN_INFO_CHANGE_", k, "_MIN_TIME_POP_MOLE").getstrbuffer(), -1);
        e.mMaxPopTime = WGUtils::GetFloatFromField(
            mField, changeKey("SPAWN_INFO_CHANGE_", k, "_MAX_TIME_POP_MOLE").getstrbuffer(), -1);
        mPaceChanges.push_back(e);
    }
}

// Sends the camera from the INIT_ position to the play position, both given relative to the centre
// hole. It has to run while that hole still has the yaw of the grid, before Init gives the holes
// their random turns.
void MiniGameWhackAMole::InitCameraPosition()
{
    MoleHole *centre = mHoles[kCentreHole];
    WGCamera *cam = camera();
    if (!centre || !cam)
        return;
    const float yaw = float(centre->mAngles[1]);
    const zo_vector3d startOffset = WGUtils::GetVectorFromField(mField, "INIT_CAM_POS_OFFSET");
    const zo_vector3d endOffset = WGUtils::GetVectorFromField(mField, "CAM_POS_OFFSET");
    const zo_vector3d startAngles(WGUtils::GetFloatFromField(mField, "INIT_CAM_ANGLE", 0), yaw,
                                  WGUtils::GetFloatFromField(mField, "INIT_CAM_ANGLE", 2));
    const zo_vector3d endAngles(WGUtils::GetFloatFromField(mField, "CAM_ANGLE", 0), yaw,
                                WGUtils::GetFloatFromField(mField, "CAM_ANGLE", 2));
    // The offsets are subtracted, so they point from the camera to the hole: with an unturned
    // grid, an offset of (0, -10, 5) puts the camera 10 above the hole and 5 back along z.
    cam->SetCameraTravel(
        minus(centre->mPosition, centre->ConvertLocalVector3DToWorld(startOffset)), startAngles,
        minus(centre->mPosition, centre->ConvertLocalVector3DToWorld(endOffset)), endAngles);
}

void MiniGameWhackAMole::Init()
{
    InitCursors();
    MiniGame::Init();
    hud()->Init(mMainScreen, mMode, false, false);
    // The level time must be read before the two change lists are built, as they turn their
    // percentages into times with it.
    mLevelTime = float(WGUtils::GetIntFromField(mField, "LEVEL_TIME", -1));
    mScoreRequired = WGUtils::GetIntFromField(mField, "SCORE_REQUIRED", -1);
    hud()->Set(mLevelTime);
    InitMolesAndHolesPositions();
    SetMoleTypesProbabilities();
    SetMoleSpawnInformation();
    InitCameraPosition();
    // The random turn only varies the look of the holes. It must come after the grid and the
    // camera are placed, because both use the centre hole's own axes.
    for (MoleHole *hole : mHoles)
        if (hole)
            hole->Rotate(zo_vector3d(0.0f, float(WGUtils::Rand(0, 8192)), 0.0f));
    // the travel has just set the camera's yaw to the grid's: the moles face it
    const int yaw = camera() ? camera()->mAngles[1] + 4096 : 4096;
    auto face = [yaw](WGEntity *e) {
        if (e)
            e->mAngles[1] = yaw;
    };
    for (CuteMole *m : mCuteMoles)
        face(m);
    for (NormalMole *m : mNormalMoles)
        face(m);
    for (NinjaMole *m : mNinjaMoles)
        face(m);
    StartRound();
}

void MiniGameWhackAMole::Start()
{
    MiniGame::Start();
    // Unload fades out this same track, so both have to take the name from the identity.
    WGSoundManager::getinstance()->PlaySound(GetIdentity().music, 1, 0, 1.0f, 0, nullptr, 0.0f);
}

// The screen points of the holes are worked out once, for the camera as it stands at this moment.
// If the camera were moved for good during play, they would have to be computed again.
void MiniGameWhackAMole::StartPlay()
{
    SetMoleHolesScreenPositions();
    mPopTimer->Start();
}

void MiniGameWhackAMole::SetMoleHolesScreenPositions()
{
    for (int i = 0; i < kHoleCount; i++) {
        if (!mHoles[i])
            continue;
        zo_vector2d p = WGUtils::Convert3DPositionToScreenPosition(camera(), mHoles[i]->mPosition);
        // A smaller y is higher on the screen. Dividing the index by 3 gives the row: holes 0 to 2
        // are lifted by 8, 3 to 5 by 10 and 6 to 8 by 12.
        p.y -= kRowLift[i / 3];
        mHoleScreenPoints[i] = p;
    }
}

// Splits the draw of 1 to 100 into bands. With a normal ratio of 50 and a cute ratio of 30, 1 to
// 50 is normal, 51 to 80 cute and 81 to 100 ninja, which takes whatever the other two leave.
Mole::MoleType MiniGameWhackAMole::KindOfDraw(int draw) const
{
    if (draw <= mNormalRatio)
        return Mole::eNormal;
    if (draw <= mNormalRatio + mCuteRatio)
        return Mole::eCute;
    return Mole::eNinja;
}

// Returns null after showing a message when the kind is unknown or its pool is used up, so callers
// have to expect null.
Mole *MiniGameWhackAMole::GetAvailableMole(Mole::MoleType type)
{
    Mole *m = nullptr;
    switch (type) {
    case Mole::eNormal:
        m = firstFree(mNormalMoles);
        break;
    case Mole::eCute:
        m = firstFree(mCuteMoles);
        break;
    case Mole::eNinja:
        m = firstFree(mNinjaMoles);
        break;
    default:
        break;
    }
    if (!m)
        zo_driver::messagebox(
            "MiniGameWhackAMole::GetAvailableMole : Invalid mole type or no mole available now!");
    return m;
}

Mole *MiniGameWhackAMole::GetRandomMoleType(int hole)
{
    if (hole < 0 || hole >= kHoleCount || !mHoles[hole])
        return nullptr;
    Mole *m = GetAvailableMole(KindOfDraw(WGUtils::Rand(1, 100)));
    if (m) {
        // The mole needs its place and its owner before the hole starts it, so both are set here,
        // ahead of the StartMole call in UpdatePopping.
        m->SetHomePosition(mHoles[hole]->mPosition);
        m->SetOwner(mHoles[hole]);
    }
    return m;
}

// The box spans from the mole's head to the stored point of its hole. With the head at (300, 200)
// and the hole point at (300, 240), it covers x from 270 to 330 and y from 175 to 248, edges
// excluded. The head is projected anew on each call, so the box follows it. The hole must exist.
bool MiniGameWhackAMole::InHitBox(int hole, zo_vector2d c) const
{
    const zo_vector2d h =
        WGUtils::Convert3DPositionToScreenPosition(camera(), mHoles[hole]->GetMoleHeadPosition());
    const zo_vector2d p = mHoleScreenPoints[hole];
    return c.x > h.x - kBoxLeft && c.x < p.x + kBoxRight && c.y > h.y - kBoxTop &&
           c.y < p.y + kBoxBottom;
}

// Carries out a hit on the hole's mole and returns the player's new score, which the caller
// stores. Sound and camera shake follow in every case, even when no points are given.
int MiniGameWhackAMole::ScoreHit(int hole, int score)
{
    MoleHole *h = mHoles[hole];
    h->HitMole();
    // Asked after HitMole, because that call decides whether the blow counted. If it did not, the
    // score stays as it was.
    const int points = h->IsMoleHit() ? h->GetScoreValue() : 0;
    score += points;
    // Points may be negative, but a score does not drop below zero: 5 with a hit worth -10 gives
    // 0.
    if (score < 0)
        score = 0;
    WGCamera *cam = camera();
    if (h->GetMoleType() != Mole::eCute) {
        h->StartStars();
        playOnce("S_MG_WH_KO");
        if (cam) {
            cam->SetShakeParams(0.008f, 40.0f);
            cam->AddShake(3.0f);
        }
    } else {
        playOnce("S_MG_WH_KOP");
        if (cam) {
            cam->SetShakeParams(0.004f, 10.0f);
            cam->AddShake(8.0f);
        }
    }
    return score;
}

void MiniGameWhackAMole::UpdateStateGame()
{
    hud()->Update();
    // The comparison is exact, so the end of play depends on the HUD reporting precisely 0. The
    // frame that ends play returns here, before any more moles pop or hits count.
    if (hud()->GetTimeLeft() == 0.0f) {
        EndPlay();
        hud()->InitGameEnd(0, 0, false, 0.0f, 0.0f, false, false, 20000.0f);
        return;
    }

    // Popping uses the number of moles out that UpdateHoles counted in the frame before. A change
    // of pace made by the next call takes effect from the following frame.
    UpdatePopping();
    UpdateChanges(hud()->GetTime());
    // The second entry stays false in a solo game, where only one controller is read.
    bool pressed[2] = {false, false};
    zo_vector2d cursors[2];
    const int players = mMode == MiniGameMode::eSinglePlayer ? 1 : 2;
    for (int p = 0; p < players; p++) {
        pressed[p] =
            DizozeGame::GetControllerInput(p, WGInput::A, WEInputDevice::ButtonState::JustPressed);
        cursors[p] = WGCursor::getinstance()->GetCenteredPosition(p);
    }
    UpdateHoles(pressed, cursors);
}

void MiniGameWhackAMole::UpdatePopping()
{
    if (mPopTimer->GetTime() > mNextPopDelay) {
        // All open places are filled in one go: with a maximum of 4 and 1 mole out, 3 moles start
        // together. If none is open, the timer is not restarted, so the next mole comes as soon as
        // a place is free.
        int n = mMaxMoles - mMolesOut;
        while (n > 0) {
            bool free = false;
            // Holes are picked at random until a free one turns up, so each pass first makes sure
            // that one exists. Without this check a full grid would loop forever.
            for (MoleHole *hole : mHoles)
                free = free || (hole && !hole->IsOccupied());
            if (!free)
                break;
            // Scales the random number to a hole index: 0.5 times 9 is 4.5, which gives hole 4.
            // The range test below also covers a random number of exactly 1, which would give 9.
            const int i = int(float(kHoleCount) * WGUtils::rand());
            if (i < 0 || i >= kHoleCount || !mHoles[i] || mHoles[i]->IsOccupied())
                continue;
            mHoles[i]->StartMole(GetRandomMoleType(i));
            mNextPopDelay = WGUtils::Rand(mMinPopTime, mMaxPopTime);
            mPopTimer->Restart();
            n--;
        }
    }
}

void MiniGameWhackAMole::UpdateChanges(float now)
{
    if (!mRatioChanges.empty() && now > mRatioChanges.front().mTime) {
        const MoleProbabilitiesChangeQueueElement &e = mRatioChanges.front();
        mCuteRatio = e.mCuteRatio;
        mNormalRatio = e.mNormalRatio;
        mNinjaRatio = e.mNinjaRatio;
        // The entry is removed only after its values are copied, since e refers to the element
        // inside the queue.
        mRatioChanges.pop_front();
        while (!mRatioChanges.empty() && mRatioChanges.front().mTime < now)
            mRatioChanges.pop_front();
    }
    if (!mPaceChanges.empty() && now > mPaceChanges.front().mTime) {
        const MolePopTimeChangeQueueElement &e = mPaceChanges.front();
        mMinPopTime = e.mMinPopTime;
        mMaxPopTime = e.mMaxPopTime;
        // The delay is drawn again so that the new pace applies to the wait already running. The
        // timer is not restarted, so the time already waited still counts.
        mNextPopDelay = WGUtils::Rand(mMinPopTime, mMaxPopTime);
        mPaceChanges.pop_front();
        while (!mPaceChanges.empty() && mPaceChanges.front().mTime < now)
            mPaceChanges.pop_front();
    }
}

void MiniGameWhackAMole::UpdateHoles(const bool pressed[2], const zo_vector2d cursors[2])
{
    // The count is rebuilt from the holes on every call instead of being kept up to date by pops
    // and hits. A mole reset further down has already been counted and frees its place in the next
    // call.
    mMolesOut = 0;
    for (int i = 0; i < kHoleCount; i++) {
        MoleHole *hole = mHoles[i];
        if (!hole)
            continue;
        if (hole->IsOccupied())
            mMolesOut++;
        // A missed mole is cleared before the hits are tested, and the label of its hole is hidden
        // with it.
        if (hole->IsMoleMissed()) {
            hole->ResetMole();
            if (mScoreLabels[i])
                mScoreLabels[i]->SetVisible(0);
        }
        if (!hole->IsMoleActive())
            continue;
        if (pressed[0] && InHitBox(i, cursors[0])) {
            mScore[0] = ScoreHit(i, mScore[0]);
            hud()->UpdateScoreSingle(mScore[0]);
        }
        // The mole is tested again because the first player's hit may just have ended it. When
        // both players strike in the same frame, player one is therefore served first.
        if (mMode != MiniGameMode::eSinglePlayer && pressed[1] && hole->IsMoleActive() &&
            InHitBox(i, cursors[1])) {
            mScore[1] = ScoreHit(i, mScore[1]);
            hud()->UpdateScoreMulti(mScore[0], mScore[1]);
        }
    }
}

// Drawing order decides what covers what: the game first, then the interface, then the in-game
// screens. The UI manager is drawn only if it already exists.
void MiniGameWhackAMole::Render()
{
    MiniGame::Render();
    if (UIManager *m = UIManager::getexistinginstance())
        m->Render();
    if (mInGameScreenManager)
        mInGameScreenManager->Render();
}

void MiniGameWhackAMole::Unload()
{
    WGSoundManager::getinstance()->FadeOutAndStop(GetIdentity().music, 1000.0f);
}

void MiniGameWhackAMole::DeleteMolesAndHoles()
{
    // Moles hold their hole as owner, so they are deleted while the holes still exist.
    deletePool(mCuteMoles);
    deletePool(mNormalMoles);
    deletePool(mNinjaMoles);
    for (MoleHole *&hole : mHoles) {
        if (hole && g_pMiniGame)
            g_pMiniGame->DeleteEntity(hole);
        else
            delete hole;
        // The slot is cleared so that the null tests elsewhere hold and a second call does not
        // delete the hole again.
        hole = nullptr;
    }
}

// Moles, holes and labels go first, while the HUD and the screen that the labels were added to
// have not yet been released.
void MiniGameWhackAMole::Clear()
{
    DeleteMolesAndHoles();
    for (WGLabel *&label : mScoreLabels)
        DeleteWidget(label);
    ClearHudAndRelease();
}
