// The screen pointer: its state record with the clipping box, the button code space,
// the idle time, and the cursor (a picture or the built-in arrow) drawn into the
// software screen with the screen under it saved and restored.
#include "engine/media/zo_mouse.h"

#include "engine/kernel/zo_driver.h"
#include "engine/media/zo_keyboard.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "engine/script/zo_vubwrap.h"
#include "platform/wii/zo_lowdriver.h"

#include <cstring>

// Combines three jobs on one record: input state with clipping, an idle time that reads of
// activity set back to 0, and a cursor drawn into the screen. Drawing works in pairs:
// zo_mouse_setarrow saves what lies under the cursor and draws it, zo_mouse_resetarrow puts the
// saved pixels back, and position, offset and picture must stay the same in between.
// zo_mouse_display repeats this pair until a button is pressed, while zo_mouse_displaydynamic does
// it once per call for programs with their own loop. Both look for input by comparing the record
// with the position they drew at.
static zo_tmouse mouse_state;
// Gives other modules the record itself. Writes through it skip the clipping done by the position
// setters.
zo_tmouse *const ptr_tmouse = &mouse_state;

// Both values are nonzero because 0 marks a see-through pixel of the arrow. Drawn as 5-6-5 words,
// the outline is almost black (blue 8) and the fill almost white (248, 252, 248).
enum : uint32_t { MOUSE_O = 0x0001u, MOUSE_F = 0xFFFFFFFFu };

// The arrow's pixels (o outline, # fill), then its save area.
uint32_t zo_mouse_arrow[2][ZO_MOUSE_ARROWSIZEY][ZO_MOUSE_ARROWSIZEX] = {{
    {MOUSE_O, 0, 0, 0, 0, 0, 0, 0},                                           // o.......
    {MOUSE_O, MOUSE_O, 0, 0, 0, 0, 0, 0},                                     // oo......
    {MOUSE_O, MOUSE_F, MOUSE_O, 0, 0, 0, 0, 0},                               // o#o.....
    {MOUSE_O, MOUSE_F, MOUSE_F, MOUSE_O, 0, 0, 0, 0},                         // o##o....
    {MOUSE_O, MOUSE_F, MOUSE_F, MOUSE_F, MOUSE_O, 0, 0, 0},                   // o###o...
    {MOUSE_O, MOUSE_F, MOUSE_F, MOUSE_F, MOUSE_F, MOUSE_O, 0, 0},             // o####o..
    {MOUSE_O, MOUSE_F, MOUSE_F, MOUSE_F, MOUSE_F, MOUSE_F, MOUSE_O, 0},       // o#####o.
    {MOUSE_O, MOUSE_F, MOUSE_F, MOUSE_F, MOUSE_F, MOUSE_F, MOUSE_F, MOUSE_O}, // o######o
    {MOUSE_O, MOUSE_F, MOUSE_F, MOUSE_F, MOUSE_F, MOUSE_F, MOUSE_O, 0},       // o#####o.
    {MOUSE_O, MOUSE_F, MOUSE_O, MOUSE_O, MOUSE_O, MOUSE_F, MOUSE_O, 0},       // o#ooo#o.
    {MOUSE_O, MOUSE_O, 0, 0, MOUSE_O, MOUSE_F, MOUSE_F, MOUSE_O},             // oo..o##o
    {0, 0, 0, 0, 0, MOUSE_O, MOUSE_O, 0},                                     // .....oo.
}};

void zo_mouse_install()
{
    // Resets the pointer to the capture picture without freeing it, so zo_mouse_uninstall has to
    // come first where one exists. The clipping box is reset too and has to be fitted to the
    // screen afterwards.
    mouse_state = zo_tmouse();
}

void zo_mouse_uninstall()
{
    // Freed before the record is reset, since the reset drops the pointer to it. The cursor
    // picture is not freed here and stays with whoever set it.
    zo_bitmap_free(mouse_state.backgroundbitmap);
    mouse_state = zo_tmouse();
}

