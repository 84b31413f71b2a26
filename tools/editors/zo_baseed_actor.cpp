// The base editor's actor operations: insert, delete, copy and scatter actors, the actor
// property window and the editing of an actor's property field.
#include <cstring>

#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_base_run.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_texteditor.h"
#include "engine/kernel/zo_sys.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/editors/zo_baseed.h"

// Changes the actors of a zo_tbase through single commands and one property window loop. Commands
// that take an index treat -1 as a request to ask the user with a pick list. Insert and single
// copy append an actor and hand its index to zo_baseed_actorproperty. That window works on a plain
// record: zo_baseed_actorwindowread fills it from the actor, the window's inputs point into it,
// and applyactor writes changed values back before the record is read again. First and current
// placement are written together, so an edit moves the actor now and also changes where it starts.
enum {
    CENTRED = -1,
    ACTOR_SIZEX = 300, // window units of two pixels
    ACTOR_SIZEY = 94,
    ACTOR_TEXTWIDTH = 64,
    ACTOR_POSWIDTH = 10,
    ACTOR_POSMIN = -2147483647,
    ACTOR_POSMAX = 2147483646,
    ACTOR_ANGWIDTH = 5,
    ACTOR_ANGMAX = 8191,
    ACTOR_LINE = 298,
    SCATTER_COUNT = 10,
    SCATTER_MAXCOUNT = 1024,
    SCATTER_RADIUS = 1024,
    SCATTER_MAXRADIUS = 16384,
    ANGLE_MASK = 8191,
};
static const float SCATTER_DOWN = 32768.0f;
static const float SCATTER_CYLINDER = 1.0f;

static const char actor_title[] = "Actor property";
static const char actor_select[] = "Select actor";
static const char actor_field[] = "Actor field";

// The lookup is used without a null test, so the index must name an existing model. The pick lists
// get this function together with the model count.
static const char *modelname(zo_tbase *base, int32_t index)
{
    return zo_base_getindexedmodel(base, index)->name;
}

static const char *actorname(zo_tbase *base, int32_t index)
{
    return zo_actor_getname(zo_base_getindexedactor(base, index));
}

// The base parameter is unused because the fields belong to the editor. It is there to give the
// function the same signature as the other name callbacks.
static const char *fieldname(zo_tbase *, int32_t index)
{
    return zo_field_getnamedkeyvalue(zo_baseed_getindexedfield(index), "baseed_field");
}

// Returns the index from the list as it is. Callers check the range themselves or rely on a null
// lookup.
static int32_t pickactor(zo_tbase *base, const char *title)
{
    return zo_baseed_picklist(base, title, zo_base_getnbactor(base), actorname);
}

// The actor's first and current position alike.
static void placeactor(zo_tactor *actor, float x, float y, float z)
{
    zo_actor_setfirstpos(actor, x, y, z);
    zo_actor_setpos(actor, x, y, z);
}

// The counterpart of placeactor for angles: it sets the first and the current angles to the same
// values, in units of 8192 to a full turn.
static void turnactor(zo_tactor *actor, int32_t x, int32_t y, int32_t z)
{
    zo_actor_setfirstang(actor, x, y, z);
    zo_actor_setang(actor, x, y, z);
}

// An actor without a model gives an empty string, so callers can copy the result or build a name
// from it without a null test.
static const char *actormodelname(zo_tactor *actor)
{
    zo_tmodel *model = zo_actor_getmodel(actor);
    return model ? model->name : "";
}

void zo_baseed_insertactor(zo_tbase *base)
{
    if (!base)
        return;
    const int32_t model =
        zo_baseed_picklist(base, "Select model", zo_base_getnbmodel(base), modelname);
    // The picked index goes through the lookup before use, so a pick that names no model ends the
    // command with the base unchanged.
    zo_tmodel *m = zo_base_getindexedmodel(base, model);
    if (!m)
        return;
    char name[ZO_STR_SIZE];
    zo_baseed_numberedname(base, m->name, name);
    float x, y, z;
    zo_baseed_getinsertionpoint(base, ptr_tbaseed->cursormode, &x, &y, &z);
    // The new actor takes only the middle camera angle, so it is turned the way the editor camera
    // is but stays upright.
    zo_base_insertactor(base, name, model, x, y, z, 0, ptr_tbaseed->cameraang[1], 0);
    // The inserted actor is the last one, so count - 1 is its index.
    zo_baseed_actorproperty(base, zo_base_getnbactor(base) - 1);
}

