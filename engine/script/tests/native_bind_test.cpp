// Native functions called from scripts: the running-call path of the argument
// accessors, the same wrappers run as plug-in callbacks, binding and constant
// replacement by name, and the binding installer.
#include "engine/script/tests/vm_fixture.h"

#include <string>

#include "engine/data/zo_str.h"
#include "engine/script/zo_vubtools.h"

namespace vubtest
{
namespace
{

using NativeBind = VmTest;

// Native functions here take no C parameters. They pull their arguments by zero-based index
// through the accessors, so one function body serves both a script call and a callback run.
int32_t nat_add()
{
    int32_t a = 0, b = 0;
    zo_vub_getargumentint(0, &a);
    zo_vub_getargumentint(1, &b);
    return a + b;
}
// Reads a float and an int through different accessors, so the arguments of one call can mix
// types. With 1.5 and 4 it returns 6.0, which is exact in binary and can be compared with plain
// equality.
float nat_scale()
{
    float f = 0.0f;
    int32_t n = 0;
    zo_vub_getargumentfloat(0, &f);
    zo_vub_getargumentint(1, &n);
    return f * (float)n;
}
// Hands back the pointer it was given, so a test can compare it with the original address and
// notice any lost bits.
void *nat_pick()
{
    void *p = nullptr;
    zo_vub_getargumentvoid(0, &p);
    return p;
}
// quotient into argument 2 (by reference), remainder as the result
int32_t nat_divmod()
{
    int32_t a = 0, b = 1;
    zo_vub_getargumentint(0, &a);
    zo_vub_getargumentint(1, &b);
    // A zero divisor returns before the write, so argument 2 keeps its previous value.
    if (b == 0)
        return -1;
    // With 17 and 5 this writes 3 into argument 2 and the function returns 2. In a script argument
    // 2 has to be a variable for the quotient to be kept.
    zo_vub_setargumentint(2, a / b);
    return a % b;
}

TEST_F(NativeBind, NativesGiveTheSameAnswersFromAScriptAndAsCallbacks)
{
    // Labels give the test separate entry points into one class. Each result is then read where
    // its type puts it: ints through d0(), floats through f0(), pointers through a0().
    zo_tvub *c = assemble("class Nat\n"
                          "dim q,int,0\n"
                          "dim f,float,1.5\n"
                          "dim p,void,0\n"
                          "label add\n  callcfunction nat_add,20,22\n  ret\n"
                          "label scale\n  callcfunction nat_scale,f,4\n  ret\n"
                          "label pick\n  callcfunction nat_pick,p\n  ret\n"
                          "label divmod\n  callcfunction nat_divmod,17,5,q\n  ret\n");
    ASSERT_NE(c, nullptr);
    // Registering with a class binds the function to the operand of that name in the already
    // assembled code, so it has to come before run().
    EXPECT_EQ(zo_vub_registerintfunction(c, "nat_add", &nat_add), 0);
    EXPECT_EQ(zo_vub_registerfloatfunction(c, "nat_scale", &nat_scale), 0);
    EXPECT_EQ(zo_vub_registervoidfunction(c, "nat_pick", &nat_pick), 0);
    EXPECT_EQ(zo_vub_registerintfunction(c, "nat_divmod", &nat_divmod), 0);
    int anchor = 0;
    // The address goes into the void variable as an integer. The anchor is a local that outlives
    // all uses of its address in this test.
    setlong("Nat::p", (intptr_t)&anchor);

    ASSERT_EQ(run(c, "add"), 0);
    EXPECT_EQ(d0(), 42);
    ASSERT_EQ(run(c, "scale"), 0);
    EXPECT_EQ(f0(), 6.0f);
    ASSERT_EQ(run(c, "pick"), 0);
    EXPECT_EQ(a0(), (intptr_t)&anchor) << "a pointer argument keeps its whole width";
    ASSERT_EQ(run(c, "divmod"), 0);
    EXPECT_EQ(d0(), 2);
    EXPECT_EQ(vint("Nat::q"), 3) << "the quotient written back into the variable";

    // the same functions as callbacks, their arguments in the parameter slots
    zo_vub_registerintfunction(nullptr, "nat_add", &nat_add);
    // With a null class the function goes under its name into the callback registry, where
    // zo_plugin_callbackgetnamedfunction finds it below.
    zo_vub_registerfloatfunction(nullptr, "nat_scale", &nat_scale);
    zo_vub_registervoidfunction(nullptr, "nat_pick", &nat_pick);
    zo_vub_registerintfunction(nullptr, "nat_divmod", &nat_divmod);
    // Parameter slots must be filled before the run, because the wrapper reads them by the same
    // indices it uses for script arguments.
    zo_plugin_callbacksetintparameter(0, 20);
    zo_plugin_callbacksetintparameter(1, 22);
    EXPECT_EQ(zo_plugin_callbackrunintfunction(zo_plugin_callbackgetnamedfunction("nat_add")), 42);
    zo_plugin_callbacksetfloatparameter(0, 1.5f);
    zo_plugin_callbacksetintparameter(1, 4);
    EXPECT_EQ(zo_plugin_callbackrunfloatfunction(zo_plugin_callbackgetnamedfunction("nat_scale")),
              6.0f);
    zo_plugin_callbacksetvoidparameter(0, &anchor);
    EXPECT_EQ(zo_plugin_callbackrunvoidfunction(zo_plugin_callbackgetnamedfunction("nat_pick")),
              &anchor);
    zo_plugin_callbacksetintparameter(0, 17);
    zo_plugin_callbacksetintparameter(1, 5);
    EXPECT_EQ(zo_plugin_callbackrunintfunction(zo_plugin_callbackgetnamedfunction("nat_divmod")),
              2);
    // In callback mode the by-reference write lands in parameter slot 2, so the quotient 17 / 5 =
    // 3 is read back from there and not from a script variable.
    EXPECT_EQ(zo_plugin_callbackgetintparameter(2), 3);
    EXPECT_EQ(zo_vub_ispluginargument(), 0) << "the callback run switches the mode back off";
}

// What the accessors saw during one call, recorded by the probe.
struct Probe {
    // The starting value -99 differs from the 0 and -1 that the accessors answer, so a field that
    // was never written stands out.
    int32_t i1 = -99, r1 = -99, i2 = -99, r2 = -99, im = -99, rm = -99;
    float f0 = 0;
    int32_t i0 = 0;
    std::string only[4], text[2];
    int32_t setliteral = -99;
    int32_t writtenbyset = -99;
} probe;

// Runs inside the script call and stores what it sees in the global probe; the test makes its
// checks after run() returns.
int32_t nat_probe()
{
    probe.r1 = zo_vub_getargumentint(1, &probe.i1);
    // The call passes six arguments, 0 to 5, so index 6 is just past the end and -1 is just before
    // the start.
    probe.r2 = zo_vub_getargumentint(6, &probe.i2);
    probe.rm = zo_vub_getargumentint(-1, &probe.im);
    zo_vub_getargumentfloat(0, &probe.f0);
    zo_vub_getargumentint(0, &probe.i0);
    char buffer[512];
    for (int k = 1; k <= 4; k++) {
        zo_vub_getargumentstringonly(k, buffer);
        // The buffer is reused by the next read, so its text is copied into a std::string straight
        // away.
        probe.only[k - 1] = buffer;
    }
    zo_vub_getargumentstring(1, buffer);
    probe.text[0] = buffer;
    // This read must come before the zo_vub_setargument call below. Argument 5 is still a null
    // pointer here; afterwards it holds an arbitrary number that must not be followed as a string
    // address.
    zo_vub_getargumentstring(5, buffer);
    probe.text[1] = buffer;
    probe.setliteral = zo_vub_setargumentint(3, 5);
    // raw copy of argument 0's slot into argument 5 (a variable)
    intptr_t raw = (intptr_t)0x0102030405060708LL;
    // The value is passed by address, and the eight bytes found there replace the content of the
    // variable named by argument 5.
    probe.writtenbyset = zo_vub_setargument(5, &raw);
    return 0;
}

TEST_F(NativeBind, AccessorsReadTheRunningCall)
{
    zo_tvub *c = assemble("class Pr\n"
                          "dim f,float,-2.5\n"
                          "dim zero,void,0\n"
                          "label go\n"
                          "  callcfunction nat_probe,f,string::hello,zero,12,abcdefg,zero\n"
                          "  ret\n"
                          "label abcdefg\n  ret\n");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(zo_vub_registerintfunction(c, "nat_probe", &nat_probe), 0);
    // The probe is global, so it is reset to keep results of an earlier run out of the checks.
    probe = Probe();
    ASSERT_EQ(run(c, "go"), 0);
    EXPECT_EQ(probe.f0, -2.5f);
    EXPECT_EQ(probe.i0, -2) << "an int read of a float truncates toward zero";
    EXPECT_EQ(probe.r1, 0);
    EXPECT_EQ(probe.i2, 0) << "a missing argument reads the neutral value";
    EXPECT_EQ(probe.r2, -1);
    EXPECT_EQ(probe.im, 0);
    EXPECT_EQ(probe.rm, -1);
    EXPECT_EQ(probe.only[0], "hello") << "the prefix is stripped";
    EXPECT_EQ(probe.only[1], "zero") << "a variable gives its name as written";
    EXPECT_EQ(probe.only[2], "12");
    EXPECT_EQ(probe.only[3], "abcdefg") << "a text of seven characters stays whole";
    EXPECT_EQ(probe.text[0], "hello") << "a string literal reads as its characters";
    EXPECT_EQ(probe.text[1], "zero") << "a null pointer falls back on the operand text";
    EXPECT_EQ(probe.setliteral, 0) << "a write into a literal answers 0";
    EXPECT_EQ(probe.writtenbyset, 0);
    EXPECT_EQ(vlong("Pr::zero"), (intptr_t)0x0102030405060708LL) << "eight raw bytes copied";
    // Operand 0 is the function name, so argument n is operand n + 1: the literal 12, argument 3,
    // is operand 4.
    EXPECT_EQ(op(c, 0, 4)->ivalue, 12) << "the literal kept its value";
}

TEST_F(NativeBind, ScriptFormsOfTheRawArgumentCopyAndTheTypeQuery)
{
    // The index given as argument 0 counts the call's own arguments, itself included. In "copy",
    // index 2 selects src and the bytes go to dst, argument 1; in "put", src is argument 1 and
    // index 2 selects dst as the target.
    zo_tvub *c = assemble("class Raw\n"
                          "dim src,void,0\n"
                          "dim dst,void,0\n"
                          "dim t0,int,0\n"
                          "dim t9,int,0\n"
                          "label copy\n  callcfunction zo_vub_getargument,2,dst,src\n  ret\n"
                          "label put\n  callcfunction zo_vub_setargument,2,src,dst\n  ret\n"
                          "label type\n  callcfunction zo_vub_getargumenttype,1,2.5\n  ret\n"
                          "label notype\n  callcfunction zo_vub_getargumenttype,7\n  ret\n");
    ASSERT_NE(c, nullptr);
    zo_vub_ginstall(c);
    setlong("Raw::src", (intptr_t)0x1122334455667788LL);
    ASSERT_EQ(run(c, "copy"), 0);
    EXPECT_EQ(d0(), 0);
    EXPECT_EQ(vlong("Raw::dst"), (intptr_t)0x1122334455667788LL);
    // A new value is needed because dst already holds the old one from "copy", and the check would
    // pass even if "put" wrote nothing.
    setlong("Raw::src", -77);
    ASSERT_EQ(run(c, "put"), 0);
    EXPECT_EQ(d0(), 0);
    EXPECT_EQ(vlong("Raw::dst"), -77) << "argument 1 copied into argument n";
    ASSERT_EQ(run(c, "type"), 0);
    EXPECT_EQ(d0(), ZO_VUB_TYPEFLOAT);
    ASSERT_EQ(run(c, "notype"), 0);
    EXPECT_EQ(d0(), -1);
}

TEST_F(NativeBind, ConstantReplacementRewritesEveryUseOfTheName)
{
    zo_tvub *c = assemble("class K\n"
                          "label a\n  mov $d1,speed\n  add $d1,speed\n  ret\n"
                          "label b\n  mov $d2,speed\n  mov $d3,speed\n  ret\n");
    ASSERT_NE(c, nullptr);
    // the three value forms of each type
    struct Case {
        // One row is a replacement function, the text of its value argument and the int, float and
        // pointer-sized forms expected in the operand. Fractions truncate toward zero, so -2.75
        // gives -2 and not -3.
        const char *fn;
        const char *value;
        int32_t i;
        float f;
        intptr_t l;
    } cases[] = {
        {"zo_vub_modifyconstint", "-7", -7, -7.0f, -7},
        {"zo_vub_modifyconstfloat", "2.75", 2, 2.75f, 2},
        {"zo_vub_modifyconstfloat", "-2.75", -2, -2.75f, -2},
        {"zo_vub_modifyconstlong", "9", 9, 9.0f, 9},
    };
    // All rows work on the same class c. Replacing the value leaves the operand's name in place,
    // so "speed" is still found on the next round.
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.fn) + " " + k.value);
        std::string caller = std::string("class Mc\n") + "dim target,void,0\n" +
                             "label go\n  callcfunction " + k.fn + ",target,speed," + k.value +
                             "\n  ret\n";
        zo_tvub *m = assemble(caller);
        ASSERT_NE(m, nullptr);
        zo_vub_ginstall(m);
        // The script receives the class to modify as a pointer held in a void variable.
        setlong("Mc::target", (intptr_t)c);
        ASSERT_EQ(run(m, "go"), 0);
        EXPECT_EQ(d0(), 0);
        // Labels take no instruction number: 0 and 1 are the mov and add under a, 2 is its ret,
        // and 3 and 4 are the movs under b. In these four, operand 1 is "speed".
        for (int32_t ins : {0, 1, 3, 4}) {
            EXPECT_EQ(op(c, ins, 1)->ivalue, k.i);
            EXPECT_EQ(op(c, ins, 1)->fvalue, k.f);
            EXPECT_EQ(op(c, ins, 1)->lvalue, k.l);
        }
        // The next round assembles another class called Mc, so this one is released first.
        zo_vub_free(m);
    }
    // a name the class does not use, and a null class
    zo_tvub *m = assemble("class Mc\ndim target,void,0\n"
                          "label go\n  callcfunction zo_vub_modifyconstint,target,nothere,1\n"
                          "  ret\n");
    ASSERT_NE(m, nullptr);
    zo_vub_ginstall(m);
    setlong("Mc::target", (intptr_t)c);
    ASSERT_EQ(run(m, "go"), 0);
    EXPECT_EQ(d0(), -1);
    // The count is taken as a baseline, since earlier errors may already be included. A null class
    // answers 0 where an unused name answers -1, so the error count is what reveals it.
    int32_t errors = zo_vubtools_geterrorcount();
    setlong("Mc::target", 0);
    ptr_tvubcontainer->breakmode = 0;
    ASSERT_EQ(run(m, "go"), 0);
    EXPECT_EQ(d0(), 0);
    EXPECT_EQ(zo_vubtools_geterrorcount(), errors + 1) << "the null class is reported";
}

