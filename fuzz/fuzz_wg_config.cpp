// Fuzz target of the framework's configuration files: the input is installed as a
// file, read into a field and queried as the framework's loaders do, by key name and
// element index; every announced count stays within the keys the field holds, and a
// file that is refused is reported once.
#include "fuzz/file_fuzz.h"

#include "engine/data/zo_field.h"
#include "framework/wg_utils.h"

#include <cstring>

static const char wgconfigfuzz_path[] = "config/fuzz.cfg";
static int32_t wgconfigfuzz_lines = 0;

static int32_t wgconfigfuzz_countline()
{
    wgconfigfuzz_lines++;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    zo_plugin_callbackinsert("zo_driver_messageboxcb", (zo_tfunction)&filefuzz_quiet);
    zo_plugin_callbackinsert("zo_driver_printconsolcb", (zo_tfunction)&wgconfigfuzz_countline);
    wgconfigfuzz_lines = 0;
    zo_filememory_directinstall(wgconfigfuzz_path, data, (int32_t)size);
    zo_tfield *f = WGUtils::CreateFieldFromFile(wgconfigfuzz_path);
    zo_filememory_uninstall(wgconfigfuzz_path);
    // an empty or damaged file is refused with one line naming it; a read one says nothing
    if ((size == 0 && f) || (!f && wgconfigfuzz_lines != 1) || (f && wgconfigfuzz_lines != 0))
        abort();
    const char *fixed[] = {"WIDGET_COUNT", "NB", "Color_0", "", "1"};
    int32_t keys = zo_field_getnbkey(f);
    for (int32_t i = -1; i < keys; i++) {
        const char *name = i < 0 ? fixed[(size + 7) % 5] : zo_field_getindexedkeyname(f, i);
        for (int32_t element = -1; element < 6; element++) {
            WGUtils::GetIntFromField(f, name, element);
            WGUtils::GetFloatFromField(f, name, element);
        }
        const char *value = WGUtils::GetStringFromField(f, name);
        if (value && strlen(value) >= ZO_FIELD_VALUESIZE)
            abort();
        int count = WGUtils::GetCountFromField(f, name);
        if (count < 0 || count > keys)
            abort();
    }
    zo_field_free(f);
    filefuzz_checkclean();
    return 0;
}
