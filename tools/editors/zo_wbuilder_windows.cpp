// The world builder's instance and light property windows with their insert and
// property commands, and the interactive placement that flies the base editor's camera
// through the base and drags an instance or a light along one axis at a time.
#include <cstring>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_base_run.h"
#include "engine/base/zo_light.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_driver.h"
#include "engine/media/zo_joystick.h"
#include "engine/media/zo_keyboard.h"
#include "engine/media/zo_mouse.h"
#include "engine/media/zo_sound.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/editors/zo_baseed.h"
#include "tools/editors/zo_wbuilder.h"

// Runs the property windows for instances and lights, with the commands that insert or choose the
// one to edit. A command asks for an entry from a sorted list and opens its window. Each window
// loop acts on the controls reported hit, copies the record back into a plain edit struct, redraws
// and tests again until the window answers -1. Move and Rotate leave that loop for placement,
// which takes over the engine and changes the same record by index. The editor's camera in
// ptr_tbaseed is shared by all of this: new objects appear there, Locate writes it and placement
// flies it.
static const char windows_source[] = "zo_wbuilder_windows";
static const char instance_title[] = "Instance property";
static const char light_title[] = "light property";

enum {
    CENTRED = -1,
    SORTED = 1,
    INSTANCE_SIZEX = 300, // window units of two pixels
    INSTANCE_SIZEY = 92,
    LIGHT_SIZEX = 300,
    LIGHT_SIZEY = 84,
    // Mask with the three axis bits set, 1 + 2 + 4. Both windows start with it, so a drag can step
    // through x, y and z until boxes are cleared.
    AXIS_ALL = 7,
    AXIS_X = 1,
    AXIS_Y = 2,
    AXIS_Z = 4,
    // It is a state and not a mask, although 6 would also be Y plus Z as a mask. Being above 5, it
    // fails the range tests in placement, so nothing is dragged.
    AXIS_NONE = 6, // the state of an empty mask
    ESCAPE = 27,
    BUTTON_PRESSED = 1, // pointer button states 1 and 2 are "held"
    BUTTON_HELD = 2,
    FLOOR_REACH = 32768, // how far "Find floor" looks down
    INSERT_RADIUS = 1000,
    WHITE = 255,
};
// Divides speed times frame time to give the camera's step for one frame.
static const float FLY_DIVISOR = 16.0f;

// ---------------------------------------------------------------------------
// Axis state and turning

int32_t zo_wbuilder_firstaxis(int32_t mask)
{
    // States run in pairs: 0, 2 and 4 mean x, y or z is next to be dragged, and the odd number
    // after each means that drag is under way. The lowest ticked axis comes first, so mask 6 (y
    // and z) starts at 2.
    if (!(mask & AXIS_ALL))
        return AXIS_NONE;
    if (mask & AXIS_X)
        return 0;
    return (mask & AXIS_Y) ? 2 : 4;
}

int32_t zo_wbuilder_nextaxis(int32_t state, int32_t mask)
{
    // Called with the odd state of a finished drag, so adding one lands on the next axis's waiting
    // state; after z, 5 becomes 6 and wraps to 0.
    state++;
    if (state > 5)
        state = 0;
    // The tests fall through in axis order, each passing an unticked axis on to the next, so their
    // order matters. With mask 5 (x and z) a finished x drag goes 1, 2, then 4, skipping y.
    if (state == 0 && !(mask & AXIS_X))
        state = 2;
    if (state == 2 && !(mask & AXIS_Y))
        state = 4;
    if (state == 4 && !(mask & AXIS_Z))
        state = 0;
    if (state == 0 && !(mask & AXIS_X))
        state = AXIS_NONE;
    return state;
}

int32_t zo_wbuilder_stickturn(int32_t delta)
{
    // Divides by 16 rounding down, and the double complement avoids shifting a negative number
    // right. 40 gives 2 and -40 gives -3.
    const int32_t v = delta >= 0 ? delta >> 4 : ~(~delta >> 4);
    // Rounding down would turn the slightest negative deflection into -1 and make the camera
    // drift. Mapping -1 to 0 gives a rest zone from -16 to 15; -17 already gives -2.
    return v == -1 ? 0 : v;
}

