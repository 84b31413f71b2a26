// The project's scripts as the user works on them: the script selector, the edit cycle
// through the text editor window, replacing a text from a file, the password with
// enciphering of every text, and import and export to the source and module files.
#include "tools/editors/zo_baseed_projectscript.h"

#include <cstring>

#include "engine/data/zo_str.h"
#include "engine/data/zo_texteditor.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_mem.h"
#include "engine/script/zo_vubtools.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/editors/zo_baseed.h"
#include "tools/editors/zo_baseed_projectscriptint.h"

// Operations on one script take an index into the table in ptr_tbaseed and resolve it through
// zo_baseed_basicat, so an index outside the list ends the call without effect. The texts are kept
// packed, and code that replaces, enciphers or exports one packs it again with SCRIPT_PACKLEVEL. A
// replacement text is loaded or copied first, takes over the stored name, and only then is the old
// text freed, so a failed load leaves the script as it was. Storing a new text sets
// ZO_BASEED_BASICRECOMPILE. Enciphering uses the one password held in the same editor record.
static const char script_source[] = "zo_baseed_projectscript";

enum {
    SCRIPT_PACKLEVEL = 2,
    SCRIPT_MARKCOLUMN = 59,
    SCRIPT_WARNINGCOLOR = 0xF800,
};

// With three scripts, indices 0 to 2 give a cell, while 3 and the -1 of a cancelled selector give
// null. The pointer goes straight into the table, so look it up again after anything that may
// change the list.
zo_tbaseedbasic *zo_baseed_basicat(int32_t index)
{
    zo_tbaseed *e = ptr_tbaseed;
    if (index < 0 || index >= e->nbbasic)
        return nullptr;
    return &e->basic[index];
}

// Scripts without a text still add an empty line, because the selector's answer is used directly
// as a table index and a skipped line would shift the ones after it. An empty list answers -1
// without opening the selector.
int32_t zo_baseed_basicselect(const char *title)
{
    zo_tbaseed *e = ptr_tbaseed;
    if (e->nbbasic == 0)
        return -1;
    for (int32_t i = 0; i < e->nbbasic; i++) {
        char text[ZO_STR_SIZE] = "";
        if (e->basic[i].text)
            zo_str_copy(text, zo_winbox_texteditorgetname(e->basic[i].text));
        // A name of 10 characters gets 49 spaces, so the mark starts at column 59. A name of 59
        // characters or more gets the mark directly behind it.
        if (e->basic[i].flags & ZO_BASEED_BASICRECOMPILE) {
            while (zo_str_getsize(text) < SCRIPT_MARKCOLUMN)
                zo_str_appendchar(text, ' ');
            zo_str_append(text, "(*)");
        }
        zo_winbox_addselect(0, text, 0);
    }
    int32_t value = 0;
    char text[ZO_STR_SIZE] = "";
    int32_t chosen = zo_winbox_select(title, &value, text, -1, -1, 1);
    return chosen >= 0 && chosen < e->nbbasic ? chosen : -1;
}

// The path is emptied first, so a bad index or a script with neither location nor text still
// leaves a valid empty string. As the name stands in for a missing location, renaming such a
// script also changes the file it is imported from and exported to.
void zo_baseed_basicgetsourcepath(int32_t index, char *path)
{
    path[0] = 0;
    zo_tbaseedbasic *b = zo_baseed_basicat(index);
    if (!b)
        return;
    if (b->location[0])
        zo_str_copy(path, b->location);
    else if (b->text)
        zo_str_copy(path, zo_winbox_texteditorgetname(b->text));
}

void zo_baseed_basicwarning(const char *text)
{
    zo_winbox_printcolorconsol(text, SCRIPT_WARNINGCOLOR);
}

static void script_writefailed(const char *name)
{
    char text[ZO_STR_SIZE * 2] = "Error, could not write ";
    zo_str_append(text, name);
    zo_baseed_basicwarning(text);
}

