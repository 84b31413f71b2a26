// zo_desktop: the engine program's tool entry on the host. In console mode it runs the
// file of its command line through the script console's entry (a script is compiled
// or loaded with every engine binding and run from "main"; any other file is opened by
// its extension), headless, and reports through its exit status, so content can be
// built with the tools themselves. Without --console it runs the engine desktop, in the
// stand-in's window with --window; closing the window answers the desktop's "Exit".
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "engine/data/zo_str.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"
#include "engine/script/zo_vubclass.h"
#include "engine/script/zo_vubtools.h"
#include "engine/startup/zo_orvandel.h"
#include "platform/sdk/os.h"
#include "platform/sdk/sdk.h"
#include "platform/sdk/sdk_window.h"
#include "platform/wii/zo_lowdriver.h"
#include "tools/desktop/zo_orvandel_command.h"
#include "tools/desktop/zo_orvandel_main.h"
#include "tools/desktop/zo_toolnames.h"
#include "tools/editors/zo_baseed.h"
#include "tools/editors/zo_worldcmd.h"

enum {
    DESKTOP_OK = 0,
    DESKTOP_USAGE = 1,
    DESKTOP_LOADERROR = 2,
    DESKTOP_RUNERROR = 3,
    DESKTOP_ENGINEERROR = 4,
    DESKTOP_NOTWRITTEN = 5,
};

static const char desktop_help[] =
    "usage: zo_desktop --console [options] FILE [WORDS...]\n"
    "       zo_desktop [--window] [options] [FILE [WORDS...]]\n"
    "\n"
    "With --console, runs the engine's tool entry in console mode on FILE: a script\n"
    "(.vub source, .vux or .vuz module) is compiled or loaded with every engine\n"
    "binding and run from its label \"main\"; another file is opened in the tool of\n"
    "its extension. The words after FILE stay on the engine's command line. Nothing\n"
    "waits for an answer: requests print \"Ok.\" and answer Ok, selectors and file\n"
    "dialogs without a hook are cancelled.\n"
    "\n"
    "Without --console, runs the engine desktop (menu bar, project tree, 3D view):\n"
    "a FILE is opened in its tool first (a project file then opens the desktop on\n"
    "it). --window shows it in a window; closing the window answers File > Exit,\n"
    "which writes the engine options as orvandel.fld in the start-up folder. There,\n"
    "SIGINT and SIGTERM close the window the same way; a second one ends at once.\n"
    "Without a window the desktop reads the stand-in's input (--input=FILE) and\n"
    "ends when that input has ended.\n"
    "\n"
    "options:\n"
    "  --console           console mode\n"
    "  --window            the desktop in a window (stand-in option)\n"
    "  --user=DIR          the user folder (default: $ZO_USER, else the current folder)\n"
    "  --disc=DIR          the read-only disc folder (default: $ZO_DISC, else none)\n"
    "  -h, --help          this text\n"
    "\n"
    "FILE is a name inside those folders, never a host path: absolute names and names\n"
    "climbing out with \"..\" are refused. The engine's console lines go to standard\n"
    "output. The whole command line holds 511 characters at most.\n"
    "\n"
    "exit status:\n"
    "  0  the script loaded, ran, no error was counted and \"main\" answered 0; the\n"
    "     desktop ended\n"
    "  1  usage error (bad option, no FILE in console mode, command line too long)\n"
    "  2  FILE missing or empty, or it did not compile or load\n"
    "  3  the run failed, the build tools counted errors, or \"main\" answered\n"
    "     another value than 0\n"
    "  4  the engine did not start\n"
    "  5  an output was not written\n"
    "  130, 143  ended by SIGINT, SIGTERM\n";

static int desktop_usage(const char *message, const char *argument)
{
    fprintf(stderr, "zo_desktop: %s%s\n", message, argument ? argument : "");
    fprintf(stderr, "Try 'zo_desktop --help'.\n");
    return DESKTOP_USAGE;
}

// What the console said while the command ran.
static int32_t desktop_loadfailed = 0;
static int32_t desktop_writefailed = 0;

static int32_t desktop_consolemode()
{
    return 1;
}

// The power button (the window closed, or a signal while the desktop polls it): the
// desktop ends as after Exit. Closing the window ends the input every waiting loop
// reads, so the one waiting now returns to the desktop.
static void desktop_power()
{
    zo_orvandel_mainrequestexit();
    if (sdk_window_isopen())
        sdk_window_close();
}

// The desktop's loops wait on input reads without presenting a frame: each read lets
// the host's requests (the power button) arrive first.
static int32_t desktop_readinput()
{
    OSYieldThread();
    return zo_lowdriver_readinput();
}