static bool held(int32_t state)
{
    return state == BUTTON_PRESSED || state == BUTTON_HELD;
}

static bool editable(zo_tbase *base)
{
    // The base is tested before its world is asked for, and the commands call this before they
    // touch the builder's data or open a list.
    if (!base || !zo_base_getworld3d(base))
        return false;
    return zo_wbuilder_neededition() != 0;
}

static void setalldisplayed(zo_tbase *base)
{
    for (int32_t i = 0; i < zo_base_getnbactor(base); i++)
        zo_actor_setdisplayon(zo_base_getindexedactor(base, i));
}

static zo_tlight *getlight(int32_t index)
{
    // Answers null for an index outside the light array, so callers can pass an index without
    // checking it first.
    zo_twbuilder *w = ptr_twbuilder;
    return index >= 0 && index < w->nblight ? &w->light[index] : nullptr;
}

// ---------------------------------------------------------------------------
// Interactive placement

enum { PLACE_MOVE, PLACE_ROTATE };

static void placement(zo_tbase *base, int32_t index, bool light, int32_t mode, int32_t mask)
{
    // The light and instance paths set up the display differently, and the end of this function
    // must undo the same path in reverse, with the engine installed first and uninstalled last.
    zo_tbaseed *e = ptr_tbaseed;
    zo_keyboard_inkey();
    zo_orvandel_installeng3d(0);
    zo_sound_init();
    if (light) {
        zo_wbuilder_installdisplay(base);
        zo_base_install(base);
        zo_baseed_updatecamera(base);
        setalldisplayed(base);
    } else {
        zo_baseed_installdisplay(base);
    }
    // Holds the axis and whether it is being dragged, as numbered by zo_wbuilder_firstaxis. The
    // mask is passed by value, so the choice of axes is fixed for the whole placement.
    int32_t state = zo_wbuilder_firstaxis(mask);
    // Turn still to be applied to the camera. It is kept between frames and damped in each one, so
    // the view glides to rest after the mouse stops.
    int32_t accx = 0, accy = 0;
    int32_t key = 0;
    // Escape is tested only at the top, so the pass that reads it still moves, turns and draws
    // once. Closed input also ends the loop, otherwise it could wait for a key that cannot come.
    while (key != ESCAPE && !zo_mouse_isinputclosed()) {
        key = zo_keyboard_inkey();
        const int32_t dx = zo_mouse_getdeltax(), dy = zo_mouse_getdeltay();
        const bool left = held(zo_mouse_getleftbutton()), right = held(zo_mouse_getrightbutton());
        // Both buttons together drag the object, while one alone flies the camera. During a drag
        // only the horizontal mouse movement counts, and none of it is added to the camera's turn.
        if (left && right) {
            // Enters the drag once: 2 becomes 3 and stays 3 while both buttons are held.
            if (!(state & 1))
                state++;
            // States 1, 3 and 5 give 0, 1 and 2. An empty mask has gone from 6 to 7 and gives 3,
            // one past the pointer arrays below, which is why each use is guarded by state <= 5.
            const int32_t axis = (state - 1) / 2;
            if (state <= 5 && light) {
                if (zo_tlight *l = getlight(index)) {
                    float *first[3] = {&l->firstposx, &l->firstposy, &l->firstposz};
                    *first[axis] += (float)dx;
                    // The start position is the one being dragged; the current position is copied
                    // from it so that the two stay equal.
                    l->posx = l->firstposx, l->posy = l->firstposy, l->posz = l->firstposz;
                }
            } else if (state <= 5) {
                // Looked up again in each frame by index. The record is changed even if it has no
                // actor; the actor is only updated so that the move shows at once.
                zo_twbuilderinstance *n = zo_wbuilder_getindexedinstance(index);
                zo_tactor *a = n ? zo_base_getindexedactor(base, n->actor) : nullptr;
                if (n && mode == PLACE_MOVE) {
                    float *pos[3] = {&n->posx, &n->posy, &n->posz};
                    *pos[axis] += (float)dx;
                    if (a) {
                        // Both the actor's start and current positions are set, so it is drawn in
                        // the new place and keeps it as its start.
                        zo_actor_setfirstpos(a, n->posx, n->posy, n->posz);
                        zo_actor_setpos(a, n->posx, n->posy, n->posz);
                    }
                } else if (n) {
                    int32_t *ang[3] = {&n->angx, &n->angy, &n->angz};
                    *ang[axis] += dx;
                    if (a) {
                        zo_actor_setfirstang(a, n->angx, n->angy, n->angz);
                        zo_actor_setang(a, n->angx, n->angy, n->angz);
                    }
                }
            }
        } else {
            // Mouse and stick feed the same store, so they can be used together; the stick's value
            // is scaled down and has its rest zone first.
            accx += dx + zo_wbuilder_stickturn(zo_joystick_getdeltax(0, 0));
            accy += dy + zo_wbuilder_stickturn(zo_joystick_getdeltay(0, 0));
            // Scaling by the frame time keeps flying speed independent of the frame rate.
            const float s = e->speed * zo_driver_getftimer();
            const int32_t ax = e->cameraang[0], ay = e->cameraang[1];
            // Splits the step along the view direction from pitch ax and yaw ay. The two
            // horizontal parts shrink with the cosine of the pitch as the view tilts; with both
            // angles zero the sine terms vanish and the whole step falls on z.
            const float fx = zo_eng3d_getfcos(ax) * zo_eng3d_getfsin(ay) * s / FLY_DIVISOR;
            const float fy = zo_eng3d_getfsin(ax) * s / FLY_DIVISOR;
            const float fz = zo_eng3d_getfcos(ax) * zo_eng3d_getfcos(ay) * s / FLY_DIVISOR;
            const bool forward = left || zo_joystick_getbutton(0, 0);
            const bool backward = right || zo_joystick_getbutton(0, 1);
            if (forward) {
                // Forward lowers z and, for a positive pitch sine, y. Backward uses the same three
                // amounts with opposite signs, so it retraces the path exactly.
                e->camerapos[0] += fx, e->camerapos[1] -= fy, e->camerapos[2] -= fz;
            } else if (backward) {
                e->camerapos[0] -= fx, e->camerapos[1] += fy, e->camerapos[2] += fz;
            } else if (state & 1) {
                // Moves to the next axis only when no fly button is down. Letting go of one mouse
                // button in a drag therefore flies the camera for a moment, and pressing both
                // again continues on the same axis.
                state = zo_wbuilder_nextaxis(state, mask);
            }
        }
        e->speed = zo_baseed_speedkey(e->speed, key);
        // Damping comes before the turn is applied, so the camera turns by the damped amount.
        // Vertical movement drives angle 0 and horizontal movement angle 1.
        accx = zo_baseed_dampturn(accx);
        accy = zo_baseed_dampturn(accy);
        e->cameraang[0] -= accy;
        e->cameraang[1] -= accx;
        // The base must receive the new camera before the display call, or the frame would show
        // the previous view.
        zo_baseed_updatecamera(base);
        zo_baseed_display(base);
        zo_eng3d_flush();
        zo_eng3d_clearscreen();
    }
    if (light) {
        // The base's camera is read back before the base is uninstalled, so the editor's camera is
        // current when the window returns.
        zo_baseed_aquirecamera(base);
        zo_base_uninstall(base);
        zo_wbuilder_uninstalldisplay(base);
    } else {
        zo_baseed_uninstalldisplay(base);
    }
    zo_sound_reset();
    zo_orvandel_uninstalleng3d();
}

