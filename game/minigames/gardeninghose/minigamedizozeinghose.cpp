// The gardening-hose game mode: configuration and level files, the playgrounds and
// Complete buttons, the build time, the water ticks and the scoring, and the end.
#include "game/minigames/gardeninghose/minigamedizozeinghose.h"

#include "engine/classes/zo_driver.h"
#include "engine/data/zo_field.h"
#include "framework/we_input.h"
#include "framework/wg_button.h"
#include "framework/wg_camera.h"
#include "framework/wg_cursor.h"
#include "framework/wg_image.h"
#include "framework/wg_input.h"
#include "framework/wg_minigame.h"
#include "framework/wg_screen.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_timer.h"
#include "framework/wg_utils.h"
#include "game/core/dizozegame.h"
#include "game/core/gameglobals.h"
#include "game/minigames/gardeninghose/hosehud.h"
#include "game/minigames/gardeninghose/hosetile.h"
#include "game/minigames/gardeninghose/tileplayground.h"

// a stopwatch that never runs out
static const float kWaterTimerDuration = 2147483648.0f;
// seconds the water timer must show before the water moves again
static const float kWaterTickPeriod = 0.01f;

// Row 0 holds the solo keys and row 1 the multiplayer ones. LoadConfig stores column v in
// mScoreValues[v], so the columns must stay in the order of the score value enum; swapping two
// keys would swap their points without any error.
static const char *const kScoreKeys[2][MiniGameDizozeingHose::eScoreValueCount] = {
    {"SCORE_SOLO_NEW_TILE_START", "SCORE_SOLO_SPRINKLER_REACHED", "SCORE_SOLO_FINISH_TILE_REACHED",
     "SCORE_SOLO_TENTH_OF_A_SECOND_LEFT", "SCORE_SOLO_FIRST_TO_FINISH"},
    {"SCORE_MULTI_NEW_TILE_START", "SCORE_MULTI_SPRINKLER_REACHED",
     "SCORE_MULTI_FINISH_TILE_REACHED", "SCORE_MULTI_TENTH_OF_A_SECOND_LEFT",
     "SCORE_MULTI_FIRST_TO_FINISH"}};

// Wraps the sound manager call so that callers choose only the name and the loop flag: 1 for the
// music and the water flow, 0 for a single click.
static void playSound(const char *name, int loop)
{
    WGSoundManager::getinstance()->PlaySound(name, loop, 0, 1.0f, 0, nullptr, 0.0f);
}

// Asks for the JustPressed state, not a held button. UpdatePlayground and ManageButton both query
// it in the same frame, so one press is offered to the grid and to the Complete button.
static bool justPressedA(unsigned int player)
{
    return DizozeGame::GetControllerInput(int(player), WGInput::A,
                                          WEInputDevice::ButtonState::JustPressed);
}

// Limits a grid side read from a level file to 0..kMaxSide: -1 becomes 0 and 15 becomes 12.
static int clampSide(int n)
{
    return n < 0 ? 0 : (n > TilePlayground::kMaxSide ? TilePlayground::kMaxSide : n);
}

// Sets up only the state that needs no files. The water timers are allocated here, one per player,
// but get their duration and name in Init and start running when a player's panning ends.
MiniGameDizozeingHose::MiniGameDizozeingHose(MiniGameMode::Mode mode, unsigned int level)
    : MiniGame(MiniGameIdentityOf(eGameGardeningHose), int(level)), mMode(mode)
{
    // the countdown's first frame already runs it
    mCountdownStep = eCountdownStartAndUpdate;
    InitLocalValues();
    // Every mode other than single player counts as two players. This number bounds the loops over
    // the per-player arrays, which have two slots.
    mPlayerCount = mode == MiniGameMode::eSinglePlayer ? 1 : 2;
    for (int i = 0; i < mPlayerCount; i++) {
        mResult[i] = eResultRunning;
        mWaterTimers[i] = new WETimer;
        mTimeLeftAtComplete[i] = 0.0f;
        mScore[i] = 0;
    }
}

// The playgrounds go before the route templates because tiles hold plain pointers to those lists
// without owning them.
MiniGameDizozeingHose::~MiniGameDizozeingHose()
{
    DeletePlaygrounds();
    for (WETimer *&t : mWaterTimers) {
        delete t;
        t = nullptr;
    }
    FreeRoute(mStraightTemplate);
    FreeRoute(mStraightHalfTemplate);
    FreeRoute(mCornerTemplate);
}

