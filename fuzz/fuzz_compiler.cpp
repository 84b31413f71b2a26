// Fuzz target of the script compiler: the input is a source text compiled from a text
// document (errors are fine). A class that compiles must hold only instructions with
// their operands named, must list back, and its release must leave the runtime and
// the compiler's state empty.
#include "fuzz/vub_fuzz.h"

#include "engine/data/zo_stringarray.h"
#include "engine/data/zo_texteditor.h"
#include "engine/script/compiler/zo_vubcompiler.h"
#include "engine/script/zo_vub.h"

#include <cstdlib>

static void compilerfuzz_check(zo_tvub *c)
{
    int32_t names = zo_stringarray_getnbstring(c->operandtext);
    for (int32_t i = 0; i < c->nbinstruction; i++) {
        const zo_tvubinstruction &ins = c->instruction[i];
        if (ins.id < 0 || ins.id >= ZO_VUBCOMPILER_NBINSTRUCTION || ins.nboperand < 0 ||
            ins.nboperand > ZO_VUBCOMPILER_MAXOPERAND || (ins.nboperand > 0) != !!ins.operands)
            abort();
        for (int32_t k = 0; k < ins.nboperand; k++)
            if (ins.operands[k].text < -1 || ins.operands[k].text >= names)
                abort();
    }
    for (int32_t i = 0; i < c->nblabel; i++)
        if (c->label[i].instruction < 0 || c->label[i].instruction > c->nbinstruction)
            abort();
    if (c->nbinstruction == 0 || c->instruction[c->nbinstruction - 1].id != ZO_VUBID_end)
        abort(); // every class ends with its end 0
    char address[512], name[512], operands[512], source[512];
    for (int32_t i = 0; i < c->nbinstruction; i++)
        zo_vub_disassemble(c, i, address, name, operands, source);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1 << 16))
        return 0;
    zo_ttexteditor *doc = zo_winbox_texteditorcreatefrombuffer((const char *)data, (int32_t)size);
    zo_vub_precompile(doc);
    zo_tvub *c = zo_vub_finishprecompilation();
    if (c) {
        if (!zo_vub_isclass(c))
            abort();
        compilerfuzz_check(c);
    }
    zo_vub_freeall();
    vubfuzz_checkempty();
    return 0;
}
