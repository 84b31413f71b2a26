// Fuzz target of the event box file loader (an EVTB chunk read by name).
#include "fuzz/world_fuzz.h"

#include "engine/base/zo_eventbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    worldfuzz_run<zo_teventbox>(data, size, 16384, true, zo_eventbox_load, zo_eventbox_loadchunck,
                                zo_eventbox_savechunck, zo_eventbox_free);
    return 0;
}
