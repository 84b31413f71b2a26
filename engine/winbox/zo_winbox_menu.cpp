// Menus of the window toolkit: titles with item lists, the paged bar at the top of the
// screen and on window content, rolled-down lists tracked modally.
#include <cstring>

#include "engine/kernel/zo_mem.h"
#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"
#include "engine/winbox/zo_winbox.h"

// Keeps menus as titles that each own a growing array of item texts, and draws and tracks them on
// the screen bar, in window strips and as rolled-down lists. A choice travels as one int, the
// title index times 256 plus the item number counted from 1. The screen bar is paged: drawing and
// tracking leave the page size and the current page in ptr_twinbox, and the window strips take
// their first title from there. Lists are modal: the screen is copied, restored before every
// redraw, and put back at the end. zo_winbox_menu draws the bar, waits for a press and lets
// zo_winbox_menudynamic find the choice.
static const char winbox_menusource[] = "zo_winbox";

// Geometry of the bar and of rolled-down lists, in pixels.
enum {
    ZO_MENU_BARLEFT = 17,    // first title slot of the screen bar
    ZO_MENU_WINDOWLEFT = 10, // first title slot of a window's menu strip
    ZO_MENU_SLOTGAP = 3,     // pixels between two title slots
    ZO_MENU_BARBOTTOM = 18,  // pointer rows 0..18 belong to the bar; lists open at 18
    ZO_MENU_TITLEY = 4,      // titles are printed at this row
    // A press in the bar at a column up to 15 goes to zo_winbox_system; title slots start at 17.
    ZO_MENU_SYSTEMRIGHT = 15,
    ZO_MENU_LISTMARGIN = 10, // items start this far inside a list
};

// ---------------------------------------------------------------------------
// Helpers

// Character width and height of the menu font, 0 when it does not exist.
static int32_t winbox_menufw()
{
    return zo_winbox_getfontsizex(ZO_WINBOX_FONTPROPORTIONAL);
}
static int32_t winbox_menufh()
{
    return zo_winbox_getfontsizey(ZO_WINBOX_FONTPROPORTIONAL);
}

// Titles that fit in a bar of the given room; one when the menu font has no width
// (nothing is drawn then).
static int32_t winbox_menuperpage(int32_t room)
{
    int32_t slot = ZO_WINBOX_MENUSLOT * winbox_menufw();
    if (slot <= 0)
        return 1;
    int32_t n = room / slot;
    // The division drops a partial slot: 784 pixels with slots of 100 hold 7 titles. A bar
    // narrower than one slot still counts as 1, because the page arithmetic multiplies by this
    // number and paging would stand still with 0.
    return n < 1 ? 1 : n;
}

// Texts compared ignoring case, over their whole length (item texts have any length).
static bool winbox_menuequal(const char *a, const char *b)
{
    // Stops at the first difference or at a terminator both texts share, so "Open" and "Open..."
    // differ where the shorter one ends.
    for (;; a++, b++) {
        // The casts keep bytes above 127 positive. Case is folded for A to Z alone, so accented
        // letters must match exactly.
        int ca = (unsigned char)*a, cb = (unsigned char)*b;
        if (ca >= 'A' && ca <= 'Z')
            ca += 'a' - 'A';
        if (cb >= 'A' && cb <= 'Z')
            cb += 'a' - 'A';
        if (ca != cb)
            return false;
        if (ca == 0)
            return true;
    }
}

// An item whose text ends in '>' is drawn as the entry of a child menu. Only the drawing asks
// this; picking such an item answers its number like any other. The length is tested first because
// n - 1 would wrap around for an empty text.
static bool winbox_menuischild(const char *item)
{
    size_t n = strlen(item);
    return n > 0 && item[n - 1] == '>';
}

static void winbox_menubox(int32_t x, int32_t y, int32_t w, int32_t h, int32_t k, int32_t alpha)
{
    // ptr_twinbox is read without a test, so the public functions check zo_winbox_isinstalled
    // before anything is drawn through here.
    const zo_twinboxcolor &c = ptr_twinbox->color[k];
    zo_screen_drawbox(x, y, w, h, c.a, c.r, c.g, c.b, 8, alpha, 255, 255, 255);
}

