// Fuzz target of the texture files (.txc): the input is a texture file held in memory,
// read by its header reader, by the block loader for every kind at the side it gives,
// and through the picture dispatch.
#include "fuzz/file_fuzz.h"

#include "engine/3d/scene/zo_material3d.h"
#include "engine/picture/zo_bitmap.h"

static void txcfuzz_check(zo_tbitmap *p)
{
    if (p && (p->crunch != 0 || p->size < zo_bitmap_getrawsize(p->sizex, p->sizey, p->bitpixel)))
        abort(); // a loaded texture is unpacked and whole
    zo_bitmap_free(p);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 8192)
        return 0;
    zo_filememory_directinstall("fuzz.txc", data, (int32_t)size);
    int32_t alpha = 0, side = 0;
    if (zo_material3d_getinfotxc("fuzz.txc", &alpha, &side)) {
        for (int32_t kind = 0; kind < ZO_MATERIAL3D_NBTXCKIND; kind++)
            txcfuzz_check(zo_material3d_loadtxc("fuzz.txc", kind, side));
    }
    // the dispatch decodes block kinds into a picture of the side the header gives
    if (side > 0 && side <= 1024)
        txcfuzz_check(zo_bitmap_loadtxc("fuzz.txc"));
    zo_filememory_uninstall("fuzz.txc");
    filefuzz_checkclean();
    return 0;
}
