// The paint program's full-screen view of the picture with its main window's previews,
// the two mouse-driven view tools (moving the view, scrolling the picture with
// wrap-around) and the "Media viewer" window.
#include "tools/desktop/zo_kolvane.h"

#include "engine/data/zo_str.h"
#include "engine/media/zo_joystick.h"
#include "engine/media/zo_keyboard.h"
#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapdraw.h"
#include "engine/picture/zo_bitmapfile.h"
#include "engine/picture/zo_screen.h"
#include "engine/winbox/zo_winbox.h"

#include <algorithm>
#include <cstring>

enum {
    KOLVANE_ALLCHANNELS = 15, // the picture module's write mask: alpha, red, green, blue
    KOLVANE_COORDFONT = 2,
    KOLVANE_WHITE16 = 0xFFFF,
    KOLVANE_PICTUREPREVIEW = 256,
    KOLVANE_BRUSHPREVIEW = 128,
    KOLVANE_SWATCH = 8,
    KOLVANE_NBPALETTE = 256,
    KOLVANE_BUTTONPRESSED = 1, // a mouse button pressed since the last poll
};

// Copy mode with every channel factor at full.
static void kolvane_blit(int32_t x, int32_t y, zo_tbitmap *picture)
{
    zo_screen_drawbitmap(x, y, picture, ZO_BITMAP_COPY, 255, 255, 255, 255);
}

// Picture columns x0..x1 and rows y0..y1 (exclusive ends) as 32-bit pixels: read
// from the picture itself when it is raw 32-bit, else from a 32-bit raw copy of it.
static zo_tbitmap *kolvane_crop32(zo_tbitmap *picture, int32_t x0, int32_t y0, int32_t x1,
                                  int32_t y1)
{
    zo_tbitmap *source = picture;
    if (picture->bitpixel != 32 || picture->crunch != 0) {
        source = zo_bitmap_copy(picture);
        if (!source)
            return nullptr;
        zo_bitmap_convert(source, 32);
        zo_bitmap_decrunch(source);
    }
    zo_tbitmap *crop = nullptr;
    if (source->bitpixel == 32 && source->crunch == 0)
        crop = zo_bitmap_create(picture->name, x1 - x0, y1 - y0, 32);
    if (crop) {
        const size_t row = (size_t)(x1 - x0) * 4;
        for (int32_t y = y0; y < y1; y++)
            std::memcpy(crop->picture + (size_t)(y - y0) * row,
                        source->picture + ((size_t)y * source->sizex + x0) * 4, row);
    }
    if (source != picture)
        zo_bitmap_free(source);
    return crop;
}

// A raw 32-bit picture scaled by 2^zoom, each pixel repeated into a square (the nearest
// pixel resample at that factor); null when it cannot be made.
static zo_tbitmap *kolvane_scale32(const zo_tbitmap *picture, int32_t zoom)
{
    const int32_t w = picture->sizex, h = picture->sizey, f = 1 << zoom;
    zo_tbitmap *scaled = zo_bitmap_create(picture->name, w << zoom, h << zoom, 32);
    if (!scaled)
        return nullptr;
    const size_t row = (size_t)(w << zoom) * 4;
    for (int32_t y = 0; y < h; y++) {
        const uint8_t *from = picture->picture + (size_t)y * w * 4;
        uint8_t *to = scaled->picture + (size_t)(y << zoom) * row;
        for (int32_t x = 0; x < w; x++)
            for (int32_t r = 0; r < f; r++)
                std::memcpy(to + ((size_t)(x << zoom) + r) * 4, from + (size_t)x * 4, 4);
        for (int32_t r = 1; r < f; r++)
            std::memcpy(to + (size_t)r * row, to, row);
    }
    return scaled;
}

