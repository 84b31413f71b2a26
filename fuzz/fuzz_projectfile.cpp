// Fuzz target of the project file reader: the input is the file, read as a project.
// Afterwards every list holds what its count says (a script's object as many bytes as
// its size), the header image is there exactly when its size is not 0, freeing leaves
// the empty state, and no file or chunk is left open.
#include "fuzz/file_fuzz.h"

#include "engine/data/zo_texteditor.h"
#include "tools/editors/zo_baseed.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1 << 16))
        return 0;
    zo_plugin_callbackinsert("zo_winbox_printconsolcb", (zo_tfunction)&filefuzz_quiet);
    zo_filememory_directinstall("fuzz.prj", data, (int32_t)size);
    zo_baseed_loadproject(nullptr, "fuzz.prj");
    const zo_tbaseed *e = ptr_tbaseed;
    if (e->nbbasic < 0 || (e->nbbasic > 0) != (e->basic != nullptr))
        abort();
    for (int32_t i = 0; i < e->nbbasic; i++) {
        const zo_tbaseedbasic *cell = &e->basic[i];
        if ((cell->objectsize > 0) != (cell->object != nullptr) || cell->objectsize < 0)
            abort();
        if (cell->objectsize > 0)
            (void)((volatile const uint8_t *)cell->object)[cell->objectsize - 1];
        if (std::memchr(cell->level, 0, sizeof cell->level) == nullptr ||
            std::memchr(cell->vuxname, 0, sizeof cell->vuxname) == nullptr ||
            std::memchr(cell->location, 0, sizeof cell->location) == nullptr)
            abort();
    }
    for (int32_t i = 0; i < e->nbfield; i++)
        if (!e->field[i])
            abort();
    for (int32_t i = 0; i < e->nbgraph; i++)
        if (!e->graph[i])
            abort();
    if ((e->headersize != 0) != (e->header != nullptr) || e->headersize < 0)
        abort();
    if (e->headersize > 0)
        (void)((volatile const uint8_t *)e->header)[e->headersize - 1];
    zo_baseed_freeproject();
    if (e->nbbasic != 0 || e->nbfield != 0 || e->nbgraph != 0 || e->header || e->projectfield)
        abort();
    zo_filememory_uninstall("fuzz.prj");
    zo_plugin_callbackdeletefunction("zo_winbox_printconsolcb", (zo_tfunction)&filefuzz_quiet);
    filefuzz_checkclean();
    return 0;
}
