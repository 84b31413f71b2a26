// Screen-aligned quads in the graphics stand-in: a fan of four corners whose sides lie
// along the screen's rows and columns (a sprite, a picture) has its two triangles' rows
// worked out together. Each side bounds the columns or the rows once and the diagonal
// bounds each row by a quotient stepped from row to row, where the general set-up tests
// three edges on every row. Every pixel still belongs to the triangle the top-left rule
// gives it to and is drawn with that triangle's interpolation and edge values, so the
// bytes are those of the two triangles drawn apart. A quad whose state and texture
// allow is drawn as a blit instead, under the blit's own texel rule (gx_blit.h).
#include "platform/sdk/gx_blit.h"
#include "platform/sdk/gx_raster.h"
#include "platform/sdk/gx_sprite.h"
#include "platform/sdk/gx_state.h"

#include <algorithm>
#include <utility>

namespace
{

enum { SUBPIXEL = 16, BATCH = 32 };

int32_t g_quads = 1;       // sdk_gx_setquads
uint64_t g_quadsdrawn = 0; // sdk_gx_quadsdrawn
int32_t g_sprites512 = 1;  // sdk_gx_setsprites512

// The pixels n m + k (m a whole number) with n m + k >= 0, n != 0: m >= first when n
// is positive, m <= last when it is negative.
void axisbound(int64_t n, int64_t k, int64_t *first, int64_t *last)
{
    if (n > 0)
        *first = std::max(*first, gx_floordiv(-k + n - 1, n));
    else
        *last = std::min(*last, gx_floordiv(k, -n));
}

} // namespace

bool gxquadhalf::setup(const gxcorner *a, const gxcorner *b, const gxcorner *c, const gxquad &box)
{
    area = (b->x - a->x) * (c->y - a->y) - (b->y - a->y) * (c->x - a->x);
    const bool clockwise = area > 0;
    if (area == 0 || g_gx.cull == GX_CULL_ALL || (g_gx.cull == GX_CULL_FRONT && clockwise) ||
        (g_gx.cull == GX_CULL_BACK && !clockwise))
        return false;
    if (!clockwise) {
        std::swap(b, c);
        area = -area;
    }
    v[0] = a, v[1] = b, v[2] = c;
    e[0] = gx_edge(*b, *c), e[1] = gx_edge(*c, *a), e[2] = gx_edge(*a, *b);
    x0 = box.x0, x1 = box.x1 - 1, y0 = box.y0, y1 = box.y1 - 1;
    diagonal = -1;
    for (int k = 0; k < 3; k++) {
        const gxedge &d = e[k];
        // a side along a column or a row: n m + k >= bias in pixels m
        if (d.b == 0)
            axisbound(d.a * SUBPIXEL, d.a * (SUBPIXEL / 2) + d.c - d.bias, &x0, &x1);
        else if (d.a == 0)
            axisbound(d.b * SUBPIXEL, d.b * (SUBPIXEL / 2) + d.c - d.bias, &y0, &y1);
        else
            diagonal = k;
    }
    if (diagonal < 0 || x0 > x1 || y0 > y1)
        return false;
    gx_setgradients(*v[0], *v[1], *v[2], area, &g);
    g.step1 = e[1].a * SUBPIXEL;
    g.step2 = e[2].a * SUBPIXEL;
    const gxedge &d = e[diagonal];
    bound.start(d.at(0, int32_t(y0)), d.a * SUBPIXEL, d.b * SUBPIXEL, d.bias);
    return true;
}

namespace
{

// A triangle's rows in batches, as the general set-up hands them to the spans: those
// tested against the depth buffer and those drawn without it apart. A depth test that
// writes nothing, at one depth over the triangle, has one answer on a row still holding
// the pending clear depth: the row is drawn without the test, or not at all.
struct quadrows {
    const gxrasterstate &st, &nodepth;
    const gxquadhalf &h;
    bool flatread, flatpasses;
    gxspanrow tested[BATCH], pending[BATCH];
    int32_t ntested = 0, npending = 0;

    quadrows(const gxrasterstate &state, const gxrasterstate &withoutdepth, const gxquadhalf &half,
             bool live)
        : st(state), nodepth(withoutdepth), h(half)
    {
        flatread = live && st.ztest && !st.zupdate && h.g.dz1 == 0.0f && h.g.dz2 == 0.0f;
        flatpasses = flatread && gxcompare(st.zfunction, gxtodepth(h.g.z0), g_gx.pendingz);
    }

