// Callback registry: insert, find, hook slots, parameter slots, run and nesting,
// iteration, delete and free, libraries and the script registration.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/kernel/zo_plugin.h"
#include "engine/script/zo_vub.h"
#include "engine/script/zo_vubtools.h"
#include "tests/support/zo_testdriver.h"

namespace
{

// A new driver run for each test, so the registry starts empty and hooks inserted by one test do
// not reach the next.
class PluginTest : public ::testing::Test
{
protected:
    void SetUp() override { run = new zotest::DriverRun(); }
    void TearDown() override { delete run; }
    zotest::DriverRun *run = nullptr;
};

// These three return different numbers so that a run tells which function an entry holds.
int32_t one()
{
    return 1;
}
int32_t two()
{
    return 2;
}
int32_t three()
{
    return 3;
}

// Inserting a known name again returns the same entry with its function replaced, so pointers held
// by callers stay valid and run the new function.
TEST_F(PluginTest, ReinsertKeepsEntryAndSlotAndChangesFunction)
{
    zo_tplugincallback *a = zo_plugin_callbackinsert("zo_driver_fileopencb", (zo_tfunction)&one);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(zo_plugin_gethook(ZO_HOOK_zo_driver_fileopencb), a);
    zo_tplugincallback *b = zo_plugin_callbackinsert("zo_driver_fileopencb", (zo_tfunction)&two);
    EXPECT_EQ(b, a);
    EXPECT_EQ(zo_plugin_callbackgetnbfunction(), 1);
    // Run through the first pointer, yet the answer is 2 from the second function.
    EXPECT_EQ(zo_plugin_callbackrunintfunction(a), 2);
    // Delete must also empty the hook slot, or the engine would keep a pointer to an entry that is
    // gone.
    zo_plugin_callbackdelete(a);
    EXPECT_EQ(zo_plugin_gethook(ZO_HOOK_zo_driver_fileopencb), nullptr);
    EXPECT_EQ(zo_plugin_callbackgetnbfunction(), 0);
}

// Name matching minds the case of the first letter only. The hook slot is found for both
// spellings, so two entries compete for it and the latest insert wins.
TEST_F(PluginTest, CapitalFirstLetterMakesASecondEntryThatTakesTheSlot)
{
    zo_tplugincallback *lower =
        zo_plugin_callbackinsert("zo_driver_fileopencb", (zo_tfunction)&one);
    zo_tplugincallback *upper =
        zo_plugin_callbackinsert("ZO_DRIVER_FILEOPENCB", (zo_tfunction)&two);
    EXPECT_NE(upper, lower);
    EXPECT_EQ(zo_plugin_callbackgetnbfunction(), 2);
    EXPECT_EQ(zo_plugin_gethook(ZO_HOOK_zo_driver_fileopencb), upper);
    // Lookup by name does not follow the slot: it still finds the lower-case entry while the slot
    // holds the other one.
    EXPECT_EQ(zo_plugin_callbackgetnamedfunction("zo_driver_fileopencb"), lower);
    // same first letter, other case later on: the same entry
    EXPECT_EQ(zo_plugin_callbackinsert("zo_DRIVER_fileopencb", (zo_tfunction)&three), lower);
    // Reinserting an existing entry takes the slot back as well, although no entry was added.
    EXPECT_EQ(zo_plugin_gethook(ZO_HOOK_zo_driver_fileopencb), lower);
}

TEST_F(PluginTest, NullFunctionChangesNothing)
{
    zo_tplugincallback *a = zo_plugin_callbackinsert("x", (zo_tfunction)&one);
    // A null function is refused with null and the entry keeps its old function, so this is not a
    // way to unregister.
    EXPECT_EQ(zo_plugin_callbackinsert("x", nullptr), nullptr);
    EXPECT_EQ(zo_plugin_callbackrunintfunction(a), 1);
    // For an unknown name the refusal comes without a new entry: the count stays at 1.
    EXPECT_EQ(zo_plugin_callbackinsert("y", nullptr), nullptr);
    EXPECT_EQ(zo_plugin_callbackgetnbfunction(), 1);
}

TEST_F(PluginTest, ParameterSlotsShareOnePointerWideValue)
{
    // The slot keeps raw bits, not a converted number: 1.0f is 0x3F800000 as an IEEE single, which
    // the int getter returns.
    zo_plugin_callbacksetfloatparameter(3, 1.0f);
    EXPECT_EQ(zo_plugin_callbackgetintparameter(3), 0x3F800000);
    EXPECT_EQ(zo_plugin_callbackgetfloatparameter(3), 1.0f);
    int local;
    zo_plugin_callbacksetvoidparameter(4, &local);
    EXPECT_EQ(zo_plugin_callbackgetvoidparameter(4), &local) << "a whole host pointer fits";
    // Slot 4 still holds a whole pointer. Writing -2 leaves 0xFFFFFFFE with zeroes above it, so
    // the value is not sign-extended to pointer width.
    zo_plugin_callbacksetintparameter(4, -2);
    EXPECT_EQ(zo_plugin_callbackgetintparameter(4), -2);
    EXPECT_EQ((uintptr_t)zo_plugin_callbackgetvoidparameter(4), (uintptr_t)0xFFFFFFFEu)
        << "setting an int clears the upper half";
    // Small enough for an int, so the long and int getters must agree on it.
    zo_plugin_callbacksetlongparameter(5, 123456);
    EXPECT_EQ(zo_plugin_callbackgetlongparameter(5), 123456);
    EXPECT_EQ(zo_plugin_callbackgetintparameter(5), 123456);

    // out of range: ignored by setters, neutral from getters
    const int32_t outside[] = {16, -1, 1000};
    // The valid slots are 0 to 15. The casts turn -1 into 4294967295, so an upper bound alone is
    // enough to reject it.
    for (int32_t i : outside) {
        zo_plugin_callbacksetintparameter((uint32_t)i, 9);
        zo_plugin_callbacksetvoidparameter((uint32_t)i, &local);
        EXPECT_EQ(zo_plugin_callbackgetintparameter((uint32_t)i), 0);
        EXPECT_EQ(zo_plugin_callbackgetfloatparameter((uint32_t)i), 0.0f);
        EXPECT_EQ(zo_plugin_callbackgetvoidparameter((uint32_t)i), nullptr);
    }
    // This test inserts no callback, so a hook that is not null could only come from a write
    // outside the parameter slots.
    for (int i = 0; i < ZO_PLUGIN_NBHOOK; i++)
        EXPECT_EQ(ptr_tplugin->hook[i], nullptr) << "no slot overrun";
}

// Callbacks take no arguments here, so the nested entry and the modes seen are passed through
// these globals.
int32_t g_modeinner, g_modeafterinner;
zo_tplugincallback *g_inner;
int32_t inner()
{
    g_modeinner = zo_vub_ispluginargument();
    return 5;
}
// Reads the mode again after the nested run has returned, the moment at which a plain on/off flag
// would already have been cleared.
int32_t outer()
{
    int32_t r = zo_plugin_callbackrunintfunction(g_inner);
    g_modeafterinner = zo_vub_ispluginargument();
    return r + 1;
}

TEST_F(PluginTest, NestedRunKeepsPluginModeUntilTheOuterEnds)
{
    g_inner = zo_plugin_callbackinsert("inner", (zo_tfunction)&inner);
    zo_tplugincallback *o = zo_plugin_callbackinsert("outer", (zo_tfunction)&outer);
    EXPECT_EQ(zo_vub_ispluginargument(), 0);
    // inner answers 5 and outer adds 1.
    EXPECT_EQ(zo_plugin_callbackrunintfunction(o), 6);
    EXPECT_EQ(g_modeinner, 1);
    // The end of the nested run must not leave plugin mode while outer is still running, or outer
    // would read its remaining arguments in the wrong mode.
    EXPECT_EQ(g_modeafterinner, 1);
    // Only the end of the outermost run brings the mode back to what it was before.
    EXPECT_EQ(zo_vub_ispluginargument(), 0);
}

float half()
{
    return 0.5f;
}
int g_marker;
// Returns an address, which needs the full pointer width of the host and would not survive a trip
// through an int.
void *marker()
{
    return &g_marker;
}

// An entry stores its function without a type, so the caller must choose the run form that fits
// the return type. A null entry gives 0, 0.0f or null according to the form.
TEST_F(PluginTest, RunFormsAndTheirNeutralAnswers)
{
    EXPECT_EQ(zo_plugin_callbackrunintfunction(nullptr), 0);
    zo_tplugincallback *f = zo_plugin_callbackinsert("f", (zo_tfunction)&half);
    zo_tplugincallback *v = zo_plugin_callbackinsert("v", (zo_tfunction)&marker);
    EXPECT_EQ(zo_plugin_callbackrunfloatfunction(f), 0.5f);
    EXPECT_EQ(zo_plugin_callbackrunvoidfunction(v), &g_marker);
    EXPECT_EQ(zo_plugin_callbackrunfloatfunction(nullptr), 0.0f);
    EXPECT_EQ(zo_plugin_callbackrunvoidfunction(nullptr), nullptr);
}

// The three entries are visited by index, forwards and backwards, and each step must return the
// entry and fill in its name and function.
TEST_F(PluginTest, IterationVisitsRegistrationOrder)
{
    const char *names[] = {"first", "second", "third"};
    zo_tplugincallback *e[3];
    for (int i = 0; i < 3; i++)
        e[i] = zo_plugin_callbackinsert(names[i], (zo_tfunction)&one);
    char name[512];
    // Starts with a function that none of the entries holds, so finding one afterwards proves that
    // the call wrote it.
    zo_tfunction fn = (zo_tfunction)&two;
    zo_tplugincallback *it = zo_plugin_callbackgetindexedfunction(0, name, &fn);
    for (int i = 0; i < 3; i++) {
        ASSERT_EQ(it, e[i]);
        EXPECT_STREQ(name, names[i]);
        EXPECT_EQ(fn, (zo_tfunction)&one);
        EXPECT_EQ(zo_plugin_callbackgetindex(it), i);
        // The step after the third entry returns null and clears both outputs, so the loop ends
        // with nothing left over from "third".
        it = zo_plugin_callbackgetnextfunction(it, name, &fn);
    }
    EXPECT_EQ(it, nullptr);
    EXPECT_STREQ(name, "") << "outputs cleared at the end";
    EXPECT_EQ(fn, nullptr);
    // This steps backwards from the given entry, not to the end of the list: from the third to the
    // second, and from the first to null.
    EXPECT_EQ(zo_plugin_callbackgetlastfunction(e[2], name, &fn), e[1]);
    EXPECT_EQ(zo_plugin_callbackgetlastfunction(e[0], name, &fn), nullptr);
    EXPECT_EQ(zo_plugin_callbackgetindexedfunction(3, name, &fn), nullptr);
    EXPECT_EQ(zo_plugin_callbackgetindexedfunction(-1, name, &fn), nullptr);
    // An address that is no registry entry gets -1, which keeps it apart from index 0.
    int notanentry;
    EXPECT_EQ(zo_plugin_callbackgetindex((zo_tplugincallback *)&notanentry), -1);
}

TEST_F(PluginTest, RemovedNameStaysRunnableButUnfindable)
{
    zo_tplugincallback *a = zo_plugin_callbackinsert("zo_driver_inkeycb", (zo_tfunction)&one);
    // Only the name goes: the hook slot still points to the entry, so the driver call keeps
    // running it while lookup by name fails.
    zo_plugin_callbackremovename(a);
    EXPECT_EQ(zo_plugin_callbackgetnamedfunction("zo_driver_inkeycb"), nullptr);
    EXPECT_EQ(zo_plugin_gethook(ZO_HOOK_zo_driver_inkeycb), a);
    EXPECT_EQ(zo_driver_inkey(), 1);
    // The nameless entry no longer matches, so this insert makes a new one, which then takes over
    // the slot.
    zo_tplugincallback *b = zo_plugin_callbackinsert("zo_driver_inkeycb", (zo_tfunction)&two);
    EXPECT_NE(b, a);
    EXPECT_EQ(zo_driver_inkey(), 2);
}

// Does nothing; its address serves as a recognisable value for the raw free word.
void anyfree(void *) {}

// Checks the first and last hook slots and the last parameter slot, so a clearing loop that stops
// short or starts late shows.
TEST_F(PluginTest, FreeEmptiesEverythingButTheRawMemoryWords)
{
    zo_plugin_callbackinsert("zo_winbox_systemcb", (zo_tfunction)&one);
    zo_plugin_callbackinsert("zo_driver_extsetvoidcb", (zo_tfunction)&two);
    zo_plugin_callbacksetintparameter(15, 8);
    EXPECT_NE(zo_plugin_gethook(0), nullptr);
    EXPECT_NE(zo_plugin_gethook(ZO_PLUGIN_NBHOOK - 1), nullptr);
    // The real function is kept aside and put back at the end, because the word must be valid
    // again when the driver run is torn down.
    zo_tdriverfreefunction rawfree = ptr_tplugin->rawfree;
    ptr_tplugin->rawfree = &anyfree;
    zo_plugin_callbackfree();
    EXPECT_EQ(zo_plugin_callbackgetnbfunction(), 0);
    EXPECT_EQ(zo_plugin_gethook(0), nullptr);
    EXPECT_EQ(zo_plugin_gethook(ZO_PLUGIN_NBHOOK - 1), nullptr);
    EXPECT_EQ(zo_plugin_callbackgetintparameter(15), 0);
    // The raw memory words have to outlive the registry, since memory is still handed back through
    // them later.
    EXPECT_EQ(ptr_tplugin->rawfree, &anyfree);
    ptr_tplugin->rawfree = rawfree;
}

// No library hooks are inserted here, so the answer comes from the platform: null, and nothing is
// added to the list.
TEST_F(PluginTest, LibrariesAreNotLoadedOnThisPlatform)
{
    EXPECT_EQ(zo_plugin_installlibrary("plugin.so"), nullptr);
    EXPECT_EQ(ptr_tplugin->librarylist, nullptr);
}

// A library supplied through the driver's library hooks.
int g_library;
// Records the order of the calls made by the engine; tests that read it clear it first.
std::vector<std::string> g_libcalls;
zo_texternplugin *g_libtable;
// Keeps the table the engine passes in, so that the test can look at it and libuninstall can hand
// the same one back.
void libinstall(zo_texternplugin *table)
{
    g_libcalls.push_back("install");
    g_libtable = table;
}
zo_texternplugin *libuninstall()
{
    g_libcalls.push_back("uninstall");
    return g_libtable;
}
void libginstall(zo_tvub *)
{
    g_libcalls.push_back("ginstall");
}
// The address of g_library acts as the library handle; the engine passes it on without looking
// inside.
void *hookopen()
{
    return &g_library;
}
// The hook receives its arguments through the parameter slots, with the symbol name in slot 1. An
// unknown name answers null, like a failed symbol lookup.
void *hookget()
{
    std::string name = (const char *)zo_plugin_callbackgetvoidparameter(1);
    if (name == "zo_externplugin_install")
        return (void *)&libinstall;
    if (name == "zo_externplugin_uninstall")
        return (void *)&libuninstall;
    if (name == "zo_externplugin_ginstall")
        return (void *)&libginstall;
    return nullptr;
}
int32_t hookclose()
{
    g_libcalls.push_back("close");
    return 0;
}
// The game's own ginstall callback; its entry in the log shows where it runs relative to the
// library's.
int32_t externginstall()
{
    g_libcalls.push_back("game");
    return 0;
}

// A whole life of a library through the hooks: open, look up the entry points, install, register,
// uninstall and close.
TEST_F(PluginTest, LibraryThroughHooksInstallsRegistersAndUninstalls)
{
    g_libcalls.clear();
    zo_plugin_callbackinsert("zo_driver_openlibrarycb", (zo_tfunction)&hookopen);
    zo_plugin_callbackinsert("zo_driver_getlibrarycb", (zo_tfunction)&hookget);
    zo_plugin_callbackinsert("zo_driver_closelibrarycb", (zo_tfunction)&hookclose);
    // The value returned is the handle from the open hook, which is also stored in the table and
    // later names the library to uninstall.
    EXPECT_EQ(zo_plugin_installlibrary("plugin"), &g_library);
    ASSERT_NE(g_libtable, nullptr);
    EXPECT_EQ(g_libtable->library, &g_library);
    EXPECT_NE(zo_plugin_callbackgetnamedfunction("zo_driver_fileopen"), nullptr)
        << "every engine function is found by name once a library is installed";
    // The callback is inserted after the library, yet it is logged before the library's ginstall:
    // the order comes from zo_plugin_ginstall, not from registration.
    zo_plugin_callbackinsert("zo_externplugin_ginstallcb", (zo_tfunction)&externginstall);
    zo_plugin_ginstall(nullptr);
    zo_plugin_uninstalllibrary(&g_library);
    EXPECT_EQ(ptr_tplugin->librarylist, nullptr);
    // The library's uninstall has to run before the close, as its code may not be called once the
    // handle is closed.
    std::vector<std::string> expected = {"install", "game", "ginstall", "uninstall", "close"};
    EXPECT_EQ(g_libcalls, expected);
}

// Used as the lookup hook, it makes every entry point missing.
void *nolibrary()
{
    return nullptr;
}

TEST_F(PluginTest, LibraryMissingAnEntryPointIsClosedAndSkipped)
{
    g_libcalls.clear();
    zo_plugin_callbackinsert("zo_driver_openlibrarycb", (zo_tfunction)&hookopen);
    zo_plugin_callbackinsert("zo_driver_getlibrarycb", (zo_tfunction)&nolibrary);
    zo_plugin_callbackinsert("zo_driver_closelibrarycb", (zo_tfunction)&hookclose);
    EXPECT_EQ(zo_plugin_installlibrary("plugin"), nullptr);
    EXPECT_EQ(ptr_tplugin->librarylist, nullptr);
    // The handle had been opened, so it must be closed again, and no entry point of the library
    // may have been called.
    EXPECT_EQ(g_libcalls, std::vector<std::string>{"close"});
}

zo_tvub *g_gamescript;
// The script being set up arrives in parameter slot 0.
int32_t gameginstall()
{
    g_gamescript = (zo_tvub *)zo_plugin_callbackgetvoidparameter(0);
    return 0;
}

TEST_F(PluginTest, GinstallRegistersItsFunctionsAndRunsTheGamesCallback)
{
    zo_plugin_callbackinsert("ZO_EXTERNPLUGIN_GINSTALLCB", (zo_tfunction)&gameginstall);
    // Not a real script: the pointer is only passed through and compared.
    zo_tvub *script = (zo_tvub *)&g_library;
    zo_plugin_ginstall(script);
    EXPECT_EQ(g_gamescript, script);
    // A second registration finds the names already there and reuses their entries, so the total
    // stays at the game's callback plus 28.
    zo_plugin_ginstall(nullptr);
    EXPECT_EQ(zo_plugin_callbackgetnbfunction(), 1 + 28);
    const char *some[] = {"zo_plugin_ginstall", "zo_plugin_callbackgetname",
                          "zo_plugin_callbackrunlongfunction", "zo_plugin_uninstalllibrary"};
    for (const char *n : some)
        EXPECT_NE(zo_plugin_callbackgetnamedfunction(n), nullptr) << n;
}

TEST_F(PluginTest, ScriptFormsServeAsCallbacks)
{
    // Fills indexes 0 to 27 with the engine's functions, so the next insert, target, gets index
    // 28.
    zo_plugin_ginstall(nullptr);
    zo_tplugincallback *target = zo_plugin_callbackinsert("target", (zo_tfunction)&three);
    // zo_plugin_callbackgetindex(target) through its wrapper
    zo_plugin_callbacksetvoidparameter(0, target);
    EXPECT_EQ(zo_plugin_callbackrunintfunction(
                  zo_plugin_callbackgetnamedfunction("zo_plugin_callbackgetindex")),
              28);
    // zo_plugin_callbackgetnextfunction(entry, buffer, function variable): the variable comes back
    // in slot 2
    zo_tplugincallback *before = zo_plugin_callbackgetindexedfunction(27, nullptr, nullptr);
    // The entry at index 27 is the one just before target, so stepping on from it must yield
    // target and overwrite this text.
    char name[512] = "x";
    zo_plugin_callbacksetvoidparameter(0, before);
    zo_plugin_callbacksetvoidparameter(1, name);
    // The wrapper cannot write to a variable of the caller, so it returns the function in this
    // slot; it starts null to make the write visible.
    zo_plugin_callbacksetvoidparameter(2, nullptr);
    EXPECT_EQ(zo_plugin_callbackrunvoidfunction(
                  zo_plugin_callbackgetnamedfunction("zo_plugin_callbackgetnextfunction")),
              target);
    EXPECT_STREQ(name, "target");
    EXPECT_EQ(zo_plugin_callbackgetvoidparameter(2), (void *)&three);
    // a null entry is reported and answers 0
    int32_t errors = zo_vubtools_geterrorcount();
    // The wrapper itself is a valid entry and runs; the null is its argument. Its answer is 0 and
    // the error count rises by exactly one.
    zo_plugin_callbacksetvoidparameter(0, nullptr);
    EXPECT_EQ(zo_plugin_callbackrunintfunction(
                  zo_plugin_callbackgetnamedfunction("zo_plugin_callbackrunintfunction")),
              0);
    EXPECT_EQ(zo_vubtools_geterrorcount(), errors + 1);
}

} // namespace
