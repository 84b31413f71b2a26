// The graphics stand-in's pixel pipeline: the state a primitive draws with, read once,
// the per-pixel rules (depth, texture fetch, texture stage, alpha test, blend) and the
// span fillers that apply them to one row of a triangle. A span comes in two forms
// that give the same bytes: the plain one, pixel by pixel, and a wide one that takes 8
// pixels at a time with the processor's 256-bit vectors (chosen at run time).
//
// The helpers here are static: the wide file is compiled for another instruction set,
// and each file keeps its own copies.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/sdk/gx.h"

// The texture stage as the spans are specialised for it: colour alone, texel times
// colour, or the texel alone (every other mode).
enum gxtevkind { GXTEV_COLOUR, GXTEV_MODULATE, GXTEV_TEXEL };

// The blend forms, chosen once per primitive; the named ones are those of the
// engine's software fillers.
enum gxblendkind {
    GXBLEND_NONE,
    GXBLEND_TRANS,
    GXBLEND_ADD,
    GXBLEND_MUL,
    GXBLEND_SUB,
    GXBLEND_OTHER
};

// The pixel pipeline's state, read once per primitive.
struct gxrasterstate {
    bool ztest, zbefore, zupdate, colourupdate, alphatest;
    GXCompare zfunction;
    GXCompare alphacomp[2];
    uint8_t alpharef[2];
    GXAlphaOp alphaop;
    GXTevMode tevmode;
    gxtevkind tev;
    gxblendkind blend;
    GXBlendFactor blendsource, blenddestination;
    // map 0's texels (null: none, every texel reads as opaque white)
    const uint32_t *texels;
    uint32_t width, height;
    uint8_t wraps, wrapt;
    // side - 1 for a repeating power-of-two side (a mask wraps it), else 0
    uint32_t maskx, masky;
};

// Reads the pipeline state (and decodes map 0 when the texture stage uses it).
void gx_rasterstate(gxrasterstate *out);

// What a triangle's pixels interpolate from: vertex 0 (depth in units of the 24-bit
// buffer, 1/w and the attributes r, g, b, a, s, t times 1/w) and the differences to
// vertices 1 and 2, scaled by the barycentric weights w1 / area and w2 / area.
struct gxgradients {
    float z0, iw0, attr0[6];
    float inv, dz1, dz2, diw1, diw2, q0;
    float da1[6], da2[6];
    int64_t step1, step2; // edge function steps per pixel
    bool affine;          // 1/w is the same at the three corners
    bool edges32;         // every edge value inside the triangle lies below 2^31
    // an affine triangle's colour channels that are the same at its three corners:
    // their value at every pixel (-1: the channel varies, or 1/w does)
    int32_t channel[4];
};

// A triangle's corner on the screen: position in 1/16 pixel, depth in units of the
// 24-bit buffer, 1/w and the attributes r, g, b, a, s, t times 1/w.
struct gxcorner {
    int64_t x, y;
    float z, iw;
    float attr[6];
};

// floor(a / b) for b != 0
inline int64_t gx_floordiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// The edge from corner p to corner q: e(x, y) = a x + b y + c in 1/16 pixel; a pixel
// centre is inside where e >= bias (0 on a top or left edge, whose pixels are drawn,
// else 1).
struct gxedge {
    int64_t a, b, c, bias;

    // the value at pixel (x, y)'s centre
    int64_t at(int32_t x, int32_t y) const
    {
        return a * (int64_t(x) * 16 + 8) + b * (int64_t(y) * 16 + 8) + c;
    }
};

inline gxedge gx_edge(const gxcorner &p, const gxcorner &q)
{
    const int64_t dx = q.x - p.x, dy = q.y - p.y;
    return {-dy, dx, dy * p.x - dx * p.y, (dy < 0 || (dy == 0 && dx > 0)) ? 0 : 1};
}

// A sloping edge's bound on each row, stepped from row to row with no division: a
// rising edge (step > 0) keeps the pixels from q = ceil((bias - w) / step) on, a
// falling one those up to q = floor((w - bias) / -step), w being the edge's value at
// the row's first pixel. The quotient and remainder of that numerator move each row by
// those of its change (down, the edge's step a row), so every bound is exact.
struct gxedgebound {
    int64_t q, r, divisor, dq, dr;
    bool rising;

