// Fuzz target of a project's script import and include walk: the input holds up to four
// source files separated by NUL bytes, installed as the memory files src0 to src3 and
// imported into the scripts s0 to s3 (autosave, located there), whose include lines may
// name each other, themselves or nothing. After the walk of every script, a script that
// includes a script marked for compiling is marked too; the names stay, the module files
// are left alone and nothing is left behind.
#include "fuzz/file_fuzz.h"

#include "engine/data/zo_str.h"
#include "engine/data/zo_texteditor.h"
#include "engine/data/zo_vubline.h"
#include "tools/editors/zo_baseed.h"
#include "tools/editors/zo_baseed_projectscript.h"

#include <cstdlib>
#include <cstring>

enum { PROJECTFUZZ_NBFILE = 4 };

static int32_t projectfuzz_quiet()
{
    return 0;
}

static int32_t projectfuzz_index(const char *name)
{
    for (int32_t j = 0; j < zo_baseed_getnbbasic(); j++)
        if (zo_str_cmpcase(zo_winbox_texteditorgetname(zo_baseed_getindexedbasic(j)), name) == 0)
            return j;
    return -1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1 << 15))
        return 0;
    zo_plugin_callbackinsert("zo_winbox_printconsolcb", (zo_tfunction)&projectfuzz_quiet);
    char sources[PROJECTFUZZ_NBFILE][8];
    size_t start = 0;
    for (int32_t i = 0; i < PROJECTFUZZ_NBFILE; i++) {
        std::memcpy(sources[i], "src0", 5);
        sources[i][3] = (char)('0' + i);
        const void *nul = start < size ? std::memchr(data + start, 0, size - start) : nullptr;
        size_t end = nul ? (size_t)((const uint8_t *)nul - data) : size;
        if (end > start)
            zo_filememory_directinstall(sources[i], data + start, (int32_t)(end - start));
        start = end < size ? end + 1 : size;

        zo_baseed_insertbasic();
        char name[4] = {'s', (char)('0' + i), 0, 0};
        zo_winbox_texteditorsetname(zo_baseed_getindexedbasic(i), name);
        zo_baseed_basicsetflagautosave(i);
        zo_baseed_basicsetlocation(i, sources[i]);
    }
    zo_baseed_basicimportall();
    for (int32_t i = 0; i < PROJECTFUZZ_NBFILE; i++) {
        char name[4] = {'s', (char)('0' + i), 0, 0};
        zo_ttexteditor *text = zo_baseed_getindexedbasic(i);
        if (!text || std::strcmp(zo_winbox_texteditorgetname(text), name) != 0)
            abort();
        if (zo_baseed_compilebasicdependency(name) != zo_baseed_basicgetflagrecompile(i))
            abort();
        int32_t object = 0;
        zo_baseed_basicgetobject(i, &object, nullptr);
        if (object != 0)
            abort();
    }
    // closure: an include of a marked script marks the includer
    for (int32_t i = 0; i < PROJECTFUZZ_NBFILE; i++) {
        zo_ttexteditor *text = zo_baseed_getindexedbasic(i);
        for (int32_t l = 0; l < zo_winbox_texteditorgetnbline(text); l++) {
            char *line = nullptr;
            zo_winbox_texteditorgetline(text, &line, nullptr, nullptr, l);
            char word[512], target[512];
            if (!line || zo_vub_getfield(word, line, 0) < 0 || zo_str_cmpcase(word, "include") ||
                zo_vub_getfield(target, line, 1) < 0)
                continue;
            int32_t j = projectfuzz_index(target);
            if (j >= 0 && zo_baseed_basicgetflagrecompile(j) && !zo_baseed_basicgetflagrecompile(i))
                abort();
        }
    }
    while (zo_baseed_getnbbasic() > 0)
        zo_baseed_deletebasic(0);
    for (int32_t i = 0; i < PROJECTFUZZ_NBFILE; i++)
        zo_filememory_uninstall(sources[i]);
    zo_plugin_callbackdeletefunction("zo_winbox_printconsolcb", (zo_tfunction)&projectfuzz_quiet);
    filefuzz_checkclean();
    return 0;
}
