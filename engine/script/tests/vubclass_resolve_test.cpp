// Reference resolution: what each operand names and where its value lies, the first
// pass and the repeat passes, references between classes, the handlers of the
// instructions, the gathering of descriptors, and the binding of host functions.
#include "engine/script/tests/vubclass_fixture.h"

#include <cmath>

using namespace vubtest;

namespace
{

// Compares resolved operands with tables of expected descriptors. A test assembles one or more
// listings, then reads kind, ivalue, fvalue and lvalue of chosen operands: a negative kind tells
// what sort of thing the text named, any other kind is a variable number. Several tests then load
// or release another class and read the same operands again, because those events resolve the
// references of the classes that remain. The two small host functions serve as addresses to bind
// and are not called by the tests.
int32_t seven()
{
    return 7;
}
// Differs from seven() in its return type, which the binding records as type code 1 instead of 0.
float half()
{
    return 0.5f;
}

// Loads one listing as a module (assembled, saved and loaded back), as if it came
// from another file: its class gets a link group of its own.
} // namespace

// Supplies the target class for the tests on cross-class names. Most other listings are written
// out in the tests, because the expected indices and offsets follow from their exact lines.
class VubResolve : public VubTest
{
protected:
    // The other class that cross-class names refer to.
    zo_tvub *other()
    {
        // The nop makes entry instruction 1 and not 0, so a resolved label differs from the 0 of
        // an unknown name.
        return assemble("class Other\n"
                        "conststring motto,\"go on\"\n"
                        "labeldata cells\n"
                        "dataint 5,6\n"
                        "labeldatabyte bytes\n"
                        "databyte 9,8\n"
                        "  nop\n"
                        "label entry\n"
                        "  ret\n");
    }
};

TEST_F(VubResolve, OperandsOfOneClass)
{
    zo_tvub *c = assemble("class Mine\n"
                          "dim Mine::x,int,4\n"
                          "dim Mine::$d1,float\n" // shadows the register of that name
                          "dim Mine::shape,\n"
                          "dim Loose::y,int\n"
                          "conststring hello,\"hi\"\n"
                          "conststring bye,\"ciao\"\n"
                          "labeldata numbers\n"
                          "dataint 1\n"
                          "labeldata more\n"
                          "dataint 2,3\n"
                          "labeldatabyte raw\n"
                          "databyte 7\n"
                          "label top\n"
                          "  mov x,12.5\n"           // 0
                          "  mov x,-3\n"             // 1
                          "  mov x,-2.5\n"           // 2
                          "  mov x,0x10\n"           // 3
                          "  push String::word\n"    // 4, the prefix in any case
                          "  push this\n"            // 5
                          "  goto bottom\n"          // 6
                          "  mov $a1,bye\n"          // 7
                          "  mov $a1,more\n"         // 8
                          "  mov $a1,raw\n"          // 9
                          "  mov $d1,$f2\n"          // 10
                          "  mov shape,Loose::y\n"   // 11
                          "  mov nothing,Other::x\n" // 12
                          "label bottom\n"
                          "  ret\n");
    ASSERT_NE(c, nullptr);
    // Numbers follow the order of the dim lines: x is 384, the class's own $d1 385, shape 386 and
    // Loose::y 387. The last one needs no class called Loose.
    const int32_t x = variable("Mine::x"), d1 = variable("Mine::$d1");
    const int32_t shape = variable("Mine::shape"), y = variable("Loose::y");
    ASSERT_EQ(x, 384) << "the class's variables follow the 384 registers";

    // For a variable, kind is its number, fvalue the same number as a float, and ivalue its type:
    // 0 for int, 1 for float, 2 for pointer. For a literal the value fields hold the number
    // itself.
    struct Expect {
        int32_t i, k, kind, ivalue;
        float fvalue;
        intptr_t lvalue;
    };
    // Offsets follow from the listing: "hi" and its closing zero take 3 bytes, so bye starts at
    // stringdata + 3; numbers holds one cell, so more starts at cell 1; bottom is instruction 13.
    // A literal with a point keeps 12.5 in fvalue only, and the integer fields are cut towards
    // zero, -2.5 to -2. The operand $d1 finds the class's variable and not register 3, since names
    // of the class come first.
    const Expect cases[] = {
        {0, 0, x, 0, (float)x, valueAddress(x)},
        {0, 1, -2, 12, 12.5f, 12},
        {1, 1, -1, -3, -3.0f, -3},
        {2, 1, -2, -2, -2.5f, -2}, // a signed literal with a point is a float literal too
        {3, 1, -1, 16, 16.0f, 16},
        {5, 0, -6, (int32_t)(intptr_t)c, (float)(int32_t)(intptr_t)c, (intptr_t)c},
        {6, 0, -4, 13, 13.0f, (intptr_t)&c->instruction[13]},
        {7, 1, -8, 1, 1.0f, (intptr_t)(c->stringdata + 3)},
        {8, 1, -7, 1, 1.0f, (intptr_t)&c->datacell[1]},
        {9, 1, -9, 0, 0.0f, (intptr_t)c->bytedata},
        {10, 0, d1, 1, (float)d1, valueAddress(d1)},
        {10, 1, 7, 1, 7.0f, valueAddress(7)}, // $f2: register 2's float part
        {11, 0, shape, 2, (float)shape, valueAddress(shape)},
        {11, 1, y, 0, (float)y, valueAddress(y)},
        {12, 0, -1, 0, 0.0f, 0}, // unknown names are the integer 0
        {12, 1, -1, 0, 0.0f, 0},
    };
    for (const Expect &e : cases) {
        const zo_tvuboperand *o = op(c, e.i, e.k);
        SCOPED_TRACE(std::string(opText(c, e.i, e.k)));
        EXPECT_EQ(o->kind, e.kind);
        EXPECT_EQ(o->ivalue, e.ivalue);
        EXPECT_EQ(o->fvalue, e.fvalue);
        EXPECT_EQ(o->lvalue, e.lvalue);
    }
    EXPECT_STREQ((const char *)op(c, 4, 0)->lvalue, "word")
        << "a string literal points at its text after string::";
    // This operand is checked apart from the table because its lvalue points into the operand's
    // own text, an address the test cannot work out beforehand.
    EXPECT_EQ(op(c, 4, 0)->kind, -5);
    EXPECT_STREQ((const char *)op(c, 7, 1)->lvalue, "ciao");
    EXPECT_EQ(ptr_tvubcontainer->variables[shape].type, 2)
        << "a structure variable an operand refers to becomes a pointer";
    EXPECT_EQ(c->flags, 3u);
}

