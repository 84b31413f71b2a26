// The file opener by extension and the Tools actions, driven through the toolkit's
// hooks: which tool a name reaches, the script runs and their console lines, the
// shell's "open" and console entry, packing and unpacking with the stored name kept
// inside the folder, and the run of a script label with its results written back.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/data/zo_str.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filevirtual.h"
#include "engine/files/zo_packfile.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"
#include "engine/script/zo_vub.h"
#include "engine/script/zo_vubtools.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"
#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testscript.h"
#include "tests/support/zo_testwinbox.h"
#include "tools/desktop/zo_orvandel_command.h"

namespace
{

// Drives the file opener and the Tools actions without a window: hooks answer the file dialogs and
// the selector from the variables here and note what was asked. A test fills g_files and g_select,
// calls the tool, then checks the notes, the console lines and the files left in the current
// folder. Dialog answers are used up in order, so g_files must list them in the order the tool
// asks. The fixture resets this state and the current folder around each test.
std::vector<std::string> g_files;   // what the file selectors answer, in order
std::vector<std::string> g_titles;  // titles of the file selectors asked
std::vector<std::string> g_filters; // their filters
std::vector<std::string> g_editors; // titles of the text editors opened
std::vector<std::string> g_entries; // entries given to the selector
std::string g_selecttitle;
int32_t g_select = -1; // what the selector answers
int32_t g_consoles = 0;
int32_t g_consolemode = 0;

// Parameters 0 and 1 are the title and the filter; parameter 2 is the caller's buffer, which
// receives the chosen name.
int32_t fileselect()
{
    g_titles.push_back((const char *)zo_plugin_callbackgetvoidparameter(0));
    g_filters.push_back((const char *)zo_plugin_callbackgetvoidparameter(1));
    std::string answer;
    if (!g_files.empty()) {
        answer = g_files.front();
        g_files.erase(g_files.begin());
    }
    // With no answer left an empty name is written, which the tools take as a cancelled dialog.
    std::strcpy((char *)zo_plugin_callbackgetvoidparameter(2), answer.c_str());
    return 0;
}

// Notes the title and returns at once, so a call that would wait for the user ends here.
int32_t texteditor()
{
    g_editors.push_back((const char *)zo_plugin_callbackgetvoidparameter(0));
    return 0;
}

int32_t consol()
{
    g_consoles++;
    return 0;
}

// The entry's text is parameter 1 here, not 0 as in the other hooks.
int32_t addselect()
{
    g_entries.push_back((const char *)zo_plugin_callbackgetvoidparameter(1));
    return 0;
}

// The answer is the index of the chosen entry, and -1 stands for a closed selector.
int32_t select()
{
    g_selecttitle = (const char *)zo_plugin_callbackgetvoidparameter(0);
    return g_select;
}

int32_t consolemode()
{
    return g_consolemode;
}

// An existing file is replaced. The assertion leaves this helper but not the calling test, which
// goes on and fails at its own checks.
void writefile(const char *name, const std::string &bytes)
{
    int32_t handle;
    zo_file_openreplace(name, &handle);
    ASSERT_GE(handle, 0) << name;
    zo_file_write(handle, bytes.data(), (int32_t)bytes.size());
    zo_file_close(handle);
}

std::string readfile(const char *name)
{
    int32_t size = zo_file_getsize(name);
    // A size of zero or less gives an empty string, so callers see a missing file and an empty one
    // alike.
    std::string bytes(size > 0 ? size : 0, '\0');
    if (size <= 0)
        return bytes;
    int32_t handle;
    zo_file_open(name, &handle, 0);
    if (handle < 0)
        return std::string();
    zo_file_read(handle, &bytes[0], size);
    zo_file_close(handle);
    return bytes;
}

class OrvandelCommandTest : public ::testing::Test
{
protected:
    zotest::WinboxRun run;
    // The start folder, remembered because running a script or "cd" moves the current one.
    char home[ZO_STR_SIZE] = {0};

