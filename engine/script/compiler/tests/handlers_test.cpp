// Instruction compile handlers: operand counts and messages of the fixed-count
// handlers, nop, ret and rem, the call handlers, and return inside functions.
#include "engine/script/compiler/tests/compiler_fixture.h"

using namespace vubctest;

namespace
{
using Lines = std::vector<std::string>;

// Keyword and the operand count each fixed-count handler checks and records.
struct Fixed {
    const char *name;
    // Pinned exactly by the tests below: one operand more or one less must be refused, so a
    // handler whose count changes needs its row changed too.
    int32_t count;
};
// A new fixed-count handler needs a row here, and the size check in the first test has to move
// with it.
const Fixed fixed[] = {
    {"goto", 1},        {"gosub", 1},       {"pushreg", 1},     {"popreg", 1},
    {"setreg", 2},      {"end", 1},         {"breakpoint", 0},  {"getstackpointer", 1},
    {"push", 1},        {"pop", 1},         {"pushstring", 1},  {"popstring", 0},
    {"get", 2},         {"put", 2},         {"mov", 2},         {"xchg", 2},
    {"not", 1},         {"or", 2},          {"and", 2},         {"xor", 2},
    {"neg", 1},         {"add", 2},         {"sub", 2},         {"mul", 2},
    {"div", 2},         {"mod", 2},         {"abs", 2},         {"sqrt", 1},
    {"sal", 2},         {"sar", 2},         {"ifequ", 3},       {"ifnotequ", 3},
    {"ifgreat", 3},     {"ifgreatequ", 3},  {"iflow", 3},       {"iflowequ", 3},
    {"ifor", 3},        {"ifnotor", 3},     {"ifand", 3},       {"ifnotand", 3},
    {"ifxor", 3},       {"ifnotxor", 3},    {"peekint8", 2},    {"peekuint8", 2},
    {"peekint16", 2},   {"peekuint16", 2},  {"peekint32", 2},   {"peekuint32", 2},
    {"peekint64", 2},   {"peekuint64", 2},  {"peekfloat32", 2}, {"peekfloat64", 2},
    {"peekint", 2},     {"peekfloat", 2},   {"peeklong", 2},    {"peekvoid", 2},
    {"pokeint8", 3},    {"pokeint16", 3},   {"pokeint32", 3},   {"pokeint64", 3},
    {"pokefloat32", 3}, {"pokefloat64", 3}, {"pokeint", 3},     {"pokefloat", 3},
    {"pokelong", 3},    {"pokevoid", 3},    {"addressof", 1},   {"casttoint", 1},
    {"casttofloat", 1}, {"casttolong", 1},  {"casttovoid", 1},
};

// "kw $d1,$d2,..." with n operands.
std::string withOperands(const char *keyword, int32_t n)
{
    // With n = 0 the loop adds nothing and the bare keyword is returned; ("mov", 2) gives "mov
    // $d1,$d2". This is also the form in which instruction() writes a record back, so one string
    // serves as both the input and the expected text.
    std::string line = keyword;
    for (int32_t k = 1; k <= n; k++)
        line += (k == 1 ? " $d" : ",$d") + std::to_string(k);
    return line;
}

} // namespace

class VubcHandlers : public CompilerTest
{
protected:
    // Runs a keyword's handler on the line inside an open compilation.
    int32_t handle(const std::string &line)
    {
        // The handler is given a writable array of the engine's line size, not the string's own
        // storage.
        char buffer[ZO_STR_SIZE];
        zo_str_copy(buffer, line.c_str());
        char keyword[ZO_STR_SIZE];
        // Field 0 is the keyword in both spellings, so "mov($d1,$d2)" and "mov $d1,$d2" reach the
        // same handler.
        zo_vub_getfield(keyword, buffer, 0);
        int32_t k = zo_vub_compilergetkeyword(keyword);
        EXPECT_GE(k, 0) << keyword;
        // The last argument is the source line number; the 5 comes back as "Line:5" in the
        // expected messages.
        int32_t r = ptr_tvubcompiler[k].compile(compiling(), buffer, 5);
        if (!r)
            ptr_tvubcompilestate->error = 1; // as the driver does: the class goes at the end
        return r;
    }

