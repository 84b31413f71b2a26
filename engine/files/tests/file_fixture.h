// Fixture of the file-layer tests: the platform on fresh disc and user folders,
// the driver started, the engine's 8192-byte file cache, and a check at the end
// that every handle, chunk, memory file and memory block was given back.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/files/zo_file.h"
#include "engine/files/zo_filechunck.h"
#include "engine/files/zo_filememory.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_plugin.h"
#include "tests/support/zo_testdriver.h"
#include "tests/support/zo_testplatform.h"
#include "tests/support/zo_testsupport.h"

class FileTest : public ::testing::Test
{
protected:
    zotest::TestPlatform platform;
    zotest::DriverRun driver;
    int32_t usedblocks = 0;

    void SetUp() override
    {
        zo_file_setcachesize(8192);
        zo_file_error = 0;
        usedblocks = zo_lowmem_getnbusedblock();
    }

    void TearDown() override
    {
        // the registry keeps its list once a callback was inserted: free it all
        zo_plugin_callbackfree();
        EXPECT_EQ(ptr_tfileglobal->nbfile, 0) << "a handle was left open";
        EXPECT_EQ(ptr_tfileglobal->nbfilechunck, 0) << "a chunk was left open";
        while (ptr_tfileglobal->nbfile > 0)
            zo_file_close(ptr_tfileglobal->nbfile - 1);
        while (ptr_tfileglobal->nbfilechunck > 0)
            zo_filechunck_drop(ptr_tfileglobal->filechunck[0].file);
        while (ptr_tfileglobal->nbfilememory > 0) {
            zo_tfilememory *m = &ptr_tfileglobal->filememory[0];
            if (m->name)
                zo_filememory_uninstall(m->name);
            else
                break;
        }
        EXPECT_EQ(ptr_tfileglobal->nbfilememory, 0);
        EXPECT_EQ(zo_lowmem_getnbusedblock(), usedblocks) << "memory blocks were leaked";
    }

    // Fills a driver hook slot for the rest of the test.
    void hook(const char *slot, zo_tfunction function) { zo_plugin_callbackinsert(slot, function); }

    static zotest::bytes readHandle(int32_t h, int32_t n)
    {
        zotest::bytes b((size_t)n);
        int32_t got = zo_file_read(h, b.data(), n);
        b.resize((size_t)(got > 0 ? got : 0));
        return b;
    }

    // Whole contents of a name as the file layer opens it for reading.
    static zotest::bytes readAll(const char *name)
    {
        int32_t h;
        zo_file_open(name, &h, 1);
        if (h < 0)
            return {};
        zo_file_seek(h, 0, 2);
        int32_t size = zo_file_getpos(h);
        zo_file_seek(h, 0, 0);
        zotest::bytes b = readHandle(h, size);
        zo_file_close(h);
        return b;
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
};
