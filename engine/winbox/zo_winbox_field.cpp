// The field editor: a modal window listing a field's keys with their values, editing
// names, values by their control type, ids, colours and nested fields, and loading and
// saving the field through the field module.
#include <cstring>

#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_texteditor.h"
#include "engine/data/zo_vubline.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_sys.h"
#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapdraw.h"
#include "engine/script/zo_vubwrap.h"
#include "engine/winbox/zo_winbox.h"
#include "engine/winbox/zo_winbox_hook.h"
#include "tools/desktop/zo_grapheditor.h"

namespace
{

// The list box is 280 by 168 window units and is drawn on as 560 by 336 pixels, so one unit is two
// pixels. 28 rows of 12 pixels fill those 336 exactly; changing the row count or height means
// changing the box, the separators and the 6-unit step of the child buttons too.
enum {
    ZO_FIELDED_ROWS = 28,
    ZO_FIELDED_ROWHEIGHT = 12,
    ZO_FIELDED_NAMECOLUMNS = 34, // a name is cut to this, its value starts at column 35
    // With the value starting at column 35, 69 columns leave 34 for the value.
    ZO_FIELDED_ROWCOLUMNS = 69,
    ZO_FIELDED_SPLIT = 280, // pixels from the list's left edge to the value column
    ZO_FIELDED_INPUTWIDTH = 32,
    ZO_FIELDED_WHEELSTEP = 4,
};

// The window's resources in creation order (window units).
enum zo_tfieldedkind { K_WHITEBOX, K_BUTTON, K_SCROLLER, K_INPUT, K_CHILDREN, K_COLOR };
// The name is the key under which a resource is later looked up and tested, while the text is its
// caption; the two can differ, as in "Color" and "Col".
struct zo_tfieldedres {
    zo_tfieldedkind kind;
    const char *name;
    const char *text;
    int32_t x, y;
};
// The names are repeated as literals in zo_fielded_controls and zo_fielded_rows, so an entry
// renamed here must be renamed there. The single "Child" entry is a template that zo_fielded_build
// expands into a button and a ">" text per row.
constexpr zo_tfieldedres zo_fielded_layout[] = {
    {K_WHITEBOX, "Field", "", 2, 2},
    {K_BUTTON, "Clear all", "Clear all", 112, 224},
    {K_BUTTON, "Insert new", "Insert new", 2, 224},
    {K_SCROLLER, "Scroller", "", 296, 2},
    {K_INPUT, "Key", "Key", 2, 175},
    {K_BUTTON, "Delete current", "Delete current", 49, 224},
    {K_INPUT, "Value", "Value", 2, 187},
    {K_BUTTON, "Move up", " Move up ", 242, 176},
    {K_BUTTON, "Move down", "Move down", 242, 189},
    {K_BUTTON, "Tree selection", "Tree selection", 245, 215},
    {K_INPUT, "Control", "Control", 2, 199},
    {K_BUTTON, "Edit graph", " Edit graph", 191, 215},
    {K_BUTTON, "Edit text", " Edit text ", 191, 202},
    {K_BUTTON, "Child field", "Child field", 191, 176},
    {K_BUTTON, "Load", "Load", 285, 176},
    {K_BUTTON, "Save", "Save", 285, 189},
    {K_CHILDREN, "Child", "", 287, 4},
    {K_BUTTON, "Save as", "Save as", 273, 202},
    {K_BUTTON, "Id", "Id", 191, 189},
    {K_COLOR, "Color", "Col", 206, 189},
    {K_BUTTON, "Text edition", "Text edition", 2, 211},
};

// One open editor.
struct zo_tfielded {
    // Load frees this field and puts another in its place, so code must read it again after the
    // controls have run rather than keep a copy.
    zo_tfield *field;
    const char *title;
    zo_twinboxtreeselect *tree;
    int32_t x, y;
    zo_twbwindow *window;
    int32_t current;        // key being edited, -1 for none
    int32_t first, inertia; // first shown key and the scroller's target
    // zero stays 0 from the initial memset; count is the number of keys, renewed by
    // zo_fielded_update. The scroller is given the addresses of both.
    int32_t zero, count;    // the scroller's range
    // The input resources are given the addresses of these three buffers, so typed text lands here
    // and reaches the field only through zo_fielded_store.
    char name[ZO_STR_SIZE]; // inputs bound to the current key
    char value[ZO_STR_SIZE];
    char control[ZO_STR_SIZE];
    char file[ZO_STR_SIZE]; // remembered from the last load or save
    int32_t a, r, g, b;     // the colour control
};

// Used both when the child buttons are created and when they are tested, so that the names agree:
// prefix "Child" and k = 3 give "Child3".
void zo_fielded_childname(char *buffer, const char *prefix, int32_t k)
{
    zo_str_copy(buffer, prefix);
    zo_str_appenddec(buffer, k);
}

// Hands out addresses inside e to the scroller, the inputs and the colour control, so e must
// neither move nor go away while the window exists.
void zo_fielded_build(zo_tfielded *e)
{
    zo_twbwindow *w = e->window;
    for (const zo_tfieldedres &r : zo_fielded_layout) {
        switch (r.kind) {
        case K_WHITEBOX:
            zo_winbox_windowcreatewhiteboxressource(w, r.name, r.text, r.x, r.y, 280, 168, 0);
            break;
        case K_BUTTON:
            zo_winbox_windowcreatebuttonressource(w, r.name, r.text, nullptr, r.x, r.y, 0, 0, 0);
            break;
        case K_SCROLLER:
            zo_winbox_windowcreatevscrollerressource(w, r.name, r.text, r.x, r.y, &e->zero,
                                                     &e->count, 8, &e->first, &e->inertia, 0);
            break;
        case K_INPUT: {
            // The first letter of the resource name picks the buffer: K for the name, V for the
            // value, anything else for the control. A further input entry would need its own case
            // here.
            char *buffer = r.name[0] == 'K' ? e->name : r.name[0] == 'V' ? e->value : e->control;
            zo_winbox_windowcreatecharinputressource(w, r.name, r.text, r.x, r.y,
                                                     ZO_FIELDED_INPUTWIDTH, buffer, 0);
            break;
        }
        case K_CHILDREN:
            // Button and text pairs are made for all 28 rows whatever the number of keys; the main
            // loop ignores a press on a row that has no key.
            for (int32_t k = 0; k < ZO_FIELDED_ROWS; k++) {
                char name[32];
                zo_fielded_childname(name, "Child", k);
                zo_winbox_windowcreatesimplebuttonressource(w, name, "", r.x, r.y + 6 * k, 4, 4, 0);
                zo_fielded_childname(name, "Childtext", k);
                zo_winbox_windowcreatetextressource(w, name, ">", r.x + 2, r.y + 6 * k, 0);
            }
            break;
        case K_COLOR:
            zo_winbox_windowcreatecolorressource(w, r.name, r.text, r.x, r.y, &e->a, &e->r, &e->g,
                                                 &e->b, 0);
            break;
        }
    }
    // row separators and the column split, drawn once into the content
    const zo_twinboxcolor &c = ptr_twinbox->color[3];
    int32_t bx = zo_winbox_windowgetposxressource(w, "Field");
    int32_t by = zo_winbox_windowgetposyressource(w, "Field");
    // Starts at 1 because the first row needs no line above it. The line for row k lies one pixel
    // above that row's top: for k = 1 it is at 13, and the row starts at 14.
    for (int32_t k = 1; k < ZO_FIELDED_ROWS; k++)
        zo_bitmap_drawbox(w->bitmap, bx + 2, by + ZO_FIELDED_ROWHEIGHT * k + 1, 560, 1, c.a, c.r,
                          c.g, c.b, 0, 255, 255, 255, 255);
    zo_bitmap_drawbox(w->bitmap, bx + ZO_FIELDED_SPLIT, by + 2, 1, 336, c.a, c.r, c.g, c.b, 0, 255,
                      255, 255, 255);
}

// The inputs take the current key (or nothing).
void zo_fielded_refresh(zo_tfielded *e)
{
    zo_tfield *f = e->field;
    // Deleting keys or loading a shorter field can leave the index past the end; it then falls
    // back to no selection instead of reading a key that is gone.
    if (e->current >= zo_field_getnbkey(f))
        e->current = -1;
    if (e->current < 0) {
        e->name[0] = e->value[0] = e->control[0] = 0;
        e->a = 255, e->r = e->g = e->b = 0;
        return;
    }
    // Overwrites the bound buffers with what the field holds. It runs every frame through
    // zo_fielded_update, so an edit not stored in the same frame is lost.
    zo_str_copy(e->name, zo_field_getindexedkeyname(f, e->current));
    zo_str_copy(e->value, zo_field_getindexedkeyvalue(f, e->current));
    zo_str_copy(e->control, zo_field_getindexedkeycontrol(f, e->current));
    zo_field_getindexedkeycolor(f, e->current, &e->a, &e->r, &e->g, &e->b);
}

// Writes name, value and control together, so all three buffers must belong to the current key
// when it is called. Without a selection it does nothing. The colour is not included; the "Color"
// control stores it separately.
void zo_fielded_store(zo_tfielded *e)
{
    if (e->current >= 0)
        zo_field_renamekey(e->field, e->current, e->name, e->value, e->control);
}

// The row text: the name cut to 34 characters, blanks to column 35, the value, all
// cut to 69 characters.
void zo_fielded_rowtext(zo_tfield *f, int32_t i, char *text)
{
    char name[ZO_STR_SIZE];
    zo_str_copy(name, zo_field_getindexedkeyname(f, i));
    name[ZO_FIELDED_NAMECOLUMNS] = 0;
    zo_str_copy(text, name);
    // Padding gives the values a common column: a name of 5 characters gets 30 blanks, and its
    // value starts at index 35. A name cut at 34 still gets one blank.
    while (zo_str_getsize(text) < ZO_FIELDED_NAMECOLUMNS + 1)
        zo_str_appendchar(text, ' ');
    zo_str_append(text, zo_field_getindexedkeyvalue(f, i));
    text[ZO_FIELDED_ROWCOLUMNS] = 0;
}

// Asks for a file name; 1 with a name chosen.
int32_t zo_fielded_askfile(const char *title, char *path)
{
    // An empty path afterwards counts as no choice, which is why zo_fielded_controls passes in a
    // zeroed buffer.
    zo_winbox_fileselect(title, "fld", path, -1, -1);
    return path[0] != 0;
}

void zo_fielded_save(zo_tfielded *e, const char *path)
{
    // Remembered before the write, so a failed save is remembered as well; "Save" checks the
    // file's size before it reuses the name.
    zo_str_copy(e->file, path);
    zo_field_save(e->field, path);
    // The outcome is judged from the file itself: one that is missing or empty after the write is
    // reported in the console.
    if (zo_file_getsize(path) <= 0) {
        char message[ZO_STR_SIZE];
        zo_str_copy(message, "zo_winbox_field: cannot save ");
        zo_str_append(message, path);
        zo_winbox_printcolorconsol(message, 0xF800);
    }
}

// The tools' text editor on a document; 1 once it has run.
int32_t zo_fielded_textedit(const char *title, zo_ttexteditor **document)
{
    zo_winbox_texteditor(title, document, -1, -1, -1, -1, 0);
    return 1;
}

// A key's nested field edited one level deeper; an empty result is freed and detached.
void zo_fielded_child(zo_tfielded *e, int32_t index)
{
    zo_tfield *sub = zo_field_getindexedkeyfield(e->field, index);
    if (!sub)
        sub = zo_field_new();
    // Runs the whole editor again, nested, with the same title, tree and position. Since
    // fielddepth is then above 1, closing the inner window asks no question.
    zo_tfield *result = zo_winbox_field(sub, e->title, e->tree, e->x, e->y);
    // Empty means no keys, no text document and no graph; a field holding just a text or a graph
    // is kept.
    if (result && zo_field_getnbkey(result) == 0 && !zo_field_gettexteditor(result) &&
        !zo_field_getgrapheditor(result)) {
        zo_field_free(result);
        result = nullptr;
    }
    // Stored back even if the key already had a field, because a Load in the nested editor frees
    // that one and returns another.
    zo_field_setindexedkeyfield(e->field, index, result);
}

// A click on the current key's value: edited by the first word of its control.
void zo_fielded_editvalue(zo_tfielded *e, int32_t screenx, int32_t screeny)
{
    char word[ZO_STR_SIZE];
    // A missing first word becomes an empty one, which matches none of the kinds below and ends in
    // the plain text input.
    if (zo_vub_getfield(word, e->control, 0) == -1)
        word[0] = 0;
    if (zo_str_cmpcase(word, "bool") == 0) {
        // Anything but "0", an empty value included, becomes "0"; "0" becomes "1".
        zo_str_copy(e->value, zo_str_cmp(e->value, "0") == 0 ? "1" : "0");
    } else if (zo_str_cmpcase(word, "list") == 0) {
        char option[3][ZO_STR_SIZE];
        int32_t count = 0;
        // Reads at most three options, just enough to tell a pair, which is toggled, from a longer
        // list, which needs a menu. Word 0 is "list" itself, so options start at word 1.
        while (count < 3 && zo_vub_getfield(option[count], e->control, count + 1) != -1)
            count++;
        if (count == 2) {
            // With the options low and high, low turns into high, and any other value turns into
            // low.
            zo_str_copy(e->value, zo_str_cmpcase(e->value, option[0]) == 0 ? option[1] : option[0]);
        } else if (count > 0) {
            // Reached with one option or with three or more. The options are read again from the
            // control, as the array above stops at three.
            char part[ZO_STR_SIZE];
            for (int32_t n = 1; zo_vub_getfield(part, e->control, n) != -1; n++)
                zo_winbox_addselect(0, part, 0);
            int32_t v = 0;
            char text[ZO_STR_SIZE] = {0};
            int32_t chosen = zo_winbox_select("Select", &v, text, -1, -1, 0);
            // The answer counts from 0 while the options start at word 1, so choice 2 is word 3. A
            // negative answer leaves the value as it was.
            if (chosen >= 0)
                zo_vub_getfield(e->value, e->control, chosen + 1);
        }
    } else if (zo_str_cmpcase(word, "color") == 0) {
        int32_t c[4];
        // The four parts come from the stored key, not from e->value; the two agree because
        // zo_fielded_rows refreshes just before the edit.
        for (int32_t k = 0; k < 4; k++)
            c[k] = zo_field_getindexedkeyint(e->field, e->current, k);
        zo_winbox_selectcolor(&c[0], &c[1], &c[2], &c[3]);
        // Rebuilt from nothing as four decimal numbers, for example "255,0,128,64".
        e->value[0] = 0;
        for (int32_t k = 0; k < 4; k++) {
            if (k > 0)
                zo_str_append(e->value, ",");
            zo_str_appenddec(e->value, c[k]);
        }
    } else if (zo_str_cmpcase(word, "id") == 0) {
        int32_t v = zo_str_dectoint(e->value);
        zo_winbox_idmodify(e->name, &v, -1, -1);
        zo_str_inttohex(e->value, v);
    } else {
        zo_winbox_inputfont(e->value, ZO_FIELDED_INPUTWIDTH, screenx, screeny, 0xFFFF,
                            ZO_WINBOX_FONTMONOSPACED, zo_winbox_getcolor0());
    }
}

// The rows; a press on a row selects or edits it.
void zo_fielded_rows(zo_tfielded *e)
{
    zo_twbwindow *w = e->window;
    // Two origins are needed: bx and by are relative to the window and serve its drawing calls,
    // while sx and sy are on the screen, where the mouse is compared and the direct input is
    // placed.
    int32_t bx = zo_winbox_windowgetposxressource(w, "Field");
    int32_t by = zo_winbox_windowgetposyressource(w, "Field");
    int32_t sx = zo_winbox_windowgetrealposxressource(w, "Field");
    int32_t sy = zo_winbox_windowgetrealposyressource(w, "Field");
    int32_t mx = zo_mouse_getposx(), my = zo_mouse_getposy();
    int32_t left = zo_mouse_getleftbutton();
    int32_t nbkey = zo_field_getnbkey(e->field);
    char text[ZO_STR_SIZE];
    for (int32_t k = 0; k < ZO_FIELDED_ROWS && e->first + k < nbkey; k++) {
        int32_t i = e->first + k;
        int32_t top = ZO_FIELDED_ROWHEIGHT * k + 2;
        // Twelve pixels inclusive, so rows meet without a gap: row 0 takes 2 to 13 and row 1 takes
        // 14 to 25, counted from the box top.
        bool overrow = my >= sy + top && my <= sy + top + 11;
        bool over = overrow && mx >= sx + 3 && mx <= sx + 572;
        zo_fielded_rowtext(e->field, i, text);
        int32_t color = zo_winbox_getcolor0();
        // With the button up, the row under the mouse gets the hover bar, even if it is the
        // current one. The current row gets its own box only when the mouse is elsewhere.
        if (over && left == 0) {
            if (ptr_twinbox->submenuselect)
                for (int32_t px = bx + 3; px < bx + 3 + 558; px++)
                    zo_winbox_windowdrawbitmap(w, px, by + top, ptr_twinbox->submenuselect, 8);
        } else if (i == e->current && !over) {
            const zo_twinboxcolor &c = ptr_twinbox->color[2];
            zo_winbox_windowdrawbox(w, bx + 3, by + top, 558, 11, c.a, c.r, c.g, c.b, 0, 255, 255,
                                    255, 255);
            color = zo_winbox_getcolor4();
        }
        zo_winbox_windowprint(w, text, bx + 3, by + top, ZO_WINBOX_FONTMONOSPACED, color);
    }
    // Presses are handled in a second pass, after the rows have been drawn, so a change of
    // selection or text does not show halfway through the list.
    if (left != 1)
        return;
    for (int32_t k = 0; k < ZO_FIELDED_ROWS && e->first + k < nbkey; k++) {
        int32_t i = e->first + k;
        int32_t top = ZO_FIELDED_ROWHEIGHT * k + 2;
        if (!(my >= sy + top && my <= sy + top + 11 && mx >= sx + 3 && mx <= sx + 560))
            continue;
        // A press on another row just selects it; the inputs follow in zo_fielded_update. Editing
        // takes a press on the row that is already current.
        if (i != e->current) {
            e->current = i;
            return;
        }
        // Reloads the buffers so that the edit starts from the stored key, and the two texts not
        // being edited are written back unchanged.
        zo_fielded_refresh(e);
        if (mx < sx + ZO_FIELDED_SPLIT)
            zo_winbox_inputfont(e->name, ZO_FIELDED_INPUTWIDTH, sx + 3, sy + top, 0xFFFF,
                                ZO_WINBOX_FONTMONOSPACED, zo_winbox_getcolor0());
        else
            zo_fielded_editvalue(e, sx + 283, sy + top);
        // Needed before returning, since the refresh at the end of the frame would otherwise put
        // the old texts back.
        zo_fielded_store(e);
        return;
    }
}

// The first activated control acts.
void zo_fielded_controls(zo_tfielded *e)
{
    zo_twbwindow *w = e->window;
    // A reference to the pointer, not a copy: when Load assigns f, e->field changes with it.
    zo_tfield *&f = e->field;
    int32_t nbkey = zo_field_getnbkey(f);
    auto hit = [w](const char *name) { return zo_winbox_windowtestressource(w, name) != 0; };
    char path[ZO_STR_SIZE] = {0};

    // The typed text is already in the bound buffers, so any of the three inputs just has to be
    // stored.
    if (hit("Key") || hit("Value") || hit("Control")) {
        zo_fielded_store(e);
    } else if (hit("Insert new")) {
        zo_field_insertkey(f, "null", "", "");
        // The new key is taken to be the last one and becomes current, ready to be renamed.
        e->current = zo_field_getnbkey(f) - 1;
    } else if (hit("Delete current")) {
        if (e->current >= 0) {
            zo_field_deletekey(f, e->current);
            // Selects the key before the deleted one: deleting key 3 leaves 2 current, and
            // deleting key 0 leaves none.
            e->current--;
        }
    } else if (hit("Clear all")) {
        zo_field_deleteall(f);
        e->current = -1;
    } else if (hit("Load")) {
        if (zo_fielded_askfile("Load field", path)) {
            zo_str_copy(e->file, path);
            // The old field is given up only once the new one has loaded; a failed load leaves the
            // editor as it was, apart from the remembered file name.
            if (zo_tfield *loaded = zo_field_load(path)) {
                // the engine's option field is read (its pack level) while this one
                // is open: it must never point at the freed field
                if (zo_sys_getfield() == f)
                    zo_sys_setfield(loaded);
                zo_field_free(f);
                f = loaded;
                e->current = -1;
                e->first = e->inertia = 0;
            }
        }
    } else if (hit("Save")) {
        // Writes without asking only over a remembered file that exists and is not empty;
        // otherwise a name is asked for.
        if (e->file[0] && zo_file_getsize(e->file) > 0)
            zo_fielded_save(e, e->file);
        else if (zo_fielded_askfile("Save field", path))
            zo_fielded_save(e, path);
    } else if (hit("Text edition")) {
        zo_ttexteditor *document = zo_field_exporttotexteditor(f);
        // without an editor to change it, the keys stay as they are (the text form
        // does not carry nested fields)
        if (document && zo_fielded_textedit("Field text edition", &document))
            zo_field_importfromtexteditor(f, document);
        // The exported document is a temporary made for this branch, so it is freed whether or not
        // it was imported.
        zo_winbox_texteditorfree(document);
    } else if (hit("Save as")) {
        if (zo_fielded_askfile("Save field", path))
            zo_fielded_save(e, path);
    } else if (hit("Move up")) {
        if (e->current > 0) {
            zo_field_moveindexedkeyup(f, e->current);
            // The selection moves along with the key, so repeated presses carry the same key
            // further.
            e->current--;
        }
    } else if (hit("Move down")) {
        if (e->current >= 0 && e->current < nbkey - 1) {
            zo_field_moveindexedkeydown(f, e->current);
            e->current++;
        }
    } else if (hit("Child field")) {
        if (e->current >= 0)
            zo_fielded_child(e, e->current);
    } else if (hit("Id")) {
        if (e->current >= 0) {
            int32_t id = zo_field_getindexedkeyid(f, e->current);
            zo_winbox_idmodify("Select id", &id, -1, -1);
            zo_field_setindexedkeyid(f, e->current, id);
        }
    } else if (hit("Color")) {
        // The colour control has already changed e's four numbers; they must be stored now, before
        // the next refresh reloads them from the key.
        if (e->current >= 0)
            zo_field_setindexedkeycolor(f, e->current, e->a, e->r, e->g, e->b);
    } else if (hit("Edit text")) {
        // This document belongs to the field as a whole, so no current key is needed, unlike the
        // value edits.
        zo_ttexteditor *document = zo_field_gettexteditor(f);
        if (!document)
            document = zo_winbox_texteditornew();
        zo_fielded_textedit("Text", &document);
        // A document without lines and bitmaps is replaced by null; if it stayed attached,
        // zo_fielded_child would not see a nested field as empty.
        if (document && zo_winbox_texteditorgetnbline(document) == 0 &&
            zo_winbox_texteditorgetnbbitmap(document) == 0) {
            zo_winbox_texteditorfree(document);
            document = nullptr;
        }
        zo_field_settexteditor(f, document);
    } else if (hit("Edit graph")) {
        // the editor may answer another graph than the one it was given
        zo_field_setgrapheditor(f, zo_grapheditor_launch(zo_field_getgrapheditor(f)));
    } else if (hit("Tree selection")) {
        if (e->current >= 0 && e->tree) {
            int32_t id = 0;
            char text[ZO_STR_SIZE] = {0};
            if (zo_winbox_treeselect(e->tree, "Tree selection", &id, text, -1, -1) >= 0) {
                // Reloads name and control first, so that the store below changes nothing but the
                // value.
                zo_fielded_refresh(e);
                zo_str_copy(e->value, text);
                zo_fielded_store(e);
            }
        }
    }
}

// Inputs from the current key, the scroller's range and the wheel.
void zo_fielded_update(zo_tfielded *e)
{
    // Runs after the frame's actions, so that selection, inputs and scroll range match the field
    // before the next drawing.
    zo_fielded_refresh(e);
    e->count = zo_field_getnbkey(e->field);
    int32_t last = e->count > 0 ? e->count - 1 : 0;
    // A positive wheel step goes towards the first key: from 10, one step gives 6, and one the
    // other way gives 14.
    if (int32_t wheel = zo_mouse_getdeltaz())
        e->inertia -= ZO_FIELDED_WHEELSTEP * wheel;
    // Both are clamped because either may lie past the end after keys were removed: with 5 keys, a
    // first of 7 becomes 4. An empty field gives 0.
    for (int32_t *v : {&e->inertia, &e->first})
        *v = *v < 0 ? 0 : *v > last ? last : *v;
}

} // namespace