void zo_baseed_deleteactor(zo_tbase *base)
{
    if (!base)
        return;
    // The list comes up again after each deletion, with the new count, until an index outside the
    // base is returned.
    for (;;) {
        const int32_t index = pickactor(base, "Select actor to delete");
        if (index < 0 || index >= zo_base_getnbactor(base))
            return;
        float x, y, z;
        int32_t a, b, c;
        // The camera is saved before the deletion and put back after it, so the view stays where
        // it was whatever the deletion does to the camera.
        zo_base_getcamerapos(base, &x, &y, &z);
        zo_base_getcameraang(base, &a, &b, &c);
        zo_base_deleteactor(base, index);
        const int32_t count = zo_base_getnbactor(base);
        for (int32_t i = 0; i < count; i++)
            zo_actor_setdisplayon(zo_base_getindexedactor(base, i));
        zo_base_setcamerapos(base, x, y, z);
        zo_base_setcameraang(base, a, b, c);
    }
}

// The source actor: the given index, or the one chosen for -1; -1 when out of range.
static int32_t sourceactor(zo_tbase *base, int32_t index)
{
    if (index == -1)
        index = pickactor(base, "Select actor to copy");
    return index >= 0 && index < zo_base_getnbactor(base) ? index : -1;
}

// Appends a copy of actor index named after its model; the copy, or null.
static zo_tactor *copyof(zo_tbase *base, int32_t index)
{
    char name[ZO_STR_SIZE];
    // The name is built from the source actor's model before the base grows. It is applied only
    // once the copy is known to exist.
    zo_baseed_numberedname(base, actormodelname(zo_base_getindexedactor(base, index)), name);
    const int32_t before = zo_base_getnbactor(base);
    zo_base_copyactor(base, index);
    // The count tells whether the copy was made. With 5 actors before, success means 6 now and the
    // copy at index 5; any other count returns null.
    if (zo_base_getnbactor(base) != before + 1)
        return nullptr;
    zo_tactor *copy = zo_base_getindexedactor(base, before);
    zo_actor_setname(copy, name);
    return copy;
}

void zo_baseed_copyactor(zo_tbase *base, int32_t index)
{
    if (!base)
        return;
    index = sourceactor(base, index);
    if (index < 0)
        return;
    // The insertion point depends on the cursor mode and is found before the copy is added, so the
    // copy itself has no part in finding it.
    float x, y, z;
    zo_baseed_getinsertionpoint(base, ptr_tbaseed->cursormode, &x, &y, &z);
    zo_tactor *copy = copyof(base, index);
    if (!copy)
        return;
    placeactor(copy, x, y, z);
    zo_baseed_actorproperty(base, zo_base_getnbactor(base) - 1);
}

static float colradius(zo_tactor *actor)
{
    // Both values start at zero, so a model that supplies no cylinder counts as a point in the
    // overlap test.
    float size = 0.0f, radius = 0.0f;
    zo_model_getcolcylinder(zo_actor_getmodel(actor), &size, &radius);
    return radius;
}