// ---------------------------------------------------------------------------
// Windows

enum RowKind { ROW_TEXT, ROW_INT, ROW_CHECK, ROW_BUTTON, ROW_LINE, ROW_COLOR };

// One resource in creation order, positions in window units; n characters or length,
// a and b the limits or the mask; value the int bound (or null).
struct WindowRow {
    // The name is more than a label: the window loops look controls up by it, and createwindow
    // reads its letters to choose the bound value. Renaming a row means checking both places.
    const char *name;
    const char *text;
    RowKind kind;
    int32_t x, y, n, a, b;
};

// One short of each end of the 32-bit range.
static const int32_t POS_MIN = -2147483647, POS_MAX = 2147483646;

// clang-format off
static const WindowRow instance_rows[] = {
    {"Name", "Name", ROW_TEXT, 2, 2, 64, 0, 0},
    {"Model", "Model", ROW_TEXT, 2, 14, 64, 0, 0},
    {"Update view", "Update view", ROW_BUTTON, 2, 26, 0, 0, 0},
    {"Line", "", ROW_LINE, 2, 39, 298, 0, 0},
    {"Posx", "Posx", ROW_INT, 2, 44, 10, POS_MIN, POS_MAX},
    {"Posy", "Posy", ROW_INT, 2, 56, 10, POS_MIN, POS_MAX},
    {"Posz", "Posz", ROW_INT, 2, 68, 10, POS_MIN, POS_MAX},
    {"Angx", "Angx", ROW_INT, 74, 44, 5, 0, 8191},
    {"Angy", "Angy", ROW_INT, 74, 56, 5, 0, 8191},
    {"Angz", "Angz", ROW_INT, 74, 68, 5, 0, 8191},
    {"Move x", "Move x", ROW_CHECK, 145, 44, 0, AXIS_X, 0},
    {"Move y", "Move y", ROW_CHECK, 145, 56, 0, AXIS_Y, 0},
    {"Move z", "Move z", ROW_CHECK, 145, 68, 0, AXIS_Z, 0},
    {"Move", "Move", ROW_BUTTON, 2, 80, 0, 0, 0},
    {"Rotate", "Rotate", ROW_BUTTON, 25, 80, 0, 0, 0},
    {"Goto camera", "Goto camera", ROW_BUTTON, 56, 80, 0, 0, 0},
    {"Find floor", "Find floor", ROW_BUTTON, 107, 80, 0, 0, 0},
    {"Locate", "Locate", ROW_BUTTON, 154, 80, 0, 0, 0},
    {"Modelselect", "Model", ROW_BUTTON, 185, 80, 0, 0, 0},
};
// Row order is creation order. This table has no angle row and only one text row, so the bindings
// that zo_wbuilder_lightcreatewindow leaves null are not used.
static const WindowRow light_rows[] = {
    {"Name", "Name", ROW_TEXT, 2, 2, 64, 0, 0},
    {"Update view", "Update view", ROW_BUTTON, 2, 14, 0, 0, 0},
    {"Line", "", ROW_LINE, 2, 27, 298, 0, 0},
    {"Radius", "Radius", ROW_INT, 2, 32, 5, 0, 32767},
    {"Color", "Color", ROW_COLOR, 74, 32, 0, 0, 0},
    {"Disabled", "Disabled", ROW_CHECK, 196, 32, 0, ZO_LIGHT_DISABLED, 0},
    {"Project to world", "Project to world", ROW_CHECK, 196, 42, 0, ZO_LIGHT_WORLD, 0},
    {"Project to actor", "Project to actor", ROW_CHECK, 196, 52, 0, ZO_LIGHT_ACTOR, 0},
    {"Project shadow", "Project shadow", ROW_CHECK, 196, 62, 0, ZO_LIGHT_SHADOW, 0},
    {"Posx", "Posx", ROW_INT, 2, 44, 10, POS_MIN, POS_MAX},
    {"Posy", "Posy", ROW_INT, 2, 56, 10, POS_MIN, POS_MAX},
    {"Posz", "Posz", ROW_INT, 2, 68, 10, POS_MIN, POS_MAX},
    {"Move x", "Move x", ROW_CHECK, 74, 44, 0, AXIS_X, 0},
    {"Move y", "Move y", ROW_CHECK, 74, 56, 0, AXIS_Y, 0},
    {"Move z", "Move z", ROW_CHECK, 74, 68, 0, AXIS_Z, 0},
    {"Move", "Move", ROW_BUTTON, 196, 72, 0, 0, 0},
    {"Goto camera", "Goto camera", ROW_BUTTON, 219, 72, 0, 0, 0},
    {"Locate", "Locate", ROW_BUTTON, 270, 72, 0, 0, 0},
};
// clang-format on

