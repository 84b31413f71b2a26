// The editing procedures every object editor of the base editor shares: the pick list,
// the numbered name, the insertion point, the property window's open, refresh and close,
// the mouse drag mode with its axis states, and the common window buttons.
#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_base_run.h"
#include "engine/data/zo_str.h"
#include "engine/kernel/zo_driver.h"
#include "engine/media/zo_keyboard.h"
#include "engine/media/zo_mouse.h"
#include "engine/media/zo_sound.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/editors/zo_baseed.h"
#include "tools/editors/zo_orvandel_display.h"

// Property windows, insertion and dragging meet in one shared editor state, ptr_tbaseed, which
// holds the camera, cursor and fly speed. Opening a property window can copy the base's camera
// into that state, and closing it can write the camera back. Drag mode moves the same camera frame
// by frame and hands middle-button movement to the caller's callback. Casts start from that camera
// too, so it must be current before an insertion point is asked for.
enum {
    CENTRED = -1,
    NAME_LAST = 65535, // numbered names run from 0 to this
    BUTTON_PRESSED = 1,
    BUTTON_HELD = 2,
    CONSOLE_RED = 0xF800,
};
static const float CAST_AHEAD = 32767.0f;
// Added to y to cast downwards, as y grows towards the floor.
static const float CAST_DOWN = 32768.0f;
static const float CAST_RADIUS = 1.0f;
static const float DRAG_FLY = 0.0625f;

int32_t zo_baseed_commandfile(char *name, const char *file, const char *title, const char *filter)
{
    // Clearing first makes name the only record of success: a null or empty file leaves it empty
    // and brings up the selector, and a name still empty afterwards returns 0.
    name[0] = 0;
    if (file)
        zo_str_copy(name, file);
    if (!name[0])
        zo_winbox_fileselect(title, filter, name, CENTRED, CENTRED);
    return name[0] ? 1 : 0;
}

void zo_baseed_notsaved(const char *what, const char *name)
{
    char line[ZO_STR_SIZE];
    zo_str_copy(line, what);
    zo_str_append(line, " not saved: ");
    zo_str_append(line, name);
    zo_winbox_printcolorconsol(line, CONSOLE_RED);
}

int32_t zo_baseed_picklist(zo_tbase *base, const char *title, int32_t count, zo_tbaseednamefn name)
{
    // Entries are added in index order, with name called for 0 to count - 1.
    for (int32_t i = 0; i < count; i++)
        zo_winbox_addselect(0, name(base, i), 0);
    return zo_winbox_select(title, nullptr, nullptr, CENTRED, CENTRED, 1);
}

void zo_baseed_numberedname(zo_tbase *base, const char *model, char *name)
{
    // The search restarts at 0 on each call, so a number that has come free is used again. With
    // model "lamp" and actors lamp0 and lamp1 present, name comes back as lamp2.
    for (int32_t n = 0; n <= NAME_LAST; n++) {
        zo_str_copy(name, model);
        zo_str_appenddec(name, n);
        if (!zo_base_getnamedactor(base, name))
            return;
    }
}

// A thin cylinder from (x, y, z) toward *t in the base's world; 1 on a hit, *t then
// where it stopped.
static int32_t cast(zo_tbase *base, float x, float y, float z, float t[3])
{
    float nx, ny, nz;
    return zo_world3d_testcol3dcylinder(zo_base_getworld3d(base), 0, &t[0], &t[1], &t[2], &nx, &ny,
                                        &nz, x, y, z, CAST_RADIUS)
               ? 1
               : 0;
}

// Casts along the editor camera's view and returns 1 with the hit point. On a miss it returns 0
// and leaves x, y and z untouched, which callers can rely on for their fallback.
int32_t zo_baseed_castahead(zo_tbase *base, float *x, float *y, float *z)
{
    const zo_tbaseed *e = ptr_tbaseed;
    const float *p = e->camerapos;
    const int32_t ax = e->cameraang[0], ay = e->cameraang[1];
    const float cx = zo_eng3d_getfcos(ax);
    // The cosine of the pitch scales x and z so that the ray keeps its length at any tilt. With
    // both angles 0 the target is 32767 units along -z from the camera.
    float t[3] = {p[0] + CAST_AHEAD * zo_eng3d_getfsin(ay) * cx,
                  p[1] + CAST_AHEAD * -zo_eng3d_getfsin(ax),
                  p[2] + CAST_AHEAD * -zo_eng3d_getfcos(ay) * cx};
    if (!cast(base, p[0], p[1], p[2], t))
        return 0;
    *x = t[0], *y = t[1], *z = t[2];
    return 1;
}

