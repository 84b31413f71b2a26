// Fuzz target of the "project.cfg" import: the input is the text file, read over a project
// field and one named editor field with a current base. Afterwards every editor field is
// there, the project field stays, and freeing the project leaves nothing open.
#include "fuzz/file_fuzz.h"

#include "engine/base/zo_base.h"
#include "engine/data/zo_field.h"
#include "tools/editors/zo_baseed.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1 << 15))
        return 0;
    zo_plugin_callbackinsert("zo_winbox_printconsolcb", (zo_tfunction)&filefuzz_quiet);
    zo_filememory_directinstall("project.cfg", data, (int32_t)size);
    zo_tbaseed *e = ptr_tbaseed;
    e->base = zo_base_new();
    e->projectfield = zo_field_new();
    zo_field_insertkey(e->projectfield, "level0", "a.bse", "");
    zo_baseed_insertfield();
    zo_baseed_importprojectfield();
    if (!e->projectfield || e->nbfield < 1)
        abort();
    for (int32_t i = 0; i < e->nbfield; i++)
        if (!e->field[i])
            abort();
    zo_baseed_freeproject();
    if (e->base || e->projectfield || e->nbfield != 0)
        abort();
    zo_filememory_uninstall("project.cfg");
    zo_plugin_callbackdeletefunction("zo_winbox_printconsolcb", (zo_tfunction)&filefuzz_quiet);
    filefuzz_checkclean();
    return 0;
}
