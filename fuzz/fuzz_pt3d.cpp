// Fuzz target of the key path chunk reader (PT3D with its packed key block).
#include "fuzz/world_fuzz.h"

#include "engine/base/zo_path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    worldfuzz_run<zo_tpath>(data, size, 16384, false, zo_path_load, zo_path_loadchunck,
                            zo_path_savechunck, zo_path_free);
    return 0;
}