// Writes floory only on a hit, so a caller may preset it with a fallback height.
int32_t zo_baseed_findfloor(zo_tbase *base, float x, float y, float z, float *floory)
{
    float t[3] = {x, y + CAST_DOWN, z};
    if (!cast(base, x, y, z, t))
        return 0;
    *floory = t[1];
    return 1;
}

void zo_baseed_getinsertionpoint(zo_tbase *base, int32_t mode, float *x, float *y, float *z)
{
    const zo_tbaseed *e = ptr_tbaseed;
    if (mode == 1) {
        *x = e->cursorpos[0], *y = e->cursorpos[1], *z = e->cursorpos[2];
        return;
    }
    // Outside cursor mode the surface in view comes first, and the camera position serves only
    // when the cast misses.
    if (zo_baseed_castahead(base, x, y, z))
        return;
    const float *p = e->camerapos;
    *x = p[0], *y = p[1], *z = p[2];
    // y already holds the camera's height and keeps it if no floor lies below.
    zo_baseed_findfloor(base, p[0], p[1], p[2], y);
}

// ---------------------------------------------------------------------------
// Property windows

zo_twbwindow *zo_baseed_propertyopen(zo_tbase *base, const char *title, int32_t w, int32_t h,
                                     int32_t takecamera)
{
    // Pairs with restorescene in zo_baseed_propertyclose, which writes this state back to the
    // base. Without the copy, a restore would apply whatever camera the editor state held before.
    if (takecamera) {
        zo_tbaseed *e = ptr_tbaseed;
        zo_base_getcamerapos(base, &e->camerapos[0], &e->camerapos[1], &e->camerapos[2]);
        zo_base_getcameraang(base, &e->cameraang[0], &e->cameraang[1], &e->cameraang[2]);
    }
    zo_tbitmap *content = zo_winbox_windowcreatebitmap(
        title, w, h, nullptr, zo_winbox_getcolor1(), zo_winbox_getcolor2(), zo_winbox_getcolor3());
    return zo_winbox_windowcreate(title, content, nullptr, 0, CENTRED, CENTRED);
}

int32_t zo_baseed_propertywait(zo_twbwindow *window)
{
    int32_t x = -1, y = -1;
    // Only the close result, -1, is passed on; any other result becomes 0 and the position is
    // dropped.
    return zo_winbox_windowtest(window, &x, &y) == -1 ? -1 : 0;
}

void zo_baseed_propertychanged(zo_twbwindow *window)
{
    zo_orvandel_display(1);
    zo_winbox_windowrefresh(window);
}

void zo_baseed_propertyclose(zo_tbase *base, zo_twbwindow *window, int32_t restorescene)
{
    zo_winbox_windowkill(window);
    if (!restorescene)
        return;
    // Turns on the display of each actor in the base, with no record of which were off before the
    // window opened.
    const int32_t count = zo_base_getnbactor(base);
    for (int32_t i = 0; i < count; i++)
        zo_actor_setdisplayon(zo_base_getindexedactor(base, i));
    // This is the editor camera as it stands now, so flying in drag mode since the window opened
    // carries over to the base.
    const zo_tbaseed *e = ptr_tbaseed;
    zo_base_setcamerapos(base, e->camerapos[0], e->camerapos[1], e->camerapos[2]);
    zo_base_setcameraang(base, e->cameraang[0], e->cameraang[1], e->cameraang[2]);
}

// ---------------------------------------------------------------------------
// Mouse drag mode

int32_t zo_baseed_dragfirstaxis(int32_t mask)
{
    if (mask & 1)
        return 0;
    if (mask & 2)
        return 2;
    if (mask & 4)
        return 4;
    return ZO_BASEED_DRAGNONE;
}

// A key for an axis outside the mask changes nothing. An accepted key gives the even, waiting
// state even in mid-drag, and the drag loop makes it odd again while the middle button is down.
int32_t zo_baseed_dragkeyaxis(int32_t axis, int32_t mask, int32_t key)
{
    if ((key == 'x' || key == 'X') && (mask & 1))
        return 0;
    if ((key == 'y' || key == 'Y') && (mask & 2))
        return 2;
    if ((key == 'z' || key == 'Z') && (mask & 4))
        return 4;
    return axis;
}

int32_t zo_baseed_dragnextaxis(int32_t axis, int32_t mask)
{
    // An even state has not been dragged, so it stays selected.
    if (!(axis & 1))
        return axis;
    // the allowed axes after the one just dragged, in the order x, y, z, from the top
    for (int32_t step = 1; step <= 3; step++) {
        // Step 3 comes back to the same axis, so a mask with one axis keeps it. After dragging x
        // (state 1) with mask 5, step 1 tries y and fails, then step 2 finds z and returns 4.
        const int32_t a = ((axis >> 1) + step) % 3;
        if (mask & (1 << a))
            return a * 2;
    }
    return ZO_BASEED_DRAGNONE;
}

