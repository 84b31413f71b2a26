// The frame and the mouse input the paint program's drawing tools, brushes and filters
// share: one undo step and the channel check boxes as the picture module's write mask
// for a tool's run, waiting passes that draw the view and end on a right click, two-point
// input with a preview, and drawing whose changes keep the channels left unchecked.
// Private to the paint program's files.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "tools/desktop/zo_kolvane.h"

namespace kolvanetool
{

enum {
    PRESSED = 1,  // a mouse button pressed since the last poll
    HELD = 2,     // still down
    FULL = 255,   // channel factors at full
    ALLMASK = 15, // the write mask of every channel
};

struct pixel {
    int32_t a, r, g, b;
};

inline pixel readpixel(zo_tbitmap *picture, int32_t x, int32_t y)
{
    pixel p;
    zo_bitmap_getpixel(picture, x, y, &p.a, &p.r, &p.g, &p.b);
    return p;
}

// The pixel written through the draw mode with full factors (the write mask applies).
inline void writepixel(zo_tbitmap *picture, int32_t x, int32_t y, const pixel &p)
{
    zo_bitmap_drawpixel(picture, x, y, p.a, p.r, p.g, p.b, ptr_tkolvane->drawmode, FULL, FULL, FULL,
                        FULL);
}

inline pixel brushcolor()
{
    const int32_t *c = ptr_tkolvane->brushcolor;
    return {c[0], c[1], c[2], c[3]};
}

// The channel check boxes as the picture module's write mask: Alpha bit 0, Red bit 1,
// Green bit 2, Blue bit 3.
inline int32_t channelmask()
{
    const int32_t flags = ptr_tkolvane->flags;
    return ((flags & ZO_KOLVANE_ALPHA) ? 1 : 0) | ((flags & ZO_KOLVANE_RED) ? 2 : 0) |
           ((flags & ZO_KOLVANE_GREEN) ? 4 : 0) | ((flags & ZO_KOLVANE_BLUE) ? 8 : 0);
}

// A tool's run: the undo step recorded at the start, the channel mask set meanwhile and
// the previous mask put back at the end.
class frame
{
public:
    frame() : m_mask(zo_bitmap_getglobalflag())
    {
        zo_kolvane_recordundo();
        zo_bitmap_setglobalflag(channelmask());
    }
    ~frame() { zo_bitmap_setglobalflag(m_mask); }
    frame(const frame &) = delete;
    frame &operator=(const frame &) = delete;

private:
    int32_t m_mask;
};

// One waiting pass: the view, the preview and the cursor drawn; false once the right
// button was pressed or the input ended.
template <typename Preview> bool pass(Preview preview)
{
    zo_kolvane_display();
    preview();
    zo_mouse_displaydynamic();
    return zo_mouse_getrightbutton() != PRESSED && !zo_mouse_isinputclosed();
}

inline bool nopreview()
{
    return pass([] {});
}

inline bool leftdown()
{
    const int32_t state = zo_mouse_getleftbutton();
    return state == PRESSED || state == HELD;
}

// Waits until the left button is up (state 0, or 3: released since the last poll);
// false when the tool ends meanwhile.
inline bool waitleftup()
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

// A screen line in the brush colour, opaque, copy mode.
inline void previewline(float x1, float y1, float x2, float y2)
{
    const int32_t *c = ptr_tkolvane->brushcolor;
    zo_screen_drawline(x1, y1, x2, y2, 255, c[1], c[2], c[3], ZO_BITMAP_COPY, FULL, FULL, FULL,
                       FULL);
}

// The outline of the rectangle spanned by two screen points, in the brush colour.
inline void previewrectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    previewline((float)x1, (float)y1, (float)x1, (float)y2);
    previewline((float)x1, (float)y2, (float)x2, (float)y2);
    previewline((float)x2, (float)y2, (float)x2, (float)y1);
    previewline((float)x2, (float)y1, (float)x1, (float)y1);
}

// A point of the input: where it is on the screen and in the picture.
struct point {
    int32_t sx, sy; // screen
    int32_t x, y;   // picture
};

inline point mousepoint()
{
    return {zo_mouse_getposx(), zo_mouse_getposy(), zo_kolvane_getmousex(), zo_kolvane_getmousey()};
}

// Two-point input: a left press gives the first point; after the button is up, every
// pass previews from the first point's screen position to the mouse (preview(first))
// until the next press, the second point. False when the tool ends first.
template <typename Preview> bool readtwopoints(point *first, point *second, Preview preview)
{
    if (!waitleftup() || !waitleftpress([] {}))
        return false;
    *first = mousepoint();
    if (!waitleftup())
        return false;
    const point p = *first;
    if (!waitleftpress([&preview, p] { preview(p); }))
        return false;
    *second = mousepoint();
    return true;
}

// A picture chosen in the load dialog for something else than the edited picture (the
// brush, a palette): the remembered file name stays the edited picture's, so that a
// later "Save" never writes over the file the other picture came from.
inline zo_tbitmap *loadother()
{
    char keep[ZO_KOLVANE_TEXTSIZE];
    std::memcpy(keep, ptr_tkolvane->filename, sizeof keep);
    zo_tbitmap *picture = zo_kolvane_load();
    std::memcpy(ptr_tkolvane->filename, keep, sizeof keep);
    return picture;
}

// The fills at picture position (x, y) with the colour there as reference: FILL_ROW
// along the row, FILL_COLUMN along the column, FILL_ROWS the rows crossed by the column.
enum { FILL_ROW, FILL_COLUMN, FILL_ROWS };
void fill(int32_t x, int32_t y, int32_t kind);

// Smooths the rectangle x1..x2, y1..y2 of the picture (held inside it): each channel
// (8 x the pixel + its 8 neighbours) >> 4, read from a copy of the picture, edges
// repeated, written through the draw mode.
void smooth(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Runs a colour reduction of the picture (op) as the engine option "orvandel_dithering"
// says: plainly when it is 0, else dithered afterwards against the picture as it was.
void reducecolors(zo_tbitmap *picture, void (*op)(zo_tbitmap *picture, int32_t value),
                  int32_t value);

// Runs a drawing of the picture module that writes every channel (lines, boxes, blits)
// so that the channels the write mask leaves out keep their values: with a partial
// mask, every pixel the drawing changed inside the rectangle x0..x1, y0..y1 (clipped to
// the picture) is put back and its new colour drawn again through the pixel primitive.
void maskeddraw(zo_tbitmap *picture, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                void (*draw)(void *), void *context);

template <typename Draw>
void masked(zo_tbitmap *picture, int32_t x0, int32_t y0, int32_t x1, int32_t y1, Draw draw)
{
    maskeddraw(
        picture, x0, y0, x1, y1, [](void *c) { (*(Draw *)c)(); }, &draw);
}

} // namespace kolvanetool
