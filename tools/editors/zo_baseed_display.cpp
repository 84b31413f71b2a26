// The base editor's 3D view: its install and uninstall around a base (or the editor's
// world3d or scene), the frame in one, one-over-the-tree or four sub-views with the
// ground grid, axes, markers, overlays and the 3D cursor, the cursor's placement under
// the pointer and the camera's exchange with a base.
#include <cstdio>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_automat.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_base_run.h"
#include "engine/base/zo_eventbox.h"
#include "engine/base/zo_light.h"
#include "engine/base/zo_path.h"
#include "engine/base/zo_pathfind.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_sys.h"
#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "tools/editors/zo_baseed.h"
#include "tools/editors/zo_wbuilder.h"

// Draws the edited base, or the editor's own world or scene when no base is given, and carries
// camera and cursor between the editor's state and the base. Installing comes before drawing and
// uninstalling after it. For each frame zo_baseed_display reads the options and camera, layout
// turns the mode into sub-view records, and drawsubview takes each one through grid, world,
// selection, axes and overlays. The record behind ptr_tbaseed is shared throughout, and its view
// matrix is rebuilt for every sub-view. Drawing moves the base's camera, so the given one is put
// back at the end.
static const char display_helpername[] = "helpermodel";

// The engine options the view reads each frame, in one record.
// clang-format off
#define ZO_BASEED_VIEWOPTIONS(X) \
    X(farclipping, "render_farclipping") \
    X(grid, "baseeditor_displaygrid") \
    X(path, "baseeditor_displaypath") \
    X(pathfind, "baseeditor_displaypathfind") \
    X(eventbox, "baseeditor_displayeventbox") \
    X(light, "baseeditor_displaylight") \
    X(shadow, "baseeditor_displayshadow") \
    X(edgedface, "baseeditor_edgedface") \
    X(collision, "baseeditor_displaycollision") \
    X(animate, "baseeditor_animateactor")
// clang-format on

struct viewoptions {
#define ZO_BASEED_OPTIONFIELD(name, key) int32_t name;
    // Expands the same list that readoptions expands, so a row added to the list creates both the
    // field and the code that reads it.
    ZO_BASEED_VIEWOPTIONS(ZO_BASEED_OPTIONFIELD)
#undef ZO_BASEED_OPTIONFIELD
    int32_t mode; // 0..2
};

// A full turn is 8192 angle units, so VIEW_QUARTER is 90 degrees. The grid runs from -128 * 256 =
// -32768 to 127 * 256 plus one last step of 256, which is 32768.
enum {
    VIEW_FOUR = 0,
    VIEW_TREE = 1,
    VIEW_FULL = 2,
    VIEW_BAR = 3,         // thickness of the bars between the four sub-views
    VIEW_WIDEFOV = 2048,  // the perspective sub-views
    VIEW_NARROWFOV = 256, // the top and front sub-views, nearly parallel
    VIEW_FAR = 32768,     // how far back the top and front cameras stand
    VIEW_QUARTER = 2048,  // a quarter turn
    GRID_FIRST = -128,    // grid indices -128..127
    GRID_LAST = 127,
    GRID_UNIT = 256,  // world units between two indices
    GRID_MAJOR = 5,   // every fifth line stands out
    AXIS_NEAR = 1024, // a camera this close to an axis labels it finely
    AXIS_LENGTH = 256,
    MARKER_ALPHA = 64,
    MARKER_SUBDIVISION = 6,
    MARKER_RADIUS = 10,   // path keys and shadows
    CYLINDER_CORNERS = 8, // the collision cylinder's octagons
    CURSOR_INNER = 9,
    CURSOR_MIDDLE = 10,
    CURSOR_OUTER = 11,
    CURSOR_TICKSTART = 7,
    CURSOR_TICKEND = 13,
};

// Cursor-cast depths: how far the pointer's ray reaches, and where it lands on no hit.
static const float CURSOR_FAR = 32768.0f;
static const float CURSOR_NEAR = 1.0f;
static const float CURSOR_RADIUS = 1.0f;

// Packs three components into the 16-bit pixel that the fast line, point, sphere and text calls
// take. The shader and box calls take the components separately.
static int32_t rgb(int32_t r, int32_t g, int32_t b)
{
    return zo_bitmap_pixelconvert24to16(r, g, b);
}

static void readoptions(viewoptions *o)
{
    zo_tfield *field = zo_sys_getfield();
#define ZO_BASEED_OPTIONREAD(name, key) o->name = zo_field_getnamedkeyint(field, key, -1);
    ZO_BASEED_VIEWOPTIONS(ZO_BASEED_OPTIONREAD)
#undef ZO_BASEED_OPTIONREAD
    const int32_t mode = zo_field_getindexedkeyint(field, ptr_tbaseed->viewmodekey, -1);
    // A negative mode, or one at or above ZO_BASEED_VIEWMODES, falls back to the four-view layout,
    // so a bad option value still gives a usable view.
    o->mode = mode >= 0 && mode < ZO_BASEED_VIEWMODES ? mode : VIEW_FOUR;
}

// ---------------------------------------------------------------------------
// Install and uninstall