// Puts the two ends in order, then limits both to 0..limit. Limiting keeps the order, so the
// result is a valid range: 900 and -5 with limit 639 become 0 and 639.
static void mouse_order(int32_t *lo, int32_t *hi, int32_t limit)
{
    if (*lo > *hi) {
        int32_t t = *lo;
        *lo = *hi;
        *hi = t;
    }
    for (int32_t *v : {lo, hi}) {
        if (*v < 0)
            *v = 0;
        if (*v > limit)
            *v = limit;
    }
}

// The ends come in pairs per axis, not corner by corner. The pointer itself is not moved: a
// position outside the new box stays there until it is next set.
void zo_mouse_setclipping(int32_t x1, int32_t x2, int32_t y1, int32_t y2, int32_t z1, int32_t z2)
{
    // The screen size is read at the time of the call, so a later change of size does not reach
    // the box by itself.
    mouse_order(&x1, &x2, zo_screen_getsizex() - 1);
    mouse_order(&y1, &y2, zo_screen_getsizey() - 1);
    mouse_order(&z1, &z2, ZO_MOUSE_MAXZ);
    mouse_state.clippingxmin = x1;
    mouse_state.clippingxmax = x2;
    mouse_state.clippingymin = y1;
    mouse_state.clippingymax = y2;
    mouse_state.clippingzmin = z1;
    mouse_state.clippingzmax = z2;
}

void zo_mouse_resetclipping()
{
    // More than the box is reset: position, movement and buttons go to 0 as well. The idle time
    // and the cursor settings are kept.
    zo_tmouse &m = mouse_state;
    m.posx = m.posy = m.posz = 0;
    m.deltax = m.deltay = m.deltaz = 0;
    m.clippingxmin = m.clippingymin = m.clippingzmin = 0;
    m.clippingxmax = zo_screen_getsizex() - 1;
    m.clippingymax = zo_screen_getsizey() - 1;
    m.clippingzmax = ZO_MOUSE_MAXZ;
    m.leftbutton = m.middlebutton = m.rightbutton = 0;
}

// Plain reads of the state record.
#define MOUSE_READWORDS(X)                                                                         \
    X(clippingxmin)                                                                                \
    X(clippingxmax)                                                                                \
    X(clippingymin)                                                                                \
    X(clippingymax)                                                                                \
    X(clippingzmin)                                                                                \
    X(clippingzmax)                                                                                \
    X(posx)                                                                                        \
    X(posy)                                                                                        \
    X(posz)
// These getters leave the idle time alone, unlike those for movement and buttons further down, so
// asking for the position does not count as activity.
#define GEN_MOUSE_READ(word)                                                                       \
    int32_t zo_mouse_get##word()                                                                   \
    {                                                                                              \
        return mouse_state.word;                                                                   \
    }
MOUSE_READWORDS(GEN_MOUSE_READ)
#undef GEN_MOUSE_READ

// Raised to the minimum first, then lowered to the maximum.
static int32_t mouse_clamp(int32_t v, int32_t lo, int32_t hi)
{
    if (v < lo)
        v = lo;
    if (v > hi)
        v = hi;
    return v;
}

