// Shared start of the file-layer fuzz targets: the engine's memory manager on host
// memory, the 8192-byte file cache, and console lines swallowed (damaged input
// makes the loaders report, which would only slow the run down).
#pragma once

#include "engine/files/zo_file.h"
#include "engine/files/zo_filememory.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_plugin.h"

#include <cstdint>
#include <cstdlib>

static void *filefuzz_alloc(int32_t size)
{
    return malloc((size_t)size);
}
static void filefuzz_free(void *block)
{
    free(block);
}
static void *filefuzz_resize(void *block, int32_t size)
{
    return realloc(block, (size_t)size);
}
static int32_t filefuzz_nostart(int32_t, void *)
{
    return 0;
}
static int32_t filefuzz_quiet()
{
    return 0;
}

// The memory manager's size; a target that installs what it loads asks for more.
#ifndef FILEFUZZ_MEMORY
#define FILEFUZZ_MEMORY (8 << 20)
#endif

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    zo_driver_start(-1, nullptr, FILEFUZZ_MEMORY, &filefuzz_nostart, &filefuzz_alloc,
                    &filefuzz_free, &filefuzz_resize, nullptr);
    zo_plugin_callbackinsert("zo_driver_printconsolcb", (zo_tfunction)&filefuzz_quiet);
    zo_file_setcachesize(8192);
    return 0;
}

// The driver's memory as a console has it: a block larger than the arenas is refused,
// so a loader's question before allocating is answered as on the machine.
inline void *filefuzz_consolememory()
{
    int32_t size = zo_plugin_callbackgetintparameter(0);
    return size > (64 << 20) ? nullptr : malloc((size_t)size);
}
inline void filefuzz_limitmemory()
{
    zo_plugin_callbackinsert("zo_driver_memalloccb", (zo_tfunction)&filefuzz_consolememory);
}

// Every test leaves the file layer as it found it.
static void filefuzz_checkclean()
{
    if (ptr_tfileglobal->nbfile != 0 || ptr_tfileglobal->nbfilechunck != 0 ||
        ptr_tfileglobal->nbfilememory != 0)
        abort();
}