void zo_baseed_installdisplay(zo_tbase *base)
{
    zo_tbaseed *e = ptr_tbaseed;
    zo_baseed_seteditmode(ZO_BASEED_VIEW);
    // Without a base the editor's world comes before its scene, the same order that worldpass and
    // the uninstall use. With neither, only the edit mode changes.
    if (!base) {
        if (e->world3d) {
            zo_world3d_install(e->world3d);
            zo_world3d_installmaterial3d(e->world3d);
        } else if (e->scn3d) {
            zo_scn3d_install(e->scn3d);
        }
        return;
    }
    // The helper goes into the base before the base is installed. Its model index is kept because
    // the uninstall needs it to take the model out again.
    if (e->helpermodel) {
        zo_base_insertmodel(base, display_helpername);
        e->helpermodelindex = zo_base_getnbmodel(base) - 1;
        // The skin is a copy of the scene, so the editor's own helper scene is still there for the
        // next install.
        zo_model_insertskin(base, zo_base_getindexedmodel(base, e->helpermodelindex),
                            zo_scn3d_copy(e->helpermodel));
        zo_base_insertactor(base, display_helpername, e->helpermodelindex, 0.0f, 0.0f, 0.0f, 0, 0,
                            0);
    }
    zo_wbuilder_installdisplay(base);
    zo_base_install(base);
    // Gives the base the camera the editor remembered, which zo_baseed_uninstalldisplay stored
    // when the last view was closed.
    zo_base_setcamerapos(base, e->camerapos[0], e->camerapos[1], e->camerapos[2]);
    zo_base_setcameraang(base, e->cameraang[0], e->cameraang[1], e->cameraang[2]);
    for (int32_t i = 0; i < zo_base_getnbactor(base); i++)
        zo_actor_setdisplayon(zo_base_getindexedactor(base, i));
}

void zo_baseed_uninstalldisplay(zo_tbase *base)
{
    zo_tbaseed *e = ptr_tbaseed;
    if (base) {
        // The camera is read back while the base is still installed, so the next install resumes
        // from the same viewpoint.
        zo_baseed_aquirecamera(base);
        // Undoes the install in reverse: base, then builder, then the helper model.
        zo_base_uninstall(base);
        zo_wbuilder_uninstalldisplay(base);
        // helpermodelindex must still point at the helper here, so models in front of it must not
        // be removed while the view is installed.
        if (e->helpermodel)
            zo_base_deletemodel(base, e->helpermodelindex);
    } else if (e->world3d) {
        // Materials were installed after the world, so they go first.
        zo_world3d_uninstallmaterial3d(e->world3d);
        zo_world3d_uninstall(e->world3d);
    } else if (e->scn3d) {
        zo_scn3d_uninstall(e->scn3d);
    }
    zo_baseed_seteditmode(ZO_BASEED_EDITING);
}

// ---------------------------------------------------------------------------
// Frame layout

struct camera {
    // The angles are in the order zo_eng3d_angletomatrixxzy and zo_base_setcameraang take them,
    // with 8192 units to a turn.
    float x, y, z;
    int32_t a0, a1, a2;
};

// FACES_KEEP leaves the engine's current drawing mode alone, which the single-view modes use; the
// other two make drawsubview switch it.
enum { FACES_KEEP, FACES_WIRE, FACES_FILLED };
// Tells subviewcamera whether to use the given camera or to derive a top or front one from it.
enum { CAMERA_GIVEN, CAMERA_TOP, CAMERA_FRONT };

struct subview {
    int32_t xmin, xmax, ymin, ymax;        // clip window, inclusive
    int32_t boxx, boxy, boxw, boxh, light; // background box and its grey level
    int32_t fov;                           // 0: left as it is
    int32_t faces;
    int32_t camera;
};

// The sub-views of a view mode; answers their count.
static int32_t layout(int32_t mode, subview *out)
{
    const zo_tbaseed *e = ptr_tbaseed;
    const int32_t W = zo_screen_getsizex(), H = zo_screen_getsizey();
    const int32_t L = e->viewleft, T = e->viewtop;
    if (mode == VIEW_TREE) {
        // The tree mode leaves viewleft columns and viewtop rows free; the full mode below covers
        // them too.
        out[0] = {L, W, T, H, L, T, W - L, H - T, 0, 0, FACES_KEEP, CAMERA_GIVEN};
        return 1;
    }
    if (mode == VIEW_FULL) {
        out[0] = {0, W, 0, H, 0, 0, W, H, 0, 0, FACES_KEEP, CAMERA_GIVEN};
        return 1;
    }
    // The offsets leave room for the bars. With W 1024 and L 200, hw is 412: the left bar takes
    // columns 200 to 202, the left views 203 to 610, the middle bar 611 to 613, the right views
    // 614 to 1020 and the right bar 1021 to 1023.
    const int32_t hw = (W - L) / 2, hh = (H - T) / 2, grey = 92;
    out[0] = {L + 3,  L + hw - 2, T + 3, T + hh - 3,   L + 3,      T + 3,
              hw - 4, hh - 4,     grey,  VIEW_WIDEFOV, FACES_WIRE, CAMERA_GIVEN};
    out[1] = {L + hw + 2, W - 4,  T + 3, T + hh - 3,     L + hw + 2, T + 3,
              hw - 5,     hh - 4, grey,  VIEW_NARROWFOV, FACES_WIRE, CAMERA_TOP};
    out[2] = {L + 3,  L + hw - 2, T + hh + 2, H - 4,          L + 3,      T + hh + 2,
              hw - 4, hh - 4,     grey,       VIEW_NARROWFOV, FACES_WIRE, CAMERA_FRONT};
    // Shows the same camera as the first sub-view, but with filled faces on a black background, so
    // shape and wireframe can be compared side by side.
    out[3] = {L + hw + 2, W - 4,  T + hh + 2, H - 4,        L + hw + 2,   T + hh + 2,
              hw - 5,     hh - 4, 0,          VIEW_WIDEFOV, FACES_FILLED, CAMERA_GIVEN};
    return 4;
}

static void box(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b)
{
    zo_screen_drawbox(x, y, w, h, 255, r, g, b, 0, 256, 256, 256, 256);
}

