// The window editor's state, the normalisation of its resources, the preview with its
// handles, and the run: the menu bar's actions and the window property dialog.
#include "tools/desktop/zo_wbeditor.h"

#include <cstring>
#include <iterator>

#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_mem.h"
#include "engine/media/zo_keyboard.h"
#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_screen.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"

// Edits a window layout by mouse: widgets are kept as an array of text properties and shown in a
// live preview window. Each pass of the run loop normalises that array, kills the old preview and
// builds a new one, so moves, copies and deletions change only the array and show at the next
// display. Handles are located through the preview by resource name, so hit tests and band
// selections rely on a preview built after the last change. The popup stores its click position in
// the editor, and the actions it starts read it from there. The editor must be started before use
// and freed at the end, because the preview is given pointers to value fields inside it.
static const char wbeditor_source[] = "zo_wbeditor.cpp";

namespace
{

const char kQuestion[] = "Do you want to quit window editor?";

// Indexed by resource type, in the same order as kKept. The type dialog also offers the names in
// this order and takes the chosen position as the type, so the order must not change on its own.
const char *const kTypeNames[ZO_WBEDITOR_NBTYPE] = {
    "Text",      "Checkbox",  "Invcheckbox", "Button",       "Invisiblebutton",  "Intinput",
    "Charinput", "Line",      "Color",       "Box",          "Blackbox",         "Whitebox",
    "Groupbox",  "Hscroller", "Vscroller",   "Simplebutton", "Charinputpassword"};

// Indexed by property number, in the same order as the labels of the resource dialog.
const char *const kPropertyKeys[ZO_WBP_NBPROPERTY] = {
    "wbeditor_resourcename",    "wbeditor_resourcetext",    "wbeditor_resourcebitmap",
    "wbeditor_resourcesizex",   "wbeditor_resourcesizey",   "wbeditor_resourcemin",
    "wbeditor_resourcemax",     "wbeditor_resourceptrmin",  "wbeditor_resourceptrmax",
    "wbeditor_resourcemask",    "wbeditor_resourcecomp",    "wbeditor_resourcelong",
    "wbeditor_resourcechar",    "wbeditor_resourceinertia", "wbeditor_resourcealpha",
    "wbeditor_resourcered",     "wbeditor_resourcegreen",   "wbeditor_resourceblue",
    "wbeditor_resourceshortcut"};

// Defaults a type fills into empty properties; name and shortcut hold for every type.
struct fill {
    // Type and property together form the lookup key in fillof; the first matching row wins.
    int8_t type;
    int8_t property;
    // Kept as text like the properties themselves, since normalising copies it straight into an
    // empty one.
    const char *value;
};
// clang-format off
const fill kFills[] = {
    {ZO_WBEDITOR_TEXT, ZO_WBP_TEXT, "Text"},
    {ZO_WBEDITOR_CHECKBOX, ZO_WBP_TEXT, "Text"}, {ZO_WBEDITOR_CHECKBOX, ZO_WBP_MASK, "0"},
    {ZO_WBEDITOR_CHECKBOX, ZO_WBP_COMP, "0"}, {ZO_WBEDITOR_CHECKBOX, ZO_WBP_LONG, "&value"},
    {ZO_WBEDITOR_INVCHECKBOX, ZO_WBP_TEXT, "Text"}, {ZO_WBEDITOR_INVCHECKBOX, ZO_WBP_MASK, "0"},
    {ZO_WBEDITOR_INVCHECKBOX, ZO_WBP_COMP, "0"}, {ZO_WBEDITOR_INVCHECKBOX, ZO_WBP_LONG, "&value"},
    {ZO_WBEDITOR_BUTTON, ZO_WBP_TEXT, "Text"}, {ZO_WBEDITOR_BUTTON, ZO_WBP_BITMAP, "0"},
    {ZO_WBEDITOR_BUTTON, ZO_WBP_SIZEX, "0"}, {ZO_WBEDITOR_BUTTON, ZO_WBP_SIZEY, "0"},
    {ZO_WBEDITOR_INVISIBLEBUTTON, ZO_WBP_BITMAP, "0"},
    {ZO_WBEDITOR_INVISIBLEBUTTON, ZO_WBP_SIZEX, "16"}, {ZO_WBEDITOR_INVISIBLEBUTTON, ZO_WBP_SIZEY, "16"},
    {ZO_WBEDITOR_INTINPUT, ZO_WBP_SIZEX, "5"}, {ZO_WBEDITOR_INTINPUT, ZO_WBP_MIN, "0"},
    {ZO_WBEDITOR_INTINPUT, ZO_WBP_MAX, "65535"}, {ZO_WBEDITOR_INTINPUT, ZO_WBP_LONG, "&value"},
    {ZO_WBEDITOR_CHARINPUT, ZO_WBP_SIZEX, "64"}, {ZO_WBEDITOR_CHARINPUT, ZO_WBP_CHAR, "name"},
    {ZO_WBEDITOR_LINE, ZO_WBP_SIZEX, "64"},
    {ZO_WBEDITOR_COLOR, ZO_WBP_TEXT, "Text"}, {ZO_WBEDITOR_COLOR, ZO_WBP_ALPHA, "&alphavalue"},
    {ZO_WBEDITOR_COLOR, ZO_WBP_RED, "&redvalue"}, {ZO_WBEDITOR_COLOR, ZO_WBP_GREEN, "&greenvalue"},
    {ZO_WBEDITOR_COLOR, ZO_WBP_BLUE, "&bluevalue"},
    {ZO_WBEDITOR_BOX, ZO_WBP_SIZEX, "64"}, {ZO_WBEDITOR_BOX, ZO_WBP_SIZEY, "64"},
    {ZO_WBEDITOR_BLACKBOX, ZO_WBP_SIZEX, "64"}, {ZO_WBEDITOR_BLACKBOX, ZO_WBP_SIZEY, "64"},
    {ZO_WBEDITOR_WHITEBOX, ZO_WBP_SIZEX, "64"}, {ZO_WBEDITOR_WHITEBOX, ZO_WBP_SIZEY, "64"},
    {ZO_WBEDITOR_GROUPBOX, ZO_WBP_SIZEX, "64"}, {ZO_WBEDITOR_GROUPBOX, ZO_WBP_SIZEY, "64"},
    {ZO_WBEDITOR_HSCROLLER, ZO_WBP_PTRMIN, "&valuemin"}, {ZO_WBEDITOR_HSCROLLER, ZO_WBP_PTRMAX, "&valuemax"},
    {ZO_WBEDITOR_HSCROLLER, ZO_WBP_COMP, "10 (fast)"}, {ZO_WBEDITOR_HSCROLLER, ZO_WBP_LONG, "&value"},
    {ZO_WBEDITOR_HSCROLLER, ZO_WBP_INERTIA, "&inertia"},
    {ZO_WBEDITOR_VSCROLLER, ZO_WBP_PTRMIN, "&valuemin"}, {ZO_WBEDITOR_VSCROLLER, ZO_WBP_PTRMAX, "&valuemax"},
    {ZO_WBEDITOR_VSCROLLER, ZO_WBP_COMP, "10 (fast)"}, {ZO_WBEDITOR_VSCROLLER, ZO_WBP_LONG, "&value"},
    {ZO_WBEDITOR_VSCROLLER, ZO_WBP_INERTIA, "&inertia"},
    {ZO_WBEDITOR_SIMPLEBUTTON, ZO_WBP_SIZEX, "0"}, {ZO_WBEDITOR_SIMPLEBUTTON, ZO_WBP_SIZEY, "0"},
    {ZO_WBEDITOR_CHARINPUTPASSWORD, ZO_WBP_SIZEX, "64"}, {ZO_WBEDITOR_CHARINPUTPASSWORD, ZO_WBP_CHAR, "name"},
};
// clang-format on

constexpr uint32_t bit(int32_t p)
{
    // Valid for p from 0 to 31; the property numbers index a table of 19 keys, so a 32-bit mask
    // holds them all.
    return 1u << p;
}

// Properties a type leaves as typed.
const uint32_t kKept[ZO_WBEDITOR_NBTYPE] = {
    0,
    0,
    0,
    0,
    bit(ZO_WBP_TEXT),
    bit(ZO_WBP_TEXT),
    bit(ZO_WBP_TEXT),
    bit(ZO_WBP_TEXT),
    0,
    bit(ZO_WBP_TEXT),
    bit(ZO_WBP_TEXT),
    bit(ZO_WBP_TEXT),
    bit(ZO_WBP_TEXT),
    bit(ZO_WBP_TEXT),
    bit(ZO_WBP_TEXT),
    bit(ZO_WBP_TEXT) | bit(ZO_WBP_BITMAP),
    bit(ZO_WBP_TEXT),
};

// Looks up the default for a property of a type. A null result means the type has no default for
// it, which makes zo_wbeditor_normalize clear the property unless kKept protects it.
const char *fillof(int32_t type, int32_t p)
{
    // Name and shortcut are answered before the table is searched, so they have a default for
    // every type and are never cleared by normalising.
    if (p == ZO_WBP_NAME)
        return "Name";
    if (p == ZO_WBP_SHORTCUT)
        return "0";
    for (const fill &f : kFills)
        if (f.type == type && f.property == p)
            return f.value;
    return nullptr;
}

// Menu bar and popup, each title with its items in order.
const char *const kFileItems[] = {"New",      "Load",     "Save", "Save as",
                                  "Property", "Move all", "Test", zo_winbox_menuseparator,
                                  "Exit"};
// Titles and items are matched by text in menuaction, so a renamed item must be renamed in its
// action table as well.
const char *const kPluginItems[] = {"Load", "Close", "Launch"};
// The order is binding: popup turns the item's position into an index of its action table.
const char *const kPopupItems[] = {"Create",        "Delete", "Select & delet", "Move",
                                   "Select & move", "Copy",   "Select & copy",  "Property"};

// Numbers are stored as decimal text and converted only when the preview is built, so the dialog
// can edit every property as a string.
int32_t num(const zo_twbeditorressource &r, int32_t p)
{
    return zo_str_dectoint(r.property[p]);
}

// Both states 1 and 2 count as pressed, so a loop that waits on the button reacts to either of
// them.
bool leftdown()
{
    const int32_t s = zo_mouse_getleftbutton();
    return s == 1 || s == 2;
}

// Every loop that waits for the mouse button also checks this; without it, such a loop could not
// end once the input is closed.
bool inputover()
{
    return zo_mouse_isinputclosed() != 0;
}

// Handle: a raised square in the green part of the theme colours.
void drawhandle(int32_t x, int32_t y)
{
    const zo_twinboxcolor *c = ptr_twinbox->color;
    zo_screen_drawbox(x, y, ZO_WBEDITOR_HANDLE, ZO_WBEDITOR_HANDLE, c[2].a, c[2].r, c[2].g, c[2].b,
                      1, 255, 0, 255, 0);
    // The edges end at a fixed offset of 7, independent of ZO_WBEDITOR_HANDLE, so a change of the
    // handle size has to be made here too.
    const float x0 = (float)x, y0 = (float)y, x7 = (float)(x + 7), y7 = (float)(y + 7);
    zo_screen_drawline(x0, y0, x7, y0, c[3].a, c[3].r, c[3].g, c[3].b, 1, 255, 0, 255, 0);
    zo_screen_drawline(x0, y0, x0, y7, c[3].a, c[3].r, c[3].g, c[3].b, 1, 255, 0, 255, 0);
    // Ends at y + 1 rather than y, which leaves the top right corner to the line drawn along the
    // top.
    zo_screen_drawline(x7, y7, x7, (float)(y + 1), c[1].a, c[1].r, c[1].g, c[1].b, 1, 255, 0, 255,
                       0);
    zo_screen_drawline(x7, y7, x0, y7, c[1].a, c[1].r, c[1].g, c[1].b, 1, 255, 0, 255, 0);
}

// One toolkit resource for an editor resource (nothing above type 16).
void createpreview(zo_twbwindow *w, const zo_twbeditorressource &r, char *text, int32_t *value,
                   int32_t *alpha, int32_t *red, int32_t *green, int32_t *blue, int32_t *min,
                   int32_t *max, int32_t *pos, int32_t *inertia)
{
    // Sizes and the shortcut are converted for every type, though many cases use only some of
    // them. The value pointers are the editor's shared preview fields: two checkboxes in one
    // layout work on the same value, and two character inputs on the same text.
    const char *n = r.property[ZO_WBP_NAME], *t = r.property[ZO_WBP_TEXT];
    const int32_t x = r.x, y = r.y, sc = num(r, ZO_WBP_SHORTCUT);
    const int32_t sx = num(r, ZO_WBP_SIZEX), sy = num(r, ZO_WBP_SIZEY);
    switch (r.type) {
    case ZO_WBEDITOR_TEXT:
        zo_winbox_windowcreatetextressource(w, n, t, x, y, sc);
        break;
    case ZO_WBEDITOR_CHECKBOX:
        zo_winbox_windowcreatecheckboxressource(w, n, t, x, y, 0, 0, value, sc);
        break;
    case ZO_WBEDITOR_INVCHECKBOX:
        zo_winbox_windowcreateinvcheckboxressource(w, n, t, x, y, 0, 0, value, sc);
        break;
    case ZO_WBEDITOR_BUTTON:
        zo_winbox_windowcreatebuttonressource(w, n, t, nullptr, x, y, sx, sy, sc);
        break;
    case ZO_WBEDITOR_INVISIBLEBUTTON: // shown by its outline
        // The outline is 4 smaller than the stored size in both directions, so the default size of
        // 16 is drawn with 12.
        zo_winbox_windowcreateboxressource(w, n, t, x, y, sx - 4, sy - 4, sc);
        break;
    case ZO_WBEDITOR_INTINPUT:
        zo_winbox_windowcreateintinputressource(w, n, t, x, y, sx, num(r, ZO_WBP_MIN),
                                                num(r, ZO_WBP_MAX), value, sc);
        break;
    case ZO_WBEDITOR_CHARINPUT:
        zo_winbox_windowcreatecharinputressource(w, n, t, x, y, sx, text, sc);
        break;
    case ZO_WBEDITOR_LINE:
        zo_winbox_windowcreatelineressource(w, n, t, x, y, sx, sc);
        break;
    case ZO_WBEDITOR_COLOR:
        zo_winbox_windowcreatecolorressource(w, n, t, x, y, alpha, red, green, blue, sc);
        break;
    case ZO_WBEDITOR_BOX:
        zo_winbox_windowcreateboxressource(w, n, t, x, y, sx, sy, sc);
        break;
    case ZO_WBEDITOR_BLACKBOX:
        zo_winbox_windowcreateblackboxressource(w, n, t, x, y, sx, sy, sc);
        break;
    case ZO_WBEDITOR_WHITEBOX:
        zo_winbox_windowcreatewhiteboxressource(w, n, t, x, y, sx, sy, sc);
        break;
    case ZO_WBEDITOR_GROUPBOX:
        zo_winbox_windowcreategroupboxressource(w, n, t, x, y, sx, sy, sc);
        break;
    case ZO_WBEDITOR_HSCROLLER:
        zo_winbox_windowcreatehscrollerressource(w, n, t, x, y, min, max, num(r, ZO_WBP_COMP), pos,
                                                 inertia, sc);
        break;
    case ZO_WBEDITOR_VSCROLLER:
        zo_winbox_windowcreatevscrollerressource(w, n, t, x, y, min, max, num(r, ZO_WBP_COMP), pos,
                                                 inertia, sc);
        break;
    case ZO_WBEDITOR_SIMPLEBUTTON:
        zo_winbox_windowcreatesimplebuttonressource(w, n, t, x, y, sx, sy, sc);
        break;
    case ZO_WBEDITOR_CHARINPUTPASSWORD:
        zo_winbox_windowcreatecharpasswordinputressource(w, n, t, x, y, sx, text, sc);
        break;
    default:
        break;
    }
}

// Screen position of the first preview resource so named; (0, 0) when none.
void screenpos(const zo_twbwindow *w, const char *name, int32_t *x, int32_t *y)
{
    *x = *y = 0;
    // Without a preview the position stays at (0, 0), the same answer as for an unknown name.
    if (!w)
        return;
    // The comparison ignores case and stops at the first match, so resources with equal names all
    // report the position of the first one. For a window at x 100 with a head size of 4 and a
    // resource at 20, x becomes 124.
    for (int32_t i = 0; i < w->nbressource; i++)
        if (zo_str_cmpcase(w->ressource[i].name, name) == 0) {
            *x = w->x + w->headsizex + w->ressource[i].posx;
            *y = w->y + w->headsizey + w->ressource[i].posy;
            return;
        }
}

// Rebuilds the preview and flushes the screen, for loops that show every step of a movement.
void present(zo_twbeditor *e)
{
    zo_wbeditor_display(e);
    zo_screen_flush();
}

// Adds half the pointer's movement to the resources listed, rebuilding and presenting,
// until the left button is down (or the input is over).
void follow(zo_twbeditor *e, const int32_t *indices, int32_t n)
{
    // The body runs at least once, so even an empty list gives one rebuilt and presented frame.
    do {
        // Read once per pass and applied to all listed resources alike, so a group keeps its inner
        // distances while it moves.
        const int32_t dx = zo_wbeditor_half(zo_mouse_getdeltax());
        const int32_t dy = zo_wbeditor_half(zo_mouse_getdeltay());
        for (int32_t i = 0; i < n; i++) {
            e->ressource[indices[i]].x += dx;
            e->ressource[indices[i]].y += dy;
        }
        present(e);
    } while (!leftdown() && !inputover());
}

// Asks for at least one element, so an empty layout does not lead to a request for zero bytes. The
// caller releases the result with zo_mem_deallocdebug.
int32_t *newindices(int32_t n)
{
    return (int32_t *)zo_mem_allocdebug((n > 0 ? n : 1) * (int32_t)sizeof(int32_t), wbeditor_source,
                                        __LINE__);
}

// File actions.
void filenew(zo_twbeditor *e)
{
    // The preview window is left alone here; the next display kills it and builds an empty one.
    zo_array_freedebug(&e->nbressource, (void **)&e->ressource, wbeditor_source, __LINE__);
    e->sizex = 256;
    e->sizey = 128;
    e->flag = 0;
    e->windowname[0] = e->ptrwindowname[0] = e->menuname[0] = e->bitmapname[0] = 0;
    // With no file name, the next Save asks for one instead of writing over the file edited
    // before.
    e->filename[0] = 0;
}

// Works like follow, but on the whole array, so it needs no index list and no selection.
void moveall(zo_twbeditor *e)
{
    do {
        const int32_t dx = zo_wbeditor_half(zo_mouse_getdeltax());
        const int32_t dy = zo_wbeditor_half(zo_mouse_getdeltay());
        for (int32_t i = 0; i < e->nbressource; i++) {
            e->ressource[i].x += dx;
            e->ressource[i].y += dy;
        }
        present(e);
    } while (!leftdown() && !inputover());
}

// Lets the user operate the preview as a real window, without rebuilding it, so values entered in
// it last for the whole test. It ends on Escape (key code 27), when there is no preview, or when
// the window reports that it was closed.
void test(zo_twbeditor *e)
{
    for (;;) {
        if (zo_keyboard_inkey() == 27 || !e->window)
            return;
        zo_winbox_windowdisplay(e->window);
        int32_t x = -1, y = -1;
        if (zo_winbox_windowtest(e->window, &x, &y) == -1) {
            // the toolkit closed the preview; the next pass builds a new one
            zo_winbox_windowkill(e->window);
            // Must be reset after the kill, because the next display kills whatever window is
            // still recorded here.
            e->window = nullptr;
            return;
        }
    }
}

// 1 when the run ends.
int32_t exitasked()
{
    // Only a result of 0 from the question ends the run; any other answer goes back to editing.
    return zo_winbox_request(kQuestion, -1, -1) == 0;
}

void pluginlaunch()
{
    zo_orvandel_pluginlaunch("", nullptr, nullptr, nullptr);
}

// The action of a menu bar code; 1 when the run ends.
int32_t menuaction(zo_twbeditor *e, int32_t code)
{
    // A negative code matches no action and is dropped before the table is searched.
    if (code < 0)
        return 0;
    using action = void (*)(zo_twbeditor *);
    // Ties a menu entry, named by its title and item texts, to its action. A null action stands
    // for leaving the editor.
    struct entry {
        const char *title;
        const char *item;
        action run;
    };
    static const entry kActions[] = {
        {"File", "New", filenew},
        {"File", "Load", zo_wbeditor_load},
        {"File", "Save", zo_wbeditor_save},
        {"File", "Save as", zo_wbeditor_saveas},
        {"File", "Property", zo_wbeditor_windowdialog},
        {"File", "Move all", moveall},
        {"File", "Test", test},
        {"File", "Exit", nullptr},
        {"Plugin", "Load", [](zo_twbeditor *) { zo_orvandel_pluginload(); }},
        {"Plugin", "Close", [](zo_twbeditor *) { zo_orvandel_pluginclose(); }},
        {"Plugin", "Launch", [](zo_twbeditor *) { pluginlaunch(); }},
    };
    for (const entry &a : kActions) {
        // Codes are not stored; each entry's code is asked from the menu by its texts and
        // compared. Items can therefore be reordered in the menu bar without touching this table.
        if (zo_winbox_getmenu(e->menu, a.title, a.item) != code)
            continue;
        // Exit is the only entry without an action, and the only one that can make the function
        // return 1.
        if (!a.run)
            return exitasked();
        a.run(e);
        return 0;
    }
    return 0;
}

// Rolls the popup at the pointer and runs the chosen action on the resource or area at that point.
void popup(zo_twbeditor *e)
{
    // Stored before the menu opens, because the pointer moves while an item is chosen; the actions
    // must work on the place first clicked.
    e->clickx = zo_mouse_getposx();
    e->clicky = zo_mouse_getposy();
    using action = void (*)(zo_twbeditor *);
    // Same order as kPopupItems, starting with Create.
    static const action kPopup[] = {
        zo_wbeditor_create,     zo_wbeditor_delete, zo_wbeditor_selectdelete, zo_wbeditor_move,
        zo_wbeditor_selectmove, zo_wbeditor_copy,   zo_wbeditor_selectcopy,   zo_wbeditor_property};
    const int32_t item = zo_winbox_rollmenu(e->popup, 0, e->clickx, e->clicky);
    // Items count from 1, so 1 runs entry 0 (Create) and 8 runs entry 7 (Property). Any other
    // result, such as 0, does nothing.
    if (item >= 1 && item <= (int32_t)std::size(kPopup))
        kPopup[item - 1](e);
}

void drag(zo_twbeditor *e)
{
    // The resource is picked once, before the loop, so it stays held even when the pointer leaves
    // its handle during the movement.
    const int32_t i = zo_wbeditor_hittest(e, zo_mouse_getposx(), zo_mouse_getposy());
    if (i < 0)
        return;
    // Moves while the button is held, the reverse of follow, which moves until the button is
    // pressed.
    do {
        e->ressource[i].x += zo_wbeditor_half(zo_mouse_getdeltax());
        e->ressource[i].y += zo_wbeditor_half(zo_mouse_getdeltay());
        present(e);
    } while (leftdown() && !inputover());
}

} // namespace

