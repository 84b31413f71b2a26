// Fuzz target of the window editor's resource file reader: the input is a .rsc file.
// The description read keeps its sizes in the property dialog's ranges, its resource
// count under the cap and every resource inside the window, every text terminated;
// normalising and generating the source never reads past a text; no file stays open.
#include "fuzz/file_fuzz.h"

#include "engine/files/zo_filememory.h"
#include "tools/desktop/zo_wbeditor.h"

#include <cstring>
#include <initializer_list>

static void wbeditorfuzz_line(void *context, const char *text)
{
    *(size_t *)context += strlen(text);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    filefuzz_limitmemory();
    zo_filememory_directinstall("fuzz.rsc", data, (int32_t)size);
    zo_twbeditor e;
    memset(&e, 0, sizeof e);
    e.sizex = 256;
    e.sizey = 128;
    zo_wbeditor_read(&e, "fuzz.rsc");
    zo_filememory_uninstall("fuzz.rsc");
    if (e.sizex < ZO_WBEDITOR_MINSIZEX || e.sizex > ZO_WBEDITOR_MAXSIZE ||
        e.sizey < ZO_WBEDITOR_MINSIZEY || e.sizey > ZO_WBEDITOR_MAXSIZE || e.nbressource < 0 ||
        e.nbressource > ZO_WBEDITOR_MAXRESOURCE)
        abort();
    for (const char *text : {e.windowname, e.ptrwindowname, e.menuname, e.bitmapname})
        if (!memchr(text, 0, ZO_STR_SIZE))
            abort();
    for (int32_t i = 0; i < e.nbressource; i++) {
        zo_twbeditorressource &r = e.ressource[i];
        if (r.x < 0 || r.x > e.sizex || r.y < 0 || r.y > e.sizey)
            abort();
        for (int32_t p = 0; p < ZO_WBP_NBPROPERTY; p++)
            if (!memchr(r.property[p], 0, ZO_STR_SIZE))
                abort();
        zo_wbeditor_normalize(&r);
    }
    size_t length = 0;
    zo_wbeditor_source(&e, wbeditorfuzz_line, &length);
    zo_wbeditor_free(&e);
    filefuzz_checkclean();
    return 0;
}
