// The game program: starts the driver and the engine, sets the screen mode and the
// driver settings, registers the game's script function, lets the application run the
// whole game, then takes everything down in reverse order.
#include <cstdio>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_extcodes.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/picture/zo_screen.h"
#include "engine/startup/zo_orvandel.h"
#include "framework/we_input.h"
#include "framework/wg_launchscreen.h"
#include "game/core/dizozeapp.h"
#include "platform/sdk/sdk.h"

int main(int argc, char **argv)
{
    if (sdk_parseoptions(&argc, argv) < 0)
        return 2;
    for (int i = 1; i < argc; i++)
        if (argv[i][0] == '-' && argv[i][1] == '-' && argv[i][2] == 'h') {
            printf("garden [stand-in options]\n");
            return 0;
        }
    sdk_installsignals();

    zo_texternplugin *table =
        zo_driver_start(-1, nullptr, 1048576, nullptr, nullptr, nullptr, nullptr, nullptr);
    zo_driver_setexternplugin(table);

    DizozeApp *app = nullptr;
    if (zo_orvandel_install(0)) {
        zo_mem_nofreelist();
        zo_lowmem_printstatus();
        zo_screen_setmode(640, 528, 16, -1, "");
        zo_driver_extsetint(ZO_EXT_WATCHEDREMOTES, 1); // the application sets 0 again
        zo_plugin_callbackinsert("zo_externplugin_ginstallcb",
                                 (zo_tfunction)DizozeApp::registerCfunctions_callback);
        app = new DizozeApp;
        WGLoadingScreen::getinstance()->InsertFont("debug_font", 0.0f);
        zo_driver_extsetint(ZO_EXT_PLAYERCOUNT, 1);
        app->SetMiniGame(DizozeApp::eFirstLaunch);
        while (app->mAppState != DizozeApp::eQuit)
            app->LaunchMiniGame();
    }

    delete app;
    zo_plugin_callbackfree();
    zo_orvandel_uninstall();
    delete WEGameController::getexistinginstance();
    delete WEInputManager::getexistinginstance();
    // the low driver's own uninstall cannot end a host process: the engine stops here
    // and the program ends with the host's status (the frame limit's after a clean run)
    zo_driver_stopengine(zo_driver_getexternplugin(), nullptr);
    int status = sdk_framelimitreached() ? SDK_EXIT_FRAMELIMIT : SDK_EXIT_SHUTDOWN;
    // Engine scratch kept in thread-local storage came from the engine's memory, which
    // is gone now: the process ends without running those destructors (the leak check
    // of a sanitized build runs first).
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();
#endif
    fflush(stdout);
    fflush(stderr);
    _exit(status);
}
