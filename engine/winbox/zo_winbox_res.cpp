// Window resources: the sixteen control types, created once with their fixed look
// painted into the window's content picture, their live state drawn at every display,
// their reactions to clicks and the queries by name.
#include <cstring>

#include "engine/data/zo_str.h"
#include "engine/kernel/zo_mem.h"
#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapdraw.h"
#include "engine/winbox/zo_winbox.h"

// Appends control records to a window and runs them: creators paint the fixed look into the
// content picture once, the display adds what changes, and clicks and drags turn pointer positions
// into new values. The records point at the caller's variables, which are shown and edited
// directly and so must stay valid as long as the window is used. A click sets a flag on each
// control it hits, and zo_winbox_windowtestressource reads and clears that flag by name. Scrollers
// move a target, and each display lets the shown value glide towards it.
static const char winbox_ressource[] = "zo_winbox";

// The colour selector belongs to the toolkit's dialogs; a colour swatch asks it when it
// is linked in and otherwise keeps its colour.
void zo_winbox_selectcolor(int32_t *alpha, int32_t *red, int32_t *green, int32_t *blue)
    __attribute__((weak));

// Scroller geometry, in pixels from the scroller's corner: the skin's 168 x 22 track
// holds two step buttons at each end and the knob track between them.
enum {
    ZO_SCROLLER_LONG = 168,
    ZO_SCROLLER_SHORT = 22,
    ZO_SCROLLER_KNOB = 52,     // knob position for the lowest value
    ZO_SCROLLER_KNOBSPAN = 50, // pixels the knob travels over the whole range
    ZO_SCROLLER_GRIP = 58,     // the pointer holds the knob 6 pixels from its near edge
};

// ---------------------------------------------------------------------------
// Helpers

static int32_t winbox_resskinsizex(zo_tbitmap *picture)
{
    // A missing skin counts as size 0, so controls can be created without their pictures.
    return picture ? zo_bitmap_getsizex(picture) : 0;
}
static int32_t winbox_resskinsizey(zo_tbitmap *picture)
{
    return picture ? zo_bitmap_getsizey(picture) : 0;
}

// Looks a control up by name; the first one created wins when names repeat. A null window, a null
// name or an unknown name give null, which the queries turn into 0. The pointer leads into the
// window's array and holds only until another control is added.
static zo_twbressource *winbox_resfind(zo_twbwindow *window, const char *name)
{
    if (!window || !name)
        return nullptr;
    for (int32_t i = 0; i < window->nbressource; i++)
        if (zo_str_cmpcase(window->ressource[i].name, name) == 0)
            return &window->ressource[i];
    return nullptr;
}

// Appends a resource with the common fields set; the creator fills the rest.
static zo_twbressource *winbox_resappend(zo_twbwindow *window, int32_t type, const char *name,
                                         const char *text, int32_t x, int32_t y, int32_t shortcut)
{
    // The array grows by one record each time and may move, so no pointer to a control may be kept
    // across a creator call.
    int32_t n = window->nbressource + 1;
    int32_t size = n * (int32_t)sizeof(zo_twbressource);
    if (n == 1)
        window->ressource = (zo_twbressource *)zo_mem_allocdebug(size, winbox_ressource, __LINE__);
    else
        window->ressource = (zo_twbressource *)zo_mem_reallocdebug(window->ressource, size,
                                                                   winbox_ressource, __LINE__);
    window->nbressource = n;
    zo_twbressource *res = &window->ressource[n - 1];
    // The new record has no defined contents yet. Clearing it leaves every pointer a creator does
    // not set at null, and the inputs rely on this to tell numbers from texts.
    memset(res, 0, sizeof(*res));
    res->type = type;
    zo_str_copy(res->name, name);
    zo_str_copy(res->text, text);
    // Creators take positions in window units of two pixels; the record holds content pixels, so x
    // = 10 is stored as 20.
    res->posx = 2 * x;
    res->posy = 2 * y;
    res->shortcut = shortcut;
    return res;
}

// A box of theme colour k painted into the picture.
static void winbox_resbox(zo_tbitmap *picture, int32_t x, int32_t y, int32_t w, int32_t h,
                          int32_t k)
{
    // ptr_twinbox is read without a test: controls can only be created while the theme exists.
    const zo_twinboxcolor &c = ptr_twinbox->color[k];
    zo_bitmap_drawbox(picture, x, y, w, h, c.a, c.r, c.g, c.b, 0, 255, 255, 255, 255);
}

// Text in a theme colour: the glyphs are tinted through the channel factors.
static void winbox_restext(zo_tbitmap *picture, int32_t x, int32_t y, const char *text,
                           int32_t font, int32_t k)
{
    const zo_twinboxcolor &c = ptr_twinbox->color[k];
    zo_bitmap_drawtext(picture, x, y, text, font, 9, c.a, c.r, c.g, c.b);
}

// A label: a dark shadow one pixel right and down, then the light text.
static void winbox_reslabel(zo_tbitmap *picture, int32_t x, int32_t y, const char *text)
{
    winbox_restext(picture, x + 1, y + 1, text, ZO_WINBOX_FONTPROPORTIONAL, 0);
    winbox_restext(picture, x, y, text, ZO_WINBOX_FONTPROPORTIONAL, 4);
}

