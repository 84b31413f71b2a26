// The window toolkit's menus: bars of titles with lists of items, drawn into the screen
// and tracked modally; zo_winbox.h includes this header.
#pragma once

#include <cstdint>

struct zo_tvub;

enum {
    ZO_WINBOX_MENUTITLESIZE = 512, // bytes of a title's text
    ZO_WINBOX_MENUTITLECUT = 14,   // characters kept of a title
    ZO_WINBOX_MENUSLOT = 7,        // characters of a title slot in a bar
};

// The text of a separator item (14 dashes).
inline constexpr char zo_winbox_menuseparator[] = "--------------";

// One title: its text and its items, each a separately allocated copy.
struct zo_twinboxmenutitle {
    char text[ZO_WINBOX_MENUTITLESIZE]; // cut to 14 characters
    int32_t nbitem;
    char **item;
};

// A menu: growable array of titles. Entry codes are title index * 256 + item number
// (items from 1); title index * 256 names a title itself.
struct zo_twinboxmenu {
    int32_t nbtitle;
    zo_twinboxmenutitle *title;
};

zo_twinboxmenu *zo_winbox_createmenu();
// Frees every item text, each title's items, the titles and the record; 0.
int32_t zo_winbox_freemenu(zo_twinboxmenu *menu);
// Adds item under title, creating the title when needed; an item already present under
// the title (ignoring case) is not added again, except the separator.
void zo_winbox_addmenu(zo_twinboxmenu *menu, const char *title, const char *item);
// Entry code of item under title (an empty item names the title), or -1.
int32_t zo_winbox_getmenu(zo_twinboxmenu *menu, const char *title, const char *item);
// Draws the bar at the top of the screen.
void zo_winbox_drawmenu(zo_twinboxmenu *menu);
// Rolls down the items of title code / 256 at (x, y) and tracks them until a button is
// pressed: the item number chosen (from 1, separators counted), 0 when none.
int32_t zo_winbox_rollmenu(zo_twinboxmenu *menu, int32_t code, int32_t x, int32_t y);
// Shows the list of title code / 256 under the bar and rolls the title childcode / 256
// of child beside it: the item number chosen in the child, 0 when none.
int32_t zo_winbox_rollchildmenu(zo_twinboxmenu *menu, int32_t code, zo_twinboxmenu *child,
                                int32_t childcode);
// Modal: draws the bar, waits for a button, then tracks as zo_winbox_menudynamic.
int32_t zo_winbox_menu(zo_twinboxmenu *menu);
// Tracks the bar when the left button is down now: the entry code chosen, or -1.
int32_t zo_winbox_menudynamic(zo_twinboxmenu *menu);

// The roll-down loop for one title record at a screen point (window system menus and
// window menu bars): the item number chosen (from 1, separators counted), or 0. Answers
// 0 as well when the toolkit is not installed, title is null or input has ended.
int32_t zo_winbox_rollsubmenu(zo_twinboxmenutitle *title, int32_t x, int32_t y);

// The titles of a window's menu strip shown with a content of width cw: first and last
// (exclusive) from the toolkit's shared page index, which is stepped back one page when
// it starts beyond the menu's titles. While font 2 has no width, at most one title is
// taken (one per page) and nothing is drawn.
void zo_winbox_menutitlerange(zo_twinboxmenu *menu, int32_t cw, int32_t *first, int32_t *last);
// Draws the titles of a window's menu strip on the content's top rows, the content's
// top-left corner being the screen point (cx, cy) and its width cw.
void zo_winbox_drawmenutitles(zo_twinboxmenu *menu, int32_t cx, int32_t cy, int32_t cw);
