// The class registry: lookups, the running-class query, reference counts and the
// three ways of releasing classes, link groups, and references between classes kept
// true through loads and releases in any order.
#include "engine/script/tests/vubclass_fixture.h"

#include <random>

#include "tests/support/zo_testscript.h"

using namespace vubtest;
using zotest::bytes;

namespace
{

// Checks the container of loaded classes as classes are loaded, shared and released. family()
// writes listings whose classes name each other in every kind of cross-class operand, images()
// turns them into saved module bytes, and the tests load those bytes in chosen or random orders.
// After such steps checkall() walks the groups, classes and operands and compares each reference
// with what is loaded at that moment. The two variables here are written by countrelease(), so a
// test that counts calls must reset the counter first.
int32_t released = 0;
void *releasedparent = nullptr;
void countrelease(void *parent)
{
    released++;
    releasedparent = parent;
}

// Class k of a family of n classes that all refer to each other.
std::string family(int32_t k, int32_t n)
{
    // Every value carries the class number so that a reference into the wrong class shows up: C1
    // has v = 101, msg "m1", cells 1,7 and raw 1. The label lab stands before the first
    // instruction, so it resolves to instruction 0, which is a mov as long as n is at least 2.
    std::string s = "class C" + std::to_string(k) + "\n";
    s += "dim C" + std::to_string(k) + "::v,int," + std::to_string(100 + k) + "\n";
    s += "conststring msg,\"m" + std::to_string(k) + "\"\n";
    s += "labeldata cells\ndataint " + std::to_string(k) + ",7\n";
    s += "labeldatabyte raw\ndatabyte " + std::to_string(k) + "\n";
    s += "label lab\n";
    for (int32_t j = 0; j < n; j++) {
        if (j == k)
            continue;
        const std::string o = "C" + std::to_string(j);
        // Each other class adds seven instructions in this order, and tests pick operands by
        // position: in C0 of a family of two, instruction 1 names C1::lab, 5 names C1::v and 6 is
        // the script call. A change of order here must be carried over to those indices.
        s += "  mov $a1,class::" + o + "\n";
        s += "  mov $a1," + o + "::lab\n";
        s += "  mov $a1," + o + "::msg\n";
        s += "  mov $a1," + o + "::cells\n";
        s += "  mov $a1," + o + "::raw\n";
        s += "  mov $d1," + o + "::v\n";
        s += "  callvubfunction " + o + "," + o + "::lab,$d1\n";
    }
    s += "  ret\n";
    return s;
}

} // namespace

// Adds to the shared fixture the family images and the consistency check that the tests run after
// changing the set of loaded classes.
class VubRegistry : public VubTest
{
protected:
    // The family's module images, one class each, made once the runtime is empty.
    std::vector<bytes> images(int32_t n)
    {
        std::vector<bytes> out;
        for (int32_t k = 0; k < n; k++) {
            zo_tvub *c = assemble(family(k, n));
            EXPECT_NE(c, nullptr);
            // The bytes are a copy, so they outlive the class released on the next line. Releasing
            // it before the next class is assembled means that each image is saved while its class
            // is the only one loaded, with all its references to the family still open.
            out.push_back(saveBytes(c));
            zo_vub_freeall();
        }
        return out;
    }

    // Number of the family class an operand names: "class::C1" and "C1::lab" give 1, "$a1" gives
    // -1. A single digit is read, so a family may have at most ten classes.
    static int32_t targetof(const char *text)
    {
        std::string t = text;
        if (t.compare(0, 7, "class::") == 0)
            t = t.substr(7);
        return t.size() >= 2 && t[0] == 'C' ? t[1] - '0' : -1;
    }

