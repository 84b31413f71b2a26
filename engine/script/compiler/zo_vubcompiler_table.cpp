// The keyword table: the 78 instructions (entry index = id, as the runtime indexes its
// exec handlers by id) followed by the 96 directives and structured statements.
#include "engine/script/compiler/zo_vubcompiler.h"

#include "engine/data/zo_str.h"
#include "engine/data/zo_stringarray.h"

constexpr zo_tvubkeyword ptr_tvubcompiler[ZO_VUBCOMPILER_NBKEYWORD] = {
#define GEN_ZO_VUBKEYWORD_INSTRUCTION(name, id, nboperand, variadic)                               \
    {#name, id, &zo_vub_compile##name, &zo_vub_instructiontable[id]},
    ZO_VUB_INSTRUCTIONS(GEN_ZO_VUBKEYWORD_INSTRUCTION)
#undef GEN_ZO_VUBKEYWORD_INSTRUCTION
#define GEN_ZO_VUBKEYWORD_DIRECTIVE(name, text, id) {text, id, &zo_vub_compile##name, nullptr},
        ZO_VUBCOMPILER_DIRECTIVES(GEN_ZO_VUBKEYWORD_DIRECTIVE)
#undef GEN_ZO_VUBKEYWORD_DIRECTIVE
};

static constexpr bool vubkeyword_idsinorder()
{
    for (int32_t i = 0; i < ZO_VUBCOMPILER_NBINSTRUCTION; i++)
        if (ptr_tvubcompiler[i].id != i)
            return false;
    // directives: 0x50, 0x4e, 0x4f, then consecutive from 0x51
    if (ptr_tvubcompiler[78].id != 0x50 || ptr_tvubcompiler[79].id != 0x4E ||
        ptr_tvubcompiler[80].id != 0x4F)
        return false;
    for (int32_t i = 81; i < ZO_VUBCOMPILER_NBKEYWORD; i++)
        if (ptr_tvubcompiler[i].id != i - 81 + 0x51 || ptr_tvubcompiler[i].instruction != nullptr)
            return false;
    return true;
}
static_assert(sizeof(ptr_tvubcompiler) / sizeof(ptr_tvubcompiler[0]) == 174, "174 keywords");
static_assert((int32_t)ZO_VUB_NBINSTRUCTION == (int32_t)ZO_VUBCOMPILER_NBINSTRUCTION,
              "the runtime's instructions");
static_assert(vubkeyword_idsinorder(), "instruction ids equal their entries; directive ids");

zo_tvubexec zo_vub_compilergetexec(int32_t index)
{
    if (index < 0 || index >= ZO_VUBCOMPILER_NBKEYWORD || !ptr_tvubcompiler[index].instruction)
        return nullptr;
    return ptr_tvubcompiler[index].instruction->exec;
}

int32_t zo_vub_compilergetkeyword(const char *name)
{
    if (!name || !name[0])
        return -1;
    zo_tstringarray *names = ptr_tvubcompilestate->keywordnames;
    if (names)
        return zo_stringarray_getstringindex(names, name);
    for (int32_t i = 0; i < ZO_VUBCOMPILER_NBKEYWORD; i++)
        if (zo_str_cmpcase(ptr_tvubcompiler[i].name, name) == 0)
            return i;
    return -1;
}