// The file's bytes in a new block, or null when it is missing, empty or unreadable.
void *zo_baseed_basicreadfile(const char *name, int32_t *size)
{
    *size = 0;
    // The caller receives either the whole file or null, and must free the block. The size stays 0
    // on every failing path, since it is set only after a complete read.
    int32_t n = zo_file_getsize(name);
    if (n <= 0)
        return nullptr;
    int32_t h = -1;
    zo_file_open(name, &h, 1);
    if (h < 0)
        return nullptr;
    void *block = zo_mem_allocdebug(n, script_source, __LINE__);
    int32_t got = block ? zo_file_read(h, block, n) : 0;
    zo_file_close(h);
    // A short read counts as a failure, so a partly filled block is freed here and never handed
    // out.
    if (!block || got != n) {
        if (block)
            zo_mem_deallocdebug(block, script_source, __LINE__);
        return nullptr;
    }
    *size = n;
    return block;
}

// The caller owns the copy. Null can mean either that there was nothing to copy or that the
// allocation failed.
void *zo_baseed_basiccopybytes(const void *bytes, int32_t size)
{
    if (size <= 0 || !bytes)
        return nullptr;
    void *block = zo_mem_allocdebug(size, script_source, __LINE__);
    if (block)
        std::memcpy(block, bytes, (size_t)size);
    return block;
}

// The text as plain text (lines joined by line feeds) through one replacement of the
// file; a failed write prints one red line naming the file.
static void script_savetext(zo_ttexteditor *text, const char *name)
{
    // The error variable is shared by file operations, so it is cleared first; otherwise an
    // earlier failure would be reported against this file.
    zo_file_error = 0;
    zo_winbox_texteditorsavetxt(text, name);
    if (zo_file_error != 0)
        script_writefailed(name);
}

static void script_savebytes(const char *name, const void *bytes, int32_t size)
{
    // The handle is preset to -1 so that an open which does not set it is recognised as failed.
    int32_t h = -1;
    zo_file_error = 0;
    zo_file_openreplace(name, &h);
    if (h < 0) {
        script_writefailed(name);
        return;
    }
    int32_t written = zo_file_write(h, bytes, size);
    zo_file_close(h);
    // The check comes after the close, so an error recorded while closing is reported as well as a
    // short write.
    if (written != size || zo_file_error != 0)
        script_writefailed(name);
}

// ---------------------------------------------------------------------------
// New, replace, edit

void zo_baseed_newbasic()
{
    zo_baseed_insertbasic();
    // The window opens on the last index, which relies on the insertion adding the new script at
    // the end of the list.
    zo_baseed_basicproperty(zo_baseed_getnbbasic() - 1);
}

// Only the stored text changes: the script keeps its name, and its source file is not written even
// with autosave set. Cancelling the file selector, or choosing a missing or empty file, leaves
// everything as it was.
void zo_baseed_replacebasic(int32_t index)
{
    if (index == -1)
        index = zo_baseed_basicselect("Select basic to replace");
    zo_tbaseedbasic *b = zo_baseed_basicat(index);
    if (!b)
        return;
    char path[ZO_STR_SIZE] = "";
    zo_winbox_fileselect("Select basic", "*", path, -1, -1);
    if (!path[0] || zo_file_getsize(path) <= 0)
        return;
    zo_ttexteditor *loaded = zo_winbox_texteditorloadtxt(path);
    if (!loaded)
        return;
    if (b->text) {
        // The name has to be carried over before the old text is freed, because it is read from
        // that text.
        zo_winbox_texteditorsetname(loaded, zo_winbox_texteditorgetname(b->text));
        zo_winbox_texteditorfree(b->text);
    }
    zo_winbox_texteditorcrunch(loaded, SCRIPT_PACKLEVEL);
    b->text = loaded;
    b->flags |= ZO_BASEED_BASICRECOMPILE;
}

