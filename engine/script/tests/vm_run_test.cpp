// The virtual machine's runs: start and finish, register 0, the call and data stacks
// with their growth and cap, nesting, the plug-in flag, the string stack, and the
// positions a run refuses to execute.
#include "engine/script/tests/vm_fixture.h"

namespace vubtest
{
namespace
{

using VmRun = VmTest;

// Recursive factorial through the data stack: the argument is read with get and
// dropped with pop by the caller, the result comes back in register 0.
const char *const factorial = "class Fact\n"
                              "label main\n"
                              "  callfunction fact,10\n"
                              "  pop 0\n"
                              "  end $d0\n"
                              "label fact\n"
                              "  get $d1,0\n"
                              "  ifgreat $d1,1,recurse\n"
                              "  return 1\n"
                              "label recurse\n"
                              "  sub $d1,1\n"
                              "  callfunction fact,$d1\n"
                              "  pop 0\n"
                              "  get $d1,0\n"
                              "  mul $d0,$d1\n"
                              "  return $d0\n";

// Registers are shared by all recursion levels, so deeper levels overwrite $d1. Each level
// therefore pops the argument it pushed, which brings its own argument back to the top, and reads
// it again with get before multiplying.
TEST_F(VmRun, RecursiveFactorialCountsEveryHandlerCall)
{
    zo_tvub *c = assemble(factorial);
    ASSERT_NE(c, nullptr);
    zo_vub_resetnbexecutedinstruction();
    EXPECT_EQ(run(c, "main"), 0);
    // 10! in all three forms of register 0; 3628800 lies below 2^24, so the float holds it exactly
    // and can be compared for equality.
    EXPECT_EQ(d0(), 3628800);
    EXPECT_EQ(f0(), 3628800.0f);
    EXPECT_EQ(a0(), 3628800);
    // main runs 3 instructions, each level above 1 runs 8 and the last one 3
    EXPECT_EQ(zo_vub_getnbexecutedinstruction(), 3u + 9u * 8u + 3u);
    EXPECT_EQ(callTop(), 0) << "the run leaves the call stack as it found it";
    EXPECT_EQ(dataTop(), 0);

    // the same count seen from the debugger, consulted before every instruction
    // (and once more when the run stops)
    DebugHook hook;
    hook.answer = [](int32_t) { return 0; };
    hookDebugger(&hook);
    zo_sys_setdebugmode(1);
    ptr_tvubcontainer->breakmode = 1;
    zo_vub_resetnbexecutedinstruction();
    EXPECT_EQ(run(c, "main"), 0);
    EXPECT_EQ(d0(), 3628800) << "the debugger's consultations keep register 0";
    EXPECT_EQ(hook.seen.size(), zo_vub_getnbexecutedinstruction() + 1u);
}

// The class holds one instruction, so 0 is its one valid start index. A refusal must come before
// register 0 is seeded, otherwise the start value 1 would replace the 77 stored as a marker.
TEST_F(VmRun, StartsOnlyInsideALoadedClassWithRegisters)
{
    zo_tvub *c = assemble("class S\n  end 5\n");
    ASSERT_NE(c, nullptr);
    cell("$d0")->value = 77;
    EXPECT_EQ(zo_vub_execute(c, 1, 1, 1.0f, nullptr), -1) << "index = nbinstruction";
    EXPECT_EQ(zo_vub_execute(c, -1, 1, 1.0f, nullptr), -1);
    EXPECT_EQ(zo_vub_execute(nullptr, 0, 1, 1.0f, nullptr), -1);
    EXPECT_EQ(d0(), 77) << "a run that does not start changes nothing";
    EXPECT_TRUE(console().empty());

    EXPECT_EQ(zo_vub_execute(c, 0, 1, 1.0f, nullptr), 0);
    EXPECT_EQ(d0(), 5);
    EXPECT_EQ(f0(), 5.0f);
    EXPECT_EQ(a0(), 5);
    EXPECT_EQ(callTop(), 0);
    EXPECT_EQ(dataTop(), 0);
    EXPECT_EQ(ptr_tvubthread->runclass, nullptr);
}

// Three different start values go in, and the script copies each one before anything overwrites
// register 0, so a swapped or converted seed would show. Unlike end, which gives one value to all
// three forms, the start sets each form separately.
TEST_F(VmRun, SeedsRegisterZeroWithTheStartValues)
{
    zo_tvub *c = assemble("class Seed\n"
                          "  mov $d1,$d0\n"
                          "  mov $f1,$f0\n"
                          "  mov $a1,$a0\n"
                          "  ret\n");
    ASSERT_NE(c, nullptr);
    int anchor = 0;
    EXPECT_EQ(zo_vub_execute(c, 0, -9, 2.5f, &anchor), 0);
    EXPECT_EQ(vint("$d1"), -9);
    EXPECT_EQ(vfloat("$f1"), 2.5f);
    EXPECT_EQ(vlong("$a1"), (intptr_t)&anchor) << "a pointer keeps its whole width";
}

// A native that reads the plug-in flag during the run and starts a nested run of the
// class in the test's global.
zo_tvub *nestedclass = nullptr;
int32_t flagduringrun = -1;
int32_t nestedanswer = 0;

int32_t readflag()
{
    flagduringrun = zo_vub_ispluginargument();
    return 0;
}

// Where the native finds itself after the nested run: its instruction, and the call
// stack's depth before and after.
int32_t indexafter = -99;
zo_tvubinstruction *instructionafter = nullptr;
int32_t depthbefore = -1, depthafter = -1;

// Runs inside the outer script's callcfunction. The position is read from the thread after the
// nested run, so it shows whether the outer runindex and runinstruction were put back. A test must
// set nestedclass before it runs the outer class.
int32_t runnested()
{
    depthbefore = ptr_tvubcontainer->callstacktop;
    nestedanswer = zo_vub_execute(nestedclass, 0, 0, 0.0f, nullptr);
    depthafter = ptr_tvubcontainer->callstacktop;
    indexafter = ptr_tvubthread->runindex;
    instructionafter = ptr_tvubthread->runinstruction;
    return 40;
}

TEST_F(VmRun, ClearsThePluginFlagForTheRunAndRestoresIt)
{
    zo_tvub *c = assemble("class Flag\n  callcfunction readflag\n  end 0\n");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(zo_vub_registerintfunction(c, "readflag", &readflag), 0);
    // The flag is raised outside the run: the native must read 0 while the script executes, and
    // the caller must find 1 again afterwards. A run that merely cleared the flag would fail the
    // second check.
    zo_vub_pluginargumentbegin();
    EXPECT_EQ(run(c), 0);
    EXPECT_EQ(flagduringrun, 0);
    EXPECT_EQ(zo_vub_ispluginargument(), 1);
    zo_vub_pluginargumentend();
    EXPECT_EQ(run(c), 0);
    EXPECT_EQ(zo_vub_ispluginargument(), 0) << "a flag that was clear stays clear";
}

TEST_F(VmRun, ANativeRunsAnotherClassAndTheOuterRunGoesOn)
{
    nestedclass = assemble("class Inner\n"
                           "  mov $d5,7\n"
                           "  end 3\n");
    zo_tvub *outer = assemble("class Outer\n"
                              "  mov $d6,1\n"
                              "  callcfunction runnested\n"
                              "  add $d6,$d0\n"
                              "  end $d6\n");
    ASSERT_NE(nestedclass, nullptr);
    ASSERT_NE(outer, nullptr);
    ASSERT_EQ(zo_vub_registerintfunction(outer, "runnested", &runnested), 0);
    EXPECT_EQ(run(outer), 0);
    EXPECT_EQ(nestedanswer, 0);
    EXPECT_EQ(vint("$d5"), 7);
    // $d6 starts at 1 and gains the native's 40. Inner ended with 3 in register 0, so a result of
    // 4 would mean that the nested value had outlived the native's own answer.
    EXPECT_EQ(d0(), 41) << "the native's answer, then the outer class's next instruction";
    EXPECT_EQ(indexafter, 1);
    EXPECT_EQ(instructionafter, &outer->instruction[1]);
    EXPECT_EQ(ptr_tvubthread->runclass, nullptr);
    EXPECT_EQ(callTop(), 0);
}

// In Deep, gosub one is instruction 0, gosub two is 2, and the pop at 4 finds the data stack
// empty. Neither ret is reached, so two return positions are unused at the stop, and the nested
// run has to discard them before the native continues.
TEST_F(VmRun, ANestedRunStoppedInsideASubroutineGivesControlBack)
{
    // the inner run stops on an error two calls deep; its return numbers must not
    // be taken for the outer run's position
    nestedclass = assemble("class Deep\n"
                           "  gosub one\n"
                           "  end 0\n"
                           "label one\n"
                           "  gosub two\n"
                           "  ret\n"
                           "label two\n"
                           "  pop $d3\n"
                           "  ret\n");
    zo_tvub *outer = assemble("class Caller\n"
                              "  callcfunction runnested\n"
                              "  mov $d7,9\n"
                              "  end 1\n");
    ASSERT_NE(nestedclass, nullptr);
    ASSERT_NE(outer, nullptr);
    ASSERT_EQ(zo_vub_registerintfunction(outer, "runnested", &runnested), 0);
    EXPECT_EQ(run(outer), 0);
    EXPECT_TRUE(saw("Error: 'pop' stackdata empty")) << consoletext();
    // the native can go on reading its own call's operands
    EXPECT_EQ(indexafter, 0);
    EXPECT_EQ(instructionafter, &outer->instruction[0]);
    EXPECT_EQ(depthafter, depthbefore);
    EXPECT_EQ(vint("$d7"), 9) << "the outer run went on after the call";
    EXPECT_EQ(d0(), 1);
    EXPECT_EQ(callTop(), 0);
}

TEST_F(VmRun, AnOutermostStringStackIsReleasedAndChecked)
{
    zo_tvub *c = assemble("class Str\n"
                          "label balanced\n"
                          "  pushstring $a1\n"
                          "  pokeint8 $a1,0,65\n"
                          "  peekuint8 $a1,0\n"
                          "  popstring\n"
                          "  end $d0\n"
                          "label leaky\n"
                          "  pushstring $a1\n"
                          "  pushstring $a2\n"
                          "  popstring\n"
                          "  end 0\n"
                          "label extra\n"
                          "  popstring\n"
                          "  end 0\n");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(run(c, "balanced"), 0);
    EXPECT_EQ(d0(), 65) << "a cell is 512 writable bytes";
    EXPECT_EQ(ptr_tvubthread->stringstack, nullptr);
    EXPECT_TRUE(console().empty());

    // Two pushes and one pop leave one cell. The script reaches its end 0, yet the run answers -1:
    // the imbalance is found at the finish, not by an instruction.
    EXPECT_EQ(run(c, "leaky"), -1);
    EXPECT_TRUE(saw("Error: zo_vub_execute() stringstack not empty"));
    EXPECT_EQ(ptr_tvubthread->stringstack, nullptr) << "released anyway";

    console().clear();
    EXPECT_EQ(run(c, "extra"), 0) << "popstring with no string stack is ignored";
    EXPECT_TRUE(console().empty());
}

// Five entries are held at once and popped in reverse: 5, 4, 3, 2.5, 1. The float sits among
// integers, so a growth step that lost its fraction or mixed up the order would show.
TEST_F(VmRun, StacksGrowAndKeepTheirEntries)
{
    zo_tvub *c = assemble("class Grow\n"
                          "label main\n"
                          "  push 1\n"
                          "  push 2.5\n"
                          "  push 3\n"
                          "  push 4\n"
                          "  push 5\n"
                          "  pop $d1\n"
                          "  pop $d2\n"
                          "  pop $d3\n"
                          "  pop $f4\n"
                          "  pop $d5\n"
                          "  end 0\n");
    ASSERT_NE(c, nullptr);
    // a quarter of a full 256-entry data stack at the start of a run
    ptr_tvubcontainer->datastacktop = 256;
    // With 256 entries marked as used, a quarter adds 64 and gives 320; the script's five pushes
    // then fit without further growth.
    EXPECT_EQ(run(c), 0);
    EXPECT_EQ(ptr_tvubcontainer->datastacksize, 320);
    // The script's pushes and pops balance, so the pretended 256 entries must be taken off by hand
    // before much smaller stacks are used.
    ptr_tvubcontainer->datastacktop = 0;

    // stacks of 2 entries, where a quarter is nothing, still grow
    zo_vub_freestacks();
    // 2 / 4 is 0 in integer arithmetic, so growth by a quarter alone would make no room for the
    // third push.
    zo_vub_growstacks(2, 2);
    EXPECT_EQ(run(c), 0);
    EXPECT_GE(ptr_tvubcontainer->datastacksize, 5);
    EXPECT_EQ(vint("$d1"), 5);
    EXPECT_EQ(vint("$d2"), 4);
    EXPECT_EQ(vint("$d3"), 3);
    EXPECT_EQ(vfloat("$f4"), 2.5f);
    EXPECT_EQ(vint("$d5"), 1);

    // stacks of no capacity at all (a module may ask for none)
    zo_vub_freestacks();
    EXPECT_EQ(run(c), 0);
    EXPECT_EQ(vint("$d5"), 1);
    // Even a script without calls needs one call-stack entry, since the run saves a position for
    // itself.
    EXPECT_GE(ptr_tvubcontainer->callstacksize, 1);
    EXPECT_TRUE(console().empty()) << "warnings only in debug mode";

    zo_sys_setdebugmode(1);
    zo_vub_freestacks();
    zo_vub_growstacks(1, 1);
    EXPECT_EQ(run(c), 0);
    EXPECT_TRUE(saw("Warning: 'push' stackdata overflow")) << consoletext();
    EXPECT_TRUE(saw("Line:0"));
}

TEST_F(VmRun, EndlessRecursionStopsAtTheStackCap)
{
    struct Case {
        const char *listing;
        const char *report;
    };
    // The first two cases fill the call stack with return positions. The third loops with goto, so
    // that push alone meets the limit, on the data stack.
    const Case cases[] = {
        {"class Loop1\nlabel f\n  gosub f\n", "Error: 'gosub' stack full"},
        {"class Loop2\nlabel f\n  callfunction f\n", "Error: 'callfunction' stack full"},
        {"class Loop3\nlabel f\n  push 1\n  goto f\n", "Error: 'push' stackdata full"},
    };
    for (const Case &k : cases) {
        console().clear();
        zo_tvub *c = assemble(k.listing);
        ASSERT_NE(c, nullptr);
        // A script error ends the run but does not count as a failed run: the answer is still 0,
        // and the caller learns of the stop from the console and breakmode.
        EXPECT_EQ(run(c), 0) << k.listing;
        EXPECT_TRUE(saw(k.report)) << consoletext();
        EXPECT_EQ(ptr_tvubcontainer->breakmode, 1);
        EXPECT_LE(ptr_tvubcontainer->callstacksize, (int32_t)ZO_VUB_STACKCAP);
        EXPECT_LE(ptr_tvubcontainer->datastacksize, (int32_t)ZO_VUB_STACKCAP);
        // The container is shared by the runs of this test, so the next case needs its stacks
        // emptied and the pending break cleared.
        ptr_tvubcontainer->callstacktop = 0;
        ptr_tvubcontainer->datastacktop = 0;
        ptr_tvubcontainer->breakmode = 0;
        zo_vub_free(c);
    }
}

TEST_F(VmRun, RefusesPositionsOutsideTheCodeAndRecordsWithoutAHandler)
{
    struct Case {
        const char *listing;
        const char *report;
        int32_t left; // data-stack entries left behind
    };
    // Off runs past its one instruction. Tail's label follows the last instruction, so it resolves
    // to 2, which equals nbinstruction and is refused like the 5 in Go. Cmp compares equal numbers
    // so that the jump is taken. Call pushes its arguments before the address is checked, hence
    // two entries left.
    const Case cases[] = {
        {"class Off\n  nop\n", "Error: zo_vub_execute() end of code reached", 0},
        {"class Go\n  goto 5\n", "Error: 'goto' pointer to an invalid address", 0},
        {"class Tail\n  goto tail\n  end 0\nlabel tail\n",
         "Error: 'goto' pointer to an invalid address", 0},
        {"class Sub\n  gosub -1\n", "Error: 'gosub' pointer to an invalid address", 0},
        {"class Cmp\n  ifequ 1,1,9\n", "Error: 'ifequ' pointer to an invalid address", 0},
        {"class Call\n  callfunction 9,1,2\n",
         "Error: 'callfunction' pointer to an invalid address", 2},
    };
    for (const Case &k : cases) {
        console().clear();
        zo_tvub *c = assemble(k.listing);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(run(c), 0) << k.listing;
        EXPECT_EQ(console(), (std::vector<std::string>{k.report, "Line:2", c->name})) << k.listing;
        EXPECT_EQ(ptr_tvubcontainer->breakmode, 1);
        EXPECT_EQ(ptr_tvubthread->runindex, 0) << "the position stays inside the class";
        EXPECT_EQ(dataTop(), k.left) << "callfunction's arguments stay on the data stack";
        ptr_tvubcontainer->breakmode = 0;
        ptr_tvubcontainer->callstacktop = 0;
        ptr_tvubcontainer->datastacktop = 0;
        zo_vub_free(c);
    }

    // a record with fewer descriptors than its instruction reads
    zo_tvub *c = assemble("class Short\n  add $d1,2\n  end 0\n");
    ASSERT_NE(c, nullptr);
    // add needs two operands; with the count cut to 1, zo_vub_compilesetreference has to leave
    // exec null instead of binding a handler that would read the second one.
    c->instruction[0].nboperand = 1;
    zo_vub_compilesetreference(c);
    EXPECT_EQ(c->instruction[0].exec, nullptr);
    console().clear();
    EXPECT_EQ(run(c), 0);
    EXPECT_TRUE(saw("Error: zo_vub_execute() instruction without handler")) << consoletext();
    EXPECT_EQ(vint("$d1"), 0);
}

// Emptying the call stack removes the position the run saved for itself, so ret has nothing to
// return to. Unlike a refused jump, which still answers 0, this makes the run answer -1, and
// runclass must be cleared all the same.
TEST_F(VmRun, ReturnAndEndFindAnEmptyCallStack)
{
    // a native that empties the call stack under the run: the finish reports it
    struct Native {
        static int32_t wipe()
        {
            ptr_tvubcontainer->callstacktop = 0;
            return 0;
        }
    };
    zo_tvub *c = assemble("class Wipe\n  callcfunction wipe\n  ret\n");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(zo_vub_registerintfunction(c, "wipe", &Native::wipe), 0);
    EXPECT_EQ(run(c), -1);
    EXPECT_TRUE(saw("Error: zo_vub_execute() stackdata empty")) << consoletext();
    EXPECT_EQ(ptr_tvubthread->runclass, nullptr);
}

TEST_F(VmRun, DisplayStatusListsClassesStacksAndVariables)
{
    struct Native {
        static int32_t show()
        {
            zo_vub_displaystatus();
            return 0;
        }
    };
    zo_tvub *c = assemble("class Show\n"
                          "dim counter,int,12\n"
                          "  push 3\n"
                          "  push 1.5\n"
                          "  callcfunction show\n"
                          "  pop 0\n"
                          "  pop 0\n"
                          "  end 0\n");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(zo_vub_registerintfunction(c, "show", &Native::show), 0);
    EXPECT_EQ(run(c), 0);
    const std::vector<std::string> &lines = console();
    // Index of the first console line equal to the text, or -1 if there is none; a heading found
    // this way anchors the checks on the lines after it.
    auto at = [&](const std::string &line) {
        for (size_t i = 0; i < lines.size(); i++)
            if (lines[i] == line)
                return (int)i;
        return -1;
    };
    ASSERT_GE(at("Vub state informations"), 0) << consoletext();
    EXPECT_EQ(at("Adress:line:2:5"), at("Vub state informations") + 4)
        << "header, rule, the loaded class, the current class, the position";
    int stack = at("Stack state");
    ASSERT_GT(stack, 0);
    EXPECT_EQ(lines[stack + 2], "Index:(1)=2") << "callcfunction's saved position on top";
    EXPECT_EQ(lines[stack + 3], "Index:(0)=-1");
    int data = at("Stackdata state");
    ASSERT_GT(data, 0);
    EXPECT_EQ(lines[data + 2], "Index:(1)=(float)1.50000");
    EXPECT_EQ(lines[data + 3], "Index:(0)=(int)3");
    EXPECT_GE(at("$d0=(int)0"), 0);
    EXPECT_GE(at("Show::counter=(int)12"), 0);
}

} // namespace
} // namespace vubtest
