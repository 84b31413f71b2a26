// The machine's fast loop beside its debug loop, which calls every instruction's
// handler: the same programs leave the same registers, stacks, position and reports.
// Also the instruction budget, and decoding again when operands change after
// resolution.
#include "engine/script/tests/vm_fixture.h"
#include "engine/script/zo_vubwrap.h"
#include "tests/support/zo_testscript.h"

using namespace vubtest;

namespace
{

// What a run leaves behind that the two loops must agree on.
struct Outcome {
    // The return value of run(), which is separate from the value a program ends with; that one
    // lands in register 0 and is compared through the registers.
    int32_t answer = 0;
    // Three cells per register number, so $d1 sits at index 3 and 48 entries reach number 15.
    std::vector<intptr_t> registers; // values of $d/$f/$a 0 to 15
    std::vector<zo_tvubvariable> data;
    int32_t calltop = 0;
    int32_t runindex = 0;
    std::vector<std::string> console;
};

bool operator==(const Outcome &a, const Outcome &b)
{
    // The sizes must match before the loop, which indexes both vectors by a's size and would read
    // past the end of a shorter b.
    if (a.data.size() != b.data.size())
        return false;
    for (size_t i = 0; i < a.data.size(); i++)
        if (a.data[i].type != b.data[i].type || a.data[i].value != b.data[i].value)
            return false;
    return a.answer == b.answer && a.registers == b.registers && a.calltop == b.calltop &&
           a.runindex == b.runindex && a.console == b.console;
}

// GoogleTest prints both sides of a failed EXPECT_EQ through this operator. A data entry appears
// as type:value, so an int 5 left on the stack prints as 0:5.
std::ostream &operator<<(std::ostream &out, const Outcome &o)
{
    out << "answer " << o.answer << ", call top " << o.calltop << ", at " << o.runindex
        << "\nregisters:";
    for (intptr_t v : o.registers)
        out << ' ' << v;
    out << "\ndata:";
    for (const zo_tvubvariable &e : o.data)
        out << ' ' << e.type << ':' << e.value;
    for (const std::string &line : o.console)
        out << "\n" << line;
    return out;
}

} // namespace

class VmFast : public VmTest
{
protected:
    // Passed to the program as its pointer argument, which it finds in $a0. A poke at byte offset
    // 8 therefore shows up in buffer[2].
    int32_t buffer[8] = {};

    // Runs main from cleared registers and stacks, in debug mode (the handlers) or not.
    Outcome runas(zo_tvub *c, int32_t debug)
    {
        zo_tvubcontainer *g = ptr_tvubcontainer;
        // The same class is run twice in a row, so a value left by the first run would hide an
        // instruction that the second run failed to carry out. Just the values are cleared; the
        // cells keep their types.
        for (int32_t v = 0; v < ZO_VUB_NBREGISTERVARIABLE; v++)
            g->variables[v].value = 0;
        // Programs that stop on an error, or end with entries still pushed, leave the tops above
        // zero, and the next run would build on them.
        g->callstacktop = 0;
        g->datastacktop = 0;
        // A reported error leaves this at 1, so it is cleared before the other loop has its turn.
        g->breakmode = 0;
        std::memset(buffer, 0, sizeof buffer);
        console().clear();
        zo_sys_setdebugmode(debug);
        Outcome o;
        o.answer = run(c, "main", 0, 0.0f, buffer);
        // Back to the fast loop before anything is read, so the mode does not leak into what the
        // test does next.
        zo_sys_setdebugmode(0);
        for (int32_t v = 0; v < 48; v++)
            o.registers.push_back(g->variables[v].value);
        // Copies the live part of the stack, from the bottom up to the top index. Whatever lies
        // above the top is leftover and may differ between the loops.
        o.data.assign(g->datastack, g->datastack + g->datastacktop);
        o.calltop = g->callstacktop;
        // The position is part of the comparison because a fast loop that skips gotos could reach
        // the same registers and still stop at another instruction.
        o.runindex = ptr_tvubthread->runindex;
        // the debug loop alone calls the debugger once a handler reports
        for (const std::string &line : console())
            if (line != "Breakpoint detected, calling debugger.")
                o.console.push_back(line);
        return o;
    }
};