    // Every reference between loaded classes is resolved and points into its class,
    // every reference to a class that is not loaded is unresolved, and every link
    // group lists loaded classes only. Reading through the pointers lets the address
    // sanitizer see any stale one.
    void checkall(int32_t n)
    {
        zo_tvubcontainer *g = ptr_tvubcontainer;
        // The groups come first because they are simple lists of class pointers. A failed ASSERT
        // leaves only this method, so a caller that goes on afterwards has to ask whether a
        // failure was recorded.
        for (int32_t l = 0; l < g->nblink; l++) {
            ASSERT_GT(g->links[l].nbclass, 0) << "an empty group was kept";
            for (int32_t m = 0; m < g->links[l].nbclass; m++)
                ASSERT_TRUE(zo_vub_isclass(g->links[l].classes[m]))
                    << "a group lists a released class";
        }
        for (int32_t i = 0; i < g->nbclass; i++) {
            zo_tvub *c = g->classes[i];
            ASSERT_GE(c->refcount, 1);
            bool grouped = false;
            // One hit in any group is enough: a class that was loaded twice stands in more than
            // one group.
            for (int32_t l = 0; l < g->nblink; l++)
                for (int32_t m = 0; m < g->links[l].nbclass; m++)
                    grouped = grouped || g->links[l].classes[m] == c;
            ASSERT_TRUE(grouped) << c->name << " is in no group";
            for (int32_t x = 0; x < c->nbinstruction; x++) {
                zo_tvubinstruction *ins = &c->instruction[x];
                for (int32_t k = 0; k < ins->nboperand; k++) {
                    const char *text = opText(c, x, k);
                    int32_t j = targetof(text);
                    // Registers give -1 and are passed over. The third operand of a script call is
                    // an argument, not one of the two slots that name a class and its label.
                    if (j < 0 || j >= n || (ins->id == ZO_VUBID_callvubfunction && k == 2))
                        continue;
                    std::string name = "C" + std::to_string(j);
                    // The expected state is worked out from the registry as it is now, not from
                    // the history of loads, so the check holds after any sequence of steps.
                    zo_tvub *t = zo_vub_getnamedclass(name.c_str());
                    const zo_tvuboperand *o = op(c, x, k);
                    SCOPED_TRACE(std::string(c->name) + " " + text);
                    // An unresolved call slot keeps its own kind and marks itself with ivalue -1,
                    // while an ordinary operand turns into the integer 0, kind -1. Both have a
                    // zero lvalue.
                    if (!t) {
                        if (ins->id == ZO_VUBID_callvubfunction)
                            EXPECT_EQ(o->ivalue, -1);
                        else
                            EXPECT_EQ(o->kind, -1);
                        EXPECT_EQ(o->lvalue, 0);
                        continue;
                    }
                    // The part after the last colon: "C1::cells" gives "cells", a bare "C1" gives
                    // an empty text, and "class::C1" gives "C1", which matches none of the member
                    // names and so reaches the class:: branch.
                    std::string what = std::strchr(text, ':') ? std::strrchr(text, ':') + 1 : "";
                    if (ins->id == ZO_VUBID_callvubfunction && k == 0) {
                        EXPECT_EQ(o->kind, -16);
                        EXPECT_EQ(o->lvalue, (intptr_t)t);
                        EXPECT_EQ(((zo_tvub *)o->lvalue)->refcount > 0, true);
                    } else if (ins->id == ZO_VUBID_callvubfunction || what == "lab") {
                        // The same text has kind -17 in the call slot and -11 as an operand of
                        // mov, though both point at the same instruction.
                        EXPECT_EQ(o->kind, ins->id == ZO_VUBID_callvubfunction ? -17 : -11);
                        EXPECT_EQ(o->lvalue, (intptr_t)&t->instruction[0]);
                        EXPECT_EQ(((zo_tvubinstruction *)o->lvalue)->id, ZO_VUBID_mov);
                    } else if (std::string(text).compare(0, 7, "class::") == 0) {
                        EXPECT_EQ(o->kind, -10);
                        EXPECT_EQ(o->lvalue, (intptr_t)t);
                        EXPECT_STREQ(((zo_tvub *)o->lvalue)->name, name.c_str());
                    } else if (what == "msg") {
                        EXPECT_EQ(o->kind, -12);
                        EXPECT_EQ(std::string((const char *)o->lvalue), "m" + std::to_string(j));
                    } else if (what == "cells") {
                        EXPECT_EQ(o->kind, -13);
                        // Only the first cell is read, as a 64-bit integer; it holds the class
                        // number, and the 7 behind it is the same in every class.
                        EXPECT_EQ(*(int64_t *)o->lvalue, j);
                    } else if (what == "raw") {
                        EXPECT_EQ(o->kind, -14);
                        EXPECT_EQ(*(uint8_t *)o->lvalue, j);
                    } else if (what == "v") {
                        // For a variable the kind is the variable's number itself. The range is
                        // asserted, not merely expected, because the next lines use the number as
                        // an index.
                        ASSERT_GE(o->kind, 0);
                        ASSERT_LT(o->kind, g->nbvariable);
                        EXPECT_EQ(o->lvalue, valueAddress(o->kind));
                        EXPECT_EQ(*(int32_t *)o->lvalue, 100 + j);
                    }
                }
            }
        }
    }
};

