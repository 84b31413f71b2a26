// The 16-bit software screen: the display modes the platform driver offers, the mode
// in use, the screen buffer of R5 G6 B5 pixels (low byte first), and drawing into it.
#pragma once

#include <cstdint>

struct zo_tbitmap;
struct zo_tvub;

enum { ZO_SCREEN_NAMESIZE = 512 };

// One display mode; the buffers and the driver id belong to the driver, which alone
// gives them a meaning.
struct zo_tscreenmode {
    char drivername[ZO_SCREEN_NAMESIZE];
    int32_t sizex;
    int32_t sizey;
    int32_t bitpixel; // as the driver announces it; the buffer is always 16 bits
    void *buffer1;
    void *buffer2;
    int32_t driverid;
};

// The module's only state, all zero at program start. The buffer (sizex x sizey
// pixels of the current mode, row after row) is the driver's: it allocates and
// frees it on every mode change and hands it over with zo_screen_setbuffer.
struct zo_tscreenbase {
    int32_t currentmodeindex;
    zo_tscreenmode currentmode; // a copy; its sizes are what every operation clips to
    int32_t nbmode;
    zo_tscreenmode *mode;
    uint16_t *buffer;
};
extern zo_tscreenbase *const ptr_tscreenbase;

// Mode list. insertmode adds a mode unless one equal in all seven fields (name
// without case, buffers as addresses) is registered already.
void zo_screen_insertmode(int32_t sizex, int32_t sizey, int32_t bitpixel, int32_t driverid,
                          void *buffer1, void *buffer2, const char *drivername);
void zo_screen_freemode();
int32_t zo_screen_getnbmode();
int32_t zo_screen_getmodesizex(int32_t n); // 0 outside the list
int32_t zo_screen_getmodesizey(int32_t n);
int32_t zo_screen_getmodebitpixel(int32_t n);
void *zo_screen_getmodebuffer1(int32_t n); // null outside the list
void *zo_screen_getmodebuffer2(int32_t n);
char *zo_screen_getmodedrivername(int32_t n);
// Chooses a mode: index n when 0 <= n < count, else the exact size, depth and name,
// else the nearest size of that driver (depth preferred 16, 15, 32, 24), else mode 0;
// an empty name stands for the first mode's driver. The driver then installs a
// zeroed buffer of the new size.
void zo_screen_setmode(int32_t sizex, int32_t sizey, int32_t bitpixel, int32_t index,
                       const char *drivername);

// Current screen.
uint16_t *zo_screen_getbuffer();
void zo_screen_setbuffer(void *pixels);
int32_t zo_screen_getsizex();
int32_t zo_screen_getsizey();
int32_t zo_screen_getsize(); // bytes: sizex x sizey x 2 whatever the depth field says
int32_t zo_screen_getbitpixel();
void zo_screen_flush(); // the driver presents the buffer
void zo_screen_clear(); // black
// The pixel's channels (r5 << 3, g6 << 2, b5 << 3); black outside the screen.
void zo_screen_getpixel(int32_t x, int32_t y, int32_t *r, int32_t *g, int32_t *b);
// Copies the screen area at (x, y) of the picture's size into the picture through
// zo_bitmap_drawpixel in copy mode; what lies outside the screen comes out black.
void zo_screen_capturebitmap(int32_t x, int32_t y, zo_tbitmap *picture);

// Drawing, clipped to the screen, in the blend modes 0 to 9 of pictures with the
// four channel factors in 256ths (normalised: 193..255 gain 1, above 255 is 256),
// colours clamped to 0..255. A mode outside 0..9 draws nothing, except drawpixel,
// which draws it as a copy. The zoomed blit uses its factors unchanged.
void zo_screen_drawpixel(int32_t x, int32_t y, int32_t a, int32_t r, int32_t g, int32_t b,
                         int32_t mode, int32_t fa, int32_t fr, int32_t fg, int32_t fb);
// Through n + 1 points for n its longer side, so the far end is never drawn.
void zo_screen_drawline(float x1, float y1, float x2, float y2, int32_t a, int32_t r, int32_t g,
                        int32_t b, int32_t mode, int32_t fa, int32_t fr, int32_t fg, int32_t fb);
// Columns x to x + w - 1, rows y to y + h - 1; negative sizes draw left and upward.
void zo_screen_drawbox(int32_t x, int32_t y, int32_t w, int32_t h, int32_t a, int32_t r, int32_t g,
                       int32_t b, int32_t mode, int32_t fa, int32_t fr, int32_t fg, int32_t fb);
// Blits of pictures of 8, 16, 24 or 32 bits (brought raw first). Screen pixel (d, e)
// of a block blit shows source pixel (srcx + d - x, srcy + e - y), clipped to both.
void zo_screen_drawbitmap(int32_t x, int32_t y, zo_tbitmap *picture, int32_t mode, int32_t fa,
                          int32_t fr, int32_t fg, int32_t fb);
void zo_screen_drawbitmapblock(int32_t x, int32_t y, int32_t srcx, int32_t srcy, int32_t w,
                               int32_t h, zo_tbitmap *picture, int32_t mode, int32_t fa, int32_t fr,
                               int32_t fg, int32_t fb);
// Samples the source in 20.12 fixed point: steps (srcw << 12) / w and (srch << 12) / h.
void zo_screen_drawbitmapzoom(int32_t x, int32_t y, int32_t w, int32_t h, int32_t srcx,
                              int32_t srcy, int32_t srcw, int32_t srch, zo_tbitmap *picture,
                              int32_t mode, int32_t fa, int32_t fr, int32_t fg, int32_t fb);

// Script registration (37 names).
void zo_screen_ginstall(zo_tvub *script);
