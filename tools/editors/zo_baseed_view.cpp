// The base editor's camera and view operations: the camera presets, the view-mode
// step, the cursor mode, the base's statistics, and the three modal camera loops
// (move, rotate, pan) that steer the camera with the pointer while the view is drawn.
#include "engine/3d/core/zo_eng3d.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_base_collision.h"
#include "engine/base/zo_base_run.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_sys.h"
#include "engine/media/zo_keyboard.h"
#include "engine/media/zo_mouse.h"
#include "engine/media/zo_sound.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winboxdialog.h"
#include "tools/editors/zo_baseed.h"

// Steers the camera from which a base is seen. The three modal operations share one loop, which
// loads a steer from the base, or from ptr_tbaseed when there is no base, changes it by pointer,
// keys and elapsed time, and writes it back before each frame is drawn. The presets write the
// editor's own camera in ptr_tbaseed and not that of a base. Speed also lives in ptr_tbaseed, so a
// change made in one loop carries over to the next.
enum {
    VIEW_QUARTER = 2048,
    TURN_SHIFT = 6,       // move and pan: angle change (inertia x ms) >> 6
    TURN_SHIFTROTATE = 4, // rotate turns faster
    BUTTON_PRESSED = 1,   // pointer button states 1 and 2 are "held"
    BUTTON_HELD = 2,
    SHIFT_DIVISOR = 64, // sideways shifts: speed x movement x ms / 64
    CENTRED = -1,       // the console window's place
};
static const float FLY_DIVISOR = 16.0f;  // forward: speed x ms / 16
static const float ORBIT_AHEAD = 16.0f;  // the pivot lies 16 x speed ahead
static const float ORBIT_ZOOM = 0.0625f; // speed x ms x 1/16 closer or farther a frame

// value >> k rounding toward minus infinity, whatever the sign.
static int32_t shiftdown(int32_t value, int32_t k)
{
    // Complementing first keeps the shifted number non-negative: for -5 and k 1, ~-5 is 4, 4 >> 1
    // is 2 and ~2 is -3, the floor of -2.5.
    return value >= 0 ? value >> k : ~(~value >> k);
}

// ---------------------------------------------------------------------------
// Presets and modes

static void setangles(int32_t a0, int32_t a1, int32_t a2)
{
    int32_t *a = ptr_tbaseed->cameraang;
    a[0] = a0, a[1] = a1, a[2] = a2;
}

void zo_baseed_resetview()
{
    zo_tbaseed *e = ptr_tbaseed;
    e->camerapos[0] = 0.0f, e->camerapos[1] = -1000.0f, e->camerapos[2] = 2000.0f;
    setangles(0, 0, 0);
    e->cursorpos[0] = e->cursorpos[1] = e->cursorpos[2] = 0.0f;
}

void zo_baseed_setfrontview()
{
    // Like the left and top presets, this changes only the angles; the camera position stays.
    setangles(0, 0, 0);
}

void zo_baseed_setleftview()
{
    setangles(0, VIEW_QUARTER, 0);
}

void zo_baseed_settopview()
{
    setangles(-VIEW_QUARTER, 0, 0);
}

void zo_baseed_changeview()
{
    zo_tfield *field = zo_sys_getfield();
    const int32_t key = ptr_tbaseed->viewmodekey;
    // A missing key reads as -1, so the first step gives mode 0; after the last mode the count
    // starts again at 0.
    int32_t mode = zo_field_getindexedkeyint(field, key, -1) + 1;
    if (mode >= ZO_BASEED_VIEWMODES)
        mode = 0;
    char text[16];
    zo_str_inttodec(text, mode);
    zo_field_setindexedkeyvalue(field, key, text);
}

int32_t zo_baseed_getcursormode()
{
    return ptr_tbaseed->cursormode;
}

void zo_baseed_setcursormode(int32_t mode)
{
    zo_tbaseed *e = ptr_tbaseed;
    // Only the lowest bit counts: 2 gives mode 0 and 3 gives mode 1. The cursor returns to the
    // origin even if the mode stays the same.
    e->cursormode = mode & 1;
    e->cursorpos[0] = e->cursorpos[1] = e->cursorpos[2] = 0.0f;
}