// The outer edge of a sunken field: dark top and left, light bottom and right.
static void winbox_resouteredge(zo_tbitmap *p, int32_t x, int32_t y, int32_t sw, int32_t sh)
{
    winbox_resbox(p, x, y, sw, 1, 1);
    winbox_resbox(p, x, y + sh - 1, sw, 1, 3);
    winbox_resbox(p, x, y + 1, 1, sh - 1, 1);
    winbox_resbox(p, x + sw - 1, y + 1, 1, sh - 1, 3);
    // The two corners where a dark and a light line meet get the middle colour. They come last
    // because the lines run through them.
    winbox_resbox(p, x + sw - 1, y, 1, 1, 2);
    winbox_resbox(p, x, y + sh - 1, 1, 1, 2);
}

// A sunken field with its interior in theme colour k.
static void winbox_ressunken(zo_tbitmap *p, int32_t x, int32_t y, int32_t sw, int32_t sh, int32_t k)
{
    // The border takes two pixels on each side, so a field 262 wide has an interior of 258
    // columns.
    winbox_resbox(p, x + 2, y + 2, sw - 4, sh - 4, k);
    winbox_resouteredge(p, x, y, sw, sh);
    // The inner ring, in the middle colour, lies between the outer edge and the interior.
    winbox_resbox(p, x + 1, y + 1, sw - 2, 1, 2);
    winbox_resbox(p, x + 1, y + sh - 2, sw - 2, 1, 2);
    winbox_resbox(p, x + 1, y + 2, 1, sh - 4, 2);
    winbox_resbox(p, x + sw - 2, y + 2, 1, sh - 4, 2);
}

// An input field (integer, text or password) and its label.
static void winbox_resinputlook(zo_twbwindow *window, zo_twbressource *res)
{
    winbox_ressunken(window->bitmap, res->posx, res->posy, res->sizex, res->sizey, 4);
    // The label starts two pixels right of the field, so the creator must have set the size before
    // this is called.
    winbox_reslabel(window->bitmap, res->posx + res->sizex + 2, res->posy + 3, res->text);
}

// The frames draw lines as short as the size less 3; a size of at least 4 keeps those lengths
// positive even when a negative width or height is passed.
static int32_t winbox_resatleast4(int32_t v)
{
    return v < 4 ? 4 : v;
}

// ---------------------------------------------------------------------------
// Creators

void zo_winbox_windowcreatetextressource(zo_twbwindow *window, const char *name, const char *text,
                                         int32_t x, int32_t y, int32_t shortcut)
{
    if (!window)
        return;
    zo_twbressource *res = winbox_resappend(window, ZO_WBRES_TEXT, name, text, x, y, shortcut);
    // The clickable width counts 8 pixels a character, whatever the width of the font.
    res->sizex = 8 * zo_str_getsize(res->text);
    res->sizey = 12;
    winbox_reslabel(window->bitmap, res->posx, res->posy, res->text);
}

// Shared by both kinds of check box. With a mask the box stands for those bits of *value; with a
// mask of 0 it stands for the value comp, so several boxes on one variable with different comp
// values act as a choice of one.
static void winbox_rescheckbox(int32_t type, zo_twbwindow *window, const char *name,
                               const char *text, int32_t x, int32_t y, int32_t mask, int32_t comp,
                               int32_t *value, int32_t shortcut)
{
    if (!window || !value)
        return;
    zo_twbressource *res = winbox_resappend(window, type, name, text, x, y, shortcut);
    zo_tbitmap *skin = ptr_twinbox->checkbox;
    // The plain box takes its clickable size from the skin, the inverted one is fixed at 14 by 14.
    // The label is placed after that size.
    if (type == ZO_WBRES_CHECKBOX) {
        res->sizex = winbox_resskinsizex(skin);
        res->sizey = winbox_resskinsizey(skin);
    } else {
        res->sizex = 14;
        res->sizey = 14;
    }
    res->mask = mask;
    res->comp = comp;
    // Kept as a pointer: the display reads the variable each time, and a click writes to it.
    res->ptrlong = value;
    if (skin)
        zo_bitmap_drawbitmap(window->bitmap, res->posx, res->posy, skin, 8, 255, 255, 255, 255);
    winbox_reslabel(window->bitmap, res->posx + res->sizex + 2, res->posy + 4, res->text);
}

void zo_winbox_windowcreatecheckboxressource(zo_twbwindow *window, const char *name,
                                             const char *text, int32_t x, int32_t y, int32_t mask,
                                             int32_t comp, int32_t *value, int32_t shortcut)
{
    winbox_rescheckbox(ZO_WBRES_CHECKBOX, window, name, text, x, y, mask, comp, value, shortcut);
}

void zo_winbox_windowcreateinvcheckboxressource(zo_twbwindow *window, const char *name,
                                                const char *text, int32_t x, int32_t y,
                                                int32_t mask, int32_t comp, int32_t *value,
                                                int32_t shortcut)
{
    winbox_rescheckbox(ZO_WBRES_INVCHECKBOX, window, name, text, x, y, mask, comp, value, shortcut);
}

