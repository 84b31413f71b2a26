// The immediate renderer: a polygon collected vertex by vertex in the 3D core's
// immediate buffer becomes one face of the frame, shaded by the four shader slots; and
// the shapes (point, sprite, sphere, box) built on it.
#include <cstdint>
#include <cstring>

#include "engine/3d/render/zo_render.h"
#include "engine/3d/scene/zo_material3d.h"

static zo_trenderdirect render_record;
zo_trenderdirect *const ptr_trenderdirect = &render_record;

// The immediate state needs no set-up: its camera and slots persist until changed. The
// software back end's z-buffer and span table are released (the 3D core's next install
// makes them again); until then the back end draws nothing.
void zo_render_install()
{
    zo_render_zbufferuninstall();
}

void zo_render_uninstall()
{
    zo_render_zbufferuninstall();
}

void zo_render_camera(float x, float y, float z, const zo_teng3dmatrix *m)
{
    zo_trenderdirect *r = ptr_trenderdirect;
    r->camerax = x;
    r->cameray = y;
    r->cameraz = z;
    if (m)
        r->matrix = *m;
}

// Every number a face takes from the vertices is a real value; a polygon with an
// infinite or undefined one (a script may give it) has no place on the screen.
#if defined(__GNUC__) || defined(__clang__)
// Four values' bits at a time: x, y, z, red and z, red, green, blue of a vertex, then
// its map coordinates of the channels in use (the others masked to 0).
typedef uint32_t bitlanes __attribute__((vector_size(16)));

static bitlanes loadbits(const float *p)
{
    bitlanes v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

static bool finitevertices(const zo_teng3dpoint *p, int32_t n, int32_t layers)
{
    const bitlanes exponent = {0x7F800000u, 0x7F800000u, 0x7F800000u, 0x7F800000u};
    const bitlanes unit = {0x00800000u, 0x00800000u, 0x00800000u, 0x00800000u};
    bitlanes channels = {layers > 0 ? ~0u : 0u, layers > 1 ? ~0u : 0u, layers > 2 ? ~0u : 0u,
                         layers > 3 ? ~0u : 0u};
    channels &= exponent;
    bitlanes marks = {0u, 0u, 0u, 0u};
    for (int32_t i = 0; i < n; i++) {
        const zo_teng3dpoint &q = p[i];
        marks |= ((loadbits(&q.x) & exponent) + unit) | ((loadbits(&q.z) & exponent) + unit) |
                 ((loadbits(q.u) & channels) + unit) | ((loadbits(q.v) & channels) + unit);
    }
    return ((marks[0] | marks[1] | marks[2] | marks[3]) & 0x80000000u) == 0;
}
#else
// The exponent field of v plus one unit: bit 31 is set exactly when the field is all
// ones (an infinite or undefined value).
static uint32_t nonfinitebit(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof(bits));
    return (bits & 0x7F800000u) + 0x00800000u;
}

static bool finitevertices(const zo_teng3dpoint *p, int32_t n, int32_t layers)
{
    uint32_t marks = 0;
    for (int32_t i = 0; i < n; i++) {
        const zo_teng3dpoint &q = p[i];
        marks |= nonfinitebit(q.x) | nonfinitebit(q.y) | nonfinitebit(q.z) | nonfinitebit(q.red) |
                 nonfinitebit(q.green) | nonfinitebit(q.blue);
        for (int32_t c = 0; c < layers; c++)
            marks |= nonfinitebit(q.u[c]) | nonfinitebit(q.v[c]);
    }
    return (marks & 0x80000000u) == 0;
}
#endif

// The face of the collected vertices through the general stages of the 3D core; flags
// as zo_render_end gives them, -1 for a screen face. Kept out of zo_render_end, whose
// one-pass call then needs no registers saved.
#if defined(__GNUC__) || defined(__clang__)
#define RENDER_NOINLINE __attribute__((noinline))
#else
#define RENDER_NOINLINE
#endif
static RENDER_NOINLINE void renderendfaces(int32_t layers, int32_t flags)
{
    const zo_trenderdirect *r = ptr_trenderdirect;
    const zo_teng3d *e = ptr_teng3d;
    const int32_t n =
        e->nbrendervertex < ZO_ENG3D_NBRENDERVERTEX ? e->nbrendervertex : ZO_ENG3D_NBRENDERVERTEX;
    if (!finitevertices(e->renderpoint, n, layers))
        return;
    zo_tmaterial3d *material[4] = {};
    int32_t alpha[4], red[4], green[4], blue[4], mode[4];
    for (int32_t i = 0; i < layers; i++) {
        const zo_trenderslot &s = r->slot[i];
        // an index outside the loaded list leaves the layer without a material
        if (e->material && s.material >= 0 && s.material < e->nbmaterial)
            material[i] = &e->material[s.material];
        alpha[i] = s.alpha;
        red[i] = s.red;
        green[i] = s.green;
        blue[i] = s.blue;
        mode[i] = s.rendermode;
    }
    if (flags < 0)
        zo_eng3d_renderfaceaddress(layers, material, alpha, red, green, blue, mode, nullptr, 0.0f,
                                   0.0f, 0.0f, 0);
    else
        zo_eng3d_renderfaceaddress(layers, material, alpha, red, green, blue, mode, &r->matrix,
                                   r->camerax, r->cameray, r->cameraz, flags);
}

