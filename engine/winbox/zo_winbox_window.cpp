// Windows of the toolkit: content pictures, creation over a saved background, display
// of frame, content, menu titles and resource states, moving, killing, queries and
// drawing into the content.
#include <cstring>
#include <utility>

#include "engine/kernel/zo_dsp.h"
#include "engine/kernel/zo_mem.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapdraw.h"
#include "engine/picture/zo_screen.h"
#include "engine/winbox/zo_winbox.h"

static const char winbox_windowsource[] = "zo_winbox";

static int32_t wb_width(zo_tbitmap *picture)
{
    return picture ? zo_bitmap_getsizex(picture) : 0;
}

static int32_t wb_height(zo_tbitmap *picture)
{
    return picture ? zo_bitmap_getsizey(picture) : 0;
}

// Outer size: the right border is taken as wide as the left one; the bottom border's
// height is read now, as the skin may have been reloaded since creation.
static int32_t wb_outerwidth(const zo_twbwindow *window)
{
    return window->sizex + 2 * window->headsizex;
}

static int32_t wb_outerheight(const zo_twbwindow *window)
{
    return window->headsizey + window->sizey + wb_height(ptr_twinbox->winborderbottom);
}

// Copies the visible part of the window's rectangle between the screen and the saved
// background (save = 1: screen to buffer). The visible part always lands at the
// buffer's top-left with rows of the outer width, so saving and putting back at one
// position agree while a window moved half off screen keeps only what it covered.
static void wb_background(zo_twbwindow *window, int32_t save)
{
    uint16_t *screen = zo_screen_getbuffer();
    if (!screen || !window->background)
        return;
    int32_t sw = zo_screen_getsizex(), sh = zo_screen_getsizey();
    int32_t x = window->x, y = window->y;
    int32_t w = wb_outerwidth(window), h = wb_outerheight(window);
    if (x >= sw || y >= sh || x + w <= 0 || y + h <= 0)
        return;
    int32_t columns = w, rows = h;
    if (x < 0)
        columns -= -x;
    if (x + w >= sw)
        columns -= x + w - sw;
    if (y < 0)
        rows -= -y;
    if (y + h >= sh)
        rows -= y + h - sh;
    if (columns <= 0 || rows <= 0)
        return;
    int32_t sx = x > 0 ? x : 0, sy = y > 0 ? y : 0;
    for (int32_t i = 0; i < rows; i++) {
        uint16_t *line = screen + (intptr_t)(sy + i) * sw + sx;
        uint16_t *saved = window->background + (intptr_t)i * w;
        if (save)
            zo_dsp_move(line, saved, columns * 2);
        else
            zo_dsp_move(saved, line, columns * 2);
    }
}

// ---------------------------------------------------------------------------
// Content picture

// A raw 16-bit picture being edged; rows beyond a short picture are skipped.
struct wb_canvas {
    uint8_t *pixels;
    int32_t sizex, sizey;
};

static void wb_put16(const wb_canvas &c, int32_t x, int32_t y, int32_t color)
{
    if (x < 0 || y < 0 || x >= c.sizex || y >= c.sizey)
        return;
    uint8_t *p = c.pixels + ((intptr_t)y * c.sizex + x) * 2;
    p[0] = (uint8_t)(color & 0xFF); // 16-bit pictures hold their pixels low byte first
    p[1] = (uint8_t)((color >> 8) & 0xFF);
}

static void wb_hline(const wb_canvas &c, int32_t y, int32_t x1, int32_t x2, int32_t color)
{
    for (int32_t x = x1; x <= x2; x++)
        wb_put16(c, x, y, color);
}

static void wb_sides(const wb_canvas &c, int32_t y1, int32_t y2, int32_t left, int32_t right)
{
    for (int32_t y = y1; y <= y2; y++) {
        wb_put16(c, 0, y, left);
        wb_put16(c, c.sizex - 1, y, right);
    }
}

