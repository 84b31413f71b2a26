// The base editor's light operations: lights inserted at the camera, deleted, loaded and
// saved as light files, the light property window, and the reduction and scaling of all
// the base's lights.
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_base_run.h"
#include "engine/base/zo_light.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/media/zo_keyboard.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/editors/zo_baseed.h"

// Adds, deletes, loads, saves and edits the lights of a base by index, and runs two tools over all
// of them. A light has a stored and a current position, and placelight sets both so that an edit
// shows at once. The property window edits a snapshot of the light: lightwindowread fills it,
// lightwindowcreate binds the inputs to it, and applylight carries the used inputs over to the
// light. Since the light is looked up again by index after each change, the index is what
// identifies it, not a pointer.
enum {
    CENTRED = -1,
    LIGHT_SIZEX = 300,
    LIGHT_SIZEY = 71,
    LIGHT_TEXTWIDTH = 64,
    LIGHT_LINE = 298,
    RADIUS_WIDTH = 5,
    RADIUS_MAX = 2147483647,
    POS_WIDTH = 10,
    POS_MIN = -2147483647,
    POS_MAX = 2147483646,
    MAXLIGHTS = 10,
    MAXLIGHTS_MAX = 65536,
    ATTENUATION = 2,
    ATTENUATION_MAX = 8,
    SCALE_PERCENT = 100,
    SCALE_MAX = 100000,
};

static const char light_select[] = "Select light";

// Row label callback for the light list, called with indices of existing lights.
static const char *lightname(zo_tbase *base, int32_t index)
{
    return zo_light_getname(zo_base_getindexedlight(base, index));
}

static int32_t picklight(zo_tbase *base, const char *title)
{
    return zo_baseed_picklist(base, title, zo_base_getnblight(base), lightname);
}

// The stored and the current position alike.
static void placelight(zo_tlight *light, float x, float y, float z)
{
    zo_light_setfirstpos(light, x, y, z);
    zo_light_setpos(light, x, y, z);
}

void zo_baseed_insertlight(zo_tbase *base)
{
    if (!base)
        return;
    zo_base_insertlight(base, "No_name");
    // The new light is the last of the list. It is found by index because several lights may share
    // the name given here.
    const int32_t index = zo_base_getnblight(base) - 1;
    zo_tlight *light = zo_base_getindexedlight(base, index);
    if (!light)
        return;
    const float *p = ptr_tbaseed->camerapos;
    placelight(light, p[0], p[1], p[2]);
    zo_baseed_lightproperty(base, index);
}

void zo_baseed_deletelight(zo_tbase *base)
{
    if (!base)
        return;
    // Asks again after each deletion, so several lights can go in one command. The count is read
    // anew each time because the list has shrunk, and an index outside it, such as a negative one,
    // ends the loop.
    for (;;) {
        const int32_t index = picklight(base, "Select light to delete");
        if (index < 0 || index >= zo_base_getnblight(base))
            return;
        zo_base_deletelight(base, index);
    }
}

void zo_baseed_loadlight(zo_tbase *base, const char *file)
{
    if (!base)
        return;
    char name[ZO_STR_SIZE];
    if (!zo_baseed_commandfile(name, file, "Load light", "lgh"))
        return;
    // The file is read before a light is added to the base, so a failed load does not leave an
    // unused light behind.
    zo_tlight *loaded = zo_light_load(name);
    if (!loaded)
        return;
    zo_base_insertlight(base, "");
    // a light file stores one position: the current one starts there too
    if (zo_tlight *light = zo_base_getindexedlight(base, zo_base_getnblight(base) - 1)) {
        // The base's own light takes over the loaded data. The loaded light stays separate and is
        // freed below in either case.
        zo_light_merge(light, loaded);
        float p[3];
        zo_light_getfirstpos(light, &p[0], &p[1], &p[2]);
        zo_light_setpos(light, p[0], p[1], p[2]);
    }
    zo_light_free(loaded);
}

void zo_baseed_savelight(zo_tbase *base, int32_t index, const char *file)
{
    if (!base)
        return;
    // Only -1 asks the user. Any other index is used as given, and one without a light ends the
    // command below.
    if (index == -1)
        index = picklight(base, light_select);
    zo_tlight *light = zo_base_getindexedlight(base, index);
    if (!light)
        return;
    char name[ZO_STR_SIZE];
    // The save runs only when a file name was obtained, so a cancelled choice is not reported as
    // not saved.
    if (zo_baseed_commandfile(name, file, "Save light", "lgh") && zo_light_save(light, name) != 0)
        zo_baseed_notsaved("Light", name);
}

