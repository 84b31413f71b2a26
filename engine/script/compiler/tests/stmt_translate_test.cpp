// The language layer: statements and expressions translated into register lines,
// conditional blocks, select and loops, functions with their prologue and epilogue,
// calls by name, and programs that run to their results.
#include "engine/script/compiler/tests/compiler_fixture.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/kernel/zo_mem.h"
#include "engine/script/zo_vub.h"
#include "tests/support/zo_testscript.h"

using namespace vubctest;

namespace
{

using Lines = std::vector<std::string>;

int32_t seven()
{
    return 7;
}

// Register n of each kind lies in a group of three cells: $d20 is cell 60 and $f20 is cell 61.
int32_t intRegister(int32_t n)
{
    return (int32_t)ptr_tvubcontainer->variables[3 * n].value;
}

float floatRegister(int32_t n)
{
    // The value is kept as raw float bits in the cell, so a plain cast to float would give a wrong
    // number.
    uint32_t bits = (uint32_t)(uintptr_t)ptr_tvubcontainer->variables[3 * n + 1].value;
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Reads an expected listing from the data directory beside this source, found through __FILE__. A
// file that can't be opened is reported with its path and gives no lines, so the comparison that
// follows fails too.
Lines golden(const std::string &name)
{
    std::string path = __FILE__;
    path = path.substr(0, path.find_last_of('/')) + "/data/" + name;
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    Lines out;
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

} // namespace

class VubcLanguage : public CompilerTest
{
protected:
    // Runs share one global container, so leftover stack entries are dropped before the base
    // teardown and can't reach the next test.
    void TearDown() override
    {
        ptr_tvubcontainer->callstacktop = 0;
        ptr_tvubcontainer->datastacktop = 0;
        CompilerTest::TearDown();
    }

    // The lines the statement translator makes of one line, in the order they are read.
    static Lines translate(const std::string &text)
    {
        char line[ZO_STR_SIZE];
        zo_str_copy(line, text.c_str());
        // Temporaries are numbered from this counter; setting it to 1 makes each translation start
        // at $d1, so expected lines don't depend on the calls made before.
        ptr_tvubcompilestate->temporary = 1;
        zo_vub_lexical(compiling(), line);
        return drainPending();
    }

    // Runs the lines through translation and handlers as the driver does, and answers
    // the instruction and label lines assembled, in order (the compilation stays open).
    static Lines assembled(const Lines &source)
    {
        Lines out;
        // Pending lines are taken back last in, first out, so the source is pushed from its last
        // line to its first.
        for (size_t i = source.size(); i-- > 0;)
            zo_vub_compilepushmacroinstruction(source[i].c_str());
        char line[ZO_STR_SIZE];
        int32_t index = 0;
        while (ptr_tvubcompilestate->nbpending > 0 &&
               zo_vub_compilereadvirtualline(nullptr, line, &index) == 1) {
            // A nonzero answer means the line was blank or was replaced by pending lines, which
            // later turns of this loop read. Only a line answered with 0 goes on to a handler.
            if (zo_vub_lexical(compiling(), line) != 0)
                continue;
            char keyword[ZO_STR_SIZE];
            zo_vub_getfield(keyword, line, 0);
            int32_t k = zo_vub_compilergetkeyword(keyword);
            // Block keywords such as if, else and endif are left out of the listing; the lines
            // they push come round again and are recorded then. A label is no instruction by its
            // index, so it is let in by name.
            if (k < 0 || k < ZO_VUBCOMPILER_NBINSTRUCTION || zo_str_cmpcase(keyword, "label") == 0)
                out.push_back(line); // what reaches the class: instructions, labels, calls
            // A negative index is no keyword, so the line is tried as a call by name. The
            // handlers' answers are not looked at here; a test that cares about failure reads the
            // console.
            if (k >= 0)
                ptr_tvubcompiler[k].compile(compiling(), line, 1);
            else
                zo_vub_compileautofunction(compiling(), line, 1);
        }
        return out;
    }

    // The class's instructions with their labels in front, as "label name" lines.
    static Lines listing(zo_tvub *c)
    {
        Lines out;
        for (int32_t i = 0; i < c->nbinstruction; i++) {
            // Labels are matched to the instruction they stand before, and several on one
            // instruction keep their table order. A label placed after the last instruction is not
            // listed.
            for (int32_t l = 0; l < c->nblabel; l++)
                if (c->label[l].instruction == i)
                    out.push_back(std::string("label ") +
                                  zo_stringarray_getstring(c->labelname, l));
            out.push_back(instruction(c, i));
        }
        return out;
    }

    // Answers 0 for a good run, as the tests expect, and -1 when the source does not compile.
    static int32_t run(const std::string &source)
    {
        zo_tvub *c = compile(source);
        EXPECT_NE(c, nullptr) << consoletext();
        return c ? zo_vub_execute(c, 0, 0, 0.0f, nullptr) : -1;
    }
};

// ---------------------------------------------------------------------------
// Expressions

TEST_F(VubcLanguage, ExpressionsHaveNoPrecedenceAndFoldTheirTemporaries)
{
    ASSERT_EQ(open("dim a,int\ndim b,int\ndim c,int\ndim x,int\ndim f,float\ndim l,long\n"), 1);
    // Operators apply from left to right, so a + b * c is (a + b) * c. A bracket is worked out in
    // the next temporary, $d2, then moved to $d1. A float target or a float first operand selects
    // $f registers, even when the result goes to an int or a long. A single value needs no
    // temporary. A lone < becomes sal, not a comparison, and a dangling operator leaves no store
    // to x.
    struct Case {
        const char *line;
        Lines lines;
    } cases[] = {
        {"x = a + b * c", {"mov $d1,a", "add $d1,b", "mul $d1,c", "mov x,$d1"}},
        {"x = 5", {"mov x,5"}},
        {"x = - 5", {"mov x,-5"}},
        {"x += 3", {"add x,3"}},
        {"x = a < 2", {"mov $d1,a", "sal $d1,2", "mov x,$d1"}},
        {"x = (a + b) * c", {"mov $d2,a", "add $d2,b", "mov $d1,$d2", "mul $d1,c", "mov x,$d1"}},
        {"x = f + a", {"mov $f1,f", "add $f1,a", "mov x,$f1"}},
        {"l = f * 2", {"mov $f1,f", "mul $f1,2", "mov l,$f1"}},
        {"f = a + 1", {"mov $f1,a", "add $f1,1", "mov f,$f1"}},
        {"x = a +", {"mov $d1,a"}},
    };
    for (const Case &k : cases)
        EXPECT_EQ(translate(k.line), k.lines) << k.line;
}

TEST_F(VubcLanguage, CallsInExpressionsSaveLiveTemporariesOfScriptFunctionsOnly)
{
    ASSERT_EQ(open("declarefunction int,g,int,v\ndeclareexternfunction int,h,int,v\ndim a,int\n"
                   "dim x,int\n"),
              1)
        << consoletext();
    // When g is called, $d1 and $d2 still hold the two values of a waiting for their additions, so
    // both are pushed and then popped in reverse order. The argument is built in $d4, and g's
    // result is taken from $d0 after the pops.
    EXPECT_EQ(translate("x = a + (a + g(a + 1))"),
              (Lines{"mov $d1,a", "mov $d2,a", "mov $d4,a", "add $d4,1", "pushreg 1", "pushreg 2",
                     "g $d4", "popreg 2", "popreg 1", "add $d2,$d0", "add $d1,$d2", "mov x,$d1"}));
    // An extern function gets no pushreg or popreg around it, though $d1 is live here too.
    EXPECT_EQ(translate("x = a + h(a)"), (Lines{"mov $d1,a", "h a", "add $d1,$d0", "mov x,$d1"}));
    // The translator does not check that the name is declared; an unknown name is refused later,
    // when the line is handled as a call.
    EXPECT_EQ(translate("nobody(a, 2)"), (Lines{"nobody a,2"}));
}

TEST_F(VubcLanguage, AnAssignedCallResultIsKeptWhereAnUnusedOneIsDropped)
{
    ASSERT_EQ(open("declareexternfunction int,h,int,a\n"), 1);
    // The target is a register, so the move out of $d0 looks much like the move into a temporary
    // that a bare call statement drops. This one must stay.
    EXPECT_EQ(translate("$d20 = h(1)"), (Lines{"h 1", "mov $d20,$d0"}));
    std::string args = "h((1+1)";
    // The argument becomes a sum of 17 bracketed terms, which gives the translator many lines
    // before the call.
    for (int i = 0; i < 16; i++)
        args += "+(1+1)";
    args += ")";
    Lines call = translate(args);
    ASSERT_FALSE(call.empty());
    // The call has to be the last line; a move after it would mean that the unused result was
    // still being copied.
    EXPECT_EQ(call.back().substr(0, 2), "h ") << "the unused result move of a call statement";
}

TEST_F(VubcLanguage, OnlyBracketsOrAnEarlyEqualsMakeAStatement)
{
    ASSERT_EQ(open("dim x,int\n"), 1);
    char line[ZO_STR_SIZE];
    // None of these is a statement: the bracket follows rem, the equals sign is inside a string or
    // comes late, as part of a comparator. The answer is 0, and the line is left to its keyword. A
    // translated line answers 1 and a blank one -1.
    for (const char *text : {"mov x,5", "rem a (comment", "datastring \"a=b\"", "if x,==,1"}) {
        zo_str_copy(line, text);
        EXPECT_EQ(zo_vub_lexical(compiling(), line), 0) << text;
    }
    zo_str_copy(line, "mov(x, 5)");
    EXPECT_EQ(zo_vub_lexical(compiling(), line), 1);
    EXPECT_EQ(drainPending(), (Lines{"mov x,5"}));
    zo_str_copy(line, "   ");
    EXPECT_EQ(zo_vub_lexical(compiling(), line), -1);
}

TEST_F(VubcLanguage, AnUnknownFirstOperandOrBadBracketsStopTheCompilation)
{
    // Each source must yield no class at all. The first fails on an undeclared name, the second on
    // a bracket left open.
    EXPECT_EQ(compile("dim x,int\nx = nothing_here + 1\n"), nullptr);
    EXPECT_TRUE(saw("Error: Using invalid type"));
    EXPECT_TRUE(saw("Error: Lexical expression error found"));
    EXPECT_EQ(compile("dim x,int\nx = (1 + 2\n"), nullptr);
    EXPECT_TRUE(saw("Error: Lexical expression error found"));
}

TEST_F(VubcLanguage, SymbolsAndItemsSplitAsTheTranslatorSeesThem)
{
    char out[ZO_STR_SIZE];
    struct Case {
        const char *text;
        int32_t n;
        int32_t result;
        const char *out;
    } symbols[] = {{"a==b", 1, 0, "="},         {"x = \"a b\" + 1", 2, 0, "\"a b\""},
                   {"c::v.m 3.5", 1, 0, "3.5"}, {"a ; b", 1, -1, ""},
                   {"a // b", 1, -1, ""},       {"a", 1, -1, ""}};
    for (const Case &k : symbols) {
        EXPECT_EQ(zo_vub_lexicalgetsymbol(out, k.text, k.n), k.result) << k.text;
        EXPECT_STREQ(out, k.out) << k.text;
    }
    // Items are larger than symbols: a call with all its arguments is one item. Its outer brackets
    // become braces and each argument gets brackets of its own, while a call nested in an argument
    // keeps its plain form. A bracketed item loses its outer pair, and spaces are dropped.
    Case items[] = {{"f(a, b + 1) * 2", 0, 0, "f{(a),(b+1)}"},
                    {"f(a, b + 1) * 2", 1, 0, "*"},
                    {"(a + (b)) - c", 0, 0, "a+(b)"},
                    {"g(h(x, y), z)", 0, 0, "g{(h(x,y)),(z)}"}};
    for (const Case &k : items) {
        EXPECT_EQ(zo_vub_lexicalgetexpression(out, k.text, k.n), k.result) << k.text;
        EXPECT_STREQ(out, k.out) << k.text;
    }
}

TEST_F(VubcLanguage, LexicalQueriesAnswerTheSameAsScriptFunctions)
{
    // The lookups tested directly above are repeated here through callInt, by function name. The
    // install call comes first, and the argument begin and end calls enclose every callInt.
    zo_vub_compilerginstall(nullptr);
    zo_vub_pluginargumentbegin();
    char out[ZO_STR_SIZE] = "";
    EXPECT_EQ(zotest::callInt("zo_vub_lexicalgetsymbol", {out, "x = \"a b\" + 1", 2}), 0);
    EXPECT_STREQ(out, "\"a b\"");
    EXPECT_EQ(zotest::callInt("zo_vub_lexicalgetexpression", {out, "f(a, b + 1) * 2", 0}), 0);
    EXPECT_STREQ(out, "f{(a),(b+1)}");
    EXPECT_EQ(zotest::callInt("zo_vub_lexicalgetsymbol", {out, "a // b", 1}), -1);
    zo_vub_pluginargumentend();
}

// ---------------------------------------------------------------------------
// Golden listings

TEST_F(VubcLanguage, CompoundConditionListingMatchesLineForLine)
{
    ASSERT_EQ(open("dim a,int\ndim b,int\ndim c,int\ndim d,int\n"), 1);
    EXPECT_EQ(assembled({"if a,<,b,and,c,==,d", "mov $d10,1", "else", "mov $d11,2", "endif"}),
              golden("listing_if_compound.txt"));
    // The endif must close the block, and the whole condition with its else branch takes six
    // generated labels. A change in that number would also shift the names of all later labels.
    EXPECT_EQ(ptr_tvubcompilestate->nbif, 0);
    EXPECT_EQ(ptr_tvubcompilestate->labelcounter, 6);
    EXPECT_EQ(console().size(), 0u) << consoletext();
}

TEST_F(VubcLanguage, ElseifListingMatchesLineForLine)
{
    ASSERT_EQ(open("dim a,int\n"), 1);
    // The bracketed forms are statements, so they are first rewritten into plain keyword lines and
    // only then reach the if and elseif handlers.
    EXPECT_EQ(assembled({"if(a,==,1)", "mov $d10,1", "elseif(a,==,2)", "mov $d11,2", "endif"}),
              golden("listing_if_elseif.txt"));
    EXPECT_EQ(console().size(), 0u) << consoletext();
}

TEST_F(VubcLanguage, SelectListingMatchesLineForLine)
{
    ASSERT_EQ(open("dim x,int\n"), 1);
    // Generated labels take their number from this counter, so it has to start where the expected
    // listing does.
    ptr_tvubcompilestate->labelcounter = 7;
    Lines out;
    // Calls the handlers directly, without the statement translator. The pending lines are drained
    // after every keyword, which places the generated code between the body lines just as the
    // source orders them.
    auto handle = [&](const char *text) {
        char line[ZO_STR_SIZE];
        zo_str_copy(line, text);
        char keyword[ZO_STR_SIZE];
        zo_vub_getfield(keyword, line, 0);
        int32_t k = zo_vub_compilergetkeyword(keyword);
        // The made-up word body is no keyword, so these lines pass through untouched and mark
        // where each branch lies.
        if (k < 0) {
            out.push_back(text); // a body line
            return;
        }
        EXPECT_NE(ptr_tvubcompiler[k].compile(compiling(), line, 1), 0) << text;
        for (const std::string &l : drainPending())
            out.push_back(l);
    };
    for (const char *text :
         {"select x", "case 1", "body 1", "case 2", "body 2", "default", "body 3", "endselect"})
        handle(text);
    EXPECT_EQ(out, golden("listing_select.txt"));
    EXPECT_EQ(ptr_tvubcompilestate->nbselect, 0);
}

TEST_F(VubcLanguage, ForStatementListingMatchesLineForLine)
{
    ASSERT_EQ(open("dim i,int\n"), 1);
    EXPECT_EQ(translate("for(i,0,<,10,1)"), golden("listing_for.txt"));
    // One loop uses four labels. It stays on the stack, since no next has closed it.
    EXPECT_EQ(ptr_tvubcompilestate->labelcounter, 4);
    ASSERT_EQ(ptr_tvubcompilestate->nbfor, 1);
    EXPECT_EQ(ptr_tvubcompilestate->forstack[0], 0);
}

TEST_F(VubcLanguage, FunctionPrologueAndEpilogueMatchLineForLine)
{
    zo_tvub *c = compile("declarefunction nothing,f,int,a,int,b\nfunction f,a,b\nadd a,b\n"
                         "endfunction\n");
    ASSERT_NE(c, nullptr) << consoletext();
    Lines all = listing(c);
    all.pop_back(); // the end 0 of the source's end
    EXPECT_EQ(all, golden("listing_function.txt"));
    EXPECT_FALSE(saw("Warning: 'endfunction', local variable not used: a."));
}

// ---------------------------------------------------------------------------
// Programs

TEST_F(VubcLanguage, ProgramsComputeTheirResults)
{
    // Results go to $d20 or $d21 because end 0 overwrites $d0. The first case is (2 + 3) * 4 = 20.
    // The bracketed for goes on while its comparison holds, but the keyword for stops once it
    // holds: for i,0,>,9,1 runs ten times and leaves i at 10. The or case works out (false or
    // true) and false, so else runs. In the last case the callee's use of registers from $d64 up
    // must not disturb the caller's 5, giving 5 + 8 = 13.
    struct Case {
        const char *name;
        const char *source;
        int32_t reg;
        int32_t value;
    } cases[] = {
        {"no precedence",
         "dim a,int\ndim b,int\ndim c,int\ndim x,int\n"
         "a = 2\nb = 3\nc = 4\nx = a + b * c\n$d20 = x\nend 0\n",
         20, 20},
        {"paren for sums", "dim i,int\ndim s,int\nfor(i,0,<,10,1)\ns += i\nnext\n$d20 = s\nend 0\n",
         20, 45},
        {"keyword for leaves i past",
         "dim i,int\ndim n,int\nfor i,0,>,9,1\nn += 1\nnext\n"
         "$d20 = n\n$d21 = i\nend 0\n",
         21, 10},
        {"keyword for counts",
         "dim i,int\ndim n,int\nfor i,0,>,9,1\nn += 1\nnext\n$d20 = n\nend 0\n", 20, 10},
        {"while", "dim i,int\ni = 1\nwhile(i,<,100)\ni *= 2\nwend\n$d20 = i\nend 0\n", 20, 128},
        {"do loopwhile", "dim i,int\ndo\ni += 3\nloopwhile i,<,10\n$d20 = i\nend 0\n", 20, 12},
        {"break and continue",
         "dim i,int\ndim s,int\nfor(i,0,<,100,1)\nif i,==,5\ncontinue\n"
         "endif\nif i,==,8\nbreak\nendif\ns += i\nnext\n$d20 = s\nend 0\n",
         20, 0 + 1 + 2 + 3 + 4 + 6 + 7},
        {"select",
         "dim x,int\ndim r,int\nx = 2\nselect x\ncase 1\nr = 10\ncase 2\nr = 20\n"
         "default\nr = 30\nendselect\n$d20 = r\nend 0\n",
         20, 20},
        {"select default",
         "dim x,int\ndim r,int\nx = 9\nselect x\ncase 1\nr = 10\ndefault\n"
         "r = 30\nendselect\n$d20 = r\nend 0\n",
         20, 30},
        {"compound if",
         "dim a,int\na = 3\nif a,>,1,and,a,<,5\n$d20 = 1\nelse\n$d20 = 2\nendif\n"
         "end 0\n",
         20, 1},
        {"or folds left to right",
         "dim a,int\na = 3\nif a,==,1,or,a,==,3,and,a,>,9\n$d20 = 1\n"
         "else\n$d20 = 2\nendif\nend 0\n",
         20, 2},
        {"elseif chain",
         "dim a,int\na = 2\nif(a,==,1)\n$d20 = 1\nelseif(a,==,2)\n$d20 = 2\n"
         "else\n$d20 = 3\nendif\nend 0\n",
         20, 2},
        {"recursive fib",
         "declarefunction int,fib,int,n\ngoto const::start\nfunction fib,n\n"
         "dim r,int\nif n,<,2\nreturn n\nendif\nr = fib(n - 1) + fib(n - 2)\n"
         "return r\nendfunction\nlabel start\n$d20 = fib(20)\nend 0\n",
         20, 6765},
        {"function locals restore the caller's registers",
         "declarefunction nothing,clobber,int,v\ngoto const::start\nfunction clobber,v\n"
         "dim t,int\nt = v * 2\n$d21 = t\nendfunction\nlabel start\n$d64 = 5\nclobber(4)\n"
         "$d20 = $d64 + $d21\nend 0\n",
         20, 13},
    };
    for (const Case &k : cases) {
        console().clear();
        // Several cases share $d20, so -1 is planted to keep an earlier result from passing for
        // this one. The test on the count avoids writing to a cell the table does not have.
        if (ptr_tvubcontainer->nbvariable > 3 * k.reg)
            ptr_tvubcontainer->variables[3 * k.reg].value = -1;
        ASSERT_EQ(run(k.source), 0) << k.name << "\n" << consoletext();
        EXPECT_EQ(intRegister(k.reg), k.value) << k.name;
        // Every case starts with empty stacks, as after a teardown.
        ptr_tvubcontainer->callstacktop = 0;
        ptr_tvubcontainer->datastacktop = 0;
    }
}

TEST_F(VubcLanguage, FloatExpressionsComputeInFloatRegisters)
{
    // The int a is loaded into a float register because the target is a float: (3 + 0.5) * 2 = 7.
    // Multiplying first would give 4.
    ASSERT_EQ(run("dim f,float\ndim a,int\na = 3\nf = 0.5\nf = a + f * 2\n$f20 = f\nend 0\n"), 0)
        << consoletext();
    EXPECT_EQ(floatRegister(20), 7.0f);
}

TEST_F(VubcLanguage, AHostFunctionIsCalledByNameInsideAnExpression)
{
    zo_tvub *c = compile("declareexternfunction int,zo_test_seven,nothing\n"
                         "$d20 = zo_test_seven() + 1\nend 0\n");
    ASSERT_NE(c, nullptr) << consoletext();
    // The name must be bound to the host address before the run. The call leaves 7 in $d0, and
    // adding 1 gives the 8 kept in $d20.
    ASSERT_EQ(zo_vub_registerintfunction(c, "zo_test_seven", &seven), 0);
    ASSERT_EQ(zo_vub_execute(c, 0, 0, 0.0f, nullptr), 0) << consoletext();
    EXPECT_EQ(intRegister(20), 8);
}

TEST_F(VubcLanguage, CallsByNameBecomeTheDeclaredCallInstruction)
{
    // The calls stand inside g so that their argument is a local: parameter a of g lives in $d64
    // and is replaced by that register. The declaration chooses the instruction, and the vub form
    // carries the name twice. The lines are read from the class while its compilation is still
    // open.
    ASSERT_EQ(open("declarefunction int,f,int,a,int,b\ndeclarevubfunction int,v,int,a\n"
                   "declarefunction nothing,g,int,a\n"
                   "function g,a\nf a,5\nv a\nendfunction\n"),
              1)
        << consoletext();
    Lines all = instructions(compiling());
    EXPECT_NE(std::find(all.begin(), all.end(), "callfunction f,$d64,5"), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), "callvubfunction v,v,$d64"), all.end());
}

