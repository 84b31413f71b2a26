// The hosting game: its start, frame, chain requests, factory and camera settings.
#include "game/core/coregame.h"

#include "engine/base/zo_base_run.h"
#include "engine/classes/zo_actor.h"
#include "engine/classes/zo_base.h"
#include "engine/classes/zo_driver.h"
#include "engine/data/zo_field.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_plugin.h"
#include "framework/wg_app.h"
#include "framework/wg_camera.h"
#include "framework/wg_debug.h"
#include "framework/wg_entity.h"
#include "framework/wg_font.h"
#include "framework/wg_utils.h"
#include "framework/wg_wiierror.h"
#include "game/core/gameglobals.h"
#include "game/core/minigame.h"
#include "game/core/profile.h"
#include "game/core/testmodes.h"
#include "game/core/uimanager.h"
#include "game/menu/avatarchooser.h"
#include "game/menu/dizozemenu.h"
#include "game/minigames/butterfly/minigamebutterfly.h"
#include "game/minigames/charactercreation/charactercreationgames.h"
#include "game/minigames/dowsingstick/minigamedowsingstick.h"
#include "game/minigames/fruitharvesting/minigamefruitharvesting.h"
#include "game/minigames/garden/minigamedizoze.h"
#include "game/minigames/gardeninghose/minigamedizozeinghose.h"
#include "game/minigames/kitchengarden/minigamekitchendizoze.h"
#include "game/minigames/throwfight/throwfightvariants.h"
#include "game/minigames/whackamole/minigamewhackamole.h"

// clang-format off
const float SplashAIPosition[3][3] = {
    {180.0f, 45.0f, 1600.0f},
    {110.0f, 60.0f, 1600.0f},
    {40.0f, 50.0f, 1600.0f},
};
// Same layout as the table above. The third column is 1600 in both; the differences lie in the
// first two.
const float SplashAIPositionSnow[3][3] = {
    {185.0f, 55.0f, 1600.0f},
    {110.0f, 55.0f, 1600.0f},
    {30.0f, 50.0f, 1600.0f},
};
// clang-format on

CoreGame::CoreGame(WGMiniGame::ePlayerConf conf) : WGMiniGame(conf), DizozeGame() {}

CoreGame::CoreGame() : WGMiniGame(), DizozeGame() {}

// Takes the chain down from the deepest mode to the root. Each mode announces its end, which lets
// its parent react through a chain request; a mode still there afterwards is deleted here.
CoreGame::~CoreGame()
{
    if (mRootGame) {
        MiniGame *deepest = mRootGame->GetUltimateChild();
        // Done for the mode that was running when the game ended; the modes above it are just told
        // or deleted.
        deepest->Clear();
        deepest->Unload();
        while (deepest != mRootGame) {
            deepest->SendEventProgramKilled();
            RunChainRequests();
            MiniGame *next = mRootGame->GetUltimateChild();
            if (next == deepest) {
                // nobody listened: the parent lets go of it here
                MiniGame *parent = mRootGame;
                // Finds the parent by walking down from the root to the mode whose child is the
                // deepest one. The loop condition guarantees that the deepest is not the root, so
                // there is a parent to find.
                while (parent->mChild != deepest)
                    parent = parent->mChild;
                delete deepest;
                parent->mChild = nullptr;
                next = mRootGame->GetUltimateChild();
            }
            deepest = next;
        }
        delete mRootGame;
        mRootGame = nullptr;
        mUltimateChild = nullptr;
    }
    // the HUD outlives the modes that use it; it goes with the last of them
    delete UIManager::getexistinginstance();
    // Goes last, because the destructors of the modes may still use the globals.
    delete GameGlobals::getexistinginstance();
}

// Null when there is no hosting game or when it is of another type, so callers have to check.
CoreGame *CoreGame::Get()
{
    return dynamic_cast<CoreGame *>(g_pMiniGame);
}

// The camera limits are set before the first mode loads and starts, so that mode can replace them.
void CoreGame::Start()
{
    WGMiniGame::Start();
    InitCameraSettings();
    mPlayTimeSeconds = 0;
    zo_plugin_callbackinsert("zo_base_display3dactorbegincb", (zo_tfunction)PreRenderCallback);
    zo_plugin_callbackinsert("zo_base_display3dactorendcb", (zo_tfunction)PostRenderCallback);
    StartGame();
}

// Reads the first mode and its options from the configuration. Missing keys fall back to the
// defaults passed here.
CoreGame::StartSettings CoreGame::ReadStartSettings()
{
    StartSettings s;
    zo_tfield *config = WGUtils::CreateFieldFromFile(ConfigPath);
    s.first = WGUtils::GetIntFromField(config, "Minigame", 0);
    s.mode = WGUtils::GetEnumFromField(config, "GameplayMode", 0, MiniGameMode::eNone,
                                       MiniGameMode::eMultiPlayer, s.mode,
                                       "CoreGame::ReadStartSettings");
    s.emptyEndsAfter = WGUtils::GetIntFromField(config, "EmptyModeEndsAfter", 0);
    // The number alone cannot tell a missing key from mode 0, so the same key is read again as
    // text and must not be empty.
    const char *first = WGUtils::GetStringFromField(config, "Minigame");
    // Worked out before the field is freed, since the text may belong to it.
    s.readable = first && first[0];
    if (config)
        zo_field_free(config);
    return s;
}