// Answers 1 only when a new text was stored, and zo_baseed_runbasicwindow uses that to restart its
// pass. The user works on a copy, so refusing the changes just frees the copy and the stored text
// needs no restoring.
int32_t zo_baseed_basiceditcycle(int32_t index)
{
    zo_tbaseed *e = ptr_tbaseed;
    zo_tbaseedbasic *b = zo_baseed_basicat(index);
    if (!b || !b->text)
        return 0;
    char path[ZO_STR_SIZE];
    zo_baseed_basicgetsourcepath(index, path);
    zo_ttexteditor *copy = nullptr;
    // With autosave the source file takes precedence over the stored text. If it is missing, empty
    // or cannot be loaded, the stored text is copied instead.
    if ((b->flags & ZO_BASEED_BASICAUTOSAVE) && path[0] && zo_file_getsize(path) > 0)
        copy = zo_winbox_texteditorloadtxt(path);
    if (!copy)
        copy = zo_winbox_texteditorcopy(b->text);
    if (!copy)
        return 0;
    zo_winbox_texteditorsetstartupcursor(b->column, b->line);
    // Both sources go through deciphering, since the autosave below writes the text after it has
    // been enciphered.
    zo_winbox_texteditordecrypt(copy, e->password);
    zo_winbox_texteditor("Basic", &copy, -1, -1, -1, -1, 0);
    // the window may have run a script that changed the list: find the cell again
    b = zo_baseed_basicat(index);
    // The question is asked only while both the copy and the script still exist, and 0 is the
    // accepting answer. The copy is tested again before freeing because the editor window receives
    // its address and may have cleared it.
    if (!copy || !b || zo_winbox_request("Do you want to save your modifications?", -1, -1) != 0) {
        if (copy)
            zo_winbox_texteditorfree(copy);
        return 0;
    }
    // Enciphering comes before packing, and the name is taken over before the old text is freed.
    // The new text enters the table only once it is complete.
    zo_winbox_texteditorencrypt(copy, e->password);
    zo_winbox_texteditorcrunch(copy, SCRIPT_PACKLEVEL);
    zo_winbox_texteditorsetname(copy, zo_winbox_texteditorgetname(b->text));
    zo_winbox_texteditorgetstartupcursor(&b->column, &b->line);
    zo_winbox_texteditorfree(b->text);
    b->text = copy;
    b->flags |= ZO_BASEED_BASICRECOMPILE;
    if (b->flags & ZO_BASEED_BASICAUTOSAVE) {
        // The path is worked out again because the script's name or location may have changed
        // while the editor window was open.
        zo_baseed_basicgetsourcepath(index, path);
        script_savetext(b->text, path);
        zo_winbox_texteditorcrunch(b->text, SCRIPT_PACKLEVEL);
    }
    return 1;
}

void zo_baseed_editbasic(int32_t index)
{
    if (index == -1)
        index = zo_baseed_basicselect("Select basic to edit");
    zo_baseed_basiceditcycle(index);
}

// ---------------------------------------------------------------------------
// Password and enciphering

void zo_baseed_basicsetpassword(const char *text)
{
    // The last byte is set by hand because strncpy writes no terminator when the text fills the
    // space. For a shorter text strncpy pads with zeros, which also wipes the rest of the previous
    // password. Stored texts are not enciphered anew here, so decipher them while the old password
    // is still set.
    if (text) {
        char *password = ptr_tbaseed->password;
        std::strncpy(password, text, ZO_BASEED_TEXTSIZE - 1);
        password[ZO_BASEED_TEXTSIZE - 1] = 0;
    } else
        zo_winbox_passwordmodify("Set basic password", ptr_tbaseed->password, -1, -1);
}

void zo_baseed_basicsetpasswordscript(const char *text)
{
    zo_baseed_basicsetpassword(text ? text : "");
}