// Works in two passes: the first makes and places the copies, the second removes those that
// overlap another actor. Both passes lower n for a copy that is dropped, so n ends as the number
// kept.
void zo_baseed_copymultipleactor(zo_tbase *base, int32_t index)
{
    if (!base)
        return;
    index = sourceactor(base, index);
    if (index < 0)
        return;
    int32_t n = SCATTER_COUNT, r = SCATTER_RADIUS;
    // The limits allow 0 instances, in which case neither loop below runs.
    zo_winbox_modify("Number of instances", &n, 0, SCATTER_MAXCOUNT, CENTRED, CENTRED);
    zo_winbox_modify("Duplication radius", &r, 1, SCATTER_MAXRADIUS, CENTRED, CENTRED);
    // An answer of 0 from the request box counts as yes.
    const bool collide = zo_winbox_request("Do you want to use collisions?", CENTRED, CENTRED) == 0;
    // with collisions the copies drop from above the point ahead of the camera
    float c[3];
    zo_baseed_getinsertionpoint(base, collide ? 0 : ptr_tbaseed->cursormode, &c[0], &c[1], &c[2]);
    // Each round either accepts a copy with i++ or drops one with n--, so the gap between i and n
    // shrinks by one every time and the loop ends. With n at 10 and 3 copies that find no floor,
    // it stops after 10 rounds with i and n both 7.
    for (int32_t i = 0; i < n;) {
        zo_tactor *copy = copyof(base, index);
        if (!copy)
            break;
        float p[3];
        if (collide) {
            p[0] = c[0] + (float)zo_sys_getsegmentrandom(-r, r);
            // Up is negative y, so this starts the copy r units above the centre. Only x and z are
            // scattered, over a square of side 2r.
            p[1] = c[1] - (float)r;
            p[2] = c[2] + (float)zo_sys_getsegmentrandom(-r, r);
        } else {
            // Without collisions all three axes are scattered, so the copies fill a cube around
            // the cursor point, above and below it alike.
            for (int32_t a = 0; a < 3; a++)
                p[a] = c[a] + (float)zo_sys_getsegmentrandom(-r, r);
        }
        placeactor(copy, p[0], p[1], p[2]);
        // The mask keeps the random turn within 0 to 8191, one full circle. The other two angles
        // are zero, so copies stand upright even if the source is tilted.
        turnactor(copy, 0, zo_sys_getrandom() & ANGLE_MASK, 0);
        if (collide) {
            float floory;
            if (!zo_baseed_findfloor(base, p[0], p[1], p[2], &floory)) {
                // The copy just made is the last actor, so this removes it and nothing else. i
                // stays as it is because no copy was accepted.
                zo_base_deleteactor(base, zo_base_getnbactor(base) - 1);
                n--;
                continue;
            }
            // Only the height changes here; x and z are those the floor was searched at.
            placeactor(copy, p[0], floory, p[2]);
        }
        i++;
    }
    // the copies are the last n actors; one too close to any other actor goes
    for (int32_t i = 0; i < n;) {
        const int32_t count = zo_base_getnbactor(base);
        // Walks from the newest actor back, with i counting the copies already kept. With 20
        // actors and i at 2 this is index 17. If that one is deleted the count becomes 19 and the
        // same formula gives 16, the next older one, so none is skipped.
        zo_tactor *copy = zo_base_getindexedactor(base, count - 1 - i);
        bool overlaps = false;
        for (int32_t j = 0; j < count && !overlaps; j++) {
            zo_tactor *other = zo_base_getindexedactor(base, j);
            // The comparison is strict, so actors whose cylinders just touch both stay. The source
            // and the copies already kept are among the others tested.
            if (other != copy &&
                zo_actor_getactordistance3d(copy, other) < colradius(copy) + colradius(other))
                overlaps = true;
        }
        if (overlaps) {
            zo_base_deleteactor(base, count - 1 - i);
            n--;
        } else {
            i++;
        }
    }
}

// ---------------------------------------------------------------------------
// Fields

static void setactorfield(zo_tactor *actor, zo_tfield *field)
{
    // The old field is freed before the new one goes in, so the caller must pass a field that is
    // not the actor's present one. The actor's field is from then on the one passed.
    zo_field_free(zo_actor_getfield(actor));
    zo_actor_setfield(actor, field);
}

static void editactorfield(zo_tactor *actor)
{
    zo_tfield *field = zo_actor_getfield(actor);
    // The field is detached while the window is open, so the actor does not point at a field being
    // edited. Whatever the window returns becomes the actor's field, null included.
    zo_actor_setfield(actor, nullptr);
    zo_actor_setfield(actor, zo_baseed_editfieldwindow(field, actor_field));
}

void zo_baseed_actoreditfield(zo_tbase *base, int32_t index)
{
    if (!base)
        return;
    if (index == -1)
        index = pickactor(base, actor_select);
    zo_tactor *actor = zo_base_getindexedactor(base, index);
    if (actor)
        editactorfield(actor);
}

