// Compiled classes run on the virtual machine: arithmetic, data read with the peek
// instructions, jumps to labels (generated ones included), subroutines, host calls
// and the result registers.
#include "engine/script/compiler/tests/compiler_fixture.h"

#include <cstring>

using namespace vubctest;

namespace
{

int32_t fortytwo()
{
    return 42;
}

// Integer register n is read from cell 3 * n of the variable table, so $d11 is cell 33. Float
// register n sits one cell further on, as floatRegister shows.
int32_t intRegister(int32_t n)
{
    return (int32_t)ptr_tvubcontainer->variables[3 * n].value;
}

float floatRegister(int32_t n)
{
    // The cell holds the float's bit pattern in its low 32 bits, so the bits are copied and not
    // converted as a number.
    uint32_t bits = (uint32_t)(uintptr_t)ptr_tvubcontainer->variables[3 * n + 1].value;
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

} // namespace

class VubcRun : public CompilerTest
{
protected:
    // The container is global, so both stack tops go back to zero before the fixture's own
    // teardown, whatever a run left on them.
    void TearDown() override
    {
        ptr_tvubcontainer->callstacktop = 0;
        ptr_tvubcontainer->datastacktop = 0;
        CompilerTest::TearDown();
    }

    // Compiles and runs from the first instruction; the run's result.
    static int32_t run(const std::string &source)
    {
        zo_tvub *c = compile(source);
        EXPECT_NE(c, nullptr) << consoletext();
        // A failed compile answers -1, so the caller's check for 0 fails as well.
        return c ? zo_vub_execute(c, 0, 0, 0.0f, nullptr) : -1;
    }
};

TEST_F(VubcRun, MovAddEndLeavesTheSumInTheResultRegisters)
{
    ASSERT_EQ(run("mov $d1,5\nadd $d1,3\nend $d1\n"), 0);
    EXPECT_EQ(intRegister(0), 8);
    EXPECT_EQ(floatRegister(0), 8.0f);
}

TEST_F(VubcRun, AnEmptySourceRunsItsEndZero)
{
    zo_tvub *c = compile("");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->nbinstruction, 1);
    // The 99 planted in $d0 proves that the lone end instruction writes the 0.
    ptr_tvubcontainer->variables[0].value = 99;
    ASSERT_EQ(zo_vub_execute(c, 0, 0, 0.0f, nullptr), 0);
    EXPECT_EQ(intRegister(0), 0);
}

TEST_F(VubcRun, WordDataIsReadWithPeekAtItsCells)
{
    // Cells are 8 bytes apart: 1 at 0, 2 at 8, 3 at 16 and 0.5 at 24. Each peek answers in $d0 or
    // $f0, so the value is moved away before the next peek overwrites it.
    ASSERT_EQ(run("labeldata v\ndataint 1,2,3\ndatafloat 0.5\n"
                  "peekint v,0\nmov $d10,$d0\n"
                  "peekint v,8\nmov $d11,$d0\n"
                  "peekint v,16\nmov $d12,$d0\n"
                  "peekfloat v,24\nmov $f13,$f0\n"
                  "end 0"),
              0)
        << consoletext();
    EXPECT_EQ(intRegister(10), 1);
    EXPECT_EQ(intRegister(11), 2);
    EXPECT_EQ(intRegister(12), 3);
    EXPECT_EQ(floatRegister(13), 0.5f);
}

TEST_F(VubcRun, ProgramsComputeTheirResult)
{
    struct Case {
        const char *name;
        const char *source;
        int32_t d0;
    };
    // Offset 512 reaches the second datastring, hence 'w'. The loop adds 0 to 9, giving 45. In the
    // script call, get 0 reads the last argument and get 1 the one before, so the result is 6 - 5
    // = 1, and the caller pops both.
    const Case cases[] = {
        {"a string slot of byte data",
         "labeldatabyte msg\ndatastring hello\ndatastring world\n"
         "peekuint8 msg,512\nend $d0",
         'w'},
        {"a string constant", "conststring s,hello\npeekuint8 s,1\nend $d0", 'e'},
        {"a loop on a generated label",
         "mov $d1,0\nmov $d2,0\nlabel label@1\nadd $d2,$d1\nadd $d1,1\n"
         "iflow $d1,10,const::label@1\nend $d2",
         45},
        {"a subroutine", "gosub const::routine\nend $d5\nlabel routine\nmov $d5,7\nret", 7},
        {"statements on one line", "mov $d1,2: mul $d1,21 : end $d1", 42},
        {"abs of its second operand", "mov $d2,-7\nabs $d1,$d2\nend $d1", 7},
        {"sqrt in place", "mov $f1,16.0\nsqrt $f1\ncasttoint $f1\nend $d0", 4},
        {"a negative float literal", "mov $f1,-2.5\nmul $f1,-4.0\ncasttoint $f1\nend $d0", 10},
        {"a script call with arguments",
         "callfunction const::f,5,6\npop 0\npop 0\nend $d3\n"
         "label f\nget $d3,0\nget $d4,1\nsub $d3,$d4\nret",
         1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_EQ(run(k.source), 0) << consoletext();
        EXPECT_EQ(intRegister(0), k.d0);
        zo_vub_freeall();
    }
}

TEST_F(VubcRun, AHostFunctionDeclaredExternIsCalledOnceRegistered)
{
    zo_tvub *c = compile("declareexternfunction int,zo_test_answer,nothing\n"
                         "callcfunction zo_test_answer\n"
                         "end $d0\n");
    ASSERT_NE(c, nullptr) << consoletext();
    // The extern declaration is enough to compile the call; the address is bound here, before the
    // run.
    ASSERT_EQ(zo_vub_registerintfunction(c, "zo_test_answer", &fortytwo), 0);
    ASSERT_EQ(zo_vub_execute(c, 0, 0, 0.0f, nullptr), 0) << consoletext();
    EXPECT_EQ(intRegister(0), 42);
}