zo_tbitmap *zo_winbox_windowcreatebitmap(const char *name, int32_t w, int32_t h,
                                         zo_twinboxmenu *menu, int32_t color1, int32_t color2,
                                         int32_t color3)
{
    int32_t sizex = 2 * w + 2;
    int32_t sizey = menu ? 2 * h + 20 : 2 * h + 2;
    if (sizex < 2 || sizey < 2)
        return nullptr; // no picture has an empty side
    zo_tbitmap *picture = nullptr;
    if (ptr_twinbox->winbackground) {
        picture = zo_bitmap_copy(ptr_twinbox->winbackground);
        zo_bitmap_convert(picture, 16);
        zo_bitmap_crunch(picture, 0);
        if (zo_bitmap_getsizex(picture) < sizex || zo_bitmap_getsizey(picture) < sizey)
            zo_bitmap_changesize(picture, sizex, sizey);
        else
            zo_bitmap_setsize(picture, sizex, sizey);
    }
    if (!picture) {
        picture = zo_bitmap_create(name ? name : "", sizex, sizey, 16);
        if (!picture)
            return nullptr;
        wb_canvas fill = {(uint8_t *)zo_bitmap_getpicture(picture), sizex, sizey};
        for (int32_t y = 0; y < sizey; y++)
            wb_hline(fill, y, 0, sizex - 1, color2);
    }
    zo_bitmap_crunch(picture, 0);
    wb_canvas c = {(uint8_t *)zo_bitmap_getpicture(picture), sizex, sizey};

    // raised edge: light on top and left, dark on bottom and right; with a menu the bar
    // rows 0..17 get an edge of their own
    wb_hline(c, 0, 0, sizex - 2, color3);
    if (menu) {
        wb_sides(c, 1, 16, color3, color1);
        wb_hline(c, 16, 1, sizex - 1, color1);
        wb_hline(c, 17, 0, sizex - 2, color3);
        wb_sides(c, 18, sizey - 2, color3, color1);
    } else {
        wb_sides(c, 1, sizey - 2, color3, color1);
    }
    wb_hline(c, sizey - 1, 1, sizex - 1, color1);

    if (menu && ptr_twinbox->mainmenu)
        for (int32_t c = 0; c < sizex; c++)
            zo_bitmap_drawbitmap(picture, c, 0, ptr_twinbox->mainmenu, 0, 255, 255, 255, 255);
    zo_bitmap_crunch(picture, 2);
    return picture;
}

// ---------------------------------------------------------------------------
// Creation, display, lifetime

zo_twbwindow *zo_winbox_windowcreate(const char *name, zo_tbitmap *bitmap, zo_twinboxmenu *menu,
                                     int32_t flag, int32_t x, int32_t y)
{
    if (!zo_winbox_isinstalled() || !bitmap) {
        // the caller gave the picture and the menu up: a refused window frees them
        if (bitmap)
            zo_bitmap_free(bitmap);
        zo_winbox_freemenu(menu);
        return nullptr;
    }
    zo_twbwindow *window = (zo_twbwindow *)zo_mem_clearallocdebug((int32_t)sizeof(zo_twbwindow),
                                                                  winbox_windowsource, __LINE__);
    zo_bitmap_crunch(bitmap, 0);
    window->headsizey = wb_height(ptr_twinbox->winbutton);
    if (x == -1 && y == -1) {
        // centred on the content picture and header alone: the borders are not counted
        x = (zo_screen_getsizex() - zo_bitmap_getsizex(bitmap)) >> 1;
        y = (zo_screen_getsizey() - zo_bitmap_getsizey(bitmap) - window->headsizey) >> 1;
    }
    if (name) {
        strncpy(window->name, name, sizeof window->name - 1);
        window->name[sizeof window->name - 1] = 0;
    }
    window->flag = flag;
    window->x = x;
    window->y = y;
    window->headsizex = wb_width(ptr_twinbox->winborderleft);
    window->sizex = zo_bitmap_getsizex(bitmap);
    window->sizey = zo_bitmap_getsizey(bitmap);
    window->menu = menu;
    window->bitmap = bitmap;
    int64_t bytes = (int64_t)wb_outerwidth(window) * wb_outerheight(window) * 2;
    if (bytes > 0 && bytes <= INT32_MAX)
        window->background =
            (uint16_t *)zo_mem_clearallocdebug((int32_t)bytes, winbox_windowsource, __LINE__);
    wb_background(window, 1);
    return window;
}

// Blends columns sx .. sx + w - 1 of a skin picture at a screen point.
static void wb_blendblock(zo_tbitmap *picture, int32_t x, int32_t y, int32_t sx, int32_t w)
{
    zo_screen_drawbitmapblock(x, y, sx, 0, w, zo_bitmap_getsizey(picture), picture, 8, 255, 255,
                              255, 255);
}

// A horizontal strip (header or bottom border) stretched over the outer width: the
// middle column repeated, then the left and the right ends.
static void wb_drawstrip(zo_tbitmap *picture, int32_t x, int32_t y, int32_t outerwidth,
                         int32_t rightsource, int32_t rightwidth)
{
    int32_t half = zo_bitmap_getsizex(picture) >> 1;
    for (int32_t i = half; i <= outerwidth - half; i++)
        wb_blendblock(picture, x + i, y, half, 1);
    wb_blendblock(picture, x, y, 0, half);
    wb_blendblock(picture, x + outerwidth - 1 - half, y, rightsource, rightwidth);
}