// ---------------------------------------------------------------------------
// Property window

void zo_baseed_actorwindowread(zo_tactor *actor, zo_tbaseedactorwindow *v)
{
    zo_str_copy(v->name, zo_actor_getname(actor));
    zo_str_copy(v->classname, zo_actor_getclassname(actor));
    zo_str_copy(v->model, actormodelname(actor));
    float p[3];
    zo_actor_getfirstpos(actor, &p[0], &p[1], &p[2]);
    // The casts drop the fraction toward zero: 12.75 shows as 12 and -3.5 as -3. The actor keeps
    // its exact position until that axis is edited.
    for (int32_t a = 0; a < 3; a++)
        v->pos[a] = (int32_t)p[a];
    zo_actor_getfirstang(actor, &v->ang[0], &v->ang[1], &v->ang[2]);
}

// The inputs are given pointers into v, so v must outlive the window. Refilling v and displaying
// the window again is how new values reach the screen.
zo_twbwindow *zo_baseed_actorwindowcreate(zo_tbase *base, zo_tbaseedactorwindow *v)
{
    zo_twbwindow *w = zo_baseed_propertyopen(base, actor_title, ACTOR_SIZEX, ACTOR_SIZEY, 1);
    if (!w)
        return nullptr;
    zo_winbox_windowcreatecharinputressource(w, "Name", "Name", 2, 2, ACTOR_TEXTWIDTH, v->name, 0);
    zo_winbox_windowcreatecharinputressource(w, "Class", "Class", 2, 14, ACTOR_TEXTWIDTH,
                                             v->classname, 0);
    zo_winbox_windowcreatecharinputressource(w, "Model", "Model", 2, 26, ACTOR_TEXTWIDTH, v->model,
                                             0);
    zo_winbox_windowcreatelineressource(w, "Line", "", 2, 38, ACTOR_LINE, 0);
    static const char *const posnames[3] = {"Posx", "Posy", "Posz"};
    static const char *const angnames[3] = {"Angx", "Angy", "Angz"};
    static const char *const movenames[3] = {"Move x", "Move y", "Move z"};
    for (int32_t a = 0; a < 3; a++) {
        // The rows lie 12 units apart, at 43, 55 and 67.
        const int32_t y = 43 + 12 * a;
        zo_winbox_windowcreateintinputressource(w, posnames[a], posnames[a], 2, y, ACTOR_POSWIDTH,
                                                ACTOR_POSMIN, ACTOR_POSMAX, &v->pos[a], 0);
        zo_winbox_windowcreateintinputressource(w, angnames[a], angnames[a], 74, y, ACTOR_ANGWIDTH,
                                                0, ACTOR_ANGMAX, &v->ang[a], 0);
        // The three boxes share v->mask, one bit each: 1 for x, 2 for y and 4 for z. Move and
        // Rotate pass the mask on to the drag mode.
        zo_winbox_windowcreatecheckboxressource(w, movenames[a], movenames[a], 145, y, 1 << a, 0,
                                                &v->mask, 0);
    }
    struct Button {
        const char *name, *text;
        int32_t x, y;
    };
    // The first string is the key applyactor tests, so the two must match exactly. Classselect and
    // Modelselect differ from their captions because Class and Model already name the text inputs.
    static const Button buttons[] = {
        {"Classselect", "Class", 247, 43},
        {"Modelselect", "Model", 274, 43},
        {"Edit field", "Edit field", 254, 56},
        {"Copy field", "Copy field", 254, 69},
        {"Import field", "Import field", 246, 82},
        {"Move", "Move", 2, 83},
        {"Rotate", "Rotate", 25, 83},
        {"Goto camera", "Goto camera", 56, 83},
        {"Find floor", "Find floor", 107, 83},
        {"Cursor cast", "Cursor cast", 154, 83},
        {"Locate", "Locate", 205, 83},
    };
    for (const Button &b : buttons)
        zo_winbox_windowcreatebuttonressource(w, b.name, b.text, nullptr, b.x, b.y, 0, 0, 0);
    return w;
}

