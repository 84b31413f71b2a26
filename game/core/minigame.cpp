// The game-mode base: its default steps, the chain operations and their requests.
#include "game/core/minigame.h"

#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_base.h"
#include "engine/classes/zo_base.h"
#include "engine/classes/zo_filememory.h"
#include "engine/classes/zo_world3d.h"
#include "engine/data/zo_field.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_sys.h"
#include "framework/wg_camera.h"
#include "framework/wg_debug.h"
#include "framework/wg_font.h"
#include "framework/wg_launchscreen.h"
#include "framework/wg_minigame.h"
#include "framework/wg_screen.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_sprite.h"
#include "framework/wg_utils.h"
#include "framework/wg_widget.h"
#include "game/core/controllerstatus.h"
#include "game/core/coregame.h"
#include "game/core/ingamescreen.h"
#include "game/core/profile.h"
#include "game/core/scenecontroller.h"
#include "game/core/transparentobject.h"
#include "game/core/uimanager.h"

namespace
{

void drawstep(const char *label)
{
    WGLoadingScreen::getinstance()->DrawLoadingScreen(label);
}

// A missing value comes back as an empty string, so callers can append or test the result without
// a null check.
zo_string text(zo_tfield *field, const char *name)
{
    const char *value = WGUtils::GetStringFromField(field, name);
    return zo_string(value ? value : "");
}

// A list entry's path: prefix + the entry's name + suffix, absent parts left out.
zo_string entrypath(zo_tfield *field, const char *prefix, int n, const char *suffix)
{
    // The entry's own number is the key of its name: with prefix "a/", suffix ".x" and "hud"
    // stored under 2, n = 2 gives "a/hud.x".
    zo_string key(n);
    zo_string path = text(field, prefix);
    path.append(text(field, key.getstrbuffer()).getstrbuffer());
    path.append(text(field, suffix).getstrbuffer());
    return path;
}

// The base belongs to the host g_pMiniGame and the modes of a chain share it. Nulling the pointer
// matters as much as freeing, because LoadWorld does nothing while a base is set.
void freehostbase()
{
    if (g_pMiniGame && g_pMiniGame->mBase) {
        g_pMiniGame->mBase->free();
        g_pMiniGame->mBase = nullptr;
    }
}

} // namespace

// The file is tried as a whole base first and then as a bare world, which is wrapped in a new
// base. Null means that neither form could be loaded; otherwise the base is handed to the caller.
zo_base *LoadLevelBase(const char *file)
{
    zo_filememory::install(file);
    zo_base *base = zo_base::load(file);
    if (!base) {
        if (zo_tworld3d *loaded = zo_world3d_load(file, nullptr)) {
            base = zo_base::newbase();
            // The world passes to the new base; if none could be made, nothing else holds the
            // world and it is freed here.
            if (base)
                zo_base_insertworld3d(base->getbaseclass(), loaded);
            else
                zo_world3d_free(loaded);
        }
    }
    // Every path comes through here, so each install is matched by an uninstall, failed loads
    // included.
    zo_filememory::uninstall(file);
    return base;
}

// The event is sent from within the child's own code, so the child is not deleted here; the owner
// is asked to do it later, when RunRequest runs.
int MiniGame::MiniGameEventListener::OnEventProgramKilled(const Event &)
{
    mOwner.RequestDeleteChild();
    return 1;
}

// Deletes the rest of the chain below this mode, since each child's destructor deletes its own
// child in turn. A pending child that was not started goes too.
MiniGame::~MiniGame()
{
    delete mInGameScreenManager;
    mInGameScreenManager = nullptr;
    delete mPendingChild;
    mPendingChild = nullptr;
    delete mChild;
    mChild = nullptr;
    // Deleting any mode also ends the scene controller; Init asks for it again when the next mode
    // comes up.
    delete SceneController::getexistinginstance();
    UnloadVisibilityOccludingEntity();
    delete mWorldElements;
    mWorldElements = nullptr;
}

// The overlay outlives a single mode: the first mode loads it and later ones reset it. Clear
// switches it off again.
void MiniGame::Start()
{
    ComplementaryControllerErrorManager *overlay =
        ComplementaryControllerErrorManager::getinstance();
    if (!overlay->IsLoaded())
        overlay->Load();
    else
        overlay->ReInit();
    overlay->SetOn(true);
}

UIManager *MiniGame::hud()
{
    return UIManager::getinstance();
}

// The camera is the host's, not the mode's, and is null while there is no host.
WGCamera *MiniGame::camera()
{
    return g_pMiniGame ? g_pMiniGame->mCamera : nullptr;
}