void zo_wbeditor_load(zo_twbeditor *e)
{
    char path[ZO_STR_SIZE] = "";
    zo_winbox_fileselect("Load resource", "rsc", path, -1, -1);
    // An empty path means that no file was chosen; the current layout and file name stay as they
    // are.
    if (!path[0])
        return;
    // Remembered so that a later Save writes to the file just loaded.
    zo_str_copy(e->filename, path);
    zo_wbeditor_read(e, path);
}

// Writes straight to the chosen path. Unlike zo_wbeditor_save it makes no backup first.
void zo_wbeditor_saveas(zo_twbeditor *e)
{
    char path[ZO_STR_SIZE] = "";
    zo_winbox_fileselect("Save resource", "rsc", path, -1, -1);
    if (!path[0])
        return;
    zo_str_copy(e->filename, path);
    zo_wbeditor_write(e, path);
}

void zo_wbeditor_save(zo_twbeditor *e)
{
    // A missing or empty file is treated like an unnamed layout, so there is content to back up
    // whenever the code goes on from here.
    if (!e->filename[0] || zo_file_getsize(e->filename) <= 0) {
        zo_wbeditor_saveas(e);
        return;
    }
    // Must come before the write, which would otherwise leave only the new content to back up.
    zo_file_backup(e->filename);
    zo_wbeditor_write(e, e->filename);
}

