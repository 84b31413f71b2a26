// The paint program's six pixel filters. Each runs in the tools' frame (one undo step,
// the channel check boxes as the picture module's write mask, a right click ends it)
// and repeats: a region from two points (the same pixel twice meaning the whole
// picture), then every pixel of it read, changed and written back through the draw mode
// and the channel mask, row by row from the top.
#include "tools/desktop/zo_kolvane.h"

#include <algorithm>
#include <cmath>

#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"

namespace
{

enum {
    FILTER_PRESSED = 1, // a mouse button pressed since the last poll
    FILTER_HELD = 2,    // still down
    FILTER_FULL = 255,  // the draw factors of every write
};

struct pixel {
    int32_t a, r, g, b;
};

pixel readpixel(zo_tbitmap *picture, int32_t x, int32_t y)
{
    pixel p;
    zo_bitmap_getpixel(picture, x, y, &p.a, &p.r, &p.g, &p.b);
    return p;
}

void writepixel(zo_tbitmap *picture, int32_t x, int32_t y, const pixel &p)
{
    zo_bitmap_drawpixel(picture, x, y, p.a, p.r, p.g, p.b, ptr_tkolvane->drawmode, FILTER_FULL,
                        FILTER_FULL, FILTER_FULL, FILTER_FULL);
}

// The channel check boxes as the picture module's write mask: Alpha bit 0, Red bit 1,
// Green bit 2, Blue bit 3.
int32_t channelmask()
{
    const int32_t flags = ptr_tkolvane->flags;
    return ((flags & ZO_KOLVANE_ALPHA) ? 1 : 0) | ((flags & ZO_KOLVANE_RED) ? 2 : 0) |
           ((flags & ZO_KOLVANE_GREEN) ? 4 : 0) | ((flags & ZO_KOLVANE_BLUE) ? 8 : 0);
}

// One waiting pass: the view, the preview and the cursor drawn; false once the right
// button was pressed or the input ended.
template <typename Preview> bool pass(Preview preview)
{
    zo_kolvane_display();
    preview();
    zo_mouse_displaydynamic();
    return zo_mouse_getrightbutton() != FILTER_PRESSED && !zo_mouse_isinputclosed();
}

bool nopreview()
{
    return pass([] {});
}

bool leftdown()
{
    const int32_t state = zo_mouse_getleftbutton();
    return state == FILTER_PRESSED || state == FILTER_HELD;
}

// Waits until the left button is up (state 0, or 3: released since the last poll);
// false when the tool ends meanwhile.
bool waitleftup()
{
    while (leftdown())
        if (!nopreview())
            return false;
    return true;
}

// Waits for the left button to go down (called with it up, so a press that follows a
// release at once, which reads as held, counts too); false when the tool ends first.
template <typename Preview> bool waitleftpress(Preview preview)
{
    for (;;) {
        if (!pass(preview))
            return false;
        if (leftdown())
            return true;
    }
}

// The outline of the rectangle spanned by two screen points, in the brush colour.
void previewrectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const int32_t *c = ptr_tkolvane->brushcolor;
    auto line = [c](int32_t ax, int32_t ay, int32_t bx, int32_t by) {
        zo_screen_drawline((float)ax, (float)ay, (float)bx, (float)by, 255, c[1], c[2], c[3],
                           ZO_BITMAP_COPY, FILTER_FULL, FILTER_FULL, FILTER_FULL, FILTER_FULL);
    };
    line(x1, y1, x1, y2);
    line(x1, y2, x2, y2);
    line(x2, y2, x2, y1);
    line(x2, y1, x1, y1);
}

struct region {
    int32_t x1, y1, x2, y2; // corners included, x1 <= x2 and y1 <= y2
};