TEST_F(VubRegistry, Lookups)
{
    // The nop is instruction 0 and the ret instruction 1. Two labels may share one address, and a
    // label behind the last instruction gets 2, one past the end.
    zo_tvub *a = assemble("class Alpha\nlabel first\nlabel again\n  nop\nlabel second\n  ret\n"
                          "label after\n");
    zo_tvub *b = assemble("class Beta\n  nop\n");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(zo_vub_getnbclass(), 2);
    // Class names are matched without regard to case, as are label names further down.
    EXPECT_EQ(zo_vub_getnamedclass("aLPHA"), a);
    EXPECT_EQ(zo_vub_getnamedclass("Gamma"), nullptr);
    EXPECT_EQ(zo_vub_getindexedclass(0), a);
    EXPECT_EQ(zo_vub_getindexedclass(1), b);
    EXPECT_EQ(zo_vub_getindexedclass(2), nullptr);
    EXPECT_EQ(zo_vub_getindexedclass(-1), nullptr);
    EXPECT_STREQ(zo_vub_getclassname(b), "Beta");
    EXPECT_EQ(zo_vub_getclassname(nullptr), nullptr);
    EXPECT_EQ(zo_vub_getlabeladress(a, "FIRST"), 0) << "a label before any instruction";
    EXPECT_EQ(zo_vub_getlabeladress(a, "again"), 0);
    EXPECT_EQ(zo_vub_getlabeladress(a, "second"), 1);
    EXPECT_EQ(zo_vub_getlabeladress(a, "after"), 2);
    EXPECT_EQ(zo_vub_getlabeladress(a, "missing"), -1);
    EXPECT_EQ(zo_vub_getlabeladress(nullptr, "first"), -1);
    int owner = 0;
    // The counter is shared by the whole program, so it is set to zero before the callback is
    // installed.
    released = 0;
    zo_vub_setparentclass(a, &owner, &countrelease);
    EXPECT_EQ(zo_vub_getparentclass(a), &owner);
    EXPECT_EQ(zo_vub_getparentclass(nullptr), nullptr);
    zo_vub_free(a);
    EXPECT_EQ(released, 1) << "releasing the class deletes its wrapper";
    EXPECT_EQ(releasedparent, &owner);
    // Beta moves from index 1 to index 0: indices close up after a release and must not be kept
    // across one.
    EXPECT_EQ(zo_vub_getindexedclass(0), b);
}

TEST_F(VubRegistry, RunningClassQuery)
{
    char name[512] = "untouched";
    // An address that belongs to no class, neither null nor valid, so that an output left alone
    // can be told from one that was cleared.
    zo_tvub *cls = (zo_tvub *)&name;
    int32_t index = 4, line = 5;
    zo_vub_getcurrentclass(name, &cls, &index, &line);
    EXPECT_STREQ(name, "untouched") << "no script runs";
    EXPECT_EQ(cls, (zo_tvub *)&name);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(line, 5);

    zo_tvub *c = assemble("class Runner\n  nop\n\n  ret\n");
    ASSERT_NE(c, nullptr);
    ptr_tvubthread->runclass = c;
    ptr_tvubthread->runindex = 1;
    ptr_tvubthread->runinstruction = &c->instruction[1];
    zo_vub_getcurrentclass(name, &cls, &index, &line);
    EXPECT_STREQ(name, "Runner");
    EXPECT_EQ(cls, c);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(line, 4);
    zo_vub_getcurrentclass(nullptr, nullptr, nullptr, &line); // any output may be left out
    EXPECT_EQ(line, 4);
}

