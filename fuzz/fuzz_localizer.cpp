// Fuzz target of the localisation loader: the input is a table file (UTF-16 with
// its byte-order mark) held in memory. Every entry has terminated fields, finds its
// identifier again, and can be queued as a subtitle.
#include "fuzz/file_fuzz.h"

#include "engine/data/zo_localizer.h"
#include "engine/data/zo_xarray.h"

#include <cstring>

static int localizerfuzz_actor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    zo_localizer_install();
    zo_filememory_directinstall("fuzz.loc", data, (int32_t)size);
    zo_localizer_load("fuzz.loc");
    zo_filememory_uninstall("fuzz.loc");
    int32_t n = zo_localizer_getnbid();
    for (int32_t i = 0; i < n; i++) {
        zo_tlocalizerentry *e =
            (zo_tlocalizerentry *)zo_xarray_getcell(ptr_tlocalizer->entries, i, 0);
        if (!e || e->index != i || !memchr(e->identifier, 0, 16) || !memchr(e->sound, 0, 32) ||
            !e->text)
            abort();
        int32_t found = zo_localizer_getnamedid(e->identifier);
        if (found < 0 || found > i)
            abort(); // the first entry of an identifier
        zo_localizer_newsubtitle((zo_tactor *)&localizerfuzz_actor, i, 0);
    }
    if (n > 0 && zo_localizer_getcurrentsubtitle() != 0)
        abort();
    zo_localizer_uninstall();
    filefuzz_checkclean();
    return 0;
}
