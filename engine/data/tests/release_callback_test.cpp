// Release callbacks handed to the engine by scripts (the setparentclass bindings): a
// registered function is kept and called when the record goes; any other value is
// refused with a message, stored as none and never called.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/zo_field.h"
#include "engine/data/zo_hashtable.h"
#include "engine/data/zo_treenode.h"
#include "engine/data/zo_xarray.h"
#include "engine/kernel/zo_memarray.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/script/zo_vub.h"
#include "engine/script/zo_vubcallback.h"
#include "engine/script/zo_vubtools.h"
#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testdriver.h"
#include "tests/support/zo_testscript.h"

namespace
{

// Holds the wrapper of each release() call in call order. It is shared by all tests of the file,
// so whoever compares its contents has to clear it first.
std::vector<void *> &released()
{
    static std::vector<void *> wrappers;
    return wrappers;
}

void release(void *wrapper)
{
    released().push_back(wrapper);
}

class ReleaseCallback : public ::testing::Test
{
protected:
    // As a member it is built before SetUp runs and destroyed after TearDown, so the driver is
    // there for all engine calls of a test.
    zotest::DriverRun driver;

    void SetUp() override
    {
        zo_vub_install();
        zo_vubtools_registerplugincallback();
        // This entry is what makes release() acceptable to the bindings: without it the address
        // would be refused like an arbitrary number.
        zo_plugin_callbackinsert("release", (zo_tfunction)&release);
        zotest::captureConsole();
        released().clear();
    }
    void TearDown() override { zo_vub_install(); }
};

// One binding: makes a record, answers the callback stored in it, frees it.
struct Binding {
    // Used twice: as the script function to call and as the start of the expected refusal message.
    const char *name;
    // Chooses between callVoid and callInt in setparent(), by whether the script function answers
    // a value.
    bool answersvoid;
    void *(*make)();
    // Reads the record's field directly, so the tests see what was kept and not just what the
    // script call answered.
    void *(*stored)(void *record);
    void (*free)(void *record);
    // When false, the kept callback is still checked, but not what freeing the record calls;
    // zo_memarray is the one binding with false.
    bool callsonfree;
};

// The lambdas capture nothing, which is what lets them convert to the plain function pointers of
// Binding. A new binding needs only a row here to run through both tests.
const Binding bindings[] = {
    {"zo_treenode_setparentclass", false, [] { return (void *)zo_treenode_new(); },
     [](void *r) { return (void *)((zo_ttreenode *)r)->callback; },
     [](void *r) { zo_treenode_free((zo_ttreenode *)r); }, true},
    {"zo_hashtable_setparentclass", false, [] { return (void *)zo_hashtable_new8(); },
     [](void *r) { return (void *)((zo_thashtable *)r)->callback; },
     [](void *r) { zo_hashtable_free((zo_thashtable *)r); }, true},
    {"zo_xarray_setparentclass", true,
     [] { return (void *)zo_xarray_newarraydebug(4, __FILE__, __LINE__); },
     [](void *r) { return (void *)((zo_txarray *)r)->callback; },
     [](void *r) { zo_xarray_freedebug((zo_txarray *)r, __FILE__, __LINE__); }, true},
    {"zo_field_setparentclass", false, [] { return (void *)zo_field_new(); },
     [](void *r) { return (void *)((zo_tfield *)r)->callback; },
     [](void *r) { zo_field_free((zo_tfield *)r); }, true},
    {"zo_memarray_setparentclass", false, [] { return (void *)zo_memarray_new(8, 4); },
     [](void *r) { return (void *)((zo_tmemarray *)r)->callback; },
     [](void *r) { zo_memarray_free((zo_tmemarray *)r); }, false},
    {"zo_vub_setparentclass", false,
     [] { return (void *)zo_vub_insertclass(zo_vub_newclass("Owned")); },
     [](void *r) { return (void *)((zo_tvub *)r)->deletecb; },
     [](void *r) { zo_vub_free((zo_tvub *)r); }, true},
};

// All the script functions take the record, the wrapper and the callback in this order. An int
// answer is dropped, since the tests judge by the stored field and the console.
void setparent(const Binding &b, void *record, void *wrapper, void *callback)
{
    if (b.answersvoid)
        zotest::callVoid(b.name, {record, wrapper, callback});
    else
        zotest::callInt(b.name, {record, wrapper, callback});
}

TEST_F(ReleaseCallback, RegisteredCallbackIsKeptAndCalled)
{
    int owner = 0;
    for (const Binding &b : bindings) {
        SCOPED_TRACE(b.name);
        released().clear();
        void *record = b.make();
        ASSERT_NE(record, nullptr);
        // The wrapper is an opaque address that comes back to release() unread, so the address of
        // a local int will do.
        setparent(b, record, &owner, (void *)&release);
        EXPECT_EQ(b.stored(record), (void *)&release);
        b.free(record);
        if (b.callsonfree) {
            // Comparing the whole vector checks two things at once: that there was exactly one
            // call, and that it got this wrapper.
            EXPECT_EQ(released(), std::vector<void *>{&owner});
        }
    }
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(zotest::consoleLines().empty()) << zotest::consoleLines().front();
}

TEST_F(ReleaseCallback, ArbitraryValueIsRefusedAndNeverCalled)
{
    int owner = 0;
    for (const Binding &b : bindings) {
        SCOPED_TRACE(b.name);
        zotest::consoleLines().clear();
        void *record = b.make();
        ASSERT_NE(record, nullptr);
        setparent(b, record, &owner, (void *)(uintptr_t)0x12345);
        EXPECT_EQ(b.stored(record), nullptr) << "stored as none";
        // An ASSERT, because the next check reads element 0 and must not run on an empty list.
        ASSERT_EQ(zotest::consoleLines().size(), 1u);
        EXPECT_EQ(zotest::consoleLines()[0],
                  std::string(b.name) +
                      "() error: [0x12345] callback is not a registered function");
        b.free(record); // calling 0x12345 here would end the test program
    }
    // The list is not cleared within the loop, so this one check covers the frees of all the
    // bindings.
    EXPECT_TRUE(released().empty());
}

TEST_F(ReleaseCallback, ModuleRegistrationsCountWithoutTheCallbackRegistry)
{
    zo_tplugincallback *entry = zo_plugin_callbackgetnamedfunction("zo_str_copy");
    ASSERT_NE(entry, nullptr);
    // The address is copied out before the registry is freed, so that nothing below has to read
    // the entry afterwards.
    void *wrapper = (void *)entry->function;
    zo_plugin_callbackfree();
    // The registry is empty by now, so a yes can only come from another table. release() was known
    // to the registry alone, through SetUp, and is therefore refused by the next check.
    EXPECT_EQ(zo_vub_isregisteredfunction(wrapper), 1) << "found in the string module's table";
    EXPECT_EQ(zo_vub_isregisteredfunction((void *)&release), 0) << "no longer in the registry";
    EXPECT_EQ(zo_vub_isregisteredfunction(nullptr), 0);
    EXPECT_EQ(zo_vub_isregisteredfunction((char *)wrapper + 1), 0) << "inside, not at, a function";
    EXPECT_EQ(zo_plugin_callbackgetnbfunction(), 0) << "the lookup registers nothing";
}

} // namespace