struct Bindings {
    char *text[2];     // Name, Model
    int32_t *pos;      // three ints
    int32_t *ang;      // three ints, or null
    int32_t *axis;     // the axis mask
    int32_t *flags;    // the light's flags, or null
    int32_t *radius;   // or null
    int32_t *color[4]; // alpha, red, green, blue, or null
};

template <size_t N>
static zo_twbwindow *createwindow(const char *title, int32_t sx, int32_t sy,
                                  const WindowRow (&rows)[N], const Bindings &b)
{
    zo_tbitmap *content =
        zo_winbox_windowcreatebitmap(title, sx, sy, nullptr, zo_winbox_getcolor1(),
                                     zo_winbox_getcolor2(), zo_winbox_getcolor3());
    zo_twbwindow *win = zo_winbox_windowcreate(title, content, nullptr, 0, CENTRED, CENTRED);
    if (!win)
        return nullptr;
    // Text rows take the text bindings in table order, so Name must stay ahead of Model.
    int32_t texts = 0;
    for (const WindowRow &r : rows) {
        switch (r.kind) {
        case ROW_TEXT:
            zo_winbox_windowcreatecharinputressource(win, r.name, r.text, r.x, r.y, r.n,
                                                     b.text[texts++], 0);
            break;
        case ROW_INT: {
            // Any number row whose name starts with neither P nor A is bound to the radius.
            int32_t *value = b.radius;
            if (r.name[0] == 'P')
                value = &b.pos[r.name[3] - 'x'];
            else if (r.name[0] == 'A')
                value = &b.ang[r.name[3] - 'x'];
            zo_winbox_windowcreateintinputressource(win, r.name, r.text, r.x, r.y, r.n, r.a, r.b,
                                                    value, 0);
            break;
        }
        case ROW_CHECK:
            // The row's mask picks the bit this box switches. Names starting with M go to the axis
            // mask and the others to the light's flags, so several boxes share one integer.
            zo_winbox_windowcreatecheckboxressource(win, r.name, r.text, r.x, r.y, r.a, 0,
                                                    r.name[0] == 'M' ? b.axis : b.flags, 0);
            break;
        case ROW_BUTTON:
            zo_winbox_windowcreatebuttonressource(win, r.name, r.text, nullptr, r.x, r.y, 0, 0, 0);
            break;
        case ROW_LINE:
            zo_winbox_windowcreatelineressource(win, r.name, r.text, r.x, r.y, r.n, 0);
            break;
        case ROW_COLOR:
            zo_winbox_windowcreatecolorressource(win, r.name, r.text, r.x, r.y, b.color[0],
                                                 b.color[1], b.color[2], b.color[3], 0);
            break;
        }
    }
    return win;
}