TEST_F(VubRegistry, FreelinkKeepsAMemberHeldTwice)
{
    auto im = images(2);
    // Two images joined end to end load as one file with two classes, which puts both into one
    // link group.
    bytes pair = im[0];
    pair.insert(pair.end(), im[1].begin(), im[1].end());
    zo_tvub *c0 = loadBytes(pair);
    zo_tvub *c1 = zo_vub_getnamedclass("C1");
    // Loading a class that is already there returns the existing one, raises its count to 2 and
    // adds a second group that holds C1 alone.
    EXPECT_EQ(loadBytes(im[1]), c1);
    ASSERT_EQ(c1->refcount, 2);
    ASSERT_EQ(ptr_tvubcontainer->nblink, 2);
    // Each member of the group loses one reference: C0 goes from 1 to 0 and is released, C1 goes
    // from 2 to 1 and stays, held by the group of its own.
    zo_vub_freelink(c0);
    EXPECT_EQ(zo_vub_getnbclass(), 1);
    EXPECT_EQ(zo_vub_getindexedclass(0), c1);
    EXPECT_EQ(c1->refcount, 1);
    ASSERT_EQ(ptr_tvubcontainer->nblink, 1) << "the group worked on is removed";
    EXPECT_EQ(ptr_tvubcontainer->links[0].classes[0], c1);
    // C1 is still loaded and names C0 in its operands, so these must have become unresolved.
    checkall(2);
}

TEST_F(VubRegistry, AReleasedClassLeavesEveryGroup)
{
    auto im = images(2);
    bytes pair = im[0];
    pair.insert(pair.end(), im[1].begin(), im[1].end());
    zo_tvub *c0 = loadBytes(pair);  // group {C0, C1}
    zo_tvub *c1 = loadBytes(im[1]); // group {C1}
    ASSERT_EQ(c1->refcount, 2);
    // From here on the count is lower than the number of groups that list C1, so a class can reach
    // zero while another group still names it.
    zo_vub_free(c1); // one holder less; it stays in both groups
    ASSERT_EQ(c1->refcount, 1);
    ASSERT_EQ(ptr_tvubcontainer->nblink, 2);
    zo_vub_freelink(c0); // releases both members of the first group
    EXPECT_EQ(zo_vub_getnbclass(), 0);
    EXPECT_EQ(ptr_tvubcontainer->nblink, 0) << "the second group no longer lists C1";
}

TEST_F(VubRegistry, ReferencesIntoAReleasedClassBecomeUnresolved)
{
    auto im = images(2);
    zo_tvub *c0 = loadBytes(im[0]);
    zo_tvub *c1 = loadBytes(im[1]);
    ASSERT_NE(c1, nullptr);
    checkall(2);
    // Instruction 1 of C0 is the mov from C1::lab, the first of the operands followed through the
    // release below.
    EXPECT_EQ(op(c0, 1, 1)->kind, -11);
    zo_vub_free(c1);
    EXPECT_EQ(op(c0, 1, 1)->kind, -1);
    EXPECT_EQ(op(c0, 1, 1)->lvalue, 0);
    EXPECT_EQ(op(c0, 6, 0)->lvalue, 0) << "the script call is unbound";
    EXPECT_EQ(op(c0, 5, 1)->kind, -1) << "a variable that is gone leaves the integer 0";
    EXPECT_EQ(op(c0, 5, 1)->lvalue, 0);
    checkall(2);
    // The new C1 may lie at another address, so the operand is compared with the class just
    // returned and not with the old pointer, which must no longer be read.
    zo_tvub *again = loadBytes(im[1]);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(op(c0, 1, 1)->lvalue, (intptr_t)&again->instruction[0]) << "found again";
    checkall(2);
}