TEST_F(VubcLanguage, CallByNameErrorsNameTheFault)
{
    // The faults are an undeclared name, one argument too many, and an argument that is neither a
    // literal nor a known variable. The last message must name it.
    struct Case {
        const char *source;
        const char *message;
    } cases[] = {
        {"nosuch 1,2\n", "Error: Syntax error"},
        {"declarefunction int,f,int,a,int,b\nf 1,2,3\n",
         "Error: 'autofunction_name', invalid argument"},
        {"declarefunction int,f,int,a\nf unknownthing\n",
         "Error: Argument undefined: unknownthing"},
    };
    for (const Case &k : cases) {
        console().clear();
        EXPECT_EQ(compile(k.source), nullptr) << k.source;
        EXPECT_TRUE(saw(k.message)) << k.source << consoletext();
    }
}

TEST_F(VubcLanguage, BlockErrorsNameTheFault)
{
    // Besides wrong argument counts and comparators, these cases hold the nesting rules: a block
    // can't be closed while a newer one inside it is open, default needs an earlier case and ends
    // the list of cases, and dim comes before a function's other statements.
    struct Case {
        const char *source;
        const char *message;
    } cases[] = {
        {"dim a,int\nif a,1\n", "Error: 'if', invalid argument"},
        {"dim a,int\nif a,=,1\n", "Error: 'if', invalid comparator."},
        {"dim a,int\nif a,==,1,and,a\n", "Error: 'if', invalid argument"},
        {"else\n", "Error: 'else', without if"},
        {"endif x\n", "Error: 'endif', invalid argument"},
        {"dim a,int\nelseif a,==,1\n", "Error: 'elseif', without if"},
        {"dim i,int\nfor(i,0,<,10)\n", "Error: 'for', invalid argument"},
        {"dim x,int\nselect x\ncase 1\ndefault\ncase 2\n", "Error: 'case', used after default"},
        {"dim x,int\nselect x\ndefault\n", "Error: 'default', used without case"},
        {"dim x,int\nselect x\ncase 1\ndefault\ndefault\n", "Error: 'default', allready used"},
        {"case 1\n", "Error: 'case', without select"},
        {"next\n", "Error: 'next', without for"},
        {"dim i,int\nfor i,0,>,3,1\nif i,==,1\nnext\n", "Error: 'next', 'if' used without 'endif'"},
        {"dim i,int\nif i,==,1\nfor i,0,>,3,1\nendif\n",
         "Error: 'endif', 'for' used without 'next'"},
        {"break\n", "Error: 'break', without 'for', 'while' or 'do' loop"},
        {"dim a,int\nwhile a,<\n", "Error: 'while', invalid argument"},
        {"}\n", "Error: '}', without '{'"},
        {"function nope\n", "Error: 'function', function not declared."},
        {"declarefunction int,f,int,a\nfunction f\n", "Error: 'function', invalid argument"},
        {"declarefunction int,f,int,a\nfunction f,a\nfor a,0,>,1,1\nendfunction\n",
         "Error: 'endfunction', 'for' used without 'next'."},
        {"declarefunction int,f,int,a\nfunction f,a\nreturn a\ndim x,int\n",
         "Error: 'dim', must be used at the begining of a function."},
        {"dim x,number\n", "Error: 'dim', invalid argument 2, must be a valid type."},
        {"dim x,int\ndim x,int\n", "Error: 'dim', name error."},
    };
    for (const Case &k : cases) {
        // Clearing the console ensures that the message found was written for this source and not
        // for an earlier one.
        console().clear();
        EXPECT_EQ(compile(k.source), nullptr) << k.source;
        EXPECT_TRUE(saw(k.message)) << k.source << consoletext();
    }
}