// Runs over the whole table with the current password, changing the stored texts in place. It does
// not set the recompile flag.
static void script_cipherall(const char *title, bool encipher)
{
    zo_tbaseed *e = ptr_tbaseed;
    zo_twbwindow *progress = zo_winbox_installprogress(-1, -1);
    zo_winbox_progress(progress, title, 0, 0);
    int32_t n = e->nbbasic;
    for (int32_t i = 0; i < n; i++) {
        // Progress runs from 0 to 256: four scripts show 0, 64, 128 and 192, and the call after
        // the loop shows 256. With an empty list the loop body never runs, so there is no division
        // by zero.
        int32_t done = i * 256 / n;
        zo_winbox_progress(progress, title, done, done);
        zo_ttexteditor *text = e->basic[i].text;
        if (!text)
            continue;
        if (encipher)
            zo_winbox_texteditorencrypt(text, e->password);
        else
            zo_winbox_texteditordecrypt(text, e->password);
        zo_winbox_texteditorcrunch(text, SCRIPT_PACKLEVEL);
    }
    zo_winbox_progress(progress, title, 256, 256);
    zo_winbox_uninstallprogress(progress);
}

void zo_baseed_basicencryptall()
{
    script_cipherall("Encrypting basic...", true);
}

void zo_baseed_basicdecryptall()
{
    script_cipherall("Decrypting basic...", false);
}

// ---------------------------------------------------------------------------
// Import and export

static void script_printconsol(const char *text)
{
    zo_winbox_printconsol(text);
}

// The print function is passed in so that a single import reports to the console while importing
// all reports through zo_vubtools_print.
static void script_printimporting(void (*print)(const char *), const char *name)
{
    char text[ZO_STR_SIZE * 2] = "Importing ";
    zo_str_append(text, name);
    zo_str_append(text, "...");
    print(text);
}

// The text from the file: a changed one replaces the stored text and marks the script
// changed; an equal one only packs the stored text again.
static void script_importtext(zo_tbaseedbasic *b, const char *path, void (*print)(const char *))
{
    const char *name = b->text ? zo_winbox_texteditorgetname(b->text) : "";
    script_printimporting(print, name);
    zo_ttexteditor *loaded =
        path[0] && zo_file_getsize(path) > 0 ? zo_winbox_texteditorloadtxt(path) : nullptr;
    if (!loaded) {
        zo_baseed_basicwarning("Warning, file not found!");
        return;
    }
    // The name comes from the stored text, so it must be set before that text is freed below.
    // Setting it before the comparison also means both texts carry the same name when compared.
    zo_winbox_texteditorsetname(loaded, name);
    // A script without a stored text always takes the loaded one. An equal file leaves the
    // recompile flag alone, so importing unchanged sources causes no extra compiling.
    if (!b->text || zo_winbox_texteditorcmp(loaded, b->text) != 0) {
        zo_winbox_texteditorcrunch(loaded, SCRIPT_PACKLEVEL);
        if (b->text)
            zo_winbox_texteditorfree(b->text);
        b->text = loaded;
        b->flags |= ZO_BASEED_BASICRECOMPILE;
    } else {
        zo_winbox_texteditorcrunch(b->text, SCRIPT_PACKLEVEL);
        zo_winbox_texteditorfree(loaded);
    }
}

// A script with a module name loads its object code from that file, and its text only if it also
// has a location. Without a module name only the text is imported. No selector opens here, so -1
// does nothing.
void zo_baseed_basicimportone(int32_t index, void (*print)(const char *))
{
    zo_tbaseedbasic *b = zo_baseed_basicat(index);
    if (!b)
        return;
    char path[ZO_STR_SIZE];
    zo_baseed_basicgetsourcepath(index, path);
    if (b->vuxname[0]) {
        script_printimporting(print, b->vuxname);
        int32_t size = 0;
        void *block = zo_baseed_basicreadfile(b->vuxname, &size);
        if (block) {
            // The old object is released only after the new file has been read completely, so a
            // missing file costs a warning and not the existing object code.
            zo_baseed_basicfreeobject(index);
            b->objectsize = size;
            b->object = block;
        } else {
            zo_baseed_basicwarning("Warning, file not found!");
        }
        // The location is tested and not the path, because the path falls back to the script's
        // name and would be filled even when no source file was given.
        if (b->location[0])
            script_importtext(b, path, print);
    } else {
        script_importtext(b, path, print);
    }
}

