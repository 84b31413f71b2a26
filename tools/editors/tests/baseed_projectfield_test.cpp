// The project's editor fields as templates of actors' fields (merging, importing,
// copying to actors, updating key lists, editing) and its graphs (copy, edit, delete),
// with hooked selectors and field window.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_texteditor.h"
#include "engine/kernel/zo_plugin.h"
#include "tests/support/zo_testscript.h"
#include "tests/support/zo_testwinbox.h"
#include "tools/desktop/zo_grapheditor.h"
#include "tools/editors/zo_baseed.h"
#include "tools/editors/zo_baseed_projectscript.h"

namespace
{

using Lines = std::vector<std::string>;

// State shared between a test and the hook functions, which take no arguments and so can reach it
// only as a global. SetUp resets it, and a test resets it again between steps to drop old titles
// and entries.
struct Hooks {
    Lines entries;
    Lines titles;
    // Taken from the front, one for each selector shown. An empty queue answers -1, which closes
    // the selector, so loops that keep asking come to an end.
    std::deque<int32_t> answers;
    int32_t fieldwindows = 0;
    std::string fieldtitle;
    bool tree = false;
    // A plain function pointer, so just lambdas without captures fit. Null leaves the field as it
    // was passed in.
    void (*edit)(zo_tfield *) = nullptr;
};
Hooks g;

// Records the text of an entry as it is added to a selector. Entries of successive selectors run
// together in one list, in the order they were offered.
int32_t addselect()
{
    g.entries.push_back((const char *)zo_plugin_callbackgetvoidparameter(1));
    return 0;
}

// Stands in for the modal selector: records its title and returns the next queued index at once.
int32_t chooseentry()
{
    g.titles.push_back((const char *)zo_plugin_callbackgetvoidparameter(0));
    if (g.answers.empty())
        return -1;
    int32_t a = g.answers.front();
    g.answers.pop_front();
    return a;
}

// Stands in for the field window. It applies the test's edit in place and returns the same field,
// as if the user had changed it and closed the window.
void *fieldwindow()
{
    g.fieldwindows++;
    zo_tfield *field = (zo_tfield *)zo_plugin_callbackgetvoidparameter(0);
    g.fieldtitle = (const char *)zo_plugin_callbackgetvoidparameter(1);
    // Whether a pick tree was passed is all that is kept; its contents are not looked at.
    g.tree = zo_plugin_callbackgetvoidparameter(2) != nullptr;
    if (g.edit)
        g.edit(field);
    return field;
}

struct Key {
    std::string name, value;
    int32_t id;
    // Exact on name case and on the whole id, so a test can tell whether a merge replaced "a" by
    // "A" or left the id alone. The key's type is not compared.
    bool operator==(const Key &o) const { return name == o.name && value == o.value && id == o.id; }
};
using Keys = std::vector<Key>;

// Found by gtest through the argument's namespace; a failed comparison then prints keys as A=ta#0
// instead of raw bytes.
void PrintTo(const Key &k, std::ostream *os)
{
    *os << k.name << "=" << k.value << "#" << k.id;
}

// Builds a field with the given keys in order. The id is set in a second step on the last index,
// where the key just inserted is expected. The caller has to free the field or hand it on.
zo_tfield *makefield(const Keys &keys)
{
    zo_tfield *f = zo_field_new();
    for (const Key &k : keys) {
        zo_field_insertkey(f, k.name.c_str(), k.value.c_str(), "");
        zo_field_setindexedkeyid(f, zo_field_getnbkey(f) - 1, k.id);
    }
    return f;
}

// Copies the keys out in their order, so a comparison covers position as well as content and does
// not depend on the field afterwards.
Keys keysof(zo_tfield *f)
{
    Keys out;
    for (int32_t i = 0; i < zo_field_getnbkey(f); i++)
        out.push_back({zo_field_getindexedkeyname(f, i), zo_field_getindexedkeyvalue(f, i),
                       zo_field_getindexedkeyid(f, i)});
    return out;
}

// Gives each test an empty base with one model and replaces the selector and field window by the
// hooks above, so no test waits for input.
class ProjectFieldTest : public ::testing::Test
{
protected:
    // As a member it is built before SetUp and destroyed after TearDown, so it outlives the base
    // and the lists freed there.
    zotest::WinboxRun run;
    zo_tbase *base = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(run.installed());
        g = Hooks{};
        zo_plugin_callbackinsert("zo_winbox_addselectcb", (zo_tfunction)&addselect);
        zo_plugin_callbackinsert("zo_winbox_selectcb", (zo_tfunction)&chooseentry);
        // The inner cast names fieldwindow's own type, since it returns a pointer and not an
        // int32_t; the ampersand takes its address and is no bitwise operator.
        zo_plugin_callbackinsert("zo_winbox_fieldcb", (zo_tfunction)(void *(*)()) & fieldwindow);
        base = zo_base_new();
        zo_base_insertmodel(base, "tree");
    }
    void TearDown() override
    {
        zo_base_free(base);
        // Templates and graphs belong to the editor and not to the base, so they are removed
        // separately. Deleting index 0 until the count is 0 stays valid as the list shrinks.
        while (zo_baseed_getnbfield() > 0)
            zo_baseed_deleteindexedfield(0);
        while (zo_baseed_getnbgrapheditor() > 0)
            zo_baseed_deleteindexedgrapheditor(0);
    }
    // An actor whose own field holds keys (none: no field).
    zo_tactor *actor(const char *name, const Keys *keys)
    {
        zo_base_insertactor(base, name, 0, 0, 0, 0, 0, 0, 0);
        // The new actor is fetched as the last one in the base, so the order of actor() calls
        // gives the indexes the tests use. Null keys leave it without a field, which is not the
        // same as a field with no keys.
        zo_tactor *a = zo_base_getindexedactor(base, zo_base_getnbactor(base) - 1);
        if (keys)
            zo_actor_setfield(a, makefield(*keys));
        return a;
    }
    // Adds a template holding exactly the given keys and returns its index, the last one.
    static int32_t addtemplate(const Keys &keys)
    {
        zo_baseed_insertfield();
        int32_t i = zo_baseed_getnbfield() - 1;
        // The field made by zo_baseed_insertfield comes with a reference of its own, "No name", so
        // it is freed and replaced whole instead of being extended.
        zo_field_free(zo_baseed_getindexedfield(i));
        zo_baseed_setindexedfield(i, makefield(keys));
        return i;
    }
};

} // namespace

