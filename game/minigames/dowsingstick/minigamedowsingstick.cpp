// The dowsing-stick game mode: configuration, level and world files, the avatars, the
// HUD with the stick icons and spring counters, the states of a game and the tally.
// The springs and digging are in dowsingsprings.cpp.
#include "game/minigames/dowsingstick/minigamedowsingstick.h"

#include <cstring>
#include <string>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_light.h"
#include "engine/classes/zo_base.h"
#include "engine/classes/zo_driver.h"
#include "engine/classes/zo_world3d.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "framework/wg_camera.h"
#include "framework/wg_cursor.h"
#include "framework/wg_launchscreen.h"
#include "framework/wg_minigame.h"
#include "framework/wg_screen.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_sprite.h"
#include "framework/wg_utils.h"
#include "game/core/character.h"
#include "game/core/dizozegame.h"
#include "game/core/entity.h"
#include "game/core/ingamescreen.h"
#include "game/core/profile.h"
#include "game/core/transparentobject.h"
#include "game/core/uimanager.h"

// The y of these two vectors is world z, not height: Load takes mMinX and mExtentX from the x
// members and mMinZ and mExtentZ from the y members.
const zo_vector2d MiniGameDowsingStick::DOWSINGSTICK_BOTTOM_LEFT_WORLD_COORD(-857.0f, -1001.0f);
const zo_vector2d MiniGameDowsingStick::DOWSINGSTICK_WORLD_SIZE(2016.0f, 2311.0f);
// InitVisibilityOccludingEntities subtracts a min offset from the tree's position and adds a max
// offset to it, so the signs here are read in opposite ways. On x, a tree at 0 gets a box from
// -100 to 100.
const zo_vector3d MiniGameDowsingStick::SAPIN_TREE_BOUNDING_BOX_MIN_OFFSET(100.0f, -150.0f,
                                                                           -100.0f);
const zo_vector3d MiniGameDowsingStick::SAPIN_TREE_BOUNDING_BOX_MAX_OFFSET(100.0f, -250.0f,
                                                                           -100.0f);
const zo_vector3d MiniGameDowsingStick::JAPANESE_TREE_BOUNDING_BOX_MIN_OFFSET(225.0f, -225.0f,
                                                                              -225.0f);
const zo_vector3d MiniGameDowsingStick::JAPANESE_TREE_BOUNDING_BOX_MAX_OFFSET(225.0f, -325.0f,
                                                                              -225.0f);
const zo_vector2d MiniGameDowsingStick::DOWSINGSTICK_P1_BRANCH_POS(50.0f, 225.0f);
const zo_vector2d MiniGameDowsingStick::DOWSINGSTICK_P2_BRANCH_POS(205.0f, 225.0f);