// Deletes the points, which the list owns, but keeps the vector object itself, so pointers to the
// list held by tiles stay valid while it is refilled.
void MiniGameDizozeingHose::FreeRoute(std::vector<zo_vector2d *> &route)
{
    for (zo_vector2d *p : route)
        delete p;
    route.clear();
}

// Nulls each slot after deleting it, so repeated calls from level loading, Clear and the
// destructor do no harm, and Render and UpdatePlayground can skip a missing playground.
void MiniGameDizozeingHose::DeletePlaygrounds()
{
    for (TilePlayground *&p : mPlaygrounds) {
        delete p;
        p = nullptr;
    }
}

// Resets the flags shared by both players. mFirstFinisher is 0 while nobody has finished, 1 during
// the frame of the first finish and 2 afterwards; mFlowSound turns from 0 to 2 once the flow sound
// has been started.
void MiniGameDizozeingHose::InitLocalValues()
{
    mFirstFinisher = 0;
    mTimeUp = 0;
    mFlowSound = 0;
}

// LoadConfig has to come first, since it fills in the three list paths used below. The characters'
// emotion sprites are loaded only for two players.
void MiniGameDizozeingHose::Load()
{
    LoadConfig();
    if (mMode == MiniGameMode::eMultiPlayer) {
        const GameGlobals *globals = GameGlobals::getinstance();
        DizozeGame::LoadCharacterEmotionSpriteSet(globals->mPlayerOneCharacter);
        DizozeGame::LoadCharacterEmotionSpriteSet(globals->mPlayerTwoCharacter);
    }
    LoadSpriteSets(mSpriteSetListPath);
    LoadSounds(mSoundListPath);
    LoadFonts(mFontListPath);
}

void MiniGameDizozeingHose::LoadConfig()
{
    zo_tfield *field = WGUtils::CreateFieldFromFile(kConfigPath);
    mSpriteSetListPath = WGUtils::GetTextFromField(field, "SPRITESET_LIST_PATH");
    mSoundListPath = WGUtils::GetTextFromField(field, "SOUNDS_LIST_PATH");
    mFontListPath = WGUtils::GetTextFromField(field, "FONTS_LIST_PATH");
    mCamStartPosition = WGUtils::GetVectorFromField(field, "CAM_POS_INIT");
    mCamEndPosition = WGUtils::GetVectorFromField(field, "CAM_POS_FINAL");
    mCamStartAngle = WGUtils::GetVectorFromField(field, "CAM_ANGLE_INIT");
    mCamEndAngle = WGUtils::GetVectorFromField(field, "CAM_ANGLE_FINAL");
    mPathSize = WGUtils::GetIntFromField(field, "TILE_SIZE", -1);
    mDotSize = WGUtils::GetIntFromField(field, "WATER_DOT_SIZE", -1);
    const bool single = mMode == MiniGameMode::eSinglePlayer;
    // The level file depends on mode and difficulty: single player at difficulty 3 reads the key
    // LEVEL_SINGLE_3.
    zo_string levelKey(single ? "LEVEL_SINGLE_" : "LEVEL_MULTI_");
    levelKey.appenddec(GetDifficultyLevel());
    mLevelFile = WGUtils::GetTextFromField(field, levelKey.getstrbuffer());
    for (int v = 0; v < eScoreValueCount; v++)
        mScoreValues[v] = WGUtils::GetIntFromField(field, kScoreKeys[single ? 0 : 1][v], -1);
    if (field)
        zo_field_free(field);
}

