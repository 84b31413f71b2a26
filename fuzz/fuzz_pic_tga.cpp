// Fuzz target of the Targa reader (shared body in picture_fuzz.h).
#include "fuzz/picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return picfuzz_run(data, size, "fuzz.tga", &zo_bitmap_loadtga);
}
