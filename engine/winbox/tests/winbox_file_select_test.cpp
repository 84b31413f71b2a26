// The file selector: typed names with the filter's extension forced (folders kept),
// closing, the entries listed from the disc, walking into a directory, switching the
// filter, the listings, the hook and the script binding.
#include "engine/winbox/tests/winbox_select_fixture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/files/zo_file.h"
#include "engine/kernel/zo_mem.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/script/zo_vub.h"
#include "tests/support/zo_testscript.h"

namespace
{

// Runs the file selector, its listing calls and its script entry against a disc filled by the
// tests. A test either queues mouse and key events before the call, placed with the help of a
// probe window, or inserts a hook that stands in for the selection dialog. The hooks run inside
// zo_winbox_fileselect, so g_script carries the planned answers in and the listed entries out, and
// SetUp resets it for each test. The position below goes to both the probe and the selector; if
// the two differed, the queued clicks would miss the controls.
constexpr int32_t kX = 40, kY = 30;

// What the selector hooks saw at each call, and how they answer in turn.
struct SelectorScript {
    std::vector<std::vector<std::string>> entries; // pending texts at each call
    std::vector<int32_t> colors;                   // colours of the first call's entries
    std::vector<int32_t> answers;                  // one per call; -1 after the last
    // An empty string, or a beginning that no entry has, falls through to answers.
    std::vector<std::string> picks;                // when set: answer the first entry beginning so
    std::vector<std::string> texts;                // written into the text slot
    // Counts the calls of both hooks together, so one plan can run through the select and the list
    // selector in turn.
    size_t call = 0;
};
SelectorScript g_script;

// Stands in for a selection dialog: copies the pending entries, fills the text slot and returns an
// index from the plan. textslot is the number of the callback parameter that holds the address of
// the text buffer.
int32_t scriptedSelector(uint32_t textslot)
{
    SelectorScript &s = g_script;
    std::vector<std::string> seen;
    for (int32_t i = 0; i < zo_winbox_getnbselect(); i++) {
        char text[512];
        int32_t value = 0, color = 0;
        zo_winbox_getselect(i, &value, text, &color);
        seen.push_back(text);
        if (s.call == 0)
            s.colors.push_back(color);
    }
    s.entries.push_back(seen);
    // Empties the pending list only after the copy in seen is complete, since the picks below
    // still search that copy.
    zo_winbox_freeselect();
    // n is this call's number, from 0, and selects the step in texts, picks and answers. A vector
    // too short for n is passed over. The text is written before the answer is found, so it
    // arrives even when the answer is -1.
    size_t n = s.call++;
    if (n < s.texts.size())
        std::strcpy((char *)zo_plugin_callbackgetvoidparameter(textslot), s.texts[n].c_str());
    if (n < s.picks.size() && !s.picks[n].empty())
        for (size_t i = 0; i < seen.size(); i++)
            if (seen[i].compare(0, s.picks[n].size(), s.picks[n]) == 0)
                return (int32_t)i;
    return n < s.answers.size() ? s.answers[n] : -1;
}
// The select callback has its text buffer in parameter 2, the list selector's callback below has
// it in parameter 1.
int32_t selectHook()
{
    return scriptedSelector(2);
}
int32_t listSelectHook()
{
    return scriptedSelector(1);
}

// An entry as the selector lists it: the first part padded to column 60, the label.
std::string entry(const std::string &part, const std::string &label)
{
    // "big.fld" and its space make 8 characters, filled up to 60, so "1 Ko" starts at index 60. A
    // part of 59 characters or more is not padded and keeps just the one space before the label.
    std::string text = part + " ";
    if (text.size() < 60)
        text.resize(60, ' ');
    return text + label;
}

class FileSelectTest : public WinboxDialogTest
{
protected:
    void SetUp() override
    {
        WinboxDialogTest::SetUp();
        g_script = SelectorScript();
    }

    const zotest::TestPlatform &platform() const { return m_run.platform(); }

