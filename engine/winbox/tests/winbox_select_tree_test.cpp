// Tree lists: insertion under parent ids (including an id equal to its parent's),
// the outline shown in the text editor window with branches opening and closing,
// and the hooks.
#include "engine/winbox/tests/winbox_select_fixture.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/data/zo_texteditor.h"
#include "engine/script/zo_vub.h"
#include "tests/support/zo_testscript.h"

namespace
{

// Stands in for the person at the text editor window: records each outline shown and
// picks the next (column, line), answering 1; with no pick left it closes (0).
struct Editor {
    // One element per showing, each holding the lines of the outline as the editor received them.
    std::vector<std::vector<std::string>> shown;
    // Consumed by position: the pick at index n answers showing n.
    std::vector<std::pair<int32_t, int32_t>> picks;
    std::vector<int32_t> modes; // columns, lines, options of the last call
};
// The hook is a plain function without a context argument, so its script and its records have to
// live in a global. SetUp replaces it with a fresh one for each test.
Editor g_editor;
// Reads the document from parameter slot 1 and copies its lines at once, because the outline
// changes between showings. The pick travels back through the editor's startup cursor, not through
// the return value, which only tells a pick (1) from closing (0).
int32_t editorHook()
{
    zo_ttexteditor *doc = (zo_ttexteditor *)zo_plugin_callbackgetvoidparameter(1);
    std::vector<std::string> lines;
    for (int32_t i = 0; i < zo_winbox_texteditorgetnbline(doc); i++) {
        char *text = nullptr;
        zo_winbox_texteditorgetline(doc, &text, nullptr, nullptr, i);
        // Building a std::string from a null pointer is undefined, so a line without text is
        // recorded as empty.
        lines.push_back(text ? text : "");
    }
    g_editor.shown.push_back(lines);
    g_editor.modes = {zo_plugin_callbackgetintparameter(4), zo_plugin_callbackgetintparameter(5),
                      zo_plugin_callbackgetintparameter(6)};
    // The outline was pushed just above, so the first showing has n = 0. Once n reaches the number
    // of picks the hook answers 0, which ends the selection loop.
    size_t n = g_editor.shown.size() - 1;
    if (n >= g_editor.picks.size())
        return 0;
    zo_winbox_texteditorsetstartupcursor(g_editor.picks[n].first, g_editor.picks[n].second);
    return 1;
}

class TreeSelectTest : public WinboxDialogTest
{
protected:
    // The base set-up comes first, since the hook and the list below need the installed toolkit. A
    // failed assertion here makes GoogleTest skip the test body, so the tests can use m_list
    // unchecked.
    void SetUp() override
    {
        WinboxDialogTest::SetUp();
        g_editor = Editor();
        zo_plugin_callbackinsert("zo_winbox_texteditorcb", (zo_tfunction)&editorHook);
        zotest::inputWait(50); // input remains: the outline is shown again after a toggle
        m_list = zo_winbox_createtreeselect();
        ASSERT_NE(m_list, nullptr);
    }
    // The list is closed while the toolkit is still there, before the base class takes it down.
    void TearDown() override
    {
        zo_winbox_closetreeselect(m_list);
        WinboxDialogTest::TearDown();
    }

    struct Entry {
        int32_t id, level, index;
        std::string text;
        bool operator==(const Entry &o) const
        {
            return id == o.id && level == o.level && index == o.index && text == o.text;
        }
    };
    // Reads the list in storage order. The index field is taken from the structure directly, as
    // zo_winbox_gettreeselect hands out only id, text and level.
    std::vector<Entry> entries() const
    {
        std::vector<Entry> v;
        for (int32_t i = 0; i < zo_winbox_getnbtreeselect(m_list); i++) {
            char text[512];
            int32_t id = 0, level = 0;
            zo_winbox_gettreeselect(m_list, i, &id, text, &level);
            v.push_back({id, level, m_list->select[i].index, text});
        }
        return v;
    }

    zo_twinboxtreeselect *m_list = nullptr;
};

} // namespace