void zo_winbox_windowcreatebuttonressource(zo_twbwindow *window, const char *name, const char *text,
                                           zo_tbitmap *bitmap, int32_t x, int32_t y, int32_t w,
                                           int32_t h, int32_t shortcut)
{
    if (!window || (!text && !bitmap))
        return;
    zo_twbressource *res = winbox_resappend(window, ZO_WBRES_BUTTON, name, text, x, y, shortcut);
    zo_tbitmap *skin = ptr_twinbox->button;
    int32_t bw = winbox_resskinsizex(skin), bh = winbox_resskinsizey(skin);
    int32_t w1 = zo_winbox_getfontsizex(ZO_WINBOX_FONTMONOSPACED);
    int32_t h1 = zo_winbox_getfontsizey(ZO_WINBOX_FONTMONOSPACED);
    res->bitmap = bitmap;
    if (bitmap) {
        // With a picture the size comes from w and h in window units; otherwise it comes from the
        // text. A skin 9 wide and "Cancel" at 8 pixels a character give 9 + 3 + 48 = 60.
        res->sizex = bw + 2 * w - 1;
        res->sizey = 2 * h + 8;
    } else {
        res->sizex = bw + 3 + zo_str_getsize(res->text) * w1;
        res->sizey = h1 + 8;
    }
    int32_t X = res->posx, Y = res->posy;
    // Half of the skin without its centre column, so a skin 9 wide gives ends of 4 columns.
    int32_t half = (bw - 1) / 2;
    if (skin) {
        // the skin's left part, its column 4 stretched over the middle, its right part
        zo_bitmap_drawbitmapblock(window->bitmap, X, Y, 0, 0, half, bh, skin, 8, 255, 255, 255,
                                  255);
        int32_t repeat = 0;
        // Fills what the two ends leave over. For a button 60 wide and a skin of 9 that is 52
        // columns, and 4 + 52 + 4 is 60 again; the parts add up exactly when the skin's width is
        // odd.
        for (int32_t i = 0; i < res->sizex - bw + 1; i++, repeat++)
            zo_bitmap_drawbitmapblock(window->bitmap, X + half + i, Y, 4, 0, 1, bh, skin, 8, 255,
                                      255, 255, 255);
        zo_bitmap_drawbitmapblock(window->bitmap, X + half + repeat, Y, half + 1, 0, half, bh, skin,
                                  8, 255, 255, 255, 255);
    }
    if (bitmap)
        zo_bitmap_drawbitmap(window->bitmap, X + 2, Y + 2, bitmap, 8, 255, 255, 255, 255);
    // The text is centred on the height of the skin, not on that of the record.
    winbox_restext(window->bitmap, X + half + 2, Y + bh / 2 - h1 / 2, res->text,
                   ZO_WINBOX_FONTMONOSPACED, 4);
}

void zo_winbox_windowcreateinvisiblebuttonressource(zo_twbwindow *window, const char *name,
                                                    const char *text, zo_tbitmap *bitmap, int32_t x,
                                                    int32_t y, int32_t w, int32_t h,
                                                    int32_t shortcut)
{
    // Here an empty text counts as no text, so a button with neither text nor picture is not
    // created.
    if (!window || ((!text || !text[0]) && !bitmap))
        return;
    zo_twbressource *res =
        winbox_resappend(window, ZO_WBRES_INVISIBLEBUTTON, name, text, x, y, shortcut);
    int32_t w1 = zo_winbox_getfontsizex(ZO_WINBOX_FONTMONOSPACED);
    int32_t h1 = zo_winbox_getfontsizey(ZO_WINBOX_FONTMONOSPACED);
    res->bitmap = bitmap;
    if (bitmap) {
        // w counts pixels here, h window units
        res->sizex = w + 6;
        res->sizey = 2 * h + 6;
        // The conversion and smoothing below change the picture, so they work on a copy and the
        // caller's picture stays as it is. The copy is freed as soon as it is painted.
        zo_tbitmap *copy = zo_bitmap_copy(bitmap);
        if (copy) {
            if (zo_bitmap_getsizex(copy) > w) {
                zo_bitmap_convert(copy, 32);
                zo_bitmap_smooth(copy);
            }
            zo_bitmap_drawbitmap(window->bitmap, res->posx, res->posy, copy, 8, 255, 255, 255, 255);
            zo_bitmap_free(copy);
        }
    } else {
        // Three pixels of margin on each side of the text, which is why it is printed at 3, 3.
        res->sizex = zo_str_getsize(res->text) * w1 + 6;
        res->sizey = h1 + 6;
    }
    winbox_restext(window->bitmap, res->posx + 3, res->posy + 3, res->text,
                   ZO_WINBOX_FONTMONOSPACED, 4);
}

void zo_winbox_windowcreateintinputressource(zo_twbwindow *window, const char *name,
                                             const char *text, int32_t x, int32_t y, int32_t n,
                                             int32_t min, int32_t max, int32_t *value,
                                             int32_t shortcut)
{
    if (!window || n == 0 || !value)
        return;
    zo_twbressource *res = winbox_resappend(window, ZO_WBRES_INPUT, name, text, x, y, shortcut);
    // Eight pixels a character and 6 for the borders and margins: n = 32 gives 262.
    // winbox_resinputtext turns this back into the number of characters that fit.
    res->sizex = 8 * n + 6;
    res->sizey = 17;
    // The bounds are only stored here. A starting value outside them is shown as it is until the
    // field is edited.
    res->min = min;
    res->max = max;
    res->ptrlong = value;
    winbox_resinputlook(window, res);
}

// Text and password fields differ only in their type, which selects masked printing and masked
// input later on.
static void winbox_restextinput(int32_t type, zo_twbwindow *window, const char *name,
                                const char *text, int32_t x, int32_t y, int32_t n, char *buffer,
                                int32_t shortcut)
{
    // n must exceed 2 because the input limit is n - 2 and would otherwise not be positive.
    if (!window || n <= 2 || !buffer)
        return;
    zo_twbressource *res = winbox_resappend(window, type, name, text, x, y, shortcut);
    res->sizex = 8 * n + 6;
    res->sizey = 17;
    res->min = 0;
    // The limit passed to the input routine: a field for 64 characters takes 62.
    res->max = n - 2;
    // ptrlong stays null, and that is how a click knows the field holds text. The buffer is the
    // caller's own and is edited in place.
    res->ptrchar = buffer;
    winbox_resinputlook(window, res);
}

