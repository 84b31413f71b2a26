// The engine object: installs every engine module in a fixed order and removes them
// again, keeps the engine option field and the list of script plug-ins.
#pragma once

#include <cstdint>

struct zo_tvub;
struct zo_txarray;
struct zo_twbwindow;
struct zo_twinboxmenu;

enum {
    ZO_ORVANDEL_VERSION = 6400,
    ZO_ORVANDEL_NBOPTION = 58,
    ZO_ORVANDEL_DESKTOPNBOPEN = 30, // expandable nodes of the desktop's project tree
};

struct zo_torvandel {
    char name[512];
    char startupdirectory[512];
    zo_txarray *plugin; // cells of one script class pointer, null when empty
    // The desktop's state.
    int32_t desktopredraw;       // nonzero: bring the editor's lists up to date and redraw
    zo_twbwindow *desktopwindow; // the project-tree window, null when not built
    int32_t desktopwide;         // 0 narrow tree, 1 wide tree
    zo_twinboxmenu *desktopmenu; // the menu bar
    int32_t desktopscrollx;      // leading characters hidden in each tree row (0..504)
    int32_t desktopscrolly;      // first tree row shown
    int32_t desktoprows;         // rows of the last tree drawing
    int32_t desktopopen[ZO_ORVANDEL_DESKTOPNBOPEN]; // open flags of the tree's nodes
};

extern zo_torvandel *const ptr_torvandel;

int32_t zo_orvandel_install(int32_t value);
void zo_orvandel_uninstall();

char *zo_orvandel_getname();
int32_t zo_orvandel_getversion();
char *zo_orvandel_getstartupdirectory();
void *zo_orvandel_getfilebufferpointer();
int32_t zo_orvandel_getfilebuffersize();

// Option field (orvandel.fld).
const char *zo_orvandel_getoptionname(int32_t index); // null outside 0..57
void zo_orvandel_updateoption();
void zo_orvandel_installeng3d(int32_t flags);
void zo_orvandel_uninstalleng3d();

// Script plug-ins.
void zo_orvandel_insertplugin(zo_tvub *script);
void zo_orvandel_deleteplugin(int32_t index);
int32_t zo_orvandel_getnbplugin();
zo_tvub *zo_orvandel_getindexedplugin(int32_t index);
zo_tvub *zo_orvandel_getnamedplugin(const char *name);

// Script registration: the engine object's operations under their own names.
void zo_orvandel_ginstall(zo_tvub *script);

// Plug-in dialogs: pluginclose deletes each plug-in chosen in the "Close plugin"
// selector until it is cancelled; pluginlaunch runs the label ("main" when null or
// empty) of the plug-in chosen in a list with the three values (0, 0.0 and null for
// null pointers) and stores the script's results back: 1, or 0 when cancelled or the
// plug-in has no such label (the values then stay).
void zo_orvandel_pluginclose();
int32_t zo_orvandel_pluginlaunch(const char *label, int32_t *value, float *fvalue, void **pvalue);

// Dialogs on the window toolkit.
// Edits the engine field in the field editor ("Orvandel options"), keeps the field the
// editor answers (another one after a Load) as the engine field and applies it.
void zo_orvandel_option();
// The script chosen in the "Load Vub" file selector (vub, vux, vuz), compiled or
// loaded and bound to the engine's functions; null when none was chosen or it failed.
zo_tvub *zo_orvandel_loadvub();
// Adds the script zo_orvandel_loadvub answers as a plug-in.
void zo_orvandel_pluginload();
