// Host check of the engine's platform path: starts the driver on the console
// stand-in, reports the machine, draws a garden test card into the 16-bit
// software screen, presents frames, packs and reloads a file through the file
// layer, compiles and runs a script, drives a toolkit window with scripted input,
// and stops the driver with its leak report.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/data/zo_texteditor.h"
#include "engine/files/zo_packfile.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/script/compiler/zo_vubcompiler.h"
#include "engine/script/zo_vub.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"
#include "platform/sdk/sdk.h"
#include "platform/sdk/sdk_input.h"
#include "platform/sdk/sdk_window.h"
#include "platform/wii/zo_lowdriver_state.h"

// 16-bit pixel from 8-bit components (5-6-5).
static uint16_t rgb565(int r, int g, int b)
{
    return uint16_t(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
}

// Sky gradient above, grass stripes below, a sun whose place moves with the frame.
static void drawcard(uint16_t *screen, int w, int h, int frame)
{
    int horizon = h * 3 / 5;
    int sunx = (w / 4 + frame * 4) % w, suny = h / 4, sunr = h / 12;
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            uint16_t c;
            int dx = x - sunx, dy = y - suny;
            if (dx * dx + dy * dy <= sunr * sunr)
                c = rgb565(255, 220, 60);
            else if (y < horizon)
                c = rgb565(90 + 100 * y / horizon, 150 + 80 * y / horizon, 255);
            else
                c = ((x / 32 + y / 24) & 1) ? rgb565(70, 160, 60) : rgb565(60, 140, 50);
            screen[y * w + x] = c;
        }
    }
}

// A window with a check box and a button, driven by scripted input (a click on the
// check box, then on the button) through the modal window loop; the frame showing the
// ticked box is written next to the test card. Answers 1 when both clicks arrived.
static int32_t windowcheck(char *line, size_t size)
{
    zo_tbitmap *content =
        zo_winbox_windowcreatebitmap("check", 90, 30, nullptr, zo_winbox_getcolor1(),
                                     zo_winbox_getcolor2(), zo_winbox_getcolor3());
    zo_twbwindow *window = zo_winbox_windowcreate("Garden check", content, nullptr, 0, -1, -1);
    if (!window) {
        snprintf(line, size, "toolkit window: FAILED (toolkit not installed)");
        return 0;
    }
    int32_t ticked = 0;
    zo_winbox_windowcreatetextressource(window, "label", "Water the roses", 6, 6, 0);
    zo_winbox_windowcreatecheckboxressource(window, "water", "", 74, 5, 1, 0, &ticked, 0);
    zo_winbox_windowcreatebuttonressource(window, "ok", "Ok", nullptr, 38, 18, 0, 0, 0);

    auto click = [window](const char *name) {
        int32_t x = zo_winbox_windowgetrealposxressource(window, name) +
                    zo_winbox_windowgetsizexressource(window, name) / 2;
        int32_t y = zo_winbox_windowgetrealposyressource(window, name) +
                    zo_winbox_windowgetsizeyressource(window, name) / 2;
        sdk_input_wait(2);
        sdk_input_move(x, y);
        sdk_input_button(SDK_INPUT_LEFT, 1);
        sdk_input_endpoll();
        sdk_input_button(SDK_INPUT_LEFT, 0);
        sdk_input_endpoll();
    };
    click("water");
    click("ok");

    // one test of the window per frame, never waiting for input: the run ends by itself
    // with or without a window (the clicks are the script's; a person may click too)
    int32_t px = -1, py = -1, pressed = 0;
    for (int32_t turn = 0; turn < 64 && !pressed; turn++) {
        zo_winbox_windowdisplay(window);
        zo_driver_screenflush2d();
        if (zo_winbox_windowtestdynamic(window, &px, &py) == -1)
            break;
        pressed = zo_winbox_windowtestressource(window, "ok");
    }
    zo_winbox_windowdisplay(window);
    zo_driver_screenflush2d();
    if (sdk_getuserroot()[0]) {
        std::string png = std::string(sdk_getuserroot()) + "/platformcheck_window.png";
        sdk_saveframe(png.c_str());
    }
    zo_winbox_windowkill(window);
    int32_t ok = ticked == 1 && pressed == 1;
    snprintf(line, size, "toolkit window: check box %d, button %s: %s", ticked,
             pressed ? "pressed" : "not pressed", ok ? "ok" : "FAILED");
    return ok;
}

