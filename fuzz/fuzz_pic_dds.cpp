// Fuzz target of the DDS reader: the input is a file held in memory; a picture that
// loads must have the sides of its header and raw pixels of its depth.
#include "fuzz/file_fuzz.h"

#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmapcoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // the reader allows 4096 raw bytes for each byte of file: keep pictures small
    if (size > 4096)
        return 0;
    static const bool installed = (zo_bitmap_install(), true);
    (void)installed;
    zo_filememory_directinstall("fuzz.dds", data, (int32_t)size);
    zo_tbitmap *p = zo_bitmap_loaddds("fuzz.dds");
    if (p) {
        uint32_t sizey = zo_sys_getle32(data + 12), sizex = zo_sys_getle32(data + 16);
        if ((uint32_t)p->sizex != sizex || (uint32_t)p->sizey != sizey || p->crunch != 0 ||
            (p->bitpixel != 24 && p->bitpixel != 32) ||
            p->size != zo_bitmap_getrawsize(p->sizex, p->sizey, p->bitpixel))
            abort();
        zo_bitmap_free(p);
    }
    zo_filememory_uninstall("fuzz.dds");
    filefuzz_checkclean();
    return 0;
}