const char *zo_wbeditor_typename(int32_t type)
{
    // Gives an empty string for an unknown type, never null, so the result can go directly to the
    // dialog.
    return type >= 0 && type < ZO_WBEDITOR_NBTYPE ? kTypeNames[type] : "";
}

const char *zo_wbeditor_propertykey(int32_t p)
{
    return p >= 0 && p < ZO_WBP_NBPROPERTY ? kPropertyKeys[p] : "";
}

// For an editor that holds nothing yet: the memset drops any pointers in it without releasing
// them.
void zo_wbeditor_start(zo_twbeditor *e)
{
    std::memset(e, 0, sizeof *e);
    // Relies on the memset above, since it releases the resource array through the pointer stored
    // in the editor.
    filenew(e);
    e->menu = zo_winbox_createmenu();
    for (const char *item : kFileItems)
        zo_winbox_addmenu(e->menu, "File", item);
    for (const char *item : kPluginItems)
        zo_winbox_addmenu(e->menu, "Plugin", item);
    e->popup = zo_winbox_createmenu();
    for (const char *item : kPopupItems)
        zo_winbox_addmenu(e->popup, "Resource", item);
}

void zo_wbeditor_free(zo_twbeditor *e)
{
    zo_array_freedebug(&e->nbressource, (void **)&e->ressource, wbeditor_source, __LINE__);
    if (e->menu)
        zo_winbox_freemenu(e->menu);
    if (e->popup)
        zo_winbox_freemenu(e->popup);
    // Cleared together with the window pointer below, so a second call finds no menu or window to
    // release again.
    e->menu = e->popup = nullptr;
    if (e->window)
        zo_winbox_windowkill(e->window);
    e->window = nullptr;
}