    // Queues typing the name into the selector's input line and pressing Select.
    static void typeAndSelect(const std::string &name)
    {
        static char scratch[512];
        // Title, size and position match the selector's, so a click aimed at a control of the
        // probe lands on the selector's control in the same place.
        zo_twbwindow *w = probe("Selector", 319, 205, kX, kY);
        zo_winbox_windowcreatecharinputressource(w, "Input", "", 2, 193, 70, scratch, 0);
        button(w, "Select", 289, 193);
        zotest::inputWait(3); // the selector takes the button as held at first
        // The fatal assertions leave with a bare return, which is why this helper must return
        // void.
        ASSERT_TRUE(zotest::clickRessource(w, "Input"));
        type(name);
        zotest::inputWait(1);
        ASSERT_TRUE(zotest::clickRessource(w, "Select"));
        zotest::inputWait(2);
        // Only the window goes away; the queued events stay and are read by the selector that the
        // test opens next.
        zo_winbox_windowkill(w);
    }
};

} // namespace

TEST_F(FileSelectTest, TypedNameGetsTheFilterExtensionAndKeepsItsFolder)
{
    struct Case {
        const char *filter, *typed, *expected;
    };
    // The first extension of the filter is the one forced: "fld,txt" gives fld. A "*" in first
    // place leaves the name as typed. An extension that differs only in case counts as the right
    // one, so LEVEL.FLD stays unchanged.
    const Case cases[] = {
        {"fld", "level", "level.fld"},
        {"fld", "level.txt", "level.fld"},
        {"fld", "dir/level.fld", "dir/level.fld"},
        {"fld", "LEVEL.FLD", "LEVEL.FLD"},
        {"fld", "dir/level.txt", "dir/level.fld"}, // the folder stays
        {"fld", "a/b/level", "a/b/level.fld"},
        {"fld,txt", "my.dir/level", "my.dir/level.fld"}, // a dot in a folder is no extension
        {"*", "level.txt", "level.txt"},
        {"*,fld", "anything", "anything"},
    };
    for (const Case &c : cases) {
        typeAndSelect(c.typed);
        char path[512] = "previous";
        EXPECT_EQ(zo_winbox_fileselect("Save field", c.filter, path, kX, kY), 0);
        EXPECT_STREQ(path, c.expected) << c.filter << " / " << c.typed;
        // The selector must leave no pending entries behind, as they would show up in the next
        // selection.
        EXPECT_EQ(zo_winbox_getnbselect(), 0);
    }
}

TEST_F(FileSelectTest, ClosingOrEndedInputLeavesThePathEmpty)
{
    for (bool close : {true, false}) {
        // The second round queues nothing, so the selector meets the end of input at once.
        if (close) {
            zo_twbwindow *w = probe("Selector", 319, 205, kX, kY);
            zotest::closeWindow(w);
            zotest::inputWait(3);
            zo_winbox_windowkill(w);
        }
        char path[512] = "old.fld";
        zo_winbox_fileselect("Load field", "fld", path, kX, kY);
        EXPECT_STREQ(path, "") << (close ? "closed" : "input ended");
    }
}

