// The paint program's six pixel filters. Each runs in the tools' frame (one undo step,
// the channel check boxes as the picture module's write mask, a right click ends it)
// and repeats: a region from two points (the same pixel twice meaning the whole
// picture), then every pixel of it read, changed and written back through the draw mode
// and the channel mask, row by row from the top.
#include "tools/desktop/zo_kolvane.h"

#include <algorithm>
#include <cmath>

#include "tools/desktop/zo_kolvane_tool.h"

namespace
{

using namespace kolvanetool;

struct region {
    int32_t x1, y1, x2, y2; // corners included, x1 <= x2 and y1 <= y2
};

// Two-point input with the rectangle outline as preview: the region of the two picture
// positions, the whole picture when they are the same pixel, held inside the picture.
// False when the tool ends first.
bool readregion(region *out)
{
    point p, q;
    if (!readtwopoints(&p, &q, [](const point &first) {
            previewrectangle(first.sx, first.sy, zo_mouse_getposx(), zo_mouse_getposy());
        }))
        return false;
    zo_tbitmap *picture = ptr_tkolvane->bitmap;
    const int32_t w = zo_bitmap_getsizex(picture), h = zo_bitmap_getsizey(picture);
    if (p.x == q.x && p.y == q.y) {
        *out = {0, 0, w - 1, h - 1};
        return true;
    }
    *out = {std::max(std::min(p.x, q.x), 0), std::max(std::min(p.y, q.y), 0),
            std::min(std::max(p.x, q.x), w - 1), std::min(std::max(p.y, q.y), h - 1)};
    return true;
}

// The tools' frame around a filter: the undo step, the channel mask for the filter's
// run and the previous mask put back. Each round takes a region and applies the filter
// to it; before (region) runs first in each round and may end the tool.
template <typename Before, typename Apply> void runfilter(Before before, Apply apply)
{
    const frame tool;
    if (!ptr_tkolvane->bitmap)
        return;
    region r;
    while (before() && readregion(&r))
        apply(r);
}

// A filter of single pixels: change(x, y, &pixel) on each pixel of the region, which
// answers whether the pixel is written back.
template <typename Change> auto eachpixel(Change change)
{
    return [change](const region &r) {
        zo_tbitmap *picture = ptr_tkolvane->bitmap;
        for (int32_t y = r.y1; y <= r.y2; y++)
            for (int32_t x = r.x1; x <= r.x2; x++) {
                pixel p = readpixel(picture, x, y);
                if (change(x, y, &p))
                    writepixel(picture, x, y, p);
            }
    };
}

bool always()
{
    return true;
}

} // namespace

// The raw 32-bit rows of a region smoothed from the copy's rows: what the pixel
// primitives give in copy mode with every channel written.
static void smoothraw(zo_tbitmap *picture, const zo_tbitmap *copy, int32_t x1, int32_t y1,
                      int32_t x2, int32_t y2)
{
    const int32_t w = copy->sizex, h = copy->sizey;
    const size_t stride = (size_t)w * 4;
    for (int32_t y = y1; y <= y2; y++) {
        const uint8_t *up = copy->picture + (size_t)std::max(y - 1, 0) * stride;
        const uint8_t *mid = copy->picture + (size_t)y * stride;
        const uint8_t *down = copy->picture + (size_t)std::min(y + 1, h - 1) * stride;
        uint8_t *out = picture->picture + (size_t)y * stride;
        for (int32_t x = x1; x <= x2; x++) {
            const size_t l = (size_t)std::max(x - 1, 0) * 4, c = (size_t)x * 4;
            const size_t r = (size_t)std::min(x + 1, w - 1) * 4;
            for (int32_t k = 0; k < 4; k++) {
                const int32_t sum = 8 * mid[c + k] + mid[l + k] + mid[r + k] + up[l + k] +
                                    up[c + k] + up[r + k] + down[l + k] + down[c + k] + down[r + k];
                out[c + k] = (uint8_t)(sum >> 4);
            }
        }
    }
}