TEST_F(VmFast, TheFastLoopAgreesWithTheHandlers)
{
    struct Case {
        // Shown as the trace of a failure, and also tested further down: the program whose text
        // starts with "memory" is the one expected to write the buffer.
        const char *what;
        const char *listing;
        int32_t d1; // $d1 after the run, so each program is seen to do its work
    };
    // In the first program $d1 wraps to -2147483648, stays there when multiplied by -3, and
    // becomes 2147483643 after the subtraction. $d3 goes 251, 4347, -4346, so the sum is
    // 2147479297, and subtracting -3 gives 2147479300. In the comparison program a branch that
    // should fall through adds its own power of two, together 63, while one that should be taken
    // skips an add of 1000, so the total tells which branch went wrong.
    const Case cases[] = {
        {"int arithmetic wraps, with literals and variables",
         "class A\nlabel main\n  mov $d1,2147483647\n  add $d1,1\n  mov $d2,-3\n"
         "  mul $d1,$d2\n  sub $d1,5\n  mov $d3,$d1\n  and $d3,255\n  or $d3,4096\n"
         "  xor $d3,$d2\n  add $d1,$d3\n  sub $d1,$d2\n  mul $d2,$d2\n  and $d2,$d1\n"
         "  or $d2,$d3\n  xor $d2,$d1\n  end $d1\n",
         2147479300},
        {"each comparison taken and not, on literals and variables",
         "class C\nlabel main\n  mov $d2,3\n  mov $d3,4\n"
         "  ifequ $d2,3,a\n  add $d1,1000\nlabel a\n  ifequ $d2,$d3,b\n  add $d1,1\n"
         "label b\n  ifnotequ $d2,3,c\n  add $d1,2\nlabel c\n  ifnotequ $d2,$d3,d\n"
         "  add $d1,1000\nlabel d\n  ifgreat $d2,2,e\n  add $d1,1000\nlabel e\n"
         "  ifgreat $d2,$d3,f\n  add $d1,4\nlabel f\n  ifgreatequ $d2,4,g\n  add $d1,8\n"
         "label g\n  ifgreatequ $d3,$d3,h\n  add $d1,1000\nlabel h\n  iflow $d2,3,i\n"
         "  add $d1,16\nlabel i\n  iflow $d2,$d3,j\n  add $d1,1000\nlabel j\n"
         "  iflowequ $d3,3,k\n  add $d1,32\nlabel k\n  iflowequ $d2,$d2,l\n  add $d1,1000\n"
         "label l\n  end $d1\n",
         1 + 2 + 4 + 8 + 16 + 32},
        {"the data stack: pushes, pops and gets of every entry type",
         "class S\nlabel main\n  mov $d1,7\n  mov $f1,2.75\n  mov $a1,-9\n  push $d1\n"
         "  push 11\n  push $f1\n  push $a1\n  get $d4,1\n  get $d5,3\n  pop $d2\n"
         "  pop $d3\n  pop 0\n  pop $d6\n  push 5\n  push $d6\n  pop 0\n  end $d1\n",
         7},
        {"errors of the data stack stop the run where they happen",
         "class E\nlabel main\n  mov $d1,1\n  push 1\n  get $d2,1\n  end $d1\n", 1},
        {"popping an empty stack", "class P\nlabel main\n  mov $d1,2\n  pop $d2\n  end 0\n", 2},
        {"registers pushed, changed, popped and set",
         "class R\nlabel main\n  mov $d2,6\n  mov $f2,1.5\n  mov $a2,77\n  pushreg 2\n"
         "  mov $d2,0\n  mov $f2,0.0\n  popreg 2\n  setreg 3,$f2\n  mov $d1,$d2\n"
         "  add $d1,$d3\n  end $d1\n",
         7},
        {"calls with arguments and returns",
         "class F\nlabel main\n  callfunction fib,10\n  pop 0\n  mov $d1,$d0\n  end $d1\n"
         "label fib\n  get $d1,0\n  iflow $d1,2,small\n  sub $d1,1\n  callfunction fib,$d1\n"
         "  pop 0\n  push $d0\n  get $d1,1\n  sub $d1,2\n  callfunction fib,$d1\n  pop 0\n"
         "  pop $d3\n  add $d0,$d3\n  return $d0\n"
         "label small\n  return $d1\n",
         55},
        {"gotos in chains, after instructions and at jump targets",
         "class G\nlabel main\n  goto one\nlabel three\n  add $d1,100\n  goto four\n"
         "label one\n  add $d1,1\n  goto two\nlabel two\n  goto three\nlabel four\n"
         "  ifequ $d1,101,five\n  end 0\nlabel five\n  goto six\nlabel six\n  goto seven\n"
         "label seven\n  add $d1,1000\n  end $d1\n",
         1101},
        {"memory through the address in $a0",
         "class M\nlabel main\n  mov $a5,$a0\n  mov $d2,41\n  pokeint $a5,8,$d2\n"
         "  peekint $a5,8\n  mov $d1,$d0\n  add $d1,1\n  end $d1\n",
         42},
        {"running past the last instruction", "class End\nlabel main\n  add $d1,9\n", 9},
        {"a float or long destination runs its handler",
         "class H\nlabel main\n  mov $f1,1.5\n  add $f1,$d2\n  mov $a1,5\n  add $a1,3\n"
         "  mov $d1,$a1\n  ifequ $f1,1.5,x\n  mov $d1,0\nlabel x\n  end $d1\n",
         8},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        zo_tvub *c = assemble(k.listing);
        ASSERT_NE(c, nullptr) << k.listing;
        // The handlers run first and serve as the reference. Both runs use the same assembled
        // class, so the records decoded for it are shared and just the loop differs.
        const Outcome handlers = runas(c, 1);
        const Outcome fast = runas(c, 0);
        // The stack program ends with a 5 still pushed, and one error program leaves its pushed 1,
        // so the data comparison is not made on empty stacks alone.
        EXPECT_EQ(fast, handlers);
        // Agreement is not enough, since two loops that both did nothing would agree too. Index 3
        // is $d1.
        EXPECT_EQ((int32_t)fast.registers[3], k.d1);
        // rfind with position 0 is a test for "starts with". The buffer was cleared at the start
        // of the fast run, so the 41 found here was written by that run and not by the handlers.
        EXPECT_EQ(buffer[2], std::string(k.what).rfind("memory", 0) == 0 ? 41 : 0);
        zo_vub_free(c);
    }
}

