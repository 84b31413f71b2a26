// Fuzz target of the RIFF WAV reader and its description of the file.
#include "fuzz/sound_fuzz.h"

static zo_tsound *loadwavandinfo(const char *name)
{
    zo_twavinfo *info = zo_sound_loadwavinfo(name);
    zo_tsound *sound = zo_sound_loadwav(name);
    // what the description claims of the data part lies inside the file
    if (info && (info->dataoffset < 0 || info->datasize < 0 ||
                 info->dataoffset + info->datasize > zo_file_getsize(name)))
        abort();
    zo_sound_freewavinfo(info);
    return sound;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return soundfuzz_run(data, size, "fuzz.wav", &loadwavandinfo);
}
