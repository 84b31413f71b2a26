// Drawing in the graphics stand-in: the vertex stream, display lists, transform and
// clipping, and the triangles' set-up into row spans (the pixel pipeline that fills
// the spans is in gx_raster*.cpp). Screen positions are fixed point (1/16 pixel),
// pixels are sampled at their centres under a top-left fill rule, so the same input
// gives the same bytes everywhere.
#include "platform/sdk/gx.h"
#include "platform/sdk/gx_raster.h"
#include "platform/sdk/gx_state.h"
#include "platform/sdk/os.h"
#include "platform/sdk/sdk_host.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{

enum { SUBPIXEL = 16, CLIPMAX = 16, NARROW = 16 };

// A vertex in clip space with its attributes.
struct clipvertex {
    float x, y, z, w;
    float attr[6]; // r, g, b, a, s, t
};

// A vertex on the screen: fixed-point position, depth in units of the 24-bit
// buffer, 1/w and the attributes times 1/w (perspective-correct interpolation).
typedef gxcorner screenvertex;

bool lastattr(int attr)
{
    for (int i = attr + 1; i < GX_VA_MAX_ATTR; i++)
        if (g_gx.desc[i] != GX_NONE)
            return false;
    return true;
}

bool recording()
{
    return g_gx.listbuffer != nullptr;
}

void listput(const uint8_t *bytes, uint32_t n)
{
    if (g_gx.listoverflow)
        return;
    if (n > g_gx.listsize - g_gx.listused) {
        g_gx.listoverflow = true;
        return;
    }
    memcpy(g_gx.listbuffer + g_gx.listused, bytes, n);
    g_gx.listused += n;
}

void listput16(uint32_t v)
{
    uint8_t b[2] = {uint8_t(v >> 8), uint8_t(v)};
    listput(b, 2);
}

void listputf(float f)
{
    uint32_t u;
    memcpy(&u, &f, 4);
    uint8_t b[4] = {uint8_t(u >> 24), uint8_t(u >> 16), uint8_t(u >> 8), uint8_t(u)};
    listput(b, 4);
}

uint32_t getbe16(const uint8_t *p)
{
    return uint32_t(p[0]) << 8 | p[1];
}

float getbef(const uint8_t *p)
{
    uint32_t u = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    float f;
    memcpy(&f, &u, 4);
    return f;
}

// The vertex being sent is complete: it joins the primitive, whose last vertex
// draws it.
void vertexdone()
{
    if (!g_gx.primkind) {
        OSReport("GX: vertex outside GXBegin/GXEnd ignored\n");
        return;
    }
    if (g_gx.primvertices.size() >= g_gx.primexpected)
        return;
    // value by value: the values were just stored one by one (a position, colour and
    // texture coordinate apart), and a wider read across them would wait for those
    // stores to land
    const gxvertex &c = g_gx.current;
    g_gx.primvertices.emplace_back();
    gxvertex &d = g_gx.primvertices.back();
    for (int i = 0; i < 3; i++)
        d.pos[i] = c.pos[i];
    uint32_t colour;
    memcpy(&colour, c.colour, sizeof colour);
    memcpy(d.colour, &colour, sizeof colour);
    d.tex[0] = c.tex[0];
    d.tex[1] = c.tex[1];
    if (g_gx.primvertices.size() == g_gx.primexpected)
        gx_drawprimitive(g_gx.primkind, g_gx.primvertices.data(), g_gx.primexpected);
}

// Attribute values from the arrays (host floats and bytes) for an index.
void fetch(int attr, uint32_t index)
{
    const uint8_t *base = g_gx.arraybase[attr];
    if (!base)
        return;
    const uint8_t *p = base + size_t(index) * g_gx.arraystride[attr];
    if (attr == GX_VA_POS) {
        uint32_t n = g_gx.formats[g_gx.primformat].poscount;
        g_gx.current.pos[2] = 0.0f;
        memcpy(g_gx.current.pos, p, n * sizeof(float));
    } else if (attr == GX_VA_CLR0) {
        memcpy(g_gx.current.colour, p, 4);
    } else {
        memcpy(g_gx.current.tex, p, 2 * sizeof(float));
    }
}

void attrindex(int attr, uint32_t index)
{
    if (recording()) {
        listput16(index);
        return;
    }
    fetch(attr, index);
    if (lastattr(attr))
        vertexdone();
}

// A position (n values, z = 0 for 2) or texture coordinate sent directly, each value
// stored on its own (vertexdone reads them back one by one).
void directposition(float x, float y, float z, int n)
{
    if (recording()) {
        listputf(x);
        listputf(y);
        if (n == 3)
            listputf(z);
        return;
    }
    g_gx.current.pos[0] = x;
    g_gx.current.pos[1] = y;
    g_gx.current.pos[2] = n == 3 ? z : 0.0f;
    if (lastattr(GX_VA_POS))
        vertexdone();
}

void directtexcoord(float s, float t)
{
    if (recording()) {
        listputf(s);
        listputf(t);
        return;
    }
    g_gx.current.tex[0] = s;
    g_gx.current.tex[1] = t;
    if (lastattr(GX_VA_TEX0))
        vertexdone();
}

// Bytes of one vertex of a list under the current description and a format.
uint32_t vertexbytes(uint32_t format)
{
    static const uint32_t direct[GX_VA_MAX_ATTR] = {0, 4, 8};
    uint32_t n = 0;
    for (int a = 0; a < GX_VA_MAX_ATTR; a++) {
        switch (g_gx.desc[a]) {
        case GX_DIRECT:
            n += a == GX_VA_POS ? 4u * g_gx.formats[format].poscount : direct[a];
            break;
        case GX_INDEX8:
            n += 1;
            break;
        case GX_INDEX16:
            n += 2;
            break;
        default:
            break;
        }
    }
    return n;
}

// Decodes one list vertex (bounds checked by the caller) into g_gx.current.
void decodevertex(const uint8_t *p, uint32_t format)
{
    for (int a = 0; a < GX_VA_MAX_ATTR; a++) {
        switch (g_gx.desc[a]) {
        case GX_DIRECT:
            if (a == GX_VA_POS) {
                uint32_t n = g_gx.formats[format].poscount;
                g_gx.current.pos[2] = 0.0f;
                for (uint32_t i = 0; i < n; i++, p += 4)
                    g_gx.current.pos[i] = getbef(p);
            } else if (a == GX_VA_CLR0) {
                memcpy(g_gx.current.colour, p, 4);
                p += 4;
            } else {
                g_gx.current.tex[0] = getbef(p);
                g_gx.current.tex[1] = getbef(p + 4);
                p += 8;
            }
            break;
        case GX_INDEX8:
            fetch(a, *p++);
            break;
        case GX_INDEX16:
            fetch(a, getbe16(p));
            p += 2;
            break;
        default:
            break;
        }
    }
}