// The six bars around and between the four sub-views.
static void bars()
{
    const zo_tbaseed *e = ptr_tbaseed;
    const int32_t W = zo_screen_getsizex(), H = zo_screen_getsizey();
    const int32_t L = e->viewleft, T = e->viewtop;
    const int32_t hw = (W - L) / 2, hh = (H - T) / 2;
    const int32_t r = 192, g = 192, b = 0;
    box(L, T, W - L, VIEW_BAR, r, g, b);
    // Starts one pixel before the half, so the three-pixel bar covers hh - 1 to hh + 1 and the
    // lower views can start at hh + 2. The vertical middle bar does the same with hw.
    box(L, T + hh - 1, W - L, VIEW_BAR, r, g, b);
    box(L, H - VIEW_BAR, W - L, VIEW_BAR, r, g, b);
    box(L, T, VIEW_BAR, H - T, r, g, b);
    box(L + hw - 1, T, VIEW_BAR, H - T, r, g, b);
    box(W - VIEW_BAR, T, VIEW_BAR, H - T, r, g, b);
}

static camera subviewcamera(const camera &given, int32_t kind)
{
    switch (kind) {
    case CAMERA_TOP:
        // Up is negative y, so this puts the camera 32768 units above the given point and pitches
        // it a quarter turn to look straight down. The given camera's own angles are dropped.
        return {given.x, given.y - VIEW_FAR, given.z, -VIEW_QUARTER, 0, 0};
    case CAMERA_FRONT:
        // Stands 32768 units along positive z and, with all angles zero, looks back toward the
        // given point. The great distance and the narrow field of view together make the picture
        // nearly parallel.
        return {given.x, given.y, given.z + VIEW_FAR, 0, 0, 0};
    default:
        return given;
    }
}

// ---------------------------------------------------------------------------
// Aids drawn straight into the screen

// One frame's drawing context: the sub-view's camera and the view matrix built from it.
struct frame {
    zo_tbase *base;
    camera c;
    // Points to the editor's one view matrix, not to a copy, so a frame is valid only until the
    // next sub-view rebuilds it.
    zo_teng3dmatrix *m;
    const viewoptions *o;
    int32_t mode;
    // Lets overlays advance the animation once a frame instead of once a sub-view.
    bool first; // the frame's first sub-view
};

// The end points are world coordinates. The matrix must already hold this sub-view's camera, which
// drawsubview sees to before it draws the first line.
static void line3d(const frame &f, float x1, float y1, float z1, float x2, float y2, float z2,
                   int32_t color)
{
    zo_render_fastline3d(f.c.x, f.c.y, f.c.z, f.m, x1, y1, z1, x2, y2, z2, color);
}

static void print3d(const frame &f, float x, float y, float z, const char *text, int32_t color)
{
    zo_render_fastprint3d(f.c.x, f.c.y, f.c.z, f.m, x, y, z, text, color);
}

static void point3d(const frame &f, float x, float y, float z, int32_t color)
{
    zo_render_fastpoint3d(f.c.x, f.c.y, f.c.z, f.m, x, y, z, color);
}

// The ground grid in segments of one step, and the vertical axis, before the world.
static void grid(const frame &f)
{
    // The single views draw every second index with double steps, a quarter of the segments: 128 *
    // 128 * 2 = 32768 in place of 256 * 256 * 2 = 131072. The last step still ends at 32768, since
    // 126 * 256 + 512 gives the same edge as 127 * 256 + 256.
    const int32_t step = f.mode == VIEW_FOUR ? GRID_UNIT : 2 * GRID_UNIT;
    const int32_t by = f.mode == VIEW_FOUR ? 1 : 2;
    const int32_t plain = rgb(64, 64, 64), alongx = rgb(64, 128, 64), alongz = rgb(128, 64, 64);
    for (int32_t i = GRID_FIRST; i <= GRID_LAST; i += by) {
        const float u = (float)(GRID_UNIT * i);
        // With steps of 2 only even indices occur, so those divisible by 5 are the multiples of
        // 10. Every fifth drawn line stands out in both cases.
        const int32_t across = i % GRID_MAJOR == 0 ? alongz : plain;
        for (int32_t j = GRID_FIRST; j <= GRID_LAST; j += by) {
            const float v = (float)(GRID_UNIT * j);
            // This segment runs along x at depth v, so j picks its colour; the next runs along z
            // at u, so i picks it.
            line3d(f, u, 0.0f, v, u + (float)step, 0.0f, v, j % GRID_MAJOR == 0 ? alongx : plain);
            line3d(f, u, 0.0f, v, u, 0.0f, v + (float)step, across);
        }
        line3d(f, 0.0f, u, 0.0f, 0.0f, u + (float)step, 0.0f, across);
    }
}

// Starts from the whole range and trims both ends until they lie within the window around the
// coordinate. At distance 2000 and coordinate 1000 the step is 256 and the window -3096 to 5096,
// so the labels run from -3072 to 4864, 32 of them. A distance of exactly 1024 still counts as
// near.
void zo_baseed_getaxislabels(float distance, float coordinate, int32_t *first, int32_t *last,
                             int32_t *step)
{
    // far from the axis: every 256 within 4096 of the camera, in -32768..32512; near
    // it: every 32 within 1024, in -131072..131040
    const bool near = !(distance > (float)AXIS_NEAR);
    const int32_t s = near ? 32 : 256, window = near ? 1024 : 4096;
    int32_t lo = near ? -131072 : -32768, hi = near ? 131040 : 32512;
    // A coordinate far outside the range gives an empty result with first greater than last. At
    // 40000 in the far case lo climbs to 32768, past hi at 32512, and the second loop does not
    // run.
    while (lo <= hi && (float)lo - coordinate < -(float)window)
        lo += s;
    while (hi >= lo && (float)hi - coordinate > (float)window)
        hi -= s;
    *first = lo, *last = hi, *step = s;
}