// Builds the first mode and brings it up in a fixed order: world, data, screens, actors, then
// Start and Init.
void CoreGame::StartGame()
{
    const StartSettings settings = ReadStartSettings();
    if (!settings.readable)
        WGWiiError::getinstance()->FatalDiscError("CoreGame::StartGame", ConfigPath,
                                                  "no first game mode (Minigame)!");
    MiniGameEmpty::mEndAfterUpdates = settings.emptyEndsAfter;
    // Has to precede CreateMiniGame, which reads the gameplay mode from the globals and hands it
    // to most of the modes it builds.
    GameGlobals::getinstance()->mGameplayMode = settings.mode;

    SetRootGame(CreateMiniGame(settings.first, 0));
    // The previous base is uninstalled before it is freed, and the pointer is cleared so that the
    // check after loading sees only a base the new mode brought in.
    if (mBase) {
        zo_base_uninstall(GetBaseRecord());
        mBase->free();
        mBase = nullptr;
    }
    if (!mRootGame)
        return;
    mRootGame->LoadWorld();
    mRootGame->Load();
    if (mBase)
        zo_base_install(GetBaseRecord());
    WGFont::getinstance();
    WGDebug::getinstance();
    CreateScreens();
    mRootGame->CreateScreens("");
    InitGameActors();
    mRootGame->Start();
    mRootGame->Init();
    SetUltimateChild();
}

// Takes ownership of the root and deletes a different one held before. Passing the current root
// again is harmless, and null leaves the game without a mode.
void CoreGame::SetRootGame(MiniGame *root)
{
    if (mRootGame && mRootGame != root)
        delete mRootGame;
    mRootGame = root;
    SetUltimateChild();
}

// The caller owns the new mode. The argument goes on to the minigames as it is; the menu, the
// garden, the avatar chooser, the test launcher and the empty mode do not receive it.
MiniGame *CoreGame::CreateMiniGame(int id, int arg)
{
    MiniGameMode::Mode mode = GameGlobals::getinstance()->GetGameplayMode();
    switch (id) {
    case eGameMainMenu:
        return new DizozeMenu;
    case eGameGarden:
        return new MiniGameDizoze;
    case eGameButterfly:
        return new MiniGameButterfly(mode, arg);
    case eGameWhackAMole:
        return new MiniGameWhackAMole(mode, unsigned(arg));
    case eGameFruitHarvesting:
        return new MiniGameFruitHarvesting(mode, unsigned(arg));
    case eGameGardeningHose:
        return new MiniGameDizozeingHose(mode, unsigned(arg));
    case eGameSnowman:
        return new SnowmanMaking(mode, unsigned(arg));
    case eGameWaterBombFight:
        return new MiniGameWaterBombFight(mode, unsigned(arg));
    case eGameSnowBallFight:
        return new MiniGameSnowBallThrow(mode, unsigned(arg));
    case eGameDowsingStick:
        return new MiniGameDowsingStick(mode, arg);
    case eGameKitchenGarden:
        return new MiniGameKitchenDizoze(mode, unsigned(arg));
    case eGameScarecrow:
        return new ScarecrowCrafting(mode, unsigned(arg));
    case eGameAvatarChooser:
        return new MiniGameAvatarChooser(mode);
    case eGameTestLauncher:
        return new MiniGameLoader(mode);
    default:
        // eGameEmpty and every id without a mode of its own
        return new MiniGameEmpty(mode);
    }
}

void CoreGame::InstallBase()
{
    if (mBase)
        zo_base_install(GetBaseRecord());
}

void CoreGame::UninstallBase()
{
    if (mBase)
        zo_base_uninstall(GetBaseRecord());
}

// Caches the end of the chain for Update, Render and the draw callbacks. It must be refreshed
// after each change to the chain, or they would call into a mode that has been deleted.
void CoreGame::SetUltimateChild()
{
    mUltimateChild = mRootGame ? mRootGame->GetUltimateChild() : nullptr;
}

void CoreGame::InitGameActors()
{
    for (int32_t i = 0; i < GetEntityCount(); i++)
        GetEntity(i)->InitActor();
}