bool isprimitive(uint32_t kind)
{
    return kind == GX_TRIANGLES || kind == GX_TRIANGLESTRIP || kind == GX_TRIANGLEFAN ||
           kind == GX_LINESTRIP;
}

// ---- transform and clipping ----

typedef float float4 __attribute__((vector_size(16)));
typedef int32_t int4 __attribute__((vector_size(16)));
typedef uint8_t byte4 __attribute__((vector_size(4)));

#define LANES(v, a, b, c, d) __builtin_shufflevector(v, v, a, b, c, d)

// Whether every lane of a comparison's answer is true.
inline bool alllanes(int4 v)
{
    uint64_t half[2];
    memcpy(half, &v, sizeof half);
    return (half[0] & half[1]) == ~uint64_t(0);
}

// The transform of a primitive's vertices, read once: the position matrix and the
// projection by columns, so that each row's sum of products keeps its order lane by
// lane, and the viewport.
struct transform {
    float4 m[4], p[4];
    // a screen position and depth is offset + (t scale) size, where t holds x / w + 1,
    // 1 - y / w and z / w + 1
    float4 offset, scale, size;
    float zscale, zoffset;
    // the same for the vertex stage's vectors
    gxvertexstage stage;

    transform()
    {
        const Mtx &mtx = g_gx.posmtx[g_gx.currentmtx / 3];
        const Mtx44 &proj = g_gx.projection;
        for (int j = 0; j < 4; j++) {
            m[j] = float4{mtx[0][j], mtx[1][j], mtx[2][j], 0.0f};
            p[j] = float4{proj[0][j], proj[1][j], proj[2][j], proj[3][j]};
        }
        const float *vp = g_gx.viewport;
        offset = float4{vp[0], vp[1], vp[4], 0.0f};
        scale = float4{0.5f, 0.5f, 1.0f, 0.0f};
        size = float4{vp[2], vp[3], vp[5] - vp[4], 0.0f};
        zscale = g_gx.zscale;
        zoffset = g_gx.zoffset;
        for (int i = 0; i < 4; i++) {
            for (int j = 0; j < 4; j++) {
                if (i < 3)
                    stage.m[i][j] = mtx[i][j];
                stage.p[i][j] = proj[i][j];
            }
        }
        for (int i = 0; i < 3; i++) {
            stage.offset[i] = offset[i];
            stage.size[i] = size[i];
        }
        stage.zscale = zscale;
        stage.zoffset = zoffset;
    }

    // The clip-space position (x, y, z, w) of a vertex.
    float4 position(const gxvertex &v) const
    {
        const float4 e = ((m[0] * v.pos[0] + m[1] * v.pos[1]) + m[2] * v.pos[2]) + m[3];
        return ((p[0] * e[0] + p[1] * e[1]) + p[2] * e[2]) + p[3];
    }

    static float4 colour(const gxvertex &v)
    {
        byte4 b;
        memcpy(&b, v.colour, sizeof b);
        return __builtin_convertvector(b, float4);
    }

    static void store(float4 o, float4 colour, const gxvertex &v, clipvertex *c)
    {
        // x, y, z, w lead the record
        static_assert(offsetof(clipvertex, w) == 3 * sizeof(float), "clip position");
        memcpy(c, &o, sizeof o);
        memcpy(c->attr, &colour, sizeof colour);
        c->attr[4] = v.tex[0];
        c->attr[5] = v.tex[1];
    }

    clipvertex clip(const gxvertex &v) const
    {
        clipvertex c;
        store(position(v), colour(v), v, &c);
        return c;
    }

    // The screen form of clip-space position o with colour attributes a and texture
    // coordinates s, t. Answers false when the vertex has no usable screen position (a
    // value that is not a number, from a damaged matrix or vertex, or beyond a million
    // pixels).
    bool screenof(float4 o, float4 a, float s, float t, screenvertex *out) const
    {
        const float iw = 1.0f / o[3];
        // 1 - y / w as (-y) / w + 1: the same sum
        const float4 ratio = (o * float4{1.0f, -1.0f, 1.0f, 0.0f}) * iw + 1.0f;
        const float4 place = offset + (ratio * scale) * size;
        const float depth = place[2] * zscale + zoffset;
        if (!(std::fabs(place[0]) < 1e6f && std::fabs(place[1]) < 1e6f && std::isfinite(depth)))
            return false;
        // to sixteenths, rounded: below 2^24 in size, so the floor of each is its
        // truncation less one where that lies above it
        const float4 sub = LANES(place, 0, 1, 0, 1) * float(SUBPIXEL) + 0.5f;
        int4 fixed = __builtin_convertvector(sub, int4);
        fixed += __builtin_convertvector(fixed, float4) > sub;
        out->x = fixed[0];
        out->y = fixed[1];
        out->z = std::min(1.0f, std::max(0.0f, depth)) * 16777215.0f;
        out->iw = iw;
        const float4 ca = a * iw, ta = float4{s, t, 0.0f, 0.0f} * iw;
        memcpy(out->attr, &ca, sizeof ca);
        out->attr[4] = ta[0];
        out->attr[5] = ta[1];
        // a product that is not a finite number leaves a non-zero difference with itself
        return alllanes(((ca - ca) == 0.0f) & ((ta - ta) == 0.0f));
    }

    bool screen(const clipvertex &c, screenvertex *out) const
    {
        return screenof(float4{c.x, c.y, c.z, c.w},
                        float4{c.attr[0], c.attr[1], c.attr[2], c.attr[3]}, c.attr[4], c.attr[5],
                        out);
    }
};

// Signed distance to clip plane k: inside when >= 0. Near (z = -w), far (z = 0),
// w > 0, and a guard band of four times the view on x and y so that the
// rasteriser's fixed-point positions stay small.
float planedistance(const clipvertex &v, int k)
{
    switch (k) {
    case 0:
        return v.z + v.w;
    case 1:
        return -v.z;
    case 2:
        return v.w - 1e-6f;
    case 3:
        return 4.0f * v.w - v.x;
    case 4:
        return 4.0f * v.w + v.x;
    case 5:
        return 4.0f * v.w - v.y;
    default:
        return 4.0f * v.w + v.y;
    }
}
const int planecount = 7;

