// The paint program's ten drawing tools: freehand points, lines, rectangle outlines,
// filled boxes, curves, circles, ellipses and three fills. Each runs in the tools' frame
// until a right click, previews on the screen and draws into the picture with the brush
// colour (or stamps the brush), the draw mode and the channel check boxes.
#include "tools/desktop/zo_kolvane.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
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

    similarity(const pixel &ref, int32_t precision) : reference(ref)
    {
        const int64_t t = 255 - (int64_t)precision;
        limit = t < 0 ? -1 : t >= 255 ? INT64_MAX : 2601 * (t + 1) * (t + 1);
    }
    bool operator()(int32_t a, int32_t r, int32_t g, int32_t b) const
    {
        if (limit < 0)
            return false;
        const int64_t da = a - reference.a, dr = r - reference.r, dg = g - reference.g,
                      db = b - reference.b;
        return limit == INT64_MAX || 100 * (da * da + dr * dr + dg * dg + db * db) < limit;
    }
};

// What a fill reads and writes: any picture through the pixel primitives (the draw mode
// and the write mask apply), reads held inside the picture, writes outside it ignored.
struct pixelcanvas {
    zo_tbitmap *picture;
    pixel colour;
    similarity similar;

    bool test(int32_t x, int32_t y) const
    {
        const pixel p = readpixel(picture, x, y);
        return similar(p.a, p.r, p.g, p.b);
    }
    void write(int32_t x, int32_t y) const { writepixel(picture, x, y, colour); }
};

// The same on the raw pixels of a 32-bit picture drawn in copy mode with every channel
// written, where a write stores the colour as it is: what the primitives would do.
struct rawcanvas {
    uint8_t *base;
    int32_t w, h;
    uint8_t colour[4];
    uint8_t reference[4];
    similarity similar;

    uint8_t *at(int32_t x, int32_t y) const
    {
        x = std::min(std::max(x, 0), w - 1);
        y = std::min(std::max(y, 0), h - 1);
        return base + ((size_t)y * w + x) * 4;
    }
    bool test(int32_t x, int32_t y) const
    {
        const uint8_t *p = at(x, y);
        if (std::memcmp(p, reference, 4) == 0)
            return similar.limit >= 0;
        return similar(p[0], p[1], p[2], p[3]);
    }
    void write(int32_t x, int32_t y) const
    {
        if ((uint32_t)x < (uint32_t)w && (uint32_t)y < (uint32_t)h)
            std::memcpy(base + ((size_t)y * w + x) * 4, colour, 4);
    }
    // A row's span from (x0, y) inside the picture, tested first and written after:
    // no test reads a pixel the span writes. False (nothing done) outside the picture.
    bool row(int32_t x0, int32_t y) const
    {
        if ((uint32_t)x0 >= (uint32_t)w || (uint32_t)y >= (uint32_t)h)
            return false;
        uint8_t *line = base + (size_t)y * w * 4;
        uint32_t ref, word;
        std::memcpy(&ref, reference, 4);
        std::memcpy(&word, colour, 4);
        auto same = [&](int32_t x) {
            uint32_t v;
            std::memcpy(&v, line + (size_t)x * 4, 4);
            if (v == ref)
                return similar.limit >= 0;
            const uint8_t *p = line + (size_t)x * 4;
            return similar(p[0], p[1], p[2], p[3]);
        };
        // whole blocks equal to the reference first, eight pixels at a time
        const uint64_t ref2 = (uint64_t)ref << 32 | ref;
        auto block = [&](int32_t x) {
            uint64_t v[4];
            std::memcpy(v, line + (size_t)x * 4, sizeof v);
            return ((v[0] ^ ref2) | (v[1] ^ ref2) | (v[2] ^ ref2) | (v[3] ^ ref2)) == 0;
        };
        int32_t right = x0;
        if (similar.limit >= 0)
            while (right + 8 <= w && block(right))
                right += 8;
        while (right < w && same(right))
            right++;
        int32_t left = x0;
        if (similar.limit >= 0)
            while (left >= 8 && block(left - 8))
                left -= 8;
        while (left > 0 && same(left - 1))
            left--;
        const uint64_t word2 = (uint64_t)word << 32 | word;
        const uint64_t pattern[4] = {word2, word2, word2, word2};
        int32_t x = left;
        for (; x + 8 <= right; x += 8)
            std::memcpy(line + (size_t)x * 4, pattern, sizeof pattern);
        for (; x < right; x++)
            std::memcpy(line + (size_t)x * 4, &word, 4);
        return true;
    }
};

