// The text editor's menu commands with the toolkit's dialogs answered by hooks: saving
// and loading plain and ETX files (with the editor password), search and replace,
// colours, goto function, the masked password dialogs, compiling and linking, and the
// red console line of a failed write.
#include "tools/desktop/tests/texted_fixture.h"

#include "engine/data/zo_str.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "tests/support/zo_testenginefile.h"

namespace
{

// Drives the text editor's menu commands without a window and checks the document, the cursor, the
// written files and the console. A test fills the global g with answers, opens a document through
// the fixture and sends a code through command(), which runs the command and then the keys it
// queued. Dialogs the command opens land in the hooks registered by SetUp, which read their
// answers from g and record there what they were asked. Because g and the start-up cursor outlive
// a test, both are reset before each one.
enum {
    NEW = 0x001,
    LOAD = 0x003,
    SAVE = 0x004,
    SAVEAS = 0x005,
    FINDNEXT = 0x202,
    REPLACENEXT = 0x204,
    GOTOLINE = 0x207,
    COLOR = 0x306,
    SETPASSWORD = 0x30C,
    ENCRYPT = 0x30D,
    BITMAPEDIT = 0x403,
    GOTOFUNCTION = 0x501,
    COMPILE = 0x503,
    LINK = 0x504,
    RUN = 0x505,
};

// Dialog answers and what the dialogs were asked.
struct Dialogs {
    std::vector<std::string> files; // answered in turn, "" once used up
    std::vector<std::string> fileTitles;
    // Index of the entry to choose; a negative value stands for leaving the selector without a
    // choice.
    int32_t selectAnswer = -1;
    // Stays -1 until a selector opens, so 0 means that one opened with no entries.
    int32_t selectEntries = -1;
    std::string password;
    int32_t passwordCalls = 0, stringCalls = 0;
    int32_t color[4] = {255, 0, 0, 0};
    int32_t modifyAnswer = 1;
} g;

// Takes one answer from the front of g.files per call, so a test must refill the list before each
// command that asks. Once the list is empty the path handed back is "", and the title is recorded
// either way.
int32_t fileHook()
{
    g.fileTitles.push_back((const char *)zo_plugin_callbackgetvoidparameter(0));
    std::string answer;
    if (!g.files.empty()) {
        answer = g.files.front();
        g.files.erase(g.files.begin());
    }
    std::strcpy((char *)zo_plugin_callbackgetvoidparameter(2), answer.c_str());
    return 0;
}
// Stands in for the selector: the entries are counted and the chosen one's value fetched before
// zo_winbox_freeselect, since the list is gone afterwards. With no choice, value stays -1 and is
// handed back together with the negative answer.
int32_t selectHook()
{
    g.selectEntries = zo_winbox_getnbselect();
    int32_t value = -1;
    if (g.selectAnswer >= 0)
        zo_winbox_getselect(g.selectAnswer, &value, nullptr, nullptr);
    zo_winbox_freeselect();
    zo_plugin_callbacksetintparameter(1, value);
    return g.selectAnswer;
}
// Overwrites the caller's buffer with g.password, so a test that leaves it empty answers with an
// empty password.
int32_t passwordHook()
{
    g.passwordCalls++;
    std::strcpy((char *)zo_plugin_callbackgetvoidparameter(1), g.password.c_str());
    return 0;
}
// Counts calls and leaves the string as it was. A password sent through this unmasked dialog would
// therefore show up in stringCalls and not be changed.
int32_t stringHook()
{
    g.stringCalls++;
    return 0;
}
// Each of the four parameters is a pointer to one int. Going by the colour test, elements 1 to 3
// are red, green and blue, 0 to 255.
int32_t colorHook()
{
    for (int32_t i = 0; i < 4; i++)
        *(int32_t *)zo_plugin_callbackgetvoidparameter((uint32_t)i) = g.color[i];
    return 0;
}
int32_t modifyHook()
{
    zo_plugin_callbacksetintparameter(1, g.modifyAnswer);
    return 0;
}
int32_t okHook()
{
    return 0;
}

// The newest console line and its colour.
std::string lastconsole(int32_t *color = nullptr)
{
    char line[71] = "";
    int32_t c = 0;
    // Rows are counted from the top, so the highest index is the newest line and the one below it,
    // read in the compile test, is the line before.
    zo_winbox_getconsolline(ZO_WINBOX_CONSOLNBLINE - 1, line, &c);
    if (color)
        *color = c;
    return line;
}

class TextedCommandTest : public TextedTest
{
protected:
    void SetUp() override
    {
        // The base class checks that the toolkit is installed and resets cursor and clipboard
        // before the hooks are registered on it.
        TextedTest::SetUp();
        g = Dialogs{};
        zo_plugin_callbackinsert("zo_winbox_fileselectcb", (zo_tfunction)&fileHook);
        zo_plugin_callbackinsert("zo_winbox_selectcb", (zo_tfunction)&selectHook);
        zo_plugin_callbackinsert("zo_winbox_passwordmodifycb", (zo_tfunction)&passwordHook);
        zo_plugin_callbackinsert("zo_winbox_stringmodifycb", (zo_tfunction)&stringHook);
        zo_plugin_callbackinsert("zo_winbox_selectcolorcb", (zo_tfunction)&colorHook);
        zo_plugin_callbackinsert("zo_winbox_modifycb", (zo_tfunction)&modifyHook);
        zo_plugin_callbackinsert("zo_winbox_requestcb", (zo_tfunction)&okHook);
    }
    // A command may leave part of its work as queued keys or cursor moves, so the queue is drained
    // before returning; otherwise a test could look at a half-finished edit.
    void command(int32_t code)
    {
        zo_texted_command(&e, code);
        drain();
    }
};

} // namespace