// The part of the picture the view shows, as the view shows it: the picture itself at
// zoom 0 with every channel shown, else a 32-bit copy of the picture pixels under the
// screen whose hidden channels read 0 (alpha alone shows as grey), scaled by 2^zoom.
// *x and *y are where its top-left corner lies in the whole scaled view; *made tells
// whether the answer is a copy to free.
static zo_tbitmap *kolvane_viewpicture(int32_t sw, int32_t sh, int32_t *x, int32_t *y, bool *made)
{
    zo_tkolvane *k = ptr_tkolvane;
    const int32_t channels = k->flags & ZO_KOLVANE_CHANNELS;
    *made = false;
    *x = *y = 0;
    if (k->zoom == 0 && channels == ZO_KOLVANE_CHANNELS)
        return k->bitmap;
    const int32_t w = zo_bitmap_getsizex(k->bitmap), h = zo_bitmap_getsizey(k->bitmap);
    const int32_t x0 = k->viewx >> k->zoom, y0 = k->viewy >> k->zoom;
    const int32_t x1 = std::min(w, ((k->viewx + std::max(sw, 1) - 1) >> k->zoom) + 1);
    const int32_t y1 = std::min(h, ((k->viewy + std::max(sh, 1) - 1) >> k->zoom) + 1);
    if (x0 >= x1 || y0 >= y1)
        return nullptr;
    zo_tbitmap *view = kolvane_crop32(k->bitmap, x0, y0, x1, y1);
    if (!view)
        return nullptr;
    *made = true;
    *x = x0 << k->zoom;
    *y = y0 << k->zoom;
    if (channels != ZO_KOLVANE_CHANNELS) {
        const bool grey = channels == ZO_KOLVANE_ALPHA;
        const int32_t n = zo_bitmap_getsizex(view) * zo_bitmap_getsizey(view);
        uint8_t *p = (uint8_t *)zo_bitmap_getpicture(view); // alpha, red, green, blue
        for (int32_t i = 0; i < n; i++, p += 4) {
            if (grey) {
                p[1] = p[2] = p[3] = p[0];
                continue;
            }
            if (!(channels & ZO_KOLVANE_RED))
                p[1] = 0;
            if (!(channels & ZO_KOLVANE_GREEN))
                p[2] = 0;
            if (!(channels & ZO_KOLVANE_BLUE))
                p[3] = 0;
        }
    }
    if (k->zoom > 0) {
        zo_tbitmap *scaled = kolvane_scale32(view, k->zoom);
        if (scaled) {
            zo_bitmap_free(view);
            view = scaled;
        } else {
            zo_bitmap_changesize(view, zo_bitmap_getsizex(view) << k->zoom,
                                 zo_bitmap_getsizey(view) << k->zoom);
        }
    }
    return view;
}

// The view offset held inside the view: at most view minus screen, then at least 0.
static void kolvane_clampoffset(int32_t *offset, int32_t view, int32_t screen)
{
    if (view - screen < *offset)
        *offset = view - screen;
    if (*offset < 0)
        *offset = 0;
}

void zo_kolvane_display()
{
    zo_tkolvane *k = ptr_tkolvane;
    const int32_t mask = zo_bitmap_getglobalflag();
    zo_bitmap_setglobalflag(KOLVANE_ALLCHANNELS);
    const int32_t sw = zo_screen_getsizex(), sh = zo_screen_getsizey();
    const int32_t mx = zo_mouse_getposx(), my = zo_mouse_getposy();
    zo_screen_clear();
    if (k->bitmap) {
        kolvane_clampoffset(&k->viewx, zo_bitmap_getsizex(k->bitmap) << k->zoom, sw);
        kolvane_clampoffset(&k->viewy, zo_bitmap_getsizey(k->bitmap) << k->zoom, sh);
        bool made = false;
        int32_t x = 0, y = 0;
        zo_tbitmap *view = kolvane_viewpicture(sw, sh, &x, &y, &made);
        if (view)
            kolvane_blit(x - k->viewx, y - k->viewy, view);
        if (made)
            zo_bitmap_free(view);
    }
    const int32_t *c = k->brushcolor;
    if (k->flags & ZO_KOLVANE_DRAWBAR) {
        zo_screen_drawline(0.0f, (float)my, (float)sw, (float)my, 255, c[1], c[2], c[3],
                           ZO_BITMAP_COPY, 255, 255, 255, 255);
        zo_screen_drawline((float)mx, 0.0f, (float)mx, (float)sh, 255, c[1], c[2], c[3],
                           ZO_BITMAP_COPY, 255, 255, 255, 255);
    }
    if (k->brush) {
        zo_tbitmap *brush = k->brush;
        if (k->zoom > 0 && (brush = zo_bitmap_copy(k->brush)) != nullptr)
            zo_bitmap_changesize(brush, zo_bitmap_getsizex(brush) << k->zoom,
                                 zo_bitmap_getsizey(brush) << k->zoom);
        if (brush) {
            kolvane_blit(mx - zo_bitmap_getsizex(brush) / 2, my - zo_bitmap_getsizey(brush) / 2,
                         brush);
            if (brush != k->brush)
                zo_bitmap_free(brush);
        }
    }
    if (k->flags & ZO_KOLVANE_COORDINATE) {
        char text[ZO_STR_SIZE] = "X=";
        zo_str_appenddec(text, zo_kolvane_getmousex());
        zo_str_append(text, " Y=");
        zo_str_appenddec(text, zo_kolvane_getmousey());
        const int32_t fh = zo_winbox_getfontsizey(KOLVANE_COORDFONT);
        const int32_t w = zo_str_getsize(text) * zo_winbox_getfontsizex(KOLVANE_COORDFONT);
        const int32_t y = my > sh / 2 ? 0 : sh - fh;
        zo_screen_drawbox(0, y, w, fh, 255, 0, 0, 0, ZO_BITMAP_COPY, 255, 255, 255, 255);
        zo_winbox_printfont(text, 0, y, KOLVANE_COORDFONT, KOLVANE_WHITE16);
    }
    zo_bitmap_setglobalflag(mask);
}

