// The script text editor's working record and its operations: keys, block and
// clipboard, the key queue, the menu commands and the window that runs them. The
// public entry points are the toolkit's zo_winbox_texteditor and
// zo_winbox_texteditorcreatetreeselect (engine/winbox/zo_winboxdialog.h).
#pragma once

#include <cstdint>

struct zo_ttexteditor;
struct zo_twbwindow;
struct zo_twinboxmenu;

enum {
    ZO_TEXTED_LINEMAX = 511, // characters a line holds
    ZO_TEXTED_PAGE = 48,     // lines of Page up and Page down
    ZO_TEXTED_READONLY = 1,  // option bits
    ZO_TEXTED_LISTMODE = 2,
    ZO_TEXTED_SETCURSOR = 65536, // queue entry: a column and a line follow
    ZO_TEXTED_BLINK = 32,        // blink counter period; the cursor shows below 17
    ZO_TEXTED_BLINKSHOWN = 17,
};

// Typed key codes the editor reads.
enum {
    ZO_TEXTED_KEYINSERT = 1,
    ZO_TEXTED_KEYHOME = 2,
    ZO_TEXTED_KEYEND = 3,
    ZO_TEXTED_KEYDELETE = 4,
    ZO_TEXTED_KEYBACKSPACE = 8,
    ZO_TEXTED_KEYTAB = 9,
    ZO_TEXTED_KEYENTER = 13,
    ZO_TEXTED_KEYUP = 17,
    ZO_TEXTED_KEYDOWN = 18,
    ZO_TEXTED_KEYLEFT = 19,
    ZO_TEXTED_KEYRIGHT = 20,
    ZO_TEXTED_KEYPAGEUP = 22,
    ZO_TEXTED_KEYPAGEDOWN = 23,
    ZO_TEXTED_KEYESCAPE = 27,
    ZO_TEXTED_KEYF1 = 128, // F1 to F12 are 128 to 139
};

// One editor call. The cursor and the first shown position live in the toolkit's
// state (ptr_twinbox->texteditorstartupcursor: column, line; texteditorscroll: column,
// line) and outlive the call; so does the clipboard (texteditornbblock lines).
struct zo_ttexted {
    zo_ttexteditor *document; // unpacked while the editor runs
    int32_t w, h;             // visible columns and lines
    int32_t options;          // ZO_TEXTED_READONLY | ZO_TEXTED_LISTMODE
    int32_t insert;           // 1 insert, 0 overwrite
    int32_t anchorline;       // block anchor, -1 and -1 without a block
    int32_t anchorcolumn;
    int32_t blink;  // 0 .. 31
    char path[512]; // remembered file path
    char find[512];
    char replace[512];
    int32_t wordonly, matchcase;
    char password[512]; // the editor password; never saved
    int32_t nbqueue;    // key queue: entries from queuefirst to nbqueue - 1 wait
    int32_t queuefirst;
    int32_t *queue;
    int32_t targetcolumn, targetline; // scroller targets (the cursor glides there)
    int32_t vmin, vmax, hmax;         // scroller bounds
    int32_t result;                   // 1 after a list-mode click
    int32_t closing;                  // set by "Exit" once it may close
    zo_twbwindow *window;             // null when run without a window (tests, fuzzing)
    zo_twinboxmenu *menu;             // the window's menu bar while it is built
};

// Set up for a document (unpacked here) and the options; w and h as given.
void zo_texted_begin(zo_ttexted *e, zo_ttexteditor *document, int32_t w, int32_t h,
                     int32_t options);
// Frees the key queue.
void zo_texted_end(zo_ttexted *e);

// Cursor and view positions in the toolkit's state.
int32_t *zo_texted_cursorcolumn();
int32_t *zo_texted_cursorline();
int32_t *zo_texted_firstcolumn();
int32_t *zo_texted_firstline();

// One empty line for a document without lines, then the clamps in order: cursor line,
// cursor column, first shown column and line; the scroller bounds follow.
void zo_texted_clamp(zo_ttexted *e);
// "Line: n Col: m INS" (or OVR) into text (512 bytes).
void zo_texted_status(zo_ttexted *e, char *text);

// Key queue. next answers the next key to handle: queued entries first (a
// ZO_TEXTED_SETCURSOR entry and the two after it move the cursor and are taken
// without answering), then the keyboard when fromkeyboard is set, else 0.
void zo_texted_queue(zo_ttexted *e, int32_t key);
void zo_texted_queuecursor(zo_ttexted *e, int32_t column, int32_t line);
void zo_texted_queuetext(zo_ttexted *e, const char *text);
int32_t zo_texted_queueempty(zo_ttexted *e);
int32_t zo_texted_next(zo_ttexted *e, int32_t fromkeyboard);

// Handles one key (the editing keys, cursor keys and F1 to F12); the scroller targets
// follow the cursor.
void zo_texted_key(zo_ttexted *e, int32_t key);

// Block and clipboard.
int32_t zo_texted_hasblock(zo_ttexted *e);
// Block ends in text order, columns clamped to their lines; false without a block.
bool zo_texted_blockrange(zo_ttexted *e, int32_t *l0, int32_t *c0, int32_t *l1, int32_t *c1);
// Lines the line commands act on: the block lines, or the cursor line without a block.
void zo_texted_blocklines(zo_ttexted *e, int32_t *first, int32_t *last);
void zo_texted_deleteblock(zo_ttexted *e);
void zo_texted_copy(zo_ttexted *e);
void zo_texted_cut(zo_ttexted *e);
void zo_texted_paste(zo_ttexted *e);
void zo_texted_deleteline(zo_ttexted *e);
void zo_texted_selectall(zo_ttexted *e);
void zo_texted_indent(zo_ttexted *e, int32_t unindent);
// Clipboard lines (the toolkit's block buffer).
int32_t zo_texted_getnbclip();
const char *zo_texted_getclip(int32_t index);
void zo_texted_clearclip();
void zo_texted_addclip(const char *text, int32_t length);

// Menu bar and commands. code is title index x 256 + item (items from 1).
zo_twinboxmenu *zo_texted_createmenu();
void zo_texted_command(zo_ttexted *e, int32_t code);
// The search as "Find next" runs it: queues the selection of the first match; 1 when
// found.
int32_t zo_texted_search(zo_ttexted *e);
void zo_texted_replacenext(zo_ttexted *e);
// The file commands on the remembered path or a chosen one.
void zo_texted_load(zo_ttexted *e);
void zo_texted_save(zo_ttexted *e);
// 1 when the document was written to path.
int32_t zo_texted_savepath(zo_ttexted *e, const char *path);
// Compiles the document: the compiled module's memory file name goes to module (512
// bytes, empty when not wanted: then it is removed); the build errors counted.
int32_t zo_texted_compile(zo_ttexted *e, char *module);

// The editor's window at (x, y) (-1 centred) with its menu bar, text box, scrollers and
// the status line showing status (512 bytes); null when the toolkit cannot make it.
zo_twbwindow *zo_texted_createwindow(zo_ttexted *e, const char *title, int32_t x, int32_t y,
                                     char *status);
// One redraw pass: the window, the pictures, the visible lines with block and cursor,
// then the screen presented.
void zo_texted_draw(zo_ttexted *e);

// Asks before closing unless read-only or list mode: 1 to close.
int32_t zo_texted_mayclose(zo_ttexted *e);
