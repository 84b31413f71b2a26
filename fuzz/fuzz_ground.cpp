// Fuzz target of the ground file reader: the input is a GRND chunk held in memory, read
// into the ground generator's state; a small height picture that loads is turned into a
// terrain. The run must end without a crash, and once the pictures and the scene are
// freed the memory manager and the file layer hold what they held before.
#include "fuzz/file_fuzz.h"

#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_groundgenerator.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/startup/zo_orvandel.h"

static bool groundfuzz_small(zo_tbitmap *picture, int32_t most)
{
    return !picture || (zo_bitmap_getsizex(picture) <= most && zo_bitmap_getsizey(picture) <= most);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    static bool installed = false;
    if (!installed) {
        zo_bitmap_install();
        zo_orvandel_updateoption();
        filefuzz_limitmemory();
        installed = true;
    }
    zo_groundgenerator_install();
    const int32_t blocks = zo_lowmem_getnbusedblock();
    zo_filememory_directinstall("fuzz.gnd", data, (int32_t)size);
    int32_t h = -1;
    zo_file_open("fuzz.gnd", &h, 1);
    if (h >= 0) {
        zo_groundgenerator_loadchunck(h, (int32_t)size, 0);
        zo_file_close(h);
    }
    zo_filememory_uninstall("fuzz.gnd");
    zo_tgroundgenerator *s = ptr_tgroundgenerator;
    // generation is bounded by the pictures' sizes: only small ones are generated
    if (groundfuzz_small(s->height, 32) && groundfuzz_small(s->heightceiling, 64) &&
        groundfuzz_small(s->ground, 1024) && groundfuzz_small(s->groundceiling, 1024))
        zo_scn3d_free(zo_groundgenerator_buildscn3d());
    zo_groundgenerator_free();
    zo_groundgenerator_uninstall();
    if (zo_lowmem_getnbusedblock() != blocks)
        abort();
    filefuzz_checkclean();
    return 0;
}