TEST_F(TextedCommandTest, SaveWritesLinesJoinedByLineFeedsAndAsksUntilAPathIsKept)
{
    open({"first", "second", "third"});
    g.files = {"plain.txt", "plain2.txt"};
    command(SAVE);
    EXPECT_EQ(zotest::engineFileBytes("plain.txt"), "first\nsecond\nthird");
    command(SAVE);
    EXPECT_EQ(g.fileTitles, (std::vector<std::string>{"Save document", "Save document"}))
        << "without a remembered path every save asks";
    EXPECT_EQ(e.path[0], 0);
    // "Save as" remembers the path; the next save writes there without asking
    g.files = {"kept.txt"};
    command(SAVEAS);
    EXPECT_STREQ(e.path, "kept.txt");
    // Changes the text after the first write, so the file proves that the second save really
    // wrote.
    zo_texted_key(&e, 'X');
    command(SAVE);
    // Two saves and one "Save as" make three titles; the last save added none.
    EXPECT_EQ(g.fileTitles.size(), 3u);
    EXPECT_EQ(zotest::engineFileBytes("kept.txt"), "Xfirst\nsecond\nthird");
}

TEST_F(TextedCommandTest, AnEtxPathInCapitalsRoundTripsColoursAndPictures)
{
    open({"red", "plain", "pictured"});
    e.document->entry[0].attribute = 0xF800;
    zo_tbitmap *picture = zo_bitmap_create("pic", 4, 3, 16);
    ASSERT_EQ(zo_winbox_texteditorinsertbitmap(e.document, picture), 0);
    // Entries refer to pictures by index, and the first inserted picture has index 0.
    e.document->entry[2].picture = 0;
    g.files = {"DOC.ETX"};
    command(SAVEAS);
    EXPECT_EQ(zotest::engineFileBytes("DOC.ETX").substr(0, 4), "ETXT");
    EXPECT_EQ(e.document->level, 0) << "unpacked again after the save";
    g.files = {"DOC.ETX"};
    command(LOAD);
    EXPECT_EQ(text(), (Lines{"red", "plain", "pictured"}));
    EXPECT_EQ(entryof(e.document, 0).attribute, 0xF800);
    EXPECT_EQ(entryof(e.document, 1).attribute, -1);
    EXPECT_EQ(entryof(e.document, 2).picture, 0);
    ASSERT_EQ(zo_winbox_texteditorgetnbbitmap(e.document), 1);
    EXPECT_EQ(zo_bitmap_getsizex(zo_winbox_texteditorgetptrbitmap(e.document, 0)), 4);
    // a file that is no ETX chunk gives an empty document
    g.files = {"bad.etx"};
    // Eight bytes without the "ETXT" start seen above; the load must still leave one empty line,
    // not a document with no lines.
    int32_t h = -1;
    zo_file_openreplace("bad.etx", &h);
    zo_file_write(h, "garbage!", 8);
    zo_file_close(h);
    command(LOAD);
    EXPECT_EQ(text(), (Lines{""}));
}