// Coordinate labels along each axis near the camera, then the three axes.
static void axes(const frame &f)
{
    static const char *const name[3] = {"X axis", "Y axis", "Z axis"};
    const int32_t grey = rgb(128, 128, 128), blue = rgb(0, 64, 255), white = rgb(255, 255, 255);
    const float at[3] = {f.c.x, f.c.y, f.c.z};
    for (int32_t axis = 0; axis < 3; axis++) {
        float a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
        a[axis] = -32768.0f;
        b[axis] = 32768.0f;
        // Measured from the sub-view's own camera. With the given camera at height 0 the top
        // camera is at least 32768 from the X axis, so that axis gets the coarse labels.
        const float distance =
            zo_eng3d_getdistpointsegment(f.c.x, f.c.y, f.c.z, a[0], a[1], a[2], b[0], b[1], b[2]);
        int32_t first, last, step;
        zo_baseed_getaxislabels(distance, at[axis], &first, &last, &step);
        // An empty label range makes this loop run zero times.
        for (int32_t v = first; v <= last; v += step) {
            float p[3] = {0, 0, 0};
            p[axis] = (float)v;
            // The longest label is -131072, seven characters and the terminator.
            char text[16];
            zo_str_inttodec(text, v);
            print3d(f, p[0], p[1], p[2], text, grey);
        }
        float end[3] = {0, 0, 0};
        end[axis] = (float)AXIS_LENGTH;
        // The drawn axis goes from the origin 256 units in the positive direction, and its name
        // stands at the tip.
        line3d(f, 0, 0, 0, end[0], end[1], end[2], blue);
        print3d(f, end[0], end[1], end[2], name[axis], white);
    }
}

// ---------------------------------------------------------------------------
// Markers drawn as translucent solids inside the base's display

static void solid(int32_t r, int32_t g, int32_t b)
{
    // Sets the colour for the shapes drawn after it, so it must come before them and holds until
    // the next call.
    zo_render_shader(0, -1, MARKER_ALPHA, r, g, b, ZO_RENDER_FLATTRANS);
}

static void sphere(float x, float y, float z, float radius)
{
    zo_render_sphere(x, y, z, radius, MARKER_SUBDIVISION);
}

// A type-0 event box: six quads around its first position, turned by its angles, seen
// from inside the box as well.
static void eventboxshape(const zo_teventbox *box)
{
    for (int32_t face = 0; face < 6; face++) {
        zo_render_begin(ZO_RENDER_BEGINTWOSIDED);
        for (int32_t k = 0; k < 4; k++) {
            const int8_t *s = zo_render_boxcorner[face][k];
            float x, y, z;
            // The corner is scaled, then turned, and only then moved to the box's position below.
            // Moving it first would swing the box around the world origin instead of around
            // itself.
            zo_eng3d_rotatepoint3d((float)s[0] * box->sizex, (float)s[1] * box->sizey,
                                   (float)s[2] * box->sizez, box->angx, box->angy, box->angz, &x,
                                   &y, &z);
            zo_render_vertex(box->firstposx + x, box->firstposy + y, box->firstposz + z, 255.0f,
                             255.0f, 255.0f);
        }
        zo_render_end();
    }
}

static void markers(const frame &f)
{
    zo_tbase *base = f.base;
    const viewoptions &o = *f.o;
    // The renderer needs this sub-view's camera before the first solid is drawn; the spheres and
    // quads are given in world coordinates.
    zo_render_camera(f.c.x, f.c.y, f.c.z, f.m);
    if (o.path) {
        solid(0, 255, 255);
        for (int32_t i = base->nbpath - 1; i >= 0; i--)
            for (int32_t k = 0; base->path[i] && k < base->path[i]->nbkey; k++) {
                const zo_tpathkey &key = base->path[i]->key[k];
                sphere(key.x, key.y, key.z, (float)MARKER_RADIUS);
            }
    }
    // Nodes are drawn with their own radius, so the spheres show the real reach of each node; path
    // keys have none and use a fixed size.
    if (o.pathfind) {
        solid(0, 255, 192);
        for (int32_t i = base->nbpathfind - 1; i >= 0; i--)
            for (int32_t k = 0; base->pathfind[i] && k < base->pathfind[i]->nbnode; k++) {
                const zo_tpathfindnode &n = base->pathfind[i]->node[k];
                sphere(n.x, n.y, n.z, n.radius);
            }
    }
    if (o.eventbox)
        for (int32_t i = 0; i < zo_base_getnbeventbox(base); i++) {
            zo_teventbox *box = zo_base_getindexedeventbox(base, i);
            if (!box)
                continue;
            // The colour is chosen per box: green for collision id 0, orange for other ids. A box
            // of neither type below draws no solid.
            if (box->collisionid == 0)
                solid(0, 255, 0);
            else
                solid(255, 64, 0);
            if (box->type == ZO_EVENTBOX_BOX)
                eventboxshape(box);
            else if (box->type == ZO_EVENTBOX_SPHERE)
                sphere(box->firstposx, box->firstposy, box->firstposz, box->radius);
        }
    if (o.light) {
        solid(255, 255, 0);
        for (int32_t i = 0; i < base->nblight; i++) {
            const zo_tlight &l = base->light[i];
            sphere(l.posx, l.posy, l.posz, l.radius);
        }
    }
    if (o.shadow) {
        solid(0, 255, 255);
        for (int32_t i = 0; i < base->nbshadow; i++) {
            const zo_tbaseshadow &s = base->shadow[i];
            sphere(s.posx, s.posy, s.posz, (float)MARKER_RADIUS);
        }
    }
}

