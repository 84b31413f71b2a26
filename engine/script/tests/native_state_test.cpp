// Script state seen from native code: the shared variables and result registers,
// per-object snapshots of a shared class's variables, and the data stack.
#include "engine/script/tests/vm_fixture.h"

#include <vector>

namespace vubtest
{
namespace
{

using NativeState = VmTest;

// Both directions of conversion are checked here: native getters that read a variable as the other
// type, and script calls that write a value of the other type. A variable is addressed by its
// number in the shared table, which variable() looks up from the "Class::name" form.
TEST_F(NativeState, VariablesByNumberConvertByTheirType)
{
    zo_tvub *c = assemble("class V\n"
                          "dim fl,float,-3.9\n"
                          "dim in,int,-7\n"
                          "label five\n  end 5\n");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(run(c, "five"), 0);
    // One end value fills both result registers, so 5 can be read back as the integer 5 and as
    // 5.0f.
    EXPECT_EQ(zo_vub_getvariabledresult(), 5);
    EXPECT_EQ(zo_vub_getvariablefresult(), 5.0f);
    int32_t fl = variable("V::fl"), in = variable("V::in");
    // The conversion drops the fraction toward zero: -3.9 reads as -3, where rounding down would
    // give -4.
    EXPECT_EQ(zo_vub_getvariableint(fl), -3);
    EXPECT_EQ(zo_vub_getvariablefloat(in), -7.0f);
    EXPECT_EQ(zo_vub_getindexedvariabletype(fl), 1);
    // An index outside the table is answered quietly. The type is 0, the same number an int
    // variable gives in the next test, so a 0 alone does not prove that the variable exists. One
    // past the last variable gives a null name and the value 0.
    EXPECT_EQ(zo_vub_getindexedvariabletype(-1), 0);
    EXPECT_EQ(zo_vub_getvariablename(zo_vub_getnbvariable()), nullptr);
    EXPECT_STREQ(zo_vub_getvariablename(in), "V::in");
    EXPECT_EQ(zo_vub_getvariableint(zo_vub_getnbvariable()), 0);

    // script setters convert into the variable's type
    zo_tvub *s = assemble("class S\n"
                          "dim n,int,0\n"
                          "label seti\n  callcfunction zo_vub_setvariableint,n,3\n  ret\n"
                          "label setf\n  callcfunction zo_vub_setvariablefloat,n,3.9\n  ret\n"
                          "label bad\n  callcfunction zo_vub_setvariableint,-1,3\n  ret\n");
    ASSERT_NE(s, nullptr);
    // In these tests a class whose script uses callcfunction is passed to zo_vub_ginstall before
    // it runs; V and Actor call no native function and run without it.
    zo_vub_ginstall(s);
    // The setters take a variable number as their first argument, so n holds the number of the
    // target and not the value to store. Here the integer 3 goes to the float V::fl and arrives as
    // 3.0f; below, 3.9 goes to the int V::in and arrives as 3.
    cell("S::n")->value = fl;
    ASSERT_EQ(run(s, "seti"), 0);
    EXPECT_EQ(vfloat("V::fl"), 3.0f);
    cell("S::n")->value = in;
    ASSERT_EQ(run(s, "setf"), 0);
    EXPECT_EQ(vint("V::in"), 3);
    ASSERT_EQ(run(s, "bad"), 0);
    EXPECT_EQ(d0(), -1);
}

TEST_F(NativeState, NamedLookupPrefersTheClassVariable)
{
    zo_tvub *a = assemble("class A\ndim life,int,1\n"
                          "label find\n  callcfunction zo_vub_getnamedvariable,$a1,life\n  ret\n"
                          "label type\n  callcfunction zo_vub_getvariabletype,$a1,life\n  ret\n");
    // B has no variable called life, so a lookup made with B can succeed only through the global
    // one added below.
    zo_tvub *b = assemble("class B\ndim other,float,0\n");
    zo_tvub *g = assemble("class G\n");
    ASSERT_TRUE(a && b && g);
    int32_t global = zo_vub_addvariable(g, "life", ZO_VUB_TYPELONG, 0);
    ASSERT_GE(global, 0);
    zo_vub_ginstall(a);
    struct Case {
        zo_tvub *with;
        const char *label;
        // For "find" the answer is a number in the shared table; for "type" it is a type code, 0
        // for A's int and 2 for the global long. The two types differ on purpose, so the code
        // shows which variable was found.
        int32_t answer;
    } cases[] = {
        {a, "find", variable("A::life")}, {b, "find", global}, {a, "type", 0}, {b, "type", 2}};
    for (const Case &k : cases) {
        setlong("$a1", (intptr_t)k.with);
        ASSERT_EQ(run(a, k.label), 0);
        EXPECT_EQ(d0(), k.answer) << k.with->name << " " << k.label;
    }
    // This lookup answers a position inside the class, not a number in the shared table: life is
    // A's first variable, hence 0. The match ignores upper and lower case.
    EXPECT_EQ(zo_vub_getnamedclonedvar(b, "life"), -1) << "no fallback to a global variable";
    EXPECT_EQ(zo_vub_getnamedclonedvar(a, "LIFE"), 0);
}

// Two objects share one class; each keeps its own counter in its snapshot.
TEST_F(NativeState, TwoActorsSharingAClassKeepSeparateSnapshots)
{
    zo_tvub *c = assemble("class Actor\n"
                          "dim count,int,0\n"
                          "dim speed,float,0.5\n"
                          "dim owner,void,0\n"
                          "label tick\n  add count,1\n  pop $d1\n  add count,$d1\n  ret\n");
    ASSERT_NE(c, nullptr);
    // A slot takes 8 bytes whatever the variable's type, so three variables need 24.
    ASSERT_EQ(zo_vub_getsizeclonedvar(c), 24);
    std::vector<uint8_t> first(24, 0), second(24, 0);
    for (int round = 0; round < 5; round++) {
        for (auto *snap : {&first, &second}) {
            // Restore, run and clone must stay in this order. Without the restore both objects
            // would add to the one shared counter, which would reach 60 after five rounds; without
            // the clone the next restore would undo the tick.
            zo_vub_restoreclonedvar(c, snap->data());
            // The pushed value is what tick pops into $d1. The first object gains 1 + 0 a round
            // and ends at 5; the second gains 1 + 10 and ends at 55. Each push is matched by one
            // pop, so the stack is empty at the end.
            ASSERT_EQ(zo_vub_pushint(snap == &first ? 0 : 10), 0);
            ASSERT_EQ(run(c, "tick"), 0);
            zo_vub_clonevar(c, snap->data());
        }
    }
    int64_t a = 0, b = 0;
    std::memcpy(&a, first.data(), 8);
    std::memcpy(&b, second.data(), 8);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 55);
    EXPECT_EQ(vint("Actor::count"), 55) << "the shared table holds the last object run";
    EXPECT_EQ(dataTop(), 0);
}

TEST_F(NativeState, CloneRestoreAndTypedSnapshotAccess)
{
    zo_tvub *c = assemble("class Cl\n"
                          "dim i,int,4\n"
                          "dim f,float,7.9\n"
                          "dim p,void,0\n"
                          "dim snap,void,0\n"
                          "label keep\n  callcfunction zo_vub_restorenovoidclonedvar,$a1,snap\n"
                          "  ret\n"
                          "label getf\n  callcfunction zo_vub_getclonedvarint,$a1,snap,1\n  ret\n"
                          "label setf\n  callcfunction zo_vub_setclonedvarint,$a1,snap,1,4\n"
                          "  ret\n"
                          "label out\n  callcfunction zo_vub_getclonedvarint,$a1,snap,9\n  ret\n"
                          "label none\n  callcfunction zo_vub_getnbclonedvar,0\n  ret\n");
    ASSERT_NE(c, nullptr);
    zo_vub_ginstall(c);
    int anchor = 0;
    setlong("Cl::p", (intptr_t)&anchor);
    // The filler is not zero, so a slot that the clone failed to write would show up after the
    // restore.
    std::vector<uint8_t> snap(zo_vub_getsizeclonedvar(c), 0xEE);
    ASSERT_EQ(snap.size(), 32u);
    zo_vub_clonevar(c, snap.data());
    cell("Cl::i")->value = 99;
    setlong("Cl::p", 0);
    zo_vub_restoreclonedvar(c, snap.data());
    EXPECT_EQ(vint("Cl::i"), 4);
    EXPECT_EQ(vlong("Cl::p"), (intptr_t)&anchor) << "the whole slot came back";

    setlong("$a1", (intptr_t)c);
    // The clone was taken while Cl::snap was still 0, so the buffer holds 0 for that slot. A
    // restore that also copied pointer variables would wipe the script's own pointer to the
    // buffer, which is why both p and snap are checked after "keep".
    setlong("Cl::snap", (intptr_t)snap.data());
    cell("Cl::i")->value = 50;
    setlong("Cl::p", 1234);
    ASSERT_EQ(run(c, "keep"), 0);
    EXPECT_EQ(vint("Cl::i"), 4);
    EXPECT_EQ(vlong("Cl::p"), 1234) << "pointer variables stay as they are";
    EXPECT_EQ(vlong("Cl::snap"), (intptr_t)snap.data());

    // Index 1 is f in the snapshot, not in the shared table: the stored 7.9 reads as 7. Writing
    // the integer 4 through the same index stores 4.0f, found at byte 8 because slot 1 starts at 1
    // * 8.
    ASSERT_EQ(run(c, "getf"), 0);
    EXPECT_EQ(d0(), 7);
    ASSERT_EQ(run(c, "setf"), 0);
    float f = 0;
    std::memcpy(&f, snap.data() + 8, 4);
    EXPECT_EQ(f, 4.0f);
    // The class has four variables, so index 9 lies outside the snapshot and reads as 0.
    ASSERT_EQ(run(c, "out"), 0);
    EXPECT_EQ(d0(), 0);
    // The count is taken just before the call with a null class, so exactly one new error belongs
    // to that call.
    int32_t errors = zo_vubtools_geterrorcount();
    ASSERT_EQ(run(c, "none"), 0);
    EXPECT_EQ(d0(), 0);
    EXPECT_EQ(zo_vubtools_geterrorcount(), errors + 1);
}

TEST_F(NativeState, DataStackPushesPopsAndGrows)
{
    EXPECT_EQ(zo_vub_pushint(1), -1) << "no class loaded";
    zo_tvub *c = assemble("class St\n"
                          "dim vi,int,0\n"
                          "dim vf,float,0\n"
                          "dim vp,void,0\n"
                          "label pops\n"
                          "  callcfunction zo_vub_popvoid,vp\n"
                          "  callcfunction zo_vub_popfloat,vf\n"
                          "  callcfunction zo_vub_popint,vi\n"
                          "  ret\n"
                          "label empty\n  callcfunction zo_vub_popint,vi\n  ret\n");
    ASSERT_NE(c, nullptr);
    zo_vub_ginstall(c);
    int anchor = 0;
    // The script pops in the reverse order of these pushes: the pointer first, then the integer 9
    // as a float, then -2.75 as an int.
    EXPECT_EQ(zo_vub_pushfloat(-2.75f), 0);
    EXPECT_EQ(zo_vub_pushint(9), 0);
    EXPECT_EQ(zo_vub_pushvoid(&anchor), 0);
    ASSERT_EQ(run(c, "pops"), 0);
    EXPECT_EQ(vlong("St::vp"), (intptr_t)&anchor);
    EXPECT_EQ(vfloat("St::vf"), 9.0f);
    EXPECT_EQ(vint("St::vi"), -2) << "a float entry popped as int truncates";
    // A value other than 0 is put in first, to show that a pop from an empty stack still writes 0
    // to its target besides answering -1.
    cell("St::vi")->value = 5;
    console().clear();
    ASSERT_EQ(run(c, "empty"), 0);
    EXPECT_EQ(d0(), -1);
    EXPECT_EQ(vint("St::vi"), 0);
    EXPECT_TRUE(saw("Error: zo_vub_popint() stackdata empty")) << consoletext();
    EXPECT_TRUE(saw("Line:0"));

    // a full stack grows by a quarter, with the warning only in debug mode
    int32_t size = ptr_tvubcontainer->datastacksize;
    zo_sys_setdebugmode(1);
    console().clear();
    // The stack is empty here, so the loop's size + 1 pushes fill it and then add one more. With a
    // size of 100 the push of k = 100 would grow it to 125 and land at index 100; the check on
    // datastack[size] proves that this entry was kept.
    for (int32_t k = 0; k <= size; k++)
        ASSERT_EQ(zo_vub_pushint(k), 0);
    EXPECT_EQ(ptr_tvubcontainer->datastacksize, size + size / 4);
    EXPECT_TRUE(saw("Warning: zo_vub_pushint() stackdata overflow"));
    EXPECT_EQ(ptr_tvubcontainer->datastack[size].value, size);
    ptr_tvubcontainer->datastacktop = 0;

    // a tiny stack grows too, so nothing is written past its end
    zo_vub_freestacks();
    // The second argument is the data stack's size. With 2 entries a quarter is 2 / 4 = 0 in
    // integer division, so growth by a quarter alone would add no room; six pushes must still fit.
    zo_vub_growstacks(4, 2);
    ASSERT_EQ(ptr_tvubcontainer->datastacksize, 2);
    for (int32_t k = 0; k < 6; k++)
        ASSERT_EQ(zo_vub_pushint(k), 0);
    EXPECT_GE(ptr_tvubcontainer->datastacksize, 6);
    EXPECT_EQ(ptr_tvubcontainer->datastack[5].value, 5);
}

} // namespace
} // namespace vubtest
