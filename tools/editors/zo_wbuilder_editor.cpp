// The world builder's editor window: a block editor over a 32 x 32 part of the grid,
// the selected block's values, the mode flags, scrollers, the texture strip and the
// menu of the file, asset, instance and light commands.
#include <cstring>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_base_run.h"
#include "engine/data/zo_str.h"
#include "engine/media/zo_mouse.h"
#include "engine/media/zo_sound.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/editors/zo_baseed.h"
#include "tools/editors/zo_wbuilder.h"

// Runs a modal window loop in which zo_wbuilder_launch owns the edit values and the other
// functions work on them and on the shared ptr_twbuilder record. A pass runs the menu command
// chosen in the pass before, moves the cursor, stores changed values in the cursor block (handle),
// reads the state back into the edit values (refresh), then draws and polls the window again. The
// window's inputs are bound by address to the edit values or to the record, so handle has to run
// before refresh, or new input would be overwritten. Resource names tie the layout table, the
// bindings and the handlers together.
static const char editor_title[] = "World builder";

enum {
    EDITOR_SIZEX = 317, // window units of two pixels
    EDITOR_SIZEY = 207,
    // 32 squares of 8 pixels make 256 pixels, which is the 128 window units given to the
    // Blockeditor row. Changing either constant means changing that row too.
    VIEW_SIDE = 32,  // blocks shown in each direction
    CELL = 8,        // pixels of a block square
    VIEW_MARGIN = 4, // pixels from the box's corner to the first square
    // 64 pixels are the 32 window units of the Texture0 to Texture7 boxes.
    THUMB = 64,      // thumbnail side, pixels
    STRIP = 8,       // thumbnails
    CENTRED = -1,
    SCROLL_STEP = 4,
    BUTTON_PRESSED = 1, // pointer button states 1 and 2 are "held"
    BUTTON_HELD = 2,
    GREY = 128,
    WHITE = 255,
    LEVEL_COLOUR = 16, // colour steps per floor level or sector
};

// ---------------------------------------------------------------------------
// View geometry

zo_twbuilderblock *zo_wbuilder_getviewblock(int32_t vc, int32_t vr)
{
    // Rows are flipped, so view row 0 shows the highest grid row in sight. With 64 rows and viewy
    // 4, view row 0 is grid row 59 and view row 31 is grid row 28. The result can be null and is
    // tested before use by the functions here.
    const zo_twbuilder *w = ptr_twbuilder;
    return zo_wbuilder_getblock(vc + w->viewx, w->rows - 1 - (vr + w->viewy));
}

// Turns a pixel offset inside the block editor box into a view column or row. Offset 21 gives 17 /
// 8 = 2. Offsets 0 to 3 lie in the margin and give 0 because of the truncation, and offset 260 or
// more is held at 31. There is no lower clamp, so the caller must not pass offsets far below zero;
// inblockeditor rejects negative ones.
int32_t zo_wbuilder_pickview(int32_t offset)
{
    const int32_t v = (offset - VIEW_MARGIN) / CELL; // truncates toward zero
    return v > VIEW_SIDE - 1 ? VIEW_SIDE - 1 : v;
}

// The cursor is kept in view coordinates, so scrolling the view leaves the white square where it
// is and selects another block. The result is null when the square lies outside the grid.
static zo_twbuilderblock *cursorblock()
{
    const zo_twbuilder *w = ptr_twbuilder;
    return zo_wbuilder_getviewblock(w->cursorx, w->cursory);
}

// ---------------------------------------------------------------------------
// Copy mode

static void takeflags(zo_twbuilderblock *d, const zo_twbuilderblock *s, int32_t m)
{
    // The two masked parts share no bits, so the sum is the same as an or. With d flags 5, s flags
    // 2 and mask 4, the result is 1 + 0 = 1: bit 4 is taken from s as clear and the others stay as
    // d had them.
    d->flags = (d->flags & ~m) + (s->flags & m);
}

