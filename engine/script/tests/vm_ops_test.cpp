// Arithmetic, conversions, shifts, moves and compare-and-branch in each operand type,
// and the operand access they all go through (literals, variables, members).
#include <cmath>
#include <limits>

#include "engine/script/tests/vm_fixture.h"

namespace vubtest
{
namespace
{

using VmOps = VmTest;

struct Arith {
    const char *setup;            // dim lines of class T
    const char *code;             // instruction lines
    const char *var;              // variable checked afterwards, without "T::"
    double expect;                // its value in its own type
    const char *preset = nullptr; // a variable given a value wider than a dim line takes
    // Stored as it is in the cell of preset, and ignored when preset is null.
    intptr_t value = 0;
};

// Runs the code in a fresh class T and answers the variable's value.
double runArith(const Arith &k, std::string *error)
{
    std::string listing =
        std::string("class T\n") + k.setup + "\nlabel main\n" + k.code + "\n  end 0\n";
    zo_tvub *c = zotest::assemble(listing, error);
    // Not-a-number equals nothing, itself included, so a listing that fails to assemble cannot
    // pass the caller's EXPECT_EQ, and the error text is printed with the failure.
    if (!c)
        return std::nan("");
    // The preset goes in between assembling, which gives the variable its starting value, and the
    // run that uses it.
    if (k.preset) {
        std::string name = std::string("T::") + k.preset;
        int32_t v = zo_stringarray_getstringindex(ptr_tvubcontainer->variablename, name.c_str());
        if (v >= 0)
            ptr_tvubcontainer->variables[v].value = k.value;
    }
    zo_vub_execute(c, zo_vub_getlabeladress(c, "main"), 0, 0.0f, nullptr);
    std::string name = std::string("T::") + k.var;
    int32_t v = zo_stringarray_getstringindex(ptr_tvubcontainer->variablename, name.c_str());
    // Stays not-a-number if the variable is not found, which fails the comparison in the same way.
    double value = std::nan("");
    if (v >= 0) {
        const zo_tvubvariable &cell = ptr_tvubcontainer->variables[v];
        // A float lives in the low 32 bits of the pointer-wide cell as its bit pattern, so it is
        // copied out and not converted as a number.
        if (cell.type == ZO_VUB_TYPEFLOAT) {
            uint32_t bits = (uint32_t)(uintptr_t)cell.value;
            float f;
            std::memcpy(&f, &bits, 4);
            value = f;
        } else if (cell.type == ZO_VUB_TYPEINT) {
            // The cast drops the upper half of the cell, so an int is judged by its low 32 bits.
            value = (int32_t)cell.value;
        } else {
            // A double holds whole numbers exactly up to 2 to the 53rd; the largest long expected
            // in these tables is 2 to the 40th.
            value = (double)cell.value;
        }
    }
    // The result has been copied by now. Freeing the class lets the next case assemble a new class
    // T with other variables.
    zo_vub_free(c);
    return value;
}

TEST_F(VmOps, IntegerArithmeticWraps)
{
    // Dividing by zero gives 0 for div and mod alike. The lowest int divided by -1 wraps to
    // itself, where a plain C++ division would be undefined, and its remainder is 0. mod takes the
    // sign of its first operand. 46341 squared is 2147488281, and less 4294967296 that is
    // -2147479015. abs writes its first operand and leaves the second as it was, and a square root
    // of a negative number is 0.
    const Arith cases[] = {
        {"dim a,int,7\ndim b,int,0", "div a,b", "a", 0},
        {"dim a,int,-7\ndim b,int,2", "div a,b", "a", -3},
        {"dim a,int,-2147483648\ndim b,int,-1", "div a,b", "a", -2147483648.0},
        {"dim a,int,-7\ndim b,int,3", "mod a,b", "a", -1},
        {"dim a,int,7\ndim b,int,-3", "mod a,b", "a", 1},
        {"dim a,int,5\ndim b,int,0", "mod a,b", "a", 0},
        {"dim a,int,-2147483648\ndim b,int,-1", "mod a,b", "a", 0},
        {"dim a,int,2147483647", "add a,1", "a", -2147483648.0},
        {"dim a,int,-2147483648", "sub a,1", "a", 2147483647},
        {"dim a,int,65536", "mul a,65536", "a", 0},
        {"dim a,int,46341", "mul a,46341", "a", -2147479015},
        {"dim a,int,-2147483648", "neg a", "a", -2147483648.0},
        {"dim a,int,0", "not a", "a", -1},
        {"dim a,int,12", "and a,10", "a", 8},
        {"dim a,int,12", "or a,10", "a", 14},
        {"dim a,int,12", "xor a,10", "a", 6},
        {"dim a,int,0\ndim b,int,-5", "abs a,b", "a", 5},
        {"dim a,int,0\ndim b,int,-5", "abs a,b", "b", -5},
        {"dim a,int,0\ndim b,int,-2147483648", "abs a,b", "a", -2147483648.0},
        {"dim a,int,10", "sqrt a", "a", 3},
        {"dim a,int,-4", "sqrt a", "a", 0},
    };
    for (const Arith &k : cases) {
        std::string error;
        EXPECT_EQ(runArith(k, &error), k.expect) << k.setup << " / " << k.code << error;
    }
}

TEST_F(VmOps, ShiftCountsUseSixBits)
{
    // The count is taken modulo 64, so 64 shifts by nothing and -1 shifts by 63. An int still has
    // 32 bits: 33 pushes the 1 out and gives 0, where a five-bit count would shift by 1 and give
    // 2. Shifting right by 40 fills with the sign, so -8 becomes -1 and 8 becomes 0. A float is
    // truncated first, 1.5 to 1, and shifted by 2 gives 4.0.
    const Arith cases[] = {
        {"dim a,int,1", "sal a,33", "a", 0},
        {"dim a,int,1", "sal a,31", "a", -2147483648.0},
        {"dim a,int,1", "sal a,64", "a", 1},
        {"dim a,int,3", "sal a,-1", "a", 0},
        {"dim a,int,-8", "sar a,1", "a", -4},
        {"dim a,int,-8", "sar a,40", "a", -1},
        {"dim a,int,8", "sar a,40", "a", 0},
        {"dim a,int,-8", "sar a,63", "a", -1},
        {"dim a,float,1.5", "sal a,2", "a", 4.0},
        // longs are pointer-wide: a count up to 63 shifts all 64 bits
        {"dim a,void,1", "sal a,40", "a", 1099511627776.0},
        {"dim a,void,-8", "sar a,40", "a", -1},
        {"dim a,void,1", "sal a,64", "a", 1},
    };
    for (const Arith &k : cases) {
        std::string error;
        EXPECT_EQ(runArith(k, &error), k.expect) << k.setup << " / " << k.code << error;
    }
}

TEST_F(VmOps, FloatArithmeticAndBitwiseFloats)
{
    // mod and the bitwise operations truncate both floats to integers and store the result as a
    // float: 7.9 mod 2.5 is 7 mod 2, so 1.0 and not about 0.4, 6.7 and 3 is 6 and 3, so 2.0, and
    // not 2.5 is the complement of 2, so -3.0. Dividing by 0.0 gives 0.0 and no infinity. The sum
    // is expected in single precision, since 0.1 + 0.2 as doubles is another number.
    const Arith cases[] = {
        {"dim a,float,1.0\ndim b,float,0.0", "div a,b", "a", 0.0},
        {"dim a,float,7.5", "div a,2.5", "a", 3.0},
        {"dim a,float,7.9", "mod a,2.5", "a", 1.0},
        {"dim a,float,6.7", "and a,3", "a", 2.0},
        {"dim a,float,0.1", "add a,0.2", "a", (double)(0.1f + 0.2f)},
        {"dim a,float,-4.0", "sqrt a", "a", 0.0},
        {"dim a,float,2.25", "sqrt a", "a", 1.5},
        {"dim a,float,0.0\ndim b,float,-0.5", "abs a,b", "a", 0.5},
        {"dim a,float,0.0\ndim b,float,-0.5", "abs a,b", "b", -0.5},
        {"dim a,float,2.5", "neg a", "a", -2.5},
        {"dim a,float,2.5", "not a", "a", -3.0},
        {"dim a,float,3.0", "mul a,-0.5", "a", -1.5},
    };
    for (const Arith &k : cases) {
        std::string error;
        EXPECT_EQ(runArith(k, &error), k.expect) << k.setup << " / " << k.code << error;
    }
}

TEST_F(VmOps, MovesConvertBetweenTypes)
{
    // Floats beyond the int range stop at its ends, so 3000000000.0 becomes 2147483647. xchg
    // converts both ways: the int gets 2 from 2.5 and the float gets 1.0. 4294967301 is 2 to the
    // 32nd plus 5, so an int keeps 5. Long arithmetic does not wrap at 32 bits, and 2147483648
    // moved to a float stays positive, which shows that the whole long is converted and not its
    // low half.
    const Arith cases[] = {
        {"dim a,int\ndim b,float,2.9", "mov a,b", "a", 2},
        {"dim a,int\ndim b,float,-2.9", "mov a,b", "a", -2},
        {"dim a,int\ndim b,float,3000000000.0", "mov a,b", "a", 2147483647},
        {"dim a,int\ndim b,float,-3000000000.0", "mov a,b", "a", -2147483648.0},
        {"dim a,int,1\ndim b,float,2.5", "xchg a,b", "a", 2},
        {"dim a,int,1\ndim b,float,2.5", "xchg a,b", "b", 1.0},
        {"dim a,float\ndim b,int,-1", "mov a,b", "a", -1.0},
        // long <-> int: sign extension one way, the low 32 bits the other
        {"dim a,void\ndim b,int,-1", "mov a,b", "a", -1},
        {"dim a,int\ndim b,void", "mov a,b", "a", 5, "b", (intptr_t)4294967301LL},
        {"dim a,void,2147483647", "add a,1", "a", 2147483648.0},
        {"dim a,void,65536", "mul a,65536", "a", 4294967296.0},
        {"dim a,void,9\ndim b,void,0", "div a,b", "a", 0},
        {"dim a,float\ndim b,void", "mov a,b", "a", 2147483648.0, "b", (intptr_t)2147483648LL},
    };
    for (const Arith &k : cases) {
        std::string error;
        EXPECT_EQ(runArith(k, &error), k.expect) << k.setup << " / " << k.code << error;
    }
}

TEST_F(VmOps, NotANumberConvertsToZeroAndFailsComparisons)
{
    // i starts at 5, so the 0 expected after the move was written by it and was not there before.
    zo_tvub *c = assemble("class N\n"
                          "dim n,float\n"
                          "dim i,int,5\n"
                          "label tomov\n"
                          "  mov i,n\n"
                          "  end 0\n"
                          "label equ\n  ifequ n,n,yes\n  end 0\n"
                          "label notequ\n  ifnotequ n,n,yes\n  end 0\n"
                          "label great\n  ifgreat n,0.0,yes\n  end 0\n"
                          "label lowequ\n  iflowequ n,1.0,yes\n  end 0\n"
                          "label yes\n  end 1\n");
    ASSERT_NE(c, nullptr);
    setfloat("N::n", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(run(c, "tomov"), 0);
    EXPECT_EQ(vint("N::i"), 0);
    // Of the four, the inequality alone jumps. iflowequ must not be computed as the opposite of
    // ifgreat: the latter is false here, and its negation would jump.
    const std::pair<const char *, int32_t> jumps[] = {
        {"equ", 0}, {"notequ", 1}, {"great", 0}, {"lowequ", 0}};
    for (const auto &j : jumps) {
        EXPECT_EQ(run(c, j.first), 0);
        EXPECT_EQ(d0(), j.second) << j.first;
    }
}

TEST_F(VmOps, CompareAndBranchInEachType)
{
    struct Branch {
        const char *setup;
        const char *test;
        // 1 if the branch is taken, 0 if not. The listing ends with that same number, so it can be
        // read from $d0.
        int32_t jumps;
        intptr_t a = 0; // with T long: a value for B::a wider than a dim line takes
    };
    // The first operand's type decides how the two are compared. A float 2.9 against an int 2
    // compares 2.9 with 2.0 and is unequal, while an int 2 against a float 2.9 truncates the
    // latter and is equal. The bitwise tests jump on a result other than zero: 1 and 2 share no
    // bit, 6.7 and 2.2 count as 6 and 2 and share one. The last two rows use 2 to the 32nd, whose
    // low half is 0, so a comparison of 32 bits would get both wrong.
    const Branch cases[] = {
        {"dim a,int,3\ndim b,int,2", "ifgreat a,b", 1},
        {"dim a,int,2\ndim b,int,2", "iflowequ a,b", 1},
        {"dim a,int,1\ndim b,int,2", "ifequ a,b", 0},
        {"dim a,int,1\ndim b,int,2", "ifnotequ a,b", 1},
        {"dim a,int,1\ndim b,int,2", "ifgreatequ a,b", 0},
        {"dim a,int,-1\ndim b,int,0", "iflow a,b", 1},
        {"dim a,int,1\ndim b,int,2", "ifand a,b", 0},
        {"dim a,int,1\ndim b,int,2", "ifnotand a,b", 1},
        {"dim a,int,0\ndim b,int,0", "ifor a,b", 0},
        {"dim a,int,0\ndim b,int,0", "ifnotor a,b", 1},
        {"dim a,int,5\ndim b,int,5", "ifxor a,b", 0},
        {"dim a,int,5\ndim b,int,5", "ifnotxor a,b", 1},
        {"dim a,float,-1.5\ndim b,float,-1.25", "iflow a,b", 1},
        {"dim a,float,0.5\ndim b,float,0.5", "ifequ a,b", 1},
        {"dim a,float,2.9\ndim b,int,2", "ifequ a,b", 0},
        {"dim a,float,6.7\ndim b,float,2.2", "ifand a,b", 1},
        {"dim a,int,2\ndim b,float,2.9", "ifequ a,b", 1},
        {"dim a,void\ndim b,void,1", "ifgreat a,b", 1, (intptr_t)4294967296LL},
        {"dim a,void\ndim b,void,0", "ifequ a,b", 0, (intptr_t)4294967296LL},
    };
    for (const Branch &k : cases) {
        std::string listing = std::string("class B\n") + k.setup + "\n  " + k.test +
                              ",yes\n  end 0\nlabel yes\n  end 1\n";
        std::string error;
        zo_tvub *c = zotest::assemble(listing, &error);
        ASSERT_NE(c, nullptr) << error;
        // Zero means no preset, and the variable keeps what its dim line gave it.
        if (k.a)
            setlong("B::a", k.a);
        EXPECT_EQ(zo_vub_execute(c, 0, 0, 0.0f, nullptr), 0);
        EXPECT_EQ(d0(), k.jumps) << k.setup << " / " << k.test;
        // The next case assembles class B again with variables of other types.
        zo_vub_free(c);
    }
}

TEST_F(VmOps, OperandAccessOfLiteralsAndVariables)
{
    zo_tvub *c = assemble("class Acc\n"
                          "dim f,float,-2.75\n"
                          "dim i,int,-1\n"
                          "dim p,void\n"
                          "  mov 7,9\n"
                          "  mov f,i\n"
                          "  mov this,Acc::tail\n"
                          "  mov p,2.5\n"
                          "label tail\n"
                          "  end 0\n");
    ASSERT_NE(c, nullptr);
    // The program is not run here. op picks an operand by instruction and position, and the access
    // functions are called on it directly, so instructions such as a move into the literal 7 just
    // supply operands.
    zo_tvuboperand *seven = op(c, 0, 0), *f = op(c, 1, 0), *i = op(c, 1, 1);
    EXPECT_EQ(zo_vub_execgetparamtype(seven), 0);
    EXPECT_EQ(zo_vub_execgetparamfloat(seven), 7.0f);
    EXPECT_EQ(zo_vub_execgetparamlong(seven), 7);
    zo_vub_execsetparamint(seven, 9);
    EXPECT_EQ(zo_vub_execgetparamint(seven), 7) << "literals are read-only";

    // -2.75 read as an int or a long is truncated toward zero, while the variable itself stays a
    // float.
    EXPECT_EQ(zo_vub_execgetparamint(f), -2);
    EXPECT_EQ(zo_vub_execgetparamlong(f), -2);
    zo_vub_execsetparamint(f, 3);
    // Writing an int into a float variable converts it: the cell holds the bits of 3.0, not the
    // integer 3.
    EXPECT_EQ(vfloat("Acc::f"), 3.0f);
    EXPECT_EQ(zo_vub_execgetparamfloat(i), -1.0f);
    EXPECT_EQ(zo_vub_execgetparamlong(i), -1) << "an int widens with its sign";

    EXPECT_EQ(zo_vub_execgetparamtype(op(c, 2, 0)), 2) << "this";
    EXPECT_EQ(zo_vub_execgetparamtype(op(c, 2, 1)), 0) << "a label named through a class";
    // The types are numbered 0 for int, 1 for float and 2 for long, and the literal 2.5 is a
    // float.
    EXPECT_EQ(zo_vub_execgetparamtype(op(c, 3, 1)), 1);

    zo_tvuboperand *p = op(c, 3, 0);
    // The value needs more than 32 bits, so a pointer cut to an int on the way in or out would
    // come back changed.
    zo_vub_execsetparamvoid(p, (void *)(intptr_t)0x123456789);
    EXPECT_EQ(zo_vub_execgetparamvoid(p), (void *)(intptr_t)0x123456789);
    EXPECT_EQ(zo_vub_execgetparamint(p), 0x23456789) << "an int keeps the low 32 bits";

    // The type starts as -5, which is none of the types in use, so the checks below see that the
    // call filled it in.
    zo_tvubvariable entry = {-5, 0};
    zo_vub_execputstack(&entry, f);
    EXPECT_EQ(entry.type, 1);
    zo_vub_execputstack(&entry, seven);
    EXPECT_EQ(entry.type, 0);
    EXPECT_EQ((int32_t)entry.value, 7);
}

TEST_F(VmOps, OperandAccessOfMembers)
{
    // A member operand names a pointer variable, a byte offset and a type, so p.3.uint8 is the
    // byte at p plus 3. The moves are not run; they supply operands for the direct calls below.
    zo_tvub *c = assemble("class Mem\n"
                          "dim p,void\n"
                          "  mov p.3.uint8,0\n"
                          "  mov p.0.float64,0\n"
                          "  mov p.8.int64,0\n"
                          "  mov p.4.float32,0\n"
                          "  mov p.16.longvoid,0\n"
                          "  mov p.2.int16,0\n"
                          "  end 0\n");
    ASSERT_NE(c, nullptr);
    alignas(8) uint8_t buffer[32];
    // The filler makes a write outside a member's own bytes visible.
    std::memset(buffer, 0xAA, sizeof(buffer));
    setlong("Mem::p", (intptr_t)buffer);

    zo_tvuboperand *u8 = op(c, 0, 0);
    buffer[3] = 0xF0;
    EXPECT_EQ(zo_vub_execgetparamtype(u8), 0);
    EXPECT_EQ(zo_vub_execgetparamint(u8), 240) << "zero-extended";
    // 0x1FF does not fit in a byte, so 0xFF is stored, and the two neighbours checked next must
    // keep their filler.
    zo_vub_execsetparamint(u8, 0x1FF);
    EXPECT_EQ(buffer[3], 0xFF);
    EXPECT_EQ(buffer[2], 0xAA);
    EXPECT_EQ(buffer[4], 0xAA);

    zo_tvuboperand *f64 = op(c, 1, 0);
    // 1.25, like the 1.5 written later, is exact in single and double precision, so the
    // comparisons need no tolerance.
    double d = 1.25;
    std::memcpy(buffer, &d, 8);
    EXPECT_EQ(zo_vub_execgetparamfloat(f64), 1.25f);
    zo_vub_execsetparamfloat(f64, 1.5f);
    std::memcpy(&d, buffer, 8);
    EXPECT_EQ(d, 1.5) << "an 8-byte double is written";

    // The double written above covered bytes 0 to 7, so the filler is renewed before the next
    // width is checked.
    std::memset(buffer, 0xAA, sizeof(buffer));
    zo_tvuboperand *i64 = op(c, 2, 0);
    zo_vub_execsetparamint(i64, 0x01020304);
    // The low byte comes first, and the upper four bytes of the member keep the filler.
    const uint8_t four[] = {0x04, 0x03, 0x02, 0x01, 0xAA, 0xAA, 0xAA, 0xAA};
    EXPECT_EQ(std::memcmp(buffer + 8, four, 8), 0) << "int64 members move 4 bytes";
    EXPECT_EQ(zo_vub_execgetparamint(i64), 0x01020304);

    zo_tvuboperand *f32 = op(c, 3, 0);
    float two = 2.5f;
    std::memcpy(buffer + 4, &two, 4);
    zo_tvubvariable entry = {-5, 0};
    zo_vub_execputstack(&entry, f32);
    EXPECT_EQ(zo_vub_execgetparamtype(f32), 1);
    // The member is a float, type 1, but the entry takes type 2 from p, which is a pointer. The
    // value is converted to match, so 2.5 is pushed as 2.
    EXPECT_EQ(entry.type, 2) << "the entry's type comes from the variable, not the member";
    EXPECT_EQ(entry.value, 2);

    zo_tvuboperand *lv = op(c, 4, 0);
    zo_vub_execsetparamvoid(lv, buffer);
    EXPECT_EQ(zo_vub_execgetparamvoid(lv), (void *)buffer) << "a pointer member is pointer-wide";
    EXPECT_EQ(zo_vub_execgetparamtype(lv), 2);

    zo_tvuboperand *i16 = op(c, 5, 0);
    zo_vub_execsetparamfloat(i16, -2.9f);
    EXPECT_EQ(zo_vub_execgetparamint(i16), -2) << "an int member takes a truncated float";

    // a member through a null pointer reads 0 and writes nothing
    setlong("Mem::p", 0);
    EXPECT_EQ(zo_vub_execgetparamint(u8), 0);
    EXPECT_EQ(zo_vub_execgetparamfloat(f64), 0.0f);
    // These two writes have no expectation of their own: writing through the null address would
    // bring the test down.
    zo_vub_execsetparamint(u8, 1);
    zo_vub_execsetparamfloat(f64, 1.0f);
}

TEST_F(VmOps, RegistersAndTheDataStack)
{
    // Get and put count from the top of the stack, 0 being the last entry pushed. After the first
    // pop -1.75 and 3 remain, so put 2.5,1 replaces the -1.75 below the top. Another pop takes the
    // 3, and the last one brings the 2.5 into the int x as 2.
    zo_tvub *c = assemble("class Reg\n"
                          "dim x,int\n"
                          "dim y,float\n"
                          "label pair\n"
                          "  setreg 5,2.75\n"
                          "  pushreg 5\n"
                          "  popreg 6\n"
                          "  end 0\n"
                          "label stack\n"
                          "  push -1.75\n"
                          "  push 3\n"
                          "  push 4\n"
                          "  getstackpointer $d9\n"
                          "  pop 0\n"
                          "  get x,0\n"
                          "  put 2.5,1\n"
                          "  get y,1\n"
                          "  pop 0\n"
                          "  pop x\n"
                          "  end 0\n"
                          "label badset\n"
                          "  setreg 200,1\n"
                          "  mov $d1,1\n"
                          "  end 0\n"
                          "label badpush\n"
                          "  pushreg -1\n"
                          "  end 0\n"
                          "label shortpop\n"
                          "  push 1\n"
                          "  popreg 1\n"
                          "  end 0\n"
                          "label emptypop\n"
                          "  pop x\n"
                          "  end 0\n"
                          "label badget\n"
                          "  push 1\n"
                          "  get x,1\n"
                          "  end 0\n");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(run(c, "pair"), 0);
    // setreg converts one value into the three registers of a number, so 2.75 gives 2, 2.75 and 2.
    // pushreg and popreg carry the three across from number 5 to number 6.
    EXPECT_EQ(vint("$d6"), 2);
    EXPECT_EQ(vfloat("$f6"), 2.75f);
    EXPECT_EQ(vlong("$a6"), 2);
    EXPECT_EQ(dataTop(), 0);

    EXPECT_EQ(run(c, "stack"), 0);
    // The stack pointer is the number of entries, here three pushes, and not the index of the last
    // one.
    EXPECT_EQ(vint("$d9"), 3);
    EXPECT_EQ(vint("Reg::x"), 2) << "the float entry put there popped into an int, truncated";
    EXPECT_EQ(vfloat("Reg::y"), 2.5f);
    EXPECT_EQ(dataTop(), 0);
    EXPECT_TRUE(console().empty()) << consoletext();

    struct Failure {
        const char *label;
        const char *report;
        // Entries still on the data stack after the stop. popreg needs three and finds one, and it
        // takes none rather than popping part of a register set.
        int32_t left;
    };
    const Failure failures[] = {
        {"badset", "Error: 'setreg' register index not valid", 0},
        {"badpush", "Error: 'pushreg' register index not valid", 0},
        {"shortpop", "Error: 'popreg' stackdata empty", 1},
        {"emptypop", "Error: 'pop' stackdata empty", 0},
        {"badget", "Error: 'get' index out of range", 1},
    };
    for (const Failure &k : failures) {
        console().clear();
        // The badset program would set $d1 to 1 right after the failing line, so a 0 at the end
        // proves that the run went no further.
        cell("$d1")->value = 0;
        // The return value is 0 even when the run stops on an error; the failure shows in the
        // console and in breakmode.
        EXPECT_EQ(run(c, k.label), 0) << k.label;
        // An ASSERT, because the lines below read entries 0 and 2 of the console, which must
        // exist.
        ASSERT_GE(console().size(), 3u) << k.label;
        EXPECT_EQ(console()[0], k.report);
        EXPECT_EQ(console()[2], "Reg");
        EXPECT_EQ(ptr_tvubcontainer->breakmode, 1);
        EXPECT_EQ(vint("$d1"), 0) << "the run stops at the error";
        EXPECT_EQ(dataTop(), k.left) << k.label;
        ptr_tvubcontainer->breakmode = 0;
        // The shortpop and badget programs leave an entry behind, which would satisfy the pop that
        // emptypop expects to fail.
        ptr_tvubcontainer->datastacktop = 0;
    }
}

} // namespace
} // namespace vubtest
