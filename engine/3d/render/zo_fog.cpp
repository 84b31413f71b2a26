// Fog layers drawn as flat translucent polygons through the immediate renderer, and
// their script registration.
#include "engine/3d/render/zo_fog.h"
#include "engine/3d/render/zo_render.h"
#include "engine/script/zo_vubwrap.h"

// Three ways of stacking translucent layers share one pattern: reject a non-positive count or
// alpha, set the flat shader, then emit one polygon or sphere per layer. The full-view form resets
// the shader for each layer because its alpha changes, and sets no camera. The box and sphere
// forms set shader and camera once, then place their geometry around the origin. Scripts reach the
// box and sphere forms through wrappers that only reorder arguments, and one row list produces
// both the wrappers' definitions and the table that the install call registers.
static const float FOG_WHITE = 255.0f;

// The three colour arguments are the same for every fog vertex; a caller's red, green and blue
// travel only through fogshader.
static void fogvertex(float x, float y, float z)
{
    zo_render_vertex(x, y, z, FOG_WHITE, FOG_WHITE, FOG_WHITE);
}

static void fogshader(int32_t alpha, int32_t red, int32_t green, int32_t blue)
{
    zo_render_shader(0, 0, alpha, red, green, blue, ZO_RENDER_FLATTRANS);
}

void zo_fog_display(int32_t n, int32_t alpha, int32_t alphastep, int32_t depth, int32_t depthstep,
                    int32_t red, int32_t green, int32_t blue)
{
    if (n <= 0 || alpha <= 0)
        return;
    int32_t a = alpha;
    for (int32_t t = 0; t < n; t++) {
        // The step is added before drawing, so the first layer already has alpha + alphastep. With
        // alpha 100 and step 60 the layers get 160, 220 and then 280 held to 255, which ends the
        // loop even if n is larger.
        a += alphastep;
        // A sum of exactly 255 does not end the stack; only one past it does.
        const bool last = a > 255;
        if (last)
            a = 255;
        fogshader(a, red, green, blue);
        const float d = (float)(depth + t * depthstep);
        zo_render_begin(ZO_RENDER_BEGINSCREEN);
        fogvertex(0.0f, 0.0f, d);
        fogvertex(0.0f, 256.0f, d);
        fogvertex(256.0f, 256.0f, d);
        fogvertex(256.0f, 0.0f, d);
        zo_render_end();
        if (last)
            break;
    }
}

// Slices along one axis (0 x, 1 y, 2 z). Each slice's four corners are listed as signs
// of the two other half sizes, in the order the slice is wound.
static void displaybox(int32_t axis, const zo_teng3dmatrix *m, int32_t n, int32_t alpha,
                       int32_t red, int32_t green, int32_t blue, float camx, float camy, float camz,
                       const float half[3])
{
    // Refusing n <= 0 also keeps the division by n below away from zero.
    if (!m || n <= 0 || alpha <= 0)
        return;
    // per axis: corners as signs of (x, y, z); the sliced axis' sign is unused
    static const int8_t corner[3][4][3] = {
        {{0, -1, -1}, {0, 1, -1}, {0, 1, 1}, {0, -1, 1}},
        {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}},
        {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}},
    };
    // Slices start on the negative face and stop one step short of the positive one: a half size
    // of 100 with n = 4 gives a step of 50 and slices at -100, -50, 0 and 50.
    const float step = 2.0f * half[axis] / (float)n;
    fogshader(alpha, red, green, blue);
    zo_render_camera(camx, camy, camz, m);
    for (int32_t k = 0; k < n; k++) {
        const float s = -half[axis] + (float)k * step;
        zo_render_begin(ZO_RENDER_BEGINTWOSIDED);
        for (const auto &c : corner[axis]) {
            float p[3];
            // With axis 1 and half sizes (10, 20, 30), the corner {1, 0, -1} becomes (10, s, -30).
            for (int32_t i = 0; i < 3; i++)
                p[i] = i == axis ? s : c[i] * half[i];
            fogvertex(p[0], p[1], p[2]);
        }
        zo_render_end();
    }
}

// The three slice directions, one row each: the native operation and its script form,
// which takes the camera and sizes before the counts.
// clang-format off
#define FOG_BOXES(X) \
    X(displayboxx, 0) \
    X(displayboxy, 1) \
    X(displayboxz, 2)