TEST_F(VubResolve, NamesOfOtherClasses)
{
    // Loaded before Caller, so the names are found on the pass that loads Caller. Some are written
    // in another case on purpose.
    zo_tvub *o = other();
    zo_tvub *c = assemble("class Caller\n"
                          "  mov $a1,class::other\n"                   // 0
                          "  mov $a1,Other::entry\n"                   // 1
                          "  mov $a1,OTHER::motto\n"                   // 2
                          "  mov $a1,Other::cells\n"                   // 3
                          "  mov $a1,Other::bytes\n"                   // 4
                          "  mov $a1,Other::none\n"                    // 5
                          "  callvubfunction Other,Other::entry,1,2\n" // 6
                          "  callvubfunction Other,Other::gone\n"      // 7
                          "  callcfunction zo_test_seven,$d1\n");      // 8
    ASSERT_NE(o, nullptr);
    ASSERT_NE(c, nullptr);
    struct Expect {
        int32_t i, k, kind, ivalue;
        intptr_t lvalue;
    };
    // Instructions 5 and 7 show the two forms of a missing name: the plain operand falls back to
    // the integer 0, the call slots keep kinds -16 and -17 with ivalue -1. The third operand of
    // the script call is an argument and resolves like any literal. The host function slot stays
    // at -1 until something is registered under its name.
    const Expect cases[] = {
        {0, 1, -10, (int32_t)(intptr_t)o, (intptr_t)o},
        {1, 1, -11, 1, (intptr_t)&o->instruction[1]},
        {2, 1, -12, 0, (intptr_t)o->stringdata},
        {3, 1, -13, 0, (intptr_t)&o->datacell[0]},
        {4, 1, -14, 0, (intptr_t)o->bytedata},
        {5, 1, -1, 0, 0},
        {6, 0, -16, (int32_t)(intptr_t)o, (intptr_t)o},
        {6, 1, -17, 1, (intptr_t)&o->instruction[1]},
        {6, 2, -1, 1, 1},
        {7, 0, -16, -1, 0},
        {7, 1, -17, -1, 0},
        {8, 0, -15, -1, 0},
    };
    for (const Expect &e : cases) {
        const zo_tvuboperand *x = op(c, e.i, e.k);
        SCOPED_TRACE(std::string(opText(c, e.i, e.k)));
        EXPECT_EQ(x->kind, e.kind);
        EXPECT_EQ(x->ivalue, e.ivalue);
        // Holds because the table has neither a variable, whose fvalue would be its number, nor a
        // literal with a fraction.
        EXPECT_EQ(x->fvalue, (float)e.ivalue);
        EXPECT_EQ(x->lvalue, e.lvalue);
    }
    EXPECT_STREQ((const char *)op(c, 2, 1)->lvalue, "go on");
    // The label leads to the first of the two cells, 5 and 6.
    EXPECT_EQ(*(int64_t *)op(c, 3, 1)->lvalue, 5);
}