// Builds the button for one player and keeps it in mCompleteButtons. The button is created and
// stored even without a main screen, in which case it is just not added to one.
void MiniGameDizozeingHose::CreateCompleteButton(int player)
{
    WGButtonDesc desc;
    zo_string name("Complete");
    name.appenddec(player);
    desc.name = name.getstrbuffer();
    desc.normalSprite = "CompleteIdle";
    desc.rollOverSprite = "CompleteOver";
    desc.pressedSprite = "CompleteOver";
    desc.disabledSprite = "CompleteDisabled";
    desc.enteredSoundName = "S_MENU_EMPTY_CLICK";
    desc.exitedSoundName = "S_MENU_EMPTY_CLICK";
    const zo_vector2d size = WGUtils::GetUnitSizeFromRealSize(zo_vector2d(96.0f, 72.0f));
    desc.width = size.x;
    desc.height = size.y;
    // The two buttons mirror each other on the 256 unit wide screen: the first starts 48 units
    // from the left edge, the second ends 48 units from the right one, at 208.
    desc.x = player == 0 ? 48.0f : 256.0f - size.x - 48.0f;
    desc.y = 7.0f;
    desc.z = zo_driver::getznearlimit() + 19.0f;
    WGButton *button = new WGButton;
    button->Create(&desc);
    if (mMainScreen)
        mMainScreen->AddWidget(button);
    button->SetVisible(1);
    // Visible but disabled until StartPlay, so nobody can complete a grid before the building
    // phase begins.
    button->SetEnabled(0);
    mCompleteButtons[player] = button;
}

// Ignores its argument and always asks the base class for the hose HUD screen. Load must have run
// before, because the level file name and the tile size used for the playgrounds come from the
// configuration.
void MiniGameDizozeingHose::CreateScreens(const char *)
{
    MiniGame::CreateScreens("HUD_DizozeingHose");
    WGImageDesc background;
    background.name = "DizozeingHoseBackground";
    background.spriteName = "DizozeingHoseBackground";
    background.x = 0.0f;
    background.y = 0.0f;
    background.width = 256.0f;
    background.height = 256.0f;
    background.z = 100.0f;
    mBackground = new WGImage;
    mBackground->Create(&background);
    mBackground->SetVisible(1);
    mMainScreen->AddWidget(mBackground);
    CreateCompleteButton(0);
    if (mPlayerCount == 2)
        CreateCompleteButton(1);
    LoadLevelWithPlaygrounds(mLevelFile);
    mMainScreen->Display();
}

// Reads the level settings, draws one of its maps at random and replaces the playgrounds. It
// serves both the first setup and Restart, so a restarted game may get a different map.
void MiniGameDizozeingHose::LoadLevelWithPlaygrounds(const WEString &levelFile)
{
    WEString path(kFolder);
    path.append(levelFile.getstrbuffer());
    zo_tfield *field = WGUtils::CreateFieldFromFile(path.getstrbuffer());
    mRequiredScore = WGUtils::GetIntFromField(field, "SCORE_REQUIRED", -1);
    // the grids hold at most 12 x 12 cells
    mRows = clampSide(WGUtils::GetIntFromField(field, "GAME_ZONE_HEIGHT", -1));
    mColumns = clampSide(WGUtils::GetIntFromField(field, "GAME_ZONE_WIDTH", -1));
    mScale = WGUtils::GetFloatFromField(field, "GAME_ZONE_SCALE_FACTOR", -1);
    mBuildTime = WGUtils::GetFloatFromField(field, "SEC_BEFORE_WATER_START", -1);
    mWaterSpeed = WGUtils::GetFloatFromField(field, "WATER_SPEED", -1);
    mAcceleration = WGUtils::GetFloatFromField(field, "WATER_ACCELERATION_FACTOR", -1);
    const int maps = WGUtils::GetIntFromField(field, "NUMBER_OF_LEVELS", -1);
    const WEString mapName = WGUtils::GetTextFromField(field, "MAP_NAME");
    const zo_vector2d centre1(
        WGUtils::GetFloatFromField(field, "GAME_ZONE_CENTER_OFFSET_PLAYER1", 0),
        WGUtils::GetFloatFromField(field, "GAME_ZONE_CENTER_OFFSET_PLAYER1", 1));
    zo_vector2d centre2;
    if (mPlayerCount == 2)
        centre2 =
            zo_vector2d(WGUtils::GetFloatFromField(field, "GAME_ZONE_CENTER_OFFSET_PLAYER2", 0),
                        WGUtils::GetFloatFromField(field, "GAME_ZONE_CENTER_OFFSET_PLAYER2", 1));
    if (field)
        zo_field_free(field);

    // The tile size from the configuration is scaled by the level before the conversion to screen
    // units: size 64 with scale 0.5 gives a side of 32.
    const float side = float(mPathSize) * mScale;
    mCellSize = WGUtils::GetUnitSizeFromRealSize(zo_vector2d(side, side));
    // The cast drops the fraction: with 5 maps a draw of 0.5 gives 2.5 and so map 2, whose file is
    // the map name followed by "2.cfg".
    int m = int(float(maps) * WGUtils::rand());
    m = m < 0 ? 0 : (m > maps ? maps : m);
    mMapNumber = m;
    WEString map(mapName);
    map.appenddec(m);
    map.append(".cfg");
    // The old playgrounds must be deleted before their slots are overwritten, or a restart would
    // leak them.
    DeletePlaygrounds();
    // Both players get the same map file, so they solve the same puzzle. The water step starts at
    // the plain level speed; ManageButton raises it by the acceleration factor for a player who
    // completes early.
    mPlaygrounds[0] = new TilePlayground(this, 0, centre1, map);
    mPlaygrounds[0]->mWaterStep = mWaterSpeed;
    if (mPlayerCount == 2) {
        mPlaygrounds[1] = new TilePlayground(this, 1, centre2, map);
        mPlaygrounds[1]->mWaterStep = mWaterSpeed;
    }
}

