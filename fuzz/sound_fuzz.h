// Shared body of the sound fuzz targets: a sound that comes back must be whole: once
// unpacked, its data holds its size in bytes, and every byte of it is read.
#pragma once

#include "fuzz/file_fuzz.h"

#include "engine/media/zo_sound.h"

inline void soundfuzz_check(zo_tsound *sound)
{
    if (!sound)
        return;
    // a packed sound of a large size is not unpacked, to keep the run's memory small
    if (sound->crunch == 0 || sound->size <= (4 << 20)) {
        zo_sound_crunch(sound, 0);
        if (sound->crunch != 0 || sound->crunchsize != sound->size ||
            (sound->size > 0 && !sound->data))
            abort();
        uint32_t sum = 0;
        for (int32_t i = 0; i < sound->size; i++)
            sum += sound->data[i];
        volatile uint32_t keep = sum;
        (void)keep;
    }
    zo_sound_free(sound);
}

// The input as a file of that name, read by the loader.
inline int soundfuzz_run(const uint8_t *data, size_t size, const char *name,
                         zo_tsound *(*load)(const char *))
{
    if (size > 65536)
        return 0;
    zo_filememory_directinstall(name, data, (int32_t)size);
    soundfuzz_check(load(name));
    zo_filememory_uninstall(name);
    filefuzz_checkclean();
    return 0;
}
