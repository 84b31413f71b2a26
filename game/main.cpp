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

// What a player needs first (keys, quitting, saves), then every option the program
// takes, then the window's whole table of keys, mouse buttons and pads.
static void printhelp()
{
    printf(
        "garden [options]: the garden games on the console stand-in.\n"
        "\n"
        "Playing in a window (--window; ./scripts/run.sh opens one on a desktop):\n"
        "  mouse            the pointer; left button A, right button B\n"
        "  arrow keys       the cross: menus, and walking in the garden (W/A/S/D are the\n"
        "                   nunchuk stick, which the garden does not read)\n"
        "  Enter, Backspace \"+\" and \"-\" (\"-\" in the garden asks to return to the main menu)\n"
        "  H                the HOME menu; 1 and 2 the remote's 1 and 2\n"
        "  second player    N and M for A and B, the keypad's 8/4/2/6 the cross, Home, End,\n"
        "                   Delete and Page Down its pointer; game pads are further remotes\n"
        "Quitting: close the window (the console's power button); headless, Ctrl+C, or\n"
        "  --frame-limit=N.\n"
        "Saves: the flash folder, FOLDER/nand/ of --user=FOLDER (or --nand=FOLDER); each\n"
        "  save replaces its file whole. Without either folder nothing is saved.\n"
        "\n"
        "Options (the window's own, --window, --headless, --scale=N and --fullscreen,\n"
        "follow with the table of keys):\n"
        "  --language=L      english (default), french, spanish, german, italian, dutch,\n"
        "                    japanese, or the console's number\n"
        "  --disc=FOLDER     the game's disc folder (build/disc/game; ZO_DISC)\n"
        "  --user=FOLDER     the user folder: saves, logs (ZO_USER)\n"
        "  --nand=FOLDER     the flash folder itself, instead of FOLDER/nand/ (ZO_NAND)\n"
        "  --input=FILE      a remote script (format in platform/sdk/sdk_input.h; ZO_INPUT).\n"
        "                    Headless it drives the remotes. In a window the window's keys,\n"
        "                    mouse and pads drive them and win: every frame they replace the\n"
        "                    remotes' state, so the script's button presses do not reach the\n"
        "                    game; play a script with --headless\n"
        "  --seed=N          fixed draws (0 to 4294967295; ZO_SEED)\n"
        "  --frames=FOLDER   write every shown frame as FOLDER/frame_000001.png onwards\n"
        "  --frame-limit=N   end after N frames with status 13 (ZO_FRAME_LIMIT)\n"
        "  --audio=FILE      write the mixed sound to a WAV file (ZO_AUDIO)\n"
        "  --virtual-clock   the clock moves on by whole frames, as fast as the host runs,\n"
        "                    instead of following the host clock (ZO_VIRTUAL_CLOCK=1)\n"
        "  --frame-step=MS   a frame on the virtual clock lasts at least MS ms\n"
        "  --tv=F            ntsc, pal (default), mpal, eurgb60\n"
        "  --scan=S          interlace (default), progressive\n"
        "  --sound=M         mono, stereo (default), surround\n"
        "  --help            this text\n"
        "\n");
    sdk_window_printhelp(stdout);
}

int main(int argc, char **argv)
{
    if (sdk_parseoptions(&argc, argv) < 0)
        return 2;
    for (int i = 1; i < argc; i++)
        if (argv[i][0] == '-' && argv[i][1] == '-' && argv[i][2] == 'h') {
            printhelp();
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
