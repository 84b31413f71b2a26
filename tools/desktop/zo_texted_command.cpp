// The script text editor's menu bar and the commands behind it: document files, the
// clipboard as a file, search and replace, line formats, pictures, the editor
// password, compiling, linking and running the script, and the script plug-ins.
#include <cstring>

#include "engine/data/zo_str.h"
#include "engine/data/zo_texteditor.h"
#include "engine/data/zo_vubline.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filememory.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/media/zo_mouse.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/script/zo_vub.h"
#include "engine/script/zo_vubclass.h"
#include "engine/script/zo_vubtools.h"
#include "engine/script/zo_vubtools_build.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/desktop/zo_kolvane.h"
#include "tools/desktop/zo_texted.h"

// Carries out the editor's menu commands. zo_texted_command splits a code into title and item,
// refuses the changing items in read-only or list mode, runs the matching helper and clamps the
// cursor at the end. Finding and replacing do not touch the text themselves: they queue keys that
// zo_texted_key applies later. Saving encrypts the document in place and undoes that afterwards,
// while compiling works through files held in memory that have to be removed again. Loading puts
// another document into e->document, so a pointer taken before a command may no longer be valid.
static const char texted_commandsource[] = "zo_texted_command.cpp";

namespace
{

constexpr char k_docfilter[] = "vub,vuh,etx,txt,*";
constexpr char k_bufferfilter[] = "vub,vuh,txt,*";
constexpr int32_t k_red = 0xF800;

// Menu titles in bar order; a command's code is its title index x 256 + item number.
enum { TFILE, TEDIT, TFIND, TFORMAT, TBITMAP, TVUB, TPLUGIN };

// Unused item slots are null and zo_texted_createmenu skips them. "Format" fills all 14, so a
// longer menu needs a larger array.
struct menutitle {
    const char *title;
    const char *items[14];
};

// clang-format off
const menutitle k_menu[] = {
    {"File", {"New", "Set name", "Load F8", "Save F9", "Save as", "Load buffer", "Save buffer",
              zo_winbox_menuseparator, "Options", zo_winbox_menuseparator, "Exit"}},
    {"Edit", {"Block F1", "Cut F2", "Copy F3", "Paste F4", "Delete line F12", "Select all"}},
    {"Find", {"Find", "Find next F6", "Replace", "Replace nxt F7", "Goto begin", "Goto end",
              "Goto line"}},
    {"Format", {"Indent", "Unindent", "Uppercase", "Lowercase", zo_winbox_menuseparator, "Color",
                "Reset color", zo_winbox_menuseparator, "Set bitmap", "Reset bitmap",
                zo_winbox_menuseparator, "Set password", "Encrypt", "Decrypt"}},
    {"Bitmap", {"Insert", "Delete", "Edit"}},
    {"Vub", {"Goto function", "Get tree", "Compile F10", "Link", "Run F5"}},
    {"Plugin", {"Load", "Close", "Launch"}},
};
// clang-format on

// Items that change the document or its files, refused in read-only mode.
bool editing(int32_t code)
{
    // Separators count as items because they take a slot in k_menu, which is why "Exit" is item 11
    // of "File" and "Set password" item 12 of "Format". Inserting a menu entry shifts the numbers
    // tested here, the cases in zo_texted_command and the function key table.
    const int32_t title = code >> 8, item = code & 0xFF;
    switch (title) {
    case TFILE:
        return item >= 1 && item <= 7;
    case TEDIT:
        return item == 2 || item == 4 || item == 5;
    case TFIND:
        return item == 3 || item == 4;
    case TFORMAT:
        return item < 12;
    case TBITMAP:
    case TVUB:
        return true;
    default:
        return false;
    }
}

// Reports on the toolkit's console and lets the caller go on. The fixed words and a path from one
// of the 512-byte buffers fit the 1024 bytes.
void failed(const char *what, const char *path)
{
    char message[1024];
    zo_str_copy(message, "zo_winbox_texteditor: cannot ");
    zo_str_append(message, what);
    zo_str_append(message, " ");
    zo_str_append(message, path);
    zo_winbox_printcolorconsol(message, k_red);
}

bool isetx(const char *path)
{
    char extension[512];
    zo_str_getfileextension(extension, path);
    return zo_str_cmpcase(extension, "etx") == 0;
}

// Moves the cursor at once. The targets are copied after the clamp, so they hold the position
// really reached and the scrollers have nothing left to glide to.
void setcursor(zo_ttexted *e, int32_t column, int32_t line)
{
    *zo_texted_cursorcolumn() = column;
    *zo_texted_cursorline() = line;
    zo_texted_clamp(e);
    e->targetcolumn = *zo_texted_cursorcolumn();
    e->targetline = *zo_texted_cursorline();
}

// ---------------------------------------------------------------------------
// Files

void newdocument(zo_ttexted *e)
{
    // An answer of 0 means yes; anything else leaves the document untouched.
    if (zo_winbox_request("Warning, all current text will be erased, do you want to continue?", -1,
                          -1) != 0)
        return;
    // Forgetting the path makes the next "Save" ask for a name instead of writing over the old
    // file.
    e->path[0] = 0;
    zo_ttexteditor *d = e->document;
    zo_winbox_texteditordeleteallline(d);
    while (zo_winbox_texteditorgetnbbitmap(d) > 0) {
        // The pointer is fetched before the entry is removed, since afterwards index 0 stands for
        // the next picture. Removing and freeing are separate steps, and the loop ends when the
        // list is empty.
        zo_tbitmap *picture = zo_winbox_texteditorgetptrbitmap(d, 0);
        zo_winbox_texteditordeletebitmap(d, 0);
        zo_bitmap_free(picture);
    }
    // The other code relies on at least one line being there for the cursor.
    zo_winbox_texteditorinsertline(d, "", -1, -1, -1);
    setcursor(e, 0, 0);
}

void loadbuffer()
{
    char path[512] = "";
    zo_winbox_fileselect("Load document buffer", k_bufferfilter, path, -1, -1);
    if (!path[0])
        return;
    // The old clipboard goes as soon as a path is chosen, so an empty or unreadable file leaves
    // nothing of it behind.
    zo_texted_clearclip();
    const int32_t size = zo_file_getsize(path);
    if (size <= 0)
        return;
    char *bytes = (char *)zo_mem_allocdebug(size, texted_commandsource, __LINE__);
    if (!bytes)
        return;
    int32_t h = -1;
    zo_file_open(path, &h, 1);
    // Stays 0 when the file cannot be opened, so the loop below has nothing to read; bytes is
    // released either way.
    int32_t got = 0;
    if (h >= 0) {
        got = zo_file_read(h, bytes, size);
        zo_file_close(h);
    }
    char line[512];
    int32_t n = 0;
    for (int32_t i = 0; i < got; i++) {
        if (bytes[i] == '\n') {
            zo_texted_addclip(line, n);
            // Reusing line without clearing it is fine because zo_texted_addclip copies no more
            // than n characters.
            n = 0;
        } else if (bytes[i] != '\r' && n < ZO_TEXTED_LINEMAX) {
            line[n++] = bytes[i];
        }
    }
    line[n] = 0;
    // The text after the last newline is an entry too, even when empty: "a", newline, "b" gives
    // two entries, and a newline at the very end adds an empty third one.
    zo_texted_addclip(line, n);
    zo_mem_deallocdebug(bytes, texted_commandsource, __LINE__);
}

void savebuffer()
{
    char path[512] = "";
    zo_winbox_fileselect("Save document buffer", k_bufferfilter, path, -1, -1);
    if (!path[0])
        return;
    int32_t h = -1;
    // The error flag is shared, so it is cleared before the file is opened and read once after
    // closing; a failed write anywhere in between is then noticed.
    zo_file_error = 0;
    zo_file_openreplace(path, &h);
    if (h < 0) {
        failed("save", path);
        return;
    }
    for (int32_t i = 0; i < zo_texted_getnbclip(); i++) {
        const char *t = zo_texted_getclip(i);
        zo_file_write(h, t, zo_str_getsize(t));
        zo_file_write(h, "\n", 1);
    }
    zo_file_close(h);
    if (zo_file_error != 0)
        failed("save", path);
}

void saveas(zo_ttexted *e)
{
    char path[512] = "";
    zo_winbox_fileselect("Save document", k_docfilter, path, -1, -1);
    // The new path is remembered after a successful write only, so a failed "Save as" keeps the
    // former one for "Save".
    if (path[0] && zo_texted_savepath(e, path))
        zo_str_copy(e->path, path);
}

// ---------------------------------------------------------------------------
// Search

bool wordchar(int32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Folds the letters A to Z and leaves other bytes as they are, so accented characters are compared
// exactly.
int32_t lower(int32_t c)
{
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

// First occurrence of pattern in t (from its start), -1 when none.
int32_t findin(const char *t, const char *pattern, bool matchcase)
{
    const int32_t n = (int32_t)std::strlen(pattern);
    for (int32_t i = 0; t[i]; i++) {
        int32_t k = 0;
        while (k < n && t[i + k] &&
               (matchcase ? t[i + k] == pattern[k] : lower(t[i + k]) == lower(pattern[k])))
            k++;
        if (k == n)
            return i;
    }
    return -1;
}

// A text window: a text input, two buttons, two check boxes; 1 when the first button
// was pressed.
int32_t searchwindow(zo_ttexted *e, bool replace)
{
    // The title is also the name of the first button, and the loop below tests the button by it.
    // Renaming one without the other would leave the button without effect.
    const char *title = replace ? "Replace" : "Find";
    zo_twbwindow *w = zo_winbox_windowcreate(
        title,
        zo_winbox_windowcreatebitmap(title, 264, replace ? 71 : 53, nullptr, zo_winbox_getcolor1(),
                                     zo_winbox_getcolor2(), zo_winbox_getcolor3()),
        nullptr, 0, -1, -1);
    if (!w)
        return 0;
    if (!replace) {
        // The inputs and check boxes are given the fields of e directly, so nothing is copied back
        // when the window closes, and the texts are there again at the next search.
        zo_winbox_windowcreatecharinputressource(w, "Findstring", "", 2, 9, 64, e->find, 0);
        zo_winbox_windowcreatebuttonressource(w, "Find", "Find", nullptr, 2, 41, 0, 0, 0);
        zo_winbox_windowcreatebuttonressource(w, "Cancel", "Cancel", nullptr, 234, 41, 0, 0, 0);
        zo_winbox_windowcreatecheckboxressource(w, "Word only", "Word only", 2, 21, 1, 0,
                                                &e->wordonly, 0);
        zo_winbox_windowcreatetextressource(w, "Find by", "Find", 2, 2, 0);
        zo_winbox_windowcreatecheckboxressource(w, "Match case", "Match case", 2, 31, 1, 0,
                                                &e->matchcase, 0);
    } else {
        zo_winbox_windowcreatecharinputressource(w, "Findtext", "", 2, 8, 64, e->find, 0);
        zo_winbox_windowcreatebuttonressource(w, "Replace", "Replace", nullptr, 2, 59, 0, 0, 0);
        zo_winbox_windowcreatebuttonressource(w, "Cancel", "Cancel", nullptr, 234, 59, 0, 0, 0);
        zo_winbox_windowcreatecheckboxressource(w, "Word only", "Word only", 2, 39, 1, 0,
                                                &e->wordonly, 0);
        zo_winbox_windowcreatecharinputressource(w, "Replacestring", "", 2, 27, 64, e->replace, 0);
        zo_winbox_windowcreatetextressource(w, "Replace by", "Replace by", 2, 20, 0);
        zo_winbox_windowcreatetextressource(w, "Find by", "Find", 2, 2, 0);
        zo_winbox_windowcreatecheckboxressource(w, "Match case", "Match case", 2, 49, 1, 0,
                                                &e->matchcase, 0);
    }
    int32_t answer = 0;
    for (;;) {
        zo_winbox_windowdisplay(w);
        int32_t px, py;
        // Closing the window and the end of mouse input both count as Cancel; without the second
        // test the loop could go on after the application is shut down.
        if (zo_winbox_windowtest(w, &px, &py) == -1 || zo_mouse_isinputclosed())
            break;
        if (zo_winbox_windowtestressource(w, title)) {
            answer = 1;
            break;
        }
        if (zo_winbox_windowtestressource(w, "Cancel"))
            break;
    }
    zo_winbox_windowkill(w);
    return answer;
}

// ---------------------------------------------------------------------------
// Format and pictures

void changecase(zo_ttexted *e, bool upper)
{
    int32_t l0, c0, l1, c1;
    if (!zo_texted_blockrange(e, &l0, &c0, &l1, &c1))
        return;
    for (int32_t i = l0; i <= l1; i++) {
        char t[512];
        char *cell = nullptr;
        int32_t attribute = -1, picture = -1;
        zo_winbox_texteditorgetline(e->document, &cell, &attribute, &picture, i);
        zo_str_copy(t, cell);
        const int32_t from = i == l0 ? c0 : 0;
        const int32_t to = i == l1 ? c1 : zo_str_getsize(t);
        for (int32_t k = from; k < to && t[k]; k++)
            if (upper ? (t[k] >= 'a' && t[k] <= 'z') : (t[k] >= 'A' && t[k] <= 'Z'))
                t[k] = (char)(t[k] ^ 0x20);
        zo_winbox_texteditorsetline(e->document, t, attribute, picture, i);
    }
}

// Sets the attribute (picture false) or the picture index of the block lines.
void setentries(zo_ttexted *e, bool picture, int32_t value)
{
    int32_t first, last;
    zo_texted_blocklines(e, &first, &last);
    for (int32_t i = first; i <= last && i < e->document->nbline; i++) {
        if (picture)
            e->document->entry[i].picture = value;
        else
            e->document->entry[i].attribute = value;
    }
}

void color(zo_ttexted *e)
{
    int32_t a = 255, r = 255, g = 255, b = 255;
    zo_winbox_selectcolor(&a, &r, &g, &b);
    // Packs the colour as 5 bits red, 6 green and 5 blue, dropping the low bits: red 255, green
    // 128, blue 0 gives 0xF800 | 0x0400 = 0xFC00. The alpha value is not used.
    setentries(e, false, ((r & 0xF8) << 8) | ((g & 0xFC) << 3) | ((b & 0xFF) >> 3));
}

// The picture chosen in "Select bitmap", -1 when none.
int32_t selectbitmap(zo_ttexted *e)
{
    // The selection list belongs to the toolkit and is shared between callers, so it is emptied
    // before being filled.
    zo_winbox_freeselect();
    for (int32_t i = 0; i < zo_winbox_texteditorgetnbbitmap(e->document); i++)
        zo_winbox_addselect(i, zo_bitmap_getname(zo_winbox_texteditorgetptrbitmap(e->document, i)),
                            zo_winbox_getcolor0());
    int32_t value = -1;
    char t[512] = "";
    if (zo_winbox_select("Select bitmap", &value, t, -1, -1, 1) < 0)
        return -1;
    // Each entry was added with its picture index as value, so the answer can be used as an index
    // once it is known to be in range.
    return value >= 0 && value < zo_winbox_texteditorgetnbbitmap(e->document) ? value : -1;
}

void deletebitmap(zo_ttexted *e)
{
    const int32_t index = selectbitmap(e);
    if (index < 0)
        return;
    // Fetched before the removal, as the index then no longer leads to this picture.
    zo_tbitmap *picture = zo_winbox_texteditorgetptrbitmap(e->document, index);
    zo_winbox_texteditordeletebitmap(e->document, index);
    zo_bitmap_free(picture);
}

// A picture joins the document, replacing a listed one of the same name.
void addbitmap(zo_ttexted *e, zo_tbitmap *picture)
{
    if (picture && zo_winbox_texteditorinsertbitmap(e->document, picture) < 0)
        zo_bitmap_free(picture);
}

// The paint program on a copy of the chosen picture; what it answers joins the document.
void editbitmap(zo_ttexted *e)
{
    const int32_t index = selectbitmap(e);
    if (index < 0)
        return;
    // Painting on a copy leaves the document's picture as it was if the paint program answers
    // null.
    if (zo_tbitmap *copy = zo_bitmap_copy(zo_winbox_texteditorgetptrbitmap(e->document, index)))
        addbitmap(e, zo_kolvane_main(copy));
}

void cipher(zo_ttexted *e, bool encrypt)
{
    char password[512];
    // The dialog starts from the editor password but changes a local copy, so what is typed here
    // does not become the password used for loading and saving. The copy is cleared after use.
    zo_str_copy(password, e->password);
    zo_winbox_passwordmodify("Password", password, -1, -1);
    if (encrypt)
        zo_winbox_texteditorencrypt(e->document, password);
    else
        zo_winbox_texteditordecrypt(e->document, password);
    std::memset(password, 0, sizeof password);
}

// ---------------------------------------------------------------------------
// Script

void gotofunction(zo_ttexted *e)
{
    zo_winbox_freeselect();
    char word[512], name[512];
    for (int32_t i = 0; i < e->document->nbline; i++) {
        const char *line = e->document->line + (intptr_t)i * ZO_TEXTEDITOR_LINESIZE;
        if (zo_vub_getfield(word, line, 0) < 0 || zo_str_cmpcase(word, "function") != 0)
            continue;
        if (zo_vub_getfield(name, line, 1) < 0)
            name[0] = 0;
        zo_winbox_addselect(i, name, zo_winbox_getcolor0());
    }
    int32_t value = -1;
    char t[512] = "";
    if (zo_winbox_select("Select function", &value, t, -1, -1, 0) < 0)
        return;
    if (value >= 0 && value < e->document->nbline)
        setcursor(e, 0, value);
}

void gettree(zo_ttexted *e)
{
    // These positions are shared toolkit state, not fields of e, so they are saved before the tree
    // window runs and put back afterwards.
    const int32_t column = *zo_texted_cursorcolumn(), line = *zo_texted_cursorline();
    const int32_t firstcolumn = *zo_texted_firstcolumn(), firstline = *zo_texted_firstline();
    zo_twinboxtreeselect *tree = zo_winbox_texteditorcreatetreeselect(e->document);
    int32_t id = 0;
    char t[512] = "";
    const int32_t chosen = zo_winbox_treeselect(tree, "Get tree", &id, t, -1, -1);
    *zo_texted_cursorcolumn() = column;
    *zo_texted_cursorline() = line;
    *zo_texted_firstcolumn() = firstcolumn;
    *zo_texted_firstline() = firstline;
    if (chosen >= 0)
        zo_texted_queuetext(e, t);
    zo_winbox_closetreeselect(tree);
}

void showconsole()
{
    zo_winbox_showconsol(-1, -1);
}

void link(zo_ttexted *e)
{
    char module[512];
    if (zo_texted_compile(e, module) != 0) {
        zo_winbox_printconsol("Errors found.");
        showconsole();
        // The module name is filled in even when the build has errors, so the memory file is
        // removed on this path as well as at the end.
        zo_filememory_uninstall(module);
        return;
    }
    char path[512] = "";
    zo_winbox_fileselect("Save Vub executable", "vuz", path, -1, -1);
    if (path[0]) {
        // The pack level is a global setting; it is raised to 5 for this one file and restored
        // before the result is looked at, so a failed write does not leave it changed.
        const int32_t level = zo_sys_getpack();
        zo_sys_setpack(5);
        const int32_t written = zo_vubtools_packvuz(path, module);
        zo_sys_setpack(level);
        if (written != 0)
            failed("write", path);
    }
    zo_filememory_uninstall(module);
}

// Compiles to a memory file, loads it and starts at the label "main". The order is load, remove
// the file, install, execute, free.
void run(zo_ttexted *e)
{
    char module[512];
    const int32_t errors = zo_texted_compile(e, module);
    // With build errors nothing is loaded, and script stays null.
    zo_tvub *script = errors == 0 ? zo_vub_load(module) : nullptr;
    zo_filememory_uninstall(module);
    if (errors == 0) {
        if (script) {
            zo_vubtools_ginstall(script);
            zo_winbox_printconsol("Executing...");
            const int32_t index = zo_vub_getlabeladress(script, "main");
            // A script without the label gives a negative index and is not started, but it is
            // still freed below.
            if (index >= 0)
                zo_vub_execute(script, index, 0, 0.0f, nullptr);
            zo_vub_freelink(script);
        }
        zo_winbox_printconsol("Operations done.");
    } else {
        zo_winbox_printconsol("Errors found.");
    }
    showconsole();
}

void plugin(int32_t item)
{
    if (item == 1) {
        zo_orvandel_pluginload();
    } else if (item == 2) {
        zo_orvandel_pluginclose();
    } else if (item == 3) {
        int32_t value = 0;
        float fvalue = 0.0f;
        void *pvalue = nullptr;
        zo_orvandel_pluginlaunch(nullptr, &value, &fvalue, &pvalue);
    }
}

} // namespace

// Adds the titles and items in the order of k_menu, separators included, so that positions in the
// bar agree with the codes.
zo_twinboxmenu *zo_texted_createmenu()
{
    zo_twinboxmenu *menu = zo_winbox_createmenu();
    for (const menutitle &t : k_menu)
        for (const char *item : t.items)
            if (item)
                zo_winbox_addmenu(menu, t.title, item);
    return menu;
}

// Searches from the cursor to the end of the document and does not wrap round. A match is selected
// through queued keys, so the block exists once those have been handled, not when this returns.
// The cursor then stands behind the match, and the next search goes on from there.
int32_t zo_texted_search(zo_ttexted *e)
{
    if (!e->find[0])
        return 0;
    const int32_t n = zo_str_getsize(e->find);
    for (int32_t i = *zo_texted_cursorline(); i < e->document->nbline; i++) {
        const char *line = e->document->line + (intptr_t)i * ZO_TEXTEDITOR_LINESIZE;
        int32_t start = i == *zo_texted_cursorline() ? *zo_texted_cursorcolumn() : 0;
        // Keeps the start inside the text, as line + start must not point past the terminator.
        if (start > zo_str_getsize(line))
            start = zo_str_getsize(line);
        const int32_t at = findin(line + start, e->find, e->matchcase != 0);
        if (at < 0)
            continue;
        // findin counts from start, so that is added back: in "foo foo" with the cursor at column
        // 4, "foo" is found at 0, pos is 4 and the selection runs from column 4 to 7.
        const int32_t pos = start + at;
        if (e->wordonly && ((at > 0 && wordchar((unsigned char)line[pos - 1])) ||
                            wordchar((unsigned char)line[pos + n])))
            continue;
        // Escape clears an existing block first, because F1 is a toggle and would otherwise drop
        // that block instead of anchoring the new one.
        zo_texted_queue(e, ZO_TEXTED_KEYESCAPE);
        zo_texted_queuecursor(e, pos, i);
        zo_texted_queue(e, ZO_TEXTED_KEYF1);
        zo_texted_queuecursor(e, pos + n, i);
        return 1;
    }
    return 0;
}

void zo_texted_replacenext(zo_ttexted *e)
{
    const int32_t wasinsert = e->insert;
    // The replacement is typed over the selection: its first character deletes the block and the
    // rest must be inserted. In overwrite mode they would eat the text behind the match, as when
    // "ab" in "ab12" is replaced by "wxyz".
    e->insert = 1;
    if (zo_texted_search(e)) {
        // an empty replacement removes the occurrence rather than leaving it selected
        if (e->replace[0])
            zo_texted_queuetext(e, e->replace);
        else
            zo_texted_queue(e, ZO_TEXTED_KEYDELETE);
    }
    // The queued characters are handled after this returns, so the mode cannot be set back here.
    // An Insert key behind them switches to overwrite when its turn comes, also when nothing was
    // found.
    if (!wasinsert)
        zo_texted_queue(e, ZO_TEXTED_KEYINSERT);
}

void zo_texted_load(zo_ttexted *e)
{
    char path[512] = "";
    zo_winbox_fileselect("Load document", k_docfilter, path, -1, -1);
    if (!path[0])
        return;
    zo_str_copy(e->path, path);
    // The old document is released before the new one is read. Whoever passed it to
    // zo_texted_begin must take e->document from then on.
    zo_winbox_texteditorfree(e->document);
    zo_ttexteditor *d = nullptr;
    if (isetx(path)) {
        d = zo_winbox_texteditorload(path);
        // A failed load is replaced by a new document, so the steps below have one to work on.
        if (!d)
            d = zo_winbox_texteditornew();
        // The etx format may hold packed data and the editor works on unpacked lines; plain text
        // needs no such step.
        zo_winbox_texteditorcrunch(d, 0);
    } else {
        d = zo_winbox_texteditorloadtxt(path);
        if (!d)
            d = zo_winbox_texteditornew();
    }
    zo_winbox_texteditordecrypt(d, e->password);
    e->document = d;
    // The anchor refers to lines of the old document. The clamp then fits the cursor to the new
    // one and adds a line if it has none.
    e->anchorline = e->anchorcolumn = -1;
    zo_texted_clamp(e);
}

// Changes the document in place for writing and undoes it in reverse order: encrypt, pack, write,
// unpack, decrypt. The undoing also runs after a failed write, since the user goes on editing the
// same document. An empty path, as after a cancelled file dialog, returns 0 without a message.
int32_t zo_texted_savepath(zo_ttexted *e, const char *path)
{
    if (!path[0])
        return 0;
    zo_ttexteditor *d = e->document;
    zo_winbox_texteditorencrypt(d, e->password);
    zo_file_error = 0;
    if (isetx(path)) {
        zo_winbox_texteditorcrunch(d, 5);
        zo_winbox_texteditorsave(d, path);
        zo_winbox_texteditorcrunch(d, 0);
    } else {
        zo_winbox_texteditorsavetxt(d, path);
    }
    // Success needs both a clear error flag and a file that is really there.
    const bool ok = zo_file_error == 0 && zo_file_exist(path);
    zo_winbox_texteditordecrypt(d, e->password);
    if (!ok)
        failed("save", path);
    return ok ? 1 : 0;
}

void zo_texted_save(zo_ttexted *e)
{
    // The remembered path is used while its file exists and is not empty; otherwise the user is
    // asked.
    if (e->path[0] && zo_file_getsize(e->path) > 0) {
        // a path that could not be written is forgotten: the next save asks
        if (!zo_texted_savepath(e, e->path))
            e->path[0] = 0;
        return;
    }
    char path[512] = "";
    zo_winbox_fileselect("Save document", k_docfilter, path, -1, -1);
    zo_texted_savepath(e, path);
}

// Passes the document to the compiler as a memory file, because the compiler takes its source and
// output by file name. The source file is removed here. The output stays when module is given,
// whether or not errors were found, and the caller must uninstall it.
int32_t zo_texted_compile(zo_ttexted *e, char *module)
{
    zo_vubtools_setflag(0);
    char *buffer = nullptr;
    int32_t size = 0;
    zo_winbox_texteditorconverttobuffer(e->document, &buffer, &size);
    char source[512], compiled[512];
    zo_sys_getfiletmp(source);
    zo_filememory_directinstall(source, buffer, size);
    zo_mem_deallocdebug(buffer, texted_commandsource, __LINE__);
    zo_sys_getfiletmp(compiled);
    zo_filememory_directcreate(compiled);
    zo_vubtools_includevub(source);
    zo_vubtools_compilevub(compiled);
    zo_filememory_uninstall(source);
    if (module)
        zo_str_copy(module, compiled);
    else
        zo_filememory_uninstall(compiled);
    return zo_vubtools_getnberrorfound();
}

int32_t zo_texted_mayclose(zo_ttexted *e)
{
    if (e->options & (ZO_TEXTED_READONLY | ZO_TEXTED_LISTMODE))
        return 1;
    // The request answers 0 for yes, hence the comparison.
    return zo_winbox_request("Do you want to quit Basic editor?", -1, -1) == 0;
}

// Serves the menu bar and the function keys alike, so the read-only test here covers both. The
// clamp at the end runs after each command that was let through, which lets helpers delete lines
// or exchange the document without fixing the cursor.
void zo_texted_command(zo_ttexted *e, int32_t code)
{
    const int32_t title = code >> 8, item = code & 0xFF;
    if ((e->options & (ZO_TEXTED_READONLY | ZO_TEXTED_LISTMODE)) && editing(code))
        return;
    switch (code) {
    case TFILE << 8 | 1:
        newdocument(e);
        break;
    case TFILE << 8 | 2:
        zo_winbox_stringmodify("Text name", e->document->name, -1, -1);
        break;
    case TFILE << 8 | 3:
        zo_texted_load(e);
        break;
    case TFILE << 8 | 4:
        zo_texted_save(e);
        break;
    case TFILE << 8 | 5:
        saveas(e);
        break;
    case TFILE << 8 | 6:
        loadbuffer();
        break;
    case TFILE << 8 | 7:
        savebuffer();
        break;
    case TFILE << 8 | 9:
        zo_orvandel_option();
        break;
    case TFILE << 8 | 11:
        if (zo_texted_mayclose(e))
            e->closing = 1;
        break;
    case TEDIT << 8 | 1:
        // The first call sets the anchor at the cursor and the second drops it. Nothing is stored
        // for the other end, so the block grows and shrinks as the cursor moves.
        if (zo_texted_hasblock(e)) {
            e->anchorline = e->anchorcolumn = -1;
        } else {
            e->anchorline = *zo_texted_cursorline();
            e->anchorcolumn = *zo_texted_cursorcolumn();
        }
        break;
    case TEDIT << 8 | 2:
        zo_texted_cut(e);
        break;
    case TEDIT << 8 | 3:
        zo_texted_copy(e);
        break;
    case TEDIT << 8 | 4:
        zo_texted_paste(e);
        break;
    case TEDIT << 8 | 5:
        zo_texted_deleteline(e);
        break;
    case TEDIT << 8 | 6:
        zo_texted_selectall(e);
        break;
    case TFIND << 8 | 1:
        if (searchwindow(e, false))
            zo_texted_search(e);
        break;
    case TFIND << 8 | 2:
        // The window is shown when there is no search text yet; after that the command repeats the
        // last search without asking.
        if (e->find[0] || searchwindow(e, false))
            zo_texted_search(e);
        break;
    case TFIND << 8 | 3:
        if (searchwindow(e, true))
            zo_texted_replacenext(e);
        break;
    case TFIND << 8 | 4:
        zo_texted_replacenext(e);
        break;
    case TFIND << 8 | 5:
        setcursor(e, 0, 0);
        break;
    case TFIND << 8 | 6:
        setcursor(e, 0, e->document->nbline - 1);
        break;
    case TFIND << 8 | 7: {
        const int32_t before = *zo_texted_cursorline();
        int32_t value = before + 1;
        // Lines are counted from 1 for the user. In a document of 10 lines the dialog allows up to
        // 11; 11 gives index 10, which is brought back to the last line, 9.
        zo_winbox_modify("Goto line", &value, 1, e->document->nbline + 1, -1, -1);
        int32_t line = value - 1;
        if (line >= e->document->nbline)
            line = e->document->nbline - 1;
        if (line < 0)
            line = 0;
        // Staying on the same line keeps the cursor column, which setcursor would set to 0.
        if (line != before)
            setcursor(e, 0, line);
        break;
    }
    case TFORMAT << 8 | 1:
    case TFORMAT << 8 | 2:
        zo_texted_indent(e, item == 2);
        break;
    case TFORMAT << 8 | 3:
    case TFORMAT << 8 | 4:
        changecase(e, item == 3);
        break;
    case TFORMAT << 8 | 6:
        color(e);
        break;
    case TFORMAT << 8 | 7:
        setentries(e, false, -1);
        break;
    case TFORMAT << 8 | 9: {
        const int32_t index = selectbitmap(e);
        if (index >= 0)
            setentries(e, true, index);
        break;
    }
    case TFORMAT << 8 | 10:
        setentries(e, true, -1);
        break;
    case TFORMAT << 8 | 12:
        zo_winbox_passwordmodify("Password", e->password, -1, -1);
        break;
    case TFORMAT << 8 | 13:
    case TFORMAT << 8 | 14:
        cipher(e, item == 13);
        break;
    case TBITMAP << 8 | 1:
        addbitmap(e, zo_kolvane_load());
        break;
    case TBITMAP << 8 | 2:
        deletebitmap(e);
        break;
    case TBITMAP << 8 | 3:
        editbitmap(e);
        break;
    case TVUB << 8 | 1:
        gotofunction(e);
        break;
    case TVUB << 8 | 2:
        gettree(e);
        break;
    case TVUB << 8 | 3:
        // The error count is all that is wanted, so null is passed and the compiled file is
        // removed at once.
        zo_winbox_printconsol(zo_texted_compile(e, nullptr) == 0 ? "Operations done."
                                                                 : "Errors found.");
        showconsole();
        break;
    case TVUB << 8 | 4:
        link(e);
        break;
    case TVUB << 8 | 5:
        run(e);
        break;
    default:
        if (title == TPLUGIN)
            plugin(item);
        break;
    }
    zo_texted_clamp(e);
}