TEST_F(VubcLanguage, UnusedLocalsAreReportedWithoutFailing)
{
    zo_tvub *c = compile("declarefunction nothing,f,int,a\nfunction f,a\ndim t,int\ndim s,string\n"
                         "endfunction\n");
    ASSERT_NE(c, nullptr) << consoletext();
    // Both declared locals are reported, but the unused parameter a is not. A warning does not
    // stop the compilation.
    EXPECT_TRUE(saw("Warning: 'endfunction', local variable not used: t."));
    EXPECT_TRUE(saw("Warning: 'endfunction', local variable not used: s."));
    EXPECT_FALSE(saw("Warning: 'endfunction', local variable not used: a."));
    Lines all = instructions(c);
    // The string local gets its pushstring and popstring pair even though nothing uses it.
    EXPECT_NE(std::find(all.begin(), all.end(), "pushstring $a64"), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), "popstring"), all.end());
}

// A local named only inside a statement is used: the statement's lines name it when
// they are assembled, whatever the peephole pass merged or dropped before.
TEST_F(VubcLanguage, LocalsNamedOnlyInStatementsAreUsed)
{
    const char *const bodies[] = {
        "t = a + 1\nreturn t\n",             // assigned, then returned
        "$d20 = t * 2 + a\nreturn $d20\n",   // read inside an expression
        "a = (t + 1) * (t - 1)\nreturn a\n", // read twice, in brackets
        "g(t)\nreturn a\n",                  // a call's argument
        "t -= 3\nreturn a\n",                // an operator assignment alone
    };
    for (const char *body : bodies) {
        console().clear();
        // The goto steps over both function bodies, and g is there only for the body that passes t
        // as an argument. The program is compiled but not run, so t needs no starting value.
        std::string source = "declarefunction int,f,int,a\ndeclarefunction nothing,g,int,v\n"
                             "goto const::start\nfunction g,v\nendfunction\n"
                             "function f,a\ndim t,int\n";
        source += body;
        source += "endfunction\nlabel start\n";
        zo_tvub *c = compile(source.c_str());
        ASSERT_NE(c, nullptr) << body << consoletext();
        EXPECT_FALSE(saw("Warning: 'endfunction', local variable not used: t.")) << body;
    }
}

