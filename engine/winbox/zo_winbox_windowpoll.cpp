// Polling of windows: the modal test that waits for a press and the per-frame test,
// with the header buttons, the system menu, dragging, the menu strip and the resources.
#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"

// Items of the system menu, numbered from 1 as the roll-down answers them.
enum { WB_SYSTEM = 1, WB_CONSOL = 2, WB_OPTIONS = 3, WB_CLOSE = 5 };

// What one pass of a test found.
enum { WB_WAIT = -3 }; // nothing to answer yet: the modal test waits again

static int32_t wb_headerwidth()
{
    return ptr_twinbox->winbutton ? zo_bitmap_getsizex(ptr_twinbox->winbutton) : 0;
}

static int32_t wb_headerheight()
{
    return ptr_twinbox->winbutton ? zo_bitmap_getsizey(ptr_twinbox->winbutton) : 0;
}

static int32_t wb_outerwidth(const zo_twbwindow *window)
{
    return window->sizex + 2 * window->headsizex;
}

static int32_t wb_pressed(int32_t state)
{
    return state == 1;
}

// Up, or released since the last poll.
static int32_t wb_up(int32_t state)
{
    return state == 0 || state == 3;
}

static int32_t wb_incontent(const zo_twbwindow *window, int32_t mx, int32_t my)
{
    int32_t cx = window->x + window->headsizex, cy = window->y + window->headsizey;
    return cx <= mx && mx < cx + window->sizex && cy <= my && my < cy + window->sizey;
}

// The system menu at the pointer: 1 when "Close" was chosen (the caller answers -1).
static int32_t wb_systemmenu(int32_t mx, int32_t my)
{
    zo_twinboxmenu *menu = zo_winbox_createmenu();
    static const char *const items[] = {"System", "Consol", "Options", zo_winbox_menuseparator,
                                        "Close"};
    for (const char *item : items)
        zo_winbox_addmenu(menu, "Winbox", item);
    int32_t item = zo_winbox_rollsubmenu(menu->nbtitle > 0 ? &menu->title[0] : nullptr, mx, my);
    zo_winbox_freemenu(menu);
    switch (item) {
    case WB_SYSTEM:
        zo_winbox_system();
        break;
    case WB_CONSOL:
        zo_winbox_consol(-1, -1);
        break;
    case WB_OPTIONS:
        zo_orvandel_option();
        break;
    case WB_CLOSE:
        // the press that closed the window must not act on what lies below it
        zo_mouse_setleftbutton(2);
        return 1;
    default:
        break;
    }
    return 0;
}

// Drags the window while a button is held: 0 when the buttons came up, -1 when the
// input ended first.
static int32_t wb_drag(zo_twbwindow *window, int32_t mx, int32_t my)
{
    int32_t dx = mx - window->x, dy = my - window->y;
    for (;;) {
        zo_mouse_displaydynamic();
        if (wb_up(zo_mouse_getleftbutton()) && wb_up(zo_mouse_getrightbutton()))
            return 0;
        if (zo_mouse_isinputclosed())
            return -1;
        int32_t x = window->x, y = window->y;
        if (!(window->flag & zo_wbwindow_flaglockposx))
            x = zo_mouse_getposx() - dx;
        if (!(window->flag & zo_wbwindow_flaglockposy))
            y = zo_mouse_getposy() - dy;
        zo_winbox_windowsetpos(window, x, y);
        zo_winbox_windowdisplay(window);
    }
}

