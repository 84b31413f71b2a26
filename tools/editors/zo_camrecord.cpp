// Two flights through a scene that become data: the recorded camera, sampled once a
// frame and written as the scene's camera keys (one per 8 ms of flight), and the
// render, every frame at a fixed animation step saved as a numbered .kvx picture.
#include <cstring>
#include <vector>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/data/zo_str.h"
#include "engine/kernel/zo_driver.h"
#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"
#include "engine/picture/zo_screen.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"
#include "engine/winbox/zo_winboxdialog.h"
#include "tools/editors/zo_baseed.h"
#include "tools/editors/zo_worldcmd.h"
#include "tools/editors/zo_worldcmd_intern.h"

// Both commands run a blocking loop in which flight turns mouse input into a new camera in
// ptr_tbaseed and in the scene, and the scene is then drawn from there. The recorder collects one
// sample per drawn frame and, once the engine is down, resamples them into evenly spaced keys:
// splines for the positions, linear steps for the angles. The renderer gives flight a constant
// step instead of the measured time, so the speed of saving has no effect on the motion in the
// pictures.
enum {
    FLIGHT_TURNSHIFT = 4, // angle change (accumulator x step) >> 4
    KEY_SHIFT = 3,        // one camera key per 8 ms
    CENTRED = -1,
    FPS_X = 2,
    FPS_Y = 2,
    SUFFIX = 8, // "0007.kvx": what the render strips from the chosen name
    PACKED = 1, // picture storage state: compressor method 1
    DEFAULT_FPS = 10,
    MAX_FPS = 100,
};
static const float FLIGHT_STEP = 0.0625f;

// One frame of the flights' camera: the pointer turns, the left and right buttons fly
// forward and backward, by speed x d / 16 along the view.
static void flight(zo_tscn3d *scene, zo_tworldcmdcamera *c, const zo_tworldcmdinput *in, int32_t d)
{
    zo_tbaseed *e = ptr_tbaseed;
    // Mouse movement adds up in the accumulators: sideways movement in acc1, which turns
    // cameraang[1], and vertical movement in acc0, which turns cameraang[0].
    c->acc1 -= in->dx;
    c->acc0 -= in->dy;
    if (in->left || in->right) {
        const int32_t ax = e->cameraang[0], ay = e->cameraang[1];
        const float sd = e->speed * (float)d;
        // The view direction is (sin ay cos ax, -sin ax, cos ay cos ax). It is taken from the
        // angles before this frame's turn. With both buttons down the left one wins and the camera
        // flies forward.
        const float vx = sd * zo_eng3d_getfsin(ay) * FLIGHT_STEP * zo_eng3d_getfcos(ax);
        const float vy = -(sd * zo_eng3d_getfsin(ax)) * FLIGHT_STEP;
        const float vz = sd * zo_eng3d_getfcos(ay) * FLIGHT_STEP * zo_eng3d_getfcos(ax);
        const float sign = in->left ? 1.0f : -1.0f;
        e->camerapos[0] += sign * vx, e->camerapos[1] += sign * vy, e->camerapos[2] += sign * vz;
    }
    // The speed key is applied after the move, so a new speed counts from the next frame.
    e->speed = zo_baseed_speedkey(e->speed, in->key);
    c->acc0 = zo_baseed_dampturn(c->acc0);
    c->acc1 = zo_baseed_dampturn(c->acc1);
    // The turn grows with the step as the movement does: a damped accumulator of 8 over a step of
    // 20 gives 160 >> 4 = 10 angle units.
    e->cameraang[0] += worldcmd_shift(c->acc0 * d, FLIGHT_TURNSHIFT);
    e->cameraang[1] += worldcmd_shift(c->acc1 * d, FLIGHT_TURNSHIFT);
    zo_scn3d_setcamera(scene, e->cameraang[0], e->cameraang[1], e->cameraang[2], e->camerapos[0],
                       e->camerapos[1], e->camerapos[2]);
}

static void fpstext(char *out, int32_t t)
{
    char number[64];
    // A frame of 20 ms reads as 50. A zero time is shown as 0 instead of being divided by.
    zo_str_floattodec(number, t > 0 ? 1000.0f / (float)t : 0.0f);
    zo_str_copy(out, "Fps: ");
    zo_str_append(out, number);
}

// ---------------------------------------------------------------------------
// Recording