// ---------------------------------------------------------------------------
// Faults mended

TEST_F(VubcLanguage, BareElseifAndWhilePlaceTheirLabels)
{
    // These are the keyword forms without brackets. The first condition fails and the second
    // holds, so $d20 must be 2; a misplaced elseif label would lead to another branch.
    ASSERT_EQ(run("dim a,int\na = 2\nif a,==,1\n$d20 = 1\nelseif a,==,2\n$d20 = 2\nelse\n"
                  "$d20 = 3\nendif\nend 0\n"),
              0)
        << consoletext();
    EXPECT_EQ(intRegister(20), 2);
    // This test runs two programs, so the stacks are emptied between them by hand.
    ptr_tvubcontainer->callstacktop = 0;
    ptr_tvubcontainer->datastacktop = 0;
    ASSERT_EQ(run("dim i,int\ni = 1\nwhile i,<,100\ni *= 3\nwend\n$d20 = i\nend 0\n"), 0)
        << consoletext();
    // Tripling from 1 gives 3, 9, 27, 81 and 243, the first value that is not below 100.
    EXPECT_EQ(intRegister(20), 243);
}

TEST_F(VubcLanguage, UnsafeNestingAndExhaustedRegistersAreRefused)
{
    // Declares 64 int locals in one function, more than the registers set aside for locals can
    // hold.
    std::string locals = "declarefunction nothing,f\nfunction f\n";
    for (int i = 0; i < 64; i++)
        locals += "dim v" + std::to_string(i) + ",int\n";
    std::string deep = "dim x,int\nx = ";
    // Each open bracket keeps a temporary waiting for the value inside it, so 70 levels use up the
    // temporaries. The limit must be met with an error and not by running on into other registers.
    for (int i = 0; i < 70; i++)
        deep += "(1 + ";
    deep += "1";
    for (int i = 0; i < 70; i++)
        deep += ")";
    deep += "\n";
    // The first two sources differ in where the open for is noticed: at the start of a function,
    // or at the end of the source. In the third, dim is refused because an if already stands
    // before it.
    struct Case {
        std::string source;
        const char *message;
    } cases[] = {
        {"declarefunction int,f,int,a\ndim i,int\nfor i,0,>,3,1\nfunction f,a\n",
         "Error: 'function', can not be used in a block"},
        {"declarefunction int,f,int,a\ndim i,int\nfor i,0,>,3,1\n",
         "Error: 'for' used without 'next'"},
        {"declarefunction int,f,int,a\nfunction f,a\nif a,==,1\ndim x,int\n",
         "Error: 'dim', must be used at the begining of a function."},
        {locals, "Error: 'dim', too many local variables."},
        {deep, "Error: Expression too long, no temporary register left"},
    };
    for (const Case &k : cases) {
        console().clear();
        EXPECT_EQ(compile(k.source), nullptr) << k.source;
        EXPECT_TRUE(saw(k.message)) << k.source << consoletext();
    }
}

