// The project's lists in the base editor's record: scripts with their flags, texts,
// cursor and object code, editor fields and graphs by index, the script selector's
// entries, and the working directory; through the natives and their script bindings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/data/zo_field.h"
#include "engine/data/zo_texteditor.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_plugin.h"
#include "tests/support/zo_testscript.h"
#include "tests/support/zo_testwinbox.h"
#include "tools/desktop/zo_grapheditor.h"
#include "tools/editors/zo_baseed.h"

namespace
{

std::vector<std::string> g_entries; // what the script selector offered
std::string g_title;
// Index that chooseentry answers for the selector; -1 stands for a closed one. SetUp does not
// reset it, so a test that opens the selector sets it first.
int32_t g_answer = -1;

// Parameter 1 holds the entry's text; it is copied into a std::string, so the test can compare it
// after the selector call has ended.
int32_t addselect()
{
    g_entries.push_back((const char *)zo_plugin_callbackgetvoidparameter(1));
    return 0;
}

// Takes the place of the selector dialog: it keeps the title from parameter 0 and answers at once,
// so no test waits for a user. An empty g_title afterwards means that nothing was asked.
int32_t chooseentry()
{
    g_title = (const char *)zo_plugin_callbackgetvoidparameter(0);
    return g_answer;
}

class BaseEditorProjectTest : public ::testing::Test
{
protected:
    zotest::WinboxRun run;

    // The assertion comes first because the callbacks can only be registered once the engine run
    // is installed. The recorded entries and title are cleared since they are globals that outlive
    // a single test.
    void SetUp() override
    {
        ASSERT_TRUE(run.installed());
        zo_plugin_callbackinsert("zo_winbox_addselectcb", (zo_tfunction)&addselect);
        zo_plugin_callbackinsert("zo_winbox_selectcb", (zo_tfunction)&chooseentry);
        g_entries.clear();
        g_title.clear();
    }
    void TearDown() override
    {
        // what a test leaves in the lists goes, so no block outlives the engine
        while (zo_baseed_getnbbasic() > 0)
            zo_baseed_deletebasic(0);
        // Index 0 is deleted each round because the later entries move down into it; the loop ends
        // as each delete lowers the count.
        while (zo_baseed_getnbfield() > 0)
            zo_baseed_deleteindexedfield(0);
        while (zo_baseed_getnbgrapheditor() > 0)
            zo_baseed_deleteindexedgrapheditor(0);
    }
    // Object code given to a script is later freed by the editor itself, in deletebasic or
    // basicfreeobject, so the block has to come from the engine's allocator and not from new or
    // malloc.
    static void *block(int32_t size) { return zo_mem_clearallocdebug(size, __FILE__, __LINE__); }
};

} // namespace

TEST_F(BaseEditorProjectTest, ScriptsAreAddedNamedFoundByNameAndRemovedInOrder)
{
    EXPECT_EQ(zo_baseed_getindexedbasic(0), nullptr) << "an empty list answers null";
    // For scripts, index -1 means that the selector is to ask which one to delete. Had it opened,
    // chooseentry would have filled g_title.
    zo_baseed_deletebasic(-1);
    EXPECT_TRUE(g_title.empty()) << "an empty list asks nothing";

    for (int32_t i = 0; i < 3; i++)
        zo_baseed_insertbasic();
    ASSERT_EQ(zo_baseed_getnbbasic(), 3);
    EXPECT_STREQ(zo_winbox_texteditorgetname(zo_baseed_getindexedbasic(2)), "New basic");
    // Looks straight into the record, before any setter has run, to pin down the state a new
    // script starts with: no flags, an empty level and no object code.
    const zo_tbaseedbasic &cell = ptr_tbaseed->basic[1];
    EXPECT_EQ(cell.flags, 0);
    EXPECT_STREQ(cell.level, "");
    EXPECT_EQ(cell.objectsize, 0);
    EXPECT_EQ(cell.object, nullptr);

    zo_winbox_texteditorsetname(zo_baseed_getindexedbasic(0), "Garden");
    // Differs from script 0 only in case, so the lookup of "garden" below matches both and shows
    // that the lower index wins.
    zo_winbox_texteditorsetname(zo_baseed_getindexedbasic(1), "GARDEN");
    zo_winbox_texteditorsetname(zo_baseed_getindexedbasic(2), "Shed");
    EXPECT_EQ(zo_baseed_getnamedbasic("garden"), zo_baseed_getindexedbasic(0))
        << "the first of two names differing in case";
    EXPECT_EQ(zo_baseed_getnamedbasic("pond"), nullptr);
    // Kept before the delete, so the script can be recognised by its address once its index has
    // changed from 2 to 1.
    zo_ttexteditor *shed = zo_baseed_getindexedbasic(2);

    // deleting frees the object code too (the leak checker sees it otherwise); the
    // later scripts move down
    zo_baseed_basicsetobject(1, 16, block(16));
    zo_baseed_deletebasic(1);
    ASSERT_EQ(zo_baseed_getnbbasic(), 2);
    // Of Garden, GARDEN and Shed the middle one is gone: the same text object now sits one place
    // lower, moved and not copied.
    EXPECT_EQ(zo_baseed_getindexedbasic(1), shed);
    zo_baseed_deletebasic(5); // outside: ignored
    EXPECT_EQ(zo_baseed_getnbbasic(), 2);
}

