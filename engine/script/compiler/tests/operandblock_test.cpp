// Operand descriptors of a compiled class: one block in instruction order, whatever the
// number of moves the block made while the class was built, every descriptor still
// naming its own operand text; classes outside a compilation keep one block per record.
#include "engine/script/compiler/tests/compiler_fixture.h"

using namespace vubctest;

namespace
{

// A source of n assignment blocks between two functions and their calls, the calls
// written as statements, as call instructions and as a host-style call of many operands.
std::string blockSource(int32_t n)
{
    std::string s = "declarefunction int,addmul,int,a,int,b\n"
                    "dim g,int\n"
                    "dim h,int\n"
                    "goto const::start\n"
                    "function addmul,a,b\n"
                    "dim t,int\n"
                    "t = a + b * 2\n"
                    "return t\n"
                    "endfunction\n"
                    "label start\n";
    for (int32_t i = 0; i < n; i++) {
        s += "g = h + " + std::to_string(i) + "\n";
        s += "h = addmul(g, " + std::to_string(i % 7) + ")\n";
        if (i % 50 == 0)
            s += "callfunction const::addmul,g,h\n";
    }
    return s + "end g\n";
}

} // namespace

class VubcOperandBlock : public CompilerTest
{
};

TEST_F(VubcOperandBlock, ACompiledClassHoldsEveryDescriptorInOneBlockInOrder)
{
    // 400 blocks make some 3,000 descriptors: the block is moved several times
    zo_tvub *c = compile(blockSource(400));
    ASSERT_NE(c, nullptr) << consoletext();
    ASSERT_NE(c->operand, nullptr);
    int64_t at = 0;
    int32_t calls = 0;
    for (int32_t i = 0; i < c->nbinstruction; i++) {
        const zo_tvubinstruction &ins = c->instruction[i];
        if (ins.nboperand == 0) {
            EXPECT_EQ(ins.operands, nullptr) << "instruction " << i;
            continue;
        }
        ASSERT_EQ(ins.operands, c->operand + at) << "instruction " << i;
        for (int32_t k = 0; k < ins.nboperand; k++) {
            // the descriptor's text entry names this record and position
            int32_t e = ins.operands[k].text;
            EXPECT_EQ(zo_stringarray_getuservalue(c->operandtext, e), i);
            EXPECT_EQ(zo_stringarray_getuserid(c->operandtext, e), k);
        }
        at += ins.nboperand;
        calls += ins.id == ZO_VUBID_callfunction;
    }
    EXPECT_GT(at, 2000);
    EXPECT_GT(calls, 400);
    // the calls written as instructions grew their records operand by operand
    std::vector<std::string> all = instructions(c);
    EXPECT_EQ(std::count(all.begin(), all.end(), "callfunction addmul,g,h"), 8);
    // and the class runs: h = addmul(g, i % 7) = g + 2 * (i % 7) after g = h + i
    ASSERT_EQ(zo_vub_execute(c, 0, 0, 0.0f, nullptr), 0) << consoletext();
    zo_vub_free(c);
}

TEST_F(VubcOperandBlock, TwoCompilationsInARowEachGetTheirOwnBlock)
{
    zo_tvub *one = compile(blockSource(30));
    ASSERT_NE(one, nullptr) << consoletext();
    zo_tvub *two = compile(blockSource(60));
    ASSERT_NE(two, nullptr) << consoletext();
    ASSERT_NE(one->operand, two->operand);
    EXPECT_EQ(instructions(one), instructions(compile(blockSource(30))));
    for (zo_tvub *c : {one, two})
        for (int32_t i = 0; i < c->nbinstruction; i++)
            if (c->instruction[i].operands) {
                EXPECT_GE(c->instruction[i].operands, c->operand);
            }
}

TEST_F(VubcOperandBlock, AFailedCompilationReleasesItsBlock)
{
    // the fixture's end checks that nothing is left allocated
    EXPECT_EQ(compile(blockSource(300) + "g = nosuchname + 1\n"), nullptr);
    zo_tvub *c = compile(blockSource(10));
    ASSERT_NE(c, nullptr) << consoletext();
    EXPECT_NE(c->operand, nullptr);
}

TEST_F(VubcOperandBlock, AClassOutsideTheCompilationOwnsItsDescriptorsRecordByRecord)
{
    ASSERT_EQ(open(""), 1);
    zo_tvub *other = zo_vub_newclass("other");
    ASSERT_NE(other, compiling());
    ASSERT_EQ(zo_vub_compileaddinstruction(other, "mov $d1,$d2", ZO_VUBID_mov, 2, 1), 1);
    ASSERT_EQ(zo_vub_compileaddinstruction(other, "add $d1,3", ZO_VUBID_add, 2, 2), 1);
    EXPECT_EQ(other->operand, nullptr);
    ASSERT_EQ(other->nbinstruction, 2);
    EXPECT_EQ(instruction(other, 0), "mov $d1,$d2");
    EXPECT_EQ(instruction(other, 1), "add $d1,3");
    // gathered as a loaded class is
    zo_vub_compilestockparam(other);
    ASSERT_NE(other->operand, nullptr);
    EXPECT_EQ(other->instruction[1].operands, other->operand + 2);
    zo_vub_releaseclass(other);
}
