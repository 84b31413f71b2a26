// The console ring's three views: the interactive "Winbox console" window whose command
// line feeds the script shell, its one-frame snapshot, and the direct full-screen view.
#include <cstring>

#include "engine/data/zo_str.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_sys.h"
#include "engine/media/zo_keyboard.h"
#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_screen.h"
#include "engine/script/zo_vubtools.h"
#include "engine/script/zo_vubwrap.h"
#include "engine/winbox/zo_winbox.h"
#include "engine/winbox/zo_winbox_hook.h"

enum {
    ZO_CONSOL_FIRSTLINE = 473,   // top line of the window views and the direct view
    ZO_CONSOL_NBVIEWLINE = 27,   // lines of the window views
    ZO_CONSOL_NBDIRECTLINE = 28, // text block height of the direct view, in lines
    ZO_CONSOL_INPUTWIDTH = 65,
    ZO_CONSOL_DIRECTBACK = 0x0008,
};

// Character height of font 1, 0 when fewer than two fonts exist.
static int32_t consol_lineheight()
{
    return ptr_twinbox->fonts.nbfont >= 2 ? zo_winbox_getfontsizey(ZO_WINBOX_FONTMONOSPACED) : 0;
}

// Ring line index as a terminated text (the ring keeps 70 bytes without terminator).
static void consol_getline(int32_t index, char *text, int32_t *color)
{
    zo_winbox_getconsolline(index, text, color);
}

// Prints ring lines first..last (never beyond 499) into the white box "Consol" of a
// window, line k of the view at (box x + 3, box y + 3 + k * h) in font 1.
static void consol_printlines(zo_twbwindow *window, int32_t first, int32_t count)
{
    int32_t bx = zo_winbox_windowgetposxressource(window, "Consol");
    int32_t by = zo_winbox_windowgetposyressource(window, "Consol");
    int32_t h = consol_lineheight();
    for (int32_t k = 0; k < count && first + k < ZO_WINBOX_CONSOLNBLINE; k++) {
        char text[ZO_WINBOX_CONSOLNBCOLUMN + 1];
        int32_t color = 0;
        consol_getline(first + k, text, &color);
        zo_winbox_windowprint(window, text, bx + 3, by + 3 + k * h, ZO_WINBOX_FONTMONOSPACED,
                              color);
    }
}

// The scroller's range and inertia: the caller keeps them as long as the window.
struct zo_consol_tscroll {
    int32_t min = 0, max = 474, inertia = ZO_CONSOL_FIRSTLINE;
};

// The console window and its resources, or null when the host's hook under slot took
// the view over; the scroller points at the first shown line and at the caller's
// scroll record.
static zo_twbwindow *consol_createwindow(zo_thookslot slot, int32_t x, int32_t y,
                                         zo_consol_tscroll *scroll)
{
    if (zo_tplugincallback *hook = zo_winbox_gethook(slot)) {
        zo_winbox_hookrunint(hook, x, y);
        return nullptr;
    }
    zo_tbitmap *content =
        zo_winbox_windowcreatebitmap("Winbox console", 298, 195, nullptr, zo_winbox_getcolor1(),
                                     zo_winbox_getcolor2(), zo_winbox_getcolor3());
    zo_twbwindow *window = zo_winbox_windowcreate("Winbox console", content, nullptr, 0, x, y);
    if (!window)
        return nullptr;
    zo_winbox_windowcreatewhiteboxressource(window, "Consol", "", 2, 2, 280, 170, 0);
    zo_winbox_windowcreatebuttonressource(window, "Clear", "Clear", nullptr, 2, 183, 0, 0, 0);
    zo_winbox_windowcreatebuttonressource(window, "Close", "Close", nullptr, 272, 183, 0, 0, 0);
    zo_winbox_windowcreatevscrollerressource(window, "Scroller", "", 287, 2, &scroll->min,
                                             &scroll->max, 8, &ptr_twinbox->consolfirstline,
                                             &scroll->inertia, 0);
    zo_winbox_windowcreatelineressource(window, "Line00", "", 2, 178, 296, 0);
    return window;
}

