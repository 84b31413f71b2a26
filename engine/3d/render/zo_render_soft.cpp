// The software back end's polygon side: fan triangles scan-converted into the 3D core's
// edge table and handed to the filler of their mode, wire polygons, clear and flush.
#include <cmath>
#include <cstring>

#include "engine/3d/render/zo_render.h"
#include "engine/3d/render/zo_render_lanes.h"
#include "engine/3d/scene/zo_material3d.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_dsp.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_profile.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_screen.h"

// Draws polygons in software on a 16-bit screen with a depth buffer. zo_render_softinstall fills
// the 3D core's back-end slots and allocates the edge table; a polygon then runs shader, begin, a
// vertex call per corner, end. From the third vertex on, a filled polygon forms a fan triangle,
// writes its edges through zo_render_polygonline and calls the filler picked by mode and texture
// kind. Wire mode bypasses the table and draws lines as corners arrive. The calls share their
// state through two static records.
static const char soft_source[] = "zo_render_soft";

static zo_trenderpolygon polygon_record;
static zo_trendersoft soft_record;
zo_trenderpolygon *const ptr_trenderpolygon = &polygon_record;
zo_trendersoft *const ptr_trendersoft = &soft_record;

// Value i of column c sits at float 2 * i + c of a row, so g (value 3) of column 1 is float 7.
enum { EDGE_FLOATS = 14 }; // x, w, r, g, b, u, v, each for column 0 then column 1

// clang-format off
#define SOFT_SLOTS(X) \
    X(start, zo_render_start) \
    X(stop, zo_render_stop) \
    X(shader, zo_render_polygonshader) \
    X(begin, zo_render_polygonbegin) \
    X(vertex, zo_render_polygonvertex) \
    X(end, zo_render_polygonend) \
    X(screenflush3d, zo_render_flush) \
    X(clearscreen, zo_render_clearscreen)
// clang-format on

void zo_render_softinstall()
{
    zo_teng3d *e = ptr_teng3d;
    zo_trendersoft *s = ptr_trendersoft;
#define SOFT_BIND(slot, fn) e->backend.slot = &fn;
    SOFT_SLOTS(SOFT_BIND)
#undef SOFT_BIND
    e->backend.drawstaticgeom = nullptr;
    e->backend.drawdynamicgeom = nullptr;
    // one row per screen line, whichever way the clip window is later set
    const int32_t sx = zo_screen_getsizex(), sy = zo_screen_getsizey();
    // A 640 by 480 screen gets 640 rows of 14 floats, which is 35840 bytes.
    const int32_t rows = sx > sy ? sx : sy;
    // A second install without an uninstall replaces the table, so the old one is freed before its
    // pointer is overwritten.
    if (e->spanbuffer)
        zo_mem_deallocdebug(e->spanbuffer, soft_source, __LINE__);
    e->spanbuffer =
        zo_mem_clearallocdebug(rows * EDGE_FLOATS * (int32_t)sizeof(float), soft_source, __LINE__);
    // The edge writers test each row against this number, so it has to agree with the allocation
    // above.
    s->nbedgerow = rows;
    zo_render_zbufferinstall();
}

void zo_render_softuninstall()
{
    zo_teng3d *e = ptr_teng3d;
    zo_render_zbufferuninstall();
    if (e->spanbuffer)
        zo_mem_deallocdebug(e->spanbuffer, soft_source, __LINE__);
    // With the pointer null, zo_render_polygonline returns at once and a repeated uninstall does
    // not free the table twice.
    e->spanbuffer = nullptr;
    ptr_trendersoft->nbedgerow = 0;
}

int32_t zo_render_start()
{
    return 0;
}

int32_t zo_render_stop()
{
    return 0;
}

static bool wireframe()
{
    // Either flag word is enough to switch wireframe on.
    return ((ptr_teng3d->flags | ptr_trendersoft->eng3dflag) & ZO_ENG3D_WIREFRAME) != 0;
}

int32_t zo_render_polygonshader(void *material, int32_t alpha, int32_t mode, int32_t)
{
    zo_trenderpolygon *p = ptr_trenderpolygon;
    p->material = (zo_tmaterial3d *)material;
    p->alpha = alpha;
    // Wireframe overrides the requested mode at this point, so a change of the flags reaches
    // rendermode only with the next shader call.
    p->rendermode = wireframe() ? ZO_RENDER_WIRE : mode;
    return 0;
}

