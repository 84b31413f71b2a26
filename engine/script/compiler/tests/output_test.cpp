// The bytes the compiler emits: a program that uses every part of the language is
// compiled and saved, and its module must equal the one kept beside it byte for byte,
// so work on the compiler's speed can never change what it produces.
#include "engine/script/compiler/tests/compiler_fixture.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/kernel/zo_mem.h"
#include "tests/support/zo_testsupport.h"

using namespace vubctest;

namespace
{

std::string dataPath(const std::string &name)
{
    std::string path = __FILE__;
    return path.substr(0, path.find_last_of('/')) + "/data/" + name;
}

std::string readText(const std::string &path)
{
    zotest::bytes b = zotest::readFile(path);
    return std::string(b.begin(), b.end());
}

// A file of the repository, from its root.
std::string repoPath(const std::string &name)
{
    std::string path = __FILE__;
    return path.substr(0, path.rfind("/engine/script/compiler/")) + "/" + name;
}

uint64_t fnv1a(const zotest::bytes &b)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint8_t c : b)
        h = (h ^ c) * 0x100000001b3ull;
    return h;
}

} // namespace

class VubcOutput : public CompilerTest
{
};

TEST_F(VubcOutput, AVariedProgramCompilesToTheKeptModuleByteForByte)
{
    zo_tvub *c = compile(readText(dataPath("golden_program.vub")));
    ASSERT_NE(c, nullptr) << consoletext();
    ASSERT_EQ(zo_vub_save(c, "golden_program.vux"), 0);
    zotest::bytes got = zotest::readFile(driver.platform().userFile("golden_program.vux"));

    // ZO_WRITE_GOLDEN=1 keeps the module of the compiler as it stands as the new reference
    if (std::getenv("ZO_WRITE_GOLDEN"))
        zotest::writeFile(dataPath("golden_program.vux"), got);
    zotest::bytes want = zotest::readFile(dataPath("golden_program.vux"));
    ASSERT_EQ(got.size(), want.size());
    size_t first = 0;
    while (first < got.size() && got[first] == want[first])
        first++;
    EXPECT_EQ(first, got.size()) << "first difference at byte " << first;
}

// Programs from around the tree and generated ones whose many generated labels meet
// compile to the modules whose sizes and FNV-1a hashes are kept here, so the final
// pass's merging of labels and the operand texts it renames stay byte for byte.
TEST_F(VubcOutput, ProgramsCompileToTheModulesOfTheKeptHashes)
{
    struct Case {
        const char *name;
        std::string source;
        bool named; // the source names its class
        size_t size;
        uint64_t hash;
    };
    const Case cases[] = {
        {"golden_program", readText(dataPath("golden_program.vub")), true, 27660,
         0x7fc4e5c74bb95bf8ull},
        {"fuzz blocks", readText(repoPath("fuzz/corpus/compiler/blocks.vub")), false, 5619,
         0xad5f6257f16a994dull},
        {"fuzz calls", readText(repoPath("fuzz/corpus/compiler/calls.vub")), false, 5077,
         0x7d6a286344d0f619ull},
        {"fuzz data", readText(repoPath("fuzz/corpus/compiler/data.vub")), false, 5257,
         0xc24d49190d92f7a6ull},
        {"functions 3", functionsSource(3), false, 25634, 0xa59b5fb735279924ull},
        {"functions 60", functionsSource(60), false, 420564, 0x56c97caee315050full},
        {"functions 300", functionsSource(300), false, 2090324, 0xdf4b060ec8fc4aabull},
    };
    const bool print = std::getenv("ZO_WRITE_GOLDEN") != nullptr;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_FALSE(k.source.empty());
        // named, as a class's own name is part of its qualified operand texts
        zo_tvub *c = compile(k.named ? k.source : "class hashed\n" + k.source);
        ASSERT_NE(c, nullptr) << consoletext();
        ASSERT_EQ(zo_vub_save(c, "hashed.vux"), 0);
        zotest::bytes got = zotest::readFile(driver.platform().userFile("hashed.vux"));
        zo_vub_free(c);
        if (print)
            std::printf("{\"%s\", ..., %zu, 0x%016llxull},\n", k.name, got.size(),
                        (unsigned long long)fnv1a(got));
        EXPECT_EQ(got.size(), k.size);
        EXPECT_EQ(fnv1a(got), k.hash);
    }
}

// The small-function program runs to the answer worked out beside it.
TEST_F(VubcOutput, TheSmallFunctionProgramAnswersRight)
{
    for (int32_t n : {1, 3, 60}) {
        zo_tvub *c = compile(functionsSource(n));
        ASSERT_NE(c, nullptr) << consoletext();
        ASSERT_EQ(zo_vub_execute(c, 0, 0, 0.0f, nullptr), 0) << consoletext();
        EXPECT_EQ((int32_t)ptr_tvubcontainer->variables[0].value, functionsAnswer(n)) << n;
        zo_vub_free(c);
    }
}

