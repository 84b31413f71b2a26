// The base editor's key path operations: paths created, imported from a scene's camera,
// deleted, loaded, saved and copied, keys inserted and deleted, the path and path key
// property windows, and tessellation.
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_base_run.h"
#include "engine/base/zo_path.h"
#include "engine/data/zo_str.h"
#include "engine/media/zo_keyboard.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/editors/zo_baseed.h"

// Creates, edits and stores the key paths of a base. Commands resolve an index of -1 through a
// pick list and then work on the path pointer, while the drag callbacks receive indexes and look
// the path up again on each call. New and imported paths go into the base first and are then
// opened in the property window by the index found for them. Both property windows edit a copy of
// the values and write to the path when a control tests true. Angles are masked to 0 to 8191
// before they are stored in a key.
enum {
    CENTRED = -1,
    PATH_SIZEX = 202,
    PATH_SIZEY = 49,
    KEY_SIZEX = 235,
    KEY_SIZEY = 67,
    NAME_WIDTH = 40,
    INDEX_WIDTH = 48,
    KEY_LINE = 233,
    SPEED_WIDTH = 5,
    SPEED = 256,
    SPEED_MAX = 65535,
    POS_WIDTH = 10,
    POS_MIN = -2147483647,
    POS_MAX = 2147483646,
    ANG_WIDTH = 5,
    ANG_MASK = 8191,
    DISTANCE = 50,
    DISTANCE_MAX = 65536,
};

static const char path_select[] = "Select path";
static const char new_path[] = "New path";

// Callback that gives the pick list its text for a path index.
static const char *pathname(zo_tbase *base, int32_t index)
{
    return zo_path_getname(zo_base_getindexedpath(base, index));
}

// The chosen path: the index, or the pick list for -1; null when none.
static zo_tpath *choose(zo_tbase *base, int32_t *index, const char *title)
{
    // The caller's index is overwritten with the picked one, and commands that go on by index,
    // such as delete and copy, depend on that. The base is not tested here, so callers do it
    // first.
    if (*index == -1)
        *index = zo_baseed_picklist(base, title, zo_base_getnbpath(base), pathname);
    return zo_base_getindexedpath(base, *index);
}

// The unsorted list "Key 0", "Key 1", ... with "Key last" after them when asked: the
// chosen entry or -1.
static int32_t pickkey(zo_tpath *path, const char *title, bool last)
{
    // The list stays unsorted so that an entry's position is its key number. With 3 keys the
    // entries are 0 to 2 and "Key last" is 3, the position just behind the final key. The result
    // is not checked here; callers compare it with the key count.
    const int32_t count = zo_path_getnbkey(path);
    for (int32_t k = 0; k < count; k++) {
        char text[ZO_STR_SIZE];
        zo_str_copy(text, "Key ");
        zo_str_appenddec(text, k);
        zo_winbox_addselect(0, text, 0);
    }
    if (last)
        zo_winbox_addselect(0, "Key last", 0);
    return zo_winbox_select(title, nullptr, nullptr, CENTRED, CENTRED, 0);
}

// Key k at the insertion point, turned as the camera looks (no roll).
static void placekey(zo_tbase *base, zo_tpath *path, int32_t k)
{
    float x, y, z;
    zo_baseed_getinsertionpoint(base, ptr_tbaseed->cursormode, &x, &y, &z);
    const int32_t *a = ptr_tbaseed->cameraang;
    // The mask wraps an angle into one turn: 8192 becomes 0 and -1 becomes 8191.
    zo_path_setkey(path, k, x, y, z, a[0] & ANG_MASK, a[1] & ANG_MASK, 0);
}

// Where the base holds the path (an insertion may replace a path of the same name in
// place rather than append).
static int32_t indexof(zo_tbase *base, zo_tpath *path)
{
    // Compares pointers and not names. A result of -1 would make zo_baseed_pathproperty show its
    // pick list.
    for (int32_t i = 0; i < zo_base_getnbpath(base); i++)
        if (zo_base_getindexedpath(base, i) == path)
            return i;
    return -1;
}