TEST_F(NativeBind, LastRegistrationWinsAndRewritesSameNamedOperands)
{
    zo_tvub *c = assemble("class Last\n"
                          "label go\n  callcfunction twice\n  mov $d4,twice\n  ret\n");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(zo_vub_registerintfunction(c, "TWICE", &nat_add), 0) << "names ignore case";
    EXPECT_EQ(zo_vub_registerfloatfunction(c, "twice", &nat_scale), 0);
    // Binding stores the result type in the operand's ivalue and the function address in its
    // lvalue. Both must come from the second registration, or the call would treat a float
    // function as an int one.
    EXPECT_EQ(op(c, 0, 0)->ivalue, ZO_VUB_RESULTFLOAT);
    EXPECT_EQ(op(c, 0, 0)->lvalue, (intptr_t)&nat_scale);
    EXPECT_EQ(op(c, 1, 1)->lvalue, (intptr_t)&nat_scale) << "a same-named operand is rewritten";
}

// Every module's functions reach the registry; a class importing an engine function
// gets it bound by the installer and calls it.
TEST_F(NativeBind, InstallerFillsTheRegistryAndBindsAClass)
{
    // Emptying the registry first proves that the names found below come from this install.
    zo_plugin_callbackfree();
    // The value 1 is not a class address and must not be dereferenced. It selects filling the
    // registry, while null does nothing and a real class gets its operands bound.
    zo_vubtools_ginstall((zo_tvub *)1);
    const char *names[] = {
        "zo_vub_pushint",         "zo_vub_getclonedvarvoid", "zo_vub_execute",
        "zo_vub_modifyconstvoid", "zo_vub_getnbvariable",    "zo_str_getsize",
        "zo_mem_alloc",           "zo_vubtools_debugger",    "zo_plugin_ginstall",
        "zo_vub_readline",        "zo_vub_precompile"};
    for (const char *n : names)
        EXPECT_NE(zo_plugin_callbackgetnamedfunction(n), nullptr) << n;
    EXPECT_GT(zo_plugin_callbackgetnbfunction(), 500);
    EXPECT_NE(zo_plugin_callbackrunvoidfunction(
                  zo_plugin_callbackgetnamedfunction("zo_vubtools_debugger")),
              nullptr);

    zo_tvub *c = assemble("class Imp\n"
                          "label go\n  callcfunction zo_str_getsize,string::abcde\n  ret\n");
    ASSERT_NE(c, nullptr);
    zo_vubtools_ginstall(nullptr); // does nothing
    // A filled registry does not bind a newly assembled class by itself; the operand's address
    // stays 0 until the installer is called with that class.
    EXPECT_EQ(op(c, 0, 0)->lvalue, 0);
    zo_vubtools_ginstall(c);
    EXPECT_NE(op(c, 0, 0)->lvalue, 0);
    ASSERT_EQ(run(c, "go"), 0);
    EXPECT_EQ(d0(), 5);
}