// clang-format on

#define GEN_FOG_BOX(name, axis)                                                                    \
    void zo_fog_##name(const zo_teng3dmatrix *m, int32_t n, int32_t alpha, int32_t red,            \
                       int32_t green, int32_t blue, float camx, float camy, float camz, float hx,  \
                       float hy, float hz)                                                         \
    {                                                                                              \
        const float half[3] = {hx, hy, hz};                                                        \
        displaybox(axis, m, n, alpha, red, green, blue, camx, camy, camz, half);                   \
    }                                                                                              \
    static void name##script(const zo_teng3dmatrix *m, float camx, float camy, float camz,         \
                             float hx, float hy, float hz, int32_t n, int32_t alpha, int32_t red,  \
                             int32_t green, int32_t blue)                                          \
    {                                                                                              \
        zo_fog_##name(m, n, alpha, red, green, blue, camx, camy, camz, hx, hy, hz);                \
    }
// Each row becomes a public function and its static script wrapper. A new row also needs one in
// ZO_FOG_SCRIPT before scripts can call it.
FOG_BOXES(GEN_FOG_BOX)

void zo_fog_displaysphere(const zo_teng3dmatrix *m, int32_t n, int32_t alpha, int32_t subdivision,
                          int32_t red, int32_t green, int32_t blue, float camx, float camy,
                          float camz, float radius)
{
    if (!m || n <= 0 || alpha <= 0)
        return;
    const float step = radius / (float)n;
    fogshader(alpha, red, green, blue);
    zo_render_camera(camx, camy, camz, m);
    for (int32_t k = 0; k < n; k++) {
        // Radius 10 with n = 4 gives 10, 7.5, 5 and 2.5; the centre itself is never reached.
        const float r = radius - (float)k * step;
        // Radii only shrink from here, so the first one at or below 1 ends the loop.
        if (r <= 1.0f)
            break;
        zo_render_spherefaces(0.0f, 0.0f, 0.0f, r, subdivision, ZO_RENDER_BEGINTWOSIDED, false);
    }
}

// ---------------------------------------------------------------------------------
// Script registration: the scripts give the camera and sizes before the counts.

static void displayspherescript(const zo_teng3dmatrix *m, float camx, float camy, float camz,
                                float radius, int32_t n, int32_t alpha, int32_t subdivision,
                                int32_t red, int32_t green, int32_t blue)
{
    // Integers and floats convert silently, so a swapped argument here would still compile; check
    // the order against both signatures.
    zo_fog_displaysphere(m, n, alpha, subdivision, red, green, blue, camx, camy, camz, radius);
}

static const char fog_scriptsource[] = "zo_fog";

// clang-format off
#define ZO_FOG_SCRIPT(X) \
    X(ginstall, zo_fog_ginstall, "o", INT) \
    X(display, zo_fog_display, "iiiiiiii", INT) \
    X(displayboxx, displayboxxscript, "offffffiiiii", INT) \
    X(displayboxy, displayboxyscript, "offffffiiiii", INT) \
    X(displayboxz, displayboxzscript, "offffffiiiii", INT) \
    X(displaysphere, displayspherescript, "offffiiiiii", INT)
// clang-format on

#define GEN_ZO_FOG_DEFINE(name, fn, kinds, kind)                                                   \
    ZO_VUBWRAP_DEFINE(fog, fog_scriptsource, name, fn, kinds)
// Each kinds string has one letter per parameter of its function, in order: o for the pointer, f
// for a float, i for an integer. Changing a signature means changing its string too.
ZO_FOG_SCRIPT(GEN_ZO_FOG_DEFINE)

static const zo_tvubreg fog_scripttable[] = {
#define GEN_ZO_FOG_ENTRY(name, fn, kinds, kind) ZO_VUBWRAP_ENTRY(fog, "zo_fog_", name, kind)
    ZO_FOG_SCRIPT(GEN_ZO_FOG_ENTRY)};

void zo_fog_ginstall(zo_tvub *script)
{
    // The count comes from the table itself, so added rows are registered without a change here.
    zo_vub_registertable(script, fog_scripttable,
                         (int32_t)(sizeof(fog_scripttable) / sizeof(fog_scripttable[0])));
}