void kolvanetool::smooth(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    zo_tbitmap *picture = ptr_tkolvane->bitmap;
    zo_tbitmap *copy = zo_bitmap_copy(picture);
    if (!copy)
        return;
    const int32_t w = zo_bitmap_getsizex(copy), h = zo_bitmap_getsizey(copy);
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, w - 1);
    y2 = std::min(y2, h - 1);
    if (zo_bitmap_getbitpixel(picture) == 32 && zo_bitmap_decrunch(picture) == 0 &&
        zo_bitmap_decrunch(copy) == 0 && ptr_tkolvane->drawmode == ZO_BITMAP_COPY &&
        zo_bitmap_getglobalflag() == ALLMASK) {
        smoothraw(picture, copy, x1, y1, x2, y2);
        zo_bitmap_free(copy);
        return;
    }
    for (int32_t y = y1; y <= y2; y++)
        for (int32_t x = x1; x <= x2; x++) {
            pixel sum = {0, 0, 0, 0};
            for (int32_t dy = -1; dy <= 1; dy++)
                for (int32_t dx = -1; dx <= 1; dx++) {
                    const int32_t weight = dx == 0 && dy == 0 ? 8 : 1;
                    const pixel n = readpixel(copy, std::min(std::max(x + dx, 0), w - 1),
                                              std::min(std::max(y + dy, 0), h - 1));
                    sum.a += weight * n.a;
                    sum.r += weight * n.r;
                    sum.g += weight * n.g;
                    sum.b += weight * n.b;
                }
            writepixel(picture, x, y, {sum.a >> 4, sum.r >> 4, sum.g >> 4, sum.b >> 4});
        }
    zo_bitmap_free(copy);
}

void zo_kolvane_filtersmooth()
{
    // each round reads a copy taken once its region is chosen
    runfilter(always, [](const region &r) { smooth(r.x1, r.y1, r.x2, r.y2); });
}

void zo_kolvane_filtermonochrome()
{
    runfilter(always, eachpixel([](int32_t, int32_t, pixel *p) {
                  const double length =
                      std::sqrt((double)(p->r * p->r + p->g * p->g + p->b * p->b));
                  const int32_t v = (int32_t)(255.0 * length / std::sqrt(195075.0));
                  p->r = p->g = p->b = v;
                  return true;
              }));
}

void zo_kolvane_filteraddcolor()
{
    runfilter(always, eachpixel([](int32_t, int32_t, pixel *p) {
                  const int32_t *c = ptr_tkolvane->brushcolor;
                  p->r = std::min(p->r + c[1], 255);
                  p->g = std::min(p->g + c[2], 255);
                  p->b = std::min(p->b + c[3], 255);
                  return true;
              }));
}

void zo_kolvane_filterreplacecolor()
{
    pixel reference = {0, 0, 0, 0};
    // each round first takes the reference colour from a left press
    auto before = [&] {
        if (!waitleftup() || !waitleftpress([] {}))
            return false;
        reference = readpixel(ptr_tkolvane->bitmap, zo_kolvane_getmousex(), zo_kolvane_getmousey());
        return true;
    };
    runfilter(before, eachpixel([&](int32_t, int32_t, pixel *p) {
                  if (p->r != reference.r || p->g != reference.g || p->b != reference.b)
                      return false;
                  *p = brushcolor();
                  return true;
              }));
}

void zo_kolvane_filterrgbtoalpha()
{
    runfilter(always, eachpixel([](int32_t, int32_t, pixel *p) {
                  p->a = (p->r + p->g + p->b) / 3;
                  return true;
              }));
}

void zo_kolvane_filteralphatorgb()
{
    runfilter(always, eachpixel([](int32_t, int32_t, pixel *p) {
                  p->r = p->g = p->b = p->a;
                  return true;
              }));
}
