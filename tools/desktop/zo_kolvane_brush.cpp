// The paint program's brushes: the colour picker and colour dialog, discs (hard and
// soft) of a chosen radius, rectangles taken from the picture, text, and the mirrors,
// the quarter turn and the size changes of the brush.
#include "tools/desktop/zo_kolvane.h"

#include <algorithm>
#include <cmath>

#include "engine/3d/core/zo_eng3d.h"
#include "engine/data/zo_str.h"
#include "engine/picture/zo_bitmapdraw.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/desktop/zo_kolvane_tool.h"

using namespace kolvanetool;

namespace
{

enum {
    QUARTERTURN = 2048, // of the engine's 8192-unit turn
    MAXRADIUS = 1024,
    MAXSIDE = 8192,
    SMALLFONT = 0,
    TEXTFONT = 1,
};

const char kDiscName[] = "Brush";  // discs, turned brushes and text
const char kBlockName[] = "brush"; // rectangles taken from the picture

void setbrush(zo_tbitmap *brush)
{
    zo_bitmap_free(ptr_tkolvane->brush);
    ptr_tkolvane->brush = brush;
}

// The radius dialog, then a new zeroed 2r x 2r brush; 0 when none could be made.
int32_t newdisc()
{
    int32_t r = 1;
    zo_winbox_modify("Brush radius", &r, 1, MAXRADIUS, -1, -1);
    r = std::min(std::max(r, 1), (int32_t)MAXRADIUS);
    setbrush(zo_bitmap_create(kDiscName, 2 * r, 2 * r, 32));
    return ptr_tkolvane->brush ? r : 0;
}

// The rectangle spanned by two picture points, corners included, copied into a new
// 32-bit brush; false when the tool ended first.
bool selectblock()
{
    point p, q;
    if (!readtwopoints(&p, &q, [](const point &first) {
            previewrectangle(first.sx, first.sy, zo_mouse_getposx(), zo_mouse_getposy());
        }))
        return false;
    const int32_t x1 = std::min(p.x, q.x), x2 = std::max(p.x, q.x);
    const int32_t y1 = std::min(p.y, q.y), y2 = std::max(p.y, q.y);
    zo_tbitmap *brush = zo_bitmap_create(kBlockName, x2 - x1 + 1, y2 - y1 + 1, 32);
    zo_bitmap_drawbitmapblock(brush, 0, 0, x1, y1, x2 - x1 + 1, y2 - y1 + 1, ptr_tkolvane->bitmap,
                              ZO_BITMAP_COPY, FULL, FULL, FULL, FULL);
    setbrush(brush);
    return true;
}

// The brush centred at the mouse, blended by the draw mode with the brush colour as
// the channel factors.
void stamp()
{
    zo_tkolvane *k = ptr_tkolvane;
    if (!k->brush || !k->bitmap)
        return;
    const int32_t w = zo_bitmap_getsizex(k->brush), h = zo_bitmap_getsizey(k->brush);
    const int32_t left = zo_kolvane_getmousex() - w / 2, top = zo_kolvane_getmousey() - h / 2;
    const int32_t *c = k->brushcolor;
    masked(k->bitmap, left, top, left + w, top + h, [&] {
        zo_bitmap_drawbitmap(k->bitmap, left, top, k->brush, k->drawmode, c[0], c[1], c[2], c[3]);
    });
}

// Every pixel (x, y) of the brush drawn at place(x, y) into target through the draw
// mode, read from a copy so that the brush may be its own target.
template <typename Place> void redraw(zo_tbitmap *target, Place place)
{
    zo_tbitmap *copy = zo_bitmap_copy(ptr_tkolvane->brush);
    if (!copy)
        return;
    const int32_t w = zo_bitmap_getsizex(copy), h = zo_bitmap_getsizey(copy);
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++) {
            int32_t tx, ty;
            place(w, h, x, y, &tx, &ty);
            writepixel(target, tx, ty, readpixel(copy, x, y));
        }
    zo_bitmap_free(copy);
}

// The three brush size dialogs, then the size (cropped or resampled) and the depth.
void resizebrush(bool scale)
{
    zo_tbitmap *brush = ptr_tkolvane->brush;
    if (!brush)
        return;
    int32_t sizex = zo_bitmap_getsizex(brush), sizey = zo_bitmap_getsizey(brush);
    int32_t bits = zo_bitmap_getbitpixel(brush);
    zo_winbox_modify("Brush size x", &sizex, 1, MAXSIDE, -1, -1);
    zo_winbox_modify("Brush size y", &sizey, 1, MAXSIDE, -1, -1);
    zo_winbox_modify("Brush bit per pixel", &bits, 8, 32, -1, -1);
    if (scale)
        zo_bitmap_changesize(brush, sizex, sizey);
    else
        zo_bitmap_setsize(brush, sizex, sizey);
    zo_bitmap_convert(brush, bits);
}

// A brush of the typed text in the font, the brush colour with alpha added.
void textbrush(int32_t font)
{
    char text[ZO_STR_SIZE] = "";
    zo_winbox_stringmodify("Enter text", text, -1, -1);
    text[ZO_STR_SIZE - 1] = 0;
    setbrush(zo_bitmap_create(kDiscName, zo_str_getsize(text) * zo_winbox_getfontsizex(font),
                              zo_winbox_getfontsizey(font), 32));
    const int32_t *c = ptr_tkolvane->brushcolor;
    zo_bitmap_drawtext(ptr_tkolvane->brush, 0, 0, text, font, ZO_BITMAP_ALPHASCALED, c[0], c[1],
                       c[2], c[3]);
}

} // namespace