void MiniGame::UpdateCamera()
{
    if (WGCamera *cam = camera())
        cam->Update();
}

void MiniGame::ClearHudAndRelease()
{
    // The existing instance is asked for, so that tearing down does not create a HUD just to clear
    // it.
    if (UIManager *m = UIManager::getexistinginstance())
        m->Clear();
    // The qualified call runs the base step itself, so a mode's own Clear can call this method
    // without calling itself again.
    MiniGame::Clear();
    ReleaseSpriteSets();
    ReleaseSounds();
    ReleaseFonts();
}

// Takes over the widget and deletes it, so the caller's pointer is dead afterwards. Null is
// accepted.
void MiniGame::RemoveWidget(WGWidget *widget)
{
    if (!widget)
        return;
    // The screen has to let go of the widget first, or it would keep a pointer to deleted memory.
    if (mMainScreen)
        mMainScreen->RemoveWidget(widget);
    delete widget;
}

void MiniGame::SetInPlay(bool inPlay)
{
    ComplementaryControllerErrorManager::getinstance()->SetExitOffered(inPlay);
}

// The last step of bringing a mode up: the main screen has to exist by now, so CreateScreens comes
// before it in the chain operations.
void MiniGame::Init()
{
    if (g_pMiniGame)
        g_pMiniGame->mInitialised = 1;
    if (mMainScreen)
        mMainScreen->Display();
    SceneController::getinstance();
}

// Replaces any screens still held, so it may be called again without a Clear. A null name counts
// as an empty one.
void MiniGame::CreateScreens(const char *name)
{
    delete mInGameScreenManager;
    mInGameScreenManager = new InGameScreenManager;
    delete mMainScreen;
    mMainScreen = new WGScreen;
    mHud = UIManager::getinstance();
    WGScreenDesc desc;
    desc.name = name ? name : "";
    mMainScreen->Create(&desc);
}

void MiniGame::Update()
{
    SceneController::getinstance()->Update();
    ComplementaryControllerErrorManager *overlay =
        ComplementaryControllerErrorManager::getexistinginstance();
    if (overlay && overlay->IsQuitRequested()) {
        // The request is taken back before the event goes out, so one quit ends the mode once and
        // not again on the next frame.
        overlay->SetQuitRequested(false);
        SendEventMiniGameEnd(0, 0);
    }
}

// Opens the instructions and leaves the round in eStateScreen, where UpdateStateInGameScreen waits
// for the answer.
void MiniGame::StartRound()
{
    mScreenKind = eScreenInstructions;
    mGameState = eStateScreen;
    if (mInGameScreenManager)
        mInGameScreenManager->InitAndProcessInGameScreen(this, InGameScreen::eInstructions, 0, 0);
}

// The round steps first, so the camera works from this frame's state. The shared update comes last
// and is called by its qualified name, which lets a mode's own Update call this method.
void MiniGame::UpdateRound()
{
    StepRound();
    UpdateCamera();
    MiniGame::Update();
}

// Runs one state per call; a state set during a step is acted on at the next call. A round goes
// from the instructions screen through countdown, play and end back to eStateScreen, now with
// mScreenKind set to the score.
void MiniGame::StepRound()
{
    switch (mGameState) {
    case eStateScreen:
        UpdateStateInGameScreen();
        break;
    case eStateCountdown:
        UpdateCountdown();
        break;
    case eStatePlay:
        UpdatePlay();
        break;
    case eStateEnd:
        UpdateEnd();
        // The button is read after UpdateEnd has updated the HUD. The HUD items are then hidden so
        // that they do not show together with the score screen.
        if (hud()->mAPressed) {
            mScreenKind = eScreenScore;
            hud()->SetAllItemVisible(false);
            mGameState = eStateScreen;
            if (mInGameScreenManager)
                mInGameScreenManager->InitAndProcessInGameScreen(this, InGameScreen::eScore,
                                                                 RoundScore(0), RoundScore(1));
        }
        break;
    default:
        break;
    }
}

// Starts the countdown on the first call and play once it is over; mCountdownStep decides how the
// first and last calls behave. With eCountdownStartAlone the first call does nothing but start it.
void MiniGame::UpdateCountdown()
{
    UIManager *h = hud();
    if (!h->IsCountdownStarted()) {
        h->StartCountdown();
        if (mCountdownStep == eCountdownStartAlone)
            return;
    }
    bool over = h->IsCountdownFinished();
    // Asking again after the update lets play begin in the same call. If the update of call 60
    // finishes the countdown, this form starts play in call 60, the others in call 61.
    if (mCountdownStep == eCountdownPlayAtOnce) {
        h->Update();
        over = h->IsCountdownFinished();
    } else if (!over) {
        h->Update();
    }
    if (over) {
        SetInPlay(true);
        mGameState = eStatePlay;
        // Comes after the state change, so a state that StartPlay sets itself is not overwritten.
        StartPlay();
    }
}