void zo_baseed_pathinsert(zo_tbase *base)
{
    if (!base)
        return;
    zo_tpath *path = zo_path_new();
    zo_base_insertpath(base, path);
    zo_path_setname(path, new_path);
    zo_path_setanimationspeed(path, SPEED);
    // The key has to exist before placekey can set it, and it gives the new path a position of its
    // own from the start.
    zo_path_insertkey(path, 0);
    placekey(base, path, 0);
    zo_baseed_pathproperty(base, indexof(base, path));
}

void zo_baseed_pathimport(zo_tbase *base)
{
    if (!base)
        return;
    char name[ZO_STR_SIZE] = "";
    zo_winbox_fileselect("Select scene", "scn", name, CENTRED, CENTRED);
    // The name starts out empty, so an empty name after the dialog means nothing was chosen.
    if (!name[0])
        return;
    zo_tscn3d *scene = zo_scn3d_load(name);
    if (!scene)
        return;
    // A path is made only from a scene with camera animation. Without one the scene is just freed
    // and the base stays as it was.
    if (zo_scn3d_getnbcameraanim(scene) != 0) {
        zo_tpath *path = zo_path_new();
        zo_path_importscn3d(path, scene);
        zo_base_insertpath(base, path);
        zo_path_setname(path, new_path);
        zo_path_setanimationspeed(path, SPEED);
        // The keys were taken over by the import above, so the scene can go before the window
        // opens and does not stay loaded while the user edits.
        zo_scn3d_free(scene);
        zo_baseed_pathproperty(base, indexof(base, path));
        return;
    }
    zo_scn3d_free(scene);
}

void zo_baseed_pathdelete(zo_tbase *base, int32_t index)
{
    if (!base)
        return;
    // choose has put the picked index into the variable by the time the deletion uses it.
    if (choose(base, &index, "Select path to delete"))
        zo_base_deletepath(base, index);
}

void zo_baseed_pathload(zo_tbase *base, const char *file)
{
    if (!base)
        return;
    char name[ZO_STR_SIZE];
    if (!zo_baseed_commandfile(name, file, "Load path", "pth"))
        return;
    // The loaded path is handed to the base and not freed here. A file that does not load gives
    // null and leaves the base alone.
    if (zo_tpath *path = zo_path_load(name))
        zo_base_insertpath(base, path);
}

void zo_baseed_pathsave(zo_tbase *base, int32_t index, const char *file)
{
    if (!base)
        return;
    zo_tpath *path = choose(base, &index, path_select);
    if (!path)
        return;
    char name[ZO_STR_SIZE];
    // The path is written only when there is a name, and a result other than 0 is reported as not
    // saved.
    if (zo_baseed_commandfile(name, file, "Save path", "pth") && zo_path_save(path, name) != 0)
        zo_baseed_notsaved("Path", name);
}

void zo_baseed_pathcopy(zo_tbase *base, int32_t index)
{
    if (!base)
        return;
    if (choose(base, &index, "Select path to copy"))
        zo_base_copypath(base, index);
}

void zo_baseed_pathinsertkey(zo_tbase *base, int32_t index)
{
    if (!base)
        return;
    zo_tpath *path = choose(base, &index, path_select);
    if (!path)
        return;
    const int32_t k = pickkey(path, "Select path key to insert", true);
    // The key count itself is allowed, unlike in the delete and edit commands, because "Key last"
    // stands for it and inserts behind the final key.
    if (k < 0 || k > zo_path_getnbkey(path))
        return;
    zo_path_insertkey(path, k);
    placekey(base, path, k);
    // Uses the resolved index and the new key's number, so the key window opens without asking
    // again.
    zo_baseed_pathkeyproperty(base, index, k);
}

void zo_baseed_pathdeletekey(zo_tbase *base, int32_t index)
{
    if (!base)
        return;
    zo_tpath *path = choose(base, &index, path_select);
    if (!path || zo_path_getnbkey(path) <= 1)
        return;
    for (;;) {
        // Listed again on each turn because a deletion changes the key numbers. The loop ends when
        // the choice is no existing key.
        const int32_t k = pickkey(path, "Select path key to delete", false);
        if (k < 0 || k >= zo_path_getnbkey(path))
            return;
        zo_path_deletekey(path, k);
    }
}