int32_t zo_baseed_printstatus(zo_tbase *base)
{
    if (!base)
        return 0;
    zo_base_printstatus(base);
    zo_winbox_consol(CENTRED, CENTRED);
    return 1;
}

// ---------------------------------------------------------------------------
// Camera loops

int32_t zo_baseed_dampturn(int32_t value)
{
    // One step toward zero, then an eighth off: 20 becomes 19, then 19 - 2 = 17. Rounding down
    // makes negatives shrink a little faster: -20 becomes -19, then -19 + 3 = -16.
    value += value <= 0 ? 1 : -1;
    value -= shiftdown(value, 3);
    // Snapping to 0 lets the turning come to rest; an input of 0 becomes 1 above and returns to 0
    // here.
    return value >= -1 && value <= 1 ? 0 : value;
}

float zo_baseed_speedkey(float speed, int32_t key)
{
    // The added 1 lets the speed leave 0: 0, 1, 3, 7. Minus halves it, so 7 becomes 3.5 and not 3
    // again.
    if (key == '+')
        return 2.0f * speed + 1.0f;
    if (key == '-')
        return speed - speed * 0.5f;
    return speed;
}

enum { LOOP_MOVE, LOOP_ROTATE, LOOP_PAN };

// One loop's camera and its turning inertia.
struct steer {
    float x, y, z;
    int32_t a0, a1, a2;
    int32_t accx = 0, accy = 0;

    // Adds (u, v, w) turned by the camera angles.
    void shift(float u, float v, float w)
    {
        float dx, dy, dz;
        zo_eng3d_rotatepoint3d(u, v, w, a0, a1, a2, &dx, &dy, &dz);
        x += dx, y += dy, z += dz;
    }
    void feed(int32_t dx, int32_t dy)
    {
        // Movement is added to what is left of the earlier inertia, with its sign turned.
        accx -= dx;
        accy -= dy;
    }
    void turn(int32_t t, int32_t k)
    {
        // Damping runs once per call, independent of t; only the angle change scales with time. An
        // inertia of 18 after damping, over 16 ms, gives 288, which is 4 units at shift 6 and 18
        // at shift 4.
        accx = zo_baseed_dampturn(accx);
        accy = zo_baseed_dampturn(accy);
        a0 += shiftdown(accy * t, k);
        a1 += shiftdown(accx * t, k);
    }
};

static bool held(int32_t state)
{
    return state == BUTTON_PRESSED || state == BUTTON_HELD;
}

static void getcamera(zo_tbase *base, steer *c)
{
    // The same choice as in putcamera; both must agree, or a loop would read one camera and move
    // the other.
    if (base) {
        zo_base_getcamerapos(base, &c->x, &c->y, &c->z);
        zo_base_getcameraang(base, &c->a0, &c->a1, &c->a2);
        return;
    }
    const zo_tbaseed *e = ptr_tbaseed;
    c->x = e->camerapos[0], c->y = e->camerapos[1], c->z = e->camerapos[2];
    c->a0 = e->cameraang[0], c->a1 = e->cameraang[1], c->a2 = e->cameraang[2];
}

static void putcamera(zo_tbase *base, const steer &c)
{
    if (base) {
        zo_base_setcamerapos(base, c.x, c.y, c.z);
        zo_base_setcameraang(base, c.a0, c.a1, c.a2);
        return;
    }
    zo_tbaseed *e = ptr_tbaseed;
    e->camerapos[0] = c.x, e->camerapos[1] = c.y, e->camerapos[2] = c.z;
    setangles(c.a0, c.a1, c.a2);
}

// The orbit's pivot and distance; the camera stands at pivot - distance x the view
// direction of its angles.
struct orbit {
    float px, py, pz, d;
    static void direction(const steer &c, float *ox, float *oy, float *oz)
    {
        // With all angles 0 the result is (0, 0, 1), which points backward: forward is the
        // negative of it.
        const float ca = zo_eng3d_getfcos(-c.a0);
        *ox = zo_eng3d_getfsin(-c.a1) * ca;
        *oy = -zo_eng3d_getfsin(-c.a0);
        *oz = zo_eng3d_getfcos(-c.a1) * ca;
    }
};