// Parent -1 means the top level, and a child's level is its parent's plus one. Entries stay in the
// order of insertion, not in outline order. The answer is the id given, not a count: D is added
// twice, once per entry with id 1, and still answers 4, while the orphan answers 5 although no
// parent 99 exists and nothing is added.
TEST_F(TreeSelectTest, ChildrenGoUnderEveryEntryWithTheParentId)
{
    EXPECT_EQ(zo_winbox_addtreeselect(m_list, 1, "A", -1), 1);
    EXPECT_EQ(zo_winbox_addtreeselect(m_list, 2, "B", 1), 2);
    EXPECT_EQ(zo_winbox_addtreeselect(m_list, 1, "A again", -1), 1);
    EXPECT_EQ(zo_winbox_addtreeselect(m_list, 3, "C", 2), 3);
    EXPECT_EQ(zo_winbox_addtreeselect(m_list, 4, "D", 1), 4) << "two entries have id 1";
    EXPECT_EQ(zo_winbox_addtreeselect(m_list, 5, "orphan", 99), 5);
    const std::vector<Entry> expected = {
        {1, 0, 0, "A"}, {2, 1, 1, "B"}, {1, 0, 2, "A again"},
        {3, 2, 3, "C"}, {4, 1, 4, "D"}, {4, 1, 5, "D"},
    };
    EXPECT_TRUE(entries() == expected);
}

// The matches have to be limited to the entries present at the start of the call. Otherwise each
// new child with id 7 would itself match parent 7 and the insertion would go on feeding itself.
TEST_F(TreeSelectTest, AnIdEqualToItsParentIdAddsOneChildPerExistingMatch)
{
    zo_winbox_addtreeselect(m_list, 7, "root", -1);
    zo_winbox_addtreeselect(m_list, 7, "twin", -1);
    // the new entries have id 7 too: only the two that were there count
    EXPECT_EQ(zo_winbox_addtreeselect(m_list, 7, "self", 7), 7);
    const std::vector<Entry> expected = {
        {7, 0, 0, "root"}, {7, 0, 1, "twin"}, {7, 1, 2, "self"}, {7, 1, 3, "self"}};
    EXPECT_TRUE(entries() == expected);
}

// A line is indented two columns per level and followed by two columns for the marker and its
// space. B, at level 1 and without children, therefore has its text at column 4. A pick on a
// marker toggles the branch and shows the outline again; a pick on a text ends the selection. The
// id 2 comes out through the pointer and is not the return value.
TEST_F(TreeSelectTest, OutlineOpensABranchAndAnswersTheEntryPicked)
{
    zo_winbox_addtreeselect(m_list, 1, "A", -1);
    zo_winbox_addtreeselect(m_list, 2, "B", 1);
    g_editor.picks = {{0, 0}, {4, 1}}; // the marker of A, then the text of B
    int32_t id = -1;
    char text[512] = "";
    EXPECT_EQ(zo_winbox_treeselect(m_list, "Tree", &id, text, -1, -1), 1);
    EXPECT_EQ(id, 2);
    EXPECT_STREQ(text, "B");
    ASSERT_EQ(g_editor.shown.size(), 2u);
    EXPECT_EQ(g_editor.shown[0], std::vector<std::string>{"+ A"});
    EXPECT_EQ(g_editor.shown[1], (std::vector<std::string>{"- A", "    B"}));
    EXPECT_EQ(g_editor.modes, (std::vector<int32_t>{48, -1, 2}));
    EXPECT_EQ(m_list->select[0].open, 1) << "open branches stay open for the next showing";
}

TEST_F(TreeSelectTest, ClosingABranchClosesTheBranchesBelowIt)
{
    zo_winbox_addtreeselect(m_list, 1, "A", -1);
    zo_winbox_addtreeselect(m_list, 2, "B", 1);
    zo_winbox_addtreeselect(m_list, 3, "C", 2);
    zo_winbox_addtreeselect(m_list, 4, "E", -1);
    // open A, open B, close A, open A again, then a line past the outline, then close
    g_editor.picks = {{0, 0}, {2, 1}, {1, 0}, {0, 0}, {0, 9}};
    EXPECT_EQ(zo_winbox_treeselect(m_list, "Tree", nullptr, nullptr, 5, 6), -1);
    const std::vector<std::vector<std::string>> expected = {
        {"+ A", "  E"},          {"- A", "  + B", "  E"}, {"- A", "  - B", "      C", "  E"},
        {"+ A", "  E"},          {"- A", "  + B", "  E"}, // B was closed with A
        {"- A", "  + B", "  E"},
    };
    EXPECT_EQ(g_editor.shown, expected);
}

// An empty or null list answers before any editor opens, so nothing is recorded. Closing the
// editor gives the same -1 after one showing, and in each case id keeps its 5.
TEST_F(TreeSelectTest, NothingToShowOrNoPickAnswersMinusOne)
{
    int32_t id = 5;
    EXPECT_EQ(zo_winbox_treeselect(m_list, "Tree", &id, nullptr, -1, -1), -1) << "empty list";
    EXPECT_TRUE(g_editor.shown.empty());
    EXPECT_EQ(zo_winbox_treeselect(nullptr, "Tree", &id, nullptr, -1, -1), -1);
    EXPECT_EQ(zo_winbox_addtreeselect(nullptr, 1, "A", -1), -1);

    zo_winbox_addtreeselect(m_list, 1, "A", -1);
    EXPECT_EQ(zo_winbox_treeselect(m_list, "Tree", &id, nullptr, -1, -1), -1) << "closed";
    EXPECT_EQ(id, 5);
    EXPECT_EQ(g_editor.shown.size(), 1u);
}

