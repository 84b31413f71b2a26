// Debug-mode runs: when the machine consults the debugger, how it acts on each answer,
// the break requests of errors, and a headless run with no debugger at all.
#include "engine/script/tests/vm_fixture.h"

namespace vubtest
{
namespace
{

using VmDebug = VmTest;

// 0 gosub sub / 1 mov / 2 end / 3 sub: mov / 4 ret
const char *const stepping = "class Step\n"
                             "  gosub sub\n"
                             "  mov $d1,1\n"
                             "  end 0\n"
                             "label sub\n"
                             "  mov $d2,2\n"
                             "  ret\n";

TEST_F(VmDebug, AnswersStepStepOverRunToAndTerminate)
{
    zo_tvub *c = assemble(stepping);
    ASSERT_NE(c, nullptr);
    zo_sys_setdebugmode(1);
    DebugHook hook;
    hookDebugger(&hook);

    // 0 (step) at every instruction: consulted before each one and once at the stop
    hook.answer = [](int32_t) { return 0; };
    ptr_tvubcontainer->breakmode = 1;
    EXPECT_EQ(run(c), 0);
    EXPECT_EQ(hook.seen, (std::vector<int32_t>{0, 3, 4, 1, 2, 2}));
    EXPECT_EQ(ptr_tvubcontainer->breakmode, 1);

    // -1 (step over) before the gosub: the subroutine runs without stops, the next
    // consultation is after it; then -2 lets the run go
    hook.seen.clear();
    hook.answer = [](int32_t index) { return index == 0 ? -1 : -2; };
    ptr_tvubcontainer->breakmode = 1;
    EXPECT_EQ(run(c), 0);
    EXPECT_EQ(hook.seen, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(ptr_tvubcontainer->breakmode, 0);
    EXPECT_EQ(vint("$d2"), 2);

    // another value: run to that instruction
    hook.seen.clear();
    hook.answer = [](int32_t index) { return index == 0 ? 4 : -2; };
    ptr_tvubcontainer->breakmode = 1;
    EXPECT_EQ(run(c), 0);
    EXPECT_EQ(hook.seen, (std::vector<int32_t>{0, 4}));

    // -3 at the first instruction: nothing runs and the run ends in order
    hook.seen.clear();
    hook.answer = [](int32_t) { return -3; };
    cell("$d1")->value = 0;
    ptr_tvubcontainer->breakmode = 1;
    zo_vub_resetnbexecutedinstruction();
    EXPECT_EQ(run(c), 0);
    EXPECT_EQ(hook.seen, (std::vector<int32_t>{0}));
    EXPECT_EQ(zo_vub_getnbexecutedinstruction(), 0u);
    EXPECT_EQ(ptr_tvubcontainer->breakmode, 0);
    EXPECT_EQ(vint("$d1"), 0);
    EXPECT_EQ(callTop(), 0);
}

TEST_F(VmDebug, TheDebuggerCannotChangeRegisterZero)
{
    zo_tvub *c = assemble("class Keep\n  mov $d0,6\n  end $d0\n");
    ASSERT_NE(c, nullptr);
    zo_sys_setdebugmode(1);
    DebugHook hook;
    hook.answer = [](int32_t) {
        ptr_tvubcontainer->variables[0].value = 1000;
        return 0;
    };
    hookDebugger(&hook);
    ptr_tvubcontainer->breakmode = 1;
    EXPECT_EQ(run(c), 0);
    EXPECT_EQ(d0(), 6);
}

TEST_F(VmDebug, ErrorsAndNativeReportsBreakAtTheNextCheck)
{
    struct Native {
        static int32_t report()
        {
            zo_vubtools_error("zo_test", 7);
            return 0;
        }
    };
    zo_tvub *c = assemble("class Err\n"
                          "label native\n"
                          "  callcfunction report\n"
                          "  mov $d1,1\n"
                          "  end 0\n"
                          "label vm\n"
                          "  pop $d1\n"
                          "  end 0\n");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(zo_vub_registerintfunction(c, "report", &Native::report), 0);
    zo_sys_setdebugmode(1);
    DebugHook hook;
    hook.answer = [](int32_t) { return -2; };
    hookDebugger(&hook);

    EXPECT_EQ(run(c, "native"), 0);
    EXPECT_EQ(hook.seen, (std::vector<int32_t>{1})) << "consulted before the next instruction";
    EXPECT_EQ(vint("$d1"), 1);

    hook.seen.clear();
    EXPECT_EQ(run(c, "vm"), 0);
    EXPECT_EQ(hook.seen, (std::vector<int32_t>{3})) << "consulted where the run stopped";
    EXPECT_TRUE(saw("Error: 'pop' stackdata empty"));
}

TEST_F(VmDebug, HeadlessWithoutADebuggerTheRunGoesOn)
{
    zo_tvub *c = assemble("class Free\n  breakpoint\n  mov $d1,5\n  end $d1\n");
    ASSERT_NE(c, nullptr);
    zo_sys_setdebugmode(1);
    ptr_tvubcontainer->breakmode = 1;
    EXPECT_EQ(zo_vubtools_debugger(c, 0), -2) << "no hook: as after 'run'";
    EXPECT_EQ(run(c), 0);
    EXPECT_EQ(d0(), 5);
    EXPECT_EQ(ptr_tvubcontainer->breakmode, 0);
}

TEST_F(VmDebug, AUserBreakpointStopsInItsClassOnly)
{
    zo_tvub *c = assemble(stepping);
    zo_tvub *other = assemble("class Other\n  nop\n  nop\n  nop\n  end 0\n");
    ASSERT_NE(c, nullptr);
    ASSERT_NE(other, nullptr);
    zo_sys_setdebugmode(1);
    DebugHook hook;
    hook.answer = [](int32_t) { return -2; };
    hookDebugger(&hook);
    ptr_tvubcontainer->breakmode = 3;
    ptr_tvubcontainer->breakclass = c;
    ptr_tvubcontainer->breakindex = 3;
    EXPECT_EQ(run(other), 0);
    EXPECT_TRUE(hook.seen.empty()) << "instruction 3 of another class";
    EXPECT_EQ(run(c), 0);
    EXPECT_EQ(hook.seen, (std::vector<int32_t>{3}));
}

} // namespace
} // namespace vubtest
