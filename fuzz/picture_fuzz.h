// Shared body of the picture-reader fuzz targets: the input is a file held in
// memory under a name of the reader's extension. A picture that comes back must be
// whole: once raw, its data holds at least its pixels (a .kvq picture keeps what its
// file holds behind them), and every byte of its data and of its palette is read.
#pragma once

#include "fuzz/file_fuzz.h"

#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"

inline int picfuzz_run(const uint8_t *data, size_t size, const char *name,
                       zo_tbitmap *(*load)(const char *))
{
    // a reader may ask for 4096 bytes of pixels a byte of file: keep pictures small
    if (size > 8192)
        return 0;
    zo_filememory_directinstall(name, data, (int32_t)size);
    zo_tbitmap *picture = load(name);
    // packed data may be damaged: its unpacking then fails and leaves it packed; a
    // packed picture of a large size is not unpacked, to keep the run's memory small
    int32_t raw =
        picture ? zo_bitmap_getrawsize(picture->sizex, picture->sizey, picture->bitpixel) : -1;
    if (picture && raw < 0)
        abort();
    if (picture && (picture->crunch == 0 || raw <= (16 << 20)) &&
        zo_bitmap_decrunch(picture) == 0) {
        raw = zo_bitmap_getrawsize(picture->sizex, picture->sizey, picture->bitpixel);
        if (raw < 0 || picture->size < raw || !picture->palette)
            abort();
        uint32_t sum = 0;
        for (int32_t i = 0; i < picture->size; i++)
            sum += picture->picture[i];
        for (int32_t i = 0; i < ZO_BITMAP_PALETTESIZE; i++)
            sum += picture->palette[i];
        volatile uint32_t keep = sum;
        (void)keep;
    }
    zo_bitmap_free(picture);
    zo_filememory_uninstall(name);
    filefuzz_checkclean();
    return 0;
}