// Tiles a picture across columns x0..x1 at row y, clipping the last copy.
static void winbox_menutile(zo_tbitmap *picture, int32_t x0, int32_t x1, int32_t y)
{
    if (!picture)
        return;
    int32_t pw = zo_bitmap_getsizex(picture), ph = zo_bitmap_getsizey(picture);
    // A width of 0 would never advance x and the loop below would not end.
    if (pw <= 0)
        return;
    for (int32_t x = x0; x <= x1; x += pw) {
        // Both end columns are included: 2..100 is 99 columns, which a picture 40 wide fills with
        // copies of 40, 40 and 19.
        int32_t w = x1 - x + 1 < pw ? x1 - x + 1 : pw;
        zo_screen_drawbitmapblock(x, y, 0, 0, w, ph, picture, 0, 255, 255, 255, 255);
    }
}

// The row of a list at (x, y) that holds the pointer, or -1.
static int32_t winbox_menurowat(const zo_twinboxmenutitle *title, int32_t x, int32_t y)
{
    int32_t fw = winbox_menufw(), fh = winbox_menufh();
    int32_t mx = zo_mouse_getposx(), my = zo_mouse_getposy();
    if (mx < x + ZO_MENU_LISTMARGIN || mx > x + ZO_WINBOX_MENUTITLECUT * fw + ZO_MENU_LISTMARGIN)
        return -1;
    // Separators count as rows too, which keeps the row number equal to the item's index in the
    // title.
    for (int32_t k = 0; k < title->nbitem; k++) {
        int32_t top = y + ZO_MENU_LISTMARGIN + k * fh;
        if (my >= top && my <= top + fh - 1)
            return k;
    }
    return -1;
}

// Draws the rolled-down list of a title at (x, y), the row under the pointer lit.
static void winbox_menudrawlist(const zo_twinboxmenutitle *title, int32_t x, int32_t y)
{
    int32_t fw = winbox_menufw(), fh = winbox_menufh();
    int32_t n = title->nbitem;
    // The 20 extra pixels are the list margin on both sides.
    int32_t w = ZO_WINBOX_MENUTITLECUT * fw + 20, h = n * fh + 20;
    // The shadow goes first, shifted right and down, so that the list covers all of it but the
    // edge that sticks out.
    zo_screen_drawbox(x + 6, y + 7, w, h, 64, 0, 0, 0, 8, 255, 255, 255, 255);
    winbox_menubox(x, y + 1, w, h, 1, 128);
    // Inset by one pixel on each side, which leaves the box drawn before it visible as a border.
    winbox_menubox(x + 1, y + 2, w - 2, h - 2, 0, 128);
    // The pointer is read anew at each draw, so the light follows it as winbox_menuroll redraws.
    // It is painted before the texts to stay behind them.
    int32_t lit = winbox_menurowat(title, x, y);
    if (lit >= 0)
        winbox_menutile(ptr_twinbox->submenuselect, x + 2, x + ZO_WINBOX_MENUTITLECUT * fw + 17,
                        y + ZO_MENU_LISTMARGIN + lit * fh);
    int32_t color = ptr_twinbox->color[4].value;
    for (int32_t k = 0; k < n; k++) {
        const char *item = title->item[k];
        int32_t top = y + ZO_MENU_LISTMARGIN + k * fh;
        // A separator is two one-pixel lines in colours 1 and 3 across the middle of its row, in
        // place of a text.
        if (strcmp(item, zo_winbox_menuseparator) == 0) {
            const zo_twinboxcolor &c1 = ptr_twinbox->color[1], &c3 = ptr_twinbox->color[3];
            int32_t lw = ZO_WINBOX_MENUTITLECUT * fw + 2, ly = top + fh / 2;
            zo_screen_drawbox(x + 9, ly, lw, 1, c1.a, c1.r, c1.g, c1.b, 0, 255, 255, 255, 255);
            zo_screen_drawbox(x + 9, ly + 1, lw, 1, c3.a, c3.r, c3.g, c3.b, 0, 255, 255, 255, 255);
        } else if (winbox_menuischild(item)) {
            char text[ZO_WINBOX_MENUTITLESIZE];
            // The length without the closing '>', cut to what the local buffer holds together with
            // a terminator.
            size_t len = strlen(item) - 1;
            if (len > sizeof(text) - 1)
                len = sizeof(text) - 1;
            memcpy(text, item, len);
            text[len] = 0;
            zo_winbox_printfont(text, x + ZO_MENU_LISTMARGIN, top, ZO_WINBOX_FONTPROPORTIONAL,
                                color);
            // The mark follows the text directly, counted in font widths: for "Open>" it stands
            // four characters after the start. If the text was cut, it follows the cut text.
            zo_winbox_printfont(">", x + ZO_MENU_LISTMARGIN + (int32_t)len * fw, top,
                                ZO_WINBOX_FONTPROPORTIONAL, color);
        } else {
            zo_winbox_printfont(item, x + ZO_MENU_LISTMARGIN, top, ZO_WINBOX_FONTPROPORTIONAL,
                                color);
        }
    }
}