// Copies from s to d just the parts that the mode bits select. Models, collision and sector data
// need one bit each, while ceiling, floor and wall data need a surface bit together with a level,
// shade or primitive bit. The launch loop passes the builder's whole flags word, so bits that are
// not copy modes may be set and are ignored.
void zo_wbuilder_copyblock(const zo_twbuilderblock *s, zo_twbuilderblock *d, int32_t modes)
{
    if (!s || !d || s == d)
        return;
    // True only if both bits are set. A plain modes & (a | b) would already be true with one of
    // them, and floor mode alone would then copy levels.
    const auto on = [modes](int32_t a, int32_t b) { return (modes & a) && (modes & b); };
    if (modes & ZO_WBUILDER_MODELMODE) {
        // The model arrays are copied whole, so all slots of the block are replaced, not only the
        // one picked by the Index input. Empty slots are copied as well and clear those of the
        // target.
        std::memcpy(d->model, s->model, sizeof d->model);
        std::memcpy(d->modelx, s->modelx, sizeof d->modelx);
        std::memcpy(d->modely, s->modely, sizeof d->modely);
        std::memcpy(d->modelz, s->modelz, sizeof d->modelz);
        std::memcpy(d->anglex, s->anglex, sizeof d->anglex);
        std::memcpy(d->angley, s->angley, sizeof d->angley);
        std::memcpy(d->anglez, s->anglez, sizeof d->anglez);
    }
    if (modes & ZO_WBUILDER_COLLISIONMODE)
        d->collision = s->collision;
    if (modes & ZO_WBUILDER_SECTORMODE) {
        d->sector = s->sector;
        d->portal = s->portal;
        d->portalvalue = s->portalvalue;
    }
    // The hidden and two-sided bits are shared: ceiling and ceiling wall use one pair, floor and
    // floor wall the other. Copying the shade of a wall therefore also changes how the surface
    // next to it is flagged.
    const int32_t ceilingshade = ZO_WBUILDERBLOCK_CEILINGHIDDEN | ZO_WBUILDERBLOCK_CEILINGTWOSIDED;
    const int32_t floorshade = ZO_WBUILDERBLOCK_FLOORHIDDEN | ZO_WBUILDERBLOCK_FLOORTWOSIDED;
    if (on(ZO_WBUILDER_CEILINGMODE, ZO_WBUILDER_LEVELMODE)) {
        takeflags(d, s, ZO_WBUILDERBLOCK_CEILING);
        d->ceilinglevel = s->ceilinglevel;
    }
    if (on(ZO_WBUILDER_CEILINGMODE, ZO_WBUILDER_SHADEMODE)) {
        takeflags(d, s, ceilingshade);
        d->ceilingtexture = s->ceilingtexture;
        d->ceilingmaterial = s->ceilingmaterial;
    }
    if (on(ZO_WBUILDER_CEILINGMODE, ZO_WBUILDER_PRIMMODE))
        d->ceilingshape = s->ceilingshape;
    // A ceiling wall has no level of its own here, so level mode carries over only its display
    // bit.
    if (on(ZO_WBUILDER_CWALLMODE, ZO_WBUILDER_LEVELMODE))
        takeflags(d, s, ZO_WBUILDERBLOCK_WALL);
    if (on(ZO_WBUILDER_CWALLMODE, ZO_WBUILDER_SHADEMODE)) {
        takeflags(d, s, ceilingshade);
        d->cwalltexture = s->cwalltexture;
        d->cwallmaterial = s->cwallmaterial;
    }
    if (on(ZO_WBUILDER_FLOORMODE, ZO_WBUILDER_LEVELMODE)) {
        takeflags(d, s, ZO_WBUILDERBLOCK_FLOOR);
        d->floorlevel = s->floorlevel;
    }
    if (on(ZO_WBUILDER_FLOORMODE, ZO_WBUILDER_SHADEMODE)) {
        takeflags(d, s, floorshade);
        d->floortexture = s->floortexture;
        d->floormaterial = s->floormaterial;
    }
    if (on(ZO_WBUILDER_FLOORMODE, ZO_WBUILDER_PRIMMODE))
        d->floorshape = s->floorshape;
    if (on(ZO_WBUILDER_FWALLMODE, ZO_WBUILDER_SHADEMODE)) {
        takeflags(d, s, floorshade);
        d->fwalltexture = s->fwalltexture;
        d->fwallmaterial = s->fwallmaterial;
    }
}

// ---------------------------------------------------------------------------
// Block view

static void fill(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b)
{
    zo_screen_drawbox(x, y, w, h, WHITE, r, g, b, 0, WHITE, WHITE, WHITE, WHITE);
}

// Tells whether a pixel of a square belongs to the floor shape. Shape 1 is the full square, and
// shapes 2 to 4 are triangles that include their diagonal: for offset (0, 8) the sum is 8 and dy
// >= dx, so it lies in all three. Shape 0 and unknown values contain nothing.
static bool inshape(int32_t shape, int32_t dx, int32_t dy)
{
    switch (shape) {
    case 1:
        return true;
    case 2:
        return dx + dy >= CELL;
    case 3:
        return dx + dy <= CELL;
    case 4:
        return dy >= dx;
    default:
        return false;
    }
}

// Alike: the same levels and the neighbour's floor shown.
static bool alike(const zo_twbuilderblock *b, const zo_twbuilderblock *n)
{
    // A null neighbour counts as unlike. The test is not symmetric, because it looks at the floor
    // bit of n but not at that of b, so swapping the arguments can change the answer.
    return n && n->floorlevel == b->floorlevel && n->ceilinglevel == b->ceilinglevel &&
           (n->flags & ZO_WBUILDERBLOCK_FLOOR);
}

// Draws the visible blocks with their top left corner at bx, by in screen pixels. Squares are
// painted from low to high rows and columns, and the one pixel overlaps between neighbours depend
// on that order. The slot only decides which model makes the white dot.
void zo_wbuilder_drawview(int32_t bx, int32_t by, int32_t slot)
{
    const zo_twbuilder *w = ptr_twbuilder;
    if (slot < 0 || slot >= ZO_WBUILDER_NBSLOT)
        slot = 0;
    for (int32_t vr = 0; vr < VIEW_SIDE; vr++)
        for (int32_t vc = 0; vc < VIEW_SIDE; vc++) {
            const zo_twbuilderblock *b = zo_wbuilder_getviewblock(vc, vr);
            // A block counts as empty, and is not drawn at all, when its floor is not shown and
            // both levels are 0.
            if (!b || !((b->flags & ZO_WBUILDERBLOCK_FLOOR) || b->floorlevel || b->ceilinglevel))
                continue;
            const int32_t x = bx + VIEW_MARGIN + CELL * vc, y = by + VIEW_MARGIN + CELL * vr;
            // The colour wraps after 16 steps: level 3 gives 48, while level 17 gives 272 & 255 =
            // 16, the same blue as level 1.
            if (w->flags & ZO_WBUILDER_DISPSECTOR)
                fill(x, y, CELL, CELL, 0, (b->sector * LEVEL_COLOUR) & 0xff, 0);
            else
                fill(x, y, CELL, CELL, 0, 0, (b->floorlevel * LEVEL_COLOUR) & 0xff);
            // The loops include offset 8, so a shape covers 9 x 9 pixels and reaches one pixel
            // into the squares to the right and below. Those are painted later and cover the
            // excess if they are not empty.
            if (b->floorshape >= 1 && b->floorshape <= 4)
                for (int32_t dy = 0; dy <= CELL; dy++)
                    for (int32_t dx = 0; dx <= CELL; dx++)
                        if (inshape(b->floorshape, dx, dy))
                            zo_screen_drawpixel(x + dx, y + dy, WHITE, GREY, GREY, GREY, 0, WHITE,
                                                WHITE, WHITE, WHITE);
            if (b->model[slot] >= 0)
                zo_screen_drawpixel(x + 4, y + 4, WHITE, WHITE, WHITE, WHITE, 0, WHITE, WHITE,
                                    WHITE, WHITE);
            // Row 0 is left out here, as column 0 is for the left edge, since the neighbour would
            // lie outside the view.
            if (vr >= 1 && !alike(b, zo_wbuilder_getviewblock(vc, vr - 1)))
                fill(x, y, CELL, 1, WHITE, WHITE, WHITE);
            if (vc >= 1 && !alike(b, zo_wbuilder_getviewblock(vc - 1, vr)))
                fill(x, y, 1, CELL, WHITE, WHITE, WHITE);
            // The lower and right lines fall on the first pixels of the next square. If that
            // square is drawn, its fill covers the line and its own test decides again, so these
            // lines matter next to empty blocks and at the far edge of the view. There the
            // neighbour is still read from the grid, for example view row 32.
            const zo_twbuilderblock *below = zo_wbuilder_getviewblock(vc, vr + 1);
            if (below && !alike(b, below))
                fill(x, y + CELL, CELL, 1, WHITE, WHITE, WHITE);
            const zo_twbuilderblock *right = zo_wbuilder_getviewblock(vc + 1, vr);
            if (right && !alike(b, right))
                fill(x + CELL, y, 1, CELL, WHITE, WHITE, WHITE);
        }
}

