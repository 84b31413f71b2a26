// The paint program's main window and loop: the menu bar, the edit fields and check
// boxes bound to the state record, the icon buttons and palette swatches, and the one
// action table that maps a menu entry or a button to the operation it runs.
#include "tools/desktop/zo_kolvane.h"

#include <cstring>
#include <iterator>

#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/kernel/zo_sys.h"
#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapcoder.h"
#include "engine/picture/zo_bitmapdraw.h"
#include "engine/picture/zo_screen.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"

namespace
{

const char kTitle[] = "Kolvane";
const char kQuestion[] = "Do you want to quit Kolvane?";
const char kDepthInput[] = "Bit per pixel [8;16;24;32]";
const char kDithering[] = "orvandel_dithering";

enum {
    WINDOW_W = 315, // window units of two pixels
    WINDOW_H = 208,
    ICON_UNITS = 12, // an icon button's size
    NBPALETTE = 256,
    SWATCHROW = 64, // swatches in a row of the palette
    PALETTEUNITS = 2,
    SWATCHUNITS = 4, // from one swatch to the next
    // first menu code of each title: title index x 256
    MENU_FILE = 0,
    MENU_DRAW = 256,
    MENU_BRUSH = 512,
    MENU_COLORS = 768,
    MENU_FILTER = 1024,
    MENU_VIDEO = 1280,
    MENU_PLUGIN = 1536,
};

// The menu bar: each title with its items in order (item n has code title x 256 + n,
// the separators counted).
struct menutitle {
    const char *title;
    const char *items[18];
};
const char *const SEP = zo_winbox_menuseparator;
const menutitle kMenu[] = {
    {"File",
     {"New picture", "Set size", "Change size", SEP, "Load", "Save", "Save as", SEP, "Load brush",
      "Save brush", SEP, "Option", "View file", "Shift view", "Shift picture", "Undo", SEP,
      "Quit kolvane"}},
    {"Draw",
     {"Point", "Line", "Square", "Box", "Curve", "Circle", "Elipse", "Fill", "Fill h line",
      "Fill v line"}},
    {"Brush",
     {"Get point", "Get color", "Create", "Create smooth", "Move", "Copy", "Mirror h", "Mirror v",
      "Rotate", "Set size", "Change size", "Set small text", "Set text"}},
    {"Colors",
     {"Import", "Default", "Copy", "Gradient", "Scan", "Monochrome", "Adjust", "Copy block",
      "Reduce", "Organize"}},
    {"Filter",
     {"Smooth", "Monochrome", "Add color", "Replace color", "Rgb to alpha", "Alpha to rgb",
      "Height to norm", "Norm to height"}},
    {"Video", {"Make video", "Video info"}},
    {"Plugin", {"Load", "Close", "Launch"}},
};

// An icon button: its name, the icon of the toolkit's sheet it shows and its place.
struct iconbutton {
    const char *name;
    int32_t icon;
    int32_t x, y;
};

// The tool column, two buttons a row, rows 13 units apart from y 10.
constexpr int32_t row(int32_t n)
{
    return 10 + 13 * n;
}
constexpr int32_t colorx(int32_t k)
{
    return 183 + 13 * k;
}
const iconbutton kButtons[] = {
    {"Quit", 56, 2, row(0)},
    {"New", 18, 15, row(0)},
    {"Change size", 19, 2, row(1)},
    {"Set size", 20, 15, row(1)},
    {"Load", 16, 2, row(2)},
    {"Save", 17, 15, row(2)},
    {"Undo", 39, 2, row(3)},
    {"Option", 27, 15, row(3)},
    {"View", 28, 2, row(4)},
    {"Shift picture", 48, 15, row(4)},
    {"Get point", 0, 2, row(5)},
    {"Draw point", 1, 15, row(5)},
    {"Draw line", 2, 2, row(6)},
    {"Draw square", 3, 15, row(6)},
    {"Draw box", 4, 2, row(7)},
    {"Draw curve", 5, 15, row(7)},
    {"Draw circle", 6, 2, row(8)},
    {"Draw elipse", 7, 15, row(8)},
    {"Fill", 8, 2, row(9)},
    {"Fillh", 9, 15, row(9)},
    {"Fillv", 9, 2, row(10)},
    {"Draw text", 11, 15, row(10)},
    {"Load brush", 16, 2, row(11)},
    {"Save brush", 17, 15, row(11)},
    {"Move", 23, 2, row(12)},
    {"Copy", 22, 15, row(12)},
    {"Mirrorh", 24, 2, row(13)},
    {"Mirrorv", 25, 15, row(13)},
    {"Rotate", 26, 2, row(14)},
    {"Empty", 58, 15, row(14)},
    {"Brush set size", 20, 2, row(15)},
    {"Brush change size", 19, 15, row(15)},
    {"Shift view", 48, 161, 159},
    {"Make video", 12, 229, 154},
    {"Video info", 15, 242, 154},
    {"Filter smooth", 37, 261, 154},
    {"Filter monochrome", 32, 274, 154},
    {"Filter add color", 33, 287, 154},
    {"Filter replace color", 29, 300, 154},
    {"Color import", 16, colorx(0), 179},
    {"Color default", 21, colorx(1), 179},
    {"Color copy", 29, colorx(2), 179},
    {"Color gradient", 30, colorx(3), 179},
    {"Color scan", 31, colorx(4), 179},
    {"Color monochrome", 32, colorx(5), 179},
    {"Color adjust", 33, colorx(6), 179},
    {"Color copy block", 34, colorx(7), 179},
    {"Color reduce", 35, colorx(8), 179},
    {"Color organize", 36, colorx(9), 179},
};
constexpr int32_t NBBUTTON = (int32_t)std::size(kButtons);

// The buttons created after the group boxes and the edit fields, in this order; the
// others come first, in table order.
const char *const kLateButtons[] = {"New", "Undo", "Get point", "Shift picture", "Empty"};

bool islate(const char *name)
{
    for (const char *late : kLateButtons)
        if (std::strcmp(late, name) == 0)
            return true;
    return false;
}

// The draw modes the "Mode" selector offers, each name choosing the mode it names.
struct modeentry {
    const char *name;
    int32_t mode;
};
const modeentry kModes[] = {
    {"drawflat", ZO_BITMAP_COPY},       {"drawgour", ZO_BITMAP_SCALED},
    {"drawflatadd", ZO_BITMAP_ADD},     {"drawgouradd", ZO_BITMAP_ADDSCALED},
    {"drawflatsub", ZO_BITMAP_SUB},     {"drawgoursub", ZO_BITMAP_SUBSCALED},
    {"drawflatalpha", ZO_BITMAP_ALPHA}, {"drawgouralpha", ZO_BITMAP_ALPHASCALED},
};

// The program's running values beside the record: the icons of the buttons.
struct mainstate {
    zo_tbitmap *icons[NBBUTTON];
};

zo_tbitmap *newpicture()
{
    return zo_bitmap_create(kTitle, zo_screen_getsizex(), zo_screen_getsizey(), 24);
}

// Storage state 0: saving may leave a picture packed.
void unpack(zo_tbitmap *picture)
{
    zo_bitmap_crunch(picture, 0);
}

int32_t ditheringon()
{
    return zo_field_getnamedkeyint(zo_sys_getfield(), kDithering, -1);
}

// ---------------------------------------------------------------------------
// Actions

void asknewpicture()
{
    if (zo_winbox_request("Delete current picture?", -1, -1) == 0)
        zo_kolvane_newpicture();
}

void loadpicture()
{
    zo_tkolvane *k = ptr_tkolvane;
    zo_kolvane_recordundo();
    zo_bitmap_free(k->bitmap);
    k->bitmap = zo_kolvane_load();
    if (!k->bitmap)
        k->bitmap = newpicture();
    else
        unpack(k->bitmap);
}

void savepicture()
{
    zo_kolvane_save(ptr_tkolvane->bitmap);
    unpack(ptr_tkolvane->bitmap);
}

void saveaspicture()
{
    zo_kolvane_saveas(ptr_tkolvane->bitmap);
    unpack(ptr_tkolvane->bitmap);
}

void loadbrush()
{
    zo_tkolvane *k = ptr_tkolvane;
    zo_bitmap_free(k->brush);
    k->brush = zo_kolvane_load();
    unpack(k->brush);
}

void savebrush()
{
    zo_tkolvane *k = ptr_tkolvane;
    if (!k->brush)
        return;
    zo_kolvane_saveas(k->brush);
    unpack(k->brush);
}

void heighttonorm()
{
    zo_kolvane_recordundo();
    zo_bitmap_heighttonormalmap(ptr_tkolvane->bitmap);
}

void normtoheight()
{
    zo_kolvane_recordundo();
    zo_bitmap_normaltoheightmap(ptr_tkolvane->bitmap);
}

void pluginlaunch()
{
    zo_orvandel_pluginlaunch("", nullptr, nullptr, nullptr);
}

// A menu code or a button (null: menu only) and what it runs. "Quit kolvane" has no
// operation: the loop handles it.
struct action {
    int32_t code;
    const char *button;
    void (*run)();
};
constexpr int32_t QUIT_CODE = MENU_FILE + 18;
const action kActions[] = {
    {MENU_FILE + 1, "New", asknewpicture},
    {MENU_FILE + 2, "Set size", zo_kolvane_setsize},
    {MENU_FILE + 3, "Change size", zo_kolvane_changesize},
    {MENU_FILE + 5, "Load", loadpicture},
    {MENU_FILE + 6, "Save", savepicture},
    {MENU_FILE + 7, nullptr, saveaspicture},
    {MENU_FILE + 9, "Load brush", loadbrush},
    {MENU_FILE + 10, "Save brush", savebrush},
    {MENU_FILE + 14, "Shift view", zo_kolvane_shiftview},
    {MENU_FILE + 15, "Shift picture", zo_kolvane_shiftpicture},
    {MENU_FILE + 16, "Undo", zo_kolvane_undo},
    {MENU_FILE + 12, "Option", zo_orvandel_option},
    {MENU_FILE + 13, "View", zo_kolvane_viewpict},
    {QUIT_CODE, "Quit", nullptr},
    {MENU_FILTER + 1, "Filter smooth", zo_kolvane_filtersmooth},
    {MENU_FILTER + 2, "Filter monochrome", zo_kolvane_filtermonochrome},
    {MENU_FILTER + 3, "Filter add color", zo_kolvane_filteraddcolor},
    {MENU_FILTER + 4, "Filter replace color", zo_kolvane_filterreplacecolor},
    {MENU_FILTER + 5, nullptr, zo_kolvane_filterrgbtoalpha},
    {MENU_FILTER + 6, nullptr, zo_kolvane_filteralphatorgb},
    {MENU_FILTER + 7, nullptr, heighttonorm},
    {MENU_FILTER + 8, nullptr, normtoheight},
    {MENU_VIDEO + 1, "Make video", zo_kolvane_createvideo},
    {MENU_VIDEO + 2, "Video info", zo_kolvane_printvideoinfo},
    {MENU_PLUGIN + 1, nullptr, zo_orvandel_pluginload},
    {MENU_PLUGIN + 2, nullptr, zo_orvandel_pluginclose},
    {MENU_PLUGIN + 3, nullptr, pluginlaunch},
};

// ---------------------------------------------------------------------------
// The window

zo_twinboxmenu *createmenu()
{
    zo_twinboxmenu *menu = zo_winbox_createmenu();
    for (const menutitle &t : kMenu)
        for (const char *item : t.items)
            if (item)
                zo_winbox_addmenu(menu, t.title, item);
    return menu;
}

void createbuttons(zo_twbwindow *w, const mainstate &s, bool late)
{
    for (int32_t i = 0; i < NBBUTTON; i++)
        if (islate(kButtons[i].name) == late)
            zo_winbox_windowcreateinvisiblebuttonressource(w, kButtons[i].name, "", s.icons[i],
                                                           kButtons[i].x, kButtons[i].y, ICON_UNITS,
                                                           ICON_UNITS, 0);
}

void checkbox(zo_twbwindow *w, const char *name, int32_t x, int32_t y, int32_t mask)
{
    zo_winbox_windowcreatecheckboxressource(w, name, name, x, y, mask, 0, &ptr_tkolvane->flags, 0);
}

void swatchname(char *name, int32_t n)
{
    zo_str_copy(name, "Color");
    zo_str_appenddec(name, n);
}

// The window and its resources in their creation order; false without the toolkit.
bool createwindow(const mainstate &s)
{
    zo_tkolvane *k = ptr_tkolvane;
    k->menu = createmenu();
    k->windowbitmap =
        zo_winbox_windowcreatebitmap(kTitle, WINDOW_W, WINDOW_H, k->menu, zo_winbox_getcolor1(),
                                     zo_winbox_getcolor2(), zo_winbox_getcolor3());
    k->window = zo_winbox_windowcreate(kTitle, k->windowbitmap, k->menu, 0, -1, -1);
    if (!k->window) {
        zo_bitmap_free(k->windowbitmap);
        zo_winbox_freemenu(k->menu);
        k->windowbitmap = nullptr;
        k->menu = nullptr;
        return false;
    }
    zo_twbwindow *w = k->window;
    zo_winbox_windowcreatecharinputressource(w, "Name", "Name", 28, 10, 64, k->nameedit, 0);
    int32_t *c = k->brushcolor;
    zo_winbox_windowcreatecolorressource(w, "Brush color", "Brush color", 247, 108, &c[0], &c[1],
                                         &c[2], &c[3], 0);
    zo_winbox_windowcreateintinputressource(w, "Size x", "Size x", 28, 22, 5, 0, 4096, &k->sizex,
                                            0);
    zo_winbox_windowcreateintinputressource(w, "Size y", "Size y", 103, 22, 5, 0, 4096, &k->sizey,
                                            0);
    zo_winbox_windowcreateintinputressource(w, kDepthInput, kDepthInput, 176, 22, 5, 0, 32,
                                            &k->bitperpixel, 0);
    zo_winbox_windowcreatelineressource(w, "Line0", "", 28, 34, 287, 0);
    zo_winbox_windowcreateboxressource(w, "Picture", "Picture", 28, 39, 128, 128, 0);
    zo_winbox_windowcreateboxressource(w, "Brush", "Brush", 247, 39, 64, 64, 0);
    checkbox(w, "Draw bar", 161, 39, ZO_KOLVANE_DRAWBAR);
    checkbox(w, "Coordinate", 161, 49, ZO_KOLVANE_COORDINATE);
    zo_winbox_windowcreateintinputressource(w, "Zoom", "Zoom", 161, 69, 5, 0, ZO_KOLVANE_MAXZOOM,
                                            &k->zoom, 0);
    zo_winbox_windowcreateintinputressource(w, "Precision", "Precision", 161, 81, 5, 0, 255,
                                            &k->precision, 0);
    checkbox(w, "Change palette", 161, 59, ZO_KOLVANE_CHANGEPALETTE);
    zo_winbox_windowcreategroupboxressource(w, "Palette", "", 53, 195, 258, 18, 0);
    createbuttons(w, s, false);
    zo_winbox_windowcreategroupboxressource(w, "Filter", "Filter", 258, 145, 53, 20, 0);
    zo_winbox_windowcreategroupboxressource(w, "Video", "Video", 226, 145, 27, 20, 0);
    zo_winbox_windowcreategroupboxressource(w, "Color", "Color", 180, 170, 131, 20, 0);
    zo_winbox_windowcreatecharinputressource(w, "Render", "", 161, 93, 14, k->rendername, 0);
    zo_winbox_windowcreatebuttonressource(w, "Mode", "Mode", nullptr, 224, 93, 0, 0, 0);
    checkbox(w, "Alpha", 161, 105, ZO_KOLVANE_ALPHA);
    createbuttons(w, s, true);
    checkbox(w, "Red", 161, 115, ZO_KOLVANE_RED);
    checkbox(w, "Green", 161, 125, ZO_KOLVANE_GREEN);
    checkbox(w, "Blue", 161, 135, ZO_KOLVANE_BLUE);
    // the swatches lie in the palette group box, wherever the window put it
    const int32_t px = zo_winbox_windowgetposxressource(w, "Palette") / 2;
    const int32_t py = zo_winbox_windowgetposyressource(w, "Palette") / 2;
    for (int32_t n = 0; n < NBPALETTE; n++) {
        char name[ZO_STR_SIZE];
        swatchname(name, n);
        zo_winbox_windowcreateboxressource(
            w, name, "", px + PALETTEUNITS + SWATCHUNITS * (n % SWATCHROW),
            py + PALETTEUNITS + SWATCHUNITS * (n / SWATCHROW), PALETTEUNITS, PALETTEUNITS, 0);
    }
    return true;
}

// ---------------------------------------------------------------------------
// One pass

void changedepth()
{
    zo_tkolvane *k = ptr_tkolvane;
    zo_kolvane_recordundo();
    const int32_t bits = k->bitperpixel;
    if (bits == 8 || bits == 16) {
        if (ditheringon() == 0) {
            zo_bitmap_convert(k->bitmap, bits);
        } else {
            zo_tbitmap *reference = zo_bitmap_copy(k->bitmap);
            zo_bitmap_convert(k->bitmap, bits);
            zo_bitmap_dither(k->bitmap, reference);
            zo_bitmap_free(reference);
        }
    } else if (bits == 24 || bits == 32) {
        zo_bitmap_convert(k->bitmap, bits);
    } else {
        k->bitperpixel = zo_bitmap_getbitpixel(k->bitmap);
    }
}

void choosemode()
{
    for (const modeentry &m : kModes)
        zo_winbox_addselect(m.mode, m.name, 0);
    int32_t value = 0;
    char text[ZO_STR_SIZE] = "";
    const int32_t chosen = zo_winbox_select("Draw mode", &value, text, -1, -1, 0);
    if (chosen >= 0 && chosen < (int32_t)std::size(kModes))
        ptr_tkolvane->drawmode = kModes[chosen].mode;
}

// Swatch n becomes the current entry: the history moves on, the brush colour takes
// the entry's and the brush is dropped so that the tools draw with the colour.
void pickswatch(int32_t n)
{
    zo_tkolvane *k = ptr_tkolvane;
    k->oldpalette = k->lastpalette;
    k->lastpalette = k->currentpalette;
    k->currentpalette = n;
    int32_t *c = k->brushcolor;
    zo_bitmap_getpalette(k->bitmap, n, &c[0], &c[1], &c[2], &c[3]);
    zo_bitmap_free(k->brush);
    k->brush = nullptr;
}

// The fields, the swatches and the first action whose menu code is pending or whose
// button was pressed; false when that action was a confirmed quit.
bool runpass(int32_t pending)
{
    zo_tkolvane *k = ptr_tkolvane;
    zo_twbwindow *w = k->window;
    if (zo_winbox_windowtestressource(w, "Name"))
        zo_bitmap_setname(k->bitmap, k->nameedit);
    if (zo_winbox_windowtestressource(w, kDepthInput))
        changedepth();
    if (zo_winbox_windowtestressource(w, "Brush color"))
        zo_bitmap_setpalette(k->bitmap, k->currentpalette, k->brushcolor[0], k->brushcolor[1],
                             k->brushcolor[2], k->brushcolor[3]);
    if (zo_winbox_windowtestressource(w, "Mode"))
        choosemode();
    for (int32_t n = 0; n < NBPALETTE; n++) {
        char name[ZO_STR_SIZE];
        swatchname(name, n);
        if (zo_winbox_windowtestressource(w, name))
            pickswatch(n);
    }
    for (const action &a : kActions) {
        if (a.code != pending && !(a.button && zo_winbox_windowtestressource(w, a.button)))
            continue;
        if (a.code == QUIT_CODE)
            return zo_winbox_request(kQuestion, -1, -1) != 0;
        a.run();
        break;
    }
    return true;
}

void leave(mainstate &s)
{
    zo_tkolvane *k = ptr_tkolvane;
    zo_bitmap_free(k->brush);
    zo_bitmap_free(k->undobitmap);
    k->brush = nullptr;
    k->undobitmap = nullptr;
    // the window owns its content picture and its menu
    zo_winbox_windowkill(k->window);
    k->window = nullptr;
    k->windowbitmap = nullptr;
    k->menu = nullptr;
    for (zo_tbitmap *&icon : s.icons) {
        zo_bitmap_free(icon);
        icon = nullptr;
    }
}

} // namespace