TEST_F(VubcLanguage, BreakDoesNotLeaveTheFunctionForAnOuterLoop)
{
    // the loop is closed before the function, so only the break can reach outside
    ASSERT_EQ(open("declarefunction nothing,f\ndim i,int\n"), 1);
    char line[ZO_STR_SIZE];
    zo_str_copy(line, "for i,0,>,3,1");
    // The handler is called directly, so the loop stays open. Its lines are drained to leave only
    // what break adds for the last check.
    ASSERT_NE(zo_vub_compilefor(compiling(), line, 1), 0);
    drainPending();
    // Poses as being inside a function whose labels start at the present counter. The open loop's
    // labels are all older, which is how break can tell that the loop lies outside.
    ptr_tvubcompilestate->currentfunction = 0;
    ptr_tvubcompilestate->functionlabel = ptr_tvubcompilestate->labelcounter;
    zo_str_copy(line, "break");
    EXPECT_EQ(zo_vub_compilebreak(compiling(), line, 1), 0);
    EXPECT_TRUE(saw("Error: 'break', without 'for', 'while' or 'do' loop"));
    // With -1 there is no current function, so the same loop may be left again, and break jumps to
    // its label@2.
    ptr_tvubcompilestate->currentfunction = -1;
    EXPECT_NE(zo_vub_compilebreak(compiling(), line, 1), 0);
    EXPECT_EQ(drainPending(), (Lines{"goto const::label@2"}));
}

