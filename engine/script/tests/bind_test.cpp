// Binding interface: registration without a script class, the argument accessors in
// plug-in argument mode and outside any script run, their script forms, and the tools'
// error report and registration of every module.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/kernel/zo_plugin.h"
#include "engine/script/zo_vub.h"
#include "engine/script/zo_vubtools.h"
#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testdriver.h"

namespace
{

// Drives the binding interface through the numbered plug-in parameter slots: a test fills slots,
// calls an accessor directly or runs its registered callback, then reads the slots, the outputs or
// the registry back. Each test gets its own driver run, so the registry starts empty and counts of
// registered functions can be compared with exact numbers. Plug-in argument mode is shared state
// outside the fixture object: one test turns it on by hand, the others rely on finding it off, and
// a running callback switches it on for its own duration.
class BindTest : public ::testing::Test
{
protected:
    void SetUp() override { run = new zotest::DriverRun(); }
    void TearDown() override
    {
        // Called for tests that never began the mode as well. A test that stops halfway through
        // plug-in mode would otherwise leave it on for the next one, which may expect the
        // accessors to fail.
        zo_vub_pluginargumentend();
        delete run;
    }
    zotest::DriverRun *run = nullptr;
};

// The three functions give different results, so a value read back shows which function a registry
// entry runs.
int32_t seven()
{
    return 7;
}
float twoandhalf()
{
    return 2.5f;
}
// Only its address matters, as a pointer value that is easy to recognise when it comes back.
int g_object;
void *object()
{
    return &g_object;
}

TEST_F(BindTest, RegistrationWithoutAClassGoesToTheRegistry)
{
    // null and the value 1 both stand for no script object
    for (zo_tvub *none : {(zo_tvub *)nullptr, (zo_tvub *)1}) {
        // The answer is -1 although the registry takes the function. The count and the runs below
        // are what show that the registration worked.
        EXPECT_EQ(zo_vub_registerintfunction(none, "s_int", &seven), -1);
        EXPECT_EQ(zo_vub_registerfloatfunction(none, "s_float", &twoandhalf), -1);
        EXPECT_EQ(zo_vub_registerlongfunction(none, "s_long", &seven), -1);
        EXPECT_EQ(zo_vub_registervoidfunction(none, "s_void", &object), -1);
    }
    // Two passes over four names make eight calls but four entries, because the second pass finds
    // the names already there.
    EXPECT_EQ(zo_plugin_callbackgetnbfunction(), 4) << "re-registration replaces, no duplicates";
    EXPECT_EQ(zo_plugin_callbackrunintfunction(zo_plugin_callbackgetnamedfunction("s_int")), 7);
    EXPECT_EQ(zo_plugin_callbackrunfloatfunction(zo_plugin_callbackgetnamedfunction("s_float")),
              2.5f);
    EXPECT_EQ(zo_plugin_callbackrunintfunction(zo_plugin_callbackgetnamedfunction("s_long")), 7);
    EXPECT_EQ(zo_plugin_callbackrunvoidfunction(zo_plugin_callbackgetnamedfunction("s_void")),
              &g_object);
    // a null function is ignored by the registry
    EXPECT_EQ(zo_vub_registerintfunction(nullptr, "s_none", nullptr), -1);
    EXPECT_EQ(zo_plugin_callbackgetnamedfunction("s_none"), nullptr);
    // a registration named like a hook fills the hook
    zo_vub_registerintfunction(nullptr, "zo_driver_getmachinetypecb", &seven);
    // The driver's own query now answers with the result of seven(), so the hook was reached by
    // its name alone.
    EXPECT_EQ(zo_driver_getmachinetype(), 7);
}

TEST_F(BindTest, RegistrationIntoAClassWithoutThatNameAnswersMinusOne)
{
    // The address is neither null nor 1, so it counts as a script class and the registration takes
    // the class path instead of the registry path.
    int fakeclass = 0;
    EXPECT_EQ(zo_vub_registerintfunction((zo_tvub *)&fakeclass, "s_int", &seven), -1);
    EXPECT_EQ(zo_plugin_callbackgetnbfunction(), 0)
        << "a class registration never reaches the registry";
}

TEST_F(BindTest, OutsideAScriptRunAccessorsFailAndKeepTheirOutput)
{
    // Everything below depends on the mode being off, so the test stops here if it is on.
    ASSERT_EQ(zo_vub_ispluginargument(), 0);
    // Each output starts with a recognisable value instead of zero, so a failing accessor that
    // still cleared its output would be noticed.
    int32_t i = 11;
    float f = 1.5f;
    void *p = &g_object;
    char text[512] = "kept";
    EXPECT_EQ(zo_vub_getargumentint(0, &i), -1);
    EXPECT_EQ(zo_vub_getargumentlong(0, &i), -1);
    EXPECT_EQ(zo_vub_getargumentfloat(0, &f), -1);
    EXPECT_EQ(zo_vub_getargumentvoid(0, &p), -1);
    EXPECT_EQ(zo_vub_getargumentstring(0, text), -1);
    EXPECT_EQ(zo_vub_getargumentstringonly(0, text), -1);
    EXPECT_EQ(i, 11);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(p, &g_object);
    EXPECT_STREQ(text, "kept");
    zo_plugin_callbacksetintparameter(0, 3);
    // Slot 0 was given 3 just before. The refused write of 5 must leave that 3 in place.
    EXPECT_EQ(zo_vub_setargumentint(0, 5), -1);
    EXPECT_EQ(zo_plugin_callbackgetintparameter(0), 3) << "no slot is written outside plug-in mode";
    char name[512] = "untouched";
    zo_tvub *cls = (zo_tvub *)&g_object;
    int32_t index = 4, line = 5;
    // With no script running there is no current class to report, so all four outputs must keep
    // what they held.
    zo_vub_getcurrentclass(name, &cls, &index, &line);
    EXPECT_STREQ(name, "untouched");
    EXPECT_EQ(cls, (zo_tvub *)&g_object);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(line, 5);
}

TEST_F(BindTest, PluginModeReadsAndWritesTheSlots)
{
    EXPECT_EQ(zo_vub_pluginargumentbegin(), ptr_tvubcontainer);
    EXPECT_EQ(zo_vub_ispluginargument(), 1);
    zo_plugin_callbacksetintparameter(0, -9);
    zo_plugin_callbacksetfloatparameter(1, 2.5f);
    zo_plugin_callbacksetvoidparameter(2, &g_object);
    zo_plugin_callbacksetvoidparameter(3, (void *)"a text");
    zo_plugin_callbacksetvoidparameter(4, nullptr);
    int32_t i = 1;
    float f = 0;
    void *p = nullptr;
    EXPECT_EQ(zo_vub_getargumentint(0, &i), 0);
    EXPECT_EQ(i, -9);
    EXPECT_EQ(zo_vub_getargumentlong(0, &i), 0);
    EXPECT_EQ(i, -9);
    EXPECT_EQ(zo_vub_getargumentfloat(1, &f), 0);
    EXPECT_EQ(f, 2.5f);
    // The slots hold raw bits without a type. 2.5 is 1.25 times 2 to the power 1, so the exponent
    // field is 128 (0x40000000) and the fraction .25 adds 0x200000, which gives 0x40200000.
    EXPECT_EQ(zo_vub_getargumentint(1, &i), 0);
    EXPECT_EQ(i, 0x40200000) << "a float read as int is its bit pattern";
    EXPECT_EQ(zo_vub_getargumentvoid(2, &p), 0);
    EXPECT_EQ(p, &g_object);
    char text[512] = "old";
    EXPECT_EQ(zo_vub_getargumentstring(3, text), 0);
    EXPECT_STREQ(text, "a text");
    // The text is put back so that the second accessor has to write it itself and cannot pass on
    // the first one's result.
    strcpy(text, "old");
    EXPECT_EQ(zo_vub_getargumentstringonly(3, text), 0);
    EXPECT_STREQ(text, "a text");
    strcpy(text, "old");
    // A null text slot is a failure and keeps the output, unlike an index out of range below,
    // which succeeds and overwrites the output with zero or null.
    EXPECT_EQ(zo_vub_getargumentstring(4, text), -1) << "a null slot";
    EXPECT_STREQ(text, "old");
    // out of range: the neutral value, and success
    i = 5;
    EXPECT_EQ(zo_vub_getargumentint(20, &i), 0);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(zo_vub_getargumentvoid(-1, &p), 0);
    EXPECT_EQ(p, nullptr);
    // writes
    EXPECT_EQ(zo_vub_setargumentint(5, 77), 0);
    EXPECT_EQ(zo_plugin_callbackgetintparameter(5), 77);
    EXPECT_EQ(zo_vub_setargumentfloat(6, 0.25f), 0);
    EXPECT_EQ(zo_plugin_callbackgetfloatparameter(6), 0.25f);
    EXPECT_EQ(zo_vub_setargumentvoid(7, &g_object), 0);
    EXPECT_EQ(zo_plugin_callbackgetvoidparameter(7), &g_object);
    EXPECT_EQ(zo_vub_setargumentlong(8, -4), 0);
    EXPECT_EQ(zo_plugin_callbackgetlongparameter(8), -4);
    EXPECT_EQ(zo_vub_setargumentint(16, 1), 0) << "ignored out of range, still 0";
    EXPECT_EQ(zo_vub_setargument(0, &i), -1) << "raw writes only reach script variables";
    EXPECT_EQ(zo_vub_pluginargumentend(), ptr_tvubcontainer);
    EXPECT_EQ(zo_vub_ispluginargument(), 0);
}

TEST_F(BindTest, ScriptFormsOfTheAccessorsWorkAsCallbacks)
{
    // With a null class the script forms go to the plug-in registry, where the test can find and
    // run them by name.
    zo_vub_bindginstall(nullptr);
    // Looks a script form up by name and runs it on the slots as they stand, so the arguments must
    // be set first. EXPECT is used because gtest's ASSERT macros cannot stand in a function that
    // returns a value.
    auto runint = [](const char *name) {
        zo_tplugincallback *e = zo_plugin_callbackgetnamedfunction(name);
        EXPECT_NE(e, nullptr) << name;
        return zo_plugin_callbackrunintfunction(e);
    };
    // zo_vub_getargumentfloat(n, target): argument n read as float into argument 1
    zo_plugin_callbacksetintparameter(0, 2);
    zo_plugin_callbacksetfloatparameter(2, 3.75f);
    // The callback reads n = 2 from slot 0, takes 3.75 from slot 2 and puts it into slot 1.
    EXPECT_EQ(runint("zo_vub_getargumentfloat"), 0);
    EXPECT_EQ(zo_plugin_callbackgetfloatparameter(1), 3.75f);
    // zo_vub_setargumentint(n, value): argument 1 into argument n
    zo_plugin_callbacksetintparameter(0, 9);
    zo_plugin_callbacksetintparameter(1, 1234);
    EXPECT_EQ(runint("zo_vub_setargumentint"), 0);
    EXPECT_EQ(zo_plugin_callbackgetintparameter(9), 1234);
    // zo_vub_getargumentstring(n, buffer)
    char buffer[512] = "";
    zo_plugin_callbacksetintparameter(0, 2);
    // Slot 1 holds the address of the buffer, and the callback writes the text through it.
    zo_plugin_callbacksetvoidparameter(1, buffer);
    zo_plugin_callbacksetvoidparameter(2, (void *)"slot text");
    EXPECT_EQ(runint("zo_vub_getargumentstring"), 0);
    EXPECT_STREQ(buffer, "slot text");
    // the mode is on while a callback runs and off after it
    EXPECT_EQ(runint("zo_vub_ispluginargument"), 1);
    EXPECT_EQ(zo_vub_ispluginargument(), 0);
    // zo_vub_registerintfunction(null class, name, function) from a callback
    zo_plugin_callbacksetvoidparameter(0, nullptr);
    zo_plugin_callbacksetvoidparameter(1, (void *)"late");
    zo_plugin_callbacksetvoidparameter(2, (void *)&seven);
    // This is the same -1 as for a direct registration without a class. The next line shows that
    // the function did arrive.
    EXPECT_EQ(runint("zo_vub_registerintfunction"), -1);
    EXPECT_EQ(zo_plugin_callbackrunintfunction(zo_plugin_callbackgetnamedfunction("late")), 7);
}

TEST_F(BindTest, ErrorReportPrintsItsFiveLines)
{
    zotest::captureConsole();
    // The count is compared with its earlier value, so the test does not depend on errors reported
    // before it.
    int32_t before = zo_vubtools_geterrorcount();
    zo_vubtools_error("zo_xarray", -12);
    EXPECT_EQ(zo_vubtools_geterrorcount(), before + 1);
    // No script is running, so the namespace is empty and the script line is 0. The name and
    // number given to the call appear as the C file and line, sign included.
    std::vector<std::string> expected = {
        "Vub execution error detected:", "  Error VUB namespace:\"\"", "  Error VUB line:0",
        "  Error C file:\"zo_xarray\"", "  Error C line:-12"};
    EXPECT_EQ(zotest::consoleLines(), expected);
}

TEST_F(BindTest, RegisterPluginCallbackPutsEveryModuleInTheRegistry)
{
    zo_vubtools_ginstall(nullptr);
    EXPECT_EQ(zo_plugin_callbackgetnbfunction(), 0) << "a null script does nothing";
    zo_vubtools_registerplugincallback();
    int32_t n = zo_plugin_callbackgetnbfunction();
    // A lower bound and not an exact count, so a further binding in some module does not break the
    // test.
    EXPECT_GT(n, ZO_DRIVER_NBSCRIPTOPERATION + 28);
    // Names with five different module prefixes, to show that the pass reaches beyond the module
    // that starts it.
    const char *names[] = {"zo_driver_fileopen",    "zo_plugin_callbackinsert",
                           "zo_vub_getargumentint", "zo_winbox_printconsol",
                           "zo_vubtools_ginstall",  "zo_vubtools_registerplugincallback"};
    for (const char *name : names)
        EXPECT_NE(zo_plugin_callbackgetnamedfunction(name), nullptr) << name;
    zo_vubtools_registerplugincallback();
    EXPECT_EQ(zo_plugin_callbackgetnbfunction(), n)
        << "a second pass replaces functions, adds nothing";
}

} // namespace
