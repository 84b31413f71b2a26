// The main menu game mode.
#include "game/menu/dizozemenu.h"

#include <cstring>
#include <typeinfo>

#include "engine/classes/zo_driver.h"
#include "engine/data/zo_field.h"
#include "framework/wg_app.h"
#include "framework/wg_camera.h"
#include "framework/wg_minigame.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_sprite.h"
#include "framework/wg_utils.h"
#include "framework/wg_wiierror.h"
#include "game/core/character.h"
#include "game/core/controllerstatus.h"
#include "game/core/coregame.h"
#include "game/core/dizozegame.h"
#include "game/core/profile.h"
#include "game/menu/charselectmulti.h"
#include "game/menu/dizozemenuscreencredits.h"
#include "game/menu/dizozemenuscreenmain.h"
#include "game/menu/dizozemenuscreensolo.h"
#include "game/menu/dizozemenuscreenstart.h"
#include "game/menu/gamechoice.h"
#include "game/menu/menushared.h"
#include "game/menu/profilechoose.h"
#include "game/menu/profiledelete.h"
#include "game/menu/profilenew.h"

namespace
{

using ScreenMaker = DizozeMenuScreen *(*)(DizozeMenu *);

// One instance per screen class gives them all the same plain function signature, which lets the
// table below pick a class by id. The caller owns the returned screen; ChangeToNextScreen keeps it
// in mCurrentScreen and deletes it at the next change.
template <class S> DizozeMenuScreen *makescreen(DizozeMenu *menu)
{
    return new S(menu);
}

// The screen class of each id; null where the game has no such screen.
// clang-format off
const ScreenMaker k_screens[DizozeMenu::NbScreen] = {
    nullptr,                               // 0: none
    makescreen<DizozeMenuScreenMain>,      // 1
    makescreen<DizozeMenuScreenSolo>,      // 2
    makescreen<DizozeMenuScreenMultiCharacter>, // 3
    makescreen<DizozeMenuScreenMultiGame>, // 4
    makescreen<DizozeMenuScreenProfileChoose>, // 5
    makescreen<DizozeMenuScreenProfileNew>, // 6
    makescreen<DizozeMenuScreenCredits>,   // 7
    makescreen<DizozeMenuScreenStart>,     // 8
    makescreen<DizozeMenuScreenConfirmDelete>, // 9
};
// clang-format on

// The languages whose start screen the disc holds.
const char *const k_languages[] = {"en", "ge", "fr", "sp", "it", "du"};

// Null while no hosting game is set, so callers test the result before they touch the camera.
WGCamera *hostcamera()
{
    return g_pMiniGame ? g_pMiniGame->mCamera : nullptr;
}

// Camera mode 0 at the origin, angles 0.
void resetcamera()
{
    if (WGCamera *camera = hostcamera()) {
        camera->mMode = 0;
        camera->InitPosition(zo_vector3d(0.0f, 0.0f, 0.0f), 0, 0, 0);
        camera->Update();
    }
}

// A key without a value gives an empty string instead of a null pointer. Load relies on this when
// it tests the first character of the sprite set list path.
WEString fieldtext(zo_tfield *field, const char *key)
{
    const char *value = WGUtils::GetStringFromField(field, key);
    return WEString(value ? value : "");
}

} // namespace

// Hears the end of a child mode, having been attached to it in StartChildMode. It only places a
// request with the menu, and returns 1 on both paths, also when the arguments have the wrong type
// and nothing is requested.
int DizozeMenu::DizozeMenuEventListener::OnEventMiniGameEnd(const Event &event)
{
    if (!dynamic_cast<EventArgsMiniGameEnd *>(&event.Args())) {
        zo_driver::messagebox((char *)"DizozeMenu::DizozeMenuEventListener::OnEventMiniGameEnd : "
                                      "Received Invalid EventArgs Type");
        return 1;
    }
    GameGlobals *globals = GameGlobals::getinstance();
    // the dispatch still walks the child: the hosting game removes or restarts it after
    if (globals->mMenuRestart) {
        // The flag counts for one ending only: left set, it would restart the child at each later
        // end and never return to the menu.
        globals->mMenuRestart = 0;
        mMenu->RequestRestartChild();
    } else {
        mMenu->RequestRemoveChild();
    }
    return 1;
}

DizozeMenu::DizozeMenu()
{
    // The slots are named SLOT0 to SLOT2 and start as unused; LoadProfilesFromMemoryCard marks the
    // ones that hold a profile.
    for (int i = 0; i < 3; i++)
        mSlots[i] = std::make_pair(WEString(("SLOT" + std::to_string(i)).c_str()), false);
}

// Clear may already have freed both the screen and the configuration. It leaves null pointers
// behind, so nothing is freed twice here.
DizozeMenu::~DizozeMenu()
{
    delete mCurrentScreen;
    mCurrentScreen = nullptr;
    if (mConfig)
        zo_field_free(mConfig);
    mConfig = nullptr;
}

