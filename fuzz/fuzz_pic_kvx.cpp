// Fuzz target of the KVXB (.kvx) and dispatch reader (shared body in picture_fuzz.h).
#include "fuzz/picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return picfuzz_run(data, size, "fuzz.kvx", &zo_bitmap_load);
}