// ---------------------------------------------------------------------------
// Echo of typed commands

static bool consol_isnamechar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// A command that calls a password-taking function (any name holding "password",
// letters of any case) must not put the password into the ring or "console.log":
// the echo keeps the line up to the end of that name and shows "(***)" in place of
// everything after it, whatever its length.
void zo_winbox_consolecho(const char *command, char *out)
{
    zo_str_copy(out, "> ");
    if (!command)
        return;
    // room for "> ", the line and "(***)" in 512 bytes
    char line[512 - 2 - 5];
    std::strncpy(line, command, sizeof line - 1);
    line[sizeof line - 1] = 0;
    int32_t size = (int32_t)std::strlen(line);
    for (int32_t start = 0; start < size;) {
        if (!consol_isnamechar(line[start])) {
            start++;
            continue;
        }
        int32_t end = start;
        while (end < size && consol_isnamechar(line[end]))
            end++;
        char name[512];
        std::memcpy(name, line + start, (size_t)(end - start));
        name[end - start] = 0;
        zo_str_lcase(name);
        if (std::strstr(name, "password")) {
            if (end < size) {
                line[end] = 0;
                zo_str_append(out, line);
                zo_str_append(out, "(***)");
                return;
            }
            break;
        }
        start = end;
    }
    zo_str_append(out, line);
}

// Runs one command typed at the console window's command line.
static void consol_runcommand(const char *command)
{
    char echo[512];
    zo_winbox_consolecho(command, echo);
    zo_winbox_printdirectconsol(echo, 0);
    if (zo_sys_islogenabled())
        zo_file_appendconsolelog(echo);
    zo_vubtools_command(command);
}

// ---------------------------------------------------------------------------
// Interactive window

void zo_winbox_consol(int32_t x, int32_t y)
{
    if (!zo_winbox_isinstalled() || zo_driver_isconsolemode())
        return;
    zo_consol_tscroll scroll;
    zo_twbwindow *window = consol_createwindow(ZO_HOOK_zo_winbox_consolcb, x, y, &scroll);
    if (!window)
        return;
    ptr_twinbox->consolfirstline = ZO_CONSOL_FIRSTLINE;
    char command[512] = "";
    int32_t h = consol_lineheight();
    int32_t w =
        ptr_twinbox->fonts.nbfont >= 2 ? zo_winbox_getfontsizex(ZO_WINBOX_FONTMONOSPACED) : 0;
    int32_t px = 0, py = 0; // poll outputs
    for (;;) {
        zo_winbox_windowdisplay(window);
        if (ptr_twinbox->consolfirstline < 0)
            ptr_twinbox->consolfirstline = 0;
        consol_printlines(window, ptr_twinbox->consolfirstline, ZO_CONSOL_NBVIEWLINE);
        if (zo_winbox_windowtestressource(window, "Close"))
            break;
        if (zo_winbox_windowtestressource(window, "Clear")) {
            // the text goes, the line colours stay
            if (ptr_twinbox->consoltext)
                std::memset(ptr_twinbox->consoltext, 0,
                            ZO_WINBOX_CONSOLNBLINE * ZO_WINBOX_CONSOLNBCOLUMN);
            px = py = 0;
            zo_keyboard_setlastkey(0);
            continue;
        }
        int32_t bx = zo_winbox_windowgetrealposxressource(window, "Consol");
        int32_t by = zo_winbox_windowgetrealposyressource(window, "Consol");
        int32_t iy = by + ZO_CONSOL_NBVIEWLINE * h + 6;
        zo_winbox_printfont(">", bx + 3, iy, ZO_WINBOX_FONTMONOSPACED, zo_winbox_getcolor0());
        if (zo_winbox_inputfontdynamic(command, ZO_CONSOL_INPUTWIDTH, bx + 2 * w + 3, iy,
                                       zo_winbox_getcolor4(), ZO_WINBOX_FONTMONOSPACED,
                                       zo_winbox_getcolor0()) &&
            command[0]) {
            consol_runcommand(command);
            command[0] = 0;
        }
        zo_mouse_displaydynamic();
        if (zo_winbox_windowtestdynamic(window, &px, &py) == -1)
            break;
        // a headless run whose input is used up closes the window, once the key the
        // pointer frame peeked at has been taken too
        if (zo_mouse_isinputclosed() && ptr_tkeyboard->pushedkey == 0)
            break;
    }
    zo_winbox_windowkill(window);
}

