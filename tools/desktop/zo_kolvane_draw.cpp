// The paint program's ten drawing tools: freehand points, lines, rectangle outlines,
// filled boxes, curves, circles, ellipses and three fills. Each runs in the tools' frame
// until a right click, previews on the screen and draws into the picture with the brush
// colour (or stamps the brush), the draw mode and the channel check boxes.
#include "tools/desktop/zo_kolvane.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/picture/zo_bitmapdraw.h"
#include "tools/desktop/zo_kolvane_tool.h"

using namespace kolvanetool;

void kolvanetool::maskeddraw(zo_tbitmap *picture, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                             void (*draw)(void *), void *context)
{
    const int32_t bytes = zo_bitmap_getglobalflag() == ALLMASK ? 0 : zo_bitmap_drawbegin(picture);
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, zo_bitmap_getsizex(picture) - 1);
    y1 = std::min(y1, zo_bitmap_getsizey(picture) - 1);
    if (!bytes || x0 > x1 || y0 > y1) {
        draw(context);
        return;
    }
    const size_t row = (size_t)(x1 - x0 + 1) * bytes;
    const size_t stride = (size_t)picture->sizex * bytes;
    auto at = [&](int32_t x, int32_t y) {
        return picture->picture + (size_t)y * stride + (size_t)x * bytes;
    };
    std::vector<uint8_t> before(row * (size_t)(y1 - y0 + 1));
    for (int32_t y = y0; y <= y1; y++)
        std::memcpy(&before[(size_t)(y - y0) * row], at(x0, y), row);
    draw(context);
    if (picture->crunch != 0 || picture->bitpixel != bytes * 8)
        return;
    for (int32_t y = y0; y <= y1; y++)
        for (int32_t x = x0; x <= x1; x++) {
            uint8_t *p = at(x, y);
            const uint8_t *old = &before[(size_t)(y - y0) * row + (size_t)(x - x0) * bytes];
            if (std::memcmp(p, old, bytes) == 0)
                continue;
            int32_t c[4];
            zo_bitmap_readcolor(p, picture->bitpixel, picture->palette, c);
            std::memcpy(p, old, bytes);
            zo_bitmap_drawpixel(picture, x, y, c[0], c[1], c[2], c[3], ZO_BITMAP_COPY, FULL, FULL,
                                FULL, FULL);
        }
}

namespace
{

enum {
    CURVESAMPLES = 10,
    CIRCLEPOINTS = 32,
    CIRCLESTEP = 256, // of the 8192-unit turn
};

// The brush's top-left corner for its centre at (x, y): halves rounded down.
int32_t brushleft(int32_t x)
{
    return x - zo_bitmap_getsizex(ptr_tkolvane->brush) / 2;
}
int32_t brushtop(int32_t y)
{
    return y - zo_bitmap_getsizey(ptr_tkolvane->brush) / 2;
}

// A line into the picture: in the brush colour, or the brush stamped along it.
void strokeline(float x1, float y1, float x2, float y2)
{
    zo_tkolvane *k = ptr_tkolvane;
    zo_tbitmap *picture = k->bitmap;
    const int32_t *c = k->brushcolor;
    int32_t mw = 1, mh = 1; // what the line may reach beyond its ends
    if (k->brush) {
        mw += zo_bitmap_getsizex(k->brush);
        mh += zo_bitmap_getsizey(k->brush);
    }
    masked(picture, (int32_t)std::floor(std::min(x1, x2)) - mw,
           (int32_t)std::floor(std::min(y1, y2)) - mh, (int32_t)std::ceil(std::max(x1, x2)) + mw,
           (int32_t)std::ceil(std::max(y1, y2)) + mh, [&] {
               if (k->brush)
                   zo_bitmap_drawbitmapline(picture, x1, y1, x2, y2, k->brush, k->drawmode, c[0],
                                            c[1], c[2], c[3]);
               else
                   zo_bitmap_drawline(picture, x1, y1, x2, y2, c[0], c[1], c[2], c[3], k->drawmode,
                                      FULL, FULL, FULL, FULL);
           });
}

// One plot of the point tool: a pixel in the colour, or the brush centred there.
void plot(int32_t x, int32_t y)
{
    zo_tkolvane *k = ptr_tkolvane;
    if (!k->brush) {
        writepixel(k->bitmap, x, y, brushcolor());
        return;
    }
    const int32_t *c = k->brushcolor;
    const int32_t left = brushleft(x), top = brushtop(y);
    masked(k->bitmap, left, top, left + zo_bitmap_getsizex(k->brush),
           top + zo_bitmap_getsizey(k->brush), [&] {
               zo_bitmap_drawbitmap(k->bitmap, left, top, k->brush, k->drawmode, c[0], c[1], c[2],
                                    c[3]);
           });
}

// A polyline of n points, open or closed, on the screen (preview) or into the picture.
void polyline(const float *xs, const float *ys, int32_t n, bool closed, bool screen)
{
    const int32_t last = closed ? n : n - 1;
    for (int32_t i = 0; i < last; i++) {
        const int32_t j = (i + 1) % n;
        if (screen)
            previewline(xs[i], ys[i], xs[j], ys[j]);
        else
            strokeline(xs[i], ys[i], xs[j], ys[j]);
    }
}

// The curve's ten points: a spline through start, control and end at the times 0, 5
// and 9. The sampler holds its last sample past the last key; the spline itself passes
// through the end key at time 9, so the last point is the end.
void curvepoints(float x0, float y0, float cx, float cy, float x1, float y1, float *xs, float *ys)
{
    const int32_t times[3] = {0, 5, CURVESAMPLES - 1};
    const float vx[3] = {x0, cx, x1}, vy[3] = {y0, cy, y1};
    zo_eng3d_getspline(3, times, vx, CURVESAMPLES, xs);
    zo_eng3d_getspline(3, times, vy, CURVESAMPLES, ys);
    xs[CURVESAMPLES - 1] = x1;
    ys[CURVESAMPLES - 1] = y1;
}

void curve(float x0, float y0, float cx, float cy, float x1, float y1, bool screen)
{
    float xs[CURVESAMPLES], ys[CURVESAMPLES];
    curvepoints(x0, y0, cx, cy, x1, y1, xs, ys);
    polyline(xs, ys, CURVESAMPLES, false, screen);
}

// The 32 points of an ellipse around (cx, cy), joined into a closed outline.
void ellipse(float cx, float cy, float rx, float ry, bool screen)
{
    float xs[CIRCLEPOINTS], ys[CIRCLEPOINTS];
    for (int32_t i = 0; i < CIRCLEPOINTS; i++) {
        const int32_t a = i * CIRCLESTEP;
        xs[i] = cx + rx * zo_eng3d_fcos[a];
        ys[i] = cy + ry * zo_eng3d_fsin[a];
    }
    polyline(xs, ys, CIRCLEPOINTS, true, screen);
}

float distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const float dx = (float)(x2 - x1), dy = (float)(y2 - y1);
    return std::sqrt(dx * dx + dy * dy);
}