// A copy of the picture resampled to w x h drawn at the resource's screen corner + (2, 2).
static void kolvane_preview(const char *resource, zo_tbitmap *picture, int32_t w, int32_t h)
{
    zo_twbwindow *window = ptr_tkolvane->window;
    zo_tbitmap *copy = zo_bitmap_copy(picture);
    if (!copy)
        return;
    zo_bitmap_changesize(copy, w, h);
    kolvane_blit(zo_winbox_windowgetrealposxressource(window, resource) + 2,
                 zo_winbox_windowgetrealposyressource(window, resource) + 2, copy);
    zo_bitmap_free(copy);
}

void zo_kolvane_displaywindow()
{
    zo_tkolvane *k = ptr_tkolvane;
    if (k->bitmap) {
        zo_str_copy(k->nameedit, zo_bitmap_getname(k->bitmap));
        k->sizex = zo_bitmap_getsizex(k->bitmap);
        k->sizey = zo_bitmap_getsizey(k->bitmap);
        k->bitperpixel = zo_bitmap_getbitpixel(k->bitmap);
    }
    if (const char *name = zo_kolvane_getdrawmodename(k->drawmode))
        zo_str_copy(k->rendername, name);
    zo_kolvane_display();
    if (!k->window)
        return;
    zo_winbox_windowdisplay(k->window);
    if (k->bitmap)
        kolvane_preview("Picture", k->bitmap, KOLVANE_PICTUREPREVIEW, KOLVANE_PICTUREPREVIEW);
    if (k->brush)
        kolvane_preview("Brush", k->brush, KOLVANE_BRUSHPREVIEW, KOLVANE_BRUSHPREVIEW);
    for (int32_t n = 0; n < KOLVANE_NBPALETTE; n++) {
        char resource[ZO_STR_SIZE] = "Color";
        zo_str_appenddec(resource, n);
        int32_t a = 0, r = 0, g = 0, b = 0;
        if (k->bitmap)
            zo_bitmap_getpalette(k->bitmap, n, &a, &r, &g, &b);
        const int32_t x = zo_winbox_windowgetrealposxressource(k->window, resource);
        const int32_t y = zo_winbox_windowgetrealposyressource(k->window, resource);
        if (n == k->currentpalette) {
            zo_screen_drawbox(x, y, KOLVANE_SWATCH, KOLVANE_SWATCH, 255, 255, 255, 255,
                              ZO_BITMAP_COPY, 255, 255, 255, 255);
            zo_screen_drawbox(x + 2, y + 2, KOLVANE_SWATCH / 2, KOLVANE_SWATCH / 2, 255, r, g, b,
                              ZO_BITMAP_COPY, 255, 255, 255, 255);
        } else {
            zo_screen_drawbox(x, y, KOLVANE_SWATCH, KOLVANE_SWATCH, 255, r, g, b, ZO_BITMAP_COPY,
                              255, 255, 255, 255);
        }
    }
}

