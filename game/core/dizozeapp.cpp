// The game's application object.
#include "game/core/dizozeapp.h"

#include "engine/base/zo_base_run.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_extcodes.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/picture/zo_screen.h"
#include "engine/script/zo_vub.h"
#include "engine/startup/zo_orvandel.h"
#include "framework/we_particle2d.h"
#include "framework/wg_launchscreen.h"
#include "game/core/controllerstatus.h"
#include "game/core/coregame.h"
#include "game/core/profile.h"

// Runs the game from the engine's start-up to the quit. Play prepares engine and screen, lets its
// callback make the application and launches the hosting game until mAppState reads eQuit.
// CreateMiniGame supplies the CoreGame for a launch, and AfterGameInstall moves the state on once
// it is installed. The application also sees to the lifetime of the profile, controller overlay
// and 2D particle singletons, which its per-frame hooks use after the framework's own step.
DizozeApp *g_pDizozeApp = nullptr;

namespace
{

void makesingletons(DizozeApp *app)
{
    g_pDizozeApp = app;
    ProfileManager::getinstance();
    ComplementaryControllerErrorManager::getinstance();
}

void *getlanguage()
{
    return const_cast<char *>(WGApp::GetLanguage());
}

} // namespace

DizozeApp::DizozeApp() : WGApp()
{
    makesingletons(this);
}

DizozeApp::DizozeApp(WithoutStartUp) : WGApp(WithoutStartUp())
{
    makesingletons(this);
}

DizozeApp::~DizozeApp()
{
    delete ProfileManager::getexistinginstance();
    delete ComplementaryControllerErrorManager::getexistinginstance();
    delete WEParticle2dManager::getexistinginstance();
    // Cleared only while it still points here, since a later application's constructor would have
    // replaced it.
    if (g_pDizozeApp == this)
        g_pDizozeApp = nullptr;
}

void DizozeApp::CreateMiniGame()
{
    mCoreGame = new CoreGame(WGMiniGame::ePlayerConfDefault);
    // CoreGame's operator new is noexcept, so a failed allocation gives null here without running
    // the constructor; g_pMiniGame then keeps its old value.
    if (!mCoreGame)
        return;
    mCoreGame->mConfigFile = "config/MiniGame/dizoze/dizoze.cfg";
    g_pMiniGame = mCoreGame;
}

void DizozeApp::AfterGameInstall()
{
    WGApp::AfterGameInstall();
    // Setting eQuit here does not stop the game being installed; it only fails Play's loop test
    // once the current launch returns. In eRelaunch the state stays, so launches go on.
    if (mAppState == eFirstLaunch)
        mAppState = eQuit;
    else if (mCoreGame)
        mCoreGame->CreateScreens();
    WEParticle2dManager::getinstance();
}

void DizozeApp::LaunchMiniGame()
{
    WGApp::LaunchMiniGame();
    mCoreGame = nullptr; // deleted by the frame loop with g_pMiniGame
    delete WEParticle2dManager::getexistinginstance();
}

void DizozeApp::Update()
{
    WGApp::Update();
    WEParticle2dManager::getinstance()->Update();
    ComplementaryControllerErrorManager::getinstance()->Update();
}

void DizozeApp::Render()
{
    WGApp::Render();
    ComplementaryControllerErrorManager::getinstance()->Render();
}

bool DizozeApp::SetMiniGame(int state)
{
    if (state != eFirstLaunch && state != eRelaunch && state != eQuit)
        return false;
    mAppState = state;
    return true;
}

void DizozeApp::ChangeState(int)
{
    if (g_pMiniGame && g_pMiniGame->GetBaseRecord())
        zo_base_setflagquit(g_pMiniGame->GetBaseRecord(), 0);
}

int DizozeApp::registerCfunctions_callback()
{
    zo_tvub *script = (zo_tvub *)zo_plugin_callbackgetvoidparameter(0);
    if (script)
        zo_vub_registervoidfunction(script, "getlanguage", getlanguage);
    return 0;
}

DizozeApp *DizozeApp::Play(DizozeApp *(*make)(), bool printmemory)
{
    if (!zo_orvandel_install(0))
        return nullptr;
    zo_mem_nofreelist();
    if (printmemory)
        zo_lowmem_printstatus();
    zo_screen_setmode(640, 528, 16, -1, "");
    zo_driver_extsetint(ZO_EXT_WATCHEDREMOTES, 1); // the application sets 0 again
    // Inserted before make() runs, so the callback is in place during the application's
    // construction.
    zo_plugin_callbackinsert("zo_externplugin_ginstallcb",
                             (zo_tfunction)DizozeApp::registerCfunctions_callback);
    DizozeApp *app = make();
    WGLoadingScreen::getinstance()->InsertFont("debug_font", 0.0f);
    zo_driver_extsetint(ZO_EXT_PLAYERCOUNT, 1);
    app->SetMiniGame(DizozeApp::eFirstLaunch);
    // With state 0 the test passes once, the install sets 3, and the loop ends after that single
    // launch.
    while (app->mAppState != DizozeApp::eQuit)
        app->LaunchMiniGame();
    return app;
}