zo_twbwindow *zo_wbuilder_instancecreatewindow(zo_twbuilderinstanceedit *v)
{
    // All controls work on the edit struct, not on the instance, so zo_wbuilder_instancewindow has
    // to copy changes over. The struct must outlive the window.
    Bindings b{};
    b.text[0] = v->name;
    b.text[1] = v->model;
    b.pos = v->pos;
    b.ang = v->ang;
    b.axis = &v->axis;
    return createwindow(instance_title, INSTANCE_SIZEX, INSTANCE_SIZEY, instance_rows, b);
}

zo_twbwindow *zo_wbuilder_lightcreatewindow(zo_twbuilderlightedit *v, zo_tlight *light)
{
    Bindings b{};
    // Name, flags and colours are bound straight to the light, so editing them needs no code in
    // the window loop. Position and radius are floats in the light and go through integers in the
    // edit struct.
    b.text[0] = light->name;
    b.pos = v->pos;
    b.axis = &v->axis;
    b.flags = &light->flags;
    b.radius = &v->radius;
    // Alpha exists only for the colour control; it is not written to the light.
    b.color[0] = &v->alpha;
    b.color[1] = &light->r;
    b.color[2] = &light->g;
    b.color[3] = &light->b;
    return createwindow(light_title, LIGHT_SIZEX, LIGHT_SIZEY, light_rows, b);
}

static void instancerefresh(zo_twbuilderinstance *n, zo_twbuilderinstanceedit *v)
{
    zo_twbuilder *w = ptr_twbuilder;
    // Conversion drops the fraction, so 12.7 is shown as 12. The instance keeps 12.7 until that
    // field itself is edited.
    v->pos[0] = (int32_t)n->posx, v->pos[1] = (int32_t)n->posy, v->pos[2] = (int32_t)n->posz;
    v->ang[0] = n->angx, v->ang[1] = n->angy, v->ang[2] = n->angz;
    zo_str_copy(v->name, n->name);
    // The model's text is rebuilt from its index in every pass, and an index outside the model
    // list shows as empty. The model is changed through the Modelselect button.
    zo_str_copy(v->model,
                n->model >= 0 && n->model < w->nbmodel ? zo_scn3d_getname(w->model[n->model]) : "");
}