TEST_F(BaseEditorProjectTest, TheSelectorMarksChangedScriptsAndAnswersTheirIndex)
{
    zo_baseed_insertbasic();
    zo_baseed_insertbasic();
    zo_winbox_texteditorsetname(zo_baseed_getindexedbasic(0), "Pond");
    zo_winbox_texteditorsetname(zo_baseed_getindexedbasic(1), "Hedge");
    // Only Hedge gets the recompile flag, so only its entry may carry the mark in the selector.
    zo_baseed_basicsetflagrecompile(1);
    zo_ttexteditor *pond = zo_baseed_getindexedbasic(0);

    // The selector's answer is used as the script index: 1 is Hedge, and Pond has to be what
    // remains.
    g_answer = 1;
    zo_baseed_deletebasic(-1);
    EXPECT_EQ(g_title, "Select basic to delete");
    ASSERT_EQ(g_entries.size(), 2u);
    EXPECT_EQ(g_entries[0], "Pond");
    // The name is padded with spaces to 59 characters before the mark: 5 letters and 54 spaces,
    // then "(*)", which makes 62 characters. Pond has no mark and so gets no padding either.
    EXPECT_EQ(g_entries[1], "Hedge" + std::string(59 - 5, ' ') + "(*)");
    ASSERT_EQ(zo_baseed_getnbbasic(), 1);
    // Comparing the pointer, not the name, proves that the script left over is the very object
    // inserted first.
    EXPECT_EQ(zo_baseed_getindexedbasic(0), pond);

    g_answer = -1; // closed: nothing happens
    zo_baseed_deletebasic(-1);
    EXPECT_EQ(zo_baseed_getnbbasic(), 1);
}