TEST_F(ProjectFieldTest, MergingAddsOrOverwritesByTheKeysIdBit)
{
    // The two ids select opposite rules. A, with id 0, overwrites a key the actor has but is not
    // added when missing; B, with id 1, is added when missing but leaves an existing key alone.
    const Keys templ = {{"A", "ta", 0}, {"B", "tb", 1}};
    struct Case {
        const char *what;
        Keys actor, expect;
    };
    // An overwrite takes name, value and id from the template: id 4 becomes 0 in the first case
    // and "a" becomes "A" in the third. Names match without regard to case.
    const Case cases[] = {
        {"only A: A overwritten, B added", {{"A", "aa", 4}}, {{"A", "ta", 0}, {"B", "tb", 1}}},
        {"only B: B kept, A not added", {{"B", "bb", 6}}, {{"B", "bb", 6}}},
        {"other case of a name",
         {{"a", "aa", 0}, {"b", "bb", 0}},
         {{"A", "ta", 0}, {"b", "bb", 0}}},
        {"empty", {}, {{"B", "tb", 1}}},
    };
    // One template serves all cases, so a merge that altered it would also upset the cases after
    // it.
    zo_tfield *t = makefield(templ);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        zo_tfield *f = makefield(c.actor);
        zo_baseed_mergefield(f, t);
        EXPECT_EQ(keysof(f), c.expect);
        zo_field_free(f);
    }
    EXPECT_EQ(keysof(t), templ) << "the template is unchanged";
    zo_field_free(t);
}

