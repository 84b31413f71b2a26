/*
 * Reads and writes whole files through the engine's handle calls, opening with 1 to read and 0 to
 * write; a handle still negative after the open means failure.
 */
#include "tests/support/zo_testenginefile.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/files/zo_file.h"

namespace zotest
{

std::string engineFileBytes(const char *name)
{
    const int32_t size = zo_file_getsize(name);
    if (size <= 0)
        return "";
    std::string bytes((size_t)size, '\0');
    int32_t h = -1;
    zo_file_open(name, &h, 1);
    if (h < 0)
        return "";
    zo_file_read(h, &bytes[0], size);
    zo_file_close(h);
    return bytes;
}

void engineWriteFile(const char *name, const std::string &bytes)
{
    zo_file_kill(name);
    int32_t h = -1;
    zo_file_open(name, &h, 0);
    // A failed assertion returns from this function, so nothing is written to a bad handle.
    ASSERT_GE(h, 0) << name;
    zo_file_write(h, bytes.data(), (int32_t)bytes.size());
    zo_file_close(h);
}

} // namespace zotest
