// The engine desktop: the tool entry that starts the script console, a file of the
// command line or the desktop loop with its menu bar and project-tree window.
#pragma once

#include <cstdint>

struct zo_twinboxmenu;

// The tool entry: the console entry in console mode, else the command line's file or
// shell command, else the desktop loop until "Exit" is answered Ok, the host asks to
// end (zo_orvandel_mainrequestexit) or the input has ended.
void zo_orvandel_main();

// The desktop's menu bar: the titles File, Edit, Project, View, Scene, Tools and Plugin
// with their items in order (codes title index x 256 + item number, separators counted).
zo_twinboxmenu *zo_orvandel_createmenu();
// The sub-menu an entry ending in ">" opens (its item text, "Model        >" ...): one
// title "Submenu" whose codes are the item numbers; null for any other text.
zo_twinboxmenu *zo_orvandel_createsubmenu(const char *entry);

enum {
    ZO_ORVANDEL_MENUNONE = 0, // the code matched no entry
    ZO_ORVANDEL_MENUDONE = 1, // an entry matched: its action ran, desktopredraw is set
    ZO_ORVANDEL_MENUEXIT = 2, // "Exit" was answered Ok: the desktop ends
};
// Runs the action of the bar's entry whose code (zo_winbox_getmenu of its title and
// item on menu) is code, the entries compared in table order; an entry opening a
// sub-menu rolls it beside its title and runs the chosen item.
int32_t zo_orvandel_menuaction(zo_twinboxmenu *menu, int32_t code);
// Runs the action of item number code of the sub-menu entry opens; MENUNONE when the
// entry opens none or no item has that code.
int32_t zo_orvandel_submenuaction(const char *entry, int32_t code);

// Builds the project-tree window when there is none or the screen size changed since
// it was built, and sets the base editor's view corner beside it.
void zo_orvandel_mainwindow();
// The end of the desktop: leaves the base editor, kills the window and the menu bar,
// makes the start-up folder current again and, when saveoptions, writes the engine
// option field as "orvandel.fld" there.
void zo_orvandel_mainend(int32_t saveoptions);
// Asks the running desktop to end as after an answered "Exit" (the host's power
// button): read at its next pass.
void zo_orvandel_mainrequestexit();

// The action observer: called with the title (the sub-menu's entry for sub-menu items),
// the item and the operation text of each action about to run; a nonzero answer runs
// the observer in place of the action. Null removes it.
typedef int32_t (*zo_torvandelmenuhook)(const char *title, const char *item, const char *operation);
void zo_orvandel_setmenuhook(zo_torvandelmenuhook hook);