// The caller must go on with the returned pointer, since a Load frees the field passed in and
// returns another. Without the toolkit installed the argument comes back untouched, even when
// null.
zo_tfield *zo_winbox_field(zo_tfield *field, const char *title, zo_twinboxtreeselect *tree,
                           int32_t x, int32_t y)
{
    if (!zo_winbox_isinstalled())
        return field;
    // Done before the hook is looked up, so a hook receives a field even if the caller had none.
    if (!field)
        field = zo_field_new();
    if (zo_tplugincallback *hook = zo_winbox_gethook(ZO_HOOK_zo_winbox_fieldcb))
        return (zo_tfield *)zo_winbox_hookrunvoid(hook, field, title, tree, x, y);

    // The window's resources point into this local, so it has to last until zo_winbox_windowkill.
    zo_tfielded e;
    std::memset(&e, 0, sizeof e);
    e.field = field;
    e.title = title;
    e.tree = tree;
    e.x = x;
    e.y = y;
    e.current = -1;
    e.a = 255;
    e.window = zo_winbox_windowcreate(
        "Field editor",
        zo_winbox_windowcreatebitmap("Field editor", 307, 236, nullptr, zo_winbox_getcolor1(),
                                     zo_winbox_getcolor2(), zo_winbox_getcolor3()),
        nullptr, 0, x, y);
    if (!e.window)
        return field;
    // Counted only once the window exists, so the early returns above need no matching decrement.
    ptr_twinbox->fielddepth++;
    zo_fielded_build(&e);
    // Sets the scroller's range and the inputs before the first display.
    zo_fielded_update(&e);
    zo_mouse_setleftbutton(2); // only a new press counts

    for (;;) {
        zo_winbox_windowdisplay(e.window);
        zo_fielded_rows(&e);
        zo_fielded_controls(&e);
        // The controls may have deleted keys or replaced the field in this same frame, so the
        // number of keys is asked for again here.
        for (int32_t k = 0; k < ZO_FIELDED_ROWS; k++) {
            char name[32];
            zo_fielded_childname(name, "Child", k);
            if (zo_winbox_windowtestressource(e.window, name) &&
                e.first + k < zo_field_getnbkey(e.field))
                zo_fielded_child(&e, e.first + k);
        }
        zo_fielded_update(&e);
        zo_mouse_displaydynamic();
        // a used-up input closes without asking: nobody is left to answer
        if (zo_mouse_isinputclosed())
            break;
        int32_t px, py;
        if (zo_winbox_windowtestdynamic(e.window, &px, &py) == -1) {
            // Only the outermost editor asks; there, an answer of 0 ends the loop and any other
            // answer keeps the editor open.
            if (ptr_twinbox->fielddepth > 1 ||
                zo_winbox_request("Do you want to quit field editor?", -1, -1) == 0)
                break;
        }
    }
    zo_winbox_windowkill(e.window);
    ptr_twinbox->fielddepth--;
    return e.field;
}
