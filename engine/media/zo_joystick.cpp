// Joystick state: deflections with their clamp and dead zone, button bytes, and the
// button code space that reads either half of a stick axis as a button.
#include "engine/media/zo_joystick.h"

#include "engine/media/zo_mouse.h"
#include "engine/script/zo_vubwrap.h"

// Holds the deflections and button bytes of all devices in one static record, and funnels the axis
// accesses of the public functions through one checked read and one checked write. The button
// functions work on the same data: low codes reach the button bytes, higher ones are split into
// stick, axis and half and end in the same two helpers. Nonzero reads reset the pointer's idle
// time, so stick use counts as activity there. The end of the file offers the functions to
// scripts.
static zo_tjoystick joystick_state;
// Direct access to the record. A write through this pointer passes by the clamp, the dead zone and
// the index checks below.
zo_tjoystick *const ptr_tjoystick = &joystick_state;

enum { JOYSTICK_AXISX = 0, JOYSTICK_AXISY = 1, JOYSTICK_AXISZ = 2 };

// Indexes compared unsigned, so negatives are outside too.
static bool joystick_valid(int32_t device, int32_t stick)
{
    return uint32_t(device) < ZO_JOYSTICK_NBDEVICE && uint32_t(stick) < ZO_JOYSTICK_NBSTICK;
}

static int32_t joystick_getdelta(int32_t device, int32_t stick, int32_t axis)
{
    if (!joystick_valid(device, stick))
        return 0;
    int32_t v = joystick_state.device[device].stick[stick][axis];
    // A stick held still at a nonzero deflection keeps counting as activity with each read.
    if (v != 0)
        zo_mouse_resetpower();
    return v;
}

static void joystick_setdelta(int32_t device, int32_t stick, int32_t axis, int32_t value)
{
    if (!joystick_valid(device, stick))
        return;
    // The clamp has to come before the narrowing to 16 bits: 70000 would otherwise be stored as
    // 4464. The dead zone cuts without rescaling, so 31 becomes 0 while 32 stays 32.
    if (value > ZO_JOYSTICK_MAXDELTA)
        value = ZO_JOYSTICK_MAXDELTA;
    if (value < -ZO_JOYSTICK_MAXDELTA)
        value = -ZO_JOYSTICK_MAXDELTA;
    if (value >= -ZO_JOYSTICK_DEADZONE && value <= ZO_JOYSTICK_DEADZONE)
        value = 0;
    joystick_state.device[device].stick[stick][axis] = int16_t(value);
}

int32_t zo_joystick_getdeltax(int32_t device, int32_t stick)
{
    return joystick_getdelta(device, stick, JOYSTICK_AXISX);
}
int32_t zo_joystick_getdeltay(int32_t device, int32_t stick)
{
    return joystick_getdelta(device, stick, JOYSTICK_AXISY);
}
int32_t zo_joystick_getdeltaz(int32_t device, int32_t stick)
{
    return joystick_getdelta(device, stick, JOYSTICK_AXISZ);
}
void zo_joystick_setdeltax(int32_t device, int32_t stick, int32_t value)
{
    joystick_setdelta(device, stick, JOYSTICK_AXISX, value);
}
void zo_joystick_setdeltay(int32_t device, int32_t stick, int32_t value)
{
    joystick_setdelta(device, stick, JOYSTICK_AXISY, value);
}
void zo_joystick_setdeltaz(int32_t device, int32_t stick, int32_t value)
{
    joystick_setdelta(device, stick, JOYSTICK_AXISZ, value);
}

// Axis of an axis-half code's 2 x axis + half: 0 y, 1 x, 2 z.
static const int32_t joystick_codeaxis[3] = {JOYSTICK_AXISY, JOYSTICK_AXISX, JOYSTICK_AXISZ};