    void start(int64_t w, int64_t step, int64_t down, int64_t bias)
    {
        rising = step > 0;
        divisor = rising ? step : -step;
        const int64_t n = rising ? bias - w + step - 1 : w - bias;
        const int64_t change = rising ? -down : down;
        q = gx_floordiv(n, divisor);
        r = n - q * divisor;
        dq = gx_floordiv(change, divisor);
        dr = change - dq * divisor;
    }

    // on to the next row (the remainder's carry without a branch: it comes at no
    // regular pace)
    void advance()
    {
        r += dr;
        const int64_t carry = r >= divisor ? 1 : 0;
        q += dq + carry;
        r -= divisor & -carry;
    }
};

// The interpolation of a triangle whose corners v0, v1, v2 run clockwise with twice
// the given area (in 1/256 pixel), all but the edge steps.
static inline void gx_setgradients(const gxcorner &v0, const gxcorner &v1, const gxcorner &v2,
                                   int64_t area, gxgradients *g);

// The states gx_smalltrianglewide draws: the colour alone, written without blend or
// alpha test.
static inline bool gx_smalldraws(const gxrasterstate &st)
{
    return st.tev == GXTEV_COLOUR && st.blend == GXBLEND_NONE && !st.alphatest;
}

// A small triangle (corners clockwise, area twice its size in 1/256 pixel, at least 1)
// whose pixels may lie in the box x0..x1 - 1, y0..y1 - 1 of the drawing rectangle, drawn
// whole with 256-bit vectors: the bytes of its rows through gx_spanrows. Answers false,
// drawing nothing, for a state gx_smalldraws refuses, a box wider than 16 pixels, corners
// more than 512 pixels from it, or a read-only depth test at one depth (its pending rows
// take the general path). Call only on processors with AVX2.
bool gx_smalltrianglewide(const gxrasterstate &st, const gxcorner &v0, const gxcorner &v1,
                          const gxcorner &v2, int64_t area, int32_t x0, int32_t y0, int32_t x1,
                          int32_t y1);

// A small triangle's edges as gx_smalltrianglewide draws them: edge k runs between the two
// corners other than k (0: v1 to v2, 1: v2 to v0, 2: v0 to v1) and its value at a pixel
// centre, less its bias (0 on a top or left edge, else 1), is u[k] at the box's first
// pixel, rising by step[k] a pixel along a row and down[k] a row. A pixel is inside where
// the three are not negative; edges 1 and 2 (with their biases) are the weights of v1
// and v2.
struct gxsmalledges {
    int32_t u[3], step[3], down[3], bias[3];
};

// How a small triangle's depth is tested: not at all (the colour written), by one of the
// usual tests with its write and the colour written (each fixed at compile time), or as
// the state says at each vector.
enum gxsmalldepth { GXSMALLDEPTH_NONE, GXSMALLDEPTH_LESS, GXSMALLDEPTH_LEQUAL, GXSMALLDEPTH_ANY };

// A small triangle's drawing (corners, area and edges as gx_smalltrianglewide has them,
// its box of width x height pixels from x0, y0).
using gxsmallfunction = void (*)(const gxrasterstate &, const gxcorner &, const gxcorner &,
                                 const gxcorner &, int64_t, const gxsmalledges &, int32_t, int32_t,
                                 int32_t, int32_t);

// The small triangles' drawing with AVX-512's masked 256-bit steps (gx_small_avx512.cpp),
// the same bytes as gx_smalltrianglewide's: by box kind (0 to 3: at most 2, 4, 8 or 16
// pixels across), affine or not and depth form (every one but GXSMALLDEPTH_ANY). Call
// only on processors with AVX-512 F, VL and BW (null where the file is not built for
// them).
struct gxsmallkernels {
    gxsmallfunction f[4][2][3];
};
const gxsmallkernels *gx_small512kernels();

// One row's pixels x0..x1 (inclusive) with the edge values w1, w2 at x0 (both below
// 2^52 in size); zrow may be null when the state has no depth test.
void gx_spanplain(const gxrasterstate &st, const gxgradients &g, uint32_t *crow, uint32_t *zrow,
                  int32_t x0, int32_t x1, int64_t w1, int64_t w2);
// The same with 256-bit vectors; answers false (drawing nothing) for a state it leaves
// to the plain span. Call only on processors with AVX2.
bool gx_spanwide(const gxrasterstate &st, const gxgradients &g, uint32_t *crow, uint32_t *zrow,
                 int32_t x0, int32_t x1, int64_t w1, int64_t w2);
