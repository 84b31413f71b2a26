// Fixture of the build-tool tests: the compiler fixture with the tools uninstalled and
// the script stacks emptied after every test, and files in the user folder written
// and read back as text.
#pragma once

#include <string>

#include "engine/script/compiler/tests/compiler_fixture.h"
#include "engine/script/zo_vubtools.h"
#include "tests/support/zo_testsupport.h"

namespace vubctest
{

class ToolsTest : public CompilerTest
{
protected:
    void TearDown() override
    {
        ptr_tvubcontainer->callstacktop = 0;
        ptr_tvubcontainer->datastacktop = 0;
        zo_vubtools_uninstall();
        CompilerTest::TearDown();
    }
    std::string path(const char *name) const { return driver.platform().userFile(name); }
    void put(const char *name, const std::string &text) const
    {
        zotest::writeFile(path(name), text);
    }
    std::string get(const char *name) const
    {
        zotest::bytes b = zotest::readFile(path(name));
        return std::string(b.begin(), b.end());
    }
    // Runs the class from its label "main"; a failure carries what the console showed.
    static ::testing::AssertionResult runMain(zo_tvub *c)
    {
        int32_t result = zo_vub_execute(c, zo_vub_getlabeladress(c, "main"), 0, 0.0f, nullptr);
        if (result == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "execute answered " << result << "\n"
                                             << consoletext();
    }
};

} // namespace vubctest