void zo_baseed_pathtessellate(zo_tbase *base, int32_t index)
{
    if (!base)
        return;
    zo_tpath *path = choose(base, &index, path_select);
    if (!path)
        return;
    int32_t distance = DISTANCE;
    // The dialog works on whole numbers, starts at 50 and has 1 as its lower limit, so a distance
    // of 0 cannot be entered.
    zo_winbox_modify("Distance max", &distance, 1, DISTANCE_MAX, CENTRED, CENTRED);
    zo_path_tessellate(path, (float)distance);
}

// ---------------------------------------------------------------------------
// Path property window

// Translates every key so that key 0 lies at (x, y, z); nothing without keys.
static void movekey0to(zo_tpath *path, float x, float y, float z)
{
    // Without this test key 0 would be read from an empty path.
    if (zo_path_getnbkey(path) < 1)
        return;
    float p[3];
    int32_t a[3];
    zo_path_getkey(path, 0, &p[0], &p[1], &p[2], &a[0], &a[1], &a[2]);
    // The move is relative, so the offset is target minus key 0. With key 0 at (10, 0, 5) and a
    // target of (12, 0, 5) the whole path shifts by (2, 0, 0) and keeps its shape.
    zo_path_move(path, x - p[0], y - p[1], z - p[2]);
}

// Callback for zo_baseed_dragmode. The user pointer must point to the path's index as an int32_t,
// and the path is looked up on each call, so one that is gone ends the call without effect.
static void dragpath(zo_tbase *base, void *user, int32_t axis, int32_t delta)
{
    zo_tpath *path = zo_base_getindexedpath(base, *(const int32_t *)user);
    if (!path)
        return;
    float d[3] = {0.0f, 0.0f, 0.0f};
    // Each call moves along one axis, with axis 0 to 2 standing for x, y and z.
    d[axis] = (float)delta;
    zo_path_move(path, d[0], d[1], d[2]);
}

// Binds the controls to v, which must outlive the window. The resource names are what applypath
// tests by, so both places have to agree.
zo_twbwindow *zo_baseed_pathwindowcreate(zo_tbase *base, zo_tbaseedpathwindow *v)
{
    zo_twbwindow *w = zo_baseed_propertyopen(base, "Path property", PATH_SIZEX, PATH_SIZEY, 0);
    if (!w)
        return nullptr;
    zo_winbox_windowcreatecharinputressource(w, "Name", "Name", 2, 2, NAME_WIDTH, v->name, 0);
    zo_winbox_windowcreateintinputressource(w, "Animation speed", "Animation speed", 2, 14,
                                            SPEED_WIDTH, 0, SPEED_MAX, &v->speed, 0);
    static const char *const movenames[3] = {"Move x", "Move y", "Move z"};
    static const int32_t movex[3] = {2, 61, 114};
    // The three boxes share v->mask with the bits 1, 2 and 4 for x, y and z.
    for (int32_t a = 0; a < 3; a++)
        zo_winbox_windowcreatecheckboxressource(w, movenames[a], movenames[a], movex[a], 27, 1 << a,
                                                0, &v->mask, 0);
    static const struct {
        const char *name;
        int32_t x;
    } buttons[] = {{"Move", 2},
                   {"Goto camera", 24},
                   {"Find floor", 75},
                   {"Cursor cast", 122},
                   {"Locate", 173}};
    for (const auto &b : buttons)
        zo_winbox_windowcreatebuttonressource(w, b.name, b.name, nullptr, b.x, 37, 0, 0, 0);
    return w;
}