static void wb_drawframe(zo_twbwindow *window)
{
    zo_twinbox *wb = ptr_twinbox;
    int32_t x = window->x, y = window->y, w = wb_outerwidth(window);
    int32_t hh = window->headsizey, cw = window->sizex, ch = window->sizey;
    if (zo_tbitmap *header = wb->winbutton) {
        int32_t pw = zo_bitmap_getsizex(header), ph = zo_bitmap_getsizey(header);
        int32_t p = pw >> 1;
        wb_drawstrip(header, x, y, w, p - 1, p + 1);
        // a title that does not fit is left out, not cut
        if (zo_winbox_getfontsizex(ZO_WINBOX_FONTMONOSPACED) * (int32_t)strlen(window->name) <
            cw - pw - 5)
            zo_winbox_printfontextended(
                window->name, x + p + 4,
                y + ph / 2 - zo_winbox_getfontsizey(ZO_WINBOX_FONTBOLD) / 2 + 3, ZO_WINBOX_FONTBOLD,
                zo_winbox_getcolor0(), zo_winbox_getcolor1(), zo_winbox_getcolor4(), 16);
    }
    for (int32_t j = 0; j < ch; j++) {
        if (wb->winborderleft)
            zo_screen_drawbitmap(x, y + hh + j, wb->winborderleft, 8, 255, 255, 255, 255);
        if (wb->winborderright)
            zo_screen_drawbitmap(x + window->headsizex + cw, y + hh + j, wb->winborderright, 8, 255,
                                 255, 255, 255);
    }
    if (zo_tbitmap *bottom = wb->winborderbottom) {
        int32_t q = zo_bitmap_getsizex(bottom) >> 1;
        wb_drawstrip(bottom, x, y + hh + ch, w, q, q);
    }
}

void zo_winbox_windowdisplay(zo_twbwindow *window)
{
    if (!zo_winbox_isinstalled() || !window)
        return;
    wb_background(window, 0); // frame pixels blend over the same pixels every time
    if (!(window->flag & zo_wbwindow_flagnoheader))
        wb_drawframe(window);
    int32_t cx = window->x + window->headsizex, cy = window->y + window->headsizey;
    zo_screen_drawbitmap(cx, cy, window->bitmap, 0, 255, 255, 255, 255);
    if (window->menu)
        zo_winbox_drawmenutitles(window->menu, cx, cy, window->sizex);
    zo_winbox_ressourcedisplay(window);
}

void zo_winbox_windowrefresh(zo_twbwindow *window)
{
    if (!zo_winbox_isinstalled() || !window)
        return;
    wb_background(window, 1);
}

void zo_winbox_windowkill(zo_twbwindow *window)
{
    if (!zo_winbox_isinstalled() || !window)
        return;
    wb_background(window, 0);
    if (window->nbressource != 0)
        zo_mem_deallocdebug(window->ressource, winbox_windowsource, __LINE__);
    zo_bitmap_free(window->bitmap);
    zo_winbox_freemenu(window->menu);
    zo_mem_deallocdebug(window->background, winbox_windowsource, __LINE__);
    zo_mem_deallocdebug(window, winbox_windowsource, __LINE__);
}

void zo_winbox_windowsetpos(zo_twbwindow *window, int32_t x, int32_t y)
{
    if (!window)
        return;
    wb_background(window, 0);
    window->x = x;
    window->y = y;
    wb_background(window, 1);
}

// ---------------------------------------------------------------------------
// Queries

int32_t zo_winbox_windowgetposx(zo_twbwindow *window)
{
    return window ? window->x : 0;
}

int32_t zo_winbox_windowgetposy(zo_twbwindow *window)
{
    return window ? window->y : 0;
}

int32_t zo_winbox_windowgetheadsizex(zo_twbwindow *window)
{
    return window ? window->headsizex : 0;
}

int32_t zo_winbox_windowgetheadsizey(zo_twbwindow *window)
{
    return window ? window->headsizey : 0;
}

// ---------------------------------------------------------------------------
// Drawing into the content

void zo_winbox_windowgetpixel(zo_twbwindow *window, int32_t px, int32_t py, int32_t *r, int32_t *g,
                              int32_t *b)
{
    int32_t cr = 0, cg = 0, cb = 0;
    if (zo_winbox_isinstalled() && window && px >= 0 && py >= 0 && px < window->sizex &&
        py < window->sizey)
        zo_screen_getpixel(window->x + window->headsizex + px, window->y + window->headsizey + py,
                           &cr, &cg, &cb);
    if (r)
        *r = cr;
    if (g)
        *g = cg;
    if (b)
        *b = cb;
}