// One pressed button handled; the answer, or WB_WAIT when the modal test must wait for
// the next press (the per-frame test answers 0 with -1, -1 in those cases).
static int32_t wb_press(zo_twbwindow *window, int32_t *px, int32_t *py, int32_t dynamic)
{
    int32_t mx = zo_mouse_getposx(), my = zo_mouse_getposy();
    int32_t left = wb_pressed(zo_mouse_getleftbutton());
    int32_t right = wb_pressed(zo_mouse_getrightbutton());
    int32_t x = window->x, y = window->y;
    int32_t header = !(window->flag & zo_wbwindow_flagnoheader);
    int32_t pw = wb_headerwidth(), ph = wb_headerheight();

    if (header && left && x <= mx && mx <= x + pw / 2 && y <= my && my <= y + ph) {
        if (wb_systemmenu(mx, my))
            return -1;
        if (!dynamic)
            return WB_WAIT;
        // the pointer lies in the header: what follows answers a press outside the content
    } else if (header && left && x + wb_outerwidth(window) - 1 - pw / 2 <= mx &&
               mx <= x + wb_outerwidth(window) - 1 && y <= my && my <= y + ph) {
        zo_mouse_setleftbutton(2);
        return -1;
    } else if (right || (header && x < mx && mx <= x + window->sizex && y < my &&
                         my <= y + window->headsizey - 2)) {
        if (wb_drag(window, mx, my) < 0)
            return -1;
        *px = *py = -2;
        return 0;
    }

    if (!wb_incontent(window, mx, my)) {
        *px = *py = -1;
        return 0;
    }

    int32_t cx = x + window->headsizex, cy = y + window->headsizey;
    if (zo_twinboxmenu *menu = window->menu) {
        int32_t w2 = zo_winbox_getfontsizex(ZO_WINBOX_FONTPROPORTIONAL);
        int32_t h2 = zo_winbox_getfontsizey(ZO_WINBOX_FONTPROPORTIONAL);
        if (my <= cy + h2 + 2) {
            int32_t first = 0, last = 0;
            zo_winbox_menutitlerange(menu, window->sizex, &first, &last);
            for (int32_t t = first; t < last && t < menu->nbtitle; t++) {
                int32_t sx = cx + (t - first) * (ZO_WINBOX_MENUSLOT * w2 + 3) + 5;
                if (sx <= mx && mx <= sx + ZO_WINBOX_MENUSLOT * w2) {
                    int32_t n = zo_winbox_rollsubmenu(&menu->title[t], sx, cy + h2 + 4);
                    if (n > 0) {
                        *px = *py = -1;
                        return t * 256 + n;
                    }
                    break;
                }
            }
            if (!dynamic)
                return WB_WAIT;
            *px = *py = -1;
            return 0;
        }
    }

    *px = mx - cx;
    *py = my - cy;
    zo_winbox_ressourceclick(window, *px, *py, dynamic);
    return 0;
}

// Both tests answer -1 without the toolkit or a window; an output the caller passes
// as null goes to a spare.
static int32_t wb_test(zo_twbwindow *window, int32_t *px, int32_t *py,
                       int32_t (*test)(zo_twbwindow *window, int32_t *px, int32_t *py))
{
    if (!zo_winbox_isinstalled() || !window)
        return -1;
    int32_t sparex, sparey;
    return test(window, px ? px : &sparex, py ? py : &sparey);
}

static int32_t wb_testwait(zo_twbwindow *window, int32_t *px, int32_t *py)
{
    for (;;) {
        // wait for a left press, or a right press inside the content
        for (;;) {
            zo_mouse_display();
            if (wb_pressed(zo_mouse_getleftbutton()))
                break;
            if (wb_pressed(zo_mouse_getrightbutton()) &&
                wb_incontent(window, zo_mouse_getposx(), zo_mouse_getposy()))
                break;
            if (zo_mouse_isinputclosed())
                return -1; // nothing more will come: taken as a close
        }
        int32_t result = wb_press(window, px, py, 0);
        if (result != WB_WAIT)
            return result;
        // a press left standing by an ended input must not be handled twice
        if (zo_mouse_isinputclosed())
            return -1;
    }
}

static int32_t wb_testdynamic(zo_twbwindow *window, int32_t *px, int32_t *py)
{
    int32_t mx = zo_mouse_getposx(), my = zo_mouse_getposy();
    int32_t inside = wb_incontent(window, mx, my);
    if (!wb_pressed(zo_mouse_getleftbutton()) &&
        !(wb_pressed(zo_mouse_getrightbutton()) && inside)) {
        if (zo_mouse_getleftbutton() == 2 && inside)
            zo_winbox_ressourcedrag(window, mx - window->x - window->headsizex,
                                    my - window->y - window->headsizey);
        *px = *py = -1;
        return 0;
    }
    int32_t result = wb_press(window, px, py, 1);
    if (result == WB_WAIT) {
        *px = *py = -1;
        return 0;
    }
    return result;
}

int32_t zo_winbox_windowtest(zo_twbwindow *window, int32_t *px, int32_t *py)
{
    return wb_test(window, px, py, wb_testwait);
}

int32_t zo_winbox_windowtestdynamic(zo_twbwindow *window, int32_t *px, int32_t *py)
{
    return wb_test(window, px, py, wb_testdynamic);
}