// Fills the three route templates from one file. Each route has a count key and numbered point
// keys, such as WATER_PATH_CORNER_QTY and WATER_PATH_CORNER_0.
void MiniGameDizozeingHose::LoadWaterPaths()
{
    struct Route {
        const char *prefix;
        std::vector<zo_vector2d *> *points;
    };
    const Route routes[] = {{"WATER_PATH_STRAIGHT", &mStraightTemplate},
                            {"WATER_PATH_CORNER", &mCornerTemplate},
                            {"WATER_PATH_STRAIGHT_HALF", &mStraightHalfTemplate}};
    zo_tfield *field = WGUtils::CreateFieldFromFile(kWaterPathsPath);
    for (const Route &r : routes) {
        // a restart reads the lists again: the tiles keep pointing at the same lists
        FreeRoute(*r.points);
        zo_string qtyKey(r.prefix);
        qtyKey.append("_QTY");
        int n = WGUtils::GetIntFromField(field, qtyKey.getstrbuffer(), -1);
        if (n > kMaxRoutePoints)
            n = kMaxRoutePoints;
        // A route this short is reported and skipped while the others still load. Its list stays
        // empty, as it was freed just above, and tiles build no dots from a template of fewer than
        // two points.
        if (n < 2) {
            zo_string message("MiniGameDizozeingHose::LoadWaterPaths(): ");
            message.append(qtyKey);
            message.append(" needs at least 2 points in ");
            message.append(kWaterPathsPath);
            zo_driver::messagebox(message.getstrbuffer());
            continue;
        }
        r.points->reserve(size_t(n));
        for (int i = 0; i < n; i++) {
            zo_string key(r.prefix);
            key.append("_");
            key.appenddec(i);
            // Values 0 and 1 of the key are x and y. The list owns the new point until FreeRoute
            // deletes it.
            r.points->push_back(
                new zo_vector2d(WGUtils::GetFloatFromField(field, key.getstrbuffer(), 0),
                                WGUtils::GetFloatFromField(field, key.getstrbuffer(), 1)));
        }
    }
    if (field)
        zo_field_free(field);
}

// The music loops until Unload fades it out.
void MiniGameDizozeingHose::Start()
{
    MiniGame::Start();
    playSound(GetIdentity().music, 1);
}

