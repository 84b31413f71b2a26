// Fuzz target of the pack loader: the input is a pack file held in memory. A
// loaded block must hold exactly the size in the header.
#include "fuzz/file_fuzz.h"

#include "engine/files/zo_packfile.h"
#include "engine/kernel/zo_mem.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    zo_filememory_directinstall("fuzz.pak", data, (int32_t)size);
    char name[512];
    void *out = nullptr;
    int32_t unpacked = -1;
    zo_packfile_load("fuzz.pak", name, &out, &unpacked);
    if (out) {
        if (size < 36 || unpacked <= 0 || strlen(name) > 15)
            abort();
        int32_t header;
        memcpy(&header, data + 32, 4);
        if (header != unpacked)
            abort();
        zo_mem_deallocdebug(out, __FILE__, __LINE__);
    } else if (unpacked != 0) {
        abort();
    }
    zo_filememory_uninstall("fuzz.pak");
    filefuzz_checkclean();
    return 0;
}