void zo_render_end()
{
    zo_trenderdirect *r = ptr_trenderdirect;
    if (r->maxchannel < 1)
        r->maxchannel = 1;
    const int32_t layers = r->maxchannel;
    // render-face flags: bit 0 no facing test, bit 1 only the camera translation applies
    int32_t flags;
    switch (r->beginmode) {
    case ZO_RENDER_BEGINSCREEN:
        flags = -1;
        break;
    case ZO_RENDER_BEGINONESIDED:
        flags = 0;
        break;
    case ZO_RENDER_BEGINCAMERA:
        flags = 3;
        break;
    default:
        flags = 1;
        break;
    }
    if (flags >= 0 && zo_eng3d_renderslotsunclipped(layers, r->slot, &r->matrix, r->camerax,
                                                    r->cameray, r->cameraz, flags))
        return;
    renderendfaces(layers, flags);
}

void zo_render_abort() {}

// ---------------------------------------------------------------------------------
// Shapes

static void shapevertex(float x, float y, float z, float u, float v)
{
    zo_render_vertex(x, y, z, 255.0f, 255.0f, 255.0f);
    zo_render_mapchannel(u, v);
}

void zo_render_sprite(float x, float y, float z, float width, float height)
{
    const float hw = width / 2.0f, hh = height / 2.0f;
    zo_render_begin(ZO_RENDER_BEGINSCREEN);
    shapevertex(x - hw, y + hh, z, 0.0f, 255.0f);
    shapevertex(x + hw, y + hh, z, 255.0f, 255.0f);
    shapevertex(x + hw, y - hh, z, 255.0f, 0.0f);
    shapevertex(x - hw, y - hh, z, 0.0f, 0.0f);
    zo_render_end();
}

void zo_render_point(float x, float y, float z)
{
    const zo_teng3d *e = ptr_teng3d;
    const float w = (float)(e->clipxmax + 1 - e->clipxmin);
    const float h = (float)(e->clipymax + 1 - e->clipymin);
    if (w <= 0.0f || h <= 0.0f)
        return;
    zo_render_sprite(256.0f * (x - (float)e->clipxmin) / w, 256.0f * (y - (float)e->clipymin) / h,
                     z, 1.25f * 256.0f / w, 1.25f * 256.0f / h);
}

// Point (i, j) of a sphere of n bands around (x, y, z): i runs down from the top pole,
// j around; j = -1 wraps the angle and gives a negative u.
static void spherepoint(float x, float y, float z, float radius, int32_t n, int32_t i, int32_t j,
                        bool mapped)
{
    const int32_t a = (4096 * i / n) & 8191, b = (8192 * j / n) & 8191;
    const float sa = zo_eng3d_fsin[a];
    const float px = x + radius * zo_eng3d_fcos[b] * sa;
    const float py = y + radius * zo_eng3d_fcos[a];
    const float pz = z + radius * zo_eng3d_fsin[b] * sa;
    if (mapped)
        shapevertex(px, py, pz, 255.0f * (float)j / (float)n, 255.0f * (float)i / (float)n);
    else
        zo_render_vertex(px, py, pz, 255.0f, 255.0f, 255.0f);
}

void zo_render_spherefaces(float x, float y, float z, float radius, int32_t n, int32_t beginmode,
                           bool mapped)
{
    if (n <= 0)
        return;
    for (int32_t i = 1; i < n; i++)
        for (int32_t j = 0; j < n; j++) {
            zo_render_begin(beginmode);
            spherepoint(x, y, z, radius, n, i, j, mapped);
            spherepoint(x, y, z, radius, n, i, j - 1, mapped);
            spherepoint(x, y, z, radius, n, i - 1, j - 1, mapped);
            if (i - 1 != 0) // the top cap is made of triangles
                spherepoint(x, y, z, radius, n, i - 1, j, mapped);
            zo_render_end();
        }
    for (int32_t j = 0; j < n; j++) {
        zo_render_begin(beginmode);
        spherepoint(x, y, z, radius, n, n - 1, j, mapped);
        spherepoint(x, y, z, radius, n, n - 1, j + 1, mapped);
        spherepoint(x, y, z, radius, n, n, j + 1, mapped);
        zo_render_end();
    }
}

void zo_render_sphere(float x, float y, float z, float radius, int32_t subdivision)
{
    zo_render_spherefaces(x, y, z, radius, subdivision < 3 ? 3 : subdivision,
                          ZO_RENDER_BEGINONESIDED, true);
}

// Corner signs of the box's faces (z + hz, z - hz, y + hy, y - hy, x + hx, x - hx),
// four corners each, wound to face outwards.
const int8_t zo_render_boxcorner[6][4][3] = {
    {{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}},
    {{1, 1, -1}, {1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}},
    {{1, 1, 1}, {1, 1, -1}, {-1, 1, -1}, {-1, 1, 1}},
    {{1, -1, 1}, {-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}},
    {{1, 1, 1}, {1, -1, 1}, {1, -1, -1}, {1, 1, -1}},
    {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}},
};

void zo_render_box(float x, float y, float z, float hx, float hy, float hz)
{
    static const float u[4] = {0.0f, 255.0f, 255.0f, 0.0f}, v[4] = {255.0f, 255.0f, 0.0f, 0.0f};
    for (const auto &face : zo_render_boxcorner) {
        zo_render_begin(ZO_RENDER_BEGINONESIDED);
        for (int32_t k = 0; k < 4; k++)
            shapevertex(x + face[k][0] * hx, y + face[k][1] * hy, z + face[k][2] * hz, u[k], v[k]);
        zo_render_end();
    }
}

// ---------------------------------------------------------------------------------
// Screen quads

void zo_render_screenquad(const float *x, const float *y, float z, float red, float green,
                          float blue, const float *u, const float *v)
{
    const float depth[4] = {z, z, z, z};
    zo_render_putquad(ZO_RENDER_BEGINSCREEN, x, y, depth, red, green, blue, u, v);
    if (!zo_eng3d_renderscreenquad(x, y, z, red, green, blue, u, v, &ptr_trenderdirect->slot[0]))
        zo_render_end();
}