TEST_F(BaseEditorProjectTest, FlagAccessorsTouchTheirOwnBitOnly)
{
    // One row per flag: its three accessors and the bit they are expected to use, so the same
    // steps run for every flag.
    struct Case {
        const char *name;
        void (*set)(int32_t);
        void (*reset)(int32_t);
        int32_t (*get)(int32_t);
        int32_t bit;
    };
    // The precompiled header flag has one setter taking 1 or 0 instead of a set and reset pair.
    // The two lambdas adapt it; they capture nothing, which is what lets them convert to plain
    // function pointers.
    const Case cases[] = {
        {"compile", zo_baseed_basicsetflagcompile, zo_baseed_basicresetflagcompile,
         zo_baseed_basicgetflagcompile, 1},
        {"recompile", zo_baseed_basicsetflagrecompile, zo_baseed_basicresetflagrecompile,
         zo_baseed_basicgetflagrecompile, 2},
        {"autosave", zo_baseed_basicsetflagautosave, zo_baseed_basicresetflagautosave,
         zo_baseed_basicgetflagautosave, 4},
        {"precompiled header", [](int32_t i) { zo_baseed_basicsetflagprecompiledheader(i, 1); },
         [](int32_t i) { zo_baseed_basicsetflagprecompiledheader(i, 0); },
         zo_baseed_basicgetflagprecompiledheader, 8},
    };
    zo_baseed_insertbasic();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Sets every one of the low eight bits except the tested one. For bit 2 that is 0xF0 | 13
        // = 0xFD; the setter must give 0xFF and the reset 0xFD again, so a touched neighbour bit
        // shows up.
        ptr_tbaseed->basic[0].flags = 0xF0 | (15 & ~c.bit);
        EXPECT_EQ(c.get(0), 0);
        c.set(0);
        // The getter answers 1 and not the bit's own value, which matters for the flags at 2, 4
        // and 8.
        EXPECT_EQ(c.get(0), 1);
        EXPECT_EQ(ptr_tbaseed->basic[0].flags, 0xFF);
        c.reset(0);
        EXPECT_EQ(c.get(0), 0);
        EXPECT_EQ(ptr_tbaseed->basic[0].flags, 0xF0 | (15 & ~c.bit)) << "the other bits stay";
        // The list holds one script, so index 1 is just past its end and -1 just before it;
        // neither may reach a cell.
        c.set(1); // outside the list: nothing, and the getter answers 0
        EXPECT_EQ(c.get(1), 0);
        EXPECT_EQ(c.get(-1), 0);
    }
}

TEST_F(BaseEditorProjectTest, TextsCursorAndObjectCodeThroughTheBindings)
{
    // Empties the callback list, SetUp's hooks included, before ginstall registers the bindings
    // that callInt and callVoid look up by name. This is why chooseentry has to be inserted again
    // afterwards.
    zo_plugin_callbackfree();
    zo_baseed_ginstall(nullptr);
    zo_plugin_callbackinsert("zo_winbox_selectcb", (zo_tfunction)&chooseentry);
    EXPECT_EQ(zotest::callInt("zo_baseed_insertbasic"), 0);
    EXPECT_EQ(zotest::callInt("zo_baseed_getnbbasic"), 1);

    // Names of the set and get bindings for one text, with the native getter that serves as the
    // cross-check.
    struct Text {
        const char *set, *get;
        char *(*native)(int32_t);
    };
    const Text texts[] = {
        {"zo_baseed_basicsetlevel", "zo_baseed_basicgetlevel", zo_baseed_basicgetlevel},
        {"zo_baseed_basicsetvuxname", "zo_baseed_basicgetvuxname", zo_baseed_basicgetvuxname},
        {"zo_baseed_basicsetlocation", "zo_baseed_basicgetlocation", zo_baseed_basicgetlocation},
    };
    for (const Text &t : texts) {
        SCOPED_TRACE(t.set);
        EXPECT_EQ(zotest::callInt(t.set, {0, (const void *)"orchard.vux"}), 0);
        EXPECT_STREQ(t.native(0), "orchard.vux");
        // The addresses are compared: the binding hands out the cell's buffer itself and no copy,
        // so a later set changes what the caller sees through the pointer.
        EXPECT_EQ(zotest::callVoid(t.get, {0}), (void *)t.native(0)) << "the cell's own text";
        EXPECT_EQ(zotest::callVoid(t.get, {3}), nullptr);
    }
    // a text longer than the cell's buffer is cut to 511 characters
    std::string longtext(700, 'x');
    zo_baseed_basicsetlevel(0, longtext.c_str());
    EXPECT_EQ(std::strlen(zo_baseed_basicgetlevel(0)), 511u);

    EXPECT_EQ(zotest::callInt("zo_baseed_basicsetpos", {0, 12, 34}), 0);
    // The binding writes its results back into the parameter slots: slot 0 is the script index,
    // slots 1 and 2 receive the two values.
    zotest::callInt("zo_baseed_basicgetpos", {0, 0, 0});
    EXPECT_EQ(zotest::slotInt(1), 12);
    EXPECT_EQ(zotest::slotInt(2), 34);
    // No script 9 exists. The slots start at 5 so that the test can tell outputs set to 0 from
    // outputs left untouched.
    zotest::callInt("zo_baseed_basicgetpos", {9, 5, 5});
    EXPECT_EQ(zotest::slotInt(1), 0);
    EXPECT_EQ(zotest::slotInt(2), 0);

    // From basicsetobject on, the block belongs to the script; the test keeps the address only to
    // compare it and must not free it.
    void *code = block(24);
    EXPECT_EQ(zotest::callInt("zo_baseed_basicsetobject", {0, 24, code}), 0);
    zotest::callInt("zo_baseed_basicgetobject", {0, 0, nullptr});
    EXPECT_EQ(zotest::slotInt(1), 24);
    EXPECT_EQ(zotest::slotVoid(2), code);
    EXPECT_EQ(zotest::callInt("zo_baseed_basicfreeobject", {0}), 0);
    zo_baseed_basicfreeobject(0); // nothing left: no second free
    // Both variables start with values that differ from the expected ones, so the getter has to
    // write size and pointer even when no object code is left.
    int32_t size = -1;
    void *left = code;
    zo_baseed_basicgetobject(0, &size, &left);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(left, nullptr);

    // setindexedbasic packs the new text and leaves the old one to the caller
    zo_ttexteditor *old = zo_baseed_getindexedbasic(0);
    // The new text is given a name and a line before it is handed over, so that the list receives
    // a text with content to pack.
    zo_ttexteditor *text = zo_winbox_texteditornew();
    zo_winbox_texteditorsetname(text, "Orchard");
    zo_winbox_texteditorinsertline(text, "print \"apples\"", -1, -1, -1);
    EXPECT_EQ(zotest::callInt("zo_baseed_setindexedbasic", {0, (void *)text}), 0);
    EXPECT_EQ(zotest::callVoid("zo_baseed_getindexedbasic", {0}), (void *)text);
    // The name was set as "Orchard"; finding it as "ORCHARD" shows that the lookup ignores case
    // through the binding too.
    EXPECT_EQ(zotest::callVoid("zo_baseed_getnamedbasic", {(const void *)"ORCHARD"}), (void *)text);
    EXPECT_EQ(text->level, 2) << "kept packed";
    // The replaced text is no longer in the list, so TearDown would not reach it. The new one now
    // belongs to the list and is deleted there.
    zo_winbox_texteditorfree(old);
    zo_plugin_callbackfree();
}

