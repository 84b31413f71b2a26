// The screen pointer ("mouse"): position inside a clipping box, movement since the
// last input poll, three buttons and an idle time, and the cursor drawn into the
// 16-bit software screen (a cursor picture or the built-in arrow) with what lies
// under it saved and restored.
#pragma once

#include <cstdint>

struct zo_tbitmap;
struct zo_tvub;

enum {
    ZO_MOUSE_ARROWSIZEX = 8,
    ZO_MOUSE_ARROWSIZEY = 12,
    ZO_MOUSE_MAXZ = 32767,
    ZO_MOUSE_IDLEPOLLTIME = 500, // ms of idle time after which displaydynamic polls
    ZO_MOUSE_IDLEPOLLCOUNT = 70, // polls of one patient displaydynamic call
};

// The module's one record; button states are 0 up, 1 pressed since the last poll,
// 2 held, 3 released since the last poll.
struct zo_tmouse {
    int32_t posx, posy, posz;       // z is a wheel position
    int32_t deltax, deltay, deltaz; // since the last input poll
    int32_t clippingxmin, clippingymin, clippingxmax, clippingymax, clippingzmin,
        clippingzmax; // inclusive
    int32_t leftbutton, middlebutton, rightbutton;
    int32_t power; // idle time, ms
    int32_t cursordrawtype;
    int32_t cursoroffsetx, cursoroffsety; // hot spot, subtracted from the position
    zo_tbitmap *cursorbitmap;             // null = the built-in arrow; not owned
    zo_tbitmap *backgroundbitmap;         // the screen under the cursor picture; owned
};
extern zo_tmouse *const ptr_tmouse;

// The built-in arrow: [0] its pixels (an R5 G6 B5 colour in the low 16 bits, 0 =
// transparent), [1] the save area that receives the screen under it, row by row.
extern uint32_t zo_mouse_arrow[2][ZO_MOUSE_ARROWSIZEY][ZO_MOUSE_ARROWSIZEX];

void zo_mouse_install();   // zero-fills the record
void zo_mouse_uninstall(); // frees the background picture, then zero-fills

// Clipping box: per axis the bounds are ordered, raised to 0 and lowered to the
// screen's last column or row (z to 32767). The position is not moved.
void zo_mouse_setclipping(int32_t x1, int32_t x2, int32_t y1, int32_t y2, int32_t z1, int32_t z2);
// Position, movement and buttons 0; the box the whole screen and z 0..32767.
void zo_mouse_resetclipping();
int32_t zo_mouse_getclippingxmin();
int32_t zo_mouse_getclippingxmax();
int32_t zo_mouse_getclippingymin();
int32_t zo_mouse_getclippingymax();
int32_t zo_mouse_getclippingzmin();
int32_t zo_mouse_getclippingzmax();

// Position, clamped into the box when set.
int32_t zo_mouse_getposx();
int32_t zo_mouse_getposy();
int32_t zo_mouse_getposz();
void zo_mouse_setposx(int32_t x);
void zo_mouse_setposy(int32_t y);
void zo_mouse_setposz(int32_t z);

// Movement; a nonzero read counts as activity.
int32_t zo_mouse_getdeltax();
int32_t zo_mouse_getdeltay();
int32_t zo_mouse_getdeltaz();
void zo_mouse_setdeltax(int32_t dx);
void zo_mouse_setdeltay(int32_t dy);
void zo_mouse_setdeltaz(int32_t dz);

// Buttons; a nonzero read counts as activity.
int32_t zo_mouse_getleftbutton();
int32_t zo_mouse_getmiddlebutton();
int32_t zo_mouse_getrightbutton();
void zo_mouse_setleftbutton(int32_t state);
void zo_mouse_setmiddlebutton(int32_t state);
void zo_mouse_setrightbutton(int32_t state);

// One code space for every pointer input: 0..5 the halves of the movement (y-, y+,
// x-, x+, z-, z+) as magnitudes, 6..8 the left, middle and right button (255 when
// the state is nonzero); other codes read 0 and write nothing. Setting 6..8 presses
// the button (1, or 2 when it was already nonzero) whatever the value.
int32_t zo_mouse_getbutton(int32_t code);
void zo_mouse_setbutton(int32_t code, int32_t value);

// Idle time back to 0: every input read that finds activity calls it.
void zo_mouse_resetpower();

// 1 when the input source is a script (or a test's queue) with nothing left to give,
// and in a headless run without any input script; 0 while input remains or in an
// interactive run. Every modal loop tests it so that no headless run waits for ever.
int32_t zo_mouse_isinputclosed();

// Cursor. A picture is brought raw and becomes the cursor with the draw type (it
// stays its owner's); null selects the built-in arrow.
void zo_mouse_setcursorbitmap(zo_tbitmap *picture, int32_t drawtype);
zo_tbitmap *zo_mouse_getcursorbitmap();
int32_t zo_mouse_getcursordrawtype();
void zo_mouse_getcursoroffset(int32_t *x, int32_t *y);
void zo_mouse_setcursoroffset(int32_t x, int32_t y);
// Draws the cursor for a pointer at (x, y), saving the screen under it; resetarrow
// puts the saved screen back.
void zo_mouse_setarrow(int32_t x, int32_t y);
void zo_mouse_resetarrow(int32_t x, int32_t y);

// Modal cursor loop: shows the cursor and polls input until a button is pressed
// (state 1), or until the input source is closed.
void zo_mouse_display();
// One cursor frame of a tool's loop, polling more patiently while nothing happens.
void zo_mouse_displaydynamic();

// Script registration (39 names).
void zo_mouse_ginstall(zo_tvub *script);