static bool held(int32_t state)
{
    return state == BUTTON_PRESSED || state == BUTTON_HELD;
}

// Adds (0, 0, w) turned by the editor camera's angles to its position.
static void fly(float w)
{
    zo_tbaseed *e = ptr_tbaseed;
    float dx, dy, dz;
    zo_eng3d_rotatepoint3d(0.0f, 0.0f, w, e->cameraang[0], e->cameraang[1], e->cameraang[2], &dx,
                           &dy, &dz);
    e->camerapos[0] += dx, e->camerapos[1] += dy, e->camerapos[2] += dz;
}

void zo_baseed_dragmode(zo_tbase *base, int32_t mask, zo_tbaseeddragfn apply, void *user,
                        int32_t dropkey)
{
    zo_tbaseed *e = ptr_tbaseed;
    zo_orvandel_display(1);
    // Throws away one waiting key so that the loop does not take it as an axis choice or an
    // escape.
    if (dropkey)
        zo_keyboard_inkey();
    zo_orvandel_installeng3d(0);
    zo_sound_init();
    zo_baseed_installdisplay(base);
    int32_t axis = zo_baseed_dragfirstaxis(mask);
    int32_t pitch = 0, heading = 0;
    int32_t key = 0;
    // The key is tested at the top, so the pass that reads escape still draws a full frame before
    // the mode ends.
    while (key != ZO_BASEED_ESCAPE && !zo_mouse_isinputclosed()) {
        key = zo_keyboard_inkey();
        axis = zo_baseed_dragkeyaxis(axis, mask, key);
        const int32_t dx = zo_mouse_getdeltax(), dy = zo_mouse_getdeltay();
        const int32_t dz = zo_mouse_getdeltaz();
        const float t = zo_driver_getftimer();
        // While the middle button is down, mouse movement goes to the callback instead of turning
        // the camera.
        if (held(zo_mouse_getmiddlebutton())) {
            if (!(axis & 1))
                axis++;
            // Shifting the odd state gives the axis index: 1, 3 and 5 become 0, 1 and 2.
            if (axis < ZO_BASEED_DRAGNONE && apply)
                apply(base, user, axis >> 1, dx);
        } else {
            heading += dx;
            pitch += dy;
            if (held(zo_mouse_getleftbutton()))
                fly(-e->speed * t * DRAG_FLY);
            else if (held(zo_mouse_getrightbutton()))
                fly(e->speed * t * DRAG_FLY);
            else
                axis = zo_baseed_dragnextaxis(axis, mask);
        }
        // The wheel works during a drag as well; a positive delta flies the same way as the left
        // button.
        if (dz != 0)
            fly(e->speed * (float)(-dz) * t * DRAG_FLY);
        e->speed = zo_baseed_speedkey(e->speed, key);
        // Pitch and heading live outside the loop, so what remains after damping keeps turning the
        // camera on later frames.
        pitch = zo_baseed_dampturn(pitch);
        heading = zo_baseed_dampturn(heading);
        e->cameraang[0] -= pitch;
        e->cameraang[1] -= heading;
        zo_baseed_updatecamera(base);
        zo_baseed_display(base);
        zo_eng3d_flush();
        zo_eng3d_clearscreen();
    }
    // Teardown runs in the reverse order of the setup above.
    zo_baseed_uninstalldisplay(base);
    zo_sound_reset();
    zo_eng3d_uninstall();
}

// ---------------------------------------------------------------------------
// Common window buttons

void zo_baseed_gotocamera(zo_tbase *base, float *x, float *y, float *z)
{
    // Must come before the read below, which takes its position from the shared editor state.
    zo_baseed_aquirecamera(base);
    const float *p = ptr_tbaseed->camerapos;
    *x = p[0], *y = p[1], *z = p[2];
}

void zo_baseed_locate(zo_tbase *base, float x, float y, float z)
{
    // Only the position changes; the viewing angles stay as they were.
    zo_tbaseed *e = ptr_tbaseed;
    e->camerapos[0] = x, e->camerapos[1] = y, e->camerapos[2] = z;
    zo_baseed_updatecamera(base);
}

int32_t zo_baseed_cursorcast(zo_tbase *base, float *x, float *y, float *z)
{
    const zo_tbaseed *e = ptr_tbaseed;
    if (e->cursormode == 1) {
        *x = e->cursorpos[0], *y = e->cursorpos[1], *z = e->cursorpos[2];
        return 1;
    }
    return zo_baseed_castahead(base, x, y, z);
}