// Any of the three buttons ends a wait. The callers sort out afterwards which one it was, since
// only the left button chooses.
static bool winbox_menuanypressed()
{
    return zo_mouse_getleftbutton() == 1 || zo_mouse_getmiddlebutton() == 1 ||
           zo_mouse_getrightbutton() == 1;
}

// A copy of the whole screen buffer, or null.
static uint16_t *winbox_menusavescreen()
{
    uint16_t *screen = zo_screen_getbuffer();
    // This size is used as a number of bytes, here and in the memcpy that restores the screen,
    // although the buffer is of 16-bit values.
    int32_t size = zo_screen_getsize();
    if (!screen || size <= 0)
        return nullptr;
    // The caller owns the copy and frees it. Without a screen buffer the answer is null, and
    // restoring from null does nothing.
    return (uint16_t *)zo_mem_copyallocdebug(screen, size, winbox_menusource, __LINE__);
}

static void winbox_menurestorescreen(const uint16_t *copy)
{
    // Buffer and size are asked for again here, so the screen must keep its size between saving
    // and restoring.
    uint16_t *screen = zo_screen_getbuffer();
    if (copy && screen)
        memcpy(screen, copy, (size_t)zo_screen_getsize());
}

// The roll-down loop over a screen copy the caller keeps: the item number, or 0.
static int32_t winbox_menuroll(const zo_twinboxmenutitle *title, int32_t x, int32_t y,
                               const uint16_t *copy)
{
    for (;;) {
        // Each turn starts from the saved screen, so nothing of the list drawn in the turn before
        // stays under the new one.
        winbox_menurestorescreen(copy);
        winbox_menudrawlist(title, x, y);
        zo_mouse_displaydynamic();
        if (winbox_menuanypressed())
            break;
        // Once input is closed no press can arrive; leaving with 0 keeps the loop from running
        // forever.
        if (zo_mouse_isinputclosed())
            return 0;
    }
    // The middle and right buttons close the list without a choice.
    if (zo_mouse_getleftbutton() != 1)
        return 0;
    // A press outside the rows gives -1 + 1 = 0, the answer for no choice; row 2 gives item 3.
    return winbox_menurowat(title, x, y) + 1;
}

// ---------------------------------------------------------------------------
// Menu records

zo_twinboxmenu *zo_winbox_createmenu()
{
    // A cleared record is a valid empty menu: no titles and a null array, which zo_winbox_addmenu
    // grows from nothing. It is released with zo_winbox_freemenu.
    return (zo_twinboxmenu *)zo_mem_clearallocdebug((int32_t)sizeof(zo_twinboxmenu),
                                                    winbox_menusource, __LINE__);
}

// Frees from the inside out, the item texts, each title's array, the titles, then the record,
// because every level is reached through the next outer one. The answer is 0 in each case, also
// for a null menu.
int32_t zo_winbox_freemenu(zo_twinboxmenu *menu)
{
    if (!menu)
        return 0;
    for (int32_t t = 0; t < menu->nbtitle; t++) {
        zo_twinboxmenutitle *title = &menu->title[t];
        for (int32_t i = 0; i < title->nbitem; i++)
            zo_mem_deallocdebug(title->item[i], winbox_menusource, __LINE__);
        zo_mem_deallocdebug(title->item, winbox_menusource, __LINE__);
    }
    zo_mem_deallocdebug(menu->title, winbox_menusource, __LINE__);
    zo_mem_deallocdebug(menu, winbox_menusource, __LINE__);
    return 0;
}

