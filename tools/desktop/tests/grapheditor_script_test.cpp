// Graph script bindings: the names bound with their kinds, null objects reported, the
// picture setters' ranges and clamps, colours, lookups by name and address, links
// refused to the node itself, and release callbacks that must be registered functions.
#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "engine/data/zo_field.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/script/zo_vub.h"
#include "engine/script/zo_vubtools.h"
#include "engine/script/zo_vubwrap.h"
#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testdriver.h"
#include "tests/support/zo_testscript.h"
#include "tools/desktop/zo_grapheditor.h"

namespace
{

// Objects handed to release, in call order. SetUp empties the list before each test, so a test can
// compare its whole content and catch a second call as well as a wrong object.
std::vector<void *> g_released;
// Stands in for an owner's clean-up function. SetUp registers it by address, which is what lets
// zo_grapheditor_setparentclass accept it in the last test.
void release(void *object)
{
    g_released.push_back(object);
}

class GraphScriptTest : public ::testing::Test
{
protected:
    zotest::DriverRun driver;
    // Owned by the fixture and freed in TearDown. A test that frees the graph itself must set this
    // back to null, or the graph would be freed twice.
    zo_tgrapheditor *g = nullptr;

    void SetUp() override
    {
        zo_vub_install();
        zo_vubtools_registerplugincallback();
        zo_plugin_callbackinsert("release", (zo_tfunction)&release);
        zotest::captureConsole();
        g_released.clear();
        // three pictures, two references, three nodes, two events
        g = zo_grapheditor_new();
        // The names must differ: inserting a picture whose name is already in the list replaces
        // that picture, and the tests count on the indexes 0, 1 and 2.
        for (const char *name : {"a", "b", "c"})
            zo_grapheditor_insertbitmap(g, zo_bitmap_create(name, 1, 1, 8));
        for (int32_t i = 0; i < 2; i++)
            zo_grapheditor_insertref(g);
        // Only the second reference gets a type, in mixed case, so that a lookup must pass over
        // the first one and ignore letter case to find it.
        std::strcpy(g->ref[1].type, "Rose");
        for (int32_t i = 0; i < 3; i++)
            zo_grapheditor_insertnode(g);
        for (int32_t i = 0; i < 2; i++)
            zo_grapheditor_insertevent(g);
    }
    void TearDown() override
    {
        // The graph may be null here, when the test has already freed it.
        zo_grapheditor_free(g);
        zo_plugin_callbackfree();
        zo_vub_install();
    }
};

} // namespace

// Checks the table against the plugin registry in both directions: a row with a function must be
// registered under its own name with that same address, and a row without one must not be
// registered. The last checks then require that there are no rows without a function.
TEST_F(GraphScriptTest, TheTableBindsEveryBuiltNameWithItsKind)
{
    int32_t count = 0;
    const zo_tvubreg *table = zo_grapheditor_scripttable(&count);
    // Fixed on purpose: a row added to or taken from the table must be matched here, and also in
    // the count of 28 below if its kind is ZO_VUBREG_VOID.
    ASSERT_EQ(count, 100);
    int32_t pointers = 0, built = 0;
    std::string notbuilt;
    for (int32_t i = 0; i < count; i++) {
        pointers += table[i].kind == ZO_VUBREG_VOID;
        if (table[i].function) {
            built++;
            zo_tplugincallback *entry = zo_plugin_callbackgetnamedfunction(table[i].name);
            ASSERT_NE(entry, nullptr) << table[i].name << " is registered";
            // Both sides are cast to a plain address because the two function pointers need not
            // have the same declared type.
            EXPECT_EQ((void *)entry->function, (void *)table[i].function) << table[i].name;
        } else {
            notbuilt += std::string(" ") + table[i].name;
            EXPECT_EQ(zo_plugin_callbackgetnamedfunction(table[i].name), nullptr);
        }
    }
    EXPECT_EQ(pointers, 28);
    // Printed on success too, so the test log shows the number of unbound rows even when it is 0.
    std::cout << "graph rows without a function (" << count - built << "):" << notbuilt << "\n";
    EXPECT_EQ(notbuilt, "");
    // Ties the installer to the table: the number of names it registers must equal the number of
    // rows that carry a function.
    EXPECT_EQ(zotest::namesRegisteredBy(&zo_grapheditor_ginstall), built);
}