static void script_exportone(int32_t index)
{
    zo_tbaseedbasic *b = zo_baseed_basicat(index);
    if (!b)
        return;
    // Mirrors the import: the text is skipped only for a script that has a module name but no
    // location. With both set, the text and the object code are each written to their own file.
    if (!b->vuxname[0] || b->location[0]) {
        char path[ZO_STR_SIZE];
        zo_baseed_basicgetsourcepath(index, path);
        char text[ZO_STR_SIZE * 2] = "Exporting ";
        zo_str_append(text, b->text ? zo_winbox_texteditorgetname(b->text) : "");
        zo_str_append(text, "...");
        zo_vubtools_print(text);
        if (path[0] && b->text)
            script_savetext(b->text, path);
        if (b->text)
            zo_winbox_texteditorcrunch(b->text, SCRIPT_PACKLEVEL);
    }
    if (b->vuxname[0] && b->objectsize > 0 && b->object)
        script_savebytes(b->vuxname, b->object, b->objectsize);
}

void zo_baseed_basicimport(int32_t index)
{
    if (index == -1)
        index = zo_baseed_basicselect("Select basic to import");
    zo_baseed_basicimportone(index, script_printconsol);
}

void zo_baseed_basicexport(int32_t index)
{
    if (index == -1)
        index = zo_baseed_basicselect("Select basic to export");
    script_exportone(index);
}

void zo_baseed_basicimportall()
{
    zo_vubtools_print("");
    zo_vubtools_print("Importing all basic...");
    // A file that cannot be found prints its warning and the loop goes on with the next script.
    for (int32_t i = 0; i < ptr_tbaseed->nbbasic; i++)
        zo_baseed_basicimportone(i, zo_vubtools_print);
}

void zo_baseed_basicexportall()
{
    zo_vubtools_print("");
    zo_vubtools_print("Exporting all basic...");
    for (int32_t i = 0; i < ptr_tbaseed->nbbasic; i++)
        script_exportone(i);
}

// ---------------------------------------------------------------------------
// Property window

enum {
    PROPERTY_SIZEX = 300, // two-pixel units
    PROPERTY_SIZEY = 79,
    PROPERTY_INPUT = 64, // characters of a text input
    PROPERTY_CLOSED = -1,
};

// The level, module name, location and flags inputs are given the script's own fields, so there is
// no separate step that stores them. The name is the exception: it goes through the caller's
// buffer, which must hold ZO_STR_SIZE bytes and outlive the window. A script without a text gets
// no window.
zo_twbwindow *zo_baseed_createbasicwindow(int32_t index, char *name)
{
    zo_tbaseedbasic *b = zo_baseed_basicat(index);
    if (!b || !b->text)
        return nullptr;
    zo_str_copy(name, zo_winbox_texteditorgetname(b->text));
    const char *title = "Vub basic property";
    zo_tbitmap *content = zo_winbox_windowcreatebitmap(
        title, PROPERTY_SIZEX, PROPERTY_SIZEY, nullptr, zo_winbox_getcolor1(),
        zo_winbox_getcolor2(), zo_winbox_getcolor3());
    zo_twbwindow *w = zo_winbox_windowcreate(title, content, nullptr, 0, -1, -1);
    if (!w)
        return nullptr;
    zo_winbox_windowcreatecharinputressource(w, "Name", "Name", 2, 2, PROPERTY_INPUT, name, 0);
    zo_winbox_windowcreatecharinputressource(w, "Level", "Level", 2, 14, PROPERTY_INPUT, b->level,
                                             0);
    // The checkboxes share the one flags field, each with its own bit.
    zo_winbox_windowcreatecheckboxressource(w, "Recompile", "Recompile", 2, 60,
                                            ZO_BASEED_BASICRECOMPILE, 0, &b->flags, 0);
    zo_winbox_windowcreatecheckboxressource(w, "Compile", "Compile", 2, 50, ZO_BASEED_BASICCOMPILE,
                                            0, &b->flags, 0);
    zo_winbox_windowcreatebuttonressource(w, "Edit", "Edit", nullptr, 278, 54, 0, 0, 0);
    zo_winbox_windowcreatebuttonressource(w, "Remove object code", "Remove object code", nullptr,
                                          222, 67, 0, 0, 0);
    zo_winbox_windowcreatecharinputressource(w, "Vux name", "Vux name", 2, 26, PROPERTY_INPUT,
                                             b->vuxname, 0);
    zo_winbox_windowcreatebuttonressource(w, "Import object code", "Import object code", nullptr,
                                          64, 67, 0, 0, 0);
    zo_winbox_windowcreatebuttonressource(w, "Export object code", "Export object code", nullptr,
                                          143, 67, 0, 0, 0);
    zo_winbox_windowcreatecharinputressource(w, "Location", "Location", 2, 38, PROPERTY_INPUT,
                                             b->location, 0);
    zo_winbox_windowcreatecheckboxressource(w, "Autosave", "Autosave", 2, 70,
                                            ZO_BASEED_BASICAUTOSAVE, 0, &b->flags, 0);
    zo_winbox_windowcreatecheckboxressource(w, "Precompiled header", "Precompiled header", 64, 50,
                                            ZO_BASEED_BASICHEADER, 0, &b->flags, 0);
    return w;
}

