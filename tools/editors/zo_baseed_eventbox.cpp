// The base editor's event box operations: boxes inserted and copied to the insertion
// point, deleted, loaded and saved as event box files, and the event box property window.
#include <initializer_list>

#include "engine/base/zo_base.h"
#include "engine/base/zo_base_run.h"
#include "engine/base/zo_eventbox.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/media/zo_keyboard.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/editors/zo_baseed.h"

// Creates, places, deletes, loads and saves the event boxes of a base, and edits one of them in a
// property window. Boxes are addressed by index, and an index of -1 makes choose ask the user for
// one. New and copied boxes share addplaced, which ends in the property window. That window works
// on an integer snapshot of the box: one function fills it, another binds the inputs to its
// members, and applybox writes the used inputs into the box. The snapshot is then read again, so
// that drags and other actions show up in the inputs.
enum {
    CENTRED = -1,
    BOX_SIZEX = 305,
    BOX_SIZEY = 67,
    NAME_WIDTH = 64,
    BOX_LINE = 304,
    POS_WIDTH = 10,
    POS_MIN = -2147483647,
    POS_MAX = 2147483646,
    HALFSIZE_WIDTH = 5,
    HALFSIZE_MAX = 32767,
    ANG_WIDTH = 5,
    ANG_LIMIT = 8192,
    // The other type is the plain 0 that the Cube checkbox carries.
    TYPE_SPHERE = 1,
};

static const char box_select[] = "Select eventbox";

// Row label callback for zo_baseed_picklist, which is given the number of boxes along with it.
static const char *boxname(zo_tbase *base, int32_t index)
{
    return zo_eventbox_getname(zo_base_getindexedeventbox(base, index));
}

// Answers the box at the index, or null when there is none, which the callers take as nothing to
// do. A picked index is written back through the pointer, because deletion and the property window
// need the index itself afterwards.
static zo_teventbox *choose(zo_tbase *base, int32_t *index)
{
    if (*index == -1)
        *index = zo_baseed_picklist(base, box_select, zo_base_getnbeventbox(base), boxname);
    return zo_base_getindexedeventbox(base, *index);
}

// Adds the box at the insertion point and opens its window.
static void addplaced(zo_tbase *base, zo_teventbox *box)
{
    // The box joins the base before it is placed, and from then on it is reached through the
    // base's list.
    zo_base_inserteventbox(base, box);
    float x, y, z;
    zo_baseed_getinsertionpoint(base, ptr_tbaseed->cursormode, &x, &y, &z);
    zo_eventbox_setfirstpos(box, x, y, z);
    // The property window takes an index, so the new box is searched for by its pointer. Nothing
    // is assumed about where in the list the base put it, and no window opens if it is not found.
    for (int32_t i = 0; i < zo_base_getnbeventbox(base); i++)
        if (zo_base_getindexedeventbox(base, i) == box) {
            zo_baseed_eventboxproperty(base, i);
            return;
        }
}

void zo_baseed_eventboxinsert(zo_tbase *base)
{
    if (base)
        addplaced(base, zo_eventbox_new());
}

void zo_baseed_eventboxcopy(zo_tbase *base, int32_t index)
{
    if (!base)
        return;
    // The parameter is a local copy, so replacing -1 by the picked index does not reach the
    // caller.
    if (zo_teventbox *box = choose(base, &index))
        addplaced(base, zo_eventbox_copy(box));
}

void zo_baseed_eventboxdelete(zo_tbase *base, int32_t index)
{
    if (!base)
        return;
    // The box is only tested here. The deletion takes the index, which choose may just have
    // replaced.
    if (choose(base, &index))
        zo_base_deleteeventbox(base, index);
}

void zo_baseed_eventboxload(zo_tbase *base, const char *file)
{
    if (!base)
        return;
    char name[ZO_STR_SIZE];
    if (!zo_baseed_commandfile(name, file, "Load eventbox", "evb"))
        return;
    // The box is inserted as loaded: unlike a new or copied one, it is not moved to the insertion
    // point and no window opens. A failed load leaves the base as it was.
    if (zo_teventbox *box = zo_eventbox_load(name))
        zo_base_inserteventbox(base, box);
}

void zo_baseed_eventboxsave(zo_tbase *base, int32_t index, const char *file)
{
    if (!base)
        return;
    // The box is settled before the file name, so nobody is asked for a file when there is no box
    // to save.
    zo_teventbox *box = choose(base, &index);
    if (!box)
        return;
    char name[ZO_STR_SIZE];
    // The save runs only when a file name was obtained, so a cancelled name is not reported as a
    // failure. Any answer but 0 from the save is.
    if (zo_baseed_commandfile(name, file, "Save eventbox", "evb") &&
        zo_eventbox_save(box, name) != 0)
        zo_baseed_notsaved("Eventbox", name);
}