// A position set is clamped into its axis' clipping range.
#define GEN_MOUSE_SETPOS(axis)                                                                     \
    void zo_mouse_setpos##axis(int32_t v)                                                          \
    {                                                                                              \
        mouse_state.pos##axis =                                                                    \
            mouse_clamp(v, mouse_state.clipping##axis##min, mouse_state.clipping##axis##max);      \
    }
// With an x range of 0..639, setting 700 stores 639. The movement words are not changed by this.
GEN_MOUSE_SETPOS(x)
GEN_MOUSE_SETPOS(y)
GEN_MOUSE_SETPOS(z)
#undef GEN_MOUSE_SETPOS

// A read that finds activity resets the idle time.
static int32_t mouse_active(int32_t v)
{
    if (v != 0)
        zo_mouse_resetpower();
    return v;
}

// The movement and button words: read through the idle time, written as given.
#define MOUSE_ACTIVEWORDS(X)                                                                       \
    X(deltax)                                                                                      \
    X(deltay)                                                                                      \
    X(deltaz)                                                                                      \
    X(leftbutton)                                                                                  \
    X(middlebutton)                                                                                \
    X(rightbutton)
// Unlike the positions, these words are stored without any limit. Setting one leaves the idle time
// alone, and it is the later nonzero read that resets it.
#define GEN_MOUSE_ACTIVE(word)                                                                     \
    int32_t zo_mouse_get##word()                                                                   \
    {                                                                                              \
        return mouse_active(mouse_state.word);                                                     \
    }                                                                                              \
    void zo_mouse_set##word(int32_t v)                                                             \
    {                                                                                              \
        mouse_state.word = v;                                                                      \
    }
MOUSE_ACTIVEWORDS(GEN_MOUSE_ACTIVE)
#undef GEN_MOUSE_ACTIVE

// The movement word and the button of each code of the pointer's code space.
static int32_t *mouse_codeword(int32_t code)
{
    zo_tmouse &m = mouse_state;
    // Codes 0 to 5 come in pairs for y, x and z, the even one for the negative direction and the
    // odd one for the positive. Both codes of a pair share a word. Codes 6 to 8 are the left,
    // middle and right button. The axis order is that of the joystick's codes.
    int32_t *words[9] = {&m.deltay, &m.deltay,     &m.deltax,       &m.deltax,     &m.deltaz,
                         &m.deltaz, &m.leftbutton, &m.middlebutton, &m.rightbutton};
    return uint32_t(code) < 9 ? words[code] : nullptr;
}

// With deltay at -12, code 0 answers 12 and code 1 answers 0. A button answers 255 whether its
// word is 1 or 2. The movement amounts are not limited to 255.
int32_t zo_mouse_getbutton(int32_t code)
{
    int32_t *w = mouse_codeword(code);
    if (!w)
        return 0;
    int32_t v = *w;
    if (code >= 6)
        v = v != 0 ? 255 : 0;
    else if (code & 1)
        v = v > 0 ? v : 0;
    else
        v = v < 0 ? -v : 0;
    // Uses the answer and not the raw word, so movement in the other direction does not reset the
    // idle time here.
    return mouse_active(v);
}

void zo_mouse_setbutton(int32_t code, int32_t value)
{
    int32_t *w = mouse_codeword(code);
    if (!w)
        return;
    // Movement is stored with the sign of its half: code 2 with 15 sets deltax to -15. The two
    // codes of an axis overwrite each other.
    if (code < 6) {
        *w = (code & 1) ? value : -value;
        return;
    }
    // For buttons the value is not looked at. A call moves the word from 0 to 1, a fresh press,
    // and a further call moves it to 2, held. mouse_anypressed relies on this difference. The way
    // back to 0 is through the button's own setter.
    if (*w != 0) {
        *w = 2;
        zo_mouse_resetpower();
    } else {
        *w = 1;
    }
}

void zo_mouse_resetpower()
{
    // The idle time grows in zo_mouse_displaydynamic. The keyboard and joystick reads call this
    // too, so activity on them keeps the pointer from going idle.
    mouse_state.power = 0;
}

int32_t zo_mouse_isinputclosed()
{
    return zo_lowdriver_isinputclosed();
}

// Keeps the pointer to the picture, so the picture must stay alive until another is set. A null
// picture brings back the built-in arrow. Changing the cursor while it is drawn would leave the
// saved screen unusable, as the capture picture is replaced here.
void zo_mouse_setcursorbitmap(zo_tbitmap *picture, int32_t drawtype)
{
    if (picture)
        zo_bitmap_crunch(picture, 0);
    mouse_state.cursorbitmap = picture;
    mouse_state.cursordrawtype = drawtype;
    // The old capture goes first because its size belonged to the old cursor. The new one is made
    // exactly as large as the new picture, which is what the restore relies on.
    zo_bitmap_free(mouse_state.backgroundbitmap);
    mouse_state.backgroundbitmap = nullptr;
    if (picture)
        mouse_state.backgroundbitmap =
            zo_bitmap_create("Capture", picture->sizex, picture->sizey, 16);
}

zo_tbitmap *zo_mouse_getcursorbitmap()
{
    return mouse_state.cursorbitmap;
}

int32_t zo_mouse_getcursordrawtype()
{
    return mouse_state.cursordrawtype;
}

void zo_mouse_getcursoroffset(int32_t *x, int32_t *y)
{
    // Either pointer may be null when the caller wants one value.
    if (x)
        *x = mouse_state.cursoroffsetx;
    if (y)
        *y = mouse_state.cursoroffsety;
}

void zo_mouse_setcursoroffset(int32_t x, int32_t y)
{
    // The offset is taken from the pointer position when drawing: with (8, 8) and the pointer at
    // (100, 100), the picture's corner lands on (92, 92).
    mouse_state.cursoroffsetx = x;
    mouse_state.cursoroffsety = y;
}

// Draws a 5-6-5 word in the low 16 bits as an opaque screen pixel.
static void mouse_drawword(int32_t x, int32_t y, uint32_t w)
{
    // Shifts each field to the top of its byte and leaves the low bits 0, so 0xFFFF becomes 248,
    // 252, 248.
    zo_screen_drawpixel(x, y, 255, int32_t((w >> 8) & 0xF8), int32_t((w >> 3) & 0xFC),
                        int32_t((w << 3) & 0xF8), 0, 255, 255, 255, 255);
}

// The arrow's area at (x, y) cut at the screen's right and bottom edges.
static void mouse_arrowarea(int32_t x, int32_t y, int32_t *w, int32_t *h)
{
    *w = ZO_MOUSE_ARROWSIZEX;
    *h = ZO_MOUSE_ARROWSIZEY;
    // On a screen 640 wide, x = 636 leaves 4 columns. For a position beyond the edge the result is
    // 0 or negative, and the loops of the callers then do not run.
    if (x >= zo_screen_getsizex() - ZO_MOUSE_ARROWSIZEX)
        *w = zo_screen_getsizex() - x;
    if (y >= zo_screen_getsizey() - ZO_MOUSE_ARROWSIZEY)
        *h = zo_screen_getsizey() - y;
}

void zo_mouse_setarrow(int32_t x, int32_t y)
{
    x -= mouse_state.cursoroffsetx;
    y -= mouse_state.cursoroffsety;
    if (mouse_state.cursorbitmap) {
        // The capture must come before the drawing, otherwise the cursor itself would be saved and
        // put back later as background.
        if (mouse_state.backgroundbitmap)
            zo_screen_capturebitmap(x, y, mouse_state.backgroundbitmap);
        zo_screen_drawbitmap(x, y, mouse_state.cursorbitmap, mouse_state.cursordrawtype, 255, 255,
                             255, 255);
        return;
    }
    int32_t w, h;
    mouse_arrowarea(x, y, &w, &h);
    for (int32_t i = 0; i < h; i++) {
        for (int32_t j = 0; j < w; j++) {
            int32_t r, g, b;
            // Each pixel is read before the arrow is drawn on it. Pixels under see-through places
            // are saved as well, because the restore writes the whole rectangle.
            zo_screen_getpixel(x + j, y + i, &r, &g, &b);
            // Packs to 5-6-5: (200, 100, 50) becomes 0xCB26. mouse_drawword turns that back into
            // (200, 100, 48), so the bits dropped here do not return.
            zo_mouse_arrow[1][i][j] =
                uint32_t(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | ((b & 0xFF) >> 3));
            if (zo_mouse_arrow[0][i][j] != 0)
                mouse_drawword(x + j, y + i, zo_mouse_arrow[0][i][j]);
        }
    }
}

// Must be called with the position given to zo_mouse_setarrow, since the offset and the cut at the
// edges are worked out anew rather than remembered.
void zo_mouse_resetarrow(int32_t x, int32_t y)
{
    x -= mouse_state.cursoroffsetx;
    y -= mouse_state.cursoroffsety;
    if (mouse_state.cursorbitmap) {
        // Without a capture picture nothing was saved, so the drawn cursor is left standing.
        if (mouse_state.backgroundbitmap)
            zo_screen_drawbitmap(x, y, mouse_state.backgroundbitmap, 0, 255, 255, 255, 255);
        return;
    }
    int32_t w, h;
    mouse_arrowarea(x, y, &w, &h);
    for (int32_t i = 0; i < h; i++)
        for (int32_t j = 0; j < w; j++)
            mouse_drawword(x + j, y + i, zo_mouse_arrow[1][i][j]);
}

static bool mouse_anypressed()
{
    const zo_tmouse &m = mouse_state;
    // 1 is a fresh press. A button that is merely held has 2 and does not count, so a press left
    // over from before does not end zo_mouse_display at once.
    return m.leftbutton == 1 || m.middlebutton == 1 || m.rightbutton == 1;
}

static bool mouse_anydown()
{
    const zo_tmouse &m = mouse_state;
    // Counts held buttons too, as these still mean that someone is using the pointer.
    return m.leftbutton != 0 || m.middlebutton != 0 || m.rightbutton != 0;
}

// Blocks until a button is freshly pressed or the input closes. Each round draws the cursor, shows
// it, waits for a change, and takes the cursor away before drawing it at the new place.
void zo_mouse_display()
{
    for (;;) {
        // Copies, because polling changes the record while the cursor has to be removed where it
        // was drawn.
        int32_t x = mouse_state.posx, y = mouse_state.posy;
        zo_mouse_setarrow(x, y);
        mouse_state.power = 0;
        zo_screen_flush();
        // the flush polls input too, so what it brought counts before any further poll
        while (mouse_state.posx == x && mouse_state.posy == y && !mouse_anypressed()) {
            // With the input closed neither a move nor a press can be waited for, so this is the
            // way out of the loop. The cursor is removed first, as on the other exit.
            if (zo_mouse_isinputclosed()) {
                zo_mouse_resetarrow(x, y);
                return;
            }
            zo_driver_readinput();
        }
        // Restores the software screen without another flush, so the display still shows the
        // cursor until the caller flushes.
        zo_mouse_resetarrow(x, y);
        if (mouse_anypressed())
            return;
    }
}

// Peeks at the typed-key stream: the key is pushed back for whoever reads it.
static int32_t mouse_peekkey()
{
    // Reading empties the slot and the next call fills it again, with 0 when there was no key. The
    // peek has side effects: the key becomes the last key, and a nonzero one resets the idle time.
    int32_t k = zo_keyboard_inkey();
    zo_keyboard_outkey(k);
    return k;
}

// Does one frame and returns, so the caller's loop goes on. The cursor is visible in the flushed
// image alone: it is removed right after the flush, and the caller can draw the next frame on a
// screen without it.
void zo_mouse_displaydynamic()
{
    int32_t x = mouse_state.posx, y = mouse_state.posy;
    zo_mouse_setarrow(x, y);
    zo_screen_flush();
    zo_mouse_resetarrow(x, y);
    int32_t k = mouse_peekkey();
    // Position changes count if they happened since the top of this call, for example during the
    // flush.
    if (mouse_state.posx != x || mouse_state.posy != y || mouse_anydown() || k != 0) {
        mouse_state.power = 0;
        return;
    }
    // While the idle time is below the limit, each quiet call adds the driver's timer value and
    // returns without further polling.
    if (mouse_state.power < ZO_MOUSE_IDLEPOLLTIME) {
        mouse_state.power += zo_driver_gettimer();
        return;
    }
    // Once idle, a call polls the input up to ZO_MOUSE_IDLEPOLLCOUNT times and stops at the first
    // activity. A move or a button does not clear the idle time here, whereas a key does so
    // through zo_keyboard_inkey.
    for (int32_t n = 0; n < ZO_MOUSE_IDLEPOLLCOUNT; n++) {
        zo_driver_readinput();
        k = mouse_peekkey();
        if (mouse_state.posx != x || mouse_state.posy != y || mouse_anydown() || k != 0)
            break;
    }
}

static const char zo_mouse_scriptsource[] = "zo_mouse";

// The argument letters follow the parameters: six "i" for the clipping ends, "p" for the picture,
// "I" for the two integers that are answered through pointers. zo_mouse_setarrow,
// zo_mouse_resetarrow and zo_mouse_isinputclosed have no row, so this table does not offer them to
// scripts.
#define ZO_MOUSE_SCRIPT(X)                                                                         \
    X(ginstall, zo_mouse_ginstall, "o", INT)                                                       \
    X(install, zo_mouse_install, "", INT)                                                          \
    X(uninstall, zo_mouse_uninstall, "", INT)                                                      \
    X(setclipping, zo_mouse_setclipping, "iiiiii", INT)                                            \
    X(resetclipping, zo_mouse_resetclipping, "", INT)                                              \
    X(getclippingxmin, zo_mouse_getclippingxmin, "", INT)                                          \
    X(getclippingxmax, zo_mouse_getclippingxmax, "", INT)                                          \
    X(getclippingymin, zo_mouse_getclippingymin, "", INT)                                          \
    X(getclippingymax, zo_mouse_getclippingymax, "", INT)                                          \
    X(getclippingzmin, zo_mouse_getclippingzmin, "", INT)                                          \
    X(getclippingzmax, zo_mouse_getclippingzmax, "", INT)                                          \
    X(getposx, zo_mouse_getposx, "", INT)                                                          \
    X(setposx, zo_mouse_setposx, "i", INT)                                                         \
    X(getposy, zo_mouse_getposy, "", INT)                                                          \
    X(setposy, zo_mouse_setposy, "i", INT)                                                         \
    X(getposz, zo_mouse_getposz, "", INT)                                                          \
    X(setposz, zo_mouse_setposz, "i", INT)                                                         \
    X(getdeltax, zo_mouse_getdeltax, "", INT)                                                      \
    X(setdeltax, zo_mouse_setdeltax, "i", INT)                                                     \
    X(getdeltay, zo_mouse_getdeltay, "", INT)                                                      \
    X(setdeltay, zo_mouse_setdeltay, "i", INT)                                                     \
    X(getdeltaz, zo_mouse_getdeltaz, "", INT)                                                      \
    X(setdeltaz, zo_mouse_setdeltaz, "i", INT)                                                     \
    X(getleftbutton, zo_mouse_getleftbutton, "", INT)                                              \
    X(setleftbutton, zo_mouse_setleftbutton, "i", INT)                                             \
    X(getmiddlebutton, zo_mouse_getmiddlebutton, "", INT)                                          \
    X(setmiddlebutton, zo_mouse_setmiddlebutton, "i", INT)                                         \
    X(getrightbutton, zo_mouse_getrightbutton, "", INT)                                            \
    X(setrightbutton, zo_mouse_setrightbutton, "i", INT)                                           \
    X(getbutton, zo_mouse_getbutton, "i", INT)                                                     \
    X(setbutton, zo_mouse_setbutton, "ii", INT)                                                    \
    X(display, zo_mouse_display, "", INT)                                                          \
    X(displaydynamic, zo_mouse_displaydynamic, "", INT)                                            \
    X(resetpower, zo_mouse_resetpower, "", INT)                                                    \
    X(setcursorbitmap, zo_mouse_setcursorbitmap, "pi", INT)                                        \
    X(getcursorbitmap, zo_mouse_getcursorbitmap, "", VOID)                                         \
    X(getcursordrawtype, zo_mouse_getcursordrawtype, "", INT)                                      \
    X(getcursoroffset, zo_mouse_getcursoroffset, "II", INT)                                        \
    X(setcursoroffset, zo_mouse_setcursoroffset, "ii", INT)

#define GEN_ZO_MOUSE_DEFINE(name, fn, kinds, kind)                                                 \
    ZO_VUBWRAP_DEFINE(mouse, zo_mouse_scriptsource, name, fn, kinds)
// First use of the list: one wrapper per row. The table below is the second use and needs these
// names to exist.
ZO_MOUSE_SCRIPT(GEN_ZO_MOUSE_DEFINE)
static const zo_tvubreg zo_mouse_scripttable[] = {
#define GEN_ZO_MOUSE_ENTRY(name, fn, kinds, kind) ZO_VUBWRAP_ENTRY(mouse, "zo_mouse_", name, kind)
    ZO_MOUSE_SCRIPT(GEN_ZO_MOUSE_ENTRY)};

void zo_mouse_ginstall(zo_tvub *script)
{
    // The entry count is computed from the array, so adding a row needs no change here.
    zo_vub_registertable(script, zo_mouse_scripttable,
                         int32_t(sizeof(zo_mouse_scripttable) / sizeof(zo_mouse_scripttable[0])));
}