// The base's camera into the editor's camera, its position answered.
static const float *aquire(zo_tbase *base)
{
    zo_baseed_aquirecamera(base);
    return ptr_tbaseed->camerapos;
}

static void locate(zo_tbase *base, float x, float y, float z)
{
    float *c = ptr_tbaseed->camerapos;
    // Writes the editor's copy and the base's camera together so they agree; the viewing angles
    // stay as they are.
    c[0] = x, c[1] = y, c[2] = z;
    zo_base_setcamerapos(base, x, y, z);
}

void zo_wbuilder_instancewindow(zo_tbase *base, int32_t index)
{
    zo_twbuilder *w = ptr_twbuilder;
    zo_twbuilderinstance *n = zo_wbuilder_getindexedinstance(index);
    if (!n)
        return;
    zo_twbuilderinstanceedit v{};
    v.axis = AXIS_ALL;
    instancerefresh(n, &v);
    zo_twbwindow *win = zo_wbuilder_instancecreatewindow(&v);
    if (!win)
        return;
    const auto hit = [win](const char *name) {
        return zo_winbox_windowtestressource(win, name) != 0;
    };
    for (;;) {
        // Fetched again in each pass and after the placement calls, so no pointer is carried
        // across them.
        n = zo_wbuilder_getindexedinstance(index);
        // Edits must be taken over before instancerefresh at the end of the pass, which would
        // overwrite them with the old values.
        if (hit("Name"))
            zo_str_copy(n->name, v.name);
        float *pos[3] = {&n->posx, &n->posy, &n->posz};
        int32_t *ang[3] = {&n->angx, &n->angy, &n->angz};
        static const char *const posname[3] = {"Posx", "Posy", "Posz"};
        static const char *const angname[3] = {"Angx", "Angy", "Angz"};
        for (int32_t k = 0; k < 3; k++) {
            // Only the field that was edited is written back. Copying all of them would cut the
            // fractions off the untouched axes.
            if (hit(posname[k]))
                *pos[k] = (float)v.pos[k];
            if (hit(angname[k]))
                *ang[k] = v.ang[k];
        }
        // This button is labelled Model but has its own name, because the text row already uses
        // "Model".
        if (hit("Modelselect")) {
            for (int32_t i = 0; i < w->nbmodel; i++)
                zo_winbox_addselect(i, zo_scn3d_getname(w->model[i]), 0);
            int32_t value = 0;
            char text[ZO_WBUILDER_TEXTSIZE] = "";
            const int32_t m =
                zo_winbox_select("Select model", &value, text, CENTRED, CENTRED, SORTED);
            // The list is sorted for display, but the answer is the number given to
            // zo_winbox_addselect, so it indexes the model array directly. An answer out of range
            // leaves the model unchanged.
            if (m >= 0 && m < w->nbmodel)
                n->model = m;
        }
        if (hit("Move"))
            placement(base, index, false, PLACE_MOVE, v.axis);
        if (hit("Rotate"))
            placement(base, index, false, PLACE_ROTATE, v.axis);
        n = zo_wbuilder_getindexedinstance(index);
        if (hit("Goto camera")) {
            const float *c = aquire(base);
            // Brings the instance to the camera; Locate does the reverse and brings the camera to
            // the instance.
            n->posx = c[0], n->posy = c[1], n->posz = c[2];
        }
        if (hit("Find floor")) {
            // Larger y is further down. The end point is passed by address and holds the contact
            // point after a hit: from y 100 the test reaches to 32868, and a floor at 400 sets y
            // to 400.
            float dx = n->posx, dy = n->posy + (float)FLOOR_REACH, dz = n->posz, nx, ny, nz;
            // Radius 0 makes the cylinder a plain line. Without a hit the instance stays where it
            // is, and with one only its height changes.
            if (zo_world3d_testcol3dcylinder(zo_base_getworld3d(base), 0xffffffffu, &dx, &dy, &dz,
                                             &nx, &ny, &nz, n->posx, n->posy, n->posz, 0.0f))
                n->posy = dy;
        }
        if (hit("Locate"))
            locate(base, n->posx, n->posy, n->posz);
        if (hit("Update view")) {
            // Draws a single frame, with engine, sound and display set up for it and taken down in
            // reverse order before the window is shown again.
            zo_orvandel_installeng3d(0);
            zo_sound_init();
            zo_baseed_installdisplay(base);
            zo_eng3d_clearscreen();
            zo_baseed_display(base);
            zo_baseed_uninstalldisplay(base);
            zo_sound_reset();
            zo_orvandel_uninstalleng3d();
        }
        n = zo_wbuilder_getindexedinstance(index);
        instancerefresh(n, &v);
        zo_winbox_windowdisplay(win);
        int32_t px = -1, py = -1;
        if (zo_winbox_windowtest(win, &px, &py) == -1)
            break;
    }
    // The controls point into v on this stack frame, so the window has to go before the function
    // returns.
    zo_winbox_windowkill(win);
    zo_baseed_updatecamera(base);
}