// A text resolves the same wherever it stands, except in the call slots, which take
// their values from the instruction: each text below comes first as a plain operand.
TEST_F(VubResolve, TextsSharedWithCallSlotsResolveByTheirPlace)
{
    zo_tvub *o = other();
    zo_tvub *c = assemble("class Sharing\n"
                          "  mov $a1,Other\n"                        // 0
                          "  mov $a1,Other::entry\n"                 // 1
                          "  mov $d1,zo_test_seven\n"                // 2
                          "  callvubfunction Other,Other::entry\n"   // 3
                          "  callcfunction zo_test_seven,$d1\n"      // 4
                          "  mov $a2,OTHER::ENTRY\n"                 // 5
                          "  callvubfunction other,other::entry\n"); // 6
    ASSERT_NE(o, nullptr);
    ASSERT_NE(c, nullptr);
    struct Expect {
        int32_t i, k, kind, ivalue;
        intptr_t lvalue;
    };
    // A bare Other is no class reference in a mov, which needs the class:: prefix, but it is one
    // in the first slot of a script call. A result remembered by text alone would therefore be
    // wrong in one of the two places. Instructions 5 and 6 repeat this with the case changed and
    // the qualified label first used as a plain operand.
    const Expect cases[] = {
        {0, 1, -1, 0, 0},
        {1, 1, -11, 1, (intptr_t)&o->instruction[1]},
        {2, 1, -1, 0, 0},
        {3, 0, -16, (int32_t)(intptr_t)o, (intptr_t)o},
        {3, 1, -17, 1, (intptr_t)&o->instruction[1]},
        {4, 0, -15, -1, 0},
        {5, 1, -11, 1, (intptr_t)&o->instruction[1]},
        {6, 0, -16, (int32_t)(intptr_t)o, (intptr_t)o},
        {6, 1, -17, 1, (intptr_t)&o->instruction[1]},
    };
    for (const Expect &e : cases) {
        const zo_tvuboperand *x = op(c, e.i, e.k);
        SCOPED_TRACE(std::string(opText(c, e.i, e.k)));
        EXPECT_EQ(x->kind, e.kind);
        EXPECT_EQ(x->ivalue, e.ivalue);
        EXPECT_EQ(x->lvalue, e.lvalue);
    }
}

TEST_F(VubResolve, LaterClassesAreFoundOnRepeatPasses)
{
    zo_tvub *c = assemble("class Early\n  mov $a1,Late::spot\n  mov $a2,class::late\n");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(op(c, 0, 1)->kind, -1) << "Late is not loaded yet";
    // Nothing is called on Early here: loading Late is what makes the references of the classes
    // already present resolve again.
    zo_tvub *late = assemble("class Late\n  nop\nlabel spot\n  ret\n");
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(op(c, 0, 1)->kind, -11);
    // The nop is instruction 0, so spot leads to the ret at index 1.
    EXPECT_EQ(op(c, 0, 1)->lvalue, (intptr_t)&late->instruction[1]);
    EXPECT_EQ(op(c, 1, 1)->kind, -10);
    EXPECT_EQ(op(c, 1, 1)->lvalue, (intptr_t)late);
}

TEST_F(VubResolve, VariablesMoveWhenAnEarlierClassGoes)
{
    // a and b take the numbers 384 and 385, so the variable of the second class starts out as 386.
    zo_tvub *first = assemble("class First\ndim First::a,int,11\ndim First::b,int,12\n  nop\n");
    zo_tvub *second = assemble("class Second\ndim Second::c,int,13\n  mov c,First::nothing\n"
                               "  mov $d1,c\n");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const int32_t before = op(second, 1, 1)->kind;
    EXPECT_EQ(before, 386);
    // Removing the two variables shifts the later ones down, so every operand that holds a number
    // or an address of a later variable has to be brought up to date.
    zo_vub_free(first);
    EXPECT_EQ(second->variable[0], 384) << "numbers drop by the two variables removed";
    // The variable c is operand 0 of instruction 0 and operand 1 of instruction 1, so the one
    // index serves for both and covers the target as well as the source of a mov.
    for (int32_t i : {0, 1}) {
        const zo_tvuboperand *o = op(second, i, i);
        EXPECT_EQ(o->kind, 384);
        EXPECT_EQ(o->lvalue, valueAddress(384));
        // Number and address could agree with each other and still belong to a wrong variable; the
        // value 13 proves that the content moved along with them.
        EXPECT_EQ(*(int32_t *)o->lvalue, 13) << "the operand reads the same value as before";
    }
}

