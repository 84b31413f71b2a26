// Fuzz target of the precompiled header reader: the input is a .gph file held in
// memory, loaded into an open compilation. What loaded is saved again and the saved
// file must load back; a source then compiles against the tables, and releasing
// everything must leave the runtime and the compiler's state empty.
#include "fuzz/vub_fuzz.h"

#include "engine/data/zo_texteditor.h"
#include "engine/script/compiler/zo_vubcompiler.h"
#include "engine/script/zo_vub.h"

#include <cstdlib>

static zo_ttexteditor *gphfuzz_document(const char *text)
{
    int32_t n = 0;
    while (text[n])
        n++;
    return zo_winbox_texteditorcreatefrombuffer(text, n);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    zo_vub_precompile(gphfuzz_document(""));
    zo_filememory_directinstall("fuzz.gph", data, (int32_t)size);
    int32_t loaded = zo_vub_loadprecompiledheader("fuzz.gph");
    zo_filememory_uninstall("fuzz.gph");
    if (loaded != 0 && loaded != 1)
        abort();
    // the saver writes what the open compilation added: the entries just loaded
    zo_filememory_directcreate("fuzz.out");
    zo_vub_saveprecompiledheader("fuzz.out");
    zo_vub_finishprecompilation();
    zo_vub_freeall();

    zo_vub_precompile(gphfuzz_document(""));
    int32_t again = zo_vub_loadprecompiledheader("fuzz.out");
    zo_filememory_uninstall("fuzz.out");
    if (again != 1)
        abort(); // a header the saver wrote always loads
    zo_vub_finishprecompilation();
    zo_vub_freeall();

    // a compilation that starts from the loaded tables
    if (loaded) {
        zo_filememory_directinstall("fuzz.gph", data, (int32_t)size);
        zo_vub_loadprecompiledheader("fuzz.gph");
        zo_filememory_uninstall("fuzz.gph");
        zo_vub_precompile(gphfuzz_document("dim a,int\na = 1\nend a\n"));
        zo_vub_finishprecompilation();
        zo_vub_freeall();
    }

    vubfuzz_checkempty();
    return 0;
}