TEST_F(ProjectFieldTest, UpdatingBringsReferringActorsKeysInLineWithTheTemplate)
{
    addtemplate({{"baseed_field", "Apple", 0}, {"A", "ta", 0}, {"B", "tb", 0}});
    // P and X are not in the template and must go, B is missing and must come, and A keeps the
    // actor's own value. The reference matches "Apple" in another case and keeps its spelling.
    Keys pax = {{"baseed_field", "APPLE", 0}, {"P", "p", 0}, {"A", "mine", 0}, {"X", "x", 0}};
    zo_tactor *referring = actor("one", &pax);
    // Refers to a template that does not exist, so even its P, which the Apple template lacks,
    // stays.
    Keys other = {{"baseed_field", "Pear", 0}, {"P", "p", 0}};
    zo_tactor *unrelated = actor("two", &other);
    actor("three", nullptr);
    Keys bare = {{"baseed_field", "apple", 0}};
    zo_tactor *short_ = actor("four", &bare);

    zo_baseed_updatefield(base);
    EXPECT_EQ(keysof(zo_actor_getfield(short_)),
              (Keys{{"baseed_field", "apple", 0}, {"A", "ta", 0}, {"B", "tb", 0}}))
        << "missing keys inserted at their places, the last one at the end";
    EXPECT_EQ(keysof(zo_actor_getfield(referring)),
              (Keys{{"baseed_field", "APPLE", 0}, {"A", "mine", 0}, {"B", "tb", 0}}));
    EXPECT_EQ(keysof(zo_actor_getfield(unrelated)), other);
    EXPECT_EQ(zo_actor_getfield(zo_base_getindexedactor(base, 2)), nullptr);

    zo_baseed_updatefield(nullptr); // nothing for a null base
}

TEST_F(ProjectFieldTest, CopyingToActorsMarksReferencesAndMergesOrCopies)
{
    // A has id 0 and N id 1, so a merge adds N where it is missing but changes A only where it
    // exists.
    addtemplate({{"baseed_field", "Apple", 0}, {"A", "ta", 0}, {"N", "new", 1}});
    Keys ref = {{"baseed_field", "aPPle", 0}, {"A", "aa", 0}};
    zo_tactor *one = actor("one", &ref);
    zo_tactor *bare = actor("bare", nullptr);
    Keys ref2 = {{"baseed_field", "apple", 0}};
    zo_tactor *two = actor("two", &ref2);

    // the template (entry 1), then the bare actor (entry 2), then closed
    g.answers = {1, 2, -1};
    // Entry 0 in both lists is the "all" line, which shifts the rest by one: entry 1 is template 0
    // and entry 2 is actor 1, "bare". The actor list comes back after a copy until it is closed.
    zo_baseed_copyfieldtoactor(base);
    ASSERT_EQ(g.titles, (Lines{"Select field to copy", "Select actor to copy field to",
                               "Select actor to copy field to"}));
    // Two field entries and four actor entries make six; the list offered the second time may add
    // more, hence at least.
    ASSERT_GE(g.entries.size(), 6u);
    EXPECT_EQ(g.entries[0], "!Copy to all fields to all referenced actors!");
    EXPECT_EQ(g.entries[1], "Apple");
    EXPECT_EQ(g.entries[2], "!Copy to all referenced actors!");
    EXPECT_EQ(g.entries[3], "one (*)") << "a reference in other case";
    EXPECT_EQ(g.entries[4], "bare");
    EXPECT_EQ(g.entries[5], "two (*)");
    // A whole copy and no merge: A arrives although its id 0 would keep a merge from adding it.
    EXPECT_EQ(keysof(zo_actor_getfield(bare)),
              (Keys{{"baseed_field", "Apple", 0}, {"A", "ta", 0}, {"N", "new", 1}}))
        << "an actor without a field gets a copy";
    EXPECT_EQ(keysof(zo_actor_getfield(one)), ref) << "not chosen: unchanged";

    // every template into every referring actor
    g = Hooks{};
    // Entry 0 of the first list is the line for all fields and all actors, so no actor has to be
    // chosen.
    g.answers = {0};
    zo_baseed_copyfieldtoactor(base);
    EXPECT_EQ(keysof(zo_actor_getfield(one)),
              (Keys{{"baseed_field", "Apple", 0}, {"A", "ta", 0}, {"N", "new", 1}}));
    // This actor never had an A, so the merge leaves it out and adds N alone.
    EXPECT_EQ(keysof(zo_actor_getfield(two)),
              (Keys{{"baseed_field", "Apple", 0}, {"N", "new", 1}}));
}