void zo_baseed_optimizelight(zo_tbase *base)
{
    if (!base)
        return;
    // The start values shown in the dialogs. Attenuation is asked as a whole number and passed on
    // as a float.
    int32_t count = MAXLIGHTS, attenuation = ATTENUATION;
    zo_winbox_modify("Max lights", &count, 1, MAXLIGHTS_MAX, CENTRED, CENTRED);
    zo_winbox_modify("Attenuation", &attenuation, 1, ATTENUATION_MAX, CENTRED, CENTRED);
    zo_base_optimizelight(base, count, (float)attenuation);
}

void zo_baseed_scalelight(zo_tbase *base)
{
    if (!base)
        return;
    int32_t percent = SCALE_PERCENT;
    zo_winbox_modify("Scale factor", &percent, 1, SCALE_MAX, CENTRED, CENTRED);
    // The dialog works in percent: 150 gives a factor of 1.5 and 100 a factor of 1. Its lower
    // limit of 1 keeps the factor from becoming 0.
    zo_base_scalelight(base, (float)percent / 100.0f);
}

// ---------------------------------------------------------------------------
// Property window

void zo_baseed_lightwindowread(zo_tlight *light, zo_tbaseedlightwindow *v)
{
    // Copies the light into the snapshot. The axis mask and the first colour component are not
    // written, so they keep what the caller put there.
    zo_str_copy(v->name, zo_light_getname(light));
    float p[3];
    zo_light_getfirstpos(light, &p[0], &p[1], &p[2]);
    // The cast drops the fraction, so -3.7 is shown as -3 while the light itself keeps -3.7.
    for (int32_t a = 0; a < 3; a++)
        v->pos[a] = (int32_t)p[a];
    v->radius = (int32_t)zo_light_getradius(light);
    zo_light_getcolor(light, &v->color[1], &v->color[2], &v->color[3]);
    v->flags = light->flags;
}

// The inputs point into v, which must outlive the window. applylight finds them by the names given
// here, so both places have to agree.
zo_twbwindow *zo_baseed_lightwindowcreate(zo_tbase *base, zo_tbaseedlightwindow *v)
{
    zo_twbwindow *w = zo_baseed_propertyopen(base, "Light property", LIGHT_SIZEX, LIGHT_SIZEY, 1);
    if (!w)
        return nullptr;
    zo_winbox_windowcreatecharinputressource(w, "Name", "Name", 2, 2, LIGHT_TEXTWIDTH, v->name, 0);
    zo_winbox_windowcreatelineressource(w, "Line", "", 1, 14, LIGHT_LINE, 0);
    zo_winbox_windowcreateintinputressource(w, "Radius", "Radius", 2, 19, RADIUS_WIDTH, 0,
                                            RADIUS_MAX, &v->radius, 0);
    zo_winbox_windowcreatecolorressource(w, "Color", "Color", 74, 19, &v->color[0], &v->color[1],
                                         &v->color[2], &v->color[3], 0);
    // Each checkbox stands for one bit of the same flags word: Disabled and Ambient together are 1
    // + 16 = 17. The rows follow the layout of the window, not the order of the bits.
    static const struct {
        const char *name;
        int32_t x, y, mask;
    } flags[] = {{"Disabled", 149, 19, 1},
                 {"Ambient", 149, 29, 16},
                 {"Project to world", 223, 19, 2},
                 {"Project to actor", 223, 29, 4},
                 {"Project shadow", 223, 39, 8}};
    for (const auto &f : flags)
        zo_winbox_windowcreatecheckboxressource(w, f.name, f.name, f.x, f.y, f.mask, 0, &v->flags,
                                                0);
    static const char *const posnames[3] = {"Posx", "Posy", "Posz"};
    static const char *const movenames[3] = {"Move x", "Move y", "Move z"};
    for (int32_t a = 0; a < 3; a++) {
        // Rows at y 31, 43 and 55, each with a position input and the checkbox that lets a drag
        // move that axis.
        const int32_t y = 31 + 12 * a;
        zo_winbox_windowcreateintinputressource(w, posnames[a], posnames[a], 2, y, POS_WIDTH,
                                                POS_MIN, POS_MAX, &v->pos[a], 0);
        zo_winbox_windowcreatecheckboxressource(w, movenames[a], movenames[a], 74, y, 1 << a, 0,
                                                &v->mask, 0);
    }
    static const struct {
        const char *name;
        int32_t x;
    } buttons[] = {{"Move", 149}, {"Goto camera", 172}, {"Locate", 223}, {"Edit field", 254}};
    for (const auto &b : buttons)
        zo_winbox_windowcreatebuttonressource(w, b.name, b.name, nullptr, b.x, 59, 0, 0, 0);
    return w;
}

// Moves the light by delta on one axis for each drag step. user points to the light's index, so
// the light is looked up every time and a missing one is skipped.
static void draglight(zo_tbase *base, void *user, int32_t axis, int32_t delta)
{
    zo_tlight *light = zo_base_getindexedlight(base, *(const int32_t *)user);
    if (!light)
        return;
    float p[3];
    zo_light_getfirstpos(light, &p[0], &p[1], &p[2]);
    // Starts from the light's float position and not from the window's integers, so fractions
    // survive a drag.
    p[axis] += (float)delta;
    placelight(light, p[0], p[1], p[2]);
}

