// Shared body of the compressor's decoder fuzz targets: ZO_FUZZ_METHOD names the method.
// Input: the unpacked size (16-bit little-endian), then the packed stream. The stream and
// the destination live in blocks of exactly their sizes, so any read or write past them
// is caught. An accepted stream must decode the same through the trusting entry point,
// and its output must survive a pack and unpack of its own.
#pragma once

#include "engine/files/zo_crunch.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_sys.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

static void *fuzz_alloc(int32_t size)
{
    return malloc((size_t)size);
}
static void fuzz_free(void *block)
{
    free(block);
}
static void *fuzz_resize(void *block, int32_t size)
{
    return realloc(block, (size_t)size);
}
static int32_t fuzz_nostart(int32_t, void *)
{
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // the engine's memory manager on host memory; the console's start-up is not needed
    zo_driver_start(-1, nullptr, 4 << 20, &fuzz_nostart, &fuzz_alloc, &fuzz_free, &fuzz_resize,
                    nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    int32_t unpacked = (int32_t)zo_sys_getle16(data);
    int32_t packed = (int32_t)(size - 2);
    uint8_t *stream = (uint8_t *)malloc((size_t)packed);
    memcpy(stream, data + 2, (size_t)packed);
    uint8_t *out = (uint8_t *)malloc((size_t)unpacked);
    void *s = stream, *d = out;
    int32_t answer = zo_crunch_unpackbounded(&s, packed, &d, unpacked, ZO_FUZZ_METHOD);
    if (answer == 0) {
        if ((uint8_t *)d != out + unpacked || (uint8_t *)s < stream ||
            (uint8_t *)s > stream + packed)
            abort();
        uint8_t *again = (uint8_t *)malloc((size_t)unpacked);
        void *s2 = stream, *d2 = again;
        if (zo_crunch_unpack(&s2, &d2, unpacked, ZO_FUZZ_METHOD) != 0 || s2 != s ||
            memcmp(again, out, (size_t)unpacked) != 0)
            abort();
        int32_t n = unpacked;
        uint8_t *repacked = (uint8_t *)malloc((size_t)zo_crunch_getsize(n));
        if (zo_crunch_pack(out, nullptr, repacked, 0, &n, ZO_FUZZ_METHOD) != 0)
            abort();
        s2 = repacked;
        d2 = again;
        if (zo_crunch_unpackbounded(&s2, n, &d2, unpacked, ZO_FUZZ_METHOD) != 0 ||
            memcmp(again, out, (size_t)unpacked) != 0)
            abort();
        free(repacked);
        free(again);
    } else if (answer != -1 || s != stream || d != out) {
        abort();
    }
    free(out);
    free(stream);
    return 0;
}