// The point t of the way from a to b; clipping always starts from the vertex
// inside, so t stays small and the new vertex lands on the plane even when the
// other one lies very far out.
clipvertex lerp(const clipvertex &a, const clipvertex &b, float t)
{
    clipvertex c;
    c.x = a.x + (b.x - a.x) * t;
    c.y = a.y + (b.y - a.y) * t;
    c.z = a.z + (b.z - a.z) * t;
    c.w = a.w + (b.w - a.w) * t;
    for (int i = 0; i < 6; i++)
        c.attr[i] = a.attr[i] + (b.attr[i] - a.attr[i]) * t;
    return c;
}

// Clips a convex polygon against every plane; answers the vertex count left.
int clippolygon(clipvertex *poly, int n)
{
    clipvertex tmp[CLIPMAX];
    for (int k = 0; k < planecount && n > 0; k++) {
        int m = 0;
        for (int i = 0; i < n; i++) {
            const clipvertex &a = poly[i];
            const clipvertex &b = poly[(i + 1) % n];
            float da = planedistance(a, k), db = planedistance(b, k);
            if (da >= 0.0f)
                tmp[m++] = a;
            if ((da >= 0.0f) != (db >= 0.0f) && m < CLIPMAX)
                tmp[m++] = da >= 0.0f ? lerp(a, b, da / (da - db)) : lerp(b, a, db / (db - da));
        }
        n = std::min(m, int(CLIPMAX));
        std::copy(tmp, tmp + n, poly);
    }
    return n;
}

// ---- pixel pipeline ----

// The rectangle drawing may touch: frame, scissor and viewport together.
struct rect {
    int32_t x0, y0, x1, y1; // x1, y1 exclusive
};

rect drawrect()
{
    // worked out again only when the viewport's corner and size or the scissor changed
    // (compared as bytes: the same bytes give the same rectangle)
    static float lastviewport[4];
    static uint32_t lastscissor[4];
    static rect last;
    static bool known = false;
    if (known && memcmp(lastviewport, g_gx.viewport, sizeof lastviewport) == 0 &&
        memcmp(lastscissor, g_gx.scissor, sizeof lastscissor) == 0)
        return last;
    const float *vp = g_gx.viewport;
    rect r;
    r.x0 = int32_t(std::max<int64_t>({0, int64_t(g_gx.scissor[0]), int64_t(std::floor(vp[0]))}));
    r.y0 = int32_t(std::max<int64_t>({0, int64_t(g_gx.scissor[1]), int64_t(std::floor(vp[1]))}));
    r.x1 = int32_t(std::min<int64_t>({GX_MAX_EFB_WIDTH, int64_t(g_gx.scissor[0]) + g_gx.scissor[2],
                                      int64_t(std::ceil(vp[0] + vp[2]))}));
    r.y1 = int32_t(std::min<int64_t>({GX_MAX_EFB_HEIGHT, int64_t(g_gx.scissor[1]) + g_gx.scissor[3],
                                      int64_t(std::ceil(vp[1] + vp[3]))}));
    memcpy(lastviewport, g_gx.viewport, sizeof lastviewport);
    memcpy(lastscissor, g_gx.scissor, sizeof lastscissor);
    last = r;
    known = true;
    return r;
}

// What every triangle of one primitive draws with: the rectangle drawing may touch
// and the pixel pipeline's state, read at the primitive's first triangle that needs
// them (the state cannot change between its triangles).
struct primitivestate {
    // whether the spans use the processor's vectors (asked once a primitive)
    const bool wide;
    bool hasrect = false, hasstate = false, hasnodepth = false, hassmall = false, usesmall = false;
    rect r;
    gxrasterstate st, nodepthst;

    explicit primitivestate(bool widespans) : wide(widespans) {}

    const rect &area()
    {
        if (!hasrect) {
            r = drawrect();
            hasrect = true;
        }
        return r;
    }

    const gxrasterstate &state()
    {
        if (!hasstate) {
            gx_rasterstate(&st);
            hasstate = true;
        }
        return st;
    }

    // whether small triangles are drawn whole with the processor's vectors
    bool small()
    {
        if (!hassmall) {
            usesmall = wide && gx_smalldraws(state());
            hassmall = true;
        }
        return usesmall;
    }

    // the state without its depth test, for rows whose depth is still pending
    const gxrasterstate &nodepth()
    {
        if (!hasnodepth) {
            nodepthst = state();
            nodepthst.ztest = false;
            hasnodepth = true;
        }
        return nodepthst;
    }
};

inline int64_t lesser(int64_t a, int64_t b)
{
    return b < a ? b : a;
}

inline int64_t greater(int64_t a, int64_t b)
{
    return a < b ? b : a;
}

// floor(v / 16): the shift of a signed value keeps its sign (the compilers this builds
// with shift arithmetically)
inline int64_t floorsixteenth(int64_t v)
{
    static_assert(SUBPIXEL == 16 && (int64_t(-17) >> 4) == -2, "arithmetic shift");
    return v >> 4;
}

// Narrows [*first, *last] (within 0..n-1) to the pixels k where w + step x k >=
// bias. The bound is estimated in double precision from the edge's reciprocal step
// (invstep = 1 / step), which holds every edge value exactly and gives the bound's
// sign exactly and its size within far less than a pixel, and settled in integers; a
// bound outside the row needs no settling.
void narrowspan(int64_t w, int64_t step, double invstep, int64_t bias, int32_t n, int32_t *first,
                int32_t *last)
{
    if (step == 0) {
        if (w < bias)
            *last = *first - 1;
        return;
    }
    double estimate = double(bias - w) * invstep;
    if (step > 0) {
        // the smallest k inside
        if (estimate > double(n)) {
            *first = n;
            return;
        }
        if (estimate <= 0.0)
            return;
        // estimate lies in (0, n]: truncation and one step up round it up
        int64_t k = int64_t(estimate);
        k += double(k) < estimate ? 1 : 0;
        while (w + step * k < bias)
            k++;
        while (k > 0 && w + step * (k - 1) >= bias)
            k--;
        *first = int32_t(std::max<int64_t>(*first, k));
    } else {
        // the largest k inside
        if (estimate < 0.0) {
            *last = -1;
            return;
        }
        if (estimate >= double(n))
            return;
        // estimate lies in [0, n): truncation rounds it down
        int64_t k = int64_t(estimate);
        while (k >= 0 && w + step * k < bias)
            k--;
        while (k < n && w + step * (k + 1) >= bias)
            k++;
        *last = int32_t(std::min<int64_t>(*last, k));
    }
}