// Each pass draws the window, handles the buttons and then waits in zo_winbox_windowtest. It ends
// when the window is closed or the script is no longer in the list; destroying the window is left
// to the caller.
void zo_baseed_runbasicwindow(zo_twbwindow *w, int32_t index, char *name)
{
    if (!w || !zo_baseed_basicat(index))
        return;
    for (;;) {
        zo_tbaseedbasic *b = zo_baseed_basicat(index);
        zo_winbox_windowdisplay(w);
        // The typed name lives only in the buffer until it is copied into the text here, and the
        // redraw shows the result.
        while (zo_winbox_windowtestressource(w, "Name")) {
            zo_winbox_texteditorsetname(b->text, name);
            zo_winbox_windowdisplay(w);
        }
        if (zo_winbox_windowtestressource(w, "Import object code")) {
            char path[ZO_STR_SIZE] = "";
            zo_winbox_fileselect("Load vux", "vux", path, -1, -1);
            int32_t size = 0;
            // A cancelled file selector leaves the path empty, so nothing is read and the present
            // object code stays.
            void *block = path[0] ? zo_baseed_basicreadfile(path, &size) : nullptr;
            if (block) {
                zo_baseed_basicfreeobject(index);
                b->objectsize = size;
                b->object = block;
            }
        }
        if (zo_winbox_windowtestressource(w, "Export object code") && b->objectsize > 0) {
            char path[ZO_STR_SIZE] = "";
            zo_winbox_fileselect("Save vux", "vux", path, -1, -1);
            if (path[0])
                script_savebytes(path, b->object, b->objectsize);
        }
        if (zo_winbox_windowtestressource(w, "Remove object code") && b->objectsize > 0)
            zo_baseed_basicfreeobject(index);
        // A stored edit starts a new pass, which redraws the window with the recompile flag now
        // set. A refused edit falls through to the lookup below.
        if (zo_winbox_windowtestressource(w, "Edit") && zo_baseed_basiceditcycle(index))
            continue;
        // The edit cycle may have changed the list, so the cell is fetched again before its name
        // is copied back into the input buffer.
        b = zo_baseed_basicat(index);
        if (!b)
            return;
        zo_str_copy(name, zo_winbox_texteditorgetname(b->text));
        int32_t px = -1, py = -1;
        if (zo_winbox_windowtest(w, &px, &py) == PROPERTY_CLOSED)
            return;
    }
}

// A cancelled selection passes -1 on, for which no window is created. The name buffer lives in
// this call, so the window that refers to it must be destroyed before returning.
void zo_baseed_basicproperty(int32_t index)
{
    if (index == -1)
        index = zo_baseed_basicselect("Select basic to edit");
    char name[ZO_STR_SIZE];
    zo_twbwindow *w = zo_baseed_createbasicwindow(index, name);
    if (!w)
        return;
    zo_baseed_runbasicwindow(w, index, name);
    zo_winbox_windowkill(w);
}