// ---------------------------------------------------------------------------
// Window

enum RowKind {
    ROW_BOX,
    ROW_BLACK,
    ROW_HSCROLL,
    ROW_VSCROLL,
    ROW_GROUP,
    ROW_LINE,
    ROW_INT,
    ROW_CHECK,
    ROW_BUTTON
};

// One resource in creation order, positions in window units. Integer inputs use n
// (characters), a and b (limits); check boxes a (mask); boxes and group boxes a x b
// (size); lines n (length). Values are bound by the creator below.
struct EditorRow {
    // The name is the key by which bound, handle, inblockeditor and drawstrip find the resource,
    // so renaming a row means changing the string there as well. The text is handed to the
    // creating call separately and may differ, as for "Move view".
    const char *name;
    const char *text;
    RowKind kind;
    int32_t x, y;
    // For check boxes n is a selector, not a size: 1 binds the mask to the builder's flags, 0 to
    // the block flags of the edit values.
    int32_t n, a, b;
};

// Used as the limits of the model offsets, which may take any int value, negative ones included.
// The fixed underlying type makes sure that both ends fit.
enum : int32_t { MINI = INT32_MIN, MAXI = INT32_MAX };

// clang-format off
static const EditorRow editor_rows[] = {
    {"Blockeditor", "", ROW_BOX, 2, 10, 0, 128, 128},
    {"Texture0", "", ROW_BLACK, 2, 167, 0, 32, 32},
    {"Texture1", "", ROW_BLACK, 39, 167, 0, 32, 32},
    {"Texture2", "", ROW_BLACK, 76, 167, 0, 32, 32},
    {"Texture3", "", ROW_BLACK, 113, 167, 0, 32, 32},
    {"Texture4", "", ROW_BLACK, 150, 167, 0, 32, 32},
    {"Texture5", "", ROW_BLACK, 187, 167, 0, 32, 32},
    {"Texture6", "", ROW_BLACK, 224, 167, 0, 32, 32},
    {"Texture7", "", ROW_BLACK, 261, 167, 0, 32, 32},
    {"Pointertext", "", ROW_HSCROLL, 2, 204, 0, 0, 0},
    {"Hscroller", "", ROW_HSCROLL, 2, 142, 0, 0, 0},
    {"Vscroller", "", ROW_VSCROLL, 134, 10, 0, 0, 0},
    {"Block", "Block", ROW_GROUP, 147, 10, 0, 166, 83},
    {"Grid", "Grid", ROW_GROUP, 147, 97, 0, 166, 48},
    {"Line", "", ROW_LINE, 2, 163, 315, 0, 0},
    {"Line2", "", ROW_LINE, 148, 75, 166, 0, 0},
    {"Floor", "Floor", ROW_INT, 150, 19, 5, 0, 255},
    {"Ceiling", "Ceiling", ROW_INT, 150, 31, 5, 0, 255},
    {"Disp floor", "Disp floor", ROW_CHECK, 150, 43, 0, ZO_WBUILDERBLOCK_FLOOR, 0},
    {"Disp ceil", "Disp ceil", ROW_CHECK, 150, 53, 0, ZO_WBUILDERBLOCK_CEILING, 0},
    {"Disp wall", "Disp wall", ROW_CHECK, 150, 63, 0, ZO_WBUILDERBLOCK_WALL, 0},
    {"Collision", "Collision", ROW_BUTTON, 150, 80, 0, 0, 0},
    {"Select model", "Select model", ROW_BUTTON, 210, 13, 0, 0, 0},
    {"Mpx", "Mpx", ROW_INT, 210, 26, 3, MINI, MAXI},
    {"Mpy", "Mpy", ROW_INT, 245, 26, 3, MINI, MAXI},
    {"Mpz", "Mpz", ROW_INT, 280, 26, 3, MINI, MAXI},
    {"Max", "Max", ROW_INT, 210, 38, 3, 0, 8191},
    {"May", "May", ROW_INT, 245, 38, 3, 0, 8191},
    {"Maz", "Maz", ROW_INT, 280, 38, 3, 0, 8191},
    {"Sector", "Sector", ROW_INT, 210, 52, 5, 0, 255},
    {"Portal", "Portal", ROW_INT, 210, 64, 5, 0, 4},
    {"Hide", "Hide", ROW_CHECK, 210, 80, 0, ZO_WBUILDERBLOCK_FLOORHIDDEN, 0},
    {"Index", "Index", ROW_INT, 265, 14, 5, 0, 3},
    {"Prim", "Prim", ROW_INT, 269, 52, 5, 0, 4},
    {"Psiz", "Psiz", ROW_INT, 269, 64, 5, 0, 255},
    {"Two sided", "Two sided", ROW_CHECK, 269, 80, 0, ZO_WBUILDERBLOCK_FLOORTWOSIDED, 0},
    {"Copy mode", "Copy mode", ROW_CHECK, 150, 106, 1, ZO_WBUILDER_COPYMODE, 0},
    {"Ceiling mod", "Ceiling mod", ROW_CHECK, 203, 107, 1, ZO_WBUILDER_CEILINGMODE, 0},
    {"Floor mode", "Floor mode", ROW_CHECK, 262, 107, 1, ZO_WBUILDER_FLOORMODE, 0},
    {"Disp sect", "Disp sect", ROW_CHECK, 150, 116, 1, ZO_WBUILDER_DISPSECTOR, 0},
    {"Cwall mode", "Cwall mode", ROW_CHECK, 203, 117, 1, ZO_WBUILDER_CWALLMODE, 0},
    {"Fwall mode", "Fwall mode", ROW_CHECK, 262, 117, 1, ZO_WBUILDER_FWALLMODE, 0},
    {"Level mod", "Level mod", ROW_CHECK, 150, 127, 1, ZO_WBUILDER_LEVELMODE, 0},
    {"Shad mode", "Shad mode", ROW_CHECK, 203, 127, 1, ZO_WBUILDER_SHADEMODE, 0},
    {"Collis mod", "Collis mod", ROW_CHECK, 262, 127, 1, ZO_WBUILDER_COLLISIONMODE, 0},
    {"Sect mod", "Sect mod", ROW_CHECK, 150, 137, 1, ZO_WBUILDER_SECTORMODE, 0},
    {"Prim mod", "Prim mod", ROW_CHECK, 203, 137, 1, ZO_WBUILDER_PRIMMODE, 0},
    {"Model mod", "Model mod", ROW_CHECK, 262, 137, 1, ZO_WBUILDER_MODELMODE, 0},
    {"Update view", "Update view", ROW_BUTTON, 148, 149, 0, 0, 0},
    {"Move view", " Move view ", ROW_BUTTON, 203, 149, 0, 0, 0},
    {"Enabled", "Enabled", ROW_CHECK, 87, 204, 1, ZO_WBUILDER_ENABLED, 0},
    {"Posx", "Posx", ROW_INT, 130, 204, 5, -65535, 65535},
    {"Posy", "Posy", ROW_INT, 177, 204, 5, -65535, 65535},
    {"Posz", "Posz", ROW_INT, 225, 204, 5, -65535, 65535},
    {"Size", "Size", ROW_INT, 272, 204, 5, -65535, 65535},
};
// clang-format on