    void SetUp() override
    {
        ASSERT_TRUE(run.installed());
        zotest::captureConsole();
        zo_file_getcurrentdirectory(home);
        zo_orvandel_ginstall(nullptr);
        g_files.clear();
        g_titles.clear();
        g_filters.clear();
        g_editors.clear();
        g_entries.clear();
        g_selecttitle.clear();
        g_select = -1;
        g_consoles = 0;
        g_consolemode = 0;
        zo_plugin_callbackinsert("zo_winbox_fileselectcb", (zo_tfunction)&fileselect);
        zo_plugin_callbackinsert("zo_winbox_texteditorcb", (zo_tfunction)&texteditor);
        zo_plugin_callbackinsert("zo_winbox_consolcb", (zo_tfunction)&consol);
        zo_plugin_callbackinsert("zo_winbox_addselectcb", (zo_tfunction)&addselect);
        zo_plugin_callbackinsert("zo_winbox_selectcb", (zo_tfunction)&select);
        zo_plugin_callbackinsert("zo_driver_isconsolemodecb", (zo_tfunction)&consolemode);
    }
    void TearDown() override { zo_file_setcurrentdirectory(home); }

    // Writes a small 8 x 4 picture under the name and checks that something reached the file, so a
    // later refusal by the opener can't come from a failed save.
    static void picture(const char *name)
    {
        zo_tbitmap *p = zo_bitmap_create("garden", 8, 4, 32);
        ASSERT_NE(p, nullptr);
        zo_bitmap_saveall(p, name);
        zo_bitmap_free(p);
        ASSERT_GT(zo_file_getsize(name), 0) << name;
    }
};

} // namespace

TEST_F(OrvandelCommandTest, OpensTheLeadingWordByItsExtensionGroup)
{
    picture("x.tga");
    picture("Image.GIF");
    writefile("notes.txt", "first line\nsecond line\n");
    writefile("my notes.TXT", "quoted\n");
    writefile("empty.txt", "");
    writefile("old.pcx", "not shown anyway");
    // The extension is a picture's but the bytes are not, so the opener has to fail while loading,
    // not while choosing the tool.
    writefile("broken.tga", "no picture in here");

    struct Case {
        const char *text;
        int32_t answer;
        int32_t editors;  // text editors opened by the call
        const char *line; // the name printed first
    } cases[] = {
        {"x.tga some words", 1, 0, "x.tga"}, {"Image.GIF", 1, 0, "Image.GIF"},
        {"notes.txt", 1, 1, "notes.txt"},    {"\"my notes.TXT\" and more", 1, 1, "my notes.TXT"},
        {"empty.txt", 0, 0, "empty.txt"},    {"missing.txt", 0, 0, "missing.txt"},
        {"old.pcx", 0, 0, "old.pcx"},        {"broken.tga", 0, 0, "broken.tga"},
    };
    for (const Case &c : cases) {
        g_editors.clear();
        // Emptied for each case, or a name printed by an earlier one could satisfy the check.
        zotest::consoleLines().clear();
        EXPECT_EQ(zo_orvandel_command(c.text), c.answer) << c.text;
        EXPECT_EQ((int32_t)g_editors.size(), c.editors) << c.text;
        // Guards the index: g_editors is empty in the cases that open no editor.
        if (c.editors) {
            EXPECT_EQ(g_editors[0], "Text file") << c.text;
        }
        // The name is expected on the console also where the answer is 0, so printing it doesn't
        // depend on the file opening.
        EXPECT_TRUE(zotest::consoleSaw(c.line)) << c.text << "\n" << zotest::consoleText();
    }
    EXPECT_EQ(zo_orvandel_command(""), 0);
    EXPECT_EQ(zo_orvandel_command(nullptr), 0);
}

TEST_F(OrvandelCommandTest, AProjectFileAnswersZeroAndEmptiesTheCommandLine)
{
    writefile("garden.prj", "PRJT");
    zo_sys_setcommandline("garden.prj");
    // The engine's own command line is passed in, not a copy, and it is this text that the next
    // check finds emptied.
    EXPECT_EQ(zo_orvandel_command(zo_sys_getcommandline()), 0);
    EXPECT_STREQ(zo_sys_getcommandline(), "");
}

