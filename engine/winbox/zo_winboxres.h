// The window toolkit's resources (the controls inside windows): creators that append a
// resource and paint its fixed look into the content picture, queries by name, the live
// state the window display draws and the reactions to clicks; zo_winbox.h includes it.
#pragma once

#include <cstdint>

struct zo_tbitmap;
struct zo_twbwindow;

// Resource types.
enum {
    ZO_WBRES_TEXT = 0,
    ZO_WBRES_CHECKBOX = 1,
    ZO_WBRES_INVCHECKBOX = 2,
    ZO_WBRES_BUTTON = 3,
    ZO_WBRES_INVISIBLEBUTTON = 4,
    ZO_WBRES_INPUT = 5, // integer input (long set) or text input (char set)
    ZO_WBRES_LINE = 6,
    ZO_WBRES_COLOR = 7,
    ZO_WBRES_BOX = 8,
    ZO_WBRES_BLACKBOX = 9,
    ZO_WBRES_WHITEBOX = 10,
    ZO_WBRES_GROUPBOX = 11,
    ZO_WBRES_HSCROLLER = 12,
    ZO_WBRES_VSCROLLER = 13,
    ZO_WBRES_SIMPLEBUTTON = 14,
    ZO_WBRES_PASSWORDINPUT = 15,
    ZO_WBRES_NBTYPE = 16,
};

// Creators. Positions x, y and sizes w, h, l are window units of two pixels, except the
// w of the invisible button, which is pixels. Nothing is created for a null window or
// a refused argument: a null long or char variable, n out of range, a null scroller or
// colour variable, a line of l <= 0, a button without text and picture.
void zo_winbox_windowcreatetextressource(zo_twbwindow *window, const char *name, const char *text,
                                         int32_t x, int32_t y, int32_t shortcut);
void zo_winbox_windowcreatecheckboxressource(zo_twbwindow *window, const char *name,
                                             const char *text, int32_t x, int32_t y, int32_t mask,
                                             int32_t comp, int32_t *value, int32_t shortcut);
void zo_winbox_windowcreateinvcheckboxressource(zo_twbwindow *window, const char *name,
                                                const char *text, int32_t x, int32_t y,
                                                int32_t mask, int32_t comp, int32_t *value,
                                                int32_t shortcut);
void zo_winbox_windowcreatebuttonressource(zo_twbwindow *window, const char *name, const char *text,
                                           zo_tbitmap *bitmap, int32_t x, int32_t y, int32_t w,
                                           int32_t h, int32_t shortcut);
void zo_winbox_windowcreateinvisiblebuttonressource(zo_twbwindow *window, const char *name,
                                                    const char *text, zo_tbitmap *bitmap, int32_t x,
                                                    int32_t y, int32_t w, int32_t h,
                                                    int32_t shortcut);
void zo_winbox_windowcreateintinputressource(zo_twbwindow *window, const char *name,
                                             const char *text, int32_t x, int32_t y, int32_t n,
                                             int32_t min, int32_t max, int32_t *value,
                                             int32_t shortcut);
void zo_winbox_windowcreatecharinputressource(zo_twbwindow *window, const char *name,
                                              const char *text, int32_t x, int32_t y, int32_t n,
                                              char *buffer, int32_t shortcut);
void zo_winbox_windowcreatelineressource(zo_twbwindow *window, const char *name, const char *text,
                                         int32_t x, int32_t y, int32_t l, int32_t shortcut);
void zo_winbox_windowcreatecolorressource(zo_twbwindow *window, const char *name, const char *text,
                                          int32_t x, int32_t y, int32_t *alpha, int32_t *red,
                                          int32_t *green, int32_t *blue, int32_t shortcut);
void zo_winbox_windowcreateboxressource(zo_twbwindow *window, const char *name, const char *text,
                                        int32_t x, int32_t y, int32_t w, int32_t h,
                                        int32_t shortcut);