TEST_F(VubResolve, HandlersAndDescriptorBlock)
{
    zo_tvub *c = assemble("class H\n  nop\n  mov $d1,2\n  ret\n  add $d1,$d2\n");
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->operand, nullptr);
    // the descriptors lie in one block, in instruction order
    EXPECT_EQ(c->instruction[0].operands, nullptr);
    // The nop and the ret take no operands and have a null pointer. The mov uses the first two
    // descriptors, so those of the add begin at offset 2.
    EXPECT_EQ(c->instruction[1].operands, c->operand);
    EXPECT_EQ(c->instruction[2].operands, nullptr);
    EXPECT_EQ(c->instruction[3].operands, c->operand + 2);
    for (int32_t i = 0; i < c->nbinstruction; i++)
        EXPECT_EQ(c->instruction[i].exec, zo_vub_getinstructiondef(c->instruction[i].id)->exec);

    zo_tvub *bare = assemble("class Bare\n  nop\n  ret\n");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->operand, nullptr) << "a class without operands keeps a null block";

    // an id without a handler: the report, and no handler
    c->instruction[0].id = 0;
    // Emptied so that the comparison below sees the report of this one pass and nothing printed
    // earlier.
    console().clear();
    zo_vub_compilesetreference(c);
    EXPECT_EQ(c->instruction[0].exec, nullptr);
    EXPECT_EQ(console(), (std::vector<std::string>{"Internal error", "Line:0",
                                                   "In function zo_vub_compilesetreference(), "
                                                   "error #0"}));
    // Unlike id 0 before it, this id must be caught before it is used to index the table of
    // definitions.
    c->instruction[0].id = 0x7f;
    zo_vub_compilesetreference(c);
    EXPECT_EQ(c->instruction[0].exec, nullptr) << "an id outside the table";
    // One bad instruction does not end the pass: those after it still receive their handlers.
    EXPECT_NE(c->instruction[1].exec, nullptr);
}

TEST_F(VubResolve, BindingHostFunctionsIntoAClass)
{
    // Three slots name the same function in different case and with different arguments; the
    // fourth names another one and shows that a binding does not spread.
    zo_tvub *c = assemble("class B\n"
                          "  callcfunction zo_test_fn,$d1\n"
                          "  callcfunction ZO_TEST_FN\n"
                          "  callcfunction zo_test_fn,$f1\n"
                          "  callcfunction zo_other\n");
    ASSERT_NE(c, nullptr);
    // A single registration fills every slot whose name matches. ivalue changes from the unbound
    // -1 to the type code 0, and lvalue takes the function's address.
    EXPECT_EQ(zo_vub_registerintfunction(c, "Zo_Test_Fn", &seven), 0);
    for (int32_t i : {0, 1, 2}) {
        EXPECT_EQ(op(c, i, 0)->ivalue, 0);
        EXPECT_EQ(op(c, i, 0)->fvalue, 0.0f);
        EXPECT_EQ(op(c, i, 0)->lvalue, (intptr_t)&seven);
    }
    EXPECT_EQ(op(c, 3, 0)->lvalue, 0) << "another name stays unbound";
    // the last registration wins, type code included
    EXPECT_EQ(zo_vub_registerfloatfunction(c, "zo_test_fn", &half), 0);
    EXPECT_EQ(op(c, 1, 0)->ivalue, 1);
    EXPECT_EQ(op(c, 1, 0)->lvalue, (intptr_t)&half);
    // No slot of the class has this name, so there is nothing to bind and the result is -1.
    EXPECT_EQ(zo_vub_registerintfunction(c, "zo_absent", &seven), -1);
    // a repeat pass keeps the bindings
    zo_tvub *d = assemble("class Later\n  nop\n");
    // Loading this class runs a pass over B as well, and that pass must not put a bound slot back
    // to ivalue -1 and a zero address.
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(op(c, 0, 0)->lvalue, (intptr_t)&half);
    // a class that is gone binds nothing
    zo_vub_free(c);
    // A block that was never loaded as a class. The call has to look the pointer up among the
    // loaded classes before reading through it, since these few integers are no class structure.
    int fake[4] = {0, 0, 0, 0};
    EXPECT_EQ(zo_vub_registerintfunction((zo_tvub *)fake, "zo_test_fn", &seven), -1);
}