// The span as the stand-in draws it: wide when the processor allows and the plain
// path is not forced; under the check (sdk_gx_setrastercheck) both, compared.
void gx_span(const gxrasterstate &st, const gxgradients &g, uint32_t *crow, uint32_t *zrow,
             int32_t x0, int32_t x1, int64_t w1, int64_t w2);
// One row of a triangle: its pixels x0..x1 (inclusive) in the frame row crow and the
// depth row zrow (null when the state has no depth test), with the edge values w1, w2
// at x0 as gx_span takes them.
struct gxspanrow {
    uint32_t *crow, *zrow;
    int32_t x0, x1;
    int64_t w1, w2;
};

// A triangle's rows, each as gx_span draws it; the wide form sets up what the rows
// share once. gx_spanrowswide answers false (drawing nothing) for a state it leaves to
// the plain span; call it only on processors with AVX2.
void gx_spanrows(const gxrasterstate &st, const gxgradients &g, const gxspanrow *rows, int32_t n);
bool gx_spanrowswide(const gxrasterstate &st, const gxgradients &g, const gxspanrow *rows,
                     int32_t n);
// A triangle's rows as gx_spanrowswide takes them.
using gxrowsfunction = void (*)(const gxrasterstate &, const gxgradients &, const gxspanrow *,
                                int32_t);
// The rows of a colour-only triangle (the colour alone written, without blend or alpha
// test; every edge value inside it within 32 bits) 16 pixels at a time in 512-bit vectors
// (gx_wide_avx512.cpp), the same bytes as gx_spanrowswide's: affine or not, with no depth
// test (depth 0), less (1) or less-or-equal (2), the depth written or not. Null when the
// AVX-512 forms are not in use.
gxrowsfunction gx_colourrows512(bool affine, int32_t depth, bool zupdate);
// Whether the AVX-512 forms draw where the wide spans do (small triangles and colour
// rows): the processor has AVX-512 F, VL and BW and sdk_gx_setraster512(0) did not turn
// them off. Call only on processors with AVX2 (gx_box_avx2.cpp).
bool gx_raster512();
// sdk_gx_setraster512's switch (gx_draw.cpp), read for every small triangle.
extern int32_t gx_raster512on;
// Stand-in only, for tests and benchmarks: 1 when the AVX-512 forms draw (gx_raster512()
// and the wide spans in use), else 0; and their switch (on by default).
int32_t sdk_gx_raster512();
void sdk_gx_setraster512(int32_t on);
// A fan of four corners whose sides lie along the screen's rows and columns (corners 0
// and 2 opposite), drawn whole (gx_quad.cpp): gx_quadshape answers GXQUAD_NONE for
// other corners (draw the fan's triangles), GXQUAD_EMPTY when no pixel centre of the
// drawing rectangle x0..x1 - 1, y0..y1 - 1 can lie inside (nothing to draw), else
// GXQUAD_DRAW with the quad filled in. gx_quad then draws it with the state as its
// two triangles would, or answers false (drawing nothing) for a state it leaves to
// them.
enum { GXQUAD_NONE, GXQUAD_EMPTY, GXQUAD_DRAW };
struct gxquad {
    const gxcorner *corner[4];
    int32_t x0, y0, x1, y1; // the pixels whose centres may lie inside
};
int32_t gx_quadshape(const gxcorner *const corner[4], int32_t x0, int32_t y0, int32_t x1,
                     int32_t y1, gxquad *out);
bool gx_quad(const gxrasterstate &st, const gxquad &quad);
// Stand-in only, for tests: quads drawn whole (1, the default) or as their two
// triangles (0), and the count of quads drawn whole since the program started.
void sdk_gx_setquads(int32_t on);
uint64_t sdk_gx_quadsdrawn();

// One pixel with its interpolated attributes (r, g, b, a, s, t), for lines.
void gx_pixel(const gxrasterstate &st, uint32_t *crow, uint32_t *zrow, int32_t x, float z,
              const float *attr);

// Whether the processor has AVX2; AVX-512 F and BW (each asked once, false on other
// processors' builds): the checks before a call into the files built for them.
bool gx_cpuavx2();
bool gx_cpuavx512();

