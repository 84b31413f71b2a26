// Fuzz target of the light file loader (a LIGH chunk read by name).
#include "fuzz/world_fuzz.h"

#include "engine/base/zo_light.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    worldfuzz_run<zo_tlight>(data, size, 16384, true, zo_light_load, zo_light_loadchunck,
                             zo_light_savechunck, zo_light_free);
    return 0;
}
