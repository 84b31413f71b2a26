// Fuzz target of the .vid reader: the input is a file held in memory; a stream that
// opens is read frame by frame, once round and into the loop, then closed.
#include "fuzz/file_fuzz.h"

#include "engine/media/zo_sound.h"
#include "engine/media/zo_videostream.h"
#include "engine/picture/zo_bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    static const char name[] = "fuzz.vid";
    zo_filememory_directinstall(name, data, (int32_t)size);
    zo_tvideostream *stream = zo_videostream_new();
    // header sizes up to what the reader accepts would make each run slow: keep frames small
    if (zo_videostream_open(stream, name, 1)) {
        const int32_t frames = stream->nbframe > 0 && stream->nbframe < 64 ? stream->nbframe : 64;
        uint32_t sum = 0;
        for (int32_t i = 0; i <= frames; i++) {
            int32_t n = zo_videostream_read(stream);
            if (n < 0 || (stream->nbframe > 0 && n >= stream->nbframe))
                abort();
            if (stream->bitmap)
                sum += ((const uint8_t *)
                            stream->bitmap->picture)[zo_bitmap_getsize(stream->bitmap) - 1];
            if (stream->sound && stream->sound->size > 0)
                sum += stream->sound->data[stream->sound->size - 1];
        }
        volatile uint32_t keep = sum;
        (void)keep;
    }
    zo_videostream_close(stream);
    zo_videostream_free(stream);
    zo_filememory_uninstall(name);
    filefuzz_checkclean();
    return 0;
}