// Only answer 1 marks slots as used. After any other answer the slots keep the state they had,
// which is unused on a fresh menu.
void DizozeMenu::LoadProfilesFromMemoryCard()
{
    int32_t used = 0;
    const int32_t answer = ProfileManager::getinstance()->Load(&used);
    if (answer == -2) {
        // a damaged save: the console's screen asks the player before anything is deleted
        WGWiiError::getinstance()->CorruptedSaveError();
    } else if (answer == -1) {
        // the platform failed to read it: nothing is loaded, deleted or rewritten
        zo_driver::messagebox((char *)"DizozeMenu::LoadProfilesFromMemoryCard : the save could "
                                      "not be read; the profiles are not loaded and the save "
                                      "is kept as it is");
        // what the flash memory reported for it (a folder or a link in the save's place,
        // damaged memory) is shown now, on its own screen, not at the first save
        WGApp::CheckSaveErrors();
    } else if (answer == 1) {
        // Bit i of the mask stands for slot i: a mask of 5 (binary 101) marks SLOT0 and SLOT2 and
        // leaves SLOT1 alone.
        for (int i = 0; i < 3; i++)
            if (used & (1 << i))
                mSlots[i].second = true;
    }
}

void DizozeMenu::LoadLocalisedSpriteSet()
{
    // English stays the choice when the application gives no language or one that is not in the
    // list, so the path built below always names one of the listed languages. With "fr" it becomes
    // config/GUI/bg_start_fr.cfg.
    const char *language = "en";
    const char *asked = WGApp::GetLanguage();
    for (const char *known : k_languages)
        if (asked && std::strcmp(asked, known) == 0)
            language = known;
    zo_string path("config/GUI/bg_start_");
    path.append(language);
    path.append(".cfg");
    WGSpriteSetManager::getinstance()->LoadSpriteSet(path.getstrbuffer(),
                                                     g_pMiniGame ? g_pMiniGame->mBase : nullptr);
}

void DizozeMenu::Load()
{
    LoadProfilesFromMemoryCard();
    if (WGCamera *camera = hostcamera()) {
        camera->mMode = 0;
        camera->mPosition = zo_vector3d(0.0f, 0.0f, 0.0f);
    }
    // the avatars of the character screens, one slot per avatar (null when it did not
    // load; the selectors skip it)
    mCharacters.clear();
    for (int i = 0; i < DizozeGame::eNbGardenCharacter; i++)
        mCharacters.push_back(DizozeGame::LoadCharacter(i));
    // A configuration left from an earlier Load is freed first, otherwise the new pointer would
    // overwrite it and leak it.
    if (mConfig)
        zo_field_free(mConfig);
    mConfig = WGUtils::CreateFieldFromFile(ConfigPath);
    mSpriteSetListPath = fieldtext(mConfig, "SPRITESET_LIST_PATH");
    mSoundListPath = fieldtext(mConfig, "SOUNDS_LIST_PATH");
    mFontListPath = fieldtext(mConfig, "FONTS_LIST_PATH");
    // the menu's screens draw nothing without their sprite sets: a list that cannot be
    // read leaves the player no way on, so the program ends on the disc error
    if (mSpriteSetListPath.getstrbuffer()[0] == 0)
        WGWiiError::getinstance()->FatalDiscError("DizozeMenu::Load", ConfigPath,
                                                  "no SPRITESET_LIST_PATH!");
    if (!LoadSpriteSets(mSpriteSetListPath))
        WGWiiError::getinstance()->FatalDiscError(
            "DizozeMenu::Load", mSpriteSetListPath.getstrbuffer(), "sprite sets not loaded!");
    LoadLocalisedSpriteSet();
    LoadSounds(mSoundListPath);
    LoadFonts(mFontListPath);
}

// Picks the first screen by priority: the credits after a return from the hub, then the start
// screen if it was not shown yet, then the game choice in multiplayer, else the main screen. The
// change is carried out here at once, so a screen exists before the first Update.
void DizozeMenu::Start()
{
    MiniGame::Start();
    WGSoundManager::getinstance()->PlaySound(Music, 1, 0, 1.0f, 0, nullptr, 0.0f);
    GameGlobals *globals = GameGlobals::getinstance();
    CoreGame *core = CoreGame::Get();
    if (globals->mBackFromHub) {
        // Cleared on use, so the next Start chooses its screen normally instead of showing the
        // credits again.
        globals->mBackFromHub = 0;
        ProfileManager *profiles = ProfileManager::getinstance();
        if (Profile *current = profiles->GetCurrentProfile())
            current->mFinalScenePending = 0;
        profiles->Save();
        ChangeScreen(eScreenCredits);
    } else if (core && core->mStartScreenShown == 0) {
        core->mStartScreenShown = 1;
        ChangeScreen(eScreenStart);
    } else if (globals->GetGameplayMode() == MiniGameMode::eMultiPlayer) {
        ChangeScreen(eScreenMultiGame);
    } else {
        ChangeScreen(eScreenMain);
    }
    ChangeToNextScreen();
}