void zo_winbox_windowcreateblackboxressource(zo_twbwindow *window, const char *name,
                                             const char *text, int32_t x, int32_t y, int32_t w,
                                             int32_t h, int32_t shortcut);
void zo_winbox_windowcreatewhiteboxressource(zo_twbwindow *window, const char *name,
                                             const char *text, int32_t x, int32_t y, int32_t w,
                                             int32_t h, int32_t shortcut);
void zo_winbox_windowcreategroupboxressource(zo_twbwindow *window, const char *name,
                                             const char *text, int32_t x, int32_t y, int32_t w,
                                             int32_t h, int32_t shortcut);
void zo_winbox_windowcreatehscrollerressource(zo_twbwindow *window, const char *name,
                                              const char *text, int32_t x, int32_t y,
                                              int32_t *ptrmin, int32_t *ptrmax, int32_t step,
                                              int32_t *value, int32_t *inertia, int32_t shortcut);
void zo_winbox_windowcreatevscrollerressource(zo_twbwindow *window, const char *name,
                                              const char *text, int32_t x, int32_t y,
                                              int32_t *ptrmin, int32_t *ptrmax, int32_t step,
                                              int32_t *value, int32_t *inertia, int32_t shortcut);
void zo_winbox_windowcreatesimplebuttonressource(zo_twbwindow *window, const char *name,
                                                 const char *text, int32_t x, int32_t y, int32_t w,
                                                 int32_t h, int32_t shortcut);
void zo_winbox_windowcreatecharpasswordinputressource(zo_twbwindow *window, const char *name,
                                                      const char *text, int32_t x, int32_t y,
                                                      int32_t n, char *buffer, int32_t shortcut);

// The activation flag of the first resource so named (ignoring case), cleared by the
// call; 0 when there is none or window is null.
int32_t zo_winbox_windowtestressource(zo_twbwindow *window, const char *name);
// Position and size in the content (pixels) of the first resource so named; 0 when none.
int32_t zo_winbox_windowgetposxressource(zo_twbwindow *window, const char *name);
int32_t zo_winbox_windowgetposyressource(zo_twbwindow *window, const char *name);
int32_t zo_winbox_windowgetsizexressource(zo_twbwindow *window, const char *name);
int32_t zo_winbox_windowgetsizeyressource(zo_twbwindow *window, const char *name);
// Screen position: window x + head size x + posx (y likewise); 0 when none.
int32_t zo_winbox_windowgetrealposxressource(zo_twbwindow *window, const char *name);
int32_t zo_winbox_windowgetrealposyressource(zo_twbwindow *window, const char *name);

// Called by the window display after the menu titles: draws the live state of every
// resource in list order (check marks, input texts, scroller knobs onto the screen; the
// colour swatch into the content picture) and moves each scroller's value one display
// step toward its target.
void zo_winbox_ressourcedisplay(zo_twbwindow *window);

// Called by the window tests once a left press inside the content was found, with the
// press point (px, py) relative to the content origin. For every resource in list order:
// a resource whose rectangle holds the point (edges included) gets its activation flag
// set and its reaction (check boxes toggle, inputs edit, the colour swatch asks for a
// colour, scrollers step or drag their knob); every other resource gets its flag cleared.
// dynamic = 0 is the modal test (the window is displayed after each reaction, integer
// inputs are clamped, knob drags follow the pointer until the left button is up, a
// scroller's value takes its target at once); dynamic = 1 the per-frame test (no display,
// no clamping of integer inputs, one knob step, the value follows the target through
// the display). Answers the number of resources hit.
int32_t zo_winbox_ressourceclick(zo_twbwindow *window, int32_t px, int32_t py, int32_t dynamic);

// Called by the per-frame test in a frame where the left button is held (not newly
// pressed) with the pointer inside the content at (px, py): every scroller whose knob
// zone holds the point takes one knob-drag step of its target (its value is untouched).
void zo_winbox_ressourcedrag(zo_twbwindow *window, int32_t px, int32_t py);