// Resets what InitLocalValues leaves alone, namely scores, bonuses, results and player states,
// then prepares HUD, routes, camera, cursors and timers. StartRound comes last, when all of these
// are ready.
void MiniGameDizozeingHose::Init()
{
    // a restarted game starts over
    for (int i = 0; i < 2; i++) {
        mScore[i] = 0;
        mEndBonus[i] = 0;
        mResult[i] = eResultRunning;
        mTimeLeftAtComplete[i] = 0.0f;
        mPlayerState[i] = mPlayerNextState[i] = ePlayerNone;
    }
    InitLocalValues();
    HoseHud::Init(mMainScreen, mMode, mBuildTime);
    if (mMainScreen)
        mMainScreen->Display();
    MiniGame::Init();
    LoadWaterPaths();
    if (g_pMiniGame && g_pMiniGame->mCamera)
        g_pMiniGame->mCamera->SetCameraTravel(mCamStartPosition, mCamStartAngle, mCamEndPosition,
                                              mCamEndAngle);
    WGCursor *cursors = WGCursor::getinstance();
    cursors->SetNbrCursors(mPlayerCount);
    const zo_vector2d cursorSize = WGUtils::GetUnitSizeFromRealSize(zo_vector2d(50.0f, 50.0f));
    static const char *const cursorSprites[2] = {"Player1_Point", "Player2_Point"};
    for (int i = 0; i < 2; i++) {
        // All four cursor states share the player's sprite, so the pointer looks the same whatever
        // state it is in.
        for (WGCursor::eCursorState s :
             {WGCursor::eStandard, WGCursor::eSelected, WGCursor::eAim, WGCursor::eWaiting})
            cursors->SetStateSprite(s, const_cast<char *>(cursorSprites[i]), i);
        cursors->SetDimension(cursorSize, i);
        cursors->SetAlpha(255, i);
    }
    for (int i = 0; i < mPlayerCount; i++) {
        zo_string name("WaterProgressTimer");
        name.appenddec(i);
        // Only sets the timer up; UpdatePlay starts it once the player's panning has finished.
        mWaterTimers[i]->Init(kWaterTimerDuration, 0, 0, name.getstrbuffer(), 0, nullptr, nullptr,
                              nullptr, nullptr);
    }
    HoseHud::SetNoScoreDuringGamePlay(true);
    HoseHud::SetHoldAfterPanning(true);
    StartRound();
}

// Goes back to the countdown, rebuilds the HUD and reads the level again, which deletes the old
// playgrounds and draws a map anew.
void MiniGameDizozeingHose::Restart()
{
    mGameState = eStateCountdown;
    InitLocalValues();
    HoseHud::Clear();
    HoseHud::Init(mMainScreen,
                  mPlayerCount == 1 ? MiniGameMode::eSinglePlayer : MiniGameMode::eMultiPlayer,
                  mBuildTime);
    LoadLevelWithPlaygrounds(mLevelFile);
}

void MiniGameDizozeingHose::Update()
{
    for (int i = 0; i < mPlayerCount; i++) {
        WGButton *b = mCompleteButtons[i];
        // Disabled buttons are skipped, so they keep their disabled sprite.
        if (!b || !b->IsEnabled())
            continue;
        // Only the player's own cursor lights up the button. Both the normal and the roll-over
        // sprite are set to the result, so the other player's cursor cannot change its look.
        const char *sprite = b->IsUnderCursor(unsigned(i)) ? "CompleteOver" : "CompleteIdle";
        b->SetSprite(const_cast<char *>(sprite), WGWidget::eNormal);
        b->SetSprite(const_cast<char *>(sprite), WGWidget::eRollOver);
    }
    UpdateRound();
}

// Opens the building phase: from here on UpdatePlay watches the build time and the Complete
// buttons.
void MiniGameDizozeingHose::StartPlay()
{
    for (int i = 0; i < mPlayerCount; i++) {
        if (mCompleteButtons[i])
            mCompleteButtons[i]->SetEnabled(1);
        mPlayerState[i] = ePlayerBuilding;
    }
}

