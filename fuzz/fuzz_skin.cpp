// Fuzz target of the skin reader: the input is a SKIN chunk held in memory. A skin that
// loads is repaired, installed into a world, posed for one frame at every level (on its
// own level 0 as a carrier too), its animations played, and freed with what it read.
#include "fuzz/file_fuzz.h"

#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/picture/zo_bitmap.h"

// The driver's memory as a console has it: a block larger than the arenas is refused.
static void *skinfuzz_memalloc()
{
    int32_t size = zo_plugin_callbackgetintparameter(0);
    return size > (64 << 20) ? nullptr : malloc((size_t)size);
}

static void skinfuzz_play(zo_tskin *skin, zo_tworld3d *world)
{
    zo_skin_check(skin);
    zo_skin_install(world, skin);
    for (int32_t level = 0; level < ZO_SKIN_NBLEVEL; level++) {
        zo_skin_process(skin, world, level, 100, 200, 300, nullptr, nullptr, 1, 2, 3, 1.0f, 0, 0,
                        0x12345, 0, 0);
        zo_skin_process(skin, world, level, 0, 0, 0, nullptr, skin, 1, 2, 3, 0.5f, 0, 0, 0x2345,
                        0x100, 4);
    }
    for (int32_t k = 0; k < zo_skin_getnbanim(skin); k++) {
        int32_t counter = zo_skin_initanim(skin, k) + 0x7654321;
        zo_skin_updateanim(skin, k, 0, &counter);
        zo_skin_initanimblend(skin, k, zo_skin_initanimblendanim(skin, 0, k));
    }
    zo_skin_uninstall(world, skin);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    static bool installed = false;
    if (!installed) {
        zo_bitmap_install();
        zo_plugin_callbackinsert("zo_driver_memalloccb", (zo_tfunction)&skinfuzz_memalloc);
        installed = true;
    }
    zo_tworld3d *world = zo_world3d_createemptyworld3d();
    zo_filememory_directinstall("fuzz.skn", data, (int32_t)size);
    int32_t h = -1;
    zo_file_open("fuzz.skn", &h, 1);
    zo_tskin *skin = h >= 0 ? zo_skin_loadchunck(world, h, (int32_t)size, 0) : nullptr;
    if (h >= 0)
        zo_file_close(h);
    zo_filememory_uninstall("fuzz.skn");
    if (skin) {
        skinfuzz_play(skin, world);
        zo_skin_free(world, skin);
    }
    zo_world3d_free(world);
    filefuzz_checkclean();
    return 0;
}