int main(int argc, char **argv)
{
    if (sdk_parseoptions(&argc, argv) < 0)
        return 2;
    int frames = 60;
    for (int i = 1; i < argc; i++) {
        if (!strncmp(argv[i], "--check-frames=", 15))
            frames = atoi(argv[i] + 15);
        if (!strcmp(argv[i], "--help")) {
            printf("zo_platformcheck [--check-frames=N] [stand-in options]\n");
            sdk_window_printhelp(stdout);
            return 0;
        }
    }
    sdk_installsignals();

    zo_texternplugin *table = zo_driver_start(-1, "zo_platformcheck", 1048576, nullptr, nullptr,
                                              nullptr, nullptr, nullptr);
    zo_driver_setexternplugin(table);
    if (zo_orvandel_install(0) != 1) {
        zo_winbox_printconsol("engine install failed");
        zo_driver_stopengine(table, nullptr);
        return 1;
    }

    char line[512];
    snprintf(line, sizeof line, "machine: %s (type %d)", zo_driver_getmachinename(),
             zo_driver_getmachinetype());
    zo_winbox_printconsol(line);

    zo_driver_screensetmode(0);
    zo_tlowdriverglobal &g = ptr_tlowdriverglobal;
    if (!g.screen2d) {
        zo_winbox_printconsol("no 2D screen: nothing to show");
    } else {
        snprintf(line, sizeof line, "screen: %dx%d, 16 bits per pixel", g.screen2dwidth,
                 g.screen2dheight);
        zo_winbox_printconsol(line);
        for (int f = 0; f < frames; f++) {
            drawcard(static_cast<uint16_t *>(g.screen2d), g.screen2dwidth, g.screen2dheight, f);
            zo_driver_screenflush2d();
        }
        snprintf(line, sizeof line, "presented %d frames, last frame %d ms", frames,
                 zo_driver_gettimer());
        zo_winbox_printconsol(line);
        if (sdk_getuserroot()[0]) {
            std::string png = std::string(sdk_getuserroot()) + "/platformcheck.png";
            if (sdk_saveframe(png.c_str()) == 0) {
                snprintf(line, sizeof line, "frame written to %s", png.c_str());
                zo_winbox_printconsol(line);
            }
            // with a window: the same frame as the window shows it
            std::string shown = std::string(sdk_getuserroot()) + "/platformcheck_shown.png";
            if (sdk_window_isopen() && sdk_window_saveframe(shown.c_str()) == 0) {
                snprintf(line, sizeof line, "window's frame written to %s", shown.c_str());
                zo_winbox_printconsol(line);
            }
        }
    }

    // A round trip through the compressor and the file layer into the user folder.
    if (sdk_getuserroot()[0]) {
        const char text[] = "Plant, water, wait; the garden grows. Plant, water, wait.";
        zo_packfile_save("platformcheck.pak", "garden", text, 5, int32_t(sizeof text));
        char name[512] = "";
        void *data = nullptr;
        int32_t size = 0;
        zo_packfile_load("platformcheck.pak", name, &data, &size);
        bool same = data && size == int32_t(sizeof text) && !memcmp(data, text, sizeof text);
        snprintf(line, sizeof line, "pack file round trip (method 5, \"%.32s\"): %s", name,
                 same ? "ok" : "FAILED");
        zo_winbox_printconsol(line);
        if (data)
            zo_mem_deallocdebug(data, __FILE__, __LINE__);
        if (!same) {
            zo_driver_stopengine(table, nullptr);
            return 1;
        }
    }

    // A script compiled from source and run on the script machine.
    static const char source[] = "declarefunction int,fib,int,n\n"
                                 "goto const::start\n"
                                 "function fib,n\n"
                                 "  dim r,int\n"
                                 "  if n,<,2\n"
                                 "    return n\n"
                                 "  endif\n"
                                 "  r = fib(n - 1) + fib(n - 2)\n"
                                 "  return r\n"
                                 "endfunction\n"
                                 "label start\n"
                                 "$d20 = fib(20)\n"
                                 "end $d20\n";
    zo_vub_precompile(zo_winbox_texteditorcreatefrombuffer(source, int32_t(sizeof source - 1)));
    zo_tvub *script = zo_vub_finishprecompilation();
    int32_t result = -1;
    if (script && zo_vub_execute(script, 0, 0, 0.0f, nullptr) == 0)
        result = zo_vub_getvariabledresult();
    snprintf(line, sizeof line, "script fib(20) = %d: %s", result,
             result == 6765 ? "ok" : "FAILED");
    zo_winbox_printconsol(line);
    if (script)
        zo_vub_free(script);

    int32_t toolkit = windowcheck(line, sizeof line);
    zo_winbox_printconsol(line);

    zo_orvandel_uninstall();
    zo_driver_stopengine(table, nullptr);
    return result == 6765 && toolkit ? 0 : 1;
}