// The samples, seven parallel arrays grown to 2n + 1 entries when full.
struct samples {
    int32_t n = 0, capacity = 0;
    std::vector<int32_t> time, ax, ay, az;
    std::vector<float> x, y, z;
    void add()
    {
        // The count goes up first, so the new entry is n - 1 and the caller has to fill it in all
        // seven arrays. Capacity runs 1, 3, 7, 15, which keeps reallocation rare during a flight.
        n++;
        if (n > capacity) {
            capacity = 2 * (n - 1) + 1;
            for (auto *v : {&time, &ax, &ay, &az})
                v->resize((size_t)capacity);
            for (auto *v : {&x, &y, &z})
                v->resize((size_t)capacity);
        }
    }
};

void zo_worldcmd_keysfromsamples(zo_tscn3d *scene, int32_t n, const int32_t *time, const float *x,
                                 const float *y, const float *z, int32_t *ax, int32_t *ay,
                                 int32_t *az, int32_t total)
{
    if (!scene || n <= 0 || total <= 0)
        return;
    // Positions are computed for the whole flight at once, one per key, while the angles are
    // worked out key by key below.
    std::vector<float> px((size_t)total), py((size_t)total), pz((size_t)total);
    zo_eng3d_getspline(n, time, x, total, px.data());
    zo_eng3d_getspline(n, time, y, total, py.data());
    zo_eng3d_getspline(n, time, z, total, pz.data());
    int32_t j = 0;
    for (int32_t k = 0; k < total; k++) {
        // j is the sample at the start of the current interval. Its angles are the answer as they
        // stand for keys before the first sample and after the last.
        int32_t a[3] = {ax[j], ay[j], az[j]};
        if (k >= time[j] && j < n - 1) {
            int32_t *pairs[3][2] = {
                {&ax[j], &ax[j + 1]}, {&ay[j], &ay[j + 1]}, {&az[j], &az[j + 1]}};
            const int32_t v = time[j + 1] - time[j];
            for (int32_t i = 0; i < 3; i++) {
                // The call gets pointers into the caller's arrays and may change the angles there,
                // which is why ax, ay and az are not const and why a[i] is read again afterwards.
                zo_eng3d_prepinterpolang(pairs[i][0], pairs[i][1]);
                a[i] = *pairs[i][0];
                if (v > 0) {
                    // two samples at one time keep the first one's angle
                    const float u = (float)(k - time[j]), fv = (float)v;
                    // Linear blend by time: angles 100 at time 10 and 200 at time 14 give 75 + 50
                    // = 125 at key 11.
                    a[i] = (int32_t)((float)*pairs[i][0] * (1.0f - u / fv) +
                                     ((float)*pairs[i][1] * u) / fv);
                }
            }
            zo_scn3d_insertcameraanimangle(scene, k, a[0], a[1], a[2], px[(size_t)k], py[(size_t)k],
                                           pz[(size_t)k]);
            // A key that falls on the next sample's time has already taken that sample's angle at
            // full weight, so the following key can start from the new interval.
            if (time[j + 1] <= k)
                j++;
            continue;
        }
        zo_scn3d_insertcameraanimangle(scene, k, a[0], a[1], a[2], px[(size_t)k], py[(size_t)k],
                                       pz[(size_t)k]);
    }
}

void zo_baseed_scn3drecordcamera(zo_tscn3d *scene)
{
    if (!scene)
        return;
    zo_tbaseed *e = ptr_tbaseed;
    // The old camera keys go before the flight starts. Escape ends the recording but does not
    // cancel it, and a flight shorter than 8 ms leaves the scene with no camera keys.
    zo_scn3d_freecameraanim(scene);
    zo_orvandel_installeng3d(ZO_WORLDCMD_HARDWARE);
    zo_scn3d_install(scene);
    zo_driver_settimer();
    zo_tworldcmdcamera c = {};
    samples s;
    int32_t total = 0, t = 0;
    char text[ZO_BASEED_TEXTSIZE];
    while (!zo_mouse_isinputclosed()) {
        zo_tworldcmdinput in;
        zo_worldcmd_readinput(&in);
        t = in.t;
        s.add();
        total += t;
        // The camera moves before the frame is drawn and sampled, so each sample holds the camera
        // that was on screen.
        flight(scene, &c, &in, t);
        zo_eng3d_begin3d();
        zo_scn3d_display(scene);
        zo_eng3d_end3d();
        const size_t i = (size_t)(s.n - 1);
        // The sum stays in milliseconds and is shifted just for storage, so rounding does not
        // build up: frames of 5 ms give totals 5, 10, 15, 20 and key times 0, 1, 1, 2.
        s.time[i] = total >> KEY_SHIFT;
        s.x[i] = e->camerapos[0], s.y[i] = e->camerapos[1], s.z[i] = e->camerapos[2];
        s.ax[i] = e->cameraang[0], s.ay[i] = e->cameraang[1], s.az[i] = e->cameraang[2];
        fpstext(text, t);
        zo_winbox_printfont(text, FPS_X, FPS_Y, 0, zo_winbox_getcolor4());
        zo_eng3d_flush();
        zo_eng3d_clearscreen();
        if (in.key == ZO_BASEED_ESCAPE)
            break;
    }
    zo_driver_resettimer();
    zo_scn3d_uninstall(scene);
    zo_eng3d_uninstall();
    if (s.n > 0) {
        fpstext(text, t);
        zo_winbox_printconsol(text);
    }
    // The key count is the flight time in the same 8 ms units as the sample times; the two must be
    // shifted alike.
    zo_worldcmd_keysfromsamples(scene, s.n, s.time.data(), s.x.data(), s.y.data(), s.z.data(),
                                s.ax.data(), s.ay.data(), s.az.data(), total >> KEY_SHIFT);
    zo_scn3d_check(scene);
}