// Stand-in only, for tests and benchmarks: 1 when spans use the processor's 256-bit
// vectors, 0 when they keep to the plain code (no such vectors, or
// sdk_gx_setportableraster(1)).
int32_t sdk_gx_wideraster();
void sdk_gx_setportableraster(int32_t on);
// Stand-in only, for tests: with the check on, every span the wide code can draw is
// drawn by both forms from the same frame and depth bytes and the results compared;
// the plain form's pixels stay. Counts pixels compared and pixels that differ (colour
// or depth) since the check was last turned on.
void sdk_gx_setrastercheck(int32_t on);
uint64_t sdk_gx_rastercheckedpixels();
uint64_t sdk_gx_rastermismatches();
// Adds to the check's counts the pixels another form compared (the blits: gx_blit.cpp).
void gx_rastercheckcount(uint64_t checked, uint64_t mismatches);

// ---- the per-pixel rules ----

static inline bool gxcompare(GXCompare c, uint32_t a, uint32_t b)
{
    switch (c) {
    case GX_NEVER:
        return false;
    case GX_LESS:
        return a < b;
    case GX_EQUAL:
        return a == b;
    case GX_LEQUAL:
        return a <= b;
    case GX_GREATER:
        return a > b;
    case GX_NEQUAL:
        return a != b;
    case GX_GEQUAL:
        return a >= b;
    default:
        return true;
    }
}

static inline bool gxalphapasses(const gxrasterstate &st, uint32_t a)
{
    bool p0 = gxcompare(st.alphacomp[0], a, st.alpharef[0]);
    bool p1 = gxcompare(st.alphacomp[1], a, st.alpharef[1]);
    switch (st.alphaop) {
    case GX_AOP_AND:
        return p0 && p1;
    case GX_AOP_OR:
        return p0 || p1;
    case GX_AOP_XOR:
        return p0 != p1;
    default:
        return p0 == p1;
    }
}

static inline int32_t gxfactor(GXBlendFactor f, int32_t s, int32_t d, int32_t a)
{
    switch (f) {
    case GX_BL_ZERO:
        return 0;
    case GX_BL_ONE:
        return 255;
    case GX_BL_SRCCLR:
        return s;
    case GX_BL_INVSRCCLR:
        return 255 - s;
    case GX_BL_SRCALPHA:
        return a;
    case GX_BL_INVSRCALPHA:
        return 255 - a;
    case GX_BL_DSTALPHA: // the frame keeps no alpha: it reads as 255
        return 255;
    case GX_BL_INVDSTALPHA:
        return 0;
    case GX_BL_DSTCLR:
        return d;
    default:
        return 255 - d;
    }
}

