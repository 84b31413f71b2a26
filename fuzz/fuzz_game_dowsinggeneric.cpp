// Fuzz target of the dowsing stick's generic file: the input is that file, the level
// file a small valid one (see dowsing_fuzz.h).
#include "fuzz/dowsing_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return dowsingfuzz_run(dowsingfuzz_fuzzgeneric, data, size);
}