// Runs each player through building, panning, water and done. The playground is updated before the
// switch, so a finish or a block found in this frame already ends the player's water state in this
// frame.
void MiniGameDizozeingHose::UpdatePlay()
{
    for (int i = 0; i < mPlayerCount; i++) {
        UpdatePlayground(unsigned(i));
        if (mCompleteButtons[i])
            mCompleteButtons[i]->Update();
        switch (mPlayerState[i]) {
        case ePlayerBuilding:
            ManageButton(unsigned(i));
            // Tested after ManageButton, so if the time is up in the very frame of a Complete
            // press, the time-up state replaces the chosen one. mTimeUp carries the event to the
            // other player if still building.
            if (HoseHud::GetTimeLeft() <= 0.0f || mTimeUp) {
                mPlayerState[i] = ePlayerPanning;
                mPlayerNextState[i] = ePlayerWaterTimeUp;
                for (WGButton *b : mCompleteButtons)
                    if (b)
                        b->SetVisible(0);
                // Only the first player to notice the end of the time forces the countdown to
                // zero.
                if (!mTimeUp) {
                    HoseHud::ForceCountdownTimerValues(0.0f, 0.0f, false, false, 200.0f);
                    mTimeUp = 1;
                }
            }
            break;
        case ePlayerPanning:
            ManageButton(unsigned(i));
            // Panning is started once, then this state waits for it to end. The water timer starts
            // only at that point, so no water moves during the panning.
            if (!HoseHud::IsPanningStarted(i)) {
                if (mCompleteButtons[i])
                    mCompleteButtons[i]->SetVisible(0);
                HoseHud::StartPanning(i);
            }
            if (HoseHud::IsPanningFinished(i)) {
                mPlayerState[i] = mPlayerNextState[i];
                mWaterTimers[i]->Start();
            }
            break;
        case ePlayerWaterTimeUp:
        case ePlayerWaterComplete:
            if (mPlayerState[i] == ePlayerWaterTimeUp)
                ManageButton(unsigned(i));
            // The flow sound is shared: the first player whose water runs starts the loop, and the
            // flag keeps the second from starting it again. InitStateGameEnd stops it.
            if (mFlowSound == 0) {
                playSound("S_MG_GA_FLOW", 1);
                mFlowSound = 2;
            }
            if (mResult[i] == eResultFinished || mResult[i] == eResultBlocked)
                mPlayerState[i] = ePlayerDone;
            break;
        default:
            break;
        }
    }
    bool building = false, allDone = true;
    for (int i = 0; i < mPlayerCount; i++) {
        building = building || mPlayerState[i] == ePlayerBuilding;
        allDone = allDone && mPlayerState[i] == ePlayerDone;
    }
    // The clock runs on while at least one player is building. A player who completed earlier is
    // not affected, as ManageButton has stored the time left at the press.
    if (!building)
        HoseHud::FreezeTimer();
    if (mPlayerCount == 1)
        HoseHud::UpdateScoreSingle(mScore[0]);
    else
        HoseHud::UpdateScoreMulti(mScore[0], mScore[1]);
    // Done after the loop over the players, so two players finishing in the same frame both find 0
    // or 1 and get the first-finisher points, while a finish in a later frame finds 2 and does
    // not.
    if (mFirstFinisher == 1)
        mFirstFinisher = 2;
    if (allDone)
        InitStateGameEnd();
    HoseHud::Update();
}

// Handles the Complete press. It needs an enabled, visible button under the player's own cursor,
// and disables the button at once, so a press counts only once per round.
void MiniGameDizozeingHose::ManageButton(unsigned int player)
{
    if (player >= unsigned(mPlayerCount))
        return;
    WGButton *b = mCompleteButtons[player];
    if (!b)
        return;
    if (b->IsEnabled() && b->IsVisible() && b->IsUnderCursor(player) && justPressedA(player)) {
        playSound("S_MENU_CURSOR_OVER", 0);
        mPlayerNextState[player] = ePlayerWaterComplete;
        mPlayerState[player] = ePlayerPanning;
        b->SetEnabled(0);
        // Completing early changes the water step for this player only: speed 2 with factor 3
        // gives 6.
        if (mPlaygrounds[player])
            mPlaygrounds[player]->mWaterStep = mWaterSpeed * mAcceleration;
        // Kept for the end bonus, since the clock may go on for the other player.
        mTimeLeftAtComplete[player] = HoseHud::GetTimeLeft();
    } else if (b->IsEnabled()) {
        b->Update();
    }
}