// ---------------------------------------------------------------------------
// The world of a sub-view

static void basepass(const frame &f)
{
    // The calls nest: the world's display encloses the base's, and the markers are drawn while
    // both are open. The camera is not passed here; it is the one drawsubview gave the base.
    zo_tbase *base = f.base;
    zo_world3d_startdisplay(base->world, base->clock);
    zo_wbuilder_display(base);
    zo_base_startdisplay(base);
    markers(f);
    zo_base_enddisplay(base);
    zo_wbuilder_display2d(base);
    zo_world3d_enddisplay(base->world, 1);
}

// The world (base, editor world3d or scene) once; answers whether the scene was drawn.
static bool worldpass(const frame &f)
{
    const zo_tbaseed *e = ptr_tbaseed;
    // A base without a world draws nothing and does not fall back to the editor's own world or
    // scene.
    if (f.base) {
        if (f.base->world)
            basepass(f);
        return false;
    }
    if (e->world3d) {
        // This call takes the angles before the position, the reverse of the order in the camera
        // record.
        zo_world3d_setcamera(e->world3d, f.c.a0, f.c.a1, f.c.a2, f.c.x, f.c.y, f.c.z);
        zo_world3d_startdisplay(e->world3d, 0);
        zo_world3d_enddisplay(e->world3d, 1);
        return false;
    }
    if (e->scn3d) {
        zo_scn3d_setcamera(e->scn3d, f.c.a0, f.c.a1, f.c.a2, f.c.x, f.c.y, f.c.z);
        zo_eng3d_begin3d();
        zo_scn3d_display(e->scn3d);
        zo_eng3d_end3d();
        // True tells drawsubview that the scene's objects have just been projected, which
        // selection needs.
        return true;
    }
    return false;
}

// The outline of every face of the object that faces the camera in the last frame.
static void outline(zo_tobj3d *o, int32_t color)
{
    for (int32_t i = 0; i < o->nbface; i++) {
        const zo_tobj3dface &face = o->face[i];
        // Faces with fewer than three points have no facing to test, and those whose points reach
        // beyond the object's face point array would be read out of bounds.
        if (face.nbpoint < 3 || face.firstfacepoint < 0 ||
            face.firstfacepoint + face.nbpoint > o->nbfacepoint)
            continue;
        const zo_tobj3dfacepoint *fp = &o->facepoint[face.firstfacepoint];
        float x[3], y[3], z;
        for (int32_t k = 0; k < 3; k++)
            zo_obj3d_getpointdst2d(o, fp[k].point, &x[k], &y[k], &z);
        // The sign of the first three points' cross product gives the facing. Points (0,0),
        // (10,0), (0,10) give 100 and the face is skipped; in the opposite order they give -100
        // and it is drawn. A face seen edge-on gives 0 and is drawn too.
        if ((x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]) > 0.0f)
            continue;
        const zo_teng3d *g = ptr_teng3d;
        // Projected points count from the screen's corner, while the line call counts from the
        // clip window's corner, so the window's origin is subtracted.
        const float ox = (float)g->clipxmin, oy = (float)g->clipymin;
        for (int32_t k = 0; k < face.nbpoint; k++) {
            float ax, ay, bx, by;
            zo_obj3d_getpointdst2d(o, fp[k].point, &ax, &ay, &z);
            // The remainder links the last point back to the first and closes the outline.
            zo_obj3d_getpointdst2d(o, fp[(k + 1) % face.nbpoint].point, &bx, &by, &z);
            zo_render_fastline2d(ax - ox, ay - oy, bx - ox, by - oy, color);
        }
    }
}

// The selected objects, then the current one, outlined; the current index is brought
// into range first.
static void selection()
{
    zo_tbaseed *e = ptr_tbaseed;
    zo_tscn3d *s = e->scn3d;
    // In a scene without objects the index goes to -1 here and to 0 in the next test. The check
    // before the last outline then fails, as 0 is not below 0, and nothing is drawn.
    if (e->currentobject > s->nbobj3d - 1)
        e->currentobject = s->nbobj3d - 1;
    if (e->currentobject < 0)
        e->currentobject = 0;
    for (int32_t i = 0; i < zo_xarray_getnbcell(e->selection); i++) {
        // The selection holds object indices, not pointers, so each is checked against the scene's
        // present count before use.
        const int32_t index = zo_xarray_getcellint(e->selection, i, 0);
        if (index >= 0 && index < s->nbobj3d && zo_obj3d_isdisplay(&s->obj3d[index]))
            outline(&s->obj3d[index], rgb(127, 0, 64));
    }
    // Drawn last, so its brighter colour lies over the outline it may already have as a selected
    // object.
    if (e->currentobject < s->nbobj3d)
        outline(&s->obj3d[e->currentobject], rgb(255, 0, 128));
}

// ---------------------------------------------------------------------------
// Overlays of a base with a world