int32_t zo_render_polygonbegin(int32_t)
{
    // Resetting the count is enough: first and previous are overwritten as the new corners come
    // in.
    ptr_trenderpolygon->nbvertex = 0;
    return 0;
}

static int32_t colorbyte(float c)
{
    // The mask wraps instead of clamping: 255.0 stays 255, but 256.0 becomes 0.
    return zo_sys_ftoi(c) & 255;
}

// A wire edge from a to b in the colour of c.
static void wireedge(const float *a, const float *b, const float *c)
{
    const zo_teng3d *e = ptr_teng3d;
    // Under the wireframe flags the line goes out in one fixed colour and without w. The clip
    // origin is subtracted for zo_render_fastline2d, while zo_render_wire16 below takes the screen
    // coordinates as they are.
    if (wireframe()) {
        zo_render_fastline2d(a[0] - e->fclipxmin, a[1] - e->fclipymin, b[0] - e->fclipxmin,
                             b[1] - e->fclipymin, 0xffff);
        return;
    }
    zo_render_wire16(colorbyte(c[3]), colorbyte(c[4]), colorbyte(c[5]), a[0], a[1], a[2], b[0],
                     b[1], b[2]);
}

// The edge of a triangle from a to b (full vertices); the row range grows by a's row.
static void triangleedge(const float *a, const float *b)
{
    zo_trenderpolygon *p = ptr_trenderpolygon;
    const int32_t yfrom = zo_sys_ftoi(a[1]), yto = zo_sys_ftoi(b[1]);
    // y is left out because it becomes the row index; the other seven values keep the order of the
    // edge table.
    const float ea[7] = {a[0], a[2], a[3], a[4], a[5], a[6], a[7]};
    const float eb[7] = {b[0], b[2], b[3], b[4], b[5], b[6], b[7]};
    // The direction picks the column. With corners on rows 10, 50 and 30, the edge 10 to 50 fills
    // column 0 on rows 10..49, while 50 to 30 and 30 to 10 fill column 1 on rows 30..49 and
    // 10..29, so each row gets both of its ends.
    zo_render_polygonline(yfrom, yto, yfrom > yto ? 1 : 0, ea, eb);
    if (yfrom < p->firstrow)
        p->firstrow = yfrom;
    if (yfrom > p->endrow)
        p->endrow = yfrom;
}

static void triangle(const float *v)
{
    zo_trenderpolygon *p = ptr_trenderpolygon;
    // The inverted start values make the first corner set both limits.
    p->firstrow = INT32_MAX;
    p->endrow = INT32_MIN;
    // The edges run round the triangle, so each corner is the start of exactly one of them. The
    // row range depends on this, as triangleedge counts only the start.
    triangleedge(p->first, p->previous);
    triangleedge(p->previous, v);
    triangleedge(v, p->first);
    int32_t kind = -1;
    // Modes from ZO_RENDER_MAP up need a texture, whose kind selects the filler. Without a
    // material or its handle3d the triangle is left undrawn; lower modes pass kind -1, which
    // zo_render_getfiller does not look at for them.
    if (p->rendermode >= ZO_RENDER_MAP) {
        const zo_trendertexture *t =
            p->material ? (const zo_trendertexture *)p->material->handle3d : nullptr;
        if (!t)
            return;
        kind = t->kind;
    }
    // The filler takes no arguments: its input is the edge table and the polygon record prepared
    // above. A null result means the mode or kind has none, and the triangle is skipped.
    const zo_render_filler f = zo_render_getfiller(p->rendermode, kind);
    if (f)
        f();
}

int32_t zo_render_polygonvertex(float x, float y, float w, float r, float g, float b, float u,
                                float v)
{
    zo_trenderpolygon *p = ptr_trenderpolygon;
    const float vertex[8] = {x, y, w, r, g, b, u, v};
    // Corner 0 stays in first for the whole polygon and later ones replace previous, which makes a
    // fan: corners 0..4 give the triangles 0-1-2, 0-2-3 and 0-3-4.
    float *slot = p->nbvertex == 0 ? p->first : p->previous;
    // At the second corner previous still holds data from an earlier polygon, so the wire edge has
    // to start from first.
    if (p->nbvertex == 1 && p->rendermode == ZO_RENDER_WIRE)
        wireedge(p->first, vertex, vertex);
    else if (p->nbvertex >= 2 && p->rendermode == ZO_RENDER_WIRE)
        wireedge(p->previous, vertex, vertex);
    else if (p->nbvertex >= 2)
        triangle(vertex);
    // Stored only after drawing, because the edge or triangle above still needs the old previous.
    for (int32_t i = 0; i < 8; i++)
        slot[i] = vertex[i];
    p->nbvertex++;
    return 0;
}