void zo_winbox_windowcreatecharinputressource(zo_twbwindow *window, const char *name,
                                              const char *text, int32_t x, int32_t y, int32_t n,
                                              char *buffer, int32_t shortcut)
{
    winbox_restextinput(ZO_WBRES_INPUT, window, name, text, x, y, n, buffer, shortcut);
}

void zo_winbox_windowcreatecharpasswordinputressource(zo_twbwindow *window, const char *name,
                                                      const char *text, int32_t x, int32_t y,
                                                      int32_t n, char *buffer, int32_t shortcut)
{
    winbox_restextinput(ZO_WBRES_PASSWORDINPUT, window, name, text, x, y, n, buffer, shortcut);
}

void zo_winbox_windowcreatelineressource(zo_twbwindow *window, const char *name, const char *text,
                                         int32_t x, int32_t y, int32_t l, int32_t shortcut)
{
    if (!window || l <= 0)
        return;
    zo_twbressource *res = winbox_resappend(window, ZO_WBRES_LINE, name, text, x, y, shortcut);
    res->sizex = 2 * l;
    res->sizey = 4;
    // A dark line directly above a light one looks like a groove; the two fill the middle rows of
    // the four.
    winbox_resbox(window->bitmap, res->posx, res->posy + 1, res->sizex, 1, 1);
    winbox_resbox(window->bitmap, res->posx, res->posy + 2, res->sizex, 1, 3);
}

void zo_winbox_windowcreatecolorressource(zo_twbwindow *window, const char *name, const char *text,
                                          int32_t x, int32_t y, int32_t *alpha, int32_t *red,
                                          int32_t *green, int32_t *blue, int32_t shortcut)
{
    // the display and the colour selector read all four variables
    if (!window || !alpha || !red || !green || !blue)
        return;
    zo_twbressource *res = winbox_resappend(window, ZO_WBRES_COLOR, name, text, x, y, shortcut);
    // The colour itself is not painted here. The display fills the 26 by 12 pixels inside the
    // border from the four variables.
    res->sizex = 30;
    res->sizey = 16;
    res->ptralpha = alpha;
    res->ptrred = red;
    res->ptrgreen = green;
    res->ptrblue = blue;
    winbox_resinputlook(window, res);
}

// Box, black box, white box, group box and simple button share one shape of creator.
static zo_twbressource *winbox_resframe(int32_t type, zo_twbwindow *window, const char *name,
                                        const char *text, int32_t x, int32_t y, int32_t w,
                                        int32_t h, int32_t shortcut)
{
    if (!window)
        return nullptr;
    zo_twbressource *res = winbox_resappend(window, type, name, text, x, y, shortcut);
    // w and h give the interior in window units; the 4 pixels are the border on both sides, so w =
    // 10 makes 24.
    res->sizex = 2 * w + 4;
    res->sizey = 2 * h + 4;
    // Black and white boxes keep the size just as it was computed.
    if (type != ZO_WBRES_BLACKBOX && type != ZO_WBRES_WHITEBOX) {
        res->sizex = winbox_resatleast4(res->sizex);
        res->sizey = winbox_resatleast4(res->sizey);
    }
    return res;
}

void zo_winbox_windowcreateboxressource(zo_twbwindow *window, const char *name, const char *text,
                                        int32_t x, int32_t y, int32_t w, int32_t h,
                                        int32_t shortcut)
{
    zo_twbressource *res = winbox_resframe(ZO_WBRES_BOX, window, name, text, x, y, w, h, shortcut);
    if (res)
        winbox_resouteredge(window->bitmap, res->posx, res->posy, res->sizex, res->sizey);
}

// Black and white boxes: a sunken field whose interior is theme colour k.
static void winbox_ressunkenbox(int32_t type, int32_t k, zo_twbwindow *window, const char *name,
                                const char *text, int32_t x, int32_t y, int32_t w, int32_t h,
                                int32_t shortcut)
{
    // Null when there is no window; otherwise the record has its final size and only the look is
    // left to paint.
    zo_twbressource *res = winbox_resframe(type, window, name, text, x, y, w, h, shortcut);
    if (res)
        winbox_ressunken(window->bitmap, res->posx, res->posy, res->sizex, res->sizey, k);
}

void zo_winbox_windowcreateblackboxressource(zo_twbwindow *window, const char *name,
                                             const char *text, int32_t x, int32_t y, int32_t w,
                                             int32_t h, int32_t shortcut)
{
    winbox_ressunkenbox(ZO_WBRES_BLACKBOX, 0, window, name, text, x, y, w, h, shortcut);
}

void zo_winbox_windowcreatewhiteboxressource(zo_twbwindow *window, const char *name,
                                             const char *text, int32_t x, int32_t y, int32_t w,
                                             int32_t h, int32_t shortcut)
{
    winbox_ressunkenbox(ZO_WBRES_WHITEBOX, 4, window, name, text, x, y, w, h, shortcut);
}