static inline int32_t gxclamp255(int32_t v)
{
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

static inline int32_t gxblendchannel(const gxrasterstate &st, int32_t s, int32_t d, int32_t a)
{
    switch (st.blend) {
    case GXBLEND_TRANS:
        return gxclamp255(d + ((a * (s - d)) >> 8));
    case GXBLEND_ADD:
        return gxclamp255(s + d);
    case GXBLEND_MUL:
        return gxclamp255((d * s) >> 7);
    case GXBLEND_SUB:
        return gxclamp255(d - s);
    case GXBLEND_OTHER: {
        GXBlendFactor fs = st.blendsource, fd = st.blenddestination;
        return gxclamp255((s * gxfactor(fs, s, d, a) + d * gxfactor(fd, s, d, a) + 127) / 255);
    }
    default:
        return s;
    }
}

// The channels c (r, g, b, a: 0..255) written to the frame word at cp under the blend.
static inline void gxputcolour(const gxrasterstate &st, uint32_t *cp, const uint32_t *c)
{
    if (st.blend == GXBLEND_NONE) {
        *cp = 0xFF000000u | c[0] << 16 | c[1] << 8 | c[2];
        return;
    }
    const uint32_t d = *cp;
    const int32_t a = int32_t(c[3]);
    const uint32_t r = uint32_t(gxblendchannel(st, int32_t(c[0]), int32_t((d >> 16) & 255), a));
    const uint32_t g = uint32_t(gxblendchannel(st, int32_t(c[1]), int32_t((d >> 8) & 255), a));
    const uint32_t b = uint32_t(gxblendchannel(st, int32_t(c[2]), int32_t(d & 255), a));
    *cp = 0xFF000000u | r << 16 | g << 8 | b;
}

// A colour attribute to its channel: rounded, clamped to 0..255 (a value beyond the
// 32-bit range converts to the smallest integer first, as the processor's conversion
// does, and so reads as 0).
static inline uint32_t gxtochannel(float v)
{
    int32_t i = int32_t(v + 0.5f);
    return uint32_t(i < 0 ? 0 : i > 255 ? 255 : i);
}

// Depth in units of the 24-bit buffer to its stored value.
static inline uint32_t gxtodepth(float zf)
{
    return zf <= 0.0f ? 0u : zf >= 16777215.0f ? 0xFFFFFFu : uint32_t(int32_t(zf + 0.5f));
}

static inline int32_t gxfloortoint(float v)
{
    v = std::max(-1e9f, std::min(1e9f, v));
    int32_t i = int32_t(v);
    return float(i) > v ? i - 1 : i;
}

static inline uint32_t gxwraptexel(int32_t i, uint32_t size, uint8_t mode)
{
    int32_t n = int32_t(size);
    if (mode == GX_CLAMP)
        return uint32_t(i < 0 ? 0 : i >= n ? n - 1 : i);
    if (mode == GX_MIRROR) {
        int32_t period = ((i % (2 * n)) + 2 * n) % (2 * n);
        return uint32_t(period < n ? period : 2 * n - 1 - period);
    }
    if ((size & (size - 1)) == 0)
        return uint32_t(i) & (size - 1);
    return uint32_t(((i % n) + n) % n);
}

// Nearest sampling of map 0 at (s, t) (texel units: s x width, t x height).
static inline uint32_t gxsample(const gxrasterstate &st, float s, float t)
{
    if (!st.texels)
        return 0xFFFFFFFFu;
    int32_t i = gxfloortoint(s * float(st.width)), j = gxfloortoint(t * float(st.height));
    uint32_t x = st.maskx ? uint32_t(i) & st.maskx : gxwraptexel(i, st.width, st.wraps);
    uint32_t y = st.masky ? uint32_t(j) & st.masky : gxwraptexel(j, st.height, st.wrapt);
    return st.texels[size_t(y) * st.width + x];
}

static inline void gx_setgradients(const gxcorner &v0, const gxcorner &v1, const gxcorner &v2,
                                   int64_t area, gxgradients *g)
{
    g->z0 = v0.z;
    g->iw0 = v0.iw;
    g->inv = 1.0f / float(area);
    g->dz1 = v1.z - v0.z, g->dz2 = v2.z - v0.z;
    g->diw1 = v1.iw - v0.iw, g->diw2 = v2.iw - v0.iw;
    g->q0 = 1.0f / v0.iw;
    g->affine = g->diw1 == 0.0f && g->diw2 == 0.0f;
    // inside the triangle each edge value lies between 0 and the three's sum, area
    g->edges32 = area < (int64_t(1) << 31);
    for (int i = 0; i < 6; i++) {
        g->attr0[i] = v0.attr[i];
        g->da1[i] = v1.attr[i] - v0.attr[i];
        g->da2[i] = v2.attr[i] - v0.attr[i];
    }
    for (int i = 0; i < 4; i++)
        g->channel[i] = g->affine && g->da1[i] == 0.0f && g->da2[i] == 0.0f
                            ? int32_t(gxtochannel(g->attr0[i] * g->q0))
                            : -1;
}

// ---- the vertex stage ----

struct gxvertex;

// What the vertex stage of one primitive reads once: the position matrix's rows, the
// projection's rows, the viewport (its corner and depth range start as offset, its size
// and depth span as size) and the depth's scale and offset.
struct gxvertexstage {
    float m[3][4], p[4][4];
    float offset[3], size[3];
    float zscale, zoffset;
};

// A vertex after the vertex stage: its source, whether it lies inside every clip plane
// and, when it also has a usable screen position (onscreen), its screen corner.
struct gxstaged {
    gxcorner s;
    const gxvertex *source;
    bool inside, onscreen;
};

// The vertex stage for n vertices with 256-bit vectors, eight at a time, with the plain
// stage's arithmetic lane by lane (gx_draw.cpp), so the corners are the same. Call only
// on processors with AVX2.
void gx_stagewide(const gxvertexstage &t, const gxvertex *v, uint32_t n, gxstaged *out);