// The two-point tools: each pair of points drawn by draw(first, second), the preview
// drawn by preview(first) each pass, until a right click.
template <typename Preview, typename Draw> void twopointtool(Preview preview, Draw draw)
{
    const frame tool;
    point p, q;
    while (ptr_tkolvane->bitmap && readtwopoints(&p, &q, preview))
        draw(p, q);
}

void previewtomouse(const point &p)
{
    previewline((float)p.sx, (float)p.sy, (float)zo_mouse_getposx(), (float)zo_mouse_getposy());
}

void previewrectangletomouse(const point &p)
{
    previewrectangle(p.sx, p.sy, zo_mouse_getposx(), zo_mouse_getposy());
}

// ---------------------------------------------------------------------------
// Fills

// Similar: v = trunc(100 d / 510), held to 0..255, with 255 - v at least the precision,
// d the distance of the four channels. As v <= T means 100 d / 510 < T + 1, that is
// 100 d^2 < 2601 (T + 1)^2, the test needs no square root and gives the same answer.
struct similarity {
    pixel reference;
    int64_t limit; // 2601 (T + 1)^2; -1 nothing is similar, INT64_MAX everything

    explicit similarity(const pixel &ref, int32_t precision) : reference(ref)
    {
        const int64_t t = 255 - (int64_t)precision;
        limit = t < 0 ? -1 : t >= 255 ? INT64_MAX : 2601 * (t + 1) * (t + 1);
    }
    bool operator()(const pixel &p) const
    {
        if (limit < 0)
            return false;
        const int64_t da = p.a - reference.a, dr = p.r - reference.r, dg = p.g - reference.g,
                      db = p.b - reference.b;
        return limit == INT64_MAX || 100 * (da * da + dr * dr + dg * dg + db * db) < limit;
    }
};

// Fills along a row (horizontal) or a column from (x0, y0): forward to the last pixel
// while similar, then backward from the one before the start to the first. Reads are
// held inside the picture, writes outside it do nothing.
void fillspan(int32_t x0, int32_t y0, bool horizontal, const similarity &similar)
{
    zo_tbitmap *picture = ptr_tkolvane->bitmap;
    const pixel colour = brushcolor();
    const int32_t end = horizontal ? zo_bitmap_getsizex(picture) : zo_bitmap_getsizey(picture);
    const int32_t start = horizontal ? x0 : y0;
    auto visit = [&](int32_t i) {
        const int32_t x = horizontal ? i : x0, y = horizontal ? y0 : i;
        if (!similar(readpixel(picture, x, y)))
            return false;
        writepixel(picture, x, y, colour);
        return true;
    };
    for (int32_t i = start; i <= end - 1 && visit(i); i++) {
    }
    for (int32_t i = start - 1; i >= 0 && visit(i); i--) {
    }
}