// A module holds no address of the run that wrote it: the same source compiled with its
// records at other places saves the same bytes, and the module loads and runs as the
// class it was saved from.
TEST_F(VubcOutput, TheSameSourceSavesTheSameModuleWhereverItsRecordsLie)
{
    const std::string source = readText(dataPath("golden_program.vub")) +
                               "rem references the writer must not keep as addresses\n"
                               "label refs\n"
                               "mov $a1,this\n"
                               "mov $a2,string::word\n"
                               "callvubfunction(routine,routine)\n"
                               "ret\n";
    struct Saved {
        zotest::bytes module;
        intptr_t record = 0;   // the class record
        intptr_t variable = 0; // what its first variable operand points at
        int32_t result = 0;    // the run's result register
    };
    auto compileAndSave = [&](Saved *out) {
        zo_tvub *c = compile(source);
        ASSERT_NE(c, nullptr) << consoletext();
        out->record = (intptr_t)c;
        for (int32_t i = 0; i < c->nbinstruction && !out->variable; i++)
            for (int32_t k = 0; k < c->instruction[i].nboperand; k++)
                if (c->instruction[i].operands[k].kind >= 0) {
                    out->variable = c->instruction[i].operands[k].lvalue;
                    break;
                }
        ASSERT_EQ(zo_vub_save(c, "same.vux"), 0);
        out->module = zotest::readFile(driver.platform().userFile("same.vux"));
        ASSERT_EQ(zo_vub_execute(c, 0, 0, 0.0f, nullptr), 0) << consoletext();
        out->result = (int32_t)ptr_tvubcontainer->variables[0].value;
    };

    Saved first, second;
    compileAndSave(&first);
    zo_vub_install();
    // blocks held across the second compilation move its records elsewhere in the heap
    void *hold = zo_mem_allocdebug(4096, __FILE__, __LINE__);
    compileAndSave(&second);
    ASSERT_NE(first.record, second.record);
    ASSERT_NE(first.variable, second.variable);
    ASSERT_FALSE(first.module.empty());
    EXPECT_TRUE(first.module == second.module) << "modules of the same source differ";

    // the module loads in a fresh runtime, resolves to the same operands and runs alike
    zo_tvub *compiled = ptr_tvubcontainer->classes[0];
    int32_t nbinstruction = compiled->nbinstruction;
    std::vector<zo_tvuboperand> want;
    for (int32_t i = 0; i < compiled->nbinstruction; i++)
        for (int32_t k = 0; k < compiled->instruction[i].nboperand; k++)
            want.push_back(compiled->instruction[i].operands[k]);
    zo_vub_install();
    zo_tvub *loaded = zo_vub_load("same.vux");
    ASSERT_NE(loaded, nullptr) << consoletext();
    ASSERT_EQ(loaded->nbinstruction, nbinstruction);
    size_t n = 0;
    for (int32_t i = 0; i < loaded->nbinstruction; i++)
        for (int32_t k = 0; k < loaded->instruction[i].nboperand; k++, n++) {
            ASSERT_LT(n, want.size());
            const zo_tvuboperand &got = loaded->instruction[i].operands[k];
            SCOPED_TRACE("instruction " + std::to_string(i) + " operand " + std::to_string(k) +
                         " " + opText(loaded, i, k));
            EXPECT_EQ(got.kind, want[n].kind);
            if (got.kind == ZO_VUB_KINDINT || got.kind == ZO_VUB_KINDFLOAT ||
                got.kind == ZO_VUB_KINDLABEL) {
                EXPECT_EQ(got.ivalue, want[n].ivalue);
                EXPECT_EQ(got.fvalue, want[n].fvalue);
            }
            if (got.kind == ZO_VUB_KINDINT || got.kind == ZO_VUB_KINDFLOAT) {
                EXPECT_EQ(got.lvalue, want[n].lvalue); // a number keeps its long form
            }
        }
    EXPECT_EQ(n, want.size());
    ASSERT_EQ(zo_vub_execute(loaded, 0, 0, 0.0f, nullptr), 0) << consoletext();
    EXPECT_EQ((int32_t)ptr_tvubcontainer->variables[0].value, first.result);
    EXPECT_EQ(first.result, second.result);
    zo_mem_deallocdebug(hold, __FILE__, __LINE__);
}

namespace
{

int32_t hostanswer()
{
    return 42;
}

} // namespace

// Binding a host function puts its address in the call slot; the module keeps the slot
// unbound, so a save after binding writes what a save before it wrote, and a load needs
// the function registered again before the call reaches it.
TEST_F(VubcOutput, ABoundHostSlotIsSavedUnbound)
{
    zo_tvub *c = compile("declareexternfunction int,zo_test_answer,nothing\n"
                         "callcfunction zo_test_answer\n"
                         "end $d0\n");
    ASSERT_NE(c, nullptr) << consoletext();
    ASSERT_EQ(zo_vub_save(c, "unbound.vux"), 0);
    zotest::bytes unbound = zotest::readFile(driver.platform().userFile("unbound.vux"));
    ASSERT_EQ(zo_vub_registerintfunction(c, "zo_test_answer", &hostanswer), 0);
    ASSERT_EQ(c->instruction[0].operands[0].lvalue, (intptr_t)&hostanswer);
    ASSERT_EQ(zo_vub_save(c, "bound.vux"), 0);
    EXPECT_TRUE(zotest::readFile(driver.platform().userFile("bound.vux")) == unbound);

    zo_vub_install();
    zo_tvub *loaded = zo_vub_load("bound.vux");
    ASSERT_NE(loaded, nullptr) << consoletext();
    const zo_tvuboperand &slot = loaded->instruction[0].operands[0];
    EXPECT_EQ(slot.kind, ZO_VUB_KINDCFUNCTION);
    EXPECT_EQ(slot.lvalue, 0);
    ASSERT_EQ(zo_vub_registerintfunction(loaded, "zo_test_answer", &hostanswer), 0);
    ASSERT_EQ(zo_vub_execute(loaded, 0, 0, 0.0f, nullptr), 0) << consoletext();
    EXPECT_EQ((int32_t)ptr_tvubcontainer->variables[0].value, 42);
}