// Turns the screen's answer into the next step: going on from the instructions starts the
// countdown, while back from them or going on from the score ends the mode. Other pairs, such as
// back on the score screen, leave the screen up.
void MiniGame::UpdateStateInGameScreen()
{
    if (!mInGameScreenManager)
        return;
    mInGameScreenManager->Update();
    const int response = mInGameScreenManager->GetResponse();
    if (mScreenKind == eScreenInstructions && response == InGameScreen::eGoOn) {
        // The answer is reset along with the screen, otherwise the next screen would start with
        // the old one.
        mInGameScreenManager->KillCurrentScreenAndResetResponse();
        StartCountdown();
        mGameState = eStateCountdown;
    } else if (mScreenKind == eScreenInstructions && response == InGameScreen::eBack) {
        mInGameScreenManager->KillCurrentScreenAndResetResponse();
        SendEventMiniGameEnd(0, 0);
    } else if (mScreenKind == eScreenScore && response == InGameScreen::eGoOn) {
        mInGameScreenManager->KillCurrentScreenAndResetResponse();
        SendEventMiniGameEnd(RoundScore(0), 0);
    }
}

// Ends play without opening the score: StepRound stays in eStateEnd, updating the HUD, until A is
// pressed.
void MiniGame::EndPlay()
{
    mGameState = eStateEnd;
    SetInPlay(false);
}

void MiniGame::UpdateEnd()
{
    hud()->Update();
}

void MiniGame::Render()
{
    SceneController::getinstance()->Render();
}

void MiniGame::RenderHudAndScreen()
{
    if (UIManager *hud = UIManager::getexistinginstance())
        hud->Render();
    if (mInGameScreenManager)
        mInGameScreenManager->Render();
}

// Undoes CreateScreens and the overlay part of Start. Each pointer is nulled after its delete, so
// a second call finds nothing left to do.
void MiniGame::Clear()
{
    if (mInGameScreenManager) {
        mInGameScreenManager->KillCurrentScreenAndResetResponse();
        delete mInGameScreenManager;
        mInGameScreenManager = nullptr;
    }
    if (mMainScreen) {
        mMainScreen->Hide();
        delete mMainScreen;
        mMainScreen = nullptr;
    }
    if (ComplementaryControllerErrorManager *overlay =
            ComplementaryControllerErrorManager::getexistinginstance())
        overlay->SetOn(false);
}

// An empty path means that the mode has no sets of its own: the HUD's are loaded and the answer is
// true. False means an unusable list or at least one set that failed.
bool MiniGame::LoadSpriteSets(const WEString &listPath)
{
    if (listPath.getstrbuffer()[0] == 0) {
        UIManager::LoadUISpriteSets();
        return true;
    }
    // a list that is there but cannot be read has been reported by the reader
    zo_tfield *list = WGUtils::CreateFieldFromFile(listPath.getstrbuffer());
    if (!list)
        return false;
    zo_string prefix = text(list, "SPRITESET_PATH");
    zo_string suffix = text(list, "SPRITESET_EXT");
    // The count is tested for presence and not for its value, as the prefix and suffix are needed
    // to build any path.
    if (!prefix.getstrbuffer()[0] || !suffix.getstrbuffer()[0] ||
        !WGUtils::GetStringFromField(list, "SPRITESET_COUNT")) {
        // nothing more, not even the HUD's sets
        zo_sys_loaderror("MiniGame::LoadSpriteSets", listPath.getstrbuffer(),
                         "no SPRITESET_COUNT, SPRITESET_PATH or SPRITESET_EXT!");
        zo_field_free(list);
        return false;
    }
    bool whole = true;
    // The sets are loaded into the host's base, so without a host this part is skipped and does
    // not count as a failure.
    if (g_pMiniGame) {
        const int count = WGUtils::GetCountFromField(list, "SPRITESET_COUNT");
        WGSpriteSetManager *sets = WGSpriteSetManager::getinstance();
        // Entries are numbered from 1: a count of 3 reads keys 1, 2 and 3. A set already loaded is
        // kept, and a failed one does not stop those after it.
        for (int n = 1; n <= count; n++) {
            zo_string path = entrypath(list, "SPRITESET_PATH", n, "SPRITESET_EXT");
            if (!sets->GetSpriteSet(path.getstrbuffer()) &&
                !sets->LoadSpriteSet(path.getstrbuffer(), g_pMiniGame->mBase))
                whole = false; // reported by the set's reader
        }
    }
    zo_field_free(list);
    UIManager::LoadUISpriteSets();
    return whole;
}