// ---------------------------------------------------------------------------
// Property window

void zo_baseed_eventboxwindowread(zo_teventbox *box, zo_tbaseedeventboxwindow *v)
{
    // Fills everything in the snapshot that mirrors the box. The axis mask is left alone, as it
    // belongs to the window, so the ticks survive each refresh.
    zo_str_copy(v->name, zo_eventbox_getname(box));
    float p[3], s[3];
    zo_eventbox_getfirstpos(box, &p[0], &p[1], &p[2]);
    zo_eventbox_getsize(box, &s[0], &s[1], &s[2]);
    for (int32_t a = 0; a < 3; a++) {
        // The cast drops the fraction towards zero: 12.75 is shown as 12 and -0.5 as 0. The box
        // keeps its exact value until an input of the same group is used.
        v->pos[a] = (int32_t)p[a];
        v->size[a] = (int32_t)s[a];
    }
    zo_eventbox_getang(box, &v->ang[0], &v->ang[1], &v->ang[2]);
    v->type = zo_eventbox_gettype(box);
    v->id = zo_eventbox_getcollisionid(box);
}

// The inputs receive addresses inside v, so v must live as long as the window. The resource names
// are also the keys that applybox tests, so a name changed here has to change there too. Answers
// null when the window could not be opened.
zo_twbwindow *zo_baseed_eventboxwindowcreate(zo_tbase *base, zo_tbaseedeventboxwindow *v)
{
    zo_twbwindow *w = zo_baseed_propertyopen(base, "Eventbox property", BOX_SIZEX, BOX_SIZEY, 1);
    if (!w)
        return nullptr;
    zo_winbox_windowcreatecharinputressource(w, "Name", "Name", 2, 2, NAME_WIDTH, v->name, 0);
    zo_winbox_windowcreatelineressource(w, "Line", "", 2, 14, BOX_LINE, 0);
    static const char *const posnames[3] = {"Posx", "Posy", "Posz"};
    static const char *const sizenames[3] = {"Sizex", "Sizey", "Sizez"};
    static const char *const angnames[3] = {"Angx", "Angy", "Angz"};
    static const char *const movenames[3] = {"Move x", "Move y", "Move z"};
    for (int32_t a = 0; a < 3; a++) {
        // One row for each axis, at y 19, 31 and 43.
        const int32_t y = 19 + 12 * a;
        zo_winbox_windowcreateintinputressource(w, posnames[a], posnames[a], 2, y, POS_WIDTH,
                                                POS_MIN, POS_MAX, &v->pos[a], 0);
        zo_winbox_windowcreateintinputressource(w, sizenames[a], sizenames[a], 79, y,
                                                HALFSIZE_WIDTH, 0, HALFSIZE_MAX, &v->size[a], 0);
        zo_winbox_windowcreateintinputressource(w, angnames[a], angnames[a], 130, y, ANG_WIDTH,
                                                -ANG_LIMIT, ANG_LIMIT, &v->ang[a], 0);
        // The three checkboxes share one mask, with bit 1 << a for axis a: x is 1, y is 2 and z is
        // 4. A mask of 5 therefore means x and z.
        zo_winbox_windowcreatecheckboxressource(w, movenames[a], movenames[a], 197, y, 1 << a, 0,
                                                &v->mask, 0);
    }
    // Cube and Sphere are bound to the same variable with the values 0 and 1 and no bit mask, so
    // they are two choices for one type and not two separate flags.
    zo_winbox_windowcreatecheckboxressource(w, "Cube", "Cube", 259, 19, 0, 0, &v->type, 0);
    zo_winbox_windowcreatecheckboxressource(w, "Sphere", "Sphere", 259, 29, 0, TYPE_SPHERE,
                                            &v->type, 0);
    zo_winbox_windowcreatebuttonressource(w, "Id", "Id", nullptr, 244, 42, 0, 0, 0);
    zo_winbox_windowcreatebuttonressource(w, "Edit field", "Edit field", nullptr, 259, 42, 0, 0, 0);
    static const struct {
        const char *name;
        int32_t x;
    } buttons[] = {{"Move", 2},         {"Size", 25},         {"Rotate", 48},  {"Goto camera", 79},
                   {"Find floor", 130}, {"Cursor cast", 177}, {"Locate", 228}, {"Copy field", 259}};
    for (const auto &b : buttons)
        zo_winbox_windowcreatebuttonressource(w, b.name, b.name, nullptr, b.x, 55, 0, 0, 0);
    return w;
}