// A sloping edge's bound on a row of a wide triangle: narrows the row's [first, last] of
// n pixels, then moves on to the next row.
void bound(gxedgebound &e, int32_t n, int32_t *first, int32_t *last)
{
    if (e.rising)
        *first = int32_t(std::max<int64_t>(*first, std::min<int64_t>(e.q, n)));
    else
        *last = int32_t(std::min<int64_t>(*last, std::max<int64_t>(e.q, -1)));
    e.advance();
}
// A narrow triangle's rows as masks of the pixels outside it, four pixels to a vector
// of 32-bit lanes: each lane holds an edge value less its bias, and a pixel is outside
// where one of its three is negative. Usable when every value of the bounding box fits
// 32 bits (the values are linear, so those at its corners bound them); lanes past the
// row's end may wrap and are masked off.
typedef uint32_t edgequad __attribute__((vector_size(16)));

uint32_t signbits(edgequad v)
{
#if defined(__SSE2__)
    return uint32_t(_mm_movemask_ps(_mm_castsi128_ps(__m128i(v))));
#else
    return v[0] >> 31 | (v[1] >> 31) << 1 | (v[2] >> 31) << 2 | (v[3] >> 31) << 3;
#endif
}

struct narrowrows {
    edgequad u[3][NARROW / 4];
    edgequad down[3];
    int32_t quads = 0;

    // u0: the edge values less their biases at the first row's first pixel; step,
    // down: their steps per pixel and per row; n pixels a row, rows rows. False when
    // the box's values do not fit 32 bits.
    bool start(const int64_t u0[3], const int64_t step[3], const int64_t down64[3], int32_t n,
               int32_t rows)
    {
        const int64_t limit = int64_t(1) << 31;
        for (int k = 0; k < 3; k++) {
            const int64_t right = step[k] * (n - 1), bottom = down64[k] * (rows - 1);
            for (int64_t corner : {u0[k], u0[k] + right, u0[k] + bottom, u0[k] + right + bottom})
                if (corner < -limit || corner >= limit)
                    return false;
        }
        quads = (n + 3) / 4;
        for (int k = 0; k < 3; k++) {
            const uint32_t base = uint32_t(u0[k]), s = uint32_t(step[k]);
            for (int32_t q = 0; q < quads; q++) {
                const uint32_t x = uint32_t(q * 4);
                u[k][q] = edgequad{base + s * x, base + s * (x + 1), base + s * (x + 2),
                                   base + s * (x + 3)};
            }
            const uint32_t d = uint32_t(down64[k]);
            down[k] = edgequad{d, d, d, d};
        }
        return true;
    }

    // the current row's pixels outside (bit k for pixel k), then on to the next row
    uint32_t next()
    {
        uint32_t outside = 0;
        for (int32_t q = 0; q < quads; q++) {
            outside |= signbits(u[0][q] | u[1][q] | u[2][q]) << (4 * q);
            u[0][q] += down[0];
            u[1][q] += down[1];
            u[2][q] += down[2];
        }
        return outside;
    }
};

// What a triangle's rows are drawn with: the interpolation from its corners and a single
// colour when nothing varies.
struct rowsetup {
    gxgradients g;
    bool flat, flatread, flatpasses;
    uint32_t flatargb;
};

void setuprows(const gxrasterstate &st, const screenvertex *v0, const screenvertex *v1,
               const screenvertex *v2, int64_t area, rowsetup *out)
{
    gxgradients &g = out->g;
    gx_setgradients(*v0, *v1, *v2, area, &g);
    bool &flat = out->flat;
    flat = !st.ztest && st.blend == GXBLEND_NONE && !st.alphatest && st.colourupdate &&
           st.tev == GXTEV_COLOUR && g.affine;
    for (int i = 0; i < 4; i++)
        if (g.da1[i] != 0.0f || g.da2[i] != 0.0f)
            flat = false;
    out->flatargb = 0;
    if (flat) {
        float q = 1.0f / v0->iw;
        out->flatargb = 0xFF000000u | gxtochannel(v0->attr[0] * q) << 16 |
                        gxtochannel(v0->attr[1] * q) << 8 | gxtochannel(v0->attr[2] * q);
    }
    // A depth test that writes nothing, with the same depth at every pixel, against a
    // row still holding the pending clear depth has one answer for the whole row: the
    // row stays pending and its pixels are drawn without the test, or not at all.
    out->flatread = st.ztest && !st.zupdate && g.dz1 == 0.0f && g.dz2 == 0.0f;
    out->flatpasses = out->flatread && gxcompare(st.zfunction, gxtodepth(g.z0), g_gx.pendingz);
}