// The int a resource edits: the window's own values, or the builder's record for the
// mode flags (check boxes with n = 1) and the origin.
static int32_t *bound(const EditorRow &r, zo_twbuilderedit *v)
{
    // The returned address stays in use by the window, so the edit values must live as long as the
    // window does. Inputs bound to the record, such as Posx and the mode check boxes, change it
    // directly and need no code in handle.
    zo_twbuilder *w = ptr_twbuilder;
    if (r.kind == ROW_CHECK)
        return r.n ? &w->flags : &v->blockflags;
    struct Binding {
        const char *name;
        int32_t *value;
    };
    const Binding table[] = {
        {"Floor", &v->floor},   {"Ceiling", &v->ceiling}, {"Mpx", &v->mpx},     {"Mpy", &v->mpy},
        {"Mpz", &v->mpz},       {"Max", &v->max},         {"May", &v->may},     {"Maz", &v->maz},
        {"Sector", &v->sector}, {"Portal", &v->portal},   {"Index", &v->index}, {"Prim", &v->prim},
        {"Psiz", &v->psiz},     {"Posx", &w->posx},       {"Posy", &w->posy},   {"Posz", &w->posz},
        {"Size", &v->size},
    };
    for (const Binding &b : table)
        if (std::strcmp(b.name, r.name) == 0)
            return b.value;
    // Boxes, lines and buttons edit no value, and the scrollers are bound in
    // zo_wbuilder_editorcreatewindow.
    return nullptr;
}

// zo_wbuilder_editormenu finds a command by menu title and item text, so these strings and the
// titles in createmenu must match the ones used there. An item such as "Insert" may occur in
// several menus because the title tells them apart.
static const char *const menu_file[] = {"New",          "Load",           "Save",
                                        "Save as",      "Import bitmap",  "Generate",
                                        "Ungenerate",   "Close",          zo_winbox_menuseparator,
                                        "Import model", "Import texture", zo_winbox_menuseparator,
                                        "Options",      "View",           zo_winbox_menuseparator,
                                        "Exit"};
static const char *const menu_bitmap[] = {"Insert", "Delete", "Edit"};
static const char *const menu_model[] = {"Insert", "Delete", "Replace"};
static const char *const menu_instance[] = {"Insert", "Delete", "Property"};
static const char *const menu_light[] = {"Insert", "Delete", "Property", "Export"};
static const char *const menu_plugin[] = {"Load", "Close", "Launch"};

