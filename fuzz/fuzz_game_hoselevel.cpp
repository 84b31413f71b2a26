// Fuzz target of the gardening-hose puzzle's level file: the input is that file, the
// others are small valid ones (see hose_fuzz.h).
#include "fuzz/hose_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return hosefuzz_run(hosefuzz_fuzzlevel, data, size);
}
