// The 3D engine state: install and uninstall with the binding of the render back end,
// and the view settings (clip window, field of view, background, welding size).
#include "engine/3d/core/zo_eng3d.h"

#include "engine/3d/render/zo_render.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_memarray.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_screen.h"
#include "platform/wii/zo_lowdriver.h"

// Passed to the asserts and the debug allocator to say where a call came from.
static const char eng3d_source[] = "zo_eng3d";

// All zero at program start except the welding size.
static zo_teng3d eng3d_record;
static zo_teng3dcol3dinfo eng3d_col3dinfo;

// The pointers are constant and the records static, so the state can be reached before install and
// its address stays the same across installs.
zo_teng3d *const ptr_teng3d = &eng3d_record;
zo_teng3dcol3dinfo *const ptr_teng3dcol3dinfo = &eng3d_col3dinfo;

// The hardware drawing slots and the driver operation each one runs.
// clang-format off
#define ENG3D_DRAWSLOTS(X) \
    X(start, render3dstart) \
    X(stop, render3dstop) \
    X(shader, render3dshader) \
    X(begin, render3dbegin) \
    X(vertex, render3dvertex) \
    X(end, render3dend) \
    X(drawstaticgeom, render3ddrawstaticgeom) \
    X(drawdynamicgeom, render3ddrawdynamicgeom) \
    X(screenflush3d, screenflush3d) \
    X(clearscreen, render3dclearscreen)
// clang-format on

