// The window editor: lays out one toolkit window and its resources over a live preview,
// keeps the description in a resource text file (.rsc) with generated native and script
// source, and the memory editor, a window that shows memory as hexadecimal and text.
#pragma once

#include <cstdint>

#include "engine/data/zo_str.h"

struct zo_twbwindow;
struct zo_twinboxmenu;

// Resource type codes of the editor (selector order); the toolkit's kinds differ.
enum {
    ZO_WBEDITOR_TEXT = 0,
    ZO_WBEDITOR_CHECKBOX = 1,
    ZO_WBEDITOR_INVCHECKBOX = 2,
    ZO_WBEDITOR_BUTTON = 3,
    ZO_WBEDITOR_INVISIBLEBUTTON = 4,
    ZO_WBEDITOR_INTINPUT = 5,
    ZO_WBEDITOR_CHARINPUT = 6,
    ZO_WBEDITOR_LINE = 7,
    ZO_WBEDITOR_COLOR = 8,
    ZO_WBEDITOR_BOX = 9,
    ZO_WBEDITOR_BLACKBOX = 10,
    ZO_WBEDITOR_WHITEBOX = 11,
    ZO_WBEDITOR_GROUPBOX = 12,
    ZO_WBEDITOR_HSCROLLER = 13,
    ZO_WBEDITOR_VSCROLLER = 14,
    ZO_WBEDITOR_SIMPLEBUTTON = 15,
    ZO_WBEDITOR_CHARINPUTPASSWORD = 16,
    ZO_WBEDITOR_NBTYPE = 17,
};

// The 19 property texts of a resource, in file order.
enum {
    ZO_WBP_NAME,
    ZO_WBP_TEXT,
    ZO_WBP_BITMAP,
    ZO_WBP_SIZEX,
    ZO_WBP_SIZEY,
    ZO_WBP_MIN,
    ZO_WBP_MAX,
    ZO_WBP_PTRMIN,
    ZO_WBP_PTRMAX,
    ZO_WBP_MASK,
    ZO_WBP_COMP,
    ZO_WBP_LONG,
    ZO_WBP_CHAR,
    ZO_WBP_INERTIA,
    ZO_WBP_ALPHA,
    ZO_WBP_RED,
    ZO_WBP_GREEN,
    ZO_WBP_BLUE,
    ZO_WBP_SHORTCUT,
    ZO_WBP_NBPROPERTY,
};

enum {
    ZO_WBEDITOR_HANDLE = 8,         // handle side, pixels
    ZO_WBEDITOR_MAXRESOURCE = 4096, // resources a file may ask for
    ZO_WBEDITOR_FLAGVERSION = 4688, // first version with a flag line
    ZO_WBEDITOR_MINSIZEX = 16,      // the "Property" dialog's ranges, units
    ZO_WBEDITOR_MINSIZEY = 8,
    ZO_WBEDITOR_MAXSIZE = 1024,
};

// One resource as the editor describes it: every property is text as typed.
struct zo_twbeditorressource {
    int32_t type; // 0..16; above 16 only from a file: kept, not previewed
    int32_t x;    // inside the content, 2-pixel units
    int32_t y;
    char property[ZO_WBP_NBPROPERTY][ZO_STR_SIZE];
};

// One run of the window editor.
struct zo_twbeditor {
    int32_t nbressource;
    zo_twbeditorressource *ressource; // growable array (zo_array)
    int32_t sizex;                    // content size, 2-pixel units
    int32_t sizey;
    int32_t flag; // zo_wbwindow_flag* bits
    char windowname[ZO_STR_SIZE];
    char ptrwindowname[ZO_STR_SIZE]; // variable names of the generated code
    char menuname[ZO_STR_SIZE];
    char bitmapname[ZO_STR_SIZE];
    char filename[ZO_STR_SIZE]; // last loaded or saved, empty for none
    zo_twbwindow *window;       // the preview, or null
    // the variables the preview's resources show and change, reset at every rebuild
    char previewchar[ZO_STR_SIZE];
    int32_t previewlong, previewalpha, previewred, previewgreen, previewblue;
    int32_t previewmin, previewmax, previewpos, previewinertia;
    zo_twinboxmenu *menu;   // "File", "Plugin"
    zo_twinboxmenu *popup;  // "Resource"
    int32_t clickx, clicky; // screen point of the last right click
};

// Type names by code, "" above 16.
const char *zo_wbeditor_typename(int32_t type);
// File key of property p ("wbeditor_resourcename" ...).
const char *zo_wbeditor_propertykey(int32_t p);