void DizozeMenu::Init()
{
    for (Character *c : mCharacters)
        if (c) {
            c->SetVisible(false);
            c->mAngles[1] = WGUtils::ANG_PI; // facing the camera
        }
    MiniGame::Init();
    // while the hosting game is not marked initialised the application's pause has no
    // effect: the menu is never paused
    if (g_pMiniGame)
        g_pMiniGame->mInitialised = 0;
}

void DizozeMenu::CreateScreens(const char *)
{
    MiniGame::CreateScreens("");
}

// Only notes the request; Update carries it out at its next start. A screen can therefore ask for
// a change from its own Update without being deleted while its code still runs. If several
// requests come before that, the last one wins.
void DizozeMenu::ChangeScreen(int id)
{
    mChangePending = true;
    mNextScreenId = id;
}

// Deletes the old screen before making the new one, so two never exist together. The second-player
// overlay and the camera are set first for the screens that need it, then the screen is
// constructed, and CreateScreens runs last.
void DizozeMenu::ChangeToNextScreen()
{
    delete mCurrentScreen;
    mCurrentScreen = nullptr;
    mCurrentScreenId = eScreenNone;
    ComplementaryControllerErrorManager *overlay =
        ComplementaryControllerErrorManager::getinstance();
    const int id = mNextScreenId;
    switch (id) {
    case eScreenMain:
        overlay->SetPlayerTwoNeeded(false);
        overlay->SetPlayerTwoNotConnected(false);
        break;
    case eScreenMultiCharacter:
        overlay->SetPlayerTwoNeeded(true);
        resetcamera();
        break;
    case eScreenProfileNew:
        resetcamera();
        break;
    default:
        break;
    }
    // An id outside the table, such as 0, leaves no current screen and the id at eScreenNone.
    // Update and Render test for that and carry on with the base class alone.
    if (id > 0 && id < NbScreen) {
        mCurrentScreenId = id;
        if (k_screens[id]) {
            mCurrentScreen = k_screens[id](this);
            mScreensMade++;
        }
    }
    if (id == eScreenMultiGame) {
        overlay->SetPlayerTwoNeeded(true);
        overlay->SetPlayerTwoNotConnected(false);
    }
    if (mCurrentScreen)
        mCurrentScreen->CreateScreens();
    mChangePending = false;
}

void DizozeMenu::Update()
{
    // A pending change comes first, so the new screen is displayed and updated in this same frame
    // and the old one is not used again.
    if (mChangePending)
        ChangeToNextScreen();
    if (mCurrentScreen) {
        mCurrentScreen->Display();
        mCurrentScreen->Update();
    }
    WGSoundManager::getinstance()->Update();
    MiniGame::Update();
}

void DizozeMenu::Render()
{
    MiniGame::Render();
    if (mCurrentScreen)
        mCurrentScreen->Render();
}

// The screen is deleted before the sprite sets, sounds and fonts that Load brought in are
// released. Pointers are reset to null because the destructor goes over the same members
// afterwards.
void DizozeMenu::Clear()
{
    if (mConfig)
        zo_field_free(mConfig);
    mConfig = nullptr;
    delete mCurrentScreen;
    mCurrentScreen = nullptr;
    mCurrentScreenId = eScreenNone;
    MiniGame::Clear();
    ReleaseSpriteSets();
    ReleaseSounds();
    ReleaseFonts();
    // This lookup can give null, hence the test before the overlay's message is taken down.
    if (ComplementaryControllerErrorManager *overlay =
            ComplementaryControllerErrorManager::getexistinginstance())
        overlay->SetPlayerTwoNotConnected(false);
}

// Ends what Load and Start began: the characters loaded for the selectors are deleted and the menu
// music fades out.
void DizozeMenu::Unload()
{
    MenuShared::DeleteCharacters(mCharacters);
    WGSoundManager::getinstance()->FadeOutAndStop(Music, 1000.0f);
}

// If no mini-game comes back for the id, StartChildMode gets null and the menu simply stays as it
// is.
void DizozeMenu::StartMinigame(int id)
{
    StartChildMode(CoreGame::CreateMiniGame(id, 0));
}

// Both listeners are attached before the child is handed over, so its end event finds them. The
// second one turns that event into a restart or a removal. The camera is placed for the child
// first, with the core game's settings applied when there is a core game.
void DizozeMenu::StartChildMode(MiniGame *child)
{
    if (!child)
        return;
    if (WGCamera *camera = hostcamera()) {
        camera->InitPosition(zo_vector3d(0.0f, 1000.0f, 0.0f), 0, 0, 0);
        if (CoreGame *core = CoreGame::Get())
            core->InitCameraSettings();
        camera->Update();
    }
    child->AddListener(new MiniGame::MiniGameEventListener(*this));
    child->AddListener(new DizozeMenuEventListener(this));
    RequestStartChild(child);
}