// Adds an item under a title and creates the title when no stored one equals it ignoring case. An
// item the title already has is dropped. Null texts count as empty ones.
void zo_winbox_addmenu(zo_twinboxmenu *menu, const char *title, const char *item)
{
    if (!menu)
        return;
    if (!title)
        title = "";
    if (!item)
        item = "";
    zo_twinboxmenutitle *found = nullptr;
    for (int32_t t = 0; t < menu->nbtitle && !found; t++)
        if (winbox_menuequal(menu->title[t].text, title))
            found = &menu->title[t];
    if (!found) {
        int32_t size = (menu->nbtitle + 1) * (int32_t)sizeof(zo_twinboxmenutitle);
        // Growing the array may move it, so a pointer to a title taken earlier must not be used
        // after a new title was added.
        menu->title = (zo_twinboxmenutitle *)zo_mem_reallocdebug(menu->title, size,
                                                                 winbox_menusource, __LINE__);
        found = &menu->title[menu->nbtitle++];
        // The added element holds no defined values yet; nbitem and item must start at zero and
        // null for the item array below to grow from them.
        memset(found, 0, sizeof(*found));
        strncpy(found->text, title, ZO_WINBOX_MENUTITLECUT);
        // strncpy writes no terminator when the title fills the whole cut length.
        found->text[ZO_WINBOX_MENUTITLECUT] = 0;
    } else if (strcmp(item, zo_winbox_menuseparator) != 0) {
        // The search for duplicates is skipped for separators, so one list can hold several of
        // them.
        for (int32_t i = 0; i < found->nbitem; i++)
            if (winbox_menuequal(found->item[i], item))
                return;
    }
    size_t len = strlen(item);
    // The menu keeps its own copy, terminator included, so the caller's text need not live on.
    char *copy = (char *)zo_mem_copyallocdebug(item, (int32_t)len + 1, winbox_menusource, __LINE__);
    found->item = (char **)zo_mem_reallocdebug(
        found->item, (found->nbitem + 1) * (int32_t)sizeof(char *), winbox_menusource, __LINE__);
    found->item[found->nbitem++] = copy;
}