// Runs the action of each control that tests true. The edit of a name or speed goes straight from
// v to the path, while the buttons work on the path's keys.
static void applypath(zo_tbase *base, zo_twbwindow *w, int32_t index, zo_tbaseedpathwindow *v)
{
    zo_tpath *path = zo_base_getindexedpath(base, index);
    // Reports the change and then fetches the path by index again, because the pointer held before
    // may no longer be the one in the base. From "Goto camera" on, the blocks test the result
    // before using it.
    const auto changed = [&]() {
        zo_baseed_propertychanged(w);
        return zo_base_getindexedpath(base, index);
    };
    if (zo_winbox_windowtestressource(w, "Name")) {
        zo_path_setname(path, v->name);
        path = changed();
    }
    if (zo_winbox_windowtestressource(w, "Animation speed")) {
        zo_path_setanimationspeed(path, v->speed);
        path = changed();
    }
    if (zo_winbox_windowtestressource(w, "Move")) {
        // The address of the local index goes to dragpath as its user pointer and stays valid for
        // the length of this call. The mask chooses the axes that can be dragged.
        zo_baseed_dragmode(base, v->mask, dragpath, &index, 0);
        path = changed();
    }
    float p[3];
    if (path && zo_winbox_windowtestressource(w, "Goto camera")) {
        const float *c = ptr_tbaseed->camerapos;
        movekey0to(path, c[0], c[1], c[2]);
        path = changed();
    }
    if (path && zo_winbox_windowtestressource(w, "Find floor")) {
        zo_path_recaletofloor(path, zo_base_getworld3d(base), 0);
        path = changed();
    }
    if (path && zo_winbox_windowtestressource(w, "Cursor cast")) {
        // When the cast finds no point the path stays where it is, though the change is still
        // reported.
        if (zo_baseed_cursorcast(base, &p[0], &p[1], &p[2]))
            movekey0to(path, p[0], p[1], p[2]);
        path = changed();
    }
    if (path && zo_winbox_windowtestressource(w, "Locate")) {
        // A path without keys has no position to go to, so the camera stays.
        if (zo_path_getnbkey(path) > 0) {
            int32_t a[3];
            zo_path_getkey(path, 0, &p[0], &p[1], &p[2], &a[0], &a[1], &a[2]);
            zo_base_setcamerapos(base, p[0], p[1], p[2]);
        }
        changed();
    }
}

void zo_baseed_pathproperty(zo_tbase *base, int32_t index)
{
    if (!base)
        return;
    zo_tpath *path = choose(base, &index, path_select);
    if (!path)
        return;
    zo_tbaseedpathwindow v{};
    // 7 is 1 + 2 + 4, so dragging starts with the three axes enabled.
    v.mask = 7;
    zo_str_copy(v.name, zo_path_getname(path));
    v.speed = zo_path_getanimationspeed(path);
    zo_twbwindow *w = zo_baseed_pathwindowcreate(base, &v);
    if (!w)
        return;
    zo_winbox_windowdisplay(w);
    while (zo_baseed_propertywait(w) != -1) {
        zo_keyboard_inkey();
        applypath(base, w, index, &v);
        // The path is looked up once more after the actions. If it is gone the loop ends, and the
        // window is killed on the same way out as for a normal close.
        if (!zo_base_getindexedpath(base, index))
            break;
        zo_winbox_windowdisplay(w);
    }
    zo_winbox_windowkill(w);
}

// ---------------------------------------------------------------------------
// Path key property window

void zo_baseed_pathkeywindowread(zo_tpath *path, int32_t key, zo_tbaseedpathkeywindow *v)
{
    // Fills the number, position and angles but not v->mask, so the chosen axes survive the read
    // on each turn.
    zo_str_copy(v->index, "");
    zo_str_appenddec(v->index, key);
    float p[3];
    zo_path_getkey(path, key, &p[0], &p[1], &p[2], &v->ang[0], &v->ang[1], &v->ang[2]);
    // Positions are shown as whole numbers and the fraction is dropped toward zero: 10.6 shows as
    // 10 and -3.7 as -3.
    for (int32_t a = 0; a < 3; a++)
        v->pos[a] = (int32_t)p[a];
}