// The rows crossed by the clicked column, each spreading from that column: downward
// from the click while the column's pixel is similar, then upward from the row above.
void fillrows(int32_t x0, int32_t y0, const similarity &similar)
{
    zo_tbitmap *picture = ptr_tkolvane->bitmap;
    const int32_t h = zo_bitmap_getsizey(picture);
    for (int32_t y = y0; y <= h - 1 && similar(readpixel(picture, x0, y)); y++)
        fillspan(x0, y, true, similar);
    for (int32_t y = y0 - 1; y >= 0 && similar(readpixel(picture, x0, y)); y--)
        fillspan(x0, y, true, similar);
}

// Every pass with the left button in any state but up fills at the mouse.
template <typename Fill> void filltool(Fill fill)
{
    const frame tool;
    while (ptr_tkolvane->bitmap && nopreview()) {
        if (zo_mouse_getleftbutton() == 0)
            continue;
        const int32_t x = zo_kolvane_getmousex(), y = zo_kolvane_getmousey();
        const similarity similar(readpixel(ptr_tkolvane->bitmap, x, y), ptr_tkolvane->precision);
        fill(x, y, similar);
    }
}

} // namespace

void zo_kolvane_drawpoint()
{
    const frame tool;
    int32_t lastx = 0, lasty = 0;
    while (ptr_tkolvane->bitmap && nopreview()) {
        const int32_t x = zo_kolvane_getmousex(), y = zo_kolvane_getmousey();
        const int32_t state = zo_mouse_getleftbutton();
        if (state == PRESSED) {
            plot(x, y);
        } else if (state == HELD) {
            strokeline((float)lastx, (float)lasty, (float)x, (float)y);
        } else {
            continue;
        }
        lastx = x;
        lasty = y;
    }
}

void zo_kolvane_drawline()
{
    twopointtool(previewtomouse, [](const point &p, const point &q) {
        strokeline((float)p.x, (float)p.y, (float)q.x, (float)q.y);
    });
}

void zo_kolvane_drawsquare()
{
    twopointtool(previewrectangletomouse, [](const point &p, const point &q) {
        const float x1 = (float)std::min(p.x, q.x), x2 = (float)std::max(p.x, q.x);
        const float y1 = (float)std::min(p.y, q.y), y2 = (float)std::max(p.y, q.y);
        strokeline(x1, y1, x1, y2);
        strokeline(x1, y2, x2, y2);
        strokeline(x2, y2, x2, y1);
        strokeline(x2, y1, x1, y1);
    });
}

void zo_kolvane_drawbox()
{
    twopointtool(previewrectangletomouse, [](const point &p, const point &q) {
        zo_tkolvane *k = ptr_tkolvane;
        const int32_t x1 = std::min(p.x, q.x), x2 = std::max(p.x, q.x);
        const int32_t y1 = std::min(p.y, q.y), y2 = std::max(p.y, q.y);
        const int32_t *c = k->brushcolor;
        masked(k->bitmap, x1, y1, x2, y2, [&] {
            zo_bitmap_drawbox(k->bitmap, x1, y1, x2 - x1 + 1, y2 - y1 + 1, c[0], c[1], c[2], c[3],
                              k->drawmode, FULL, FULL, FULL, FULL);
        });
    });
}

void zo_kolvane_drawcurve()
{
    const frame tool;
    point p, q;
    while (ptr_tkolvane->bitmap && readtwopoints(&p, &q, previewtomouse)) {
        // the control point follows the mouse until the third press
        auto preview = [&p, &q] {
            curve((float)p.sx, (float)p.sy, (float)zo_mouse_getposx(), (float)zo_mouse_getposy(),
                  (float)q.sx, (float)q.sy, true);
        };
        if (!waitleftup() || !waitleftpress(preview))
            break;
        const point c = mousepoint();
        curve((float)p.x, (float)p.y, (float)c.x, (float)c.y, (float)q.x, (float)q.y, false);
    }
}

void zo_kolvane_drawcircle()
{
    auto preview = [](const point &p) {
        previewtomouse(p);
        const float r = distance(p.sx, p.sy, zo_mouse_getposx(), zo_mouse_getposy());
        ellipse((float)p.sx, (float)p.sy, r, r, true);
    };
    twopointtool(preview, [](const point &p, const point &q) {
        const float r = distance(p.x, p.y, q.x, q.y);
        ellipse((float)p.x, (float)p.y, r, r, false);
    });
}

void zo_kolvane_drawelipse()
{
    auto preview = [](const point &p) {
        previewtomouse(p);
        ellipse((float)p.sx, (float)p.sy, (float)std::abs(zo_mouse_getposx() - p.sx),
                (float)std::abs(zo_mouse_getposy() - p.sy), true);
    };
    twopointtool(preview, [](const point &p, const point &q) {
        ellipse((float)p.x, (float)p.y, (float)std::abs(q.x - p.x), (float)std::abs(q.y - p.y),
                false);
    });
}

void zo_kolvane_drawfill()
{
    filltool(fillrows);
}

void zo_kolvane_drawfillh()
{
    filltool(
        [](int32_t x, int32_t y, const similarity &similar) { fillspan(x, y, true, similar); });
}

void zo_kolvane_drawfillv()
{
    filltool(
        [](int32_t x, int32_t y, const similarity &similar) { fillspan(x, y, false, similar); });
}