static zo_twinboxmenu *createmenu()
{
    zo_twinboxmenu *menu = zo_winbox_createmenu();
    const auto add = [menu](const char *title, const char *const *items, size_t n) {
        for (size_t i = 0; i < n; i++)
            zo_winbox_addmenu(menu, title, items[i]);
    };
// A macro is needed for the count: inside the lambda the list is only a pointer, and sizeof would
// no longer give the size of the array.
#define ADD(title, items) add(title, items, sizeof items / sizeof *items)
    ADD("File", menu_file);
    ADD("Bitmap", menu_bitmap);
    ADD("Model", menu_model);
    ADD("Instanc", menu_instance);
    ADD("Light", menu_light);
    ADD("Plugin", menu_plugin);
#undef ADD
    return menu;
}

// Builds the window from the layout table and returns null if it is refused. The resources keep
// addresses inside v and the builder's record, so the window must be killed before v goes out of
// scope.
zo_twbwindow *zo_wbuilder_editorcreatewindow(zo_twbuilderedit *v)
{
    zo_twbuilder *w = ptr_twbuilder;
    zo_twinboxmenu *menu = createmenu();
    zo_tbitmap *content = zo_winbox_windowcreatebitmap(
        editor_title, EDITOR_SIZEX, EDITOR_SIZEY, menu, zo_winbox_getcolor1(),
        zo_winbox_getcolor2(), zo_winbox_getcolor3());
    zo_twbwindow *win = zo_winbox_windowcreate(editor_title, content, menu, 0, CENTRED, CENTRED);
    if (!win)
        return nullptr; // the refused window freed the picture and the menu
    for (const EditorRow &r : editor_rows) {
        int32_t *value = bound(r, v);
        switch (r.kind) {
        case ROW_BOX:
            zo_winbox_windowcreateboxressource(win, r.name, r.text, r.x, r.y, r.a, r.b, 0);
            break;
        case ROW_BLACK:
            zo_winbox_windowcreateblackboxressource(win, r.name, r.text, r.x, r.y, r.a, r.b, 0);
            break;
        case ROW_GROUP:
            zo_winbox_windowcreategroupboxressource(win, r.name, r.text, r.x, r.y, r.a, r.b, 0);
            break;
        case ROW_LINE:
            zo_winbox_windowcreatelineressource(win, r.name, r.text, r.x, r.y, r.n, 0);
            break;
        case ROW_INT:
            zo_winbox_windowcreateintinputressource(win, r.name, r.text, r.x, r.y, r.n, r.a, r.b,
                                                    value, 0);
            break;
        case ROW_CHECK:
            zo_winbox_windowcreatecheckboxressource(win, r.name, r.text, r.x, r.y, r.a, 0, value,
                                                    0);
            break;
        case ROW_BUTTON:
            zo_winbox_windowcreatebuttonressource(win, r.name, r.text, nullptr, r.x, r.y, 0, 0, 0);
            break;
        case ROW_HSCROLL:
            // The two horizontal scrollers are told apart by their y: the one at 204 moves the
            // texture strip, the one at 142 moves the view. Moving the strip scroller in the table
            // means changing this test, or it would be bound to the view's columns.
            if (r.y == 204)
                zo_winbox_windowcreatehscrollerressource(win, r.name, r.text, r.x, r.y,
                                                         &v->stripmin, &v->stripmax, SCROLL_STEP,
                                                         &v->stripstart, &v->stripinertia, 0);
            else
                zo_winbox_windowcreatehscrollerressource(win, r.name, r.text, r.x, r.y, &v->colmin,
                                                         &v->colmax, SCROLL_STEP, &w->viewx,
                                                         &v->colinertia, 0);
            break;
        case ROW_VSCROLL:
            zo_winbox_windowcreatevscrollerressource(win, r.name, r.text, r.x, r.y, &v->rowmin,
                                                     &v->rowmax, SCROLL_STEP, &w->viewy,
                                                     &v->rowinertia, 0);
            break;
        }
    }
    return win;
}

// ---------------------------------------------------------------------------
// Commands of the window

// One frame of the base drawn from the base editor's camera.
void zo_wbuilder_updateview(zo_tbase *base)
{
    // The steps nest: engine, sound, builder display and base are set up in this order and taken
    // down in reverse. The actors made by zo_wbuilder_installdisplay must exist before the base is
    // installed and the display loop below runs.
    zo_orvandel_installeng3d(0);
    zo_sound_init();
    zo_wbuilder_installdisplay(base);
    zo_base_install(base);
    zo_baseed_updatecamera(base);
    // Switches on the display of all actors, those of the base as well as those just added for the
    // builder's models and instances.
    for (int32_t i = 0; i < zo_base_getnbactor(base); i++)
        zo_actor_setdisplayon(zo_base_getindexedactor(base, i));
    zo_eng3d_clearscreen();
    zo_baseed_display(base);
    zo_base_uninstall(base);
    // Removes the models that the display added. It tests the same enabled flag as the install, so
    // that flag must not change in between.
    zo_wbuilder_uninstalldisplay(base);
    zo_sound_reset();
    zo_orvandel_uninstalleng3d();
}

static void selectmodel(zo_twbuilderblock *b, int32_t slot)
{
    zo_twbuilder *w = ptr_twbuilder;
    const int32_t m = b->model[slot];
    // The fixed words of the longer message take 76 characters, so the extra 128 leave room around
    // a model name shorter than ZO_WBUILDER_TEXTSIZE.
    char text[ZO_WBUILDER_TEXTSIZE + 128];
    if (m < 0 || m >= w->nbmodel) {
        zo_str_copy(text,
                    "Currently no model are present in current bank, do you want to select one?");
    } else {
        zo_str_copy(text, "Currently the model '");
        zo_str_append(text, zo_scn3d_getname(w->model[m]));
        zo_str_append(text, "' in present in current bank, do you want to change it?");
    }
    // Only the answer 0 goes on; any other leaves the slot as it was.
    if (zo_winbox_request(text, CENTRED, CENTRED) != 0)
        return;
    for (int32_t i = 0; i < w->nbmodel; i++)
        zo_winbox_addselect(i, zo_scn3d_getname(w->model[i]), 0);
    int32_t value = 0;
    char chosen[ZO_WBUILDER_TEXTSIZE] = "";
    const int32_t index = zo_winbox_select("Select model", &value, chosen, CENTRED, CENTRED, 1);
    // An index outside the list stores -1, the mark of an empty slot. Leaving the list without a
    // valid choice therefore clears the slot instead of keeping the old model.
    b->model[slot] = index >= 0 && index < w->nbmodel ? index : -1;
}

