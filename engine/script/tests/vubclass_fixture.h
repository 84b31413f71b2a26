// Fixture of the script class tests: the shared script fixture with an 8192-byte file
// cache, module fixtures read from data/, and at the end a check that no file handle or
// chunk was left open.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/data/zo_stringarray.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filememory.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/script/tests/script_fixture.h"
#include "engine/script/zo_vub.h"
#include "tests/support/zo_testasm.h"
#include "tests/support/zo_testdriver.h"
#include "tests/support/zo_testsupport.h"

namespace vubtest
{

inline std::vector<std::string> &console()
{
    return zotest::consoleLines();
}

// Bytes of a fixture file beside the tests.
inline zotest::bytes fixture(const std::string &name)
{
    std::string here = __FILE__;
    return zotest::readFile(here.substr(0, here.find_last_of('/')) + "/data/" + name);
}

// A chunk: tag, size counting the 8 header bytes, payload.
inline zotest::bytes chunk(const char *tag, const zotest::bytes &payload)
{
    zotest::bytes b;
    zotest::putText(b, tag);
    zotest::putLE32(b, (uint32_t)payload.size() + 8);
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

// The sub-chunks of the VUBX chunk that starts at `at`, as (tag, whole chunk bytes).
inline std::vector<std::pair<std::string, zotest::bytes>> subchunks(const zotest::bytes &image,
                                                                    size_t at = 0)
{
    std::vector<std::pair<std::string, zotest::bytes>> out;
    size_t end = at + zotest::getLE32(image, at + 4);
    for (size_t p = at + 8; p + 8 <= end;) {
        size_t size = zotest::getLE32(image, p + 4);
        out.emplace_back(std::string((const char *)&image[p], 4),
                         zotest::bytes(image.begin() + p, image.begin() + p + size));
        p += size;
    }
    return out;
}

inline zotest::bytes joinvubx(const std::vector<std::pair<std::string, zotest::bytes>> &parts)
{
    zotest::bytes payload;
    for (const auto &p : parts)
        payload.insert(payload.end(), p.second.begin(), p.second.end());
    return chunk("VUBX", payload);
}

class VubTest : public vubshared::ScriptFixture
{
protected:
    void SetUp() override
    {
        zo_file_setcachesize(8192);
        vubshared::ScriptFixture::SetUp();
    }

    void TearDown() override
    {
        vubshared::ScriptFixture::TearDown();
        EXPECT_EQ(ptr_tfileglobal->nbfile, 0) << "a handle was left open";
        EXPECT_EQ(ptr_tfileglobal->nbfilechunck, 0) << "a chunk was left open";
    }

    static void memoryFile(const char *name, const zotest::bytes &data)
    {
        zo_filememory_directinstall(name, data.data(), (int32_t)data.size());
    }

    static zotest::bytes memoryBytes(const char *name)
    {
        void *buffer = nullptr;
        int32_t size = 0;
        zo_filememory_getbuffer(name, &buffer, &size);
        const uint8_t *p = (const uint8_t *)buffer;
        return p ? zotest::bytes(p, p + size) : zotest::bytes();
    }

    // Loads the bytes as a module through a memory file of that name.
    static zo_tvub *loadBytes(const zotest::bytes &data, const char *name = "module.vux")
    {
        memoryFile(name, data);
        zo_tvub *c = zo_vub_load(name);
        zo_filememory_uninstall(name);
        return c;
    }

    // The bytes zo_vub_save writes for the class.
    static zotest::bytes saveBytes(zo_tvub *script)
    {
        zo_filememory_directcreate("saved.vux");
        EXPECT_EQ(zo_vub_save(script, "saved.vux"), 0);
        zotest::bytes b = memoryBytes("saved.vux");
        zo_filememory_uninstall("saved.vux");
        return b;
    }

    static zo_tvub *assemble(const std::string &listing, bool withsource = false)
    {
        std::string error;
        zo_tvub *c = zotest::assemble(listing, &error, withsource);
        EXPECT_NE(c, nullptr) << error;
        return c;
    }

    // Operand k of instruction i.
    static zo_tvuboperand *op(zo_tvub *c, int32_t i, int32_t k)
    {
        return &c->instruction[i].operands[k];
    }

    static int32_t variable(const char *name)
    {
        return zo_stringarray_getstringindex(ptr_tvubcontainer->variablename, name);
    }

    static intptr_t valueAddress(int32_t number)
    {
        return (intptr_t)&ptr_tvubcontainer->variables[number].value;
    }
};

} // namespace vubtest