// ---------------------------------------------------------------------------
// View tools

// Shows the cursor until the left button is up, or the input ends.
static void kolvane_waitleftup()
{
    while (zo_mouse_getleftbutton() != 0 && !zo_mouse_isinputclosed())
        zo_mouse_displaydynamic();
}

// One pass of a view tool's loop: the view and the cursor drawn; false once the right
// button was pressed or the input ended.
static bool kolvane_viewpass()
{
    zo_kolvane_display();
    zo_mouse_displaydynamic();
    return zo_mouse_getrightbutton() != KOLVANE_BUTTONPRESSED && !zo_mouse_isinputclosed();
}

void zo_kolvane_shiftview()
{
    kolvane_waitleftup();
    while (kolvane_viewpass())
        if (zo_mouse_getleftbutton() != 0) {
            ptr_tkolvane->viewx -= zo_mouse_getdeltax();
            ptr_tkolvane->viewy -= zo_mouse_getdeltay();
        }
}

// The movement of one pass held to 1 - side .. side - 1, written back to the mouse.
static int32_t kolvane_limitmove(int32_t d, int32_t side)
{
    if (d <= -side)
        return 1 - side;
    if (d >= side)
        return side - 1;
    return d;
}

// Scrolls the picture by (dx, dy) with wrap-around through the scratch picture of the
// same size: columns first, then rows.
static void kolvane_wrap(zo_tbitmap *picture, zo_tbitmap *scratch, int32_t dx, int32_t dy)
{
    const int32_t w = zo_bitmap_getsizex(picture), h = zo_bitmap_getsizey(picture);
    auto block = [](zo_tbitmap *to, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t bw,
                    int32_t bh, zo_tbitmap *from) {
        if (bw > 0 && bh > 0)
            zo_bitmap_drawbitmapblock(to, x, y, sx, sy, bw, bh, from, ZO_BITMAP_COPY, 255, 255, 255,
                                      255);
    };
    if (dx < 0) {
        block(scratch, 0, 0, -dx, 0, w + dx, h, picture);
        block(scratch, w + dx, 0, 0, 0, -dx, h, picture);
    } else if (dx > 0) {
        block(scratch, dx, 0, 0, 0, w - dx, h, picture);
        block(scratch, 0, 0, w - dx, 0, dx, h, picture);
    }
    if (dx != 0)
        block(picture, 0, 0, 0, 0, w, h, scratch);
    if (dy < 0) {
        block(scratch, 0, 0, 0, -dy, w, h + dy, picture);
        block(scratch, 0, h + dy, 0, 0, w, -dy, picture);
    } else if (dy > 0) {
        block(scratch, 0, dy, 0, 0, w, h - dy, picture);
        block(scratch, 0, 0, 0, h - dy, w, dy, picture);
    }
    if (dy != 0)
        block(picture, 0, 0, 0, 0, w, h, scratch);
}

void zo_kolvane_shiftpicture()
{
    zo_tkolvane *k = ptr_tkolvane;
    zo_kolvane_recordundo();
    kolvane_waitleftup();
    if (!k->bitmap)
        return;
    zo_tbitmap *scratch = zo_bitmap_copy(k->bitmap);
    if (!scratch)
        return;
    const int32_t mask = zo_bitmap_getglobalflag();
    while (kolvane_viewpass()) {
        if (zo_mouse_getleftbutton() == 0)
            continue;
        const int32_t w = zo_bitmap_getsizex(k->bitmap), h = zo_bitmap_getsizey(k->bitmap);
        const int32_t dx = kolvane_limitmove(zo_mouse_getdeltax(), w);
        const int32_t dy = kolvane_limitmove(zo_mouse_getdeltay(), h);
        zo_mouse_setdeltax(dx);
        zo_mouse_setdeltay(dy);
        zo_bitmap_setglobalflag(KOLVANE_ALLCHANNELS);
        kolvane_wrap(k->bitmap, scratch, dx, dy);
        zo_bitmap_setglobalflag(mask);
    }
    zo_bitmap_free(scratch);
}

// ---------------------------------------------------------------------------
// Media viewer