int32_t zo_render_polygonend()
{
    zo_trenderpolygon *p = ptr_trenderpolygon;
    // Closes the outline from the last corner back to the first. Filled polygons need nothing
    // here, since their last triangle was drawn with their last vertex.
    if (p->rendermode == ZO_RENDER_WIRE && p->nbvertex >= 2)
        wireedge(p->previous, p->first, p->first);
    return 0;
}

#if ZO_RENDER_WIDE
// The edge's rows with 512-bit vectors: the seven values in the even lanes (the same
// single divisions and additions), so one masked store puts them at their places in the
// row, which holds column 0 and column 1 side by side.
__attribute__((target("avx512f"))) static void edgerowssixteen(float *table, int32_t rows,
                                                               int32_t yfrom, int32_t yto,
                                                               int32_t column, const float *a,
                                                               const float *b, int32_t n)
{
    alignas(64) float from[16] = {}, to[16] = {};
    for (int32_t i = 0; i < 7; i++) {
        from[2 * i] = a[i];
        to[2 * i] = b[i];
    }
    // The mask keeps the odd floats, which belong to the other column, and also stops the 16-float
    // store from writing past the row's 14 floats into the next row or beyond the table.
    const __mmask16 even = 0x1555; // lanes 0, 2, .., 12
    __m512 value = _mm512_load_ps(from);
    const __m512 step =
        _mm512_div_ps(_mm512_sub_ps(_mm512_load_ps(to), value), _mm512_set1_ps((float)(n + 1)));
    for (int32_t y = yfrom; y < yto; y++) {
        if (y >= 0 && y < rows)
            _mm512_mask_storeu_ps(table + (size_t)y * EDGE_FLOATS + column, even, value);
        // The value advances on rows outside the table too, so an edge starting at row -5 has the
        // right value when it reaches row 0.
        value = _mm512_add_ps(value, step);
    }
}
#endif

#if ZO_RENDER_WIDE
// The edge's rows with 256-bit vectors: the seven values spread over the row's first eight
// floats (values 0 .. 3) and its last eight (values 3 .. 6), each blended into the row as
// it stands at the column's places and stored whole (the two stores agree on the floats
// both hold).
template <int Column>
__attribute__((target("avx2"))) static void edgerowswide(float *table, int32_t rows, int32_t yfrom,
                                                         int32_t yto, const float *a,
                                                         const float *b, int32_t n)
{
    // Only seven floats can be read from a and b, so they are copied into padded arrays before the
    // eight-lane load.
    alignas(32) float from[8] = {}, to[8] = {};
    std::memcpy(from, a, 7 * sizeof(float));
    std::memcpy(to, b, 7 * sizeof(float));
    __m256 value = _mm256_load_ps(from);
    const __m256 step =
        _mm256_div_ps(_mm256_sub_ps(_mm256_load_ps(to), value), _mm256_set1_ps((float)(n + 1)));
    // Each value is doubled so that it lies on both its column 0 and its column 1 place; the blend
    // mask then lets through the even places (0x55) or the odd ones (0xAA).
    const __m256i low = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
    const __m256i high = _mm256_setr_epi32(3, 3, 4, 4, 5, 5, 6, 6);
    constexpr int places = Column == 0 ? 0x55 : 0xAA;
    for (int32_t y = yfrom; y < yto; y++) {
        if (y >= 0 && y < rows) {
            float *row = table + (size_t)y * EDGE_FLOATS;
            const __m256 head =
                _mm256_blend_ps(_mm256_loadu_ps(row), _mm256_permutevar8x32_ps(value, low), places);
            // Starting at float 6 makes the eight floats end exactly at the row's 14th. Both
            // halves are read and blended before either is stored.
            const __m256 tail = _mm256_blend_ps(_mm256_loadu_ps(row + 6),
                                                _mm256_permutevar8x32_ps(value, high), places);
            _mm256_storeu_ps(row + 6, tail);
            _mm256_storeu_ps(row, head);
        }
        value = _mm256_add_ps(value, step);
    }
}
#endif

