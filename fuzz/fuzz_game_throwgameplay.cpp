// Fuzz target of the throw fights' gameplay file: the input is that file of both fights,
// the others are small valid ones (see throw_fuzz.h).
#include "fuzz/throw_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return throwfuzz_run(throwfuzz_fuzzgameplay, data, size);
}
