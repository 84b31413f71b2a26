// wav2snd: turns a PCM WAV file into a playable .snd sound: the samples (mixed down to
// mono) coded in the console's ADPCM voice format, the stream held as the level-0
// sound's 16-bit values at the WAV's rate.
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "engine/data/zo_str.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/media/zo_sound.h"
#include "engine/startup/zo_orvandel.h"
#include "platform/sdk/adpcm.h"
#include "platform/sdk/sdk.h"

// Loads one WAV, codes it and saves the result, each stage handing a new sound to the next and the
// previous one being freed as soon as it is no longer needed. All of it runs between the start of
// the engine and its uninstallation, because loading, memory and saving belong to the engine. The
// status of the conversion becomes the program's exit status.
enum {
    WAV2SND_OK = 0,
    WAV2SND_USAGE = 1,
    WAV2SND_NOINPUT = 2,
    WAV2SND_ENGINEERROR = 4,
    WAV2SND_NOTWRITTEN = 5,
};

static const char usage[] = "usage: wav2snd [--user=DIR] [--disc=DIR] INPUT.wav OUTPUT.snd\n"
                            "codes the WAV's samples (mono) as a playable ADPCM sound\n";

// The playable sound of a PCM sound, or null when it cannot be held.
static zo_tsound *wav2snd_code(zo_tsound *pcm)
{
    // The rate stays as it is and only the format changes; the sample count and the cast to
    // int16_t below rely on this, so it has to come first.
    zo_sound_convert(pcm, zo_sound_getfreq(pcm), 0);
    const int32_t n = zo_sound_getnbsample(pcm);
    // A negative size means that the length cannot be coded. Twice the size is asked for because
    // the stream and the finished sound exist together; the 64-bit product cannot overflow.
    const int32_t bytes = sdk_adpcm_streamsize(n);
    if (bytes < 0 || !zo_lowmem_canalloc((int64_t)bytes * 2))
        return nullptr;
    uint8_t *stream = (uint8_t *)zo_mem_allocdebug(bytes, __FILE__, __LINE__);
    sdk_adpcm_encode((const int16_t *)zo_sound_getbuffer(pcm), n, zo_sound_getfreq(pcm), stream);
    // Two stream bytes fill one 16-bit value, so 1600 bytes need a sound of 800 samples.
    zo_tsound *out = zo_sound_create(pcm->name, zo_sound_getfreq(pcm), 0, bytes / 2);
    sdk_adpcm_towords(stream, bytes, (int16_t *)zo_sound_getbuffer(out));
    zo_mem_deallocdebug(stream, __FILE__, __LINE__);
    return out;
}

static int wav2snd_run(const char *input, const char *output)
{
    // A missing or empty file never reaches the loader.
    zo_tsound *pcm = zo_file_getsize(input) > 0 ? zo_sound_loadwav(input) : nullptr;
    if (!pcm) {
        fprintf(stderr, "wav2snd: %s: no such file, or not a 16-bit or 8-bit PCM WAV\n", input);
        return WAV2SND_NOINPUT;
    }
    zo_tsound *snd = wav2snd_code(pcm);
    // Freed before the result is tested, so the failing path does not leak it.
    zo_sound_free(pcm);
    if (!snd) {
        fprintf(stderr, "wav2snd: %s: too long to code\n", input);
        return WAV2SND_NOINPUT;
    }
    // The old output is removed first; otherwise its size could make a failed save look successful
    // below.
    zo_file_kill(output);
    zo_sound_save(snd, output);
    zo_sound_free(snd);
    if (zo_file_getsize(output) <= 0) {
        fprintf(stderr, "wav2snd: %s: not written\n", output);
        return WAV2SND_NOTWRITTEN;
    }
    printf("wav2snd: %s written\n", output);
    return WAV2SND_OK;
}

int main(int argc, char **argv)
{
    if (sdk_parseoptions(&argc, argv) < 0)
        return WAV2SND_USAGE;
    if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
        fputs(usage, stdout);
        return WAV2SND_OK;
    }
    // The folder options are already gone, so exactly the program's name and two file names
    // remain.
    if (argc != 3) {
        fputs(usage, stderr);
        return WAV2SND_USAGE;
    }
    static char cwd[4096];
    if (!sdk_getuserroot()[0] && getcwd(cwd, sizeof cwd))
        sdk_setuserroot(cwd);
    sdk_installsignals();
    zo_texternplugin *table =
        zo_driver_start(-1, "wav2snd", 1048576, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!table) {
        fprintf(stderr, "wav2snd: the driver did not start\n");
        return WAV2SND_ENGINEERROR;
    }
    zo_driver_setexternplugin(table);
    // Preset to the engine error, so a failed installation passes through the same shutdown as a
    // finished run.
    int status = WAV2SND_ENGINEERROR;
    if (zo_orvandel_install(0) == 1)
        status = wav2snd_run(argv[1], argv[2]);
    else
        fprintf(stderr, "wav2snd: the engine did not start\n");
    zo_orvandel_uninstall();
    zo_driver_stopengine(table, nullptr);
    return status;
}
