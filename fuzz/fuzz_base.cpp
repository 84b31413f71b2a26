// Fuzz target of the level reader: the input is a BASE chunk held in memory, read into
// an empty world. A base that loads is checked, written and read back (which must
// succeed), then freed with its world.
#include "fuzz/file_fuzz.h"

#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_base.h"
#include "engine/picture/zo_bitmap.h"

// The base read from the memory file, null when the chunk is refused.
static zo_tbase *basefuzz_load(const char *name, const void *data, int32_t size)
{
    zo_filememory_directinstall(name, data, size);
    zo_tworld3d *world = zo_world3d_createemptyworld3d();
    int32_t h = -1;
    zo_file_open(name, &h, 1);
    const int32_t answer = h >= 0 ? zo_base_loadchunck(world, h, size, 0) : -1;
    if (h >= 0)
        zo_file_close(h);
    zo_filememory_uninstall(name);
    auto *base = (zo_tbase *)zo_world3d_getuserptr(world);
    if (answer != 0 || !base) {
        if (base)
            abort(); // a refused chunk leaves no base behind
        zo_world3d_free(world);
        return nullptr;
    }
    return base;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    static bool installed = false;
    if (!installed) {
        zo_bitmap_install();
        filefuzz_limitmemory();
        installed = true;
    }
    zo_tbase *base = basefuzz_load("fuzz.bas", data, (int32_t)size);
    if (base) {
        zo_filememory_directcreate("again.bas");
        int32_t h;
        zo_file_open("again.bas", &h, 0);
        zo_base_savechunck(base->world, h);
        zo_file_close(h);
        void *buffer = nullptr;
        int32_t saved = 0;
        zo_filememory_getbuffer("again.bas", &buffer, &saved);
        zo_tbase *again = basefuzz_load("again.bas", buffer, saved);
        if (!again || again->nbactor != base->nbactor || again->nbshadow != base->nbshadow)
            abort(); // what the engine writes it reads
        zo_filememory_uninstall("again.bas");
        zo_base_free(again);
        zo_base_free(base);
    }
    filefuzz_checkclean();
    return 0;
}