TEST_F(FileSelectTest, EntriesListFilesOfTheFilterDirectoriesAndSizes)
{
    // Sizes are shown in whole Ko, rounded down: 1500 bytes read as 1 Ko and 10 bytes as 0 Ko.
    platform().addDiscFile("big.fld", std::string(1500, 'x'));
    platform().addDiscFile("small.FLD", std::string(10, 'x'));
    platform().addDiscFile("other.txt", std::string(3000, 'x'));
    platform().addDiscFile("maps/inner.fld", std::string(2048, 'x'));
    zo_plugin_callbackinsert("zo_winbox_selectcb", (zo_tfunction)&selectHook);
    // With -1 no entry is chosen, and the text left in the slot counts as a typed name: "typed"
    // becomes "typed.fld".
    g_script.answers = {-1};
    g_script.texts = {"typed"};

    char path[512] = "";
    zo_winbox_fileselect("Load field", "fld", path, kX, kY);
    EXPECT_STREQ(path, "typed.fld");
    ASSERT_EQ(g_script.entries.size(), 1u);
    const std::vector<std::string> &e = g_script.entries[0];
    ASSERT_GE(e.size(), 5u);
    EXPECT_EQ(e[0], entry(" < >", "Root"));
    EXPECT_EQ(e[1], entry(" <..>", "Parent"));
    EXPECT_EQ(e[2], entry(" [fld]", "Type"));
    // The first three entries have fixed places. What follows is searched rather than indexed, so
    // the test does not depend on the order in which the disc lists its files.
    std::vector<std::string> rest(e.begin() + 3, e.end());
    auto has = [&](const std::string &t) {
        return std::find(rest.begin(), rest.end(), t) != rest.end();
    };
    EXPECT_TRUE(has(entry("big.fld", "1 Ko")));
    EXPECT_TRUE(has(entry("small.FLD", "0 Ko"))) << "extensions compare without case";
    EXPECT_TRUE(has(entry("|D> maps", "Directory")));
    for (const std::string &t : rest)
        EXPECT_EQ(t.find("other.txt"), std::string::npos) << "filtered out";
    EXPECT_EQ(g_script.colors[0], 0);
    EXPECT_EQ(g_script.colors[2], zo_bitmap_pixelconvert24to16(0, 128, 0));
}

TEST_F(FileSelectTest, ChoosingADirectoryWalksIntoItAndAFileEntryAnswersItsName)
{
    platform().addDiscFile("maps/inner.fld", "x");
    platform().addDiscFile("top.fld", "x");
    zo_plugin_callbackinsert("zo_winbox_selectcb", (zo_tfunction)&selectHook);
    // The first call picks the directory, which makes the selector list again; the second call
    // picks the file and ends it.
    g_script.picks = {"|D> maps", "inner.fld"};

    char path[512] = "";
    zo_winbox_fileselect("Load field", "fld", path, kX, kY);
    ASSERT_EQ(g_script.entries.size(), 2u);
    // Root, Parent and Type make three entries, so the file is the fourth, at index 3.
    EXPECT_EQ(g_script.entries[1].size(), 4u) << "maps holds one file and nothing else";
    EXPECT_EQ(g_script.entries[1][3], entry("inner.fld", "0 Ko"));
    EXPECT_STREQ(path, "inner.fld");
    EXPECT_GT(zo_file_getsize("inner.fld"), 0)
        << "the current directory stays where the user left it";
}

TEST_F(FileSelectTest, TypeOffersTheFilterExtensionsAndRelistsWithTheChoice)
{
    platform().addDiscFile("a.vub", "x");
    platform().addDiscFile("b.txt", "x");
    zo_plugin_callbackinsert("zo_winbox_selectcb", (zo_tfunction)&selectHook);
    zo_plugin_callbackinsert("zo_winbox_listselectcb", (zo_tfunction)&listSelectHook);
    // select: Type; list selector: "txt" (its text slot); select: the .txt file
    g_script.answers = {2, 2};
    g_script.texts = {"", "txt", ""};
    // Call 0 has an empty pick and answers 2, the Type entry. Call 1 answers 2 again, which is
    // "txt" in the list of four. Call 2 finds b.txt by its beginning, because its index among the
    // files is not fixed.
    g_script.picks = {"", "", "b.txt"};

    char path[512] = "";
    zo_winbox_fileselect("Open", "vub,vuh,txt,*", path, kX, kY);
    ASSERT_EQ(g_script.entries.size(), 3u);
    EXPECT_EQ(g_script.entries[1], (std::vector<std::string>{"vub", "vuh", "txt", "*"}));
    // The first extension of the filter is the one in force until another is chosen.
    EXPECT_EQ(g_script.entries[0][2], entry(" [vub]", "Type"));
    EXPECT_EQ(g_script.entries[2][2], entry(" [txt]", "Type"));
    for (const std::string &t : g_script.entries[2])
        EXPECT_EQ(t.find("a.vub"), std::string::npos) << "only .txt files";
    EXPECT_STREQ(path, "b.txt");
}

