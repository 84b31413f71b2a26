// Fuzz target of snowman making's level file (see charactercreation_fuzz.h).
#include "fuzz/charactercreation_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return ccfuzz_run<SnowmanMaking>("config/MiniGame/Snowman/level2.cfg", data, size);
}