namespace
{

const char kHudScreen[] = "HUD_DowsingStick";
const float kCounterFade = 0.5f;
// Added to the driver's near limit in CreateUI, so the counters keep their place in depth when
// that limit changes.
const float kCounterDepth = 22.0f;
const float kRailSpread = 15.0f;
const float kRailHeight = -150.0f;
// counter pictures of each player: found count, slash, total
const zo_vector2d kCounterPositions[2][3] = {
    {{33.0f, 224.0f}, {43.0f, 209.0f}, {36.0f, 214.0f}},
    {{188.0f, 224.0f}, {198.0f, 209.0f}, {191.0f, 214.0f}}};
// Indexed by the number of springs found, so a count must be checked to lie in 0..3 before it is
// used here.
const char *const kFoundSprites[4] = {"Left_Number_Zero", "Left_Number_One", "Left_Number_Two",
                                      "Left_Number_Three"};

zo_vector3d sub(const zo_vector3d &a, const zo_vector3d &b)
{
    return zo_vector3d(a.x - b.x, a.y - b.y, a.z - b.z);
}

// A null name counts as no match, so objects without a name can be passed in directly.
bool startsWith(const char *name, const char *prefix)
{
    return name && std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

} // namespace

MiniGameDowsingStick::MiniGameDowsingStick(MiniGameMode::Mode mode, int level)
    : MiniGame(MiniGameIdentityOf(eGameDowsingStick), level), mMode(mode)
{
    // play begins in the frame the countdown finishes
    mCountdownStep = eCountdownPlayAtOnce;
    // no pointer in this game
    WGCursor::getinstance()->SetNbrCursors(0);
    // Level 2 gives "config/MiniGame/DowsingStick/level2.cfg". The path is only built here;
    // LoadLevelConfig opens it.
    mLevelFilePath = kFolder;
    mLevelFilePath.append("level");
    mLevelFilePath.appenddec(level);
    mLevelFilePath.append(".cfg");
}

MiniGameDowsingStick::~MiniGameDowsingStick() {}

// Splits the value into directory and file name, then adds the level and the ending to the name:
// level 2 appends "_2_wii.wld". A null or empty value gives an empty string, which LoadWorld takes
// as no world to load.
WEString MiniGameDowsingStick::WorldFileOf(const char *levelFile, int level)
{
    if (!levelFile || !levelFile[0])
        return WEString();
    // the engine's path helpers hold one string buffer
    const std::string value = std::string(levelFile).substr(0, ZO_STR_SIZE - 1);
    char directory[2 * ZO_STR_SIZE] = {};
    char name[2 * ZO_STR_SIZE] = {};
    zo_str_getfiledirectory(directory, value.c_str());
    zo_str_getfilename(name, value.c_str());
    WEString world(directory);
    world.append(name);
    world.append("_");
    world.appenddec(level);
    world.append("_wii.wld");
    return world;
}

// Finds the world file for the current difficulty, shows it on the loading screen, then makes sure
// the host has a base before the lights are attached. Without a host it stops after drawing the
// screen.
void MiniGameDowsingStick::LoadWorld()
{
    zo_tfield *config = WGUtils::CreateFieldFromFile(kWorldConfigPath);
    const WEString levelFile = WGUtils::GetTextFromField(config, "LevelFile");
    if (config)
        zo_field_free(config);
    mWorldFile = WorldFileOf(levelFile.getstrbuffer(), GetDifficultyLevel());

    zo_string label("Loading level \"");
    label.append(mWorldFile.getstrbuffer());
    label.append("\"");
    WGLoadingScreen::getinstance()->DrawLoadingScreen(label.getstrbuffer());

    if (!g_pMiniGame)
        return;
    // A base the host already holds is kept, and the file is loaded only when there is none and
    // the name is not empty.
    if (!g_pMiniGame->mBase && mWorldFile.getstrbuffer()[0]) {
        g_pMiniGame->mBase = LoadLevelBase(mWorldFile.getstrbuffer());
    }
    // Reached when the name was empty or the load gave nothing. A base with an empty world stands
    // in, so later code still has a world to query; if newbase fails too, mBase stays null.
    if (!g_pMiniGame->mBase) {
        if (zo_base *base = zo_base::newbase()) {
            if (zo_world3d *world = zo_world3d::createemptyworld3d())
                base->insertworld3d(world);
            g_pMiniGame->mBase = base;
        }
    }
    g_pMiniGame->AttachLightsToActors();
}

// Reads the settings shared by all levels. The three list paths must be filled here before Load
// passes them to the sprite, sound and font loaders.
void MiniGameDowsingStick::LoadGenericConfig()
{
    zo_tfield *field = WGUtils::CreateFieldFromFile(kGenericPath);
    mSpriteSetListPath = WGUtils::GetTextFromField(field, "SPRITESET_LIST_PATH");
    mSoundListPath = WGUtils::GetTextFromField(field, "SOUNDS_LIST_PATH");
    mFontListPath = WGUtils::GetTextFromField(field, "FONTS_LIST_PATH");
    mMinDistanceFromOtherHoles =
        WGUtils::GetFloatFromField(field, "MINIMUM_DISTANCE_FROM_OTHER_HOLES", -1);
    mMinDistanceFromObstacle =
        WGUtils::GetFloatFromField(field, "MINIMUM_DISTANCE_FROM_OBSTACLE", -1);
    mTimeBetweenScoreUpdate =
        WGUtils::GetFloatFromField(field, "TIME_BETWEEN_SCORE_UPDATE_FOR_WELL", -1);
    mReferenceCamPos = WGUtils::GetVectorFromField(field, "REFERENCE_CAM_POS");
    mMinCamDistance = WGUtils::GetFloatFromField(field, "MIN_CAM_DISTANCE", -1);
    mMaxCamDistance = WGUtils::GetFloatFromField(field, "MAX_CAM_DISTANCE", -1);
    // Read only when the entry exists, so a file without FOV keeps the default of 20 from the
    // class. The value is in degrees; Load converts it to the engine's angle unit.
    if (WGUtils::GetStringFromField(field, "FOV"))
        mFov = WGUtils::GetFloatFromField(field, "FOV", -1);
    if (field)
        zo_field_free(field);
}

void MiniGameDowsingStick::LoadLevelConfig()
{
    zo_tfield *field = WGUtils::CreateFieldFromFile(mLevelFilePath.getstrbuffer());
    mGameDuration = WGUtils::GetFloatFromField(field, "GAME_DURATION", -1);
    mItemScoreValue = WGUtils::GetIntFromField(field, "ITEM_SCORE_VALUE", -1);
    mTimeScoreValue = WGUtils::GetIntFromField(field, "TIME_SCORE_VALUE", -1);
    mScoreRequired = WGUtils::GetIntFromField(field, "SCORE_REQUIRED", -1);
    // Held in a local until it has been checked, because mNumberOfItem drives the creation,
    // placement and counting of springs.
    int items = WGUtils::GetIntFromField(field, "NUMBER_OF_ITEM", -1);
    // the ring of holes keeps one hole per spring found: it needs room to turn
    if (items < 1 || items > kMaxItems) {
        zo_string line("MiniGameDowsingStick::LoadLevelConfig : NUMBER_OF_ITEM ");
        line.appenddec(items);
        line.append(" out of 1..9 in ");
        line.append(mLevelFilePath.getstrbuffer());
        zo_driver::printconsol(line.getstrbuffer());
        // A count of 0 or -1 becomes 1 and 12 becomes 9. At 9 springs each, two players can keep
        // 18 of the 20 holes, which leaves two for the ring to reuse.
        items = items < 1 ? 1 : kMaxItems;
    }
    mNumberOfItem = items;
    // Also shapes the placement area: Load takes half of this value off the bounds, so changing it
    // moves where the springs may lie.
    mDiggingRange = WGUtils::GetFloatFromField(field, "DIGGING_RANGE", -1);
    mInsaneRange = WGUtils::GetFloatFromField(field, "INSANE_RANGE", -1);
    mHighRange = WGUtils::GetFloatFromField(field, "HIGH_RANGE", -1);
    mMediumRange = WGUtils::GetFloatFromField(field, "MEDIUM_RANGE", -1);
    mLowRange = WGUtils::GetFloatFromField(field, "LOW_RANGE", -1);
    mMinDistanceBetweenSequence =
        WGUtils::GetFloatFromField(field, "MINIMUM_DISTANCE_BETWEEN_HIDDEN_SPOT_SEQUENCE", -1);
    mMinDistanceBetweenOthers =
        WGUtils::GetFloatFromField(field, "MINIMUM_DISTANCE_BETWEEN_OTHERS_HIDDEN_SPOT", -1);
    static const char *const starts[2] = {"P1_STARTING_POSITION", "P2_STARTING_POSITION"};
    // One entry holds both coordinates: index 0 gives x and index 1 gives world z, which is stored
    // in the vector's y. InitPlayers swaps it back into a 3D position.
    for (int p = 0; p < 2; p++)
        mStartingPosition[p] = zo_vector2d(WGUtils::GetFloatFromField(field, starts[p], 0),
                                           WGUtils::GetFloatFromField(field, starts[p], 1));
    if (field)
        zo_field_free(field);
}

// Both configurations come first, since the bounds need mDiggingRange, the spring loop needs
// mNumberOfItem and the loaders need the list paths. Springs and holes are only created here; Init
// gives them their places.
void MiniGameDowsingStick::Load()
{
    LoadGenericConfig();
    LoadLevelConfig();
    // With a digging range of 100, h is 50: the minimum x is -807 and the extent 1966. Minimum
    // plus extent is then 1159, the same far edge as -857 + 2016.
    const float h = mDiggingRange / 2.0f;
    mMinX = DOWSINGSTICK_BOTTOM_LEFT_WORLD_COORD.x + h;
    mMinZ = DOWSINGSTICK_BOTTOM_LEFT_WORLD_COORD.y + h;
    mExtentX = DOWSINGSTICK_WORLD_SIZE.x - h;
    mExtentZ = DOWSINGSTICK_WORLD_SIZE.y - h;
    LoadCharacters();
    for (int i = 0; i < mNumberOfItem; i++) {
        CreateOneHiddenSpot(PlayerIds::ePlayer1);
        if (PlayerCount() == 2)
            CreateOneHiddenSpot(PlayerIds::ePlayer2);
    }
    // The whole ring of holes is built up front, so digging during play can reuse these entities
    // instead of loading a model.
    for (Hole &h : mHoles)
        h.hole = Entity::Create(kHoleModel, nullptr, -1);
    LoadSpriteSets(mSpriteSetListPath);
    LoadSounds(mSoundListPath);
    LoadFonts(mFontListPath);
    // The field of view is global engine state, so the old value must be read before the new one
    // is set. The flag tells Unload that there is a value to put back.
    mSavedFov = zo_eng3d_getfov();
    mFovSaved = true;
    zo_eng3d_setfov(zo_eng3d_degtoang(mFov));
}

// Turns the chosen avatar numbers into character numbers. Alone, only slot 0 is filled and the
// second character stays null, which is why code that loops over both slots tests the pointer.
void MiniGameDowsingStick::LoadCharacters()
{
    if (PlayerCount() == 2) {
        GameGlobals *globals = GameGlobals::getinstance();
        const int32_t chosen[2] = {globals->mPlayerOneCharacter, globals->mPlayerTwoCharacter};
        for (int p = 0; p < 2; p++) {
            const int32_t c = chosen[p];
            // The character is loaded with the offset, so choice 3 loads 19, while the emotion
            // sprites below use the plain choice.
            mPlayers[p].character = DizozeGame::LoadCharacter(c + 16);
            DizozeGame::LoadCharacterEmotionSpriteSet(c);
        }
        return;
    }
    const Profile *profile = ProfileManager::getinstance()->GetCurrentProfile();
    // Avatars 3 and 11 both load character 19. Without a current profile the avatar is 0, which
    // loads 16.
    const int32_t c = profile ? profile->mAvatar : 0;
    // both give the dowsing costume; the winter avatars are 8 above the summer ones
    mPlayers[0].character = DizozeGame::LoadCharacter(c >= 8 ? c + 8 : c + 16);
}

void MiniGameDowsingStick::Start()
{
    MiniGame::Start();
    // Unload fades out this same music entry, so the two calls must go on using the same identity.
    WGSoundManager::getinstance()->PlaySound(GetIdentity().music, 1, 0, 1.0f, 0, nullptr, 0.0f);
}

// The name passed in is ignored; this game uses its own HUD screen whatever the caller asks for.
void MiniGameDowsingStick::CreateScreens(const char *)
{
    MiniGame::CreateScreens(kHudScreen);
}

// Prepares a round from what Load created: the HUD and its timer, the camera, the springs, the
// holes, the avatars, the tree boxes and the counters. Load must have run first, since the springs
// placed here are the ones it made.
void MiniGameDowsingStick::Init()
{
    MiniGame::Init();
    hud()->Init(mMainScreen, mMode, false, true);
    hud()->Set(mGameDuration);
    if (g_pMiniGame && g_pMiniGame->mCamera) {
        g_pMiniGame->mCamera->mMode = 0;
        g_pMiniGame->mCamera->mPosition = mReferenceCamPos;
    }
    if (mMainScreen)
        mMainScreen->Display();
    mAllFound = false;
    StartRound();
    // The players take turns, spring 0 of both before spring 1 of either, so neither has all of
    // their springs placed before the other starts.
    for (int i = 0; i < mNumberOfItem; i++) {
        LocateOneHiddenSpot(PlayerIds::ePlayer1, (unsigned char)i);
        if (PlayerCount() == 2)
            LocateOneHiddenSpot(PlayerIds::ePlayer2, (unsigned char)i);
    }
    // Each hole goes back to the origin, hidden and not kept, with a random turn so that holes do
    // not all look alike. The flags are reset even where the entity is missing.
    for (Hole &h : mHoles) {
        h.kept = false;
        h.shown = false;
        h.position = zo_vector3d();
        if (h.hole) {
            h.hole->Init(zo_vector3d(), 0, WGUtils::Rand(0, WGUtils::ANG_2PI), 0);
            h.hole->SetVisible(false);
        }
    }
    mNextHole = 0;
    InitPlayers();
    InitVisibilityOccludingEntities();
    CreateUI();
}

// Hooks up the animation callbacks and stands each avatar on its starting place. Empty slots are
// skipped, which covers the second one in a one-player game.
void MiniGameDowsingStick::InitPlayers()
{
    for (int p = 0; p < 2; p++) {
        Character *c = mPlayers[p].character;
        if (!c)
            continue;
        // The callbacks are static, so the game passes itself as the last argument and gets it
        // back as their void pointer. Win and fail share one handler.
        c->SetEndAnimCallback("dig", EndDiggingAnimationCallback, this);
        c->SetEndAnimCallback("win", EndResultAnimationCallback, this);
        c->SetEndAnimCallback("fail", EndResultAnimationCallback, this);
        const zo_vector2d start = mStartingPosition[p];
        zo_vector3d at(start.x, 0.0f, start.y);
        zo_vector3d ground;
        // The start has no height of its own. When no ground is found there, the avatar stays at
        // height 0.
        if (GroundAt(start.x, 0.0f, start.y, ground))
            at = ground;
        c->Init(at, 0, 0, 0);
    }
}

// Walks from the host's base to the object list of the first sector. A missing link anywhere on
// the way leaves the count at 0, so no boxes are made and nothing fails. Trees in other sectors
// are not looked at.
void MiniGameDowsingStick::InitVisibilityOccludingEntities()
{
    zo_tbase *base = g_pMiniGame ? g_pMiniGame->GetBaseRecord() : nullptr;
    zo_tworld3d *world = base ? zo_base_getworld3d(base) : nullptr;
    zo_tworld3dsector *sector = world && zo_world3d_getnbsector(world) > 0
                                    ? zo_world3d_getindexedsector(world, 0)
                                    : nullptr;
    zo_tscn3d *scene = sector ? zo_world3d_getsectorscn3d(sector) : nullptr;
    const int32_t count = scene ? zo_scn3d_getnbobj3d(scene) : 0;
    for (int32_t o = 0; o < count; o++) {
        zo_tobj3d *object = &scene->obj3d[o];
        const char *name = zo_obj3d_getname(object);
        const zo_vector3d *minOffset = nullptr, *maxOffset = nullptr;
        // Trees are recognised by the start of their name, so numbered copies such as
        // "tree_sapin_02" match too. A model renamed in the level would lose its box.
        if (startsWith(name, "tree_sapin")) {
            minOffset = &SAPIN_TREE_BOUNDING_BOX_MIN_OFFSET;
            maxOffset = &SAPIN_TREE_BOUNDING_BOX_MAX_OFFSET;
        } else if (startsWith(name, "tree_japan")) {
            minOffset = &JAPANESE_TREE_BOUNDING_BOX_MIN_OFFSET;
            maxOffset = &JAPANESE_TREE_BOUNDING_BOX_MAX_OFFSET;
        } else {
            continue;
        }
        zo_vector3d p;
        zo_obj3d_getpos(object, &p.x, &p.y, &p.z);
        mOccludingEntities.push_back(
            new VisibilityOccludingEntity(object, sub(p, *minOffset), p + *maxOffset, false));
    }
}

void MiniGameDowsingStick::CreateUI()
{
    const float depth = float(zo_driver::getznearlimit()) + kCounterDepth;
    const zo_vector2d icons[2] = {DOWSINGSTICK_P1_BRANCH_POS, DOWSINGSTICK_P2_BRANCH_POS};
    for (int p = 0; p < PlayerCount(); p++) {
        mPlayers[p].stickIcon.Init(icons[p], PlayerIds::ePlayerId(p));
        UpdateWaterSpringCounterUI(PlayerIds::ePlayerId(p));
        for (int k = 0; k < 3; k++) {
            mCounters[p][k].SetCenterPosition(kCounterPositions[p][k]);
            mCounters[p][k].SetZOrder(depth);
        }
    }
}

// Picks the sprites from the found count and the number of springs. Call it again after either
// changes, since the pictures do not follow the values by themselves.
void MiniGameDowsingStick::UpdateWaterSpringCounterUI(PlayerIds::ePlayerId player)
{
    // The id is used as an array index just below, so other values must be turned away first.
    if (player != PlayerIds::ePlayer1 && player != PlayerIds::ePlayer2)
        return;
    WEPicture *pictures = mCounters[player];
    const int32_t found = mPlayers[player].found;
    if (found >= 0 && found <= 3)
        pictures[0].SetSprite(const_cast<char *>(kFoundSprites[found]));
    else
        zo_driver::messagebox("MiniGameDowsingStick::UpdateWaterSpringCounterUI : Invalid water "
                              "spring found or not managed!");
    // Only totals of 2 and 3 have a sprite, though LoadLevelConfig accepts 1 to 9. Any other total
    // shows the message box and leaves this picture's sprite as it was.
    if (mNumberOfItem == 2 || mNumberOfItem == 3)
        pictures[1].SetSprite(
            const_cast<char *>(mNumberOfItem == 2 ? "Right_Number_Two" : "Right_Number_Three"));
    else
        zo_driver::messagebox("MiniGameDowsingStick::UpdateWaterSpringCounterUI : Invalid water "
                              "spring count or not managed!");
    // The slash is picture 2 and the total picture 1. CreateUI reads kCounterPositions with the
    // same index, so the middle pair of each row places the total and the last one the slash.
    pictures[2].SetSprite(const_cast<char *>("Slash_Number"));
}

void MiniGameDowsingStick::StartCountdown()
{
    // Alone, points are only added in the tally, so there is no score to show while the player is
    // dowsing.
    hud()->SetNoScoreDuringGamePlay(PlayerCount() == 1);
}

void MiniGameDowsingStick::StartPlay()
{
    // UpdatePlay branches on the phase, so it must be back at dowsing before the first play frame.
    mPhase = ePhaseDowsing;
    for (int p = 0; p < PlayerCount(); p++) {
        mPlayers[p].stickIcon.Fade(true);
        for (WEPicture &c : mCounters[p])
            c.InitFade(true, kCounterFade, -1, -1);
    }
}

void MiniGameDowsingStick::StartPanning()
{
    // The time left is what UpdateTally turns into a bonus, so it must stop here; otherwise the
    // panning would eat into it.
    hud()->FreezeTimer();
    mPhase = ePhasePanning;
    hud()->StartPanning(PlayerIds::ePlayer1);
}

void MiniGameDowsingStick::StartTally()
{
    // Two-player games come here straight from dowsing without StartPanning, so the timer has to
    // be frozen here as well.
    hud()->FreezeTimer();
    for (int p = 0; p < PlayerCount(); p++) {
        mPlayers[p].stickIcon.Fade(false);
        for (WEPicture &c : mCounters[p])
            c.InitFade(false, kCounterFade, -1, -1);
        mPlayers[p].stickIcon.UpdateShakingSpeed(ShakingIcon::eFar);
    }
    for (PlayerData &pd : mPlayers)
        if (pd.character)
            pd.character->PlayAnim("Wait", true, true);
    // With two players the scores are set in one go: 3 springs at 50 points give 150. There is no
    // time bonus, and the round ends at once without entering ePhaseTally.
    if (PlayerCount() == 2) {
        for (PlayerData &pd : mPlayers)
            pd.score = mItemScoreValue * pd.found;
        hud()->InitGameEnd(0, 0, false, 0.0f, 0.0f, false, false, 20000.0f);
        EndPlay();
    } else {
        // Starting from zero makes the first spring wait a full interval before it is counted.
        mTallyTimer = 0.0f;
        mPhase = ePhaseTally;
    }
}

// Two independent steps chosen by the caller: hide clears the view around the avatars, rail moves
// the camera. Alone, second is null, and the camera is given that null as its second target.
void MiniGameDowsingStick::UpdateWorldFraming(bool hide, bool rail)
{
    Character *first = mPlayers[0].character;
    Character *second = PlayerCount() == 2 ? mPlayers[1].character : nullptr;
    if (hide && first) {
        if (second)
            HideWorldElements(first->mPosition, second->mPosition);
        else
            HideWorldElements(first->mPosition);
    }
    if (rail && g_pMiniGame && g_pMiniGame->mCamera)
        g_pMiniGame->mCamera->UpdateFixedRailCamera(mReferenceCamPos, first, second,
                                                    mMinCamDistance, mMaxCamDistance, kRailSpread,
                                                    kRailHeight, true);
}

void MiniGameDowsingStick::Update()
{
    StepRound();
    MiniGame::Update();
}

void MiniGameDowsingStick::UpdateCountdown()
{
    MiniGame::UpdateCountdown();
    UpdateWorldFraming(true, true);
}

// Alone, play goes from dowsing through panning to the tally; with two players it leaves dowsing
// directly for the end of the round.
void MiniGameDowsingStick::UpdatePlay()
{
    switch (mPhase) {
    case ePhaseDowsing:
        hud()->Update();
        UpdateHiddenSpotRangeDetection(PlayerIds::ePlayer1);
        if (PlayerCount() == 2)
            UpdateHiddenSpotRangeDetection(PlayerIds::ePlayer2);
        UpdatePlayerInput();
        UpdatePlayerMovement();
        // The comparison is exact, so it relies on the HUD reporting precisely 0 once the time has
        // run out. Finding all the springs ends the phase with time still left.
        if (hud()->GetTimeLeft() == 0.0f || mAllFound) {
            if (PlayerCount() == 1) {
                hud()->mHoldAfterPanning = true;
                StartPanning();
            } else {
                StartTally();
            }
        }
        UpdateWorldFraming(true, true);
        break;
    // Only the HUD runs here. Input, movement and camera are left out, so the player cannot dig or
    // walk while the score is panned.
    case ePhasePanning:
        hud()->Update();
        if (hud()->mPanningFinished)
            StartTally();
        break;
    case ePhaseTally:
        UpdateTally();
        // The camera still follows, but hiding is not updated in this phase.
        UpdateWorldFraming(false, true);
        break;
    default:
        break;
    }
}

void MiniGameDowsingStick::UpdateEnd()
{
    hud()->Update();
    // The reverse of the tally: hiding goes on around the avatars while the camera is no longer
    // moved.
    UpdateWorldFraming(true, false);
}

// One-player scoring, one step per interval. With 3 springs at 100 points the score goes 100, 200,
// 300, and the fourth step adds the time bonus and ends play.
void MiniGameDowsingStick::UpdateTally()
{
    // The driver's timer is in milliseconds and the interval in seconds, so a frame of 20 adds
    // 0.02.
    mTallyTimer += float(zo_driver::gettimer()) / 1000.0f;
    hud()->Update();
    if (mTallyTimer < mTimeBetweenScoreUpdate)
        return;
    mTallyTimer = 0.0f;
    PlayerData &p = mPlayers[0];
    if (p.found > 0) {
        // Lowering the count first turns it into an index: 3 becomes 2 and picks springs[2]. The
        // count is used up this way, so after the tally found is 0 and only the score tells the
        // result.
        p.found--;
        p.score += mItemScoreValue;
        zo_vector3d at;
        // When the spring is missing, the label is placed at the world origin and the points still
        // count.
        if (p.found < int32_t(p.springs.size()) && p.springs[size_t(p.found)].spring)
            at = p.springs[size_t(p.found)].spring->mPosition;
        const WGCamera *camera = g_pMiniGame ? g_pMiniGame->mCamera : nullptr;
        hud()->AddActionScoreLabel(WGUtils::Convert3DPositionToScreenPosition(camera, at),
                                   mItemScoreValue);
        hud()->UpdateScoreForPlayer(0, p.score);
        return;
    }
    const float left = hud()->GetTimeLeft();
    if (left > 0.0f) {
        // Ten points per second left, times the level's value: 12.5 seconds at a value of 2 give
        // 250. The bonus goes into the score before EndPlay, so IsLevelPassed counts it.
        const int bonus = WGUtils::Round(10.0f * left * float(mTimeScoreValue));
        p.score += bonus;
        // Grows as less time remains: with a duration of 60, 30 seconds left give 4 and 2, and a
        // full clock gives 2 and 0. The test above keeps the division away from zero.
        const float f = 2.0f * mGameDuration / left;
        hud()->InitGameEnd(bonus, 0, true, f, f - 2.0f, false, false, 0.0f);
    } else {
        hud()->InitGameEnd(0, 0, false, 0.0f, 0.0f, false, false, 20000.0f);
    }
    EndPlay();
}

void MiniGameDowsingStick::Render()
{
    MiniGame::Render();
    RenderHudAndScreen();
    // Icons and counters appear from the play state on. Later states still draw them, so the
    // fade-out begun in StartTally can be seen after the round has ended.
    if (mGameState < eStatePlay)
        return;
    for (int p = 0; p < PlayerCount(); p++) {
        mPlayers[p].stickIcon.Render();
        for (WEPicture &c : mCounters[p])
            c.Render();
    }
}

void MiniGameDowsingStick::Clear()
{
    if (mMainScreen)
        mMainScreen->Hide();
    ClearHudAndRelease();
}

// Hands springs, characters and holes back to the host for deletion and drops every pointer to
// them. Without a host only the pointers are cleared.
void MiniGameDowsingStick::ReleaseEntities()
{
    WGMiniGame *host = g_pMiniGame;
    for (PlayerData &p : mPlayers) {
        for (HiddenSpot &s : p.springs) {
            if (host)
                host->DeleteEntity(s.spring);
            s.spring = nullptr;
        }
        // The entries go as well as their entities, so a later Load starts from an empty list
        // instead of adding to the old one.
        p.springs.clear();
        if (p.character) {
            if (host)
                host->DeleteEntity(p.character);
            p.character = nullptr;
        }
    }
    for (Hole &h : mHoles) {
        if (host)
            host->DeleteEntity(h.hole);
        h.hole = nullptr;
    }
}

void MiniGameDowsingStick::Unload()
{
    ReleaseEntities();
    WGSoundManager::getinstance()->FadeOutAndStop(GetIdentity().music, 1000.0f);
    // Restored only if Load saved a value, and the flag is then cleared, so a second Unload cannot
    // overwrite a field of view set by someone else.
    if (mFovSaved)
        zo_eng3d_setfov(mSavedFov);
    mFovSaved = false;
    UnloadVisibilityOccludingEntity();
}
