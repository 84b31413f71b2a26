// Fuzz target of the SOUN chunk reader (.snd files, with the older layouts).
#include "fuzz/sound_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return soundfuzz_run(data, size, "fuzz.snd", &zo_sound_load);
}
