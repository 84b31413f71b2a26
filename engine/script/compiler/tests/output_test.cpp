// The bytes the compiler emits: a program that uses every part of the language is
// compiled and saved, and its module must equal the one kept beside it byte for byte,
// so work on the compiler's speed can never change what it produces.
#include "engine/script/compiler/tests/compiler_fixture.h"

#include <cstdlib>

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

} // namespace

class VubcOutput : public CompilerTest
{
};

TEST_F(VubcOutput, AVariedProgramCompilesToTheKeptModuleByteForByte)
{
    zo_tvub *c = compile(readText(dataPath("golden_program.vub")));
    ASSERT_NE(c, nullptr) << consoletext();
    // resolved operands hold run-time addresses, whose low word the module keeps; they
    // differ from run to run and are none of the compiler's making
    for (int32_t i = 0; i < c->nbinstruction; i++)
        for (int32_t k = 0; k < c->instruction[i].nboperand; k++)
            c->instruction[i].operands[k].lvalue = 0;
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