TEST_F(ProjectFieldTest, ImportingTakesACopyOfTheChosenActorsField)
{
    zo_baseed_insertfield();
    EXPECT_STREQ(zo_baseed_fieldreference(zo_baseed_getindexedfield(0)), "No name");
    Keys own = {{"baseed_field", "Plum", 0}, {"S", "sweet", 3}};
    zo_tactor *a = actor("plum", &own);
    actor("empty", nullptr);
    // These lists have no "all" line, so entry 0 is the first template and the first actor.
    g.answers = {0, 0};
    zo_baseed_importfield(base);
    EXPECT_EQ(g.titles, (Lines{"Select field to import to", "Select actor to copy field from"}));
    EXPECT_EQ(g.entries, (Lines{"No name", "plum", "empty"}));
    // Template and actor must not share one field, or a later edit of the template would change
    // the actor directly.
    ASSERT_NE(zo_baseed_getindexedfield(0), zo_actor_getfield(a)) << "a copy";
    EXPECT_EQ(keysof(zo_baseed_getindexedfield(0)), own);

    g = Hooks{};
    g.answers = {0, 1};
    zo_baseed_importfield(base);
    // Importing from an actor that has no field is not refused: it replaces the template by null.
    EXPECT_EQ(zo_baseed_getindexedfield(0), nullptr) << "an actor without a field";
    // The entries were recorded before this second import took effect, so they show the result of
    // the first: the template is now called Plum and the actor carries the mark.
    EXPECT_EQ(g.entries, (Lines{"Plum", "plum (*)", "empty"})) << "now referred to";
}

TEST_F(ProjectFieldTest, DeletingFieldsAsksAgainUntilClosedOrEmpty)
{
    for (int32_t i = 0; i < 3; i++)
        zo_baseed_insertfield();
    // Each index applies to the list as it has shrunk: 2 is the last of three, then 0 the first of
    // two, then 0 the one left. A fourth question would be answered -1 and show up in the titles.
    g.answers = {2, 0, 0};
    zo_baseed_deletefield();
    EXPECT_EQ(zo_baseed_getnbfield(), 0);
    EXPECT_EQ(g.titles, (Lines{"Select field", "Select field", "Select field"}))
        << "an empty list ends without asking";
}