TEST_F(VmFast, ABudgetStopsRunawayRunsInEitherLoop)
{
    // A goto to itself has no other instruction to land on, so a loop that follows gotos while
    // decoding still needs a way to stop on it.
    zo_tvub *spin = assemble("class Spin\nlabel main\n  goto main\n");
    zo_tvub *count = assemble("class Count\nlabel main\n  add $d1,1\n  goto main\n");
    ASSERT_NE(spin, nullptr);
    ASSERT_NE(count, nullptr);
    zo_vub_setinstructionbudget(1000);
    for (int32_t debug : {0, 1}) {
        SCOPED_TRACE(debug ? "debug loop" : "fast loop");
        zo_sys_setdebugmode(debug);
        // The counting class runs twice in succession: if the budget were a total kept across
        // runs, the second one would stop at once with $d1 still 0.
        for (zo_tvub *c : {spin, count, count}) {
            cell("$d1")->value = 0;
            console().clear();
            EXPECT_EQ(run(c, "main"), 0);
            EXPECT_TRUE(saw("Error: zo_vub_execute() instruction budget spent")) << consoletext();
            // A run cut off by the budget still leaves no entry on the call stack.
            EXPECT_EQ(callTop(), 0);
            // the debug loop counts the gotos the fast loop takes at decoding
            if (c == count) {
                // A round is an add and a goto. The debug loop spends two of the 1000 on it and
                // reaches 500, while the fast loop spends one and reaches 1000.
                EXPECT_EQ(vint("$d1"), debug ? 500 : 1000) << "each run has the whole budget";
            }
            ptr_tvubcontainer->breakmode = 0;
        }
    }
    zo_sys_setdebugmode(0);
    // Zero lifts the limit. It also has to be put back here, because the program below needs more
    // than the 1000 set above.
    zo_vub_setinstructionbudget(0);
    // Each round runs an add and a compare, so reaching 5000 takes about 10000 instructions, ten
    // times the earlier budget.
    zo_tvub *finite = assemble("class Finite\nlabel main\n  add $d1,1\n  iflow $d1,5000,main\n"
                               "  end $d1\n");
    ASSERT_NE(finite, nullptr);
    cell("$d1")->value = 0;
    console().clear();
    EXPECT_EQ(run(finite, "main"), 0);
    EXPECT_EQ(vint("$d1"), 5000) << "without a budget the run goes to its end";
    EXPECT_TRUE(console().empty()) << consoletext();
}

