// Shared body of the picture decoders' fuzz targets: ZO_FUZZ_METHOD names the method (9 or
// 10). Input: width - 1 and height - 1 (their low 6 bits), a quantization level, then the
// packed stream. The stream and the destination live in blocks of exactly their sizes, so
// any read or write past them is caught. An accepted stream must leave the pixels outside
// whole blocks alone, decode the same through the trusting entry point, and its picture
// must pack again into a stream that decodes and is read to its last byte.
#pragma once

#include "engine/files/zo_crunch.h"
#include "engine/kernel/zo_driver.h"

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
    zo_driver_start(-1, nullptr, 8 << 20, &fuzz_nostart, &fuzz_alloc, &fuzz_free, &fuzz_resize,
                    nullptr);
    return 0;
}

static int32_t fuzz_unpack(const uint8_t *stream, int32_t packed, const uint8_t *reference,
                           uint8_t *out, int32_t width, int32_t height, const uint8_t **end)
{
    void *s = (void *)stream, *d = out;
    int32_t answer = zo_crunch_unpackpicturebounded(nullptr, &s, packed, reference, &d, width,
                                                    height, width * height * 2, ZO_FUZZ_METHOD);
    if (answer == 0 && ((uint8_t *)d != out + width * height * 2 || (uint8_t *)s < stream ||
                        (uint8_t *)s > stream + packed))
        abort();
    if (answer != 0 && (answer != -1 || s != stream || d != out))
        abort();
    *end = (const uint8_t *)s;
    return answer;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    int32_t width = (data[0] & 63) + 1, height = (data[1] & 63) + 1, q = data[2] % 65;
    int32_t n = width * height * 2, packed = (int32_t)(size - 3);
    uint8_t *stream = (uint8_t *)malloc((size_t)packed);
    memcpy(stream, data + 3, (size_t)packed);
    uint8_t *reference = (uint8_t *)malloc((size_t)n);
    for (int32_t k = 0; k < n; k++)
        reference[k] = (uint8_t)(k * 37 + (k >> 7));
    uint8_t *out = (uint8_t *)malloc((size_t)n);
    memset(out, 0x5A, (size_t)n);
    const uint8_t *end;
    if (fuzz_unpack(stream, packed, reference, out, width, height, &end) == 0) {
        for (int32_t y = 0; y < height; y++)
            for (int32_t x = 0; x < width; x++)
                if ((x >= width / 8 * 8 || y >= height / 8 * 8) &&
                    (out[(y * width + x) * 2] != 0x5A || out[(y * width + x) * 2 + 1] != 0x5A))
                    abort();
        uint8_t *again = (uint8_t *)malloc((size_t)n);
        memset(again, 0x5A, (size_t)n);
        void *s = stream, *d = again;
        int32_t trusted = ZO_FUZZ_METHOD == 9
                              ? zo_crunch_unpack9(&s, reference, &d, width, height, n)
                              : zo_crunch_unpack10(&s, reference, &d, width, height, n);
        if (trusted != 0 || s != end || memcmp(again, out, (size_t)n) != 0)
            abort();
        int32_t repacked = n;
        uint8_t *packagain = (uint8_t *)malloc((size_t)zo_crunch_getsize(n));
        int32_t answer =
            ZO_FUZZ_METHOD == 9
                ? zo_crunch_pack9(out, reference, packagain, width, height, &repacked, q)
                : zo_crunch_pack10(out, reference, packagain, width, height, &repacked, q);
        if (answer != 0 ||
            fuzz_unpack(packagain, repacked, reference, again, width, height, &end) != 0 ||
            end != packagain + repacked)
            abort();
        free(packagain);
        free(again);
    }
    free(out);
    free(reference);
    free(stream);
    return 0;
}