// ---------------------------------------------------------------------------
// Render

void zo_worldcmd_picturename(char *out, const char *base, int32_t number)
{
    char digits[16];
    zo_str_inttodec(digits, number);
    zo_str_copy(out, base);
    // Pads to four digits, so 7 becomes 0007; a longer number is written in full. The buffer needs
    // room for the base name, the digits, the extension and the final zero.
    for (size_t pad = std::strlen(digits); pad < 4; pad++)
        zo_str_append(out, "0");
    zo_str_append(out, digits);
    zo_str_append(out, ".kvx");
}

void zo_baseed_scn3drender(zo_tscn3d *scene)
{
    if (!scene)
        return;
    char path[ZO_BASEED_TEXTSIZE];
    if (!worldcmd_ask("Select target render", "kvx", path))
        return;
    int32_t number = 0, fps = DEFAULT_FPS;
    zo_winbox_modify("Start frame", &number, 1, ZO_WORLDCMD_LASTPICTURE, CENTRED, CENTRED);
    zo_winbox_modify("Frames per second", &fps, 1, MAX_FPS, CENTRED, CENTRED);
    char base[ZO_BASEED_TEXTSIZE];
    const size_t length = std::strlen(path);
    // The last eight characters are cut whatever they are: "shot0007.kvx" leaves "shot". A path of
    // eight characters or fewer leaves an empty base name.
    const size_t keep = length > SUFFIX ? length - SUFFIX : 0;
    std::memcpy(base, path, keep);
    base[keep] = 0;

    zo_tbitmap *picture = zo_bitmap_create(base, zo_screen_getsizex(), zo_screen_getsizey(), 16);
    zo_orvandel_installeng3d(0);
    zo_scn3d_install(scene);
    zo_driver_settimer();
    zo_eng3d_clearscreen();
    zo_tworldcmdcamera c = {};
    char name[ZO_BASEED_TEXTSIZE + 16];
    // f starts at zero and drives the animation, while number starts at the chosen picture and
    // goes into the file name.
    for (int32_t f = 0; !zo_mouse_isinputclosed(); f++, number++) {
        zo_tworldcmdinput in;
        zo_worldcmd_readinput(&in);
        flight(scene, &c, &in, fps);
        // The value typed in is used as the step itself: with 10 the pictures show counts 0, 10,
        // 20, and flight moves the camera by the same step.
        zo_scn3d_setcount(scene, (uint32_t)(f * fps));
        zo_eng3d_begin3d();
        zo_scn3d_display(scene);
        zo_eng3d_end3d();
        // The picture is put in state 0 before its pixels are written and packed again before it
        // is saved, so this pair has to surround the copy.
        zo_bitmap_crunch(picture, 0);
        // The smaller of the two sizes is copied, so neither the picture nor the screen buffer is
        // overrun.
        const int32_t bytes = zo_bitmap_getsize(picture) < zo_screen_getsize()
                                  ? zo_bitmap_getsize(picture)
                                  : zo_screen_getsize();
        if (void *pixels = zo_bitmap_getpicture(picture))
            std::memcpy(pixels, zo_screen_getbuffer(), (size_t)bytes);
        zo_bitmap_crunch(picture, PACKED);
        zo_worldcmd_picturename(name, base, number);
        const int32_t written = worldcmd_report(zo_bitmap_save(picture, name), name);
        zo_eng3d_flush();
        zo_eng3d_clearscreen();
        // Stops on a failed save, on Escape, or once the last allowed picture number has been
        // written.
        if (written != 0 || number + 1 > ZO_WORLDCMD_LASTPICTURE || in.key == ZO_BASEED_ESCAPE)
            break;
    }
    zo_driver_resettimer();
    zo_scn3d_uninstall(scene);
    zo_eng3d_uninstall();
    zo_bitmap_free(picture);
}