TEST_F(BaseEditorProjectTest, FieldsAndGraphsByIndex)
{
    zo_plugin_callbackfree();
    zo_baseed_ginstall(nullptr);
    zotest::callInt("zo_baseed_insertfield");
    zotest::callInt("zo_baseed_insertfield");
    ASSERT_EQ(zotest::callInt("zo_baseed_getnbfield"), 2);
    zo_tfield *first = zo_baseed_getindexedfield(0);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(zo_field_getnamedkeyvalue(first, "baseed_field"), "No name");
    // The name key is the only one a new field has; the project's text file later uses it as the
    // reference name.
    EXPECT_EQ(zo_field_getnbkey(first), 1);
    EXPECT_EQ(zotest::callVoid("zo_baseed_getindexedfield", {1}),
              (void *)zo_baseed_getindexedfield(1));
    // With two fields the valid indices are 0 and 1, so an index equal to the count already
    // answers null.
    EXPECT_EQ(zotest::callVoid("zo_baseed_getindexedfield", {2}), nullptr);

    // set stores the pointer without freeing the one it replaces
    zo_tfield *replaced = zo_baseed_getindexedfield(1);
    // Once stored, this field is owned by the list and goes with it in TearDown; only the one it
    // replaces is freed by hand.
    zo_tfield *second = zo_field_new();
    EXPECT_EQ(zotest::callInt("zo_baseed_setindexedfield", {1, (void *)second}), 0);
    EXPECT_EQ(zo_baseed_getindexedfield(1), second);
    zo_field_free(replaced); // still a whole field: the caller's to free
    // Deleting index 0 frees the first field and moves the second down, so the pointer in first
    // must not be used from here on.
    zotest::callInt("zo_baseed_deleteindexedfield", {0});
    ASSERT_EQ(zo_baseed_getnbfield(), 1);
    EXPECT_EQ(zo_baseed_getindexedfield(0), second);
    // Unlike deletebasic, where -1 opens the selector, the field list simply ignores it.
    zotest::callInt("zo_baseed_deleteindexedfield", {-1});
    EXPECT_EQ(zo_baseed_getnbfield(), 1);

    zotest::callInt("zo_baseed_insertgrapheditor");
    zotest::callInt("zo_baseed_insertgrapheditor");
    ASSERT_EQ(zotest::callInt("zo_baseed_getnbgrapheditor"), 2);
    zo_tgrapheditor *g0 = zo_baseed_getindexedgrapheditor(0);
    zo_tgrapheditor *g1 = zo_baseed_getindexedgrapheditor(1);
    EXPECT_STREQ(zo_grapheditor_getname(g0), "No name");
    EXPECT_EQ(zotest::callVoid("zo_baseed_getindexedgrapheditor", {1}), (void *)g1);
    // The graphs follow the same ownership rule as the fields: setting an index stores the
    // pointer, and the replaced graph is left to the caller.
    zo_tgrapheditor *other = zo_grapheditor_new();
    zotest::callInt("zo_baseed_setindexedgrapheditor", {0, (void *)other});
    EXPECT_EQ(zo_baseed_getindexedgrapheditor(0), other);
    zo_grapheditor_free(g0); // replaced, so the caller's
    // Frees the graph stored in place of g0, after which g1 moves from index 1 to index 0.
    zotest::callInt("zo_baseed_deleteindexedgrapheditor", {0});
    ASSERT_EQ(zo_baseed_getnbgrapheditor(), 1);
    EXPECT_EQ(zo_baseed_getindexedgrapheditor(0), g1);
    // Only index 0 is left, so 1 lies just outside the list and must leave the count alone.
    zotest::callInt("zo_baseed_deleteindexedgrapheditor", {1});
    EXPECT_EQ(zo_baseed_getnbgrapheditor(), 1);
    zo_plugin_callbackfree();
}