    // Declares a function by name and opens it with the given locals.
    static void enterFunction(const char *name)
    {
        zo_tvubcompilestate *st = ptr_tvubcompilestate;
        // Only the current function is set here. Locals are added afterwards with declareLocal,
        // and return behaves differently once there are some.
        st->currentfunction = zo_stringarray_insertstring(table(&st->functionnames), name);
    }
};

// Takes every row through three operand counts: the right one, one more and one less. All rows
// share one open compilation, so positions are measured from the number of records before each
// keyword.
TEST_F(VubcHandlers, FixedCountHandlersCheckAndRecordTheirOperands)
{
    ASSERT_EQ(open(), 1);
    zo_tvub *c = compiling();
    // Guards against a row being lost or added unnoticed, as the loop would pass just as well over
    // a shorter table.
    EXPECT_EQ(sizeof(fixed) / sizeof(fixed[0]), 71u);
    for (const Fixed &f : fixed) {
        SCOPED_TRACE(f.name);
        int32_t k = zo_vub_compilergetkeyword(f.name);
        // Fatal, because k indexes the keyword table a few lines down.
        ASSERT_GE(k, 0);
        // exactly the count: one record with that many operands and the keyword's id
        int32_t before = c->nbinstruction;
        // These two checks are fatal because the record at index before is read next, and it
        // exists only if the handler appended it.
        ASSERT_EQ(handle(withOperands(f.name, f.count)), 1) << consoletext();
        ASSERT_EQ(c->nbinstruction, before + 1);
        EXPECT_EQ(c->instruction[before].id, ptr_tvubcompiler[k].id);
        EXPECT_EQ(c->instruction[before].nboperand, f.count);
        EXPECT_EQ(instruction(c, before), withOperands(f.name, f.count));
        // one more or one less: the message, and nothing appended
        std::string message = std::string("Error: '") + f.name + "', " +
                              (k == ZO_VUBID_goto || k == ZO_VUBID_gosub ? "label does not exist"
                                                                         : "invalid argument");
        // A keyword without operands, such as breakpoint, gives {1, -1}; the negative count is
        // skipped, leaving the extra operand as its only wrong case.
        const int32_t wrong[] = {f.count + 1, f.count - 1};
        for (int32_t n : wrong) {
            if (n < 0)
                continue;
            // The console is compared whole, so lines left by the previous failure would break the
            // match.
            console().clear();
            EXPECT_EQ(handle(withOperands(f.name, n)), 0) << n;
            EXPECT_EQ(console(), (Lines{message, "Line:5", withOperands(f.name, n)}));
            // Still the one record from the accepted line: a refused line must leave the class as
            // it was.
            EXPECT_EQ(c->nbinstruction, before + 1);
        }
    }
}

TEST_F(VubcHandlers, SeparatorsAreCheckedAndCallFormIsTheSameLine)
{
    ASSERT_EQ(open(), 1);
    EXPECT_EQ(handle("mov($d1,$d2)"), 1);
    EXPECT_EQ(handle("mov $d1 , $d2"), 1);
    // A comma directly after the keyword is refused, although the same comma is the right
    // separator between operands.
    EXPECT_EQ(handle("mov,$d1,$d2"), 0);
    EXPECT_EQ(handle("goto"), 0);
    EXPECT_EQ(handle("goto a,b"), 0);
    // A failure prints three lines (message, line number, source text), so the last failure's
    // message is third from the end.
    EXPECT_EQ(console()[console().size() - 3], "Error: 'goto', label does not exist");
    zo_tvub *c = compiling();
    // Both accepted spellings are stored as the same text. They are records 1 and 2 because open()
    // has already left record 0 in the class.
    EXPECT_EQ(instruction(c, 1), "mov $d1,$d2");
    EXPECT_EQ(instruction(c, 2), "mov $d1,$d2");
}