    void add(int32_t y, int64_t first, int64_t last)
    {
        const bool pendingdepth = flatread && g_gx.depthpending[y];
        if (pendingdepth && !flatpasses)
            return;
        const int32_t x = int32_t(first);
        uint32_t *crow = gx_framecolourrow(uint32_t(y));
        uint32_t *zrow = st.ztest && !pendingdepth ? gx_framedepthrow(uint32_t(y)) : nullptr;
        gxspanrow &row = pendingdepth ? pending[npending++] : tested[ntested++];
        row = gxspanrow{crow, zrow, x, int32_t(last), h.e[1].at(x, y), h.e[2].at(x, y)};
        if (ntested == BATCH || npending == BATCH)
            flush();
    }

    void flush()
    {
        if (ntested)
            gx_spanrows(st, h.g, tested, ntested);
        if (npending)
            gx_spanrows(nodepth, h.g, pending, npending);
        ntested = npending = 0;
    }
};

} // namespace

int32_t gx_quadshape(const gxcorner *const corner[4], int32_t rx0, int32_t ry0, int32_t rx1,
                     int32_t ry1, gxquad *out)
{
    if (!g_quads)
        return GXQUAD_NONE;
    const gxcorner &a = *corner[0], &b = *corner[1], &c = *corner[2], &d = *corner[3];
    // corners 0 and 2 opposite, 1 and 3 the other two in either order
    if (a.x == c.x || a.y == c.y)
        return GXQUAD_NONE;
    const bool across = b.x == c.x && b.y == a.y && d.x == a.x && d.y == c.y;
    const bool down = b.x == a.x && b.y == c.y && d.x == c.x && d.y == a.y;
    if (!across && !down)
        return GXQUAD_NONE;
    // the pixels whose centres (x * 16 + 8) may lie inside, within the drawing rectangle
    const int64_t minx = std::min(a.x, c.x), maxx = std::max(a.x, c.x);
    const int64_t miny = std::min(a.y, c.y), maxy = std::max(a.y, c.y);
    out->x0 = int32_t(std::max<int64_t>(rx0, gx_floordiv(minx - 8, SUBPIXEL)));
    out->x1 = int32_t(std::min<int64_t>(rx1, gx_floordiv(maxx - 8, SUBPIXEL) + 1));
    out->y0 = int32_t(std::max<int64_t>(ry0, gx_floordiv(miny - 8, SUBPIXEL)));
    out->y1 = int32_t(std::min<int64_t>(ry1, gx_floordiv(maxy - 8, SUBPIXEL) + 1));
    if (out->x0 >= out->x1 || out->y0 >= out->y1)
        return GXQUAD_EMPTY;
    for (int i = 0; i < 4; i++)
        out->corner[i] = corner[i];
    return GXQUAD_DRAW;
}

bool gx_quad(const gxrasterstate &st, const gxquad &quad)
{
    // the general set-up alone fills flat colour
    if (st.tev == GXTEV_COLOUR)
        return false;
    g_quadsdrawn++;
    if (gx_blitquad(st, quad))
        return true;
    const gxcorner *const *c = quad.corner;
    gxquadhalf half[2];
    const bool live[2] = {half[0].setup(c[0], c[1], c[2], quad),
                          half[1].setup(c[0], c[2], c[3], quad)};
    if (!live[0] && !live[1])
        return true;
    if (gx_sprites512() && gx_spritequad512(st, half, live, quad.y0, quad.y1))
        return true;
    gxrasterstate nodepth = st;
    nodepth.ztest = false;
    quadrows rows[2] = {{st, nodepth, half[0], live[0]}, {st, nodepth, half[1], live[1]}};
    for (int32_t y = quad.y0; y < quad.y1; y++)
        for (int i = 0; i < 2; i++) {
            gxquadhalf &h = half[i];
            int64_t first, last;
            if (live[i] && y >= h.y0 && y <= h.y1 && h.row(&first, &last))
                rows[i].add(y, first, last);
        }
    rows[0].flush();
    rows[1].flush();
    return true;
}

bool gx_sprites512()
{
    return g_sprites512 && gx_cpuavx512() && sdk_gx_wideraster() && !gx_rastercheck();
}

int32_t sdk_gx_sprites512()
{
    return gx_sprites512() ? 1 : 0;
}

void sdk_gx_setsprites512(int32_t on)
{
    g_sprites512 = on != 0;
}

void sdk_gx_setquads(int32_t on)
{
    g_quads = on != 0;
}

uint64_t sdk_gx_quadsdrawn()
{
    return g_quadsdrawn;
}