TEST_F(VubRegistry, LoadsAndReleasesInRandomOrders)
{
    int32_t releases = 0, cross = 0; // what the walks did, so that they cannot pass idle
    for (int32_t n = 2; n <= 4; n++) {
        const auto im = images(n);
        for (uint32_t seed = 1; seed <= 12; seed++) {
            SCOPED_TRACE("classes " + std::to_string(n) + ", seed " + std::to_string(seed));
            // Each pair of family size and seed gives a fixed start value, for instance 7921 for
            // seed 1 and two classes, so a failing walk named by the trace can be repeated
            // exactly.
            std::mt19937 random(seed * 7919u + (uint32_t)n);
            for (int32_t step = 0; step < 40; step++) {
                int32_t k = (int32_t)(random() % (uint32_t)n);
                const int32_t before = zo_vub_getnbclass();
                // Of the seven outcomes three load, one drops a single reference and two release a
                // group. The last clears everything only one time in four, or the walks would
                // rarely build up several classes.
                switch (random() % 7) {
                case 0:
                case 1:
                    loadBytes(im[(size_t)k]);
                    break;
                case 2: { // two classes in one file: one link group
                    bytes two = im[(size_t)k];
                    // The neighbour wraps around: with two classes and k = 1 the file holds C1
                    // followed by C0.
                    const bytes &next = im[(size_t)((k + 1) % n)];
                    two.insert(two.end(), next.begin(), next.end());
                    loadBytes(two);
                    break;
                }
                case 3:
                    // The divisor is one more than the class count, so the index can fall just
                    // past the end and pass a null class. With two classes loaded and k = 2, 2 % 3
                    // is 2, and the lookup gives null.
                    zo_vub_free(zo_vub_getindexedclass(k % (zo_vub_getnbclass() + 1)));
                    break;
                case 4:
                case 5:
                    zo_vub_freelink(zo_vub_getindexedclass(k % (zo_vub_getnbclass() + 1)));
                    break;
                default:
                    if (random() % 4 == 0)
                        zo_vub_freeall();
                    break;
                }
                checkall(n);
                // The assertions in checkall() end only that call, so the walk has to stop here
                // itself; later steps on a broken container would bury the first failure.
                if (HasFatalFailure() || HasNonfatalFailure())
                    return;
                // Counts steps after which fewer classes are loaded. A release that merely lowers
                // a reference count does not add to it.
                releases += before > zo_vub_getnbclass();
                cross += zo_vub_getnbclass() >= 2;
            }
            zo_vub_freeall();
            EXPECT_EQ(ptr_tvubcontainer->nbvariable, 0);
        }
    }
    // There are 3 * 12 * 40 = 1440 steps in all, so these floors leave plenty of room and fail
    // only if the mix of steps stops loading or releasing.
    EXPECT_GT(releases, 100);
    EXPECT_GT(cross, 300);
}

TEST_F(VubRegistry, InstallingAgainReleasesEverything)
{
    auto im = images(3);
    loadBytes(im[0]);
    loadBytes(im[1]);
    ASSERT_EQ(zo_vub_getnbclass(), 2);
    // Installing over a container in use must let go of the classes, variables, call stack and
    // groups, not just reset the pointers to them.
    zo_vub_install();
    EXPECT_EQ(zo_vub_getnbclass(), 0);
    EXPECT_EQ(ptr_tvubcontainer->classes, nullptr);
    EXPECT_EQ(ptr_tvubcontainer->nbvariable, 0);
    EXPECT_EQ(ptr_tvubcontainer->callstack, nullptr);
    EXPECT_EQ(ptr_tvubcontainer->links, nullptr);
    // the next load creates the registers again
    zo_tvub *c = loadBytes(im[2]);
    ASSERT_NE(c, nullptr);
    // 384 registers and C2::v. Registers are numbered in threes, $d, $f and $a of the same index:
    // $f100 is 3 * 100 + 1 = 301 and $a127 is 3 * 127 + 2 = 383.
    EXPECT_EQ(ptr_tvubcontainer->nbvariable, 385);
    EXPECT_STREQ(zo_stringarray_getstring(ptr_tvubcontainer->variablename, 0), "$d0");
    EXPECT_STREQ(zo_stringarray_getstring(ptr_tvubcontainer->variablename, 383), "$a127");
    EXPECT_EQ(ptr_tvubcontainer->variables[383].type, 2);
    EXPECT_EQ(ptr_tvubcontainer->variables[301].type, 1) << "$f100";
}