TEST_F(ProjectFieldTest, EditingAFieldDropsItWhenEmptyAndUpdatesTheActors)
{
    addtemplate({{"baseed_field", "Fig", 0}, {"A", "ta", 0}});
    Keys own = {{"baseed_field", "fig", 0}, {"Z", "z", 0}};
    zo_tactor *a = actor("fig", &own);

    // Adds one key to the template. The actor should then gain B and A and lose its own Z, as in
    // an update.
    g.edit = [](zo_tfield *f) { zo_field_insertkey(f, "B", "tb", ""); };
    // Index 0 goes straight to the field window; the cases below pass -1, which asks the selector
    // first.
    zo_baseed_editfield(base, 0);
    EXPECT_EQ(g.fieldtitle, "Edit field");
    EXPECT_TRUE(g.tree) << "the pick tree of declarations";
    EXPECT_EQ(keysof(zo_actor_getfield(a)),
              (Keys{{"baseed_field", "fig", 0}, {"A", "ta", 0}, {"B", "tb", 0}}))
        << "the actors follow the edited template";

    struct Case {
        const char *what;
        void (*edit)(zo_tfield *);
        int32_t left;
    };
    // All three edits delete every key. What decides whether the template stays is whether a text
    // document or a graph is still attached.
    const Case cases[] = {
        {"keeps a text document",
         [](zo_tfield *f) {
             zo_field_deleteall(f);
             zo_field_settexteditor(f, zo_winbox_texteditornew());
         },
         1},
        {"keeps a graph",
         [](zo_tfield *f) {
             zo_field_deleteall(f);
             zo_field_setgrapheditor(f, zo_grapheditor_new());
         },
         1},
        {"left empty", [](zo_tfield *f) { zo_field_deleteall(f); }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        addtemplate({{"K", "k", 0}});
        g.edit = c.edit;
        // Fig is still template 0, so the one just added is entry 1.
        g.answers = {1};
        zo_baseed_editfield(base, -1);
        EXPECT_EQ(zo_baseed_getnbfield(), 1 + c.left);
        // Removes a template that was kept, so the next case finds its own at index 1 again.
        if (zo_baseed_getnbfield() > 1)
            zo_baseed_deleteindexedfield(1);
    }
}

TEST_F(ProjectFieldTest, GraphsAreCopiedAndDroppedWhenLeftEmpty)
{
    zo_baseed_insertgrapheditor();
    zo_grapheditor_setname(zo_baseed_getindexedgrapheditor(0), "Paths");
    zo_grapheditor_insertnode(zo_baseed_getindexedgrapheditor(0));
    g.answers = {0};
    // -1 asks which graph to copy. The copy is appended at index 1 with the name and the node of
    // the first.
    zo_baseed_copygrapheditor(-1);
    EXPECT_EQ(g.titles, (Lines{"Select grapheditor to copy"}));
    EXPECT_EQ(g.entries, (Lines{"Paths"}));
    ASSERT_EQ(zo_baseed_getnbgrapheditor(), 2);
    EXPECT_NE(zo_baseed_getindexedgrapheditor(1), zo_baseed_getindexedgrapheditor(0));
    EXPECT_STREQ(zo_grapheditor_getname(zo_baseed_getindexedgrapheditor(1)), "Paths");
    EXPECT_EQ(zo_grapheditor_getnbnode(zo_baseed_getindexedgrapheditor(1)), 1);

    // the editor closes with the ended input: a graph with a node stays
    zo_baseed_editgrapheditor(1);
    EXPECT_EQ(zo_baseed_getnbgrapheditor(), 2);
    // Takes the node out of the copy, so closing the editor on it now removes the graph instead of
    // keeping it.
    zo_grapheditor_freenode(zo_baseed_getindexedgrapheditor(1));
    zo_baseed_editgrapheditor(1);
    EXPECT_EQ(zo_baseed_getnbgrapheditor(), 1) << "no node and no reference: removed";
    // Index 5 is past the one graph left. The call must leave the list alone, as the two deletions
    // below count on exactly two graphs.
    zo_baseed_editgrapheditor(5);

    g = Hooks{};
    zo_baseed_insertgrapheditor();
    g.answers = {0, 0};
    zo_baseed_deletegrapheditor();
    EXPECT_EQ(zo_baseed_getnbgrapheditor(), 0);
    EXPECT_EQ(g.titles, (Lines{"Select grapheditor", "Select grapheditor"}));
}

TEST_F(ProjectFieldTest, BindingsReportANullBaseAndDoNothingElse)
{
    // Drops the fixture's hooks. The bindings are then installed on an empty table and the
    // selector hook is added again, so that a selector opened by mistake would leave a title.
    zo_plugin_callbackfree();
    zo_baseed_ginstall(nullptr);
    zo_plugin_callbackinsert("zo_winbox_selectcb", (zo_tfunction)&chooseentry);
    zo_baseed_insertfield();
    for (const char *name :
         {"zo_baseed_importfield", "zo_baseed_copyfieldtoactor", "zo_baseed_updatefield"}) {
        SCOPED_TRACE(name);
        // Taken anew for each call, because the error count is a running total.
        int32_t before = zotest::errorCount();
        EXPECT_EQ(zotest::callInt(name, {nullptr}), 0);
        EXPECT_EQ(zotest::errorCount(), before + 1);
    }
    int32_t before = zotest::errorCount();
    EXPECT_EQ(zotest::callInt("zo_baseed_editfield", {nullptr, 0}), 0);
    EXPECT_EQ(zotest::errorCount(), before + 1);
    EXPECT_TRUE(g.titles.empty()) << "no selector for a null base";
    // This binding takes an index and no base, so it works here: one template becomes two.
    EXPECT_EQ(zotest::callInt("zo_baseed_copyfield", {0}), 0);
    EXPECT_EQ(zo_baseed_getnbfield(), 2);
}