// Limits the camera on x and z. The y clamp is 0, and its bounds stay at the descriptor's
// defaults.
void CoreGame::InitCameraSettings()
{
    if (!mCamera)
        return;
    mCamera->mMode = 4;
    WGCamera::ConstraintDesc desc;
    desc.mPosClamp[0] = 4;
    desc.mPosClamp[1] = 0;
    desc.mPosClamp[2] = 4;
    desc.mPosMin[0] = -1427.0f;
    desc.mPosMax[0] = 1492.0f;
    // Asks for an existing profile manager first, so that setting up the camera does not create
    // one.
    Profile *profile = ProfileManager::getexistinginstance()
                           ? ProfileManager::getinstance()->GetCurrentProfile()
                           : nullptr;
    // A profile with a non-zero season gets a nearer z limit, -2800 instead of -3504; without a
    // profile the wider range holds.
    desc.mPosMin[2] = (profile && profile->mSeason != 0) ? -2800.0f : -3504.0f;
    desc.mPosMax[2] = -475.0f;
    desc.mMinDistance = 1000.0f;
    desc.mMaxDistance = 2000.0f;
    desc.mPosSpeed = 0.01f;
    desc.mPosMaxSpeed = 3.0f;
    desc.mPosMoveMode = 1;
    desc.mPosDistForMaxSpeed = 1300.0f;
    desc.mAngSpeed = 1;
    desc.mAngMaxSpeed = 2;
    desc.mAngMoveMode = 1;
    desc.mAngDistForMaxSpeed = 10;
    // The camera is asked to stay where it is now, so installing the constraint does not set it
    // travelling.
    desc.mDesiredPosition = mCamera->mPosition;
    desc.mDesiredAngles[0] = -900;
    desc.mDesiredAngles[1] = 4110;
    desc.mDesiredAngles[2] = 0;
    desc.mPosSnapDistance = 10.0f;
    desc.mAngSnapDistance = 20;
    mCamera->mConstraint = desc;
}

// Runs pending requests from the root down, one at a time, until a full walk finds none.
// RunRequest must clear the request it handles, or this loop would not end.
void CoreGame::RunChainRequests()
{
    // each request may rebuild the chain below its mode: walk again from the root
    bool again = true;
    while (again && mRootGame) {
        again = false;
        for (MiniGame *mode = mRootGame; mode; mode = mode->mChild)
            if (mode->GetRequest() != MiniGame::eRequestNone) {
                mode->RunRequest();
                again = true;
                // The walk stops here because the request may have deleted the mode that the loop
                // would step on from.
                break;
            }
    }
    SetUltimateChild();
}

void CoreGame::Update()
{
    WGMiniGame::Update();
    DizozeGame::Update();
    RunChainRequests(); // made elsewhere in the frame (widgets, timers)
    // Read after the first round of requests, which may have replaced the deepest mode. Modes
    // above it in the chain are not updated here.
    if (mUltimateChild) {
        mUltimateChild->Update();
        // A second round handles what the mode asked for during its own update, so Render already
        // sees the new chain in this frame.
        RunChainRequests();
    }
    AddPlayTime(zo_driver::getftimer());
}

// Counts play time in whole seconds, scaled by the game speed: at speed 2 a 16 ms frame adds 32
// ms.
void CoreGame::AddPlayTime(float frameMs)
{
    float speed = g_pApp ? g_pApp->mGameSpeed : 1.0f;
    mPlayTimeRemainder += speed * frameMs;
    if (mPlayTimeRemainder >= 1000.0f) {
        // The rest is kept: 990 + 33 = 1023 counts a second and leaves 23. One second is counted
        // per call, so after a frame of 2500 ms the remaining 1500 is worked off in the next
        // calls.
        mPlayTimeRemainder -= 1000.0f;
        mPlayTimeSeconds++;
    }
}

void CoreGame::Render()
{
    WGMiniGame::Render();
    if (mUltimateChild)
        mUltimateChild->Render();
}

void CoreGame::CreateScreens()
{
    if (mUltimateChild)
        mUltimateChild->CreateScreens("");
}

namespace
{

// Null when no CoreGame is hosting or no mode is running; the draw callbacks then do nothing.
MiniGame *deepestmode()
{
    CoreGame *core = CoreGame::Get();
    return core ? core->mUltimateChild : nullptr;
}

// Reads the parameter of the plugin callback now running, so it makes sense only when called from
// inside one.
zo_actor *drawnactor()
{
    return zo_actor::getparentclass((zo_tactor *)zo_plugin_callbackgetvoidparameter(1));
}

} // namespace

// Start registers this for the beginning of each 3D actor's display. It is static because the
// plugin takes a plain function, so it finds the running mode through deepestmode.
int CoreGame::PreRenderCallback()
{
    if (MiniGame *mode = deepestmode())
        mode->PreRenderCallback(drawnactor());
    return 0;
}

// The counterpart at the end of an actor's display, where the mode can undo what it set up before
// the drawing.
int CoreGame::PostRenderCallback()
{
    if (MiniGame *mode = deepestmode())
        mode->PostRenderCallback(drawnactor());
    return 0;
}

void *CoreGame::operator new(std::size_t size) noexcept
{
    return zo_mem_clearallocdebug((int32_t)size, source, __LINE__);
}

void CoreGame::operator delete(void *block)
{
    zo_mem_deallocdebug(block, source, __LINE__);
}