void zo_render_polygonline(int32_t yfrom, int32_t yto, int32_t column, const float *a,
                           const float *b)
{
    float *table = (float *)ptr_teng3d->spanbuffer;
    if (!table || !ptr_trendersoft->zbuffer)
        return;
    // The walk always goes down the screen. The caller chose the column from the original
    // direction, so swapping the ends loses nothing.
    if (yto < yfrom) {
        const int32_t t = yfrom;
        yfrom = yto;
        yto = t;
        const float *f = a;
        a = b;
        b = f;
    }
    // The rows are yfrom up to but not including yto, so a horizontal edge writes nothing. The
    // 64-bit subtraction avoids signed overflow, and a distance too large for 32 bits turns
    // negative and is dropped by the test below.
    const int32_t n = (int32_t)((int64_t)yto - yfrom);
    if (n <= 0)
        return;
    const int32_t rows = ptr_trendersoft->nbedgerow;
#if ZO_RENDER_WIDE
    if (zo_render_spanpath() == ZO_RENDER_SPANWIDE16) {
        edgerowssixteen(table, rows, yfrom, yto, column, a, b, n);
        return;
    }
    if (zo_render_spanpath() == ZO_RENDER_SPANWIDE) {
        // The column becomes a template argument because the blend instruction needs its mask as a
        // compile-time constant.
        if (column == 0)
            edgerowswide<0>(table, rows, yfrom, yto, a, b, n);
        else
            edgerowswide<1>(table, rows, yfrom, yto, a, b, n);
        return;
    }
#endif
#if ZO_RENDER_LANES
    if (zo_render_spanpath() != ZO_RENDER_SPANPORTABLE) {
        // the seven values as lanes of one vector (the eighth idle): the same single
        // divisions and additions, held in registers from row to row
        using namespace zo_render_lanes;
        float from[8] = {}, to[8] = {};
        std::memcpy(from, a, 7 * sizeof(float));
        std::memcpy(to, b, 7 * sizeof(float));
        vf value, end;
        std::memcpy(&value, from, sizeof value);
        std::memcpy(&end, to, sizeof end);
        const vf step = (end - value) / splatf((float)(n + 1));
        for (int32_t y = yfrom; y < yto; y++) {
            if (y >= 0 && y < rows) {
                // constant lanes, so they are taken from the register
                float *row = table + (size_t)y * EDGE_FLOATS + column;
                row[0] = value[0];
                row[2] = value[1];
                row[4] = value[2];
                row[6] = value[3];
                row[8] = value[4];
                row[10] = value[5];
                row[12] = value[6];
            }
            value += step;
        }
        return;
    }
#endif
    float value[7], step[7];
    for (int32_t i = 0; i < 7; i++) {
        value[i] = a[i];
        // Dividing by n + 1 keeps the last row short of the end value: x from 0 to 40 over rows 10
        // to 14 has n = 4 and step 8, so rows 10..13 hold 0, 8, 16 and 24.
        step[i] = (b[i] - a[i]) / (float)(n + 1);
    }
    for (int32_t y = yfrom; y < yto; y++) {
        if (y >= 0 && y < rows) {
            float *row = table + (size_t)y * EDGE_FLOATS + column;
            for (int32_t i = 0; i < 7; i++)
                row[2 * i] = value[i];
        }
        for (int32_t i = 0; i < 7; i++)
            value[i] += step[i];
    }
}

