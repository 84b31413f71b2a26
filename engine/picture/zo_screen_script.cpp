// Script functions of the software screen: the mode list, the current mode copy, the
// buffer and the drawing operations.
#include "engine/picture/zo_screen.h"
#include "engine/script/zo_vubwrap.h"

// Binds script names to native screen functions through one list of rows, ZO_SCREEN_SCRIPT, which
// is expanded twice: first into a wrapper per row, then into the table that zo_screen_ginstall
// hands to the script engine. Most rows point straight at the zo_screen functions; the small
// static functions cover what those do not offer, chiefly fields of the current mode. They share
// the record behind ptr_tscreenbase with the drawing code, so a value stored by a setter is seen
// by native code at once.
static const char screen_scriptsource[] = "zo_screen";

// Forms that act on the screen record directly.
static int32_t screen_getcurrentmode()
{
    // Zero at program start, so 0 alone does not tell that a mode has been chosen.
    return ptr_tscreenbase->currentmodeindex;
}
static int32_t screen_getmodesize(int32_t n)
{
    // Bytes of a 16-bit buffer for mode n, whatever depth the mode announces: 640 x 480 gives
    // 614400. Outside the list both sizes are 0, and so is the product.
    return zo_screen_getmodesizex(n) * zo_screen_getmodesizey(n) * 2;
}
static int32_t screen_getmodedriverid(int32_t n)
{
    // The range check comes first because the list is indexed directly here. Outside the list the
    // answer is 0, which a listed mode may also have as its id.
    return n >= 0 && n < ptr_tscreenbase->nbmode ? ptr_tscreenbase->mode[n].driverid : 0;
}
static void *screen_getbuffer1()
{
    return ptr_tscreenbase->currentmode.buffer1;
}
static void screen_setbuffer1(void *buffer)
{
    // Changes the copy of the mode only: the entry in the mode list keeps its pointer, and drawing
    // still goes to the separate buffer field, which zo_screen_setbuffer sets.
    ptr_tscreenbase->currentmode.buffer1 = buffer;
}
static void *screen_getbuffer2()
{
    return ptr_tscreenbase->currentmode.buffer2;
}
static void screen_setbuffer2(void *buffer)
{
    ptr_tscreenbase->currentmode.buffer2 = buffer;
}
static void screen_setbitpixel(int32_t bitpixel)
{
    // Only the depth field changes. Pixels stay 16 bits wide and nothing is reallocated, so the
    // drawing code and the buffer's size in bytes are unaffected.
    ptr_tscreenbase->currentmode.bitpixel = bitpixel;
}
static int32_t screen_getdriverid()
{
    return ptr_tscreenbase->currentmode.driverid;
}
static char *screen_getdrivername()
{
    // Points into the record itself, so the text changes under the caller when the current mode is
    // replaced; copy it to keep it.
    return ptr_tscreenbase->currentmode.drivername;
}

// X(name, native, argument kinds, result kind), in registration order.
#define ZO_SCREEN_SCRIPT(X)                                                                        \
    X(ginstall, zo_screen_ginstall, "o", INT)                                                      \
    X(setmode, zo_screen_setmode, "iiiit", INT)                                                    \
    X(getcurrentmode, screen_getcurrentmode, "", INT)                                              \
    X(flush, zo_screen_flush, "", INT)                                                             \
    X(clear, zo_screen_clear, "", INT)                                                             \
    X(insertmode, zo_screen_insertmode, "iiiippt", INT)                                            \
    X(freemode, zo_screen_freemode, "", INT)                                                       \
    X(getnbmode, zo_screen_getnbmode, "", INT)                                                     \
    X(getmodesizex, zo_screen_getmodesizex, "i", INT)                                              \
    X(getmodesizey, zo_screen_getmodesizey, "i", INT)                                              \
    X(getmodesize, screen_getmodesize, "i", INT)                                                   \
    X(getmodebitpixel, zo_screen_getmodebitpixel, "i", INT)                                        \
    X(getmodedriverid, screen_getmodedriverid, "i", INT)                                           \
    X(getmodebuffer1, zo_screen_getmodebuffer1, "i", VOID)                                         \
    X(getmodebuffer2, zo_screen_getmodebuffer2, "i", VOID)                                         \
    X(getmodedrivername, zo_screen_getmodedrivername, "i", VOID)                                   \
    X(getbuffer1, screen_getbuffer1, "", VOID)                                                     \
    X(setbuffer1, screen_setbuffer1, "p", INT)                                                     \
    X(getbuffer2, screen_getbuffer2, "", VOID)                                                     \
    X(setbuffer2, screen_setbuffer2, "p", INT)                                                     \
    X(getbuffer, zo_screen_getbuffer, "", VOID)                                                    \
    X(setbuffer, zo_screen_setbuffer, "p", INT)                                                    \
    X(getsizex, zo_screen_getsizex, "", INT)                                                       \
    X(getsizey, zo_screen_getsizey, "", INT)                                                       \
    X(getsize, zo_screen_getsize, "", INT)                                                         \
    X(getbitpixel, zo_screen_getbitpixel, "", INT)                                                 \
    X(setbitpixel, screen_setbitpixel, "i", INT)                                                   \
    X(getdriverid, screen_getdriverid, "", INT)                                                    \
    X(getdrivername, screen_getdrivername, "", VOID)                                               \
    X(getpixel, zo_screen_getpixel, "iiIII", INT)                                                  \
    X(capturebitmap, zo_screen_capturebitmap, "iip", INT)                                          \
    X(drawpixel, zo_screen_drawpixel, "iiiiiiiiiii", INT)                                          \
    X(drawline, zo_screen_drawline, "ffffiiiiiiiii", INT)                                          \
    X(drawbox, zo_screen_drawbox, "iiiiiiiiiiiii", INT)                                            \
    X(drawbitmap, zo_screen_drawbitmap, "iipiiiii", INT)                                           \
    X(drawbitmapblock, zo_screen_drawbitmapblock, "iiiiiipiiiii", INT)                             \
    X(drawbitmapzoom, zo_screen_drawbitmapzoom, "iiiiiiiipiiiii", INT)

// Takes all four columns of a row but passes on no result kind, which only the table entry needs.
// The kinds string describes the native's parameters: in getpixel's iiIII, two integers are
// followed by three pointers to integers.
#define ZO_VUBWRAP_DEFINE_screen(name, fn, kinds, kind)                                            \
    ZO_VUBWRAP_DEFINE(screen, screen_scriptsource, name, fn, kinds)
#define ZO_VUBWRAP_ENTRY_screen(name, fn, kinds, kind)                                             \
    ZO_VUBWRAP_ENTRY(screen, "zo_screen_", name, kind)
// The wrappers must be defined before the table built from the same rows. A new row therefore gets
// both at once, and the row order is the registration order.
ZO_SCREEN_SCRIPT(ZO_VUBWRAP_DEFINE_screen)
static const zo_tvubreg screen_scripttable[] = {ZO_SCREEN_SCRIPT(ZO_VUBWRAP_ENTRY_screen)};

void zo_screen_ginstall(zo_tvub *script)
{
    // The count is computed from the array, so it follows the list when rows are added or removed.
    zo_vub_registertable(script, screen_scripttable,
                         (int32_t)(sizeof(screen_scripttable) / sizeof(screen_scripttable[0])));
}