void zo_winbox_windowcreategroupboxressource(zo_twbwindow *window, const char *name,
                                             const char *text, int32_t x, int32_t y, int32_t w,
                                             int32_t h, int32_t shortcut)
{
    zo_twbressource *res =
        winbox_resframe(ZO_WBRES_GROUPBOX, window, name, text, x, y, w, h, shortcut);
    if (!res)
        return;
    // an etched frame: each edge a dark and a light line
    zo_tbitmap *p = window->bitmap;
    int32_t X = res->posx, Y = res->posy, SW = res->sizex, SH = res->sizey;
    // Two nested rings with opposite shading: the outer one is dark at the top and left, the inner
    // one light there, and the reverse at the bottom and right.
    winbox_resbox(p, X, Y, SW, 1, 1);
    winbox_resbox(p, X + 1, Y + 1, SW - 2, 1, 3);
    winbox_resbox(p, X, Y + SH - 1, SW, 1, 3);
    winbox_resbox(p, X + 1, Y + SH - 2, SW - 2, 1, 1);
    winbox_resbox(p, X, Y + 1, 1, SH - 1, 1);
    winbox_resbox(p, X + 1, Y + 2, 1, SH - 3, 3);
    winbox_resbox(p, X + SW - 1, Y + 1, 1, SH - 1, 3);
    winbox_resbox(p, X + SW - 2, Y + 2, 1, SH - 3, 1);
    // The corners where dark meets light, two on each ring, are set last to the middle colour over
    // the ends of the lines.
    winbox_resbox(p, X + SW - 1, Y, 1, 1, 2);
    winbox_resbox(p, X + SW - 2, Y + 1, 1, 1, 2);
    winbox_resbox(p, X, Y + SH - 1, 1, 1, 2);
    winbox_resbox(p, X + 1, Y + SH - 2, 1, 1, 2);
    winbox_reslabel(p, X + 3, Y + 3, res->text);
}

void zo_winbox_windowcreatesimplebuttonressource(zo_twbwindow *window, const char *name,
                                                 const char *text, int32_t x, int32_t y, int32_t w,
                                                 int32_t h, int32_t shortcut)
{
    zo_twbressource *res =
        winbox_resframe(ZO_WBRES_SIMPLEBUTTON, window, name, text, x, y, w, h, shortcut);
    if (!res)
        return;
    // a raised frame: light top and left, dark bottom and right
    zo_tbitmap *p = window->bitmap;
    int32_t X = res->posx, Y = res->posy, SW = res->sizex, SH = res->sizey;
    // The same edge as winbox_resouteredge with the dark and light colours exchanged, which makes
    // it look raised.
    winbox_resbox(p, X, Y, SW, 1, 3);
    winbox_resbox(p, X, Y + SH - 1, SW, 1, 1);
    winbox_resbox(p, X, Y + 1, 1, SH - 1, 3);
    winbox_resbox(p, X + SW - 1, Y + 1, 1, SH - 1, 1);
    winbox_resbox(p, X + SW - 1, Y, 1, 1, 2);
    winbox_resbox(p, X, Y + SH - 1, 1, 1, 2);
}

static void winbox_resscroller(int32_t type, zo_twbwindow *window, const char *name,
                               const char *text, int32_t x, int32_t y, int32_t *ptrmin,
                               int32_t *ptrmax, int32_t step, int32_t *value, int32_t *inertia,
                               int32_t shortcut)
{
    // the display and the tests read all four variables
    if (!window || !ptrmin || !ptrmax || !value || !inertia)
        return;
    zo_twbressource *res = winbox_resappend(window, type, name, text, x, y, shortcut);
    int32_t horizontal = type == ZO_WBRES_HSCROLLER;
    // The vertical scroller is the horizontal one turned, so the two lengths change places.
    res->sizex = horizontal ? ZO_SCROLLER_LONG : ZO_SCROLLER_SHORT;
    res->sizey = horizontal ? ZO_SCROLLER_SHORT : ZO_SCROLLER_LONG;
    // The bounds are kept as pointers, so the caller can change the range while the window is open
    // and the next display or click uses it.
    res->ptrmin = ptrmin;
    res->ptrmax = ptrmax;
    // Scrollers use comp for the width of the large step; the small step is always 1.
    res->comp = step;
    res->ptrlong = value;
    // Two variables: *inertia is the target that clicks and drags move, *value is what glides
    // after it at each display.
    res->ptrinertia = inertia;
    zo_tbitmap *skin = horizontal ? ptr_twinbox->hscroller : ptr_twinbox->vscroller;
    if (skin)
        zo_bitmap_drawbitmap(window->bitmap, res->posx, res->posy, skin, 8, 255, 255, 255, 255);
}

void zo_winbox_windowcreatehscrollerressource(zo_twbwindow *window, const char *name,
                                              const char *text, int32_t x, int32_t y,
                                              int32_t *ptrmin, int32_t *ptrmax, int32_t step,
                                              int32_t *value, int32_t *inertia, int32_t shortcut)
{
    winbox_resscroller(ZO_WBRES_HSCROLLER, window, name, text, x, y, ptrmin, ptrmax, step, value,
                       inertia, shortcut);
}

void zo_winbox_windowcreatevscrollerressource(zo_twbwindow *window, const char *name,
                                              const char *text, int32_t x, int32_t y,
                                              int32_t *ptrmin, int32_t *ptrmax, int32_t step,
                                              int32_t *value, int32_t *inertia, int32_t shortcut)
{
    winbox_resscroller(ZO_WBRES_VSCROLLER, window, name, text, x, y, ptrmin, ptrmax, step, value,
                       inertia, shortcut);
}

// ---------------------------------------------------------------------------
// Queries

int32_t zo_winbox_windowtestressource(zo_twbwindow *window, const char *name)
{
    zo_twbressource *res = winbox_resfind(window, name);
    if (!res)
        return 0;
    // Reading clears the flag, so one press is reported once and a second test in the same turn
    // gets 0. The flag must be asked for before the next click pass, which sets all flags anew.
    int32_t flag = res->activate;
    res->activate = 0;
    return flag;
}

int32_t zo_winbox_windowgetposxressource(zo_twbwindow *window, const char *name)
{
    zo_twbressource *res = winbox_resfind(window, name);
    // Pixels inside the content, not the window units given to the creator. An unknown name gives
    // 0, which is a valid position too.
    return res ? res->posx : 0;
}