namespace
{
struct dragtarget {
    // An index is kept in place of a pointer, so dragactor finds the actor anew on each call and
    // stops if it is gone.
    int32_t index;
    bool rotate;
};
} // namespace

static void dragactor(zo_tbase *base, void *user, int32_t axis, int32_t delta)
{
    const dragtarget *d = (const dragtarget *)user;
    zo_tactor *actor = zo_base_getindexedactor(base, d->index);
    if (!actor)
        return;
    if (d->rotate) {
        int32_t a[3];
        zo_actor_getfirstang(actor, &a[0], &a[1], &a[2]);
        // Each call adds its delta to the stored first angles, so successive deltas add up and the
        // drag needs no starting value. The axis must be 0 to 2.
        a[axis] += delta;
        turnactor(actor, a[0], a[1], a[2]);
    } else {
        float p[3];
        zo_actor_getfirstpos(actor, &p[0], &p[1], &p[2]);
        p[axis] += (float)delta;
        placeactor(actor, p[0], p[1], p[2]);
    }
}

// The script names of the project without folder and extension; the chosen or typed
// text, empty when nothing.
static void selectclass(char *text)
{
    const int32_t count = zo_baseed_getnbbasic();
    for (int32_t i = 0; i < count; i++) {
        char name[ZO_STR_SIZE], bare[ZO_STR_SIZE];
        zo_str_getfilename(name, zo_winbox_texteditorgetname(zo_baseed_getindexedbasic(i)));
        zo_str_copy(bare, name);
        // Cuts at the last dot only, so walk.v2.txt becomes walk.v2, and a name without a dot
        // stays whole.
        for (int32_t k = zo_str_getsize(bare) - 1; k >= 0; k--)
            if (bare[k] == '.') {
                bare[k] = 0;
                break;
            }
        zo_winbox_addselect(0, bare, 0);
    }
    text[0] = 0;
    zo_winbox_select("Select class", nullptr, text, CENTRED, CENTRED, 1);
}