TEST_F(VubRegistry, ScriptForms)
{
    zo_tvub *c = assemble("class S\n  nop\n  nop\nlabel here\n  ret\n");
    ASSERT_NE(c, nullptr);
    zo_vub_ginstall(nullptr);
    using zotest::callInt;
    using zotest::callVoid;
    EXPECT_EQ(callInt("zo_vub_getnbclass"), 1);
    EXPECT_EQ(callVoid("zo_vub_getnamedclass", {(const void *)"s"}), c);
    EXPECT_EQ(callVoid("zo_vub_getindexedclass", {0}), c);
    EXPECT_EQ(callInt("zo_vub_getnbadress", {(void *)c}), 3);
    EXPECT_EQ(callInt("zo_vub_getlabeladress", {(void *)c, (const void *)"HERE"}), 2);
    EXPECT_STREQ((const char *)callVoid("zo_vub_getclassname", {(void *)c}), "S");

    // The class has three instructions, so 2 is the last valid index and 3 is refused.
    EXPECT_EQ(callInt("zo_vub_setuserbreakpoint", {(void *)c, 3}), 0);
    EXPECT_EQ(ptr_tvubcontainer->breakmode, 0) << "an index out of range changes nothing";
    callInt("zo_vub_setuserbreakpoint", {(void *)c, 2});
    EXPECT_EQ(ptr_tvubcontainer->breakmode, 3);
    EXPECT_EQ(ptr_tvubcontainer->breakclass, c);
    EXPECT_EQ(ptr_tvubcontainer->breakindex, 2);
    // Replaces the breakpoint set for one instruction, mode 3, by mode 1.
    callInt("zo_vub_setbreakpoint");
    EXPECT_EQ(ptr_tvubcontainer->breakmode, 1);
    ptr_tvubcontainer->nbexecuted = 77;
    EXPECT_EQ(callInt("zo_vub_getnbexecutedinstruction"), 77);
    callInt("zo_vub_resetnbexecutedinstruction");
    EXPECT_EQ(zo_vub_getnbexecutedinstruction(), 0u);

    // every binding that takes a class reports a null one and does nothing else
    const char *takingaclass[] = {"zo_vub_free",          "zo_vub_freelink",
                                  "zo_vub_getnbadress",   "zo_vub_setuserbreakpoint",
                                  "zo_vub_ginstall",      "zo_vub_disassembletofile",
                                  "zo_vub_getlabeladress"};
    for (const char *name : takingaclass) {
        // The error count keeps growing over the test, so each call is measured against the value
        // just before it and must add exactly one.
        int32_t errors = zotest::errorCount();
        EXPECT_EQ(callInt(name, {nullptr, 0, nullptr}), 0) << name;
        EXPECT_EQ(zotest::errorCount(), errors + 1) << name;
    }
    EXPECT_EQ(callVoid("zo_vub_getclassname", {nullptr}), nullptr);
    // The null calls to the two release bindings have left the loaded class alone.
    EXPECT_EQ(zo_vub_getnbclass(), 1);

    // the buffers of the script form of the disassembler
    char address[512], name[512], operands[512], source[512];
    EXPECT_EQ(callInt("zo_vub_disassemble", {(void *)c, 2, (void *)address, (void *)name,
                                             (void *)operands, (void *)source}),
              0);
    EXPECT_STREQ(address, "2:5 here");
    EXPECT_STREQ(name, "ret");

    callInt("zo_vub_free", {(void *)c});
    EXPECT_EQ(zo_vub_getnbclass(), 0);
}