namespace
{
// The values travel as plain integers to zo_baseed_eventboxdragstep, which compares them with 1
// and 2, so the order of the names must stay.
enum class dragkind { move, size, rotate };
// What a drag works on. It holds the index and not the box pointer, so each step looks the box up
// again.
struct dragtarget {
    int32_t index;
    dragkind kind;
};
} // namespace

// Applies one drag step of delta units: kind 1 resizes, kind 2 rotates and any other kind moves.
// The values are read from the box, changed on one axis and written back together, so the other
// two axes keep their exact values. Resizing a cube of size 10, 20, 30 by 5 on axis 1 gives 10,
// 25, 30.
void zo_baseed_eventboxdragstep(zo_teventbox *box, int32_t kind, int32_t axis, int32_t delta)
{
    if (!box)
        return;
    if (kind == 1) {
        if (zo_eventbox_gettype(box) == TYPE_SPHERE) {
            zo_eventbox_setradius(box, zo_eventbox_getradius(box) + (float)delta);
            return;
        }
        // Tested after the sphere case, which needs no axis. For a cube, an axis outside 0 to 2
        // would index past the array.
        if (axis < 0 || axis > 2)
            return;
        float s[3];
        zo_eventbox_getsize(box, &s[0], &s[1], &s[2]);
        s[axis] += (float)delta;
        zo_eventbox_setsize(box, s[0], s[1], s[2]);
    } else if (axis >= 0 && axis <= 2) {
        if (kind == 2) {
            int32_t a[3];
            zo_eventbox_getang(box, &a[0], &a[1], &a[2]);
            a[axis] += delta;
            zo_eventbox_setang(box, a[0], a[1], a[2]);
        } else {
            float p[3];
            zo_eventbox_getfirstpos(box, &p[0], &p[1], &p[2]);
            p[axis] += (float)delta;
            zo_eventbox_setfirstpos(box, p[0], p[1], p[2]);
        }
    }
}

static void dragbox(zo_tbase *base, void *user, int32_t axis, int32_t delta)
{
    const dragtarget *d = (const dragtarget *)user;
    // The lookup may answer null, which the step function accepts and ignores.
    zo_baseed_eventboxdragstep(zo_base_getindexedeventbox(base, d->index), (int32_t)d->kind, axis,
                               delta);
}