TEST_F(VubcLanguage, ATemplateThatExpandsItselfStopsAtTheDepthCap)
{
    ASSERT_EQ(open(""), 1);
    zo_tvubcompilestate *st = ptr_tvubcompilestate;
    // The template is built by hand in the compile state. The new cell goes at the end of the
    // array, and the insert also raises nbtemplate.
    zo_tvubcompiletemplate *t = (zo_tvubcompiletemplate *)zo_array_insertcelldebug(
        &st->nbtemplate, (void **)&st->templates, (int32_t)sizeof(zo_tvubcompiletemplate),
        st->nbtemplate, __FILE__, __LINE__);
    // The last line calls the template again, so every expansion brings the next one. The heading
    // counts among the three lines.
    const char *body[] = {"template loop,x", "nop", "loop x"};
    t->line = (char *)zo_mem_allocdebug(32, __FILE__, __LINE__);
    zo_str_copy(t->line, "template loop,x");
    t->value = 1;
    t->nbline = 3;
    t->lines = (char **)zo_mem_allocdebug(3 * sizeof(char *), __FILE__, __LINE__);
    for (int i = 0; i < 3; i++) {
        t->lines[i] = (char *)zo_mem_allocdebug(32, __FILE__, __LINE__);
        zo_str_copy(t->lines[i], body[i]);
    }
    // The name goes into its own table, beside the template array; a call is looked up by name, so
    // the template can't be found without it.
    zo_stringarray_insertstring(table(&st->templatenames), "loop");
    Lines out = assembled({"loop 1"});
    EXPECT_TRUE(saw("Error: 'autofunction_name', templates nested too deep")) << consoletext();
    // A level adds at most two recorded lines, the nop and the nested call, so the cap bounds the
    // listing. The extra 2 leaves room for the outermost call. Without a cap, assembled would
    // never run out of pending lines.
    EXPECT_LE(out.size(), 2u * ZO_VUBCOMPILER_TEMPLATEDEPTH + 2);
}