// Every console line goes to standard output; the lines the opener and the write
// reports print are remembered for the exit status.
static int32_t desktop_printconsol()
{
    const char *text = (const char *)zo_plugin_callbackgetvoidparameter(0);
    if (!text)
        return 0;
    if (!strcmp(text, "Errors found!"))
        desktop_loadfailed = 1;
    if (!strncmp(text, "Error: File not written: ", 25) ||
        !strncmp(text, "Error: Pack file not written: ", 30))
        desktop_writefailed = 1;
    printf("%s\n", text);
    fflush(stdout);
    return 0;
}

int main(int argc, char **argv)
{
    if (sdk_parseoptions(&argc, argv) < 0)
        return DESKTOP_USAGE;
    bool console = false;
    const char *file = nullptr;
    std::string line;
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        if (!file && (!strcmp(a, "-h") || !strcmp(a, "--help"))) {
            fputs(desktop_help, stdout);
            sdk_window_printhelp(stdout);
            return DESKTOP_OK;
        }
        if (!file && !strcmp(a, "--console")) {
            console = true;
        } else if (!file && a[0] == '-' && a[1]) {
            return desktop_usage("unknown option ", a);
        } else if (!file) {
            file = a;
            // a name with a blank stays whole on the command line
            line = strchr(a, ' ') ? std::string("\"") + a + "\"" : std::string(a);
        } else {
            line += " ";
            line += a;
        }
    }
    if (console && !file)
        return desktop_usage("no FILE given", nullptr);
    if (file && (!zo_tool_confined(file) || strchr(file, '"')))
        return desktop_usage("not a name inside the user or disc folder: ", file);
    if (line.size() >= 512)
        return desktop_usage("the command line is longer than 511 characters", nullptr);

    static char cwd[4096];
    if (!sdk_getuserroot()[0] && getcwd(cwd, sizeof cwd))
        sdk_setuserroot(cwd);
    sdk_installsignals();

    zo_texternplugin *table =
        zo_driver_start(-1, "zo_desktop", 1048576, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!table) {
        fprintf(stderr, "zo_desktop: the driver did not start\n");
        return DESKTOP_ENGINEERROR;
    }
    zo_driver_setexternplugin(table);
    if (console)
        zo_plugin_callbackinsert("zo_driver_isconsolemodecb", (zo_tfunction)&desktop_consolemode);
    if (zo_orvandel_install(0) != 1) {
        fprintf(stderr, "zo_desktop: the engine did not start\n");
        zo_orvandel_uninstall();
        zo_driver_stopengine(table, nullptr);
        return DESKTOP_ENGINEERROR;
    }
    zo_plugin_callbackinsert("zo_driver_printconsolcb", (zo_tfunction)&desktop_printconsol);

    int status = DESKTOP_OK;
    if (file && zo_file_getsize(file) <= 0) {
        fprintf(stderr, "zo_desktop: %s: no such file, or it is empty\n", file);
        status = DESKTOP_LOADERROR;
    } else {
        zo_sys_setcommandline(line.c_str());
        int32_t counted = zo_vubtools_getnberrorfound();
        if (console) {
            zo_vubtools_main();
        } else {
            // the power button answers the desktop's Exit
            OSSetPowerCallback(&desktop_power);
            sdk_setpowerpolling(1);
            fprintf(stderr, "zo_desktop: the desktop runs; closing its window, SIGINT or "
                            "SIGTERM answers File > Exit\n");
            zo_plugin_callbackinsert("zo_driver_readinputcb", (zo_tfunction)&desktop_readinput);
            zo_orvandel_main();
            sdk_setpowerpolling(0);
        }
        int32_t result = 0, failed = 0;
        int32_t ran = zo_orvandel_commandlastrun(&result, &failed);
        if (!file) {
            // the desktop alone: what its tools reported stayed on its console
        } else if (desktop_loadfailed) {
            status = DESKTOP_LOADERROR;
        } else if (zo_tool_hasextension(file, "vub") || zo_tool_hasextension(file, "vux") ||
                   zo_tool_hasextension(file, "vuz")) {
            if (!ran || failed || result != 0 || zo_vubtools_getnberrorfound() != counted)
                status = DESKTOP_RUNERROR;
        }
        if (file && status == DESKTOP_OK && desktop_writefailed)
            status = DESKTOP_NOTWRITTEN;
        if (status != DESKTOP_OK)
            fprintf(stderr, "zo_desktop: %s ended with status %d (\"main\" answered %d)\n", file,
                    status, result);
    }
    // what a script left open in the base editor goes with the engine, unsaved: a batch
    // run writes only what it saves itself
    zo_baseed_freeproject();
    zo_baseed_closescn3d(zo_baseed_getptrscn3d());
    zo_baseed_setptrscn3d(nullptr);
    zo_baseed_closeworld3d(zo_baseed_getptrworld3d());
    zo_baseed_setptrworld3d(nullptr);
    zo_orvandel_uninstall();
    zo_driver_stopengine(table, nullptr);
    return status;
}