// Appends one resource and returns its index, or -1 when the insertion fails. The insertion
// receives the address of the array pointer and can replace the array, so callers keep indices
// across this call, not element pointers.
int32_t zo_wbeditor_addressource(zo_twbeditor *e)
{
    if (!zo_array_insertcelldebug(&e->nbressource, (void **)&e->ressource,
                                  (int32_t)sizeof(zo_twbeditorressource), e->nbressource,
                                  wbeditor_source, __LINE__))
        return -1;
    return e->nbressource - 1;
}

void zo_wbeditor_deleteressource(zo_twbeditor *e, int32_t index)
{
    // Lets zo_wbeditor_delete pass on a hit test result of -1 without checking it.
    if (index < 0 || index >= e->nbressource)
        return;
    zo_array_deletecelldebug(&e->nbressource, (void **)&e->ressource,
                             (int32_t)sizeof(zo_twbeditorressource), index, wbeditor_source,
                             __LINE__);
}

// Makes the properties fit the type: empty ones with a default are filled, typed ones with a
// default stay, and the rest are cleared unless kKept lists them. A button with size 40 by 20
// turned into a line keeps its text and size x 40 but loses bitmap and size y. A second call
// changes nothing more.
void zo_wbeditor_normalize(zo_twbeditorressource *r)
{
    // Also guards the index into kKept below; a resource of unknown type stays untouched.
    if (r->type < 0 || r->type >= ZO_WBEDITOR_NBTYPE)
        return;
    for (int32_t p = 0; p < ZO_WBP_NBPROPERTY; p++) {
        if (const char *value = fillof(r->type, p)) {
            if (!r->property[p][0])
                zo_str_copy(r->property[p], value);
        } else if (!(kKept[r->type] & bit(p))) {
            r->property[p][0] = 0;
        }
    }
}

