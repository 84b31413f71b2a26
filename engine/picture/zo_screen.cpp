// The software screen's mode list, the choice of a mode, and the current screen: its
// buffer, sizes, flush, clear, pixel read and capture into a picture.
#include "engine/picture/zo_screen.h"

#include "engine/data/zo_array.h"
#include "engine/data/zo_str.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_dsp.h"
#include "engine/kernel/zo_sys.h"
#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_bitmap.h"

// Static storage starts zeroed: until a mode is set and a buffer given, the size functions answer
// 0, clearing does nothing and pixels read as black.
static zo_tscreenbase screen_state;
zo_tscreenbase *const ptr_tscreenbase = &screen_state;

static const char screen_source[] = "zo_screen";

// The one range check behind the mode getters, which turn its null into 0 or null. The pointer
// leads into the mode array, so it must not be kept across an insertion or a free.
static zo_tscreenmode *screen_mode(int32_t n)
{
    if (n < 0 || n >= screen_state.nbmode)
        return nullptr;
    return &screen_state.mode[n];
}

void zo_screen_insertmode(int32_t sizex, int32_t sizey, int32_t bitpixel, int32_t driverid,
                          void *buffer1, void *buffer2, const char *drivername)
{
    // A mode equal in all seven fields is skipped, so listing the same modes again leaves the list
    // as it is. A null driver name compares as an empty one.
    for (int32_t i = 0; i < screen_state.nbmode; i++) {
        const zo_tscreenmode &m = screen_state.mode[i];
        if (m.sizex == sizex && m.sizey == sizey && m.bitpixel == bitpixel &&
            m.driverid == driverid && m.buffer1 == buffer1 && m.buffer2 == buffer2 &&
            zo_str_cmpcase(m.drivername, drivername ? drivername : "") == 0)
            return;
    }
    void *cells = screen_state.mode;
    // Inserting at position nbmode appends, so the indexes of earlier modes stay the same.
    auto *m = static_cast<zo_tscreenmode *>(
        zo_array_insertcelldebug(&screen_state.nbmode, &cells, (int32_t)sizeof(zo_tscreenmode),
                                 screen_state.nbmode, screen_source, __LINE__));
    // The insertion works on a local copy of the array pointer, which it may change, so the field
    // must take it back before the list is used again.
    screen_state.mode = static_cast<zo_tscreenmode *>(cells);
    if (!m)
        return;
    zo_str_copy(m->drivername, drivername);
    m->sizex = sizex;
    m->sizey = sizey;
    m->bitpixel = bitpixel;
    m->buffer1 = buffer1;
    m->buffer2 = buffer2;
    m->driverid = driverid;
}

// The current mode is a copy, so its sizes can still be read after the list is gone.
void zo_screen_freemode()
{
    void *cells = screen_state.mode;
    zo_array_freedebug(&screen_state.nbmode, &cells, screen_source, __LINE__);
    screen_state.mode = nullptr;
    screen_state.nbmode = 0;
}

int32_t zo_screen_getnbmode()
{
    return screen_state.nbmode;
}

int32_t zo_screen_getmodesizex(int32_t n)
{
    const zo_tscreenmode *m = screen_mode(n);
    return m ? m->sizex : 0;
}

int32_t zo_screen_getmodesizey(int32_t n)
{
    const zo_tscreenmode *m = screen_mode(n);
    return m ? m->sizey : 0;
}

int32_t zo_screen_getmodebitpixel(int32_t n)
{
    const zo_tscreenmode *m = screen_mode(n);
    return m ? m->bitpixel : 0;
}

void *zo_screen_getmodebuffer1(int32_t n)
{
    const zo_tscreenmode *m = screen_mode(n);
    return m ? m->buffer1 : nullptr;
}

void *zo_screen_getmodebuffer2(int32_t n)
{
    const zo_tscreenmode *m = screen_mode(n);
    return m ? m->buffer2 : nullptr;
}

// The name lies inside the mode's cell, so the pointer holds only until the list changes.
char *zo_screen_getmodedrivername(int32_t n)
{
    zo_tscreenmode *m = screen_mode(n);
    return m ? m->drivername : nullptr;
}

// At an equal distance, whether a mode of depth candidate displaces the best one:
// the preference runs 16, 15, 32, 24; other depths keep their place.
static bool screen_preferdepth(int32_t best, int32_t candidate)
{
    // A best of 24 gives way to 32, and 32 to 16; nothing displaces 16, which falls under default.
    switch (best) {
    case 15:
        return candidate == 16;
    case 32:
        return candidate == 15 || candidate == 16;
    case 24:
        return candidate == 16 || candidate == 15 || candidate == 32;
    default:
        return false;
    }
}