int32_t zo_winbox_windowgetposyressource(zo_twbwindow *window, const char *name)
{
    zo_twbressource *res = winbox_resfind(window, name);
    return res ? res->posy : 0;
}

int32_t zo_winbox_windowgetsizexressource(zo_twbwindow *window, const char *name)
{
    zo_twbressource *res = winbox_resfind(window, name);
    return res ? res->sizex : 0;
}

int32_t zo_winbox_windowgetsizeyressource(zo_twbwindow *window, const char *name)
{
    zo_twbressource *res = winbox_resfind(window, name);
    return res ? res->sizey : 0;
}

int32_t zo_winbox_windowgetrealposxressource(zo_twbwindow *window, const char *name)
{
    zo_twbressource *res = winbox_resfind(window, name);
    // Adds the window's corner and the room left of its content to get screen pixels: a window at
    // 100 with 4 pixels there and a control at 20 gives 124.
    return res ? window->x + window->headsizex + res->posx : 0;
}

int32_t zo_winbox_windowgetrealposyressource(zo_twbwindow *window, const char *name)
{
    zo_twbressource *res = winbox_resfind(window, name);
    return res ? window->y + window->headsizey + res->posy : 0;
}

// ---------------------------------------------------------------------------
// Live state

static bool winbox_reschecked(const zo_twbressource *res)
{
    int32_t v = *res->ptrlong;
    // With a mask of several bits, one set bit is enough for checked. A mask of 0 compares the
    // whole value with comp.
    return res->mask != 0 ? (v & res->mask) != 0 : v == res->comp;
}

static void winbox_rescross(zo_twbwindow *window, const zo_twbressource *res)
{
    // Four dots at the corners and one in the centre, each 2 by 2 pixels, make a small X.
    static const int32_t offsets[5][2] = {{6, 6}, {10, 6}, {8, 8}, {6, 10}, {10, 10}};
    for (const auto &o : offsets)
        zo_winbox_windowdrawbox(window, res->posx + o[0], res->posy + o[1], 2, 2, 255, 255, 255,
                                255, 0, 255, 255, 255, 255);
}

// The text an input shows, cut to what its field holds.
static void winbox_resinputtext(const zo_twbressource *res, char *text)
{
    // A field with a text buffer shows that text; one without shows its integer in decimal.
    if (res->ptrchar)
        zo_str_copy(text, res->ptrchar);
    else
        zo_str_inttodec(text, *res->ptrlong);
    // Undoes the width calculation of the creator: (262 - 6) >> 3 = 32 characters. The test keeps
    // the terminator inside the array when the field is wider than the longest text.
    int32_t room = (res->sizex - 6) >> 3;
    if (room >= 0 && room < ZO_STR_SIZE)
        text[room] = 0;
}

// Moves the value one step towards its target and draws the knob. It changes the caller's
// variable, so the speed of the glide depends on how often the window is displayed.
static void winbox_resscrollerstate(zo_twbwindow *window, zo_twbressource *res)
{
    int64_t v = *res->ptrlong, t = *res->ptrinertia;
    // Goes a quarter of the way, in 64 bits because three times the value may not fit 32.
    v = (3 * v + t) >> 2;
    // The shift rounds down and would leave the value stuck just below the target: 99 towards 100
    // gives 397 >> 2 = 99. The extra step takes it to 100, and from 0 the first move is 25 + 1 =
    // 26. It cannot overshoot, as it is taken only while they differ.
    if (t < v)
        v--;
    else if (t > v)
        v++;
    *res->ptrlong = (int32_t)v;
    int64_t lo = *res->ptrmin, hi = *res->ptrmax;
    // No knob is drawn for a target outside the range. Past this line hi is greater than lo, so
    // the division below cannot be by zero.
    if (t < lo || t >= hi)
        return;
    // The knob shows the target, not the gliding value: for 0..100 a target of 50 puts it at 52 +
    // 25 = 77.
    int32_t knob = ZO_SCROLLER_KNOB + (int32_t)(((t - lo) * ZO_SCROLLER_KNOBSPAN) / (hi - lo));
    if (res->type == ZO_WBRES_HSCROLLER)
        zo_winbox_windowdrawbitmap(window, res->posx + knob, res->posy + 2, ptr_twinbox->hcursor,
                                   0);
    else
        zo_winbox_windowdrawbitmap(window, res->posx + 2, res->posy + knob, ptr_twinbox->vcursor,
                                   0);
}