// Calls bindings with a null where an object is expected. Five of them must each add one error,
// the others must stay silent, and all of them must answer 0 or null.
TEST_F(GraphScriptTest, NullObjectsAreReportedAndChangeNothing)
{
    // Errors are compared with this starting count, so any counted before the test do not matter.
    const int32_t errors = zotest::errorCount();
    const int32_t before = zo_plugin_callbackgetnbfunction();
    EXPECT_EQ(zotest::callInt("zo_grapheditor_ginstall", {nullptr}), 0);
    EXPECT_EQ(zo_plugin_callbackgetnbfunction(), before) << "registers nothing";
    EXPECT_EQ(zotest::callInt("zo_grapheditor_setname", {nullptr, "x"}), 0);
    // A value the call would hardly write by itself, so finding it afterwards shows that the slot
    // was left alone.
    int32_t out = -7;
    EXPECT_EQ(zotest::callInt("zo_grapheditor_nodegetpos", {nullptr, out, out}), 0);
    EXPECT_EQ(zotest::slotInt(1), -7) << "out arguments stay unwritten";
    // The graph is valid and only the node is null: one missing object is enough for a report.
    EXPECT_EQ(zotest::callInt("zo_grapheditor_nodesetbitmap", {(void *)g, nullptr, 1}), 0);
    EXPECT_EQ(zotest::callInt("zo_grapheditor_getrefindex", {(void *)g, nullptr}), 0);
    EXPECT_EQ(zotest::errorCount(), errors + 5);
    // the "no report" rows
    EXPECT_EQ(zotest::callInt("zo_grapheditor_nodeisparent", {nullptr, nullptr, nullptr}), 0);
    EXPECT_EQ(zotest::callInt("zo_grapheditor_save", {nullptr, "empty.grp"}), 0);
    // The eight bytes are the chunk's four-letter tag and its four-byte size, with no payload
    // after them.
    EXPECT_EQ(zo_file_getsize("empty.grp"), 8) << "a null graph is an empty GRPH chunk";
    // The empty chunk reads back as no graph, and the unchanged error count below shows that this
    // is not treated as a failure.
    EXPECT_EQ(zotest::callVoid("zo_grapheditor_load", {"empty.grp"}), nullptr);
    EXPECT_EQ(zotest::callInt("zo_grapheditor_geteventindex", {(void *)g, nullptr}), 0);
    EXPECT_EQ(zotest::errorCount(), errors + 5);
    zo_file_kill("empty.grp");
}