static void lightrefresh(const zo_tlight *l, zo_twbuilderlightedit *v)
{
    // Reads the start position, which every position command in the light window keeps equal to
    // the current one.
    v->pos[0] = (int32_t)l->firstposx, v->pos[1] = (int32_t)l->firstposy;
    v->pos[2] = (int32_t)l->firstposz;
    v->radius = (int32_t)l->radius;
}

void zo_wbuilder_lightwindow(zo_tbase *base, int32_t index)
{
    zo_tlight *l = getlight(index);
    if (!l)
        return;
    zo_twbuilderlightedit v{};
    v.axis = AXIS_ALL;
    v.alpha = WHITE;
    lightrefresh(l, &v);
    zo_twbwindow *win = zo_wbuilder_lightcreatewindow(&v, l);
    if (!win)
        return;
    const auto hit = [win](const char *name) {
        return zo_winbox_windowtestressource(win, name) != 0;
    };
    for (;;) {
        zo_keyboard_inkey();
        float *first[3] = {&l->firstposx, &l->firstposy, &l->firstposz};
        float *pos[3] = {&l->posx, &l->posy, &l->posz};
        static const char *const posname[3] = {"Posx", "Posy", "Posz"};
        for (int32_t k = 0; k < 3; k++)
            if (hit(posname[k]))
                *first[k] = *pos[k] = (float)v.pos[k];
        if (hit("Radius"))
            l->radius = (float)v.radius;
        if (hit("Move"))
            placement(base, index, true, PLACE_MOVE, v.axis);
        if (hit("Goto camera")) {
            const float *c = aquire(base);
            l->firstposx = l->posx = c[0];
            l->firstposy = l->posy = c[1];
            l->firstposz = l->posz = c[2];
        }
        if (hit("Locate"))
            locate(base, l->firstposx, l->firstposy, l->firstposz);
        if (hit("Update view"))
            zo_wbuilder_updateview(base);
        lightrefresh(l, &v);
        zo_winbox_windowdisplay(win);
        int32_t px = -1, py = -1;
        if (zo_winbox_windowtest(win, &px, &py) == -1)
            break;
    }
    zo_winbox_windowkill(win);
    // Switches every actor of the base on again before handing the camera back, whichever commands
    // were used.
    setalldisplayed(base);
    zo_baseed_updatecamera(base);
}

// ---------------------------------------------------------------------------
// Commands