TEST_F(TextedCommandTest, WithAPasswordThePlainFileIsEncipheredAndReloadsAsTyped)
{
    open({"secret line", "two"});
    g.password = "garden";
    command(SETPASSWORD);
    EXPECT_EQ(g.passwordCalls, 1) << "the password is edited in the masked dialog";
    EXPECT_EQ(g.stringCalls, 0);
    EXPECT_STREQ(e.password, "garden");
    g.files = {"pw.txt"};
    command(SAVE);
    const std::string stored = zotest::engineFileBytes("pw.txt");
    // The cipher keeps the length: 11 characters, a line feed and 3 more give 15 bytes before and
    // after.
    EXPECT_EQ(stored.size(), std::string("secret line\ntwo").size());
    EXPECT_EQ(stored.find("secret"), std::string::npos);
    EXPECT_EQ(text(), (Lines{"secret line", "two"})) << "the document is deciphered again";
    g.files = {"pw.txt"};
    command(LOAD);
    EXPECT_EQ(text(), (Lines{"secret line", "two"}));
    // Encrypt asks in the masked dialog on a copy and keeps the editor password
    g.password = "other";
    command(ENCRYPT);
    EXPECT_EQ(g.passwordCalls, 2);
    EXPECT_STREQ(e.password, "garden");
    EXPECT_NE(text()[0], "secret line");
}