void triangle(primitivestate &prim, const screenvertex *v0, const screenvertex *v1,
              const screenvertex *v2)
{
    int64_t area = (v1->x - v0->x) * (v2->y - v0->y) - (v1->y - v0->y) * (v2->x - v0->x);
    if (area == 0 || g_gx.cull == GX_CULL_ALL)
        return;
    bool clockwise = area > 0;
    if ((g_gx.cull == GX_CULL_FRONT && clockwise) || (g_gx.cull == GX_CULL_BACK && !clockwise))
        return;
    // (selections rather than branches: the corners' order and places follow no pattern)
    const screenvertex *w1 = clockwise ? v1 : v2, *w2 = clockwise ? v2 : v1;
    v1 = w1;
    v2 = w2;
    area = clockwise ? area : -area;
    const rect &r = prim.area();
    const int64_t minx = lesser(lesser(v0->x, v1->x), v2->x);
    const int64_t maxx = greater(greater(v0->x, v1->x), v2->x);
    const int64_t miny = lesser(lesser(v0->y, v1->y), v2->y);
    const int64_t maxy = greater(greater(v0->y, v1->y), v2->y);
    // pixels whose centres (x * 16 + 8) may lie inside
    int32_t x0 = int32_t(greater(r.x0, floorsixteenth(minx - 8)));
    int32_t x1 = int32_t(lesser(r.x1, floorsixteenth(maxx - 8) + 1));
    int32_t y0 = int32_t(greater(r.y0, floorsixteenth(miny - 8)));
    int32_t y1 = int32_t(lesser(r.y1, floorsixteenth(maxy - 8) + 1));
    if (x0 >= x1 || y0 >= y1)
        return;
    if (x1 - x0 <= NARROW && prim.small() &&
        gx_smalltrianglewide(prim.state(), *v0, *v1, *v2, area, x0, y0, x1, y1))
        return;
    const gxedge e[3] = {gx_edge(*v1, *v2), gx_edge(*v2, *v0), gx_edge(*v0, *v1)};
    rowsetup setup;
    bool ready = false; // set up at the first row with pixels inside
    const gxrasterstate &st = prim.state();
    int64_t px0 = int64_t(x0) * SUBPIXEL + SUBPIXEL / 2;
    int64_t step[3] = {e[0].a * SUBPIXEL, e[1].a * SUBPIXEL, e[2].a * SUBPIXEL};
    // a narrow triangle's rows are settled pixel by pixel, a wider one's from each
    // edge's crossing
    const bool narrow = x1 - x0 <= NARROW;
    double invstep[3] = {0.0, 0.0, 0.0};
    for (int k = 0; k < 3 && !narrow; k++)
        invstep[k] = step[k] ? 1.0 / double(step[k]) : 0.0;
    int64_t rowstart[3];
    for (int k = 0; k < 3; k++)
        rowstart[k] = e[k].a * px0 + e[k].b * (int64_t(y0) * SUBPIXEL + SUBPIXEL / 2) + e[k].c;
    // a vertical edge's values are the same on every row: it bounds every row alike
    int32_t columnfirst = 0, columnlast = x1 - x0 - 1;
    bool vertical[3] = {false, false, false};
    for (int k = 0; k < 3 && !narrow; k++) {
        vertical[k] = e[k].b == 0;
        if (vertical[k])
            narrowspan(rowstart[k], step[k], invstep[k], e[k].bias, x1 - x0, &columnfirst,
                       &columnlast);
    }
    if (columnfirst > columnlast)
        return;
    narrowrows lanes;
    bool quads = false;
    if (narrow) {
        const int64_t u0[3] = {rowstart[0] - e[0].bias, rowstart[1] - e[1].bias,
                               rowstart[2] - e[2].bias};
        const int64_t down[3] = {e[0].b * SUBPIXEL, e[1].b * SUBPIXEL, e[2].b * SUBPIXEL};
        quads = lanes.start(u0, step, down, x1 - x0, y1 - y0);
    }
    // a wide triangle's sloping edges bound its rows stepwise; a level one (no step
    // along the row) keeps a row whole or not at all
    gxedgebound bounds[3];
    bool sloping[3] = {false, false, false};
    for (int k = 0; k < 3 && !narrow; k++) {
        sloping[k] = !vertical[k] && step[k] != 0;
        if (sloping[k])
            bounds[k].start(rowstart[k], step[k], e[k].b * SUBPIXEL, e[k].bias);
    }
    // rows are drawn in batches, those tested against the depth buffer and those of
    // pending rows apart
    enum { BATCH = 32 };
    gxspanrow tested[BATCH], pending[BATCH];
    int32_t ntested = 0, npending = 0;
    for (int32_t y = y0; y < y1; y++) {
        int64_t w[3];
        int32_t first = columnfirst, last = columnlast;
        for (int k = 0; k < 3; k++) {
            w[k] = rowstart[k];
            rowstart[k] += e[k].b * SUBPIXEL;
        }
        if (narrow) {
            // each edge keeps a run of the row at one end, so the pixels inside all
            // three are one run: its ends are those of the mask
            // (a pixel is outside when an edge value less its bias is negative)
            uint32_t outside = 0;
            if (quads) {
                outside = lanes.next();
            } else {
                int64_t u0 = w[0] - e[0].bias, u1 = w[1] - e[1].bias, u2 = w[2] - e[2].bias;
                for (int32_t k = 0; k < x1 - x0; k++) {
                    outside |= uint32_t(uint64_t(u0 | u1 | u2) >> 63) << k;
                    u0 += step[0];
                    u1 += step[1];
                    u2 += step[2];
                }
            }
            const uint32_t inside = ~outside & uint32_t((uint64_t(1) << (x1 - x0)) - 1);
            if (!inside)
                continue;
            first = __builtin_ctz(inside);
            last = 31 - __builtin_clz(inside);
        } else {
            for (int k = 0; k < 3; k++) {
                if (sloping[k])
                    bound(bounds[k], x1 - x0, &first, &last);
                else if (!vertical[k] && w[k] < e[k].bias)
                    last = first - 1;
            }
            if (first > last)
                continue;
        }
        if (!ready) {
            setuprows(st, v0, v1, v2, area, &setup);
            setup.g.step1 = step[1];
            setup.g.step2 = step[2];
            ready = true;
        }
        const bool pendingdepth = setup.flatread && g_gx.depthpending[y];
        if (pendingdepth && !setup.flatpasses)
            continue;
        uint32_t *crow = gx_framecolourrow(uint32_t(y));
        if (setup.flat) {
            gx_fillwords(crow + x0 + first, size_t(last - first + 1), setup.flatargb);
            continue;
        }
        uint32_t *zrow = st.ztest && !pendingdepth ? gx_framedepthrow(uint32_t(y)) : nullptr;
        gxspanrow &row = pendingdepth ? pending[npending++] : tested[ntested++];
        row = gxspanrow{
            crow, zrow, x0 + first, x0 + last, w[1] + step[1] * first, w[2] + step[2] * first};
        if (ntested == BATCH) {
            gx_spanrows(st, setup.g, tested, ntested);
            ntested = 0;
        }
        if (npending == BATCH) {
            gx_spanrows(prim.nodepth(), setup.g, pending, npending);
            npending = 0;
        }
    }
    if (ntested)
        gx_spanrows(st, setup.g, tested, ntested);
    if (npending)
        gx_spanrows(prim.nodepth(), setup.g, pending, npending);
}

// A vertex transformed once for every triangle that shares it: whether it lies inside
// every clip plane and, when it does, its screen form (its clip-space form is worked out
// again from its source when a triangle of it is clipped).
typedef gxstaged preparedvertex;

void prepare(const transform &t, const gxvertex &v, preparedvertex *p)
{
    const float4 o = t.position(v), colour = transform::colour(v);
    // the seven planedistance values, each the same sum: (z + w, -z, w - 1e-6,
    // 4 w - x) and (4 w + x, 4 w - y, 4 w + y)
    const float4 first = LANES(o, 2, 2, 3, 3) * float4{1.0f, -1.0f, 1.0f, 4.0f};
    const float4 rest = __builtin_shufflevector(o, float4{0.0f, 0.0f, -1e-6f, 0.0f}, 3, 5, 6, 0) *
                        float4{1.0f, 1.0f, 1.0f, -1.0f};
    const float4 second =
        LANES(first, 3, 3, 3, 3) + LANES(o, 0, 1, 1, 1) * float4{1.0f, -1.0f, 1.0f, 1.0f};
    const int4 in = (first + rest >= 0.0f) & (LANES(second, 0, 1, 2, 2) >= 0.0f);
    p->source = &v;
    p->inside = alllanes(in);
    p->onscreen = p->inside && t.screenof(o, colour, v.tex[0], v.tex[1], &p->s);
}