// A slot holds the driver's dispatcher only when a hook is registered for its operation
// now; otherwise the low driver's own function, so no call pays for the hook test.
#define ENG3D_BIND(slot, op)                                                                       \
    ptr_teng3d->backend.slot =                                                                     \
        zo_plugin_gethook(ZO_HOOK_zo_driver_##op##cb) ? &zo_driver_##op : &zo_lowdriver_##op;
#define ENG3D_UNBIND(slot, op) ptr_teng3d->backend.slot = nullptr;

// Reads the flag at the time of the call. Install may clear it when the driver lacks the
// capability, so the answer is settled only after that step.
static int32_t eng3d_hardware()
{
    return (ptr_teng3d->flags & ZO_ENG3D_HARDWARE) != 0;
}

// Smallest shift that puts every depth below far into buckets 0..32766.
static int32_t eng3d_bucketshift(int32_t far)
{
    // For 65535 the limits 32767 and 65534 are both too small, so the result is 2. The caller
    // clamps far first, which keeps the loop short and the shifted limit within range.
    int32_t shift = 0;
    while (far > (ZO_ENG3D_NBBUCKET << shift))
        shift++;
    return shift;
}

static void eng3d_setprojection()
{
    // The tangent is of half the field of view, rounded up, and the divisor is the window height
    // in rows. The float window edges must therefore be stored before this is called.
    zo_teng3d *e = ptr_teng3d;
    e->projection = 2.0f * zo_eng3d_getftan((e->fov + 1) >> 1) / (e->fclipyend - e->fclipymin);
}

void zo_eng3d_install(uint32_t flags, int32_t facebuffersize)
{
    zo_teng3d *e = ptr_teng3d;
    // A second install is reported and changes nothing, so the buffers and pools already held are
    // not lost.
    if (e->installed) {
        zo_sys_assert("Error, eng3d is allready installed!", eng3d_source, __LINE__);
        return;
    }
    // These are the caller's wishes. The steps below remove what the driver cannot do and add what
    // follows from the rest.
    e->flags = flags;
    *ptr_teng3dcol3dinfo = zo_teng3dcol3dinfo();
    e->screenbuffer = zo_screen_getbuffer();
    e->flags |= ZO_ENG3D_CLIPVALID;
    e->installed = 1;
    e->nbfastprintline = 0; // the first frame prints from the top, whatever the last one left

    // The window starts as the whole screen, so it is valid without passing through the clamps of
    // setclipping.
    const int32_t width = zo_screen_getsizex(), height = zo_screen_getsizey();
    e->clipxmin = 0;
    e->fclipxmin = 0.0f;
    e->clipxmax = width - 1;
    e->fclipxend = (float)width;
    e->clipymin = 0;
    e->fclipymin = 0.0f;
    e->clipymax = height - 1;
    e->fclipyend = (float)height;
    e->far = 32767;
    e->ffar = 32767.0f;
    // A pixel takes two bytes here, which also gives the pitch of twice the width.
    e->screenbuffersize = width * height * 2;
    e->screenwidth = width;
    e->screenpitch = width * 2;
    e->centrex = (float)(width >> 1);
    e->centrey = (float)(height >> 1);
    e->fov = 2048;
    // The same formula as eng3d_setprojection, with the half angle of the default 2048 already
    // worked out as 1024.
    e->projection = 2.0f * zo_eng3d_getftan(1024) / (e->fclipyend - e->fclipymin);

    // This must precede every hardware test in the function: once the flag is dropped, the rest of
    // install takes the software path.
    if (!zo_driver_extgetint(ZO_EXT_CAPABILITY1))
        e->flags &= ~ZO_ENG3D_HARDWARE;
    // The block is cleared so that each bucket starts as a null pointer.
    e->bucket = (zo_teng3dface **)zo_mem_clearallocdebug(
        ZO_ENG3D_NBBUCKET * (int32_t)sizeof(zo_teng3dface *), eng3d_source, __LINE__);
    // Layered drawing and both geometry kinds exist only with hardware, so a software install
    // drops these requests.
    if (!eng3d_hardware())
        e->flags &= ~(ZO_ENG3D_LAYERED | ZO_ENG3D_STATICGEOM | ZO_ENG3D_DYNAMICGEOM);
    if (e->flags & ZO_ENG3D_WIREFRAME)
        e->flags |= ZO_ENG3D_SINGLECHANNEL;

    if (eng3d_hardware()) {
        // Three outcomes: capability 3 without 2 selects camera faces and no layers, both together
        // select layers whether or not the caller asked, and without 3 there are no layers.
        const int32_t cap3 = zo_driver_extgetint(ZO_EXT_CAPABILITY3);
        const int32_t cap2 = zo_driver_extgetint(ZO_EXT_CAPABILITY2);
        if (cap3 && !cap2) {
            e->flags |= ZO_ENG3D_CAMERAFACES;
            e->flags &= ~ZO_ENG3D_LAYERED;
        } else if (cap3) {
            e->flags |= ZO_ENG3D_LAYERED;
        } else {
            e->flags &= ~ZO_ENG3D_LAYERED;
        }
        // Geometry support is never added here: the caller's request survives only if the driver
        // reports the matching capability.
        if (!zo_driver_extgetint(ZO_EXT_CAPABILITY4))
            e->flags &= ~ZO_ENG3D_STATICGEOM;
        if (!zo_driver_extgetint(ZO_EXT_CAPABILITY6))
            e->flags &= ~ZO_ENG3D_DYNAMICGEOM;
        // Hooks are looked up at this moment. One registered for a drawing operation afterwards
        // does not reach a slot already bound to the low driver until the slot is bound again.
        ENG3D_DRAWSLOTS(ENG3D_BIND)
    } else {
        // the drawing slots belong to the software rasteriser; no geometry slot there
        ENG3D_DRAWSLOTS(ENG3D_UNBIND)
    }
    // no driver operation takes a whole face: a back end that does binds it after install
    e->backend.face = nullptr;
    // The roots are bound in both modes, which also replaces a binding made by an earlier call
    // before install.
    ENG3D_BIND(sqrt, sqrt)
    ENG3D_BIND(fastsqrt, fastsqrt)

    if (facebuffersize < ZO_ENG3D_MINFACEBUFFER)
        facebuffersize = ZO_ENG3D_MINFACEBUFFER;
    e->facebuffersize = facebuffersize;
    // The point pool is sized for three points per face, so the two pools must be kept in that
    // proportion.
    e->pointpool = zo_memarray_new((int32_t)sizeof(zo_teng3dpoint), 3 * facebuffersize);
    e->pointshortage = 0;
    e->facepool = zo_memarray_new((int32_t)sizeof(zo_teng3dface), facebuffersize);
    e->faceshortage = 0;
    e->poolsinorder = 0;

    // The back end is started last, when the window, buckets and pools it may look at are in
    // place.
    if (eng3d_hardware() && zo_driver_extgetint(ZO_EXT_CAPABILITY1))
        zo_driver_render3dinstall();
    if (!eng3d_hardware())
        zo_render_softinstall();
}

void zo_eng3d_uninstall()
{
    zo_teng3d *e = ptr_teng3d;
    if (!e->installed) {
        zo_sys_assert("Error, eng3d is not installed!", eng3d_source, __LINE__);
        return;
    }
    // The hardware flag is still needed here, which is why the flags are cleared at the very end.
    if (eng3d_hardware() && zo_driver_extgetint(ZO_EXT_CAPABILITY1))
        zo_driver_render3duninstall();
    // This runs in both modes, so the software side must accept an uninstall without its own
    // install.
    zo_render_softuninstall();
    zo_mem_deallocdebug(e->bucket, eng3d_source, __LINE__);
    e->bucket = nullptr;
    zo_mem_deallocdebug(e->depthorder.block, eng3d_source, __LINE__);
    // Resetting the whole record drops the pointer to the block just released, along with whatever
    // described it.
    e->depthorder = zo_teng3ddepthorder();
    zo_memarray_free(e->pointpool);
    e->pointpool = nullptr;
    e->pointshortage = 0;
    zo_memarray_free(e->facepool);
    e->facepool = nullptr;
    e->faceshortage = 0;
    e->installed = 0;
    e->flags = 0;
}

int32_t zo_eng3d_isinstalled()
{
    return ptr_teng3d->installed ? 1 : 0;
}

int32_t zo_eng3d_isdisplaying()
{
    return ptr_teng3d->nbdisplay ? 1 : 0;
}

void zo_eng3d_switchtowireframe()
{
    zo_teng3d *e = ptr_teng3d;
    // The switch applies to the software rasteriser: with no install or with hardware the call is
    // ignored.
    if (!e->installed || (e->flags & (ZO_ENG3D_HARDWARE | ZO_ENG3D_WIREFRAME)))
        return;
    e->flags |= ZO_ENG3D_WIREFRAME;
}

void zo_eng3d_switchtozbuffer()
{
    zo_teng3d *e = ptr_teng3d;
    if (!e->installed || (e->flags & ZO_ENG3D_HARDWARE))
        return;
    // Leaving wireframe is all it takes to return to the depth buffer. Clearing the flag when it
    // is not set does no harm.
    e->flags &= ~ZO_ENG3D_WIREFRAME;
}

uint32_t zo_eng3d_getflag()
{
    return ptr_teng3d->flags;
}

static int32_t eng3d_clampcolor(int32_t c)
{
    return c < 0 ? 0 : (c > 255 ? 255 : c);
}

void zo_eng3d_getbackgroundcolor(int32_t *red, int32_t *green, int32_t *blue)
{
    // Any pointer may be null, and the other channels are still written.
    if (red)
        *red = ptr_teng3d->backgroundred;
    if (green)
        *green = ptr_teng3d->backgroundgreen;
    if (blue)
        *blue = ptr_teng3d->backgroundblue;
}

void zo_eng3d_setbackgroundcolor(int32_t red, int32_t green, int32_t blue)
{
    ptr_teng3d->backgroundred = eng3d_clampcolor(red);
    ptr_teng3d->backgroundgreen = eng3d_clampcolor(green);
    ptr_teng3d->backgroundblue = eng3d_clampcolor(blue);
}

void zo_eng3d_clearscreen()
{
    if (!eng3d_hardware())
        zo_render_zbufferreset();
    // In software mode install leaves this slot null, so it is tested before the call.
    if (ptr_teng3d->backend.clearscreen)
        ptr_teng3d->backend.clearscreen();
}

void zo_eng3d_setclipping(int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax, int32_t far)
{
    zo_teng3d *e = ptr_teng3d;
    const int32_t width = zo_screen_getsizex(), height = zo_screen_getsizey();
    // The first pass cuts each bound only on its outer side. For xmin 700 and xmax 800 on a screen
    // 640 wide, xmax becomes 639 while xmin stays 700, which exposes a window lying off the
    // screen.
    if (xmin < 0)
        xmin = 0;
    if (ymin < 0)
        ymin = 0;
    if (xmax >= width)
        xmax = width - 1;
    if (ymax >= height)
        ymax = height - 1;
    // validity is decided before the second pass, which may make min and max meet
    if (xmin <= xmax && ymin <= ymax)
        e->flags |= ZO_ENG3D_CLIPVALID;
    else
        e->flags &= ~ZO_ENG3D_CLIPVALID;
    // The second pass brings the stored bounds onto the screen even when the window is invalid. In
    // the example xmin drops to 639 and meets xmax, yet the flag stays cleared.
    if (xmax < 0)
        xmax = 0;
    if (ymax < 0)
        ymax = 0;
    if (xmin >= width)
        xmin = width - 1;
    if (ymin >= height)
        ymin = height - 1;

    // Integer halving rounds an odd sum down: 0 and 639 give 319.
    e->centrex = (float)((xmin + xmax) >> 1);
    e->centrey = (float)((ymin + ymax) >> 1);
    e->clipxmin = xmin;
    e->clipxmax = xmax;
    e->clipymin = ymin;
    e->clipymax = ymax;
    e->fclipxmin = (float)xmin;
    e->fclipymin = (float)ymin;
    // The ends are exclusive, so end minus min is the number of columns or rows.
    e->fclipxend = (float)(xmax + 1);
    e->fclipyend = (float)(ymax + 1);
    // The factor depends on the height just stored, so it has to follow the new edges.
    eng3d_setprojection();

    if ((float)far > (float)ZO_ENG3D_MAXFAR)
        far = ZO_ENG3D_MAXFAR;
    if ((float)far < 1.0f)
        far = 1;
    // The shift is taken from the clamped far, so the bucket range always matches the stored
    // distance.
    e->bucketshift = eng3d_bucketshift(far);
    e->far = far;
    e->ffar = (float)far;
}

int32_t zo_eng3d_getclippingxmin()
{
    return ptr_teng3d->clipxmin;
}

int32_t zo_eng3d_getclippingxmax()
{
    return ptr_teng3d->clipxmax;
}

int32_t zo_eng3d_getclippingymin()
{
    return ptr_teng3d->clipymin;
}

int32_t zo_eng3d_getclippingymax()
{
    return ptr_teng3d->clipymax;
}

int32_t zo_eng3d_getclippingzmax()
{
    return ptr_teng3d->far;
}

// Render units put 256 units across each side of the screen, whatever its size.
float zo_eng3d_convertscreentorenderx(float x)
{
    // The size is read from the screen on each call, so no value here needs refreshing when the
    // screen changes. 320 on a width of 640 gives 128.
    return 256.0f * x / (float)zo_screen_getsizex();
}

float zo_eng3d_convertscreentorendery(float y)
{
    return 256.0f * y / (float)zo_screen_getsizey();
}

// The option field keeps the size in 1/256 units under "importer_weldingsize".
void zo_eng3d_setweldingsize(float size)
{
    if (size < 0.0f)
        size = 0.0f;
    if (size > 256.0f)
        size = 256.0f;
    // The engine keeps the clamped float as it is, while the option text is rounded to 1/256: 0.5
    // becomes "128" and the maximum 256 becomes "65536".
    ptr_teng3d->weldingsize = size;
    char text[512];
    zo_str_inttodec(text, zo_sys_ftoi(256.0f * size));
    zo_field_setnamedkeyvalue(zo_sys_getfield(), "importer_weldingsize", text);
}

int32_t zo_eng3d_getfov()
{
    return ptr_teng3d->fov;
}

void zo_eng3d_setfov(int32_t fov)
{
    if (fov > ZO_ENG3D_MAXFOV)
        fov = ZO_ENG3D_MAXFOV;
    if (fov < ZO_ENG3D_MINFOV)
        fov = ZO_ENG3D_MINFOV;
    ptr_teng3d->fov = fov;
    // The projection factor is derived from the angle, so both must change together.
    eng3d_setprojection();
}

void zo_eng3d_screencapture(void *buffer, int32_t width, int32_t height)
{
    // The software path treats the buffer as 16-bit pixels, so the caller must supply one of that
    // format.
    if (eng3d_hardware())
        zo_driver_render3dscreencapture(buffer, width, height);
    else
        zo_render_screencapture((uint16_t *)buffer, width, height);
}

void zo_eng3d_updatematerial(zo_tmaterial3d *material, void *pixels, int32_t width, int32_t height)
{
    // With the software rasteriser this does nothing, and the caller is not told.
    if (eng3d_hardware())
        zo_driver_render3dupdatematerial(material, pixels, width, height);
}

void zo_eng3d_screentomaterial(zo_tmaterial3d *material)
{
    if (eng3d_hardware())
        zo_driver_render3dscreentomaterial(material);
    else
        zo_render_screentomaterial(material);
}

// Square roots work before any install: an empty slot is bound on first use.
float zo_eng3d_sqrt(float x)
{
    // The slot is filled once and then kept, so a hook registered after the first call is picked
    // up at the next install.
    if (!ptr_teng3d->backend.sqrt) {
        ENG3D_BIND(sqrt, sqrt)
    }
    return ptr_teng3d->backend.sqrt(x);
}

float zo_eng3d_fastsqrt(float x)
{
    // This slot is separate from the exact root's, so each is bound by its own first call.
    if (!ptr_teng3d->backend.fastsqrt) {
        ENG3D_BIND(fastsqrt, fastsqrt)
    }
    return ptr_teng3d->backend.fastsqrt(x);
}