void zo_wbuilder_instanceinsert(zo_tbase *base)
{
    zo_twbuilder *w = ptr_twbuilder;
    if (!editable(base))
        return;
    for (int32_t i = 0; i < w->nbmodel; i++)
        zo_winbox_addselect(i, zo_scn3d_getname(w->model[i]), 0);
    int32_t value = 0;
    char text[ZO_WBUILDER_TEXTSIZE] = "";
    const int32_t m =
        zo_winbox_select("Select model to instance", &value, text, CENTRED, CENTRED, SORTED);
    if (m < 0 || m >= w->nbmodel)
        return;
    // The array is made on first use and only after a model was chosen, so cancelling the list
    // creates nothing.
    if (!w->instance)
        w->instance = zo_xarray_newarraydebug((int32_t)sizeof(zo_twbuilderinstance), windows_source,
                                              __LINE__);
    auto *n =
        (zo_twbuilderinstance *)zo_xarray_insertcellenddebug(w->instance, windows_source, __LINE__);
    if (!n)
        return;
    // Clears the new cell, so fields not set below start at zero.
    std::memset(n, 0, sizeof *n);
    zo_str_copy(n->name, "wbuilderinstance_name");
    zo_baseed_aquirecamera(base);
    const zo_tbaseed *e = ptr_tbaseed;
    n->model = m;
    n->posx = e->camerapos[0], n->posy = e->camerapos[1], n->posz = e->camerapos[2];
    // Takes only the camera's yaw, so the new instance stands upright even if the camera was
    // tilted.
    n->angx = 0, n->angy = e->cameraang[1], n->angz = 0;
    // The cell was added at the end, so its index is the new count less one.
    zo_wbuilder_instancewindow(base, zo_wbuilder_getnbinstance() - 1);
}

static int32_t chooseinstance(const char *title)
{
    const int32_t count = zo_wbuilder_getnbinstance();
    for (int32_t i = 0; i < count; i++)
        zo_winbox_addselect(i, zo_wbuilder_getindexedinstance(i)->name, 0);
    int32_t value = 0;
    char text[ZO_WBUILDER_TEXTSIZE] = "";
    const int32_t i = zo_winbox_select(title, &value, text, CENTRED, CENTRED, SORTED);
    // Turns any answer outside the list into -1, so callers need only test the sign.
    return i >= 0 && i < count ? i : -1;
}

void zo_wbuilder_instanceproperty(zo_tbase *base)
{
    if (!editable(base))
        return;
    const int32_t i = chooseinstance("Select instance to edit");
    if (i >= 0)
        zo_wbuilder_instancewindow(base, i);
}

void zo_wbuilder_lightinsert(zo_tbase *base)
{
    zo_twbuilder *w = ptr_twbuilder;
    if (!editable(base))
        return;
    for (int32_t i = 0; i < w->nblight; i++) {
        zo_tlight *l = &w->light[i];
        // Done before the insertion, which gets the address of the array pointer and can move the
        // lights. Each parent is called while its light is still in place, and the link is then
        // cleared so it is not called again.
        if (l->parent && l->callback)
            l->callback(l->parent);
        l->parent = nullptr;
        l->callback = nullptr;
    }
    // Inserting at index nblight appends, and the count is raised through its pointer, which makes
    // nblight - 1 the new light below.
    auto *l = (zo_tlight *)zo_array_insertcelldebug(&w->nblight, (void **)&w->light,
                                                    (int32_t)sizeof(zo_tlight), w->nblight,
                                                    windows_source, __LINE__);
    if (!l)
        return;
    zo_str_copy(l->name, "Wbuilder_light");
    const float *c = aquire(base);
    l->firstposx = l->posx = c[0];
    l->firstposy = l->posy = c[1];
    l->firstposz = l->posz = c[2];
    l->r = l->g = l->b = WHITE;
    l->radius = (float)INSERT_RADIUS;
    zo_wbuilder_lightwindow(base, w->nblight - 1);
}

void zo_wbuilder_lightproperty(zo_tbase *base)
{
    zo_twbuilder *w = ptr_twbuilder;
    if (!editable(base))
        return;
    for (;;) {
        // The list is rebuilt after each window closes, so a renamed light shows its new name.
        // Choosing nothing ends the loop, whereas the instance command returns after one window.
        for (int32_t i = 0; i < w->nblight; i++)
            zo_winbox_addselect(i, w->light[i].name, 0);
        int32_t value = 0;
        char text[ZO_WBUILDER_TEXTSIZE] = "";
        const int32_t i = zo_winbox_select("Select light", &value, text, CENTRED, CENTRED, SORTED);
        if (i < 0 || i >= w->nblight)
            break;
        zo_baseed_aquirecamera(base);
        zo_wbuilder_lightwindow(base, i);
    }
}
