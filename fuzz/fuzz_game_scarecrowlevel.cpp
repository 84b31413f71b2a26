// Fuzz target of scarecrow crafting's level file (see charactercreation_fuzz.h).
#include "fuzz/charactercreation_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return ccfuzz_run<ScarecrowCrafting>("config/MiniGame/Scarecrow/level2.cfg", data, size);
}