zo_twbwindow *zo_baseed_pathkeywindowcreate(zo_tbase *base, zo_tbaseedpathkeywindow *v)
{
    zo_twbwindow *w = zo_baseed_propertyopen(base, "Path key property", KEY_SIZEX, KEY_SIZEY, 0);
    if (!w)
        return nullptr;
    // The index is shown in an input field, but applykey does not test it. Typed text is replaced
    // at the next read and does not switch to another key.
    zo_winbox_windowcreatecharinputressource(w, "Index", "Index", 2, 2, INDEX_WIDTH, v->index, 0);
    zo_winbox_windowcreatelineressource(w, "Line", "", 2, 14, KEY_LINE, 0);
    static const char *const posnames[3] = {"Posx", "Posy", "Posz"};
    static const char *const angnames[3] = {"Angx", "Angy", "Angz"};
    static const char *const movenames[3] = {"Move x", "Move y", "Move z"};
    for (int32_t a = 0; a < 3; a++) {
        // One row per axis at heights 19, 31 and 43, holding the position, the angle and the box
        // for bit 1, 2 or 4 of the mask.
        const int32_t y = 19 + 12 * a;
        zo_winbox_windowcreateintinputressource(w, posnames[a], posnames[a], 2, y, POS_WIDTH,
                                                POS_MIN, POS_MAX, &v->pos[a], 0);
        zo_winbox_windowcreateintinputressource(w, angnames[a], angnames[a], 108, y, ANG_WIDTH, 0,
                                                ANG_MASK, &v->ang[a], 0);
        zo_winbox_windowcreatecheckboxressource(w, movenames[a], movenames[a], 195, y, 1 << a, 0,
                                                &v->mask, 0);
    }
    static const struct {
        const char *name;
        int32_t x;
    } buttons[] = {{"Move", 2},         {"Rotate", 25},       {"Goto camera", 56},
                   {"Find floor", 107}, {"Cursor cast", 154}, {"Locate", 205}};
    for (const auto &b : buttons)
        zo_winbox_windowcreatebuttonressource(w, b.name, b.name, nullptr, b.x, 55, 0, 0, 0);
    return w;
}

namespace
{
// What dragkey needs to find its key, passed by address as the user pointer. The rotate flag
// decides whether a drag changes the angles or the position.
struct keytarget {
    int32_t index, key;
    bool rotate;
};
} // namespace

static void dragkey(zo_tbase *base, void *user, int32_t axis, int32_t delta)
{
    const keytarget *t = (const keytarget *)user;
    zo_tpath *path = zo_base_getindexedpath(base, t->index);
    // Path and key are checked on each call, since the drag holds only their numbers and not the
    // key itself.
    if (!path || t->key >= zo_path_getnbkey(path))
        return;
    float p[3];
    int32_t a[3];
    zo_path_getkey(path, t->key, &p[0], &p[1], &p[2], &a[0], &a[1], &a[2]);
    // Wraps in both directions: 8190 + 5 gives 3, and 2 - 5 gives 8189.
    if (t->rotate)
        a[axis] = (a[axis] + delta) & ANG_MASK;
    else
        p[axis] += (float)delta;
    // A key is set as a whole, so the five values that did not change are written back as they
    // were read.
    zo_path_setkey(path, t->key, p[0], p[1], p[2], a[0], a[1], a[2]);
}

// The whole key from the window's copies.
static void writekey(zo_tpath *path, int32_t key, const zo_tbaseedpathkeywindow *v)
{
    // Takes the six values from v, including those the user did not touch. Editing one angle
    // therefore also stores the positions as shown: an x of 10.6 becomes 10.
    zo_path_setkey(path, key, (float)v->pos[0], (float)v->pos[1], (float)v->pos[2],
                   v->ang[0] & ANG_MASK, v->ang[1] & ANG_MASK, v->ang[2] & ANG_MASK);
}

