// Fuzz target of the unpacking of packed sounds: byte 0 the level (1..5), byte 1 the
// stereo flag, bytes 2-3 the frame count (little-endian), the rest the packed data.
#include <cstring>

#include "engine/kernel/zo_mem.h"
#include "fuzz/sound_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4 || size > 65536)
        return 0;
    zo_tsound *sound = zo_sound_create("fuzz", 22050, data[1] & 1, 0);
    sound->size = (data[2] | data[3] << 8) * 2 * (sound->stereo + 1);
    sound->crunch = 1 + data[0] % 5;
    sound->crunchsize = (int32_t)size - 4;
    if (sound->crunchsize > 0)
        sound->data =
            (uint8_t *)zo_mem_copyallocdebug(data + 4, sound->crunchsize, __FILE__, __LINE__);
    soundfuzz_check(sound);
    return 0;
}
