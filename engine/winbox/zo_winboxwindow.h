// The window toolkit's windows: framed content pictures drawn into the software screen
// over a saved background, their resource records, drawing into the content and polling.
#pragma once

#include <cstdint>

struct zo_tbitmap;
struct zo_twinboxmenu;

// Window flags (the window editor writes these names into generated source).
enum {
    zo_wbwindow_flagnone = 0,     // framed window with header and header buttons
    zo_wbwindow_flagnoheader = 1, // bare content picture: no header, title, borders or buttons
    zo_wbwindow_flaglockposx = 2, // dragging leaves x unchanged
    zo_wbwindow_flaglockposy = 4, // dragging leaves y unchanged
};

// One control of a window. Which fields a type sets is the resource module's business;
// the pointed-to variables belong to the caller and must outlive the window.
struct zo_twbressource {
    int32_t type;        // 0..15
    int32_t activate;    // 1 after a click on it; cleared by a test that misses it and on read
    char name[512];      // key by which callers find it (compared ignoring case)
    char text[512];      // label or button text
    zo_tbitmap *bitmap;  // picture of push and invisible buttons; not owned
    int32_t posx;        // left edge inside the content, pixels
    int32_t posy;        // top edge inside the content, pixels
    int32_t sizex;       // pixels
    int32_t sizey;       // pixels
    int32_t min;         // integer input: smallest value
    int32_t max;         // integer input: largest value; text inputs: input width
    int32_t *ptrmin;     // scrollers: smallest position
    int32_t *ptrmax;     // scrollers: upper bound, exclusive
    int32_t mask;        // check boxes: bit mask, 0 for compare mode
    int32_t comp;        // check boxes: compare value; scrollers: step
    int32_t *ptrlong;    // int variable shown and changed
    char *ptrchar;       // text buffer shown and edited (512 bytes)
    int32_t *ptrinertia; // scrollers: target position
    int32_t *ptralpha;   // colour swatch components 0..255
    int32_t *ptrred;
    int32_t *ptrgreen;
    int32_t *ptrblue;
    int32_t shortcut; // kept for the window editor; polling does not read it
};

// A window. Geometry: outer width = sizex + 2 x headsizex, outer height = headsizey +
// sizey + height of the bottom border picture; the content origin is (x + headsizex,
// y + headsizey).
struct zo_twbwindow {
    char name[512]; // title
    int32_t flag;   // zo_wbwindow_flag*
    int32_t x;      // screen position of the top-left corner, pixels
    int32_t y;
    int32_t headsizex;    // width of the left border picture at creation
    int32_t headsizey;    // height of the header picture at creation
    int32_t sizex;        // content width, pixels
    int32_t sizey;        // content height, pixels
    zo_twinboxmenu *menu; // menu bar on the content's top rows, or null; owned
    int32_t nbressource;
    zo_twbressource *ressource; // owned array of nbressource records
    zo_tbitmap *bitmap;         // content picture; owned
    uint16_t *background;       // saved screen pixels (clipped part at the top-left); owned
};

// Creation, display and lifetime.
// A content picture of (2w + 2) x (2h + 2) pixels, (2w + 2) x (2h + 20) with a menu.
zo_tbitmap *zo_winbox_windowcreatebitmap(const char *name, int32_t w, int32_t h,
                                         zo_twinboxmenu *menu, int32_t color1, int32_t color2,
                                         int32_t color3);
// Takes ownership of bitmap and menu; x = y = -1 centres the window. Null when the
// toolkit is not installed or bitmap is null.
zo_twbwindow *zo_winbox_windowcreate(const char *name, zo_tbitmap *bitmap, zo_twinboxmenu *menu,
                                     int32_t flag, int32_t x, int32_t y);
void zo_winbox_windowdisplay(zo_twbwindow *window);
void zo_winbox_windowrefresh(zo_twbwindow *window);
void zo_winbox_windowkill(zo_twbwindow *window);
void zo_winbox_windowsetpos(zo_twbwindow *window, int32_t x, int32_t y);

// Queries (pixels).
int32_t zo_winbox_windowgetposx(zo_twbwindow *window);
int32_t zo_winbox_windowgetposy(zo_twbwindow *window);
int32_t zo_winbox_windowgetheadsizex(zo_twbwindow *window);
int32_t zo_winbox_windowgetheadsizey(zo_twbwindow *window);

// Drawing into the content (screen pixels at content positions).
void zo_winbox_windowgetpixel(zo_twbwindow *window, int32_t px, int32_t py, int32_t *r, int32_t *g,
                              int32_t *b);
void zo_winbox_windowdrawbox(zo_twbwindow *window, int32_t px, int32_t py, int32_t w, int32_t h,
                             int32_t a, int32_t r, int32_t g, int32_t b, int32_t mode, int32_t fa,
                             int32_t fr, int32_t fg, int32_t fb);
void zo_winbox_windowdrawbitmap(zo_twbwindow *window, int32_t px, int32_t py, zo_tbitmap *bitmap,
                                int32_t mode);
void zo_winbox_windowdrawbitmapblock(zo_twbwindow *window, int32_t px, int32_t py, int32_t sx,
                                     int32_t sy, int32_t w, int32_t h, zo_tbitmap *bitmap,
                                     int32_t mode);
void zo_winbox_windowprint(zo_twbwindow *window, const char *text, int32_t px, int32_t py,
                           int32_t font, int32_t color);
void zo_winbox_windowprintpassword(zo_twbwindow *window, const char *text, int32_t px, int32_t py,
                                   int32_t font, int32_t color);
// Modal text inputs editing text (a 512-byte buffer) in place.
void zo_winbox_windowinput(zo_twbwindow *window, char *text, int32_t width, int32_t px, int32_t py,
                           int32_t background, int32_t font, int32_t textcolor);
void zo_winbox_windowinputpassword(zo_twbwindow *window, char *text, int32_t width, int32_t px,
                                   int32_t py, int32_t background, int32_t font, int32_t textcolor);

// Polling. -1 closed (or not installed); title x 256 + item for a menu choice; else 0
// with (px, py) = (-2, -2) after a drag, (-1, -1) outside the content, or the content
// position of the press.
int32_t zo_winbox_windowtest(zo_twbwindow *window, int32_t *px, int32_t *py);
int32_t zo_winbox_windowtestdynamic(zo_twbwindow *window, int32_t *px, int32_t *py);