// State. start sets the start values of a run (the record must be zero or freed);
// free releases the resources, the preview and the menus.
void zo_wbeditor_start(zo_twbeditor *e);
void zo_wbeditor_free(zo_twbeditor *e);
// Appends an empty resource (type 0, every text empty); its index, or -1.
int32_t zo_wbeditor_addressource(zo_twbeditor *e);
void zo_wbeditor_deleteressource(zo_twbeditor *e, int32_t index);
// Fills the defaults the type needs and empties what it does not take.
void zo_wbeditor_normalize(zo_twbeditorressource *r);

// Preview: normalises every resource and rebuilds the window with its handles.
void zo_wbeditor_display(zo_twbeditor *e);
void zo_winbox_windoweditordisplay(int32_t nbressource, zo_twbeditorressource *ressource,
                                   zo_twbwindow **window, const char *name, int32_t sizex,
                                   int32_t sizey, const char *menuname, int32_t flag,
                                   char *previewchar, int32_t *previewlong, int32_t *alpha,
                                   int32_t *red, int32_t *green, int32_t *blue, int32_t *min,
                                   int32_t *max, int32_t *pos, int32_t *inertia);
// Screen position of a resource's handle: that of the first preview resource of its
// name (ignoring case), (0, 0) when the preview has none.
void zo_wbeditor_getscreenpos(const zo_twbeditor *e, int32_t index, int32_t *x, int32_t *y);
// The last resource whose handle holds the point, or -1.
int32_t zo_wbeditor_hittest(const zo_twbeditor *e, int32_t px, int32_t py);
// 1 when the handle at (hx, hy) lies inside the band between two corners (any order).
int32_t zo_wbeditor_inband(int32_t hx, int32_t hy, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// Half of a pointer movement (arithmetic shift).
inline int32_t zo_wbeditor_half(int32_t delta)
{
    return delta >> 1;
}

// Popup commands on the click point (clickx, clicky).
void zo_wbeditor_create(zo_twbeditor *e);
void zo_wbeditor_delete(zo_twbeditor *e);
void zo_wbeditor_selectdelete(zo_twbeditor *e);
void zo_wbeditor_move(zo_twbeditor *e);
void zo_wbeditor_selectmove(zo_twbeditor *e);
void zo_wbeditor_copy(zo_twbeditor *e);
void zo_wbeditor_selectcopy(zo_twbeditor *e);
void zo_wbeditor_property(zo_twbeditor *e);
// Rubber band from the click point until the left button is down; the indices of the
// resources inside, last to first, into indices (room for nbressource).
int32_t zo_wbeditor_band(zo_twbeditor *e, int32_t *indices);
// The resource property dialog on resource index, opened with the type name.
void zo_wbeditor_ressourcedialog(zo_twbeditor *e, int32_t index, const char *typename_);
// The "Property" dialog on the window's size, flags and names.
void zo_wbeditor_windowdialog(zo_twbeditor *e);

// Resource file. write answers 0, or -1 when the file was not written (one red
// console line names it); read replaces the description as far as the file gives it.
int32_t zo_wbeditor_write(const zo_twbeditor *e, const char *filename);
void zo_wbeditor_read(zo_twbeditor *e, const char *filename);
// The generated native and script source (the file's two sections), line by line.
void zo_wbeditor_source(const zo_twbeditor *e, void (*line)(void *context, const char *text),
                        void *context);

// "Load", "Save" (a backup of a non-empty file, else "Save as") and "Save as" of "File".
void zo_wbeditor_load(zo_twbeditor *e);
void zo_wbeditor_save(zo_twbeditor *e);
void zo_wbeditor_saveas(zo_twbeditor *e);

// The passes of a started editor: 1 after "Exit" was confirmed, 0 when the input ended.
int32_t zo_wbeditor_run(zo_twbeditor *e);
// The editor, modal until "Exit" is confirmed.
void zo_winbox_windoweditor();

// The memory editor from a start address, until its window is closed.
void zo_winbox_memoryedit(void *address);
// The two rows of view line k for the bytes at address: 64 hexadecimal digits and 64
// characters ("??" and "? " outside the valid range [offset, offset + length)).
void zo_memoryedit_line(const uint8_t *address, int32_t k, int32_t offset, int32_t length,
                        char *hex, char *chars);
// "0x" and 8 lowercase digits while the address fits in 32 bits, else 16; and back.
void zo_memoryedit_addresstext(uintptr_t address, char *text);
uintptr_t zo_memoryedit_parseaddress(const char *text);