TEST_F(VmFast, OperandsChangedAfterResolutionAreDecodedAgain)
{
    zo_tvub *c = assemble("class Jump\nlabel main\n  mov $d1,5\n  ifequ $d1,5,yes\n"
                          "  mov $d2,1\n  end 0\nlabel yes\n  mov $d2,2\n  end 0\n");
    ASSERT_NE(c, nullptr);
    // This first run takes the jump and has the class executed in its original form, so the later
    // changes must replace something already in use.
    ASSERT_EQ(run(c, "main"), 0);
    EXPECT_EQ(vint("$d2"), 2);
    // the jump's label now names instruction 2, and the literal 5 becomes 6
    zo_vub_ginstall(nullptr);
    // The label stood for instruction 4, where $d2 becomes 2. Pointed at instruction 2, the taken
    // jump lands on the line that sets $d2 to 1.
    EXPECT_EQ(zotest::callInt("zo_vub_modifyconstint", {(void *)c, (const void *)"yes", 2}), 0);
    ASSERT_EQ(run(c, "main"), 0);
    EXPECT_EQ(vint("$d2"), 1) << "the jump goes where its operand now says";
    EXPECT_EQ(zotest::callInt("zo_vub_modifyconstint", {(void *)c, (const void *)"5", 6}), 0);
    ASSERT_EQ(run(c, "main"), 0);
    EXPECT_EQ(vint("$d1"), 6);
}

// The 3 is what the last test expects in $d0 after a bound call. The table test needs just the
// addresses of these three functions and runs none of them.
int32_t boundint()
{
    return 3;
}
float boundfloat()
{
    return 0.5f;
}
void *boundvoid()
{
    return nullptr;
}

// The class as decoded: its records as positions in the class (-1 outside it), and its
// operands' values.
std::vector<intptr_t> decoded(const zo_tvub *c)
{
    // Two classes hold their instructions in separate arrays, so raw pointers would differ even
    // when the decoding is the same. Turned into indexes, they can be compared.
    auto position = [c](const zo_tvubinstruction *p) -> intptr_t {
        return p >= c->instruction && p < c->instruction + c->nbinstruction ? p - c->instruction
                                                                            : -1;
    };
    std::vector<intptr_t> out;
    for (int32_t k = 0; k < c->nbinstruction; k++) {
        const zo_tvubinstruction &ins = c->instruction[k];
        out.insert(out.end(), {ins.id, ins.form, position(ins.next), position(ins.target)});
        for (int32_t o = 0; o < ins.nboperand; o++) {
            const zo_tvuboperand &op = ins.operands[o];
            int32_t fbits;
            // The float is taken as its bit pattern, which fits the integer vector and makes the
            // comparison exact.
            std::memcpy(&fbits, &op.fvalue, sizeof fbits);
            // an address inside the class differs between two classes of one source
            bool bound = op.lvalue == (intptr_t)&boundint || op.lvalue == (intptr_t)&boundfloat ||
                         op.lvalue == (intptr_t)&boundvoid;
            // Bound function addresses and small numbers are kept as they are, so a wrong binding
            // shows. Any other large value is taken for an address and replaced by -2, for
            // instance one pointing into the class itself.
            intptr_t lvalue = bound || (op.lvalue > -65536 && op.lvalue < 65536) ? op.lvalue : -2;
            out.insert(out.end(), {op.kind, op.ivalue, fbits, lvalue});
        }
    }
    return out;
}