void MiniGame::ReleaseSpriteSets()
{
    if (WGSpriteSetManager *sets = WGSpriteSetManager::getexistinginstance())
        sets->ReleaseSpriteSets();
}

void MiniGame::LoadSounds(const WEString &listPath)
{
    WGSoundManager::getinstance()->LoadSoundsFromFile(listPath.getstrbuffer());
    UIManager::LoadSounds();
}

void MiniGame::ReleaseSounds()
{
    if (WGSoundManager *sounds = WGSoundManager::getexistinginstance()) {
        // Music is stopped before the sounds are freed, so that nothing still plays from freed
        // data.
        sounds->StopAllMusics();
        sounds->FreeSounds();
    }
}

void MiniGame::LoadFonts(const WEString &listPath)
{
    if (listPath.getstrbuffer()[0] == 0)
        return;
    zo_tfield *list = WGUtils::CreateFieldFromFile(listPath.getstrbuffer());
    if (!list)
        return;
    const int count = WGUtils::GetCountFromField(list, "FONT_COUNT");
    // The message does not end the method: the loop below has no turns and the list is still
    // freed.
    if (count == 0)
        zo_driver_messagebox("No font defined");
    for (int n = 1; n <= count && g_pMiniGame; n++) {
        zo_string picture = entrypath(list, "BITMAP_PATH", n, "BITMAP_EXT");
        zo_string config = entrypath(list, "FONT_PATH", n, "FONT_EXT");
        int compression = 0; // a missing font configuration: compression 0
        // The size check keeps a missing configuration from being opened as a field file. One that
        // exists passes -1 as its fallback, which stays apart from the 0 of a missing file.
        if (zo_file_getsize(config.getstrbuffer()) > 0) {
            zo_tfield *font = WGUtils::CreateFieldFromFile(config.getstrbuffer());
            compression = WGUtils::GetIntFromField(font, "Compressed", -1);
            if (font)
                zo_field_free(font);
        }
        WGUtils::LoadBitmap(picture.getstrbuffer(), g_pMiniGame->mBase, compression);
    }
    zo_field_free(list);
}

void MiniGame::ReleaseFonts()
{
    ReleaseSpriteSets();
    // The font table's engine fonts name materials of this mode's world by index, and
    // the overlay keeps an index into that table: both go with the mode's fonts, and
    // their next use builds them again from the world of the mode then running.
    delete WGFont::getexistinginstance();
    delete WGDebug::getexistinginstance();
}

// Gives the host a new base with an empty world, for Load to fill. It keeps a base that is already
// there, so the old one has to be released first to get a fresh world.
void MiniGame::LoadWorld()
{
    if (!g_pMiniGame || g_pMiniGame->mBase)
        return;
    zo_base *base = zo_base::newbase();
    if (!base)
        return;
    if (zo_world3d *world = zo_world3d::createemptyworld3d())
        base->insertworld3d(world);
    g_pMiniGame->mBase = base;
}

// Follows the chain to the mode at its end, which is this mode itself when it has no child.
MiniGame *MiniGame::GetUltimateChild()
{
    MiniGame *mode = this;
    while (mode->mChild)
        mode = mode->mChild;
    return mode;
}

// Puts child on top of this mode, which gives up its screens and data but stays in the chain. Null
// means refused, for a null child or because one is already running, and the caller then still
// owns the child.
MiniGame *MiniGame::CreateChild(MiniGame *child)
{
    if (mChild || !child)
        return nullptr;
    CoreGame *core = CoreGame::Get();
    WGLoadingScreen *loading = WGLoadingScreen::getinstance();
    loading->LoadLocalisedBackground();
    loading->StartLoadingScreen();
    drawstep("");
    // The core lets go of the base before it is freed and takes the new one only after the child
    // has loaded into it.
    if (core)
        core->UninstallBase();
    drawstep("CreateChild-UninstallBase");
    // From here this mode owns the child, and its destructor will delete it.
    mChild = child;
    // This mode clears and unloads while its base still exists; freeing the base first would leave
    // it holding pieces of a dead world.
    Clear();
    drawstep("CreateChild-MiniGame::Clear");
    Unload();
    drawstep("CreateChild-MiniGame::Unload");
    freehostbase();
    drawstep("CreateChild-ReleaseBase");
    child->LoadWorld();
    drawstep("CreateChild-MiniGame::LoadWorld");
    child->Load();
    drawstep("CreateChild-MiniGame::Load");
    if (core)
        core->InstallBase();
    drawstep("CreateChild-InstallBase");
    child->CreateScreens("");
    drawstep("CreateChild-MiniGame::CreateScreens");
    if (core)
        core->InitGameActors();
    drawstep("CreateChild-CoreGame::InitGameActors");
    child->Start();
    drawstep("CreateChild-MiniGame::Start");
    child->Init();
    drawstep("CreateChild-MiniGame::Init");
    // The core is told of the new end of the chain once the child is fully up.
    if (core)
        core->SetUltimateChild();
    WGLoadingScreen::getinstance()->FreeBackground();
    return child;
}