// Turns a title and an item into the menu code, ignoring case; -1 when not found. Item index 3 of
// title 2 gives 2 * 256 + 3 + 1 = 516. Codes stay distinct for up to 255 items a title.
int32_t zo_winbox_getmenu(zo_twinboxmenu *menu, const char *title, const char *item)
{
    if (!menu)
        return -1;
    if (!title)
        title = "";
    if (!item)
        item = "";
    for (int32_t t = 0; t < menu->nbtitle; t++) {
        const zo_twinboxmenutitle &tt = menu->title[t];
        if (!winbox_menuequal(tt.text, title))
            continue;
        for (int32_t i = 0; i < tt.nbitem; i++) {
            // An empty item asks for the title itself, a code with a low byte of 0: title 2 gives
            // 512.
            if (item[0] == 0)
                return t * 256;
            if (winbox_menuequal(tt.item[i], item))
                return t * 256 + i + 1;
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------
// The screen bar

void zo_winbox_drawmenu(zo_twinboxmenu *menu)
{
    if (!zo_winbox_isinstalled() || !menu)
        return;
    int32_t sw = zo_screen_getsizex();
    int32_t fw = winbox_menufw();
    int32_t perpage = winbox_menuperpage(sw - 16);
    // Kept for zo_winbox_menutitlerange, which finds the first title of a window strip with it.
    ptr_twinbox->menunbtitle = perpage;
    zo_tbitmap *skin = ptr_twinbox->mainmenu;
    if (skin)
        for (int32_t x = 0; x < sw; x++)
            zo_screen_drawbitmap(x, 0, skin, 0, 255, 255, 255, 255);
    // the system button: a two-pixel frame, lit from the top left
    winbox_menubox(2, 4, 10, 2, 1, 128);
    winbox_menubox(2, 5, 2, 8, 1, 128);
    winbox_menubox(11, 5, 2, 8, 3, 128);
    winbox_menubox(3, 12, 10, 2, 3, 128);
    // The menu may have shrunk or changed since the page was set. This goes back one page a draw:
    // page 2 of 5 titles starts at 10, past the end of an 8-title menu, and becomes page 1,
    // starting at 5.
    if (ptr_twinbox->menufirstpage * perpage >= menu->nbtitle && ptr_twinbox->menufirstpage > 0)
        ptr_twinbox->menufirstpage--;
    if (fw <= 0)
        return;
    int32_t slot = ZO_WINBOX_MENUSLOT * fw;
    int32_t first = ptr_twinbox->menufirstpage * perpage;
    const zo_twinboxcolor *c = ptr_twinbox->color;
    for (int32_t k = 0; k < perpage && first + k < menu->nbtitle; k++) {
        const char *text = menu->title[first + k].text;
        int32_t len = (int32_t)strlen(text);
        // Centres the title in its slot. With fw = 8 and a slot of 96, "File" in the second slot
        // starts at 99 + 48 - 16 + 17 = 148.
        int32_t x = k * (slot + ZO_MENU_SLOTGAP) + slot / 2 - (fw * len) / 2 + ZO_MENU_BARLEFT;
        zo_winbox_printfontextended(text, x, ZO_MENU_TITLEY, ZO_WINBOX_FONTPROPORTIONAL, c[4].value,
                                    c[0].value, c[4].value, 8);
    }
}

// Finds the titles a window strip cw pixels wide shows, as first up to but not including last. A
// null menu gives an empty range, and either out pointer may be null. It can also move the shared
// page back by one.
void zo_winbox_menutitlerange(zo_twinboxmenu *menu, int32_t cw, int32_t *first, int32_t *last)
{
    int32_t f = 0, l = 0;
    if (menu) {
        int32_t perpage = ptr_twinbox->menunbtitle;
        f = ptr_twinbox->menufirstpage * perpage;
        if (f >= menu->nbtitle) {
            if (ptr_twinbox->menufirstpage > 0)
                ptr_twinbox->menufirstpage--;
            f = ptr_twinbox->menufirstpage * perpage;
        }
        int32_t slot = ZO_WINBOX_MENUSLOT * winbox_menufw();
        // With cw = 316 and slots of 100, three titles fit: from first = 6 the range ends at 9, or
        // at 8 when the menu has 8 titles.
        int32_t shown = slot > 0 ? (cw - 16) / slot : 1;
        l = f + shown;
        if (l > menu->nbtitle)
            l = menu->nbtitle;
        // Keeps the range empty rather than reversed when the strip has no room or the page still
        // starts past the end.
        if (l < f)
            l = f;
    }
    if (first)
        *first = f;
    if (last)
        *last = l;
}

void zo_winbox_drawmenutitles(zo_twinboxmenu *menu, int32_t cx, int32_t cy, int32_t cw)
{
    if (!zo_winbox_isinstalled() || !menu)
        return;
    int32_t first, last;
    zo_winbox_menutitlerange(menu, cw, &first, &last);
    int32_t w2 = winbox_menufw();
    if (w2 <= 0)
        return;
    int32_t slot = ZO_WINBOX_MENUSLOT * w2;
    const zo_twinboxcolor *c = ptr_twinbox->color;
    for (int32_t t = first; t < last; t++) {
        const char *text = menu->title[t].text;
        int32_t len = (int32_t)strlen(text);
        // Centred as on the screen bar, but relative to the window, with the first visible title
        // in the first slot.
        int32_t x = cx + (t - first) * (slot + ZO_MENU_SLOTGAP) + slot / 2 - (w2 * len) / 2 +
                    ZO_MENU_WINDOWLEFT;
        zo_winbox_printfontextended(text, x, cy + ZO_MENU_TITLEY, ZO_WINBOX_FONTPROPORTIONAL,
                                    c[4].value, c[0].value, c[4].value, 8);
    }
}

// ---------------------------------------------------------------------------
// Rolled-down lists

int32_t zo_winbox_rollsubmenu(zo_twinboxmenutitle *title, int32_t x, int32_t y)
{
    if (!zo_winbox_isinstalled() || !title)
        return 0;
    // Without a screen buffer copy is null; the list is then still tracked, but the screen is not
    // restored.
    uint16_t *copy = winbox_menusavescreen();
    int32_t item = winbox_menuroll(title, x, y, copy);
    winbox_menurestorescreen(copy);
    zo_mem_deallocdebug(copy, winbox_menusource, __LINE__);
    return item;
}

// The title a code belongs to. The low byte is ignored, so item codes and title codes both work:
// 512 and 516 give title 2. A null menu, a negative code or an index past the end give null.
static zo_twinboxmenutitle *winbox_menutitleofcode(zo_twinboxmenu *menu, int32_t code)
{
    if (!menu || code < 0)
        return nullptr;
    int32_t t = code / 256;
    return t < menu->nbtitle ? &menu->title[t] : nullptr;
}

int32_t zo_winbox_rollmenu(zo_twinboxmenu *menu, int32_t code, int32_t x, int32_t y)
{
    // A code without a title arrives as null, which answers 0.
    return zo_winbox_rollsubmenu(winbox_menutitleofcode(menu, code), x, y);
}

// Shows the parent's list as a backdrop and tracks only the child's; the answer is the child's
// item number, or 0.
int32_t zo_winbox_rollchildmenu(zo_twinboxmenu *menu, int32_t code, zo_twinboxmenu *child,
                                int32_t childcode)
{
    zo_twinboxmenutitle *parent = winbox_menutitleofcode(menu, code);
    zo_twinboxmenutitle *sub = winbox_menutitleofcode(child, childcode);
    if (!zo_winbox_isinstalled() || !parent || !sub)
        return 0;
    // The child's list opens two slots right of the parent and 12 pixels above the pointer. Its
    // first row starts 10 pixels down, so the pointer is already level with that row.
    int32_t step = ZO_WINBOX_MENUSLOT * winbox_menufw() + ZO_MENU_SLOTGAP;
    int32_t t = code / 256;
    uint16_t *copy = winbox_menusavescreen();
    winbox_menudrawlist(parent, t * step + ZO_MENU_BARLEFT, ZO_MENU_BARBOTTOM);
    // the child's roll-down keeps the screen with the parent's list on it
    int32_t item =
        zo_winbox_rollsubmenu(sub, (t + 2) * step + ZO_MENU_BARLEFT, zo_mouse_getposy() - 12);
    // The inner roll-down put back the screen with the parent's list on it; this takes that list
    // away too.
    winbox_menurestorescreen(copy);
    zo_mem_deallocdebug(copy, winbox_menusource, __LINE__);
    return item;
}

// ---------------------------------------------------------------------------
// Tracking the bar

int32_t zo_winbox_menudynamic(zo_twinboxmenu *menu)
{
    if (!zo_winbox_isinstalled() || !menu)
        return -1;
    int32_t fw = winbox_menufw(), fh = winbox_menufh();
    int32_t perpage = winbox_menuperpage(zo_screen_getsizex() - 18);
    ptr_twinbox->menunbtitle = perpage;
    // A page past the end starts over at the first, so the slots below belong to existing titles.
    if (ptr_twinbox->menufirstpage * perpage >= menu->nbtitle)
        ptr_twinbox->menufirstpage = 0;
    // Without the left button nothing is tracked and the page stays where it is.
    if (zo_mouse_getleftbutton() == 0)
        return -1;
    int32_t code = -1;
    if (zo_mouse_getposy() <= fh + 2) {
        int32_t step = ZO_WINBOX_MENUSLOT * fw + ZO_MENU_SLOTGAP;
        // Runs on while the pointer is in the bar and nothing is chosen, so a press on another
        // title closes one list and opens the next.
        while (code == -1 && zo_mouse_getposy() <= ZO_MENU_BARBOTTOM) {
            int32_t mx = zo_mouse_getposx(); // the loop keeps the pointer in the bar
            if (mx <= ZO_MENU_SYSTEMRIGHT) {
                zo_winbox_system();
                // Leaves at once, without turning the page as the end of the function does.
                return -1;
            }
            int32_t first = ptr_twinbox->menufirstpage * perpage;
            for (int32_t k = 0; k < perpage && first + k < menu->nbtitle; k++) {
                int32_t sx = k * step + ZO_MENU_BARLEFT;
                if (mx >= sx && mx <= sx + ZO_WINBOX_MENUSLOT * fw) {
                    int32_t item =
                        zo_winbox_rollsubmenu(&menu->title[first + k], sx, ZO_MENU_BARBOTTOM);
                    if (item > 0)
                        code = (first + k) * 256 + item;
                    // A list closed without a choice leaves code at -1, and the outer loop looks
                    // at the pointer again.
                    break;
                }
            }
            if (code != -1 || zo_mouse_isinputclosed())
                break;
            zo_winbox_drawmenu(menu);
            zo_mouse_displaydynamic();
        }
    }
    // Every press that gets here turns the page, a choice included, and wraps after the last. With
    // 8 titles and 6 a page, page 0 goes to 1 (6 < 8) and page 1 back to 0 (12 >= 8); titles that
    // fit one page stay on page 0.
    int32_t next = ptr_twinbox->menufirstpage + 1;
    ptr_twinbox->menufirstpage = next * perpage >= menu->nbtitle ? 0 : next;
    return code;
}

// Draws the bar once and blocks until a button is pressed or input is closed. The middle and right
// buttons end the wait as well, but with the left button up zo_winbox_menudynamic answers -1.
int32_t zo_winbox_menu(zo_twinboxmenu *menu)
{
    if (!zo_winbox_isinstalled() || !menu)
        return -1;
    zo_winbox_drawmenu(menu);
    for (;;) {
        zo_mouse_display();
        if (winbox_menuanypressed())
            break;
        if (zo_mouse_isinputclosed())
            return -1;
    }
    return zo_winbox_menudynamic(menu);
}