// Flips the bit of the ceiling side, the floor side or both, depending on the surface modes. Each
// side flips by itself: with both sides on, a hidden ceiling and a shown floor become a shown
// ceiling and a hidden floor. With no surface mode on, nothing changes and refresh sets the check
// box back.
static void toggle(zo_twbuilderblock *b, int32_t ceilingbit, int32_t floorbit)
{
    const int32_t f = ptr_twbuilder->flags;
    if (f & (ZO_WBUILDER_CEILINGMODE | ZO_WBUILDER_CWALLMODE))
        b->flags ^= ceilingbit;
    if (f & (ZO_WBUILDER_FLOORMODE | ZO_WBUILDER_FWALLMODE))
        b->flags ^= floorbit;
}

// Sets the picture index for the surfaces whose mode is on, which can be several at once. The
// block's materials are not touched; zo_wbuilder_installdisplay derives them from these indices.
static void settexture(zo_twbuilderblock *b, int32_t t)
{
    const int32_t f = ptr_twbuilder->flags;
    if (f & ZO_WBUILDER_CEILINGMODE)
        b->ceilingtexture = t;
    if (f & ZO_WBUILDER_CWALLMODE)
        b->cwalltexture = t;
    if (f & ZO_WBUILDER_FLOORMODE)
        b->floortexture = t;
    if (f & ZO_WBUILDER_FWALLMODE)
        b->fwalltexture = t;
}

// The resource handlers in their order; block edits need the cursor block.
static void handle(zo_twbwindow *win, zo_twbuilderedit *v, zo_tbase *base)
{
    zo_twbuilder *w = ptr_twbuilder;
    const auto hit = [win](const char *name) {
        return zo_winbox_windowtestressource(win, name) != 0;
    };
    // The Index input picks the model slot to edit. An index out of range falls back to slot 0, as
    // in refresh and zo_wbuilder_drawview, so that the value shown and the value changed belong to
    // the same slot.
    const int32_t s = v->index >= 0 && v->index < ZO_WBUILDER_NBSLOT ? v->index : 0;
    // every test runs (and clears its flag) whether or not a block is selected
    const bool floor = hit("Floor"), ceiling = hit("Ceiling");
    // The single | is deliberate: || would stop at the first hit and leave the flags of the
    // remaining boxes uncleared for a later pass.
    const bool disp = hit("Disp floor") | hit("Disp ceil") | hit("Disp wall");
    const bool sector = hit("Sector"), portal = hit("Portal"), psiz = hit("Psiz");
    const bool collision = hit("Collision"), prim = hit("Prim"), select = hit("Select model");
    const bool mp[3] = {hit("Mpx"), hit("Mpy"), hit("Mpz")};
    const bool ma[3] = {hit("Max"), hit("May"), hit("Maz")};
    const bool hide = hit("Hide"), twosided = hit("Two sided"), size = hit("Size");
    const bool update = hit("Update view"), move = hit("Move view");
    bool texture[STRIP];
    for (int32_t k = 0; k < STRIP; k++) {
        char name[16] = "Texture";
        zo_str_appenddec(name, k);
        texture[k] = hit(name);
    }
    if (zo_twbuilderblock *b = cursorblock()) {
        if (floor)
            b->floorlevel = v->floor;
        if (ceiling)
            b->ceilinglevel = v->ceiling;
        // The check boxes edit a copy of the whole flags word that refresh read from the block, so
        // storing the word back keeps the other bits.
        if (disp)
            b->flags = v->blockflags;
        if (sector)
            b->sector = v->sector;
        if (portal)
            b->portal = v->portal;
        if (psiz)
            b->portalvalue = v->psiz;
        if (collision)
            zo_winbox_idmodify("Collision id", &b->collision, CENTRED, CENTRED);
        // One input serves both surfaces: with ceiling and floor mode on, both shapes get the
        // value, and with neither on the input has no effect.
        if (prim) {
            if (w->flags & ZO_WBUILDER_CEILINGMODE)
                b->ceilingshape = v->prim;
            if (w->flags & ZO_WBUILDER_FLOORMODE)
                b->floorshape = v->prim;
        }
        if (select)
            selectmodel(b, s);
        // Gathers the per-axis arrays so that one loop serves x, y and z. Only the components
        // whose input was changed are written, and only in slot s.
        int32_t *offsets[3] = {b->modelx, b->modely, b->modelz};
        int32_t *angles[3] = {b->anglex, b->angley, b->anglez};
        const int32_t mpv[3] = {v->mpx, v->mpy, v->mpz}, mav[3] = {v->max, v->may, v->maz};
        for (int32_t k = 0; k < 3; k++) {
            if (mp[k])
                offsets[k][s] = mpv[k];
            if (ma[k])
                angles[k][s] = mav[k];
        }
        if (hide)
            toggle(b, ZO_WBUILDERBLOCK_CEILINGHIDDEN, ZO_WBUILDERBLOCK_FLOORHIDDEN);
        if (twosided)
            toggle(b, ZO_WBUILDERBLOCK_CEILINGTWOSIDED, ZO_WBUILDERBLOCK_FLOORTWOSIDED);
    }
    // The block size belongs to the whole grid, so it is stored even when no block is under the
    // cursor.
    if (size)
        w->blocksize = (float)v->size;
    // The redraw comes after the edits above, so it already shows the values entered in this pass.
    if (update && base)
        zo_wbuilder_updateview(base);
    if (move && base)
        zo_baseed_move(base);
    if (zo_twbuilderblock *b = cursorblock())
        for (int32_t k = 0; k < STRIP; k++) {
            if (!texture[k])
                continue;
            // A click on an unused thumbnail takes the last picture: with 3 pictures and the strip
            // at 0, box 6 gives index 6, which is cut to 2. With no pictures the index becomes -1
            // and nothing is set.
            int32_t t = v->stripstart + k;
            if (t > w->nbbitmap - 1)
                t = w->nbbitmap - 1;
            if (t >= 0)
                settexture(b, t);
        }
}