// An exact match of size, depth and driver wins at once. Otherwise the driver's modes compete by
// squared distance in size, where the requested depth no longer counts.
static int32_t screen_choosemode(int32_t sizex, int32_t sizey, int32_t bitpixel, const char *name)
{
    for (int32_t i = 0; i < screen_state.nbmode; i++) {
        const zo_tscreenmode &m = screen_state.mode[i];
        if (m.sizex == sizex && m.sizey == sizey && m.bitpixel == bitpixel &&
            zo_str_cmpcase(m.drivername, name) == 0)
            return i;
    }
    int32_t chosen = -1;
    int32_t best = 2147483647;
    for (int32_t i = 0; i < screen_state.nbmode; i++) {
        const zo_tscreenmode &m = screen_state.mode[i];
        if (zo_str_cmpcase(m.drivername, name) != 0)
            continue;
        // 32-bit arithmetic as the distance is defined, wrapping included
        uint32_t dx = (uint32_t)sizex - (uint32_t)m.sizex;
        uint32_t dy = (uint32_t)sizey - (uint32_t)m.sizey;
        // Asked for 800 by 600, a 640 by 480 mode gives 160 * 160 + 120 * 120 = 40000 and a 1024
        // by 768 mode gives 78400, so the smaller mode is chosen.
        int32_t d = (int32_t)(dx * dx + dy * dy);
        if (d < best) {
            best = d;
            chosen = i;
        } else if (d == best && chosen >= 0 &&
                   screen_preferdepth(screen_state.mode[chosen].bitpixel, m.bitpixel)) {
            chosen = i;
        }
    }
    // When no mode has the driver name, mode 0 is taken, whatever its driver.
    return chosen < 0 ? 0 : chosen;
}

void zo_screen_setmode(int32_t sizex, int32_t sizey, int32_t bitpixel, int32_t index,
                       const char *drivername)
{
    // The default name and the fallback to mode 0 below both need at least one mode.
    if (screen_state.nbmode <= 0)
        return;
    if (index < -1 || index >= screen_state.nbmode)
        index = -1;
    char name[ZO_SCREEN_NAMESIZE];
    zo_str_copy(name, drivername && drivername[0] ? drivername : screen_state.mode[0].drivername);
    // A valid index decides alone; size, depth and driver name are then ignored.
    int32_t chosen = index != -1 ? index : screen_choosemode(sizex, sizey, bitpixel, name);
    // The copy is made before the driver call, so code that asks for the screen size during the
    // switch already gets the new one. The mouse clipping is reset last, once mode and index are
    // both in place.
    screen_state.currentmode = screen_state.mode[chosen];
    zo_driver_screensetmode(chosen);
    screen_state.currentmodeindex = chosen;
    zo_mouse_resetclipping();
}

uint16_t *zo_screen_getbuffer()
{
    return screen_state.buffer;
}

void zo_screen_setbuffer(void *pixels)
{
    // Only the pointer is kept. The block must cover the current mode's sizex * sizey pixels of 16
    // bits, because clearing and pixel reads take their limits from the mode.
    screen_state.buffer = static_cast<uint16_t *>(pixels);
}

int32_t zo_screen_getsizex()
{
    return screen_state.currentmode.sizex;
}

int32_t zo_screen_getsizey()
{
    return screen_state.currentmode.sizey;
}

int32_t zo_screen_getsize()
{
    // In bytes, at two per pixel whatever the mode's bitpixel says: 640 by 480 gives 614400.
    return screen_state.currentmode.sizex * screen_state.currentmode.sizey * 2;
}

int32_t zo_screen_getbitpixel()
{
    return screen_state.currentmode.bitpixel;
}

void zo_screen_flush()
{
    zo_driver_screenflush2d();
}

void zo_screen_clear()
{
    if (screen_state.buffer)
        zo_dsp_fill(screen_state.buffer, 0, zo_screen_getsize());
}

void zo_screen_getpixel(int32_t x, int32_t y, int32_t *r, int32_t *g, int32_t *b)
{
    const zo_tscreenmode &m = screen_state.currentmode;
    int32_t cr = 0, cg = 0, cb = 0;
    // As unsigned values negative coordinates become huge, so one comparison per axis rejects both
    // sides.
    if (screen_state.buffer && (uint32_t)x < (uint32_t)m.sizex && (uint32_t)y < (uint32_t)m.sizey) {
        const uint8_t *p =
            reinterpret_cast<const uint8_t *>(screen_state.buffer) + ((int64_t)y * m.sizex + x) * 2;
        // Red has the top 5 bits, green the middle 6 and blue the low 5. The shifts leave the low
        // bits 0, so white 0xFFFF reads as 248, 252, 248.
        int32_t v = (int32_t)zo_sys_getle16(p);
        cr = (v >> 11) << 3;
        cg = ((v >> 5) & 63) << 2;
        cb = (v & 31) << 3;
    }
    // Each output may be null, and a pixel outside the screen or without a buffer gives 0, 0, 0.
    if (r)
        *r = cr;
    if (g)
        *g = cg;
    if (b)
        *b = cb;
}

void zo_screen_capturebitmap(int32_t x, int32_t y, zo_tbitmap *picture)
{
    if (!picture)
        return;
    // The picture's size sets the area read, starting at (x, y). Parts beyond the screen edge are
    // drawn as black with alpha 255, not skipped.
    for (int32_t i = 0; i < picture->sizey; i++)
        for (int32_t j = 0; j < picture->sizex; j++) {
            int32_t r, g, b;
            zo_screen_getpixel(x + j, y + i, &r, &g, &b);
            zo_bitmap_drawpixel(picture, j, i, 255, r, g, b, 0, 255, 255, 255, 255);
        }
}
