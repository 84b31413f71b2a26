// Fuzz target of the virtual-archive loader: the input is an archive held in
// memory, inserted as a file of its own and as an archive appended to a host (its
// last 4 bytes the start). Every entry kept must lie inside the input and read
// back through the file layer in full.
#include "fuzz/file_fuzz.h"

#include "engine/data/zo_str.h"
#include "engine/files/zo_filevirtual.h"

#include <cstring>

static void fvrtfuzz_check(zo_tfilevirtual *v, size_t size)
{
    if (!v)
        return;
    static uint8_t block[1 << 16];
    int32_t n = zo_filevirtual_getnbfile(v);
    for (int32_t i = 0; i < n && i < 64; i++) {
        int32_t offset = zo_filevirtual_getfileoffset(v, i);
        int32_t length = zo_filevirtual_getfilesize(v, i);
        if (offset < 0 || length < 0 || (size_t)offset + (size_t)length > size)
            abort(); // refused at insert
        const char *name = zo_filevirtual_getfilename(v, i);
        if (!name || strlen(name) > 511)
            abort();
        if (zo_str_cmpcase(name, "fuzz.dsk") == 0)
            continue; // the memory file of the input hides an entry of its name
        int32_t h;
        zo_file_open(name, &h, 1);
        if (h < 0)
            continue; // an empty name opens nothing
        int32_t total = 0;
        for (;;) {
            int32_t got = zo_file_read(h, block, (int32_t)sizeof block);
            if (got <= 0)
                break;
            total += got;
        }
        zo_file_close(h);
        // the first entry of an equal name is the one opened
        int32_t first = zo_filevirtual_getnamedfile(v, name);
        if (first < 0 || total != zo_filevirtual_getfilesize(v, first))
            abort();
    }
    zo_filevirtual_delete(v);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    zo_filevirtual_install();
    zo_filememory_directinstall("fuzz.dsk", data, (int32_t)size);
    fvrtfuzz_check(zo_filevirtual_insert("fuzz.dsk", 0), size);
    fvrtfuzz_check(zo_filevirtual_insert("fuzz.dsk", -1), size);
    if (zo_filevirtual_getnbfilevirtual() != 0)
        abort();
    zo_filememory_uninstall("fuzz.dsk");
    zo_filevirtual_uninstall();
    filefuzz_checkclean();
    return 0;
}