void drawtriangle(primitivestate &prim, const transform &t, const preparedvertex &a,
                  const preparedvertex &b, const preparedvertex &c)
{
    // wholly inside: clipping would hand back the same three vertices
    if (a.inside && b.inside && c.inside) {
        if (a.onscreen && b.onscreen && c.onscreen)
            triangle(prim, &a.s, &b.s, &c.s);
        return;
    }
    clipvertex poly[CLIPMAX] = {t.clip(*a.source), t.clip(*b.source), t.clip(*c.source)};
    int n = clippolygon(poly, 3);
    if (n < 3)
        return;
    screenvertex s[CLIPMAX];
    for (int i = 0; i < n; i++)
        if (!t.screen(poly[i], &s[i]))
            return;
    for (int i = 2; i < n; i++)
        triangle(prim, &s[0], &s[i - 1], &s[i]);
}

// A fan of four corners on screen that is a screen-aligned quad, drawn whole
// (gx_quad.cpp); false when it is left to its two triangles.
bool drawquad(primitivestate &prim, const preparedvertex &a, const preparedvertex &b,
              const preparedvertex &c, const preparedvertex &d)
{
    if (!(a.onscreen && b.onscreen && c.onscreen && d.onscreen))
        return false;
    const gxcorner *corner[4] = {&a.s, &b.s, &c.s, &d.s};
    const rect &r = prim.area();
    gxquad quad;
    const int32_t shape = gx_quadshape(corner, r.x0, r.y0, r.x1, r.y1, &quad);
    return shape == GXQUAD_EMPTY || (shape == GXQUAD_DRAW && gx_quad(prim.state(), quad));
}

// A primitive's vertices, each prepared once for every triangle that shares it: all of
// them at the first one asked for, eight at a time with the processor's vectors where
// the spans use them.
struct vertexcache {
    const gxvertex *v;
    uint32_t n;
    bool wide; // the vertex stage in the processor's vectors
    transform t;
    preparedvertex *prepared = nullptr;

    vertexcache(const gxvertex *vertices, uint32_t count, bool widestage)
        : v(vertices), n(count), wide(widestage)
    {
    }

    const preparedvertex &operator[](uint32_t i)
    {
        if (!prepared)
            prepareall();
        return prepared[i];
    }

    void prepareall()
    {
        // one buffer for every primitive (drawing is never re-entered)
        static std::vector<preparedvertex> buffer;
        if (buffer.size() < n)
            buffer.resize(n);
        prepared = buffer.data();
        if (wide) {
            gx_stagewide(t.stage, v, n, prepared);
            return;
        }
        for (uint32_t i = 0; i < n; i++)
            prepare(t, v[i], &prepared[i]);
    }
};

// A line segment one pixel wide, stepped along its longer axis; the end pixel is
// drawn only for the last segment of a strip, so joints are drawn once.
void drawline(const gxvertex &a, const gxvertex &b, bool last)
{
    const transform t;
    clipvertex poly[2] = {t.clip(a), t.clip(b)};
    for (int k = 0; k < planecount; k++) {
        float da = planedistance(poly[0], k), db = planedistance(poly[1], k);
        if (da < 0.0f && db < 0.0f)
            return;
        if (da < 0.0f)
            poly[0] = lerp(poly[1], poly[0], db / (db - da));
        else if (db < 0.0f)
            poly[1] = lerp(poly[0], poly[1], da / (da - db));
    }
    screenvertex s0, s1;
    if (!t.screen(poly[0], &s0) || !t.screen(poly[1], &s1))
        return;
    float x0 = float(s0.x) / SUBPIXEL, y0 = float(s0.y) / SUBPIXEL;
    float dx = float(s1.x - s0.x) / SUBPIXEL, dy = float(s1.y - s0.y) / SUBPIXEL;
    int32_t steps = int32_t(std::ceil(std::max(std::fabs(dx), std::fabs(dy))));
    rect r = drawrect();
    gxrasterstate st;
    gx_rasterstate(&st);
    float attr[6];
    for (int32_t i = 0; i < steps + (last ? 1 : 0); i++) {
        float t = steps ? float(i) / float(steps) : 0.0f;
        int32_t x = int32_t(std::floor(x0 + dx * t));
        int32_t y = int32_t(std::floor(y0 + dy * t));
        if (x < r.x0 || x >= r.x1 || y < r.y0 || y >= r.y1)
            continue;
        for (int k = 0; k < 6; k++) {
            float a0 = s0.attr[k] / s0.iw, a1 = s1.attr[k] / s1.iw;
            attr[k] = a0 + (a1 - a0) * t;
        }
        uint32_t *crow = gx_colourrow(uint32_t(y)), *zrow = gx_depthrow(uint32_t(y));
        float z = s0.z + (s1.z - s0.z) * t;
        gx_pixel(st, crow, zrow, x, z, attr);
    }
}

} // namespace

int32_t gx_raster512on = 1;

void sdk_gx_setraster512(int32_t on)
{
    gx_raster512on = on != 0;
}

int32_t sdk_gx_raster512()
{
    // gx_raster512 runs only where the wide spans do
    return sdk_gx_wideraster() && gx_raster512() ? 1 : 0;
}

void gx_drawprimitive(int32_t kind, const gxvertex *v, uint32_t n)
{
    if (!sdk_gx_rasterizes())
        return;
    const bool wide = sdk_gx_wideraster() != 0;
    vertexcache p(v, n, wide);
    primitivestate prim(wide);
    switch (kind) {
    case GX_TRIANGLES:
        for (uint32_t i = 0; i + 2 < n; i += 3)
            drawtriangle(prim, p.t, p[i], p[i + 1], p[i + 2]);
        break;
    case GX_TRIANGLESTRIP:
        // every second triangle swaps its first two vertices to keep the winding
        for (uint32_t i = 2; i < n; i++) {
            if (i & 1)
                drawtriangle(prim, p.t, p[i - 1], p[i - 2], p[i]);
            else
                drawtriangle(prim, p.t, p[i - 2], p[i - 1], p[i]);
        }
        break;
    case GX_TRIANGLEFAN:
        if (n == 4 && drawquad(prim, p[0], p[1], p[2], p[3]))
            break;
        for (uint32_t i = 2; i < n; i++)
            drawtriangle(prim, p.t, p[0], p[i - 1], p[i]);
        break;
    case GX_LINESTRIP:
        for (uint32_t i = 1; i < n; i++)
            drawline(v[i - 1], v[i], i + 1 == n);
        break;
    default:
        break;
    }
}