TEST_F(FileSelectTest, ListingsAnswerCountsAndNamesAndMinusOneWithoutToolkit)
{
    platform().addDiscFile("one.fld", "1");
    platform().addDiscFile("two.FLD", "2");
    platform().addDiscFile("three.txt", "3");
    platform().addDiscFile("sub/x.fld", "4");

    char *names = nullptr;
    EXPECT_EQ(zo_winbox_getfile(&names, "fld"), 2);
    std::vector<std::string> got;
    // The names lie one after another, each with its own terminator: "one.fld" has 7 characters,
    // so the next name starts 8 further on. The expected count ends the walk.
    for (const char *p = names; got.size() < 2; p += std::strlen(p) + 1)
        got.push_back(p);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"one.fld", "two.FLD"}));
    // The block belongs to the caller and must be released after each listing, before names is
    // overwritten by the next one.
    zo_mem_deallocdebug(names, __FILE__, __LINE__);

    // Three files lie in the current directory; sub/x.fld is not counted, as the listing does not
    // descend.
    EXPECT_EQ(zo_winbox_getfile(&names, "*"), 3);
    zo_mem_deallocdebug(names, __FILE__, __LINE__);
    EXPECT_EQ(zo_winbox_getfile(&names, "bmp"), 0);
    EXPECT_NE(names, nullptr) << "the block exists also for no name";
    zo_mem_deallocdebug(names, __FILE__, __LINE__);
    EXPECT_EQ(zo_winbox_getdir(&names), 1);
    EXPECT_STREQ(names, "sub");
    zo_mem_deallocdebug(names, __FILE__, __LINE__);

    // From here each listing answers -1, zo_winbox_getfile also sets the pointer to null, and the
    // selector leaves the path as it was instead of emptying it.
    zo_winbox_uninstall();
    EXPECT_EQ(zo_winbox_getfile(&names, "*"), -1);
    EXPECT_EQ(names, nullptr);
    EXPECT_EQ(zo_winbox_getvol(&names), -1);
    char path[512] = "kept";
    zo_winbox_fileselect("Load", "fld", path, kX, kY);
    EXPECT_STREQ(path, "kept");
}

TEST_F(FileSelectTest, HookTakesTheArgumentsAndTheScriptBindingForwards)
{
    // An answer other than the usual 0 shows that the hook's result is handed back to the caller.
    g_winboxhook.answer = 9;
    zo_plugin_callbackinsert("zo_winbox_fileselectcb", (zo_tfunction)&winboxHook);
    fill(0x1234);
    std::vector<int32_t> before = screen();
    char path[512] = "given";
    EXPECT_EQ(zo_winbox_fileselect("Title", "fld,txt", path, 11, 22), 9);
    EXPECT_EQ(g_winboxhook.count, 1);
    EXPECT_STREQ((const char *)g_winboxhook.slot[0], "Title");
    EXPECT_STREQ((const char *)g_winboxhook.slot[1], "fld,txt");
    EXPECT_EQ(g_winboxhook.slot[2], (uintptr_t)path);
    EXPECT_EQ((int32_t)g_winboxhook.slot[3], 11);
    EXPECT_EQ((int32_t)g_winboxhook.slot[4], 22);
    EXPECT_STREQ(path, "given") << "the host fills the path";
    EXPECT_TRUE(screen() == before) << "draws nothing";

    // The hook has to go first, or it would take the scripted call as well and the selector itself
    // would not run.
    zo_plugin_callbackdelete(zo_plugin_callbackgetnamedfunction("zo_winbox_fileselectcb"));
    zo_winbox_ginstall(nullptr);
    char buffer[512] = "x";
    EXPECT_EQ(zotest::callInt("zo_winbox_fileselect",
                              {(const void *)"Load", (const void *)"fld", (void *)buffer, 1, 2}),
              0);
    EXPECT_STREQ(buffer, "") << "nothing chosen when the input has ended";
}