zo_tbitmap *zo_kolvane_main(zo_tbitmap *picture)
{
    zo_tkolvane *k = ptr_tkolvane;
    zo_screen_clear();
    std::memset(k, 0, sizeof *k);
    if (!picture)
        picture = newpicture();
    k->drawmode = ZO_KOLVANE_STARTDRAWMODE;
    k->flags = ZO_KOLVANE_CHANNELS;
    mainstate s = {};
    for (int32_t i = 0; i < NBBUTTON; i++)
        s.icons[i] = zo_winbox_createicon(kButtons[i].icon);
    k->bitmap = picture;
    if (!createwindow(s)) {
        leave(s);
        return k->bitmap;
    }
    k->precision = 255;
    int32_t pending = -1;
    zo_kolvane_displaywindow();
    for (;;) {
        if (!runpass(pending))
            break;
        // an operation that could not make a picture leaves a blank one
        if (!k->bitmap)
            k->bitmap = newpicture();
        zo_kolvane_displaywindow();
        int32_t px = -1, py = -1;
        pending = zo_winbox_windowtest(k->window, &px, &py);
        // the close box asks as "Quit kolvane" does; with the input over nobody can
        // answer again, so a refusal then ends the program all the same
        if (pending == -1 &&
            (zo_winbox_request(kQuestion, -1, -1) == 0 || zo_mouse_isinputclosed()))
            break;
    }
    leave(s);
    return k->bitmap;
}