// Along a row (horizontal) or a column from (x0, y0): forward to the last pixel while
// similar, then backward from the one before the start to the first.
template <typename Canvas>
void fillspan(const Canvas &canvas, int32_t x0, int32_t y0, bool horizontal, int32_t end)
{
    if constexpr (std::is_same<Canvas, rawcanvas>::value)
        if (horizontal && canvas.row(x0, y0))
            return;
    auto visit = [&](int32_t i) {
        const int32_t x = horizontal ? i : x0, y = horizontal ? y0 : i;
        if (!canvas.test(x, y))
            return false;
        canvas.write(x, y);
        return true;
    };
    const int32_t start = horizontal ? x0 : y0;
    for (int32_t i = start; i <= end - 1 && visit(i); i++) {
    }
    for (int32_t i = start - 1; i >= 0 && visit(i); i--) {
    }
}

// The rows crossed by the clicked column, each spreading from that column: downward
// from the click while the column's pixel is similar, then upward from the row above.
template <typename Canvas>
void fillrows(const Canvas &canvas, int32_t x0, int32_t y0, int32_t w, int32_t h)
{
    for (int32_t y = y0; y <= h - 1 && canvas.test(x0, y); y++)
        fillspan(canvas, x0, y, true, w);
    for (int32_t y = y0 - 1; y >= 0 && canvas.test(x0, y); y--)
        fillspan(canvas, x0, y, true, w);
}

template <typename Canvas> void fillwith(const Canvas &canvas, int32_t x, int32_t y, int32_t kind)
{
    const int32_t w = zo_bitmap_getsizex(ptr_tkolvane->bitmap);
    const int32_t h = zo_bitmap_getsizey(ptr_tkolvane->bitmap);
    if (kind == FILL_ROWS)
        fillrows(canvas, x, y, w, h);
    else
        fillspan(canvas, x, y, kind == FILL_ROW, kind == FILL_ROW ? w : h);
}

// Every pass with the left button in any state but up fills at the mouse.
void filltool(int32_t kind)
{
    const frame tool;
    while (ptr_tkolvane->bitmap && nopreview())
        if (zo_mouse_getleftbutton() != 0)
            fill(zo_kolvane_getmousex(), zo_kolvane_getmousey(), kind);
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

void kolvanetool::fill(int32_t x, int32_t y, int32_t kind)
{
    zo_tkolvane *k = ptr_tkolvane;
    zo_tbitmap *picture = k->bitmap;
    if (!picture)
        return;
    const pixel reference = readpixel(picture, x, y);
    const similarity similar(reference, k->precision);
    const pixel c = brushcolor();
    if (zo_bitmap_getbitpixel(picture) == 32 && zo_bitmap_decrunch(picture) == 0 &&
        k->drawmode == ZO_BITMAP_COPY && zo_bitmap_getglobalflag() == ALLMASK) {
        auto byte = [](int32_t v) { return (uint8_t)std::min(std::max(v, 0), 255); };
        const rawcanvas canvas = {
            picture->picture,
            picture->sizex,
            picture->sizey,
            {byte(c.a), byte(c.r), byte(c.g), byte(c.b)},
            {byte(reference.a), byte(reference.r), byte(reference.g), byte(reference.b)},
            similar};
        fillwith(canvas, x, y, kind);
    } else {
        fillwith(pixelcanvas{picture, c, similar}, x, y, kind);
    }
}

void zo_kolvane_drawfill()
{
    filltool(FILL_ROWS);
}

void zo_kolvane_drawfillh()
{
    filltool(FILL_ROW);
}

void zo_kolvane_drawfillv()
{
    filltool(FILL_COLUMN);
}
