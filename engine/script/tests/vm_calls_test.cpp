// Subroutines, returns and stops, calls of labels of this class and of other classes,
// native calls with each result type, and the break request.
#include "engine/script/tests/vm_fixture.h"

namespace vubtest
{
namespace
{

using VmCalls = VmTest;

TEST_F(VmCalls, SubroutinesReturnAndStop)
{
    // One class holds four separate runs, each started at its own label. The subroutines sit among
    // them and are reached by gosub.
    zo_tvub *c = assemble("class Sub\n"
                          "dim minus,int,-7\n"
                          "label plain\n"
                          "  gosub one\n"
                          "  add $d1,1\n"
                          "  end $d1\n"
                          "label one\n"
                          "  mov $d1,10\n"
                          "  ret\n"
                          "label value\n"
                          "  gosub seven\n"
                          "  mov $d2,$d0\n"
                          "  end $f0\n"
                          "label seven\n"
                          "  return minus\n"
                          "label top\n"
                          "  return 2.5\n"
                          "label deep\n"
                          "  gosub stop\n"
                          "  mov $d3,99\n"
                          "  end 0\n"
                          "label stop\n"
                          "  end 1\n");
    ASSERT_NE(c, nullptr);
    // The subroutine sets $d1 to 10 and ret comes back to the add, so the run ends with 11.
    EXPECT_EQ(run(c, "plain"), 0);
    EXPECT_EQ(d0(), 11) << "the run goes on after the gosub";
    EXPECT_EQ(callTop(), 0);

    // The value of "return minus" arrives in register 0 in its integer and its float form. The
    // script copies $d0 to $d2 first, because the closing end writes register 0 again.
    EXPECT_EQ(run(c, "value"), 0);
    EXPECT_EQ(vint("$d2"), -7);
    EXPECT_EQ(f0(), -7.0f);

    // With no gosub pending, return ends the run as end would. The value 2.5 is cut to 2 in the
    // integer and address registers and kept whole in the float one.
    EXPECT_EQ(run(c, "top"), 0);
    EXPECT_EQ(d0(), 2);
    EXPECT_EQ(f0(), 2.5f);
    EXPECT_EQ(a0(), 2);
    EXPECT_EQ(callTop(), 0) << "the end marker was left for the run to remove";

    // Cleared so that a value from an earlier run can't hide the result: had the run gone on after
    // the gosub, $d3 would be 99.
    cell("$d3")->value = 0;
    EXPECT_EQ(run(c, "deep"), 0);
    EXPECT_EQ(d0(), 1);
    EXPECT_EQ(vint("$d3"), 0) << "end below the top level stops the run";
    EXPECT_EQ(callTop(), 0) << "end drops the return number";
}

TEST_F(VmCalls, CallFunctionPushesArgumentsFirstDeepest)
{
    // The arguments are pushed in written order, so 7 lies deepest at offset 2, f at 1 and this at
    // 0. The three pops discard them without touching register 0, so the 5 returned by the body is
    // still there for "end $d0".
    zo_tvub *c = assemble("class CF\n"
                          "dim f,float,1.5\n"
                          "label main\n"
                          "  callfunction body,7,f,this\n"
                          "  getstackpointer $d1\n"
                          "  pop 0\n"
                          "  pop 0\n"
                          "  pop 0\n"
                          "  end $d0\n"
                          "label body\n"
                          "  get $d2,2\n"
                          "  get $f2,1\n"
                          "  get $a2,0\n"
                          "  getstackpointer $d3\n"
                          "  return 5\n");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(run(c, "main"), 0);
    EXPECT_EQ(vint("$d2"), 7);
    EXPECT_EQ(vfloat("$f2"), 1.5f);
    // The class pointer is compared as a full intptr_t, so a value narrowed to 32 bits on the
    // stack would fail where pointers are wider.
    EXPECT_EQ(vlong("$a2"), (intptr_t)c);
    EXPECT_EQ(vint("$d3"), 3);
    EXPECT_EQ(vint("$d1"), 3) << "the arguments stay until the caller pops them";
    EXPECT_EQ(d0(), 5);
    EXPECT_EQ(dataTop(), 0);
    EXPECT_EQ(callTop(), 0);
}

TEST_F(VmCalls, CallVubFunctionRunsALabelOfAnotherClass)
{
    zo_tvub *callee = assemble("class Callee\n"
                               "label four\n"
                               "  get $d4,0\n"
                               "  mov $d5,$d0\n"
                               "  return 4\n");
    // Register 0 is set to 33 before the call so that the zero seen by the callee can only come
    // from clearing. The caller pops the argument itself, as with callfunction.
    zo_tvub *caller = assemble("class Caller\n"
                               "label main\n"
                               "  mov $d0,33\n"
                               "  callvubfunction Callee,Callee::four,8\n"
                               "  mov $d6,$d0\n"
                               "  pop 0\n"
                               "  end 1\n"
                               "label missing\n"
                               "  callvubfunction Nobody,Nobody::label,8\n"
                               "  end $d0\n");
    ASSERT_NE(callee, nullptr);
    ASSERT_NE(caller, nullptr);
    EXPECT_EQ(run(caller, "main"), 0);
    EXPECT_EQ(vint("$d4"), 8) << "the argument";
    EXPECT_EQ(vint("$d5"), 0) << "the nested run starts with register 0 cleared";
    EXPECT_EQ(vint("$d6"), 4) << "the callee's result, then the caller's next instruction";
    EXPECT_EQ(d0(), 1);
    EXPECT_EQ(callTop(), 0);
    EXPECT_EQ(dataTop(), 0);

    // an unresolved class: nothing is pushed and the next instruction runs
    EXPECT_EQ(run(caller, "missing", 21), 0);
    // The run was started with 21 in register 0 and ends with "end $d0", so 21 coming back shows
    // that the skipped call left the register alone.
    EXPECT_EQ(d0(), 21);
    EXPECT_EQ(dataTop(), 0);
}

int32_t nativeint()
{
    // the native reads its arguments from its own instruction, still the running one
    const zo_tvuboperand *ops = ptr_tvubthread->runinstruction->operands;
    // Operand 0 is the function's name, so the arguments start at operand 1. For "fint,20,3.5"
    // this gives 20 * 2 + 3 = 43, the float being truncated by the cast.
    return zo_vub_execgetparamint(ops + 1) * 2 + (int32_t)zo_vub_execgetparamfloat(ops + 2);
}
float nativefloat()
{
    return 1.75f;
}
int32_t nativelong()
{
    return -5;
}
// Only its address matters: it gives nativevoid a genuine pointer that the test can compare
// exactly.
int nativeanchor;
void *nativevoid()
{
    return &nativeanchor;
}

TEST_F(VmCalls, CallCFunctionStoresEachResultType)
{
    zo_tvub *c = assemble("class CC\n"
                          "label ints\n  callcfunction fint,20,3.5\n  ret\n"
                          "label floats\n  callcfunction ffloat\n  ret\n"
                          "label longs\n  callcfunction flong\n  ret\n"
                          "label pointers\n  callcfunction fvoid\n  ret\n"
                          "label unbound\n  callcfunction fnone\n  ret\n");
    ASSERT_NE(c, nullptr);
    // Functions are bound to names the assembled class already uses, so the class must exist
    // first. "fnone" is left unbound on purpose for the last case.
    ASSERT_EQ(zo_vub_registerintfunction(c, "fint", &nativeint), 0);
    ASSERT_EQ(zo_vub_registerfloatfunction(c, "ffloat", &nativefloat), 0);
    ASSERT_EQ(zo_vub_registerlongfunction(c, "flong", &nativelong), 0);
    ASSERT_EQ(zo_vub_registervoidfunction(c, "fvoid", &nativevoid), 0);

    EXPECT_EQ(run(c, "ints"), 0);
    EXPECT_EQ(d0(), 43);
    EXPECT_EQ(f0(), 43.0f);
    EXPECT_EQ(run(c, "floats"), 0);
    // The float result 1.75 is stored whole in $f0 and cut to 1 in the other two forms.
    EXPECT_EQ(d0(), 1);
    EXPECT_EQ(f0(), 1.75f);
    EXPECT_EQ(a0(), 1);
    EXPECT_EQ(run(c, "longs"), 0);
    EXPECT_EQ(d0(), -5);
    EXPECT_EQ(a0(), -5);
    EXPECT_EQ(run(c, "pointers"), 0);
    EXPECT_EQ(a0(), (intptr_t)&nativeanchor) << "a pointer result keeps its whole width";
    // Register 0 is preloaded with 12 and 1.25, two values that don't match each other, so a write
    // to either form would show.
    EXPECT_EQ(run(c, "unbound", 12, 1.25f), 0);
    EXPECT_EQ(d0(), 12) << "an unbound slot leaves register 0 alone";
    EXPECT_EQ(f0(), 1.25f);
    EXPECT_EQ(callTop(), 0);
}

TEST_F(VmCalls, BreakpointOutsideDebugModeOnlyRequestsTheBreak)
{
    zo_tvub *c = assemble("class BP\n  breakpoint\n  end 3\n");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(run(c), 0);
    EXPECT_EQ(d0(), 3);
    // The request stays set after the run, because outside debug mode nothing takes it up; the run
    // itself goes on to "end 3".
    EXPECT_EQ(ptr_tvubcontainer->breakmode, 1);
}

} // namespace
} // namespace vubtest