std::vector<std::string> g_directories; // what the driver was asked to make current

// Records the path from parameter 0 instead of changing the directory, so the test can check the
// request alone.
int32_t setcurrentdirectory()
{
    g_directories.push_back((const char *)zo_plugin_callbackgetvoidparameter(0));
    return 0;
}

TEST_F(BaseEditorProjectTest, TheWorkingDirectoryIsRememberedAndGoneTo)
{
    zo_plugin_callbackfree();
    zo_baseed_ginstall(nullptr);
    zo_plugin_callbackinsert("zo_driver_setcurrentdirectorycb", (zo_tfunction)&setcurrentdirectory);
    // SetUp clears the selector's records but not this list, so the test empties it itself.
    g_directories.clear();
    zo_baseed_projectgotoworkingdirectory(); // empty: nothing asked
    EXPECT_TRUE(g_directories.empty());

    zotest::callInt("zo_baseed_projectsetworkingdirectory", {(const void *)"/games/orchard"});
    // The getter answers the record's own buffer, so the pointer stays the same while its text
    // changes with the next set.
    EXPECT_EQ(zotest::callVoid("zo_baseed_projectgetworkingdirectory"),
              (void *)ptr_tbaseed->workingdirectory);
    EXPECT_STREQ(zo_baseed_projectgetworkingdirectory(), "/games/orchard");
    EXPECT_EQ(zotest::callInt("zo_baseed_projectgotoworkingdirectory"), 0);
    ASSERT_EQ(g_directories.size(), 1u);
    EXPECT_EQ(g_directories[0], "/games/orchard");
    // Puts the path back to what this test relies on at its own start, where going to the
    // directory must ask nothing.
    zo_baseed_projectsetworkingdirectory("");
    zo_plugin_callbackfree();
}
