// Fuzz target of compiling a source and running it: the input is a source text; a
// class that compiles has every label run under an instruction budget, then everything
// is released and the runtime and the compiler's state must be empty.
#include "fuzz/vubrun_fuzz.h"

#include "engine/data/zo_texteditor.h"
#include "engine/script/compiler/zo_vubcompiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1 << 16))
        return 0;
    zo_ttexteditor *doc = zo_winbox_texteditorcreatefrombuffer((const char *)data, (int32_t)size);
    zo_vub_precompile(doc);
    zo_tvub *c = zo_vub_finishprecompilation();
    if (c)
        vubrunfuzz_runlabels(c);
    zo_vub_freeall();
    vubfuzz_checkempty();
    return 0;
}