// Each case calls a binding by its script name and then reads the affected member straight from
// the graph. The cases share one graph and run in order, so a later one sees what earlier ones
// left: the two refused links must leave the count at 0 for the last case to reach exactly 1.
TEST_F(GraphScriptTest, ElementRules)
{
    void *graph = g;
    void *node0 = &g->node[0];
    void *event0 = zo_grapheditor_getindexedevent(g, 0);
    struct Case {
        const char *what;
        const char *name;
        std::vector<zotest::SlotArg> args;
        // Points at the member to check, so its value is read after the call and not when the
        // table is built.
        const int32_t *field;
        int32_t expected;
    };
    // With three pictures the valid indexes are 0 to 2. An event's index is clamped, so 99 becomes
    // 2 and -5 becomes -1, while a node or the background falls back to -1 for an index past the
    // end. Colours differ as well: an event turns 300 into 255 and -5 into 0, but a node keeps -5.
    const Case cases[] = {
        {"event picture above the list",
         "zo_grapheditor_eventsetbitmap",
         {graph, event0, 99},
         &zo_grapheditor_getindexedevent(g, 0)->bitmap,
         2},
        {"event picture below -1",
         "zo_grapheditor_eventsetbitmap",
         {graph, event0, -5},
         &zo_grapheditor_getindexedevent(g, 0)->bitmap,
         -1},
        {"node picture out of range",
         "zo_grapheditor_nodesetbitmap",
         {graph, node0, 99},
         &g->node[0].bitmap,
         -1},
        {"node picture in range",
         "zo_grapheditor_nodesetbitmap",
         {graph, node0, 2},
         &g->node[0].bitmap,
         2},
        {"background picture out of range",
         "zo_grapheditor_setbackgroundbitmap",
         {graph, 3},
         &g->bitmap,
         -1},
        {"event colour clamped",
         "zo_grapheditor_eventsetcolor",
         {event0, 300, -5, 128, 255},
         &zo_grapheditor_getindexedevent(g, 0)->color[0],
         255},
        {"event colour clamped (red)",
         "zo_grapheditor_eventsetcolor",
         {event0, 300, -5, 128, 255},
         &zo_grapheditor_getindexedevent(g, 0)->color[1],
         0},
        {"node colour stored as given",
         "zo_grapheditor_nodesetcolor",
         {node0, 300, -5, 128, 255},
         &g->node[0].color[1],
         -5},
        {"link to the node itself",
         "zo_grapheditor_nodeinsertlink",
         {graph, node0, 0},
         &g->node[0].nblink,
         0},
        {"link past the last node",
         "zo_grapheditor_nodeinsertlink",
         {graph, node0, 3},
         &g->node[0].nblink,
         0},
        {"link to node 2",
         "zo_grapheditor_nodeinsertlink",
         {graph, node0, 2},
         &g->node[0].nblink,
         1},
    };
    for (const Case &c : cases) {
        // Slots a case does not fill stay 0.
        zotest::SlotArg a[5] = {0, 0, 0, 0, 0};
        for (size_t i = 0; i < c.args.size(); i++)
            a[i] = c.args[i];
        // The number of arguments has to be written out in each call, so the switch covers the
        // lengths the table uses: 2, 3 and 5. A case with four arguments would be passed with an
        // extra 0.
        switch (c.args.size()) {
        case 2:
            zotest::callInt(c.name, {a[0], a[1]});
            break;
        case 3:
            zotest::callInt(c.name, {a[0], a[1], a[2]});
            break;
        default:
            zotest::callInt(c.name, {a[0], a[1], a[2], a[3], a[4]});
            break;
        }
        EXPECT_EQ(*c.field, c.expected) << c.what;
    }
    // with no picture, an event's index clamps to -1
    zo_grapheditor_freebitmap(g);
    // The list is empty now, so its last index is 0 - 1 = -1, and 5 is clamped down to that.
    zotest::callInt("zo_grapheditor_eventsetbitmap", {graph, event0, 5});
    EXPECT_EQ(zo_grapheditor_getindexedevent(g, 0)->bitmap, -1);
}