// Applies each activated resource in the window's order; true when one was.
static bool applyactor(zo_tbase *base, zo_twbwindow *w, int32_t index, zo_tbaseedactorwindow *v)
{
    bool any = false;
    // Run after each handled resource: it marks the property as changed and looks the actor up
    // again by index, so later steps do not use a pointer from before the change.
    const auto changed = [&]() {
        any = true;
        zo_baseed_propertychanged(w);
        return zo_base_getindexedactor(base, index);
    };
    zo_tactor *actor = zo_base_getindexedactor(base, index);
    if (zo_winbox_windowtestressource(w, "Name")) {
        zo_actor_setname(actor, v->name);
        actor = changed();
    }
    if (zo_winbox_windowtestressource(w, "Class")) {
        zo_actor_setclassname(actor, v->classname);
        actor = changed();
    }
    static const char *const posnames[3] = {"Posx", "Posy", "Posz"};
    for (int32_t a = 0; a < 3; a++)
        if (zo_winbox_windowtestressource(w, posnames[a])) {
            float p[3];
            // The other two coordinates come from the actor, not from the record, so editing one
            // axis does not cut off the fractions of the others.
            zo_actor_getfirstpos(actor, &p[0], &p[1], &p[2]);
            p[a] = (float)v->pos[a];
            placeactor(actor, p[0], p[1], p[2]);
            actor = changed();
        }
    static const char *const angnames[3] = {"Angx", "Angy", "Angz"};
    for (int32_t a = 0; a < 3; a++)
        if (zo_winbox_windowtestressource(w, angnames[a])) {
            int32_t g[3];
            zo_actor_getfirstang(actor, &g[0], &g[1], &g[2]);
            g[a] = v->ang[a];
            turnactor(actor, g[0], g[1], g[2]);
            actor = changed();
        }
    if (zo_winbox_windowtestressource(w, "Classselect")) {
        char text[ZO_STR_SIZE];
        selectclass(text);
        zo_actor_setclassname(actor, text);
        actor = changed();
    }
    if (zo_winbox_windowtestressource(w, "Modelselect")) {
        const int32_t model =
            zo_baseed_picklist(base, "Select model", zo_base_getnbmodel(base), modelname);
        // A pick that names no model leaves the actor's model as it is.
        if (zo_base_getindexedmodel(base, model))
            zo_actor_setmodelindex(base, actor, model);
        actor = changed();
    }
    if (zo_winbox_windowtestressource(w, "Import field")) {
        zo_tfield *chosen = zo_baseed_getindexedfield(
            zo_baseed_picklist(base, "Select field", zo_baseed_getnbfield(), fieldname));
        if (chosen) {
            // The chosen field stays with the editor; the actor gets a new field holding copies of
            // its keys, so later edits of one leave the other alone.
            zo_tfield *field = zo_field_new();
            zo_baseed_copyfieldkeys(field, chosen);
            setactorfield(actor, field);
        }
        actor = changed();
    }
    if (zo_winbox_windowtestressource(w, "Copy field")) {
        zo_tactor *other = zo_base_getindexedactor(base, pickactor(base, actor_select));
        if (other) {
            // The copy is made before setactorfield frees the old field, so choosing the actor
            // itself as the source also works.
            zo_tfield *copy = zo_field_copy(zo_actor_getfield(other));
            setactorfield(actor, copy);
        }
        actor = changed();
    }
    if (zo_winbox_windowtestressource(w, "Edit field")) {
        editactorfield(actor);
        actor = changed();
    }
    for (int32_t k = 0; k < 2; k++)
        if (zo_winbox_windowtestressource(w, k == 0 ? "Move" : "Rotate")) {
            // d lives on this stack frame and is used through a pointer while zo_baseed_dragmode
            // runs. k is 0 for Move and 1 for Rotate.
            dragtarget d = {index, k == 1};
            zo_baseed_dragmode(base, v->mask, dragactor, &d, 1);
            actor = changed();
        }
    float p[3];
    if (zo_winbox_windowtestressource(w, "Goto camera")) {
        zo_baseed_gotocamera(base, &p[0], &p[1], &p[2]);
        placeactor(actor, p[0], p[1], p[2]);
        actor = changed();
    }
    if (zo_winbox_windowtestressource(w, "Find floor")) {
        zo_actor_getfirstpos(actor, &p[0], &p[1], &p[2]);
        float floory;
        // With no floor found the actor stays put; otherwise only its height changes.
        if (zo_baseed_findfloor(base, p[0], p[1], p[2], &floory))
            placeactor(actor, p[0], floory, p[2]);
        actor = changed();
    }
    if (zo_winbox_windowtestressource(w, "Cursor cast")) {
        if (zo_baseed_cursorcast(base, &p[0], &p[1], &p[2]))
            placeactor(actor, p[0], p[1], p[2]);
        actor = changed();
    }
    if (zo_winbox_windowtestressource(w, "Locate")) {
        zo_actor_getfirstpos(actor, &p[0], &p[1], &p[2]);
        zo_baseed_locate(base, p[0], p[1], p[2]);
        actor = changed();
    }
    return any;
}

void zo_baseed_actorproperty(zo_tbase *base, int32_t index)
{
    if (!base)
        return;
    if (index == -1)
        index = pickactor(base, actor_select);
    zo_tactor *actor = zo_base_getindexedactor(base, index);
    if (!actor)
        return;
    zo_tbaseedactorwindow v{};
    // Sets bits 1, 2 and 4, so all three axes can move until the user unticks some.
    v.mask = 7;
    zo_baseed_actorwindowread(actor, &v);
    zo_twbwindow *w = zo_baseed_actorwindowcreate(base, &v);
    if (!w)
        return;
    zo_winbox_windowdisplay(w);
    // Each round applies the changes, then reads the actor back, so the window shows what the
    // actor really holds, such as a position changed by a drag. A wait result of -1 ends the loop.
    while (zo_baseed_propertywait(w) != -1) {
        applyactor(base, w, index, &v);
        actor = zo_base_getindexedactor(base, index);
        // Leaves the loop if the index no longer names an actor. The window is still closed below.
        if (!actor)
            break;
        zo_baseed_actorwindowread(actor, &v);
        zo_winbox_windowdisplay(w);
    }
    zo_baseed_propertyclose(base, w, 1);
}
