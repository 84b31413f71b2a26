// The game program: starts the driver and the engine, sets the screen mode and the
// driver settings, registers the game's script function, lets the application run the
// whole game, then takes everything down in reverse order.
#include <cstdio>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/startup/zo_orvandel.h"
#include "framework/we_input.h"
#include "game/core/dizozeapp.h"
#include "platform/sdk/sdk.h"
#include "platform/sdk/sdk_window.h"

int main(int argc, char **argv)
{
    if (sdk_parseoptions(&argc, argv) < 0)
        return 2;
    for (int i = 1; i < argc; i++)
        if (argv[i][0] == '-' && argv[i][1] == '-' && argv[i][2] == 'h') {
            printf("garden [stand-in options]\n");
            sdk_window_printhelp(stdout);
            return 0;
        }
    sdk_installsignals();

    zo_texternplugin *table =
        zo_driver_start(-1, nullptr, 1048576, nullptr, nullptr, nullptr, nullptr, nullptr);
    zo_driver_setexternplugin(table);

    DizozeApp *app = DizozeApp::Play([]() { return new DizozeApp; }, true);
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