void zo_winbox_windoweditordisplay(int32_t nbressource, zo_twbeditorressource *ressource,
                                   zo_twbwindow **window, const char *name, int32_t sizex,
                                   int32_t sizey, const char *menuname, int32_t flag,
                                   char *previewchar, int32_t *previewlong, int32_t *alpha,
                                   int32_t *red, int32_t *green, int32_t *blue, int32_t *min,
                                   int32_t *max, int32_t *pos, int32_t *inertia)
{
    // The preview values start afresh with every rebuild, so input made in one preview does not
    // carry over to the next. The range 0 to 256 gives scrollers something to move over.
    previewchar[0] = 0;
    *previewlong = *alpha = *red = *green = *blue = 0;
    *min = 0;
    *max = 256;
    *pos = *inertia = 0;
    // The caller's pointer is cleared right after the kill, so it does not dangle if the new
    // window cannot be created.
    if (*window)
        zo_winbox_windowkill(*window);
    *window = nullptr;
    zo_screen_clear();
    // An empty menu name gives a window without a menu; otherwise an empty menu is created to go
    // with the bitmap and the window.
    zo_twinboxmenu *menu = menuname && menuname[0] ? zo_winbox_createmenu() : nullptr;
    zo_tbitmap *content =
        zo_winbox_windowcreatebitmap(name, sizex, sizey, menu, zo_winbox_getcolor1(),
                                     zo_winbox_getcolor2(), zo_winbox_getcolor3());
    zo_twbwindow *w = zo_winbox_windowcreate(name, content, menu, flag, -1, -1);
    if (!w)
        return;
    *window = w;
    for (int32_t i = 0; i < nbressource; i++)
        createpreview(w, ressource[i], previewchar, previewlong, alpha, red, green, blue, min, max,
                      pos, inertia);
    // The window is displayed before the handles are drawn, so that they lie on top of its
    // contents.
    zo_winbox_windowdisplay(w);
    for (int32_t i = 0; i < nbressource; i++) {
        int32_t x = 0, y = 0;
        screenpos(w, ressource[i].property[ZO_WBP_NAME], &x, &y);
        drawhandle(x, y);
    }
}