void gx_drawdefaults()
{
    g_gx.viewport[0] = g_gx.viewport[1] = 0.0f;
    g_gx.viewport[2] = GX_MAX_EFB_WIDTH;
    g_gx.viewport[3] = GX_MAX_EFB_HEIGHT;
    g_gx.viewport[4] = 0.0f;
    g_gx.viewport[5] = 1.0f;
    g_gx.scissor[0] = g_gx.scissor[1] = 0;
    g_gx.scissor[2] = GX_MAX_EFB_WIDTH;
    g_gx.scissor[3] = GX_MAX_EFB_HEIGHT;
    g_gx.zscale = 1.0f;
    g_gx.zoffset = 0.0f;
    for (auto &m : g_gx.posmtx)
        PSMTXIdentity(m);
    for (auto &m : g_gx.nrmmtx)
        PSMTXIdentity(m);
    g_gx.currentmtx = GX_PNMTX0;
    Mtx44 ortho;
    C_MTXOrtho(ortho, 1.0f, -1.0f, -1.0f, 1.0f, 0.0f, 1.0f);
    memcpy(g_gx.projection, ortho, sizeof ortho);
    g_gx.projectiontype = GX_ORTHOGRAPHIC;
    for (auto &d : g_gx.desc)
        d = GX_NONE;
    for (auto &f : g_gx.formats)
        f.poscount = 3;
    for (int a = 0; a < GX_VA_MAX_ATTR; a++) {
        g_gx.arraybase[a] = nullptr;
        g_gx.arraystride[a] = 0;
    }
    g_gx.primkind = 0;
    g_gx.primvertices.clear();
    g_gx.current = gxvertex{{0, 0, 0}, {255, 255, 255, 255}, {0, 0}};
    g_gx.listbuffer = nullptr;
    g_gx.listsize = g_gx.listused = 0;
    g_gx.listoverflow = false;
    g_gx.cull = GX_CULL_NONE;
    g_gx.clip = GX_CLIP_ENABLE;
    g_gx.blend = GX_BM_NONE;
    g_gx.blendsource = GX_BL_ONE;
    g_gx.blenddestination = GX_BL_ZERO;
    g_gx.alphacomp[0] = g_gx.alphacomp[1] = GX_ALWAYS;
    g_gx.alpharef[0] = g_gx.alpharef[1] = 0;
    g_gx.alphaop = GX_AOP_AND;
    g_gx.tevmode = GX_PASSCLR;
    g_gx.numchans = 1;
    g_gx.numtexgens = 0;
    g_gx.numtevstages = 1;
    memset(&g_gx.texmap, 0, sizeof g_gx.texmap);
    g_gx.texloaded = false;
    g_gx.texels.clear();
    g_gx.texelsvalid = false;
    g_gx.texcopysrc[0] = g_gx.texcopysrc[1] = 0;
    g_gx.texcopysrc[2] = GX_MAX_EFB_WIDTH;
    g_gx.texcopysrc[3] = GX_MAX_EFB_HEIGHT;
    g_gx.texcopydst[0] = g_gx.texcopydst[1] = 0;
    g_gx.texcopyformat = GX_TF_RGB565;
    g_gx.texture = nullptr;
    g_gx.trace = sdk_gxtrace{0, "", &g_gx};
}

// ---- matrices ----

void GXLoadPosMtxImm(const Mtx m, uint32_t id)
{
    if (id % 3 || id / 3 >= 10) {
        OSReport("GXLoadPosMtxImm: no matrix slot %u\n", id);
        return;
    }
    PSMTXCopy(m, g_gx.posmtx[id / 3]);
    gx_traced("GXLoadPosMtxImm");
}

void GXLoadNrmMtxImm(const Mtx m, uint32_t id)
{
    if (id % 3 || id / 3 >= 10) {
        OSReport("GXLoadNrmMtxImm: no matrix slot %u\n", id);
        return;
    }
    PSMTXCopy(m, g_gx.nrmmtx[id / 3]);
    gx_traced("GXLoadNrmMtxImm");
}

void GXSetCurrentMtx(uint32_t id)
{
    if (id % 3 || id / 3 >= 10) {
        OSReport("GXSetCurrentMtx: no matrix slot %u\n", id);
        return;
    }
    g_gx.currentmtx = id;
    gx_traced("GXSetCurrentMtx");
}

void GXSetProjection(const Mtx44 m, GXProjectionType type)
{
    memcpy(g_gx.projection, m, sizeof(Mtx44));
    g_gx.projectiontype = type;
    gx_traced("GXSetProjection");
}

// ---- vertices ----

void GXClearVtxDesc()
{
    for (auto &d : g_gx.desc)
        d = GX_NONE;
    gx_traced("GXClearVtxDesc");
}

void GXSetVtxDesc(GXAttr attr, GXAttrType type)
{
    if (unsigned(attr) >= GX_VA_MAX_ATTR || unsigned(type) > GX_INDEX16) {
        OSReport("GXSetVtxDesc: attribute %d type %d not provided\n", int(attr), int(type));
        return;
    }
    g_gx.desc[attr] = type;
    gx_traced("GXSetVtxDesc");
}

void GXSetVtxAttrFmt(GXVtxFmt format, GXAttr attr, GXCompCnt count, GXCompType type, uint8_t)
{
    bool ok = unsigned(format) < GX_MAX_VTXFMT && unsigned(attr) < GX_VA_MAX_ATTR &&
              (attr == GX_VA_CLR0 ? type == GX_RGBA8 : type == GX_F32);
    if (!ok) {
        OSReport("GXSetVtxAttrFmt: format %d attribute %d type %d not provided\n", int(format),
                 int(attr), int(type));
        return;
    }
    if (attr == GX_VA_POS)
        g_gx.formats[format].poscount = count == GX_POS_XY ? 2 : 3;
    gx_traced("GXSetVtxAttrFmt");
}

void GXSetArray(GXAttr attr, const void *base, uint8_t stride)
{
    if (unsigned(attr) >= GX_VA_MAX_ATTR)
        return;
    g_gx.arraybase[attr] = static_cast<const uint8_t *>(base);
    g_gx.arraystride[attr] = stride;
    gx_traced("GXSetArray");
}

void GXBegin(GXPrimitive kind, GXVtxFmt format, uint16_t n)
{
    if (!isprimitive(kind) || unsigned(format) >= GX_MAX_VTXFMT) {
        OSReport("GXBegin: primitive 0x%x format %d not provided\n", unsigned(kind), int(format));
        return;
    }
    if (recording()) {
        uint8_t op = uint8_t(kind | format);
        listput(&op, 1);
        listput16(n);
        return;
    }
    g_gx.primkind = kind;
    g_gx.primformat = format;
    g_gx.primexpected = n;
    g_gx.primvertices.clear();
}

void GXEnd()
{
    if (!recording() && g_gx.primkind && g_gx.primvertices.size() != g_gx.primexpected)
        OSReport("GXEnd: %u of %u vertices sent; the primitive is not drawn\n",
                 unsigned(g_gx.primvertices.size()), g_gx.primexpected);
    g_gx.primkind = 0;
}

