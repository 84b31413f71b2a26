// Fuzz target of the string-table loader: the input is a SARR chunk held in
// memory. A loaded table must answer every entry through its text, take changes,
// and save and load back with the same entries.
#include "fuzz/file_fuzz.h"

#include "engine/data/zo_stringarray.h"
#include "engine/files/zo_filechunck.h"

#include <cstring>

static void sarrfuzz_lookups(zo_tstringarray *t)
{
    int32_t n = zo_stringarray_getnbstring(t);
    for (int32_t i = 0; i < n && i < 256; i++) {
        const char *text = zo_stringarray_getstring(t, i);
        if (!text)
            abort();
        int32_t first = zo_stringarray_getstringindex(t, text);
        if (first < 0)
            abort(); // every entry is found through its text
        // and lies on the equal chain of the first
        int32_t k = first, steps = 0;
        while (k != i && k != -1 && steps++ <= n)
            k = zo_stringarray_getnextstringindex(t, k);
        if (k != i)
            abort();
    }
}

static zo_tstringarray *sarrfuzz_load(const char *name)
{
    int32_t h;
    zo_file_open(name, &h, 1);
    zo_file_seek(h, 0, 2);
    int32_t size = zo_file_getpos(h);
    zo_file_seek(h, 0, 0);
    zo_tstringarray *t = zo_stringarray_loadchunck(h, size, 0);
    if (ptr_tfileglobal->nbfilechunck != 0)
        abort(); // every chunk opened was closed
    zo_file_close(h);
    return t;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1 << 18))
        return 0;
    zo_filememory_directinstall("fuzz.sar", data, (int32_t)size);
    zo_tstringarray *t = sarrfuzz_load("fuzz.sar");
    zo_filememory_uninstall("fuzz.sar");
    if (t) {
        sarrfuzz_lookups(t);
        int32_t n = zo_stringarray_getnbstring(t);
        if (n > 0) {
            zo_stringarray_deletestring(t, n / 2);
            zo_stringarray_replacestring(t, 0, "replaced");
        }
        zo_stringarray_insertstring(t, "inserted");
        sarrfuzz_lookups(t);

        zo_filememory_directcreate("again.sar");
        int32_t h;
        zo_file_open("again.sar", &h, 0);
        zo_stringarray_savechunck(t, h);
        zo_file_close(h);
        zo_tstringarray *back = sarrfuzz_load("again.sar");
        zo_filememory_uninstall("again.sar");
        if (!back || zo_stringarray_getnbstring(back) != zo_stringarray_getnbstring(t))
            abort();
        for (int32_t i = 0; i < zo_stringarray_getnbstring(t) && i < 256; i++)
            if (strcmp(zo_stringarray_getstring(t, i), zo_stringarray_getstring(back, i)) != 0 ||
                zo_stringarray_getuservalue(t, i) != zo_stringarray_getuservalue(back, i))
                abort();
        zo_stringarray_free(back);
        zo_stringarray_free(t);
    }
    filefuzz_checkclean();
    return 0;
}