// The far corner of a w x h area at (px, py), the corners put in order and the near
// one moved to the content's edge when it lies before it.
static void wb_area(int32_t *px, int32_t *py, int32_t w, int32_t h, int32_t *right, int32_t *bottom)
{
    *right = *px + w;
    *bottom = *py + h;
    if (*right < *px)
        std::swap(*right, *px);
    if (*bottom < *py)
        std::swap(*bottom, *py);
    if (*px < 0)
        *px = 0;
    if (*py < 0)
        *py = 0;
}

void zo_winbox_windowdrawbox(zo_twbwindow *window, int32_t px, int32_t py, int32_t w, int32_t h,
                             int32_t a, int32_t r, int32_t g, int32_t b, int32_t mode, int32_t fa,
                             int32_t fr, int32_t fg, int32_t fb)
{
    if (!window)
        return;
    int32_t right, bottom;
    wb_area(&px, &py, w, h, &right, &bottom);
    // the clamp to the last column and row makes a box reaching the content's edge lose
    // that column and row
    if (right >= window->sizex)
        right = window->sizex - 1;
    if (bottom >= window->sizey)
        bottom = window->sizey - 1;
    // a box wholly beside the content would come out with a negative size, which the
    // screen draws mirrored outside the content
    if (right - px <= 0 || bottom - py <= 0)
        return;
    zo_screen_drawbox(window->x + window->headsizex + px, window->y + window->headsizey + py,
                      right - px, bottom - py, a, r, g, b, mode, fa, fr, fg, fb);
}

void zo_winbox_windowdrawbitmapblock(zo_twbwindow *window, int32_t px, int32_t py, int32_t sx,
                                     int32_t sy, int32_t w, int32_t h, zo_tbitmap *bitmap,
                                     int32_t mode)
{
    if (!window || !bitmap)
        return;
    // a negative start is moved to the edge without trimming the source block
    int32_t right, bottom;
    wb_area(&px, &py, w, h, &right, &bottom);
    if (right >= window->sizex)
        w -= right - window->sizex;
    if (bottom >= window->sizey)
        h -= bottom - window->sizey;
    zo_screen_drawbitmapblock(window->x + window->headsizex + px,
                              window->y + window->headsizey + py, sx, sy, w, h, bitmap, mode, 255,
                              255, 255, 255);
}

void zo_winbox_windowdrawbitmap(zo_twbwindow *window, int32_t px, int32_t py, zo_tbitmap *bitmap,
                                int32_t mode)
{
    if (!bitmap)
        return;
    zo_winbox_windowdrawbitmapblock(window, px, py, 0, 0, zo_bitmap_getsizex(bitmap),
                                    zo_bitmap_getsizey(bitmap), bitmap, mode);
}

// Text printed at a content position, plain or masked; nothing without the toolkit or
// a window.
static void wb_print(void (*print)(const char *text, int32_t x, int32_t y, int32_t font,
                                   int32_t color),
                     zo_twbwindow *window, const char *text, int32_t px, int32_t py, int32_t font,
                     int32_t color)
{
    if (!zo_winbox_isinstalled() || !window)
        return;
    print(text, window->x + window->headsizex + px, window->y + window->headsizey + py, font,
          color);
}

void zo_winbox_windowprint(zo_twbwindow *window, const char *text, int32_t px, int32_t py,
                           int32_t font, int32_t color)
{
    wb_print(zo_winbox_printfont, window, text, px, py, font, color);
}

void zo_winbox_windowprintpassword(zo_twbwindow *window, const char *text, int32_t px, int32_t py,
                                   int32_t font, int32_t color)
{
    wb_print(zo_winbox_printpasswordfont, window, text, px, py, font, color);
}

// A line edited at a content position, plain or masked; nothing without the toolkit,
// a window or a text.
static void wb_input(void (*input)(char *text, int32_t width, int32_t x, int32_t y,
                                   int32_t backcolor, int32_t font, int32_t textcolor),
                     zo_twbwindow *window, char *text, int32_t width, int32_t px, int32_t py,
                     int32_t background, int32_t font, int32_t textcolor)
{
    if (!zo_winbox_isinstalled() || !window || !text)
        return;
    input(text, width, window->x + window->headsizex + px, window->y + window->headsizey + py,
          background, font, textcolor);
}

void zo_winbox_windowinput(zo_twbwindow *window, char *text, int32_t width, int32_t px, int32_t py,
                           int32_t background, int32_t font, int32_t textcolor)
{
    wb_input(zo_winbox_inputfont, window, text, width, px, py, background, font, textcolor);
}

void zo_winbox_windowinputpassword(zo_twbwindow *window, char *text, int32_t width, int32_t px,
                                   int32_t py, int32_t background, int32_t font, int32_t textcolor)
{
    wb_input(zo_winbox_inputpasswordfont, window, text, width, px, py, background, font, textcolor);
}