void zo_kolvane_brushgetpoint()
{
    zo_tkolvane *k = ptr_tkolvane;
    if (!waitleftup())
        return;
    while (k->bitmap && nopreview()) {
        if (!leftdown())
            continue;
        const int32_t x = zo_kolvane_getmousex(), y = zo_kolvane_getmousey();
        int32_t *c = k->brushcolor;
        zo_bitmap_getpixel(k->bitmap, x, y, &c[0], &c[1], &c[2], &c[3]);
        setbrush(nullptr);
        if (zo_bitmap_getbitpixel(k->bitmap) == 8) {
            k->oldpalette = k->lastpalette;
            k->lastpalette = k->currentpalette;
            // the index of the pixel under the mouse, held inside the picture
            k->currentpalette = zo_bitmap_getrawpixel(
                k->bitmap, std::min(std::max(x, 0), zo_bitmap_getsizex(k->bitmap) - 1),
                std::min(std::max(y, 0), zo_bitmap_getsizey(k->bitmap) - 1));
        } else {
            zo_bitmap_setpalette(k->bitmap, k->currentpalette, c[0], c[1], c[2], c[3]);
        }
    }
}

void zo_kolvane_brushgetcolor()
{
    zo_tkolvane *k = ptr_tkolvane;
    int32_t *c = k->brushcolor;
    zo_winbox_selectcolor(&c[0], &c[1], &c[2], &c[3]);
    zo_bitmap_setpalette(k->bitmap, k->currentpalette, c[0], c[1], c[2], c[3]);
}

void zo_kolvane_brushcreate()
{
    const int32_t r = newdisc();
    if (!r)
        return;
    zo_tbitmap *brush = ptr_tkolvane->brush;
    const int32_t *c = ptr_tkolvane->brushcolor;
    const float fr = (float)r;
    for (int32_t a = 0; a < QUARTERTURN; a++) {
        const float dx = fr * zo_eng3d_fcos[a], dy = fr * zo_eng3d_fsin[a];
        zo_bitmap_drawline(brush, fr + dx, fr + dy, fr - dx, fr + dy, c[0], c[1], c[2], c[3],
                           ZO_BITMAP_COPY, FULL, FULL, FULL, FULL);
        zo_bitmap_drawline(brush, fr + dx, fr - dy, fr - dx, fr - dy, c[0], c[1], c[2], c[3],
                           ZO_BITMAP_COPY, FULL, FULL, FULL, FULL);
    }
}

void zo_kolvane_brushcreatesmooth()
{
    const int32_t r = newdisc();
    if (!r)
        return;
    zo_tbitmap *brush = ptr_tkolvane->brush;
    const int32_t *c = ptr_tkolvane->brushcolor;
    for (int32_t side : {1, -1})
        for (int32_t a = 0; a < QUARTERTURN; a++) {
            const int32_t y = r + side * (int32_t)((float)r * zo_eng3d_fsin[a]);
            const int32_t half = (int32_t)((float)r * zo_eng3d_fcos[a]);
            for (int32_t x = r - half; x <= r + half; x++) {
                const double d = std::sqrt((double)((x - r) * (x - r) + (y - r) * (y - r)));
                const int32_t v = std::min(std::max((int32_t)(255.0 * (r - d) / r), 0), 255);
                zo_bitmap_drawpixel(brush, x, y, (c[0] * v) >> 8, c[1], c[2], c[3], ZO_BITMAP_COPY,
                                    FULL, FULL, FULL, FULL);
            }
        }
}

void zo_kolvane_brushmove()
{
    const frame tool;
    while (ptr_tkolvane->bitmap) {
        setbrush(nullptr);
        if (!selectblock() || !waitleftup() || !waitleftpress([] {}))
            return;
        stamp();
    }
}

void zo_kolvane_brushcopy()
{
    const frame tool;
    setbrush(nullptr);
    if (!ptr_tkolvane->bitmap || !selectblock() || !waitleftup())
        return;
    while (nopreview())
        if (leftdown())
            stamp();
}

void zo_kolvane_brushmirrorh()
{
    zo_tbitmap *brush = ptr_tkolvane->brush;
    if (!brush)
        return;
    redraw(brush, [](int32_t w, int32_t, int32_t x, int32_t y, int32_t *tx, int32_t *ty) {
        *tx = w - 1 - x;
        *ty = y;
    });
}

void zo_kolvane_brushmirrorv()
{
    zo_tbitmap *brush = ptr_tkolvane->brush;
    if (!brush)
        return;
    redraw(brush, [](int32_t, int32_t h, int32_t x, int32_t y, int32_t *tx, int32_t *ty) {
        *tx = x;
        *ty = h - 1 - y;
    });
}

void zo_kolvane_brushrotate()
{
    zo_tbitmap *brush = ptr_tkolvane->brush;
    if (!brush)
        return;
    const int32_t w = zo_bitmap_getsizex(brush), h = zo_bitmap_getsizey(brush);
    zo_tbitmap *turned = zo_bitmap_create(kDiscName, h, w, zo_bitmap_getbitpixel(brush));
    if (!turned)
        return;
    // an 8-bit brush keeps its colours
    zo_bitmap_setallpalette(turned, zo_bitmap_getptrpalette(brush));
    redraw(turned, [](int32_t, int32_t h, int32_t x, int32_t y, int32_t *tx, int32_t *ty) {
        *tx = h - 1 - y;
        *ty = x;
    });
    setbrush(turned);
}

void zo_kolvane_brushsetsize()
{
    resizebrush(false);
}

void zo_kolvane_brushchangesize()
{
    resizebrush(true);
}

void zo_kolvane_brushsetsmalltext()
{
    zo_kolvane_recordundo();
    textbrush(SMALLFONT);
}

void zo_kolvane_brushsettext()
{
    textbrush(TEXTFONT);
}