static void collision(const frame &f, zo_tactor *a)
{
    zo_tbase *base = f.base;
    const int32_t orange = rgb(255, 128, 0), red = rgb(255, 0, 0), white = rgb(255, 255, 255);
    // Height and radius start at zero, so without a cylinder the lines below collapse to a point
    // at the actor.
    float px, py, pz, h = 0.0f, r = 0.0f;
    zo_actor_getpos(a, &px, &py, &pz);
    zo_tmodel *model = zo_actor_getmodelname(base, a);
    zo_model_getcolcylinder(model, &h, &r);
    if (zo_tautomat *automat = zo_actor_getptrautomat(a)) {
        const float s = zo_automat_getcolsphere(automat), c = zo_automat_getcolposition(automat);
        // With no sphere radius of its own, the automaton is shown by one sphere as wide as the
        // cylinder.
        if (s <= 0.0f) {
            zo_render_fastsphere3d(f.c.x, f.c.y, f.c.z, f.m, px, py + c, pz, r, orange);
        } else {
            zo_render_fastsphere3d(f.c.x, f.c.y, f.c.z, f.m, px, py + c, pz, s, orange);
            // A second sphere, just touching the cylinder's top, is drawn only if its centre lies
            // above the first sphere's top. With s 50, c -50 and h 200 the test is 100 < 150 and
            // it appears; with h 140 it is 100 < 90 and one sphere is left.
            if (s - c < h - s)
                zo_render_fastsphere3d(f.c.x, f.c.y, f.c.z, f.m, px, py - h + s, pz, s, orange);
        }
    }
    const float top = py - h;
    // Up is negative y, so the cylinder rises from the actor's position. A mirrored one reaches
    // equally far below it.
    const float bottom = zo_model_getflagmirrorcolcylinder(model) ? py + h : py;
    // Each side spans 1024 units, an eighth of a turn. The last side ends at 8192, the same
    // direction as 0, which closes the octagon.
    const int32_t turn = 8192 / CYLINDER_CORNERS;
    for (int32_t k = 0; k < CYLINDER_CORNERS; k++) {
        const float x0 = px + r * zo_eng3d_getfcos(k * turn),
                    z0 = pz + r * zo_eng3d_getfsin(k * turn);
        const float x1 = px + r * zo_eng3d_getfcos((k + 1) * turn),
                    z1 = pz + r * zo_eng3d_getfsin((k + 1) * turn);
        line3d(f, x0, top, z0, x1, top, z1, red);
        line3d(f, x0, bottom, z0, x1, bottom, z1, red);
        line3d(f, x0, top, z0, x0, bottom, z0, red);
    }
    char text[3 * ZO_BASEED_TEXTSIZE];
    std::snprintf(text, sizeof text, "%s(%s)", zo_actor_getname(a),
                  model ? zo_model_getname(model) : "");
    print3d(f, px, py, pz, text, white);
}

static void paths(const frame &f)
{
    zo_tbase *base = f.base;
    const int32_t cyan = rgb(0, 255, 255), white = rgb(255, 255, 255);
    for (int32_t i = 0; i < base->nbpath; i++) {
        const zo_tpath *p = base->path[i];
        if (!p)
            continue;
        // A path with one key or none has no line; a single key still gets its label below.
        for (int32_t k = 0; k + 1 < p->nbkey; k++)
            line3d(f, p->key[k].x, p->key[k].y, p->key[k].z, p->key[k + 1].x, p->key[k + 1].y,
                   p->key[k + 1].z, cyan);
        for (int32_t k = 0; k < p->nbkey; k++) {
            char text[ZO_BASEED_TEXTSIZE + 16];
            // The path's name is shown once, at the middle key: key 2 of 5, or key 0 when there is
            // just one.
            if (k == p->nbkey / 2)
                std::snprintf(text, sizeof text, "%d - %s", (int)k, p->name);
            else
                std::snprintf(text, sizeof text, "%d", (int)k);
            print3d(f, p->key[k].x, p->key[k].y, p->key[k].z, text, white);
        }
    }
}

// Four lines that converge on each linked node, from the node's position plus the link
// radius toward it turned a quarter turn left, right, up and down.
static void pathfinds(const frame &f)
{
    zo_tbase *base = f.base;
    const int32_t green = rgb(0, 255, 128), white = rgb(255, 255, 255);
    static const int32_t turns[4][2] = {
        {0, VIEW_QUARTER}, {0, -VIEW_QUARTER}, {VIEW_QUARTER, 0}, {-VIEW_QUARTER, 0}};
    // A separate matrix holds the quarter turns, because the view matrix is in use by the line3d
    // calls inside the loop.
    zo_teng3dmatrix *m = ptr_tbaseed->objectmatrix;
    for (int32_t i = 0; i < base->nbpathfind; i++) {
        const zo_tpathfind *g = base->pathfind[i];
        for (int32_t k = 0; g && k < g->nbnode; k++) {
            const zo_tpathfindnode &n = g->node[k];
            for (int32_t l = 0; l < n.nblink; l++) {
                const int32_t to = n.link[l].node;
                // A link to a node outside the graph is passed over; the test must come before the
                // index is used.
                if (to < 0 || to >= g->nbnode)
                    continue;
                const zo_tpathfindnode &t = g->node[to];
                float dx = t.x - n.x, dy = t.y - n.y, dz = t.z - n.z;
                // With the direction at length 1, multiplying by the link radius gives an offset
                // of exactly that length. Nodes 300 apart with a radius of 20 get offsets of 20.
                zo_eng3d_normalizevector(&dx, &dy, &dz);
                const float r = n.link[l].radius;
                for (const auto &turn : turns) {
                    zo_eng3d_angletomatrixyzx(m, turn[0], turn[1], 0);
                    float ox, oy, oz;
                    zo_eng3d_transform3d(m, &ox, &oy, &oz, dx * r, dy * r, dz * r);
                    line3d(f, n.x + ox, n.y + oy, n.z + oz, t.x, t.y, t.z, green);
                }
            }
            print3d(f, n.x, n.y, n.z, n.name, white);
        }
    }
}

