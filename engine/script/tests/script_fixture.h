// The part every script fixture shares: the driver on fresh folders, the script
// runtime installed, console lines captured, and at the end every class released, the
// callbacks dropped and a check that no memory block was left behind.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/zo_stringarray.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/script/zo_vub.h"
#include "tests/support/zo_testconsole.h"
#include "tests/support/zo_testdriver.h"

namespace vubshared
{

class ScriptFixture : public ::testing::Test
{
protected:
    zotest::DriverRun driver;
    int32_t usedblocks = 0;

    void SetUp() override
    {
        zo_vub_install();
        usedblocks = zo_lowmem_getnbusedblock();
        zotest::captureConsole();
    }

    void TearDown() override
    {
        ptr_tvubthread->runclass = nullptr;
        ptr_tvubthread->runinstruction = nullptr;
        zo_vub_install(); // releases what a test left
        zo_plugin_callbackfree();
        EXPECT_EQ(zo_lowmem_getnbusedblock(), usedblocks) << "memory blocks were leaked";
    }

    static std::vector<std::string> &console() { return zotest::consoleLines(); }
    static bool saw(const std::string &line) { return zotest::consoleSaw(line); }
    static std::string consoletext() { return zotest::consoleText(); }

    // The text of operand k of instruction i.
    static const char *opText(zo_tvub *c, int32_t i, int32_t k)
    {
        return zo_stringarray_getstring(c->operandtext, c->instruction[i].operands[k].text);
    }
};

} // namespace vubshared