TEST_F(VubcHandlers, NopRetAndRemIgnoreTheirOperands)
{
    // The open bracket and comma after rem show that its text is not parsed. rem leaves no record,
    // and the source has no end of its own, so the compiler closes the class with "end 0".
    zo_tvub *c = compile("nop 5\nret 5\nrem anything at all, even (this\nbreakpoint\n");
    ASSERT_NE(c, nullptr) << consoletext();
    EXPECT_EQ(instructions(c), (Lines{"nop", "ret", "breakpoint", "end 0"}));
    // A record without operands holds a null pointer, so readers must look at nboperand before
    // following it.
    EXPECT_EQ(c->instruction[0].operands, nullptr);
    EXPECT_EQ(c->instruction[1].operands, nullptr);
    // Contrast with nop and ret: breakpoint and popstring also record no operands, but they refuse
    // a line that gives them one.
    EXPECT_EQ(compile("breakpoint 1\n"), nullptr);
    EXPECT_TRUE(saw("Error: 'breakpoint', invalid argument"));
    EXPECT_EQ(compile("popstring x\n"), nullptr);
    EXPECT_TRUE(saw("Error: 'popstring', invalid argument"));
}

TEST_F(VubcHandlers, CallHandlersTakeEveryOperandAndDropConst)
{
    // The label and the extern declaration come first because call handlers look names up and
    // refuse those they cannot find.
    ASSERT_EQ(open("label myfunc\ndeclareexternfunction int,drawline,void,p,int,n\n"), 1);
    zo_tvub *c = compiling();
    int32_t vec = declareType("vec", 8);
    // The member lies at offset 4, not 0, so the memberoffset check below cannot pass on a field
    // that was merely left zero.
    declareMember(vec, "x", ZO_VUB_MEMBERINT, 4, 4);
    int32_t at = c->nbinstruction;
    ASSERT_EQ(handle("callfunction const::myfunc,$d1,5"), 1) << consoletext();
    ASSERT_EQ(handle("callvubfunction(myfunc,myfunc,$f2)"), 1);
    ASSERT_EQ(handle("callcfunction drawline,$a1.x"), 1);
    EXPECT_EQ(instruction(c, at), "callfunction myfunc,$d1,5");
    EXPECT_EQ(c->instruction[at].id, ZO_VUBID_callfunction);
    EXPECT_EQ(instruction(c, at + 1), "callvubfunction myfunc,myfunc,$f2");
    // The stored text loses ".x"; the member survives only in the descriptor, as its type and
    // offset.
    EXPECT_EQ(instruction(c, at + 2), "callcfunction drawline,$a1");
    EXPECT_EQ(c->instruction[at + 2].operands[1].membertype, ZO_VUB_MEMBERINT);
    EXPECT_EQ(c->instruction[at + 2].operands[1].memberoffset, 4);
    for (int32_t k = 0; k < 3; k++) {
        // Each operand's text entry points back to its record and position: for the 5 in the first
        // call, user value at and user id 2. The later call names myfunc again, and the first
        // call's entry must still point to its own record.
        int32_t e = c->instruction[at].operands[k].text;
        EXPECT_EQ(zo_stringarray_getuservalue(c->operandtext, e), at);
        EXPECT_EQ(zo_stringarray_getuserid(c->operandtext, e), k);
    }
}

TEST_F(VubcHandlers, CallHandlerMessages)
{
    struct Case {
        const char *line;
        const char *message;
    };
    // Messages are compared letter for letter, spelling included, so rewording one in a handler
    // means changing it here. callfunction is refused with no operand, callvubfunction already
    // with one, as it needs two.
    const Case cases[] = {
        {"callfunction", "Error: 'callfunction', fonction does not exist"},
        {"callvubfunction $a1", "Error: 'callvubfunction', fonction does not exist"},
        {"callcfunction", "Error: 'callcfunction', fonction_name not found"},
        {"callfunction $d1,nowhere", "Error: 'callfunction' argument undefined: nowhere"},
        {"callvubfunction $a1,nowhere", "Error: 'callfunction' argument undefined: nowhere"},
        {"callcfunction nowhere", "Error: 'callcfunction', function not found."},
        {"callfunction,$d1", "Error: 'callfunction', ' ' not found"},
        {"callvubfunction,$d1", "Error: 'callvubfunction', ' ' not found"},
        {"callcfunction,$d1", "Error: 'callcfunction', ' ' not found"},
    };
    // Opened without declaring "nowhere", which is what makes the undefined-name rows fail.
    ASSERT_EQ(open(), 1);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.line);
        console().clear();
        EXPECT_EQ(handle(k.line), 0);
        EXPECT_EQ(console(), (Lines{k.message, "Line:5", k.line}));
    }
}

