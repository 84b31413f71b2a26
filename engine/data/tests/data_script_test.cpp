// Script wrappers of the data modules (strings, 16-bit strings, containers, arrays,
// lists, hash tables, tree nodes), run from the callback registry as a plug-in runs
// them: native answers, by-reference results in the slots, null objects reported.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/data/zo_array.h"
#include "engine/data/zo_hashtable.h"
#include "engine/data/zo_list.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_treenode.h"
#include "engine/data/zo_unicode.h"
#include "engine/data/zo_xarray.h"
#include "engine/script/zo_vubtools.h"
#include "tests/support/zo_testdriver.h"
#include "tests/support/zo_testscript.h"

namespace
{

using zotest::callFloat;
using zotest::callInt;
using zotest::callVoid;
using zotest::errorCount;
using zotest::slotInt;
using zotest::slotVoid;

// Calls the data modules' script functions by name and checks the answer, the object touched and
// the values left in the argument slots. The fixture makes a DriverRun and then registers the
// plug-in callbacks, which puts the names in place for the calls. Objects made through one wrapper
// are handed to the next, and some results are compared with a direct native call. Slots belong to
// the latest call, so they are read before another wrapper runs.
class DataScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        run = new zotest::DriverRun();
        zo_vubtools_registerplugincallback();
    }
    void TearDown() override { delete run; }
    zotest::DriverRun *run = nullptr;
};

// Runs an int wrapper whose object argument is null: it must report once and answer the value.
void expectrefused(const char *name, std::initializer_list<zotest::SlotArg> args, int32_t answer)
{
    // Only the difference counts, so errors reported earlier in the test do not matter, while a
    // silent refusal or a double report both fail.
    int32_t before = errorCount();
    EXPECT_EQ(callInt(name, args), answer) << name;
    EXPECT_EQ(errorCount(), before + 1) << name << " reports the null object";
}

TEST_F(DataScriptTest, EachModuleRegistersItsNames)
{
    struct Case {
        const char *module;
        void (*ginstall)(zo_tvub *);
        int32_t names;
    };
    const Case cases[] = {
        {"zo_str", &zo_str_ginstall, 49},          {"zo_unicode", &zo_unicode_ginstall, 49},
        {"zo_xarray", &zo_xarray_ginstall, 62},    {"zo_array", &zo_array_ginstall, 44},
        {"zo_list", &zo_list_ginstall, 10},        {"zo_hashtable", &zo_hashtable_ginstall, 15},
        {"zo_treenode", &zo_treenode_ginstall, 21}};
    for (const Case &c : cases)
        EXPECT_EQ(zotest::namesRegisteredBy(c.ginstall), c.names) << c.module;
}

TEST_F(DataScriptTest, Strings)
{
    // One buffer is carried through the steps, so a check can rest on the text left by an earlier
    // one: hello, then hello world, then hello there.
    char buffer[512] = "";
    EXPECT_EQ(callInt("zo_str_copy", {buffer, "hello"}), 0);
    EXPECT_STREQ(buffer, "hello");
    EXPECT_EQ(callInt("zo_str_append", {buffer, " world"}), 0);
    EXPECT_STREQ(buffer, "hello world");
    EXPECT_EQ(callInt("zo_str_getsize", {"abc"}), 3);
    EXPECT_EQ(callInt("zo_str_find", {buffer, "world"}), zo_str_find(buffer, "world"));
    EXPECT_EQ(callInt("zo_str_cmpcase", {"ABC", "abc"}), 0);
    EXPECT_EQ(callFloat("zo_str_dectofloat", {"2.5"}), 2.5f);
    EXPECT_EQ(callInt("zo_str_dectolong", {"-12"}), -12);
    // The answer 6 is the offset at which world starts in hello world, not a count of
    // replacements.
    EXPECT_EQ(callInt("zo_str_replace", {buffer, "world", "there"}), 6);
    EXPECT_STREQ(buffer, "hello there");
    callInt("zo_str_inttohex", {buffer, 255});
    EXPECT_STREQ(buffer, "0x000000ff");
    // The expected text ends in other digits than the literal and pins the conversion's own
    // arithmetic, so a change to that arithmetic shows here.
    callInt("zo_str_floattodec", {buffer, 123.456f});
    EXPECT_STREQ(buffer, "123.45601");
    char name[512];
    EXPECT_EQ(callInt("zo_str_getfileextension", {name, "dir/file.vub"}), 0);
    zo_str_getfileextension(buffer, "dir/file.vub");
    EXPECT_STREQ(name, buffer);

    // refused null buffers: -1 for the copying and appending forms, 0 for the others
    expectrefused("zo_str_copy", {nullptr, "x"}, -1);
    expectrefused("zo_str_appendfloat", {nullptr, 1.0f}, -1);
    expectrefused("zo_str_getfilename", {nullptr, "a/b"}, -1);
    expectrefused("zo_str_getchar", {nullptr, 0}, 0);
    expectrefused("zo_str_ucase", {nullptr}, 0);
}