static const char viewer_filter[] = "vid,kvx,kvq,tga,iff,pcx,bmp,dds,*";

enum {
    VIEWER_ZOOMED = 4, // the player's flag that scales large frames
    VIEWER_PICTURE = 0,
    VIEWER_VIDEO = 1,
};

// Any of the keys and buttons that would stop a player at once.
static bool viewer_stopinput()
{
    const int32_t typed = zo_keyboard_inkey();
    return typed == 27 || typed == 32 || typed == 13 || zo_keyboard_getkey(27) ||
           zo_keyboard_getkey(32) || zo_keyboard_getkey(13) || zo_joystick_getbutton(0, 0) ||
           zo_joystick_getbutton(0, 1) || zo_mouse_getleftbutton() || zo_mouse_getrightbutton();
}

// Shows a picture chunk file over the whole screen until a mouse button; other files
// show nothing.
static void viewer_picture(const char *file)
{
    zo_tbitmap *picture = zo_bitmap_load(file);
    if (!picture)
        return;
    zo_bitmap_changesize(picture, zo_screen_getsizex(), zo_screen_getsizey());
    kolvane_blit(0, 0, picture);
    zo_mouse_display();
    zo_bitmap_free(picture);
}

void zo_kolvane_viewpict()
{
    zo_tbitmap *content =
        zo_winbox_windowcreatebitmap("Media viewer", 204, 71, nullptr, zo_winbox_getcolor1(),
                                     zo_winbox_getcolor2(), zo_winbox_getcolor3());
    zo_twbwindow *w = zo_winbox_windowcreate("Media viewer", content, nullptr, 0, -1, -1);
    if (!w)
        return;
    int32_t zoom = 0, kind = VIEWER_PICTURE;
    char file[ZO_STR_SIZE] = "";
    zo_winbox_windowcreatecheckboxressource(w, "Zoomed", "Zoomed", 5, 15, VIEWER_ZOOMED, 0, &zoom,
                                            0);
    zo_winbox_windowcreatecheckboxressource(w, "Normal", "Normal", 5, 5, 0, 0, &zoom, 0);
    zo_winbox_windowcreatecharinputressource(w, "File", "File", 33, 38, 36, file, 0);
    zo_winbox_windowcreatebuttonressource(w, "Select", "Select", nullptr, 2, 37, 0, 0, 0);
    zo_winbox_windowcreatecheckboxressource(w, "View as picture", "View as picture", 125, 5, 0,
                                            VIEWER_PICTURE, &kind, 0);
    zo_winbox_windowcreatecheckboxressource(w, "View as video", "View as video", 125, 15, 0,
                                            VIEWER_VIDEO, &kind, 0);
    zo_winbox_windowcreategroupboxressource(w, "Groupbox1", "", 2, 2, 197, 21, 0);
    zo_winbox_windowcreatelineressource(w, "Line0", "", 2, 30, 202, 0);
    zo_winbox_windowcreatelineressource(w, "Line1", "", 2, 52, 202, 0);
    zo_winbox_windowcreatebuttonressource(w, "View", "View", nullptr, 2, 59, 0, 0, 0);
    zo_winbox_windowcreatebuttonressource(w, "Cancel", "Cancel", nullptr, 174, 59, 0, 0, 0);
    for (;;) {
        if (zo_winbox_windowtestressource(w, "Cancel"))
            break;
        if (zo_winbox_windowtestressource(w, "Select")) {
            zo_winbox_fileselect("Select bitmap file", viewer_filter, file, -1, -1);
            file[ZO_STR_SIZE - 1] = 0;
        }
        if (zo_winbox_windowtestressource(w, "View") && file[0]) {
            if (kind == VIEWER_PICTURE) {
                viewer_picture(file);
            } else if (kind == VIEWER_VIDEO) {
                do
                    zo_screen_flush();
                while (viewer_stopinput() && !zo_mouse_isinputclosed());
                zo_kolvane_viewvideo(file, "", 0, 0, zoom);
            }
        }
        zo_winbox_windowdisplay(w);
        int32_t px = -1, py = -1;
        if (zo_winbox_windowtest(w, &px, &py) != 0)
            break;
    }
    zo_winbox_windowkill(w);
}