TEST_F(VubcHandlers, ACallKeepsAtMostItsFirstOperandsUpToTheLineLimit)
{
    ASSERT_EQ(open(), 1);
    // 255 operands fill most of a 511-character line
    std::string line = "callfunction $d1";
    // n counts the operands already on the line. It starts at 16 characters and each turn adds
    // exactly four, since n % 10 keeps the register number to one digit: 123 turns give 508
    // characters and n = 124.
    int32_t n = 1;
    while (line.size() + 4 <= 511) {
        line += ",$d" + std::to_string(n % 10);
        n++;
    }
    ASSERT_EQ(handle(line), 1) << consoletext();
    zo_tvub *c = compiling();
    // All the operands must be kept; a smaller fixed limit in the call handler would show up here.
    EXPECT_EQ(c->instruction[c->nbinstruction - 1].nboperand, n);
}

TEST_F(VubcHandlers, ReturnJumpsToTheEpilogueOnlyInAFunctionWithLocals)
{
    ASSERT_EQ(open(), 1);
    zo_tvub *c = compiling();
    // outside functions: one return instruction, and the return flag
    int32_t at = c->nbinstruction;
    ASSERT_EQ(handle("return $d3"), 1);
    EXPECT_EQ(instruction(c, at), "return $d3");
    // Bit 0 of returnflags records that a return was seen. It is cleared by hand before each later
    // step so that the step itself must set it again.
    EXPECT_EQ(ptr_tvubcompilestate->returnflags & 1, 1);
    // with locals: the value into the result registers, then the jump, in that order
    enterFunction("update");
    declareLocal("total", "$d64", "int");
    ptr_tvubcompilestate->returnflags = 0;
    ASSERT_EQ(handle("return total"), 1);
    // The count has not moved since the first return: inside the function the handler appends
    // nothing and queues source lines to be compiled next.
    EXPECT_EQ(c->nbinstruction, at + 1);
    EXPECT_EQ(ptr_tvubcompilestate->returnflags & 1, 1);
    // Pending lines are read last pushed first, so the handler has to push the goto before the
    // setreg. The other way round, the jump would leave before the value reached the result
    // register.
    EXPECT_EQ(drainPending(), (Lines{"setreg 0,$d64", "goto const::update@end"}));
    // A return without a value is refused here, while ret, which takes none, is accepted and sets
    // the same flag.
    EXPECT_EQ(handle("return"), 0);
    EXPECT_TRUE(saw("Error: 'return', invalid argument"));
    ptr_tvubcompilestate->returnflags = 0;
    ASSERT_EQ(handle("ret"), 1);
    EXPECT_EQ(ptr_tvubcompilestate->returnflags & 1, 1);
}

TEST_F(VubcHandlers, AbsTakesTwoOperandsAndSqrtOne)
{
    // Runs through a whole compilation, not the bare handler, so a wrong count must also make
    // compile() give back no class.
    zo_tvub *c = compile("abs $d1,$d2\nsqrt $f1\n");
    ASSERT_NE(c, nullptr) << consoletext();
    EXPECT_EQ(instructions(c), (Lines{"abs $d1,$d2", "sqrt $f1", "end 0"}));
    EXPECT_EQ(compile("abs $d1\n"), nullptr);
    EXPECT_EQ(compile("sqrt $f1,$f2\n"), nullptr);
}
