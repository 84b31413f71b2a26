// Fuzz target of the chunk walker: the input is a file held in memory; every
// chunk of a few known tags (and of the input's own first tag) is found, its
// values, packed data and packed strings read, and its children walked.
#include "fuzz/file_fuzz.h"

#include "engine/files/zo_filechunck.h"

#include <cstring>

static int32_t chunkfuzz_budget;

static void chunkfuzz_walk(int32_t h, int32_t limit, const char *const *tags, int32_t depth)
{
    for (int32_t t = 0; tags[t]; t++) {
        int32_t start = 0;
        while (chunkfuzz_budget-- > 0) {
            if (zo_filechunck_openread(h, limit, tags[t], start) < 0)
                break;
            int32_t value = 0, method = 0, stored = 0, unpacked = 0;
            char text[512];
            uint8_t data[4096];
            zo_filechunck_readint(h, &value);
            zo_filechunck_readpackedstring(h, text);
            if (strlen(text) > 511)
                abort();
            zo_filechunck_readuint8(h, &method);
            zo_filechunck_readuint16(h, &stored);
            zo_filechunck_readuint16(h, &unpacked);
            if (stored > (int32_t)sizeof data)
                stored = sizeof data;
            if (unpacked > (int32_t)sizeof data)
                unpacked = sizeof data;
            zo_filechunck_readdata(h, stored, unpacked, data, method % 6);
            if (depth < 4)
                chunkfuzz_walk(h, limit, tags, depth + 1);
            int32_t next = zo_filechunck_close(h);
            if (next <= start)
                abort(); // the walk always moves forward
            start = next;
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    char own[5] = {0, 0, 0, 0, 0};
    if (size >= 4)
        memcpy(own, data, 4);
    const char *tags[] = {"FVRT", "VERS", "FILE", "DATA", "STRG", own, nullptr};
    zo_filememory_directinstall("fuzz.chk", data, (int32_t)size);
    int32_t h;
    zo_file_open("fuzz.chk", &h, 1);
    chunkfuzz_budget = 4000;
    chunkfuzz_walk(h, (int32_t)size, tags, 0);
    if (ptr_tfileglobal->nbfilechunck != 0)
        abort(); // every chunk found was closed
    zo_file_close(h);
    zo_filememory_uninstall("fuzz.chk");
    filefuzz_checkclean();
    return 0;
}
