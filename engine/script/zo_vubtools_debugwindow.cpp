// The script debugger's window: the disassembly around a break with its scrollers, the
// stepping buttons, the class choice, the variable list and the links to the console.
#include "engine/data/zo_str.h"
#include "engine/media/zo_keyboard.h"
#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/script/zo_vub.h"
#include "engine/script/zo_vubtools.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/desktop/zo_wbeditor.h"

enum {
    VUBWIN_SIZEX = 318, // content size, window units
    VUBWIN_SIZEY = 217,
    VUBWIN_NBROW = 31,     // rows of the code area
    VUBWIN_NBCOLUMN = 75,  // characters shown of a listing line
    VUBWIN_BEFORE = 15,    // rows above the break at the start
    VUBWIN_REACH = 8,      // the vertical scroller reaches this far past a real instruction
    VUBWIN_HMAX = 204,     // horizontal scroller's maximum
    VUBWIN_STEP = 8,       // scroller step
    VUBWIN_BUTTONY = 214,  // row of the buttons
    VUBWIN_KEYESCAPE = 27, // typed Escape closes the window
    VUBWIN_COLORTITLE = 0xF800,
    VUBWIN_COLORBREAK = 0xC400,
};

static const char vubwin_title[] = "Vub debugger";
static const char vubwin_menutitle[] = "Debug";
static const char vubwin_code[] = "Disassembly";

// The buttons in their row: name (also the text) and x in window units.
static const struct {
    const char *name;
    int32_t x;
} vubwin_buttons[] = {
    {"Run", 2},      {"Trace into", 21}, {"Trace over", 68}, {"Terminate", 115},
    {"Memory", 158}, {"Consol", 189},    {"Registers", 220},
};

// What the debugger shows and answers while its window is open.
struct vubwin_tstate {
    zo_tvub *script; // the class of the break
    int32_t index;   // its instruction
    zo_tvub *shown;  // the class in the code area
    int32_t vmin, vmax, vpos, vinertia;
    int32_t hmin, hmax, hpos, hinertia;
};

static zo_twbwindow *vubwin_window = nullptr;

zo_twbwindow *zo_vubtools_getdebuggerwindow()
{
    return vubwin_window;
}

static zo_twbwindow *vubwin_create(vubwin_tstate *s)
{
    if (!zo_winbox_isinstalled())
        return nullptr;
    zo_twinboxmenu *menu = zo_winbox_createmenu();
    zo_winbox_addmenu(menu, vubwin_menutitle, "Change class");
    zo_winbox_addmenu(menu, vubwin_menutitle, zo_winbox_menuseparator);
    zo_winbox_addmenu(menu, vubwin_menutitle, "Quit");
    zo_tbitmap *content = zo_winbox_windowcreatebitmap(
        vubwin_title, VUBWIN_SIZEX, VUBWIN_SIZEY, menu, zo_winbox_getcolor1(),
        zo_winbox_getcolor2(), zo_winbox_getcolor3());
    zo_twbwindow *window = zo_winbox_windowcreate(vubwin_title, content, menu, 0, -1, -1);
    if (!window)
        return nullptr; // the refused window freed the menu and the picture

    zo_winbox_windowcreatewhiteboxressource(window, vubwin_code, "", 2, 11, 300, 186, 0);
    zo_winbox_windowcreatevscrollerressource(window, "Vscroller_disassembly", "", 307, 11, &s->vmin,
                                             &s->vmax, VUBWIN_STEP, &s->vpos, &s->vinertia, 0);
    zo_winbox_windowcreatehscrollerressource(window, "Hscroller_disassembly", "", 2, 202, &s->hmin,
                                             &s->hmax, VUBWIN_STEP, &s->hpos, &s->hinertia, 0);
    for (const auto &b : vubwin_buttons)
        zo_winbox_windowcreatebuttonressource(window, b.name, b.name, nullptr, b.x, VUBWIN_BUTTONY,
                                              0, 0, 0);
    return window;
}

// The 31 rows of the code area; real instructions seen push the vertical scroller's
// maximum so that it always reaches a little past the last one drawn.
static void vubwin_drawrows(zo_twbwindow *window, vubwin_tstate *s)
{
    int32_t bx = zo_winbox_windowgetposxressource(window, vubwin_code);
    int32_t by = zo_winbox_windowgetposyressource(window, vubwin_code);
    int32_t h = zo_winbox_getfontsizey(ZO_WINBOX_FONTMONOSPACED);
    char address[ZO_STR_SIZE], name[ZO_STR_SIZE], operands[ZO_STR_SIZE], comment[ZO_STR_SIZE];
    char line[ZO_STR_SIZE], shown[ZO_STR_SIZE];
    for (int32_t r = 0; r < VUBWIN_NBROW; r++) {
        int32_t n = s->vpos + r;
        if (zo_vub_disassemble(s->shown, n, address, name, operands, comment) == 0 &&
            n + VUBWIN_REACH > s->vmax)
            s->vmax = n + VUBWIN_REACH;
        zo_vubtools_debuggerline(s->shown, n, 1, line);
        shown[0] = 0;
        zo_str_middle(shown, line, s->hpos, VUBWIN_NBCOLUMN);
        int32_t color = (n == s->index && s->shown == s->script) ? VUBWIN_COLORBREAK : 0;
        zo_winbox_windowprint(window, shown, bx + 3, by + 3 + r * h, ZO_WINBOX_FONTMONOSPACED,
                              color);
    }
}