// Two-point input with the rectangle outline as preview: the region of the two picture
// positions, the whole picture when they are the same pixel, held inside the picture.
// False when the tool ends first.
bool readregion(region *out)
{
    if (!waitleftup() || !waitleftpress([] {}))
        return false;
    const int32_t sx = zo_mouse_getposx(), sy = zo_mouse_getposy();
    const int32_t px = zo_kolvane_getmousex(), py = zo_kolvane_getmousey();
    if (!waitleftup())
        return false;
    if (!waitleftpress(
            [sx, sy] { previewrectangle(sx, sy, zo_mouse_getposx(), zo_mouse_getposy()); }))
        return false;
    const int32_t qx = zo_kolvane_getmousex(), qy = zo_kolvane_getmousey();
    zo_tbitmap *picture = ptr_tkolvane->bitmap;
    const int32_t w = zo_bitmap_getsizex(picture), h = zo_bitmap_getsizey(picture);
    if (px == qx && py == qy) {
        *out = {0, 0, w - 1, h - 1};
        return true;
    }
    *out = {std::max(std::min(px, qx), 0), std::max(std::min(py, qy), 0),
            std::min(std::max(px, qx), w - 1), std::min(std::max(py, qy), h - 1)};
    return true;
}

// The tools' frame around a filter: the undo step, the channel mask for the filter's
// run and the previous mask put back. Each round takes a region and applies the
// filter's change to every pixel of it (change(x, y, &pixel) answers whether the pixel
// is written); before (region) runs first in each round and may end the tool.
template <typename Before, typename Change> void runfilter(Before before, Change change)
{
    zo_kolvane_recordundo();
    if (!ptr_tkolvane->bitmap)
        return;
    const int32_t mask = zo_bitmap_getglobalflag();
    zo_bitmap_setglobalflag(channelmask());
    region r;
    while (before() && readregion(&r)) {
        zo_tbitmap *picture = ptr_tkolvane->bitmap;
        for (int32_t y = r.y1; y <= r.y2; y++)
            for (int32_t x = r.x1; x <= r.x2; x++) {
                pixel p = readpixel(picture, x, y);
                if (change(x, y, &p))
                    writepixel(picture, x, y, p);
            }
    }
    zo_bitmap_setglobalflag(mask);
}

bool always()
{
    return true;
}

} // namespace

void zo_kolvane_filtersmooth()
{
    // the copy the region reads is taken once the region is chosen: at its first pixel
    zo_tbitmap *copy = nullptr;
    int32_t w = 0, h = 0;
    auto change = [&](int32_t x, int32_t y, pixel *p) {
        if (!copy) {
            copy = zo_bitmap_copy(ptr_tkolvane->bitmap);
            if (!copy)
                return false;
            w = zo_bitmap_getsizex(copy);
            h = zo_bitmap_getsizey(copy);
        }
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
        *p = {sum.a >> 4, sum.r >> 4, sum.g >> 4, sum.b >> 4};
        return true;
    };
    // a new round takes a new copy
    auto before = [&] {
        zo_bitmap_free(copy);
        copy = nullptr;
        return true;
    };
    runfilter(before, change);
    zo_bitmap_free(copy);
}

void zo_kolvane_filtermonochrome()
{
    runfilter(always, [](int32_t, int32_t, pixel *p) {
        const double length = std::sqrt((double)(p->r * p->r + p->g * p->g + p->b * p->b));
        const int32_t v = (int32_t)(255.0 * length / std::sqrt(195075.0));
        p->r = p->g = p->b = v;
        return true;
    });
}

void zo_kolvane_filteraddcolor()
{
    runfilter(always, [](int32_t, int32_t, pixel *p) {
        const int32_t *c = ptr_tkolvane->brushcolor;
        p->r = std::min(p->r + c[1], 255);
        p->g = std::min(p->g + c[2], 255);
        p->b = std::min(p->b + c[3], 255);
        return true;
    });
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
    runfilter(before, [&](int32_t, int32_t, pixel *p) {
        if (p->r != reference.r || p->g != reference.g || p->b != reference.b)
            return false;
        const int32_t *c = ptr_tkolvane->brushcolor;
        *p = {c[0], c[1], c[2], c[3]};
        return true;
    });
}

void zo_kolvane_filterrgbtoalpha()
{
    runfilter(always, [](int32_t, int32_t, pixel *p) {
        p->a = (p->r + p->g + p->b) / 3;
        return true;
    });
}

void zo_kolvane_filteralphatorgb()
{
    runfilter(always, [](int32_t, int32_t, pixel *p) {
        p->r = p->g = p->b = p->a;
        return true;
    });
}
