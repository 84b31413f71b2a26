// The window toolkit's dialog operations; zo_winbox.h includes this header.
#pragma once

#include <cstdint>

struct zo_twbwindow;

// ---------------------------------------------------------------------------
// Message, request and progress boxes

// The modal system box (engine, machine, screen mode, memory gauges).
void zo_winbox_system();
// Ok or Cancel: 0 for Ok, -1 for Cancel. Without a hook, a console or a toolkit
// to ask through it prints "Ok." and answers 0.
int32_t zo_winbox_request(const char *text, int32_t x, int32_t y);
// A progress window, or null when the toolkit is not installed.
zo_twbwindow *zo_winbox_installprogress(int32_t x, int32_t y);
// done counts 1/256 steps (clamped to 0..256); value is only handed to the hook.
void zo_winbox_progress(zo_twbwindow *window, const char *text, int32_t value, int32_t done);
void zo_winbox_uninstallprogress(zo_twbwindow *window);
// Index of the chosen screen mode, -1 when none was chosen.
int32_t zo_winbox_screenselect(int32_t x, int32_t y);

// Width in pixels of a gauge of the given pixel width showing part of total
// free: width - truncate(width * used / total); an empty gauge (0) when total is
// 0 or less.
int32_t zo_winbox_gaugewidth(int32_t width, double used, double total);

// ---------------------------------------------------------------------------
// Console window

// The interactive console window; returns when it is closed (or at once when
// the toolkit is not installed or the engine runs as a text console).
void zo_winbox_consol(int32_t x, int32_t y);
// Draws the console window once with the last lines, presents the screen and
// removes the window again.
void zo_winbox_showconsol(int32_t x, int32_t y);
// The last console lines straight onto the whole screen, presented.
void zo_winbox_showdirectconsol();
// The direct view, then waits for a mouse button.
void zo_winbox_directconsol();
// The text a typed command is echoed and logged as: "> " and the command, the
// arguments of a function whose name holds "password" (any case) masked. out
// holds 512 bytes.
void zo_winbox_consolecho(const char *command, char *out);

// ---------------------------------------------------------------------------
// Selection lists and tree selection

// One entry of the pending selector list or of a tree list.
struct zo_twinboxselect {
    int32_t index; // position at insertion (the selectors answer it)
    int32_t value; // pending list: the caller's value; tree list: the entry's id
    int32_t level; // tree list: 0 for a root, parent's level + 1
    int32_t open;  // tree list: 1 while the branch is shown open
    int32_t color; // pending list: RGB565 colour of the text
    char text[512];
};

// A tree list, owned by its caller.
struct zo_twinboxtreeselect {
    int32_t nbselect;
    zo_twinboxselect *select; // growable array of nbselect entries
};

// The pending list read by the next selector.
void zo_winbox_addselect(int32_t value, const char *text, int32_t color);
int32_t zo_winbox_getnbselect();
// Value, text (512 bytes) and colour of pending entry n; 0, "" and 0 outside the list.
// Outputs may be null.
void zo_winbox_getselect(int32_t n, int32_t *value, char *text, int32_t *color);
void zo_winbox_freeselect();
// Modal selectors over the pending list, which they empty. Flags bit 0 sorts the
// entries by text, ignoring case. The index at insertion of the chosen entry, or -1.
// select may also answer -1 after "Select" with value 0 and the typed text.
int32_t zo_winbox_select(const char *title, int32_t *value, char *text, int32_t x, int32_t y,
                         int32_t flags);
int32_t zo_winbox_listselect(int32_t *value, char *text, int32_t x, int32_t y, int32_t flags);

// Tree lists: entries added depth first under a parent id (-1 for a root).
zo_twinboxtreeselect *zo_winbox_createtreeselect();
// The id, or -1 when the toolkit is not installed or list is null.
int32_t zo_winbox_addtreeselect(zo_twinboxtreeselect *list, int32_t id, const char *text,
                                int32_t parent);