TEST_F(TreeSelectTest, HooksReplaceTheTreeOperations)
{
    // Added before the hook goes in, so the real list holds one entry. The count checked below
    // stays at 1 because the hook's answer 9 replaces the insertion altogether.
    zo_winbox_addtreeselect(m_list, 1, "A", -1);
    zo_plugin_callbackinsert("zo_winbox_addtreeselectcb", (zo_tfunction)&winboxHook);
    g_winboxhook.answer = 9;
    EXPECT_EQ(zo_winbox_addtreeselect(m_list, 3, "hooked", 1), 9);
    EXPECT_EQ(g_winboxhook.slot[0], (uintptr_t)m_list);
    EXPECT_EQ((int32_t)g_winboxhook.slot[1], 3);
    EXPECT_STREQ((const char *)g_winboxhook.slot[2], "hooked");
    EXPECT_EQ((int32_t)g_winboxhook.slot[3], 1);
    EXPECT_EQ(zo_winbox_getnbtreeselect(m_list), 1);

    g_winboxhook = WinboxHookCall();
    g_winboxhook.answer = 6;
    // Slot 2 carries the id: what the hook leaves there is copied to the caller's variable after
    // it returns.
    g_winboxhook.outslot = 2;
    g_winboxhook.outvalue = 44;
    zo_plugin_callbackinsert("zo_winbox_treeselectcb", (zo_tfunction)&winboxHook);
    int32_t id = 0;
    char text[512] = "";
    EXPECT_EQ(zo_winbox_treeselect(m_list, "Tree", &id, text, 7, 8), 6);
    EXPECT_EQ(id, 44);
    EXPECT_EQ(g_winboxhook.slot[3], (uintptr_t)text);
    EXPECT_EQ((int32_t)g_winboxhook.slot[4], 7);
    EXPECT_EQ((int32_t)g_winboxhook.slot[5], 8);
    EXPECT_TRUE(g_editor.shown.empty());

    static zo_twinboxtreeselect hostlist;
    // The reset also puts outslot back to -1; otherwise the hook would go on writing 44 into slot
    // 2 during the close.
    g_winboxhook = WinboxHookCall();
    g_winboxhook.answer = 0;
    zo_plugin_callbackinsert("zo_winbox_closetreeselectcb", (zo_tfunction)&winboxHook);
    zo_winbox_closetreeselect(&hostlist);
    EXPECT_EQ(g_winboxhook.count, 1);
    EXPECT_EQ(g_winboxhook.slot[0], (uintptr_t)&hostlist);
    // Without this the close in TearDown would go to the hook as well, and m_list would not really
    // be closed.
    zo_plugin_callbackdelete(zo_plugin_callbackgetnamedfunction("zo_winbox_closetreeselectcb"));
}

// The script function guards its list argument itself: a null list adds one error report and
// answers 0, where the direct call answers -1. Results for the script come back in the argument
// slots, here the id of B in slot 2 and its level in slot 4.
TEST_F(TreeSelectTest, ScriptFunctionsReportANullList)
{
    zo_winbox_ginstall(nullptr);
    zo_winbox_addtreeselect(m_list, 1, "A", -1);
    zo_winbox_addtreeselect(m_list, 2, "B", 1);
    int32_t reports = zotest::errorCount();
    EXPECT_EQ(zotest::callInt("zo_winbox_addtreeselect", {nullptr, 1, (const void *)"x", -1}), 0);
    EXPECT_EQ(zotest::errorCount(), reports + 1);
    EXPECT_EQ(zotest::callInt("zo_winbox_getnbtreeselect", {(void *)m_list}), 2);
    zotest::callInt("zo_winbox_gettreeselect", {(void *)m_list, 1, 0, (const void *)"", 0});
    EXPECT_EQ(zotest::slotInt(2), 2);
    EXPECT_EQ(zotest::slotInt(4), 1);

    // Made and closed through the script functions, so it is separate from m_list, which TearDown
    // closes.
    zo_twinboxtreeselect *other =
        (zo_twinboxtreeselect *)zotest::callVoid("zo_winbox_createtreeselect");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(zo_winbox_getnbtreeselect(other), 0);
    zotest::callInt("zo_winbox_closetreeselect", {(void *)other});
}
