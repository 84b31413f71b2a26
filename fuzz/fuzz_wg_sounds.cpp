// Fuzz target of the framework's sounds lists: the input is installed as a file and
// loaded by the sound manager; every sound has a name, no more sounds than the list
// holds keys, every file under the sound folder, and freeing leaves no block.
#include "fuzz/file_fuzz.h"

#include "framework/wg_soundmanager.h"

#include <cstring>

static const char wgsoundsfuzz_path[] = "config/sounds.txt";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    zo_plugin_callbackinsert("zo_driver_messageboxcb", (zo_tfunction)&filefuzz_quiet);
    zo_filememory_directinstall(wgsoundsfuzz_path, data, (int32_t)size);
    {
        WGSoundManager manager;
        manager.LoadSoundsFromFile(wgsoundsfuzz_path);
        zo_filememory_uninstall(wgsoundsfuzz_path);
        for (int32_t i = 0; i < manager.GetSoundCount(); i++) {
            WGSoundData *sound = manager.GetSound(i);
            if (!sound->mName.getstrbuffer()[0] ||
                manager.Find(sound->mName.getstrbuffer()) == nullptr)
                abort();
            for (const zo_string &file : sound->mFiles)
                if (strncmp(file.getstrbuffer(), "sounds_wii/", 11) != 0)
                    abort();
        }
        if (size < 8 && manager.GetSoundCount() != 0)
            abort();
        manager.FreeSounds();
    }
    filefuzz_checkclean();
    return 0;
}
