// The project's scripts as the user works on them: the selector's entries, the edit
// cycle through a hooked text editor and request, enciphering with its progress, import
// and export on memory files, and compiling scripts from the data folder into a level's
// script package.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/zo_base.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_texteditor.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filememory.h"
#include "engine/files/zo_packfile.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"
#include "engine/winbox/zo_winbox.h"
#include "tests/support/zo_testinput.h"
#include "tests/support/zo_testscript.h"
#include "tests/support/zo_testwinbox.h"
#include "tools/editors/zo_baseed.h"
#include "tools/editors/zo_baseed_projectscript.h"
#include "tools/editors/zo_baseed_projectscriptint.h"

namespace
{

using Lines = std::vector<std::string>;

// What the hooks below share with the tests: a test sets the answers before it calls the editor,
// and the hooks record what they were asked. The plugin callbacks are plain functions without an
// argument for a test object, hence one global, which SetUp resets.
struct Hooks {
    Lines entries;
    std::string title;
    std::deque<int32_t> answers; // the selector's answers in turn, then -1
    int32_t request = 0;         // 0 Ok, -1 Cancel
    int32_t requests = 0;
    int32_t edits = 0;
    std::string editortitle;
    Lines seen; // the document the editor received
    // Starts at -1 so that a cursor of 0, 0 handed to the editor can be told from an editor that
    // was not opened.
    int32_t seencolumn = -1, seenline = -1;
    std::string append; // a line the editor adds
    // Where the editor hook leaves the cursor when it closes, whatever position it was opened
    // with.
    int32_t column = 0, line = 0;
    std::string path; // what the file dialog answers
    std::string filetitle, filter;
    std::vector<int32_t> progress;
    Lines progresstexts;
    int32_t passworddialogs = 0;
};
Hooks g;

int32_t addselect()
{
    // The text is copied into a string at once. Entries pile up over several selectors, as nothing
    // but a new Hooks empties the list.
    g.entries.push_back((const char *)zo_plugin_callbackgetvoidparameter(1));
    return 0;
}

int32_t chooseentry()
{
    g.title = (const char *)zo_plugin_callbackgetvoidparameter(0);
    // With no answer left the selector counts as cancelled, so a question the test did not expect
    // ends without a choice.
    if (g.answers.empty())
        return -1;
    int32_t a = g.answers.front();
    g.answers.pop_front();
    return a;
}

int32_t request()
{
    // Unlike the selector's answers this one is not used up: each request gets the same value
    // until the test changes it.
    g.requests++;
    return g.request;
}

Lines linesof(zo_ttexteditor *d)
{
    Lines out;
    for (int32_t i = 0; i < zo_winbox_texteditorgetnbline(d); i++) {
        char *t = nullptr;
        zo_winbox_texteditorgetline(d, &t, nullptr, nullptr, i);
        // A line without text is kept as an empty string, so the result has as many lines as the
        // document.
        out.push_back(t ? t : "");
    }
    return out;
}

int32_t editor()
{
    g.edits++;
    g.editortitle = (const char *)zo_plugin_callbackgetvoidparameter(0);
    zo_ttexteditor *d = (zo_ttexteditor *)zo_plugin_callbackgetvoidparameter(1);
    // The document and the startup cursor are recorded before the hook adds its line and sets its
    // own cursor. In the other order the tests would see the hook's changes instead of what the
    // caller passed in.
    g.seen = linesof(d);
    zo_winbox_texteditorgetstartupcursor(&g.seencolumn, &g.seenline);
    if (!g.append.empty())
        zo_winbox_texteditorinsertline(d, g.append.c_str(), 0, -1, -1);
    zo_winbox_texteditorsetstartupcursor(g.column, g.line);
    return 0;
}

int32_t fileselect()
{
    g.filetitle = (const char *)zo_plugin_callbackgetvoidparameter(0);
    g.filter = (const char *)zo_plugin_callbackgetvoidparameter(1);
    char *path = (char *)zo_plugin_callbackgetvoidparameter(2);
    // The answer goes into the caller's own buffer. An empty path stands for a dialog closed
    // without a choice.
    zo_str_copy(path, g.path.c_str());
    return 0;
}

void *installprogress()
{
    // The caller expects a pointer back, and the address of g serves as one that is not null. The
    // other progress hooks do not look at it.
    return &g;
}

int32_t progress()
{
    // Text and position are pushed together, so entry n of one list belongs to entry n of the
    // other.
    g.progresstexts.push_back((const char *)zo_plugin_callbackgetvoidparameter(1));
    g.progress.push_back(zo_plugin_callbackgetintparameter(3));
    return 0;
}

int32_t uninstallprogress()
{
    return 0;
}

int32_t passworddialog()
{
    // Counts the call and leaves the password alone, which lets a test tell whether the dialog was
    // asked for.
    g.passworddialogs++;
    return 0;
}

std::string datapath(const char *name)
{
    // The data folder is found next to this source file through __FILE__, so the tests do not
    // depend on the current folder, but they do need the source tree in place when they run.
    std::string here = __FILE__;
    return here.substr(0, here.find_last_of('/')) + "/data/" + name;
}

std::string readdata(const char *name)
{
    std::ifstream in(datapath(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void putfile(const std::string &name, const std::string &bytes)
{
    // An earlier memory file of this name is removed first, so a test can give the same name new
    // contents as often as it likes.
    zo_filememory_uninstall(name.c_str());
    zo_filememory_directinstall(name.c_str(), bytes.data(), (int32_t)bytes.size());
}

// A file's bytes through the file layer (memory file or the user folder), "<none>"
// when there is no such file.
std::string getfile(const std::string &name)
{
    if (!zo_file_exist(name.c_str()))
        return "<none>";
    int32_t size = zo_file_getsize(name.c_str());
    std::string out((size_t)(size > 0 ? size : 0), '\0');
    if (size > 0) {
        int32_t h = -1;
        zo_file_open(name.c_str(), &h, 1);
        zo_file_read(h, &out[0], size);
        zo_file_close(h);
    }
    return out;
}

void dropfile(const char *name)
{
    // An export may have written to a memory file or to the disk, so the name is removed from
    // both. Otherwise a leftover on disk would show up once the memory file is gone.
    zo_filememory_uninstall(name);
    zo_file_kill(name);
}

zo_ttexteditor *makedoc(const char *name, const Lines &lines)
{
    zo_ttexteditor *d = zo_winbox_texteditornew();
    zo_winbox_texteditorsetname(d, name);
    for (const std::string &l : lines)
        zo_winbox_texteditorinsertline(d, l.c_str(), -1, -1, -1); // as a text file loads
    return d;
}

// A script named name holding lines, appended to the list; its index.
int32_t addscript(const char *name, const Lines &lines, int32_t flags = 0)
{
    // The new script lands at the end of the list, so its index is the count less one. It comes
    // with a document of its own, which is freed before the reference is pointed at the one made
    // here.
    zo_baseed_insertbasic();
    int32_t i = zo_baseed_getnbbasic() - 1;
    zo_tbaseedbasic &b = ptr_tbaseed->basic[i];
    zo_winbox_texteditorfree(b.text);
    b.text = makedoc(name, lines);
    // Packed to level 2, the state in which the editor keeps its scripts; the tests check for that
    // level after an edit.
    zo_winbox_texteditorcrunch(b.text, 2);
    // Assigned, not combined, so a script added without flags starts with none set and a later
    // recompile mark must come from the tested call.
    b.flags = flags;
    return i;
}

// Console lines since a mark of the print count.
struct Console {
    // Taken when the object is made, so a Console has to be declared right before the call whose
    // output it should show. Several can be in use, each with its own mark.
    uint32_t mark = zo_winbox_getconsolprintcount();
    Lines lines(std::vector<int32_t> *colors = nullptr) const
    {
        // The newest line sits at the end of the console's fixed buffer, so n prints since the
        // mark are its last n lines: after 3 prints the loop starts at ZO_WINBOX_CONSOLNBLINE - 3.
        // This holds while no more lines were printed than the buffer has.
        int32_t n = (int32_t)(zo_winbox_getconsolprintcount() - mark);
        Lines out;
        for (int32_t i = ZO_WINBOX_CONSOLNBLINE - n; i < ZO_WINBOX_CONSOLNBLINE; i++) {
            // Room for 70 characters and the ending zero.
            char text[71];
            int32_t color = 0;
            zo_winbox_getconsolline(i, text, &color);
            out.push_back(text);
            if (colors)
                colors->push_back(color);
        }
        return out;
    }
    int32_t count(const std::string &text) const
    {
        int32_t n = 0;
        // Whole lines are compared, so "Compiling..." does not count the heading "Compiling
        // basic...".
        for (const std::string &l : lines())
            n += l == text;
        return n;
    }
};

class ProjectScriptTest : public ::testing::Test
{
protected:
    zotest::WinboxRun run;
    std::vector<std::string> files;

    void SetUp() override
    {
        // The hooks go into the callback table only once the windowing runs, so a failed start
        // stops here.
        ASSERT_TRUE(run.installed());
        g = Hooks{};
        // From here on the dialogs and the progress bar are answered by the hooks above, looked up
        // by name, so no test waits for a user. A name misspelt here would leave the real dialog
        // in place.
        zo_plugin_callbackinsert("zo_winbox_addselectcb", (zo_tfunction)&addselect);
        zo_plugin_callbackinsert("zo_winbox_selectcb", (zo_tfunction)&chooseentry);
        zo_plugin_callbackinsert("zo_winbox_requestcb", (zo_tfunction)&request);
        zo_plugin_callbackinsert("zo_winbox_texteditorcb", (zo_tfunction)&editor);
        zo_plugin_callbackinsert("zo_winbox_fileselectcb", (zo_tfunction)&fileselect);
        zo_plugin_callbackinsert("zo_winbox_installprogresscb",
                                 (zo_tfunction)(void *(*)()) & installprogress);
        zo_plugin_callbackinsert("zo_winbox_progresscb", (zo_tfunction)&progress);
        zo_plugin_callbackinsert("zo_winbox_uninstallprogresscb", (zo_tfunction)&uninstallprogress);
        zo_plugin_callbackinsert("zo_winbox_passwordmodifycb", (zo_tfunction)&passworddialog);
        // The editor state outlives a test, and a password left in it would make the next test
        // store its scripts enciphered.
        ptr_tbaseed->password[0] = 0;
    }
    void TearDown() override
    {
        // Deleting moves the later scripts down, so taking the first until none is left works for
        // whatever number the test added.
        while (zo_baseed_getnbbasic() > 0)
            zo_baseed_deletebasic(0);
        // The precompiled header is left behind by a compile run. Pointer and size are cleared
        // together, or the next test would start with a header that is already freed.
        if (ptr_tbaseed->header)
            zo_mem_deallocdebug(ptr_tbaseed->header, __FILE__, __LINE__);
        ptr_tbaseed->header = nullptr;
        ptr_tbaseed->headersize = 0;
        ptr_tbaseed->password[0] = 0;
        // A name can be in the list twice, since some tests add a path that file() has already
        // recorded.
        for (const std::string &f : files)
            dropfile(f.c_str());
    }
    void file(const std::string &name, const std::string &bytes)
    {
        putfile(name, bytes);
        files.push_back(name);
    }
    static void *block(const std::string &bytes)
    {
        // Comes from the engine's allocator because it is handed over as object code or as a
        // package. It has no ending zero, so the caller passes the size along with it.
        void *b = zo_mem_allocdebug((int32_t)bytes.size(), __FILE__, __LINE__);
        std::memcpy(b, bytes.data(), bytes.size());
        return b;
    }
    static std::string object(int32_t index)
    {
        const zo_tbaseedbasic &b = ptr_tbaseed->basic[index];
        // Built from pointer and size, so zero bytes inside the code are kept. A script without
        // object code gives an empty string.
        return b.object ? std::string((const char *)b.object, (size_t)b.objectsize) : "";
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Selector and edit cycle

TEST_F(ProjectScriptTest, TheSelectorMarksChangedScriptsAndAnswersTheirOwnIndex)
{
    // An index of -1 means that the selector asks which script to edit.
    zo_baseed_editbasic(-1);
    EXPECT_TRUE(g.title.empty()) << "an empty list asks nothing";
    EXPECT_EQ(g.edits, 0);

    addscript("Zeta", {"z"});
    addscript("alpha", {"a"}, ZO_BASEED_BASICRECOMPILE);
    // One of 61 characters is longer than the 59 columns to which shorter names are padded before
    // the mark.
    std::string longname(61, 'x');
    addscript(longname.c_str(), {"l"}, ZO_BASEED_BASICRECOMPILE);
    EXPECT_EQ(zo_winbox_texteditorgetname(zo_baseed_getnamedbasic("ZETA")), std::string("Zeta"));

    g.answers = {1};
    // Cancelling the request keeps the edit from being stored; the test is about which script was
    // opened.
    g.request = -1;
    zo_baseed_editbasic(-1);
    EXPECT_EQ(g.title, "Select basic to edit");
    ASSERT_EQ(g.entries.size(), 3u);
    EXPECT_EQ(g.entries[0], "Zeta");
    // Five letters and 54 spaces make 59 columns, and the three characters of the mark bring the
    // entry to 62.
    EXPECT_EQ(g.entries[1], "alpha" + std::string(54, ' ') + "(*)");
    EXPECT_EQ(g.entries[1].size(), 62u);
    EXPECT_EQ(g.entries[2], longname + "(*)") << "a long name gets the mark directly";
    EXPECT_EQ(g.seen, (Lines{"a"})) << "the chosen entry's own script is edited";
    EXPECT_EQ(g.editortitle, "Basic");
}

TEST_F(ProjectScriptTest, SavingAnEditEnciphersPacksAndKeepsTheCursorWhileCancelKeepsAll)
{
    int32_t i = addscript("orchard", {"label main", "end 0"}, ZO_BASEED_BASICCOMPILE);
    zo_baseed_basicsetpos(i, 3, 1);
    std::strcpy(ptr_tbaseed->password, "pear");
    // Enciphered by hand, because a script added directly is plain, while with a password set the
    // editor deciphers what is stored before showing it.
    zo_winbox_texteditorencrypt(ptr_tbaseed->basic[i].text, "pear");

    // Cancel: text, flags and cursor as they were
    g.append = "end 1";
    // The hook adds its line and moves the cursor in the cancelled edit too, so finding both
    // unchanged shows that they were dropped and not merely absent.
    g.column = 9;
    g.line = 9;
    g.request = -1;
    // A separate copy owned by the test, since the script's own document may be replaced by the
    // edit.
    zo_ttexteditor *before = zo_winbox_texteditorcopy(ptr_tbaseed->basic[i].text);
    zo_baseed_editbasic(i);
    EXPECT_EQ(g.seen, (Lines{"label main", "end 0"})) << "the editor sees the deciphered text";
    EXPECT_EQ(g.seencolumn, 3);
    EXPECT_EQ(g.seenline, 1);
    EXPECT_EQ(g.requests, 1);
    EXPECT_EQ(zo_winbox_texteditorcmp(before, ptr_tbaseed->basic[i].text), 0);
    EXPECT_EQ(ptr_tbaseed->basic[i].flags, ZO_BASEED_BASICCOMPILE);
    int32_t c = 0, l = 0;
    zo_baseed_basicgetpos(i, &c, &l);
    EXPECT_EQ(c, 3);
    EXPECT_EQ(l, 1);
    zo_winbox_texteditorfree(before);

    // Ok: stored enciphered and packed, cursor read back, marked changed
    g.request = 0;
    zo_baseed_editbasic(i);
    zo_ttexteditor *stored = ptr_tbaseed->basic[i].text;
    EXPECT_EQ(stored->level, 2);
    EXPECT_STREQ(zo_winbox_texteditorgetname(stored), "orchard");
    EXPECT_NE(linesof(stored), (Lines{"label main", "end 0", "end 1"})) << "kept enciphered";
    // Deciphering works in place, so it is done on a copy and the stored text stays enciphered for
    // the checks that follow.
    zo_ttexteditor *plain = zo_winbox_texteditorcopy(stored);
    zo_winbox_texteditordecrypt(plain, "pear");
    EXPECT_EQ(linesof(plain), (Lines{"label main", "end 0", "end 1"}));
    zo_winbox_texteditorfree(plain);
    // The recompile mark is added to the flags already there; the compile flag has to survive the
    // edit.
    EXPECT_EQ(ptr_tbaseed->basic[i].flags, ZO_BASEED_BASICCOMPILE | ZO_BASEED_BASICRECOMPILE);
    zo_baseed_basicgetpos(i, &c, &l);
    EXPECT_EQ(c, 9);
    EXPECT_EQ(l, 9);
}

TEST_F(ProjectScriptTest, AutosaveEditsReadAndWriteTheSourceFile)
{
    struct Case {
        const char *what;
        const char *location; // "" : the file named like the script
        const char *ondisk;   // null: no file
        Lines seen;
    };
    const Case cases[] = {
        {"empty location, file present", "", "from disk", {"from disk"}},
        {"location, file present", "mem_src_b.vub", "other", {"other"}},
        {"file missing: the stored text", "", nullptr, {"stored"}},
        {"empty file: the stored text", "", "", {"stored"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The script is named like a file, because with an empty location that name is the path
        // read and written.
        int32_t i = addscript("mem_src_a.vub", {"stored"}, ZO_BASEED_BASICAUTOSAVE);
        zo_baseed_basicsetlocation(i, c.location);
        std::string path = c.location[0] ? c.location : "mem_src_a.vub";
        // The first, third and fourth cases share a path, so the file of an earlier one must go
        // before "file missing" can be tried.
        dropfile(path.c_str());
        if (c.ondisk)
            file(path, c.ondisk);
        g.append = "added";
        g.request = 0;
        zo_baseed_editbasic(i);
        EXPECT_EQ(g.seen, c.seen);
        // The edit works on what was read, from the file or from the stored text, with the hook's
        // line added at the end.
        Lines expect = c.seen;
        expect.push_back("added");
        EXPECT_EQ(ptr_tbaseed->basic[i].text->level, 2) << "packed again after the write";
        EXPECT_EQ(linesof(ptr_tbaseed->basic[i].text), expect);
        // Lines are joined by a newline with none after the last: "from disk" and "added" give
        // "from disk\nadded".
        EXPECT_EQ(getfile(path), expect[0] + "\nadded") << "written back";
        files.push_back(path);
        zo_baseed_deletebasic(i);
    }
}

TEST_F(ProjectScriptTest, ReplacingTakesALoadedFileUnderTheOldName)
{
    int32_t i = addscript("grove", {"old"});
    // The file dialog is closed without a choice here, which has to leave text and flags alone.
    g.path = "";
    zo_baseed_replacebasic(i);
    EXPECT_EQ(g.filetitle, "Select basic");
    EXPECT_EQ(g.filter, "*");
    EXPECT_EQ(linesof(ptr_tbaseed->basic[i].text), (Lines{"old"})) << "no path: unchanged";
    EXPECT_EQ(ptr_tbaseed->basic[i].flags, 0);

    file("mem_replace.txt", "one\ntwo");
    g.path = "mem_replace.txt";
    // Two dialogs follow each other in this call: the selector answers with entry 0, then the file
    // dialog gives the path.
    g.answers = {0};
    zo_baseed_replacebasic(-1);
    EXPECT_EQ(g.title, "Select basic to replace");
    EXPECT_EQ(linesof(ptr_tbaseed->basic[i].text), (Lines{"one", "two"}));
    // The script keeps its own name and does not take that of the file, so includes that name it
    // still find it.
    EXPECT_STREQ(zo_winbox_texteditorgetname(ptr_tbaseed->basic[i].text), "grove");
    EXPECT_EQ(ptr_tbaseed->basic[i].flags, ZO_BASEED_BASICRECOMPILE);
}

TEST_F(ProjectScriptTest, ThePropertyWindowWritesIntoTheCellAtOnce)
{
    int32_t i = addscript("grove", {"label main"});
    file("mem_prop.vux", "VUX!");
    // The window edits this buffer and the run below gets the same one, so it has to live as long
    // as the window.
    char name[ZO_STR_SIZE];
    zo_twbwindow *w = zo_baseed_createbasicwindow(i, name);
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(name, "grove");
    // A size above 0 shows that the window has a resource of that name, which the clicks below
    // rely on.
    for (const char *r :
         {"Name", "Level", "Recompile", "Compile", "Edit", "Remove object code", "Vux name",
          "Import object code", "Export object code", "Location", "Autosave", "Precompiled header"})
        EXPECT_GT(zo_winbox_windowgetsizexressource(w, r), 0) << r;

    ASSERT_TRUE(zotest::clickRessource(w, "Name"));
    // Key 8 is backspace. "grove" needs five, and the extra presses fall on an empty field; key 13
    // is Enter and ends the entry.
    for (int32_t k = 0; k < 8; k++)
        zotest::inputTypeKey(8);
    zotest::inputText("orchard");
    zotest::inputTypeKey(13);
    ASSERT_TRUE(zotest::clickRessource(w, "Compile"));
    ASSERT_TRUE(zotest::clickRessource(w, "Precompiled header"));
    g.path = "mem_prop.vux";
    ASSERT_TRUE(zotest::clickRessource(w, "Import object code"));
    g.append = "end 0";
    g.request = 0;
    ASSERT_TRUE(zotest::clickRessource(w, "Edit"));
    // The input is prepared before the window is run, with the close at its end so that the run
    // returns. The hook answers are also set beforehand and hold for the whole pass, which is why
    // a pass can use just one path.
    zotest::closeWindow(w);
    zotest::inputWait(4);
    zo_baseed_runbasicwindow(w, i, name);
    // A reference into the list, so the checks after the second pass read the script's new state
    // through it.
    const zo_tbaseedbasic &b = ptr_tbaseed->basic[i];
    EXPECT_STREQ(zo_winbox_texteditorgetname(b.text), "orchard");
    // The two clicked switches give the compile and header flags, and the accepted edit adds the
    // recompile mark.
    EXPECT_EQ(b.flags, ZO_BASEED_BASICCOMPILE | ZO_BASEED_BASICHEADER | ZO_BASEED_BASICRECOMPILE);
    EXPECT_EQ(object(i), "VUX!");
    EXPECT_EQ(g.filetitle, "Load vux");
    EXPECT_EQ(g.filter, "vux");
    EXPECT_EQ(linesof(b.text), (Lines{"label main", "end 0"}));

    // export, then remove, in one pass
    g.path = "mem_prop_out.vux";
    file("mem_prop_out.vux", "");
    // Exporting has to come before removing, or there would be no object code left to write.
    ASSERT_TRUE(zotest::clickRessource(w, "Export object code"));
    ASSERT_TRUE(zotest::clickRessource(w, "Remove object code"));
    zotest::closeWindow(w);
    zotest::inputWait(4);
    zo_baseed_runbasicwindow(w, i, name);
    EXPECT_EQ(getfile("mem_prop_out.vux"), "VUX!");
    EXPECT_EQ(g.filetitle, "Save vux");
    EXPECT_EQ(b.objectsize, 0);
    EXPECT_EQ(b.object, nullptr);
    zo_winbox_windowkill(w);
}

// ---------------------------------------------------------------------------
// Password and enciphering

TEST_F(ProjectScriptTest, EncipheringNeedsAsManyDecipheringsWithTheSamePassword)
{
    const Lines text = {"label main", "$d20 = 6 * 7", "end $d20 ; answer"};
    addscript("a", text, ZO_BASEED_BASICCOMPILE);
    // The tilde and the braces lie at the upper end of printable ASCII, where a cipher that shifts
    // characters has to wrap around; they must come back unchanged. The third script has no lines.
    addscript("b", {"~ {tilde} ~"});
    addscript("c", {});
    zo_baseed_basicsetpassword("apple");
    zo_baseed_basicencryptall();
    EXPECT_EQ(g.progresstexts.front(), "Encrypting basic...");
    // A 0 when the bar opens, then i * 256 / 3 for each script, which is 0, 85 and 170 in whole
    // numbers, and 256 at the end.
    EXPECT_EQ(g.progress, (std::vector<int32_t>{0, 0, 85, 170, 256}));
    EXPECT_EQ(ptr_tbaseed->basic[0].text->level, 2);
    EXPECT_NE(linesof(ptr_tbaseed->basic[0].text), text);
    EXPECT_EQ(ptr_tbaseed->basic[0].flags, ZO_BASEED_BASICCOMPILE) << "flags untouched";

    // Applied to text already enciphered, so two layers are on it now and the first deciphering
    // takes off just one.
    zo_baseed_basicencryptall();
    zo_baseed_basicdecryptall();
    EXPECT_NE(linesof(ptr_tbaseed->basic[0].text), text) << "still enciphered once";
    EXPECT_EQ(g.progresstexts.back(), "Decrypting basic...");
    zo_baseed_basicdecryptall();
    EXPECT_EQ(linesof(ptr_tbaseed->basic[0].text), text);
    EXPECT_EQ(linesof(ptr_tbaseed->basic[1].text), (Lines{"~ {tilde} ~"}));

    zo_baseed_basicencryptall();
    // The text was enciphered under "apple". The wrong password is not reported; it yields other
    // characters in lines of the same number and length.
    zo_baseed_basicsetpassword("apricot");
    zo_baseed_basicdecryptall();
    Lines scrambled = linesof(ptr_tbaseed->basic[0].text);
    EXPECT_NE(scrambled, text) << "another password gives scrambled text";
    ASSERT_EQ(scrambled.size(), text.size());
    for (size_t k = 0; k < text.size(); k++)
        EXPECT_EQ(scrambled[k].size(), text[k].size());
}

TEST_F(ProjectScriptTest, AnEmptyPasswordOrListStillRunsTheProgressAndPacks)
{
    zo_baseed_basicencryptall();
    // With no scripts just the opening 0 and the closing 256 are left, and nothing is divided by
    // the count of zero.
    EXPECT_EQ(g.progress, (std::vector<int32_t>{0, 256})) << "an empty list";
    g.progress.clear();
    int32_t i = addscript("a", {"plain"});
    // Unpacked on purpose, so the level of 2 found afterwards must come from the pass, which has
    // nothing to encipher without a password.
    zo_winbox_texteditorcrunch(ptr_tbaseed->basic[i].text, 0);
    zo_baseed_basicencryptall();
    EXPECT_EQ(g.progress, (std::vector<int32_t>{0, 0, 256}));
    EXPECT_EQ(ptr_tbaseed->basic[i].text->level, 2);
    EXPECT_EQ(linesof(ptr_tbaseed->basic[i].text), (Lines{"plain"}));
}

TEST_F(ProjectScriptTest, ThePasswordBindingNeverOpensTheDialog)
{
    // This empties the callback table, the hooks from SetUp included. The editor then installs its
    // own script bindings, and the hooks this test needs are added again after them.
    zo_plugin_callbackfree();
    zo_baseed_ginstall(nullptr);
    zo_plugin_callbackinsert("zo_winbox_passwordmodifycb", (zo_tfunction)&passworddialog);
    std::strcpy(ptr_tbaseed->password, "old");
    EXPECT_EQ(zotest::callInt("zo_baseed_basicsetpassword", {(const void *)"cherry"}), 0);
    EXPECT_STREQ(ptr_tbaseed->password, "cherry");
    // Through the binding an empty text clears the password and does not count as a missing one.
    // Only the null passed to the native further down opens the dialog.
    EXPECT_EQ(zotest::callInt("zo_baseed_basicsetpassword", {(const void *)""}), 0);
    EXPECT_STREQ(ptr_tbaseed->password, "");
    EXPECT_EQ(g.passworddialogs, 0);
    zo_baseed_basicsetpassword(nullptr);
    EXPECT_EQ(g.passworddialogs, 1) << "the native with no text asks the user";
}

TEST_F(ProjectScriptTest, TheScriptBindingsReachTheOperations)
{
    zo_plugin_callbackfree();
    zo_baseed_ginstall(nullptr);
    zo_plugin_callbackinsert("zo_winbox_texteditorcb", (zo_tfunction)&editor);
    zo_plugin_callbackinsert("zo_winbox_requestcb", (zo_tfunction)&request);
    zo_plugin_callbackinsert("zo_winbox_installprogresscb",
                             (zo_tfunction)(void *(*)()) & installprogress);
    zo_plugin_callbackinsert("zo_winbox_progresscb", (zo_tfunction)&progress);
    zo_plugin_callbackinsert("zo_winbox_uninstallprogresscb", (zo_tfunction)&uninstallprogress);
    // the property window of the new script closes with the ended input
    EXPECT_EQ(zotest::callInt("zo_baseed_newbasic"), 0);
    ASSERT_EQ(zo_baseed_getnbbasic(), 1);
    EXPECT_STREQ(zo_winbox_texteditorgetname(zo_baseed_getindexedbasic(0)), "New basic");

    g.append = "end 0";
    // The request hook still answers 0, the default of a new Hooks, so the edit is accepted and
    // marks the script.
    EXPECT_EQ(zotest::callInt("zo_baseed_editbasic", {0}), 0);
    EXPECT_EQ(g.edits, 1);
    EXPECT_EQ(zo_baseed_basicgetflagrecompile(0), 1);

    EXPECT_EQ(zotest::callInt("zo_baseed_basicencryptall"), 0);
    EXPECT_EQ(zotest::callInt("zo_baseed_basicdecryptall"), 0);
    // Each pass reports three times with one script, the opening, the script and the end, so
    // enciphering and deciphering make six.
    EXPECT_EQ(g.progresstexts.size(), 6u);

    zo_baseed_basicsetlocation(0, "mem_binding.vub");
    file("mem_binding.vub", "");
    EXPECT_EQ(zotest::callInt("zo_baseed_basicexport", {0}), 0);
    EXPECT_EQ(getfile("mem_binding.vub"), "end 0");
    file("mem_binding.vub", "end 1");
    EXPECT_EQ(zotest::callInt("zo_baseed_basicimportall"), 0);
    EXPECT_EQ(linesof(zo_baseed_getindexedbasic(0)), (Lines{"end 1"}));
    // The list holds one script, so index 7 is outside it; the binding still returns 0.
    EXPECT_EQ(zotest::callInt("zo_baseed_basicexport", {7}), 0) << "outside the list";
}

// ---------------------------------------------------------------------------
// Import and export

TEST_F(ProjectScriptTest, ImportReplacesOnlyAChangedTextAndWarnsAboutMissingFiles)
{
    // The name doubles as the path, as no location is set.
    int32_t i = addscript("mem_imp.vub", {"one"});
    file("mem_imp.vub", "one");
    Console out;
    zo_baseed_basicimport(i);
    EXPECT_EQ(ptr_tbaseed->basic[i].flags, 0) << "unchanged: the flag stays clear";
    EXPECT_EQ(out.lines(), (Lines{"Importing mem_imp.vub..."}));

    file("mem_imp.vub", "one\ntwo");
    zo_baseed_basicimport(i);
    EXPECT_EQ(ptr_tbaseed->basic[i].flags, ZO_BASEED_BASICRECOMPILE);
    EXPECT_EQ(linesof(ptr_tbaseed->basic[i].text), (Lines{"one", "two"}));
    EXPECT_STREQ(zo_winbox_texteditorgetname(ptr_tbaseed->basic[i].text), "mem_imp.vub");

    // a module name: the object code from it; the text only with a location
    zo_baseed_basicsetvuxname(i, "mem_imp.vux");
    file("mem_imp.vux", "MODULE");
    file("mem_imp.vub", "three");
    // Now that a module name is set, the changed text file is passed over until the script also
    // gets a location.
    zo_baseed_basicimport(i);
    EXPECT_EQ(object(i), "MODULE");
    EXPECT_EQ(linesof(ptr_tbaseed->basic[i].text), (Lines{"one", "two"}));
    zo_baseed_basicsetlocation(i, "mem_imp.vub");
    zo_baseed_basicimport(i);
    EXPECT_EQ(linesof(ptr_tbaseed->basic[i].text), (Lines{"three"}));

    // Neither the module nor the new location has a file now, so the import warns twice, once
    // below each name.
    zo_filememory_uninstall("mem_imp.vux");
    zo_baseed_basicsetlocation(i, "mem_missing.vub");
    Console warn;
    zo_baseed_basicimport(i);
    std::vector<int32_t> colors;
    EXPECT_EQ(warn.lines(&colors), (Lines{"Importing mem_imp.vux...", "Warning, file not found!",
                                          "Importing mem_imp.vub...", "Warning, file not found!"}));
    // Entry 1 is the first warning; its colour sets it apart from the line naming the file.
    EXPECT_EQ(colors[1], 0xF800);
    EXPECT_EQ(object(i), "MODULE") << "a missing file leaves the object code";
}

TEST_F(ProjectScriptTest, ExportWritesTextAndObjectCodeAsTheNamesSay)
{
    struct Case {
        const char *what;
        const char *vux, *location;
        bool object;
        bool text, module; // written
    };
    // Without a module name the text is written, to the location or else to the script's name.
    // With one, the object code goes to the module, and the text is written just when a location
    // is given. The last case has neither object code nor location, so no file appears.
    const Case cases[] = {
        {"no module name", "", "", true, true, false},
        {"module name, no location", "mem_exp.vux", "", true, false, true},
        {"module name and location", "mem_exp.vux", "mem_exp_loc.vub", true, true, true},
        {"module name, no object code", "mem_exp.vux", "", false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        int32_t i = addscript("mem_exp.vub", {"alpha", "beta"});
        zo_baseed_basicsetvuxname(i, c.vux);
        zo_baseed_basicsetlocation(i, c.location);
        if (c.object)
            zo_baseed_basicsetobject(i, 4, block("CODE"));
        // Removed before each export, so a file written by an earlier case cannot satisfy this
        // one.
        for (const char *f : {"mem_exp.vub", "mem_exp.vux", "mem_exp_loc.vub"})
            dropfile(f);
        zo_baseed_basicexport(i);
        std::string textfile = c.location[0] ? c.location : "mem_exp.vub";
        EXPECT_EQ(getfile(textfile), c.text ? "alpha\nbeta" : "<none>");
        EXPECT_EQ(getfile("mem_exp.vux"), c.module ? "CODE" : "<none>");
        zo_baseed_deletebasic(i);
    }
    for (const char *f : {"mem_exp.vub", "mem_exp.vux", "mem_exp_loc.vub"})
        files.push_back(f);
}

TEST_F(ProjectScriptTest, AllScriptsImportAndExportUnderTheirHeadingsAndFailedWritesAreNamed)
{
    addscript("mem_all_a.vub", {"a"});
    int32_t b = addscript("mem_all_b.vub", {"b"});
    file("mem_all_a.vub", "a2");
    file("mem_all_b.vub", "b");
    Console in;
    zo_baseed_basicimportall();
    // The heading of a run over the whole list comes after a blank line, which is the empty first
    // entry.
    EXPECT_EQ(in.lines(), (Lines{"", "Importing all basic...", "Importing mem_all_a.vub...",
                                 "Importing mem_all_b.vub..."}));
    EXPECT_EQ(zo_baseed_basicgetflagrecompile(0), 1);
    // The file of the second script holds what is already stored, so it is not marked.
    EXPECT_EQ(zo_baseed_basicgetflagrecompile(1), 0);

    // The folder does not exist, so writing the module fails, while the text has a path that
    // works.
    zo_baseed_basicsetvuxname(b, "no_such_folder/deeper/b.vux");
    zo_baseed_basicsetlocation(b, "mem_all_b.vub");
    zo_baseed_basicsetobject(b, 2, block("OK"));
    Console outc;
    zo_baseed_basicexportall();
    std::vector<int32_t> colors;
    Lines lines = outc.lines(&colors);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], "Exporting all basic...");
    EXPECT_EQ(lines[2], "Exporting mem_all_a.vub...");
    EXPECT_EQ(lines[3], "Exporting mem_all_b.vub...");
    // The wording of the error is left open; it has to name the path that failed.
    EXPECT_NE(lines[4].find("no_such_folder/deeper/b.vux"), std::string::npos) << lines[4];
    EXPECT_EQ(colors[4], 0xF800);
    EXPECT_EQ(getfile("mem_all_a.vub"), "a2");
}

// ---------------------------------------------------------------------------
// Compiling

class ProjectCompileTest : public ProjectScriptTest
{
protected:
    zo_tbase *base = nullptr;
    // Read before each test and compared in TearDown, so each compile test also checks that a run,
    // failed or not, restores the setting.
    int32_t pack = 0;
    void SetUp() override
    {
        ProjectScriptTest::SetUp();
        base = zo_base_new();
        zo_base_setname(base, "Orchard");
        pack = zo_sys_getpack();
    }
    void TearDown() override
    {
        EXPECT_EQ(zo_sys_getpack(), pack) << "the pack level is put back";
        zo_base_free(base);
        ProjectScriptTest::TearDown();
    }
    // The header, A including B, and B: autosave scripts read from the data folder.
    void project()
    {
        file("src/H", readdata("project_header.vub"));
        file("src/A", readdata("project_a.vub"));
        file("src/B", readdata("project_b.vub"));
        const int32_t autosave = ZO_BASEED_BASICAUTOSAVE | ZO_BASEED_BASICCOMPILE;
        // The texts are empty because autosave scripts are read from their locations when a
        // compile starts. The order fixes the indices the tests use: 0 for the header, 1 for A and
        // 2 for B. The header has no compile flag and so gets no object code.
        int32_t h = addscript("H", {}, ZO_BASEED_BASICAUTOSAVE | ZO_BASEED_BASICHEADER);
        int32_t a = addscript("A", {}, autosave);
        int32_t b = addscript("B", {}, autosave);
        zo_baseed_basicsetlocation(h, "src/H");
        zo_baseed_basicsetlocation(a, "src/A");
        zo_baseed_basicsetlocation(b, "src/B");
    }
    std::string package()
    {
        void *vuz = nullptr;
        int32_t size = 0;
        zo_base_getvuz(base, &size, &vuz);
        if (size == 0)
            return "";
        // The pack loader takes a file name, so the package is put under a temporary one and
        // removed right after the load, before a test counts the memory files again.
        putfile("mem_package.vuz", std::string((const char *)vuz, (size_t)size));
        void *data = nullptr;
        int32_t n = 0;
        zo_packfile_load("mem_package.vuz", nullptr, &data, &n);
        zo_filememory_uninstall("mem_package.vuz");
        // A package that cannot be unpacked gets a text of its own, so it is not mistaken for an
        // empty one. The loaded block is freed here once it is copied.
        std::string out = data ? std::string((const char *)data, (size_t)n) : "<unpackable>";
        if (data)
            zo_mem_deallocdebug(data, __FILE__, __LINE__);
        return out;
    }
    static int32_t flagsum()
    {
        int32_t n = 0;
        // The flag reads as 0 or 1, so the sum is the number of scripts still marked for
        // compiling.
        for (int32_t i = 0; i < zo_baseed_getnbbasic(); i++)
            n += zo_baseed_basicgetflagrecompile(i);
        return n;
    }
    static int32_t memoryfiles()
    {
        int32_t n = 0;
        // A slot without a name is free, so just the named ones count. Compared before and after a
        // run, the number shows whether the run left a temporary file behind.
        for (int32_t i = 0; i < ptr_tfileglobal->nbfilememory; i++)
            n += ptr_tfileglobal->filememory[i].name != nullptr;
        return n;
    }
};

TEST_F(ProjectCompileTest, NoScriptsPrintTheHeadingsAndLeaveAnEmptyPackage)
{
    // An old package is put in first, so the size of 0 at the end shows that the run replaced it.
    zo_base_setvuz(base, 3, block("old"));
    Console out;
    zo_baseed_compilebasic(base);
    Lines lines = out.lines();
    Lines headings;
    for (const std::string &l : lines)
        if (l.empty() || l.back() == '.')
            headings.push_back(l);
    EXPECT_EQ(headings, (Lines{"", "Importing autosave basic...", "", "Precompiling headers...", "",
                               "Compiling basic...", "Operations done."}))
        << ::testing::PrintToString(lines);
    // Starts at -1, so the 0 expected below must have been written by the call.
    int32_t size = -1;
    void *vuz = nullptr;
    zo_base_getvuz(base, &size, &vuz);
    EXPECT_EQ(size, 0);
}

TEST_F(ProjectCompileTest, AProjectCompilesIntoObjectCodesInListOrderAndOnlyAgainWhenChanged)
{
    project();
    // Counted after project() has installed its three sources, which stay; just the run's own
    // files have to be gone again.
    int32_t before = memoryfiles();
    Console first;
    zo_baseed_compilebasic(base);
    ASSERT_EQ(first.count("Operations done."), 1) << ::testing::PrintToString(first.lines());
    EXPECT_EQ(first.count("Compiling..."), 2) << "A and B; the header is only precompiled";
    EXPECT_EQ(memoryfiles(), before) << "no memory file survives the run";
    EXPECT_GT(ptr_tbaseed->headersize, 0);
    EXPECT_EQ(flagsum(), 0);
    ASSERT_GT(ptr_tbaseed->basic[1].objectsize, 0);
    ASSERT_GT(ptr_tbaseed->basic[2].objectsize, 0);
    // The unpacked package is the object codes one after the other in list order, A before B.
    EXPECT_EQ(package(), object(1) + object(2));

    Console second;
    zo_baseed_compilebasic(base);
    EXPECT_EQ(second.count("Compiling..."), 0) << "nothing changed: only linked";
    EXPECT_EQ(second.count("Operations done."), 1);
    EXPECT_EQ(package(), object(1) + object(2));

    // B changed on disk: imported, and A, which includes it, compiles again too
    file("src/B", readdata("project_b.vub") + "label bmore\nend 1\n");
    std::string oldb = object(2);
    Console third;
    zo_baseed_compilebasic(base);
    EXPECT_EQ(third.count("Compiling..."), 2) << ::testing::PrintToString(third.lines());
    EXPECT_NE(object(2), oldb);
    EXPECT_EQ(package(), object(1) + object(2));

    // a changed header makes every script compile again
    zo_baseed_basicsetflagrecompile(0);
    Console fourth;
    zo_baseed_compilebasic(base);
    EXPECT_EQ(fourth.count("Compiling..."), 2);
    EXPECT_EQ(flagsum(), 0);
}

TEST_F(ProjectCompileTest, AFailedRunKeepsThePackageAndFreesItsFiles)
{
    project();
    zo_baseed_compilebasic(base);
    std::string good = package();
    ASSERT_FALSE(good.empty());
    int32_t before = memoryfiles();
    // This replaces the source of B under the same name, so the number of memory files taken
    // before still holds.
    file("src/B", readdata("project_broken.vub"));
    Console out;
    zo_baseed_compilebasic(base);
    EXPECT_EQ(out.count("Errors found."), 1);
    EXPECT_EQ(out.count("Operations done."), 0);
    EXPECT_EQ(package(), good) << "the package stays";
    EXPECT_EQ(memoryfiles(), before);
    EXPECT_EQ(zo_baseed_basicgetflagrecompile(2), 1) << "the failed script stays marked";
}

TEST_F(ProjectCompileTest, TheDecisionTableAndTheLevelChooseWhatIsLinked)
{
    // a module-named script is only linked; one without the compile flag but with
    // object code too; one without either is left out; levels select by name
    int32_t v = addscript("V", {"label v", "end 0"}, ZO_BASEED_BASICCOMPILE);
    zo_baseed_basicsetvuxname(v, "mem_v.vux");
    zo_baseed_basicsetobject(v, 3, block("VVV"));
    int32_t s = addscript("S", {"label s", "end 0"});
    zo_baseed_basicsetobject(s, 3, block("SSS"));
    // Neither a compile flag nor object code, so it adds nothing to the package.
    addscript("N", {"label n", "end 0"});
    int32_t o = addscript("O", {}, 0);
    zo_baseed_basicsetobject(o, 3, block("OOO"));
    // The base is named "Orchard"; the level is compared without regard to case. V and S have no
    // level set and are linked as well.
    zo_baseed_basicsetlevel(o, "ORCHARD");
    int32_t x = addscript("X", {}, 0);
    zo_baseed_basicsetobject(x, 3, block("XXX"));
    zo_baseed_basicsetlevel(x, "meadow");

    Console out;
    zo_baseed_compilebasic(base);
    EXPECT_EQ(out.count("Compiling..."), 0);
    EXPECT_EQ(package(), "VVVSSSOOO") << "the other case of the level belongs";

    zo_baseed_basicsetflagrecompile(v);
    zo_baseed_compilebasic(nullptr);
    EXPECT_EQ(flagsum(), 0) << "a null base: flags cleared, the package thrown away";
    // package() reads the fixture's base, which the run with a null base did not touch.
    EXPECT_EQ(package(), "VVVSSSOOO");
}

TEST_F(ProjectCompileTest, TheDependencyWalkFollowsIncludesAndEndsOnCycles)
{
    // A includes B, B includes C and C includes A again, with the keyword and the names in
    // differing case, so both have to be matched without regard to it.
    int32_t a = addscript("A", {"include \"B\"", "label a"});
    int32_t b = addscript("B", {"INCLUDE \"c\"", "label b"});
    int32_t c = addscript("C", {"include \"A\"", "label c"});
    addscript("D", {"label d"});
    EXPECT_EQ(zo_baseed_compilebasicdependency("a"), 0) << "nothing changed; the cycle ends";
    zo_baseed_basicsetflagrecompile(c);
    // The mark on C travels back along the includes: B includes C and A includes B, so both end up
    // marked.
    EXPECT_EQ(zo_baseed_compilebasicdependency("A"), 1);
    EXPECT_EQ(zo_baseed_basicgetflagrecompile(b), 1);
    EXPECT_EQ(zo_baseed_basicgetflagrecompile(a), 1);
    EXPECT_EQ(zo_baseed_compilebasicdependency("D"), 0);
    EXPECT_EQ(zo_baseed_compilebasicdependency("nobody"), 0);
    // D includes nothing, yet a marked header counts as a change for it.
    int32_t h = addscript("H", {}, ZO_BASEED_BASICHEADER | ZO_BASEED_BASICRECOMPILE);
    EXPECT_EQ(zo_baseed_compilebasicdependency("D"), 1) << "a changed header";
    EXPECT_EQ(zo_baseed_basicgetflagrecompile(h), 1);

    // a script in a cycle whose other member reaches a changed script is marked too,
    // whichever way the cycle is entered
    for (const char *root : {"P", "Q"}) {
        SCOPED_TRACE(root);
        // Each root starts from a fresh list, since the walk leaves its marks on the scripts.
        while (zo_baseed_getnbbasic() > 0)
            zo_baseed_deletebasic(0);
        // P reaches the changed R itself, while Q reaches it through P alone. Entered at P, the
        // walk comes to Q while P is still unfinished, and Q must be marked all the same.
        int32_t p = addscript("P", {"include \"Q\"", "include \"R\""});
        int32_t q = addscript("Q", {"include \"P\""});
        int32_t r = addscript("R", {}, ZO_BASEED_BASICRECOMPILE);
        addscript("U", {"include \"R\""});
        EXPECT_EQ(zo_baseed_compilebasicdependency(root), 1);
        EXPECT_EQ(zo_baseed_basicgetflagrecompile(p), 1);
        EXPECT_EQ(zo_baseed_basicgetflagrecompile(q), 1);
        EXPECT_EQ(zo_baseed_basicgetflagrecompile(r), 1);
        EXPECT_EQ(zo_baseed_basicgetflagrecompile(3), 0) << "not reached from the root";
    }

    // the edge form gives the same answers
    const int32_t start[] = {0, 1, 2, 3, 3};
    const int32_t edges[] = {1, 2, 0};
    uint8_t flags[4] = {0, 0, 1, 0};
    zo_baseed_walkdependencies(4, start, edges, flags, 0);
    EXPECT_EQ(std::vector<int>(flags, flags + 4), (std::vector<int>{1, 1, 1, 0}));
}

TEST_F(ProjectCompileTest, TheCompileBindingsTakeANullBase)
{
    zo_plugin_callbackfree();
    zo_baseed_ginstall(nullptr);
    addscript("S", {});
    zo_baseed_basicsetobject(0, 2, block("SS"));
    zo_baseed_basicsetflagrecompile(0);
    EXPECT_EQ(zotest::callInt("zo_baseed_compilebasic", {nullptr}), 0);
    EXPECT_EQ(flagsum(), 0);
    // Without the compile flag S is linked and not compiled, so its two bytes pass into the
    // package even when the whole list is asked for again.
    EXPECT_EQ(zotest::callInt("zo_baseed_recompileallbasic", {(void *)base}), 0);
    EXPECT_EQ(package(), "SS");
}

TEST_F(ProjectCompileTest, ScriptsIncludingEachOtherEndTheRun)
{
    // Here the cycle goes through the compiler, not just the dependency walk. The run has to come
    // to an end and report an error, leaving no temporary file.
    addscript("A", {"include \"B\"", "label a", "end 0"}, ZO_BASEED_BASICCOMPILE);
    addscript("B", {"include \"A\"", "label b", "end 0"}, ZO_BASEED_BASICCOMPILE);
    zo_base_setvuz(base, 3, block("old"));
    int32_t before = memoryfiles();
    Console out;
    zo_baseed_compilebasic(base);
    EXPECT_EQ(out.count("Errors found."), 1) << ::testing::PrintToString(out.lines());
    EXPECT_EQ(memoryfiles(), before);
    void *vuz = nullptr;
    int32_t size = 0;
    zo_base_getvuz(base, &size, &vuz);
    // Compared directly and not through package(), because these three bytes are no packed file
    // and could not be loaded as one.
    EXPECT_EQ(std::string((const char *)vuz, (size_t)size), "old") << "the package stays";
}
