// The script tools' state, their counted console print, the error report of script
// bindings seen from a running script, and the machine's own script bindings.
#include "engine/script/tests/vm_fixture.h"
#include "engine/winbox/zo_winbox.h"
#include "tests/support/zo_testscript.h"

namespace vubtest
{
namespace
{

using VmTools = VmTest;

int32_t shown = 0;
int32_t showx = 0, showy = 0;
// The hook fetches its arguments through the callback interface, not as C parameters, and keeps
// them in globals because a plain function pointer carries no state.
int32_t countshow()
{
    shown++;
    showx = zo_plugin_callbackgetintparameter(0);
    showy = zo_plugin_callbackgetintparameter(1);
    return 0;
}

TEST_F(VmTools, EveryEighthPrintedLineShowsTheConsoleOnce)
{
    zo_vubtools_install();
    shown = 0;
    // the toolkit counts as installed while its logo is there; the hook then takes
    // the snapshot's place
    int logo = 0;
    // What counts here is that the pointer is not null; it refers to a local variable and is set
    // back to null before the test returns.
    ptr_twinbox->logo = (zo_tbitmap *)&logo;
    zo_plugin_callbackinsert("zo_winbox_showconsolcb", (zo_tfunction)&countshow);
    // Seven lines stay below the threshold. The print variants share nbprintline, so the printint
    // that follows is the eighth.
    for (int32_t i = 1; i <= 7; i++)
        zo_vubtools_print("line");
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(ptr_tvubtools->nbprintline, 7);
    zo_vubtools_printint("count", -5);
    EXPECT_EQ(shown, 1) << "on the eighth line";
    EXPECT_EQ(showx, -1);
    EXPECT_EQ(showy, -1);
    EXPECT_EQ(ptr_tvubtools->nbprintline, 0);
    zo_vubtools_printfloat("ratio", 1.5f);
    EXPECT_EQ(shown, 1) << "the ninth starts a new count";
    int anchor = 0;
    zo_vubtools_printvoid("at", (void *)(intptr_t)-1);
    zo_vubtools_printvoid("here", &anchor);
    EXPECT_EQ(console()[7], "count:-5");
    EXPECT_EQ(console()[8], "ratio:1.50000");
    EXPECT_EQ(console()[9], "at:-1");
    EXPECT_EQ(console()[10], "here:" + std::to_string((long long)(intptr_t)&anchor));
    // printfloat and the two printvoid calls already made three lines of the new count, so five
    // more reach eight and trigger the second show.
    for (int32_t i = 0; i < 5; i++)
        zo_vubtools_print("more");
    EXPECT_EQ(shown, 2);

    // headless without the hook nothing is shown and nothing waits
    ptr_twinbox->logo = nullptr;
    // Freeing the callbacks removes the hook; the capture is set up again before eight more lines,
    // enough to reach the threshold, are printed.
    zo_plugin_callbackfree();
    zotest::captureConsole();
    for (int32_t i = 0; i < 8; i++)
        zo_vubtools_print("quiet");
    EXPECT_EQ(shown, 2);
}

// Each call resets a different part: uninstall clears sourcesize but keeps the 3 errors, setflag
// replaces the flags (4 becomes 1, not 5) and zeroes the error count, and install clears flags,
// errors and printed lines.
TEST_F(VmTools, StateInstallFlagsAndErrorCount)
{
    ptr_tvubtools->flags = 4;
    ptr_tvubtools->nberrorfound = 3;
    ptr_tvubtools->sourcesize = 10;
    ptr_tvubtools->nbprintline = 6;
    zo_vubtools_uninstall();
    EXPECT_EQ(ptr_tvubtools->sourcesize, 0);
    EXPECT_EQ(ptr_tvubtools->nberrorfound, 3);
    zo_vubtools_setflag(1);
    EXPECT_EQ(ptr_tvubtools->flags, 1);
    EXPECT_EQ(zo_vubtools_getnberrorfound(), 0);
    ptr_tvubtools->nberrorfound = 2;
    zo_vubtools_install();
    EXPECT_EQ(ptr_tvubtools->flags, 0);
    EXPECT_EQ(zo_vubtools_getnberrorfound(), 0);
    EXPECT_EQ(ptr_tvubtools->nbprintline, 0);
}

TEST_F(VmTools, TheErrorReportNamesTheRunningScriptAndRequestsABreak)
{
    struct Native {
        static int32_t report()
        {
            zo_vubtools_error("zo_test.cpp", 7);
            return 0;
        }
    };
    // the callcfunction stands on line 12 of the listing
    zo_tvub *c = assemble("class Reporter\n\n\n\n\n\n\n\n\n\n\n  callcfunction report\n  end 0\n");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(zo_vub_registerintfunction(c, "report", &Native::report), 0);
    // The answer is 0 although an error was reported; the request to stop is left in breakmode.
    EXPECT_EQ(run(c), 0);
    EXPECT_EQ(console(),
              (std::vector<std::string>{
                  "Vub execution error detected:", "  Error VUB namespace:\"Reporter\"",
                  "  Error VUB line:12", "  Error C file:\"zo_test.cpp\"", "  Error C line:7"}));
    EXPECT_EQ(ptr_tvubcontainer->breakmode, 1);
}

TEST_F(VmTools, ScriptBindingsOfTheMachineAndTheTools)
{
    zo_tvub *c = assemble("class Bound\nlabel seven\n  end 7\n");
    ASSERT_NE(c, nullptr);
    zo_vubtools_registerplugincallback();
    int32_t index = zo_vub_getlabeladress(c, "seven");
    EXPECT_EQ(zotest::callInt("zo_vub_execute", {(void *)c, index, 0, 0.0f, nullptr}), 0);
    EXPECT_EQ(d0(), 7);
    int32_t before = zotest::errorCount();
    // Called directly, zo_vub_execute answers -1 for a null class. Through the binding the answer
    // is 0 and the refusal shows in the error count, which is compared with its earlier value
    // because that need not be zero.
    EXPECT_EQ(zotest::callInt("zo_vub_execute", {nullptr, 0, 0, 0.0f, nullptr}), 0);
    EXPECT_EQ(zotest::errorCount(), before + 1) << "a null class is reported";

    console().clear();
    EXPECT_EQ(zotest::callInt("zo_vub_displaystatus"), 0);
    EXPECT_FALSE(console().empty());
    EXPECT_EQ(console()[0], "Vub state informations");

    // This binding hands back the function's address, not the result of calling it.
    EXPECT_EQ(zotest::callVoid("zo_vubtools_debugger"), (void *)&zo_vubtools_debugger);
    // Zeroes the line counter, so the single printint below must leave it at 1.
    zo_vubtools_install();
    EXPECT_EQ(zotest::callInt("zo_vubtools_printint", {"n", 3}), 0);
    EXPECT_EQ(console().back(), "n:3");
    EXPECT_EQ(ptr_tvubtools->nbprintline, 1);
    ptr_tvubtools->nberrorfound = 4;
    EXPECT_EQ(zotest::callInt("zo_vubtools_getnberrorfound"), 4);
    EXPECT_EQ(zotest::callInt("zo_vubtools_setflag", {1}), 0);
    EXPECT_EQ(ptr_tvubtools->flags, 1);
    EXPECT_EQ(zo_vubtools_getnberrorfound(), 0);
}

} // namespace
} // namespace vubtest
