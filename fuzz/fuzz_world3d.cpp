// Fuzz target of the world reader: the input is a world file held in memory. A world
// that loads goes through the repair, after which every portal names a sector and an
// object of its own scene, and is freed with everything it read.
#include "fuzz/file_fuzz.h"

#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/picture/zo_bitmap.h"

static bool world3dfuzz_consistent(const zo_tworld3d *w)
{
    for (int32_t k = 0; k < w->nbsector; k++) {
        const zo_tworld3dsector &s = w->sector[k];
        if (!s.scene)
            return false;
        for (int32_t p = 0; p < s.nbportal; p++)
            if (s.portal[p].link < 0 || s.portal[p].link >= w->nbsector || s.portal[p].object < 0 ||
                s.portal[p].object >= s.scene->nbobj3d)
                return false;
    }
    return true;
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
    zo_filememory_directinstall("fuzz.wld", data, (int32_t)size);
    int32_t h = -1;
    zo_file_open("fuzz.wld", &h, 1);
    zo_tworld3d *w = h >= 0 ? zo_world3d_loadchunck(h, (int32_t)size, 0, nullptr) : nullptr;
    if (h >= 0)
        zo_file_close(h);
    zo_filememory_uninstall("fuzz.wld");
    if (w) {
        zo_world3d_check(w);
        if (!world3dfuzz_consistent(w))
            abort();
        zo_world3d_free(w);
    }
    filefuzz_checkclean();
    return 0;
}