// Advances one playground and turns its messages into results and points. The playground is
// updated in every player state, but gets a water tick only in the two water states.
void MiniGameDizozeingHose::UpdatePlayground(unsigned int player)
{
    TilePlayground *pg = player < 2 ? mPlaygrounds[player] : nullptr;
    if (!pg)
        return;
    const bool pressed = justPressedA(player);
    const zo_vector2d cursor = WGCursor::getinstance()->GetPosition(int(player));
    bool tick = false;
    const int state = mPlayerState[player];
    // At most one tick is given per frame: 0.05 s on the timer still moves the water once, as the
    // timer then starts again from zero.
    if ((state == ePlayerWaterTimeUp || state == ePlayerWaterComplete) &&
        mWaterTimers[player]->GetTime() > kWaterTickPeriod) {
        tick = true;
        mWaterTimers[player]->Restart();
    }
    pg->Update(pressed, cursor, tick);
    const int m = pg->GetLatestMessages();
    // One branch is taken per frame, in this order of priority, so a finish wins over a block
    // reported together with it.
    if (m & Tile::eMessageFinish) {
        mResult[player] = eResultFinished;
        int points = mScoreValues[eScoreFinish];
        // every player finishing in the frame of the first finish is first
        if (mFirstFinisher == 0 || mFirstFinisher == 1) {
            points += mScoreValues[eScoreFirst];
            mFirstFinisher = 1;
        }
        mScore[player] += points;
        HoseHud::AddActionScoreLabel(pg->mWaterHead, points);
    } else if (m & Tile::eMessageNewTile) {
        // Tiles entered before the player's panning has finished earn nothing.
        if (HoseHud::IsPanningFinished(int(player))) {
            mScore[player] += mScoreValues[eScoreNewTile];
            HoseHud::AddActionScoreLabel(pg->mWaterHead, mScoreValues[eScoreNewTile]);
        }
    } else if (m & Tile::eMessageSprinkler) {
        mScore[player] += mScoreValues[eScoreSprinkler];
        HoseHud::AddActionScoreLabel(pg->mWaterHead, mScoreValues[eScoreSprinkler]);
    } else if (m & Tile::eMessageBlocked) {
        // Only the result is recorded here; the points are taken away in InitStateGameEnd.
        mResult[player] = eResultBlocked;
    }
}

// Closes the round once every player is done: removes the tile focus, stops the flow sound,
// settles the bonuses and hands them to the HUD.
void MiniGameDizozeingHose::InitStateGameEnd()
{
    if (mPlaygrounds[0])
        mPlaygrounds[0]->RemoveFocusedTile();
    if (mPlayerCount == 2 && mPlaygrounds[1])
        mPlaygrounds[1]->RemoveFocusedTile();
    HoseHud::SetHoldAfterPanning(false);
    EndPlay();
    WGSoundManager::getinstance()->StopSound("S_MG_GA_FLOW");
    for (int i = 0; i < mPlayerCount; i++) {
        mEndBonus[i] = 0;
        if (mResult[i] == eResultBlocked && mScore[i] > 0) {
            // a blocked player loses everything
            mEndBonus[i] = -mScore[i];
            mScore[i] = 0;
        } else if (mResult[i] == eResultFinished && mTimeLeftAtComplete[i] > 0.0f &&
                   mScoreValues[eScoreTenth] != 0) {
            // whole seconds first, then tenths: 3.9 s left counts 30
            mEndBonus[i] = mScoreValues[eScoreTenth] * (int(mTimeLeftAtComplete[i]) * 10);
            mScore[i] += mEndBonus[i];
        }
    }
    if (mPlayerCount == 1 && mEndBonus[0] > 0) {
        // The division cannot be by zero, as a positive bonus requires time left. With a build
        // time of 60 and 30 s left, d is 4 and the HUD gets 4 and 2.
        const float d = 2.0f * mBuildTime / mTimeLeftAtComplete[0];
        HoseHud::InitGameEnd(mEndBonus[0], 0, true, d, d - 2.0f, false, false, 0.0f);
    } else {
        HoseHud::InitGameEnd(mEndBonus[0], mEndBonus[1], false, 0.0f, 0.0f, false, false, 20000.0f);
    }
}

// The playgrounds are drawn after the HUD and the screen; empty slots, as in single player, are
// skipped.
void MiniGameDizozeingHose::Render()
{
    MiniGame::Render();
    RenderHudAndScreen();
    for (TilePlayground *p : mPlaygrounds)
        if (p)
            p->Render();
}

// Releases the widgets and playgrounds only. The water timers and route templates live on until
// the destructor.
void MiniGameDizozeingHose::Clear()
{
    DeleteWidget(mBackground);
    DeletePlaygrounds();
    for (WGButton *&b : mCompleteButtons)
        DeleteWidget(b);
    ClearHudAndRelease();
}

// Ends the looping music begun in Start.
void MiniGameDizozeingHose::Unload()
{
    WGSoundManager::getinstance()->FadeOutAndStop(GetIdentity().music, 1000.0f);
}