TEST_F(GraphScriptTest, LookupsByNameAndAddress)
{
    // Matches the type "Rose" whatever the case of its letters.
    EXPECT_EQ(zotest::callVoid("zo_grapheditor_getnamedref", {(void *)g, "rOSE"}),
              (void *)&g->ref[1]);
    EXPECT_EQ(zotest::callVoid("zo_grapheditor_getnamedref", {(void *)g, "tulip"}), nullptr);
    EXPECT_EQ(zotest::callInt("zo_grapheditor_getrefindex", {(void *)g, (void *)&g->ref[1]}), 1);
    // Its address lies outside the graph's reference array.
    int foreign = 0;
    EXPECT_EQ(zotest::callInt("zo_grapheditor_getrefindex", {(void *)g, (void *)&g->ref[0]}), 0);
    // An address that is not in the list answers 0, the same number as the first reference, so the
    // result alone does not tell the two apart.
    EXPECT_EQ(zotest::callInt("zo_grapheditor_getrefindex", {(void *)g, (void *)&foreign}), 0);
    EXPECT_EQ(zotest::callVoid("zo_grapheditor_getnamedbitmap", {(void *)g, "B"}),
              (void *)g->bitmaps[1]);
    EXPECT_EQ(zotest::callInt("zo_grapheditor_getbitmapindex", {(void *)g, (void *)g->bitmaps[2]}),
              2);
    // Three nodes have the indexes 0 to 2, so 3 is the first one outside.
    EXPECT_EQ(zotest::callVoid("zo_grapheditor_getindexednode", {(void *)g, 3}), nullptr);
    // the text setters copy in, the getters hand the element's own text out
    zotest::callInt("zo_grapheditor_nodesetname", {(void *)&g->node[2], "Pond"});
    EXPECT_EQ(zotest::callVoid("zo_grapheditor_getnamednode", {(void *)g, "pond"}),
              (void *)&g->node[2]);
    // Compares addresses, not text: the getter must return the node's own buffer and not a copy.
    EXPECT_EQ(zotest::callVoid("zo_grapheditor_nodegetname", {(void *)&g->node[2]}),
              (void *)g->node[2].name);
    // the event list emptied stays usable
    zotest::callInt("zo_grapheditor_freeevent", {(void *)g});
    EXPECT_EQ(zotest::callInt("zo_grapheditor_getnbevent", {(void *)g}), 0);
    zotest::callInt("zo_grapheditor_insertevent", {(void *)g});
    EXPECT_EQ(zotest::callInt("zo_grapheditor_getnbevent", {(void *)g}), 1);
    // positions and colours come back through the out arguments
    void *event = zotest::callVoid("zo_grapheditor_getindexedevent", {(void *)g, 0});
    ASSERT_EQ(event, (void *)zo_grapheditor_getindexedevent(g, 0));
    zotest::callInt("zo_grapheditor_eventsetpos", {event, 12, -3});
    // The two zeros only reserve slots 1 and 2 for the answers; slot 0 holds the event.
    zotest::callInt("zo_grapheditor_eventgetpos", {event, 0, 0});
    EXPECT_EQ(zotest::slotInt(1), 12);
    EXPECT_EQ(zotest::slotInt(2), -3);
}

// A registered address is stored and called when the graph is freed; an unknown one is reported
// and replaced by null, so freeing that graph calls nothing.
TEST_F(GraphScriptTest, ReleaseCallbackMustBeARegisteredFunction)
{
    // Only its address is used, as an owner that can be recognised in the release list.
    int owner = 0;
    zotest::callInt("zo_grapheditor_setparentclass", {(void *)g, (void *)&owner, (void *)&release});
    EXPECT_EQ(g->callback, &release);
    EXPECT_EQ(zotest::callVoid("zo_grapheditor_getparentclass", {(void *)g}), (void *)&owner);
    zo_grapheditor_free(g);
    g = nullptr;
    // Exactly one entry: the callback ran once and was given the owner, not the graph.
    EXPECT_EQ(g_released, std::vector<void *>{&owner});
    EXPECT_TRUE(zotest::consoleLines().empty()) << zotest::consoleText();

    zo_tgrapheditor *other = zo_grapheditor_new();
    zotest::callInt("zo_grapheditor_setparentclass",
                    {(void *)other, (void *)&owner, (void *)(uintptr_t)0x12345});
    EXPECT_EQ(other->callback, nullptr) << "stored as none";
    EXPECT_TRUE(zotest::consoleSaw(
        "zo_grapheditor_setparentclass() error: [0x12345] callback is not a registered function"))
        << zotest::consoleText();
    zo_grapheditor_free(other); // calling 0x12345 here would end the test program
    // Still the single entry from the first graph, so freeing the second one did not reach
    // release.
    EXPECT_EQ(g_released.size(), 1u);
}