void GXPosition3f32(float x, float y, float z)
{
    directposition(x, y, z, 3);
}

void GXPosition2f32(float x, float y)
{
    directposition(x, y, 0.0f, 2);
}

void GXPosition1x16(uint16_t index)
{
    attrindex(GX_VA_POS, index);
}

void GXColor4u8(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    uint8_t c[4] = {r, g, b, a};
    if (recording()) {
        listput(c, 4);
        return;
    }
    // the four bytes in memory order, made in a register and stored at once
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    const uint32_t word = uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
#else
    const uint32_t word = uint32_t(r) << 24 | uint32_t(g) << 16 | uint32_t(b) << 8 | uint32_t(a);
#endif
    memcpy(g_gx.current.colour, &word, sizeof word);
    if (lastattr(GX_VA_CLR0))
        vertexdone();
}

void GXColor1x16(uint16_t index)
{
    attrindex(GX_VA_CLR0, index);
}

void GXTexCoord2f32(float s, float t)
{
    directtexcoord(s, t);
}

void GXTexCoord1x16(uint16_t index)
{
    attrindex(GX_VA_TEX0, index);
}

// ---- display lists ----

void GXBeginDisplayList(void *buffer, uint32_t size)
{
    g_gx.listbuffer = static_cast<uint8_t *>(buffer);
    g_gx.listsize = buffer ? size : 0;
    g_gx.listused = 0;
    g_gx.listoverflow = !buffer;
}

uint32_t GXEndDisplayList()
{
    if (!g_gx.listbuffer && !g_gx.listoverflow)
        return 0;
    // padding with no-operation bytes to a whole number of 32-byte blocks
    while (!g_gx.listoverflow && g_gx.listused % 32) {
        uint8_t nop = 0;
        listput(&nop, 1);
    }
    uint32_t size = g_gx.listoverflow ? 0 : g_gx.listused;
    g_gx.listbuffer = nullptr;
    g_gx.listsize = g_gx.listused = 0;
    g_gx.listoverflow = false;
    return size;
}

void GXCallDisplayList(const void *list, uint32_t nbytes)
{
    if (!list || recording())
        return;
    const uint8_t *p = static_cast<const uint8_t *>(list);
    const uint8_t *end = p + nbytes;
    std::vector<gxvertex> vertices;
    while (p < end) {
        uint32_t op = *p++;
        if (op == 0)
            continue;
        uint32_t kind = op & 0xF8, format = op & 7;
        if (!isprimitive(kind) || end - p < 2) {
            if (!isprimitive(kind))
                OSReport("GXCallDisplayList: unknown command 0x%02x; the list stops\n", op);
            return;
        }
        uint32_t n = getbe16(p);
        p += 2;
        uint32_t size = vertexbytes(format);
        uint32_t saved = g_gx.primformat;
        g_gx.primformat = format;
        vertices.clear();
        bool cut = false;
        for (uint32_t i = 0; i < n; i++) {
            if (size_t(end - p) < size) {
                cut = true;
                break;
            }
            decodevertex(p, format);
            p += size;
            vertices.push_back(g_gx.current);
        }
        g_gx.primformat = saved;
        gx_drawprimitive(int32_t(kind), vertices.data(), uint32_t(vertices.size()));
        if (cut)
            return;
    }
}

// ---- pipeline state ----

void GXSetCullMode(GXCullMode mode)
{
    g_gx.cull = mode;
    gx_traced("GXSetCullMode");
}

void GXSetClipMode(GXClipMode mode)
{
    g_gx.clip = mode;
    gx_traced("GXSetClipMode");
}

void GXSetBlendMode(GXBlendMode type, GXBlendFactor source, GXBlendFactor destination, GXLogicOp)
{
    g_gx.blend = type;
    g_gx.blendsource = source;
    g_gx.blenddestination = destination;
    gx_traced("GXSetBlendMode");
}

void GXSetAlphaCompare(GXCompare comp0, uint8_t ref0, GXAlphaOp op, GXCompare comp1, uint8_t ref1)
{
    g_gx.alphacomp[0] = comp0;
    g_gx.alpharef[0] = ref0;
    g_gx.alphaop = op;
    g_gx.alphacomp[1] = comp1;
    g_gx.alpharef[1] = ref1;
    gx_traced("GXSetAlphaCompare");
}

void GXSetNumChans(uint8_t n)
{
    g_gx.numchans = n;
    gx_traced("GXSetNumChans");
}

// The one colour channel always takes the vertex colour, unlit.
void GXSetChanCtrl(GXChannelID, uint8_t, GXColorSrc, GXColorSrc, uint32_t, uint32_t, uint32_t)
{
    gx_traced("GXSetChanCtrl");
}

void GXSetNumTexGens(uint8_t n)
{
    g_gx.numtexgens = n;
    gx_traced("GXSetNumTexGens");
}

// Texture coordinate 0 is always the vertex's own through an identity matrix.
void GXSetTexCoordGen(GXTexCoordID, GXTexGenType, GXTexGenSrc, uint32_t)
{
    gx_traced("GXSetTexCoordGen");
}

void GXSetNumTevStages(uint8_t n)
{
    g_gx.numtevstages = n;
    gx_traced("GXSetNumTevStages");
}

void GXSetTevOrder(GXTevStageID, GXTexCoordID, GXTexMapID, GXChannelID)
{
    gx_traced("GXSetTevOrder");
}

void GXSetTevOp(GXTevStageID, GXTevMode mode)
{
    if (mode != GX_MODULATE && mode != GX_REPLACE && mode != GX_PASSCLR) {
        OSReport("GXSetTevOp: mode %d not provided\n", int(mode));
        return;
    }
    g_gx.tevmode = mode;
    gx_traced("GXSetTevOp");
}

void GXInvalidateVtxCache() {}
void GXFlush() {}

void sdk_gx_pixelspace()
{
    Mtx44 p;
    C_MTXOrtho(p, 0, GX_MAX_EFB_HEIGHT, 0, GX_MAX_EFB_WIDTH, 0, 1);
    GXSetProjection(p, GX_ORTHOGRAPHIC);
    Mtx m;
    PSMTXIdentity(m);
    GXLoadPosMtxImm(m, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    GXSetViewport(0, 0, GX_MAX_EFB_WIDTH, GX_MAX_EFB_HEIGHT, 0, 1);
    GXSetScissor(0, 0, GX_MAX_EFB_WIDTH, GX_MAX_EFB_HEIGHT);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    GXSetZCompLoc(GX_TRUE);
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_SET);
    GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
    GXSetCullMode(GX_CULL_NONE);
}