TEST_F(OrvandelCommandTest, ScriptsRunFromMainAndReportTheirErrors)
{
    const zotest::TestPlatform &disc = run.platform();
    disc.addDiscFile("scripts/clean.vub", "label main\nend 0\n");
    disc.addDiscFile("scripts/bad.vub", "label main\nfrobnicate 1,2\nend 0\n");
    // outside console mode dir/a.b.vub loads a.vub from dir
    disc.addDiscFile("scripts/short.vub", "label main\nend 0\n");
    // Its body fails while short.vub is clean, so the printed outcome tells which of the two files
    // was loaded.
    disc.addDiscFile("scripts/short.two.vub", "label main\nfrobnicate 1,2\nend 0\n");

    struct Case {
        int32_t consolemode;
        const char *name;
        const char *line;
        int32_t consoles;
    } cases[] = {
        {0, "scripts/clean.vub", "Operations done.", 0},
        {0, "scripts/bad.vub", "Errors found!", 1},
        {0, "scripts/short.two.vub", "Operations done.", 0},
        {1, "scripts/clean.vub", "Operations done.", 0},
        {1, "scripts/short.two.vub", "Errors found!", 0}, // no console window in console mode
    };
    for (const Case &c : cases) {
        // Earlier cases may have left the current folder at "scripts", where the relative names
        // would no longer be found.
        zo_file_setcurrentdirectory(home);
        g_consolemode = c.consolemode;
        g_consoles = 0;
        zotest::consoleLines().clear();
        // The answer is 1 also for scripts with errors: it tells that the name was handled, not
        // that the run went well.
        EXPECT_EQ(zo_orvandel_command(c.name), 1) << c.name;
        EXPECT_TRUE(zotest::consoleSaw(c.line)) << c.name << "\n" << zotest::consoleText();
        EXPECT_EQ(g_consoles, c.consoles) << c.name;
        // console-mode scripts keep the folder; others run from their own
        EXPECT_EQ(zo_file_getsize("clean.vub") > 0, c.consolemode == 0) << c.name;
    }
}

TEST_F(OrvandelCommandTest, TheShellOpenAndTheConsoleEntryHandTheNameToTheOpener)
{
    writefile("notes.txt", "a line\n");
    zo_vubtools_command("open notes.txt");
    ASSERT_EQ(g_editors.size(), 1u);
    EXPECT_EQ(g_editors[0], "Text file");

    g_consolemode = 1;
    zo_sys_setcommandline("notes.txt");
    zo_vubtools_main();
    // The count includes the editor opened by the shell's "open" above, so the console entry added
    // one.
    EXPECT_EQ(g_editors.size(), 2u);

    // a line that is no file goes on to the shell: "cd" changes the folder
    run.platform().addDiscFile("deeper/leaf.txt", "x");
    zo_sys_setcommandline("cd deeper");
    zo_vubtools_main();
    // The file is reached without its folder's name, which proves the change of folder.
    EXPECT_GT(zo_file_getsize("leaf.txt"), 0);
    EXPECT_EQ(g_editors.size(), 2u);
}