// Runs the actions of the key window on one key. The rotate member of t is not read here; the drag
// below builds its own target.
static void applykey(zo_tbase *base, zo_twbwindow *w, keytarget t, zo_tbaseedpathkeywindow *v)
{
    zo_tpath *path = zo_base_getindexedpath(base, t.index);
    const int32_t key = t.key;
    const auto changed = [&]() { zo_baseed_propertychanged(w); };
    static const char *const inputs[6] = {"Posx", "Posy", "Posz", "Angx", "Angy", "Angz"};
    for (const char *n : inputs)
        if (zo_winbox_windowtestressource(w, n)) {
            writekey(path, key, v);
            changed();
        }
    // Turn 0 handles Move and turn 1 Rotate. Both use the same axis mask, and d only has to live
    // until the drag call returns. The drag changes the key in the base and not v, so the caller
    // reads the values again afterwards.
    for (int32_t k = 0; k < 2; k++)
        if (zo_winbox_windowtestressource(w, k == 0 ? "Move" : "Rotate")) {
            keytarget d = {t.index, key, k == 1};
            zo_baseed_dragmode(base, v->mask, dragkey, &d, 0);
            changed();
        }
    zo_tbaseed *e = ptr_tbaseed;
    if (zo_winbox_windowtestressource(w, "Goto camera")) {
        // Comes before the camera fields are read, so the key takes the state this call leaves in
        // them.
        zo_baseed_aquirecamera(base);
        for (int32_t a = 0; a < 3; a++) {
            v->pos[a] = (int32_t)e->camerapos[a];
            v->ang[a] = e->cameraang[a];
        }
        // The key gets the camera's exact position, while v above holds it without the fraction
        // for display.
        zo_path_setkey(path, key, e->camerapos[0], e->camerapos[1], e->camerapos[2],
                       e->cameraang[0] & ANG_MASK, e->cameraang[1] & ANG_MASK,
                       e->cameraang[2] & ANG_MASK);
        changed();
    }
    if (zo_winbox_windowtestressource(w, "Find floor")) {
        float floory;
        // The search starts from the position in v, and floory is used only when a floor was
        // found. The key then takes the exact floor height but the whole-number x and z.
        if (zo_baseed_findfloor(base, (float)v->pos[0], (float)v->pos[1], (float)v->pos[2],
                                &floory)) {
            v->pos[1] = (int32_t)floory;
            zo_path_setkey(path, key, (float)v->pos[0], floory, (float)v->pos[2],
                           v->ang[0] & ANG_MASK, v->ang[1] & ANG_MASK, v->ang[2] & ANG_MASK);
        }
        changed();
    }
    float p[3];
    if (zo_winbox_windowtestressource(w, "Cursor cast")) {
        // Only the position comes from the cast; the angles are those in the window.
        if (zo_baseed_cursorcast(base, &p[0], &p[1], &p[2]))
            zo_path_setkey(path, key, p[0], p[1], p[2], v->ang[0] & ANG_MASK, v->ang[1] & ANG_MASK,
                           v->ang[2] & ANG_MASK);
        changed();
    }
    if (zo_winbox_windowtestressource(w, "Locate")) {
        int32_t a[3];
        // Read from the path and not from v, so the view goes to the exact position, including one
        // set by an action just above.
        zo_path_getkey(path, key, &p[0], &p[1], &p[2], &a[0], &a[1], &a[2]);
        zo_baseed_locate(base, p[0], p[1], p[2]);
        changed();
    }
}

void zo_baseed_pathkeyproperty(zo_tbase *base, int32_t index, int32_t key)
{
    if (!base)
        return;
    zo_tpath *path = choose(base, &index, path_select);
    if (!path)
        return;
    if (key == -1)
        key = pickkey(path, "Select path key to edit", false);
    // Rejects a key number that does not exist, which covers a cancelled pick too.
    if (key < 0 || key >= zo_path_getnbkey(path))
        return;
    zo_tbaseedpathkeywindow v{};
    v.mask = 7;
    zo_baseed_pathkeywindowread(path, key, &v);
    zo_twbwindow *w = zo_baseed_pathkeywindowcreate(base, &v);
    if (!w)
        return;
    zo_winbox_windowdisplay(w);
    while (zo_baseed_propertywait(w) != -1) {
        zo_keyboard_inkey();
        applykey(base, w, {index, key, false}, &v);
        path = zo_base_getindexedpath(base, index);
        // An action may have left the path or the key missing, so both are checked before the key
        // is read again.
        if (!path || key >= zo_path_getnbkey(path))
            break;
        // Brings the results of drags, floor search and casts into the window, which otherwise
        // would still show the old values and write them back with the next edit.
        zo_baseed_pathkeywindowread(path, key, &v);
        zo_winbox_windowdisplay(w);
    }
    zo_winbox_windowkill(w);
}