// Carries out whatever was used in the window since the last wait. The tests are independent of
// each other, so one call can handle several inputs, in the order written here.
static void applybox(zo_tbase *base, zo_twbwindow *w, int32_t index, zo_tbaseedeventboxwindow *v)
{
    zo_teventbox *box = zo_base_getindexedeventbox(base, index);
    // Every branch below ends with this call, even one such as Locate that leaves the box as it
    // was.
    const auto changed = [&]() { zo_baseed_propertychanged(w); };
    if (zo_winbox_windowtestressource(w, "Name")) {
        zo_eventbox_setname(box, v->name);
        changed();
    }
    static const char *const posnames[3] = {"Posx", "Posy", "Posz"};
    static const char *const sizenames[3] = {"Sizex", "Sizey", "Sizez"};
    static const char *const angnames[3] = {"Angx", "Angy", "Angz"};
    for (const char *n : posnames)
        if (zo_winbox_windowtestressource(w, n)) {
            // All three coordinates come from the integer snapshot, whichever one was edited. With
            // a box at 12.75, 3.5, 0, entering 8 for Posz stores 12, 3, 8.
            zo_eventbox_setfirstpos(box, (float)v->pos[0], (float)v->pos[1], (float)v->pos[2]);
            changed();
        }
    for (const char *n : sizenames)
        if (zo_winbox_windowtestressource(w, n)) {
            zo_eventbox_setsize(box, (float)v->size[0], (float)v->size[1], (float)v->size[2]);
            changed();
        }
    for (const char *n : angnames)
        if (zo_winbox_windowtestressource(w, n)) {
            zo_eventbox_setang(box, v->ang[0], v->ang[1], v->ang[2]);
            changed();
        }
    for (const char *n : {"Cube", "Sphere"})
        if (zo_winbox_windowtestressource(w, n)) {
            // The checkbox has already put its value into the snapshot, so both names lead to the
            // same assignment.
            zo_eventbox_settype(box, v->type);
            changed();
        }
    if (zo_winbox_windowtestressource(w, "Id")) {
        int32_t id = zo_eventbox_getcollisionid(box);
        // The dialog edits a local copy that starts with the present id, so leaving it unchanged
        // writes the same id back.
        zo_winbox_idmodify("Collision id", &id, CENTRED, CENTRED);
        zo_eventbox_setcollisionid(box, id);
        changed();
    }
    static const struct {
        const char *name;
        dragkind kind;
    } drags[] = {{"Move", dragkind::move}, {"Size", dragkind::size}, {"Rotate", dragkind::rotate}};
    for (const auto &dr : drags)
        if (zo_winbox_windowtestressource(w, dr.name)) {
            // The target is a local whose address goes to the drag mode, so it is valid only until
            // that call returns.
            dragtarget d = {index, dr.kind};
            // a sphere's size drag changes the radius whatever the axis, so it runs with
            // an axis even when none is ticked
            const bool radius = dr.kind == dragkind::size && v->type == TYPE_SPHERE;
            zo_baseed_dragmode(base, radius && v->mask == 0 ? 1 : v->mask, dragbox, &d, 1);
            changed();
        }
    float p[3];
    if (zo_winbox_windowtestressource(w, "Goto camera")) {
        zo_baseed_gotocamera(base, &p[0], &p[1], &p[2]);
        zo_eventbox_setfirstpos(box, p[0], p[1], p[2]);
        changed();
    }
    if (zo_winbox_windowtestressource(w, "Find floor")) {
        zo_eventbox_getfirstpos(box, &p[0], &p[1], &p[2]);
        float floory;
        // Only the height is replaced, x and z are passed back as read. When no floor is found,
        // the box stays where it is.
        if (zo_baseed_findfloor(base, p[0], p[1], p[2], &floory))
            zo_eventbox_setfirstpos(box, p[0], floory, p[2]);
        changed();
    }
    if (zo_winbox_windowtestressource(w, "Cursor cast")) {
        // The coordinates are used only after a successful cast, since p may hold nothing
        // meaningful otherwise.
        if (zo_baseed_cursorcast(base, &p[0], &p[1], &p[2]))
            zo_eventbox_setfirstpos(box, p[0], p[1], p[2]);
        changed();
    }
    if (zo_winbox_windowtestressource(w, "Locate")) {
        zo_eventbox_getfirstpos(box, &p[0], &p[1], &p[2]);
        zo_baseed_locate(base, p[0], p[1], p[2]);
        changed();
    }
    if (zo_winbox_windowtestressource(w, "Copy field")) {
        zo_teventbox *other = zo_base_getindexedeventbox(
            base, zo_baseed_picklist(base, box_select, zo_base_getnbeventbox(base), boxname));
        if (other) {
            // The copy is made before the old field is freed, because the user may pick this same
            // box. Its field is then both source and target, and freeing first would copy from
            // released memory.
            zo_tfield *copy = zo_field_copy(zo_eventbox_getfield(other));
            zo_field_free(zo_eventbox_getfield(box));
            zo_eventbox_setfield(box, copy);
        }
        changed();
    }
    if (zo_winbox_windowtestressource(w, "Edit field")) {
        // No free is needed here, unlike in Copy field. The editor takes the field over and
        // answers the one to keep, or null after freeing an empty one, so its answer must always
        // be stored.
        zo_eventbox_setfield(
            box, zo_baseed_editfieldwindow(zo_eventbox_getfield(box), "Eventbox field"));
        changed();
    }
}

void zo_baseed_eventboxproperty(zo_tbase *base, int32_t index)
{
    if (!base)
        return;
    zo_teventbox *box = choose(base, &index);
    if (!box)
        return;
    zo_tbaseedeventboxwindow v{};
    // All three axes start ticked, 1 + 2 + 4, so a drag works at once on any of them.
    v.mask = 7;
    zo_baseed_eventboxwindowread(box, &v);
    zo_twbwindow *w = zo_baseed_eventboxwindowcreate(base, &v);
    if (!w)
        return;
    zo_winbox_windowdisplay(w);
    while (zo_baseed_propertywait(w) != -1) {
        zo_keyboard_inkey();
        applybox(base, w, index, &v);
        // The box is fetched again by index after each round of actions, and the loop ends if it
        // is no longer there.
        box = zo_base_getindexedeventbox(base, index);
        if (!box)
            break;
        // Drags, floor search and the other buttons change the box directly, so the snapshot is
        // refreshed before the window is drawn again.
        zo_baseed_eventboxwindowread(box, &v);
        zo_winbox_windowdisplay(w);
    }
    zo_winbox_windowkill(w);
}
