// Fuzz target of the IFF reader (shared body in picture_fuzz.h).
#include "fuzz/picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return picfuzz_run(data, size, "fuzz.iff", &zo_bitmap_loadiff);
}
