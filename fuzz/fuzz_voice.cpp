// Fuzz target of the audio voices: the input is a sound's data (a console ADPCM header
// and frames), played through the low driver's voice set-up and mixed for a while,
// looping or not by its first byte.
#include "fuzz/file_fuzz.h"

#include <cstring>

#include "engine/media/zo_sound.h"
#include "platform/sdk/ax.h"
#include "platform/sdk/os.h"
#include "platform/sdk/sdk.h"
#include "platform/wii/zo_lowdriver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 16384)
        return 0;
    static bool started = false;
    if (!started) {
        // the driver was started without the platform's start: the audio library too
        sdk_setvirtualclock(1);
        AXInitSpecifyMem(16, nullptr);
        zo_lowdriver_soundinit();
        started = true;
    }
    const int32_t bytes = int32_t(size - 1) & ~1;
    zo_tsound *sound = zo_sound_create("fuzz", 32000, 0, bytes / 2);
    if (bytes > 0)
        std::memcpy(sound->data, data + 1, size_t(bytes));
    const int32_t slot =
        zo_lowdriver_soundplay(sound, 255, 256 + data[0], 0, (data[0] & 1) ? 4 : 2);
    zo_sound_free(sound);
    OSSleepTicks(OSMillisecondsToTicks(20));
    sdk_ax_mix();
    zo_lowdriver_soundgetstate(slot);
    zo_lowdriver_soundstop(slot);
    filefuzz_checkclean();
    return 0;
}