// Code 75 as an example: c = 11, stick 11 / 6 = 1, axis entry 5 / 2 = 2, which is z, and odd means
// the positive half. With z at -200 this answers 0, and code 74, the negative half, answers 200.
int32_t zo_joystick_getbutton(int32_t device, int32_t code)
{
    if (uint32_t(device) >= ZO_JOYSTICK_NBDEVICE || uint32_t(code) >= ZO_JOYSTICK_NBCODE)
        return 0;
    int32_t v;
    if (code < ZO_JOYSTICK_NBBUTTON) {
        v = joystick_state.device[device].button[code];
    } else {
        int32_t c = code - ZO_JOYSTICK_NBBUTTON;
        // The helper sees the whole axis, so a pushed stick resets the idle time even if the half
        // asked for answers 0.
        int32_t d = joystick_getdelta(device, c / 6, joystick_codeaxis[(c % 6) / 2]);
        v = (c & 1) ? (d > 0 ? d : 0) : (d < 0 ? -d : 0);
    }
    if (v != 0)
        zo_mouse_resetpower();
    return v;
}

void zo_joystick_setbutton(int32_t device, int32_t code, int32_t value)
{
    if (uint32_t(device) >= ZO_JOYSTICK_NBDEVICE || uint32_t(code) >= ZO_JOYSTICK_NBCODE)
        return;
    if (code < ZO_JOYSTICK_NBBUTTON) {
        // Tested before the narrowing to a byte, so 256 becomes 1 and not 0. An analog strength
        // such as 255 is thereby stored as a plain press.
        joystick_state.device[device].button[code] = uint8_t(value < 0 ? 0 : value > 3 ? 1 : value);
        return;
    }
    // Clamped here, ahead of the negation below, because the lowest 32-bit value has no positive
    // counterpart.
    if (value > ZO_JOYSTICK_MAXDELTA)
        value = ZO_JOYSTICK_MAXDELTA;
    if (value < -ZO_JOYSTICK_MAXDELTA)
        value = -ZO_JOYSTICK_MAXDELTA;
    int32_t c = code - ZO_JOYSTICK_NBBUTTON;
    // Both halves share one stored axis. Code 64 with 200 sets y of stick 0 to -200, and writing 0
    // to either half centres the axis even if it was pushed the other way.
    joystick_setdelta(device, c / 6, joystick_codeaxis[(c % 6) / 2], (c & 1) ? value : -value);
}

static const char zo_joystick_scriptsource[] = "zo_joystick";

// One row per script function: script name, C++ function, one letter per argument and the kind of
// result. The list is expanded twice, for the wrappers and for the table, so a new row reaches
// both. The letters must match the function's parameters in number and order.
#define ZO_JOYSTICK_SCRIPT(X)                                                                      \
    X(ginstall, zo_joystick_ginstall, "o", INT)                                                    \
    X(getdeltax, zo_joystick_getdeltax, "ii", INT)                                                 \
    X(setdeltax, zo_joystick_setdeltax, "iii", INT)                                                \
    X(getdeltay, zo_joystick_getdeltay, "ii", INT)                                                 \
    X(setdeltay, zo_joystick_setdeltay, "iii", INT)                                                \
    X(getdeltaz, zo_joystick_getdeltaz, "ii", INT)                                                 \
    X(setdeltaz, zo_joystick_setdeltaz, "iii", INT)                                                \
    X(getbutton, zo_joystick_getbutton, "ii", INT)                                                 \
    X(setbutton, zo_joystick_setbutton, "iii", INT)

#define GEN_ZO_JOYSTICK_DEFINE(name, fn, kinds, kind)                                              \
    ZO_VUBWRAP_DEFINE(joystick, zo_joystick_scriptsource, name, fn, kinds)
// The wrappers have to be defined before the table that refers to them.
ZO_JOYSTICK_SCRIPT(GEN_ZO_JOYSTICK_DEFINE)
static const zo_tvubreg zo_joystick_scripttable[] = {
#define GEN_ZO_JOYSTICK_ENTRY(name, fn, kinds, kind)                                               \
    ZO_VUBWRAP_ENTRY(joystick, "zo_joystick_", name, kind)
    ZO_JOYSTICK_SCRIPT(GEN_ZO_JOYSTICK_ENTRY)};

void zo_joystick_ginstall(zo_tvub *script)
{
    // The count comes from the array itself and follows the list when rows are added.
    zo_vub_registertable(
        script, zo_joystick_scripttable,
        int32_t(sizeof(zo_joystick_scripttable) / sizeof(zo_joystick_scripttable[0])));
}