// Normalises first, because the preview is built from the properties and handles are found by
// name: an empty name has become "Name" by the time a position is looked up.
void zo_wbeditor_display(zo_twbeditor *e)
{
    for (int32_t i = 0; i < e->nbressource; i++)
        zo_wbeditor_normalize(&e->ressource[i]);
    zo_winbox_windoweditordisplay(e->nbressource, e->ressource, &e->window, e->windowname, e->sizex,
                                  e->sizey, e->menuname, e->flag, e->previewchar, &e->previewlong,
                                  &e->previewalpha, &e->previewred, &e->previewgreen,
                                  &e->previewblue, &e->previewmin, &e->previewmax, &e->previewpos,
                                  &e->previewinertia);
}

// Reads the position from the last built preview, not from the resource, so changes to x or y
// count only after a display. A bad index gives (0, 0).
void zo_wbeditor_getscreenpos(const zo_twbeditor *e, int32_t index, int32_t *x, int32_t *y)
{
    *x = *y = 0;
    if (index >= 0 && index < e->nbressource)
        screenpos(e->window, e->ressource[index].property[ZO_WBP_NAME], x, y);
}

int32_t zo_wbeditor_hittest(const zo_twbeditor *e, int32_t px, int32_t py)
{
    // Searches from the last resource to the first, so where handles overlap the one drawn last,
    // on top, is picked.
    for (int32_t i = e->nbressource - 1; i >= 0; i--) {
        int32_t hx = 0, hy = 0;
        zo_wbeditor_getscreenpos(e, i, &hx, &hy);
        // The left and top edges belong to the handle, while the pixel at hx + ZO_WBEDITOR_HANDLE
        // is already outside.
        if (hx <= px && px < hx + ZO_WBEDITOR_HANDLE && hy <= py && py < hy + ZO_WBEDITOR_HANDLE)
            return i;
    }
    return -1;
}

int32_t zo_wbeditor_inband(int32_t hx, int32_t hy, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    // The corners are sorted, so the band may be drawn in any direction: from 200 to 50 gives left
    // 50 and right 200.
    const int32_t left = x0 < x1 ? x0 : x1, right = x0 < x1 ? x1 : x0;
    const int32_t top = y0 < y1 ? y0 : y1, bottom = y0 < y1 ? y1 : y0;
    // The whole handle has to be inside. It may touch the left or top edge, but its far end must
    // stay strictly below the right and bottom ones.
    return left <= hx && hx + ZO_WBEDITOR_HANDLE < right && top <= hy &&
           hy + ZO_WBEDITOR_HANDLE < bottom;
}