TEST_F(TextedCommandTest, SearchLooksAtTheFirstOccurrenceOfEachLine)
{
    struct Case {
        const char *line;
        int32_t wordonly, matchcase;
        bool found;
        int32_t at;
    };
    // In "foobar foo" the match at 0 runs on into "bar" and is refused, and the whole word at 7 is
    // not tried. "x_foo foo" fails likewise because the underscore counts as part of a word.
    const Case cases[] = {
        {"foobar foo", 1, 0, false, 0}, // only the first occurrence is looked at
        {"a foo foobar", 1, 0, true, 2}, {"FOO", 0, 0, true, 0},
        {"FOO", 0, 1, false, 0},         {"x_foo foo", 1, 0, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        open({c.line});
        zo_str_copy(e.find, "foo");
        e.wordonly = c.wordonly;
        e.matchcase = c.matchcase;
        command(FINDNEXT);
        int32_t l0, c0, l1, c1;
        EXPECT_EQ(zo_texted_blockrange(&e, &l0, &c0, &l1, &c1), c.found);
        if (c.found) {
            EXPECT_EQ(c0, c.at);
            EXPECT_EQ(c1, c.at + 3);
            EXPECT_EQ(column(), c.at + 3) << "the cursor after the occurrence";
        } else {
            EXPECT_EQ(column(), 0);
        }
        zo_texted_end(&e);
        zo_winbox_texteditorfree(e.document);
        // The editor is already ended and its document freed, so TearDown must not do it again if
        // the test stops before the next open.
        begun = false;
    }
    // the search goes on over the next lines, never wrapping around
    open({"foo here", "nothing", "and foo"}, 1, 0);
    zo_str_copy(e.find, "foo");
    command(FINDNEXT);
    EXPECT_EQ(line(), 2);
    EXPECT_EQ(column(), 7);
    command(FINDNEXT);
    EXPECT_EQ(line(), 2) << "no wrap-around";
}

TEST_F(TextedCommandTest, ReplaceNextKeepsOverwriteMode)
{
    open({"a cat and a cat"});
    zo_str_copy(e.find, "cat");
    zo_str_copy(e.replace, "dog");
    // Typed in overwrite mode, "dog" would eat the characters after the removed "cat". The
    // expected text keeps " and", so the replacement has to be inserted while the mode still reads
    // 0 afterwards.
    e.insert = 0;
    command(REPLACENEXT);
    EXPECT_EQ(text(), (Lines{"a dog and a cat"}));
    EXPECT_EQ(e.insert, 0);
    command(REPLACENEXT);
    EXPECT_EQ(text(), (Lines{"a dog and a dog"}));
    // nothing found: the mode stays as well
    command(REPLACENEXT);
    EXPECT_EQ(e.insert, 0);
    EXPECT_EQ(text(), (Lines{"a dog and a dog"}));
    // an empty replacement removes the occurrence
    *zo_texted_cursorcolumn() = 0;
    zo_str_copy(e.find, " and");
    e.replace[0] = 0;
    command(REPLACENEXT);
    EXPECT_EQ(text(), (Lines{"a dog a dog"}));
    EXPECT_FALSE(zo_texted_hasblock(&e));
}

TEST_F(TextedCommandTest, ColorAndGotoCommands)
{
    open({"0", "1", "2 xxxxx", "3", "4", "5", "6", "7"}, 0, 6);
    block(5, 2);
    g.color[1] = 255, g.color[2] = 130, g.color[3] = 68;
    command(COLOR);
    // Packs to 5-6-5: 255 gives 0xF800, 130 gives 128 << 3 = 0x400 and 68 gives 8, together
    // 0xFC08.
    const int32_t expected = (255 & 0xF8) << 8 | (130 & 0xFC) << 3 | 68 >> 3;
    for (int32_t i = 0; i < 8; i++)
        EXPECT_EQ(entryof(e.document, i).attribute, i >= 2 && i <= 5 ? expected : -1) << i;
    // goto function without functions: an empty selector, the cursor stays
    g.selectAnswer = -1;
    command(GOTOFUNCTION);
    EXPECT_EQ(g.selectEntries, 0);
    EXPECT_EQ(line(), 6);
    zo_texted_end(&e);
    zo_winbox_texteditorfree(e.document);
    open({"dim a", "Function first()", "end", "function second(x)", "end"}, 3, 0);
    g.selectAnswer = 1;
    command(GOTOFUNCTION);
    EXPECT_EQ(g.selectEntries, 2);
    EXPECT_EQ(line(), 3);
    EXPECT_EQ(column(), 0);
    // goto line past the end lands on the last line
    g.modifyAnswer = 99;
    command(GOTOLINE);
    EXPECT_EQ(line(), 4);
}

TEST_F(TextedCommandTest, CompileReportsOnTheConsoleAndLinkRestoresThePackLevel)
{
    open({"label main", "$d20 = 6 * 7", "end $d20"});
    command(COMPILE);
    EXPECT_EQ(lastconsole(), "Operations done.");
    command(RUN);
    EXPECT_EQ(lastconsole(), "Operations done.");
    char executing[71] = "";
    zo_winbox_getconsolline(ZO_WINBOX_CONSOLNBLINE - 2, executing, nullptr);
    EXPECT_STREQ(executing, "Executing...");
    // Linking must leave the global pack level as it found it, which is checked after a good link,
    // a failed write and a script with errors.
    const int32_t level = zo_sys_getpack();
    g.files = {"linked.vuz"};
    command(LINK);
    EXPECT_GT(zo_file_getsize("linked.vuz"), 0);
    EXPECT_EQ(zo_sys_getpack(), level);
    // a link that cannot be written names the file in red
    g.files = {"no/such/folder/x.vuz"};
    command(LINK);
    int32_t color = 0;
    EXPECT_NE(lastconsole(&color).find("no/such/folder/x.vuz"), std::string::npos);
    EXPECT_EQ(color, 0xF800);
    EXPECT_EQ(zo_sys_getpack(), level);

    zo_texted_end(&e);
    zo_winbox_texteditorfree(e.document);
    // "frobnicate" is no known command, so compiling fails, and linking must stop before it
    // creates the file.
    open({"label main", "frobnicate 1,2", "end 0"});
    command(COMPILE);
    EXPECT_EQ(lastconsole(), "Errors found.");
    g.files = {"never.vuz"};
    command(LINK);
    EXPECT_EQ(lastconsole(), "Errors found.");
    EXPECT_EQ(zo_file_exist("never.vuz"), 0);
    EXPECT_EQ(zo_sys_getpack(), level);
}

TEST_F(TextedCommandTest, AFailedSaveIsReportedAndNotRemembered)
{
    open({"text"});
    g.files = {"no/such/folder/doc.txt"};
    command(SAVEAS);
    int32_t color = 0;
    EXPECT_NE(lastconsole(&color).find("doc.txt"), std::string::npos);
    EXPECT_EQ(color, 0xF800);
    EXPECT_EQ(e.path[0], 0) << "a path that was not written is not remembered";
}

TEST_F(TextedCommandTest, ReadOnlyRefusesFileFormatAndScriptCommands)
{
    open({"text"}, 0, 0, ZO_TEXTED_READONLY);
    // Answers are ready on purpose: an empty title list then shows that the commands were refused
    // before any file dialog opened.
    g.files = {"ro.txt", "ro.txt"};
    for (int32_t code : {NEW, LOAD, SAVE, SAVEAS, COLOR, COMPILE, BITMAPEDIT})
        command(code);
    EXPECT_TRUE(g.fileTitles.empty());
    EXPECT_EQ(entryof(e.document, 0).attribute, -1);
    EXPECT_EQ(text(), (Lines{"text"}));
    // the editor password may still be set
    g.password = "pw";
    command(SETPASSWORD);
    EXPECT_STREQ(e.password, "pw");
}

TEST_F(TextedCommandTest, EditingAPictureRunsThePaintProgramOnACopy)
{
    open({"line"});
    zo_tbitmap *picture = zo_bitmap_create("pic", 4, 3, 16);
    ASSERT_EQ(zo_winbox_texteditorinsertbitmap(e.document, picture), 0);
    e.document->entry[0].picture = 0;
    g.selectAnswer = 0;
    command(BITMAPEDIT); // no input: the paint program answers the copy at once
    EXPECT_EQ(g.selectEntries, 1);
    ASSERT_EQ(zo_winbox_texteditorgetnbbitmap(e.document), 1);
    // Fetched anew, because the edited copy may have taken the place of the picture inserted
    // above.
    zo_tbitmap *now = zo_winbox_texteditorgetptrbitmap(e.document, 0);
    EXPECT_NE(now, nullptr);
    EXPECT_STREQ(zo_bitmap_getname(now), "pic");
    EXPECT_EQ(zo_bitmap_getsizex(now), 4);
    EXPECT_EQ(entryof(e.document, 0).picture, 0);
}

namespace
{

int32_t g_treeentries;
std::string g_treetitle;
// Counts the entries while the tree is still open, then answers with the name "Speed" and 1 for a
// choice made.
int32_t treeHook()
{
    g_treeentries =
        zo_winbox_getnbtreeselect((zo_twinboxtreeselect *)zo_plugin_callbackgetvoidparameter(0));
    g_treetitle = (const char *)zo_plugin_callbackgetvoidparameter(1);
    std::strcpy((char *)zo_plugin_callbackgetvoidparameter(3), "Speed");
    return 1;
}

} // namespace

TEST_F(TextedCommandTest, GetTreeTypesTheChosenNameAtTheCursor)
{
    open({"const Speed,3", "x = "}, 4, 1);
    g_treeentries = -1;
    // SetUp does not register this hook, so the test adds it and removes it itself, keeping it out
    // of later tests.
    zo_plugin_callbackinsert("zo_winbox_treeselectcb", (zo_tfunction)&treeHook);
    command(0x502);
    zo_plugin_callbackdeletefunction("zo_winbox_treeselectcb", (zo_tfunction)&treeHook);
    EXPECT_EQ(g_treetitle, "Get tree");
    EXPECT_EQ(g_treeentries, 7) << "three document and three project headers, one constant";
    EXPECT_EQ(text(), (Lines{"const Speed,3", "x = Speed"}));
    EXPECT_EQ(line(), 1);
    // The cursor was at column 4, after "x = ", and the five letters of "Speed" move it to 9.
    EXPECT_EQ(column(), 9);
}