static void loop(zo_tbase *base, int32_t kind)
{
    zo_tbaseed *e = ptr_tbaseed;
    zo_orvandel_installeng3d(0);
    zo_sound_init();
    zo_baseed_installdisplay(base);
    steer c;
    getcamera(base, &c);
    orbit o = {};
    if (kind == LOOP_ROTATE) {
        float ox, oy, oz;
        orbit::direction(c, &ox, &oy, &oz);
        // At speed 10 and angles 0, a camera at z 2000 gets its pivot at 1840 and d = -160. The
        // position formula then gives 1840 + 160 = 2000, so the first frame doesn't jump.
        const float ahead = ORBIT_AHEAD * e->speed;
        o = {c.x - ahead * ox, c.y - ahead * oy, c.z - ahead * oz, -ahead};
    }
    // Only the move loop takes a key before its first frame, so an Escape read here ends it before
    // anything is drawn.
    int32_t key = kind == LOOP_MOVE ? zo_keyboard_inkey() : 0;
    while (key != ZO_BASEED_ESCAPE && !zo_mouse_isinputclosed()) {
        // The key is tested at the top of the next pass, so the frame that reads Escape is still
        // steered and drawn.
        key = zo_keyboard_inkey();
        const int32_t dx = zo_mouse_getdeltax(), dy = zo_mouse_getdeltay();
        const int32_t dz = zo_mouse_getdeltaz();
        const int32_t t = zo_driver_gettimer();
        const float ft = zo_driver_getftimer();
        const float s = e->speed;
        const bool left = held(zo_mouse_getleftbutton()), right = held(zo_mouse_getrightbutton());
        const auto sideways = [&]() {
            if (dx != 0)
                c.shift(s * (float)dx * (float)t / (float)SHIFT_DIVISOR, 0.0f, 0.0f);
            if (dy != 0)
                c.shift(0.0f, -s * (float)dy * (float)t / (float)SHIFT_DIVISOR, 0.0f);
        };
        const auto fly = [&]() {
            if (left)
                c.shift(0.0f, 0.0f, -s * ft / FLY_DIVISOR);
            else if (right)
                c.shift(0.0f, 0.0f, s * ft / FLY_DIVISOR);
        };
        if (kind == LOOP_MOVE) {
            if (held(zo_mouse_getmiddlebutton())) {
                sideways();
            } else {
                c.feed(dx, dy);
                fly();
            }
        } else if (kind == LOOP_PAN) {
            if (left || right) {
                c.feed(dx, dy);
                fly();
            } else {
                sideways();
            }
        } else {
            // d is negative at the start, so adding to it with the left button brings the camera
            // closer. The position itself is worked out after the turn.
            c.feed(dx, dy);
            if (left)
                o.d += s * (float)t * ORBIT_ZOOM;
            else if (right)
                o.d -= s * (float)t * ORBIT_ZOOM;
        }
        // Left out when rotating, since the position is computed from the pivot there and a shift
        // would be overwritten.
        if (kind != LOOP_ROTATE && dz != 0)
            c.shift(0.0f, 0.0f, s * (float)(-dz) * ft / FLY_DIVISOR);
        // s was read earlier in the pass, so a new speed takes effect from the next frame.
        e->speed = zo_baseed_speedkey(e->speed, key);
        // Runs on every pass, so the camera goes on turning until the inertia has died away, even
        // with the pointer at rest.
        c.turn(t, kind == LOOP_ROTATE ? TURN_SHIFTROTATE : TURN_SHIFT);
        if (kind == LOOP_ROTATE) {
            // The direction is taken anew from the turned angles, which keeps the pivot fixed
            // while the camera circles it.
            float ox, oy, oz;
            orbit::direction(c, &ox, &oy, &oz);
            c.x = o.px - o.d * ox, c.y = o.py - o.d * oy, c.z = o.pz - o.d * oz;
        }
        putcamera(base, c);
        zo_baseed_display(base);
        zo_eng3d_flush();
        zo_eng3d_clearscreen();
    }
    // Taken down in the reverse order of the set-up above the loop.
    zo_baseed_uninstalldisplay(base);
    zo_sound_reset();
    zo_eng3d_uninstall();
}

void zo_baseed_move(zo_tbase *base)
{
    loop(base, LOOP_MOVE);
}

void zo_baseed_rotate(zo_tbase *base)
{
    loop(base, LOOP_ROTATE);
}

void zo_baseed_pan(zo_tbase *base)
{
    loop(base, LOOP_PAN);
}