// ---------------------------------------------------------------------------
// Snapshot and direct view

void zo_winbox_showconsol(int32_t x, int32_t y)
{
    if (!zo_winbox_isinstalled())
        return;
    zo_consol_tscroll scroll;
    zo_twbwindow *window = consol_createwindow(ZO_HOOK_zo_winbox_showconsolcb, x, y, &scroll);
    if (!window)
        return;
    zo_winbox_windowdisplay(window);
    ptr_twinbox->consolfirstline = ZO_CONSOL_FIRSTLINE;
    consol_printlines(window, ZO_CONSOL_FIRSTLINE, ZO_CONSOL_NBVIEWLINE);
    zo_screen_flush();
    zo_winbox_windowkill(window);
}

// Before the toolkit was ever installed there is no ring: the view shows its frame
// around an empty text block.
void zo_winbox_showdirectconsol()
{
    uint16_t *screen = zo_screen_getbuffer();
    int32_t sx = zo_screen_getsizex(), sy = zo_screen_getsizey();
    if (screen)
        for (int32_t i = 0; i < sx * sy; i++)
            screen[i] = ZO_CONSOL_DIRECTBACK;
    int32_t font = sx >= 640 ? ZO_WINBOX_FONTMONOSPACED : ZO_WINBOX_FONTLOW;
    int32_t margin = sx >= 640 ? 4 : 2;
    int32_t w = zo_winbox_getfontsizex(font), h = zo_winbox_getfontsizey(font);
    int32_t tw = ZO_WINBOX_CONSOLNBCOLUMN * w, th = ZO_CONSOL_NBDIRECTLINE * h;
    int32_t x0 = (sx - tw) / 2, y0 = (sy - th) / 2;
    if (x0 < margin)
        x0 = margin;
    if (y0 < margin)
        y0 = margin;
    auto frame = [](int32_t x, int32_t y, int32_t bw, int32_t bh) {
        zo_screen_drawbox(x, y, bw, bh, 255, 255, 255, 255, 0, 255, 255, 255, 255);
    };
    frame(x0 - margin, y0 - margin, 1, th + 2 * margin);
    frame(x0 + tw + margin, y0 - margin, 1, th + 2 * margin);
    frame(x0 - margin, y0 - margin, tw + 2 * margin, 1);
    frame(x0 - margin, y0 + th + margin, tw + 2 * margin, 1);
    ptr_twinbox->consolfirstline = ZO_CONSOL_FIRSTLINE;
    if (ptr_twinbox->consoltext)
        for (int32_t line = ZO_CONSOL_FIRSTLINE; line < ZO_WINBOX_CONSOLNBLINE; line++) {
            char text[ZO_WINBOX_CONSOLNBCOLUMN + 1];
            int32_t color = 0;
            consol_getline(line, text, &color);
            zo_winbox_printfont(text, x0, y0 + (line - ZO_CONSOL_FIRSTLINE) * h, font,
                                zo_winbox_getcolor4());
        }
    zo_screen_flush();
}

void zo_winbox_directconsol()
{
    zo_winbox_showdirectconsol();
    zo_mouse_display();
}
