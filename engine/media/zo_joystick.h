// Joystick state: four devices of four three-axis sticks and 64 button bytes, written
// by the platform's input poll and read by the framework, the tools and scripts.
#pragma once

#include <cstdint>

struct zo_tvub;

enum {
    ZO_JOYSTICK_NBDEVICE = 4,
    ZO_JOYSTICK_NBSTICK = 4,
    ZO_JOYSTICK_NBAXIS = 3, // x, y, z
    ZO_JOYSTICK_NBBUTTON = 64,
    ZO_JOYSTICK_NBCODE = 88, // 64 buttons, then 4 sticks x 3 axes x 2 halves
    ZO_JOYSTICK_MAXDELTA = 255,
    ZO_JOYSTICK_DEADZONE = 31, // deflections in -31..31 are stored as 0
};

// One device: deflections -255..255 stick by stick (x, y, z of stick 0, then stick 1
// ...), then the button bytes (0 up, 1 pressed since the last poll, 2 held, 3
// released since the last poll).
struct zo_tjoystickdevice {
    int16_t stick[ZO_JOYSTICK_NBSTICK][ZO_JOYSTICK_NBAXIS];
    uint8_t button[ZO_JOYSTICK_NBBUTTON];
};

// The module's one record, zero at program start.
struct zo_tjoystick {
    zo_tjoystickdevice device[ZO_JOYSTICK_NBDEVICE];
};
extern zo_tjoystick *const ptr_tjoystick;

// Deflections. Reads answer 0 for a device or stick outside 0..3; a nonzero answer
// counts as activity (zo_mouse_resetpower). Writes outside 0..3 do nothing; the
// value is clamped to -255..255, then the dead zone stores 0.
int32_t zo_joystick_getdeltax(int32_t device, int32_t stick);
int32_t zo_joystick_getdeltay(int32_t device, int32_t stick);
int32_t zo_joystick_getdeltaz(int32_t device, int32_t stick);
void zo_joystick_setdeltax(int32_t device, int32_t stick, int32_t value);
void zo_joystick_setdeltay(int32_t device, int32_t stick, int32_t value);
void zo_joystick_setdeltaz(int32_t device, int32_t stick, int32_t value);

// Button codes: 0..63 the button bytes; 64 + 6 x stick + 2 x axis + half the halves
// of the stick axes (axis 0 y, 1 x, 2 z; half 0 negative, 1 positive), read as a
// magnitude 0..255. Reads answer 0 outside device 0..3 or code 0..87.
int32_t zo_joystick_getbutton(int32_t device, int32_t code);
// A button byte stores 0 for a negative value, 1 for 4 and more, else the value; an
// axis half sets its axis to -value (negative half) or value (positive half).
void zo_joystick_setbutton(int32_t device, int32_t code, int32_t value);

// Script registration (9 names).
void zo_joystick_ginstall(zo_tvub *script);