TEST_F(DataScriptTest, SixteenBitStrings)
{
    char16_t text[512];
    char16_t pattern[512];
    zo_str_convertunicode(text, "garden hose");
    zo_str_convertunicode(pattern, "hose");
    // Counting from 0, garden takes units 0 to 5 and the space unit 6, so hose starts at 7.
    EXPECT_EQ(callInt("zo_unicode_find", {text, pattern}), 7);
    EXPECT_EQ(callInt("zo_unicode_getsize", {text}), 11);
    char16_t copy[512];
    EXPECT_EQ(callInt("zo_unicode_copy", {copy, text}), 0);
    EXPECT_EQ(zo_unicode_cmp(copy, text), 0);
    char back[512];
    EXPECT_EQ(callInt("zo_unicode_convertstr", {back, copy}), 0);
    EXPECT_STREQ(back, "garden hose");

    // a null first pointer of a search answers 0, a null second -1; most others -1
    expectrefused("zo_unicode_find", {nullptr, pattern}, 0);
    expectrefused("zo_unicode_find", {text, nullptr}, -1);
    expectrefused("zo_unicode_middle", {nullptr, text, 0, 2}, 0);
    expectrefused("zo_unicode_copy", {copy, nullptr}, -1);
    expectrefused("zo_unicode_getchar", {nullptr, 0}, 0);
    // expectrefused goes through callInt, so a wrapper with a float answer has its error count
    // checked by hand.
    int32_t before = errorCount();
    EXPECT_EQ(callFloat("zo_unicode_dectofloat", {nullptr}), -1.0f);
    EXPECT_EQ(errorCount(), before + 1);
}

TEST_F(DataScriptTest, GeneralContainer)
{
    // An 8-byte cell holds two 4-byte values, at byte offsets 0 and 4; the calls below fill both
    // halves.
    void *x = callVoid("zo_xarray_newarray", {8});
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(callInt("zo_xarray_gettype", {x}), 0);
    void *cell = callVoid("zo_xarray_insertcellend", {x});
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(callInt("zo_xarray_getnbcell", {x}), 1);
    callInt("zo_xarray_setcellint32", {x, 0, 4, 77});
    EXPECT_EQ(callInt("zo_xarray_getcellint32", {x, 0, 4}), 77);
    // Reading through the returned pointer shows that the offset counts bytes, since offset 4 is
    // element 1 of an int32_t array, and that the pointer leads to the container's own storage.
    EXPECT_EQ(((int32_t *)cell)[1], 77);
    callInt("zo_xarray_setcellfloat", {x, 0, 0, 1.25f});
    EXPECT_EQ(callFloat("zo_xarray_getcellfloat", {x, 0, 0}), 1.25f);
    EXPECT_EQ(callInt("zo_xarray_getcellint32", {x, 5, 0}), 0) << "no such cell";
    EXPECT_EQ(callInt("zo_xarray_getcellindex", {x, cell}), 0);
    expectrefused("zo_xarray_gettype", {nullptr}, 0);
    expectrefused("zo_xarray_getcelllong", {nullptr, 0, 0}, 0);
    expectrefused("zo_xarray_deletecurrentcell", {x, nullptr}, 0);
    EXPECT_EQ(callInt("zo_xarray_getnbcell", {nullptr}), 0) << "silently 0";
    callInt("zo_xarray_free", {x});
}