// zo_vub_ginstall's own names, each under its result type.
TEST_F(NativeBind, RuntimeRegistersItsNamesWithTheirResultTypes)
{
    zo_plugin_callbackfree();
    zo_vub_ginstall(nullptr);
    // The count is exact, so adding or removing a name in zo_vub_ginstall means changing it here.
    // It relies on the registry having been emptied just before.
    EXPECT_EQ(zo_plugin_callbackgetnbfunction(), 110);
    // This class is never run, so the calls can omit their arguments; the checks read the result
    // type that binding leaves in operand 0 of instructions 0 to 3.
    zo_tvub *c = assemble("class Ty\n"
                          "label go\n"
                          "  callcfunction zo_vub_getvariablefloat\n"
                          "  callcfunction zo_vub_getvariablelong\n"
                          "  callcfunction zo_vub_getclonedvarvoid\n"
                          "  callcfunction zo_vub_popint\n"
                          "  ret\n");
    ASSERT_NE(c, nullptr);
    zo_vub_ginstall(c);
    EXPECT_EQ(op(c, 0, 0)->ivalue, ZO_VUB_RESULTFLOAT);
    EXPECT_EQ(op(c, 1, 0)->ivalue, ZO_VUB_RESULTLONG);
    EXPECT_EQ(op(c, 2, 0)->ivalue, ZO_VUB_RESULTVOID);
    EXPECT_EQ(op(c, 3, 0)->ivalue, ZO_VUB_RESULTINT);
}

} // namespace
} // namespace vubtest