// "Change class": every loaded class by name; a pick of another class shows it.
static void vubwin_changeclass(vubwin_tstate *s)
{
    int32_t count = zo_vub_getnbclass();
    for (int32_t i = 0; i < count; i++) {
        zo_tvub *c = zo_vub_getindexedclass(i);
        const char *name = c ? zo_vub_getclassname(c) : nullptr;
        zo_winbox_addselect(i, name ? name : "", zo_winbox_getcolor0());
    }
    int32_t value = 0;
    char text[ZO_STR_SIZE] = "";
    int32_t pick = zo_winbox_select("Select class", &value, text, -1, -1, 1);
    zo_winbox_freeselect(); // a plug-in selector leaves the entries behind
    if (pick < 0 || pick >= count)
        return;
    zo_tvub *c = zo_vub_getindexedclass(pick);
    if (c && c != s->shown)
        s->shown = c;
}

// One entry of the variable list: the name and the value by its type.
static void vubwin_registertext(int32_t i, char *text)
{
    const char *name = zo_vub_getvariablename(i);
    zo_str_copy(text, name ? name : "");
    switch (zo_vub_getindexedvariabletype(i)) {
    case 0:
        zo_str_append(text, "=(int)");
        zo_str_appenddec(text, zo_vub_getvariableint(i));
        break;
    case 1:
        zo_str_append(text, "=(float)");
        zo_str_appendfloat(text, zo_vub_getvariablefloat(i));
        break;
    case 2:
        zo_str_append(text, "=(longvoid)");
        zo_str_appendlonghex(text, zo_vub_getvariableint(i));
        break;
    default:
        break;
    }
}

// "Registers": the runtime's shared variables, registers first; only for viewing.
static void vubwin_registers()
{
    char text[ZO_STR_SIZE];
    int32_t count = zo_vub_getnbvariable();
    for (int32_t i = 0; i < count; i++) {
        vubwin_registertext(i, text);
        zo_winbox_addselect(i, text, zo_winbox_getcolor0());
    }
    int32_t value = 0;
    char picked[ZO_STR_SIZE] = "";
    zo_winbox_select("View registers", &value, picked, -1, -1, 0);
    zo_winbox_freeselect();
}

// The button clicked since the last pass, as the answer it gives; 1 when the window
// stays (nothing clicked, or a button that opens another tool).
static int32_t vubwin_buttonanswer(zo_twbwindow *window)
{
    if (zo_winbox_windowtestressource(window, "Run"))
        return -2;
    if (zo_winbox_windowtestressource(window, "Trace into"))
        return 0;
    if (zo_winbox_windowtestressource(window, "Trace over"))
        return -1;
    if (zo_winbox_windowtestressource(window, "Terminate"))
        return -3;
    if (zo_winbox_windowtestressource(window, "Memory"))
        zo_winbox_memoryedit(nullptr);
    if (zo_winbox_windowtestressource(window, "Consol"))
        zo_winbox_consol(-1, -1);
    if (zo_winbox_windowtestressource(window, "Registers"))
        vubwin_registers();
    return 1;
}

int32_t zo_vubtools_debuggerwindow(zo_tvub *script, int32_t index)
{
    zo_winbox_printcolorconsol("Breakpoint detected, calling debugger.", VUBWIN_COLORTITLE);
    vubwin_tstate s = {};
    s.script = script;
    s.index = index;
    s.shown = script;
    s.vmax = VUBWIN_NBROW;
    s.vpos = s.vinertia = index - VUBWIN_BEFORE;
    s.hmax = VUBWIN_HMAX;
    zo_twbwindow *window = vubwin_create(&s);
    if (!window)
        return -2;                       // no toolkit to ask: the run goes on
    zo_twbwindow *outer = vubwin_window; // a break inside a tool the debugger opened
    vubwin_window = window;
    int32_t quit = zo_winbox_getmenu(window->menu, vubwin_menutitle, "Quit");
    int32_t change = zo_winbox_getmenu(window->menu, vubwin_menutitle, "Change class");
    int32_t event = -1, answer = -2;
    for (;;) {
        zo_winbox_windowdisplay(window);
        vubwin_drawrows(window, &s);
        if (event == quit)
            break;
        if (event == change)
            vubwin_changeclass(&s);
        int32_t button = vubwin_buttonanswer(window);
        if (button <= 0) {
            answer = button;
            break;
        }
        // nothing more will come: taken as a close
        if (zo_mouse_isinputclosed())
            break;
        zo_mouse_displaydynamic();
        int32_t px = 0, py = 0;
        event = zo_winbox_windowtestdynamic(window, &px, &py);
        if (event == -1)
            break;
        if (zo_keyboard_inkey() == VUBWIN_KEYESCAPE)
            break;
    }
    vubwin_window = outer;
    zo_winbox_windowkill(window);
    return answer;
}