// The edit values read back from the state.
static void refresh(zo_twbuilderedit *v)
{
    zo_twbuilder *w = ptr_twbuilder;
    // Drops any fraction for display, so 64.5 shows as 64. The record keeps its fraction as long
    // as handle sees no change of the Size input.
    v->size = (int32_t)w->blocksize;
    // Without a block under the cursor the inputs keep the values of the block shown before.
    if (const zo_twbuilderblock *b = cursorblock()) {
        const int32_t s = v->index >= 0 && v->index < ZO_WBUILDER_NBSLOT ? v->index : 0;
        v->blockflags = b->flags;
        v->floor = b->floorlevel;
        v->ceiling = b->ceilinglevel;
        v->sector = b->sector;
        v->portal = b->portal;
        v->psiz = b->portalvalue;
        // When both modes are on, the floor's shape is the one shown, since it is read last. With
        // neither on, the old value stays.
        if (w->flags & ZO_WBUILDER_CEILINGMODE)
            v->prim = b->ceilingshape;
        if (w->flags & ZO_WBUILDER_FLOORMODE)
            v->prim = b->floorshape;
        v->mpx = b->modelx[s], v->mpy = b->modely[s], v->mpz = b->modelz[s];
        v->max = b->anglex[s], v->may = b->angley[s], v->maz = b->anglez[s];
    }
    v->stripmax = w->nbbitmap - 1;
}

static void drawstrip(zo_twbwindow *win, zo_twbuilderedit *v)
{
    zo_twbuilder *w = ptr_twbuilder;
    // The order of the two clamps matters. With 5 pictures the first gives 5 - 8 = -3 and the
    // second brings that to 0, while with 20 pictures the strip stops at 12. The scroller's
    // inertia value is moved along with its position.
    if (v->stripstart > w->nbbitmap - STRIP)
        v->stripstart = v->stripinertia = w->nbbitmap - STRIP;
    if (v->stripstart < 0)
        v->stripstart = v->stripinertia = 0;
    for (int32_t k = 0; k < STRIP && v->stripstart + k < w->nbbitmap; k++) {
        zo_tbitmap *source = w->bitmap[v->stripstart + k];
        // Empty picture entries leave their box black but keep their place, so box k still stands
        // for index stripstart + k.
        if (!source)
            continue;
        char name[16] = "Texture";
        zo_str_appenddec(name, k);
        // Scaling changes the bitmap itself, so it is done on a copy that is freed after drawing,
        // and the builder's picture keeps its size.
        zo_tbitmap *copy = zo_bitmap_copy(source);
        if (!copy)
            continue;
        zo_bitmap_changesize(copy, THUMB, THUMB);
        zo_screen_drawbitmap(zo_winbox_windowgetrealposxressource(win, name) + VIEW_MARGIN,
                             zo_winbox_windowgetrealposyressource(win, name) + VIEW_MARGIN, copy, 0,
                             WHITE, WHITE, WHITE, WHITE);
        zo_bitmap_free(copy);
    }
}

// The pointer inside the block editor's screen rectangle (edges included) with the left
// button held; its offsets from the box's corner.
static bool inblockeditor(zo_twbwindow *win, int32_t *ox, int32_t *oy)
{
    // With the button up the offsets are not written, so callers may use them only after a true
    // result.
    const int32_t button = zo_mouse_getleftbutton();
    if (button != BUTTON_PRESSED && button != BUTTON_HELD)
        return false;
    static const char box[] = "Blockeditor";
    *ox = zo_mouse_getposx() - zo_winbox_windowgetrealposxressource(win, box);
    *oy = zo_mouse_getposy() - zo_winbox_windowgetrealposyressource(win, box);
    return *ox >= 0 && *oy >= 0 && *ox <= zo_winbox_windowgetsizexressource(win, box) &&
           *oy <= zo_winbox_windowgetsizeyressource(win, box);
}