// Stretches a rectangle from the stored click to the pointer until the left button is pressed,
// then collects the resources whose handles lie inside. The indices array needs room for every
// resource, as all of them may be selected.
int32_t zo_wbeditor_band(zo_twbeditor *e, int32_t *indices)
{
    const int32_t x0 = e->clickx, y0 = e->clicky;
    const zo_twinboxcolor &c = ptr_twinbox->color[4];
    while (!leftdown() && !inputover()) {
        // Rebuilding clears the screen, which also removes the rectangle of the previous pass.
        zo_wbeditor_display(e);
        const float fx0 = (float)x0, fy0 = (float)y0;
        const float px = (float)zo_mouse_getposx(), py = (float)zo_mouse_getposy();
        zo_screen_drawline(fx0, fy0, px, fy0, c.a, c.r, c.g, c.b, 0, 255, 255, 255, 255);
        zo_screen_drawline(fx0, fy0, fx0, py, c.a, c.r, c.g, c.b, 0, 255, 255, 255, 255);
        zo_screen_drawline(px, py, px, fy0, c.a, c.r, c.g, c.b, 0, 255, 255, 255, 255);
        zo_screen_drawline(px, py, fx0, py, c.a, c.r, c.g, c.b, 0, 255, 255, 255, 255);
        zo_mouse_displaydynamic();
    }
    const int32_t x1 = zo_mouse_getposx(), y1 = zo_mouse_getposy();
    int32_t n = 0;
    // Collects from the end so that the indices fall, for example 4, 2, 0. A caller can then
    // delete them one by one, as removing 4 does not shift 2 or 0.
    for (int32_t i = e->nbressource - 1; i >= 0; i--) {
        int32_t hx = 0, hy = 0;
        zo_wbeditor_getscreenpos(e, i, &hx, &hy);
        if (zo_wbeditor_inband(hx, hy, x0, y0, x1, y1))
            indices[n++] = i;
    }
    return n;
}

void zo_wbeditor_create(zo_twbeditor *e)
{
    const int32_t i = zo_wbeditor_addressource(e);
    if (i < 0)
        return;
    zo_twbwindow *w = e->window;
    if (w) {
        // Turns the click into a layout position: the window's corner and head size are taken off
        // and the rest is halved. A click at x 150 with the window at 40 and a head of 10 gives
        // (150 - 40 - 10) >> 1 = 50.
        e->ressource[i].x =
            (e->clickx - zo_winbox_windowgetposx(w) - zo_winbox_windowgetheadsizex(w)) >> 1;
        e->ressource[i].y =
            (e->clicky - zo_winbox_windowgetposy(w) - zo_winbox_windowgetheadsizey(w)) >> 1;
    }
    zo_wbeditor_ressourcedialog(e, i, "Text");
}

void zo_wbeditor_delete(zo_twbeditor *e)
{
    zo_wbeditor_deleteressource(e, zo_wbeditor_hittest(e, e->clickx, e->clicky));
}

void zo_wbeditor_selectdelete(zo_twbeditor *e)
{
    int32_t *indices = newindices(e->nbressource);
    const int32_t n = zo_wbeditor_band(e, indices);
    for (int32_t k = 0; k < n; k++) // indices run from the last to the first
        zo_wbeditor_deleteressource(e, indices[k]);
    zo_mem_deallocdebug(indices, wbeditor_source, __LINE__);
}

void zo_wbeditor_move(zo_twbeditor *e)
{
    const int32_t i = zo_wbeditor_hittest(e, e->clickx, e->clicky);
    // The address of the single index serves as a list of length one.
    if (i >= 0)
        follow(e, &i, 1);
}

void zo_wbeditor_selectmove(zo_twbeditor *e)
{
    int32_t *indices = newindices(e->nbressource);
    const int32_t n = zo_wbeditor_band(e, indices);
    follow(e, indices, n);
    zo_mem_deallocdebug(indices, wbeditor_source, __LINE__);
}

void zo_wbeditor_copy(zo_twbeditor *e)
{
    const int32_t i = zo_wbeditor_hittest(e, e->clickx, e->clicky);
    if (i < 0)
        return;
    const int32_t c = zo_wbeditor_addressource(e);
    if (c < 0)
        return;
    // Copies the name too, so until it is changed in the dialog the copy's handle is looked up
    // under the original's name. Indices are used on both sides because the insertion may have
    // moved the array.
    e->ressource[c] = e->ressource[i];
    follow(e, &c, 1);
    zo_wbeditor_ressourcedialog(e, c, zo_wbeditor_typename(e->ressource[c].type));
}

// Copies everything in the band and lets the copies follow the pointer, without opening a dialog
// for each.
void zo_wbeditor_selectcopy(zo_twbeditor *e)
{
    int32_t *inside = newindices(e->nbressource);
    const int32_t n = zo_wbeditor_band(e, inside);
    int32_t *copies = newindices(n);
    int32_t m = 0;
    for (int32_t k = 0; k < n; k++) {
        const int32_t c = zo_wbeditor_addressource(e);
        // When no more can be added, the copies made so far are kept and moved; m counts only
        // those.
        if (c < 0)
            break;
        // The collected indices stay valid while copying, since new resources are appended behind
        // the existing ones.
        e->ressource[c] = e->ressource[inside[k]];
        copies[m++] = c;
    }
    follow(e, copies, m);
    zo_mem_deallocdebug(copies, wbeditor_source, __LINE__);
    zo_mem_deallocdebug(inside, wbeditor_source, __LINE__);
}

void zo_wbeditor_property(zo_twbeditor *e)
{
    const int32_t i = zo_wbeditor_hittest(e, e->clickx, e->clicky);
    if (i >= 0)
        zo_wbeditor_ressourcedialog(e, i, zo_wbeditor_typename(e->ressource[i].type));
}