TEST_F(OrvandelCommandTest, PackAndUnpackRoundTripAtCrunchLevelZero)
{
    std::string data = "Seeds, bulbs and a watering can.";
    writefile("shed.txt", data);
    g_files = {"shed.txt", "shed.pak"};
    // The index of "Crunch level 0" in the entries checked below.
    g_select = 0;
    zo_orvandel_packfile();
    EXPECT_EQ(g_titles, (std::vector<std::string>{"Select file to pack", "Select target pack"}));
    EXPECT_EQ(g_filters, (std::vector<std::string>{"*", "pak"}));
    EXPECT_EQ(g_selecttitle, "Select crunch level");
    EXPECT_EQ(g_entries,
              (std::vector<std::string>{"Crunch level 0", "Crunch level 1", "Crunch level 2",
                                        "Crunch level 3", "Crunch level 4", "Crunch level 5"}));
    std::string pack = readfile("shed.pak");
    // At this level the pack is the header followed by the bytes as they are, so its size can be
    // worked out exactly.
    ASSERT_EQ(pack.size(), (size_t)ZO_PACKFILE_HEADER + data.size()) << "stored, not packed";
    EXPECT_EQ(pack.substr(0, 4), "PAKF");
    // The stored name starts at byte 8 and ends with a zero, which lets the comparison stop there.
    EXPECT_STREQ(pack.c_str() + 8, "shed.txt");
    EXPECT_EQ(pack.substr(ZO_PACKFILE_HEADER), data);

    // The original is removed so that the file read back below can only come from the pack.
    zo_file_kill("shed.txt");
    g_titles.clear();
    g_files = {"shed.pak"};
    zo_orvandel_unpackfile();
    EXPECT_EQ(g_titles, (std::vector<std::string>{"Select pack source"}));
    EXPECT_EQ(readfile("shed.txt"), data);

    // cancelled dialogs and a closed selector write nothing
    zo_file_kill("other.pak");
    g_files = {"shed.txt", "other.pak"};
    // Both files are chosen but the selector is closed, so the target must not be created at that
    // late point either.
    g_select = -1;
    zo_orvandel_packfile();
    // Here the first dialog is already cancelled.
    g_files = {};
    zo_orvandel_packfile();
    EXPECT_EQ(zo_file_getsize("other.pak"), 0);
}

TEST_F(OrvandelCommandTest, UnpackingKeepsTheStoredNameInsideTheFolder)
{
    // Relative paths are cut to their last part, with "/" and "\" both dividing: "sub/../../y"
    // gives "y". An absolute path or a drive is refused as a whole, even if its last part would
    // do, and so is a name that ends in ".." or has nothing after the last divider.
    struct Case {
        const char *stored;
        const char *written; // null: refused
    } cases[] = {
        {"plain.bin", "plain.bin"},
        {"../x", "x"},
        {"sub/../../y", "y"},
        {"a\\b.txt", "b.txt"},
        {"/etc/passwd", nullptr},
        {"c:boot", nullptr},
        {"..", nullptr},
        {"dir/..", nullptr},
        {"dir/", nullptr},
        {"", nullptr},
    };
    for (const Case &c : cases) {
        char name[ZO_STR_SIZE];
        EXPECT_EQ(zo_orvandel_unpackname(c.stored, name), c.written != nullptr) << c.stored;
        if (c.written) {
            EXPECT_STREQ(name, c.written) << c.stored;
        }
    }

    // a pack storing "../evil" unpacks into the current folder only
    std::string data = "weeds";
    zo_packfile_save("evil.pak", "../evil", data.data(), 0, (int32_t)data.size());
    g_files = {"evil.pak"};
    zo_orvandel_unpackfile();
    EXPECT_EQ(readfile("evil"), data);
    // Opened through the host's own stream, since the engine's file calls might not look outside
    // the user folder.
    std::ifstream outside(run.platform().userFile("../evil"));
    EXPECT_FALSE(outside.good()) << "written outside the user folder";

    // a file that is no pack writes nothing
    writefile("fake.pak", "not a pack at all");
    g_files = {"fake.pak"};
    zotest::consoleLines().clear();
    zo_orvandel_unpackfile();
    EXPECT_EQ(zo_file_getsize("fake"), 0);
}

