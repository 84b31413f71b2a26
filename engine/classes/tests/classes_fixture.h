// Fixture of the class-layer tests: the driver on fresh folders (the file-layer
// fixture, whose end checks that every memory block came back) and a reader of the
// memory manager's leak listing by allocation tag.
#pragma once

#include "engine/files/tests/file_fixture.h"

#include <cstring>

#include "engine/kernel/zo_lowmem.h"

class ClassTest : public FileTest
{
protected:
    // Used blocks whose tag names this file (the manager keeps its last 15 characters).
    static int32_t blocksTagged(const char *file)
    {
        size_t length = std::strlen(file);
        if (length > sizeof(zo_tlowmemblock::file) - 1)
            file += length - (sizeof(zo_tlowmemblock::file) - 1);
        int32_t n = 0;
        for (int32_t i = 0; i < zo_lowmem_getnbusedblock(); i++) {
            const char *tag = zo_lowmem_getblockfile(i);
            if (tag && std::strcmp(tag, file) == 0)
                n++;
        }
        return n;
    }
};