static void applylight(zo_tbase *base, zo_twbwindow *w, int32_t index, zo_tbaseedlightwindow *v)
{
    zo_tlight *light = zo_base_getindexedlight(base, index);
    // Reports the change and answers the light looked up again, so the next branch goes on with a
    // fresh pointer instead of one from before the report.
    const auto changed = [&]() {
        zo_baseed_propertychanged(w);
        return zo_base_getindexedlight(base, index);
    };
    if (zo_winbox_windowtestressource(w, "Name")) {
        zo_light_setname(light, v->name);
        light = changed();
    }
    static const char *const posnames[3] = {"Posx", "Posy", "Posz"};
    float p[3];
    for (int32_t a = 0; a < 3; a++)
        if (zo_winbox_windowtestressource(w, posnames[a])) {
            // Only the edited axis is taken from the window, the others come from the light with
            // their fractions. At 1.5, 2.5, 3.5, entering 7 for Posy gives 1.5, 7, 3.5.
            zo_light_getfirstpos(light, &p[0], &p[1], &p[2]);
            p[a] = (float)v->pos[a];
            placelight(light, p[0], p[1], p[2]);
            light = changed();
        }
    if (zo_winbox_windowtestressource(w, "Radius")) {
        zo_light_setradius(light, (float)v->radius);
        light = changed();
    }
    if (zo_winbox_windowtestressource(w, "Color")) {
        // Only components 1 to 3 are stored, matching what lightwindowread fetches.
        zo_light_setcolor(light, v->color[1], v->color[2], v->color[3]);
        light = changed();
    }
    static const char *const flagnames[] = {"Disabled", "Ambient", "Project to world",
                                            "Project to actor", "Project shadow"};
    for (const char *f : flagnames)
        if (zo_winbox_windowtestressource(w, f)) {
            // The snapshot began as the light's whole flags word, so one assignment serves all
            // five checkboxes and bits without a checkbox are written back too.
            light->flags = v->flags;
            light = changed();
        }
    if (zo_winbox_windowtestressource(w, "Edit field")) {
        // the editor answers the field to keep (null when emptied), having freed the old
        // one when it answers another
        light->field = zo_baseed_editfieldwindow(zo_light_getfield(light), "Light field");
        light = changed();
    }
    if (zo_winbox_windowtestressource(w, "Move")) {
        // The drag callback receives the address of this function's own parameter, which is valid
        // only until the call returns.
        zo_baseed_dragmode(base, v->mask, draglight, &index, 0);
        light = changed();
    }
    if (zo_winbox_windowtestressource(w, "Goto camera")) {
        zo_baseed_gotocamera(base, &p[0], &p[1], &p[2]);
        placelight(light, p[0], p[1], p[2]);
        light = changed();
    }
    if (zo_winbox_windowtestressource(w, "Locate")) {
        zo_light_getfirstpos(light, &p[0], &p[1], &p[2]);
        zo_baseed_locate(base, p[0], p[1], p[2]);
        // The answer is dropped because no later branch uses the light.
        changed();
    }
}

void zo_baseed_lightproperty(zo_tbase *base, int32_t index)
{
    if (!base)
        return;
    if (index == -1)
        index = picklight(base, light_select);
    zo_tlight *light = zo_base_getindexedlight(base, index);
    if (!light)
        return;
    zo_tbaseedlightwindow v{};
    // All three axes start ticked. The refresh in the loop does not touch the mask, so the user's
    // ticks stay.
    v.mask = 7;
    zo_baseed_lightwindowread(light, &v);
    zo_twbwindow *w = zo_baseed_lightwindowcreate(base, &v);
    if (!w)
        return;
    zo_winbox_windowdisplay(w);
    while (zo_baseed_propertywait(w) != -1) {
        zo_keyboard_inkey();
        applylight(base, w, index, &v);
        // The pointer from before the actions is not used again. If the index no longer has a
        // light, the loop ends and the window is still closed below.
        light = zo_base_getindexedlight(base, index);
        if (!light)
            break;
        // Move and Goto camera change the position without going through the snapshot, so it is
        // read back here. Name, colour and flags are edited in the snapshot itself and need no
        // refresh.
        float p[3];
        zo_light_getfirstpos(light, &p[0], &p[1], &p[2]);
        for (int32_t a = 0; a < 3; a++)
            v.pos[a] = (int32_t)p[a];
        v.radius = (int32_t)zo_light_getradius(light);
        zo_winbox_windowdisplay(w);
    }
    zo_baseed_propertyclose(base, w, 1);
}