TEST_F(VmFast, ATableBindsAndDecodesAsOneNameAtATimeDoes)
{
    // The names occur as a called function with and without an argument, as the source of a move
    // and as the second side of a comparison, so binding has to reach operands in different
    // places.
    const char *source = "label main\n  callcfunction fa,1\n  mov $d3,fb\n"
                         "  ifequ $d1,fc,yes\n  callcfunction fa\n  callcfunction fc\n  end 0\n"
                         "label yes\n  end 1\n";
    // Here fd is both a label and a name in the table, and the goto to it is the kind of
    // instruction whose decoded target binding could disturb.
    const char *withgoto = "label main\n  mov $d1,1\n  goto fd\n  callcfunction fa\n  end 0\n"
                           "label fd\n  callcfunction fb\n  end 1\n";
    // The entry "absent" occurs in neither listing, so a name without any operand to bind must be
    // passed over.
    const zo_tvubreg table[] = {
        ZO_VUBREG_ENTRY("fa", ZO_VUBREG_INT, &boundint),
        ZO_VUBREG_ENTRY("fb", ZO_VUBREG_FLOAT, &boundfloat),
        ZO_VUBREG_ENTRY("fc", ZO_VUBREG_VOID, &boundvoid),
        ZO_VUBREG_ENTRY("fd", ZO_VUBREG_LONG, &boundint),
        ZO_VUBREG_ENTRY("absent", ZO_VUBREG_INT, &boundint),
    };
    for (const char *text : {source, withgoto}) {
        SCOPED_TRACE(text);
        // Both classes of a round, and those of the round before, are loaded together, so their
        // names carry a suffix. Comparing text with source compares pointers, which works because
        // the loop copies the pointers themselves.
        zo_tvub *bytable = assemble(
            (std::string("class ByTable") + (text == source ? "1\n" : "2\n") + text).c_str());
        zo_tvub *byname = assemble(
            (std::string("class ByName") + (text == source ? "1\n" : "2\n") + text).c_str());
        ASSERT_NE(bytable, nullptr);
        ASSERT_NE(byname, nullptr);
        std::vector<intptr_t> before = decoded(bytable);
        zo_vub_registertable(bytable, table, (int32_t)(sizeof table / sizeof table[0]));
        zo_vub_registerintfunction(byname, "fa", &boundint);
        zo_vub_registerfloatfunction(byname, "fb", &boundfloat);
        zo_vub_registervoidfunction(byname, "fc", &boundvoid);
        zo_vub_registerlongfunction(byname, "fd", &boundint);
        zo_vub_registerintfunction(byname, "absent", &boundint);
        std::vector<intptr_t> bound = decoded(bytable);
        // Without this check the equality below would also hold if neither way had bound anything.
        EXPECT_NE(bound, before) << "the names were bound";
        EXPECT_EQ(bound, decoded(byname));
        zo_vub_decode(byname);
        EXPECT_EQ(bound, decoded(byname)) << "the same as decoding the whole class again";
    }
}

TEST_F(VmFast, ATableWhoseNamesChangedIsStillBoundByName)
{
    zo_tvub *first = assemble("class Renamed1\nlabel main\n  callcfunction fa\n  end 0\n");
    // It ends with ret and not with end 0, because ret leaves register 0 alone and the result of
    // the bound function can still be read there.
    zo_tvub *second = assemble("class Renamed2\nlabel main\n  callcfunction fb\n  ret\n");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // A writable array, so that the name can change while the table and its address stay the same.
    // Anything remembered about the table from its first use is then out of date.
    char name[8] = "fa";
    const zo_tvubreg table[] = {ZO_VUBREG_ENTRY(name, ZO_VUBREG_INT, &boundint)};
    zo_vub_registertable(first, table, 1);
    // Operand 0 of instruction 0 is the function's name in the callcfunction line; binding puts
    // the address in its lvalue.
    EXPECT_EQ(first->instruction[0].operands[0].lvalue, (intptr_t)&boundint);
    name[1] = 'b'; // the same table now names fb
    zo_vub_registertable(second, table, 1);
    EXPECT_EQ(second->instruction[0].operands[0].lvalue, (intptr_t)&boundint);
    EXPECT_EQ(run(second, "main"), 0);
    // The address is not just stored but called: 3 is what boundint returns.
    EXPECT_EQ(d0(), 3);
}