int32_t zo_render_clearscreen()
{
    zo_profile_beginelementtime(ZO_PROFILE_FLUSH);
    const zo_teng3d *e = ptr_teng3d;
    uint16_t *screen = zo_render_softscreen();
    // Without a matching screen or a valid clip window nothing is cleared, yet control still
    // reaches the end call that pairs with the profiler's begin. The depth buffer is not touched
    // here.
    if (screen && (e->flags & ZO_ENG3D_CLIPVALID)) {
        int32_t r, g, b;
        zo_eng3d_getbackgroundcolor(&r, &g, &b);
        // Packs 5 bits of red, 6 of green and 5 of blue: 255, 128, 0 becomes 31 << 11 | 32 << 5,
        // which is 0xFC00.
        const uint16_t pixel = (uint16_t)(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
        const zo_trendersoft *s = ptr_trendersoft;
        const int32_t x0 = e->clipxmin < 0 ? 0 : e->clipxmin;
        // The clip maxima are inclusive here, so the limit is the last column, not the width.
        const int32_t x1 = e->clipxmax >= s->sizex ? s->sizex - 1 : e->clipxmax;
        const int32_t y0 = e->clipymin < 0 ? 0 : e->clipymin;
        const int32_t y1 = e->clipymax >= s->sizey ? s->sizey - 1 : e->clipymax;
        for (int32_t y = y0; y <= y1 && x0 <= x1; y++) {
            uint16_t *row = screen + (size_t)y * s->sizex;
            // Black and white have two equal bytes, so a byte fill of two bytes per pixel gives
            // the right colour; other colours are written pixel by pixel.
            if (pixel == 0 || pixel == 0xffff) {
                zo_dsp_fill(row + x0, pixel & 255, (x1 - x0 + 1) * 2);
                continue;
            }
            for (int32_t x = x0; x <= x1; x++)
                row[x] = pixel;
        }
    }
    zo_profile_endelementtime(ZO_PROFILE_FLUSH);
    return 0;
}

int32_t zo_render_flush()
{
    return zo_driver_screenflush2d();
}

uint16_t *zo_render_softscreen()
{
    const zo_trendersoft *s = ptr_trendersoft;
    // The stored buffer and size must still be those of the current screen. After a change the
    // result is null until they match again, which keeps callers from indexing with an outdated
    // width; they have to test for it.
    if (!s->zbuffer || !s->screen || s->screen != zo_screen_getbuffer() ||
        s->sizex != zo_screen_getsizex() || s->sizey != zo_screen_getsizey())
        return nullptr;
    return s->screen;
}

void zo_render_wire16(int32_t red, int32_t green, int32_t blue, float x0, float y0, float w0,
                      float x1, float y1, float w1)
{
    uint16_t *screen = zo_render_softscreen();
    if (!screen)
        return;
    const zo_teng3d *e = ptr_teng3d;
    const zo_trendersoft *s = ptr_trendersoft;
    red &= 255;
    green &= 255;
    blue &= 255;
    const uint16_t pixel = (uint16_t)(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
    // Depth falls as w grows, and the smaller depth wins below: w 0.5 gives 1024 and passes in
    // front of w 0.25 with 2048.
    float d0 = 512.0f / w0, d1 = 512.0f / w1;
    // Only the upper limits are pulled in here, the clip end being exclusive; negative positions
    // are dropped by the test on each pixel.
    if (x0 >= e->fclipxend)
        x0 = e->fclipxend - 1.0f;
    if (x1 >= e->fclipxend)
        x1 = e->fclipxend - 1.0f;
    if (y0 >= e->fclipyend)
        y0 = e->fclipyend - 1.0f;
    if (y1 >= e->fclipyend)
        y1 = e->fclipyend - 1.0f;
    // Orders the ends from top to bottom, and the depths have to move with their points.
    if (y0 > y1) {
        float t = x0;
        x0 = x1;
        x1 = t;
        t = y0;
        y0 = y1;
        y1 = t;
        t = d0;
        d0 = d1;
        d1 = t;
    }
    const float dx = std::fabs(x1 - x0), dy = std::fabs(y1 - y0);
    const float longest = dx > dy ? dx : dy;
    // a line longer than the screen's perimeter comes from a broken vertex
    if (!(longest <= (float)(2 * (s->sizex + s->sizey))))
        return;
    // The test above is a negated comparison, so a NaN length has returned as well, and n is
    // bounded by twice the width plus height.
    const int32_t n = zo_sys_ftoi(longest);
    // The longer axis moves by less than one pixel a step, which leaves no gaps: x from 0 to 4
    // takes five points at 0, 0.8, 1.6, 2.4 and 3.2.
    const float sx = (x1 - x0) / (float)(n + 1), sy = (y1 - y0) / (float)(n + 1),
                sd = (d1 - d0) / (float)(n + 1);
    float x = x0, y = y0, d = d0;
    for (int32_t i = 0; i <= n; i++) {
        const int32_t px = zo_sys_ftoi(x), py = zo_sys_ftoi(y);
        if (px >= 0 && py >= 0 && px < s->sizex && py < s->sizey) {
            const size_t at = (size_t)py * s->sizex + px;
            const uint32_t depth = zo_sys_ftou(d);
            // Equal depth passes, so of two lines at the same depth the later one shows.
            if (depth <= s->zbuffer[at]) {
                s->zbuffer[at] = depth;
                screen[at] = pixel;
            }
        }
        x += sx;
        y += sy;
        d += sd;
    }
}
