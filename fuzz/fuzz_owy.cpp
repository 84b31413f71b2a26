// Fuzz target of the text scene reader: the input is the text of an .owy file, read
// from a memory file into the importer builder and converted into a scene. The run must
// end without a crash, and once the scene is freed the memory manager and the file
// layer hold what they held before.
#include "fuzz/file_fuzz.h"

#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_converter3d.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/startup/zo_orvandel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    static bool installed = false;
    if (!installed) {
        zo_bitmap_install();
        zo_orvandel_updateoption(); // the engine option field the builder reads
        installed = true;
    }
    const int32_t blocks = zo_lowmem_getnbusedblock();
    zo_filememory_directinstall("fuzz.owy", data, (int32_t)size);
    zo_tscn3d *scene = zo_converter3d_importowy("fuzz.owy");
    zo_scn3d_free(scene);
    zo_filememory_uninstall("fuzz.owy");
    if (zo_lowmem_getnbusedblock() != blocks)
        abort();
    filefuzz_checkclean();
    return 0;
}