int32_t zo_wbuilder_editormenu(zo_twinboxmenu *menu, int32_t code, zo_twbuilderedit *v,
                               zo_tbase *base)
{
    // Runs at most one command for the menu code and returns 1 only for Exit, which ends the
    // launch loop.
    bool exitnow = false;
    zo_twbuilder *w = ptr_twbuilder;
    const auto is = [menu, code](const char *title, const char *item) {
        // Codes of 0 or less match no command, which covers the first pass of the loop, where
        // nothing has been chosen yet.
        return code > 0 && zo_winbox_getmenu(menu, title, item) == code;
    };
    if (is("File", "New")) {
        zo_wbuilder_new();
        // The scroll limits are copies of the grid size, so they are set again for the new grid.
        // The file name is cleared because the new grid belongs to no file yet.
        v->colmax = w->columns;
        v->rowmax = w->rows;
        w->file[0] = 0;
    } else if (is("File", "Load")) {
        zo_wbuilder_editorload();
    } else if (is("File", "Save")) {
        zo_wbuilder_editorsave();
    } else if (is("File", "Save as")) {
        zo_wbuilder_editorsaveas();
    } else if (is("File", "Import bitmap")) {
        zo_wbuilder_importbitmap(nullptr);
    } else if (is("File", "Generate")) {
        zo_wbuilder_generate(base);
        // With the flag clear, the install and uninstall of the builder's display return at once,
        // so its models are not added on top of the generated result. Ungenerate sets the flag
        // again.
        w->flags &= ~ZO_WBUILDER_ENABLED;
    } else if (is("File", "Ungenerate")) {
        zo_wbuilder_ungenerate(base);
        w->flags |= ZO_WBUILDER_ENABLED;
    } else if (is("File", "Close")) {
        zo_wbuilder_free();
    } else if (is("File", "Import model")) {
        zo_wbuilder_importmodeldialog();
    } else if (is("File", "Import texture")) {
        zo_wbuilder_importtexturedialog();
    } else if (is("File", "Options")) {
        zo_orvandel_option();
    } else if (is("File", "View")) {
        zo_baseed_move(base);
    } else if (is("File", "Exit")) {
        exitnow = true;
    } else if (is("Bitmap", "Insert")) {
        zo_wbuilder_bitmapinsert();
    } else if (is("Bitmap", "Delete")) {
        zo_wbuilder_bitmapdelete();
    } else if (is("Bitmap", "Edit")) {
        zo_wbuilder_bitmapedit();
    } else if (is("Model", "Insert")) {
        zo_wbuilder_modelinsert();
    } else if (is("Model", "Delete")) {
        zo_wbuilder_modeldelete();
    } else if (is("Model", "Replace")) {
        zo_wbuilder_modelreplace();
    } else if (is("Instanc", "Insert")) {
        zo_wbuilder_instanceinsert(base);
    } else if (is("Instanc", "Delete")) {
        zo_wbuilder_instancedelete();
    } else if (is("Instanc", "Property")) {
        zo_wbuilder_instanceproperty(base);
    } else if (is("Light", "Insert")) {
        zo_wbuilder_lightinsert(base);
    } else if (is("Light", "Delete")) {
        zo_wbuilder_lightdelete();
    } else if (is("Light", "Property")) {
        zo_wbuilder_lightproperty(base);
    } else if (is("Light", "Export")) {
        zo_wbuilder_lightexport(base);
    } else if (is("Plugin", "Load")) {
        zo_orvandel_pluginload();
    } else if (is("Plugin", "Close")) {
        zo_orvandel_pluginclose();
    } else if (is("Plugin", "Launch")) {
        zo_orvandel_pluginlaunch("", nullptr, nullptr, nullptr);
    }
    return exitnow ? 1 : 0;
}

void zo_wbuilder_launch(zo_tbase *base)
{
    zo_twbuilder *w = ptr_twbuilder;
    // The editor needs a base that already has a world; without one the call does nothing.
    if (!base || !zo_base_getworld3d(base))
        return;
    // Copy mode starts switched off, so a drag in a newly opened window moves the cursor without
    // changing blocks.
    w->flags &= ~ZO_WBUILDER_COPYMODE;
    w->file[0] = 0;
    // Zeroes all edit values, including the lower scroll limits that are not set below. The window
    // holds addresses inside v, which is why v lives here for the whole loop.
    zo_twbuilderedit v{};
    v.stripmax = w->nbbitmap - 1;
    v.colmax = w->columns;
    v.rowmax = w->rows;
    v.colinertia = w->viewx;
    v.rowinertia = w->viewy;
    zo_twbwindow *win = zo_wbuilder_editorcreatewindow(&v);
    if (!win)
        return;
    int32_t code = 0;
    for (;;) {
        // The code comes from the poll at the end of the pass before, so a command takes effect
        // before the state is read and drawn again.
        if (zo_wbuilder_editormenu(win->menu, code, &v, base))
            break;
        int32_t ox, oy;
        if (inblockeditor(win, &ox, &oy)) {
            const int32_t pc = w->cursorx, pr = w->cursory;
            w->cursorx = zo_wbuilder_pickview(ox);
            w->cursory = zo_wbuilder_pickview(oy);
            // Copies only when the cursor enters another square, from the square it left. A drag
            // over A, B and C copies A to B and then B to C, which spreads A's values along the
            // path. Squares that a fast drag jumps over are not filled: moving from column 3 to 7
            // changes only column 7.
            if ((w->flags & ZO_WBUILDER_COPYMODE) && (pc != w->cursorx || pr != w->cursory)) {
                zo_twbuilderblock *from = zo_wbuilder_getviewblock(pc, pr);
                zo_twbuilderblock *to = cursorblock();
                if (from && to)
                    zo_wbuilder_copyblock(from, to, w->flags);
            }
        }
        handle(win, &v, base);
        refresh(&v);
        zo_winbox_windowdisplay(win);
        static const char box[] = "Blockeditor";
        const int32_t bx = zo_winbox_windowgetrealposxressource(win, box);
        const int32_t by = zo_winbox_windowgetrealposyressource(win, box);
        zo_wbuilder_drawview(bx, by, v.index);
        // Drawn after the view so that the cursor stays visible on top of its block.
        fill(bx + VIEW_MARGIN + CELL * w->cursorx, by + VIEW_MARGIN + CELL * w->cursory, CELL, CELL,
             WHITE, WHITE, WHITE);
        drawstrip(win, &v);
        int32_t px = -1, py = -1;
        if (inblockeditor(win, &ox, &oy)) {
            zo_mouse_displaydynamic();
            code = zo_winbox_windowtestdynamic(win, &px, &py);
        } else {
            code = zo_winbox_windowtest(win, &px, &py);
        }
        // A code of -1 ends the loop just as Exit does, and both ways go through the one
        // windowkill below, while v still exists.
        if (code == -1)
            break;
    }
    zo_winbox_windowkill(win);
}