TEST_F(DataScriptTest, GrowableArrayWritesCountAndCellsBack)
{
    // The arguments are count, cells, cell size and the number of cells wanted; the first two are
    // also results and come back in slots 0 and 1.
    EXPECT_EQ(callInt("zo_array_create", {0, nullptr, 4, 3}), 0);
    int32_t count = slotInt(0);
    void *cells = slotVoid(1);
    EXPECT_EQ(count, 3);
    ASSERT_NE(cells, nullptr);
    void *added = callVoid("zo_array_insertcellend", {count, cells, 4});
    // Both copies are taken again after the insertion, because the count has grown and the cells
    // may now be at another address.
    count = slotInt(0);
    cells = slotVoid(1);
    EXPECT_EQ(count, 4);
    // Three cells of 4 bytes come first, so the new one starts 12 bytes in.
    EXPECT_EQ(added, (uint8_t *)cells + 12);
    callInt("zo_array_setcellint", {count, cells, 4, 3, 0, 9});
    EXPECT_EQ(callInt("zo_array_getcellint", {count, cells, 4, 3, 0}), 9);
    EXPECT_EQ(callInt("zo_array_getcellint", {count, cells, 4, 4, 0}), 0) << "index out of range";
    EXPECT_EQ(callVoid("zo_array_getcellend", {count, cells, 4, 0}), added);
    callInt("zo_array_free", {count, cells, 4});
    EXPECT_EQ(slotInt(0), 0);
    EXPECT_EQ(slotVoid(1), nullptr);
    // Compared with the accepted call at the top, only the last argument differs, 0 cells instead
    // of 3, so that is what is refused and not the null cells pointer.
    expectrefused("zo_array_create", {0, nullptr, 4, 0}, -1);
    EXPECT_EQ(slotInt(0), 0) << "arguments unchanged";
}

TEST_F(DataScriptTest, ListsTakeTheFirstNodeByReference)
{
    // The nodes live on the stack and start zeroed, with no links; the list functions only join
    // them, so nothing is freed.
    zo_tlist a{}, b{}, c{};
    zo_tlist *head = &a;
    int payload;
    callInt("zo_list_setpointer", {&a, &payload});
    EXPECT_EQ(callVoid("zo_list_getpointer", {&a}), &payload);
    callInt("zo_list_add", {head, &b});
    EXPECT_EQ(slotVoid(0), &b) << "the new first node comes back in argument 0";
    // The call cannot change this local variable, so the new head has to be fetched from the slot;
    // the list is now b, a, and c goes in behind a next.
    head = (zo_tlist *)slotVoid(0);
    callInt("zo_list_addnext", {&a, &c});
    EXPECT_EQ(callVoid("zo_list_getnext", {head}), &a);
    EXPECT_EQ(callVoid("zo_list_getnext", {&a}), &c);
    expectrefused("zo_list_add", {nullptr, &c}, 0);
    expectrefused("zo_list_getnext", {nullptr}, 0);
}

TEST_F(DataScriptTest, HashTablesAndTreeNodes)
{
    void *table = callVoid("zo_hashtable_new8");
    ASSERT_NE(table, nullptr);
    int payload;
    EXPECT_EQ(callInt("zo_hashtable_insertcell", {table, 5, &payload}), 0);
    EXPECT_EQ(callInt("zo_hashtable_getnbcell", {table, 5}), 1);
    EXPECT_EQ(callVoid("zo_hashtable_getpointer", {table, 5, 0}), &payload);
    expectrefused("zo_hashtable_getnbcell", {nullptr, 5}, 0);
    callInt("zo_hashtable_free", {table});

    void *root = callVoid("zo_treenode_new");
    ASSERT_NE(root, nullptr);
    void *child = callVoid("zo_treenode_insertnode", {root});
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(callVoid("zo_treenode_getparent", {child}), root);
    callInt("zo_treenode_settype", {child, 6});
    EXPECT_EQ(callInt("zo_treenode_gettype", {child}), 6);
    expectrefused("zo_treenode_isparent", {nullptr, child}, 0);
    // Only the root is freed; the child hangs below it and must not be used after this.
    callInt("zo_treenode_free", {root});
}

} // namespace