// Edits one resource in a window of its own until that window is closed. The inputs are bound
// directly to the resource's property strings, so there is no separate step that applies or
// discards the changes.
void zo_wbeditor_ressourcedialog(zo_twbeditor *e, int32_t index, const char *typename_)
{
    if (index < 0 || index >= e->nbressource)
        return;
    static const char *const kLabels[ZO_WBP_NBPROPERTY] = {
        "Name", "Text", "Bitmap", "Size x",  "Size y", "Min", "Max",   "Ptrmin", "Ptrmax",  "Mask",
        "Comp", "Long", "Char",   "Inertia", "Alpha",  "Red", "Green", "Blue",   "Shortcut"};
    char type[ZO_STR_SIZE];
    // A local text for display only; the type itself changes just through the Type button below.
    zo_str_copy(type, typename_);
    zo_twbwindow *w = zo_winbox_windowcreate(
        "Resource property",
        zo_winbox_windowcreatebitmap("Resource property", 300, 242, nullptr, zo_winbox_getcolor1(),
                                     zo_winbox_getcolor2(), zo_winbox_getcolor3()),
        nullptr, 0, -1, -1);
    if (!w)
        return;
    // Holds a pointer into the array, so nothing may add or delete resources while the dialog is
    // open.
    zo_twbeditorressource *r = &e->ressource[index];
    zo_winbox_windowcreatebuttonressource(w, "Type", "Type", nullptr, 2, 2, 0, 0, 0);
    zo_winbox_windowcreatecharinputressource(w, "Type name", "Type name", 25, 2, 58, type, 0);
    // One row per property, 12 apart: the first is at y 15 and the nineteenth at 15 + 12 * 18 =
    // 231, within the window height of 242. A further property needs a taller window.
    for (int32_t p = 0; p < ZO_WBP_NBPROPERTY; p++)
        zo_winbox_windowcreatecharinputressource(w, kLabels[p], kLabels[p], 2, 15 + 12 * p, 64,
                                                 r->property[p], 0);
    for (;;) {
        if (zo_winbox_windowtestressource(w, "Type")) {
            // The list is filled again for every selection, in type order, so that the chosen
            // position is the type number.
            for (const char *name : kTypeNames)
                zo_winbox_addselect(0, name, 0);
            type[0] = 0;
            int32_t value = 0;
            const int32_t chosen =
                zo_winbox_select("Select resource type", &value, type, -1, -1, 0);
            // A result outside the type range falls back to type 0, the first name in the list.
            r->type = chosen >= 0 && chosen < ZO_WBEDITOR_NBTYPE ? chosen : 0;
        }
        zo_winbox_windowdisplay(w);
        int32_t x = -1, y = -1;
        if (zo_winbox_windowtest(w, &x, &y) == -1)
            break;
    }
    zo_winbox_windowkill(w);
}

// Edits the settings of the layout's window. The inputs work directly on the editor's fields, so
// the next display builds the preview with the new values.
void zo_wbeditor_windowdialog(zo_twbeditor *e)
{
    zo_twbwindow *w = zo_winbox_windowcreate(
        "Property",
        zo_winbox_windowcreatebitmap("Property", 300, 97, nullptr, zo_winbox_getcolor1(),
                                     zo_winbox_getcolor2(), zo_winbox_getcolor3()),
        nullptr, 0, -1, -1);
    if (!w)
        return;
    zo_winbox_windowcreateintinputressource(w, "Size x", "Size x", 2, 2, 4, ZO_WBEDITOR_MINSIZEX,
                                            ZO_WBEDITOR_MAXSIZE, &e->sizex, 0);
    zo_winbox_windowcreateintinputressource(w, "Size y", "Size y", 83, 2, 4, 0, ZO_WBEDITOR_MAXSIZE,
                                            &e->sizey, 0);
    zo_winbox_windowcreatecharinputressource(w, "Name", "Name", 2, 51, 64, e->windowname, 0);
    zo_winbox_windowcreatecharinputressource(w, "Window", "Window", 2, 63, 64, e->ptrwindowname, 0);
    zo_winbox_windowcreatecharinputressource(w, "Menu", "Menu", 2, 75, 64, e->menuname, 0);
    zo_winbox_windowcreatecharinputressource(w, "Bitmap", "Bitmap", 2, 86, 64, e->bitmapname, 0);
    zo_winbox_windowcreatelineressource(w, "Name", "", 2, 45, 298, 0);
    // The three boxes share e->flag and are told apart by the bits 1, 2 and 4, so a further option
    // needs a bit of its own.
    zo_winbox_windowcreatecheckboxressource(w, "No header", "No header", 2, 14, 1, 0, &e->flag, 0);
    zo_winbox_windowcreatecheckboxressource(w, "Lock posx", "Lock posx", 2, 24, 2, 0, &e->flag, 0);
    zo_winbox_windowcreatecheckboxressource(w, "Lock posy", "Lock posy", 2, 34, 4, 0, &e->flag, 0);
    for (;;) {
        zo_winbox_windowdisplay(w);
        int32_t x = -1, y = -1;
        if (zo_winbox_windowtest(w, &x, &y) == -1)
            break;
    }
    zo_winbox_windowkill(w);
}

// Repeats display, menu bar and mouse until the run ends. Returns 1 when the user chose to exit
// and 0 when the input is over.
int32_t zo_wbeditor_run(zo_twbeditor *e)
{
    for (;;) {
        // Comes first in each pass, so that drag and popup find handle positions that match the
        // changes of the pass before.
        zo_wbeditor_display(e);
        const int32_t code = zo_winbox_menu(e->menu);
        if (menuaction(e, code))
            return 1;
        // The left button takes precedence; the popup opens only when the left button is up.
        if (leftdown())
            drag(e);
        else if (zo_mouse_getrightbutton() == 1 || zo_mouse_getrightbutton() == 2)
            popup(e);
        // with the input over nobody can choose "Exit" any more
        if (inputover())
            return 0;
    }
}

void zo_winbox_windoweditor()
{
    zo_twbeditor e;
    zo_wbeditor_start(&e);
    zo_wbeditor_run(&e);
    // Needed however the run ended, so its result is not looked at. It kills the preview while the
    // value fields it was given still exist in e.
    zo_wbeditor_free(&e);
}