int32_t zo_winbox_getnbtreeselect(zo_twinboxtreeselect *list);
// Id, text (512 bytes) and level of entry n; 0, "" and 0 outside the list.
void zo_winbox_gettreeselect(zo_twinboxtreeselect *list, int32_t n, int32_t *id, char *text,
                             int32_t *level);
// The outline in the text editor window: index of the chosen entry, or -1.
int32_t zo_winbox_treeselect(zo_twinboxtreeselect *list, const char *title, int32_t *id, char *text,
                             int32_t x, int32_t y);
void zo_winbox_closetreeselect(zo_twinboxtreeselect *list);

// ---------------------------------------------------------------------------
// Text editor (the tools' window; options bit 0 read-only, bit 1 list mode)

struct zo_ttexteditor;

// Edits the document in the modal text editor window and writes it back (packed, level
// 2; "Load" may have replaced it): 0, or 1 after a click on a line in list mode, the
// clicked position then in the start-up cursor. With the hook zo_winbox_texteditorcb
// set, the hook runs with the arguments in order and its document slot is written back.
// A null document answers 0 at once with the first shown position reset.
int32_t zo_winbox_texteditor(const char *title, zo_ttexteditor **document, int32_t x, int32_t y,
                             int32_t columns, int32_t lines, int32_t options);
// The tree of names a script may refer to (the document's own declarations when it is
// not null, the project's scripts, fields and graphs, the current base's objects); the
// caller frees it with zo_winbox_closetreeselect. Null when the toolkit is not installed.
zo_twinboxtreeselect *zo_winbox_texteditorcreatetreeselect(zo_ttexteditor *document);

// ---------------------------------------------------------------------------
// Value dialogs: Ok and closing the window keep the edited value; Cancel in modify
// and floatmodify restores the caller's value and ends, in the others it only puts
// the caller's value back into the dialog. x = y = -1 centres the window.

void zo_winbox_modify(const char *title, int32_t *value, int32_t min, int32_t max, int32_t x,
                      int32_t y);
void zo_winbox_floatmodify(const char *title, float *value, float min, float max, int32_t x,
                           int32_t y);
// text is the caller's 512-byte buffer, edited in place.
void zo_winbox_stringmodify(const char *title, char *text, int32_t x, int32_t y);
void zo_winbox_passwordmodify(const char *title, char *text, int32_t x, int32_t y);
// The value as 32 flags.
void zo_winbox_idmodify(const char *title, int32_t *value, int32_t x, int32_t y);

// ---------------------------------------------------------------------------
// Field editor, file and colour selection

struct zo_tfield;

// Edits the field (a new one when null) in the modal "Field editor" window and answers
// the field being edited when it closes: another one after a Load, the old one then
// freed, so callers adopt the answer. Not installed: the field itself, unchanged.
zo_tfield *zo_winbox_field(zo_tfield *field, const char *title, zo_twinboxtreeselect *tree,
                           int32_t x, int32_t y);

// Lets the user walk the file layer's directories and answers a file name in path (512
// bytes; empty when nothing was chosen). filter lists extensions without dots ("*" for
// every file), the first one used first; a name of another extension gets the current
// one in place of its own. The hook's answer, else 0.
int32_t zo_winbox_fileselect(const char *title, const char *filter, char *path, int32_t x,
                             int32_t y);
// Listings of the current directory into a block of zero-terminated names the caller
// frees (zo_mem_deallocdebug); the count, or -1 (names null) when not installed.
// getfile keeps the files of that extension, ignoring case, or all for "*".
int32_t zo_winbox_getfile(char **names, const char *extension);
int32_t zo_winbox_getdir(char **names);
int32_t zo_winbox_getvol(char **names);
// Edits the four values (0..255) with sliders, inputs and a pick of any screen pixel.
void zo_winbox_selectcolor(int32_t *alpha, int32_t *red, int32_t *green, int32_t *blue);