// The cursor marker at a screen position relative to the clip window.
static void cursormarker(float x, float y)
{
    const int32_t green = rgb(0, 255, 0), white = rgb(255, 255, 255), red = rgb(255, 0, 0);
    // The white ring at 10 lies between green ones at 9 and 11. The ticks run from 7 to 13 and so
    // cross all three.
    zo_render_fastsphere2d(x, y, (float)CURSOR_INNER, green);
    zo_render_fastsphere2d(x, y, (float)CURSOR_OUTER, green);
    zo_render_fastsphere2d(x, y, (float)CURSOR_MIDDLE, white);
    zo_render_fastpoint2d(x, y, white);
    const float a = (float)CURSOR_TICKSTART, b = (float)CURSOR_TICKEND;
    zo_render_fastline2d(x - a, y, x - b, y, red);
    zo_render_fastline2d(x + a, y, x + b, y, red);
    zo_render_fastline2d(x, y - a, x, y - b, red);
    zo_render_fastline2d(x, y + a, x, y + b, red);
}

static void cursor(const frame &f)
{
    const zo_tbaseed *e = ptr_tbaseed;
    const zo_teng3d *g = ptr_teng3d;
    // In mode 0 the cursor has no place in the world; the marker stays in the middle of the clip
    // window.
    if (e->cursormode == 0) {
        cursormarker((float)(g->clipxmax - g->clipxmin) * 0.5f,
                     (float)(g->clipymax - g->clipymin) * 0.5f);
        return;
    }
    float sx, sy, depth, divisor;
    // The camera position is subtracted first, because the matrix only turns and projects.
    zo_eng3d_transform2d(f.m, &sx, &sy, &depth, &divisor, e->cursorpos[0] - f.c.x,
                         e->cursorpos[1] - f.c.y, e->cursorpos[2] - f.c.z);
    // Skips a cursor behind the camera or nearer than one unit, where the projection is useless.
    // Written as a negation, the test also rejects a depth that is not a number.
    if (!(depth >= 1.0f))
        return;
    // The projection is relative to the view centre; adding the centre gives a screen position and
    // subtracting the clip origin gives the one the marker expects.
    cursormarker(g->centrex + sx - (float)g->clipxmin, g->centrey + sy - (float)g->clipymin);
}

static void overlays(const frame &f)
{
    zo_tbase *base = f.base;
    const viewoptions &o = *f.o;
    const int32_t white = rgb(255, 255, 255);
    // the frame's time once a frame, however many sub-views show the actors
    const int32_t elapsed = o.animate && f.first ? zo_driver_gettimer() : 0;
    for (int32_t i = 0; i < base->nbactor; i++) {
        zo_tactor *a = &base->actor[i];
        // With animation off every count is held at 0. With it on, later sub-views add an elapsed
        // time of 0, so all of them show the same moment and four views do not run four times as
        // fast.
        zo_actor_setanimcount(a, o.animate ? zo_actor_getanimcount(a) + elapsed : 0);
    }
    if (o.collision)
        for (int32_t i = 0; i < base->nbactor; i++)
            collision(f, &base->actor[i]);
    if (o.path)
        paths(f);
    if (o.pathfind)
        pathfinds(f);
    if (o.eventbox)
        for (int32_t i = 0; i < zo_base_getnbeventbox(base); i++) {
            zo_teventbox *box = zo_base_getindexedeventbox(base, i);
            if (!box)
                continue;
            point3d(f, box->firstposx, box->firstposy, box->firstposz,
                    box->collisionid == 0 ? rgb(0, 255, 0) : rgb(255, 64, 0));
            print3d(f, box->firstposx, box->firstposy, box->firstposz, box->name, white);
        }
    if (o.light) {
        for (int32_t i = 0; i < base->nblight; i++) {
            const zo_tlight &l = base->light[i];
            point3d(f, l.posx, l.posy, l.posz, rgb(255, 255, 0));
            print3d(f, l.posx, l.posy, l.posz, l.name, white);
        }
        for (int32_t i = 0; i < base->nbshadow; i++) {
            const zo_tbaseshadow &s = base->shadow[i];
            char text[2 * ZO_BASEED_TEXTSIZE + 2];
            std::snprintf(text, sizeof text, "%s:%s", s.sectorname, s.objectname);
            point3d(f, s.posx, s.posy, s.posz, rgb(0, 255, 255));
            print3d(f, s.posx, s.posy, s.posz, text, white);
        }
    }
    // Last, so the cursor lies over the labels and lines.
    cursor(f);
}

// ---------------------------------------------------------------------------
// The frame

static void setcamera(zo_tbase *base, const camera &c)
{
    zo_base_setcamerapos(base, c.x, c.y, c.z);
    zo_base_setcameraang(base, c.a0, c.a1, c.a2);
}

static void drawsubview(const frame &f, const subview &v)
{
    // Clipping comes first, since the background, the aids and the world are all drawn within this
    // window.
    zo_eng3d_setclipping(v.xmin, v.xmax, v.ymin, v.ymax, f.o->farclipping);
    if (v.fov)
        zo_eng3d_setfov(v.fov);
    if (v.faces == FACES_WIRE)
        zo_eng3d_switchtowireframe();
    else if (v.faces == FACES_FILLED)
        zo_eng3d_switchtozbuffer();
    box(v.boxx, v.boxy, v.boxw, v.boxh, v.light, v.light, v.light);
    // Must come before the grid and the other aids, which all project through this matrix.
    zo_eng3d_angletomatrixxzy(f.m, f.c.a0, f.c.a1, f.c.a2);
    if (f.o->grid)
        grid(f);
    if (f.base)
        setcamera(f.base, f.c);
    bool scene = worldpass(f);
    // Edged faces draw the world a second time as wireframe over the filled picture, then return
    // to the z-buffer mode. If the first pass was already wireframe there is nothing to add.
    if (!(zo_eng3d_getflag() & ZO_ENG3D_WIREFRAME) && f.o->edgedface) {
        zo_eng3d_switchtowireframe();
        // worldpass stands on the left of the operator so that it runs even when the first pass
        // already returned true; swapped, the edges would be left out for a scene.
        scene = worldpass(f) || scene;
        zo_eng3d_switchtozbuffer();
    }
    if (scene)
        selection();
    if (f.o->grid)
        axes(f);
    // The overlays read the base's actors, paths and boxes, so they need a base, and they are
    // drawn only if the base pass had a world to show.
    if (f.base && f.base->world)
        overlays(f);
}