TEST_F(OrvandelCommandTest, RunVubWritesTheResultsBackIntoTheScriptArguments)
{
    // Two labels with different results, so the value returned shows where the run started.
    writefile("seven.vub", "label main\nend 7\nlabel other\nend 3\n");
    int32_t value = 1;
    float fvalue = 2.5f;
    // Starts out pointing at a real variable, so the check for 3 can't pass on an untouched
    // pointer.
    void *pvalue = &value;
    g_files = {"seven.vub"};
    zo_orvandel_runvub("other", &value, &fvalue, &pvalue);
    EXPECT_EQ(value, 3);
    // "end 3" leaves 3 in the machine's result, read as int, float and pointer
    EXPECT_EQ(fvalue, 3.0f);
    EXPECT_EQ(pvalue, (void *)3);
    EXPECT_TRUE(zotest::consoleSaw("Operations done."));
    // The console window opens here although the script ended well, unlike a clean script started
    // through the opener.
    EXPECT_EQ(g_consoles, 1);

    // through the binding: the int, float and pointer arguments come back in their slots
    g_files = {"seven.vub"};
    zotest::callInt("zo_orvandel_runvub", {(const void *)"main", 0, 0.0f, nullptr});
    // Slots are numbered from 0 in the order of the arguments: the label is 0, then int, float and
    // pointer.
    EXPECT_EQ(zotest::slotInt(1), 7);
    EXPECT_EQ(zotest::slotFloat(2), 7.0f);
    EXPECT_EQ(zotest::slotVoid(3), (void *)7);

    // a cancelled dialog runs nothing and leaves the variables as they were
    value = 42;
    g_files = {};
    g_consoles = 0;
    // The float and pointer results are passed as null here; the int alone shows that nothing was
    // written.
    zo_orvandel_runvub("main", &value, nullptr, nullptr);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(g_consoles, 0);
}

TEST_F(OrvandelCommandTest, ToolsAreRegisteredUnderTheEngineObjectsNames)
{
    for (const char *name : {"zo_orvandel_command", "zo_orvandel_display", "zo_orvandel_runvub",
                             "zo_orvandel_extractfilevirtual", "zo_orvandel_attachfilevirtual",
                             "zo_orvandel_packfile", "zo_orvandel_unpackfile"})
        EXPECT_NE(zo_plugin_callbackgetnamedfunction(name), nullptr) << name;
    writefile("notes.txt", "a line\n");
    // Calls the tool by its registered name, which also checks that the answer and the string
    // argument pass through the binding.
    EXPECT_EQ(zotest::callInt("zo_orvandel_command", {(const void *)"notes.txt"}), 1);
    EXPECT_EQ(g_editors.size(), 1u);
}

TEST_F(OrvandelCommandTest, ExtractAndAttachGoThroughTheirDialogs)
{
    writefile("leaf.txt", "a green leaf");
    // The disk is built between open and close, so its size is taken after the close.
    ASSERT_GE(zo_filevirtual_createopen("garden.dat"), 0);
    // The first name is the file read, the second the one stored; extraction later creates
    // "inside.txt", not "leaf.txt".
    zo_filevirtual_createaddfile("leaf.txt", "inside.txt");
    zo_filevirtual_createclose();
    int32_t disk = zo_file_getsize("garden.dat");
    ASSERT_GT(disk, 0);

    g_files = {"garden.dat"};
    zo_orvandel_extractfilevirtual();
    EXPECT_EQ(g_titles, (std::vector<std::string>{"Select resource"}));
    EXPECT_EQ(g_filters, (std::vector<std::string>{"dsk,dat,*"}));
    EXPECT_EQ(readfile("inside.txt"), "a green leaf") << zotest::consoleText();

    writefile("host.bin", "HOST");
    g_titles.clear();
    g_filters.clear();
    g_files = {"garden.dat", "host.bin"};
    zo_orvandel_attachfilevirtual();
    EXPECT_EQ(g_titles, (std::vector<std::string>{"Select ressource", "Select target"}));
    EXPECT_EQ(g_filters, (std::vector<std::string>{"dsk,dat", "*"}));
    // the disk follows the host's bytes, then the host's former size
    EXPECT_EQ(zo_file_getsize("host.bin"), 4 + disk + 4);

    // a cancelled target leaves the host as it is
    g_files = {"garden.dat"};
    // One answer is given for two dialogs, so the resource is chosen and the target comes back
    // empty.
    zo_orvandel_attachfilevirtual();
    EXPECT_EQ(zo_file_getsize("host.bin"), 4 + disk + 4);

    // the host now carries the disk: its entries extract again
    zo_file_kill("inside.txt");
    g_files = {"host.bin"};
    // The disk no longer starts at the first byte of the file here: the host's four bytes come
    // before it.
    zo_orvandel_extractfilevirtual();
    EXPECT_EQ(readfile("inside.txt"), "a green leaf") << zotest::consoleText();
}