// Shared by RemoveChild and RestartChild, and needs a child. Removing deletes the child and loads
// this mode again; restarting unloads and reloads the same child object. The prefix names the
// caller in the step labels, as in "RemoveChild-Clear".
void MiniGame::ReloadSteps(const char *prefix, bool removeChild)
{
    CoreGame *core = CoreGame::Get();
    auto step = [prefix](const char *name) {
        zo_string label(prefix);
        label.append(name);
        drawstep(label.getstrbuffer());
    };
    WGLoadingScreen *loading = WGLoadingScreen::getinstance();
    loading->LoadLocalisedBackground();
    loading->StartLoadingScreen();
    step("StartLoadingScreen");
    if (core)
        core->UninstallBase();
    step("UninstallBase");
    mChild->Clear();
    step("Clear");
    mChild->Unload();
    // The child is deleted after its Unload but before the base is freed, so its destructor still
    // runs with the base in place.
    if (removeChild) {
        delete mChild;
        mChild = nullptr;
    }
    step("Unload");
    freehostbase();
    step("ReleaseBase");
    // The mode that will run next; everything below is done to it in the same order as in
    // CreateChild.
    MiniGame *target = removeChild ? this : mChild;
    target->LoadWorld();
    step("LoadWorld");
    target->Load();
    step("Load");
    if (core)
        core->InstallBase();
    step("InstallBase");
    target->CreateScreens("");
    step("CreateScreens");
    if (core)
        core->InitGameActors();
    step("InitGameActors");
    target->Start();
    step("Start");
    target->Init();
    step("Init");
    if (core)
        core->SetUltimateChild();
    WGLoadingScreen::getinstance()->FreeBackground();
}

void MiniGame::RemoveChild()
{
    if (mChild)
        ReloadSteps("RemoveChild-", true);
}

void MiniGame::RestartChild()
{
    if (mChild)
        ReloadSteps("RestartChild-", false);
}

// The profile is saved after the listeners have run, so changes they make to it go into the same
// save.
void MiniGame::SendEventMiniGameEnd(int first, int second)
{
    EventArgsMiniGameEnd args(first, second);
    Event event(args);
    DispatchEventMiniGameEnd(event);
    // the listeners only record requests: this mode is still alive here
    ProfileManager::getinstance()->Save();
}

void MiniGame::SendEventProgramKilled()
{
    EventArgs args;
    Event event(args);
    DispatchEventProgramKilled(event);
}

// Records one operation for RunRequest and takes ownership of child. A later request replaces an
// earlier one: starting A and then asking for a removal deletes A and leaves the removal.
void MiniGame::SetRequest(ChainRequest request, MiniGame *child)
{
    // The comparison keeps a child that is passed in a second time from being deleted and then
    // stored.
    if (mPendingChild && mPendingChild != child)
        delete mPendingChild;
    mPendingChild = child;
    mRequest = request;
    if (request == eRequestStartChild && !child)
        mRequest = eRequestNone;
}

// Carries out the recorded request and must be called from outside the child's own code, as the
// child may be deleted here. True means that there was a request, even if the start of a child was
// refused.
bool MiniGame::RunRequest()
{
    ChainRequest request = mRequest;
    // Cleared before the work, so a request made while this one runs is kept for the next call.
    mRequest = eRequestNone;
    switch (request) {
    case eRequestNone:
        return false;
    case eRequestRemoveChild:
        RemoveChild();
        break;
    case eRequestRestartChild:
        RestartChild();
        break;
    case eRequestDeleteChild:
        // Unlike RemoveChild, this drops the child without loading this mode's own world and
        // screens again.
        delete mChild;
        mChild = nullptr;
        if (CoreGame *core = CoreGame::Get())
            core->SetUltimateChild();
        break;
    case eRequestStartChild: {
        MiniGame *child = mPendingChild;
        // The pointer is given up before the start, so a later SetRequest cannot delete the child
        // once it is running.
        mPendingChild = nullptr;
        if (!CreateChild(child))
            delete child; // refused: this mode already has a child
        break;
    }
    }
    return true;
}