// Draws only what can change. Texts, buttons, lines and frames were painted into the content
// picture at creation and fall through to the default. Scrollers also move their values here.
void zo_winbox_ressourcedisplay(zo_twbwindow *window)
{
    if (!window)
        return;
    char text[ZO_STR_SIZE];
    for (int32_t i = 0; i < window->nbressource; i++) {
        zo_twbressource *res = &window->ressource[i];
        switch (res->type) {
        case ZO_WBRES_CHECKBOX:
            if (winbox_reschecked(res))
                winbox_rescross(window, res);
            break;
        case ZO_WBRES_INVCHECKBOX:
            // The inverted box shares the test and carries its cross when the condition does not
            // hold.
            if (!winbox_reschecked(res))
                winbox_rescross(window, res);
            break;
        case ZO_WBRES_INPUT:
            winbox_resinputtext(res, text);
            zo_winbox_windowprint(window, text, res->posx + 3, res->posy + 3,
                                  ZO_WINBOX_FONTMONOSPACED, ptr_twinbox->color[0].value);
            break;
        case ZO_WBRES_PASSWORDINPUT:
            winbox_resinputtext(res, text);
            zo_winbox_windowprintpassword(window, text, res->posx + 3, res->posy + 3,
                                          ZO_WINBOX_FONTMONOSPACED, ptr_twinbox->color[0].value);
            break;
        case ZO_WBRES_COLOR:
            // painted into the content, so it shows from the next display on
            zo_bitmap_drawbox(window->bitmap, res->posx + 2, res->posy + 2, res->sizex - 4,
                              res->sizey - 4, ptr_twinbox->color[4].a, *res->ptrred, *res->ptrgreen,
                              *res->ptrblue, 0, 255, 255, 255, 255);
            break;
        case ZO_WBRES_HSCROLLER:
        case ZO_WBRES_VSCROLLER:
            winbox_resscrollerstate(window, res);
            break;
        default:
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// Reactions

static bool winbox_resin(int32_t v, int32_t lo, int32_t hi)
{
    // Both ends belong to the range, for the clickable areas as well as for the scroller zones.
    return v >= lo && v <= hi;
}

// Stores a scroller target brought into ptrmin .. ptrmax - 1 (ptrmin wins when the
// range is empty).
static void winbox_resclamp(zo_twbressource *res, int64_t v)
{
    // ptrmax itself is excluded, so 0..100 ends at 99. The 64-bit argument lets a target plus a
    // large step arrive here without wrapping.
    if (v >= *res->ptrmax)
        v = (int64_t)*res->ptrmax - 1;
    if (v < *res->ptrmin)
        v = *res->ptrmin;
    *res->ptrinertia = (int32_t)v;
}

// One knob-drag step from a pointer at content coordinate p along the scroller.
static void winbox_resknob(zo_twbressource *res, int32_t p)
{
    int32_t pos = res->type == ZO_WBRES_HSCROLLER ? res->posx : res->posy;
    int64_t lo = *res->ptrmin, hi = *res->ptrmax;
    // The reverse of the knob position in the display. At 83 pixels along a 0..100 scroller, (83 -
    // 58) * 100 / 50 = 50; that target draws the knob at 77, which is 6 pixels before the pointer,
    // as the grip wants.
    int64_t v = lo + (((int64_t)p - pos - ZO_SCROLLER_GRIP) * (hi - lo)) / ZO_SCROLLER_KNOBSPAN;
    winbox_resclamp(res, v);
}

// Whether a content point lies in the scroller's knob zone.
static bool winbox_resinknob(const zo_twbressource *res, int32_t px, int32_t py)
{
    // The zone is the track the knob runs in, not the knob's present place, so a drag can start
    // anywhere on it. It matches the limits used by winbox_resscrollerclick.
    int32_t dx = px - res->posx, dy = py - res->posy;
    if (res->type == ZO_WBRES_HSCROLLER)
        return winbox_resin(dx, 52, 114) && winbox_resin(dy, 2, 18);
    return winbox_resin(dx, 2, 18) && winbox_resin(dy, 52, 116);
}

static void winbox_resscrollerclick(zo_twbwindow *window, zo_twbressource *res, int32_t px,
                                    int32_t py, int32_t dynamic)
{
    int32_t horizontal = res->type == ZO_WBRES_HSCROLLER;
    // Both directions are reduced to one coordinate along the track and one across it, so a single
    // set of zones serves both.
    int32_t along = horizontal ? px - res->posx : py - res->posy;
    int32_t across = horizontal ? py - res->posy : px - res->posx;
    // The outermost pixels beside the track do not react.
    if (!winbox_resin(across, 2, 18))
        return;
    // Steps count from the target, not from the value still gliding, so quick clicks add up.
    int64_t t = *res->ptrinertia, step = res->comp;
    int32_t firststart = (horizontal || dynamic) ? 2 : 1;
    int32_t knobend = horizontal ? 114 : 116;
    // From the near end the zones are: back by 1, back by the large step, the knob track, forward
    // by the large step, forward by 1. The pixels between them match none, and the last branch
    // leaves without a change.
    if (winbox_resin(along, firststart, 22))
        winbox_resclamp(res, t - 1);
    else if (winbox_resin(along, 26, 46))
        winbox_resclamp(res, t - step);
    else if (winbox_resin(along, 120, 140))
        winbox_resclamp(res, t + step);
    else if (winbox_resin(along, 144, 164))
        winbox_resclamp(res, t + 1);
    else if (winbox_resin(along, ZO_SCROLLER_KNOB, knobend)) {
        // A dynamic window must not block, so it takes one step here and later pointer moves
        // arrive through zo_winbox_ressourcedrag.
        if (dynamic) {
            winbox_resknob(res, horizontal ? px : py);
        } else {
            // follow the pointer until the button is let go
            int32_t cx = window->x + window->headsizex, cy = window->y + window->headsizey;
            // The first step uses the position of the click; later ones subtract the content's
            // corner from the screen position of the mouse. The corner is computed once, so the
            // window must not move during the drag.
            int32_t p = horizontal ? px : py;
            while (zo_mouse_getleftbutton() != 0) {
                winbox_resknob(res, p);
                zo_winbox_windowdisplay(window);
                zo_mouse_displaydynamic();
                p = horizontal ? zo_mouse_getposx() - cx : zo_mouse_getposy() - cy;
                // Without this test a closed input could leave the button looking held and the
                // loop running.
                if (zo_mouse_isinputclosed())
                    break;
            }
        }
    } else {
        return;
    }
    // Outside dynamic windows the value jumps to the target at once, so the caller reads the final
    // number straight after the click.
    if (!dynamic)
        *res->ptrlong = *res->ptrinertia;
}

static void winbox_resinputclick(zo_twbwindow *window, zo_twbressource *res, int32_t dynamic)
{
    int32_t background = 65535, textcolor = 0;
    if (res->type == ZO_WBRES_PASSWORDINPUT) {
        zo_winbox_windowinputpassword(window, res->ptrchar, res->max, res->posx + 3, res->posy + 3,
                                      background, ZO_WINBOX_FONTMONOSPACED, textcolor);
        return;
    }
    // A null ptrlong marks a text field, whose buffer the input routine edits directly.
    if (!res->ptrlong) {
        zo_winbox_windowinput(window, res->ptrchar, res->max, res->posx + 3, res->posy + 3,
                              background, ZO_WINBOX_FONTMONOSPACED, textcolor);
        return;
    }
    // A number is edited as text in a local array, so the caller's variable changes once, after
    // the input has ended.
    char text[ZO_STR_SIZE];
    zo_str_inttodec(text, *res->ptrlong);
    // Two characters fewer than the field holds, the same rule as for text fields: 262 pixels hold
    // 32, so 30 can be typed.
    zo_winbox_windowinput(window, text, ((res->sizex - 6) >> 3) - 2, res->posx + 3, res->posy + 3,
                          background, ZO_WINBOX_FONTMONOSPACED, textcolor);
    int32_t v = zo_str_dectoint(text);
    // The bounds apply only outside dynamic windows: 500 typed with max = 100 is stored as 100
    // there and as 500 in a dynamic one, whose owner checks the range.
    if (!dynamic) {
        if (v < res->min)
            v = res->min;
        if (v > res->max)
            v = res->max;
    }
    *res->ptrlong = v;
}

static void winbox_rescolorclick(zo_twbwindow *window, zo_twbressource *res)
{
    // The selector is a weak symbol, so its address is null when it is not linked in; calling it
    // without this test would jump to null.
    if (zo_winbox_selectcolor)
        zo_winbox_selectcolor(res->ptralpha, res->ptrred, res->ptrgreen, res->ptrblue);
    // Repainted at once, so the display that follows a click already shows the new colour.
    zo_bitmap_drawbox(window->bitmap, res->posx + 2, res->posy + 2, res->sizex - 4, res->sizey - 4,
                      ptr_twinbox->color[4].a, *res->ptrred, *res->ptrgreen, *res->ptrblue, 0, 255,
                      255, 255, 255);
}

static void winbox_resreact(zo_twbwindow *window, zo_twbressource *res, int32_t px, int32_t py,
                            int32_t dynamic)
{
    switch (res->type) {
    case ZO_WBRES_CHECKBOX:
    case ZO_WBRES_INVCHECKBOX:
        // With a mask each of its bits is flipped, not set or cleared as a group. Without one the
        // value switches between comp and 0, so clicking the box already chosen clears the choice.
        if (res->mask != 0)
            *res->ptrlong ^= res->mask;
        else
            *res->ptrlong = *res->ptrlong == res->comp ? 0 : res->comp;
        break;
    case ZO_WBRES_INPUT:
    case ZO_WBRES_PASSWORDINPUT:
        winbox_resinputclick(window, res, dynamic);
        break;
    case ZO_WBRES_COLOR:
        winbox_rescolorclick(window, res);
        break;
    case ZO_WBRES_HSCROLLER:
    case ZO_WBRES_VSCROLLER:
        winbox_resscrollerclick(window, res, px, py, dynamic);
        break;
    // Buttons, texts and frames have no reaction of their own; the flag set by the caller is all
    // they report.
    default:
        break;
    }
}

// Takes a pointer position in content pixels and answers how many controls it hit. The flag of
// every other control is cleared, so a call without a fresh press clears them all.
int32_t zo_winbox_ressourceclick(zo_twbwindow *window, int32_t px, int32_t py, int32_t dynamic)
{
    if (!window)
        return 0;
    // one press activates every resource under it, whatever the reactions do meanwhile
    bool pressed = zo_mouse_getleftbutton() == 1;
    int32_t hits = 0;
    for (int32_t i = 0; i < window->nbressource; i++) {
        // Points into the window's array, so nothing that runs during a reaction may add a control
        // to this window.
        zo_twbressource *res = &window->ressource[i];
        // The far edges count as inside: a control at 20 with a width of 30 takes 20 to 50. Where
        // controls overlap, each one under the pointer reacts.
        if (pressed && winbox_resin(px, res->posx, res->posx + res->sizex) &&
            winbox_resin(py, res->posy, res->posy + res->sizey)) {
            res->activate = 1;
            hits++;
            winbox_resreact(window, res, px, py, dynamic);
            // A window that is not dynamic shows each change at once; a dynamic one waits for its
            // owner's next display.
            if (!dynamic)
                zo_winbox_windowdisplay(window);
        } else {
            res->activate = 0;
        }
    }
    return hits;
}

// Carries on a knob drag in steps, one for each call. The mouse button is not checked here, so the
// caller calls this only while it is held. Flags stay as they are and only the target moves; the
// value follows at the next displays.
void zo_winbox_ressourcedrag(zo_twbwindow *window, int32_t px, int32_t py)
{
    if (!window)
        return;
    for (int32_t i = 0; i < window->nbressource; i++) {
        zo_twbressource *res = &window->ressource[i];
        if (res->type != ZO_WBRES_HSCROLLER && res->type != ZO_WBRES_VSCROLLER)
            continue;
        // The drag pauses while the pointer is off the knob track and goes on when it returns,
        // because no state is kept between calls.
        if (winbox_resin(px, res->posx, res->posx + res->sizex) &&
            winbox_resin(py, res->posy, res->posy + res->sizey) && winbox_resinknob(res, px, py))
            winbox_resknob(res, res->type == ZO_WBRES_HSCROLLER ? px : py);
    }
}