void zo_baseed_display(zo_tbase *base)
{
    zo_tbaseed *e = ptr_tbaseed;
    camera given;
    // A base brings its own camera; without one the editor's remembered camera is used.
    if (base) {
        zo_base_getcamerapos(base, &given.x, &given.y, &given.z);
        zo_base_getcameraang(base, &given.a0, &given.a1, &given.a2);
    } else {
        given = {e->camerapos[0], e->camerapos[1], e->camerapos[2],
                 e->cameraang[0], e->cameraang[1], e->cameraang[2]};
    }
    viewoptions o;
    readoptions(&o);
    subview views[4];
    const int32_t n = layout(o.mode, views);
    if (o.mode == VIEW_FOUR)
        bars();
    for (int32_t i = 0; i < n; i++) {
        // Each sub-view starts from the given camera, not from the one before it, so the top
        // view's offset does not carry over into the front view.
        const frame f = {base,  subviewcamera(given, views[i].camera), e->viewmatrix, &o, o.mode,
                         i == 0};
        drawsubview(f, views[i]);
    }
    // The sub-views changed the base's own camera. Putting it back keeps the top or front position
    // from being taken for the user's viewpoint.
    if (base)
        setcamera(base, given);
}

// ---------------------------------------------------------------------------
// Cursor and camera exchange

int32_t zo_baseed_updatecursorpos(zo_tbase *base)
{
    // Returns 1 if the cursor was placed under the pointer and 0 otherwise. It casts from the
    // editor's copy of the camera, so zo_baseed_aquirecamera must run first if the base's camera
    // has moved.
    zo_tbaseed *e = ptr_tbaseed;
    if (!base) {
        e->cursorpos[0] = e->cursorpos[1] = e->cursorpos[2] = 0.0f;
        return 0;
    }
    const int32_t mx = zo_mouse_getposx(), my = zo_mouse_getposy();
    // Only mode 1 follows the pointer, and a pointer over the area left of or above the view
    // leaves the cursor where it was.
    if (e->cursormode != 1 || mx < e->viewleft || my < e->viewtop)
        return 0;
    const float *c = e->camerapos;
    const int32_t *a = e->cameraang;
    float x = (float)mx, y = (float)my, z = CURSOR_FAR;
    // Turns the screen point and depth in x, y, z into a world point, in place. With the far depth
    // this is the end of the ray that starts at the camera.
    zo_eng3d_invertcamera2d(a[0], a[1], a[2], &x, &y, &z, c[0], c[1], c[2]);
    float nx, ny, nz;
    // On a hit x, y and z are what the test left in them, and they become the cursor position.
    if (zo_world3d_testcol3dcylinder(zo_base_getworld3d(base), 0, &x, &y, &z, &nx, &ny, &nz, c[0],
                                     c[1], c[2], CURSOR_RADIUS)) {
        e->cursorpos[0] = x, e->cursorpos[1] = y, e->cursorpos[2] = z;
        return 1;
    }
    // The values are loaded again because the inversion and the test have overwritten them. With
    // nothing hit, the cursor lands under the pointer at depth 1, just in front of the camera.
    x = (float)mx, y = (float)my, z = CURSOR_NEAR;
    zo_eng3d_invertcamera2d(a[0], a[1], a[2], &x, &y, &z, c[0], c[1], c[2]);
    e->cursorpos[0] = x, e->cursorpos[1] = y, e->cursorpos[2] = z;
    return 1;
}

void zo_baseed_getcursorpos(int32_t *x, int32_t *y, int32_t *z)
{
    const float *c = ptr_tbaseed->cursorpos;
    if (x)
        *x = (int32_t)c[0];
    if (y)
        *y = (int32_t)c[1];
    if (z)
        *z = (int32_t)c[2];
}

void zo_baseed_setcursorpos(int32_t x, int32_t y, int32_t z)
{
    float *c = ptr_tbaseed->cursorpos;
    c[0] = (float)x, c[1] = (float)y, c[2] = (float)z;
}

// Copies the camera from the base to the editor; zo_baseed_updatecamera copies it the other way.
// Calling the wrong one overwrites the newer viewpoint with the older.
void zo_baseed_aquirecamera(zo_tbase *base)
{
    zo_tbaseed *e = ptr_tbaseed;
    zo_base_getcamerapos(base, &e->camerapos[0], &e->camerapos[1], &e->camerapos[2]);
    zo_base_getcameraang(base, &e->cameraang[0], &e->cameraang[1], &e->cameraang[2]);
}

void zo_baseed_updatecamera(zo_tbase *base)
{
    zo_tbaseed *e = ptr_tbaseed;
    zo_base_setcamerapos(base, e->camerapos[0], e->camerapos[1], e->camerapos[2]);
    zo_base_setcameraang(base, e->cameraang[0], e->cameraang[1], e->cameraang[2]);
}
